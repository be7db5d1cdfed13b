// The resource requirements page and the dialog's workstep list with its resource blocks. Record 0
// of the first block is the task's role, record 1 its application; the additional resources follow
// in row order. A block never holds fewer bytes than its record count needs.
#include "app/objectpages/task/task_resources_page.h"

#include "app/base/dialog_painting.h"
#include "app/base/host_value_hook.h"
#include "app/base/message_boxes.h"
#include "app/base/number_input.h"
#include "app/base/page_answer.h"
#include "app/base/typed_value_text.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/process/page_controls.h"
#include "app/objectpages/task/page_grid.h"
#include "app/objectpages/task/task_pages.h"
#include "app/objectpages/task/task_procedure_page.h"
#include "app/objectpages/task/task_sheets.h"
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
#include <cmath>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace task_resources_impl {
using namespace process_page_controls;

// Records are raw byte images read at fixed offsets: the kReEl group applies to the working
// element, kWs to a workstep record, kDefCodes to a record of table 10 and kRq to a requirement.
// Workstep and requirement records carry their own key at offset 0, where 0 means not stored yet.
constexpr size_t kReElKey = 4;
constexpr size_t kReElDefinition = 8;
constexpr size_t kReElName = 12;
constexpr size_t kReElNumber = 248;
constexpr size_t kReElRole = 255;
constexpr size_t kReElAbbreviation = 277;
constexpr size_t kReElDuration = 360;
constexpr size_t kReElUnit = 364;
constexpr size_t kReElConcurrency = 392;
constexpr size_t kReElApplication = 412;
constexpr size_t kWsElement = 4;
constexpr size_t kWsDefinition = 8;
constexpr size_t kWsCodes = 16;
constexpr size_t kWsSequence = 36;
constexpr size_t kDefCodes = 289;
// The requirement fields are packed without gaps: the kind is one byte at 16, the number four
// bytes at 17 to 20, the duration 21 to 24, then three single bytes up to 27. The floats are
// therefore unaligned and go through the bytes helpers. The fields end at byte 28, the length
// StoreTaskRequirements copies over a stored record.
constexpr size_t kRqElement = 4;
constexpr size_t kRqWorkstep = 8;
constexpr size_t kRqResource = 12;
constexpr size_t kRqKind = 16;
constexpr size_t kRqNumber = 17;
constexpr size_t kRqDuration = 21;
constexpr size_t kRqUnit = 25;
constexpr size_t kRqLoadKind = 26;
constexpr size_t kRqOwn = 27;
constexpr int32_t kWorkstepTable = 18;
constexpr int32_t kRequirementTable = 21;
// Blocks 3 and 4 run in parallel: workstep i of the list has its entry at the same index in the
// other. An entry holds the record count at 0, the workstep key at 4, the sequence at 8 and the
// handle of its requirement block at 12.
constexpr int32_t kWorkstepBlock = 3;
constexpr int32_t kWorkstepEntryBlock = 4;
constexpr int32_t kFirstBlockBytes = 470;

enum ResourceControl : int {
    kRaConcurrency = 733, kRaRole = 240, kRaApplication = 241, kRaFilter = 221,
    kRaNameText = 1005, kRaNumberText = 1014, kRaAbbreviationText = 1012, kRaGrid = 9002, kRaRowHeight = 450,
    kRaInsertRow = 141, kRaDeleteRow = 142, kRaResourceButton = 825, kRaRoleButton = 1030, kRaApplicationButton = 8252,
    kRaRunButton = 990,
};
constexpr uint8_t kRaBlank = ' ';

// The rows are a working copy for the grid; the requirement blocks hold what gets saved. Row n
// belongs to record n + 2 of the current workstep's block, because the role and application come
// first. The current workstep is -1 until ShowRequirements has filled the rows, and
// CommitRequirementRows writes nothing back before that.
struct TaskResourcesState {
    uint8_t rows[kRequirementRows * kRequirementRowBytes] = {};
    int32_t currentWorkstep = -1;
    PageGrid grid;
};
TaskResourcesState& Resources() {
    static TaskResourcesState state;
    return state;
}
const win32::ResetRegistration kResetTaskResources([] { Resources() = TaskResourcesState{}; });

uint8_t* ReElement() { return ObjectDialogWorkingData().element; }
// A reference, so that LoadTaskWorksteps can set the count in the dialog's shared working data
// through it.
int32_t& WorkstepCount() { return ObjectDialogWorkingData().taskListCounts[0]; }

// Grows a block to at least `bytes`; false when it cannot.
bool EnsureBlockBytes(HGLOBAL& block, SIZE_T bytes) {
    if (!block) {
        block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
        return block != 0;
    }
    // A block that is already large enough keeps its size; it is never shrunk here.
    if (GlobalSize(block) >= bytes) return true;
    // A failed reallocation leaves the old block valid, so the caller's handle is replaced after
    // success and not before. The handle may change, which is why callers that got it from a
    // workstep entry store it back at offset 12, and why they lock the block after this call. The
    // added bytes are zero and read as empty records.
    HGLOBAL grown = GlobalReAlloc(block, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!grown) return false;
    block = grown;
    return true;
}

// The role or application record at the head of the first block.
void FillOwnRequirement(uint8_t* record, int32_t workstep, int32_t resource) {
    const uint8_t* e = ReElement();
    char name[256] = {};
    int32_t attachment = 0;
    bytes::store_i32(record, kRqElement, bytes::load_i32(e, kReElKey));
    bytes::store_i32(record, kRqWorkstep, workstep);
    bytes::store_i32(record, kRqResource, resource);
    // The lookup's return value is the kind; the name it fills in is not used here. The record's
    // own key at offset 0 is left alone, and LoadTaskWorksteps fills it from the stored row.
    record[kRqKind] = static_cast<uint8_t>(GetResourceNameAndKind(resource, name, &attachment));
    bytes::store_f32(record, kRqNumber, 1.0f);
    bytes::store_f32(record, kRqDuration, bytes::load_f32(e, kReElDuration));
    record[kRqUnit] = e[kReElUnit];
    record[kRqLoadKind] = 0;
    record[kRqOwn] = 1;
}

// One workstep entry's block and count, through the entry list.
struct BlockRef {
    uint8_t* entry = nullptr;
    HGLOBAL block() const { return static_cast<HGLOBAL>(bytes::load_u32(entry, 12)); }
    int32_t count() const { return bytes::load_i32(entry, 0); }
};

// The buffer starts zeroed, so a lookup that writes no name gives an empty string.
// RequirementCellText relies on that to fall back to the role that is not stored yet.
std::string ResourceName(int32_t key) {
    char name[256] = {};
    int32_t attachment = 0;
    GetResourceNameAndKind(key, name, &attachment);
    return TrimmedText(name);
}

void RebuildRequirementList(HWND page);
void ShowRequirements(HWND page) {
    auto& s = Resources();
    // Setting the selection by message sends no CBN_SELCHANGE, so the list has to be rebuilt by
    // hand afterwards.
    SendDlgItemMessageA(page, kRaFilter, CB_SETCURSEL, 9, 0);
    RebuildRequirementList(page);
    for (int32_t n = 0; n < kRequirementRows; ++n) {
        uint8_t* row = s.rows + n * kRequirementRowBytes;
        std::memset(row, 0, kRequirementRowBytes);
        row[12] = row[17] = kRaBlank;
    }
    RepaintPageGrid(s.grid);
    SetItemText(page, kRaRole, "");
    // The page shows the first workstep. The reads below take the entry at the start of the list,
    // which must agree with this index because later edits and the commit go through it.
    s.currentWorkstep = 0;
    HGLOBAL entries = ObjectDialogBlock(kWorkstepEntryBlock);
    auto* list = entries && WorkstepCount() > 0 ? static_cast<uint8_t*>(GlobalLock(entries)) : nullptr;
    if (!list) return;
    const int32_t workstep = bytes::load_i32(list, 4);
    const int32_t count = bytes::load_i32(list, 0);
    HGLOBAL block = static_cast<HGLOBAL>(bytes::load_u32(list, 12));
    GlobalUnlock(entries);
    auto* records = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (!records) return;
    const int32_t element = bytes::load_i32(ReElement(), kReElKey);
    int32_t row = 0;
    // Records 0 and 1 are the role and the application and appear as texts instead of rows. A
    // record of another element or workstep is passed over and takes up no row. Records beyond the
    // grid's capacity are not shown.
    for (int32_t i = 2; i < count && row < kRequirementRows; ++i) {
        const uint8_t* r = records + i * kRequirementBytes;
        if (bytes::load_i32(r, kRqElement) != element || bytes::load_i32(r, kRqWorkstep) != workstep) continue;
        uint8_t* out = s.rows + row * kRequirementRowBytes;
        bytes::store_i32(out, 0, bytes::load_i32(r, kRqResource));
        bytes::store_f32(out, 4, bytes::load_f32(r, kRqNumber));
        bytes::store_f32(out, 8, bytes::load_f32(r, kRqDuration));
        out[12] = r[kRqUnit];
        ++row;
    }
    if (count > 1) SetItemText(page, kRaApplication, ResourceName(bytes::load_i32(records + kRequirementBytes, kRqResource)));
    if (count > 0) SetItemText(page, kRaRole, ResourceName(bytes::load_i32(records, kRqResource)));
    GlobalUnlock(block);
}

void PaintRequirements(HWND page) {
    static const int32_t kFramed[] = {1012, 221, 1005, 1014, 240, 733, 241};
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    // The last index is inclusive: seven controls give the range 0 to 6.
    DrawDialogControlFrames(dc, page, kFramed, 0, static_cast<int32_t>(std::size(kFramed)) - 1, 0);
    EndPaint(page, &ps);
    const uint8_t* e = ReElement();
    // The read-only texts are taken from the working element at each paint, so a name changed on
    // another page shows here without a message of its own.
    SetItemText(page, kRaNameText, StoredText(e, kReElName, 235));
    // The number field is two characters wide and need not end in a zero byte, so its length is
    // bounded before the string is built.
    SetItemText(page, kRaNumberText, std::string(reinterpret_cast<const char*>(e + kReElNumber), strnlen(reinterpret_cast<const char*>(e + kReElNumber), 2)));
    SetItemText(page, kRaAbbreviationText, StoredText(e, kReElAbbreviation, 8));
}

// A grid row holds the resource key at 0, the number at 4, the duration at 8 and the unit at 12.
// Key 0 marks an empty row. The index is not checked, so callers must stay below kRequirementRows.
uint8_t* RequirementRow(int32_t n) { return Resources().rows + n * kRequirementRowBytes; }
int32_t RequirementResource(int32_t n) { return bytes::load_i32(RequirementRow(n), 0); }

// The role typed on the general page is offered before the save adds it to table 3.
bool IsCreatedRole(int32_t resource, std::string* name = nullptr) {
    int32_t key = 0;
    std::string created;
    // Key 0 is refused first, since it stands for an empty row and must not match a role. The name
    // is written only on a match, so the caller's string is otherwise unchanged.
    if (resource == 0 || !CreatedTaskRole(&key, &created) || key != resource) return false;
    if (name) *name = created;
    return true;
}

std::string RequirementCellText(int32_t row, int32_t column) {
    if (column == 0) {
        std::string name = ResourceName(RequirementResource(row));
        if (name.empty()) IsCreatedRole(RequirementResource(row), &name);
        return name;
    }
    const float number = bytes::load_f32(RequirementRow(row), 4);
    // Zero means no number was given and shows as a blank cell, not as "0".
    if (number == 0.0f) return "";
    char text[128] = {};
    FormatTypedValue(2, &number, text, 0);
    return text;
}

int32_t LeaveRequirementCell(int32_t row, int32_t column, const std::string& typed) {
    const PageGrid& g = Resources().grid;
    if (column == 0) {
        // Blank text leaves the row's resource as it was. So does an empty list, as there is
        // nothing to compare the name with.
        if (TrimmedText(typed).empty() || g.lists[0].empty()) return 0;
        int32_t key = 0;
        // The role created on the general page is in the list, so its name is found there too.
        if (!FindPageGridEntry(g, 0, typed, &key)) return 139;
        bytes::store_i32(RequirementRow(row), 0, key);
        return 0;
    }
    // The shown number left as it was: its formatted text may hold more characters than one typed.
    if (typed == RequirementCellText(row, column)) return 0;
    // The old number is loaded first because CheckRequirementNumber accepts empty text without
    // writing a value; the row then keeps what it had.
    float number = bytes::load_f32(RequirementRow(row), 4);
    if (const int32_t code = CheckRequirementNumber(typed, &number)) return code;
    bytes::store_f32(RequirementRow(row), 4, number);
    return 0;
}

// Record i of the current workstep's block; the block first grows to hold `records` records.
template <typename Change>
void ChangeCurrentBlock(int32_t records, Change change) {
    auto& s = Resources();
    // Before the first activation the index is -1, and with no worksteps loaded the count is 0.
    // Both end here, so the entry address below is always inside the list.
    if (s.currentWorkstep < 0 || s.currentWorkstep >= WorkstepCount()) return;
    HGLOBAL entries = ObjectDialogBlock(kWorkstepEntryBlock);
    auto* list = entries ? static_cast<uint8_t*>(GlobalLock(entries)) : nullptr;
    if (!list) return;
    uint8_t* entry = list + s.currentWorkstep * kWorkstepEntryBytes;
    HGLOBAL block = static_cast<HGLOBAL>(bytes::load_u32(entry, 12));
    const int32_t count = bytes::load_i32(entry, 0);
    // There is room for at least one record beyond the count, because the shifts in
    // ClearRequirementRow touch the record at index count. With five records the block holds at
    // least six.
    if (block && EnsureBlockBytes(block, static_cast<SIZE_T>(std::max(records, count + 1)) * kRequirementBytes)) {
        bytes::store_u32(entry, 12, block);
        if (auto* data = static_cast<uint8_t*>(GlobalLock(block))) {
            // The change gets the count but cannot alter it. The entry's count stays as it was
            // until CommitRequirementRows sets it from the filled rows.
            change(data, count);
            GlobalUnlock(block);
        }
    }
    GlobalUnlock(entries);
}

// The grid emptied row n: a deleted current row's record leaves the block, an inserted row gets an
// empty record, so that every record stays with its row. The role and application never move.
void ClearRequirementRow(int32_t n) {
    uint8_t* row = RequirementRow(n);
    std::memset(row, 0, kRequirementRowBytes);
    row[12] = row[17] = kRaBlank;
    const auto at = [](uint8_t* data, int32_t i) { return data + static_cast<size_t>(i) * kRequirementBytes; };
    // The index of the cleared row tells the two cases apart. A cleared last row is taken as a
    // deletion at the grid's current row, and any other cleared row as an insertion at that row.
    if (n == kRequirementRows - 1) {
        const int32_t deleted = PageGridCurrentRow(Resources().grid) + 2;
        ChangeCurrentBlock(0, [&](uint8_t* data, int32_t count) {
            if (deleted >= count) return;
            // With five records and row 1 deleted, deleted is 3: records 4 and 5 move to 3 and 4,
            // and record 5 is zeroed. The stored key of the removed row is then held by no record,
            // which is how the save knows to delete it.
            std::memmove(at(data, deleted), at(data, deleted + 1), static_cast<size_t>(count - deleted) * kRequirementBytes);
            std::memset(at(data, count), 0, kRequirementBytes);
        });
        return;
    }
    const int32_t inserted = n + 2;
    ChangeCurrentBlock(0, [&](uint8_t* data, int32_t count) {
        if (inserted >= count) return;
        // With five records and an insertion at row 1, records 3 and 4 move to 4 and 5 and record
        // 3 becomes empty. The last one now lies just past the count, where the commit still finds
        // its key once the extra row is filled.
        std::memmove(at(data, inserted + 1), at(data, inserted), static_cast<size_t>(count - inserted) * kRequirementBytes);
        std::memset(at(data, inserted), 0, kRequirementBytes);
    });
}

// A resource picked into a row that held another starts with one of it for the element's duration.
void PickRequirement(int32_t row, int32_t column, int32_t key) {
    if (column != 0) return;
    uint8_t* r = RequirementRow(row);
    // Picking the resource the row already holds keeps the number typed there; a different one,
    // also in an empty row, resets the number, duration and unit.
    if (key != bytes::load_i32(r, 0)) {
        bytes::store_f32(r, 4, 1.0f);
        bytes::store_f32(r, 8, bytes::load_f32(ReElement(), kReElDuration));
        r[12] = ReElement()[kReElUnit];
    }
    bytes::store_i32(r, 0, key);
    RepaintPageGrid(Resources().grid);
}

// The resources of the chosen kind (9: all) offered in column 0.
void RebuildRequirementList(HWND page) {
    // A sheet may have added a record under the key the typed role waits with.
    KeepCreatedTaskRoleKeyFree();
    const LRESULT at = SendDlgItemMessageA(page, kRaFilter, CB_GETCURSEL, 0, 0);
    // The position in the combo box is itself the kind that is compared with byte 40 of the
    // resource record. With nothing selected the message returns a negative value, which is
    // treated as 9, the entry for all kinds.
    const int32_t kind = at < 0 ? 9 : static_cast<int32_t>(at);
    std::vector<PageGridEntry> entries;
    int32_t created = 0;
    std::string createdName;
    const bool withCreated = CreatedTaskRole(&created, &createdName);
    bool stored = false;
    WalkTableInIndexOrder(3, 0, [&](const uint8_t* r) {
        // Looks for the waiting role's key across the whole table, whatever the filter, so that
        // the role is not listed twice once it has been stored.
        stored = stored || bytes::load_i32(r, 0) == created;
        if (kind == 9 || r[40] == kind) entries.push_back({bytes::load_i32(r, 0), StoredText(r, 4, 35)});
    });
    // The role that is not stored yet is offered under any chosen kind, because no filter is
    // applied to it.
    if (withCreated && !stored) entries.push_back({created, createdName});
    auto& g = Resources().grid;
    SetPageGridList(g, 0, std::move(entries));
    BindPageGrid(g, page, true);
}

// The library sheet behind a button; what was added there is offered in the list at once.
void OnRequirementSheetButton(HWND page, int id) {
    HWND owner = GetParent(page);
    switch (id) {
    case kRaResourceButton: OpenTaskPageSheet(owner, TaskSheet::Resources); break;
    case kRaRoleButton: OpenTaskPageSheet(owner, TaskSheet::Roles); break;
    case kRaApplicationButton: OpenTaskPageSheet(owner, TaskSheet::Applications); break;
    default: return;
    }
    RebuildRequirementList(page);
}

// Run starts the program of the current row's resource when that is an application.
void RunRequirementApplication(HWND page) {
    const int32_t row = PageGridCurrentRow(Resources().grid);
    if (row < 0 || row >= kRequirementRows) return;
    const int32_t resource = RequirementResource(row);
    char name[256] = {};
    int32_t attachment = 0;
    // Kind 3 is the application entry of the filter list. The key is tested first, so an empty row
    // starts nothing and is not looked up.
    if (resource != 0 && GetResourceNameAndKind(resource, name, &attachment) == 3) RunTaskApplication(GetParent(page), resource);
}

// A move of the grid's cell (message 1579): 0 or the catalogue number that refuses it.
int32_t CheckRequirementMove(int32_t row, int32_t column) {
    auto& g = Resources().grid;
    // 1111 refuses the move like any other code, but the dialog procedure shows no catalogue
    // message for it.
    if (!EndPageGridEdit(g)) return 1111;
    const int32_t current = PageGridCurrentRow(g);
    // Within the current row the name cell is always open, while the number cell needs a resource
    // first.
    if (row == current) return column == 0 || RequirementResource(row) != 0 ? 0 : 163;
    if (row < current) return 0;
    if (column == 1 && RequirementResource(row) == 0) return 163;
    // A row further down may be entered only when the one above it is filled, which keeps the rows
    // free of gaps. With rows 0 and 1 filled, a move from row 1 to the name cell of row 2 passes,
    // and one to row 3 gives 117. Moves upward returned earlier without this test.
    return row == 0 || RequirementResource(row - 1) != 0 ? 0 : 117;
}

void PrepareRequirementGrid(HWND page) {
    auto& s = Resources();
    PageGrid& g = s.grid;
    g.control = kRaGrid;
    g.rowCount = kRequirementRows;
    g.rowBytes = kRequirementRowBytes;
    // The grid is given the state's row array itself, not a copy, so edits through the callbacks
    // and the commit see the same bytes. The array is static and outlives the dialog window.
    g.rows = s.rows;
    g.askBeforeMove = true;
    g.text = RequirementCellText;
    g.leave = LeaveRequirementCell;
    g.clear = ClearRequirementRow;
    g.pick = PickRequirement;
    // The list starts empty and is filled when the page is activated. Until then
    // LeaveRequirementCell accepts text in the name column without looking it up.
    SetPageGridList(g, 0, {});
    const PageGridColumn columns[] = {{"Additional Resources", 36, 25, true, true, 0}, {"Num.Req.", 10, 10, false, false, 0}};
    DefinePageGridColumns(g, columns, 2);
    BindPageGrid(g, page, false);
}

void InitRequirementsPage(HWND page) {
    static const char* const kKinds[] = {"Equipment ", "Consumable ", "Role ", "Application ", "Facility ",
                                         "Machine ", "Tool ", "General service", "Comm. service ", "All "};
    // The order of these names matters: RebuildRequirementList uses the position as the kind. The
    // combo box must stay unsorted for the same reason, so its template entry has no CBS_SORT.
    for (int i = 0; i < 10; ++i) AddKeyed(page, kRaFilter, kKinds[i], i);
    SendDlgItemMessageA(page, kRaFilter, CB_SETCURSEL, 9, 0);
    const int32_t concurrency = bytes::load_i32(ReElement(), kReElConcurrency);
    // Zero shows as an empty field, and ReadConcurrency turns an empty field back into zero.
    SetItemText(page, kRaConcurrency, concurrency != 0 ? std::to_string(concurrency) : std::string());
    ShowItem(page, kRaRowHeight, false);
    // Without a repository of its own the program has no resource sheets to offer.
    if (NoRepositorySetting())
        for (int id : {kRaResourceButton, kRaRoleButton, kRaApplicationButton}) ShowItem(page, id, false);
    PrepareRequirementGrid(page);
}

}  // namespace task_resources_impl

// Points into the page's static state, so callers change the rows directly and must not free them.
uint8_t* TaskRequirementRows() { return task_resources_impl::Resources().rows; }

// Answers 0 without worksteps, 3 when some requirement record names a resource, and 1 otherwise.
// The role and application records count too. The blocks are read, not the grid rows, so an edit
// shows up here only after CommitRequirementRows.
uint8_t TaskRequirementsFlag() {
    using namespace task_resources_impl;
    const int32_t count = WorkstepCount();
    if (count <= 0) return 0;
    HGLOBAL entries = ObjectDialogBlock(kWorkstepEntryBlock);
    auto* list = entries ? static_cast<uint8_t*>(GlobalLock(entries)) : nullptr;
    if (!list) return 1;
    bool named = false;
    for (int32_t i = 0; i < count && !named; ++i) {
        const uint8_t* entry = list + i * kWorkstepEntryBytes;
        const HGLOBAL block = static_cast<HGLOBAL>(bytes::load_u32(entry, 12));
        const auto* records = block ? static_cast<const uint8_t*>(GlobalLock(block)) : nullptr;
        if (!records) continue;
        // The count is limited to the whole records the block really holds, so a count that is too
        // high cannot lead the loop past its end.
        const int32_t held = std::min<int32_t>(bytes::load_i32(entry, 0), static_cast<int32_t>(GlobalSize(block) / kRequirementBytes));
        for (int32_t r = 0; r < held && !named; ++r) named = bytes::load_i32(records + r * kRequirementBytes, kRqResource) != 0;
        GlobalUnlock(block);
    }
    GlobalUnlock(entries);
    return named ? 3 : 1;
}

int32_t LoadTaskWorksteps() {
    using namespace task_resources_impl;
    uint8_t* e = ReElement();
    const int32_t element = bytes::load_i32(e, kReElKey);
    HGLOBAL list = ObjectDialogBlock(kWorkstepBlock);
    HGLOBAL entries = ObjectDialogBlock(kWorkstepEntryBlock);
    // The old blocks go first, while the entries still hold their handles; the entries are
    // overwritten below and the handles would be lost.
    ReleaseTaskWorkstepBlocks();
    if (!list || !entries) return 0;
    std::vector<std::vector<uint8_t>> found;
    if (element != 0) FindRecordsLocked(kWorkstepTable, 1, element, found);
    // Shorter records are dropped because the code below reads and copies the full kWorkstepBytes
    // from each one.
    found.erase(std::remove_if(found.begin(), found.end(), [](const auto& r) { return r.size() < static_cast<size_t>(kWorkstepBytes); }), found.end());
    // The sort is stable, so worksteps with the same sequence number keep the order in which they
    // were found.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return bytes::load_i32(a.data(), kWsSequence) < bytes::load_i32(b.data(), kWsSequence);
    });
    // An element without stored worksteps starts with one made up here: key 0, sequence 1 and the
    // element's own definition. The key tells the later save that the workstep is new.
    if (found.empty()) {
        std::vector<uint8_t> first(kWorkstepBytes, 0);
        const int32_t definition = bytes::load_i32(e, kReElDefinition);
        bytes::store_i32(first.data(), kWsDefinition, definition);
        bytes::store_i32(first.data(), kWsSequence, 1);
        std::vector<std::vector<uint8_t>> defs;
        // The codes are five four-byte numbers, 20 bytes from offset 289, so a definition record
        // needs at least 309 bytes. Without such a record the fixed codes below are used.
        if (definition != 0 && FindRecordsLocked(10, 0, definition, defs) && !defs.empty() && defs[0].size() >= kDefCodes + 20) {
            std::memcpy(first.data() + kWsCodes, defs[0].data() + kDefCodes, 20);
        } else {
            const int32_t codes[] = {1, 4, 6, 0, 0};
            for (int i = 0; i < 5; ++i) bytes::store_i32(first.data(), kWsCodes + 4 * i, codes[i]);
        }
        found.push_back(first);
    }
    const int32_t count = static_cast<int32_t>(found.size());
    // Both lists get room for ten more worksteps than were found; the added space is zero.
    if (!EnsureBlockBytes(list, static_cast<SIZE_T>(count + 10) * kWorkstepBytes) ||
        !EnsureBlockBytes(entries, static_cast<SIZE_T>(count + 10) * kWorkstepEntryBytes))
        return 0;
    // The stored requirements, each lent to the workstep that holds it.
    std::vector<std::vector<uint8_t>> requirements;
    if (element != 0) FindRecordsLocked(kRequirementTable, 1, element, requirements);
    auto* records = static_cast<uint8_t*>(GlobalLock(list));
    auto* table = static_cast<uint8_t*>(GlobalLock(entries));
    if (!records || !table) return 0;
    int32_t loaded = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t workstep = bytes::load_i32(found[i].data(), 0);
        std::vector<uint8_t> block;
        // Only the first workstep gets the two leading records. They are built from the element's
        // present role and application, not from the stored rows, so a changed choice takes effect
        // on loading.
        if (i == 0) {
            block.resize(2 * kRequirementBytes, 0);
            FillOwnRequirement(block.data(), workstep, bytes::load_i32(e, kReElRole));
            FillOwnRequirement(block.data() + kRequirementBytes, workstep, bytes::load_i32(e, kReElApplication));
        }
        for (const auto& r : requirements) {
            if (r.size() < static_cast<size_t>(kRequirementBytes) || bytes::load_i32(r.data(), kRqWorkstep) != workstep) continue;
            // The role's and application's own rows only lend their keys.
            if (r[kRqOwn] == 1 || r[15] == 1) {
                if (i == 0) {
                    // A stored own row lends its key to record 0 if it names the present role,
                    // otherwise to record 1, and the first key to arrive stays. With the key the
                    // save updates that row instead of adding another. An own row whose key finds
                    // no place is deleted by StoreTaskRequirements.
                    const size_t at = bytes::load_i32(r.data(), kRqResource) == bytes::load_i32(block.data(), kRqResource) ? 0 : kRequirementBytes;
                    if (bytes::load_i32(block.data(), at) == 0) bytes::store_i32(block.data(), at, bytes::load_i32(r.data(), 0));
                }
                continue;
            }
            block.insert(block.end(), r.begin(), r.begin() + kRequirementBytes);
        }
        const int32_t held = static_cast<int32_t>(block.size() / kRequirementBytes);
        // Up to seven records must fit into the fixed 470 bytes, so a requirement record may not
        // exceed 67 bytes (7 x 67 = 469). A larger kRequirementBytes would make the copy below run
        // past the block. From eight records on the size follows the count, with 564 bytes to
        // spare.
        const SIZE_T bytes = held > 7 ? static_cast<SIZE_T>(held) * kRequirementBytes + 564 : kFirstBlockBytes;
        HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
        auto* data = handle ? static_cast<uint8_t*>(GlobalLock(handle)) : nullptr;
        // When a block cannot be had, loading stops here. The worksteps filled so far remain, and
        // the count set at the end covers just those.
        if (!data) break;
        if (!block.empty()) std::memcpy(data, block.data(), block.size());
        GlobalUnlock(handle);
        std::memcpy(records + i * kWorkstepBytes, found[i].data(), kWorkstepBytes);
        uint8_t* entry = table + i * kWorkstepEntryBytes;
        bytes::store_i32(entry, 0, held);
        bytes::store_i32(entry, 4, workstep);
        bytes::store_i32(entry, 8, bytes::load_i32(found[i].data(), kWsSequence));
        // From here the entry owns the block, and the handle must be kept current whenever the
        // block is reallocated.
        bytes::store_u32(entry, 12, handle);
        ++loaded;
    }
    GlobalUnlock(list);
    GlobalUnlock(entries);
    WorkstepCount() = loaded;
    return loaded;
}

int32_t CheckRequirementNumber(const std::string& text, float* number) {
    // Empty text is accepted and leaves the caller's number untouched, whereas text of blanks
    // alone is refused with 140.
    if (text.empty()) return 0;
    std::string trimmed = TrimmedText(text);
    if (trimmed.empty()) return 140;
    // The length is tested before the value: "1000.25" has seven characters and gives 141
    // unparsed. "1000" passes, "1000.5" is short enough but gives 141 for its value, and "0.00"
    // gives 140.
    if (trimmed.size() >= 7) return 141;
    double value = 0;
    if (ParseCurrencyAmount(trimmed.data(), &value) != 0) return 140;
    if (value > 1000.0) return 141;
    if (value == 0.0) return 140;
    if (value < 0.0) return 140;
    *number = static_cast<float>(value);
    return 0;
}

int32_t ReadConcurrency(HWND page) {
    using namespace task_resources_impl;
    uint8_t* e = ReElement();
    // The field is cleared first, so blank or refused input leaves zero in the element and not the
    // earlier value.
    bytes::store_i32(e, kReElConcurrency, 0);
    const std::string text = ItemText(page, kRaConcurrency, 70);
    if (text.empty()) return 0;
    std::string trimmed = TrimmedText(text);
    SetItemText(page, kRaConcurrency, trimmed);
    const auto refuse = [&](int32_t code) {
        if (HWND edit = Item(page, kRaConcurrency)) SetFocus(edit);
        return code;
    };
    // Seven characters are the most allowed, which keeps a number written in plain digits well
    // inside the int32 range. "12345678" gives 62, while "2.5", "-1" and a field of blanks give
    // 64.
    if (trimmed.size() >= 8) return refuse(62);
    double value = 0;
    if (trimmed.empty() || ParseCurrencyAmount(trimmed.data(), &value) != 0 || value != std::floor(value) || value < 0) return refuse(64);
    bytes::store_i32(e, kReElConcurrency, static_cast<int32_t>(value));
    return 0;
}

// Checks the rows and then writes them into the current workstep's block. It returns 0, a
// catalogue number for a refused row, or 1 when the memory cannot be had. The checks come before
// the first write, so refused rows leave the block as it was.
int32_t CommitRequirementRows() {
    using namespace task_resources_impl;
    auto& s = Resources();
    const auto resourceOf = [&](int32_t row) { return bytes::load_i32(s.rows, row * kRequirementRowBytes); };
    const auto numberOf = [&](int32_t row) { return bytes::load_f32(s.rows, row * kRequirementRowBytes + 4); };
    int32_t filled = 0;
    while (filled < kRequirementRows && resourceOf(filled) != 0) ++filled;
    // The filled rows must be the leading ones. A resource or a number further down means there is
    // a gap, which is refused because row n has to land in record n + 2.
    for (int32_t row = filled; row < kRequirementRows; ++row) {
        if (resourceOf(row) != 0 || numberOf(row) != 0.0f) return 117;
    }
    std::set<int32_t> seen;
    for (int32_t row = 0; row < filled; ++row) {
        // Each resource may appear once; inserting into the set fails on the second occurrence.
        if (!seen.insert(resourceOf(row)).second) return 24;
        if (row > 0 && numberOf(row) == 0.0f) return 20;
    }
    // If the page was never activated, its rows were never loaded from the block. Leaving here
    // keeps the records of an unopened page from being replaced by empty rows.
    if (s.currentWorkstep < 0 || WorkstepCount() <= 0) return 0;
    HGLOBAL entries = ObjectDialogBlock(kWorkstepEntryBlock);
    auto* list = entries ? static_cast<uint8_t*>(GlobalLock(entries)) : nullptr;
    if (!list) return 1;
    uint8_t* entry = list + s.currentWorkstep * kWorkstepEntryBytes;
    HGLOBAL block = static_cast<HGLOBAL>(bytes::load_u32(entry, 12));
    const int32_t before = bytes::load_i32(entry, 0);
    const int32_t after = filled + 2;
    // Room for every record up to the larger count, whatever the block was loaded with.
    const SIZE_T needed = static_cast<SIZE_T>(std::max(before, after) + 12) * kRequirementBytes;
    if (!EnsureBlockBytes(block, needed)) {
        GlobalUnlock(entries);
        return 1;
    }
    bytes::store_u32(entry, 12, block);
    auto* records = static_cast<uint8_t*>(GlobalLock(block));
    if (!records) {
        GlobalUnlock(entries);
        return 1;
    }
    const uint8_t* e = ReElement();
    const int32_t workstep = bytes::load_i32(entry, 4);
    for (int32_t row = 0; row < filled; ++row) {
        uint8_t* r = records + (row + 2) * kRequirementBytes;
        // The record keeps the key it already has, since ClearRequirementRow moved the records
        // along with their rows. A zero key marks a new requirement, which StoreTaskRequirements
        // adds.
        const int32_t key = bytes::load_i32(r, 0);
        const int32_t resource = resourceOf(row);
        char name[256] = {};
        int32_t attachment = 0;
        bytes::store_i32(r, 0, key);
        bytes::store_i32(r, kRqElement, bytes::load_i32(e, kReElKey));
        bytes::store_i32(r, kRqWorkstep, workstep);
        bytes::store_i32(r, kRqResource, resource);
        // The role typed on the general page is not in table 3 yet, so its kind cannot be looked
        // up and is set to 2 directly.
        r[kRqKind] = static_cast<uint8_t>(IsCreatedRole(resource) ? 2 : GetResourceNameAndKind(resource, name, &attachment));
        bytes::store_f32(r, kRqNumber, numberOf(row));
        bytes::store_f32(r, kRqDuration, bytes::load_f32(e, kReElDuration));
        r[kRqUnit] = e[kReElUnit];
        r[kRqLoadKind] = 0;
        r[kRqOwn] = 0;
    }
    // Records past the new count would keep the keys of requirements the save deletes.
    for (int32_t i = after; i < before; ++i) std::memset(records + i * kRequirementBytes, 0, kRequirementBytes);
    // The role and application follow the element's present duration and unit as well. A record
    // without a resource stays as it is.
    for (int32_t i = 0; i < 2 && i < before; ++i) {
        uint8_t* r = records + i * kRequirementBytes;
        if (bytes::load_i32(r, kRqResource) == 0) continue;
        bytes::store_f32(r, kRqNumber, 1.0f);
        bytes::store_f32(r, kRqDuration, bytes::load_f32(e, kReElDuration));
        r[kRqUnit] = e[kReElUnit];
        r[kRqLoadKind] = 0;
    }
    // The count is set last, when the records up to it are filled in. It includes the two leading
    // records, so three filled rows give 5.
    bytes::store_i32(entry, 0, after);
    GlobalUnlock(block);
    GlobalUnlock(entries);
    return 0;
}

bool WriteOwnRequirements(int32_t role, int32_t application, bool withApplication, uint8_t applicationKind) {
    using namespace task_resources_impl;
    if (WorkstepCount() <= 0) return false;
    HGLOBAL entries = ObjectDialogBlock(kWorkstepEntryBlock);
    auto* list = entries ? static_cast<uint8_t*>(GlobalLock(entries)) : nullptr;
    if (!list) return false;
    // The handle is read from the start of the list because the role and application belong to the
    // first workstep's block.
    HGLOBAL block = static_cast<HGLOBAL>(bytes::load_u32(list, 12));
    const int32_t count = bytes::load_i32(list, 0);
    auto* records = EnsureBlockBytes(block, static_cast<SIZE_T>(std::max(count, 2)) * kRequirementBytes) ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (!records) {
        GlobalUnlock(entries);
        return false;
    }
    bytes::store_u32(list, 12, block);
    const uint8_t* e = ReElement();
    const auto write = [&](uint8_t* r, int32_t resource, uint8_t kind) {
        // Without a resource the record also gives up its key. The save then finds the stored row
        // held by nobody and deletes it, and it adds nothing for the empty record.
        if (resource == 0) bytes::store_i32(r, 0, 0);
        bytes::store_i32(r, kRqResource, resource);
        r[kRqKind] = kind;
        bytes::store_f32(r, kRqNumber, 1.0f);
        bytes::store_f32(r, kRqDuration, bytes::load_f32(e, kReElDuration));
        r[kRqUnit] = e[kReElUnit];
        r[kRqLoadKind] = 0;
        r[kRqOwn] = 1;
    };
    write(records, role, 2);
    if (withApplication) write(records + kRequirementBytes, application, applicationKind);
    // Makes the two leading records count even if the block was shorter; a larger count stays.
    if (count < 2) bytes::store_i32(list, 0, 2);
    GlobalUnlock(block);
    GlobalUnlock(entries);
    return true;
}

void MoveRequirementResource(int32_t from, int32_t to) {
    using namespace task_resources_impl;
    // Key 0 marks empty rows and records, so replacing it would fill them all with the new
    // resource.
    if (from == 0 || from == to) return;
    uint8_t* rows = TaskRequirementRows();
    for (int32_t n = 0; n < kRequirementRows; ++n)
        if (bytes::load_i32(rows, static_cast<size_t>(n) * kRequirementRowBytes) == from)
            bytes::store_i32(rows, static_cast<size_t>(n) * kRequirementRowBytes, to);
    // The blocks are changed as well as the shown rows, because the save reads the blocks and
    // other worksteps are not on the page. The kind byte is not touched.
    HGLOBAL entries = ObjectDialogBlock(kWorkstepEntryBlock);
    auto* list = entries ? static_cast<uint8_t*>(GlobalLock(entries)) : nullptr;
    if (!list) return;
    for (int32_t i = 0; i < WorkstepCount(); ++i) {
        const uint8_t* entry = list + i * kWorkstepEntryBytes;
        HGLOBAL block = static_cast<HGLOBAL>(bytes::load_u32(entry, 12));
        auto* records = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
        if (!records) continue;
        const int32_t count = std::min<int32_t>(bytes::load_i32(entry, 0), static_cast<int32_t>(GlobalSize(block) / kRequirementBytes));
        for (int32_t j = 0; j < count; ++j) {
            uint8_t* r = records + j * kRequirementBytes;
            if (bytes::load_i32(r, kRqResource) == from) bytes::store_i32(r, kRqResource, to);
        }
        GlobalUnlock(block);
    }
    GlobalUnlock(entries);
}

// Brings table 21 in line with the blocks in three passes: delete, update, add. A failing status
// makes the remaining steps pass over their records, and that first failure is returned. The grid
// rows are not read, so CommitRequirementRows has to run first.
int32_t StoreTaskRequirements() {
    using namespace task_resources_impl;
    const uint8_t* e = ReElement();
    const int32_t element = bytes::load_i32(e, kReElKey);
    HGLOBAL entries = ObjectDialogBlock(kWorkstepEntryBlock);
    auto* list = entries ? static_cast<uint8_t*>(GlobalLock(entries)) : nullptr;
    if (!list) return 0;
    struct Held {
        uint8_t* record;
        int32_t workstep;
    };
    // The blocks stay locked until the end because the collected entries point straight into them;
    // unlocking earlier could leave those pointers stale.
    std::vector<HGLOBAL> locked;
    std::vector<Held> held;
    std::vector<std::vector<Held>> byWorkstep;
    for (int32_t i = 0; i < WorkstepCount(); ++i) {
        uint8_t* entry = list + i * kWorkstepEntryBytes;
        HGLOBAL block = static_cast<HGLOBAL>(bytes::load_u32(entry, 12));
        auto* records = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
        byWorkstep.emplace_back();
        if (!records) continue;
        locked.push_back(block);
        for (int32_t r = 0; r < bytes::load_i32(entry, 0); ++r) {
            byWorkstep.back().push_back({records + r * kRequirementBytes, bytes::load_i32(entry, 4)});
            held.push_back(byWorkstep.back().back());
        }
    }
    const auto holding = [&](int32_t key) -> const Held* {
        for (const Held& h : held) {
            // Key 0 never matches, as new and empty records share it.
            if (key != 0 && bytes::load_i32(h.record, 0) == key) return &h;
        }
        return nullptr;
    };
    int32_t status = 0;
    std::vector<std::vector<uint8_t>> stored;
    FindRecordsLocked(kRequirementTable, 1, element, stored);
    for (const auto& r : stored) {
        if (status != 0 || r.size() < static_cast<size_t>(kRequirementBytes) || holding(bytes::load_i32(r.data(), 0))) continue;
        AppendProcessChange(4, bytes::load_i32(r.data(), kRqResource));
        status = WriteRepoRecordLocked(repo_write::Delete, kRequirementTable, r.data());
    }
    for (const auto& r : stored) {
        if (status != 0 || r.size() < static_cast<size_t>(kRequirementBytes)) continue;
        const Held* h = holding(bytes::load_i32(r.data(), 0));
        if (!h) continue;
        bytes::store_i32(h->record, kRqWorkstep, h->workstep);
        bytes::store_i32(h->record, kRqElement, element);
        bytes::store_f32(h->record, kRqDuration, bytes::load_f32(e, kReElDuration));
        h->record[kRqUnit] = e[kReElUnit];
        // The change entry names the resource that was replaced, and is written only when the
        // resource differs.
        if (bytes::load_i32(h->record, kRqResource) != bytes::load_i32(r.data(), kRqResource))
            AppendProcessChange(4, bytes::load_i32(r.data(), kRqResource));
        // The stored record's untouched tail stays as it was.
        std::vector<uint8_t> image(r.begin(), r.end());
        // The 28 bytes run from the key to kRqOwn at offset 27, the fields this page maintains.
        std::memcpy(image.data(), h->record, 28);
        status = WriteRepoRecordLocked(repo_write::Update, kRequirementTable, image.data());
    }
    int32_t next = 0;
    for (const auto& records : byWorkstep) {
        for (const Held& h : records) {
            // A record with a key was handled by the update pass, and one without a resource is an
            // empty row; neither is added.
            if (status != 0 || bytes::load_i32(h.record, 0) != 0 || bytes::load_i32(h.record, kRqResource) == 0) continue;
            bytes::store_i32(h.record, kRqWorkstep, h.workstep);
            bytes::store_i32(h.record, kRqElement, element);
            // The next free key is asked for once and then counted up: if the first new record
            // gets 51, the following ones get 52 and 53.
            next = next == 0 ? NextRepoKey(kRequirementTable) : next + 1;
            // The key goes into the block itself, so a second save from the open dialog updates
            // the record rather than adding it again.
            bytes::store_i32(h.record, 0, next);
            status = WriteRepoRecordLocked(repo_write::Add, kRequirementTable, h.record);
            // A refused record goes back to key 0, so that another attempt treats it as new.
            if (status != 0) bytes::store_i32(h.record, 0, 0);
        }
    }
    for (HGLOBAL block : locked) GlobalUnlock(block);
    GlobalUnlock(entries);
    return status;
}

INT_PTR ResourceAllocDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace task_resources_impl;
    namespace opm = object_page_message;
    switch (message) {
    case WM_PAINT: PaintRequirements(page); return TRUE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: return 0;
    case WM_INITDIALOG: InitRequirementsPage(page); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDCANCEL:
        case 402:
        case 407: SendMessageA(GetParent(page), WM_COMMAND, wParam, 0); return TRUE;
        // IDOK is not the page's OK button, which has the id 407 and goes to the parent. Here it
        // is passed to the grid together with the row commands.
        case IDOK:
        case kRaInsertRow:
        case kRaDeleteRow: ForwardToPageGrid(page, Resources().grid, LOWORD(wParam)); return TRUE;
        case kRaFilter:
            if (HIWORD(wParam) != CBN_SELCHANGE) return FALSE;
            RebuildRequirementList(page);
            return TRUE;
        case kRaResourceButton:
        case kRaRoleButton:
        case kRaApplicationButton:
            if (HIWORD(wParam) != BN_CLICKED) return FALSE;
            OnRequirementSheetButton(page, LOWORD(wParam));
            return TRUE;
        case kRaRunButton:
            if (HIWORD(wParam) != BN_CLICKED) return FALSE;
            RunRequirementApplication(page);
            return TRUE;
        default: return FALSE;
        }
    case kFormAskMoveMessage: {
        int32_t row = 0, column = 0;
        PageGridMoveTarget(wParam, &row, &column);
        const int32_t code = CheckRequirementMove(row, column);
        if (code != 0 && code != 1111) ShowCatalogError(GetParent(page), code, 0);
        AnswerPageHost(lParam, code != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageActivated: ShowRequirements(page); return TRUE;
    case opm::PageValidate: {
        // An open cell edit must end first, because the commit reads the rows and would miss text
        // still in the editor. If the edit cannot end, the page answers with a refusal and commits
        // nothing.
        if (!EndPageGridEdit(Resources().grid)) {
            AnswerPageHost(lParam, 1);
            return TRUE;
        }
        int32_t code = CommitRequirementRows();
        // The concurrency is read only once the rows were accepted, so one message is shown at a
        // time. By then the rows are already in the block, even if the concurrency is refused.
        if (code == 0) code = ReadConcurrency(page);
        if (code != 0) ShowCatalogError(GetParent(page), code, 0);
        AnswerPageHost(lParam, code != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageSave: {
        // Saving takes what validation left in the blocks; an edit made after the last successful
        // validation would not be included.
        const int32_t status = StoreTaskRequirements();
        ShowPageWriteFailure(GetParent(page), status);
        AnswerPageHost(lParam, status != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageClosing:
        // Releases the grid only. The workstep blocks belong to the dialog's lists and are freed
        // by ReleaseTaskWorkstepBlocks.
        ReleasePageGrid(Resources().grid);
        AnswerPageHost(lParam, 0);
        return TRUE;
    default: return FALSE;
    }
}

namespace task_resources_impl {

// The columns are id, window class, text, style, then position and size. The ids must match the
// enum and the command cases of ResourceAllocDlgProc. "FormClass" is the grid's window class and
// has to be registered before the page is created, or Windows cannot build the dialog.
const DialogItem kRequirementItems[] = {
    {IDC_STATIC, "Static", "Task", 0, 7, 6, 30, 10},
    {kRaNameText, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 40, 4, 170, 12},
    {IDC_STATIC, "Static", "RN", 0, 215, 6, 14, 10},
    {kRaNumberText, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 230, 4, 24, 12},
    {kRaAbbreviationText, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 260, 4, 60, 12},
    {IDC_STATIC, "Static", "Role", 0, 7, 24, 50, 10},
    {kRaRole, "Static", "", 0, 60, 24, 140, 10},
    {IDC_STATIC, "Static", "Application", 0, 7, 38, 50, 10},
    {kRaApplication, "Static", "", 0, 60, 38, 140, 10},
    {IDC_STATIC, "Static", "Concurrency", 0, 210, 24, 55, 10},
    {kRaConcurrency, "Edit", "", ES_AUTOHSCROLL, 270, 22, 50, 12},
    {IDC_STATIC, "Static", "Resource kind", 0, 7, 54, 60, 10},
    {kRaFilter, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 70, 52, 120, 120},
    {.id = kRaRowHeight, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 330, .y = 52, .cx = 20, .cy = 12, .hidden = true},
    {kRaGrid, "FormClass", "", WS_BORDER, 7, 70, 362, 104},
    {kRaInsertRow, "Button", "&Insert", BS_PUSHBUTTON, 7, 180, 52, 14},
    {kRaDeleteRow, "Button", "&Delete", BS_PUSHBUTTON, 63, 180, 52, 14},
    {kRaResourceButton, "Button", "&Resource", BS_PUSHBUTTON, 149, 180, 52, 14},
    {kRaRoleButton, "Button", "R&ole", BS_PUSHBUTTON, 205, 180, 52, 14},
    {kRaApplicationButton, "Button", "A&pplication", BS_PUSHBUTTON, 261, 180, 52, 14},
    {kRaRunButton, "Button", "R&un", BS_PUSHBUTTON, 317, 180, 52, 14},
    {407, "Button", "&OK", BS_DEFPUSHBUTTON, 205, 200, 52, 14},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 261, 200, 52, 14},
    {402, "Button", "&Apply", BS_PUSHBUTTON, 317, 200, 52, 14},
};

}  // namespace task_resources_impl

void RegisterTaskResourcesTemplate(HINSTANCE instance) {
    using namespace task_resources_impl;
    RegisterObjectPageTemplate(instance, "RESOURCEALLOC", kRequirementItems, std::size(kRequirementItems));
}
