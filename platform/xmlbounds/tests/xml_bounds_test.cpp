// The bounds of received XML on its text: the attributes and bytes of a start tag, what markup
// that holds no start tag hides, the internal subset's values, the layouts and declared encodings
// a parser reads, and a text read in pieces as it streams.
#include "platform/xmlbounds/xml_bounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string Attributes(int count, const char* quote = "\"") {
    std::string out;
    for (int i = 0; i < count; ++i) out += " a" + std::to_string(i) + "=" + quote + quote;
    return out;
}

std::string Element(int attributes) { return "<a" + Attributes(attributes) + "/>"; }

struct Case {
    const char* what;
    std::string text;
    std::string reason;  // empty: within the bounds
    long line = 0;
    long column = 0;
};

const char kAttributes[] = "Excessive attributes in a start tag: more than 1000";
const char kLength[] = "Excessive length of a start tag: more than 1048576";
const char kSubset[] = "Excessive values in the document type declaration: more than 10000";

std::vector<Case> TextCases() {
    const std::string many = Attributes(1001);
    return {
        {"1000 attributes", "<r>" + Element(1000) + "</r>", ""},
        {"1001 attributes, the tag's place named", "<?xml version=\"1.0\"?>\n<r>\n  " + Element(1001) + "</r>", kAttributes, 3, 3},
        {"apostrophes count as quotes", "<r><a" + Attributes(1001, "'") + "/></r>", kAttributes, 1, 4},
        {"namespace declarations count", "<r" + [] {
             std::string s;
             for (int i = 0; i < 1001; ++i) s += " xmlns:p" + std::to_string(i) + "='u'";
             return s;
         }() + "/>", kAttributes, 1, 1},
        {"values hold the other quote, '>' and '<'", "<r>" + std::string("<a") + [] {
             std::string s;
             for (int i = 0; i < 1000; ++i) s += " b" + std::to_string(i) + "=\"'>'<\"";
             return s;
         }() + "/></r>", ""},
        {"each tag counted alone", "<r>" + Element(600) + Element(600) + "<b" + Attributes(600) + "></b></r>", ""},
        {"a '<' in a tag begins a new one", "<r><a" + Attributes(600) + " <b" + Attributes(600) + "/></r>", ""},
        {"a comment hides quotes and tags", "<r><!-- <a" + many + "/> -- - -><b/></r>", ""},
        {"CDATA hides them", "<r><![CDATA[<a" + many + "/> ] ]] ]>]]><b/></r>", ""},
        {"a processing instruction hides them", "<r><?pi <a" + many + "/> ? >?><b/></r>", ""},
        {"end tags have none", "<r></r" + many + ">", ""},
        {"a comment ends, the tag after it counts", "<r><!-- x --><b" + many + "/></r>", kAttributes, 1, 14},
        {"a start tag of 1 MiB", "<r><a v=\"" + std::string((size_t{1} << 20) - 9, 'x') + "\"/></r>", ""},
        {"a start tag of 1 MiB and a byte", "<r><a v=\"" + std::string((size_t{1} << 20) - 8, 'x') + "\"/></r>", kLength, 1, 4},
        {"long texts between tags", "<r>" + std::string(size_t{3} << 20, 'x') + "</r>", ""},
        {"the internal subset: 10000 values", "<!DOCTYPE r [<!ATTLIST a" + [] {
             std::string s;
             for (int i = 0; i < 10000; ++i) s += " x" + std::to_string(i) + " CDATA 'v'";
             return s;
         }() + ">]><r><a/></r>", ""},
        {"10001 defaulted attributes", "<!DOCTYPE r [<!ATTLIST a" + [] {
             std::string s;
             for (int i = 0; i < 10001; ++i) s += " x" + std::to_string(i) + " CDATA 'v'";
             return s;
         }() + ">]><r><a/></r>", kSubset, 1, 1},
        {"an entity's tag of many attributes", "<!DOCTYPE r [<!ENTITY e \"<a" + Attributes(10001, "'") + "/>\">]><r>&e;</r>", kSubset, 1, 1},
        {"character references for its quotes", "<!DOCTYPE r [<!ENTITY e '<a" + [] {
             std::string s;
             for (int i = 0; i < 5001; ++i) s += " x" + std::to_string(i) + "=&#34;&#34;";
             return s;
         }() + "/>'>]><r>&e;</r>", kSubset, 1, 1},
        {"a subset's comments hide quotes", "<!DOCTYPE r [<!-- " + std::string(20000, '\'') + " --><!ENTITY e 'x'>]><r/>", ""},
        {"a literal of the document type is no subset", "<!DOCTYPE r SYSTEM \"a[b\"><r" + Attributes(1000) + "/>", ""},
        {"after the subset, tags count again", "<!DOCTYPE r [<!ENTITY e 'x'>]><r" + Attributes(1001) + "/>", kAttributes, 1, 31},
    };
}

TEST(XmlBoundsTest, StartTagsAndTheSubsetOnTheirText_WholeAndInPieces) {
    for (const Case& c : TextCases()) {
        SCOPED_TRACE(c.what);
        xml_bounds::Breach breach;
        EXPECT_EQ(c.reason.empty(), xml_bounds::WithinBounds(c.text, false, &breach));
        EXPECT_EQ(c.reason, breach.reason);
        EXPECT_EQ(c.line, breach.line);
        EXPECT_EQ(c.column, breach.column);
        // Streamed in pieces of 1 to 7 bytes, the same answer at the same place.
        xml_bounds::StartTagScanner scanner;
        bool within = true;
        for (size_t at = 0, piece = 1; at < c.text.size() && within; at += piece, piece = piece % 7 + 1)
            within = scanner.Feed(c.text.data() + at, std::min(piece, c.text.size() - at));
        EXPECT_EQ(c.reason.empty(), within);
        EXPECT_EQ(c.reason, scanner.breach().reason);
        EXPECT_EQ(c.line, scanner.breach().line);
        EXPECT_FALSE(within && !scanner.Feed("<", 1)) << "a scanner past its bound takes no more";
    }
}

// UTF-16 in either byte order (with and without a byte order mark) and UCS-4 are read by their
// characters, as the parser reads them; the streaming reader learns the layout from the start.
std::string Wide(const std::string& text, int unit, bool bigEndian, bool mark) {
    std::string out;
    auto put = [&](unsigned long c) {
        for (int k = 0; k < unit; ++k) {
            const int shift = 8 * (bigEndian ? unit - 1 - k : k);
            out += static_cast<char>((c >> shift) & 0xFF);
        }
    };
    if (mark) put(0xFEFF);
    for (unsigned char c : text) put(c);
    return out;
}

TEST(XmlBoundsTest, WideLayoutsAreReadByTheirCharacters) {
    const struct {
        int unit;
        bool bigEndian;
        bool mark;
    } layouts[] = {{2, false, true}, {2, true, true}, {2, false, false}, {2, true, false}, {4, false, false}, {4, true, false}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(std::to_string(l.unit) + (l.bigEndian ? " big" : " little") + (l.mark ? " marked" : ""));
        for (int attributes : {1000, 1001}) {
            const std::string text = Wide("<?xml version=\"1.0\"?><r>" + Element(attributes) + "</r>", l.unit, l.bigEndian, l.mark);
            xml_bounds::Breach breach;
            EXPECT_EQ(attributes == 1000, xml_bounds::WithinBounds(text, false, &breach));
            const xml_bounds::Layout layout = xml_bounds::LayoutOf(text.substr(0, 64));
            EXPECT_EQ(l.unit, layout.unit);
            EXPECT_EQ(l.bigEndian, layout.bigEndian);
            EXPECT_TRUE(layout.plain);
            xml_bounds::StartTagScanner scanner(layout.unit, layout.bigEndian);
            EXPECT_EQ(attributes == 1000, scanner.Feed(text.data(), text.size()));
        }
    }
}

// A declared encoding that reads the bytes otherwise is read through it too: UTF-7 spells '<' and
// '"' in base64, which the bytes do not show; an EBCDIC text declares its code page in EBCDIC.
// Encodings whose first 128 codes are ASCII keep the byte layout; the streaming reader is told
// which do not.
TEST(XmlBoundsTest, ADeclaredEncodingIsReadAsTheParserReadsIt) {
    auto utf7 = [](int attributes) {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n<r>+ADw-a";
        for (int i = 0; i < attributes; ++i) s += " a" + std::to_string(i) + "=+ACIAIg-";
        return s + "/></r>";
    };
    xml_bounds::Breach breach;
    EXPECT_TRUE(xml_bounds::WithinBounds(utf7(1000), false, &breach));
    EXPECT_FALSE(xml_bounds::WithinBounds(utf7(1001), false, &breach));
    EXPECT_EQ(kAttributes, breach.reason);
    EXPECT_FALSE(xml_bounds::LayoutOf(utf7(1)).plain);
    // Told UTF-8 whatever it declares (as the parser is), a text is read by its bytes alone.
    EXPECT_TRUE(xml_bounds::WithinBounds(utf7(1001), true, &breach));

    // IBM037: the letters and signs these texts use.
    auto ebcdic = [](const std::string& text) {
        static const struct {
            char ascii;
            unsigned char code;
        } kCodes[] = {{'<', 0x4C}, {'?', 0x6F}, {'>', 0x6E}, {'/', 0x61}, {' ', 0x40}, {'=', 0x7E}, {'"', 0x7F}, {'.', 0x4B},
                      {'a', 0x81}, {'c', 0x83}, {'d', 0x84}, {'e', 0x85}, {'g', 0x87}, {'i', 0x89}, {'l', 0x93}, {'m', 0x94},
                      {'n', 0x95}, {'o', 0x96}, {'r', 0x99}, {'s', 0xA2}, {'v', 0xA5}, {'x', 0xA7}, {'B', 0xC2}, {'I', 0xC9},
                      {'M', 0xD4}, {'0', 0xF0}, {'1', 0xF1}, {'2', 0xF2}, {'3', 0xF3}, {'4', 0xF4}, {'5', 0xF5}, {'6', 0xF6},
                      {'7', 0xF7}, {'8', 0xF8}, {'9', 0xF9}};
        std::string out;
        for (char c : text) {
            char code = '?';
            for (const auto& k : kCodes)
                if (k.ascii == c) code = static_cast<char>(k.code);
            EXPECT_NE('?', code) << c;
            out += code;
        }
        return out;
    };
    auto ebcdicTag = [](int attributes) {
        std::string s = "<a";
        for (int i = 0; i < attributes; ++i) s += " a" + std::to_string(i % 10) + std::to_string(i / 10 % 10) + std::to_string(i / 100) + "=\"\"";
        return s + "/>";
    };
    EXPECT_TRUE(xml_bounds::WithinBounds(ebcdic("<?xml version=\"1.0\" encoding=\"IBM037\"?><r>" + ebcdicTag(1000) + "</r>"), false, &breach));
    EXPECT_FALSE(xml_bounds::WithinBounds(ebcdic("<?xml version=\"1.0\" encoding=\"IBM037\"?><r>" + ebcdicTag(1001) + "</r>"), false, &breach));
    EXPECT_EQ(kAttributes, breach.reason);
    EXPECT_FALSE(xml_bounds::LayoutOf(ebcdic("<?xml version=\"1.0\" encoding=\"IBM037\"?>")).plain);

    for (const char* plain : {"UTF-8", "utf8", "ISO-8859-1", "windows-1252", "US-ASCII", "UTF-16"})
        EXPECT_TRUE(xml_bounds::LayoutOf(std::string("<?xml version=\"1.0\" encoding=\"") + plain + "\"?><r/>").plain) << plain;
    for (const char* other : {"Shift_JIS", "ISO-2022-JP", "UCS-2", "IBM037"})
        EXPECT_FALSE(xml_bounds::LayoutOf(std::string("<?xml version=\"1.0\" encoding=\"") + other + "\"?><r/>").plain) << other;
    EXPECT_TRUE(xml_bounds::LayoutOf(Wide("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", 2, false, true)).plain);
    // An encoding nobody knows is read by its bytes (as the parser, which cannot switch, does).
    EXPECT_FALSE(xml_bounds::WithinBounds("<?xml version=\"1.0\" encoding=\"X-NONE\"?><r>" + Element(1001) + "</r>", false, &breach));
}

// A document read whole may hold 134,217,728 bytes (128 MiB) and 8,000,000 nodes: elements, their
// attributes, texts, comments, processing instructions and CDATA sections each count. The node
// past the bound is named by the place of its tag (a text by the tag before it); a document past
// the bytes, before anything is read. A received document of 200 MB held 1.5 GB in the parser's tree.
TEST(XmlBoundsTest, ADocumentHoldsAtMost128MiBAnd8000000Nodes) {
    std::string elements = "<r>";
    elements.reserve(32000010);
    for (int i = 0; i < 7999999; ++i) elements += "<a/>";
    xml_bounds::Breach breach;
    EXPECT_TRUE(xml_bounds::WithinBounds(elements + "</r>", false, &breach));
    EXPECT_FALSE(xml_bounds::WithinBounds(elements + "<a/></r>", false, &breach));
    EXPECT_EQ("Excessive nodes in a document: more than 8000000", breach.reason);
    EXPECT_EQ(1, breach.line);
    EXPECT_EQ(32000000, breach.column);
    // Read piece by piece (the workbook reader's way) nodes are not bounded unless asked.
    xml_bounds::StartTagScanner streamed;
    EXPECT_TRUE(streamed.Feed(elements.data(), elements.size()));

    // Each kind of node counts: five nodes and one of each kind more, on a bound of 5.
    const Case kinds[] = {
        {"at the bound (the line's end is a text)", "<r>\n<a/><a b=''/></r>", "", 0, 0},
        {"an element more", "<r>\n<a/><a b=''/><a/></r>", "Excessive nodes in a document: more than 5", 2, 14},
        {"an attribute more", "<r>\n<a/><a b='' c=''/></r>", "Excessive nodes in a document: more than 5", 2, 5},
        {"a text more", "<r>\n<a/><a b=''/>t</r>", "Excessive nodes in a document: more than 5", 2, 5},
        {"a comment more", "<r>\n<a/><a b=''/><!----></r>", "Excessive nodes in a document: more than 5", 2, 14},
        {"a processing instruction more", "<r>\n<a/><a b=''/><?p?></r>", "Excessive nodes in a document: more than 5", 2, 14},
        {"a CDATA section more", "<r>\n<a/><a b=''/><![CDATA[]]></r>", "Excessive nodes in a document: more than 5", 2, 14},
    };
    for (const Case& c : kinds) {
        SCOPED_TRACE(c.what);
        xml_bounds::StartTagScanner scanner;
        scanner.BoundNodes(5);
        EXPECT_EQ(c.reason.empty(), scanner.Feed(c.text.data(), c.text.size()));
        if (c.reason.empty()) continue;
        EXPECT_EQ(c.reason, scanner.breach().reason);
        EXPECT_EQ(c.line, scanner.breach().line);
        EXPECT_EQ(c.column, scanner.breach().column);
    }

    EXPECT_TRUE(xml_bounds::WithinDocumentSize(134217728, &breach));
    EXPECT_FALSE(xml_bounds::WithinDocumentSize(134217729, &breach));
    EXPECT_EQ("Excessive length of a document: more than 134217728", breach.reason);
    EXPECT_EQ(0, breach.line);
    std::string large = "<r>" + std::string(134217729 - 7, 'a') + "</r>";
    breach = {};
    EXPECT_FALSE(xml_bounds::WithinBounds(large, false, &breach));
    EXPECT_EQ("Excessive length of a document: more than 134217728", breach.reason);
    large.erase(3, 1);
    EXPECT_TRUE(xml_bounds::WithinBounds(large, false, &breach));
}

}  // namespace
