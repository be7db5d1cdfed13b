// The events list dialog over the list dialog frame. Departures from the frame: OK, Next and Delete are
// hidden at open (Enter saves through the default OK); the description is the general note of the
// event's text; a new event takes the next free event number, which the filters store.
#include "libs/objectfields/events_list_dialog.h"

#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/notes_pages.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/calendar/notes_block.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/notesxml/notes_xml.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr const char* kEventListTemplate = "EVENTLIST";
constexpr const char* kEventNotesLabel = "EVENT";

namespace event_rec {
// Offsets into the packed 69-byte record. The key at 1 and the number at 41 are not aligned, so
// integers must go through the bytes:: helpers and not through a cast pointer.
constexpr size_t kBytes = 69, kind = 0, key = 1, code = 5, number = 41, note = 50;
}

namespace eventctl {
constexpr int kDescription = 260;
}

constexpr int32_t kEventTable = 6;
// The index picks what a lookup searches by: 0 the kind byte, 1 the record key, 2 the padded code.
// kEventLocks names the same three as {table, index} pairs.
constexpr int32_t kEventKindIndex = 0, kEventKeyIndex = 1, kEventCodeIndex = 2;
constexpr uint8_t kEventKind = 16;
constexpr int32_t kEventWriteAdd = 1, kEventWriteUpdate = 2, kEventWriteDelete = 3;
// Stands in as the status in DeleteStoredEvent when the lookup itself succeeds but yields no
// usable record.
constexpr int32_t kEventNotFound = 23;
constexpr size_t kEventCodeChars = 35;
constexpr size_t kEventDescriptionChars = 1999;

// These five go to the host's message calls as the catalog number, the argument after the dialog.
// A status of the store goes in the last argument instead, with 0 for the number.
constexpr int32_t kEventNoMemory = 1;
constexpr int32_t kEventCodeMissing = 2;
constexpr int32_t kEventCodeTaken = 4;
constexpr int32_t kEventNothingSelected = 20;
constexpr int32_t kEventConfirmDelete = 173;

const ListTableLock kEventLocks[] = {{6, 0}, {6, 1}, {6, 2}};
constexpr int32_t kEventFrames[] = {450, 260, 401};

// Ids 1 and 2 are the Windows IDOK and IDCANCEL, here carried by New and Close; Esc therefore
// sends Close's id, while Enter goes to 407, the default button. LBS_SORT orders the list by text,
// so a row's position says nothing about its event; selections are resolved by key.
const DialogItem kEventItems[] = {
    {.id = 286, .kind = "Static", .caption = "Events Lis&t", .x = 7, .y = 7, .cx = 120, .cy = 8},
    {.id = 401, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 17, .cx = 120, .cy = 130},
    {.id = 105, .kind = "Static", .caption = "Event Code", .x = 135, .y = 9, .cx = 70, .cy = 8},
    {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 135, .y = 19, .cx = 200, .cy = 12},
    {.id = 259, .kind = "Static", .caption = "Event Description", .x = 135, .y = 37, .cx = 90, .cy = 8},
    {.id = 260, .kind = "Edit", .style = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL, .x = 135, .y = 47, .cx = 200, .cy = 70},
    {.id = 402, .kind = "Button", .caption = "&Add", .style = BS_PUSHBUTTON, .x = 135, .y = 133, .cx = 62, .cy = 14},
    {.id = 1, .kind = "Button", .caption = "&New", .style = BS_PUSHBUTTON, .x = 204, .y = 133, .cx = 62, .cy = 14},
    {.id = 404, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON, .x = 273, .y = 133, .cx = 62, .cy = 14},
    {.id = 407, .kind = "Button", .caption = "&OK", .style = BS_DEFPUSHBUTTON, .x = 204, .y = 151, .cx = 62, .cy = 14},
    {.id = 2, .kind = "Button", .caption = "&Close", .style = BS_PUSHBUTTON, .x = 273, .y = 151, .cx = 62, .cy = 14},
};

struct EventListState {
    ListDialogFrame frame;
    int32_t shownKey = 0;  // the event to show at open
    // The key handed back to the caller. It starts as shownKey, CloseEvents sets it to 0, and
    // OkEvent puts the saved key in after that.
    int32_t result = 0;
};

// One state serves every function here, and RunEventListDialog resets it at each start, so only
// one events list can run at a time.
EventListState& EventList() {
    static EventListState state;
    return state;
}

// Points into the frame's record, which RunEventListDialog must have sized to 69 bytes before. A
// key of 0 in it marks an event not yet stored.
uint8_t* EventBytes() { return EventList().frame.record.data(); }
int32_t EventKey() { return bytes::load_i32(EventBytes(), event_rec::key); }

// A view over the frame's block without a null check: callers test notesBytes first.
HostBlock EventNotes() { return HostBlock(EventList().frame.notesBytes, notes_block::size); }

// The notes block for the record's description: its text id, the text loaded (an empty new text for 0).
void PrepareEventNotes(int32_t textId) {
    EventListState& s = EventList();
    if (s.frame.notesBytes == nullptr) return;
    // The block's contents for the previous event are released before the fields are overwritten.
    // The load comes last because it works from the text id set in between.
    LibraryHost().RequestFreeObjectNotes(s.frame.notesBytes);
    HostBlock b = EventNotes();
    b.set(notes_block::kind_label, kEventNotesLabel);
    b.set(notes_block::name, "");
    b.set(notes_block::text_id, textId);
    s.frame.noteTextId = textId;
    LibraryHost().RequestLoadObjectNotes(s.frame.notesBytes);
}

// Takes section 0 out of the block's text, so PrepareEventNotes must have run for the current
// record. Without a block the description is empty.
std::string EventDescription() {
    if (EventList().frame.notesBytes == nullptr) return {};
    return ExtractNoteSection(BlockText(EventNotes().get(notes_block::text)), 0);
}

void ClearEvent(HWND dialog) {
    EventListState& s = EventList();
    // Zeroing drops key, number and text id together, which makes the next save an add. The kind
    // byte is lost with them and has to be put back, as lookups by kind depend on it.
    std::fill(s.frame.record.begin(), s.frame.record.end(), uint8_t{0});
    EventBytes()[event_rec::kind] = kEventKind;
    SetDlgItemTextA(dialog, list_ctl::kName, "");
    // Index -1 removes the selection. LB_SETCURSEL sends no LBN_SELCHANGE, so this does not start
    // LoadSelectedEvent.
    SendDlgItemMessageA(dialog, list_ctl::kList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetFocus(GetDlgItem(dialog, list_ctl::kName));
    PrepareEventNotes(0);
}

void FillEventList() { LibraryHost().RequestLoadTable6List(EventList().frame.dialog, kEventKind); }

bool LoadEventByKey(HWND dialog, int32_t key) {
    FoundHostRecords found = FindHostRecordsByKey(kEventTable, kEventKeyIndex, key);
    // The size check keeps the copy of 69 bytes inside the found record. On false neither the
    // record nor the controls have been touched.
    if (found.status != 0 || found.count() == 0 || found.recordSize < event_rec::kBytes) return false;
    std::memcpy(EventBytes(), found.record(0), event_rec::kBytes);
    // Must come before EventDescription below, which reads the text this loads into the block.
    PrepareEventNotes(bytes::load_i32(EventBytes(), event_rec::note));
    SetDlgItemTextA(dialog, list_ctl::kName, bytes::load_trimmed(EventBytes(), event_rec::code, kListNameBytes).c_str());
    SetDlgItemTextA(dialog, eventctl::kDescription, EventDescription().c_str());
    return true;
}

void LoadSelectedEvent(HWND dialog) {
    EventListState& s = EventList();
    // The flag is preset to 1 and passed by address; only if the host call clears it is the
    // selected event loaded. Otherwise the current record stays as it is.
    s.frame.addFlag = 1;
    LibraryHost().RequestToggleListAddMode(dialog, &s.frame.addFlag, s.frame.objectName.c_str(), 0);
    if (s.frame.addFlag != 0) return;
    LoadEventByKey(dialog, LibraryHost().RequestGetListSelKey(dialog, list_ctl::kList));
}

BOOL OpenEvents(HWND dialog) {
    EventListState& s = EventList();
    s.frame.dialog = dialog;
    SetListChanged(0);
    ReadListObjectName(s.frame, false);
    s.frame.locks.assign(std::begin(kEventLocks), std::end(kEventLocks));
    // Without its locks and notes block the dialog could neither save nor list: it ends here.
    if (int32_t failure = AcquireListDialog(s.frame, true)) {
        LibraryHost().RequestShowCatalogError(dialog, 0, failure);
        EndDialog(dialog, 1);
        return TRUE;
    }
    // Hidden buttons are not disabled: EventsCommand still handles their commands.
    for (int hidden : {list_ctl::kDelete, list_ctl::kOk, list_ctl::kNext}) ShowWindow(GetDlgItem(dialog, hidden), SW_HIDE);
    // The dialog first becomes a valid empty new event, so it is usable even if the event asked
    // for is not found below.
    ClearEvent(dialog);
    EnterListAddMode(s.frame);
    SetDlgItemTextA(dialog, list_ctl::kListLabel, (s.frame.objectName + " Lis&t").c_str());
    FillEventList();
    if (s.shownKey != 0 && LoadEventByKey(dialog, s.shownKey)) {
        const std::string code = bytes::load_text(EventBytes(), event_rec::code, kListNameBytes);
        // Starting at -1 searches the whole list for an item that begins with the code.
        // LB_SELECTSTRING sends no LBN_SELCHANGE either, which is why the event is loaded
        // separately in the condition above.
        SendDlgItemMessageA(dialog, list_ctl::kList, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(code.c_str()));
        // EnterListAddMode above has set add mode; the toggle follows now that a stored event is
        // shown.
        LibraryHost().RequestToggleListAddMode(dialog, &s.frame.addFlag, s.frame.objectName.c_str(), 0);
        SetFocus(GetDlgItem(dialog, list_ctl::kName));
    }
    return TRUE;
}

// The description becomes the general note of the block's text; an empty box leaves no text.
void TakeEventDescription(HWND dialog) {
    EventListState& s = EventList();
    if (s.frame.notesBytes == nullptr) return;
    HostBlock b = EventNotes();
    // Room for 1999 characters and the terminator; GetDlgItemTextA cuts longer text to fit.
    std::vector<char> typed(kEventDescriptionChars + 1, '\0');
    GetDlgItemTextA(dialog, eventctl::kDescription, typed.data(), static_cast<int>(typed.size()));
    const std::string text = typed.data();
    if (text.empty()) {
        // Only the length is set to 0; the text handle stays in the block.
        b.set(notes_block::length, 0);
        return;
    }
    HGLOBAL handle = b.get(notes_block::text);
    const size_t size = text.size() + 1;
    // GlobalReAlloc may return another handle, so the block gets the new one below. If it fails,
    // the old memory remains valid and the block still refers to it, so returning leaves the block
    // unchanged.
    HGLOBAL grown = handle ? GlobalReAlloc(handle, size, GMEM_MOVEABLE | GMEM_ZEROINIT)
                           : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (grown == 0) return;
    if (auto* to = static_cast<char*>(GlobalLock(grown))) {
        std::memcpy(to, text.c_str(), size);
        GlobalUnlock(grown);
    }
    // The handle goes in by address and may come back changed, so it is stored only after the
    // wrap. The length is likewise that of the wrapped text, not of the typed text.
    LibraryHost().RequestWrapNoteText(&grown, kGeneralNoteSection);
    b.set(notes_block::text, grown);
    b.set(notes_block::length, static_cast<int32_t>(BlockText(grown).size()));
}

// Returns 0 or a catalog number, with the control to focus in `focus`. It also fills the record's
// code and the notes block, so it has to run before SaveEvent, as CheckAndSaveListRecord is given
// them.
int32_t ValidateEvent(HWND dialog, int* focus) {
    uint8_t* r = EventBytes();
    *focus = list_ctl::kName;
    char typed[kListNameBytes + 1] = {};
    GetDlgItemTextA(dialog, list_ctl::kName, typed, sizeof typed);
    std::string code = typed;
    if (TrimmedText(code).empty()) return kEventCodeMissing;
    // Codes are compared padded with spaces to 35 characters: a typed "LOGIN" gets 30 spaces.
    // Without the padding the lookup would not use the form that is stored.
    code.resize(kEventCodeChars, ' ');
    bytes::store_text(r, event_rec::code, kListNameBytes, code);
    const FoundHostRecords same = FindHostRecords(kEventTable, kEventCodeIndex, code.c_str(), kListNameBytes);
    for (size_t i = 0; same.status == 0 && same.recordSize >= event_rec::kBytes && i < same.count(); ++i) {
        const uint8_t* other = same.record(i);
        // Records of another kind may share the code, and the event's own stored record is no
        // clash. A new event has key 0, so a stored event with this code and a nonzero key counts
        // as taken.
        if (other[event_rec::kind] == kEventKind && bytes::load_i32(other, event_rec::key) != EventKey()) return kEventCodeTaken;
    }
    TakeEventDescription(dialog);
    return 0;
}

// The filters name events by number: a new event takes the next one after the highest in use.
int32_t NextEventNumber() {
    // With numbers 3, 7 and 5 the result is 8; the gap at 4 is not filled. With no events it is 1.
    int32_t highest = 0;
    FoundHostRecords events = FindHostRecords(kEventTable, kEventKindIndex, &kEventKind, 1);
    for (size_t i = 0; events.status == 0 && events.recordSize >= event_rec::kBytes && i < events.count(); ++i)
        highest = std::max(highest, bytes::load_i32(events.record(i), event_rec::number));
    return highest + 1;
}

int32_t SaveEvent(HWND) {
    EventListState& s = EventList();
    uint8_t* r = EventBytes();
    int32_t textId = bytes::load_i32(r, event_rec::note);
    // The notes are saved first because the record stores their text id, which this call can
    // change. If it fails, the record is not written.
    if (const int32_t status = SaveListNotes(s.frame, &textId)) return status;
    bytes::store_i32(r, event_rec::note, textId);
    if (EventKey() != 0) return LibraryHost().RequestWriteRepoRecord(kEventWriteUpdate, kEventTable, r);
    // A number once given is kept: after a failed add the retry finds it nonzero and does not draw
    // another.
    if (bytes::load_i32(r, event_rec::number) == 0) bytes::store_i32(r, event_rec::number, NextEventNumber());
    bytes::store_i32(r, event_rec::key, LibraryHost().RequestNextRepoKey(kEventTable));
    const int32_t status = LibraryHost().RequestWriteRepoRecord(kEventWriteAdd, kEventTable, r);
    // A retry adds again.
    if (status != 0) bytes::store_i32(r, event_rec::key, 0);
    return status;
}

void NextEvent(HWND dialog) {
    if (!CheckAndSaveListRecord(dialog, ValidateEvent, SaveEvent)) return;
    // The list is refilled before the New command, which then clears the selection and the record
    // for the next entry.
    FillEventList();
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kNew, 0), 0);
}

void OkEvent(HWND dialog) {
    EventListState& s = EventList();
    if (!CheckAndSaveListRecord(dialog, ValidateEvent, SaveEvent)) return;
    // Read before closing, and stored in the result only afterwards, because CloseEvents sets the
    // result to 0. SendMessage returns when the close has been handled, so the last assignment
    // wins.
    const int32_t key = EventKey();
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kCancel, 0), 0);
    s.result = key;
}

// The stored event and its description go; a status of the store is shown as such.
int32_t DeleteStoredEvent(int32_t key) {
    // The lock returns a code that must go back to the release call below; -1 means there is no
    // lock to release. From here on there is no early return, so the release is reached on failure
    // too.
    const int32_t code = LibraryHost().RequestLockRepoTable(kEventTable, kEventKindIndex);
    if (code == -1) return kEventNoMemory;
    FoundHostRecords stored = FindHostRecordsByKey(kEventTable, kEventKeyIndex, key);
    int32_t status = stored.status;
    if (status == 0 && (stored.count() == 0 || stored.recordSize < event_rec::kBytes)) status = kEventNotFound;
    if (status == 0) {
        // The delete works on its own copy of the record. A text id of 0 means there is no
        // description to remove.
        std::vector<uint8_t> copy(stored.record(0), stored.record(0) + event_rec::kBytes);
        if (const int32_t textId = bytes::load_i32(copy.data(), event_rec::note)) {
            LibraryHost().RequestDeleteLongText(textId, 0);
            LibraryHost().RequestSaveOrgTextsTable();
        }
        status = LibraryHost().RequestWriteRepoRecord(kEventWriteDelete, kEventTable, copy.data());
        // The table is written out at once, and only if the delete succeeded.
        if (status == 0) status = LibraryHost().RequestWriteRepoTable(kEventTable);
    }
    LibraryHost().RequestReleaseRepoTable(code, kEventTable, kEventKindIndex);
    return status;
}

void DeleteEvent(HWND dialog) {
    const int32_t key = EventKey();
    // Key 0 is a new event that was never stored, so there is nothing to delete.
    if (key == 0) {
        LibraryHost().RequestShowCatalogError(dialog, kEventNothingSelected, 0);
        return;
    }
    if (LibraryHost().RequestAskCatalogOkCancel(dialog, kEventConfirmDelete, 0) != IDOK) return;
    if (const int32_t status = DeleteStoredEvent(key); status != 0) {
        if (status == kEventNoMemory)
            LibraryHost().RequestShowCatalogError(dialog, status, 0);
        else
            LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return;
    }
    // New clears the record first: if the deleted event's key stayed in it, the next save would be
    // an update of a record that is gone.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kNew, 0), 0);
    FillEventList();
}

void CloseEvents(HWND dialog) {
    EventListState& s = EventList();
    // A plain Close reports 0 even when the caller passed a key to show.
    s.result = 0;
    SetListChanged(1);
    // Table and texts are written here only if host value 1 is nonzero, and the texts only after
    // the table was written without error.
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        if (const int32_t status = LibraryHost().RequestWriteRepoTable(kEventTable); status != 0)
            LibraryHost().RequestShowCatalogError(dialog, 0, status);
        else
            LibraryHost().RequestSaveOrgTextsTable();
    }
    LibraryHost().RequestBroadcastChangeNotice('O');
    ReleaseListDialog(s.frame);
    EndDialog(dialog, 1);
}

BOOL EventsCommand(HWND dialog, int id, int code) {
    EventListState& s = EventList();
    // Controls can send notifications while the dialog is still being set up; commands are ignored
    // until the frame has its notes block.
    if (s.frame.notes == 0) return TRUE;
    // Handled ahead of the switch so that typing never reaches the command cases. Those do not
    // check the code, so a command sent by SendMessage with code 0 acts like a button click.
    if (code == EN_CHANGE) {
        if (id == list_ctl::kName) UpdateListButtons(s.frame);
        return TRUE;
    }
    switch (id) {
    case list_ctl::kList:
        if (code == LBN_SELCHANGE) LoadSelectedEvent(dialog);
        return TRUE;
    case list_ctl::kNew:
        ClearEvent(dialog);
        EnterListAddMode(s.frame);
        return TRUE;
    case list_ctl::kNext: NextEvent(dialog); return TRUE;
    case list_ctl::kOk: OkEvent(dialog); return TRUE;
    case list_ctl::kDelete: DeleteEvent(dialog); return TRUE;
    case list_ctl::kCancel: CloseEvents(dialog); return TRUE;
    default: return FALSE;
    }
}

INT_PTR EventsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OpenEvents(dialog);
    case WM_PAINT:
        PaintListDialog(dialog, kEventFrames, static_cast<int32_t>(std::size(kEventFrames)));
        return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        // For the WM_CTLCOLOR messages a dialog procedure returns the brush itself, so the frame's
        // value is passed on unchanged.
        return ListDialogColor(dialog, message, wParam);
    case WM_COMMAND: return EventsCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_MENUCHAR: return HandleListMnemonic(dialog, wParam) ? TRUE : FALSE;
    default: return FALSE;
    }
}

}  // namespace

// `key` may be null; otherwise it gives the event to show and receives the saved event's key after
// OK or 0 after Close. If the dialog fails to open, it keeps its value. The return value is always
// 0.
int32_t RunEventListDialog(HWND owner, int32_t* key) {
    EventList() = EventListState{};
    EventListState& s = EventList();
    s.frame.table = kEventTable;
    // EventBytes needs this storage, so it must exist before the dialog starts.
    s.frame.record.assign(event_rec::kBytes, 0);
    s.frame.record[event_rec::kind] = kEventKind;
    s.shownKey = key != nullptr ? *key : 0;
    s.result = s.shownKey;
    DialogTemplate tpl{};
    tpl.caption = "Events";
    tpl.cx = 342;
    tpl.cy = 172;
    tpl.items = kEventItems;
    tpl.count = std::size(kEventItems);
    RegisterDialogTemplate(FieldsModule().instance, kEventListTemplate, tpl);
    DialogBoxParamA(FieldsModule().instance, kEventListTemplate, owner, EventsProc, 0);
    // CloseEvents has already released the frame on a normal close; this call covers a dialog that
    // ended in OpenEvents or never opened. ReleaseListDialog must therefore accept a second call.
    ReleaseListDialog(s.frame);
    if (key != nullptr) *key = s.result;
    return 0;
}
