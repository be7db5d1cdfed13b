// The schema cache: XSD files read once per namespace (a file compiled before with the same text is
// not compiled again), and the validation of a document against the schema of its root element's
// namespace, reported as the document's parse error.
#include "xmldom_internal.h"

#include "platform/win32/files.h"
#include "platform/xmlbounds/xml_bounds.h"

#include <libxml/schemasInternals.h>
#include <libxml/uri.h>
#include <libxml/xmlschemas.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace xmldom_detail {

namespace {

thread_local SchemaFolderScope* t_schemaScope = nullptr;

// "http:", "ftp:", "C:" ...: an address of some scheme, which is no file of the folder.
bool HasScheme(const std::string& reference) {
    const size_t colon = reference.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    for (size_t i = 0; i < colon; ++i) {
        const char c = reference[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return false;
    }
    return true;
}

}  // namespace

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string RealFolderOf(const std::string& file) {
    const std::string real = RealPath(file);
    const size_t slash = real.rfind('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : real.substr(0, slash);
}

std::string RealPathInside(const std::string& path, const std::string& folder) {
    if (path.empty() || folder.empty()) return std::string();
    const std::string real = RealPath(path);
    const std::string prefix = folder == "/" ? folder : folder + "/";
    if (real.size() <= prefix.size() || real.compare(0, prefix.size(), prefix) != 0) return std::string();
    return real;
}

SchemaFolderScope::SchemaFolderScope(std::string folder) : previous_(t_schemaScope), folder_(std::move(folder)) {
    t_schemaScope = this;
}

SchemaFolderScope::~SchemaFolderScope() { t_schemaScope = previous_; }

SchemaFolderScope* SchemaFolderScope::current() { return t_schemaScope; }

std::string SchemaFolderScope::admit(const char* url) {
    const std::string reference = url ? url : "";
    std::string path;
    if (reference.rfind("file://", 0) == 0) {
        path = reference.substr(7);
        if (path.rfind("localhost/", 0) == 0) path = path.substr(9);
    } else if (!HasScheme(reference)) {
        path = reference;
    }
    std::string real;
    if (!path.empty() && !folder_.empty()) {
        // The library may hand the reference on escaped as a URI.
        std::string resolvable = path;
        if (RealPath(path).empty()) {
            if (char* unescaped = xmlURIUnescapeString(path.c_str(), 0, nullptr)) {
                resolvable = unescaped;
                xmlFree(unescaped);
            }
        }
        real = RealPathInside(resolvable, folder_);
    }
    if (real.empty() && refused_.empty()) refused_ = reference.empty() ? std::string("(none)") : reference;
    return real;
}

// A schema compiled from its file, shared by the collections that were given it.
struct CompiledSchema {
    CompiledSchema(xmlSchemaPtr s, xmlDocPtr d) : schema(s), document(d) {}
    ~CompiledSchema() {
        xmlSchemaFree(schema);
        xmlFreeDoc(document);
    }
    CompiledSchema(const CompiledSchema&) = delete;
    CompiledSchema& operator=(const CompiledSchema&) = delete;
    xmlSchemaPtr schema;
    xmlDocPtr document;  // kept while the schema lives
};

struct SchemaState {
    std::map<std::string, std::shared_ptr<const CompiledSchema>> schemas;
    std::string lastError;
};

namespace {

// The schemas compiled last, by the file's real path and whole text: an import checks every file it
// reads against the same schema, whose compilation costs more than most documents' checks. A schema
// that includes, imports or redefines others is compiled each time, as those may have changed.
struct RecentSchema {
    std::string path;
    std::string bytes;
    std::shared_ptr<const CompiledSchema> compiled;
};
constexpr size_t kRecentSchemas = 4;

std::mutex& RecentSchemasMutex() {
    static std::mutex& mutex = *new std::mutex;
    return mutex;
}

// Never destroyed: a schema may be freed only while the library is still there.
std::vector<RecentSchema>& RecentSchemas() {
    static std::vector<RecentSchema>& recent = *new std::vector<RecentSchema>;
    return recent;
}

std::shared_ptr<const CompiledSchema> RecentlyCompiled(const std::string& path, const std::string& bytes) {
    std::lock_guard<std::mutex> lock(RecentSchemasMutex());
    for (const RecentSchema& r : RecentSchemas())
        if (r.path == path && r.bytes == bytes) return r.compiled;
    return nullptr;
}

bool StandsAlone(xmlDocPtr document) {
    const xmlNodePtr root = xmlDocGetRootElement(document);
    for (xmlNodePtr child = root ? root->children : nullptr; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || !child->name) continue;
        const std::string name = reinterpret_cast<const char*>(child->name);
        if (name == "include" || name == "import" || name == "redefine" || name == "override") return false;
    }
    return true;
}

void RememberCompiled(const std::string& path, const std::string& bytes, std::shared_ptr<const CompiledSchema> compiled) {
    if (path.empty() || !StandsAlone(compiled->document)) return;
    std::lock_guard<std::mutex> lock(RecentSchemasMutex());
    std::vector<RecentSchema>& recent = RecentSchemas();
    if (recent.size() >= kRecentSchemas) recent.erase(recent.begin());
    recent.push_back({path, bytes, std::move(compiled)});
}

}  // namespace

}  // namespace xmldom_detail

using namespace xmldom_detail;

IXMLDOMSchemaCollection IXMLDOMSchemaCollection::Create() {
    EnsureLibrariesReady();
    IXMLDOMSchemaCollection cache;
    cache.state_ = std::make_shared<SchemaState>();
    return cache;
}

namespace {

// The schema in `bytes` (read from `mapped`) compiled; the cause in `error` when it cannot be.
HRESULT CompileSchema(const std::string& bytes, const std::string& mapped, std::shared_ptr<const CompiledSchema>* compiled,
                      std::string* error) {
    xmlDocPtr document = nullptr;
    xml_bounds::Breach breach;
    if (!xml_bounds::WithinBounds(bytes, false, &breach)) {
        *error = breach.reason;
        return E_FAIL;
    }
    {
        // The schema's own text: no DTD, no external entity.
        ErrorCapture capture(true);
        xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
        if (ctxt) {
            document = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), mapped.c_str(), nullptr,
                                         kSafeParseOptions);
            xmlFreeParserCtxt(ctxt);
        }
        if (!document) {
            *error = capture.any() ? FromUtf8(capture.message()) : std::string("The schema is not well-formed.");
            return E_FAIL;
        }
    }
    ErrorCapture capture;
    // Included, imported and redefined schemas are read from files inside the schema's own folder
    // only; a schema that refers elsewhere is refused whole, even where the library would merely
    // skip a failed import.
    SchemaFolderScope scope(RealFolderOf(mapped));
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewDocParserCtxt(document);
    xmlSchemaPtr schema = parser ? xmlSchemaParse(parser) : nullptr;
    if (parser) xmlSchemaFreeParserCtxt(parser);
    if (!scope.exceeded().empty()) {
        if (schema) xmlSchemaFree(schema);
        xmlFreeDoc(document);
        *error = scope.exceeded();
        return E_FAIL;
    }
    if (!scope.refused().empty()) {
        if (schema) xmlSchemaFree(schema);
        xmlFreeDoc(document);
        *error = "The schema refers to '" + FromUtf8(scope.refused()) + "', which is not a file in the schema's folder.";
        return E_FAIL;
    }
    if (!schema) {
        xmlFreeDoc(document);
        *error = capture.any() ? FromUtf8(capture.message()) : std::string("The file is no valid schema.");
        return E_FAIL;
    }
    *compiled = std::make_shared<const CompiledSchema>(schema, document);
    return S_OK;
}

}  // namespace

HRESULT IXMLDOMSchemaCollection::add(const char* namespaceURI, const char* location) {
    if (!state_ || !location) return E_INVALIDARG;
    std::string bytes;
    std::string mapped;
    xml_bounds::Breach tooLarge;
    if (!ReadWholeFile(location, &bytes, &mapped, &tooLarge)) {
        state_->lastError = !tooLarge.reason.empty() ? tooLarge.reason : std::string("The schema file ") + location + " could not be read.";
        return E_FAIL;
    }
    const std::string real = RealPath(mapped);
    std::shared_ptr<const CompiledSchema> compiled = RecentlyCompiled(real, bytes);
    if (!compiled) {
        const HRESULT made = CompileSchema(bytes, mapped, &compiled, &state_->lastError);
        if (made != S_OK) return made;
        RememberCompiled(real, bytes, compiled);
    }
    std::string target = compiled->schema->targetNamespace ? reinterpret_cast<const char*>(compiled->schema->targetNamespace) : "";
    std::string wanted = ToUtf8(namespaceURI ? namespaceURI : "");
    if (target != wanted) {
        state_->lastError = "The schema's target namespace is not the one given.";
        return E_INVALIDARG;
    }
    state_->schemas[target] = std::move(compiled);
    state_->lastError.clear();
    return S_OK;
}

long IXMLDOMSchemaCollection::length() const { return state_ ? static_cast<long>(state_->schemas.size()) : 0; }

std::string IXMLDOMSchemaCollection::lastError() const { return state_ ? state_->lastError : std::string(); }

IXMLDOMParseError IXMLDOMDocument::validate() {
    if (!doc_) return IXMLDOMParseError();
    xmlNodePtr root = xmlDocGetRootElement(doc_->xml);
    if (!root) {
        doc_->setError(E_FAIL, 0, 0, "The document has no root element.", std::string());
        return doc_->error;
    }
    std::string ns = root->ns && root->ns->href ? reinterpret_cast<const char*>(root->ns->href) : "";
    SchemaState* cache = doc_->schemas.state_.get();
    auto found = cache ? cache->schemas.find(ns) : decltype(cache->schemas.end())();
    if (!cache || found == cache->schemas.end()) {
        doc_->setError(E_FAIL, 0, 0, "No schema was given for the namespace '" + ns + "' of the root element.", std::string());
        return doc_->error;
    }
    ErrorCapture capture;
    xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(found->second->schema);
    int rc = valid ? xmlSchemaValidateDoc(valid, doc_->xml) : -1;
    if (valid) xmlSchemaFreeValidCtxt(valid);
    if (rc == 0) {
        doc_->clearError();
    } else {
        long code = capture.any() && capture.code() ? capture.code() : (rc > 0 ? rc : E_FAIL);
        doc_->setError(code, capture.line(), capture.column(),
                       capture.any() ? capture.message() : std::string("The document does not match its schema."),
                       std::string());
    }
    return doc_->error;
}
