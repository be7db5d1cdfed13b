// The nodes of a state model: the bases CMTransiantState (swimlane membership and the outgoing
// transitions, which it owns) and CMAbstractState (actions and a sub-state machine), and the
// concrete states, activities, decisions and synchronization bars.
#pragma once

#include "libs/umlmodel/model_element.h"

#include <vector>

class CMStateModel;
class CMSwimLane;
class CMTransition;
class CMAction;

// What a state is (CMState::GetStateKind).
namespace uml_state_kind {
constexpr int Ordinary = 0;
constexpr int Start = 1;
constexpr int End = 2;
}  // namespace uml_state_kind

class CMTransiantState : public CMModelElement {
    DECLARE_SERIAL(CMTransiantState)
public:
    CMTransiantState();
    CMTransiantState(CMStateModel* stateModel, CString name);
    ~CMTransiantState() override;

    // Element header, swimlane OID, the outgoing transitions' records.
    void Serialize(CArchive& ar) override;
    // The element with the transient-state part, which the node classes extend.
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    CMStateModel* GetStateModel() const { return m_stateModel; }
    CMSwimLane* GetSwimLane() const { return m_swimLane; }
    // Null leaves every swimlane.
    void SetSwimLane(CMSwimLane* swimLane) { m_swimLane = swimLane; }

    // A transition from this node to the target (null for no target).
    CMTransition* AddTransition(CMModelElement* target);
    CMTransition* GetTransitionAt(int index) const;
    int GetTransitionsCount() const { return static_cast<int>(m_transitions.size()); }
    CMTransition* FindTransition(LONG oid) const;
    // 0 for null, -1 when no outgoing transition has its OID; else its former index (deleted).
    int DeleteTransition(CMTransition* transition);
    // After a load: each transition's ends resolve on the state model; one that does not leave this
    // node or ends nowhere is dropped.
    void UpdateRef();

private:
    friend class CMStateModel;
    CMStateModel* m_stateModel = nullptr;
    CMSwimLane* m_swimLane = nullptr;
    std::vector<CMTransition*> m_transitions;
};

class CMAbstractState : public CMTransiantState {
    DECLARE_SERIAL(CMAbstractState)
public:
    CMAbstractState();
    CMAbstractState(CMStateModel* stateModel, CString name);
    ~CMAbstractState() override;

    // The transient-state record, the actions' records and the sub-state machine's OID.
    void Serialize(CArchive& ar) override;
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    // Actions of kind 1, 2, 3; an event action (kind 4) triggered by an event of that name.
    CMAction* AddDoAction(CString name);
    CMAction* AddEntryAction(CString name);
    CMAction* AddExitAction(CString name);
    CMAction* AddEventAction(CString name, CString event);
    CMAction* FindAction(LONG oid) const;
    CMAction* GetActionAt(int index) const;
    int GetActionsCount() const { return static_cast<int>(m_actions.size()); }
    // 0 for null, -1 when no action has its OID; else its former index (deleted).
    int DeleteAction(CMAction* action);

    // Records the state model as refined by this node, unless one is recorded already.
    void AddSubStateMachine(CMStateModel* stateModel);
    void RemoveSubStateModel() { m_subStateModel = 0; }
    LONG GetSubStateModelId() const { return m_subStateModel; }

private:
    CMAction* addAction(CString name, int kind);

    LONG m_subStateModel = 0;
    std::vector<CMAction*> m_actions;
};

class CMState : public CMAbstractState {
    DECLARE_SERIAL(CMState)
public:
    CMState();
    // Named one blank, an ordinary state.
    explicit CMState(CMStateModel* stateModel);
    CMState(CMStateModel* stateModel, CString name, int kind);
    ~CMState() override;

    void Serialize(CArchive& ar) override;
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    int GetStateKind() const { return m_kind; }
    void SetHistory(int history) { m_history = history; }
    int GetHistory() const { return m_history; }

private:
    int m_kind = uml_state_kind::Ordinary;
    int m_history = 0;
};

class CMActivity : public CMAbstractState {
    DECLARE_SERIAL(CMActivity)
public:
    CMActivity();
    // Named one blank.
    explicit CMActivity(CMStateModel* stateModel);
    CMActivity(CMStateModel* stateModel, CString name);
    ~CMActivity() override;

    void Serialize(CArchive& ar) override;
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;
};

class CMDecision : public CMTransiantState {
    DECLARE_SERIAL(CMDecision)
public:
    CMDecision();
    CMDecision(CMStateModel* stateModel, CString name);
    ~CMDecision() override;

    void Serialize(CArchive& ar) override;
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;
};

class CMSynchronization : public CMTransiantState {
    DECLARE_SERIAL(CMSynchronization)
public:
    CMSynchronization();
    // Any non-zero value is stored as 1 (horizontal).
    CMSynchronization(CMStateModel* stateModel, int horizontal, CString name);
    ~CMSynchronization() override;

    void Serialize(CArchive& ar) override;
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    int IsHorizontal() const { return m_horizontal; }

private:
    int m_horizontal = 0;
};
