/*
 * Fills an organisation with calendars and calendar days, then lets a test open one process and
 * write its elements, links and diagram straight into the repository tables, at literal byte
 * offsets. SetUp has to run first, since it creates the organisation and takes the lock on table 9
 * that TearDown gives back. openProcess then supplies the process the elements belong to, and the
 * readers at the end fetch records for the test to compare. The diagram counters and the
 * calculation's start stamp are shared program state, so they are set together with the records.
 */
#include "app/calc/tests/calc_fixture.h"

#include "app/calc/process_calculation.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/process_records.h"

#include <cstring>

namespace {

namespace cal = records::calendar_table;
namespace calday = records::calendar_day_table;
namespace el = records::element_record;
namespace ln = records::connector_link_table;
constexpr int32_t kDiagramRecords = 14;
constexpr size_t kDiagramBytes = 53;

// Bytes 48 and 160 begin two grids, shift starts and shift ends, of seven days with room for four
// shifts each, so a fifth shift would run into the next day. Shift 1 of day 2 starts at byte 48 +
// 32 + 4 = 84 and ends at byte 196. Day 0 is Sunday.
std::vector<uint8_t> CalendarRecord(int32_t key, const char* weekdays, std::vector<std::pair<int, int>> shifts,
                                    int32_t dayLength, int32_t weekLength) {
    std::vector<uint8_t> c(cal::size.bytes, 0);
    bytes::store_i32(c.data(), 0, key);
    std::memcpy(c.data() + 40, weekdays, 7);
    for (uint32_t d = 0; d < 7; ++d) {
        // The shifts go into the N days as well, so the idle calendar differs from the office one
        // only in its key and its seven letters.
        for (uint32_t s = 0; s < shifts.size(); ++s) {
            bytes::store_i32(c.data(), 48 + 16 * d + 4 * s, shifts[s].first);
            bytes::store_i32(c.data(), 160 + 16 * d + 4 * s, shifts[s].second);
        }
    }
    bytes::store_i32(c.data(), 304, dayLength);
    bytes::store_i32(c.data(), 308, weekLength);
    return c;
}

// A holiday carries office hours too; only the letter at byte 13 tells it from a working day.
std::vector<uint8_t> DayRecord(int32_t calendar, const char* date, char working, int32_t start, int32_t end) {
    std::vector<uint8_t> d(calday::size.bytes, 0);
    bytes::store_i32(d.data(), 0, calendar);
    std::memcpy(d.data() + 4, date, 8);
    d[13] = static_cast<uint8_t>(working);
    bytes::store_i32(d.data(), 14, start);
    bytes::store_i32(d.data(), 30, end);
    return d;
}

// Hours fill the high 16 bits and minutes the low 16: 7:30 is 7 * 65536 + 30 = 458782. Packed
// times therefore compare in clock order.
constexpr int32_t Packed(int h, int m) { return (h << 16) | m; }

std::vector<uint8_t> FindByKey(int32_t table, int32_t field, int32_t key) {
    std::vector<uint8_t> record;
    RepoTableLock lock(table, field);
    FindFirstRecord(table, field, &key, record);
    return record;
}

}  // namespace

void CalcFixture::SetUp() {
    OrganisationFixture::SetUp();
    createOrganisation();
    const int32_t office = Packed(8, 0), closing = Packed(16, 0);
    ASSERT_EQ(addOrgRecord(8, CalendarRecord(kOfficeCalendar, "NWWWWWN", {{office, closing}}, Packed(8, 0), Packed(40, 0))), 0);
    ASSERT_EQ(addOrgRecord(8, CalendarRecord(kSplitCalendar, "NWWWWWN", {{office, Packed(12, 0)}, {Packed(13, 0), Packed(17, 0)}},
                                             Packed(8, 0), Packed(40, 0))), 0);
    ASSERT_EQ(addOrgRecord(8, CalendarRecord(kShortDayCalendar, "NWWWWWN", {{office, closing}}, Packed(7, 30), Packed(37, 30))), 0);
    ASSERT_EQ(addOrgRecord(8, CalendarRecord(kIdleCalendar, "NNNNNNN", {{office, closing}}, Packed(8, 0), Packed(40, 0))), 0);
    // Wednesday 10 January 2024 a holiday, Sunday 14 January a working day 10:00-12:00; the
    // split calendar's holiday on Thursday 11 January is not the office calendar's.
    ASSERT_EQ(addOrgRecord(9, DayRecord(kOfficeCalendar, "20240110", 'N', office, closing)), 0);
    ASSERT_EQ(addOrgRecord(9, DayRecord(kOfficeCalendar, "20240114", 'W', Packed(10, 0), Packed(12, 0))), 0);
    ASSERT_EQ(addOrgRecord(9, DayRecord(kSplitCalendar, "20240111", 'N', office, closing)), 0);
    // The critical-path calendar finds day records in table 9 as its caller leaves it loaded.
    dayLock_ = LockRepoTable(9, 1);
    ASSERT_NE(dayLock_, repo_lock::Failed);
}

// The lock goes back with the table and field numbers it was taken with, before the base class
// takes the organisation down.
void CalcFixture::TearDown() {
    ReleaseRepoTable(dayLock_, 9, 1);
    OrganisationFixture::TearDown();
}

// The stamp goes both into the process record and into CalculationValues, and the two must agree.
// It may have at most 14 characters, which with the closing zero fill the 15 bytes cleared at 496.
void CalcFixture::openProcess(const char* start, uint8_t mode) {
    processId_ = newProcess("Flow");
    ASSERT_NE(processId_, 0);
    namespace pr = records::process_record;
    std::vector<uint8_t> record(pr::size.bytes, 0);
    // The record is read first so that writing it back keeps whatever newProcess put in the other
    // fields.
    ASSERT_EQ(ReadOpenProcessRecord(processId_, record.data()), 0);
    std::memset(record.data() + 496, 0, 15);
    std::memcpy(record.data() + 496, start, std::strlen(start));
    record[541] = mode;
    ASSERT_EQ(WriteOpenProcessRecord(processId_, record.data()), 0);
    std::memcpy(CalculationValues().currentProcessStart, start, std::strlen(start) + 1);
}

// A task of 4 hours gets 4.0 at byte 263 and 8.0 at byte 360, so a result shows which of the two
// durations was used.
void CalcFixture::addTask(const TaskSpec& t) {
    std::vector<uint8_t> e(el::size.bytes, 0);
    bytes::store_i32(e.data(), 0, t.owner);
    bytes::store_i32(e.data(), 4, t.key);
    std::memset(e.data() + 12, ' ', 235);
    bytes::store_i32(e.data(), 251, t.function);
    bytes::store_f32(e.data(), 263, t.hours);
    e[267] = 2;
    bytes::store_i32(e.data(), 268, t.calendar);
    e[272] = t.container;
    e[350] = t.kind;
    bytes::store_f32(e.data(), 360, t.hours * 2);
    e[364] = 2;
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, e.data()).status, 0);
}

void CalcFixture::addLink(const LinkSpec& l) {
    std::vector<uint8_t> r(ln::size.bytes, 0);
    bytes::store_i32(r.data(), 0, l.key);
    bytes::store_i32(r.data(), 12, l.source);
    bytes::store_i32(r.data(), 20, l.target);
    bytes::store_f32(r.data(), 35, l.lag);
    r[39] = 2;
    r[40] = l.type;
    bytes::store_i32(r.data(), 56, kOfficeCalendar);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 17, 1, 0, r.data()).status, 0);
}

// The order is connectors, phis, shapes, because lastConnector is taken from the record count
// right after the connectors. On an empty table two connectors make it 1, and none make it -1.
void CalcFixture::drawDiagram(const std::vector<int32_t>& shapeKeys, const std::vector<LinkSpec>& connectors,
                              uint8_t shapeKind, const std::vector<int32_t>& phis) {
    // A failed ASSERT leaves only the lambda: the failure is recorded, but the remaining records
    // are still added.
    auto add = [](uint8_t kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t objectId) {
        std::vector<uint8_t> e(kDiagramBytes, 0);
        bytes::store_i32(e.data(), 0, x1);
        bytes::store_i32(e.data(), 4, y1);
        bytes::store_i32(e.data(), 8, x2);
        bytes::store_i32(e.data(), 12, y2);
        e[20] = kind;
        bytes::store_i32(e.data(), 31, objectId);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, kDiagramRecords, 1, 0, e.data()).status, 0);
    };
    // A connector runs at mid-height from the right edge of its source to the left edge of its
    // target: from 1 to 10 it goes from (160, 40) to (1000, 40). Keys that share their low 16 bits
    // land on the same spot.
    for (const LinkSpec& c : connectors) add(7, 100 * (c.source & 0xFFFF) + 60, 40, 100 * (c.target & 0xFFFF), 40, c.key);
    ProcessSlots().currentDiagram.lastConnector = diagramCount() - 1;
    for (int32_t key : phis) add(6, 100 * (key & 0xFFFF) - 10, 10, 100 * (key & 0xFFFF) + 10, 30, 900 + key);
    for (int32_t key : shapeKeys) add(shapeKind, 100 * (key & 0xFFFF), 20, 100 * (key & 0xFFFF) + 60, 60, key);
    ProcessSlots().currentDiagram.elementCount = diagramCount();
}

std::vector<uint8_t> CalcFixture::element(int32_t key) { return FindByKey(15, 1, key); }
std::vector<uint8_t> CalcFixture::link(int32_t key) { return FindByKey(17, 0, key); }

// Reads whichever process is current at the call, which need not be processId_ once a test has
// switched.
std::vector<uint8_t> CalcFixture::processRecord() {
    std::vector<uint8_t> record(records::process_record::size.bytes, 0);
    ReadOpenProcessRecord(CurrentProcessId(), record.data());
    return record;
}

// Record 2 is bytes 106 to 158 of the table's memory, copied while it is locked; the result is
// empty when the lock yields no pointer.
std::vector<uint8_t> CalcFixture::diagramRecord(int32_t index) {
    const RepoTableEntry* t = FindRepoTable(kDiagramRecords);
    std::vector<uint8_t> out;
    if (auto* p = static_cast<const uint8_t*>(GlobalLock(t->records))) {
        out.assign(p + static_cast<size_t>(index) * kDiagramBytes, p + static_cast<size_t>(index + 1) * kDiagramBytes);
        GlobalUnlock(t->records);
    }
    return out;
}

int32_t CalcFixture::diagramCount() {
    const RepoTableEntry* t = FindRepoTable(kDiagramRecords);
    return t ? t->liveCount : 0;
}

// Needs 15 bytes from the offset on, so a record that was not found gives "<missing>" instead of a
// read past its end.
std::string CalcFixture::text(const std::vector<uint8_t>& record, size_t offset) {
    if (record.size() < offset + 15) return "<missing>";
    return std::string(reinterpret_cast<const char*>(record.data() + offset), strnlen(reinterpret_cast<const char*>(record.data() + offset), 14));
}
