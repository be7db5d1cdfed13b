// The mini view and the grid lines. The mini view shows the diagram of its process at a third of its
// size and scrolls by itself; a double click tells the diagram window which grid cell to show.
#include "app/diagram/mini_view.h"
#include "app/diagram/diagram_painting.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/model/design_rows.h"
#include "app/diagram/model/diagram_state.h"
#include "app/documents/process_slots.h"
#include "app/printing/page_settings.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Carries the new zoom level in wParam; the view stores it and hands it to the element painter.
constexpr UINT kMiniViewLevel = 1124;
constexpr UINT kMiniViewRanges = 1224;
// Sent to a diagram window with the column in the low word and the row in the high word of lParam.
constexpr UINT kScrollToCell = 2025;
// Length of the drawing in grid cells, used for both scroll directions.
constexpr int32_t kMiniDrawingCells = 150;
constexpr int32_t kMiniRangeCap = 32767;
constexpr const char* kMiniViewTitle = "Mini View";

// One state serves the whole program, so it describes a single mini view at a time. A process id
// of 0 means that none is bound, and the current process is then used.
struct MiniViewState {
    HWND window = 0;
    int32_t processId = 0;
    int32_t level = 0;
};

MiniViewState& MiniView() {
    static MiniViewState state;
    return state;
}

// Reads the step from the first element of the array, so the right process must be current before
// the call. Returns 0 when the array has no valid first element; callers take that as nothing to
// measure or draw.
int32_t MiniGridStep() {
    ElementArray array;
    return array.valid(0) ? ElementInt(array.at(0), diagram_element::kGridStep) : 0;
}

// Makes the mini view's process current; the one current before, to put back.
int32_t SelectMiniViewProcess() {
    const int32_t previous = CurrentProcessId();
    // With no process bound, or with it already current, nothing is switched, and the caller's
    // test before putting the old one back then finds nothing to do.
    if (MiniView().processId != 0 && MiniView().processId != previous) SelectCurrentProcess(MiniView().processId);
    return previous;
}

// Works in mini view pixels for both bars, since the horizontal scroll codes have the same values
// as the vertical ones. A line down from 20 gives 30, and the picture then shifts by 20 - 30 = -10
// pixels.
void ScrollMiniView(HWND window, int bar, WPARAM wParam) {
    const int code = LOWORD(wParam);
    const int position = GetScrollPos(window, bar);
    RECT client{};
    GetClientRect(window, &client);
    const int extent = bar == SB_HORZ ? client.right : client.bottom;
    int next = position;
    switch (code) {
    case SB_LINEUP: next -= 10; break;
    case SB_LINEDOWN: next += 10; break;
    // A page is the client extent rounded down to whole lines of 10 pixels: 237 pixels scroll by
    // 230.
    case SB_PAGEUP: next -= (extent / 10) * 10; break;
    case SB_PAGEDOWN: next += (extent / 10) * 10; break;
    case SB_THUMBPOSITION:
    // The message carries the thumb position in 16 bits, which is enough because the ranges are
    // capped at 32767.
    case SB_THUMBTRACK: next = static_cast<int16_t>(HIWORD(wParam)); break;
    default: return;
    }
    int low = 0, high = 0;
    GetScrollRange(window, bar, &low, &high);
    // std::clamp needs its lower bound not to exceed the upper one, hence the max.
    next = std::clamp(next, low, std::max(low, high));
    if (next == position) return;
    SetScrollPos(window, bar, next, TRUE);
    if (bar == SB_HORZ)
        ScrollWindow(window, position - next, 0, nullptr, nullptr);
    else
        ScrollWindow(window, 0, position - next, nullptr, nullptr);
    // Paints the uncovered strip at once. PaintMiniView reads the scroll position, so the new one
    // must already be set here.
    UpdateWindow(window);
}

// Maps three diagram units to one pixel. The window origin is given in diagram units, so the pixel
// scroll position is multiplied by 3: at position 50 the origin is 150, and diagram x 450 lands on
// pixel (450 - 150) / 3 = 100.
void PaintMiniView(HWND window) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window, &ps);
    // The extents below take effect only in a mapping mode that can be scaled, so the mode has to
    // be set first.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 3, 3, nullptr);
    SetViewportExtEx(dc, 1, 1, nullptr);
    SetWindowOrgEx(dc, 3 * GetScrollPos(window, SB_HORZ), 3 * GetScrollPos(window, SB_VERT), nullptr);
    {
        ElementArray array;
        if (array.ok()) {
            // A large fixed area is asked for instead of the invalid rectangle; the clipping set
            // up by BeginPaint still limits what reaches the screen.
            const RECT all{0, 0, 32000, 32000};
            PaintDiagramElements(dc, &all, array.at(0), MiniView().level, 0);
        }
    }
    EndPaint(window, &ps);
    SetWindowTextA(window, kMiniViewTitle);
}

// Prefers the window of the bound process and falls back to the current diagram window when that
// process has no block or no window.
HWND MiniViewDiagramWindow() {
    if (ProcessControlBlock* block = ProcessBlockOf(MiniView().processId); block && block->viewWindow)
        return block->viewWindow;
    return CurrentDiagramWindow();
}

}  // namespace

// Adding 2 before the division rounds up: a step of 20 gives 7, 21 gives 7 and 22 gives 8. A step
// of 0 or less gives 0, which makes SetMiniViewScrollRanges leave the ranges alone.
int32_t MiniViewCell(int32_t gridStep) { return gridStep > 0 ? (gridStep + 2) / 3 : 0; }

HWND MiniViewWindow() { return MiniView().window; }

// Only stores the pair; ranges and picture follow with later messages.
void SetMiniViewProcess(HWND miniView, int32_t processId) {
    MiniView().window = miniView;
    MiniView().processId = processId;
}

// The range is the part of the drawing that does not fit in the client area, in whole cells. With
// a step of 20 the cell is 7 pixels, so a client width of 700 gives (150 - 100) * 7 = 350. The
// mini view's process must be current.
void SetMiniViewScrollRanges(HWND window) {
    const int32_t m = MiniViewCell(MiniGridStep());
    if (m <= 0) return;
    RECT client{};
    GetClientRect(window, &client);
    // A view wider than the drawing would give a negative range: it is capped like a large one.
    auto range = [m](int32_t extent) {
        const int32_t r = (kMiniDrawingCells - extent / m) * m;
        // The unsigned comparison catches both cases: at 7 pixels a cell, a width of 1400 gives
        // -350, which becomes a huge unsigned number and so yields 32767.
        return static_cast<uint32_t>(r) > static_cast<uint32_t>(kMiniRangeCap) ? kMiniRangeCap : r;
    };
    SetScrollRange(window, SB_HORZ, 0, range(client.right), TRUE);
    SetScrollRange(window, SB_VERT, 0, range(client.bottom), TRUE);
}

LRESULT MiniViewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        MiniView().window = window;
        // A process set through SetMiniViewProcess before the window is created is kept.
        if (MiniView().processId == 0) MiniView().processId = CurrentProcessId();
        const int32_t previous = SelectMiniViewProcess();
        SetWindowTextA(window, kMiniViewTitle);
        SetMiniViewScrollRanges(window);
        // The switch is undone before returning, so that measuring or painting the mini view does
        // not change the process the rest of the program works on.
        if (previous != 0 && previous != CurrentProcessId()) SelectCurrentProcess(previous);
        return 0;
    }
    case WM_DESTROY:
        // Only the registered window clears the state; another window being destroyed leaves it
        // intact.
        if (MiniView().window == window) MiniView() = MiniViewState{};
        return 0;
    case WM_SIZE:
    // Both cases need the same work, because the ranges depend on the client size as well as on
    // the grid step.
    case kMiniViewRanges: {
        const int32_t previous = SelectMiniViewProcess();
        SetMiniViewScrollRanges(window);
        if (previous != 0 && previous != CurrentProcessId()) SelectCurrentProcess(previous);
        return 0;
    }
    case kMiniViewLevel:
        if (static_cast<int32_t>(wParam) != MiniView().level) {
            MiniView().level = static_cast<int32_t>(wParam);
            InvalidateRect(window, nullptr, TRUE);
        }
        return 0;
    case WM_PAINT: {
        const int32_t previous = SelectMiniViewProcess();
        PaintMiniView(window);
        if (previous != 0 && previous != CurrentProcessId()) SelectCurrentProcess(previous);
        return 0;
    }
    case WM_HSCROLL:
        // No process switch is needed for scrolling: it uses only pixels and bar positions, and
        // the paint it triggers does its own switch.
        ScrollMiniView(window, SB_HORZ, wParam);
        return 0;
    case WM_VSCROLL:
        ScrollMiniView(window, SB_VERT, wParam);
        return 0;
    case WM_LBUTTONDBLCLK: {
        // Unlike the other cases, this one leaves the mini view's process current after the click.
        if (MiniView().processId != 0) SelectCurrentProcess(MiniView().processId);
        const int32_t g = MiniGridStep();
        if (g <= 0) return 0;
        const int32_t x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
        // Client pixel plus scroll position gives the place in the whole mini picture, times 3 the
        // diagram coordinate, divided by the step the cell. At x 40, position 30 and step 20 this
        // is 210 / 20 = column 10.
        const int32_t column = ((x + GetScrollPos(window, SB_HORZ)) * 3) / g;
        const int32_t row = ((y + GetScrollPos(window, SB_VERT)) * 3) / g;
        if (HWND view = MiniViewDiagramWindow())
            SendMessageA(view, kScrollToCell, 0, MAKELPARAM(static_cast<WORD>(column), static_cast<WORD>(row)));
        return 0;
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

namespace {

// The entries are packed without padding, so their integers can be unaligned and are read with
// bytes::load_i32.
constexpr int32_t kDesignRowEntryBytes = 21;
constexpr int32_t kDesignRowBottomAt = 13;
constexpr int32_t kDesignFlowGridType = 4;

// The grid rows that have a row's closing line under them (bottom grid row + 1).
std::vector<int32_t> DesignRowClosingLines() {
    std::vector<int32_t> lines;
    HGLOBAL block = 0;
    const int32_t count = ListDesignRows(&block);
    if (block) {
        if (const auto* p = static_cast<const uint8_t*>(GlobalLock(block))) {
            // The loop is bounded by the smaller of the reported count and the entries that fit in
            // the block, so it cannot read past the end.
            const int32_t stored = static_cast<int32_t>(GlobalSize(block) / kDesignRowEntryBytes);
            for (int32_t i = 0; i < std::min(count, stored); ++i)
                lines.push_back(bytes::load_i32(p + i * kDesignRowEntryBytes, kDesignRowBottomAt) + 1);
            GlobalUnlock(block);
        }
        // The block is freed here even when locking it failed.
        GlobalFree(block);
    }
    return lines;
}

// Rows under their closing lines and the first column's right edge in black, whether or not the
// grid is shown; the other lines with the current pen as the plain grid draws them.
void DrawDesignFlowGrid(HDC dc, int32_t right, int32_t bottom, int32_t xOffset, int32_t yOffset, int32_t gridOn, int32_t g) {
    const std::vector<int32_t> closing = DesignRowClosingLines();
    int32_t toolTop = 0, toolLeft = 0;
    GetToolboxOffset(&toolTop, &toolLeft);
    HGDIOBJ black = GetStockObject(BLACK_PEN);
    // Starts at the last multiple of the step at or before the scroll position, moved by the
    // toolbox offset: offset 130 and step 20 start at 120 + toolTop.
    for (int32_t y = (yOffset / g) * g + toolTop; y <= bottom + yOffset; y += g) {
        // The division turns the coordinate back into a grid row number; a toolbox offset smaller
        // than the step drops out of it.
        const bool underRow = std::find(closing.begin(), closing.end(), y / g) != closing.end();
        if (!underRow && !gridOn) continue;
        // Zero marks that the current pen was left in place and needs no putting back.
        HGDIOBJ previous = underRow ? SelectObject(dc, black) : 0;
        MoveToEx(dc, xOffset, y, nullptr);
        LineTo(dc, right + xOffset, y);
        if (previous) SelectObject(dc, previous);
    }
    const bool verticals = gridOn && VerticalGridOption() != 0;
    for (int32_t x = (xOffset / g) * g + toolLeft; x <= right + xOffset; x += g) {
        const bool firstColumnEdge = x == toolLeft + g;
        if (!firstColumnEdge && !verticals) continue;
        HGDIOBJ previous = firstColumnEdge ? SelectObject(dc, black) : 0;
        MoveToEx(dc, x, yOffset, nullptr);
        LineTo(dc, x, bottom + yOffset);
        if (previous) SelectObject(dc, previous);
    }
}

}  // namespace

// The design flow type is handled before the gridOn test, because some of its lines are drawn even
// with the grid off. The left and top arguments have no effect.
void DrawDiagramGrid(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t xOffset, int32_t yOffset,
                     int32_t gridOn) {
    (void)left;
    (void)top;
    const int32_t g = MiniGridStep();
    if (g <= 0) return;
    if (GetProcessDiagramType(CurrentProcessId()) == kDesignFlowGridType) {
        DrawDesignFlowGrid(dc, right, bottom, xOffset, yOffset, gridOn, g);
        return;
    }
    if (!gridOn) return;
    int32_t toolTop = 0, toolLeft = 0;
    GetToolboxOffset(&toolTop, &toolLeft);
    for (int32_t y = (yOffset / g) * g + toolTop; y <= bottom + yOffset; y += g) {
        MoveToEx(dc, xOffset, y, nullptr);
        LineTo(dc, right + xOffset, y);
    }
    if (VerticalGridOption() == 0) return;
    for (int32_t x = (xOffset / g) * g + toolLeft; x <= right + xOffset; x += g) {
        MoveToEx(dc, x, yOffset, nullptr);
        LineTo(dc, x, bottom + yOffset);
    }
}

// Lines start at the toolbox offset and repeat at the scaled page size less that offset. A height
// of 3000 at scale 3 with offset 20 steps by 980, giving lines at 20, 1000 and 1980. Lines before
// the scroll position are drawn and counted too.
int32_t DrawPrinterGridLines(HDC dc, const PrinterGridGeometry& g) {
    int32_t lines = 0;
    if (g.printScale <= 0) return 0;
    HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    // A page that gives no positive step would never leave its first line.
    const int32_t down = g.pageHeight / g.printScale - g.topOffset;
    if (g.pageHeight > 0 && down > 0) {
        for (int32_t y = g.topOffset; y <= g.scrollY + g.clientBottom; y += down, ++lines) {
            MoveToEx(dc, 0, y, nullptr);
            LineTo(dc, g.scrollX + g.clientRight, y);
        }
    }
    const int32_t across = g.pageWidth / g.printScale - g.leftOffset;
    if (g.pageWidth > 0 && across > 0) {
        for (int32_t x = g.leftOffset; x <= g.scrollX + g.clientRight; x += across, ++lines) {
            MoveToEx(dc, x, 0, nullptr);
            LineTo(dc, x, g.scrollY + g.clientBottom);
        }
    }
    // The pen must be out of the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
    return lines;
}

int32_t DrawPrinterGrid(HWND view, HDC dc) {
    if (PrinterGridOption() == 0) return 0;
    const int32_t previousMode = SetPrintMode(1);
    ApplyWindowPageSetup();
    const int32_t failed = SetupPrintMetrics(0);
    // Print mode is needed only while the metrics are set up; it is put back before the failure
    // test, so both ways out restore it.
    SetPrintMode(previousMode);
    if (failed != 0) return 0;
    const PageSettings& page = PageSettingsOf(1);
    PrinterGridGeometry g;
    g.pageWidth = page.pageArea.right - page.pageArea.left;
    g.pageHeight = page.pageArea.bottom - page.pageArea.top;
    g.printScale = page.scale;
    GetToolboxOffset(&g.topOffset, &g.leftOffset);
    RECT client{};
    GetClientRect(view, &client);
    g.scrollX = GetScrollPos(view, SB_HORZ);
    g.scrollY = GetScrollPos(view, SB_VERT);
    g.clientRight = client.right;
    g.clientBottom = client.bottom;
    return DrawPrinterGridLines(dc, g);
}

void DrawPageFrame(HWND view) { ResetPageSettings(view); }
