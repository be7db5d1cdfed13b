// What the DOM's sources share behind the public header: the state of a document (its libxml2
// tree, the nodes it keeps alive, its last parse error), text conversion between the libraries'
// code page and libxml2's UTF-8, the safe parser options and the capture of libxml2's messages.
//
// Memory: no node is freed while its document lives. Nodes created or removed are kept as orphans,
// contents replaced by a new load are kept as retired trees; both are freed with the document, so a
// handle never points at freed memory. The tree is therefore edited by splicing pointers, never by
// the libxml2 calls that merge or free nodes.
#pragma once

#include "platform/xmldom/xmldom.h"

#include "platform/xmlbounds/xml_bounds.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <string>
#include <string_view>
#include <vector>

namespace xmldom_detail {

// Parsing never touches the network, loads no DTD and substitutes no entity.
constexpr int kSafeParseOptions = XML_PARSE_NONET | XML_PARSE_BIG_LINES | XML_PARSE_NOWARNING;

// Installs the process's handlers once: libxml2 and libxslt print nothing, external resources of
// schemas and style sheets load only from local files, and documents load none at all.
void EnsureLibrariesReady();

// While it lives, libxml2's messages on this thread go to `first` (the first error kept) and
// external loads are refused entirely when `refuseExternal` is set.
class ErrorCapture {
public:
    explicit ErrorCapture(bool refuseExternal = false);
    ~ErrorCapture();
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;
    bool any() const { return has_; }
    int code() const { return code_; }
    int line() const { return line_; }
    int column() const { return column_; }
    const std::string& message() const { return message_; }
    // Records a message handed on by a library that reports through text only.
    void addText(const std::string& text);
    // The handlers, for the library calls that take them per context (self: the capture).
    static void onStructured(void* self, xmlErrorPtr error);
    static void onGeneric(void* self, const char* format, ...);

private:
    ErrorCapture* previous_;
    bool previousRefuse_;
    bool has_ = false;
    int code_ = 0;
    int line_ = 0;
    int column_ = 0;
    std::string message_;
};

// While it lives, the external resources read on this thread (a schema's includes, imports and
// redefinitions) load only from files inside `folder` (a real path, no link in it): no network
// address, nothing reached by "..", an absolute path or a link leading out. The first reference
// refused is kept.
class SchemaFolderScope {
public:
    explicit SchemaFolderScope(std::string folder);
    ~SchemaFolderScope();
    SchemaFolderScope(const SchemaFolderScope&) = delete;
    SchemaFolderScope& operator=(const SchemaFolderScope&) = delete;
    static SchemaFolderScope* current();
    // The real path of the file `url` names when it lies inside the folder; empty (and the
    // reference kept) otherwise.
    std::string admit(const char* url);
    const std::string& refused() const { return refused_; }
    // A file admitted but not read, its start tags past their bounds: why (the first such).
    void exceed(const std::string& reason) {
        if (exceeded_.empty()) exceeded_ = reason;
    }
    const std::string& exceeded() const { return exceeded_; }

private:
    SchemaFolderScope* previous_;
    std::string folder_;
    std::string refused_;
    std::string exceeded_;
};

// Texts of the libraries (active code page) to and from libxml2's UTF-8.
std::string ToUtf8(const char* ansi);
std::string FromUtf8(const xmlChar* utf8);
std::string FromUtf8(std::string_view utf8);
inline const xmlChar* X(const std::string& utf8) { return reinterpret_cast<const xmlChar*>(utf8.c_str()); }
// A VT_BSTR variant holding a UTF-8 text whole (the caller's conversion to its code page comes later).
_variant_t TextVariant(const std::string& utf8);

// Reads a file of the file system (Windows paths mapped); false when it cannot be read, or (with
// the breach's reason, nothing read) when it is longer than a document may be.
bool ReadWholeFile(const char* path, std::string* bytes, std::string* mappedPath, xml_bounds::Breach* tooLarge = nullptr);

// The real path of a file of the file system, links followed; "" when it cannot be resolved.
std::string RealPath(const std::string& path);
// The real folder of a file ("" when the file cannot be resolved).
std::string RealFolderOf(const std::string& file);
// The real path of `path` when it names a file inside the real folder `folder` (at any depth);
// "" otherwise, links leading out included.
std::string RealPathInside(const std::string& path, const std::string& folder);

struct DocState : std::enable_shared_from_this<DocState> {
    DocState();
    ~DocState();
    DocState(const DocState&) = delete;
    DocState& operator=(const DocState&) = delete;

    // Replaces the tree; the old one is retired.
    void install(xmlDocPtr tree);
    void keepOrphan(xmlNodePtr node) { orphans.push_back(node); }
    IXMLDOMNode wrap(xmlNodePtr node);
    IXMLDOMNode wrapNamespace(xmlNsPtr ns, xmlNodePtr owner);
    void setError(long code, long line, long column, const std::string& reason, const std::string& url);
    void clearError() { error = IXMLDOMParseError(); }

    xmlDocPtr xml = nullptr;
    std::vector<xmlDocPtr> retired;
    std::vector<xmlNodePtr> orphans;
    std::string source;  // the UTF-8 text last loaded, for the source line of an error
    IXMLDOMParseError error;
    bool validateOnParse = true;
    std::string selectionLanguage = "XPath";
    IXMLDOMSchemaCollection schemas;
};

// Tree edits that neither merge nor free nodes.
void UnlinkNode(xmlNodePtr node);
void LinkChild(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before);
// The declaration child ("xml" processing instruction) of a document, or null.
xmlNodePtr DeclarationOf(xmlDocPtr doc);
// The encoding a declaration names ("UTF-8" when it names none).
std::string EncodingOfDeclaration(xmlNodePtr declaration);
// Serialises a document (declaration first, then its other children) in an encoding; false when the
// encoding has no converter.
bool SerializeDocument(xmlDocPtr doc, const std::string& encoding, std::string* out);
// Parses UTF-8 or declared-encoding bytes into a DOM tree: white-space text dropped, declaration
// kept as the first child. Null on error (reported through the capture).
xmlDocPtr ParseDocument(const std::string& bytes, const char* url, bool forceUtf8);

}  // namespace xmldom_detail
