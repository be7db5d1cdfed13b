// The form designer's application: start-up, commands of the application, help and about; the
// main frame with its bars.
#include "programs/formdesigner/panelcraft_app.h"

#include "programs/formdesigner/form_document.h"
#include "programs/formdesigner/panelcraft_ids.h"
#include "programs/formdesigner/panelcraft_resources.h"

#include "platform/formkit/form_view.h"
#include "platform/mfc/ui/dialogs.h"
#include "platform/mfc/ui/startup_splash.h"
#include "platform/mfc/ui/tool_pictures.h"
#include "platform/win32/command_line.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/menu.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/process.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"

#include <cstring>
#include <iterator>
#include <string>

namespace id = panelcraft_id;

namespace {

std::string SettingsFile() { return SettingsFolder() + "/Panelcraft.ini"; }

// The splash picture: the program's name and maker on a band of the program's blue.
constexpr int kSplashWidth = 360;
constexpr int kSplashHeight = 200;
constexpr UINT kSplashMilliseconds = 750;

void PaintSplash(HDC dc, int width, int height) {
    PaintSplashBand(dc, width, height, "Panelcraft Designer", "Norvik Velmora Kestrelle");
}

HHOOK& MiniEditorHook() {
    static HHOOK hook = 0;
    return hook;
}

}  // namespace

LRESULT CALLBACK CloseMiniEditorHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0) {
        const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (sent && sent->message == WM_CREATE) {
            char caption[31] = {};
            GetWindowTextA(sent->hwnd, caption, sizeof caption);
            if (std::strcmp(caption, panelcraft_text::MiniEditorCaption) == 0) SendMessageA(sent->hwnd, WM_CLOSE, 0, 0);
        }
    }
    return CallNextHookEx(MiniEditorHook(), code, wParam, lParam);
}

// ---- Main frame -------------------------------------------------------------------------------------

namespace panelcraft {

IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWnd)

CMainFrame::CMainFrame() {
    auto unlessLocked = [](CCmdUI* ui) {
        CPanelcraftApp* app = PanelcraftApp();
        ui->Enable(!(app && app->m_locked));
    };
    MapUpdateCommandUI(id::FileNew, unlessLocked);
    MapUpdateCommandUI(id::FileOpen, unlessLocked);
    MapUpdateCommandUI(id::FileSaveAs, unlessLocked);
    // View > Toolbars > Standard and Layout Bar, and View > Status Bar show or hide their bar.
    const auto toggle = [this](UINT command, CControlBar* bar) {
        MapCommand(command, [this, bar] { ShowControlBar(bar, !bar->IsVisible(), FALSE); });
        MapUpdateCommandUI(command, [bar](CCmdUI* ui) { ui->SetCheck(bar->IsVisible() ? 1 : 0); });
    };
    toggle(id::ViewToolbar, &m_wndToolBar);
    toggle(id::ViewStatusBar, &m_wndStatusBar);
    toggle(formkit_id::LayoutBar, &m_wndLayoutBar);
    // The Window menu: the forms' frames cascaded, tiled, or their icons arranged.
    MapCommand(id::Cascade, [this] { MDICascade(); });
    MapCommand(id::Tile, [this] { MDITile(); });
    MapCommand(id::ArrangeIcons, [this] { ::SendMessageA(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0); });
}

CMainFrame::~CMainFrame() {
    if (m_formatFont) DeleteObject(m_formatFont);
    if (m_toolBarImages) DeleteObject(m_toolBarImages);
}

namespace {

BOOL MakeBar(CControlBar& bar, CMainFrame* frame, const char* caption, UINT barId, DWORD side, int height) {
    if (!bar.CreateEx(0, nullptr, caption, WS_CHILD | WS_VISIBLE, 0, 0, 400, height, frame->GetSafeHwnd(),
                      static_cast<HMENU>(barId)))
        return FALSE;
    bar.SetBarStyle(side);
    bar.EnableDocking(CBRS_ALIGN_ANY);
    return frame->DockControlBar(&bar, side);
}

}  // namespace

int CMainFrame::OnCreate(CREATESTRUCT* cs) {
    if (CMDIFrameWnd::OnCreate(cs) == -1) return -1;
    EnableDocking(CBRS_ALIGN_ANY);
    if (!m_wndToolBar.CreateEx(this, 0, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC))
        return -1;
    static const UINT buttons[] = {id::FileNew, id::FileOpen, id::FileSave, ID_SEPARATOR, id::Cut,  id::Copy,
                                   id::Paste,   ID_SEPARATOR, id::Print,    ID_SEPARATOR, id::Help};
    static const ToolPicture pictures[] = {ToolPicture::NewPage, ToolPicture::Open,  ToolPicture::Save,
                                           ToolPicture::Cut,     ToolPicture::Copy,  ToolPicture::Paste,
                                           ToolPicture::Print,   ToolPicture::Help};
    if (!m_toolBarImages) m_toolBarImages = MakeToolPictureStrip(pictures, static_cast<int>(std::size(pictures)));
    if (m_toolBarImages) m_wndToolBar.LoadBitmap(m_toolBarImages, 16);
    m_wndToolBar.SetButtons(buttons, static_cast<int>(sizeof buttons / sizeof buttons[0]));
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    if (!MakeBar(m_wndFormatBar, this, "Format", id::FormatBar, CBRS_ALIGN_TOP, 26)) return -1;
    if (!MakeBar(m_wndLayoutBar, this, "Layout", id::LayoutBar, CBRS_ALIGN_BOTTOM, 26)) return -1;
    if (!MakeBar(m_wndScriptBar, this, "Script", id::ScriptBar, CBRS_ALIGN_BOTTOM, 26)) return -1;
    LOGFONTA lf{};
    lf.lfHeight = 15;
    lf.lfCharSet = 1;
    std::strcpy(lf.lfFaceName, "MS Shell Dlg");
    m_formatFont = CreateFontIndirectA(&lf);
    if (!MakeBar(m_wndStatusBar, this, "Ready", id::StatusBar, CBRS_ALIGN_BOTTOM, 20)) return -1;
    CStartupSplash::ShowSplashScreen(this);
    return 0;
}

void CMainFrame::OnSize(UINT type, int cx, int cy) {
    CMDIFrameWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

}  // namespace panelcraft

using panelcraft::CMainFrame;

// ---- Application ------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPanelcraftApp, CWinApp)

CPanelcraftApp* PanelcraftApp() {
    CWinApp* app = AfxGetApp();
    return app && app->IsKindOf(RUNTIME_CLASS(CPanelcraftApp)) ? static_cast<CPanelcraftApp*>(app) : nullptr;
}

CPanelcraftApp::CPanelcraftApp() : CWinApp(panelcraft_text::AppTitle) {
    MapCommand(id::FileNew, [this] { OnFileNew(); });
    MapCommand(id::FileOpen, [this] { OnFileOpen(); });
    MapCommand(id::About, [this] { OnAbout(); });
    MapCommand(id::Help, [this] { OpenHelpFile(); });
    MapCommand(id::PrintSetup, [this] { OnFilePrintSetup(); });
    MapCommand(id::Exit, [this] {
        if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
    });
    MapCommandRange(id::RecentFirst, id::RecentFirst + 3, [this](UINT command) {
        const size_t index = command - id::RecentFirst;
        if (index < m_recent.size() && !m_locked) OpenDocumentFile(m_recent[index]);
    });
    MapUpdateCommandUIRange(id::RecentFirst, id::RecentFirst + 3, [this](CCmdUI* ui) {
        const size_t index = ui->m_nID - id::RecentFirst;
        ui->Enable(index < m_recent.size() && !m_locked);
    });
}

CPanelcraftApp::~CPanelcraftApp() {
    if (m_hook) UnhookWindowsHookEx(m_hook);
    if (MiniEditorHook() == m_hook) MiniEditorHook() = 0;
}

CMainFrame* CPanelcraftApp::MainFrame() const {
    return m_pMainWnd && m_pMainWnd->IsKindOf(RUNTIME_CLASS(CMainFrame)) ? static_cast<CMainFrame*>(m_pMainWnd) : nullptr;
}

BOOL CPanelcraftApp::InitInstance() {
    RegisterPanelcraftResources();
    CStartupSplash::SetLook(SplashLook{kSplashWidth, kSplashHeight, kSplashMilliseconds, PaintSplash});
    if (IsServerStartCommandLine(static_cast<const char*>(m_commandLine))) CStartupSplash::EnableSplashScreen(FALSE);
    vbsInitializeDebugger(panelcraft_text::AppTitle);
    HvwInitModule();
    HobInitModule();
    LoadRecentFiles();
    m_pFormTemplate = new CMultiDocTemplate(id::FormTemplate, RUNTIME_CLASS(CPanelcraftDoc),
                                            RUNTIME_CLASS(CPanelcraftFrame), RUNTIME_CLASS(CPanelcraftView));
    AddDocTemplate(m_pFormTemplate);
    auto* frame = new CMainFrame;
    if (!frame->LoadFrame(id::MainFrame, WS_OVERLAPPEDWINDOW)) {
        delete frame;
        return FALSE;
    }
    m_pMainWnd = frame;
    frame->DragAcceptFiles();
    EnableShellOpen();
    RegisterShellFileTypes(TRUE);
    if (IsServerStartCommandLine(static_cast<const char*>(m_commandLine))) {
        // No other program can reach a server here: the designer says so rather than take the
        // switch for a form's name.
        AfxMessageBox(panelcraft_text::NoAutomationServer, MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    CString path = m_commandLine;
    path.Trim();
    if (path.GetLength() >= 2 && path[0] == '"' && path[path.GetLength() - 1] == '"') path = path.Mid(1, path.GetLength() - 2);
    CDocument* document = path.IsEmpty() ? m_pFormTemplate->OpenDocumentFile(nullptr) : OpenDocumentFile(path);
    if (!document) return FALSE;  // the named form cannot be read: the program ends
    m_startingUp = FALSE;
    m_hook = SetWindowsHookExA(WH_CALLWNDPROCRET, CloseMiniEditorHook, 0, GetCurrentThreadId());
    MiniEditorHook() = m_hook;
    SyncMenu();
    frame->ShowWindow(SW_SHOWNORMAL);
    ::UpdateWindow(frame->GetSafeHwnd());
    CStartupSplash::StartCountdown();
    return TRUE;
}

BOOL CPanelcraftApp::PreTranslateMessage(MSG* msg) {
    if (CStartupSplash::PreTranslateAppMessage(msg)) return TRUE;
    return CWinApp::PreTranslateMessage(msg);
}

int CPanelcraftApp::ExitInstance() {
    vbsInitializeDebugger(-1);
    SaveRecentFiles();
    return CWinApp::ExitInstance();
}

CDocument* CPanelcraftApp::OpenDocumentFile(const char* path) {
    if (!m_pFormTemplate || !path) return nullptr;
    CDocument* document = m_pFormTemplate->OpenDocumentFile(path);
    if (document) AddToRecentFileList(path);
    SyncMenu();
    return document;
}

void CPanelcraftApp::OnFileNew() {
    if (m_locked || !m_pFormTemplate) return;
    m_pFormTemplate->OpenDocumentFile(nullptr);
    SyncMenu();
}

void CPanelcraftApp::OnFileOpen() {
    if (m_locked) return;
    char path[MAX_PATH] = {};
    OPENFILENAMEA ofn;
    ofn.hwndOwner = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : 0;
    ofn.lpstrFilter = "Panelcraft Designer (*.pnq)\0*.pnq\0";
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrDefExt = "pnq";
    ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    if (GetOpenFileNameA(&ofn)) OpenDocumentFile(path);
}

void CPanelcraftApp::OnAbout() {
    CDialog about(id::AboutDialog, m_pMainWnd);
    about.DoModal();
}

void CPanelcraftApp::OpenHelpFile() {
    const std::string folder = ProgramFolder();
    const std::string help = folder + panelcraft_text::HelpFile;
    const INT_PTR result = ShellExecuteA(m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : 0, nullptr, help.c_str(), nullptr,
                                         folder.c_str(), SW_SHOWNORMAL);
    if (result <= 32) {
        CString text;
        text.LoadString(id::HelpMissing);
        AfxMessageBox(text, MB_OK);
    }
}

void CPanelcraftApp::SyncMenu() {
    CMainFrame* frame = MainFrame();
    if (!frame) return;
    const bool formOpen = m_pFormTemplate && m_pFormTemplate->GetFirstDocPosition() != nullptr;
    HMENU menu = LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCE(formOpen ? id::FormTemplate : id::MainFrame));
    HMENU old = GetMenu(frame->GetSafeHwnd());
    SetMenu(frame->GetSafeHwnd(), menu);
    if (old) DestroyMenu(old);
    // The recent files under their item, in the order last used.
    for (size_t i = 0; i < 4; ++i) {
        const UINT command = id::RecentFirst + static_cast<UINT>(i);
        if (i >= m_recent.size()) {
            if (i > 0) DeleteMenu(menu, command, MF_BYCOMMAND);
            continue;
        }
        CString text;
        text.Format("&%u %s", static_cast<unsigned>(i + 1), static_cast<const char*>(baseName(m_recent[i])));
        if (i == 0)
            ModifyMenuA(menu, command, MF_BYCOMMAND | MF_STRING, command, text);
        else
            InsertMenuA(menu, id::RecentFirst + static_cast<UINT>(i - 1), MF_BYCOMMAND | MF_STRING, command, text);
    }
    DrawMenuBar(frame->GetSafeHwnd());
}

void CPanelcraftApp::AddToRecentFileList(const char* path) {
    if (!path || !*path) return;
    const CString entry = path;
    for (auto it = m_recent.begin(); it != m_recent.end(); ++it)
        if (*it == entry) {
            m_recent.erase(it);
            break;
        }
    m_recent.insert(m_recent.begin(), entry);
    if (m_recent.size() > 4) m_recent.resize(4);
    SaveRecentFiles();
}

void CPanelcraftApp::LoadRecentFiles() {
    m_recent.clear();
    for (int i = 1; i <= 4; ++i) {
        char key[8];
        std::snprintf(key, sizeof key, "File%d", i);
        char value[MAX_PATH] = {};
        GetPrivateProfileStringA("Recent File List", key, "", value, sizeof value, SettingsFile().c_str());
        if (*value) m_recent.emplace_back(value);
    }
}

void CPanelcraftApp::SaveRecentFiles() const {
    for (int i = 1; i <= 4; ++i) {
        char key[8];
        std::snprintf(key, sizeof key, "File%d", i);
        const size_t index = static_cast<size_t>(i - 1);
        WritePrivateProfileStringA("Recent File List", key, index < m_recent.size() ? static_cast<const char*>(m_recent[index]) : nullptr,
                                   SettingsFile().c_str());
    }
}
