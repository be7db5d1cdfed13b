// The checker of measure expressions: it answers 0 for a correct text or the code of the first
// fault, and builds the expression's binary tree as 182-byte equation nodes (table 103 layout).
// Also the name rule of metrics and measures and the folding of full-width characters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace measures {

inline constexpr size_t kNodeBytes = 182;
inline constexpr size_t kOperandBytes = 50;
inline constexpr size_t kMetricEntryBytes = 45;
inline constexpr size_t kExpressionBytes = 500;
inline constexpr size_t kLongestExpression = 494;

// A node block: whole 182-byte nodes one after another.
using NodeBlock = std::vector<uint8_t>;

struct ParseRequest {
    const uint8_t* metrics = nullptr;  // 45-byte metric name list entries
    int32_t metricCount = 0;
    std::string text;      // at most 500 bytes are looked at
    int32_t category = 0;  // negative: no function calls
    int32_t level = -1;    // the caller's level; -1 for a top-level expression
    int32_t resultType = -1;  // out
};

// Checks the text and hands back every node built (those of function arguments after the
// expression's own), whatever the code; callers keep them only when the code is 0.
int32_t ParseEquationText(NodeBlock& nodes, int32_t& nodeCount, ParseRequest& request);

// 0 when the name may name a metric or measure; 13 a leading digit, 14 a character outside
// letters, digits and "_", 15 a reserved word.
int32_t IsValidMeasureName(const char* name);
// The character step of that rule alone (locations and templates): 0, or 14.
int32_t MeasureNameCharacterCode(const char* name);

// Replaces full-width forms by their ASCII characters in place (at most `size` bytes).
void FoldFullWidthText(char* text, int32_t size);

}  // namespace measures
