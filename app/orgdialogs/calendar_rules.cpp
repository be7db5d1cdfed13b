// The rules and storage of working calendars. Day flags and periods live by weekday from Sunday in
// the record whatever the locale's first day; only the month view orders its columns by the locale.
// A calendar's day records are replaced whole on each save and go with it on deletion, so a later
// calendar under the same id never inherits them.
#include "app/orgdialogs/calendar_rules.h"

#include "app/documents/organisation_files.h"
#include "app/orgdialogs/reference_checks.h"
#include "app/store/padded_texts.h"
#include "app/store/repo_locks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"
#include "platform/win32/test_reset.h"
#include "shared/calendar/locale_date_formats.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The record offsets fit together without gaps to spare: the name takes bytes 4 to 38 with its
// terminator at 39, the seven flags start at 40, and starts and ends each take 7 weekdays of 4
// periods of 4 bytes, so 48 + 112 = 160 and 160 + 112 = 272. The two template blocks of 16 bytes
// and the two working times bring the end to 312, which is kCalendarRecordBytes; moving one offset
// moves the rest.
constexpr int32_t kCalendarsTable = 8;
constexpr int32_t kCalendarDaysTable = 9;
constexpr int32_t kIdField = 0;
constexpr int32_t kNameField = 1;
constexpr int32_t kName = 4;
constexpr int32_t kFlags = 40;
constexpr int32_t kStarts = 48;
constexpr int32_t kEnds = 160;
constexpr int32_t kTemplateStarts = 272;
constexpr int32_t kTemplateEnds = 288;
constexpr int32_t kDayTime = 304;
constexpr int32_t kWeekTime = 308;
constexpr int32_t kNameWidth = 35;

// Accepts plain digits with spaces around them; a sign, a decimal point or an inner space fails,
// and `value` is then left as it was.
bool ReadWhole(const char* text, int32_t& value) {
    std::string t = text ? text : "";
    // For a text of spaces only, find_first_not_of gives npos and the erase empties the string,
    // which the check below then refuses.
    t.erase(0, t.find_first_not_of(' '));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    // Nine digits at most, so that atoi stays within 32 bits (999999999 fits, ten digits might
    // not).
    if (t.empty() || t.size() > 9 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    value = std::atoi(t.c_str());
    return true;
}

// Every record of a find-all request on the table's field, copied out; the status (no record: 0).
int32_t FindAllRecords(int32_t table, int32_t field, const void* key, int32_t width, std::vector<uint8_t>& out) {
    out.clear();
    RepoTableLock lock(table, field);
    if (lock.failed()) return repo_status::NotLoaded;
    RepoReply reply = RunRepoRequest(repo_op::FindAll, table, 0, field, key);
    // No match counts as success with an empty `out`, so a caller that needs a record has to look
    // at the size, as ReadCalendar does.
    if (reply.status == repo_status::NoRecord) return 0;
    if (reply.status != 0) return reply.status;
    if (reply.block) {
        if (const auto* p = static_cast<const uint8_t*>(GlobalLock(reply.block))) {
            // The block holds `count` records back to back, so `width` must be the table's true
            // record size or the copy runs to the wrong length.
            out.assign(p, p + static_cast<size_t>(reply.count) * static_cast<size_t>(width));
            GlobalUnlock(reply.block);
        }
        // The find-all block belongs to the caller of the request and is freed here once copied;
        // AllRecords only unlocks the handles it gets.
        GlobalFree(reply.block);
    }
    return 0;
}

// The records of a table in key order through its index 0.
std::vector<std::vector<uint8_t>> AllRecords(int32_t table, int32_t width) {
    std::vector<std::vector<uint8_t>> out;
    const RepoTableLock lock(table, kIdField);
    if (lock.failed()) return out;
    RepoReply reply = RunRepoRequest(repo_op::Access, table, 0, kIdField, nullptr);
    // An empty result stands for a failed request as well as for an empty table; the caller gets
    // no status to tell them apart.
    if (reply.status != 0 || reply.count <= 0 || !reply.records || !reply.block) return out;
    const auto* order = static_cast<const int32_t*>(GlobalLock(reply.block));
    const auto* records = static_cast<const uint8_t*>(GlobalLock(reply.records));
    for (int32_t i = 0; order && records && i < reply.count; ++i) {
        // The index block holds record positions, not offsets: with width 312, an entry of 2 reads
        // the record at byte 624.
        const uint8_t* r = records + static_cast<size_t>(order[i]) * static_cast<size_t>(width);
        out.emplace_back(r, r + width);
    }
    if (records) GlobalUnlock(reply.records);
    if (order) GlobalUnlock(reply.block);
    return out;
}

std::string TrimmedName(const uint8_t* record) {
    // The limit of 36 covers the name and its terminator, so a name lacking the terminator still
    // stops before the day flags at byte 40.
    std::string name(reinterpret_cast<const char*>(record + kName), strnlen(reinterpret_cast<const char*>(record + kName), 36));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

// `codes` keeps what each lock call returned, because the release call needs the same code back;
// they mean something only while `open` is true.
struct CalendarTablesSession {
    int32_t codes[3] = {repo_lock::Failed, repo_lock::Failed, repo_lock::Failed};
    bool open = false;
};

CalendarTablesSession& Session() {
    static CalendarTablesSession session;
    return session;
}

// The reset only forgets the session; it neither writes the tables back nor releases the locks.
const win32::ResetRegistration kResetCalendarSession([] { Session() = CalendarTablesSession{}; });

// The position in this list is also the position in `codes`, and releases run through it
// backwards.
constexpr int32_t kSessionPlaces[3][2] = {{kCalendarsTable, kIdField}, {kCalendarsTable, kNameField}, {kCalendarDaysTable, kIdField}};

}  // namespace

// Opening is not counted: a second call while open does nothing, and a single CloseCalendarTables
// ends the session.
int32_t OpenCalendarTables() {
    CalendarTablesSession& session = Session();
    if (session.open) return 0;
    for (int i = 0; i < 3; ++i) {
        int32_t status = 0;
        session.codes[i] = LockRepoTableWithStatus(kSessionPlaces[i][0], kSessionPlaces[i][1], &status);
        if (session.codes[i] == repo_lock::Failed) {
            // A failure part way gives back the places already taken, last first, and leaves
            // `open` false, so a later call starts again from the first place.
            for (int k = i - 1; k >= 0; --k) ReleaseRepoTable(session.codes[k], kSessionPlaces[k][0], kSessionPlaces[k][1]);
            // A failed lock that reports status 0 must still not look like success to the caller.
            return status ? status : repo_status::NotLoaded;
        }
    }
    session.open = true;
    return 0;
}

int32_t CloseCalendarTables() {
    CalendarTablesSession& session = Session();
    if (!session.open) return 0;
    int32_t status = WriteRepoTableBack(kCalendarsTable);
    // The day table is written even when the calendar table failed; the first failure is the one
    // reported.
    const int32_t days = WriteRepoTableBack(kCalendarDaysTable);
    if (status == 0) status = days;
    // On a failed write the locks and the session are kept, so the close can be called again.
    if (status != 0) return status;
    for (int k = 2; k >= 0; --k) ReleaseRepoTable(session.codes[k], kSessionPlaces[k][0], kSessionPlaces[k][1]);
    session = CalendarTablesSession{};
    return 0;
}

// With Monday first (0) the shift is 6, and column 0 becomes (0 - 6) mod 7 = 1, Monday; with
// Sunday first (6) the shift is 0 and column 0 is weekday 0, Sunday.
int32_t CalendarColumnShift(int32_t firstDayOfWeek) { return 6 - firstDayOfWeek; }

// The remainder of a negative number is negative in C++, hence the added 7 and the second
// remainder: -6 becomes 1.
int32_t WeekdayOfColumn(int32_t column, int32_t shift) { return ((column - shift) % 7 + 7) % 7; }

int32_t LocaleFirstDayOfWeek() {
    char text[8] = "";
    if (GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_IFIRSTDAYOFWEEK, text, sizeof text) == 0) return 6;
    const int value = std::atoi(text);
    return value >= 0 && value <= 6 ? value : 6;
}

void NewCalendarRecord(uint8_t* record, int32_t id) {
    std::memset(record, 0, kCalendarRecordBytes);
    bytes::store_i32(record, 0, id);
    std::memset(record + kName, ' ', kNameWidth);
    // The name reads as an empty string while the bytes after it stay blanks; the terminator at
    // byte 39 is left from the memset.
    record[kName] = 0;
    const int32_t starts[2] = {CalendarTime(8, 0), CalendarTime(13, 0)};
    const int32_t ends[2] = {CalendarTime(12, 0), CalendarTime(17, 0)};
    for (int p = 0; p < 2; ++p) {
        bytes::store_i32(record, kTemplateStarts + 4 * p, starts[p]);
        bytes::store_i32(record, kTemplateEnds + 4 * p, ends[p]);
    }
    for (int weekday = 0; weekday < 7; ++weekday) {
        const bool working = weekday != 0 && weekday != 6;
        record[kFlags + weekday] = working ? 'W' : 'N';
        // Non-working days, and the third and fourth periods of working days, keep the zeros of
        // the memset, which mean no period.
        for (int p = 0; working && p < 2; ++p) {
            // Sixteen bytes per weekday and four per period: the second start on Wednesday (3) is
            // at 48 + 48 + 4 = 100, its end at 212.
            bytes::store_i32(record, kStarts + 16 * weekday + 4 * p, starts[p]);
            bytes::store_i32(record, kEnds + 16 * weekday + 4 * p, ends[p]);
        }
    }
    bytes::store_i32(record, kDayTime, CalendarTime(8, 0));
    bytes::store_i32(record, kWeekTime, CalendarTime(40, 0));
}

int32_t CheckCalendarWorkingTime(const char* dayHours, const char* dayMinutes, const char* weekHours,
                                 const char* weekMinutes, int32_t* day, int32_t* week) {
    int32_t h = 0, m = 0;
    if (!ReadWhole(dayHours, h) || !ReadWhole(dayMinutes, m) || m > 59) return 224;
    const int32_t dayTime = CalendarTime(h, m);
    // Packed times compare like clock times because minutes below 60 never reach the hour part:
    // 24:00 is 1572864 and passes, 24:01 is 1572865 and is refused.
    if (dayTime == 0 || dayTime > CalendarTime(24, 0)) return 224;
    if (!ReadWhole(weekHours, h) || !ReadWhole(weekMinutes, m) || m > 59) return 225;
    const int32_t weekTime = CalendarTime(h, m);
    // A week equal to the day is accepted, as for a calendar with one working day.
    if (weekTime > CalendarTime(168, 0) || weekTime < dayTime) return 225;
    // The outputs are written only once both times have passed, and either pointer may be null.
    if (day) *day = dayTime;
    if (week) *week = weekTime;
    return 0;
}

// Any flag other than 'N' makes the day count here, not just 'W'.
int32_t CheckCalendarDayFlags(const uint8_t* record) {
    for (int i = 0; i < 7; ++i)
        if (record[kFlags + i] != 'N') return 0;
    return 227;
}

int32_t ReadCalendarPeriods(const char* const texts[8], const char* picture, int32_t starts[4], int32_t ends[4],
                            int32_t* faulty) {
    int32_t values[8] = {};
    auto blank = [](const char* t) { return !t || std::string(t).find_first_not_of(' ') == std::string::npos; };
    // This pass runs before any text is parsed, so an end without a start is reported ahead of an
    // unreadable time; `faulty` names the empty start, not the end.
    for (int p = 0; p < 4; ++p) {
        if (blank(texts[2 * p]) && !blank(texts[2 * p + 1])) {
            if (faulty) *faulty = 2 * p;
            return -1;
        }
    }
    for (int i = 0; i < 8; ++i) {
        // A blank text leaves its value 0, which the passes below take as no period.
        if (blank(texts[i])) continue;
        SYSTEMTIME t;
        const int32_t read = ParseTimeText(texts[i], &t, picture);
        int32_t code = 0;
        if (read == 0) code = 231;
        else if (t.wHour > 23) code = 232;
        else if (t.wMinute > 59) code = 233;
        if (code) {
            if (faulty) *faulty = i;
            return code;
        }
        values[i] = CalendarTime(t.wHour, t.wMinute);
        // A start at midnight is kept as 00:01, so that it does not read as no period; an end at
        // midnight is the end of the day, 24:00 (the periods of "24 Hours calendar", 00:00 to 24:00,
        // read back as they are shown).
        if (values[i] == 0) values[i] = i % 2 == 0 ? 1 : CalendarTime(24, 0);
    }
    int32_t previousEnd = 0;
    for (int p = 0; p < 4; ++p) {
        if (values[2 * p] == 0) continue;
        // This also catches a start with no end, whose end is still 0. A period cannot run past
        // midnight: 22:00 to 06:00 gives 234, while 22:00 to 00:00 passes because that end was
        // turned into 24:00.
        if (values[2 * p] >= values[2 * p + 1]) {
            if (faulty) *faulty = 2 * p;
            return 234;
        }
        // A period may begin exactly when the previous one ends (12:00 after 08:00-12:00). Blank
        // periods in between do not reset `previousEnd`.
        if (values[2 * p] < previousEnd) {
            if (faulty) *faulty = 2 * p;
            return 235;
        }
        previousEnd = values[2 * p + 1];
    }
    int next = 0;
    // The caller's arrays are untouched until every check has passed.
    for (int p = 0; p < 4; ++p) starts[p] = ends[p] = 0;
    for (int p = 0; p < 4; ++p) {
        if (values[2 * p] == 0) continue;
        // Filled periods move up over blank ones: with only the first and third typed, they land
        // in slots 0 and 1, and slots 2 and 3 stay 0.
        starts[next] = values[2 * p];
        ends[next] = values[2 * p + 1];
        ++next;
    }
    return 0;
}

int32_t LoadCalendarDays(int32_t calendarId, std::vector<CalendarDayItem>& items) {
    items.clear();
    std::vector<uint8_t> records;
    const int32_t status = FindAllRecords(kCalendarDaysTable, kIdField, &calendarId, kCalendarDayBytes, records);
    if (status != 0) return status;
    for (size_t at = 0; at + kCalendarDayBytes <= records.size(); at += kCalendarDayBytes) {
        CalendarDayItem item;
        std::memcpy(item.record, records.data() + at, kCalendarDayBytes);
        char digits[9] = {};
        std::memcpy(digits, item.record + 4, 8);
        // The date is eight digits, taken apart from the back by cutting the string after each
        // part is read: "20240315" gives 15, then "03", then "2024".
        item.day = std::atoi(digits + 6);
        digits[6] = 0;
        item.month = std::atoi(digits + 4);
        digits[4] = 0;
        item.year = std::atoi(digits);
        items.push_back(item);
    }
    return 0;
}

int32_t SaveCalendarDays(int32_t calendarId, std::vector<CalendarDayItem>& items) {
    std::vector<uint8_t> old;
    // The old records are copied out first because each deletion below takes the whole record, not
    // just the calendar's id.
    int32_t status = FindAllRecords(kCalendarDaysTable, kIdField, &calendarId, kCalendarDayBytes, old);
    if (status != 0) return status;
    const RepoTableLock lock(kCalendarDaysTable, kIdField);
    if (lock.failed()) return repo_status::NotLoaded;
    for (size_t at = 0; at + kCalendarDayBytes <= old.size(); at += kCalendarDayBytes)
        if ((status = DeleteRepoRecord(kCalendarDaysTable, old.data() + at, kIdField)) != 0) return status;
    // An empty list makes this a plain deletion, which DeleteCalendar relies on. A failure returns
    // at once and leaves the deletions and additions already made.
    for (CalendarDayItem& item : items) {
        bytes::store_i32(item.record, 0, calendarId);
        char date[16];
        std::snprintf(date, sizeof date, "%04d%02d%02d", item.year, item.month, item.day);
        // Eight digits and the terminator; the bytes of the record after them are stored as the
        // item brought them. 25 December of every year is written as "00001225".
        std::memcpy(item.record + 4, date, 9);
        if ((status = WriteRepoRecord(repo_write::Add, kCalendarDaysTable, item.record)) != 0) return status;
    }
    return 0;
}

int32_t StoreCalendar(uint8_t* record, bool add, std::vector<CalendarDayItem>& days) {
    int32_t status = 0;
    {
        const RepoTableLock lock(kCalendarsTable, kIdField);
        if (lock.failed()) return repo_status::NotLoaded;
        if (add) {
            const int32_t id = NextRepoKey(kCalendarsTable);
            if (id == 0) return repo_status::NoMemory;
            // The new id goes into the caller's record, and the day records below take their id
            // from there for additions and updates alike.
            bytes::store_i32(record, 0, id);
            status = WriteRepoRecord(repo_write::Add, kCalendarsTable, record);
        } else {
            status = WriteRepoRecord(repo_write::Update, kCalendarsTable, record);
        }
    }
    if (status != 0) return status;
    return SaveCalendarDays(bytes::load_i32(record, 0), days);
}

// The checks run in a fixed order and the first match decides the code, so a calendar used by both
// a resource and an employee reports 336.
int32_t CheckCalendarDeletion(int32_t calendarId) {
    if (calendarId == 0) return 20;
    if (calendarId == 1) return 226;
    if (IsKeyReferred(3, 9, calendarId)) return 336;
    if (IsKeyReferred(2, 5, calendarId)) return 335;
    uint8_t settings[kOrgSettingsBytes] = {};
    if ((ReadOrgSettings(settings) == 0 && bytes::load_i32(settings, 3) == calendarId) || IsKeyReferred(1, 1, calendarId))
        return 728;
    if (IsKeyReferred(26, 21, calendarId)) return 170;
    if (IsKeyReferred(45, 6, calendarId)) return 731;
    return 0;
}

// Does not call CheckCalendarDeletion; the caller has to do that first.
int32_t DeleteCalendar(int32_t calendarId) {
    uint8_t record[kCalendarRecordBytes];
    // Deleting needs the full record, and an unknown id ends here with NoRecord before either
    // table is changed.
    int32_t status = ReadCalendar(calendarId, record);
    if (status != 0) return status;
    {
        const RepoTableLock lock(kCalendarsTable, kIdField);
        if (lock.failed()) return repo_status::NotLoaded;
        if ((status = DeleteRepoRecord(kCalendarsTable, record, kIdField)) != 0) return status;
    }
    std::vector<CalendarDayItem> none;
    return SaveCalendarDays(calendarId, none);
}

std::vector<CalendarListEntry> ListCalendars() {
    std::vector<CalendarListEntry> out;
    // Every calendar, "24 Hours calendar" too (its periods start at midnight, its first template
    // start is 0): left out, the calendar that resources and units take could not be found here.
    for (const auto& r : AllRecords(kCalendarsTable, kCalendarRecordBytes))
        out.push_back({bytes::load_i32(r.data(), 0), TrimmedName(r.data())});
    // Names compare byte by byte, so capitals come before small letters; the stable sort keeps
    // equal names in id order.
    std::stable_sort(out.begin(), out.end(), [](const CalendarListEntry& a, const CalendarListEntry& b) { return a.name < b.name; });
    return out;
}

int32_t ReadCalendar(int32_t calendarId, uint8_t* record) {
    std::vector<uint8_t> found;
    const int32_t status = FindAllRecords(kCalendarsTable, kIdField, &calendarId, kCalendarRecordBytes, found);
    if (status != 0) return status;
    // FindAllRecords reports no match as 0, so the missing calendar is turned into NoRecord here.
    // `record` must hold kCalendarRecordBytes and is written only on success.
    if (found.size() < static_cast<size_t>(kCalendarRecordBytes)) return repo_status::NoRecord;
    std::memcpy(record, found.data(), kCalendarRecordBytes);
    return 0;
}

int32_t CheckCalendarName(const char* paddedName, int32_t ownId) {
    char key[36] = {};
    // The zeroed 36-byte key keeps its terminator after 35 characters; the name has to be padded
    // as the stored ones are for the index to match.
    std::strncpy(key, paddedName, 35);
    std::vector<uint8_t> found;
    if (FindAllRecords(kCalendarsTable, kNameField, key, kCalendarRecordBytes, found) != 0) return 0;
    // The calendar's own record is passed over, so saving it under an unchanged name is no clash.
    for (size_t at = 0; at + kCalendarRecordBytes <= found.size(); at += kCalendarRecordBytes)
        if (bytes::load_i32(found.data(), at) != ownId) return 4;
    return 0;
}
