// Lists of nodes and attribute maps (snapshots taken when asked for), elements by tag name, and
// XPath 1.0 selection.
#include "xmldom_internal.h"

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

using namespace xmldom_detail;

struct IXMLDOMNodeList::State {
    std::shared_ptr<DocState> doc;
    std::vector<xmlNodePtr> nodes;
};

struct IXMLDOMNamedNodeMap::State {
    std::shared_ptr<DocState> doc;
    xmlNodePtr element = nullptr;
    std::vector<xmlNsPtr> declarations;
    std::vector<xmlAttrPtr> attributes;
};

namespace {

void collectElementsNamed(xmlNodePtr parent, const std::string& name, std::vector<xmlNodePtr>* out) {
    for (xmlNodePtr child = parent->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (name == "*") {
            out->push_back(child);
        } else {
            std::string qualified;
            if (child->ns && child->ns->prefix) {
                qualified = reinterpret_cast<const char*>(child->ns->prefix);
                qualified += ':';
            }
            qualified += reinterpret_cast<const char*>(child->name);
            if (qualified == name) out->push_back(child);
        }
        collectElementsNamed(child, name, out);
    }
}

}  // namespace

long IXMLDOMNodeList::length() const { return state_ ? static_cast<long>(state_->nodes.size()) : 0; }

IXMLDOMNode IXMLDOMNodeList::item(long index) const {
    if (!state_ || index < 0 || static_cast<size_t>(index) >= state_->nodes.size()) return IXMLDOMNode();
    return state_->doc->wrap(state_->nodes[static_cast<size_t>(index)]);
}

long IXMLDOMNamedNodeMap::length() const {
    return state_ ? static_cast<long>(state_->declarations.size() + state_->attributes.size()) : 0;
}

IXMLDOMNode IXMLDOMNamedNodeMap::item(long index) const {
    if (!state_ || index < 0) return IXMLDOMNode();
    size_t i = static_cast<size_t>(index);
    if (i < state_->declarations.size()) return state_->doc->wrapNamespace(state_->declarations[i], state_->element);
    i -= state_->declarations.size();
    if (i >= state_->attributes.size()) return IXMLDOMNode();
    return state_->doc->wrap(reinterpret_cast<xmlNodePtr>(state_->attributes[i]));
}

IXMLDOMNode IXMLDOMNamedNodeMap::getNamedItem(const char* name) const {
    if (!name) return IXMLDOMNode();
    for (long i = 0; i < length(); ++i) {
        IXMLDOMNode n = item(i);
        if (n.nodeName() == name) return n;
    }
    return IXMLDOMNode();
}

IXMLDOMNodeList IXMLDOMNode::childNodes() const {
    IXMLDOMNodeList list;
    if (!doc_) return list;
    list.state_ = std::make_shared<IXMLDOMNodeList::State>();
    list.state_->doc = doc_;
    if (isNamespace()) return list;
    xmlNodePtr n = static_cast<xmlNodePtr>(raw());
    if (n->type != XML_ELEMENT_NODE && n->type != XML_DOCUMENT_NODE && n->type != XML_DOCUMENT_FRAG_NODE) return list;
    for (xmlNodePtr child = n->children; child; child = child->next) list.state_->nodes.push_back(child);
    return list;
}

IXMLDOMNamedNodeMap IXMLDOMNode::attributes() const {
    IXMLDOMNamedNodeMap map;
    if (!doc_ || isNamespace()) return map;
    xmlNodePtr n = static_cast<xmlNodePtr>(raw());
    if (n->type != XML_ELEMENT_NODE) return map;
    map.state_ = std::make_shared<IXMLDOMNamedNodeMap::State>();
    map.state_->doc = doc_;
    map.state_->element = n;
    for (xmlNsPtr ns = n->nsDef; ns; ns = ns->next) map.state_->declarations.push_back(ns);
    for (xmlAttrPtr attr = n->properties; attr; attr = attr->next) map.state_->attributes.push_back(attr);
    return map;
}

IXMLDOMNodeList IXMLDOMElement::getElementsByTagName(const char* name) const {
    IXMLDOMNodeList list;
    if (!doc_ || !name) return list;
    list.state_ = std::make_shared<IXMLDOMNodeList::State>();
    list.state_->doc = doc_;
    collectElementsNamed(static_cast<xmlNodePtr>(raw()), ToUtf8(name), &list.state_->nodes);
    return list;
}

IXMLDOMNodeList IXMLDOMDocument::getElementsByTagName(const char* name) const {
    IXMLDOMNodeList list;
    if (!doc_ || !name) return list;
    list.state_ = std::make_shared<IXMLDOMNodeList::State>();
    list.state_->doc = doc_;
    collectElementsNamed(reinterpret_cast<xmlNodePtr>(doc_->xml), ToUtf8(name), &list.state_->nodes);
    return list;
}

IXMLDOMNodeList IXMLDOMNode::selectNodes(const char* xpath) const {
    IXMLDOMNodeList list;
    if (!doc_ || !xpath || isNamespace()) return list;
    xmlNodePtr context = static_cast<xmlNodePtr>(raw());
    xmlDocPtr tree = context->type == XML_DOCUMENT_NODE ? reinterpret_cast<xmlDocPtr>(context) : context->doc;
    ErrorCapture capture;
    xmlXPathContextPtr ctxt = xmlXPathNewContext(tree);
    if (!ctxt) return list;
    ctxt->node = context;
    std::string expression = ToUtf8(xpath);
    xmlXPathObjectPtr result = xmlXPathEvalExpression(X(expression), ctxt);
    if (result && result->type == XPATH_NODESET) {
        list.state_ = std::make_shared<IXMLDOMNodeList::State>();
        list.state_->doc = doc_;
        if (xmlNodeSetPtr set = result->nodesetval) {
            for (int i = 0; i < set->nodeNr; ++i) {
                xmlNodePtr n = set->nodeTab[i];
                if (n && n->type != XML_NAMESPACE_DECL) list.state_->nodes.push_back(n);
            }
        }
    }
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(ctxt);
    return list;
}

IXMLDOMNode IXMLDOMNode::selectSingleNode(const char* xpath) const {
    IXMLDOMNodeList list = selectNodes(xpath);
    return list.item(0);
}
