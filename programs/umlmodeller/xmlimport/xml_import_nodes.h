// How the readers of the model XML import look at a node: attributes as text through the node's
// attribute collection, child lists by position among the child elements (the writer creates them
// in alphabetical order of their names), numbers as the C library's atoi reads them, and the test
// that an element carries everything its reader reads before anything is made for it.
#pragma once

#include "platform/mfc/cstring.h"
#include "platform/xmldom/xmldom.h"

#include <initializer_list>
#include <vector>

namespace xml_import_detail {

// The attribute's value; empty when the node has no such attribute.
CString AttributeText(const IXMLDOMNode& node, const char* name);
bool HasAttribute(const IXMLDOMNode& node, const char* name);
// Every attribute named is there, and so are "Documentation", "Name", "OID" and "StereoType" when
// `basics` is true; the node has at least `lists` child elements.
bool Readable(const IXMLDOMNode& node, bool basics, std::initializer_list<const char*> attributes, int lists = 0);

// The child element at a position (0 the first); null when there are fewer.
IXMLDOMNode ChildElement(const IXMLDOMNode& node, int position);
// The child elements of the list at that position, in document order; none when it is missing.
std::vector<IXMLDOMNode> ListEntries(const IXMLDOMNode& node, int position);
// The child elements of a node.
std::vector<IXMLDOMNode> ChildElements(const IXMLDOMNode& node);
// The "ID" texts of the entries of the reference list at that position (an entry without one is
// left out).
std::vector<CString> ReferenceIds(const IXMLDOMNode& node, int position);

// atoi: leading blanks, a sign and digits; 0 when there are none; out of range wraps to 32 bits.
int NumberOf(const CString& text);
// A flag written as a number: any value but 0 is true.
inline bool NumberFlag(const CString& text) { return NumberOf(text) != 0; }
// A flag written as a word: true exactly for "True".
inline bool WordFlag(const CString& text) { return text == "True"; }

// Every line feed that does not follow a carriage return gets one, so that a text holds carriage
// return plus line feed as its line breaks; pairs already there stay as they are.
CString WithCarriageReturns(const CString& text);

}  // namespace xml_import_detail
