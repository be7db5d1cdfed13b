// The procedure page and the workstep list. The page has the task set's last tab ("Worksteps"),
// where the user edits the list in a grid; it is saved right after the general page, so the
// worksteps the general page loaded (or the default one it made) are stored with every save of the
// dialog, whether or not the tab was visited. New keys are written back into the list, so a second
// save of the same dialog (Apply, then OK) updates the workstep instead of adding it again.
#include "app/objectpages/task/task_procedure_page.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/base/page_answer.h"
#include "app/diagram/model/diagram_model.h"
#include "app/documents/item_names.h"
#include "app/documents/named_record_checks.h"
#include "app/documents/process_record_reads.h"
#include "app/documents/process_slots.h"
#include "app/objectpages/phi/phi_pages.h"
#include "app/objectpages/process/page_controls.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/task/page_grid.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "shared/hostclient/form_control_layout.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <set>
#include <vector>

namespace task_procedure_impl {
using namespace process_page_controls;

constexpr int32_t kWorkstepTable = 18;
constexpr int32_t kDefinitionTable = 10;
constexpr int32_t kWorkstepListBlock = 3;
constexpr int32_t kWorkstepEntryBlock = 4;
constexpr size_t kWsElement = 4;
constexpr size_t kWsTask = 8;
constexpr size_t kWsCodes = 16;
constexpr size_t kWsSequence = 36;
constexpr size_t kElKey = 4;
constexpr size_t kElDefinition = 8;
constexpr size_t kDefKind = 4;
constexpr size_t kDefName = 5;
constexpr size_t kDefCodes = 289;
constexpr int32_t kProcedRows = 200;
constexpr int32_t kProcedRowBytes = 16;
constexpr int32_t kProcedColumns = 3;
constexpr int kProcedGrid = 9002;
constexpr int kProcedRowHeight = 450;
constexpr size_t kWsPhi = 12;
constexpr size_t kRowWorkstep = 0, kRowTask = 4, kRowPhi = 8, kRowSequence = 12;
constexpr int32_t kProcedPhiLimit = 60;
// A row's task for a workstep that is the task's own definition before the general page stores it
// (a new task's default workstep, listed with task 0): shown by the task's name, kept as task 0.
constexpr int32_t kOwnTask = -1;
constexpr int32_t kNewResourceRecords = 200;

struct ProcedPageState {
    PageGrid grid;  // its pick lists: the worksteps (column 1) and the phi uses (column 2)
    // Allocated by the preparation, freed when the page closes.
    std::unique_ptr<uint8_t[]> rows;
    std::vector<WorkstepChoice> taskChoices;
    int32_t filledRows = 0;
};
ProcedPageState& Proced() {
    static ProcedPageState state;
    return state;
}
const win32::ResetRegistration kResetProcedPage([] { Proced() = ProcedPageState{}; });

uint8_t* WorkingElement() { return ObjectDialogWorkingData().element; }

// Makes room for `count` records of `width` bytes, grown to count + 10 when the block is short.
bool EnsureRoom(HGLOBAL block, int32_t count, int32_t width) {
    if (!block) return false;
    if (GlobalSize(block) >= static_cast<SIZE_T>(count) * width) return true;
    return GlobalReAlloc(block, static_cast<SIZE_T>(count + 10) * width, GMEM_MOVEABLE | GMEM_ZEROINIT) != 0;
}

// A second load lets go of the resource blocks of the first.
void ReleaseResourceBlocks() {
    int32_t& count = ObjectDialogWorkingData().taskListCounts[0];
    HGLOBAL entries = ObjectDialogBlock(kWorkstepEntryBlock);
    auto* table = entries ? static_cast<uint8_t*>(GlobalLock(entries)) : nullptr;
    for (int32_t i = 0; table && i < count && static_cast<SIZE_T>(i + 1) * kWorkstepEntryBytes <= GlobalSize(entries); ++i) {
        const HGLOBAL held = bytes::load_u32(table, i * kWorkstepEntryBytes + 12);
        if (held) GlobalFree(held);
        bytes::store_u32(table, i * kWorkstepEntryBytes + 12, 0);
    }
    if (table) GlobalUnlock(entries);
    count = 0;
}

void FreeProcedPage() {
    auto& s = Proced();
    ReleasePageGrid(s.grid);
    s.grid = PageGrid{};
    s.rows.reset();
    s.taskChoices.clear();
    s.filledRows = 0;
}

uint8_t* ProcedRow(int32_t row) { return Proced().rows.get() + static_cast<size_t>(row) * kProcedRowBytes; }

// A row as the preparation leaves it: no keys, its own sequence number.
void ClearProcedRow(int32_t row) {
    if (row < 0 || row >= kProcedRows || !Proced().rows) return;
    std::memset(ProcedRow(row), 0, kProcedRowBytes);
    bytes::store_i32(ProcedRow(row), kRowSequence, row + 1);
}

std::string WorkstepChoiceName(const WorkstepChoice& c) { return TrimmedText(std::string(c.name, strnlen(c.name, sizeof c.name))); }

std::string WorkstepTaskName(int32_t key) {
    if (key == 0) return {};
    namespace er = records::element_record;
    if (key == kOwnTask) return records::RecordView(WorkingElement(), er::size).get(er::name);
    for (const WorkstepChoice& c : Proced().taskChoices)
        if (c.key == key) return WorkstepChoiceName(c);
    char name[240] = {};
    GetRepoItemName(kDefinitionTable, key, name, 0);
    return TrimmedText(name);
}

std::string WorkstepPhiName(int32_t key) { return key == 0 ? std::string() : PageGridEntryName(Proced().grid, 2, key); }

std::string ProcedCellText(int32_t row, int32_t column) {
    if (row < 0 || row >= kProcedRows || !Proced().rows) return {};
    const uint8_t* r = ProcedRow(row);
    switch (column) {
    case 0: return std::to_string(row + 1);
    case 1: return WorkstepTaskName(bytes::load_i32(r, kRowTask));
    case 2: return WorkstepPhiName(bytes::load_i32(r, kRowPhi));
    default: return {};
    }
}

// A typed workstep name: a listed definition, else a new definition of kind 1 (or the existing one
// of that name); 138 for a name that cannot be a definition's.
int32_t TakeTypedWorkstep(int32_t row, const std::string& typed) {
    const std::string name = TrimmedText(typed);
    uint8_t* r = ProcedRow(row);
    if (name.empty()) {
        bytes::store_i32(r, kRowTask, 0);
        return 0;
    }
    if (name == WorkstepTaskName(bytes::load_i32(r, kRowTask))) return 0;
    for (const WorkstepChoice& c : Proced().taskChoices) {
        if (WorkstepChoiceName(c) != name) continue;
        bytes::store_i32(r, kRowTask, c.key);
        return 0;
    }
    uint8_t definition[384] = {};
    ClearTableRecordBuffer(kDefinitionTable, definition);
    if (name.size() > 235) return 138;
    bytes::store_padded(definition, kDefName, 236, name.c_str());
    definition[kDefKind] = 1;
    const int32_t code = AddNamedRecordTable10(definition);
    if (code == name_check::Prepared) {
        // No page of the set holds the definitions loaded: the table is held from the write to the write-back.
        if (WriteRepoRecordAndTableBack(repo_write::Add, kDefinitionTable, definition) != 0) return 138;
        WorkstepChoice choice{};
        choice.key = bytes::load_i32(definition, 0);
        std::strncpy(choice.name, name.c_str(), sizeof choice.name - 1);
        Proced().taskChoices.push_back(choice);
        Proced().grid.lists[1].push_back({choice.key, name});
    } else if (code != name_check::Exists) {
        return 138;
    }
    bytes::store_i32(r, kRowTask, bytes::load_i32(definition, 0));
    return 0;
}

// Records and entries move with their rows; a removed entry lets go of its resource block.
void RemoveWorkstepAt(int32_t at) {
    int32_t& count = ObjectDialogWorkingData().taskListCounts[0];
    if (at < 0 || at >= count) return;
    auto* records = static_cast<uint8_t*>(GlobalLock(TaskWorkstepList()));
    auto* entries = static_cast<uint8_t*>(GlobalLock(TaskWorkstepEntries()));
    if (records && entries) {
        if (HGLOBAL held = bytes::load_u32(entries, at * kWorkstepEntryBytes + 12)) GlobalFree(held);
        std::memmove(records + at * kWorkstepBytes, records + (at + 1) * kWorkstepBytes, static_cast<size_t>(count - at - 1) * kWorkstepBytes);
        std::memmove(entries + at * kWorkstepEntryBytes, entries + (at + 1) * kWorkstepEntryBytes,
                     static_cast<size_t>(count - at - 1) * kWorkstepEntryBytes);
        std::memset(records + (count - 1) * kWorkstepBytes, 0, kWorkstepBytes);
        std::memset(entries + (count - 1) * kWorkstepEntryBytes, 0, kWorkstepEntryBytes);
        --count;
    }
    if (records) GlobalUnlock(TaskWorkstepList());
    if (entries) GlobalUnlock(TaskWorkstepEntries());
}

void InsertWorkstepAt(int32_t at) {
    int32_t& count = ObjectDialogWorkingData().taskListCounts[0];
    if (at < 0 || at >= count) return;
    if (!EnsureRoom(TaskWorkstepList(), count + 1, kWorkstepBytes) || !EnsureRoom(TaskWorkstepEntries(), count + 1, kWorkstepEntryBytes))
        return;
    auto* records = static_cast<uint8_t*>(GlobalLock(TaskWorkstepList()));
    auto* entries = static_cast<uint8_t*>(GlobalLock(TaskWorkstepEntries()));
    if (records && entries) {
        std::memmove(records + (at + 1) * kWorkstepBytes, records + at * kWorkstepBytes, static_cast<size_t>(count - at) * kWorkstepBytes);
        std::memmove(entries + (at + 1) * kWorkstepEntryBytes, entries + at * kWorkstepEntryBytes,
                     static_cast<size_t>(count - at) * kWorkstepEntryBytes);
        std::memset(records + at * kWorkstepBytes, 0, kWorkstepBytes);
        std::memset(entries + at * kWorkstepEntryBytes, 0, kWorkstepEntryBytes);
        ++count;
    }
    if (records) GlobalUnlock(TaskWorkstepList());
    if (entries) GlobalUnlock(TaskWorkstepEntries());
}

int32_t LeaveProcedCell(int32_t row, int32_t column, const std::string& typed) {
    if (column != 1 || row < 0 || row >= kProcedRows || !Proced().rows) return 0;
    return TakeTypedWorkstep(row, typed);
}

void PickProcedCell(int32_t row, int32_t column, int32_t key) {
    if (row < 0 || row >= kProcedRows || !Proced().rows || (column != 1 && column != 2)) return;
    bytes::store_i32(ProcedRow(row), column == 1 ? kRowTask : kRowPhi, key);
}

void BindProcedGrid(HWND page) {
    if (Proced().rows) BindPageGrid(Proced().grid, page, false);
}

// The phi uses reached from the task in the diagram, by their display names, behind a blank entry.
void LoadWorkstepPhiChoices() {
    auto& s = Proced();
    std::vector<PageGridEntry> phis(1);
    int32_t ids[kWalkListEntries] = {};
    const int32_t found = std::min(ListConnectedPhiIds(ObjectDialogWorkingData().elementIndex, ids, kWalkListEntries), kProcedPhiLimit);
    for (int32_t i = 0; i < found; ++i) {
        uint8_t use[126] = {};
        if (ReadPhiUseOfProcess(CurrentProcessId(), ids[i], use) != 0) continue;
        phis.push_back({ids[i], FormatPhiUseName(use)});
    }
    SetPageGridList(s.grid, 2, std::move(phis));
}

// The list into the rows, position by position.
void ShowWorksteps() {
    auto& s = Proced();
    if (!s.rows) return;
    for (int32_t row = 0; row < kProcedRows; ++row) ClearProcedRow(row);
    const int32_t count = TaskWorkstepCount();
    auto* records = static_cast<uint8_t*>(GlobalLock(TaskWorkstepList()));
    for (int32_t i = 0; records && i < count && i < kProcedRows; ++i) {
        const uint8_t* record = records + i * kWorkstepBytes;
        uint8_t* row = ProcedRow(i);
        bytes::store_i32(row, kRowWorkstep, bytes::load_i32(record, 0));
        const int32_t task = bytes::load_i32(record, kWsTask);
        bytes::store_i32(row, kRowTask, task == 0 ? kOwnTask : task);
        bytes::store_i32(row, kRowPhi, bytes::load_i32(record, kWsPhi));
        bytes::store_i32(row, kRowSequence, bytes::load_i32(record, kWsSequence));
    }
    if (records) GlobalUnlock(TaskWorkstepList());
    s.filledRows = std::min(count, kProcedRows);
    LoadWorkstepPhiChoices();
    // The editor shows the first cell afresh, never a text from before the rows were loaded.
    if (HWND grid = PageGridWindow(s.grid)) {
        SendMessageA(grid, kFormFirstCellMessage, 0, 0);
        InvalidateControlArea(GetParent(grid), kProcedGrid);
    }
}

// The rows before the first row without a task become the list: 21 for a later row with a task or
// a phi, 22 for a task twice (the list unchanged); 1 when the list cannot grow. 0.
int32_t CommitWorkstepRows() {
    auto& s = Proced();
    if (!s.rows) return 0;
    if (IsWindow(PageGridWindow(s.grid)) && !EndPageGridEdit(s.grid)) return -1;
    int32_t filled = 0;
    while (filled < kProcedRows && bytes::load_i32(ProcedRow(filled), kRowTask) != 0) ++filled;
    for (int32_t row = filled + 1; row < kProcedRows; ++row)
        if (bytes::load_i32(ProcedRow(row), kRowTask) != 0 || bytes::load_i32(ProcedRow(row), kRowPhi) != 0) return 21;
    std::set<int32_t> tasks;
    for (int32_t row = 0; row < filled; ++row)
        if (!tasks.insert(bytes::load_i32(ProcedRow(row), kRowTask)).second) return 22;
    int32_t& count = ObjectDialogWorkingData().taskListCounts[0];
    if (!EnsureRoom(TaskWorkstepList(), std::max(filled, count), kWorkstepBytes) ||
        !EnsureRoom(TaskWorkstepEntries(), std::max(filled, count), kWorkstepEntryBytes))
        return 1;
    auto* records = static_cast<uint8_t*>(GlobalLock(TaskWorkstepList()));
    auto* entries = static_cast<uint8_t*>(GlobalLock(TaskWorkstepEntries()));
    int32_t status = records && entries ? 0 : 1;
    for (int32_t i = 0; status == 0 && i < filled; ++i) {
        uint8_t* row = ProcedRow(i);
        uint8_t* record = records + i * kWorkstepBytes;
        uint8_t* entry = entries + i * kWorkstepEntryBytes;
        if (i >= count) {
            std::memset(record, 0, kWorkstepBytes);
            std::memset(entry, 0, kWorkstepEntryBytes);
        }
        bytes::store_i32(row, kRowSequence, i + 1);
        bytes::store_i32(record, 0, bytes::load_i32(row, kRowWorkstep));
        const int32_t task = bytes::load_i32(row, kRowTask);
        bytes::store_i32(record, kWsTask, task == kOwnTask ? 0 : task);
        bytes::store_i32(record, kWsPhi, bytes::load_i32(row, kRowPhi));
        bytes::store_i32(record, kWsSequence, i + 1);
        bytes::store_i32(entry, 4, bytes::load_i32(row, kRowWorkstep));
        bytes::store_i32(entry, 8, i + 1);
        if (bytes::load_u32(entry, 12) == 0) {
            // A new workstep starts with an empty resource block.
            const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(kNewResourceRecords) * kRequirementBytes);
            if (!block) status = 1;
            bytes::store_u32(entry, 12, block);
            bytes::store_i32(entry, 0, 0);
        }
    }
    // Positions past the rows are given up, their resource blocks with them.
    for (int32_t i = filled; status == 0 && i < count; ++i) {
        if (HGLOBAL held = bytes::load_u32(entries, i * kWorkstepEntryBytes + 12)) GlobalFree(held);
        std::memset(records + i * kWorkstepBytes, 0, kWorkstepBytes);
        std::memset(entries + i * kWorkstepEntryBytes, 0, kWorkstepEntryBytes);
    }
    if (status == 0) count = filled;
    if (records) GlobalUnlock(TaskWorkstepList());
    if (entries) GlobalUnlock(TaskWorkstepEntries());
    s.filledRows = filled;
    return status;
}

}  // namespace task_procedure_impl

HGLOBAL TaskWorkstepList() { return ObjectDialogBlock(task_procedure_impl::kWorkstepListBlock); }
HGLOBAL TaskWorkstepEntries() { return ObjectDialogBlock(task_procedure_impl::kWorkstepEntryBlock); }
int32_t TaskWorkstepCount() { return ObjectDialogWorkingData().taskListCounts[0]; }
int32_t WorkstepChoiceCount() { return static_cast<int32_t>(task_procedure_impl::Proced().taskChoices.size()); }
const WorkstepChoice* WorkstepChoices() { return task_procedure_impl::Proced().taskChoices.data(); }
uint8_t* ProcedPageGridState() {
    auto& s = task_procedure_impl::Proced();
    return s.rows ? s.grid.definition : nullptr;
}
uint8_t* ProcedPageGridColumns() {
    auto& s = task_procedure_impl::Proced();
    return s.rows ? s.grid.columns : nullptr;
}

void ReleaseTaskWorkstepBlocks() { task_procedure_impl::ReleaseResourceBlocks(); }

int32_t StoreTaskWorksteps() {
    using namespace task_procedure_impl;
    const int32_t count = TaskWorkstepCount();
    uint8_t* e = WorkingElement();
    const int32_t element = bytes::load_i32(e, kElKey);
    HGLOBAL list = TaskWorkstepList();
    auto* records = list ? static_cast<uint8_t*>(GlobalLock(list)) : nullptr;
    if (!records) return 0;
    std::set<int32_t> listed;
    for (int32_t i = 0; i < count; ++i) {
        if (const int32_t key = bytes::load_i32(records, i * kWorkstepBytes)) listed.insert(key);
    }
    int32_t status = 0;
    std::vector<std::vector<uint8_t>> stored;
    FindRecordsLocked(kWorkstepTable, 1, element, stored);
    for (const auto& r : stored) {
        if (status != 0 || r.size() < static_cast<size_t>(kWorkstepBytes) || listed.count(bytes::load_i32(r.data(), 0))) continue;
        status = WriteRepoRecordLocked(repo_write::Delete, kWorkstepTable, r.data());
    }
    int32_t next = 0;
    for (int32_t i = 0; status == 0 && i < count; ++i) {
        uint8_t* record = records + i * kWorkstepBytes;
        bytes::store_i32(record, kWsElement, element);
        // A new task's default workstep learns its definition when the general page has stored it.
        if (bytes::load_i32(record, kWsTask) == 0) bytes::store_i32(record, kWsTask, bytes::load_i32(e, kElDefinition));
        if (bytes::load_i32(record, 0) != 0) {
            status = WriteRepoRecordLocked(repo_write::Update, kWorkstepTable, record);
            continue;
        }
        next = next == 0 ? NextRepoKey(kWorkstepTable) : next + 1;
        bytes::store_i32(record, 0, next);
        status = WriteRepoRecordLocked(repo_write::Add, kWorkstepTable, record);
        if (status != 0) {
            bytes::store_i32(record, 0, 0);
            break;
        }
        // The entry carries the key too, for the resource requirements stored after this page.
        if (auto* table = static_cast<uint8_t*>(GlobalLock(TaskWorkstepEntries()))) {
            bytes::store_i32(table, i * kWorkstepEntryBytes + 4, next);
            GlobalUnlock(TaskWorkstepEntries());
        }
    }
    GlobalUnlock(list);
    return status;
}

int32_t InitProcedPage(HWND) {
    using namespace task_procedure_impl;
    auto& s = Proced();
    FreeProcedPage();
    s.rows.reset(new (std::nothrow) uint8_t[kProcedRows * kProcedRowBytes]());
    if (!s.rows) return 1;
    // Rows inserted or deleted take their worksteps along.
    s.grid = PageGrid{.control = kProcedGrid, .rowCount = kProcedRows, .rowBytes = kProcedRowBytes, .rows = s.rows.get(),
                      .text = ProcedCellText, .leave = LeaveProcedCell, .clear = ClearProcedRow, .pick = PickProcedCell,
                      .beforeDelete = RemoveWorkstepAt, .beforeInsert = InsertWorkstepAt};
    PageGrid& g = s.grid;
    std::vector<PageGridEntry> tasks;
    WalkTableInIndexOrder(kDefinitionTable, 0, [&](const uint8_t* r) {
        if (r[kDefKind] == 3 || r[kDefKind] == 10) return;
        WorkstepChoice choice{};
        choice.key = bytes::load_i32(r, 0);
        std::memcpy(choice.name, r + kDefName, 35);
        s.taskChoices.push_back(choice);
        tasks.push_back({choice.key, WorkstepChoiceName(choice)});
    });
    SetPageGridList(g, 1, std::move(tasks));
    SetPageGridList(g, 2, std::vector<PageGridEntry>(1));
    const PageGridColumn columns[kProcedColumns] = {
        {"#", 3, 3, false, false, 0, true}, {"Workstep", 36, 25, false, true, 0}, {"Phi", 36, 25, true, false, 0}};
    DefinePageGridColumns(g, columns, kProcedColumns);
    for (int32_t row = 0; row < kProcedRows; ++row) bytes::store_i32(s.rows.get(), row * kProcedRowBytes + 12, row + 1);
    return 0;
}

INT_PTR ProcedDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace task_procedure_impl;
    namespace opm = object_page_message;
    switch (message) {
    case WM_INITDIALOG:
        Proced().filledRows = 0;
        BindProcedGrid(page);
        // No grid has had the focus yet: the row buttons wait for the grid's editor.
        for (int id : {141, 142}) EnableItem(page, id, false);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == 141 || LOWORD(wParam) == 142) {
            ForwardToPageGrid(page, Proced().grid, LOWORD(wParam));
            return TRUE;
        }
        // OK, Cancel and Apply are the dialog's, as on the set's other pages.
        if (const WORD id = LOWORD(wParam); id == IDOK || id == IDCANCEL || id == 402 || id == 407) {
            SendMessageA(GetParent(page), WM_COMMAND, id, 0);
            return TRUE;
        }
        return FALSE;
    case opm::PageActivated: ShowWorksteps(); return TRUE;
    case opm::PageValidate: {
        const int32_t code = CommitWorkstepRows();
        // A refused cell has shown its own message.
        if (code > 0) ShowCatalogError(GetParent(page), code, 0);
        AnswerPageHost(lParam, code != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageSave: {
        const int32_t status = StoreTaskWorksteps();
        if (status != 0) {
            ShowPageWriteFailure(GetParent(page), status);
            AnswerPageHost(lParam, 1);
            return TRUE;
        }
        SetViewChangesPending(true);
        AnswerPageHost(lParam, 0);
        return TRUE;
    }
    case opm::PageClosing:
        // The grid reads its blocks until it is gone: it goes before them.
        if (HWND grid = PageGridWindow(Proced().grid); grid && IsWindow(grid)) DestroyWindow(grid);
        FreeProcedPage();
        AnswerPageHost(lParam, 0);
        return TRUE;
    default: return FALSE;
    }
}

namespace task_procedure_impl {

const DialogItem kProcedItems[] = {
    {kProcedRowHeight, "Edit", "", ES_AUTOHSCROLL, 0, 0, 10, 11, 0, true},
    {kProcedGrid, "FormClass", "", WS_TABSTOP, 7, 7, 366, 170},
    {141, "Button", "Insert &row", BS_PUSHBUTTON, 7, 182, 60, 14},
    {142, "Button", "De&lete row", BS_PUSHBUTTON, 71, 182, 60, 14},
    {407, "Button", "&OK", BS_DEFPUSHBUTTON, 205, 200, 52, 14},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 261, 200, 52, 14},
    {402, "Button", "&Apply", BS_PUSHBUTTON, 317, 200, 52, 14},
};

}  // namespace task_procedure_impl

void RegisterTaskProcedureTemplate(HINSTANCE instance) {
    using namespace task_procedure_impl;
    RegisterObjectPageTemplate(instance, "PROCED", kProcedItems, std::size(kProcedItems));
}
