// The sheets and dialogs of state and activity diagram elements, their templates, and the
// application's opener that picks one by the element's class type.
#include "programs/umlmodeller/state_sheets.h"

#include "programs/umlmodeller/kor_app.h"
#include "programs/umlmodeller/sheet_ids.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/mfc/ui/wnd.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"

#include <iterator>
#include <vector>

namespace {

namespace stctl {
constexpr UINT Name = 1022;
constexpr UINT Stereotype = 1013;
constexpr UINT Owner = 1122;
constexpr UINT Swimlane = 1017;
constexpr UINT Documentation = 1018;
constexpr UINT TransitionList = 1114;
constexpr UINT ActionList = 1121;
constexpr UINT Add = 1101;
constexpr UINT Delete = 1053;
constexpr UINT Detail = 1125;
// Action Details
constexpr UINT Trigger = 1013;
constexpr UINT EventName = 1117;
constexpr UINT EventArgument = 1017;
constexpr UINT EventCondition = 1119;
constexpr UINT Response = 1025;
constexpr UINT ActionName = 1022;
constexpr UINT SendArgument = 1006;
constexpr UINT SendTarget = 1007;
// Transition pages
constexpr UINT TriggerEvent = 1117;
constexpr UINT TriggerArguments = 1017;
constexpr UINT TransitionStereotype = 1013;
constexpr UINT Guard = 1119;
constexpr UINT TriggerAction = 1004;
constexpr UINT SendEvent = 1005;
constexpr UINT Source = 1008;
constexpr UINT Target = 1009;
// Swimlane
constexpr UINT LaneClass = 1013;
constexpr UINT LaneOwner = 1017;
// Object instance
constexpr UINT ObjectClass = 1013;
constexpr UINT ObjectState = 1014;
constexpr UINT ObjectStereotype = 1004;
constexpr UINT Persistent = 1015;
constexpr UINT Static = 1068;
constexpr UINT Transient = 1012;
constexpr UINT MultipleInstances = 1069;
// Object flows
constexpr UINT FlowList = 1114;
constexpr UINT FlowClass = 1040;
}  // namespace stctl

constexpr int kLongestName = 235;

CString OwnerName(const CMStateModel* stateModel) {
    const CMModelElement* owner = stateModel ? stateModel->GetOwner() : nullptr;
    return owner ? owner->getName() : CString();
}

void AddColumns(HWND list, const std::vector<std::pair<const char*, int>>& columns) {
    RECT client{0, 0, 0, 0};
    ::GetClientRect(list, &client);
    const int width = client.right - client.left;
    int c = 0;
    for (const auto& [title, thirds] : columns) {
        LVCOLUMNA column;
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = width * thirds / 3;
        column.pszText = const_cast<char*>(title);
        ::SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c++), reinterpret_cast<LPARAM>(&column));
    }
}

void AddRow(HWND list, const std::vector<CString>& texts, LONG data) {
    LVITEMA item;
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    item.iSubItem = 0;
    item.pszText = const_cast<char*>(static_cast<const char*>(texts[0]));
    item.lParam = data;
    const int row = static_cast<int>(::SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    for (size_t i = 1; i < texts.size(); ++i) {
        LVITEMA sub;
        sub.iSubItem = static_cast<int>(i);
        sub.pszText = const_cast<char*>(static_cast<const char*>(texts[i]));
        ::SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sub));
    }
}

// The row data of the selected row (or of `row` when not -1); 0 without one.
LONG RowData(HWND list, int row = -1) {
    if (row < 0) row = static_cast<int>(::SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (row < 0) return 0;
    LVITEMA item;
    item.mask = LVIF_PARAM;
    item.iItem = row;
    item.iSubItem = 0;
    item.lParam = 0;
    ::SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return static_cast<LONG>(item.lParam);
}

HWND StateItem(HWND dialog, UINT id) { return ::GetDlgItem(dialog, static_cast<int>(id)); }
void SetField(HWND dialog, UINT id, const CString& text) { ::SetDlgItemTextA(dialog, static_cast<int>(id), text); }
void EnableField(HWND dialog, UINT id, bool on) { ::EnableWindow(StateItem(dialog, id), on ? TRUE : FALSE); }
int ComboSelection(HWND dialog, UINT id) { return static_cast<int>(::SendMessageA(StateItem(dialog, id), CB_GETCURSEL, 0, 0)); }

void FillChoices(HWND dialog, UINT id, std::initializer_list<const char*> entries) {
    HWND combo = StateItem(dialog, id);
    ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (const char* entry : entries) ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
}

}  // namespace

// ---- Templates ---------------------------------------------------------------------------------------

void RegisterStateSheetTemplates() {
    HINSTANCE instance = AfxGetResourceHandle();
    auto I = [](UINT v) { return static_cast<int>(v); };
    constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    constexpr DWORD kReadOnly = ES_AUTOHSCROLL | ES_READONLY | WS_BORDER;
    constexpr DWORD kText = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP;
    constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    constexpr DWORD kCombo = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
    constexpr DWORD kReport = LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;
    constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
    auto label = [](const char* text, short y) { return DialogItem{0, "Static", text, SS_LEFT, 7, y, 60, 8}; };
    static const DialogItem general[] = {
        label("Name:", 9), {I(stctl::Name), "Edit", "", kEdit, 70, 7, 180, 13},
        label("Stereotype:", 27), {I(stctl::Stereotype), "ComboBox", "", kCombo, 70, 25, 180, 100},
        label("Owner:", 45), {I(stctl::Owner), "Edit", "", kReadOnly, 70, 43, 180, 13},
        label("Swimlane:", 63), {I(stctl::Swimlane), "Edit", "", kReadOnly, 70, 61, 180, 13},
        label("Documentation:", 81), {I(stctl::Documentation), "Edit", "", kText, 7, 91, 243, 90},
    };
    static const DialogItem transitions[] = {
        {I(stctl::TransitionList), "SysListView32", "", kReport | LVS_SINGLESEL, 7, 7, 243, 170},
    };
    static const DialogItem actions[] = {
        {I(stctl::ActionList), "SysListView32", "", kReport | LVS_SINGLESEL, 7, 7, 243, 150},
        {I(stctl::Add), "Button", "Add...", kButton, 90, 163, 50, 14},
        {I(stctl::Delete), "Button", "Delete", kButton, 145, 163, 50, 14},
        {I(stctl::Detail), "Button", "Detail...", kButton, 200, 163, 50, 14},
    };
    static const DialogItem transitionGeneral[] = {
        label("Trigger Event:", 9), {I(stctl::TriggerEvent), "Edit", "", kEdit, 70, 7, 180, 13},
        label("Trigger Arguments:", 27), {I(stctl::TriggerArguments), "Edit", "", kEdit, 70, 25, 180, 13},
        label("Stereotype:", 45), {I(stctl::TransitionStereotype), "Edit", "", kEdit, 70, 43, 180, 13},
        label("Documentation:", 63), {I(stctl::Documentation), "Edit", "", kText, 7, 73, 243, 100},
    };
    static const DialogItem transitionDetail[] = {
        label("Guard condition:", 9), {I(stctl::Guard), "Edit", "", kEdit, 70, 7, 180, 13},
        label("Trigger Action:", 27), {I(stctl::TriggerAction), "Edit", "", kEdit, 70, 25, 180, 13},
        label("Send event:", 45), {I(stctl::SendEvent), "Edit", "", kEdit, 70, 43, 180, 13},
        label("Send argument:", 63), {I(stctl::SendArgument), "Edit", "", kEdit, 70, 61, 180, 13},
        label("Send target:", 81), {I(stctl::SendTarget), "Edit", "", kEdit, 70, 79, 180, 13},
        label("Source:", 99), {I(stctl::Source), "Edit", "", kReadOnly, 70, 97, 180, 13},
        label("Target:", 117), {I(stctl::Target), "Edit", "", kReadOnly, 70, 115, 180, 13},
    };
    static const DialogItem action[] = {
        label("Action Trigger:", 9), {I(stctl::Trigger), "ComboBox", "", kList, 70, 7, 150, 100},
        {0, "Button", "Event", BS_GROUPBOX, 7, 25, 213, 62},
        label("Event Name:", 37), {I(stctl::EventName), "Edit", "", kEdit, 70, 35, 145, 13},
        label("Event Argument:", 53), {I(stctl::EventArgument), "Edit", "", kEdit, 70, 51, 145, 13},
        label("Event Condition:", 69), {I(stctl::EventCondition), "Edit", "", kEdit, 70, 67, 145, 13},
        label("Response:", 95), {I(stctl::Response), "ComboBox", "", kList, 70, 93, 150, 100},
        label("Action Name:", 113), {I(stctl::ActionName), "Edit", "", kEdit, 70, 111, 150, 13},
        label("Send argument:", 131), {I(stctl::SendArgument), "Edit", "", kEdit, 70, 129, 150, 13},
        label("Send target:", 149), {I(stctl::SendTarget), "Edit", "", kEdit, 70, 147, 150, 13},
        {IDOK, "Button", "Ok", BS_DEFPUSHBUTTON | WS_TABSTOP, 116, 168, 50, 14},
        {IDCANCEL, "Button", "Cancel", kButton, 170, 168, 50, 14},
    };
    static const DialogItem swimlane[] = {
        label("Name:", 9), {I(stctl::Name), "Edit", "", kEdit, 70, 7, 150, 13},
        label("Class:", 27), {I(stctl::LaneClass), "ComboBox", "", kList, 70, 25, 150, 100},
        label("Owner:", 45), {I(stctl::LaneOwner), "Edit", "", kReadOnly, 70, 43, 150, 13},
        label("Documentation:", 63), {I(stctl::Documentation), "Edit", "", kText, 7, 73, 213, 60},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 116, 140, 50, 14},
        {IDCANCEL, "Button", "Cancel", kButton, 170, 140, 50, 14},
    };
    auto page = [&](UINT id, const char* caption, const DialogItem* items, size_t count) {
        DialogTemplate t;
        t.caption = caption;
        t.style = WS_CHILD;
        t.cx = 260;
        t.cy = 190;
        t.items = items;
        t.count = count;
        RegisterDialogTemplate(instance, MAKEINTRESOURCE(id), t);
    };
    auto dialog = [&](UINT id, const char* caption, const DialogItem* items, size_t count, short cx, short cy) {
        DialogTemplate t;
        t.caption = caption;
        t.cx = cx;
        t.cy = cy;
        t.items = items;
        t.count = count;
        RegisterDialogTemplate(instance, MAKEINTRESOURCE(id), t);
    };
    static const DialogItem decisionGeneral[] = {
        label("Name:", 9), {I(stctl::Name), "Edit", "", kEdit, 70, 7, 180, 13},
        label("Stereotype:", 27), {I(stctl::Stereotype), "ComboBox", "", kCombo, 70, 25, 180, 100},
        label("Owner:", 45), {I(stctl::Owner), "Edit", "", kReadOnly, 70, 43, 180, 13},
        label("Swimlane:", 63), {I(stctl::Swimlane), "Edit", "", kReadOnly, 70, 61, 180, 13},
        label("Documentation:", 81), {I(stctl::Documentation), "Edit", "", kText, 7, 91, 243, 90},
    };
    static const DialogItem synchronizationGeneral[] = {
        label("Name:", 9), {I(stctl::Name), "Edit", "", kEdit, 70, 7, 180, 13},
        label("Stereotype:", 27), {I(stctl::Stereotype), "ComboBox", "", kCombo, 70, 25, 180, 100},
        label("Owner:", 45), {I(stctl::Owner), "Edit", "", kReadOnly, 70, 43, 180, 13},
        label("Documentation:", 63), {I(stctl::Documentation), "Edit", "", kText, 7, 73, 243, 108},
    };
    static const DialogItem objectGeneral[] = {
        label("Name:", 9), {I(stctl::Name), "Edit", "", kEdit, 70, 7, 180, 13},
        label("Class:", 27), {I(stctl::ObjectClass), "ComboBox", "", kCombo | CBS_SORT, 70, 25, 180, 100},
        label("State:", 45), {I(stctl::ObjectState), "ComboBox", "", kCombo | CBS_SORT, 70, 43, 180, 100},
        label("Stereotype:", 63), {I(stctl::ObjectStereotype), "ComboBox", "", kCombo, 70, 61, 180, 100},
        {0, "Button", "Persistence", BS_GROUPBOX, 7, 80, 243, 26},
        {I(stctl::Persistent), "Button", "Persistent", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 15, 91, 70, 10},
        {I(stctl::Static), "Button", "Static", BS_AUTORADIOBUTTON, 95, 91, 70, 10},
        {I(stctl::Transient), "Button", "Transient", BS_AUTORADIOBUTTON, 175, 91, 70, 10},
        {I(stctl::MultipleInstances), "Button", "Multiple instances", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 112, 100, 10},
        label("Documentation:", 130), {I(stctl::Documentation), "Edit", "", kEdit, 70, 128, 180, 13},
    };
    static const DialogItem flowList[] = {
        {I(stctl::FlowList), "SysListView32", "", kReport, 7, 7, 243, 176},
    };
    static const DialogItem objectFlow[] = {
        label("Name:", 9), {I(stctl::Name), "Edit", "", kEdit, 70, 7, 150, 13},
        label("Stereotype:", 27), {I(stctl::Stereotype), "ComboBox", "", kCombo, 70, 25, 150, 100},
        label("Class:", 45), {I(stctl::FlowClass), "Edit", "", kReadOnly, 70, 43, 150, 13},
        label("Documentation:", 63), {I(stctl::Documentation), "Edit", "", kText, 7, 73, 213, 60},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 116, 140, 50, 14},
        {IDCANCEL, "Button", "Cancel", kButton, 170, 140, 50, 14},
    };
    page(state_sheet::ObjectInstanceGeneralPage, "General", objectGeneral, std::size(objectGeneral));
    page(state_sheet::IncomingFlowsPage, "Incoming Objects Flows", flowList, std::size(flowList));
    page(state_sheet::OutgoingFlowsPage, "Outgoing Object Flows", flowList, std::size(flowList));
    dialog(state_sheet::ObjectFlowDialog, "ObjectFlow Specification", objectFlow, std::size(objectFlow), 227, 161);
    page(state_sheet::DecisionGeneralPage, "General", decisionGeneral, std::size(decisionGeneral));
    page(state_sheet::SynchronizationGeneralPage, "General", synchronizationGeneral, std::size(synchronizationGeneral));
    page(state_sheet::GeneralPage, "General", general, std::size(general));
    page(state_sheet::TransitionsPage, "Transitions", transitions, std::size(transitions));
    page(state_sheet::ActionsPage, "Actions", actions, std::size(actions));
    page(state_sheet::TransitionGeneralPage, "General", transitionGeneral, std::size(transitionGeneral));
    page(state_sheet::TransitionDetailPage, "Detail", transitionDetail, std::size(transitionDetail));
    dialog(state_sheet::ActionDialog, "Action Details", action, std::size(action), 227, 189);
    dialog(state_sheet::SwimlaneDialog, "Swimlane Specification", swimlane, std::size(swimlane), 227, 161);
}

// ---- State and activity sheet ------------------------------------------------------------------------

CAbstractSheet::CAbstractSheet(const char* caption, CMAbstractState* state) : CPropertySheet(caption) {
    m_general.m_state = m_actions.m_state = state;
    m_transitions.m_state = state;
    AddPage(&m_general);
    AddPage(&m_transitions);
    AddPage(&m_actions);
}

CAbstractSheet::~CAbstractSheet() {
    while (GetPageCount() > 0) RemovePage(0);
}

BOOL CAbstractSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT command = LOWORD(wParam);
    if ((command == IDOK || command == sheet_id::ApplyNow) && GetActivePage() == &m_general) m_general.Update();
    return CPropertySheet::OnCommand(wParam, lParam);
}

BOOL CAbstractGenDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT control = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if ((control == stctl::Name || control == stctl::Documentation) && code == EN_CHANGE) Changed();
    else if (control == stctl::Stereotype && (code == CBN_EDITCHANGE || code == CBN_SELCHANGE)) Changed();
    else return CModelPage::OnCommand(wParam, lParam);
    return TRUE;
}

void CAbstractGenDlg::Fill() {
    m_filling = true;
    for (UINT id : {stctl::Name, stctl::Owner, stctl::Swimlane, stctl::Documentation}) SetText(id, "");
    FillList(stctl::Stereotype, {});
    if (m_state) {
        SetText(stctl::Name, m_state->getName());
        // Every distinct stereotype of the state model's activities (or states), however many.
        std::vector<CString> stereotypes;
        const CMStateModel* stateModel = m_state->GetStateModel();
        CKorApp::CollectStateModelStereotypes(stateModel, m_state->getClassType(), stereotypes);
        FillList(stctl::Stereotype, stereotypes);
        SelectEntry(stctl::Stereotype, m_state->getStereoType());
        SetText(stctl::Stereotype, m_state->getStereoType());
        SetText(stctl::Owner, OwnerName(stateModel));
        if (const CMSwimLane* lane = m_state->GetSwimLane()) SetText(stctl::Swimlane, lane->getName());
        SetText(stctl::Documentation, m_state->getDocumentation());
    }
    m_filling = false;
    m_modified = false;
    SetModified(FALSE);
}

bool CAbstractGenDlg::Update() {
    if (!m_state || !m_hWnd) return true;
    CString name = Text(stctl::Name);
    if (name.GetLength() > kLongestName) name = name.Left(kLongestName);
    m_state->setName(name);
    m_state->setStereoType(Text(stctl::Stereotype));
    m_state->setDocumentation(Text(stctl::Documentation));
    m_modified = false;
    return true;
}

bool CAbstractGenDlg::IsModified() const {
    if (!m_state) return false;
    auto differs = [&](UINT id, const CString& value) {
        const CString text = Text(id);
        return !text.IsEmpty() && text != value;
    };
    return differs(stctl::Name, m_state->getName()) || differs(stctl::Stereotype, m_state->getStereoType()) ||
           differs(stctl::Documentation, m_state->getDocumentation());
}

BOOL CTransListDlg::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    AddColumns(StateItem(m_hWnd, stctl::TransitionList), {{"Source", 1}, {"Event", 1}, {"Target", 1}});
    return TRUE;
}

void CTransListDlg::Fill() {
    HWND list = StateItem(m_hWnd, stctl::TransitionList);
    ::SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    if (!m_state) return;
    for (int i = 0; i < m_state->GetTransitionsCount(); ++i) {
        const CMTransition* t = m_state->GetTransitionAt(i);
        const CMModelElement* source = t->GetSourceElement();
        const CMModelElement* target = t->GetTargetElement();
        AddRow(list,
               {source ? source->getName() : CString(), t->GetTriggerEvent() ? t->GetTriggerEvent()->getName() : CString(),
                target ? target->getName() : CString()},
               t->getOID());
    }
}

void CTransListDlg::OpenRow(int row) {
    if (!m_state) return;
    if (CMTransition* transition = m_state->FindTransition(RowData(StateItem(m_hWnd, stctl::TransitionList), row)))
        KorApp()->ShowStateElementProperties(transition);
    Fill();
}

BOOL CTransListDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == stctl::TransitionList && header->code == NM_DBLCLK) {
        OpenRow(-1);
        return TRUE;
    }
    return CModelPage::OnNotify(wParam, lParam, result);
}

BOOL CActionListDlg::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    AddColumns(StateItem(m_hWnd, stctl::ActionList), {{"Type", 1}, {"Name", 2}});
    return TRUE;
}

void CActionListDlg::Fill() {
    HWND list = StateItem(m_hWnd, stctl::ActionList);
    ::SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    if (!m_state) return;
    static const char* const kTypes[] = {"Normal", "Do", "Entry", "Exit", "Event"};
    for (int i = 0; i < m_state->GetActionsCount(); ++i) {
        const CMAction* action = m_state->GetActionAt(i);
        const int type = action->GetActionType();
        AddRow(list, {type >= 0 && type <= 4 ? CString(kTypes[type]) : CString(), action->getName()}, action->getOID());
    }
}

CMAction* CActionListDlg::SelectedAction() const {
    const LONG oid = RowData(StateItem(m_hWnd, stctl::ActionList));
    return m_state && oid ? m_state->FindAction(oid) : nullptr;
}

void CActionListDlg::Add() {
    if (!m_state) return;
    if (CMAction* action = m_state->AddDoAction(" ")) KorApp()->ShowStateElementProperties(action);
    Fill();
}

void CActionListDlg::Delete() {
    if (CMAction* action = SelectedAction()) m_state->DeleteAction(action);
    Fill();
}

void CActionListDlg::Detail() {
    if (CMAction* action = SelectedAction()) KorApp()->ShowStateElementProperties(action);
    Fill();
}

BOOL CActionListDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) != BN_CLICKED) return CModelPage::OnCommand(wParam, lParam);
    switch (LOWORD(wParam)) {
    case stctl::Add: Add(); return TRUE;
    case stctl::Delete: Delete(); return TRUE;
    case stctl::Detail: Detail(); return TRUE;
    default: return CModelPage::OnCommand(wParam, lParam);
    }
}

BOOL CActionListDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == stctl::ActionList && header->code == NM_DBLCLK) {
        Detail();
        return TRUE;
    }
    return CModelPage::OnNotify(wParam, lParam, result);
}

// ---- Action Details ----------------------------------------------------------------------------------

CActionDlg::CActionDlg(CMAction* action) : CDialog(state_sheet::ActionDialog, nullptr), m_action(action) {}

void CActionDlg::EnableFields() {
    const bool event = ComboSelection(m_hWnd, stctl::Trigger) == 3;
    for (UINT id : {stctl::EventName, stctl::EventArgument, stctl::EventCondition}) EnableField(m_hWnd, id, event);
    const bool send = ComboSelection(m_hWnd, stctl::Response) == 1;
    for (UINT id : {stctl::SendArgument, stctl::SendTarget}) EnableField(m_hWnd, id, send);
}

BOOL CActionDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    FillChoices(m_hWnd, stctl::Trigger, {"Do", "Entry", "Exit", "Event"});
    FillChoices(m_hWnd, stctl::Response, {"Action", "Send Event"});
    if (!m_action) return TRUE;
    const int type = m_action->GetActionType();
    ::SendMessageA(StateItem(m_hWnd, stctl::Trigger), CB_SETCURSEL, static_cast<WPARAM>(type - 1), 0);
    if (type == 4)
        if (const CMEvent* event = m_action->GetOnEvent()) {
            SetField(m_hWnd, stctl::EventName, event->getName());
            SetField(m_hWnd, stctl::EventArgument, event->GetArguments());
            SetField(m_hWnd, stctl::EventCondition, event->GetCondition());
        }
    SetField(m_hWnd, stctl::ActionName, m_action->getName());
    const CMEvent* sent = m_action->GetSendEvent();
    ::SendMessageA(StateItem(m_hWnd, stctl::Response), CB_SETCURSEL, sent ? 1 : 0, 0);
    if (sent) {
        SetField(m_hWnd, stctl::SendArgument, sent->GetArguments());
        SetField(m_hWnd, stctl::SendTarget, m_action->GetTarget());
    }
    EnableFields();
    return TRUE;
}

BOOL CActionDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if ((LOWORD(wParam) == stctl::Trigger || LOWORD(wParam) == stctl::Response) && HIWORD(wParam) == CBN_SELCHANGE) {
        EnableFields();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CActionDlg::OnOK() {
    if (!m_action) return;
    const int trigger = ComboSelection(m_hWnd, stctl::Trigger);
    if (trigger < 0) return;
    if (trigger == 3) {
        m_action->SetActionType(uml_action_kind::OnEvent);
        if (CMEvent* event = m_action->CreateOnEvent(ControlText(m_hWnd, stctl::EventName))) {
            event->SetArgument(ControlText(m_hWnd, stctl::EventArgument));
            event->setCondition(ControlText(m_hWnd, stctl::EventCondition));
        }
    } else {
        m_action->SetActionType(trigger + 1);
    }
    const int response = ComboSelection(m_hWnd, stctl::Response);
    if (response < 0) return;
    if (response == 1) {
        if (CMEvent* sent = m_action->CreateSendEvent("Event")) sent->SetArgument(ControlText(m_hWnd, stctl::SendArgument));
        m_action->SetTarget(ControlText(m_hWnd, stctl::SendTarget));
    } else {
        m_action->DeleteSendEvent();
    }
    m_action->setName(ControlText(m_hWnd, stctl::ActionName));
    EndDialog(IDOK);
}

// ---- Transition sheet ----------------------------------------------------------------------------------

CTransitionSheet::CTransitionSheet(CMTransition* transition) : CPropertySheet("Transition Specification") {
    m_general.m_transition = m_detail.m_transition = transition;
    AddPage(&m_general);
    AddPage(&m_detail);
}

CTransitionSheet::~CTransitionSheet() {
    while (GetPageCount() > 0) RemovePage(0);
}

BOOL CTransitionSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT command = LOWORD(wParam);
    if (command == IDOK || command == sheet_id::ApplyNow) {
        if (GetActivePage() == &m_general) m_general.Update();
        else if (GetActivePage() == &m_detail) m_detail.Update();
    }
    return CPropertySheet::OnCommand(wParam, lParam);
}

BOOL CTransGenDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT control = LOWORD(wParam);
    if (HIWORD(wParam) == EN_CHANGE &&
        (control == stctl::TriggerEvent || control == stctl::TriggerArguments || control == stctl::TransitionStereotype ||
         control == stctl::Documentation)) {
        Changed();
        return TRUE;
    }
    return CModelPage::OnCommand(wParam, lParam);
}

void CTransGenDlg::Fill() {
    m_filling = true;
    for (UINT id : {stctl::TriggerEvent, stctl::TriggerArguments, stctl::TransitionStereotype, stctl::Documentation}) SetText(id, "");
    if (m_transition) {
        if (const CMEvent* event = m_transition->GetTriggerEvent()) {
            SetText(stctl::TriggerEvent, event->getName());
            SetText(stctl::TriggerArguments, event->GetArguments());
        }
        SetText(stctl::TransitionStereotype, m_transition->getStereoType());
        SetText(stctl::Documentation, m_transition->getDocumentation());
    }
    m_filling = false;
    m_modified = false;
    SetModified(FALSE);
}

bool CTransGenDlg::Update() {
    if (!m_transition || !m_hWnd) return true;
    if (CMEvent* event = m_transition->CreateTriggerEvent(Text(stctl::TriggerEvent))) event->SetArgument(Text(stctl::TriggerArguments));
    m_transition->setStereoType(Text(stctl::TransitionStereotype));
    m_transition->setDocumentation(Text(stctl::Documentation));
    m_modified = false;
    return true;
}

bool CTransGenDlg::IsModified() const {
    if (!m_transition) return false;
    auto differs = [&](UINT id, const CString& value) {
        const CString text = Text(id);
        return !text.IsEmpty() && text != value;
    };
    // Typing a trigger event where there is none is a change like any other: the event is made
    // when the page is stored, not while the sheet may still be cancelled.
    const CMEvent* event = m_transition->GetTriggerEvent();
    const bool eventChanged = event ? differs(stctl::TriggerEvent, event->getName()) || differs(stctl::TriggerArguments, event->GetArguments())
                                    : !Text(stctl::TriggerEvent).IsEmpty() || !Text(stctl::TriggerArguments).IsEmpty();
    return eventChanged || differs(stctl::TransitionStereotype, m_transition->getStereoType()) ||
           differs(stctl::Documentation, m_transition->getDocumentation());
}

BOOL CTransDetailDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT control = LOWORD(wParam);
    if (HIWORD(wParam) == EN_CHANGE && (control == stctl::Guard || control == stctl::TriggerAction || control == stctl::SendEvent ||
                                        control == stctl::SendArgument || control == stctl::SendTarget)) {
        Changed();
        return TRUE;
    }
    return CModelPage::OnCommand(wParam, lParam);
}

void CTransDetailDlg::Fill() {
    m_filling = true;
    for (UINT id : {stctl::Guard, stctl::TriggerAction, stctl::SendEvent, stctl::SendArgument, stctl::SendTarget, stctl::Source, stctl::Target})
        SetText(id, "");
    if (m_transition) {
        if (const CMEvent* event = m_transition->GetTriggerEvent()) SetText(stctl::Guard, event->GetCondition());
        if (const CMAction* action = m_transition->GetTriggerAction()) {
            SetText(stctl::TriggerAction, action->getName());
            if (const CMEvent* sent = action->GetSendEvent()) {
                SetText(stctl::SendEvent, sent->getName());
                SetText(stctl::SendArgument, sent->GetArguments());
            }
            SetText(stctl::SendTarget, action->GetTarget());
        }
        if (const CMModelElement* source = m_transition->GetSourceElement()) SetText(stctl::Source, source->getName());
        if (const CMModelElement* target = m_transition->GetTargetElement()) SetText(stctl::Target, target->getName());
    }
    m_filling = false;
    m_modified = false;
    SetModified(FALSE);
}

bool CTransDetailDlg::Update() {
    if (!m_transition || !m_hWnd) return true;
    CMEvent* event = m_transition->GetTriggerEvent();
    if (!event) event = m_transition->CreateTriggerEvent(" ");
    if (event) event->setCondition(Text(stctl::Guard));
    if (CMAction* action = m_transition->CreateTriggerAction(Text(stctl::TriggerAction))) {
        if (CMEvent* sent = action->CreateSendEvent(Text(stctl::SendEvent))) sent->SetArgument(Text(stctl::SendArgument));
        action->SetTarget(Text(stctl::SendTarget));
    }
    m_modified = false;
    return true;
}

bool CTransDetailDlg::IsModified() const {
    if (!m_transition) return false;
    auto differs = [&](UINT id, const CString& value) {
        const CString text = Text(id);
        return !text.IsEmpty() && text != value;
    };
    bool modified = false;
    if (const CMEvent* event = m_transition->GetTriggerEvent()) modified = differs(stctl::Guard, event->GetCondition());
    if (const CMAction* action = m_transition->GetTriggerAction()) {
        modified = modified || differs(stctl::TriggerAction, action->getName()) || differs(stctl::SendTarget, action->GetTarget());
        if (const CMEvent* sent = action->GetSendEvent())
            modified = modified || differs(stctl::SendEvent, sent->getName()) || differs(stctl::SendArgument, sent->GetArguments());
    }
    return modified;
}

// ---- Swimlane dialog -----------------------------------------------------------------------------------

CSwimlaneDlg::CSwimlaneDlg(CMSwimLane* lane) : CDialog(state_sheet::SwimlaneDialog, nullptr), m_lane(lane) {}

BOOL CSwimlaneDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!m_lane) return TRUE;
    SetField(m_hWnd, stctl::Name, m_lane->getName());
    HWND combo = StateItem(m_hWnd, stctl::LaneClass);
    ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("<None>"));
    CTypedPtrArray<CPtrArray, CMClass*> classes;
    if (CMCategory* root = KorApp()->RootPackage()) root->getAllClassesList(&classes);
    for (INT_PTR i = 0; i < classes.GetSize(); ++i) {
        const CString name = classes[i]->getName();
        const LRESULT at = ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(name)));
        if (classes[i] == m_lane->GetClass()) ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
    SetField(m_hWnd, stctl::LaneOwner, OwnerName(m_lane->GetStateModel()));
    SetField(m_hWnd, stctl::Documentation, m_lane->getDocumentation());
    return TRUE;
}

void CSwimlaneDlg::OnOK() {
    if (!m_lane) return EndDialog(IDOK);
    const CString name = ControlText(m_hWnd, stctl::Name);
    if (name != m_lane->getName()) {
        CMStateModel* stateModel = m_lane->GetStateModel();
        if (!stateModel || !stateModel->ChangeSwimLaneName(m_lane, name)) {
            AfxMessageBox("Invalid Swinlane Name.", MB_OK);
            return;
        }
    }
    const int selected = ComboSelection(m_hWnd, stctl::LaneClass);
    if (selected <= 0) {
        m_lane->SetClass(nullptr);
    } else {
        const LRESULT length = ::SendMessageA(StateItem(m_hWnd, stctl::LaneClass), CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0);
        std::vector<char> text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
        ::SendMessageA(StateItem(m_hWnd, stctl::LaneClass), CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text.data()));
        CMCategory* root = KorApp()->RootPackage();
        if (CMClass* cls = root ? root->findClassAll(CString(text.data())) : nullptr) m_lane->SetClass(cls);
    }
    m_lane->setDocumentation(ControlText(m_hWnd, stctl::Documentation));
    EndDialog(IDOK);
}

// ---- The opener --------------------------------------------------------------------------------------

// ---- Decision and synchronization sheets ------------------------------------------------------------

CNodeSheet::CNodeSheet(const char* caption, UINT generalTemplate, CMTransiantState* node)
    : CPropertySheet(caption), m_general(generalTemplate) {
    m_general.m_node = m_transitions.m_state = node;
    AddPage(&m_general);
    AddPage(&m_transitions);
}

CNodeSheet::~CNodeSheet() {
    while (GetPageCount() > 0) RemovePage(0);
}

BOOL CNodeSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT command = LOWORD(wParam);
    if ((command == IDOK || command == sheet_id::ApplyNow) && GetActivePage() == &m_general) m_general.Update();
    return CPropertySheet::OnCommand(wParam, lParam);
}

BOOL CNodeGenDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT control = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if ((control == stctl::Name || control == stctl::Documentation) && code == EN_CHANGE) Changed();
    else if (control == stctl::Stereotype && (code == CBN_EDITCHANGE || code == CBN_SELCHANGE)) Changed();
    else return CModelPage::OnCommand(wParam, lParam);
    return TRUE;
}

void CNodeGenDlg::Fill() {
    m_filling = true;
    for (UINT id : {stctl::Name, stctl::Owner, stctl::Swimlane, stctl::Documentation}) SetText(id, "");
    FillList(stctl::Stereotype, {});
    if (m_node) {
        SetText(stctl::Name, m_node->getName());
        // Every distinct stereotype of the state model's elements of this kind, letter case ignored,
        // in the form met first; however many there are.
        std::vector<CString> stereotypes;
        const CMStateModel* stateModel = m_node->GetStateModel();
        const bool decision = m_node->getClassType() == uml_type::Decision;
        CKorApp::CollectStateModelStereotypes(stateModel, m_node->getClassType(), stereotypes);
        FillList(stctl::Stereotype, stereotypes);
        SelectEntry(stctl::Stereotype, m_node->getStereoType());
        SetText(stctl::Stereotype, m_node->getStereoType());
        SetText(stctl::Owner, OwnerName(stateModel));
        if (decision)
            if (const CMSwimLane* lane = m_node->GetSwimLane()) SetText(stctl::Swimlane, lane->getName());
        SetText(stctl::Documentation, m_node->getDocumentation());
    }
    m_filling = false;
    m_modified = false;
    SetModified(FALSE);
}

bool CNodeGenDlg::Update() {
    if (!m_node || !m_hWnd) return true;
    m_node->setName(Text(stctl::Name));
    m_node->setStereoType(Text(stctl::Stereotype));
    m_node->setDocumentation(Text(stctl::Documentation));
    m_modified = false;
    return true;
}

bool CNodeGenDlg::IsModified() const {
    if (!m_node) return false;
    return Text(stctl::Name) != m_node->getName() || Text(stctl::Stereotype) != m_node->getStereoType() ||
           Text(stctl::Documentation) != m_node->getDocumentation();
}

// ---- Object instance sheet ---------------------------------------------------------------------------

namespace {

constexpr const char* kNoChoice = "<None>";
// Persistence values 0 Static, 1 Persistent, 2 Transient, with their buttons.
constexpr UINT kPersistenceButtons[] = {stctl::Static, stctl::Persistent, stctl::Transient};

}  // namespace

CObjInstSheet::CObjInstSheet(CMObjectInst* object) : CPropertySheet("Object Instance Specification") {
    m_general.m_object = m_incoming.m_object = m_outgoing.m_object = object;
    AddPage(&m_general);
    AddPage(&m_incoming);
    AddPage(&m_outgoing);
}

CObjInstSheet::~CObjInstSheet() {
    while (GetPageCount() > 0) RemovePage(0);
}

BOOL CObjInstSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT command = LOWORD(wParam);
    if ((command == IDOK || command == sheet_id::ApplyNow) && GetActivePage() == &m_general) m_general.Update();
    return CPropertySheet::OnCommand(wParam, lParam);
}

BOOL CObjInstGen::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT control = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    const bool edit = (control == stctl::Name || control == stctl::Documentation) && code == EN_CHANGE;
    const bool choice = (control == stctl::ObjectClass || control == stctl::ObjectState || control == stctl::ObjectStereotype) &&
                        (code == CBN_SELCHANGE || (control == stctl::ObjectStereotype && code == CBN_EDITCHANGE));
    const bool click = (control == stctl::MultipleInstances || control == stctl::Persistent || control == stctl::Static ||
                        control == stctl::Transient) &&
                       code == BN_CLICKED;
    if (!edit && !choice && !click) return CModelPage::OnCommand(wParam, lParam);
    Changed();
    return TRUE;
}

void CObjInstGen::Fill() {
    m_filling = true;
    if (m_object) {
        SetText(stctl::Name, m_object->getName());
        std::vector<CString> classes{kNoChoice};
        if (CKorApp* app = KorApp(); app && app->RootPackage()) {
            CTypedPtrArray<CPtrArray, CMClass*> all;
            app->RootPackage()->getAllClassesList(&all);
            for (INT_PTR i = 0; i < all.GetSize(); ++i) classes.push_back(all[i]->getName());
        }
        FillList(stctl::ObjectClass, classes);
        SelectEntry(stctl::ObjectClass, m_object->GetClass() ? m_object->GetClass()->getName() : CString(kNoChoice));
        std::vector<CString> states{kNoChoice};
        std::vector<CString> stereotypes;
        if (const CMStateModel* stateModel = m_object->GetStateModel()) {
            for (int i = 0; i < stateModel->GetStatesCount(); ++i) states.push_back(stateModel->GetStateAt(i)->getName());
            CKorApp::CollectStateModelStereotypes(stateModel, uml_type::ObjectInstance, stereotypes);
        }
        FillList(stctl::ObjectState, states);
        SelectEntry(stctl::ObjectState, m_object->GetState() ? m_object->GetState()->getName() : CString(kNoChoice));
        FillList(stctl::ObjectStereotype, stereotypes);
        SelectEntry(stctl::ObjectStereotype, m_object->getStereoType());
        SetText(stctl::ObjectStereotype, m_object->getStereoType());
        for (int value = 0; value < 3; ++value) Check(kPersistenceButtons[value], m_object->GetPersistence() == value);
        Check(stctl::MultipleInstances, m_object->GetMultipleInstances() != 0);
        SetText(stctl::Documentation, m_object->getDocumentation());
    }
    m_filling = false;
    m_modified = false;
    SetModified(FALSE);
}

bool CObjInstGen::IsModified() const {
    if (!m_object) return false;
    auto changed = [&](UINT id, const CString& value) {
        const CString text = Text(id);
        return !text.IsEmpty() && text != value;
    };
    CString stereotype = Text(stctl::ObjectStereotype);
    stereotype.Trim();
    bool persistence = false;
    for (int value = 0; value < 3; ++value) persistence = persistence || Checked(kPersistenceButtons[value]) != (m_object->GetPersistence() == value);
    return changed(stctl::Name, m_object->getName()) ||
           (!stereotype.IsEmpty() && stereotype != kNoChoice && stereotype != m_object->getStereoType()) ||
           changed(stctl::Documentation, m_object->getDocumentation()) ||
           Checked(stctl::MultipleInstances) != (m_object->GetMultipleInstances() != 0) || persistence ||
           (m_object->GetClass() && changed(stctl::ObjectClass, m_object->GetClass()->getName())) ||
           (m_object->GetState() && changed(stctl::ObjectState, m_object->GetState()->getName()));
}

bool CObjInstGen::Update() {
    if (!m_object || !m_hWnd) return true;
    m_object->setName(Text(stctl::Name));
    m_object->setStereoType(Text(stctl::ObjectStereotype));
    m_object->setDocumentation(Text(stctl::Documentation));
    for (int value = 0; value < 3; ++value)
        if (Checked(kPersistenceButtons[value])) m_object->SetPersistence(value);
    m_object->SetMultipleInstances(Checked(stctl::MultipleInstances) ? 1 : 0);
    const CString cls = SelectedEntry(stctl::ObjectClass);
    if (cls.IsEmpty() || cls == kNoChoice) m_object->SetClass(nullptr);
    else if (CKorApp* app = KorApp(); app && app->RootPackage())
        if (CMClass* found = app->RootPackage()->findClassAll(cls)) m_object->SetClass(found);
    const CString state = SelectedEntry(stctl::ObjectState);
    if (state.IsEmpty() || state == kNoChoice) m_object->SetState(nullptr);
    else if (CMStateModel* stateModel = m_object->GetStateModel())
        if (CMState* found = stateModel->FindState(state)) m_object->SetState(found);
    m_modified = false;
    return true;
}

// ---- Object flows ------------------------------------------------------------------------------------

BOOL CObjFlowList::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // The list spans the page; its one column fills the list without a horizontal scroll bar.
    HWND list = StateItem(m_hWnd, stctl::FlowList);
    RECT client{0, 0, 0, 0};
    ::GetClientRect(list, &client);
    LVCOLUMNA column;
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = LVCFMT_LEFT;
    column.cx = client.right - client.left;
    column.pszText = const_cast<char*>("Name");
    ::SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    return TRUE;
}

void CObjFlowList::Fill() {
    HWND list = StateItem(m_hWnd, stctl::FlowList);
    ::SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    m_flowOids.clear();
    const CMStateModel* stateModel = m_object ? m_object->GetStateModel() : nullptr;
    if (!stateModel) return;
    for (int i = 0; i < stateModel->GetObjectFlowsCount(); ++i) {
        const CMObjectFlow* flow = stateModel->GetObjectFlowAt(i);
        if (!flow || !m_object->IsEquale(m_incoming ? flow->GetTargetElement() : flow->GetSourceElement())) continue;
        AddRow(list, {flow->getName()}, flow->getOID());
        m_flowOids.push_back(flow->getOID());
    }
}

void CObjFlowList::OpenRow(int row) {
    HWND list = StateItem(m_hWnd, stctl::FlowList);
    if (row < 0) row = static_cast<int>(::SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (row < 0 || static_cast<size_t>(row) >= m_flowOids.size() || !m_object) return;
    CMStateModel* stateModel = m_object->GetStateModel();
    CMObjectFlow* flow = stateModel ? stateModel->FindObjectFlow(m_flowOids[static_cast<size_t>(row)]) : nullptr;
    if (!flow) return;
    KorApp()->ShowStateElementProperties(flow);
    LVITEMA item;
    item.iSubItem = 0;
    const CString name = flow->getName();
    item.pszText = const_cast<char*>(static_cast<const char*>(name));
    ::SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

BOOL CObjFlowList::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == stctl::FlowList && header->code == NM_DBLCLK) {
        OpenRow(-1);
        if (result) *result = 0;
        return TRUE;
    }
    return CModelPage::OnNotify(wParam, lParam, result);
}

CObjFlowGen::CObjFlowGen(CMObjectFlow* flow) : CDialog(state_sheet::ObjectFlowDialog, nullptr), m_flow(flow) {}

BOOL CObjFlowGen::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!m_flow) return TRUE;
    SetField(m_hWnd, stctl::Name, m_flow->getName());
    const CMModelElement* source = m_flow->GetSourceElement();
    SetField(m_hWnd, stctl::FlowClass, source && source->getClassType() == uml_type::Activity ? source->getName() : CString());
    SetField(m_hWnd, stctl::Documentation, m_flow->getDocumentation());
    std::vector<CString> stereotypes;
    CKorApp::CollectStateModelStereotypes(m_flow->GetStateModel(), uml_type::ObjectFlow, stereotypes);
    HWND combo = StateItem(m_hWnd, stctl::Stereotype);
    ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (const CString& stereotype : stereotypes)
        ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(stereotype)));
    // The flow's own stereotype stays the text even when another one begins with it.
    const CString own = m_flow->getStereoType();
    ::SendMessageA(combo, CB_SETCURSEL,
                   static_cast<WPARAM>(::SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                      reinterpret_cast<LPARAM>(static_cast<const char*>(own)))),
                   0);
    SetField(m_hWnd, stctl::Stereotype, own);
    return TRUE;
}

void CObjFlowGen::OnOK() {
    if (m_flow) {
        m_flow->setName(ControlText(m_hWnd, stctl::Name));
        m_flow->setDocumentation(ControlText(m_hWnd, stctl::Documentation));
        m_flow->setStereoType(ControlText(m_hWnd, stctl::Stereotype));
    }
    EndDialog(IDOK);
}

void CKorApp::ShowStateElementProperties(CMModelElement* element) {
    if (!element) return;
    switch (element->getClassType()) {
    case uml_type::State:
    case uml_type::Activity: {
        const bool activity = element->getClassType() == uml_type::Activity;
        CAbstractSheet sheet(activity ? "Activity Properties" : "State Properties", static_cast<CMAbstractState*>(element));
        sheet.DoModal();
        return;
    }
    case uml_type::Action: {
        CActionDlg dialog(static_cast<CMAction*>(element));
        dialog.DoModal();
        return;
    }
    case uml_type::Transition: {
        CTransitionSheet sheet(static_cast<CMTransition*>(element));
        sheet.DoModal();
        return;
    }
    case uml_type::StateActivityDiagram: ShowDiagramDialog(element); return;
    case uml_type::ObjectInstance: {
        CObjInstSheet sheet(static_cast<CMObjectInst*>(element));
        sheet.DoModal();
        return;
    }
    case uml_type::Decision: {
        CNodeSheet sheet("Decision Properties", state_sheet::DecisionGeneralPage, static_cast<CMTransiantState*>(element));
        sheet.DoModal();
        return;
    }
    case uml_type::Synchronization: {
        CNodeSheet sheet("Synchronization Properties", state_sheet::SynchronizationGeneralPage,
                         static_cast<CMTransiantState*>(element));
        sheet.DoModal();
        return;
    }
    case uml_type::SwimLane: {
        CSwimlaneDlg dialog(static_cast<CMSwimLane*>(element));
        dialog.DoModal();
        return;
    }
    case uml_type::ObjectFlow: {
        CObjFlowGen dialog(static_cast<CMObjectFlow*>(element));
        dialog.DoModal();
        return;
    }
    default: return;
    }
}
