// Documents, views and document templates.
//
// A document lives while it has views: the template makes it with its frame and view, the view adds
// itself when its window is made and removes itself when its object goes, and a document left
// without views closes itself (unless m_bAutoDelete is cleared). Files are read and written through
// CArchive and the document's Serialize; a save writes a temporary file beside the target and puts
// it in the target's place only when the whole archive was written, so the target is always the old
// file or the new one, whole.
#pragma once

#include "platform/mfc/collections.h"
#include "platform/mfc/ui/frames.h"
#include "platform/mfc/ui/wnd.h"
#include "platform/win32/print.h"

class CArchive;
class CDocTemplate;

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument() = default;
    ~CDocument() override;

    const CString& GetTitle() const { return title_; }
    // Also the caption of the document's child frames.
    virtual void SetTitle(const char* title);
    const CString& GetPathName() const { return path_; }
    // The title becomes the file's name.
    virtual void SetPathName(const char* path, BOOL addToRecentFiles = TRUE);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    virtual BOOL IsModified() { return modified_; }
    virtual void SetModifiedFlag(BOOL modified = TRUE) { modified_ = modified; }

    void AddView(CView* view);
    void RemoveView(CView* view);
    POSITION GetFirstViewPosition() const { return views_.GetHeadPosition(); }
    CView* GetNextView(POSITION& position) const { return static_cast<CView*>(views_.GetNext(position)); }
    // OnUpdate of every view but the sender.
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

    virtual BOOL OnNewDocument();
    // FALSE, after telling the user, when the file cannot be read or its data is damaged.
    virtual BOOL OnOpenDocument(const char* path);
    // FALSE, after telling the user, when the file cannot be written; the old file is then untouched.
    virtual BOOL OnSaveDocument(const char* path);
    // Closes the document's frames, then deletes the document (with m_bAutoDelete).
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    // Asks whether to save a modified document: Yes saves (FALSE if that fails), No drops the
    // changes, Cancel answers FALSE.
    virtual BOOL SaveModified();
    // Saves under the path, asking for one when the document has none (or `replace`).
    virtual BOOL DoSave(const char* path, BOOL replace = TRUE);
    BOOL DoFileSave();
    virtual BOOL CanCloseFrame(CFrameWnd* frame);
    virtual void OnChangedViewList();
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

    BOOL m_bAutoDelete = TRUE;
    CDocTemplate* m_pDocTemplate = nullptr;

private:
    CString title_;
    CString path_;
    BOOL modified_ = FALSE;
    CPtrList views_;
    bool closing_ = false;
};

// One print job as the view's printing steps see it: the print dialog's data (the printer device
// context it made is freed with the job), the page range, the page being printed and where to draw.
struct CPrintInfo {
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    void SetMinPage(UINT page) { m_pd.nMinPage = static_cast<WORD>(page); }
    void SetMaxPage(UINT page) { m_pd.nMaxPage = static_cast<WORD>(page); }
    UINT GetMinPage() const { return m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pd.nMaxPage; }
    // The range the user chose: every page unless the dialog asked for page numbers.
    UINT GetFromPage() const { return (m_pd.Flags & PD_PAGENUMS) ? m_pd.nFromPage : m_pd.nMinPage; }
    UINT GetToPage() const { return (m_pd.Flags & PD_PAGENUMS) ? m_pd.nToPage : m_pd.nMaxPage; }

    PRINTDLGA m_pd;
    PRINTDLGA* m_pPD = &m_pd;
    BOOL m_bPreview = FALSE;
    BOOL m_bDirect = FALSE;  // no dialog: the current printer
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    CRect m_rectDraw;
    CString m_strPageDesc;
};

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView() = default;
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    virtual void OnDraw(CDC* dc) = 0;
    // Once the document is loaded and the frame made: OnUpdate(null, 0, null).
    virtual void OnInitialUpdate();
    // The document changed: the default repaints the view.
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnActivateView(BOOL activate, CView* activated, CView* deactivated);

    // The steps of a print job, in the order the print loop calls them. OnPreparePrinting says whether
    // to go on (the default: TRUE); views that ask the user call DoPreparePrinting, which shows the
    // Print dialog starting from the application's current printer (FALSE when cancelled) and keeps
    // the printer chosen as the current one. OnPrepareDC stops a job of unknown length after page 1;
    // OnPrint draws the page with OnDraw.
    virtual BOOL OnPreparePrinting(CPrintInfo* info);
    BOOL DoPreparePrinting(CPrintInfo* info);
    virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info);
    virtual void OnPrepareDC(CDC* dc, CPrintInfo* info);
    virtual void OnPrint(CDC* dc, CPrintInfo* info);
    virtual void OnEndPrinting(CDC* dc, CPrintInfo* info);
    // The standard File > Print command: the steps above on the DC the Print dialog gave, one page
    // after the other (the range chosen, or until OnPrepareDC stops the job), as one document named
    // after the view's document. Views map their Print command to it.
    void OnFilePrint();

    // Adds the view to the document of the creation context (lpCreateParams).
    int OnCreate(CREATESTRUCT* cs) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // The view, then its document.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
    void PostNcDestroy() override;  // views are made on the heap and delete themselves

    CDocument* m_pDocument = nullptr;
};

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    CDocTemplate(UINT resourceId, CRuntimeClass* documentClass, CRuntimeClass* frameClass, CRuntimeClass* viewClass);
    ~CDocTemplate() override;

    virtual POSITION GetFirstDocPosition() const = 0;
    virtual CDocument* GetNextDoc(POSITION& position) const = 0;
    virtual void AddDocument(CDocument* document);
    virtual void RemoveDocument(CDocument* document);
    // Without a path a new, untitled document; null when the document, frame or file fails.
    virtual CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) = 0;
    virtual CDocument* CreateNewDocument();
    // Null when the frame cannot be made (a frame that failed in its creation deletes itself).
    virtual CFrameWnd* CreateNewFrame(CDocument* document, CFrameWnd* other);
    virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible = TRUE);
    virtual BOOL SaveAllModified();
    virtual void CloseAllDocuments(BOOL endSession);
    // The lines of the template's string resource, by their place.
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    // FALSE, with an empty text, when the string has no such line or the line is empty.
    virtual BOOL GetDocString(CString& text, DocStringIndex index) const;

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
};

class CMultiDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CMultiDocTemplate)
public:
    CMultiDocTemplate(UINT resourceId, CRuntimeClass* documentClass, CRuntimeClass* frameClass,
                      CRuntimeClass* viewClass);
    ~CMultiDocTemplate() override;
    POSITION GetFirstDocPosition() const override { return m_docList.GetHeadPosition(); }
    CDocument* GetNextDoc(POSITION& position) const override {
        return static_cast<CDocument*>(m_docList.GetNext(position));
    }
    void AddDocument(CDocument* document) override;
    void RemoveDocument(CDocument* document) override;
    // A new document is titled with the template's document name (the second line of its string
    // resource, else "Untitled") and a number counting up from 1.
    CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) override;

    CPtrList m_docList;
    UINT m_nUntitledCount = 0;
};
