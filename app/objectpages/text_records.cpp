#include "app/objectpages/text_records.h"

#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "shared/records/process_link_records.h"

#include <cstring>
#include <string>
#include <vector>

namespace tr = records::text_record;

int32_t StoreTextRecord(const char* text, int32_t id) {
    const std::string value = text != nullptr ? text : "";
    const int32_t table = tr::table.number;
    std::vector<uint8_t> existing;
    if (id != 0 && FindFirstRecord(table, tr::key_index, &id, existing) == repo_status::Ok) {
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
