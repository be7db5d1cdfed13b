// State models: the state machine or activity model of one class, use case or package
// (CMStateModel), which owns every element of that machine, and its state and activity diagrams
// (CMStateActivityDiagram), which only refer to the elements they show. The nodes, transitions,
// events, actions, swimlanes, object instances and object flows are in state_nodes.h,
// transitions.h and activity_elements.h.
//
// References: whatever is deleted first leaves every diagram, and the transitions that end at a
// deleted node, the swimlane of nodes in a deleted lane, the state of object instances in a deleted
// state and the object flows at a deleted end go with it, in every state model of the model, so
// that no element keeps one that is gone.
#pragma once

#include "libs/umlmodel/model_element.h"

#include <unordered_set>
#include <vector>

class CMModel;
class CMState;
class CMActivity;
class CMDecision;
class CMSynchronization;
class CMSwimLane;
class CMObjectInst;
class CMObjectFlow;
class CMTransition;
class CMStateActivityDiagram;

class CMStateModel : public CMModelElement {
    DECLARE_SERIAL(CMStateModel)
public:
    // Named one blank, no owner, no model.
    CMStateModel();
    // Named one blank, no owner (read from an archive, which gives the owner).
    explicit CMStateModel(CMModel* model);
    CMStateModel(CMModel* model, CMModelElement* owner, CString name);
    ~CMStateModel() override;

    // Element header, owner OID, local stereotype and the records of the elements.
    void Serialize(CArchive& ar) override;
    // The "StateModel" element under `parent`.
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    CMModel* GetModel() const { return m_model; }
    CMModelElement* GetOwner() const { return m_owner; }
    void SetLocalStereotype(CString stereotype) { m_localStereotype = stereotype; }
    CString GetLocalStereotype() const { return m_localStereotype; }

    // With a name: the element of that kind and name, existing or new. Without one: a new element
    // named by the kind's prefix and the first free number above the kind's count.
    CMState* CreateState(CString* name, int kind);
    CMActivity* CreateActivity(CString* name);
    CMDecision* CreateDecision(CString* name);
    CMSynchronization* CreateSynchronization(CString* name, int horizontal);
    CMSwimLane* CreateSwimLane(CString* name);
    CMObjectInst* CreateObjectInst(CString* name);
    // "State Diagram n" for kind 0, "Activity Diagram n" otherwise.
    CMStateActivityDiagram* CreateStateActivityDiagram(CString* name, int kind);
    // A flow between an activity and an object instance, in either direction; null for any other pair.
    CMObjectFlow* CreateObjectFlow(CMModelElement* a, CMModelElement* b);

    CMState* FindState(LONG oid) const;
    CMState* FindStateAll(LONG oid) const { return FindState(oid); }
    CMState* FindState(CString name) const;
    CMActivity* FindActivity(LONG oid) const;
    CMActivity* FindActivityAll(LONG oid) const { return FindActivity(oid); }
    CMActivity* FindActivity(CString name) const;
    CMDecision* FindDecision(LONG oid) const;
    CMDecision* FindDecisionAll(LONG oid) const { return FindDecision(oid); }
    CMDecision* FindDecision(CString name) const;
    CMSynchronization* FindSynchronization(LONG oid) const;
    CMSynchronization* FindSynchronizationAll(LONG oid) const { return FindSynchronization(oid); }
    CMSynchronization* FindSynchronization(CString name) const;
    CMSwimLane* FindSwimLane(LONG oid) const;
    CMSwimLane* FindSwimLaneAll(LONG oid) const { return FindSwimLane(oid); }
    CMSwimLane* FindSwimLane(CString name) const;
    CMObjectInst* FindObjectInst(LONG oid) const;
    CMObjectInst* FindObjectInstAll(LONG oid) const { return FindObjectInst(oid); }
    CMObjectInst* FindObjectInst(CString name) const;
    CMObjectFlow* FindObjectFlow(LONG oid) const;
    CMStateActivityDiagram* FindStateActivityDiagram(LONG oid) const;
    CMStateActivityDiagram* FindStateActivityDiagram(CString name) const;
    // The first state, activity, decision or synchronization bar with the OID.
    CMModelElement* FindTransiantState(LONG oid) const;
    // An activity, else an object instance, with the OID.
    CMModelElement* FindObjectFlowElement(LONG oid) const;
    CMTransition* FindTransition(LONG oid) const;

    // 0 when this state model has an element of that kind with the name already; else 1, renamed.
    int ChangeStateName(CMState* state, CString name);
    int ChangeActivityName(CMActivity* activity, CString name);
    int ChangeDecisionName(CMDecision* decision, CString name);
    int ChangeSynchronizationName(CMSynchronization* synchronization, CString name);
    int ChangeSwimLaneName(CMSwimLane* swimLane, CString name);
    int ChangeObjectInstName(CMObjectInst* objectInst, CString name);

    // The element (matched by OID) leaves its list and every diagram, and is deleted with what
    // refers to it (see the file's head).
    void DeleteState(CMState* state);
    void DeleteActivity(CMActivity* activity);
    void DeleteDecision(CMDecision* decision);
    void DeleteSynchronization(CMSynchronization* synchronization);
    void DeleteSwimLane(CMSwimLane* swimLane);
    void DeleteObjectInst(CMObjectInst* objectInst);
    void DeleteObjectFlow(CMObjectFlow* objectFlow);
    void DeleteStateActivityDiagram(CMStateActivityDiagram* diagram);
    // The transition with the OID, through its source node.
    void DeleteTransition(LONG oid);

    // Appends the object flows that start or end at the element.
    void GetRelatedFlowsToElement(const CMModelElement* element, CTypedPtrArray<CPtrArray, CMObjectFlow*>* out) const;

    // Null unless 0 <= index <= count - 1.
    int GetStatesCount() const { return static_cast<int>(m_states.size()); }
    CMState* GetStateAt(int index) const;
    int GetActivitiesCount() const { return static_cast<int>(m_activities.size()); }
    CMActivity* GetActivityAt(int index) const;
    int GetDecisionsCount() const { return static_cast<int>(m_decisions.size()); }
    CMDecision* GetDecisionAt(int index) const;
    int GetSynchronizationsCount() const { return static_cast<int>(m_synchronizations.size()); }
    CMSynchronization* GetSynchronizationAt(int index) const;
    int GetSwimLanesCount() const { return static_cast<int>(m_swimLanes.size()); }
    CMSwimLane* GetSwimLaneAt(int index) const;
    int GetObjectInstsCount() const { return static_cast<int>(m_objectInsts.size()); }
    CMObjectInst* GetObjectInstAt(int index) const;
    int GetObjectFlowsCount() const { return static_cast<int>(m_objectFlows.size()); }
    CMObjectFlow* GetObjectFlowAt(int index) const;
    int GetStateActivityDiagramsCount() const { return static_cast<int>(m_diagrams.size()); }
    CMStateActivityDiagram* GetStateActivityDiagramAt(int index) const;

private:
    friend struct UmlModelAccess;
    // Every reference this state model's elements hold to what is about to go (compared by
    // address): diagram entries leave, transitions ending there and object flows touching it are
    // deleted, swimlanes, classes and states are cleared.
    void forget(const std::unordered_set<const void*>& doomed);
    // forget in every state model of the model (this one alone when it has no model).
    void forgetEverywhere(const std::unordered_set<const void*>& doomed);
    // Every element this state model owns, for a sweep before it goes.
    void collect(std::unordered_set<const void*>* items) const;
    template <class T>
    void deleteElement(std::vector<T*>& list, T* element);

    CString m_localStereotype;
    CMModelElement* m_owner = nullptr;
    CMModel* m_model = nullptr;
    std::vector<CMState*> m_states;
    std::vector<CMActivity*> m_activities;
    std::vector<CMDecision*> m_decisions;
    std::vector<CMSynchronization*> m_synchronizations;
    std::vector<CMSwimLane*> m_swimLanes;
    std::vector<CMObjectInst*> m_objectInsts;
    std::vector<CMObjectFlow*> m_objectFlows;
    std::vector<CMStateActivityDiagram*> m_diagrams;
};

class CMStateActivityDiagram : public CMModelElement {
    DECLARE_SERIAL(CMStateActivityDiagram)
public:
    // Named one blank, nothing else set.
    CMStateActivityDiagram();
    // Named one blank, visible; any non-zero kind is stored as 1 (activity diagram).
    CMStateActivityDiagram(CMStateModel* stateModel, int kind);
    CMStateActivityDiagram(CMStateModel* stateModel, int kind, CString name);
    ~CMStateActivityDiagram() override;

    // Element header, kind, visible, then the OIDs of each list.
    void Serialize(CArchive& ar) override;
    IXMLDOMElementPtr toXML(IXMLDOMElementPtr parent);
    using CMModelElement::toXML;

    CMStateModel* GetStateModel() const { return m_stateModel; }
    int IsStateDiagram() const { return m_kind == 0 ? 1 : 0; }
    int IsActivityDiagram() const { return m_kind == 1 ? 1 : 0; }
    int GetVisible() const { return m_visible; }
    void SetVisible(int visible) { m_visible = visible; }

    // Create and show: a new element with a generated name, shown.
    CMState* CreateInsertState(int kind);
    CMActivity* CreateInsertActivity();
    CMDecision* CreateInsertDecision();
    CMSynchronization* CreateInsertSynchronization(int horizontal);
    CMSwimLane* CreateInsertSwimLane();
    CMObjectInst* CreateInsertObjectInst();
    // Show an existing element (a null one is ignored; no duplicate test).
    void InsertState(CMState* state);
    void InsertActivity(CMActivity* activity);
    void InsertDecision(CMDecision* decision);
    void InsertSynchronization(CMSynchronization* synchronization);
    void InsertSwimLane(CMSwimLane* swimLane);
    void InsertObjectInst(CMObjectInst* objectInst);
    // Among the entries of this diagram.
    CMState* FindState(LONG oid) const;
    CMState* FindState(CString name) const;
    CMActivity* FindActivity(LONG oid) const;
    CMActivity* FindActivity(CString name) const;
    CMDecision* FindDecision(LONG oid) const;
    CMDecision* FindDecision(CString name) const;
    CMSynchronization* FindSynchronization(LONG oid) const;
    CMSynchronization* FindSynchronization(CString name) const;
    CMSwimLane* FindSwimLane(LONG oid) const;
    CMSwimLane* FindSwimLane(CString name) const;
    CMObjectInst* FindObjectInst(LONG oid) const;
    CMObjectInst* FindObjectInst(CString name) const;
    CMObjectFlow* FindObjectFlow(LONG oid) const;
    // Null unless 0 <= index <= count - 1.
    CMState* GetStateAt(int index) const;
    CMActivity* GetActivityAt(int index) const;
    CMDecision* GetDecisionAt(int index) const;
    CMSynchronization* GetSynchronizationAt(int index) const;
    CMSwimLane* GetSwimLaneAt(int index) const;
    CMObjectInst* GetObjectInstAt(int index) const;
    CMObjectFlow* GetObjectFlowAt(int index) const;
    int GetStatesCount() const { return static_cast<int>(m_states.size()); }
    int GetActivitiesCount() const { return static_cast<int>(m_activities.size()); }
    int GetDecisionsCount() const { return static_cast<int>(m_decisions.size()); }
    int GetSynchronizationsCount() const { return static_cast<int>(m_synchronizations.size()); }
    int GetSwimLanesCount() const { return static_cast<int>(m_swimLanes.size()); }
    int GetObjectInstsCount() const { return static_cast<int>(m_objectInsts.size()); }
    int GetObjectFlowsCount() const { return static_cast<int>(m_objectFlows.size()); }
    // The state model's renames.
    int ChangeStateName(CMState* state, CString name);
    int ChangeActivityName(CMActivity* activity, CString name);
    int ChangeDecisionName(CMDecision* decision, CString name);
    int ChangeSynchronizationName(CMSynchronization* synchronization, CString name);
    int ChangeSwimLaneName(CMSwimLane* swimLane, CString name);
    int ChangeObjectInstName(CMObjectInst* objectInst, CString name);
    // The first entry with the element's OID leaves the diagram; when there was one and deleteToo
    // is non-zero, the state model deletes the element.
    void RemoveState(CMState* state, int deleteToo);
    void RemoveActivity(CMActivity* activity, int deleteToo);
    void RemoveDecision(CMDecision* decision, int deleteToo);
    void RemoveSynchronization(CMSynchronization* synchronization, int deleteToo);
    void RemoveSwimLane(CMSwimLane* swimLane, int deleteToo);
    void RemoveObjectInst(CMObjectInst* objectInst, int deleteToo);
    // The state model's flow, shown when it was made.
    CMObjectFlow* CreateObjectFlow(CMModelElement* a, CMModelElement* b);
    // Leaves the diagram when shown; with deleteToo the state model deletes it in any case.
    void RemoveObjectFlow(CMObjectFlow* flow, int deleteToo);

private:
    friend class CMStateModel;
    // Every entry whose element is about to go.
    void forget(const std::unordered_set<const void*>& doomed);

    CMStateModel* m_stateModel = nullptr;
    int m_kind = 0;
    int m_visible = 0;
    std::vector<CMState*> m_states;
    std::vector<CMActivity*> m_activities;
    std::vector<CMDecision*> m_decisions;
    std::vector<CMSynchronization*> m_synchronizations;
    std::vector<CMSwimLane*> m_swimLanes;
    std::vector<CMObjectInst*> m_objectInsts;
    std::vector<CMObjectFlow*> m_objectFlows;
};
