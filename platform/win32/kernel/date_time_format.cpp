// Dates and times by pictures: a picture is read into elements (runs of one picture letter) and
// literal text (quoted or not), in UTF-8 so that a trail byte of a double-byte character is never
// taken for a picture letter; the result goes back to the active code page.
#include "kernel/locale_internal.h"
#include "platform/win32/locale.h"
#include "platform/win32/process.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using win32::LocaleData;

struct Piece {
    bool element = false;
    char letter = 0;
    int run = 0;
    std::string text;  // literal text
};

bool isPictureLetter(char c, bool time) {
    return time ? (c == 'h' || c == 'H' || c == 'm' || c == 's' || c == 't')
                : (c == 'd' || c == 'M' || c == 'y' || c == 'g');
}

// Splits a picture: 'quoted text' is literal ('' inside or outside quotes gives a quote); a run of
// one picture letter is an element; everything else is literal.
std::vector<Piece> readPicture(const std::string& picture, bool time) {
    std::vector<Piece> pieces;
    auto literal = [&](const std::string& text) {
        if (pieces.empty() || pieces.back().element) pieces.push_back(Piece{});
        pieces.back().text += text;
    };
    for (size_t i = 0; i < picture.size();) {
        char c = picture[i];
        if (c == '\'') {
            if (i + 1 < picture.size() && picture[i + 1] == '\'') {
                literal("'");
                i += 2;
                continue;
            }
            std::string quoted;
            for (++i; i < picture.size(); ++i) {
                if (picture[i] != '\'') {
                    quoted += picture[i];
                } else if (i + 1 < picture.size() && picture[i + 1] == '\'') {
                    quoted += '\'';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
            literal(quoted);
            continue;
        }
        if (isPictureLetter(c, time)) {
            int run = 0;
            while (i < picture.size() && picture[i] == c) {
                ++run;
                ++i;
            }
            pieces.push_back(Piece{true, c, run, {}});
            continue;
        }
        literal(std::string(1, c));
        ++i;
    }
    return pieces;
}

std::string twoDigits(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v % 100);
    return b;
}

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

// 0 Monday .. 6 Sunday.
int weekday(int year, int month, int day) {
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    int y = month < 3 ? year - 1 : year;
    int sunday0 = (y + y / 4 - y / 100 + y / 400 + t[month - 1] + day) % 7;
    return (sunday0 + 6) % 7;
}

bool checkOutput(LPSTR out, int size) {
    if (size < 0 || (size > 0 && !out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

// The first character (whole UTF-8 sequence) of a text.
std::string firstCharacter(const std::string& text) {
    if (text.empty()) return text;
    size_t n = 1;
    while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
    return text.substr(0, n);
}

// Drops the element at `i` with the literal text that joins it to the element before it (or,
// for the first element, to the one after it).
void dropWithSeparator(std::vector<Piece>& pieces, size_t i) {
    bool before = false;
    for (size_t k = 0; k < i; ++k)
        if (pieces[k].element) before = true;
    if (before && i > 0 && !pieces[i - 1].element) {
        pieces.erase(pieces.begin() + static_cast<long>(i) - 1, pieces.begin() + static_cast<long>(i) + 1);
    } else if (i + 1 < pieces.size() && !pieces[i + 1].element) {
        pieces.erase(pieces.begin() + static_cast<long>(i), pieces.begin() + static_cast<long>(i) + 2);
    } else {
        pieces.erase(pieces.begin() + static_cast<long>(i));
    }
}

// Drops the marker element at `i` and the blanks around it.
void dropMarker(std::vector<Piece>& pieces, size_t i) {
    if (i > 0 && !pieces[i - 1].element) {
        std::string& text = pieces[i - 1].text;
        size_t end = text.find_last_not_of(' ');
        text.erase(end == std::string::npos ? 0 : end + 1);
    }
    if (i + 1 < pieces.size() && !pieces[i + 1].element) {
        std::string& text = pieces[i + 1].text;
        text.erase(0, std::min(text.size(), text.find_first_not_of(' ')));
    }
    pieces.erase(pieces.begin() + static_cast<long>(i));
}

}  // namespace

int GetDateFormatA(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCSTR picture, LPSTR out, int size) {
    const LocaleData* l = win32::FindLocaleData(locale);
    if (!l) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!checkOutput(out, size)) return 0;
    const DWORD kinds = flags & (DATE_SHORTDATE | DATE_LONGDATE | DATE_YEARMONTH);
    const DWORD allowed = DATE_SHORTDATE | DATE_LONGDATE | DATE_YEARMONTH | DATE_USE_ALT_CALENDAR | 0x10 | 0x20 |
                          LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP;
    if ((flags & ~allowed) || (picture && kinds) || (kinds & (kinds - 1))) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    SYSTEMTIME now;
    if (!date) {
        GetLocalTime(&now);
        date = &now;
    }
    if (date->wYear < 1601 || date->wYear > 30827 || date->wMonth < 1 || date->wMonth > 12 || date->wDay < 1 ||
        date->wDay > daysInMonth(date->wYear, date->wMonth)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string pic = picture                       ? CodePageToUtf8(picture)
                      : (flags & DATE_LONGDATE)     ? l->longDates[0]
                      : (flags & DATE_YEARMONTH)    ? l->yearMonth
                                                    : l->shortDates[0];
    std::vector<Piece> pieces = readPicture(pic, false);
    bool withDay = false;
    for (const Piece& p : pieces)
        if (p.element && p.letter == 'd' && p.run <= 2) withDay = true;
    const int year = date->wYear, month = date->wMonth, day = date->wDay;
    std::string text;
    for (const Piece& p : pieces) {
        if (!p.element) {
            text += p.text;
            continue;
        }
        switch (p.letter) {
        case 'd':
            if (p.run == 1) text += std::to_string(day);
            else if (p.run == 2) text += twoDigits(day);
            else text += win32::DayName(*l, weekday(year, month, day), p.run == 3);
            break;
        case 'M':
            if (p.run == 1) text += std::to_string(month);
            else if (p.run == 2) text += twoDigits(month);
            else text += win32::MonthName(*l, month - 1, p.run == 3, withDay);
            break;
        case 'y':
            if (p.run == 1) text += std::to_string(year % 100);
            else if (p.run == 2) text += twoDigits(year);
            else text += std::to_string(year);
            break;
        case 'g': text += "A.D."; break;
        }
    }
    return win32::CopyLocaleText(win32::ToActiveCodePage(text), out, size);
}

int GetTimeFormatA(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCSTR picture, LPSTR out, int size) {
    const LocaleData* l = win32::FindLocaleData(locale);
    if (!l) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!checkOutput(out, size)) return 0;
    const DWORD allowed = TIME_NOMINUTESORSECONDS | TIME_NOSECONDS | TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT |
                          LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP;
    if ((flags & ~allowed) || (picture && (flags & LOCALE_NOUSEROVERRIDE))) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    SYSTEMTIME now;
    if (!time) {
        GetLocalTime(&now);
        time = &now;
    }
    if (time->wHour > 23 || time->wMinute > 59 || time->wSecond > 59 || time->wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::vector<Piece> pieces = readPicture(picture ? CodePageToUtf8(picture) : std::string(l->times[0]), true);
    const bool force24 = (flags & TIME_FORCE24HOURFORMAT) != 0;
    auto dropAll = [&](char letter, bool marker) {
        for (size_t i = 0; i < pieces.size();) {
            if (pieces[i].element && pieces[i].letter == letter) {
                if (marker) dropMarker(pieces, i);
                else dropWithSeparator(pieces, i);
                i = 0;
            } else {
                ++i;
            }
        }
    };
    if (flags & (TIME_NOSECONDS | TIME_NOMINUTESORSECONDS)) dropAll('s', false);
    if (flags & TIME_NOMINUTESORSECONDS) dropAll('m', false);
    if (flags & (TIME_NOTIMEMARKER | TIME_FORCE24HOURFORMAT)) dropAll('t', true);

    const int hour12 = time->wHour % 12 == 0 ? 12 : time->wHour % 12;
    const std::string marker = time->wHour < 12 ? l->am : l->pm;
    std::string text;
    for (const Piece& p : pieces) {
        if (!p.element) {
            text += p.text;
            continue;
        }
        auto number = [&](int v) { text += p.run == 1 ? std::to_string(v) : twoDigits(v); };
        switch (p.letter) {
        case 'h': number(force24 ? time->wHour : hour12); break;
        case 'H': number(time->wHour); break;
        case 'm': number(time->wMinute); break;
        case 's': number(time->wSecond); break;
        case 't': text += p.run == 1 ? firstCharacter(marker) : marker; break;
        }
    }
    return win32::CopyLocaleText(win32::ToActiveCodePage(text), out, size);
}
