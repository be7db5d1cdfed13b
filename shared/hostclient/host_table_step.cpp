/*
 * Asks for the table's index first and changes the table only when that request fails, returning a
 * state that tells which change was made. The caller hands that state back with the same table and
 * field, and leaving undoes just that much. Nothing is remembered here between the two calls.
 */
#include "shared/hostclient/host_table_step.h"

namespace {

namespace table_step_op {
constexpr int32_t BuildIndex = 102;
constexpr int32_t LoadAndIndex = 103;
constexpr int32_t DropIndexes = 105;
constexpr int32_t Close = 112;
constexpr int32_t GetIndex = 311;
}  // namespace table_step_op

constexpr int32_t kTableStepNoIndex = 17;

int32_t TableStepRequest(const HostServiceClient& host, int32_t operation, int32_t table, int32_t field) {
    return host.SendHostRequest({operation, table, 0, field, 0}).status;
}

}  // namespace

int32_t EnterHostTable(const HostServiceClient& host, int32_t table, int32_t field) {
    const int32_t status = TableStepRequest(host, table_step_op::GetIndex, table, field);
    if (status == 0) return kHostTableReady;
    if (status == kTableStepNoIndex)
        return TableStepRequest(host, table_step_op::BuildIndex, table, field) == 0 ? kHostTableIndexBuilt
                                                                                   : kHostTableFailed;
    // Every status but 0 and 17 ends here, so a 1 leads to a load.
    return TableStepRequest(host, table_step_op::LoadAndIndex, table, field) == 0 ? kHostTableLoaded
                                                                                 : kHostTableFailed;
}

void LeaveHostTable(const HostServiceClient& host, int32_t table, int32_t field, int32_t state) {
    if (state != kHostTableIndexBuilt && state != kHostTableLoaded) return;
    TableStepRequest(host, table_step_op::DropIndexes, table, field);
    // State 0 stops after 105, while state 1 goes on to 112.
    if (state == kHostTableLoaded) TableStepRequest(host, table_step_op::Close, table, field);
}
