// Typed-value arithmetic. Durations count in working time: each unit is turned into working minutes
// with the calendar's day and week working times (hours in the high, minutes in the low 16 bits);
// mixed units or calendars are combined in minutes and given back in the organisation's default
// time unit. Money in different currencies is brought to the current currency through the rates.
#include "app/base/typed_value_operations.h"

#include "app/base/currency_reads.h"
#include "app/base/org_values.h"
#include "app/base/padded_field.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/records/org_structure_records.h"

#include <cstring>
#include <string>

namespace {

namespace duration_type {
// The layout is packed: a float, a unit byte, then the calendar id straight after it at the odd
// offset 5. The fields therefore go through the bytes:: loads and stores instead of a struct,
// whose padding would shift them.
constexpr size_t value = 0;
constexpr size_t unit = 4;
constexpr size_t calendar = 5;
}  // namespace duration_type

namespace cost_type {
// A cost is money per unit of time, so it carries both a currency and a unit with its calendar.
// Its fields end at byte 13, the longest of the three layouts. The value sits at offset 0 in all
// three, which OperateNumberComposite relies on.
constexpr size_t value = 0;
constexpr size_t currency = 4;
constexpr size_t unit = 8;
constexpr size_t calendar = 9;
}  // namespace cost_type

namespace value_type {
constexpr size_t value = 0;
constexpr size_t currency = 4;
}  // namespace value_type

constexpr size_t kCurrencyRecordBytes = 69;
constexpr size_t kCurrencyRateOffset = 45;
constexpr size_t kTextFieldBytes = 36;

// The routine lives in a function-local static and is handed out by reference, so the setter and
// the readers share one slot that is null until something is installed.
WorkingHoursPerYearRoutine& WorkingHoursPerYearHook() {
    static WorkingHoursPerYearRoutine routine = nullptr;
    return routine;
}

// Unpacks hours and minutes into plain minutes: 8 in the high half and 30 in the low half give 8 *
// 60 + 30 = 510. Masking after the shift drops the sign bits that a negative packed value would
// bring along.
long double WorkingMinutes(int32_t packed) {
    return static_cast<long double>(packed & 0xFFFF) + 60.0L * static_cast<long double>((packed >> 16) & 0xFFFF);
}

// Gives the working minutes in one unit, the common measure behind the conversions below. With a
// day of 8:00 and a week of 40:00, unit 1 is 480, unit 0 is 2400, unit 7 is 4800 and unit 6 about
// 10400. An unknown unit gives 0, which callers that divide by the result must test for.
long double UnitMinutes(int32_t unit, const uint8_t* calendar) {
    long double day = WorkingMinutes(bytes::load_i32(calendar, records::calendar_table::day_working_time.offset));
    long double week = WorkingMinutes(bytes::load_i32(calendar, records::calendar_table::week_working_time.offset));
    switch (unit) {
    case 0: return week;
    case 1: return day;
    case 2: return 60.0L;
    case 3: return 1.0L;
    case 4: return 1.0L / 60.0L;
    case 5: {
        // Without an installed routine this unit has 0 minutes, so amounts in it convert to 0
        // instead of failing.
        WorkingHoursPerYearRoutine perYear = WorkingHoursPerYearHook();
        return perYear ? static_cast<long double>(perYear(calendar)) * 60.0L : 0.0L;
    }
    case 6: return week * 4.333333333333333L;
    case 7: return week * 2.0L;
    default: return 0.0L;
    }
}

// An organisation value of 0 or below falls back to calendar 1, the same id ReadCalendarOrFirst
// tries second.
int32_t DefaultCalendarId() {
    int32_t id = OrgValues().currentCalendar;
    return id > 0 ? id : 1;
}

// The id at the front of the record is the search key, and the found record then overwrites the
// whole buffer. Callers pass a zeroed buffer, so when nothing is found the working times are 0 and
// days and weeks count as no minutes.
void ReadCalendarInto(uint8_t* calendar, int32_t id) {
    bytes::store_i32(calendar, 0, id);
    ReadCalendarOrFirst(calendar);
}

// The exchange rate of a currency id (0 and below, or a missing one, are the current currency); the
// id actually read is put into *read.
float CurrencyRate(int32_t id, int32_t* read) {
    uint8_t currency[kCurrencyRecordBytes] = {};
    // The id is written as the key before the read and loaded again afterwards, because the record
    // that comes back may belong to another id than the one asked for.
    bytes::store_i32(currency, 0, id);
    ReadCurrencyOrDefault(currency);
    if (read) *read = bytes::load_i32(currency, 0);
    // A stored exchange value of 0 means no conversion; it must not zero or divide an amount.
    const float rate = bytes::load_f32(currency, kCurrencyRateOffset);
    return rate == 0.0f ? 1.0f : rate;
}

// A zero on either side gives 0, so a division by zero yields 0 rather than infinity or NaN.
float Quotient(float left, float right) { return left == 0.0f || right == 0.0f ? 0.0f : left / right; }

// A number combined with the value of a composite; swapped puts the composite's value first.
void OperateNumberComposite(uint8_t op, float number, const void* compositeIn, int compositeBytes, bool swapped,
                            void* result) {
    // The work copy is kCostBytes long, so compositeBytes must not exceed that. Copying first also
    // lets the result share memory with the composite, and carries its unit, calendar and currency
    // over unchanged.
    uint8_t composite[kCostBytes] = {};
    std::memcpy(composite, compositeIn, static_cast<size_t>(compositeBytes));
    float value = bytes::load_f32(composite, 0);
    // The order matters for Subtract and Divide: number 10 and composite value 4 subtract to 6,
    // but to -6 when swapped.
    float first = swapped ? value : number;
    float second = swapped ? number : value;
    float out = 0.0f;
    switch (op) {
    case typed_operator::Add: out = first + second; break;
    case typed_operator::Subtract: out = first - second; break;
    case typed_operator::Multiply: out = first * second; break;
    case typed_operator::Divide: out = Quotient(first, second); break;
    // Take keeps the operand that stood on the left, yet the result still has the composite's
    // layout and its other fields.
    case typed_operator::Take: out = swapped ? value : number; break;
    // An operator outside the list leaves the result untouched, so a caller cannot tell from the
    // result alone that nothing was calculated.
    default: return;
    }
    bytes::store_f32(composite, 0, out);
    std::memcpy(result, composite, static_cast<size_t>(compositeBytes));
}

// A float holds whole numbers exactly only up to 16777216; 16777217 is rounded to 16777216 here,
// before the arithmetic starts.
float LoadInt(const void* p) { return static_cast<float>(bytes::load_i32(static_cast<const uint8_t*>(p), 0)); }
float LoadFloat(const void* p) { return bytes::load_f32(static_cast<const uint8_t*>(p), 0); }

// Shared core of the plain number pairs that involve a float. The value for Take comes in
// separately, as the wrappers choose it, and it has no part in the other operators.
void OperateFloats(uint8_t op, float left, float right, float take, void* result) {
    float out = 0.0f;
    switch (op) {
    case typed_operator::Add: out = left + right; break;
    case typed_operator::Subtract: out = left - right; break;
    case typed_operator::Multiply: out = left * right; break;
    case typed_operator::Divide: out = Quotient(left, right); break;
    case typed_operator::Take: out = take; break;
    default: return;
    }
    bytes::store_f32(static_cast<uint8_t*>(result), 0, out);
}

// The value is narrowed to float only here, so the conversion steps before it keep long double
// precision.
void StoreDuration(void* out, long double value, int32_t unit, int32_t calendar) {
    auto* p = static_cast<uint8_t*>(out);
    bytes::store_f32(p, duration_type::value, static_cast<float>(value));
    bytes::store_u8(p, duration_type::unit, static_cast<uint8_t>(unit));
    bytes::store_i32(p, duration_type::calendar, calendar);
}

// Money per minute of a cost value under a calendar (0 for a unit without minutes).
long double CostPerMinute(float value, int32_t unit, const uint8_t* calendar) {
    long double minutes = TypedDurationToMinutes(1.0f, unit, calendar);
    return minutes == 0.0L ? 0.0L : static_cast<long double>(value) / minutes;
}

// Brings two money values to one currency: both to the current one when their ids differ (divided by
// the current rate unless only the rates are wanted). Gives the currency id of the result.
int32_t UnifyCurrencies(float* left, int32_t leftId, float* right, int32_t rightId, bool divideByCurrent) {
    // Equal ids need no rates, and the shared id is returned as it stands, even when it is 0.
    if (leftId == rightId) return leftId;
    int32_t leftRead = 0, rightRead = 0, current = 0;
    float leftRate = CurrencyRate(leftId, &leftRead);
    float rightRate = CurrencyRate(rightId, &rightRead);
    float currentRate = CurrencyRate(OrgValues().currentCurrency, &current);
    // For a ratio the current rate would cancel out, so multiplying by each side's own rate is
    // enough: 100 at rate 2 against 50 at rate 4 is 200 / 200 = 1.
    if (!divideByCurrent) {
        *left *= leftRate;
        *right *= rightRate;
        return current;
    }
    // The ids actually read are compared, not the ones passed in. A value whose id was replaced by
    // the current currency is thus left alone, without rounding from a needless multiply and
    // divide. Otherwise 100 at rate 2 with a current rate of 4 becomes 50.
    if (leftRead != current) *left = Quotient(*left * leftRate, currentRate);
    if (rightRead != current) *right = Quotient(*right * rightRate, currentRate);
    return current;
}

}  // namespace

// Passing null removes the routine again, after which unit 5 counts as 0 minutes.
void SetWorkingHoursPerYearHook(WorkingHoursPerYearRoutine routine) { WorkingHoursPerYearHook() = routine; }
bool IsWorkingHoursPerYearHookInstalled() { return WorkingHoursPerYearHook() != nullptr; }

// The buffer is both input and output: it brings the wanted id in its first four bytes and
// receives the whole record, so it must hold kCalendarBytes.
void ReadCalendarOrFirst(uint8_t* calendar) {
    // The calendars are read whether or not anything has loaded their table yet: without them an
    // hour converted into days came out as none.
    const RepoTableLock calendars(8, 0);
    // The first pass looks for the requested id and the second for calendar 1. If both fail the
    // buffer keeps its earlier content, except that its id is now 1.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1) bytes::store_i32(calendar, 0, 1);
        RepoReply reply = RunRepoRequest(repo_op::FindAll, 8, 0, 0, calendar);
        if (reply.status != repo_status::Ok) continue;
        // The reply block belongs to this function once the status is Ok, so it is freed whether
        // or not it could be locked.
        if (const void* p = GlobalLock(reply.block)) {
            std::memcpy(calendar, p, kCalendarBytes);
            GlobalUnlock(reply.block);
        }
        GlobalFree(reply.block);
        return;
    }
}

// Also called with a value of 1 to get the length of a single unit, as the cost calculations do.
long double TypedDurationToMinutes(float value, int32_t unit, const uint8_t* calendar) {
    return static_cast<long double>(value) * UnitMinutes(unit, calendar);
}

// Converts an amount of time: 960 minutes are 2 units of a 480-minute day. A unit without minutes
// gives 0 instead of a division by zero.
long double MinutesToLagUnit(long double minutes, int32_t unit, const uint8_t* calendar) {
    long double per = UnitMinutes(unit, calendar);
    return per == 0.0L ? 0.0L : minutes / per;
}

// Converts a rate, which scales the opposite way from an amount of time: 0.5 per minute is 240 per
// day of 480 minutes, so it multiplies where MinutesToLagUnit divides.
long double PerMinuteToLagUnit(long double perMinute, int32_t unit, const uint8_t* calendar) {
    return perMinute * UnitMinutes(unit, calendar);
}

// Joins two texts for Add and copies the left one for Take; the other operators leave the result
// alone. For Add the result buffer needs room for the trimmed left text, the whole right text and
// a terminator, which can exceed one 36-byte field.
void ConcatTextValues(uint8_t op, const void* left, const void* right, void* result) {
    if (op != typed_operator::Add && op != typed_operator::Take) return;
    char first[kTextFieldBytes];
    std::memcpy(first, left, kTextFieldBytes);
    // Both operands are copied before the result is written, so it may be the same buffer as
    // either of them. The right text is read up to its terminator, and for Take it is not read at
    // all.
    std::string second = op == typed_operator::Add ? static_cast<const char*>(right) : "";
    auto* out = static_cast<char*>(result);
    std::memcpy(out, first, kTextFieldBytes);
    if (op == typed_operator::Take) return;
    // Trimming comes before the append because the end of the left text, found by strlen, is where
    // the right text starts.
    TrimPaddedField(out, static_cast<int>(kTextFieldBytes));
    std::memcpy(out + std::strlen(out), second.c_str(), second.size() + 1);
}

// Works in 64 bits so that no sum or product of two 32-bit values overflows on the way, and the
// lowest value divided by -1 is well defined too. Division cuts towards zero, 7 / 2 giving 3, and
// a zero divisor gives 0.
void OperateIntInt(uint8_t op, const void* leftIn, const void* rightIn, void* result) {
    const int64_t left = bytes::load_i32(static_cast<const uint8_t*>(leftIn), 0);
    const int64_t right = bytes::load_i32(static_cast<const uint8_t*>(rightIn), 0);
    int64_t out = 0;
    switch (op) {
    case typed_operator::Add: out = left + right; break;
    case typed_operator::Subtract: out = left - right; break;
    case typed_operator::Multiply: out = left * right; break;
    case typed_operator::Divide: out = right == 0 ? 0 : left / right; break;
    case typed_operator::Take: out = left; break;
    default: return;
    }
    // Results beyond 32 bits wrap as the stored field does.
    bytes::store_i32(static_cast<uint8_t*>(result), 0, static_cast<int32_t>(static_cast<uint32_t>(out)));
}

void OperateIntFloat(uint8_t op, const void* left, const void* right, void* result) {
    float whole = LoadInt(left);
    OperateFloats(op, whole, LoadFloat(right), whole, result);
}

void OperateFloatInt(uint8_t op, const void* left, const void* right, void* result) {
    float whole = LoadInt(right);
    OperateFloats(op, LoadFloat(left), whole, whole, result);
}

void OperateFloatFloat(uint8_t op, const void* left, const void* right, void* result) {
    float first = LoadFloat(left);
    OperateFloats(op, first, LoadFloat(right), first, result);
}

// The six wrappers with the number on the left differ only in how the number is loaded and in the
// composite's size. The result has the composite's type, so 2 times 3 days is 6 days.
void OperateIntDuration(uint8_t op, const void* l, const void* r, void* out) {
    OperateNumberComposite(op, LoadInt(l), r, kDurationBytes, false, out);
}
void OperateIntCost(uint8_t op, const void* l, const void* r, void* out) {
    OperateNumberComposite(op, LoadInt(l), r, kCostBytes, false, out);
}
void OperateIntAmount(uint8_t op, const void* l, const void* r, void* out) {
    OperateNumberComposite(op, LoadInt(l), r, kAmountBytes, false, out);
}
void OperateFloatDuration(uint8_t op, const void* l, const void* r, void* out) {
    OperateNumberComposite(op, LoadFloat(l), r, kDurationBytes, false, out);
}
void OperateFloatCost(uint8_t op, const void* l, const void* r, void* out) {
    OperateNumberComposite(op, LoadFloat(l), r, kCostBytes, false, out);
}
void OperateFloatAmount(uint8_t op, const void* l, const void* r, void* out) {
    OperateNumberComposite(op, LoadFloat(l), r, kAmountBytes, false, out);
}
// With the composite on the left, the arguments change places and swapped restores the order of
// calculation: 6 days minus 2 is 4 days, not -4.
void OperateDurationInt(uint8_t op, const void* l, const void* r, void* out) {
    OperateNumberComposite(op, LoadInt(r), l, kDurationBytes, true, out);
}
void OperateDurationFloat(uint8_t op, const void* l, const void* r, void* out) {
    OperateNumberComposite(op, LoadFloat(r), l, kDurationBytes, true, out);
}
void OperateCostInt(uint8_t op, const void* l, const void* r, void* out) {
    OperateNumberComposite(op, LoadInt(r), l, kCostBytes, true, out);
}
void OperateCostFloat(uint8_t op, const void* l, const void* r, void* out) {
    OperateNumberComposite(op, LoadFloat(r), l, kCostBytes, true, out);
}
void OperateAmountInt(uint8_t op, const void* l, const void* r, void* out) {
    OperateNumberComposite(op, LoadInt(r), l, kAmountBytes, true, out);
}
void OperateAmountFloat(uint8_t op, const void* l, const void* r, void* out) {
    OperateNumberComposite(op, LoadFloat(r), l, kAmountBytes, true, out);
}

// Durations that agree in unit and calendar are combined directly; others go through minutes. Add,
// Subtract and Take give a duration, Divide gives a bare number, and Multiply has no meaning here
// and writes nothing.
void OperateDurationDuration(uint8_t op, const void* leftIn, const void* rightIn, void* result) {
    // Local copies are needed because the result may be one of the operands, as when
    // ConvertToOrganisationUnits passes the same buffer for both.
    uint8_t left[kDurationBytes];
    uint8_t right[kDurationBytes];
    std::memcpy(left, leftIn, kDurationBytes);
    std::memcpy(right, rightIn, kDurationBytes);
    float lv = bytes::load_f32(left, duration_type::value);
    float rv = bytes::load_f32(right, duration_type::value);
    int32_t lu = bytes::load_u8(left, duration_type::unit);
    int32_t ru = bytes::load_u8(right, duration_type::unit);
    // A duration that carries no calendar (a task's working time) counts in the organisation's.
    int32_t lc = bytes::load_i32(left, duration_type::calendar);
    int32_t rc = bytes::load_i32(right, duration_type::calendar);
    // Only a missing calendar facing a present one is filled in. Two missing ones already match
    // and stay 0, so equal units still take the short path.
    if (lc == 0 && rc != 0) lc = DefaultCalendarId();
    if (rc == 0 && lc != 0) rc = DefaultCalendarId();
    bool sameCalendar = lc == rc;
    auto* out = static_cast<uint8_t*>(result);

    if (op == typed_operator::Take) {
        std::memcpy(out, left, kDurationBytes);
        return;
    }
    if (op != typed_operator::Add && op != typed_operator::Subtract && op != typed_operator::Divide) return;

    // No calendar is needed here, since the length of the unit has no effect: 3 days plus 2 days
    // is 5 days under whatever working times. The result keeps the left unit instead of changing
    // to the organisation's.
    if (sameCalendar && lu == ru) {
        if (op == typed_operator::Divide) {
            // The ratio is written as one float; the unit and calendar bytes of the result are not
            // touched.
            bytes::store_f32(out, 0, rv == 0.0f ? 0.0f : lv / rv);
        } else {
            std::memcpy(out, left, kDurationBytes);
            bytes::store_f32(out, duration_type::value, op == typed_operator::Add ? lv + rv : lv - rv);
        }
        return;
    }
    uint8_t leftCalendar[kCalendarBytes] = {};
    uint8_t rightCalendar[kCalendarBytes] = {};
    ReadCalendarInto(leftCalendar, lc);
    if (sameCalendar) {
        // Copying the record saves a second repository read for the same id.
        std::memcpy(rightCalendar, leftCalendar, kCalendarBytes);
    } else {
        ReadCalendarInto(rightCalendar, rc);
    }
    // Each side is measured by its own calendar before they meet. With a 480-minute day, 1 day
    // plus 4 hours is 480 + 240 = 720 minutes, given back as 12 when the default unit is hours or
    // as 1.5 when it is days.
    long double lm = TypedDurationToMinutes(lv, lu, leftCalendar);
    long double rm = TypedDurationToMinutes(rv, ru, rightCalendar);
    if (op == typed_operator::Divide) {
        bytes::store_f32(out, 0, rm == 0.0L ? 0.0f : static_cast<float>(lm / rm));
        return;
    }
    long double sum = op == typed_operator::Add ? lm + rm : lm - rm;
    int32_t unit = OrgValues().durationUnit;
    if (sameCalendar) {
        StoreDuration(out, MinutesToLagUnit(sum, unit, leftCalendar), unit, lc);
        return;
    }
    uint8_t defaultCalendar[kCalendarBytes] = {};
    ReadCalendarInto(defaultCalendar, DefaultCalendarId());
    // The id is taken from the loaded record, not from the request, since the read may have fallen
    // back to calendar 1.
    StoreDuration(out, MinutesToLagUnit(sum, unit, defaultCalendar), unit, bytes::load_i32(defaultCalendar, 0));
}

// Time multiplied by a price per time gives an amount, so the result holds just a value and a
// currency. Operators other than Multiply write nothing.
void OperateDurationCost(uint8_t op, const void* leftIn, const void* rightIn, void* result) {
    if (op != typed_operator::Multiply) return;
    uint8_t d[kDurationBytes];
    uint8_t c[kCostBytes];
    std::memcpy(d, leftIn, kDurationBytes);
    std::memcpy(c, rightIn, kCostBytes);
    float dv = bytes::load_f32(d, duration_type::value);
    int32_t du = bytes::load_u8(d, duration_type::unit);
    int32_t dc = bytes::load_i32(d, duration_type::calendar);
    float cv = bytes::load_f32(c, cost_type::value);
    int32_t cu = bytes::load_u8(c, cost_type::unit);
    int32_t cc = bytes::load_i32(c, cost_type::calendar);
    long double money = 0.0L;
    // With the same unit and calendar the unit cancels out: 3 days at 200 per day is 600, without
    // reading a calendar.
    if (dc == cc && du == cu) {
        money = static_cast<long double>(dv) * cv;
    } else if (dc == cc) {
        uint8_t calendar[kCalendarBytes] = {};
        ReadCalendarInto(calendar, dc);
        // The duration is first expressed in the cost's unit: 2 days of 480 minutes are 16 hours,
        // and at 50 per hour that makes 800.
        money = MinutesToLagUnit(TypedDurationToMinutes(dv, du, calendar), cu, calendar) * cv;
    } else {
        uint8_t durationCalendar[kCalendarBytes] = {};
        uint8_t costCalendar[kCalendarBytes] = {};
        ReadCalendarInto(durationCalendar, dc);
        ReadCalendarInto(costCalendar, cc);
        // With two calendars the price unit is measured by the cost's calendar and the duration by
        // its own. A price unit of 0 minutes gives 0 money.
        long double unitMinutes = TypedDurationToMinutes(1.0f, cu, costCalendar);
        money = unitMinutes == 0.0L ? 0.0L : TypedDurationToMinutes(dv, du, durationCalendar) * cv / unitMinutes;
    }
    auto* out = static_cast<uint8_t*>(result);
    bytes::store_f32(out, value_type::value, static_cast<float>(money));
    // No exchange takes place, so the amount stays in the cost's currency.
    bytes::store_i32(out, value_type::currency, bytes::load_i32(c, cost_type::currency));
}

// Swapping the operands is harmless because OperateDurationCost accepts nothing but Multiply,
// where order does not count.
void OperateCostDuration(uint8_t op, const void* left, const void* right, void* result) {
    OperateDurationCost(op, right, left, result);
}

void OperateAmountAmount(uint8_t op, const void* leftIn, const void* rightIn, void* result) {
    uint8_t left[kAmountBytes];
    uint8_t right[kAmountBytes];
    std::memcpy(left, leftIn, kAmountBytes);
    std::memcpy(right, rightIn, kAmountBytes);
    auto* out = static_cast<uint8_t*>(result);
    // Take returns before the currencies are unified, so the left amount keeps its own currency
    // and value.
    if (op == typed_operator::Take) {
        std::memcpy(out, left, kAmountBytes);
        return;
    }
    if (op != typed_operator::Add && op != typed_operator::Subtract && op != typed_operator::Divide) return;
    float lv = bytes::load_f32(left, value_type::value);
    float rv = bytes::load_f32(right, value_type::value);
    // Add and Subtract need both amounts in the currency that is stored with the result, while
    // Divide needs only a common scale.
    int32_t currency = UnifyCurrencies(&lv, bytes::load_i32(left, value_type::currency), &rv,
                                       bytes::load_i32(right, value_type::currency), op != typed_operator::Divide);
    if (op == typed_operator::Divide) {
        bytes::store_f32(out, 0, Quotient(lv, rv));
        return;
    }
    bytes::store_f32(out, value_type::value, op == typed_operator::Add ? lv + rv : lv - rv);
    bytes::store_i32(out, value_type::currency, currency);
}

// Settles the currency first and the time basis second. Like the duration version it yields a cost
// for Add and Subtract, a bare ratio for Divide, and nothing for Multiply.
void OperateCostCost(uint8_t op, const void* leftIn, const void* rightIn, void* result) {
    uint8_t left[kCostBytes];
    uint8_t right[kCostBytes];
    std::memcpy(left, leftIn, kCostBytes);
    std::memcpy(right, rightIn, kCostBytes);
    auto* out = static_cast<uint8_t*>(result);
    if (op == typed_operator::Take) {
        std::memcpy(out, left, kCostBytes);
        return;
    }
    if (op != typed_operator::Add && op != typed_operator::Subtract && op != typed_operator::Divide) return;
    float lv = bytes::load_f32(left, cost_type::value);
    float rv = bytes::load_f32(right, cost_type::value);
    int32_t lu = bytes::load_u8(left, cost_type::unit);
    int32_t ru = bytes::load_u8(right, cost_type::unit);
    int32_t lc = bytes::load_i32(left, cost_type::calendar);
    int32_t rc = bytes::load_i32(right, cost_type::calendar);
    const bool divide = op == typed_operator::Divide;
    int32_t currency = UnifyCurrencies(&lv, bytes::load_i32(left, cost_type::currency), &rv,
                                       bytes::load_i32(right, cost_type::currency), !divide);
    if (lc == rc && lu == ru) {
        if (divide) {
            bytes::store_f32(out, 0, Quotient(lv, rv));
            return;
        }
        // The copy supplies the left unit and calendar; the value and currency are then
        // overwritten because unifying may have changed both.
        std::memcpy(out, left, kCostBytes);
        bytes::store_f32(out, cost_type::value, op == typed_operator::Add ? lv + rv : lv - rv);
        bytes::store_i32(out, cost_type::currency, currency);
        return;
    }
    uint8_t leftCalendar[kCalendarBytes] = {};
    uint8_t rightCalendar[kCalendarBytes] = {};
    ReadCalendarInto(leftCalendar, lc);
    if (lc == rc) {
        std::memcpy(rightCalendar, leftCalendar, kCalendarBytes);
    } else {
        ReadCalendarInto(rightCalendar, rc);
    }
    // Prices per different units cannot be added directly, so both become prices per minute. With
    // a 480-minute day, 60 per hour is 1 and 240 per day is 0.5; the sum of 1.5 per minute is
    // stored as 90 per hour if hours are the default unit.
    long double lpm = CostPerMinute(lv, lu, leftCalendar);
    long double rpm = CostPerMinute(rv, ru, rightCalendar);
    if (divide) {
        // A zero price on either side, or a unit without minutes, gives a ratio of 0.
        bytes::store_f32(out, 0, lpm == 0.0L || rpm == 0.0L ? 0.0f : static_cast<float>(lpm / rpm));
        return;
    }
    long double perMinute = op == typed_operator::Add ? lpm + rpm : lpm - rpm;
    int32_t unit = OrgValues().durationUnit;
    int32_t calendarId = lc;
    const uint8_t* calendar = leftCalendar;
    uint8_t defaultCalendar[kCalendarBytes] = {};
    // A shared calendar is kept for the result. When the two differ neither has precedence, so the
    // organisation's default sets the length of the unit and its id is stored.
    if (lc != rc) {
        ReadCalendarInto(defaultCalendar, DefaultCalendarId());
        calendar = defaultCalendar;
        calendarId = bytes::load_i32(defaultCalendar, 0);
    }
    bytes::store_f32(out, cost_type::value, static_cast<float>(PerMinuteToLagUnit(perMinute, unit, calendar)));
    bytes::store_i32(out, cost_type::currency, currency);
    bytes::store_u8(out, cost_type::unit, static_cast<uint8_t>(unit));
    bytes::store_i32(out, cost_type::calendar, calendarId);
}

void ConvertToOrganisationUnits(int32_t kind, uint8_t* value) {
    // Adding the value to a zero of the organisation's unit, calendar and currency converts it
    // through the same arithmetic the formulas use.
    const auto unit = static_cast<uint8_t>(OrgValues().durationUnit);
    // Sized for a cost, the longest layout, so the one buffer serves all three kinds; fields not
    // set below stay 0.
    uint8_t zero[kCostBytes] = {};
    switch (kind) {
    case 7:
        if (value[duration_type::unit] > 3) value[duration_type::unit] = unit;
        zero[duration_type::unit] = unit;
        bytes::store_i32(zero, duration_type::calendar, DefaultCalendarId());
        // The zero goes on the left because the short path copies the left unit and calendar. A
        // value of 2 days of 480 minutes becomes 16 when the organisation counts in hours. Writing
        // the result over the right operand works because the operands are copied first.
        OperateDurationDuration(typed_operator::Add, zero, value, value);
        break;
    case 8:
        if (value[cost_type::unit] > 3) value[cost_type::unit] = unit;
        bytes::store_i32(zero, cost_type::currency, OrgValues().currentCurrency);
        zero[cost_type::unit] = unit;
        bytes::store_i32(zero, cost_type::calendar, DefaultCalendarId());
        OperateCostCost(typed_operator::Add, zero, value, value);
        break;
    case 9:
        bytes::store_i32(zero, value_type::currency, OrgValues().currentCurrency);
        OperateAmountAmount(typed_operator::Add, zero, value, value);
        break;
    default: break;
    }
}

// Finds the routine for a pair of operand kinds. Null means the pair cannot be combined, such as
// text with a number, so callers must test the pointer before using it.
TypedOperation TypedValueOperationMatrix(int32_t leftKind, int32_t rightKind) {
    // Rows and columns: text, whole number, number, duration, cost, amount.
    static constexpr TypedOperation kMatrix[6][6] = {
        {ConcatTextValues, nullptr, nullptr, nullptr, nullptr, nullptr},
        {nullptr, OperateIntInt, OperateIntFloat, OperateIntDuration, OperateIntCost, OperateIntAmount},
        {nullptr, OperateFloatInt, OperateFloatFloat, OperateFloatDuration, OperateFloatCost, OperateFloatAmount},
        {nullptr, OperateDurationInt, OperateDurationFloat, OperateDurationDuration, OperateDurationCost, nullptr},
        {nullptr, OperateCostInt, OperateCostFloat, OperateCostDuration, OperateCostCost, nullptr},
        {nullptr, OperateAmountInt, OperateAmountFloat, nullptr, nullptr, OperateAmountAmount},
    };
    // Maps the sparse kind numbers to matrix positions; kinds 2 and 3 share the number row. Left
    // kind 7 with right kind 8 becomes row 3, column 4, which is OperateDurationCost.
    auto slot = [](int32_t kind) {
        switch (kind) {
        case 0: return 0;
        case 1: return 1;
        case 2:
        case 3: return 2;
        case 7: return 3;
        case 8: return 4;
        case 9: return 5;
        default: return -1;
        }
    };
    const int row = slot(leftKind);
    const int column = slot(rightKind);
    // The check for -1 must come before the lookup, as an unknown kind would otherwise index
    // outside the matrix.
    return row < 0 || column < 0 ? nullptr : kMatrix[row][column];
}
