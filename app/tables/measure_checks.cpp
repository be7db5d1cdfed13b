// The checks of the performance measures (command 1406 and before a workflow export): every sensor
// (table 100) must name a process of the organisation and an object that is still in it, and every measure (table 102) must belong to one and
// name only sensors that exist, and its stored expression must pass the measures library's check,
// which the caller hands in.
#include "app/tables/view_services.h"

#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/sensor_markers.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <functional>
#include <set>
#include <vector>

namespace {

constexpr int32_t kSensorTable = 100;
constexpr int32_t kMeasureTable = 102;
constexpr int32_t kConditionTable = 103;
constexpr int32_t kConditionBytes = 182;
constexpr int32_t kFirstShapeRecord = 35;
constexpr size_t kDiagramElementBytes = 53;

// Copies of the table's records in the order of the index field; empty when it cannot be read.
std::vector<std::vector<uint8_t>> ReadAllByIndex(int32_t table, int32_t field) {
    std::vector<std::vector<uint8_t>> out;
    CopyRecordsInIndexOrder(table, field, out);
    return out;
}

bool ProcessExists(int32_t id) {
    uint8_t record[kProcessRecordSize];
    return id != 0 && (ReadOpenProcessRecord(id, record) == 0 || ReadProcessRecord(id, record) == 0);
}

}  // namespace

namespace {

// Runs `work` with the process current, opened for the while when it is not open, and makes the
// caller's process current again; false when the process cannot be opened.
bool WithProcessCurrent(int32_t process, const std::function<void()>& work) {
    const int32_t before = CurrentProcessId();
    bool opened = false;
    if (SelectCurrentProcess(process) != 0) {
        if (OpenProcess(process, nullptr, false, false) != 0) return false;
        opened = true;
    }
    work();
    if (opened) CloseProcess(process);
    if (before != 0) SelectCurrentProcess(before);
    return true;
}

// Whether the sensor's object is still in its process: a phi (kind 6), a connector link (kind 7),
// or an element of that kind.
bool SensorObjectExists(const std::vector<uint8_t>& sensor) {
    const int32_t object = bytes::load_i32(sensor.data(), 8);
    const uint8_t kind = sensor[12];
    bool found = false;
    const int32_t table = kind == 6 ? 16 : kind == 7 ? 17 : 15;
    WithProcessCurrent(bytes::load_i32(sensor.data(), 4), [&] {
        WalkTableInIndexOrder(table, 0, [&](const uint8_t* r) {
            if (table == 15) found = found || (bytes::load_i32(r, 4) == object && r[350] == kind);
            else found = found || bytes::load_i32(r, 0) == object;
        });
    });
    return found;
}

// Whether a sensor of the current process still stands where it was placed: its stored diagram
// element (index at 13) must be a shape record of the diagram showing its object (kind byte 20,
// 16-bit object id at 31). Without a diagram window nothing shows it; an index outside the shapes
// shows nothing either.
bool SensorStillShown(const std::vector<uint8_t>& sensor) {
    const HWND window = ProcessSlots().currentDiagram.viewWindow;
    if (window == 0 || !IsWindow(window)) return false;
    const int32_t index = bytes::load_i32(sensor.data(), 13);
    const std::vector<uint8_t> elements = CurrentDiagramElements();
    if (index < kFirstShapeRecord || static_cast<size_t>(index + 1) * kDiagramElementBytes > elements.size()) return false;
    const uint8_t* e = elements.data() + static_cast<size_t>(index) * kDiagramElementBytes;
    return e[20] == sensor[12] && bytes::load_u16(e, 31) == bytes::load_i32(sensor.data(), 8);
}

}  // namespace

int32_t CheckSensors() {
    const int32_t current = CurrentProcessId();
    for (const auto& sensor : ReadAllByIndex(kSensorTable, 1)) {
        if (sensor.size() < 17 || !ProcessExists(bytes::load_i32(sensor.data(), 4))) return 1;
        if (!SensorObjectExists(sensor)) return 1;
        if (current != 0 && bytes::load_i32(sensor.data(), 4) == current && !SensorStillShown(sensor)) return 1;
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
        // An equation nobody checked is not reported as valid. Its names are those of its own
        // process, so that process is current while it is checked.
        if (checkSyntax == nullptr) return 1;
        int32_t code = 0;
        if (!WithProcessCurrent(bytes::load_i32(measure.data(), 59), [&] { code = checkSyntax(id); }) || code != 0) return 1;
    }
    return 0;
}
