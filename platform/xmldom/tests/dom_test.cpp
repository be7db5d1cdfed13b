// Documents built, saved in a code page's encoding and read back; loading drops white-space text and
// keeps the declaration; the tree edits; XPath and tag-name lookups; malformed text reported.
#include "platform/xmldom/xmldom.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds, loads, edits, searches and saves documents through the DOM's handles and compares the
// outcome with expected text. Two helpers serve the tests: shapeOf turns a tree into one line,
// calling itself for children and textOf for values, so a single comparison covers names,
// attributes, texts and their order. Refused operations show as an HRESULT or as an empty handle,
// which tests as false. Several tests go on using a handle after its node has left the tree, which
// must keep working.
class DomTest : public PlatformTest {
protected:
    TempFolder folder_;
};

// A null value gets a text of its own, so a missing attribute cannot be mistaken for one with an
// empty value.
std::string textOf(const _variant_t& v) { return v.vt == VT_NULL ? std::string("<null>") : std::string(_bstr_t(v)); }

// A compact description of a tree: names, attributes and texts in document order.
std::string shapeOf(const IXMLDOMNode& node) {
    std::string out = node.nodeName();
    // Nodes other than elements give an empty handle here and skip the loop.
    if (IXMLDOMNamedNodeMap attrs = node.attributes()) {
        for (long i = 0; i < attrs.length(); ++i) out += " @" + attrs.item(i).nodeName() + "=" + textOf(attrs.item(i).nodeValue());
    }
    // Elements and the document have no value of their own, so they show only a name and children.
    // Text, comments and the like add theirs: an element b holding " x " becomes "b(#text= x )".
    if (node.nodeType() != NODE_ELEMENT && node.nodeType() != NODE_DOCUMENT) out += "=" + textOf(node.nodeValue());
    IXMLDOMNodeList children = node.childNodes();
    if (children.length() > 0) {
        out += "(";
        for (long i = 0; i < children.length(); ++i) out += (i ? "," : "") + shapeOf(children.item(i));
        out += ")";
    }
    return out;
}

TEST_F(DomTest, BuiltDocument_SavedInIso88591_ReadsBackEqual) {
    IXMLDOMDocument doc = IXMLDOMDocument::Create();
    // The declaration is an ordinary node in the tree, and its encoding decides which bytes save
    // writes.
    doc.appendChild(doc.createProcessingInstruction("xml", "version=\"1.0\" encoding=\"ISO-8859-1\""));
    IXMLDOMElement root = doc.createElement("Model");
    doc.appendChild(root);
    root.setAttribute("Name", "caf\xE9");   // e acute: in the encoding
    // The strings hold Windows-1252 bytes, where 0x80 is the euro sign. The space also ends the
    // escape: without it the 5 would be read as a further hex digit.
    root.setAttribute("Price", "\x80 5");   // the euro sign: not in ISO-8859-1
    root.setAttribute("Count", 42);
    IXMLDOMElement child = doc.createElement("Note");
    // These characters have a meaning in markup, so they come back unchanged only if save escapes
    // them.
    child.appendChild(doc.createTextNode("a < b & \"c\""));
    root.appendChild(child);
    root.appendChild(doc.createComment(" kept "));
    root.appendChild(doc.createCDATASection("x]y"));
    std::string path = folder_.file("model.xml");
    ASSERT_EQ(doc.save(path.c_str()), S_OK);

    std::string bytes = folder_.read("model.xml");
    // Searching backwards from position 0 can match only at the very start, so 0 means that the
    // file begins with the declaration.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 0), 0u) << bytes;
    EXPECT_NE(bytes.find("caf\xE9"), std::string::npos) << "one byte per character of the encoding";
    // 8364 is the decimal form of U+20AC, the euro sign.
    EXPECT_NE(bytes.find("&#8364;"), std::string::npos) << "a character outside it as a reference";

    IXMLDOMDocument back = IXMLDOMDocument::Create();
    ASSERT_TRUE(back.load(path.c_str())) << back.parseError().reason();
    // One comparison covers the declaration, attributes, escaped text, comment and CDATA section.
    EXPECT_EQ(shapeOf(back), shapeOf(doc));
    EXPECT_EQ(textOf(back.documentElement().getAttribute("Price")), "\x80 5");
    EXPECT_EQ(back.firstChild().nodeName(), "xml");
    EXPECT_EQ(back.firstChild().nodeType(), NODE_PROCESSING_INSTRUCTION);
}

TEST_F(DomTest, LoadXML_KeepsTheDeclaredEncodingForSaving) {
    IXMLDOMDocument doc = IXMLDOMDocument::Create();
    ASSERT_TRUE(doc.loadXML("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?> \r\n <BRVL> \r\n </BRVL>"));
    doc.documentElement().setAttribute("Sign", "\x80");  // the euro sign exists in ISO-8859-15 (0xA4)
    ASSERT_EQ(doc.save(folder_.file("out.xml").c_str()), S_OK);
    std::string bytes = folder_.read("out.xml");
    EXPECT_NE(bytes.find("encoding=\"ISO-8859-15\""), std::string::npos);
    // The byte 0x80 in memory becomes 0xA4 in the file: the character is converted, neither copied
    // as a byte nor written as a reference.
    EXPECT_NE(bytes.find("Sign=\"\xA4\""), std::string::npos) << bytes;

    IXMLDOMDocument unknown = IXMLDOMDocument::Create();
    ASSERT_TRUE(unknown.loadXML("<?xml version=\"1.0\" encoding=\"X-NO-SUCH\"?><a/>"));
    // An encoding that is not known does not hinder loading, only saving. The old content shows
    // that the failure comes before the target file is touched.
    folder_.write("keep.xml", "old");
    EXPECT_EQ(unknown.save(folder_.file("keep.xml").c_str()), E_FAIL);
    EXPECT_EQ(folder_.read("keep.xml"), "old") << "nothing written";
}

TEST_F(DomTest, Loading_DropsWhiteSpaceTextUnlessPreserved) {
    IXMLDOMDocument doc = IXMLDOMDocument::Create();
    ASSERT_TRUE(doc.loadXML("<a>\n  <b> x </b>\n  <c xml:space=\"preserve\">  </c>\n  <d>  </d>\n</a>"));
    // The text " x " keeps its outer spaces because it is not white space alone. The two spaces in
    // c survive through xml:space, while those in d are dropped, leaving it without children.
    EXPECT_EQ(shapeOf(doc.documentElement()), "a(b(#text= x ),c @xml:space=preserve(#text=  ),d)");
}

TEST_F(DomTest, MalformedText_GivesTheParseError) {
    struct Case {
        const char* text;
        long line;
    };
    const Case cases[] = {
        {"<a>\n<b>\n</a>", 3},
        {"<a x='1' x='2'/>", 1},
        {"", 1},
        {"<a>&undefined;</a>", 1},
        {"<a/><b/>", 1},
    };
    for (const Case& c : cases) {
        IXMLDOMDocument doc = IXMLDOMDocument::Create();
        EXPECT_FALSE(doc.loadXML(c.text)) << c.text;
        IXMLDOMParseError error = doc.parseError();
        EXPECT_NE(error.errorCode(), 0) << c.text;
        EXPECT_EQ(error.line(), c.line) << c.text;
        EXPECT_FALSE(error.reason().empty()) << c.text;
        EXPECT_FALSE(doc.documentElement()) << "an empty document after a failed load";
    }
    IXMLDOMDocument missing = IXMLDOMDocument::Create();
    EXPECT_FALSE(missing.load(folder_.file("none.xml").c_str()));
    // A file that cannot be opened reports a system code in the same place where parse errors are
    // given.
    EXPECT_EQ(missing.parseError().errorCode(), E_ACCESSDENIED);
}

TEST_F(DomTest, TreeEdits_MoveNodesAndRefuseWhatWouldBreakTheTree) {
    IXMLDOMDocument doc = IXMLDOMDocument::Create();
    ASSERT_TRUE(doc.loadXML("<r><a/><b/><c/></r>"));
    IXMLDOMElement r = doc.documentElement();
    IXMLDOMNode a = r.firstChild();
    IXMLDOMNode c = r.lastChild();
    // The node is already in the tree, so inserting it moves it: a,b,c becomes c,a,b with no
    // second c. The call returns the node inserted.
    EXPECT_EQ(r.insertBefore(c, a), c);
    EXPECT_EQ(shapeOf(r), "r(c,a,b)");
    IXMLDOMNode removed = r.removeChild(a);
    EXPECT_EQ(removed, a);
    EXPECT_FALSE(a.parentNode());
    EXPECT_EQ(a.nodeName(), "a") << "a removed node stays usable";
    IXMLDOMNode b = r.lastChild();
    // The new node comes first and the old one second, and the old one is returned. The children
    // were c,b, so they are now c,a.
    EXPECT_EQ(r.replaceChild(a, b), b);
    EXPECT_EQ(shapeOf(r), "r(c,a)");
    // a is a child of r at this point, so this would close a circle. An empty handle is returned
    // and the tree stays as it was, as the clones below confirm.
    EXPECT_FALSE(a.appendChild(r)) << "a node into its own descendant";
    EXPECT_FALSE(doc.appendChild(doc.createElement("second"))) << "a second root";
    EXPECT_FALSE(doc.appendChild(doc.createTextNode("x"))) << "text beside the root";
    IXMLDOMNode deep = r.cloneNode(true);
    IXMLDOMNode shallow = r.cloneNode(false);
    EXPECT_EQ(shapeOf(deep), "r(c,a)");
    EXPECT_EQ(shapeOf(shallow), "r");
    // Setting the text replaces all children with a single text node.
    EXPECT_TRUE(r.put_text("plain") == S_OK);
    EXPECT_EQ(shapeOf(r), "r(#text=plain)");
    EXPECT_EQ(c.nodeName(), "c") << "a child dropped by put_text stays usable";

    IXMLDOMDocument other = IXMLDOMDocument::Create();
    ASSERT_TRUE(other.loadXML("<o><p k='v'>t</p></o>"));
    // A node of another document is copied together with its attributes and children. The handle
    // returned is that of the copy, and the source tree keeps its own.
    IXMLDOMNode copied = r.appendChild(other.documentElement().firstChild());
    ASSERT_TRUE(copied);
    EXPECT_EQ(shapeOf(r), "r(#text=plain,p @k=v(#text=t))");
    EXPECT_EQ(shapeOf(other), "#document(o(p @k=v(#text=t)))") << "copied, not moved";

    // Handles into a replaced content stay usable.
    ASSERT_TRUE(doc.loadXML("<fresh/>"));
    // The second load replaced the tree to which r belonged, yet the old handle must still answer.
    EXPECT_EQ(r.nodeName(), "r");
    EXPECT_EQ(doc.documentElement().nodeName(), "fresh");
}

TEST_F(DomTest, Attributes_ByNameAndInTheirMap) {
    IXMLDOMDocument doc = IXMLDOMDocument::Create();
    ASSERT_TRUE(doc.loadXML("<a xmlns:p='urn:p' one='1' p:two='2'/>"));
    IXMLDOMElement a = doc.documentElement();
    EXPECT_EQ(textOf(a.getAttribute("one")), "1");
    EXPECT_EQ(textOf(a.getAttribute("p:two")), "2");
    EXPECT_EQ(textOf(a.getAttribute("xmlns:p")), "urn:p");
    EXPECT_EQ(textOf(a.getAttribute("none")), "<null>");
    IXMLDOMNamedNodeMap map = a.attributes();
    // The namespace declaration counts as an attribute and comes first, as the next check shows.
    ASSERT_EQ(map.length(), 3);
    EXPECT_EQ(map.item(0).nodeName(), "xmlns:p");
    EXPECT_EQ(textOf(map.getNamedItem("one").nodeValue()), "1");
    // The valid indexes are 0 to 2; one past the end gives an empty handle.
    EXPECT_FALSE(map.item(3));
    EXPECT_EQ(a.removeAttribute("one"), S_OK);
    // Removing what is no longer there is not an error, but it is told apart from a real removal.
    EXPECT_EQ(a.removeAttribute("one"), S_FALSE);
    // A name with a space, like one starting with a digit below, could not be written as XML, so
    // it is refused before it enters the tree.
    EXPECT_EQ(a.setAttribute("bad name", "x"), E_INVALIDARG);
    EXPECT_FALSE(doc.createElement("1x"));
    IXMLDOMNode text = doc.createTextNode("t");
    EXPECT_FALSE(text.attributes()) << "only elements have attributes";
}

TEST_F(DomTest, Lookups_ByTagNameAndXPath) {
    IXMLDOMDocument doc = IXMLDOMDocument::Create();
    ASSERT_TRUE(doc.loadXML("<BRVL><Process><ProcessName Name='P1'/><Connectors>"
                            "<Connector><Source><SourceName Name='Task A'/></Source></Connector>"
                            "<Connector><Source><SourceName Name='task b'/></Source></Connector>"
                            "</Connectors></Process><Process/></BRVL>"));
    IXMLDOMNodeList processes = doc.getElementsByTagName("Process");
    ASSERT_EQ(processes.length(), 2);
    // One BRVL, two Process, one ProcessName, one Connectors and two each of Connector, Source and
    // SourceName make 11.
    EXPECT_EQ(doc.getElementsByTagName("*").length(), 11) << "the root element counts for the document";
    // List items are plain nodes, so they are converted to elements before this call. The search
    // then covers only what lies below the first Process.
    EXPECT_EQ(IXMLDOMElement(processes.item(0)).getElementsByTagName("SourceName").length(), 2);

    EXPECT_EQ(doc.setProperty("SelectionLanguage", "XPath"), S_OK);
    EXPECT_EQ(textOf(doc.getProperty("SelectionLanguage")), "XPath");
    EXPECT_EQ(doc.setProperty("SelectionLanguage", "Lisp"), E_INVALIDARG);
    IXMLDOMNode process = processes.item(0);
    EXPECT_EQ(process.selectNodes("Connectors/Connector").length(), 2);
    IXMLDOMNode name = process.selectSingleNode("ProcessName/@Name");
    ASSERT_TRUE(name);
    EXPECT_EQ(name.nodeType(), NODE_ATTRIBUTE);
    EXPECT_EQ(textOf(name.nodeValue()), "P1");
    // translate turns capitals into small letters, so names are compared without regard to case:
    // "Task A" becomes "task a" and fails, while "task b" matches. The path starts at the process
    // on which the call is made.
    IXMLDOMNodeList matches = process.selectNodes(
        "(Connectors/Connector)[(Source/SourceName/@Name) [translate(.,\"ABCDEFGHIJKLMNOPQRSTUVWXYZ\", "
        "\"abcdefghijklmnopqrstuvwxyz\") = \"task b\"]]");
    ASSERT_EQ(matches.length(), 1);
    EXPECT_EQ(textOf(IXMLDOMElement(matches.item(0).selectSingleNode("Source/SourceName")).getAttribute("Name")), "task b");
    EXPECT_EQ(process.selectNodes("Nothing").length(), 0);
    // An expression that cannot be used gives an empty handle, unlike one that finds nothing,
    // which gives a list of length 0. The next one parses but yields a number.
    EXPECT_FALSE(process.selectNodes("((")) << "an expression that does not parse";
    EXPECT_FALSE(process.selectNodes("count(*)")) << "not a node-set";
    EXPECT_FALSE(process.selectSingleNode("Nothing"));
}

}  // namespace
