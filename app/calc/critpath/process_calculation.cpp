// The summary figures of the current process in its process record: sums of durations, counts of
// elements, hand-offs between functions, the cost of the role assignments, and the lead times
// from the process start to the finish of the critical path in both duration modes.
#include "app/calc/calendar/working_calendar.h"
#include "app/calc/process_calculation.h"

#include "app/base/org_values.h"
#include "app/base/typed_value_operations.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/tables/chart_data.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/process_records.h"

#include <cstring>
#include <vector>

namespace {

namespace el = records::element_record;
namespace ra = records::role_assignment_table;
namespace rs = records::resource_table;
namespace pr = records::process_record;

// Duration figures of the process record: a float value, a unit byte (and, while summing, the
// calendar of the 9-byte typed duration).
enum DurationFigure { kElapsedLead, kWorkingLead, kElapsedSum, kWorkingSum, kAssignmentSum, kExternalElapsed,
                      kExternalWorking, kDurationFigures };
// The offsets follow the order of DurationFigure and step by 5, because a figure takes a four-byte
// float and its unit byte: the elapsed lead time fills 381 to 385 and the working one starts at
// 386. A change to the enum needs the same change here.
constexpr uint32_t kDurationOffsets[kDurationFigures] = {381, 386, 391, 396, 401, 406, 411};
enum CountFigure { kInternalHandOffs, kTasks, kDecisions, kExternalProcesses, kExternalHandOffs, kProcessElements,
                   kPhiUses, kAssignments, kCountFigures };
// Indexed by CountFigure in the same way, with four-byte integers: kTasks is 1, so the task count
// is at 420.
constexpr uint32_t kCountOffsets[kCountFigures] = {416, 420, 424, 428, 432, 436, 440, 444};
// One calendar serves all the duration figures of the record, as their five-byte slots have no
// room for one each.
constexpr uint32_t kFigureCalendar = 377;
constexpr uint32_t kFirstKeptFigure = 468;
constexpr uint32_t kSecondKeptFigure = 480;
// The value lies at 484 and the currency four bytes on, and the two are copied as one amount.
constexpr uint32_t kTotalCost = 484;
constexpr uint32_t kCostCurrency = 488;
constexpr uint8_t kTaskKind = 1;
constexpr uint8_t kExternalProcessKind = 3;
constexpr uint8_t kProcessKind = 4;
constexpr uint8_t kEntityKind = 5;
constexpr uint8_t kDecisionElementKind = 8;
// Starting value of the previous function in the hand-off count, so the first function met counts
// as a hand-off too unless its key is this number.
constexpr int32_t kNoFunction = 9999;
constexpr uint32_t kPhiUseTable = 16;

// Everything starts at zero, so a figure that a calculation does not reach is written to the
// record as zero.
struct CalculationResults {
    int32_t calendar = 0;
    uint8_t durations[kDurationFigures][kDurationBytes] = {};
    int32_t counts[kCountFigures] = {};
    // Both kept figures are filled from the stored record alone; no sum or trace here changes
    // them.
    int32_t firstKeptFigure = 0;
    int32_t secondKeptFigure = 0;
    uint8_t cost[kAmountBytes] = {};
};

// Adds to a running sum that the first value starts.
void AddToSum(uint8_t* sum, bool& started, const uint8_t* duration) {
    // The first duration is copied whole because the zeroed sum has no unit or calendar of its
    // own; later values are added to a sum that already carries them.
    if (!started) {
        std::memcpy(sum, duration, kDurationBytes);
        started = true;
    } else {
        OperateDurationDuration(typed_operator::Add, sum, duration, sum);
    }
}

// False when there is no current process or its record cannot be read; callers must not use the
// buffer then.
bool ReadCurrentProcessRecord(uint8_t* record) {
    const int32_t id = CurrentProcessId();
    return id != 0 && ReadOpenProcessRecord(id, record) == 0;
}

// Leaves the results as they were when the record cannot be read, which for a new object means
// zeros. The durations get calendar 0 because the record keeps the calendar once, apart from them.
void ReadStoredCalculation(CalculationResults& r) {
    uint8_t record[pr::size.bytes] = {};
    if (!ReadCurrentProcessRecord(record)) return;
    r.calendar = bytes::load_i32(record, kFigureCalendar);
    for (int f = 0; f < kDurationFigures; ++f)
        MakeDuration(r.durations[f], bytes::load_f32(record, kDurationOffsets[f]), record[kDurationOffsets[f] + 4], 0);
    for (int c = 0; c < kCountFigures; ++c) r.counts[c] = bytes::load_i32(record, kCountOffsets[c]);
    r.firstKeptFigure = bytes::load_i32(record, kFirstKeptFigure);
    r.secondKeptFigure = bytes::load_i32(record, kSecondKeptFigure);
    std::memcpy(r.cost, record + kTotalCost, kAmountBytes);
}

void StoreCalculationResults(const CalculationResults& r) {
    // The record is read again before the figures are put in, so that the fields around them go
    // back unchanged. Without a readable record nothing is written.
    uint8_t record[pr::size.bytes] = {};
    if (!ReadCurrentProcessRecord(record)) return;
    bytes::store_i32(record, kFigureCalendar, r.calendar);
    for (int f = 0; f < kDurationFigures; ++f) {
        bytes::store_f32(record, kDurationOffsets[f], bytes::load_f32(r.durations[f], 0));
        // Only value and unit are stored; the calendar in bytes 5 to 8 of the typed duration would
        // run into the next figure.
        record[kDurationOffsets[f] + 4] = r.durations[f][4];
    }
    for (int c = 0; c < kCountFigures; ++c) bytes::store_i32(record, kCountOffsets[c], r.counts[c]);
    bytes::store_i32(record, kFirstKeptFigure, r.firstKeptFigure);
    bytes::store_i32(record, kSecondKeptFigure, r.secondKeptFigure);
    std::memcpy(record + kTotalCost, r.cost, kAmountBytes);
    WriteOpenProcessRecord(CurrentProcessId(), record);
}

void SumElementDurations(CalculationResults& r) {
    uint8_t process[pr::size.bytes] = {};
    // An unreadable record gives kind 0, which switches off the exception for process elements in
    // the hand-off count below.
    const uint8_t processKind = ReadCurrentProcessRecord(process) ? process[pr::process_kind.offset] : 0;
    bool elapsedStarted = false, workingStarted = false, externalElapsedStarted = false,
         externalWorkingStarted = false;
    bool first = true, oneCalendar = true;
    int32_t calendar = 0;
    int32_t previousFunction = kNoFunction;
    // The hand-off counts depend on this walk order, since an element's function is compared with
    // the last one counted; another index would give other counts.
    WalkTableInIndexOrder(el::table.number, el::unit_index, [&](const uint8_t* e) {
        const uint8_t kind = e[el::kind.offset];
        const int32_t elementCalendar = bytes::load_i32(e, el::calendar.offset);
        // The first element sets the calendar to compare with, and a single different one later is
        // enough to rule out a common calendar.
        if (first) calendar = elementCalendar;
        else if (elementCalendar != calendar) oneCalendar = false;
        first = false;
        uint8_t elapsed[kDurationBytes], working[kDurationBytes];
        MakeDuration(elapsed, bytes::load_f32(e, el::elapsed_duration.offset), e[el::elapsed_unit.offset], elementCalendar);
        MakeDuration(working, bytes::load_f32(e, el::working_duration.offset), e[el::working_unit.offset], elementCalendar);
        AddToSum(r.durations[kElapsedSum], elapsedStarted, elapsed);
        AddToSum(r.durations[kWorkingSum], workingStarted, working);
        if (kind == kTaskKind) ++r.counts[kTasks];
        if (kind == kProcessKind) ++r.counts[kProcessElements];
        if (kind == kDecisionElementKind) ++r.counts[kDecisions];
        if (kind == kExternalProcessKind) {
            ++r.counts[kExternalProcesses];
            AddToSum(r.durations[kExternalElapsed], externalElapsedStarted, elapsed);
            AddToSum(r.durations[kExternalWorking], externalWorkingStarted, working);
        }
        // Both kinds of hand-off share previousFunction. Tasks with the functions 5, 5, 7 give two
        // internal hand-offs (9999 to 5, then 5 to 7), and an external process with function 7
        // after them adds none.
        const int32_t function = bytes::load_i32(e, el::unit.offset);
        if (kind == kExternalProcessKind || kind == kEntityKind) {
            // Function 0 counts as a change here, whereas the internal branch passes over elements
            // without a function.
            if (function != previousFunction) {
                ++r.counts[kExternalHandOffs];
                previousFunction = function;
            }
        } else if (function != 0 && function != previousFunction && !(processKind == 1 && kind == kProcessKind)) {
            ++r.counts[kInternalHandOffs];
            previousFunction = function;
        }
    });
    // With no elements, or with elements on different calendars, the organisation's current
    // calendar stands for the whole sum.
    r.calendar = !first && oneCalendar ? calendar : OrgValues().currentCalendar;
}

// An assignment raises the count whatever its duration. Its working time is labelled with the
// organisation's current calendar, not with that of its element or resource.
void SumRoleAssignmentTimes(CalculationResults& r) {
    bool started = false;
    WalkTableInIndexOrder(ra::table.number, ra::key_index, [&](const uint8_t* a) {
        ++r.counts[kAssignments];
        uint8_t duration[kDurationBytes];
        MakeDuration(duration, bytes::load_f32(a, ra::working_duration.offset), a[ra::working_unit.offset],
                     OrgValues().currentCalendar);
        AddToSum(r.durations[kAssignmentSum], started, duration);
    });
}

// The count comes from the reply to one table request instead of a walk. It stays 0 when the lock
// or the request fails, and the lock is given back whether or not the request succeeded.
void CountPhiUses(CalculationResults& r) {
    const int32_t lock = LockRepoTable(kPhiUseTable, 0);
    if (lock == repo_lock::Failed) return;
    const RepoReply reply = RunRepoRequest(repo_op::Access, kPhiUseTable, 0, 0, nullptr);
    if (reply.status == repo_status::Ok) r.counts[kPhiUses] = reply.count;
    ReleaseRepoTable(lock, kPhiUseTable, 0);
}

// Adds the cost of a role assignment to the total (an 8-byte amount), which takes the currency of
// the assignment's resource when `takeCurrency`; false when the resource is missing.
bool AddRoleAssignmentCost(const uint8_t* a, bool takeCurrency, uint8_t* total) {
    uint8_t rate[kCostBytes] = {};
    float useCost = 0.0f;
    // The rate is read before the total is touched, so a missing resource leaves the total exactly
    // as it was.
    if (!ReadResourceRate(bytes::load_i32(a, ra::role.offset), rate, &useCost)) return false;
    // The currency goes in before the addition, so that the empty total already has one when the
    // first cost is added.
    if (takeCurrency) bytes::store_i32(total, 4, bytes::load_i32(rate, 4));
    uint8_t cost[kAmountBytes] = {};
    RoleAssignmentCost(a, rate, useCost, 0, cost);
    OperateAmountAmount(typed_operator::Add, total, cost, total);
    return true;
}

void SumRoleAssignmentCosts(CalculationResults& r) {
    std::vector<std::vector<uint8_t>> assignments;
    // The assignments are copied out first, so the resource table is locked and searched for each
    // cost after the assignment walk has ended.
    CopyRecordsInIndexOrder(ra::table.number, ra::key_index, assignments);
    for (size_t i = 0; i < assignments.size(); ++i) AddRoleAssignmentCost(assignments[i].data(), i == 0, r.cost);
}

// An element's work cost: its role assignments' costs as the calculation sums them.
bool ElementWorkCost(int32_t elementKey, uint8_t* amount) {
    std::vector<std::vector<uint8_t>> assignments;
    // A failed lookup leaves the amount untouched; from here on it is cleared, even if no
    // assignment can be costed.
    if (!FindRecordsLocked(ra::table.number, ra::element_index, elementKey, assignments)) return false;
    std::memset(amount, 0, kAmountBytes);
    // Turns true only once a cost has been added, so the currency comes from the first assignment
    // whose resource is found, not simply from the first record.
    bool any = false;
    for (const auto& a : assignments)
        if (a.size() >= ra::size.bytes && AddRoleAssignmentCost(a.data(), !any, amount)) any = true;
    return any;
}

// The quick charts of the work cost read it from here.
[[maybe_unused]] const bool kWorkCostInstalled = (SetElementWorkCostReader(ElementWorkCost), true);

// The elapsed time from start to finish in the preferred duration unit (seconds left out).
void LeadTimeBetween(const char* start, const char* finish, uint8_t* duration) {
    int32_t days = 0;
    uint32_t time = 0;
    ElapsedBetweenStamps(start, finish, &days, &time);
    // The time packs hours in the low byte and minutes in the next one: 0x1E08 is 8 hours 30
    // minutes.
    const double hours = time & 0xFF;
    const double minutes = (time >> 8) & 0xFF;
    double value = 0.0;
    uint8_t unit = static_cast<uint8_t>(OrgValues().durationUnit);
    // Days here are 24 hours and weeks 7 days, with no regard to working time. A span of 3 days 12
    // hours gives 0.5 weeks, 84 hours, 5040 minutes or 3.5 days.
    switch (unit) {
    case duration_unit::Weeks: value = (days + (hours + minutes / 60.0) / 24.0) / 7.0; break;
    case duration_unit::Hours: value = days * 24.0 + hours + minutes / 60.0; break;
    case duration_unit::Minutes: value = days * 1440.0 + hours * 60.0 + minutes; break;
    default:
        value = days + hours / 24.0 + minutes / 1440.0;
        // Any other preference falls back to days, and the unit byte is changed with it so that it
        // matches the value.
        unit = duration_unit::Days;
        break;
    }
    MakeDuration(duration, static_cast<float>(value), unit, 0);
}

// Fills both lead times, and leaves the shared calculation state in the process's own duration
// mode. Without a process start it returns early and the lead times stay as the caller set them.
void CalculateTimes(CalculationResults& r) {
    CalculationState& values = CalculationValues();
    char start[kStampBytes] = {};
    uint8_t ownMode = 0;
    if (GetProcessStartStamp(start, &ownMode) != 0) return;
    // ComputeLeadTime later takes its start from this shared field, not from the process.
    std::memcpy(values.currentProcessStart, start, kStampBytes);
    char finishes[2][kStampBytes] = {};
    TraceFinishInBothModes(start, finishes[0], finishes[1]);
    for (int mode = 0; mode < 2; ++mode) {
        uint8_t* lead = r.durations[mode == 0 ? kElapsedLead : kWorkingLead];
        MakeDuration(lead, 0.0f, 0, 0);
        // A graph that cannot be built yields no finish: the lead time stays 0.
        if (finishes[mode][0] != 0) LeadTimeBetween(start, finishes[mode], lead);
    }
    // The double trace ends in working mode, so the process's own mode is put back. If that is the
    // elapsed mode, the path is traced once more, because the shared results still belong to the
    // working run.
    values.durationMode = ownMode;
    if (ownMode == 0) TraceCriticalPath(start, 0);
}

}  // namespace

// Lays out the nine bytes of a typed duration: value in 0 to 3, unit in 4, calendar in 5 to 8.
void MakeDuration(uint8_t* duration, float value, uint8_t unit, int32_t calendar) {
    bytes::store_f32(duration, 0, value);
    duration[4] = unit;
    bytes::store_i32(duration, 5, calendar);
}

bool ReadResourceRate(int32_t resource, uint8_t* rate, float* useCost) {
    const int32_t lock = LockRepoTable(rs::table.number, rs::key_index);
    if (lock == repo_lock::Failed) return false;
    std::vector<uint8_t> record;
    // A record shorter than the table's size counts as missing, which keeps the field reads below
    // inside the buffer.
    const bool found = FindFirstRecord(rs::table.number, rs::key_index, &resource, record) == repo_status::Ok &&
                       record.size() >= rs::size.bytes;
    // Released before the result is tested, so both outcomes give the lock back; the record is a
    // local copy and stays readable.
    ReleaseRepoTable(lock, rs::table.number, rs::key_index);
    if (!found) return false;
    // The rate is laid out as value at 0, currency at 4, the unit the cost applies to at 8 and
    // calendar at 9. It is written only when the resource was found.
    bytes::store_f32(rate, 0, bytes::load_f32(record.data(), rs::standard_cost.offset));
    bytes::store_i32(rate, 4, bytes::load_i32(record.data(), rs::currency.offset));
    rate[8] = record[rs::standard_cost_unit.offset];
    bytes::store_i32(rate, 9, bytes::load_i32(record.data(), rs::calendar.offset));
    *useCost = bytes::load_f32(record.data(), rs::unit_cost.offset);
    return true;
}

void RoleAssignmentCost(const uint8_t* assignment, const uint8_t* rate, float useCost, int32_t calendar, uint8_t* cost) {
    uint8_t duration[kDurationBytes];
    MakeDuration(duration, bytes::load_f32(assignment, ra::working_duration.offset), assignment[ra::working_unit.offset],
                 calendar);
    OperateDurationCost(typed_operator::Multiply, duration, rate, cost);
    const float share = bytes::load_f32(assignment, ra::share.offset);
    // The cost per use is scaled by the share along with the time cost: 10 hours at 50 an hour
    // plus 20 per use, at a share of 0.5, cost (500 + 20) * 0.5 = 260. Only the value is
    // rewritten, so the currency stays.
    bytes::store_f32(cost, 0, (bytes::load_f32(cost, 0) + useCost) * share);
}

void TraceFinishInBothModes(const char* startStamp, char elapsedFinish[15], char workingFinish[15]) {
    CalculationState& values = CalculationValues();
    for (uint8_t mode : {uint8_t{0}, uint8_t{1}}) {
        // TraceCriticalPath is not handed a mode, so it is set in the shared state before each
        // run. Afterwards that state holds mode 1 and the working results, and a caller that needs
        // the former mode must restore it.
        values.durationMode = mode;
        char* finish = mode == 0 ? elapsedFinish : workingFinish;
        // A run whose graph cannot be built clears the finish.
        if (TraceCriticalPath(startStamp, 0) == 0) std::memcpy(finish, values.projectFinish, sizeof values.projectFinish);
        else std::memset(finish, 0, sizeof values.projectFinish);
    }
}

// Returns 1 when there is no current process and 0 otherwise. The kind decides which figures are
// worked out anew and which are carried over from the record.
int32_t CalculateProcess(int32_t kind) {
    if (CurrentProcessId() == 0) return 1;
    CalculationResults r;
    if (kind == calculation_kind::TimesOnly) {
        // Starting from the stored figures lets the sums, counts and costs go back unchanged. The
        // lead times are then cleared, so that a process without a start shows 0 and not an old
        // value.
        ReadStoredCalculation(r);
        MakeDuration(r.durations[kElapsedLead], 0.0f, 0, 0);
        MakeDuration(r.durations[kWorkingLead], 0.0f, 0, 0);
        CalculateTimes(r);
    } else if (kind == calculation_kind::CostsKeepingTimes) {
        // The stored figures go into an object of their own, because the counts are raised from
        // their present value and would otherwise be added to the old ones.
        CalculationResults stored;
        ReadStoredCalculation(stored);
        SumRoleAssignmentTimes(r);
        SumElementDurations(r);
        CountPhiUses(r);
        SumRoleAssignmentCosts(r);
        std::memcpy(r.durations[kElapsedLead], stored.durations[kElapsedLead], kDurationBytes);
        std::memcpy(r.durations[kWorkingLead], stored.durations[kWorkingLead], kDurationBytes);
    } else {
        SumRoleAssignmentTimes(r);
        SumElementDurations(r);
        CountPhiUses(r);
        CalculateTimes(r);
        SumRoleAssignmentCosts(r);
    }
    StoreCalculationResults(r);
    return 0;
}

// Writes the lead time of the current duration mode into the caller's record in memory. The start
// and the mode must already be set in the shared state; if the trace fails or gives no finish, the
// record comes back unchanged.
uint8_t* ComputeLeadTime(uint8_t* processRecord) {
    CalculationState& values = CalculationValues();
    char start[kStampBytes] = {};
    // The last byte is left out of the copy, so the stamp keeps its closing zero.
    std::memcpy(start, values.currentProcessStart, kStampBytes - 1);
    if (TraceCriticalPath(start, 0) != 0 || values.projectFinish[0] == 0) return processRecord;
    uint8_t lead[kDurationBytes] = {};
    LeadTimeBetween(start, values.projectFinish, lead);
    const uint32_t offset = values.durationMode == 0 ? kDurationOffsets[kElapsedLead] : kDurationOffsets[kWorkingLead];
    // Five bytes are value and unit; copying the calendar as well would overwrite the next figure.
    std::memcpy(processRecord + offset, lead, 5);
    return processRecord;
}

// Returns 0 when the record holds a positive lead time, 2 when the process has no start, and 1
// when the calculation gives no positive one. A figure already present is not calculated again.
int32_t LeadTimeToShow(uint8_t* processRecord, uint8_t mode) {
    const uint32_t offset = kDurationOffsets[mode == 0 ? kElapsedLead : kWorkingLead];
    if (bytes::load_f32(processRecord, offset) > 0.0f) return 0;
    char start[kStampBytes] = {};
    if (GetProcessStartStamp(start, nullptr) != 0) return 2;
    CalculationState& values = CalculationValues();
    // The whole state is copied and put back after the trace, since start, mode and results are
    // overwritten for this one figure and other users of the state must not notice.
    const CalculationState kept = values;
    std::memcpy(values.currentProcessStart, start, kStampBytes);
    values.durationMode = mode == 0 ? 0 : 1;
    ComputeLeadTime(processRecord);
    values = kept;
    return bytes::load_f32(processRecord, offset) > 0.0f ? 0 : 1;
}
