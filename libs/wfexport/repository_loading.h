// Copying the organisation's objects out of the host's repository into the export's lists, in the
// order the export view loads them: model links, levels, queue managers and nodes, the topology,
// platforms, the server list, organisation units and process categories, structures, roles and
// programs (with their execution settings), persons with their role assignments and
// authorisations; after the process graph, the programs' input and output structures.
//
// Every table is read under a lock of the host's lock service and released by the code that the
// lock returned, so that the open organisation's own tables, with their unsaved edits, are left as
// they were and only what the export loaded is closed again.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CKvlExportObjects;
class CWorkFlowModel;
class HostServiceClient;
class HostTableLock;

struct KvlLoadContext {
    const HostServiceClient& host;
    CKvlExportObjects& objects;
    CWorkFlowModel& model;
    uint8_t targetByte = 0;
    uint8_t optionByte = 0;
};

// The tables that the loading and the process graph read, held from before the organisation is
// loaded until release() (or the end of the object).
class KvlLockedTables {
public:
    explicit KvlLockedTables(const HostServiceClient& host);
    ~KvlLockedTables();
    KvlLockedTables(const KvlLockedTables&) = delete;
    KvlLockedTables& operator=(const KvlLockedTables&) = delete;

    void release();

private:
    std::vector<std::unique_ptr<HostTableLock>> locks_;
};

// The organisation objects, steps 1 to 10 of the loading order (the tables held).
void LoadOrganisationObjects(const KvlLoadContext& context);
// Programs the exported processes use get their input and output structures (table 60).
void LinkProgramStructures(const KvlLoadContext& context);

// Structures from tables 58 and 59 (structure_loading.cpp).
void LoadStructures(const KvlLoadContext& context);
// The model's topology from tables 90 and 91 (topology_build.cpp).
void BuildTopology(const KvlLoadContext& context);
