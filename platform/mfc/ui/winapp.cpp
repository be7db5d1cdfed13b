// The application object and the message loop with its idle time.
#include "platform/mfc/ui/winapp.h"

#include "platform/mfc/ui/docview.h"
#include "platform/mfc/ui/frames.h"
#include "platform/win32/desktop_entries.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/print.h"
#include "ui_state.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

CWinApp::CWinApp(const char* appName) : m_strAppName(appName ? appName : "") {
    m_pszAppName = m_strAppName;
    m_hInstance = GetModuleHandleA(nullptr);
    UiState().apps.push_back(this);
}

CWinApp::~CWinApp() {
    for (POSITION pos = templates_.GetHeadPosition(); pos;) delete static_cast<CDocTemplate*>(templates_.GetNext(pos));
    templates_.RemoveAll();
    if (m_hDevMode) GlobalFree(m_hDevMode);
    if (m_hDevNames) GlobalFree(m_hDevNames);
    MfcUiState& state = UiState();
    state.apps.erase(std::remove(state.apps.begin(), state.apps.end(), this), state.apps.end());
    if (state.app == this) state.app = nullptr;
}

CWinApp* AfxGetApp() {
    MfcUiState& state = UiState();
    if (state.app) return state.app;
    return state.apps.empty() ? nullptr : state.apps.front();
}

CWnd* AfxGetMainWnd() {
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

int AfxWinMain(CWinApp* app) {
    if (!app) return -1;
    UiState().app = app;
    if (!app->InitInstance()) {
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
        return app->ExitInstance();
    }
    return app->Run();
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) {
    if (docTemplate) templates_.AddTail(docTemplate);
}

void CWinApp::AddShellFileType(const char* extension, const char* typeId, const char* typeName) {
    shellTypes_.push_back({extension ? extension : "", typeId ? typeId : "", typeName ? typeName : ""});
}

int CWinApp::RegisterShellFileTypes(BOOL) {
    DesktopProgram program;
    program.name = static_cast<const char*>(m_strAppName);
    program.opensFiles = shellOpen_;
    auto add = [&program](CString extension, const CString& typeId, const CString& typeName) {
        if (!extension.IsEmpty() && extension[0] == '.') extension = extension.Mid(1);
        program.types.push_back({static_cast<const char*>(extension), static_cast<const char*>(typeId),
                                 static_cast<const char*>(typeName)});
    };
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;) {
        const CDocTemplate* docTemplate = GetNextDocTemplate(pos);
        CString extension, typeId, typeName;
        docTemplate->GetDocString(extension, CDocTemplate::filterExt);
        docTemplate->GetDocString(typeId, CDocTemplate::regFileTypeId);
        docTemplate->GetDocString(typeName, CDocTemplate::regFileTypeName);
        add(extension, typeId, typeName);
    }
    for (const auto& type : shellTypes_) add(type[0], type[1], type[2]);
    return RegisterDesktopProgram(program).failed;
}

CDocument* CWinApp::OpenDocumentFile(const char* path) {
    POSITION pos = GetFirstDocTemplatePosition();
    return pos ? GetNextDocTemplate(pos)->OpenDocumentFile(path) : nullptr;
}

BOOL CWinApp::SaveAllModified() {
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;)
        if (!GetNextDocTemplate(pos)->SaveAllModified()) return FALSE;
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL endSession) {
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;) GetNextDocTemplate(pos)->CloseAllDocuments(endSession);
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) { return AfxPreTranslateMessage(msg); }

BOOL CWinApp::OnIdle(LONG count) {
    if (count == 0) {
        if (m_pMainWnd && m_pMainWnd->m_hWnd && m_pMainWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
            auto* frame = static_cast<CFrameWnd*>(m_pMainWnd);
            frame->OnUpdateControlBars();
            // The active document window's own bars as well.
            CFrameWnd* active = frame->GetActiveFrame();
            if (active && active != frame) active->OnUpdateControlBars();
        }
        return TRUE;
    }
    AfxDeleteTempMap();
    return FALSE;
}

int CWinApp::Run() {
    MSG msg;
    LONG idleCount = 0;
    bool idle = true;
    for (;;) {
        while (idle && !PeekMessageA(&msg, 0, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++)) idle = false;
        }
        const BOOL got = GetMessageA(&msg, 0, 0, 0);
        if (got <= 0) break;
        if (!PreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        idle = true;
        idleCount = 0;
    }
    const int exitCode = ExitInstance();
    return exitCode ? exitCode : static_cast<int>(msg.wParam);
}

void CWinApp::OnFilePrintSetup() {
    PRINTDLGA pd;
    pd.Flags = PD_PRINTSETUP;
    pd.hwndOwner = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : 0;
    pd.hDevMode = m_hDevMode;
    pd.hDevNames = m_hDevNames;
    if (!PrintDlgA(&pd)) return;
    if (pd.hDC) DeleteDC(pd.hDC);
    // Blocks the dialog replaced are freed; the new ones are the application's.
    if (m_hDevMode && m_hDevMode != pd.hDevMode) GlobalFree(m_hDevMode);
    if (m_hDevNames && m_hDevNames != pd.hDevNames) GlobalFree(m_hDevNames);
    m_hDevMode = pd.hDevMode;
    m_hDevNames = pd.hDevNames;
}
