// Typed field values: a column of the current record as the typed value of its type code.
#include "libs/typedvalues/typedvalues.h"

#include "platform/win32/bytes.h"

#include <cstring>
#include <string>

namespace {

// Type codes as the file layout stores them. A code not listed here, such as 4 or 5, yields no
// value.
constexpr int32_t kFieldText = 0;
constexpr int32_t kFieldInt = 1;
constexpr int32_t kFieldFloat = 2;
constexpr int32_t kFieldDouble = 3;
constexpr int32_t kFieldDateTime = 6;
constexpr int32_t kFieldDuration = 7;
constexpr int32_t kFieldCost = 8;
constexpr int32_t kFieldAmount = 9;
constexpr int32_t kFieldTextForGetField = 99;

}  // namespace

// The caller owns the returned value. Null means an invalid field, no raw bytes, a field too short
// for its type, or an unknown type code.
OruType* File::GetField(int32_t field) {
    if (!validField(field)) return nullptr;
    const FileData::FieldInfo info = layout().fields[static_cast<size_t>(field)];
    char* raw = GetFieldAsString(field);
    if (!raw) return nullptr;
    const size_t length = static_cast<size_t>(info.length);
    // Fixed-size values only from fields that hold all their bytes.
    auto holds = [length](size_t bytes) { return length >= bytes; };
    OruType* value = nullptr;
    switch (info.type) {
    case kFieldText:
    // A text may fill its field with no closing zero, so strnlen stops at the field's length and
    // std::string adds the zero that the constructor needs.
    case kFieldTextForGetField: value = new String(std::string(raw, strnlen(raw, length)).c_str()); break;
    case kFieldInt:
        if (holds(4)) value = new NumericTypes<int32_t>(bytes::load_i32(raw, 0));
        break;
    case kFieldFloat:
        if (holds(4)) value = new NumericTypes<float>(bytes::load_f32(raw, 0));
        break;
    case kFieldDouble:
        if (holds(8)) {
            double d;
            // Copied byte by byte, because the raw buffer need not be aligned for a double.
            std::memcpy(&d, raw, 8);
            value = new NumericTypes<double>(d);
        }
        break;
    case kFieldDateTime: value = new DateTime(std::string(raw, strnlen(raw, length)).c_str()); break;
    case kFieldDuration:
        if (holds(Duration_Type::kBytes)) value = new Duration(Duration::FromRecord(raw));
        break;
    case kFieldCost:
        if (holds(Cost_Type::kBytes)) value = new Cost(Cost::FromRecord(raw));
        break;
    case kFieldAmount:
        if (holds(Value_Type::kBytes)) value = new Amount(Amount::FromRecord(raw));
        break;
    default: break;
    }
    // Every case breaks to this point, so the raw bytes are released once, and only after the
    // value has been built from them. A return inside the switch would leak them.
    ReleaseTypedOutput(raw);
    return value;
}
