// The checks of the performance measures run before a workflow export: every sensor (table 100)
// must name a process of the organisation, and every measure (table 102) must belong to one and
// name only sensors that exist, and its stored expression must pass the measures library's check,
// which the caller hands in.
#include "app/tables/view_services.h"

#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <set>
#include <vector>

namespace {

constexpr int32_t kSensorTable = 100;
constexpr int32_t kMeasureTable = 102;
constexpr int32_t kConditionTable = 103;
constexpr int32_t kConditionBytes = 182;

// Copies of the table's records in the order of the index field; empty when it cannot be read.
std::vector<std::vector<uint8_t>> ReadAllByIndex(int32_t table, int32_t field) {
    std::vector<std::vector<uint8_t>> out;
    CopyRecordsInIndexOrder(table, field, out);
    return out;
}

bool ProcessExists(int32_t id) {
    uint8_t record[kProcessRecordSize];
    return id != 0 && ReadProcessRecord(id, record) == 0;
}

}  // namespace

int32_t CheckSensors() {
    for (const auto& sensor : ReadAllByIndex(kSensorTable, 1)) {
        if (!ProcessExists(bytes::load_i32(sensor.data(), 4))) return 1;
    }
    return 0;
}

int32_t ValidateMeasureEquations(int32_t (*checkSyntax)(int32_t equationKey)) {
    std::set<int32_t> sensors;
    for (const auto& sensor : ReadAllByIndex(kSensorTable, 1)) sensors.insert(bytes::load_i32(sensor.data(), 0));
    const auto conditions = ReadAllByIndex(kConditionTable, 0);
    for (const auto& measure : ReadAllByIndex(kMeasureTable, 0)) {
        if (measure.size() < 63 || !ProcessExists(bytes::load_i32(measure.data(), 59))) return 1;
        const int32_t id = bytes::load_i32(measure.data(), 0);
        for (const auto& c : conditions) {
            if (c.size() < kConditionBytes || bytes::load_i32(c.data(), 0) != id) continue;
            if (c[9] == 1 && !sensors.count(bytes::load_i32(c.data(), 15))) return 1;
            if (c[59] == 1 && !sensors.count(bytes::load_i32(c.data(), 65))) return 1;
        }
        if (checkSyntax != nullptr && checkSyntax(id) != 0) return 1;
    }
    return 0;
}
