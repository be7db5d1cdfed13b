// The DOMAINs, GROUPs, SYSTEMs and SERVERs sections. Only the groups directly under a domain take
// part: nested groups, their systems and servers are not written.
#include "libs/wfmodel/kvl_writer.h"

#include <string>

namespace {

// Writes the topology of the model as flat sections, each started by exportHeaderRem. Every
// element becomes a block that opens with its quoted name and closes with END and the same name;
// groups, systems and servers point to their parents through RELATED_ statements instead of being
// nested. Domains are walked directly, the other three sections through ForEachTopGroup with a
// callback of their own. Domains, groups and systems finish with exportGNSettings, which servers
// do not have. The release code must be stored beforehand, since several statements depend on it.
CString Number(int32_t value) { return CString(std::to_string(value).c_str()); }

// Visits every system group directly under a domain, with its domain, in list order.
template <class Visit>
void ForEachTopGroup(const CTopologyMgr& topology, Visit visit) {
    // Two domains with two groups and one group give three visits. The references come from
    // dereferenced list entries, so the topology must not hold null ones, and the callbacks must
    // not change the lists while they run.
    for (int d = 0; d < topology.getDomainCount(); ++d) {
        const CDomain& domain = *topology.getDomainAt(d);
        for (int g = 0; g < domain.getSystemGroupsCount(); ++g) visit(domain, *domain.getSystemGroupAt(g));
    }
}

}  // namespace

void CKVLMgr::exportDomains() {
    exportHeaderRem("DOMAINs");
    const CTopologyMgr& topology = *model_->getTopologyMgr();
    // This loop does not use ForEachTopGroup, because that would skip a domain without groups and
    // repeat one that has several.
    for (int d = 0; d < topology.getDomainCount(); ++d) {
        const CDomain& domain = *topology.getDomainAt(d);
        putLine("UPDATE DOMAIN " + QuoteKvlName(domain.getName()));
        exportDesc(domain);
        if (domain.getMaxMsgSize() > 0) putLine("MAXIMUM_MESSAGE_SIZE " + Number(domain.getMaxMsgSize()) + " B");
        // The settings blocks have headings but no closing line of their own, so they have to
        // stand before the END of the node they belong to.
        exportGNSettings(domain);
        putLine("END " + QuoteKvlName(domain.getName()));
    }
}

void CKVLMgr::exportSYSGroups() {
    exportHeaderRem("GROUPs");
    ForEachTopGroup(*model_->getTopologyMgr(), [&](const CDomain&, const CSystemGroup& group) { exportSYSGroup(group); });
}

void CKVLMgr::exportSYSGroup(const CSystemGroup& group) {
    putLine("UPDATE GROUP " + QuoteKvlName(group.getName()));
    exportDesc(group);
    // The domain comes from the group's own back reference, which must be set; the domain that the
    // visit passes is not used.
    putLine("RELATED_DOMAIN " + QuoteKvlName(group.getDomain()->getName()));
    // The tests are nested because the statements came with different releases: 30300 allows the
    // queue manager and the queue name, 30302 also the topic structure. An empty name writes no
    // line.
    if (release_ >= 30300) {
        if (!group.getAuditQueueManager().IsEmpty())
            putLine("AUDIT_QUEUE_MANAGER_NAME " + QuoteKvlName(group.getAuditQueueManager()));
        if (!group.getAuditQueueName().IsEmpty()) putLine("AUDIT_QUEUE_NAME " + QuoteKvlName(group.getAuditQueueName()));
        if (release_ >= 30302 && !group.getAuTopicStruct().IsEmpty())
            putLine("AUDIT_TOPIC_STRUCTURE " + QuoteKvlName(group.getAuTopicStruct()));
    }
    exportGNSettings(group);
    putLine("END " + QuoteKvlName(group.getName()));
}

void CKVLMgr::exportSystems() {
    exportHeaderRem("SYSTEMs");
    ForEachTopGroup(*model_->getTopologyMgr(), [&](const CDomain&, const CSystemGroup& group) {
        for (int s = 0; s < group.getSystemsCount(); ++s) exportSystem(*group.getSystemAt(s));
    });
}

void CKVLMgr::exportSystem(const CSystem& system) {
    putLine("UPDATE SYSTEM " + QuoteKvlName(system.getName()));
    exportDesc(system);
    // The node name is written only for a release before 30400; from then on it is ignored even
    // when the model holds one.
    if (release_ < 30400 && !system.getNodeName().IsEmpty())
        putLine("  RELATED_NODE " + QuoteKvlName(system.getNodeName()));
    // The parent comes from the system itself and is dereferenced unchecked, so a system must have
    // its group set. exportServers names the group and system that it is just visiting instead.
    putLine("  RELATED_GROUP " + QuoteKvlName(system.getParentSystemGroup()->getName()));
    // An identifier of 0 or less counts as not assigned and leaves the statement out.
    if (system.getSystemID() > 0) putLine("  SYSTEM_IDENTIFIER " + Number(system.getSystemID()));
    if (system.getPrimary()) putLine("  PRIMARY_SYSTEM");
    exportVersion_Release(system.getVersion());
    exportGNSettings(system);
    putLine("END " + QuoteKvlName(system.getName()));
}

void CKVLMgr::exportServers() {
    exportHeaderRem("SERVERs");
    ForEachTopGroup(*model_->getTopologyMgr(), [&](const CDomain&, const CSystemGroup& group) {
        for (int s = 0; s < group.getSystemsCount(); ++s) {
            const CSystem& system = *group.getSystemAt(s);
            for (int v = 0; v < system.getServersCount(); ++v) {
                const CServer& server = *system.getServerAt(v);
                const SERVER_TYPE type = server.getType();
                // A user-defined server opens with SERVER and any other type with UPDATE SERVER;
                // the closing END is the same for both.
                putLine((type == USER_DEF_PROG_EXEC_SERVER ? "SERVER " : "UPDATE SERVER ") +
                        QuoteKvlName(server.getName()));
                exportDesc(server);
                putLine("  RELATED_GROUP " + QuoteKvlName(group.getName()));
                putLine("  RELATED_SYSTEM " + QuoteKvlName(system.getName()));
                // The four other kinds need only their type line; the user-defined one also
                // describes its queue and message format. A type without a case here writes no
                // TYPE line, but its block is still closed.
                switch (type) {
                case EXECUTION_SERVER: putLine("  TYPE EXECUTION_SERVER"); break;
                case CLEANUP_SERVER: putLine("  TYPE CLEANUP_SERVER"); break;
                case PROG_EXEC_SERVER: putLine("  TYPE PROGRAM_EXECUTION_SERVER"); break;
                case SCHEDULING_SERVER: putLine("  TYPE SCHEDULING_SERVER"); break;
                case USER_DEF_PROG_EXEC_SERVER:
                    putLine("  TYPE USER_DEFINED_PROGRAM_EXECUTION_SERVER");
                    putLine("    DRENNSYSTEM DRENNOR");
                    // Before 30302 the format is fixed to XML whatever the server holds. From
                    // 30302 on getMsgFormat chooses it further down, after the queue names and the
                    // version, so only one of the two places can write it.
                    if (release_ < 30302) putLine("    MESSAGE_FORMAT XML");
                    // These two names are delimited by double quotes.
                    if (!server.getPhysicalQueue().IsEmpty())
                        putLine("    PHYSICAL_QUEUE_NAME \"" + server.getPhysicalQueue() + "\"");
                    if (!server.getQueueManager().IsEmpty())
                        putLine("    QUEUE_MANAGER_NAME \"" + server.getQueueManager() + "\"");
                    if (server.getSystem() != nullptr && release_ >= 30300) exportVersion_Release(server.getVersion());
                    // Formats other than 0 and 1 write no line.
                    if (release_ >= 30302) {
                        if (server.getMsgFormat() == 0) putLine("    MESSAGE_FORMAT XML ");
                        if (server.getMsgFormat() == 1) putLine("    MESSAGE_FORMAT JMS_XML ");
                    }
                    break;
                }
                putLine("END " + QuoteKvlName(server.getName()));
            }
        }
    });
}
