// The Tovex markup: the text a small set writes, the shapes that change on the way (one-member And,
// operators by word), priorities as "overrides" rules, the faults of saving and loading with their
// texts, and a full set round-tripped byte for byte.
#include "libs/rules/rules.h"
#include "libs/rules/tests/rule_builders.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace rule_builders;

// Fixture for the markup tests: each test saves or loads through the language object and keeps its
// files in the temporary folder of its own fixture object. A failed Save gives false and a failed
// Load gives null; the reason is found only in the language's error list, so the fault tests check
// the result and lastError() together.
class TovexTest : public PlatformTest {
protected:
    // The object comes from GetInstance() and is not a member of the fixture, so a new fixture
    // object does not by itself mean an empty error list. A test that counts errors has to clear
    // the list first, as the load faults do.
    CTovexLanguage& tovex() { return *CTovexLanguage::GetInstance(); }
    std::string lastError() {
        CStringArray& errors = tovex().getErrors();
        return errors.GetSize() ? errors.GetAt(errors.GetSize() - 1).str() : std::string("<none>");
    }
    // Saves and loads again; the loaded set (owned by the caller) or null.
    std::unique_ptr<CRuleSet> roundTrip(CRuleSet& set) {
        const CString path = folder_.file("trip.clp").c_str();
        // A failed save stops here, so null can come from either half of the trip. Callers print
        // lastError() to tell which: the texts end in "While Exporting Tovex" or "While Importing
        // Tovex".
        if (!tovex().Save(&set, path)) return nullptr;
        return std::unique_ptr<CRuleSet>(tovex().Load(path));
    }
    // Puts literal markup through the same file-based Load that callers use, which lets a test
    // feed text the saver would never write.
    std::unique_ptr<CRuleSet> load(const std::string& text) {
        folder_.write("in.clp", text);
        return std::unique_ptr<CRuleSet>(tovex().Load(CString(folder_.file("in.clp").c_str())));
    }
    TempFolder folder_;
};

// Pins the exact bytes: line ends, tabs, the blanks around "=", and the order of the elements. The
// loader finds parts by position, so a changed order here is a changed format and not just a
// changed look.
TEST_F(TovexTest, SmallSet_IsWrittenAsThisText) {
    CRuleSet set;
    set.setName("s");
    auto x = Variable("X");
    // The second argument negates the action, which appears below as cneg = "yes" on the cliteral.
    // The condition after it is not negated, and its fcliteral carries no cneg attribute at all.
    auto act = Action(Function("buy", {x.get()}).get(), true);
    // The constant "5" has no element of its own in the markup. It is written as a functerm whose
    // lfunction is named "5", without arity, while "cheap" counts both arguments and gets arity 2.
    auto cond = Condition(Function("cheap", {x.get(), Constant("5").get()}).get());
    ASSERT_TRUE(set.addRule(Rule("r1", {act.get()}, cond.get()).get()));
    ASSERT_TRUE(tovex().Save(&set, CString(folder_.file("small.clp").c_str())));
    EXPECT_EQ(folder_.read("small.clp"),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\r\n\r\n"
              "<clp>\r\n"
              "\t<clpname>\r\n\t\t<functerm>\r\n\t\t\t<lfunction name = \"s\"></lfunction>\r\n\t\t</functerm>\r\n\t</clpname>\r\n"
              "\t<erule>\r\n"
              "\t\t<rulelabel>\r\n\t\t\t<functerm>\r\n\t\t\t\t<lfunction name = \"r1\"></lfunction>\r\n\t\t\t</functerm>\r\n\t\t</rulelabel>\r\n"
              "\t\t<head>\r\n\t\t\t<cliteral cneg = \"yes\">\r\n"
              "\t\t\t\t<predicate name = \"buy\"  arity = \"1\"></predicate>\r\n"
              "\t\t\t\t<largslist>\r\n\t\t\t\t\t<lvariable name = \"X\"></lvariable>\r\n\t\t\t\t</largslist>\r\n"
              "\t\t\t</cliteral>\r\n\t\t</head>\r\n"
              "\t\t<body>\r\n\t\t\t<fcliteral>\r\n"
              "\t\t\t\t<predicate name = \"cheap\"  arity = \"2\"></predicate>\r\n"
              "\t\t\t\t<largslist>\r\n\t\t\t\t\t<lvariable name = \"X\"></lvariable>\r\n"
              "\t\t\t\t\t<functerm>\r\n\t\t\t\t\t\t<lfunction name = \"5\"></lfunction>\r\n\t\t\t\t\t</functerm>\r\n"
              "\t\t\t\t</largslist>\r\n\t\t\t</fcliteral>\r\n\t\t</body>\r\n"
              "\t</erule>\r\n"
              "</clp>\r\n");
}

// Covers the shapes that do not come back as they were saved. The set is valid and both halves of
// the trip succeed, but the loaded set differs from the saved one, so the test looks at single
// parts instead of comparing the sets.
TEST_F(TovexTest, Shapes_ThatChangeOnTheWay) {
    auto x = Variable("X");
    // Number 9 has a word, so it can be saved, but it lies outside the 3 to 8 that the loader
    // turns back into operators. It is written as "add" and returns as a plain function of that
    // name; its own name "sum" is not written.
    auto add = Operator("sum", 9, {x.get(), x.get()});
    // Number 3 is within the comparison range, so the word "equals" is read back as operator 3.
    // The name "same" is lost here too, because the saver writes the table's word and not the
    // operator's name.
    auto equals = Operator("same", 3, {x.get()});
    auto act = Action(Function("do", {add.get(), equals.get()}).get());
    // An And with one plain condition is written as that condition, without an andb element around
    // it, so the loader has nothing from which to rebuild the And.
    auto only = Members<CAnd>({Condition(Function("c", {x.get()}).get()).get()});
    CRuleSet set;
    set.addRule(Rule("r", {act.get()}, only.get()).get());
    auto back = roundTrip(set);
    ASSERT_NE(back, nullptr) << lastError();
    CRule* rule = back->getRule(0);
    auto* condition = dynamic_cast<CCondition*>(rule->getConditionPart()->getAndOrCondition());
    EXPECT_NE(condition, nullptr) << "a one-member And comes back as its condition";

    CFunction* called = rule->getActionPart()->getAction(0)->getFunction();
    ASSERT_EQ(called->getArgumentsCount(), 2);
    CExpression* first = called->getArgument(0)->getExpression(0);
    // An operator is also a CFunction, so a dynamic_cast to CFunction would succeed for both.
    // Comparing the exact type is what proves that "add" did not come back as an operator.
    EXPECT_EQ(typeid(*first), typeid(CFunction));
    EXPECT_EQ(first->getName().str(), "add");
    auto* second = dynamic_cast<COperator*>(called->getArgument(1)->getExpression(0));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getOperatorType(), 3);
    EXPECT_EQ(second->getName().str(), "equals");
}

// Checks a priority from both sides: as the extra erule in the file, and after loading as a
// priority again. The file holds three erule elements, two for the rules and one for the priority.
TEST_F(TovexTest, RulesPriority_IsAnOverridesRule_AndComesBackAsAPriority) {
    CRuleSet set;
    set.addRule(NamedRule("r1").get());
    set.addRule(NamedRule("r2").get());
    // The priority is built from the rules the set itself hands out, not from the builders'
    // temporaries, which are gone by this line.
    ASSERT_TRUE(set.addRulesPriority(Over(set.getRule(0), set.getRule(1)).get()));
    ASSERT_TRUE(tovex().Save(&set, CString(folder_.file("p.clp").c_str())));
    const std::string text = folder_.read("p.clp");
    // The text is searched for only the part that carries the priority: the "emptyLabel" label,
    // the "overrides" predicate and the two rule names, with the higher rule first. The order of
    // the names is the only thing that tells higher from lower.
    EXPECT_NE(text.find("\t<erule>\r\n\t\t<rulelabel>\r\n\t\t\t<functerm>\r\n\t\t\t\t<lfunction name = \"emptyLabel\"></lfunction>\r\n"
                        "\t\t\t</functerm>\r\n\t\t</rulelabel>\r\n\t\t<head>\r\n\t\t\t<cliteral>\r\n"
                        "\t\t\t\t<predicate name = \"overrides\"  arity = \"2\"></predicate>\r\n\t\t\t\t<largslist>\r\n"
                        "\t\t\t\t\t<functerm>\r\n\t\t\t\t\t\t<lfunction name = \"r1\"></lfunction>\r\n\t\t\t\t\t</functerm>\r\n"
                        "\t\t\t\t\t<functerm>\r\n\t\t\t\t\t\t<lfunction name = \"r2\"></lfunction>\r\n\t\t\t\t\t</functerm>\r\n"),
              std::string::npos)
        << text;
    std::unique_ptr<CRuleSet> back(tovex().Load(CString(folder_.file("p.clp").c_str())));
    ASSERT_NE(back, nullptr) << lastError();
    // Still two, because the loader takes the "overrides" erule out of the rules and turns it into
    // a priority. Three would mean that it had been loaded as an ordinary rule.
    EXPECT_EQ(back->getRulesCount(), 2);
    ASSERT_EQ(back->getRulesPrioritysCount(), 1);
    // Compares pointers: the loaded priority has to refer to the loaded set's own rule, not to an
    // equal one elsewhere.
    EXPECT_EQ(back->getRulesPriority(0)->getHigherRule(), back->getRule(0));
    // The markup holds no level. It is there after loading because Load ends by adjusting the
    // priorities of the new set.
    EXPECT_EQ(back->getRule(0)->getPriority()->getLevel(), 1);
    EXPECT_TRUE(back->Equals(&set));
}

// Gives the saver one broken rule per case and expects its exact text. The checks run in a fixed
// order (label, actions, condition part, conditions), so each rule is sound up to the point it is
// meant to fail at; otherwise an earlier text would appear.
TEST_F(TovexTest, SaveFaults_GiveTheirTextAndWriteNoFile) {
    auto act = Action(Function("f").get());
    struct Case {
        const char* name;
        std::unique_ptr<CRule> rule;
        const char* error;
    };
    auto noHead = NamedRule("n");
    // The builder's rule is taken apart afterwards, since the case needs a rule without an action
    // part, which is a different fault from the action part without actions in the "no action"
    // case.
    noHead->setActionPart(nullptr);
    auto noConditions = NamedRule("n");
    noConditions->setConditionPart(nullptr);
    // An Or with one member is refused, while an And with one plain condition is written as that
    // condition. The "empty and" case shows that an And with no members is refused as well.
    auto orOfOne = Members<COr>({Condition(Function("c").get()).get()});
    auto unnamed = Action(Function("").get());
    auto variableFirst = Condition(Variable("v").get());
    // The table owns its rules through unique_ptr, so the two prepared rules are moved in. Case 10
    // is only a placeholder with a null error text; its rule and text are filled in below, before
    // the loop.
    Case cases[] = {
        {"no label", Rule(nullptr, {act.get()}), "erule Must Have A Valid Name Error While Exporting Tovex"},
        {"empty label", Rule("", {act.get()}), "erule Must Have A Valid Name Error While Exporting Tovex"},
        {"no action part", std::move(noHead), "Missing head Error While Exporting Tovex"},
        {"no action", Rule("n", {}), "head Must Have At Least One Action Error While Exporting Tovex"},
        {"action without function", Rule("n", {Action(nullptr).get()}), "NULL Function Error While Exporting Tovex"},
        {"no condition part", std::move(noConditions), "Missing ConditionPart Error While Exporting Tovex"},
        {"or of one", Rule("n", {act.get()}, orOfOne.get()), "orb Must Have At Least Two fliteralandborb Children Error While Exporting Tovex"},
        {"empty and", Rule("n", {act.get()}, Members<CAnd>({}).get()),
         "andb Must Have At Least Two fliteralandborb Children Error While Exporting Tovex"},
        {"unnamed predicate", Rule("n", {unnamed.get()}), "predicate Must Have A NonEmpty Name Error While Exporting Tovex"},
        {"condition on a variable", Rule("n", {act.get()}, variableFirst.get()),
         "fcliteral Must Have Only One Function Error While Exporting Tovex"},
        {"argument of two expressions", Rule("n", {Action(Function("g", {Variable("a").get()}).get()).get()}), nullptr},
        {"operator beyond the table", Rule("n", {Action(Function("g", {Operator("o", 16, {}).get()}).get()).get()}),
         "Unsupported Operator Error While Exporting Tovex"},
        {"unnamed variable", Rule("n", {Action(Function("g", {Variable("").get()}).get()).get()}),
         "lvariable Must Have A NonEmpty Name Error While Exporting Tovex"},
    };
    // The two-expression argument is made by hand.
    CArgument pair;
    // Two expressions in one argument: the saver wants exactly one, because a largslist has one
    // child per argument and could not show that "a" and "b" belong together.
    pair.addExpression(Variable("a").get());
    pair.addExpression(Variable("b").get());
    auto g = Function("g");
    g->addArgument(&pair);
    // The index counts from 0, so 10 is the entry "argument of two expressions". Adding or
    // removing a case above that entry means changing this number on both lines.
    cases[10].rule = Rule("n", {Action(g.get()).get()});
    cases[10].error = "Each Argument Must Have Exactly One Expression(functerm or lvariable) Error While Exporting Tovex";

    for (Case& c : cases) {
        CRuleSet set;
        ASSERT_TRUE(set.addRule(c.rule.get())) << c.name;
        // The cases share one path on purpose: a file left behind by any of them would also make
        // the existence check of the following cases fail.
        const std::string path = folder_.file("fault.clp");
        EXPECT_FALSE(tovex().Save(&set, CString(path.c_str()))) << c.name;
        EXPECT_EQ(lastError(), c.error) << c.name;
        EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
    }
    EXPECT_FALSE(tovex().Save(nullptr, CString(folder_.file("x.clp").c_str())));
    EXPECT_EQ(lastError(), "Null RuleSet Error While Exporting Tovex");
    CRuleSet empty;
    // The empty set is fine in itself, with no name and no rules to object to, so the two faults
    // that follow can come only from the file name: first an empty one, then one in a folder that
    // does not exist.
    EXPECT_FALSE(tovex().Save(&empty, CString()));
    EXPECT_EQ(lastError(), "Null File Name Error While Exporting Tovex");
    EXPECT_FALSE(tovex().Save(&empty, CString(folder_.file("no/such/x.clp").c_str())));
    EXPECT_EQ(lastError(), "File Could Not Be Written Error While Exporting Tovex");
}

// Feeds hand-written markup to the loader. The first three cases must load and show what may be
// absent: all content of clp, the argument list, the rule's label, the conditions. The other cases
// each lack one thing that the loader needs, and expect the text for it.
TEST_F(TovexTest, LoadFaults_GiveTheirTextAndNoSet) {
    struct Case {
        const char* name;
        std::string text;
        const char* error;  // null: loads
    };
    const std::string act = "<head><cliteral><predicate name=\"f\"/></cliteral></head>";
    // Two cases depend on position. "label alone" has one part, a rulelabel, so no head is found.
    // In "rule after a mutex" the erule is read as a mutex: its head stands where opposers would,
    // the cliteral where ando would, and the lone predicate counts as the first opposer, leaving
    // no second.
    const Case cases[] = {
        {"empty clp", "<clp/>", nullptr},
        {"function without arguments", "<clp><erule><rulelabel><functerm><lfunction name=\"r\"/></functerm></rulelabel>" + act +
                                           "</erule></clp>", nullptr},
        {"empty body", "<clp><erule>" + act + "<body/></erule></clp>", nullptr},
        {"not parsed", "<clp><erule></clp>", "Tovex File Parsing Failed Error While Importing Tovex"},
        {"foreign root", "<ruleset/>", "Root Element Is Not clp Error While Importing Tovex"},
        {"clpname without name", "<clp><clpname><functerm/></clpname></clp>", "clpname Must Have A Name Error While Importing Tovex"},
        {"erule without head", "<clp><erule/></clp>", "erule Must Have A head Error While Importing Tovex"},
        {"label alone", "<clp><erule><rulelabel/></erule></clp>", "erule Must Have A head Error While Importing Tovex"},
        {"label without name", "<clp><erule><rulelabel><functerm/></rulelabel>" + act + "</erule></clp>",
         "rulelabel Must Have A Name Error While Importing Tovex"},
        {"empty head", "<clp><erule><head/></erule></clp>", "head Must Have At Least One Action Error While Importing Tovex"},
        {"literal without predicate", "<clp><erule><head><cliteral/></head></erule></clp>",
         "predicate Must Have A Name Error While Importing Tovex"},
        {"term without name", "<clp><erule><head><cliteral><predicate name=\"f\"/><largslist><functerm/></largslist></cliteral>"
                              "</head></erule></clp>", "lfunction Must Have A Name Error While Importing Tovex"},
        {"variable without name", "<clp><erule><head><cliteral><predicate name=\"f\"/><largslist><lvariable/></largslist>"
                                  "</cliteral></head></erule></clp>", "lvariable Must Have A Name Error While Importing Tovex"},
        {"mutex of one", "<clp><mutex><opposers><ando><cliteral><predicate name=\"f\"/></cliteral></ando></opposers></mutex></clp>",
         "mutex Must Have Two Opposers Error While Importing Tovex"},
        {"rule after a mutex", "<clp><mutex><opposers><ando><cliteral><predicate name=\"f\"/></cliteral><cliteral><predicate "
                               "name=\"g\"/></cliteral></ando></opposers></mutex><erule>" + act + "</erule></clp>",
         "mutex Must Have Two Opposers Error While Importing Tovex"},
        {"priority of unknown rules", "<clp><erule><head><cliteral><predicate name=\"overrides\"/><largslist><functerm><lfunction "
                                      "name=\"a\"/></functerm><functerm><lfunction name=\"b\"/></functerm></largslist></cliteral>"
                                      "</head></erule></clp>", "Can't Import Priority Error While Importing Tovex"},
        {"priority of one rule", "<clp><erule><head><cliteral><predicate name=\"overrides\"/><largslist><functerm><lfunction "
                                 "name=\"a\"/></functerm></largslist></cliteral></head></erule></clp>",
         "Can't Import Priority Error While Importing Tovex"},
    };
    for (const Case& c : cases) {
        // Clearing the list makes the count of 0 below meaningful for the cases that load, and
        // keeps a failing case from passing on the text left by the one before it.
        tovex().getErrors().RemoveAll();
        std::unique_ptr<CRuleSet> set = load(c.text);
        if (!c.error) {
            EXPECT_NE(set, nullptr) << c.name << ": " << lastError();
            EXPECT_EQ(tovex().getErrors().GetSize(), 0) << c.name;
        } else {
            EXPECT_EQ(set, nullptr) << c.name;
            EXPECT_EQ(lastError(), c.error) << c.name;
        }
    }
    EXPECT_EQ(tovex().Load(CString()), nullptr);
    EXPECT_EQ(lastError(), "Null File Name Error While Importing Tovex");
    // A file that does not exist gives the same text as one that cannot be parsed.
    EXPECT_EQ(tovex().Load(CString(folder_.file("absent.clp").c_str())), nullptr);
    EXPECT_EQ(lastError(), "Tovex File Parsing Failed Error While Importing Tovex");
}

// A set in the shapes Tovex keeps: named functions and variables as arguments, And and Or of two or
// more, priorities and mutexes; texts with what the markup escapes and letters outside ASCII.
std::unique_ptr<CRuleSet> TovexSet() {
    // Hex escapes give the letters outside ASCII as single bytes, so the test does not depend on
    // the encoding of this source file. The header that the saver writes names ISO-8859-15, a
    // one-byte encoding.
    auto set = std::make_unique<CRuleSet>();
    set->setName("Pricing&Co <\xE9t\xE9>");
    auto x = Variable("X'\x80");
    auto y = Variable("Y\"");
    // Number 7 is one of the comparisons, so this argument returns as an operator. A number such
    // as 9 would return as a plain function and break the comparison of the two sets.
    auto gt = Operator("greaterThan", 7, {x.get(), y.get()});
    auto inner = Function("inner", {x.get()}, 0);
    auto f = Function("f<&>", {inner.get(), gt.get(), y.get()});
    auto g = Function("g\xFC", {x.get()});
    auto c1 = Condition(f.get());
    auto c2 = Condition(g.get(), true);
    auto c3 = Condition(Function("h").get());
    // Both groups have two members, the smallest number that is written as andb and orb. With one
    // member the And could lose its level and the Or would be refused.
    auto tree = Members<CAnd>({c1.get(), Members<COr>({c2.get(), c3.get()}).get()});
    auto a1 = Action(f.get());
    auto a2 = Action(g.get(), true);
    // Two actions, so the head gets an andh element around its literals. The other two rules have
    // one action each and cover the form without it.
    set->addRule(Rule("r&1", {a1.get(), a2.get()}, tree.get()).get());
    set->addRule(Rule("r<2>", {a2.get()}, c2.get()).get());
    // No condition is given, so the rule has no body element in the file and has to load as a rule
    // without conditions.
    set->addRule(Rule("r\"3\"", {a1.get()}).get());
    set->addRulesPriority(Over(set->getRule(0), set->getRule(1)).get());
    set->addRulesPriority(Over(set->getRule(1), set->getRule(2)).get());
    CMutex mutex;
    mutex.setOpposer1(a1.get());
    mutex.setOpposer2(a2.get());
    mutex.setGiven(tree.get());
    set->addMutex(&mutex);
    // The second mutex has no given part and names the opposers in the other order, so both forms
    // of the mutex element are in the file.
    CMutex plain;
    plain.setOpposer1(a2.get());
    plain.setOpposer2(a1.get());
    set->addMutex(&plain);
    return set;
}

TEST_F(TovexTest, FullSet_SurvivesSaveLoadSave_ByteForByte) {
    auto set = TovexSet();
    const CString first = folder_.file("first.clp").c_str();
    ASSERT_TRUE(tovex().Save(set.get(), first)) << lastError();
    std::unique_ptr<CRuleSet> back(tovex().Load(first));
    ASSERT_NE(back, nullptr) << lastError();
    // Compared in both directions, so that a difference seen from only one side still fails the
    // test.
    EXPECT_TRUE(back->Equals(set.get()));
    EXPECT_TRUE(set->Equals(back.get()));
    ASSERT_TRUE(tovex().Save(back.get(), CString(folder_.file("second.clp").c_str())));
    // Equal sets could still be written differently. Equal bytes show that nothing the saver
    // writes was changed or reordered by the loader.
    EXPECT_EQ(folder_.read("second.clp"), folder_.read("first.clp"));
    // The blank in the name given to the set appears as "_" in the file, "&", "<" and ">" are
    // escaped, and the bytes outside ASCII stand unchanged.
    EXPECT_NE(folder_.read("first.clp").find("<lfunction name = \"Pricing&amp;Co_&lt;\xE9t\xE9&gt;\">"), std::string::npos);
}

TEST_F(TovexTest, DocumentType_IsTheLanguagesOwn) {
    // The argument is the tail of the declaration, closing quote and bracket included; the
    // language puts the part before it in front, as the next line shows.
    tovex().SetDocType("clp.dtd\">");
    EXPECT_EQ(tovex().GetDocType().str(), "<!DOCTYPE clp SYSTEM \"clp.dtd\">");
    // The definition lies beside the saved files, where the relative name "clp.dtd" points. It
    // declares only the elements that a set with a name and no rules needs, so erule is
    // undeclared.
    folder_.write("clp.dtd", "<!ELEMENT clp ANY><!ELEMENT clpname ANY><!ELEMENT functerm ANY>"
                             "<!ELEMENT lfunction EMPTY><!ATTLIST lfunction name CDATA #REQUIRED>");
    CRuleSet set;
    set.setName("typed");
    ASSERT_TRUE(tovex().Save(&set, CString(folder_.file("typed.clp").c_str())));
    EXPECT_NE(folder_.read("typed.clp").find("<!DOCTYPE clp SYSTEM \"clp.dtd\">\r\n<clp>"), std::string::npos);
    std::unique_ptr<CRuleSet> back(tovex().Load(CString(folder_.file("typed.clp").c_str())));
    ASSERT_NE(back, nullptr) << lastError();
    EXPECT_EQ(back->getName().str(), "typed");
    // This text has no document type of its own. Without the language's type it would parse and
    // give "erule Must Have A head"; the parsing fault shows that the language's definition was
    // applied to it.
    folder_.write("invalid.clp", "<clp><erule/></clp>");
    EXPECT_EQ(tovex().Load(CString(folder_.file("invalid.clp").c_str())), nullptr);
    EXPECT_EQ(lastError(), "Tovex File Parsing Failed Error While Importing Tovex");
}

}  // namespace
