// The property sheets and dialogs of state and activity diagrams: a state's or an activity's sheet
// (General, Transitions, Actions), an action's "Action Details", a transition's sheet (General,
// Detail) and a swimlane's dialog. All edit the model.
#pragma once

#include "programs/umlmodeller/property_sheets.h"

class CMAbstractState;
class CMTransiantState;
class CMDecision;
class CMSynchronization;
class CMObjectInst;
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

// The property sheet of an object instance; for now its General page only.
class CObjInstSheet : public CPropertySheet {
public:
    explicit CObjInstSheet(CMObjectInst* object);
    ~CObjInstSheet() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    CObjInstGen m_general;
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
