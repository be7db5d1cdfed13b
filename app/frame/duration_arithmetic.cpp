// Durations in working time: each unit is turned into working minutes with the calendar's day and
// week working times (hours in the high, minutes in the low 16 bits); mixed units or calendars are
// added in minutes and given back in the organisation's default time unit.
#include "app/frame/duration_arithmetic.h"

#include "app/documents/organisation_files.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/records/org_structure_records.h"

#include <cstring>

namespace {

namespace duration {
constexpr size_t value = 0;
constexpr size_t unit = 4;
constexpr size_t calendar = 5;
}  // namespace duration

long double WorkingMinutes(int32_t packed) {
    return static_cast<long double>(packed & 0xFFFF) + 60.0L * static_cast<long double>((packed >> 16) & 0xFFFF);
}

long double UnitMinutes(int32_t unit, const uint8_t* calendar) {
    long double day = WorkingMinutes(bytes::load_i32(calendar, records::calendar_table::day_working_time.offset));
    long double week = WorkingMinutes(bytes::load_i32(calendar, records::calendar_table::week_working_time.offset));
    switch (unit) {
    case 0: return week;
    case 1: return day;
    case 2: return 60.0L;
    case 3: return 1.0L;
    case 4: return 1.0L / 60.0L;
    case 6: return week * 4.333333333333333L;
    case 7: return week * 2.0L;
    default: return 0.0L;  // years need the calendar's holidays, which durations do not use
    }
}

int32_t DefaultCalendarId() {
    uint8_t settings[records::org_settings_record::size.bytes] = {};
    if (ReadOrgSettings(settings) != 0) return 1;
    int32_t id = bytes::load_i32(settings, records::org_settings_record::default_calendar.offset);
    return id > 0 ? id : 1;
}

void StoreDuration(uint8_t* out, long double value, int32_t unit, int32_t calendar) {
    bytes::store_f32(out, duration::value, static_cast<float>(value));
    bytes::store_u8(out, duration::unit, static_cast<uint8_t>(unit));
    bytes::store_i32(out, duration::calendar, calendar);
}

}  // namespace

void ReadCalendarOrFirst(uint8_t* calendar) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1) bytes::store_i32(calendar, 0, 1);
        RepoReply reply = RunRepoRequest(repo_op::FindAll, 8, 0, 0, calendar);
        if (reply.status != repo_status::Ok) continue;
        if (const void* p = GlobalLock(reply.block)) {
            std::memcpy(calendar, p, kCalendarBytes);
            GlobalUnlock(reply.block);
        }
        GlobalFree(reply.block);
        return;
    }
}

long double TypedDurationToMinutes(float value, int32_t unit, const uint8_t* calendar) {
    return static_cast<long double>(value) * UnitMinutes(unit, calendar);
}

long double MinutesToLagUnit(long double minutes, int32_t unit, const uint8_t* calendar) {
    long double per = UnitMinutes(unit, calendar);
    return per == 0.0L ? 0.0L : minutes / per;
}

void OperateDurationDuration(int32_t op, const uint8_t* leftIn, const uint8_t* rightIn, uint8_t* result) {
    uint8_t left[kDurationBytes];
    uint8_t right[kDurationBytes];
    std::memcpy(left, leftIn, kDurationBytes);
    std::memcpy(right, rightIn, kDurationBytes);
    float lv = bytes::load_f32(left, duration::value);
    float rv = bytes::load_f32(right, duration::value);
    int32_t lu = bytes::load_u8(left, duration::unit);
    int32_t ru = bytes::load_u8(right, duration::unit);
    int32_t lc = bytes::load_i32(left, duration::calendar);
    int32_t rc = bytes::load_i32(right, duration::calendar);
    bool sameCalendar = lc == rc;

    if (op == typed_operator::Take) {
        std::memcpy(result, left, kDurationBytes);
        return;
    }
    if (op != typed_operator::Add && op != typed_operator::Subtract && op != typed_operator::Divide) return;

    if (sameCalendar && lu == ru) {
        if (op == typed_operator::Divide) {
            bytes::store_f32(result, 0, rv == 0.0f ? 0.0f : lv / rv);
        } else {
            std::memcpy(result, left, kDurationBytes);
            bytes::store_f32(result, duration::value, op == typed_operator::Add ? lv + rv : lv - rv);
        }
        return;
    }
    uint8_t leftCalendar[kCalendarBytes] = {};
    uint8_t rightCalendar[kCalendarBytes] = {};
    bytes::store_i32(leftCalendar, 0, lc);
    ReadCalendarOrFirst(leftCalendar);
    if (sameCalendar) {
        std::memcpy(rightCalendar, leftCalendar, kCalendarBytes);
    } else {
        bytes::store_i32(rightCalendar, 0, rc);
        ReadCalendarOrFirst(rightCalendar);
    }
    long double lm = TypedDurationToMinutes(lv, lu, leftCalendar);
    long double rm = TypedDurationToMinutes(rv, ru, rightCalendar);
    if (op == typed_operator::Divide) {
        bytes::store_f32(result, 0, rm == 0.0L ? 0.0f : static_cast<float>(lm / rm));
        return;
    }
    long double sum = op == typed_operator::Add ? lm + rm : lm - rm;
    int32_t unit = OrgValues().durationUnit;
    if (sameCalendar) {
        StoreDuration(result, MinutesToLagUnit(sum, unit, leftCalendar), unit, lc);
        return;
    }
    uint8_t defaultCalendar[kCalendarBytes] = {};
    bytes::store_i32(defaultCalendar, 0, DefaultCalendarId());
    ReadCalendarOrFirst(defaultCalendar);
    StoreDuration(result, MinutesToLagUnit(sum, unit, defaultCalendar), unit,
                  bytes::load_i32(defaultCalendar, 0));
}
