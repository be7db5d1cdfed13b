// Formulas of a view: arithmetic over the view's fields and constants, compiled into steps of table
// 42 with a formula field of its own in table 34 (join position "99", name "@" and the formula
// name), and the formula text rebuilt from stored steps.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace formula {
constexpr int32_t kStepBytes = 88;
constexpr int32_t kValueBytes = 36;
constexpr int32_t kMaxTextChars = 497;
constexpr int32_t kMaxOperandChars = 35;
constexpr int32_t kMaxNameChars = 29;
constexpr int32_t kMaxFields = 150;
}  // namespace formula

// A view field a formula can name.
struct FormulaField {
    std::string name;  // as in table 34 (30 characters)
    uint8_t kind = 0;
    std::string catalogueCode;
    std::string join;
    std::string code;  // view field code
};

// One operand of a step: kind '0' constant, '1' field, '2' result of an earlier step.
struct FormulaOperand {
    char kind = '0';
    uint8_t type = 0;
    std::array<uint8_t, formula::kValueBytes> value = {};
};

struct FormulaStep {
    uint8_t operation = 0;  // 0 add, 1 subtract, 2 multiply, 3 divide, 4 parenthesis
    FormulaOperand first;
    FormulaOperand second;
};

// The result type of an operation over two operand types; -1 when the combination has none.
int32_t FormulaResultType(uint8_t operation, int32_t first, int32_t second);

// Checks and compiles a formula text over the fields; 0 with the steps and result type set, or the
// check code 1 to 16.
int32_t CompileFormula(const std::string& text, const std::vector<FormulaField>& fields, std::vector<FormulaStep>& steps,
                       int32_t& resultType);
// The formula text of steps in step order, without blanks.
std::string RebuildFormulaText(const std::vector<FormulaStep>& steps, const std::vector<FormulaField>& fields);

// The view's fields a formula can name: not formula fields, not dates, times or coded fields; by name,
// at most 150.
std::vector<FormulaField> ReadFormulaFieldList(const char* viewNumber);
// The names (without "@") of the view's formulas, and the formula code of one ("" when none).
std::vector<std::string> ReadFormulaNames(const char* viewNumber);
std::string FindFormulaCode(const char* viewNumber, const std::string& name);
// The stored steps of a formula, by step number.
std::vector<FormulaStep> ReadFormulaSteps(const char* viewNumber, const std::string& formulaCode);

// Stores a compiled formula: a new one gets a new formula code and view field; an existing one
// (`oldName` not empty) gets its steps replaced and its field renamed and retyped. 0, or the status of
// the first failing request.
int32_t StoreFormula(const char* viewNumber, const std::string& oldName, const std::string& name,
                     const std::vector<FormulaStep>& steps, int32_t resultType);
// Deletes a formula's steps, its field and every layout column of the view that shows it; the
// status, 23 when there is no such formula.
int32_t DeleteFormula(const char* viewNumber, const std::string& name);

// The captions of the "(" and ")" buttons: swapped while input goes right to left (the characters
// they insert stay).
struct ParenthesisCaptions {
    const char* open;
    const char* close;
};
ParenthesisCaptions FormulaParenthesisCaptions(bool rightToLeft);
