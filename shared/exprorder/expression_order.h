// The grammar the two expression languages share: the conditions of decisions, choices and exits
// (the main program's condition parser) and the measure expressions (the measures library's
// checker). Both scan a text once; an operand is collected until an operator comes, the operator
// must fit the state the scan is in, and the precedence step reduces the operand stack into one
// node (a condition's row, a measure's equation node) per operator application. What an operand
// is, and what a node holds, is each language's own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace expression_order {

// Operator codes as both languages' nodes store them.
namespace op {
constexpr int32_t Add = 0, Subtract = 1, Multiply = 2, Divide = 3, Open = 4, Close = 5, Greater = 6, Less = 7,
                  Equal = 8, Join = 10, Or = 11, And = 12, Mod = 13, GreaterEqual = 14, LessEqual = 15,
                  NotEqual = 17, Not = 18, Is = 19;
}

// "+", "-", "*", "/" and MOD.
bool IsArithmeticOperator(int32_t code);
// The comparisons, NOT and IS.
bool IsComparisonOperator(int32_t code);

// The precedence level of an operator: OR 0, AND 1, comparisons 2, "+" 3, "-" 4, "*" 5, "/" and
// MOD 6; -1 for anything else ("(", a joiner, no operator). After a ")" the scan goes on at the level
// of the operator below the parenthesis's node.
int32_t PrecedenceLevel(int32_t code);

// Where the scan stands: before anything, in or after an operand, or after an operator.
enum class Scan : int32_t {
    operand = 0,
    arithmetic = 1,
    open = 2,
    close = 3,
    greater = 4,
    less = 5,
    comparison = 6,
    bang = 7,
    orWord = 8,
    andWord = 9,
    start = 99,
};

// The code of the fault when the operator character `c` comes in state `before`: 2 an operator
// first, 4 an operator after an operator (or "=" after "+", "(" or a comparison), 5 an operator
// after "(" ; 0 when it may come. Only "(" may follow an operator.
int32_t OperatorOrderCode(Scan before, char c);

// The state after the single operator character `c`; `unchanged` for a character that is no
// operator of its own (the words AND, OR, MOD, NOT, IS are the caller's).
Scan StateAfterOperator(char c, Scan unchanged);

// The operand stack as the precedence step sees it: operands and operator entries, the newest on top.
class OperandStack {
public:
    virtual ~OperandStack() = default;
    virtual size_t Depth() const = 0;
    // The operator of the entry below the top, -1 when it is an operand or there is none.
    virtual int32_t OperatorBelowTop() const = 0;
    // Builds one node of the top three entries (operand, operator, operand) and puts its reference
    // in their place; 0, or the code of the fault.
    virtual int32_t ReduceTop() = 0;
    // Reduces back to the matching "(" for a ")"; 0, or the code of the fault.
    virtual int32_t CloseParenthesis() = 0;
    virtual void PushOperator(int32_t code) = 0;
};

// The precedence step for the operator `code`: the nodes that bind more tightly than it are built
// first, then it is pushed. `level` is the precedence of the operator pushed last (-1 at the start
// and after "("), and becomes this one's (PrecedenceLevel). An operator that is neither arithmetic, a comparison, a parenthesis nor AND or OR is
// dropped. 0, or the code of the fault of a reduction.
int32_t ApplyPrecedence(OperandStack& stack, int32_t code, int32_t& level);

}  // namespace expression_order
