// The application object: its document templates, the message loop with idle-time updates of the
// command state, and the program-wide answers AfxGetApp and AfxGetMainWnd.
#pragma once

#include "platform/mfc/collections.h"
#include "platform/mfc/ui/wnd.h"

#include <vector>

class CDocTemplate;
class CDocument;

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;  // deletes its document templates

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }
    // The message loop: until WM_QUIT, each message goes through PreTranslateMessage and is then
    // dispatched; whenever the queue is empty OnIdle runs (with a rising count) until it answers FALSE.
    virtual int Run();
    // Count 0: updates the command state of the main window's bars; count 1 drops the temporary
    // window objects. TRUE while more idle work is left.
    virtual BOOL OnIdle(LONG count);
    virtual BOOL PreTranslateMessage(MSG* msg);

    // The application takes the template over.
    void AddDocTemplate(CDocTemplate* docTemplate);
    POSITION GetFirstDocTemplatePosition() const { return templates_.GetHeadPosition(); }
    CDocTemplate* GetNextDocTemplate(POSITION& position) const {
        return static_cast<CDocTemplate*>(templates_.GetNext(position));
    }
    // Opens a file with the first template.
    virtual CDocument* OpenDocumentFile(const char* path);
    BOOL SaveAllModified();
    void CloseAllDocuments(BOOL endSession);
    // The standard File > Print Setup command: the print dialog's setup form on the current printer;
    // the printer chosen becomes the current one (Cancel keeps it).
    void OnFilePrintSetup();

    // The desktop may start the program with a file to open (its desktop entry takes the file).
    void EnableShellOpen() { shellOpen_ = true; }
    // A document type that no template names, registered with the templates' own.
    void AddShellFileType(const char* extension, const char* typeId, const char* typeName);
    // Makes the program and its document types known to the desktop: each template's file extension,
    // type id and type name, and those added; the program's name is the application's title. Written
    // only when missing or changed; a failure to write does not stop the program (the answer counts
    // the files that could not be written).
    int RegisterShellFileTypes(BOOL compatible = FALSE);

    CWnd* m_pMainWnd = nullptr;
    CString m_strAppName;
    const char* m_pszAppName = nullptr;  // m_strAppName's text
    HINSTANCE m_hInstance = 0;
    // The current printer: movable DEVMODE and DEVNAMES blocks (0 until a print dialog chose one),
    // freed with the application.
    HGLOBAL m_hDevMode = 0;
    HGLOBAL m_hDevNames = 0;

private:
    CPtrList templates_;
    bool shellOpen_ = false;
    std::vector<std::vector<CString>> shellTypes_;  // extension, type id, type name
};

// The program's application: the one run by AfxWinMain, else the first one made.
CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// Makes `app` the program's application, runs InitInstance and, when it succeeds, Run; returns the
// exit code (ExitInstance's when InitInstance fails).
int AfxWinMain(CWinApp* app);
