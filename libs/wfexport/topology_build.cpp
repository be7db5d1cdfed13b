// The topology of the model from the organisation's topology records (table 90) and server and
// settings records (table 91): domains, their system groups, their systems and the systems'
// servers in the order of the records, each with its settings; the queue managers and nodes that
// the systems name, the default group and system, the program execution agents and the server map.
// A name that a list refuses (it exists) gets no settings, and nothing below it is added.
#include "libs/wfexport/export_objects.h"
#include "libs/wfexport/repository_loading.h"
#include "libs/wfexport/topology_settings.h"
#include "libs/wfmodel/wfmodel.h"
#include "shared/hostclient/host_client.h"
#include "shared/hostclient/host_table_lock.h"
#include "shared/records/org_data_records.h"

namespace {

using records::RecordView;

namespace top = records::workflow_level_record;
namespace ss = records::domain_server_table;

constexpr int32_t kTopologyNodeTable = 90;
constexpr int32_t kServerTable = 91;
constexpr uint8_t kDomain = 0;
constexpr uint8_t kSystemGroup = 1;
constexpr uint8_t kSystem = 2;
constexpr uint8_t kAgent = 3;
// These two values are kinds for FindQueueManagerOrNode. They overlap with the level numbers above
// but belong to another field, so they must not be mixed.
constexpr uint8_t kQueueManager = 1;
constexpr uint8_t kNode = 0;
constexpr uint8_t kUserDefinedServer = 4;
constexpr UINT kAuditTopicService = 1341;

// The model's server type of a record's server kind; -1 for a kind that adds no server.
int32_t ServerType(uint8_t kind) {
    switch (kind) {
    case 0: return CLEANUP_SERVER;
    case 1: return EXECUTION_SERVER;
    case 2: return SCHEDULING_SERVER;
    case 3: return PROG_EXEC_SERVER;
    case 4: return USER_DEF_PROG_EXEC_SERVER;
    default: return -1;
    }
}

// Both tables are read once and passed down by reference. Each level picks its children out of the
// same lists by parent or owner key, so the host is not asked again for every node.
struct TopologyRecords {
    std::vector<std::vector<uint8_t>> nodes;    // table 90
    std::vector<std::vector<uint8_t>> servers;  // table 91
};

RecordView View(const std::vector<uint8_t>& r) { return RecordView(r.data(), r.size()); }

// The settings records of table 91 that belong to the owner fill its server settings.
void FillOwnerServerSettings(CGroupNode& node, const RecordView& owner, const TopologyRecords& t) {
    for (const auto& bytes : t.servers) {
        const RecordView s = View(bytes);
        // Used for domains and groups, which take only settings records; a record with a mark of 0
        // is skipped here because servers hang below systems.
        if (s.get(ss::default_server) != 0 && s.get(ss::owner) == owner.get(top::key)) FillServerSettings(node, s, owner);
    }
}

void AddServers(const KvlLoadContext& c, CSystem& system, const RecordView& owner, const TopologyRecords& t) {
    for (const auto& bytes : t.servers) {
        const RecordView s = View(bytes);
        if (s.get(ss::owner) != owner.get(top::key)) continue;
        // A mark of 1 fills the system's defaults and ends the work on this record, so it never
        // reaches the server list.
        if (s.get(ss::default_server) == 1) {
            FillServerSettings(system, s, owner);
            continue;
        }
        const int32_t type = ServerType(s.get(ss::server_kind));
        if (type < 0) continue;
        CServer* server = system.addServer(static_cast<SERVER_TYPE>(type), s.get(ss::code).c_str());
        // A refused name ends here, before texts and map entry, so the map never holds a null
        // server.
        if (server == nullptr) continue;
        SetHostTexts(*server, s, c.host);
        if (s.get(ss::server_kind) == kUserDefinedServer) {
            server->setPhysicalQueue(s.get(ss::physical_queue).c_str());
            server->setQueueManager(s.get(ss::queue_manager_name).c_str());
            server->setMsgFormat(s.get(ss::message_format));
            server->setVersion(s.get(ss::version));
        }
        // The entry pairs the server's pointer with the record key, so it is usable only as long
        // as that server exists in the model.
        c.objects.serverMap.push_back(KvlServerMapEntry{server, s.get(ss::key)});
    }
}

void AddSystem(const KvlLoadContext& c, CSystemGroup& group, const RecordView& r, const TopologyRecords& t) {
    // The name is noted before the list can refuse it, and a later record with the mark replaces
    // it.
    if (r.get(top::default_mark) == 1) c.objects.defaultSystemName = r.get(top::name);
    CSystem* system = group.addSystem(r.get(top::name).c_str());
    if (system == nullptr) return;
    system->setSystemID(r.get(top::system_id));
    system->setPrimary(r.get(top::primary) != 0);
    system->setVersion(r.get(top::version));
    // The lookup needs the kind as well as the id. A hit is recorded on both sides: the system
    // gets the name, and the queue manager lists the system. Without a hit the system keeps no
    // queue name.
    if (KvlQueueManagerOrNode* q = c.objects.FindQueueManagerOrNode(r.get(top::queue_manager), kQueueManager)) {
        system->setQueueName(q->name.c_str());
        q->relatedSystems.push_back(r.get(top::name));
    }
    if (KvlQueueManagerOrNode* n = c.objects.FindQueueManagerOrNode(r.get(top::node), kNode)) {
        system->setNodeName(n->name.c_str());
        n->relatedSystems.push_back(r.get(top::name));
    }
    FillGroupNodeSettings(*system, r, c.host);
    AddServers(c, *system, r, t);
}

void AddGroup(const KvlLoadContext& c, CDomain& domain, const RecordView& r, const TopologyRecords& t) {
    if (r.get(top::default_mark) == 1) c.objects.defaultGroupName = r.get(top::name);
    CSystemGroup* group = domain.addSystemGroup(r.get(top::name).c_str());
    if (group == nullptr) return;
    FillGroupNodeSettings(*group, r, c.host);
    // Text id 0 means no topic and saves the host call; an empty answer leaves the group's topic
    // unset.
    if (const int32_t text = r.get(top::audit_topic_text); text != 0) {
        const std::string topic = c.host.noteText(kAuditTopicService, text);
        if (!topic.empty()) group->setAuTopicStruct(topic.c_str());
    }
    FillOwnerServerSettings(*group, r, t);
    for (const auto& bytes : t.nodes) {
        const RecordView s = View(bytes);
        // The parent key alone is not enough: the level test keeps records of other levels from
        // being added as systems.
        if (s.get(top::level) == kSystem && s.get(top::parent) == r.get(top::key)) AddSystem(c, *group, s, t);
    }
}

}  // namespace

// Works from the top down: a domain is added and given its settings before its groups, and a group
// before its systems. Since every level searches the whole list, a child record may stand before
// its parent in the table; only siblings keep the record order.
void BuildTopology(const KvlLoadContext& c) {
    CTopologyMgr* topology = c.model.getTopologyMgr();
    if (topology == nullptr) return;
    // Both locks last until the function returns, so the tables stay held while the model is
    // built.
    HostTableLock serverTable(c.host, kServerTable, 0);
    HostTableLock nodeTable(c.host, kTopologyNodeTable, 0);
    TopologyRecords t;
    t.servers = serverTable.records(ss::size.bytes);
    t.nodes = nodeTable.records(top::size.bytes);
    for (const auto& bytes : t.nodes) {
        const RecordView r = View(bytes);
        if (r.get(top::level) != kDomain) continue;
        CDomain* domain = topology->addDomain(r.get(top::name).c_str());
        if (domain == nullptr) continue;
        // A set flag wins over the stored maximum, and -1 then stands for no limit.
        domain->setMaxMsgSize(r.get(top::unlimited_message_size) != 0 ? -1 : r.get(top::maximum_message_size));
        FillGroupNodeSettings(*domain, r, c.host);
        FillOwnerServerSettings(*domain, r, t);
        for (const auto& inner : t.nodes) {
            const RecordView g = View(inner);
            if (g.get(top::level) == kSystemGroup && g.get(top::parent) == r.get(top::key)) AddGroup(c, *domain, g, t);
        }
    }
    // Agents get a pass of their own because they do not hang below a domain here; one is listed
    // even if the domains were refused.
    for (const auto& bytes : t.nodes) {
        const RecordView r = View(bytes);
        if (r.get(top::level) != kAgent) continue;
        std::string name = r.get(top::name);
        // For a name of blanks only, find_last_not_of returns npos, and npos + 1 wraps to 0, so
        // the whole name is erased. With "AG  " the last letter is at 1 and the cut starts at 2.
        name.erase(name.find_last_not_of(' ') + 1);
        c.objects.programExecutionAgents.push_back(KvlExecutionAgent{name, r.get(top::employee)});
    }
}
