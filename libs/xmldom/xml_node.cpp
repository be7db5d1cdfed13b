// The plain node and its leaf kinds (attribute, comment, text): names and values as they are set,
// escaping, their text forms and their loading from DOM nodes.
#include "libs/xmldom/xml_node.h"

#include "platform/com/comutil.h"
#include "platform/win32/files.h"
#include "platform/win32/strings.h"
#include "platform/xmldom/xmldom.h"

#include <cstdio>
#include <cstring>
#include <string>

// ---- CXMLNode --------------------------------------------------------------------------------------

CXMLNode::CXMLNode() = default;

CXMLNode::CXMLNode(CString name) { setName(name); }

// Virtual calls made while the base part is being built stay in CXMLNode, so `setName` and
// `setValue` here are the versions below even when a derived class overrides them.
CXMLNode::CXMLNode(CString name, CString value) {
    setName(name);
    setValue(value);
}

CXMLNode::~CXMLNode() = default;

// A null parent leaves the link as it was. Texts and comments are not linked to an element or a
// document and also keep what they had, while a parent of another kind clears the link.
void CXMLNode::setParent(CXMLNode* parent) {
    if (!parent) return;
    switch (parent->getType()) {
    case XMLElementNode:
        if (type_ == XMLElementNode || type_ == XMLAttributeNode) parent_ = parent;
        break;
    case XMLDocumentNode:
        // A root element stands below the document but names no parent.
        if (type_ == XMLElementNode) parent_ = nullptr;
        else if (type_ == XMLAttributeNode) parent_ = parent;
        break;
    default: parent_ = nullptr; break;
    }
}

// Numbers outside the range leave the old type. The leaf constructors assign `type_` directly.
void CXMLNode::setType(int type) {
    if (type >= 1 && type <= 12) type_ = type;
}

void CXMLNode::setName(CString name) {
    name.Trim();
    name_ = name;
}

// Expects raw text: a value that is already escaped is escaped again, "&lt;" becoming "&amp;lt;".
// What `getValue` returns must therefore go through `XMLRestoreSpecialCharacters` before it is set
// on another node.
void CXMLNode::setValue(CString value) {
    CString escaped = XMLReplaceSpecialCharacters(value);
    escaped.Trim();
    value_ = escaped;
}

int CXMLNode::getType() const { return type_; }

CXMLNode* CXMLNode::getParent() const { return parent_; }

CString CXMLNode::getName() const { return name_; }

CString CXMLNode::getValue() const { return value_; }

// The value can stand between the quotes as it is, because `setValue` has already turned each `"`
// into a reference.
CString CXMLNode::getSyntax(CString) { return name_ + " = \"" + value_ + "\""; }

// `getSyntax` is virtual, so a derived node writes its own form. The bytes go out as ANSI text,
// without the encoding conversion that CXMLFile does.
int CXMLNode::SaveAs(CString path) {
    CString text = getSyntax(CString());
    return WriteFileAtomically(path, text.str().data(), text.str().size()) ? 1 : 0;
}

void CXMLNode::print() {}

// Reads the source once and appends to a separate string, so the & of a reference just written is
// not escaped in turn.
CString CXMLNode::XMLReplaceSpecialCharacters(CString text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.GetLength()));
    for (char c : text.str()) {
        switch (c) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '\'': out += "&apos;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c; break;
        }
    }
    return CString(std::string_view(out));
}

// Strings are taken directly and other types go through `VariantChangeType`, where the flag makes
// a boolean a word instead of -1 or 0. The work is done on a copy, which leaves the caller's
// variant unchanged.
CString CXMLNode::VariantToCString(VARIANT value) {
    _variant_t copy(value);
    if (copy.vt != VT_BSTR) {
        _variant_t text;
        if (FAILED(VariantChangeType(&text, &copy, VARIANT_ALPHABOOL, VT_BSTR)) || text.vt != VT_BSTR) return CString();
        return CString(std::string_view(BSTRToAnsi(text.bstrVal, CP_ACP)));
    }
    return CString(std::string_view(BSTRToAnsi(copy.bstrVal, CP_ACP)));
}

CString XMLRestoreSpecialCharacters(const CString& text) {
    static const struct {
        const char* reference;
        char character;
    } kReferences[] = {{"&quot;", '"'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}};
    const std::string& in = text.str();
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        bool replaced = false;
        if (in[i] == '&') {
            for (const auto& r : kReferences) {
                size_t length = std::strlen(r.reference);
                // Near the end of the text `compare` takes just the characters that remain, so a
                // cut-off "&lt" does not match and is copied unchanged.
                if (in.compare(i, length, r.reference) == 0) {
                    out += r.character;
                    i += length;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += in[i++];
    }
    return CString(std::string_view(out));
}

// ---- Leaves ----------------------------------------------------------------------------------------

CXMLAttribute::CXMLAttribute() { type_ = XMLAttributeNode; }

// The type is set in the body because the base constructor leaves it at XMLTextNode.
CXMLAttribute::CXMLAttribute(CString name, CString value) : CXMLNode(name, value) { type_ = XMLAttributeNode; }

CString CXMLAttribute::getSyntax(CString indent) { return CXMLNode::getSyntax(indent); }

// The DOM hands over the value with its references resolved, which is the raw form `setValue`
// needs.
int CXMLAttribute::Load(IXMLDOMNode& node) {
    if (!node) return 0;
    setName(CString(std::string_view(node.nodeName())));
    setValue(VariantToCString(node.nodeValue()));
    return 1;
}

CXMLComment::CXMLComment() { type_ = XMLCommentNode; }

CXMLComment::CXMLComment(CString text) {
    type_ = XMLCommentNode;
    setValue(text);
}

// Comments start their own line: the indent is not written.
CString CXMLComment::getSyntax(CString) { return "<!--" + value_ + "-->"; }

int CXMLComment::Load(IXMLDOMNode& node) {
    if (!node) return 0;
    setValue(CString(std::string_view(node.text())));
    return 1;
}

namespace {

// The first call only measures, the second writes: 1.5 with "%f" gives length 8 and "1.500000".
// The extra byte in the size is the string's own terminator. A failed measurement gives an empty
// text.
CString numberText(const char* format, double number) {
    int length = std::snprintf(nullptr, 0, format, number);
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, number);
    return CString(std::string_view(text));
}

}  // namespace

// Leaves the name empty, where the other constructors set "#Text". The type needs no assignment,
// since XMLTextNode is the member's default.
CXMLText::CXMLText() = default;

CXMLText::CXMLText(CString text) : CXMLNode("#Text", text) {}

// Without this overload a string literal would pick the bool constructor, as pointer to bool is a
// standard conversion and ranks above the one to CString.
CXMLText::CXMLText(const char* text) : CXMLNode("#Text", CString(text)) {}

CXMLText::CXMLText(int number) : CXMLNode("#Text", CString(std::string_view(std::to_string(number)))) {}

CXMLText::CXMLText(long number) : CXMLNode("#Text", CString(std::string_view(std::to_string(number)))) {}

// "%f" keeps six decimals, so 0.0000001 becomes "0.000000".
CXMLText::CXMLText(float number) : CXMLNode("#Text", numberText("%f", number)) {}

CXMLText::CXMLText(double number) : CXMLNode("#Text", numberText("%f", number)) {}

CXMLText::CXMLText(bool flag) : CXMLNode("#Text", flag ? "true" : "false") {}

// The indent is left out because white space added here would become part of the element's
// content.
CString CXMLText::getSyntax(CString) { return value_; }

// Sets the value only; the name stays as the constructor left it. White space at both ends of the
// loaded text is lost in `setValue`.
int CXMLText::Load(IXMLDOMNode& node) {
    if (!node) return 0;
    setValue(CString(std::string_view(node.text())));
    return 1;
}
