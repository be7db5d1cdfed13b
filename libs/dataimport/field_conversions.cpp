// Converting imported values for their destination columns.
#include "libs/dataimport/field_conversions.h"

#include "platform/win32/bytes.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kLargestDuration = 9999999.0;

bool SameText(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// A text that reads completely as a decimal number (blanks around it allowed).
std::optional<double> TextNumber(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const double number = std::strtod(begin, &end);
    if (end == begin || !(number == number) || std::isinf(number)) return std::nullopt;
    while (*end == ' ') ++end;
    if (*end != '\0') return std::nullopt;
    return number;
}

// The value as a number whatever its type; none for a text that is not one.
std::optional<double> NumberOf(const SourceValue& value) {
    if (!value.bytes) return std::nullopt;
    const std::vector<uint8_t>& b = *value.bytes;
    switch (value.type) {
        case kSourceInteger:
        case kSourceInteger32:
            if (b.size() >= 4) return bytes::load_i32(b.data(), 0);
            return std::nullopt;
        case kSourceDecimal:
        case kSourceEngineFloat:
            if (b.size() >= 4) return bytes::load_f32(b.data(), 0);
            return std::nullopt;
        case kSourceYesNo:
            if (!b.empty()) return b[0];
            return std::nullopt;
        default: return TextNumber(value.text());
    }
}

bool InRange(double number, int32_t highest) { return number >= 0 && (highest < 0 || number <= highest); }

ConvertedValue Result(int32_t code) {
    ConvertedValue c;
    c.result = code;
    return c;
}

ConvertedValue Stored(std::vector<uint8_t> bytes) {
    ConvertedValue c;
    c.bytes = std::move(bytes);
    return c;
}

ConvertedValue ConvertDuration(const DestinationField& field, const SourceValue& value) {
    const bool textual = value.type == kSourceText || value.type == kSourceOther;
    std::string text = textual ? value.text() : std::string();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    int32_t unit = -1;
    if (text == "0") {
        text = "0s";
    }
    if (!text.empty()) {
        switch (std::tolower(static_cast<unsigned char>(text.back()))) {
            case 'd': unit = 1; break;
            case 'h': unit = 2; break;
            case 'm': unit = 3; break;
            case 's': unit = 4; break;
            case 'w': unit = 0; break;
            default: break;
        }
    }
    if (unit >= 0) {
        if (!std::isdigit(static_cast<unsigned char>(text[0]))) return Result(kOutOfRange);
        const auto number = TextNumber(text.substr(0, text.size() - 1));
        if (!number || *number < 0) return Result(kOutOfRange);
        ConvertedValue c = Stored(FloatColumnValue(static_cast<float>(*number)));
        c.unitCode = unit;
        return c;
    }
    const auto number = NumberOf(value);
    if (!number || *number < 0 || *number > kLargestDuration || !InRange(*number, field.parameter))
        return Result(kOutOfRange);
    return Stored(FloatColumnValue(static_cast<float>(*number)));
}

// The codes of the one-byte and four-byte code columns alike: the number laid out over the
// column's width whatever that is ("Financial" and the applications' flags are 32-bit columns).
ConvertedValue StoredCode(int32_t code) { return Stored(IntegerColumnValue(code)); }

ConvertedValue ConvertTwoValueList(const DestinationField& field, const SourceValue& value) {
    auto store = [](int32_t v) { return StoredCode(v); };
    if (value.type == kSourceYesNo) return store(value.bytes && !value.bytes->empty() ? (*value.bytes)[0] : 0);
    const std::string text = value.text();
    if (text.empty()) return store(0);
    for (int32_t i = 0; i < 4; ++i)
        if (SameText(text, ChoiceText(field.parameter + i))) return store(i % 2);
    return Result(kNotInList);
}

}  // namespace

std::string SourceValue::text() const {
    if (!bytes || bytes->empty()) return {};
    const auto* start = reinterpret_cast<const char*>(bytes->data());
    return std::string(start, strnlen(start, bytes->size()));
}

bool SourceValue::isBlank() const {
    if (!bytes) return true;
    if (type != kSourceText && type != kSourceOther && type != kSourceDate && type != kSourceTime &&
        type != kSourceDateTime)
        return false;
    return text().find_first_not_of(' ') == std::string::npos;
}

std::vector<uint8_t> TextColumnValue(const std::string& text) {
    std::vector<uint8_t> v(std::max(kColumnValueBytes, text.size() + 1), 0);
    std::memcpy(v.data(), text.data(), text.size());
    return v;
}

std::vector<uint8_t> IntegerColumnValue(int32_t value) {
    std::vector<uint8_t> v(kColumnValueBytes, 0);
    bytes::store_i32(v.data(), 0, value);
    return v;
}

std::vector<uint8_t> FloatColumnValue(float value) {
    std::vector<uint8_t> v(kColumnValueBytes, 0);
    bytes::store_f32(v.data(), 0, value);
    return v;
}

uint8_t DecisionTypeOf(const std::string& text) {
    static const std::string binary = "binary";
    if (text.empty() || text.size() > binary.size()) return 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != binary[i]) return 0;
    return 2;
}

std::string ValueAsText(const SourceValue& value) {
    char text[64] = "";
    if (!value.bytes) return {};
    switch (value.type) {
        case kSourceInteger:
        case kSourceInteger32:
            if (value.bytes->size() >= 4) std::snprintf(text, sizeof text, "%d", bytes::load_i32(value.bytes->data(), 0));
            return text;
        case kSourceDecimal:
        case kSourceEngineFloat:
            if (value.bytes->size() >= 4) std::snprintf(text, sizeof text, "%g", bytes::load_f32(value.bytes->data(), 0));
            return text;
        case kSourceYesNo: return !value.bytes->empty() && (*value.bytes)[0] ? "Yes" : "No";
        default: return value.text();
    }
}

ConvertedValue ConvertForField(const DestinationField& field, const SourceValue& value) {
    if ((field.flags & kNotBlank) && value.isBlank()) return Result(kBlankValue);
    switch (field.kind) {
        case kDestDuration: return ConvertDuration(field, value);
        case kDestDecisionType: return StoredCode(DecisionTypeOf(value.text()));
        case kDestDecimal: {
            const auto number = NumberOf(value);
            if (!value.bytes) return Stored(FloatColumnValue(0));
            if (!number || !InRange(*number, field.parameter)) return Result(kOutOfRange);
            return Stored(FloatColumnValue(static_cast<float>(*number)));
        }
        case kDestInteger: {
            const auto number = NumberOf(value);
            if (!value.bytes) return Stored(IntegerColumnValue(0));
            if (!number || !InRange(*number, field.parameter) || *number > 2147483647.0) return Result(kOutOfRange);
            return Stored(IntegerColumnValue(static_cast<int32_t>(*number)));
        }
        case kDestTwoValueList: return ConvertTwoValueList(field, value);
        case kDestListOf8: {
            const std::string text = value.text();
            for (int32_t i = 0; i < 8; ++i)
                if (SameText(text, ChoiceText(field.parameter + i))) return Stored(IntegerColumnValue(i + 1));
            return Stored(IntegerColumnValue(0));
        }
        case kDestListOf11: {
            const std::string text = value.text();
            for (int32_t i = 0; i < 11 && field.parameter + i < kChoiceTextCount; ++i)
                if (SameText(text, ChoiceText(field.parameter + i))) return StoredCode(i);
            return Result(kNotInList);
        }
        default:
            if (value.type == kSourceText || value.type == kSourceOther || !value.bytes) return Stored(TextColumnValue(value.text()));
            return Stored(TextColumnValue(ValueAsText(value)));
    }
}

std::optional<int32_t> SourceReadType(int32_t sourceType, int32_t destinationKind, int32_t sourceKind) {
    const int32_t d = DestinationTypeNumber(destinationKind);
    // The tables' dates, times and time stamps are read as their texts ("YYYYMMDD", "HH:MM:SS",
    // both), and go wherever a text goes.
    if (sourceType == kSourceDate || sourceType == kSourceTime || sourceType == kSourceDateTime) sourceType = kSourceText;
    if (sourceType == kSourceInteger && d == 0) return kSourceText;
    // A fraction read for an integer field is cut towards zero, from a database table as from text.
    if (sourceType == kSourceDecimal && d == 1) return kSourceInteger;
    if (sourceType == kSourceInteger && d == 2 && sourceKind == kTextFileSource) return kSourceDecimal;
    if (sourceType == kSourceText && (d == 7 || d == 8 || d == 10 || d == 11 || d == 12 || d == 13)) return kSourceText;
    if ((sourceType == kSourceInteger || sourceType == kSourceDecimal) && d == 10) return sourceType;
    // A 32-bit integer column holds the same values as an integer field.
    if (sourceType == kSourceInteger32 && d == 1) return sourceType;
    if (sourceType == d) return sourceType;
    return std::nullopt;
}
