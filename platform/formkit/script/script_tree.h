// A script once read: its statements and expressions as a tree, with every name bound once to
// where it lives (a variable slot of the script or of a procedure, a procedure, a built-in function
// or constant), so that running compares no names.
#pragma once

#include "platform/formkit/form_script.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace formscript {
namespace tree {

// Operators, known when read.
enum class Op : uint8_t { none, concat, is, add, subtract, multiply, divide, int_divide, mod, power, eq, ne, lt, gt, le, ge,
                          and_, or_, xor_, not_, negate, plus };

// Where a name's variable lives: a slot of the running procedure; a slot of the script; or, for a
// name a procedure uses without declaring it, the script's variable when one exists when it runs,
// else a variable of the call made on first assignment.
enum class Place : uint8_t { none, local, global, either };

struct Procedure;

struct Expr {
    // literal: a number, text, date, True, False, Empty, Null or Nothing; with_object: the object of
    // the innermost With; call: the callee, then the arguments (a procedure, a built-in function, an
    // array's item or an object's method).
    enum class K : uint8_t { literal, name, member, call, unary, binary, with_object };
    K k = K::literal;
    Op op = Op::none;
    // Written in parentheses of its own: passed by value even to a ByRef parameter.
    bool parenthesized = false;
    int line = 0;
    int height = 1;  // of the tree below, the node included
    Value literal;
    std::string text;  // a name or member as written
    std::string key;   // a name in lower case
    std::vector<std::unique_ptr<Expr>> parts;  // member: the object; call: callee then args; unary, binary
    // A name, bound after reading.
    Place place = Place::none;
    int local = -1;
    int global = -1;
    int constant = -1;  // a built-in constant
    int builtin = -1;   // a built-in function
    bool isErr = false;  // the Err object
    const Procedure* procedure = nullptr;
    int withLevel = -1;  // with_object: the With's depth inside its procedure, from 0
};
using ExprPtr = std::unique_ptr<Expr>;

// A number, text, date or Boolean written in the script (a negative number too): comparisons
// convert the other side's text to it.
inline bool IsLiteral(const Expr& e) {
    if (e.k == Expr::K::unary && e.op == Op::negate) return IsLiteral(*e.parts[0]);
    if (e.k != Expr::K::literal) return false;
    const Value::Kind kind = e.literal.kind;
    return kind == Value::Kind::number || kind == Value::Kind::text || kind == Value::Kind::date || kind == Value::Kind::boolean;
}

struct Stmt;
using Block = std::vector<std::unique_ptr<Stmt>>;

// One name of a Dim, ReDim, Erase or Const: the variable (a name expression), array bounds where
// given ("a()" has none but is an array), and a Const's value.
struct Declared {
    ExprPtr name;
    bool array = false;
    std::vector<ExprPtr> bounds;
    ExprPtr value;
};

// One test of a Case: a value (equal), a range (first To second) or "Is <op> value".
struct CaseTest {
    enum class K : uint8_t { equal, range, is } k = K::equal;
    Op op = Op::eq;
    ExprPtr first, second;
};

struct Stmt {
    enum class K : uint8_t { dim, redim, erase, constant, assign, call, if_, for_, for_each, do_, select, with, exit_,
                             on_error_resume_next, on_error_goto_0 };
    K k = K::call;
    int line = 0;
    std::vector<Declared> declared;  // dim, redim, erase, constant
    bool preserve = false;           // redim
    ExprPtr target, value;           // assign (target = value), call (target), for (counter), for each (item,
                                     // value the collection), with (value)
    bool isSet = false;
    std::vector<ExprPtr> conditions;  // if: one per branch; for: from, to, step; do: the condition
    std::vector<Block> blocks;        // if and select: one per branch, then the else block; loops, with: the body
    std::vector<std::vector<CaseTest>> cases;  // select: the tests of each Case
    bool hasElse = false;
    // do: the condition before (testFirst) or after the body; until inverts it.
    bool testFirst = true, until = false, hasCondition = false;
    enum class Exit : uint8_t { none, sub, function, for_, do_ } exit = Exit::none;
    int withLevel = -1;  // with: its depth inside its procedure
};

struct Procedure {
    std::string name;  // as written
    std::string key;   // lower case
    bool isFunction = false;
    int line = 0;
    std::vector<std::string> params;  // lower case
    std::vector<bool> byRef;
    Block body;
    // Slots: the parameters first, then the declared names, the result of a function, then the names
    // used without declaring them. Constants may not be assigned.
    std::vector<std::string> locals;
    std::vector<bool> localIsConst;
    int declaredLocals = 0;
    int result = -1;
    int deepestWith = 0;
};

}  // namespace tree

struct Program {
    tree::Block top;
    std::map<std::string, tree::Procedure> procedures;  // by lower-case name
    bool explicitNames = false;
    // The script's variables: every name the script uses outside a declaration of a procedure's own.
    std::vector<std::string> globals;
    std::vector<bool> globalIsConst;
    // Declared at the top level (Dim, ReDim, Const): they exist from the start of a run.
    std::vector<bool> globalDeclared;
    int deepestWith = 0;
};

}  // namespace formscript
