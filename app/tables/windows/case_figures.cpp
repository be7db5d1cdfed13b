// One case record: the case's weight and branches, the critical-path times of the generated process
// in both duration modes, its element, link and assignment times, the resource costs spread over
// the organisation units and classification values, its counts and ratios, the calendar hours and
// the cost per case of the averaged process.
#include "app/tables/windows/case_figures.h"

#include "app/base/currency_reads.h"
#include "app/base/typed_value_operations.h"
#include "app/base/typed_value_text.h"
#include "app/calc/calendar/working_calendar.h"
#include "app/calc/process_calculation.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/tables/windows/report_kinds.h"
#include "app/tables/windows/sim_report_file.h"
#include "platform/win32/bytes.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// ComputeCaseFigures enters these before any figure is added, so they hold the first places in
// their classifications: three in the first, two in the second, three in the third. That leaves 7,
// 8 and 7 of the ten places for the organisation's own values.
const DefaultClassValue kDefaultClassValues[8] = {
    {1, 1, "Real Value Added"},   {1, 2, "Business Value Added"}, {1, 3, "No Value Added"},
    {2, 4, "Quality Control"},    {2, 5, "Not Quality Control"},  {3, 6, "Potential Workflow"},
    {3, 7, "Not Workflow"},       {3, 8, "Current Workflow"},
};

namespace {
namespace case_figure_steps {

namespace as = records::role_assignment_table;
namespace cv = records::classification_record;
namespace ou = records::org_unit_table;
constexpr int32_t kElementTable = 15;
constexpr int32_t kLinkTable = 17;
constexpr int32_t kAssignmentTable = 21;
constexpr int32_t kClassSetTable = 18;
constexpr int32_t kClassValueTable = 6;
constexpr int32_t kPhiUseTable = 16;
constexpr int32_t kPhiTypeTable = 11;
constexpr int32_t kCalendarTable = 8;

// Value groups of the case record.
constexpr size_t kTypeTwoCost = 10706, kResourceCost = 10719;
constexpr size_t kPathElapsed = 10732, kPathWorking = 10741;
constexpr size_t kFlaggedTime = 10750, kFlaggedExternal = 10759, kFlaggedLinks = 10768, kFlaggedTaskDifference = 10777,
                 kFlaggedTaskFirst = 10786, kFlaggedTaskSecond = 10795, kTypeTwoTime = 10804, kAssignmentTime = 10813,
                 kAllTime = 10822, kExternalTime = 10831, kLinkTime = 10840, kTaskDifference = 10849,
                 kTaskTime = 10858, kTaskWork = 10867;
// The groups that ComputeCaseFigures prepares before anything is added. StoreMinutes reads unit
// and calendar from its target, so a new duration group must be listed here, or its sums would be
// kept in unit 0 on calendar key 0.
constexpr size_t kDurationSlots[] = {kPathElapsed,    kPathWorking,     kFlaggedTime,          kFlaggedExternal,
                                     kFlaggedLinks,   kFlaggedTaskDifference, kFlaggedTaskFirst, kFlaggedTaskSecond,
                                     kTypeTwoTime,    kAssignmentTime,  kAllTime,              kExternalTime,
                                     kLinkTime,       kTaskDifference,  kTaskTime,             kTaskWork};
constexpr size_t kTypeTwoRatio = 278, kFlaggedWorkRatio = 282, kTasksPerCost = 286;
constexpr size_t kPhiTypeCounts = 306, kClassSetCount = 314, kCostSign = 319, kCostPerCaseChar = 324,
                 kTotalCostChar = 325;
// An entry begins with a four-byte id and a 36-byte name, so its time is at 40, and the 9-byte
// duration puts its cost at 49.
constexpr size_t kEntryTime = 40, kEntryCost = 49;  // within a unit or classification entry
constexpr int32_t kClassValuesPerClass = 10;

void ResetDuration(uint8_t* d) { MakeDuration(d, 0, kReportDurationUnit, 1); }

// Calendar records by key for one case, read once each.
std::map<int32_t, std::vector<uint8_t>>& CalendarCache() {
    static std::map<int32_t, std::vector<uint8_t>> cache;
    return cache;
}
// The key is written into the zeroed buffer before the read, which uses it to find the calendar.
// The returned pointer stays valid while further calendars are added, since a map does not move
// its nodes, but it ends with the next clear.
const uint8_t* CalendarOf(int32_t key) {
    auto [it, added] = CalendarCache().try_emplace(key, kCalendarBytes, 0);
    if (added) {
        bytes::store_i32(it->second.data(), 0, key);
        ReadCalendarOrFirst(it->second.data());
    }
    return it->second.data();
}
// A duration in working minutes through its calendar.
long double Minutes(const uint8_t* d) {
    return TypedDurationToMinutes(bytes::load_f32(d, 0), d[4], CalendarOf(bytes::load_i32(d, 5)));
}
// Minutes into a value group, in the group's own unit and calendar: the figures keep the report
// unit whatever the organisation's preferred unit is.
void StoreMinutes(uint8_t* d, long double minutes) {
    bytes::store_f32(d, 0, static_cast<float>(MinutesToLagUnit(minutes, d[4], CalendarOf(bytes::load_i32(d, 5)))));
}
// Both operands pass through minutes, each on its own calendar, so durations in different units
// can be added. The sum may be an operand and the target at once, because both values are read
// before the store.
void AddDuration(uint8_t* sum, const uint8_t* d) { StoreMinutes(sum, Minutes(sum) + Minutes(d)); }
void SubtractDurations(uint8_t* out, const uint8_t* a, const uint8_t* b) { StoreMinutes(out, Minutes(a) - Minutes(b)); }
// A zero divisor gives 0 instead of dividing.
float DurationRatio(const uint8_t* a, const uint8_t* b) {
    const long double divisor = Minutes(b);
    return divisor == 0 ? 0.0f : static_cast<float>(Minutes(a) / divisor);
}
void AddMoney(uint8_t* sum, const uint8_t* money) { OperateAmountAmount(typed_operator::Add, sum, money, sum); }
// Accepts 0 and magnitudes between the two limits. Infinity and NaN fail the comparisons, so one
// bad figure cannot spoil a resource's running total.
bool InRange(float v) { return v == 0 || (std::fabs(v) > 5e-10f && std::fabs(v) < 2e9f); }

// Packed minutes (low 16 bits) and hours (high 16 bits) as hours.
float PackedHours(uint32_t packed) {
    return static_cast<float>(packed >> 16) + static_cast<float>(packed & 0xFFFF) / 60.0f;
}

// Days and a time of day in the report duration unit, through the report converters.
float InReportUnit(int32_t days, uint32_t timeOfDay) {
    // Keeps the two low bytes of the time in their places and drops the rest: 0x12341E08 becomes
    // 0x1E08.
    const auto hoursMinutes = static_cast<uint16_t>((timeOfDay & 0xFF) | (((timeOfDay >> 8) & 0xFF) << 8));
    const auto d = static_cast<float>(days);
    switch (kReportDurationUnit) {
    case 0: return DurationToWeeks(d, hoursMinutes);
    case 2: return DurationToHours(d, hoursMinutes);
    case 3: return DurationToMinutes(d, hoursMinutes);
    default: return DurationToDays(d, hoursMinutes);
    }
}

// The critical path of the current (case) process from the start, with the elapsed-time switch off
// (working durations, slot 10741) and on (elapsed, slot 10732). The calculation state the run
// changed is put back afterwards, so the current process's own mode and finish stay as they were.
void CriticalPathTimes(uint8_t* r, const std::string& start) {
    char stamp[kStampBytes] = {};
    // The copy stops one byte short of the zeroed buffer, so the text stays terminated however
    // long the start is.
    std::memcpy(stamp, start.data(), std::min<size_t>(start.size(), kStampBytes - 1));
    if (IsDateTextEmpty(stamp) != 0) return;
    CalculationState& state = CalculationValues();
    // The whole state is copied and restored around the trace, including on a trace that yields no
    // finish.
    const CalculationState before = state;
    char finishes[2][kStampBytes] = {};
    TraceFinishInBothModes(stamp, finishes[0], finishes[1]);
    state = before;
    for (int mode = 0; mode < 2; ++mode) {
        // A mode without a finish, or with a span of 0, keeps the zero duration set by
        // ResetDuration. Index 0 goes to kPathElapsed and index 1 to kPathWorking.
        if (finishes[mode][0] == 0) continue;
        int32_t days = 0;
        uint32_t timeOfDay = 0;
        ElapsedBetweenStamps(stamp, finishes[mode], &days, &timeOfDay);
        const float value = InReportUnit(days, timeOfDay);
        if (value == 0) continue;
        MakeDuration(r + (mode == 0 ? kPathElapsed : kPathWorking), value, kReportDurationUnit, 1);
    }
}

// A resource's rate (a 13-byte cost: value, currency, unit, calendar) and its cost per use.
struct ResourceRate {
    bool found = false;
    uint8_t cost[kCostBytes] = {};
    float useCost = 0;
    // A default-constructed rate returns calendar key 0. Assignments that are not of type 2 are
    // measured with such a rate.
    int32_t calendar() const { return bytes::load_i32(cost, 9); }
};

ResourceRate ReadRate(int32_t id) {
    ResourceRate rate;
    rate.found = ReadResourceRate(id, rate.cost, &rate.useCost);
    return rate;
}

// An assignment's time (on its resource's calendar) and cost, (time x rate + fixed cost) x quantity.
struct AssignmentFigures {
    uint8_t time[kDurationBytes] = {};      // time x quantity
    uint8_t ownTime[kDurationBytes] = {};   // the time as entered
    uint8_t cost[kAmountBytes] = {};
    float quantity = 0;
    bool costed = false;
};

// With an entered time of 2 and a quantity of 3, ownTime is 2 and time is 6. Both keep the
// assignment's unit but use the resource's calendar. Without a rate the cost stays zero and costed
// false, while the times are still filled.
AssignmentFigures FiguresOf(const uint8_t* a, const ResourceRate& rate) {
    AssignmentFigures f;
    f.quantity = bytes::load_f32(a, as::share.offset);
    const float time = bytes::load_f32(a, as::working_duration.offset);
    MakeDuration(f.ownTime, time, a[as::working_unit.offset], rate.calendar());
    MakeDuration(f.time, time * f.quantity, a[as::working_unit.offset], rate.calendar());
    if (!rate.found) return f;
    RoleAssignmentCost(a, rate.cost, rate.useCost, rate.calendar(), f.cost);
    f.costed = true;
    return f;
}

// Returns an empty name when the value is missing or its record too short; the entry is then kept
// under its id alone.
std::string ClassValueName(int32_t id) {
    std::vector<std::vector<uint8_t>> found;
    if (!FindRecordsLocked(kClassValueTable, cv::key_index, id, found) || found.empty() || found[0].size() < 41) return {};
    return bytes::load_trimmed(found[0].data(), cv::name.offset, 36);
}

class CaseRecord {
public:
    explicit CaseRecord(uint8_t* r) : r_(r) {}

    // Classification k (0-4): the entry with the value id, else the first free one named now;
    // null when all ten are taken by other values.
    uint8_t* classEntry(int32_t k, int32_t id, const std::string* name) {
        for (int32_t j = 0; j < kClassValuesPerClass; ++j) {
            uint8_t* e = r_ + sim_report::kClassEntries + k * sim_report::kClassBytes + j * sim_report::kUnitEntryBytes;
            const int32_t held = bytes::load_i32(e, 0);
            if (held == id) return e;
            if (held == 0) {
                bytes::store_i32(e, 0, id);
                bytes::store_text(e, 4, 36, name ? *name : ClassValueName(id));
                return e;
            }
        }
        return nullptr;
    }
    // The unit entry of the name, else the first free one; null when all 100 hold other names.
    uint8_t* unitEntry(int32_t id, const std::string& name) {
        for (int32_t j = 0; j < sim_report::kUnitEntryCount; ++j) {
            uint8_t* e = r_ + sim_report::kUnitEntries + j * sim_report::kUnitEntryBytes;
            const std::string held = bytes::load_text(e, 4, 36);
            if (!held.empty() && held == name) return e;
            if (held.empty() && bytes::load_i32(e, 0) == 0) {
                bytes::store_i32(e, 0, id);
                bytes::store_text(e, 4, 36, name);
                return e;
            }
        }
        return nullptr;
    }
    static void addTo(uint8_t* entry, const uint8_t* time, const uint8_t* cost) {
        // Null means the table was full. The amount is then left out of that breakdown, though
        // CostTask has already added it to kResourceCost, so the entries can add up to less than
        // the total.
        if (entry == nullptr) return;
        AddDuration(entry + kEntryTime, time);
        AddMoney(entry + kEntryCost, cost);
    }
    uint8_t* at(size_t offset) { return r_ + offset; }

private:
    uint8_t* r_;
};

// Step 7: the resource cost of one task's assignments, spread over the resources' weighted
// shares, the assignments' classification values and the task's organisation unit.
void CostTask(CaseRecord& rec, const uint8_t* task, float percent, std::vector<CaseResourceShare>& shares) {
    std::vector<std::vector<uint8_t>> assignments;
    FindRecordsLocked(kAssignmentTable, as::element_index, bytes::load_i32(task, 4), assignments);
    const int32_t unit = bytes::load_i32(task, 259);
    std::vector<std::vector<uint8_t>> units;
    if (unit != 0) FindRecordsLocked(ou::table.number, ou::key_index, unit, units);
    for (const auto& record : assignments) {
        if (record.size() < as::size.bytes) continue;
        const uint8_t* a = record.data();
        const int32_t resource = bytes::load_i32(a, as::role.offset);
        const ResourceRate rate = ReadRate(resource);
        const AssignmentFigures f = FiguresOf(a, rate);
        AddMoney(rec.at(kResourceCost), f.cost);
        for (CaseResourceShare& share : shares) {
            if (share.resourceId != resource) continue;
            uint8_t hours[kDurationBytes];
            // A zero duration in unit 2 on the resource's calendar is the target that makes
            // AddDuration convert the entered time, whatever its unit, before the weighting.
            MakeDuration(hours, 0, 2, rate.calendar());
            AddDuration(hours, f.ownTime);
            // The quantity is cut to its whole part: 4 hours at 25 percent with a quantity of 2.5
            // add 4 x 0.25 x 2 = 2 hours.
            const float time = bytes::load_f32(hours, 0) * percent * 0.01f * std::trunc(f.quantity);
            // The quantity does not appear here because f.cost already includes it. A cost of 200
            // at 25 percent adds 50.
            const float cost = bytes::load_f32(f.cost, 0) * percent * 0.01f;
            if (InRange(time)) share.time += time;
            if (InRange(cost)) share.cost += cost;
            break;
        }
        std::vector<std::vector<uint8_t>> sets;
        const int32_t setKey = bytes::load_i32(a, as::task_values.offset);
        if (setKey != 0 && FindRecordsLocked(kClassSetTable, 0, setKey, sets) && !sets.empty() && sets[0].size() >= 36) {
            for (uint32_t k = 0; k < 5; ++k) {
                const int32_t value =
                    bytes::load_i32(sets[0].data(), records::element_task_values_record::classification(k).offset);
                // Each of the five classifications gets the full time and cost, so these are
                // parallel views of the same amounts and must not be added together. A
                // classification without a value is passed over.
                if (value != 0) CaseRecord::addTo(rec.classEntry(static_cast<int32_t>(k), value, nullptr), f.ownTime, f.cost);
            }
        }
        for (const auto& u : units) {
            if (u.size() < ou::name.offset + ou::name.width) continue;
            CaseRecord::addTo(rec.unitEntry(unit, bytes::load_trimmed(u.data(), ou::name.offset, ou::name.width)), f.ownTime,
                              f.cost);
        }
    }
}

// Steps 3 and 7: the elements' counts and times, and the tasks' resource costs.
void ElementFigures(CaseRecord& rec, float percent, std::vector<CaseResourceShare>& shares) {
    std::vector<std::vector<uint8_t>> elements;
    CopyRecordsInIndexOrder(kElementTable, 5, elements);
    int32_t kinds[4] = {};
    for (const auto& record : elements) {
        // Byte 383, the flag, is the last one read, hence the minimum of 384.
        if (record.size() < 384) continue;
        const uint8_t* e = record.data();
        const uint8_t kind = e[350];
        const bool flagged = e[383] != 0;
        const int32_t calendar = bytes::load_i32(e, 268);
        uint8_t first[kDurationBytes], second[kDurationBytes];
        MakeDuration(first, bytes::load_f32(e, 263), e[267], calendar);
        MakeDuration(second, bytes::load_f32(e, 360), e[364], calendar);
        if (kind >= 1 && kind <= 4) ++kinds[kind - 1];
        // Counts each element of sufficient length whatever its kind. Kinds 1 and 2 also count as
        // task time and kind 3 as external time, but resource costs are taken for kind 1 alone.
        AddDuration(rec.at(kAllTime), first);
        if (kind == 1 || kind == 2) {
            AddDuration(rec.at(kTaskTime), first);
            AddDuration(rec.at(kTaskWork), second);
            if (flagged) {
                AddDuration(rec.at(kFlaggedTaskFirst), first);
                AddDuration(rec.at(kFlaggedTaskSecond), second);
            }
        }
        if (kind == 3) {
            AddDuration(rec.at(kExternalTime), first);
            if (flagged) AddDuration(rec.at(kFlaggedExternal), first);
        }
        if (kind == 1) CostTask(rec, e, percent, shares);
    }
    for (int k = 0; k < 4; ++k) bytes::store_i32(rec.at(0), static_cast<size_t>(sim_report::kTaskKindCounts + 4 * k), kinds[k]);
    // The differences are formed after the loop, once both of their sums are complete.
    SubtractDurations(rec.at(kFlaggedTaskDifference), rec.at(kFlaggedTaskFirst), rec.at(kFlaggedTaskSecond));
    SubtractDurations(rec.at(kTaskDifference), rec.at(kTaskTime), rec.at(kTaskWork));
    // One minus the difference over the first time equals second over first: with 10 and 4 the
    // difference is 6 and the ratio 0.4. Without flagged task time it stays 1.
    float ratio = 1;
    if (bytes::load_f32(rec.at(kFlaggedTaskFirst), 0) != 0)
        ratio = 1 - DurationRatio(rec.at(kFlaggedTaskDifference), rec.at(kFlaggedTaskFirst));
    bytes::store_f32(rec.at(0), kFlaggedWorkRatio, ratio);
}

// Step 4: the connector links' times, then the combined flagged time.
void LinkFigures(CaseRecord& rec) {
    WalkTableInIndexOrder(kLinkTable, 0, [&](const uint8_t* l) {
        uint8_t d[kDurationBytes];
        MakeDuration(d, bytes::load_f32(l, 35), l[39], bytes::load_i32(l, 56));
        AddDuration(rec.at(kLinkTime), d);
        AddDuration(rec.at(kAllTime), d);
        if (l[68] != 0) AddDuration(rec.at(kFlaggedLinks), d);
    });
    uint8_t* combined = rec.at(kFlaggedTime);
    AddDuration(combined, rec.at(kFlaggedLinks));
    AddDuration(combined, rec.at(kFlaggedTaskFirst));
    AddDuration(combined, rec.at(kFlaggedExternal));
}

// Step 5: every assignment's time x quantity; for type 2 also its time and cost.
void AssignmentFiguresOfCase(CaseRecord& rec) {
    std::vector<std::vector<uint8_t>> assignments;
    CopyRecordsInIndexOrder(kAssignmentTable, 0, assignments);
    for (const auto& record : assignments) {
        if (record.size() < as::size.bytes) continue;
        const uint8_t* a = record.data();
        const bool typeTwo = a[as::role_kind.offset] == 2;
        // The rate is read for type 2 alone; other assignments get an empty rate, which gives them
        // a time but no cost.
        const ResourceRate rate = typeTwo ? ReadRate(bytes::load_i32(a, as::role.offset)) : ResourceRate{};
        const AssignmentFigures f = FiguresOf(a, rate);
        AddDuration(rec.at(kAssignmentTime), f.time);
        if (!typeTwo) continue;
        AddDuration(rec.at(kTypeTwoTime), f.time);
        if (f.costed) AddMoney(rec.at(kTypeTwoCost), f.cost);
    }
}

// Step 6: the classification sets, and the phi uses by their phi type's flag (its byte 40 as
// stored: 0 or '0', 1 or '1').
void CountFigures(CaseRecord& rec) {
    int32_t sets = 0;
    WalkTableInIndexOrder(kClassSetTable, 0, [&](const uint8_t*) { ++sets; });
    bytes::store_i32(rec.at(0), kClassSetCount, sets);
    std::vector<std::vector<uint8_t>> uses;
    CopyRecordsInIndexOrder(kPhiUseTable, 0, uses);
    int32_t counts[2] = {};
    for (const auto& use : uses) {
        // The type's key is the four bytes at 70, hence the minimum of 74. A use whose type is
        // missing, or whose flag has another value, is counted on neither side.
        if (use.size() < 74) continue;
        std::vector<std::vector<uint8_t>> types;
        if (!FindRecordsLocked(kPhiTypeTable, 0, bytes::load_i32(use.data(), 70), types) || types.empty() ||
            types[0].size() < 41)
            continue;
        const uint8_t flag = types[0][40];
        if (flag == 0 || flag == '0') ++counts[0];
        else if (flag == 1 || flag == '1') ++counts[1];
    }
    bytes::store_i32(rec.at(0), kPhiTypeCounts, counts[0]);
    bytes::store_i32(rec.at(0), kPhiTypeCounts + 4, counts[1]);
    uint8_t quotient[kAmountBytes] = {};
    // The quotient stays zero when there is no resource cost, so the ratio is then 0. Both costs
    // must be complete, which is why this step follows ElementFigures and AssignmentFiguresOfCase.
    if (bytes::load_f32(rec.at(kResourceCost), 0) != 0)
        OperateAmountAmount(typed_operator::Divide, rec.at(kTypeTwoCost), rec.at(kResourceCost), quotient);
    bytes::store_f32(rec.at(0), kTypeTwoRatio, bytes::load_f32(quotient, 0));
}

void StartTexts(uint8_t* r, const std::string& start) {
    bytes::store_text(r, sim_report::kStartText, 15, start);
    // The time is what follows the first eight characters: "ABCDEFGH1234" gives "1234". The length
    // test is needed because substr throws when the text is shorter than eight.
    bytes::store_text(r, sim_report::kStartTime, 15, start.size() > 8 ? start.substr(8) : std::string());
}

// (f550 + f531) x f476 % / V + (f536 + f526) / V with V the unsigned count at 559; 0 without one.
void CostPerCase(uint8_t* r, const uint8_t* process) {
    float cost = 0;
    int32_t currency = 0;
    if (process) {
        const uint32_t v = bytes::load_u32(process, 559);
        currency = bytes::load_i32(process, 555);
        if (v != 0) {
            const auto f = [&](size_t at) { return bytes::load_f32(process, at); };
            cost = (f(550) + f(531)) * (f(476) * 0.01f) / static_cast<float>(v) + (f(536) + f(526)) / static_cast<float>(v);
        }
    }
    bytes::store_f32(r, sim_report::kCaseCostPerCase, cost);
    bytes::store_i32(r, sim_report::kCaseCostPerCase + 4, currency);
    OperateAmountAmount(typed_operator::Add, r + sim_report::kCaseCostPerCase, r + kResourceCost, r + sim_report::kCaseTotalCost);
    char text[128] = {};
    FormatTypedValue(9, r + sim_report::kCaseCostPerCase, text, 0);
    // Just the first character of the formatted amount is kept. The buffer is zeroed before the
    // second use so that nothing of the first text can remain.
    r[kCostPerCaseChar] = static_cast<uint8_t>(text[0]);
    std::memset(text, 0, sizeof text);
    FormatTypedValue(9, r + sim_report::kCaseTotalCost, text, 0);
    r[kTotalCostChar] = static_cast<uint8_t>(text[0]);
}

// Step 8: every classification value and every function of the organisation has its entry.
void EnterOrganisationNames(CaseRecord& rec) {
    std::vector<std::vector<uint8_t>> values;
    CopyRecordsInIndexOrder(kClassValueTable, 0, values);
    for (const auto& v : values) {
        if (v.size() < 45 || v[0] != 2) continue;
        const int32_t k = bytes::load_i32(v.data(), cv::group.offset);
        // The stored groups count from 1 to 5 while classEntry counts from 0 to 4; anything else
        // would address bytes outside the classification block.
        if (k < 1 || k > 5) continue;
        const std::string name = bytes::load_trimmed(v.data(), cv::name.offset, 36);
        rec.classEntry(k - 1, bytes::load_i32(v.data(), cv::key.offset), &name);
    }
    std::vector<std::vector<uint8_t>> functions;
    FindRecordsLocked(ou::table.number, ou::kind_index, 2, functions);
    for (const auto& u : functions)
        if (u.size() >= ou::name.offset + ou::name.width)
            rec.unitEntry(bytes::load_i32(u.data(), ou::key.offset), bytes::load_trimmed(u.data(), ou::name.offset, ou::name.width));
}

}  // namespace case_figure_steps
}  // namespace

// Builds the record in memory and appends it in one write at the end. It adds to the time and cost
// already in resources rather than replacing them, and it leaves the case process selected, so the
// caller has to select its own again.
int32_t ComputeCaseFigures(HFILE file, const CaseFigureInput& in, std::vector<CaseResourceShare>& resources) {
    using namespace case_figure_steps;
    CalendarCache().clear();
    std::vector<uint8_t> record(sim_report::kRecordBytes, 0);
    uint8_t* r = record.data();
    CaseRecord rec(r);
    bytes::store_text(r, 0, 36, "Case " + std::to_string(in.caseIndex + 1));
    bytes::store_f32(r, sim_report::kPercent, in.percent);
    std::memcpy(r + sim_report::kColumns, in.branches, sizeof in.branches);
    for (size_t slot : kDurationSlots) ResetDuration(r + slot);
    for (int32_t j = 0; j < sim_report::kUnitEntryCount; ++j)
        ResetDuration(r + sim_report::kUnitEntries + j * sim_report::kUnitEntryBytes + kEntryTime);
    // Treats the five classifications as one run of 50 entries. This matches the addressing in
    // classEntry as long as kClassBytes equals ten entries.
    for (int32_t j = 0; j < 5 * kClassValuesPerClass; ++j)
        ResetDuration(r + sim_report::kClassEntries + j * sim_report::kUnitEntryBytes + kEntryTime);
    for (const DefaultClassValue& v : kDefaultClassValues) {
        const std::string name = v.name;
        rec.classEntry(v.classification - 1, v.valueId, &name);
    }

    // The start: the calculation's, else the averaged process's, else the case process's own.
    std::string start = in.startText;
    if (start.empty() && in.averagedProcess) start = bytes::load_text(in.averagedProcess, 496, 15);
    uint8_t caseProcess[734] = {};
    // The case process's record is read only when neither the input nor the averaged process gave
    // a start.
    if (start.empty() && ReadOpenProcessRecord(in.caseProcessId, caseProcess) == 0)
        start = bytes::load_text(caseProcess, 496, 15);
    StartTexts(r, start);

    // The generated process's own tables; a process that cannot be selected leaves its figures 0.
    if (SelectCurrentProcess(in.caseProcessId) == 0) {
        CriticalPathTimes(r, start);
        ElementFigures(rec, in.percent, resources);
        LinkFigures(rec);
        AssignmentFiguresOfCase(rec);
        CountFigures(rec);
    }
    CostPerCase(r, in.averagedProcess);
    uint8_t currency[69] = {};
    // The sign follows the currency stored with the resource cost, four bytes into that group, so
    // it is looked up after the costs are in.
    bytes::store_i32(currency, 0, bytes::load_i32(r, kResourceCost + 4));
    ReadCurrencyOrDefault(currency);
    std::string sign = bytes::load_text(currency, 40, 5).substr(0, 4);
    while (!sign.empty() && sign.back() == ' ') sign.pop_back();
    bytes::store_text(r, kCostSign, 5, sign);
    EnterOrganisationNames(rec);
    std::vector<std::vector<uint8_t>> calendars;
    // Calendar 1 is the one the report's own durations are reset to. The two packed values end at
    // byte 312; without such a record both hour fields stay 0.
    if (FindRecordsLocked(case_figure_steps::kCalendarTable, 0, 1, calendars) && !calendars.empty() && calendars[0].size() >= 312) {
        bytes::store_f32(r, sim_report::kCalendarHours1, PackedHours(bytes::load_u32(calendars[0].data(), 304)));
        bytes::store_f32(r, sim_report::kCalendarHours2, PackedHours(bytes::load_u32(calendars[0].data(), 308)));
    }
    const float typeTwoCost = bytes::load_f32(r, kTypeTwoCost);
    // The first of the four kind counts, the kind 1 elements, is divided by the type 2 cost: 12
    // elements at a cost of 600 give 0.02. A zero cost leaves the field 0.
    if (typeTwoCost != 0) bytes::store_f32(r, kTasksPerCost, static_cast<float>(bytes::load_i32(r, sim_report::kTaskKindCounts)) / typeTwoCost);
    AppendSimReportRecord(file, r);
    return 0;
}
