// Schema validation with its parse-error report, and XSLT with parameters into a document or text.
#include "platform/xmldom/xmldom.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const kSchema =
    "<?xml version=\"1.0\"?>\n"
    "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
    "  <xs:element name=\"Model\">\n"
    "    <xs:complexType>\n"
    "      <xs:sequence><xs:element name=\"Class\" maxOccurs=\"unbounded\"/></xs:sequence>\n"
    "      <xs:attribute name=\"phase\" type=\"xs:int\" use=\"required\"/>\n"
    "    </xs:complexType>\n"
    "  </xs:element>\n"
    "</xs:schema>\n";

class DomValidationTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        folder_.write("UmlaraSchema.xml", kSchema);
        schemas_ = IXMLDOMSchemaCollection::Create();
        ASSERT_EQ(schemas_.add("", folder_.file("UmlaraSchema.xml").c_str()), S_OK) << schemas_.lastError();
    }
    TempFolder folder_;
    IXMLDOMSchemaCollection schemas_;
};

TEST_F(DomValidationTest, ValidDocument_HasNoError) {
    IXMLDOMDocument doc = IXMLDOMDocument::Create();
    ASSERT_TRUE(doc.loadXML("<Model phase=\"2\"><Class/><Class/></Model>"));
    ASSERT_EQ(doc.putref_schemas(schemas_), S_OK);
    EXPECT_EQ(doc.validate().errorCode(), 0);
    EXPECT_EQ(doc.parseError().errorCode(), 0);
}

TEST_F(DomValidationTest, DocumentBreakingItsSchema_GivesLineReasonAndSourceText) {
    struct Case {
        const char* text;
        long line;
        const char* inReason;
        const char* source;
    };
    const Case cases[] = {
        {"<Model phase=\"1\">\n  <Class/>\n  <Klass/>\n</Model>", 3, "Klass", "  <Klass/>"},
        {"<Model phase=\"one\">\n<Class/>\n</Model>", 1, "phase", "<Model phase=\"one\">"},
        {"<Model>\n<Class/></Model>", 1, "phase", "<Model>"},
        {"<Other/>", 1, "Other", "<Other/>"},
    };
    for (const Case& c : cases) {
        IXMLDOMDocument doc = IXMLDOMDocument::Create();
        ASSERT_TRUE(doc.loadXML(c.text)) << "well-formed: " << c.text;
        doc.putref_schemas(schemas_);
        IXMLDOMParseError error = doc.validate();
        EXPECT_NE(error.errorCode(), 0) << c.text;
        EXPECT_EQ(error.line(), c.line) << c.text;
        EXPECT_NE(error.reason().find(c.inReason), std::string::npos) << error.reason();
        EXPECT_EQ(error.srcText(), c.source) << c.text;
        EXPECT_EQ(doc.parseError().errorCode(), error.errorCode());
    }
}

TEST_F(DomValidationTest, SchemaProblems_AreRefused) {
    IXMLDOMSchemaCollection cache = IXMLDOMSchemaCollection::Create();
    EXPECT_EQ(cache.add("", folder_.file("missing.xml").c_str()), E_FAIL);
    folder_.write("broken.xml", "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element/></xs:schema>");
    EXPECT_EQ(cache.add("", folder_.file("broken.xml").c_str()), E_FAIL);
    EXPECT_FALSE(cache.lastError().empty());
    EXPECT_EQ(cache.add("urn:other", folder_.file("UmlaraSchema.xml").c_str()), E_INVALIDARG);
    EXPECT_EQ(cache.length(), 0);

    IXMLDOMDocument doc = IXMLDOMDocument::Create();
    ASSERT_TRUE(doc.loadXML("<Model phase=\"1\"><Class/></Model>"));
    EXPECT_NE(doc.validate().errorCode(), 0) << "no schema for the root's namespace";
}

const char* const kStylesheet =
    "<?xml version=\"1.0\"?>\n"
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
    "  <xsl:output method=\"xml\" encoding=\"ISO-8859-1\"/>\n"
    "  <xsl:param name=\"TransformationType\"/>\n"
    "  <xsl:param name=\"SwimLaneType\" select=\"'none'\"/>\n"
    "  <xsl:template match=\"/Model\">\n"
    "    <Process kind=\"{$TransformationType}\" lanes=\"{$SwimLaneType}\">\n"
    "      <xsl:for-each select=\"Class\"><Task><xsl:value-of select=\"@name\"/><xsl:text> </xsl:text></Task></xsl:for-each>\n"
    "    </Process>\n"
    "  </xsl:template>\n"
    "</xsl:stylesheet>\n";

TEST_F(DomValidationTest, StylesheetWithParameters_TransformsIntoADocument) {
    IXMLDOMDocument input = IXMLDOMDocument::Create();
    ASSERT_TRUE(input.loadXML("<Model phase=\"1\"><Class name=\"A\"/><Class name=\"B\"/></Model>"));
    folder_.write("SAD_To_ADF.xsl", kStylesheet);
    IXMLDOMDocument style = IXMLDOMDocument::Create();
    ASSERT_TRUE(style.load(folder_.file("SAD_To_ADF.xsl").c_str()));

    IXSLTemplate compiled = IXSLTemplate::Create();
    ASSERT_EQ(compiled.putref_stylesheet(style), S_OK);
    IXSLProcessor processor = compiled.createProcessor();
    ASSERT_TRUE(processor);
    IXMLDOMDocument result = IXMLDOMDocument::Create();
    processor.put_input(input);
    processor.put_output(result);
    EXPECT_EQ(processor.addParameter("TransformationType", "1"), S_OK);
    EXPECT_EQ(processor.addParameter("SwimLaneType", 2), S_OK);
    EXPECT_EQ(processor.addParameter("Other", "x", "urn:ns"), E_INVALIDARG);
    ASSERT_TRUE(processor.transform()) << processor.lastError();

    IXMLDOMElement root = result.documentElement();
    ASSERT_TRUE(root);
    EXPECT_EQ(root.nodeName(), "Process");
    EXPECT_EQ(std::string(_bstr_t(root.getAttribute("kind"))), "1");
    EXPECT_EQ(std::string(_bstr_t(root.getAttribute("lanes"))), "2");
    IXMLDOMNodeList tasks = root.selectNodes("Task");
    ASSERT_EQ(tasks.length(), 2);
    EXPECT_EQ(tasks.item(1).text(), "B ") << "xsl:text keeps its blank";
    EXPECT_EQ(result.firstChild().nodeName(), "xml");
    EXPECT_NE(result.firstChild().text().find("ISO-8859-1"), std::string::npos);
    EXPECT_EQ(input.getElementsByTagName("Class").length(), 2) << "the input is left as it was";

    // The same without an output document: the result as text, the parameter's default applying.
    IXSLProcessor toText = compiled.createProcessor();
    toText.put_input(input);
    toText.addParameter("TransformationType", "2");
    ASSERT_TRUE(toText.transform());
    EXPECT_NE(toText.outputText().find("<Process kind=\"2\" lanes=\"none\">"), std::string::npos) << toText.outputText();

    IXMLDOMDocument other = IXMLDOMDocument::Create();
    EXPECT_EQ(input.transformNodeToObject(style, other), S_OK);
    EXPECT_EQ(other.documentElement().nodeName(), "Process");
}

// A style sheet that copies every node of a declared input: the result holds the input's content
// and its own declaration, not the input's declaration inside its element, and loads again.
TEST_F(DomValidationTest, CopyingStylesheet_LeavesTheInputsDeclarationOut) {
    folder_.write("in.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Model phase=\"1\"><?note kept?><Class/></Model>");
    IXMLDOMDocument input = IXMLDOMDocument::Create();
    ASSERT_TRUE(input.load(folder_.file("in.xml").c_str()));
    ASSERT_EQ(input.firstChild().nodeName(), "xml");
    IXMLDOMDocument style = IXMLDOMDocument::Create();
    ASSERT_TRUE(style.loadXML("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                              "<xsl:template match=\"/\"><Copy><xsl:copy-of select=\"node()\"/></Copy></xsl:template>"
                              "</xsl:stylesheet>"));
    IXSLTemplate compiled = IXSLTemplate::Create();
    ASSERT_EQ(compiled.putref_stylesheet(style), S_OK);
    IXSLProcessor processor = compiled.createProcessor();
    IXMLDOMDocument result = IXMLDOMDocument::Create();
    processor.put_input(input);
    processor.put_output(result);
    ASSERT_TRUE(processor.transform()) << processor.lastError();

    IXMLDOMElement root = result.documentElement();
    ASSERT_TRUE(root);
    std::vector<std::string> copied;
    for (IXMLDOMNode child = root.firstChild(); child; child = child.nextSibling()) copied.push_back(child.nodeName());
    EXPECT_EQ(copied, (std::vector<std::string>{"Model"}));
    EXPECT_EQ(root.selectNodes("Model/processing-instruction()").length(), 1) << "the input's own instruction is copied";
    EXPECT_EQ(input.firstChild().nodeName(), "xml") << "the input keeps its declaration";
    ASSERT_EQ(result.save(folder_.file("out.xml").c_str()), S_OK);
    IXMLDOMDocument again = IXMLDOMDocument::Create();
    EXPECT_TRUE(again.load(folder_.file("out.xml").c_str())) << folder_.read("out.xml");
}

TEST_F(DomValidationTest, BadStylesheets_AreRefused) {
    IXMLDOMDocument notXslt = IXMLDOMDocument::Create();
    ASSERT_TRUE(notXslt.loadXML("<plain/>"));
    IXSLTemplate compiled = IXSLTemplate::Create();
    EXPECT_EQ(compiled.putref_stylesheet(notXslt), E_FAIL);
    EXPECT_FALSE(compiled.createProcessor());

    IXMLDOMDocument broken = IXMLDOMDocument::Create();
    ASSERT_TRUE(broken.loadXML("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                               "<xsl:template match=\"/\"><xsl:value-of select=\"((\"/></xsl:template></xsl:stylesheet>"));
    EXPECT_EQ(compiled.putref_stylesheet(broken), E_FAIL);

    // A style sheet may not write files.
    IXMLDOMDocument writer = IXMLDOMDocument::Create();
    std::string target = folder_.file("written.txt");
    ASSERT_TRUE(writer.loadXML(("<xsl:stylesheet version=\"1.1\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                                "<xsl:template match=\"/\"><xsl:document href=\"" + target +
                                "\" method=\"text\">leak</xsl:document></xsl:template></xsl:stylesheet>").c_str()));
    ASSERT_EQ(compiled.putref_stylesheet(writer), S_OK);
    IXSLProcessor processor = compiled.createProcessor();
    IXMLDOMDocument input = IXMLDOMDocument::Create();
    ASSERT_TRUE(input.loadXML("<a/>"));
    processor.put_input(input);
    EXPECT_FALSE(processor.transform());
    EXPECT_FALSE(folder_.read("written.txt").size() > 0);
}

}  // namespace
