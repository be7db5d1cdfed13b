// A class that no loaded library filed comes from the class list of the program's folder: its
// library is loaded from that folder only, and only when the list names it by a plain file name.
#include "platform/com/dispatch.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/files.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace {

// The same value as the class id that listed_server.cpp files when it loads; the tests meet it
// only through the list and the library.
const CLSID kListedClass{0x0A0A0A0A, 0x1, 0x2, {9, 9, 9, 9, 9, 9, 9, 7}};
// The text form of kListedClass: the first two of its last eight bytes stand before the final
// dash, the other six after it. The two constants must be changed together.
constexpr char kListedId[] = "{0A0A0A0A-0001-0002-0909-090909090907}";
constexpr char kLibrary[] = "libcom_listed_server.so";

class ClassListTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        std::filesystem::create_directories(folder_.file("sub"));
        // The same library lies in the folder and in its subfolder, so a test can tell by path
        // which copy was loaded.
        for (const char* place : {"", "sub/"})
            std::filesystem::copy_file(ProgramFolder() + kLibrary, folder_.file(std::string(place) + kLibrary));
        SetClassListFolder(folder_.path());
    }
    void TearDown() override {
        SetClassListFolder({});
        PlatformTest::TearDown();
    }
    // Writes a list of one section, named by the program id, with the class id and the library as
    // its two entries.
    void list(const std::string& clsid, const std::string& library) const {
        folder_.write("classes.ini", "[Test.Listed.1]\nCLSID=" + clsid + "\nLibrary=" + library + "\n");
    }
    // RTLD_NOLOAD gives a handle only when the library is already in the process, so asking does
    // not load it. The handle counts as one more reference and is closed again; afterwards it is
    // only compared with null.
    static bool loaded(const std::string& path) {
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle) dlclose(handle);
        return handle != nullptr;
    }

    TempFolder folder_;
};

TEST_F(ClassListTest, ALibraryNamedWithAFolderOrNotALibrary_IsNeverLoaded) {
    const std::string inSub = folder_.file(std::string("sub/") + kLibrary);
    for (const std::string& library : {std::string("sub/") + kLibrary, "../" + std::filesystem::path(folder_.path())
                                           .filename().string() + "/sub/" + kLibrary, inSub,
                                       std::string("sub\\") + kLibrary, std::string(".") + kLibrary,
                                       std::string("libcom_listed_server")}) {
        SCOPED_TRACE(library);
        list(kListedId, library);
        CLSID clsid;
        // The program id is answered from the list alone; the library's name matters only when the
        // object is created, which is where each of these names is refused.
        ASSERT_EQ(CLSIDFromProgID("Test.Listed.1", &clsid), S_OK) << "the list names the class";
        EXPECT_EQ(clsid, kListedClass);
        void* object = nullptr;
        EXPECT_EQ(CoCreateInstance(clsid, IID_IDispatch, &object), REGDB_E_CLASSNOTREG);
        EXPECT_EQ(object, nullptr);
        EXPECT_FALSE(loaded(inSub));
    }
}

TEST_F(ClassListTest, WithoutAListOrWithABadClassId_TheClassIsNotRegistered) {
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID("Test.Listed.1", &clsid), REGDB_E_CLASSNOTREG);
    // The last group has eleven digits instead of twelve, so the text is no class id although the
    // library's name is a good one.
    list("{0A0A0A0A-0001-0002-0909-09090909090}", kLibrary);
    EXPECT_EQ(CLSIDFromProgID("Test.Listed.1", &clsid), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(clsid, GUID_NULL);
}

// Runs last of the group: once loaded, the class stays filed for the process.
TEST_F(ClassListTest, ZZ_AListedClass_IsServedByTheLibraryInTheListsFolder) {
    list(kListedId, kLibrary);
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID("test.listed.1", &clsid), S_OK);
    EXPECT_EQ(clsid, kListedClass);
    void* object = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, IID_IDispatch, &object), S_OK);
    auto* made = static_cast<IDispatch*>(object);
    VARIANT library;
    VariantInit(&library);
    ASSERT_EQ(InvokeHelper(made, 1, DISPATCH_PROPERTYGET, &library, VTS_NONE), S_OK);
    ASSERT_EQ(library.vt, VT_BSTR);
    // The object answers the path its own code was loaded from, which tells the folder's copy from
    // the one under "sub/".
    EXPECT_EQ(BSTRToAnsi(library.bstrVal), folder_.file(kLibrary));
    VariantClear(&library);
    made->Release();
    EXPECT_FALSE(loaded(folder_.file(std::string("sub/") + kLibrary)));
}

}  // namespace
