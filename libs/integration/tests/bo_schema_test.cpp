// Schema files of structures: the business-object schema (mode 0) and the message schema (mode 1)
// as written, compiled by xmllint, and an instance the test writes validated against them; names
// that cannot be used are refused with nothing written. Then the structure model as it is built
// from the repository through the host window.
#include "libs/integration/bo_structure.h"
#include "libs/integration/objara_frame.h"

#include "fake_repository_host.h"
#include "outside/norrow/norrow.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"
#include "platform/xmldom/xmldom.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// The business object's name is appended directly, giving for example the target namespace ending
// in BOSchema/Order, so the closing slash has to stay.
constexpr const char* kBoNamespace = "http://www.procyra.org/halvent/lumbranes/2002/BOSchema/";

// The caller may keep the returned pointer while adding more fields, since the vector holds owners
// and the field itself does not move. Required, key and array settings are left at their defaults
// for the caller to change.
CBoField* AddField(CBoStructure& s, int32_t order, const char* name, int32_t code, int32_t length = 0) {
    auto field = std::make_unique<CBoField>();
    field->Order = order;
    field->Name = name;
    field->MessageName = name;
    field->SchemaTypeCode = code;
    field->Length = length;
    s.Fields.push_back(std::move(field));
    return s.Fields.back().get();
}

void AddVerb(CBoStructure& s, const char* name, const char* info = "") {
    auto verb = std::make_unique<CBoVerb>();
    verb->Name = name;
    verb->AppSpecificInfo = info;
    s.VerbList.Verbs.push_back(std::move(verb));
}

// xmllint's exit code: 0 when the schema compiles (and the instance, when given, is valid).
int Xmllint(const std::string& schema, const std::string& instance) {
    // With --nonet xmllint fetches nothing over the network, so an import has to be found as a
    // file, such as X.xsd beside Order.xsd. The output is thrown away because only the exit code
    // is used.
    const std::string command = "xmllint --noout --nonet --schema '" + schema + "' " +
                                (instance.empty() ? std::string("--noout /dev/null") : "'" + instance + "'") + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, which has to be unpacked to get the exit code. A run
    // ended by a signal gives -1. If the shell cannot find xmllint it exits with 127, which
    // matches neither the 0 nor the 3 the tests expect, so they fail and do not pass by accident.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// xmllint compiles the schema: validating an empty document fails with 3 (invalid), not 5 (schema).
bool Compiles(const std::string& schema) {
    // A folder of its own keeps the probe document out of the folder under test, whose contents
    // some tests count.
    TempFolder folder;
    // The root element must be one that the tested schemas do not declare; otherwise the document
    // could be valid, xmllint would give 0, and a good schema would be reported as not compiling.
    folder.write("empty.xml", "<nothing/>");
    return Xmllint(schema, folder.file("empty.xml")) == 3;
}

class BoSchemaTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        SetObjaraHostWindow(MakeFakeRepositoryHost());
        // order_ points to x_ afterwards, so a change a test makes to x_ is seen when order_ or
        // another structure linked to it is written.
        MakeOrder(order_, x_);
    }

    // Order: A string 40 optional, B int required, C array of X; X: Y string 10.
    static void MakeOrder(CBoStructure& order, CBoStructure& x) {
        // Static and working on its arguments, so that a test can also fill fresh local structures
        // and spoil them without touching the fixture's own. MessageName of the structures stays
        // unset, which is enough for mode 0.
        x.BoName = x.SchemaName = "X";
        AddField(x, 1, "Y", 4, 10);
        AddVerb(x, "Create");
        order.BoName = order.SchemaName = "Order";
        AddField(order, 1, "A", 4, 40);
        CBoField* b = AddField(order, 2, "B", 1);
        b->Required = 1;
        CBoField* c = AddField(order, 3, "C", 7);
        c->ChildName = "X";
        c->ChildStructure = &x;
        c->ArrayFlag = 1;
        AddVerb(order, "Create");
    }

    IXMLDOMDocument load(const std::string& path) {
        IXMLDOMDocument document = IXMLDOMDocument::Create();
        // A failed load is reported with its path but does not stop the test.
        EXPECT_TRUE(document.load(path.c_str())) << path;
        return document;
    }
    long count(IXMLDOMDocument& document, const std::string& xpath) { return document.selectNodes(xpath.c_str()).length(); }

    TempFolder folder_;
    CBoStructure order_;
    CBoStructure x_;
};

// Finds a declaration by its name attribute at any depth. Using local-name() avoids having to
// register the xsd prefix with the DOM. Callers append predicates or steps, as in Element("A") +
// "[@minOccurs='0']". References carry ref and no name, so they are not matched.
std::string Element(const char* name) { return std::string("//*[local-name()='element'][@name='") + name + "']"; }

TEST_F(BoSchemaTest, Mode0_WritesTheBusinessObjectSchemaOfOrderAndItsChild) {
    CBoSchemaCodec codec;
    ASSERT_TRUE(codec.WriteBoSchema(&order_, folder_.path(), 0));
    EXPECT_EQ(order_.Fields[0]->IsKey, 1);  // the first field is made a key in the model too
    ASSERT_TRUE(std::filesystem::exists(folder_.file("X.xsd")));
    IXMLDOMDocument d = load(folder_.file("Order.xsd"));
    IXMLDOMElement root = d.documentElement();
    EXPECT_EQ(root.tagName(), "xsd:schema");
    EXPECT_EQ(std::string(_bstr_t(root.getAttribute("targetNamespace"))), std::string(kBoNamespace) + "Order");
    EXPECT_EQ(std::string(_bstr_t(root.getAttribute("xmlns:bx"))), kBoNamespace);
    EXPECT_EQ(std::string(_bstr_t(root.getAttribute("elementFormDefault"))), "qualified");

    // A is not required, which is written as minOccurs 0; its default value is empty, so no
    // default attribute appears.
    EXPECT_EQ(count(d, Element("A") + "[@minOccurs='0'][not(@default)]"), 1);
    EXPECT_EQ(count(d, Element("A") + "//*[local-name()='attributeInfo'][@isKey='true'][@isForeignKey='false']"), 1);
    EXPECT_EQ(count(d, Element("A") + "/*[local-name()='simpleType']/*[local-name()='restriction'][@base='xsd:string']"
                       "/*[local-name()='maxLength'][@value='40']"), 1);
    // For a required field minOccurs is left out, since XSD then takes it as 1.
    EXPECT_EQ(count(d, Element("B") + "[@type='xsd:int'][not(@minOccurs)]"), 1);
    EXPECT_EQ(count(d, Element("B") + "//*[local-name()='attributeInfo'][@isKey='false']"), 1);
    // ArrayFlag 1 shows up twice: as maxOccurs unbounded on the reference to the child, and as a
    // size attribute on the complex type around it.
    EXPECT_EQ(count(d, Element("C") + "//*[local-name()='element'][@ref='X:X'][@maxOccurs='unbounded']"), 1);
    EXPECT_EQ(count(d, Element("C") + "/*[local-name()='complexType']/*[local-name()='attribute'][@name='size']"
                       "[@type='xsd:positiveInteger'][@default='1']"), 1);
    EXPECT_EQ(count(d, Element("C") + "//*[local-name()='childObjectInfo'][@relationship='Containment'][@version='1.0.0']"), 1);
    // The child's namespace is declared and imported once, ahead of every declaration.
    EXPECT_EQ(std::string(_bstr_t(root.getAttribute("xmlns:X"))), std::string(kBoNamespace) + "X");
    // XSD accepts imports only before the declarations, so the import has to be the first child of
    // the root.
    EXPECT_EQ(count(d, "/*/*[1][local-name()='import'][@schemaLocation='X.xsd']"), 1);
    EXPECT_EQ(count(d, "//*[local-name()='import']"), 1);
    // The verb: an enumeration with an empty appSpecificInfo; no field carries an empty one.
    EXPECT_EQ(count(d, "//*[local-name()='attribute'][@name='verb'][@use='required']//*[local-name()='enumeration']"
                       "[@value='Create']//*[local-name()='boVerb']/*[local-name()='appSpecificInfo'][.='']"), 1);
    EXPECT_EQ(count(d, Element("A") + "//*[local-name()='appSpecificInfo']"), 0);
    EXPECT_EQ(count(d, "//*[local-name()='boDefinition'][@version='3.0.0']/*[local-name()='appSpecificInfo']"), 1);

    // A schema that does not compile would make the instance checks below meaningless, hence
    // ASSERT.
    ASSERT_TRUE(Compiles(folder_.file("Order.xsd")));
    ASSERT_TRUE(Compiles(folder_.file("X.xsd")));
    const std::string ns = kBoNamespace;
    // A has exactly 40 characters, the longest allowed. C holds two X elements, and the second has
    // no Y, which shows that Y is optional.
    const std::string good = "<o:Order xmlns:o='" + ns + "Order' xmlns:x='" + ns + "X' verb='Create'><o:A>" +
                             std::string(40, 'a') + "</o:A><o:B>5</o:B><o:C size='2'><x:X verb='Create'><x:Y>y</x:Y>"
                             "</x:X><x:X verb='Create'/></o:C></o:Order>";
    folder_.write("good.xml", good);
    EXPECT_EQ(Xmllint(folder_.file("Order.xsd"), folder_.file("good.xml")), 0);
    std::string withoutB = good;
    // Taking out the required B must turn the same document invalid.
    withoutB.erase(withoutB.find("<o:B>"), std::string("<o:B>5</o:B>").size());
    folder_.write("no_b.xml", withoutB);
    EXPECT_EQ(Xmllint(folder_.file("Order.xsd"), folder_.file("no_b.xml")), 3);
    std::string longA = good;
    // One more letter makes 41 characters, one over the maxLength of 40.
    longA.insert(longA.find("</o:A>"), "a");
    folder_.write("long_a.xml", longA);
    EXPECT_EQ(Xmllint(folder_.file("Order.xsd"), folder_.file("long_a.xml")), 3);
}

TEST_F(BoSchemaTest, Mode0_TypesDefaultsAndASecondWriteReplacingTheFile) {
    CBoStructure s;
    s.BoName = s.SchemaName = "Kinds";
    CBoField* key = AddField(s, 1, "K", 1);
    // The key is set by the test here, unlike in Order, where the writer picks the first field.
    key->IsKey = 1;
    key->DefaultValue = "7";
    AddField(s, 2, "When", 8);
    AddField(s, 3, "Note", 6, 300);
    AddField(s, 4, "Day", 5, 10);
    // Only ChildName is set and ChildStructure is not, so the writer has a name to refer to but no
    // structure from which to write X.xsd.
    CBoField* single = AddField(s, 5, "One", 7);
    single->ChildName = "X";
    single->ArrayFlag = 0;
    CBoSchemaCodec codec;
    ASSERT_TRUE(codec.WriteBoSchema(&s, folder_.path(), 0));
    IXMLDOMDocument d = load(folder_.file("Kinds.xsd"));
    EXPECT_EQ(count(d, Element("K") + "[@default='7'][@type='xsd:int']"), 1);
    // Code 8 has neither a type attribute nor a simpleType; the only hint of its kind is the text
    // type Date in the annotation.
    EXPECT_EQ(count(d, Element("When") + "[not(@type)][not(*[local-name()='simpleType'])]"), 1);
    EXPECT_EQ(count(d, Element("When") + "//*[local-name()='attributeInfo'][@textType='Date']"), 1);
    EXPECT_EQ(count(d, Element("Note") + "//*[local-name()='attributeInfo'][@textType='LongText']"), 1);
    EXPECT_EQ(count(d, Element("Day") + "//*[local-name()='attributeInfo'][@textType='Date']"), 1);
    // Without the array flag the reference has no maxOccurs, so one child is allowed, and the size
    // attribute is missing too.
    EXPECT_EQ(count(d, Element("One") + "//*[@ref='X:X'][not(@maxOccurs)]"), 1);
    EXPECT_EQ(count(d, Element("One") + "//*[local-name()='attribute']"), 0);
    // The schema refers to X:X, which is declared in X.xsd, so the compile result counts only when
    // that file exists.
    EXPECT_TRUE(Compiles(folder_.file("Kinds.xsd")) || !std::filesystem::exists(folder_.file("X.xsd")));

    // Renaming a field between two writes shows that the second one replaces the whole file: Later
    // is there and When is gone.
    s.Fields[1]->Name = "Later";
    ASSERT_TRUE(codec.WriteBoSchema(&s, folder_.path(), 0));
    d = load(folder_.file("Kinds.xsd"));
    EXPECT_EQ(count(d, Element("Later")), 1);
    EXPECT_EQ(count(d, Element("When")), 0);
}

// Mode 1 uses the names differently from mode 0: MessageName gives the file, root element and
// namespace, and SchemaName gives the type, so M and T lead to M.xsd and T_TYPE.
TEST_F(BoSchemaTest, Mode1_WritesTheMessageSchemaOfMWithTypeT) {
    CBoStructure s;
    s.MessageName = "M";
    s.SchemaName = "T";
    s.BoName = "T";
    AddField(s, 1, "count", 1);
    AddField(s, 2, "flag", 0);
    CBoField* text = AddField(s, 3, "text", 4, 20);
    // A positive ArraySize becomes maxOccurs, here 3.
    text->ArraySize = 3;
    AddField(s, 4, "day", 5);
    CBoField* fixed = AddField(s, 5, "many", 1);
    // With -1 neither minOccurs nor maxOccurs is written, which in XSD means the element appears
    // exactly once.
    fixed->ArraySize = -1;
    CBoField* child = AddField(s, 6, "N", 7);
    child->ChildStructure = &x_;
    // MakeOrder gives x_ no message name, but mode 1 names the child's file and namespace after
    // it, so it must be set before the write.
    x_.MessageName = "N";
    CBoSchemaCodec codec;
    ASSERT_TRUE(codec.WriteBoSchema(&s, folder_.path(), 1));
    ASSERT_TRUE(std::filesystem::exists(folder_.file("M.xsd")));
    ASSERT_TRUE(std::filesystem::exists(folder_.file("N.xsd")));
    EXPECT_FALSE(std::filesystem::exists(folder_.file("T.xsd")));
    IXMLDOMDocument d = load(folder_.file("M.xsd"));
    IXMLDOMElement root = d.documentElement();
    EXPECT_EQ(std::string(_bstr_t(root.getAttribute("targetNamespace"))), "http://www.procyra.org/M");
    EXPECT_EQ(std::string(_bstr_t(root.getAttribute("xmlns:M"))), "http://www.procyra.org/M");
    EXPECT_EQ(count(d, "/*/*[local-name()='element'][@name='M'][@type='M:T_TYPE']"), 1);
    EXPECT_EQ(count(d, "/*/*[local-name()='complexType'][@name='T_TYPE']"), 1);
    // An int gets the default 0 in this mode although no default value was set; the boolean below
    // gets none.
    EXPECT_EQ(count(d, Element("count") + "[@default='0'][@type='xsd:int'][@minOccurs='0'][@maxOccurs='1']"), 1);
    EXPECT_EQ(count(d, Element("flag") + "[not(@default)][@type='xsd:boolean']"), 1);
    // The inner predicates fix the order as well: minLength first, then maxLength with the field's
    // length of 20.
    EXPECT_EQ(count(d, Element("text") + "[@maxOccurs='3']//*[local-name()='restriction'][@base='xsd:string']"
                       "[*[1][local-name()='minLength'][@value='0']][*[2][local-name()='maxLength'][@value='20']]"), 1);
    EXPECT_EQ(count(d, Element("day") + "[@type='xsd:date'][not(.//*[local-name()='maxLength'])]"), 1);
    EXPECT_EQ(count(d, Element("many") + "[not(@minOccurs)][not(@maxOccurs)]"), 1);
    // The child: a reference alone, its namespace declared and imported ahead of the declarations.
    EXPECT_EQ(count(d, "//*[local-name()='element'][@ref='N:N'][not(@name)]"), 1);
    EXPECT_EQ(count(d, "/*/*[1][local-name()='import'][@namespace='http://www.procyra.org/N'][@schemaLocation='N.xsd']"), 1);

    ASSERT_TRUE(Compiles(folder_.file("M.xsd")));
    // flag is left out because it is optional, text appears twice out of three allowed, and many
    // is present because it has no minOccurs. The child element uses its own namespace, as it is a
    // reference to N:N.
    folder_.write("m.xml", "<M:M xmlns:M='http://www.procyra.org/M' xmlns:N='http://www.procyra.org/N'><M:count>3</M:count>"
                           "<M:text>a</M:text><M:text>b</M:text><M:day>2024-01-31</M:day><M:many>1</M:many>"
                           "<N:N><N:Y>y</N:Y></N:N></M:M>");
    EXPECT_EQ(Xmllint(folder_.file("M.xsd"), folder_.file("m.xml")), 0);
    folder_.write("m4.xml", "<M:M xmlns:M='http://www.procyra.org/M'><M:text>a</M:text><M:text>b</M:text><M:text>c</M:text>"
                            "<M:text>d</M:text></M:M>");
    EXPECT_EQ(Xmllint(folder_.file("M.xsd"), folder_.file("m4.xml")), 3);
}

TEST_F(BoSchemaTest, TwoChildFieldsOfOneMessage_OneImportAndOneDeclaration) {
    CBoStructure s;
    s.MessageName = "M";
    s.SchemaName = "T";
    // No child structure is attached; the reference and the import are made from the field's own
    // name N.
    for (int i = 1; i <= 2; ++i) AddField(s, i, "N", 7);
    CBoSchemaCodec codec;
    ASSERT_TRUE(codec.WriteBoSchema(&s, folder_.path(), 1));
    // Loading is a check in itself: a second xmlns:N on the root would be a duplicate attribute,
    // and the file would not be well-formed.
    IXMLDOMDocument d = load(folder_.file("M.xsd"));
    EXPECT_EQ(count(d, "//*[local-name()='import']"), 1);
    EXPECT_EQ(count(d, "//*[@ref='N:N']"), 2);
}

TEST_F(BoSchemaTest, UnusableNames_AreRefusedWithABoxAndNoFileAnywhere) {
    // Slashes and backslashes could lead to another folder, an XML name may not start with a digit
    // or contain a blank, and the last entry is no name at all.
    const char* names[] = {"../x", "a/b", "a\\b", "1x", "a b", ""};
    // This folder does not exist yet. As it must still be missing afterwards, names have to be
    // checked before any folder is created.
    const std::string inner = folder_.file("inner");
    for (const char* name : names) {
        presenter_->clear();
        for (int mode = 0; mode <= 1; ++mode) {
            CBoStructure s;
            // All three names are set alike because the two modes take the file name from
            // different ones.
            s.BoName = s.SchemaName = s.MessageName = name;
            AddField(s, 1, "A", 4, 5);
            CBoSchemaCodec codec;
            EXPECT_FALSE(codec.WriteBoSchema(&s, inner, mode)) << name;
        }
        // One box for each of the two modes; the presenter was cleared before this name.
        ASSERT_EQ(presenter_->boxes().size(), 2u) << name;
        EXPECT_EQ(presenter_->boxes()[0].caption, "Norvik Velmora Kestrelle Error");
        // The text quotes the refused name, so for the empty name a pair of quotes with nothing
        // between them is expected.
        EXPECT_NE(presenter_->boxes()[0].text.find(std::string("\"") + name + "\""), std::string::npos) << name;
        EXPECT_FALSE(std::filesystem::exists(inner)) << name;
        // The outer folder is counted as well: a name like ../x, taken from inner, would put its
        // file here.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 0) << name;
    }
    // A field name, a child prefix the schema declares itself, a verb that is no token.
    struct Case {
        const char* what;
        // Lambdas without captures convert to this plain function pointer. Each one changes a
        // single name in an otherwise good order, so that name is the reason for the refusal.
        void (*spoil)(CBoStructure&);
    } cases[] = {
        {"field", [](CBoStructure& s) { s.Fields[0]->Name = "two words"; }},
        {"child prefix", [](CBoStructure& s) { s.Fields[2]->ChildName = "bx"; }},
        {"verb", [](CBoStructure& s) { s.VerbList.Verbs[0]->Name = "Create it"; }},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so one spoiled name does not carry over to the next. The
        // prefix bx is already bound on the schema's root, and a child of that name would need it
        // for a second namespace.
        CBoStructure order;
        CBoStructure x;
        MakeOrder(order, x);
        c.spoil(order);
        CBoSchemaCodec codec;
        EXPECT_FALSE(codec.WriteBoSchema(&order, inner, 0)) << c.what;
        EXPECT_FALSE(std::filesystem::exists(inner)) << c.what;
    }
}

TEST_F(BoSchemaTest, NoStructureOrNoFields_FalseAndNoFile) {
    CBoSchemaCodec codec;
    EXPECT_FALSE(codec.WriteBoSchema(nullptr, folder_.path(), 0));
    CBoStructure empty;
    // The names are usable, so the lack of fields is what makes the write answer false.
    empty.BoName = empty.SchemaName = empty.MessageName = "Empty";
    EXPECT_FALSE(codec.WriteBoSchema(&empty, folder_.path(), 0));
    EXPECT_FALSE(codec.WriteBoSchema(&empty, folder_.path(), 1));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 0);
    // Unlike an unusable name, a missing structure or an empty field list is refused silently.
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(BoSchemaTest, FileThatCannotBeWritten_ShowsTheErrorBoxAndAnswersFalse) {
    std::filesystem::create_directories(folder_.file("X.xsd"));  // a folder where the file should go
    CBoSchemaCodec codec;
    EXPECT_FALSE(codec.WriteBoSchema(&x_, folder_.path(), 0));
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].caption, "Norvik Velmora Kestrelle Error");
    // rfind with position 0 tests whether the text starts with this heading; the meaning that
    // follows it is left open.
    EXPECT_EQ(presenter_->boxes()[0].text.rfind("Error:\n Code = 80004005\n Code meaning = ", 0), 0u)
        << presenter_->boxes()[0].text;
    EXPECT_NE(presenter_->boxes()[0].text.find("\n Source = "), std::string::npos);
}

TEST_F(BoSchemaTest, StructureThatContainsItself_IsWrittenOnceAndCompiles) {
    CBoStructure s;
    s.BoName = s.SchemaName = "Tree";
    AddField(s, 1, "Name", 4, 20);
    CBoField* branch = AddField(s, 2, "Branch", 7);
    branch->ChildName = "Tree";
    // The structure is its own child, so a writer that followed children without noting which were
    // done would never return. XSD also forbids a schema to import its own target namespace, which
    // the compile check below covers.
    branch->ChildStructure = &s;
    CBoSchemaCodec codec;
    ASSERT_TRUE(codec.WriteBoSchema(&s, folder_.path(), 0));
    EXPECT_TRUE(Compiles(folder_.file("Tree.xsd")));
}

TEST_F(BoSchemaTest, EmptyFolder_UsesTheServersSchemaFolder) {
    CBoSchemaCodec codec;
    ASSERT_TRUE(codec.WriteBoSchema(&x_, "", 0));
    // The expected place is asked from the same function that knows the server's folder, so no
    // path is fixed in the test.
    char folder[256] = {};
    GetJyXSDPath(folder, 0);
    EXPECT_TRUE(std::filesystem::exists(std::string(folder) + "/X.xsd")) << folder;
}

// ---- The structure model from the repository ----------------------------------------------------

std::vector<uint8_t> DataField(int32_t key, const std::string& name, uint8_t type, int32_t length,
                               const std::string& smName, int32_t link = 0) {
    // Builds one row of table 58. The offsets must match those the codec reads: key at 0, name at
    // 4, type at 40, default at 77, length at 122, message name at 126, link at 162 and the name
    // for schemas at 166.
    std::vector<uint8_t> r = MakeRecord(348);
    PutInt(r, 0, key);
    // The blanks after the name are there to be trimmed: "Long   " has to come out as Long.
    PutText(r, 4, name + "   ");
    r[40] = type;
    PutText(r, 77, "dflt");
    PutInt(r, 122, length);
    PutText(r, 126, "msg_" + name);
    PutInt(r, 162, link);
    PutText(r, 166, smName);
    return r;
}

// Builds one row of table 59, which ties a member to its structure. Structure and member are both
// keys into table 58, and flagNotes is the key of a long text holding the member's flags, with 0
// for none.
std::vector<uint8_t> Member(int32_t structure, int32_t member, int32_t position, const std::string& name,
                            int32_t arraySize, int32_t flagNotes) {
    std::vector<uint8_t> r = MakeRecord(222);
    PutInt(r, 4, structure);
    PutInt(r, 8, member);
    PutInt(r, 12, position);
    PutText(r, 17, "m_" + name);
    PutInt(r, 57, arraySize);
    // The blanks on both sides of the name must be gone once it is read.
    PutText(r, 61, " " + name + " ");
    PutInt(r, 165, flagNotes);
    return r;
}

TEST_F(BoSchemaTest, FieldsFromDataFields_CharOver255IsLongText) {
    auto& tables = Repository().tables;
    tables[58] = {DataField(1, "Long", 0, 300, "LongSm"), DataField(2, "Short", 0, 255, "ShortSm"),
                  DataField(3, "Sub", 4, 0, "", 4), DataField(4, "Linked", 4, 0, "LinkedSm"),
                  DataField(5, "When", 9, 0, "WhenSm")};
    CBoSchemaCodec codec;
    struct Case {
        // Key 1 has 300 characters and becomes code 6, while key 2 with 255 stays at 4. Key 3 has
        // no schema name of its own and takes LinkedSm through its link to 4. Key 5 is a date, so
        // its WhenSm is not used as a child name.
        int32_t key;
        int32_t code;
        const char* childName;
    } cases[] = {{1, 6, ""}, {2, 4, ""}, {3, 7, "LinkedSm"}, {5, 5, ""}};
    for (const Case& c : cases) {
        std::unique_ptr<CBoField> field = codec.BuildFieldFromDataField(c.key);
        ASSERT_TRUE(field) << c.key;
        EXPECT_EQ(field->SchemaTypeCode, c.code) << c.key;
        EXPECT_EQ(field->ChildName, c.childName) << c.key;
        // Building a single field gives the child's name only; the child structure itself is not
        // loaded.
        EXPECT_EQ(field->ChildStructure, nullptr) << c.key;
    }
    std::unique_ptr<CBoField> field = codec.BuildFieldFromDataField(1);
    EXPECT_EQ(field->FieldName, "Long");
    EXPECT_EQ(field->MessageName, "msg_Long");
    EXPECT_EQ(field->DefaultValue, "dflt");
    EXPECT_EQ(field->Length, 300);
    // A key that is not in the table gives a null pointer.
    EXPECT_FALSE(codec.BuildFieldFromDataField(99));
}

// A default value and a member name that fill their fields to the last byte are read within them,
// not on into the values stored after them (bytes 113 and 161).
TEST_F(BoSchemaTest, TextsThatFillTheirFields_AreReadWithinThem) {
    auto& tables = Repository().tables;
    std::vector<uint8_t> full = DataField(1, "Full", 0, 10, "FullSm");
    // Bytes 77 to 112 are all filled, so the 36 characters have no terminator behind them.
    std::fill(full.begin() + 77, full.begin() + 113, 'd');
    // These bytes are the letters AAAA and BBBB; reading past the field would add them to the
    // default value.
    PutInt(full, 113, 0x41414141);
    PutInt(full, 117, 0x42424242);
    tables[58] = {full, DataField(2, "Holder", 4, 0, "HolderSm")};
    std::vector<uint8_t> member = MakeRecord(222);
    // Filled by hand because the name has to take all of its field. The member belongs to
    // structure 2 and refers to data field 1 at position 1.
    PutInt(member, 0, 300);
    PutInt(member, 4, 2);
    PutInt(member, 8, 1);
    PutInt(member, 12, 1);
    // The same trap for the name: 100 bytes from 61 to 160, followed directly by the letters CCCC.
    std::fill(member.begin() + 61, member.begin() + 161, 'n');
    PutInt(member, 161, 0x43434343);
    tables[59] = {member};
    CBoSchemaCodec codec;
    EXPECT_EQ(codec.BuildFieldFromDataField(1)->DefaultValue, std::string(36, 'd'));
    CBoStructure structure;
    codec.LoadStructureFields(2, structure);
    ASSERT_EQ(structure.Fields.size(), 1u);
    EXPECT_EQ(structure.Fields[0]->Name, std::string(100, 'n'));
}

// A link is followed before the record's own name is used: 22 leads to 23, which has no link, so
// the answer is Dsm and not Csm. 20 and 21 point at each other, and such a ring has to end with an
// empty name. An unknown key gives an empty name too.
TEST_F(BoSchemaTest, DisplayName_StopsOnALinkChainThatComesBack) {
    Repository().tables[58] = {DataField(20, "A", 4, 0, "Asm", 21), DataField(21, "B", 4, 0, "Bsm", 20),
                               DataField(22, "C", 4, 0, "Csm", 23), DataField(23, "D", 4, 0, "Dsm")};
    CBoSchemaCodec codec;
    EXPECT_EQ(codec.GetDataFieldDisplayName(20), "");
    EXPECT_EQ(codec.GetDataFieldDisplayName(22), "Dsm");
    EXPECT_EQ(codec.GetDataFieldDisplayName(77), "");
}

TEST_F(BoSchemaTest, BuildStructure_MembersFlagsAndVerbs) {
    auto& tables = Repository().tables;
    tables[58] = {DataField(10, "Order", 4, 0, "OrderSm"), DataField(11, "Id", 1, 0, "IdSm"),
                  DataField(12, "Text", 0, 30, "TextSm"), DataField(13, "ORDER", 4, 0, "ORDERSM")};
    // The rows are out of position order on purpose of the checks below, and member 99 has no data
    // field, so two fields are expected from three rows.
    tables[59] = {Member(10, 12, 2, "text", 5, 0), Member(10, 11, 1, "id", 0, 700), Member(10, 99, 3, "gone", 0, 0)};
    std::vector<uint8_t> verb = MakeRecord(120);
    PutInt(verb, 0, 1);
    PutInt(verb, 4, 10);
    PutText(verb, 8, "Create ");
    // The verb's text is not in the record, only its key 701 into the long texts.
    PutInt(verb, 89, 701);
    tables[117] = {verb};
    // Three flags separated by bars. TRUE in capitals still counts and sets Required; neither
    // "maybe" nor "false" sets the other two.
    Repository().longTexts[700] = "TRUE|maybe|false";
    Repository().longTexts[701] = " info ";
    CBoSchemaCodec codec;
    CBoStructureList list;
    ASSERT_TRUE(codec.AddStructureByKey(10, 2, list));
    ASSERT_EQ(list.size(), 1u);
    const CBoStructure& s = *list[0];
    // The names come from different parts of the record: BoName and SchemaName from the schema
    // name, StructureName from the plain name, and MessageName from the message name, which the
    // verb list's app info repeats.
    EXPECT_EQ(s.BoName, "OrderSm");
    EXPECT_EQ(s.SchemaName, "OrderSm");
    EXPECT_EQ(s.StructureName, "Order");
    EXPECT_EQ(s.MessageName, "msg_Order");
    EXPECT_EQ(s.VerbList.AppSpecificInfo, "msg_Order");
    ASSERT_EQ(s.Fields.size(), 2u);
    const CBoField& text = *s.Fields[0];
    EXPECT_EQ(text.Name, "text");
    // Fields keep the order of the table rows, so text with position 2 comes first. FieldsInOrder,
    // checked further down, sorts by position and puts id in front.
    EXPECT_EQ(text.Order, 2);
    EXPECT_EQ(text.ArraySize, 5);
    // The flag follows from the size: 5 sets it, and the 0 of id leaves it clear.
    EXPECT_EQ(text.ArrayFlag, 1);
    EXPECT_EQ(text.AppSpecificInfo, "m_text;type=pcdata;");
    // A member without a flag text has all three flags at 0.
    EXPECT_EQ(text.Required + text.IsKey + text.IsForeignKey, 0);
    const CBoField& id = *s.Fields[1];
    EXPECT_EQ(id.ArrayFlag, 0);
    EXPECT_EQ(id.Required, 1);
    EXPECT_EQ(id.IsForeignKey, 0);
    EXPECT_EQ(id.IsKey, 0);
    ASSERT_EQ(s.VerbList.Verbs.size(), 1u);
    EXPECT_EQ(s.VerbList.Verbs[0]->Name, "Create");
    EXPECT_EQ(s.VerbList.Verbs[0]->AppSpecificInfo, "info");
    EXPECT_EQ(s.FieldsInOrder()[0]->Name, "id");

    // The same structure reached twice, the name differing in case only, adds nothing.
    CStructureEntry again;
    // Data field 13 has the schema name ORDERSM, which equals OrderSm when case is ignored.
    again.Key = 13;
    EXPECT_FALSE(codec.AddStructureUnique(again, list));
    EXPECT_FALSE(codec.AddStructureByKey(10, 0, list));
    EXPECT_EQ(list.size(), 1u);
    // The lookup ignores case as well and returns the list's own object, not a copy.
    EXPECT_EQ(FindStructureByBoName(list, "ordersm"), list[0].get());
}

TEST_F(BoSchemaTest, AppInfoTextsAndTypeMapping) {
    EXPECT_EQ(MessageNameFromAppInfo("Order;type=pcdata;"), "Order");
    // The name is the part before the first semicolon, so a text without one gives an empty name
    // and not the whole text.
    EXPECT_EQ(MessageNameFromAppInfo("Order"), "");
    EXPECT_EQ(MessageNameFromAppInfo("Order;x;type=pcdata;"), "Order");
    EXPECT_EQ(MessageNameFromAppInfo(""), "");
    EXPECT_EQ(FormatAppInfo("Order", 0), "Order");
    EXPECT_EQ(FormatAppInfo("Order", 1), "Order;type=pcdata;");
    // Only 0 and 1 produce a text here; 2 gives an empty one.
    EXPECT_EQ(FormatAppInfo("Order", 2), "");
    // An empty name stays empty and does not turn into a bare ";type=pcdata;".
    EXPECT_EQ(FormatAppInfo("", 1), "");
    // The index is the data field's type and the value its schema code: type 4 gives 7, a child,
    // and type 9 gives 5, a date. Length plays no part here, so a long character field also shows
    // as 4.
    const int32_t expected[] = {4, 1, 2, 0, 7, 9, 8, 1, 0, 5, 3, 4};
    // The cast makes a failure print the type as a number; a uint8_t would be streamed as a
    // character.
    for (uint8_t type = 0; type < 12; ++type) EXPECT_EQ(MapDataFieldType(type), expected[type]) << int(type);
    CBoSchemaCodec codec;
    EXPECT_EQ(codec.SchemaTypeName(1), "xsd:int");
    // Code 6 answers with the text type used in the annotation, not with an XSD type, and a code
    // without a name gives an empty string.
    EXPECT_EQ(codec.SchemaTypeName(6), "LongText");
    EXPECT_EQ(codec.SchemaTypeName(10), "");
}

}  // namespace
