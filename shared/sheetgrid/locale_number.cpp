#include "shared/sheetgrid/locale_number.h"

#include "platform/win32/locale.h"

#include <charconv>
#include <string>

namespace {

constexpr int32_t kMisplacedSeparator = 32;
constexpr int32_t kTooManyDecimals = 35;
constexpr size_t kMostCopied = 99;

char LocaleSeparator(LCTYPE type, char fallback) {
    char buffer[8] = {};
    if (GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, type, buffer, sizeof buffer) <= 0 || buffer[0] == 0) return fallback;
    return buffer[0];
}

}  // namespace

int32_t ParseLocaleNumber(const char* text, float* out, int32_t mostDecimals) {
    if (text == nullptr || out == nullptr) return kMisplacedSeparator;
    const char decimal = LocaleSeparator(LOCALE_SDECIMAL, '.');
    std::string copied;
    bool negative = false;
    bool seenDecimal = false;
    int32_t decimals = 0;
    for (const char* p = text; *p != 0 && copied.size() < kMostCopied; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            if (seenDecimal && ++decimals > mostDecimals) return kTooManyDecimals;
            copied += c;
        } else if (c == decimal || c == '.') {
            if (copied.empty() || seenDecimal) return kMisplacedSeparator;
            seenDecimal = true;
            copied += '.';
        } else if (c == '-' && copied.empty()) {
            negative = true;
        }
    }
    // The thousands separator, ',' and everything else (blanks, letters) were skipped.
    double value = 0.0;
    if (!copied.empty()) std::from_chars(copied.data(), copied.data() + copied.size(), value);
    *out = static_cast<float>(negative ? -value : value);
    return 0;
}
