// The frame of the library's list-and-detail dialogs: one repository table listed in list box 401,
// one record shown in the detail, the standard buttons (402 Add/Update, 404 Delete, 1 New, 407 OK,
// 2 Cancel/Close, 991 Notes, 1111 Broadcast) and the steps every such dialog takes: paint and
// colours, acquiring and releasing its table locks and notes block, filling the list, Add and
// Update mode, loading the selected record, the common name checks, saving, deleting, notes and
// writing the tables back at close. Each dialog keeps one ListDialogFrame for as long as it is open
// and calls the steps it takes unchanged.
//
// States: Add mode (add flag 1: the detail holds a new record, the list has no selection) and Update
// mode (add flag 0: the detail shows the selected record). The flag changes only through the host's
// Add/Update toggle, which inverts it. Invariant: while the dialog is open every lock in `locks`
// holds the code the host gave it, and the notes block is allocated and locked; after
// ReleaseListDialog no lock is held and no block is left.
#pragma once

#include "platform/win32/types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Standard control ids of the family.
namespace list_ctl {
constexpr int kList = 401;
constexpr int kListLabel = 286;
constexpr int kName = 450;
constexpr int kOk = 407;
constexpr int kCancel = 2;
constexpr int kNew = 1;
constexpr int kNext = 402;
constexpr int kDelete = 404;
constexpr int kNotes = 991;
constexpr int kBroadcast = 1111;
}  // namespace list_ctl

// The answer of a check that has already shown its own box: the caller shows nothing more.
constexpr int32_t kAlreadyReported = 25885;
// Width of the names of most tables: 35 characters and the terminator.
constexpr size_t kListNameBytes = 36;

struct ListTableLock {
    int32_t table = 0;
    int32_t field = 0;
    int32_t code = -1;
};

struct ListDialogFrame {
    HWND dialog = 0;
    int32_t table = 0;
    std::vector<uint8_t> record;  // the record buffer; its key (bytes 0-3) 0 when none is shown
    int32_t addFlag = 0;
    std::string objectName;
    std::vector<ListTableLock> locks;
    HGLOBAL notes = 0;  // the notes block, locked at `notesBytes` while the dialog is open
    uint8_t* notesBytes = nullptr;
    int32_t noteTextId = 0;
    // A note text the last save stored anew, kept until its record is written: the stored text's id
    // and a copy of the text (0 when that save stored none).
    int32_t newNoteId = 0;
    HGLOBAL newNoteText = 0;
    int32_t newNoteLength = 0;

    int32_t recordKey() const;
};

// F1 and F2: paint the frames of the listed controls; the host's colour for a WM_CTLCOLOR* message.
void PaintListDialog(HWND dialog, const int32_t* ids, int32_t count);
LRESULT ListDialogColor(HWND dialog, UINT message, WPARAM wParam);

// F3 step 2. Locks each (table, field) of `frame.locks` in order and allocates the notes block.
// With `stopOnFailedLock` a lock the host refuses (-1) ends the step; a failing allocation always
// does. On failure everything taken so far is given back and the answer is 1; 0 on success.
int32_t AcquireListDialog(ListDialogFrame& frame, bool stopOnFailedLock);
// Frees the note text, releases every lock with its code and frees the notes block.
void ReleaseListDialog(ListDialogFrame& frame);

// F3 step 4: the object name from the caption (at most 20 characters), label 286 set from it.
void ReadListObjectName(ListDialogFrame& frame, bool setListLabel);

// F5. Refills list 401 from the table's key index: each record that `keep` accepts (all when null)
// is added by its stored name text (at `nameOffset`, `nameBytes` wide) with its whole key as item
// data. The list is left without selection.
using ListRecordFilter = bool (*)(const uint8_t* record);
void FillListDialog(const ListDialogFrame& frame, int32_t keyField, size_t minimumSize, size_t nameOffset,
                    size_t nameBytes, ListRecordFilter keep);

// F6's notes part: the note text id back to 0 and the block's text freed.
void ClearListNotes(ListDialogFrame& frame);
// F7: the host flips the add flag to 1 (Add mode) and greys the buttons until the user types. Run
// after every clearing of the detail, also in Add mode already: the cleared controls' changes had
// enabled OK and Add, and OK on the empty detail then refused with "name missing".
void EnterListAddMode(ListDialogFrame& frame);
// F8: the host flips the flag to 0 (Update mode); then the selected record is read by key into the
// record buffer. True when a record was loaded.
bool SelectListRecord(ListDialogFrame& frame, int32_t keyField);
// F4: the host labels and enables the buttons for an edit in the detail.
void UpdateListButtons(ListDialogFrame& frame);

// F9 step 2: reads control 450 (or `nameControl`) into `padded` (blank-padded to 35 characters and
// written back into the control). 0, 2 (missing or blank) or `tooLongMessage` (more than 35
// characters after trimming).
int32_t ReadListName(HWND dialog, int32_t tooLongMessage, char (&padded)[kListNameBytes], int nameControl = 450);
// F9 step 3: true when a record of the table with another key carries the padded name (a failing
// search finds none).
bool IsListNameTaken(int32_t table, int32_t nameField, const char (&padded)[kListNameBytes], int32_t ownKey);

// F10 step 1: when the notes block holds a change, it is saved and `textId` takes its text id.
// The host's status (0 when nothing was to be saved).
int32_t SaveListNotes(ListDialogFrame& frame, int32_t* textId);
// After SaveListNotes, when the record could not be written: a note text that save stored anew is
// deleted again (no text is left that no record names) and the block holds the typed text as a new
// note, so that the next save stores it with the record. The note text id the record had before the
// save, for the record's field.
int32_t TakeBackListNotes(ListDialogFrame& frame, int32_t textIdBefore);
// F14 step 5: deletes the stored note text `textId` through the notes block.
int32_t DeleteListNotes(ListDialogFrame& frame, int32_t textId);

// The check and write of Next and OK: a refused check shows its message (none for kAlreadyReported)
// and puts the focus on the control it names (450 unless it names another); a refused write shows the
// host's status (nothing when the save answers kAlreadyReported). True when the record was written.
bool CheckAndSaveListRecord(HWND dialog, int32_t (*check)(HWND dialog, int* focus), int32_t (*save)(HWND dialog));

// F11's tail and F14 step 6: clear and Add mode (WM_COMMAND 1), the list refilled; the list keeps its
// scroll position after an update.
void AfterListSave(ListDialogFrame& frame, bool keepTopIndex, void (*refill)());

// F14 step 2: asks the host whether a process uses the object. False when the user cancelled the
// scan or a process uses it (then message 189 names the process).
bool ListObjectFreeOfProcesses(HWND dialog, int32_t objectKind, int32_t key);

// F15: the notes of the record in the host's notes dialog (`withOwner`: the dialog with its owner
// context). Nothing when 450 is empty.
void ShowListNotes(ListDialogFrame& frame, const char* kindLabel, int32_t ownerKind, bool withOwner);

// Close: while the organisation is open for writing, writes each table back, then the organisation
// texts. The first failing status (0 when all were written or nothing was to be written).
int32_t WriteBackListTables(const int32_t* tables, size_t count);

// The text without leading and trailing blanks.
std::string TrimmedText(std::string text);

// The organisation-changed flag (host setting 2): cleared at open, set after a successful write.
void SetListChanged(int32_t value);

// F16: WM_MENUCHAR with 't' or 'T' puts the focus on list 401. True when handled.
bool HandleListMnemonic(HWND dialog, WPARAM wParam);
