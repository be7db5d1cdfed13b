// The least of the property pages' services that saving needs: the cost figures are computed by
// the pages themselves, so until they exist a process is saved with the cost records it holds.
#include "app/objectpages/process_services.h"

#include "app/base/org_values.h"
#include "app/diagram/diagram_services.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"

#include <cstring>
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

OpenProcessChangeFn g_openProcessChange = nullptr;

bool CurrentProcessIsKind4() {
    uint8_t record[kProcessBytes] = {};
    return ReadOpenProcessRecord(CurrentProcessId(), record) == 0 && record[132] == 4;
}

// Sets the name in the header of a process that is not open and saves its file again.
void RenameClosedProcess(int32_t id, const uint8_t* name) {
    const int32_t previous = CurrentProcessId();
    uint8_t header[kHeaderBytes] = {};
    if (OpenProcess(id, header, true, false) != 0) return;
    if (SelectCurrentProcess(id) == 0) {
        std::memcpy(header + 4, name, kNameBytes);
        UpdateProcessHeader(id, header);
        SaveProcess(id, true);
    }
    CloseProcess(id);
    if (previous != 0) SelectCurrentProcess(previous);
}

}  // namespace

void ComputeProcessTotals(int32_t /*processId*/) {}

int32_t SaveAndCloseProcess(int32_t processId) {
    const int32_t previous = CurrentProcessId();
    const int32_t status = SaveProcess(processId, true);
    if (status == 0) CloseProcess(processId);
    if (previous != 0 && previous != processId) SelectCurrentProcess(previous);
    return status;
}

void SetOpenProcessChangePropagator(OpenProcessChangeFn propagate) { g_openProcessChange = propagate; }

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
    const int32_t previous = CurrentProcessId();
    uint8_t header[kHeaderBytes] = {};
    std::memcpy(header + 4, element + kElementNameOffset, kNameBytes);
    bytes::store_i32(header, 244, bytes::load_i32(element, 8));
    header[240] = OrgValues().editingMode == 3 ? 4 : 3;
    if (AddProcessSlot(header) != 0) {
        if (previous != 0) SelectCurrentProcess(previous);
        return 0;
    }
    const int32_t id = bytes::load_i32(header, 0);
    InitDrawOptionsForNewProcess();
    uint8_t record[kProcessBytes] = {};
    if (ReadOpenProcessRecord(id, record) == 0) {
        CopyElementToProcessRecord(record, element);
        WriteOpenProcessRecord(id, record);
        std::memcpy(header + 4, record + kProcessNameOffset, kNameBytes);
        UpdateProcessHeader(id, header);
    }
    if (previous != 0) SelectCurrentProcess(previous);
    return id;
}

int32_t StoreProcessHeader(const uint8_t* element, int32_t notify) {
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
    } else {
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
    if (notify != 0 && g_openProcessChange != nullptr) g_openProcessChange(11, id);
    return 0;
}
