// The model XML document: its frame (the declaration in the host's encoding, "Model" with its
// attributes and its three sections), the common part of every element, and the helpers of the
// value forms. The writer only reads the model, apart from the file name it sets first.
#include "libs/umlmodel/model_xml.h"

#include "libs/umlmodel/category.h"
#include "libs/umlmodel/component_model.h"
#include "libs/umlmodel/model.h"
#include "libs/umlmodel/state_model.h"

#include "platform/com/com_error.h"
#include "platform/win32/strings.h"
#include "shared/xmlencoding/xml_encoding_names.h"

#include <cstdio>

namespace umlmodel_xml {

namespace {

struct ExportState {
    IXMLDOMDocument document;
    int codePage = -1;  // the host's; -1: the system's ANSI code page
};

ExportState& State() {
    static ExportState state;
    return state;
}

void Check(HRESULT hr) {
    if (FAILED(hr)) Fail(hr);
}

void SetValue(IXMLDOMElement& element, const char* name, const char* value) {
    if (!element) Fail(E_POINTER);
    Check(element.setAttribute(name, _variant_t(value)));
}

}  // namespace

void BeginExport(const IXMLDOMDocument& document) { State().document = document; }

void EndExport() { State().document = IXMLDOMDocument(); }

IXMLDOMDocument& Document() { return State().document; }

void Fail(HRESULT hr) { throw _com_error(hr); }

IXMLDOMElement AppendElement(IXMLDOMElement& parent, const char* name) {
    IXMLDOMDocument& document = Document();
    if (!document || !parent) Fail(E_POINTER);
    IXMLDOMElement element = document.createElement(name);
    if (!element) Fail(E_FAIL);
    if (!parent.appendChild(element)) Fail(E_FAIL);
    return element;
}

void SetText(IXMLDOMElement& element, const char* name, const CString& value) { SetValue(element, name, value.str().c_str()); }

void SetNumber(IXMLDOMElement& element, const char* name, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%i", value);
    SetValue(element, name, text);
}

void SetSmall(IXMLDOMElement& element, const char* name, char value) {
    SetNumber(element, name, static_cast<int>(static_cast<signed char>(value)));
}

void SetShort(IXMLDOMElement& element, const char* name, unsigned short value) {
    char text[8];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    SetValue(element, name, text);
}

void SetFlag(IXMLDOMElement& element, const char* name, bool value) { SetValue(element, name, value ? "True" : "False"); }

void SetReference(IXMLDOMElement& element, const char* name, const CMModelElement* referenced) {
    SetNumber(element, name, referenced ? referenced->getOID() : 0);
}

}  // namespace umlmodel_xml

using namespace umlmodel_xml;

IXMLDOMElementPtr CMModelElement::toXML(IXMLDOMElementPtr parent, int number, CString tag) {
    IXMLDOMDocument& document = Document();
    if (!document) Fail(E_POINTER);
    const CString name = number >= 1 ? tag : getClassTypeByName();
    IXMLDOMElement element = document.createElement(name.str().c_str());
    if (!element) Fail(E_FAIL);
    SetText(element, "ClassType", getClassTypeByName());
    SetText(element, "Documentation", getDocumentation());
    SetText(element, "Name", getName());
    SetNumber(element, "OID", getOID());
    SetText(element, "StereoType", getStereoType());
    if (!parent) Fail(E_POINTER);
    if (!parent.appendChild(element)) Fail(E_FAIL);
    return element;
}

IXMLDOMElementPtr CModelObserver::toXML(IXMLDOMElementPtr parent) { return parent; }

void CMModel::setCodePage(int codePage) { umlmodel_xml::State().codePage = codePage; }

int CMModel::getCodePage() { return umlmodel_xml::State().codePage; }

void CMModel::toXML(CString file, int version) {
    // The document names the target as the model's file (the root's "FileName", every package's
    // "model"), but the XML is a copy: the model keeps its own file, also when the export fails,
    // so that saving the model never writes into the exported file.
    struct KeepFileName {
        CMModel& model;
        CString kept;
        ~KeepFileName() { model.m_fileName = kept; }
    } keep{*this, m_fileName};
    m_fileName = file;
    // Versions 3 and 4 of the DOM are the one the platform has; any other makes no document, and
    // its first use below fails.
    BeginExport(version == 3 || version == 4 ? IXMLDOMDocument::Create() : IXMLDOMDocument());
    IXMLDOMDocument document = Document();
    if (!document) Fail(E_POINTER);

    const int hostCodePage = getCodePage() == -1 ? static_cast<int>(GetACP()) : getCodePage();
    const CString frame =
        "<?xml version=\"1.0\" encoding=\"" + XMLEncodingName(hostCodePage) + "\"?>\r\n<Model>\r\n</Model>";
    document.loadXML(frame.str().c_str());

    IXMLDOMElement model = document.createElement("Model");
    if (!model) Fail(E_FAIL);
    SetText(model, "FileName", file);
    SetNumber(model, "CodePage", hostCodePage);
    SetNumber(model, "phase", getPhase());
    if (FAILED(document.putref_documentElement(model))) Fail(E_FAIL);

    if (m_rootCategory) m_rootCategory->toXML(model);
    IXMLDOMElement stateModels = document.createElement("StateModels");
    if (!stateModels) Fail(E_FAIL);
    for (CMStateModel* stateModel : m_stateModels) stateModel->toXML(stateModels);
    SetNumber(model, "Version_no", getVersion());
    if (!model.appendChild(stateModels)) Fail(E_FAIL);
    if (m_rootComCat) m_rootComCat->toXML(model);

    const HRESULT saved = document.save(file.str().c_str());
    EndExport();
    if (FAILED(saved)) Fail(saved);
}
