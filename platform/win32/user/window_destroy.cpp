// DestroyWindow and the order of destruction: owned windows first, then focus, activation and
// capture leave the dying tree, WM_DESTROY goes parent before children, and WM_NCDESTROY children
// before parent as each record is freed with everything other modules keep for it. Also the test
// reset that destroys every window and drops the classes.
#include "user/window_internal.h"

#include "platform/win32/test_reset.h"

namespace win32 {

void SendDestroyTree(HWND hwnd) {
    Window* w = WindowState().windows.get(hwnd);
    if (!w) return;
    w->destroying = true;
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    w = WindowState().windows.get(hwnd);
    if (!w) return;
    std::vector<HWND> children = w->children;
    for (HWND child : children) SendDestroyTree(child);
}

void FreeWindowTree(HWND hwnd) {
    Window* w = WindowState().windows.get(hwnd);
    if (!w) return;
    std::vector<HWND> children = w->children;
    for (HWND child : children) FreeWindowTree(child);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    w = WindowState().windows.get(hwnd);
    if (!w) return;
    auto& s = WindowState();
    if (s.focus == hwnd) s.focus = 0;
    if (s.capture == hwnd) s.capture = 0;
    if (s.active == hwnd) s.active = 0;
    ForgetWindowTimers(hwnd);
    ForgetWindowMessages(hwnd);
    if (!(w->style & WS_CHILD)) ForgetWindowMenu(hwnd);
    ForgetWindowUiState(hwnd);  // scroll bars, caret, MDI bookkeeping
    ForgetWindowPainting(hwnd);  // surface, update region, DCs
    if (auto* p = CurrentPresentation()) p->windowDestroyed(hwnd);
    UnlinkWindow(*w);
    if (w->cls) --w->cls->windows;
    s.windows.remove(hwnd);
}

}  // namespace win32

using namespace win32;

namespace {

void resetWindows() {
    auto& s = WindowState();
    std::vector<HWND> all = s.topLevel;
    for (HWND h : all) DestroyWindow(h);
    s.classes.clear();
    s.moduleClasses.clear();
    s.windows.clear();
    s.topLevel.clear();
    s.desktop = s.focus = s.active = s.capture = 0;
    s.nextAtom = 0xC000;
    s.registeredMessages.clear();
    s.nextRegisteredMessage = 0xC000;
}

const win32::ResetRegistration kResetWindowManager(resetWindows, win32::ResetOrder::Windows);

}  // namespace

BOOL DestroyWindow(HWND hwnd) {
    Window* w = FindWindowRecord(hwnd);
    if (!w || hwnd == WindowState().desktop) return FALSE;
    if (w->destroying) return TRUE;
    // An MDI child leaves its client's list first, so the next child is active before it goes.
    if (w->exStyle & WS_EX_MDICHILD) {
        MdiChildDestroying(hwnd);
        w = WindowState().windows.get(hwnd);
        if (!w || w->destroying) return TRUE;
    }
    if (w->style & WS_VISIBLE) ShowWindow(hwnd, SW_HIDE);

    // Owned windows go before their owner.
    std::vector<HWND> owned;
    for (HWND top : WindowState().topLevel) {
        Window* o = WindowState().windows.get(top);
        if (o && o->owner == hwnd) owned.push_back(top);
    }
    for (HWND o : owned) DestroyWindow(o);

    if (!IsWindow(hwnd)) return TRUE;
    SendParentNotify(hwnd, WM_DESTROY);
    if (!IsWindow(hwnd)) return TRUE;

    // Focus and activation leave the dying tree before it hears WM_DESTROY.
    auto& s = WindowState();
    if (s.focus && IsDescendantOrSelf(hwnd, s.focus)) SetFocus(0);
    if (s.active == hwnd) {
        Window* me = s.windows.get(hwnd);
        HWND next = me ? me->owner : 0;
        if (next && IsWindow(next))
            SetActiveWindow(next);
        else
            s.active = 0;
    }
    if (s.capture && IsDescendantOrSelf(hwnd, s.capture)) ReleaseCapture();

    SendDestroyTree(hwnd);
    FreeWindowTree(hwnd);
    return TRUE;
}
