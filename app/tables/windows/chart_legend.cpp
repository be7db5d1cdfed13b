// The legend window "LegWClass" of a chart: a captioned, sizable, scrollable child listing each
// item's colour, label and value, and the total; a click selects the item in the chart. Closing it
// only hides it and turns the chart's legend off.
#include "app/tables/windows/chart_blocks.h"

#include "app/tables/chart_definition.h"
#include "platform/win32/bytes.h"
#include "platform/win32/cursor.h"
#include "platform/win32/icons.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/scroll.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <string>

namespace cd = chart_definition;

namespace {

constexpr const char* kLegendCaption = "Legend";
// Twenty-seven characters, from wide capitals to letters with descenders. Its measured width
// divided by 27 gives the legend's average character width and its height the line height, so a
// change in the number of characters must also change the 27 in PaintChartLegend.
constexpr const char* kLegendSample = "WWWMMMHHHEEEQQQPPPpppgggGGG";

// Window long 0: {scroll position, scroll maximum, line height}.
namespace legend_state {
constexpr size_t kBytes = 12;
constexpr size_t kPosition = 0;
constexpr size_t kMaximum = 4;
constexpr size_t kLineHeight = 8;
}  // namespace legend_state

// Reads 0 when no block is attached, which is the case before WM_CREATE allocates it and after
// WM_DESTROY clears it. Code that divides by the line height therefore raises the result to at
// least 1 first.
int32_t StateField(HWND w, size_t field) {
    HGLOBAL block = static_cast<HGLOBAL>(GetWindowLongA(w, 0));
    int32_t v = 0;
    if (const auto* p = block ? static_cast<const uint8_t*>(GlobalLock(block)) : nullptr) {
        v = bytes::load_i32(p, field);
        GlobalUnlock(block);
    }
    return v;
}

// Without a block the value is dropped silently, so a store is only kept between WM_CREATE and
// WM_DESTROY.
void SetStateField(HWND w, size_t field, int32_t value) {
    HGLOBAL block = static_cast<HGLOBAL>(GetWindowLongA(w, 0));
    if (auto* p = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr) {
        bytes::store_i32(p, field, value);
        GlobalUnlock(block);
    }
}

// The caller owns the returned font and must delete it after selecting it out. Under the US
// English system locale (1033) the chart's own font is used; elsewhere the face, weight and
// character set come from the stock GUI font, and only height, width and italics from the chart.
HFONT LegendFont(const ChartBlocks& b) {
    if (GetSystemDefaultLCID() == 1033) return CreateChartFont(b, 1);
    LOGFONTA lf{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfHeight = b.get(cd::kFontHeight);
    lf.lfWidth = b.get(cd::kFontWidth);
    lf.lfItalic = static_cast<BYTE>(b.get(cd::kItalic) & 0xFF);
    return CreateFontIndirectA(&lf);
}

SIZE SampleSize(HWND legend, const ChartBlocks& b) {
    HDC dc = GetDC(legend);
    HFONT font = LegendFont(b);
    HGDIOBJ old = SelectObject(dc, font);
    const SIZE size = ChartTextSize(dc, kLegendSample);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(legend, dc);
    return size;
}


// Keeps the legend inside the chart's client area and below its top 30 pixels. sizeType is the
// wParam of WM_SIZE: a maximized legend fills the area under that strip, and other values only
// correct a window that sticks out.
void PlaceLegendWindow(HWND legend, WPARAM sizeType) {
    HWND chart = GetParent(legend);
    RECT client{}, rect{};
    GetClientRect(chart, &client);
    GetWindowRect(legend, &rect);
    POINT topLeft{rect.left, rect.top};
    // GetWindowRect answers in screen coordinates, while MoveWindow expects a child's position
    // relative to its parent's client area.
    ScreenToClient(chart, &topLeft);
    if (sizeType == SIZE_MAXIMIZED) {
        MoveWindow(legend, 0, 30, client.right, client.bottom - 30, TRUE);
        return;
    }
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    int x = topLeft.x, y = topLeft.y;
    if (y >= 31 && x >= 0 && x + w <= client.right && y + h <= client.bottom) return;
    // The size is cut before the position is corrected, so that the shifts use the final size.
    // With a client height of 200, a legend 250 high at y = 50 shrinks to 170, and its bottom at
    // 220 then pulls y up to 30. The lower limit of 30 comes last and so wins over the bottom
    // edge.
    h = std::min(h, static_cast<int>(client.bottom) - 30);
    w = std::min(w, static_cast<int>(client.right));
    if (x < 0) x = 0;
    if (x + w > client.right) x = client.right - w;
    if (y + h > client.bottom) y = client.bottom - h;
    y = std::max(y, 30);
    MoveWindow(legend, x, y, std::max(w, 0), std::max(h, 0), TRUE);
}

// Runs on creation, on WM_SIZE and on LegendRelayout. It measures the line height, places the
// window, and from the resulting client height works out the scroll range. If the chart's blocks
// can't be read, the stored state stays as it was.
void Relayout(HWND legend, WPARAM sizeType) {
    ChartBlocks b(GetParent(legend));
    if (!b.ok()) return;
    const int h = std::max(1, static_cast<int>(SampleSize(legend, b).cy));
    SetStateField(legend, legend_state::kLineHeight, h);
    // Must come before GetClientRect, since placing the window can change the client height that
    // the scroll maximum depends on.
    PlaceLegendWindow(legend, sizeType);
    RECT client{};
    GetClientRect(legend, &client);
    // In pixels, as whole lines. With 20 items, a client height of 160 and 16-pixel lines, this is
    // (20 - 10 + 4) * 16 = 224. The four extra lines leave room for the total's block, which ends
    // 2.65 lines below the last item. A short list gives a negative number, which becomes 0.
    const int maximum = std::max(0, (b.count() - static_cast<int>(client.bottom) / h + 4) * h);
    // The range may have shrunk, for instance after the window grew, so the old position is cut to
    // the new maximum.
    int position = std::min(StateField(legend, legend_state::kPosition), maximum);
    SetStateField(legend, legend_state::kMaximum, maximum);
    SetStateField(legend, legend_state::kPosition, position);
    SetScrollRange(legend, SB_VERT, 0, maximum, FALSE);
    SetScrollPos(legend, SB_VERT, position, TRUE);
}

// Paints the rows from the first scrolled one, then the total, and returns the line height it
// used, which WM_PAINT stores for scrolling and clicks. It returns 1 when the chart can't be read,
// so the result is never 0.
int32_t PaintChartLegend(HWND legend, HDC dc, const RECT& client) {
    ChartBlocks b(GetParent(legend));
    if (!b.ok()) return 1;
    HFONT font = LegendFont(b);
    HGDIOBJ oldFont = SelectObject(dc, font);
    const SIZE sample = ChartTextSize(dc, kLegendSample);
    // w and h are the units of the whole layout. With w = 10 and h = 16, the first row's swatch
    // covers x 10 to 20 and y 4 to 12, and its label starts at x = 30.
    const int w = std::max(1, static_cast<int>(sample.cx / 27)), h = std::max(1, static_cast<int>(sample.cy));
    HBRUSH background = CreateSolidBrush(b.background());
    FillRect(dc, &client, background);
    DeleteObject(background);
    const int32_t n = b.count();
    // The clamp to n covers a stored position that lies past the end after items were removed; the
    // loop then draws no row and only the total can appear.
    const int first = std::clamp(StateField(legend, legend_state::kPosition) / h, 0, n);
    SetBkMode(dc, TRANSPARENT);
    for (int32_t i = first; i < n; ++i) {
        const int y = (i - first) * h;
        HBRUSH swatch = CreateSolidBrush(b.colour(i));
        RECT box{w, y + h / 4, 2 * w, y + 3 * h / 4};
        FillRect(dc, &box, swatch);
        DeleteObject(swatch);
        const std::string label = b.label(i);
        // The selection frame must precede the label, because Rectangle also fills its inside and
        // would paint over the text.
        if (b.selected() == i) {
            const SIZE s = ChartTextSize(dc, label);
            Rectangle(dc, 3 * w, y, 3 * w + s.cx + 2 * w, y + s.cy);
        }
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        TextOutA(dc, 3 * w, y, label.c_str(), static_cast<int>(label.size()));
        const std::string value = PaddedChartValue(b.value(i));
        // With right alignment the x passed to TextOutA is the text's right edge, so values line
        // up at the window's right side. The next row has to switch back to left for its label.
        SetTextAlign(dc, TA_RIGHT | TA_TOP);
        TextOutA(dc, client.right - w / 2, y, value.c_str(), static_cast<int>(value.size()));
    }
    if (b.flag(cd::kTotalValue)) {
        // The block's offsets are percentages of the line height. For h = 16 the rule and the
        // frame's top lie 8 below y, the total 10, the unit 26 and the frame's bottom 42.
        const int y = (n - first) * h;
        MoveToEx(dc, 3 * w, y + h / 2, nullptr);
        LineTo(dc, client.right - w / 2, y + h / 2);
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        TextOutA(dc, w, y + h * 65 / 100, "Total  = ", 9);
        const std::string total = PaddedChartValue(b.total());
        SetTextAlign(dc, TA_RIGHT | TA_TOP);
        TextOutA(dc, client.right - w / 2 - 1, y + h * 65 / 100, total.c_str(), static_cast<int>(total.size()));
        const std::string unit = ChartUnitText(b);
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        TextOutA(dc, w, y + h * 165 / 100, unit.c_str(), static_cast<int>(unit.size()));
        DrawFrame3D(dc, w / 2, y + h / 2, client.right - w / 2, y + h * 265 / 100, RGB(130, 130, 130), RGB(255, 255, 255));
    }
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    return h;
}

// Positions are in pixels: a line step is one row, a page step five rows. From 32 with 16-pixel
// rows, a page down aims at 112 and is then limited to the stored maximum. Codes not listed, such
// as the end-of-scroll notice, change nothing.
void Scroll(HWND legend, int code, int thumb) {
    const int h = std::max(1, StateField(legend, legend_state::kLineHeight));
    const int maximum = StateField(legend, legend_state::kMaximum);
    const int position = StateField(legend, legend_state::kPosition);
    int target = position;
    switch (code) {
    case SB_LINEUP: target -= h; break;
    case SB_LINEDOWN: target += h; break;
    case SB_PAGEUP: target -= 5 * h; break;
    case SB_PAGEDOWN: target += 5 * h; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: target = thumb; break;
    default: return;
    }
    target = std::clamp(target, 0, maximum);
    if (target == position) return;
    // Stored before the window is invalidated, because PaintChartLegend reads the position from
    // here.
    SetStateField(legend, legend_state::kPosition, target);
    ScrollWindow(legend, 0, position - target, nullptr, nullptr);
    SetScrollPos(legend, SB_VERT, target, TRUE);
    InvalidateRect(legend, nullptr, TRUE);
}

// A negative row means no selection and is ignored. With 16-pixel rows and a position of 32, row 5
// covers y 48 to 64; a row scrolled out of view gives a rectangle outside the client area, which
// repaints nothing.
void InvalidateRow(HWND legend, int row) {
    if (row < 0) return;
    const int h = std::max(1, StateField(legend, legend_state::kLineHeight));
    RECT client{};
    GetClientRect(legend, &client);
    RECT r{0, row * h - StateField(legend, legend_state::kPosition), client.right, 0};
    r.bottom = r.top + h;
    InvalidateRect(legend, &r, TRUE);
}

void OnClick(HWND legend, int y) {
    HWND chart = GetParent(legend);
    const int h = std::max(1, StateField(legend, legend_state::kLineHeight));
    // With 16-pixel rows and a position of 32, a click at y = 20 gives 52 / 16 = row 3. A row past
    // the last item, such as the total's, becomes -1 below and clears the selection.
    const int row = (y + StateField(legend, legend_state::kPosition)) / h;
    int32_t previous = -1, selected = -1;
    {
        // The inner scope ends this ChartBlocks before the messages go out, so none of this
        // method's is alive while the two windows handle them.
        ChartBlocks b(chart);
        if (!b.ok()) return;
        previous = b.selected();
        selected = row < b.count() ? row : -1;
        b.set(cd::kSelectedItem, selected);
    }
    // wParam carries the new item and lParam the previous one. The legend repaints both rows, and
    // the chart gets the same pair.
    SendMessageA(legend, chart_message::SelectionChanged, selected, previous);
    SendMessageA(chart, chart_message::SelectionChanged, selected, previous);
}

void OnClose(HWND legend) {
    ShowWindow(legend, SW_HIDE);
    HWND chart = GetParent(legend);
    {
        ChartBlocks b(chart);
        // Zero width and height hand the legend's space back to the plot, since LayOutAxis
        // subtracts both values from the drawing area.
        b.set(cd::kShowLegend, 0);
        b.set(cd::kLegendWidth, 0);
        b.set(cd::kLegendHeight, 0);
    }
    InvalidateRect(chart, nullptr, TRUE);
}

// Called for each new legend. Once the class exists, RegisterClassA fails, its result is ignored
// and the first registration stays in force. The redraw styles repaint the whole client on
// resizing, which the right-aligned values need.
void RegisterLegendClass() {
    WNDCLASSA legend{};
    legend.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    legend.lpfnWndProc = LegendWndProc;
    legend.cbWndExtra = 4;
    legend.hIcon = LoadIconA(GetModuleHandleA(nullptr), "legend");
    legend.hCursor = LoadCursorA(0, IDC_ARROW);
    legend.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    legend.lpszClassName = kLegendWindowClassName;
    RegisterClassA(&legend);
}

}  // namespace

// WM_CREATE is handled inside CreateWindowExA, so the chart's blocks are already read for the
// first layout before this returns.
HWND CreateLegendWindow(HWND chart, int x, int y, int width, int height) {
    RegisterLegendClass();
    return CreateWindowExA(0, kLegendWindowClassName, kLegendCaption,
                           WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VSCROLL |
                               WS_HSCROLL,
                           x, y, width, height, chart, 0, 0, nullptr);
}

LRESULT LegendWndProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // The block has to exist before LegendRelayout is sent below, or the layout's values would
        // be lost. Zero initialisation starts the legend at the top.
        SetWindowLongA(w, 0, static_cast<LONG>(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, legend_state::kBytes)));
        SetScrollRange(w, SB_VERT, 0, 0, FALSE);
        SetScrollRange(w, SB_HORZ, 0, 0, FALSE);
        SendMessageA(w, chart_message::LegendRelayout, 0, 0);
        return 0;
    case chart_message::LegendRelayout: Relayout(w, wParam); return 0;
    case WM_SIZE: Relayout(w, wParam); return 0;
    case WM_MOVE: {
        RECT rect{};
        GetWindowRect(w, &rect);
        POINT p{rect.left, rect.top};
        ScreenToClient(GetParent(w), &p);
        // Stops the legend from being dragged over the chart's top 30 pixels. The move sends
        // WM_MOVE again, but that pass finds y = 30 and ends.
        if (p.y < 30) MoveWindow(w, p.x, 30, rect.right - rect.left, rect.bottom - rect.top, TRUE);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        RECT client{};
        GetClientRect(w, &client);
        SetStateField(w, legend_state::kLineHeight, PaintChartLegend(w, dc, client));
        EndPaint(w, &ps);
        return 0;
    }
    case WM_CLOSE: OnClose(w); return 0;
    case WM_VSCROLL: Scroll(w, LOWORD(wParam), static_cast<short>(HIWORD(wParam))); return 0;
    case WM_HSCROLL: return 0;
    case WM_LBUTTONDOWN: OnClick(w, static_cast<short>(HIWORD(lParam))); return 0;
    case chart_message::SelectionChanged:
        // The casts to int32_t turn a -1 for no selection back into a negative row, which
        // InvalidateRow skips.
        InvalidateRow(w, static_cast<int>(static_cast<int32_t>(lParam)));
        InvalidateRow(w, static_cast<int>(static_cast<int32_t>(wParam)));
        return 0;
    case WM_DESTROY:
        if (HGLOBAL block = static_cast<HGLOBAL>(GetWindowLongA(w, 0))) GlobalFree(block);
        // Clearing the handle makes later reads of the state return 0 instead of touching the
        // freed block.
        SetWindowLongA(w, 0, 0);
        return 0;
    default: break;
    }
    return DefWindowProcA(w, message, wParam, lParam);
}

// The legend's scroll maximum and line height (tests and the options relayout read them).
int32_t LegendScrollMaximum(HWND legend) { return StateField(legend, legend_state::kMaximum); }
int32_t LegendLineHeight(HWND legend) { return StateField(legend, legend_state::kLineHeight); }

// Draws a one-pixel frame in two strokes that both start at the top right corner: top and left in
// the first colour, then right and bottom in the second. A dark first and a light second colour,
// as the legend's total uses, look sunken.
void DrawFrame3D(HDC dc, int l, int t, int r, int b, COLORREF topLeft, COLORREF bottomRight) {
    HPEN first = CreatePen(PS_SOLID, 1, topLeft);
    HGDIOBJ old = SelectObject(dc, first);
    MoveToEx(dc, r, t, nullptr);
    LineTo(dc, l, t);
    LineTo(dc, l, b);
    HPEN second = CreatePen(PS_SOLID, 1, bottomRight);
    SelectObject(dc, second);
    MoveToEx(dc, r, t, nullptr);
    LineTo(dc, r, b);
    LineTo(dc, l, b);
    // Puts the caller's pen back first, because a pen must not be deleted while it is selected
    // into a device context.
    SelectObject(dc, old);
    DeleteObject(first);
    DeleteObject(second);
}
