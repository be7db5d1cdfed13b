// The conversion of one source value into the bytes a destination column stores, by the kind of
// the destination field: durations with their unit, decision types, number ranges and the list
// kinds. References and the duplicate check need the repository and are the writer's.
#pragma once

#include "libs/dataimport/destinations.h"
#include "libs/dataimport/import_source.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Conversion results; 0 and above succeed.
enum ConversionResult : int32_t {
    kConverted = 1,
    kDuplicate = -1,
    kOutOfRange = -2,
    kNotInList = -3,
    kBlankValue = -4,
};

// The largest buffer a column value is handed to the record access in; raw columns take their
// width from its start.
constexpr size_t kColumnValueBytes = 512;

struct ConvertedValue {
    int32_t result = kConverted;
    // The value for the column: text zero-ended, or raw bytes (little-endian numbers) zero-filled.
    std::vector<uint8_t> bytes;
    // The unit code of a duration with a unit, for the column behind it; -1 none.
    int32_t unitCode = -1;
};

// The value as the source delivered it for its (possibly re-read) internal type.
struct SourceValue {
    int32_t type = 0;
    std::optional<std::vector<uint8_t>> bytes;
    std::string text() const;
    bool isBlank() const;
};

// A column value buffer holding `text`, or a 32-bit integer, a 32-bit float or one byte.
std::vector<uint8_t> TextColumnValue(const std::string& text);
std::vector<uint8_t> IntegerColumnValue(int32_t value);
std::vector<uint8_t> FloatColumnValue(float value);

// Converts a value for every kind but references (those store their text here unchanged).
ConvertedValue ConvertForField(const DestinationField& field, const SourceValue& value);

// The value as the skip-record question shows it.
std::string ValueAsText(const SourceValue& value);

// "Binary" or a beginning of it (any case) gives 2, every other text 0.
uint8_t DecisionTypeOf(const std::string& text);

// The type a source field is read as for a destination field of `destinationKind`, by the type
// rules of the mapping step; none when the two do not fit.
std::optional<int32_t> SourceReadType(int32_t sourceType, int32_t destinationKind, int32_t sourceKind);
