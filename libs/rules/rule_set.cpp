// Rule sets, rules, labels, priorities, rules priorities and mutexes: their fields, copies,
// comparisons and dumps, the binding of rules priorities to the set's rules by label, and the
// levels that AdjustPriorities derives from them.
#include "libs/rules/rule_internal.h"
#include "libs/rules/rule_set.h"

using canonix::DumpFrame;

namespace {

// Absent parts add nothing to a dump, so callers need not test for null.
CString dumpOf(const CRuleObject* child) { return child ? child->toString() : CString(); }

// Both rules carry labels of the same name.
bool sameLabel(const CRule* a, const CRule* b) {
    // Both rules must be non-null, but either may lack a label, which counts as no match. Only the
    // names are compared, so rules with different contents can match.
    return a->getRuleLabel() && b->getRuleLabel() && a->getRuleLabel()->getName() == b->getRuleLabel()->getName();
}

}  // namespace

// Rules priorities find their rules by label name, so a rule without a usable name cannot take
// part in one.
bool canonix::HasNamedLabel(const CRule* rule) {
    return rule && rule->getRuleLabel() && !rule->getRuleLabel()->getName().IsEmpty();
}

// ---- CRuleLabel, CPriority -------------------------------------------------------------------------

CRuleLabel::CRuleLabel() = default;
CRuleLabel::~CRuleLabel() = default;
CANONIX_DEFINE_COMMON(CRuleLabel, CRuleObject, "RuleLabel")
CANONIX_DEFINE_CLONE(CRuleLabel)

void CRuleLabel::setName(const CString& name) { name_ = RuleTextWithoutBlanks(name); }

// This function is not virtual: called through a CRuleObject pointer, the empty base version runs
// instead. That holds for setEmpty in the other classes too.
void CRuleLabel::setEmpty() {
    name_.Empty();
    setParent(nullptr);
}

// The Copy methods below follow the same order. The class test comes first so that a wrong source
// changes nothing, and the self test comes before setEmpty, which would otherwise wipe the source.
bool CRuleLabel::Copy(const CRuleObject* source) {
    auto* src = dynamic_cast<const CRuleLabel*>(source);
    if (!src) return false;
    if (src == this) return true;
    setEmpty();
    name_ = src->name_;
    return CRuleObject::Copy(source);
}

// The cast also yields null for a null argument, so comparing with null answers false.
bool CRuleLabel::Equals(const CRuleObject* other) const {
    auto* o = dynamic_cast<const CRuleLabel*>(other);
    return o && name_ == o->name_ && CRuleObject::Equals(other);
}

CString CRuleLabel::toString() const { return DumpFrame("CRuleLabel", this, "Name = " + name_ + "\r\n" + CRuleObject::toString()); }

CPriority::CPriority() = default;
CPriority::~CPriority() = default;
CANONIX_DEFINE_COMMON(CPriority, CRuleObject, "Priority")
CANONIX_DEFINE_CLONE(CPriority)

void CPriority::setEmpty() {
    level_ = 0;
    setParent(nullptr);
}

bool CPriority::Copy(const CRuleObject* source) {
    auto* src = dynamic_cast<const CPriority*>(source);
    if (!src) return false;
    if (src == this) return true;
    setEmpty();
    level_ = src->level_;
    return CRuleObject::Copy(source);
}

// The level counts towards equality, and through CRule::Equals it also decides whether two rules
// are equal.
bool CPriority::Equals(const CRuleObject* other) const {
    auto* o = dynamic_cast<const CPriority*>(other);
    return o && level_ == o->level_ && CRuleObject::Equals(other);
}

CString CPriority::toString() const {
    return DumpFrame("CPriority", this, "Level = not implemented yet\r\n" + CRuleObject::toString());
}

// ---- CRule -----------------------------------------------------------------------------------------

CRule::CRule() = default;

// The rule owns its four parts; the parent is a mere back link and is left alone.
CRule::~CRule() {
    delete label_;
    delete priority_;
    delete actionPart_;
    delete conditionPart_;
}

CANONIX_DEFINE_COMMON(CRule, CRuleObject, "Rule")
CANONIX_DEFINE_CLONE(CRule)

void CRule::setRuleLabel(const CRuleLabel* label) { StoreRuleClone(label_, label, this); }
// The clone is made before the old object is deleted, so passing the rule its own stored priority
// works. The other setters share this behaviour.
void CRule::setPriority(const CPriority* priority) { StoreRuleClone(priority_, priority, this); }
void CRule::setActionPart(const CActionPart* actionPart) { StoreRuleClone(actionPart_, actionPart, this); }
void CRule::setConditionPart(const CConditionPart* conditionPart) { StoreRuleClone(conditionPart_, conditionPart, this); }

void CRule::setEmpty() {
    setRuleLabel(nullptr);
    setPriority(nullptr);
    setActionPart(nullptr);
    setConditionPart(nullptr);
    setParent(nullptr);
}

// The setters clone the source's parts and make this rule their parent, so the two rules share
// nothing afterwards.
bool CRule::Copy(const CRuleObject* source) {
    auto* src = dynamic_cast<const CRule*>(source);
    if (!src) return false;
    if (src == this) return true;
    setEmpty();
    setRuleLabel(src->label_);
    setPriority(src->priority_);
    setActionPart(src->actionPart_);
    setConditionPart(src->conditionPart_);
    return CRuleObject::Copy(source);
}

// The priority is part of the comparison. A copy taken while the rule had no priority therefore
// stops being equal once AdjustPriorities has given the stored rule a level, and removeRule would
// not find the rule by that copy.
bool CRule::Equals(const CRuleObject* other) const {
    auto* o = dynamic_cast<const CRule*>(other);
    return o && RuleChildrenEqual(label_, o->label_) && RuleChildrenEqual(priority_, o->priority_) &&
           RuleChildrenEqual(actionPart_, o->actionPart_) && RuleChildrenEqual(conditionPart_, o->conditionPart_) &&
           CRuleObject::Equals(other);
}

CString CRule::toString() const {
    return DumpFrame("CRule", this,
                     dumpOf(label_) + dumpOf(priority_) + dumpOf(actionPart_) + dumpOf(conditionPart_) + CRuleObject::toString());
}

// ---- CRulesPriority --------------------------------------------------------------------------------

CRulesPriority::CRulesPriority() = default;
// The two rules belong to a rule set, so deleting them here would free them twice.
CRulesPriority::~CRulesPriority() = default;
CANONIX_DEFINE_COMMON(CRulesPriority, CRuleObject, "RulesPriority")
CANONIX_DEFINE_CLONE(CRulesPriority)

bool CRulesPriority::setHigherRule(CRule* rule) {
    if (!canonix::HasNamedLabel(rule)) return false;
    higher_ = rule;
    return true;
}

bool CRulesPriority::setLowerRule(CRule* rule) {
    if (!canonix::HasNamedLabel(rule)) return false;
    lower_ = rule;
    return true;
}

void CRulesPriority::setEmpty() {
    higher_ = nullptr;
    lower_ = nullptr;
    setParent(nullptr);
}

// The copy refers to the same rule objects as the source, until a set binds it to its own rules.
// An end that is null stays null, and the copy still answers true.
bool CRulesPriority::Copy(const CRuleObject* source) {
    auto* src = dynamic_cast<const CRulesPriority*>(source);
    if (!src) return false;
    if (src == this) return true;
    setEmpty();
    setHigherRule(src->higher_);
    setLowerRule(src->lower_);
    return CRuleObject::Copy(source);
}

// The rules are compared by content, not by address. This lets a copied set equal its source
// although their priorities point to different rule objects.
bool CRulesPriority::Equals(const CRuleObject* other) const {
    auto* o = dynamic_cast<const CRulesPriority*>(other);
    return o && RuleChildrenEqual(higher_, o->higher_) && RuleChildrenEqual(lower_, o->lower_) && CRuleObject::Equals(other);
}

// The rules are referred to, not owned: they are not dumped.
CString CRulesPriority::toString() const { return DumpFrame("CRulesPriority", this, CRuleObject::toString()); }

// ---- CMutex ----------------------------------------------------------------------------------------

CMutex::CMutex() = default;

// Unlike a rules priority, a mutex owns the objects it names.
CMutex::~CMutex() {
    delete opposer1_;
    delete opposer2_;
    delete given_;
}

CANONIX_DEFINE_COMMON(CMutex, CRuleObject, "Mutex")
CANONIX_DEFINE_CLONE(CMutex)

void CMutex::setOpposer1(const CAction* action) { StoreRuleClone(opposer1_, action, this); }
void CMutex::setOpposer2(const CAction* action) { StoreRuleClone(opposer2_, action, this); }
// Clone is virtual, so the stored condition keeps its concrete class although the parameter names
// the abstract one.
void CMutex::setGiven(const CAndOrCondition* given) { StoreRuleClone(given_, given, this); }

void CMutex::setEmpty() {
    setOpposer1(nullptr);
    setOpposer2(nullptr);
    setGiven(nullptr);
    setParent(nullptr);
}

bool CMutex::Copy(const CRuleObject* source) {
    auto* src = dynamic_cast<const CMutex*>(source);
    if (!src) return false;
    if (src == this) return true;
    setEmpty();
    setOpposer1(src->opposer1_);
    setOpposer2(src->opposer2_);
    setGiven(src->given_);
    return CRuleObject::Copy(source);
}

// The opposers are compared by position: a mutex of A and B differs from one of B and A unless the
// two actions are equal, so a set can hold both.
bool CMutex::Equals(const CRuleObject* other) const {
    auto* o = dynamic_cast<const CMutex*>(other);
    return o && RuleChildrenEqual(opposer1_, o->opposer1_) && RuleChildrenEqual(opposer2_, o->opposer2_) &&
           RuleChildrenEqual(given_, o->given_) && CRuleObject::Equals(other);
}

CString CMutex::toString() const {
    return DumpFrame("CMutex", this, dumpOf(opposer1_) + dumpOf(opposer2_) + dumpOf(given_) + CRuleObject::toString());
}

// ---- CRuleSet --------------------------------------------------------------------------------------

CRuleSet::CRuleSet() = default;

// Priorities go before the rules they point to, so none is left holding a deleted rule.
CRuleSet::~CRuleSet() {
    priorities_.clear();
    mutexes_.clear();
    rules_.clear();
}

CANONIX_DEFINE_COMMON(CRuleSet, CRuleObject, "RuleSet")
CANONIX_DEFINE_CLONE(CRuleSet)

void CRuleSet::setName(const CString& name) { name_ = RuleTextWithoutBlanks(name); }

void CRuleSet::setEmpty() {
    name_.Empty();
    direction_ = 0;
    priorities_.clear();
    mutexes_.clear();
    rules_.clear();
    setParent(nullptr);
}

// The rules must be copied first, because addRulesPriority refuses a priority whose rules it
// cannot find here by label.
bool CRuleSet::Copy(const CRuleObject* source) {
    auto* src = dynamic_cast<const CRuleSet*>(source);
    if (!src) return false;
    if (src == this) return true;
    setEmpty();
    name_ = src->name_;
    direction_ = src->direction_;
    for (CRule* rule : src->rules_.items()) addRule(rule);
    for (CRulesPriority* priority : src->priorities_.items()) {
        // A copy is bound to this set's rules; the source's priority keeps its own.
        CRulesPriority copy(*priority);
        // This binds the local copy to the new set's rules and stores a clone of it, so the local
        // may go out of scope.
        addRulesPriority(&copy);
    }
    for (CMutex* mutex : src->mutexes_.items()) addMutex(mutex);
    return CRuleObject::Copy(source);
}

// The lists are compared index by index, so two sets with the same rules added in a different
// order are not equal.
bool CRuleSet::Equals(const CRuleObject* other) const {
    auto* o = dynamic_cast<const CRuleSet*>(other);
    return o && name_ == o->name_ && direction_ == o->direction_ && rules_.equals(o->rules_) &&
           priorities_.equals(o->priorities_) && mutexes_.equals(o->mutexes_) && CRuleObject::Equals(other);
}

CString CRuleSet::toString() const {
    CString body = "Name = " + name_ + "\r\nDirection = not implemented yet\r\n";
    for (CRule* rule : rules_.items()) body += rule->toString();
    for (CRulesPriority* priority : priorities_.items()) body += priority->toString();
    for (CMutex* mutex : mutexes_.items()) body += mutex->toString();
    return DumpFrame("CRuleSet", this, body + CRuleObject::toString());
}

// The duplicate test covers the whole rule, not just its label. Two rules with the same label but
// different actions can both be stored, and label lookups then find the one added first.
bool CRuleSet::addRule(const CRule* rule) { return rules_.add(rule, this) != nullptr; }

bool CRuleSet::removeRule(const CRule* rule) {
    if (!rule) return false;
    const std::vector<CRule*>& rules = rules_.items();
    for (size_t i = 0; i < rules.size(); ++i) {
        if (!rules[i]->Equals(rule)) continue;
        // Must come before the erase: the priorities point to this rule, and the comparison reads
        // it.
        removePriorities(rules[i]);
        return rules_.erase(i);
    }
    return false;
}

void CRuleSet::removePriorities(const CRule* rule) {
    // Walks backwards because erasing shifts the later entries down. With three priorities the
    // loop visits 2, 1 and 0; with none it does not start.
    for (size_t i = priorities_.items().size(); i-- > 0;) {
        const CRulesPriority* priority = priorities_.items()[i];
        if (RuleChildrenEqual(priority->getLowerRule(), rule) || RuleChildrenEqual(priority->getHigherRule(), rule)) {
            priorities_.erase(i);
        }
    }
}

// The argument may belong to another set; the result is this set's own rule, the first match in
// insertion order.
CRule* CRuleSet::ruleLabelled(const CRule* named) const {
    if (!named) return nullptr;
    for (CRule* rule : rules_.items()) {
        if (sameLabel(rule, named)) return rule;
    }
    return nullptr;
}

// Checks labels alone, so a priority naming rules of another set passes if this set has rules with
// the same label names.
bool CRuleSet::ValidRulesPriority(const CRulesPriority* priority) const {
    return priority->getHigherRule() && priority->getLowerRule() && ruleLabelled(priority->getHigherRule()) &&
           ruleLabelled(priority->getLowerRule());
}

// Changes the caller's priority, not just the stored clone. An end without a match keeps its old
// rule.
void CRuleSet::AdjustRules(CRulesPriority* priority) {
    if (CRule* higher = ruleLabelled(priority->getHigherRule())) priority->setHigherRule(higher);
    if (CRule* lower = ruleLabelled(priority->getLowerRule())) priority->setLowerRule(lower);
}

bool CRuleSet::addRulesPriority(CRulesPriority* priority) {
    if (!priority) return false;
    for (CRulesPriority* stored : priorities_.items()) {
        if (stored->Equals(priority)) return false;
    }
    if (!ValidRulesPriority(priority)) return false;
    AdjustRules(priority);
    // The clone has to be in the list before the test, since the helper reads the relation from
    // the set. It gets its parent only once it is accepted.
    CRulesPriority* clone = priorities_.append(priority, nullptr);
    if (!clone) return false;
    CPriorityHelper helper(rules_.count());
    helper.InitPriorities(*this);
    if (helper.IsLoopFree()) {
        clone->setParent(this);
        return true;
    }
    // The new clone is the last entry, so removing that one restores the list. With A over B and B
    // over C stored, adding C over A ends here; the caller's priority stays bound to this set's
    // rules.
    priorities_.erase(priorities_.items().size() - 1);
    return false;
}

// Levels already stored in the rules do not change until AdjustPriorities runs again.
bool CRuleSet::removeRulesPriority(const CRulesPriority* priority) { return priorities_.remove(priority); }

bool CRuleSet::addMutex(const CMutex* mutex) { return mutexes_.add(mutex, this) != nullptr; }

bool CRuleSet::removeMutex(const CMutex* mutex) { return mutexes_.remove(mutex); }

// Matrix positions are rule indexes, so the rules must not be reordered in between. With A over B
// and B over C, the levels are C 0, B 1 and A 2, and an unrelated D gets 0.
void CRuleSet::AdjustPriorities() {
    CPriorityHelper helper(rules_.count());
    helper.InitPriorities(*this);
    for (int i = 0; i < rules_.count(); ++i) {
        CPriority priority;
        priority.setLevel(helper.GetPriority(i));
        // Stores a clone of the local object and replaces any earlier priority, including one set
        // by hand.
        rules_.at(i)->setPriority(&priority);
    }
}
