// The working parts of a rule: the condition part (one tree of And, Or and leaf conditions over
// expressions) and the action part (actions, each calling a function). The library stores,
// copies, compares and writes them; it neither evaluates conditions nor runs actions.
#pragma once

#include "libs/rules/expressions.h"

// The abstract node of a condition tree: its Clone gives null, so only its subclasses are stored.
class CAndOrCondition : public CRuleObject {
    CANONIX_RULE_CLASS(CAndOrCondition)
};

// Members combined by conjunction (CAnd) or disjunction (COr); order counts for equality.
class CAnd : public CAndOrCondition {
    CANONIX_RULE_CLASS(CAnd)
    bool addAndOrCondition(const CAndOrCondition* condition);
    bool removeAndOrCondition(const CAndOrCondition* condition);
    int getAndOrConditionsCount() const { return conditions_.count(); }
    CAndOrCondition* getAndOrCondition(int index) const { return conditions_.at(index); }

private:
    RuleList<CAndOrCondition> conditions_;
};

class COr : public CAndOrCondition {
    CANONIX_RULE_CLASS(COr)
    bool addAndOrCondition(const CAndOrCondition* condition);
    bool removeAndOrCondition(const CAndOrCondition* condition);
    int getAndOrConditionsCount() const { return conditions_.count(); }
    CAndOrCondition* getAndOrCondition(int index) const { return conditions_.at(index); }

private:
    RuleList<CAndOrCondition> conditions_;
};

class CCondition : public CAndOrCondition {
    CANONIX_RULE_CLASS(CCondition)
    bool getNotFlag() const { return notFlag_; }
    void setNotFlag(const bool& notFlag) { notFlag_ = notFlag; }
    bool addExpression(const CExpression* expression);
    bool removeExpression(const CExpression* expression);
    int getExpressionsCount() const { return expressions_.count(); }
    CExpression* getExpression(int index) const { return expressions_.at(index); }

private:
    bool notFlag_ = false;
    RuleList<CExpression> expressions_;
};

class CConditionPart : public CRuleObject {
    CANONIX_RULE_CLASS(CConditionPart)
    CAndOrCondition* getAndOrCondition() const { return root_; }
    void setAndOrCondition(const CAndOrCondition* root);

private:
    CAndOrCondition* root_ = nullptr;
};

class CAction : public CRuleObject {
    CANONIX_RULE_CLASS(CAction)
    bool getNotFlag() const { return notFlag_; }
    void setNotFlag(const bool& notFlag) { notFlag_ = notFlag; }
    CFunction* getFunction() const { return function_; }
    void setFunction(const CFunction* function);

private:
    bool notFlag_ = false;
    CFunction* function_ = nullptr;
};

class CActionPart : public CRuleObject {
    CANONIX_RULE_CLASS(CActionPart)
    bool addAction(const CAction* action);
    bool removeAction(const CAction* action);
    int getActionsCount() const { return actions_.count(); }
    CAction* getAction(int index) const { return actions_.at(index); }

private:
    RuleList<CAction> actions_;
};
