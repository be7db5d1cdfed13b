// CMCategory: a package of the UML model. It owns its classes, use cases, associations,
// generalizations, class, use-case and sequence diagrams and sub-packages, creates, finds, renames
// and deletes them (category_operations.cpp), routes change notifications down its subtree, and
// writes itself in the three passes of the model part (category.cpp).
#pragma once

#include "libs/umlmodel/model_element.h"

#include <vector>

class CMModel;
class CMClass;
class CMUseCase;
class CMAssociation;
class CMGeneralization;
class CMDiagram;
class CMClassDiagram;
class CMUseCaseDiagram;
class CMScenarioDiagram;
class CMStateModel;

class CMCategory : public CMModelElement {
    DECLARE_SERIAL(CMCategory)
public:
    CMCategory();
    // Named `name` as given (one blank when none is), for `model`, below `parent` (null for the root).
    CMCategory(CMModel* model, CMCategory* parent, CString name = " ");
    ~CMCategory() override;

    // Base record, then the pass the model's phase names.
    void Serialize(CArchive& ar) override;
    // The package's "Category" element under `parent`, with its sections; gives `parent`.
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    CMModel* getModel() const { return m_model; }
    CMCategory* getParent() const { return m_parent; }
    bool IsTopLevel() const { return m_parent == nullptr; }
    // The element of the kind (a class-type number) with the OID in this package's subtree.
    CMModelElement* findElement(char kind, LONG oid);

    // The package's state model, created on first use; HasStateModel: one is recorded.
    CMStateModel* GetStateModel();
    bool HasStateModel() const { return m_stateModelOid != 0; }
    LONG StateModelOid() const { return m_stateModelOid; }

    // The package's own lists; null for an index outside 0 to count - 1.
    int getClassesCount() const;
    CMClass* getClassAt(int index) const;
    int getAssociationsCount() const;
    CMAssociation* getAssociationAt(int index) const;
    int getGeneralizationsCount() const;
    CMGeneralization* getGeneralizationAt(int index) const;
    int getClassDiagramsCount() const;
    CMClassDiagram* getClassDiagramAt(int index) const;
    int getScenarioDiagramsCount() const;
    CMScenarioDiagram* getScenarioDiagramAt(int index) const;
    int getUseCaseDiagramsCount() const;
    CMUseCaseDiagram* getUseCaseDiagramAt(int index) const;
    int getCategoriesCount() const;
    CMCategory* getCategoryAt(int index) const;
    int getUseCasesCount() const;
    CMUseCase* getUseCaseAt(int index) const;

    // Totals of the subtree (getAllCategoriesCount does not count this package).
    int getAllClassesCount() const;
    int getAllUseCasesCount() const;
    int getAllCategoriesCount() const;

    // Each appends to the caller's list without emptying it first.
    void getAllClassesList(CTypedPtrArray<CPtrArray, CMClass*>* list) const;
    void getAllUseCasesList(CTypedPtrArray<CPtrArray, CMUseCase*>* list) const;
    void getAllAssociationsList(CTypedPtrArray<CPtrArray, CMAssociation*>* list) const;
    void getAllGeneralizationsList(CTypedPtrArray<CPtrArray, CMGeneralization*>* list) const;
    // This package, then every package below it, depth first.
    void getAllCategoriesList(CTypedPtrArray<CPtrArray, CMCategory*>* list);
    // The own class diagrams, use-case diagrams and sequence diagrams.
    void getDiagramsList(CTypedPtrArray<CPtrArray, CMDiagram*>* list) const;

    CMClass* findClass(LONG oid) const;
    CMClass* findClass(CString name) const;
    CMClass* findClassAll(LONG oid) const;
    CMClass* findClassAll(CString name) const;
    CMUseCase* findUseCase(LONG oid) const;
    CMUseCase* findUseCase(CString name) const;
    CMUseCase* findUseCaseAll(LONG oid) const;
    CMUseCase* findUseCaseAll(CString name) const;
    CMClassDiagram* findClassDiagram(CString name) const;
    CMScenarioDiagram* findScenarioDiagram(CString name) const;
    CMUseCaseDiagram* findUseCaseDiagram(CString name) const;
    CMClassDiagram* findClassDiagramAll(CString name) const;
    CMScenarioDiagram* findScenarioDiagramAll(CString name) const;
    CMUseCaseDiagram* findUseCaseDiagramAll(CString name) const;
    // This package itself, then the packages below it.
    CMCategory* findCategory(LONG oid);
    CMCategory* findCategory(CString name);
    CMGeneralization* findGeneralization(CMClass* superClass, CMClass* derivedClass) const;

    // A class of the name anywhere in the model is returned as it is; without a name, "Class n"
    // ("Actor n" for a non-zero kind) with the first free n above the model's class count.
    CMClass* addNewClass(CString* name, int kind);
    CMUseCase* addUseCase(CString* name);
    // Null when a package of the name exists anywhere in the model.
    CMCategory* addNewCategory(CString* name);
    // The own diagram of the name, or a new one.
    CMClassDiagram* addClassDiagram(CString name);
    CMUseCaseDiagram* addUseCaseDiagram(CString name);
    // Null when the own list holds a sequence diagram of the name.
    CMScenarioDiagram* addScenarioDiagram(CString name, char type);
    CMAssociation* addAssociation(CMClass* classA, CMClass* classB, char kind);
    // Null for a duplicate, for a class with itself and for a cycle.
    CMGeneralization* addGeneralization(CMClass* superClass, CMClass* derivedClass);

    // 1 when renamed, 0 when the name is refused.
    int ChangeClassName(CMClass* cls, CString name);
    int ChangeCatName(CMCategory* package, CString name);
    int ChangeUseCaseName(CMUseCase* useCase, CString name);

    // Each takes an element of the own list out of it, tells the subtree (kind, 3, element) and
    // destroys it; an element the own list does not hold is ignored.
    void deleteClass(CMClass* cls);
    void deleteAssociation(CMAssociation* association);
    void deleteGeneralization(CMGeneralization* generalization);
    void deleteClassDiagram(CMClassDiagram* diagram);
    void deleteScenarioDiagram(CMScenarioDiagram* diagram);
    void deleteUseCaseDiagram(CMUseCaseDiagram* diagram);
    void deleteUseCase(CMUseCase* useCase);
    void deleteCategory(CMCategory* package);

    // Routes a change down this package's subtree, then to the package's own observers.
    void notify(char kind, char operation, void* element);
    void addObserver(CModelObserver* observer);
    void notifyObservers(char kind, char operation, void* element);

protected:
    // The model's index of package names follows the new name.
    void nameChanged(const CString& before) override;

private:
    friend struct UmlModelAccess;
    // The pass the model's phase names, 0 without a model.
    int phase() const;
    // The package's own part of the pass, without the packages below it; gives how many of those
    // follow it.
    size_t serializeOwn(CArchive& ar);
    size_t serializeElements(CArchive& ar);
    void serializeRelations(CArchive& ar);
    void serializeDiagrams(CArchive& ar);
    bool serializeSubPackageCount(CArchive& ar);
    void destroyOwnElements();
    // The package's element under `parent`, with `categories` (written already) as its
    // "Categories" section.
    void packageToXML(IXMLDOMElementPtr parent, IXMLDOMElementPtr categories);
    void notifyDiagrams(char kind, char operation, void* element);

    std::vector<CMClass*> m_classes;
    std::vector<CMAssociation*> m_associations;
    std::vector<CMClassDiagram*> m_classDiagrams;
    std::vector<CMScenarioDiagram*> m_scenarioDiagrams;
    std::vector<CMUseCaseDiagram*> m_useCaseDiagrams;
    std::vector<CMCategory*> m_categories;
    std::vector<CMGeneralization*> m_generalizations;
    std::vector<CModelObserver*> m_observers;
    std::vector<CMUseCase*> m_useCases;
    CMModel* m_model = nullptr;
    CMCategory* m_parent = nullptr;
    CMStateModel* m_stateModel = nullptr;
    LONG m_stateModelOid = 0;
};
