// The small DOM operations of the element objects: child elements, attributes as trimmed texts, the
// depth-first searches by element name, and the name and record-number elements.
#include "libs/processxml/xml_obj.h"

#include "libs/processxml/xml_run.h"

namespace {

// Wraps the XML DOM in operations on std::string and raises XmlDomError for null nodes and failed
// results. Reads turn the DOM's variant into text and, except in AttributeAsWritten, trim it, so a
// blank attribute counts the same as a missing one. Searches that match nothing return a null
// element instead of raising, and their callers must test for it. The deep searches recurse in
// document order and stop at the first hit.
std::string TrimmedText(std::string text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string ValueText(const _variant_t& value) {
    // A null or empty variant, such as getAttribute gives for an absent attribute, becomes an
    // empty text without a conversion being tried.
    if (value.vt == VT_NULL || value.vt == VT_EMPTY) return {};
    const _bstr_t text(value);
    const char* chars = static_cast<const char*>(text);
    // The pointer can be null for an empty string, and std::string may not be built from null.
    return chars ? std::string(chars) : std::string();
}

}  // namespace

void CheckDom(HRESULT result) {
    // Failures are the negative codes; a success code such as S_FALSE (1) passes.
    if (result < 0) throw XmlDomError{result};
}

IXMLDOMElement XMLObj::CreateChildElement(const IXMLDOMNode& node, const std::string& name) {
    CheckDom(node);
    // A document node has no owner document, so it has to stand for itself.
    IXMLDOMDocument document = node.nodeType() == NODE_DOCUMENT ? IXMLDOMDocument(node) : node.ownerDocument();
    CheckDom(document);
    IXMLDOMElement element = CheckDom(document.createElement(name.c_str()));
    // The copy is a second handle to the same node, so the append changes the caller's tree.
    IXMLDOMNode parent = node;
    CheckDom(parent.appendChild(element));
    return element;
}

void XMLObj::SetAttribute(const IXMLDOMElement& element, const std::string& name, const std::string& value) {
    IXMLDOMElement target = CheckDom(element);
    CheckDom(target.setAttribute(name.c_str(), _variant_t(value.c_str())));
}

bool XMLObj::GetAttribute(const IXMLDOMElement& element, std::string& out, const std::string& name) {
    out = TrimmedText(ValueText(CheckDom(element).getAttribute(name.c_str())));
    return !out.empty();
}

std::string XMLObj::AttributeAsWritten(const IXMLDOMElement& element, const std::string& name) {
    return ValueText(CheckDom(element).getAttribute(name.c_str()));
}

IXMLDOMElement XMLObj::FindElement(const IXMLDOMNode& node, const std::string& name) {
    for (IXMLDOMNode child = CheckDom(node).firstChild(); child; child = child.nextSibling()) {
        if (child.nodeType() != NODE_ELEMENT) continue;
        // Each child is tested before its descendants, which gives document order; the starting
        // node itself is never a match.
        if (child.nodeName() == name) return IXMLDOMElement(child);
        if (IXMLDOMElement found = FindElement(child, name)) return found;
    }
    return IXMLDOMElement();
}

IXMLDOMElement XMLObj::FindChildElement(const IXMLDOMNode& node, const std::string& name) {
    for (IXMLDOMNode child = CheckDom(node).firstChild(); child; child = child.nextSibling())
        if (child.nodeType() == NODE_ELEMENT && child.nodeName() == name) return IXMLDOMElement(child);
    return IXMLDOMElement();
}

bool XMLObj::GetElementText(const IXMLDOMNode& node, std::string& out, const std::string& name) {
    for (IXMLDOMNode child = CheckDom(node).firstChild(); child; child = child.nextSibling()) {
        if (child.nodeType() != NODE_ELEMENT) continue;
        if (child.nodeName() == name) {
            // An element of that name without text is passed over, descendants and all.
            for (IXMLDOMNode text = child.firstChild(); text; text = text.nextSibling()) {
                if (text.nodeType() != NODE_TEXT) continue;
                // Only the first text node is read, and the result is true even when trimming
                // leaves it empty.
                out = TrimmedText(ValueText(text.nodeValue()));
                return true;
            }
            continue;
        }
        if (GetElementText(child, out, name)) return true;
    }
    // Emptied on failure so that no earlier value of the caller's text survives.
    out.clear();
    return false;
}

IXMLDOMElement XMLObj::CreateNameElement(const IXMLDOMNode& node) {
    IXMLDOMElement element = CreateChildElement(node, tag_ + "Name");
    SetNameAttribute(element);
    return element;
}

void XMLObj::SetNameAttribute(const IXMLDOMElement& element) {
    // ImportElement reads the name back from the same attribute, so the two must change together.
    SetAttribute(element, IsRuntimeClass("XMLEmp") ? "UserId" : "Name", name_);
}

std::string XMLObj::ReadRecordNumber(const IXMLDOMNode& node, const std::string& elementName) {
    std::string number;
    const IXMLDOMElement element = FindElement(node, elementName);
    // A missing element, a missing attribute and a blank one all give "00", the value
    // ExportRecordNumber leaves unwritten.
    if (!element || !GetAttribute(element, number, "RN")) return "00";
    return number;
}
