// Cost figures of a process over tables 86, 64, 21 and 15 of the current process and the resource,
// unit, calendar and process records of the organisation. Money and durations are combined through
// the typed-value operations, so calendars and currencies are honoured the same way everywhere.
#include "app/objectpages/process/process_costs.h"

#include "app/base/number_input.h"
#include "app/base/org_values.h"
#include "app/base/typed_value_operations.h"
#include "app/calc/costs/process_cost_comparison.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"

#include <algorithm>
#include <cstring>

namespace {

namespace cost_record {
// The fields are packed without alignment (a float at 9 runs to 12, the next at 13 to 16), so they
// are read and written through the bytes helpers at these offsets and not through a struct or a
// cast pointer.
constexpr int32_t kTable = 86;
constexpr int32_t kRoleIndex = 1;
constexpr size_t kKey = 0;
constexpr size_t kResource = 4;
constexpr size_t kRoleKind = 8;
constexpr size_t kNumberRequired = 9;
constexpr size_t kBurden = 13;
constexpr size_t kPercentUsed = 18;
constexpr size_t kHoursPerYear = 22;
constexpr size_t kRecordKind = 26;
constexpr size_t kUnits = 27;
}  // namespace cost_record

constexpr int32_t kCostValueTable = 64;
constexpr int32_t kCostResourceTable = 3;
constexpr int32_t kCostUnitTable = 4;
constexpr int32_t kCostUnitResourceIndex = 2;
constexpr int32_t kCostRoleAssignmentTable = 21;
constexpr int32_t kCostAssignmentRoleIndex = 3;
constexpr int32_t kCostElementTable = 15;
constexpr int32_t kCostElementKeyIndex = 1;
constexpr int32_t kCostElementKindIndex = 20;
constexpr int32_t kCostProcessTable = 45;
// Percentages are kept as whole numbers, 100 for full use, which is why the products below carry a
// factor of 0.01.
constexpr float kCostFullUse = 100.0f;
constexpr int32_t kCostCalendarTable = 8;
constexpr int32_t kCostCurrencyTable = 5;

// The calendars and currencies that the typed-value operations look up, ready for a computation.
struct CostLookupTables {
    RepoTableLock calendars{kCostCalendarTable, 0};
    RepoTableLock currencies{kCostCurrencyTable, 0};
};

// Any value other than 0 counts as role usage, although records added here carry a 1.
bool IsRoleUsageRecord(const uint8_t* record) { return record[cost_record::kRecordKind] != 0; }

// A resource record by key; false when it cannot be found.
bool ReadCostResource(int32_t key, std::vector<uint8_t>& resource) {
    RepoTableLock lock(kCostResourceTable, 0);
    return !lock.failed() && FindFirstRecord(kCostResourceTable, 0, &key, resource) == repo_status::Ok;
}

// The resource's rate (41 amount, 55 currency, 45 unit, 59 calendar) as a 13-byte rate value.
void ResourceRateValue(const std::vector<uint8_t>& resource, float amount, uint8_t* rate) {
    bytes::store_f32(rate, 0, amount);
    bytes::store_i32(rate, 4, bytes::load_i32(resource.data(), 55));
    rate[8] = resource[45];
    bytes::store_i32(rate, 9, bytes::load_i32(resource.data(), 59));
}

// The role-usage records of the current process with the role (index 1 of table 86).
std::vector<std::vector<uint8_t>> RoleUsageRecordsOf(int32_t role) {
    std::vector<std::vector<uint8_t>> found;
    FindRecordsLocked(cost_record::kTable, cost_record::kRoleIndex, role, found);
    // A cost item of the same resource is the cost page's, never a role's usage.
    found.erase(std::remove_if(found.begin(), found.end(), [](const auto& r) { return !IsRoleUsageRecord(r.data()); }),
                found.end());
    return found;
}

int32_t WriteCostRecord(int32_t kind, const void* record) { return WriteRepoRecordLocked(kind, cost_record::kTable, record); }

// A 0 in either field means "not filled in yet" and is replaced by the yearly hours x or by 100
// percent. Values already there stay, so figures typed on the details page survive each
// recalculation.
void ApplyRoleUsageDefaults(uint8_t* record, float x) {
    if (bytes::load_f32(record, cost_record::kHoursPerYear) == 0.0f) bytes::store_f32(record, cost_record::kHoursPerYear, x);
    if (bytes::load_f32(record, cost_record::kPercentUsed) == 0.0f) bytes::store_f32(record, cost_record::kPercentUsed, kCostFullUse);
}

// Copies of every record of a process table in key order; the walk's status.
template <size_t N>
int32_t LoadProcessTableImages(int32_t table, std::vector<std::array<uint8_t, N>>& out) {
    // Cleared before the read, so a failed walk leaves an empty list and not the records of an
    // earlier load.
    out.clear();
    std::vector<std::vector<uint8_t>> copies;
    const int32_t status = CopyRecordsInIndexOrder(table, 0, copies);
    if (status != 0) return status;
    for (const auto& c : copies) {
        // The image starts zeroed and the copy stops at the shorter length: a 40-byte record in a
        // 54-byte image ends in 14 zero bytes, and a longer record is cut at N.
        std::array<uint8_t, N> image{};
        std::memcpy(image.data(), c.data(), std::min(c.size(), N));
        out.push_back(image);
    }
    return 0;
}

}  // namespace

// One instance, made on the first call. The capacity sum and the cost totals read this list and
// not table 86, so edits committed to it count in the figures before they are stored.
ProcessPageRecords& ProcessPageRecordState() {
    static ProcessPageRecords state;
    return state;
}

void ResetProcessPageRecordsForTest() { ProcessPageRecordState() = ProcessPageRecords{}; }

int32_t LoadProcessCostRecords() { return LoadProcessTableImages(cost_record::kTable, ProcessPageRecordState().costs); }

int32_t LoadProcessValueRecords() { return LoadProcessTableImages(kCostValueTable, ProcessPageRecordState().values); }

// The list stands for the whole table, cost items and role usage alike, so it must be loaded
// before it is stored: a record missing from it is deleted, and an empty list empties the table.
// With keys 1, 2 and 3 stored and 1, 3 and 0 listed, record 2 is deleted, 1 and 3 are updated and
// the last one is added under a new key. Writes made before a failing one are not taken back here.
int32_t StoreProcessCostRecords() {
    auto& listed = ProcessPageRecordState().costs;
    std::vector<std::vector<uint8_t>> stored;
    if (int32_t status = CopyRecordsInIndexOrder(cost_record::kTable, 0, stored); status != 0) return status;
    for (const auto& r : stored) {
        const int32_t key = bytes::load_i32(r.data(), cost_record::kKey);
        const bool kept = std::any_of(listed.begin(), listed.end(),
                                      [key](const CostRecordImage& l) { return bytes::load_i32(l.data(), 0) == key; });
        if (kept) continue;
        if (int32_t status = WriteCostRecord(repo_write::Delete, r.data()); status != 0) return status;
    }
    for (CostRecordImage& r : listed) {
        if (bytes::load_i32(r.data(), cost_record::kKey) != 0) {
            if (int32_t status = WriteCostRecord(repo_write::Update, r.data()); status != 0) return status;
            continue;
        }
        // The new key goes into the listed record itself, so a later store of the same list finds
        // it and updates the record instead of adding it a second time.
        bytes::store_i32(r.data(), cost_record::kKey, NextRepoKey(cost_record::kTable));
        if (int32_t status = WriteCostRecord(repo_write::Add, r.data()); status != 0) return status;
    }
    return 0;
}

// The one-time cost is the float at 196 of the resource. A cost of 500, 2 required and a burden of
// 25 add 500 × 2 × 25 × 0.01 = 250. A resource that cannot be found adds 0 and is not reported.
// Unlike AddRoleCostShare, this adds the plain number without a currency operation.
int32_t AddPercentCostShare(CostRecordImage item, float* total) {
    std::vector<uint8_t> resource;
    const float oneTime =
        ReadCostResource(bytes::load_i32(item.data(), cost_record::kResource), resource) ? bytes::load_f32(resource.data(), 196) : 0.0f;
    *total += oneTime * bytes::load_f32(item.data(), cost_record::kNumberRequired) * bytes::load_f32(item.data(), cost_record::kBurden) *
              0.01f;
    return 0;
}

// Cost per time divided by cases per time gives cost per case. With a rate of 60 per hour, 1
// required, a burden of 50 and a volume of 10 per hour, the scaled rate is 60 × 1 × 50 = 3000, the
// quotient 300 and the share, after the factor 0.01, 3 per case. A resource that cannot be found
// leaves the total as it is and still returns 0.
int32_t AddRoleCostShare(CostRecordImage item, float* total, float volume, int32_t volumeUnit) {
    std::vector<uint8_t> resource;
    if (!ReadCostResource(bytes::load_i32(item.data(), cost_record::kResource), resource)) return 0;
    CostLookupTables lookups;
    uint8_t rate[kCostBytes] = {};
    ResourceRateValue(resource,
                 bytes::load_f32(resource.data(), 41) * bytes::load_f32(item.data(), cost_record::kNumberRequired) *
                     bytes::load_f32(item.data(), cost_record::kBurden),
                 rate);
    uint8_t perVolume[kCostBytes] = {};
    // The divisor starts as a copy of the rate so that both operands have the same currency and
    // calendar. Only the amount and the unit are then replaced, by the volume and its unit, which
    // leaves the time units as the one difference the division has to settle.
    std::memcpy(perVolume, rate, kCostBytes);
    bytes::store_f32(perVolume, 0, volume);
    perVolume[8] = static_cast<uint8_t>(volumeUnit & 0xFF);
    uint8_t quotient[kCostBytes] = {};
    OperateCostCost(typed_operator::Divide, rate, perVolume, quotient);
    // The share is in the resource's currency; the total is kept in the current one.
    uint8_t share[kAmountBytes] = {};
    bytes::store_f32(share, 0, bytes::load_f32(quotient, 0) * 0.01f);
    bytes::store_i32(share, 4, bytes::load_i32(rate, 4));
    uint8_t sum[kAmountBytes] = {};
    // The running total is a bare float, so it is given the current currency here before the
    // share, which may be in another one, is added.
    bytes::store_f32(sum, 0, *total);
    bytes::store_i32(sum, 4, OrgValues().currentCurrency);
    OperateAmountAmount(typed_operator::Add, sum, share, sum);
    *total = bytes::load_f32(sum, 0);
    return 0;
}

float SumResourceUnits(int32_t resourceKey) {
    std::vector<std::vector<uint8_t>> units;
    // No match gives 0, so a resource without units adds nothing to the capacity.
    if (!FindRecordsLocked(kCostUnitTable, kCostUnitResourceIndex, resourceKey, units)) return 0.0f;
    float sum = 0.0f;
    for (const auto& u : units) sum += bytes::load_f32(u.data(), 17);
    return sum;
}

// Sets the result and does not add to it. A role with 2 units, 1600 hours per year and 50 percent
// used offers 2 × 1600 × 50 × 0.01 = 1600 hours. The units are summed afresh from table 4; the
// figure stored at byte 27 of the record is not used.
void SumRoleUsageCapacity(float* out) {
    float sum = 0.0f;
    for (const CostRecordImage& r : ProcessPageRecordState().costs) {
        if (!IsRoleUsageRecord(r.data())) continue;
        sum += SumResourceUnits(bytes::load_i32(r.data(), cost_record::kResource)) * bytes::load_f32(r.data(), cost_record::kHoursPerYear) *
               bytes::load_f32(r.data(), cost_record::kPercentUsed) * 0.01f;
    }
    *out = sum;
}

// Each listed role is followed to its assignments, and each assignment to its task, whose duration
// counts once as time and once as money. At 40 per hour and 5 per use, tasks of 1.5 and 0.5 hours
// give 2 hours and 60 + 5 + 20 + 5 = 90. Only bytes 0, 44 and 48 of the figures are written; the
// caller's other bytes stay.
void ComputeProcessCostTotals(uint8_t* figures) {
    OrgWorkingValues& values = OrgValues();
    const int8_t displayUnit = values.durationUnit;
    // The duration unit is shared by the whole program. It is changed for this computation and put
    // back on the last line, so a return added in between would leave the wrong unit behind.
    values.durationUnit = 2;
    CostLookupTables lookups;
    uint8_t processDuration[kDurationBytes] = {};
    bytes::store_i32(processDuration, 5, values.currentCalendar);
    uint8_t processAmount[kAmountBytes] = {};
    bytes::store_i32(processAmount, 4, values.currentCurrency);
    for (const CostRecordImage& r : ProcessPageRecordState().costs) {
        if (!IsRoleUsageRecord(r.data())) continue;
        const int32_t role = bytes::load_i32(r.data(), cost_record::kResource);
        std::vector<uint8_t> resource;
        uint8_t rate[kCostBytes] = {};
        // Defaults for a role whose resource cannot be found: the amount stays 0, so its tasks
        // cost nothing, but their durations still count, and the operations get a valid currency
        // and calendar.
        bytes::store_i32(rate, 4, values.currentCurrency);
        bytes::store_i32(rate, 9, values.currentCalendar);
        float perUse = 0.0f;
        if (ReadCostResource(role, resource)) {
            ResourceRateValue(resource, bytes::load_f32(resource.data(), 41), rate);
            perUse = bytes::load_f32(resource.data(), 51);
        }
        uint8_t roleDuration[kDurationBytes] = {};
        bytes::store_i32(roleDuration, 5, values.currentCalendar);
        uint8_t roleAmount[kAmountBytes] = {};
        bytes::store_i32(roleAmount, 4, values.currentCurrency);
        std::vector<std::vector<uint8_t>> assignments;
        FindRecordsLocked(kCostRoleAssignmentTable, kCostAssignmentRoleIndex, role, assignments);
        for (const auto& a : assignments) {
            const int32_t elementKey = bytes::load_i32(a.data(), 4);
            std::vector<uint8_t> element;
            uint8_t elementDuration[kDurationBytes] = {};
            {
                // The inner block ends this lock before the typed-value operations run. A task
                // that is not found keeps a zero duration.
                RepoTableLock lock(kCostElementTable, kCostElementKeyIndex);
                if (!lock.failed() && FindFirstRecord(kCostElementTable, kCostElementKeyIndex, &elementKey, element) == repo_status::Ok)
                    std::memcpy(elementDuration, element.data() + 263, kDurationBytes);
            }
            OperateDurationDuration(typed_operator::Add, roleDuration, elementDuration, roleDuration);
            uint8_t money[kAmountBytes] = {};
            OperateDurationCost(typed_operator::Multiply, elementDuration, rate, money);
            OperateAmountAmount(typed_operator::Add, roleAmount, money, roleAmount);
            // The cost per use is added once for each assignment, whatever the task's duration,
            // and in the currency of the resource's rate.
            uint8_t use[kAmountBytes] = {};
            bytes::store_f32(use, 0, perUse);
            bytes::store_i32(use, 4, bytes::load_i32(rate, 4));
            OperateAmountAmount(typed_operator::Add, roleAmount, use, roleAmount);
        }
        OperateDurationDuration(typed_operator::Add, processDuration, roleDuration, processDuration);
        OperateAmountAmount(typed_operator::Add, processAmount, roleAmount, processAmount);
    }
    // The calendar is the one recorded in the summed duration, as the sum may be expressed in a
    // unit whose length depends on it. Going through minutes makes the result hours whatever that
    // unit is.
    uint8_t calendar[kCalendarBytes] = {};
    bytes::store_i32(calendar, 0, bytes::load_i32(processDuration, 5));
    ReadCalendarOrFirst(calendar);
    const long double minutes =
        TypedDurationToMinutes(bytes::load_f32(processDuration, 0), processDuration[4], calendar);
    bytes::store_f32(figures, 0, static_cast<float>(minutes / 60.0L));
    bytes::store_f32(figures, 44, bytes::load_f32(processAmount, 0));
    bytes::store_i32(figures, 48, bytes::load_i32(processAmount, 4));
    values.durationUnit = displayUnit;
}

// The volume is turned into a rate per minute and that into a rate per unit 5, the year. Take 10
// cases per unit of 480 minutes and a calendar year of 120,000 working minutes: 10 / 480 × 120,000
// = 2500. A volume already per year is returned before any setting is touched.
float ProcessVolumePerYear(const uint8_t* header) {
    const float volume = bytes::load_f32(header, 326);
    const uint8_t unit = header[330];
    if (unit == 5) return volume;
    OrgWorkingValues& values = OrgValues();
    const int8_t displayUnit = values.durationUnit;
    // Changed for the conversion only and put back before the return, as in
    // ComputeProcessCostTotals.
    values.durationUnit = 5;
    CostLookupTables lookups;
    uint8_t calendar[kCalendarBytes] = {};
    bytes::store_i32(calendar, 0, values.currentCalendar);
    ReadCalendarOrFirst(calendar);
    const long double unitMinutes = TypedDurationToMinutes(1.0f, unit, calendar);
    // A unit that comes to no minutes gives a volume of 0, which avoids a division by zero.
    const float perYear =
        unitMinutes == 0.0L ? 0.0f : static_cast<float>(PerMinuteToLagUnit(volume / unitMinutes, 5, calendar));
    values.durationUnit = displayUnit;
    return perYear;
}

// For 1000 cases a year at 2 hours each and a capacity of 2500 hours, this is 1000 × 2 × 100 /
// 2500 = 80 percent. The capacity comes from the page list, so that list must hold the records of
// the same process as the header and figures.
float ProcessBurdenPercentage(const uint8_t* header, const uint8_t* figures) {
    const float needed = ProcessVolumePerYear(header) * bytes::load_f32(figures, 0) * 100.0f;
    float available = 0.0f;
    SumRoleUsageCapacity(&available);
    return IsOutOfFloatRange(available) ? needed : needed / available;
}

// Both results are added to, so the caller sets their starting values. A sub-process used by two
// tasks counts twice.
void SumSubProcessTotals(float* cost, float* costPerTask) {
    std::vector<std::vector<uint8_t>> elements;
    if (!FindRecordsLocked(kCostElementTable, kCostElementKindIndex, 4, elements)) return;
    for (const auto& e : elements) {
        int32_t id = bytes::load_i32(e.data(), 273);
        // An element without a linked sub-process has nothing to add.
        if (id == 0) continue;
        uint8_t record[734] = {};
        // The record of an open process comes first, since it may hold figures not yet in the
        // table; table 45 is read only when that fails. A shorter stored record leaves the rest of
        // the buffer as it was.
        if (ReadOpenProcessRecord(id, record) != 0) {
            std::vector<uint8_t> stored;
            RepoTableLock lock(kCostProcessTable, 0);
            if (lock.failed() || FindFirstRecord(kCostProcessTable, 0, &id, stored) != repo_status::Ok) continue;
            std::memcpy(record, stored.data(), std::min<size_t>(stored.size(), sizeof record));
        }
        const float processCost = bytes::load_f32(record, 484);
        const int32_t tasks = bytes::load_i32(record, 420);
        *cost += processCost;
        // A cost of 300 over 4 tasks adds 75. Without tasks the cost still counts in full, but
        // there is no cost per task to add.
        if (tasks != 0) *costPerTask += processCost / static_cast<float>(tasks);
    }
}

// The first pass gives each role assigned with kind 2 (byte 16) a usage record and refreshes those
// that exist; the second removes usage that no such assignment backs. Run it before
// MergeRoleUsageRecords: run afterwards, it would reset merged units to the resource's own and
// delete roles that only a sub-process brought in.
int32_t UpdateRoleUsageRecords(float x) {
    std::vector<std::vector<uint8_t>> assignments;
    if (int32_t status = CopyRecordsInIndexOrder(kCostRoleAssignmentTable, 0, assignments); status != 0) return 0;
    for (const auto& a : assignments) {
        const int32_t role = bytes::load_i32(a.data(), 12);
        // Looked up again for each assignment, so a role assigned to three tasks gets its record
        // at the first one and an update at the other two, not three records.
        std::vector<std::vector<uint8_t>> usage = RoleUsageRecordsOf(role);
        if (usage.empty()) {
            if (a[16] != 2) continue;
            CostRecordImage added{};
            bytes::store_i32(added.data(), cost_record::kKey, NextRepoKey(cost_record::kTable));
            bytes::store_i32(added.data(), cost_record::kResource, role);
            added[cost_record::kRoleKind] = 2;
            bytes::store_f32(added.data(), cost_record::kPercentUsed, kCostFullUse);
            bytes::store_f32(added.data(), cost_record::kHoursPerYear, x);
            added[cost_record::kRecordKind] = 1;
            bytes::store_f32(added.data(), cost_record::kUnits, SumResourceUnits(role));
            if (int32_t status = WriteCostRecord(repo_write::Add, added.data()); status != 0) return status;
            continue;
        }
        std::vector<uint8_t>& first = usage.front();
        // The units always follow table 4, while the hours and percentage are only filled in where
        // they are 0.
        bytes::store_f32(first.data(), cost_record::kUnits, SumResourceUnits(role));
        ApplyRoleUsageDefaults(first.data(), x);
        if (int32_t status = WriteCostRecord(repo_write::Update, first.data()); status != 0) return status;
    }
    // Read again because the first pass may have added records. The walk runs over copies, so
    // deleting from the table does not disturb it.
    std::vector<std::vector<uint8_t>> records;
    if (CopyRecordsInIndexOrder(cost_record::kTable, 0, records) != 0) return 0;
    for (const auto& r : records) {
        if (!IsRoleUsageRecord(r.data())) continue;
        std::vector<std::vector<uint8_t>> roleAssignments;
        FindRecordsLocked(kCostRoleAssignmentTable, kCostAssignmentRoleIndex, bytes::load_i32(r.data(), cost_record::kResource),
                          roleAssignments);
        // The role's first assignment in index order decides whether its usage record stays.
        if (!roleAssignments.empty() && roleAssignments.front()[16] == 2) continue;
        if (int32_t status = WriteCostRecord(repo_write::Delete, r.data()); status != 0) return status;
    }
    return 0;
}

// Reads the table and not the page list, which stays untouched. A failed read gives an empty
// result.
std::vector<CostRecordImage> CollectRoleUsageRecords() {
    std::vector<CostRecordImage> all;
    LoadProcessTableImages(cost_record::kTable, all);
    all.erase(std::remove_if(all.begin(), all.end(), [](const CostRecordImage& r) { return !IsRoleUsageRecord(r.data()); }),
              all.end());
    return all;
}

// The records belong to another process, so they must have been collected while that one was
// current. A role with 2 units here and 3 in the sub-process ends with 5 and keeps its own hours
// and percentage. If the same role comes twice, the first is added and the second finds it and
// adds its units.
int32_t MergeRoleUsageRecords(const std::vector<CostRecordImage>& records, float x) {
    for (const CostRecordImage& sub : records) {
        std::vector<std::vector<uint8_t>> usage = RoleUsageRecordsOf(bytes::load_i32(sub.data(), cost_record::kResource));
        if (!usage.empty()) {
            std::vector<uint8_t>& first = usage.front();
            bytes::store_f32(first.data(), cost_record::kUnits,
                             bytes::load_f32(first.data(), cost_record::kUnits) + bytes::load_f32(sub.data(), cost_record::kUnits));
            ApplyRoleUsageDefaults(first.data(), x);
            if (int32_t status = WriteCostRecord(repo_write::Update, first.data()); status != 0) return status;
            continue;
        }
        CostRecordImage copy = sub;
        // The old key belongs to the sub-process's own table and could already be taken in this
        // one.
        bytes::store_i32(copy.data(), cost_record::kKey, NextRepoKey(cost_record::kTable));
        ApplyRoleUsageDefaults(copy.data(), x);
        if (int32_t status = WriteCostRecord(repo_write::Add, copy.data()); status != 0) return status;
    }
    return 0;
}

// The comparison passes plain pointers, so the wrappers copy the item into a record image first;
// the pointer must have 54 readable bytes behind it.
void InstallCostShareRoutines() {
    CostShareRoutines routines;
    routines.addOneTimeShare = [](const uint8_t* item, float* total) {
        CostRecordImage image{};
        std::memcpy(image.data(), item, image.size());
        return AddPercentCostShare(image, total);
    };
    routines.addIndirectShare = [](const uint8_t* item, float* total, float volume, int32_t volumeUnit) {
        CostRecordImage image{};
        std::memcpy(image.data(), item, image.size());
        return AddRoleCostShare(image, total, volume, volumeUnit);
    };
    // ComputeProcessCostTotals works only on the shared list, so the list is set aside, filled
    // from the current process's table and put back, unsaved edits included. After a failed load
    // the figures stay as they were, and the list is still restored. The other routines handed
    // over do not use the list and need no such exchange.
    routines.computeProcessFigures = [](uint8_t* figures) {
        std::vector<CostRecordImage> pageList = std::move(ProcessPageRecordState().costs);
        if (LoadProcessCostRecords() == 0) ComputeProcessCostTotals(figures);
        ProcessPageRecordState().costs = std::move(pageList);
    };
    routines.sumResourceUnits = SumResourceUnits;
    routines.volumePerYear = ProcessVolumePerYear;
    SetCostShareRoutines(routines);
}
