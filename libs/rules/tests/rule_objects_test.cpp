// Rule objects: the factory by element name, the word tables, value semantics (clone, copy,
// equality with its class test), the owned-child and owned-list patterns, text setters and the dump.
#include "libs/rules/rules.h"
#include "libs/rules/tests/rule_builders.h"

#include "libs/xmldom/xml_node.h"

#include "platform/testing/platform_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <typeinfo>

namespace {

using namespace rule_builders;

// Exercises rule objects by building small trees, changing or copying them, and reading the result
// back through getters, XML text or the dump. Pointer comparison tells whether two objects are
// distinct, while Equals tells whether they hold the same value, and many cases need both answers.
// Equals also underlies the lists, since an adder refuses an element that a stored one calls
// equal, and removal looks for an equal element. The fixture holds no state of its own, but the
// factory and the word tables are shared instances reached through GetInstance.
class RuleObjectsTest : public PlatformTest {};

TEST_F(RuleObjectsTest, Factory_MakesTheClassOfEachElementName) {
    struct Case {
        const char* name;
        const std::type_info* type;  // null: nothing is made
    };
    // The null rows show that matching is exact: "rule" and "RULESET" differ from real names only
    // in case, and the names of the abstract bases make nothing.
    const Case cases[] = {
        {"RuleSet", &typeid(CRuleSet)},     {"Rule", &typeid(CRule)},           {"RulesPriority", &typeid(CRulesPriority)},
        {"RuleLabel", &typeid(CRuleLabel)}, {"ActionPart", &typeid(CActionPart)}, {"ConditionPart", &typeid(CConditionPart)},
        {"Action", &typeid(CAction)},       {"Condition", &typeid(CCondition)}, {"Priority", &typeid(CPriority)},
        {"Function", &typeid(CFunction)},   {"Argument", &typeid(CArgument)},   {"Constant", &typeid(CConstant)},
        {"Variable", &typeid(CVariable)},   {"Field", &typeid(CField)},         {"And", &typeid(CAnd)},
        {"Or", &typeid(COr)},               {"Operator", &typeid(COperator)},   {"Mutex", &typeid(CMutex)},
        {"rule", nullptr},                  {"Expression", nullptr},            {"AndOrCondition", nullptr},
        {"", nullptr},                      {"RULESET", nullptr},
    };
    CRuleObjectFactory* factory = CRuleObjectFactory::GetInstance();
    EXPECT_EQ(CRuleObjectFactory::GetInstance(), factory);
    for (const Case& c : cases) {
        // The caller owns what the factory makes, so each object is released at the end of its
        // pass.
        std::unique_ptr<CRuleObject> made(factory->CreateRuleObject(c.name));
        if (!c.type) {
            EXPECT_EQ(made, nullptr) << c.name;
        } else {
            // This has to stop the test, because typeid on a dereferenced null pointer throws.
            ASSERT_NE(made, nullptr) << c.name;
            // typeid compares the exact dynamic class. A dynamic_cast to CFunction would also
            // accept a COperator, so it could not tell those two rows apart.
            EXPECT_EQ(typeid(*made), *c.type) << c.name;
        }
    }
    // The earlier `factory` pointer is not used after this call; the next GetInstance has to
    // provide a working factory again.
    CRuleObjectFactory::DeleteInstance();
    std::unique_ptr<CRuleObject> again(CRuleObjectFactory::GetInstance()->CreateRuleObject("Operator"));
    EXPECT_NE(dynamic_cast<COperator*>(again.get()), nullptr);
}

TEST_F(RuleObjectsTest, WordTables_TranslateNumbersAndWordsExactly) {
    CTypesHelper* types = CTypesHelper::GetInstance();
    const char* typeWords[] = {"string", "boolean", "byte", "short", "char", "long", "int", "float", "double", "null"};
    // Type numbers start at 1, so "string" is 1, "int" at index 6 is 7 and "null" is 10. GetType
    // is overloaded: a word gives its number, a number gives its word.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(types->GetType(CString(typeWords[i])), i + 1);
        EXPECT_EQ(types->GetType(i + 1).str(), typeWords[i]);
    }
    // Words are matched with their case. An unknown word gives -1, and a number outside 1 to 10
    // gives empty text.
    EXPECT_EQ(types->GetType(CString("Int")), -1);
    for (int outside : {0, 11, -1}) EXPECT_EQ(types->GetType(outside).str(), "") << outside;

    COperatorsHelper* operators = COperatorsHelper::GetInstance();
    const char* operatorWords[] = {"plus", "minus", "not", "eq", "neq", "lt", "lte", "gt",
                                   "gte", "add", "subtract", "multiply", "divide", "remainder", "and", "or"};
    // Operator numbers start at 0, unlike type numbers: "eq" is 3 and "or" is 15. Zero is
    // therefore a real operator here, and only -1 reports an unknown word.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(operators->GetOperator(CString(operatorWords[i])), i);
        EXPECT_EQ(operators->GetOperator(i).str(), operatorWords[i]);
    }
    EXPECT_EQ(operators->GetOperator(CString("EQ")), -1);
    for (int outside : {16, -1}) EXPECT_EQ(operators->GetOperator(outside).str(), "") << outside;
    EXPECT_EQ(COperator().getOperatorType(), 0) << "a new operator stands for plus";
}

TEST_F(RuleObjectsTest, TextSetters_ReplaceBlanks_CopyKeepsThem) {
    CRuleLabel label;
    label.setName("x y z");
    EXPECT_EQ(label.getName().str(), "x_y_z");
    CConstant constant;
    constant.setValue("1 000");
    EXPECT_EQ(constant.getValue().str(), "1_000");
    CRuleSet set;
    set.setName("a set");
    EXPECT_EQ(set.getName().str(), "a_set");

    // A name read from XML keeps its blanks, and so does its copy.
    std::unique_ptr<CXMLElement> element(label.toXMLElement());
    // Writing the attribute directly bypasses setName, which would have turned the blank into an
    // underscore.
    element->getAttribute("Name")->setValue("x y");
    CRuleLabel imported;
    imported.importXML(element.get());
    EXPECT_EQ(imported.getName().str(), "x y");
    // The copy has to take the stored text as it is. Passing it through setName would give "x_y",
    // and the copy would no longer match its source.
    CRuleLabel copy(imported);
    EXPECT_EQ(copy.getName().str(), "x y");
}

TEST_F(RuleObjectsTest, Copy_RefusesAnotherClass_ClearsTheParent_KeepsTheDocumentType) {
    auto rule = NamedRule("r1");
    CRuleLabel label;
    label.setName("other");
    // The XML text serves as a snapshot of the whole rule, so a refused copy that had already
    // cleared or changed some part would show up.
    const CString before = rule->toXMLString();
    EXPECT_FALSE(rule->Copy(&label));
    EXPECT_FALSE(rule->Copy(nullptr));
    EXPECT_EQ(rule->toXMLString().str(), before.str());

    CRuleLabel target;
    CRuleSet owner;
    // The parent and the document type are both set before the copy, to show that the first is
    // cleared and the second survives.
    target.setParent(&owner);
    // The text given here ends with the closing quote and bracket; the getter's result has only
    // the opening part of the declaration put in front of it.
    target.SetDocType("rules.dtd\">");
    EXPECT_TRUE(target.Copy(&label));
    EXPECT_EQ(target.getName().str(), "other");
    EXPECT_EQ(target.getParent(), nullptr);
    EXPECT_EQ(target.GetDocType().str(), "<!DOCTYPE RuleSet SYSTEM \"rules.dtd\">");

    // Copying onto itself is the risky case: clearing the target before reading the source would
    // empty both, as they are one object.
    EXPECT_TRUE(rule->Copy(rule.get())) << "a copy of itself changes nothing";
    EXPECT_EQ(rule->toXMLString().str(), before.str());
    *rule = *rule;
    EXPECT_EQ(rule->toXMLString().str(), before.str());
}

TEST_F(RuleObjectsTest, Clone_EqualsItsSource_AndSharesNoChild) {
    auto x = Variable("X");
    auto inner = Function("inner", {x.get()});
    auto f = Function("f", {inner.get(), x.get()});
    std::unique_ptr<CRuleObject> clone(f->Clone());
    auto* copy = dynamic_cast<CFunction*>(clone.get());
    ASSERT_NE(copy, nullptr);
    // Equality is asked in both directions because Equals is not symmetric across classes; only
    // both answers together show that the clone has the same class and content.
    EXPECT_TRUE(copy->Equals(f.get()));
    EXPECT_TRUE(f->Equals(copy));
    ASSERT_EQ(copy->getArgumentsCount(), 2);
    for (int i = 0; i < 2; ++i) {
        // The clone must be deep at both levels, arguments and their expressions, and each cloned
        // argument must point up to the clone rather than to `f`.
        EXPECT_NE(copy->getArgument(i), f->getArgument(i));
        EXPECT_NE(copy->getArgument(i)->getExpression(0), f->getArgument(i)->getExpression(0));
        EXPECT_EQ(copy->getArgument(i)->getParent(), copy);
    }
    // The abstract bases clone to null, which leaves an adder nothing to store when it is handed
    // one.
    EXPECT_EQ(CExpression().Clone(), nullptr);
    EXPECT_EQ(CAndOrCondition().Clone(), nullptr);

    auto field = std::make_unique<CField>();
    field->setExpression(f.get());
    EXPECT_NE(field->getExpression(), f.get());
    EXPECT_TRUE(field->getExpression()->Equals(f.get()));
}

TEST_F(RuleObjectsTest, Equals_TestsTheClassOfTheObjectAsked) {
    auto x = Variable("X");
    auto y = Variable("Y");
    auto fxy = Function("f", {x.get(), y.get()});
    auto fyx = Function("f", {y.get(), x.get()});
    // Same name and arguments as `fxy`, but of the derived class and with an operator number, so
    // only the class and that number differ.
    auto op = Function<COperator>("f", {x.get(), y.get()});
    op->setOperatorType(7);
    EXPECT_FALSE(fxy->Equals(fyx.get())) << "argument order counts";
    // The function accepts the operator because a COperator is also a CFunction, and the number 7
    // plays no part. Asked the other way round, the operator rejects a plain function.
    EXPECT_TRUE(fxy->Equals(op.get()));
    EXPECT_FALSE(op->Equals(fxy.get()));

    // The adders ask the stored element.
    CArgument holdsFunction;
    // Which of the two is stored first decides the outcome. A stored function calls the operator
    // equal, so the operator is refused as a duplicate; a stored operator does not call the
    // function equal, so both are kept.
    EXPECT_TRUE(holdsFunction.addExpression(fxy.get()));
    EXPECT_FALSE(holdsFunction.addExpression(op.get()));
    CArgument holdsOperator;
    EXPECT_TRUE(holdsOperator.addExpression(op.get()));
    EXPECT_TRUE(holdsOperator.addExpression(fxy.get()));

    auto cx = Condition(fxy.get());
    auto cy = Condition(fyx.get());
    // Both nodes get the same members in the same order, leaving the class as the only difference.
    auto both = Members<CAnd>({cx.get(), cy.get()});
    auto either = Members<COr>({cx.get(), cy.get()});
    EXPECT_FALSE(both->Equals(either.get()));
    EXPECT_FALSE(either->Equals(both.get()));
    auto negated = Condition(fxy.get(), true);
    EXPECT_FALSE(cx->Equals(negated.get()));
    CAction a1, a2;
    EXPECT_TRUE(a1.Equals(&a2)) << "no function, same flag";
}

TEST_F(RuleObjectsTest, Lists_RefuseNullAndEqualElements_StoreClones) {
    CRuleSet set;
    auto r1 = NamedRule("r1");
    EXPECT_FALSE(set.addRule(nullptr));
    EXPECT_TRUE(set.addRule(r1.get()));
    EXPECT_FALSE(set.addRule(r1.get()));
    EXPECT_EQ(set.getRulesCount(), 1);
    EXPECT_NE(set.getRule(0), r1.get());
    EXPECT_EQ(set.getRule(0)->getParent(), &set);
    // The label of the caller's rule is changed after the add; the stored rule must still read
    // "r1".
    CRuleLabel changed;
    changed.setName("changed");
    r1->setRuleLabel(&changed);
    EXPECT_EQ(set.getRule(0)->getRuleLabel()->getName().str(), "r1") << "the caller's object is not stored";
    EXPECT_EQ(set.getRule(-1), nullptr);
    EXPECT_EQ(set.getRule(1), nullptr);
    // Removal goes by value, not by identity. `r1` now carries another label and matches nothing,
    // while a newly built rule labelled "r1" removes the stored one.
    EXPECT_FALSE(set.removeRule(r1.get()));
    auto original = NamedRule("r1");
    EXPECT_TRUE(set.removeRule(original.get()));
    EXPECT_EQ(set.getRulesCount(), 0);

    // A condition tree keeps no two equal members; order counts.
    auto x = Condition(Function("X").get());
    auto y = Condition(Function("Y").get());
    auto z = Condition(Function("Z").get());
    auto yz = Members<COr>({y.get(), z.get()});
    auto zy = Members<COr>({z.get(), y.get()});
    CAnd tree;
    EXPECT_TRUE(tree.addAndOrCondition(x.get()));
    EXPECT_TRUE(tree.addAndOrCondition(yz.get()));
    // A separate object with equal content counts as a duplicate. The temporaries live until the
    // end of the full expression, long enough for the call.
    EXPECT_FALSE(tree.addAndOrCondition(Condition(Function("X").get()).get()));
    EXPECT_TRUE(tree.addAndOrCondition(zy.get()));
    CAndOrCondition plain;
    EXPECT_FALSE(tree.addAndOrCondition(&plain)) << "an abstract node has nothing to store";
    // The three are X, the Y-Z node and the Z-Y node; the second X and the abstract node were
    // refused.
    EXPECT_EQ(tree.getAndOrConditionsCount(), 3);
}

TEST_F(RuleObjectsTest, SingleChildren_AreReplacedAndCleared) {
    CConditionPart part;
    auto first = Condition(Function("first").get());
    auto second = Condition(Function("second").get());
    part.setAndOrCondition(first.get());
    part.setAndOrCondition(second.get());
    ASSERT_NE(part.getAndOrCondition(), nullptr);
    EXPECT_TRUE(part.getAndOrCondition()->Equals(second.get()));
    // The argument is the child about to be replaced, so it must still be readable when the new
    // value is taken from it.
    part.setAndOrCondition(part.getAndOrCondition());
    EXPECT_TRUE(part.getAndOrCondition()->Equals(second.get())) << "its own child set again";
    part.setAndOrCondition(nullptr);
    EXPECT_EQ(part.getAndOrCondition(), nullptr);

    CAction action;
    // The setter takes a CFunction pointer, yet the stored object must keep its COperator class
    // instead of being cut down to the base.
    action.setFunction(Operator("eq", 3, {}).get());
    EXPECT_NE(dynamic_cast<COperator*>(action.getFunction()), nullptr) << "an operator clone is stored";

    // setEmpty keeps what the base classes hold; Copy brings it all.
    auto f = Function("f", {Variable("X").get()});
    f->setType(7);
    f->setEmpty();
    EXPECT_EQ(f->getName().str(), "f");
    EXPECT_EQ(f->getType(), 7);
    EXPECT_EQ(f->getArgumentsCount(), 0);
    auto g = Function("g");
    // Unlike setEmpty, Copy also replaces inherited values: the type goes from 7 to the 0 of `g`,
    // and the name from "f" to "g".
    EXPECT_TRUE(f->Copy(g.get()));
    EXPECT_EQ(f->getName().str(), "g");
    EXPECT_EQ(f->getType(), 0);
}

TEST_F(RuleObjectsTest, Dump_FramesEachObjectAndItsChildren) {
    CRuleLabel label;
    label.setName("L1");
    char address[64];
    // The width of 10 includes the "0X" prefix, so address 0x1234 would print as 0X00001234;
    // longer addresses are not cut. The cast makes the argument match the "ll" length.
    std::snprintf(address, sizeof address, "%#010llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&label)));
    EXPECT_EQ(label.toString().str(), std::string("//{CRuleLabel instance at address: ") + address + "\r\nName = L1\r\n//}end of CRuleLabel\r\n");
    EXPECT_EQ(static_cast<CString>(label).str(), label.toString().str());

    const std::string op = Operator("o", 3, {}).get()->toString().str();
    const size_t operatorStart = op.find("//{COperator");
    const size_t functionStart = op.find("//{CFunction");
    const size_t expressionStart = op.find("//{CExpression");
    const size_t operatorEnd = op.find("//}end of COperator");
    // The frames of the base classes open inside the frame of the derived class, in the order
    // operator, function, expression, and the operator's frame closes after them.
    EXPECT_TRUE(operatorStart < functionStart && functionStart < expressionStart && expressionStart < operatorEnd) << op;
    EXPECT_NE(op.find("OperatorType = not implemented yet\r\n"), std::string::npos);
}

}  // namespace
