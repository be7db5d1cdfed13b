// RemoveProcessFromOrganization. Every refusal is decided before anything is deleted: an open
// process, a record that cannot be read, a file name that is not a plain name in the organisation
// folder (the record is outside input: any other name could point elsewhere), and a process that
// another one was generated from (its file deletion would be refused). Then the dependent records
// go first and the process file and its record last, so a process that is still listed always has
// its file.
#include "app/repository/process_removal.h"

#include "app/base/file_texts.h"
#include "app/base/message_boxes.h"
#include "app/documents/long_texts.h"
#include "app/documents/process_file_ops.h"
#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "app/documents/stored_names.h"
#include "app/printing/printing_services.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "shared/records/org_model_records.h"

#include <string>
#include <vector>

namespace pr = records::process_record;

namespace {

constexpr int32_t kStillReferenced = 494;
constexpr uint8_t kGeneratingKind = 0;   // processes other processes are generated from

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
    if (FindFirstRecord(kProcessListTable, pr::id_index, &processId, record) != repo_status::Ok ||
        record.size() < pr::size.bytes)
        return 1;
    const records::RecordView stored(record.data(), pr::size);
    const std::string fileName = stored.get(pr::file_name);
    if (!IsPlainStoredName(fileName, kProcessFileNameChars)) {
        ShowRefusedNames(file_text::kProcessNotDeleted, {RefusedProcessLine(record.data())});
        return kRefusedFileName;
    }
    if (stored.get(pr::process_kind) == kGeneratingKind && IsGeneratedFrom(processId)) {
        ShowCatalogError(0, kStillReferenced, 0);
        return 1;
    }
    if (const int32_t notes = stored.get(pr::notes); notes != 0) {
        DeleteLongText(notes, 0);
        if (const int32_t status = SaveOrgTextsTable(); status != 0) return status;
    }
    RemoveProcessSideFiles(fileName.c_str(), derived_files::Reports);
    RemoveProcessSideFiles(fileName.c_str(), derived_files::Documentation);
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
    return DeleteProcessFileById(processId) == 0 ? 0 : 1;
}
