// The line of a calendar holds, for each day of a span it grows as asked, the day's counting shifts
// (the critical-path calendar's: at or below the last shift whose end has hours, of positive length)
// and the working seconds before the day. A moment's offset is the working seconds before it; the walk
// adds working time by moving along the offsets, and where an offset falls on a shift's end and the
// next shift's start alike, it ends at the end when it went forward by some time and at the start
// when it only aligned forward, and the other way round backwards. That is all the line needs to
// give the walk's stamps, as long as every counting shift of the calendar starts at or after the end
// of the one before and ends within its day.
#include "app/calc/calendar/working_time_line.h"

#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "shared/records/org_structure_records.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace {

namespace calendars = records::calendar_table;
namespace calendarDays = records::calendar_day_table;

constexpr int64_t kSecondsOfDay = 86400;
// Days without work a line runs through at either end; a stretch met from both ends stays below the
// ten years after which the walk gives up.
constexpr int64_t kIdleDayLimit = 1800;
constexpr size_t kMostLineDays = 400000;  // some eleven centuries: longer spans are the walk's

int64_t DayOfMoment(Moment m) { return m / kSecondsOfDay - (m % kSecondsOfDay < 0 ? 1 : 0); }

int32_t EightDigits(const uint8_t* text, bool* ok) {
    int32_t value = 0;
    for (int i = 0; i < 8; ++i) {
        if (text[i] < '0' || text[i] > '9') *ok = false;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

// The counting shifts of one kind of day, in order.
struct WorkingTimeLines::DayShape {
    int32_t start[4] = {};
    int32_t end[4] = {};
    int32_t count = 0;
    int64_t total = 0;
};

namespace {

using DayShape = WorkingTimeLines::DayShape;

// The shape of a day; false when its counting shifts overlap, go back in time or leave the day.
bool MakeDayShape(bool working, const int32_t starts[4], const int32_t ends[4], DayShape& shape) {
    shape = DayShape{};
    if (!working) return true;
    const ShiftTable table = MakeShiftTable(starts, ends, CalendarInstance::CriticalPath);
    int32_t previousEnd = 0;
    for (int32_t i = 0; i < 4; ++i) {
        if (!ShiftCounts(table, i)) continue;
        const ShiftEntry& e = table.shifts[i];
        if (e.start < previousEnd || e.end > kSecondsOfDay) return false;
        shape.start[shape.count] = e.start;
        shape.end[shape.count] = e.end;
        ++shape.count;
        shape.total += e.length;
        previousEnd = e.end;
    }
    return true;
}

}  // namespace

bool MomentOfStamp(const char* stamp, Moment* moment) {
    if (stamp == nullptr || IsDateTextEmpty(stamp)) return false;
    CalendarTime t = ParseStampToTm(stamp);
    if (!NormaliseCalendarTime(t)) return false;
    *moment = DayNumberOfDate(t.year, t.month, t.day) * kSecondsOfDay + t.hour * 3600 + t.minute * 60 + t.second;
    return true;
}

namespace {

// The date digits of a day into out[0..7].
void WriteDateDigits(int64_t day, char* out) {
    CalendarTime t;
    DateOfDayNumber(day, t.year, t.month, t.day);
    char text[kStampBytes];
    FormatStampText(t, text, 0);
    std::memcpy(out, text, 8);
}

// "00" to "99": a stamp's two-digit fields copied whole, as a run writes hundreds of thousands.
constexpr struct DigitPairs {
    char text[200] = {};
    constexpr DigitPairs() {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
} kDigitPairs;

// The time of day (a second of the day, 0 to 86399) and the terminator into out[8..14].
void WriteTimeDigits(int64_t second, char* out) {
    const int32_t s = static_cast<int32_t>(second);
    const int32_t hours = s / 3600, minutes = s % 3600 / 60, seconds = s % 60;
    std::memcpy(out + 8, kDigitPairs.text + 2 * hours, 2);
    std::memcpy(out + 10, kDigitPairs.text + 2 * minutes, 2);
    std::memcpy(out + 12, kDigitPairs.text + 2 * seconds, 2);
    out[kStampBytes - 1] = 0;
}

// The empty stamp or "9" for the two moments without a date; false for any other.
bool WriteStampWithoutDate(Moment moment, char* out) {
    if (moment != kNoMoment && moment != kLastMoment) return false;
    std::memset(out, 0, kStampBytes);
    if (moment == kLastMoment) out[0] = '9';
    return true;
}

}  // namespace

void StampOfMoment(Moment moment, char* out) {
    if (WriteStampWithoutDate(moment, out)) return;
    const int64_t day = DayOfMoment(moment);
    WriteDateDigits(day, out);
    WriteTimeDigits(moment - day * kSecondsOfDay, out);
}

void StampWriter::write(Moment moment, char* out) {
    if (WriteStampWithoutDate(moment, out)) return;
    Stamp& stamp = stamps_[(static_cast<uint64_t>(moment) * 0x9E3779B97F4A7C15ull) >> 51];  // one of 8192
    if (stamp.moment != moment) {
        const int64_t day = DayOfMoment(moment);
        Date& date = dates_[static_cast<uint64_t>(day) % std::size(dates_)];
        if (date.day != day) {
            WriteDateDigits(day, date.digits);
            date.day = day;
        }
        std::memcpy(stamp.text, date.digits, sizeof date.digits);
        WriteTimeDigits(moment - day * kSecondsOfDay, stamp.text);
        stamp.moment = moment;
    }
    std::memcpy(out, stamp.text, kStampBytes);
}

struct WorkingTimeLines::DayRecords {
    struct Day {
        int64_t dayNumber;
        bool working;
        int32_t starts[4];
        int32_t ends[4];
    };
    bool readable = false;
    std::unordered_map<int32_t, std::vector<Day>> byCalendar;  // the first record of each date
};

struct WorkingTimeLines::Line {
    int32_t calendar = 0;  // the key asked for
    bool usable = false;
    int32_t weekHours = 0, dayHours = 0;
    DayShape weekdays[7];
    std::unordered_map<int64_t, DayShape> dated;  // the calendar's day records by day number
    int64_t firstDay = 0;                        // the day of days[0]
    std::vector<const DayShape*> days;
    // Working seconds before each day and after the last (days + 1 entries), counted from the first
    // day the line held.
    std::vector<int64_t> before;
    int64_t idleAtFront = 0, idleAtBack = 0;

    const DayShape& shapeOf(int64_t day) const {
        auto found = dated.find(day);
        return found != dated.end() ? found->second : weekdays[WeekdayOfDayNumber(day)];
    }
    int64_t lastDay() const { return firstDay + static_cast<int64_t>(days.size()) - 1; }

    // Grows the line by `count` days at the back (or front); false, the line no longer usable, when
    // that leaves the years 1900-9999, runs too long or meets too long a stretch without work.
    bool growBack(int64_t count) {
        static const int64_t kLastDay = DayNumberOfDate(9999, 12, 31);
        count = std::min(count, kLastDay - lastDay());
        if (count <= 0 || days.size() + static_cast<size_t>(count) > kMostLineDays) return usable = false;
        for (int64_t d = lastDay() + 1, end = d + count; d < end; ++d) {
            const DayShape& shape = shapeOf(d);
            days.push_back(&shape);
            before.push_back(before.back() + shape.total);
            idleAtBack = shape.total > 0 ? 0 : idleAtBack + 1;
            if (idleAtBack > kIdleDayLimit) return usable = false;
        }
        return true;
    }
    bool growFront(int64_t count) {
        static const int64_t kFirstDay = DayNumberOfDate(1900, 1, 1);
        count = std::min(count, firstDay - kFirstDay);
        if (count <= 0 || days.size() + static_cast<size_t>(count) > kMostLineDays) return usable = false;
        // Offsets already handed out stay: the days before the line count below its first offset.
        std::vector<const DayShape*> front(static_cast<size_t>(count));
        std::vector<int64_t> frontBefore(static_cast<size_t>(count));
        int64_t offset = before.front();
        for (int64_t k = count - 1; k >= 0; --k) {
            const DayShape& shape = shapeOf(firstDay - count + k);
            front[static_cast<size_t>(k)] = &shape;
            offset -= shape.total;
            frontBefore[static_cast<size_t>(k)] = offset;
            idleAtFront = shape.total > 0 ? 0 : idleAtFront + 1;
            if (idleAtFront > kIdleDayLimit) return usable = false;
        }
        days.insert(days.begin(), front.begin(), front.end());
        before.insert(before.begin(), frontBefore.begin(), frontBefore.end());
        firstDay -= count;
        return true;
    }
    int64_t step() const { return std::max<int64_t>(64, static_cast<int64_t>(days.size())); }

    bool cover(int64_t day) {
        if (days.empty()) {
            firstDay = day + 1;
            before.assign(1, 0);
            if (!growFront(1) || !growBack(63)) return false;
        }
        while (day < firstDay)
            if (!growFront(std::max(step(), firstDay - day))) return false;
        while (day > lastDay())
            if (!growBack(std::max(step(), day - lastDay()))) return false;
        return true;
    }
    // Working time before (after) the offset on the line: strictly so, or at least none missing.
    bool reachBefore(int64_t offset, bool strictly) {
        while (strictly ? before.front() >= offset : before.front() > offset)
            if (!growFront(step())) return false;
        return true;
    }
    bool reachAfter(int64_t offset, bool strictly) {
        while (strictly ? before.back() <= offset : before.back() < offset)
            if (!growBack(step())) return false;
        return true;
    }

    // The working seconds of day i before the second of the day.
    int64_t withinDay(size_t i, int64_t second) const {
        const DayShape& s = *days[i];
        int64_t within = 0;
        for (int32_t k = 0; k < s.count; ++k) {
            if (second >= s.end[k]) {
                within += s.end[k] - s.start[k];
                continue;
            }
            if (second > s.start[k]) within += second - s.start[k];
            break;
        }
        return within;
    }

    // The day holding the offset, sought from the day `from` (a step rarely crosses many days):
    // for the earliest moment the first day whose work reaches it, for the latest the last day whose
    // work starts at or before it. The line holds work on the side the search needs.
    size_t dayOfOffset(int64_t offset, size_t from, bool earliest) const {
        size_t j = std::min(from, days.size() - 1);
        for (int tries = 0; tries < 8; ++tries) {
            const bool past = earliest ? before[j + 1] < offset : before[j + 1] <= offset;
            const bool early = earliest ? before[j] >= offset : before[j] > offset;
            if (!past && !early) return j;
            past ? ++j : --j;
        }
        if (earliest) return static_cast<size_t>(std::lower_bound(before.begin() + 1, before.end(), offset) - before.begin()) - 1;
        return static_cast<size_t>(std::upper_bound(before.begin(), before.end() - 1, offset) - before.begin()) - 1;
    }
    // The earliest moment with the offset on day i (a shift's end rather than the next start).
    Moment earliestAt(int64_t offset, size_t i) const {
        const DayShape& s = *days[i];
        int64_t rest = offset - before[i];
        int32_t k = 0;
        for (; k + 1 < s.count && rest > s.end[k] - s.start[k]; ++k) rest -= s.end[k] - s.start[k];
        return (firstDay + static_cast<int64_t>(i)) * kSecondsOfDay + s.start[k] + rest;
    }
    // The latest moment with the offset on day i (a shift's start rather than the last end).
    Moment latestAt(int64_t offset, size_t i) const {
        const DayShape& s = *days[i];
        int64_t rest = offset - before[i];
        int32_t k = 0;
        for (; k + 1 < s.count && rest >= s.end[k] - s.start[k]; ++k) rest -= s.end[k] - s.start[k];
        return (firstDay + static_cast<int64_t>(i)) * kSecondsOfDay + s.start[k] + rest;
    }

    // Steps already taken, by their start, time and direction: a run asks for the same steps again
    // and again, its times falling on few distinct moments. Small enough to stay in the cache.
    struct Step {
        Moment at = kNoMoment;  // none taken yet
        int64_t key = 0;        // the seconds, doubled, and the direction
        Moment out = 0;
        int64_t offset = 0;  // of out
    };
    std::vector<Step> steps;  // 4096, by a hash of start and key
    // A step is the moment's offset moved by the time and turned back into a moment: the offsets of
    // the moments met and the moments of the offsets reached, each by a hash of its own, stay known
    // when steps of many lengths start from and end on the same few moments.
    struct Place {
        Moment at = kNoMoment;  // none met yet
        int64_t offset = 0;
        bool insideForward = false, insideBackward = false;  // aligning leaves the moment as it is
    };
    struct Reached {
        int64_t key = INT64_MIN;  // the offset, doubled, and whether the earliest moment; none yet
        Moment at = 0;
    };
    std::vector<Place> places;     // 4096, by a hash of the moment
    std::vector<Reached> reached;  // 4096, by a hash of offset and direction

    // The moment `seconds` of working time from `at`: forward ending at a shift's end, backward at a
    // shift's start; no time aligns forward (`latest`) or backward. *offset is that of `at`, or
    // kUnknownOffset, and becomes the result's. False when the walk must answer.
    bool move(Moment at, int64_t* offset, int64_t seconds, bool latest, Moment* out) {
        const bool earliest = seconds > 0 || (seconds == 0 && !latest);
        if (*offset != kUnknownOffset) return moveOffset(at, *offset + seconds, earliest, out, offset);
        const int64_t key = static_cast<int64_t>(static_cast<uint64_t>(seconds) << 1) | (latest ? 1 : 0);
        const uint64_t mix = static_cast<uint64_t>(at) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(key) * 0xC2B2AE3D27D4EB4Full;
        Step& step = steps[static_cast<size_t>(mix >> 52)];
        if (step.at == at && step.key == key) {
            *out = step.out;
            *offset = step.offset;
            return true;
        }
        if (!stepOnLine(at, seconds, earliest, out, offset)) return false;
        step = Step{at, key, *out, *offset};
        return true;
    }
    // The place of a moment, its day brought onto the line; null when the walk must answer.
    const Place* placeOf(Moment at) {
        Place& place = places[static_cast<size_t>((static_cast<uint64_t>(at) * 0x9E3779B97F4A7C15ull) >> 52)];
        if (place.at == at) return &place;
        const int64_t day = DayOfMoment(at);
        if (!usable || ((day < firstDay || day > lastDay() || days.empty()) && !cover(day))) return nullptr;
        const int64_t second = at - day * kSecondsOfDay;
        const DayShape& s = *days[static_cast<size_t>(day - firstDay)];
        place = Place{at, before[static_cast<size_t>(day - firstDay)] + withinDay(static_cast<size_t>(day - firstDay), second)};
        for (int32_t k = 0; k < s.count; ++k) {
            if (second > s.start[k] && second <= s.end[k]) place.insideBackward = true;
            if (second >= s.start[k] && second < s.end[k]) place.insideForward = true;
        }
        return &place;
    }
    bool stepOnLine(Moment at, int64_t seconds, bool earliest, Moment* out, int64_t* offset) {
        const Place* found = placeOf(at);
        if (found == nullptr) return false;
        const Place& place = *found;
        // aligning: a moment inside a shift stays, as do a start forward and an end backward
        if (seconds == 0 && (earliest ? place.insideBackward : place.insideForward)) {
            *out = at;
            *offset = place.offset;
            return true;
        }
        return moveOffset(at, place.offset + seconds, earliest, out, offset);
    }
    static int64_t reachedKey(int64_t offset, bool earliest) {
        return static_cast<int64_t>(static_cast<uint64_t>(offset) << 1) | (earliest ? 1 : 0);
    }
    Reached& reachedSlot(int64_t key) {
        return reached[static_cast<size_t>((static_cast<uint64_t>(key) * 0xC2B2AE3D27D4EB4Full) >> 52)];
    }
    // The moment found before for the offset, if any: most steps of a run end there.
    bool reachedBefore(int64_t offset, bool earliest, Moment* out) {
        const int64_t key = reachedKey(offset, earliest);
        const Reached& end = reachedSlot(key);
        if (end.key != key) return false;
        *out = end.at;
        return true;
    }
    // The earliest (else the latest) moment of the offset, sought from the day of `at`, a moment
    // on the line. (Aligning a moment inside a shift gives the moment itself this way too.)
    bool moveOffset(Moment at, int64_t offset, bool earliest, Moment* out, int64_t* outOffset) {
        const int64_t key = reachedKey(offset, earliest);
        Reached& end = reachedSlot(key);
        if (end.key == key) {
            *out = end.at;
            *outOffset = offset;
            return true;
        }
        if (earliest ? !reachBefore(offset, true) || !reachAfter(offset, false)
                     : !reachBefore(offset, false) || !reachAfter(offset, true))
            return false;
        const int64_t day = DayOfMoment(at) - firstDay;  // on the line: the line may have grown at its front
        const size_t i = dayOfOffset(offset, day > 0 ? static_cast<size_t>(day) : 0, earliest);
        *out = earliest ? earliestAt(offset, i) : latestAt(offset, i);
        *outOffset = offset;
        end = Reached{key, *out};
        return true;
    }
};

WorkingTimeLines::WorkingTimeLines(WorkingCalendar& walk) : walk_(walk) {}

WorkingTimeLines::~WorkingTimeLines() = default;

void WorkingTimeLines::readDayRecords() {
    dayRecords_ = std::make_unique<DayRecords>();
    DayRecords& records = *dayRecords_;
    const int32_t status = WalkTableInIndexOrder(calendarDays::table.number, calendarDays::date_index, [&](const uint8_t* r) {
        // Only a date the walk can ask for matches: eight digits of a real date and the terminator.
        bool digits = r[calendarDays::date.offset + 8] == 0;
        const int32_t date = EightDigits(r + calendarDays::date.offset, &digits);
        const int64_t year = date / 10000, month = date / 100 % 100, day = date % 100;
        if (!digits || year < 1900 || month < 1 || month > 12) return;
        const int64_t dayNumber = DayNumberOfDate(year, month, day);
        int64_t y = 0, m = 0, d = 0;
        DateOfDayNumber(dayNumber, y, m, d);
        if (y != year || m != month || d != day) return;
        std::vector<DayRecords::Day>& days = records.byCalendar[bytes::load_i32(r, calendarDays::calendar.offset)];
        if (!days.empty() && days.back().dayNumber == dayNumber) return;  // the walk takes the first
        DayRecords::Day entry{dayNumber, r[calendarDays::working.offset] == 'W', {}, {}};
        for (uint32_t s = 0; s < 4; ++s) {
            entry.starts[s] = bytes::load_i32(r, calendarDays::shift_starts.offset + 4 * s);
            entry.ends[s] = bytes::load_i32(r, calendarDays::shift_ends.offset + 4 * s);
        }
        days.push_back(entry);
    });
    records.readable = status == repo_status::Ok;
}

WorkingTimeLines::Line* WorkingTimeLines::findLine(int32_t calendar) {
    for (auto& [key, known] : lines_) {
        if (key != calendar) continue;
        last_ = known.get();
        lastKey_ = calendar;
        return last_;
    }
    lines_.emplace_back(calendar, std::make_unique<Line>());
    std::unique_ptr<Line>& slot = lines_.back().second;
    slot->calendar = calendar;
    slot->steps.resize(4096);
    slot->places.resize(4096);
    slot->reached.resize(4096);
    {
        Line& l = *slot;
        if (!dayRecords_) readDayRecords();
        std::vector<uint8_t> record;
        {
            RepoTableLock lock(calendars::table.number, calendars::key_index);
            for (int32_t wanted : {calendar, 1}) {
                if (FindFirstRecord(calendars::table.number, calendars::key_index, &wanted, record) == repo_status::Ok &&
                    record.size() >= calendars::size.bytes)
                    break;
                record.clear();
            }
        }
        l.usable = dayRecords_->readable && !record.empty();
        if (l.usable) {
            const uint8_t* r = record.data();
            l.dayHours = (bytes::load_i32(r, calendars::day_working_time.offset) >> 16) & 0xFFFF;
            l.weekHours = (bytes::load_i32(r, calendars::week_working_time.offset) >> 16) & 0xFFFF;
            for (uint32_t d = 0; d < 7 && l.usable; ++d) {
                int32_t starts[4], ends[4];
                for (uint32_t s = 0; s < 4; ++s) {
                    starts[s] = bytes::load_i32(r, calendars::shift_start(d, s).offset);
                    ends[s] = bytes::load_i32(r, calendars::shift_end(d, s).offset);
                }
                l.usable = MakeDayShape(r[calendars::weekday_letters.offset + d] == 'W', starts, ends, l.weekdays[d]);
            }
            auto days = dayRecords_->byCalendar.find(bytes::load_i32(r, calendars::key.offset));
            if (days != dayRecords_->byCalendar.end()) {
                for (const DayRecords::Day& day : days->second) {
                    if (!l.usable) break;
                    l.usable = MakeDayShape(day.working, day.starts, day.ends, l.dated[day.dayNumber]);
                }
            }
        }
    }
    last_ = slot.get();
    lastKey_ = calendar;
    return last_;
}

bool WorkingTimeLines::usable(const Line* line) { return line->usable; }

void WorkingTimeLines::loadWalk(int32_t calendar) {
    if (walkLoaded_ && walkCalendar_ == calendar) return;
    walk_.Load(calendar);
    walkCalendar_ = calendar;
    walkLoaded_ = true;
}

namespace {

template <typename Step>
Moment ThroughStamps(Moment at, Step step) {
    char in[kStampBytes], out[kStampBytes] = {};
    StampOfMoment(at, in);
    step(in, out);
    out[kStampBytes - 1] = 0;
    Moment result = at;
    return MomentOfStamp(out, &result) ? result : at;
}

}  // namespace

int64_t WorkingTimeLines::secondsOf(const Line* line, float value, uint8_t unit) {
    return DurationTotalSeconds(value, unit, line->weekHours, line->dayHours);
}

// A known offset belongs to a moment the line gave, never kNoMoment or kLastMoment.
Moment WorkingTimeLines::add(Line* l, Moment at, int64_t* offset, int64_t seconds, float value, uint8_t unit) {
    Moment out = 0;
    if (*offset != kUnknownOffset && l->usable && l->reachedBefore(*offset + seconds, seconds > 0, &out)) {
        *offset += seconds;
        return out;
    }
    return addOnLineOrWalk(l, at, offset, seconds, value, unit);
}

Moment WorkingTimeLines::subtract(Line* l, Moment at, int64_t* offset, int64_t seconds, float value, uint8_t unit) {
    Moment out = 0;
    if (*offset != kUnknownOffset && l->usable && l->reachedBefore(*offset - seconds, seconds <= 0, &out)) {
        *offset -= seconds;
        return out;
    }
    return subtractOnLineOrWalk(l, at, offset, seconds, value, unit);
}

Moment WorkingTimeLines::applyScheduleRule(Line* l, Moment at, int64_t* offset, uint8_t ruleKind, const char* ruleText,
                                           int32_t direction) {
    const bool onlyAligns = direction != 0 || ruleKind < 1 || ruleKind > 4;
    Moment out = 0;
    if (onlyAligns && *offset != kUnknownOffset && l->usable && l->reachedBefore(*offset, direction != 0, &out)) return out;
    return ruleOnLineOrWalk(l, at, offset, ruleKind, ruleText, direction);
}

[[gnu::noinline]] Moment WorkingTimeLines::addOnLineOrWalk(Line* l, Moment at, int64_t* offset, int64_t seconds, float value, uint8_t unit) {
    if (at != kNoMoment && at != kLastMoment) {
        Moment out = 0;
        if (l->usable && l->move(at, offset, seconds, true, &out)) return out;
        loadWalk(l->calendar);
        at = ThroughStamps(at, [&](const char* in, char* stamp) { walk_.AddWorkingTime(in, value, unit, stamp); });
    }
    *offset = kUnknownOffset;
    return at;
}

[[gnu::noinline]] Moment WorkingTimeLines::subtractOnLineOrWalk(Line* l, Moment at, int64_t* offset, int64_t seconds, float value,
                                              uint8_t unit) {
    if (at != kNoMoment && at != kLastMoment) {
        Moment out = 0;
        if (l->usable && l->move(at, offset, -seconds, false, &out)) return out;
        loadWalk(l->calendar);
        at = ThroughStamps(at, [&](const char* in, char* stamp) { walk_.SubtractWorkingTime(in, value, unit, stamp); });
    }
    *offset = kUnknownOffset;
    return at;
}

[[gnu::noinline]] Moment WorkingTimeLines::ruleOnLineOrWalk(Line* l, Moment at, int64_t* offset, uint8_t ruleKind, const char* ruleText,
                                          int32_t direction) {
    if (at != kNoMoment && at != kLastMoment) {
        const bool onlyAligns = direction != 0 || ruleKind < 1 || ruleKind > 4;
        Moment out = 0;
        if (onlyAligns && l->usable && l->move(at, offset, 0, direction == 0, &out)) return out;
        loadWalk(l->calendar);
        at = ThroughStamps(at, [&](const char* in, char* stamp) {
            std::memcpy(stamp, in, kStampBytes);
            walk_.ApplyScheduleRule(stamp, ruleKind, ruleText, direction);
        });
    }
    *offset = kUnknownOffset;
    return at;
}

bool WorkingTimeLines::sameWorkingMoment(Line* l, Moment a, int64_t aOffset, Moment b, int64_t bOffset) {
    if (a == b) return true;
    if (a == kNoMoment || a == kLastMoment || b == kNoMoment || b == kLastMoment) return false;
    if (l->usable) {  // the places of moments a run meets again and again
        const Line::Place* place = nullptr;
        if (aOffset == kUnknownOffset && (place = l->placeOf(a)) != nullptr) aOffset = place->offset;
        if (bOffset == kUnknownOffset && (place = l->placeOf(b)) != nullptr) bOffset = place->offset;
        if (aOffset != kUnknownOffset && bOffset != kUnknownOffset) return aOffset == bOffset;
    }
    return add(l, a, 0, 0.0f, duration_unit::Hours) == add(l, b, 0, 0.0f, duration_unit::Hours);
}
