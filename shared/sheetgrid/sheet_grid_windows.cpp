// The grid's three windows: the title bar of column names, the margin of row numbers and the body
// of bevelled cells; scrolling by whole rows and columns, selection and zoom. Each window keeps
// its grid in window long 0, so either library's copy of this code finds it.
#include "shared/sheetgrid/sheet_grid.h"

#include "shared/sheetgrid/routing_sql.h"

#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdio>

namespace {

// Three places depend on this height: the title bar's own size, the body's offset below topOffset,
// and the first row in the margin. They must agree, or the row numbers stop lining up with the
// cells beside them.
constexpr int kTitleHeight = 26;
constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr int kEditorId = 15;
// What the editor gives back: the cell's 263 characters when it opens again, 261 when committed.
constexpr int kReopenedChars = 263;
constexpr int kCommittedChars = 261;
// Thumb moves longer than this are made in steps of a row pitch of rows, so that no single pixel
// scroll exceeds the 16-bit range.
constexpr int32_t kLongThumbMove = 32760;

// Right and bottom edges are exclusive, as in FillRect. An empty or inverted box is ignored, so
// the painters can pass leftover areas that may not exist without testing them first.
void FillBox(HDC dc, int l, int t, int r, int b, COLORREF colour) {
    if (r <= l || b <= t) return;
    const RECT box{l, t, r, b};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &box, brush);
    DeleteObject(brush);
}

// A raised (or pressed) button face with its light and dark edges and a one-pixel outline.
void Bevel(HDC dc, int l, int t, int r, int b, bool pressed) {
    const COLORREF light = pressed ? kGrey : kWhite;
    const COLORREF dark = pressed ? kWhite : kGrey;
    FillBox(dc, l, t, r, t + 4, light);
    FillBox(dc, l, t, l + 4, b, light);
    FillBox(dc, l + 2, t + 2, r - 2, b - 2, kSilver);
    FillBox(dc, r - 2, t + 2, r, b, dark);
    FillBox(dc, l + 2, b - 2, r, b, dark);
    HPEN pen = CreatePen(PS_SOLID, 1, pressed ? kSilver : kBlack);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, l, t, r, b);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// Drops characters from the end while the text does not fit; then the trailing blank.
std::string FitText(HDC dc, std::string text, int width) {
    SIZE extent{};
    while (!text.empty()) {
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        if (extent.cx < width) break;
        text.pop_back();
    }
    if (text.size() >= 2) text.pop_back();
    return text;
}

// The height and width are forced to the grid's character size, which lets column widths be
// computed as characters times charWidth. The caller owns the font and must select it out of the
// device context before deleting it.
HFONT MakeGridFont(const CSheetGrid& grid) {
    LOGFONTA font{};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    font.lfHeight = grid.charHeight;
    font.lfWidth = grid.charWidth;
    font.lfWeight = 700;
    return CreateFontIndirectA(&font);
}

// Opaque mode paints the background behind the letters, so old pixels under the text vanish
// without a separate erase.
void DrawText(HDC dc, int x, int y, const std::string& text, COLORREF colour, COLORREF background) {
    SetTextColor(dc, colour);
    SetBkColor(dc, background);
    SetBkMode(dc, OPAQUE);
    TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

// Columns count from 1 while widths counts from 0 and holds characters, not pixels: a width of 10
// at charWidth 7 gives 70 pixels. A width of 0 marks a hidden column.
int ColumnPixels(const CSheetGrid& grid, int32_t column) { return grid.widths[column - 1] * grid.charWidth; }

void PaintTitleBar(HWND window, CSheetGrid& grid) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    HFONT font = MakeGridFont(grid);
    HGDIOBJ old = SelectObject(dc, font);
    int x = 0;
    // firstColumn is the number of columns scrolled off to the left, so the first one shown is
    // firstColumn + 1. A hidden column is skipped without moving x.
    for (int32_t c = grid.firstColumn + 1; c <= grid.columns && x < client.right; ++c) {
        if (grid.widths[c - 1] == 0) continue;
        const int right = x + ColumnPixels(grid, c);
        Bevel(dc, x, 0, right, kTitleHeight, !grid.sunkenCells);
        DrawText(dc, x + 2, 2, FitText(dc, grid.titles[c - 1], right - x), kBlack, kSilver);
        x = right;
    }
    // The window classes have no background brush, so the painter has to cover the area right of
    // the last column itself.
    FillBox(dc, x, 0, client.right, client.bottom, kSilver);
    SelectObject(dc, old);
    DeleteObject(font);
    EndPaint(window, &paint);
}

void PaintMargin(HWND window, CSheetGrid& grid) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    HFONT font = MakeGridFont(grid);
    HGDIOBJ old = SelectObject(dc, font);
    FillBox(dc, 0, 0, client.right, kTitleHeight, kSilver);
    const int pitch = grid.RowPitch();
    // Numbering starts at the row after the firstRow rows scrolled away and uses the same pitch as
    // the body, which keeps both windows in step.
    int32_t row = grid.firstRow + 1;
    for (int top = kTitleHeight; top < client.bottom; top += pitch, ++row) {
        const bool selected = grid.selectionMode == sheet_grid_selection::rows && row == grid.selectedRow;
        // The selected row has to stand out from its neighbours: with sunken cells it alone is
        // pressed, otherwise it alone is raised.
        const bool pressed = grid.sunkenCells ? selected : !selected;
        Bevel(dc, 0, top, client.right, top + pitch, pressed);
        char number[16];
        std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(row));
        DrawText(dc, 2 + (selected ? 1 : 0), top + 3 + (selected ? 1 : 0), number, kBlack, kSilver);
    }
    SelectObject(dc, old);
    DeleteObject(font);
    EndPaint(window, &paint);
}

// In row mode a whole row matches whatever the column. In cell mode one cell matches, and only
// while editing is off. Rows and columns count from 1, so a stored 0 matches nothing and means no
// selection.
bool IsSelectedCell(const CSheetGrid& grid, int32_t row, int32_t column) {
    if (grid.selectionMode == sheet_grid_selection::rows) return row == grid.selectedRow;
    if (grid.selectionMode == sheet_grid_selection::cells && !grid.editingEnabled)
        return row == grid.selectedRow && column == grid.selectedColumn;
    return false;
}

void PaintBody(HWND window, CSheetGrid& grid) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    HFONT font = MakeGridFont(grid);
    HGDIOBJ old = SelectObject(dc, font);
    const int pitch = grid.RowPitch();
    // The right end of the shown columns is computed before the rows are drawn, because both the
    // row line and the final fill need it, even when the table has no rows. Hidden columns add 0.
    int rightEnd = 0;
    for (int32_t c = grid.firstColumn + 1; c <= grid.columns && rightEnd < client.right; ++c)
        rightEnd += ColumnPixels(grid, c);
    int32_t row = grid.firstRow + 1;
    int top = 0;
    for (; top < client.bottom; top += pitch, ++row) {
        if (row > grid.rows) break;
        FillBox(dc, 0, top, rightEnd, top + 1, kSilver);
        int x = 0;
        for (int32_t c = grid.firstColumn + 1; c <= grid.columns && x < client.right; ++c) {
            if (grid.widths[c - 1] == 0) continue;
            const int right = x + ColumnPixels(grid, c);
            SheetCell cell;
            // A cell that cannot be fetched is painted as an empty silver one, so a failed read
            // does not stop the rest of the painting.
            if (!grid.GetCell(row, c, &cell)) cell = SheetCell{"", kBlack, kSilver};
            const bool selected = IsSelectedCell(grid, row, c);
            const bool pressed = grid.sunkenCells ? !selected : selected;
            // In a sunken grid the selected cell is raised, and its text moves one pixel up and
            // left to go with it.
            const int shift = grid.sunkenCells && selected ? -1 : 0;
            Bevel(dc, x, top, right, top + pitch, pressed);
            FillBox(dc, x + 2, top + 2, right - 3, top + pitch - 2, cell.background);
            DrawText(dc, x + 3 + shift, top + 3 + shift, FitText(dc, cell.text, right - x - 6), cell.textColour,
                     cell.background);
            x = right;
        }
    }
    // These two fills cover what lies below the last row and right of the last column. Either may
    // be empty, in which case FillBox does nothing.
    FillBox(dc, 0, top, client.right, client.bottom, kSilver);
    FillBox(dc, rightEnd, 0, client.right, client.bottom, kSilver);
    SelectObject(dc, old);
    DeleteObject(font);
    EndPaint(window, &paint);
}

void SetVerticalRange(CSheetGrid& grid) {
    // The product is taken in 64 bits because large tables overflow 32: 200 million rows at a
    // pitch of 20 make 4,000 million pixels. If the rows fit the body the range is 0 to 0, for
    // which Windows hides the bar.
    const int range = static_cast<int64_t>(grid.rows) * grid.RowPitch() < grid.bodyHeight ? 0 : grid.rows;
    SetScrollRange(grid.body, SB_VERT, 0, range, FALSE);
    SetScrollPos(grid.body, SB_VERT, std::min(grid.firstRow, range), TRUE);
    SetScrollRange(grid.body, SB_HORZ, 0, std::max(grid.columns - 1, 0), FALSE);
    SetScrollPos(grid.body, SB_HORZ, grid.firstColumn, TRUE);
}

// A positive count moves down the table and a negative one up, stopping at row 0. The body and
// margin are invalidated together, since both draw from firstRow.
void ScrollRows(CSheetGrid& grid, int32_t count) {
    const int32_t before = grid.firstRow;
    grid.firstRow = std::max(grid.firstRow + count, 0);
    // This is the index of the first shown row's first cell, counting cells row by row: firstRow 3
    // with 5 columns gives 15. It is kept in 64 bits because rows times columns can exceed 32, and
    // it must change whenever firstRow does.
    grid.firstCell = static_cast<int64_t>(grid.firstRow) * grid.columns;
    if (grid.firstRow == before) return;
    SetScrollPos(grid.body, SB_VERT, grid.firstRow, TRUE);
    InvalidateRect(grid.body, nullptr, FALSE);
    InvalidateRect(grid.margin, nullptr, FALSE);
}

// The thumb's row: the message carries its low 16 bits, the bar's track position all of them.
int32_t ThumbPosition(const CSheetGrid& grid, WPARAM wParam) {
    const int32_t carried = HIWORD(wParam);
    SCROLLINFO info{};
    info.fMask = SIF_TRACKPOS;
    if (GetScrollInfo(grid.body, SB_VERT, &info) && (info.nTrackPos & 0xFFFF) == carried) return info.nTrackPos;
    return carried;
}

void ThumbTo(CSheetGrid& grid, int32_t position) {
    int32_t difference = position - grid.firstRow;
    if (difference > kLongThumbMove) {
        const int32_t pitch = grid.RowPitch();
        // With a difference of 40000 and a pitch of 19, 2105 steps cover 39995 rows and the
        // remaining 5 are scrolled below.
        for (int32_t steps = difference / pitch; steps > 0; --steps) ScrollRows(grid, pitch);
        // The rows the whole steps leave over, so that the view stops at the thumb's row.
        difference %= pitch;
    }
    ScrollRows(grid, difference);
}

void VerticalScroll(CSheetGrid& grid, WPARAM wParam, LPARAM lParam) {
    // At least one row, so that paging still moves when the body is lower than a single row.
    const int32_t page = std::max(grid.bodyHeight / grid.RowPitch(), 1);
    switch (LOWORD(wParam)) {
    case SB_LINEUP: ScrollRows(grid, -1); break;
    case SB_LINEDOWN: ScrollRows(grid, 1); break;
    // A window's own scroll bar sends lParam 0, which gives a plain page. A sender that puts 707
    // in the low word supplies a signed row count in the high word instead, so either page message
    // can then move in either direction.
    case SB_PAGEUP: ScrollRows(grid, LOWORD(lParam) == 707 ? static_cast<short>(HIWORD(lParam)) : -page); break;
    case SB_PAGEDOWN: ScrollRows(grid, LOWORD(lParam) == 707 ? static_cast<short>(HIWORD(lParam)) : page); break;
    case SB_THUMBPOSITION: ThumbTo(grid, ThumbPosition(grid, wParam)); break;
    default: break;
    }
}

void HorizontalScroll(CSheetGrid& grid, WPARAM wParam) {
    // The editor is a child window placed over its cell and does not move when the columns do, so
    // its text is stored and it is hidden before the scroll.
    grid.CommitEditor();
    int32_t column = grid.firstColumn;
    switch (LOWORD(wParam)) {
    case SB_LINELEFT:
    // Columns differ in width, so line and page messages both move by exactly one column.
    case SB_PAGELEFT: column = std::max(column - 1, 0); break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT: column = std::min(column + 1, std::max(grid.columns - 1, 0)); break;
    case SB_THUMBPOSITION: column = std::clamp<int32_t>(static_cast<short>(HIWORD(wParam)), 0, std::max(grid.columns - 1, 0)); break;
    default: return;
    }
    if (column == grid.firstColumn) return;
    grid.firstColumn = column;
    SetScrollPos(grid.body, SB_HORZ, column, TRUE);
    InvalidateRect(grid.body, nullptr, FALSE);
    InvalidateRect(grid.titleBar, nullptr, FALSE);
}

// The cells are not copied up front: the callback reads one by index from the cell file each time
// it is asked, and returns false when the read fails. It holds a reference to grid, so it must not
// be called after the grid is gone.
void WriteGridRoutingSql(const CSheetGrid& grid, const char* path) {
    RoutingTable routing;
    routing.rows = grid.rows;
    routing.columns = grid.columns;
    routing.processName = grid.processName;
    routing.cellText = [&grid](int64_t index, std::string* text) {
        SheetCell cell;
        if (!ReadSheetCell(grid.cellFile, index, &cell)) return false;
        *text = cell.text;
        return true;
    };
    ExportRoutingSql(routing, path);
}

LRESULT CALLBACK SheetBodyWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CSheetGrid* grid = SheetGridOfWindow(window);
    // The grid is attached only after the three windows exist and is detached when the margin is
    // destroyed. Messages outside that span, including those sent during window creation, get
    // default handling.
    if (grid == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: PaintBody(window, *grid); return 0;
    case WM_SIZE:
        grid->bodyWidth = LOWORD(lParam);
        grid->bodyHeight = HIWORD(lParam);
        SetVerticalRange(*grid);
        return 0;
    case WM_VSCROLL: VerticalScroll(*grid, wParam, lParam); return 0;
    case WM_HSCROLL: HorizontalScroll(*grid, wParam); return 0;
    case WM_LBUTTONDOWN:
    case sheet_grid_message::selectRow:
        // CommitEditor writes to the selected cell, so it has to run before SelectAt changes the
        // selection. Otherwise the typed text would land in the newly clicked cell.
        grid->CommitEditor();
        if (grid->selectionMode != sheet_grid_selection::none)
            grid->SelectAt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        // The host is told of the click after the selection is updated, and also when selection is
        // switched off or the click hit no row.
        SendMessageA(grid->parent, sheet_grid_message::clicked, 0, 0);
        return 0;
    case WM_RBUTTONDOWN:
        if (grid->editingEnabled && grid->selectionMode >= sheet_grid_selection::cells) grid->CommitEditor();
        return 0;
    case sheet_grid_message::relayout: grid->Relayout(); return 0;
    case sheet_grid_message::enlarge: grid->EnlargeFont(); return 0;
    case sheet_grid_message::shrink: grid->ShrinkFont(); return 0;
    case sheet_grid_message::writeRoutingSql:
        // lParam carries a pointer to the path, so the sender must keep the string alive until the
        // message has been handled.
        if (lParam != 0) WriteGridRoutingSql(*grid, reinterpret_cast<const char*>(lParam));
        return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The shown column whose right border lies within one pixel of x in the title bar, or 0.
int32_t ColumnBorderAt(const CSheetGrid& grid, int x) {
    int right = 0;
    for (int32_t c = grid.firstColumn + 1; c <= grid.columns; ++c) {
        if (grid.widths[c - 1] == 0) continue;
        right += ColumnPixels(grid, c);
        if (x >= right - 1 && x <= right + 1) return c;
        if (right > x + 1) break;
    }
    return 0;
}

// An inverted vertical line at x across the title bar and the body (drawn again, it goes).
void InvertResizeLine(const CSheetGrid& grid, int x) {
    // A negative x means that no line is on screen, which lets callers erase the previous line
    // without checking whether there was one.
    if (x < 0) return;
    for (HWND w : {grid.titleBar, grid.body}) {
        RECT client{};
        GetClientRect(w, &client);
        HDC dc = GetDC(w);
        PatBlt(dc, x, 0, 1, client.bottom, DSTINVERT);
        ReleaseDC(w, dc);
    }
}

// A drag runs from press to release: the press records the column and its starting x, moves shift
// an inverted line, and the release applies the new width. Nothing in widths changes before the
// release.
void TitleMouse(HWND window, CSheetGrid& grid, UINT message, int x) {
    switch (message) {
    case WM_MOUSEMOVE:
        if (grid.dragging) {
            // The old line must be inverted back before lastLineX is overwritten, or it would stay
            // on screen.
            InvertResizeLine(grid, grid.lastLineX);
            grid.lastLineX = x;
            InvertResizeLine(grid, x);
        } else if (ColumnBorderAt(grid, x) != 0) {
            SetCursor(LoadCursorA(0, IDC_SIZEWE));
        }
        return;
    case WM_LBUTTONDOWN:
        grid.resizeColumn = ColumnBorderAt(grid, x);
        if (grid.resizeColumn == 0) return;
        // Capture keeps moves and the release coming here when the pointer leaves the title bar.
        // Without it a drag could end unnoticed and leave dragging set.
        SetCapture(window);
        grid.dragging = true;
        grid.pressX = x;
        grid.lastLineX = -1;
        return;
    case WM_LBUTTONUP: {
        if (!grid.dragging) return;
        ReleaseCapture();
        InvertResizeLine(grid, grid.lastLineX);
        grid.dragging = false;
        grid.lastLineX = -1;
        // The distance becomes whole characters, rounded toward zero: at charWidth 7 a drag of 20
        // pixels adds 2 characters, and one of 6 pixels either way changes nothing.
        const int32_t characters = (x - grid.pressX) / std::max(grid.charWidth, 1);
        if (characters != 0 && grid.resizeColumn >= 1) {
            int32_t& width = grid.widths[static_cast<size_t>(grid.resizeColumn - 1)];
            // The floor of 2 keeps a drag from reaching 0, which would hide the column and put its
            // border out of reach.
            width = std::max(width + characters, 2);
            InvalidateRect(grid.titleBar, nullptr, TRUE);
            InvalidateRect(grid.body, nullptr, TRUE);
        }
        grid.resizeColumn = 0;
        return;
    }
    default: return;
    }
}

LRESULT CALLBACK SheetTitleWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CSheetGrid* grid = SheetGridOfWindow(window);
    if (grid == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: PaintTitleBar(window, *grid); return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    // The cast to short keeps the sign: while captured, a pointer left of the window reports a
    // negative x, which would otherwise read as a value near 65535.
    case WM_LBUTTONUP: TitleMouse(window, *grid, message, static_cast<short>(LOWORD(lParam))); return 0;
    case sheet_grid_message::relayout: grid->Relayout(); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK SheetMarginWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CSheetGrid* grid = SheetGridOfWindow(window);
    if (grid == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: PaintMargin(window, *grid); return 0;
    case WM_LBUTTONDOWN:
        // Clicks on the blank strip beside the title bar are ignored. Lower ones are passed on in
        // body coordinates by taking off the title height, so y 66 in the margin becomes 40 in the
        // body, and SelectAt does the row arithmetic for both windows.
        if (static_cast<short>(HIWORD(lParam)) >= 27)
            SendMessageA(grid->body, sheet_grid_message::selectRow, 0,
                         MAKELPARAM(LOWORD(lParam), static_cast<short>(HIWORD(lParam)) - kTitleHeight));
        return 0;
    // SelectAt sends this back after a row selection has changed. The host receives selectedRow as
    // it now stands, which is 0 when the click cleared the selection.
    case sheet_grid_message::selectRow:
        InvalidateRect(window, nullptr, FALSE);
        if (grid->selectionMode == sheet_grid_selection::rows)
            SendMessageA(grid->parent, sheet_grid_message::rowChosen, 0, grid->selectedRow);
        return 0;
    case sheet_grid_message::relayout: grid->Relayout(); return 0;
    case WM_DESTROY:
        // The margin owns the grid's lifetime, so the grid must have been allocated with new. The
        // window longs are cleared before the delete so that later messages to these windows find
        // no grid instead of a dangling pointer.
        for (HWND w : {grid->body, grid->titleBar, grid->margin})
            if (w && IsWindow(w)) SetWindowLongPtrA(w, 0, 0);
        delete grid;
        return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

void RegisterGridClass(const char* name, WNDPROC procedure, HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = procedure;
    // Window long 0 needs room for a pointer, 4 or 8 bytes depending on the build, and 12 holds
    // either.
    wc.cbWndExtra = 12;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.lpszClassName = name;
    RegisterClassA(&wc);  // a second registration fails and the class stays
}

// Shown or hidden by the grid alone (the host may itself be hidden).
bool EditorShown(const CSheetGrid& grid) {
    // IsWindowVisible would also look at the parents and report false under a hidden host, so the
    // style bit is tested instead.
    return grid.editor && (GetWindowLongA(grid.editor, GWL_STYLE) & WS_VISIBLE) != 0;
}

}  // namespace

// Pass only windows of the grid's own classes: another class may keep something else at offset 0,
// and the value is cast without a check. The result is null before the grid is attached and after
// it is deleted.
CSheetGrid* SheetGridOfWindow(HWND window) {
    return window != 0 ? reinterpret_cast<CSheetGrid*>(GetWindowLongPtrA(window, 0)) : nullptr;
}

// On success the windows hold this object and the margin deletes it when destroyed. On failure the
// caller still owns it.
bool CSheetGrid::CreateGrid(HWND host, int32_t classNumber, int32_t rowCount, int32_t columnCount, int32_t offset) {
    parent = host;
    topOffset = offset;
    rows = std::max(rowCount, 0);
    columns = std::max(columnCount, 0);
    firstRow = 0;
    firstCell = 0;
    firstColumn = 0;
    selectedRow = 0;
    selectedColumn = 0;
    HDC dc = GetDC(host);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(host, dc);
    // If the metrics cannot be read they stay 0, and the floor of 4 still leaves a usable
    // character size for layout and division.
    charHeight = std::max<int32_t>(metrics.tmHeight + metrics.tmExternalLeading, 4);
    charWidth = std::max<int32_t>(metrics.tmAveCharWidth, 4);
    const HINSTANCE instance = static_cast<HINSTANCE>(GetWindowLongA(host, GWL_HINSTANCE));
    char bodyClass[32], titleClass[32], marginClass[32];
    // The three names stay distinct for one classNumber: 3 gives "MARGIN 3", "TITLE 7" and "BODY
    // 11".
    std::snprintf(marginClass, sizeof marginClass, "MARGIN %d", classNumber);
    std::snprintf(titleClass, sizeof titleClass, "TITLE %d", classNumber + 4);
    std::snprintf(bodyClass, sizeof bodyClass, "BODY %d", classNumber + 8);
    RegisterGridClass(bodyClass, SheetBodyWndProc, instance);
    RegisterGridClass(titleClass, SheetTitleWndProc, instance);
    RegisterGridClass(marginClass, SheetMarginWndProc, instance);
    RECT client{};
    GetClientRect(host, &client);
    const int left = marginChars * charWidth;
    const DWORD style = WS_CHILD | WS_VISIBLE;
    body = CreateWindowExA(0, bodyClass, "SPREADSHEET", style | WS_VSCROLL | WS_HSCROLL, left,
                           topOffset + kTitleHeight, std::max<int>(client.right - left, 0),
                           std::max<int>(client.bottom - topOffset - kTitleHeight, 0), host, 0, instance, nullptr);
    titleBar = CreateWindowExA(0, titleClass, "SPREADSHEET", style, left, topOffset, std::max<int>(client.right - left, 0),
                               kTitleHeight, host, 0, instance, nullptr);
    margin = CreateWindowExA(0, marginClass, "SPREADSHEET", style, 0, topOffset, left,
                             std::max<int>(client.bottom - topOffset, 0), host, 0, instance, nullptr);
    if (!body || !titleBar || !margin) {
        // The window longs are not set yet, so destroying the margin here does not delete this
        // object.
        for (HWND w : {body, titleBar, margin})
            if (w) DestroyWindow(w);
        body = titleBar = margin = 0;
        return false;
    }
    // Attaching comes after creation, so the first WM_SIZE went to default handling. Relayout then
    // supplies the body size and scroll ranges that were missed.
    for (HWND w : {body, titleBar, margin}) SetWindowLongPtrA(w, 0, reinterpret_cast<LONG_PTR>(this));
    Relayout();
    return true;
}

// The margin's width follows charWidth, so this must run after a font change as well as after the
// host is resized. Before the windows exist it does nothing.
void CSheetGrid::Relayout() {
    if (!parent || !body) return;
    RECT client{};
    GetClientRect(parent, &client);
    const int left = marginChars * charWidth;
    MoveWindow(titleBar, left, topOffset, std::max<int>(client.right - left, 0), kTitleHeight, TRUE);
    MoveWindow(margin, 0, topOffset, left, std::max<int>(client.bottom - topOffset, 0), TRUE);
    MoveWindow(body, left, topOffset + kTitleHeight, std::max<int>(client.right - left, 0),
               std::max<int>(client.bottom - topOffset - kTitleHeight, 0), TRUE);
    RECT inside{};
    GetClientRect(body, &inside);
    // MoveWindow sends WM_SIZE only when the size really changes, so the body size is read again
    // here. The scroll range needs refreshing even then, because a new font alters the row pitch.
    bodyWidth = inside.right;
    bodyHeight = inside.bottom;
    SetVerticalRange(*this);
}

void CSheetGrid::RepaintAll(bool erase) const {
    for (HWND w : {body, titleBar, margin})
        if (w) InvalidateRect(w, nullptr, erase ? TRUE : FALSE);
}

// Height and width grow together up to a height of 23. The layout is requested through the host,
// not done here, so the host can take part in it.
void CSheetGrid::EnlargeFont() {
    if (charHeight >= 23) return;
    ++charHeight;
    ++charWidth;
    if (parent) SendMessageA(parent, sheet_grid_message::relayout, 0, 0);
}

void CSheetGrid::WidenColumnsToCells() {
    HDC dc = GetDC(parent);
    HFONT font = MakeGridFont(*this);
    HGDIOBJ old = SelectObject(dc, font);
    // Cells are read from the file one by one: the first rows are measured, not a table of millions.
    constexpr int32_t kMeasuredRows = 100;
    constexpr int32_t kMeasuredCells = 20000;
    // The limits combine as a minimum: 500 columns allow 20000 / 500 = 40 rows, while a table
    // wider than 20000 columns still gets one row measured.
    const int32_t measuredRows = std::min({rows, kMeasuredRows, std::max(kMeasuredCells / std::max(columns, 1), 1)});
    for (int32_t row = 1; row <= measuredRows; ++row) {
        for (int32_t column = 1; column <= columns && column <= static_cast<int32_t>(widths.size()); ++column) {
            int32_t& width = widths[static_cast<size_t>(column - 1)];
            if (width == 0) continue;
            // A cell shows its text from 5 pixels in and cuts what reaches its last 6 (FitText).
            const std::string text = GetCellText(row, column);
            SIZE extent{};
            GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
            // FitText needs the text to be narrower than the cell less 6 pixels, hence the 7, and
            // the division rounds up. At charWidth 7 a text of 50 pixels gives 63 / 7 = 9
            // characters. Columns are only ever widened, and hidden ones were skipped above.
            width = std::max(width, (extent.cx + 7 + charWidth - 1) / std::max(charWidth, 1));
        }
    }
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(parent, dc);
}

void CSheetGrid::ShrinkFont() {
    if (charWidth <= 3) return;
    --charHeight;
    --charWidth;
    if (parent) SendMessageA(parent, sheet_grid_message::relayout, 0, 0);
}

// Scrolls no further than needed. With firstRow 10 and 20 visible rows, asking for row 35 moves
// down 5, so rows 16 to 35 show and the wanted one is last.
void CSheetGrid::ScrollCellIntoView(int32_t row, int32_t column) {
    if (!body) return;
    const int32_t visible = std::max(bodyHeight / RowPitch(), 1);
    if (row - 1 < firstRow) ScrollRows(*this, (row - 1) - firstRow);
    else if (row > firstRow + visible) ScrollRows(*this, row - firstRow - visible);
    if (column - 1 < firstColumn) {
        firstColumn = std::max(column - 1, 0);
    } else {
        int x = 0;
        for (int32_t c = firstColumn + 1; c <= column && c <= columns; ++c) x += widths[c - 1] * charWidth;
        // Columns are dropped from the left until the wanted one's right edge fits. In a body of
        // 300 with columns of 100, column 5 starts at x 500 and firstColumn ends at 2. A column
        // wider than the body ends up first instead of being scrolled past.
        while (x > bodyWidth && firstColumn < column - 1) {
            x -= widths[firstColumn] * charWidth;
            ++firstColumn;
        }
    }
    SetScrollPos(body, SB_HORZ, firstColumn, TRUE);
    RepaintAll(false);
}

// The rectangle is in body coordinates and is not clipped: a row above the view gives a negative
// top, and a cell may lie beyond the right or bottom edge. It fails for hidden columns and for
// those scrolled off to the left.
bool CSheetGrid::GetCellRect(int32_t row, int32_t column, RECT* rect) const {
    if (!InTable(row, column) || column - 1 < firstColumn || widths[column - 1] == 0) return false;
    int left = 0;
    for (int32_t c = firstColumn + 1; c < column; ++c) left += widths[c - 1] * charWidth;
    const int top = (row - firstRow - 1) * RowPitch();
    *rect = RECT{left, top, left + widths[column - 1] * charWidth, top + RowPitch()};
    return true;
}

// Animates a picture of the given cell into its place and returns the number of moves made, or 0
// if nothing could be shown. The picture is only drawn on screen; the cell itself is not stored
// here.
int32_t CSheetGrid::SlideCellIn(int32_t row, int32_t column, const SheetCell& cell) {
    RECT place{};
    if (!body || !IsWindowVisible(body) || !GetCellRect(row, column, &place)) return 0;
    const int width = place.right - place.left, height = place.bottom - place.top;
    const int W = bodyWidth, H = bodyHeight;
    const int l = place.left, t = place.top, r = place.right, b = place.bottom;
    // From the nearest edge: the start of the image and its step.
    enum class From { left, right, top, bottom } from;
    if (t < l) from = l <= H - t ? From::bottom : From::left;
    else if (t == l) from = H - b <= W ? From::right : From::bottom;
    else from = t > W - r ? From::top : (H - b <= t ? From::right : From::bottom);
    POINT at{l, t};
    POINT step{0, 0};
    switch (from) {
    case From::left: at.x = -width; step.x = 2; break;
    case From::right: at.x = W; step.x = -2; break;
    case From::top: at.y = -height; step.y = 2; break;
    case From::bottom: at.y = H; step.y = -2; break;
    }
    HDC dc = GetDC(body);
    HDC image = CreateCompatibleDC(dc);
    HBITMAP imageBits = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ oldImage = SelectObject(image, imageBits);
    HDC under = CreateCompatibleDC(dc);
    HBITMAP underBits = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ oldUnder = SelectObject(under, underBits);
    Bevel(image, 0, 0, width, height, !sunkenCells);
    FillBox(image, 3, 3, width - 3, height - 3, cell.background);
    HFONT font = MakeGridFont(*this);
    HGDIOBJ oldFont = SelectObject(image, font);
    DrawText(image, 5, 4, FitText(image, cell.text, width - 6), cell.textColour, cell.background);
    SelectObject(image, oldFont);
    DeleteObject(font);
    int32_t steps = 0;
    // The pixels under the starting position are saved before the first draw, since the loop
    // begins by covering them.
    BitBlt(under, 0, 0, width, height, dc, at.x, at.y, SRCCOPY);
    for (;;) {
        BitBlt(dc, at.x, at.y, width, height, image, 0, 0, SRCCOPY);
        const bool arrived = (step.x > 0 && at.x >= l) || (step.x < 0 && at.x <= l) || (step.y > 0 && at.y >= t) ||
                             (step.y < 0 && at.y <= t);
        // The cap bounds the loop however far the cell has to travel. Arrival is tested first, so
        // the final draw is not counted as a move: a cell 70 wide sliding from the left edge to x
        // 0 takes 35.
        if (arrived || ++steps > 4000) break;
        // Put back what the image covered, then save what it will cover.
        BitBlt(dc, at.x, at.y, width, height, under, 0, 0, SRCCOPY);
        // The step is clamped to the target, so an odd distance still ends exactly on the cell.
        // The axis without a step keeps its coordinate.
        at.x = step.x > 0 ? std::min<LONG>(at.x + step.x, l) : step.x < 0 ? std::max<LONG>(at.x + step.x, l) : at.x;
        at.y = step.y > 0 ? std::min<LONG>(at.y + step.y, t) : step.y < 0 ? std::max<LONG>(at.y + step.y, t) : at.y;
        BitBlt(under, 0, 0, width, height, dc, at.x, at.y, SRCCOPY);
    }
    SelectObject(under, oldUnder);
    DeleteObject(underBits);
    DeleteDC(under);
    SelectObject(image, oldImage);
    DeleteObject(imageBits);
    DeleteDC(image);
    ReleaseDC(body, dc);
    // The area is invalidated so that the normal painter replaces the sliding picture, with one
    // extra pixel on either side.
    const RECT widened{place.left - 1, place.top, place.right + 1, place.bottom};
    InvalidateRect(body, &widened, FALSE);
    return steps;
}

// Takes body coordinates. Its callers must have committed the editor first, because this
// overwrites the selected cell that CommitEditor writes to.
void CSheetGrid::SelectAt(int x, int y) {
    if (columns <= 0) return;
    // A click to the right of the last column keeps this default and counts as the last column.
    int32_t column = columns;
    int right = 0;
    for (int32_t c = firstColumn + 1; c <= columns; ++c) {
        right += widths[c - 1] * charWidth;
        if (widths[c - 1] != 0 && right >= x + 3) {
            column = c;
            break;
        }
    }
    // Three pixels are added and the division rounds up, so at a pitch of 20 y from 0 to 17 is the
    // first shown row and 18 is already the second. The column test above uses the same 3 pixels.
    const int32_t row = firstRow + (y + 3 + RowPitch() - 1) / RowPitch();
    if (y < 0 || row < 1 || row > rows) return;
    const int32_t previousRow = selectedRow;
    const int32_t previousColumn = selectedColumn;
    if (selectionMode == sheet_grid_selection::rows) {
        // Clicking the selected row again clears the selection. The margin is notified in both
        // cases and passes the result to the host.
        selectedRow = row == selectedRow ? 0 : row;
        RepaintAll(false);
        if (margin) SendMessageA(margin, sheet_grid_message::selectRow, static_cast<WPARAM>(row), 0);
        return;
    }
    selectedRow = row;
    if (selectionMode == sheet_grid_selection::cells && !editingEnabled) {
        const bool same = row == previousRow && column == previousColumn;
        // A second click on the same cell clears only the column. The row stays set, but column 0
        // is enough for IsSelectedCell to match nothing.
        selectedColumn = same ? 0 : column;
        // The highlight is stored as the cell's background colour, so the old cell is reset before
        // the new one is coloured. On a repeated click only the reset happens.
        if (previousRow >= 1 && previousColumn >= 1) SetCellBackColor(previousRow, previousColumn, kSilver);
        if (!same) SetCellBackColor(row, column, kYellow);
    } else {
        selectedColumn = column;
    }
    RepaintAll(false);
    // The editor opens last because it takes its place and text from the selection just stored.
    if (selectionMode == sheet_grid_selection::cells && editingEnabled) OpenEditor();
}

// One edit control is created on first use and then moved from cell to cell. Nothing opens if the
// selected cell has no rectangle, for example in a hidden column.
void CSheetGrid::OpenEditor() {
    RECT place{};
    if (!body || !GetCellRect(selectedRow, selectedColumn, &place)) return;
    if (!editor) {
        const HINSTANCE instance = static_cast<HINSTANCE>(GetWindowLongA(body, GWL_HINSTANCE));
        editor = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, place.left, place.top,
                                 place.right - place.left, place.bottom - place.top, body,
                                 static_cast<HMENU>(kEditorId), instance, nullptr);
        if (!editor) return;
    } else {
        // A text not committed yet goes back into its own cell; a committed one is there already.
        if (EditorShown(*this) && editedRow >= 1 && editedColumn >= 1) {
            char left[kReopenedChars + 1] = {};
            GetWindowTextA(editor, left, sizeof left);
            SetCellText(editedRow, editedColumn, left, true);
        }
        ShowWindow(editor, SW_SHOW);
        MoveWindow(editor, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
    }
    SetWindowTextA(editor, GetCellText(selectedRow, selectedColumn).c_str());
    SetFocus(editor);
    // Recorded only after the previous text has been put back, since that step relies on the old
    // values.
    editedRow = selectedRow;
    editedColumn = selectedColumn;
}

// Does nothing when the editor is missing or hidden, so it can be called before any action. The
// text goes to the selected cell, so call it before changing the selection. Hiding the editor
// afterwards prevents a second store.
void CSheetGrid::CommitEditor() {
    if (!EditorShown(*this)) return;
    char text[kCommittedChars + 1] = {};
    GetWindowTextA(editor, text, sizeof text);
    SetCellText(selectedRow, selectedColumn, text, true);
    ShowWindow(editor, SW_HIDE);
}
