// The business-object schema reader: files written by the schema writer read back into equal
// structures, schemas in the "xs:" prefix, the names taken from the business object, and every bad
// file refused with its boxes and the list unchanged.
#include "libs/integration/bo_structure.h"
#include "libs/integration/objara_frame.h"

#include "fake_repository_host.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The returned pointer stays valid as more fields are added: the structure owns each field through
// a unique_ptr, so growth of the vector moves the owner and not the field. Name and MessageName
// start out equal.
CBoField* NewField(CBoStructure& s, int32_t order, const char* name, int32_t code, int32_t length = 0) {
    auto field = std::make_unique<CBoField>();
    field->Order = order;
    field->Name = field->MessageName = name;
    field->SchemaTypeCode = code;
    field->Length = length;
    s.Fields.push_back(std::move(field));
    return s.Fields.back().get();
}

// Verbs keep the order in which they are added, and the round-trip test compares them by index.
void NewVerb(CBoStructure& s, const char* name, const char* info) {
    auto verb = std::make_unique<CBoVerb>();
    verb->Name = name;
    verb->AppSpecificInfo = info;
    s.VerbList.Verbs.push_back(std::move(verb));
}

// A business-object schema in the "xs:" prefix as the server's own tools write one.
std::string XsSchema(const std::string& boName, const std::string& fields = "") {
    // Names and fields are pasted in without escaping, so a test can put a name such as a/b
    // straight into the file. The appSpecificInfo of the definition is empty, and the one verb is
    // Create with the text "c".
    return "<?xml version=\"1.0\"?><xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:bx=\"urn:bx\">"
           "<xs:element name=\"" + boName + "\"><xs:annotation><xs:appinfo><bx:boDefinition><bx:appSpecificInfo/>"
           "</bx:boDefinition></xs:appinfo></xs:annotation><xs:complexType><xs:sequence>" + fields +
           "</xs:sequence><xs:attribute name=\"verb\"><xs:simpleType><xs:restriction base=\"xs:NMTOKEN\">"
           "<xs:enumeration value=\"Create\"><xs:annotation><xs:appinfo><boVerb><bx:appSpecificInfo>c</bx:appSpecificInfo>"
           "</boVerb></xs:appinfo></xs:annotation></xs:enumeration></xs:restriction></xs:simpleType></xs:attribute>"
           "</xs:complexType></xs:element></xs:schema>";
}

// The bx:boAttribute annotation is what makes an element count as a field; an element without it
// is passed over by the reader. The attributes text goes raw into the opening tag, for example
// minOccurs="0" or a type.
std::string XsField(const std::string& name, const std::string& inner, const std::string& attributes = "") {
    return "<xs:element name=\"" + name + "\" " + attributes + "><xs:annotation><xs:appinfo><bx:boAttribute>"
           "<bx:attributeInfo isKey=\"false\"/></bx:boAttribute></xs:appinfo></xs:annotation>" + inner + "</xs:element>";
}

// The length is a string so that a test can write values no int32_t field could hold, such as
// 99999999999.
std::string StringOf(const std::string& length) {
    return "<xs:simpleType><xs:restriction base=\"xs:string\"><xs:maxLength value=\"" + length +
           "\"/></xs:restriction></xs:simpleType>";
}

class BoSchemaReaderTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The host window is set through a free function, so each test starts with a newly made
        // fake and not the one left by the test before.
        SetObjaraHostWindow(MakeFakeRepositoryHost());
    }
    // Only the path is built here; the file need not exist, which the "missing" case relies on.
    // The values 1 and 77 are there to be found again in the structure that was read.
    CBoTreeItem itemFor(const std::string& file) {
        CBoTreeItem item;
        item.Path = folder_.file(file);
        item.OverwriteState = 1;
        item.StructureKey = 77;
        return item;
    }
    // Texts come out in the order the boxes were shown, so one comparison covers their number,
    // order and wording.
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : presenter_->boxes()) texts.push_back(box.text);
        return texts;
    }
    // ImportBoSchemaFile takes a pointer while itemFor returns a temporary. The copy lives in the
    // fixture until the test ends, and because each copy has its own heap object, earlier pointers
    // survive growth of items_.
    const CBoTreeItem* ptr(const CBoTreeItem& item) {
        items_.push_back(std::make_unique<CBoTreeItem>(item));
        return items_.back().get();
    }
    TempFolder folder_;
    std::vector<std::unique_ptr<CBoTreeItem>> items_;
};

TEST_F(BoSchemaReaderTest, WrittenSchemasReadBackIntoEqualStructures) {
    CBoStructure child;
    child.BoName = child.SchemaName = "Line";
    NewField(child, 1, "Qty", 1)->Required = 1;
    NewVerb(child, "Create", "");
    CBoStructure order;
    order.BoName = order.SchemaName = "Order";
    order.VerbList.AppSpecificInfo = "OrderMsg";
    CBoField* a = NewField(order, 1, "A", 4, 40);
    a->Description = "the order's number";
    // The part before the first semicolon, "Anum", is what should come back as the field's message
    // name and field name.
    a->AppSpecificInfo = "Anum;type=pcdata;";
    a->DefaultValue = "none";
    NewField(order, 2, "B", 1)->Required = 1;
    NewField(order, 3, "P", 2);
    NewField(order, 4, "Q", 3);
    NewField(order, 5, "F", 0)->IsForeignKey = 1;
    NewField(order, 6, "D", 5, 12);
    CBoField* c = NewField(order, 7, "C", 7);
    c->ChildName = "Line";
    // A plain pointer: child is declared before order and so outlives it.
    c->ChildStructure = &child;
    c->ArrayFlag = 1;
    NewVerb(order, "Create", "cr");
    NewVerb(order, "Delete", "");
    CBoSchemaCodec codec;
    // This one call writes Line.xsd as well as Order.xsd, because field C points to the child
    // structure.
    ASSERT_TRUE(codec.WriteBoSchema(&order, folder_.path(), 0));

    CBoStructureList list;
    // Line has to be imported first: the link from C to its structure is checked against what is
    // already in the list.
    ASSERT_TRUE(codec.ImportBoSchemaFile(ptr(itemFor("Line.xsd")), list));
    ASSERT_TRUE(codec.ImportBoSchemaFile(ptr(itemFor("Order.xsd")), list));
    EXPECT_TRUE(presenter_->boxes().empty());
    ASSERT_EQ(list.size(), 2u);
    const CBoStructure& read = *list[1];
    EXPECT_EQ(read.BoName, "Order");
    // Message and structure name come from the verb list's AppSpecificInfo, "OrderMsg", and not
    // from the name of the business object. The schema name is not restored, although the written
    // structure had one.
    EXPECT_EQ(read.MessageName, "OrderMsg");
    EXPECT_EQ(read.StructureName, "OrderMsg");
    EXPECT_EQ(read.SchemaName, "");
    EXPECT_EQ(read.OverwriteState, 1);
    EXPECT_EQ(read.StructureKey, 77);
    ASSERT_EQ(read.Fields.size(), order.Fields.size());
    for (size_t i = 0; i < order.Fields.size(); ++i) {
        const CBoField& want = *order.Fields[i];
        const CBoField& got = *read.Fields[i];
        EXPECT_EQ(got.Order, static_cast<int32_t>(i + 1));
        EXPECT_EQ(got.Name, want.Name);
        EXPECT_EQ(got.SchemaTypeCode, want.SchemaTypeCode) << want.Name;
        EXPECT_EQ(got.Required, want.Required) << want.Name;
        // No field was set as a key above, but writing marks the first field in the model too, so
        // both sides should show 1 for A.
        EXPECT_EQ(got.IsKey, want.IsKey) << want.Name;
        EXPECT_EQ(got.IsForeignKey, want.IsForeignKey) << want.Name;
        // Only codes 4 to 6 have their length compared: 40 for A and 12 for D.
        if (want.SchemaTypeCode >= 4 && want.SchemaTypeCode <= 6) {
            EXPECT_EQ(got.Length, want.Length) << want.Name;
        }
        EXPECT_EQ(got.Description, want.Description);
        EXPECT_EQ(got.AppSpecificInfo, want.AppSpecificInfo);
        if (want.SchemaTypeCode != 7) {
            EXPECT_EQ(got.DefaultValue, want.DefaultValue);
        }
    }
    EXPECT_EQ(read.Fields[0]->MessageName, "Anum");
    EXPECT_EQ(read.Fields[0]->FieldName, "Anum");
    // B has no app info to take a message name from, so its own name is used.
    EXPECT_EQ(read.Fields[1]->MessageName, "B");
    EXPECT_EQ(read.Fields[6]->ChildName, "Line");
    EXPECT_EQ(read.Fields[6]->ChildStructure, list[0].get());  // the child read first is linked
    EXPECT_EQ(read.Fields[6]->ArrayFlag, 1);
    ASSERT_EQ(read.VerbList.Verbs.size(), 2u);
    EXPECT_EQ(read.VerbList.Verbs[0]->Name, "Create");
    EXPECT_EQ(read.VerbList.Verbs[0]->AppSpecificInfo, "cr");
    EXPECT_EQ(read.VerbList.Verbs[1]->Name, "Delete");
}

// Codes 8 and 9 do not survive a round trip. The writer gives code 8 no type attribute, only the
// text type Date, so the reader answers 5. A schema that names xs:dateTime or xs:time keeps 8 and
// 9.
TEST_F(BoSchemaReaderTest, DateTimeAndTimeFieldsReadAsDates) {
    CBoStructure s;
    s.BoName = s.SchemaName = "Stamp";
    NewField(s, 1, "When", 8);
    NewField(s, 2, "At", 9);
    NewVerb(s, "Create", "");
    CBoSchemaCodec codec;
    ASSERT_TRUE(codec.WriteBoSchema(&s, folder_.path(), 0));
    CBoStructureList list;
    ASSERT_TRUE(codec.ImportBoSchemaFile(ptr(itemFor("Stamp.xsd")), list));
    ASSERT_EQ(list[0]->Fields.size(), 2u);
    EXPECT_EQ(list[0]->Fields[0]->SchemaTypeCode, 5);
    EXPECT_EQ(list[0]->Fields[1]->SchemaTypeCode, 5);
    // The server's own schemas name the types.
    folder_.write("t.xsd", XsSchema("T", XsField("W", "", "type=\"xs:dateTime\"") + XsField("V", "", "type=\"xs:time\"")));
    // Importing into the same list appends, so T is found at index 1 behind Stamp.
    ASSERT_TRUE(codec.ImportBoSchemaFile(ptr(itemFor("t.xsd")), list));
    EXPECT_EQ(list[1]->Fields[0]->SchemaTypeCode, 8);
    EXPECT_EQ(list[1]->Fields[1]->SchemaTypeCode, 9);
}

TEST_F(BoSchemaReaderTest, XsPrefixReadsLikeXsdAndLongNamesGiveThirtyCharacterMessageNames) {
    // The definition's appSpecificInfo is empty here, so the message name falls back to the
    // business object's name, cut from 45 to 30 characters. The full name stays in BoName.
    const std::string longName(45, 'N');
    folder_.write("n.xsd", XsSchema(longName, XsField("Amount", StringOf("12"), "minOccurs=\"0\"") +
                                                  XsField("Note", "<xs:simpleType><xs:restriction base=\"xs:string\"/>"
                                                                  "</xs:simpleType>") +
                                                  "<xs:element name=\"Bare\" type=\"xs:int\"/>" +
                                                  XsField("ObjectEventId", "", "type=\"xs:string\"")));
    CBoSchemaCodec codec;
    CBoStructureList list;
    ASSERT_TRUE(codec.ImportBoSchemaFile(ptr(itemFor("n.xsd")), list));
    ASSERT_EQ(list.size(), 1u);
    const CBoStructure& s = *list[0];
    EXPECT_EQ(s.BoName, longName);
    EXPECT_EQ(s.MessageName, std::string(30, 'N'));
    ASSERT_EQ(s.Fields.size(), 2u);  // neither the bare element nor ObjectEventId is a field
    EXPECT_EQ(s.Fields[0]->Name, "Amount");
    // Amount carries minOccurs="0" and is optional; Note has no minOccurs, which in XSD means
    // once, and so reads as required.
    EXPECT_EQ(s.Fields[0]->Required, 0);
    EXPECT_EQ(s.Fields[0]->Length, 12);
    EXPECT_EQ(s.Fields[0]->SchemaTypeCode, 4);
    EXPECT_EQ(s.Fields[1]->Required, 1);
    ASSERT_EQ(s.VerbList.Verbs.size(), 1u);
    EXPECT_EQ(s.VerbList.Verbs[0]->AppSpecificInfo, "c");
}

// Names are compared without regard to case: ORDER counts as the Order already in the list.
TEST_F(BoSchemaReaderTest, TheSameBusinessObjectTwice_SecondIsRefused) {
    folder_.write("a.xsd", XsSchema("Order"));
    folder_.write("b.xsd", XsSchema("ORDER"));
    CBoSchemaCodec codec;
    CBoStructureList list;
    ASSERT_TRUE(codec.ImportBoSchemaFile(ptr(itemFor("a.xsd")), list));
    EXPECT_FALSE(codec.ImportBoSchemaFile(ptr(itemFor("b.xsd")), list));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Import xsd failed"});
    EXPECT_EQ(presenter_->boxes()[0].caption, "Norvik Velmora Kestrelle Error");
}

TEST_F(BoSchemaReaderTest, BadFiles_AreRefusedWithTheirBoxesAndTheListUnchanged) {
    const std::string good = XsSchema("Good", XsField("A", StringOf("5")));
    const std::string whole = XsSchema("Cut", XsField("A", StringOf("5")));
    struct Case {
        const char* name;
        std::string text;  // empty: no file at all
        // Two boxes are expected where the file cannot be loaded at all, one where it parses but
        // its content is refused.
        std::vector<std::string> boxes;
    };
    // The bad names sit in different places: the business object, a child reference and a field.
    // 99999999999 is well-formed as a number but beyond the 32-bit limit of 2147483647.
    const std::vector<Case> cases = {
        {"missing", "", {"File Not Found", "Import xsd failed"}},
        {"not XML", "this is not a schema", {"Exception occurred", "Import xsd failed"}},
        {"no element", "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"/>", {"Import xsd failed"}},
        {"truncated", whole.substr(0, whole.size() / 2), {"Exception occurred", "Import xsd failed"}},
        {"length -1", XsSchema("L", XsField("A", StringOf("-1"))), {"Import xsd failed"}},
        {"length too big", XsSchema("L", XsField("A", StringOf("99999999999"))), {"Import xsd failed"}},
        {"slash in name", XsSchema("a/b"), {"Import xsd failed"}},
        {"backslash in name", XsSchema("a\\b"), {"Import xsd failed"}},
        {"dots in child", XsSchema("P", XsField("C", "<xs:complexType><xs:sequence><xs:element ref=\"x:../up\"/>"
                                                        "</xs:sequence></xs:complexType>")),
         {"Import xsd failed"}},
        {"slash in field", XsSchema("F", XsField("a/b", StringOf("5"))), {"Import xsd failed"}},
    };
    CBoSchemaCodec codec;
    CBoStructureList list;
    // One good schema goes in first, so that an unchanged list can be told from one that was
    // emptied.
    folder_.write("good.xsd", good);
    ASSERT_TRUE(codec.ImportBoSchemaFile(ptr(itemFor("good.xsd")), list));
    for (const Case& each : cases) {
        // Without this the boxes of earlier cases would be compared again.
        presenter_->clear();
        // The case's index comes from its address, the first being case0.xsd. This needs the loop
        // variable to be a reference into the vector; a copy would have an unrelated address.
        const std::string file = std::string("case") + std::to_string(&each - cases.data()) + ".xsd";
        if (!each.text.empty()) folder_.write(file, each.text);
        EXPECT_FALSE(codec.ImportBoSchemaFile(ptr(itemFor(file)), list)) << each.name;
        EXPECT_EQ(boxTexts(), each.boxes) << each.name;
        // ASSERT and not EXPECT, because the next check reads list[0] and must not run on an empty
        // list.
        ASSERT_EQ(list.size(), 1u) << each.name;
        EXPECT_EQ(list[0]->BoName, "Good");
    }
    // A null item is answered with false and is not dereferenced.
    EXPECT_FALSE(codec.ImportBoSchemaFile(nullptr, list));
}

}  // namespace
