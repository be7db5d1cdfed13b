// Bounds of received XML that its parser cannot keep at a cost in proportion to the text: libxml2
// compares each attribute of a start tag with all earlier ones (and a tag's defaulted attributes,
// and the tags of an entity's text, likewise), so one element of tens of thousands of attributes
// holds a reader for seconds. The start tags are checked on the document's bytes before the parser
// sees them: every reader of received XML passes its text through here, whole or as it streams.
//
// A start tag may hold kMostAttributes attributes (namespace declarations included) and
// kMostStartTagBytes bytes; the document type's internal subset kMostSubsetValues quoted values,
// '=' and character references inside them together (its defaulted attributes and the tags of
// its entities' texts). Comments, CDATA sections and processing instructions are passed over; the
// characters are read as the parser will read them (UTF-8 and the single-byte sets, UTF-16 and
// UCS-4 by their start, any other declared encoding through iconv as well as byte by byte).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace xml_bounds {

constexpr size_t kMostAttributes = 1000;
constexpr size_t kMostStartTagBytes = size_t{1} << 20;
constexpr size_t kMostSubsetValues = 10000;

// A document read whole (WithinBounds) may hold kMostDocumentBytes bytes and kMostDocumentNodes
// nodes, counted as the scanner counts them. The parser's tree takes some seven times a document's
// bytes, and some 150 bytes a node however short its text: a process XML document of 200 MB held
// 1.5 GB. The documents the suite writes and reads (process XML of an organisation, model files,
// schemas) come to tens of MB at some 20 bytes a node; the bounds lie well above that (the node
// bound above what a document of the byte bound holds at that rate).
constexpr size_t kMostDocumentBytes = size_t{128} << 20;
constexpr size_t kMostDocumentNodes = 8000000;

// Where and how a bound was passed: the line (from 1) and column of the start tag or document
// type, and the parser's kind of message ("Excessive attributes in a start tag: more than 1000").
struct Breach {
    long line = 0;
    long column = 0;
    std::string reason;
};

// A document read piece by piece: Feed each piece in order; false once a bound is passed (the
// breach then says where), and for every piece after.
class StartTagScanner {
public:
    // `unit`: 1 for bytes, 2 for UTF-16, 4 for UCS-4, in the byte order given.
    explicit StartTagScanner(int unit = 1, bool bigEndian = false);
    // Refuses the node past `most` as well (none unless set).
    void BoundNodes(size_t most) { mostNodes_ = most; }
    bool Feed(const char* bytes, size_t size);
    bool passed() const { return passed_; }
    const Breach& breach() const { return breach_; }

    // The nodes the text fed so far makes, as a parser makes them (a streaming parser may make
    // them far ahead of the node it gives): elements, their attributes, texts (whitespace too),
    // comments, processing instructions (the XML declaration is none) and CDATA sections.
    struct Nodes {
        size_t elements = 0, attributes = 0, texts = 0, comments = 0, instructions = 0, sections = 0;
    };
    const Nodes& nodes() const { return nodes_; }

private:
    void Take(unsigned long c);
    void Text();
    void Count(size_t& kind);
    void Pass(const char* what, size_t most);
    void StartTag(unsigned long c);
    // Bytes of a start tag from `i` up to its next quote, end or '<' (taken by Take); the index of
    // the last byte taken.
    size_t InsideStartTag(const char* bytes, size_t i, size_t size);
    void Subset(unsigned long c);

    enum class State {
        content, lessThan, bang, comment, cdata, pi, endTag, startTag, doctype, subset, subsetLiteral,
        subsetComment, subsetPi
    };
    int unit_;
    bool bigEndian_;
    char pending_[4] = {};
    int pendingCount_ = 0;
    bool passed_ = false;
    Breach breach_;
    State state_ = State::content;
    unsigned long quote_ = 0;  // the quote a value or literal began with; 0 outside one
    std::string bang_;         // what follows "<!", until it says what it opens
    int run_ = 0;              // dashes, brackets or a question mark just read (the ends of comments and sections)
    bool ampersand_ = false;   // "&" just read in a literal (a character reference follows "&#")
    size_t attributes_ = 0;
    size_t tagUnits_ = 0;
    size_t subsetValues_ = 0;
    Nodes nodes_;
    size_t counted_ = 0;
    size_t mostNodes_ = 0;
    bool inText_ = false;  // a text has begun since the last markup
    bool begun_ = false;   // markup has been read (the XML declaration comes before any)
    long line_ = 1, column_ = 0;
    long tagLine_ = 1, tagColumn_ = 0;
};

// A document whole: the layout its start gives, and an encoding its declaration names that
// differs from it, read through iconv too; also its bytes and its nodes against the bounds of a
// document. True when within the bounds; false with the breach.
// `utf8`: the text is UTF-8 whatever it declares (the parser is told to ignore the declaration).
bool WithinBounds(std::string_view document, bool utf8, Breach* breach);
// A document of that many bytes against kMostDocumentBytes, before it is read (the breach names no
// place in it).
bool WithinDocumentSize(unsigned long long bytes, Breach* breach);

// How a document read as it streams lays its characters out, from its first bytes (at least 4
// where it has them, its declaration where it has one): the unit and byte order, and whether any
// declared encoding keeps that layout (else only WithinBounds reads it right).
struct Layout {
    int unit = 1;
    bool bigEndian = false;
    bool plain = true;
};
Layout LayoutOf(std::string_view start);

}  // namespace xml_bounds
