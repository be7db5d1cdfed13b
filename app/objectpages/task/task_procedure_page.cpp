// The procedure page and the workstep list. The page is never shown: it takes part in the save
// only, right after the general page, so the worksteps the general page loaded (or the default one
// it made) are stored with every save of the dialog. New keys are written back into the list, so a
// second save of the same dialog (Apply, then OK) updates the workstep instead of adding it again.
#include "app/objectpages/task/task_procedure_page.h"

#include "app/base/message_boxes.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <set>
#include <vector>

namespace task_procedure_impl {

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

struct ProcedPageState {
    // Allocated by the preparation, freed when the page closes.
    std::unique_ptr<uint8_t[]> rows, state, columns;
    std::vector<WorkstepChoice> taskChoices;
    std::vector<WorkstepChoice> phiChoices;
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

}  // namespace task_procedure_impl

HGLOBAL TaskWorkstepList() { return ObjectDialogBlock(task_procedure_impl::kWorkstepListBlock); }
HGLOBAL TaskWorkstepEntries() { return ObjectDialogBlock(task_procedure_impl::kWorkstepEntryBlock); }
int32_t TaskWorkstepCount() { return ObjectDialogWorkingData().taskListCounts[0]; }
int32_t WorkstepChoiceCount() { return static_cast<int32_t>(task_procedure_impl::Proced().taskChoices.size()); }
const WorkstepChoice* WorkstepChoices() { return task_procedure_impl::Proced().taskChoices.data(); }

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
    bytes::store_i32(s.state.get(), 4, kProcedColumns);
    s.state[81] = 1;  // a header row
    SetProcedColumn(s.columns.get(), "#", 3, 3, true, false, false);
    SetProcedColumn(s.columns.get() + kProcedColumnBytes, "Workstep", 36, 25, false, false, true);
    SetProcedColumn(s.columns.get() + 2 * kProcedColumnBytes, "Phi", 36, 25, false, true, false);
    WalkTableInIndexOrder(kDefinitionTable, 0, [&](const uint8_t* r) {
        if (r[kDefKind] == 3 || r[kDefKind] == 10) return;
        WorkstepChoice choice{};
        choice.key = bytes::load_i32(r, 0);
        std::memcpy(choice.name, r + kDefName, 35);
        s.taskChoices.push_back(choice);
    });
    s.phiChoices.push_back(WorkstepChoice{});
    for (int32_t row = 0; row < kProcedRows; ++row) bytes::store_i32(s.rows.get(), row * kProcedRowBytes + 12, row + 1);
    return 0;
}

INT_PTR ProcedDlgProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    using namespace task_procedure_impl;
    namespace opm = object_page_message;
    const auto answer = [lParam](int value) {
        if (lParam) *reinterpret_cast<int*>(lParam) = value;
    };
    switch (message) {
    case WM_INITDIALOG: Proced().filledRows = 0; return TRUE;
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
        FreeProcedPage();
        answer(0);
        return TRUE;
    default: return FALSE;
    }
}

namespace task_procedure_impl {

const DialogItem kProcedItems[] = {
    {kProcedGrid, "Static", "", SS_BLACKFRAME, 7, 7, 366, 170},
    {141, "Button", "Insert &row", BS_PUSHBUTTON, 7, 182, 60, 14},
    {142, "Button", "De&lete row", BS_PUSHBUTTON, 71, 182, 60, 14},
};

}  // namespace task_procedure_impl

void RegisterTaskProcedureTemplate(HINSTANCE instance) {
    using namespace task_procedure_impl;
    RegisterObjectPageTemplate(instance, "PROCED", kProcedItems, std::size(kProcedItems));
}
