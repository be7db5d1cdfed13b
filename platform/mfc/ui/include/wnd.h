// The window objects of the libraries: command targets with their command and update-handler tables,
// CWnd over a window of the win32 layer (created, attached or subclassed), the paint objects, and the
// few control wrappers the libraries use.
//
// Handlers are registered by the object itself (usually in its constructor) instead of static
// message maps: MapCommand(id, ...) for WM_COMMAND with notification 0 (menus, accelerators, tool-bar
// buttons, button clicks), MapControlNotify(id, code, ...) for other control notifications, and
// MapUpdateCommandUI(id, ...) for the enable / check state of menu items and bar buttons. Any other
// message is handled by overriding WindowProc or one of the On... members below.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/mfc/cstring.h"
#include "platform/mfc/object.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/notify.h"
#include "platform/win32/window.h"

#include <functional>
#include <map>
#include <vector>

// ---- Small geometry values -----------------------------------------------------------------------------
struct CPoint : POINT {
    CPoint() : POINT{0, 0} {}
    CPoint(int x0, int y0) : POINT{x0, y0} {}
    CPoint(POINT p) : POINT(p) {}  // NOLINT: implicit, as a POINT is one
};
struct CSize : SIZE {
    CSize() : SIZE{0, 0} {}
    CSize(int cx0, int cy0) : SIZE{cx0, cy0} {}
    friend bool operator==(const CSize& a, const CSize& b) { return a.cx == b.cx && a.cy == b.cy; }
};
struct CRect : RECT {
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}  // NOLINT: implicit, as a RECT is one
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    friend bool operator==(const CRect& a, const CRect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    operator RECT*() { return this; }              // NOLINT: implicit, as callers rely on
    operator const RECT*() const { return this; }  // NOLINT
};

class CCmdTarget;
class CWnd;

// Command codes of OnCmdMsg besides the control notifications.
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;

// Asked of OnCmdMsg to learn who would handle a command, without running the handler.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget = nullptr;
};

// The enable / check / text state of one command's user-interface item, passed to update handlers.
// The base form works on a menu item (m_pMenu, m_nIndex); bars derive their own.
class CCmdUI {
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;
    HMENU m_pMenu = 0;
    CWnd* m_pOther = nullptr;  // the bar whose item this is, else null
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);  // 0 clear, 1 checked, 2 indeterminate
    virtual void SetRadio(BOOL on = TRUE) { SetCheck(on ? 1 : 0); }
    virtual void SetText(const char* text);
    void ContinueRouting() { m_bContinueRouting = TRUE; }
    // Runs the update handler found along the target's routing. Without one, the item is disabled
    // when `disableIfNoHandler` is set and no command handler either is found.
    void DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Runs (or with `info` only finds) the handler of a command: code CN_COMMAND or a control
    // notification with `extra` null, CN_UPDATE_COMMAND_UI with `extra` the CCmdUI. TRUE when handled.
    // Derived classes override it to route the command on to other targets.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info);

    void MapCommand(UINT id, std::function<void()> handler);
    void MapCommandRange(UINT first, UINT last, std::function<void(UINT id)> handler);
    void MapControlNotify(UINT id, int code, std::function<void()> handler);
    void MapUpdateCommandUI(UINT id, std::function<void(CCmdUI*)> handler);
    void MapUpdateCommandUIRange(UINT first, UINT last, std::function<void(CCmdUI*)> handler);

private:
    struct CommandEntry {
        UINT first;
        UINT last;
        int code;
        std::function<void(UINT)> command;
        std::function<void(CCmdUI*)> update;
    };
    std::vector<CommandEntry> commands_;
};

// ---- Paint objects -------------------------------------------------------------------------------------
class CGdiObject : public CObject {
public:
    HGDIOBJ m_hObject = 0;
    CGdiObject() = default;
    ~CGdiObject() override { DeleteObject(); }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    BOOL DeleteObject();
};
class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);
};
class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color);
};
class CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONTA* font);
    // The size in tenths of a point, for the screen.
    BOOL CreatePointFont(int pointSizeTenths, const char* faceName);
};

// A device context: owns nothing unless made by a derived class (CPaintDC, CClientDC).
class CDC : public CObject {
public:
    HDC m_hDC = 0;
    CDC() = default;
    explicit CDC(HDC dc) : m_hDC(dc) {}
    HDC GetSafeHdc() const { return m_hDC; }
    // Gives the previous object's handle.
    HGDIOBJ SelectObject(CGdiObject* object);
    HGDIOBJ SelectObject(HGDIOBJ object);
    COLORREF SetTextColor(COLORREF color);
    COLORREF SetBkColor(COLORREF color);
    int SetBkMode(int mode);
    BOOL MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL TextOut(int x, int y, const char* text, int length = -1);
    void FillSolidRect(const RECT& rect, COLORREF color);
    int DrawText(const char* text, RECT* rect, UINT format);
};
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};

private:
    HWND hwnd_;
};
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

private:
    HWND hwnd_;
};

// ---- Windows -------------------------------------------------------------------------------------------
// The window class the objects create their windows with when none is named.
inline constexpr const char* AFX_WND_CLASS = "ProcyraMfcWnd";

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    HWND m_hWnd = 0;

    CWnd() = default;
    // Destroys a window the object still holds (one it created or subclassed).
    ~CWnd() override;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return GetSafeHwnd(); }  // NOLINT: implicit, as callers rely on
    // The object of a window: the one attached to it, else a temporary object that lives until the
    // next idle time (AfxDeleteTempMap); null for no window.
    static CWnd* FromHandle(HWND hwnd);
    // Only an attached object; null otherwise.
    static CWnd* FromHandlePermanent(HWND hwnd);

    BOOL Attach(HWND hwnd);
    HWND Detach();
    // Routes the window's messages through this object (the previous procedure becomes the default).
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // Creation: with className null the object's own class (AFX_WND_CLASS). A window of another
    // class is subclassed once made, so its WM_CREATE does not reach the object. Not virtual: the
    // kinds of window have Creates of their own arguments, which hide this one.
    BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, void* context = nullptr);
    BOOL CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU idOrMenu, void* param = nullptr);
    // A control of a registered in-process class as a child window, driven through its dispatch
    // interface (GetControlUnknown). FALSE when the class is unknown or makes no window.
    BOOL CreateControl(REFCLSID clsid, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                       UINT id);
    IUnknown* GetControlUnknown() const { return control_; }
    virtual BOOL DestroyWindow();

    // The procedure of every window with an object: WindowProc, then on WM_NCDESTROY the object is
    // detached and PostNcDestroy runs.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Handles the messages the class answers; FALSE sends the message to DefWindowProc.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // A look at a message taken from the queue before it is dispatched; TRUE consumes it. The window
    // of the message is asked first, then the windows above it (AfxPreTranslateMessage).
    virtual BOOL PreTranslateMessage(MSG* msg);
    // After the window is gone; objects made on the heap by the framework delete themselves here.
    virtual void PostNcDestroy() {}

    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A handler of WM_NOTIFY from the child `id` with that code; it sets the message's result.
    void MapNotify(UINT id, UINT code, std::function<void(NMHDR*, LRESULT*)> handler);
    // A notification of this control sent to its parent (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM,
    // WM_MEASUREITEM), offered to the control's object first; TRUE handles it.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual int OnCreate(CREATESTRUCT* cs);
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnDestroy();
    virtual void OnClose();

    // Updates the state of the child controls that carry command ids through `target`'s routing.
    void UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler);

    // The calls on the window.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL ShowWindow(int command);
    // Files dropped from the desktop's file manager reach the window as WM_DROPFILES.
    void DragAcceptFiles(BOOL accept = TRUE);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT& rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void GetClientRect(RECT* rect) const;
    void GetWindowRect(RECT* rect) const;
    void ScreenToClient(RECT* rect) const;
    void ClientToScreen(RECT* rect) const;
    void SetWindowText(const char* text);
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    void Invalidate(BOOL erase = TRUE);
    void UpdateWindow();
    CWnd* GetParent() const;
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    CWnd* SetFocus();
    void SetFont(CFont* font, BOOL redraw = TRUE);
    HMENU GetMenu() const;
    // The top-level frame window around this one (null when none is a frame).
    class CFrameWnd* GetParentFrame() const;
    CWnd* GetTopLevelParent() const;
    DWORD GetStyle() const;
    int MessageBox(const char* text, const char* caption = nullptr, UINT type = 0);

protected:
    WNDPROC superProc_ = nullptr;  // the procedure a subclassed window had
    bool ownsWindow_ = false;
    IUnknown* control_ = nullptr;
    std::map<std::pair<UINT, UINT>, std::function<void(NMHDR*, LRESULT*)>> notifies_;
    friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend struct MfcUiAccess;
};

LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The instance whose resources (dialog templates, menus, strings) the framework loads: the program's
// own unless a library set its own.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE instance);
HINSTANCE AfxGetInstanceHandle();
// Deletes the temporary objects FromHandle gave out.
void AfxDeleteTempMap();
// Passes a message taken from the queue to PreTranslateMessage of its window and of the windows above it.
BOOL AfxPreTranslateMessage(MSG* msg);
// Shows a message box owned by the main window.
int AfxMessageBox(const char* text, UINT type = 0);
// For tests: forgets every window object, temporary or attached (their windows stay), the application
// and the resource instance.
void AfxMfcUiTestReset();

// ---- Control wrappers ----------------------------------------------------------------------------------
class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(const char* text, BOOL canUndo = FALSE);
    void SetLimitText(UINT max);
    void SetReadOnly(BOOL readOnly = TRUE);
};

// Owner-drawn lists override DrawItem and MeasureItem; the parent's WM_DRAWITEM and WM_MEASUREITEM
// reach them.
class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    int AddString(const char* text);
    int InsertString(int index, const char* text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    void GetLBText(int index, CString& text) const;
    int FindStringExact(int startAfter, const char* text) const;
    virtual void DrawItem(DRAWITEMSTRUCT* item);
    virtual void MeasureItem(MEASUREITEMSTRUCT* item);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    void SetRange(short lower, short upper);
    void GetRange(int& lower, int& upper) const;
    int SetPos(int pos);
    int GetPos() const;
    int SetStep(int step);
    int StepIt();
};
