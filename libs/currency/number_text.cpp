// Conversion between doubles and localised number text. Inside the suite numbers travel as doubles
// or as neutral text (optional "-", digits, at most one "."); the user sees and types them in the
// notation of a locale: the system default locale for plain numbers, the currency's locale for
// money. Locale values are read at every call, never cached.
#include "libs/currency/currency.h"
#include "libs/currency/currency_lookup.h"

#include "platform/win32/locale.h"
#include "platform/win32/strings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Turns a double or neutral text into localised text and typed text back into a double, both
// through the caller's own buffer. _NumConvSet settles on a neutral text and hands it to
// FormatPlain or FormatMoney by mode; _NumConvGet narrows the input, reads the locale's marks,
// lets ScanNumber collect digits and then rebuilds a neutral text from them. The look-up of a
// currency leaves its sign in LastCurrencySign, shared state that both directions trim and read,
// so the look-up has to come first. Both entry points answer 0 on failure, by which time the
// buffer may already have been rewritten.
constexpr int kMaxFormattedText = 99;
// Bounds the text a caller passes in; the text made from a double does not go through this limit.
constexpr size_t kMaxGivenNumberText = 16;
// Digits and points a parse may collect; more is no number a user types.
constexpr size_t kMaxCollectedNumber = 83;
constexpr char kNonBreakingSpace = '\xA0';

// Accepts "5.", ".5" and "-3", but not an empty text, "-" or ".", since at least one digit is
// required. A second point or a grouping mark refuses the text.
bool IsNeutral(const std::string& text) {
    size_t i = text.empty() || text[0] != '-' ? 0 : 1;
    bool point = false;
    bool digit = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') digit = true;
        else if (text[i] == '.' && !point) point = true;
        else return false;
    }
    return digit;
}

// The locale value as text, read into a buffer of `size` bytes; false when it does not fit.
bool ReadLocale(LCID locale, LCTYPE type, std::string& out, int size) {
    char buffer[16] = {};
    // The size counts the terminating zero, so 4 admits three characters. A longer locale value
    // makes GetLocaleInfoA return 0, which is reported as failure rather than cut.
    if (size > static_cast<int>(sizeof buffer) || GetLocaleInfoA(locale, type, buffer, size) == 0) return false;
    out = buffer;
    return true;
}

// The digits of a grouping text taken from its last character to its first, read as one number.
UINT ReversedGrouping(const std::string& text) {
    UINT value = 0;
    // For "3;0" the 0 is read first and adds nothing, the semicolon is passed over, and the 3
    // makes the result 3. A text without digits gives 0, which means no grouping.
    for (size_t i = text.size(); i-- > 0;) {
        if (text[i] >= '0' && text[i] <= '9') value = value * 10 + static_cast<UINT>(text[i] - '0');
    }
    return value;
}

void BlankNonBreakingSpaces(std::string& text) {
    for (char& c : text) {
        if (c == kNonBreakingSpace) c = ' ';
    }
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    // A text of blanks alone ends here, so the search from the back below is sure to find a
    // character.
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

int CopyResult(const std::string& text, char* buffer, int32_t capacity) {
    // The result counts the terminating zero: "12.50" needs a capacity of 6 and returns 6. When it
    // does not fit, the buffer stays untouched and the answer is 0.
    if (static_cast<int32_t>(text.size()) + 1 > capacity) return 0;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size()) + 1;
}

int FormatPlain(const std::string& neutral, int32_t digits, std::string& out) {
    const LCID locale = GetSystemDefaultLCID();
    std::string grouping, decimal, thousand, negative;
    if (!ReadLocale(locale, LOCALE_SGROUPING, grouping, 10) || !ReadLocale(locale, LOCALE_INEGNUMBER, negative, 2) ||
        !ReadLocale(locale, LOCALE_SDECIMAL, decimal, 4) || !ReadLocale(locale, LOCALE_STHOUSAND, thousand, 4))
        return 0;
    BlankNonBreakingSpaces(thousand);
    NUMBERFMTA format;
    format.NumDigits = static_cast<UINT>(digits);
    format.LeadingZero = 1;
    format.Grouping = ReversedGrouping(grouping);
    // The format structure holds bare pointers into these strings, so they must stay alive and
    // unchanged until GetNumberFormatA returns.
    format.lpDecimalSep = decimal.data();
    format.lpThousandSep = thousand.data();
    format.NegativeOrder = static_cast<UINT>(std::atoi(negative.c_str()));
    char result[kMaxFormattedText + 1] = {};
    // A negative count has already become a huge unsigned value in NumDigits; this test stops it
    // before the system call sees it.
    if (digits < 0 || GetNumberFormatA(locale, 0, neutral.c_str(), &format, result, sizeof result) == 0) return 0;
    out = result;
    return 1;
}

int FormatMoney(const std::string& neutral, int32_t currency, std::string& out) {
    LCID locale = static_cast<LCID>(LookUpCurrencyLocale(currency));
    // An unknown currency comes back as its own selector, which is seldom an installed locale; the
    // system default then supplies the notation.
    if (!IsValidLocale(locale, LCID_INSTALLED)) locale = GetSystemDefaultLCID();
    // Must follow the look-up, which replaces the shared sign. The blanks are removed because they
    // would otherwise show between sign and amount, and the trimmed form is stored back.
    std::string sign = Trimmed(LastCurrencySign());
    LastCurrencySign() = sign;
    std::string digits, negative, positive, grouping, decimal, thousand;
    if (!ReadLocale(locale, LOCALE_ICURRDIGITS, digits, 2) || !ReadLocale(locale, LOCALE_INEGCURR, negative, 3) ||
        !ReadLocale(locale, LOCALE_ICURRENCY, positive, 2) || !ReadLocale(locale, LOCALE_SMONGROUPING, grouping, 4) ||
        !ReadLocale(locale, LOCALE_SMONDECIMALSEP, decimal, 4) || !ReadLocale(locale, LOCALE_SMONTHOUSANDSEP, thousand, 4))
        return 0;
    BlankNonBreakingSpaces(thousand);
    CURRENCYFMTA format;
    // The number of decimals comes from the currency's locale here, not from the caller as in
    // FormatPlain.
    format.NumDigits = static_cast<UINT>(std::atoi(digits.c_str()));
    format.LeadingZero = 1;
    format.NegativeOrder = static_cast<UINT>(std::atoi(negative.c_str()));
    format.PositiveOrder = static_cast<UINT>(std::atoi(positive.c_str()));
    format.Grouping = ReversedGrouping(grouping);
    format.lpDecimalSep = decimal.data();
    format.lpThousandSep = thousand.data();
    format.lpCurrencySymbol = sign.data();
    char result[kMaxFormattedText + 1] = {};
    if (GetCurrencyFormatA(locale, 0, neutral.c_str(), &format, result, sizeof result) == 0) return 0;
    out = result;
    return 1;
}

// Full-width forms of the characters a user may type become their narrow forms; the ideographic
// space becomes a blank.
void NarrowFullWidthText(std::string& text) {
    const int units = MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    // An empty text yields no units and leaves here unchanged.
    if (units <= 0) return;
    std::u16string wide(static_cast<size_t>(units), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), wide.data(), units);
    bool changed = false;
    for (char16_t& c : wide) {
        if (c == 0x3000) {
            c = u' ';
            changed = true;
            continue;
        }
        if (c < 0xFF01 || c > 0xFF5E) continue;
        // The full-width digit one, U+FF11, is 65297; less 65248 it is 49, the narrow "1".
        const char16_t narrow = static_cast<char16_t>(c - 65248);
        const bool letterOrDigit = (narrow >= u'0' && narrow <= u'9') || (narrow >= u'A' && narrow <= u'Z') ||
                                   (narrow >= u'a' && narrow <= u'z');
        // The 17 is the length of the list, given so that the search does not run into its
        // terminator. Characters outside the list and the alphanumerics keep their full-width
        // form.
        if (letterOrDigit || std::char_traits<char16_t>::find(u"<>/*+,:!()=\".[]&|", 17, narrow)) {
            c = narrow;
            changed = true;
        }
    }
    // Text without replacements keeps its original bytes and is spared the conversion back through
    // the code page.
    if (!changed) return;
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), units, narrow.data(), bytes, nullptr, nullptr);
    text = narrow;
}

// The notation a parse goes by. A group of zero means the locale has no grouping mark, and digits
// is how many decimals a positive result keeps.
struct ParseMarks {
    char decimal = '.';
    char group = ',';
    int digits = 2;
};

bool ReadParseMarks(LCID locale, ParseMarks& marks) {
    if (!IsValidLocale(locale, LCID_INSTALLED)) locale = GetSystemDefaultLCID();
    std::string decimal, group, digits;
    if (!ReadLocale(locale, LOCALE_SDECIMAL, decimal, 4) || !ReadLocale(locale, LOCALE_STHOUSAND, group, 4) ||
        !ReadLocale(locale, LOCALE_IDIGITS, digits, 3) || decimal.empty())
        return false;
    marks.decimal = decimal[0];
    // A non-breaking space is matched as a plain blank, the form in which FormatPlain writes it.
    // The zero for a missing mark can match nothing, as the scanned text contains no zero byte.
    marks.group = group.empty() ? '\0' : (group[0] == kNonBreakingSpace ? ' ' : group[0]);
    marks.digits = std::atoi(digits.c_str());
    if (marks.digits < 0) marks.digits = 2;
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Scans the text into digits and "."; false on a character the mode refuses.
bool ScanNumber(std::string& text, int32_t mode, const ParseMarks& marks, const std::string& sign,
                std::string& collected, int& negatives, bool& nonzeroFraction) {
    bool point = false;
    bool digitSeen = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            collected += c;
            digitSeen = true;
            // Stays false for "12.00", which lets _NumConvGet drop the whole fraction.
            if (point && c != '0') nonzeroFraction = true;
            continue;
        }
        if (mode == num_conv_mode::Decimals) {
            if (c == '-') {
                // A minus sets the count while a bracket pair raises it: "(-5)" ends at 1 and is
                // negative, "-(5)" ends at 2 and is positive.
                negatives = 1;
                continue;
            }
            if (c == '+') continue;
            if (c == '(') {
                const size_t close = text.find(')', i + 1);
                if (close == std::string::npos) return false;
                // Both brackets are blanked in the text itself, so the loop later passes the
                // closing one as a blank. A ")" still met below therefore has no partner.
                text[i] = ' ';
                text[close] = ' ';
                ++negatives;
                continue;
            }
            if (c == ')') return false;
            // A grouping mark counts only before three digits: "1,234" passes, whereas the comma
            // of "1,23" falls through to the later tests and is normally refused.
            if (c == marks.group && i + 3 < text.size() && IsDigit(text[i + 1]) && IsDigit(text[i + 2]) &&
                IsDigit(text[i + 3]))
                continue;
            if (c == marks.decimal) {
                if (point) return false;
                point = true;
                collected += '.';
                continue;
            }
        } else {
            if (c == '-' || c == '+') {
                if (i != 0) return false;
                if (c == '-') negatives = 1;
                continue;
            }
            if (c == marks.group) continue;
            if (c == marks.decimal) {
                point = true;
                collected += '.';
                continue;
            }
        }
        // The sign is compared whole, so the point in a sign such as "Fr." is consumed with it and
        // not taken for a decimal mark. In currency mode a sign after the digits ends the scan,
        // and whatever follows it is ignored.
        if (!sign.empty() && text.compare(i, sign.size(), sign) == 0) {
            if (mode != num_conv_mode::Decimals && digitSeen) return true;
            i += sign.size() - 1;
            continue;
        }
        if (!sign.empty() && c == sign[0]) continue;
        if (c == ' ') continue;
        return false;
    }
    return true;
}

}  // namespace

extern "C" int32_t _NumConvSet(double value, char* text, int32_t length, int32_t digits, int32_t mode) {
    if (!text || length <= 0) return 0;
    std::string neutral;
    // A buffer that starts with a digit overrides the value. To have the double formatted, the
    // caller must pass a buffer starting with anything else, such as an empty text.
    if (IsDigit(text[0])) {
        neutral = std::string(text, strnlen(text, static_cast<size_t>(length)));
        if (neutral.size() > kMaxGivenNumberText || !IsNeutral(neutral)) return 0;
    } else {
        // The neutral text of a large value is longer than small buffers hold (1e8 as "%.10f"
        // takes 20 characters): it is formatted from here and reaches the buffer only if it fits.
        char written[400];
        // The largest double takes 309 digits, a sign, a point and ten decimals, 321 characters,
        // which fits.
        std::snprintf(written, sizeof written, "%.10f", value);
        neutral = written;
        CopyResult(neutral, text, length);
    }
    std::string formatted;
    int ok = 0;
    // The meaning of digits follows the mode: a number of decimals for plain numbers, the currency
    // selector for money. Another mode leaves ok at 0.
    if (mode == num_conv_mode::Decimals) ok = FormatPlain(neutral, digits, formatted);
    else if (mode == num_conv_mode::Currency) ok = FormatMoney(neutral, digits, formatted);
    if (!ok || formatted.empty()) return 0;
    return CopyResult(formatted, text, length);
}

extern "C" int32_t _NumConvGet(double* value, char* text, int32_t currency, int32_t mode) {
    if (!value || !text) return 0;
    // Runs before the mode is checked and before the sign is read below, so even a refused mode
    // refreshes the shared sign.
    const LCID locale = static_cast<LCID>(LookUpCurrencyLocale(currency));
    std::string work = text;
    NarrowFullWidthText(work);
    ParseMarks marks;
    if (mode != num_conv_mode::Decimals && mode != num_conv_mode::Currency) return 0;
    if (!ReadParseMarks(locale, marks)) return 0;
    LastCurrencySign() = Trimmed(LastCurrencySign());
    std::string collected;
    int negatives = 0;
    bool nonzeroFraction = false;
    const bool scanned = ScanNumber(work, mode, marks, LastCurrencySign(), collected, negatives, nonzeroFraction);
    // Done before the outcome is tested: a refused text also comes back narrowed and with its
    // bracket pairs blanked.
    std::strcpy(text, work.c_str());
    if (!scanned || collected.empty() || collected.size() > kMaxCollectedNumber) return 0;

    std::string result = collected;
    const size_t point = collected.find('.');
    // A negative number keeps its full fraction. A positive one is cut without rounding: with two
    // decimals "1.239" becomes "1.23", and "1.00" becomes "1".
    if (negatives % 2 == 1) {
        result = "-" + collected;
    } else if (point != std::string::npos) {
        if (nonzeroFraction) {
            result = collected.substr(0, point + 1 + static_cast<size_t>(marks.digits));
            if (marks.digits == 0) result = collected.substr(0, point);
        } else {
            result = collected.substr(0, point);
        }
        // Reached by ".0", or by ".5" in a locale without decimals, where nothing stands before
        // the point; the value is left unset.
        if (result.empty()) return 0;
    }
    std::strcpy(text, result.c_str());
    *value = std::strtod(result.c_str(), nullptr);
    // Callers bound a number's length with this count: a positive number with a point counts its
    // text as cut, any other the collected digits and points and one.
    const bool cut = negatives % 2 == 0 && point != std::string::npos;
    // "1.239" cut to "1.23" answers 4, "12" answers 3, and "-1.239" answers 6, its minus not
    // counted.
    return static_cast<int32_t>(cut ? result.size() : collected.size() + 1);
}
