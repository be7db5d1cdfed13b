// The base of every element of the UML model (identity, name, stereotype, documentation and the
// class-type number that names its kind) and the observer interface through which the model tells
// its views of changes. OIDs are drawn from one counter of the process (model_element.cpp).
#pragma once

#include "platform/mfc/archive.h"
#include "platform/mfc/collections.h"
#include "platform/mfc/cstring.h"
#include "platform/mfc/object.h"

// The model XML writer's element handle (platform/xmldom/xmldom.h); only named here.
class IXMLDOMElement;
using IXMLDOMElementPtr = IXMLDOMElement;

// Class-type numbers: the kind of an element, written into the model XML and passed as the kind of
// every change notification.
namespace uml_type {
constexpr int Class = 1;
constexpr int Association = 2;
constexpr int Generalization = 3;
constexpr int Category = 4;
constexpr int ScenarioObject = 5;
constexpr int ClassDiagram = 6;
constexpr int ScenarioDiagram = 7;
constexpr int Attribute = 8;
constexpr int Operation = 9;
constexpr int Message = 10;
constexpr int UseCase = 11;
constexpr int UseCaseDiagram = 12;
constexpr int Role = 13;
constexpr int Parameter = 14;
constexpr int StateModel = 15;
constexpr int State = 16;
constexpr int Activity = 17;
constexpr int Decision = 18;
constexpr int Synchronization = 19;
constexpr int SwimLane = 20;
constexpr int StateActivityDiagram = 21;
constexpr int Action = 23;
constexpr int Event = 24;
constexpr int Transition = 25;
constexpr int ObjectFlow = 26;
constexpr int ObjectInstance = 27;
constexpr int ComCategory = 28;
constexpr int ComElement = 29;
constexpr int ComDiagram = 30;
constexpr int ComDependency = 31;
}  // namespace uml_type

// What a change notification says happened to its element.
namespace uml_change {
constexpr char Added = 1;
constexpr char Changed = 2;
constexpr char Deleted = 3;
}  // namespace uml_change

// Told of every change by the packages and diagrams it is registered with. Never owned by them:
// whoever registers one keeps it alive as long as the package or diagram lives.
class CModelObserver {
public:
    CModelObserver() = default;
    CModelObserver(const CModelObserver&) = default;
    CModelObserver& operator=(const CModelObserver&) = default;

    // kind: a class-type number; operation: 1 added, 2 changed, 3 deleted; element: the element.
    virtual void modelChanged(char kind, char operation, void* element) = 0;
    // Observers have no model XML of their own: gives `parent`.
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);

protected:
    ~CModelObserver() = default;
};

class CMModelElement : public CObject {
    DECLARE_SERIAL(CMModelElement)
public:
    CMModelElement();
    // The name is stored as given, blanks included.
    explicit CMModelElement(CString name);
    ~CMModelElement() override;

    // OID, name, stereotype and documentation.
    void Serialize(CArchive& ar) override;
    void AssertValid() const override {}
    void Dump(CDumpContext& dc) const override;
    // Appends the element's model XML element, with the five common attributes, to `parent` and
    // gives it; named `tag` when number is 1 or more, else by the class type.
    virtual IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent, int number, CString tag);

    LONG getOID() const { return m_oid; }
    int getClassType() const { return m_classType; }
    // True when the other element has this element's OID.
    bool IsEquale(const CMModelElement* other) const;

    CString getName() const { return m_name; }
    // Trims white space on both sides.
    void setName(CString name);
    // The name exactly as a file stored it (a new element's name of one blank included).
    void setStoredName(CString name);
    CString getStereoType() const { return m_stereoType; }
    // Trims white space on both sides.
    void setStereoType(CString stereoType);
    CString getDocumentation() const { return m_documentation; }
    void setDocumentation(CString documentation) { m_documentation = documentation; }
    // The name of the element's class type ("Class", "Association", ...; "Event" for unknown ones).
    CString getClassTypeByName() const;

protected:
    void setClassType(int classType) { m_classType = classType; }
    // After setName, with the name it had: for an element whose name others keep track of.
    virtual void nameChanged(const CString& /*before*/) {}

private:
    LONG m_oid;
    int m_classType = 0;
    CString m_name;
    CString m_stereoType;
    CString m_documentation;
};
