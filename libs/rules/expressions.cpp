// Expressions, arguments, functions and operators: their fields, copies, comparisons and dumps, and
// the type and operator word tables.
#include "libs/rules/expressions.h"
#include "libs/rules/rule_internal.h"

using canonix::DumpFrame;
using canonix::FlagText;

// Works on a copy, so the caller's text stays as it was. Each space becomes one underscore and
// runs are not merged: "a  b" gives "a__b". Tabs and line breaks pass through.
CString RuleTextWithoutBlanks(const CString& text) {
    CString stored = text;
    stored.Replace(' ', '_');
    return stored;
}

// ---- CExpression -----------------------------------------------------------------------------------

CExpression::CExpression() = default;
CExpression::~CExpression() = default;
// The copy constructor defined here default-constructs the object and then runs Copy, so Copy and
// setEmpty must work on a fresh object. EmptyForImport calls setEmpty class by class up to the
// base, which is why a setEmpty need clear just its own class's fields.
CANONIX_DEFINE_COMMON(CExpression, CRuleObject, "Expression")

CRuleObject* CExpression::Clone() const { return nullptr; }

void CExpression::setName(const CString& name) { name_ = RuleTextWithoutBlanks(name); }

void CExpression::setEmpty() {
    name_.Empty();
    type_ = 0;
    setParent(nullptr);
}

// A null source, or one that is no expression, fails the cast and leaves the target as it was. The
// self test must come before setEmpty, which would wipe the fields about to be read. The derived
// classes' Copy methods follow the same steps and reach this one through their base call, which
// brings over name and type.
bool CExpression::Copy(const CRuleObject* source) {
    auto* src = dynamic_cast<const CExpression*>(source);
    if (!src) return false;
    if (src == this) return true;
    setEmpty();
    name_ = src->name_;
    type_ = src->type_;
    return CRuleObject::Copy(source);
}

bool CExpression::Equals(const CRuleObject* other) const {
    auto* o = dynamic_cast<const CExpression*>(other);
    if (!o || name_ != o->name_ || type_ != o->type_) return false;
    return CRuleObject::Equals(other);
}

CString CExpression::toString() const {
    return DumpFrame("CExpression", this, "Name = " + name_ + "\r\nType = not implemented yet\r\n" + CRuleObject::toString());
}

// ---- CConstant, CVariable --------------------------------------------------------------------------

CConstant::CConstant() = default;
CConstant::~CConstant() = default;
CANONIX_DEFINE_COMMON(CConstant, CExpression, "Constant")
CANONIX_DEFINE_CLONE(CConstant)

void CConstant::setValue(const CString& value) { value_ = RuleTextWithoutBlanks(value); }

// Name and type stay here: they belong to CExpression, whose own setEmpty clears them when Copy or
// EmptyForImport reaches the base class.
void CConstant::setEmpty() {
    value_.Empty();
    setParent(nullptr);
}

bool CConstant::Copy(const CRuleObject* source) {
    auto* src = dynamic_cast<const CConstant*>(source);
    if (!src) return false;
    if (src == this) return true;
    setEmpty();
    value_ = src->value_;
    return CExpression::Copy(source);
}

bool CConstant::Equals(const CRuleObject* other) const {
    auto* o = dynamic_cast<const CConstant*>(other);
    if (!o || value_ != o->value_) return false;
    return CExpression::Equals(other);
}

CString CConstant::toString() const {
    return DumpFrame("CConstant", this, "Value = " + value_ + "\r\n" + CExpression::toString());
}

CVariable::CVariable() = default;
CVariable::~CVariable() = default;
CANONIX_DEFINE_COMMON(CVariable, CExpression, "Variable")
CANONIX_DEFINE_CLONE(CVariable)

void CVariable::setReserved(const CString& reserved) { reserved_ = RuleTextWithoutBlanks(reserved); }

void CVariable::setEmpty() {
    reserved_.Empty();
    setParent(nullptr);
}

bool CVariable::Copy(const CRuleObject* source) {
    auto* src = dynamic_cast<const CVariable*>(source);
    if (!src) return false;
    if (src == this) return true;
    setEmpty();
    reserved_ = src->reserved_;
    return CExpression::Copy(source);
}

bool CVariable::Equals(const CRuleObject* other) const {
    auto* o = dynamic_cast<const CVariable*>(other);
    if (!o || reserved_ != o->reserved_) return false;
    return CExpression::Equals(other);
}

CString CVariable::toString() const {
    return DumpFrame("CVariable", this, "Reserved = " + reserved_ + "\r\n" + CExpression::toString());
}

// ---- CField ----------------------------------------------------------------------------------------

CField::CField() = default;
CField::~CField() { delete expression_; }
CANONIX_DEFINE_COMMON(CField, CExpression, "Field")
CANONIX_DEFINE_CLONE(CField)

void CField::setExpression(const CExpression* expression) { StoreRuleClone(expression_, expression, this); }

// The pointer is nulled because the object lives on: the destructor or the next setEmpty deletes
// expression_ again, which is harmless on null.
void CField::setEmpty() {
    delete expression_;
    expression_ = nullptr;
    setParent(nullptr);
}

// Without the self test, setEmpty would delete the very expression to be stored next. The
// expression goes through setExpression because a plain pointer assignment would leave two fields
// deleting one object.
bool CField::Copy(const CRuleObject* source) {
    auto* src = dynamic_cast<const CField*>(source);
    if (!src) return false;
    if (src == this) return true;
    setEmpty();
    setExpression(src->expression_);
    return CExpression::Copy(source);
}

// Either pointer can be null, so RuleChildrenEqual compares them; calling Equals through
// expression_ would fail on a field without an expression.
bool CField::Equals(const CRuleObject* other) const {
    auto* o = dynamic_cast<const CField*>(other);
    if (!o || !RuleChildrenEqual(expression_, o->expression_)) return false;
    return CExpression::Equals(other);
}

CString CField::toString() const {
    return DumpFrame("CField", this, (expression_ ? expression_->toString() : CString()) + CExpression::toString());
}

// ---- CArgument -------------------------------------------------------------------------------------

CArgument::CArgument() = default;
CArgument::~CArgument() = default;
CANONIX_DEFINE_COMMON(CArgument, CRuleObject, "Argument")
CANONIX_DEFINE_CLONE(CArgument)

void CArgument::setName(const CString& name) { name_ = RuleTextWithoutBlanks(name); }

bool CArgument::addExpression(const CExpression* expression) { return expressions_.add(expression, this) != nullptr; }

bool CArgument::removeExpression(const CExpression* expression) { return expressions_.remove(expression); }

void CArgument::setEmpty() {
    name_.Empty();
    isArray_ = false;
    expressions_.clear();
    setParent(nullptr);
}

// Emptying first keeps the source's expressions from being appended to those already held. They go
// through addExpression in order, which enters them for this argument and not for the source.
bool CArgument::Copy(const CRuleObject* source) {
    auto* src = dynamic_cast<const CArgument*>(source);
    if (!src) return false;
    if (src == this) return true;
    setEmpty();
    name_ = src->name_;
    isArray_ = src->isArray_;
    for (CExpression* e : src->expressions_.items()) addExpression(e);
    return CRuleObject::Copy(source);
}

bool CArgument::Equals(const CRuleObject* other) const {
    auto* o = dynamic_cast<const CArgument*>(other);
    if (!o || name_ != o->name_ || isArray_ != o->isArray_ || !expressions_.equals(o->expressions_)) return false;
    return CRuleObject::Equals(other);
}

CString CArgument::toString() const {
    CString body = "Name = " + name_ + "\r\nIsArray = " + FlagText(isArray_) + "\r\n";
    for (CExpression* e : expressions_.items()) body += e->toString();
    return DumpFrame("CArgument", this, body + CRuleObject::toString());
}

// ---- CFunction, COperator --------------------------------------------------------------------------

CFunction::CFunction() = default;
CFunction::~CFunction() = default;
CANONIX_DEFINE_COMMON(CFunction, CExpression, "Function")
CANONIX_DEFINE_CLONE(CFunction)

bool CFunction::addArgument(const CArgument* argument) { return arguments_.add(argument, this) != nullptr; }

bool CFunction::removeArgument(const CArgument* argument) { return arguments_.remove(argument); }

// The arity is a stored number, not the count of arguments_: adding or removing an argument leaves
// it alone, so it is reset, copied and compared separately.
void CFunction::setEmpty() {
    arity_ = 0;
    arguments_.clear();
    setParent(nullptr);
}

bool CFunction::Copy(const CRuleObject* source) {
    auto* src = dynamic_cast<const CFunction*>(source);
    if (!src) return false;
    if (src == this) return true;
    setEmpty();
    arity_ = src->arity_;
    for (CArgument* a : src->arguments_.items()) addArgument(a);
    return CExpression::Copy(source);
}

bool CFunction::Equals(const CRuleObject* other) const {
    auto* o = dynamic_cast<const CFunction*>(other);
    if (!o || arity_ != o->arity_ || !arguments_.equals(o->arguments_)) return false;
    return CExpression::Equals(other);
}

CString CFunction::toString() const {
    CString body = "Arity = not implemented yet\r\n";
    for (CArgument* a : arguments_.items()) body += a->toString();
    return DumpFrame("CFunction", this, body + CExpression::toString());
}

COperator::COperator() = default;
COperator::~COperator() = default;
CANONIX_DEFINE_COMMON(COperator, CFunction, "Operator")
CANONIX_DEFINE_CLONE(COperator)

void COperator::setEmpty() {
    // Zero is also the number of "plus", so an emptied or new operator reads as plus, not as
    // having no operator.
    operatorType_ = 0;
    setParent(nullptr);
}

// A plain CFunction is refused by the cast, whereas CFunction::Copy accepts an operator and takes
// its function part. The arity and arguments follow through the base call at the end.
bool COperator::Copy(const CRuleObject* source) {
    auto* src = dynamic_cast<const COperator*>(source);
    if (!src) return false;
    if (src == this) return true;
    setEmpty();
    operatorType_ = src->operatorType_;
    return CFunction::Copy(source);
}

bool COperator::Equals(const CRuleObject* other) const {
    auto* o = dynamic_cast<const COperator*>(other);
    if (!o || operatorType_ != o->operatorType_) return false;
    return CFunction::Equals(other);
}

CString COperator::toString() const {
    return DumpFrame("COperator", this, "OperatorType = not implemented yet\r\n" + CFunction::toString());
}

// ---- The word tables -------------------------------------------------------------------------------

namespace {

// The index of the word in the table plus `first`, or -1.
int numberOfWord(const CStringArray& words, const CString& word, int first) {
    // The comparison respects case and the first match wins. The type word "boolean" has index 1
    // and `first` is 1, giving 2; the operator word "eq" has index 3 and `first` is 0, giving 3.
    for (INT_PTR i = 0; i < words.GetSize(); ++i) {
        if (words.GetAt(i) == word) return static_cast<int>(i) + first;
    }
    return -1;
}

// Both ends are checked before GetAt. With the ten type words and `first` 1, number 10 gives index
// 9, "null"; 0 gives -1 and 11 gives 10, both outside, so the text is empty.
CString wordOfNumber(const CStringArray& words, int number, int first) {
    const int index = number - first;
    return index >= 0 && index < words.GetSize() ? words.GetAt(index) : CString();
}

}  // namespace

CTypesHelper* CTypesHelper::pInstance = nullptr;

CTypesHelper::CTypesHelper() {
    // The position fixes the number: index plus one, which leaves 0 for no type. A word added
    // anywhere but at the end renumbers those after it.
    for (const char* word : {"string", "boolean", "byte", "short", "char", "long", "int", "float", "double", "null"}) {
        words_.Add(word);
    }
}

CTypesHelper::~CTypesHelper() = default;

// Made on the first call and kept until DeleteInstance, after which the next call builds a new
// one. Pointers obtained before a deletion must not be used afterwards.
CTypesHelper* CTypesHelper::GetInstance() {
    if (!pInstance) pInstance = new CTypesHelper;
    return pInstance;
}

void CTypesHelper::DeleteInstance() {
    delete pInstance;
    pInstance = nullptr;
}

int CTypesHelper::GetType(CString word) const { return numberOfWord(words_, word, 1); }

CString CTypesHelper::GetType(int number) const { return wordOfNumber(words_, number, 1); }

COperatorsHelper* COperatorsHelper::pInstance = nullptr;

COperatorsHelper::COperatorsHelper() {
    // Index and number are the same here. The operator words of CTovexLanguage and CSRMLLanguage
    // list the operators in this same order, so the three lists must change together.
    for (const char* word : {"plus", "minus", "not", "eq", "neq", "lt", "lte", "gt", "gte", "add", "subtract", "multiply",
                             "divide", "remainder", "and", "or"}) {
        words_.Add(word);
    }
}

COperatorsHelper::~COperatorsHelper() = default;

COperatorsHelper* COperatorsHelper::GetInstance() {
    if (!pInstance) pInstance = new COperatorsHelper;
    return pInstance;
}

void COperatorsHelper::DeleteInstance() {
    delete pInstance;
    pInstance = nullptr;
}

// A result of 0 is a real operator, "plus", so a caller must test for a negative number to notice
// an unknown word.
int COperatorsHelper::GetOperator(CString word) const { return numberOfWord(words_, word, 0); }

CString COperatorsHelper::GetOperator(int number) const { return wordOfNumber(words_, number, 0); }
