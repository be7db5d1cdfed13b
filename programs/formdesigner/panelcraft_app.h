// The form designer's application and main frame: start-up with the form named on the command
// line, the lock that keeps a designer started for one form on that form, the menus with and
// without a form, the recent-file list in the user's settings folder, help and about.
//
// Flags: m_startingUp is set from construction until the command line has been processed; a form
// read while it is set sets m_locked, which is never cleared and keeps New and Open disabled.
#pragma once

#include "platform/mfc/ui/docview.h"
#include "platform/mfc/ui/frames.h"
#include "platform/mfc/ui/winapp.h"

#include <vector>

// In a namespace of its own: the modeller's main frame has the same class name.
namespace panelcraft {

class CMainFrame : public CMDIFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    CToolBar m_wndToolBar;
    CControlBar m_wndFormatBar;
    CControlBar m_wndLayoutBar;
    CControlBar m_wndScriptBar;
    CControlBar m_wndStatusBar;
    HFONT m_formatFont = 0;
    HBITMAP m_toolBarImages = 0;  // the standard bar's pictures, kept while the frame lives
};

}  // namespace panelcraft

class CPanelcraftApp : public CWinApp {
    DECLARE_DYNAMIC(CPanelcraftApp)
public:
    CPanelcraftApp();
    ~CPanelcraftApp() override;
    BOOL InitInstance() override;
    int ExitInstance() override;
    // The splash window sees every message first (a press takes it away).
    BOOL PreTranslateMessage(MSG* msg) override;
    CDocument* OpenDocumentFile(const char* path) override;

    void OnFileNew();
    void OnFileOpen();
    void OnAbout();
    // Opens "Panelcraft.chm" beside the program; string 61446 when that fails.
    void OpenHelpFile();
    // Menu 129 while a form is open, else menu 128.
    void SyncMenu();
    panelcraft::CMainFrame* MainFrame() const;

    // The recent-file list (4 entries) kept in the user's settings folder.
    void AddToRecentFileList(const char* path);
    const std::vector<CString>& RecentFiles() const { return m_recent; }

    CMultiDocTemplate* m_pFormTemplate = nullptr;
    BOOL m_startingUp = TRUE;
    BOOL m_locked = FALSE;
    CString m_commandLine;
    HHOOK m_hook = 0;

private:
    void LoadRecentFiles();
    void SaveRecentFiles() const;
    std::vector<CString> m_recent;
};

CPanelcraftApp* PanelcraftApp();

// The thread hook that closes the kit's small script editor as soon as it is made.
LRESULT CALLBACK CloseMiniEditorHook(int code, WPARAM wParam, LPARAM lParam);
