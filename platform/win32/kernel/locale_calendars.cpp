// The calendars a locale offers besides the Gregorian one, with the values the calendar queries
// give: the Japanese emperor eras (3), the Taiwan calendar (4) and the Korean Tangun era (5). Each
// has its name, era names with their start years (newest first), date pictures and the highest year
// that a two-digit year stands for; day and month names are the locale's own.
#include "kernel/locale_internal.h"

#include <cstdlib>

namespace win32 {
namespace {

struct CalendarData {
    CALID id;
    LCID locale;  // the one locale that offers it
    const char* name;
    const char* eras[kMaxPictures];
    const char* eraStarts[kMaxPictures];
    const char* shortDates[kMaxPictures];
    const char* longDates[kMaxPictures];
    const char* yearMonth;
    const char* twoDigitYearMax;
};

const CalendarData kCalendars[] = {
    {CAL_JAPAN, 0x0411, "和暦", {"令和", "平成", "昭和", "大正", "明治"}, {"2019", "1989", "1926", "1912", "1868"},
     {"gg y/M/d", "gg yy/MM/dd", "yyyy/MM/dd"}, {"gg y'年'M'月'd'日'", "gg y'年'M'月'd'日' dddd"}, "gg y'年'M'月'",
     "99"},
    {CAL_TAIWAN, 0x0404, "中華民國曆", {"中華民國"}, {"1912"}, {"yyyy/M/d", "yyyy/MM/dd"},
     {"gg yyyy'年'M'月'd'日'", "gg yyyy'年'M'月'd'日' dddd"}, "gg yyyy'年'M'月'", "99"},
    {CAL_KOREA, 0x0412, "단기", {"단기"}, {"1"}, {"gg yyyy-MM-dd", "yyyy-MM-dd"},
     {"gg yyyy'년' M'월' d'일' dddd", "gg yyyy'년' M'월' d'일'"}, "gg yyyy'년' M'월'", "4362"},
};

const CalendarData* otherCalendar(const LocaleData& l) {
    for (const CalendarData& c : kCalendars)
        if (c.locale == l.id) return &c;
    return nullptr;
}

std::vector<std::string> calendarList(const char* const* values) {
    std::vector<std::string> out;
    for (int i = 0; i < kMaxPictures && values[i]; ++i) out.emplace_back(values[i]);
    return out;
}

}  // namespace

std::vector<CALID> OfferedCalendars(const LocaleData& l) {
    std::vector<CALID> ids{CAL_GREGORIAN};
    if (const CalendarData* c = otherCalendar(l)) ids.push_back(c->id);
    return ids;
}

bool CalendarValues(const LocaleData& l, CALID calendar, CALTYPE type, std::vector<std::string>* out) {
    const CalendarData* other = otherCalendar(l);
    if (calendar != CAL_GREGORIAN && (!other || other->id != calendar)) return false;
    const CalendarData* c = calendar == CAL_GREGORIAN ? nullptr : other;
    switch (type) {
    case CAL_ICALINTVALUE: *out = {std::to_string(calendar)}; return true;
    case CAL_SCALNAME: *out = {c ? c->name : "Gregorian Calendar"}; return true;
    case CAL_IYEAROFFSETRANGE: *out = c ? calendarList(c->eraStarts) : std::vector<std::string>{"1"}; return true;
    case CAL_SERASTRING: *out = c ? calendarList(c->eras) : std::vector<std::string>{"A.D."}; return true;
    case CAL_SSHORTDATE: *out = calendarList(c ? c->shortDates : l.shortDates); return true;
    case CAL_SLONGDATE: *out = calendarList(c ? c->longDates : l.longDates); return true;
    case CAL_SYEARMONTH: *out = {c ? c->yearMonth : l.yearMonth}; return true;
    case CAL_ITWODIGITYEARMAX: *out = {c ? c->twoDigitYearMax : "2029"}; return true;
    default: return false;
    }
}

}  // namespace win32
