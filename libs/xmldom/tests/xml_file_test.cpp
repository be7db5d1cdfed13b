// CXMLFile: the declaration's encoding by code page, the text converted into it on writing, loading
// (with and without a document type, validated against the DTD beside the file through a private
// copy that is removed), transformation results, and unsafe input that must read and fetch nothing.
#include "libs/xmldom/xml_file.h"

#include "platform/testing/access_watch.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/strings.h"
#include "platform/xmldom/xmldom.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Runs CXMLFile against real files in a temporary folder. The tests either build a small tree with
// fill or write raw XML, then load, save or transform it and judge the outcome by the return
// value, by the root's n attribute read through attributeOf, or by the bytes on disk. Order
// matters where a document type is involved: the file gets its name before SetDocType, since a
// type given without a name does not show up in the text. One test redirects TMPDIR for the whole
// process and puts it back at its end.
class XmlFileTest : public PlatformTest {
protected:
    // The tree <r n="name"><c>text</c></r> in a new file object.
    static void fill(CXMLFile& file, const char* name, const char* text) {
        // The nodes come from new because the tree owns them: an element deletes its attributes
        // and children, and a document deletes its root.
        auto* root = new CXMLElement("r");
        root->addAttribute(new CXMLAttribute("n", name));
        auto* child = new CXMLElement("c");
        child->addElement(new CXMLText(CString(text)));
        root->addElement(child);
        file.setDocument(new CXMLDocument(root));
    }
    static CString attributeOf(CXMLFile& file) {
        CXMLElement* root = file.getDocument() ? file.getDocument()->getElement() : nullptr;
        CXMLAttribute* a = root ? root->getAttribute("n") : nullptr;
        return a ? a->getValue() : CString("<none>");
    }

    // gtest builds a new fixture object for each test, so each test starts with its own folder
    // object; within a test, loops reuse one file name and overwrite it.
    TempFolder folder_;
};

// The file's own code page decides if it is a known one; with -1 or an unmapped page such as 437
// the active code page decides. So 437 gives ISO-8859-15 under 1252 but ISO-8859-5 under 1251.
TEST_F(XmlFileTest, Declaration_NamesTheEncodingOfTheCodePage) {
    struct Case {
        unsigned ansi;
        int codePage;
        const char* encoding;
    };
    const Case cases[] = {
        {1252, -1, "ISO-8859-15"}, {1252, 1252, "ISO-8859-15"}, {1252, 1250, "ISO-8859-2"}, {1252, 1251, "ISO-8859-5"},
        {1252, 1253, "ISO-8859-7"}, {1252, 1254, "ISO-8859-9"}, {1252, 1255, "ISO-8859-8"}, {1252, 1256, "ISO-8859-6"},
        {1252, 874, "ISO-8859-11"}, {1252, 932, "Shift-JIS"},   {1252, 936, "GB2312"},      {1252, 949, "EUC-KR"},
        {1252, 950, "Big5"},        {1252, 437, "ISO-8859-15"}, {1251, -1, "ISO-8859-5"},   {1251, 437, "ISO-8859-5"},
        {1257, -1, "windows-1257"}, {1257, 437, "windows-1257"}, {1257, 1250, "ISO-8859-2"},
    };
    for (const Case& c : cases) {
        // Set for each row, so that rows with -1 or 437 see their own fallback and not the one
        // left by the row before.
        SetActiveCodePage(c.ansi);
        CXMLFile file;
        file.codePage = c.codePage;
        // A file without a document still gives its declaration line, and nothing after it.
        EXPECT_EQ(file.getSyntax().str(), std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding + "\"?>\r\n")
            << c.ansi << " " << c.codePage;
    }
}

TEST_F(XmlFileTest, FileText_IsDeclarationDocumentTypeAndTree) {
    CXMLFile file;
    fill(file, "x", "t");
    // The blank line after the declaration is the line break that CXMLDocument::getSyntax writes
    // between its leading comments and the root, here with no comments before it.
    const std::string plain = "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\r\n\r\n<r n = \"x\">\r\n\t<c>t</c>\r\n</r>\r\n";
    EXPECT_EQ(file.getSyntax().str(), plain);
    file.SetDocType("<!DOCTYPE r SYSTEM \"r.dtd\">");
    EXPECT_EQ(file.getSyntax().str(), plain) << "no name yet: no document type";
    file.setName(folder_.file("a.xml").c_str());
    file.SetDocType("");
    file.SetDocType("<!DOCTYPE r SYSTEM \"r.dtd\">");
    // With the name in place the type is written directly before the document's text, whose
    // leading line break now ends the DOCTYPE line instead of leaving a blank one.
    EXPECT_EQ(file.getSyntax().str(),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\r\n<!DOCTYPE r SYSTEM \"r.dtd\">\r\n<r n = \"x\">\r\n\t<c>t</c>\r\n</r>\r\n");
    CXMLDocument* held = file.getDocument();
    // Null is ignored: the held document stays, as the same object.
    file.setDocument(nullptr);
    EXPECT_EQ(file.getDocument(), held);
}

// Writes each value in the file's encoding and loads it back. A character the target encoding
// lacks becomes a decimal character reference, so nothing is lost on the way.
TEST_F(XmlFileTest, Save_ConvertsTheAnsiTextIntoTheDeclaredEncoding) {
    struct Case {
        int codePage;
        const char* value;   // cp1252
        const char* bytes;   // as written
    };
    // The euro is byte 80 in cp1252 and U+20AC, decimal 8364. ISO-8859-15 has it at A4, so that
    // byte is written; ISO-8859-5 lacks it, so "&#8364;" is written. Byte A4 in cp1252 is the
    // currency sign, whose place the euro took in ISO-8859-15, hence "&#164;".
    const Case cases[] = {
        {-1, "plain ASCII & more", "plain ASCII &amp; more"},
        {-1, "\x80 \x8A \xE9", "\xA4 \xA6 \xE9"},             // euro, S caron, e acute in ISO-8859-15
        {-1, "\xA4 \x89", "&#164; &#8240;"},                  // currency sign, per mille: not in it
        {1251, "\xE9 \x80", "&#233; &#8364;"},                 // ISO-8859-5 has neither
        {932, "\xE9", "&#233;"},
    };
    for (const Case& c : cases) {
        CXMLFile file;
        file.codePage = c.codePage;
        fill(file, c.value, "t");
        const std::string path = folder_.file("enc.xml");
        ASSERT_EQ(file.SaveAs(path.c_str()), 1);
        const std::string bytes = folder_.read("enc.xml");
        // The search text has blanks around the equal sign because that is how an attribute writes
        // itself.
        EXPECT_NE(bytes.find(std::string("n = \"") + c.bytes + "\""), std::string::npos) << c.value << "\n" << bytes;

        CXMLFile back;
        ASSERT_EQ(back.Load(path.c_str()), 1) << c.value;
        // The tree holds values escaped, so "&" comes back as "&amp;" and has to be restored
        // before comparing. Character references are back to cp1252 bytes by then.
        EXPECT_EQ(XMLRestoreSpecialCharacters(attributeOf(back)).str(), c.value);
    }
}

TEST_F(XmlFileTest, Load_WithoutNameOrFile_GivesZeroAndKeepsTheDocument) {
    CXMLFile file;
    EXPECT_EQ(file.Load(), 0);
    fill(file, "kept", "t");
    EXPECT_EQ(file.Load(folder_.file("absent.xml").c_str()), 0);
    // The c element is never closed, so parsing fails; the tree from fill must survive that.
    folder_.write("broken.xml", "<r><c></r>");
    EXPECT_EQ(file.Load(folder_.file("broken.xml").c_str()), 0);
    EXPECT_EQ(attributeOf(file).str(), "kept");
    EXPECT_EQ(ImportXML(folder_.file("broken.xml").c_str()), 0);
    folder_.write("good.xml", "<r n=\"1\"/>");
    // The result is 0 for the well-formed file as for the broken one, so it does not tell the two
    // apart.
    EXPECT_EQ(ImportXML(folder_.file("good.xml").c_str()), 0);
    EXPECT_TRUE(presenter_->boxes().empty()) << "a file that does not parse is refused without a message";

    // A DOM document without its interface: said once, refused, and the document kept.
    IXMLDOMDocument none;
    EXPECT_EQ(file.Load(none), 0);
    // ASSERT rather than EXPECT: with no box recorded, the index on the next line would be out of
    // range.
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Cannot Initialize XML");
    EXPECT_EQ(attributeOf(file).str(), "kept");
}

TEST_F(XmlFileTest, DocumentType_ValidatesAgainstTheDtdBesideTheFile_ThroughARemovedPrivateCopy) {
    // TMPDIR points at this empty folder during the test, so a private copy that stays behind is
    // found by a plain emptiness check.
    TempFolder temporary;
    const char* previous = std::getenv("TMPDIR");
    // Copied into a string at once, because the pointer from getenv may no longer be valid after
    // setenv.
    const std::string saved = previous ? previous : "";
    setenv("TMPDIR", temporary.path().c_str(), 1);

    // The DTD wants exactly one c inside r and an n attribute on r. The "invalid" row breaks both
    // rules.
    folder_.write("r.dtd", "<!ELEMENT r (c)><!ATTLIST r n CDATA #REQUIRED><!ELEMENT c (#PCDATA)>");
    struct Case {
        const char* name;
        std::string text;
        int validate;
        int result;
    };
    // The row with its own type declares r EMPTY, which its c child would violate, so a result of
    // 1 shows that the internal type was replaced. The comment row holds the word DOCTYPE and a
    // ">" that must not be mistaken for a document type.
    const Case cases[] = {
        {"valid, ISO-8859-15 kept", "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\r\n<r n=\"\xA4\"><c>t</c></r>", 1, 1},
        {"invalid", "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\r\n<r><d/></r>", 1, 0},
        {"invalid, not validated", "<r n=\"x\"><d/></r>", 0, 1},
        {"its own type replaced", "<!DOCTYPE r [<!ELEMENT r EMPTY>]>\r\n<r n=\"x\"><c>t</c></r>", 1, 1},
        {"no declaration", "<r n=\"x\"><c>t</c></r>", 1, 1},
        {"a DOCTYPE word in a comment", "<!-- DOCTYPE > --><r n=\"x\"><c>t</c></r>", 1, 1},
    };
    for (const Case& c : cases) {
        folder_.write("in.xml", c.text);
        CXMLFile file;
        file.setName(folder_.file("in.xml").c_str());
        file.SetDocType("<!DOCTYPE r SYSTEM \"r.dtd\">");
        file.SetValidateOnPares(c.validate);
        EXPECT_EQ(file.Load(), c.result) << c.name;
        // Each row uses a new file object, so a document can only come from this load.
        EXPECT_EQ(file.getDocument() != nullptr, c.result == 1) << c.name;
        EXPECT_TRUE(std::filesystem::is_empty(temporary.path())) << c.name << ": the copy is removed";
    }
    CXMLFile euro;
    folder_.write("in.xml", cases[0].text);
    euro.setName(folder_.file("in.xml").c_str());
    euro.SetDocType("<!DOCTYPE r SYSTEM \"r.dtd\">");
    ASSERT_EQ(euro.Load(), 1);
    // Byte A4 read as ISO-8859-15 is the euro, which is 80 in cp1252. Had the copy lost its
    // encoding, another character would appear here.
    EXPECT_EQ(attributeOf(euro).str(), "\x80") << "the copy is read in the original's encoding";

    // previous is only tested for null here, to tell an unset variable from an empty one; the text
    // comes from saved.
    if (previous) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
}

// The result is 1 when the output was written, and 0 for a missing stylesheet, for XML that is no
// stylesheet and for an output folder that does not exist.
TEST_F(XmlFileTest, Transform_AnswersWhetherItRan) {
    folder_.write("copy.xsl",
                  "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                  "<xsl:output method=\"xml\" encoding=\"UTF-8\"/>"
                  "<xsl:template match=\"/r\"><out name=\"{@n}\"><xsl:value-of select=\"c\"/></out></xsl:template>"
                  "</xsl:stylesheet>");
    folder_.write("plain.xml", "<r/>");
    CXMLFile file;
    fill(file, "caf\xE9", "body");
    EXPECT_EQ(file.Transform(folder_.file("copy.xsl").c_str(), folder_.file("out.xml").c_str()), 1);
    // The stylesheet asks for UTF-8, so the cp1252 byte E9 must arrive as the two bytes C3 A9.
    EXPECT_NE(folder_.read("out.xml").find("<out name=\"caf\xC3\xA9\">body</out>"), std::string::npos) << folder_.read("out.xml");
    EXPECT_EQ(file.Transform(folder_.file("absent.xsl").c_str(), folder_.file("o2.xml").c_str()), 0);
    EXPECT_EQ(file.Transform(folder_.file("plain.xml").c_str(), folder_.file("o3.xml").c_str()), 0);
    EXPECT_EQ(file.Transform(folder_.file("copy.xsl").c_str(), folder_.file("no/such/folder/o4.xml").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(folder_.file("o2.xml")));
}

// Saving a loaded tree must repeat the first file exactly. A value escaped twice, such as
// "&amp;amp;", or layout line breaks loaded as text nodes would show up as a difference.
TEST_F(XmlFileTest, NodeTree_SurvivesSaveLoadSave_ByteForByte) {
    CXMLFile file;
    auto* root = new CXMLElement("Model");
    root->addAttribute(new CXMLAttribute("Name", "A&B <\"x\"> 'y' caf\xE9 \x80\x8A"));
    root->addAttribute(new CXMLAttribute("Empty", ""));
    auto* part = new CXMLElement("Part");
    part->addElement(new CXMLText("1 < 2 & \x9C"));
    root->addElement(part);
    root->addElement(new CXMLComment("a note"));
    auto* deep = new CXMLElement("Deep");
    deep->addElement(new CXMLElement("Leaf"));
    root->addElement(deep);
    auto* document = new CXMLDocument(root);
    document->addPreComment(new CXMLComment("before"));
    document->addPostComment(new CXMLComment("after"));
    file.setDocument(document);
    const std::string first = folder_.file("first.xml");
    ASSERT_EQ(file.SaveAs(first.c_str()), 1);

    CXMLFile back;
    ASSERT_EQ(back.Load(first.c_str()), 1);
    const std::string second = folder_.file("second.xml");
    ASSERT_EQ(back.SaveAs(second.c_str()), 1);
    EXPECT_EQ(folder_.read("second.xml"), folder_.read("first.xml"));
    EXPECT_EQ(back.getSyntax().str(), file.getSyntax().str());
}

TEST_F(XmlFileTest, UnsafeInput_ReadsAndFetchesNothing_InBoundedTime) {
    folder_.write("secret.txt", "SECRET");
    folder_.write("r.dtd", "<!ELEMENT r ANY>");
    Listener listener;
    ASSERT_NE(listener.port(), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(listener.port()) + "/";
    // Each entity refers ten times to the one below: e1 is 10 times "lol", e2 is 100 times, and
    // e12 would be 10^12 times, about three million million characters if expanded in full.
    std::string laughs = "<!DOCTYPE r [<!ENTITY e0 \"lol\">";
    for (int i = 1; i <= 12; ++i) {
        laughs += "<!ENTITY e" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) laughs += "&e" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><r>&e12;</r>";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"external entity on a local file",
         "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + folder_.file("secret.txt") + "\">]><r>&x;</r>"},
        {"external entity beside the file", "<!DOCTYPE r [<!ENTITY x SYSTEM \"secret.txt\">]><r>&x;</r>"},
        {"DOCTYPE URL", "<!DOCTYPE r SYSTEM \"" + url + "r.dtd\"><r/>"},
        {"entity URL", "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + url + "x\">]><r>&x;</r>"},
        {"nested entities", laughs},
    };
    // Started after secret.txt has been written, so the count covers the loads below and not the
    // setup.
    FileWatch secret(folder_.file("secret.txt"));
    ASSERT_TRUE(secret.ready());
    const auto start = std::chrono::steady_clock::now();
    for (const Case& c : cases) {
        // Each text is loaded both directly and with a document type set, because the second way
        // goes through the rewritten private copy.
        for (bool withType : {false, true}) {
            folder_.write("in.xml", c.text);
            CXMLFile file;
            file.setName(folder_.file("in.xml").c_str());
            if (withType) file.SetDocType("<!DOCTYPE r SYSTEM \"r.dtd\">");
            // The result is ignored on purpose: refusing the file and loading it without the
            // entity's content are both acceptable. What counts is the text and the recorded
            // accesses.
            file.Load();
            if (file.getDocument()) {
                const std::string text = file.getSyntax().str();
                EXPECT_EQ(text.find("SECRET"), std::string::npos) << c.name;
                EXPECT_LT(text.size(), 10000u) << c.name;
            }
        }
    }
    // One time limit for all ten loads, five texts in two ways each.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 20.0);
    EXPECT_EQ(secret.count(), 0);
    EXPECT_EQ(listener.connections(), 0);
}

}  // namespace
