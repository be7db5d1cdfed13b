// The application, the frames and the document of the analysis program.
#include "programs/analysis/gaugeon_app.h"

#include "programs/analysis/gaugeon_ids.h"

#include "platform/formgrid/formgrid.h"
#include "platform/win32/cross_post.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/mdi.h"
#include "platform/win32/menu.h"
#include "platform/win32/messages.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

// Starts the program, keeps the recent files and swaps the main frame's menu as document windows
// come and go. InitInstance registers the resources, builds the document template and the frame,
// and then opens a first document, whose view makes the report. A file opened through
// OpenRecentOrNamed goes to the front of the list, which is saved at once and put into the menu.
// The child frames keep a shared count that decides which of its two menus the main frame shows.
IMPLEMENT_DYNAMIC(CGaugeonApp, CWinApp)
IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)
IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CGaugeonDoc, CDocument)

namespace {

// Raised in CChildFrame::OnCreate and lowered in its OnDestroy; at 0 the menu without a document
// is due.
int g_childFrames = 0;

// With this program's names the result is Software\Gaugeon Reports\Process Cases Report\Recent
// File List.
std::string RecentKeyPath(const std::string& key, const std::string& profile) {
    return "Software\\" + key + "\\" + profile + "\\Recent File List";
}

}  // namespace

// ---- Recent files ----

void CRecentFiles::Load(const std::string& key, const std::string& profile) {
    // Set before the key is opened, so that a later Save can create the key when it does not exist
    // yet.
    key_ = RecentKeyPath(key, profile);
    paths_.clear();
    HKEY handle = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, KEY_READ, &handle) != 0) return;
    for (size_t i = 1; i <= kRecentFiles; ++i) {
        char value[1024] = "";
        DWORD size = sizeof value, type = 0;
        const std::string name = "File" + std::to_string(i);
        // A value that is missing, of another type or empty is skipped and the later ones move up.
        // The stored text need not end in a null, so its length is looked for within the buffer.
        if (RegQueryValueExA(handle, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == 0 &&
            type == REG_SZ && value[0] != '\0')
            paths_.emplace_back(value, strnlen(value, sizeof value));
    }
    RegCloseKey(handle);
}

void CRecentFiles::Add(const std::string& path) {
    if (path.empty()) return;
    // Taking the path out first keeps the list free of duplicates: with A B C D, adding C gives C
    // A B D, and adding E gives E A B C. The comparison is exact, so the same name in other case
    // counts as another path.
    paths_.erase(std::remove(paths_.begin(), paths_.end(), path), paths_.end());
    paths_.insert(paths_.begin(), path);
    if (paths_.size() > kRecentFiles) paths_.resize(kRecentFiles);
    Save();
}

void CRecentFiles::Save() const {
    // Before Load has run there is no key to write below.
    if (key_.empty()) return;
    HKEY handle = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &handle,
                        nullptr) != 0)
        return;
    // All four values are gone through, so that one left from a longer list is deleted and cannot
    // come back at the next Load.
    for (size_t i = 0; i < kRecentFiles; ++i) {
        const std::string name = "File" + std::to_string(i + 1);
        if (i < paths_.size()) {
            // The size counts the ending null, as REG_SZ data should.
            RegSetValueExA(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(paths_[i].c_str()),
                           static_cast<DWORD>(paths_[i].size() + 1));
        } else {
            RegDeleteValueA(handle, name.c_str());
        }
    }
    RegCloseKey(handle);
}

// ---- The application ----

CGaugeonApp* GaugeonApp() {
    // The class is checked before the cast, so callers must be ready for null when there is no
    // application or one of another class.
    CWinApp* app = AfxGetApp();
    return app && app->IsKindOf(RUNTIME_CLASS(CGaugeonApp)) ? static_cast<CGaugeonApp*>(app) : nullptr;
}

CGaugeonApp::CGaugeonApp() : CWinApp(gaugeon_text::AppName) {
    namespace id = gaugeon_id;
    MapCommand(id::FileNew, [this] { OnFileNew(); });
    MapCommand(id::FileOpen, [this] { OnFileOpen(); });
    MapCommand(id::About, [this] { OnAppAbout(); });
    // Closing goes through the frame's WM_CLOSE, the same way as closing the window by hand.
    MapCommand(id::Exit, [this] {
        if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
    });
    // The four commands run from 57616 to 57619, so 57618 gives index 2, the third path. The size
    // check matters because the placeholder item of an empty list carries the first of these
    // numbers.
    MapCommandRange(id::RecentFile1, id::RecentFile1 + kRecentFiles - 1, [this](UINT command) {
        const size_t index = command - gaugeon_id::RecentFile1;
        if (index < m_recentFiles.Paths().size()) OpenRecentOrNamed(m_recentFiles.Paths()[index]);
    });
}

BOOL CGaugeonApp::InitInstance() {
    // Has to come before LoadFrame and the template, which look their menus and strings up by
    // number.
    RegisterGaugeonResources();
    RegisterFormGridClass(AfxGetInstanceHandle());
    m_recentFiles.Load(gaugeon_text::RegistryKey, gaugeon_text::AppName);
    m_pDocTemplate = new CMultiDocTemplate(gaugeon_id::DocTemplate, RUNTIME_CLASS(CGaugeonDoc),
                                           RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CGaugeonView));
    AddDocTemplate(m_pDocTemplate);
    auto* frame = new CMainFrame;
    if (!frame->LoadFrame(gaugeon_id::MainFrame, WS_OVERLAPPEDWINDOW)) {
        delete frame;
        return FALSE;
    }
    m_pMainWnd = frame;
    // No document exists yet; the first child frame switches the menu when it is created.
    frame->ShowDocumentMenu(false);
    // The ordering dialog closes this program by posting to its frame; only the program that
    // started this one may.
    ListenForCrossPosts();
    TakeCrossPostsOnlyFrom(frame->GetSafeHwnd(), static_cast<DWORD>(::getppid()), {WM_CLOSE});
    // Creating the view runs the report, which tells the host of the main frame, so the frame's
    // window and the post filter must both be in place by now.
    OnFileNew();
    frame->ShowWindow(m_nCmdShow);
    ::UpdateWindow(frame->GetSafeHwnd());
    return TRUE;
}

void CGaugeonApp::OnFileNew() {
    // A null path asks the template for a new, untitled document.
    if (m_pDocTemplate) m_pDocTemplate->OpenDocumentFile(nullptr);
}

void CGaugeonApp::OnFileOpen() {
    char path[1024] = "";
    OPENFILENAMEA ofn{};
    ofn.hwndOwner = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : 0;
    ofn.lpstrFilter = "Workbooks (*.xlsx)\0*.xlsx\0All Files (*.*)\0*.*\0\0";
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrTitle = gaugeon_text::DialogTitle;
    ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    // A cancelled dialog leaves everything as it was.
    if (GetOpenFileNameA(&ofn)) OpenRecentOrNamed(path);
}

void CGaugeonApp::OpenRecentOrNamed(const std::string& path) {
    // A path joins the list only when its document opened. The list is changed before the menu is
    // built below, so the new entry shows at once.
    if (m_pDocTemplate && m_pDocTemplate->OpenDocumentFile(path.c_str())) m_recentFiles.Add(path);
    if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd)) frame->ShowDocumentMenu(g_childFrames > 0);
}

void CGaugeonApp::OnAppAbout() {
    CDialog about(gaugeon_id::AboutDialog, m_pMainWnd);
    about.DoModal();
}

// ---- The frames ----

void CMainFrame::ShowDocumentMenu(bool document) {
    HINSTANCE instance = AfxGetResourceHandle();
    // Each menu is loaded on first use and kept, since later calls compare handles to see which
    // one is shown.
    if (!documentMenu_) documentMenu_ = LoadMenuA(instance, MAKEINTRESOURCE(gaugeon_id::DocTemplate));
    if (!emptyMenu_) emptyMenu_ = LoadMenuA(instance, MAKEINTRESOURCE(gaugeon_id::MainFrame));
    // The recent files in place of the "Recent File" item of the menu without a document.
    if (HMENU file = GetSubMenu(emptyMenu_, 0)) {
        // Old entries go first, by command number, so that repeated calls do not pile them up; the
        // placeholder goes too, as it uses the first number.
        for (UINT i = 0; i < kRecentFiles; ++i) DeleteMenu(file, gaugeon_id::RecentFile1 + i, MF_BYCOMMAND);
        const CGaugeonApp* app = GaugeonApp();
        const std::vector<std::string> none;
        const std::vector<std::string>& paths = app ? app->m_recentFiles.Paths() : none;
        const UINT at = 3;  // behind New, Open and the separator
        if (paths.empty()) {
            InsertMenuA(file, at, MF_BYPOSITION | MF_GRAYED, gaugeon_id::RecentFile1, "Recent File");
        } else {
            for (size_t i = 0; i < paths.size(); ++i) {
                // The ampersand makes the digit the access key: the second path reads "&2 " and
                // the path.
                const std::string text = "&" + std::to_string(i + 1) + " " + paths[i];
                InsertMenuA(file, at + static_cast<UINT>(i), MF_BYPOSITION, gaugeon_id::RecentFile1 + i, text.c_str());
            }
        }
    }
    const HMENU wanted = document ? documentMenu_ : emptyMenu_;
    // The menu is set only when it changes; new recent entries alone alter the menu in place.
    if (::GetMenu(GetSafeHwnd()) != wanted) {
        SetMenu(GetSafeHwnd(), wanted);
        DrawMenuBar(GetSafeHwnd());
    }
}

// The Window menu's commands are the frame's own: mapped, so that the menu shows them enabled (an
// unmapped command is greyed, and they were always greyed).
CMainFrame::CMainFrame() {
    namespace id = gaugeon_id;
    MapCommand(id::Cascade, [this] { MDICascade(); });
    MapCommand(id::Tile, [this] { MDITile(MDITILE_HORIZONTAL); });
    MapCommand(id::ArrangeIcons, [this] { ::SendMessageA(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0); });
    MapCommand(id::NewWindow, [this] {
        if (CDocument* document = GetActiveDocument()) {
            CDocTemplate* docTemplate = document->GetDocTemplate();
            // The new window has a view of its own, with its own book and its own report run, so
            // edits in one window do not show in the other.
            if (CFrameWnd* child = docTemplate->CreateNewFrame(document, MDIGetActive()))
                docTemplate->InitialUpdateFrame(child, document);
        }
    });
}

void CMainFrame::OnDestroy() {
    // The menu shown goes with the window; the other one is ours to free.
    const HMENU shown = ::GetMenu(GetSafeHwnd());
    if (documentMenu_ && documentMenu_ != shown) DestroyMenu(documentMenu_);
    if (emptyMenu_ && emptyMenu_ != shown) DestroyMenu(emptyMenu_);
    // Cleared so that the frame keeps no handle of a freed menu.
    documentMenu_ = emptyMenu_ = 0;
    CMDIFrameWnd::OnDestroy();
}

int CChildFrame::OnCreate(CREATESTRUCT* cs) {
    if (CMDIChildWnd::OnCreate(cs) == -1) return -1;
    ++g_childFrames;
    if (auto* frame = dynamic_cast<CMainFrame*>(GetMDIFrame())) frame->ShowDocumentMenu(true);
    return 0;
}

void CChildFrame::OnDestroy() {
    --g_childFrames;
    if (auto* frame = dynamic_cast<CMainFrame*>(GetMDIFrame())) {
        // Closing one of several windows keeps the document menu. The main frame may itself be
        // going down, so its window is checked before its menu is touched.
        if (g_childFrames == 0 && ::IsWindow(frame->GetSafeHwnd())) frame->ShowDocumentMenu(false);
    }
    CMDIChildWnd::OnDestroy();
}

// ---- The document ----

CGaugeonDoc::CGaugeonDoc() {
    // The document never marks itself modified, so closing asks nothing.
    MapCommand(gaugeon_id::FileClose, [this] { OnCloseDocument(); });
}

BOOL CGaugeonDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return FALSE;
    // The view made the report before: its title names the document.
    if (!AnalysisReportTitle().empty()) SetTitle(AnalysisReportTitle().c_str());
    return TRUE;
}

// TRUE lets the template finish the open; reading a workbook into a view is done by
// CGaugeonView::OnFileOpen.
BOOL CGaugeonDoc::OnOpenDocument(const char* /*path*/) { return TRUE; }
