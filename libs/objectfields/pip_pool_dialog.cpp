// The partner interface pool dialog over the list dialog frame. Departures from the frame: the names
// are unique over the phis of every kind; clicking the entry already shown keeps the edits; no
// broadcast. Updates are carried into the open processes.
#include "libs/objectfields/pip_pool_dialog.h"

#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/phis_dialog.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// Lets the user add, change and delete the records of host table 12 that carry one kind byte.
// RunPipPoolDialog resets the single static state and runs PipsProc, whose commands share one
// record buffer in the frame: selecting fills it and the edit fields, ValidatePip writes the
// fields back into it, and SavePip hands it to the host. A zero key in that buffer means no stored
// record is loaded. The table locks must be held before the list is filled, and ClosePips writes
// the tables back when host value 1 is non-zero.
constexpr const char* kPipTemplate = "PIPPOOL";

namespace pip_rec {
constexpr size_t kBytes = 122, key = 0, name = 4, abbreviation = 40, abbreviation_width = 9, note = 102, kind = 106;
}

namespace pipctl {
constexpr int kAbbreviation = 451, kListLabel = 285;
}

constexpr int32_t kPipTable = 12;
constexpr int32_t kPipKeyIndex = 0, kPipNameIndex = 1;
constexpr int32_t kPipWriteAdd = 1, kPipWriteUpdate = 2, kPipWriteDelete = 3;
constexpr int32_t kPipObjectKind = 1;
constexpr uint8_t kPipKind = 17, kPipInteractionKind = 18;
constexpr int32_t kPipNotFound = 23;
// Reads up to 70 characters though 8 are allowed, so that an overlong entry reaches the length
// check instead of being cut to fit unnoticed.
constexpr size_t kPipAbbreviationChars = 8, kPipAbbreviationRead = 70;
constexpr int kPipNameWidth = 35;

constexpr int32_t kPipNothingSelected = 20;
constexpr int32_t kPipNameTooLong = 3;
constexpr int32_t kPipNameTaken = 4;
constexpr int32_t kPipAbbreviationTooLong = 102;
constexpr int32_t kPipConfirmDelete = 173;

const ListTableLock kPipLocks[] = {{12, 0}, {12, 1}};
constexpr int32_t kPipFrames[] = {401, 704, 450, 451};

const DialogItem kPipItems[] = {
    {.id = 285, .kind = "Static", .caption = "PIP lis&t", .x = 7, .y = 7, .cx = 120, .cy = 8},
    {.id = 401, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 17, .cx = 120, .cy = 110},
    {.id = 105, .kind = "Static", .caption = "&Name", .x = 135, .y = 9, .cx = 60, .cy = 8},
    {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 198, .y = 7, .cx = 137, .cy = 12},
    {.id = 101, .kind = "Static", .caption = "Abbreviation", .x = 135, .y = 25, .cx = 60, .cy = 8},
    {.id = 451, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 198, .y = 23, .cx = 60, .cy = 12},
    {.id = 991, .kind = "Button", .caption = "&Notes", .style = BS_PUSHBUTTON, .x = 273, .y = 45, .cx = 62, .cy = 14},
    {.id = 402, .kind = "Button", .caption = "Ne&xt", .style = BS_PUSHBUTTON, .x = 135, .y = 95, .cx = 62, .cy = 14},
    {.id = 1, .kind = "Button", .caption = "&New", .style = BS_PUSHBUTTON, .x = 204, .y = 95, .cx = 62, .cy = 14},
    {.id = 404, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON, .x = 273, .y = 95, .cx = 62, .cy = 14},
    {.id = 407, .kind = "Button", .caption = "&OK", .style = BS_PUSHBUTTON, .x = 204, .y = 113, .cx = 62, .cy = 14},
    {.id = 2, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 273, .y = 113, .cx = 62, .cy = 14},
};

struct PipDialogState {
    ListDialogFrame frame;
    uint8_t kind = kPipKind;
};

// One function-local instance serves the window procedure and the helpers, which get no state
// pointer; a second run inside the first would overwrite it.
PipDialogState& Pips() {
    static PipDialogState state;
    return state;
}

uint8_t* PipBytes() { return Pips().frame.record.data(); }

std::string PipHostString(int32_t id) {
    char text[64] = {};
    LibraryHost().RequestLoadShortString(id, text);
    return text;
}

void FillPipList() { FillListFromTable12ByKind(Pips().frame.dialog, Pips().kind); }

void ClearPip(HWND dialog) {
    PipDialogState& s = Pips();
    SetDlgItemTextA(dialog, list_ctl::kName, "");
    SetDlgItemTextA(dialog, pipctl::kAbbreviation, "");
    // Zeroing the whole buffer also drops the key and the note id, so a following save cannot
    // carry them into a new record.
    std::fill(s.frame.record.begin(), s.frame.record.end(), uint8_t{0});
    ClearListNotes(s.frame);
}

BOOL OpenPips(HWND dialog) {
    PipDialogState& s = Pips();
    s.frame.dialog = dialog;
    SetListChanged(0);
    s.frame.locks.assign(std::begin(kPipLocks), std::end(kPipLocks));
    if (int32_t failure = AcquireListDialog(s.frame, true)) {
        LibraryHost().RequestShowCatalogError(dialog, 0, failure);
        EndDialog(dialog, 1);
        return TRUE;
    }
    const std::string label = PipHostString(s.kind == kPipKind ? 1621 : 1622);
    SetDlgItemTextA(dialog, pipctl::kListLabel, (label + " lis&t").c_str());
    s.frame.objectName = PipHostString(1621);
    for (int hidden : {704, 104})
        if (HWND item = GetDlgItem(dialog, hidden)) ShowWindow(item, SW_HIDE);
    ClearPip(dialog);
    SetFocus(GetDlgItem(dialog, list_ctl::kName));
    EnterListAddMode(s.frame);
    FillPipList();
    return TRUE;
}

// The entry already shown keeps the edits in the detail.
void SelectPip(HWND dialog) {
    PipDialogState& s = Pips();
    const int32_t key = LibraryHost().RequestGetListSelKey(dialog, list_ctl::kList);
    // With key 7 in the buffer, a second click on entry 7 returns here; after New the buffer key
    // is 0, so the same click loads the record again.
    if (key != 0 && key == s.frame.recordKey()) return;
    // Must come before SelectListRecord, which fills the buffer this empties; if that fails, the
    // detail stays blank.
    ClearPip(dialog);
    if (!SelectListRecord(s.frame, kPipKeyIndex)) return;
    const uint8_t* r = PipBytes();
    s.frame.noteTextId = bytes::load_i32(r, pip_rec::note);
    SetDlgItemTextA(dialog, list_ctl::kName, bytes::load_text(r, pip_rec::name, kListNameBytes).c_str());
    SetDlgItemTextA(dialog, pipctl::kAbbreviation, bytes::load_text(r, pip_rec::abbreviation, pip_rec::abbreviation_width).c_str());
}

// Returns 0 or a message number, and names the control to focus. Fields go into the buffer as they
// pass, so after a later failure it may already hold the new name although nothing has been
// stored.
int32_t ValidatePip(HWND dialog, int* focus) {
    PipDialogState& s = Pips();
    uint8_t* r = PipBytes();
    *focus = list_ctl::kName;
    if (s.frame.addFlag == 0 && s.frame.recordKey() == 0) return kPipNothingSelected;
    char padded[kListNameBytes] = {};
    if (int32_t error = ReadListName(dialog, kPipNameTooLong, padded)) return error;
    bytes::store_padded(r, pip_rec::name, kListNameBytes, std::string(padded, kPipNameWidth));
    // Unique over the phis of every kind.
    if (IsListNameTaken(kPipTable, kPipNameIndex, padded, s.frame.recordKey())) return kPipNameTaken;
    char typed[kPipAbbreviationRead + 1] = {};
    GetDlgItemTextA(dialog, pipctl::kAbbreviation, typed, sizeof typed);
    std::string abbreviation = TrimmedText(typed);
    if (abbreviation.size() > kPipAbbreviationChars) {
        *focus = pipctl::kAbbreviation;
        return kPipAbbreviationTooLong;
    }
    // Padded to full width: "AB" becomes AB and six spaces, and an empty entry eight spaces. Nine
    // characters were refused above.
    abbreviation.resize(kPipAbbreviationChars, ' ');
    bytes::store_text(r, pip_rec::abbreviation, pip_rec::abbreviation_width, abbreviation);
    // A new record has a zero kind byte after ClearPip; without this it would not appear in the
    // list, which is filtered by kind.
    r[pip_rec::kind] = s.kind;
    return 0;
}

int32_t SavePip(HWND) {
    PipDialogState& s = Pips();
    uint8_t* r = PipBytes();
    int32_t textId = bytes::load_i32(r, pip_rec::note);
    // The notes are saved first because the record stores their text id; if that fails, the record
    // is not written.
    if (const int32_t status = SaveListNotes(s.frame, &textId)) return status;
    bytes::store_i32(r, pip_rec::note, textId);
    if (s.frame.addFlag == 0) return LibraryHost().RequestWriteRepoRecord(kPipWriteUpdate, kPipTable, r);
    bytes::store_i32(r, pip_rec::key, LibraryHost().RequestNextRepoKey(kPipTable));
    const int32_t status = LibraryHost().RequestWriteRepoRecord(kPipWriteAdd, kPipTable, r);
    // A retry adds again.
    if (status != 0) bytes::store_i32(r, pip_rec::key, 0);
    return status;
}

void PropagatePip(int32_t key) {
    HCURSOR previous = SetCursor(LoadCursorA(0, IDC_WAIT));
    LibraryHost().RequestPropagateObjectChangeToOpenProcesses(kPipObjectKind, key);
    SetCursor(previous);
}

void NextPip(HWND dialog) {
    PipDialogState& s = Pips();
    const bool update = s.frame.addFlag == 0;
    if (!CheckAndSaveListRecord(dialog, ValidatePip, SavePip)) return;
    // The key is taken while the buffer still holds the saved record, before AfterListSave moves
    // on.
    if (update) PropagatePip(s.frame.recordKey());
    SetListChanged(1);
    AfterListSave(s.frame, false, FillPipList);
}

void OkPip(HWND dialog) {
    PipDialogState& s = Pips();
    const bool update = s.frame.addFlag == 0;
    if (!CheckAndSaveListRecord(dialog, ValidatePip, SavePip)) return;
    if (update) PropagatePip(s.frame.recordKey());
    SetListChanged(1);
    // Closes through the Cancel command so that the table write, the notice and the release have
    // one path. The record is already saved; if the write-back fails, the dialog stays open.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kCancel, 0), 0);
}

void DeletePip(HWND dialog) {
    PipDialogState& s = Pips();
    const int32_t key = s.frame.recordKey();
    if (key == 0) {
        LibraryHost().RequestShowCatalogError(dialog, kPipNothingSelected, 0);
        return;
    }
    if (!ListObjectFreeOfProcesses(dialog, kPipObjectKind, key)) return;
    if (LibraryHost().RequestAskCatalogOkCancel(dialog, kPipConfirmDelete, 0) != IDOK) return;
    // The stored record is read again because the buffer may hold edits from a failed check.
    FoundHostRecords stored = FindHostRecordsByKey(kPipTable, kPipKeyIndex, key);
    int32_t status = stored.status;
    // No match, or a record too short to hold all fields, counts as not found: 100 bytes, for
    // instance, would end before the note id at 102.
    if (status == 0 && (stored.count() == 0 || stored.recordSize < pip_rec::kBytes)) status = kPipNotFound;
    if (status == 0) status = LibraryHost().RequestWriteRepoRecord(kPipWriteDelete, kPipTable, stored.record(0));
    if (status == 0) {
        // The text goes after its record, and a note id of 0 means there is none to delete.
        if (const int32_t textId = bytes::load_i32(stored.record(0), pip_rec::note)) status = DeleteListNotes(s.frame, textId);
    }
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return;
    }
    SetListChanged(1);
    AfterListSave(s.frame, false, FillPipList);
    SetFocus(GetDlgItem(dialog, list_ctl::kName));
}

void ClosePips(HWND dialog) {
    PipDialogState& s = Pips();
    // Next and Delete have already changed the table, so Cancel does not undo them. When host
    // value 1 is non-zero both tables are written, the texts only after the first succeeds; a
    // failure leaves the dialog open with its locks.
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        int32_t status = LibraryHost().RequestWriteRepoTable(kPipTable);
        if (status == 0) status = LibraryHost().RequestSaveOrgTextsTable();
        if (status != 0) {
            LibraryHost().RequestShowCatalogError(dialog, 0, status);
            return;
        }
    }
    LibraryHost().RequestBroadcastChangeNotice('O');
    ReleaseListDialog(s.frame);
    EndDialog(dialog, 1);
}

BOOL PipsCommand(HWND dialog, int id, int code) {
    PipDialogState& s = Pips();
    // While frame.notes is 0 every command is swallowed as handled, Cancel included.
    if (s.frame.notes == 0) return TRUE;
    if (code == EN_CHANGE) {
        UpdateListButtons(s.frame);
        return TRUE;
    }
    switch (id) {
    case list_ctl::kList:
        if (code == LBN_SELCHANGE) SelectPip(dialog);
        return TRUE;
    case list_ctl::kNew:
        ClearPip(dialog);
        EnterListAddMode(s.frame);
        return TRUE;
    case list_ctl::kNext: NextPip(dialog); return TRUE;
    case list_ctl::kOk: OkPip(dialog); return TRUE;
    case list_ctl::kDelete: DeletePip(dialog); return TRUE;
    case list_ctl::kNotes: {
        const std::string label = PipHostString(1621);
        ShowListNotes(s.frame, label.c_str(), 0, false);
        return TRUE;
    }
    case list_ctl::kCancel: ClosePips(dialog); return TRUE;
    default: return FALSE;
    }
}

INT_PTR PipsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OpenPips(dialog);
    case WM_PAINT:
        PaintListDialog(dialog, kPipFrames, static_cast<int32_t>(std::size(kPipFrames)));
        return TRUE;
    // The result is the brush itself, which Windows takes directly from a dialog procedure for
    // these messages, so it must not be reduced to TRUE.
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(dialog, message, wParam);
    case WM_COMMAND: return PipsCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_MENUCHAR: return HandleListMnemonic(dialog, wParam) ? TRUE : FALSE;
    default: return FALSE;
    }
}

}  // namespace

int32_t RunPipPoolDialog(HWND owner, int32_t id, int32_t*) {
    // Must precede DialogBoxParamA, which runs WM_INITDIALOG and the whole dialog before it
    // returns; it drops the record and mode of an earlier run.
    Pips() = PipDialogState{};
    PipDialogState& s = Pips();
    s.kind = id != 0 ? kPipKind : kPipInteractionKind;
    s.frame.table = kPipTable;
    s.frame.record.assign(pip_rec::kBytes, 0);
    DialogTemplate tpl{};
    tpl.caption = "PIP";
    tpl.cx = 342;
    tpl.cy = 134;
    tpl.items = kPipItems;
    tpl.count = std::size(kPipItems);
    RegisterDialogTemplate(FieldsModule().instance, kPipTemplate, tpl);
    DialogBoxParamA(FieldsModule().instance, kPipTemplate, owner, PipsProc,
                    static_cast<LPARAM>(MAKELONG(0, static_cast<WORD>(id))));
    // Also covers a run that ended without ClosePips, such as a failed lock; after a normal close
    // this is the second release.
    ReleaseListDialog(s.frame);
    return 1;
}
