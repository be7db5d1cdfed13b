// The one parser of condition texts, for the main program's condition editor and for the workflow
// definition import: the scan that collects operands and operators, the operand stack reduced into
// expression rows (94 bytes each, one per operator application, the root last), parentheses,
// OTHERWISE, and the argument lists of calls. What an operand stands for (a data field of the open
// organisation, or a member of a structure of the file being imported), which functions there are
// and which operand types combine are each caller's: a language derives from the scanner.
#pragma once

#include "shared/exprorder/expression_order.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace condition_scan {

// A row: number text "%02d", operator, two operands, editing mode.
constexpr size_t kRowBytes = 94, kRowNumber = 4, kRowOperator = 7, kRowLeft = 8, kRowRight = 46, kRowMode = 84;
constexpr size_t kMostRows = 100;  // two-digit row numbers
// An operand: kind character, type code, 36 data bytes (a text takes 35 of them).
constexpr size_t kOperandBytes = 38, kKind = 0, kType = 1, kData = 2, kTextChars = 35;
constexpr uint8_t kConstant = '0', kField = '1', kRowReference = '2', kOperatorEntry = '3', kCall = '4', kWord = '5',
                  kParenthesisClose = 8;
constexpr size_t kLongestCondition = 1494;

// Result codes of the scan beyond the language's own.
constexpr int32_t kEmpty = 37;
constexpr int32_t kTooManyRows = 41;
constexpr int32_t kNoType = -1;

using Entry = std::array<uint8_t, kOperandBytes>;
using Row = std::array<uint8_t, kRowBytes>;

struct FunctionSpec {
    const char* name;
    int minArgs;
    int maxArgs;  // -1: any number
    int result;
    int args[3];
};

Entry MakeEntry(uint8_t kind, uint8_t type);
Entry TextEntry(uint8_t kind, uint8_t type, const std::string& text);
// Whether `word` stands at `at`, letters compared without case.
bool StartsWithNoCase(const std::string& text, size_t at, const char* word);
std::string TrimBlanks(const std::string& text);

// The argument texts of the call whose "(" stands at `open`: split at the commas of depth 1 outside
// double quotes; `closed` when its ")" came, `end` where it stands.
struct CallArguments {
    std::vector<std::string> texts;
    bool closed = false;
    size_t end = 0;
};
CallArguments SplitCallArguments(const std::string& call, size_t open);

// The language of the main program's condition editor, which the process XML import reads back
// too: its functions (editing mode 2 has its own, every other mode the first six) and the type of an
// operator's result over two operand types (kNoType when they do not combine).
const FunctionSpec* EditorFunctions(uint8_t editingMode, size_t* count);
int32_t EditorResultType(int32_t code, int32_t left, int32_t right);
// Whether two structure-typed data references name different fields, and so may not be compared.
bool EditorStructuresDiffer(const Entry& left, const Entry& right);

class ConditionScanner : public expression_order::OperandStack {
public:
    // -1 when the text holds no OTHERWISE; else 0 with its one row, or 15 when other text is with it.
    int32_t CheckOtherwise(const std::string& text);
    // The text checked and built into rows; 0, or the code of the first fault (rows built before it
    // are kept).
    int32_t Scan(const std::string& text);
    const std::vector<Row>& rows() const { return rows_; }
    int lastType() const { return lastType_; }

protected:
    explicit ConditionScanner(uint8_t rowMode = 0) : rowMode_(rowMode) {}

    // 0 when the operand was pushed, else the code of the fault.
    virtual int32_t Classify(const std::string& operand) = 0;
    // The type of an operator's result over the two operand types, kNoType when they do not combine.
    virtual int32_t ResultType(int32_t code, int32_t left, int32_t right) const = 0;
    // Two structure-typed data references that may not be compared.
    virtual bool StructuresDiffer(const Entry& left, const Entry& right) const = 0;
    // The language's functions, in the order they are looked for.
    virtual const FunctionSpec* Functions(size_t* count) const = 0;
    // Whether an operator may start at byte i (not inside a double-byte character).
    virtual bool IsBoundary(const std::string&, size_t) const { return true; }
    // Whether the operator word found at i counts as one.
    virtual bool IsOperatorWord(const std::string&, size_t, const char*) const { return true; }

    // The first of the language's functions whose name the operand begins with, blanks before it
    // skipped; nullptr when none.
    const FunctionSpec* FunctionAt(const std::string& operand) const;
    void Push(const Entry& entry, int type) {
        stack_.push_back(entry);
        lastType_ = type;
    }
    // A text in pieces of 35 characters joined by the join operator.
    void PushChunks(uint8_t kind, uint8_t type, const std::string& text);
    // NULL, an activity state (_Finished, _ForceFinished, _Expired, _Skipped) or a text in double
    // quotes pushed; false for any other operand. `nullType` is the type NULL leaves as the last.
    bool PushWordOrText(const std::string& trimmed, int nullType);
    int32_t AddRow(int code, const Entry& left, const Entry& right);
    // The operator of the entry below the top, -1 when it is an operand or there is none.
    int BelowTop() const;

    std::vector<Entry> stack_;
    int lastType_ = kNoType;

private:
    size_t OperatorAt(const std::string& text, size_t i) const;
    int32_t ReduceTopRow(bool final);
    int32_t ReduceParenthesis();

    size_t Depth() const override { return stack_.size(); }
    int32_t OperatorBelowTop() const override { return BelowTop(); }
    int32_t ReduceTop() override { return ReduceTopRow(false); }
    int32_t CloseParenthesis() override { return ReduceParenthesis(); }
    void PushOperator(int32_t code) override { stack_.push_back(MakeEntry(kOperatorEntry, static_cast<uint8_t>(code))); }

    uint8_t rowMode_ = 0;
    std::vector<Row> rows_;
    int32_t level_ = -1;
};

}  // namespace condition_scan
