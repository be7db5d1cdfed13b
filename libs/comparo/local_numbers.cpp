// Numbers in local notation read and written back in the user's, and the currency number format of
// the default currency's locale.
#include "libs/comparo/reports_run.h"

#include "libs/currency/currency.h"
#include "platform/win32/locale.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

CurrencySignSource& SignSource() {
    static CurrencySignSource source = &GetCurrencySign;
    return source;
}

std::string TrimBlanks(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// The local text in plain notation; false when it holds a character that no number has.
bool PlainNumberText(const std::string& text, std::string* plain) {
    char decimal[4] = {};
    char grouping[4] = {};
    GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL, decimal, sizeof decimal);
    GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_STHOUSAND, grouping, sizeof grouping);
    bool point = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if ((c >= '0' && c <= '9') || c == '-' || c == '+') {
            *plain += c;
        } else if (decimal[0] && c == decimal[0]) {
            if (point || i == 0) return false;
            point = true;
            *plain += '.';
        } else if (grouping[0] && c == grouping[0]) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

// The locale value as text in a buffer of `size` characters; false when it does not fit or fails.
bool QueryLocale(LCID locale, LCTYPE type, int size, std::string* value) {
    std::vector<char> buffer(static_cast<size_t>(size), '\0');
    if (GetLocaleInfoA(locale, type, buffer.data(), size) <= 0) return false;
    *value = buffer.data();
    return true;
}

// "#,##0.0#" from the grouping values, the digits and the zeros flag.
std::string AppendDigitPattern(const std::vector<int32_t>& grouping, int32_t digits, bool zeros) {
    std::string pattern = "#,";
    bool thirdWritten = false;
    for (size_t i = grouping.size(); i-- > 0;) {
        if (i == 2) thirdWritten = true;
        if (i == 1 && thirdWritten) pattern += ',';
        for (int32_t n = 1; n < grouping[i]; ++n) pattern += '#';
        pattern += '0';
    }
    if (digits > 0) {
        pattern += '.';
        if (zeros) {
            pattern.append(static_cast<size_t>(digits), '0');
        } else {
            pattern += '0';
            pattern.append(static_cast<size_t>(digits - 1), '#');
        }
    }
    return pattern;
}

}  // namespace

void SetCurrencySignSource(CurrencySignSource source) { SignSource() = source ? source : &GetCurrencySign; }

LCID DefaultCurrencyLocale(std::string* sign) {
    char buffer[16] = {};
    int32_t locale = SignSource()(0, buffer);
    buffer[sizeof buffer - 1] = '\0';
    if (sign) *sign = TrimBlanks(buffer);
    return static_cast<LCID>(locale);
}

double ParseLocalNumber(const std::string& text) {
    if (text.empty()) return 0;
    std::string plain;
    if (!PlainNumberText(text, &plain)) return 0;
    return std::strtod(plain.c_str(), nullptr);
}

int32_t ParseLocalInteger(const std::string& text) {
    if (text.empty()) return 0;
    std::string plain;
    if (!PlainNumberText(text, &plain)) return 0;
    long value = std::strtol(plain.c_str(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

std::string LocaliseDecimalPoint(const std::string& text) {
    std::string separator;
    if (!QueryLocale(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, 4, &separator)) separator = ".";
    separator = TrimBlanks(separator);
    std::string out;
    for (char c : text) {
        if (c == '.') {
            out += separator;
        } else {
            out += c;
        }
    }
    return out;
}

std::string PrintNumberText(double value) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return LocaliseDecimalPoint(buffer);
}

void NormaliseNumbers(ProcessingReports& r, int32_t column, int32_t firstRow, int32_t count, int32_t mode) {
    for (int32_t row = firstRow; row < firstRow + count; ++row) {
        std::string text = r.output.text(row, column);
        if (text.size() > 999) text.resize(999);
        double value = 0;
        if (mode == 0 || mode == 1) {
            r.formatLocale = mode == 0 ? static_cast<int32_t>(GetSystemDefaultLCID())
                                       : static_cast<int32_t>(DefaultCurrencyLocale(nullptr));
            std::vector<char> copy(text.begin(), text.end());
            copy.resize(copy.size() + 64, '\0');
            if (!_NumConvGet(&value, copy.data(), r.formatLocale, 0)) continue;
        } else if (mode == 2) {
            r.formatLocale = static_cast<int32_t>(DefaultCurrencyLocale(nullptr));
            value = ParseLocalNumber(text);
        } else {
            continue;
        }
        r.output.setEntry(row, column, PrintNumberText(value));
    }
}

bool BuildCurrencyFormat(LCID locale, const std::string& sign, std::string* format) {
    std::string digitsText, zerosText, negativeText, positiveText, groupingText, decimalSep, groupSep;
    if (!QueryLocale(locale, LOCALE_ICURRDIGITS, 2, &digitsText) || !QueryLocale(locale, LOCALE_IMONLZERO, 2, &zerosText) ||
        !QueryLocale(locale, LOCALE_INEGCURR, 3, &negativeText) || !QueryLocale(locale, LOCALE_ICURRENCY, 2, &positiveText) ||
        !QueryLocale(locale, LOCALE_SMONGROUPING, 4, &groupingText) ||
        !QueryLocale(locale, LOCALE_SMONDECIMALSEP, 4, &decimalSep) ||
        !QueryLocale(locale, LOCALE_SMONTHOUSANDSEP, 4, &groupSep)) {
        return false;
    }
    std::vector<int32_t> grouping;
    for (char c : groupingText) {
        if (c >= '1' && c <= '9') grouping.push_back(c - '0');
    }
    const std::string digits = AppendDigitPattern(grouping, std::atoi(digitsText.c_str()), zerosText == "1");
    const std::string s = "\"" + sign + "\"";
    std::string out;
    switch (std::atoi(positiveText.c_str())) {
    case 0: out += s + digits; break;
    case 1: out += digits + s; break;
    case 2: out += s + " " + digits; break;
    case 3: out += digits + " " + s; break;
    default: break;
    }
    out += ";";
    switch (std::atoi(negativeText.c_str())) {
    case 0: out += "(" + s + digits + ")"; break;
    case 1: out += "-" + s + digits; break;
    case 2: out += s + "-" + digits; break;
    case 3: out += s + digits + "-"; break;
    case 4: out += "(" + digits + s + ")"; break;
    case 5: out += "-" + digits + s; break;
    case 6: out += digits + "-" + s; break;
    case 7: out += digits + s + "-"; break;
    case 8: out += "-" + digits + " " + s; break;
    case 9: out += "-" + s + " " + digits; break;
    case 10: out += digits + " " + s + "-"; break;
    case 11: out += s + " " + digits + "-"; break;
    case 12: out += s + " -" + digits; break;
    case 13: out += digits + "- " + s; break;
    case 14: out += "(" + s + " " + digits + ")"; break;
    case 15: out += "(" + digits + " " + s + ")"; break;
    default: break;
    }
    *format = out;
    return true;
}

void ApplyCurrencyFormat(ProcessingReports& r, int32_t column, int32_t firstRow, int32_t count) {
    std::string sign;
    r.formatLocale = static_cast<int32_t>(DefaultCurrencyLocale(&sign));
    const LCID locale = static_cast<LCID>(r.formatLocale);
    if (locale != 0 && IsValidLocale(locale, LCID_INSTALLED) && !r.currencyFormatReady) {
        if (!BuildCurrencyFormat(locale, sign, &r.currencyFormat)) return;
        r.currencyFormatReady = true;
    }
    for (int32_t row = firstRow; row < firstRow + count; ++row) r.output.setFormat(row, column, r.currencyFormat);
}
