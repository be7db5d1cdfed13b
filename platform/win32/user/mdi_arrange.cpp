// Arrangements of MDI children, in the z-order of the client (the active child first):
// - tile: a maximized child is restored first; the children share the client area (above the row
//   of minimized ones) in lines: up to three children one line each, more in floor(sqrt(n)) lines
//   with the later lines taking the extra children. MDITILE_VERTICAL lines are columns side by
//   side, MDITILE_HORIZONTAL lines are rows one above the other.
// - cascade: the bottom child at the corner, each one above it one caption height lower and to the
//   right, all the same size (the area less the offsets, at least half of it; the offsets start
//   again at the corner when needed).
// - icons: minimized children, in creation order, in a row along the bottom edge from the left,
//   rows growing upwards.
#include "user/mdi_internal.h"

#include "user/window_internal.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kIconWidth = 160;
constexpr DWORD kCaptionStyles = WS_CAPTION | WS_THICKFRAME;

std::vector<HWND> childrenInZOrder(const win32::MdiClientState& s, bool iconic, bool skipDisabled) {
    std::vector<HWND> out;
    win32::Window* client = win32::WindowState().windows.get(s.client);
    if (!client) return out;
    for (HWND h : client->children) {
        if (std::find(s.children.begin(), s.children.end(), h) == s.children.end()) continue;
        if (!IsWindowVisible(h) || (IsIconic(h) != FALSE) != iconic) continue;
        if (skipDisabled && !IsWindowEnabled(h)) continue;
        out.push_back(h);
    }
    return out;
}

void restoreMaximized(win32::MdiClientState& s) {
    if (IsWindow(s.active) && IsZoomed(s.active)) {
        ShowWindow(s.active, SW_RESTORE);
        if (win32::MdiClientState* again = win32::MdiStateOf(s.client)) win32::MdiSyncMaximized(*again);
    }
}

// The client area less the rows that minimized children take.
RECT arrangeArea(const win32::MdiClientState& s) {
    RECT area;
    GetClientRect(s.client, &area);
    size_t icons = childrenInZOrder(s, true, false).size();
    if (icons > 0) {
        LONG perRow = std::max<LONG>(1, area.right / kIconWidth);
        LONG rows = (static_cast<LONG>(icons) + perRow - 1) / perRow;
        area.bottom = std::max(area.top, area.bottom - rows * win32::MdiIconSize().cy);
    }
    return area;
}

void place(HWND h, int x, int y, int cx, int cy) {
    SetWindowPos(h, 0, x, y, std::max(cx, 0), std::max(cy, 0), SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

namespace win32 {

SIZE MdiIconSize() {
    RECT in = NonClientInsets(kCaptionStyles, 0, false);
    return SIZE{kIconWidth, in.top + in.bottom};
}

RECT MdiMaximizedRect(HWND client, HWND child) {
    RECT area;
    GetClientRect(client, &area);
    DWORD style = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE)) & ~(WS_HSCROLL | WS_VSCROLL);
    DWORD exStyle = static_cast<DWORD>(GetWindowLongA(child, GWL_EXSTYLE));
    RECT in = NonClientInsets(style, exStyle, false);
    return RECT{area.left - in.left, area.top - in.top, area.right + in.right, area.bottom + in.bottom};
}

bool MdiTile(MdiClientState& s, UINT how) {
    HWND client = s.client;
    restoreMaximized(s);
    MdiClientState* now = MdiStateOf(client);
    if (!now) return false;
    std::vector<HWND> list = childrenInZOrder(*now, false, (how & MDITILE_SKIPDISABLED) != 0);
    if (list.empty()) return false;
    RECT area = arrangeArea(*now);
    const int n = static_cast<int>(list.size());
    const int lines = n <= 3 ? n : static_cast<int>(std::floor(std::sqrt(static_cast<double>(n))));
    const bool rows = (how & MDITILE_HORIZONTAL) != 0;
    const int across = rows ? area.bottom - area.top : area.right - area.left;  // shared by the lines
    const int along = rows ? area.right - area.left : area.bottom - area.top;   // shared within a line
    int next = 0;
    for (int line = 0; line < lines; ++line) {
        // Earlier lines take n / lines children; the last (n % lines) lines one more.
        int inLine = n / lines + (line >= lines - n % lines ? 1 : 0);
        int a0 = across * line / lines, a1 = across * (line + 1) / lines;
        for (int k = 0; k < inLine && next < n; ++k, ++next) {
            int b0 = along * k / inLine, b1 = along * (k + 1) / inLine;
            if (rows)
                place(list[static_cast<size_t>(next)], area.left + b0, area.top + a0, b1 - b0, a1 - a0);
            else
                place(list[static_cast<size_t>(next)], area.left + a0, area.top + b0, a1 - a0, b1 - b0);
        }
    }
    return true;
}

bool MdiCascade(MdiClientState& s, UINT how) {
    HWND client = s.client;
    restoreMaximized(s);
    MdiClientState* now = MdiStateOf(client);
    if (!now) return false;
    std::vector<HWND> list = childrenInZOrder(*now, false, (how & MDITILE_SKIPDISABLED) != 0);
    if (list.empty()) return false;
    std::reverse(list.begin(), list.end());  // the bottom child goes to the corner
    RECT area = arrangeArea(*now);
    const int w = area.right - area.left, h = area.bottom - area.top;
    const int step = NonClientInsets(kCaptionStyles, 0, false).top;
    int positions = static_cast<int>(list.size());
    while (positions > 1 && (w - (positions - 1) * step < w / 2 || h - (positions - 1) * step < h / 2)) --positions;
    const int cx = w - (positions - 1) * step, cy = h - (positions - 1) * step;
    for (size_t i = 0; i < list.size(); ++i) {
        int offset = static_cast<int>(i % static_cast<size_t>(positions)) * step;
        place(list[i], area.left + offset, area.top + offset, cx, cy);
    }
    return true;
}

void MdiArrangeIcons(MdiClientState& s) {
    // Creation order, so the icons keep their places when the z-order changes.
    std::vector<HWND> icons;
    for (HWND h : s.children)
        if (IsWindowVisible(h) && IsIconic(h)) icons.push_back(h);
    RECT area;
    GetClientRect(s.client, &area);
    SIZE icon = MdiIconSize();
    LONG perRow = std::max<LONG>(1, area.right / icon.cx);
    for (size_t i = 0; i < icons.size(); ++i) {
        LONG col = static_cast<LONG>(i) % perRow, row = static_cast<LONG>(i) / perRow;
        place(icons[i], col * icon.cx, area.bottom - (row + 1) * icon.cy, icon.cx, icon.cy);
    }
}

}  // namespace win32
