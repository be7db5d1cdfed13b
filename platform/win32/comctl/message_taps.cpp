// Message taps: a control that must see another window's messages (an up-down its buddy's arrow
// keys, a tooltip the mouse over a tool) replaces that window's procedure with one that offers each
// message to the taps first. The original procedure is put back when the window goes; a tap removed
// earlier just stops being asked (the procedure may have been replaced again since, so it stays).
#include "comctl/commctrl_bars_internal.h"

#include "platform/win32/test_reset.h"

#include <map>
#include <vector>

namespace win32 {

namespace {

struct Tap {
    HWND listener;
    MessageTap function;
};
struct Tapped {
    WNDPROC original = nullptr;
    std::vector<Tap> taps;
};

std::map<HWND, Tapped>& tapped() {
    static std::map<HWND, Tapped> map;
    return map;
}

const ResetRegistration kResetMessageTaps([] { tapped().clear(); }, ResetOrder::Resources);

LRESULT CALLBACK tapProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto it = tapped().find(hwnd);
    if (it == tapped().end()) return DefWindowProcA(hwnd, message, wParam, lParam);
    WNDPROC original = it->second.original;
    if (message == WM_NCDESTROY) {
        tapped().erase(it);
        if (reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC)) == tapProcedure)
            SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        return CallWindowProcA(original, hwnd, message, wParam, lParam);
    }
    // A tap may add or remove taps: ask a copy.
    std::vector<Tap> taps = it->second.taps;
    for (const Tap& tap : taps) {
        LRESULT result = 0;
        if (IsWindow(tap.listener) && tap.function(tap.listener, original, hwnd, message, wParam, lParam, &result))
            return result;
        if (!IsWindow(hwnd)) return 0;
    }
    return CallWindowProcA(original, hwnd, message, wParam, lParam);
}

}  // namespace

bool AddMessageTap(HWND target, HWND listener, MessageTap function) {
    if (!IsWindow(target) || !IsWindow(listener) || !function) return false;
    auto it = tapped().find(target);
    if (it == tapped().end()) {
        auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(target, GWLP_WNDPROC));
        if (!original) return false;
        it = tapped().emplace(target, Tapped{original, {}}).first;
        SetWindowLongPtrA(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(tapProcedure));
    }
    for (Tap& tap : it->second.taps)
        if (tap.listener == listener) {
            tap.function = function;
            return true;
        }
    it->second.taps.push_back(Tap{listener, function});
    return true;
}

void RemoveMessageTap(HWND target, HWND listener) {
    auto it = tapped().find(target);
    if (it == tapped().end()) return;
    std::vector<Tap>& taps = it->second.taps;
    for (auto t = taps.begin(); t != taps.end(); ++t)
        if (t->listener == listener) {
            taps.erase(t);
            break;
        }
    // Put the original back when nobody replaced the procedure since.
    if (taps.empty() && reinterpret_cast<WNDPROC>(GetWindowLongPtrA(target, GWLP_WNDPROC)) == tapProcedure) {
        SetWindowLongPtrA(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.original));
        tapped().erase(it);
    }
}

}  // namespace win32
