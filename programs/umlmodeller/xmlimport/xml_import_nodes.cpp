// The node access of the model XML readers (see xml_import_nodes.h).
#include "programs/umlmodeller/xmlimport/xml_import_nodes.h"

#include <cctype>
#include <cstdint>

namespace xml_import_detail {

namespace {

// A node that does not convert to an element gives a null attribute, the same result as an element
// without that name, so callers have one outcome to test.
IXMLDOMAttribute AttributeOf(const IXMLDOMNode& node, const char* name) {
    IXMLDOMElement element(node);
    return element ? element.getAttributeNode(name) : IXMLDOMAttribute();
}

bool IsElement(const IXMLDOMNode& node) { return node.nodeType() == NODE_ELEMENT; }

constexpr const char* kBasics[] = {"Documentation", "Name", "OID", "StereoType"};

}  // namespace

CString AttributeText(const IXMLDOMNode& node, const char* name) {
    IXMLDOMAttribute attribute = AttributeOf(node, name);
    // A missing attribute and one with an empty value both come back as an empty text;
    // HasAttribute tells them apart.
    return attribute ? CString(attribute.text().c_str()) : CString();
}

bool HasAttribute(const IXMLDOMNode& node, const char* name) { return static_cast<bool>(AttributeOf(node, name)); }

bool Readable(const IXMLDOMNode& node, bool basics, std::initializer_list<const char*> attributes, int lists) {
    // The null test must come first, because IsElement calls nodeType() on the node.
    if (!node || !IsElement(node)) return false;
    if (basics) {
        for (const char* name : kBasics) {
            if (!HasAttribute(node, name)) return false;
        }
    }
    for (const char* name : attributes) {
        if (!HasAttribute(node, name)) return false;
    }
    // Finding the last required child proves that the ones before it exist: with `lists` 8,
    // position 7 is looked up. With 0 the children are not looked at.
    return lists <= 0 || static_cast<bool>(ChildElement(node, lists - 1));
}

IXMLDOMNode ChildElement(const IXMLDOMNode& node, int position) {
    if (!node || position < 0) return IXMLDOMNode();
    int index = 0;
    for (IXMLDOMNode child = node.firstChild(); child; child = child.nextSibling()) {
        // Text and comment nodes are passed over without advancing the index, so whitespace
        // between elements does not shift the positions.
        if (!IsElement(child)) continue;
        if (index == position) return child;
        ++index;
    }
    return IXMLDOMNode();
}

std::vector<IXMLDOMNode> ChildElements(const IXMLDOMNode& node) {
    std::vector<IXMLDOMNode> children;
    if (!node) return children;
    for (IXMLDOMNode child = node.firstChild(); child; child = child.nextSibling()) {
        if (IsElement(child)) children.push_back(child);
    }
    return children;
}

std::vector<IXMLDOMNode> ListEntries(const IXMLDOMNode& node, int position) {
    // A missing list arrives as a null node, which ChildElements turns into an empty vector.
    return ChildElements(ChildElement(node, position));
}

std::vector<CString> ReferenceIds(const IXMLDOMNode& node, int position) {
    std::vector<CString> ids;
    for (const IXMLDOMNode& entry : ListEntries(node, position)) {
        if (HasAttribute(entry, "ID")) ids.push_back(AttributeText(entry, "ID"));
    }
    return ids;
}

int NumberOf(const CString& text) {
    const std::string& s = text.str();
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    bool negative = false;
    // The sign is consumed in either case; only '-' sets the flag.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Unsigned arithmetic gives overflow a defined result, modulo 2^32: "4294967297" becomes 1.
    uint32_t value = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        value = value * 10u + static_cast<uint32_t>(s[i] - '0');
    }
    // For "-5" the subtraction gives 4294967291, which converts to -5.
    return static_cast<int>(negative ? 0u - value : value);
}

CString WithCarriageReturns(const CString& text) {
    const std::string& s = text.str();
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // The preceding character is taken from the source text, not from `out`: "a\nb" gains a
        // carriage return, "a\r\nb" does not.
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += '\r';
        out += s[i];
    }
    return CString(std::string_view(out));
}

}  // namespace xml_import_detail
