#include "platform/testing/dialog_layout.h"

#include "platform/win32/controls.h"
#include "platform/win32/test_render.h"
#include "platform/win32/window.h"

#include <strings.h>

namespace {

struct PlacedControl {
    HWND hwnd = 0;
    RECT rect{};  // in the dialog's client area
    std::string kind;
    DWORD style = 0;
    std::string text;
};

std::string KindOf(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string TextOf(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::vector<PlacedControl> ShownControls(HWND dialog) {
    std::vector<PlacedControl> controls;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c)) continue;
        PlacedControl p;
        p.hwnd = c;
        GetWindowRect(c, &p.rect);
        MapWindowPoints(0, dialog, reinterpret_cast<POINT*>(&p.rect), 2);
        p.kind = KindOf(c);
        p.style = static_cast<DWORD>(GetWindowLongA(c, GWL_STYLE));
        p.text = TextOf(c);
        controls.push_back(p);
    }
    return controls;
}

bool IsGroupBox(const PlacedControl& c) {
    return strcasecmp(c.kind.c_str(), "Button") == 0 && (c.style & BS_TYPEMASK) == BS_GROUPBOX;
}

bool IsTextStatic(const PlacedControl& c) {
    if (strcasecmp(c.kind.c_str(), "Static") != 0) return false;
    const DWORD type = c.style & SS_TYPEMASK;
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
}

// The room a control gives its text beside what it draws itself: a check box or radio button its
// box and the gap after it, a group box the line on both sides of its caption, a push button its edges.
int RoomBesideText(const PlacedControl& c) {
    if (IsGroupBox(c)) return 12;
    switch (c.style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON: return 4;
    default: return 20;
    }
}

}  // namespace

std::vector<std::string> DialogLayoutFaults(HWND dialog) {
    std::vector<std::string> faults;
    const std::vector<PlacedControl> controls = ShownControls(dialog);
    for (const PlacedControl& c : controls) {
        if (c.text.empty()) continue;
        const int width = c.rect.right - c.rect.left, height = c.rect.bottom - c.rect.top;
        SIZE line{};
        if (!MeasureControlTextForTests(c.hwnd, 0, &line)) {
            faults.push_back("\"" + c.text + "\" cannot be measured");
            continue;
        }
        if (strcasecmp(c.kind.c_str(), "Button") == 0) {
            if (line.cx + RoomBesideText(c) > width)
                faults.push_back("\"" + c.text + "\" needs " + std::to_string(line.cx + RoomBesideText(c)) +
                                 " pixels, its button has " + std::to_string(width));
        } else if (IsTextStatic(c)) {
            const bool wraps = (c.style & SS_TYPEMASK) != SS_LEFTNOWORDWRAP && (c.style & SS_TYPEMASK) != SS_SIMPLE;
            if (line.cx <= width) continue;
            SIZE wrapped = line;
            if (wraps) MeasureControlTextForTests(c.hwnd, width, &wrapped);
            if (!wraps || wrapped.cy > height)
                faults.push_back("\"" + c.text + "\" needs " + std::to_string(line.cx) + " by " +
                                 std::to_string(wrapped.cy) + " pixels, its text has " + std::to_string(width) +
                                 " by " + std::to_string(height));
        }
    }
    for (size_t a = 0; a < controls.size(); ++a)
        for (size_t b = a + 1; b < controls.size(); ++b) {
            if (IsGroupBox(controls[a]) || IsGroupBox(controls[b])) continue;
            RECT common;
            if (IntersectRect(&common, &controls[a].rect, &controls[b].rect))
                faults.push_back(controls[a].kind + " \"" + controls[a].text + "\" and " + controls[b].kind + " \"" +
                                 controls[b].text + "\" overlap");
        }
    return faults;
}
