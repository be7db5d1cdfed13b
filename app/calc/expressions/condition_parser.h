// The condition language: a condition text checked and turned into expression rows (one per
// operator application, the last the root). The result is 0 for a valid condition, else a code
// the editor shows as catalogue message 1000 + code.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// What a parse works with: the field list and its published count (entries + 1), the condition
// text, the activity the condition belongs to (table-15 key and its shape's index in the diagram),
// the editing mode, and the caller's structures (pairs {element key, structure field id}).
struct ConditionParseRequest {
    HGLOBAL fieldList = 0;
    int32_t fieldCount = 0;
    std::string text;
    int32_t currentElementId = 0;
    int32_t currentElementIndex = -1;
    int32_t spare = 0;
    uint8_t editingMode = 0;
    HGLOBAL structures = 0;
    int32_t structureCount = 0;
};

// Result codes of our own beyond the language's 1-40.
namespace parse_result {
constexpr int32_t Valid = 0;
constexpr int32_t Empty = 37;
constexpr int32_t TooManyRows = 41;  // more rows than two-digit row numbers can hold
}  // namespace parse_result

// Parses the request's text into `*rows` (reallocated, or allocated when 0, to rows + 1 rows;
// rows built before an error are handed over too) and `*rowCount`; the result code.
int32_t ParseConditionToRows(HGLOBAL* rows, int32_t* rowCount, const ConditionParseRequest& request);
