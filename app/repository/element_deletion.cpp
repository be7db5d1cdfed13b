// A phi use counts the diagram shapes that show it; only the last one takes the record along.
#include "app/repository/element_deletion.h"

#include "app/base/message_boxes.h"
#include "app/documents/long_texts.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/window.h"

#include <vector>

namespace {

constexpr int32_t kUseTable = 16;
constexpr int32_t kUseFieldTable = 62;
constexpr int32_t kPhiChangeKind = 1;
constexpr int32_t kProcessTexts = 1;

// Deletes a record with its table indexed on the record's key; the status.
int32_t DeletionWrite(int32_t kind, int32_t table, const void* record) {
    const int32_t field = RepoKeyField(table);
    const int32_t code = LockRepoTable(table, field);
    if (code == repo_lock::Failed) return repo_status::NotLoaded;
    const int32_t status = WriteRepoRecord(kind, table, record);
    ReleaseRepoTable(code, table, field);
    return status;
}

}  // namespace

int32_t ReleaseTable16Record(int32_t phiUseKey) {
    SetViewChangesPending(false);
    std::vector<uint8_t> use;
    {
        const int32_t code = LockRepoTable(kUseTable, 0);
        if (code == repo_lock::Failed) return repo_status::NotLoaded;
        const int32_t found = FindFirstRecord(kUseTable, 0, &phiUseKey, use);
        ReleaseRepoTable(code, kUseTable, 0);
        if (found != repo_status::Ok) return 0;
    }
    const int32_t count = bytes::load_i32(use.data(), 66);
    if (count >= 2) {
        bytes::store_i32(use.data(), 66, count - 1);
        return DeletionWrite(repo_write::Update, kUseTable, use.data());
    }
    int32_t status = DeletionWrite(repo_write::Delete, kUseTable, use.data());
    if (status != 0) return status;
    const int32_t textKey = bytes::load_i32(use.data(), 97);
    if (textKey != 0) DeleteLongText(textKey, kProcessTexts);
    AppendProcessChange(kPhiChangeKind, bytes::load_i32(use.data(), 4));
    // The use's field records (table 62, on the use's key).
    std::vector<std::vector<uint8_t>> fields;
    const int32_t code = LockRepoTable(kUseFieldTable, 1);
    if (code != repo_lock::Failed) {
        if (FindRecords(kUseFieldTable, 1, &phiUseKey, fields) != repo_status::Ok) fields.clear();
        ReleaseRepoTable(code, kUseFieldTable, 1);
    }
    for (const auto& f : fields) {
        status = DeletionWrite(repo_write::Delete, kUseFieldTable, f.data());
        if (status != 0) {
            ShowCatalogError(GetFocus(), 0, status);
            return status;
        }
    }
    SetViewChangesPending(true);
    BroadcastChangeNotice('P');
    return 0;
}
