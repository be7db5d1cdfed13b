// The XML DOM of the libraries, over libxml2 and libxslt: documents loaded from files or text and
// saved in the encoding their declaration names, nodes and their lists, XPath 1.0 selection, a
// schema cache for XSD validation with its parse-error report, and XSLT templates with parameters.
//
// Handles: every node, list and document is a small handle that shares the document it belongs to;
// copying a handle copies the reference, and a node stays usable (detached, if it was removed) while
// any handle to it or its document lives. A default-made handle is null (false in a test); every
// operation that cannot give a node gives a null handle, every operation that can fail answers an
// HRESULT. The `Ptr` names stand for the same handles and may be used with -> as well as with '.'.
//
// Texts in and out are in the active ANSI code page; characters it lacks become '?' on the way out.
//
// Loading never reaches the network, never loads an external DTD and never expands an external
// entity: a document that refers to them loads as if they were not there. Text nodes of white space
// only are dropped while loading (unless xml:space="preserve" holds), and the XML declaration becomes
// the document's first child, a processing instruction named "xml", from which save takes the
// encoding (UTF-8 when there is none). With validateOnParse, a document type is checked against the
// declarations of the document itself (its internal subset) and, for a document loaded from a file,
// against the DTD its document type names when that is a local file beside the document (a relative
// name without scheme, drive or step up). That DTD is the one file read besides the document; the
// external entities and parameter entities it declares are not. A document type that names anything
// else is not checked against.
#pragma once

#include "platform/com/comutil.h"
#include "platform/com/oleauto.h"

#include <memory>
#include <string>

namespace xmldom_detail {
struct DocState;
struct SchemaState;
struct TemplateState;
struct ProcessorState;
}  // namespace xmldom_detail

enum DOMNodeType {
    NODE_INVALID = 0,
    NODE_ELEMENT = 1,
    NODE_ATTRIBUTE = 2,
    NODE_TEXT = 3,
    NODE_CDATA_SECTION = 4,
    NODE_ENTITY_REFERENCE = 5,
    NODE_ENTITY = 6,
    NODE_PROCESSING_INSTRUCTION = 7,
    NODE_COMMENT = 8,
    NODE_DOCUMENT = 9,
    NODE_DOCUMENT_TYPE = 10,
    NODE_DOCUMENT_FRAGMENT = 11,
    NODE_NOTATION = 12,
};

class IXMLDOMNode;
class IXMLDOMElement;
class IXMLDOMAttribute;
class IXMLDOMDocument;
class IXMLDOMNodeList;
class IXMLDOMNamedNodeMap;

class IXMLDOMNode {
public:
    IXMLDOMNode() = default;
    explicit operator bool() const { return doc_ != nullptr; }
    IXMLDOMNode* operator->() { return this; }
    const IXMLDOMNode* operator->() const { return this; }
    // The same node.
    friend bool operator==(const IXMLDOMNode& a, const IXMLDOMNode& b);
    friend bool operator!=(const IXMLDOMNode& a, const IXMLDOMNode& b) { return !(a == b); }

    DOMNodeType nodeType() const;
    // The tag or attribute name with its prefix; "#text", "#comment", "#cdata-section", "#document";
    // the target of a processing instruction; the name of a document type.
    std::string nodeName() const;
    // The text of a text, comment, CDATA, processing-instruction or attribute node; VT_NULL for the
    // other kinds.
    _variant_t nodeValue() const;
    HRESULT put_nodeValue(const char* value);
    // The text of the node and everything below it.
    std::string text() const;
    // Replaces what the node holds with one text.
    HRESULT put_text(const char* value);
    // The node and everything below it as XML text (a document with its declaration).
    std::string xml() const;

    IXMLDOMNode parentNode() const;
    IXMLDOMNode firstChild() const;
    IXMLDOMNode lastChild() const;
    IXMLDOMNode previousSibling() const;
    IXMLDOMNode nextSibling() const;
    // The children at the time of the call (none for an attribute).
    IXMLDOMNodeList childNodes() const;
    bool hasChildNodes() const;
    // The attributes of an element, namespace declarations included; null for other nodes.
    IXMLDOMNamedNodeMap attributes() const;
    IXMLDOMDocument ownerDocument() const;

    // A node of the same document is moved from where it stood; a node of another document is
    // copied in. Each gives the node inserted (or removed), null when refused.
    IXMLDOMNode appendChild(const IXMLDOMNode& child);
    // Before `reference` (at the end when null).
    IXMLDOMNode insertBefore(const IXMLDOMNode& child, const IXMLDOMNode& reference);
    IXMLDOMNode removeChild(const IXMLDOMNode& child);
    IXMLDOMNode replaceChild(const IXMLDOMNode& newChild, const IXMLDOMNode& oldChild);
    IXMLDOMNode cloneNode(bool deep) const;

    // XPath 1.0 from this node. Null for an expression that does not parse or that selects no
    // node-set; an empty list when nothing matches.
    IXMLDOMNodeList selectNodes(const char* xpath) const;
    IXMLDOMNode selectSingleNode(const char* xpath) const;

    // Transforms this node's document with a style sheet; the result replaces the output document's
    // content (an XML result gets a declaration naming the style sheet's output encoding).
    HRESULT transformNodeToObject(const IXMLDOMNode& stylesheet, const IXMLDOMDocument& output) const;

protected:
    friend struct xmldom_detail::DocState;
    friend struct xmldom_detail::ProcessorState;
    friend class IXMLDOMElement;
    friend class IXMLDOMDocument;
    friend class IXMLDOMNodeList;
    friend class IXMLDOMNamedNodeMap;
    friend class IXSLTemplate;
    friend class IXSLProcessor;
    IXMLDOMNode(std::shared_ptr<xmldom_detail::DocState> doc, void* node, void* owner = nullptr)
        : doc_(std::move(doc)), node_(node), owner_(owner) {}
    void* raw() const;
    bool isNamespace() const { return owner_ != nullptr; }

    std::shared_ptr<xmldom_detail::DocState> doc_;
    void* node_ = nullptr;   // the libxml2 node; null for the document itself
    void* owner_ = nullptr;  // the element of a namespace declaration (node_ is then the declaration)
};

class IXMLDOMElement : public IXMLDOMNode {
public:
    IXMLDOMElement() = default;
    // The node as an element; null when it is none.
    explicit IXMLDOMElement(const IXMLDOMNode& node);
    IXMLDOMElement* operator->() { return this; }
    const IXMLDOMElement* operator->() const { return this; }

    std::string tagName() const { return nodeName(); }
    // The value as text; VT_NULL when the element has no such attribute.
    _variant_t getAttribute(const char* name) const;
    // The value is taken as text.
    HRESULT setAttribute(const char* name, const _variant_t& value);
    HRESULT removeAttribute(const char* name);
    IXMLDOMAttribute getAttributeNode(const char* name) const;
    // Every element below this one with that name ("*": every one), in document order.
    IXMLDOMNodeList getElementsByTagName(const char* name) const;
};

class IXMLDOMAttribute : public IXMLDOMNode {
public:
    IXMLDOMAttribute() = default;
    explicit IXMLDOMAttribute(const IXMLDOMNode& node);
    IXMLDOMAttribute* operator->() { return this; }
    std::string name() const { return nodeName(); }
    _variant_t value() const { return nodeValue(); }
    HRESULT put_value(const char* value) { return put_nodeValue(value); }
};

class IXMLDOMNodeList {
public:
    IXMLDOMNodeList() = default;
    explicit operator bool() const { return state_ != nullptr; }
    IXMLDOMNodeList* operator->() { return this; }
    const IXMLDOMNodeList* operator->() const { return this; }
    long length() const;
    // Null outside 0 to length - 1.
    IXMLDOMNode item(long index) const;

private:
    friend class IXMLDOMNode;
    friend class IXMLDOMElement;
    friend class IXMLDOMDocument;
    struct State;
    std::shared_ptr<State> state_;
};

class IXMLDOMNamedNodeMap {
public:
    IXMLDOMNamedNodeMap() = default;
    explicit operator bool() const { return state_ != nullptr; }
    IXMLDOMNamedNodeMap* operator->() { return this; }
    const IXMLDOMNamedNodeMap* operator->() const { return this; }
    long length() const;
    IXMLDOMNode item(long index) const;
    IXMLDOMNode getNamedItem(const char* name) const;

private:
    friend class IXMLDOMNode;
    struct State;
    std::shared_ptr<State> state_;
};

class IXMLDOMParseError {
public:
    // 0 when there is no error; the parser's error number for an XML or validation error;
    // E_ACCESSDENIED (as a negative number) when the file could not be read.
    long errorCode() const { return errorCode_; }
    long line() const { return line_; }
    long linepos() const { return linepos_; }
    long filepos() const { return filepos_; }
    std::string reason() const { return reason_; }
    // The line of the source text where the error lies (empty for a document built in memory).
    std::string srcText() const { return srcText_; }
    std::string url() const { return url_; }

private:
    friend struct xmldom_detail::DocState;
    long errorCode_ = 0;
    long line_ = 0;
    long linepos_ = 0;
    long filepos_ = 0;
    std::string reason_;
    std::string srcText_;
    std::string url_;
};

// The XSD schemas of a validation, one per target namespace.
class IXMLDOMSchemaCollection {
public:
    static IXMLDOMSchemaCollection Create();
    IXMLDOMSchemaCollection() = default;
    explicit operator bool() const { return state_ != nullptr; }
    IXMLDOMSchemaCollection* operator->() { return this; }
    // Reads the schema file (a Windows path, relative to the current folder) for the namespace ("" for
    // none); E_FAIL when it cannot be read or is no valid schema, E_INVALIDARG when its target
    // namespace is another. The last error's text: lastError().
    HRESULT add(const char* namespaceURI, const char* location);
    long length() const;
    std::string lastError() const;

private:
    friend class IXMLDOMDocument;
    std::shared_ptr<xmldom_detail::SchemaState> state_;
};

class IXMLDOMDocument : public IXMLDOMNode {
public:
    // A new empty document.
    static IXMLDOMDocument Create();
    IXMLDOMDocument() = default;
    explicit IXMLDOMDocument(const IXMLDOMNode& node);
    IXMLDOMDocument* operator->() { return this; }
    const IXMLDOMDocument* operator->() const { return this; }

    // Replace the content; false (with parseError set, the document left empty) when the text is
    // not well-formed, fails validateOnParse or the file cannot be read.
    bool load(const char* path);
    // As load, for a copy of a document that stands at `documentPath`: its DTD is looked for there.
    bool load(const char* path, const char* documentPath);
    bool loadXML(const char* text);
    IXMLDOMParseError parseError() const;
    // Writes the document in the encoding its declaration names, replacing the file only when the
    // whole text is written. E_FAIL for an encoding without a converter or a file that cannot be
    // written.
    HRESULT save(const char* path) const;

    IXMLDOMElement documentElement() const;
    // Makes the element the root, replacing the root there was.
    HRESULT putref_documentElement(const IXMLDOMElement& root);
    IXMLDOMElement createElement(const char* tagName);
    IXMLDOMNode createTextNode(const char* data);
    IXMLDOMNode createComment(const char* data);
    IXMLDOMNode createCDATASection(const char* data);
    IXMLDOMNode createProcessingInstruction(const char* target, const char* data);
    IXMLDOMAttribute createAttribute(const char* name);
    IXMLDOMNodeList getElementsByTagName(const char* name) const;

    bool validateOnParse() const;
    void put_validateOnParse(bool validate);
    // "SelectionLanguage": "XPath" (the default) or "XSLPattern", both read as XPath 1.0.
    HRESULT setProperty(const char* name, const _variant_t& value);
    _variant_t getProperty(const char* name) const;

    HRESULT putref_schemas(const IXMLDOMSchemaCollection& schemas);
    IXMLDOMSchemaCollection schemas() const;
    // Validates the document against the schema of its root element's namespace; the error
    // (errorCode 0 when valid) is also kept as the document's parseError.
    IXMLDOMParseError validate();
};

class IXSLProcessor;

class IXSLTemplate {
public:
    static IXSLTemplate Create();
    IXSLTemplate() = default;
    explicit operator bool() const { return state_ != nullptr; }
    IXSLTemplate* operator->() { return this; }
    // Compiles the style sheet document (a copy: later changes to it do not count); E_FAIL when it is
    // no valid style sheet.
    HRESULT putref_stylesheet(const IXMLDOMNode& stylesheet);
    // Null before a style sheet was set.
    IXSLProcessor createProcessor() const;

private:
    std::shared_ptr<xmldom_detail::TemplateState> state_;
};

class IXSLProcessor {
public:
    IXSLProcessor() = default;
    explicit operator bool() const { return state_ != nullptr; }
    IXSLProcessor* operator->() { return this; }
    HRESULT put_input(const IXMLDOMNode& input);
    // The document the result goes to; without one, the result is kept as text (outputText).
    HRESULT put_output(const IXMLDOMDocument& output);
    // A parameter of the style sheet, given as text (namespaces other than none are refused).
    HRESULT addParameter(const char* name, const _variant_t& value, const char* namespaceURI = "");
    bool transform();
    std::string outputText() const;
    std::string lastError() const;

private:
    friend class IXSLTemplate;
    std::shared_ptr<xmldom_detail::ProcessorState> state_;
};

using IXMLDOMNodePtr = IXMLDOMNode;
using IXMLDOMElementPtr = IXMLDOMElement;
using IXMLDOMAttributePtr = IXMLDOMAttribute;
using IXMLDOMDocumentPtr = IXMLDOMDocument;
using IXMLDOMDocument2 = IXMLDOMDocument;
using IXMLDOMDocument2Ptr = IXMLDOMDocument;
using IXMLDOMNodeListPtr = IXMLDOMNodeList;
using IXMLDOMNamedNodeMapPtr = IXMLDOMNamedNodeMap;
using IXMLDOMParseErrorPtr = IXMLDOMParseError;
using IXMLDOMSchemaCollectionPtr = IXMLDOMSchemaCollection;
using IXSLTemplatePtr = IXSLTemplate;
using IXSLProcessorPtr = IXSLProcessor;

// Which parser version a program works with, as the registry's classes root records it: the default
// value of "Msxml2.DOMDocument\CurVer" ("Msxml2.DOMDocument.3.0" gives 3, "Msxml2.DOMDocument.4.0"
// gives 4, any other text 0, no key or value 1); below 3, a key "Msxml2.DOMDocument.4.0\CLSID" gives
// 4, its absence 1; any result but 3 or 4 ends as 0 (no parser). Keys count only when they open with
// full access.
int DetectMsxmlVersion();
// This DOM serves the classes of parser version 4: records its class id under
// "Msxml2.DOMDocument.4.0\CLSID", as that parser's installer would, so that the lookups above find
// it. A key already there is left as it is. Each program calls it at start-up.
void RegisterXmlDomParser();
