// The loaders of the export's organisation lists.
#include "libs/wfexport/repository_loading.h"

#include "libs/wfexport/export_objects.h"
#include "libs/wfexport/kvl_text.h"
#include "libs/wfexport/topology_settings.h"
#include "shared/hostclient/host_client.h"
#include "shared/hostclient/host_table_lock.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"

#include <algorithm>

namespace {

using records::RecordView;

namespace lvl = records::classification_record;
namespace qn = records::queue_node_record;
namespace ml = records::model_link_table;
namespace att = records::attachment_table;
namespace srv = records::server_table;
namespace unit = records::org_unit_table;
namespace res = records::resource_table;
namespace mv = records::mainvault_program_table;
namespace emp = records::employee_table;
namespace er = records::employee_role_table;
namespace auth = records::employee_authorization_table;
namespace rdf = records::resource_data_field_table;
namespace top = records::workflow_level_record;

// The tables held through the loading, in the order they are locked, and the order they go.
constexpr int32_t kLockedTables[] = {51, 3, 58, 26, 27, 44, 68, 59, 60, 67, 10, 90, 92, 95};
// Holds the same fourteen table numbers as kLockedTables, in another sequence.
// KvlLockedTables::release() looks each number up in that list, so a number that stood only here
// would give an index past the end of the locks.
constexpr int32_t kReleaseOrder[] = {51, 58, 26, 27, 44, 68, 60, 67, 90, 92, 95, 3, 59, 10};

// Tables 6, 2 and 93 are not in kLockedTables; the loader that reads one of them takes its own
// lock for the length of the function or the rest of it.
constexpr int32_t kLevelTable = 6;
constexpr int32_t kUnitTable = 2;
constexpr int32_t kLevelField = 1;
constexpr uint8_t kLevelKind = 7;
constexpr int32_t kRoleKind = 2;
constexpr int32_t kProgramKind = 3;
constexpr uint8_t kUnitKind = 0;
constexpr uint8_t kCategoryKind = 2;
constexpr int32_t kProgramSettingsTable = 93;
constexpr int32_t kTopologyRecordTable = 90;
constexpr int32_t kProgramStructureTable = 60;
constexpr char kNoopProgram[] = "TWCINTERNALNOOP";
// Compared with "greater than": target byte 14 gets no internal program, 15 can.
constexpr uint8_t kLastOrganisationTarget = 14;

// Cuts trailing blanks only; leading ones stay. For a text of nothing but blanks find_last_not_of
// gives npos, npos + 1 wraps to 0 and the whole text goes.
std::string Trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The records of a held table in the order of its index on the field; the walk's status.
int32_t EachRecord(const HostServiceClient& host, int32_t table, int32_t field, records::RecordSize size,
                   const std::function<void(const RecordView&)>& visit) {
    // The record size goes both to the walk and into the view, so the caller has to pass the size
    // constant of the same record layout whose fields its visitor reads.
    return WalkHostTable(host, table, field, static_cast<int32_t>(size.bytes),
                         [&](const uint8_t* r) { visit(RecordView(r, size.bytes)); });
}

// The name at byte 4 of the topology record with that id; empty when there is none.
std::string TopologyName(const HostServiceClient& host, int32_t id, int32_t* parent) {
    // A record shorter than the layout counts as not found, since the reads below would run past
    // its end. The parent is written only on success, so a caller sets its variable beforehand.
    FoundHostRecords found = FindHostRecordsByKey(host, kTopologyRecordTable, 0, id);
    if (found.status != 0 || found.count() == 0 || found.recordSize < top::size.bytes) return {};
    const RecordView r(found.record(0), found.recordSize);
    if (parent != nullptr) *parent = r.get(top::parent);
    return r.get(top::name);
}

void LoadModelLinks(const KvlLoadContext& c) {
    EachRecord(c.host, 95, 0, ml::size, [&](const RecordView& r) {
        c.objects.modelLinks.push_back(KvlModelLink{r.get(ml::key), Trimmed(r.get(ml::path)), r.get(ml::resource)});
    });
}

void LoadLevels(const KvlLoadContext& c) {
    // The lock and the walk name the same field, so the levels enter the list in the order of the
    // index on field 1 and not by their keys.
    HostTableLock levels(c.host, kLevelTable, kLevelField);
    EachRecord(c.host, kLevelTable, kLevelField, lvl::size, [&](const RecordView& r) {
        // The table also holds records of other kinds, which are passed over here.
        if (r.get(lvl::kind) == kLevelKind)
            c.objects.levels.push_back(KvlLevel{Trimmed(r.get(lvl::name)), r.get(lvl::group), r.get(lvl::long_text)});
    });
}

// Managers and nodes share one list and are told apart later by the kind taken from node_type.
// Only the name loses its trailing blanks; the queue manager name is stored as the record gives
// it.
void LoadQueueManagersAndNodes(const KvlLoadContext& c) {
    EachRecord(c.host, 92, 0, qn::size, [&](const RecordView& r) {
        auto q = std::make_unique<KvlQueueManagerOrNode>();
        q->id = r.get(qn::key);
        q->name = Trimmed(r.get(qn::name));
        q->kind = r.get(qn::node_type);
        q->descriptionTextId = r.get(qn::long_text);
        q->operatingSystem = r.get(qn::operating_system);
        q->queueManagerName = r.get(qn::queue_manager_name);
        c.objects.queueManagersAndNodes.push_back(std::move(q));
    });
}

// Has to run before LoadRolesAndPrograms, which asks the finished list for the platforms of each
// program.
void LoadPlatforms(const KvlLoadContext& c) {
    EachRecord(c.host, 44, 0, att::size, [&](const RecordView& r) {
        auto p = std::make_unique<KvlPlatform>(r.data());
        p->path = Trimmed(r.get(att::text));
        p->entryPoint = Trimmed(r.get(att::entry_point));
        c.objects.platforms.push_back(std::move(p));
    });
}

void LoadServerList(const KvlLoadContext& c) {
    EachRecord(c.host, 68, 0, srv::size, [&](const RecordView& r) {
        c.objects.servers.push_back(
            KvlServerEntry{records::RecordBuffer(r.data(), srv::size.bytes), MakeKvlName(c.host, r.get(srv::name))});
    });
}

void LoadOrganisationUnits(const KvlLoadContext& c) {
    HostTableLock units(c.host, kUnitTable, 0);  // not among the tables held for the whole loading
    EachRecord(c.host, kUnitTable, 0, unit::size, [&](const RecordView& r) {
        const uint8_t kind = r.get(unit::kind);
        // Only organisation units (0) and process categories (2) go on; both land in the same
        // list, with the kind kept to tell them apart.
        if (kind != kUnitKind && kind != kCategoryKind) return;
        auto u = std::make_unique<KvlOrganisationUnit>();
        u->id = r.get(unit::key);
        u->name = MakeKvlName(c.host, r.get(unit::name));
        u->parentId = r.get(unit::parent_unit);
        u->kind = kind;
        u->managerId = r.get(unit::employee);
        u->descriptionTextId = r.get(unit::long_text);
        c.objects.units.push_back(std::move(u));
    });
}

// Roles and programs come from the same resource table, split by the record's kind: 2 makes a
// role, 3 a program, and other kinds are ignored. Afterwards the internal program may be added,
// and last the settings are hung on the programs found.
void LoadRolesAndPrograms(const KvlLoadContext& c) {
    CKvlExportObjects& o = c.objects;
    EachRecord(c.host, 3, 0, res::size, [&](const RecordView& r) {
        const int32_t kind = r.get(res::kind);
        if (kind == kRoleKind) {
            auto role = std::make_unique<KvlRole>();
            role->id = r.get(res::key);
            role->name = MakeKvlName(c.host, r.get(res::name));
            role->coordinatorId = r.get(res::employee);
            role->descriptionTextId = r.get(res::long_text);
            o.roles.push_back(std::move(role));
        } else if (kind == kProgramKind) {
            auto p = std::make_unique<KvlProgram>();
            p->id = r.get(res::key);
            p->name = MakeKvlName(c.host, r.get(res::name));
            p->tcpipAddress = Trimmed(r.get(res::tcpip_address));
            p->appcAddress = Trimmed(r.get(res::appc_address));
            p->unattended = r.get(res::runs_unattended);
            p->structureSource = r.get(res::has_data_fields);
            p->descriptionTextId = r.get(res::long_text);
            p->trusted = r.get(res::trusted);
            p->inputContainerAccess = r.get(res::input_container_access);
            p->outputContainerAccess = r.get(res::output_container_access);
            p->executionUser = r.get(res::execution_user);
            p->executionMode = r.get(res::execution_mode);
            // The program gets plain pointers; the platforms themselves stay owned by the export's
            // platform list.
            for (KvlPlatform* platform : o.PlatformsOfProgram(p->id)) p->platforms[p->platformCount++] = platform;
            // Kept during the walk so that the internal program below can take an id above those
            // of the programs read.
            o.highestProgramId = std::max(o.highestProgramId, p->id);
            o.programs.push_back(std::move(p));
        }
    });
    // Stands after the walk because both the highest id and the search by name need the complete
    // program list. With programs 4, 9 and 120 read, the added one gets 121.
    if (c.targetByte > kLastOrganisationTarget && c.optionByte != 0 && o.FindProgramByName(kNoopProgram) == nullptr) {
        auto noop = std::make_unique<KvlProgram>();
        noop->id = o.highestProgramId + 1;
        noop->name = std::string("'") + kNoopProgram + "'";
        noop->unattended = 1;
        // Marked as exported at once, so LinkProgramStructures does not pass over it as it does
        // over unmarked programs.
        noop->exported = true;
        o.programs.push_back(std::move(noop));
    }
    // The settings are read only now because each record is matched to a program already in the
    // list. A record whose program is not there is dropped, and a second record for the same
    // program replaces the settings of the first.
    HostTableLock settings(c.host, kProgramSettingsTable, 0);
    EachRecord(c.host, kProgramSettingsTable, 0, mv::size, [&](const RecordView& r) {
        if (KvlProgram* p = o.FindProgram(r.get(mv::resource))) p->settings = std::make_unique<KvlProgramSettings>(c.host, r.data());
    });
}

// Works in three passes: the persons, then their roles, then their authorisations. The later
// passes look persons up by id, so the first must be complete; units and roles must have been
// loaded before the function is called.
void LoadPersons(const KvlLoadContext& c) {
    CKvlExportObjects& o = c.objects;
    EachRecord(c.host, 26, 0, emp::size, [&](const RecordView& r) {
        auto person = std::make_unique<KvlPerson>(r.data());
        person->personId = r.get(emp::person_id);
        person->name = MakeKvlName(c.host, Trimmed(r.get(emp::name)));
        int32_t group = 0;
        // The lookup of the system also yields the id of its parent record, and that record's name
        // is then the group name.
        person->systemName = TopologyName(c.host, person->systemId(), &group);
        person->groupName = person->systemName.empty() ? std::string() : TopologyName(c.host, group, nullptr);
        // System and group are replaced as a pair: if the system is found but its group is not,
        // the system name just read is given up too, so that a default group does not stand beside
        // a stored system.
        if (person->systemName.empty() || person->groupName.empty()) {
            person->systemName = o.defaultSystemName;
            person->groupName = o.defaultGroupName;
        }
        // The pointer is taken before the move below empties the local variable. It stays good
        // afterwards, because the move hands over ownership and leaves the person at the same
        // address.
        if (KvlOrganisationUnit* u = o.FindOrganisationUnit(person->organisationId())) u->members.push_back(person.get());
        o.persons.push_back(std::move(person));
    });
    EachRecord(c.host, 27, 0, er::size, [&](const RecordView& r) {
        KvlPerson* person = o.FindPerson(r.get(er::employee));
        KvlRole* role = o.FindRole(r.get(er::role));
        // An assignment needs both ends in the lists; with either the person or the role unknown,
        // the record is skipped.
        if (person == nullptr || role == nullptr) return;
        o.roleAssignments.push_back(
            std::make_unique<KvlRoleAssignment>(KvlRoleAssignment{r.get(er::employee), r.get(er::role), r.get(er::level)}));
        // Person and role point at one shared assignment that the export's list owns. Growth of
        // that list moves only the owning pointers, so the addresses handed out here remain valid.
        person->roleAssignments.push_back(o.roleAssignments.back().get());
        role->assignments.push_back(o.roleAssignments.back().get());
    });
    EachRecord(c.host, 67, 0, auth::size, [&](const RecordView& r) {
        KvlPerson* person = o.FindPerson(r.get(auth::employee));
        if (person == nullptr) return;
        const KvlAuthorisation a{r.get(auth::employee), r.get(auth::unit), r.get(auth::authorized_employee),
                                 r.get(auth::kind), r.get(auth::administrator)};
        // A second record for a category the person holds already only adds the administrator flag.
        auto same = std::find_if(person->authorisations.begin(), person->authorisations.end(), [&](const KvlAuthorisation& h) {
            // Only records of kind 0 are merged; those of other kinds are appended even if an
            // equal one is present. Category 7 read first with flag 0 and then with 1 gives one
            // entry with flag 1, and the reverse order gives the same.
            return h.kind == 0 && a.kind == 0 && h.categoryId == a.categoryId;
        });
        if (same == person->authorisations.end()) person->authorisations.push_back(a);
        else if (a.administrator == 1) same->administrator = 1;
    });
}

}  // namespace

KvlLockedTables::KvlLockedTables(const HostServiceClient& host) {
    // The locks are stored in the order of kLockedTables, so that lock i belongs to table i of
    // that list; release() depends on this.
    for (int32_t table : kLockedTables) locks_.push_back(std::make_unique<HostTableLock>(host, table, 0));
}

// Does nothing more if release() was called before, as the list of locks is then empty.
KvlLockedTables::~KvlLockedTables() { release(); }

void KvlLockedTables::release() {
    // Makes a second call harmless: without it the loop would index into an empty vector.
    if (locks_.empty()) return;
    for (int32_t table : kReleaseOrder) {
        // Turns the table number into the position of its lock. Table 58 is second to go but was
        // locked third, so the search gives 2 and locks_[2] is reset.
        const auto at = std::find(std::begin(kLockedTables), std::end(kLockedTables), table) - std::begin(kLockedTables);
        locks_[static_cast<size_t>(at)].reset();
    }
    locks_.clear();
}

// The order carries dependencies: platforms come before programs, and units and roles before
// persons. The caller holds a KvlLockedTables meanwhile, as most loaders take no lock of their
// own.
void LoadOrganisationObjects(const KvlLoadContext& c) {
    LoadModelLinks(c);
    LoadLevels(c);
    LoadQueueManagersAndNodes(c);
    BuildTopology(c);
    LoadPlatforms(c);
    LoadServerList(c);
    LoadOrganisationUnits(c);
    LoadStructures(c);
    LoadRolesAndPrograms(c);
    LoadPersons(c);
}

void LinkProgramStructures(const KvlLoadContext& c) {
    HostTableLock links(c.host, kProgramStructureTable, 0);
    // The rows are fetched once and then scanned for each exported program.
    std::vector<std::vector<uint8_t>> rows = links.records(rdf::size.bytes);
    for (const auto& program : c.objects.programs) {
        // The exported marks must be set before this function runs, since an unmarked program gets
        // no structures.
        if (!program->exported) continue;
        int32_t counted = 0;
        for (const auto& bytes : rows) {
            const RecordView r(bytes.data(), bytes.size());
            if (r.get(rdf::resource) != program->id) continue;
            // Counts before the structure is looked up, so a row with an unknown structure counts
            // as well. Such a row skips the break below, though: if the second row is unknown, a
            // third one is still considered.
            ++counted;
            KvlStructure* structure = c.objects.FindStructure(r.get(rdf::data_field));
            if (structure == nullptr) continue;
            const uint8_t kind = r.get(rdf::structure_kind);
            // Kind 0 is the input and 1 the output. Two rows of the same kind leave the later
            // structure in place, and both are marked as used.
            if (kind == 0) program->input = structure;
            if (kind == 1) program->output = structure;
            structure->usedByProgram = true;
            if (counted >= 2) break;
        }
    }
}
