// CalendarWorkingHoursPerYear: the dated exceptions are counted with one search of table 9 on the
// calendar's key; the table is taken and given back here. OrgYearlyWorkingHours applies it to the
// organisation's calendar.
#include "app/objectpages/calendar_hours.h"

#include "app/documents/organisation_files.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/records/org_structure_records.h"

#include <vector>

// Works out a year's hours from the calendar record's packed day length and weekday letters,
// asking table 9 just for the number of exceptions. OrgYearlyWorkingHours takes the calendar key
// from the organisation settings, fetches that record and passes its bytes on. A null calendar
// gives 0, and a failed lock or search of table 9 counts as no exceptions.
double CalendarWorkingHoursPerYear(const uint8_t* calendar) {
    namespace cal = records::calendar_table;
    namespace day = records::calendar_day_table;
    if (!calendar) return 0.0;
    const int32_t packed = bytes::load_i32(calendar, cal::day_working_time.offset);
    // The high word holds hours and the low word minutes: 0x0007001E is 7 * 60 + 30 = 450 minutes,
    // which the next division cuts to 7 whole hours.
    const int32_t dayMinutes = ((packed >> 16) & 0xFFFF) * 60 + (packed & 0xFFFF);
    const int32_t dayHours = dayMinutes / 60;
    int32_t freeWeekdays = 0;
    for (uint32_t i = 0; i < 7; ++i) {
        if (bytes::load_u8(calendar, cal::weekday_letters.offset + i) == 'N') ++freeWeekdays;
    }
    int32_t exceptions = 0;
    const int32_t key = bytes::load_i32(calendar, cal::key.offset);
    const int32_t lock = LockRepoTable(day::table.number, 0);
    if (lock != repo_lock::Failed) {
        RepoReply found = RunRepoRequest(repo_op::FindAll, day::table.number, 0, 0, &key);
        if (found.status == repo_status::Ok) exceptions = found.count;
        if (found.block) GlobalFree(found.block);
        ReleaseRepoTable(lock, day::table.number, 0);
    }
    // With 8 hours, two weekdays marked N and 10 exceptions this is 8 * (365 - 104 - 10) = 2008.
    return static_cast<double>(dayHours) * static_cast<double>(365 - 52 * freeWeekdays - exceptions);
}

float OrgYearlyWorkingHours() {
    namespace cal = records::calendar_table;
    uint8_t settings[records::org_settings_record::size.bytes] = {};
    if (ReadOrgSettings(settings) == 0) {
        const int32_t key = bytes::load_i32(settings, records::org_settings_record::default_calendar.offset);
        std::vector<uint8_t> calendar;
        bool found = false;
        {
            // The inner block ends this lock before the calculation takes its own on table 9; the
            // record stays usable because it was read into the vector.
            RepoTableLock lock(cal::table.number, cal::key_index);
            found = !lock.failed() && FindFirstRecord(cal::table.number, cal::key_index, &key, calendar) == repo_status::Ok;
        }
        if (found && calendar.size() >= cal::size.bytes) return static_cast<float>(CalendarWorkingHoursPerYear(calendar.data()));
    }
    // Also reached when the settings cannot be read or the record is shorter than a calendar.
    return 2080.0f;
}
