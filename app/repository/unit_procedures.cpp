// The units' procedure records. Table 2 is searched on its kind field and table 78 on its unit
// field; both are locked for the walk and released in the same pairs.
#include "app/repository/unit_procedures.h"

#include "app/repository/data_structures.h"
#include "app/store/repository.h"
#include "platform/win32/memory.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_structure_records.h"

#include <vector>

namespace {

namespace unit = records::org_unit_table;
namespace procedure = records::procedure_table;
constexpr uint8_t kUnitKind = 2;

// Copies of the unit records of kind 2; false when the search failed for another reason than
// finding none.
bool ReadKindTwoUnits(std::vector<uint8_t>& out, int32_t& count) {
    const uint8_t kind = kUnitKind;
    const RepoReply reply = RunRepoRequest(repo_op::FindAll, unit::table.number, 0, unit::kind_index, &kind);
    count = 0;
    if (reply.status == repo_status::NoRecord) return true;
    if (reply.status != repo_status::Ok || reply.block == 0) return false;
    const auto* p = static_cast<const uint8_t*>(GlobalLock(reply.block));
    const size_t bytes = static_cast<size_t>(reply.count) * unit::size.bytes;
    if (p && GlobalSize(reply.block) >= bytes) {
        out.assign(p, p + bytes);
        count = reply.count;
    }
    if (p) GlobalUnlock(reply.block);
    GlobalFree(reply.block);
    return p != nullptr;
}

bool HasProcedureRecord(int32_t unitKey) {
    return RunRepoRequest(repo_op::FindFirst, procedure::table.number, 0, procedure::unit_index, &unitKey).status ==
           repo_status::Ok;
}

}  // namespace

int32_t MigrateUnitsToTable78() {
    const int32_t unitLock = LockRepoTable(unit::table.number, unit::kind_index);
    const int32_t procedureLock = LockRepoTable(procedure::table.number, procedure::unit_index);
    int32_t added = -1;
    std::vector<uint8_t> units;
    int32_t count = 0;
    if (unitLock != repo_lock::Failed && procedureLock != repo_lock::Failed && ReadKindTwoUnits(units, count)) {
        added = 0;
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* u = units.data() + static_cast<size_t>(i) * unit::size.bytes;
            if (HasProcedureRecord(records::RecordView(u, unit::size).get(unit::key))) continue;
            if (AddTable78Record(u, 0) != repo_status::Ok) {
                added = -1;
                break;
            }
            ++added;
        }
        if (added != 0) WriteRepoTableBack(procedure::table.number);
    }
    ReleaseRepoTable(procedureLock, procedure::table.number, procedure::unit_index);
    ReleaseRepoTable(unitLock, unit::table.number, unit::kind_index);
    return added;
}
