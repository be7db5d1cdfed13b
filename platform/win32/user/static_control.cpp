// The "Static" class: texts (aligned, with or without '&' prefixes), frames and rectangles, icons and
// bitmaps. It keeps its picture handle; with SS_NOTIFY it reports clicks and enabling to its parent.
#include "platform/win32/dialog.h"
#include "platform/win32/icons.h"
#include "user/control_internal.h"

namespace win32 {

namespace {

// Implements the static control around one picture handle and its type, attached to the window at
// WM_NCCREATE. STM_SETIMAGE, STM_SETICON and the icon named by an SS_ICON control's text all end
// in setImage, which stores the picture and has the control redrawn. Clicks and enabling go to the
// parent as STN_* codes if the style has SS_NOTIFY; clicks come in as mouse messages or through
// StaticUserClicked.
struct StaticState : ControlState {
    HANDLE image = 0;
    WPARAM imageType = 0;
};

// The type under which STM_SETICON and named icons are stored, so STM_GETIMAGE asked for this type
// finds them too.
constexpr WPARAM kImageIcon = 1;

LRESULT setImage(HWND hwnd, WPARAM type, HANDLE image) {
    auto* s = StateAs<StaticState>(hwnd);
    if (!s) return 0;
    // The old handle is returned only if it has the type being set; replacing a bitmap with an
    // icon returns 0. The replaced picture is not destroyed here.
    HANDLE old = s->imageType == type ? s->image : 0;
    s->image = image;
    s->imageType = type;
    NativeControlChanged(hwnd);
    return old;
}

bool notifies(HWND hwnd) { return (StyleOf(hwnd) & SS_NOTIFY) != 0; }

// ---- icons: an SS_ICON control shows the icon its text names, from the module that made it ----
void loadNamedIcon(HWND hwnd) {
    char name[256];
    // Without a text there is no icon to look for, and the control stays empty.
    if (GetWindowTextA(hwnd, name, sizeof name) <= 0) return;
    auto instance = static_cast<HINSTANCE>(GetWindowLongA(hwnd, GWL_HINSTANCE));
    HICON icon = LoadIconA(instance, name);
    // A name the module does not have is tried among the system icons, which instance 0 selects.
    // If that fails too, the current picture stays.
    if (!icon && instance) icon = LoadIconA(0, name);
    if (icon) setImage(hwnd, kImageIcon, icon);
}

LRESULT CALLBACK staticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Must come before the common handling, which may consume WM_ENABLE and return.
    if (message == WM_ENABLE && notifies(hwnd)) NotifyParent(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
    LRESULT common;
    if (HandleCommonControlMessage(hwnd, message, wParam, lParam, &common)) return common;
    // Null until WM_NCCREATE has attached the state, which is why the two picture getters test it.
    auto* s = StateAs<StaticState>(hwnd);
    switch (message) {
    case WM_NCCREATE:
        AttachControlState(hwnd, new StaticState);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_CREATE:
        // Loading waits for WM_CREATE because setImage does nothing until the state is attached.
        if ((StyleOf(hwnd) & SS_TYPEMASK) == SS_ICON) loadNamedIcon(hwnd);  // icons
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_NCDESTROY: DeleteControlState(hwnd); return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_SETTEXT: {
        // The default handling stores the text first, so the redraw requested next shows the new
        // one.
        LRESULT r = DefWindowProcA(hwnd, message, wParam, lParam);
        NativeControlChanged(hwnd);
        return r;
    }
    case STM_SETIMAGE: return setImage(hwnd, wParam, static_cast<HANDLE>(lParam));
    case STM_GETIMAGE: return s && s->imageType == wParam ? s->image : 0;
    case STM_SETICON: return setImage(hwnd, kImageIcon, static_cast<HANDLE>(wParam));
    case STM_GETICON: return s && s->imageType == kImageIcon ? s->image : 0;
    case WM_LBUTTONDOWN:
        if (notifies(hwnd)) NotifyParent(hwnd, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (notifies(hwnd)) NotifyParent(hwnd, STN_DBLCLK);
        return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

WNDPROC StaticProcedure() { return staticProc; }

void StaticUserClicked(HWND hwnd, bool doubleClick) {
    // The mouse cases in staticProc do not look at the enabled state; this entry does, and it also
    // ignores a window that is already gone.
    if (IsWindow(hwnd) && IsWindowEnabled(hwnd) && notifies(hwnd))
        NotifyParent(hwnd, doubleClick ? STN_DBLCLK : STN_CLICKED);
}

}  // namespace win32
