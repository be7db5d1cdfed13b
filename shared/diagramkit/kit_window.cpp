// The kit window procedure, class registration and creation, and scrolling by units.
#include "shared/diagramkit/kit_window.h"

#include "platform/win32/bytes.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>

namespace {

// Ties C++ objects to native windows and turns window messages into virtual calls. CreateKitWindow
// parks the object in library-wide state and calls CreateWindowExA; the procedure picks it up at
// WM_CREATE and stores its token in window long 0, where later messages find it. Scroll keys
// become scroll messages, then clamped positions, then pixels. WM_DESTROY cuts the tie before
// deleting the object, and the destructor cuts it before destroying the window, so neither path
// enters the other.
constexpr char kKitWindowTitle[] = "aaaaaaaaaa";
constexpr int kKitWindowBytes = 16;

// Library-wide: the default class name and the object whose window is being created.
struct KitLibraryState {
    char defaultClassName[64] = "";
    // WM_CREATE arrives inside CreateWindowExA, so the object waits here to be found. It stays set
    // afterwards, until the next creation or its own destruction.
    CKitWindow* beingCreated = nullptr;
};

KitLibraryState& KitState() {
    static KitLibraryState state;
    return state;
}

// The eight keys that scroll, as the scroll message and code they become.
struct ScrollKey {
    WPARAM key;
    UINT message;
    int code;
};
// Home and End move sideways by one page; they do not jump to an end of the range.
constexpr ScrollKey kScrollKeys[] = {
    {VK_PRIOR, WM_VSCROLL, SB_PAGEUP},   {VK_NEXT, WM_VSCROLL, SB_PAGEDOWN}, {VK_END, WM_HSCROLL, SB_PAGERIGHT},
    {VK_HOME, WM_HSCROLL, SB_PAGELEFT},  {VK_LEFT, WM_HSCROLL, SB_LINELEFT}, {VK_UP, WM_VSCROLL, SB_LINEUP},
    {VK_RIGHT, WM_HSCROLL, SB_LINERIGHT}, {VK_DOWN, WM_VSCROLL, SB_LINEDOWN},
};

// Thumb position, thumb tracking and end of scroll leave the position where it is.
void ScrollByCode(CKitScroller* s, UINT message, int code) {
    const bool horizontal = message == WM_HSCROLL;
    int32_t position = horizontal ? s->horizontalPosition : s->verticalPosition;
    const int32_t line = horizontal ? s->horizontalLine : s->verticalLine;
    const int32_t page = horizontal ? s->horizontalPage : s->verticalPage;
    const int32_t maximum = horizontal ? s->horizontalMaximum : s->verticalMaximum;
    // The left and right codes equal the up and down ones (SB_LINELEFT is SB_LINEUP), so one
    // switch serves both directions.
    switch (code) {
    case SB_LINEUP: position -= line; break;
    case SB_LINEDOWN: position += line; break;
    case SB_PAGEUP: position -= page; break;
    case SB_PAGEDOWN: position += page; break;
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = maximum; break;
    default: break;
    }
    int32_t h = horizontal ? position : s->horizontalPosition;
    int32_t v = horizontal ? s->verticalPosition : position;
    // ScrollTo expects positions in range: from 998 of 1000 a page of 5 gives 1003 and ends at
    // 1000; from 3 a page back gives -2 and ends at 0. The inner max keeps the upper bound from
    // falling below 0, which std::clamp does not allow.
    h = std::clamp(h, 0, std::max(s->horizontalMaximum, 0));
    v = std::clamp(v, 0, std::max(s->verticalMaximum, 0));
    s->ScrollTo(h, v);
}

}  // namespace

void SetKitDefaultClassName(const char* name) {
    char* target = KitState().defaultClassName;
    const size_t room = sizeof KitState().defaultClassName;
    // Copies at most 63 characters; strncpy writes no terminator when it cuts a longer name, so
    // the last byte is set by hand.
    std::strncpy(target, name != nullptr ? name : "", room - 1);
    target[room - 1] = 0;
}

const char* KitDefaultClassName() { return KitState().defaultClassName; }

CKitWindow* KitWindowObject(HWND window) {
    return static_cast<CKitWindow*>(ResolveAddressToken(static_cast<DWORD>(GetWindowLongA(window, 0))));
}

CKitWindow::CKitWindow(CKitWindow* parent, HINSTANCE instance) : parentObject(parent), instance(instance) {}

CKitWindow::~CKitWindow() {
    // A later WM_CREATE would otherwise write a token into a deleted object.
    if (KitState().beingCreated == this) KitState().beingCreated = nullptr;
    if (token_ != 0) {
        // Deleted while its window lives: the window goes without calling back into this object.
        if (IsWindow(window) && static_cast<DWORD>(GetWindowLongA(window, 0)) == token_) SetWindowLongA(window, 0, 0);
        ReleaseAddressToken(token_);
        token_ = 0;
        // Long 0 is already cleared, so the WM_DESTROY sent here finds no object; otherwise the
        // procedure would delete this one a second time.
        if (IsWindow(window)) DestroyWindow(window);
    }
    delete scroller;
}

bool CKitWindow::CreateKitWindowInViewChild(HWND child) {
    // A byte offset: the 4-byte handle fills bytes 5 to 8, so the record must hold at least 9.
    constexpr size_t kChildContentWindow = 5;
    RECT client{};
    GetClientRect(child, &client);
    x = 0;
    y = 0;
    width = client.right;
    height = client.bottom;
    parentWindow = child;
    // The qualified call skips any override. The object must have no parent object, or that
    // object's window would replace child as the parent.
    CKitWindow::CreateKitWindow();
    if (window == 0) return false;
    if (HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(child, 0))) {
        if (GlobalSize(record) >= kChildContentWindow + 4)
            if (auto* r = static_cast<uint8_t*>(GlobalLock(record))) {
                bytes::store_u32(r, kChildContentWindow, static_cast<uint32_t>(window));
                GlobalUnlock(record);
            }
    }
    // This changes the class, not just this window: its other windows lose the styles too,
    // CS_DBLCLKS included, so double clicks no longer arrive as such.
    SetClassLongPtrA(window, GCL_STYLE, 0);
    return true;
}

// Returns 0 whether or not a window was made; callers must look at the window field.
int32_t CKitWindow::CreateKitWindow() {
    if (parentObject != nullptr) parentWindow = parentObject->window;
    if (parentWindow == 0) return 0;
    instance = static_cast<HINSTANCE>(GetWindowLongA(parentWindow, GWL_HINSTANCE));
    const char* className = KitClassName();
    if (className == nullptr) className = KitDefaultClassName();
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = KitWindowProc;
    wc.cbWndExtra = kKitWindowBytes;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszMenuName = "";
    wc.lpszClassName = className;
    RegisterClassA(&wc);  // already registered: the class stays as it is
    KitState().beingCreated = this;
    // The window field stays 0 until this returns, although WM_CREATE and WM_SIZE have reached the
    // object by then; OnSize relies on that.
    window = CreateWindowExA(0, className, kKitWindowTitle, style, x, y, width, height, parentWindow, 0, instance,
                             this);
    if (window != 0 && scroller != nullptr) {
        // Ranges count scroll units, not pixels. A zero maximum is skipped because an empty range
        // would hide the bar.
        if (scroller->horizontalMaximum != 0) SetScrollRange(window, SB_HORZ, 0, scroller->horizontalMaximum, TRUE);
        if (scroller->verticalMaximum != 0) SetScrollRange(window, SB_VERT, 0, scroller->verticalMaximum, TRUE);
    }
    return 0;
}

LRESULT CKitWindow::OnAfterDestroy(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }
LRESULT CKitWindow::OnDestroy(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }
// What the mouse handlers return is the window's answer; the results of OnDestroy, OnSize and
// OnKeyDown are dropped by the procedure.
LRESULT CKitWindow::OnLButtonUp(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }
LRESULT CKitWindow::OnLButtonDown(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }
LRESULT CKitWindow::OnMouseMove(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }
LRESULT CKitWindow::OnLButtonDblClk(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }
LRESULT CKitWindow::OnRButtonDown(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }
LRESULT CKitWindow::OnKeyDown(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }
LRESULT CKitWindow::OnPrivateMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }
void CKitWindow::Paint(HDC, PAINTSTRUCT) {}

LRESULT CKitWindow::OnSize(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (window == 0) {
        width = LOWORD(lp);
        height = HIWORD(lp);
    }
    return DefWindowProcA(w, m, wp, lp);
}

void CKitScroller::ScrollTo(int32_t horizontal, int32_t vertical) {
    if (horizontal == horizontalPosition && vertical == verticalPosition) return;
    // Old minus new, so the picture moves against the scroll: with 80-pixel units, going from 3 to
    // 5 gives -160 and shifts the content left.
    const int32_t dx = (horizontalPosition - horizontal) * horizontalUnit;
    const int32_t dy = (verticalPosition - vertical) * verticalUnit;
    // Stored before the window test, so a scroller without a window keeps its position, and before
    // ScrollWindow, so the repaint of the uncovered strip sees the new values.
    horizontalPosition = horizontal;
    verticalPosition = vertical;
    if (owner == nullptr || owner->window == 0) return;
    SetScrollPos(owner->window, SB_HORZ, horizontal, TRUE);
    SetScrollPos(owner->window, SB_VERT, vertical, TRUE);
    ScrollWindow(owner->window, dx, dy, nullptr, nullptr);
}

void MoveKitWindow(CKitWindow* object, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (object == nullptr || object->window == 0) return;
    SetWindowPos(object->window, 0, x, y, width, height, SWP_NOZORDER);
}

LRESULT CALLBACK KitWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        CKitWindow* object = KitState().beingCreated;
        // Since beingCreated outlives the creation, the token test keeps another window of the
        // class from taking over an object that already has one.
        if (object != nullptr && object->token_ == 0) {
            object->token_ = MakeAddressToken(object);
            SetWindowLongA(window, 0, static_cast<LONG>(object->token_));
        }
        return 0;
    }
    CKitWindow* object = KitWindowObject(window);
    if (object == nullptr) {
        if (message >= kit_msg::FirstPrivate && message <= kit_msg::LastPrivate) return 0;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (message >= kit_msg::FirstPrivate && message <= kit_msg::LastPrivate)
        return object->OnPrivateMessage(window, message, wParam, lParam);
    switch (message) {
    case WM_DESTROY: {
        object->OnDestroy(window, message, wParam, lParam);
        // From here on messages such as WM_NCDESTROY find no object. With token_ at 0 the
        // destructor skips its own DestroyWindow, and the nulled scroller is not deleted twice.
        // After the delete only the parameters may be used.
        SetWindowLongA(window, 0, 0);
        ReleaseAddressToken(object->token_);
        object->token_ = 0;
        object->OnAfterDestroy(window, message, wParam, lParam);
        delete object->scroller;
        object->scroller = nullptr;
        delete object;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_SIZE:
        object->OnSize(window, message, wParam, lParam);
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_PAINT: {
        // BeginPaint validates the update region even if Paint draws nothing; without it Windows
        // would keep sending WM_PAINT.
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window, &paint);
        object->Paint(dc, paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_KEYDOWN: {
        const ScrollKey* key = std::find_if(std::begin(kScrollKeys), std::end(kScrollKeys),
                                            [wParam](const ScrollKey& k) { return k.key == wParam; });
        // The sent message comes back through this procedure into ScrollByCode, so keys and scroll
        // bars share one path.
        if (key != std::end(kScrollKeys)) SendMessageA(window, key->message, static_cast<WPARAM>(key->code), 0);
        else object->OnKeyDown(window, message, wParam, lParam);
        return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (object->scroller != nullptr) ScrollByCode(object->scroller, message, LOWORD(wParam));
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_MOUSEMOVE: return object->OnMouseMove(window, message, wParam, lParam);
    case WM_LBUTTONDOWN: return object->OnLButtonDown(window, message, wParam, lParam);
    case WM_LBUTTONUP: return object->OnLButtonUp(window, message, wParam, lParam);
    case WM_LBUTTONDBLCLK: return object->OnLButtonDblClk(window, message, wParam, lParam);
    case WM_RBUTTONDOWN: return object->OnRButtonDown(window, message, wParam, lParam);
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}
