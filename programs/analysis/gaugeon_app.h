// The analysis program's classes: the application (start-up, the document template, the recent
// files below the registry key "Gaugeon Reports", About), the MDI main frame, the child frames, the
// document (which holds nothing) and the view that hosts the workbook control and makes the report
// of the parameter file whenever it is created.
#pragma once

#include "programs/analysis/analysis_run.h"
#include "programs/analysis/report_book.h"

#include "platform/mfc/ui/dialogs.h"
#include "platform/mfc/ui/docview.h"
#include "platform/mfc/ui/frames.h"
#include "platform/mfc/ui/winapp.h"

#include <string>
#include <vector>

// The recent-file list: up to 4 paths, newest first, kept in the settings store below
// HKEY_CURRENT_USER\Software\<key>\<profile>\Recent File List as File1 ... File4.
class CRecentFiles {
public:
    void Load(const std::string& key, const std::string& profile);
    void Add(const std::string& path);
    const std::vector<std::string>& Paths() const { return paths_; }

private:
    void Save() const;
    std::string key_;
    std::vector<std::string> paths_;
};
constexpr size_t kRecentFiles = 4;

class CGaugeonApp : public CWinApp {
    DECLARE_DYNAMIC(CGaugeonApp)
public:
    CGaugeonApp();
    BOOL InitInstance() override;

    void OnFileNew();
    void OnFileOpen();
    void OnAppAbout();
    // Opens a file through the application: a new view, titled with the file's name.
    void OpenRecentOrNamed(const std::string& path);

    CMultiDocTemplate* m_pDocTemplate = nullptr;
    CRecentFiles m_recentFiles;
    int m_nCmdShow = SW_SHOWMAXIMIZED;
};
CGaugeonApp* GaugeonApp();

class CMainFrame : public CMDIFrameWnd {
    DECLARE_DYNAMIC(CMainFrame)
public:
    CMainFrame();
    // The menu of the frame: with a document window open or without.
    void ShowDocumentMenu(bool document);
    void OnDestroy() override;

private:
    HMENU documentMenu_ = 0;
    HMENU emptyMenu_ = 0;
};

class CChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame)
public:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;
};

class CGaugeonDoc : public CDocument {
    DECLARE_DYNCREATE(CGaugeonDoc)
public:
    CGaugeonDoc();
    BOOL OnNewDocument() override;
    // The document reads and writes nothing: opening a file only names the document.
    BOOL OnOpenDocument(const char* path) override;
};

class CGaugeonView : public CView {
    DECLARE_DYNCREATE(CGaugeonView)
public:
    CGaugeonView();
    ~CGaugeonView() override;

    void OnDraw(CDC*) override {}
    int OnCreate(CREATESTRUCT* cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    ReportBook& Book() { return book_; }
    AnalysisRun& Run() { return run_; }
    HWND Grid() const { return grid_; }
    // Shows the book's current sheet in the grid and the sheets on the tabs.
    void ShowBook();

    void OnFileOpen();
    void OnSaveAs();
    void OnSaveAsRtf();
    void OnPageSetup();
    void OnPrint();
    void OnInsertRow();
    void OnDeleteRow();
    void OnCut();
    void OnCopy();
    void OnPaste();

private:
    bool hasControl() const;
    void takeGridEdits();
    void mapCommands();
    void rowCommand(bool insert);
    std::string selectionText() const;

    ReportBook book_;
    AnalysisRun run_;
    HWND grid_ = 0;
    HWND tabs_ = 0;
    uint64_t shown_ = ~0ull;
};
