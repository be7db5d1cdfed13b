// Per-process record reads. The switch to the given process is checked: an id that is not open
// gives 1 instead of the current process's record of the same key. A table without an index on the
// searched field is indexed for the read and the index dropped again.
#include "app/documents/process_record_reads.h"

#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"

#include <cstring>
#include <functional>
#include <vector>

namespace {

// Runs `read` with the process current and makes the former current process current again; 1
// when the process cannot be made current.
int32_t WithProcessCurrent(int32_t processId, const std::function<int32_t()>& read) {
    const int32_t former = CurrentProcessId();
    const bool switched = processId != 0 && processId != former;
    if (switched && SelectCurrentProcess(processId) != 0) return 1;
    const int32_t result = read();
    if (switched && former != 0) SelectCurrentProcess(former);
    return result;
}

int32_t ReadOfProcess(int32_t table, int32_t field, size_t size, int32_t processId, int32_t key, uint8_t* record) {
    return WithProcessCurrent(processId, [&] {
        std::vector<uint8_t> found;
        int32_t status = FindFirstRecord(table, field, &key, found);
        // Only some process tables are indexed on their key when a process is prepared; the others
        // get the index for this read alone.
        if (status == repo_status::NoIndex &&
            RunRepoRequest(repo_op::IndexField, table, 0, field, nullptr).status == repo_status::Ok) {
            status = FindFirstRecord(table, field, &key, found);
            RunRepoRequest(repo_op::DropIndex, table, 0, field, nullptr);
        }
        if (status != repo_status::Ok || found.size() < size) return 1;
        std::memcpy(record, found.data(), size);
        return 0;
    });
}

}  // namespace

int32_t ReadElementRecordOfProcess(int32_t p, int32_t key, uint8_t* r) { return ReadOfProcess(15, 1, 667, p, key, r); }
int32_t ReadPhiUseOfProcess(int32_t p, int32_t key, uint8_t* r) { return ReadOfProcess(16, 0, 126, p, key, r); }
int32_t ReadConnectorLinkOfProcess(int32_t p, int32_t key, uint8_t* r) { return ReadOfProcess(17, 0, 137, p, key, r); }
int32_t ReadTable18RecordOfProcess(int32_t p, int32_t key, uint8_t* r) { return ReadOfProcess(18, 0, 58, p, key, r); }
int32_t ReadTable83RecordOfProcess(int32_t p, int32_t key, uint8_t* r) { return ReadOfProcess(83, 0, 26, p, key, r); }
int32_t ReadTable23RecordOfProcess(int32_t p, int32_t key, uint8_t* r) { return ReadOfProcess(23, 0, 81, p, key, r); }
int32_t ReadTable41RecordOfProcess(int32_t p, int32_t key, uint8_t* r) { return ReadOfProcess(41, 5, 28, p, key, r); }
int32_t ReadStaffAssignmentOfProcess(int32_t p, int32_t key, uint8_t* r) { return ReadOfProcess(66, 0, 28, p, key, r); }
int32_t ReadPhiFieldRecordOfProcess(int32_t p, int32_t key, uint8_t* r) { return ReadOfProcess(62, 0, 44, p, key, r); }
int32_t ReadFieldMappingOfProcess(int32_t p, int32_t key, uint8_t* r) { return ReadOfProcess(63, 0, 28, p, key, r); }
int32_t ReadTable64RecordOfProcess(int32_t p, int32_t key, uint8_t* r) { return ReadOfProcess(64, 0, 56, p, key, r); }
int32_t ReadDataMappingOfProcess(int32_t p, int32_t key, uint8_t* r) { return ReadOfProcess(70, 0, 75, p, key, r); }
int32_t ReadPartnerRoleOfProcess(int32_t p, int32_t key, uint8_t* r) { return ReadOfProcess(87, 0, 96, p, key, r); }

int32_t ReadTable94RecordOfProcess(int32_t p, int32_t key, uint8_t* r) {
    return WithProcessCurrent(p, [&] {
        ReadTable94Record(key, r);
        return 0;
    });
}
