// The Tovex markup. A rule set is a "clp" element: ["clpname"], one "erule" per rule (label, head of
// actions, optional body of conditions), one "erule" labelled "emptyLabel" with the predicate
// "overrides" per rules priority, one "mutex" per mutex. Functions are predicates and terms with
// argument lists; a term's name is an operator's word for an operator.
//
// The loader goes by position, as the saver writes, and checks that each element and attribute it
// needs is there: a missing one ends the load with a text naming it. What the saver leaves out (an
// argument list of a function without arguments, a body without conditions) is simply absent.
#include "libs/rules/tovex_markup.h"
#include "libs/rules/rule_internal.h"

using canonix::AppendElement;
using canonix::ChildAt;
using canonix::ChildElements;
using canonix::DecimalText;
using canonix::HasNamedLabel;
using canonix::Named;
using canonix::ReadAttribute;
using canonix::ReadDecimal;
using canonix::WriteAttribute;

namespace {

// Shared by the literals of the head and of the body, so a missing predicate gives the same text
// in both places. The tests compare these texts in full.
constexpr const char* kNoPredicateName = "predicate Must Have A Name Error While Importing Tovex";
// One text for two faults: an "overrides" literal that lacks two named terms, and names that
// belong to no loaded rule.
constexpr const char* kPriorityNotRead = "Can't Import Priority Error While Importing Tovex";

// An arity of 0 is left out, so names that are not calls, such as labels and constants, get no
// arity attribute. A function whose arity is 0 is written the same way.
void writeArity(CXMLElement* element, int arity) {
    if (arity != 0) WriteAttribute(element, "arity", DecimalText(arity));
}

void readArity(CXMLElement* element, CFunction* function) {
    CString arity;
    // Without the attribute the function keeps the arity it was created with; the number of
    // arguments is not consulted.
    if (ReadAttribute(element, "arity", &arity)) function->setArity(ReadDecimal(arity));
}

// The operator number of a comparison word (3 to 8), or -1.
int comparisonNumber(const CStringArray& words, const CString& name) {
    // The second bound keeps the search inside a table shorter than nine words. Words outside 3 to
    // 8 are not looked at: a word at index 9 gives -1, and its term is loaded as a plain function.
    for (int number = 3; number <= 8 && number < words.GetSize(); ++number) {
        if (words.GetAt(number) == name) return number;
    }
    return -1;
}

}  // namespace

// ---- Saving ----------------------------------------------------------------------------------------

bool CTovexSaver::fail(const char* text) {
    // The return value is constant, so a caller can add the text and leave in one statement.
    // Callers further up just pass the false on, which keeps it to one text per fault.
    errors_.Add(text);
    return false;
}

// Fills the given root and stops at the first fault, leaving the tree partly built; after false
// the tree must not be used. The order matters to the loader: clpname counts only as the first
// child, and the mutexes come last because everything from the first mutex on is read as one.
bool CTovexSaver::Save(CRuleSet& set, CXMLElement* root) {
    // This works on the caller's set, which is why the set is not const here while the writers
    // below take const references.
    set.AdjustPriorities();
    root->setName("clp");
    // A set without a name gets no clpname element. The loader notices this because the first
    // child is then something else.
    if (!set.getName().IsEmpty() && !writeLabel(set.getName(), root, "clpname")) return false;
    for (int i = 0; i < set.getRulesCount(); ++i) {
        if (!writeRule(*set.getRule(i), root)) return false;
    }
    for (int i = 0; i < set.getRulesPrioritysCount(); ++i) {
        if (!writePriority(*set.getRulesPriority(i), root)) return false;
    }
    for (int i = 0; i < set.getMutexsCount(); ++i) {
        if (!writeMutex(*set.getMutex(i), root)) return false;
    }
    return true;
}

// A label is a term without arity or arguments inside the holder element, so "r1" becomes
// rulelabel, functerm, lfunction. readLabelName walks the same two steps down.
bool CTovexSaver::writeLabel(const CString& name, CXMLElement* parent, const char* elementName) {
    return writeTerm(name, 0, nullptr, AppendElement(parent, elementName));
}

// Label, head and body are appended in this order because the loader tells them apart by position.
// The checks are mixed with the writing, so a refused rule can leave an unfinished erule in the
// tree.
bool CTovexSaver::writeRule(const CRule& rule, CXMLElement* root) {
    CXMLElement* erule = AppendElement(root, "erule");
    if (!HasNamedLabel(&rule)) return fail("erule Must Have A Valid Name Error While Exporting Tovex");
    if (!writeLabel(rule.getRuleLabel()->getName(), erule, "rulelabel")) return false;
    if (!rule.getActionPart()) return fail("Missing head Error While Exporting Tovex");
    if (!writeHead(*rule.getActionPart(), erule)) return false;
    // The condition part itself is required, even for a rule without conditions; what may be
    // missing is the condition inside it. The loader therefore sets a condition part on each rule
    // it reads.
    if (!rule.getConditionPart()) return fail("Missing ConditionPart Error While Exporting Tovex");
    const CAndOrCondition* condition = rule.getConditionPart()->getAndOrCondition();
    // No condition means no body element, which keeps the erule at two parts, label and head.
    if (!condition) return true;
    // Checked before the body element is appended, since writeCondition knows only these three
    // kinds.
    if (!dynamic_cast<const CCondition*>(condition) && !dynamic_cast<const CAnd*>(condition) && !dynamic_cast<const COr*>(condition)) {
        return fail("Null fcliteralandborb Error While Exporting Tovex");
    }
    return writeCondition(condition, AppendElement(erule, "body"));
}

bool CTovexSaver::writeHead(const CActionPart& actions, CXMLElement* parent) {
    CXMLElement* head = AppendElement(parent, "head");
    const int count = actions.getActionsCount();
    if (count == 0) return fail("head Must Have At Least One Action Error While Exporting Tovex");
    // One action stands directly in the head; two or more go into an andh. The wrapper is needed
    // because the loader looks only at the head's first child: without it, the second of two
    // literals would be ignored.
    CXMLElement* holder = count == 1 ? head : AppendElement(head, "andh");
    for (int i = 0; i < count; ++i) {
        if (!writeLiteral(*actions.getAction(i), holder)) return false;
    }
    return true;
}

bool CTovexSaver::writeLiteral(const CAction& action, CXMLElement* parent) {
    if (!action.getFunction()) return fail("NULL Function Error While Exporting Tovex");
    CXMLElement* literal = AppendElement(parent, "cliteral");
    // The attribute is written only for a negated action. The loader takes a missing cneg as not
    // negated, so nothing is lost.
    if (action.getNotFlag()) WriteAttribute(literal, "cneg", "yes");
    return writePredicate(*action.getFunction(), literal);
}

// Walks the condition tree and calls itself for the members of And and Or. Each call appends to
// the parent it is given, so the nesting of the elements follows the nesting of the conditions.
bool CTovexSaver::writeCondition(const CAndOrCondition* condition, CXMLElement* parent) {
    if (auto* leaf = dynamic_cast<const CCondition*>(condition)) {
        // A condition without an expression writes nothing and is no fault. As a rule's whole
        // condition it leaves an empty body, which the loader accepts as no condition.
        if (leaf->getExpressionsCount() == 0) return true;
        auto* function = dynamic_cast<const CFunction*>(leaf->getExpression(0));
        if (!function) return fail("fcliteral Must Have Only One Function Error While Exporting Tovex");
        CXMLElement* literal = AppendElement(parent, "fcliteral");
        if (leaf->getNotFlag()) WriteAttribute(literal, "cneg", "yes");
        return writePredicate(*function, literal);
    }
    if (auto* all = dynamic_cast<const CAnd*>(condition)) {
        const int count = all->getAndOrConditionsCount();
        // A group of one plain condition is written without its andb, and so loads as the
        // condition alone. This holds only for a plain condition: an And whose one member is
        // another And or an Or goes on to the check below and is refused.
        if (count == 1 && dynamic_cast<const CCondition*>(all->getAndOrCondition(0))) {
            return writeCondition(all->getAndOrCondition(0), parent);
        }
        if (count < 2) return fail("andb Must Have At Least Two fliteralandborb Children Error While Exporting Tovex");
        CXMLElement* andb = AppendElement(parent, "andb");
        for (int i = 0; i < count; ++i) {
            if (!writeCondition(all->getAndOrCondition(i), andb)) return false;
        }
        return true;
    }
    if (auto* any = dynamic_cast<const COr*>(condition)) {
        const int count = any->getAndOrConditionsCount();
        // An Or gets no such shortcut: one member is refused even when it is a plain condition.
        if (count < 2) return fail("orb Must Have At Least Two fliteralandborb Children Error While Exporting Tovex");
        CXMLElement* orb = AppendElement(parent, "orb");
        for (int i = 0; i < count; ++i) {
            if (!writeCondition(any->getAndOrCondition(i), orb)) return false;
        }
        return true;
    }
    // Reached by a null member too, since dynamic_cast turns a null pointer into null and none of
    // the branches above is taken.
    return fail("Unsupported fcliteralandborb Error While Exporting Tovex");
}

// Puts the predicate first and the argument list second under the literal, the two places where
// readCall looks for them. A function without arguments gets no list.
bool CTovexSaver::writePredicate(const CFunction& function, CXMLElement* literal) {
    if (function.getName().IsEmpty()) return fail("predicate Must Have A NonEmpty Name Error While Exporting Tovex");
    CXMLElement* predicate = AppendElement(literal, "predicate");
    WriteAttribute(predicate, "name", function.getName());
    writeArity(predicate, function.getArity());
    return function.getArgumentsCount() == 0 || writeArguments(function, literal);
}

// One child per argument, in order. Calls nested in the arguments go through writeTerm, which
// comes back here for their own arguments, so depth is bounded only by the set.
bool CTovexSaver::writeArguments(const CFunction& function, CXMLElement* parent) {
    CXMLElement* list = AppendElement(parent, "largslist");
    for (int i = 0; i < function.getArgumentsCount(); ++i) {
        const CArgument* argument = function.getArgument(i);
        // The list has no element for an argument itself, only for its expression. With none or
        // two, the loader could not tell where one argument ends and the next begins.
        if (argument->getExpressionsCount() != 1) {
            return fail("Each Argument Must Have Exactly One Expression(functerm or lvariable) Error While Exporting Tovex");
        }
        const CExpression* expression = argument->getExpression(0);
        bool written = true;
        // The operator has to be tried before the function: COperator is a CFunction, so the next
        // branch would take it too and write its own name in place of the word.
        if (auto* op = dynamic_cast<const COperator*>(expression)) {
            // Operator numbers outside the table (negative ones included) have no word.
            if (op->getOperatorType() < 0 || op->getOperatorType() >= operatorWords_.GetSize()) {
                return fail("Unsupported Operator Error While Exporting Tovex");
            }
            // The word stands in for the operator's name, and the operator goes along only to
            // supply its arguments. Operator 3 named "same" is thus written as "equals".
            written = writeTerm(operatorWords_.GetAt(op->getOperatorType()), op->getArity(), op, list);
        } else if (auto* call = dynamic_cast<const CFunction*>(expression)) {
            written = writeTerm(call->getName(), call->getArity(), call, list);
        } else if (auto* variable = dynamic_cast<const CVariable*>(expression)) {
            if (variable->getName().IsEmpty()) return fail("lvariable Must Have A NonEmpty Name Error While Exporting Tovex");
            WriteAttribute(AppendElement(list, "lvariable"), "name", variable->getName());
        } else if (auto* field = dynamic_cast<const CField*>(expression)) {
            // Fields and, below, constants become terms without arity or arguments. Nothing in the
            // file marks them, so they load as plain functions: the constant "5" returns as a
            // function named "5".
            written = writeTerm(field->getName(), 0, nullptr, list);
        } else if (auto* constant = dynamic_cast<const CConstant*>(expression)) {
            written = writeTerm(constant->getValue(), 0, nullptr, list);
        }
        if (!written) return false;
    }
    return true;
}

// The name is passed apart from the function because it is not always the function's own: an
// operator is written by its word, and a label, field or constant has no function, so arguments is
// null. The argument list goes beside lfunction, under functerm, not inside it.
bool CTovexSaver::writeTerm(const CString& name, int arity, const CFunction* arguments, CXMLElement* parent) {
    if (name.IsEmpty()) return fail("lfunction Must Have A NonEmpty Name Error While Exporting Tovex");
    CXMLElement* term = AppendElement(parent, "functerm");
    CXMLElement* function = AppendElement(term, "lfunction");
    WriteAttribute(function, "name", name);
    writeArity(function, arity);
    return !arguments || arguments->getArgumentsCount() == 0 || writeArguments(*arguments, term);
}

// Writes a priority in the form of a rule, with the higher rule's name as first term and the lower
// one's as second. The loader knows it by the predicate "overrides".
bool CTovexSaver::writePriority(const CRulesPriority& priority, CXMLElement* root) {
    const CRule* higher = priority.getHigherRule();
    const CRule* lower = priority.getLowerRule();
    // The names are the only link to the two rules in the file, so a rule without a named label
    // cannot take part in a priority.
    if (!HasNamedLabel(higher) || !HasNamedLabel(lower)) return fail("Can't Export Priority Error While Exporting Tovex");
    CXMLElement* erule = AppendElement(root, "erule");
    // The result can be ignored: writeTerm fails only on an empty name or inside arguments, and
    // this call has a fixed name and no arguments.
    writeLabel("emptyLabel", erule, "rulelabel");
    // The literal stands directly in the head, without an andh. readRule looks for "overrides"
    // only there.
    CXMLElement* literal = AppendElement(AppendElement(erule, "head"), "cliteral");
    CXMLElement* predicate = AppendElement(literal, "predicate");
    WriteAttribute(predicate, "name", "overrides");
    WriteAttribute(predicate, "arity", "2");
    CXMLElement* list = AppendElement(literal, "largslist");
    return writeTerm(higher->getRuleLabel()->getName(), 0, nullptr, list) &&
           writeTerm(lower->getRuleLabel()->getName(), 0, nullptr, list);
}

bool CTovexSaver::writeMutex(const CMutex& mutex, CXMLElement* root) {
    CXMLElement* element = AppendElement(root, "mutex");
    CXMLElement* ando = AppendElement(AppendElement(element, "opposers"), "ando");
    if (!mutex.getOpposer1() || !mutex.getOpposer2()) return false;
    if (!writeLiteral(*mutex.getOpposer1(), ando) || !writeLiteral(*mutex.getOpposer2(), ando)) return false;
    // The given element is left out when there is no condition, and the loader then sees one child
    // under mutex instead of two.
    if (!mutex.getGiven()) return true;
    return writeCondition(mutex.getGiven(), AppendElement(element, "given"));
}

// ---- Loading ---------------------------------------------------------------------------------------

bool CTovexLoader::fail(const char* text) {
    errors_.Add(text);
    return false;
}

// Returns a new set that the caller owns, or null with a text in the error list. Until the end the
// set is held by a unique_ptr, so each early return frees what was read so far.
CRuleSet* CTovexLoader::Load(CXMLElement* root) {
    auto set = std::make_unique<CRuleSet>();
    const std::vector<CXMLElement*> children = ChildElements(root);
    size_t first = 0;
    // The name counts only in first place. A clpname further down would be handed to readRule or
    // readMutex like any other child.
    if (!children.empty() && Named(children[0], "clpname")) {
        CString name;
        if (!readLabelName(children[0], &name, "clpname Must Have A Name Error While Importing Tovex")) return nullptr;
        set->setName(name);
        first = 1;
    }
    // Holds the "overrides" literals until all the rules are in. A priority names its rules, so
    // reading it at once would fail if one of them came later in the file.
    std::vector<CXMLElement*> priorities;
    bool mutexes = false;
    for (size_t i = first; i < children.size(); ++i) {
        // The first mutex ends the rules: what follows it is read as mutexes.
        mutexes = mutexes || Named(children[i], "mutex");
        if (mutexes ? !readMutex(children[i], *set) : !readRule(children[i], *set, priorities)) return nullptr;
    }
    for (CXMLElement* literal : priorities) {
        if (!readPriority(literal, *set)) return nullptr;
    }
    // The priorities are complete only now. Levels are not in the markup, so they have to come
    // from this step.
    set->AdjustPriorities();
    return set.release();
}

// Takes the first child of the first child, functerm and then lfunction in what the saver writes,
// without checking the element names. The caller gives the fault text, because clpname and
// rulelabel share this code.
bool CTovexLoader::readLabelName(CXMLElement* holder, CString* name, const char* fault) {
    CXMLElement* function = ChildAt(ChildAt(holder, 0), 0);
    return ReadAttribute(function, "name", name) || fail(fault);
}

bool CTovexLoader::readRule(CXMLElement* erule, CRuleSet& set, std::vector<CXMLElement*>& priorities) {
    const std::vector<CXMLElement*> parts = ChildElements(erule);
    CXMLElement* label = nullptr;
    CXMLElement* head = nullptr;
    CXMLElement* body = nullptr;
    // Without a label the parts are head and optional body; with one, everything moves up by one
    // place. The body is taken only at the exact count, 2 or 3. A lone rulelabel fits neither
    // branch, so head stays null and the fault below is given.
    if (!parts.empty() && !Named(parts[0], "rulelabel")) {
        head = parts[0];
        if (parts.size() == 2) body = parts[1];
    } else if (parts.size() >= 2) {
        label = parts[0];
        head = parts[1];
        if (parts.size() == 3) body = parts[2];
    }
    if (!head) return fail("erule Must Have A head Error While Importing Tovex");

    CXMLElement* literal = ChildAt(head, 0);
    CString predicate;
    // A rule is a priority when the head's first child is a cliteral with the predicate
    // "overrides"; the label plays no part. Inside an andh the literal is not seen here, and the
    // rule is read as an ordinary one.
    if (Named(literal, "cliteral") && ReadAttribute(ChildAt(literal, 0), "name", &predicate) && predicate == "overrides") {
        // Only the pointer is kept, so the element tree has to stay alive and unchanged until Load
        // has gone through the list.
        priorities.push_back(literal);
        return true;
    }

    CRule rule;
    // A missing label is accepted and the rule is added without one. Such a rule cannot be the
    // target of a priority, which finds rules by label.
    if (label) {
        CString name;
        if (!readLabelName(label, &name, "rulelabel Must Have A Name Error While Importing Tovex")) return false;
        CRuleLabel ruleLabel;
        ruleLabel.setName(name);
        rule.setRuleLabel(&ruleLabel);
    }
    CActionPart actions;
    if (!readHead(head, &actions)) return false;
    rule.setActionPart(&actions);
    CConditionPart conditions;
    std::unique_ptr<CAndOrCondition> condition;
    if (body && !readConditionOf(body, &condition)) return false;
    conditions.setAndOrCondition(condition.get());
    // Set even when there was no body, with a null condition inside. The saver refuses a rule that
    // has no condition part, so without this a loaded rule could not be saved again.
    rule.setConditionPart(&conditions);
    set.addRule(&rule);
    return true;
}

bool CTovexLoader::readHead(CXMLElement* head, CActionPart* actions) {
    CXMLElement* first = ChildAt(head, 0);
    // Undoes the two forms of writeHead: a cliteral is the only action, and any other first child
    // is taken as the wrapper whose children are the actions. An empty head ends up with no
    // literals and gives the fault below.
    const std::vector<CXMLElement*> literals = Named(first, "cliteral") ? std::vector<CXMLElement*>{first} : ChildElements(first);
    if (literals.empty()) return fail("head Must Have At Least One Action Error While Importing Tovex");
    for (CXMLElement* literal : literals) {
        CAction action;
        if (!readLiteral(literal, &action)) return false;
        actions->addAction(&action);
    }
    return true;
}

bool CTovexLoader::readLiteral(CXMLElement* literal, CAction* action) {
    CString negated;
    // Only the exact value "yes" negates. A missing attribute or any other value gives false, and
    // the flag is set in both cases.
    action->setNotFlag(ReadAttribute(literal, "cneg", &negated) && negated == "yes");
    std::unique_ptr<CFunction> function = readCall(literal, false, kNoPredicateName);
    if (!function) return false;
    action->setFunction(function.get());
    return true;
}

// A predicate (in a literal) or a term (in an argument list): its first child names the function
// and gives its arity, a second child holds the arguments. A term named by a comparison word is that
// operator.
std::unique_ptr<CFunction> CTovexLoader::readCall(CXMLElement* holder, bool comparisons, const char* fault) {
    CXMLElement* named = ChildAt(holder, 0);
    CString name;
    if (!ReadAttribute(named, "name", &name)) {
        // The fault comes from the caller, since the same missing name is a "predicate" fault in a
        // literal and an "lfunction" fault in an argument list.
        fail(fault);
        return nullptr;
    }
    std::unique_ptr<CFunction> function;
    // Only terms are looked up as operators. A predicate named "equals" directly in a literal
    // stays a plain function.
    const int comparison = comparisons ? comparisonNumber(operatorWords_, name) : -1;
    if (comparison >= 0) {
        auto op = std::make_unique<COperator>();
        op->setOperatorType(comparison);
        function = std::move(op);
    } else {
        function = std::make_unique<CFunction>();
    }
    // An operator is named too, by its word, so after loading its name is the word and not the one
    // it had before saving.
    function->setName(name);
    readArity(named, function.get());
    // The second child is taken as the argument list whatever it is called. Without one the
    // function simply has no arguments.
    if (CXMLElement* list = ChildAt(holder, 1)) {
        if (!readArguments(list, function.get())) return nullptr;
    }
    return function;
}

bool CTovexLoader::readConditionOf(CXMLElement* holder, std::unique_ptr<CAndOrCondition>* condition) {
    CXMLElement* first = ChildAt(holder, 0);
    // An empty body or given is no fault: the result is true and the condition stays null. Callers
    // must therefore not take true to mean that there is a condition.
    if (!first) return true;
    *condition = readCondition(first);
    return *condition != nullptr;
}

std::unique_ptr<CAndOrCondition> CTovexLoader::readCondition(CXMLElement* element) {
    if (Named(element, "fcliteral")) {
        auto leaf = std::make_unique<CCondition>();
        CString negated;
        leaf->setNotFlag(ReadAttribute(element, "cneg", &negated) && negated == "yes");
        std::unique_ptr<CFunction> function = readCall(element, false, kNoPredicateName);
        if (!function) return nullptr;
        leaf->addExpression(function.get());
        return leaf;
    }
    // Anything that is neither fcliteral nor andb is read as an Or. The number of members is not
    // checked here, although the saver wants at least two.
    const bool conjunction = Named(element, "andb");
    auto all = std::make_unique<CAnd>();
    auto any = std::make_unique<COr>();
    for (CXMLElement* child : ChildElements(element)) {
        std::unique_ptr<CAndOrCondition> member = readCondition(child);
        // The fault text was added where the member failed, so null is passed up without adding a
        // second one.
        if (!member) return nullptr;
        if (conjunction) all->addAndOrCondition(member.get());
        else any->addAndOrCondition(member.get());
    }
    if (conjunction) return all;
    return any;
}

// Builds one argument with one expression per child, the only form the saver writes. Nested terms
// go through readCall, which returns here for their own lists.
bool CTovexLoader::readArguments(CXMLElement* list, CFunction* function) {
    for (CXMLElement* child : ChildElements(list)) {
        CArgument argument;
        if (Named(child, "functerm")) {
            std::unique_ptr<CFunction> term = readCall(child, true, "lfunction Must Have A Name Error While Importing Tovex");
            if (!term) return false;
            argument.addExpression(term.get());
        } else {
            CString name;
            // Each child that is not a functerm is read as a variable, so this text also answers
            // for an unknown element without a name.
            if (!ReadAttribute(child, "name", &name)) return fail("lvariable Must Have A Name Error While Importing Tovex");
            CVariable variable;
            variable.setName(name);
            argument.addExpression(&variable);
        }
        function->addArgument(&argument);
    }
    return true;
}

bool CTovexLoader::readMutex(CXMLElement* element, CRuleSet& set) {
    // Goes down through opposers to ando, again by position. Both opposers are looked up before
    // either is read, so a mutex with one literal gives this text and not one about a predicate.
    CXMLElement* ando = ChildAt(ChildAt(element, 0), 0);
    CXMLElement* first = ChildAt(ando, 0);
    CXMLElement* second = ChildAt(ando, 1);
    if (!first || !second) return fail("mutex Must Have Two Opposers Error While Importing Tovex");
    CMutex mutex;
    CAction opposer1;
    CAction opposer2;
    if (!readLiteral(first, &opposer1) || !readLiteral(second, &opposer2)) return false;
    mutex.setOpposer1(&opposer1);
    mutex.setOpposer2(&opposer2);
    // The condition is read only when there are exactly two children, the second being given. An
    // empty given leaves the condition null, the same as no given at all.
    if (ChildElements(element).size() == 2) {
        std::unique_ptr<CAndOrCondition> given;
        if (!readConditionOf(ChildAt(element, 1), &given)) return false;
        mutex.setGiven(given.get());
    }
    set.addMutex(&mutex);
    return true;
}

// Runs after all the rules are loaded and turns the two names back into pointers to rules of this
// set. The first term is the higher rule, as writePriority puts it.
bool CTovexLoader::readPriority(CXMLElement* literal, CRuleSet& set) {
    const std::vector<CXMLElement*> terms = ChildElements(ChildAt(literal, 1));
    CString higherName;
    CString lowerName;
    if (terms.size() != 2 || !Named(terms[0], "functerm") || !Named(terms[1], "functerm") ||
        !ReadAttribute(ChildAt(terms[0], 0), "name", &higherName) || !ReadAttribute(ChildAt(terms[1], 0), "name", &lowerName)) {
        return fail(kPriorityNotRead);
    }
    // The rules' labels were stored as their setter stores names.
    higherName = RuleTextWithoutBlanks(higherName);
    lowerName = RuleTextWithoutBlanks(lowerName);
    CRule* higher = nullptr;
    CRule* lower = nullptr;
    for (int i = 0; i < set.getRulesCount(); ++i) {
        const CRuleLabel* label = set.getRule(i)->getRuleLabel();
        if (!label) continue;
        // The first rule with the name wins, since a rule once found is not replaced. Both names
        // are sought in one pass, so the order of the two rules in the set does not matter.
        if (!higher && label->getName() == higherName) higher = set.getRule(i);
        if (!lower && label->getName() == lowerName) lower = set.getRule(i);
    }
    if (!higher || !lower) return fail(kPriorityNotRead);
    CRulesPriority priority;
    priority.setHigherRule(higher);
    priority.setLowerRule(lower);
    set.addRulesPriority(&priority);
    return true;
}
