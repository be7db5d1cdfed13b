// What the resource requirements chart shows: how many of a resource the organisation units hold,
// the elements of the current process, and the hours the process's role assignments require of the
// resource in each clock hour, placed by the calculation's resource-load routines.
#include "app/tables/windows/resource_chart.h"

#include "app/calc/calendar/working_calendar.h"
#include "app/calc/critpath/resource_load.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

namespace allocation {
// Works out how much of a resource is available and how many hours its role assignments need.
// ComputeResourceRequirements clears the hour cell table it shares with the load routines, lets
// PlaceAssignment fill it from the stored assignments, copies it, has the original weighed, and
// pairs copy and original by position. Those steps depend on their order, because each one works
// on what the last left in the table. CountAvailableResources and ListProcessElementKeys only read
// the repository and do not touch that table.
constexpr int32_t kTable = 4;
constexpr int32_t kUnitIndex = 0;
constexpr int32_t kResourceIndex = 2;
constexpr size_t kResource = 8;
// A float at an odd offset, so it is read through bytes::load_f32 and not through a cast pointer.
constexpr size_t kQuantity = 17;
constexpr size_t kBytes = 41;
}  // namespace allocation

namespace assignment {
constexpr int32_t kTable = 21;
constexpr int32_t kRoleIndex = 3;
constexpr size_t kElement = 4;
constexpr size_t kShare = 17;
constexpr size_t kDuration = 21;
constexpr size_t kUnit = 25;
// Selects the routine in PlaceAssignment: 0 forward from the start, 1 backward from the finish, 2
// evenly between the two; other values place nothing.
constexpr size_t kLoadKind = 26;
// The shortest record accepted; checking it once covers the offsets above.
constexpr size_t kBytes = 47;
}  // namespace assignment

namespace employee {
constexpr int32_t kTable = 26;
constexpr size_t kKey = 0;
constexpr size_t kUnit = 40;
constexpr size_t kMainRole = 44;
constexpr int32_t kRoleTable = 27;
constexpr int32_t kRoleRoleIndex = 2;
constexpr size_t kRoleEmployee = 4;
constexpr size_t kRoleRole = 8;
constexpr size_t kRoleBytes = 32;
}  // namespace employee

constexpr int32_t kElementTable = 15;
constexpr int32_t kElementKeyIndex = 1;
constexpr size_t kElementKey = 4;

// The year is padded to four digits so that stamps sort as text in time order: 1999 with
// "0101000000" gives "19990101000000".
std::string YearStamp(int32_t year, const char* rest) {
    char text[kStampBytes + 8];
    std::snprintf(text, sizeof text, "%04d%s", static_cast<int>(year), rest);
    return text;
}

// Hours of one day and one week of the resource's calendar.
void CalendarDayAndWeekHours(int32_t resource, double* hoursPerDay, double* hoursPerWeek) {
    int32_t calendarKey = 0;
    if (GetResourceCalendarKey(resource, &calendarKey) != 0) return;
    WorkingCalendar& calendar = ResourceLoadCalendar();
    // This loads into the calendar object shared with the load routines, so it has to run after
    // the placing and weighing, as it does in ComputeResourceRequirements.
    calendar.Load(calendarKey);
    float day = 1.0f, week = 1.0f;
    uint8_t dayUnit = duration_unit::Days, weekUnit = duration_unit::Weeks;
    // The conversion overwrites its argument: one day goes in and its calendar hours come out.
    if (calendar.DurationToCalendarHours(calendar.key(), &day, &dayUnit) == 0 && day > 0) *hoursPerDay = day;
    if (calendar.DurationToCalendarHours(calendar.key(), &week, &weekUnit) == 0 && week > 0) *hoursPerWeek = week;
}

// Places one assignment's work in the hour cells when its element is scheduled inside the period
// and belongs to the unit.
void PlaceAssignment(const uint8_t* a, int32_t unit, const std::string& periodStart, const std::string& periodEnd) {
    int32_t elementUnit = 0, calendarKey = 0;
    char start[kStampBytes] = {}, finish[kStampBytes] = {};
    float taskDuration = 0;
    uint8_t taskUnit = 0;
    if (GetAssignmentTiming(bytes::load_i32(a, assignment::kElement), &elementUnit, &calendarKey, start, finish, &taskDuration, &taskUnit) != 0)
        return;
    if (IsDateTextEmpty(start) || IsDateTextEmpty(finish)) return;
    if (unit != -1 && elementUnit != unit) return;
    // Only elements wholly outside the period are dropped. With a period from 2001, one running
    // from December 2000 to January 2001 stays.
    if (std::strcmp(finish, periodStart.c_str()) < 0 || std::strcmp(start, periodEnd.c_str()) > 0) return;
    // An element that began earlier is treated as starting with the period, so the forward and
    // even spreads begin no sooner than the first year.
    if (std::strcmp(start, periodStart.c_str()) < 0) std::memcpy(start, periodStart.c_str(), kStampBytes);
    const float share = bytes::load_f32(a, assignment::kShare);
    const float duration = bytes::load_f32(a, assignment::kDuration);
    const uint8_t durationUnit = a[assignment::kUnit];
    switch (a[assignment::kLoadKind]) {
    case 0: SpreadLoadForward(start, periodStart.c_str(), duration, share, durationUnit, calendarKey); break;
    case 1: SpreadLoadBackward(finish, periodStart.c_str(), duration, share, durationUnit, calendarKey); break;
    case 2:
        SpreadLoadEvenly(start, finish, periodStart.c_str(), share, calendarKey, taskDuration, taskUnit, duration, durationUnit);
        break;
    default: break;
    }
}

// The employees who hold the role, as their main role or as one of their further roles, in the
// unit (-1: in any unit).
int32_t CountRoleHolders(int32_t role, int32_t unit) {
    std::map<int32_t, int32_t> unitOf;  // employee key -> unit
    std::set<int32_t> holders;
    {
        // The block ends the lock on the employee table before the role table is searched.
        RepoTableLock lock(employee::kTable, 0);
        if (lock.failed()) return 0;
        WalkLiveRecords(employee::kTable, [&](const uint8_t* e) {
            const int32_t key = bytes::load_i32(e, employee::kKey);
            unitOf[key] = bytes::load_i32(e, employee::kUnit);
            if (bytes::load_i32(e, employee::kMainRole) == role) holders.insert(key);
        });
    }
    std::vector<std::vector<uint8_t>> further;
    FindRecordsLocked(employee::kRoleTable, employee::kRoleRoleIndex, role, further);
    for (const auto& r : further)
        if (r.size() >= employee::kRoleBytes && bytes::load_i32(r.data(), employee::kRoleRole) == role)
            holders.insert(bytes::load_i32(r.data(), employee::kRoleEmployee));
    int32_t count = 0;
    for (int32_t key : holders) {
        const auto found = unitOf.find(key);
        // A holder whose key was not met in the employee walk has no unit entry and is not
        // counted, even for unit -1.
        if (found != unitOf.end() && (unit == -1 || found->second == unit)) ++count;
    }
    return count;
}

}  // namespace

// Returns -1 when the first search fails, which callers must tell apart from a count of 0.
int32_t CountAvailableResources(int32_t resource, int32_t unit) {
    std::vector<std::vector<uint8_t>> records;
    const int32_t index = unit == -1 ? allocation::kResourceIndex : allocation::kUnitIndex;
    if (!FindRecordsLocked(allocation::kTable, index, unit == -1 ? resource : unit, records)) return -1;
    int32_t count = 0;
    for (const auto& r : records) {
        // A search by unit returns the unit's allocations of other resources too, so the resource
        // is compared here.
        if (r.size() < allocation::kBytes || bytes::load_i32(r.data(), allocation::kResource) != resource) continue;
        const float quantity = bytes::load_f32(r.data(), allocation::kQuantity);
        // Each quantity is cut to a whole number before it is added: two records of 1.5 give 2,
        // not 3. Values that are not finite are left out because converting them to an integer is
        // undefined.
        if (std::isfinite(quantity)) count += static_cast<int32_t>(quantity);
    }
    // A role allocated to no unit at all is held by the employees who have it.
    std::vector<std::vector<uint8_t>> allocated;
    // For a single unit the resource's allocations everywhere are needed as well. If it is
    // allocated only to unit 5, asking for unit 3 must give 0 and not fall back to the employees.
    if (unit == -1) allocated.swap(records);
    else FindRecordsLocked(allocation::kTable, allocation::kResourceIndex, resource, allocated);
    return allocated.empty() ? CountRoleHolders(resource, unit) : count;
}

// Keys come in index order. Use them only when the result is true, since a failed lock or walk
// returns false.
bool ListProcessElementKeys(std::vector<int32_t>* keys) {
    keys->clear();
    RepoTableLock lock(kElementTable, kElementKeyIndex);
    if (lock.failed()) return false;
    return WalkIndex(kElementTable, kElementKeyIndex, [&](const uint8_t* r) { keys->push_back(bytes::load_i32(r, kElementKey)); }) == 0;
}

std::vector<RequirementRecord> ComputeResourceRequirements(int32_t firstYear, int32_t lastYear, int32_t resource, int32_t unit,
                                                           double* hoursPerDay, double* hoursPerWeek) {
    const std::string periodStart = YearStamp(firstYear, "0101000000");
    const std::string periodEnd = YearStamp(lastYear, "1231000000");
    // The table outlives this call, so load from an earlier calculation would otherwise be added
    // in.
    ResetHourCellTable();
    std::vector<std::vector<uint8_t>> assignments;
    FindRecordsLocked(assignment::kTable, assignment::kRoleIndex, resource, assignments);
    for (const auto& a : assignments)
        if (a.size() >= assignment::kBytes) PlaceAssignment(a.data(), unit, periodStart, periodEnd);
    // The hour each placement offered, before the resource's own calendar weighs it.
    std::vector<HourCell> cells = HourCellTable();
    WeighByRoleAvailability(resource, periodStart.c_str());
    // A reference to the live table, not a copy, so it must not be read after the reset below.
    const std::vector<HourCell>& weighed = HourCellTable();
    CalendarDayAndWeekHours(resource, hoursPerDay, hoursPerWeek);
    std::vector<RequirementRecord> records;
    records.reserve(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        const HourCell& c = cells[i];
        RequirementRecord r;
        r.cells[0] = c.hourIndex;
        r.cells[1] = c.dayIndex;
        r.cells[2] = c.weekIndex;
        r.cells[3] = c.monthIndex;
        r.cells[4] = c.quarterIndex - 1;  // the load counts quarters from 1, the time axis from 0
        r.cells[5] = c.yearIndex;
        r.required = c.load;
        r.workingHours = c.peakFraction;
        // Cells are matched by position, which relies on the weighing keeping their order; a cell
        // without a partner gets 0.
        r.fraction = i < weighed.size() ? weighed[i].peakFraction : 0.0f;
        records.push_back(r);
    }
    ResetHourCellTable();
    // The stable sort leaves records of the same hour in the order in which the table held them.
    std::stable_sort(records.begin(), records.end(),
                     [](const RequirementRecord& a, const RequirementRecord& b) { return a.cells[0] < b.cells[0]; });
    return records;
}
