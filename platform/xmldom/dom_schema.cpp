// The schema cache: XSD files read once per namespace, and the validation of a document against the
// schema of its root element's namespace, reported as the document's parse error.
#include "xmldom_internal.h"

#include "platform/win32/files.h"

#include <libxml/xmlschemas.h>
#include <libxml/schemasInternals.h>

#include <map>

namespace xmldom_detail {

struct SchemaState {
    ~SchemaState() {
        for (auto& [ns, entry] : schemas) {
            xmlSchemaFree(entry.schema);
            xmlFreeDoc(entry.document);
        }
    }
    struct Entry {
        xmlSchemaPtr schema = nullptr;
        xmlDocPtr document = nullptr;  // kept while the schema lives
    };
    std::map<std::string, Entry> schemas;
    std::string lastError;
};

}  // namespace xmldom_detail

using namespace xmldom_detail;

IXMLDOMSchemaCollection IXMLDOMSchemaCollection::Create() {
    EnsureLibrariesReady();
    IXMLDOMSchemaCollection cache;
    cache.state_ = std::make_shared<SchemaState>();
    return cache;
}

HRESULT IXMLDOMSchemaCollection::add(const char* namespaceURI, const char* location) {
    if (!state_ || !location) return E_INVALIDARG;
    std::string bytes;
    std::string mapped;
    if (!ReadWholeFile(location, &bytes, &mapped)) {
        state_->lastError = std::string("The schema file ") + location + " could not be read.";
        return E_FAIL;
    }
    xmlDocPtr document = nullptr;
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
            state_->lastError = capture.any() ? FromUtf8(capture.message()) : std::string("The schema is not well-formed.");
            return E_FAIL;
        }
    }
    ErrorCapture capture;  // included schemas may be read, from local files only
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewDocParserCtxt(document);
    xmlSchemaPtr schema = parser ? xmlSchemaParse(parser) : nullptr;
    if (parser) xmlSchemaFreeParserCtxt(parser);
    if (!schema) {
        xmlFreeDoc(document);
        state_->lastError = capture.any() ? FromUtf8(capture.message()) : std::string("The file is no valid schema.");
        return E_FAIL;
    }
    std::string target = schema->targetNamespace ? reinterpret_cast<const char*>(schema->targetNamespace) : "";
    std::string wanted = ToUtf8(namespaceURI ? namespaceURI : "");
    if (target != wanted) {
        xmlSchemaFree(schema);
        xmlFreeDoc(document);
        state_->lastError = "The schema's target namespace is not the one given.";
        return E_INVALIDARG;
    }
    SchemaState::Entry& entry = state_->schemas[target];
    if (entry.schema) {
        xmlSchemaFree(entry.schema);
        xmlFreeDoc(entry.document);
    }
    entry.schema = schema;
    entry.document = document;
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
    xmlSchemaValidCtxtPtr valid = xmlSchemaNewValidCtxt(found->second.schema);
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
