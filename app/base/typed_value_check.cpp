// ValidateTypedValueText: numbers through the locale number readers; times and dates through the
// locale date order, separators and seconds setting (the same readers as the dialogs), stored as
// "%02d%02d%02d", "%04d%02d%02d%02d%02d%02d" or "%04d%02d%02d".
#include "app/base/typed_value_check.h"

#include "app/base/number_input.h"
#include "app/store/padded_texts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

int32_t ValidateTypedValueText(char* text, int32_t fieldType, int32_t) {
    size_t length = std::strlen(text);
    char work[300] = {};
    std::strncpy(work, text, sizeof work - 1);
    double value = 0;
    switch (fieldType) {
    case 0: return length < 36 ? 0 : 10;
    case 1:
    case 7: return ParseNumberField(work, &value, 0) == 0 ? 0 : 1;
    case 2: return length <= 30 && ParseCurrencyAmount(work, &value) == 0 ? 0 : 2;
    case 3: return std::strcmp(text, "0") == 0 || std::strcmp(text, "1") == 0 ? 0 : 3;
    case 4: return length == 0 ? 0 : 4;
    case 5: {
        std::string t = TrimmedText(text);
        if (t.empty()) return 5;
        std::strncpy(work, t.c_str(), sizeof work - 1);
        if (ParseTimeOfDayText(work, static_cast<int32_t>(t.size())) != 0) return 5;
        std::snprintf(text, 7, "%.4s00", work);
        return 0;
    }
    case 6:
    case 9: {
        std::string t = TrimmedText(text);
        if (t.empty()) return 6;
        std::strncpy(work, t.c_str(), sizeof work - 1);
        if (ParseLocaleDateText(work, static_cast<int32_t>(t.size())) != 0) return 6;
        if (fieldType == 9 && t.find(' ') != std::string::npos) return 6;
        const size_t keep = std::min(std::strlen(work), static_cast<size_t>(fieldType == 6 ? 14 : 8));
        std::memcpy(text, work, keep);
        text[keep] = '\0';
        return 0;
    }
    case 10: return ParseCurrencyAmount(work, &value) == 0 ? 0 : 2;
    case 99: return length < 255 ? 0 : 10;
    default: return 0;
    }
}
