// The steps of the list dialog frame, shared by every list-and-detail dialog of the library. Every
// record is read and written through the host window of the running call.
#include "libs/objectfields/list_dialog_frame.h"

#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/calendar/notes_block.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kChangedSetting = 2;
constexpr int32_t kWritableSetting = 1;
constexpr int32_t kScanCancelled = 9999;
constexpr int32_t kUsedInProcess = 189;
constexpr int32_t kNameMissing = 2;
constexpr int kObjectNameChars = 20;
// Twice the stored width is read, so that ReadListName sees a name that is too long and can refuse
// it instead of cutting it silently.
constexpr int kNameReadChars = 70;
constexpr int32_t kFrameNameWidth = 35;

// A view on the locked block, not a copy: what the host writes there is seen by the next get.
// Callers check notesBytes for null first.
HostBlock NotesOf(ListDialogFrame& frame) { return HostBlock(frame.notesBytes, notes_block::size); }

// A movable copy of a note text of `length` bytes and its terminator; 0 for none.
HGLOBAL CopyNoteText(HGLOBAL text, int32_t length) {
    if (text == 0 || length <= 0) return 0;
    const auto* from = static_cast<const char*>(GlobalLock(text));
    if (from == nullptr) return 0;
    // The shorter of the stated length and the real block size is copied, so a wrong length cannot
    // read past the source. GHND zeroes the new block, which makes its extra byte the terminator.
    const size_t bytes = std::min<size_t>(static_cast<size_t>(length), GlobalSize(text));
    HGLOBAL copy = GlobalAlloc(GHND, bytes + 1);
    if (auto* to = copy ? static_cast<char*>(GlobalLock(copy)) : nullptr) {
        std::memcpy(to, from, bytes);
        GlobalUnlock(copy);
    }
    GlobalUnlock(text);
    return copy;
}

// The frame owns newNoteText until it is freed here or handed to the notes block by
// TakeBackListNotes.
void ForgetNewListNote(ListDialogFrame& frame) {
    if (frame.newNoteText != 0) GlobalFree(frame.newNoteText);
    frame.newNoteId = 0;
    frame.newNoteText = 0;
    frame.newNoteLength = 0;
}

}  // namespace

int32_t ListDialogFrame::recordKey() const { return record.size() >= 4 ? bytes::load_i32(record.data(), 0) : 0; }

void PaintListDialog(HWND dialog, const int32_t* ids, int32_t count) {
    PAINTSTRUCT ps{};
    // BeginPaint also validates the update region; without it Windows would keep sending WM_PAINT.
    HDC dc = BeginPaint(dialog, &ps);
    LibraryHost().RequestDrawDialogControlFrames(dc, dialog, ids, 0, count - 1, 1);
    EndPaint(dialog, &ps);
}

LRESULT ListDialogColor(HWND dialog, UINT message, WPARAM wParam) {
    // The WM_CTLCOLOR* messages are consecutive, so the difference is the control type:
    // WM_CTLCOLOREDIT gives 1, WM_CTLCOLORSTATIC gives 6.
    const int32_t controlType = static_cast<int32_t>(message - WM_CTLCOLORMSGBOX);
    return static_cast<LRESULT>(
        LibraryHost().GetHostDialogColor(controlType, static_cast<HDC>(static_cast<uint32_t>(wParam)), dialog));
}

int32_t AcquireListDialog(ListDialogFrame& frame, bool stopOnFailedLock) {
    for (ListTableLock& lock : frame.locks) {
        lock.code = LibraryHost().RequestLockRepoTable(lock.table, lock.field);
        // Without stopOnFailedLock a refused lock keeps code -1 and the dialog goes on;
        // ReleaseListDialog skips it. Locks not yet tried must also hold -1, their default, for
        // the early release to be right.
        if (lock.code == -1 && stopOnFailedLock) {
            ReleaseListDialog(frame);
            return 1;
        }
    }
    frame.notes = GlobalAlloc(GHND, notes_block::size.bytes);
    frame.notesBytes = frame.notes ? static_cast<uint8_t*>(GlobalLock(frame.notes)) : nullptr;
    if (frame.notesBytes == nullptr) {
        ReleaseListDialog(frame);
        return 1;
    }
    return 0;
}

// Every handle and code is reset after its release, so a second call releases nothing twice. It
// therefore also serves the half-finished states of AcquireListDialog.
void ReleaseListDialog(ListDialogFrame& frame) {
    ForgetNewListNote(frame);
    if (frame.notesBytes != nullptr) {
        LibraryHost().RequestFreeObjectNotes(frame.notesBytes);
        // A text handle still in the block after the host's call is freed here, while the block is
        // still locked and readable.
        if (HGLOBAL text = NotesOf(frame).get(notes_block::text)) GlobalFree(text);
        GlobalUnlock(frame.notes);
    }
    if (frame.notes != 0) GlobalFree(frame.notes);
    frame.notes = 0;
    frame.notesBytes = nullptr;
    for (ListTableLock& lock : frame.locks) {
        if (lock.code != -1) LibraryHost().RequestReleaseRepoTable(lock.code, lock.table, lock.field);
        lock.code = -1;
    }
}

void ReadListObjectName(ListDialogFrame& frame, bool setListLabel) {
    char name[kObjectNameChars + 1] = {};
    SendMessage(frame.dialog, WM_GETTEXT, kObjectNameChars + 1, reinterpret_cast<LPARAM>(name));
    frame.objectName = name;
    // The '&' marks the t as the mnemonic that HandleListMnemonic answers: caption "Goal" gives
    // "Goal lis&t".
    if (setListLabel) SetDlgItemTextA(frame.dialog, list_ctl::kListLabel, (frame.objectName + " lis&t").c_str());
}

void FillListDialog(const ListDialogFrame& frame, int32_t keyField, size_t minimumSize, size_t nameOffset,
                    size_t nameBytes, ListRecordFilter keep) {
    HWND list = GetDlgItem(frame.dialog, list_ctl::kList);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    WalkHostTable(frame.table, keyField, static_cast<int32_t>(minimumSize), [&](const uint8_t* record) {
        if (keep != nullptr && !keep(record)) return;
        const std::string name = bytes::load_text(record, nameOffset, nameBytes);
        // A sorting list box may insert the name anywhere, so the key must go to the returned
        // index, not to the end. A negative answer means the name was not added and has no item to
        // carry a key.
        const LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        if (at >= 0) {
            // The whole key: keys above 65535 must select their own record.
            SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at),
                        static_cast<LPARAM>(static_cast<uint32_t>(bytes::load_i32(record, 0))));
        }
    });
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// Drops both the copy kept for TakeBackListNotes and the text in the block, so that the notes of
// one record cannot show up under the next.
void ClearListNotes(ListDialogFrame& frame) {
    ForgetNewListNote(frame);
    frame.noteTextId = 0;
    if (frame.notesBytes != nullptr) LibraryHost().RequestFreeObjectNotes(frame.notesBytes);
}

void EnterListAddMode(ListDialogFrame& frame) {
    // The toggle inverts the flag, so it is set to 0 first to end at 1 whatever the mode was
    // before.
    frame.addFlag = 0;
    LibraryHost().RequestToggleListAddMode(frame.dialog, &frame.addFlag, frame.objectName.c_str(), 0);
}

bool SelectListRecord(ListDialogFrame& frame, int32_t keyField) {
    // Starting from 1 makes the toggle end at 0. If the flag is still not 0 afterwards, the host
    // did not switch, and the record buffer and notes stay as they were.
    frame.addFlag = 1;
    LibraryHost().RequestToggleListAddMode(frame.dialog, &frame.addFlag, frame.objectName.c_str(), 0);
    if (frame.addFlag != 0) return false;
    const int32_t key = LibraryHost().RequestGetListSelKey(frame.dialog, list_ctl::kList);
    ClearListNotes(frame);
    FoundHostRecords found = FindHostRecordsByKey(frame.table, keyField, key);
    if (found.status != 0 || found.count() == 0) return false;
    // The buffer keeps the size the dialog gave it: a longer stored record is cut to it, and a
    // shorter one replaces only the leading bytes. The note text id stays 0 here; the dialog has
    // to take it from the record.
    const size_t n = std::min(found.recordSize, frame.record.size());
    std::memcpy(frame.record.data(), found.record(0), n);
    return true;
}

void UpdateListButtons(ListDialogFrame& frame) {
    LibraryHost().RequestUpdateListDialogButtons(frame.dialog, 1, &frame.addFlag, 0);
}

int32_t ReadListName(HWND dialog, int32_t tooLongMessage, char (&padded)[kListNameBytes], int nameControl) {
    char text[kNameReadChars + 2] = {};
    GetDlgItemTextA(dialog, nameControl, text, kNameReadChars + 1);
    if (text[0] == 0) return kNameMissing;
    const int32_t length = LibraryHost().RequestTrimName(text, kNameReadChars + 1);
    // The length is measured again after the trim, because the limit of 35 applies to the trimmed
    // text.
    const int32_t trimmed = static_cast<int32_t>(std::strlen(text));
    if (length == 0 || trimmed == 0) return kNameMissing;
    if (trimmed > kFrameNameWidth) return tooLongMessage;
    LibraryHost().RequestPadWithBlanks(text, kFrameNameWidth);
    // Zeroing all 36 bytes leaves the terminator behind the 35 copied characters: "Cost" becomes 4
    // letters, 31 blanks and a 0.
    std::memset(padded, 0, sizeof padded);
    std::memcpy(padded, text, std::min<size_t>(std::strlen(text), kFrameNameWidth));
    SetDlgItemTextA(dialog, nameControl, padded);
    return 0;
}

// A record being updated finds itself under its own name, so its key is passed as ownKey. With
// ownKey 0 every record found that has a key counts as taken.
bool IsListNameTaken(int32_t table, int32_t nameField, const char (&padded)[kListNameBytes], int32_t ownKey) {
    const FoundHostRecords found = FindHostRecords(table, nameField, padded, kListNameBytes);
    for (size_t i = 0; found.status == 0 && i < found.count(); ++i)
        if (bytes::load_i32(found.record(i), 0) != ownKey) return true;
    return false;
}

int32_t SaveListNotes(ListDialogFrame& frame, int32_t* textId) {
    // The copy of an earlier save ends here, so TakeBackListNotes must run before the next save to
    // be of use.
    ForgetNewListNote(frame);
    if (frame.notesBytes == nullptr) return 0;
    HostBlock notes = NotesOf(frame);
    const int32_t state = notes.get(notes_block::state);
    if (state == notes_state::nothing_loaded) return 0;
    // The save frees the typed text: a new one is copied first, for a record that is then not written.
    HGLOBAL copy = 0;
    const int32_t length = notes.get(notes_block::length);
    if (state == notes_state::new_text) copy = CopyNoteText(notes.get(notes_block::text), length);
    const int32_t status = LibraryHost().RequestSaveObjectNotes(frame.notesBytes);
    const int32_t stored = notes.get(notes_block::text_id);
    // The copy is kept only when a new text was really stored. A failed save leaves textId
    // unchanged; a successful one sets it even when the stored id is 0.
    if (status != 0 || stored == 0 || copy == 0) {
        if (copy != 0) GlobalFree(copy);
        if (status != 0) return status;
    } else {
        frame.newNoteId = stored;
        frame.newNoteText = copy;
        frame.newNoteLength = length;
    }
    *textId = stored;
    return 0;
}

int32_t TakeBackListNotes(ListDialogFrame& frame, int32_t textIdBefore) {
    if (frame.newNoteId == 0 || frame.notesBytes == nullptr) return textIdBefore;
    // The delete goes first because it uses the state and text id of the same block, which are
    // then set up for the typed text.
    DeleteListNotes(frame, frame.newNoteId);
    HostBlock notes = NotesOf(frame);
    // The block takes over the copy here. That is why newNoteText is cleared below without being
    // freed: freeing it would leave the block with a dead handle.
    notes.set(notes_block::text, frame.newNoteText);
    notes.set(notes_block::length, frame.newNoteLength);
    notes.set(notes_block::state, notes_state::new_text);
    notes.set(notes_block::text_id, 0);
    frame.newNoteId = 0;
    frame.newNoteText = 0;
    frame.newNoteLength = 0;
    frame.noteTextId = textIdBefore;
    return textIdBefore;
}

// Overwrites the state and text id of the block, so a caller that still needs them must set them
// again, as TakeBackListNotes does.
int32_t DeleteListNotes(ListDialogFrame& frame, int32_t textId) {
    if (frame.notesBytes == nullptr || textId == 0) return 0;
    HostBlock notes = NotesOf(frame);
    notes.set(notes_block::state, notes_state::delete_text);
    notes.set(notes_block::text_id, textId);
    return LibraryHost().RequestSaveObjectNotes(frame.notesBytes);
}

bool CheckAndSaveListRecord(HWND dialog, int32_t (*check)(HWND dialog, int* focus), int32_t (*save)(HWND dialog)) {
    int focus = list_ctl::kName;
    // A check's error is a catalogue message number and goes in the second argument; a save's
    // status goes in the third with message 0. The write runs only after the check has answered 0.
    if (const int32_t error = check(dialog, &focus); error != 0) {
        if (error != kAlreadyReported) LibraryHost().RequestShowCatalogError(dialog, error, 0);
        SetFocus(GetDlgItem(dialog, focus));
        return false;
    }
    if (const int32_t status = save(dialog); status != 0) {
        if (status != kAlreadyReported) LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return false;
    }
    return true;
}

void AfterListSave(ListDialogFrame& frame, bool keepTopIndex, void (*refill)()) {
    HWND list = GetDlgItem(frame.dialog, list_ctl::kList);
    // The scroll position is read before the refill empties the list. SendMessage returns only
    // when the dialog has handled New, so the detail is cleared before the list is filled again.
    const LRESULT top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
    SendMessage(frame.dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kNew, 0), 0);
    if (refill != nullptr) refill();
    if (keepTopIndex) SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
}

bool ListObjectFreeOfProcesses(HWND dialog, int32_t objectKind, int32_t key) {
    HCURSOR previous = SetCursor(LoadCursorA(0, IDC_WAIT));
    const int32_t process = LibraryHost().RequestScanProcessesForObject(dialog, objectKind, key);
    SetCursor(previous);
    // Tested before the general case, or a cancelled scan would be reported as use by process
    // 9999.
    if (process == kScanCancelled) return false;
    if (process != 0) {
        LibraryHost().RequestShowCatalogError(dialog, kUsedInProcess, process);
        return false;
    }
    return true;
}

void ShowListNotes(ListDialogFrame& frame, const char* kindLabel, int32_t ownerKind, bool withOwner) {
    char name[kListNameBytes + 1] = {};
    GetDlgItemTextA(frame.dialog, list_ctl::kName, name, kListNameBytes + 1);
    if (name[0] == 0 || frame.notesBytes == nullptr) return;
    HostBlock notes = NotesOf(frame);
    notes.set(notes_block::kind_label, kindLabel);
    notes.set(notes_block::name, name);
    notes.set(notes_block::text_id, frame.noteTextId);
    notes.set(notes_block::owner_kind, ownerKind);
    // The stored text is loaded only while the block holds none, so text typed but not yet saved
    // survives a second opening. The text id is set above because the host receives nothing but
    // the block.
    if (notes.get(notes_block::length) == 0) LibraryHost().RequestLoadObjectNotes(frame.notesBytes);
    if (withOwner)
        LibraryHost().RequestShowNotesDialog(frame.dialog, frame.notesBytes);
    else
        LibraryHost().RequestShowNotesDialogPlain(frame.dialog, frame.notesBytes);
}

int32_t WriteBackListTables(const int32_t* tables, size_t count) {
    if (LibraryHost().RequestGetHostValue(kWritableSetting) == 0) return 0;
    // The first failure ends the run: if the second of three tables fails, the third and the
    // organisation texts are not written.
    for (size_t i = 0; i < count; ++i)
        if (int32_t status = LibraryHost().RequestWriteRepoTable(tables[i])) return status;
    return LibraryHost().RequestSaveOrgTextsTable();
}

bool HandleListMnemonic(HWND dialog, WPARAM wParam) {
    // For WM_MENUCHAR the low word of wParam holds the typed character.
    const char c = static_cast<char>(LOWORD(wParam));
    if (c != 't' && c != 'T') return false;
    SetFocus(GetDlgItem(dialog, list_ctl::kList));
    return true;
}

std::string TrimmedText(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    size_t first = 0;
    while (first < text.size() && text[first] == ' ') ++first;
    // Only blanks are cut, not tabs, and inner blanks stay: "  a b " gives "a b". A text of blanks
    // alone is already empty here, and substr(0) gives "".
    return text.substr(first);
}

void SetListChanged(int32_t value) { LibraryHost().RequestSetHostValue(kChangedSetting, value); }
