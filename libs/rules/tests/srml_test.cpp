// The SRML markup: patterns and operations in the model's shapes, levels written and read back, the
// faults of saving and loading with their texts, and a full set round-tripped byte for byte.
#include "libs/rules/rules.h"
#include "libs/rules/tests/rule_builders.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace rule_builders;

// Checks the SRML writer and reader through the CSRMLLanguage singleton: sets are saved to files
// or loaded from text, and failures are recognised by a false or null result together with the
// newest text in the error list. The singleton and its list outlive a single test, while the
// folder belongs to the fixture. So an error text means something only right after the call that
// failed.
class SrmlTest : public PlatformTest {
protected:
    CSRMLLanguage& srml() { return *CSRMLLanguage::GetInstance(); }
    std::string lastError() {
        // Only the newest entry is looked at, and an empty list gives a marker text instead of an
        // index of -1.
        CStringArray& errors = srml().getErrors();
        return errors.GetSize() ? errors.GetAt(errors.GetSize() - 1).str() : std::string("<none>");
    }
    bool save(CRuleSet& set, const char* name = "out.srml") { return srml().Save(&set, CString(folder_.file(name).c_str())); }
    std::unique_ptr<CRuleSet> load(const std::string& text) {
        folder_.write("in.srml", text);
        // Load hands over a set that the caller owns, or null on failure; the unique_ptr takes it
        // in both cases, so callers check for null before using it.
        return std::unique_ptr<CRuleSet>(srml().Load(CString(folder_.file("in.srml").c_str())));
    }
    TempFolder folder_;
};

// The operator wrapper of the model: a function named by its kind holding one operator.
std::unique_ptr<CFunction> Wrapped(const char* kind, const char* word, int number, std::initializer_list<const CExpression*> operands) {
    // The operands belong to the operator, not to the function around it, so the function has one
    // argument and arity 1 however many operands there are.
    auto op = Operator(word, number, operands);
    return Function(kind, {op.get()}, 1);
}

// Target first, value second; the writer accepts an assignment only with both.
std::unique_ptr<CFunction> Assignment(const CExpression* target, const CExpression* value) {
    return Function("assignment", {target, value}, 2);
}

// The value comes first and the name second, as a variable. In the markup the name is an attribute
// of bind and the value its only child, so the second argument must be a variable with a name.
std::unique_ptr<CFunction> Bind(const CExpression* value, const char* name) {
    return Function("bind", {value, Variable(name).get()}, 0);
}

// A pattern: a class and its operands, and an object variable when named.
std::unique_ptr<CCondition> Pattern(const char* className, std::initializer_list<const CExpression*> operands,
                                    const char* objectVariable = nullptr, bool negated = false) {
    auto f = Function(className, operands);
    // The object variable is an ordinary argument placed after the operands and marked only by the
    // reserved text ObjectVariable. The writer turns it into an attribute, and the reader puts it
    // back in last place.
    if (objectVariable) {
        CArgument argument;
        argument.addExpression(Variable(objectVariable, "ObjectVariable").get());
        f->addArgument(&argument);
        // Keeps the arity in step with the argument just added: one operand and an object variable
        // give 2, the count the reader also arrives at.
        f->setArity(f->getArgumentsCount());
    }
    // The function becomes the condition's first expression, which is where the writer looks for
    // the class name and operands.
    return Condition(f.get(), negated);
}

TEST_F(SrmlTest, SmallSet_IsWrittenAsThisText) {
    CRuleSet set;
    set.setName("s");
    // Type 7 is the number behind the word int in the text below. The constant is a temporary that
    // lives only to the end of this statement.
    auto pattern = Pattern("Order", {Constant("5", 7).get()}, "o");
    auto retract = Action(Function("retract", {Variable("o").get()}, 0).get());
    set.addRule(Rule("r1", {retract.get()}, pattern.get()).get());
    ASSERT_TRUE(save(set)) << lastError();
    // The rule was given no level, yet a priority with the constant 0 is written ahead of the two
    // parts. The object variable shows up as an attribute of the pattern, while the other operand
    // is a child element.
    EXPECT_EQ(folder_.read("out.srml"),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\r\n\r\n"
              "<ruleset name = \"s\">\r\n"
              "\t<rule name = \"r1\">\r\n"
              "\t\t<priority>\r\n\t\t\t<constant type = \"int\"  value = \"0\"></constant>\r\n\t\t</priority>\r\n"
              "\t\t<conditionPart>\r\n"
              "\t\t\t<simpleCondition className = \"Order\"  objectVariable = \"o\">\r\n"
              "\t\t\t\t<constant type = \"int\"  value = \"5\"></constant>\r\n"
              "\t\t\t</simpleCondition>\r\n"
              "\t\t</conditionPart>\r\n"
              "\t\t<actionPart>\r\n\t\t\t<retract>\r\n\t\t\t\t<variable name = \"o\"></variable>\r\n\t\t\t</retract>\r\n"
              "\t\t</actionPart>\r\n"
              "\t</rule>\r\n"
              "</ruleset>\r\n");
}

TEST_F(SrmlTest, Levels_AreWrittenAndReadBack) {
    CRuleSet set;
    const char* labels[] = {"a", "b", "c", "d", "e", "f"};
    auto pattern = Pattern("P", {});
    for (const char* label : labels) {
        set.addRule(Rule(label, {Action(Function("retract", {Variable("x").get()}, 0).get()).get()}, pattern.get()).get());
    }
    // Five pairs chain the six rules: a over b, b over c, down to e over f. A rule must stand one
    // level above the one it beats, so f stays at 0, e gets 1, and a ends at 5.
    for (int i = 0; i + 1 < 6; ++i) ASSERT_TRUE(set.addRulesPriority(Over(set.getRule(i), set.getRule(i + 1)).get()));
    ASSERT_TRUE(save(set));
    EXPECT_NE(folder_.read("out.srml").find("<rule name = \"a\">\r\n\t\t<priority>\r\n\t\t\t<constant type = \"int\"  value = \"5\">"),
              std::string::npos);
    // load() writes the text to in.srml and reads it from there, so the saved file is not touched.
    std::unique_ptr<CRuleSet> back = load(folder_.read("out.srml"));
    ASSERT_NE(back, nullptr) << lastError();
    // The levels run down with the index: a at 0 expects 5, f at 5 expects 0.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(back->getRule(i)->getPriority()->getLevel(), 5 - i) << labels[i];

    // A level given as a bare constant first reads too.
    back = load("<ruleset><rule name=\"r\"><constant type=\"int\" value=\"3\"/><conditionPart><simpleCondition className=\"C\"/>"
                "</conditionPart><actionPart/></rule></ruleset>");
    ASSERT_NE(back, nullptr) << lastError();
    // The constant stands directly in the rule here, without the priority element the writer puts
    // around it.
    EXPECT_EQ(back->getRule(0)->getPriority()->getLevel(), 3);

    // A rule without a level reads as level 0, as every rule of a loaded set has a priority.
    back = load("<ruleset><rule name=\"r\"><conditionPart><simpleCondition className=\"C\"/></conditionPart>"
                "<actionPart/></rule></ruleset>");
    ASSERT_NE(back, nullptr) << lastError();
    ASSERT_NE(back->getRule(0)->getPriority(), nullptr);
    EXPECT_EQ(back->getRule(0)->getPriority()->getLevel(), 0);
}

TEST_F(SrmlTest, Constants_WriteTheirTypeWord) {
    CRuleSet set;
    // Type 0 has a word of its own, unknown, and must come back as 0. It is a valid type, unlike
    // the 11 and -1 that SaveFaults_GiveTheirTextAndWriteNoFile expects to be refused.
    auto untyped = Pattern("C", {Constant("1", 0).get()});
    set.addRule(Rule("r", {Action(Function("retract", {Variable("x").get()}, 0).get()).get()}, untyped.get()).get());
    ASSERT_TRUE(save(set));
    EXPECT_NE(folder_.read("out.srml").find("<constant type = \"unknown\"  value = \"1\"></constant>"), std::string::npos);
    std::unique_ptr<CRuleSet> back = load(folder_.read("out.srml"));
    ASSERT_NE(back, nullptr);
    // A condition part with a single pattern holds the condition directly; a CAnd appears when
    // there are several, as in the assert test below.
    auto* pattern = dynamic_cast<CCondition*>(back->getRule(0)->getConditionPart()->getAndOrCondition());
    ASSERT_NE(pattern, nullptr);
    // The pattern's class and operands sit in a function that is the condition's first expression,
    // so the constant is reached through its argument 0.
    auto* function = dynamic_cast<CFunction*>(pattern->getExpression(0));
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->getArgument(0)->getExpression(0)->getType(), 0);
}

TEST_F(SrmlTest, Assert_ReadsBackWithItsClassAsLastArgument) {
    std::unique_ptr<CRuleSet> set = load(
        "<ruleset><rule name=\"r\"><conditionPart><notCondition className=\"C\"/><otherCondition className=\"D\"/></conditionPart>"
        "<actionPart><assert className=\"C\"><assignment><variable name=\"a\"/><constant type=\"int\" value=\"1\"/></assignment>"
        "<assignment><field name=\"b\"/><variable name=\"v\"/></assignment></assert></actionPart></rule></ruleset>");
    ASSERT_NE(set, nullptr) << lastError();
    CFunction* function = set->getRule(0)->getActionPart()->getAction(0)->getFunction();
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->getName().str(), "assert");
    // Two assignments plus the class name make three. The class is an attribute in the markup but
    // an argument in the model, added after the children, hence index 2 below.
    EXPECT_EQ(function->getArity(), 3);
    ASSERT_EQ(function->getArgumentsCount(), 3);
    auto* className = dynamic_cast<CVariable*>(function->getArgument(2)->getExpression(0));
    ASSERT_NE(className, nullptr);
    EXPECT_EQ(className->getName().str(), "C");
    EXPECT_EQ(className->getReserved().str(), "ClassName");
    // The two patterns of the condition part are joined by a CAnd in the order they were written.
    auto* both = dynamic_cast<CAnd*>(set->getRule(0)->getConditionPart()->getAndOrCondition());
    ASSERT_NE(both, nullptr);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(dynamic_cast<CCondition*>(both->getAndOrCondition(i))->getNotFlag()) << "any pattern not named simpleCondition";
    }
}

// A child of a pattern that is no expression reads as an operand without expression, which the
// writer leaves out: the set written reads back with the pattern's other operands only.
TEST_F(SrmlTest, PatternChildThatIsNoExpression_ReadsAsAnEmptyOperandThatIsNotWritten) {
    std::unique_ptr<CRuleSet> set = load(
        "<ruleset><rule name=\"r\"><conditionPart><simpleCondition className=\"Order\" objectVariable=\"o\">"
        "<assert className=\"Invoice\"/><variable name=\"v\"/></simpleCondition></conditionPart>"
        "<actionPart><retract><variable name=\"o\"/></retract></actionPart></rule></ruleset>");
    ASSERT_NE(set, nullptr) << lastError();
    auto* pattern = dynamic_cast<CCondition*>(set->getRule(0)->getConditionPart()->getAndOrCondition());
    ASSERT_NE(pattern, nullptr);
    auto* function = dynamic_cast<CFunction*>(pattern->getExpression(0));
    ASSERT_NE(function, nullptr);
    // The three are the empty operand left by the assert element, the variable v, and the object
    // variable o, which is added last. The arity counts the empty one as well.
    ASSERT_EQ(function->getArgumentsCount(), 3);
    EXPECT_EQ(function->getArity(), 3);
    EXPECT_EQ(function->getArgument(0)->getExpressionsCount(), 0);

    ASSERT_TRUE(save(*set)) << lastError();
    // Kept as a string for the comparison at the end, where it is set against the text of the
    // second save.
    const std::string written = folder_.read("out.srml");
    EXPECT_EQ(written.find("assert className = \"Invoice\""), std::string::npos);
    // Loads the saved file itself instead of going through load(), which would first write a copy
    // to in.srml.
    std::unique_ptr<CRuleSet> again(srml().Load(CString(folder_.file("out.srml").c_str())));
    ASSERT_NE(again, nullptr) << lastError();
    auto* reread = dynamic_cast<CFunction*>(
        dynamic_cast<CCondition*>(again->getRule(0)->getConditionPart()->getAndOrCondition())->getExpression(0));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->getArgumentsCount(), 2) << "the variable, then the object variable";
    ASSERT_TRUE(save(*again, "again.srml")) << lastError();
    // The empty operand is lost in the first save only. From then on the set has nothing more to
    // drop, so saving it again gives the same bytes.
    EXPECT_EQ(folder_.read("again.srml"), written);
}

TEST_F(SrmlTest, SaveFaults_GiveTheirTextAndWriteNoFile) {
    // Parts without a fault, shared by the cases below, so that the error text of a case comes
    // from the one thing it changes.
    auto pattern = Pattern("P", {});
    auto retract = Action(Function("retract", {Variable("x").get()}, 0).get());
    auto x = Variable("x");
    auto one = Constant("1", 7);
    struct Case {
        const char* name;
        std::unique_ptr<CRule> rule;
        const char* error;
    };
    // Rule() builds both parts, so a rule lacking one is made by taking it away afterwards, which
    // has to happen before the table is filled.
    auto noConditions = Rule("r", {retract.get()}, pattern.get());
    noConditions->setConditionPart(nullptr);
    auto noActions = Rule("r", {retract.get()}, pattern.get());
    noActions->setActionPart(nullptr);
    // Puts an operation into a rule whose condition is good. The function is passed by value and
    // is destroyed when the lambda returns, so the rule must not rely on it later.
    auto operation = [&](std::unique_ptr<CFunction> f) { return Rule("r", {Action(f.get()).get()}, pattern.get()); };
    // The faults follow the writer from the condition part to the actions and down into
    // expressions. Some differ from a valid shape by one detail: add with number 9 is accepted in
    // a naryExp but not in a binaryExp, and the pattern with two object variables has o passed as
    // an operand while Pattern() appends p. An argument without expression counts as a missing one
    // for assertobj.
    Case cases[] = {
        {"or of patterns", Rule("r", {retract.get()}, Members<COr>({pattern.get(), Pattern("Q", {}).get()}).get()),
         "Oring Between Conditions Not Supported Error While Exporting SRML"},
        {"no condition part", std::move(noConditions), "NULL ConditionPart Error While Exporting SRML"},
        {"no condition", Rule("r", {retract.get()}), "conditionPart Must Have At Least One Condition Error While Exporting SRML"},
        {"empty and", Rule("r", {retract.get()}, Members<CAnd>({}).get()),
         "conditionPart Must Have At Least One Condition Error While Exporting SRML"},
        {"and of an or", Rule("r", {retract.get()}, Members<CAnd>({Members<COr>({}).get()}).get()),
         "Bad Condition Error While Exporting SRML"},
        {"pattern of a variable", Rule("r", {retract.get()}, Condition(x.get()).get()),
         "The First Expression Of The Condition Is Not A Function Error While Exporting SRML"},
        {"object variable twice", Rule("r", {retract.get()}, Pattern("P", {Variable("o", "ObjectVariable").get()}, "p").get()),
         "Bad ObjectVariable Error While Exporting SRML"},
        {"no action part", std::move(noActions), "NULL ActionPart Error While Exporting SRML"},
        {"action without function", Rule("r", {Action(nullptr).get()}, pattern.get()), "NULL Function Error While Exporting SRML"},
        {"unknown operation", operation(Function("jump")), "Unsupported Function Error While Exporting SRML"},
        {"modify of one", operation(Function("modify", {x.get()})), "modify Function Has Less Than Two Arguments Error While Exporting SRML"},
        {"modify of a constant", operation(Function("modify", {one.get(), Bind(one.get(), "b").get()})),
         "First Argument To modify Function Is Not A Variable While Exporting SRML"},
        {"modify with a retract", operation(Function("modify", {x.get(), Function("retract").get()})),
         "Bad Function Argument To modify Error While Exporting SRML"},
        {"assert of a constant", operation(Function("assert", {one.get()})),
         "Bad Argument To assert, Expecting Variable Error While Exporting SRML"},
        {"assert of two classes", operation(Function("assert", {x.get(), Variable("y").get()})), "Bad ClassName Error While Exporting SRML"},
        {"retract of a constant", operation(Function("retract", {one.get()})),
         "First Argument To retract Function Is Not A Variable While Exporting SRML"},
        {"assertobj of nothing", operation(Function("assertobj")), "assert Must Have One Expression Argument Error While Exporting SRML"},
        {"bind of one", operation(Function("bind", {one.get()})), "bind Must Have Two Expression Argument Error While Exporting SRML"},
        {"bind to a constant", operation(Function("bind", {one.get(), Constant("2", 7).get()})),
         "bind Must Have One Variable In Its Second Argument Error While Exporting SRML"},
        {"bind to no name", operation(Function("bind", {one.get(), Variable("").get()})),
         "Variable Argument To bind Can't Have An Empty Name Error While Exporting SRML"},
        {"assignment of one", operation(Function("assignment", {x.get()})), "assignment Must Have Two Arguments Error While Exporting SRML"},
        {"unary plus of two", operation(Function("assertobj", {Wrapped("unaryExp", "plus", 0, {x.get(), one.get()}).get()})),
         "unaryExp Must Have One Argument Error While Exporting SRML"},
        {"binary add", operation(Function("assertobj", {Wrapped("binaryExp", "add", 9, {x.get(), one.get()}).get()})),
         "binaryExp Operator Must Be One Of(eq, neq, lt, lte, gt, gte) Error While Exporting SRML"},
        {"nary without operator", operation(Function("assertobj", {Function("naryExp", {x.get()}).get()})),
         "naryExp Must Have One Operator Argument Error While Exporting SRML"},
        {"nary of nothing", operation(Function("assertobj", {Wrapped("naryExp", "and", 14, {}).get()})),
         "naryExp Operator Must Have At Least One Argument Error While Exporting SRML"},
        {"constant of type 11", operation(Function("assertobj", {Constant("1", 11).get()})), "Bad Type For constant Error While Exporting SRML"},
        {"constant of type -1", operation(Function("assertobj", {Constant("1", -1).get()})), "Bad Type For constant Error While Exporting SRML"},
        {"assertobj of an empty argument", operation(Function("assertobj", {nullptr})),
         "assert Must Have One Expression Argument Error While Exporting SRML"},
    };
    for (Case& c : cases) {
        // A new set for each case, so that its rule is the only one and no earlier fault can be
        // met first.
        CRuleSet set;
        ASSERT_TRUE(set.addRule(c.rule.get())) << c.name;
        EXPECT_FALSE(save(set, "fault.srml")) << c.name;
        EXPECT_EQ(lastError(), c.error) << c.name;
        // A refused set must leave no file behind, not even a partial one. As all cases use the
        // same name, one file left over would also fail the cases after it.
        EXPECT_FALSE(std::filesystem::exists(folder_.file("fault.srml"))) << c.name;
    }
    // A null set with a good file name, then a set with no file name: each call has one fault, so
    // the text tells which check refused it.
    EXPECT_FALSE(srml().Save(nullptr, CString(folder_.file("x.srml").c_str())));
    EXPECT_EQ(lastError(), "Null RuleSet Error While Exporting SRML");
    CRuleSet empty;
    EXPECT_FALSE(srml().Save(&empty, CString()));
    EXPECT_EQ(lastError(), "Null File Name Error While Exporting SRML");
}

TEST_F(SrmlTest, LoadFaults_GiveTheirTextAndNoSet) {
    struct Case {
        const char* name;
        std::string rule;  // inside <ruleset>
        const char* error;
    };
    // A good condition part for the cases whose fault lies elsewhere, so that reading gets past
    // it.
    const std::string conditions = "<conditionPart><simpleCondition className=\"C\"/></conditionPart>";
    // Wraps the given markup in an action part; with nothing inside it gives the empty part that a
    // rule may have.
    auto actions = [](const std::string& inside) { return "<actionPart>" + inside + "</actionPart>"; };
    // Each rule is well-formed XML, so the fault is found by the SRML reader and not by the
    // parser. Operator words must match exactly and belong to their kind: \"n ot\" is not read as
    // not, and add is refused in a binaryExp although naryExp knows it. The binaryExp with one
    // operand has a valid word, so that only the operand count is at fault.
    const Case cases[] = {
        {"a rule without name", "<rule>" + conditions + actions("") + "</rule>", "rule Must Have A name Error While Importing SRML"},
        {"a rule of one part", "<rule name=\"r\">" + conditions + "</rule>",
         "rule Must Have A conditionPart And An actionPart Error While Importing SRML"},
        {"an empty priority", "<rule name=\"r\"><priority/>" + conditions + actions("") + "</rule>",
         "priority Must Have A constant Error While Importing SRML"},
        {"no pattern", "<rule name=\"r\"><conditionPart/>" + actions("") + "</rule>",
         "conditionPart Must Have At Least One Condition Error While Importing SRML"},
        {"a pattern without class", "<rule name=\"r\"><conditionPart><simpleCondition/></conditionPart>" + actions("") + "</rule>",
         "Condition Must Have A className Error While Importing SRML"},
        {"modify without target", "<rule name=\"r\">" + conditions + actions("<modify/>") + "</rule>",
         "modify Must Have A variable Error While Importing SRML"},
        {"retract without target", "<rule name=\"r\">" + conditions + actions("<retract/>") + "</rule>",
         "retract Must Have A variable Error While Importing SRML"},
        {"assertobj of nothing", "<rule name=\"r\">" + conditions + actions("<assertobj/>") + "</rule>",
         "assertobj Must Have One Expression Error While Importing SRML"},
        {"bind without name", "<rule name=\"r\">" + conditions + actions("<bind><variable name=\"v\"/></bind>") + "</rule>",
         "bind Must Have A name Error While Importing SRML"},
        {"bind of nothing", "<rule name=\"r\">" + conditions + actions("<bind name=\"b\"/>") + "</rule>",
         "bind Must Have One Expression Error While Importing SRML"},
        {"assignment of one", "<rule name=\"r\">" + conditions + actions("<assignment><variable name=\"v\"/></assignment>") + "</rule>",
         "assignment Must Have Two Children Error While Importing SRML"},
        {"variable without name", "<rule name=\"r\">" + conditions + actions("<assertobj><variable/></assertobj>") + "</rule>",
         "variable Must Have A name Error While Importing SRML"},
        {"binary of one operand", "<rule name=\"r\">" + conditions +
                                      actions("<assertobj><binaryExp operator=\"eq\"><variable name=\"v\"/></binaryExp></assertobj>") +
                                      "</rule>",
         "binaryExp Is Missing Operands Error While Importing SRML"},
        {"unary of an unknown word", "<rule name=\"r\">" + conditions +
                                         actions("<assertobj><unaryExp operator=\"n ot\"><variable name=\"v\"/></unaryExp></assertobj>") +
                                         "</rule>",
         "unaryExp Operator Must Be One Of(plus, minus, not) Error While Importing SRML"},
        {"binary of a word of another kind", "<rule name=\"r\">" + conditions +
                                                 actions("<assertobj><binaryExp operator=\"add\"><variable name=\"v\"/>"
                                                         "<variable name=\"w\"/></binaryExp></assertobj>") +
                                                 "</rule>",
         "binaryExp Operator Must Be One Of(eq, neq, lt, lte, gt, gte) Error While Importing SRML"},
        {"nary without word", "<rule name=\"r\">" + conditions +
                                  actions("<assertobj><naryExp><variable name=\"v\"/></naryExp></assertobj>") + "</rule>",
         "naryExp Operator Must Be One Of(add, subtract, multiply, divide, remainder, and, or) Error While Importing SRML"},
    };
    for (const Case& c : cases) {
        // Emptied before each case, so that the text compared below cannot be one left by an
        // earlier case.
        srml().getErrors().RemoveAll();
        EXPECT_EQ(load("<ruleset>" + c.rule + "</ruleset>"), nullptr) << c.name;
        EXPECT_EQ(lastError(), c.error) << c.name;
    }
    // Well-formed XML with another root, then a root that is never closed: the first is refused
    // for its name, the second by the parser, and the two texts tell them apart.
    EXPECT_EQ(load("<clp/>"), nullptr);
    EXPECT_EQ(lastError(), "Root Element Is Not ruleset Error While Importing SRML");
    EXPECT_EQ(load("<ruleset>"), nullptr);
    EXPECT_EQ(lastError(), "SRML File Parsing Failed Error While Importing SRML");
    EXPECT_EQ(srml().Load(CString()), nullptr);
    EXPECT_EQ(lastError(), "Null File Name Error While Importing SRML");
    // A ruleset without rules is no fault: it loads as a set with no rules, not as null.
    std::unique_ptr<CRuleSet> empty = load("<ruleset/>");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getRulesCount(), 0);
}

// A set in the shapes SRML keeps, with texts holding what the markup escapes and letters outside
// ASCII.
std::unique_ptr<CRuleSet> SrmlSet() {
    auto set = std::make_unique<CRuleSet>();
    set->setName("Orders&<\xE9>");
    auto v = Variable("v'\x80");
    auto one = Constant("1\"", 7);
    auto text = Constant("caf\xE9<", 1);
    // A field takes the object it belongs to as its expression, here the variable v.
    auto field = std::make_unique<CField>();
    field->setName("total&");
    field->setExpression(v.get());
    // One operator of each kind with an operand count its kind allows: two for binaryExp, one for
    // unaryExp, three for naryExp. The number has to fit the word, as in gt with 7 and add with 9.
    auto cmp = Wrapped("binaryExp", "gt", 7, {field.get(), one.get()});
    auto neg = Wrapped("unaryExp", "not", 2, {v.get()});
    auto sum = Wrapped("naryExp", "add", 9, {v.get(), one.get(), text.get()});
    auto p1 = Pattern("Order<>", {cmp.get(), text.get()}, "o&");
    // Negated and without object variable. The reader takes only simpleCondition as not negated,
    // so the writer must use another element name here or the flag would be lost.
    auto p2 = Pattern("Customer", {neg.get()}, nullptr, true);
    auto both = Members<CAnd>({p1.get(), p2.get()});
    // The target variable comes first, and after it the writer takes assignments and binds; modify
    // needs at least one of them besides the target.
    auto modify = Function("modify", {Variable("o&").get(), Assignment(field.get(), sum.get()).get(), Bind(one.get(), "b").get()});
    // The class name stands last and carries the reserved text ClassName, because that is where
    // and how the reader puts it back. In another place the loaded set would have its arguments in
    // a different order.
    auto assertion = Function("assert", {Assignment(v.get(), text.get()).get(), Variable("Invoice\xFC", "ClassName").get()});
    auto assertObject = Function("assertobj", {Variable("object").get()}, 0);
    auto retract = Function("retract", {Variable("o&").get()}, 0);
    set->addRule(Rule("r&1", {Action(modify.get()).get(), Action(assertion.get()).get()}, both.get()).get());
    // This rule has one pattern and gives it directly rather than inside a CAnd, as the reader
    // makes no CAnd for a single pattern.
    set->addRule(Rule("r<2>", {Action(assertObject.get()).get(), Action(retract.get()).get(),
                               Action(Bind(sum.get(), "s").get()).get()},
                      p2.get())
                     .get());
    return set;
}

TEST_F(SrmlTest, FullSet_SurvivesSaveLoadSave_ByteForByte) {
    auto set = SrmlSet();
    ASSERT_TRUE(save(*set, "first.srml")) << lastError();
    std::unique_ptr<CRuleSet> back(srml().Load(CString(folder_.file("first.srml").c_str())));
    ASSERT_NE(back, nullptr) << lastError();
    // Equals gives only yes or no, so on failure both sets are printed in the rule set XML, where
    // the difference can be seen.
    EXPECT_TRUE(back->Equals(set.get())) << back->toXMLString().str() << "\n----\n" << set->toXMLString().str();
    ASSERT_TRUE(save(*back, "second.srml"));
    // The bytes alone would not be enough: something the writer leaves out would be missing from
    // both files alike. The Equals check above covers that, and this one covers the text.
    EXPECT_EQ(folder_.read("second.srml"), folder_.read("first.srml"));
}

}  // namespace
