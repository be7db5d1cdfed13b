#include "app/objectpages/text_records.h"

#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "shared/records/process_link_records.h"

#include <vector>

namespace tr = records::text_record;

namespace {

// The record of `id` into `record` while the caller holds the table; false when there is none.
bool FindTextRecord(int32_t id, std::vector<uint8_t>& record) {
    return id != 0 && FindFirstRecord(tr::table.number, tr::key_index, &id, record) == repo_status::Ok;
}

}  // namespace

int32_t ReadTextRecord(int32_t id, std::string& text) {
    RepoTableLock hold(tr::table.number, tr::key_index);
    std::vector<uint8_t> record;
    if (hold.failed() || !FindTextRecord(id, record)) return 1;
    text = records::RecordSpan(record.data(), record.size()).get(tr::text);
    return 0;
}

int32_t StoreTextRecord(const char* text, int32_t id) {
    const std::string value = text != nullptr ? text : "";
    const int32_t table = tr::table.number;
    RepoTableLock hold(table, tr::key_index);
    if (hold.failed()) return 0;
    std::vector<uint8_t> existing;
    if (FindTextRecord(id, existing)) {
        if (value.empty()) {
            WriteRepoRecord(repo_write::Delete, table, existing.data());
            return 0;
        }
        records::RecordSpan record(existing.data(), existing.size());
        record.set(tr::kind, 0);
        record.set(tr::text, value);
        return WriteRepoRecord(repo_write::Update, table, existing.data()) == repo_status::Ok ? id : 0;
    }
    if (value.empty()) return 0;
    records::RecordBuffer record(tr::size);
    const int32_t key = NextRepoKey(table);
    record.set(tr::key, key);
    record.set(tr::text, value);
    return key != 0 && WriteRepoRecord(repo_write::Add, table, record.data()) == repo_status::Ok ? key : 0;
}

int32_t DeleteTextRecord(int32_t id) {
    RepoTableLock hold(tr::table.number, tr::key_index);
    std::vector<uint8_t> record;
    if (hold.failed() || !FindTextRecord(id, record)) return 0;
    return WriteRepoRecord(repo_write::Delete, tr::table.number, record.data());
}
