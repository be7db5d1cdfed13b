// The kit's form document, child frame and object bar.
#include "platform/formkit/form_frame.h"

#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <cstring>

namespace {

// Ties a form's document, its child frame and the bar of drawing tools together. The frame owns
// the bar, the frame object and a plain edit control that takes the view's place while the script
// is shown; the script text moves between that control and the view object when the display is
// switched. The bar keeps no tools of its own: it asks the frame for the current tab's tools and
// sends a click back as a command. Saving and loading start at the document, which finds its frame
// through the view and serializes the frame first, then the view.
constexpr int kBarWidth = 96;
constexpr int kRowHeight = 20;
constexpr int kTabWidth = 32;

// The tool's name: the second half of its command string ("Line\nLine"), else its number.
CString ToolName(UINT tool) {
    CString text;
    if (!text.LoadString(tool)) {
        text.Format("%u", tool);
        return text;
    }
    // Text without a line break is used whole.
    const int newline = text.Find('\n');
    return newline >= 0 ? text.Mid(newline + 1) : text;
}

}  // namespace

// ---- Object bar -------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CTabsObjectBar, CControlBar)

BOOL CTabsObjectBar::Create(CHyperFrame* frame, int tabCount, UINT firstName) {
    m_pFrame = frame;
    m_names.clear();
    for (int i = 0; i < tabCount; ++i) {
        CString name;
        // Tab names are consecutive string resources; a missing one is replaced by the tab's
        // number, counted from 1.
        if (!name.LoadString(firstName + static_cast<UINT>(i))) name.Format("%d", i + 1);
        m_names.push_back(name);
    }
    if (!CreateEx(0, nullptr, "Object Bar", WS_CHILD | WS_VISIBLE, 0, 0, kBarWidth, 400, frame->GetSafeHwnd(),
                  static_cast<HMENU>(0xE81F)))
        return FALSE;
    SetBarStyle(CBRS_ALIGN_LEFT);
    EnableDocking(CBRS_ALIGN_ANY);
    return TRUE;
}

void CTabsObjectBar::SetCurrentTab(int tab) {
    // A tab out of range leaves the current one in place. The tab can be set before the window
    // exists; only the repaint needs a window.
    if (tab < 0 || tab > GetLastTab()) return;
    m_tab = tab;
    if (GetSafeHwnd()) Invalidate();
}

std::vector<UINT> CTabsObjectBar::VisibleTools() const {
    std::vector<UINT> tools;
    if (!m_pFrame) return tools;
    // The bar counts tabs from 0 and the frame from 1. Zero entries are skipped, so the tools
    // close up without gaps, and Paint and Click, which both use this list, agree on the rows.
    for (UINT tool : m_pFrame->GetObjectBarTab(m_tab + 1).tools)
        if (tool) tools.push_back(tool);
    return tools;
}

RECT CTabsObjectBar::TabRect(int tab) const {
    return RECT{tab * kTabWidth, 0, (tab + 1) * kTabWidth, kRowHeight};
}

RECT CTabsObjectBar::ToolRect(int index) const {
    // The tools start 4 pixels below the tabs: row 0 covers 24 to 42 and row 1 covers 44 to 62,
    // with 2 pixels between them.
    const int top = kRowHeight + 4 + index * kRowHeight;
    return RECT{2, top, kBarWidth - 2, top + kRowHeight - 2};
}

// The width is fixed; the very large height asks the docking layout for the whole length of the
// side.
CSize CTabsObjectBar::CalcFixedLayout(BOOL, BOOL) { return CSize(kBarWidth, 32767); }

void CTabsObjectBar::Paint(HDC dc) {
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    HBRUSH face = CreateSolidBrush(RGB(212, 208, 200));
    FillRect(dc, &client, face);
    DeleteObject(face);
    SetBkMode(dc, TRANSPARENT);
    // The stock font must not be deleted; the old font is put back at the end so that the context
    // is returned as it came.
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    for (int t = 0; t < TabCount(); ++t) {
        RECT r = TabRect(t);
        HBRUSH brush = CreateSolidBrush(t == m_tab ? RGB(255, 255, 255) : RGB(192, 192, 192));
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        DrawTextA(dc, m_names[static_cast<size_t>(t)], -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    const CHyperRunView* view = m_pFrame ? m_pFrame->GetRunView() : nullptr;
    const std::vector<UINT> tools = VisibleTools();
    for (size_t i = 0; i < tools.size(); ++i) {
        RECT r = ToolRect(static_cast<int>(i));
        // The tool in use is read from the view at each painting, so the bar stores no state that
        // could fall behind.
        const bool current = view && view->CurrentTool() == tools[i];
        HBRUSH brush = CreateSolidBrush(current ? RGB(255, 255, 255) : RGB(232, 228, 220));
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        RECT text = r;
        text.left += 4;
        DrawTextA(dc, ToolName(tools[i]), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    SelectObject(dc, oldFont);
}

void CTabsObjectBar::Click(POINT at) {
    // Tabs are tested first; a click on one only changes the page and sends no command.
    for (int t = 0; t < TabCount(); ++t) {
        const RECT r = TabRect(t);
        if (PtInRect(&r, at)) {
            SetCurrentTab(t);
            return;
        }
    }
    const std::vector<UINT> tools = VisibleTools();
    for (size_t i = 0; i < tools.size(); ++i) {
        const RECT r = ToolRect(static_cast<int>(i));
        if (PtInRect(&r, at) && m_pFrame) {
            // SendMessage returns after the frame has handled the command, so the repaint that
            // follows already shows the newly chosen tool.
            m_pFrame->SendMessage(WM_COMMAND, tools[i], 0);
            Invalidate();
            return;
        }
    }
}

BOOL CTabsObjectBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint also validates the window; without it Windows would go on sending WM_PAINT.
        HDC dc = BeginPaint(GetSafeHwnd(), &ps);
        Paint(dc);
        EndPaint(GetSafeHwnd(), &ps);
        *result = 0;
        return TRUE;
    }
    case WM_LBUTTONDOWN:
        Click(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        *result = 0;
        return TRUE;
    default: return CControlBar::OnWndMsg(message, wParam, lParam, result);
    }
}

// ---- Child frame ------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CHyperFrame, CMDIChildWnd)

CHyperFrame::CHyperFrame() {
    // The handlers capture this frame, which holds them, and look up the view when they run, since
    // no view exists yet in the constructor.
    MapCommand(formkit_id::RunMode, [this] { OnRunMode(); });
    MapCommand(formkit_id::ScriptWindow, [this] { OnViewScript(); });
    // View > Toolbars > Object Bar shows or hides the frame's object bar.
    MapCommand(formkit_id::ObjectBar, [this] {
        if (m_pObjectBar) ShowControlBar(m_pObjectBar, !m_pObjectBar->IsVisible(), FALSE);
    });
    MapUpdateCommandUI(formkit_id::ObjectBar, [this](CCmdUI* ui) {
        ui->Enable(m_pObjectBar != nullptr);
        ui->SetCheck(m_pObjectBar && m_pObjectBar->IsVisible() ? 1 : 0);
    });
}

CHyperFrame::~CHyperFrame() {
    // These three belong to the frame. The script editor is a child window, and Windows destroys
    // it together with the frame's window.
    delete m_pFrameOb;
    delete m_pObjectBar;
    if (m_scriptFont) DeleteObject(m_scriptFont);
}

CHyperFrameOb* CHyperFrame::CreateFrameObject() {
    // Call this only while there is no frame object, as OnCreateClient does; an earlier one is not
    // deleted here.
    m_pFrameOb = new CHyperFrameOb;
    m_pFrameOb->SetParentView(GetRunView());
    return m_pFrameOb;
}

CHyperRunView* CHyperFrame::GetRunView() const {
    CView* view = activeView_;
    if (!view) {
        // Before a view has been activated, for instance while the frame is being created, the
        // view is found by its pane id. The result is null when the view is of another class, so
        // callers have to check.
        HWND pane = ::GetDlgItem(GetSafeHwnd(), AFX_IDW_PANE_FIRST);
        view = dynamic_cast<CView*>(CWnd::FromHandlePermanent(pane));
    }
    return view && view->IsKindOf(RUNTIME_CLASS(CHyperRunView)) ? static_cast<CHyperRunView*>(view) : nullptr;
}

CTabsObjectBar* CHyperFrame::CreateFormObjectBar() {
    // On failure the bar is deleted here and null returned, which makes OnCreateClient fail as
    // well.
    auto* bar = new CTabsObjectBar;
    if (!bar->Create(this, 1, 0)) {
        delete bar;
        return nullptr;
    }
    return bar;
}

ObjectBarTab CHyperFrame::GetObjectBarTab(int) { return ObjectBarTab{0, 1, {formkit_id::Select}}; }

BOOL CHyperFrame::OnCreateClient(CREATESTRUCT* cs, CCreateContext* context) {
    // The base class creates the view, so it must run before CreateFrameObject asks for it.
    if (!CMDIChildWnd::OnCreateClient(cs, context)) return FALSE;
    if (!m_pFrameOb) CreateFrameObject();
    // The frame has to accept docking before the bar can be docked.
    EnableDocking(CBRS_ALIGN_ANY);
    m_pObjectBar = CreateFormObjectBar();
    if (!m_pObjectBar) return FALSE;
    DockControlBar(m_pObjectBar, CBRS_ALIGN_LEFT);
    // The editor starts hidden at a token size; OnSize gives it its real place once the script is
    // shown.
    m_scriptEditor = CreateWindowExA(0, "Edit", "", WS_CHILD | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, 0, 0, 10, 10,
                                     GetSafeHwnd(), 0, 0, nullptr);
    return TRUE;
}

void CHyperFrame::OnSize(UINT type, int cx, int cy) {
    CMDIChildWnd::OnSize(type, cx, cy);
    // The editor is laid exactly over the view, whose place the base class has just set. The
    // view's rectangle is in screen coordinates and MoveWindow wants the frame's, hence the
    // conversion.
    if (m_scriptEditor && m_scriptShowing)
        if (CHyperRunView* view = GetRunView()) {
            RECT r{0, 0, 0, 0};
            ::GetWindowRect(view->GetSafeHwnd(), &r);
            POINT topLeft{r.left, r.top};
            ::ScreenToClient(GetSafeHwnd(), &topLeft);
            ::MoveWindow(m_scriptEditor, topLeft.x, topLeft.y, r.right - r.left, r.bottom - r.top, TRUE);
        }
}

void CHyperFrame::OnRunMode() {
    CHyperRunView* view = GetRunView();
    // The mode cannot be switched while the script covers the form.
    if (!view || m_scriptShowing) return;
    view->DoSetupMode(view->IsRunMode() ? 0 : 1);
}

void CHyperFrame::GetCodeFromEditor() {
    CHyperRunView* view = GetRunView();
    CHyperViewOb* viewOb = view ? view->GetViewOb() : nullptr;
    if (!m_scriptEditor || !viewOb) return;
    const int length = GetWindowTextLengthA(m_scriptEditor);
    // One character more than the length leaves room for the closing zero.
    std::vector<char> text(static_cast<size_t>(length) + 1, 0);
    GetWindowTextA(m_scriptEditor, text.data(), length + 1);
    // Only a real difference marks the document as modified, so looking at the script and going
    // back does not.
    if (viewOb->m_script != text.data()) {
        viewOb->m_script = text.data();
        if (view->GetDocument()) view->GetDocument()->SetModifiedFlag(TRUE);
    }
}

void CHyperFrame::OnViewScript() {
    CHyperRunView* view = GetRunView();
    if (!view || !m_scriptEditor) return;
    if (m_scriptShowing) {
        // The text is taken over before the editor is hidden; this is the moment at which typed
        // changes reach the view object.
        GetCodeFromEditor();
        ::ShowWindow(m_scriptEditor, SW_HIDE);
        view->ShowWindow(SW_SHOW);
        m_scriptShowing = FALSE;
        view->SetFocus();
        return;
    }
    // The script can be opened in design mode only.
    if (view->IsRunMode()) return;
    const CString script = view->GetViewOb() ? view->GetViewOb()->m_script : CString();
    SetWindowTextA(m_scriptEditor, script);
    // Must be set before the call to OnSize, which places the editor only while the script is
    // showing.
    m_scriptShowing = TRUE;
    RECT r{0, 0, 0, 0};
    GetClientRect(&r);
    OnSize(0, r.right, r.bottom);
    view->ShowWindow(SW_HIDE);
    ::ShowWindow(m_scriptEditor, SW_SHOW);
    // The keyboard goes with the form's place: what is typed next belongs to the script.
    ::SetFocus(m_scriptEditor);
}

void CHyperFrame::SetTextFont(int size) {
    if (!m_scriptEditor) return;
    if (m_scriptFont) DeleteObject(m_scriptFont);
    LOGFONTA lf{};
    // A positive height is the height of the whole character cell, not of the letters alone.
    lf.lfHeight = size;
    lf.lfWeight = 400;
    std::strcpy(lf.lfFaceName, "System");
    m_scriptFont = CreateFontIndirectA(&lf);
    SendMessageA(m_scriptEditor, WM_SETFONT, static_cast<WPARAM>(m_scriptFont), TRUE);
}

void CHyperFrame::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << (m_pFrameOb ? m_pFrameOb->m_name : CString());
        ar << static_cast<CObject*>(m_pFrameOb);
        return;
    }
    CString name;
    // The name is read to keep the place in the archive; the one in use comes with the frame
    // object that follows.
    ar >> name;
    CHyperFrameOb* frameOb = nullptr;
    ar >> frameOb;
    if (!frameOb) {
        // A missing object counts as damage, but a failure already recorded keeps its own cause.
        if (!ar.HasFailed()) ar.Fail(CArchiveException::badClass);
        return;
    }
    // The old object is given up only after the new one has been read, so a failed load keeps it.
    delete m_pFrameOb;
    m_pFrameOb = frameOb;
}

// ---- Document ---------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CHyperDoc, CDocument)

CHyperRunView* CHyperDoc::GetFormView() const {
    for (POSITION position = GetFirstViewPosition(); position;) {
        CView* view = GetNextView(position);
        // The first run view is taken as the form; views of other classes are passed over.
        if (view->IsKindOf(RUNTIME_CLASS(CHyperRunView))) return static_cast<CHyperRunView*>(view);
    }
    return nullptr;
}

CHyperFrame* CHyperDoc::GetFormFrame() const {
    CHyperRunView* view = GetFormView();
    CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
    return frame && frame->IsKindOf(RUNTIME_CLASS(CHyperFrame)) ? static_cast<CHyperFrame*>(frame) : nullptr;
}

void CHyperDoc::Serialize(CArchive& ar) {
    CHyperFrame* frame = GetFormFrame();
    CHyperRunView* view = GetFormView();
    // Both hold part of the file, so without either one neither saving nor loading can go on.
    if (!frame || !view) {
        ar.Fail(CArchiveException::generic);
        return;
    }
    // This order is the file's layout: frame first, then view. The view is not touched once the
    // frame has failed.
    frame->Serialize(ar);
    if (!ar.HasFailed()) view->Serialize(ar);
}

BOOL CHyperDoc::SaveModified() {
    CHyperRunView* view = GetFormView();
    if (view && view->IsScriptRunning()) {
        // FALSE tells MFC not to close the document, so while a script runs the first attempt to
        // close only stops it.
        view->StopScript();
        return FALSE;
    }
    return CDocument::SaveModified();
}

void CHyperDoc::DeleteContents() {
    // MFC also empties a document before it has a view; then there is nothing to reset.
    if (CHyperRunView* view = GetFormView()) view->ResetContents();
}
