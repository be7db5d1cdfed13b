// The application: construction, start-up with the command line, the default model, the model
// views' refresh and the small application commands.
#include "programs/umlmodeller/kor_app.h"

#include "programs/umlmodeller/classora_ids.h"
#include "programs/umlmodeller/classora_resources.h"
#include "programs/umlmodeller/diagram_docs.h"
#include "programs/umlmodeller/main_frame.h"

#include "libs/umlmodel/umlmodel.h"
#include "platform/mfc/ui/dialogs.h"
#include "platform/mfc/ui/startup_splash.h"

#include "platform/win32/clipboard.h"
#include "platform/win32/command_line.h"
#include "platform/win32/files.h"
#include "platform/win32/process.h"
#include "platform/win32/strings.h"
#include "platform/xmldom/xmldom.h"

IMPLEMENT_DYNAMIC(CKorApp, CWinApp)

namespace {

void PaintClassoraSplash(HDC dc, int width, int height) {
    PaintSplashBand(dc, width, height, "Classora", "Norvik Velmora Kestrelle");
}

}  // namespace

CKorApp* KorApp() {
    CWinApp* app = AfxGetApp();
    return app && app->IsKindOf(RUNTIME_CLASS(CKorApp)) ? static_cast<CKorApp*>(app) : nullptr;
}

CKorApp::CKorApp() : CWinApp(classora_text::AppTitle) {
    m_nCodePage = static_cast<int>(GetACP());
    m_pModel = CMModel::newModel();
    m_pCurrentPackage = m_pModel ? m_pModel->getRootCategory() : nullptr;
    m_nMsxmlVersion = DetectMsxmlVersion();
    MapCommands();
}

CKorApp::~CKorApp() {
    if (m_pModel) m_pModel->close();
    m_pModel = nullptr;
}

int CKorApp::ExitInstance() { return 0; }

CMainFrame* CKorApp::MainFrame() const {
    return m_pMainWnd && m_pMainWnd->IsKindOf(RUNTIME_CLASS(CMainFrame)) ? static_cast<CMainFrame*>(m_pMainWnd)
                                                                           : nullptr;
}

void CKorApp::CreateTemplates() {
    namespace id = classora_id;
    m_pClassTemplate = new CMultiDocTemplate(id::ClassTemplate, RUNTIME_CLASS(CClassDoc), RUNTIME_CLASS(CDiagramFrame),
                                             RUNTIME_CLASS(CDiagramView));
    AddDocTemplate(m_pClassTemplate);
    m_pCollaborationTemplate = new CMultiDocTemplate(id::CollaborationTemplate, RUNTIME_CLASS(CCollDoc),
                                                     RUNTIME_CLASS(CDiagramFrame), RUNTIME_CLASS(CDiagramView));
    AddDocTemplate(m_pCollaborationTemplate);
    m_pSequenceTemplate = new CMultiDocTemplate(id::SequenceTemplate, RUNTIME_CLASS(CSeqxDoc),
                                                RUNTIME_CLASS(CDiagramFrame), RUNTIME_CLASS(CDiagramView));
    AddDocTemplate(m_pSequenceTemplate);
    m_pUseCaseTemplate = new CMultiDocTemplate(id::SharedTemplate, RUNTIME_CLASS(CCaseDoc), RUNTIME_CLASS(CDiagramFrame),
                                               RUNTIME_CLASS(CDiagramView));
    AddDocTemplate(m_pUseCaseTemplate);
    m_pStateActivityTemplate = new CMultiDocTemplate(id::SharedTemplate, RUNTIME_CLASS(CActivityStateDoc),
                                                     RUNTIME_CLASS(CDiagramFrame), RUNTIME_CLASS(CDiagramView));
    AddDocTemplate(m_pStateActivityTemplate);
    m_pComponentTemplate = new CMultiDocTemplate(id::SharedTemplate, RUNTIME_CLASS(CComponentDoc),
                                                 RUNTIME_CLASS(CDiagramFrame), RUNTIME_CLASS(CDiagramView));
    AddDocTemplate(m_pComponentTemplate);
}

BOOL CKorApp::InitInstance() {
    RegisterClassoraResources();
    CreateTemplates();
    CStartupSplash::SetLook(SplashLook{360, 200, 1750, PaintClassoraSplash});
    if (IsServerStartCommandLine(static_cast<const char*>(m_commandLine))) CStartupSplash::EnableSplashScreen(FALSE);
    auto* frame = new CMainFrame;
    if (!frame->LoadFrame(classora_id::MainFrame, WS_OVERLAPPEDWINDOW)) {
        delete frame;
        return FALSE;
    }
    m_pMainWnd = frame;
    frame->DragAcceptFiles();
    EnableShellOpen();
    // The diagram documents name no extension; the model file is the one the desktop opens here.
    AddShellFileType(classora_text::ModelExtension, classora_text::ModelTypeId, classora_text::ModelTypeName);
    RegisterShellFileTypes(TRUE);
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    ::UpdateWindow(frame->GetSafeHwnd());
    m_cfClass = static_cast<int>(RegisterClipboardFormatA("Class Object") & 0xFFFF);
    m_cfUseCase = static_cast<int>(RegisterClipboardFormatA("UseCase Object") & 0xFFFF);
    m_cfPackage = static_cast<int>(RegisterClipboardFormatA("Package Object") & 0xFFFF);
    m_cfComPackage = static_cast<int>(RegisterClipboardFormatA("ComPackage Object") & 0xFFFF);
    m_cfComponent = static_cast<int>(RegisterClipboardFormatA("Component Object") & 0xFFFF);
    RegisterBarObservers();
    m_bShowWorkspace = TRUE;
    frame->RecalcLayout();
    const bool modelFileNamed = !m_commandLine.IsEmpty() && OpenCommandLineFile(m_commandLine, 1);
    if (!modelFileNamed) {
        m_strModelFile.Empty();
        OpenDefaultDocuments(true);
        MarkModelUnchanged();
    }
    OpenCommandLineFile(m_commandLine, 2);
    RefreshModelViews();
    CStartupSplash::StartCountdown();
    return TRUE;
}

BOOL CKorApp::PreTranslateMessage(MSG* msg) {
    if (CStartupSplash::PreTranslateAppMessage(msg)) return TRUE;
    return CWinApp::PreTranslateMessage(msg);
}

void CKorApp::RegisterBarObservers() {
    CMainFrame* frame = MainFrame();
    if (!frame || !m_pModel || !m_pModel->getRootCategory()) return;
    m_pModel->getRootCategory()->addObserver(&frame->m_wndTabs);
    // The tree hears of every package, those made since the last time included (each once).
    CTypedPtrArray<CPtrArray, CMCategory*> packages;
    m_pModel->getRootCategory()->getAllCategoriesList(&packages);
    for (INT_PTR i = 0; i < packages.GetSize(); ++i) packages[i]->addObserver(&frame->m_wndWorkspace);
}

void CKorApp::OpenDefaultDocuments(bool setCounts) {
    if (!m_pModel) return;
    CDiagramDoc* main = OpenDiagramDocument(kClassDocs, "Main", TRUE);
    if (setCounts) m_nClassDocs = main ? 1 : 0;
    if (main) {
        main->AttachDiagram(m_pModel->getRootCategory()->addClassDiagram("Main"));
        ShowDocument(main, FALSE);
    }
    CDiagramDoc* component = OpenDiagramDocument(kComponentDocs, "CMain", TRUE);
    if (setCounts) m_nComponentDocs = component ? 1 : 0;
    if (component) {
        component->AttachDiagram(m_pModel->getRootComCat()->addComDiagram("CMain"));
        ShowDocument(component, FALSE);
    }
}

void CKorApp::NewDefaultModel() {
    EnableModelSave();
    if (!m_pModel) m_pModel = CMModel::newModel();
    m_pCurrentPackage = m_pModel ? m_pModel->getRootCategory() : nullptr;
    RegisterBarObservers();
    m_strModelFile.Empty();
    OpenDefaultDocuments(false);
    RefreshModelViews();
    MarkModelUnchanged();
}

void CKorApp::RefreshModelViews() {
    RegisterBarObservers();
    if (CMainFrame* frame = MainFrame()) {
        frame->m_wndWorkspace.RebuildModelTree();
        frame->m_wndTabs.RebuildTabs();
    }
}

BOOL CKorApp::OpenCommandLineFile(CString text, int pass) {
    if (!text.IsEmpty() && text[0] == '"') text = text.Mid(1);
    const int quote = text.Find('"');
    if (quote >= 0 && quote == text.GetLength() - 1) text = text.Left(quote);
    CString extension = text.GetLength() >= 3 ? text.Right(3) : text;
    extension.MakeLower();
    if (pass == 1) {
        if (extension != "kmd") return FALSE;
        OpenModelFile(text);
        return TRUE;
    }
    if (extension == "xml" && m_nMsxmlVersion != 0) ImportModelXmlAtStartUp(text);
    return FALSE;
}

void CKorApp::OnNewModel() {
    if (CloseModel(TRUE) == 2) return;
    NewDefaultModel();
}

void CKorApp::OnToggleWorkspace() {
    m_bShowWorkspace = !m_bShowWorkspace;
    if (CMainFrame* frame = MainFrame()) {
        frame->ShowControlBar(&frame->m_wndWorkspace, m_bShowWorkspace, FALSE);
        frame->RecalcLayout();
    }
}

void CKorApp::OnHelp() {
    const std::string help = ProgramFolder() + "uml.chm";
    ShellExecuteA(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : 0, "open", help.c_str(), nullptr, ProgramFolder().c_str(),
                  SW_SHOWNORMAL);
}

void CKorApp::MapCommands() {
    namespace id = classora_id;
    MapCommand(id::NewModel, [this] { OnNewModel(); });
    MapCommand(id::NewModelAccelerator, [this] { OnNewModel(); });
    MapCommand(id::OpenModel, [this] { OnOpenModel(); });
    MapCommand(id::SaveModel, [this] { SaveModelFile(); });
    MapCommand(id::SaveModelAs, [this] { OnSaveModelAs(); });
    MapUpdateCommandUI(id::SaveModel, [this](CCmdUI* ui) { ui->Enable(m_bWritable); });
    MapUpdateCommandUI(id::SaveModelAs, [this](CCmdUI* ui) { ui->Enable(m_bWritable); });
    MapCommand(id::NewDiagram, [this] { OnNewDiagram(); });
    MapCommand(id::ExportModelXml, [this] { OnExportModelXml(); });
    MapCommand(id::ImportModelXml, [this] { OnImportModelXml(); });
    MapCommand(id::ExportActivityProcess, [this] { OnExportProcess(1); });
    MapCommand(id::ExportUseCaseProcess, [this] { OnExportProcess(2); });
    MapCommand(id::ImportActivityProcess, [this] { OnImportProcess(1); });
    MapCommand(id::ImportUseCaseProcess, [this] { OnImportProcess(2); });
    MapCommand(id::ExportToMirrow, [this] { OnExportToMirrow(); });
    MapCommand(id::ExportToPlim, [this] { OnExportToPlim(); });
    MapCommand(id::ImportFromMirrow, [this] { OnImportFromMirrow(); });
    MapCommand(id::Browser, [this] { OnToggleWorkspace(); });
    MapUpdateCommandUI(id::Browser, [this](CCmdUI* ui) { ui->SetCheck(m_bShowWorkspace ? 1 : 0); });
    MapCommand(id::Help, [this] { OnHelp(); });
    MapCommand(id::HelpButton, [this] { OnHelp(); });
    MapCommand(id::About, [this] {
        CDialog about(id::AboutDialog, m_pMainWnd);
        about.DoModal();
    });
    MapCommand(id::Exit, [this] {
        if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
    });
}
