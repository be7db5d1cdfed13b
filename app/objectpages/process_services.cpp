// The property pages' services around saving a process (its role-usage records rebuilt through its
// sub-processes, saving and closing in one step) and around sub-process elements.
#include "app/objectpages/process_services.h"

#include "app/base/org_values.h"
#include "app/calc/reports/process_query.h"
#include "app/objectpages/calendar_hours.h"
#include "app/objectpages/process/process_costs.h"
#include "app/diagram/model/diagram_model.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Keeps a sub-process element and the process it stands for in step, and rebuilds a process's
// role-usage records through its sub-processes. Two copy functions move the shared values between
// the byte layouts of the element and the process record, and the functions that create, store or
// fetch a sub-process build on them. The work runs on the current process's tables, so functions
// that switch processes hold a CurrentProcessGuard or restore the earlier process themselves. The
// callbacks in SubProcessHooks carry changes on to windows and other open processes, and are
// skipped until installed.
constexpr size_t kProcessNameOffset = 141;
constexpr size_t kElementNameOffset = 12;
constexpr size_t kNameBytes = 235;
constexpr size_t kHeaderBytes = 421;
constexpr size_t kProcessBytes = 734;

// {element offset, process record offset} of the staff choices, the 32-bit ones first.
constexpr size_t kStaffInts[][2] = {{251, 456}, {255, 460}, {259, 464}, {578, 620}, {616, 624}};
// Single bytes, unlike the 32-bit values above: element byte 577 pairs with record byte 638, and
// 615 with 639. Both copy directions walk these two tables, so a pair added here travels both
// ways.
constexpr size_t kStaffFlags[][2] = {{577, 638}, {615, 639}};

struct SubProcessLinks {
    OpenProcessChangeFn propagate = nullptr;
    ProcessWindowRetitleFn retitle = nullptr;
};
// The hooks are installed once at start-up by the repository and survive test resets.
SubProcessLinks& SubProcessHooks() {
    static SubProcessLinks links;
    return links;
}

bool CurrentProcessIsKind4() {
    uint8_t record[kProcessBytes] = {};
    return ReadOpenProcessRecord(CurrentProcessId(), record) == 0 && record[132] == 4;
}

}  // namespace

CurrentProcessGuard::CurrentProcessGuard() : previous_(CurrentProcessId()) {}

CurrentProcessGuard::~CurrentProcessGuard() {
    if (previous_ != 0 && CurrentProcessId() != previous_) SelectCurrentProcess(previous_);
}

void RenameClosedProcess(int32_t id, const uint8_t* name) {
    // Declared first so that it is destroyed last: the earlier process is selected again after
    // CloseProcess has run.
    CurrentProcessGuard guard;
    uint8_t header[kHeaderBytes] = {};
    if (OpenProcess(id, header, true, false) != 0) return;
    if (SelectCurrentProcess(id) == 0) {
        std::memcpy(header + 4, name, kNameBytes);
        UpdateProcessHeader(id, header);
        SaveProcess(id, true);
    }
    CloseProcess(id);
}

int32_t ProcessExists(int32_t processId) {
    if (processId == 0) return 0;
    uint8_t record[kProcessBytes] = {};
    // The open copy is asked first, since a newly created process can be open before table 45 has
    // a record of it.
    if (ReadOpenProcessRecord(processId, record) == 0) return 1;
    return ReadProcessRecord(processId, record) == repo_status::Ok ? 1 : 0;
}

void RefreshProcessPresentation(int32_t processId, int32_t propagate) {
    if (SubProcessHooks().retitle) SubProcessHooks().retitle(processId);
    if (HWND view = GetProcessViewWindow(processId)) SetDialogChanged(view);
    if (propagate != 0 && SubProcessHooks().propagate) SubProcessHooks().propagate(11, processId);
}

ProcessWindowRetitleFn SetProcessWindowRetitler(ProcessWindowRetitleFn retitle) {
    return std::exchange(SubProcessHooks().retitle, retitle);
}

namespace {

// The processes whose visit is under way, outermost first: a sub-process that is one of them leads
// back into itself and is not visited again, while one reached along two branches counts in both.
std::vector<int32_t>& CostVisitPath() {
    static std::vector<int32_t> path;
    return path;
}

// Rebuilds the role-usage records of the process and, through its sub-process elements, of its
// sub-processes; with `collected` the process's role-usage records afterwards. False when the
// process cannot be opened or already is on the visit path.
bool VisitProcessCosts(int32_t processId, std::vector<CostRecordImage>* collected) {
    std::vector<int32_t>& path = CostVisitPath();
    // Example: when A holds B and C and both hold D, D is rebuilt under B, leaves the path, and is
    // rebuilt again under C. When B holds A, A is still on the path, so the visit ends here
    // instead of recursing without end.
    if (std::find(path.begin(), path.end(), processId) != path.end()) return false;
    const int32_t previous = CurrentProcessId();
    const int32_t code = OpenProcessForQuery(processId, previous);
    // The record routines below take no process id and work on the current process, so going on
    // with another one current would rebuild the wrong records.
    if (code == process_query::NotOpened || CurrentProcessId() != processId) return false;
    path.push_back(processId);
    const float x = OrgYearlyWorkingHours();
    if (UpdateRoleUsageRecords(x) == 0) {
        std::vector<std::vector<uint8_t>> elements;
        // The elements are copied out before the recursion, which makes other processes current
        // while this loop is still running.
        FindRecordsLocked(15, 20, 4, elements);
        for (const auto& e : elements) {
            const int32_t sub = bytes::load_i32(e.data(), 273);
            if (sub == 0 || sub == processId) continue;
            std::vector<CostRecordImage> records;
            if (!VisitProcessCosts(sub, &records) || records.empty()) continue;
            // The nested visit has made this process current again by now, so the sub-process's
            // records merge into the right tables. A failed merge ends the loop, and what was
            // merged before it stays.
            if (MergeRoleUsageRecords(records, x) != 0) break;
        }
    }
    // Collected after the merges and before the switch back, so the caller one level up receives
    // this process's records with those of its sub-processes included.
    if (collected) *collected = CollectRoleUsageRecords();
    path.pop_back();
    RestoreCurrentProcess(processId, previous, code);
    return true;
}

}  // namespace

void ComputeProcessTotals(int32_t processId) {
    // The path outlives a call, and an id left on it would make that process look as if its visit
    // were under way.
    CostVisitPath().clear();
    VisitProcessCosts(processId, nullptr);
    CostVisitPath().clear();
}

int32_t SaveAndCloseProcess(int32_t processId) {
    CurrentProcessGuard guard;
    const int32_t status = SaveProcess(processId, true);
    // A failed save leaves the process open, so its unsaved changes are not lost with the close.
    if (status == 0) {
        FreeDrawOptionObjects2();
        CloseProcess(processId);
    }
    return status;
}

void SetOpenProcessChangePropagator(OpenProcessChangeFn propagate) { SubProcessHooks().propagate = propagate; }
bool IsOpenProcessChangePropagatorInstalled() { return SubProcessHooks().propagate != nullptr; }

int32_t PropagateOpenProcessChange(int32_t kind, int32_t key) {
    return SubProcessHooks().propagate ? SubProcessHooks().propagate(kind, key) : 0;
}

// The kind test below looks at the current process, not at processRecord, so the outcome depends
// on which process is current at the call. The name and the two structures are copied before it,
// and so in either case.
void CopyElementToProcessRecord(uint8_t* processRecord, const uint8_t* element) {
    std::memcpy(processRecord + kProcessNameOffset, element + kElementNameOffset, kNameBytes);
    bytes::store_i32(processRecord, 448, bytes::load_i32(element, 379));
    bytes::store_i32(processRecord, 452, bytes::load_i32(element, 404));
    // Inside a design flow or line of visibility the sub-process keeps its own staff choices.
    if (CurrentProcessIsKind4()) return;
    for (const auto& f : kStaffInts) bytes::store_i32(processRecord, f[1], bytes::load_i32(element, f[0]));
    for (const auto& f : kStaffFlags) processRecord[f[1]] = element[f[0]];
}

void CopyProcessRecordToElement(const uint8_t* processRecord, uint8_t* element) {
    std::memcpy(element + kElementNameOffset, processRecord + kProcessNameOffset, kNameBytes);
    for (const auto& f : kStaffInts) bytes::store_i32(element, f[0], bytes::load_i32(processRecord, f[1]));
    for (const auto& f : kStaffFlags) element[f[0]] = processRecord[f[1]];
    bytes::store_i32(element, 379, bytes::load_i32(processRecord, 448));
    bytes::store_i32(element, 404, bytes::load_i32(processRecord, 452));
    // Has to follow the staff loop, which has already filled element offset 251 from record offset
    // 456. With 7 at 456 and 9 at 634, an element of kind 4 keeps 7 at 251, while another kind
    // ends with 9 at both 251 and 555.
    if (element[350] != 4) {
        const int32_t group = bytes::load_i32(processRecord, 634);
        bytes::store_i32(element, 555, group);
        bytes::store_i32(element, 251, group);
    }
}

void CopySubProcessHeaderToElement(uint8_t* element, int32_t containerId) {
    CurrentProcessGuard guard;
    uint8_t record[kProcessBytes] = {};
    if (ReadOpenProcessRecord(containerId, record) == 0 && record[132] == 4) return;
    const int32_t id = bytes::load_i32(element, 273);
    if (ReadOpenProcessRecord(id, record) != 0) {
        std::vector<uint8_t> stored;
        RepoTableLock lock(45, 0);
        if (lock.failed() || FindFirstRecord(45, 0, &id, stored) != repo_status::Ok) return;
        std::memcpy(record, stored.data(), kProcessBytes);
    }
    CopyProcessRecordToElement(record, element);
}

int32_t CreateSubProcessForElement(const uint8_t* element) {
    CurrentProcessGuard guard;
    uint8_t header[kHeaderBytes] = {};
    std::memcpy(header + 4, element + kElementNameOffset, kNameBytes);
    bytes::store_i32(header, 244, bytes::load_i32(element, 8));
    header[240] = OrgValues().editingMode == 3 ? 4 : 3;
    if (AddProcessSlot(header) != 0) return 0;
    const int32_t id = bytes::load_i32(header, 0);
    InitDrawOptionsForNewProcess();
    uint8_t record[kProcessBytes] = {};
    if (ReadOpenProcessRecord(id, record) == 0) {
        CopyElementToProcessRecord(record, element);
        WriteOpenProcessRecord(id, record);
        std::memcpy(header + 4, record + kProcessNameOffset, kNameBytes);
        UpdateProcessHeader(id, header);
    }
    return id;
}

int32_t StoreProcessHeader(const uint8_t* element, int32_t notify) {
    CurrentProcessGuard guard;
    const int32_t id = bytes::load_i32(element, 273);
    uint8_t record[kProcessBytes] = {};
    if (ReadOpenProcessRecord(id, record) == 0) {
        CopyElementToProcessRecord(record, element);
        WriteOpenProcessRecord(id, record);
        uint8_t header[kHeaderBytes] = {};
        if (ReadProcessHeader(id, header) == 0) {
            std::memcpy(header + 4, record + kProcessNameOffset, kNameBytes);
            UpdateProcessHeader(id, header);
        }
        RefreshProcessPresentation(id, notify);
        return 0;
    }
    {
        std::vector<uint8_t> stored;
        {
            // This lock ends with its block and a second one covers the write, so this function
            // does not hold table 45 while RenameClosedProcess opens and saves the process.
            RepoTableLock lock(45, 0);
            if (lock.failed() || FindFirstRecord(45, 0, &id, stored) != repo_status::Ok) return 1;
        }
        CopyElementToProcessRecord(stored.data(), element);
        {
            RepoTableLock lock(45, 0);
            WriteRepoRecord(repo_write::Update, 45, stored.data());
            WriteRepoTableBack(45);
        }
        RenameClosedProcess(id, stored.data() + kProcessNameOffset);
    }
    // The open branch has passed the change on through RefreshProcessPresentation; a closed
    // process has no window to refresh, so the propagator is called directly.
    if (notify != 0 && SubProcessHooks().propagate) SubProcessHooks().propagate(11, id);
    return 0;
}
