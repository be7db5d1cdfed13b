// The transformation: the input checked against the schema of its direction, the style sheet of
// the direction applied with the parameters "TransformationType" and "SwimLaneType", the input's
// declaration carried over to the output, and the output written only when all of it worked. The
// schema and the style sheet are the program's own, read from its folder; the input is loaded
// without reading any document type or entity it names outside itself.
#include "programs/transformer/transformer.h"
#include "programs/transformer/transformer_texts.h"

#include "platform/win32/files.h"
#include "platform/win32/presenter.h"
#include "platform/xmldom/xmldom.h"

#include <string>

namespace {

namespace text = transformer_text;

// A DOM document of the parser version ("Msxml2.DOMDocument.3.0" / ".4.0"); null for any other.
IXMLDOMDocument CreateDocument(int parserVersion) {
    return parserVersion == 3 || parserVersion == 4 ? IXMLDOMDocument::Create() : IXMLDOMDocument();
}

// The input as the transformer reads it: no document type is checked, so nothing outside the file
// is read for it.
bool LoadInput(IXMLDOMDocument& document, const CString& path) {
    document.put_validateOnParse(false);
    return document.load(path.str().c_str());
}

bool IsDeclaration(const IXMLDOMNode& node) { return node && node.nodeName() == "xml"; }

}  // namespace

CString TransformerProgramFolder() {
    char path[MAX_PATH * 4] = "";
    GetModuleFileNameA(0, path, sizeof path);
    CString folder(path);
    const int slash = folder.ReverseFind('\\');
    return slash < 0 ? CString(".") : folder.Left(slash);
}

int CTransformerDialog::ValidateInput() {
    IXMLDOMSchemaCollection schemas = parserVersion_ == 3 || parserVersion_ == 4 ? IXMLDOMSchemaCollection::Create()
                                                                                 : IXMLDOMSchemaCollection();
    IXMLDOMDocument document = CreateDocument(parserVersion_);
    const CString schema = programFolder_ + "\\" + SchemaName();
    if (!schemas || !document || FAILED(schemas.add("", schema.str().c_str()))) {
        message(text::SchemaNotLoaded);
        return 0;
    }
    if (!LoadInput(document, m_inputFile)) {
        message(text::InputNotLoaded);
        return 0;
    }
    document.putref_schemas(schemas);
    if (document.validate().errorCode() == 0) return 1;
    message(m_direction ? text::UmlMismatch : text::ProcessMismatch);
    return 0;
}

int CTransformerDialog::RunTransformation() {
    if (m_inputFile.IsEmpty()) {
        message(text::InputNotFound);
        return transformer_exit::Refused;
    }
    if (m_outputFile.IsEmpty()) {
        message(text::OutputNotFound);
        return transformer_exit::Refused;
    }
    if (!ValidateInput()) return transformer_exit::Refused;

    CString mapping = m_mapping;
    if (m_commandLine) {
        CMappingOptionDialog options(m_kind, m_direction);
        if (options.DoModal() != IDOK) return transformer_exit::Cancelled;
        mapping = options.m_mapping;
    }

    IXMLDOMDocument source = CreateDocument(parserVersion_);
    IXMLDOMDocument result = CreateDocument(parserVersion_);
    IXMLDOMDocument sheet = CreateDocument(parserVersion_);
    IXSLTemplate xslt = IXSLTemplate::Create();
    if (!LoadInput(source, m_inputFile)) {
        message(text::InputNotLoaded);
        return transformer_exit::Failed;
    }
    const CString sheetPath = programFolder_ + StyleSheetName();
    if (!sheet.load(sheetPath.str().c_str()) || FAILED(xslt.putref_stylesheet(sheet))) {
        message((text::StyleSheetNotLoaded + NativePathText(sheetPath.str()) + text::StyleSheetHint).c_str());
        return transformer_exit::Failed;
    }
    IXSLProcessor processor = xslt.createProcessor();
    processor.put_input(source);
    processor.addParameter("TransformationType", _variant_t(m_kind.str().c_str()), "");
    processor.addParameter("SwimLaneType", _variant_t(mapping.str().c_str()), "");
    processor.put_output(result);
    if (!processor.transform()) {
        message((std::string(text::TransformationFailed) + processor.lastError()).c_str());
        return transformer_exit::Failed;
    }
    // The output is declared as the input was (its encoding included).
    if (IsDeclaration(source.firstChild()) && IsDeclaration(result.firstChild()))
        result.replaceChild(source.firstChild(), result.firstChild());
    if (FAILED(result.save(m_outputFile.str().c_str()))) {
        message((text::OutputNotWritten + NativePathText(m_outputFile.str()) + ".").c_str());
        return transformer_exit::Failed;
    }
    if (!m_commandLine) message(text::Done);
    return transformer_exit::Done;
}
