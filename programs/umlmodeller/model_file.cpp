// The model file (".kmd"): one archive holding the model part, the layout version, the six document
// counts, each document's title (or state diagram OID) with its diagram data, and the code page.
//
// Saving writes the whole file in memory first and puts it in the target's place only when it is
// complete. Opening reads the whole file into a new model; a file that cannot be read whole brings
// the model that was open before back as it was, and nothing is ever written while opening.
#include "programs/umlmodeller/classora_dialogs.h"
#include "programs/umlmodeller/classora_ids.h"
#include "programs/umlmodeller/code_page.h"
#include "programs/umlmodeller/diagram_docs.h"
#include "programs/umlmodeller/kor_app.h"
#include "programs/umlmodeller/main_frame.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/mfc/archive.h"
#include "platform/mfc/file.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"

#include <cstdlib>

namespace {

constexpr int kLayoutVersion = 6000;
constexpr int kOldestLayout = 5000;
constexpr int kArchiveBuffer = 4096;

std::vector<CDiagramDoc*> DocumentList(const CDocTemplate* docTemplate) {
    std::vector<CDiagramDoc*> documents;
    if (!docTemplate) return documents;
    for (POSITION position = docTemplate->GetFirstDocPosition(); position;)
        documents.push_back(static_cast<CDiagramDoc*>(docTemplate->GetNextDoc(position)));
    return documents;
}

// The file dialog's answer, empty when cancelled.
CString AskModelPath(HWND owner, bool save) { return AskFilePath(owner, save, "Classora Files(*.kmd)\0*.kmd\0\0", "KMD"); }

}  // namespace

// ---- Writing -------------------------------------------------------------------------------------

bool CKorApp::WriteModelFile(CArchive& ar) {
    if (!m_pModel) return false;
    m_pModel->Serialize(ar);
    ar << kLayoutVersion;
    // The counts as the documents stand, which the invariant keeps equal to the kept counts.
    for (int kind = 0; kind < kDocumentKindCount; ++kind) ar << static_cast<int>(DocumentList(TemplateOf(kind)).size());
    for (int kind : {kClassDocs, kUseCaseDocs, kCollaborationDocs, kSequenceDocs})
        for (CDiagramDoc* document : DocumentList(TemplateOf(kind))) {
            ar << document->GetTitle();
            document->Serialize(ar);
        }
    for (CDiagramDoc* document : DocumentList(m_pStateActivityTemplate)) {
        const CMModelElement* diagram = document->GetDiagram();
        ar << static_cast<int>(diagram ? diagram->getOID() : 0);
        document->Serialize(ar);
    }
    for (CDiagramDoc* document : DocumentList(m_pComponentTemplate)) {
        ar << document->GetTitle();
        document->Serialize(ar);
    }
    if (m_nCodePage <= 0) m_nCodePage = static_cast<int>(GetACP());
    ar << m_nCodePage;
    return !ar.HasFailed();
}

std::vector<BYTE> CKorApp::Snapshot() {
    std::vector<BYTE> bytes;
    if (!m_pModel) return bytes;
    CMemFile memory;
    bool written = false;
    {
        CArchive ar(&memory, CArchive::store, kArchiveBuffer);
        written = WriteModelFile(ar);
        ar.Close();
        written = written && !ar.HasFailed();
    }
    const size_t length = static_cast<size_t>(memory.GetLength());
    BYTE* data = memory.Detach();
    if (written && data) bytes.assign(data, data + length);
    std::free(data);
    return bytes;
}

int CKorApp::SaveModelFile() {
    // A model opened read-only after a code page mismatch is never written back.
    if (!m_bWritable || !m_pModel) return 0;
    if (m_strModelFile.IsEmpty()) {
        const CString path = AskModelPath(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : 0, true);
        if (path.IsEmpty()) return 0;
        m_strModelFile = path;
    }
    CFileStatus status;
    if (CFile::GetStatus(m_strModelFile, status) && (status.m_attribute & CFile::readOnly)) {
        AfxMessageBox(classora_text::ReadOnlyFile, MB_OK);
        return 0;
    }
    const std::vector<BYTE> bytes = Snapshot();
    if (bytes.empty() || !WriteFileAtomically(m_strModelFile, bytes.data(), bytes.size())) {
        CString text;
        text.Format("The file could not be written: %s", static_cast<const char*>(m_strModelFile));
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    m_unchangedModel = bytes;
    RefreshModelViews();
    return 1;
}

bool CKorApp::IsModelModified() { return Snapshot() != m_unchangedModel; }

void CKorApp::OnSaveModelAs() {
    if (m_strModelFile.IsEmpty()) {
        SaveModelFile();
        return;
    }
    const CString remembered = m_strModelFile;
    m_strModelFile.Empty();
    if (!SaveModelFile() && m_strModelFile.IsEmpty()) m_strModelFile = remembered;
}

// ---- Reading -------------------------------------------------------------------------------------

void CKorApp::OnOpenModel() {
    const CString path = AskModelPath(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : 0, false);
    if (path.IsEmpty()) return;
    OpenModelNamed(path);
}

CDocument* CKorApp::OpenDocumentFile(const char* path) {
    if (!path || !*path) return nullptr;
    OpenModelNamed(path);
    CMainFrame* frame = MainFrame();
    return frame ? frame->GetActiveDocument() : nullptr;
}

void CKorApp::OpenModelNamed(const CString& path) {
    CString extension = path.GetLength() >= 3 ? path.Right(3) : path;
    extension.MakeLower();
    if (extension != "kmd") {
        AfxMessageBox(classora_text::BadExtension, MB_OK);
        return;
    }
    OpenModelFile(path);
    RefreshModelViews();
    if (CMainFrame* frame = MainFrame()) frame->m_wndTabs.SelectTabByIndex(0);
}

int CKorApp::OpenModelFile(CString path) {
    const std::vector<BYTE> snapshot = Snapshot();
    const CString previousPath = m_strModelFile;
    const int previousCodePage = m_nCodePage;
    const bool previousWritable = m_bWritable;
    if (CloseModel(TRUE, &snapshot) == 2) return 0;

    std::vector<BYTE> bytes;
    {
        CFile file;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) {
            NewDefaultModel();
            m_strModelFile = path;
            return 0;
        }
        bytes.resize(static_cast<size_t>(file.GetLength()));
        const UINT got = bytes.empty() ? 0 : file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
        if (got != bytes.size()) bytes.clear();
    }
    EnableModelSave();
    m_strModelFile = path;
    ModelReadResult result = ModelReadResult::Damaged;
    if (!bytes.empty()) {
        CMemFile memory(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&memory, CArchive::load, kArchiveBuffer);
        result = ReadModelFile(ar, bytes.size());
        ar.Abort();
    }
    if (result == ModelReadResult::Damaged) {
        AfxMessageBox(classora_text::InvalidContents, MB_OK);
        CloseModel(FALSE);
        RestoreSnapshot(snapshot, previousPath, previousCodePage, previousWritable);
        return 0;
    }
    if (result != ModelReadResult::Complete) return 0;
    // The file's last document (a component diagram) would otherwise stand in front.
    ShowFirstDocument();
    MarkModelUnchanged();
    return 1;
}

void CKorApp::RestoreSnapshot(const std::vector<BYTE>& snapshot, const CString& path, int codePage, bool writable) {
    ModelReadResult result = ModelReadResult::Damaged;
    if (!snapshot.empty()) {
        std::vector<BYTE> bytes = snapshot;
        CMemFile memory(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&memory, CArchive::load, kArchiveBuffer);
        result = ReadModelFile(ar, bytes.size(), false);
        ar.Abort();
    }
    if (result == ModelReadResult::Damaged) {
        CloseModel(FALSE);
        NewDefaultModel();
        return;
    }
    m_strModelFile = path;
    m_nCodePage = codePage;
    if (writable)
        EnableModelSave();
    else
        DisableModelSave();
    RefreshModelViews();
}

ModelReadResult CKorApp::ConvertModel() {
    MessageBoxA(0, classora_text::NeedsConversion, classora_text::ConversionCaption, MB_OK);
    m_nUpdateMode = 1;
    OpenModelDiagrams(1, 0, CString());
    m_nUpdateMode = 0;
    return ModelReadResult::Converted;
}

ModelReadResult CKorApp::ReadModelFile(CArchive& ar, ULONGLONG fileLength, bool checkCodePage) {
    m_pModel = CMModel::newModel();
    if (!m_pModel) return ModelReadResult::Damaged;
    m_pCurrentPackage = m_pModel->getRootCategory();
    RegisterBarObservers();
    m_pModel->Serialize(ar);
    if (ar.HasFailed()) return ModelReadResult::Damaged;
    if (m_pModel->getVersion() == 0) return ConvertModel();
    // The archive's own position, not the file's: the file has been read ahead into the buffer.
    const ULONGLONG position = ar.GetPosition();
    if (fileLength < position + 2) return ModelReadResult::NoDiagrams;
    int layout = 0;
    ar >> layout;
    if (ar.HasFailed()) return ModelReadResult::Damaged;
    if (layout < kOldestLayout) return ConvertModel();
    if (!ReadDocuments(ar, layout, fileLength)) return ModelReadResult::Damaged;

    if (ar.GetPosition() >= fileLength) {
        // Files from before the code page was kept: Latin on a Latin system, else the user says.
        if (GetACP() == 1252 || !checkCodePage) {
            m_nCodePage = 1252;
        } else {
            CCPOptionDlg dialog;
            dialog.DoModal();
            m_nCodePage = dialog.m_option == 1 ? static_cast<int>(GetACP()) : 1252;
        }
    } else {
        ar >> m_nCodePage;
        if (ar.HasFailed()) return ModelReadResult::Damaged;
    }
    if (checkCodePage && m_nCodePage != static_cast<int>(GetACP())) {
        DisableModelSave();
        WarnLocaleMismatch(m_nCodePage, false);
    }
    RegisterBarObservers();
    return ModelReadResult::Complete;
}

bool CKorApp::ReadDocuments(CArchive& ar, int layout, ULONGLONG fileLength) {
    int counts[kDocumentKindCount] = {};
    for (int kind = 0; kind < kStateActivityDocs + 1; ++kind) ar >> counts[kind];
    if (layout > kOldestLayout) ar >> counts[kComponentDocs];
    if (ar.HasFailed()) return false;
    // Every entry takes at least one byte: larger or negative counts are damage.
    const ULONGLONG left = fileLength - ar.GetPosition();
    ULONGLONG total = 0;
    for (int count : counts) {
        if (count < 0) return false;
        total += static_cast<ULONGLONG>(count);
    }
    if (total > left) return false;

    CMCategory* root = m_pModel->getRootCategory();
    for (int kind : {kClassDocs, kUseCaseDocs, kCollaborationDocs, kSequenceDocs, kComponentDocs, kStateActivityDocs})
        CountOf(kind) = 0;
    for (int kind : {kClassDocs, kUseCaseDocs, kCollaborationDocs, kSequenceDocs}) {
        for (int i = 0; i < counts[kind] && !ar.HasFailed(); ++i) {
            CDiagramDoc* document = OpenDiagramDocument(kind, CString(), TRUE);
            if (!document) return false;
            CString title;
            ar >> title;
            document->SetTitle(title);
            CMModelElement* diagram = nullptr;
            switch (kind) {
            case kClassDocs: diagram = root->findClassDiagramAll(title); break;
            case kUseCaseDocs: diagram = root->findUseCaseDiagramAll(title); break;
            default: diagram = root->findScenarioDiagramAll(title); break;
            }
            // Class and use case documents read their data first; the scenario documents need their
            // diagram to make their control.
            const bool scenario = kind == kCollaborationDocs || kind == kSequenceDocs;
            if (scenario && diagram) document->AttachDiagram(diagram);
            document->Serialize(ar);
            if (!scenario && diagram) document->AttachDiagram(diagram);
            if (!diagram) CloseDocument(document, kind);
        }
        if (ar.HasFailed()) return false;
    }
    for (int i = 0; i < counts[kStateActivityDocs] && !ar.HasFailed(); ++i) {
        int oid = 0;
        ar >> oid;
        CMStateActivityDiagram* diagram = m_pModel->FindStateActivityDiagram(oid);
        CDiagramDoc* document = OpenDiagramDocument(kStateActivityDocs, diagram ? diagram->getName() : CString(), TRUE);
        if (!document) return false;
        if (diagram) document->AttachDiagram(diagram);
        document->InitDiagramType(!diagram || diagram->IsStateDiagram() ? 7 : 8);
        document->Serialize(ar);
        if (!diagram) CloseDocument(document, kStateActivityDocs);
        else if (CDiagramView* view = document->FirstView()) view->RebuildSwimLanes();
    }
    if (ar.HasFailed()) return false;
    CMComCat* components = m_pModel->getRootComCat();
    for (int i = 0; i < counts[kComponentDocs] && !ar.HasFailed(); ++i) {
        CDiagramDoc* document = OpenDiagramDocument(kComponentDocs, CString(), TRUE);
        if (!document) return false;
        CString title;
        ar >> title;
        document->SetTitle(title);
        document->Serialize(ar);
        CMComDiagram* diagram = components ? components->findComDiagramAll(title) : nullptr;
        if (diagram)
            document->AttachDiagram(diagram);
        else
            CloseDocument(document, kComponentDocs);
    }
    return !ar.HasFailed();
}

// ---- Closing -------------------------------------------------------------------------------------

int CKorApp::CloseModel(BOOL ask, const std::vector<BYTE>* current) {
    bool anyDocument = false;
    for (int kind = 0; kind < kDocumentKindCount; ++kind) anyDocument = anyDocument || CountOf(kind) != 0;
    if (ask && m_bWritable && anyDocument && (current ? *current != m_unchangedModel : IsModelModified())) {
        const int answer = AfxMessageBox(classora_text::SaveChanges, MB_YESNOCANCEL);
        if (answer == IDCANCEL) return 2;
        // A save that did not happen (cancelled, refused) keeps the model.
        if (answer == IDYES && !SaveModelFile()) return 2;
    }
    if (m_pModel) m_pModel->close();
    m_pModel = nullptr;
    m_pCurrentPackage = nullptr;
    for (CDocTemplate* docTemplate : {static_cast<CDocTemplate*>(m_pClassTemplate), static_cast<CDocTemplate*>(m_pCollaborationTemplate),
                                      static_cast<CDocTemplate*>(m_pSequenceTemplate), static_cast<CDocTemplate*>(m_pUseCaseTemplate),
                                      static_cast<CDocTemplate*>(m_pStateActivityTemplate), static_cast<CDocTemplate*>(m_pComponentTemplate)})
        if (docTemplate) docTemplate->CloseAllDocuments(FALSE);
    for (int kind = 0; kind < kDocumentKindCount; ++kind) CountOf(kind) = 0;
    return 7;
}
