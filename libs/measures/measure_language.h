// The expression language of the business measures: data-type names, operator codes and texts,
// the typing of each binary operator, the function table, the expression categories and the
// predefined variables.
#pragma once

#include <cstdint>

namespace measures {

inline constexpr int32_t kTypeCount = 11;  // CHAR .. INVALID
// The name of a data type as the type lists show it; "" outside 0 to 10.
const char* DataTypeName(int32_t type);

// Operator codes as a node stores them.
enum OperatorCode : uint8_t {
    kOpPlus = 0,
    kOpMinus = 1,
    kOpTimes = 2,
    kOpDivide = 3,
    kOpOpen = 4,
    kOpClose = 5,
    kOpGreater = 6,
    kOpLess = 7,
    kOpEqual = 8,
    kOpBang = 9,
    kOpJoiner = 10,
    kOpOr = 11,
    kOpAnd = 12,
    kOpLessGreater = 13,
    kOpGreaterEqual = 14,
    kOpLessEqual = 15,
    kOpEmpty = 16,
    kOpNotEqual = 17,
    kNoOperator = 0xFF,
};
// The text the text builder writes for an operator; "" for codes without one.
const char* OperatorText(int32_t code);
// The result type of `left op right`, or -1 when the operator refuses the pair.
int32_t OperatorResultType(int32_t code, int32_t left, int32_t right);

// One function of the language.
struct MeasureFunction {
    const char* name;
    const char* help;
    int32_t resultArgument;  // 1-based argument whose mapped type is the result; 0: fixed type
    int32_t fixedType;
    int32_t minArguments;
    int32_t maxArguments;  // 0: any number, all checked against argument 1's map
    // Per argument 1 to 3 and data type 0 to 10: the mapped type, -1 refused.
    int8_t map[3][kTypeCount];
};
inline constexpr int32_t kFunctionCount = 14;
const MeasureFunction& FunctionAt(int32_t number);

struct ExpressionCategory {
    int32_t number;
    const char* name;
    int32_t first;  // function numbers first..last; first > last: none
    int32_t last;
};
inline constexpr int32_t kCategoryCount = 4;
// The category, or null outside 0 to 3.
const ExpressionCategory* CategoryAt(int32_t number);

struct PredefinedVariable {
    const char* name;
    int32_t number;
    int32_t type;
    bool qualifiable;
};
inline constexpr int32_t kVariableCount = 14;
const PredefinedVariable& VariableAt(int32_t index);
// The variable of that exact name, or null.
const PredefinedVariable* FindVariable(const char* name);
// The variable with that number, or null.
const PredefinedVariable* VariableByNumber(int32_t number);

}  // namespace measures
