// A model whose packages nest thousands deep: it is built (or read), saved, opened, searched,
// exported as model XML and deleted without any walk of its package tree running out of stack.
#include "uml_test_support.h"

#include "libs/umlmodel/component_model.h"

#include "platform/testing/temp_folder.h"

#include <pthread.h>

#include <functional>
#include <string>

namespace {

using DeepPackageTree = UmlModelTest;

size_t Occurrences(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

// Runs `work` on a thread whose stack is far smaller than the main thread's, as a worker's may be:
// a walk that recursed once per nesting level would run out of it long before 8,000 levels.
void OnSmallStack(std::function<void()> work) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 512 * 1024), 0);
    pthread_t thread;
    auto run = [](void* arg) -> void* {
        (*static_cast<std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST_F(DeepPackageTree, EightThousandNestedPackagesSaveOpenFindExportAndDelete) {
    OnSmallStack([] {
        TempFolder folder;
        const std::string file = folder.file("deep.kmd");
        CMModel* model = CMModel::newModel();
        CMCategory* package = model->getRootCategory();
        for (int i = 1; i <= 8000; ++i) {
            package = NamedPackage(package, ("P" + std::to_string(i)).c_str());
            ASSERT_NE(package, nullptr) << "package " << i;
        }
        NamedClass(package, "Deepest");
        model->saveAs(file.c_str());
        const std::string saved = ReadWholeFile(file);
        model->close();

        model = CMModel::openModel(file.c_str(), 1);
        ASSERT_NE(model, nullptr);
        CMCategory* root = model->getRootCategory();
        EXPECT_EQ(root->getAllCategoriesCount(), 8000);
        CMCategory* deepest = root->findCategory(CString("P8000"));
        ASSERT_NE(deepest, nullptr);
        EXPECT_EQ(NameOf(deepest->getParent()), "P7999");
        EXPECT_EQ(root->findCategory(deepest->getOID()), deepest);
        EXPECT_EQ(root->findElement(4, deepest->getOID()), deepest);
        CMClass* cls = root->findClassAll(CString("Deepest"));
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(cls->getCategory(), deepest);
        EXPECT_EQ(root->findElement(1, cls->getOID()), cls);
        CTypedPtrArray<CPtrArray, CMCategory*> packages;
        root->getAllCategoriesList(&packages);
        ASSERT_EQ(packages.GetSize(), 8001);
        EXPECT_EQ(packages.GetAt(8000), deepest);

        // Written again, the file is the one it was read from.
        model->saveAs(file.c_str());
        EXPECT_EQ(ReadWholeFile(file), saved);

        const std::string xml = folder.file("deep.xml");
        model->toXML(xml.c_str(), 4);
        EXPECT_EQ(Occurrences(ReadWholeFile(xml), "ClassType=\"Category\""), 8001u);

        root->deleteCategory(root->getCategoryAt(0));
        EXPECT_EQ(root->getAllCategoriesCount(), 0);
        EXPECT_EQ(root->findClassAll(CString("Deepest")), nullptr);
        model->close();
    });
}

// A model file with no classes whose component packages form one chain: "Root Component" (OID 2),
// then "C1" (3) to "C8000" (8002), each the only package of the one before.
std::string ComponentChainFile(const std::string& path) {
    const std::string zero = Int32Bytes(0);
    const std::string root = Int32Bytes(1) + TextBytes("Root") + TextBytes("") + TextBytes("");
    std::string bytes = Int32Bytes(6) + TextBytes(path) + root + zero + zero + zero + zero + root + zero + zero + zero +
                        root + zero + zero + zero + zero + zero;
    for (int i = 0; i <= 8000; ++i) {
        const std::string name = i == 0 ? std::string("Root Component") : "C" + std::to_string(i);
        bytes += Int32Bytes(2 + i) + TextBytes(name) + TextBytes("") + TextBytes("") + zero + Int32Bytes(i < 8000 ? 1 : 0);
    }
    for (int i = 0; i <= 8000; ++i) bytes += zero + zero;  // dependencies, diagrams
    return bytes;
}

TEST_F(DeepPackageTree, EightThousandNestedComponentPackagesOpenFindSaveExportAndDelete) {
    OnSmallStack([] {
        TempFolder folder;
        const std::string file = folder.file("c.kmd");
        const std::string bytes = ComponentChainFile(file);
        WriteWholeFile(file, bytes);
        CMModel* model = CMModel::openModel(file.c_str(), 1);
        ASSERT_NE(model, nullptr);
        CMComCat* root = model->getRootComCat();
        EXPECT_EQ(root->getAllComCatsCount(), 8000);
        CMComCat* deepest = root->findComCat(CString("C8000"));
        ASSERT_NE(deepest, nullptr);
        EXPECT_EQ(deepest->getOID(), 8002);
        EXPECT_EQ(root->findComCat(LONG{8002}), deepest);
        EXPECT_EQ(root->findComElementAll(CString("none")), nullptr);

        model->saveAs(file.c_str());
        EXPECT_EQ(ReadWholeFile(file), bytes);

        const std::string xml = folder.file("c.xml");
        model->toXML(xml.c_str(), 4);
        EXPECT_EQ(Occurrences(ReadWholeFile(xml), "ClassType=\"ComCategory\""), 8001u);

        root->deleteComCat(root->getComCatAt(0));
        EXPECT_EQ(root->getAllComCatsCount(), 0);
        model->close();
    });
}

}  // namespace
