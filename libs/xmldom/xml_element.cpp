// Elements and documents: their lists and what they own, their text forms (children one tab deeper,
// each on its own line; texts kept inline) and their loading from a DOM tree.
#include "libs/xmldom/xml_node.h"

#include "platform/xmldom/xmldom.h"

#include <string>

namespace {

// Keeps, writes and loads the children of elements and documents. Child lists are made on demand
// and hold raw pointers that the destructors delete, so a node may stand in a single list and only
// once; the adders look for it before appending. Writing recurses through getSyntax with the
// indent passed down, and loading recurses through loadAndAdd, which makes a node, lets it load
// itself and then attaches it. The first child that fails stops the load, and the failure travels
// up to the caller.
template <class List, class Node>
bool listHolds(const List* list, const Node* node) {
    for (INT_PTR i = 0; list && i < list->GetSize(); ++i) {
        if (list->GetAt(i) == node) return true;
    }
    return false;
}

// Takes the pointer by reference to reset it to null after freeing the nodes and the list.
// Deleting through the lists' base pointers relies on CXMLNode having a virtual destructor.
template <class List>
void deleteAll(List*& list) {
    if (!list) return;
    for (INT_PTR i = 0; i < list->GetSize(); ++i) delete list->GetAt(i);
    delete list;
    list = nullptr;
}

// Loads a new node and hands it to `add`; a node that fails to load is not kept.
template <class Node, class Add>
int loadAndAdd(IXMLDOMNode& domNode, Add add) {
    auto* node = new Node;
    if (!node->Load(domNode)) {
        // Frees the partly loaded subtree too, since the node owns whatever it had attached before
        // it failed.
        delete node;
        return 0;
    }
    add(node);
    return 1;
}

}  // namespace

// ---- CXMLElement -----------------------------------------------------------------------------------

CXMLElement::CXMLElement() { type_ = XMLElementNode; }

// The type has to be set here: a plain node starts as a text node, and its parent would then write
// this element inline.
CXMLElement::CXMLElement(CString name) : CXMLNode(name) { type_ = XMLElementNode; }

CXMLElement::~CXMLElement() {
    deleteAll(attributes_);
    deleteAll(children_);
}

CString CXMLElement::getSyntax(CString indent) {
    std::string out = indent.str() + "<" + name_.str();
    INT_PTR attributeCount = attributes_ ? attributes_->GetSize() : 0;
    for (INT_PTR i = 0; i < attributeCount; ++i) {
        out += ' ';
        out += attributes_->GetAt(i)->getSyntax(indent).str();
        // A second blank between attributes, none after the last: x = "1"  y = "2".
        if (i + 1 < attributeCount) out += ' ';
    }
    out += '>';
    bool closeOnOwnLine = false;
    if (children_ && children_->GetSize() > 0) {
        CString deeper = indent + '\t';
        for (INT_PTR i = 0; i < children_->GetSize(); ++i) {
            CXMLNode* child = children_->GetAt(i);
            if (child->getType() == XMLTextNode) {
                out += child->getSyntax(deeper).str();
                continue;
            }
            // The line is broken after ">" only when the first child is no text; later children
            // rely on the break written after the one before.
            if (i == 0) out += "\r\n";
            out += child->getSyntax(deeper).str();
            out += "\r\n";
        }
        // The last child alone decides about the closing tag. After a text it follows directly, as
        // in "<c>t</c>"; after anything else it starts a new line and needs the indent.
        closeOnOwnLine = children_->GetAt(children_->GetSize() - 1)->getType() != XMLTextNode;
    }
    if (closeOnOwnLine) out += indent.str();
    out += "</" + name_.str() + ">";
    return CString(std::string_view(out));
}

// Hands out the element's own list, or null before the first add. The caller must not delete it,
// unlike the list from getElements(name).
CXMLNodeList* CXMLElement::getElements() { return children_; }

CXMLAttributeList* CXMLElement::getAttributes() { return attributes_; }

int CXMLElement::addElement(CXMLNode* node) {
    // Made before the checks, so even a refused node leaves an empty list behind; getSyntax treats
    // an empty list like none.
    if (!children_) children_ = new CXMLNodeList;
    if (!node || node->getType() == XMLAttributeNode) return 0;
    node->setParent(this);
    // The search costs time in proportion to the list, but a node entered twice would be deleted
    // twice.
    if (!listHolds(children_, node)) children_->Add(node);
    return 1;
}

int CXMLElement::addAttribute(CXMLAttribute* attribute) {
    if (!attributes_) attributes_ = new CXMLAttributeList;
    attribute->setParent(this);
    if (!listHolds(attributes_, attribute)) attributes_->Add(attribute);
    return 1;
}

// Builds a new list for the caller to delete; the nodes in it stay owned by this element. Without
// a match no list is made and the result is null.
CXMLNodeList* CXMLElement::getElements(CString name) {
    CXMLNodeList* found = nullptr;
    for (INT_PTR i = 0; children_ && i < children_->GetSize(); ++i) {
        CXMLNode* child = children_->GetAt(i);
        if (child->getName() != name) continue;
        if (!found) found = new CXMLNodeList;
        found->Add(child);
    }
    return found;
}

// Gives the first match in document order. Names are compared exactly, and texts and comments take
// part under their own names.
CXMLNode* CXMLElement::getElement(CString name) {
    for (INT_PTR i = 0; children_ && i < children_->GetSize(); ++i) {
        if (children_->GetAt(i)->getName() == name) return children_->GetAt(i);
    }
    return nullptr;
}

CXMLAttribute* CXMLElement::getAttribute(CString name) {
    for (INT_PTR i = 0; attributes_ && i < attributes_->GetSize(); ++i) {
        if (attributes_->GetAt(i)->getName() == name) return attributes_->GetAt(i);
    }
    return nullptr;
}

int CXMLElement::Load(IXMLDOMNode& node) {
    if (!node) return 0;
    setName(CString(std::string_view(node.nodeName())));
    // Both parts are loaded even when the attributes fail; the result is 1 only if both succeed.
    int attributes = LoadAttributes(node);
    int members = LoadMembers(node);
    return attributes && members ? 1 : 0;
}

int CXMLElement::LoadAttributes(IXMLDOMNode& node) {
    IXMLDOMNamedNodeMap map = node.attributes();
    // A missing map is a failure, whereas an empty one passes and leaves attributes_ null.
    if (!map) return 0;
    for (long i = 0; i < map.length(); ++i) {
        IXMLDOMNode item = map.item(i);
        if (!item) return 0;
        if (item.nodeType() != NODE_ATTRIBUTE) continue;
        // Attaches like addAttribute, but without the search for duplicates, as the attribute was
        // made a moment ago.
        auto add = [this](CXMLAttribute* a) {
            if (!attributes_) attributes_ = new CXMLAttributeList;
            a->setParent(this);
            attributes_->Add(a);
        };
        if (!loadAndAdd<CXMLAttribute>(item, add)) return 0;
    }
    return 1;
}

int CXMLElement::LoadMembers(IXMLDOMNode& node) {
    IXMLDOMNodeList list = node.childNodes();
    if (!list) return 0;
    // A node just made is in no list: it is appended without looking for it, so that loading stays
    // linear in the number of children.
    auto add = [this](CXMLNode* n) {
        if (!children_) children_ = new CXMLNodeList;
        n->setParent(this);
        children_->Add(n);
    };
    for (long i = 0; i < list.length(); ++i) {
        IXMLDOMNode item = list.item(i);
        if (!item) return 0;
        // Starts at 1 so that the node kinds skipped below count as loaded and do not end the
        // loop.
        int loaded = 1;
        switch (item.nodeType()) {
        case NODE_ELEMENT: loaded = loadAndAdd<CXMLElement>(item, add); break;
        case NODE_TEXT: loaded = loadAndAdd<CXMLText>(item, add); break;
        case NODE_COMMENT: loaded = loadAndAdd<CXMLComment>(item, add); break;
        default: break;  // CDATA sections, processing instructions, entity references
        }
        if (!loaded) return 0;
    }
    return 1;
}

// ---- CXMLDocument ----------------------------------------------------------------------------------

CXMLDocument::CXMLDocument() { type_ = XMLDocumentNode; }

CXMLDocument::CXMLDocument(CXMLElement* root) : root_(root) { type_ = XMLDocumentNode; }

// The document owns its root and both comment lists; a null root is fine for delete.
CXMLDocument::~CXMLDocument() {
    delete root_;
    deleteAll(preComments_);
    deleteAll(postComments_);
}

// A document is the top of its tree, so the argument is ignored and the link stays null.
void CXMLDocument::setParent(CXMLNode*) { parent_ = nullptr; }

// The name is that of the root element; without a root the call has no effect.
void CXMLDocument::setName(CString name) {
    if (root_) root_->setName(name);
}

CString CXMLDocument::getName() const { return root_ ? root_->getName() : CString(); }

CString CXMLDocument::getPreCommentsSyntax(CString indent) {
    CString out;
    for (INT_PTR i = 0; preComments_ && i < preComments_->GetSize(); ++i) out += preComments_->GetAt(i)->getSyntax(indent) + "\r\n";
    return out;
}

CString CXMLDocument::getPostCommentsSyntax(CString indent) {
    CString out;
    for (INT_PTR i = 0; postComments_ && i < postComments_->GetSize(); ++i) out += postComments_->GetAt(i)->getSyntax(indent) + "\r\n";
    return out;
}

CString CXMLDocument::getSyntax(CString indent) {
    CString out = getPreCommentsSyntax(indent);
    // Written with or without leading comments. In a file this break also ends the line of the
    // declaration or document type before it.
    out += "\r\n";
    if (root_) out += root_->getSyntax(indent);
    out += getPostCommentsSyntax(indent);
    out += "\r\n";
    return out;
}

CXMLElement* CXMLDocument::getElement() { return root_; }

void CXMLDocument::setElement(CXMLElement* root) {
    root_ = root;
    if (root_) root_->setParent(this);
}

namespace {

// Shared by both comment lists; the reference lets it create the one the caller passes. A refused
// comment creates no list, which differs from addElement.
int addComment(CXMLCommentList*& list, CXMLComment* comment) {
    if (!comment || comment->getType() != XMLCommentNode) return 0;
    if (!list) list = new CXMLCommentList;
    if (!listHolds(list, comment)) list->Add(comment);
    return 1;
}

}  // namespace

int CXMLDocument::addPreComment(CXMLComment* comment) { return addComment(preComments_, comment); }

int CXMLDocument::addPostComment(CXMLComment* comment) { return addComment(postComments_, comment); }

int CXMLDocument::Load(IXMLDOMNode& node) {
    if (!node) return 0;
    IXMLDOMNodeList list = node.childNodes();
    if (!list) return 0;
    for (long i = 0; i < list.length(); ++i) {
        IXMLDOMNode item = list.item(i);
        if (!item) return 0;
        int loaded = 1;
        // Other node kinds, such as a document type or a processing instruction, are passed over
        // and count as loaded.
        if (item.nodeType() == NODE_ELEMENT) {
            loaded = loadAndAdd<CXMLElement>(item, [this](CXMLElement* e) { setElement(e); });
        } else if (item.nodeType() == NODE_COMMENT) {
            loaded = loadAndAdd<CXMLComment>(item, [this](CXMLComment* c) {
                // The root marks the border: comments met before it become leading ones, those
                // after it trailing ones. This works because the loop follows document order and
                // setElement has already run by then.
                if (root_) addPostComment(c); else addPreComment(c);
                c->setParent(this);
            });
        }
        if (!loaded) return 0;
    }
    return 1;
}
