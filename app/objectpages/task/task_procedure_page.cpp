// The procedure page and the workstep list. The page is never shown: it takes part in the save
// only, right after the general page, so the worksteps the general page loaded (or the default one
// it made) are stored with every save of the dialog. New keys are written back into the list, so a
// second save of the same dialog (Apply, then OK) updates the workstep instead of adding it again.
#include "app/objectpages/task/task_procedure_page.h"

#include "app/base/dialog_painting.h"
#include "app/base/form_control.h"
#include "app/base/message_boxes.h"
#include "app/diagram/diagram_services.h"
#include "app/documents/item_names.h"
#include "app/documents/named_record_checks.h"
#include "app/documents/process_record_reads.h"
#include "app/documents/process_slots.h"
#include "app/objectpages/phi/phi_pages.h"
#include "app/objectpages/process/page_controls.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "shared/hostclient/form_control_layout.h"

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
constexpr int32_t kProcedStateBytes = 93;
constexpr int32_t kProcedColumnBytes = 81;
constexpr int32_t kProcedColumns = 3;
constexpr int kProcedGrid = 9002;
constexpr int kProcedRowHeight = 450;
constexpr size_t kWsPhi = 12;
constexpr size_t kRowWorkstep = 0, kRowTask = 4, kRowPhi = 8, kRowSequence = 12;
constexpr int32_t kProcedPhiLimit = 60;
constexpr int32_t kNewResourceRecords = 200;

struct PhiChoice {
    int32_t key = 0;
    std::string name;
};

struct ProcedPageState {
    // Allocated by the preparation, freed when the page closes.
    std::unique_ptr<uint8_t[]> rows, state, columns;
    std::vector<WorkstepChoice> taskChoices;
    std::vector<PhiChoice> phiChoices;
    int32_t filledRows = 0;
    HWND grid = 0;
    uint32_t routineToken = 0, taskFillToken = 0, taskChoiceToken = 0, phiFillToken = 0, phiChoiceToken = 0;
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
    if (s.state) {
        if (HGLOBAL texts = static_cast<HGLOBAL>(bytes::load_u32(s.state.get(), form_definition::cell_texts))) GlobalFree(texts);
    }
    for (uint32_t* token : {&s.routineToken, &s.taskFillToken, &s.taskChoiceToken, &s.phiFillToken, &s.phiChoiceToken}) {
        if (*token) ReleaseAddressToken(*token);
        *token = 0;
    }
    s.grid = 0;
    s.rows.reset();
    s.state.reset();
    s.columns.reset();
    s.taskChoices.clear();
    s.phiChoices.clear();
    s.filledRows = 0;
}

// The column record: caption, text limit, relative width and the skipped, read-only and sorted flags.
void SetProcedColumn(uint8_t* column, const char* caption, int32_t limit, int32_t relative, bool skipped, bool readOnly,
                     bool sorted) {
    std::memset(column, 0, kProcedColumnBytes);
    std::strncpy(reinterpret_cast<char*>(column + 8), caption, 35);
    bytes::store_i32(column, 44, limit);
    bytes::store_i32(column, 48, relative);
    column[77] = skipped ? 1 : 0;
    column[78] = readOnly ? 1 : 0;
    column[80] = sorted ? 1 : 0;
}

uint8_t* ProcedRow(int32_t row) { return Proced().rows.get() + static_cast<size_t>(row) * kProcedRowBytes; }
int32_t ProcedDef(size_t offset) { return bytes::load_i32(Proced().state.get(), offset); }

// A row as the preparation leaves it: no keys, its own sequence number.
void ClearProcedRow(int32_t row) {
    if (row < 0 || row >= kProcedRows || !Proced().rows) return;
    std::memset(ProcedRow(row), 0, kProcedRowBytes);
    bytes::store_i32(ProcedRow(row), kRowSequence, row + 1);
}

std::string WorkstepTaskName(int32_t key) {
    if (key == 0) return {};
    for (const WorkstepChoice& c : Proced().taskChoices)
        if (c.key == key) return TrimmedText(std::string(c.name, strnlen(c.name, sizeof c.name)));
    char name[240] = {};
    GetRepoItemName(kDefinitionTable, key, name, 0);
    return TrimmedText(name);
}

std::string WorkstepPhiName(int32_t key) {
    if (key == 0) return {};
    for (const PhiChoice& c : Proced().phiChoices)
        if (c.key == key) return c.name;
    return {};
}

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
int32_t TakeTypedWorkstep(int32_t row) {
    HWND editor = static_cast<HWND>(ProcedDef(form_definition::editor));
    char typed[kFormCellTextBytes + 1] = {};
    if (editor) GetWindowTextA(editor, typed, sizeof typed);
    const std::string name = TrimmedText(typed);
    uint8_t* r = ProcedRow(row);
    if (name.empty()) {
        bytes::store_i32(r, kRowTask, 0);
        return 0;
    }
    if (name == WorkstepTaskName(bytes::load_i32(r, kRowTask))) return 0;
    for (const WorkstepChoice& c : Proced().taskChoices) {
        if (TrimmedText(std::string(c.name, strnlen(c.name, sizeof c.name))) != name) continue;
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
        if (WriteRepoRecordLocked(repo_write::Add, kDefinitionTable, definition) != 0 || WriteRepoTableBack(kDefinitionTable) != 0)
            return 138;
        WorkstepChoice choice{};
        choice.key = bytes::load_i32(definition, 0);
        std::strncpy(choice.name, name.c_str(), sizeof choice.name - 1);
        Proced().taskChoices.push_back(choice);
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

int ProcedCell(HWND, int32_t request, int32_t row, char* text) {
    auto& s = Proced();
    if (!s.rows || !s.state) return 0;
    const int32_t current = ProcedDef(form_definition::current_row);
    switch (request) {
    case form_request::LeaveCell:
        if (ProcedDef(form_definition::current_column) != 1 || current < 0 || current >= kProcedRows) return 0;
        if (const int32_t code = TakeTypedWorkstep(current)) {
            if (s.grid) ShowCatalogError(GetParent(GetParent(s.grid)), code, 0);
            return code;
        }
        return 0;
    case form_request::ClearRow: ClearProcedRow(row); return 0;
    case form_request::VisibleTexts: {
        HGLOBAL block = static_cast<HGLOBAL>(ProcedDef(form_definition::cell_texts));
        auto* texts = static_cast<uint8_t*>(GlobalLock(block));
        if (!texts) return 0;
        const size_t room = GlobalSize(block);
        const int32_t first = ProcedDef(form_definition::first_visible_row);
        const size_t stride = static_cast<size_t>(kProcedColumns + 1) * kFormCellTextBytes;
        for (int32_t r = 0; r < ProcedDef(form_definition::visible_rows) && first + r < kProcedRows; ++r) {
            for (int32_t c = 0; c < kProcedColumns; ++c) {
                const size_t at = static_cast<size_t>(r) * stride + static_cast<size_t>(c) * kFormCellTextBytes;
                if (at + kFormCellTextBytes <= room) bytes::store_text(texts, at, kFormCellTextBytes, ProcedCellText(first + r, c));
            }
        }
        GlobalUnlock(block);
        return 0;
    }
    case form_request::CellText:
        if (text)
            bytes::store_text(reinterpret_cast<uint8_t*>(text), 0, kFormCellTextBytes,
                              ProcedCellText(current, ProcedDef(form_definition::current_column)));
        return 0;
    case form_request::MayDelete: RemoveWorkstepAt(current); return 0;
    case form_request::MayInsert: InsertWorkstepAt(current); return 0;
    default: return 0;
    }
}

HWND ProcedOpenList() { return static_cast<HWND>(ProcedDef(form_definition::open_list)); }

void FillWorkstepTaskList() {
    HWND list = ProcedOpenList();
    if (!list) return;
    for (const WorkstepChoice& c : Proced().taskChoices) {
        const std::string name = TrimmedText(std::string(c.name, strnlen(c.name, sizeof c.name)));
        const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        if (at >= 0) SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), c.key);
    }
}
void FillWorkstepPhiList() {
    HWND list = ProcedOpenList();
    if (!list) return;
    for (const PhiChoice& c : Proced().phiChoices) {
        const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.name.c_str()));
        if (at >= 0) SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), c.key);
    }
}
void ChooseInProcedRow(int32_t index, size_t field) {
    HWND list = ProcedOpenList();
    const int32_t row = ProcedDef(form_definition::current_row);
    if (!list || index < 0 || row < 0 || row >= kProcedRows) return;
    bytes::store_i32(ProcedRow(row), field, static_cast<int32_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0)));
}
void ChooseWorkstepTask(int32_t index) { ChooseInProcedRow(index, kRowTask); }
void ChooseWorkstepPhi(int32_t index) { ChooseInProcedRow(index, kRowPhi); }

void BindProcedGrid(HWND page) {
    auto& s = Proced();
    s.grid = GetDlgItem(page, kProcedGrid);
    if (!s.grid || !s.state) return;
    if (HWND height = GetDlgItem(page, kProcedRowHeight)) ShowWindow(height, SW_HIDE);
    InitFormControlLayout(s.grid, s.state.get(), s.rows.get(), s.columns.get(), kProcedRowBytes);
}

// The phi uses reached from the task in the diagram, by their display names, behind a blank entry.
void LoadWorkstepPhiChoices() {
    auto& s = Proced();
    s.phiChoices.assign(1, PhiChoice{});
    int32_t ids[kWalkListEntries] = {};
    const int32_t found = std::min(ListConnectedPhiIds(ObjectDialogWorkingData().elementIndex, ids, kWalkListEntries), kProcedPhiLimit);
    for (int32_t i = 0; i < found; ++i) {
        uint8_t use[126] = {};
        if (ReadPhiUseOfProcess(CurrentProcessId(), ids[i], use) != 0) continue;
        s.phiChoices.push_back({ids[i], FormatPhiUseName(use)});
    }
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
        bytes::store_i32(row, kRowTask, bytes::load_i32(record, kWsTask));
        bytes::store_i32(row, kRowPhi, bytes::load_i32(record, kWsPhi));
        bytes::store_i32(row, kRowSequence, bytes::load_i32(record, kWsSequence));
    }
    if (records) GlobalUnlock(TaskWorkstepList());
    s.filledRows = std::min(count, kProcedRows);
    LoadWorkstepPhiChoices();
    // The editor shows the first cell afresh, never a text from before the rows were loaded.
    if (s.grid) SendMessageA(s.grid, kFormFirstCellMessage, 0, 0);
    if (s.grid) InvalidateControlArea(GetParent(s.grid), kProcedGrid);
}

// The rows before the first row without a task become the list: 21 for a later row with a task or
// a phi, 22 for a task twice (the list unchanged); 1 when the list cannot grow. 0.
int32_t CommitWorkstepRows() {
    auto& s = Proced();
    if (!s.rows) return 0;
    if (s.grid && IsWindow(s.grid) && SendMessageA(s.grid, kFormLeaveCellMessage, 0, 0) != 0) return -1;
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
        bytes::store_i32(record, kWsTask, bytes::load_i32(row, kRowTask));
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
uint8_t* ProcedPageGridState() { return task_procedure_impl::Proced().state.get(); }
uint8_t* ProcedPageGridColumns() { return task_procedure_impl::Proced().columns.get(); }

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
    s.state.reset(new (std::nothrow) uint8_t[kProcedStateBytes]());
    s.columns.reset(new (std::nothrow) uint8_t[kProcedColumns * kProcedColumnBytes]());
    if (!s.rows || !s.state || !s.columns) {
        FreeProcedPage();
        return 1;
    }
    bytes::store_i32(s.state.get(), form_definition::column_count, kProcedColumns);
    bytes::store_i32(s.state.get(), form_definition::row_count, kProcedRows);
    s.state[form_definition::has_header] = 1;
    // Rows inserted or deleted take their worksteps along.
    s.state[form_definition::ask_before_delete] = 1;
    s.state[form_definition::ask_before_insert] = 1;
    s.routineToken = MakeAddressToken(reinterpret_cast<const void*>(&ProcedCell));
    bytes::store_u32(s.state.get(), form_definition::cell_routine, s.routineToken);
    SetProcedColumn(s.columns.get(), "#", 3, 3, true, false, false);
    SetProcedColumn(s.columns.get() + kProcedColumnBytes, "Workstep", 36, 25, false, false, true);
    SetProcedColumn(s.columns.get() + 2 * kProcedColumnBytes, "Phi", 36, 25, false, true, false);
    const auto tokens = [](uint8_t* column, uint32_t& fill, uint32_t& choose, void (*filler)(), void (*chooser)(int32_t)) {
        fill = MakeAddressToken(reinterpret_cast<const void*>(filler));
        choose = MakeAddressToken(reinterpret_cast<const void*>(chooser));
        bytes::store_u32(column, form_column::fill_routine, fill);
        bytes::store_u32(column, form_column::choice_routine, choose);
    };
    tokens(s.columns.get() + kProcedColumnBytes, s.taskFillToken, s.taskChoiceToken, &FillWorkstepTaskList, &ChooseWorkstepTask);
    tokens(s.columns.get() + 2 * kProcedColumnBytes, s.phiFillToken, s.phiChoiceToken, &FillWorkstepPhiList, &ChooseWorkstepPhi);
    WalkTableInIndexOrder(kDefinitionTable, 0, [&](const uint8_t* r) {
        if (r[kDefKind] == 3 || r[kDefKind] == 10) return;
        WorkstepChoice choice{};
        choice.key = bytes::load_i32(r, 0);
        std::memcpy(choice.name, r + kDefName, 35);
        s.taskChoices.push_back(choice);
    });
    s.phiChoices.push_back(PhiChoice{});
    for (int32_t row = 0; row < kProcedRows; ++row) bytes::store_i32(s.rows.get(), row * kProcedRowBytes + 12, row + 1);
    return 0;
}

INT_PTR ProcedDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace task_procedure_impl;
    namespace opm = object_page_message;
    const auto answer = [lParam](int value) {
        if (lParam) *reinterpret_cast<int*>(lParam) = value;
    };
    switch (message) {
    case WM_INITDIALOG:
        Proced().filledRows = 0;
        BindProcedGrid(page);
        // No grid has had the focus yet: the row buttons wait for the grid's editor.
        for (int id : {141, 142}) EnableItem(page, id, false);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == 141 || LOWORD(wParam) == 142) {
            HWND grid = CurrentFormControl();
            if (grid && grid == Proced().grid) SendMessageA(grid, WM_COMMAND, LOWORD(wParam), 0);
            return TRUE;
        }
        return FALSE;
    case opm::PageActivated: ShowWorksteps(); return TRUE;
    case opm::PageValidate: {
        const int32_t code = CommitWorkstepRows();
        // A refused cell has shown its own message.
        if (code > 0) ShowCatalogError(GetParent(page), code, 0);
        answer(code != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageSave: {
        const int32_t status = StoreTaskWorksteps();
        if (status != 0) {
            ShowCatalogError(GetParent(page), status == 13 ? 80 : 0, status == 13 ? 0 : status);
            answer(1);
            return TRUE;
        }
        SetViewChangesPending(true);
        answer(0);
        return TRUE;
    }
    case opm::PageClosing:
        // The grid reads its blocks until it is gone: it goes before them.
        if (Proced().grid && IsWindow(Proced().grid)) DestroyWindow(Proced().grid);
        Proced().grid = 0;
        FreeProcedPage();
        answer(0);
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
};

}  // namespace task_procedure_impl

void RegisterTaskProcedureTemplate(HINSTANCE instance) {
    using namespace task_procedure_impl;
    RegisterObjectPageTemplate(instance, "PROCED", kProcedItems, std::size(kProcedItems));
}
