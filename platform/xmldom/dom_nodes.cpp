// Nodes, elements and attributes: names, values and texts, the tree walk, the tree edits (by
// splicing, so no node is merged or freed while handles may hold it), attributes by name.
#include "xmldom_internal.h"

#include "platform/win32/strings.h"

#include <cstring>

using namespace xmldom_detail;

namespace {

xmlNodePtr asNode(void* p) { return static_cast<xmlNodePtr>(p); }

std::string nameWithPrefix(const xmlChar* name, xmlNsPtr ns) {
    std::string out;
    if (ns && ns->prefix) {
        out = reinterpret_cast<const char*>(ns->prefix);
        out += ':';
    }
    if (name) out += reinterpret_cast<const char*>(name);
    return out;
}

// The attribute of an element whose qualified name (UTF-8) is `name`.
xmlAttrPtr findAttributeNamed(xmlNodePtr element, const std::string& name) {
    if (!element || element->type != XML_ELEMENT_NODE) return nullptr;
    for (xmlAttrPtr attr = element->properties; attr; attr = attr->next) {
        if (nameWithPrefix(attr->name, attr->ns) == name) return attr;
    }
    return nullptr;
}

// The namespace declared on an element under the attribute name "xmlns" or "xmlns:prefix".
xmlNsPtr findDeclarationNamed(xmlNodePtr element, const std::string& name) {
    if (!element || element->type != XML_ELEMENT_NODE) return nullptr;
    for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next) {
        std::string declared = ns->prefix ? "xmlns:" + std::string(reinterpret_cast<const char*>(ns->prefix)) : "xmlns";
        if (declared == name) return ns;
    }
    return nullptr;
}

// Replaces an attribute's value with one text node, taken as it is (no entity references).
void setAttributeText(xmlAttrPtr attr, const std::string& utf8) {
    if (attr->children) xmlFreeNodeList(attr->children);  // never handed out
    attr->children = attr->last = nullptr;
    xmlNodePtr text = xmlNewDocText(attr->doc, X(utf8));
    if (!text) return;
    text->parent = reinterpret_cast<xmlNodePtr>(attr);
    attr->children = attr->last = text;
}

std::string contentUtf8(xmlNodePtr node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string out = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return out;
}

std::string utf8Of(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : ""; }

bool holdsChildren(xmlNodePtr node) {
    return node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE || node->type == XML_DOCUMENT_FRAG_NODE;
}

bool mayBeChildOf(xmlNodePtr parent, xmlNodePtr child) {
    switch (child->type) {
    case XML_ELEMENT_NODE:
        if (parent->type == XML_DOCUMENT_NODE) {
            xmlNodePtr root = xmlDocGetRootElement(reinterpret_cast<xmlDocPtr>(parent));
            return !root || root == child;
        }
        return true;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_ENTITY_REF_NODE: return parent->type != XML_DOCUMENT_NODE;
    case XML_COMMENT_NODE:
    case XML_PI_NODE: return true;
    default: return false;
    }
}

bool isAncestorOrSelf(xmlNodePtr candidate, xmlNodePtr node) {
    for (xmlNodePtr n = node; n; n = n->parent) {
        if (n == candidate) return true;
    }
    return false;
}

}  // namespace

bool operator==(const IXMLDOMNode& a, const IXMLDOMNode& b) {
    if (!a.doc_ || !b.doc_) return !a.doc_ && !b.doc_;
    return a.raw() == b.raw() && a.owner_ == b.owner_;
}

void* IXMLDOMNode::raw() const {
    if (!doc_) return nullptr;
    return node_ ? node_ : static_cast<void*>(doc_->xml);
}

DOMNodeType IXMLDOMNode::nodeType() const {
    if (!doc_) return NODE_INVALID;
    if (isNamespace()) return NODE_ATTRIBUTE;
    switch (asNode(raw())->type) {
    case XML_ELEMENT_NODE: return NODE_ELEMENT;
    case XML_ATTRIBUTE_NODE: return NODE_ATTRIBUTE;
    case XML_TEXT_NODE: return NODE_TEXT;
    case XML_CDATA_SECTION_NODE: return NODE_CDATA_SECTION;
    case XML_ENTITY_REF_NODE: return NODE_ENTITY_REFERENCE;
    case XML_ENTITY_NODE: return NODE_ENTITY;
    case XML_PI_NODE: return NODE_PROCESSING_INSTRUCTION;
    case XML_COMMENT_NODE: return NODE_COMMENT;
    case XML_DOCUMENT_NODE: return NODE_DOCUMENT;
    case XML_DOCUMENT_TYPE_NODE:
    case XML_DTD_NODE: return NODE_DOCUMENT_TYPE;
    case XML_DOCUMENT_FRAG_NODE: return NODE_DOCUMENT_FRAGMENT;
    case XML_NOTATION_NODE: return NODE_NOTATION;
    default: return NODE_INVALID;
    }
}

std::string IXMLDOMNode::nodeName() const {
    if (!doc_) return std::string();
    if (isNamespace()) {
        auto* ns = static_cast<xmlNsPtr>(node_);
        return ns->prefix ? "xmlns:" + FromUtf8(ns->prefix) : std::string("xmlns");
    }
    xmlNodePtr n = asNode(raw());
    switch (n->type) {
    case XML_ELEMENT_NODE: return FromUtf8(nameWithPrefix(n->name, n->ns));
    case XML_ATTRIBUTE_NODE: return FromUtf8(nameWithPrefix(n->name, reinterpret_cast<xmlAttrPtr>(n)->ns));
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_DOCUMENT_NODE: return "#document";
    case XML_DOCUMENT_FRAG_NODE: return "#document-fragment";
    default: return FromUtf8(n->name);
    }
}

_variant_t IXMLDOMNode::nodeValue() const {
    _variant_t out;
    out.vt = VT_NULL;
    if (!doc_) return out;
    if (isNamespace()) return TextVariant(utf8Of(static_cast<xmlNsPtr>(node_)->href));
    xmlNodePtr n = asNode(raw());
    switch (n->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: return TextVariant(utf8Of(n->content));
    case XML_ATTRIBUTE_NODE: return TextVariant(contentUtf8(n));
    default: return out;
    }
}

HRESULT IXMLDOMNode::put_nodeValue(const char* value) {
    if (!doc_ || isNamespace()) return E_FAIL;
    xmlNodePtr n = asNode(raw());
    std::string utf8 = ToUtf8(value);
    switch (n->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: xmlNodeSetContent(n, X(utf8)); return S_OK;  // these hold no children
    case XML_ATTRIBUTE_NODE: setAttributeText(reinterpret_cast<xmlAttrPtr>(n), utf8); return S_OK;
    default: return E_FAIL;
    }
}

std::string IXMLDOMNode::text() const {
    if (!doc_) return std::string();
    if (isNamespace()) return FromUtf8(static_cast<xmlNsPtr>(node_)->href);
    return FromUtf8(contentUtf8(asNode(raw())));
}

HRESULT IXMLDOMNode::put_text(const char* value) {
    if (!doc_ || isNamespace()) return E_FAIL;
    xmlNodePtr n = asNode(raw());
    if (n->type != XML_ELEMENT_NODE && n->type != XML_DOCUMENT_FRAG_NODE) return put_nodeValue(value);
    while (xmlNodePtr child = n->children) {
        UnlinkNode(child);
        doc_->keepOrphan(child);
    }
    std::string utf8 = ToUtf8(value);
    if (utf8.empty()) return S_OK;
    xmlNodePtr text = xmlNewDocText(n->doc, X(utf8));
    if (!text) return E_OUTOFMEMORY;
    LinkChild(n, text, nullptr);
    return S_OK;
}

std::string IXMLDOMNode::xml() const {
    if (!doc_) return std::string();
    if (isNamespace()) return nodeName() + "=\"" + text() + "\"";
    xmlNodePtr n = asNode(raw());
    std::string out;
    if (n->type == XML_DOCUMENT_NODE) {
        ErrorCapture capture;
        SerializeDocument(reinterpret_cast<xmlDocPtr>(n), "UTF-8", &out);
        return FromUtf8(out);
    }
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer) return std::string();
    xmlNodeDump(buffer, n->doc, n, 0, 0);
    out.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)), static_cast<size_t>(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    if (n->type == XML_ATTRIBUTE_NODE && !out.empty() && out[0] == ' ') out.erase(0, 1);
    return FromUtf8(out);
}

IXMLDOMNode IXMLDOMNode::parentNode() const {
    if (!doc_ || isNamespace()) return IXMLDOMNode();
    xmlNodePtr n = asNode(raw());
    if (n->type == XML_ATTRIBUTE_NODE || n->type == XML_DOCUMENT_NODE) return IXMLDOMNode();
    return doc_->wrap(n->parent);
}

IXMLDOMNode IXMLDOMNode::firstChild() const {
    if (!doc_ || isNamespace() || !holdsChildren(asNode(raw()))) return IXMLDOMNode();
    return doc_->wrap(asNode(raw())->children);
}

IXMLDOMNode IXMLDOMNode::lastChild() const {
    if (!doc_ || isNamespace() || !holdsChildren(asNode(raw()))) return IXMLDOMNode();
    return doc_->wrap(asNode(raw())->last);
}

IXMLDOMNode IXMLDOMNode::previousSibling() const {
    if (!doc_ || isNamespace()) return IXMLDOMNode();
    xmlNodePtr n = asNode(raw());
    if (n->type == XML_ATTRIBUTE_NODE || n->type == XML_DOCUMENT_NODE) return IXMLDOMNode();
    return doc_->wrap(n->prev);
}

IXMLDOMNode IXMLDOMNode::nextSibling() const {
    if (!doc_ || isNamespace()) return IXMLDOMNode();
    xmlNodePtr n = asNode(raw());
    if (n->type == XML_ATTRIBUTE_NODE || n->type == XML_DOCUMENT_NODE) return IXMLDOMNode();
    return doc_->wrap(n->next);
}

bool IXMLDOMNode::hasChildNodes() const { return static_cast<bool>(firstChild()); }

IXMLDOMDocument IXMLDOMNode::ownerDocument() const {
    if (!doc_ || (!isNamespace() && asNode(raw())->type == XML_DOCUMENT_NODE)) return IXMLDOMDocument();
    return IXMLDOMDocument(doc_->wrap(reinterpret_cast<xmlNodePtr>(doc_->xml)));
}

IXMLDOMNode IXMLDOMNode::insertBefore(const IXMLDOMNode& child, const IXMLDOMNode& reference) {
    if (!doc_ || !child || isNamespace() || child.isNamespace()) return IXMLDOMNode();
    xmlNodePtr parent = asNode(raw());
    xmlNodePtr node = asNode(child.raw());
    if (!holdsChildren(parent) || node->type == XML_DOCUMENT_NODE || node->type == XML_ATTRIBUTE_NODE) return IXMLDOMNode();
    IXMLDOMNode inserted = child;
    if (child.doc_ != doc_ || node->doc != parent->doc) {
        // A node of another document is copied in; the original stays where it is.
        if (!mayBeChildOf(parent, node)) return IXMLDOMNode();
        node = xmlDocCopyNode(node, parent->doc, 1);
        if (!node) return IXMLDOMNode();
        doc_->keepOrphan(node);
        inserted = doc_->wrap(node);
    }
    if (!mayBeChildOf(parent, node) || isAncestorOrSelf(node, parent)) return IXMLDOMNode();
    xmlNodePtr before = nullptr;
    if (reference) {
        if (reference.doc_ != doc_ || reference.isNamespace()) return IXMLDOMNode();
        before = asNode(reference.raw());
        if (before->parent != parent) return IXMLDOMNode();
        if (before == node) return inserted;
    }
    UnlinkNode(node);
    LinkChild(parent, node, before);
    return inserted;
}

IXMLDOMNode IXMLDOMNode::appendChild(const IXMLDOMNode& child) { return insertBefore(child, IXMLDOMNode()); }

IXMLDOMNode IXMLDOMNode::removeChild(const IXMLDOMNode& child) {
    if (!doc_ || !child || child.doc_ != doc_ || child.isNamespace() || isNamespace()) return IXMLDOMNode();
    xmlNodePtr node = asNode(child.raw());
    if (node->parent != asNode(raw()) || node->type == XML_ATTRIBUTE_NODE) return IXMLDOMNode();
    UnlinkNode(node);
    doc_->keepOrphan(node);
    return child;
}

IXMLDOMNode IXMLDOMNode::replaceChild(const IXMLDOMNode& newChild, const IXMLDOMNode& oldChild) {
    if (!oldChild || newChild == oldChild) return oldChild;
    if (!newChild) return IXMLDOMNode();
    if (!doc_ || oldChild.doc_ != doc_ || oldChild.isNamespace()) return IXMLDOMNode();
    if (asNode(oldChild.raw())->parent != asNode(raw())) return IXMLDOMNode();
    // A root element may be replaced by another: take the old one out of the way first.
    xmlNodePtr old = asNode(oldChild.raw());
    xmlNodePtr after = old->next;
    UnlinkNode(old);
    IXMLDOMNode reference = doc_->wrap(after);
    if (!insertBefore(newChild, reference)) {
        LinkChild(asNode(raw()), old, after);
        return IXMLDOMNode();
    }
    doc_->keepOrphan(old);
    return oldChild;
}

IXMLDOMNode IXMLDOMNode::cloneNode(bool deep) const {
    if (!doc_ || isNamespace()) return IXMLDOMNode();
    xmlNodePtr n = asNode(raw());
    if (n->type == XML_DOCUMENT_NODE) {
        auto state = std::make_shared<DocState>();
        state->xml = xmlCopyDoc(reinterpret_cast<xmlDocPtr>(n), deep ? 1 : 0);
        if (!state->xml) return IXMLDOMNode();
        return state->wrap(reinterpret_cast<xmlNodePtr>(state->xml));
    }
    xmlNodePtr copy = nullptr;
    if (n->type == XML_ATTRIBUTE_NODE) {
        auto* attr = reinterpret_cast<xmlAttrPtr>(n);
        xmlAttrPtr made = xmlNewDocProp(n->doc, X(nameWithPrefix(attr->name, attr->ns)), nullptr);
        if (made) {
            xmlChar* value = xmlNodeGetContent(n);
            setAttributeText(made, value ? reinterpret_cast<const char*>(value) : "");
            xmlFree(value);
        }
        copy = reinterpret_cast<xmlNodePtr>(made);
    } else {
        copy = xmlDocCopyNode(n, n->doc, deep ? 1 : 2);
    }
    if (!copy) return IXMLDOMNode();
    doc_->keepOrphan(copy);
    return doc_->wrap(copy);
}

// ---- IXMLDOMElement --------------------------------------------------------------------------------

IXMLDOMElement::IXMLDOMElement(const IXMLDOMNode& node)
    : IXMLDOMNode(node.nodeType() == NODE_ELEMENT ? node : IXMLDOMNode()) {}

_variant_t IXMLDOMElement::getAttribute(const char* name) const {
    _variant_t out;
    out.vt = VT_NULL;
    if (!doc_ || !name) return out;
    std::string utf8 = ToUtf8(name);
    xmlNodePtr element = asNode(raw());
    if (xmlAttrPtr attr = findAttributeNamed(element, utf8)) return TextVariant(contentUtf8(reinterpret_cast<xmlNodePtr>(attr)));
    if (xmlNsPtr ns = findDeclarationNamed(element, utf8)) return TextVariant(utf8Of(ns->href));
    return out;
}

HRESULT IXMLDOMElement::setAttribute(const char* name, const _variant_t& value) {
    if (!doc_ || !name) return E_INVALIDARG;
    std::string utf8 = ToUtf8(name);
    if (utf8.empty() || xmlValidateQName(X(utf8), 0) != 0) return E_INVALIDARG;
    _variant_t text;
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return DISP_E_TYPEMISMATCH;
    std::string content = BSTRToAnsi(text.bstrVal, CP_UTF8);
    xmlNodePtr element = asNode(raw());
    xmlAttrPtr attr = findAttributeNamed(element, utf8);
    if (!attr) attr = xmlNewProp(element, X(utf8), nullptr);
    if (!attr) return E_OUTOFMEMORY;
    setAttributeText(attr, content);
    return S_OK;
}

HRESULT IXMLDOMElement::removeAttribute(const char* name) {
    if (!doc_ || !name) return E_INVALIDARG;
    xmlAttrPtr attr = findAttributeNamed(asNode(raw()), ToUtf8(name));
    if (!attr) return S_FALSE;
    UnlinkNode(reinterpret_cast<xmlNodePtr>(attr));
    doc_->keepOrphan(reinterpret_cast<xmlNodePtr>(attr));
    return S_OK;
}

IXMLDOMAttribute IXMLDOMElement::getAttributeNode(const char* name) const {
    if (!doc_ || !name) return IXMLDOMAttribute();
    std::string utf8 = ToUtf8(name);
    xmlNodePtr element = asNode(raw());
    if (xmlAttrPtr attr = findAttributeNamed(element, utf8)) {
        return IXMLDOMAttribute(doc_->wrap(reinterpret_cast<xmlNodePtr>(attr)));
    }
    if (xmlNsPtr ns = findDeclarationNamed(element, utf8)) return IXMLDOMAttribute(doc_->wrapNamespace(ns, element));
    return IXMLDOMAttribute();
}

IXMLDOMAttribute::IXMLDOMAttribute(const IXMLDOMNode& node)
    : IXMLDOMNode(node.nodeType() == NODE_ATTRIBUTE ? node : IXMLDOMNode()) {}
