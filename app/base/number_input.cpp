// Locale number, date and time input. Numbers are read with the program's decimal and thousands
// separators (OrgValues); dates and times with its date order, separators and seconds setting
// (host settings 18382 to 18385). Every parser rewrites the caller's text only on success.
#include "app/base/number_input.h"

#include "app/base/combo_selection.h"
#include "app/base/frame_state.h"
#include "app/base/org_values.h"
#include "app/base/utc_clock.h"
#include "app/store/padded_texts.h"
#include "app/store/repository.h"
#include "libs/currency/currency.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/process.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "shared/records/org_structure_records.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Converts text typed into dialogs to stored values and reports the outcome as a number, 0 for
// success. The control readers fetch and trim the text, write it back to the control and pass a
// copy to ParseCurrencyAmount, while the date and time parsers cut the text at the separators from
// OrgValues and check each piece with WholeToken and ReadMarker. The three duration readers are
// one routine run with different limits. This selector is the state the amount readers share: it
// is set before a parse and cleared by the next successful one.
int32_t g_currencySelector = 0;

constexpr int kCostTextChars = 70;
constexpr int kResourceList = 401;
constexpr int kCurrencyCombo = 631;
constexpr size_t kResourceCurrency = 55;
constexpr char kInputErrorCaption[] = "Zelt Kestrelle Error";

// A whole number token of digits only.
bool WholeToken(const std::string& token, int* value) {
    // Nine digits keep the value within an int: 999999999 fits, while ten digits could pass
    // 2147483647 and overflow atoi. Signs and blanks fail the digit test below, so callers trim
    // first where blanks are allowed.
    if (token.empty() || token.size() > 9) return false;
    for (char c : token) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    *value = std::atoi(token.c_str());
    return true;
}

// Turns a 12-hour reading into a 24-hour one: 12 am becomes 0, 12 pm stays 12 and 3 pm becomes 15.
// An empty marker leaves the hour as typed, and only lower-case markers match.
bool ReadMarker(const std::string& marker, int* hour) {
    if (marker.empty()) return true;
    // For a marker of one character, marker[1] is the string's terminator, so it is refused here
    // without reading past the end.
    if (marker.size() > 2 || marker[1] != 'm') return false;
    if (marker == "am") {
        if (*hour == 12) *hour = 0;
        return true;
    }
    if (marker == "pm") {
        if (*hour < 12) *hour += 12;
        return true;
    }
    return false;
}

// Applies the Gregorian leap rule: 2000 and 2024 have 29 days in February, 2100 has 28. A number
// outside 1 to 12 gets 31, so the month must be checked before the call.
int DaysIn(int month, int year) {
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    case 2: return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
    default: return 31;
    }
}

// Text longer than `chars` is cut by GetDlgItemText. The final resize drops the unused zeros, and
// a failed read leaves an empty string.
std::string ReadControlText(HWND dialog, int id, int chars) {
    std::string text(static_cast<size_t>(chars) + 1, '\0');
    GetDlgItemText(dialog, id, text.data(), chars + 1);
    text.resize(std::strlen(text.c_str()));
    return text;
}

void ShowInputError(const char* text) {
    MessageBox(HostFrameWindow(), text, kInputErrorCaption, MB_OK | MB_ICONSTOP);
}

// Reads the control, trims it, writes it back and parses it; 0 empty, 1 parsed, -1 bad.
int ReadAmountText(HWND dialog, int id, double* value) {
    std::string text = TrimmedText(ReadControlText(dialog, id, kCostTextChars));
    if (text.empty()) return 0;
    SetDlgItemText(dialog, id, text.c_str());
    // The parser takes a writable char array, so it works on a copy. At most 70 characters were
    // read, which leaves a zero at the end of the 71 bytes.
    char buffer[kCostTextChars + 1] = {};
    std::memcpy(buffer, text.data(), text.size());
    return ParseCurrencyAmount(buffer, value) == 0 ? 1 : -1;
}

}  // namespace

// The choice lasts for one successful parse, so set it directly before the amount it belongs to.
void SetCurrencySelector(int32_t currency) { g_currencySelector = currency; }
int32_t CurrencySelector() { return g_currencySelector; }

int32_t ParseNumberField(char* text, double* value, int32_t mode) {
    double v = 0;
    if (_NumConvGet(&v, text, kPlainNumberFormat, 0) == 0) return 1;
    // The upper bound is the largest int32_t, so a value accepted in these modes can be converted
    // to one without overflow.
    if ((mode == 0 || mode == -2) && (std::floor(v) != v || v < 0 || v > 2147483647.0)) return 1;
    *value = v;
    return 0;
}

int32_t ParseCurrencyAmount(char* text, double* value, int32_t, int32_t) {
    double v = 0;
    if (_NumConvGet(&v, text, g_currencySelector, 0) == 0) return 1;
    *value = v;
    // Cleared only here, after success; a refused amount leaves the selector in force for the next
    // call.
    g_currencySelector = 0;
    return 0;
}

// With ':' as separator, "2:05 pm" splits into hour 2, minute token "05" and marker "pm", and is
// stored as "1405". Hour 24 is accepted, so "24:00" becomes "2400".
int32_t ParseTimeOfDayText(char* text, int32_t length) {
    std::string s = TrimmedText(std::string(text, strnlen(text, static_cast<size_t>(length < 0 ? 0 : length))));
    if (s.empty()) return 0;
    char sep = OrgValues().timeSeparator;
    size_t colon = s.find(sep);
    if (colon == std::string::npos) return 1;
    int hour = 0, minute = 0;
    if (!WholeToken(TrimmedText(s.substr(0, colon)), &hour) || hour >= 25) return 1;
    std::string rest = s.substr(colon + 1);
    size_t blank = rest.find(' ');
    std::string minuteToken = rest.substr(0, blank);
    std::string marker = blank == std::string::npos ? "" : TrimmedText(rest.substr(blank + 1));
    // A marker may follow the minutes without a blank: "05pm" is split into "05" and "pm". This
    // needs two minute digits, since "5pm" would give the minute "5p", which WholeToken refuses.
    if (minuteToken.size() > 2) {
        marker = minuteToken.substr(2, 2);
        minuteToken = minuteToken.substr(0, 2);
    }
    if (!WholeToken(minuteToken, &minute) || minute >= 60) return 1;
    if (!ReadMarker(marker, &hour)) return 1;
    char stored[16];
    std::snprintf(stored, sizeof stored, "%02d%02d", hour % 100, minute % 100);
    std::memcpy(text, stored, 5);
    return 0;
}

// The century is that of the local clock, with no window around the present: while the clock reads
// 2024, 5 gives 2005 and 99 gives 2099.
int32_t ExpandTwoDigitYear(int32_t year) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return (now.wYear / 100) * 100 + year % 100;
}

// With month first, '/' and ':' as separators and no seconds, "3/7/2024 2:05 pm" is stored as
// "20240307140500". The date pieces are not trimmed one by one, so a blank beside a separator
// makes the text bad.
int32_t ParseLocaleDateText(char* text, int32_t length) {
    std::string s = TrimmedText(std::string(text, strnlen(text, static_cast<size_t>(length < 0 ? 0 : length))));
    if (s.empty()) return 0;
    char dsep = OrgValues().dateSeparator;
    size_t a = s.find(dsep);
    if (a == std::string::npos) return 1;
    size_t b = s.find(dsep, a + 1);
    if (b == std::string::npos) return 1;
    size_t c = s.find(' ', b + 1);
    int n1 = 0, n2 = 0, n3 = 0;
    if (!WholeToken(s.substr(0, a), &n1) || !WholeToken(s.substr(a + 1, b - a - 1), &n2) ||
        !WholeToken(s.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1), &n3)) {
        return 1;
    }
    int year = 0, month = 0, day = 0;
    switch (OrgValues().dateOrder) {
    case 0: year = n1, month = n2, day = n3; break;
    case 1: month = n1, day = n2, year = n3; break;
    case 2: day = n1, month = n2, year = n3; break;
    default: return 1;
    }
    if (year >= 100 && year < 1900) return 1;
    if (month < 1 || month > 12 || day < 1 || day > 31) return 1;
    // The expansion comes before the range and day checks because both need the full year: 29
    // February typed with year 24 is tested against the year it expands to.
    if (year < 100) year = ExpandTwoDigitYear(year);
    // Dates are stored as digits, so no clock limit applies: any four-digit year from 1970.
    if (year < 1970 || year > 9999) return 1;
    if (day > DaysIn(month, year)) return 1;
    char time[8] = "000000";
    if (c != std::string::npos && !TrimmedText(s.substr(c + 1)).empty()) {
        std::string rest = TrimmedText(s.substr(c + 1));
        char tsep = OrgValues().timeSeparator;
        // With display setting 2 the seconds are required, so "2:05" is refused; with any other
        // setting a second separator makes the minute token bad.
        bool seconds = OrgValues().dateTimeDisplay == 2;
        size_t t1 = rest.find(tsep);
        if (t1 == std::string::npos) return 1;
        int hour = 0, minute = 0, second = 0;
        if (!WholeToken(rest.substr(0, t1), &hour) || hour > 24) return 1;
        std::string tail = rest.substr(t1 + 1);
        if (seconds) {
            size_t t2 = tail.find(tsep);
            if (t2 == std::string::npos) return 1;
            if (!WholeToken(tail.substr(0, t2), &minute) || minute >= 60) return 1;
            tail = tail.substr(t2 + 1);
        }
        size_t blank = tail.find(' ');
        // The last number before the blank is the seconds or the minutes, depending on the
        // setting. It must be digits only, so here a marker needs a blank before it, unlike in
        // ParseTimeOfDayText.
        int* last = seconds ? &second : &minute;
        if (!WholeToken(tail.substr(0, blank), last) || *last > 59) return 1;
        std::string marker = blank == std::string::npos ? "" : TrimmedText(tail.substr(blank + 1));
        if (!ReadMarker(marker, &hour)) return 1;
        std::snprintf(time, sizeof time, "%02d%02d%02d", hour, minute, second);
    }
    char stored[16];
    std::snprintf(stored, sizeof stored, "%04d%02d%02d%s", year, month, day, time);
    // Fourteen digits and the terminator.
    std::memcpy(text, stored, 15);
    return 0;
}

int32_t GetTodayDateStamp(char* buffer) {
    uint8_t date[kUtcDateRecordSize] = {};
    GetUtcDate(date);
    char text[32];
    // The record holds the day in byte 4 and the month in byte 5, so byte 5 is printed first.
    std::snprintf(text, sizeof text, "%04d%02d%02d", bytes::load_i32(date, 0) % 10000, bytes::load_u8(date, 5) % 100,
                  bytes::load_u8(date, 4) % 100);
    std::memcpy(buffer, text, 9);
    return 0;
}

int32_t GetDefaultStartTime(char* buffer) {
    int32_t key = 1;
    // The calendars are loaded for the read when no one has them loaded yet.
    const int32_t lock = LockRepoTable(records::calendar_table::table.number, records::calendar_table::key_index);
    RepoReply reply = RunRepoRequest(repo_op::FindAll, records::calendar_table::table.number, 0,
                                     records::calendar_table::key_index, &key);
    int hour = 0, minute = 0;
    if (reply.status == repo_status::Ok) {
        if (const void* p = GlobalLock(reply.block)) {
            int32_t start = bytes::load_i32(p, records::calendar_table::start_time.offset);
            // The start time packs the hour into the high 16 bits and the minute into the low 16:
            // 524318 is 8 * 65536 + 30 and gives "083000".
            hour = (start >> 16) & 0xFFFF;
            minute = start & 0xFFFF;
            GlobalUnlock(reply.block);
        }
        // The reply's block belongs to this routine once the status is Ok, so it is freed even
        // when GlobalLock fails.
        GlobalFree(reply.block);
    }
    if (lock != repo_lock::Failed)
        ReleaseRepoTable(lock, records::calendar_table::table.number, records::calendar_table::key_index);
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d00", hour % 100, minute % 100);
    std::memcpy(buffer, text, 7);
    return 0;
}

// The currency comes from the resource selected in the list, then from the currency combo box, and
// is otherwise 0. Unreadable text gives 69 and an amount above 9,999,999 gives 68. An empty
// control returns 0 and leaves *value as the caller set it.
int32_t ReadCostAmountControl(HWND dialog, int controlId, float* value) {
    std::string text = TrimmedText(ReadControlText(dialog, controlId, kCostTextChars));
    if (text.empty()) return 0;
    SetDlgItemText(dialog, controlId, text.c_str());
    int32_t selector = 0;
    HWND list = GetDlgItem(dialog, kResourceList);
    // A missing list gives the same -1 as a list without a selection, so both skip the resource
    // lookup.
    LRESULT sel = list != 0 ? SendMessage(list, LB_GETCURSEL, 0, 0) : -1;
    if (sel >= 0) {
        int32_t key = static_cast<int32_t>(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
        int32_t code = LockRepoTable(3, 1);
        RepoReply reply = RunRepoRequest(repo_op::FindAll, 3, 0, 0, &key);
        if (reply.status == repo_status::Ok) {
            const void* p = GlobalLock(reply.block);
            if (p == nullptr) {
                GlobalFree(reply.block);
                ReleaseRepoTable(code, 3, 1);
                return 69;
            }
            selector = bytes::load_i32(p, kResourceCurrency);
            GlobalUnlock(reply.block);
            GlobalFree(reply.block);
        }
        ReleaseRepoTable(code, 3, 1);
    }
    // Also reached when the selected resource was found but its currency field is 0.
    if (selector == 0) {
        HWND combo = GetDlgItem(dialog, kCurrencyCombo);
        LRESULT csel = combo != 0 ? SendMessage(combo, CB_GETCURSEL, 0, 0) : -1;
        if (csel >= 0) selector = static_cast<int32_t>(SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(csel), 0));
    }
    SetCurrencySelector(selector);
    char buffer[kCostTextChars + 1] = {};
    std::memcpy(buffer, text.data(), text.size());
    double v = 0;
    if (ParseCurrencyAmount(buffer, &v) != 0) {
        SetFocus(GetDlgItem(dialog, controlId));
        return 69;
    }
    // Up to this limit whole amounts stay exact in the float result, which holds whole numbers up
    // to 16777216 without rounding.
    if (v > 9999999.0) {
        SetFocus(GetDlgItem(dialog, controlId));
        return 68;
    }
    *value = static_cast<float>(v);
    return 0;
}

namespace {

// The limits that set the three duration readers apart.
struct DurationReading {
    bool unitFromItemData;  // else the selected index
    bool integerOnly;       // fractions and bad numbers shown in a box (25885)
    double largest;         // values above it give 5
};

// The record is a float at offset 0 and a unit byte at offset 4. It is set to 0 and 32 first, so a
// refused input leaves no old duration behind; 32 lies outside the indexes 0 to 4 of
// FillDurationUnitCombo's entries.
int32_t ReadDurationWith(HWND dialog, int editId, int unitComboId, uint8_t* duration, const DurationReading& how) {
    bytes::store_f32(duration, 0, 0.0f);
    bytes::store_u8(duration, 4, 32);
    HWND edit = GetDlgItem(dialog, editId);
    // ReadAmountText leaves this 0 in place for an empty control, so an empty duration counts as
    // zero and is accepted.
    double v = 0;
    if (ReadAmountText(dialog, editId, &v) < 0) {
        if (how.integerOnly) ShowInputError("The duration should be Integer and shouldnot exceed 1,000,000.");
        SetFocus(edit);
        return how.integerOnly ? 25885 : 7;
    }
    // A span of time below zero has no meaning: the calculations would run it backwards.
    if (v > how.largest || v < 0.0) {
        SetFocus(edit);
        return 5;
    }
    if (how.integerOnly && v > std::floor(v)) {
        bytes::store_f32(duration, 0, static_cast<float>(std::floor(v)));
        ShowInputError("The duration should be Integer and shouldnot exceed 999,999.");
        SetFocus(edit);
        return 25885;
    }
    HWND combo = GetDlgItem(dialog, unitComboId);
    // A blank entry's -1, like no selection, is no unit.
    const int32_t unit = how.unitFromItemData ? SelectedItemData(dialog, unitComboId)
                                              : static_cast<int32_t>(SendMessage(combo, CB_GETCURSEL, 0, 0));
    // A zero duration needs no unit; the -1 is then stored as the byte 255.
    if (unit < 0 && v != 0.0) {
        SetFocus(combo);
        return 8;
    }
    // Matters for the readers that let fractions through: 1.5 is accepted with units 0 to 3, but
    // unit 4 takes whole values only.
    if (unit == 4 && std::floor(v) != v) {
        SetFocus(edit);
        return 9;
    }
    bytes::store_f32(duration, 0, static_cast<float>(v));
    bytes::store_u8(duration, 4, static_cast<uint8_t>(unit));
    return 0;
}

}  // namespace

// ReadDurationControls stores the selected index as the unit, so the order of the five strings is
// part of the data format. The combo box must not sort its entries, or an index would mean another
// unit.
void FillDurationUnitCombo(HWND dialog, int comboId) {
    constexpr UINT kFirstDurationUnitString = 539;
    HWND combo = GetDlgItem(dialog, comboId);
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    for (UINT unit = 0; unit < 5; ++unit) {
        char text[16] = {};
        // The buffer starts empty, so a string that cannot be loaded still adds a blank entry and
        // the later units keep their index.
        LoadString(GetModuleHandle(nullptr), kFirstDurationUnitString + unit, text, sizeof text);
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
}

int32_t ReadDurationControls(HWND dialog, int editId, int unitComboId, uint8_t* duration) {
    return ReadDurationWith(dialog, editId, unitComboId, duration, {false, false, 1000000.0});
}

int32_t ReadDurationControlsBelowLimit(HWND dialog, int editId, int unitComboId, uint8_t* duration) {
    // 1,000,000 itself is refused: the largest accepted value lies just below it.
    return ReadDurationWith(dialog, editId, unitComboId, duration, {true, false, std::nextafter(1000000.0, 0.0)});
}

int32_t ReadIntegerDurationControls(HWND dialog, int editId, int unitComboId, uint8_t* duration) {
    return ReadDurationWith(dialog, editId, unitComboId, duration, {true, true, 999999.0});
}

int32_t CheckRequiredText(HWND dialog, int controlId) {
    if (!TrimmedText(ReadControlText(dialog, controlId, 270)).empty()) return 0;
    SetFocus(GetDlgItem(dialog, controlId));
    return 2;
}

// Typed day first, "7.3" becomes " 307": the month is padded with a blank, not a zero. Anything
// after a blank that follows the second number is ignored. Unlike the full date parser, this one
// refuses an empty text.
int32_t ParseMonthDayText(char* text, int32_t length) {
    std::string s = TrimmedText(std::string(text, strnlen(text, static_cast<size_t>(std::max(0, length)))));
    const size_t separator = s.find(OrgValues().dateSeparator);
    if (separator == std::string::npos) return 1;
    const size_t blank = s.find(' ', separator + 1);
    int first = 0, second = 0;
    if (!WholeToken(s.substr(0, separator), &first) ||
        !WholeToken(s.substr(separator + 1, blank == std::string::npos ? std::string::npos : blank - separator - 1),
                    &second)) {
        return 1;
    }
    int month = second, day = first;
    switch (OrgValues().dateOrder) {
    case 0:
    case 1: month = first, day = second; break;
    case 2: break;
    default:
        std::snprintf(text, 5, "%2u%02u", static_cast<unsigned>(second) % 100u, static_cast<unsigned>(first) % 100u);
        return 0;
    }
    if (month < 1 || month > 12 || day < 1 || day > 31) return 1;
    if (day == 31 && (month == 4 || month == 6 || month == 9 || month == 11)) return 1;
    // No year is known here, so 29 February is accepted.
    if (month == 2 && day > 29) return 1;
    std::snprintf(text, 5, "%2u%02u", static_cast<unsigned>(month) % 100u, static_cast<unsigned>(day) % 100u);
    return 0;
}

void FormatMonthDayText(const char* stored, char* out) {
    // Any character that is not a digit counts as 0, which lets the blank-padded month of " 307"
    // read as 3.
    auto digit = [](char c) { return c >= '0' && c <= '9' ? static_cast<unsigned>(c - '0') : 0u; };
    const unsigned month = digit(stored[0]) * 10u + digit(stored[1]);
    const unsigned day = digit(stored[2]) * 10u + digit(stored[3]);
    const char separator = OrgValues().dateSeparator;
    // With '.' as separator " 307" is shown as " 7.03" when the day comes first, otherwise as "
    // 3.07".
    if (OrgValues().dateOrder == 2) std::snprintf(out, 8, "%2u%c%02u", day, separator, month);
    else std::snprintf(out, 8, "%2u%c%02u", month, separator, day);
}

int32_t IsProgressTick(int32_t i, int32_t n) {
    const int64_t start = static_cast<int64_t>(i) * n;
    // The first multiple of 65536 above the slot's start. With n = 100, slot 655 covers 65500 to
    // 65600 and gives 1, while slot 656 starts at 65600 and gives 0. A slot that ends exactly on a
    // boundary does not straddle it.
    const int64_t boundary = (start / 65536 + 1) * 65536;
    return start < boundary && boundary < static_cast<int64_t>(n) * (i + 1) ? 1 : 0;
}

// The first test is negated because every comparison with a NaN is false; zero and negative values
// also give 1.
int32_t IsOutOfFloatRange(float value) { return !(value >= 5e-10f) || value > 2e9f ? 1 : 0; }

int32_t ReadPercentControl(HWND dialog, int controlId, float* value) {
    *value = 0.0f;
    double v = 0;
    int read = ReadAmountText(dialog, controlId, &v);
    // An empty control counts as success and leaves the 0 stored above.
    if (read == 0) return 0;
    if (read < 0 || v > 100.0) {
        ShowInputError("Invalid value");
        // The focus is set after the box closes, because the box holds the focus while it is open.
        SetFocus(GetDlgItem(dialog, controlId));
        return 148;
    }
    *value = static_cast<float>(v);
    return 0;
}
