// A schema's includes, imports and redefinitions load only from files inside the folder of the
// schema given: nothing outside it (by "..", an absolute path, a file URL or a link) is read, no
// network address is contacted, and such a schema is refused with a message naming the reference.
#include "platform/xmldom/xmldom.h"

#include "platform/testing/access_watch.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Compiles a main schema whose reference to another schema varies, and checks which references are
// accepted, what a refusal leaves behind and when a changed file is compiled afresh. MainSchema
// gives Model the type PartType without defining it, so the schema compiles only if the inserted
// text supplies that type, directly or through a reference. The folder named schema counts as the
// inside, and the files one level above it as the outside. Accepted schemas are then tested by
// attaching the collection to a document and validating it.
std::string MainSchema(const std::string& reference) {
    return "<?xml version=\"1.0\"?>\n<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n" + reference +
           "\n  <xs:element name=\"Model\" type=\"PartType\"/>\n</xs:schema>\n";
}

// Supplies PartType, a sequence of exactly one Class. It has no target namespace, like the main
// schema, so it can be included.
const char* const kPart =
    "<?xml version=\"1.0\"?>\n<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
    "  <xs:complexType name=\"PartType\"><xs:sequence><xs:element name=\"Class\"/></xs:sequence></xs:complexType>\n"
    "</xs:schema>\n";

// Its target namespace differs from that of the main schema, so it has to be imported and not
// included.
const char* const kForeign =
    "<?xml version=\"1.0\"?>\n<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"urn:foreign\">\n"
    "  <xs:element name=\"Other\"/>\n</xs:schema>\n";

class DomSchemaFolderTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        fs::create_directories(fs::path(folder_.path()) / "schema" / "sub");
        // Both are well-formed schemas, so when they are refused the reason is where they lie and
        // not what they hold.
        folder_.write("outside.xsd", kPart);
        folder_.write("foreign.xsd", kForeign);
    }
    // Each call overwrites the same main file, so only the latest reference is on disk. When the
    // result is a failure, the cause is in the collection's lastError.
    HRESULT AddMain(IXMLDOMSchemaCollection& cache, const std::string& reference) {
        folder_.write("schema/Schema.xml", MainSchema(reference));
        return cache.add("", folder_.file("schema/Schema.xml").c_str());
    }
    TempFolder folder_;
};

TEST_F(DomSchemaFolderTest, IncludesInsideTheSchemasFolder_LoadAndValidate) {
    folder_.write("schema/part.xsd", kPart);
    folder_.write("schema/sub/part.xsd", kPart);
    folder_.write("schema/sub/foreign.xsd", kForeign);
    // Where the file lies decides, not how it is written: "sub/../part.xsd" contains ".." and the
    // fourth reference is an absolute path, yet both end inside the folder. The last one mixes an
    // include with an import from a subfolder.
    const std::string references[] = {
        "<xs:include schemaLocation=\"part.xsd\"/>",
        "<xs:include schemaLocation=\"sub/part.xsd\"/>",
        "<xs:include schemaLocation=\"sub/../part.xsd\"/>",
        "<xs:include schemaLocation=\"" + folder_.file("schema/part.xsd") + "\"/>",
        "<xs:include schemaLocation=\"part.xsd\"/><xs:import namespace=\"urn:foreign\" schemaLocation=\"sub/foreign.xsd\"/>",
    };
    for (const std::string& reference : references) {
        SCOPED_TRACE(reference);
        IXMLDOMSchemaCollection cache = IXMLDOMSchemaCollection::Create();
        ASSERT_EQ(AddMain(cache, reference), S_OK) << cache.lastError();
        IXMLDOMDocument doc = IXMLDOMDocument::Create();
        ASSERT_TRUE(doc.loadXML("<Model><Class/></Model>"));
        // Attaching the collection does not check the tree already loaded; that happens in
        // validate().
        doc.putref_schemas(cache);
        EXPECT_EQ(doc.validate().errorCode(), 0) << doc.parseError().reason();
        // The collection stays attached over this second load, which still succeeds. Only
        // validate() reports that Klass stands where PartType wants Class.
        ASSERT_TRUE(doc.loadXML("<Model><Klass/></Model>"));
        EXPECT_NE(doc.validate().errorCode(), 0) << "the included type is checked";
    }
}

TEST_F(DomSchemaFolderTest, ReferencesLeavingTheFolder_AreRefusedAndNothingIsFetched) {
    Listener listener;
    ASSERT_NE(listener.port(), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(listener.port()) + "/";
    const std::string outside = folder_.file("outside.xsd");
    const std::string foreign = folder_.file("foreign.xsd");
    // The name reads as local, but the file it leads to is outside.
    fs::create_symlink(outside, folder_.file("schema/link.xsd"));
    // The main schema's reference to this file is allowed; it is the include within it that climbs
    // out, so the rule must also hold for nested references.
    folder_.write("schema/climbs.xsd",
                  "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:include schemaLocation=\"../outside.xsd\"/></xs:schema>");
    struct Case {
        const char* what;
        std::string reference;
        const char* named;  // in the message
    };
    // The expected name is that of the offending reference: for climbs.xsd it is outside.xsd, the
    // file it tries to reach. For network addresses only the start is compared, as the port is
    // known only at run time.
    const Case cases[] = {
        {"include of ..", "<xs:include schemaLocation=\"../outside.xsd\"/>", "outside.xsd"},
        {"include of an absolute path", "<xs:include schemaLocation=\"" + outside + "\"/>", "outside.xsd"},
        {"include of a file URL", "<xs:include schemaLocation=\"file://" + outside + "\"/>", "outside.xsd"},
        {"include of an http URL", "<xs:include schemaLocation=\"" + url + "part.xsd\"/>", "http://127.0.0.1"},
        {"include of a link leading out", "<xs:include schemaLocation=\"link.xsd\"/>", "link.xsd"},
        {"include inside that climbs out", "<xs:include schemaLocation=\"climbs.xsd\"/>", "outside.xsd"},
        {"import of ..", "<xs:import namespace=\"urn:foreign\" schemaLocation=\"../foreign.xsd\"/>", "foreign.xsd"},
        {"import of an http URL", "<xs:import namespace=\"urn:foreign\" schemaLocation=\"" + url + "foreign.xsd\"/>", "http://127.0.0.1"},
        {"redefine of ..", "<xs:redefine schemaLocation=\"../outside.xsd\"/>", "outside.xsd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileWatch watchOutside(outside), watchForeign(foreign);
        ASSERT_TRUE(watchOutside.ready());
        IXMLDOMSchemaCollection cache = IXMLDOMSchemaCollection::Create();
        EXPECT_EQ(AddMain(cache, c.reference), E_FAIL);
        EXPECT_NE(cache.lastError().find("is not a file in the schema's folder"), std::string::npos) << cache.lastError();
        EXPECT_NE(cache.lastError().find(c.named), std::string::npos) << cache.lastError();
        // A refused schema leaves no entry in the collection.
        EXPECT_EQ(cache.length(), 0);
        // Refusing after a look into the file would not do: it must never have been opened, not
        // even through the link.
        EXPECT_EQ(watchOutside.count(), 0);
        EXPECT_EQ(watchForeign.count(), 0);
    }
    EXPECT_EQ(listener.connections(), 0);
    {
        // The watch sees a read when there is one.
        FileWatch control(outside);
        // The read goes through the same file that was watched above, so a count that stays at
        // zero here would make the checks before it worthless.
        EXPECT_EQ(folder_.read("outside.xsd"), kPart);
        EXPECT_GT(control.count(), 0);
    }
}

// A schema compiled once is not compiled again while its file keeps its text, but a file that
// changed, or whose included part changed, is: each collection checks against what its file held
// when it was given, and one given before a change keeps the schema it had.
TEST_F(DomSchemaFolderTest, ASchemaChangedOnDisk_IsCompiledAgain) {
    // True if the text satisfies the collection's schema. A new document each time keeps an
    // earlier validation result out of the answer.
    const auto matches = [](IXMLDOMSchemaCollection& cache, const char* text) {
        IXMLDOMDocument doc = IXMLDOMDocument::Create();
        EXPECT_TRUE(doc.loadXML(text));
        doc.putref_schemas(cache);
        return doc.validate().errorCode() == 0;
    };
    const std::string classes = "<Model><Class/></Model>", parts = "<Model><Part/></Model>";
    // The search includes the quotes, so it finds the 7 characters of "Class" in quotes and leaves
    // the name PartType alone. Afterwards the type wants a Part child, and each of the two texts
    // fits only one version.
    const std::string part = kPart, renamed = std::string(kPart).replace(part.find("\"Class\""), 7, "\"Part\"");
    // The type in the main file itself, or in a part it includes (the main file then stays the same).
    for (const char* reference : {"", "<xs:include schemaLocation=\"part.xsd\"/>"}) {
        SCOPED_TRACE(reference);
        const auto write = [&](const std::string& type) {
            // An empty reference means that the type goes into the main file itself.
            if (*reference) {
                folder_.write("schema/part.xsd", type);
                // The main file gets the same text as before, so a change in the part can be
                // noticed only by looking at the part as well.
                folder_.write("schema/Schema.xml", MainSchema(reference));
            } else {
                // Cuts the complexType out of its own schema, from its indentation up to the
                // closing tag, since MainSchema adds a header and an end of its own.
                const size_t body = type.find("  <xs:complexType");
                folder_.write("schema/Schema.xml", MainSchema(type.substr(body, type.find("</xs:schema>") - body)));
            }
        };
        write(part);
        IXMLDOMSchemaCollection first = IXMLDOMSchemaCollection::Create();
        ASSERT_EQ(first.add("", folder_.file("schema/Schema.xml").c_str()), S_OK) << first.lastError();
        // A second collection given the unchanged file must behave like a fresh compilation,
        // whether or not the earlier result is used again.
        IXMLDOMSchemaCollection same = IXMLDOMSchemaCollection::Create();
        ASSERT_EQ(same.add("", folder_.file("schema/Schema.xml").c_str()), S_OK) << same.lastError();
        EXPECT_TRUE(matches(same, classes.c_str()));
        EXPECT_FALSE(matches(same, parts.c_str()));

        write(renamed);
        IXMLDOMSchemaCollection changed = IXMLDOMSchemaCollection::Create();
        ASSERT_EQ(changed.add("", folder_.file("schema/Schema.xml").c_str()), S_OK) << changed.lastError();
        EXPECT_TRUE(matches(changed, parts.c_str()));
        EXPECT_FALSE(matches(changed, classes.c_str()));
        EXPECT_TRUE(matches(first, classes.c_str())) << "a collection keeps the schema it was given";

        // Cut off in the middle of a tag. The add has to fail although earlier texts at this very
        // path compiled.
        folder_.write("schema/Schema.xml", "<xs:schema");
        IXMLDOMSchemaCollection broken = IXMLDOMSchemaCollection::Create();
        EXPECT_EQ(broken.add("", folder_.file("schema/Schema.xml").c_str()), E_FAIL);
    }
}

}  // namespace
