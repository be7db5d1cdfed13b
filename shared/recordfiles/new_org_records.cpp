// Default records of a new organisation.
#include "shared/recordfiles/new_org_records.h"

#include "shared/records/org_structure_records.h"

namespace {
namespace os = records::org_settings_record;
namespace cal = records::calendar_table;
}  // namespace

// Only the code page comes from the caller; the other values are the same for every new
// organisation.
records::RecordBuffer NewOrgSettingsRecord(int32_t codePage) {
    records::RecordBuffer settings(os::size);
    settings.set(os::default_calendar, 1);
    settings.set(os::own_location, 1);
    settings.set(os::currency, 1);
    settings.set(os::organisation_name, "");
    settings.set(os::code_page, codePage);
    settings.set(os::preference_set, 1);
    return settings;
}

records::RecordBuffer DefaultCalendarRecord(int32_t key) {
    // A full day, 24 hours and 0 minutes in the calendar's packed form; it serves as end of day
    // and as working time.
    const int32_t day = cal::packed_time(24, 0);
    records::RecordBuffer c(cal::size);
    c.set(cal::key, key);
    c.set(cal::name, "24 Hours calendar");
    c.set(cal::weekday_letters, "WWWWWWW");
    // Each weekday has one value in two runs spaced 16 bytes apart: day 0 uses offsets 48 and 160,
    // day 6 uses 144 and 256.
    for (uint32_t d = 0; d < 7; ++d) {
        c.set(records::Int32Field{48 + 16 * d}, 0);
        c.set(records::Int32Field{160 + 16 * d}, day);
    }
    c.set(cal::start_time, 0);
    c.set(cal::end_time, day);
    c.set(cal::day_working_time, day);
    // 7 x 24 = 168 hours; it must change together with the daily time.
    c.set(cal::week_working_time, cal::packed_time(168, 0));
    return c;
}
