// Start tags past their bounds (1000 attributes, 1 MiB) are refused before the parser reads them,
// as the parser's own bounds refuse (the depth of 256 elements): the same error number, the
// reason, and the place of the tag; from a text, from a file, as a schema and as a schema's include.
#include "platform/xmldom/xmldom.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

class DomBoundsTest : public PlatformTest {
protected:
    TempFolder folder_;
};

std::string Attributes(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += " a" + std::to_string(i) + "=\"\"";
    return out;
}

TEST_F(DomBoundsTest, StartTagsPastTheirBoundsAreRefusedAsTheParsersOwnBounds) {
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<d>";
    IXMLDOMDocument parsed = IXMLDOMDocument::Create();
    ASSERT_FALSE(parsed.loadXML(deep.c_str()));
    EXPECT_EQ("Excessive depth in document: 256 use XML_PARSE_HUGE option", parsed.parseError().reason());
    const long boundCode = parsed.parseError().errorCode();

    struct Case {
        const char* what;
        std::string text;
        const char* reason;  // null: loaded
        long line, column;
    };
    const Case cases[] = {
        {"1000 attributes", "<r>\n <a" + Attributes(1000) + "/></r>", nullptr, 0, 0},
        {"1001 attributes", "<r>\n <a" + Attributes(1001) + "/></r>", "Excessive attributes in a start tag: more than 1000", 2, 2},
        {"a start tag of 1 MiB and a byte", "<r><a v='" + std::string((size_t{1} << 20) - 8, 'v') + "'/></r>",
         "Excessive length of a start tag: more than 1048576", 1, 4},
    };
    folder_.write("doc.xml", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder_.write("doc.xml", c.text);
        for (bool fromFile : {false, true}) {
            IXMLDOMDocument doc = IXMLDOMDocument::Create();
            const bool loaded = fromFile ? doc.load(folder_.file("doc.xml").c_str()) : doc.loadXML(c.text.c_str());
            EXPECT_EQ(c.reason == nullptr, loaded);
            if (!c.reason) {
                EXPECT_EQ(1000, doc.documentElement().firstChild().attributes().length());
                continue;
            }
            EXPECT_EQ(c.reason, doc.parseError().reason());
            EXPECT_EQ(boundCode, doc.parseError().errorCode());
            EXPECT_EQ(c.line, doc.parseError().line());
            EXPECT_EQ(c.column, doc.parseError().linepos());
            EXPECT_FALSE(doc.documentElement()) << "the document is left empty";
        }
    }

    // A schema, and a schema it includes, are received texts too.
    const std::string many = "<xs:element name='e' type='xs:string'" + Attributes(1001) + "/>";
    folder_.write("wide.xsd", "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>" + many + "</xs:schema>");
    folder_.write("part.xsd", "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>" + many + "</xs:schema>");
    folder_.write("main.xsd", "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:include schemaLocation='part.xsd'/></xs:schema>");
    for (const char* schema : {"wide.xsd", "main.xsd"}) {
        IXMLDOMSchemaCollection cache = IXMLDOMSchemaCollection::Create();
        EXPECT_EQ(E_FAIL, cache->add("", folder_.file(schema).c_str())) << schema;
        EXPECT_EQ("Excessive attributes in a start tag: more than 1000", cache->lastError()) << schema;
    }
}

// A received document may hold 128 MiB and 8,000,000 nodes (a process XML document of 200 MB held
// 1.5 GB before it was refused): past them it is refused as the start tags are, from a text or a
// file; a file's size is known before it is read, so a file of 4 GiB is refused without reading it.
TEST_F(DomBoundsTest, DocumentsPastTheirSizeAreRefusedAsTheParsersOwnBounds) {
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<d>";
    IXMLDOMDocument parsed = IXMLDOMDocument::Create();
    ASSERT_FALSE(parsed.loadXML(deep.c_str()));
    const long boundCode = parsed.parseError().errorCode();

    const char kLength[] = "Excessive length of a document: more than 134217728";
    std::string large = "<r>" + std::string(134217729 - 7, 'a') + "</r>";
    IXMLDOMDocument fromText = IXMLDOMDocument::Create();
    EXPECT_FALSE(fromText.loadXML(large.c_str()));
    EXPECT_EQ(kLength, fromText.parseError().reason());
    EXPECT_EQ(boundCode, fromText.parseError().errorCode());
    EXPECT_EQ(0, fromText.parseError().line());
    EXPECT_FALSE(fromText.documentElement()) << "the document is left empty";
    large.clear();
    large.shrink_to_fit();

    folder_.write("huge.xml", "<r>");
    std::filesystem::resize_file(folder_.file("huge.xml"), std::uintmax_t{4} << 30);
    IXMLDOMDocument fromFile = IXMLDOMDocument::Create();
    EXPECT_FALSE(fromFile.load(folder_.file("huge.xml").c_str()));
    EXPECT_EQ(kLength, fromFile.parseError().reason());
    EXPECT_EQ(boundCode, fromFile.parseError().errorCode());
    IXMLDOMSchemaCollection cache = IXMLDOMSchemaCollection::Create();
    EXPECT_EQ(E_FAIL, cache->add("", folder_.file("huge.xml").c_str()));
    EXPECT_EQ(kLength, cache->lastError());

    std::string many = "<r>";
    many.reserve(32000010);
    for (int i = 0; i < 8000000; ++i) many += "<a/>";
    many += "</r>";
    IXMLDOMDocument nodes = IXMLDOMDocument::Create();
    EXPECT_FALSE(nodes.loadXML(many.c_str()));
    EXPECT_EQ("Excessive nodes in a document: more than 8000000", nodes.parseError().reason());
    EXPECT_EQ(boundCode, nodes.parseError().errorCode());
    EXPECT_EQ(1, nodes.parseError().line());
    EXPECT_EQ(32000000, nodes.parseError().linepos());
}

}  // namespace
