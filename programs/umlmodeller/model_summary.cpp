#include "programs/umlmodeller/model_summary.h"

#include "libs/umlmodel/umlmodel.h"

#include <vector>

namespace {

constexpr size_t kNamesShown = 5;

struct Kind {
    const char* one;
    const char* many;
    std::vector<std::string> names{};
    int unnamed = 0;  // counted without names (relations)
};

std::string NameOf(const CMModelElement* element) { return element ? static_cast<const char*>(element->getName()) : ""; }

std::string KindText(const Kind& kind) {
    const size_t count = kind.names.size() + static_cast<size_t>(kind.unnamed);
    if (count == 0) return {};
    std::string text = std::to_string(count) + " " + (count == 1 ? kind.one : kind.many);
    if (kind.names.empty()) return text;
    text += " (";
    for (size_t i = 0; i < kind.names.size() && i < kNamesShown; ++i) text += (i == 0 ? "" : ", ") + kind.names[i];
    if (kind.names.size() > kNamesShown) text += ", and " + std::to_string(kind.names.size() - kNamesShown) + " more";
    return text + ")";
}

void WalkComponents(const CMComCat* package, bool isRoot, Kind& packages, Kind& components, Kind& diagrams) {
    if (!package) return;
    if (!isRoot) packages.names.push_back(NameOf(package));
    for (int i = 0; i < package->getComElementsCount(); ++i) components.names.push_back(NameOf(package->getComElementAt(i)));
    for (int i = 0; i < package->getComDiagramsCount(); ++i) diagrams.names.push_back(NameOf(package->getComDiagramAt(i)));
    for (int i = 0; i < package->getComCatsCount(); ++i) WalkComponents(package->getComCatAt(i), false, packages, components, diagrams);
}

}  // namespace

std::string ModelContentsText(CMModel* model) {
    if (!model) return {};
    Kind packages{"package", "packages"}, classes{"class", "classes"}, useCases{"use case", "use cases"};
    Kind associations{"association", "associations"}, generalizations{"generalization", "generalizations"};
    Kind classDiagrams{"class diagram", "class diagrams"}, useCaseDiagrams{"use case diagram", "use case diagrams"};
    Kind sequenceDiagrams{"sequence diagram", "sequence diagrams"};
    Kind stateDiagrams{"state or activity diagram", "state or activity diagrams"};
    Kind componentPackages{"component package", "component packages"}, components{"component", "components"};
    Kind componentDiagrams{"component diagram", "component diagrams"};

    if (CMCategory* root = model->getRootCategory()) {
        CTypedPtrArray<CPtrArray, CMCategory*> all;
        root->getAllCategoriesList(&all);
        for (INT_PTR p = 0; p < all.GetSize(); ++p) {
            const CMCategory* package = all[p];
            if (package != root) packages.names.push_back(NameOf(package));
            for (int i = 0; i < package->getClassesCount(); ++i) classes.names.push_back(NameOf(package->getClassAt(i)));
            for (int i = 0; i < package->getUseCasesCount(); ++i) useCases.names.push_back(NameOf(package->getUseCaseAt(i)));
            associations.unnamed += package->getAssociationsCount();
            generalizations.unnamed += package->getGeneralizationsCount();
            for (int i = 0; i < package->getClassDiagramsCount(); ++i) classDiagrams.names.push_back(NameOf(package->getClassDiagramAt(i)));
            for (int i = 0; i < package->getUseCaseDiagramsCount(); ++i)
                useCaseDiagrams.names.push_back(NameOf(package->getUseCaseDiagramAt(i)));
            for (int i = 0; i < package->getScenarioDiagramsCount(); ++i)
                sequenceDiagrams.names.push_back(NameOf(package->getScenarioDiagramAt(i)));
        }
    }
    for (int s = 0; s < model->GetStateModelsCount(); ++s)
        if (const CMStateModel* stateModel = model->GetStateModelAt(s))
            for (int d = 0; d < stateModel->GetStateActivityDiagramsCount(); ++d)
                stateDiagrams.names.push_back(NameOf(stateModel->GetStateActivityDiagramAt(d)));
    WalkComponents(model->getRootComCat(), true, componentPackages, components, componentDiagrams);

    std::string text;
    for (const Kind* kind : {&packages, &classes, &useCases, &associations, &generalizations, &classDiagrams, &useCaseDiagrams,
                             &sequenceDiagrams, &stateDiagrams, &componentPackages, &components, &componentDiagrams}) {
        const std::string part = KindText(*kind);
        if (part.empty()) continue;
        text += (text.empty() ? "" : ", ") + part;
    }
    return text;
}
