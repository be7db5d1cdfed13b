// Display text of typed values and the identifier routines. Numbers are written with the
// program's decimal digits and separators (OrgValues); money carries the sign of its currency
// record; dates follow the layout code and date order of the host settings, or for output the
// locale's date and time pictures.
#include "app/base/typed_value_text.h"

#include "app/base/code_page_text.h"
#include "app/base/currency_reads.h"
#include "shared/calendar/locale_date_formats.h"
#include "app/base/frame_state.h"
#include "app/base/org_values.h"
#include "app/store/padded_texts.h"
#include "libs/currency/currency.h"
#include "platform/win32/bytes.h"
#include "shared/records/org_structure_records.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// Indexed by the result of Weekday, which is why Monday comes first.
const char* const kWeekdays[] = {"Mon.", "Tue.", "Wed.", "Thu.", "Fri.", "Sat.", "Sun."};
const char* const kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
const char* const kShortMonths[] = {"Jan.", "Feb.", "Mar.", "Apr.", "May",  "Jun.",
                                    "Jul.", "Aug.", "Sep.", "Oct.", "Nov.", "Dec."};
// Indexed by the unit byte of a duration: 0 is weeks, 1 days, 2 hours, 3 minutes, and 4 takes the
// last letter.
const char kUnitLetters[] = {'w', 'd', 'h', 'm', 's'};


// Reads at most n decimal digits and stops at the first other character, returning what it has so
// far. An empty or blank field therefore gives 0, and "7x" gives 7; no caller is told that digits
// were missing.
int Digits(const char* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return v;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// The fixed-width text normalised: terminated within the width, trailing blanks removed (one
// blank of a blank field stays).
std::string TrimmedFixed(const char* text, int32_t width) {
    // Stored fields need not hold a terminator, so exactly width bytes are taken and the last one
    // is overwritten with zero. At most width - 1 characters survive, and width must be at least
    // 1.
    std::string s(text, static_cast<size_t>(width));
    s[static_cast<size_t>(width) - 1] = 0;
    s.resize(std::strlen(s.c_str()));
    while (s.size() > 1 && s.back() == ' ') s.pop_back();
    return s;
}

// Weekday (0 Monday) of a date through the local-time conversion; -1 when it cannot be made.
int Weekday(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    // Noon keeps the date from slipping to a neighbouring day when daylight saving moves the clock
    // by an hour; the -1 below lets the runtime decide whether it applies.
    t.tm_hour = 12;
    t.tm_isdst = -1;
    if (std::mktime(&t) == static_cast<std::time_t>(-1)) return -1;
    // The runtime counts from Sunday as 0. Adding 6 modulo 7 turns Sunday (0) into 6 and Monday
    // (1) into 0.
    return (t.tm_wday + 6) % 7;
}

std::string MonthPart(int month, int style) {
    char buf[16];
    // An unreadable month arrives as 0 from Digits; falling back to January keeps the table index
    // below within 0 to 11.
    if (month < 1 || month > 12) month = 1;
    switch (style) {
    case 0: std::snprintf(buf, sizeof buf, "%02d", month); return buf;
    case 1: return kLongMonths[month - 1];
    case 2: return kShortMonths[month - 1];
    default: return {};
    }
}

// Style 0 gives the full year, style 1 the year within its century, and other styles an empty
// text, which FormatDateByLayoutCode treats as a hidden year.
std::string YearPart(int year, int style) {
    char buf[16];
    if (style == 0) {
        std::snprintf(buf, sizeof buf, "%d", year);
        return buf;
    }
    if (style == 1) {
        // 1998 gives 98; from 2000 on another 100 is taken off, so 2024 gives 24 and 2005 is
        // padded to "05".
        int y = year - 1900;
        if (year >= 2000) y -= 100;
        std::snprintf(buf, sizeof buf, "%02d", y);
        return buf;
    }
    return {};
}

// Hours and the clock suffix of two stored hour digits.
void ClockHours(const char* hh, std::string& hours, std::string& suffix) {
    // A nonzero time format is the 24-hour clock: the two stored characters are passed on
    // unchanged and there is no suffix. The 12-hour branch below turns 00 into 12 am, 09 into 09
    // am, 12 into 12 pm and 15 into 03 pm.
    if (OrgValues().timeFormat != 0) {
        hours.assign(hh, 2);
        suffix.clear();
        return;
    }
    int h = Digits(hh, 2);
    char buf[12];
    if (h == 0) {
        hours = "12";
        suffix = "am";
    } else if (h < 12) {
        std::snprintf(buf, sizeof buf, "%02d", h);
        hours = buf;
        suffix = "am";
    } else if (h == 12) {
        hours = "12";
        suffix = "pm";
    } else {
        std::snprintf(buf, sizeof buf, "%02d", h - 12);
        hours = buf;
        suffix = "pm";
    }
}

// Shows hours and minutes only. The suffix follows the minutes without a blank, so "1530" with a
// colon as separator becomes "03:30pm" on the 12-hour clock.
std::string TimeText(const char* t) {
    std::string hours, suffix;
    ClockHours(t, hours, suffix);
    char sep = OrgValues().timeSeparator;
    return hours + sep + std::string(t + 2, 2) + suffix;
}

// The time part behind a date of kinds 6 and 10.
std::string TimeAfterDate(const char* t) {
    int setting = OrgValues().dateTimeDisplay;
    // The setting chooses how much time is shown: 0 none, 1 hours and minutes, and other values
    // add the seconds. The leading blank belongs to this part, so a date without time ends
    // cleanly.
    if (setting == 0) return {};
    std::string hours, suffix;
    ClockHours(t, hours, suffix);
    char sep = OrgValues().timeSeparator;
    std::string s = " " + hours + sep + std::string(t + 2, 2);
    if (setting != 1) s += sep + std::string(t + 4, 2);
    return s + suffix;
}

std::string MoneyText(float value, int32_t currencyId) {
    int32_t id = currencyId;
    std::string sign;
    // A negative id means that no currency was given: no record is read and the sign stays empty.
    // The search for the sign further down then succeeds on any text, so the library's result is
    // taken whenever the conversion works.
    if (currencyId >= 0) {
        uint8_t currency[records::currency_record::size.bytes] = {};
        bytes::store_i32(currency, 0, currencyId);
        ReadCurrencyOrDefault(currency);
        // The id is taken back from the buffer after the read, so that the number conversion works
        // with the same record that the sign comes from.
        id = bytes::load_i32(currency, 0);
        sign = bytes::load_trimmed(currency, 40, 5);
    }
    // The currency library formats by the record it reads itself; where it could not read it (a
    // currency without a record, or no host to ask) its text lacks the sign read here, so the
    // number is written after that sign instead.
    char number[100] = {};
    if (_NumConvSet(value, number, sizeof number, id, num_conv_mode::Currency) != 0 &&
        std::strstr(number, sign.c_str()) != nullptr)
        return number;
    // Clears whatever the library wrote before the number is formatted again with the program's
    // own digits.
    std::memset(number, 0, sizeof number);
    FormatNumberText(value, OrgValues().digits, number);
    return sign.empty() ? std::string(number) : sign + " " + number;
}

// Narrows the digits to the 16-bit fields of SYSTEMTIME.
uint16_t DateField(const char* p, int n) { return static_cast<uint16_t>(Digits(p, n)); }

std::string DateForOutput(int32_t pictureIndex, const char* date, bool longPicture) {
    char picture[100] = {};
    char separator = OrgValues().dateSeparator;
    // The date order goes to both the picture lookup and the formatter; the two calls must get the
    // same value.
    int32_t calendar = OrgValues().dateOrder;
    GetDateFormatPicture(pictureIndex, calendar, separator, picture, longPicture ? 1 : 0);
    int year = Digits(date, 4), month = Digits(date + 4, 2), day = Digits(date + 6, 2);
    SYSTEMTIME record;
    record.wYear = static_cast<WORD>(year);
    record.wMonth = static_cast<WORD>(month);
    record.wDay = static_cast<WORD>(day);
    char out[200] = {};
    FormatDateByLocale(record, out, picture, 1, calendar);
    return out;
}

std::string TimeForOutput(int32_t pictureIndex, const char* time) {
    uint16_t seconds = DateField(time + 4, 2);
    // Seconds outside the clock's range become 0 so that the time can still be formatted.
    if (seconds > 59) seconds = 0;
    SYSTEMTIME record;
    record.wHour = DateField(time, 2);
    record.wMinute = DateField(time + 2, 2);
    record.wSecond = seconds;
    char out[200] = {};
    FormatTimeWithPicture(record, pictureIndex, OrgValues().timeSeparator, out);
    return out;
}

bool ActivePageIsMultiByte() {
    // Lead bytes of double-byte code pages lie in the upper half, so the ASCII range need not be
    // asked.
    for (int b = 0x80; b <= 0xFF; ++b) {
        if (IsLeadByteOfActivePage(static_cast<unsigned char>(b))) return true;
    }
    return false;
}

// Covers the quotation marks, brackets, backslash, bar and most operators, but leaves # $ % & @
// and the underscore alone. Because the double quote is replaced, MakeQualifiedIdentifier can put
// its own quotes around a sanitised name.
bool IsReplacedInIdentifier(unsigned char c) {
    return (c >= 0x21 && c <= 0x22) || (c >= 0x27 && c <= 0x2F) || (c >= 0x3A && c <= 0x3F) ||
           (c >= 0x5B && c <= 0x5D) || c == 0x7C;
}

// This is all ASCII punctuation except the underscore, which is the replacement character itself.
// The blank is not included, so the search for reserved words can still find word borders
// afterwards.
bool IsSignInExpression(unsigned char c) {
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x5E) || c == 0x60 ||
           (c >= 0x7B && c <= 0x7E);
}

// Shared by both formatters: the kinds whose text does not depend on the output pictures.
bool FormatCommonKind(int32_t kind, const void* value, char* destination, int32_t length) {
    const char* v = static_cast<const char*>(value);
    char number[300];
    switch (kind) {
    case 0: {
        // The kind counts as handled even without a length, so the caller stops here and the
        // destination keeps its content.
        if (length <= 0) return true;
        // TrimmedFixed gives up the last byte for its terminator, which would erase a text of one
        // character; that width is copied as it is, and the next line drops it if it is a zero
        // byte.
        std::string text = length > 1 ? TrimmedFixed(v, length) : std::string(v, static_cast<size_t>(length));
        text.resize(std::strlen(text.c_str()));
        CopyWithTerminator(destination, text);
        return true;
    }
    case 1:
        FormatNumberText(bytes::load_i32(v, 0), 0, number);
        CopyWithTerminator(destination, number);
        return true;
    case 2:
    case 3:
        FormatNumberText(bytes::load_f32(v, 0), OrgValues().digits, number);
        CopyWithTerminator(destination, number);
        return true;
    case 7: {
        FormatNumberText(bytes::load_f32(v, 0), OrgValues().digits, number);
        // Read as signed, so a byte above 127 is negative and gets no letter. Units 0 to 4 use
        // their own letter, and larger ones use the organisation's duration unit if that is itself
        // in range. For example, 1.5 with unit 2 and two digits gives "1.50h" with a decimal
        // point.
        int unit = bytes::load_i8(v, 4);
        std::string text = number;
        if (unit >= 0 && unit <= 4) {
            text += kUnitLetters[unit];
        } else if (unit > 4) {
            int fallback = OrgValues().durationUnit;
            if (fallback >= 0 && fallback <= 4) text += kUnitLetters[fallback];
        }
        CopyWithTerminator(destination, text);
        return true;
    }
    case 8: {
        float amount = bytes::load_f32(v, 0);
        // A zero rate is written as a bare "0", without currency or time unit.
        if (amount == 0.0f) {
            CopyWithTerminator(destination, "0");
            return true;
        }
        std::string text = MoneyText(amount, bytes::load_i32(v, 4));
        // Position 4 is empty, so a rate without a time unit shows only its money; 5 and 6 are
        // year and month, which durations do not have here. The order must stay in step with the
        // stored unit byte.
        static const char* const kPer[] = {"/w", "/d", "/h", "/m", "", "/Y", "/M"};
        int unit = bytes::load_u8(v, 8);
        if (unit <= 6) text += kPer[unit];
        CopyWithTerminator(destination, text);
        return true;
    }
    case 9: {
        float amount = bytes::load_f32(v, 0);
        CopyWithTerminator(destination, amount == 0.0f ? std::string("0") : MoneyText(amount, bytes::load_i32(v, 4)));
        return true;
    }
    case 99:
        // Copies the full 27 bytes without looking for a terminator, so the source must hold that
        // many and the destination 28.
        std::memcpy(destination, v, 27);
        destination[27] = 0;
        return true;
    // Hands the kind back to the calling formatter, whose own switch treats dates, times and the
    // remaining kinds.
    default: return false;
    }
}

}  // namespace

void FormatNumberText(double value, int32_t decimals, char* destination) {
    if (decimals < 0) decimals = 0;
    if (decimals > 15) decimals = 15;
    char localised[100] = {};
    if (_NumConvSet(value, localised, sizeof localised, decimals, num_conv_mode::Decimals) != 0) {
        CopyWithTerminator(destination, localised);
        return;
    }
    // Without the number conversion: the program's own separators and three-digit groups.
    char raw[64];
    // The largest float has 39 whole digits; with sign, point and 15 decimals that makes 56
    // characters, which fit the buffer.
    std::snprintf(raw, sizeof raw, "%.*f", static_cast<int>(decimals), value);
    // Infinity and not-a-number have no digits to group, so they are written as printed.
    if (!std::isfinite(value)) {
        std::strcpy(destination, raw);
        return;
    }
    std::string digits = raw;
    std::string sign;
    // The sign is taken off before grouping. Left in place it would count as a digit, and -123
    // would come out as "-,123".
    if (!digits.empty() && digits[0] == '-') {
        sign = "-";
        digits.erase(0, 1);
    }
    std::string whole = digits.substr(0, digits.find('.'));
    std::string fraction = digits.find('.') == std::string::npos ? "" : digits.substr(digits.find('.') + 1);
    std::string grouped;
    char thousands = OrgValues().thousandsSeparator;
    for (size_t i = 0; i < whole.size(); ++i) {
        // A separator goes in front of a digit when the digits still to come are a multiple of
        // three: in 1234567 that is at positions 1 and 4, giving 1,234,567. The test i > 0 keeps
        // one from leading a number such as 123.
        if (i > 0 && (whole.size() - i) % 3 == 0 && thousands != 0) grouped += thousands;
        grouped += whole[i];
    }
    std::string text = sign + grouped;
    if (!fraction.empty()) text += OrgValues().decimalSeparator + fraction;
    CopyWithTerminator(destination, text);
}

void FormatDateByLayoutCode(uint8_t layout, int32_t order, const char* date, char* destination) {
    int year = Digits(date, 4), month = Digits(date + 4, 2), day = Digits(date + 6, 2);
    // The layout packs its choices in bits: bit 0 hides the day, bits 1-2 are the month style,
    // bits 3-4 the year style, and any of bits 5-7 adds the weekday. Layout 9 (binary 01001) hides
    // the day, writes the month as digits and shortens the year, so 20240305 in order 1 with "/"
    // gives "03/24".
    bool showDay = (layout & 1) == 0;
    int monthStyle = (layout >> 1) & 3;
    int yearStyle = (layout >> 3) & 3;
    bool showYear = yearStyle < 2;
    std::string weekday;
    if ((layout & 0xE0) != 0) {
        int w = Weekday(year, month, day);
        // A date that cannot be converted simply loses its weekday; the rest is still written.
        if (w >= 0) weekday = kWeekdays[w];
    }
    char dayText[8];
    std::snprintf(dayText, sizeof dayText, "%02d", day);
    std::string d = showDay ? dayText : "";
    std::string m = MonthPart(month, monthStyle);
    std::string y = YearPart(year, yearStyle);
    std::string s(1, OrgValues().dateSeparator);
    std::string text = weekday;
    // Order 0 is year-month-day, 1 month-day-year and 2 day-month-year. Separators depend on which
    // parts are shown: a numeric month uses the configured character, while a named one uses
    // blanks and commas. Layout 0 in order 2 with "." gives "05.03.2024". Any other order leaves
    // at most the weekday.
    switch (order) {
    case 0:
        text += y;
        if (showYear) text += monthStyle == 0 ? s : " ";
        text += m;
        if (showDay) text += monthStyle == 0 ? s : (monthStyle <= 2 ? " " : "");
        text += d;
        if (showYear && showDay && (monthStyle == 1 || monthStyle == 2)) text += ",";
        break;
    case 1:
        text += m;
        if (monthStyle < 3 && (showDay || showYear)) text += monthStyle == 0 ? s : " ";
        text += d;
        if (showDay && showYear) text += (monthStyle == 1 || monthStyle == 2) ? "," : s;
        text += y;
        break;
    case 2:
        text += d;
        if (showDay) text += monthStyle == 0 ? s : (monthStyle <= 2 ? " " : "");
        text += m;
        if (showYear) text += monthStyle == 0 ? s : (monthStyle <= 2 ? "," : ", ");
        text += y;
        break;
    default: break;
    }
    CopyWithTerminator(destination, text);
}

void FormatTypedValue(int32_t kind, const void* value, char* destination, int32_t length) {
    if (value == nullptr || destination == nullptr) return;
    if (FormatCommonKind(kind, value, destination, length)) return;
    const char* v = static_cast<const char*>(value);
    char date[100] = {};
    switch (kind) {
    case 4:
        // A zero first byte marks an empty date, which is shown as empty text rather than as a
        // date made of zeros.
        if (v[0] == 0) {
            destination[0] = 0;
            return;
        }
        FormatDateByLayoutCode(OrgValues().dateStyle, OrgValues().dateOrder, v, destination);
        return;
    case 5:
        CopyWithTerminator(destination, v[0] == 0 ? std::string() : TimeText(v));
        return;
    case 6:
    case 10:
        if (v[0] == 0) {
            destination[0] = 0;
            return;
        }
        // Kind 10 ignores the configured date style and uses layout 0: day and month as digits and
        // the full year. The time digits start right behind the eight date digits.
        FormatDateByLayoutCode(kind == 6 ? OrgValues().dateStyle : 0, OrgValues().dateOrder, v,
                               date);
        CopyWithTerminator(destination, std::string(date) + TimeAfterDate(v + 8));
        return;
    default: return;
    }
}

void FormatTypedValueForOutput(int32_t kind, const void* value, char* destination, int32_t length) {
    if (value == nullptr || destination == nullptr) return;
    if (FormatCommonKind(kind, value, destination, length)) return;
    const char* v = static_cast<const char*>(value);
    switch (kind) {
    case 4:
        CopyWithTerminator(destination, v[0] == 0 ? std::string() : DateForOutput(OrgValues().dateStyle, v, true));
        return;
    case 5: CopyWithTerminator(destination, TimeForOutput(OrgValues().timeFormat, v)); return;
    case 6:
        // These are zero characters, not zero bytes: a time stamp made only of them is printed as
        // asterisks, while one whose first byte is 0 gives empty text below.
        if (std::memcmp(v, "00000000000000", 14) == 0) {
            CopyWithTerminator(destination, "**********");
            return;
        }
        CopyWithTerminator(destination, v[0] == 0 ? std::string()
                                    : DateForOutput(OrgValues().dateStyle, v, true) + " " +
                                          TimeForOutput(OrgValues().timeFormat, v + 8));
        return;
    case 10:
        // Kinds 10 and 14 choose their date picture by the date-time setting and ask for the short
        // form; kind 14 prints the date alone.
        CopyWithTerminator(destination, v[0] == 0 ? std::string()
                                    : DateForOutput(OrgValues().dateTimeDisplay, v, false) + " " +
                                          TimeForOutput(OrgValues().timeFormat, v + 8));
        return;
    case 14:
        CopyWithTerminator(destination, v[0] == 0 ? std::string() : DateForOutput(OrgValues().dateTimeDisplay, v, false));
        return;
    case 100: {
        char number[300];
        // Always seven decimals, whatever number of digits the organisation has set.
        FormatNumberText(bytes::load_f32(v, 0), 7, number);
        CopyWithTerminator(destination, number);
        return;
    }
    default: return;
    }
}

int32_t SanitizeIdentifier(char* name, int32_t maximum) {
    // The tests read this copy while the changes go into name, so an underscore just written
    // cannot affect the check of the next character. Only the first 299 characters are examined.
    std::string copy(name, std::min<size_t>(std::strlen(name), 299));
    int32_t code = 0;
    if (ActivePageIsMultiByte()) {
        for (size_t i = 0; i < copy.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(copy[i]);
            if (IsLeadByteOfActivePage(c)) {
                // The second byte of a double-byte character can have the value of a replaced sign
                // such as the backslash; changing it would destroy the character, so it is
                // skipped.
                ++i;
                continue;
            }
            if (IsReplacedInIdentifier(c)) {
                name[i] = '_';
                code |= 2;
            }
        }
    } else {
        for (size_t i = 0; i < copy.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(copy[i]);
            if (c == ' ') {
                // A single blank stays and is only reported; each further one in a run is
                // replaced, so "a", three blanks and "b" become "a", one blank, "__b". The
                // multi-byte branch above neither changes nor reports blanks.
                code |= 1;
                if (i > 0 && copy[i - 1] == ' ') name[i] = '_';
            } else if (IsReplacedInIdentifier(c)) {
                name[i] = '_';
                code |= 2;
            }
        }
    }
    // Replacement keeps the length, so the copy's size still applies. A negative maximum switches
    // the cut off.
    if (maximum >= 0 && static_cast<int32_t>(copy.size()) > maximum) {
        name[maximum] = 0;
        code += 4;
    }
    return code;
}

int32_t MakeQualifiedIdentifier(char* name, const char* suffix, int32_t maximum, bool quote) {
    int32_t code = SanitizeIdentifier(name, maximum);
    size_t suffixLength = std::strlen(suffix);
    std::string built;
    if (quote) built += '"';
    built += name;
    // A suffix starting with "00" adds neither underscore nor digits. Otherwise name Order with
    // suffix "01" becomes Order_01, inside the quotes when they are asked for.
    if (!(suffixLength >= 2 && suffix[0] == '0' && suffix[1] == '0')) {
        built += '_';
        built.append(suffix, std::min<size_t>(suffixLength, 2));
    }
    if (quote) built += '"';
    if (built.size() > 99) built.resize(99);
    // The 3 covers the underscore and the two quotes. The maximum must not be negative here,
    // although SanitizeIdentifier accepts that, because it is converted to an unsigned size.
    size_t room = suffixLength + static_cast<size_t>(maximum) + 3;
    // The name has already been copied into built, so its buffer may be cleared now; the zeros
    // also terminate the text copied next.
    std::memset(name, 0, room);
    size_t copied = std::min(built.size(), room - 1);
    std::memcpy(name, built.data(), copied);
    // The rest of a longer suffix may fill the room to its last byte; its terminator then follows
    // the room (the callers' buffers hold it), and otherwise lies inside the cleared room.
    if (suffixLength > 2) std::strncat(name, suffix + 2, room - std::strlen(name));
    return code;
}

int32_t SanitizeExpressionName(char* name) {
    int32_t code = 0;
    size_t n = std::strlen(name);
    if (n > 0 && name[0] >= '0' && name[0] <= '9') {
        // The digit is overwritten, not preceded by an underscore, because the length must stay
        // the same.
        name[0] = '_';
        code = 8;
    }
    bool multiByte = ActivePageIsMultiByte();
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (multiByte && IsLeadByteOfActivePage(c)) {
            ++i;
            continue;
        }
        if (IsSignInExpression(c)) {
            name[i] = '_';
            // Assigned, not added: the code reports only the last kind of change made, so 18
            // replaces an earlier 8, and a reserved word found below replaces both.
            code = 18;
        }
    }
    static const char* const kReserved[] = {" AND ", " DIV ", " LOWER ", " MOD ", " MUL ",
                                            " OR ",  " SUBSTR ", " UPPER ", " VALUE "};
    for (int w = 0; w < 9; ++w) {
        // The added blanks let a word at the very start or end match as well. In "A AND B" the
        // search finds " AND " at 2, and name becomes "A _ND B". The comparison is in upper case
        // only, and the text is rebuilt for each word so that it includes earlier changes.
        std::string enclosed = " " + std::string(name, n) + " ";
        size_t at = enclosed.find(kReserved[w]);
        if (at == std::string::npos) continue;
        name[at] = '_';  // the word's first letter: one past the blank, less the enclosing blank
        // The table order fixes the codes: AND is 9 and VALUE is 17. With several words the last
        // one in the table is reported.
        code = 9 + w;
    }
    return code;
}

std::string TypedNumberText(float value) {
    char text[128] = {};
    // The length may be 0 because only kind 0 looks at it.
    FormatTypedValue(2, &value, text, 0);
    return text;
}
