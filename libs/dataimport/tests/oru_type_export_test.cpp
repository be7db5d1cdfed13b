// The typed-value base class as the import library hands it on: its constructor, copy constructor,
// assignment and table of virtual operations are found through the import library and are the
// typed-value library's own (one implementation), and an OruType made through them behaves as one.
#include "libs/dataimport/dataimport.h"
#include "libs/typedvalues/typedvalues.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <new>
#include <string>

namespace {

struct LoadedLibrary {
    explicit LoadedLibrary(const char* name) : handle(dlopen(name, RTLD_NOW | RTLD_NOLOAD)) {}
    ~LoadedLibrary() {
        if (handle) dlclose(handle);
    }
    void* handle;
};

std::string LibraryOf(const void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname) return "";
    const std::string path = info.dli_fname;
    return path.substr(path.find_last_of('/') + 1);
}

TEST(OruTypeExportTest, TheImportLibraryHandsOnTheTypedValueLibrarysOneOruType) {
    ASSERT_NE(reinterpret_cast<void*>(&IVeskD), nullptr);  // the import library is loaded
    LoadedLibrary ingestor("libingestor.so");
    ASSERT_NE(ingestor.handle, nullptr) << dlerror();
    struct Export {
        const char* what;
        const char* name;
    };
    const Export exports[] = {
        {"constructor", "_ZN7OruTypeC1Ev"},
        {"copy constructor", "_ZN7OruTypeC1ERKS_"},
        {"assignment", "_ZN7OruTypeaSERKS_"},
        {"table of virtual operations", "_ZTV7OruType"},
    };
    void* found[4] = {};
    for (size_t i = 0; i < 4; ++i) {
        found[i] = dlsym(ingestor.handle, exports[i].name);
        ASSERT_NE(found[i], nullptr) << exports[i].what << " not reached through the import library";
        EXPECT_EQ(LibraryOf(found[i]), "libquantel.so") << exports[i].what << ": a second copy";
        void* own = dlsym(RTLD_DEFAULT, exports[i].name);
        EXPECT_EQ(found[i], own) << exports[i].what << " is another than the caller's own";
    }

    // Made, copied and assigned through what the import library hands on.
    using Construct = void (*)(OruType*);
    using CopyConstruct = void (*)(OruType*, const OruType*);
    using Assign = OruType* (*)(OruType*, const OruType*);
    alignas(OruType) unsigned char first[sizeof(OruType)];
    alignas(OruType) unsigned char second[sizeof(OruType)];
    auto* made = reinterpret_cast<OruType*>(first);
    auto* copy = reinterpret_cast<OruType*>(second);
    reinterpret_cast<Construct>(found[0])(made);
    reinterpret_cast<CopyConstruct>(found[1])(copy, made);
    EXPECT_EQ(reinterpret_cast<Assign>(found[2])(copy, made), copy) << "assignment returns the object itself";
    const OruType plain;
    void* table = nullptr;
    std::memcpy(&table, first, sizeof table);
    void* plainTable = nullptr;
    std::memcpy(&plainTable, static_cast<const void*>(&plain), sizeof plainTable);
    EXPECT_EQ(table, plainTable) << "the caller's own OruType has the same table";
    for (OruType* value : {made, copy}) {
        EXPECT_EQ(value->Type(), -1);
        EXPECT_EQ(value->FloatOutput(), 0.0);
        char* text = value->TextOutput(0);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, "");
        ReleaseTypedOutput(text);
        char* asText = static_cast<char*>(*value);
        ASSERT_NE(asText, nullptr);
        EXPECT_STREQ(asText, "");
        ReleaseTypedOutput(asText);
    }
    made->~OruType();
    copy->~OruType();

    // A String made by the caller is an OruType of that same table's class.
    String name("Depot");
    OruType* base = &name;
    EXPECT_EQ(base->Type(), 0);
    EXPECT_STREQ(static_cast<char*>(*base), "Depot");
}

}  // namespace
