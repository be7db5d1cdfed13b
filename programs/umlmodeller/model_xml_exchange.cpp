// Model XML: written from the model, imported into a new model, and exchanged with the main
// program's process XML through the transformer program. The transformer gets its arguments as a
// list (no shell), works on a fresh temporary file of the user's temporary folder that is removed
// afterwards, and only an exit code of 0 with an output counts; until then the current model stays.
#include "programs/umlmodeller/classora_dialogs.h"
#include "programs/umlmodeller/classora_ids.h"
#include "programs/umlmodeller/code_page.h"
#include "programs/umlmodeller/kor_app.h"

#include "programs/umlmodeller/xmlimport/xml_import.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/com/com_error.h"
#include "platform/mfc/file.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"
#include "platform/win32/process.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

CString AskXmlPath(HWND owner, bool save) { return AskFilePath(owner, save, "XML Files\0*.xml\0\0", "XML"); }

// A new, empty file of its own in the user's temporary folder; empty when none can be made.
std::string MakeTemporaryXml() {
    std::string folder = "/tmp";
    if (const char* t = std::getenv("TMPDIR"); t && t[0] == '/') folder = t;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::string name = folder + "/classora-XXXXXX.xml";
    const int descriptor = mkstemps(name.data(), 4);
    if (descriptor < 0) return {};
    close(descriptor);
    return name;
}

bool HasContent(const std::string& path) {
    CFileStatus status;
    return CFile::GetStatus(path.c_str(), status) && status.m_size > 0;
}

bool IsAcceptedCodePage(int codePage) { return codePage == static_cast<int>(GetACP()) || codePage == 1252; }

}  // namespace

void CKorApp::OnExportModelXml() {
    if (m_nMsxmlVersion == 0 || !m_pModel) return;
    const CString path = AskXmlPath(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : 0, true);
    if (path.IsEmpty()) return;
    try {
        m_pModel->toXML(path, m_nMsxmlVersion);
    } catch (const _com_error&) {
        CString text;
        text.Format("The file could not be written: %s", static_cast<const char*>(path));
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    AfxMessageBox(classora_text::ExportDone, MB_OK);
}

// Imports the model XML file into a new model with documents for its diagrams; false, with the
// importer's message shown and no model open, when the file does not import. `mismatchText` is the
// message for a file that fails the schema, or null for the importer's own.
static bool ImportInto(CKorApp& app, const CString& path, const char* mismatchText = nullptr) {
    app.m_pModel = CMModel::newModel();
    if (!app.m_pModel) return false;
    app.m_pCurrentPackage = app.m_pModel->getRootCategory();
    app.m_nUpdateMode = 1;
    bool imported = false;
    {
        CMapStringToString map(10);
        if (app.m_schemaFolder.empty()) {
            CXMLImport importer(path, app.m_pModel, &map, app.m_nMsxmlVersion, CXMLImport::ProgramDataFolder(), mismatchText);
            imported = importer.Succeeded();
        } else {
            CXMLImport importer(path, app.m_pModel, &map, app.m_nMsxmlVersion, app.m_schemaFolder.c_str(), mismatchText);
            imported = importer.Succeeded();
        }
        map.RemoveAll();
    }
    if (!imported) {
        app.m_nUpdateMode = 0;
        app.CloseModel(FALSE);
        return false;
    }
    app.OpenModelDiagrams(1, 0, CString());
    app.OpenComponentDiagramDocuments(app.m_pModel->getRootComCat(), nullptr, TRUE, CString());
    app.RefreshModelViews();
    app.m_nUpdateMode = 0;
    return true;
}

void CKorApp::OnImportModelXml() {
    if (m_nMsxmlVersion == 0) return;
    const CString path = AskXmlPath(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : 0, false);
    if (path.IsEmpty()) return;
    const std::vector<BYTE> snapshot = Snapshot();
    const CString previousPath = m_strModelFile;
    const int previousCodePage = m_nCodePage;
    const bool previousWritable = m_bWritable;
    if (CloseModel(TRUE, &snapshot) == 2) return;
    int codePage = ReadXmlCodePage(path);
    if (codePage == 0) codePage = static_cast<int>(GetACP());
    if (!IsAcceptedCodePage(codePage)) {
        WarnLocaleMismatch(codePage, true);
        NewDefaultModel();
        return;
    }
    m_nCodePage = codePage;
    if (!ImportInto(*this, path)) {
        RestoreSnapshot(snapshot, previousPath, previousCodePage, previousWritable);
        return;
    }
    m_strModelFile = previousPath;
}

void CKorApp::ImportModelXmlAtStartUp(const CString& path) {
    if (path.IsEmpty()) return;
    const int codePage = ReadXmlCodePage(path);
    if (!IsAcceptedCodePage(codePage)) {
        CString text;
        text.Format("The XML Locale is %s but the current system locale is %s. The import process is aborted.",
                    GetLocaleName(codePage), GetLocaleName(static_cast<int>(GetACP())));
        AfxMessageBox(text, MB_OK);
        return;
    }
    CloseModel(FALSE);
    if (!ImportInto(*this, path, classora_text::SchemaMismatch)) NewDefaultModel();
}

int CKorApp::RunTransformer(int kind, int direction, const CString& input, const CString& output) {
    static bool running = false;
    if (running) return -1;  // one transformation at a time
    const std::string program = m_transformerPath.empty() ? ProgramFolder() + "transformer" : m_transformerPath;
    // The files as the file system names them: the transformer is a program like any other.
    const std::vector<std::string> arguments = {program, std::to_string(kind), std::to_string(direction),
                                                MapWindowsPath(static_cast<const char*>(input)),
                                                MapWindowsPath(static_cast<const char*>(output))};
    HANDLE process = SpawnProcess(arguments, ProgramFolder());
    if (!process) return -1;
    running = true;
    // The modeller keeps painting but takes no input while the transformer works.
    HWND main = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : 0;
    if (main) EnableWindow(main, FALSE);
    DWORD exitCode = STILL_ACTIVE;
    while (GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE) {
        Sleep(10);
        MSG message;
        if (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    CloseHandle(process);
    if (main) EnableWindow(main, TRUE);
    running = false;
    return static_cast<int>(exitCode);
}

void CKorApp::OnExportProcess(int kind) {
    if (m_nMsxmlVersion == 0 || !m_pModel) return;
    const CString target = AskXmlPath(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : 0, true);
    if (target.IsEmpty()) return;
    const std::string temporary = MakeTemporaryXml();
    bool written = !temporary.empty();
    if (written) try {
            m_pModel->toXML(temporary.c_str(), m_nMsxmlVersion);
        } catch (const _com_error&) {
            written = false;
        }
    const int result = written ? RunTransformer(kind, 1, temporary.c_str(), target) : 3;
    if (!temporary.empty()) DeleteFileA(temporary.c_str());
    if (result == -1)
        AfxMessageBox(kind == 1 ? classora_text::TransformerNotFound : classora_text::Failed, MB_OK);
    else if (result != 0)
        AfxMessageBox(classora_text::Failed, MB_OK);
}

void CKorApp::OnImportProcess(int kind) {
    if (m_nMsxmlVersion == 0) return;
    const CString source = AskXmlPath(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : 0, false);
    if (source.IsEmpty()) return;
    {
        CFile probe;
        if (!probe.Open(source, CFile::modeRead | CFile::shareDenyNone)) {
            AfxMessageBox(classora_text::BadFileName, MB_OK);
            return;
        }
    }
    // The transformation comes first: the current model stays until there is something to import.
    const std::string temporary = MakeTemporaryXml();
    const int result = temporary.empty() ? -1 : RunTransformer(kind, 0, source, temporary.c_str());
    if (result != 0 || !HasContent(temporary)) {
        if (!temporary.empty()) DeleteFileA(temporary.c_str());
        AfxMessageBox(classora_text::Failed, MB_OK);
        return;
    }
    const std::vector<BYTE> snapshot = Snapshot();
    const CString previousPath = m_strModelFile;
    const int previousCodePage = m_nCodePage;
    const bool previousWritable = m_bWritable;
    if (CloseModel(TRUE, &snapshot) == 2) {
        DeleteFileA(temporary.c_str());
        return;
    }
    int codePage = ReadXmlCodePage(temporary.c_str());
    if (codePage == 0) codePage = static_cast<int>(GetACP());
    if (!IsAcceptedCodePage(codePage)) {
        WarnLocaleMismatch(codePage, true);
        DeleteFileA(temporary.c_str());
        NewDefaultModel();
        return;
    }
    m_nCodePage = codePage;
    const bool imported = ImportInto(*this, temporary.c_str());
    DeleteFileA(temporary.c_str());
    if (!imported) {
        RestoreSnapshot(snapshot, previousPath, previousCodePage, previousWritable);
        return;
    }
    m_strModelFile = previousPath;
}
