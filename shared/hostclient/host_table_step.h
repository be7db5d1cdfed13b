// A repository table made available for one step and put back afterwards, through the repository
// requests of a library's host client. The table's index on the field is asked for (311); when the
// index is missing (17) it is built (102) and dropped again afterwards (105); when the request fails
// otherwise the table is loaded and indexed (103) and afterwards its indexes dropped and the table
// closed (105, 112). A table that was ready is left as it was.
#pragma once

#include "shared/hostclient/host_client.h"

#include <cstdint>

// What entering did, which leaving undoes.
constexpr int32_t kHostTableFailed = -1;      // neither available nor changed
constexpr int32_t kHostTableIndexBuilt = 0;   // 102 built the index
constexpr int32_t kHostTableLoaded = 1;       // 103 loaded and indexed the table
constexpr int32_t kHostTableReady = 2;        // it was available already

int32_t EnterHostTable(const HostServiceClient& host, int32_t table, int32_t field);
void LeaveHostTable(const HostServiceClient& host, int32_t table, int32_t field, int32_t state);

// Enter at construction, leave at the end of the scope.
class HostTableStep {
public:
    HostTableStep(const HostServiceClient& host, int32_t table, int32_t field)
        : host_(host), table_(table), field_(field), state_(EnterHostTable(host, table, field)) {}
    ~HostTableStep() { LeaveHostTable(host_, table_, field_, state_); }
    HostTableStep(const HostTableStep&) = delete;
    HostTableStep& operator=(const HostTableStep&) = delete;

    bool available() const { return state_ != kHostTableFailed; }
    int32_t state() const { return state_; }

private:
    const HostServiceClient& host_;
    int32_t table_;
    int32_t field_;
    int32_t state_;
};
