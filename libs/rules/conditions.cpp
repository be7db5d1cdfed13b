// Condition trees (And, Or, leaf conditions), condition parts, actions and action parts: their
// fields, copies, comparisons and dumps.
#include "libs/rules/conditions.h"
#include "libs/rules/rule_internal.h"

using canonix::DumpFrame;
using canonix::FlagText;

namespace {

// Joins the members' dumps in list order with nothing between them, so two members give the first
// text followed directly by the second. An empty list gives an empty string, and the caller's
// frame then holds only its own fields and the base part.
template <class T>
CString dumpAll(const RuleList<T>& list) {
    CString out;
    for (T* item : list.items()) out += item->toString();
    return out;
}

}  // namespace

// ---- CAndOrCondition -------------------------------------------------------------------------------

CAndOrCondition::CAndOrCondition() = default;
CAndOrCondition::~CAndOrCondition() = default;
CANONIX_DEFINE_COMMON(CAndOrCondition, CRuleObject, "AndOrCondition")

CRuleObject* CAndOrCondition::Clone() const { return nullptr; }

// The parent link is all that is reset at this level. The kinds derived from it clear their own
// data and the link themselves instead of calling this.
void CAndOrCondition::setEmpty() { setParent(nullptr); }

bool CAndOrCondition::Copy(const CRuleObject* source) {
    // A null source fails the cast just as a wrong type does, and the object is still untouched
    // when false is returned.
    if (!dynamic_cast<const CAndOrCondition*>(source)) return false;
    if (source == this) return true;
    setEmpty();
    return CRuleObject::Copy(source);
}

bool CAndOrCondition::Equals(const CRuleObject* other) const {
    // Any kind derived from CAndOrCondition passes this cast; telling an And from an Or or a leaf
    // condition is left to the derived Equals methods, which call this one last.
    return dynamic_cast<const CAndOrCondition*>(other) != nullptr && CRuleObject::Equals(other);
}

CString CAndOrCondition::toString() const { return DumpFrame("CAndOrCondition", this, CRuleObject::toString()); }

// ---- CAnd, COr -------------------------------------------------------------------------------------

template <class X>
CRuleObject* CAndOrList<X>::Clone() const {
    // The cast compiles only because X itself derives from CAndOrList<X>. It makes the copy a
    // whole CAnd or COr, not just the shared list part, and the new object belongs to the caller.
    return new X(static_cast<const X&>(*this));
}

template <class X>
bool CAndOrList<X>::addAndOrCondition(const CAndOrCondition* condition) {
    // The list is given this object along with the condition, and a null result from it is
    // reported as false.
    return conditions_.add(condition, this) != nullptr;
}

template <class X>
bool CAndOrList<X>::removeAndOrCondition(const CAndOrCondition* condition) {
    return conditions_.remove(condition);
}

template <class X>
void CAndOrList<X>::setEmpty() {
    conditions_.clear();
    setParent(nullptr);
}

template <class X>
bool CAndOrList<X>::Copy(const CRuleObject* source) {
    // The cast is to X and not to the shared template, so a CAnd given a COr returns false and
    // keeps its members.
    auto* src = dynamic_cast<const X*>(source);
    if (!src) return false;
    // Must come before setEmpty: copying an object onto itself would otherwise clear the very
    // members about to be read.
    if (src == this) return true;
    setEmpty();
    for (CAndOrCondition* c : src->conditions_.items()) addAndOrCondition(c);
    return CAndOrCondition::Copy(source);
}

template <class X>
bool CAndOrList<X>::Equals(const CRuleObject* other) const {
    // The kind must match before members are compared: an And and an Or with equal members are
    // different, and a null argument gives false.
    auto* o = dynamic_cast<const X*>(other);
    return o && conditions_.equals(o->conditions_) && CAndOrCondition::Equals(other);
}

template <class X>
CString CAndOrList<X>::toString() const {
    return DumpFrame(X::kClassName, this, dumpAll(conditions_) + CAndOrCondition::toString());
}

template <class X>
void CAndOrList<X>::SetXMLElementName(CXMLElement* e) const {
    e->setName(X::kElementName);
}

template <class X>
void CAndOrList<X>::ExportBase(CXMLElement* e) const {
    // The calls name the base class on purpose. A plain ExportChildren here would pick this
    // template's own version and write the members as part of the base data.
    CAndOrCondition::ExportBase(e);
    CAndOrCondition::ExportAttributes(e);
    CAndOrCondition::ExportChildren(e);
}

template <class X>
void CAndOrList<X>::ImportBase(CXMLElement* e) {
    // Mirrors ExportBase: the qualified calls read only what belongs to CAndOrCondition, while the
    // members are read by this template's ImportChildren.
    CAndOrCondition::ImportBase(e);
    CAndOrCondition::ImportAttributes(e);
    CAndOrCondition::ImportChildren(e);
}

template <class X>
void CAndOrList<X>::EmptyForImport() {
    setEmpty();
    CAndOrCondition::EmptyForImport();
}

// The members are the children of the And or Or element.
template <class X>
void CAndOrList<X>::ExportChildren(CXMLElement* e) const {
    canonix::exportEach(e, conditions_);
}

template <class X>
void CAndOrList<X>::ImportChildren(CXMLElement* e) {
    // Members are taken as CAndOrCondition, so an And can hold leaf conditions as well as further
    // Ands and Ors. The element and index passed to the callback are not needed.
    canonix::importEach<CAndOrCondition>(e, [this](CAndOrCondition* c, CXMLElement*, size_t) { addAndOrCondition(c); });
}

// The template's methods are defined in this source file, so other files can link only to the
// kinds instantiated here. Another kind needs its own line, and must supply kClassName and
// kElementName.
template class CAndOrList<CAnd>;
template class CAndOrList<COr>;

// ---- CCondition ------------------------------------------------------------------------------------

CCondition::CCondition() = default;
CCondition::~CCondition() = default;
CANONIX_DEFINE_COMMON(CCondition, CAndOrCondition, "Condition")
CANONIX_DEFINE_CLONE(CCondition)

bool CCondition::addExpression(const CExpression* expression) { return expressions_.add(expression, this) != nullptr; }

bool CCondition::removeExpression(const CExpression* expression) { return expressions_.remove(expression); }

void CCondition::setEmpty() {
    notFlag_ = false;
    expressions_.clear();
    setParent(nullptr);
}

bool CCondition::Copy(const CRuleObject* source) {
    auto* src = dynamic_cast<const CCondition*>(source);
    if (!src) return false;
    if (src == this) return true;
    setEmpty();
    notFlag_ = src->notFlag_;
    for (CExpression* e : src->expressions_.items()) addExpression(e);
    return CAndOrCondition::Copy(source);
}

bool CCondition::Equals(const CRuleObject* other) const {
    auto* o = dynamic_cast<const CCondition*>(other);
    // The flag is compared first, so two conditions with the same expressions but opposite NotFlag
    // values differ without their expressions being looked at.
    return o && notFlag_ == o->notFlag_ && expressions_.equals(o->expressions_) && CAndOrCondition::Equals(other);
}

CString CCondition::toString() const {
    return DumpFrame("CCondition", this,
                     "NotFlag = " + FlagText(notFlag_) + "\r\n" + dumpAll(expressions_) + CAndOrCondition::toString());
}

// ---- CConditionPart --------------------------------------------------------------------------------

CConditionPart::CConditionPart() = default;
// The part owns its root condition; deleting a null root does nothing.
CConditionPart::~CConditionPart() { delete root_; }
CANONIX_DEFINE_COMMON(CConditionPart, CRuleObject, "ConditionPart")
CANONIX_DEFINE_CLONE(CConditionPart)

void CConditionPart::setAndOrCondition(const CAndOrCondition* root) { StoreRuleClone(root_, root, this); }

void CConditionPart::setEmpty() {
    delete root_;
    // Needed after the delete, because the setter and the destructor both use root_ again and
    // would otherwise meet a freed object.
    root_ = nullptr;
    setParent(nullptr);
}

bool CConditionPart::Copy(const CRuleObject* source) {
    auto* src = dynamic_cast<const CConditionPart*>(source);
    if (!src) return false;
    if (src == this) return true;
    setEmpty();
    setAndOrCondition(src->root_);
    return CRuleObject::Copy(source);
}

bool CConditionPart::Equals(const CRuleObject* other) const {
    auto* o = dynamic_cast<const CConditionPart*>(other);
    return o && RuleChildrenEqual(root_, o->root_) && CRuleObject::Equals(other);
}

CString CConditionPart::toString() const {
    // A part without a root adds no text for it, only the frame and the base part.
    return DumpFrame("CConditionPart", this, (root_ ? root_->toString() : CString()) + CRuleObject::toString());
}

// ---- CAction, CActionPart --------------------------------------------------------------------------

CAction::CAction() = default;
CAction::~CAction() { delete function_; }
CANONIX_DEFINE_COMMON(CAction, CRuleObject, "Action")
CANONIX_DEFINE_CLONE(CAction)

void CAction::setFunction(const CFunction* function) { StoreRuleClone(function_, function, this); }

void CAction::setEmpty() {
    notFlag_ = false;
    // The action owns its function, as a condition part owns its root, so the pointer is cleared
    // right after the delete.
    delete function_;
    function_ = nullptr;
    setParent(nullptr);
}

bool CAction::Copy(const CRuleObject* source) {
    auto* src = dynamic_cast<const CAction*>(source);
    if (!src) return false;
    if (src == this) return true;
    setEmpty();
    notFlag_ = src->notFlag_;
    setFunction(src->function_);
    return CRuleObject::Copy(source);
}

bool CAction::Equals(const CRuleObject* other) const {
    auto* o = dynamic_cast<const CAction*>(other);
    // Either function may be null, so the pointers go to the helper as they are instead of being
    // dereferenced here.
    return o && notFlag_ == o->notFlag_ && RuleChildrenEqual(function_, o->function_) && CRuleObject::Equals(other);
}

CString CAction::toString() const {
    return DumpFrame("CAction", this,
                     "NotFlag = " + FlagText(notFlag_) + "\r\n" + (function_ ? function_->toString() : CString()) +
                         CRuleObject::toString());
}

CActionPart::CActionPart() = default;
CActionPart::~CActionPart() = default;
CANONIX_DEFINE_COMMON(CActionPart, CRuleObject, "ActionPart")
CANONIX_DEFINE_CLONE(CActionPart)

bool CActionPart::addAction(const CAction* action) { return actions_.add(action, this) != nullptr; }

bool CActionPart::removeAction(const CAction* action) { return actions_.remove(action); }

void CActionPart::setEmpty() {
    actions_.clear();
    setParent(nullptr);
}

bool CActionPart::Copy(const CRuleObject* source) {
    auto* src = dynamic_cast<const CActionPart*>(source);
    if (!src) return false;
    if (src == this) return true;
    // Existing actions are dropped first, so the source's actions replace them and are not
    // appended.
    setEmpty();
    for (CAction* a : src->actions_.items()) addAction(a);
    return CRuleObject::Copy(source);
}

bool CActionPart::Equals(const CRuleObject* other) const {
    auto* o = dynamic_cast<const CActionPart*>(other);
    return o && actions_.equals(o->actions_) && CRuleObject::Equals(other);
}

CString CActionPart::toString() const { return DumpFrame("CActionPart", this, dumpAll(actions_) + CRuleObject::toString()); }
