/*
 * Holds the constant tables of the expression language and answers lookups and typing questions
 * from them. Data types are plain numbers 0 to 10, and the same numbers index the type names, fill
 * the argument maps and run through the operator rules, so their order ties all the tables
 * together. OperatorResultType sends an operator code to the rule for its group, which returns a
 * result type or -1 for a refused pair. Functions and categories are found by position, predefined
 * variables by position, name or number. Nothing here is changed at run time, so no call depends
 * on an earlier one.
 */
#include "libs/measures/measure_language.h"

#include <cstring>
#include <initializer_list>

namespace measures {
namespace {

constexpr const char* kTypeNames[kTypeCount] = {"CHAR", "INT",      "FLOAT", "BOOL", "DATE",   "TIME",
                                                 "DATE&TIME", "DURATION", "COST", "LONG", "INVALID"};

// Indexed by OperatorCode, so a new code needs its text at the same position. The blanks around OR
// and AND keep them apart from the operands next to them.
constexpr const char* kOperatorTexts[18] = {"+", "-", "*",  "/",  "(",  ")",  ">", "<", "=",
                                            "!", " ", " OR ", " AND ", "<>", ">=", "<=", "", "!="};

// Short names for the positions in kTypeNames. INVALID, 10, has no name here and matches none of
// the rules below, so it is refused on either side.
enum : int32_t { C = 0, I = 1, F = 2, B = 3, D = 4, T = 5, DT = 6, DU = 7, CO = 8, L = 9 };

bool In(int32_t t, std::initializer_list<int32_t> set) {
    for (int32_t s : set)
        if (s == t) return true;
    return false;
}

// Numbers widen: INT + LONG gives LONG, and FLOAT with INT or LONG gives FLOAT. A date or time
// plus a number or a DURATION keeps its own type in either order, but DATE + DATE is refused. CHAR
// joins only with CHAR, and COST adds only to COST.
int32_t Plus(int32_t l, int32_t r) {
    if (l == C) return r == C ? C : -1;
    if (l == I) {
        if (r == I || r == F || r == L) return r;
        return In(r, {D, T, DT, DU}) ? r : -1;
    }
    if (l == F) {
        if (In(r, {I, F, L})) return F;
        return In(r, {D, T, DT, DU}) ? r : -1;
    }
    if (l == L) {
        if (In(r, {I, L})) return L;
        if (r == F) return F;
        return In(r, {D, T, DT, DU}) ? r : -1;
    }
    if (In(l, {D, T, DT})) return In(r, {I, F, DU, L}) ? l : -1;
    if (l == DU) {
        if (In(r, {I, F, DU, L})) return DU;
        return In(r, {D, T, DT}) ? r : -1;
    }
    if (l == CO) return r == CO ? CO : -1;
    return -1;
}

// Order matters here, unlike in Plus: DATE - INT is a DATE, while INT - DATE is refused. Two
// points in time give their distance, so DATE - DATE&TIME is a DURATION; TIME pairs only with TIME
// for this.
int32_t Minus(int32_t l, int32_t r) {
    switch (l) {
    case I: return r == I ? I : r == F ? F : r == L ? L : -1;
    case F: return In(r, {I, F, L}) ? F : -1;
    case L: return r == I ? L : r == F ? F : r == L ? L : -1;
    case D: return In(r, {I, F, DU, L}) ? D : In(r, {D, DT}) ? DU : -1;
    case T: return In(r, {I, F, DU, L}) ? T : r == T ? DU : -1;
    case DT: return In(r, {I, F, DU, L}) ? DT : In(r, {D, DT}) ? DU : -1;
    case DU: return In(r, {I, F, DU, L}) ? DU : -1;
    case CO: return r == CO ? CO : -1;
    default: return -1;
    }
}

// A DURATION can be multiplied only by an INT, on either side; FLOAT and LONG refuse it. COST
// takes any of the three number types, on either side.
int32_t Times(int32_t l, int32_t r) {
    switch (l) {
    case I: return In(r, {I, F, DU, CO, L}) ? r : -1;
    case F: return In(r, {I, F, L}) ? F : r == CO ? CO : -1;
    case L: return In(r, {I, L}) ? L : r == F ? F : r == CO ? CO : -1;
    case DU: return r == I ? DU : -1;
    case CO: return In(r, {I, F, L}) ? CO : -1;
    default: return -1;
    }
}

// The left type mostly decides: INT / LONG stays INT, and LONG / INT stays LONG. Dividing like by
// like drops the unit, so DURATION / DURATION and COST / COST give FLOAT.
int32_t Divide(int32_t l, int32_t r) {
    switch (l) {
    case I: return r == I ? I : r == F ? F : r == L ? I : -1;
    case F: return In(r, {I, F, L}) ? F : -1;
    case L: return In(r, {I, L}) ? L : r == F ? F : -1;
    case DU: return In(r, {I, F, L}) ? DU : r == DU ? F : -1;
    case CO: return In(r, {I, F, L}) ? CO : r == CO ? F : -1;
    default: return -1;
    }
}

// The left side picks the rule, so the test is not symmetrical: DURATION against INT is accepted,
// INT against DURATION is not. CHAR, DATE, TIME and DATE&TIME compare only with their own type.
bool Comparable(int32_t l, int32_t r, bool boolsToo) {
    if (l == r && In(l, {C, D, T, DT})) return true;
    if (l == B && r == B) return boolsToo;
    if (In(l, {I, F, L})) return In(r, {I, F, L});
    if (l == DU) return In(r, {I, F, DU, L});
    if (l == CO) return In(r, {I, F, CO, L});
    return false;
}

// Type maps: -1 refused, else the mapped type.
constexpr int8_t X = -1;
// Each map has one column per data type, in the order of kTypeNames, and the value is the type the
// argument counts as. All of them refuse INVALID in the last column.
#define ARG_NONE {X, X, X, X, X, X, X, X, X, X, X}
#define ARG_NUMERIC {X, 1, 2, X, X, X, X, 7, 8, 9, X}
#define ARG_ANY {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, X}
#define ARG_CHAR {0, X, X, X, X, X, X, X, X, X, X}
#define ARG_ORDERED {X, 1, 2, X, 4, 5, 6, 7, 8, 9, X}

// The position is the function number that the categories below refer to, so inserting a row
// shifts their ranges. "If" takes its result type from argument 2, so a COST there gives COST;
// IsValid names no argument and has the fixed type BOOL.
const MeasureFunction kFunctions[kFunctionCount] = {
    {"Abs", "Abs(number)\r\nReturns the absolute value", 1, 0, 1, 1, {ARG_NUMERIC, ARG_NONE, ARG_NONE}},
    {"Frac", "Frac(Float)\r\nReturns the fraction value", 0, F, 1, 1,
     {{X, X, 2, X, X, X, X, X, 8, X, X}, ARG_NONE, ARG_NONE}},
    {"If", "If(logical_test,true_value,false_value)\r\nReturns second or third parameter", 2, 0, 3, 3,
     {{X, X, X, 1, X, X, X, X, X, X, X}, ARG_ANY, ARG_ANY}},
    {"Int", "Int(float_number)\r\nReturns the Integer value", 0, I, 1, 1,
     {{X, 1, 2, X, X, X, X, X, 8, 9, X}, ARG_NONE, ARG_NONE}},
    {"IsValid", "IsValid(expression)\r\nReturns true if expression not empty\r\nelse returns false", 0, B, 1, 1,
     {ARG_ANY, ARG_NONE, ARG_NONE}},
    {"StrToInt", "StrToInt(str_value)\r\nReturns the converted string\r\nto numeric representation", 0, I, 1, 1,
     {ARG_CHAR, ARG_NONE, ARG_NONE}},
    {"Max", "Max(number1,number2)\r\nReturns the larger number", 1, 0, 2, 2, {ARG_ORDERED, ARG_ORDERED, ARG_NONE}},
    {"Min", "Min(number1,number2)\r\nReturns the smaller number", 1, 0, 2, 2, {ARG_ORDERED, ARG_ORDERED, ARG_NONE}},
    {"Not",
     "Not(boolean_val)\r\nReturns the inverse of the given\r\nboolean value.\r\nIf boolean_val TRUE it returns "
     "FALSE\r\nIf boolean_val FALSE it returns TRUE  ",
     0, B, 1, 1, {{X, X, X, 3, X, X, X, X, X, X, X}, ARG_NONE, ARG_NONE}},
    {"OrgUnit",
     "OrgUnit(employee_user_id)\r\nReturns the Organization Unit name\r\nof an employee.\r\nThe Employee is "
     "represented\r\nby the Employee user ID ",
     0, C, 1, 1, {ARG_CHAR, ARG_NONE, ARG_NONE}},
    {"Manager", "Manager(org_unit_name)\r\nReturns the user ID of the Manager\r\nof the organization unit", 0, C, 1, 1,
     {ARG_CHAR, ARG_NONE, ARG_NONE}},
    {"Role",
     "Role(employee_user_id)\r\nReturns the name of the Role\r\nof the given employee.\r\nThe Employee is "
     "represented\r\nby the Employee user ID",
     0, C, 1, 1, {ARG_CHAR, ARG_NONE, ARG_NONE}},
    {"Sum", "Sum(number1,number2)\r\nReturns the sum of both numbers", 1, 0, 1, 1, {ARG_NUMERIC, ARG_NONE, ARG_NONE}},
    {"Average", "Average Description", 0, I, 1, 1, {ARG_NUMERIC, ARG_NONE, ARG_NONE}},
};

// The last two values are function numbers, both included: 0 to 11 runs from Abs to Role, and 0 to
// 10 stops at Manager. Common's 1 to 0 is an empty range.
const ExpressionCategory kCategories[kCategoryCount] = {
    {0, "Instance", 0, 11}, {1, "Process", 0, 10}, {2, "Common", 1, 0}, {3, "Employee", 0, 11}};

const PredefinedVariable kVariables[kVariableCount] = {
    {"ACT_WORK_DUR", 1, DU, true},      {"ACT_ELAPSED_DUR", 2, DU, true}, {"ACT_COST", 3, CO, true},
    {"ACT_COUNTER", 4, I, true},        {"ACT_USER_ID", 5, C, true},      {"PROC_WORK_DUR", 10, DU, false},
    {"PROC_CYCLE_TIME", 11, DU, false}, {"PROC_COST", 12, CO, false},     {"CURRENT_TIME", 13, DT, false},
    {"CURRENT_ACT_NAME", 14, C, false}, {"EMPLOYEE", 15, C, false},       {"EVENT_TIME", 16, DT, false},
    {"PROC_STATE", 17, C, true},        {"ACT_STATE", 18, C, true},
};

}  // namespace

const char* DataTypeName(int32_t type) { return type >= 0 && type < kTypeCount ? kTypeNames[type] : ""; }

const char* OperatorText(int32_t code) {
    // The codes for "<>" and the empty operator are valid but have no text to write, so they get
    // the same answer as codes out of range.
    if (code < 0 || code > kOpNotEqual || code == kOpLessGreater || code == kOpEmpty) return "";
    return kOperatorTexts[code];
}

int32_t OperatorResultType(int32_t code, int32_t left, int32_t right) {
    switch (code) {
    case kOpPlus: return Plus(left, right);
    case kOpMinus: return Minus(left, right);
    case kOpTimes: return Times(left, right);
    case kOpDivide: return Divide(left, right);
    case kOpEqual:
    // Equality passes true so that two BOOL values may be compared; the ordering operators below
    // pass false and refuse them.
    case kOpNotEqual: return Comparable(left, right, true) ? B : -1;
    case kOpGreater:
    case kOpLess:
    case kOpGreaterEqual:
    case kOpLessEqual: return Comparable(left, right, false) ? B : -1;
    case kOpAnd:
    case kOpOr: return left == B && right == B ? B : -1;
    default: return -1;
    }
}

// The number is not checked, so it must lie in 0 to 13.
const MeasureFunction& FunctionAt(int32_t number) { return kFunctions[number]; }

const ExpressionCategory* CategoryAt(int32_t number) {
    return number >= 0 && number < kCategoryCount ? &kCategories[number] : nullptr;
}

// Takes the position, not the variable's number, and does not check it: index 5 is PROC_WORK_DUR,
// whose number is 10.
const PredefinedVariable& VariableAt(int32_t index) { return kVariables[index]; }

const PredefinedVariable* FindVariable(const char* name) {
    // The match is exact, including case, and the name must not be null.
    for (const auto& v : kVariables)
        if (std::strcmp(v.name, name) == 0) return &v;
    return nullptr;
}

// The numbers have a gap, so 6 to 9 give null although larger numbers exist.
const PredefinedVariable* VariableByNumber(int32_t number) {
    for (const auto& v : kVariables)
        if (v.number == number) return &v;
    return nullptr;
}

}  // namespace measures
