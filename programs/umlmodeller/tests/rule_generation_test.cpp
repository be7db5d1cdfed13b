// The rules made from a sequence diagram's messages: one rule per message or per operation shared by
// messages of several names, duplicates refused, parameter types and names as the rules model keeps
// them, and a refused duplicate's followers joining the equal rule.
#include "programs/umlmodeller/rule_generation.h"

#include "libs/rules/rules.h"
#include "libs/umlmodel/tests/uml_test_support.h"
#include "libs/umlmodel/umlmodel.h"

#include <memory>
#include <string>
#include <vector>

namespace {

class RuleGenerationTest : public UmlModelTest {
protected:
    void SetUp() override {
        UmlModelTest::SetUp();
        model = CMModel::newModel();
        root = model->getRootCategory();
        shop = NamedClass(root, "Shop");
        diagram = root->addScenarioDiagram("Sell", 2);
        CString a = "a", b = "b", c = "c", d = "d";
        from = diagram->addScenarioObject(shop, &a);
        to = diagram->addScenarioObject(nullptr, &b);
        third = diagram->addScenarioObject(nullptr, &c);
        fourth = diagram->addScenarioObject(nullptr, &d);
    }
    CMMessage* Send(CMScenarioObject* sender, CMScenarioObject* receiver, const char* name, CMOperation* operation) {
        CMMessage* message = diagram->addMessage(sender, receiver);
        message->setName(name);
        if (operation) message->setSenderOperation(operation);
        return message;
    }
    std::unique_ptr<CRuleSet> Generate() { return std::unique_ptr<CRuleSet>(GenerateRuleSet(diagram)); }

    CMModel* model = nullptr;
    CMCategory* root = nullptr;
    CMClass* shop = nullptr;
    CMScenarioDiagram* diagram = nullptr;
    CMScenarioObject *from = nullptr, *to = nullptr, *third = nullptr, *fourth = nullptr;
};

std::string Label(const CRule* rule) { return std::string(rule->getRuleLabel()->getName()); }

std::vector<std::string> Actions(const CRule* rule) {
    std::vector<std::string> names;
    const CActionPart* part = rule->getActionPart();
    for (int a = 0; part && a < part->getActionsCount(); ++a) names.emplace_back(part->getAction(a)->getFunction()->getName());
    return names;
}

const CCondition* ConditionOf(const CRule* rule) {
    return rule->getConditionPart() ? dynamic_cast<const CCondition*>(rule->getConditionPart()->getAndOrCondition()) : nullptr;
}

TEST_F(RuleGenerationTest, TwoNamesOfOneOperation_OneRuleWithTheCallAndBothActions_ALaterRepeatAddsNothing) {
    CMOperation* submit = shop->addOperation("Submit");
    Send(from, to, "place", submit);
    Send(third, fourth, "check", submit);
    Send(from, to, "place", submit);
    auto set = Generate();
    ASSERT_EQ(set->getRulesCount(), 1);
    EXPECT_EQ(Label(set->getRule(0)), "a:placeb");
    EXPECT_EQ(Actions(set->getRule(0)), (std::vector<std::string>{"place", "check"}));
    const CCondition* condition = ConditionOf(set->getRule(0));
    ASSERT_NE(condition, nullptr);
    EXPECT_EQ(std::string(condition->getExpression(0)->getName()), "Submit");
}

TEST_F(RuleGenerationTest, MessagesWithoutOperation_EqualOnesRefused_BlanksStoredAsUnderscores) {
    Send(from, to, "ping", nullptr);
    Send(from, to, "ping", nullptr);
    Send(from, third, "pay now", nullptr);
    auto set = Generate();
    ASSERT_EQ(set->getRulesCount(), 2);
    EXPECT_EQ(Label(set->getRule(0)), "a:pingb");
    EXPECT_EQ(ConditionOf(set->getRule(0)), nullptr);
    EXPECT_EQ(Label(set->getRule(1)), "a:pay_nowc");
    EXPECT_EQ(Actions(set->getRule(1)), (std::vector<std::string>{"pay_now"}));
}

TEST_F(RuleGenerationTest, ParameterTypes_TrimmedAndLowerCased_OnlyTheTenKnownTexts) {
    struct Case {
        const char* typeText;
        int type;  // 0: the rules model's default, never set
    } cases[] = {{" INT ", 7}, {"Integer", 0}, {"string", 1}, {"Boolean", 2}, {"byte", 3},  {"short", 4},
                 {"char", 5},  {"LONG", 6},    {"float", 8},  {"double", 9},  {" null", 10}, {"", 0}};
    CMOperation* submit = shop->addOperation("Submit");
    for (const Case& k : cases) submit->addNewParameter(CString("p") + k.typeText)->setType(k.typeText);
    Send(from, to, "place", submit);
    Send(from, to, "check", submit);
    auto set = Generate();
    ASSERT_EQ(set->getRulesCount(), 1);
    const CCondition* condition = ConditionOf(set->getRule(0));
    ASSERT_NE(condition, nullptr);
    const auto* call = dynamic_cast<const CFunction*>(condition->getExpression(0));
    ASSERT_NE(call, nullptr);
    ASSERT_EQ(call->getArgumentsCount(), static_cast<int>(std::size(cases)));
    const int unset = CVariable().getType();
    for (int i = 0; i < call->getArgumentsCount(); ++i) {
        const CExpression* variable = call->getArgument(i)->getExpression(0);
        EXPECT_EQ(variable->getType(), cases[i].type ? cases[i].type : unset) << "'" << cases[i].typeText << "'";
    }
    EXPECT_EQ(std::string(call->getArgument(0)->getExpression(0)->getName()), "p_INT");
}

TEST_F(RuleGenerationTest, ARefusedDuplicateRule_LaterActionsJoinTheEqualRuleHeld_NotTheLastOne) {
    // An operation named with "_" is never seen as covered, so its repeated message makes a rule
    // equal to one already held; the message after it must not land in the unrelated "ping" rule.
    CMOperation* doIt = shop->addOperation("do_it");
    Send(from, to, "place", doIt);
    Send(from, to, "check", doIt);
    Send(third, fourth, "ping", nullptr);
    Send(from, to, "check", doIt);
    Send(third, to, "check", doIt);
    auto set = Generate();
    int pings = 0;
    for (int r = 0; r < set->getRulesCount(); ++r)
        if (Label(set->getRule(r)) == "c:pingd") {
            ++pings;
            EXPECT_EQ(Actions(set->getRule(r)), (std::vector<std::string>{"ping"}));
        }
    EXPECT_EQ(pings, 1);
}

}  // namespace
