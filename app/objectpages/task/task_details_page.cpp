// The task's details page and the procedure link list. The list holds both kinds (1 business rule,
// 3 procedure); the page edits one kind at a time in its rows and commits them into the list on
// validation and on a change of kind. A save writes the list and gives every new entry the key its
// record got, so a second save of the same dialog updates the record instead of adding it again.
#include "app/objectpages/task/task_details.h"
#include "app/objectpages/task/task_sheets.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/base/page_answer.h"
#include "app/documents/item_names.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/phi/phi_fields.h"
#include "app/objectpages/process/page_controls.h"
#include "app/objectpages/task/general_fields.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace task_details_impl {
using namespace process_page_controls;

// Edits a task's details in the working element and its links to records of table 78. Activation
// copies the element's bytes into the controls, and validation reads them back. Links travel from
// table 83 into the list block, from there into the grid's rows, back into the list by
// CommitProcedureRows and into the table by StoreProcedureLinks. The commit has to come before the
// store, because the store reads only the list and then reloads the rows from it. The link
// functions work on whichever ProcedureLinkGrid they are given; the task page's own grid is one
// static object reached through TaskLinks().
constexpr size_t kElKey = 4;
constexpr size_t kElName = 12;
constexpr size_t kElNumber = 248;
constexpr size_t kElAbbreviation = 277;
constexpr size_t kElBorders = 365;
constexpr size_t kElDelay = 366;
constexpr size_t kElPrimary = 371;
constexpr size_t kElSecondary = 375;
constexpr size_t kElRepetition = 388;
constexpr size_t kElInstanceKind = 496;
// The four-byte count directly follows the kind byte and so is unaligned; it is read and written
// through the bytes helpers.
constexpr size_t kElInstanceCount = 497;
constexpr size_t kElAutomatic = 509;
constexpr size_t kElType = 511;
// A link record is 26 bytes: its own key at 0, the element's key at 4, the linked record's key at
// 8 and the kind byte at 12.
constexpr size_t kLinkElement = 4;
constexpr size_t kLinkTarget = 8;
constexpr size_t kLinkKind = 12;
constexpr int32_t kLinkTable = 83;
constexpr int32_t kListBlock = 2;
// Marks an input value that is a character: 'A' (0x41) is stored as 0xFF41.
constexpr int32_t kCharacterMark = 0xFF00;

enum Control : int {
    kTdAll = 15, kTdLeft = 11, kTdRight = 12, kTdTop = 13, kTdBottom = 14, kTdDelay = 611, kTdDelayButton = 610,
    kTdPrimary = 222, kTdSecondary = 223, kTdRepetition = 1011, kTdVariableButton = 1321, kTdAutomatic = 1234,
    kTdType = 737, kTdTypeLabel = 111, kTdKind = 94, kTdProcedureButton = 10303, kTdRulesButton = 10302,
    kTdNameText = 1005, kTdNumberText = 1014, kTdAbbreviationText = 1012, kTdInstanceChoice = 612, kTdInstanceNumber = 123,
    kTdDeleteRow = 142, kTdGrid = 9002, kTdRowHeight = 450,
};

struct TaskDetailsState {
    ProcedureLinkGrid links;
};
TaskDetailsState& Details() {
    static TaskDetailsState state;
    return state;
}
const win32::ResetRegistration kResetTaskDetails([] { Details() = TaskDetailsState{}; });

uint8_t* Element() { return ObjectDialogWorkingData().element; }

// The task set's grid, over the set's link list.
ProcedureLinkGrid& TaskLinks() {
    // The list handle is fetched again on each call, because the block depends on the set of the
    // dialog now open. Reach the grid through this function before using its list; Details().links
    // alone can hold an old handle.
    ProcedureLinkGrid& grid = Details().links;
    grid.list = TaskProcedureLinkList();
    return grid;
}

constexpr int kLinkGridControl = 9002;
constexpr int32_t kProcedureTable = 78;
constexpr size_t kProcedureName = 4;
constexpr size_t kProcedureKind = 40;

// The control calls back without context: these name the task page's grid.
std::string TaskLinkText(int32_t row, int32_t) { return ProcedureLinkText(TaskLinks(), row); }
void PickTaskLink(int32_t row, int32_t, int32_t key) { PickProcedureLink(TaskLinks(), row, key); }

std::string LinkedRecordName(int32_t key) {
    char name[240] = {};
    // Key 0 is an empty row and gives an empty name without a lookup.
    if (key != 0) GetRepoItemName(kProcedureTable, key, name, 0);
    return TrimmedText(name);
}

// The records of the grid's kind, in key order.
std::vector<PageGridEntry> ProcedureRecordsOfKind(int32_t kind) {
    std::vector<PageGridEntry> records;
    // The count only sizes the vector; the walk below decides what goes in, so a failed count of 0
    // loses no records.
    records.reserve(static_cast<size_t>(std::max(0, CountRecordsOfKind(kProcedureTable, kind))));
    WalkTableInIndexOrder(kProcedureTable, 0, [&](const uint8_t* r) {
        if (r[kProcedureKind] == kind) records.push_back({bytes::load_i32(r, 0), StoredText(r, kProcedureName, 35)});
    });
    return records;
}

// The rows of the grid's kind, shown from the first cell.
void ShowProcedureLinkRows(ProcedureLinkGrid& g, HWND page) {
    // Picks and rows are both replaced before the grid is bound, so that it is shown with data of
    // one kind.
    SetPageGridList(g, 0, ProcedureRecordsOfKind(g.kind));
    LoadProcedureRowsOfKind(g);
    BindPageGrid(g, page, false);
}

}  // namespace task_details_impl

ProcedureLinkGrid::ProcedureLinkGrid() : rowStore(static_cast<size_t>(kProcedureRows) * kProcedureRowBytes) {
    control = task_details_impl::kLinkGridControl;
    rowCount = kProcedureRows;
    rowBytes = kProcedureRowBytes;
    // `rows` points into the vector's buffer of 200 * 8 = 1600 bytes. Nothing may resize rowStore,
    // or this pointer would dangle.
    rows = rowStore.data();
    hasHeader = false;
}

void LoadProcedureRowsOfKind(ProcedureLinkGrid& s) {
    using namespace task_details_impl;
    // Clearing first removes rows left from another kind or a longer list, and leaves an empty
    // grid when there is no list.
    std::fill(s.rowStore.begin(), s.rowStore.end(), 0);
    HGLOBAL list = s.list;
    auto* entries = list ? static_cast<uint8_t*>(GlobalLock(list)) : nullptr;
    if (!entries) return;
    int32_t row = 0;
    // Stops at 200 rows, the size of the row store. With entries of kinds 1, 3, 1 and the grid on
    // kind 1, entries 0 and 2 fill rows 0 and 1.
    for (int32_t i = 0; i < s.count && row < kProcedureRows; ++i) {
        const uint8_t* entry = entries + i * kProcedureLinkBytes;
        if (entry[kLinkKind] != s.kind) continue;
        // The row carries the link's own key along, so that a commit can hand it back to the list.
        bytes::store_i32(s.rows, row * kProcedureRowBytes, bytes::load_i32(entry, 0));
        bytes::store_i32(s.rows, row * kProcedureRowBytes + 4, bytes::load_i32(entry, kLinkTarget));
        ++row;
    }
    GlobalUnlock(list);
}

void LoadProcedurePicks(ProcedureLinkGrid& g) {
    using namespace task_details_impl;
    SetPageGridList(g, 0, ProcedureRecordsOfKind(g.kind));
    // The grid's parent is the page to bind to. Without a grid window only the pick list is
    // replaced.
    if (HWND grid = PageGridWindow(g)) BindPageGrid(g, GetParent(grid), true);
}

void SetUpProcedureLinkGrid(ProcedureLinkGrid& g, HWND page, std::string (*text)(int32_t row, int32_t column),
                            void (*pick)(int32_t row, int32_t column, int32_t key)) {
    using namespace task_details_impl;
    // The grid object outlives its page, so whatever it holds from an earlier page is released
    // before the new set-up.
    ReleasePageGrid(g);
    g.text = text;
    g.pick = pick;
    const PageGridColumn column{"", 35, 25, true, true, 0};
    // List 0 starts empty here; ShowProcedureLinkRows below replaces it with the records of the
    // kind.
    SetPageGridList(g, 0, {});
    DefinePageGridColumns(g, &column, 1);
    ShowProcedureLinkRows(g, page);
}

std::string ProcedureLinkText(const ProcedureLinkGrid& g, int32_t row) {
    // Guards the read below, which would otherwise run outside the row store.
    if (row < 0 || row >= kProcedureRows) return "";
    return task_details_impl::LinkedRecordName(bytes::load_i32(g.rows, row * kProcedureRowBytes + 4));
}

void PickProcedureLink(ProcedureLinkGrid& g, int32_t row, int32_t key) {
    // Only the linked key changes. The link's own key in the first four bytes stays, so picking
    // another record in a stored row updates that link instead of adding one.
    if (row >= 0 && row < kProcedureRows) bytes::store_i32(g.rows, row * kProcedureRowBytes + 4, key);
}

void SwitchProcedureLinkKind(ProcedureLinkGrid& g, HWND page, int32_t kind) {
    using namespace task_details_impl;
    // Has to run while the rows still belong to the old kind, because the reload below overwrites
    // them. After a refusal the list keeps its former entries, and the reload drops what was
    // entered in the rows.
    CommitProcedureRows(g, g.kind);
    g.kind = kind;
    ShowProcedureLinkRows(g, page);
}

namespace task_details_impl {

// One input edit: 0 with the field set, or 727 with the focus on the edit.
int32_t ReadInputValue(HWND page, int id, size_t field) {
    uint8_t* e = Element();
    // Zeroed first, so an empty edit stores 0 and a refused text does not leave the old value in
    // the element.
    bytes::store_i32(e, field, 0);
    const std::string text = ItemText(page, id, 70);
    if (text.empty()) return 0;
    const std::string trimmed = TrimmedText(text);
    // Digits only: "-5" and "+5" are no numbers here and fail as two characters below. A single
    // digit such as "5" is the number 5, never a character.
    bool number = !trimmed.empty() && trimmed.find_first_not_of("0123456789") == std::string::npos;
    unsigned long value = 0;
    if (number) {
        errno = 0;
        // errno catches values too large for unsigned long; the 0x7FFFFFFF limit then keeps the
        // result inside int32_t.
        value = std::strtoul(trimmed.c_str(), nullptr, 10);
        // A number whose bits 8-15 are all set would read back as a character.
        if (errno != 0 || value > 0x7FFFFFFFul || (value & 0xFF00ul) == 0xFF00ul) {
            if (HWND edit = Item(page, id)) SetFocus(edit);
            return 727;
        }
        // 65279 (0xFEFF) and 65536 (0x10000) get here, while 65280 to 65535 are refused; 65345,
        // for example, is 0xFF41 and would come back as "A".
        bytes::store_i32(e, field, static_cast<int32_t>(value));
        return 0;
    }
    // Also refuses text that is not empty but has nothing left after trimming.
    if (trimmed.size() != 1) {
        if (HWND edit = Item(page, id)) SetFocus(edit);
        return 727;
    }
    // The cast keeps characters above 0x7F positive: 0xE4 gives 0xFFE4, where a signed char would
    // give 0xFEE4 and lose the mark.
    bytes::store_i32(e, field, kCharacterMark + static_cast<uint8_t>(trimmed[0]));
    return 0;
}

// The reverse of ReadInputValue. 0 stands for no input, so a typed "0" is shown as an empty edit
// the next time.
std::string InputText(int32_t value) {
    if (value == 0) return {};
    if ((value & 0xFF00) == kCharacterMark) return std::string(1, static_cast<char>(value & 0xFF));
    return std::to_string(value);
}

// "All" excludes the four single borders: while it is checked they are cleared and disabled.
// Unchecking it enables them again but does not restore their former checks.
void ApplyBorderRule(HWND page) {
    const bool all = IsChecked(page, kTdAll);
    for (int id : {kTdLeft, kTdRight, kTdTop, kTdBottom}) {
        if (all) SetCheck(page, id, false);
        EnableItem(page, id, !all);
    }
}

// Clears the selection first, so a key without an entry leaves none. The search starts at index 0,
// which lets key 0 find a blank entry; the first match wins.
void SelectByKey(HWND page, int id, int32_t key) {
    if (!Item(page, id)) return;
    SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    const LRESULT count = SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (static_cast<int32_t>(SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == key) {
            SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}
// Without a selection the result is 0, the same as for an entry whose item data is 0.
int32_t SelectedData(HWND page, int id) {
    const LRESULT at = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
    return at < 0 ? 0 : static_cast<int32_t>(SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

void InitDetailsPage(HWND page) {
    auto& s = TaskLinks();
    static const char* const kTypes[] = {"Standard", "Start MultiThread", "Start Choice box", "Finish"};
    // Each entry's index is the value kept in the element's type byte, so the order of the names
    // must not change.
    for (int i = 0; i < 4; ++i) AddKeyed(page, kTdType, kTypes[i], i);
    SendDlgItemMessageA(page, kTdType, CB_SETCURSEL, 0, 0);
    // In other editing modes the type is hidden, and ValidateDetails asks ShownControl before it
    // reads the combo.
    if (OrgValues().editingMode != 3)
        for (int id : {kTdType, kTdTypeLabel}) ShowItem(page, id, false);
    SetCheck(page, kTdAll, true);
    FillGeneralCombos(page);
    LoadRepetitionCombo(page);
    ApplyBorderRule(page);
    // Set only here and not in ShowDetails, so coming back to the page keeps a change that is not
    // validated yet.
    SetCheck(page, kTdAutomatic, Element()[kElAutomatic] != 0);
    AddKeyed(page, kTdKind, "Business Rules", 1);
    AddKeyed(page, kTdKind, "Procedures", 3);
    SendDlgItemMessageA(page, kTdKind, CB_SETCURSEL, 0, 0);
    // Must agree with the combo's first entry selected above. The grid is static and could still
    // be on kind 3 from an earlier dialog.
    s.kind = 1;
    // With the kind combo disabled the grid stays on kind 1. Links of kind 3 already in the list
    // are untouched, as a commit replaces only its own kind.
    if (GetProcessMultiProcedure(CurrentProcessId()) == 0) {
        EnableItem(page, kTdKind, false);
        ShowItem(page, kTdProcedureButton, false);
    }
    // Delete row waits until the grid's editor has the focus.
    EnableItem(page, kTdDeleteRow, false);
    // Comes after the kind is set, because it loads the pick list and the rows of s.kind.
    SetUpProcedureLinkGrid(s, page, TaskLinkText, PickTaskLink);
}

void ShowDetails(HWND page) {
    const uint8_t* e = Element();
    SendDlgItemMessageA(page, kTdType, CB_SETCURSEL, e[kElType], 0);
    SelectByKey(page, kTdRepetition, bytes::load_i32(e, kElRepetition));
    SelectKindFiveListEntry(page, bytes::load_i32(e, kElDelay));
    const uint8_t borders = e[kElBorders];
    // The low four bits are the borders: 1 left, 2 top, 4 right, 8 bottom. 15 is shown as "All"; 5
    // checks left and right.
    SetCheck(page, kTdAll, (borders & 15) == 15);
    if ((borders & 15) != 15) {
        SetCheck(page, kTdLeft, (borders & 1) != 0);
        SetCheck(page, kTdTop, (borders & 2) != 0);
        SetCheck(page, kTdRight, (borders & 4) != 0);
        SetCheck(page, kTdBottom, (borders & 8) != 0);
    }
    // Needed after the checks are set, since the rule reads the "All" box and then clears or
    // enables the others.
    ApplyBorderRule(page);
    SetItemText(page, kTdPrimary, InputText(bytes::load_i32(e, kElPrimary)));
    SetItemText(page, kTdSecondary, InputText(bytes::load_i32(e, kElSecondary)));
}

int32_t ValidateDetails(HWND page) {
    uint8_t* e = Element();
    // The bits match those in ShowDetails: left and bottom checked give 1 | 8 = 9, and "All" gives
    // 15 whatever the single boxes say.
    e[kElBorders] = IsChecked(page, kTdAll) ? 15
                                             : static_cast<uint8_t>((IsChecked(page, kTdLeft) ? 1 : 0) | (IsChecked(page, kTdTop) ? 2 : 0) |
                                                                    (IsChecked(page, kTdRight) ? 4 : 0) | (IsChecked(page, kTdBottom) ? 8 : 0));
    // CB_GETCURSEL answers -1 without a selection; max turns that into 0, the first type.
    if (ShownControl(page, kTdType)) e[kElType] = static_cast<uint8_t>(std::max<LRESULT>(0, SendDlgItemMessageA(page, kTdType, CB_GETCURSEL, 0, 0)));
    if (ShownControl(page, kTdRepetition)) bytes::store_i32(e, kElRepetition, SelectedData(page, kTdRepetition));
    if (ShownControl(page, kTdDelay)) {
        int32_t delay = 0;
        const LRESULT at = SendDlgItemMessageA(page, kTdDelay, CB_GETCURSEL, 0, 0);
        // Index 0 counts as no delay, just as a missing selection does.
        if (at > 0) delay = SelectedData(page, kTdDelay);
        bytes::store_i32(e, kElDelay, delay);
    }
    // A refusal ends validation here. The fields read so far are already in the working element,
    // while the automatic flag and the link list are not touched.
    if (const int32_t code = StoreInputsAndInstanceCount(page)) return code;
    if (ShownControl(page, kTdAutomatic)) e[kElAutomatic] = IsChecked(page, kTdAutomatic) ? 1 : 0;
    // The last step, so its code (0, 1, 60 or 117) is the result of the whole page.
    return CommitProcedureRows(Details().links.kind);
}

void PaintDetails(HWND page) {
    static const int32_t kFramed[] = {1012, 1005, 1014, 222, 223, 1011, 737, 611};
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    // The last index is inclusive: eight ids give the range 0 to 7.
    DrawDialogControlFrames(dc, page, kFramed, 0, static_cast<int32_t>(std::size(kFramed)) - 1, 0);
    // BeginPaint and EndPaint mark the area as painted; without them Windows would keep sending
    // WM_PAINT.
    EndPaint(page, &ps);
    const uint8_t* e = Element();
    // The three heading texts are taken from the element on each paint, not only at activation.
    SetItemText(page, kTdNameText, StoredText(e, kElName, 235));
    // strnlen stops after two bytes, because a two-character number has no terminator inside its
    // field.
    SetItemText(page, kTdNumberText, std::string(reinterpret_cast<const char*>(e + kElNumber), strnlen(reinterpret_cast<const char*>(e + kElNumber), 2)));
    SetItemText(page, kTdAbbreviationText, StoredText(e, kElAbbreviation, 8));
}

}  // namespace task_details_impl

// The process element set keeps its links in its first block.
HGLOBAL TaskProcedureLinkList() {
    return ObjectDialogBlock(ObjectDialogWorkingData().setCode == page_set_code::ProcessElement ? 0 : task_details_impl::kListBlock);
}
int32_t& TaskProcedureLinkCount() { return task_details_impl::Details().links.count; }
uint8_t* TaskDetailsRows() { return task_details_impl::Details().links.rows; }
ProcedureLinkGrid& TaskDetailsLinks() { return task_details_impl::TaskLinks(); }

int32_t LoadTaskProcedureLinks(HGLOBAL list) {
    using namespace task_details_impl;
    std::vector<std::vector<uint8_t>> found;
    // The search goes by the element's key. Only the number of links is returned;
    // TaskProcedureLinkCount() is not set here, so the caller has to store it.
    if (!list || !FindRecordsLocked(kLinkTable, 1, bytes::load_i32(Element(), kElKey), found)) return 0;
    const SIZE_T needed = static_cast<SIZE_T>(found.size() + 10) * kProcedureLinkBytes;
    // With 12 links found the block must hold 22 * 26 = 572 bytes. For fewer than 10 no size is
    // checked, so the caller's block must already have room for nine entries (234 bytes).
    if (found.size() >= 10 && GlobalSize(list) < needed && !GlobalReAlloc(list, needed, GMEM_MOVEABLE | GMEM_ZEROINIT)) return 0;
    auto* entries = static_cast<uint8_t*>(GlobalLock(list));
    if (!entries) return 0;
    int32_t count = 0;
    for (const auto& link : found) {
        // A record shorter than an entry is skipped, since the copy would read past its end. The
        // count rises only after a copy, so no gap is left.
        if (link.size() < static_cast<size_t>(kProcedureLinkBytes)) continue;
        std::memcpy(entries + count * kProcedureLinkBytes, link.data(), kProcedureLinkBytes);
        ++count;
    }
    GlobalUnlock(list);
    return count;
}

void RemoveTaskProcedureLink(uint8_t* list, int32_t count, int32_t n) {
    if (!list || n < 0 || n >= count) return;
    // The ranges overlap, hence memmove. With count 4 and n 1, entries 2 and 3 move to 1 and 2,
    // and slot 3 is cleared below.
    std::memmove(list + n * kProcedureLinkBytes, list + (n + 1) * kProcedureLinkBytes,
                 static_cast<size_t>(count - n - 1) * kProcedureLinkBytes);
    std::memset(list + (count - 1) * kProcedureLinkBytes, 0, kProcedureLinkBytes);
}

int32_t CommitProcedureRows(int32_t kind) { return CommitProcedureRows(task_details_impl::TaskLinks(), kind); }

int32_t CommitProcedureRows(ProcedureLinkGrid& s, int32_t kind) {
    using namespace task_details_impl;
    // The cell being edited is taken over first.
    if (IsWindow(PageGridWindow(s))) EndPageGridEdit(s);
    // Becomes the number of filled rows before the first empty one, which is also the index of
    // that empty row.
    int32_t filled = 0;
    while (filled < kProcedureRows && bytes::load_i32(s.rows, filled * kProcedureRowBytes + 4) != 0) ++filled;
    std::set<int32_t> seen;
    for (int32_t row = 0; row < kProcedureRows; ++row) {
        const int32_t target = bytes::load_i32(s.rows, row * kProcedureRowBytes + 4);
        if (target == 0) continue;
        // Linked keys 7, 9, 0, 4 give filled = 2, and row 3 lies behind the gap, so the answer is
        // 117. These checks all run before the list is touched, which keeps it whole on a refusal.
        if (row > filled) return 117;
        if (!seen.insert(target).second) return 60;
    }
    HGLOBAL list = s.list;
    if (!list) return 1;
    // Entries of other kinds stay; the list grows so that every filled row fits.
    const SIZE_T needed = static_cast<SIZE_T>(s.count + filled) * kProcedureLinkBytes;
    // s.count still includes the old entries of this kind, so the size is an upper bound. With 3
    // entries and 2 filled rows 130 bytes are needed; a smaller block grows to 390, leaving room
    // for ten more.
    if (GlobalSize(list) < needed && !GlobalReAlloc(list, needed + 10 * kProcedureLinkBytes, GMEM_MOVEABLE | GMEM_ZEROINIT)) return 1;
    auto* entries = static_cast<uint8_t*>(GlobalLock(list));
    if (!entries) return 1;
    // Rows keep the keys of the entries they were loaded from, so stored links are updated, not re-added.
    for (int32_t i = s.count - 1; i >= 0; --i) {
        if (entries[i * kProcedureLinkBytes + kLinkKind] != kind) continue;
        // The loop runs from the end because removal moves later entries down; going forwards it
        // would step over the entry that slid into slot i.
        RemoveTaskProcedureLink(entries, s.count, i);
        --s.count;
    }
    for (int32_t row = 0; row < filled; ++row) {
        // New entries go behind those of the other kinds: a list of kinds 1, 3, 1 becomes 3, 1, 1
        // after kind 1 is committed.
        uint8_t* entry = entries + s.count * kProcedureLinkBytes;
        // The element's key stays 0 in the entry until StoreProcedureLinks fills it in.
        std::memset(entry, 0, kProcedureLinkBytes);
        // 0 for a row that was never stored, which makes StoreProcedureLinks add it.
        bytes::store_i32(entry, 0, bytes::load_i32(s.rows, row * kProcedureRowBytes));
        bytes::store_i32(entry, kLinkTarget, bytes::load_i32(s.rows, row * kProcedureRowBytes + 4));
        entry[kLinkKind] = static_cast<uint8_t>(kind);
        ++s.count;
    }
    GlobalUnlock(list);
    return 0;
}

int32_t StoreInputsAndInstanceCount(HWND page) {
    using namespace task_details_impl;
    uint8_t* e = Element();
    // The primary edit decides for both inputs; while it is not shown, both fields keep their
    // values.
    if (ShownControl(page, kTdPrimary)) {
        if (const int32_t code = ReadInputValue(page, kTdPrimary, kElPrimary)) return code;
        if (const int32_t code = ReadInputValue(page, kTdSecondary, kElSecondary)) return code;
    }
    // Reset first, so any choice other than 1, and also a refused number, leaves kind 0 and count
    // 0.
    e[kElInstanceKind] = 0;
    bytes::store_i32(e, kElInstanceCount, 0);
    if (ShownControl(page, kTdInstanceChoice) && SelectedData(page, kTdInstanceChoice) == 1) {
        const std::string text = TrimmedText(ItemText(page, kTdInstanceNumber, 20));
        char* end = nullptr;
        const long number = std::strtol(text.c_str(), &end, 10);
        // The whole text must be a number above 0: "12x" stops at the x, while "0" and "-3" fail
        // the last test.
        if (text.empty() || *end != 0 || number <= 0) {
            if (HWND edit = Item(page, kTdInstanceNumber)) SetFocus(edit);
            return 706;
        }
        e[kElInstanceKind] = 1;
        bytes::store_i32(e, kElInstanceCount, static_cast<int32_t>(number));
    }
    return 0;
}

int32_t StoreTaskProcedureLinks() { return StoreProcedureLinks(task_details_impl::TaskLinks()); }

int32_t StoreProcedureLinks(ProcedureLinkGrid& s) {
    using namespace task_details_impl;
    const int32_t element = bytes::load_i32(Element(), kElKey);
    HGLOBAL list = s.list;
    auto* entries = list ? static_cast<uint8_t*>(GlobalLock(list)) : nullptr;
    if (!entries) return 0;
    int32_t status = 0;
    std::set<int32_t> listed;
    for (int32_t i = 0; i < s.count; ++i) {
        // Entries with key 0 are new and have no record yet, so they are left out.
        if (const int32_t key = bytes::load_i32(entries, i * kProcedureLinkBytes)) listed.insert(key);
    }
    std::vector<std::vector<uint8_t>> stored;
    FindRecordsLocked(kLinkTable, 1, element, stored);
    for (const auto& link : stored) {
        // With links 5, 6 and 7 in the table and 5, 7 and a new one in the list, only 6 is
        // deleted. After a failed delete the remaining records are passed over.
        if (status != 0 || link.size() < static_cast<size_t>(kProcedureLinkBytes) || listed.count(bytes::load_i32(link.data(), 0))) continue;
        AppendProcessChange(31, bytes::load_i32(link.data(), kLinkTarget));
        status = WriteRepoRecordLocked(repo_write::Delete, kLinkTable, link.data());
    }
    int32_t next = 0;
    for (int32_t i = 0; status == 0 && i < s.count; ++i) {
        uint8_t* entry = entries + i * kProcedureLinkBytes;
        // Committed entries arrive with 0 here, and without the element's key the search on field
        // 1 would not find the link again.
        bytes::store_i32(entry, kLinkElement, element);
        if (bytes::load_i32(entry, 0) != 0) {
            status = WriteRepoRecordLocked(repo_write::Update, kLinkTable, entry);
        } else if (bytes::load_i32(entry, kLinkTarget) != 0) {
            // The key is asked for once per save and then counted up: if the first is 41, the next
            // new links get 42 and 43.
            next = next == 0 ? NextRepoKey(kLinkTable) : next + 1;
            bytes::store_i32(entry, 0, next);
            status = WriteRepoRecordLocked(repo_write::Add, kLinkTable, entry);
            // Back to 0 after a failed add, so that the next save tries to add the link instead of
            // updating a record that does not exist.
            if (status != 0) bytes::store_i32(entry, 0, 0);
        }
    }
    GlobalUnlock(list);
    // The rows need the new keys too. Otherwise the next commit would put 0 back into the list,
    // and the save after it would delete the links just added and add them again.
    if (status == 0) LoadProcedureRowsOfKind(s);
    return status;
}

void LoadRepetitionCombo(HWND page) {
    using namespace task_details_impl;
    // Pages share this function, and one without the combo is left alone.
    if (!Item(page, kTdRepetition)) return;
    SendDlgItemMessageA(page, kTdRepetition, CB_RESETCONTENT, 0, 0);
    AddKeyed(page, kTdRepetition, "", 0);
    // A repetition counts in a variable of the process: the data fields of type Int that table 64
    // gives a value, in data-field key order.
    std::vector<std::vector<uint8_t>> variables;
    // On a failed read the combo offers just the blank entry.
    if (CopyRecordsInIndexOrder(64, 1, variables) != 0) return;
    for (const auto& v : variables) {
        // Bytes 4 to 7 hold the data field's key; a record too short for it counts as having none.
        const int32_t field = v.size() >= 8 ? bytes::load_i32(v.data(), 4) : 0;
        if (field == 0 || GetDataFieldTypeByKey(field) != 1) continue;
        char name[300] = {};
        GetRepoItemName(58, field, name, 0);
        AddKeyed(page, kTdRepetition, TrimmedText(name), field);
    }
}

int32_t CountRecordsOfKind(int32_t table, int32_t value) {
    std::vector<std::vector<uint8_t>> found;
    return FindRecordsLocked(table, 2, value, found) ? static_cast<int32_t>(found.size()) : 0;
}

INT_PTR TaskDet30DlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace task_details_impl;
    namespace opm = object_page_message;
    switch (message) {
    case WM_PAINT: PaintDetails(page); return TRUE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: return 0;
    case WM_INITDIALOG: InitDetailsPage(page); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDCANCEL:
        case 402:
        // Passes wParam on whole, so the parent also gets the notification code.
        case 407: SendMessageA(GetParent(page), WM_COMMAND, wParam, 0); return TRUE;
        case kTdAll: ApplyBorderRule(page); return TRUE;
        case kTdKind:
            // Other notifications, such as opening the list, must not commit and reload the rows.
            if (HIWORD(wParam) != CBN_SELCHANGE) return FALSE;
            SwitchProcedureLinkKind(TaskLinks(), page, SelectedData(page, kTdKind));
            return TRUE;
        case IDOK:
        // IDOK does not close the dialog from this page: the OK button of the template has id 407,
        // and IDOK goes to the grid like the delete button.
        case kTdDeleteRow: ForwardToPageGrid(page, TaskLinks(), LOWORD(wParam)); return TRUE;
        case kTdDelayButton:
        case kTdVariableButton:
        case kTdRulesButton:
        case kTdProcedureButton:
            if (HIWORD(wParam) != BN_CLICKED) return FALSE;
            {
                const int button = LOWORD(wParam);
                OpenTaskPageSheet(GetParent(page), button == kTdDelayButton      ? TaskSheet::DelayCodes
                                                   : button == kTdVariableButton ? TaskSheet::ProcessData
                                                   : button == kTdRulesButton    ? TaskSheet::BusinessRules
                                                                                 : TaskSheet::Procedures);
            }
            // The sheet may have changed the records on offer. Only the pick list is loaded again;
            // rows being edited stay as they are.
            LoadProcedurePicks(TaskLinks());
            return TRUE;
        default: return FALSE;
        }
    case opm::PageActivated: ShowDetails(page); return TRUE;
    case opm::PageValidate: {
        const int32_t code = ValidateDetails(page);
        if (code != 0) ShowCatalogError(GetParent(page), code, 0);
        // A 1 tells the host that the page refused; the message has already been shown by then.
        AnswerPageHost(lParam, code != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageSave: {
        // Writes the links only; the other fields of the page stay in the working element, where
        // validation put them.
        const int32_t status = StoreTaskProcedureLinks();
        ShowPageWriteFailure(GetParent(page), status);
        AnswerPageHost(lParam, status != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageClosing:
        // The static grid outlives the page window, so it has to let go of it here.
        ReleasePageGrid(TaskLinks());
        AnswerPageHost(lParam, 0);
        return TRUE;
    default: return FALSE;
    }
}

namespace task_details_impl {

constexpr DWORD kDetailsList = CBS_DROPDOWNLIST | WS_VSCROLL;

// The instance controls 612 and 123 are not among these items. StoreInputsAndInstanceCount asks
// ShownControl for 612 before it reads either.
const DialogItem kDetailsItems[] = {
    {IDC_STATIC, "Static", "Task", 0, 7, 6, 30, 10},
    {kTdNameText, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 40, 4, 170, 12},
    {IDC_STATIC, "Static", "RN", 0, 215, 6, 14, 10},
    {kTdNumberText, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 230, 4, 24, 12},
    {kTdAbbreviationText, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 260, 4, 60, 12},
    {IDC_STATIC, "Static", "Primary Inputs", 0, 7, 26, 70, 10},
    {kTdPrimary, "Edit", "", ES_AUTOHSCROLL, 80, 24, 40, 12},
    {IDC_STATIC, "Static", "Secondary Inputs", 0, 130, 26, 70, 10},
    {kTdSecondary, "Edit", "", ES_AUTOHSCROLL, 205, 24, 40, 12},
    {IDC_STATIC, "Static", "Delay", 0, 7, 42, 70, 10},
    {kTdDelay, "ComboBox", "", kDetailsList, 80, 40, 120, 100},
    {kTdDelayButton, "Button", "Dela&y", BS_PUSHBUTTON, 205, 39, 55, 14},
    {IDC_STATIC, "Static", "Repetition", 0, 7, 58, 70, 10},
    {kTdRepetition, "ComboBox", "", kDetailsList, 80, 56, 120, 100},
    {kTdVariableButton, "Button", "&Variable", BS_PUSHBUTTON, 205, 55, 55, 14},
    {kTdTypeLabel, "Static", "Type", 0, 7, 74, 70, 10},
    {kTdType, "ComboBox", "", kDetailsList, 80, 72, 120, 80},
    {kTdAutomatic, "Button", "Automatic", BS_AUTOCHECKBOX, 265, 74, 80, 10},
    {16, "Button", "Borders", BS_GROUPBOX, 7, 90, 366, 28},
    {kTdAll, "Button", "All", BS_AUTOCHECKBOX, 14, 102, 45, 10},
    {kTdLeft, "Button", "Left", BS_AUTOCHECKBOX, 64, 102, 45, 10},
    {kTdRight, "Button", "Right", BS_AUTOCHECKBOX, 114, 102, 45, 10},
    {kTdTop, "Button", "Top", BS_AUTOCHECKBOX, 164, 102, 45, 10},
    {kTdBottom, "Button", "Bottom", BS_AUTOCHECKBOX, 214, 102, 45, 10},
    {IDC_STATIC, "Static", "Links", 0, 7, 128, 70, 10},
    {kTdKind, "ComboBox", "", kDetailsList, 80, 126, 120, 60},
    {kTdRulesButton, "Button", "&Bus.Rules", BS_PUSHBUTTON, 205, 125, 55, 14},
    {kTdProcedureButton, "Button", "&Procedure", BS_PUSHBUTTON, 265, 125, 55, 14},
    {kTdRowHeight, "Edit", "", ES_AUTOHSCROLL, 0, 0, 10, 11, 0, true},
    {kTdGrid, "FormClass", "", WS_TABSTOP, 7, 143, 300, 52},
    {kTdDeleteRow, "Button", "De&lete row", BS_PUSHBUTTON, 312, 143, 60, 14},
    {407, "Button", "&OK", BS_DEFPUSHBUTTON, 205, 200, 52, 14},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 261, 200, 52, 14},
    {402, "Button", "&Apply", BS_PUSHBUTTON, 317, 200, 52, 14},
};

}  // namespace task_details_impl

void RegisterTaskDetailsTemplate(HINSTANCE instance) {
    using namespace task_details_impl;
    RegisterObjectPageTemplate(instance, "TASKDET3_0", kDetailsItems, std::size(kDetailsItems));
}
