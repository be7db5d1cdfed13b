// The two system events of every process, each stored as its definition record (role 255) and
// one record of its own: PROCESS_START and PROCESS_END.
#include "app/repository/default_records.h"

#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "shared/records/process_link_records.h"

#include <vector>

namespace ev = records::event_record;

namespace {

constexpr uint8_t kDefinitionRole = 255;

struct SystemEvent {
    int32_t keyOffset;
    const char* name;
    uint8_t role;
    int32_t definitionOffset;
};
constexpr SystemEvent kSystemEvents[] = {
    {0, "PROCESS_START", kDefinitionRole, 0},
    {1, "PROCESS_START", 0, 0},
    {2, "PROCESS_END", kDefinitionRole, 2},
    {3, "PROCESS_END", 1, 2},
};

}  // namespace

void EnsureProcessEvents() {
    RepoTableLock byKey(records::event_record::table.number, ev::key_index);
    RepoTableLock bySystemFlag(records::event_record::table.number, ev::system_flag_index);
    if (byKey.failed() || bySystemFlag.failed()) return;
    std::vector<std::vector<uint8_t>> found;
    const int32_t flag = 1;
    if (FindRecords(records::event_record::table.number, ev::system_flag_index, &flag, found) == repo_status::Ok && !found.empty()) return;
    const int32_t first = NextRepoKey(records::event_record::table.number);
    if (first == 0) return;
    for (const SystemEvent& e : kSystemEvents) {
        records::RecordBuffer event(ev::size);
        event.set(ev::key, first + e.keyOffset);
        event.set(records::TextField{ev::name.offset, ev::name.width}, e.name);
        event.set(ev::role, e.role);
        event.set(ev::element, -1);
        event.set(ev::definition, first + e.definitionOffset);
        event.set(ev::system_flag, 1);
        if (WriteRepoRecord(repo_write::Add, records::event_record::table.number, event.data()) != repo_status::Ok) return;
    }
}
