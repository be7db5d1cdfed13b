// The process XML import: the chosen document is loaded (no DTD, no entity, no network), checked
// against "Schema.xml" beside the program and for connector loops, and then read into a new
// organisation in a folder of its own. Nothing is written before both checks and the locale check
// have passed.
#include "libs/processxml/xml_import.h"
#include "libs/processxml/xml_import_summary.h"

#include "libs/processxml/xml_dialogs.h"
#include "libs/processxml/xml_export.h"
#include "libs/processxml/xml_files.h"
#include "libs/processxml/xml_loop_check.h"
#include "libs/processxml/xml_org.h"
#include "libs/processxml/xml_process.h"
#include "libs/processxml/xml_run.h"
#include "libs/processxml/xml_sections.h"
#include "libs/processxml/xml_uml.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

constexpr char kNoParserText[] = "MS Parser version 3.0 not installed";
constexpr char kSchemaText[] = "Error Loading the Schema";
constexpr char kLoadText[] = "Error Loading the XML document";
constexpr char kLoopsText[] = "Connector loops found when checking process connectors !!";
constexpr char kSchemaFile[] = "Schema.xml";
constexpr char kDefaultStructure[] = "Default Data Structure";
constexpr int kImportDataFieldList = 8;
constexpr size_t kImportScopeByte = 121;

struct CodePageName {
    int codePage;
    const char* name;
};
constexpr CodePageName kCodePageNames[] = {
    {1252, "Western European"}, {1250, "Central European"}, {1251, "Cyrillic"}, {1253, "Greek"},
    {1254, "Turkish"},          {1255, "Hebrew"},           {1256, "Arabic"},   {874, "Thai"},
    {932, "Japanese"},          {936, "Simplified Chinese"}, {949, "Korean"},   {950, "Traditional Chinese"},
};

void ShowImportError(const std::string& text, UINT icon = MB_ICONERROR) {
    ShowXmlErrorBox(XmlRun().host, text, nullptr, MB_OK | icon);
}

// The piece of the source line that a message shows: the whole line when it is short, else 80
// characters around the column (from the line's start when the parser names none), "..." marking
// what is left out. A document written on one line would otherwise put all of itself in the box.
constexpr size_t kSourcePieceCharacters = 80;

std::string SourcePiece(const std::string& line, long column) {
    // Characters of the system code page, as the parser counts its columns.
    size_t count = 0;
    for (const char* p = line.c_str(); *p; p = CharNextA(p)) ++count;
    if (count <= kSourcePieceCharacters) return line;
    const size_t at = column > 0 ? static_cast<size_t>(column - 1) : 0;
    const size_t first = std::min(at > kSourcePieceCharacters / 2 ? at - kSourcePieceCharacters / 2 : 0,
                                  count - kSourcePieceCharacters);
    const char* start = line.c_str();
    for (size_t i = 0; i < first; ++i) start = CharNextA(start);
    const char* end = start;
    for (size_t i = 0; i < kSourcePieceCharacters; ++i) end = CharNextA(end);
    std::string piece = first > 0 ? "..." : "";
    piece.append(start, end);
    if (*end) piece += "...";
    return piece;
}

// A parser's error as the import's messages name it: its line, the text there and the reason.
std::string ParseErrorLines(const IXMLDOMParseError& error) {
    std::string text;
    if (error.line() != 0) {
        char line[64];
        std::snprintf(line, sizeof line, "* Line Number: %ld\r\n", static_cast<long>(error.line()));
        text += line;
    }
    if (!error.srcText().empty()) text += "* Source Text: " + SourcePiece(error.srcText(), error.linepos()) + "\r\n";
    if (!error.reason().empty()) text += "* Reason: " + error.reason();
    return text;
}

std::string SchemaReport(const IXMLDOMParseError& error) {
    return "The XML document is not compliant to the Schema:\r\n\r\n" + ParseErrorLines(error);
}

// "Error Loading the XML document" with what made it so, in the form of the other reports.
std::string LoadReport(const std::string& cause) { return std::string(kLoadText) + ":\r\n\r\n" + cause; }

// The path without its extension.
std::string WithoutExtension(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    const size_t dot = path.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
}

bool HasDocumentType(const IXMLDOMDocument& document) {
    for (IXMLDOMNode child = document.firstChild(); child; child = child.nextSibling())
        if (child.nodeType() == NODE_DOCUMENT_TYPE) return true;
    return false;
}

}  // namespace

std::string GetLocaleName(int codePage) {
    for (const CodePageName& row : kCodePageNames)
        if (row.codePage == codePage) return std::string(row.name) + " (" + std::to_string(codePage) + ")";
    return "code page " + std::to_string(codePage);
}

std::string ReadProcessXml(HINSTANCE instance, HWND host, int umlMode, int umlKind) {
    SetXmlHost(host);
    XMLOrg root(umlMode);
    SetProgressOwner(static_cast<HWND>(LibraryHost().RequestGetHostValue(16)));

    IXMLDOMDocument document;
    if (GetDomVersion() == 1 || !(document = CreateDomDocument(GetDomVersion()))) {
        ShowImportError(kNoParserText);
        return {};
    }
    std::string documentPath;
    std::string orgPath;
    if (!ShowOpenXmlFileDialog(instance, host, documentPath)) return {};
    if (!ShowSaveOrganizationFileDialog(instance, host, orgPath)) return {};
    std::string readPath = documentPath;
    if (umlMode) {
        // The document read is the transformer's, beside the chosen file; one left by an earlier
        // run is never read in its place.
        readPath = MakeIntermediateName(documentPath);
        xml_files::DeleteFileIfExists(readPath);
        if (!RunTransformer(documentPath, readPath, "1", umlKind == 1 ? "1" : "2")) return {};
    }
    return ImportProcessXmlFile(root, document, readPath, orgPath) == 0 ? documentPath : std::string();
}

int ImportProcessXmlFile(XMLOrg& root, IXMLDOMDocument& document, const std::string& documentPath, const std::string& orgPath) {
    IXMLDOMSchemaCollection cache = IXMLDOMSchemaCollection::Create();
    const std::string schemaPath = ProgramFolder() + kSchemaFile;
    if (!xml_files::FileExists(schemaPath) || cache->add("", schemaPath.c_str()) < 0) {
        ShowImportError(kSchemaText);
        return 1;
    }
    // The document loads as the DOM loads every document: no entity substituted, nothing fetched; no
    // document type definition is read, and a document that declares one is no process XML.
    document.put_validateOnParse(false);
    if (!document.load(documentPath.c_str())) {
        ShowImportError(LoadReport(ParseErrorLines(document.parseError())));
        return 1;
    }
    if (HasDocumentType(document)) {
        ShowImportError(LoadReport("* Reason: The document declares a document type (DOCTYPE), which a process XML document has not."));
        return 1;
    }
    if (document.putref_schemas(cache) < 0) {
        ShowImportError(kSchemaText);
        return 1;
    }
    const IXMLDOMParseError error = document.validate();
    if (error.errorCode() != 0) {
        ShowImportError(SchemaReport(error));
        return 1;
    }
    const int loops = CheckConnectorLoops(document, WithoutExtension(orgPath));
    if (loops == 1) {
        ShowImportError(kLoopsText, MB_ICONHAND);
        return 1;
    }
    // Without a loop check the import cannot vouch for the processes: it stops.
    if (loops == -2) {
        ShowImportError(LoadReport("* Reason: The connectors of its processes could not be checked for loops."));
        return 1;
    }
    try {
        return root.Import(document, orgPath);
    } catch (const XmlDomError& error) {
        char reason[128];
        std::snprintf(reason, sizeof reason, "* Reason: A call of the XML parser failed (error 0x%08lX).",
                      static_cast<unsigned long>(static_cast<uint32_t>(error.code)));
        ShowImportError(LoadReport(reason));
        return 1;
    }
}

// ---- The root's import -------------------------------------------------------------------------

namespace {

// Whether any object of the document carries a note with text.
bool HoldsNotes(const IXMLDOMElement& root) {
    const IXMLDOMNodeList notes = root.getElementsByTagName("Notes");
    for (long i = 0; i < notes.length(); ++i)
        if (!notes.item(i).text().empty()) return true;
    return false;
}

}  // namespace

int XMLOrg::Import(IXMLDOMDocument& document, const std::string& orgPath) {
    const HWND owner = XmlRun().host;
    const IXMLDOMElement root = CheckDom(document.documentElement());
    SetOwnElement(root);
    if (root.nodeName() != GetTag()) ShowXmlErrorBox(owner, "Error in Root of XML", nullptr, MB_OK | MB_ICONERROR);
    CreateLists();
    SetListsImport(1);
    // The kind the imported notes become is asked only of a document that holds notes: the question
    // says that some have workflow notes, and the others have nothing to choose.
    int notesChoice = 0;
    if (HoldsNotes(root) && RunNotesOptionsDialog(owner, kNotesImportMode, &notesChoice) != IDOK) return 1;
    SetDescriptionNotesChoice(notesChoice);
    ReadSections(root);

    const int systemCodePage = static_cast<int>(GetACP());
    if (GetCodePage() != -1 && GetCodePage() != systemCodePage) {
        ShowXmlInfoBox(owner,
                       "The XML locale is " + GetLocaleName(GetCodePage()) + " but the current system locale is " +
                           GetLocaleName(systemCodePage) + ". The import process is aborted.",
                       nullptr, MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    CreateTableFile(GetCodePage() == -1 ? 1252 : GetCodePage());
    if (!GetTableFile() || !GetTableFile()->loaded()) {
        ShowXmlErrorBox(owner, "System files not found", nullptr, MB_OK | MB_ICONERROR);
        return 1;
    }

    // The new organisation gets a folder of its own, named as its file; an existing one is refused.
    const std::string base = WithoutExtension(orgPath);
    if (base.empty() || !CreateDirectoryA(base.c_str(), nullptr)) {
        ShowXmlErrorBox(owner, "Wrong Path", nullptr, MB_OK | MB_ICONERROR);
        return 1;
    }
    const size_t slash = orgPath.find_last_of("\\/");
    const std::string fileName = slash == std::string::npos ? orgPath : orgPath.substr(slash + 1);
    GetTableFile()->SetOrganizationPath(base + "\\" + fileName);
    GetTableFile()->SetOrganizationName(WithoutExtension(fileName));
    if (WriteOrganisation(owner) != 0) {
        std::error_code ignored;
        std::filesystem::remove_all(MapWindowsPath(base), ignored);
        return 1;
    }
    // A condition left out is named, so that the user can write it again in the new organisation.
    if (!UnreadConditions().empty()) {
        std::string text = "These conditions could not be read and were left out:";
        for (const std::string& condition : UnreadConditions()) text += "\n" + condition;
        ShowXmlInfoBox(owner, text, nullptr, MB_OK | MB_ICONWARNING);
    }
    // Said only once the organisation file is complete, with what it did not bring in.
    ShowXmlInfoBox(owner, ImportClosingText(*this, root), nullptr, MB_OK | MB_ICONINFORMATION);
    return 0;
}

void XMLOrg::ReadSections(const IXMLDOMNode& node) {
    for (IXMLDOMNode child = CheckDom(node).firstChild(); child; child = child.nextSibling()) {
        if (child.nodeType() != NODE_ELEMENT) continue;
        const std::string name = child.nodeName();
        if (name == "OrganizationUnit" || name == "ExternalEntity")
            ImportOrgUnitElement(*this, child);
        else if (name == "Application")
            ImportResourceElement(*this, child, 5);
        else if (name == "Role")
            ImportResourceElement(*this, child, 4);
        else if (name == "Resource")
            ImportResourceElement(*this, child, 6);
        else if (name == "Employee")
            ImportEmpElement(*this, child);
        else if (name == "Task" || name == "ExternalProcess")
            ImportTaskElement(*this, child);
        else if (name == "PhiType")
            ImportPhiTypeElement(*this, child);
        else if (name == "Phi")
            ImportPhiElement(*this, child);
        else if (name == "Decision")
            ImportDecisionElement(*this, child);
        else if (name == "DataField")
            ImportDataFieldElement(*this, child);
        else if (name == "DataStructure")
            ImportDataStructureElement(*this, child);
        else if (name == "OrganizationInfo")
            ImportOrgInfoElement(*this, child);
        else if (name == "Currency")
            ImportCurrencyElement(*this, child);
        else if (name == "Process") {
            // A process reads its own elements.
            ImportProcessElement(*this, child);
            continue;
        }
        ReadSections(child);
    }
    EnsureDefaultDataStructure();
}

int XMLOrg::DefaultDataStructureId() {
    EnsureDefaultDataStructure();
    const XMLObj* field = FindChildByName(kImportDataFieldList, kDefaultStructure);
    return field ? field->GetId() : 0;
}

int XMLOrg::NamedDataFieldId(const IXMLDOMNode& container) {
    const IXMLDOMElement reference = FindChildElement(container, "DataFieldName");
    std::string name;
    if (!reference || !GetAttribute(reference, name, "Name")) return 0;
    const XMLObj* field = FindChildByName(kImportDataFieldList, Trimmed(name));
    return field ? field->GetId() : 0;
}

void XMLOrg::EnsureDefaultDataStructure() {
    if (!FindList(kImportDataFieldList) || FindChildByName(kImportDataFieldList, kDefaultStructure)) return;
    // The field's identifier is the host's, made from its name as for every new data field.
    if (XMLDataField* field = XMLDataField::CreateByName(*this, kDefaultStructure)) field->Record()[kImportScopeByte] = 2;
}
