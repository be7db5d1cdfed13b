// The messages of a scenario diagram turned into business rules, and the sequence view's commands
// that write them as the rules model's XML or in the Tovex markup.
#include "programs/umlmodeller/rule_generation.h"

#include "programs/umlmodeller/classora_dialogs.h"
#include "programs/umlmodeller/diagram_docs.h"
#include "programs/umlmodeller/kor_app.h"

#include "libs/rules/rules.h"
#include "libs/umlmodel/umlmodel.h"

#include <memory>

namespace {

// The rules model keeps blanks as "_": compared with UML names after turning them back.
CString Unstored(CString name) {
    name.Replace('_', ' ');
    return name;
}

// Gives the 1-based position in the table, ignoring case and outer blanks, so " Int " yields 7.
// Zero means an unlisted type. The order of the entries is therefore part of the result and must
// not be changed.
int ParameterType(CString text) {
    text.Trim();
    text.MakeLower();
    static const char* const kTypes[] = {"string", "boolean", "byte", "short", "char", "long", "int", "float", "double", "null"};
    for (int i = 0; i < 10; ++i)
        if (text == kTypes[i]) return i + 1;
    return 0;
}

CFunction MessageFunction(const CMMessage* message) {
    CFunction function;
    function.setName(message->getName());
    return function;
}

// Builds the call used as a rule's condition: the operation's name with one argument per
// parameter, in the order of declaration.
CFunction OperationFunction(const CMOperation* operation) {
    CFunction function;
    function.setName(operation->getName());
    for (int i = 0; i < operation->getParametersCount(); ++i) {
        const CMParameter* parameter = operation->getParameterAt(i);
        CVariable variable;
        variable.setName(parameter->getName());
        // A parameter of an unlisted type keeps the variable's default type.
        if (const int type = ParameterType(parameter->getType())) variable.setType(type);
        CArgument argument;
        argument.addExpression(&variable);
        function.addArgument(&argument);
    }
    return function;
}

void AddMessageAction(const CMMessage* message, CActionPart* part) {
    CAction action;
    const CFunction function = MessageFunction(message);
    action.setFunction(&function);
    part->addAction(&action);
}

// Builds a rule with one action, the message, and returns the rule as the set holds it, so that
// the caller can add more actions to it. Null when the message lacks a sender or receiver, in
// which case nothing is added.
CRule* AddMessageRule(const CMMessage* message, CRuleSet* set, bool withCondition) {
    const CMScenarioObject* sender = message->getSender();
    const CMScenarioObject* receiver = message->getReceiver();
    if (!sender || !receiver) return nullptr;
    CRule rule;
    CRuleLabel label;
    // Sender "Clerk", message "check" and receiver "Order" give the label "Clerk:checkOrder".
    label.setName(sender->getName() + ":" + message->getName() + receiver->getName());
    rule.setRuleLabel(&label);
    CActionPart actions;
    AddMessageAction(message, &actions);
    rule.setActionPart(&actions);
    CConditionPart conditions;
    // A message without a sender operation gets an empty condition part even when a condition was
    // asked for.
    if (withCondition && message->getSenderOperation()) {
        CCondition condition;
        const CFunction call = OperationFunction(message->getSenderOperation());
        condition.addExpression(&call);
        conditions.setAndOrCondition(&condition);
    }
    rule.setConditionPart(&conditions);
    // Relies on addRule placing an accepted rule last.
    if (set->addRule(&rule)) return set->getRule(set->getRulesCount() - 1);
    // Refused as a duplicate: further actions join the equal rule the set holds, never another one.
    for (int r = 0; r < set->getRulesCount(); ++r)
        if (set->getRule(r)->Equals(&rule)) return set->getRule(r);
    return nullptr;
}

// True when the first expression of the rule's condition names the message's sender operation.
// Only names are compared, not arguments. Rules without a condition never match.
bool RuleConditionMatches(const CMMessage* message, const CRule* rule) {
    const CConditionPart* part = rule->getConditionPart();
    const auto* condition = part ? dynamic_cast<const CCondition*>(part->getAndOrCondition()) : nullptr;
    if (!condition || condition->getExpressionsCount() == 0) return false;
    const CMOperation* operation = message->getSenderOperation();
    return operation && Unstored(condition->getExpression(0)->getName()) == operation->getName();
}

// Covered means that one rule has both the message's operation as its condition and the message's
// name among its actions. A rule stored without a condition therefore covers nothing.
bool MessageIsCovered(const CMMessage* message, const CRuleSet* set) {
    for (int r = 0; r < set->getRulesCount(); ++r) {
        const CRule* rule = set->getRule(r);
        const CActionPart* actions = rule->getActionPart();
        if (!actions || !RuleConditionMatches(message, rule)) continue;
        for (int a = 0; a < actions->getActionsCount(); ++a) {
            const CFunction* function = actions->getAction(a)->getFunction();
            if (function && Unstored(function->getName()) == message->getName()) return true;
        }
    }
    return false;
}

// False as soon as another message from an operation of the same name has a different name. The
// message at the index must have a sender operation, which GenerateRuleSet checks beforehand.
bool OperationHasOneMessageName(const CMScenarioDiagram* diagram, int index) {
    const CMMessage* message = diagram->getMessageAt(index);
    for (int j = 0; j < diagram->getMessagesCount(); ++j) {
        const CMMessage* other = diagram->getMessageAt(j);
        if (j == index || !other->getSenderOperation()) continue;
        if (other->getName() != message->getName() && other->getSenderOperation()->getName() == message->getSenderOperation()->getName())
            return false;
    }
    return true;
}

}  // namespace

// Returns a new set that the caller must delete, empty for a null diagram. If operation "pay"
// sends "check" and then "book", the first message creates a rule with condition "pay" and both
// actions, and the second is then skipped as covered.
CRuleSet* GenerateRuleSet(const CMScenarioDiagram* diagram) {
    auto* set = new CRuleSet;
    if (!diagram) return set;
    for (int i = 0; i < diagram->getMessagesCount(); ++i) {
        const CMMessage* message = diagram->getMessageAt(i);
        const CMOperation* operation = message->getSenderOperation();
        if (!operation) {
            AddMessageRule(message, set, true);
            continue;
        }
        if (MessageIsCovered(message, set)) continue;
        // An operation that leads to a single message name needs no condition to tell its messages
        // apart.
        if (OperationHasOneMessageName(diagram, i)) {
            AddMessageRule(message, set, false);
            continue;
        }
        CRule* rule = AddMessageRule(message, set, true);
        if (!rule || !rule->getActionPart()) continue;
        // Gathers the remaining messages of the same operation into this rule in diagram order.
        // Testing coverage before each one keeps a repeated name from being added twice, because
        // the actions added so far already count.
        for (int j = i + 1; j < diagram->getMessagesCount(); ++j) {
            const CMMessage* later = diagram->getMessageAt(j);
            if (later->getSenderOperation() && later->getSenderOperation()->getName() == operation->getName() &&
                !MessageIsCovered(later, set))
                AddMessageAction(later, rule->getActionPart());
        }
    }
    return set;
}

// Does nothing unless the view shows a scenario diagram in a sequence document. An empty path
// means that no file was chosen, so the rules are generated only after that test.
void CDiagramView::OnRulesExport(UINT command) {
    CMScenarioDiagram* diagram = ScenarioDiagram();
    if (!diagram || Document()->Kind() != kSequenceDocs) return;
    const CString path = AskFilePath(GetSafeHwnd(), true, "XML Files\0*.xml\0\0", "XML");
    if (path.IsEmpty()) return;
    std::unique_ptr<CRuleSet> set(GenerateRuleSet(diagram));
    // The writers report their own failures; nothing more is said here.
    if (command == 32817) {
        set->toXMLFile(path, KorApp()->m_nCodePage);
    } else {
        // The language object is fetched for this one save and released right after it, so no
        // pointer to it may be kept.
        CTovexLanguage::GetInstance()->Save(set.get(), path);
        CTovexLanguage::DeleteInstance();
    }
}
