// Documents: the libraries' one-time set-up (silent, no network, no external entities), loading
// from files and texts, the declaration kept as the first child, saving in the declared encoding,
// and the factory operations of a document.
#include "xmldom_internal.h"

#include "platform/win32/files.h"
#include "platform/win32/strings.h"
#include "platform/xmlbounds/xml_bounds.h"

#include <sys/stat.h>

#include <libxml/parserInternals.h>
#include <libxml/valid.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlsave.h>
#include <libxslt/documents.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

namespace xmldom_detail {

namespace {

thread_local ErrorCapture* t_capture = nullptr;
thread_local bool t_refuseExternal = false;

void silentGeneric(void*, const char*, ...) {}
void silentStructured(void*, xmlErrorPtr) {}

xmlParserInputPtr safeEntityLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
    if (t_refuseExternal) return nullptr;
    if (SchemaFolderScope* scope = SchemaFolderScope::current()) {
        // Read straight from the admitted file: no catalogue may send the load elsewhere.
        const std::string path = scope->admit(url);
        if (path.empty()) return nullptr;
        // What it includes is received text as much as the schema: its start tags are bounded first.
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        xml_bounds::Breach breach;
        if (!xml_bounds::WithinBounds(bytes, false, &breach)) {
            scope->exceed(breach.reason);
            return nullptr;
        }
        return ctxt ? xmlNewInputFromFile(ctxt, path.c_str()) : xmlNoNetExternalEntityLoader(path.c_str(), id, ctxt);
    }
    return xmlNoNetExternalEntityLoader(url, id, ctxt);
}

// Style sheets' includes and the documents they read: local files only, parsed as documents are.
xmlDocPtr safeStylesheetLoader(const xmlChar* uri, xmlDictPtr dict, int, void*, xsltLoadType) {
    xmlParserCtxtPtr pctxt = xmlNewParserCtxt();
    if (!pctxt) return nullptr;
    if (dict) {
        if (pctxt->dict) xmlDictFree(pctxt->dict);
        pctxt->dict = dict;
        xmlDictReference(dict);
    }
    xmlCtxtUseOptions(pctxt, kSafeParseOptions | XML_PARSE_NOCDATA);
    xmlParserInputPtr input = xmlLoadExternalEntity(reinterpret_cast<const char*>(uri), nullptr, pctxt);
    if (!input) {
        xmlFreeParserCtxt(pctxt);
        return nullptr;
    }
    inputPush(pctxt, input);
    if (!pctxt->directory) pctxt->directory = xmlParserGetDirectory(reinterpret_cast<const char*>(uri));
    xmlParseDocument(pctxt);
    xmlDocPtr doc = nullptr;
    if (pctxt->wellFormed) {
        doc = pctxt->myDoc;
    } else {
        xmlFreeDoc(pctxt->myDoc);
    }
    pctxt->myDoc = nullptr;
    xmlFreeParserCtxt(pctxt);
    return doc;
}

bool isXmlBlank(const xmlChar* text) {
    if (!text) return true;
    for (; *text; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n') return false;
    }
    return true;
}

// xsl:text keeps its white space: in a style sheet it is the text to write.
bool isStylesheetText(xmlNodePtr element) {
    return element->ns && element->ns->href && element->name &&
           std::strcmp(reinterpret_cast<const char*>(element->ns->href), "http://www.w3.org/1999/XSL/Transform") == 0 &&
           std::strcmp(reinterpret_cast<const char*>(element->name), "text") == 0;
}

void dropBlankText(xmlNodePtr parent) {
    bool preserve = parent->type == XML_ELEMENT_NODE && (xmlNodeGetSpacePreserve(parent) == 1 || isStylesheetText(parent));
    for (xmlNodePtr child = parent->children; child;) {
        xmlNodePtr next = child->next;
        if (child->type == XML_TEXT_NODE && !preserve && isXmlBlank(child->content)) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        } else if (child->type == XML_ELEMENT_NODE) {
            dropBlankText(child);
        }
        child = next;
    }
}

// The inside of the text's XML declaration ("version=... encoding=..."), empty when it has none.
std::string declarationText(std::string_view bytes) {
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF && static_cast<unsigned char>(bytes[1]) == 0xBB &&
        static_cast<unsigned char>(bytes[2]) == 0xBF) {
        bytes.remove_prefix(3);
    }
    if (bytes.size() < 6 || bytes.substr(0, 5) != "<?xml") return std::string();
    char after = bytes[5];
    if (after != ' ' && after != '\t' && after != '\r' && after != '\n') return std::string();
    size_t end = bytes.find("?>");
    if (end == std::string_view::npos) return std::string();
    std::string inner(bytes.substr(5, end - 5));
    size_t first = inner.find_first_not_of(" \t\r\n");
    size_t last = inner.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : inner.substr(first, last - first + 1);
}

std::string sourceLine(const std::string& source, long line) {
    if (line <= 0) return std::string();
    size_t start = 0;
    for (long l = 1; l < line; ++l) {
        start = source.find('\n', start);
        if (start == std::string::npos) return std::string();
        ++start;
    }
    size_t end = source.find('\n', start);
    std::string text = source.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return FromUtf8(text);
}

long offsetOfLine(const std::string& source, long line, long column) {
    if (line <= 0) return 0;
    size_t start = 0;
    for (long l = 1; l < line; ++l) {
        start = source.find('\n', start);
        if (start == std::string::npos) return 0;
        ++start;
    }
    return static_cast<long>(start) + (column > 0 ? column - 1 : 0);
}

}  // namespace

void EnsureLibrariesReady() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(safeEntityLoader);
        xsltSetLoaderFunc(safeStylesheetLoader);
    });
    // Per thread in libxml2: set each time, cheaply.
    if (!t_capture) {
        xmlSetGenericErrorFunc(nullptr, silentGeneric);
        xmlSetStructuredErrorFunc(nullptr, silentStructured);
        xsltSetGenericErrorFunc(nullptr, silentGeneric);
    }
}

// ---- Messages --------------------------------------------------------------------------------------

ErrorCapture::ErrorCapture(bool refuseExternal)
    : previous_(t_capture), previousRefuse_(t_refuseExternal) {
    EnsureLibrariesReady();
    t_capture = this;
    if (refuseExternal) t_refuseExternal = true;
    xmlSetStructuredErrorFunc(this, &ErrorCapture::onStructured);
    xmlSetGenericErrorFunc(this, &ErrorCapture::onGeneric);
    xsltSetGenericErrorFunc(this, &ErrorCapture::onGeneric);
}

ErrorCapture::~ErrorCapture() {
    t_capture = previous_;
    t_refuseExternal = previousRefuse_;
    if (previous_) {
        xmlSetStructuredErrorFunc(previous_, &ErrorCapture::onStructured);
        xmlSetGenericErrorFunc(previous_, &ErrorCapture::onGeneric);
        xsltSetGenericErrorFunc(previous_, &ErrorCapture::onGeneric);
    } else {
        xmlSetGenericErrorFunc(nullptr, silentGeneric);
        xmlSetStructuredErrorFunc(nullptr, silentStructured);
        xsltSetGenericErrorFunc(nullptr, silentGeneric);
    }
}

void ErrorCapture::onStructured(void* self, xmlErrorPtr error) {
    auto* capture = static_cast<ErrorCapture*>(self);
    if (!capture || !error || error->level < XML_ERR_ERROR || capture->has_) return;
    capture->has_ = true;
    capture->code_ = error->code;
    capture->line_ = error->line;
    capture->column_ = error->int2;
    std::string message = error->message ? error->message : "";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    capture->message_ = message;
}

void ErrorCapture::onGeneric(void* self, const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (self) static_cast<ErrorCapture*>(self)->addText(buffer);
}

void ErrorCapture::addText(const std::string& text) {
    if (has_) {
        // Messages of libxslt arrive in pieces; the first message is kept whole.
        if (message_.size() < 512 && code_ == XML_ERR_OK) message_ += text;
        return;
    }
    has_ = true;
    code_ = XML_ERR_OK;
    message_ = text;
    while (!message_.empty() && (message_.back() == '\n' || message_.back() == ' ')) message_.pop_back();
}

// ---- Texts and files -------------------------------------------------------------------------------

std::string ToUtf8(const char* ansi) { return ansi ? CodePageToUtf8(ansi, CP_ACP) : std::string(); }

std::string FromUtf8(const xmlChar* utf8) {
    return utf8 ? Utf8ToCodePage(reinterpret_cast<const char*>(utf8), CP_ACP) : std::string();
}

std::string FromUtf8(std::string_view utf8) { return Utf8ToCodePage(utf8, CP_ACP); }

_variant_t TextVariant(const std::string& utf8) {
    _variant_t out;
    out.vt = VT_BSTR;
    out.bstrVal = AnsiToBSTR(utf8.c_str(), CP_UTF8);
    return out;
}

bool ReadWholeFile(const char* path, std::string* bytes, std::string* mappedPath, xml_bounds::Breach* tooLarge) {
    if (!path || !*path) return false;
    std::string mapped = MapWindowsPath(path);
    std::ifstream in(mapped, std::ios::binary);
    if (!in) return false;
    // The size first: a document past the bound is not read at all.
    struct stat info {};
    if (stat(mapped.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        !xml_bounds::WithinDocumentSize(static_cast<unsigned long long>(info.st_size), tooLarge)) {
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return false;
    *bytes = std::move(content).str();
    if (mappedPath) *mappedPath = mapped;
    return true;
}

// ---- Document state --------------------------------------------------------------------------------

DocState::DocState() { EnsureLibrariesReady(); }

DocState::~DocState() {
    // Orphans first (they may use the documents' dictionaries), then the trees. The detached ones
    // are found before any is freed (a freed one may hold others), each once.
    std::vector<xmlNodePtr> detached;
    for (xmlNodePtr node : orphans) {
        if (!node->parent && std::find(detached.begin(), detached.end(), node) == detached.end()) detached.push_back(node);
    }
    for (xmlNodePtr node : detached) {
        if (node->type == XML_ATTRIBUTE_NODE) {
            xmlFreeProp(reinterpret_cast<xmlAttrPtr>(node));
        } else {
            xmlFreeNode(node);
        }
    }
    for (xmlDocPtr doc : retired) xmlFreeDoc(doc);
    if (xml) xmlFreeDoc(xml);
}

void DocState::install(xmlDocPtr tree) {
    if (xml) retired.push_back(xml);
    xml = tree;
}

IXMLDOMNode DocState::wrap(xmlNodePtr node) {
    if (!node) return IXMLDOMNode();
    if (node == reinterpret_cast<xmlNodePtr>(xml)) return IXMLDOMNode(shared_from_this(), nullptr);
    return IXMLDOMNode(shared_from_this(), node);
}

IXMLDOMNode DocState::wrapNamespace(xmlNsPtr ns, xmlNodePtr owner) {
    if (!ns || !owner) return IXMLDOMNode();
    return IXMLDOMNode(shared_from_this(), ns, owner);
}

void DocState::setError(long code, long line, long column, const std::string& reason, const std::string& url) {
    error = IXMLDOMParseError();
    error.errorCode_ = code;
    error.line_ = line;
    error.linepos_ = column;
    error.reason_ = FromUtf8(reason);
    error.url_ = url;
    error.srcText_ = sourceLine(source, line);
    error.filepos_ = offsetOfLine(source, line, column);
}

// ---- Tree edits ------------------------------------------------------------------------------------

void UnlinkNode(xmlNodePtr node) {
    if (!node || !node->parent) {
        if (node) node->prev = node->next = nullptr;
        return;
    }
    if (node->type == XML_ATTRIBUTE_NODE) {
        auto* attr = reinterpret_cast<xmlAttrPtr>(node);
        xmlNodePtr owner = node->parent;
        if (attr->prev) attr->prev->next = attr->next; else owner->properties = attr->next;
        if (attr->next) attr->next->prev = attr->prev;
    } else {
        xmlNodePtr parent = node->parent;
        if (node->prev) node->prev->next = node->next; else parent->children = node->next;
        if (node->next) node->next->prev = node->prev; else parent->last = node->prev;
    }
    node->parent = nullptr;
    node->prev = node->next = nullptr;
}

void LinkChild(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before) {
    child->parent = parent;
    if (before) {
        child->next = before;
        child->prev = before->prev;
        if (before->prev) before->prev->next = child; else parent->children = child;
        before->prev = child;
    } else {
        child->prev = parent->last;
        child->next = nullptr;
        if (parent->last) parent->last->next = child; else parent->children = child;
        parent->last = child;
    }
}

xmlNodePtr DeclarationOf(xmlDocPtr doc) {
    if (!doc) return nullptr;
    xmlNodePtr first = doc->children;
    if (first && first->type == XML_PI_NODE && first->name && std::strcmp(reinterpret_cast<const char*>(first->name), "xml") == 0) {
        return first;
    }
    return nullptr;
}

std::string EncodingOfDeclaration(xmlNodePtr declaration) {
    if (!declaration || !declaration->content) return "UTF-8";
    std::string text = reinterpret_cast<const char*>(declaration->content);
    size_t at = text.find("encoding");
    if (at == std::string::npos) return "UTF-8";
    size_t quote = text.find_first_of("\"'", at);
    if (quote == std::string::npos) return "UTF-8";
    size_t end = text.find(text[quote], quote + 1);
    if (end == std::string::npos) return "UTF-8";
    return text.substr(quote + 1, end - quote - 1);
}

namespace {

// The text is appended to a string as libxml2 writes it out: a buffer of libxml2's own grows by
// exactly what each write needs, copying all it holds every time (quadratic for a large document).
int AppendSavedText(void* context, const char* text, int length) {
    static_cast<std::string*>(context)->append(text, static_cast<size_t>(length));
    return length;
}

}  // namespace

bool SerializeDocument(xmlDocPtr doc, const std::string& encoding, std::string* out) {
    std::string text;
    // The declaration child prints itself first; libxml2 adds none of its own.
    xmlSaveCtxtPtr save = xmlSaveToIO(AppendSavedText, nullptr, &text, encoding.c_str(), XML_SAVE_FORMAT | XML_SAVE_NO_DECL);
    if (!save) return false;
    const long written = xmlSaveDoc(save, doc);
    // Closing flushes what libxml2 still holds; a failed write shows in its result.
    const int closed = xmlSaveClose(save);
    if (written < 0 || closed < 0) return false;
    out->swap(text);
    return true;
}

xmlDocPtr ParseDocument(const std::string& bytes, const char* url, bool forceUtf8) {
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) return nullptr;
    int options = kSafeParseOptions | (forceUtf8 ? XML_PARSE_IGNORE_ENC : 0);
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), url,
                                      forceUtf8 ? "UTF-8" : nullptr, options);
    xmlFreeParserCtxt(ctxt);
    if (!doc) return nullptr;
    for (xmlNodePtr child = doc->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) dropBlankText(child);
    }
    std::string declaration = declarationText(bytes);
    if (!declaration.empty()) {
        xmlNodePtr pi = xmlNewDocPI(doc, BAD_CAST "xml", X(declaration));
        if (pi) LinkChild(reinterpret_cast<xmlNodePtr>(doc), pi, doc->children);
    }
    return doc;
}

namespace {

// Checks a document against the declarations of its own internal subset. True when valid or when
// there is nothing to check against.
bool validInternalSubset(xmlDocPtr doc) {
    xmlDtdPtr dtd = doc->intSubset;
    if (!dtd || (!dtd->elements && !dtd->attributes)) return true;
    xmlValidCtxtPtr valid = xmlNewValidCtxt();
    if (!valid) return false;
    int ok = xmlValidateDtd(valid, doc, dtd);
    xmlFreeValidCtxt(valid);
    return ok == 1;
}

// The DTD file that a document type names, when it is a local file beside the document: a relative
// name without a scheme, a drive or a step up, looked for in the folder of `documentPath` (a Windows
// path). Empty when the document type names none, names something else, or the text has no file.
std::string localDtdPath(xmlDocPtr doc, const std::string& documentPath) {
    xmlDtdPtr subset = doc->intSubset;
    if (!subset || !subset->SystemID || documentPath.empty()) return std::string();
    std::string name = FromUtf8(subset->SystemID);
    if (name.empty() || name.find(':') != std::string::npos || name[0] == '/' || name[0] == '\\') return std::string();
    std::string steps = "/" + name + "/";
    std::replace(steps.begin(), steps.end(), '\\', '/');
    if (steps.find("/../") != std::string::npos) return std::string();
    size_t slash = documentPath.find_last_of("/\\");
    return (slash == std::string::npos ? std::string() : documentPath.substr(0, slash + 1)) + name;
}

// Checks a document against its internal subset together with the local DTD its document type
// names. The DTD is read here, once; what it refers to (external parameter entities) is not.
bool validDocument(xmlDocPtr doc, const std::string& documentPath, std::string* reason) {
    std::string dtdPath = localDtdPath(doc, documentPath);
    if (dtdPath.empty()) return validInternalSubset(doc);
    // Beside the document is where the file really lies: a link leading out of the document's
    // folder counts as a name outside it (never read), and anything but a plain file is not read.
    const std::string mapped = MapWindowsPath(dtdPath);
    // The document itself need not exist (a copy validated as if it stood at its original place).
    const std::string document = MapWindowsPath(documentPath);
    const size_t slash = document.rfind('/');
    const std::string folder = RealPath(slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : document.substr(0, slash));
    const std::string real = RealPathInside(mapped, folder);
    if (real.empty() && !RealPath(mapped).empty()) return validInternalSubset(doc);
    struct stat info {};
    std::string bytes;
    bool read = false;
    if (!real.empty() && stat(real.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        std::ifstream in(real, std::ios::binary);
        std::ostringstream content;
        if (in) content << in.rdbuf();
        read = in.is_open() && !in.bad();
        bytes = content.str();
    }
    if (!read) {
        *reason = "The document type definition \"" + ToUtf8(dtdPath.c_str()) + "\" could not be read.";
        return false;
    }
    xmlParserInputBufferPtr input =
        xmlParserInputBufferCreateMem(bytes.data(), static_cast<int>(bytes.size()), XML_CHAR_ENCODING_NONE);
    if (!input) return false;
    xmlDtdPtr dtd = xmlIOParseDTD(nullptr, input, XML_CHAR_ENCODING_NONE);  // frees the input
    if (!dtd) {
        *reason = "The document type definition \"" + ToUtf8(dtdPath.c_str()) + "\" is not well-formed.";
        return false;
    }
    // Given as the external subset, the DTD is not looked for again; it goes with the check.
    doc->extSubset = dtd;
    xmlValidCtxtPtr valid = xmlNewValidCtxt();
    int ok = valid ? xmlValidateDocument(valid, doc) : 0;
    if (valid) xmlFreeValidCtxt(valid);
    doc->extSubset = nullptr;
    xmlFreeDtd(dtd);
    return ok == 1;
}

// `documentPath`: the Windows path of the file the document stands for (its DTD lies beside it);
// empty for a text.
bool loadInto(DocState& state, const std::string& bytes, const std::string& url, bool forceUtf8,
              const std::string& documentPath) {
    state.source = bytes;
    // Start tags past their bounds are refused before the parser sees them, as its own bounds refuse.
    xml_bounds::Breach breach;
    if (!xml_bounds::WithinBounds(bytes, forceUtf8, &breach)) {
        state.install(xmlNewDoc(BAD_CAST "1.0"));
        state.setError(XML_ERR_INTERNAL_ERROR, breach.line, breach.column, breach.reason, url);
        return false;
    }
    ErrorCapture capture(true);
    xmlDocPtr doc = ParseDocument(bytes, url.empty() ? nullptr : url.c_str(), forceUtf8);
    std::string reason;
    if (doc && state.validateOnParse && !validDocument(doc, documentPath, &reason)) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    if (!doc) {
        state.install(xmlNewDoc(BAD_CAST "1.0"));
        if (reason.empty()) reason = capture.any() ? capture.message() : std::string("The document could not be read.");
        state.setError(capture.any() && capture.code() ? capture.code() : XML_ERR_INTERNAL_ERROR, capture.line(),
                       capture.column(), reason, url);
        return false;
    }
    state.install(doc);
    state.clearError();
    return true;
}

}  // namespace

}  // namespace xmldom_detail

using namespace xmldom_detail;

// ---- IXMLDOMDocument -------------------------------------------------------------------------------

IXMLDOMDocument IXMLDOMDocument::Create() {
    auto state = std::make_shared<DocState>();
    state->xml = xmlNewDoc(BAD_CAST "1.0");
    return IXMLDOMDocument(state->wrap(reinterpret_cast<xmlNodePtr>(state->xml)));
}

IXMLDOMDocument::IXMLDOMDocument(const IXMLDOMNode& node)
    : IXMLDOMNode(node.nodeType() == NODE_DOCUMENT ? node : IXMLDOMNode()) {}

bool IXMLDOMDocument::load(const char* path) { return load(path, path); }

bool IXMLDOMDocument::load(const char* path, const char* documentPath) {
    if (!doc_) return false;
    std::string bytes;
    std::string mapped;
    xml_bounds::Breach tooLarge;
    if (!ReadWholeFile(path, &bytes, &mapped, &tooLarge)) {
        doc_->source.clear();
        doc_->install(xmlNewDoc(BAD_CAST "1.0"));
        // Refused as the parser's own bounds refuse.
        if (!tooLarge.reason.empty())
            doc_->setError(XML_ERR_INTERNAL_ERROR, tooLarge.line, tooLarge.column, tooLarge.reason, path);
        else
            doc_->setError(E_ACCESSDENIED, 0, 0, "The file could not be read.", path ? path : "");
        return false;
    }
    return loadInto(*doc_, bytes, mapped, false, documentPath ? documentPath : "");
}

bool IXMLDOMDocument::loadXML(const char* text) {
    if (!doc_) return false;
    // A text past the bound is refused before it is converted (a copy of it as long or longer).
    xml_bounds::Breach breach;
    if (text && !xml_bounds::WithinDocumentSize(std::strlen(text), &breach)) {
        doc_->source.clear();
        doc_->install(xmlNewDoc(BAD_CAST "1.0"));
        doc_->setError(XML_ERR_INTERNAL_ERROR, breach.line, breach.column, breach.reason, std::string());
        return false;
    }
    return loadInto(*doc_, ToUtf8(text), std::string(), true, std::string());
}

IXMLDOMParseError IXMLDOMDocument::parseError() const { return doc_ ? doc_->error : IXMLDOMParseError(); }

HRESULT IXMLDOMDocument::save(const char* path) const {
    if (!doc_ || !path) return E_INVALIDARG;
    std::string text;
    {
        ErrorCapture capture;
        if (!SerializeDocument(doc_->xml, EncodingOfDeclaration(DeclarationOf(doc_->xml)), &text)) return E_FAIL;
    }
    return WriteFileAtomically(path, text.data(), text.size()) ? S_OK : E_FAIL;
}

IXMLDOMElement IXMLDOMDocument::documentElement() const {
    if (!doc_) return IXMLDOMElement();
    return IXMLDOMElement(doc_->wrap(xmlDocGetRootElement(doc_->xml)));
}

HRESULT IXMLDOMDocument::putref_documentElement(const IXMLDOMElement& root) {
    if (!doc_ || !root || root.doc_ != doc_) return E_INVALIDARG;
    auto* element = static_cast<xmlNodePtr>(root.raw());
    if (element->doc != doc_->xml) return E_INVALIDARG;
    xmlNodePtr old = xmlDocGetRootElement(doc_->xml);
    if (old == element) return S_OK;
    UnlinkNode(element);
    LinkChild(reinterpret_cast<xmlNodePtr>(doc_->xml), element, old);
    if (old) {
        UnlinkNode(old);
        doc_->keepOrphan(old);
    }
    return S_OK;
}

namespace {

bool validName(const std::string& utf8) { return !utf8.empty() && xmlValidateQName(X(utf8), 0) == 0; }

}  // namespace

IXMLDOMElement IXMLDOMDocument::createElement(const char* tagName) {
    std::string name = ToUtf8(tagName);
    if (!doc_ || !validName(name)) return IXMLDOMElement();
    xmlNodePtr node = xmlNewDocNode(doc_->xml, nullptr, X(name), nullptr);
    if (!node) return IXMLDOMElement();
    doc_->keepOrphan(node);
    return IXMLDOMElement(doc_->wrap(node));
}

IXMLDOMNode IXMLDOMDocument::createTextNode(const char* data) {
    if (!doc_) return IXMLDOMNode();
    xmlNodePtr node = xmlNewDocText(doc_->xml, X(ToUtf8(data)));
    if (!node) return IXMLDOMNode();
    doc_->keepOrphan(node);
    return doc_->wrap(node);
}

IXMLDOMNode IXMLDOMDocument::createComment(const char* data) {
    if (!doc_) return IXMLDOMNode();
    xmlNodePtr node = xmlNewDocComment(doc_->xml, X(ToUtf8(data)));
    if (!node) return IXMLDOMNode();
    doc_->keepOrphan(node);
    return doc_->wrap(node);
}

IXMLDOMNode IXMLDOMDocument::createCDATASection(const char* data) {
    if (!doc_) return IXMLDOMNode();
    std::string text = ToUtf8(data);
    xmlNodePtr node = xmlNewCDataBlock(doc_->xml, X(text), static_cast<int>(text.size()));
    if (!node) return IXMLDOMNode();
    doc_->keepOrphan(node);
    return doc_->wrap(node);
}

IXMLDOMNode IXMLDOMDocument::createProcessingInstruction(const char* target, const char* data) {
    std::string name = ToUtf8(target);
    if (!doc_ || !validName(name)) return IXMLDOMNode();
    xmlNodePtr node = xmlNewDocPI(doc_->xml, X(name), X(ToUtf8(data)));
    if (!node) return IXMLDOMNode();
    doc_->keepOrphan(node);
    return doc_->wrap(node);
}

IXMLDOMAttribute IXMLDOMDocument::createAttribute(const char* name) {
    std::string utf8 = ToUtf8(name);
    if (!doc_ || !validName(utf8)) return IXMLDOMAttribute();
    xmlAttrPtr attr = xmlNewDocProp(doc_->xml, X(utf8), nullptr);
    if (!attr) return IXMLDOMAttribute();
    doc_->keepOrphan(reinterpret_cast<xmlNodePtr>(attr));
    return IXMLDOMAttribute(doc_->wrap(reinterpret_cast<xmlNodePtr>(attr)));
}

bool IXMLDOMDocument::validateOnParse() const { return doc_ && doc_->validateOnParse; }

void IXMLDOMDocument::put_validateOnParse(bool validate) {
    if (doc_) doc_->validateOnParse = validate;
}

HRESULT IXMLDOMDocument::setProperty(const char* name, const _variant_t& value) {
    if (!doc_ || !name) return E_INVALIDARG;
    if (std::strcmp(name, "SelectionLanguage") != 0) return E_INVALIDARG;
    std::string language = static_cast<const char*>(_bstr_t(value));
    if (language != "XPath" && language != "XSLPattern") return E_INVALIDARG;
    doc_->selectionLanguage = language;
    return S_OK;
}

_variant_t IXMLDOMDocument::getProperty(const char* name) const {
    if (!doc_ || !name || std::strcmp(name, "SelectionLanguage") != 0) {
        _variant_t none;
        none.vt = VT_NULL;
        return none;
    }
    return TextVariant(doc_->selectionLanguage);
}

HRESULT IXMLDOMDocument::putref_schemas(const IXMLDOMSchemaCollection& schemas) {
    if (!doc_) return E_INVALIDARG;
    doc_->schemas = schemas;
    return S_OK;
}

IXMLDOMSchemaCollection IXMLDOMDocument::schemas() const { return doc_ ? doc_->schemas : IXMLDOMSchemaCollection(); }
