// What the sources of the rules library share behind the public headers: the members every
// concrete class defines the same way, the debug dump's frame, and attribute reading and writing.
#pragma once

#include "libs/rules/rule_object.h"

#include "libs/xmldom/xml_node.h"

#include <memory>
#include <vector>

class CRule;

// Copy construction, assignment, Clone and the chaining of the XML steps and of emptying to the
// direct base class, for a concrete class X with the element name `element`.
#define CANONIX_DEFINE_COMMON(X, Base, element)                     \
    X::X(const X& other) : X() { X::Copy(&other); }                 \
    X& X::operator=(const X& other) {                               \
        X::Copy(&other);                                            \
        return *this;                                               \
    }                                                               \
    void X::SetXMLElementName(CXMLElement* e) const { e->setName(element); } \
    void X::ExportBase(CXMLElement* e) const {                      \
        Base::ExportBase(e);                                        \
        Base::ExportAttributes(e);                                  \
        Base::ExportChildren(e);                                    \
    }                                                               \
    void X::ImportBase(CXMLElement* e) {                            \
        Base::ImportBase(e);                                        \
        Base::ImportAttributes(e);                                  \
        Base::ImportChildren(e);                                    \
    }                                                               \
    void X::EmptyForImport() {                                      \
        setEmpty();                                                 \
        Base::EmptyForImport();                                     \
    }

#define CANONIX_DEFINE_CLONE(X) \
    CRuleObject* X::Clone() const { return new X(*this); }

namespace canonix {

// The dump's frame: "//{X instance at address: 0X...", the class's own lines, the children's and
// the base part's dumps, "//}end of X".
CString DumpFrame(const char* className, const void* address, const CString& body);
inline CString FlagText(bool flag) { return flag ? "true" : "false"; }

// Attributes of the rule set XML: written escaped by the node tree, read back unescaped.
void WriteAttribute(CXMLElement* element, const char* name, const CString& value);
// False when the element has no such attribute.
bool ReadAttribute(CXMLElement* element, const char* name, CString* value);
// A decimal number from the start of the text (blanks and a sign first; 0 without digits).
int ReadDecimal(const CString& text);
CString DecimalText(int number);
// The element children of an element, in order (texts and comments left out).
std::vector<CXMLElement*> ChildElements(CXMLElement* element);
// The child element at the position, or null.
CXMLElement* ChildAt(CXMLElement* element, size_t position);
// True when the element is there and has that name.
bool Named(const CXMLElement* element, const char* name);
// The rule has a label with a name that is not empty.
bool HasNamedLabel(const CRule* rule);
// A new element of that name appended to `parent`.
CXMLElement* AppendElement(CXMLElement* parent, const char* name);

// Each child element that makes an object of class T (or one derived from it) is read into that
// object and handed to `store` with the element and its position among the child elements.
template <class T, class Store>
void importEach(CXMLElement* element, Store store) {
    const std::vector<CXMLElement*> children = ChildElements(element);
    for (size_t i = 0; i < children.size(); ++i) {
        std::unique_ptr<CRuleObject> object(CRuleObjectFactory::GetInstance()->CreateRuleObject(children[i]->getName()));
        T* typed = dynamic_cast<T*>(object.get());
        if (!typed) continue;
        typed->importXML(children[i]);
        store(typed, children[i], i);
    }
}

// One child element per list element, in order.
template <class T>
void exportEach(CXMLElement* element, const RuleList<T>& list) {
    for (T* item : list.items()) element->addElement(item->toXMLElement());
}

}  // namespace canonix
