// Documents: their views, titles, modified state, and files read and written through the archive.
//
// Saving: the archive is written to "<target>.tmp"; only a complete, flushed file is moved over the
// target. On any failure the temporary file is removed and the target keeps its old contents.
#include "platform/mfc/ui/docview.h"

#include "platform/mfc/archive.h"
#include "platform/mfc/ui/winapp.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/print.h"
#include "platform/win32/presenter.h"

#include <algorithm>
#include <string>
#include <vector>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CDocument::~CDocument() {
    // Views still attached lose their document rather than point at a deleted one.
    for (POSITION pos = views_.GetHeadPosition(); pos;) static_cast<CView*>(views_.GetNext(pos))->m_pDocument = nullptr;
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(const char* title) {
    title_ = title ? title : "";
    for (POSITION pos = views_.GetHeadPosition(); pos;) {
        CFrameWnd* frame = static_cast<CView*>(views_.GetNext(pos))->GetParentFrame();
        if (frame && frame->IsKindOf(RUNTIME_CLASS(CMDIChildWnd))) frame->SetWindowText(title_);
    }
}

void CDocument::SetPathName(const char* path, BOOL) {
    path_ = path ? path : "";
    CString name = path_;
    const int slash = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
    if (slash >= 0) name = name.Mid(slash + 1);
    SetTitle(name);
}

void CDocument::AddView(CView* view) {
    if (!view || view->m_pDocument) return;
    views_.AddTail(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* view) {
    if (!view || view->m_pDocument != this) return;
    if (POSITION pos = views_.Find(view)) views_.RemoveAt(pos);
    view->m_pDocument = nullptr;
    OnChangedViewList();
}

void CDocument::OnChangedViewList() {
    if (m_bAutoDelete && views_.IsEmpty() && !closing_) OnCloseDocument();
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
    for (POSITION pos = views_.GetHeadPosition(); pos;) {
        CView* view = static_cast<CView*>(views_.GetNext(pos));
        if (view != sender) view->OnUpdate(sender, hint, hintObject);
    }
}

BOOL CDocument::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
    if (CCmdTarget::OnCmdMsg(id, code, extra, info)) return TRUE;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(id, code, extra, info);
}

BOOL CDocument::OnNewDocument() {
    DeleteContents();
    path_.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

namespace {

void TellFileFailure(const char* what, const char* path) {
    CString text;
    text.Format("%s %s", what, path ? path : "");
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

BOOL CDocument::OnOpenDocument(const char* path) {
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) {
        TellFileFailure("The file could not be opened:", path);
        return FALSE;
    }
    DeleteContents();
    SetModifiedFlag(TRUE);  // while half read
    BOOL ok;
    {
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
        Serialize(ar);
        ok = ar.GetError() == CArchiveException::none;
        ar.Close();
    }
    file.Close();
    if (!ok) {
        DeleteContents();
        TellFileFailure("The file is damaged or not of this kind:", path);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(const char* path) {
    if (!path || !*path) return FALSE;
    const CString temporary = CString(path) + ".tmp";
    CFile file;
    if (!file.Open(temporary, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary)) {
        TellFileFailure("The file could not be written:", path);
        return FALSE;
    }
    BOOL ok;
    {
        CArchive ar(&file, CArchive::store);
        Serialize(ar);
        ar.Close();
        ok = ar.GetError() == CArchiveException::none;
    }
    ok = file.Flush() && ok;
    file.Close();
    if (!ok || !MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(temporary);
        TellFileFailure("The file could not be written:", path);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::DoSave(const char* path, BOOL replace) {
    CString target = path ? path : "";
    if (target.IsEmpty()) {
        char chosen[MAX_PATH] = {};
        const CString proposed = title_;
        for (int i = 0; i < proposed.GetLength() && i + 1 < MAX_PATH; ++i) chosen[i] = proposed[i];
        OPENFILENAMEA ofn;
        CWnd* main = AfxGetMainWnd();
        ofn.hwndOwner = main ? main->m_hWnd : 0;
        ofn.lpstrFile = chosen;
        ofn.nMaxFile = MAX_PATH;
        ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
        // The template's filter name and extension (lines 4 and 5 of its document string), when it has them.
        std::string filter;
        std::string extension;
        CString strings;
        if (m_pDocTemplate && strings.LoadString(m_pDocTemplate->m_nIDResource)) {
            std::vector<std::string> lines(1);
            for (const char* c = strings; *c; ++c)
                if (*c == '\n')
                    lines.emplace_back();
                else
                    lines.back() += *c;
            if (lines.size() > 4 && !lines[3].empty() && lines[4].size() > 1 && lines[4][0] == '.') {
                extension = lines[4].substr(1);
                filter = lines[3] + '\0' + "*" + lines[4] + '\0' + '\0';
                ofn.lpstrFilter = filter.c_str();
                ofn.lpstrDefExt = extension.c_str();
            }
        }
        if (!GetSaveFileNameA(&ofn)) return FALSE;
        target = chosen;
    }
    if (!OnSaveDocument(target)) return FALSE;
    if (replace) SetPathName(target);
    return TRUE;
}

BOOL CDocument::DoFileSave() { return DoSave(path_.IsEmpty() ? nullptr : static_cast<const char*>(path_)); }

BOOL CDocument::SaveModified() {
    if (!IsModified()) return TRUE;
    CString text;
    text.Format("Save the changes to %s?", static_cast<const char*>(title_));
    switch (AfxMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return DoFileSave();
    case IDNO: return TRUE;
    default: return FALSE;
    }
}

BOOL CDocument::CanCloseFrame(CFrameWnd* frame) {
    // Another frame showing the document keeps it open: nothing to ask.
    for (POSITION pos = views_.GetHeadPosition(); pos;) {
        CFrameWnd* other = static_cast<CView*>(views_.GetNext(pos))->GetParentFrame();
        if (other && other != frame) return TRUE;
    }
    return SaveModified();
}

void CDocument::OnCloseDocument() {
    if (closing_) return;
    closing_ = true;
    const BOOL autoDelete = m_bAutoDelete;
    // Each frame goes with its views; the list changes as they go.
    while (!views_.IsEmpty()) {
        CView* view = static_cast<CView*>(views_.GetHead());
        CFrameWnd* frame = view->GetParentFrame();
        if (frame && frame->m_hWnd) {
            frame->DestroyWindow();
        } else {
            RemoveView(view);
        }
        if (!views_.IsEmpty() && views_.GetHead() == view) RemoveView(view);  // a view that outlived its frame
    }
    DeleteContents();
    closing_ = false;
    if (autoDelete) delete this;
}

// ---- Views --------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CView, CWnd)

CView::~CView() {
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->activeView_ == this) frame->activeView_ = nullptr;
    if (m_pDocument) m_pDocument->RemoveView(this);
}

int CView::OnCreate(CREATESTRUCT* cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    auto* context = cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
    if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
    return 0;
}

BOOL CView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_PAINT: {
        CPaintDC dc(this);
        OnDraw(&dc);
        *result = 0;
        return TRUE;
    }
    case WM_MOUSEACTIVATE:
    case WM_SETFOCUS:
        if (CFrameWnd* frame = GetParentFrame()) frame->SetActiveView(this);
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    default: return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
}

BOOL CView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
    if (CWnd::OnCmdMsg(id, code, extra, info)) return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(id, code, extra, info);
}

// ---- Printing -----------------------------------------------------------------------------------------

CPrintInfo::CPrintInfo() {
    m_pd.Flags = PD_ALLPAGES | PD_RETURNDC | PD_NOSELECTION | PD_USEDEVMODECOPIES;
    m_pd.nMinPage = 1;
    m_pd.nMaxPage = 0xFFFF;  // unknown until the view says
    m_pd.nFromPage = 1;
    m_pd.nToPage = 0xFFFF;
}

CPrintInfo::~CPrintInfo() {
    if (m_pd.hDC) DeleteDC(m_pd.hDC);
    // Blocks the application did not take over are the job's own.
    CWinApp* app = AfxGetApp();
    if (m_pd.hDevMode && !(app && app->m_hDevMode == m_pd.hDevMode)) GlobalFree(m_pd.hDevMode);
    if (m_pd.hDevNames && !(app && app->m_hDevNames == m_pd.hDevNames)) GlobalFree(m_pd.hDevNames);
}

BOOL CView::OnPreparePrinting(CPrintInfo*) { return TRUE; }

BOOL CView::DoPreparePrinting(CPrintInfo* info) {
    if (!info) return FALSE;
    CWinApp* app = AfxGetApp();
    PRINTDLGA& pd = info->m_pd;
    if (app && !pd.hDevMode && !pd.hDevNames) {
        pd.hDevMode = app->m_hDevMode;
        pd.hDevNames = app->m_hDevNames;
    }
    if (pd.nFromPage < pd.nMinPage) pd.nFromPage = pd.nMinPage;
    if (pd.nToPage > pd.nMaxPage || pd.nToPage < pd.nFromPage) pd.nToPage = pd.nMaxPage;
    CWnd* top = GetTopLevelParent();
    pd.hwndOwner = top ? top->m_hWnd : 0;
    if (info->m_bDirect) pd.Flags |= PD_RETURNDEFAULT;
    const HGLOBAL oldMode = pd.hDevMode;
    const HGLOBAL oldNames = pd.hDevNames;
    // Without the dialog the default printer is asked for, which takes empty blocks.
    if (info->m_bDirect) pd.hDevMode = pd.hDevNames = 0;
    if (!PrintDlgA(&pd) || !pd.hDC) return FALSE;
    if (app) {
        // The printer chosen becomes the current one; blocks the dialog replaced are freed.
        if (app->m_hDevMode && app->m_hDevMode != pd.hDevMode && app->m_hDevMode == oldMode) GlobalFree(oldMode);
        if (app->m_hDevNames && app->m_hDevNames != pd.hDevNames && app->m_hDevNames == oldNames) GlobalFree(oldNames);
        app->m_hDevMode = pd.hDevMode;
        app->m_hDevNames = pd.hDevNames;
    }
    return TRUE;
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CView::OnPrepareDC(CDC*, CPrintInfo* info) {
    // A job whose length nobody gave prints one page.
    if (info && !info->m_bPreview && info->GetMaxPage() == 0xFFFF) info->m_bContinuePrinting = info->m_nCurPage == 1;
}

void CView::OnPrint(CDC* dc, CPrintInfo*) { OnDraw(dc); }
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

void CView::OnFilePrint() {
    CPrintInfo info;
    if (!OnPreparePrinting(&info) || !info.m_pd.hDC) return;
    HDC printer = info.m_pd.hDC;
    CDC dc(printer);
    OnBeginPrinting(&dc, &info);
    const CString title = m_pDocument ? m_pDocument->GetTitle() : CString();
    DOCINFOA document;
    document.lpszDocName = title;
    bool printed = StartDocA(printer, &document) > 0;
    for (UINT page = info.GetFromPage(); printed && page <= info.GetToPage(); ++page) {
        info.m_nCurPage = page;
        OnPrepareDC(&dc, &info);
        if (!info.m_bContinuePrinting) break;
        printed = StartPage(printer) > 0;
        if (!printed) break;
        OnPrint(&dc, &info);
        printed = EndPage(printer) > 0;
    }
    if (printed)
        EndDoc(printer);
    else
        AbortDoc(printer);
    OnEndPrinting(&dc, &info);
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }
void CView::OnActivateView(BOOL, CView*, CView*) {}
void CView::PostNcDestroy() { delete this; }
