// Numbers and money amounts in the notation of a locale or of a caller's format: the plain number
// text is checked, rounded half away from zero to the digits asked for, grouped from the decimal
// point leftwards and given its sign or currency placement.
#include "kernel/locale_internal.h"
#include "platform/win32/locale.h"

#include <string>
#include <vector>

namespace {

using win32::LocaleData;

// A plain number text split into sign, whole digits and fraction digits.
struct PlainNumber {
    // Digits stay as text throughout, so no amount is too long and no binary rounding creeps in.
    // Until roundTo has run, whole may carry leading zeros and fraction may have any length.
    bool negative = false;
    std::string whole;
    std::string fraction;
};

// Only an optional leading '-', digits and at most one '.', with at least one digit.
bool parsePlain(LPCSTR text, PlainNumber& n) {
    // Null, "", "-" and "." are refused, the last three for want of a digit; "5." and ".5" pass.
    // On failure n may be partly filled, so callers must not use it.
    if (!text) return false;
    const char* p = text;
    if (*p == '-') {
        n.negative = true;
        ++p;
    }
    bool point = false;
    bool digit = false;
    for (; *p; ++p) {
        if (*p >= '0' && *p <= '9') {
            (point ? n.fraction : n.whole) += *p;
            digit = true;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

// Afterwards fraction has exactly `digits` characters and whole has no leading zeros, being empty
// for zero. body relies on both.
void roundTo(PlainNumber& n, unsigned digits) {
    if (n.fraction.size() > digits) {
        // The first dropped digit decides alone, and the sign is not looked at, which makes halves
        // move away from zero.
        const bool up = n.fraction[digits] >= '5';
        n.fraction.resize(digits);
        if (up) {
            // Whole and fraction are joined so that a carry can cross the decimal point. With two
            // digits, 9.996 is cut to "999", turns into "000" with the carry left over, gets a '1'
            // in front and splits into "10" and "00". With no digits, ".5" joins to an empty text
            // and becomes "1".
            std::string all = n.whole + n.fraction;
            int i = static_cast<int>(all.size()) - 1;
            for (; i >= 0; --i) {
                if (all[static_cast<size_t>(i)] == '9') {
                    all[static_cast<size_t>(i)] = '0';
                } else {
                    ++all[static_cast<size_t>(i)];
                    break;
                }
            }
            if (i < 0) all.insert(all.begin(), '1');
            n.whole = all.substr(0, all.size() - digits);
            n.fraction = all.substr(all.size() - digits);
        }
    }
    while (n.fraction.size() < digits) n.fraction += '0';
    size_t start = n.whole.find_first_not_of('0');
    n.whole = start == std::string::npos ? std::string() : n.whole.substr(start);
    // What rounds to zero has no sign.
    if (n.whole.empty() && n.fraction.find_first_not_of('0') == std::string::npos) n.negative = false;
}

// The grouping value read digit by digit: each the size of the next group leftwards; a last digit
// 0 ends grouping there, any other repeats (3: threes; 32: three, then twos; 30: one group of
// three; 0: none).
std::string group(const std::string& whole, UINT grouping, const std::string& separator) {
    // The text of a number has at least one digit, so sizes.back() is valid. For "1234567", 3
    // gives 1,234,567, 32 gives 12,34,567 and 30 gives 1234,567.
    std::vector<int> sizes;
    for (char c : std::to_string(grouping)) sizes.push_back(c - '0');
    bool repeat = true;
    if (sizes.back() == 0) {
        sizes.pop_back();
        repeat = false;
    }
    if (sizes.empty()) return whole;
    std::vector<std::string> parts;
    size_t end = whole.size();
    for (size_t k = 0; end > 0; ++k) {
        int size = k < sizes.size() ? sizes[k] : (repeat ? sizes.back() : 0);
        // A size of 0 takes all that remains as one group. A size that reaches the front does the
        // same, so "123" gets no separator before it.
        if (size <= 0 || static_cast<size_t>(size) >= end) {
            parts.push_back(whole.substr(0, end));
            break;
        }
        parts.push_back(whole.substr(end - static_cast<size_t>(size), static_cast<size_t>(size)));
        end -= static_cast<size_t>(size);
    }
    std::string out;
    // The parts were gathered from the right, so they are joined backwards.
    for (size_t i = parts.size(); i-- > 0;) {
        out += parts[i];
        if (i > 0) out += separator;
    }
    return out;
}

// The braced assignments in the two format functions fill these fields by position, so their order
// must not change.
struct Notation {
    UINT digits = 0;
    bool leadingZero = true;
    UINT grouping = 3;
    std::string decimal;
    std::string thousand;
};

// The amount without its sign. n must already be rounded to f.digits, because the fraction is
// appended as it stands. An empty whole part is zero: ".50" or "0.50", depending on leadingZero.
std::string body(const PlainNumber& n, const Notation& f) {
    std::string text = n.whole.empty() ? (f.leadingZero ? "0" : "") : group(n.whole, f.grouping, f.thousand);
    if (f.digits > 0) text += f.decimal + n.fraction;
    return text;
}

// The common checks; the locale's record, or null with the last error set.
const LocaleData* checkCall(LCID locale, DWORD flags, bool ownFormat, LPCSTR value, PlainNumber& n, LPSTR out,
                            int size) {
    const LocaleData* l = win32::FindLocaleData(locale);
    // A null buffer is accepted with size 0, which asks for the length needed.
    if (!l || size < 0 || (size > 0 && !out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DWORD allowed = LOCALE_USE_CP_ACP | (ownFormat ? 0 : LOCALE_NOUSEROVERRIDE);
    if (flags & ~allowed) {
        SetLastError(ERROR_INVALID_FLAGS);
        return nullptr;
    }
    if (!parsePlain(value, n)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return l;
}

}  // namespace

int GetNumberFormatA(LCID locale, DWORD flags, LPCSTR value, const NUMBERFMTA* format, LPSTR out, int size) {
    PlainNumber n;
    const LocaleData* l = checkCall(locale, flags, format != nullptr, value, n, out, size);
    if (!l) return 0;
    Notation f;
    UINT negativeOrder = 1;
    if (format) {
        // The bound on NegativeOrder also guards the index into the five patterns below.
        if (format->NumDigits > 9 || format->NegativeOrder > 4 || !format->lpDecimalSep || !format->lpThousandSep) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        f = {format->NumDigits, format->LeadingZero != 0, format->Grouping, format->lpDecimalSep,
             format->lpThousandSep};
        negativeOrder = format->NegativeOrder;
    } else {
        f = {2, true, 3, win32::ToActiveCodePage(l->decimal), win32::ToActiveCodePage(l->thousand)};
    }
    // Rounding comes before the sign is looked at: -0.001 at two digits has lost its sign by then.
    roundTo(n, f.digits);
    std::string text = body(n, f);
    if (n.negative) {
        // '1' stands for the number text, the rest is copied: order 0 turns -1234.5 into
        // "(1,234.50)" with two digits and comma grouping.
        static const char* const negative[] = {"(1)", "-1", "- 1", "1-", "1 -"};
        std::string shaped;
        // Built into a new string, so a '1' within the number itself is not taken for the
        // placeholder.
        for (const char* c = negative[negativeOrder]; *c; ++c) shaped += *c == '1' ? text : std::string(1, *c);
        text = shaped;
    }
    return win32::CopyLocaleText(text, out, size);
}

int GetCurrencyFormatA(LCID locale, DWORD flags, LPCSTR value, const CURRENCYFMTA* format, LPSTR out, int size) {
    PlainNumber n;
    const LocaleData* l = checkCall(locale, flags, format != nullptr, value, n, out, size);
    if (!l) return 0;
    Notation f;
    UINT negativeOrder = 0, positiveOrder = 0;
    std::string symbol;
    if (format) {
        // The limits match the sixteen negative and four positive patterns indexed below.
        if (format->NumDigits > 9 || format->NegativeOrder > 15 || format->PositiveOrder > 3 ||
            !format->lpDecimalSep || !format->lpThousandSep || !format->lpCurrencySymbol) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        f = {format->NumDigits, format->LeadingZero != 0, format->Grouping, format->lpDecimalSep,
             format->lpThousandSep};
        negativeOrder = format->NegativeOrder;
        positiveOrder = format->PositiveOrder;
        symbol = format->lpCurrencySymbol;
    } else {
        // The record's money separators may be null; its plain number separators then serve.
        f = {static_cast<UINT>(l->currencyDigits), true, 3,
             win32::ToActiveCodePage(l->monDecimal ? l->monDecimal : l->decimal),
             win32::ToActiveCodePage(l->monThousand ? l->monThousand : l->thousand)};
        negativeOrder = static_cast<UINT>(l->negativeCurrency);
        positiveOrder = static_cast<UINT>(l->positiveCurrency);
        symbol = win32::ToActiveCodePage(l->currency);
    }
    roundTo(n, f.digits);
    const std::string digits = body(n, f);
    // '$' stands for the currency symbol and '1' for the amount. Negative order 8, "-1 $", makes
    // "-5.00 kr" of -5 with two digits and the symbol "kr".
    static const char* const positive[] = {"$1", "1$", "$ 1", "1 $"};
    static const char* const negative[] = {"($1)", "-$1",  "$-1",  "$1-",  "(1$)", "-1$", "1-$",   "1$-",
                                           "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};
    std::string text;
    // An amount that rounds to zero is no longer negative here, so it takes the positive pattern.
    for (const char* c = n.negative ? negative[negativeOrder] : positive[positiveOrder]; *c; ++c) {
        if (*c == '$') text += symbol;
        else if (*c == '1') text += digits;
        else text += *c;
    }
    return win32::CopyLocaleText(text, out, size);
}
