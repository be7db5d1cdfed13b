// The start tags of received XML against their bounds, on the text's characters as the parser will
// read them. A small state machine over the characters: markup that holds no start tag (comments,
// CDATA sections, processing instructions, end tags) is passed over to its end; a start tag's
// quoted values are counted (each attribute has one, and a quote is the one thing that can hide
// a '>' in it); the document type's internal subset counts the values, '=' and character
// references of its literals (what its entities' tags and its defaulted attributes are made of).
#include "platform/xmlbounds/xml_bounds.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

namespace xml_bounds {

namespace {

bool IsQuote(unsigned long c) { return c == '"' || c == '\''; }

}  // namespace

StartTagScanner::StartTagScanner(int unit, bool bigEndian) : unit_(unit == 2 || unit == 4 ? unit : 1), bigEndian_(bigEndian) {}

bool StartTagScanner::Feed(const char* bytes, size_t size) {
    if (passed_) return false;
    if (unit_ == 1) {
        for (size_t i = 0; i < size && !passed_; ++i) {
            // Text between tags, the bulk of most documents, is passed over at once.
            if (state_ == State::content) {
                const char* at = static_cast<const char*>(std::memchr(bytes + i, '<', size - i));
                const size_t end = at ? static_cast<size_t>(at - bytes) : size;
                if (end > i) {
                    Text();
                    if (passed_) return false;
                }
                for (size_t k = i; k < end; ++k) {
                    if (bytes[k] == '\n') {
                        ++line_;
                        column_ = 0;
                    } else {
                        ++column_;
                    }
                }
                if (!at) return true;
                i = end;
            }
            if (state_ == State::startTag) {
                i = InsideStartTag(bytes, i, size);
                continue;
            }
            Take(static_cast<unsigned char>(bytes[i]));
        }
        return !passed_;
    }
    for (size_t i = 0; i < size && !passed_; ++i) {
        pending_[pendingCount_++] = bytes[i];
        if (pendingCount_ < unit_) continue;
        unsigned long c = 0;
        for (int k = 0; k < unit_; ++k) c = (c << 8) | static_cast<unsigned char>(pending_[bigEndian_ ? k : unit_ - 1 - k]);
        pendingCount_ = 0;
        Take(c);
    }
    return !passed_;
}

void StartTagScanner::Pass(const char* what, size_t most) {
    passed_ = true;
    breach_.line = tagLine_;
    breach_.column = tagColumn_;
    breach_.reason = std::string(what) + std::to_string(most);
}

// A text is a node inside the root element only (before it, a byte order mark or white space).
void StartTagScanner::Text() {
    if (!inText_ && nodes_.elements > 0) Count(nodes_.texts);
    inText_ = true;
}

void StartTagScanner::Count(size_t& kind) {
    ++kind;
    if (++counted_ > mostNodes_ && mostNodes_ != 0 && !passed_) Pass("Excessive nodes in a document: more than ", mostNodes_);
}

void StartTagScanner::Take(unsigned long c) {
    if (c == '\n') {
        ++line_;
        column_ = 0;
    } else {
        ++column_;
    }
    switch (state_) {
    case State::content:
        if (c == '<') {
            state_ = State::lessThan;
            tagLine_ = line_;
            tagColumn_ = column_;
        } else {
            Text();
        }
        return;
    case State::lessThan:
        inText_ = false;
        if (c == '!') {
            state_ = State::bang;
            bang_.clear();
        } else if (c == '?') {
            state_ = State::pi;
            run_ = 0;
            if (begun_) Count(nodes_.instructions);
        } else if (c == '/') {
            state_ = State::endTag;
        } else {
            state_ = State::startTag;
            attributes_ = 0;
            tagUnits_ = 1;
            quote_ = 0;
            Count(nodes_.elements);
            if (!passed_) StartTag(c);
        }
        begun_ = true;
        return;
    case State::bang:
        // "<!--" opens a comment, "<![" a CDATA section; anything else is a declaration (the
        // document type), read to its end with its literals and internal subset.
        bang_ += static_cast<char>(c < 0x80 ? c : '?');
        if (bang_ == "-") return;
        run_ = 0;
        if (bang_ == "--") {
            state_ = State::comment;
            Count(nodes_.comments);
        } else if (bang_ == "[") {
            state_ = State::cdata;
            Count(nodes_.sections);
        } else {
            state_ = State::doctype;
            subsetValues_ = 0;
            quote_ = IsQuote(c) ? c : 0;
        }
        return;
    case State::comment:
    case State::subsetComment:
        if (c == '-') {
            ++run_;
        } else {
            if (c == '>' && run_ >= 2) state_ = state_ == State::comment ? State::content : State::subset;
            run_ = 0;
        }
        return;
    case State::cdata:
        if (c == ']') {
            ++run_;
        } else {
            if (c == '>' && run_ >= 2) state_ = State::content;
            run_ = 0;
        }
        return;
    case State::pi:
    case State::subsetPi:
        if (c == '>' && run_ == 1) state_ = state_ == State::pi ? State::content : State::subset;
        run_ = c == '?' ? 1 : 0;
        return;
    case State::endTag:
        if (c == '>') state_ = State::content;
        return;
    case State::startTag: StartTag(c); return;
    case State::doctype:
        if (quote_) {
            if (c == quote_) quote_ = 0;
        } else if (IsQuote(c)) {
            quote_ = c;
        } else if (c == '[') {
            state_ = State::subset;
            bang_.clear();
        } else if (c == '>') {
            state_ = State::content;
        }
        return;
    case State::subset:
    case State::subsetLiteral: Subset(c); return;
    }
}

size_t StartTagScanner::InsideStartTag(const char* bytes, size_t i, size_t size) {
    // StartTag's steps over a run of bytes: most of an attribute-heavy text lies inside tags.
    for (; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n') {
            ++line_;
            column_ = 0;
        } else {
            ++column_;
        }
        if (quote_ ? c != quote_ : (c != '"' && c != '\'' && c != '>' && c != '<')) {
            if (++tagUnits_ > kMostStartTagBytes) break;
            continue;
        }
        --column_;  // Take counts it
        Take(c);
        return i;
    }
    if (i < size) {
        Pass("Excessive length of a start tag: more than ", kMostStartTagBytes);
        return i;
    }
    return size - 1;
}

void StartTagScanner::StartTag(unsigned long c) {
    if (++tagUnits_ * static_cast<size_t>(unit_) > kMostStartTagBytes) {
        Pass("Excessive length of a start tag: more than ", kMostStartTagBytes);
        return;
    }
    if (quote_) {
        if (c == quote_) quote_ = 0;
        return;
    }
    if (IsQuote(c)) {
        quote_ = c;
        Count(nodes_.attributes);
        if (++attributes_ > kMostAttributes) Pass("Excessive attributes in a start tag: more than ", kMostAttributes);
    } else if (c == '>') {
        state_ = State::content;
    } else if (c == '<') {
        // The parser gives the tag up here and reads a new one from this '<'.
        state_ = State::lessThan;
        tagLine_ = line_;
        tagColumn_ = column_;
    }
}

void StartTagScanner::Subset(unsigned long c) {
    auto count = [&] {
        if (++subsetValues_ > kMostSubsetValues) Pass("Excessive values in the document type declaration: more than ", kMostSubsetValues);
    };
    if (state_ == State::subsetLiteral) {
        // Inside a literal: the other quote, '=' and character references are what the values and
        // attributes of the declarations and tags it stands for are made of.
        if (c == quote_) {
            state_ = State::subset;
        } else if (IsQuote(c) || c == '=' || (ampersand_ && c == '#')) {
            count();
        }
        ampersand_ = c == '&';
        return;
    }
    // "<!--" and "<?" open a comment or a processing instruction, whose quotes are no literals.
    if (!bang_.empty() || c == '<') {
        bang_ += static_cast<char>(c < 0x80 ? c : '?');
        if (bang_ == "<!--") {
            state_ = State::subsetComment;
            run_ = 0;
            bang_.clear();
            return;
        }
        if (bang_ == "<?") {
            state_ = State::subsetPi;
            run_ = 0;
            bang_.clear();
            return;
        }
        if (std::string_view("<!--").substr(0, bang_.size()) == bang_) return;
        bang_.clear();
    }
    if (IsQuote(c)) {
        state_ = State::subsetLiteral;
        quote_ = c;
        ampersand_ = false;
        count();
    } else if (c == ']') {
        state_ = State::doctype;
        quote_ = 0;
    }
}

namespace {

// The parser's first guess at the layout, from the first four bytes (as libxml2 makes it).
struct Start {
    int unit = 1;
    bool bigEndian = false;
    bool ebcdic = false;
};

Start StartOf(std::string_view text) {
    auto at = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0x100u; };
    auto is = [&](unsigned a, unsigned b, unsigned c, unsigned d) { return at(0) == a && at(1) == b && at(2) == c && at(3) == d; };
    if (is(0x00, 0x00, 0x00, 0x3C)) return {4, true, false};
    if (is(0x3C, 0x00, 0x00, 0x00)) return {4, false, false};
    if (is(0x4C, 0x6F, 0xA7, 0x94)) return {1, false, true};
    if (is(0x00, 0x3C, 0x00, 0x3F)) return {2, true, false};
    if (is(0x3C, 0x00, 0x3F, 0x00)) return {2, false, false};
    if (at(0) == 0xFE && at(1) == 0xFF) return {2, true, false};
    if (at(0) == 0xFF && at(1) == 0xFE) return {2, false, false};
    return {};
}

// The text's first characters as ASCII (others as '?'), read in its layout.
std::string Characters(std::string_view text, const Start& start, size_t most) {
    std::string out;
    const size_t unit = static_cast<size_t>(start.unit);
    for (size_t i = 0; i + unit <= text.size() && out.size() < most; i += unit) {
        unsigned long c = 0;
        for (size_t k = 0; k < unit; ++k) c = (c << 8) | static_cast<unsigned char>(text[i + (start.bigEndian ? k : unit - 1 - k)]);
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

// The encoding the declaration at the start of `head` names, and where the declaration ends (in
// characters, a byte order mark included); empty when it names none.
std::string DeclaredEncoding(std::string head, size_t* end) {
    *end = 0;
    // A byte order mark, read as characters that are no ASCII.
    const size_t mark = std::min(head.find_first_not_of('?'), size_t{3});
    head.erase(0, mark);
    if (head.rfind("<?xml", 0) != 0) return std::string();
    const size_t close = head.find("?>");
    if (close == std::string::npos) return std::string();
    *end = mark + close + 2;
    const std::string declaration = head.substr(0, close);
    size_t at = declaration.find("encoding");
    if (at == std::string::npos) return std::string();
    at = declaration.find_first_of("\"'", at);
    if (at == std::string::npos) return std::string();
    const size_t last = declaration.find(declaration[at], at + 1);
    if (last == std::string::npos) return std::string();
    return declaration.substr(at + 1, last - at - 1);
}

std::string Folded(const std::string& name) {
    std::string out;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c))) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Whether the parser, switching to the declared encoding, still reads the layout its start gave:
// byte sets whose first 128 codes are ASCII, or the same width of Unicode. (A byte text declared
// UTF-16 keeps its bytes: the parser refuses the label.)
bool KeepsLayout(const std::string& declared, const Start& start) {
    const std::string name = Folded(declared);
    auto begins = [&](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    if (start.ebcdic) return false;
    if (start.unit == 2) return begins("UTF16") || begins("UCS2") || name == "UNICODE";
    if (start.unit == 4) return begins("UCS4") || begins("UTF32") || begins("ISO10646UCS4");
    return name == "UTF16" || begins("UTF8") || begins("ASCII") || begins("USASCII") || begins("ISO8859") ||
           begins("ISOLATIN") || begins("LATIN") || begins("WINDOWS125") || begins("CP125") || begins("KOI8");
}

// The text turned from `encoding` into UTF-8 as far as it converts (where the parser stops too),
// fed to `take` piece by piece until it answers false. False when the encoding is unknown (nor can
// the parser read it: it reads the bytes).
template <typename Take>
bool Convert(std::string_view text, const std::string& encoding, const Take& take) {
    iconv_t convert = iconv_open("UTF-8", encoding.c_str());
    if (convert == reinterpret_cast<iconv_t>(-1)) return false;
    char* in = const_cast<char*>(text.data());
    size_t left = text.size();
    char buffer[65536];
    for (;;) {
        char* out = buffer;
        size_t room = sizeof buffer;
        const size_t result = iconv(convert, &in, &left, &out, &room);
        if (!take(buffer, static_cast<size_t>(out - buffer))) break;
        if (result != static_cast<size_t>(-1) || errno != E2BIG) break;
    }
    iconv_close(convert);
    return true;
}

}  // namespace

Layout LayoutOf(std::string_view start) {
    const Start s = StartOf(start);
    size_t end = 0;
    const std::string declared = s.ebcdic ? std::string() : DeclaredEncoding(Characters(start, s, 1024), &end);
    return Layout{s.unit, s.bigEndian, !s.ebcdic && (declared.empty() || KeepsLayout(declared, s))};
}

bool WithinDocumentSize(unsigned long long bytes, Breach* breach) {
    if (bytes <= kMostDocumentBytes) return true;
    if (breach) *breach = Breach{0, 0, "Excessive length of a document: more than " + std::to_string(kMostDocumentBytes)};
    return false;
}

bool WithinBounds(std::string_view document, bool utf8, Breach* breach) {
    if (!WithinDocumentSize(document.size(), breach)) return false;
    const Start start = utf8 ? Start{} : StartOf(document);
    StartTagScanner scanner(start.unit, start.bigEndian);
    scanner.BoundNodes(kMostDocumentNodes);
    const bool plain = scanner.Feed(document.data(), document.size());
    if (!plain || utf8) {
        if (!plain && breach) *breach = scanner.breach();
        return plain;
    }
    // Another encoding declared: read also as the parser reads it after its declaration. The
    // declaration of an EBCDIC text is read in the set's invariant letters.
    std::string encoding;
    size_t end = 0;
    if (start.ebcdic) {
        std::string head;
        Convert(document.substr(0, 1024), "EBCDIC-US", [&](const char* piece, size_t size) {
            head.append(piece, size);
            return true;
        });
        encoding = DeclaredEncoding(head, &end);
        if (encoding.empty()) encoding = "EBCDIC-US";
    } else {
        encoding = DeclaredEncoding(Characters(document, start, 1024), &end);
        if (encoding.empty() || KeepsLayout(encoding, start)) return true;
    }
    // The parser switches after the declaration, which it read in the layout of the start.
    end *= static_cast<size_t>(start.unit);
    StartTagScanner converted;
    converted.BoundNodes(kMostDocumentNodes);
    Convert(document.substr(std::min(end, document.size())), encoding,
            [&](const char* piece, size_t size) { return converted.Feed(piece, size); });
    if (!converted.passed()) return true;
    if (breach) *breach = converted.breach();
    return false;
}

}  // namespace xml_bounds
