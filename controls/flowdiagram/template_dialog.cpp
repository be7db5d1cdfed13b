// The templates dialog: the kind's names in file order, index for index with the list, and every
// record of every kind kept in memory so that a write gives back the whole file. Names are kept
// unique within a kind by appending the first free number. A file that could not be read is never
// written over: the templates it may still hold stay for the user to recover.
#include "controls/flowdiagram/template_dialog.h"

#include "controls/flowdiagram/flow_control.h"
#include "controls/flowdiagram/main_view.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <iterator>

namespace {

namespace td = template_dialog;

// Shown when the write result is kTemplatesReadOnly; any other result except kTemplatesRead shows
// kNotWritten.
constexpr const char* kReadOnly =
    "The options file \"Option.opt\" is read-only, please toggle the read-only attribute.";
constexpr const char* kDamaged =
    "The options file \"Option.opt\" is damaged. It is left as it is; templates changed now are not stored.";
constexpr const char* kNotWritten = "The options file \"Option.opt\" could not be written.";
constexpr const char* kWarning = "Warning";

// The static flag takes on the result of the registration, so a failed attempt is tried again by
// the next dialog constructed, while a successful one is never repeated.
void registerTemplatesDialog() {
    static bool registered = false;
    if (registered) return;
    static const DialogItem items[] = {
        {0, "Button", "Current Templates", BS_GROUPBOX, 7, 7, 150, 140},
        {td::kList, "SysListView32", "", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
         14, 20, 136, 120},
        {0, "Static", "Default :", SS_LEFT, 7, 154, 34, 10},
        {td::kDefaultName, "Edit", "", ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, 44, 152, 113, 14},
        {td::kAdd, "Button", "Add", BS_PUSHBUTTON | WS_TABSTOP, 165, 10, 60, 14},
        {td::kModify, "Button", "Modify", BS_PUSHBUTTON | WS_TABSTOP, 165, 28, 60, 14},
        {td::kDelete, "Button", "Delete", BS_PUSHBUTTON | WS_TABSTOP, 165, 46, 60, 14},
        {td::kApply, "Button", "Apply", BS_PUSHBUTTON | WS_TABSTOP, 165, 64, 60, 14},
        {td::kSetAsDefault, "Button", "SetAsDefault", BS_PUSHBUTTON | WS_TABSTOP, 165, 82, 60, 14},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 165, 152, 60, 14},
    };
    DialogTemplate dialog;
    dialog.caption = "Options";
    dialog.cx = 232;
    dialog.cy = 173;
    dialog.items = items;
    dialog.count = std::size(items);
    registered = RegisterDialogTemplate(0, MAKEINTRESOURCE(kTemplatesDialog), dialog) != FALSE;
}

// Strips spaces only, so tabs stay. For "  ab " the first kept index is 2 and the last is 3, which
// gives a length of 3 - 2 + 1 = 2. Text that is blank throughout returns early, because there
// would be no first index to count from.
CString trimmed(const CString& text) {
    std::string s(static_cast<const char*>(text));
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return CString("");
    const size_t last = s.find_last_not_of(' ');
    return CString(s.substr(first, last - first + 1).c_str());
}

}  // namespace

// The comma expression registers the dialog template before CDialog receives its id. The base
// template is copied, so later changes to the caller's object don't reach the dialog; target and
// view are kept as plain pointers that the dialog doesn't own, so both must outlive it, and either
// may be null.
COptionTemplates::COptionTemplates(int kind, const DiagramTemplate& base, DiagramTemplate* target, CMainView* view,
                                   CWnd* parent)
    : CDialog((registerTemplatesDialog(), static_cast<UINT>(kTemplatesDialog)), parent),
      m_base(std::make_unique<DiagramTemplate>(base)),
      m_target(target),
      m_current(std::make_unique<TemplateRecord>()),
      m_kind(static_cast<uint16_t>(kind)),
      m_view(view) {
    // Writes go to this path, fixed here, whereas ReadTemplates asks TemplateReadPath() on every
    // read.
    m_path = UserTemplatePath();
}

// Rebuilds the names and records from the file. The result is kept in m_readResult, which later
// decides whether WriteTemplates may touch the file. With a target, the default template of this
// kind is copied into it; if several records carry the flag, the last one wins.
int COptionTemplates::ReadTemplates(DiagramTemplate* target) {
    m_names.clear();
    m_records.clear();
    m_defaultName = "";
    m_readResult = ReadTemplateFile(TemplateReadPath(), m_records);
    for (const auto& record : m_records) {
        // Records of other kinds stay in m_records, since a write must give them back, but get no
        // name. A name's index is therefore not a record's index.
        if (record->kind != m_kind) continue;
        m_names.push_back(record->options.name);
        if (!record->isDefault) continue;
        m_defaultName = record->options.name;
        if (target) CopyTemplate(*target, record->options);
    }
    m_current->options.gridWidth = 100;
    return m_readResult;
}

// Refills the list first, even when nothing can be stored, so the window shows the templates held
// in memory. Refilling drops the selection, which is why callers select their item again
// afterwards.
int COptionTemplates::WriteTemplates() {
    fillList();
    HWND owner = GetSafeHwnd();
    if (m_readResult != kTemplatesRead) {
        MessageBoxA(owner, kDamaged, nullptr, MB_OK);
        return m_readResult;
    }
    // The default is tracked by name while the dialog runs and turned into flags only here. Flags
    // of other kinds are left as they were read.
    for (auto& record : m_records)
        if (record->kind == m_kind) record->isDefault = record->options.name == m_defaultName ? 1 : 0;
    const int result = WriteTemplateFile(m_path, m_records);
    if (result == kTemplatesReadOnly) MessageBoxA(owner, kReadOnly, nullptr, MB_OK);
    else if (result != kTemplatesRead) MessageBoxA(owner, kNotWritten, nullptr, MB_OK);
    return result;
}

// Copies the whole record, with its kind and default flag, into the working record, so edits don't
// touch m_records until storeEdited copies them back. An unknown name leaves the working record
// unchanged.
void COptionTemplates::LoadTemplateByName(const CString& name) {
    for (const auto& record : m_records) {
        if (record->kind != m_kind || record->options.name != name) continue;
        *m_current = *record;
        return;
    }
}

bool COptionTemplates::NameExists(const CString& name) const {
    for (const CString& n : m_names)
        if (n == name) return true;
    return false;
}

// Works on m_current: storeEdited takes the result from there, so options must be m_current's own
// options, as both callers pass. When the sheet returns false, names and records stay as they
// were.
BOOL COptionTemplates::EditTemplateWithSheet(DiagramTemplate& options, int listIndex) {
    if (!RunOptionsSheet(this, m_view, options, *m_base, m_kind)) return FALSE;
    storeEdited(listIndex);
    return TRUE;
}

// Takes two different indices: listIndex is a position in m_names, while m_editIndex is a position
// in m_records, with -1 meaning append. The caller must set m_editIndex before the sheet opens.
void COptionTemplates::storeEdited(int listIndex) {
    DiagramTemplate& options = m_current->options;
    options.name = trimmed(options.name);
    // The base template's name is reserved as well. The entry being edited is skipped in the
    // comparison, so keeping its own name is no clash; for a new template listIndex is -1 and
    // every name counts.
    bool taken = options.name == m_base->name;
    for (size_t i = 0; i < m_names.size() && !taken; ++i)
        taken = static_cast<int>(i) != listIndex && m_names[i] == options.name;
    if (taken) {
        const CString stem = options.name;
        // With "Flow" and "Flow1" present, a new "Flow" tries "Flow1", finds it in use and becomes
        // "Flow2". The number is always added to the original stem, so suffixes don't pile up.
        for (int n = 1;; ++n) {
            char number[16];
            std::snprintf(number, sizeof number, "%i", n);
            const CString candidate = stem + number;
            if (!NameExists(candidate)) {
                options.name = candidate;
                break;
            }
        }
    }
    if (m_editIndex == -1) {
        m_names.push_back(options.name);
        // The working record may still hold the kind and default flag of a template loaded
        // earlier, so both are set before it is copied into the list.
        m_current->kind = m_kind;
        m_current->isDefault = 0;
        m_records.push_back(std::make_unique<TemplateRecord>(*m_current));
    } else {
        m_names[static_cast<size_t>(listIndex)] = options.name;
        if (m_editIndex >= 0 && m_editIndex < static_cast<int>(m_records.size()))
            *m_records[static_cast<size_t>(m_editIndex)] = *m_current;
    }
}

BOOL COptionTemplates::OnInitDialog() {
    CDialog::OnInitDialog();
    m_editIndex = 0;
    m_defaultName = "";
    HWND list = ::GetDlgItem(GetSafeHwnd(), td::kList);
    RECT client{};
    ::GetClientRect(list, &client);
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<char*>("Name");
    column.cx = client.right - client.left;
    ::SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    // The null target means that opening the dialog reads the templates without changing the
    // diagram's own template.
    ReadTemplates(nullptr);
    showDefault();
    fillList();
    if (m_readResult != kTemplatesRead) MessageBoxA(GetSafeHwnd(), kDamaged, nullptr, MB_OK);
    return TRUE;
}

BOOL COptionTemplates::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case td::kAdd: OnAdd(); return TRUE;
    case td::kModify: OnModify(); return TRUE;
    case td::kSetAsDefault: OnSetAsDefault(); return TRUE;
    case td::kDelete: OnDelete(); return TRUE;
    case td::kApply: OnApply(); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

BOOL COptionTemplates::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == td::kList && header->code == NM_DBLCLK) {
        // A double click with nothing chosen passes without a message, unlike the Modify button.
        OnModify(true);
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

// Nothing is saved here, because Add, Modify, Delete and SetAsDefault each write as they happen.
void COptionTemplates::OnOK() {
    m_names.clear();
    m_records.clear();
    EndDialog(IDOK);
}

// Returns an index into m_names, or -1. A sole template counts as chosen even without a selection.
int COptionTemplates::chosenItem() const {
    HWND list = ::GetDlgItem(GetSafeHwnd(), td::kList);
    const int selected =
        list ? static_cast<int>(::SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)) : -1;
    if (selected >= 0 && selected < static_cast<int>(m_names.size())) return selected;
    return m_names.size() == 1 ? 0 : -1;
}

// Items go in at the same positions as in m_names, which chosenItem relies on; a sorting list
// style would break that match.
void COptionTemplates::fillList() {
    HWND list = ::GetDlgItem(GetSafeHwnd(), td::kList);
    if (!list) return;
    ::SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    for (size_t i = 0; i < m_names.size(); ++i) {
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<char*>(static_cast<const char*>(m_names[i]));
        ::SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
}

// A negative index is ignored, as happens when Add is cancelled while the list is empty.
void COptionTemplates::selectItem(int index) {
    HWND list = ::GetDlgItem(GetSafeHwnd(), td::kList);
    if (!list || index < 0) return;
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

void COptionTemplates::showDefault() {
    if (GetSafeHwnd()) ::SetDlgItemTextA(GetSafeHwnd(), td::kDefaultName, m_defaultName);
}

void COptionTemplates::OnAdd() {
    CopyTemplate(m_current->options, *m_base);
    m_editIndex = -1;
    EditTemplateWithSheet(m_current->options, -1);
    WriteTemplates();
    selectItem(static_cast<int>(m_names.size()) - 1);
}

void COptionTemplates::OnModify(bool fromDoubleClick) {
    const int index = chosenItem();
    if (index < 0) {
        if (!fromDoubleClick) MessageBoxA(GetSafeHwnd(), "Select a Template to be Modified", kWarning, MB_OK);
        return;
    }
    // A copy is needed, because storeEdited overwrites this entry and the old name is compared
    // again below.
    const CString oldName = m_names[static_cast<size_t>(index)];
    LoadTemplateByName(oldName);
    m_editIndex = -1;
    for (size_t i = 0; i < m_records.size(); ++i)
        if (m_records[i]->kind == m_kind && m_records[i]->options.name == oldName) {
            m_editIndex = static_cast<int>(i);
            break;
        }
    if (m_editIndex < 0) return;
    EditTemplateWithSheet(m_current->options, index);
    // The default is known by name, so it has to follow a rename before WriteTemplates sets the
    // flags; otherwise no record would match.
    if (oldName == m_defaultName) {
        m_defaultName = m_names[static_cast<size_t>(index)];
        showDefault();
    }
    WriteTemplates();
    selectItem(index);
}

void COptionTemplates::OnSetAsDefault() {
    const int index = chosenItem();
    if (index < 0) {
        MessageBoxA(GetSafeHwnd(), "Select a Template to be The Default", kWarning, MB_OK);
        return;
    }
    m_defaultName = m_names[static_cast<size_t>(index)];
    showDefault();
    WriteTemplates();
    selectItem(index);
}

void COptionTemplates::OnDelete() {
    const int index = chosenItem();
    if (index < 0) {
        MessageBoxA(GetSafeHwnd(), "Select a Template to be Deleted", kWarning, MB_OK);
        return;
    }
    const CString name = m_names[static_cast<size_t>(index)];
    // Only this kind's templates: another kind may hold a template of the same name.
    for (size_t i = 0; i < m_records.size();) {
        // After an erase the next record moves into position i, so i advances only when nothing
        // was removed.
        if (m_records[i]->kind == m_kind && m_records[i]->options.name == name) m_records.erase(m_records.begin() + static_cast<long>(i));
        else ++i;
    }
    for (size_t i = 0; i < m_names.size();) {
        if (m_names[i] == name) m_names.erase(m_names.begin() + static_cast<long>(i));
        else ++i;
    }
    // Deleting the default leaves the kind without one; no other template takes its place.
    if (name == m_defaultName) {
        m_defaultName = "";
        showDefault();
    }
    WriteTemplates();
}

// Copies the chosen template into the caller's diagram template and refreshes the control with its
// present kind. Neither the file nor the default changes.
void COptionTemplates::OnApply() {
    const int index = chosenItem();
    if (index < 0) {
        MessageBoxA(GetSafeHwnd(), "Select a Template to be The Default", kWarning, MB_OK);
        return;
    }
    LoadTemplateByName(m_names[static_cast<size_t>(index)]);
    if (m_target) CopyTemplate(*m_target, m_current->options);
    if (m_view)
        if (CQz_FlowCtrl* control = m_view->Control()) control->UpdateView(static_cast<int16_t>(control->m_diagramKind));
}
