// Small builders for the rules tests: expressions, functions with their arguments, conditions,
// actions and rules, each made the way a caller makes them (setters and adders store clones).
#pragma once

#include "libs/rules/rules.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace rule_builders {

inline std::unique_ptr<CVariable> Variable(const char* name, const char* reserved = "") {
    auto v = std::make_unique<CVariable>();
    v->setName(name);
    v->setReserved(reserved);
    return v;
}

inline std::unique_ptr<CConstant> Constant(const char* value, int type = 0) {
    auto c = std::make_unique<CConstant>();
    c->setValue(value);
    c->setType(type);
    return c;
}

// Each expression in an argument of its own; the arity is the count unless given.
template <class F = CFunction>
std::unique_ptr<F> Function(const char* name, std::initializer_list<const CExpression*> arguments = {}, int arity = -1) {
    auto f = std::make_unique<F>();
    f->setName(name);
    for (const CExpression* e : arguments) {
        CArgument argument;
        if (e) argument.addExpression(e);
        f->addArgument(&argument);
    }
    f->setArity(arity >= 0 ? arity : static_cast<int>(arguments.size()));
    return f;
}

inline std::unique_ptr<COperator> Operator(const char* name, int number, std::initializer_list<const CExpression*> operands) {
    auto op = Function<COperator>(name, operands);
    op->setOperatorType(number);
    return op;
}

inline std::unique_ptr<CCondition> Condition(const CExpression* expression, bool negated = false) {
    auto c = std::make_unique<CCondition>();
    c->setNotFlag(negated);
    if (expression) c->addExpression(expression);
    return c;
}

template <class T>
std::unique_ptr<T> Members(std::initializer_list<const CAndOrCondition*> members) {
    auto t = std::make_unique<T>();
    for (const CAndOrCondition* m : members) t->addAndOrCondition(m);
    return t;
}

inline std::unique_ptr<CAction> Action(const CFunction* function, bool negated = false) {
    auto a = std::make_unique<CAction>();
    a->setNotFlag(negated);
    a->setFunction(function);
    return a;
}

// A rule with a label (none when null), its actions, and its condition tree (a condition part
// without a root when null).
inline std::unique_ptr<CRule> Rule(const char* label, std::initializer_list<const CAction*> actions,
                                   const CAndOrCondition* condition = nullptr) {
    auto r = std::make_unique<CRule>();
    if (label) {
        CRuleLabel l;
        l.setName(label);
        r->setRuleLabel(&l);
    }
    CActionPart part;
    for (const CAction* a : actions) part.addAction(a);
    r->setActionPart(&part);
    CConditionPart conditions;
    conditions.setAndOrCondition(condition);
    r->setConditionPart(&conditions);
    return r;
}

// A rule labelled `label` whose one action calls a function of the same name.
inline std::unique_ptr<CRule> NamedRule(const char* label) {
    auto f = Function(label);
    auto a = Action(f.get());
    return Rule(label, {a.get()});
}

inline std::unique_ptr<CRulesPriority> Over(CRule* higher, CRule* lower) {
    auto p = std::make_unique<CRulesPriority>();
    p->setHigherRule(higher);
    p->setLowerRule(lower);
    return p;
}

}  // namespace rule_builders
