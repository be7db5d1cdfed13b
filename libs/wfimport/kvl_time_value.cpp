// Reading and folding the time clauses of the import.
#include "libs/wfimport/kvl_time_value.h"

#include "libs/wfimport/kvl_parse_tree.h"

namespace {

namespace unit = kvl_time_unit;

// The limit is inclusive: 999999 seconds is already made coarser, to 16666 minutes, while 999998
// seconds stays as it is.
constexpr int64_t kCoarsenFrom = 999999;

void ReadCount(KvlTimeValue& value, const CParseNode* count) {
    const int32_t n = ClauseNumber(count);
    switch (count->production) {
    case 948: value.weeks = n; break;
    case 949: value.months = n; break;
    case 950: value.years = n; break;
    case 951: value.days = n; break;
    case 952: value.hours = n; break;
    case 953: value.minutes = n; break;
    case 954: value.seconds = n; break;
    default: break;
    }
}

// Counts are assigned, not added, so when a unit comes twice the count read last stands.
void ReadCountList(KvlTimeValue& value, const CParseNode* list) {
    // A nested list (947 inside 947) continues the list; walked without recursion.
    for (const CParseNode* current = list; current;) {
        const CParseNode* nested = nullptr;
        for (const CParseNode* child = current->firstChild; child; child = child->next) {
            if (child->production == 947) nested = child;
            else ReadCount(value, child);
        }
        current = nested;
    }
}

// Weeks are the last step of coarsening, so a huge count can still exceed 32 bits: 2147483647
// years make about 112 thousand million weeks and end as INT32_MAX.
int32_t Clamp(int64_t v) { return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v)); }

}  // namespace

KvlTimeValue InitTimeValue() { return KvlTimeValue{}; }

// A null clause leaves the value as it was, so FoldedTime then answers value 0 with unit NotSet.
void ReadTimeClause(KvlTimeValue& value, const CParseNode* clause) {
    if (!clause) return;
    for (const CParseNode* child = clause->firstChild; child; child = child->next) {
        switch (child->production) {
        case 943:
            for (const CParseNode* list = child->firstChild; list; list = list->next)
                if (list->production == 947) ReadCountList(value, list);
            break;
        case 944: value.specialForm = 1; break;
        case 945: value.specialForm = 2; break;
        default: break;
        }
    }
}

KvlTimeValue FoldedTime(const CParseNode* clause) {
    KvlTimeValue value = InitTimeValue();
    ReadTimeClause(value, clause);
    FoldTimeValue(value);
    return value;
}

uint8_t FoldTimeValue(KvlTimeValue& v) {
    // A special form wins over any counts and leaves the value field untouched.
    if (v.specialForm == 1) return v.unit = unit::Forever;
    if (v.specialForm == 2) return v.unit = unit::Never;
    const int64_t days = int64_t{v.days} + 7LL * v.weeks + 30LL * v.months + 365LL * v.years;
    int64_t value = 0;
    uint8_t u = unit::NotSet;
    // The finest nonzero count picks the unit and the coarser ones are converted to it: 1 day 2
    // hours gives 26 hours. The 64-bit days operand keeps these products in 64 bits.
    if (v.seconds != 0) {
        value = v.seconds + 60 * (v.minutes + 60 * (v.hours + 24 * days));
        u = unit::Seconds;
    } else if (v.minutes != 0) {
        value = v.minutes + 60 * (v.hours + 24 * days);
        u = unit::Minutes;
    } else if (v.hours != 0) {
        value = v.hours + 24 * days;
        u = unit::Hours;
    } else if (v.weeks != 0 && v.days == 0 && v.months == 0 && v.years == 0) {
        // Weeks have to be tested ahead of days, because 2 weeks already make days 14 and would
        // otherwise end as Days.
        value = v.weeks;
        u = unit::Weeks;
    } else if (days != 0) {
        value = days;
        u = unit::Days;
    } else {
        return v.unit;  // no counts: nothing to fold
    }
    // Coarser units while the value does not fit the main program's fields; weeks stop.
    while (value >= kCoarsenFrom && u != unit::Weeks) {
        switch (u) {
        // Division drops the remainder: 1036800 seconds become 17280 minutes and the loop stops
        // there.
        case unit::Seconds: value /= 60; u = unit::Minutes; break;
        case unit::Minutes: value /= 60; u = unit::Hours; break;
        case unit::Hours: value /= 24; u = unit::Days; break;
        default: value /= 7; u = unit::Weeks; break;
        }
    }
    v.value = Clamp(value);
    return v.unit = u;
}
