// The rule set XML: elements and attributes as written (values only when set), reading with its
// drops (priorities before their rules, unknown elements), mutex opposers by position, values read
// back unescaped, files round-tripped byte for byte, and files that cannot be read.
#include "libs/rules/rules.h"
#include "libs/rules/tests/rule_builders.h"

#include "libs/xmldom/xml_file.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace rule_builders;

// Checks the rule set XML in both directions: objects are built with the rule_builders helpers,
// written to text or files, and read back to be compared by value, by Equals or byte for byte.
// GoogleTest makes a new fixture object for each test, so no set or TempFolder object is shared
// between tests. Files are the only link between a write and the read that follows it.
class RuleSetXmlTest : public PlatformTest {
protected:
    // Reads a rule set from XML text given without declaration.
    std::unique_ptr<CRuleSet> read(const std::string& text) {
        // The fixed name matters: Reading_DropsWhatItCannotPlace imports in.xml a second time by
        // this name after read() has returned.
        folder_.write("in.xml", text);
        auto set = std::make_unique<CRuleSet>();
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
        // do not compile in a function returning a pointer. After a failed import the set is still
        // returned, so the caller's own checks run on it.
        EXPECT_TRUE(set->importXML(CString(folder_.file("in.xml").c_str()))) << text;
        return set;
    }
    TempFolder folder_;
};

// A set with every kind of object, its texts holding what the markup escapes and text outside ASCII.
std::unique_ptr<CRuleSet> FullSet(const char* name) {
    // The objects built below are owned by locals and die when the function returns, while the set
    // lives on, so nothing in the set may depend on these pointers afterwards.
    auto set = std::make_unique<CRuleSet>();
    set->setName(name);
    set->setDirection(2);
    auto x = Variable("X&Y", "res<1>");
    auto constant = Constant("\"q\"'\xE9\x80", 1);
    auto field = std::make_unique<CField>();
    field->setName("f\xFC");
    field->setExpression(constant.get());
    auto inner = Function("in<ner>", {x.get()});
    auto op = Operator("eq", 3, {x.get(), field.get()});
    op->setType(2);
    auto fn = Function("call&", {inner.get(), constant.get(), op.get()});
    // Function() takes bare expressions, so an argument with a name and the array flag has to be
    // built by hand and added as the fourth one.
    CArgument array;
    array.setName("arr");
    array.setIsArray(true);
    array.addExpression(x.get());
    fn->addArgument(&array);
    auto c1 = Condition(fn.get(), true);
    auto c2 = Condition(op.get());
    // The inner COr and its second condition are temporaries that are destroyed at the end of this
    // statement, although tree is used further down.
    auto tree = Members<CAnd>({c1.get(), Members<COr>({c2.get(), Condition(inner.get()).get()}).get()});
    auto act = Action(fn.get(), true);
    auto act2 = Action(inner.get());
    set->addRule(Rule("r&1", {act.get(), act2.get()}, tree.get()).get());
    set->addRule(Rule("r<2>", {act2.get()}, c2.get()).get());
    // The hex escape ends at the r only because r is no hex digit; a letter from a to f in its
    // place would be taken into the escape.
    set->addRule(Rule("\xC4rger", {act.get()}).get());
    // Priorities name rules fetched from the set itself, so the rules have to be added first. The
    // two pairs form a chain: rule 0 over rule 1, rule 1 over rule 2.
    set->addRulesPriority(Over(set->getRule(0), set->getRule(1)).get());
    set->addRulesPriority(Over(set->getRule(1), set->getRule(2)).get());
    CMutex mutex;
    mutex.setOpposer1(act.get());
    mutex.setOpposer2(act2.get());
    mutex.setGiven(c2.get());
    set->addMutex(&mutex);
    set->AdjustPriorities();
    return set;
}

TEST_F(RuleSetXmlTest, Elements_CarryTheirFieldsAsAttributes) {
    struct Case {
        const char* name;
        std::unique_ptr<CRuleObject> object;
        const char* text;
    };
    // Whole strings are compared, so the layout is fixed too: blanks around the equals sign, two
    // blanks between attributes, and an element without children on one line.
    Case cases[] = {
        {"zero numbers are not written", std::make_unique<CRuleSet>(), "<RuleSet></RuleSet>"},
        {"priority of level 0", std::make_unique<CPriority>(), "<Priority></Priority>"},
        {"function of arity 0", Function("f", {}, 0), "<Function Name = \"f\"></Function>"},
        {"operator", Operator("o", 3, {}), "<Operator Name = \"o\"  OperatorType = \"eq\"></Operator>"},
        {"typed constant", Constant("1", 7), "<Constant Type = \"int\"  Value = \"1\"></Constant>"},
        {"variable", Variable("v", "r"), "<Variable Name = \"v\"  Reserved = \"r\"></Variable>"},
        {"negated action without function", Action(nullptr, true), "<Action NotFlag = \"true\"></Action>"},
        {"plain rule", std::make_unique<CRule>(), "<Rule></Rule>"},
    };
    // By reference, since a Case owns its object through a unique_ptr and cannot be copied.
    for (Case& c : cases) EXPECT_EQ(c.object->toXMLString().str(), c.text) << c.name;

    // An operator type of -1 still writes its attribute, with no word in it, unlike a number of
    // zero, which is left out. Reading an unknown word gives the same -1.
    auto op = Operator("o", 3, {});
    op->setOperatorType(-1);
    EXPECT_EQ(op->toXMLString().str(), "<Operator Name = \"o\"  OperatorType = \"\"></Operator>");
    CPriority level;
    // Only zero is left out; a negative level is written with its sign.
    level.setLevel(-4);
    EXPECT_EQ(level.toXMLString().str(), "<Priority Level = \"-4\"></Priority>");

    auto set = std::make_unique<CRuleSet>();
    set->addRule(NamedRule("A").get());
    set->addRule(NamedRule("B").get());
    set->addRulesPriority(Over(set->getRule(0), set->getRule(1)).get());
    // A priority is written with its rules in full, not just their names, and both parts appear
    // even when they hold nothing. Searching for the fragment leaves the rest of the document
    // free.
    const std::string text = set->toXMLString().str();
    EXPECT_NE(text.find("\t<RulesPriority>\r\n\t\t<Rule>\r\n\t\t\t<RuleLabel Name = \"A\"></RuleLabel>\r\n"
                        "\t\t\t<ActionPart></ActionPart>\r\n\t\t\t<ConditionPart></ConditionPart>\r\n\t\t</Rule>\r\n"),
              std::string::npos)
        << text;
}

TEST_F(RuleSetXmlTest, Reading_DropsWhatItCannotPlace) {
    auto set = read(
        "<RuleSet Name=\"s\" Direction=\" -3x\">"
        "<RulesPriority><Rule><RuleLabel Name=\"A\"/></Rule><Rule><RuleLabel Name=\"B\"/></Rule></RulesPriority>"
        "<Rule><RuleLabel Name=\"A\"/><Priority Level=\"abc\"/></Rule>"
        "<Rule><RuleLabel Name=\"B\"/><Expression Name=\"e\"/><AndOrCondition/></Rule>"
        "<Rule><RuleLabel Name=\"C\"/><ConditionPart><Condition><Rule/></Condition><Condition NotFlag=\"yes\"/></ConditionPart>"
        "<ActionPart><Action><Operator Name=\"o\" OperatorType=\"EQ\" Arity=\"2\"/></Action></ActionPart></Rule>"
        "<RulesPriority><Rule><RuleLabel Name=\"B\"/></Rule></RulesPriority>"
        "<Unknown/></RuleSet>");
    EXPECT_EQ(set->getName().str(), "s");
    // The number is read leniently: the leading blank is skipped and reading stops at the x, so \"
    // -3x\" gives -3. The level \"abc\" has no digits and gives 0.
    EXPECT_EQ(set->getDirection(), -3);
    ASSERT_EQ(set->getRulesCount(), 3);
    EXPECT_EQ(set->getRulesPrioritysCount(), 0) << "before its rules, or with one rule only";
    EXPECT_EQ(set->getRule(0)->getPriority()->getLevel(), 0);
    CRule* c = set->getRule(2);
    auto* condition = dynamic_cast<CCondition*>(c->getConditionPart()->getAndOrCondition());
    ASSERT_NE(condition, nullptr);
    EXPECT_FALSE(condition->getNotFlag()) << "the second condition, whose flag is not \"true\"";
    auto* op = dynamic_cast<COperator*>(c->getActionPart()->getAction(0)->getFunction());
    ASSERT_NE(op, nullptr);
    // Operator words are matched by case: \"EQ\" is not \"eq\", so the type becomes -1 while the
    // operator itself is kept.
    EXPECT_EQ(op->getOperatorType(), -1);
    EXPECT_EQ(op->getArity(), 2);

    // Reading into a set that holds rules empties it first.
    set->importXML(CString(folder_.file("in.xml").c_str()));
    // Six rules here would mean that the second import was added to the first.
    EXPECT_EQ(set->getRulesCount(), 3);
}

TEST_F(RuleSetXmlTest, Mutex_OpposersGoByPosition) {
    CMutex mutex;
    auto act = Action(Function("second").get());
    // Only the second opposer is set, so the element holds a single action. Reading gives the
    // first action it finds to opposer 1, so a lone opposer 2 comes back in the other place. A
    // mutex keeps its places only when both are set, as in FullSet.
    mutex.setOpposer2(act.get());
    std::unique_ptr<CXMLElement> element(mutex.toXMLElement());
    CMutex back;
    back.importXML(element.get());
    ASSERT_NE(back.getOpposer1(), nullptr);
    EXPECT_TRUE(back.getOpposer1()->Equals(act.get()));
    EXPECT_EQ(back.getOpposer2(), nullptr);
}

TEST_F(RuleSetXmlTest, ValuesReadBack_AreNotEscapedAgain) {
    CRuleLabel label;
    label.setName("a&b<c>\"'");
    const std::string written = label.toXMLString().str();
    EXPECT_EQ(written, "<RuleLabel Name = \"a&amp;b&lt;c&gt;&quot;&apos;\"></RuleLabel>");
    // Several passes over the same label make a repeated escape visible: an ampersand escaped
    // again on each round would make the text grow every time.
    for (int pass = 0; pass < 3; ++pass) {
        std::unique_ptr<CXMLElement> element(label.toXMLElement());
        label.importXML(element.get());
        EXPECT_EQ(label.getName().str(), "a&b<c>\"'") << pass;
        EXPECT_EQ(label.toXMLString().str(), written) << pass;
    }
}

TEST_F(RuleSetXmlTest, RuleSet_SurvivesFileSaveLoadSave_ByteForByte) {
    for (int codePage : {-1, 1252, 1250}) {
        auto set = FullSet("set & <\xE9>");
        const std::string first = folder_.file("first.xml");
        ASSERT_TRUE(set->toXMLFile(first.c_str(), codePage));
        CRuleSet back;
        ASSERT_TRUE(back.importXML(CString(first.c_str())));
        // Equality is asked from both sides, and the bytes are compared as well: a value dropped
        // by the writer would be missing from both files, and only Equals could notice it.
        EXPECT_TRUE(back.Equals(set.get())) << codePage;
        EXPECT_TRUE(set->Equals(&back)) << codePage;
        ASSERT_TRUE(back.toXMLFile(folder_.file("second.xml").c_str(), codePage));
        EXPECT_EQ(folder_.read("second.xml"), folder_.read("first.xml")) << codePage;
    }
    // Looks at the file left by the last pass, so 1250 has to stay last in the list for ISO-8859-2
    // to be found. Calling rfind with position 0 tests for a prefix. The blanks of the name appear
    // as underscores.
    EXPECT_EQ(folder_.read("first.xml").rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\r\n\r\n<RuleSet Name = \"set_&amp;_&lt;", 0),
              0u);
}

TEST_F(RuleSetXmlTest, UnreadableOrForeignFiles_LeaveTheSetUnchanged) {
    auto set = FullSet("kept");
    // The text taken before the failures is the reference. Since a successful import empties the
    // set first, the emptying must not happen until the file has been parsed and its root
    // accepted.
    const std::string before = set->toXMLString().str();
    folder_.write("broken.xml", "<RuleSet><Rule></RuleSet>");
    folder_.write("foreign.xml", "<clp><erule/></clp>");
    for (const char* name : {"absent.xml", "broken.xml", "foreign.xml"}) {
        EXPECT_FALSE(set->importXML(CString(folder_.file(name).c_str()))) << name;
        EXPECT_EQ(set->toXMLString().str(), before) << name;
    }
    EXPECT_FALSE(set->toXMLFile(folder_.file("no/such/folder/x.xml").c_str(), -1));
}

TEST_F(RuleSetXmlTest, DocumentType_IsWrittenAndValidatedAgainst) {
    folder_.write("rules.dtd", "<!ELEMENT RuleSet ANY><!ATTLIST RuleSet Name CDATA #REQUIRED>");
    CRuleSet set;
    set.setName("s");
    // The text given includes the closing quote and bracket and is put after the opening quote as
    // it stands. Its own line end plus the one the writer adds make the two line ends expected
    // below.
    set.SetDocType("rules.dtd\">\r\n");
    ASSERT_TRUE(set.toXMLFile(folder_.file("typed.xml").c_str(), -1));
    EXPECT_NE(folder_.read("typed.xml").find("<!DOCTYPE RuleSet SYSTEM \"rules.dtd\">\r\n\r\n<RuleSet Name = \"s\">"),
              std::string::npos);
    CRuleSet back;
    back.SetDocType("rules.dtd\">");
    EXPECT_TRUE(back.importXML(CString(folder_.file("typed.xml").c_str())));
    EXPECT_EQ(back.getName().str(), "s");
    folder_.write("untyped.xml", "<RuleSet/>");
    // This file names no DTD itself, so the document type set on the reading object is what makes
    // the missing attribute an error. The name read before must survive the failure.
    EXPECT_FALSE(back.importXML(CString(folder_.file("untyped.xml").c_str()))) << "Name is required by the DTD";
    EXPECT_EQ(back.getName().str(), "s");
}

}  // namespace
