// "PIPPROCESS": the dialog of a sub-process element in an e-commerce process (process kind 5). The
// element names a standard process of the organisation (existing, or new under a typed name), its
// partner role (a code-list entry of kind 15) and shows the partner type that process belongs to. A
// process that an OK attempt created lives only in memory until the store saves it; a later attempt
// closes it unsaved first, as the partner process dialog does.
#include "app/objectpages/decision/single_dialogs.h"

#include "app/objectpages/decision/combo_entries.h"
#include "app/objectpages/process/page_controls.h"
#include "app/objectpages/process_services.h"

#include "app/base/catalogue_names.h"
#include "app/base/message_boxes.h"
#include "app/diagram/model/diagram_model.h"
#include "app/documents/item_names.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/org_services.h"
#include "app/orgdialogs/org_sheets.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace pip_process_impl {

// Runs one modal dialog that edits a sub-process element and binds it to a standard process.
// OpenPipProcessDialog resets the shared state, reads the element, locks both tables and starts
// the dialog; the init step then fills the controls from that state. OK first validates into the
// element and process buffers and only then stores them, so a refused check writes nothing through
// the store step. A process made during validation belongs to the dialog until it is saved or
// closed, and the locks are held until OK closes the dialog, Cancel, or a failed start.
enum : int { kProcessName = 1013, kPartnerRole = 611, kPartnerTypeText = 1005, kRoleListButton = 1030 };

constexpr int32_t kElementTable = 15, kProcessTable = 45;
constexpr size_t kElementBytes = 667, kProcessBytes = 734;
// Byte offsets into the 667-byte element record. The name takes 236 bytes from 12, so it ends at
// 248, before the process key at 273; the role at 551 and the partner type at 555 are adjacent
// 4-byte values.
constexpr size_t kElKey = 4, kElName = 12, kElProcess = 273, kElKind = 350, kElPartnerRole = 551, kElPartnerType = 555;
constexpr size_t kPrKind = 132, kPrName = 141, kPrPartnerType = 634;
constexpr uint8_t kSubProcessKind = 4, kStandardProcessKind = 3;
constexpr int32_t kPartnerRoleList = 15;
// Returned in place of a catalogue number when the user cancelled the question. OkPipProcessDialog
// tests for it before showing any message, so the dialog just stays open.
constexpr int32_t kDeclinedSilently = 400;

// Everything one run of the dialog knows. The two buffers hold whole records, so fields that the
// dialog does not show survive an update of the element.
struct PipProcessState {
    uint8_t element[kElementBytes] = {};
    uint8_t process[kProcessBytes + 2] = {};
    bool existing = false;
    // Set after StorePipProcessElement has returned 0; it decides both the dialog's result and
    // whether the caller gets the key back.
    bool stored = false;
    int32_t previousProcess = 0;   // the process the element named when the dialog opened
    int32_t chosen = 0;            // the process chosen in the list, 0 when a name was typed
    // Kept between OK attempts, so a check that fails after the answer does not make the next OK
    // ask again. A new selection, an edit or Cancel in the question sets it back to -1.
    int32_t question = -1;         // the answer to message 42, -1 not asked
    // Nonzero means the dialog owns this open process and must save it or close it before ending.
    int32_t createdProcess = 0;    // made by the last OK attempt, not saved yet
    // Entry 0 is the element table's lock on index 12, entry 1 the process table's on index 5.
    int32_t locks[2] = {repo_lock::Failed, repo_lock::Failed};
};

// One static state serves every run, so two of these dialogs cannot be open at once.
PipProcessState& PipProcess() {
    static PipProcessState state;
    return state;
}
const win32::ResetRegistration kResetPipProcess([] { PipProcess() = PipProcessState{}; });

// The text of the combo's edit part, cut at 511 characters by the buffer. The zeroed buffer makes
// a failed read an empty string.
std::string ComboText(HWND dialog) {
    char text[512] = {};
    GetDlgItemTextA(dialog, kProcessName, text, sizeof text);
    return text;
}

void SetElementName(const std::string& name) {
    bytes::store_padded(PipProcess().element, kElName, 236, name);
}

// Static 1005: the organisation unit (partner type) that the process in the buffer belongs to.
void ShowPartnerType(HWND dialog) {
    char name[300] = {};
    const int32_t unit = bytes::load_i32(PipProcess().process, kPrPartnerType);
    // Key 0 means no unit: the name stays empty and the static is cleared, which is how an edited
    // name wipes the former partner type.
    if (unit != 0) GetRepoItemName(2, unit, name, 0);
    SetDlgItemTextA(dialog, kPartnerTypeText, TrimmedText(name).c_str());
}

// The process's record into the buffer: from its open copy, else from table 45.
void LoadChosenProcessRecord(int32_t key) {
    PipProcessState& s = PipProcess();
    // Clearing first keeps bytes of the process looked at before from mixing with this one;
    // TakeTypedProcess later relies on the key and kind found here.
    std::memset(s.process, 0, sizeof s.process);
    bytes::store_i32(s.process, 0, key);
    // The open copy comes first because it can hold changes not saved yet, and a process just
    // created by OK has no stored record at all. A nonzero result means there is no open copy to
    // use.
    if (ReadOpenProcessRecord(key, s.process) != 0) ReadFirstStoredRecord(kProcessTable, 0, key, s.process, kProcessBytes);
}

// Closes unsaved the process that an earlier OK attempt created; the current process stays current.
void DiscardCreatedProcess() {
    PipProcessState& s = PipProcess();
    if (s.createdProcess == 0) return;
    {
        CurrentProcessGuard guard;
        CloseProcess(s.createdProcess);
    }
    // Makes a second call harmless: OK comes through here once before validating and again after
    // storing.
    s.createdProcess = 0;
}

// Resetting the combo also drops its selection, so callers select the role again afterwards.
// Without an installed filler the combo stays empty.
void FillRoles(HWND dialog) {
    SendDlgItemMessageA(dialog, kPartnerRole, CB_RESETCONTENT, 0, 0);
    if (InstalledSingleDialogFillers().loadTable6ComboByKey)
        InstalledSingleDialogFillers().loadTable6ComboByKey(dialog, kPartnerRoleList, kPartnerRole, 1);
}

// The combos are filled before anything is selected, because the selection searches the entries'
// item data.
void InitPipProcessDialog(HWND dialog) {
    PipProcessState& s = PipProcess();
    SetViewChangesPending(false);
    SetDlgItemTextA(dialog, kPartnerTypeText, "");
    SendDlgItemMessageA(dialog, kProcessName, CB_RESETCONTENT, 0, 0);
    // The fifth argument, 0, leaves the current process out of the list. A typed name can still
    // lead to it, which is why validation compares the keys again.
    if (InstalledSingleDialogFillers().loadProcessCombo)
        InstalledSingleDialogFillers().loadProcessCombo(dialog, kStandardProcessKind, 0, kProcessName, 0, 0);
    FillRoles(dialog);
    // A new element has nothing to select and leaves the partner type blank.
    if (!s.existing) return;
    s.previousProcess = bytes::load_i32(s.element, kElProcess);
    SelectComboEntryByData(dialog, kProcessName, s.previousProcess);
    SelectComboEntryByData(dialog, kPartnerRole, bytes::load_i32(s.element, kElPartnerRole));
    if (s.previousProcess == 0) return;
    s.chosen = s.previousProcess;
    LoadChosenProcessRecord(s.previousProcess);
    // The process is the source of the partner type, so the value in the element is renewed from
    // it, as validation does once more on OK.
    bytes::store_i32(s.element, kElPartnerType, bytes::load_i32(s.process, kPrPartnerType));
    ShowPartnerType(dialog);
}

// A typed name: an open or stored process of that name and kind, the previous process kept under
// the new name, or a new process made for the element. 0 or the code that keeps the dialog open.
int32_t TakeTypedProcess(HWND dialog) {
    PipProcessState& s = PipProcess();
    bool keepPrevious = false;
    const std::string typed = TrimmedText(ComboText(dialog));
    // The question makes sense just when the element had a process at opening and that process
    // still exists; otherwise the typed name goes straight to the lookup.
    if (s.previousProcess != 0 && ProcessExists(s.previousProcess)) {
        if (s.question == -1)
            s.question = ShowRenameQuestion(dialog, "process", TrimmedText(catalogue_names::ProcessName(s.previousProcess)), typed);
        if (s.question == IDCANCEL) {
            // Forgetting the cancelled answer lets the next OK ask again.
            s.question = -1;
            return kDeclinedSilently;
        }
        keepPrevious = s.question == mess_button::Update;
    }
    if (typed.empty()) return 2;
    // The limit is 35 characters although the name fields hold 236 bytes: 35 pass, 36 return
    // message 3.
    if (typed.size() > 35) return 3;
    const std::string padded = bytes::pad_text(typed, 35);
    SetDlgItemTextA(dialog, kProcessName, padded.c_str());
    // With the Update answer the element keeps its process key and takes the typed name; nothing
    // is looked up or created.
    if (keepPrevious) {
        s.chosen = s.previousProcess;
        SetElementName(typed);
        return 0;
    }
    // An edit leaves kind 3 in the buffer, and a buffer without a kind falls back to 3 as well.
    const uint8_t kind = s.process[kPrKind] != 0 ? s.process[kPrKind] : kStandardProcessKind;
    // The key of the process in the buffer, which both lookups must skip. After an edit the buffer
    // was cleared, so this is 0 and no stored process is skipped.
    const int32_t self = bytes::load_i32(s.process, 0);
    // Open processes are searched before table 45, since an open one may carry a name that has not
    // been saved.
    const int32_t open = FindOpenProcessByName(bytes::pad_text(typed, 235).c_str(), self);
    uint8_t other[kProcessBytes] = {};
    bool found = false;
    if (open != 0 && ReadOpenProcessRecord(open, other) == 0) {
        // A process of another kind already has this name; the dialog refuses it instead of
        // binding to it or making a second one.
        if (other[kPrKind] != kind) return 317;
        std::memcpy(s.process, other, kProcessBytes);
        found = true;
    } else {
        std::vector<std::vector<uint8_t>> named;
        // The search key is the name padded to 235 characters plus a closing zero byte.
        char key[236] = {};
        std::memcpy(key, bytes::pad_text(typed, 235).data(), 235);
        {
            // The records are copied into `named`, so the lock need last no longer than the
            // search.
            RepoTableLock lock(kProcessTable, 5);
            if (!lock.failed()) FindRecords(kProcessTable, 5, key, named);
        }
        for (const auto& r : named) {
            // Records too short to copy and the buffer's own process are passed over; the first
            // one left decides, by its kind, between binding and message 317.
            if (r.size() < kProcessBytes || bytes::load_i32(r.data(), 0) == self) continue;
            if (r[kPrKind] != kind) return 317;
            std::memcpy(s.process, r.data(), kProcessBytes);
            found = true;
            break;
        }
    }
    bytes::store_padded(s.process, kPrName, 236, typed);
    SetElementName(typed);
    if (found) {
        s.chosen = bytes::load_i32(s.process, 0);
        return 0;
    }
    // Checked before anything is created, so a closed or read-only organisation leaves no process
    // to clean up.
    if (!Organisation().open || Organisation().readOnly) return 112;
    // The element handed over must already carry its kind and the typed name; the kind is set
    // again because a stored record may have overwritten the one set at opening.
    s.element[kElKind] = kSubProcessKind;
    const int32_t created = CreateSubProcessForElement(s.element);
    if (created == 0) return 112;
    // Noted at once, so that whatever check fails next, the following OK or Cancel closes the
    // process.
    s.createdProcess = created;
    s.chosen = created;
    // Brings the new process's partner type into the buffer, from which validation copies it to
    // the element.
    LoadChosenProcessRecord(created);
    return 0;
}

// Reads and checks the dialog into the element: 0, or the catalogue number that keeps it open (400
// after a cancelled question).
int32_t ValidatePipProcessDialog(HWND dialog) {
    PipProcessState& s = PipProcess();
    // A process that an earlier attempt created is closed before this one decides again.
    DiscardCreatedProcess();
    const std::string text = TrimmedText(ComboText(dialog));
    if (text.empty()) return 91;
    std::string picked;
    int32_t key = 0;
    // Splits an entry chosen from the list from a typed name. The first is bound by its key
    // without a question, the second goes through TakeTypedProcess.
    if (ComboPickedUnchanged(dialog, kProcessName, &key)) {
        SelectedComboEntry(dialog, kProcessName, &picked, nullptr);
        picked = TrimmedText(picked);
        // A listed name is cut to 70 characters, so one of 90 loses its last 20; the limit of 35
        // applies to typed names.
        if (picked.size() > 70) picked.resize(70);
        if (picked.empty()) return 2;
        s.chosen = key;
        LoadChosenProcessRecord(key);
        bytes::store_padded(s.process, kPrName, 236, picked);
        SetElementName(picked);
    } else {
        s.chosen = 0;
        if (const int32_t code = TakeTypedProcess(dialog)) return code;
    }
    bytes::store_i32(s.element, kElProcess, s.chosen);
    // A process must not contain itself as a sub-process.
    if (s.chosen == CurrentProcessId()) return 166;
    std::vector<std::vector<uint8_t>> users;
    // A process may be named by one element of this kind. The element's own record is told apart
    // by its key: element 50 may keep its process, but finding element 51 on it returns 4. For a
    // new element with key 0, a stored one of the same kind refuses.
    FindRecordsLocked(kElementTable, 12, s.chosen, users);
    for (const auto& r : users) {
        if (r.size() >= kElementBytes && r[kElKind] == s.element[kElKind] &&
            bytes::load_i32(r.data(), kElKey) != bytes::load_i32(s.element, kElKey))
            return 4;
    }
    int32_t role = 0;
    // With no role selected the role already in the element stays, so leaving the combo alone does
    // not erase it.
    if (SelectedComboEntry(dialog, kPartnerRole, nullptr, &role) && role > 0) bytes::store_i32(s.element, kElPartnerRole, role);
    bytes::store_i32(s.element, kElPartnerType, bytes::load_i32(s.process, kPrPartnerType));
    return 0;
}

// The element, its partner-role records, and a process the dialog made: 0 or the failing status.
int32_t StorePipProcessElement() {
    PipProcessState& s = PipProcess();
    const int32_t key = bytes::load_i32(s.element, kElKey);
    int32_t status = 0;
    if (s.existing) {
        status = WriteRepoRecordLocked(repo_write::Update, kElementTable, s.element);
        if (status == 0) status = UpdatePartnerRoleValues(key);
    } else {
        // Nothing has been written yet when no key is to be had. The key goes into the record
        // before the Add, and a failed Add puts the former one back.
        const int32_t next = NextRepoKey(kElementTable);
        if (next == 0) return repo_status::NoMemory;
        bytes::store_i32(s.element, kElKey, next);
        status = WriteRepoRecordLocked(repo_write::Add, kElementTable, s.element);
        if (status == 0) s.existing = true;
        else bytes::store_i32(s.element, kElKey, key);
    }
    if (status != 0) return status;
    // The element is written first and the process it names is saved after it. The key is cleared
    // before saving so that DiscardCreatedProcess does not close the same process again, whatever
    // the save returns.
    if (s.createdProcess != 0) {
        const int32_t created = s.createdProcess;
        s.createdProcess = 0;
        return SaveAndCloseProcess(created);
    }
    const int32_t now = bytes::load_i32(s.element, kElProcess);
    // The partner-role records were made for the former process. Going from process 12 to 20
    // deletes them; an element that had no process, or still names 12, skips this.
    if (s.previousProcess != 0 && s.previousProcess != now) return DeletePartnerRoleRecords(bytes::load_i32(s.element, kElKey));
    return 0;
}

// Releases in the reverse order of locking and marks both entries as not held.
void ReleasePipProcessTables() {
    PipProcessState& s = PipProcess();
    ReleaseRepoTable(s.locks[1], kProcessTable, 5);
    ReleaseRepoTable(s.locks[0], kElementTable, 12);
    s.locks[0] = s.locks[1] = repo_lock::Failed;
}

// A failed check keeps the dialog open with the focus on the name, whereas a failed store reports
// its status and closes the dialog as cancelled.
void OkPipProcessDialog(HWND dialog) {
    PipProcessState& s = PipProcess();
    const int32_t code = ValidatePipProcessDialog(dialog);
    if (code == kDeclinedSilently) return;
    if (code != 0) {
        ShowCatalogError(dialog, code, 0);
        SetFocus(GetDlgItem(dialog, kProcessName));
        return;
    }
    const int32_t status = StorePipProcessElement();
    if (status != 0) {
        ShowCatalogError(dialog, 0, status);
    } else {
        s.stored = true;
        SetViewChangesPending(true);
        BroadcastChangeNotice('P');
    }
    // After a store that reached the saving step this does nothing. When writing the element
    // failed, it closes the process that no element names.
    DiscardCreatedProcess();
    ReleasePipProcessTables();
    EndDialog(dialog, s.stored ? IDOK : IDCANCEL);
}

// Button 1030: the partner roles' code list; the role that was selected stays selected.
void RunRoleList(HWND dialog) {
    int32_t role = 0;
    // The key is remembered because refilling the combo below loses the selection.
    SelectedComboEntry(dialog, kPartnerRole, nullptr, &role);
    const ProcessPageSheets& sheets = InstalledProcessPageSheets();
    if (!sheets.showCodeListDialog) {
        ShowNotAvailable(dialog, "The partner role list");
        return;
    }
    sheets.showCodeListDialog(kPartnerRoleList, dialog, 0);
    FillRoles(dialog);
    SelectComboEntryByData(dialog, kPartnerRole, role);
}

INT_PTR PipProcessCommand(HWND dialog, WPARAM wParam) {
    PipProcessState& s = PipProcess();
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id) {
    case kProcessName:
        if (code == CBN_SELCHANGE) {
            int32_t key = 0;
            // The answer was given for the former text, so a new choice must be asked about
            // afresh.
            s.question = -1;
            if (SelectedComboEntry(dialog, kProcessName, nullptr, &key)) LoadChosenProcessRecord(key);
            ShowPartnerType(dialog);
        } else if (code == CBN_EDITCHANGE) {
            s.question = -1;
            // Typed text no longer stands for the process loaded before. Clearing the buffer
            // blanks the partner type and resets the key to 0, so the lookup on OK may also find
            // that earlier process by name.
            std::memset(s.process, 0, sizeof s.process);
            s.process[kPrKind] = kStandardProcessKind;
            ShowPartnerType(dialog);
        }
        return TRUE;
    case kRoleListButton: RunRoleList(dialog); return TRUE;
    case IDOK: OkPipProcessDialog(dialog); return TRUE;
    case IDCANCEL:
        // A failed OK may have left a process open. The window's close button arrives here too,
        // since the default dialog procedure turns it into IDCANCEL.
        DiscardCreatedProcess();
        ReleasePipProcessTables();
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default: return FALSE;
    }
}

// The captions have id -1 because no code addresses them; the partner type static needs its own id
// for ShowPartnerType.
const DialogItem kPipProcessItems[] = {
    {.id = -1, .kind = "Static", .caption = "Process"},
    {.id = kProcessName, .kind = "ComboBox", .style = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, .cx = 180, .cy = 120},
    {.id = -1, .kind = "Static", .caption = "E-Commerce Role"},
    {.id = kPartnerRole, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .cx = 180, .cy = 120},
    {.id = -1, .kind = "Static", .caption = "Partner Type"},
    {.id = kPartnerTypeText, .kind = "Static", .caption = "", .cx = 180},
    {.id = kRoleListButton, .kind = "Button", .caption = "&S.Chain Role", .style = BS_PUSHBUTTON},
    {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON},
};

}  // namespace pip_process_impl

INT_PTR PipProcessDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    using namespace pip_process_impl;
    switch (message) {
    // TRUE lets Windows give the focus to the first control that can take it.
    case WM_INITDIALOG: InitPipProcessDialog(dialog); return TRUE;
    case WM_COMMAND: return PipProcessCommand(dialog, wParam);
    default: return FALSE;
    }
}

// Must run before the dialog is started by name. The items are a static array, so the pointer kept
// in the template stays valid.
void RegisterPipProcessTemplate(HINSTANCE instance) {
    DialogTemplate t;
    t.caption = "E-Commerce Process Object";
    t.items = pip_process_impl::kPipProcessItems;
    t.count = std::size(pip_process_impl::kPipProcessItems);
    RegisterDialogTemplate(instance, "PIPPROCESS", t);
}

int32_t OpenPipProcessDialog(HWND owner, int32_t* elementKey) {
    using namespace pip_process_impl;
    PipProcessState& s = PipProcess();
    s = PipProcessState{};
    s.element[kElKind] = kSubProcessKind;
    const int32_t key = elementKey ? *elementKey : 0;
    bytes::store_i32(s.element, kElKey, key);
    if (key != 0) {
        std::vector<std::vector<uint8_t>> found;
        // A key without a full record leaves `existing` false, and OK then adds the element under
        // a new key.
        if (FindRecordsLocked(kElementTable, 1, key, found) && !found.empty() && found.front().size() >= kElementBytes) {
            std::memcpy(s.element, found.front().data(), kElementBytes);
            s.existing = true;
        }
    }
    s.locks[0] = LockRepoTable(kElementTable, 12);
    s.locks[1] = LockRepoTable(kProcessTable, 5);
    RegisterPipProcessTemplate(GetModuleHandle(nullptr));
    // -1 means the dialog never ran, so neither OK nor Cancel has released the tables.
    if (DialogBoxParamA(GetModuleHandle(nullptr), "PIPPROCESS", owner, PipProcessDlgProc, 0) == -1) {
        MessageBoxA(owner, "Can't load dialog box!\n", nullptr, MB_OK);
        ReleasePipProcessTables();
    }
    if (s.stored) {
        // A new element got its key while being stored; this is how the caller learns it.
        if (elementKey) *elementKey = bytes::load_i32(s.element, kElKey);
        SetDialogChanged(CurrentDiagramWindow());
    }
    // The same value on every path: success shows in the key and in the changed diagram window,
    // not in the result.
    return -1;
}
