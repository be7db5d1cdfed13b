// Typed text to stored values by field kind, as the table views, their dialogs and the host
// services read them: whole numbers and numbers through the number reader, dates and times through
// the locale readers, durations and costs per time with their unit letters, amounts, and coded
// values through a code list.
#include "app/base/value_parsing.h"

#include "app/base/number_input.h"
#include "app/store/padded_texts.h"
#include "platform/win32/bytes.h"
#include "platform/win32/strings.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kMaxText = 270;
// One past the last unit that a letter can give; stored when the text names no unit.
constexpr uint8_t kNoUnit = 4;
// Typed amounts carry no currency, and a negative id makes MoneyText skip the currency record.
constexpr int32_t kDefaultCurrency = -1;
// Each record holds its one-byte code at offset 4 and 27 bytes of text from offset 5, which
// together end at 32.
constexpr int32_t kCodeRecordBytes = 32;

uint8_t UnitOfLetter(char c, bool& ok) {
    ok = true;
    switch (c) {
    case 'W': case 'w': return 0;
    case 'D': case 'd': return 1;
    case 'H': case 'h': return 2;
    case 'M': case 'm': return 3;
    default: ok = false; return kNoUnit;
    }
}

bool ParseNumber(std::string text, double& value) {
    char buffer[kMaxText] = {};
    // The number reader gets a private, terminated copy of at most 269 characters, so the caller's
    // text is not touched.
    lstrcpynA(buffer, text.c_str(), sizeof buffer);
    return ParseNumberField(buffer, &value, 1) == 0;
}

// Without an output the binary value replaces the text itself, so that buffer must then hold the
// full stored size, up to 13 bytes for a cost rate. Callers build the value in a separate array
// first because the text is their input.
void Store(char* text, void* output, const uint8_t* stored, size_t size) {
    std::memcpy(output ? static_cast<uint8_t*>(output) : reinterpret_cast<uint8_t*>(text), stored, size);
}

int32_t ParseDuration(char* text, void* output) {
    uint8_t stored[9] = {};
    const std::string t = TrimmedText(std::string_view(text, strnlen(text, kMaxText)));
    // An empty duration is valid and is stored as 0 without a unit, whereas an empty cost rate is
    // refused.
    if (t.empty()) {
        stored[4] = kNoUnit;
        Store(text, output, stored, sizeof stored);
        return 0;
    }
    const size_t letter = t.find_first_of("WwDdHhMm");
    const std::string number = t.substr(0, letter);
    // The unit letter must be the last character and needs a number before it: "3h" passes, "3hd"
    // and "h" are refused.
    if (number.empty() || (letter != std::string::npos && t.size() - letter > 1)) return 1;
    double value = 0;
    if (!ParseNumber(number, value)) return 1;
    bool ok = false;
    // The flag need not be checked, since the search above stops only at letters that UnitOfLetter
    // knows.
    const uint8_t unit = letter == std::string::npos ? kNoUnit : UnitOfLetter(t[letter], ok);
    bytes::store_f32(stored, 0, static_cast<float>(value));
    stored[4] = unit;
    Store(text, output, stored, sizeof stored);
    return 0;
}

int32_t ParseCostPerTime(char* text, void* output) {
    uint8_t stored[13] = {};
    const std::string t = TrimmedText(std::string_view(text, strnlen(text, kMaxText)));
    if (t.empty()) return 1;
    const size_t slash = t.find('/');
    double value = 0;
    if (!ParseNumber(t.substr(0, slash), value)) return 1;
    uint8_t unit = kNoUnit;
    // Only the first character after the slash decides: "12/h" gives unit 2, "12/" and "12/x"
    // leave the rate without a unit, and "12/q" is refused.
    if (slash != std::string::npos && slash + 1 < t.size() && t[slash + 1] != 'x') {
        bool ok = false;
        unit = UnitOfLetter(t[slash + 1], ok);
        if (!ok) return 1;
    }
    bytes::store_f32(stored, 0, static_cast<float>(value));
    bytes::store_i32(stored, 4, kDefaultCurrency);
    stored[8] = unit;
    Store(text, output, stored, sizeof stored);
    return 0;
}

int32_t ParseCode(char* text, const void* codes, int32_t count) {
    if (!codes || count <= 0) return 1;
    const auto* records = static_cast<const uint8_t*>(codes);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* r = records + static_cast<size_t>(i) * kCodeRecordBytes;
        // One byte more than the field, so a text that fills all 27 bytes is still terminated for
        // the comparison.
        char codeText[28] = {};
        std::memcpy(codeText, r + 5, 27);
        if (lstrcmpiA(codeText, text) == 0) {
            // The result goes back into the text as a one-character string. Case is ignored in the
            // comparison, and the first matching record wins.
            text[0] = static_cast<char>(r[4]);
            text[1] = '\0';
            return 0;
        }
    }
    return 1;
}

}  // namespace

int32_t StoredValueSize(int32_t fieldType) {
    switch (fieldType) {
    case 1: case 2: return 4;
    case 3: case 9: return 8;
    case 4: case 5: return 6;
    case 6: return 15;
    case 7: return 9;
    case 8: return 13;
    case 99: return 1;
    default: return 0;
    }
}

int32_t ParseValueByType(int32_t fieldType, char* text, void* output, int32_t count) {
    if (!text) return 1;
    switch (fieldType) {
    case 1:
    case 2:
    case 3: {
        double value = 0;
        const int32_t code = ParseNumberField(text, &value, fieldType == 1 ? 0 : 1);
        if (code != 0) return code;
        uint8_t stored[4] = {};
        // Fractions are cut towards zero: 2.9 becomes 2 and -2.9 becomes -2.
        if (fieldType == 1) bytes::store_i32(stored, 0, static_cast<int32_t>(std::trunc(value)));
        else bytes::store_f32(stored, 0, static_cast<float>(value));
        Store(text, output, stored, sizeof stored);
        return 0;
    }
    case 4:
    case 6: {
        // The reader rewrites the text in place, and the output is copied from it only on success;
        // without an output the converted text is the result.
        const int32_t code = ParseLocaleDateText(text, static_cast<int32_t>(strnlen(text, kMaxText)));
        if (code == 0 && output) std::memcpy(output, text, static_cast<size_t>(StoredValueSize(fieldType)));
        return code;
    }
    case 5: {
        const int32_t code = ParseTimeOfDayText(text, static_cast<int32_t>(strnlen(text, kMaxText)));
        if (code == 0 && output) std::memcpy(output, text, 5);
        return code;
    }
    case 7: return ParseDuration(text, output);
    case 8: return ParseCostPerTime(text, output);
    case 9: {
        double value = 0;
        const int32_t code = ParseNumberField(text, &value, 1);
        if (code != 0) return code;
        uint8_t stored[8] = {};
        bytes::store_f32(stored, 0, static_cast<float>(value));
        bytes::store_i32(stored, 4, kDefaultCurrency);
        Store(text, output, stored, sizeof stored);
        return 0;
    }
    // For coded values the output parameter is an input: it points to the code list, and count is
    // its number of records.
    case 99: return ParseCode(text, output, count);
    // An unknown kind reports success and leaves both text and output unchanged.
    default: return 0;
    }
}
