// The collaboration applications dialog ("Repository : Velmora Collaboration Applications"). Every
// add, update and delete is written into the repository at once; the tables go back to the
// organisation file when the dialog closes. Not connected, the collaboration is typed; connected to
// the server's system manager, the project and collaboration are picked and the structure boxes
// offer the structures the collaboration's ports name.
#include "libs/integration/applications_dialog.h"

#include "libs/integration/objara_dialogs.h"
#include "libs/integration/objara_frame.h"
#include "libs/integration/text_rules.h"

#include "libs/objectfields/objectfields.h"
#include "outside/norrow/norrow.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/notify.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/records/other_records.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps each application as a set of linked records: the application in table 3, two structure
// links in table 60 and an attachment in table 44 whose note text holds the verb and the
// collaboration. One ApplicationsState serves all handlers, reached through the dialog's user
// data. Opening locks the tables, sets up the unconnected form and fills the list; clicking a row
// loads it for update, while an empty form adds. ApplyForm validates before anything is written.
// Changes of project, collaboration and input run downwards in that order, each refilling the
// boxes that depend on it.
constexpr int kApplicationsTemplate = 1002;
constexpr int kNameEdit = 1017;
constexpr int kProjectCombo = 1007;
constexpr int kCollaborationEdit = 1034;
constexpr int kCollaborationCombo = 1008;
constexpr int kConnectCheck = 1019;
constexpr int kApplicationList = 1012;
constexpr int kInputCombo = 1005;
constexpr int kInputSmName = 1027;
constexpr int kVerbCombo = 1004;
constexpr int kOutputCombo = 1006;
constexpr int kOutputSmName = 1028;
constexpr int kClearButton = 1020;
constexpr int kAddButton = 1022;
constexpr int kDeleteButton = 1021;
constexpr int kDesignerButton = 1023;
constexpr int kFieldsButton = 1024;

// These sizes serve twice: as the buffers of new records and as the least size a found record must
// have before its fields are read.
constexpr size_t kApplicationBytes = 218;
constexpr size_t kLinkBytes = 27;
constexpr size_t kAttachmentBytes = 369;
// The name fills bytes 4 to 38 of an application record, without a terminator when it takes the
// full width.
constexpr size_t kNameWidth = 35;

// One line of the list. Collaboration and verb are not fields of the application record; they are
// taken from the attachment's note.
struct ApplicationRow {
    int32_t key = 0;
    std::string name;  // as stored, blank-padded
    std::string collaboration;
    std::string verb;
};

// Lives on the stack of RunApplicationsDialog for as long as the modal call runs, so handlers may
// keep using the pointer until the dialog has ended.
struct ApplicationsState {
    // One handle for each entry of kLockedTables, in the same order; ReleaseLocks pairs them by
    // index.
    int32_t locks[6] = {-1, -1, -1, -1, -1, -1};
    CJyToolsExchange exchange;
    // Owned here: freed on disconnecting, on a refresh and by the destructor, and set to null
    // after each earlier release so that it is not freed twice.
    CJyComponentList* projects = nullptr;
    CJyCollaboration* portsOwner = nullptr;  // the collaboration whose ports fill the input box
    std::vector<ApplicationRow> rows;
    // Starts true so that the first ToggleConnection, called by InitDialog, takes the
    // disconnecting branch. The dialog thus opens with the typed collaboration and without asking
    // the server for anything.
    bool connected = true;
    // Decides in ApplyForm between a new application and the selected one. ShowApplication clears
    // it and ResetForm sets it again.
    bool adding = true;
    // True while code writes into the controls. EN_CHANGE arrives during the call that sets the
    // text, so the flag lets the name's handler tell the program's changes from the user's.
    bool filling = false;
    bool released = false;  // the six locks, released once when the dialog ends
    ~ApplicationsState() { DeleteComponentList(projects); }
};

// Table and index number. The searches in this dialog use the indexes 3/0, 3/2, 44/16 and 60/1.
const std::pair<int32_t, int32_t> kLockedTables[6] = {{3, 0}, {3, 2}, {44, 0}, {44, 16}, {60, 0}, {60, 1}};

void RegisterApplicationsTemplate() {
    // Static, so that the pointer put into dialog.items stays valid after this function returns.
    static const DialogItem items[] = {
        {1018, "Static", "Name"},
        {kNameEdit, "Edit", nullptr, ES_AUTOHSCROLL, -1, -1, 220, 12},
        {1015, "Static", "Project"},
        {kProjectCombo, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL | WS_DISABLED, -1, -1, 220, 80},
        {kConnectCheck, "Button", "Connect to SM", BS_AUTOCHECKBOX},
        {1016, "Static", "Collaboration Name"},
        {kCollaborationEdit, "Edit", nullptr, ES_AUTOHSCROLL, -1, -1, 220, 12},
        {kCollaborationCombo, "ComboBox", nullptr, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 70, -1, 220, 80, 0, true},
        {1009, "Static", "Input Structures"},
        {kInputCombo, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, -1, -1, 220, 80},
        {1025, "Static", "SM Name"},
        {kInputSmName, "Static", "", SS_SUNKEN, -1, -1, 220, 12},
        {1010, "Static", "Verb"},
        {kVerbCombo, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, -1, -1, 220, 80},
        {1011, "Static", "Output Structures"},
        {kOutputCombo, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, -1, -1, 220, 80},
        {1026, "Static", "SM Name"},
        {kOutputSmName, "Static", "", SS_SUNKEN, -1, -1, 220, 12},
        {kApplicationList, WC_LISTVIEW, nullptr,
         LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, -1, -1, 300, 90},
        {IDOK, "Button", "&OK", BS_DEFPUSHBUTTON},
        {IDCANCEL, "Button", "&Close", BS_PUSHBUTTON},
        {kClearButton, "Button", "Cl&ear", BS_PUSHBUTTON},
        {kAddButton, "Button", "&Add", BS_PUSHBUTTON},
        {kDeleteButton, "Button", "&Delete", BS_PUSHBUTTON},
        {kDesignerButton, "Button", "SM &Process  Designer", BS_PUSHBUTTON | BS_MULTILINE},
        {kFieldsButton, "Button", "&Fields", BS_PUSHBUTTON | BS_MULTILINE},
    };
    DialogTemplate dialog;
    dialog.caption = "Repository : Velmora Collaboration Applications";
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterObjaraTemplate(kApplicationsTemplate, dialog);
}

// Null until WM_INITDIALOG has stored the pointer; the dialog procedure ignores messages that come
// before.
ApplicationsState* StateOf(HWND dialog) { return reinterpret_cast<ApplicationsState*>(GetWindowLongPtrA(dialog, DWLP_USER)); }
HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }
void Enable(HWND dialog, int id, bool on) { EnableWindow(Item(dialog, id), on ? TRUE : FALSE); }

// Takes blanks off the end only, and gives an empty string for text that is all blank.
std::string RightTrimmed(const std::string& text) {
    const size_t last = text.find_last_not_of(" \t\r\n");
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

// The result has exactly 35 characters, longer names being cut: "Order" becomes itself and 30
// blanks. That lets callers copy kNameWidth bytes without looking at the length.
std::string PaddedName(const std::string& name) {
    std::string padded = name.substr(0, kNameWidth);
    padded.resize(kNameWidth, ' ');
    return padded;
}

// The field starts after the 4-byte key and may have no terminator, so the length is capped at its
// width.
std::string RecordName(const uint8_t* record) {
    const auto* p = reinterpret_cast<const char*>(record) + 4;
    return std::string(p, strnlen(p, kNameWidth));
}

// Searches by a one-byte key of 3. The status is not looked at here; callers test it and the
// record size before reading a record.
FoundHostRecords Applications() {
    const uint8_t kind = 3;
    return FindHostRecords(3, 2, &kind, 1);
}

// ---- Pick lists ----------------------------------------------------------------------------------

// Chooses the first entry whose whole text (trimmed) is the text, letter case counting or not; -1
// and the choice unchanged when there is none. A box's own string search would take the first entry
// that merely begins with the text.
LRESULT SelectWholeText(HWND combo, const std::string& text, bool ignoreCase) {
    // Both sides are trimmed, so a blank-padded entry still matches. "Order" does not pick "Order
    // Entry", which a prefix search would allow.
    const std::string wanted = TrimmedText(text);
    const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length < 0) continue;
        // The length reported leaves out the terminator that CB_GETLBTEXT writes, hence one byte
        // more. The c_str() below then drops it again.
        std::string entry(static_cast<size_t>(length) + 1, '\0');
        SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry.data()));
        entry = TrimmedText(entry.c_str());
        if (ignoreCase ? SameTextNoCase(entry, wanted) : entry == wanted) {
            SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return i;
        }
    }
    return -1;
}

// Zero stands for nothing selected, which is why callers test the result as a truth value.
int32_t SelectedKey(HWND combo) {
    const LRESULT at = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    return at < 0 ? 0 : static_cast<int32_t>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

// Selecting by message sends no CBN_SELCHANGE, so a caller that needs the dependent fields renewed
// calls InputChanged or OutputChanged itself. An unknown key leaves the selection as it was.
bool SelectKey(HWND combo, int32_t key) {
    const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == key) {
            SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return true;
        }
    return false;
}

// SelectKey serves as the test for duplicates and moves the selection when it finds one.
// FillStructures clears the selection afterwards for that reason.
void AddStructureEntry(HWND combo, const uint8_t* record) {
    const int32_t key = bytes::load_i32(record, 0);
    if (SelectKey(combo, key)) return;
    const std::string name = TrimmedText(RecordName(record));
    // The key goes to the index the box returns, so the two stay together wherever the entry was
    // placed.
    const LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    if (at >= 0) SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), key);
}

// The user's structures (category 0), or those whose system manager name a port gives.
void FillStructures(HWND combo, const std::vector<std::string>* smNames) {
    // Remembered before the box is emptied. It is chosen again at the end if the new list still
    // offers it; otherwise nothing is selected.
    const int32_t keep = SelectedKey(combo);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    const FoundHostRecords structures = FindHostRecordsByKey(58, 2, 4);
    for (size_t i = 0; structures.status == 0 && structures.recordSize >= 348 && i < structures.count(); ++i) {
        // Byte 121 is the category and the system manager name takes up to 100 bytes from 166. The
        // size test in the loop, 348 bytes, covers both.
        const uint8_t* record = structures.record(i);
        const uint8_t category = record[121];
        if (!smNames) {
            if (category == 0) AddStructureEntry(combo, record);
            continue;
        }
        // When matching port names, category 2 counts as well as the user's own category 0.
        if (category != 0 && category != 2) continue;
        const auto* p = reinterpret_cast<const char*>(record) + 166;
        const std::string sm = TrimmedText(std::string(p, strnlen(p, 100)));
        // The loop runs on after a match, which does no harm: a structure named by two ports is
        // still entered once, as AddStructureEntry skips keys already there.
        for (const std::string& wanted : *smNames)
            if (SameTextNoCase(sm, wanted)) AddStructureEntry(combo, record);
    }
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    if (keep) SelectKey(combo, keep);
}

// Gives the structure names for one side of the collaboration. An "in" port counts for the input
// side alone and an "out" port for the output side alone, both by PortType. A port that goes both
// ways or has no direction counts for either side, by the business object of that side, or by
// PortType when that is empty.
std::vector<std::string> PortStructures(CJyCollaboration* collaboration, bool input) {
    std::vector<std::string> names;
    CJyComponentList& ports = collaboration->GetPorts();
    for (int32_t i = 0; i < ports.GetCount(); ++i) {
        auto* port = ports.At<CJyPort>(i);
        const std::string& own = input ? port->InputBusinessObject : port->OutputBusinessObject;
        if (SameTextNoCase(port->Direction, input ? "in" : "out")) names.push_back(port->PortType);
        else if (port->Direction.empty() || SameTextNoCase(port->Direction, "in/out"))
            names.push_back(own.empty() ? port->PortType : own);
    }
    return names;
}

// Empty unless exactly one structure record has the key and it is long enough to hold the name
// field.
std::string SmNameOf(int32_t key) {
    const FoundHostRecords found = FindHostRecordsByKey(58, 0, key);
    if (found.status != 0 || found.count() != 1 || found.recordSize < 348) return {};
    const auto* p = reinterpret_cast<const char*>(found.record(0)) + 166;
    return TrimmedText(std::string(p, strnlen(p, 100)));
}

// The verbs follow the chosen input. With a collaboration picked they are the operations of its
// ports; otherwise they are the verbs that table 117 keeps for the structure. With no input the
// list ends up empty.
void FillVerbs(HWND dialog, ApplicationsState& s) {
    HWND combo = Item(dialog, kVerbCombo);
    char keep[128] = "";
    // The verb shown is noted before the list is emptied and chosen again below if the new list
    // has it, whatever its letter case.
    GetWindowTextA(combo, keep, sizeof keep);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    const int32_t input = SelectedKey(Item(dialog, kInputCombo));
    std::vector<std::string> verbs;
    if (s.portsOwner && input) {
        const std::string sm = SmNameOf(input);
        CJyComponentList& ports = s.portsOwner->GetPorts();
        for (int32_t i = 0; i < ports.GetCount(); ++i) {
            auto* port = ports.At<CJyPort>(i);
            // An "in" port must also carry the chosen structure's system manager name. Ports that
            // go both ways or have no direction give their operation without that test.
            if ((SameTextNoCase(port->Direction, "in") && SameTextNoCase(port->PortType, sm)) || port->Direction.empty() ||
                SameTextNoCase(port->Direction, "in/out"))
                verbs.push_back(TrimmedText(port->Operation));
        }
    } else if (input) {
        const FoundHostRecords found = FindHostRecordsByKey(117, 1, input);
        for (size_t i = 0; found.status == 0 && found.recordSize >= 120 && i < found.count(); ++i) {
            const auto* p = reinterpret_cast<const char*>(found.record(i)) + 8;
            verbs.push_back(TrimmedText(std::string(p, strnlen(p, records::data_field_verb_table::name.width))));
        }
    }
    for (const std::string& verb : verbs) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(verb.c_str()));
    if (keep[0]) SelectWholeText(combo, keep, true);
}

// The verbs depend on the input structure, so they are renewed here and not when the output
// changes. Without an input the verb list is left as it is.
void InputChanged(HWND dialog, ApplicationsState& s) {
    const int32_t input = SelectedKey(Item(dialog, kInputCombo));
    SetDlgItemTextA(dialog, kInputSmName, input ? SmNameOf(input).c_str() : "");
    if (input) FillVerbs(dialog, s);
}

void OutputChanged(HWND dialog) {
    const int32_t output = SelectedKey(Item(dialog, kOutputCombo));
    SetDlgItemTextA(dialog, kOutputSmName, output ? SmNameOf(output).c_str() : "");
}

// Reads whichever of the two controls is shown in the present mode; the hidden one may hold older
// text.
std::string CollaborationText(HWND dialog, ApplicationsState& s) {
    return ControlText(dialog, s.connected ? kCollaborationCombo : kCollaborationEdit);
}

// Runs when the collaboration changes in any way: picked, typed, reloaded or reset by a change of
// connection. A typed name that is no entry of the list gives no component, and the user's own
// structures are offered.
void CollaborationChanged(HWND dialog, ApplicationsState& s) {
    auto* collaboration = s.connected ? SelectedComponent<CJyCollaboration>(Item(dialog, kCollaborationCombo)) : nullptr;
    // Set before the boxes are refilled, because InputChanged below leads to FillVerbs, which
    // takes its verbs from this collaboration.
    s.portsOwner = collaboration;
    if (collaboration) {
        const std::vector<std::string> in = PortStructures(collaboration, true);
        const std::vector<std::string> out = PortStructures(collaboration, false);
        FillStructures(Item(dialog, kInputCombo), &in);
        FillStructures(Item(dialog, kOutputCombo), &out);
    } else {
        FillStructures(Item(dialog, kInputCombo), nullptr);
        FillStructures(Item(dialog, kOutputCombo), nullptr);
    }
    // Refilling the boxes sends no selection notice, so the names beside them and the verbs are
    // renewed by direct calls.
    InputChanged(dialog, s);
    OutputChanged(dialog);
    const bool project = SelectedProject(Item(dialog, kProjectCombo)) != nullptr;
    // The designer needs a connection, a project and either a picked collaboration or a typed
    // name, from which a new one can be made.
    Enable(dialog, kDesignerButton, s.connected && project && (collaboration || !CollaborationText(dialog, s).empty()));
}

// Refills the collaborations for the selected project. With no project, or when the server does
// not give them, the box is emptied.
void ProjectChanged(HWND dialog, ApplicationsState& s) {
    HWND combo = Item(dialog, kCollaborationCombo);
    // Taken before the box is emptied and refilled, then matched against the new list. If no entry
    // fits, it goes back as typed text, so a name not yet on the server survives a change of
    // project.
    const std::string text = ControlText(dialog, kCollaborationCombo);
    CJyProject* project = SelectedProject(Item(dialog, kProjectCombo));
    CJyComponentList* collaborations = nullptr;
    if (project && s.exchange.GetCollaborations(&collaborations, project) == 0) FillComponentCombo(combo, collaborations);
    else SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    if (SelectWholeText(combo, text, true) < 0)
        SetWindowTextA(combo, text.c_str());
    CollaborationChanged(dialog, s);
}

// ---- The list ------------------------------------------------------------------------------------

void ShowRows(HWND dialog, ApplicationsState& s) {
    // The rows themselves are sorted and not just the display. A list index is used directly as an
    // index into s.rows, so if the two orders differed, an update or delete would hit another
    // application.
    std::stable_sort(s.rows.begin(), s.rows.end(), [](const ApplicationRow& a, const ApplicationRow& b) {
        std::string x = a.name, y = b.name;
        // The cast to unsigned char matters: tolower is undefined for the negative values a plain
        // char may have.
        for (char& c : x) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (char& c : y) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return x < y;
    });
    HWND list = Item(dialog, kApplicationList);
    // The list is rebuilt whole, which also drops the selection. Callers follow with a form in add
    // mode.
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    for (size_t i = 0; i < s.rows.size(); ++i) {
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<char*>(s.rows[i].name.c_str());
        item.lParam = s.rows[i].key;
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        const std::string* texts[2] = {&s.rows[i].collaboration, &s.rows[i].verb};
        for (int column = 1; column <= 2; ++column) {
            LVITEMA cell{};
            cell.iSubItem = column;
            cell.pszText = const_cast<char*>(texts[column - 1]->c_str());
            SendMessageA(list, LVM_SETITEMTEXTA, i, reinterpret_cast<LPARAM>(&cell));
        }
    }
}

// Reads the collaboration and verb back from the repository instead of taking them from the form,
// so the row shows what was stored.
ApplicationRow RowFor(int32_t key, const std::string& name) {
    ApplicationRow row;
    row.key = key;
    row.name = name;
    char collaboration[200] = "";
    char verb[200] = "";
    GetCollabAndVerbFromApp(key, collaboration, verb, ObjaraHostWindow());
    row.collaboration = collaboration;
    row.verb = verb;
    return row;
}

// The search returns applications of one kind, and IsLumbraneApp decides which of them belong in
// this dialog. The name is kept at its stored width, since ShowApplication puts it into the edit
// as it is.
void FillList(HWND dialog, ApplicationsState& s) {
    s.rows.clear();
    const FoundHostRecords found = Applications();
    for (size_t i = 0; found.status == 0 && found.recordSize >= kApplicationBytes && i < found.count(); ++i) {
        const int32_t key = bytes::load_i32(found.record(i), 0);
        if (IsLumbraneApp(key, ObjaraHostWindow())) s.rows.push_back(RowFor(key, RecordName(found.record(i))));
    }
    ShowRows(dialog, s);
}

// Gives -1 when no row is selected. Callers check the range before they index s.rows.
int SelectedApplicationRow(HWND dialog) {
    return static_cast<int>(SendMessageA(Item(dialog, kApplicationList), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

// ---- Form ----------------------------------------------------------------------------------------

void ResetForm(HWND dialog, ApplicationsState& s) {
    // Without the flag, emptying the name below would raise EN_CHANGE and turn the buttons on
    // again at once.
    s.filling = true;
    SetDlgItemTextA(dialog, kAddButton, "&Add");
    s.adding = true;
    SetDlgItemTextA(dialog, IDCANCEL, "&Close");
    for (int id : {kClearButton, kAddButton, kDeleteButton, IDOK, kDesignerButton}) Enable(dialog, id, false);
    SetDlgItemTextA(dialog, kNameEdit, "");
    SetDlgItemTextA(dialog, kCollaborationEdit, "");
    SetDlgItemTextA(dialog, kInputSmName, "");
    SetDlgItemTextA(dialog, kOutputSmName, "");
    SetFocus(Item(dialog, kNameEdit));
    s.filling = false;
}

void ClearForm(HWND dialog, ApplicationsState& s) {
    ResetForm(dialog, s);
    // Set again because ResetForm leaves the flag false.
    s.filling = true;
    // The selections go before FillStructures is called, as it would otherwise pick the same keys
    // again.
    SendDlgItemMessageA(dialog, kInputCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SendDlgItemMessageA(dialog, kOutputCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SendDlgItemMessageA(dialog, kCollaborationCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetDlgItemTextA(dialog, kCollaborationCombo, "");
    // Cleared together with the collaboration, so that the next choice of input takes its verbs
    // from the repository and not from the ports of the earlier collaboration.
    s.portsOwner = nullptr;
    FillStructures(Item(dialog, kInputCombo), nullptr);
    FillStructures(Item(dialog, kOutputCombo), nullptr);
    SendDlgItemMessageA(dialog, kVerbCombo, CB_RESETCONTENT, 0, 0);
    s.filling = false;
}

// Switches between typing the collaboration and picking it from the server, carrying the text from
// one control to the other. The flag is turned over first because the calls below read the new
// mode from it.
void ToggleConnection(HWND dialog, ApplicationsState& s) {
    const bool was = s.connected;
    s.connected = !was;
    if (was) {
        const std::string text = ControlText(dialog, kCollaborationCombo);
        ShowWindow(Item(dialog, kCollaborationEdit), SW_SHOW);
        ShowWindow(Item(dialog, kCollaborationCombo), SW_HIDE);
        SendDlgItemMessageA(dialog, kProjectCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetDlgItemTextA(dialog, kCollaborationEdit, text.c_str());
        Enable(dialog, kDesignerButton, false);
        Enable(dialog, kProjectCombo, false);
        DeleteComponentList(s.projects);
        s.projects = nullptr;
        // Runs with connected already false, so it drops portsOwner and offers the user's own
        // structures again.
        CollaborationChanged(dialog, s);
        // Set outright, as this branch also runs from InitDialog, where no click has changed the
        // box.
        CheckDlgButton(dialog, kConnectCheck, BST_UNCHECKED);
        return;
    }
    // The projects are fetched before any control is switched. If that fails, the typed form is
    // still in place, and just the flag and the check box have to be put back.
    if (!s.projects && s.exchange.GetProjects(&s.projects) != 0) {
        s.projects = nullptr;
        ShowObjaraError(dialog, LoadModuleString(4));
        s.connected = false;
        CheckDlgButton(dialog, kConnectCheck, BST_UNCHECKED);
        return;
    }
    const std::string text = ControlText(dialog, kCollaborationEdit);
    ShowWindow(Item(dialog, kCollaborationEdit), SW_HIDE);
    ShowWindow(Item(dialog, kCollaborationCombo), SW_SHOW);
    Enable(dialog, kProjectCombo, true);
    FillProjectCombo(Item(dialog, kProjectCombo), s.projects);
    // The text is in the combo before ProjectChanged runs, which picks it up from there and tries
    // to match it to an entry.
    SetDlgItemTextA(dialog, kCollaborationCombo, text.c_str());
    CheckDlgButton(dialog, kConnectCheck, BST_CHECKED);
    ProjectChanged(dialog, s);
}

// Loads a row into the form for updating. The order counts: the collaboration decides which
// structures are offered, the input structure decides the verbs, and the verb can be chosen only
// after that.
void ShowApplication(HWND dialog, ApplicationsState& s, int row) {
    if (s.rows.empty()) return;
    // Arrow keys pass one row too far at the ends. With five rows, -1 becomes 0 and 5 becomes 4.
    row = std::clamp(row, 0, static_cast<int>(s.rows.size()) - 1);
    const ApplicationRow& shown = s.rows[static_cast<size_t>(row)];
    // The row becomes the selected one (the list's focus stays, so that an arrow key the list then
    // handles moves its selection to this same row).
    LVITEMA none{};
    none.stateMask = LVIS_SELECTED;
    // An index of -1 applies the change to all items, which takes away the old selection before
    // the new one is set.
    SendDlgItemMessageA(dialog, kApplicationList, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    LVITEMA selected{};
    selected.stateMask = LVIS_SELECTED;
    selected.state = LVIS_SELECTED;
    SendDlgItemMessageA(dialog, kApplicationList, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&selected));
    s.filling = true;
    SetDlgItemTextA(dialog, kNameEdit, shown.name.c_str());
    SetDlgItemTextA(dialog, s.connected ? kCollaborationCombo : kCollaborationEdit, shown.collaboration.c_str());
    if (s.connected)
        SelectWholeText(Item(dialog, kCollaborationCombo), shown.collaboration, true);
    CollaborationChanged(dialog, s);
    // An application has exactly two links. With any other number the structure boxes keep what
    // CollaborationChanged left in them.
    const FoundHostRecords links = FindHostRecordsByKey(60, 1, shown.key);
    if (links.status == 0 && links.count() == 2 && links.recordSize >= kLinkBytes) {
        // The links may come in either order. The value 1 at byte 12 marks the input, and byte 8
        // holds the structure's key.
        const bool firstIsInput = bytes::load_i32(links.record(0), 12) == 1;
        const int32_t input = bytes::load_i32(links.record(firstIsInput ? 0 : 1), 8);
        const int32_t output = bytes::load_i32(links.record(firstIsInput ? 1 : 0), 8);
        if (SelectKey(Item(dialog, kInputCombo), input)) InputChanged(dialog, s);
        if (SelectKey(Item(dialog, kOutputCombo), output)) OutputChanged(dialog);
    }
    // Chosen last, after InputChanged has refilled the list it has to be in.
    SelectWholeText(Item(dialog, kVerbCombo), shown.verb, true);
    SetDlgItemTextA(dialog, kAddButton, "&Update");
    s.adding = false;
    SetDlgItemTextA(dialog, IDCANCEL, "&Cancel");
    // The designer button is left out, as CollaborationChanged has already set it.
    for (int id : {kClearButton, kAddButton, kDeleteButton, IDOK}) Enable(dialog, id, true);
    s.filling = false;
}

// Empty when nothing is selected, which ValidateForm and OpenProcessDesigner treat as a missing
// verb.
std::string SelectedVerb(HWND dialog) {
    HWND combo = Item(dialog, kVerbCombo);
    const LRESULT at = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (at < 0) return {};
    char text[256] = "";
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    return RightTrimmed(text);
}

// Holds all checks that come before a write and tells the first one that fails. ownKey is the
// application being updated, so keeping its name is not a duplicate; a new one passes -1.
bool ValidateForm(HWND dialog, ApplicationsState& s, int32_t ownKey) {
    const std::string name = TrimmedText(ControlText(dialog, kNameEdit));
    if (name.empty() || name.size() > kNameWidth) {
        ShowObjaraError(dialog, LoadModuleString(9));
        SetFocus(Item(dialog, kNameEdit));
        return false;
    }
    for (int id : {kInputCombo, kOutputCombo}) {
        if (SelectedKey(Item(dialog, id))) continue;
        ShowObjaraError(dialog, LoadModuleString(12));
        SetFocus(Item(dialog, id));
        return false;
    }
    if (SelectedVerb(dialog).empty()) {
        ShowObjaraError(dialog, LoadModuleString(10));
        SetFocus(Item(dialog, kVerbCombo));
        return false;
    }
    const std::string padded = PaddedName(name);
    // The padded name is written back into the edit under the flag, so the name's handler does not
    // take it for typing.
    s.filling = true;
    SetDlgItemTextA(dialog, kNameEdit, padded.c_str());
    s.filling = false;
    const FoundHostRecords found = Applications();
    // Both names are brought to 35 blank-padded characters first, so a stored name that ends in a
    // zero byte equals the same one padded with blanks. Case is ignored: "ORDERS" collides with
    // "Orders". All applications found are compared, also those the list leaves out.
    for (size_t i = 0; found.status == 0 && found.recordSize >= kApplicationBytes && i < found.count(); ++i)
        if (bytes::load_i32(found.record(i), 0) != ownKey && SameTextNoCase(PaddedName(RightTrimmed(RecordName(found.record(i)))), padded)) {
            ShowObjaraError(dialog, LoadModuleString(11));
            return false;
        }
    const std::string collaboration = TrimmedText(CollaborationText(dialog, s));
    if (!collaboration.empty()) {
        char buffer[200] = {};
        char same[200] = {};
        // At most 199 characters are copied into the zeroed buffer, so the text passed on is
        // terminated.
        std::memcpy(buffer, collaboration.data(), std::min<size_t>(collaboration.size(), sizeof buffer - 1));
        int32_t verdict = 0;
        // Results of 0 and 1 let the name through; only a higher one refuses it. An empty
        // collaboration is allowed and is not checked at all.
        if (ValidateJyName(buffer, same, &verdict) > 1) {
            ShowObjaraError(dialog, LoadModuleString(17));
            return false;
        }
    }
    // Built just to learn whether it fits, then dropped. The test belongs here because a note that
    // proves too long later would already have records written around it.
    std::string note;
    if (!BuildCollaborationNote(SelectedVerb(dialog), collaboration, &note)) {
        ShowObjaraError(dialog, "The verb and the collaboration name are too long together: they may have at most " +
                                    std::to_string(kCollaborationNoteMost) + " characters.");
        return false;
    }
    return true;
}

// Host value 2 is set to 0 by InitDialog once the list is filled and to 1 here after a change.
void MarkChanged() { LibraryHost().RequestSetHostValue(2, 1); }

// Writes the application first, then its two links, the note text and the attachment. The
// application's key is fetched at the start because the links and the attachment all refer to it.
bool AddApplication(HWND dialog, ApplicationsState& s) {
    const HostServiceClient& host = LibraryHost();
    const std::string name = PaddedName(TrimmedText(ControlText(dialog, kNameEdit)));
    const std::string collaboration = TrimmedText(CollaborationText(dialog, s));
    uint8_t application[kApplicationBytes] = {};
    const int32_t key = host.RequestNextRepoKey(3);
    bytes::store_i32(application, 0, key);
    std::memcpy(application + 4, name.data(), kNameWidth);
    application[40] = 3;
    bytes::store_i32(application, 59, 1);
    for (size_t at : {84, 125, 200, 201}) application[at] = 1;
    // A key that is zero or negative stops here, before any record is written.
    if (key <= 0 || host.RequestWriteRepoRecord(1, 3, application) != 0) return false;
    bool linked = true;
    // Direction 1 is the input and 2 the output. The number is stored at byte 12, where
    // ShowApplication and UpdateApplication look to tell the two links apart.
    for (int direction : {1, 2}) {
        uint8_t link[kLinkBytes] = {};
        bytes::store_i32(link, 0, host.RequestNextRepoKey(60));
        bytes::store_i32(link, 4, key);
        bytes::store_i32(link, 8, SelectedKey(Item(dialog, direction == 1 ? kInputCombo : kOutputCombo)));
        bytes::store_i32(link, 12, direction);
        link[16] = direction == 1 ? 0 : 1;
        // Once one link has failed, the short circuit keeps the other from being written.
        linked = linked && host.RequestWriteRepoRecord(1, 60, link) == 0;
    }
    std::string note;
    // The result needs no test, as ValidateForm has built a note from the same verb and
    // collaboration and found that it fits.
    BuildCollaborationNote(SelectedVerb(dialog), collaboration, &note);
    const int32_t noteKey = host.RequestStoreNewNoteText(note.c_str());
    if (!linked) return false;
    uint8_t attachment[kAttachmentBytes] = {};
    bytes::store_i32(attachment, 0, host.RequestNextRepoKey(44));
    // Five characters without the terminator; the zeroed buffer supplies it.
    std::memcpy(attachment + 4, "a.exe", 5);
    attachment[260] = 5;
    // Byte 344 leads to the note text and byte 356 back to the application. UpdateApplication and
    // DeleteApplication rely on both to find the text and its owner.
    bytes::store_i32(attachment, 344, noteKey);
    bytes::store_i32(attachment, 356, key);
    if (host.RequestWriteRepoRecord(1, 44, attachment) != 0) return false;
    // The row is added only after the whole set of records is stored. It goes at the end, and
    // ApplyForm has the list sorted afterwards.
    s.rows.push_back(RowFor(key, name));
    MarkChanged();
    return true;
}

// Changes the stored records in place, so the fields not touched here keep their values. row has
// to be a valid index, which ApplyForm checks.
bool UpdateApplication(HWND dialog, ApplicationsState& s, int row) {
    const HostServiceClient& host = LibraryHost();
    const int32_t key = s.rows[static_cast<size_t>(row)].key;
    const std::string name = PaddedName(TrimmedText(ControlText(dialog, kNameEdit)));
    const std::string collaboration = TrimmedText(CollaborationText(dialog, s));
    const std::string verb = SelectedVerb(dialog);
    FoundHostRecords found = FindHostRecordsByKey(3, 0, key);
    if (found.status != 0 || found.count() != 1 || found.recordSize < kApplicationBytes) return false;
    uint8_t* application = found.record(0);
    std::memcpy(application + 4, name.data(), kNameWidth);
    bytes::store_i32(application, 59, 1);
    application[200] = application[201] = 1;
    if (host.RequestWriteRepoRecord(2, 3, application) != 0) return false;
    FoundHostRecords links = FindHostRecordsByKey(60, 1, key);
    if (links.status != 0 || links.count() != 2 || links.recordSize < kLinkBytes) return false;
    // Index of the input link, 0 or 1. The other one is 1 - input, so the pair is handled right in
    // whichever order it was found.
    const size_t input = bytes::load_i32(links.record(0), 12) == 1 ? 0 : 1;
    bytes::store_i32(links.record(input), 8, SelectedKey(Item(dialog, kInputCombo)));
    bytes::store_i32(links.record(1 - input), 8, SelectedKey(Item(dialog, kOutputCombo)));
    if (host.RequestWriteRepoRecord(2, 60, links.record(0)) != 0 || host.RequestWriteRepoRecord(2, 60, links.record(1)) != 0)
        return false;
    std::string note;
    BuildCollaborationNote(verb, collaboration, &note);
    FoundHostRecords attachments = FindHostRecordsByKey(44, 16, key);
    for (size_t i = 0; attachments.status == 0 && attachments.recordSize >= kAttachmentBytes && i < attachments.count(); ++i) {
        uint8_t* attachment = attachments.record(i);
        // Only an attachment that names this application is changed.
        if (bytes::load_i32(attachment, 356) != key) continue;
        const int32_t noteKey = bytes::load_i32(attachment, 344);
        // The old text goes first and the new one is stored under the same key, so the
        // attachment's reference at byte 344 stays right.
        host.RequestDeleteLongText(noteKey, 0);
        host.RequestUpdateNoteText(note.c_str(), noteKey);
        // Clears bytes 4 to 259, so nothing of a longer earlier name is left behind the new one.
        // The byte at 260 is not touched.
        std::memset(attachment + 4, 0, 256);
        std::memcpy(attachment + 4, "a.exe", 5);
        if (host.RequestWriteRepoRecord(2, 44, attachment) != 0) return false;
    }
    // Kept at its old place for now; ShowRows sorts again in case the name has changed.
    s.rows[static_cast<size_t>(row)] = {key, name, collaboration, verb};
    MarkChanged();
    return true;
}

// Returns 0 when the form was stored and -1 otherwise; OK uses the -1 to keep the dialog open.
// Validation stands to the left of &&, so a form that fails it writes nothing.
int32_t ApplyForm(HWND dialog, ApplicationsState& s) {
    bool done = false;
    if (!s.adding) {
        const int row = SelectedApplicationRow(dialog);
        if (row < 0 || row >= static_cast<int>(s.rows.size())) return -1;
        done = ValidateForm(dialog, s, s.rows[static_cast<size_t>(row)].key) && UpdateApplication(dialog, s, row);
    } else {
        done = ValidateForm(dialog, s, -1) && AddApplication(dialog, s);
    }
    if (!done) return -1;
    // Sorting comes first, then the form goes back to add mode, since the row that was selected no
    // longer is.
    ShowRows(dialog, s);
    ClearForm(dialog, s);
    return 0;
}

void DeleteApplication(HWND dialog, ApplicationsState& s) {
    const int row = SelectedApplicationRow(dialog);
    if (row < 0 || row >= static_cast<int>(s.rows.size())) {
        MarkChanged();
        return;
    }
    const HostServiceClient& host = LibraryHost();
    const int32_t key = s.rows[static_cast<size_t>(row)].key;
    // A result other than zero is the number of the message to show, and the application is kept.
    if (const int32_t message = _Call_Check_job_related(ObjaraHostWindow(), key)) {
        host.RequestShowCatalogError(dialog, message, 0);
        return;
    }
    // Zero means that no process was reported. 9999 ends the deletion without a message, and any
    // other value is handed on to message 189, which refuses the deletion.
    const int32_t process = host.RequestScanProcessesForObject(dialog, 4, key);
    if (process == 9999) return;
    if (process != 0) {
        host.RequestShowCatalogError(dialog, 189, process);
        return;
    }
    if (host.RequestAskCatalogOkCancel(dialog, 173, 0) != IDOK) return;
    // Dependent records go first and the application last. The flag carries a failure through the
    // steps, so that the application is not removed once an attachment or a link could not be.
    bool deleted = true;
    FoundHostRecords attachments = FindHostRecordsByKey(44, 16, key);
    for (size_t i = 0; deleted && attachments.status == 0 && attachments.recordSize >= kAttachmentBytes && i < attachments.count(); ++i) {
        // The text is deleted while its key can still be taken from the attachment; the record
        // that holds the key goes next.
        host.RequestDeleteLongText(bytes::load_i32(attachments.record(i), 344), 0);
        deleted = host.RequestWriteRepoRecord(3, 44, attachments.record(i)) == 0;
    }
    FoundHostRecords links = FindHostRecordsByKey(60, 1, key);
    deleted = deleted && links.status == 0 && links.count() == 2 && links.recordSize >= kLinkBytes &&
              host.RequestWriteRepoRecord(3, 60, links.record(0)) == 0 && host.RequestWriteRepoRecord(3, 60, links.record(1)) == 0;
    FoundHostRecords application = FindHostRecordsByKey(3, 0, key);
    deleted = deleted && application.status == 0 && application.count() == 1 &&
              host.RequestWriteRepoRecord(3, 3, application.record(0)) == 0;
    // The row leaves the list only when all the records are gone.
    if (deleted) s.rows.erase(s.rows.begin() + row);
    // Marked also when a step failed, because earlier steps may have removed records already.
    MarkChanged();
    if (deleted) {
        ShowRows(dialog, s);
        ClearForm(dialog, s);
    }
}

// Writes the tables back to the organisation file; a failure is told ("Failed to save file.").
bool WriteBack(HWND dialog) {
    const HostServiceClient& host = LibraryHost();
    bool written = true;
    // The request stands to the left of &&, so a failure with table 3 does not keep 44 and 60 from
    // being written. One failure is still enough to make the result false.
    for (int32_t table : {3, 44, 60}) written = host.RequestWriteRepoRecord(4, table, nullptr) == 0 && written;
    // Notes are kept apart from the three tables and are saved by a request of their own, whose
    // outcome does not enter the result.
    host.RequestSaveOrgTextsTable();
    if (!written) ShowObjaraError(dialog, LoadModuleString(14));
    return written;
}

// Once, when the dialog ends: a Close whose write-back failed keeps the dialog open and its locks.
void ReleaseLocks(ApplicationsState& s) {
    // A second call does nothing, so no handle is released twice.
    if (s.released) return;
    s.released = true;
    for (int i = 0; i < 6; ++i)
        LibraryHost().RequestReleaseRepoTable(s.locks[i], kLockedTables[i].first, kLockedTables[i].second);
}

// After a new collaboration was saved: the projects read again, the project and the collaboration
// shown chosen again where they still are.
void RefreshServerView(HWND dialog, ApplicationsState& s) {
    DeleteComponentList(s.projects);
    s.projects = nullptr;
    if (s.exchange.GetProjects(&s.projects) != 0) {
        s.projects = nullptr;
        ShowObjaraError(dialog, LoadModuleString(4));
        s.connected = false;
        CheckDlgButton(dialog, kConnectCheck, BST_UNCHECKED);
        return;
    }
    HWND projects = Item(dialog, kProjectCombo);
    // The text comes from the control, not from the list just freed, so it can still be used to
    // find the project again.
    const std::string project = ControlText(dialog, kProjectCombo);
    FillProjectCombo(projects, s.projects);
    // Case counts for the project here, while ProjectChanged matches the collaboration without
    // regard to case.
    if (!project.empty()) SelectWholeText(projects, project, false);
    ProjectChanged(dialog, s);
}

// Opens the picked collaboration in the designer. If the name was only typed, a collaboration is
// first built from the form and saved to the server.
void OpenProcessDesigner(HWND dialog, ApplicationsState& s) {
    // Fetched only to see whether the server still answers, and freed at once. The list in the
    // state stays as it is, so the project selected in the box remains valid.
    CJyComponentList* fresh = nullptr;
    if (s.exchange.GetProjects(&fresh) != 0) {
        ShowObjaraError(dialog, LoadModuleString(4));
        return;
    }
    DeleteComponentList(fresh);
    CJyProject* project = SelectedProject(Item(dialog, kProjectCombo));
    if (!project) {
        ShowObjaraError(dialog, LoadModuleString(13));
        return;
    }
    CJyCollaboration* chosen = SelectedComponent<CJyCollaboration>(Item(dialog, kCollaborationCombo));
    // Declared at this level and not in the block below, because chosen may point to it until the
    // end of the function.
    CJyCollaboration built;
    const std::string text = TrimmedText(CollaborationText(dialog, s));
    if (!chosen) {
        if (text.empty()) {
            ShowObjaraError(dialog, LoadModuleString(13));
            return;
        }
        // The same needs as in ValidateForm, without the application's name: the designer works on
        // the collaboration and stores no application.
        if (!SelectedKey(Item(dialog, kInputCombo)) || !SelectedKey(Item(dialog, kOutputCombo))) {
            ShowObjaraError(dialog, LoadModuleString(12));
            return;
        }
        if (SelectedVerb(dialog).empty()) {
            ShowObjaraError(dialog, LoadModuleString(10));
            return;
        }
        int32_t verdict = 0;
        if (ValidateJyName(text.c_str(), "", &verdict) > 1) {
            ShowObjaraError(dialog, LoadModuleString(17));
            return;
        }
        built.Name = text;
        // One port for each direction, both with the chosen verb. The type is the structure's
        // system manager name, the value by which PortStructures and FillStructures later find the
        // structure again.
        for (int direction : {1, 2}) {
            auto* port = new CJyPort;
            port->Name = port->Direction = direction == 1 ? "in" : "out";
            port->Operation = SelectedVerb(dialog);
            port->PortType = SmNameOf(SelectedKey(Item(dialog, direction == 1 ? kInputCombo : kOutputCombo)));
            built.AddPort(port);
        }
        CJyComponentList alone;
        // SaveCollaborations takes a list, so the new collaboration is wrapped in a list of one.
        alone.Add(&built);
        if (s.exchange.SaveCollaborations(project, &alone) != 0) {
            ShowObjaraError(dialog, LoadModuleString(4));
            return;
        }
        ShowServerErrors(dialog, s.exchange);
        chosen = &built;
    }
    if (s.exchange.EditCollaboration(project, chosen) != 0) {
        ShowObjaraError(dialog, LoadModuleString(4));
        return;
    }
    ShowServerErrors(dialog, s.exchange);
    // Needed just for a new collaboration, which the boxes on screen do not know yet.
    if (chosen == &built) RefreshServerView(dialog, s);
}

void RunFields(HWND dialog, ApplicationsState& s) {
    LibraryHost().RequestShowDataFieldsDialogMsg2215(dialog, 1, -1);
    // The fields dialog may have changed the structures, so the structure boxes, the names beside
    // them and the verbs are read again. The selected keys are kept where they still exist.
    CollaborationChanged(dialog, s);
}

// The collaboration's combo box, shown instead of its edit while connected, stands in the edit's
// place: the layout leaves a hidden control where the rows begin.
void PlaceCollaborationCombo(HWND dialog) {
    // Window rectangles are in screen coordinates and MoveWindow wants the dialog's own, hence the
    // conversion. Only the place is taken from the edit; the combo keeps its size.
    RECT edit{}, combo{};
    GetWindowRect(Item(dialog, kCollaborationEdit), &edit);
    GetWindowRect(Item(dialog, kCollaborationCombo), &combo);
    POINT at{edit.left, edit.top};
    ScreenToClient(dialog, &at);
    MoveWindow(Item(dialog, kCollaborationCombo), at.x, at.y, combo.right - combo.left, combo.bottom - combo.top, FALSE);
}

void InitDialog(HWND dialog, ApplicationsState& s) {
    PlaceCollaborationCombo(dialog);
    const HostServiceClient& host = LibraryHost();
    // The locks are taken before the first search, so the list is filled from tables that are
    // already held.
    for (int i = 0; i < 6; ++i) s.locks[i] = host.RequestLockRepoTable(kLockedTables[i].first, kLockedTables[i].second);
    // connected is still true here, so this call sets up the unconnected form.
    ToggleConnection(dialog, s);
    HWND list = Item(dialog, kApplicationList);
    RECT area{};
    GetClientRect(list, &area);
    const char* titles[3] = {"Application", "Collaboration", "Verb"};
    for (int i = 0; i < 3; ++i) {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        // Each of the three columns gets a third of the list's inner width.
        column.cx = (area.right - area.left) / 3;
        column.pszText = const_cast<char*>(titles[i]);
        SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
    FillList(dialog, s);
    // Comes after the filling, so that the value stands for changes made in this dialog from here
    // on.
    host.RequestSetHostValue(2, 0);
    ResetForm(dialog, s);
}

INT_PTR CALLBACK ApplicationsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // Stored before InitDialog runs, because setting up the controls sends notices back here
        // that need the state.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        InitDialog(dialog, *reinterpret_cast<ApplicationsState*>(lParam));
        return TRUE;
    }
    ApplicationsState* s = StateOf(dialog);
    if (!s) return FALSE;
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header || header->idFrom != kApplicationList) return FALSE;
        // The list has set its selection by the time a click is reported. A click beside the rows
        // leaves none, and the form is then cleared for a new application.
        if (header->code == NM_CLICK || header->code == NM_DBLCLK || header->code == NM_RCLICK || header->code == NM_RDBLCLK) {
            const int row = SelectedApplicationRow(dialog);
            if (row < 0) ClearForm(dialog, *s);
            else ShowApplication(dialog, *s, row);
        }
        // The key is reported before the list moves its own selection, so the row to show is
        // worked out as one up or one down. ShowApplication clamps it at both ends.
        if (header->code == LVN_KEYDOWN) {
            const WORD key = reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey;
            const int row = SelectedApplicationRow(dialog);
            if ((key == VK_UP || key == VK_DOWN) && row >= 0) ShowApplication(dialog, *s, key == VK_UP ? row - 1 : row + 1);
        }
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case kNameEdit:
        // Typing a name is what turns the buttons on. Delete is left alone, since it needs a
        // loaded row and not just a name.
        if (code == EN_CHANGE && !s->filling) {
            SetDlgItemTextA(dialog, IDCANCEL, "&Cancel");
            for (int each : {kClearButton, kAddButton, IDOK}) Enable(dialog, each, true);
        }
        return TRUE;
    case kConnectCheck: ToggleConnection(dialog, *s); return TRUE;
    case kProjectCombo:
        if (code == CBN_SELCHANGE) ProjectChanged(dialog, *s);
        return TRUE;
    case kCollaborationCombo:
        // Both picking and typing count, as a typed name may or may not stand for a collaboration
        // in the list.
        if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) CollaborationChanged(dialog, *s);
        return TRUE;
    case kInputCombo:
        if (code == CBN_SELCHANGE) InputChanged(dialog, *s);
        return TRUE;
    case kOutputCombo:
        if (code == CBN_SELCHANGE) OutputChanged(dialog);
        return TRUE;
    case kAddButton: ApplyForm(dialog, *s); return TRUE;
    case kDeleteButton: DeleteApplication(dialog, *s); return TRUE;
    case kClearButton: ClearForm(dialog, *s); return TRUE;
    case kFieldsButton: RunFields(dialog, *s); return TRUE;
    case kDesignerButton: OpenProcessDesigner(dialog, *s); return TRUE;
    case IDOK:
        // OK also applies the form. If that fails the message has been shown, and the dialog stays
        // open with its locks and nothing written back.
        if (ApplyForm(dialog, *s) == -1) return TRUE;
        WriteBack(dialog);
        ReleaseLocks(*s);
        EndDialog(dialog, IDOK);
        return TRUE;
    case IDCANCEL:
        // Close writes back too, since adds, updates and deletes were already made in the tables;
        // it only leaves out what is still in the form.
        if (!WriteBack(dialog)) return TRUE;
        ReleaseLocks(*s);
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

// Verb "Create" and collaboration "Orders" give "verb=Create;collab=Orders", 25 characters;
// without a collaboration the second part is left out. When the text is longer than allowed the
// result is false and *note is not touched.
bool BuildCollaborationNote(const std::string& verb, const std::string& collaboration, std::string* note) {
    std::string text = "verb=" + TrimmedText(verb);
    const std::string trimmed = TrimmedText(collaboration);
    if (!trimmed.empty()) text += ";collab=" + trimmed;
    if (text.size() > kCollaborationNoteMost) return false;
    *note = text;
    return true;
}

// The state outlives the modal call, which is what allows its address to be passed as the dialog's
// parameter.
int32_t RunApplicationsDialog(HWND owner) {
    RegisterApplicationsTemplate();
    ApplicationsState state;
    const INT_PTR result =
        DialogBoxParamA(0, MAKEINTRESOURCE(kApplicationsTemplate), owner, ApplicationsProc, reinterpret_cast<LPARAM>(&state));
    // Sent however the dialog ended, because closing with Cancel keeps the changes made as well.
    LibraryHost().RequestBroadcastChangeNotice('O');
    // Any other result, also the -1 of a dialog that could not be created, is returned as
    // IDCANCEL.
    return result == IDOK ? IDOK : IDCANCEL;
}
