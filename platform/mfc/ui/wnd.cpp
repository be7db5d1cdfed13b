// CWnd: the object of a window. Every window with an object runs AfxWndProc, which finds the object
// (attaching the one being created at its window's first message) and calls its WindowProc; when
// the window is gone (WM_NCDESTROY) the object is detached and PostNcDestroy runs, where objects
// the framework made on the heap delete themselves.
#include "ui_state.h"

#include "platform/mfc/ui/frames.h"
#include "platform/mfc/ui/winapp.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dragdrop.h"
#include "platform/win32/menu.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"

#include <string>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

MfcUiState& UiState() {
    static MfcUiState state;
    return state;
}

namespace {

// Forgets the objects before the platform destroys the windows, so no object is called while its
// window goes.
void ResetMfcUiState() {
    MfcUiState& state = UiState();
    for (auto& entry : state.permanent) entry.second->m_hWnd = 0;
    state.permanent.clear();
    state.temporary.clear();
    state.creating = nullptr;
    state.resources = 0;
    state.app = nullptr;
}
const win32::ResetRegistration kMfcUiReset(&ResetMfcUiState, static_cast<win32::ResetOrder>(-10));

}  // namespace

void AfxMfcUiTestReset() { ResetMfcUiState(); }

void EnsureAfxWindowClass() {
    WNDCLASSA existing;
    if (GetClassInfoA(GetModuleHandleA(nullptr), AFX_WND_CLASS, &existing)) return;
    WNDCLASSA wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &AfxWndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = AFX_WND_CLASS;
    RegisterClassA(&wc);
}

HINSTANCE AfxGetResourceHandle() {
    HINSTANCE instance = UiState().resources;
    return instance ? instance : GetModuleHandleA(nullptr);
}
void AfxSetResourceHandle(HINSTANCE instance) { UiState().resources = instance; }
HINSTANCE AfxGetInstanceHandle() { return GetModuleHandleA(nullptr); }
void AfxDeleteTempMap() { UiState().temporary.clear(); }

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MfcUiState& state = UiState();
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd && state.creating) {
        wnd = state.creating;
        state.creating = nullptr;
        wnd->Attach(hwnd);
    }
    if (!wnd) return DefWindowProcA(hwnd, message, wParam, lParam);
    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        if (CWnd::FromHandlePermanent(hwnd) == wnd) {
            state.permanent.erase(hwnd);
            wnd->m_hWnd = 0;
            wnd->superProc_ = nullptr;
            wnd->PostNcDestroy();
        }
    }
    return result;
}

// ---- Objects and windows -----------------------------------------------------------------------------

CWnd::~CWnd() {
    if (control_) {
        control_->Release();
        control_ = nullptr;
    }
    if (!m_hWnd) return;
    if (ownsWindow_ && IsWindow(m_hWnd)) {
        // Runs with this object's own (base) members: the derived part is already gone.
        ::DestroyWindow(m_hWnd);
    }
    if (m_hWnd) superProc_ ? static_cast<void>(UnsubclassWindow()) : static_cast<void>(Detach());
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto& permanent = UiState().permanent;
    auto found = permanent.find(hwnd);
    return found == permanent.end() ? nullptr : found->second;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    if (!hwnd || !IsWindow(hwnd)) return nullptr;
    if (CWnd* wnd = FromHandlePermanent(hwnd)) return wnd;
    auto& temporary = UiState().temporary;
    auto& slot = temporary[hwnd];
    if (!slot) {
        slot = std::make_unique<CWnd>();
        slot->m_hWnd = hwnd;  // not attached: its messages do not reach it
    }
    return slot.get();
}

BOOL CWnd::Attach(HWND hwnd) {
    if (!hwnd || m_hWnd || FromHandlePermanent(hwnd)) return FALSE;
    UiState().temporary.erase(hwnd);
    UiState().permanent[hwnd] = this;
    m_hWnd = hwnd;
    return TRUE;
}

HWND CWnd::Detach() {
    HWND hwnd = m_hWnd;
    if (hwnd && FromHandlePermanent(hwnd) == this) UiState().permanent.erase(hwnd);
    m_hWnd = 0;
    ownsWindow_ = false;
    return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
    if (!IsWindow(hwnd) || !Attach(hwnd)) return FALSE;
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
    if (previous != &AfxWndProc) {
        superProc_ = previous;
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc));
    }
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    if (!parent) return FALSE;
    return SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow() {
    if (m_hWnd && superProc_ && IsWindow(m_hWnd))
        SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(superProc_));
    superProc_ = nullptr;
    return Detach();
}

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, void* context) {
    return CreateEx(0, className, windowName, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : 0, static_cast<HMENU>(id), context);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU idOrMenu, void* param) {
    if (m_hWnd) return FALSE;
    MfcUiState& state = UiState();
    const bool own = !className || !*className;
    if (own) EnsureAfxWindowClass();
    CWnd* outer = state.creating;
    if (own) state.creating = this;
    HWND hwnd = CreateWindowExA(exStyle, own ? AFX_WND_CLASS : className, windowName, style, x, y, width, height,
                                parent, idOrMenu, GetModuleHandleA(nullptr), param);
    if (state.creating == this) state.creating = outer;
    if (!hwnd) {
        // A window refused in WM_CREATE is destroyed and has detached the object already.
        if (m_hWnd) Detach();
        return FALSE;
    }
    if (!own && !SubclassWindow(hwnd)) {
        ::DestroyWindow(hwnd);
        return FALSE;
    }
    ownsWindow_ = true;
    return TRUE;
}

BOOL CWnd::CreateControl(REFCLSID clsid, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                         UINT id) {
    if (m_hWnd || !parent || !parent->m_hWnd) return FALSE;
    IDispatch* control = nullptr;
    HWND hwnd = CreateControlWindow(clsid, parent->m_hWnd, rect, id, style, &control);
    if (!hwnd) return FALSE;
    if (windowName) ::SetWindowTextA(hwnd, windowName);
    if (!SubclassWindow(hwnd)) {
        ::DestroyWindow(hwnd);
        control->Release();
        return FALSE;
    }
    ownsWindow_ = true;
    control_ = control;
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    return ::DestroyWindow(m_hWnd);
}

// ---- Messages ----------------------------------------------------------------------------------------

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (superProc_) return CallWindowProcA(superProc_, m_hWnd, message, wParam, lParam);
    return DefWindowProcA(m_hWnd, message, wParam, lParam);
}

namespace {

// The object of the child that sent a notification, when it has one.
CWnd* NotifyingChild(HWND parent, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND child = 0;
    switch (message) {
    case WM_COMMAND: child = static_cast<HWND>(lParam); break;
    case WM_NOTIFY: child = reinterpret_cast<NMHDR*>(lParam)->hwndFrom; break;
    case WM_DRAWITEM:
        if (wParam) child = reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem;
        break;
    case WM_MEASUREITEM:
        if (wParam) child = ::GetDlgItem(parent, static_cast<int>(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->CtlID));
        break;
    default: break;
    }
    return child ? CWnd::FromHandlePermanent(child) : nullptr;
}

}  // namespace

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_COMMAND:
        *result = 0;
        return OnCommand(wParam, lParam);
    case WM_NOTIFY:
        if (!lParam) return FALSE;
        return OnNotify(wParam, lParam, result);
    case WM_DRAWITEM:
    case WM_MEASUREITEM: {
        if (!lParam) return FALSE;
        CWnd* child = NotifyingChild(m_hWnd, message, wParam, lParam);
        if (child && child->OnChildNotify(message, wParam, lParam, result)) {
            *result = TRUE;
            return TRUE;
        }
        return FALSE;
    }
    case WM_CREATE: {
        int answer = OnCreate(reinterpret_cast<CREATESTRUCT*>(lParam));
        *result = answer;
        return TRUE;
    }
    case WM_SIZE:
        OnSize(static_cast<UINT>(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        *result = 0;
        return TRUE;
    case WM_DESTROY:
        OnDestroy();
        *result = 0;
        return TRUE;
    case WM_CLOSE:
        OnClose();
        *result = 0;
        return TRUE;
    default: return FALSE;
    }
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    int code = HIWORD(wParam);
    if (lParam) {
        LRESULT ignored = 0;
        CWnd* child = NotifyingChild(m_hWnd, WM_COMMAND, wParam, lParam);
        if (child && child->OnChildNotify(WM_COMMAND, wParam, lParam, &ignored)) return TRUE;
    } else {
        code = CN_COMMAND;  // a menu (0) or an accelerator (1)
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

void CWnd::MapNotify(UINT id, UINT code, std::function<void(NMHDR*, LRESULT*)> handler) {
    notifies_[{id, code}] = std::move(handler);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    CWnd* child = NotifyingChild(m_hWnd, WM_NOTIFY, 0, lParam);
    if (child && child->OnChildNotify(WM_NOTIFY, 0, lParam, result)) return TRUE;
    auto found = notifies_.find({static_cast<UINT>(header->idFrom), header->code});
    if (found == notifies_.end()) return FALSE;
    *result = 0;
    auto handler = found->second;
    handler(header, result);
    return TRUE;
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }
int CWnd::OnCreate(CREATESTRUCT* cs) {
    return static_cast<int>(DefWindowProc(WM_CREATE, 0, reinterpret_cast<LPARAM>(cs)));
}
void CWnd::OnSize(UINT type, int cx, int cy) { DefWindowProc(WM_SIZE, type, MAKELPARAM(cx, cy)); }
void CWnd::OnDestroy() { DefWindowProc(WM_DESTROY, 0, 0); }
void CWnd::OnClose() { DefWindowProc(WM_CLOSE, 0, 0); }
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL AfxPreTranslateMessage(MSG* msg) {
    if (!msg) return FALSE;
    for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd)) {
        if (CWnd* wnd = CWnd::FromHandlePermanent(hwnd); wnd && wnd->PreTranslateMessage(msg)) return TRUE;
        if (!(::GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)) break;
    }
    return FALSE;
}

// ---- Command state of child controls -----------------------------------------------------------------

namespace {

class ControlCmdUI : public CCmdUI {
public:
    explicit ControlCmdUI(HWND control) : control_(control) {}
    void Enable(BOOL on) override {
        m_bEnableChanged = TRUE;
        // A control that has the focus keeps it only while enabled: move it on first.
        if (!on && ::GetFocus() == control_) ::SetFocus(::GetParent(control_));
        ::EnableWindow(control_, on);
    }
    void SetCheck(int check) override { ::SendMessageA(control_, BM_SETCHECK, static_cast<WPARAM>(check), 0); }
    void SetText(const char* text) override { ::SetWindowTextA(control_, text); }

private:
    HWND control_;
};

}  // namespace

void CWnd::UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler) {
    if (!m_hWnd) return;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const int id = ::GetDlgCtrlID(child);
        if (id <= 0 || id == IDOK || id == IDCANCEL) continue;
        ControlCmdUI ui(child);
        ui.m_nID = static_cast<UINT>(id);
        ui.m_pOther = FromHandle(child);
        ui.DoUpdate(target, disableIfNoHandler);
    }
}

// ---- Calls on the window -----------------------------------------------------------------------------

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}
void CWnd::DragAcceptFiles(BOOL accept) { ::DragAcceptFiles(m_hWnd, accept); }

BOOL CWnd::ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}
void CWnd::MoveWindow(const RECT& rect, BOOL repaint) {
    ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : 0, x, y, cx, cy, flags);
}
void CWnd::GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
void CWnd::GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }
void CWnd::ScreenToClient(RECT* rect) const { ::MapWindowPoints(0, m_hWnd, reinterpret_cast<POINT*>(rect), 2); }
void CWnd::ClientToScreen(RECT* rect) const { ::MapWindowPoints(m_hWnd, 0, reinterpret_cast<POINT*>(rect), 2); }
void CWnd::SetWindowText(const char* text) { ::SetWindowTextA(m_hWnd, text); }
void CWnd::GetWindowText(CString& text) const {
    const int length = ::GetWindowTextLengthA(m_hWnd);
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    const int got = ::GetWindowTextA(m_hWnd, buffer.data(), length + 1);
    text = CString(buffer.data(), got);
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
void CWnd::SetFont(CFont* font, BOOL redraw) {
    ::SendMessageA(m_hWnd, WM_SETFONT, font ? font->GetSafeHandle() : 0, redraw);
}
HMENU CWnd::GetMenu() const { return ::GetMenu(m_hWnd); }
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }

CFrameWnd* CWnd::GetParentFrame() const {
    for (HWND hwnd = m_hWnd ? ::GetParent(m_hWnd) : 0; hwnd; hwnd = ::GetParent(hwnd)) {
        CWnd* wnd = FromHandlePermanent(hwnd);
        if (wnd && wnd->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(wnd);
    }
    return nullptr;
}

CWnd* CWnd::GetTopLevelParent() const {
    HWND hwnd = m_hWnd;
    while (hwnd && (::GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)) hwnd = ::GetParent(hwnd);
    return FromHandle(hwnd);
}

int CWnd::MessageBox(const char* text, const char* caption, UINT type) {
    return ::MessageBoxA(m_hWnd, text, caption, type);
}

int AfxMessageBox(const char* text, UINT type) {
    CWinApp* app = AfxGetApp();
    CWnd* main = AfxGetMainWnd();
    const char* caption = app && !app->m_strAppName.IsEmpty() ? app->m_pszAppName : nullptr;
    return ::MessageBoxA(main ? main->m_hWnd : 0, text, caption, type);
}
