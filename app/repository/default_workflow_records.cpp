// The default work performer object (tables 88 and 44), the default workflow domain, group and
// system (table 90) with their servers (table 91), and the default node and queue manager
// (table 92). The settings values are those the workflow-server dialogs and the workflow export
// expect of a new record.
#include "app/repository/default_records.h"

#include "app/base/file_texts.h"
#include "app/documents/long_texts.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_model_records.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace wp = records::work_performer_class_table;
namespace att = records::attachment_table;
namespace wl = records::workflow_level_record;
namespace srv = records::domain_server_table;
namespace qn = records::queue_node_record;

namespace {


namespace level {
constexpr int32_t Domain = 0;
constexpr int32_t Group = 1;
constexpr int32_t System = 2;
}  // namespace level

namespace string_id {
constexpr UINT PerformerText = 1998;
constexpr UINT PerformerName = 1999;
constexpr UINT QueueManager = 3030;
constexpr UINT Node = 3031;
constexpr UINT Domain = 3032;
constexpr UINT Group = 3033;
constexpr UINT System = 3034;
}  // namespace string_id

constexpr const char* kServerNames[] = {"CLEANSVR", "EXECSVR", "SCHEDSVR", "PESERVER"};
constexpr const char kQueueManagerDescription[] = "Default Queue Manager";
constexpr uint8_t kInherited = 10;
constexpr uint8_t kPerformerAdaptor = 11;

using Records = std::vector<std::vector<uint8_t>>;

void SetByte(uint8_t* record, size_t offset, uint8_t value) { bytes::store_u8(record, offset, value); }
void SetInt(uint8_t* record, size_t offset, int32_t value) { bytes::store_i32(record, offset, value); }

Records DefaultRecords(int32_t table, int field) {
    Records found;
    const int32_t flag = 1;
    if (FindRecords(table, field, &flag, found) != repo_status::Ok) found.clear();
    return found;
}

int32_t AddPerformerText() {
    records::RecordBuffer text(att::size);
    const int32_t key = NextRepoKey(records::attachment_table::table.number);
    text.set(att::key, key);
    text.set(records::TextField{4, 36}, LoadFileString(string_id::PerformerText));
    return WriteRepoRecord(repo_write::Add, records::attachment_table::table.number, text.data()) == repo_status::Ok ? key : 0;
}

// The level record of `levelNumber` among the default ones; empty when there is none.
std::vector<uint8_t> DefaultLevel(const Records& defaults, int32_t levelNumber) {
    for (const std::vector<uint8_t>& r : defaults)
        if (records::RecordView(r.data(), r.size()).get(wl::level) == levelNumber) return r;
    return {};
}

int32_t KeyOf(const std::vector<uint8_t>& r) { return r.empty() ? 0 : bytes::load_i32(r.data(), 0); }

// The keys of the first default node (type 0) and default queue manager (type 1) of table 92; 0
// where there is none. An imported organisation may hold other records under the keys a new one
// gives its defaults.
struct QueueKeys {
    int32_t node = 0;
    int32_t manager = 0;
};

QueueKeys DefaultQueueKeys() {
    QueueKeys keys;
    RepoTableLock byDefault(records::queue_node_record::table.number, qn::default_flag_index);
    if (byDefault.failed()) return keys;
    for (const std::vector<uint8_t>& r : DefaultRecords(records::queue_node_record::table.number, qn::default_flag_index)) {
        const records::RecordView q(r.data(), r.size());
        const uint8_t type = q.get(qn::node_type);
        if (type == 0 && keys.node == 0) keys.node = q.get(qn::key);
        if (type == 1 && keys.manager == 0) keys.manager = q.get(qn::key);
    }
    return keys;
}

int32_t AddLevel(int32_t levelNumber, UINT nameString, int32_t parent) {
    records::RecordBuffer record(wl::size);
    const int32_t key = NextRepoKey(records::workflow_level_record::table.number);
    record.set(wl::key, key);
    record.set(wl::name, LoadFileString(nameString));
    record.set(wl::level, static_cast<uint8_t>(levelNumber));
    record.set(wl::default_mark, 1);
    record.set(wl::parent, parent);
    InitWorkflowLevelRecord(record.data(), levelNumber);
    if (levelNumber != level::Domain) {
        record.set(wl::below_domain, 1);
        if (levelNumber == level::System) {
            SetByte(record.data(), 44, 7);
            // The system names the default node and queue manager that exist, made first when missing.
            EnsureDefaultQueueManager();
            const QueueKeys queues = DefaultQueueKeys();
            record.set(wl::node, queues.node);
            record.set(wl::queue_manager, queues.manager);
        }
        SetInheritedSettings(record.data());
    }
    return WriteRepoRecord(repo_write::Add, records::workflow_level_record::table.number, record.data()) == repo_status::Ok ? key : 0;
}

// The group or system that exists under another parent is moved under `parent`.
void KeepUnder(std::vector<uint8_t>& record, int32_t parent) {
    records::RecordSpan r(record.data(), record.size());
    if (r.get(wl::parent) == parent) return;
    r.set(wl::parent, parent);
    WriteRepoRecord(repo_write::Update, records::workflow_level_record::table.number, record.data());
}

// The default level of that number: the existing one kept under its parent, or a new one.
int32_t EnsureLevel(const Records& defaults, int32_t levelNumber, UINT nameString, int32_t parent) {
    std::vector<uint8_t> existing = DefaultLevel(defaults, levelNumber);
    if (existing.empty()) return AddLevel(levelNumber, nameString, parent);
    if (levelNumber != level::Domain) KeepUnder(existing, parent);
    return KeyOf(existing);
}

}  // namespace

void EnsureWorkPerformerObject() {
    {
        RepoTableLock performersByKey(records::work_performer_class_table::table.number, wp::key_index);
        RepoTableLock performersByFlag(records::work_performer_class_table::table.number, wp::default_flag_index);
        RepoTableLock textsByKey(records::attachment_table::table.number, 0);
        if (performersByKey.failed() || performersByFlag.failed() || textsByKey.failed()) return;
        Records defaults = DefaultRecords(records::work_performer_class_table::table.number, wp::default_flag_index);
        if (defaults.empty()) {
            const int32_t text = AddPerformerText();
            records::RecordBuffer performer(wp::size);
            performer.set(wp::key, NextRepoKey(records::work_performer_class_table::table.number));
            performer.set(wp::name, LoadFileString(string_id::PerformerName));
            performer.set(wp::default_flag, 1);
            performer.set(wp::attachment, text);
            WriteRepoRecord(repo_write::Add, records::work_performer_class_table::table.number, performer.data());
        } else {
            std::vector<uint8_t>& image = defaults.front();
            records::RecordSpan performer(image.data(), image.size());
            if (performer.get(wp::completed) == 0) {
                performer.set(wp::attachment, AddPerformerText());
                performer.set(wp::adaptor, kPerformerAdaptor);
                performer.set(wp::completed, 1);
                WriteRepoRecord(repo_write::Update, records::work_performer_class_table::table.number, image.data());
            }
        }
        WriteRepoTableBack(records::work_performer_class_table::table.number);
        WriteRepoTableBack(records::attachment_table::table.number);
    }
}

void InitWorkflowLevelRecord(uint8_t* r, int32_t levelNumber) {
    for (size_t at : {46, 51, 85, 91, 99}) SetByte(r, at, 2);
    for (size_t at : {56, 57, 58, 59, 79, 110, 133, 134, 135, 136, 138}) SetByte(r, at, 1);
    for (size_t at : {137, 139, 144}) SetByte(r, at, 0);
    SetByte(r, 116, 3);
    SetByte(r, 126, 12);
    SetByte(r, 132, 12);
    bytes::store_text(r, 64, 10, "TWC");
    SetInt(r, 75, 7);
    SetInt(r, 81, 1);
    SetInt(r, 87, 20);
    SetInt(r, 95, 1);
    SetInt(r, 106, 7);
    SetInt(r, 112, 15);
    if (levelNumber == level::Domain) {
        SetInt(r, 41, 1000000);
        SetByte(r, 45, 0);
        SetInt(r, 160, 5);
        return;
    }
    SetByte(r, 158, 10);
    SetByte(r, 159, 10);
    SetInt(r, 160, 0);
    if (levelNumber == level::System) {
        SetInt(r, 20, 1);
        SetInt(r, 24, 2);
        SetInt(r, 36, 1);
        SetByte(r, 40, 4);
    }
}

void SetInheritedSettings(uint8_t* r) {
    auto range = [r](size_t from, size_t to) {
        for (size_t at = from; at <= to; ++at) SetByte(r, at, kInherited);
    };
    for (size_t at : {46, 74, 80, 86, 92, 93, 94, 100, 105, 111, 127, 159, 164, 169}) SetByte(r, at, kInherited);
    range(56, 63);
    range(117, 121);
    range(133, 139);
    range(145, 157);
    SetInt(r, 170, -1);
    SetInt(r, 174, -1);
}

bool HasServerOfKind(int32_t owner, int32_t kind) {
    Records servers;
    if (FindRecords(records::domain_server_table::table.number, srv::owner_index, &owner, servers) != repo_status::Ok) return false;
    for (const std::vector<uint8_t>& s : servers)
        if (records::RecordView(s.data(), s.size()).get(srv::server_kind) == kind) return true;
    return false;
}

void InitServerRecord(uint8_t* r, int32_t kind, int32_t ownerLevel) {
    SetInt(r, 24, kind == 1 ? 2 : 5);
    SetInt(r, 66, 5);
    SetByte(r, 70, 3);
    SetByte(r, 71, kind == 0 ? 1 : 2);
    SetByte(r, 72, 1);
    SetByte(r, 82, 1);
    SetInt(r, 83, 0);
    bytes::store_text(r, 87, 7, "0600");
    SetInt(r, 94, 1999999999);
    SetInt(r, 99, 100);
    SetInt(r, 104, ownerLevel == level::Domain ? 10 : 100);
    SetInt(r, 109, 1);
    SetByte(r, 113, 2);
    SetByte(r, 119, 4);
    SetInt(r, 121, 7);
    SetByte(r, 125, 1);
    SetInt(r, 127, 1);
    SetByte(r, 131, 2);
    SetByte(r, 135, 1);
    SetInt(r, 142, 1);
    SetByte(r, 146, 0);
    SetByte(r, 147, 1);
}

void EnsureDefaultServers(int32_t levelNumber, int32_t owner) {
    RepoTableLock byKey(records::domain_server_table::table.number, srv::key_index);
    RepoTableLock byOwner(records::domain_server_table::table.number, srv::owner_index);
    if (byKey.failed() || byOwner.failed() || owner == 0) return;
    for (int32_t kind = 0; kind < 4; ++kind) {
        if (HasServerOfKind(owner, kind)) continue;
        records::RecordBuffer server(srv::size);
        server.set(srv::key, NextRepoKey(records::domain_server_table::table.number));
        server.set(srv::code, kServerNames[kind]);
        server.set(srv::server_kind, static_cast<uint8_t>(kind));
        server.set(srv::owner, owner);
        server.set(srv::default_server, 1);
        InitServerRecord(server.data(), kind, levelNumber);
        WriteRepoRecord(repo_write::Add, records::domain_server_table::table.number, server.data());
    }
    WriteRepoTableBack(records::domain_server_table::table.number);
}

void EnsureDefaultWorkflowSystem() {
    RepoTableLock byKey(records::workflow_level_record::table.number, wl::key_index);
    RepoTableLock byDefault(records::workflow_level_record::table.number, wl::default_mark_index);
    RepoTableLock serversByKey(records::domain_server_table::table.number, srv::key_index);
    if (byKey.failed() || byDefault.failed() || serversByKey.failed()) return;
    const Records defaults = DefaultRecords(records::workflow_level_record::table.number, wl::default_mark_index);
    const int32_t domain = EnsureLevel(defaults, level::Domain, string_id::Domain, 0);
    EnsureDefaultServers(level::Domain, domain);
    const int32_t group = EnsureLevel(defaults, level::Group, string_id::Group, domain);
    EnsureDefaultServers(level::Group, group);
    const int32_t system = EnsureLevel(defaults, level::System, string_id::System, group);
    EnsureDefaultServers(level::System, system);
    WriteRepoTableBack(records::workflow_level_record::table.number);
    WriteRepoTableBack(records::domain_server_table::table.number);
}

void CleanServerRecords() {
    RepoTableLock serversByKey(records::domain_server_table::table.number, srv::key_index);
    RepoTableLock levelsByKey(records::workflow_level_record::table.number, wl::key_index);
    if (serversByKey.failed() || levelsByKey.failed()) return;
    std::vector<int32_t> levels;
    WalkIndex(records::workflow_level_record::table.number, wl::key_index, [&](const uint8_t* r) { levels.push_back(bytes::load_i32(r, 0)); });
    Records servers;
    CopyRecordsInIndexOrder(records::domain_server_table::table.number, srv::key_index, servers);
    std::vector<bool> deleted(servers.size(), false);
    auto view = [&](size_t i) { return records::RecordView(servers[i].data(), servers[i].size()); };
    for (size_t i = 0; i < servers.size(); ++i) {
        const int32_t owner = view(i).get(srv::owner);
        if (std::find(levels.begin(), levels.end(), owner) != levels.end()) continue;
        if (WriteRepoRecord(repo_write::Delete, records::domain_server_table::table.number, servers[i].data()) == repo_status::Ok) deleted[i] = true;
    }
    for (size_t i = 0; i < servers.size(); ++i) {
        if (deleted[i] || view(i).get(srv::default_server) == 0) continue;
        for (size_t j = i + 1; j < servers.size(); ++j) {
            if (view(j).get(srv::default_server) == 0 || view(j).get(srv::owner) != view(i).get(srv::owner) ||
                view(j).get(srv::server_kind) != view(i).get(srv::server_kind))
                continue;
            if (WriteRepoRecord(repo_write::Delete, records::domain_server_table::table.number, servers[i].data()) == repo_status::Ok) deleted[i] = true;
            break;
        }
    }
    WriteRepoTableBack(records::domain_server_table::table.number);
}

void EnsureDefaultQueueManager() {
    {
        RepoTableLock byKey(records::queue_node_record::table.number, qn::key_index);
        RepoTableLock byDefault(records::queue_node_record::table.number, qn::default_flag_index);
        if (byKey.failed() || byDefault.failed()) return;
        bool hasNode = false, hasManager = false;
        for (const std::vector<uint8_t>& r : DefaultRecords(records::queue_node_record::table.number, qn::default_flag_index)) {
            const uint8_t type = records::RecordView(r.data(), r.size()).get(qn::node_type);
            hasNode = hasNode || type == 0;
            hasManager = hasManager || type == 1;
        }
        int32_t nodeKey = 0;
        if (!hasNode) {
            records::RecordBuffer node(qn::size);
            nodeKey = NextRepoKey(records::queue_node_record::table.number);
            node.set(qn::key, nodeKey);
            node.set(qn::name, LoadFileString(string_id::Node));
            node.set(qn::node_type, 0);
            node.set(qn::default_flag, 1);
            if (WriteRepoRecord(repo_write::Add, records::queue_node_record::table.number, node.data()) != repo_status::Ok) nodeKey = 0;
        }
        if (!hasManager) {
            records::RecordBuffer manager(qn::size);
            const std::string name = LoadFileString(string_id::QueueManager);
            manager.set(qn::key, NextRepoKey(records::queue_node_record::table.number));
            manager.set(qn::name, name);
            manager.set(qn::queue_manager_name, name);
            manager.set(qn::node_type, 1);
            manager.set(qn::default_flag, 1);
            manager.set(qn::node, nodeKey);
            manager.set(qn::long_text, StoreNewNoteText(kQueueManagerDescription));
            WriteRepoRecord(repo_write::Add, records::queue_node_record::table.number, manager.data());
            SaveOrgTextsTable();
        }
        WriteRepoTableBack(records::queue_node_record::table.number);
    }
}
