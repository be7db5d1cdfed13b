/*
 * Decides, for an operator met in a scan, whether it may stand there and which waiting operators
 * are built before it. OperatorOrderCode judges the operator against the current state,
 * StateAfterOperator gives the next state, and ApplyPrecedence reduces the caller's OperandStack
 * and then pushes the operator. Nothing is remembered here: the scan state, the stack and the
 * level belong to the caller, who must carry them from one operator to the next.
 */
#include "shared/exprorder/expression_order.h"

namespace expression_order {

bool IsArithmeticOperator(int32_t code) {
    return code == op::Add || code == op::Subtract || code == op::Multiply || code == op::Divide || code == op::Mod;
}

bool IsComparisonOperator(int32_t code) {
    return code == op::Greater || code == op::Less || code == op::Equal || code == op::GreaterEqual ||
           code == op::LessEqual || code == op::NotEqual || code == op::Not || code == op::Is;
}

int32_t PrecedenceLevel(int32_t code) {
    switch (code) {
    case op::Or: return 0;
    case op::And: return 1;
    // Subtraction ranks above addition, so in a + b - c the minus reduces nothing and b - c is
    // built first, while in a - b + c the plus first builds a - b.
    case op::Add: return 3;
    case op::Subtract: return 4;
    case op::Multiply: return 5;
    case op::Divide: case op::Mod: return 6;
    default: return IsComparisonOperator(code) ? 2 : -1;
    }
}

int32_t OperatorOrderCode(Scan before, char c) {
    if (c == '(') return 0;
    // "(" has already been accepted in every state, so at the start any other operator gives 2, a
    // leading minus included.
    if (before == Scan::start) return 2;
    switch (before) {
    case Scan::arithmetic: case Scan::greater: case Scan::less: case Scan::comparison: case Scan::bang:
    case Scan::orWord: case Scan::andWord:
        return 4;
    case Scan::open:
        return c == '=' ? 4 : 5;
    default:
        return 0;
    }
}

Scan StateAfterOperator(char c, Scan unchanged) {
    switch (c) {
    case '+': case '-': case '*': case '/': return Scan::arithmetic;
    case '(': return Scan::open;
    case ')': return Scan::close;
    case '>': return Scan::greater;
    case '<': return Scan::less;
    case '=': return Scan::comparison;
    case '!': return Scan::bang;
    case '|': return Scan::orWord;
    case '&': return Scan::andWord;
    default: return unchanged;
    }
}

int32_t ApplyPrecedence(OperandStack& stack, int32_t code, int32_t& level) {
    if (code == op::Close) return stack.CloseParenthesis();
    // Reduces while the operator below the top binds at least as tightly as this one.
    const auto reduceWhile = [&](auto binds) -> int32_t {
        // A reduction takes operand, operator and operand, hence three entries. None of the tests
        // accepts "(", so the loop stops at an open parenthesis and never reduces across it.
        while (stack.Depth() >= 3 && binds(stack.OperatorBelowTop())) {
            if (const int32_t fault = stack.ReduceTop(); fault != 0) return fault;
        }
        return 0;
    };
    int32_t fault = 0;
    switch (code) {
    case op::Add:
        if (level >= 3) fault = reduceWhile([](int32_t b) { return IsArithmeticOperator(b); });
        break;
    case op::Subtract:
        if (level >= 4)
            fault = reduceWhile([](int32_t b) { return b == op::Subtract || b == op::Multiply || b == op::Divide || b == op::Mod; });
        break;
    case op::Multiply:
        if (level > 5) fault = reduceWhile([](int32_t b) { return b == op::Divide || b == op::Mod; });
        break;
    case op::Divide:
    case op::Mod:
    case op::Open:
        break;
    case op::Or:
        if (level >= 0)
            fault = reduceWhile([](int32_t b) { return IsArithmeticOperator(b) || IsComparisonOperator(b) || b == op::And || b == op::Or; });
        break;
    case op::And:
        if (level > 0)
            fault = reduceWhile([](int32_t b) { return IsArithmeticOperator(b) || IsComparisonOperator(b) || b == op::And; });
        break;
    default:
        // A dropped operator leaves both the stack and `level` as they were, so the next operator
        // is judged as if it had not come.
        if (!IsComparisonOperator(code)) return 0;
        if (level > 1) fault = reduceWhile([](int32_t b) { return IsArithmeticOperator(b) || IsComparisonOperator(b); });
        break;
    }
    if (fault != 0) return fault;
    level = code == op::Open ? -1 : PrecedenceLevel(code);
    stack.PushOperator(code);
    return 0;
}

}  // namespace expression_order
