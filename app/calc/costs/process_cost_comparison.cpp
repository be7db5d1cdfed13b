// The comparison reads each process's header and cost records (table 86) with the process current
// for the moment; the shares of single cost items come from the object pages' cost routines.
#include "app/calc/costs/process_cost_comparison.h"

#include "app/base/number_input.h"
#include "app/base/org_values.h"
#include "app/base/string_resources.h"
#include "app/base/typed_value_text.h"
#include "app/calc/reports/process_query.h"
#include "app/documents/item_names.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace cost_item {
// Byte offsets into one cost record. Values sit unaligned (the floats start at 9, 13, 18 and 22),
// so they are read with bytes::load_f32 and bytes::load_i32 rather than through a cast pointer.
constexpr int32_t kTable = 86;
constexpr size_t kResource = 4;
constexpr size_t kNumberRequired = 9;
constexpr size_t kBurden = 13;
constexpr size_t kOneTime = 17;
constexpr size_t kPercentUsed = 18;
constexpr size_t kHoursPerYear = 22;
constexpr size_t kRoleUsage = 26;
constexpr size_t kBytes = 54;
}  // namespace cost_item

namespace cost_header {
// Offsets into the process header. Each quantity is a four-byte float with its period unit in the
// byte right after it: volume at 326 and unit at 330, payback at 351 and unit at 355.
constexpr size_t kBytes = 421;
constexpr size_t kKind = 240;
constexpr size_t kVolume = 326;
constexpr size_t kVolumeUnit = 330;
constexpr size_t kPayback = 351;
constexpr size_t kPaybackUnit = 355;
constexpr uint8_t kGeneratedCase = 2;
}  // namespace cost_header

constexpr size_t kCostSettingsBytes = 416;
constexpr size_t kCostDiscountRate = 50;
constexpr int32_t kCostResourceTable = 3;
constexpr size_t kCostFiguresBytes = 52;
constexpr size_t kCostFiguresAmount = 44;
// Bounds for SolveMonthlyReturnRate: after 1000 steps without a match the iteration gives way to
// bisection. The tolerance is an absolute difference between present value and cost, in money, not
// a difference between rates.
constexpr int32_t kRateIterationLimit = 1000;
constexpr int32_t kRateBisectionSteps = 200;
constexpr long double kRateTolerance = 1e-7L;

// String resources of the summary rows.
namespace cost_label {
constexpr UINT NumberOfProcesses = 2500;
constexpr UINT Total = 2501;
constexpr UINT TotalPerProcess = 2502;
constexpr UINT SubTotal = 2503;
constexpr UINT WeightedSubTotal = 2504;
constexpr UINT IndirectCosts = 2505;
constexpr UINT TotalRequired = 2506;
constexpr UINT Dedicated = 2507;
constexpr UINT Distributed = 2508;
}  // namespace cost_label

// The single holder of the installed routines. As a function-local static it is constructed on
// first use, so a caller may install routines during start-up whatever order the translation units
// are initialised in.
CostShareRoutines& CostShareRoutineSlot() {
    static CostShareRoutines routines;
    return routines;
}

// All five pointers must be set, because the code below calls them without testing them one by
// one; both public entry points that use them check this first.
bool CostShareRoutinesInstalled() {
    const CostShareRoutines& r = CostShareRoutineSlot();
    return r.addOneTimeShare && r.addIndirectShare && r.computeProcessFigures && r.sumResourceUnits && r.volumePerYear;
}

// A record with a nonzero role-usage byte stays out of every cost sum here and appears only in the
// rows of kind 10.
bool IsListedCostItem(const uint8_t* record) { return record[cost_item::kRoleUsage] == 0; }
bool IsOneTimeItem(const uint8_t* record) { return record[cost_item::kOneTime] == 1; }
// One-time and indirect are not complements: a byte other than 0 or 1 is neither, and such a
// record reaches only the rows of kind 9.
bool IsIndirectItem(const uint8_t* record) { return record[cost_item::kOneTime] == 0; }
// A burden percentage that truncates to 100 marks a dedicated item.
bool HasFullBurden(const uint8_t* record) {
    // The range test has the effect of truncation without a cast: 100.7 counts as full, 99.9 and
    // 101 do not, and a NaN fails both comparisons.
    const float burden = bytes::load_f32(record, cost_item::kBurden);
    return burden >= 100.0f && burden < 101.0f;
}

// The cost records of the current process in key order; false when table 86 cannot be read.
bool ReadCostItemRecords(std::vector<std::vector<uint8_t>>& records) {
    if (CopyRecordsInIndexOrder(cost_item::kTable, 0, records) != 0) return false;
    // Brings every copy to exactly 54 bytes, zero-filled if the stored record is shorter, so the
    // fixed offsets can be read without a length check.
    for (auto& r : records) r.resize(cost_item::kBytes, 0);
    return true;
}

// The process made current for a query, and the earlier one current again at the end.
class CostQueryProcess {
public:
    // Process id 0 is never opened; code_ then stays NotOpened and the destructor has nothing to
    // undo. The earlier process id is taken before the switch, since afterwards it could no longer
    // be asked for.
    explicit CostQueryProcess(int32_t id) : id_(id), previous_(CurrentProcessId()) {
        if (id_ == 0) return;
        code_ = OpenProcessForQuery(id_, previous_);
        // A successful code is not enough: the requested process must really be current, as the
        // later reads take no process id. The destructor goes by code_ alone, so the earlier
        // process is restored even when this test fails.
        opened_ = code_ != process_query::NotOpened && CurrentProcessId() == id_;
    }
    ~CostQueryProcess() {
        if (code_ != process_query::NotOpened) RestoreCurrentProcess(id_, previous_, code_);
    }
    // A copy would restore the earlier process a second time, possibly in the middle of another
    // query.
    CostQueryProcess(const CostQueryProcess&) = delete;
    CostQueryProcess& operator=(const CostQueryProcess&) = delete;
    bool opened() const { return opened_; }

private:
    int32_t id_;
    int32_t previous_;
    int32_t code_ = process_query::NotOpened;
    bool opened_ = false;
};

// The cost per case of the process itself: a generated case's from its role assignments, any
// other's from its open simulation reports (0 without them).
float ProcessCostPerCase(const uint8_t* header) {
    uint8_t figures[kCostFiguresBytes] = {};
    if (header[cost_header::kKind] == cost_header::kGeneratedCase) CostShareRoutineSlot().computeProcessFigures(figures);
    else if (ReadSimulatedCostFromReport(figures) != 0) return 0.0f;
    return bytes::load_f32(figures, kCostFiguresAmount);
}

// Needs the process of the header to be current. One pass adds up both kinds of item, whatever
// their burden; the one-time sum is returned as it is. The monthly figure adds the cost per case
// to the indirect sum and multiplies by the cases per month: with 2 indirect, 3 per case and a
// volume of 10 a week, 5 x 43.33 gives about 216.67. A volume unit that ConvertPeriodToMonths does
// not convert makes it 0.
float ComputeMonthlyCostFigure(int32_t figure, const uint8_t* header) {
    RepoTableLock lock(cost_item::kTable, 0);
    const float volume = bytes::load_f32(header, cost_header::kVolume);
    const uint8_t volumeUnit = header[cost_header::kVolumeUnit];
    std::vector<std::vector<uint8_t>> records;
    ReadCostItemRecords(records);
    float oneTime = 0.0f, indirect = 0.0f;
    for (const auto& r : records) {
        if (!IsListedCostItem(r.data())) continue;
        if (IsOneTimeItem(r.data())) CostShareRoutineSlot().addOneTimeShare(r.data(), &oneTime);
        else if (IsIndirectItem(r.data())) CostShareRoutineSlot().addIndirectShare(r.data(), &indirect, volume, volumeUnit);
    }
    if (figure == cost_comparison::OneTimeCost) return oneTime;
    return (indirect + ProcessCostPerCase(header)) * ConvertPeriodToMonths(volume, volumeUnit, true);
}

// What one process brings into the comparison.
struct ProcessCostSide {
    float oneTime = 0.0f;
    float monthly = 0.0f;
    int32_t paybackMonths = 0;
};

// Whole months only, the fraction dropped: 90 days are 90 / 30.4375 = 2.96 months and count as 2.
int32_t PaybackMonths(const uint8_t* header) {
    const float months =
        ConvertPeriodToMonths(bytes::load_f32(header, cost_header::kPayback), header[cost_header::kPaybackUnit], false);
    // Written as a negation so that a NaN also ends here, along with negative periods and those
    // under a month.
    if (!(months >= 1.0f)) return 0;
    // 2147483520 is the largest float below 2^31. Casting a float of 2^31 or more to int32_t is
    // undefined, so everything from here up, infinity included, becomes the largest integer.
    if (months >= 2147483520.0f) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(months);
}

// The guard lives until the return, so the header and both figures come from the same current
// process, and the earlier process is back before the other side is read. On failure the side
// keeps its defaults.
bool ReadProcessCostSide(int32_t id, ProcessCostSide& side) {
    CostQueryProcess process(id);
    if (!process.opened()) return false;
    uint8_t header[cost_header::kBytes] = {};
    if (ReadCurrentProcessHeader(header) != 0) return false;
    side.oneTime = ComputeMonthlyCostFigure(cost_comparison::OneTimeCost, header);
    side.monthly = ComputeMonthlyCostFigure(cost_comparison::MonthlyCost, header);
    side.paybackMonths = PaybackMonths(header);
    return true;
}

// Which sum of the row kind a cost record adds to: 1 the listed sum, 2 the second sum, 0 none.
int32_t MatchesCostRowKind(const uint8_t* record, int32_t kind) {
    if (!IsListedCostItem(record)) return 0;
    const bool full = HasFullBurden(record);
    const bool indirect = IsIndirectItem(record), oneTime = IsOneTimeItem(record);
    // Kinds 4 and 8 split their items over both sums, dedicated in the first and the rest in the
    // second; the other kinds use the first sum alone. A one-time item with a burden of 40 gives 1
    // for kind 6, 2 for kind 8 and 0 for kind 5. Kind 7 has no case and matches nothing.
    switch (kind) {
    case 1: return indirect && full ? 1 : 0;
    case 2: return indirect && !full ? 1 : 0;
    case 3: return indirect ? 1 : 0;
    case 4: return indirect ? (full ? 1 : 2) : 0;
    case 5: return oneTime && full ? 1 : 0;
    case 6: return oneTime && !full ? 1 : 0;
    case 8: return oneTime ? (full ? 1 : 2) : 0;
    case 9: return 1;
    default: return 0;
    }
}

// The remaining kinds show their sums without a row for each item.
bool ListsCostItemRows(int32_t kind) { return kind == 1 || kind == 2 || kind == 5 || kind == 6 || kind == 9; }

// The share routines add to the total they are given, so the amount starts at 0 to isolate this
// one record. Kind 9 yields a required number rather than money, which is why its rows are
// formatted without a currency.
float CostItemAmount(const uint8_t* record, int32_t kind, const uint8_t* header) {
    float amount = 0.0f;
    if (kind >= 1 && kind <= 4)
        CostShareRoutineSlot().addIndirectShare(record, &amount, bytes::load_f32(header, cost_header::kVolume),
                                         header[cost_header::kVolumeUnit]);
    else if (kind >= 5 && kind <= 8)
        CostShareRoutineSlot().addOneTimeShare(record, &amount);
    else if (kind == 9)
        amount = bytes::load_f32(record, cost_item::kNumberRequired);
    return amount;
}

// Fixed-width rows, never more than the room taken for them.
class CostRowWriter {
public:
    // All the room is allocated and zeroed at once. Pointers from next() therefore stay valid
    // while further rows are added, and the zeros later serve as text terminators.
    CostRowWriter(int32_t rowBytes, int32_t capacity)
        : rowBytes_(rowBytes), capacity_(capacity), rows_(static_cast<size_t>(rowBytes) * static_cast<size_t>(capacity), 0) {}
    // The next row's bytes; nullptr when the room is used up.
    uint8_t* next() {
        if (count_ >= capacity_) return nullptr;
        return rows_.data() + static_cast<size_t>(rowBytes_) * static_cast<size_t>(count_++);
    }
    int32_t count() const { return count_; }
    const std::vector<uint8_t>& bytes() const { return rows_; }

private:
    int32_t rowBytes_;
    int32_t capacity_;
    int32_t count_ = 0;
    std::vector<uint8_t> rows_;
};

// The text cut to the field, zero-terminated.
void PutCostRowText(uint8_t* row, int32_t offset, int32_t width, const char* text) {
    // Keeps the last byte of the field free: a 40-character name in a 36-byte field is cut to 35
    // characters. No terminator is written, so the row must still be zeroed, as CostRowWriter
    // hands it out.
    const size_t n = std::min(std::strlen(text), static_cast<size_t>(width - 1));
    std::memcpy(row + offset, text, n);
}

std::string CostAmountText(float amount) {
    uint8_t value[8] = {};
    bytes::store_f32(value, 0, amount);
    // The typed value is eight bytes here, the amount followed by the currency; CostNumberText
    // passes just the four-byte float.
    bytes::store_i32(value, 4, OrgValues().currentCurrency);
    char text[256] = {};
    FormatTypedValue(9, value, text, 0);
    return text;
}

std::string CostNumberText(float number) {
    uint8_t value[4] = {};
    bytes::store_f32(value, 0, number);
    char text[256] = {};
    FormatTypedValue(2, value, text, 0);
    return text;
}

std::string CostResourceName(int32_t key) {
    char name[300] = {};
    GetRepoItemName(kCostResourceTable, key, name, 0);
    std::string text = name;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

void AppendCostRow(CostRowWriter& rows, const std::string& label, const std::string& value) {
    uint8_t* row = rows.next();
    // With the room used up the row is dropped silently. LoadProcessCostRows sizes the writer so
    // that this does not happen.
    if (row == nullptr) return;
    PutCostRowText(row, 0, cost_comparison::LabelBytes, label.c_str());
    PutCostRowText(row, cost_comparison::LabelBytes, cost_comparison::ValueBytes, value.c_str());
}

void AppendAmountRow(CostRowWriter& rows, const std::string& label, float amount) { AppendCostRow(rows, label, CostAmountText(amount)); }
void AppendNumberRow(CostRowWriter& rows, const std::string& label, float number) { AppendCostRow(rows, label, CostNumberText(number)); }

// Called after all records are summed. Only kinds 4 and 8 use b; for dedicated 300 and distributed
// 50 their total row shows 350. These rows appear even when no record matched, with sums of 0, so
// among kinds 1 to 9 only kind 7 ends up without rows.
void AppendCostSummaryRows(CostRowWriter& rows, int32_t kind, float a, float b, const uint8_t* header) {
    using namespace cost_label;
    switch (kind) {
    case 1:
        AppendAmountRow(rows, MainString(Total), a);
        AppendNumberRow(rows, MainString(NumberOfProcesses), CostShareRoutineSlot().volumePerYear(header));
        AppendAmountRow(rows, MainString(TotalPerProcess), a);
        break;
    case 2: AppendAmountRow(rows, MainString(TotalPerProcess), a); break;
    case 3: AppendAmountRow(rows, MainString(IndirectCosts), a); break;
    case 4:
    case 8:
        AppendAmountRow(rows, MainString(Dedicated), a);
        AppendAmountRow(rows, MainString(Distributed), b);
        AppendAmountRow(rows, MainString(Total), a + b);
        break;
    case 5: AppendAmountRow(rows, MainString(SubTotal), a); break;
    case 6: AppendAmountRow(rows, MainString(WeightedSubTotal), a); break;
    case 9: AppendNumberRow(rows, MainString(TotalRequired), a); break;
    default: break;
    }
}

void BuildRoleUsageRows(CostRowWriter& rows, const std::vector<std::vector<uint8_t>>& records) {
    for (const auto& r : records) {
        // The reverse of the filter used for the other kinds: here the listed cost items are
        // skipped and the role-usage records kept.
        if (IsListedCostItem(r.data())) continue;
        uint8_t* row = rows.next();
        if (row == nullptr) return;
        const int32_t resource = bytes::load_i32(r.data(), cost_item::kResource);
        const float units = CostShareRoutineSlot().sumResourceUnits(resource);
        const float hours = bytes::load_f32(r.data(), cost_item::kHoursPerYear);
        const float used = bytes::load_f32(r.data(), cost_item::kPercentUsed);
        PutCostRowText(row, 0, cost_comparison::LabelBytes, CostResourceName(resource).c_str());
        // The fourth number is the hours actually used by all units, with 0.01 turning the
        // percentage into a fraction: 1600 hours at 50 percent for 2 units give 1600. The four
        // columns start at bytes 36, 56, 76 and 96 and fill the 116-byte row.
        const float numbers[4] = {units, hours, used, hours * used * units * 0.01f};
        for (int32_t i = 0; i < 4; ++i)
            PutCostRowText(row, cost_comparison::LabelBytes + i * cost_comparison::ValueBytes, cost_comparison::ValueBytes,
                       CostNumberText(numbers[i]).c_str());
    }
}

void BuildProcessCostRows(CostRowWriter& rows, const std::vector<std::vector<uint8_t>>& records, int32_t kind,
                          const uint8_t* header) {
    if (kind == cost_comparison::RoleUsageKind) {
        BuildRoleUsageRows(rows, records);
        return;
    }
    float a = 0.0f, b = 0.0f;
    for (const auto& r : records) {
        const int32_t sum = MatchesCostRowKind(r.data(), kind);
        if (sum == 0) continue;
        const float amount = CostItemAmount(r.data(), kind, header);
        // Items of the second sum are never listed singly; they only reach the summary's
        // distributed row.
        if (sum == 2) {
            b += amount;
            continue;
        }
        if (ListsCostItemRows(kind)) {
            const std::string name = CostResourceName(bytes::load_i32(r.data(), cost_item::kResource));
            if (kind == 9) AppendNumberRow(rows, name, amount);
            else AppendAmountRow(rows, name, amount);
        }
        a += amount;
    }
    AppendCostSummaryRows(rows, kind, a, b, header);
}

}  // namespace

// Replaces all five routines together. Installing a default-constructed set removes them, after
// which both entry points refuse again.
void SetCostShareRoutines(const CostShareRoutines& routines) { CostShareRoutineSlot() = routines; }
bool IsCostShareRoutinesInstalled() {
    const CostShareRoutines& r = CostShareRoutineSlot();
    return r.addOneTimeShare && r.addIndirectShare && r.computeProcessFigures && r.sumResourceUnits && r.volumePerYear;
}

// Each factor is the number of units in a month: 52 / 12 weeks, 365.25 / 12 days, 24 times that in
// hours, 1 / 12 year. So 4 a day become 121.75 a month, while 91.3125 days become 3 months. Weeks
// and days rest on slightly different years, so 7 days and 1 week do not convert to quite the same
// value. An unconverted unit returns before the division, which keeps the factor from being 0
// there.
float ConvertPeriodToMonths(float value, uint8_t unit, bool multiply) {
    float factor = 0.0f;
    switch (unit) {
    case 0: factor = 4.3333335f; break;
    case 1: factor = 30.4375f; break;
    case 2: factor = 730.5f; break;
    case 5: factor = 0.083333336f; break;
    case 6: factor = 1.0f; break;
    case 7: factor = 2.1666667f; break;
    default: return 0.0f;
    }
    return multiply ? value * factor : value / factor;
}

long double DiscountFactorSum(int32_t months) {
    if (months < 1) return 0.0L;
    uint8_t settings[kCostSettingsBytes] = {};
    float percent = 0.0f;
    // Unreadable settings or a rate outside the float range count as 0 percent, so the months are
    // then summed undiscounted instead of the comparison failing.
    if (ReadOrgSettings(settings) == 0) percent = bytes::load_f32(settings, kCostDiscountRate);
    if (IsOutOfFloatRange(percent)) percent = 0.0f;
    const long double r = static_cast<long double>(percent) / 100.0L;
    // The closed form below would be 0 / 0 at a rate of 0, where each month simply counts as 1. At
    // 1 percent and 12 months it gives (1 - 0.88745) / 0.01, about 11.255.
    if (r == 0.0L) return static_cast<long double>(months);
    return (1.0L - std::pow(1.0L + r, -static_cast<long double>(months))) / r;
}

long double SolveMonthlyReturnRate(long double saving, long double oneTimeCost, int32_t months) {
    const long double d = saving, f = oneTimeCost;
    if (months < 1 || d == 0.0L || f == 0.0L || !std::isfinite(d) || !std::isfinite(f)) return 0.0L;
    // Without discounting, the savings must at least equal the cost, or no rate of 0 or more fits.
    // A saving and a cost of opposite sign give a negative ratio and also end here.
    if (!(static_cast<long double>(months) * d / f >= 1.0L)) return 0.0L;
    const long double n = static_cast<long double>(months);
    // Iterating on v = 1 / (1 + i) finds the rate quickly where it converges; where it does not
    // (it can settle on v = 1, e.g. for one month), the present value is bisected over v instead.
    long double g = 0.0L;
    for (int32_t step = 0; step < kRateIterationLimit; ++step) {
        // Solves d x v x (1 - v^n) / (1 - v) = f for v with the power g held fixed, then renews g
        // from that v. The first pass has g = 0, as if the saving went on for ever: with 100 a
        // month against 1000, l is -10 and v is 10 / 11, a rate of 10 percent. Over 12 months the
        // solution is about 2.9 percent.
        const long double l = f / (d * (g - 1.0L));
        const long double v = l / (l - 1.0L);
        g = std::pow(v, n);
        // Must come before the residual test, which divides by v - 1. Leaving the loop here is no
        // failure: the bisection below takes over.
        if (!std::isfinite(v) || !std::isfinite(g) || v <= 0.0L || v == 1.0L) break;
        if (std::fabs(d * v * (g - 1.0L) / (v - 1.0L) - f) < kRateTolerance) return 1.0L / v - 1.0L;
    }
    // n monthly amounts of 1 discounted at v, rising from 0 at v = 0 to n at v = 1: the target f / d
    // lies between (n x d / f is at least 1).
    const long double target = f / d;
    // At v = 1 the closed form is 0 / 0, so its limit n is returned directly.
    auto presentValue = [n](long double v) { return v == 1.0L ? n : v * (1.0L - std::pow(v, n)) / (1.0L - v); };
    long double low = 0.0L, high = 1.0L;
    for (int32_t step = 0; step < kRateBisectionSteps && high - low > 0.0L; ++step) {
        const long double middle = (low + high) / 2.0L;
        // Once the middle equals an end, no representable value lies between them and further
        // halving would change nothing.
        if (middle <= low || middle >= high) break;
        if (presentValue(middle) < target) low = middle;
        else high = middle;
    }
    // Uses the upper end, which stays above 0, whereas low may still be 0. For one month the
    // present value is v itself: a saving of 110 against 100 gives v = 0.909 and a rate of 10
    // percent. When the savings exactly equal the cost, high remains 1 and the rate is 0.
    return 1.0L / high - 1.0L;
}

int32_t CompareProcessCosts(int32_t improved, int32_t kind, float* out, int32_t replaced) {
    *out = 0.0f;
    if (kind != cost_comparison::NetPresentValue && kind != cost_comparison::MonthlyReturnRate) return 1;
    if (!CostShareRoutinesInstalled()) return 1;
    ProcessCostSide a, b;
    if (!ReadProcessCostSide(improved, a) || !ReadProcessCostSide(replaced, b)) return 1;
    // Positive when the improved process is cheaper per month. Of the replaced process only the
    // monthly cost matters; the one-time cost and the payback months come from the improved one.
    // Saving 100 a month for 12 months at 1 percent against 1000 is worth 1125.51 - 1000 = 125.51.
    // A payback under one month leaves just the negative one-time cost.
    const long double saving = static_cast<long double>(b.monthly) - static_cast<long double>(a.monthly);
    if (kind == cost_comparison::NetPresentValue) {
        *out = static_cast<float>(saving * DiscountFactorSum(a.paybackMonths) - static_cast<long double>(a.oneTime));
        return 0;
    }
    // A zero saving or cost is a valid answer, not an error: the result stays 0 and the status is
    // 0.
    if (saving != 0.0L && a.oneTime != 0.0f)
        *out = static_cast<float>(SolveMonthlyReturnRate(saving, a.oneTime, a.paybackMonths));
    return 0;
}

// The block is cleared before any check, so on each early return the caller finds no handle to
// free.
int32_t LoadProcessCostRows(HGLOBAL* block, int32_t processKey, int32_t rowKind) {
    *block = 0;
    if (rowKind < 1 || rowKind > cost_comparison::RoleUsageKind || !CostShareRoutinesInstalled()) return 0;
    CostQueryProcess process(processKey);
    if (!process.opened()) return 0;
    uint8_t header[cost_header::kBytes] = {};
    if (ReadCurrentProcessHeader(header) != 0) return 0;
    // Declared after the process guard and so destroyed before it: the table lock goes while the
    // queried process is still current.
    RepoTableLock lock(cost_item::kTable, 0);
    std::vector<std::vector<uint8_t>> records;
    if (lock.failed() || !ReadCostItemRecords(records)) return 0;
    const int32_t rowBytes = rowKind == cost_comparison::RoleUsageKind ? cost_comparison::UsageRowBytes : cost_comparison::ItemRowBytes;
    // A record yields at most one row and the summary at most three, so ten spare rows are enough
    // for every kind.
    CostRowWriter rows(rowBytes, static_cast<int32_t>(records.size()) + 10);
    BuildProcessCostRows(rows, records, rowKind, header);
    if (rows.count() == 0) return 0;
    // The block covers the whole room, unused zeroed rows included, so its size does not tell how
    // many rows are filled; only the returned count does.
    const size_t size = rows.bytes().size();
    // GHND asks for movable memory, so the handle is not a pointer and has to be locked for the
    // copy. It is unlocked again before it is handed over.
    HGLOBAL handed = GlobalAlloc(GHND, size);
    if (handed == 0) return 0;
    std::memcpy(GlobalLock(handed), rows.bytes().data(), size);
    GlobalUnlock(handed);
    *block = handed;
    return rows.count();
}
