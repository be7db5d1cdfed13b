#include "libs/mirrowgate/diagram_names.h"

#include "libs/umlmodel/umlmodel.h"

#include <algorithm>

namespace {

void CollectPackageDiagramNames(const CMCategory* package, std::vector<CString>& names) {
    if (!package) return;
    for (int i = 0; i < package->getUseCaseDiagramsCount(); ++i) {
        if (const auto* diagram = package->getUseCaseDiagramAt(i)) names.push_back(diagram->getName());
    }
    for (int i = 0; i < package->getScenarioDiagramsCount(); ++i) {
        if (const auto* diagram = package->getScenarioDiagramAt(i)) names.push_back(diagram->getName());
    }
    for (int i = 0; i < package->getClassDiagramsCount(); ++i) {
        if (const auto* diagram = package->getClassDiagramAt(i)) names.push_back(diagram->getName());
    }
    for (int i = 0; i < package->getCategoriesCount(); ++i) {
        CollectPackageDiagramNames(package->getCategoryAt(i), names);
    }
}

void CollectComponentDiagramNames(const CMComCat* package, std::vector<CString>& names) {
    if (!package) return;
    for (int i = 0; i < package->getComDiagramsCount(); ++i) {
        if (const auto* diagram = package->getComDiagramAt(i)) names.push_back(diagram->getName());
    }
    for (int i = 0; i < package->getComCatsCount(); ++i) {
        CollectComponentDiagramNames(package->getComCatAt(i), names);
    }
}

}  // namespace

std::vector<CString> ModelDiagramNames(const CMModel* model) {
    std::vector<CString> names;
    if (!model) return names;
    for (int i = 0; i < model->GetStateModelsCount(); ++i) {
        const CMStateModel* stateModel = model->GetStateModelAt(i);
        if (!stateModel) continue;
        for (int j = 0; j < stateModel->GetStateActivityDiagramsCount(); ++j) {
            if (const auto* diagram = stateModel->GetStateActivityDiagramAt(j)) names.push_back(diagram->getName());
        }
    }
    CollectPackageDiagramNames(model->getRootCategory(), names);
    CollectComponentDiagramNames(model->getRootComCat(), names);
    return names;
}

int CountDiagramsStartingWith(const CMModel* model, const CString& text) {
    const std::vector<CString> names = ModelDiagramNames(model);
    return static_cast<int>(std::count_if(names.begin(), names.end(),
                                          [&text](const CString& name) { return name.Find(text) == 0; }));
}

CString CountedDiagramName(const std::vector<CString>& taken, const CString& name) {
    auto isTaken = [&taken](const CString& candidate) {
        return std::find_if(taken.begin(), taken.end(), [&candidate](const CString& other) {
                   return other.Compare(candidate) == 0;
               }) != taken.end();
    };
    int n = static_cast<int>(std::count_if(taken.begin(), taken.end(), [&name](const CString& other) { return other.Find(name) == 0; }));
    // No name begins with it: the name itself is free.
    if (n == 0) return name;
    for (;; ++n) {
        CString numbered;
        numbered.Format("%s%i", static_cast<const char*>(name), n);
        if (!isTaken(numbered)) return numbered;
    }
}

CString FreeDiagramName(const CMModel* model, const CString& toolName) {
    return CountedDiagramName(ModelDiagramNames(model), toolName);
}
