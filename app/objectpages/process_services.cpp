// The least of the property pages' services that saving needs: the cost figures are computed by
// the pages themselves, so until they exist a process is saved with the cost records it holds.
#include "app/objectpages/process_services.h"

#include "app/base/org_values.h"
#include "app/base/typed_value_operations.h"
#include "app/documents/organisation_files.h"
#include "app/objectpages/calendar_hours.h"
#include "app/diagram/diagram_services.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/test_reset.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr size_t kProcessNameOffset = 141;
constexpr size_t kElementNameOffset = 12;
constexpr size_t kNameBytes = 235;
constexpr size_t kHeaderBytes = 421;
constexpr size_t kProcessBytes = 734;

// {element offset, process record offset} of the staff choices, the 32-bit ones first.
constexpr size_t kStaffInts[][2] = {{251, 456}, {255, 460}, {259, 464}, {578, 620}, {616, 624}};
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

void ComputeProcessTotals(int32_t /*processId*/) {}

int32_t SaveAndCloseProcess(int32_t processId) {
    CurrentProcessGuard guard;
    const int32_t status = SaveProcess(processId, true);
    if (status == 0) {
        FreeDrawOptionObjects2();
        CloseProcess(processId);
    }
    return status;
}

void SetOpenProcessChangePropagator(OpenProcessChangeFn propagate) { SubProcessHooks().propagate = propagate; }

int32_t PropagateOpenProcessChange(int32_t kind, int32_t key) {
    return SubProcessHooks().propagate ? SubProcessHooks().propagate(kind, key) : 0;
}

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
    if (notify != 0 && SubProcessHooks().propagate) SubProcessHooks().propagate(11, id);
    return 0;
}

// ---- Cost records of the open process dialog ----

namespace process_cost_impl {

struct CostRecordsHolder {
    ProcessCostRecordBlock block;
};
CostRecordsHolder& CostRecordsState() {
    static CostRecordsHolder state;
    return state;
}
const win32::ResetRegistration kResetCostRecords([] { CostRecordsState() = CostRecordsHolder{}; });

// The resource record (218 bytes) of the key; false when it is gone.
bool ReadResourceRecord(int32_t key, std::vector<uint8_t>& record) {
    if (key == 0) return false;
    RepoTableLock lock(3, 0);
    return !lock.failed() && FindFirstRecord(3, 0, &key, record) == repo_status::Ok && record.size() >= 218;
}

}  // namespace process_cost_impl

ProcessCostRecordBlock& ProcessCostRecords() { return process_cost_impl::CostRecordsState().block; }

int32_t AddPercentCostShare(const uint8_t* item, float* total) {
    std::vector<uint8_t> resource;
    const float oneTime = process_cost_impl::ReadResourceRecord(bytes::load_i32(item, 4), resource)
                              ? bytes::load_f32(resource.data(), 196) : 0.0f;
    *total += oneTime * bytes::load_f32(item, 9) * bytes::load_f32(item, 13) * 0.01f;
    return 0;
}

int32_t AddRoleCostShare(const uint8_t* item, float* total, float volume, int32_t volumeUnit) {
    std::vector<uint8_t> resource;
    if (!process_cost_impl::ReadResourceRecord(bytes::load_i32(item, 4), resource)) return 0;
    const uint8_t* r = resource.data();
    uint8_t rate[kCostBytes] = {};
    uint8_t spread[kCostBytes] = {};
    bytes::store_f32(rate, 0, bytes::load_f32(r, 41) * bytes::load_f32(item, 9) * bytes::load_f32(item, 13));
    bytes::store_i32(rate, 4, bytes::load_i32(r, 55));
    rate[8] = r[45];
    bytes::store_i32(rate, 9, bytes::load_i32(r, 59));
    bytes::store_f32(spread, 0, volume);
    bytes::store_i32(spread, 4, bytes::load_i32(r, 55));
    spread[8] = static_cast<uint8_t>(volumeUnit & 0xFF);
    bytes::store_i32(spread, 9, bytes::load_i32(r, 59));
    uint8_t quotient[kCostBytes] = {};
    OperateCostCost(typed_operator::Divide, rate, spread, quotient);
    *total += bytes::load_f32(quotient, 0) * 0.01f;
    return 0;
}

float SumResourceUnits(int32_t resourceKey) {
    std::vector<std::vector<uint8_t>> units;
    RepoTableLock lock(4, 2);
    if (lock.failed() || FindRecords(4, 2, &resourceKey, units) != repo_status::Ok) return 0.0f;
    float sum = 0.0f;
    for (const auto& u : units) {
        if (u.size() >= 21) sum += bytes::load_f32(u.data(), 17);
    }
    return sum;
}

void SumRoleUsageCapacity(float* out) {
    const ProcessCostRecordBlock& b = ProcessCostRecords();
    float sum = 0.0f;
    for (int32_t i = 0; i < b.count; ++i) {
        const uint8_t* r = b.records + i * kCostRecordBytes;
        if (r[26] == 0) continue;
        sum += SumResourceUnits(bytes::load_i32(r, 4)) * bytes::load_f32(r, 22) * bytes::load_f32(r, 18) * 0.01f;
    }
    *out = sum;
}

float ProcessVolumePerYear(const uint8_t* header) {
    const float volume = bytes::load_f32(header, 326);
    const uint8_t unit = header[330];
    if (unit == 5) return volume;
    uint8_t calendar[kCalendarBytes] = {};
    ReadCalendarOrFirst(calendar);
    const long double perUnit = TypedDurationToMinutes(1.0f, unit, calendar);
    const long double perYear = CalendarWorkingHoursPerYear(calendar) * 60.0L;
    return perUnit > 0 ? static_cast<float>(volume / perUnit * perYear) : 0.0f;
}

float OrgYearlyWorkingHours() {
    uint8_t settings[416] = {};
    if (ReadOrgSettings(settings) != 0) return 2080.0f;
    int32_t key = bytes::load_i32(settings, 3);
    std::vector<uint8_t> calendar;
    {
        RepoTableLock lock(8, 0);
        if (lock.failed() || FindFirstRecord(8, 0, &key, calendar) != repo_status::Ok || calendar.size() < 312)
            return 2080.0f;
    }
    return static_cast<float>(CalendarWorkingHoursPerYear(calendar.data()));
}

// The process's time and cost from its role assignments are not computed here yet.
int32_t ComputeProcessCostTotals(uint8_t* /*figures*/) { return 1; }
