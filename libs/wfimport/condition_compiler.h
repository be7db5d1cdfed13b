// The import's own compiler of condition texts into expression rows (94 bytes each, table 69 of a
// process file). It resolves data names against the model of the file being imported, so the
// import needs no open organisation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ImportModel;
class ImportProcess;

inline constexpr size_t kExpressionRowBytes = 94;
inline constexpr size_t kConditionBufferBytes = 1500;
inline constexpr size_t kLongestConditionText = 1494;

struct ConditionSource {
    std::string text;
    std::string activity;  // the connector's source activity, or the activity itself
    uint8_t flag = 0;      // carried along, not read
};

using ExpressionRowBytes = std::vector<uint8_t>;  // one 94-byte row

// Converts the condition; 0 or an error code. `rows` gets every row built, also those built before
// an error. `process` is the process being imported (its activities name the structures).
int32_t ConvertCondition(const ImportModel& model, const ImportProcess* process, const ConditionSource& source,
                         std::vector<ExpressionRowBytes>& rows);

// The text clean-up before a conversion: line feeds become blanks (1 when one was replaced), single
// quotes double quotes, doubled double quotes one (at most 1500 characters).
int FlattenNewlines(std::string& text);
void SingleToDoubleQuotes(std::string& text);
void CollapseDoubledQuotes(std::string& text);
// Takes off one pair of parentheses that encloses the whole text (blanks around it dropped); texts in
// double quotes do not count. Anything else stays as it is.
void StripEnclosingParentheses(std::string& text);
