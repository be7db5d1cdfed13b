// The SRML markup. A rule set is a "ruleset" element of "rule" elements: [a "priority" holding the
// level as an int "constant"], a "conditionPart" of object patterns ("simpleCondition",
// "notCondition": a class name, operand expressions, an optional object variable) and an
// "actionPart" of operations (modify, assert, assertobj, retract, bind, assignment).
//
// In the rules model a pattern is a CCondition whose first expression is a function named by the
// class, with one argument per operand and a CVariable reserved "ObjectVariable" for the object
// variable; an operator expression is a function named "unaryExp", "binaryExp" or "naryExp" with one
// argument holding a COperator, whose arguments are the operands.
//
// The loader goes by position where the saver writes in order, and checks that each element and
// attribute it needs is there: a missing one ends the load with a text naming it. It reads the
// levels the saver writes (a rule without one is at level 0); SRML carries no rules priorities, so
// they are not derived again.
#include "libs/rules/srml_markup.h"
#include "libs/rules/rule_internal.h"

using canonix::AppendElement;
using canonix::ChildAt;
using canonix::ChildElements;
using canonix::DecimalText;
using canonix::Named;
using canonix::ReadAttribute;
using canonix::ReadDecimal;
using canonix::WriteAttribute;

namespace {

// Shared by the two ways a condition part can be empty: no root at all, and a CAnd without
// members.
constexpr const char* kNoCondition = "conditionPart Must Have At Least One Condition Error While Exporting SRML";
constexpr const char* kNoAssertedExpression = "assertobj Must Have One Expression Error While Importing SRML";
constexpr const char* kNoBoundExpression = "bind Must Have One Expression Error While Importing SRML";

// An element without an attribute list counts as 0. The saver uses this count to tell whether a
// one-time attribute has been written already.
int attributeCount(CXMLElement* element) {
    CXMLAttributeList* attributes = element->getAttributes();
    return attributes ? static_cast<int>(attributes->GetSize()) : 0;
}

// The one expression of the function's argument at `index`, or null when it holds another count.
const CExpression* onlyExpression(const CFunction& function, int index) {
    // Null covers three cases at once: no such argument, an empty argument, and one with two or
    // more expressions. Callers need a single test before they use the result.
    const CArgument* argument = function.getArgument(index);
    return argument && argument->getExpressionsCount() == 1 ? argument->getExpression(0) : nullptr;
}

// These are the two operations that may stand inside modify and assert. A null function gives
// false.
bool isBindOrAssignment(const CFunction* function) {
    return function && (function->getName() == "bind" || function->getName() == "assignment");
}

// The operator words each wrapper takes, its fault texts and its operand count (0: one or more).
struct OperatorKind {
    // The same word names the wrapper function in the rules model and the element in SRML.
    const char* name;
    // The range from first to last is inclusive and indexes operatorWords_, so the numbers must
    // stay in step with that table.
    int first;
    int last;
    int operands;
    const char* notOneOperator;
    const char* outOfRange;
    const char* unknownWord;
};

// The ranges join without gap or overlap: 0 to 2, 3 to 8, 9 to 15. An operator number thus fits
// exactly one wrapper, and a number of 9 under binaryExp is refused.
constexpr OperatorKind kOperatorKinds[] = {
    {"unaryExp", 0, 2, 1, "unaryExp Must Have One Operator Argument Error While Exporting SRML",
     "unaryExp Operator Must Be One Of(plus, minus, not) Error While Exporting SRML",
     "unaryExp Operator Must Be One Of(plus, minus, not) Error While Importing SRML"},
    {"binaryExp", 3, 8, 2, "binaryExp Must Have One Operator Argument Error While Exporting SRML",
     "binaryExp Operator Must Be One Of(eq, neq, lt, lte, gt, gte) Error While Exporting SRML",
     "binaryExp Operator Must Be One Of(eq, neq, lt, lte, gt, gte) Error While Importing SRML"},
    {"naryExp", 9, 15, 0, "naryExp Must Have One Operator Argument Error While Exporting SRML",
     "naryExp Operator Must Be One Of(add, subtract, multiply, divide, remainder, and, or) Error While Exporting SRML",
     "naryExp Operator Must Be One Of(add, subtract, multiply, divide, remainder, and, or) Error While Importing SRML"},
};

// Null means the name is no operator wrapper. writeExpression and readExpression test for that
// first, which lets the two operator functions dereference the result unchecked.
const OperatorKind* operatorKind(const CString& name) {
    for (const OperatorKind& kind : kOperatorKinds) {
        if (name == kind.name) return &kind;
    }
    return nullptr;
}

}  // namespace

// ---- Saving ----------------------------------------------------------------------------------------

bool CSRMLSaver::fail(const char* text) {
    errors_.Add(text);
    return false;
}

bool CSRMLSaver::Save(CRuleSet& set, CXMLElement* root) {
    // The levels must be settled before a rule is written. SRML has no place for rules priorities,
    // so what they express reaches the file only through the level of each rule.
    set.AdjustPriorities();
    if (!set.getName().IsEmpty()) WriteAttribute(root, "name", set.getName());
    root->setName("ruleset");
    for (int i = 0; i < set.getRulesCount(); ++i) {
        // The first faulty rule ends the save. What was written before it stays under root, so on
        // false the tree is incomplete and should not be used.
        if (!writeRule(*set.getRule(i), root)) return false;
    }
    return true;
}

bool CSRMLSaver::writeRule(const CRule& rule, CXMLElement* root) {
    CXMLElement* element = AppendElement(root, "rule");
    // The attribute is written even for a rule without a label, with an empty text, because
    // readRule refuses a rule that has no name attribute.
    WriteAttribute(element, "name", rule.getRuleLabel() ? rule.getRuleLabel()->getName() : CString());
    if (rule.getPriority()) {
        // The level borrows the ordinary constant form: a temporary CConstant goes through
        // writeExpression, which adds the type word and the value. Level 10 becomes a constant of
        // value "10" inside the priority.
        CConstant level;
        level.setType(7);
        level.setValue(DecimalText(rule.getPriority()->getLevel()));
        if (!writeExpression(&level, AppendElement(element, "priority"))) return false;
    }
    // The condition part has to come before the action part, since the loader takes them by
    // position. If the first fails, the second is not attempted.
    return writeConditionPart(rule.getConditionPart(), element) && writeActionPart(rule.getActionPart(), element);
}

// SRML holds a flat list of patterns that must all match. A single condition or a CAnd of plain
// conditions fits that; a COr has no form here and is refused.
bool CSRMLSaver::writeConditionPart(const CConditionPart* part, CXMLElement* rule) {
    if (!part) return fail("NULL ConditionPart Error While Exporting SRML");
    CXMLElement* element = AppendElement(rule, "conditionPart");
    const CAndOrCondition* root = part->getAndOrCondition();
    if (!root) return fail(kNoCondition);
    if (auto* condition = dynamic_cast<const CCondition*>(root)) return writeCondition(*condition, element);
    if (dynamic_cast<const COr*>(root)) return fail("Oring Between Conditions Not Supported Error While Exporting SRML");
    if (auto* all = dynamic_cast<const CAnd*>(root)) {
        if (all->getAndOrConditionsCount() == 0) return fail(kNoCondition);
        for (int i = 0; i < all->getAndOrConditionsCount(); ++i) {
            // A member that is itself a group fails this cast, as the flat list cannot show
            // nesting.
            auto* member = dynamic_cast<const CCondition*>(all->getAndOrCondition(i));
            if (!member) return fail("Bad Condition Error While Exporting SRML");
            if (!writeCondition(*member, element)) return false;
        }
    }
    return true;
}

bool CSRMLSaver::writeCondition(const CCondition& condition, CXMLElement* parent) {
    // Negation has no attribute of its own in SRML; the element name carries it.
    const bool negated = condition.getNotFlag();
    CXMLElement* element = AppendElement(parent, negated ? "notCondition" : "simpleCondition");
    // A pattern is named by its first expression, which must be the function of its operands.
    auto* function = dynamic_cast<const CFunction*>(condition.getExpression(0));
    if (!function) return fail("The First Expression Of The Condition Is Not A Function Error While Exporting SRML");
    // The class name must be written before the operands. The object variable check in
    // writeExpression counts the attributes and expects this one to be there.
    WriteAttribute(element, "className", function->getName());
    for (int i = 0; i < function->getArgumentsCount(); ++i) {
        const CArgument* argument = function->getArgument(i);
        if (argument->getExpressionsCount() > 1) {
            return fail(negated ? "Bad Function For The Condition Error While Exporting SRML"
                                : "Bad Function Argument For The Condition Error While Exporting SRML");
        }
        // An empty argument writes nothing. A function whose three arguments hold 1, 0 and 1
        // expressions therefore gives two operand elements.
        if (argument->getExpressionsCount() == 1 && !writeExpression(argument->getExpression(0), element)) return false;
    }
    return true;
}

bool CSRMLSaver::writeActionPart(const CActionPart* part, CXMLElement* rule) {
    if (!part) return fail("NULL ActionPart Error While Exporting SRML");
    CXMLElement* element = AppendElement(rule, "actionPart");
    // A part without actions is valid and gives an empty actionPart, which readActionPart accepts
    // as well. An action without a function is a fault.
    for (int i = 0; i < part->getActionsCount(); ++i) {
        const CFunction* function = part->getAction(i)->getFunction();
        if (!function) return fail("NULL Function Error While Exporting SRML");
        if (!writeOperation(*function, element)) return false;
    }
    return true;
}

// The element is appended before its content is checked, so a refused operation leaves its element
// behind in the abandoned tree. modify and assert come back here for their inner operations,
// limited to bind and assignment, so operations nest one level deep.
bool CSRMLSaver::writeOperation(const CFunction& function, CXMLElement* parent) {
    const CString name = function.getName();
    if (name == "modify") return writeModify(function, AppendElement(parent, "modify"));
    if (name == "assert") return writeAssert(function, AppendElement(parent, "assert"));
    if (name == "bind") return writeBind(function, AppendElement(parent, "bind"));
    if (name == "assignment") return writeAssignment(function, AppendElement(parent, "assignment"));
    if (name == "assertobj") {
        CXMLElement* element = AppendElement(parent, "assertobj");
        const CExpression* expression = function.getArgumentsCount() == 1 ? onlyExpression(function, 0) : nullptr;
        if (!expression) return fail("assert Must Have One Expression Argument Error While Exporting SRML");
        return writeExpression(expression, element);
    }
    if (name == "retract") {
        CXMLElement* element = AppendElement(parent, "retract");
        const CExpression* expression = function.getArgumentsCount() == 1 ? onlyExpression(function, 0) : nullptr;
        if (!expression) return fail("retract Must Have One Variable Argument Error While Exporting SRML");
        // What to retract is named by a variable; a constant, field or function in its place is
        // refused.
        auto* variable = dynamic_cast<const CVariable*>(expression);
        if (!variable) return fail("First Argument To retract Function Is Not A Variable While Exporting SRML");
        WriteAttribute(AppendElement(element, "variable"), "name", variable->getName());
        return true;
    }
    return fail("Unsupported Function Error While Exporting SRML");
}

bool CSRMLSaver::writeModify(const CFunction& function, CXMLElement* element) {
    // The first argument names the object and at least one change must follow it. A variable with
    // two assignments has three arguments and gives three children: variable, assignment,
    // assignment.
    if (function.getArgumentsCount() < 2) return fail("modify Function Has Less Than Two Arguments Error While Exporting SRML");
    const CExpression* target = onlyExpression(function, 0);
    if (!target) return fail("modify Function Has Too Many Arguments Error While Exporting SRML");
    auto* variable = dynamic_cast<const CVariable*>(target);
    if (!variable) return fail("First Argument To modify Function Is Not A Variable While Exporting SRML");
    WriteAttribute(AppendElement(element, "variable"), "name", variable->getName());
    for (int i = 1; i < function.getArgumentsCount(); ++i) {
        const CExpression* expression = onlyExpression(function, i);
        if (!expression) return fail("Argument To modify Has More Than One Expression Error While Exporting SRML");
        auto* operation = dynamic_cast<const CFunction*>(expression);
        if (!operation) return fail("Argument To modify Is Not A Function Error While Exporting SRML");
        // This test keeps a modify from holding another modify, an assert or a retract, which
        // writeOperation by itself would accept.
        if (!isBindOrAssignment(operation)) return fail("Bad Function Argument To modify Error While Exporting SRML");
        if (!writeOperation(*operation, element)) return false;
    }
    return true;
}

bool CSRMLSaver::writeAssert(const CFunction& function, CXMLElement* element) {
    for (int i = 0; i < function.getArgumentsCount(); ++i) {
        const CExpression* expression = onlyExpression(function, i);
        if (!expression) return fail("Argument To assert Has More Than One Expression Error While Exporting SRML");
        if (auto* operation = dynamic_cast<const CFunction*>(expression)) {
            if (!isBindOrAssignment(operation)) return fail("Bad Function Argument To assert Error While Exporting SRML");
            if (!writeOperation(*operation, element)) return false;
        } else if (auto* variable = dynamic_cast<const CVariable*>(expression)) {
            // The class name is the element's one attribute, so a count above 0 means a variable
            // was already seen. A second variable is refused instead of replacing the first. Inner
            // operations write to their own elements and do not disturb the count.
            if (attributeCount(element) > 0 || variable->getName().IsEmpty()) return fail("Bad ClassName Error While Exporting SRML");
            WriteAttribute(element, "className", variable->getName());
        } else {
            return fail("Bad Argument To assert, Expecting Variable Error While Exporting SRML");
        }
    }
    return true;
}

bool CSRMLSaver::writeBind(const CFunction& function, CXMLElement* element) {
    if (function.getArgumentsCount() != 2) return fail("bind Must Have Two Expression Argument Error While Exporting SRML");
    const CExpression* value = onlyExpression(function, 0);
    if (!value) return fail("bind Must Have One Expression In Its First Argument Error While Exporting SRML");
    // When the second argument does not hold exactly one expression, onlyExpression gives null and
    // the cast passes null on, so the one test below covers a wrong count and a wrong class.
    auto* variable = dynamic_cast<const CVariable*>(onlyExpression(function, 1));
    if (!variable) return fail("bind Must Have One Variable In Its Second Argument Error While Exporting SRML");
    if (variable->getName().IsEmpty()) return fail("Variable Argument To bind Can't Have An Empty Name Error While Exporting SRML");
    // In the model the value is the first argument and the variable the second. In SRML the
    // variable turns into the name attribute and the value into the child, so the order is lost
    // here and readOperation has to restore it.
    WriteAttribute(element, "name", variable->getName());
    return writeExpression(value, element);
}

bool CSRMLSaver::writeAssignment(const CFunction& function, CXMLElement* element) {
    // Testing the argument count first means a third argument is refused and not silently dropped.
    const CExpression* target = function.getArgumentsCount() == 2 ? onlyExpression(function, 0) : nullptr;
    const CExpression* value = function.getArgumentsCount() == 2 ? onlyExpression(function, 1) : nullptr;
    if (!target || !value) return fail("assignment Must Have Two Arguments Error While Exporting SRML");
    if (auto* field = dynamic_cast<const CField*>(target)) {
        CXMLElement* written = AppendElement(element, "field");
        WriteAttribute(written, "name", field->getName());
        if (field->getExpression() && !writeExpression(field->getExpression(), written)) return false;
    } else {
        // A target that is not a field is written as a variable under its own name, whatever its
        // class.
        WriteAttribute(AppendElement(element, "variable"), "name", target->getName());
    }
    // The value comes after the target, since the loader reads child 0 as the target and child 1
    // as the value.
    return writeExpression(value, element);
}

// The class of the expression picks its element, and fields and operators recurse for what they
// hold. A null expression fails every cast and ends in the fault at the bottom.
bool CSRMLSaver::writeExpression(const CExpression* expression, CXMLElement* parent) {
    if (auto* constant = dynamic_cast<const CConstant*>(expression)) {
        // Type numbers outside the table (negative ones included) have no word.
        if (constant->getType() < 0 || constant->getType() >= typeWords_.GetSize()) {
            return fail("Bad Type For constant Error While Exporting SRML");
        }
        CXMLElement* element = AppendElement(parent, "constant");
        WriteAttribute(element, "type", typeWords_.GetAt(constant->getType()));
        WriteAttribute(element, "value", constant->getValue());
        return true;
    }
    if (auto* variable = dynamic_cast<const CVariable*>(expression)) {
        // An object variable is no operand: it becomes an attribute of the pattern itself, so it
        // has to be sorted out before the ordinary variable below.
        if (variable->getReserved() == "ObjectVariable") {
            // The pattern holds className when its operands are written, a count of 1. The first
            // object variable raises it to 2, so a second one is refused. Anywhere but directly in
            // a pattern, such as inside a field or an operator, the parent's name fails the test.
            if (!(Named(parent, "simpleCondition") || Named(parent, "notCondition")) || attributeCount(parent) >= 2 ||
                variable->getName().IsEmpty()) {
                return fail("Bad ObjectVariable Error While Exporting SRML");
            }
            WriteAttribute(parent, "objectVariable", variable->getName());
            return true;
        }
        WriteAttribute(AppendElement(parent, "variable"), "name", variable->getName());
        return true;
    }
    if (auto* field = dynamic_cast<const CField*>(expression)) {
        CXMLElement* element = AppendElement(parent, "field");
        WriteAttribute(element, "name", field->getName());
        return !field->getExpression() || writeExpression(field->getExpression(), element);
    }
    if (auto* function = dynamic_cast<const CFunction*>(expression)) {
        // A function that is no operator wrapper is written by name alone, as a variable, and so
        // is read back as a CVariable.
        if (operatorKind(function->getName())) return writeOperatorExpression(*function, parent);
        WriteAttribute(AppendElement(parent, "variable"), "name", function->getName());
        return true;
    }
    return fail("Unsupported expression Error While Exporting SRML");
}

// The model has two layers: the wrapper function holds one argument with the COperator, and the
// operator's own arguments are the operands. SRML folds both into one element, named by the
// wrapper, with the operator as an attribute.
bool CSRMLSaver::writeOperatorExpression(const CFunction& wrapper, CXMLElement* parent) {
    const OperatorKind& kind = *operatorKind(wrapper.getName());
    auto* op = wrapper.getArgumentsCount() == 1 ? dynamic_cast<const COperator*>(onlyExpression(wrapper, 0)) : nullptr;
    if (!op) return fail(kind.notOneOperator);
    const int number = op->getOperatorType();
    // The number must lie in the wrapper's own range; this also keeps it within the part of
    // operatorWords_ the table covers before it is used as an index.
    if (number < kind.first || number > kind.last) return fail(kind.outOfRange);
    const int count = op->getArgumentsCount();
    if (kind.operands == 1) {
        if (count != 1) return fail("unaryExp Must Have One Argument Error While Exporting SRML");
        // The operand checks run before the element is created and let the last loop use
        // onlyExpression without testing for null.
        if (!onlyExpression(*op, 0)) return fail("unaryExp Must Have One expression In Its Argument Error While Exporting SRML");
    } else if (kind.operands == 2) {
        if (count != 2) return fail("binaryExp Must Have Two Arguments Error While Exporting SRML");
        if (!onlyExpression(*op, 0)) return fail("binaryExp Must Have One expression In Each Argument Error While Exporting SRML");
        if (!onlyExpression(*op, 1)) return fail("binaryExp Must Have One Expression In Each Argument Error While Exporting SRML");
    } else {
        // There is no upper limit here: an naryExp with one operand is accepted, and so is one
        // with ten.
        if (count < 1) return fail("naryExp Operator Must Have At Least One Argument Error While Exporting SRML");
        for (int i = 0; i < count; ++i) {
            if (!onlyExpression(*op, i)) {
                return fail("naryExp Operator Must Have Only One expression In Each Of Its Arguments Error While Exporting SRML");
            }
        }
    }
    CXMLElement* element = AppendElement(parent, kind.name);
    WriteAttribute(element, "operator", operatorWords_.GetAt(number));
    for (int i = 0; i < count; ++i) {
        // Operands may be operator expressions themselves, so a nested formula is written by
        // recursion, with the operands in argument order.
        if (!writeExpression(onlyExpression(*op, i), element)) return false;
    }
    return true;
}

// ---- Loading ---------------------------------------------------------------------------------------

bool CSRMLLoader::fail(const char* text) {
    errors_.Add(text);
    return false;
}

// A null expression still adds an argument, an empty one, so the arguments after it keep their
// positions. The argument is a local that ends with this call, so addArgument must not hold on to
// its address.
void CSRMLLoader::addArgumentWith(CFunction& function, const CExpression* expression) {
    CArgument argument;
    if (expression) argument.addExpression(expression);
    function.addArgument(&argument);
}

// The caller owns the returned set. On a fault the result is null, the partly filled set is freed
// by its unique_ptr and the text is in errors_.
CRuleSet* CSRMLLoader::Load(CXMLElement* root) {
    auto set = std::make_unique<CRuleSet>();
    CString name;
    if (ReadAttribute(root, "name", &name)) set->setName(name);
    // Every child is read as a rule without looking at its element name; another kind of element
    // fails on what a rule needs.
    for (CXMLElement* rule : ChildElements(root)) {
        if (!readRule(rule, *set)) return nullptr;
    }
    return set.release();
}

bool CSRMLLoader::readRule(CXMLElement* element, CRuleSet& set) {
    CString name;
    if (!ReadAttribute(element, "name", &name)) return fail("rule Must Have A name Error While Importing SRML");
    CRule rule;
    CRuleLabel label;
    label.setName(name);
    rule.setRuleLabel(&label);
    // Every rule of a loaded set has a priority: level 0 unless the file gives one.
    CPriority none;
    rule.setPriority(&none);
    const std::vector<CXMLElement*> parts = ChildElements(element);
    size_t first = 0;
    // With two children the parts start at 0, with three at 1. The first of three is stepped over
    // even when it is neither a priority nor a constant, and the rule then stays at level 0.
    if (parts.size() == 3) {
        // The level: a "priority" holding an int constant, or that constant alone.
        CXMLElement* constant = Named(parts[0], "priority") ? ChildAt(parts[0], 0) : Named(parts[0], "constant") ? parts[0] : nullptr;
        CString level;
        // A priority element must yield a value, while a bare constant without one is tolerated
        // and leaves level 0 in place.
        if (Named(parts[0], "priority") && !ReadAttribute(constant, "value", &level)) {
            return fail("priority Must Have A constant Error While Importing SRML");
        }
        if (constant && ReadAttribute(constant, "value", &level)) {
            CPriority priority;
            priority.setLevel(ReadDecimal(level));
            rule.setPriority(&priority);
        }
        first = 1;
    }
    // This guards the two index accesses below. For three children the needed count is 1 + 2 = 3
    // and is met, so the fault is for rules with fewer than two children.
    if (parts.size() < first + 2) return fail("rule Must Have A conditionPart And An actionPart Error While Importing SRML");
    if (!readConditionPart(parts[first], rule) || !readActionPart(parts[first + 1], rule)) return false;
    // The rule joins the set last, once both parts have been read, so a faulty rule never enters
    // it. The rule and its label are locals here, which addRule must not keep by address.
    set.addRule(&rule);
    return true;
}

bool CSRMLLoader::readConditionPart(CXMLElement* element, CRule& rule) {
    const std::vector<CXMLElement*> patterns = ChildElements(element);
    if (patterns.empty()) return fail("conditionPart Must Have At Least One Condition Error While Importing SRML");
    CConditionPart part;
    CAnd all;
    for (CXMLElement* pattern : patterns) {
        std::unique_ptr<CCondition> condition = readCondition(pattern);
        if (!condition) return false;
        // A lone pattern becomes the root directly, and two or more are gathered under a CAnd.
        // These are the two shapes writeConditionPart accepts, so a loaded rule can be saved
        // again.
        if (patterns.size() == 1) part.setAndOrCondition(condition.get());
        else all.addAndOrCondition(condition.get());
    }
    // The group is handed over after the loop, when its members are complete, so the result does
    // not depend on whether the part sees later additions.
    if (patterns.size() > 1) part.setAndOrCondition(&all);
    rule.setConditionPart(&part);
    return true;
}

std::unique_ptr<CCondition> CSRMLLoader::readCondition(CXMLElement* element) {
    CString className;
    // The name becomes that of the function at the head of the condition, which writeCondition
    // looks for when saving. Without it there would be nothing to identify the pattern.
    if (!ReadAttribute(element, "className", &className)) {
        fail("Condition Must Have A className Error While Importing SRML");
        return nullptr;
    }
    auto condition = std::make_unique<CCondition>();
    // The one name that gives a plain pattern is simpleCondition; an element of any other name is
    // read as negated.
    condition->setNotFlag(!Named(element, "simpleCondition"));
    CFunction function;
    function.setName(className);
    for (CXMLElement* operand : ChildElements(element)) {
        std::unique_ptr<CExpression> expression;
        if (!readExpression(operand, &expression)) return nullptr;
        // An operand of an unknown element gives no expression but still fills its place with an
        // empty argument.
        addArgumentWith(function, expression.get());
    }
    // The object variable is appended after the operands. The reserved word is what tells it from
    // an ordinary variable on saving, so it must match the text tested in writeExpression.
    CString objectVariable;
    if (ReadAttribute(element, "objectVariable", &objectVariable)) {
        CVariable variable;
        variable.setName(objectVariable);
        variable.setReserved("ObjectVariable");
        addArgumentWith(function, &variable);
    }
    // The object variable counts towards the arity: two operands and an objectVariable attribute
    // give 3. The arity has to be set after the last argument is added.
    function.setArity(function.getArgumentsCount());
    condition->addExpression(&function);
    return condition;
}

bool CSRMLLoader::readActionPart(CXMLElement* element, CRule& rule) {
    CActionPart part;
    for (CXMLElement* operation : ChildElements(element)) {
        std::unique_ptr<CFunction> function;
        if (!readOperation(operation, &function)) return false;
        CAction action;
        // The function may be null here, when the operation's name was not recognised; the action
        // is still added, so the number of actions equals the number of operation elements.
        action.setFunction(function.get());
        part.addAction(&action);
    }
    rule.setActionPart(&part);
    return true;
}

// Returns false for a fault, with its text recorded. True with a null result means the element
// name is no known operation, so callers must check the result before relying on it.
bool CSRMLLoader::readOperation(CXMLElement* element, std::unique_ptr<CFunction>* result) {
    const CString name = element->getName();
    const std::vector<CXMLElement*> children = ChildElements(element);
    auto function = std::make_unique<CFunction>();
    function->setName(name);
    // The bind or assignment an argument of modify or assert holds.
    auto nestedOperation = [&](CXMLElement* child) {
        std::unique_ptr<CFunction> nested;
        // A child that is neither bind nor assignment is not read and leaves an empty argument.
        // The recursion goes no deeper than one step, as those two operations read expressions and
        // not operations.
        if ((Named(child, "assignment") || Named(child, "bind")) && !readOperation(child, &nested)) return false;
        addArgumentWith(*function, nested.get());
        return true;
    };
    if (name == "modify") {
        CString target;
        // The first child is taken by position and its name attribute is what matters; its element
        // name is not tested.
        if (!ReadAttribute(ChildAt(element, 0), "name", &target)) return fail("modify Must Have A variable Error While Importing SRML");
        CVariable variable;
        variable.setName(target);
        addArgumentWith(*function, &variable);
        for (size_t i = 1; i < children.size(); ++i) {
            if (!nestedOperation(children[i])) return false;
        }
        // One argument was added per child, the variable included, so the child count is the
        // argument count: a variable and two assignments give 3.
        function->setArity(static_cast<int>(children.size()));
    } else if (name == "assert") {
        for (CXMLElement* child : children) {
            if (!nestedOperation(child)) return false;
        }
        // The class name follows the operations in the argument list, wherever it stood before
        // saving. writeAssert finds it by its class CVariable and not by position.
        CString className;
        if (ReadAttribute(element, "className", &className)) {
            CVariable variable;
            variable.setName(className);
            variable.setReserved("ClassName");
            addArgumentWith(*function, &variable);
        }
        if (!children.empty()) function->setArity(function->getArgumentsCount());
    } else if (name == "assertobj") {
        if (children.empty()) return fail(kNoAssertedExpression);
        std::unique_ptr<CExpression> expression;
        if (!readExpression(children[0], &expression)) return false;
        // readExpression succeeds with a null result for an element it does not know, so success
        // alone does not prove that there is an expression.
        if (!expression) return fail(kNoAssertedExpression);
        addArgumentWith(*function, expression.get());
    } else if (name == "retract") {
        CString target;
        if (!ReadAttribute(ChildAt(element, 0), "name", &target)) return fail("retract Must Have A variable Error While Importing SRML");
        CVariable variable;
        variable.setName(target);
        addArgumentWith(*function, &variable);
    } else if (name == "bind") {
        CString bound;
        if (!ReadAttribute(element, "name", &bound)) return fail("bind Must Have A name Error While Importing SRML");
        std::unique_ptr<CExpression> value;
        if (children.empty()) return fail(kNoBoundExpression);
        if (!readExpression(children[0], &value)) return false;
        if (!value) return fail(kNoBoundExpression);
        // The value goes in first and the bound variable second, the order writeBind expects;
        // swapping them would make the saver refuse the function.
        addArgumentWith(*function, value.get());
        CVariable variable;
        variable.setName(bound);
        addArgumentWith(*function, &variable);
    } else if (name == "assignment") {
        if (children.size() < 2) return fail("assignment Must Have Two Children Error While Importing SRML");
        std::unique_ptr<CExpression> target;
        std::unique_ptr<CExpression> value;
        // A target must be a variable or a field. Another element is left unread, and its null
        // becomes an empty argument.
        if ((Named(children[0], "variable") || Named(children[0], "field")) && !readExpression(children[0], &target)) return false;
        if (!readExpression(children[1], &value)) return false;
        // Both arguments are added even when null. An unread target thus stays at index 0 as an
        // empty argument, and the value is still found at index 1.
        addArgumentWith(*function, target.get());
        addArgumentWith(*function, value.get());
        function->setArity(2);
    } else {
        return true;  // an action without function
    }
    *result = std::move(function);
    return true;
}

// Has the same contract as readOperation: false is a recorded fault, and true with a null result
// means an element of no known kind. Operands and fields recurse through here.
bool CSRMLLoader::readExpression(CXMLElement* element, std::unique_ptr<CExpression>* result) {
    CString text;
    if (Named(element, "constant")) {
        auto constant = std::make_unique<CConstant>();
        if (ReadAttribute(element, "type", &text)) {
            // "unknown" and words outside the table leave the type unset.
            for (int number = 1; number < typeWords_.GetSize(); ++number) {
                if (typeWords_.GetAt(number) == text) constant->setType(number);
            }
        }
        if (ReadAttribute(element, "value", &text)) constant->setValue(text);
        *result = std::move(constant);
    } else if (Named(element, "variable")) {
        if (!ReadAttribute(element, "name", &text)) return fail("variable Must Have A name Error While Importing SRML");
        auto variable = std::make_unique<CVariable>();
        variable->setName(text);
        *result = std::move(variable);
    } else if (Named(element, "field")) {
        if (!ReadAttribute(element, "name", &text)) return fail("field Must Have A name Error While Importing SRML");
        auto field = std::make_unique<CField>();
        field->setName(text);
        // A field holds at most one inner expression, so just the first child is read. An unknown
        // inner element sets a null expression, which the saver treats as none.
        if (CXMLElement* inner = ChildAt(element, 0)) {
            std::unique_ptr<CExpression> expression;
            if (!readExpression(inner, &expression)) return false;
            field->setExpression(expression.get());
        }
        *result = std::move(field);
    } else if (operatorKind(element->getName())) {
        // The element name was found in the table just now, which is what readOperatorExpression
        // relies on.
        return readOperatorExpression(element, result);
    }
    return true;
}

bool CSRMLLoader::readOperatorExpression(CXMLElement* element, std::unique_ptr<CExpression>* result) {
    const OperatorKind& kind = *operatorKind(element->getName());
    const std::vector<CXMLElement*> operands = ChildElements(element);
    // For unary and binary wrappers the count is fixed, and children beyond it are ignored: a
    // binaryExp with three children reads two. For naryExp it is the number of children, so an
    // empty one gives 0 and is refused by the next test.
    const size_t count = kind.operands == 0 ? operands.size() : static_cast<size_t>(kind.operands);
    if (operands.size() < count || count == 0) {
        CString text = CString(kind.name) + " Is Missing Operands Error While Importing SRML";
        errors_.Add(text);
        return false;
    }
    // A word outside the kind's list would be written back as another operator: it is refused.
    CString word;
    int number = -1;
    // The number stays at -1 if the attribute is absent or its word lies outside this wrapper's
    // range, so one test covers both. The search is limited to first through last and so accepts
    // no operator of another kind.
    if (ReadAttribute(element, "operator", &word)) {
        for (int n = kind.first; n <= kind.last; ++n) {
            if (operatorWords_.GetAt(n) == word) number = n;
        }
    }
    if (number < 0) {
        errors_.Add(CString(kind.unknownWord));
        return false;
    }
    COperator op;
    // The name keeps the word for display and matching by name; the saver goes by the number.
    op.setName(word);
    op.setOperatorType(number);
    for (size_t i = 0; i < count; ++i) {
        std::unique_ptr<CExpression> operand;
        if (!readExpression(operands[i], &operand)) return false;
        // The operator is passed as a function, and each operand gets an argument of its own, the
        // shape writeOperatorExpression checks for with onlyExpression.
        addArgumentWith(op, operand.get());
    }
    op.setArity(static_cast<int>(count));
    auto wrapper = std::make_unique<CFunction>();
    wrapper->setName(kind.name);
    wrapper->setArity(1);
    // The operator becomes the wrapper's single argument once its operands are complete. It is a
    // local, so the argument must take it over before this function returns.
    addArgumentWith(*wrapper, &op);
    *result = std::move(wrapper);
    return true;
}
