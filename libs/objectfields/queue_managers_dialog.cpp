// The queue managers and nodes dialog over the list dialog frame. Departures from the frame: one
// kind of the table at a time, names trimmed and not padded, the node editor without a list, and the
// notes edited in place in two sections kept as one notes document.
#include "libs/objectfields/queue_managers_dialog.h"

#include "libs/objectfields/dialog_helpers.h"
#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/notes_pages.h"
#include "outside/norvikstr/norvikstr.h"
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
#include <array>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Edits the records of table 92 in a modal dialog, one kind per run: queue managers with a list,
// or a node without one. RunQueueNodeDialog resets the single static state and starts the dialog,
// and OpenQueues takes the locks and fills the controls. Input is checked and copied into the
// frame's record by ValidateQueue, then SaveQueue stores the notes and the record. CloseQueues
// writes the table back and releases the locks; commands are ignored unless the locks are held.
constexpr const char* kQueueTemplate = "QUEUE";
constexpr const char* kNodeTemplate = "NODE";
constexpr const char* kQueueNotesLabel = "Queue";

namespace queuectl {
constexpr int kNode = 2003, kNodeLabel = 501, kManagerName = 2004, kManagerLabel = 500, kListLabel = 268,
              kOsLabel = 820, kSection = 2006, kNoteEdit = 2005;
constexpr int kWindows = 1002, kOrvios = 1003, kQuenix = 1004, kHpux = 1005, kWinNt = 1006, kMainvault = 1007,
              kSolaris = 1008;
}  // namespace queuectl

// Queue-manager table (92) records: bytes not named are carried as read.
namespace queue_rec {
// The fields are packed without padding: name 4 + 36 = 40, the note id at 41 takes four bytes up
// to the system code at 45, and manager 46 + 36 = 82. The integers at 41 and 82 are unaligned, so
// they go through the bytes helpers.
constexpr size_t kBytes = 110, key = 0, name = 4, nameBytes = 36, kind = 40, note = 41, os = 45, manager = 46,
                 managerBytes = 36, node = 82, defaultFlag = 86;
}

constexpr int32_t kQueueTable = 92;
constexpr int32_t kQueueDomainTable = 90;
constexpr int32_t kQueueKeyIndex = 0, kQueueNameIndex = 1;
// Index of table 90 that DeleteQueue searches for a queue manager's key to learn whether it is in
// use.
constexpr int32_t kDomainQueueManagerIndex = 6;
constexpr int32_t kQueueWriteAdd = 1, kQueueWriteUpdate = 2, kQueueWriteDelete = 3;
constexpr int32_t kQueueManagerKind = 1;

// ValidateQueue returns these as its result, where 0 means valid. The missing-name number serves
// both the name and the queue manager name.
constexpr int32_t kQueueNameMissing = 2;
constexpr int32_t kQueueNameTaken = 4;
constexpr int32_t kQueueNothingSelected = 20;
constexpr int32_t kQueueConfirmDelete = 173;
constexpr int32_t kQueueNameTooLong = 211;
constexpr int32_t kQueueManagerInUse = 1066;

// Larger than every limit below, so that an overlong entry is seen as overlong: a name of 40
// characters is read whole and refused, not cut to one that passes.
constexpr int kQueueReadChars = 69;
constexpr size_t kManagerMostChars = 32;
constexpr size_t kNodeMostChars = 35;
constexpr size_t kQueueNameFieldChars = 35;
// A note has eight sections but the combo box offers only 0 and 7. The other six travel through
// the state unseen, so that saving does not drop them.
constexpr int kQueueSections = 8;
constexpr int32_t kDescriptionString = 1140, kDocumentationString = 1150;
constexpr int32_t kDescriptionSection = 0, kDocumentationSection = 7;

// The locks OpenQueues hands to the frame before it acquires the table.
const ListTableLock kQueueLocks[] = {{92, 0}, {92, 1}, {92, 2}};
constexpr int32_t kQueueFrames[] = {450, 2004, 2003};

// The operating-system buttons in check order with the code each stands for.
struct OsButton {
    int id;
    uint8_t code;
};
// ValidateQueue takes the first checked button in this order. The codes do not follow the order,
// so Mainvault's 11 comes before Solaris's 6.
constexpr OsButton kOsButtons[] = {{queuectl::kWindows, 1}, {queuectl::kOrvios, 2},    {queuectl::kQuenix, 3},
                                   {queuectl::kHpux, 4},    {queuectl::kWinNt, 5},     {queuectl::kMainvault, 11},
                                   {queuectl::kSolaris, 6}};

constexpr DWORD kQueueEditStyle = ES_AUTOHSCROLL;
constexpr DWORD kQueueRadioStyle = BS_AUTORADIOBUTTON;
// One set of controls serves both kinds. The node combo box and the operating-system buttons lie
// over each other, both near y 41, and OpenQueues hides the set that does not apply.
const DialogItem kQueueItems[] = {
    {.id = 268, .kind = "Static", .caption = "Queue Managers Lis&t", .x = 7, .y = 7, .cx = 120, .cy = 8},
    {.id = 401, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 17, .cx = 120, .cy = 184},
    {.id = IDC_STATIC, .kind = "Static", .caption = "&Name", .x = 135, .y = 9, .cx = 60, .cy = 8},
    {.id = 450, .kind = "Edit", .style = kQueueEditStyle, .x = 198, .y = 7, .cx = 137, .cy = 12},
    {.id = 500, .kind = "Static", .caption = "Queue Manager Name", .x = 135, .y = 25, .cx = 60, .cy = 8},
    {.id = 2004, .kind = "Edit", .style = kQueueEditStyle, .x = 198, .y = 23, .cx = 137, .cy = 12},
    {.id = queuectl::kNodeLabel, .kind = "Static", .caption = "N&ode", .x = 135, .y = 41, .cx = 60, .cy = 8},
    {.id = 2003, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, .x = 198, .y = 39, .cx = 137, .cy = 80},
    {.id = 820, .kind = "Static", .caption = "Operating System", .x = 135, .y = 41, .cx = 60, .cy = 18},
    {.id = 1002, .kind = "Button", .caption = "Windows", .style = kQueueRadioStyle | WS_GROUP, .x = 198, .y = 41, .cx = 60, .cy = 10},
    {.id = 1003, .kind = "Button", .caption = "Orvios", .style = kQueueRadioStyle, .x = 198, .y = 52, .cx = 60, .cy = 10},
    {.id = 1004, .kind = "Button", .caption = "Quenix", .style = kQueueRadioStyle, .x = 198, .y = 63, .cx = 60, .cy = 10},
    {.id = 1005, .kind = "Button", .caption = "HP/UX", .style = kQueueRadioStyle, .x = 198, .y = 74, .cx = 60, .cy = 10},
    {.id = 1006, .kind = "Button", .caption = "Win NT", .style = kQueueRadioStyle, .x = 268, .y = 41, .cx = 60, .cy = 10},
    {.id = 1007, .kind = "Button", .caption = "Mainvault", .style = kQueueRadioStyle, .x = 268, .y = 52, .cx = 60, .cy = 10},
    {.id = 1008, .kind = "Button", .caption = "Solaris", .style = kQueueRadioStyle, .x = 268, .y = 63, .cx = 60, .cy = 10},
    {.id = 2006, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 135, .y = 89, .cx = 100, .cy = 60},
    {.id = 2005, .kind = "Edit", .style = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL, .x = 135, .y = 105,
     .cx = 200, .cy = 58},
    {.id = 402, .kind = "Button", .caption = "Ne&xt", .style = BS_PUSHBUTTON, .x = 135, .y = 169, .cx = 62, .cy = 14},
    {.id = 1, .kind = "Button", .caption = "&New", .style = BS_PUSHBUTTON, .x = 204, .y = 169, .cx = 62, .cy = 14},
    {.id = 404, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON, .x = 273, .y = 169, .cx = 62, .cy = 14},
    {.id = 407, .kind = "Button", .caption = "&OK", .style = BS_PUSHBUTTON, .x = 204, .y = 187, .cx = 62, .cy = 14},
    {.id = 2, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 273, .y = 187, .cx = 62, .cy = 14},
};

struct QueueDialogState {
    ListDialogFrame frame;
    int32_t kind = 0;  // the mode: 1 queue managers, any other kind nodes
    std::array<std::string, kQueueSections> sections;  // index 0 the general note, i the note i - 1
    // The section whose text is in the edit control now. That text must be stored under this index
    // before the index changes.
    int shownSection = kDescriptionSection;
    bool open = false;  // the locks and the notes block are held
    bool stored = false;  // Next or OK wrote a record since the table was last written back
};

// A single instance shared by all the functions here, so only one of these dialogs can run at a
// time.
QueueDialogState& Queues() {
    static QueueDialogState state;
    return state;
}

// Points into the frame's record vector, so it must be fetched again after anything that may
// resize the vector.
uint8_t* QueueBytes() { return Queues().frame.record.data(); }
bool IsManagerMode() { return Queues().kind == kQueueManagerKind; }

// The buffer has one more byte than the characters asked for, because GetDlgItemTextA counts the
// terminator in its limit but not in its result. Longer text is cut to `chars`.
std::string QueueItemText(HWND dialog, int id, int chars) {
    std::string text(static_cast<size_t>(chars) + 1, '\0');
    const UINT n = GetDlgItemTextA(dialog, id, text.data(), chars + 1);
    text.resize(n);
    return text;
}

void ShowQueueItem(HWND dialog, int id, bool on) { ShowWindow(GetDlgItem(dialog, id), on ? SW_SHOW : SW_HIDE); }

int SelectedQueueSection(HWND dialog) {
    const LRESULT at = SendDlgItemMessageA(dialog, queuectl::kSection, CB_GETCURSEL, 0, 0);
    if (at < 0) return kDescriptionSection;
    // The section number comes from the item data and not from the position: the second entry, at
    // position 1, stands for section 7. The clamp turns an error value of -1 into section 0.
    const auto data = static_cast<int>(SendDlgItemMessageA(dialog, queuectl::kSection, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    return std::clamp(data, 0, kQueueSections - 1);
}


// The block takes the record's note text id and its stored text.
void LoadQueueNotes() {
    QueueDialogState& s = Queues();
    if (s.frame.notesBytes == nullptr) return;
    // Frees the notes of the record shown before, ahead of writing the new text id into the same
    // block.
    LibraryHost().RequestFreeObjectNotes(s.frame.notesBytes);
    HostBlock b(s.frame.notesBytes, notes_block::size);
    b.set(notes_block::name, "");
    b.set(notes_block::kind_label, kQueueNotesLabel);
    const int32_t textId = bytes::load_i32(QueueBytes(), queue_rec::note);
    b.set(notes_block::text_id, textId);
    s.frame.noteTextId = textId;
    // The stored text is requested only when the block holds none.
    if (b.get(notes_block::text) == 0) LibraryHost().RequestLoadObjectNotes(s.frame.notesBytes);
}

// The block's text split into the eight sections; 2005 shows the one chosen in 2006.
void SplitQueueNotes(HWND dialog) {
    QueueDialogState& s = Queues();
    const std::string whole = NotesBlockText(s.frame.notesBytes);
    for (int i = 0; i < kQueueSections; ++i) s.sections[static_cast<size_t>(i)] = ExtractNoteSection(whole, i);
    // Takes the index from the combo box so that the edit control and shownSection agree;
    // StoreShownQueueSection relies on that.
    s.shownSection = SelectedQueueSection(dialog);
    SetDlgItemTextA(dialog, queuectl::kNoteEdit, s.sections[static_cast<size_t>(s.shownSection)].c_str());
}

void StoreShownQueueSection(HWND dialog) {
    QueueDialogState& s = Queues();
    const HWND edit = GetDlgItem(dialog, queuectl::kNoteEdit);
    // Asks the control for its length first, so that notes of any length are read whole. The
    // trimmed text goes back into the control, so what is shown is what is kept.
    const std::string text = TrimmedText(QueueItemText(dialog, queuectl::kNoteEdit, GetWindowTextLengthA(edit)));
    SetDlgItemTextA(dialog, queuectl::kNoteEdit, text.c_str());
    s.sections[static_cast<size_t>(s.shownSection)] = text;
}

void SwitchQueueSection(HWND dialog) {
    QueueDialogState& s = Queues();
    // Must run before shownSection moves on, or the text just typed would be filed under the newly
    // chosen section.
    StoreShownQueueSection(dialog);
    s.shownSection = SelectedQueueSection(dialog);
    SetDlgItemTextA(dialog, queuectl::kNoteEdit, s.sections[static_cast<size_t>(s.shownSection)].c_str());
}

// The sections joined into the block as one notes document (no text when all are empty).
void JoinQueueNotes(HWND dialog) {
    QueueDialogState& s = Queues();
    // The edit control may hold text that is not yet in the array, so it is stored before the
    // sections are joined.
    StoreShownQueueSection(dialog);
    StoreNoteSections(s.frame.notesBytes, std::vector<std::string>(s.sections.begin(), s.sections.end()));
}

// The filter FillListDialog applies to each record. The kind comes from the shared state, which is
// why RefillQueueManagers can change the outcome by switching it.
bool IsOfQueueKind(const uint8_t* record) { return record[queue_rec::kind] == static_cast<uint8_t>(Queues().kind); }

void FillQueueList() {
    FillListDialog(Queues().frame, kQueueKeyIndex, queue_rec::kBytes, queue_rec::name, queue_rec::nameBytes, IsOfQueueKind);
}

// F6 with the notes: an empty record of the mode's kind.
void ClearQueue(HWND dialog) {
    QueueDialogState& s = Queues();
    SetDlgItemTextA(dialog, list_ctl::kName, "");
    SetDlgItemTextA(dialog, queuectl::kManagerName, "");
    SendDlgItemMessageA(dialog, queuectl::kNode, CB_SETCURSEL, 0, 0);
    // In node mode the record keeps its bytes, and OpenQueues loads the node right afterwards.
    if (IsManagerMode()) {
        std::fill(s.frame.record.begin(), s.frame.record.end(), uint8_t{0});
        // Put back after the zeroing because the duplicate check compares this byte.
        s.frame.record[queue_rec::kind] = kQueueManagerKind;
    }
    for (std::string& section : s.sections) section.clear();
    // Reads the note id from the record, so it has to follow the zeroing; an id left over would
    // bring the old notes back.
    LoadQueueNotes();
    SplitQueueNotes(dialog);
    SetFocus(GetDlgItem(dialog, list_ctl::kName));
}

int OsButtonOf(uint8_t code) {
    // Code 11 finds Mainvault, while 5 and any code not in the table, such as 0, end at Win NT.
    // Saving a node then writes the code of the checked button, so an unknown code becomes 5.
    for (const OsButton& b : kOsButtons)
        if (b.code == code && code != 5) return b.id;
    return queuectl::kWinNt;
}

void LoadQueue(HWND dialog) {
    // Without a usable selection the fields and the record stay as they are.
    if (!SelectListRecord(Queues().frame, kQueueKeyIndex)) return;
    const uint8_t* r = QueueBytes();
    SetDlgItemTextA(dialog, list_ctl::kName, bytes::load_text(r, queue_rec::name, queue_rec::nameBytes).c_str());
    SetDlgItemTextA(dialog, queuectl::kManagerName, bytes::load_text(r, queue_rec::manager, queue_rec::managerBytes).c_str());
    char node[240] = {};
    // The node is kept as a key into this same table 92; the combo box is matched by name, so the
    // key is turned into its name first.
    LibraryHost().RequestGetRepoItemName(kQueueTable, bytes::load_i32(r, queue_rec::node), node, 0);
    SendDlgItemMessageA(dialog, queuectl::kNode, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(node));
    // CheckDlgButton changes one button only and does not clear the rest of the group, so the
    // previous record's choice is removed by hand.
    for (const OsButton& b : kOsButtons) CheckDlgButton(dialog, b.id, BST_UNCHECKED);
    CheckDlgButton(dialog, OsButtonOf(r[queue_rec::os]), BST_CHECKED);
    // Uses the note id of the record just selected, so it cannot come before the selection.
    LoadQueueNotes();
    SplitQueueNotes(dialog);
}

BOOL OpenQueues(HWND dialog) {
    QueueDialogState& s = Queues();
    s.frame.dialog = dialog;
    SetListChanged(0);
    s.frame.locks.assign(std::begin(kQueueLocks), std::end(kQueueLocks));
    // A dialog whose table cannot be held would save into a table nobody writes back: it ends here.
    if (AcquireListDialog(s.frame, true) != 0) {
        LibraryHost().RequestShowCatalogError(dialog, 0, 1);
        // The open flag is still false here, so the release in RunQueueNodeDialog does nothing for
        // locks that were not obtained.
        EndDialog(dialog, 1);
        return TRUE;
    }
    s.open = true;
    ReadListObjectName(s.frame, false);
    if (IsManagerMode()) {
        FillComboFromTable92(dialog, queuectl::kNode, 0);
        SendDlgItemMessageA(dialog, queuectl::kNode, CB_SETCURSEL, 0, 0);
        // The operating system belongs to nodes only, and these buttons cover the place of the
        // node combo box.
        for (const OsButton& b : kOsButtons) ShowQueueItem(dialog, b.id, false);
        ShowQueueItem(dialog, queuectl::kOsLabel, false);
    } else {
        // Replaces the name read above, in node mode only.
        s.frame.objectName = "Node";
        SetDlgItemTextA(dialog, queuectl::kOsLabel, "Operating System");
        for (int id : {queuectl::kNode, queuectl::kNodeLabel, queuectl::kManagerName, queuectl::kManagerLabel,
                       list_ctl::kList, queuectl::kListLabel, list_ctl::kNext, list_ctl::kDelete, list_ctl::kNew})
            ShowQueueItem(dialog, id, false);
    }
    for (auto [string, section] : {std::pair{kDescriptionString, kDescriptionSection},
                                   std::pair{kDocumentationString, kDocumentationSection}}) {
        char label[64] = {};
        LibraryHost().RequestLoadShortString(string, label);
        // The combo box is not sorted, so the description stays at position 0 and the
        // documentation at 1, with the section numbers attached as item data.
        const LRESULT at = SendDlgItemMessageA(dialog, queuectl::kSection, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label));
        SendDlgItemMessageA(dialog, queuectl::kSection, CB_SETITEMDATA, static_cast<WPARAM>(at), section);
    }
    // Must precede ClearQueue, which reads the selected section when it splits the notes.
    // LB_SETCURSEL and CB_SETCURSEL send no selection message to the dialog.
    SendDlgItemMessageA(dialog, queuectl::kSection, CB_SETCURSEL, 0, 0);
    FillQueueList();
    ClearQueue(dialog);
    if (IsManagerMode()) {
        EnterListAddMode(s.frame);
    } else {
        // The list is hidden in node mode but still filled, and its first row is the node that
        // gets edited. Selecting it by message raises no LBN_SELCHANGE, so LoadQueue is called
        // directly.
        SendDlgItemMessageA(dialog, list_ctl::kList, LB_SETCURSEL, 0, 0);
        LoadQueue(dialog);
    }
    return TRUE;
}

// 0, a message, or kAlreadyReported when the platform check told the user.
int32_t ValidateQueue(HWND dialog, int* focus) {
    QueueDialogState& s = Queues();
    uint8_t* r = QueueBytes();
    *focus = list_ctl::kName;
    // Trimmed before the checks, so a name of blanks counts as missing and outer blanks do not
    // count towards the limit.
    const std::string name = TrimmedText(QueueItemText(dialog, list_ctl::kName, kQueueReadChars));
    if (name.empty()) return kQueueNameMissing;
    // A queue manager name may have 32 characters and a node name 35, so 33 characters pass for a
    // node and are refused for a queue manager.
    if (name.size() > (IsManagerMode() ? kManagerMostChars : kNodeMostChars)) return kQueueNameTooLong;
    // Stored before the duplicate search because the search takes its key from these bytes of the
    // record.
    bytes::store_text(r, queue_rec::name, queue_rec::nameBytes, name);
    const FoundHostRecords same = FindHostRecords(kQueueTable, kQueueNameIndex, r + queue_rec::name, queue_rec::nameBytes);
    // Only a record of the same kind with a different key is a duplicate. A queue manager and a
    // node may therefore share a name, and a record saved again under its own name does not
    // collide with itself.
    for (size_t i = 0; same.status == 0 && i < same.count(); ++i)
        if (same.record(i)[queue_rec::kind] == r[queue_rec::kind] &&
            bytes::load_i32(same.record(i), queue_rec::key) != s.frame.recordKey())
            return kQueueNameTaken;

    if (IsManagerMode()) {
        *focus = queuectl::kManagerName;
        // The check reports to the user itself, hence the special result that is not a message
        // number.
        if (_Validate_Platform_Attributes(dialog, queuectl::kManagerName, 0, norvikstr_kind::kObjectName, 1) != 0)
            return kAlreadyReported;
        const std::string manager = QueueItemText(dialog, queuectl::kManagerName, kQueueReadChars);
        if (manager.empty()) return kQueueNameMissing;
        // The field holds 35 characters: a longer name is refused, never cut or written past it.
        if (manager.size() > kQueueNameFieldChars) return kQueueNameTooLong;
        bytes::store_text(r, queue_rec::manager, queue_rec::managerBytes, manager);
        // With no node selected the record keeps the node key it had.
        if (SendDlgItemMessageA(dialog, queuectl::kNode, CB_GETCURSEL, 0, 0) >= 0)
            bytes::store_i32(r, queue_rec::node, LibraryHost().RequestGetComboSelKey(dialog, queuectl::kNode));
    } else {
        // Stays 0 when no button is checked.
        uint8_t os = 0;
        for (const OsButton& b : kOsButtons)
            if (IsDlgButtonChecked(dialog, b.id) == BST_CHECKED) {
                os = b.code;
                break;
            }
        r[queue_rec::os] = os;
    }
    // Done last, so the notes block is rewritten only when every field has passed.
    JoinQueueNotes(dialog);
    return 0;
}

int32_t SaveQueue(HWND) {
    QueueDialogState& s = Queues();
    uint8_t* r = QueueBytes();
    // Kept so that a failed record write can be undone as far as the notes are concerned.
    const int32_t textIdBefore = bytes::load_i32(r, queue_rec::note);
    int32_t textId = textIdBefore;
    // The notes go first because the record has to carry the text id they end up with. A failure
    // here leaves the record unwritten.
    if (int32_t status = SaveListNotes(s.frame, &textId)) return status;
    bytes::store_i32(r, queue_rec::note, textId);
    int32_t status = 0;
    if (s.frame.addFlag == 0) {
        status = LibraryHost().RequestWriteRepoRecord(kQueueWriteUpdate, kQueueTable, r);
    } else {
        // A new record gets its key only now; until then the key is 0, which DeleteQueue takes to
        // mean that nothing is selected.
        bytes::store_i32(r, queue_rec::key, LibraryHost().RequestNextRepoKey(kQueueTable));
        r[queue_rec::kind] = static_cast<uint8_t>(s.kind);
        r[queue_rec::defaultFlag] = 0;
        status = LibraryHost().RequestWriteRepoRecord(kQueueWriteAdd, kQueueTable, r);
        // Back to 0, so the entry still counts as new and another attempt fetches a fresh key.
        if (status != 0) bytes::store_i32(r, queue_rec::key, 0);
    }
    if (status == 0) s.stored = true;
    else bytes::store_i32(r, queue_rec::note, TakeBackListNotes(s.frame, textIdBefore));
    return status;
}

void RefillQueueManagers() {
    const int32_t kind = Queues().kind;
    // The list filter reads the mode from the shared state, so the mode is switched for the refill
    // and put back afterwards. Nothing may return between the two assignments.
    Queues().kind = kQueueManagerKind;
    FillQueueList();
    Queues().kind = kind;
}

void NextQueue(HWND dialog) {
    if (!CheckAndSaveListRecord(dialog, ValidateQueue, SaveQueue)) return;
    // Refilled before New is sent, so the saved name is in the list when the fields are emptied
    // for the next entry.
    RefillQueueManagers();
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kNew, 0), 0);
}

void OkQueue(HWND dialog) {
    if (!CheckAndSaveListRecord(dialog, ValidateQueue, SaveQueue)) return;
    // OK saves the record and then follows the path of Cancel, where CloseQueues writes the table
    // back. If that fails the dialog stays open.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kCancel, 0), 0);
}

void DeleteQueue(HWND dialog) {
    QueueDialogState& s = Queues();
    const int32_t key = s.frame.recordKey();
    if (key == 0) {
        LibraryHost().RequestShowCatalogError(dialog, kQueueNothingSelected, 0);
        return;
    }
    // Nodes cannot be deleted from this dialog.
    if (!IsManagerMode()) return;
    // A queue manager that table 90 still refers to is refused before the user is asked to
    // confirm.
    if (LibraryHost().RequestRepoKeyExists(kQueueDomainTable, key, kDomainQueueManagerIndex) == 1) {
        LibraryHost().RequestShowCatalogError(dialog, kQueueManagerInUse, 0);
        return;
    }
    if (LibraryHost().RequestAskCatalogOkCancel(dialog, kQueueConfirmDelete, 0) != IDOK) return;
    int32_t textId = bytes::load_i32(QueueBytes(), queue_rec::note);
    if (int32_t status = SaveListNotes(s.frame, &textId)) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return;
    }
    // The record is read again from the host, so the deletion works on the stored bytes and not on
    // what the user may have typed over them.
    FoundHostRecords found = FindHostRecordsByKey(kQueueTable, kQueueKeyIndex, key);
    if (found.status != 0 || found.count() == 0) {
        // An empty result with status 0 would show no error, so it is reported as 1.
        LibraryHost().RequestShowCatalogError(dialog, 0, found.status != 0 ? found.status : 1);
        return;
    }
    // The host's record size may differ from 110. At most 110 bytes are copied and a shorter
    // record is filled up with zeros: 100 bytes gain 10.
    std::vector<uint8_t> copy(found.record(0), found.record(0) + std::min(found.recordSize, queue_rec::kBytes));
    copy.resize(queue_rec::kBytes, 0);
    if (int32_t status = LibraryHost().RequestWriteRepoRecord(kQueueWriteDelete, kQueueTable, copy.data())) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return;
    }
    // The notes go after the record, so a failed record deletion never leaves a record pointing at
    // removed notes. A failure here is shown, but the record stays deleted.
    if (const int32_t note = bytes::load_i32(copy.data(), queue_rec::note); note != 0)
        if (int32_t status = DeleteListNotes(s.frame, note)) LibraryHost().RequestShowCatalogError(dialog, 0, status);
    // Empties the fields and enters Add mode, so the deleted key does not stay in the dialog; the
    // list is then refilled without that row.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kNew, 0), 0);
    FillQueueList();
}

void ReleaseQueues() {
    QueueDialogState& s = Queues();
    // Makes a second call harmless: CloseQueues releases, and RunQueueNodeDialog calls this again
    // after the dialog has ended.
    if (!s.open) return;
    s.open = false;
    for (std::string& section : s.sections) section.clear();
    ReleaseListDialog(s.frame);
}

// The table written to the organisation and the views told; 0, or the status shown on `window`.
int32_t WriteBackQueues(HWND window) {
    constexpr int32_t kTables[] = {kQueueTable};
    if (const int32_t status = WriteBackListTables(kTables, std::size(kTables)); status != 0) {
        LibraryHost().RequestShowCatalogError(window, 0, status);
        return status;
    }
    // Cleared only after a successful write, so RunQueueNodeDialog does not write the same records
    // a second time.
    Queues().stored = false;
    if (LibraryHost().RequestGetHostValue(1) != 0) SetListChanged(1);
    LibraryHost().RequestBroadcastChangeNotice('O');
    return 0;
}

void CloseQueues(HWND dialog) {
    // A failed write keeps the dialog open and the locks held, so the user can try again. Cancel
    // comes through here too, so records already stored with Next are kept.
    if (WriteBackQueues(dialog) != 0) return;
    ReleaseQueues();
    EndDialog(dialog, 1);
}

BOOL QueuesCommand(HWND dialog, int id, int code) {
    QueueDialogState& s = Queues();
    // Commands sent before the locks are taken or after they are released are swallowed, as they
    // would act on a table the dialog does not hold.
    if (!s.open) return TRUE;
    // Tested before the id, so typing in any of the edit controls updates the buttons.
    if (code == EN_CHANGE) {
        UpdateListButtons(s.frame);
        return TRUE;
    }
    switch (id) {
    case list_ctl::kList:
        if (code == LBN_SELCHANGE) LoadQueue(dialog);
        return TRUE;
    case queuectl::kSection:
        if (code == CBN_SELCHANGE) SwitchQueueSection(dialog);
        return TRUE;
    case list_ctl::kNew:
        // The fields are emptied first and the mode switched after, the same order OpenQueues
        // uses.
        ClearQueue(dialog);
        EnterListAddMode(s.frame);
        return TRUE;
    case list_ctl::kNext: NextQueue(dialog); return TRUE;
    case list_ctl::kOk: OkQueue(dialog); return TRUE;
    case list_ctl::kDelete: DeleteQueue(dialog); return TRUE;
    case list_ctl::kCancel: CloseQueues(dialog); return TRUE;
    default: return FALSE;
    }
}

INT_PTR QueuesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OpenQueues(dialog);
    case WM_PAINT: PaintListDialog(dialog, kQueueFrames, static_cast<int32_t>(std::size(kQueueFrames))); return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(dialog, message, wParam);
    case WM_COMMAND: return QueuesCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_MENUCHAR: return HandleListMnemonic(dialog, wParam) ? TRUE : FALSE;
    default: return FALSE;
    }
}

}  // namespace

int32_t RunQueueNodeDialog(HWND owner, int32_t id, int32_t kind) {
    // Starts from a fresh state, so no text, key or flag of an earlier run shows up in this one.
    Queues() = QueueDialogState{};
    QueueDialogState& s = Queues();
    s.kind = kind;
    s.frame.table = kQueueTable;
    // Sized before the dialog runs, because the functions here read and write fixed offsets up to
    // 110 bytes without checking.
    s.frame.record.assign(queue_rec::kBytes, 0);
    s.frame.record[queue_rec::kind] = static_cast<uint8_t>(kind);
    const bool managers = kind == kQueueManagerKind;
    // The two kinds share their controls but register under separate names, since their captions
    // differ.
    const char* name = managers ? kQueueTemplate : kNodeTemplate;
    DialogTemplate tpl{};
    tpl.caption = managers ? "Queue Manager" : "Node";
    tpl.cx = 342;
    tpl.cy = 208;
    tpl.items = kQueueItems;
    tpl.count = std::size(kQueueItems);
    RegisterDialogTemplate(FieldsModule().instance, name, tpl);
    DialogBoxParamA(FieldsModule().instance, name, owner, QueuesProc,
                    static_cast<LPARAM>(MAKELONG(static_cast<WORD>(id), static_cast<WORD>(kind))));
    // Ended from outside its own close: what Next stored is still written before the table goes.
    if (s.open && s.stored) WriteBackQueues(owner);
    // Must come before the release, which gives up the table. Both conditions are needed: the
    // locks still held, and a record stored since the last write.
    ReleaseQueues();
    return 1;
}
