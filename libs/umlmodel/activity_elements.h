// What activity models add to a state model besides activities: swimlanes that stand for model
// classes (a node names its lane; a lane does not list its nodes), object instances of model
// classes, and object flows that join an activity and an object instance.
#pragma once

#include "libs/umlmodel/model_element.h"

class CMStateModel;
class CMClass;
class CMState;

class CMSwimLane : public CMModelElement {
    DECLARE_SERIAL(CMSwimLane)
public:
    CMSwimLane();
    CMSwimLane(CMStateModel* stateModel, CString name);
    ~CMSwimLane() override;

    // Element header, the class's OID (0: none).
    void Serialize(CArchive& ar) override;
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    CMStateModel* GetStateModel() const { return m_stateModel; }
    CMClass* GetClass() const { return m_class; }
    void SetClass(CMClass* cls) { m_class = cls; }

private:
    CMStateModel* m_stateModel = nullptr;
    CMClass* m_class = nullptr;
};

class CMObjectFlow : public CMModelElement {
    DECLARE_SERIAL(CMObjectFlow)
public:
    // Named one blank.
    CMObjectFlow();
    explicit CMObjectFlow(CMStateModel* stateModel);
    CMObjectFlow(CMStateModel* stateModel, CMModelElement* source, CMModelElement* target);
    ~CMObjectFlow() override;

    // Element header, source OID, target OID.
    void Serialize(CArchive& ar) override;
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    CMStateModel* GetStateModel() const { return m_stateModel; }
    CMModelElement* GetSourceElement() const { return m_source; }
    CMModelElement* GetTargetElement() const { return m_target; }

private:
    CMStateModel* m_stateModel = nullptr;
    CMModelElement* m_source = nullptr;
    CMModelElement* m_target = nullptr;
};

class CMObjectInst : public CMModelElement {
    DECLARE_SERIAL(CMObjectInst)
public:
    // Named one blank.
    CMObjectInst();
    CMObjectInst(CMStateModel* stateModel, CString name);
    ~CMObjectInst() override;

    // Element header, multiple instances, persistence, the class's and the state's OIDs (0: none).
    void Serialize(CArchive& ar) override;
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    CMStateModel* GetStateModel() const { return m_stateModel; }
    CMClass* GetClass() const { return m_class; }
    void SetClass(CMClass* cls) { m_class = cls; }
    CMState* GetState() const { return m_state; }
    void SetState(CMState* state) { m_state = state; }
    int GetMultipleInstances() const { return m_multipleInstances; }
    void SetMultipleInstances(int value) { m_multipleInstances = value; }
    int GetPersistence() const { return m_persistence; }
    void SetPersistence(int value) { m_persistence = value; }

private:
    CMClass* m_class = nullptr;
    CMState* m_state = nullptr;
    CMStateModel* m_stateModel = nullptr;
    int m_multipleInstances = 0;
    int m_persistence = 0;
};
