// Domkeep's XML node tree: elements, attributes, texts, comments and documents that write their own
// text (tab-indented, CR LF line ends, values escaped when they are set) and fill themselves from a
// document parsed by the platform's XML DOM. The rule library and the UML modeller build their
// files with it; CXMLFile (xml_file.h) puts a tree into a file.
//
// Ownership: an element owns the nodes in its two lists, a document its root and its comments. A
// node belongs to at most one list. Parent links never own. Nodes are not copied.
#pragma once

#include "platform/com/oleauto.h"
#include "platform/mfc/collections.h"
#include "platform/mfc/cstring.h"

class IXMLDOMNode;
class CXMLNode;
class CXMLElement;
class CXMLAttribute;
class CXMLComment;

// The children of an element (elements, texts and comments in document order) and its attributes.
using CXMLNodeList = CTypedPtrArray<CPtrArray, CXMLNode*>;
using CXMLAttributeList = CTypedPtrArray<CPtrArray, CXMLAttribute*>;
using CXMLCommentList = CTypedPtrArray<CPtrArray, CXMLComment*>;

// Node types, numbered as the DOM numbers them.
enum XMLNodeType { XMLElementNode = 1, XMLAttributeNode = 2, XMLTextNode = 3, XMLCommentNode = 8, XMLDocumentNode = 9 };

class CXMLNode {
public:
    CXMLNode();
    explicit CXMLNode(CString name);
    CXMLNode(CString name, CString value);
    virtual ~CXMLNode();
    CXMLNode(const CXMLNode&) = delete;
    CXMLNode& operator=(const CXMLNode&) = delete;

    virtual void setParent(CXMLNode* parent);
    // 1 to 12; any other number is ignored.
    virtual void setType(int type);
    // Trimmed of white space at both ends.
    virtual void setName(CString name);
    // Escaped (XMLReplaceSpecialCharacters), then trimmed of white space at both ends.
    virtual void setValue(CString value);
    virtual int getType() const;
    virtual CXMLNode* getParent() const;
    virtual CString getName() const;
    // The value in its escaped form.
    virtual CString getValue() const;
    // The node's text form; `indent` is a run of tabs.
    virtual CString getSyntax(CString indent);
    // Writes the node's text form (no declaration) to the file, replacing it; 1 when written, 0 when
    // the file could not be written.
    virtual int SaveAs(CString path);
    virtual void print();
    // The text with " & ' < > as &quot; &amp; &apos; &lt; &gt;.
    virtual CString XMLReplaceSpecialCharacters(CString text);
    // The text of a variant in the ANSI code page (numbers and booleans as their text); empty when
    // it has no text form.
    virtual CString VariantToCString(VARIANT value);

    CString getSyntax() { return getSyntax(CString()); }

protected:
    int type_ = XMLTextNode;
    CXMLNode* parent_ = nullptr;
    CString name_;
    CString value_;
};

// The inverse of XMLReplaceSpecialCharacters: the five references back to their characters, in one
// pass (so "&amp;lt;" gives "&lt;"); anything else unchanged.
CString XMLRestoreSpecialCharacters(const CString& text);

class CXMLAttribute : public CXMLNode {
public:
    CXMLAttribute();
    CXMLAttribute(CString name, CString value);
    using CXMLNode::getSyntax;
    CString getSyntax(CString indent) override;
    // Name and value from a DOM attribute; 1 loaded, 0 when the node is missing.
    virtual int Load(IXMLDOMNode& node);
};

class CXMLComment : public CXMLNode {
public:
    CXMLComment();
    explicit CXMLComment(CString text);
    using CXMLNode::getSyntax;
    CString getSyntax(CString indent) override;
    virtual int Load(IXMLDOMNode& node);
};

class CXMLText : public CXMLNode {
public:
    CXMLText();
    explicit CXMLText(CString text);
    explicit CXMLText(const char* text);
    explicit CXMLText(int number);
    explicit CXMLText(long number);
    explicit CXMLText(float number);
    explicit CXMLText(double number);
    explicit CXMLText(bool flag);
    using CXMLNode::getSyntax;
    CString getSyntax(CString indent) override;
    virtual int Load(IXMLDOMNode& node);
};

class CXMLElement : public CXMLNode {
public:
    CXMLElement();
    explicit CXMLElement(CString name);
    ~CXMLElement() override;

    using CXMLNode::getSyntax;
    CString getSyntax(CString indent) override;
    // Null until the first add.
    virtual CXMLNodeList* getElements();
    virtual CXMLAttributeList* getAttributes();
    // Appends an element, text or comment (once); 0 for null or an attribute.
    virtual int addElement(CXMLNode* node);
    // Appends the attribute (once); 1.
    virtual int addAttribute(CXMLAttribute* attribute);
    // Name, attributes and children from a DOM element; 1 when all were loaded.
    virtual int Load(IXMLDOMNode& node);

    // A new list (the caller deletes it, not its nodes) of the children with that name, in order;
    // null when none has it. Names compare exactly.
    CXMLNodeList* getElements(CString name);
    // The first child or attribute with that name, or null.
    CXMLNode* getElement(CString name);
    CXMLAttribute* getAttribute(CString name);
    int LoadAttributes(IXMLDOMNode& node);
    int LoadMembers(IXMLDOMNode& node);

private:
    CXMLNodeList* children_ = nullptr;
    CXMLAttributeList* attributes_ = nullptr;
};

class CXMLDocument : public CXMLNode {
public:
    CXMLDocument();
    explicit CXMLDocument(CXMLElement* root);
    ~CXMLDocument() override;

    // The root's name.
    void setName(CString name) override;
    CString getName() const override;
    using CXMLNode::getSyntax;
    CString getSyntax(CString indent) override;
    virtual CXMLElement* getElement();
    // The document owns the root from now on; a root it replaces is not deleted.
    virtual void setElement(CXMLElement* root);
    // Root and comments from a DOM document; 1 when all were loaded.
    virtual int Load(IXMLDOMNode& node);

    // Comments before and after the root: 0 for null or a node that is no comment, 1 otherwise (a
    // comment already there is not added again).
    int addPreComment(CXMLComment* comment);
    int addPostComment(CXMLComment* comment);

protected:
    // A document has no parent.
    void setParent(CXMLNode* parent) override;

private:
    CString getPreCommentsSyntax(CString indent);
    CString getPostCommentsSyntax(CString indent);

    CXMLElement* root_ = nullptr;
    CXMLCommentList* preComments_ = nullptr;
    CXMLCommentList* postComments_ = nullptr;
};
