// Transitions between the nodes of a state model, and the events and actions that transitions and
// states carry. A transition belongs to the node it leaves and owns its trigger event and action;
// an action owns its two events.
#pragma once

#include "libs/umlmodel/model_element.h"

class CMStateModel;
class CMEvent;
class CMAction;

// What an action is (CMAction::GetActionType).
namespace uml_action_kind {
constexpr int Plain = 0;
constexpr int Do = 1;
constexpr int Entry = 2;
constexpr int Exit = 3;
constexpr int OnEvent = 4;
}  // namespace uml_action_kind

class CMTransition : public CMModelElement {
    DECLARE_SERIAL(CMTransition)
public:
    CMTransition();
    // Named one blank, no ends (read from an archive).
    explicit CMTransition(CMStateModel* stateModel);
    // Named one blank; made by the source node's AddTransition.
    CMTransition(CMStateModel* stateModel, CMModelElement* source, CMModelElement* target);
    // Deletes the trigger event, then the trigger action.
    ~CMTransition() override;

    // Element header, the ends' OIDs, then the trigger event and action, each behind its OID (0: none).
    void Serialize(CArchive& ar) override;
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    CMStateModel* GetStateModel() const { return m_stateModel; }
    CMModelElement* GetSourceElement() const { return m_source; }
    CMModelElement* GetTargetElement() const { return m_target; }
    CMEvent* GetTriggerEvent() const { return m_triggerEvent; }
    CMAction* GetTriggerAction() const { return m_triggerAction; }
    // Renames the trigger event, or makes one of that name.
    CMEvent* CreateTriggerEvent(CString name);
    // Renames the trigger action, or makes a plain one of that name.
    CMAction* CreateTriggerAction(CString name);
    // The ends become the nodes of the state model with the OIDs they had when read (null for none).
    void UpdateRef();

private:
    CMStateModel* m_stateModel = nullptr;
    CMModelElement* m_source = nullptr;
    CMModelElement* m_target = nullptr;
    CMEvent* m_triggerEvent = nullptr;
    CMAction* m_triggerAction = nullptr;
    LONG m_sourceOid = 0;
    LONG m_targetOid = 0;
};

class CMEvent : public CMModelElement {
    DECLARE_SERIAL(CMEvent)
public:
    CMEvent();
    explicit CMEvent(CString name);
    ~CMEvent() override;

    // Element header, arguments, condition.
    void Serialize(CArchive& ar) override;
    // The event under `parent`, named `tag` when number is 1 or more; gives `parent`.
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent, int number, CString tag) override;

    void SetArgument(CString arguments) { m_arguments = arguments; }
    CString GetArguments() const { return m_arguments; }
    void setCondition(CString condition) { m_condition = condition; }
    CString GetCondition() const { return m_condition; }

private:
    CString m_arguments;
    CString m_condition;
};

class CMAction : public CMModelElement {
    DECLARE_SERIAL(CMAction)
public:
    // Named one blank, a plain action.
    CMAction();
    CMAction(CString name, int kind);
    // Deletes the on-event, then the send-event.
    ~CMAction() override;

    // Element header, kind, arguments, target, then the on-event and the send-event, each behind its
    // OID (0: none).
    void Serialize(CArchive& ar) override;
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    int GetActionType() const { return m_kind; }
    // Kinds 1, 2 and 3 delete the on-event first.
    void SetActionType(int kind);
    void SetArgument(CString arguments) { m_arguments = arguments; }
    CString GetArguments() const { return m_arguments; }
    void SetTarget(CString target) { m_target = target; }
    CString GetTarget() const { return m_target; }
    // Renames the event, or makes one of that name.
    CMEvent* CreateOnEvent(CString name);
    CMEvent* GetOnEvent() const { return m_onEvent; }
    CMEvent* CreateSendEvent(CString name);
    CMEvent* GetSendEvent() const { return m_sendEvent; }
    void DeleteSendEvent();

private:
    int m_kind = uml_action_kind::Plain;
    CString m_arguments;
    CString m_target;
    CMEvent* m_onEvent = nullptr;
    CMEvent* m_sendEvent = nullptr;
};
