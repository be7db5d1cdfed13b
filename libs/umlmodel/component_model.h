// The component view of the model: a tree of component packages (CMComCat) below the model's root
// component package, each owning its components (CMComElement), the dependencies between them
// (CMComDependency, whose ends are OIDs of components or component packages) and its component
// diagrams (CMComDiagram, which only refer to what they show). A component lists the model classes
// it realises, without owning them.
#pragma once

#include "libs/umlmodel/model_element.h"

#include <unordered_set>
#include <vector>

class CMModel;
class CMClass;
class CMComElement;
class CMComDependency;
class CMComDiagram;

// The stereotype kinds of a component (GetComElementStereoTypeString gives their texts).
namespace uml_component_kind {
constexpr int Component = 0;
constexpr int Subprogram = 1;
constexpr int Package = 2;
constexpr int Task = 3;
constexpr int DataBase = 4;
}  // namespace uml_component_kind

class CMComCat : public CMModelElement {
    DECLARE_SERIAL(CMComCat)
public:
    CMComCat();
    CMComCat(CMModel* model, CMComCat* parent, CString name = CString());
    ~CMComCat() override;

    // Element header, then the components, sub-packages, dependencies and diagrams.
    void Serialize(CArchive& ar) override;
    // The package's "ComCategory" element under `parent`, with everything below it.
    void toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    CMModel* getModel() const { return m_model; }
    CMComCat* getParent() const { return m_parent; }
    bool IsTopLevel() const { return m_parent == nullptr; }

    // A component of the name anywhere in the model is returned as it is; without a name,
    // "Component n" with the first free n above the model's component count, stereotyped by kind.
    CMComElement* addComElement(CString* name, int kind);
    // "Component", "Subprogram", "Package", "Task", "Data base"; empty for any other kind.
    CString GetComElementStereoTypeString(int kind) const;
    // This package's own components.
    CMComElement* findComElement(CString name) const;
    CMComElement* findComElement(LONG oid) const;
    // This package's components, then each sub-package's, depth first.
    CMComElement* findComElementAll(CString name) const;
    CMComElement* findComElementAll(LONG oid) const;
    int getAllComElementCount() const;
    // 0 when this package's own components hold the name already; else renames and gives 1.
    int ChangeComElementName(CMComElement* component, CString name);
    void deleteComElement(CMComElement* component);

    // Null when this package has a dependency with these ends already.
    CMComDependency* addComDependency(LONG source, LONG target);
    CMComDependency* findComDependency(LONG oid) const;
    CMComDependency* findComDependency(LONG source, LONG target) const;
    // The first dependency that starts or ends at the element.
    CMComDependency* findComDependency(const CMModelElement* element) const;
    void deleteComDependency(CMComDependency* dependency);

    // This package's diagram of the name, or a new one.
    CMComDiagram* addComDiagram(CString name);
    CMComDiagram* findComDiagram(CString name) const;
    CMComDiagram* findComDiagramAll(CString name) const;
    void deleteComDiagram(CMComDiagram* diagram);

    // Null when a component package of the name exists anywhere in the model; without a name,
    // "Package n" with the first free n above the count of packages below this one.
    CMComCat* addNewComCat(CString* name);
    // This package itself, then the packages below it, depth first.
    CMComCat* findComCat(CString name);
    CMComCat* findComCat(LONG oid);
    // The packages below this one, this one not counted.
    int getAllComCatsCount() const;
    void deleteComCat(CMComCat* package);

    // Takes the class out of every component of this package and below it.
    void deleteClass(CMClass* cls);

    int getComElementsCount() const { return static_cast<int>(m_components.size()); }
    // Null outside 0 to count - 1.
    CMComElement* getComElementAt(int index) const;
    int getComCatsCount() const { return static_cast<int>(m_packages.size()); }
    // Null above count - 1; the caller passes no negative index.
    CMComCat* getComCatAt(int index) const;
    int getComDependenciesCount() const { return static_cast<int>(m_dependencies.size()); }
    int getComDiagramsCount() const { return static_cast<int>(m_diagrams.size()); }
    // The caller passes 0 to count - 1 (null outside, all the same).
    CMComDependency* getComDependencyAt(int index) const;
    CMComDiagram* getComDiagramAt(int index) const;

protected:
    // The model's index of component package names follows the new name.
    void nameChanged(const CString& before) override;

private:
    friend class CMComElement;
    friend struct UmlModelAccess;
    // The package's own part of its record up to its sub-packages; gives how many follow.
    size_t serializeHead(CArchive& ar);
    // The rest of the record, after the sub-packages.
    void serializeTail(CArchive& ar);
    void destroyOwnElements();
    // The package's element under `parent`, with `packages` (written already) as its
    // "ComCategories" section.
    void packageToXML(IXMLDOMElementPtr parent, IXMLDOMElementPtr packages);
    // Deletes this package's dependencies that start or end at the element, each out of this
    // package's diagrams first.
    void dropDependenciesOf(const CMModelElement* element);
    // After the whole tree is read: the dependencies' ends and the diagrams' entries of this
    // package resolve on the tree as it now stands; what finds nothing is dropped.
    void resolveAfterLoad(CMComCat* root);
    // This package and everything below it, by address, and the OIDs of its packages and components.
    void collectTree(std::unordered_set<const void*>* items, std::vector<LONG>* oids) const;
    // Before elements go: every diagram of this tree that stays takes them out, and every dependency
    // that stays and starts or ends at one of the OIDs is deleted.
    void forgetEverywhere(std::unordered_set<const void*> items, const std::vector<LONG>& oids);
    CMComCat* top();

    std::vector<CMComCat*> m_packages;
    std::vector<CMComElement*> m_components;
    std::vector<CMComDiagram*> m_diagrams;
    std::vector<CMComDependency*> m_dependencies;
    CMModel* m_model = nullptr;
    CMComCat* m_parent = nullptr;
};

class CMComElement : public CMModelElement {
    DECLARE_SERIAL(CMComElement)
public:
    CMComElement();
    CMComElement(CMComCat* package, CString name, int kind);
    ~CMComElement() override;

    // Element header, kind and the OIDs of the classes realised.
    void Serialize(CArchive& ar) override;
    void toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    void setType(int kind) { m_kind = kind; }
    int getType() const { return m_kind; }
    CMComCat* getComCat() const { return m_package; }
    // Appends unless the class is listed already.
    void AddClass(CMClass* cls);
    void removeClass(CMClass* cls);
    void removeClasses() { m_classes.clear(); }
    int getClassesCount() const { return static_cast<int>(m_classes.size()); }
    // Null above count - 1; the caller passes no negative index.
    CMClass* getClassAt(int index) const;

private:
    CMComCat* m_package = nullptr;
    int m_kind = 0;
    std::vector<CMClass*> m_classes;
};

class CMComDependency : public CMModelElement {
    DECLARE_SERIAL(CMComDependency)
public:
    CMComDependency();
    explicit CMComDependency(CMComCat* package);
    CMComDependency(CMComCat* package, LONG source, LONG target);
    ~CMComDependency() override;

    // Element header, source OID, target OID.
    void Serialize(CArchive& ar) override;
    void toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    LONG getSourceID() const { return m_source; }
    LONG getTargetID() const { return m_target; }
    CMComCat* getComCat() const { return m_package; }
    bool touches(LONG oid) const { return m_source == oid || m_target == oid; }

private:
    LONG m_source = 0;
    LONG m_target = 0;
    CMComCat* m_package = nullptr;
};

class CMComDiagram : public CMModelElement {
    DECLARE_SERIAL(CMComDiagram)
public:
    CMComDiagram();
    CMComDiagram(CMComCat* package, CString name);
    ~CMComDiagram() override;

    // Element header, then the OIDs of the components, dependencies and packages shown.
    void Serialize(CArchive& ar) override;
    void toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    CMComCat* getDiagramComCat() const { return m_package; }

    // The package's component (new or existing), shown (again, if it was shown already).
    CMComElement* addComElement(CString* name, int kind);
    // Append a reference, without checks.
    void insertComElement(CMComElement* component);
    void insertComDependency(CMComDependency* dependency);
    void insertComCat(CMComCat* package);
    CMComElement* getComElement(LONG oid) const;
    // Index of the shown component with the element's OID, -1 when none.
    int findComElement(const CMComElement* component) const;
    // Takes the component out of the diagram and deletes the shown dependencies that touch it; the
    // component stays in the model.
    void removeComElement(CMComElement* component);

    // The package's dependency, shown when it was made; null when the package refused it.
    CMComDependency* addComDependency(LONG source, LONG target);
    CMComDependency* findComDependency(LONG oid) const;
    // Takes the dependency out of the diagram and has the package delete it.
    void removeComDependency(CMComDependency* dependency);

    // The package's new sub-package, shown; null when the package refused the name.
    CMComCat* addNewComCat(CString* name);
    // The package stays in the model; null when it was not shown.
    CMComCat* removeComCat(CMComCat* package);
    CMComCat* getComCat(LONG oid) const;
    int findComCat(const CMComCat* package) const;

    int getComElementsCount() const { return static_cast<int>(m_components.size()); }
    int getComDependenciesCount() const { return static_cast<int>(m_dependencies.size()); }
    int getComCatsCount() const { return static_cast<int>(m_packages.size()); }
    // The caller passes 0 to count - 1 (null outside, all the same).
    CMComElement* getComElementAt(int index) const;
    CMComDependency* getComDependencyAt(int index) const;
    CMComCat* getComCatAt(int index) const;

private:
    friend class CMComCat;
    friend struct UmlModelAccess;
    // Every entry of what is about to go (compared by address).
    void forget(const std::unordered_set<const void*>& doomed);

    CMComCat* m_package = nullptr;
    std::vector<CMComCat*> m_packages;
    std::vector<CMComElement*> m_components;
    std::vector<CMComDependency*> m_dependencies;
    // OIDs read from the archive, resolved once the whole component tree is read.
    std::vector<LONG> m_pendingComponents;
    std::vector<LONG> m_pendingDependencies;
    std::vector<LONG> m_pendingPackages;
};
