// The node tree: text forms byte for byte, values escaped and trimmed when set, types kept in range,
// the adders' refusals, look-ups by name, parent links, and loading from a parsed document.
#include "libs/xmldom/xml_node.h"

#include "platform/testing/platform_test.h"
#include "platform/xmldom/xmldom.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Exercises the node classes in memory, without files. Trees are built from nodes made with new,
// since a parent deletes what its lists hold, and the tests compare the text from getSyntax, the
// adders' return values, or the identity of the nodes found. Near the end a tree is filled from a
// parsed DOM document and written out again, which joins loading, escaping and layout in one
// check.
class XmlNodeTest : public PlatformTest {};

// The children go in through addElement, so their order here is their order in the text. The
// caller owns the result until it is added to a parent or put into a smart pointer.
CXMLElement* element(const char* name, std::initializer_list<CXMLNode*> children = {}) {
    auto* e = new CXMLElement(name);
    for (CXMLNode* child : children) e->addElement(child);
    return e;
}

TEST_F(XmlNodeTest, TextForms_AreWrittenByteForByte) {
    struct Case {
        const char* name;
        // A function rather than a finished node, so that a row's tree is made when the row runs
        // and freed right after it.
        std::function<std::unique_ptr<CXMLNode>()> build;
        const char* text;
    };
    // A text child is written inline. Another child is followed by a line break and gets one
    // before it only when it is first. So b and then t puts b on its own line, t at the start of
    // the next, and no indent before "</a>", since that depends on the last child being no text.
    const Case cases[] = {
        {"element without children", [] { return std::unique_ptr<CXMLNode>(element("a")); }, "<a></a>"},
        {"element with an empty children list",
         [] {
             auto e = std::make_unique<CXMLElement>("a");
             e->addElement(nullptr);  // creates the list, adds nothing
             return std::unique_ptr<CXMLNode>(std::move(e));
         },
         "<a></a>"},
        {"attributes and a text",
         [] {
             auto e = std::make_unique<CXMLElement>("a");
             e->addAttribute(new CXMLAttribute("x", "1"));
             // Each attribute has a blank before it and each but the last has one after it, which
             // makes two blanks between x and y.
             e->addAttribute(new CXMLAttribute("y", "2"));
             e->addElement(new CXMLText("t"));
             return std::unique_ptr<CXMLNode>(std::move(e));
         },
         "<a x = \"1\"  y = \"2\">t</a>"},
        {"element children",
         [] { return std::unique_ptr<CXMLNode>(element("a", {element("b", {new CXMLText("1")}), element("c")})); },
         "<a>\r\n\t<b>1</b>\r\n\t<c></c>\r\n</a>"},
        {"an element, then a text", [] { return std::unique_ptr<CXMLNode>(element("a", {element("b"), new CXMLText("t")})); },
         "<a>\r\n\t<b></b>\r\nt</a>"},
        {"a comment child at its line start",
         [] { return std::unique_ptr<CXMLNode>(element("a", {element("b", {new CXMLComment("c")})})); },
         "<a>\r\n\t<b>\r\n<!--c-->\r\n\t</b>\r\n</a>"},
        {"a text, then an element", [] { return std::unique_ptr<CXMLNode>(element("a", {new CXMLText("t"), element("b")})); },
         "<a>t\t<b></b>\r\n</a>"},
        {"attribute", [] { return std::make_unique<CXMLAttribute>("x", "1"); }, "x = \"1\""},
        {"plain node", [] { return std::make_unique<CXMLNode>("n", "v"); }, "n = \"v\""},
        {"comment", [] { return std::make_unique<CXMLComment>("note"); }, "<!--note-->"},
        {"document with a pre-comment",
         [] {
             auto d = std::make_unique<CXMLDocument>(element("r"));
             // The comment ends its own line, then comes the document's fixed line break, which
             // leaves a blank line before the root.
             d->addPreComment(new CXMLComment("c1"));
             return std::unique_ptr<CXMLNode>(std::move(d));
         },
         "<!--c1-->\r\n\r\n<r></r>\r\n"},
        {"document with a post-comment",
         [] {
             auto d = std::make_unique<CXMLDocument>(element("r"));
             // The root has no line break of its own, so the first trailing comment follows
             // directly behind "</r>".
             d->addPostComment(new CXMLComment("p"));
             return std::unique_ptr<CXMLNode>(std::move(d));
         },
         "\r\n<r></r><!--p-->\r\n\r\n"},
        {"document without a root", [] { return std::make_unique<CXMLDocument>(); }, "\r\n\r\n"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CXMLNode> node = c.build();
        EXPECT_EQ(node->getSyntax().str(), c.text) << c.name;
    }
    // The indent leads an element's lines.
    std::unique_ptr<CXMLElement> nested(element("a", {element("b")}));
    EXPECT_EQ(nested->getSyntax("\t\t").str(), "\t\t<a>\r\n\t\t\t<b></b>\r\n\t\t</a>");
}

TEST_F(XmlNodeTest, Values_AreEscapedAndTrimmedWhenSet_NamesOnlyTrimmed) {
    CXMLNode node;
    node.setValue("a<b & 'c'");
    // Within one call the "&" of a new entity is not escaped again: "<" gives "&lt;", not
    // "&amp;lt;".
    EXPECT_EQ(node.getValue().str(), "a&lt;b &amp; &apos;c&apos;");
    node.setValue("  \"q\" > p \t");
    EXPECT_EQ(node.getValue().str(), "&quot;q&quot; &gt; p");
    // Storing a value that was just read escapes it a second time, because setValue cannot tell
    // escaped text from plain text. Restore it first when copying between nodes.
    node.setValue(node.getValue());
    EXPECT_EQ(node.getValue().str(), "&amp;quot;q&amp;quot; &amp;gt; p") << "escaped once per set";
    node.setName("  a&b ");
    EXPECT_EQ(node.getName().str(), "a&b");

    // Restoring is a single pass: "&amp;lt;" becomes "&lt;" and stops there. An "&amp" without its
    // semicolon and the numeric "&#38;" stay as they are.
    EXPECT_EQ(XMLRestoreSpecialCharacters("&amp;lt; &quot;x&apos; &lt;&gt; &amp &#38;").str(), "&lt; \"x' <> &amp &#38;");
    EXPECT_EQ(XMLRestoreSpecialCharacters(node.XMLReplaceSpecialCharacters("<a href=\"x\">'&'</a>")).str(),
              "<a href=\"x\">'&'</a>");
}

TEST_F(XmlNodeTest, TextNodes_HoldTheirValuesAsText) {
    EXPECT_EQ(CXMLText(42).getValue().str(), "42");
    EXPECT_EQ(CXMLText(-7L).getValue().str(), "-7");
    // Floating-point values get six decimals, as printf's %f writes them.
    EXPECT_EQ(CXMLText(1.5).getValue().str(), "1.500000");
    EXPECT_EQ(CXMLText(true).getValue().str(), "true");
    EXPECT_EQ(CXMLText(false).getValue().str(), "false");
    // Text goes through the same escaping as other values.
    EXPECT_EQ(CXMLText("x & y").getValue().str(), "x &amp; y");
    EXPECT_EQ(CXMLText("x").getName().str(), "#Text");
    EXPECT_EQ(CXMLText().getType(), 3);
}

TEST_F(XmlNodeTest, Types_StayWithinOneToTwelve) {
    CXMLNode node;
    EXPECT_EQ(node.getType(), 3);
    // A type outside 1 to 12 is ignored without an error and the earlier one stays.
    for (int ignored : {0, 13, -1}) {
        node.setType(ignored);
        EXPECT_EQ(node.getType(), 3) << ignored;
    }
    node.setType(12);
    EXPECT_EQ(node.getType(), 12);
    EXPECT_EQ(CXMLAttribute().getType(), 2);
    EXPECT_EQ(CXMLComment().getType(), 8);
    EXPECT_EQ(CXMLElement().getType(), 1);
    EXPECT_EQ(CXMLDocument().getType(), 9);
}

TEST_F(XmlNodeTest, Adders_RefuseWhatTheyCannotHold_AndKeepOneEntryPerNode) {
    CXMLElement parent("p");
    // Both lists are null until the first add, so callers have to check before using them.
    EXPECT_EQ(parent.getElements(), nullptr);
    EXPECT_EQ(parent.getAttributes(), nullptr);
    auto* attribute = new CXMLAttribute("x", "1");
    // The attribute is refused and therefore still belongs to the test, which can hand it to
    // addAttribute below.
    EXPECT_EQ(parent.addElement(attribute), 0);
    ASSERT_NE(parent.getElements(), nullptr) << "the list exists after the first add";
    EXPECT_EQ(parent.getElements()->GetSize(), 0);
    EXPECT_EQ(parent.addAttribute(attribute), 1);
    // Adding a node again reports success without a second entry; two entries would make the
    // parent delete the node twice.
    EXPECT_EQ(parent.addAttribute(attribute), 1);
    EXPECT_EQ(parent.getAttributes()->GetSize(), 1);

    auto* child = new CXMLElement("c");
    EXPECT_EQ(parent.addElement(child), 1);
    EXPECT_EQ(parent.addElement(child), 1);
    EXPECT_EQ(parent.getElements()->GetSize(), 1);

    CXMLDocument document;
    auto* comment = new CXMLComment("c");
    EXPECT_EQ(document.addPreComment(nullptr), 0);
    // May live on the stack because the document refuses it; an accepted comment is deleted by the
    // document.
    CXMLComment notAComment("n");
    // The stored type decides, not the C++ class.
    notAComment.setType(1);
    EXPECT_EQ(document.addPreComment(&notAComment), 0);
    EXPECT_EQ(document.addPreComment(comment), 1);
    EXPECT_EQ(document.addPreComment(comment), 1);
    EXPECT_EQ(document.getSyntax().str(), "<!--c-->\r\n\r\n\r\n");
}

TEST_F(XmlNodeTest, Lookups_CompareNamesExactly) {
    std::unique_ptr<CXMLElement> a(element("a", {element("b"), element("B"), element("b"), new CXMLText("t")}));
    a->addAttribute(new CXMLAttribute("Name", "n"));
    // The look-up returns a new list that the caller must delete. The unique_ptr frees the list,
    // while the nodes in it still belong to a.
    std::unique_ptr<CXMLNodeList> bs(a->getElements("b"));
    ASSERT_NE(bs, nullptr);
    EXPECT_EQ(bs->GetSize(), 2);
    EXPECT_EQ(bs->GetAt(0), a->getElements()->GetAt(0));
    EXPECT_EQ(bs->GetAt(1), a->getElements()->GetAt(2));
    // No match gives null, not an empty list.
    EXPECT_EQ(a->getElements("c"), nullptr);
    EXPECT_EQ(a->getElement("B"), a->getElements()->GetAt(1));
    EXPECT_EQ(a->getElement("x"), nullptr);
    EXPECT_NE(a->getAttribute("Name"), nullptr);
    EXPECT_EQ(a->getAttribute("name"), nullptr);
    EXPECT_EQ(CXMLElement("e").getElements("b"), nullptr);
}

TEST_F(XmlNodeTest, ParentLinks_FollowTheParentsType) {
    CXMLElement parent("p");
    auto* child = new CXMLElement("c");
    auto* text = new CXMLText("t");
    auto* attribute = new CXMLAttribute("a", "1");
    parent.addElement(child);
    parent.addElement(text);
    parent.addAttribute(attribute);
    EXPECT_EQ(child->getParent(), &parent);
    EXPECT_EQ(attribute->getParent(), &parent);
    // The text is in the parent's list, yet it has no link back to it.
    EXPECT_EQ(text->getParent(), nullptr);

    CXMLDocument document;
    auto* root = new CXMLElement("r");
    document.setElement(root);
    // An element accepts an element as its parent; with a document as parent the link is null.
    EXPECT_EQ(root->getParent(), nullptr);
    // A document has no name of its own: reading and setting it both go to the root element.
    EXPECT_EQ(document.getName().str(), "r");
    document.setName("  s ");
    EXPECT_EQ(root->getName().str(), "s");

    CXMLAttribute other("o", "1");
    other.setParent(&parent);
    CXMLText plain("x");
    other.setParent(&plain);
    EXPECT_EQ(other.getParent(), nullptr) << "a parent of another type clears the link";
    other.setParent(&parent);
    other.setParent(nullptr);
    EXPECT_EQ(other.getParent(), &parent) << "null changes nothing";
}

TEST_F(XmlNodeTest, Load_FillsTheTreeFromAParsedDocument) {
    IXMLDOMDocument dom = IXMLDOMDocument::Create();
    // The parser resolves the entities, and the nodes escape the characters again when their
    // values are set, so "&amp;" appears once in the expected text. "<!-- inner -->" loses its
    // outer blanks, and the CDATA section and the processing instruction are left out without
    // failing the load.
    ASSERT_TRUE(dom.loadXML("<?xml version=\"1.0\"?><!--before--><r a=\"1 &amp; 2\" b=\"&lt;x&gt;\"><c>text &quot;q&quot;</c>"
                            "<!-- inner --><d/><![CDATA[skipped]]><?pi skipped?></r><!--after-->"));
    CXMLDocument document;
    ASSERT_EQ(document.Load(dom), 1);
    ASSERT_NE(document.getElement(), nullptr);
    EXPECT_EQ(document.getSyntax().str(),
              "<!--before-->\r\n\r\n<r a = \"1 &amp; 2\"  b = \"&lt;x&gt;\">\r\n\t<c>text &quot;q&quot;</c>\r\n<!--inner-->\r\n"
              "\t<d></d>\r\n</r><!--after-->\r\n\r\n");
    IXMLDOMNode none;
    EXPECT_EQ(CXMLElement().Load(none), 0);
    EXPECT_EQ(CXMLText().Load(none), 0);
    EXPECT_EQ(CXMLDocument().Load(none), 0);
}

TEST_F(XmlNodeTest, VariantToCString_GivesTextsAndNumbers) {
    CXMLNode node;
    _variant_t text(_bstr_t("caf\xE9"));
    // The variant holds wide characters; the result is back in cp1252, where e acute is the single
    // byte E9.
    EXPECT_EQ(node.VariantToCString(text).str(), "caf\xE9");
    EXPECT_EQ(node.VariantToCString(_variant_t(12)).str(), "12");
    _variant_t empty;
    empty.vt = VT_NULL;
    EXPECT_EQ(node.VariantToCString(empty).str(), "");
}

}  // namespace
