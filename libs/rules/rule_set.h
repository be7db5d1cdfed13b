// Rule sets: rules with their labels, priorities and working parts, and the relations between
// rules (rules priorities: one rule over another; mutexes: two actions that exclude each other
// under a condition). The set binds a rules priority to its own rules by their labels and keeps the
// priority relation free of loops; AdjustPriorities gives every rule its level in that relation.
//
// Invariants the operations keep: no two stored rules (or mutexes) are equal; every stored rules
// priority refers to two rules of this same set (the objects themselves); the relation has no loop.
#pragma once

#include "libs/rules/conditions.h"

#include <cstdint>
#include <vector>

class CRuleLabel : public CRuleObject {
    CANONIX_RULE_CLASS(CRuleLabel)
    CString getName() const { return name_; }
    // Blanks become underscores.
    void setName(const CString& name);

private:
    CString name_;
};

// A rule's level in the priority order; larger is higher.
class CPriority : public CRuleObject {
    CANONIX_RULE_CLASS(CPriority)
    int getLevel() const { return level_; }
    void setLevel(const int& level) { level_ = level; }

private:
    int level_ = 0;
};

class CRule : public CRuleObject {
    CANONIX_RULE_CLASS(CRule)
    CRuleLabel* getRuleLabel() const { return label_; }
    void setRuleLabel(const CRuleLabel* label);
    CPriority* getPriority() const { return priority_; }
    void setPriority(const CPriority* priority);
    CActionPart* getActionPart() const { return actionPart_; }
    void setActionPart(const CActionPart* actionPart);
    CConditionPart* getConditionPart() const { return conditionPart_; }
    void setConditionPart(const CConditionPart* conditionPart);

private:
    CRuleLabel* label_ = nullptr;
    CPriority* priority_ = nullptr;
    CActionPart* actionPart_ = nullptr;
    CConditionPart* conditionPart_ = nullptr;
};

// The higher rule takes precedence over the lower one. The rules are referred to, never owned.
class CRulesPriority : public CRuleObject {
    CANONIX_RULE_CLASS(CRulesPriority)
    CRule* getHigherRule() const { return higher_; }
    CRule* getLowerRule() const { return lower_; }
    // False (nothing changed) for a rule without a label or with an empty label name.
    bool setHigherRule(CRule* rule);
    bool setLowerRule(CRule* rule);

private:
    CRule* higher_ = nullptr;
    CRule* lower_ = nullptr;
};

class CMutex : public CRuleObject {
    CANONIX_RULE_CLASS(CMutex)
    CAction* getOpposer1() const { return opposer1_; }
    void setOpposer1(const CAction* action);
    CAction* getOpposer2() const { return opposer2_; }
    void setOpposer2(const CAction* action);
    CAndOrCondition* getGiven() const { return given_; }
    void setGiven(const CAndOrCondition* given);

private:
    CAction* opposer1_ = nullptr;
    CAction* opposer2_ = nullptr;
    CAndOrCondition* given_ = nullptr;
};

class CRuleSet : public CRuleObject {
    CANONIX_RULE_CLASS(CRuleSet)
    CString getName() const { return name_; }
    // Blanks become underscores.
    void setName(const CString& name);
    int getDirection() const { return direction_; }
    void setDirection(const int& direction) { direction_ = direction; }

    bool addRule(const CRule* rule);
    // Deletes the first rule equal to `rule` and every rules priority that names it.
    bool removeRule(const CRule* rule);
    int getRulesCount() const { return rules_.count(); }
    CRule* getRule(int index) const { return rules_.at(index); }

    // Binds `priority` itself to this set's rules by the labels of the rules it names, then stores
    // a clone unless the set holds an equal one, a named rule is missing, or it would close a loop.
    bool addRulesPriority(CRulesPriority* priority);
    bool removeRulesPriority(const CRulesPriority* priority);
    int getRulesPrioritysCount() const { return priorities_.count(); }
    CRulesPriority* getRulesPriority(int index) const { return priorities_.at(index); }

    bool addMutex(const CMutex* mutex);
    bool removeMutex(const CMutex* mutex);
    int getMutexsCount() const { return mutexes_.count(); }
    CMutex* getMutex(int index) const { return mutexes_.at(index); }

    // Gives every rule a priority whose level is its height in the priority relation: 0 for a rule
    // with none below it, else one more than the highest rule below it.
    void AdjustPriorities();

private:
    void removePriorities(const CRule* rule);
    void AdjustRules(CRulesPriority* priority);
    bool ValidRulesPriority(const CRulesPriority* priority) const;
    // The first rule whose label has the name of `named`'s label; null when none.
    CRule* ruleLabelled(const CRule* named) const;

    CString name_;
    int direction_ = 0;
    RuleList<CRule> rules_;
    RuleList<CRulesPriority> priorities_;
    RuleList<CMutex> mutexes_;
};

// The priority relation of one rule set as a matrix over the positions of its rules: entry [l][h]
// is 1 when a rules priority puts the rule at h over the rule at l. Used within one operation.
class CPriorityHelper {
public:
    explicit CPriorityHelper(int size);
    virtual ~CPriorityHelper();
    CPriorityHelper(const CPriorityHelper& other);
    CPriorityHelper& operator=(const CPriorityHelper& other);

    // Fills the matrix from the set's rules priorities (a priority naming a rule outside the set is
    // passed over).
    void InitPriorities(const CRuleSet& set);
    // The level of the rule at the position (0 outside the matrix; a rule on a loop counts the
    // rules below it up to the loop).
    int GetPriority(int position);
    // Whether the relation has no loop: one depth-first search per call.
    bool IsLoopFree();

private:
    void InitPriorities();
    // Whether no loop is reachable downwards from the position.
    bool IsLoopFree(int position);
    bool below(int lower, int higher) const;

    int size_ = 0;
    std::vector<uint8_t> matrix_;
    std::vector<int> levels_;  // memoised; -1 not yet known
    std::vector<uint8_t> marks_;  // search state per position: 0 unseen, 1 on the path, 2 done
};
