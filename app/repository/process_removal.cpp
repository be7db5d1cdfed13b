// RemoveProcessFromOrganization. The order keeps the organisation consistent when a step fails:
// the dependent records go first and the process file and its record last, so a process that is
// still listed always has its file.
#include "app/repository/process_removal.h"

#include "app/printing/printing_services.h"
#include "app/repository/long_texts.h"
#include "app/repository/process_file_ops.h"
#include "app/repository/process_slots.h"
#include "app/repository/record_walks.h"
#include "app/repository/repository.h"
#include "platform/win32/bytes.h"

#include <vector>

namespace {

// Deletes every record of `table` whose `field` equals the key, stopping at the first failure.
void DeleteRecordsWith(int32_t table, int32_t field, int32_t key) {
    std::vector<std::vector<uint8_t>> found;
    if (FindRecords(table, field, &key, found) != repo_status::Ok) return;
    for (auto& r : found) {
        if (RunRepoRequest(repo_op::Delete, table, 1, 0, r.data()).status != repo_status::Ok) return;
    }
}

class TableLocks {
public:
    TableLocks(int32_t table, int32_t first, int32_t second)
        : table_(table), first_(first), second_(second), code1_(LockRepoTable(table, first)),
          code2_(LockRepoTable(table, second)) {}
    ~TableLocks() {
        ReleaseRepoTable(code2_, table_, second_);
        ReleaseRepoTable(code1_, table_, first_);
    }
    bool ok() const { return code1_ != repo_lock::Failed && code2_ != repo_lock::Failed; }

private:
    int32_t table_, first_, second_, code1_, code2_;
};

}  // namespace

int32_t RemoveProcessFromOrganization(int32_t processId) {
    if (FindProcessSlot(processId) >= 0) return 1;
    std::vector<uint8_t> record;
    if (FindFirstRecord(kProcessListTable, 0, &processId, record) != repo_status::Ok) return 1;
    int32_t notes = bytes::load_i32(record.data(), 542);
    if (notes != 0) {
        DeleteLongText(notes, 0);
        int32_t status = SaveOrgTextsTable();
        if (status != 0) return status;
    }
    const char* fileName = reinterpret_cast<const char*>(record.data() + 4);
    RemoveOrgTempFiles(fileName, 1);
    RemoveOrgTempFiles(fileName, 2);
    {
        TableLocks runs(74, 0, 1);
        TableLocks details(85, 0, 1);
        if (runs.ok() && details.ok()) {
            std::vector<std::vector<uint8_t>> found;
            if (FindRecords(74, 1, &processId, found) == repo_status::Ok) {
                for (auto& r : found) {
                    DeleteRecordsWith(85, 1, bytes::load_i32(r.data(), 0));
                    RunRepoRequest(repo_op::Delete, 74, 1, 0, r.data());
                }
            }
            RunRepoRequest(repo_op::WriteBack, 74, 0, 0, nullptr);
            RunRepoRequest(repo_op::WriteBack, 85, 0, 0, nullptr);
        }
    }
    {
        TableLocks scenarios(75, 0, 9);
        TableLocks values(76, 0, 9);
        if (scenarios.ok()) {
            DeleteRecordsWith(75, 9, processId);
            RunRepoRequest(repo_op::WriteBack, 75, 0, 0, nullptr);
            RunRepoRequest(repo_op::WriteBack, 76, 0, 0, nullptr);
        }
    }
    DeleteProcessFileById(processId);
    return 0;
}
