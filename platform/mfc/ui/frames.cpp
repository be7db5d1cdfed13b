// Frame windows: creation with their pane, the layout of docked bars, command routing through the
// active view, update handlers of menu items, accelerators and closing.
#include "platform/mfc/ui/frames.h"

#include "platform/mfc/ui/docview.h"
#include "platform/mfc/ui/winapp.h"
#include "platform/win32/dragdrop.h"
#include "platform/win32/menu.h"
#include "platform/win32/strings.h"
#include "ui_state.h"

#include <algorithm>
#include <string>
#include <vector>

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

namespace {

bool IsHorizontalSide(DWORD side) { return side == CBRS_ALIGN_TOP || side == CBRS_ALIGN_BOTTOM; }

DWORD FirstSide(DWORD sides) {
    for (DWORD side : {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT})
        if (sides & side) return side;
    return 0;
}

}  // namespace

CFrameWnd::~CFrameWnd() {
    for (DockedBar& entry : docked_) entry.bar->dockFrame_ = nullptr;
}

BOOL CFrameWnd::Create(const char* className, const char* title, DWORD style, const RECT& rect, CWnd* parent,
                       const char* menuName, DWORD exStyle, CCreateContext* context) {
    HMENU menu = menuName ? LoadMenuA(AfxGetResourceHandle(), menuName) : 0;
    const bool defaultPlace = rect.left == CW_USEDEFAULT;
    creatingContext_ = context;
    const BOOL made = CreateEx(exStyle, className, title, style, rect.left, defaultPlace ? CW_USEDEFAULT : rect.top,
                               defaultPlace ? CW_USEDEFAULT : rect.right - rect.left,
                               defaultPlace ? CW_USEDEFAULT : rect.bottom - rect.top, parent ? parent->m_hWnd : 0,
                               menu, nullptr);
    creatingContext_ = nullptr;
    if (!made && menu) DestroyMenu(menu);
    return made;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
    HINSTANCE instance = AfxGetResourceHandle();
    char title[256] = {};
    if (resourceId) ::LoadStringA(instance, resourceId, title, sizeof title);
    // The title is the string's first line; the rest describes the document kind.
    for (char* p = title; *p; ++p)
        if (*p == '\n') *p = '\0';
    m_nIDHelp = resourceId;
    const BOOL made = Create(nullptr, title, style, CRect(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0), parent,
                             resourceId ? MAKEINTRESOURCE(static_cast<WORD>(resourceId)) : nullptr, 0, context);
    if (made && resourceId) m_hAccelTable = LoadAcceleratorsA(instance, MAKEINTRESOURCE(static_cast<WORD>(resourceId)));
    return made;
}

BOOL CFrameWnd::OnCreateClient(CREATESTRUCT*, CCreateContext* context) {
    if (!context || !context->m_pNewViewClass) return TRUE;
    return CreateView(context) != nullptr;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
    if (!context || !context->m_pNewViewClass || !context->m_pNewViewClass->IsDerivedFrom(RUNTIME_CLASS(CWnd)))
        return nullptr;
    auto* view = static_cast<CWnd*>(context->m_pNewViewClass->CreateObject());
    if (!view) return nullptr;
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, id, context)) {
        // A view deletes itself when its window was made and failed; one never made is ours to free.
        if (!view->IsKindOf(RUNTIME_CLASS(CView))) delete view;
        return nullptr;
    }
    if (view->IsKindOf(RUNTIME_CLASS(CView)) && !activeView_) activeView_ = static_cast<CView*>(view);
    return view;
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
    CView* previous = activeView_;
    if (previous == view) return;
    activeView_ = view;
    if (!notify) return;
    if (previous) previous->OnActivateView(FALSE, view, previous);
    if (view) view->OnActivateView(TRUE, view, previous);
}

CDocument* CFrameWnd::GetActiveDocument() {
    CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

// ---- Bars and layout ----------------------------------------------------------------------------------

HWND CFrameWnd::PaneWindow() const { return ::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_PANE_FIRST)); }

void CFrameWnd::RecalcLayout(BOOL) {
    if (!m_hWnd || inLayout_) return;
    inLayout_ = true;
    CRect client;
    GetClientRect(&client);
    // Its own style: a frame not shown yet still lays out the bars it will show.
    auto shown = [](const DockedBar& d) { return d.bar->m_hWnd && (d.bar->GetStyle() & WS_VISIBLE); };
    for (DWORD side : {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT}) {
        const bool across = IsHorizontalSide(side);
        std::vector<int> rows;
        for (const DockedBar& d : docked_)
            if (d.side == side && shown(d) && std::find(rows.begin(), rows.end(), d.row) == rows.end())
                rows.push_back(d.row);
        for (int row : rows) {
            std::vector<std::pair<CControlBar*, CSize>> bars;
            int thickness = 0;
            for (const DockedBar& d : docked_) {
                if (d.side != side || d.row != row || !shown(d)) continue;
                const CSize size = d.bar->CalcFixedLayout(FALSE, across);
                bars.emplace_back(d.bar, size);
                thickness = std::max<int>(thickness, across ? size.cy : size.cx);
            }
            thickness = std::min(thickness, across ? client.Height() : client.Width());
            const int length = across ? client.Width() : client.Height();
            int at = across ? client.left : client.top;
            for (auto& [bar, size] : bars) {
                // Alone in its row a bar takes the row's length; sharing it, its own.
                const int own = bars.size() == 1 ? length : std::max(0, std::min<int>(across ? size.cx : size.cy,
                                                                                   (across ? client.right : client.bottom) - at));
                switch (side) {
                case CBRS_ALIGN_TOP: bar->MoveWindow(at, client.top, own, thickness); break;
                case CBRS_ALIGN_BOTTOM: bar->MoveWindow(at, client.bottom - thickness, own, thickness); break;
                case CBRS_ALIGN_LEFT: bar->MoveWindow(client.left, at, thickness, own); break;
                default: bar->MoveWindow(client.right - thickness, at, thickness, own); break;
                }
                at += own;
            }
            switch (side) {
            case CBRS_ALIGN_TOP: client.top += thickness; break;
            case CBRS_ALIGN_BOTTOM: client.bottom -= thickness; break;
            case CBRS_ALIGN_LEFT: client.left += thickness; break;
            default: client.right -= thickness; break;
            }
        }
    }
    if (HWND pane = PaneWindow()) ::MoveWindow(pane, client.left, client.top, client.Width(), client.Height(), TRUE);
    inLayout_ = false;
}

void CFrameWnd::AddBar(CControlBar* bar, DWORD side, int row, CControlBar* after) {
    RemoveBar(bar);
    side = side ? side : CBRS_ALIGN_TOP;
    auto at = docked_.end();
    if (row < 0) {
        row = nextRow_++;
    } else {
        for (auto it = docked_.begin(); it != docked_.end(); ++it)
            if (it->bar == after) at = it + 1;
    }
    docked_.insert(at, DockedBar{bar, side, row});
    bar->dockFrame_ = this;
}

void CFrameWnd::RemoveBar(CControlBar* bar) {
    for (auto it = docked_.begin(); it != docked_.end(); ++it) {
        if (it->bar != bar) continue;
        docked_.erase(it);
        break;
    }
}

BOOL CFrameWnd::DockControlBar(CControlBar* bar, DWORD side, const RECT* rect) {
    if (!bar) return FALSE;
    if (!side) side = FirstSide(bar->GetBarStyle() & CBRS_ALIGN_ANY);
    side = FirstSide(side);
    if (!side || !(dockSides_ & side) || !(bar->DockSides() & side)) return FALSE;
    bar->LeaveFloatingFrame();
    int row = -1;
    CControlBar* after = nullptr;
    if (rect && !CRect(*rect).IsRectEmpty()) {
        const POINT corner{rect->left, rect->top};
        for (const DockedBar& d : docked_) {
            if (d.bar == bar || d.side != side || !d.bar->m_hWnd) continue;
            CRect placed;
            d.bar->GetWindowRect(&placed);
            if (!::PtInRect(&placed, corner)) continue;
            row = d.row;
            after = d.bar;
            break;
        }
    }
    AddBar(bar, side, row, after);
    bar->SetBarStyle((bar->GetBarStyle() & ~CBRS_ALIGN_ANY) | side);
    RecalcLayout();
    return TRUE;
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL delay) {
    if (!bar || !bar->m_hWnd) return;
    bar->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
    if (CWnd* holder = bar->GetFloatingFrame()) holder->ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
    if (!delay) RecalcLayout();
}

void CFrameWnd::OnUpdateControlBars() {
    // Copied: an update handler may show, hide or add bars.
    auto bars = docked_;
    for (DockedBar& entry : bars)
        if (entry.bar->m_hWnd) entry.bar->OnUpdateCmdUI(this, TRUE);
}

void CFrameWnd::InitialUpdateFrame(CDocument* document, BOOL makeVisible) {
    if (!activeView_) {
        HWND pane = PaneWindow();
        CWnd* view = CWnd::FromHandlePermanent(pane);
        if (view && view->IsKindOf(RUNTIME_CLASS(CView))) SetActiveView(static_cast<CView*>(view), FALSE);
    }
    if (document) {
        for (POSITION pos = document->GetFirstViewPosition(); pos;) {
            CView* view = document->GetNextView(pos);
            if (view->GetParentFrame() == this) view->OnInitialUpdate();
        }
    }
    RecalcLayout();
    if (makeVisible) {
        ShowWindow(SW_SHOW);
        UpdateWindow();
    }
}

// ---- Messages and commands ----------------------------------------------------------------------------

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
    if (CView* view = GetActiveView(); view && view->OnCmdMsg(id, code, extra, info)) return TRUE;
    if (CWnd::OnCmdMsg(id, code, extra, info)) return TRUE;
    if (routedByMainFrame_) return FALSE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, code, extra, info);
}

void CFrameWnd::OnInitMenuPopup(HMENU popup) {
    const int count = GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i) {
        const UINT id = GetMenuItemID(popup, i);
        // Separators, submenus and the system's own commands have no handlers of ours.
        if (id == 0 || id == 0xFFFFFFFFu || id >= 0xF000) continue;
        CCmdUI ui;
        ui.m_nID = id;
        ui.m_nIndex = static_cast<UINT>(i);
        ui.m_pMenu = popup;
        ui.DoUpdate(this, m_bAutoMenuEnable);
    }
}

BOOL CFrameWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_CREATE: {
        int answer = OnCreate(reinterpret_cast<CREATESTRUCT*>(lParam));
        if (answer != -1 && !OnCreateClient(reinterpret_cast<CREATESTRUCT*>(lParam), creatingContext_)) answer = -1;
        *result = answer;
        return TRUE;
    }
    case WM_SIZE:
        // A document window keeps its maximised state through the default handling; a frame lays
        // out its own client area (the default would give the whole of it to the MDI client).
        if (IsKindOf(RUNTIME_CLASS(CMDIChildWnd))) DefWindowProc(message, wParam, lParam);
        if (wParam != SIZE_MINIMIZED) RecalcLayout();
        *result = 0;
        return TRUE;
    case WM_INITMENUPOPUP:
        if (HIWORD(static_cast<uintptr_t>(lParam)) == 0) OnInitMenuPopup(static_cast<HMENU>(wParam));
        return FALSE;  // the default handling follows
    case WM_DROPFILES:
        OnDropFiles(static_cast<HDROP>(wParam));
        *result = 0;
        return TRUE;
    default: return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
}

void CFrameWnd::OnDropFiles(HDROP drop) {
    SetForegroundWindow(m_hWnd);
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFFu, nullptr, 0);
    std::vector<std::string> paths;
    for (UINT i = 0; i < count; ++i) {
        std::string path(DragQueryFileA(drop, i, nullptr, 0) + 1, '\0');
        path.resize(DragQueryFileA(drop, i, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(std::move(path));
    }
    DragFinish(drop);
    CWinApp* app = AfxGetApp();
    for (const std::string& path : paths)
        if (app) app->OpenDocumentFile(path.c_str());
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
    if (!m_hAccelTable || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
    return TranslateAcceleratorA(m_hWnd, m_hAccelTable, msg) != 0;
}

void CFrameWnd::OnClose() {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        if (!app->SaveAllModified()) return;
        app->CloseAllDocuments(FALSE);
        if (!m_hWnd) return;  // closing the documents took the window with it
        DestroyWindow();
        return;
    }
    CDocument* document = GetActiveDocument();
    if (document) {
        if (!document->CanCloseFrame(this)) return;
        // The last frame of a document closes the document, and with it the frame.
        int frames = 0;
        for (POSITION pos = document->GetFirstViewPosition(); pos;) {
            CFrameWnd* frame = document->GetNextView(pos)->GetParentFrame();
            if (frame && frame != this) ++frames;
        }
        if (frames == 0) {
            document->OnCloseDocument();
            return;
        }
    }
    DestroyWindow();
}

void CFrameWnd::PostNcDestroy() {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    delete this;
}

// ---- Multiple-document frames -------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BOOL CMDIFrameWnd::CreateClient(CREATESTRUCT*, int windowMenuPosition, UINT firstChildId) {
    CLIENTCREATESTRUCT client;
    HMENU menu = GetMenu();
    if (menu && windowMenuPosition >= 0) client.hWindowMenu = GetSubMenu(menu, windowMenuPosition);
    client.idFirstChild = firstChildId;
    m_hWndMDIClient = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0,
                                      m_hWnd, static_cast<HMENU>(AFX_IDW_PANE_FIRST), GetModuleHandleA(nullptr),
                                      &client);
    return m_hWndMDIClient != 0;
}

BOOL CMDIFrameWnd::OnCreateClient(CREATESTRUCT* cs, CCreateContext*) { return CreateClient(cs); }

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* maximized) const {
    if (maximized) *maximized = FALSE;
    if (!m_hWndMDIClient) return nullptr;
    HWND child = static_cast<HWND>(::SendMessageA(m_hWndMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(maximized)));
    CWnd* wnd = CWnd::FromHandlePermanent(child);
    return wnd && wnd->IsKindOf(RUNTIME_CLASS(CMDIChildWnd)) ? static_cast<CMDIChildWnd*>(wnd) : nullptr;
}

void CMDIFrameWnd::MDIActivate(CWnd* child) {
    if (child && m_hWndMDIClient) ::SendMessageA(m_hWndMDIClient, WM_MDIACTIVATE, child->m_hWnd, 0);
}
void CMDIFrameWnd::MDICascade() { ::SendMessageA(m_hWndMDIClient, WM_MDICASCADE, 0, 0); }
void CMDIFrameWnd::MDITile(int how) { ::SendMessageA(m_hWndMDIClient, WM_MDITILE, static_cast<WPARAM>(how), 0); }

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
    CMDIChildWnd* child = MDIGetActive();
    return child ? static_cast<CFrameWnd*>(child) : this;
}

CDocument* CMDIFrameWnd::GetActiveDocument() {
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveDocument() : nullptr;
}

CView* CMDIFrameWnd::GetActiveView() const {
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveView() : nullptr;
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
    if (CMDIChildWnd* child = MDIGetActive()) {
        child->routedByMainFrame_ = true;
        // A command may close the child (a document's Close): its object is gone then.
        const HWND childWindow = child->GetSafeHwnd();
        const BOOL handled = child->OnCmdMsg(id, code, extra, info);
        if (::IsWindow(childWindow) && CWnd::FromHandlePermanent(childWindow) == child) child->routedByMainFrame_ = false;
        if (handled) return TRUE;
    }
    if (CWnd::OnCmdMsg(id, code, extra, info)) return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, code, extra, info);
}

LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefFrameProcA(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

BOOL CMDIFrameWnd::PreTranslateMessage(MSG* msg) {
    if (m_hWndMDIClient && TranslateMDISysAccel(m_hWndMDIClient, msg)) return TRUE;
    // While a document window is active its keys are the ones that count, wherever the keyboard is.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST)
        if (CMDIChildWnd* child = MDIGetActive(); child && child->m_hAccelTable)
            return TranslateAcceleratorA(m_hWnd, child->m_hAccelTable, msg) != 0;
    return CFrameWnd::PreTranslateMessage(msg);
}

BOOL CMDIChildWnd::Create(const char* className, const char* title, DWORD style, const RECT& rect,
                          CMDIFrameWnd* parent, CCreateContext* context) {
    if (!parent) {
        CWnd* main = AfxGetMainWnd();
        if (main && main->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) parent = static_cast<CMDIFrameWnd*>(main);
    }
    if (!parent || !parent->m_hWndMDIClient) return FALSE;
    const bool defaultPlace = rect.left == CW_USEDEFAULT;
    creatingContext_ = context;
    const BOOL made =
        CreateEx(WS_EX_MDICHILD, className, title, style | WS_CHILD, rect.left, defaultPlace ? CW_USEDEFAULT : rect.top,
                 defaultPlace ? CW_USEDEFAULT : rect.right - rect.left,
                 defaultPlace ? CW_USEDEFAULT : rect.bottom - rect.top, parent->m_hWndMDIClient, 0, nullptr);
    creatingContext_ = nullptr;
    return made;
}

BOOL CMDIChildWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
    HINSTANCE instance = AfxGetResourceHandle();
    char title[256] = {};
    if (resourceId) ::LoadStringA(instance, resourceId, title, sizeof title);
    for (char* p = title; *p; ++p)
        if (*p == '\n') *p = '\0';
    m_nIDHelp = resourceId;
    CMDIFrameWnd* frame = parent && parent->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) ? static_cast<CMDIFrameWnd*>(parent)
                                                                                   : nullptr;
    // Shown by InitialUpdateFrame, once its view has its document.
    const BOOL made =
        Create(nullptr, title, style & ~WS_VISIBLE, CRect(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0), frame, context);
    // The document kind's own keys, which the main frame's table need not hold.
    if (made && resourceId) m_hAccelTable = LoadAcceleratorsA(instance, MAKEINTRESOURCE(static_cast<WORD>(resourceId)));
    return made;
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
    HWND client = m_hWnd ? ::GetParent(m_hWnd) : 0;
    CWnd* frame = CWnd::FromHandlePermanent(client ? ::GetParent(client) : 0);
    return frame && frame->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) ? static_cast<CMDIFrameWnd*>(frame) : nullptr;
}

void CMDIChildWnd::MDIActivate() {
    if (m_hWnd) ::SendMessageA(::GetParent(m_hWnd), WM_MDIACTIVATE, m_hWnd, 0);
}
void CMDIChildWnd::MDIDestroy() {
    if (m_hWnd) ::SendMessageA(::GetParent(m_hWnd), WM_MDIDESTROY, m_hWnd, 0);
}
void CMDIChildWnd::MDIMaximize() {
    if (m_hWnd) ::SendMessageA(::GetParent(m_hWnd), WM_MDIMAXIMIZE, m_hWnd, 0);
}

void CMDIChildWnd::InitialUpdateFrame(CDocument* document, BOOL makeVisible) {
    if (document && GetWindowTextLength() == 0) SetWindowText(document->GetTitle());
    CFrameWnd::InitialUpdateFrame(document, makeVisible);
    if (makeVisible) MDIActivate();
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefMDIChildProcA(m_hWnd, message, wParam, lParam);
}

BOOL CMDIChildWnd::PreTranslateMessage(MSG* msg) {
    // A document window's accelerators send their commands to the main frame, which routes them here.
    CMDIFrameWnd* frame = GetMDIFrame();
    if (!m_hAccelTable || !frame || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
    return TranslateAcceleratorA(frame->m_hWnd, m_hAccelTable, msg) != 0;
}
