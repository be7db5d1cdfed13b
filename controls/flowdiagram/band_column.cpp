// The band-title column that the frame paints at the left of the view while bands are on: etched
// lines at each band's bottom, the band names in the band font, and a divider at its right edge that
// the user drags to make the column wider or narrower (never below 10).
#include "controls/flowdiagram/diagram_frame.h"

#include "controls/flowdiagram/flow_control.h"
#include "controls/flowdiagram/main_view.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

// Paints the band column from the template's band settings and lets its divider be dragged.
// Painting stacks the bands downward from the column's top, each as many grid rows high as its
// setting says, and keeps their spans so that a second pass in finer units can fit the names. The
// mouse handlers share m_dividerState: 0 is idle, 1 pressed and 2 dragging. A release after
// dragging stores the new width and lays the frame out again.
void DrawEtchedLine(HDC dc, POINT from, POINT to) {
    HPEN black = CreatePen(PS_SOLID, 1, 0x000000);
    HGDIOBJ old = SelectObject(dc, black);
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
    // The highlight goes one pixel right of a vertical line or one pixel below any other, which
    // gives the sunken look.
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DHILIGHT));
    SelectObject(dc, light);
    const bool vertical = from.x == to.x;
    const int dx = vertical ? 1 : 0, dy = vertical ? 0 : 1;
    MoveToEx(dc, from.x + dx, from.y + dy, nullptr);
    LineTo(dc, to.x + dx, to.y + dy);
    SelectObject(dc, old);
    DeleteObject(light);
    DeleteObject(black);
}

// Rulers are painted before the width test, so they appear even with bands off. Each early return
// still has to call EndPaint.
void CFrame::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    if (!Control() || !m_view || !m_template) {
        EndPaint(m_hWnd, &ps);
        return;
    }
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetMapMode(dc, MM_ANISOTROPIC);
    if (m_rulers) m_rulers->Paint(dc);
    records::RecordSpan bands = m_template->Bands();
    const int width = BandColumnWidth();
    if (width <= 0) {
        EndPaint(m_hWnd, &ps);
        return;
    }
    CRect view;
    m_view->GetWindowRect(&view);
    ScreenToClient(&view);
    CRect column(view.left - width, view.top, view.left, view.bottom);
    // A visible vertical ruler lies between the column and the view, so the column moves left by
    // its thickness.
    if (m_rulers && m_rulers->m_verticalShown) {
        column.left -= m_rulers->m_thickness;
        column.right -= m_rulers->m_thickness;
    }
    DrawEtchedLine(dc, POINT{column.left, column.top}, POINT{column.left, column.bottom});
    DrawEtchedLine(dc, POINT{column.left, column.top}, POINT{column.right, column.top});
    DrawEtchedLine(dc, POINT{column.right - 2, 0}, POINT{column.right - 2, column.bottom});
    DrawEtchedLine(dc, POINT{column.right - 5, 0}, POINT{column.right - 5, column.bottom});
    const int count = std::clamp<int>(bands.get(band_settings::count), 0, band_settings::maxBands);
    if (count == 0) {
        EndPaint(m_hWnd, &ps);
        return;
    }
    column.left += 3;
    column.right -= 7;
    const int g = m_view->m_gridWidth;
    SetWindowOrgEx(dc, 0, m_view->m_scrollY, nullptr);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, column.left + 1, column.top + 3, column.right - 1, column.bottom - 1);
    column.left += 2;
    std::vector<std::pair<int, int>> spans;
    int top = column.top;
    // Each band starts where the previous one ended: with a grid of 10, a top of 0 and bands of 20
    // and 30 rows, the spans are 0 to 200 and 200 to 500.
    for (int i = 0; i < count; ++i) {
        const int bottom = top + bands.get(band_settings::EntryRows(i)) * g;
        DrawEtchedLine(dc, POINT{column.left, bottom}, POINT{column.right, bottom});
        spans.emplace_back(top, bottom);
        top = bottom;
    }
    SIZE oldWindow, oldViewport;
    SetWindowExtEx(dc, 1440, 1440, &oldWindow);
    // At a grid of 10, 1440 units cover 144 pixels, so text is laid out in tenths of a pixel; at
    // 20 they cover 288. Division drops the remainder, so 15 scales like 10.
    const int z = (g / 10) * 144;
    SetViewportExtEx(dc, z, z, &oldViewport);
    // The band font with the system font's character set and no face name of its own.
    LOGFONTA font = LoadFont(bands, band_settings::font);
    LOGFONTA system;
    GetObjectA(GetStockObject(SYSTEM_FONT), sizeof system, &system);
    font.lfCharSet = system.lfCharSet;
    font.lfFaceName[0] = '\0';
    // The adjusted font is written back to the band settings, so painting changes them too.
    StoreFont(bands, band_settings::font, font);
    HFONT made = CreateFontIndirectA(&font);
    HGDIOBJ oldFont = SelectObject(dc, made);
    SetTextColor(dc, static_cast<COLORREF>(bands.get(band_settings::colour)));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < count; ++i) {
        RECT box{column.left, spans[static_cast<size_t>(i)].first + 5, column.right, spans[static_cast<size_t>(i)].second - 5};
        // The box is in pixels but the font is in the finer units; at a grid of 10, a box 190
        // pixels high becomes 1900 units.
        DPtoLP(dc, reinterpret_cast<POINT*>(&box), 2);
        const std::string name = bands.get(band_settings::EntryName(i));
        RECT measured = box;
        DrawTextA(dc, name.c_str(), -1, &measured, DT_CALCRECT | DT_WORDBREAK);
        const int boxHeight = box.bottom - box.top, textHeight = measured.bottom - measured.top;
        if (textHeight >= boxHeight) {
            DrawTextA(dc, name.c_str(), -1, &box, DT_WORDBREAK | DT_VCENTER);
        } else {
            // DT_VCENTER has no effect without DT_SINGLELINE, so wrapped text is centred by hand:
            // 400 units of text in 1900 move down by 750.
            OffsetRect(&measured, 0, (boxHeight - textHeight) / 2);
            // Measuring widens the rectangle for a word that is too long to wrap; this keeps it
            // inside the column.
            measured.right = std::min(measured.right, box.right);
            DrawTextA(dc, name.c_str(), -1, &measured, DT_WORDBREAK | DT_VCENTER);
        }
    }
    SelectObject(dc, oldFont);
    DeleteObject(made);
    SetBkMode(dc, OPAQUE);
    SetWindowExtEx(dc, oldWindow.cx, oldWindow.cy, nullptr);
    SetViewportExtEx(dc, oldViewport.cx, oldViewport.cy, nullptr);
    RestoreDC(dc, saved);
    EndPaint(m_hWnd, &ps);
}

// ---- The divider ---------------------------------------------------------------------------------

void CFrame::InvertDividerLine(int x) {
    HDC dc = GetDC(m_hWnd);
    CRect client;
    GetClientRect(&client);
    const int old = SetROP2(dc, R2_NOT);
    MoveToEx(dc, x, client.top, nullptr);
    LineTo(dc, x, client.bottom);
    SetROP2(dc, old);
    ReleaseDC(m_hWnd, dc);
}

void CFrame::OnLButtonDown(int x, int y) {
    const int width = BandColumnWidth();
    // The divider can be gripped up to 3 pixels to either side: at width 100, from 97 to 103.
    if (width <= 0 || std::abs(x - width) >= 4) return;
    m_dragX = x;
    m_dragY = y;
    m_dividerState = 1;
}

void CFrame::OnMouseMove(int x, int y) {
    // Dragging starts at the first move, so a plain click leaves the width alone. The line drawn
    // here is the one that the code below erases before drawing at the new x.
    if (m_dividerState == 1) {
        SetCapture(m_hWnd);
        m_dividerState = 2;
        InvertDividerLine(m_dragX);
    }
    if (m_dividerState != 2) return;
    InvertDividerLine(m_dragX);
    InvertDividerLine(x);
    m_dragX = x;
    m_dragY = y;
}

void CFrame::OnLButtonUp(int x, int) {
    if (m_dividerState == 2) {
        // Erase before the layout changes, since inverting over a fresh picture would leave a line
        // behind.
        InvertDividerLine(m_dragX);
        // A release left of 10 keeps the old width.
        if (BandColumnWidth() > 0 && x >= 10 && m_template) {
            m_template->Bands().set(band_settings::titleWidth, static_cast<int16_t>(x));
            RecalcLayout(FALSE);
            Invalidate(TRUE);
        }
        ReleaseCapture();
    }
    m_dividerState = 0;
}
