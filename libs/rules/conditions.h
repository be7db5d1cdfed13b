// The working parts of a rule: the condition part (one tree of And, Or and leaf conditions over
// expressions) and the action part (actions, each calling a function). The library stores,
// copies, compares and writes them; it neither evaluates conditions nor runs actions.
#pragma once

#include "libs/rules/expressions.h"

// The abstract node of a condition tree: its Clone gives null, so only its subclasses are stored.
class CAndOrCondition : public CRuleObject {
    CANONIX_RULE_CLASS(CAndOrCondition)
};

// Members combined by conjunction (CAnd) or disjunction (COr); order counts for equality. The two
// differ in their class alone, which carries the meaning: one implementation serves both, and an
// And never equals an Or.
template <class X>
class CAndOrList : public CAndOrCondition {
public:
    CRuleObject* Clone() const override;
    bool Copy(const CRuleObject* source) override;
    bool Equals(const CRuleObject* other) const override;
    CString toString() const override;
    // Deletes the members, clears the parent.
    void setEmpty();
    bool addAndOrCondition(const CAndOrCondition* condition);
    bool removeAndOrCondition(const CAndOrCondition* condition);
    int getAndOrConditionsCount() const { return conditions_.count(); }
    CAndOrCondition* getAndOrCondition(int index) const { return conditions_.at(index); }

protected:
    CAndOrList() = default;
    CAndOrList(const CAndOrList&) : CAndOrCondition() {}
    void SetXMLElementName(CXMLElement* element) const override;
    void ExportBase(CXMLElement* element) const override;
    void ExportChildren(CXMLElement* element) const override;
    void ImportChildren(CXMLElement* element) override;
    void ImportBase(CXMLElement* element) override;
    void EmptyForImport() override;

private:
    RuleList<CAndOrCondition> conditions_;
};

class CAnd : public CAndOrList<CAnd> {
public:
    static constexpr const char* kElementName = "And";
    static constexpr const char* kClassName = "CAnd";
    CAnd() = default;
    CAnd(const CAnd& other) : CAndOrList<CAnd>(other) { Copy(&other); }
    CAnd& operator=(const CAnd& other) {
        Copy(&other);
        return *this;
    }
};

class COr : public CAndOrList<COr> {
public:
    static constexpr const char* kElementName = "Or";
    static constexpr const char* kClassName = "COr";
    COr() = default;
    COr(const COr& other) : CAndOrList<COr>(other) { Copy(&other); }
    COr& operator=(const COr& other) {
        Copy(&other);
        return *this;
    }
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
