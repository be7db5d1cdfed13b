// The UML model file harness. Properties: a refused file leaves no model; a model that opens is
// written and read back to the same bytes; deleting its classes and packages (which takes them out
// of every diagram) leaves a model that is written and read whole.
#include "fuzz/uml_model_harness.h"

#include "fuzz/fuzz_inputs.h"
#include "libs/umlmodel/sample_model.h"
#include "libs/umlmodel/umlmodel.h"

#include <fstream>
#include <iterator>

namespace {

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void EmptyTheModel(CMModel* model) {
    CMCategory* root = model->getRootCategory();
    CTypedPtrArray<CPtrArray, CMClass*> classes;
    root->getAllClassesList(&classes);
    for (INT_PTR i = 0; i < classes.GetSize(); ++i) classes.GetAt(i)->getCategory()->deleteClass(classes.GetAt(i));
    CTypedPtrArray<CPtrArray, CMUseCase*> useCases;
    root->getAllUseCasesList(&useCases);
    for (INT_PTR i = 0; i < useCases.GetSize(); ++i) useCases.GetAt(i)->getCategory()->deleteUseCase(useCases.GetAt(i));
    while (root->getCategoriesCount() > 0) root->deleteCategory(root->getCategoryAt(0));
}

}  // namespace

int RunUmlModelFile(const std::string& folder, const uint8_t* data, size_t size) {
    const std::string input = folder + "input.kmd";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CMModel* model = CMModel::openModel(input.c_str(), 1);
    if (!model) {
        FuzzRequire(CMModel::getCurrentModel() == nullptr, "a refused model file leaves no model");
        return 1;
    }
    const std::string written = folder + "written.kmd";
    model->saveAs(written.c_str());
    const std::string first = FileBytes(written);
    model->close();
    model = CMModel::openModel(written.c_str(), 1);
    FuzzRequire(model != nullptr, "a written model opens");
    model->save();
    FuzzRequire(FileBytes(written) == first, "a model read back is written as it was");

    EmptyTheModel(model);
    model->saveAs(written.c_str());
    model->close();
    model = CMModel::openModel(written.c_str(), 1);
    FuzzRequire(model != nullptr, "an emptied model opens");
    FuzzRequire(model->getRootCategory()->getAllClassesCount() == 0, "an emptied model keeps no class");
    model->close();
    return 0;
}

std::vector<std::pair<std::string, std::string>> UmlModelSeedFiles(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> seeds;
    const std::string file = folder + "seed.kmd";
    if (CMModel* empty = CMModel::newModel()) {
        empty->saveAs(file.c_str());
        empty->close();
        const std::string bytes = FileBytes(file);
        seeds.emplace_back("empty", bytes);
        // Version 5: no component package at the end.
        std::string older = bytes;
        if (older.size() > 41) {
            older[0] = 5;
            older.resize(older.size() - 37);
            seeds.emplace_back("version-5", older);
        }
    }
    SampleModel sample = BuildSampleModel();
    if (sample.model) {
        sample.model->saveAs(file.c_str());
        sample.model->close();
        seeds.emplace_back("sample", FileBytes(file));
    }
    return seeds;
}
