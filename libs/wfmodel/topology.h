// Where the engine runs: the topology manager's domains hold system groups, groups hold systems
// (and, in the model, further groups), systems hold servers; agents stand beside the domains.
// Domains, groups and systems carry engine settings. Every list owns its elements, so deleting a
// node deletes everything below it.
#pragma once

#include "libs/wfmodel/group_node_settings.h"
#include "libs/wfmodel/named_list.h"

#include <cstddef>
#include <cstdint>

// Keeps the tree of engine nodes, which callers build from the top: the manager adds domains, a
// domain adds groups, a group adds groups or systems, and a system adds servers. The add methods
// call private constructors and pass the parent down, so a node knows its parent from construction
// on. Servers and systems build their qualified names from these pointers at each call, so nothing
// has to be refreshed. Elements are found and deleted by name within one list, and a pointer
// handed out is good only until its element or a node above it is deleted.
class CWorkFlowModel;
class CTopologyMgr;
class CDomain;
class CSystemGroup;
class CSystem;

class CServer : public CElementryNode {
public:
    // A copy takes over the system pointer, so it gives the same qualified name, but it is not
    // entered in that system's list.
    CServer(const CServer&) = default;
    CServer& operator=(const CServer&) = default;

    SERVER_TYPE getType() const { return type_; }
    CSystem* getSystem() const { return system_; }
    // Stored without leading and trailing blanks.
    void setPhysicalQueue(const char* name);
    CString getPhysicalQueue() const { return physicalQueue_; }
    // Blanks at both ends are cut here too, and a null pointer is stored as an empty name.
    void setQueueManager(const char* name);
    CString getQueueManager() const { return queueManager_; }
    // 0 XML, 1 JMS XML.
    int32_t getMsgFormat() const { return msgFormat_; }
    void setMsgFormat(int32_t v) { msgFormat_ = v; }
    // 0 to 8, as the version lines of the writer know them.
    int32_t getVersion() const { return version_; }
    void setVersion(int32_t v) { version_ = v; }
    // 'Srv1.SysA.Grp1': the server's name and its system's qualified name between apostrophes;
    // empty without a system. The buffer form writes at most size - 1 characters and a zero.
    CString getFullName() const;
    // A null buffer or a size of 0 leaves everything untouched. With size 8, 'Srv1.SysA.Grp1' is
    // cut to its first 7 characters, 'Srv1.S, without the closing apostrophe; the whole name needs
    // 17 bytes.
    void getFullName(char* buffer, size_t size) const;

protected:
    // Protected, so that outside code cannot delete a server that its system's list still holds;
    // the list gets access through the friend declaration below.
    virtual ~CServer() = default;

private:
    friend class CSystem;
    friend class KvlNamedList<CServer>;
    CServer(CSystem* system, SERVER_TYPE type, CString name) : CElementryNode(name), type_(type), system_(system) {}

    SERVER_TYPE type_;
    // Not owned: addServer passes the system itself, and the server is deleted along with that
    // system's list.
    CSystem* system_;
    CString physicalQueue_;
    CString queueManager_;
    int32_t msgFormat_ = 0;
    int32_t version_ = 0;
};

class CAgent : public CElementryNode {
public:
    CAgent(const CAgent&) = default;
    CAgent& operator=(const CAgent&) = default;
    // Public, unlike the server's, so the manager's list can delete agents without being a friend.
    ~CAgent() = default;

private:
    friend class CTopologyMgr;
    CAgent(CTopologyMgr* manager, CString name) : CElementryNode(name), manager_(manager) {}

    CTopologyMgr* manager_;
};

class CSystem : public CGroupNode {
public:
    int32_t getSystemID() const { return systemId_; }
    void setSystemID(int32_t v) { systemId_ = v; }
    bool getPrimary() const { return primary_; }
    void setPrimary(bool v) { primary_ = v; }
    int32_t getVersion() const { return version_; }
    void setVersion(int32_t v) { version_ = v; }
    int32_t getRelease() const { return release_; }
    void setRelease(int32_t v) { release_ = v; }
    int32_t getLevel() const { return level_; }
    void setLevel(int32_t v) { level_ = v; }
    CString getQueueName() const { return queueName_; }
    void setQueueName(CString v) { queueName_ = v; }
    CString getNodeName() const { return nodeName_; }
    void setNodeName(CString v) { nodeName_ = v; }
    CSystemGroup* getParentSystemGroup() const { return parent_; }

    CServer* addServer(SERVER_TYPE type, CString name);
    CServer* findServer(CString name) const { return servers_.find(name); }
    bool deleteServer(CString name) { return servers_.remove(name); }
    // The pointer serves only to supply the name, which is then looked up in this system's own
    // list, so pass a server of this system. Null gives false.
    bool deleteServer(CServer* server) { return server != nullptr && servers_.remove(server->getName()); }
    int getServersCount() const { return servers_.count(); }
    CServer* getServerAt(int index) const { return servers_.at(index); }

    // "SysA.Grp1": the name and the name of the group holding it; empty without a group. The
    // buffer form writes at most size - 1 characters and a zero.
    CString getFullName() const;
    void getFullName(char* buffer, size_t size) const;

protected:
    virtual ~CSystem() = default;

private:
    friend class CSystemGroup;
    friend class KvlNamedList<CSystem>;
    CSystem(CSystemGroup* parent, CString name) : CGroupNode(name), parent_(parent) {}

    int32_t systemId_ = 0;
    bool primary_ = false;
    int32_t version_ = 0;
    int32_t release_ = 0;
    int32_t level_ = 0;
    CString queueName_;
    CString nodeName_;
    // Set to the group whose addSystem made this system, and read by getFullName; the group owns
    // the system, not the reverse.
    CSystemGroup* parent_;
    KvlNamedList<CServer> servers_;
};

class CSystemGroup : public CGroupNode {
public:
    CDomain* getDomain() const { return domain_; }
    // Null for a group directly under its domain.
    CSystemGroup* getParentSystemGroup() const { return parent_; }
    // Stored as given; the blanks that CServer cuts from its queue names are kept here.
    void setAuditQueueName(const char* v) { auditQueueName_ = v; }
    CString getAuditQueueName() const { return auditQueueName_; }
    void setAuditQueueManager(const char* v) { auditQueueManager_ = v; }
    CString getAuditQueueManager() const { return auditQueueManager_; }
    void setAuTopicStruct(CString v) { auditTopicStruct_ = v; }
    CString getAuTopicStruct() const { return auditTopicStruct_; }

    CSystemGroup* addSystemGroup(CString name);
    CSystemGroup* findSystemGroup(CString name) const { return groups_.find(name); }
    bool deleteSystemGroup(CString name) { return groups_.remove(name); }
    // Looks only in this group's own list. A group nested deeper has to be deleted through the
    // group that holds it, and everything below a deleted group goes with it.
    bool deleteSystemGroup(CSystemGroup* group) { return group != nullptr && groups_.remove(group->getName()); }
    int getSystemGroupsCount() const { return groups_.count(); }
    CSystemGroup* getSystemGroupAt(int index) const { return groups_.at(index); }

    CSystem* addSystem(CString name);
    CSystem* findSystem(CString name) const { return systems_.find(name); }
    bool deleteSystem(CString name) { return systems_.remove(name); }
    bool deleteSystem(CSystem* system) { return system != nullptr && systems_.remove(system->getName()); }
    int getSystemsCount() const { return systems_.count(); }
    CSystem* getSystemAt(int index) const { return systems_.at(index); }

protected:
    virtual ~CSystemGroup() = default;

private:
    friend class CDomain;
    friend class KvlNamedList<CSystemGroup>;
    // Both pointers are needed because the domain is handed on at each level: a domain D makes G1
    // with D and a null parent, and G1 makes G2 with D and G1. A nested group thus reaches its
    // domain without climbing.
    CSystemGroup(CDomain* domain, CSystemGroup* parent, CString name)
        : CGroupNode(name), domain_(domain), parent_(parent) {}

    CDomain* domain_;
    CSystemGroup* parent_;
    CString auditQueueName_;
    CString auditQueueManager_;
    CString auditTopicStruct_;
    KvlNamedList<CSystemGroup> groups_;
    KvlNamedList<CSystem> systems_;
};

class CDomain : public CGroupNode {
public:
    int32_t getMaxMsgSize() const { return maxMsgSize_; }
    void setMaxMsgSize(int32_t v) { maxMsgSize_ = v; }

    CSystemGroup* addSystemGroup(CString name);
    // Finds groups directly under the domain; a nested one is found through its parent group.
    CSystemGroup* findSystemGroup(CString name) const { return groups_.find(name); }
    bool deleteSystemGroup(CString name) { return groups_.remove(name); }
    bool deleteSystemGroup(CSystemGroup* group) { return group != nullptr && groups_.remove(group->getName()); }
    int getSystemGroupsCount() const { return groups_.count(); }
    CSystemGroup* getSystemGroupAt(int index) const { return groups_.at(index); }

protected:
    virtual ~CDomain() = default;

private:
    friend class CTopologyMgr;
    friend class KvlNamedList<CDomain>;
    CDomain(CTopologyMgr* manager, CString name) : CGroupNode(name), manager_(manager) {}

    int32_t maxMsgSize_ = 0;
    CTopologyMgr* manager_;
    KvlNamedList<CSystemGroup> groups_;
};

class CTopologyMgr {
public:
    // The lists own their nodes and the domains and agents point back to this manager, so a copy
    // would leave two owners or wrong back pointers.
    CTopologyMgr(const CTopologyMgr&) = delete;
    CTopologyMgr& operator=(const CTopologyMgr&) = delete;

    CDomain* addDomain(CString name);
    CDomain* findDomain(CString name) const { return domains_.find(name); }
    bool deleteDomain(CString name) { return domains_.remove(name); }
    bool deleteDomain(CDomain* domain) { return domain != nullptr && domains_.remove(domain->getName()); }
    int getDomainCount() const { return domains_.count(); }
    CDomain* getDomainAt(int index) const { return domains_.at(index); }

    CAgent* addAgent(CString name);
    CAgent* findAgent(CString name) const { return agents_.find(name); }
    bool deleteAgent(CString name) { return agents_.remove(name); }
    bool deleteAgent(CAgent* agent) { return agent != nullptr && agents_.remove(agent->getName()); }

protected:
    // Only the model, a friend, can delete the manager, which it does in its own destructor.
    virtual ~CTopologyMgr() = default;

private:
    friend class CWorkFlowModel;
    explicit CTopologyMgr(CWorkFlowModel* model) : model_(model) {}

    // The model that made this manager; not owned, since the model outlives it.
    CWorkFlowModel* model_;
    KvlNamedList<CDomain> domains_;
    KvlNamedList<CAgent> agents_;
};
