// XSLT: templates compiled from style sheet documents, processors with their parameters, input and
// output, and the transformation of a node's document into another document. The input is
// transformed as a copy (a style sheet may strip white space from its input), and style sheets may
// read local files but write none and reach no network.
#include "xmldom_internal.h"

#include "platform/win32/strings.h"

#include <libxslt/imports.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cstring>
#include <utility>
#include <vector>

namespace xmldom_detail {

struct TemplateState {
    ~TemplateState() {
        if (style) xsltFreeStylesheet(style);
    }
    xsltStylesheetPtr style = nullptr;
};

struct ProcessorState {
    std::shared_ptr<TemplateState> compiled;
    IXMLDOMNode input;
    IXMLDOMDocument output;
    std::vector<std::pair<std::string, std::string>> parameters;  // UTF-8
    std::string text;
    std::string error;
};

}  // namespace xmldom_detail

using namespace xmldom_detail;

namespace {

xsltSecurityPrefsPtr transformSecurity() {
    static xsltSecurityPrefsPtr prefs = [] {
        xsltSecurityPrefsPtr p = xsltNewSecurityPrefs();
        xsltSetSecurityPrefs(p, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
        xsltSetSecurityPrefs(p, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
        xsltSetSecurityPrefs(p, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
        xsltSetSecurityPrefs(p, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
        return p;
    }();
    return prefs;
}

// The declaration an XML result carries: the version and the style sheet's output encoding.
std::string resultDeclaration(xsltStylesheetPtr style) {
    const xmlChar* method = nullptr;
    const xmlChar* encoding = nullptr;
    int omit = -1;
    XSLT_GET_IMPORT_PTR(method, style, method)
    XSLT_GET_IMPORT_PTR(encoding, style, encoding)
    XSLT_GET_IMPORT_INT(omit, style, omitXmlDeclaration)
    if ((method && std::strcmp(reinterpret_cast<const char*>(method), "xml") != 0) || omit == 1) return std::string();
    std::string declaration = "version=\"1.0\" encoding=\"";
    declaration += encoding ? reinterpret_cast<const char*>(encoding) : "UTF-8";
    declaration += "\"";
    return declaration;
}

}  // namespace

IXSLTemplate IXSLTemplate::Create() {
    EnsureLibrariesReady();
    IXSLTemplate t;
    t.state_ = std::make_shared<TemplateState>();
    return t;
}

HRESULT IXSLTemplate::putref_stylesheet(const IXMLDOMNode& stylesheet) {
    if (!state_ || !stylesheet || stylesheet.isNamespace()) return E_INVALIDARG;
    auto* node = static_cast<xmlNodePtr>(stylesheet.raw());
    xmlDocPtr source = node->type == XML_DOCUMENT_NODE ? reinterpret_cast<xmlDocPtr>(node) : node->doc;
    ErrorCapture capture;
    xmlDocPtr copy = xmlCopyDoc(source, 1);
    if (!copy) return E_OUTOFMEMORY;
    xsltStylesheetPtr style = xsltParseStylesheetDoc(copy);
    if (!style) {
        xmlFreeDoc(copy);  // a style sheet that fails to compile leaves its document to the caller
        return E_FAIL;
    }
    if (style->errors > 0) {
        xsltFreeStylesheet(style);
        return E_FAIL;
    }
    if (state_->style) xsltFreeStylesheet(state_->style);
    state_->style = style;
    return S_OK;
}

IXSLProcessor IXSLTemplate::createProcessor() const {
    IXSLProcessor p;
    if (!state_ || !state_->style) return p;
    p.state_ = std::make_shared<ProcessorState>();
    p.state_->compiled = state_;
    return p;
}

HRESULT IXSLProcessor::put_input(const IXMLDOMNode& input) {
    if (!state_ || !input) return E_INVALIDARG;
    state_->input = input;
    return S_OK;
}

HRESULT IXSLProcessor::put_output(const IXMLDOMDocument& output) {
    if (!state_ || !output) return E_INVALIDARG;
    state_->output = output;
    return S_OK;
}

HRESULT IXSLProcessor::addParameter(const char* name, const _variant_t& value, const char* namespaceURI) {
    if (!state_ || !name || !*name) return E_INVALIDARG;
    if (namespaceURI && *namespaceURI) return E_INVALIDARG;
    _variant_t text;
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return DISP_E_TYPEMISMATCH;
    std::string utf8Name = ToUtf8(name);
    std::string utf8Value = BSTRToAnsi(text.bstrVal, CP_UTF8);
    for (auto& [n, v] : state_->parameters) {
        if (n == utf8Name) {
            v = utf8Value;
            return S_OK;
        }
    }
    state_->parameters.emplace_back(utf8Name, utf8Value);
    return S_OK;
}

bool IXSLProcessor::transform() {
    if (!state_ || !state_->input || state_->input.isNamespace()) return false;
    state_->error.clear();
    state_->text.clear();
    xsltStylesheetPtr style = state_->compiled->style;
    auto* node = static_cast<xmlNodePtr>(state_->input.raw());
    xmlDocPtr source = xmlCopyDoc(node->type == XML_DOCUMENT_NODE ? reinterpret_cast<xmlDocPtr>(node) : node->doc, 1);
    if (!source) return false;
    // The declaration's stand-in child is no node of the document's content: a style sheet that
    // copies processing instructions would put an "xml" one inside its result, which no parser reads.
    if (xmlNodePtr declaration = DeclarationOf(source)) {
        UnlinkNode(declaration);
        xmlFreeNode(declaration);
    }

    ErrorCapture capture;
    xsltTransformContextPtr ctxt = xsltNewTransformContext(style, source);
    if (!ctxt) {
        xmlFreeDoc(source);
        return false;
    }
    xsltSetCtxtSecurityPrefs(transformSecurity(), ctxt);
    xsltSetTransformErrorFunc(ctxt, &capture, &ErrorCapture::onGeneric);
    std::vector<const char*> params;
    for (const auto& [n, v] : state_->parameters) {
        params.push_back(n.c_str());
        params.push_back(v.c_str());
    }
    params.push_back(nullptr);
    xsltQuoteUserParams(ctxt, params.data());
    xmlDocPtr result = xsltApplyStylesheetUser(style, source, nullptr, nullptr, nullptr, ctxt);
    bool failed = !result || ctxt->state == XSLT_STATE_ERROR || ctxt->state == XSLT_STATE_STOPPED;
    xsltFreeTransformContext(ctxt);
    xmlFreeDoc(source);
    if (failed) {
        if (result) xmlFreeDoc(result);
        state_->error = capture.any() ? FromUtf8(capture.message()) : std::string("The transformation failed.");
        return false;
    }
    if (state_->output) {
        DocState& out = *state_->output.doc_;
        std::string declaration = resultDeclaration(style);
        if (!declaration.empty()) {
            xmlNodePtr pi = xmlNewDocPI(result, BAD_CAST "xml", X(declaration));
            if (pi) LinkChild(reinterpret_cast<xmlNodePtr>(result), pi, result->children);
        }
        out.install(result);
        out.source.clear();
        out.clearError();
        return true;
    }
    xmlChar* text = nullptr;
    int length = 0;
    xsltSaveResultToString(&text, &length, result, style);
    state_->text = text ? FromUtf8(std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(length))) : "";
    xmlFree(text);
    xmlFreeDoc(result);
    return true;
}

std::string IXSLProcessor::outputText() const { return state_ ? state_->text : std::string(); }

std::string IXSLProcessor::lastError() const { return state_ ? state_->error : std::string(); }

HRESULT IXMLDOMNode::transformNodeToObject(const IXMLDOMNode& stylesheet, const IXMLDOMDocument& output) const {
    if (!doc_ || !output) return E_INVALIDARG;
    IXSLTemplate compiled = IXSLTemplate::Create();
    HRESULT hr = compiled.putref_stylesheet(stylesheet);
    if (FAILED(hr)) return hr;
    IXSLProcessor processor = compiled.createProcessor();
    processor.put_input(*this);
    processor.put_output(output);
    return processor.transform() ? S_OK : E_FAIL;
}
