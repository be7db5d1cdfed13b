// The property sheets and dialogs of state and activity diagrams: a state's or an activity's sheet
// (General, Transitions, Actions), an action's "Action Details", a transition's sheet (General,
// Detail), a swimlane's dialog, the decision, synchronization and object instance sheets and an
// object flow's dialog. All edit the model.
#pragma once

#include "programs/umlmodeller/property_sheets.h"

#include <vector>

class CMAbstractState;
class CMTransiantState;
class CMDecision;
class CMSynchronization;
class CMObjectInst;
class CMObjectFlow;
class CMAction;
class CMSwimLane;
class CMTransition;

namespace state_sheet {
inline constexpr UINT GeneralPage = 193;
inline constexpr UINT TransitionsPage = 194;
inline constexpr UINT TransitionGeneralPage = 196;
inline constexpr UINT TransitionDetailPage = 197;
inline constexpr UINT SwimlaneDialog = 201;
inline constexpr UINT ActionDialog = 203;
inline constexpr UINT ActionsPage = 204;
inline constexpr UINT DecisionGeneralPage = 210;
inline constexpr UINT SynchronizationGeneralPage = 215;
inline constexpr UINT ObjectInstanceGeneralPage = 212;
inline constexpr UINT IncomingFlowsPage = 211;
inline constexpr UINT ObjectFlowDialog = 213;
inline constexpr UINT OutgoingFlowsPage = 214;
}  // namespace state_sheet

void RegisterStateSheetTemplates();

class CAbstractGenDlg : public CModelPage {
public:
    CAbstractGenDlg() : CModelPage(state_sheet::GeneralPage) {}
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Fill() override;
    bool Update() override;
    bool IsModified() const override;
    CMAbstractState* m_state = nullptr;
};

class CTransListDlg : public CModelPage {
public:
    CTransListDlg() : CModelPage(state_sheet::TransitionsPage) {}
    BOOL OnInitDialog() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void Fill() override;
    bool Update() override { return true; }
    void OpenRow(int row);
    CMTransiantState* m_state = nullptr;
};

class CActionListDlg : public CModelPage {
public:
    CActionListDlg() : CModelPage(state_sheet::ActionsPage) {}
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void Fill() override;
    bool Update() override { return true; }
    void Add();
    void Delete();
    void Detail();
    CMAction* SelectedAction() const;
    CMAbstractState* m_state = nullptr;
};

class CAbstractSheet : public CPropertySheet {
public:
    CAbstractSheet(const char* caption, CMAbstractState* state);
    ~CAbstractSheet() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    CAbstractGenDlg m_general;
    CTransListDlg m_transitions;
    CActionListDlg m_actions;
};

// The General page of a decision (with its swimlane) or a synchronization bar.
class CNodeGenDlg : public CModelPage {
public:
    explicit CNodeGenDlg(UINT templateId) : CModelPage(templateId) {}
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Fill() override;
    bool Update() override;
    bool IsModified() const override;
    CMTransiantState* m_node = nullptr;
};

// "Decision Properties" and "Synchronization Properties": General and Transitions. OK or Apply
// applies the General page only while it is the active page (leaving it changed asked already).
class CNodeSheet : public CPropertySheet {
public:
    CNodeSheet(const char* caption, UINT generalTemplate, CMTransiantState* node);
    ~CNodeSheet() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    CNodeGenDlg m_general;
    CTransListDlg m_transitions;
};

// The General page of an object instance: name, class, state, stereotype, persistence, multiple
// instances and documentation.
class CObjInstGen : public CModelPage {
public:
    CObjInstGen() : CModelPage(state_sheet::ObjectInstanceGeneralPage) {}
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Fill() override;
    bool Update() override;
    bool IsModified() const override;
    CMObjectInst* m_object = nullptr;
};

// The object flows that end at an object instance (incoming) or start from it (outgoing), by name,
// in the state model's order; a double-click edits the row's flow.
class CObjFlowList : public CModelPage {
public:
    CObjFlowList(UINT templateId, bool incoming) : CModelPage(templateId), m_incoming(incoming) {}
    BOOL OnInitDialog() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void Fill() override;
    bool Update() override { return true; }
    // The flow of the row (-1: the first selected row) in its dialog, then the row's text again.
    void OpenRow(int row);

    CMObjectInst* m_object = nullptr;
    // The listed flows' OIDs, one per row in row order; as many as there are flows.
    std::vector<LONG> m_flowOids;

private:
    bool m_incoming;
};

class CInFlowObj : public CObjFlowList {
public:
    CInFlowObj() : CObjFlowList(state_sheet::IncomingFlowsPage, true) {}
};

class COutFlowObj : public CObjFlowList {
public:
    COutFlowObj() : CObjFlowList(state_sheet::OutgoingFlowsPage, false) {}
};

// The property sheet of an object instance: General, Incoming and Outgoing object flows.
class CObjInstSheet : public CPropertySheet {
public:
    explicit CObjInstSheet(CMObjectInst* object);
    ~CObjInstSheet() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    CObjInstGen m_general;
    CInFlowObj m_incoming;
    COutFlowObj m_outgoing;
};

// "ObjectFlow Specification": an object flow's name, stereotype and documentation; the activity it
// starts from is shown as its class.
class CObjFlowGen : public CDialog {
public:
    explicit CObjFlowGen(CMObjectFlow* flow);
    BOOL OnInitDialog() override;
    void OnOK() override;
    CMObjectFlow* m_flow;
};

class CActionDlg : public CDialog {
public:
    explicit CActionDlg(CMAction* action);
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    CMAction* m_action;

private:
    void EnableFields();
};

class CTransGenDlg : public CModelPage {
public:
    CTransGenDlg() : CModelPage(state_sheet::TransitionGeneralPage) {}
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Fill() override;
    bool Update() override;
    bool IsModified() const override;
    CMTransition* m_transition = nullptr;
};

class CTransDetailDlg : public CModelPage {
public:
    CTransDetailDlg() : CModelPage(state_sheet::TransitionDetailPage) {}
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void Fill() override;
    bool Update() override;
    bool IsModified() const override;
    CMTransition* m_transition = nullptr;
};

class CTransitionSheet : public CPropertySheet {
public:
    explicit CTransitionSheet(CMTransition* transition);
    ~CTransitionSheet() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    CTransGenDlg m_general;
    CTransDetailDlg m_detail;
};

class CSwimlaneDlg : public CDialog {
public:
    explicit CSwimlaneDlg(CMSwimLane* lane);
    BOOL OnInitDialog() override;
    // Stays open when the state model refuses the name.
    void OnOK() override;
    CMSwimLane* m_lane;
};
