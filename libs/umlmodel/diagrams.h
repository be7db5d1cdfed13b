// Diagrams of the model and use cases. A diagram records which elements a view shows; the drawing
// itself belongs to the modeller. Class and use-case diagrams hold references only: removing an
// element from one leaves it in the model. A use case is a class kept in its package's use-case
// list, and diagrams are attached to it by its name.
#pragma once

#include "libs/umlmodel/class_model.h"

#include <vector>

class CMCategory;
class CMAssociation;
class CMGeneralization;
class CMUseCase;
class CMScenarioDiagram;

// What CMDiagram::getObjectType answers.
namespace uml_diagram {
constexpr int ClassDiagram = 1;
constexpr int UseCaseDiagram = 2;
constexpr int SequenceDiagram = 3;
}  // namespace uml_diagram

class CMDiagram : public CMModelElement {
    DECLARE_SERIAL(CMDiagram)
public:
    CMDiagram();
    // Visible, not attached to a use case.
    CMDiagram(CString name, int objectType);
    ~CMDiagram() override;

    // Base record, visible, use-case view, object type, use-case name.
    void Serialize(CArchive& ar) override;
    // The element with the diagram part, which the diagram classes extend; gives the element.
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    int getObjectType() const { return m_objectType; }
    bool getVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    // True once the diagram is attached to a use case.
    bool getViewType() const { return m_useCaseView; }
    CString getUseCaseName() const { return m_useCaseName; }
    // Attaches the diagram to the use case of that name.
    void setUseCaseName(CString name);

protected:
    void setObjectType(int objectType) { m_objectType = objectType; }

private:
    int m_objectType = 0;
    bool m_visible = false;
    bool m_useCaseView = false;
    CString m_useCaseName;
};

class CMClassDiagram : public CMDiagram {
    DECLARE_SERIAL(CMClassDiagram)
public:
    CMClassDiagram();
    CMClassDiagram(CMCategory* package, CString name);
    ~CMClassDiagram() override;

    // Diagram part, then the OIDs of the classes, use cases, associations, generalizations and
    // packages shown.
    void Serialize(CArchive& ar) override;
    // Gives the element (a use-case diagram extends it).
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    CMCategory* getDiagramCategory() const { return m_package; }

    // Append a reference without checks or notification (a null one is ignored).
    void insertClass(CMClass* cls);
    void insertAssociation(CMAssociation* association);
    void insertGeneralization(CMGeneralization* generalization);
    void insertCategory(CMCategory* package);
    void insertUseCase(CMUseCase* useCase);

    // The package's operation, then the result is shown (also when it existed already).
    CMClass* addClass(CString* name, int kind);
    CMUseCase* addUseCase(CString* name);
    CMCategory* addNewCategory(CString* name);
    CMAssociation* addAssociation(CMClass* classA, CMClass* classB, char kind);
    CMGeneralization* addGeneralization(CMClass* superClass, CMClass* derivedClass);

    // Each takes a shown element out of the diagram and tells the observers; null when not shown.
    // removeClass and removeUseCase also take out the element's own generalizations (as the
    // derived class) and its associations.
    CMClass* removeClass(CMClass* cls);
    CMUseCase* removeUseCase(CMUseCase* useCase);
    CMAssociation* removeAssociation(CMAssociation* association);
    CMGeneralization* removeGeneralization(CMGeneralization* generalization);
    CMCategory* removeCategory(CMCategory* package);

    int getClassesCount() const { return static_cast<int>(m_classes.size()); }
    CMClass* getClassAt(int index) const;
    int getAssociationsCount() const { return static_cast<int>(m_associations.size()); }
    CMAssociation* getAssociationAt(int index) const;
    int getGeneralizationsCount() const { return static_cast<int>(m_generalizations.size()); }
    CMGeneralization* getGeneralizationAt(int index) const;
    int getCategoriesCount() const { return static_cast<int>(m_categories.size()); }
    CMCategory* getCategoryAt(int index) const;
    int getUseCasesCount() const { return static_cast<int>(m_useCases.size()); }
    CMUseCase* getUseCaseAt(int index) const;
    // Shown elements by OID; null when not shown.
    CMClass* getClass(LONG oid) const;
    CMCategory* getCategory(LONG oid) const;
    CMUseCase* getUseCase(LONG oid) const;

    // Index of the first entry with the element's OID (classes, packages, use cases) or of the
    // element itself (associations, generalizations); -1 when not shown.
    int findClass(const CMClass* cls) const;
    int findCategory(const CMCategory* package) const;
    int findUseCase(const CMUseCase* useCase) const;
    int findAssociation(const CMAssociation* association) const;
    int findGeneralization(const CMGeneralization* generalization) const;

    // Ignored for a null element or an index outside the list.
    void ReplaceClass(int index, CMClass* cls);
    void ReplaceUseCase(int index, CMUseCase* useCase);

    // The diagram's reaction to a change routed by its package.
    void notify(char kind, char operation, void* element);
    void addObserver(CModelObserver* observer);
    // An observer that goes before the diagram does.
    void removeObserver(CModelObserver* observer);
    void notifyObservers(char kind, char operation, void* element);

private:
    friend class CMCategory;
    friend struct UmlModelAccess;
    bool shows(const CMClass* cls) const;
    void removeRelationsOf(const CMClass* cls);
    void clearObservers() { m_observers.clear(); }

    CMCategory* m_package = nullptr;
    std::vector<CMAssociation*> m_associations;
    std::vector<CMGeneralization*> m_generalizations;
    std::vector<CMClass*> m_classes;
    std::vector<CMCategory*> m_categories;
    std::vector<CMUseCase*> m_useCases;
    std::vector<CModelObserver*> m_observers;
};

class CMUseCaseDiagram : public CMClassDiagram {
    DECLARE_SERIAL(CMUseCaseDiagram)
public:
    CMUseCaseDiagram();
    CMUseCaseDiagram(CMCategory* package, CString name);
    ~CMUseCaseDiagram() override;

    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;
};

class CMUseCase : public CMClass {
    DECLARE_SERIAL(CMUseCase)
public:
    CMUseCase();
    CMUseCase(CMCategory* package, CString name);
    ~CMUseCase() override;

    void Serialize(CArchive& ar) override;
    // Written as a class, then its diagrams in three sections; gives `parent`.
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    // The package's diagram of the name (existing or new), attached to this use case.
    CMClassDiagram* addClassDiagram(CString name);
    CMUseCaseDiagram* addUseCaseDiagram(CString name);
    // Null when the package refuses the name.
    CMScenarioDiagram* addScenarioDiagram(CString name, char type);
    // Appends the diagrams of the package that are attached to this use case.
    void getDiagramsList(CTypedPtrArray<CPtrArray, CMDiagram*>* list) const;
};
