// The grid control: cell texts in rows of columns, painted with GDI; the mouse and the arrow keys
// move the active cell, a heading divider can be dragged, and typing edits the active cell when
// the owner allows it.
#include "platform/formgrid/formgrid.h"
#include "platform/formgrid/formgrid_text.h"
#include "formgrid_sheet.h"
#include "platform/formgrid/workbook.h"

#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int32_t kGridRowLimit = kFormGridMaxRow;
constexpr int32_t kGridColumnLimit = kFormGridMaxColumn;
// Widths count in 1/256 of a digit's width, so this is nine digits: with digits 7 pixels wide,
// 2304 * 7 / 256 = 63 pixels.
constexpr int32_t kGridDefaultWidth = 256 * 9;
// The height in pixels at which each row is drawn. Painting, hit testing and paging all divide or
// multiply by it; heights set by the owner are stored but do not enter into it.
constexpr int kGridRowHeight = 18;
constexpr int kGridRowHeaderWidth = 34;
// How many pixels to either side of a divider still count as a hit.
constexpr int kGridDividerSlack = 3;

struct GridColumnInfo {
    int32_t width = kGridDefaultWidth;
    std::string heading;
};

// Everything one grid window knows. WM_CREATE makes it, the window's extra bytes hold the pointer
// and WM_NCDESTROY deletes it; the exported functions reach it through GridOf. Rows and columns
// count from 1 throughout. What a cell holds besides its text lies in the sets and maps keyed by
// (row, column), so code that writes a text must bring those up to date as well.
struct GridState {
    std::vector<std::vector<std::string>> cells;  // [row - 1][column - 1], grown on demand
    std::vector<GridColumnInfo> columns;
    int32_t maxRow = 1, maxCol = 1;
    int32_t activeRow = 1, activeCol = 1;
    int32_t selRow1 = 1, selCol1 = 1, selRow2 = 1, selCol2 = 1;
    int32_t topRow = 1, leftCol = 1;
    bool inCellEditing = true, allowDelete = true, allowFill = true, allowMove = true;
    // Modes from 0 to 2. For showSelections 1 means shown at all times, 2 only while the grid has
    // the focus, and 0 not at all.
    int32_t hScroll = 2, vScroll = 2, showSelections = 2;
    // Holds back the requests made through Repaint; a WM_PAINT that arrives for another reason is
    // still painted.
    bool redrawSuspended = false;
    int16_t headerHeight = 18;
    char fontName[32] = "Arial";
    int32_t fontSize = 200, fontStyle = 0;
    COLORREF fontColour = 0;
    // Stands only until WM_CREATE has measured the font, or for good when measuring fails.
    int charWidth = 7;
    bool typing = false;      // the next typed character continues the cell's text
    int32_t dragColumn = 0;   // the column whose right divider is being dragged
    bool selecting = false;   // the left button went down on a cell: moves extend the selection
    std::vector<FormGridFontRange> fontRanges;  // fonts set on selections, later ones over earlier
    std::vector<FormGridBorderRange> borders;   // borders set on selections
    FormGridLayout layout;
    std::string lastError;    // the text of the last write error
    std::map<int32_t, int16_t> rowHeights;  // twips, rows given their own height
    std::set<std::pair<int32_t, int32_t>> numberCells;  // (row, column) of cells holding numbers
    std::set<std::pair<int32_t, int32_t>> formulaCells;  // cells whose entry is a formula
    std::map<std::pair<int32_t, int32_t>, FormGridDate> dateCells;  // cells holding a date
    std::map<std::pair<int32_t, int32_t>, double> figureValues;  // numbers shown in a text of their own
    int16_t defaultRowHeight = 0;           // twips; 0: the drawn row's height
    std::map<int32_t, int32_t> otherProperties;  // switches kept for their owner, by number
};

// Null for no window, a destroyed one, one of another class, or a grid without its state; the
// exported functions test for that first. The class name has to be compared before the extra bytes
// are read, because another class keeps something else there or has none.
GridState* GridOf(HWND grid) {
    if (!grid || !IsWindow(grid)) return nullptr;
    char name[32] = {};
    GetClassNameA(grid, name, static_cast<int>(sizeof name));
    if (std::strcmp(name, kFormGridClass) != 0) return nullptr;
    return reinterpret_cast<GridState*>(GetWindowLongPtrA(grid, 0));
}

// The column must be 1 or more and within the limit, which the callers see to. Missing columns are
// added with default width and no heading, so the reference holds only until the next growth.
GridColumnInfo& ColumnAt(GridState& s, int32_t column) {
    if (static_cast<int32_t>(s.columns.size()) < column) s.columns.resize(static_cast<size_t>(column));
    return s.columns[static_cast<size_t>(column - 1)];
}

// Rows are stored only as long as they were written. Without grow, a cell never reached gives
// null; with it, the row and the cells up to the column are created empty. The pointer goes stale
// when the sheet grows again.
std::string* CellAt(GridState& s, int32_t row, int32_t column, bool grow) {
    if (static_cast<int32_t>(s.cells.size()) < row) {
        if (!grow) return nullptr;
        s.cells.resize(static_cast<size_t>(row));
    }
    std::vector<std::string>& r = s.cells[static_cast<size_t>(row - 1)];
    if (static_cast<int32_t>(r.size()) < column) {
        if (!grow) return nullptr;
        r.resize(static_cast<size_t>(column));
    }
    return &r[static_cast<size_t>(column - 1)];
}

// Tests the fixed limits of the control and not the rows and columns shown, so a cell beyond
// maxRow can hold text.
bool ValidCell(int32_t row, int32_t column) {
    return row >= 1 && row <= kGridRowLimit && column >= 1 && column <= kGridColumnLimit;
}

// Reads the width without adding the column, which keeps painting from changing the state. The
// product is taken in 64 bits so that a large width does not overflow before the division.
int ColumnPixels(const GridState& s, int32_t column) {
    const int32_t width = column <= static_cast<int32_t>(s.columns.size()) ? s.columns[static_cast<size_t>(column - 1)].width
                                                                         : kGridDefaultWidth;
    return static_cast<int>(static_cast<int64_t>(width) * s.charWidth / 256);
}

// The colour of the font last set on a range holding the cell, else the grid's.
COLORREF CellColour(const GridState& s, int32_t row, int32_t column) {
    const FormGridFontRange* range = FontRangeAt(s.fontRanges, row, column);
    return range ? range->colour : s.fontColour;
}

// While redrawing is suspended the request is dropped and not remembered; the call that ends the
// suspension repaints the whole grid.
void Repaint(HWND grid, const GridState& s) {
    if (!s.redrawSuspended) InvalidateRect(grid, nullptr, TRUE);
}

// Whole rows below the heading, and at least one, so that a page key moves even in a very low
// window. A height of 200 with an 18-pixel heading gives 182 / 18 = 10.
int VisibleRows(HWND grid, const GridState& s) {
    RECT rc{};
    GetClientRect(grid, &rc);
    return std::max(1, (rc.bottom - s.headerHeight) / kGridRowHeight);
}

// Scrolls no further than needed. Rows share one height and can be calculated; columns differ in
// width, so their pixels have to be added up.
void KeepActiveVisible(HWND grid, GridState& s) {
    if (s.activeRow < s.topRow) s.topRow = s.activeRow;
    const int rows = VisibleRows(grid, s);
    // With ten rows visible from row 1, going to row 15 makes row 6 the first.
    if (s.activeRow >= s.topRow + rows) s.topRow = s.activeRow - rows + 1;
    if (s.activeCol < s.leftCol) s.leftCol = s.activeCol;
    RECT rc{};
    GetClientRect(grid, &rc);
    // Drops one column at a time from the left until the right edge of the active one fits. It
    // stops at the active column itself, which may be wider than the window.
    for (;;) {
        int x = kGridRowHeaderWidth;
        for (int32_t c = s.leftCol; c <= s.activeCol; ++c) x += ColumnPixels(s, c);
        if (x <= rc.right || s.leftCol >= s.activeCol) break;
        ++s.leftCol;
    }
}

// Left edge of a displayed column; -1 when it lies left of the first shown column.
int ColumnLeft(const GridState& s, int32_t column) {
    if (column < s.leftCol) return -1;
    int x = kGridRowHeaderWidth;
    for (int32_t c = s.leftCol; c < column; ++c) x += ColumnPixels(s, c);
    return x;
}

// The one way the mouse, the keys and GridSetActiveCell move the cell. Positions outside the shown
// rows and columns are pulled back to the edge, so callers pass "one further" without a check, and
// the selection shrinks to the new cell.
void MoveActive(HWND grid, GridState& s, int32_t row, int32_t column, bool notify) {
    row = std::clamp(row, 1, s.maxRow);
    column = std::clamp(column, 1, s.maxCol);
    const bool changed = row != s.activeRow || column != s.activeCol;
    s.activeRow = s.selRow1 = s.selRow2 = row;
    s.activeCol = s.selCol1 = s.selCol2 = column;
    s.typing = false;
    KeepActiveVisible(grid, s);
    Repaint(grid, s);
    // Sent last, when the state is complete, because the owner may call back into the grid while
    // handling it. An arrow key at the edge changes nothing and sends nothing.
    if (changed && notify) {
        SendMessageA(GetParent(grid), WM_COMMAND,
                     MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(grid)), form_grid_event::SelectionChanged),
                     static_cast<LPARAM>(grid));
    }
}

// The selection from the active cell to (row, column), in either direction; the active cell stays.
void ExtendSelection(HWND grid, GridState& s, int32_t row, int32_t column) {
    // With the active cell in row 5, reaching row 2 selects rows 2 to 5 and reaching row 8 selects
    // 5 to 8; the smaller bound goes first because painting and reading rely on that order.
    s.selRow1 = std::min(s.activeRow, row);
    s.selRow2 = std::max(s.activeRow, row);
    s.selCol1 = std::min(s.activeCol, column);
    s.selCol2 = std::max(s.activeCol, column);
    s.typing = false;
    Repaint(grid, s);
}

// A filled cell shown on the screen, drawn once the cells and lines are.
struct ScreenText {
    int32_t row, column;
    int x, y;
};

// A cell's text on the screen's one line per row: a line break, with the blanks around it, reads
// as one space.
std::string OneLine(const std::string& text) {
    std::string line;
    // A break was met and its space is still owed. The space is written only when more text
    // follows, so breaks at the end leave nothing behind.
    bool broken = false;
    for (char ch : text) {
        if (ch == '\r' || ch == '\n') {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            broken = true;
            continue;
        }
        if (broken) {
            if (ch == ' ') continue;
            // Breaks before the first character leave no space either: "\r\n a \r\n b" becomes "a
            // b".
            if (!line.empty()) line += ' ';
            broken = false;
        }
        line += ch;
    }
    return line;
}

// Paints in layers, each over the one before: background, headings, cell patterns and selection,
// column lines, texts, row numbers and row lines, borders, and last the frame of the active cell.
// Moving a layer changes what stays visible.
void PaintGrid(HWND grid, GridState& s) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(grid, &ps);
    RECT rc{};
    GetClientRect(grid, &rc);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    HBRUSH mark = CreateSolidBrush(RGB(204, 224, 255));
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    HPEN line = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
    // The previous pen and font are kept to be put back at the end, since a GDI object must not be
    // deleted while a device context still has it selected.
    HGDIOBJ oldPen = SelectObject(dc, line);
    FillRect(dc, &rc, white);
    RECT head{0, 0, rc.right, s.headerHeight};
    FillRect(dc, &head, face);
    RECT rowHead{0, 0, kGridRowHeaderWidth, rc.bottom};
    FillRect(dc, &rowHead, face);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, s.fontColour);
    const bool showSel = s.showSelections == 1 || (s.showSelections == 2 && GetFocus() == grid);
    // Texts are only collected in the cell loop. Drawn at once, a text running into the next
    // column would be covered when that column is filled.
    std::vector<ScreenText> texts;
    int x = kGridRowHeaderWidth;
    for (int32_t c = s.leftCol; c <= s.maxCol && x < rc.right; ++c) {
        const int w = ColumnPixels(s, c);
        // A column dragged or scaled down to no pixels is passed over, heading and texts included.
        if (w <= 0) continue;
        RECT h{x + 2, 0, x + w - 2, s.headerHeight};
        // The conditional yields a string of its own, which the reference keeps alive until the
        // heading is drawn.
        const std::string& heading = c <= static_cast<int32_t>(s.columns.size()) ? s.columns[static_cast<size_t>(c - 1)].heading : "";
        DrawTextA(dc, heading.c_str(), -1, &h, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        int y = s.headerHeight;
        for (int32_t r = s.topRow; r <= s.maxRow && y < rc.bottom; ++r, y += kGridRowHeight) {
            RECT cell{x, y, x + w, y + kGridRowHeight};
            PaintCellPattern(dc, s.layout, r, c, cell);
            // The active cell stays unmarked inside the selection; the black frame drawn at the
            // end shows it.
            if (showSel && r >= s.selRow1 && r <= s.selRow2 && c >= s.selCol1 && c <= s.selCol2 &&
                !(r == s.activeRow && c == s.activeCol))
                FillRect(dc, &cell, mark);
            // Looked up without growing, so that painting an empty part of the sheet creates no
            // cells.
            const std::string* text = CellAt(s, r, c, false);
            if (text && !text->empty()) texts.push_back(ScreenText{r, c, x, y});
        }
        x += w;
        MoveToEx(dc, x - 1, 0, nullptr);
        // With grid lines the divider runs down to the last row or the window's edge, whichever
        // comes first; without them it is drawn in the heading only.
        LineTo(dc, x - 1, s.layout.showGridlines
                              ? std::min<int>(rc.bottom, s.headerHeight + (s.maxRow - s.topRow + 1) * kGridRowHeight)
                              : s.headerHeight);
    }
    // The right edge of the last column drawn, where the horizontal lines end.
    const int right = x;
    // Each range's font is made once a paint, when the first of its cells is drawn.
    std::vector<HFONT> rangeFonts(s.fontRanges.size(), HFONT{});
    // Texts go over the grid lines: a text wider than its column runs on over the empty cells to
    // its right, as far as the first filled one or the window's edge.
    for (const ScreenText& t : texts) {
        int end = t.x + ColumnPixels(s, t.column);
        // Starting at x 34 with columns of 63 pixels, a text with two empty neighbours before a
        // filled cell gets 34 + 3 * 63 = 223 as its end.
        for (int32_t c = t.column + 1; c <= s.maxCol && end < rc.right; ++c) {
            const std::string* next = CellAt(s, t.row, c, false);
            if (next && !next->empty()) break;
            end += ColumnPixels(s, c);
        }
        RECT box{t.x + 2, t.y, std::min<int>(end, rc.right) - 2, t.y + kGridRowHeight};
        SetTextColor(dc, CellColour(s, t.row, t.column));
        // A cell of a range given a font is drawn in that font; the others in the grid's own.
        const FormGridFontRange* range = FontRangeAt(s.fontRanges, t.row, t.column);
        if (range) {
            // The range's position in the vector picks its slot among the fonts. This works
            // because the ranges do not change during a paint.
            HFONT& font = rangeFonts[static_cast<size_t>(range - s.fontRanges.data())];
            if (!font) {
                LOGFONTA logical = GridLogFont(range->name, range->style, ScreenFontHeight(range->size));
                logical.lfCharSet = DEFAULT_CHARSET;
                font = CreateFontIndirectA(&logical);
            }
            SelectObject(dc, font);
        }
        const auto figure = s.figureValues.find({t.row, t.column});
        // The cell is known to exist, as only filled ones were collected. A cell with a figure
        // passes the number along, so the text can be made from the value instead of the stored
        // string; others pass null.
        const std::string shown = OneLine(ShownCellText(s.layout, t.row, t.column, *CellAt(s, t.row, t.column, false),
                                                        figure == s.figureValues.end() ? nullptr : &figure->second));
        DrawTextA(dc, shown.c_str(), -1, &box, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        // Takes the range's font out of the device context, so that it can be deleted after the
        // loop and the next cell starts from the grid's own font.
        if (range) SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    }
    for (HFONT font : rangeFonts)
        if (font) DeleteObject(font);
    int y = s.headerHeight;
    for (int32_t r = s.topRow; r <= s.maxRow && y < rc.bottom; ++r, y += kGridRowHeight) {
        RECT number{0, y, kGridRowHeaderWidth - 2, y + kGridRowHeight};
        const std::string n = std::to_string(r);
        DrawTextA(dc, n.c_str(), -1, &number, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        MoveToEx(dc, 0, y + kGridRowHeight - 1, nullptr);
        LineTo(dc, s.layout.showGridlines ? right : kGridRowHeaderWidth, y + kGridRowHeight - 1);
    }
    MoveToEx(dc, 0, s.headerHeight - 1, nullptr);
    LineTo(dc, right, s.headerHeight - 1);
    // Comes after the grid lines, so that borders set by the owner lie over them.
    PaintBordersAndBreaks(grid, dc);
    RECT active{};
    // GridCellRect fails when the active cell is scrolled off to the left or above, or its column
    // has no width; no frame is drawn then.
    if (showSel && GridCellRect(grid, s.activeRow, s.activeCol, &active) == 0) {
        FrameRect(dc, &active, black);
        // A second frame one pixel further in makes the border two pixels thick.
        active = RECT{active.left + 1, active.top + 1, active.right - 1, active.bottom - 1};
        FrameRect(dc, &active, black);
    }
    // The old pen and font go back first; only then may the pen made here be deleted.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldFont);
    DeleteObject(line);
    DeleteObject(face);
    DeleteObject(white);
    DeleteObject(mark);
    DeleteObject(black);
    EndPaint(grid, &ps);
}

// The column whose right divider lies under x in the heading row; 0 when none.
int32_t DividerAt(const GridState& s, int x) {
    // Walks the right edges from the first shown column. With columns of 63 pixels the first edge
    // is at 34 + 63 = 97, so x from 94 to 100 finds it. When two edges lie that close together,
    // the left one wins.
    int edge = kGridRowHeaderWidth;
    for (int32_t c = s.leftCol; c <= s.maxCol; ++c) {
        edge += ColumnPixels(s, c);
        if (std::abs(x - edge) <= kGridDividerSlack) return c;
    }
    return 0;
}

// False in the headings, right of the last column and below the last row, with the two results
// left as they were.
bool CellAtPoint(HWND grid, const GridState& s, int x, int y, int32_t* row, int32_t* column) {
    if (x < kGridRowHeaderWidth || y < s.headerHeight) return false;
    const int32_t r = s.topRow + (y - s.headerHeight) / kGridRowHeight;
    int edge = kGridRowHeaderWidth;
    for (int32_t c = s.leftCol; c <= s.maxCol; ++c) {
        const int w = ColumnPixels(s, c);
        // The left edge belongs to the column and the right edge to the next, so a point has one
        // column at most and a column of no width is never hit.
        if (x >= edge && x < edge + w) {
            if (r > s.maxRow) return false;
            *row = r;
            *column = c;
            return true;
        }
        edge += w;
    }
    (void)grid;
    return false;
}

// What a cell's entry holds, by its text as typed: a formula ('='), a number, or a text.
void ClassifyEntry(GridState& s, int32_t row, int32_t column, const std::string& entry) {
    const std::pair<int32_t, int32_t> cell{row, column};
    // All four marks go first, so nothing of the cell's former content outlives a new entry; at
    // most one is set again below.
    s.numberCells.erase(cell);
    s.formulaCells.erase(cell);
    s.dateCells.erase(cell);
    s.figureValues.erase(cell);
    double number = 0;
    // A lone "=" is no formula yet; it falls through to the number test.
    if (!entry.empty() && entry[0] == '=' && entry.size() > 1) s.formulaCells.insert(cell);
    else if (ReadWorkbookEntryNumber(entry, &number)) s.numberCells.insert(cell);
}

// The first character after a move replaces the cell's text, later ones are added: "1" then "2"
// over "abc" gives "12". A backspace follows the same rule, emptying the cell at first and then
// taking one character at a time.
void TypeIntoActiveCell(HWND grid, GridState& s, char ch) {
    // The cell may never have been written, so it is created if need be; the active cell always
    // has a place to type into.
    std::string* text = CellAt(s, s.activeRow, s.activeCol, true);
    if (ch == '\b') {
        if (!s.typing) text->clear();
        else if (!text->empty()) text->pop_back();
    } else {
        if (!s.typing) text->clear();
        text->push_back(ch);
    }
    s.typing = true;
    // Judged anew after each character, since the kind can change while typing: "=" alone is not a
    // formula, "=1" is.
    ClassifyEntry(s, s.activeRow, s.activeCol, *text);
    Repaint(grid, s);
}

// The first switch makes and deletes the state; the second holds the messages that need it and is
// reached only when there is one.
LRESULT CALLBACK FormGridProc(HWND grid, UINT message, WPARAM wParam, LPARAM lParam) {
    GridState* s = reinterpret_cast<GridState*>(GetWindowLongPtrA(grid, 0));
    switch (message) {
    case WM_CREATE: {
        s = new GridState;
        // From this moment GridOf finds the grid.
        SetWindowLongPtrA(grid, 0, reinterpret_cast<LONG_PTR>(s));
        HDC dc = GetDC(grid);
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        // Widths count in digits of the grid's font, as the headings' lengths are meant.
        SIZE digit{};
        TEXTMETRICA tm{};
        // The digit's width decides how wide every column is drawn. If it cannot be measured the
        // font's average width serves, and failing that the default in GridState.
        if (GetTextExtentPoint32A(dc, "0", 1, &digit) && digit.cx > 0) s->charWidth = digit.cx;
        else if (GetTextMetricsA(dc, &tm) && tm.tmAveCharWidth > 0) s->charWidth = tm.tmAveCharWidth;
        SelectObject(dc, old);
        ReleaseDC(grid, dc);
        return 0;
    }
    // The last message a window gets. The pointer is zeroed as well, so a call during the rest of
    // the destruction finds no state instead of a deleted one.
    case WM_NCDESTROY:
        delete s;
        SetWindowLongPtrA(grid, 0, 0);
        return DefWindowProcA(grid, message, wParam, lParam);
    default:
        break;
    }
    // Windows sends some messages, such as WM_NCCREATE, before WM_CREATE has made the state.
    if (!s) return DefWindowProcA(grid, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        PaintGrid(grid, *s);
        return 0;
    case WM_ERASEBKGND:
        // Reported as erased because PaintGrid fills the whole client area itself; erasing
        // beforehand would only add flicker.
        return 1;
    case WM_GETDLGCODE:
        // In a dialog the arrow keys would otherwise move the focus to another control.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // In mode 2 the selection is visible only with the focus, so gaining or losing it changes
        // the picture.
        Repaint(grid, *s);
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(grid);
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        if (y < s->headerHeight) {
            // A press in the heading does something only on a divider. The capture keeps the moves
            // and the release coming when the mouse leaves the window.
            if ((s->dragColumn = DividerAt(*s, x)) != 0) SetCapture(grid);
            return 0;
        }
        int32_t row = 0, column = 0;
        if (!CellAtPoint(grid, *s, x, y, &row, &column)) return 0;
        // Extends from the active cell, which stays; no drag begins, so later moves do not change
        // the selection.
        if ((wParam & MK_SHIFT) != 0) {
            ExtendSelection(grid, *s, row, column);
        } else {
            // The owner is told of the new cell here, before the drag begins.
            MoveActive(grid, *s, row, column, true);
            s->selecting = true;
            SetCapture(grid);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        // The button state is tested too, so that a release the grid never saw does not leave the
        // selection following the mouse.
        if (s->selecting && (wParam & MK_LBUTTON) != 0) {
            int32_t row = 0, column = 0;
            if (CellAtPoint(grid, *s, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), &row, &column))
                ExtendSelection(grid, *s, row, column);
        }
        if (s->dragColumn != 0) {
            const int left = ColumnLeft(*s, s->dragColumn);
            // Left of the column's own edge the width stops at 0.
            const int pixels = std::max(0, GET_X_LPARAM(lParam) - left);
            // Turns pixels back into width units: 70 pixels with 7-pixel digits give 70 * 256 / 7
            // = 2560, ten digits.
            ColumnAt(*s, s->dragColumn).width = pixels * 256 / std::max(1, s->charWidth);
            Repaint(grid, *s);
        }
        return 0;
    case WM_LBUTTONUP:
        if (s->selecting) {
            s->selecting = false;
            ReleaseCapture();
        }
        if (s->dragColumn != 0) {
            // Cleared before the owner is told, so the drag is over by the time it reads the new
            // width. The message comes once, at the release, not for each move.
            s->dragColumn = 0;
            ReleaseCapture();
            SendMessageA(GetParent(grid), WM_COMMAND,
                         MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(grid)), form_grid_event::ColumnWidthChanged),
                         static_cast<LPARAM>(grid));
        }
        return 0;
    case WM_MOUSEWHEEL: {
        // One notch away from the user is +120, which gives -3: three rows towards the top.
        const int steps = -GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3;
        // Only the view moves; the active cell and the selection stay, even when that takes them
        // off the screen.
        s->topRow = std::clamp(s->topRow + steps, 1, s->maxRow);
        Repaint(grid, *s);
        return 0;
    }
    case WM_KEYDOWN:
        switch (static_cast<int>(wParam)) {
        case VK_LEFT: MoveActive(grid, *s, s->activeRow, s->activeCol - 1, true); return 0;
        case VK_RIGHT: MoveActive(grid, *s, s->activeRow, s->activeCol + 1, true); return 0;
        case VK_UP: MoveActive(grid, *s, s->activeRow - 1, s->activeCol, true); return 0;
        case VK_DOWN:
        case VK_RETURN: MoveActive(grid, *s, s->activeRow + 1, s->activeCol, true); return 0;
        // A page is the number of whole rows now visible; MoveActive stops it at the first or last
        // row.
        case VK_PRIOR: MoveActive(grid, *s, s->activeRow - VisibleRows(grid, *s), s->activeCol, true); return 0;
        case VK_NEXT: MoveActive(grid, *s, s->activeRow + VisibleRows(grid, *s), s->activeCol, true); return 0;
        case VK_DELETE:
            if (s->allowDelete && s->inCellEditing) {
                if (std::string* text = CellAt(*s, s->activeRow, s->activeCol, false)) text->clear();
                Repaint(grid, *s);
            }
            return 0;
        default:
            return 0;
        }
    case WM_CHAR: {
        const char ch = static_cast<char>(wParam);
        // Enter, Tab and Escape also arrive as characters and are dropped here; backspace is the
        // one control character that edits. The unsigned cast lets bytes above 127 through, which
        // as signed characters would be negative.
        if (s->inCellEditing && (ch == '\b' || static_cast<unsigned char>(ch) >= 32)) TypeIntoActiveCell(grid, *s, ch);
        return 0;
    }
    case WM_SIZE:
        Repaint(grid, *s);
        return 0;
    default:
        return DefWindowProcA(grid, message, wParam, lParam);
    }
}

}  // namespace

BOOL RegisterFormGridClass(HINSTANCE instance) {
    WNDCLASSA wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = FormGridProc;
    // Room for one pointer in each window, at offset 0, where FormGridProc keeps the GridState.
    wc.cbWndExtra = static_cast<int>(sizeof(void*));
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.lpszClassName = kFormGridClass;
    return RegisterClassA(&wc) != 0 ? TRUE : FALSE;
}

BOOL UnregisterFormGridClass(HINSTANCE instance) { return UnregisterClassA(kFormGridClass, instance); }

bool IsFormGrid(HWND grid) { return GridOf(grid) != nullptr; }

// Stores the text as it is, without judging it: "12" written this way is text, while through
// GridSetCellEntry it goes through ClassifyEntry. A row or column of 0 gives -1; a negative or too
// large one, a null text or a window that is no grid gives 1.
int32_t GridSetCellText(HWND grid, int32_t row, int32_t column, const char* text) {
    if (row == 0 || column == 0) return -1;
    GridState* s = GridOf(grid);
    if (!s || !text || !ValidCell(row, column)) return 1;
    *CellAt(*s, row, column, true) = text;
    // The marks of the former content must go with it, or an old figure or date would stay
    // attached to the new text. Callers that want a mark set it after this call.
    s->numberCells.erase({row, column});
    s->formulaCells.erase({row, column});
    s->dateCells.erase({row, column});
    s->figureValues.erase({row, column});
    // The text is no longer the one being typed, so the next key starts afresh.
    if (row == s->activeRow && column == s->activeCol) s->typing = false;
    Repaint(grid, *s);
    return 0;
}

// A cell never written reads as an empty text, also with result 0. A window that is no grid, a
// null or empty buffer or a cell past the limits returns 0 too, but leaves the buffer alone.
int32_t GridGetCellText(HWND grid, int32_t row, int32_t column, char* buffer, int32_t size) {
    if (row < 1 || column < 1) return -1;
    GridState* s = GridOf(grid);
    if (!s || !buffer || size <= 0 || !ValidCell(row, column)) return 0;
    const std::string* text = CellAt(*s, row, column, false);
    // One byte is kept for the closing zero: "abcdef" into a buffer of 4 gives "abc".
    const size_t n = text ? std::min(text->size(), static_cast<size_t>(size - 1)) : 0;
    if (n) std::memcpy(buffer, text->data(), n);
    buffer[n] = '\0';
    return 0;
}

// The same as typing the whole text into the cell: it is stored and then classified as a formula,
// a number or plain text.
int32_t GridSetCellEntry(HWND grid, int32_t row, int32_t column, const char* text) {
    if (row < 1 || column < 1) return -1;
    GridState* s = GridOf(grid);
    if (!s || !text || !ValidCell(row, column)) return 0;
    *CellAt(*s, row, column, true) = text;
    ClassifyEntry(*s, row, column, text);
    if (row == s->activeRow && column == s->activeCol) s->typing = false;
    Repaint(grid, *s);
    return 0;
}

int32_t GridSetCellDate(HWND grid, int32_t row, int32_t column, const char* shown, int32_t year, int32_t month,
                        int32_t day, int32_t hour, int32_t minute, int32_t second) {
    if (row < 1 || column < 1) return -1;
    GridState* s = GridOf(grid);
    if (!s || !shown || !ValidCell(row, column)) return 0;
    const bool valid = year >= 1900 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
                       hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
    // Must come before the date is stored, because writing the text erases the cell's marks. With
    // a field out of its range the cell keeps the shown text alone.
    GridSetCellText(grid, row, column, shown);
    if (valid) s->dateCells[{row, column}] = FormGridDate{year, month, day, hour, minute, second};
    return 0;
}

int32_t GridMoveCell(HWND grid, int32_t fromRow, int32_t fromColumn, int32_t toRow, int32_t toColumn) {
    if (fromRow < 1 || fromColumn < 1 || toRow < 1 || toColumn < 1) return -1;
    GridState* s = GridOf(grid);
    if (!s || !ValidCell(fromRow, fromColumn) || !ValidCell(toRow, toColumn)) return 0;
    // Moving a cell onto itself would end with emptying it.
    if (fromRow == toRow && fromColumn == toColumn) return 0;
    const std::pair<int32_t, int32_t> from{fromRow, fromColumn}, to{toRow, toColumn};
    const std::string* held = CellAt(*s, fromRow, fromColumn, false);
    const std::string text = held ? *held : std::string();  // the cells may move when the sheet grows
    // Clears the target's old marks, so only what the source held is added after it. The source is
    // emptied last, since that erases the marks being copied.
    GridSetCellText(grid, toRow, toColumn, text.c_str());
    if (s->numberCells.count(from)) s->numberCells.insert(to);
    if (s->formulaCells.count(from)) s->formulaCells.insert(to);
    if (auto d = s->dateCells.find(from); d != s->dateCells.end()) s->dateCells[to] = d->second;
    if (auto f = s->figureValues.find(from); f != s->figureValues.end()) s->figureValues[to] = f->second;
    GridSetCellText(grid, fromRow, fromColumn, "");
    return 0;
}

namespace {

// The cells of the last copy with what each held, and the text that went onto the clipboard with
// them: one for the whole program, so that a paste into another grid keeps them too.
struct KeptGridCell {
    std::string text;
    // More than one can be set: a cell written by GridSetCellFigure is a number and has a figure
    // as well.
    bool number = false, formula = false, hasDate = false, hasFigure = false;
    FormGridDate date;
    double figure = 0;
};
struct KeptGridCopy {
    std::string clipboardText;
    std::vector<std::vector<KeptGridCell>> rows;
};
// Made on first use and kept until the program ends; the grids share it, and each successful
// GridKeepCopy replaces it whole.
KeptGridCopy& KeptCopy() {
    static KeptGridCopy copy;
    return copy;
}

}  // namespace

// Remembers the cells beside the clipboard text that stands for them, because the text alone
// cannot carry dates or figures. GridPasteText recognises the copy by comparing that text, so it
// must be exactly what goes onto the clipboard.
int32_t GridKeepCopy(HWND grid, int32_t row1, int32_t column1, int32_t row2, int32_t column2, const char* clipboardText) {
    GridState* s = GridOf(grid);
    if (!s || !clipboardText || row1 < 1 || column1 < 1 || row2 < row1 || column2 < column1) return 1;
    KeptGridCopy copy;
    copy.clipboardText = clipboardText;
    for (int32_t r = row1; r <= row2; ++r) {
        copy.rows.emplace_back();
        for (int32_t c = column1; c <= column2; ++c) {
            KeptGridCell cell;
            const std::pair<int32_t, int32_t> at{r, c};
            // Cells never written or outside the limits are kept as empty ones, so the block stays
            // rectangular and the positions hold when it is pasted.
            if (const std::string* text = ValidCell(r, c) ? CellAt(*s, r, c, false) : nullptr) cell.text = *text;
            cell.number = s->numberCells.count(at) != 0;
            cell.formula = s->formulaCells.count(at) != 0;
            if (auto d = s->dateCells.find(at); d != s->dateCells.end()) cell.hasDate = true, cell.date = d->second;
            if (auto f = s->figureValues.find(at); f != s->figureValues.end()) cell.hasFigure = true, cell.figure = f->second;
            copy.rows.back().push_back(cell);
        }
    }
    // Replaced only when complete; a refused call leaves the former copy in place.
    KeptCopy() = std::move(copy);
    return 0;
}

// The given cell becomes the top left corner. If the clipboard still holds the text of the last
// kept copy, the cells come back with their kinds; any other text is split into cells and entered
// as if typed.
int32_t GridPasteText(HWND grid, int32_t row, int32_t column, const char* clipboardText) {
    GridState* s = GridOf(grid);
    if (!s || !clipboardText || *clipboardText == '\0' || row < 1 || column < 1) return 1;
    const KeptGridCopy& kept = KeptCopy();
    if (kept.clipboardText != clipboardText) {
        // Another program's text: its cells as if typed.
        std::vector<std::vector<std::string>> rows;
        // Cells that fall past the grid's limits are refused one by one by GridSetCellEntry; the
        // rest still go in.
        if (!ParseGridText(clipboardText, rows)) return 1;
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                GridSetCellEntry(grid, row + static_cast<int32_t>(r), column + static_cast<int32_t>(c), rows[r][c].c_str());
        return 0;
    }
    for (size_t r = 0; r < kept.rows.size(); ++r)
        for (size_t c = 0; c < kept.rows[r].size(); ++c) {
            const KeptGridCell& cell = kept.rows[r][c];
            const std::pair<int32_t, int32_t> to{row + static_cast<int32_t>(r), column + static_cast<int32_t>(c)};
            // A refused cell, one past the limits, is skipped with its marks. For the others the
            // marks follow the text, because writing the text erases them.
            if (GridSetCellText(grid, to.first, to.second, cell.text.c_str()) != 0) continue;
            if (cell.number) s->numberCells.insert(to);
            if (cell.formula) s->formulaCells.insert(to);
            if (cell.hasDate) s->dateCells[to] = cell.date;
            if (cell.hasFigure) s->figureValues[to] = cell.figure;
        }
    return 0;
}

// For a number whose shown text is not its plain form: the text is stored for display and the
// value beside it, and the cell counts as a number.
int32_t GridSetCellFigure(HWND grid, int32_t row, int32_t column, const char* shown, double value) {
    if (row < 1 || column < 1) return -1;
    GridState* s = GridOf(grid);
    if (!s || !shown || !ValidCell(row, column)) return 0;
    GridSetCellText(grid, row, column, shown);
    // Infinity and NaN are not kept as figures; such a cell holds only its text.
    if (std::isfinite(value)) {
        s->numberCells.insert({row, column});
        s->figureValues[{row, column}] = value;
    }
    return 0;
}

int32_t GridSetCellNumber(HWND grid, int32_t row, int32_t column, double number) {
    if (row < 1 || column < 1) return -1;
    GridSetCellEntry(grid, row, column, WorkbookNumberText(number).c_str());
    // Marked as a number whatever ClassifyEntry made of its text. The window and the cell are
    // tested again because GridSetCellEntry also returns 0 when it did nothing.
    if (GridState* s = GridOf(grid); s != nullptr && ValidCell(row, column)) s->numberCells.insert({row, column});
    return 0;
}

int32_t GridGetLastRow(HWND grid, int32_t* row) {
    GridState* s = GridOf(grid);
    if (!s || !row) return 0;
    *row = 0;
    // The stored size is no answer, since rows are also created empty and texts can be cleared
    // later. The search runs up from the bottom to the first row with a text; an empty sheet gives
    // 0.
    for (size_t r = s->cells.size(); r > 0; --r) {
        const auto& cells = s->cells[r - 1];
        if (std::any_of(cells.begin(), cells.end(), [](const std::string& t) { return !t.empty(); })) {
            *row = static_cast<int32_t>(r);
            break;
        }
    }
    return 0;
}

int32_t GridGetLastCol(HWND grid, int32_t* column) {
    GridState* s = GridOf(grid);
    if (!s || !column) return 0;
    *column = 0;
    // Rows have different lengths, so each is searched from its right end and the largest find
    // counts.
    for (const auto& cells : s->cells)
        for (size_t c = cells.size(); c > 0; --c)
            if (!cells[c - 1].empty()) {
                *column = std::max(*column, static_cast<int32_t>(c));
                break;
            }
    return 0;
}

int32_t GridSetRowHeight(HWND grid, int32_t firstRow, int32_t lastRow, int32_t height, int32_t defaultFlag) {
    GridState* s = GridOf(grid);
    if (!s) return 0;
    // A new default replaces the heights given to single rows as well; the row numbers are ignored
    // then.
    if (defaultFlag) {
        s->rowHeights.clear();
        s->defaultRowHeight = static_cast<int16_t>(height);
        return 0;
    }
    // Rows outside the limits are left out without an error, and a first row above the last one
    // sets nothing.
    for (int32_t r = std::max(firstRow, 1); r <= lastRow && r <= kGridRowLimit; ++r) s->rowHeights[r] = static_cast<int16_t>(height);
    return 0;
}

// Changes how many rows are shown, not what is stored: texts below the new end stay and reappear
// when the count grows again.
int32_t GridSetMaxRow(HWND grid, int32_t rows) {
    GridState* s = GridOf(grid);
    if (!s) return 1;
    if (rows == 0) rows = 1;
    // A negative count reaches the grid unchanged, which keeps the rows it shows.
    if (rows < 0) return 0;
    s->maxRow = std::clamp(rows, 1, kGridRowLimit);
    // The active and the first visible row must not lie below the last row, because painting
    // starts at the one and frames the other.
    s->activeRow = std::min(s->activeRow, s->maxRow);
    s->topRow = std::min(s->topRow, s->maxRow);
    Repaint(grid, *s);
    return 0;
}

int32_t GridSetMaxCol(HWND grid, int32_t columns) {
    GridState* s = GridOf(grid);
    if (!s) return 1;
    // Zero and negative counts both become 1, unlike in GridSetMaxRow, where a negative count
    // changes nothing.
    s->maxCol = std::clamp(columns, 1, kGridColumnLimit);
    s->activeCol = std::min(s->activeCol, s->maxCol);
    s->leftCol = std::min(s->leftCol, s->maxCol);
    Repaint(grid, *s);
    return 0;
}

int32_t GridGetMaxRow(HWND grid, int32_t* rows) {
    GridState* s = GridOf(grid);
    if (!s || !rows) return 1;
    *rows = s->maxRow;
    return 0;
}

int32_t GridGetMaxCol(HWND grid, int32_t* columns) {
    GridState* s = GridOf(grid);
    if (!s || !columns) return 1;
    *columns = s->maxCol;
    return 0;
}

// The width is in 1/256 of a digit and becomes at least 1. Bounds below 1 are raised to 1 and
// reversed bounds swapped, so 5 to 2 sets columns 2 to 5.
int32_t GridSetColWidth(HWND grid, int32_t firstColumn, int32_t lastColumn, int32_t width, int32_t) {
    GridState* s = GridOf(grid);
    if (!s) return 1;
    firstColumn = std::max(firstColumn, 1);
    lastColumn = std::max(lastColumn, 1);
    width = std::max(width, 1);
    if (firstColumn > lastColumn) std::swap(firstColumn, lastColumn);
    // Tested before the loop, so a range past the limit changes no column at all.
    if (lastColumn > kGridColumnLimit) return 1;
    for (int32_t c = firstColumn; c <= lastColumn; ++c) ColumnAt(*s, c).width = width;
    Repaint(grid, *s);
    return 0;
}

int32_t GridGetColWidth(HWND grid, int32_t column, int32_t* width) {
    if (column < 1) return -1;
    GridState* s = GridOf(grid);
    if (!s || !width || column < 1 || column > kGridColumnLimit) return 1;
    *width = ColumnAt(*s, column).width;
    return 0;
}

int32_t GridSetColHeading(HWND grid, int32_t column, const char* text) {
    if (column < 1) return -1;
    GridState* s = GridOf(grid);
    if (!s || !text || column > kGridColumnLimit) return 0;
    ColumnAt(*s, column).heading = text;
    Repaint(grid, *s);
    return 0;
}

int32_t GridSelectRange(HWND grid, int32_t row1, int32_t column1, int32_t row2, int32_t column2) {
    GridState* s = GridOf(grid);
    if (!s) return 1;
    // Bounds below 1 become 1, a reversed range collapses to its first row or column, and the
    // range is clipped to the rows and columns shown.
    row1 = std::min(std::max(row1, 1), s->maxRow);
    column1 = std::min(std::max(column1, 1), s->maxCol);
    // Relies on row1 being clipped already: from row 5 to row 3, the larger of the two makes it 5
    // and one row is selected.
    row2 = std::min(std::max(row2, row1), s->maxRow);
    column2 = std::min(std::max(column2, column1), s->maxCol);
    s->selRow1 = row1;
    s->selRow2 = row2;
    s->selCol1 = column1;
    s->selCol2 = column2;
    // The first corner becomes the active cell. The view does not scroll to it and the owner gets
    // no message.
    s->activeRow = row1;
    s->activeCol = column1;
    s->typing = false;
    Repaint(grid, *s);
    return 0;
}

int32_t GridGetSelection(HWND grid, int32_t index, int32_t* row1, int32_t* column1, int32_t* row2, int32_t* column2) {
    GridState* s = GridOf(grid);
    // There is one selection, so 0 is the only index accepted.
    if (!s || index != 0 || !row1 || !column1 || !row2 || !column2) return 1;
    *row1 = s->selRow1;
    *column1 = s->selCol1;
    *row2 = s->selRow2;
    *column2 = s->selCol2;
    return 0;
}

int32_t GridGetRowHeight(HWND grid, int32_t row, int32_t* height) {
    if (row < 1) return -1;
    GridState* s = GridOf(grid);
    if (!s || !height || row > kGridRowLimit) return 1;
    // Heights are kept in twips; a row without its own has the default, the drawn row's height.
    const auto own = s->rowHeights.find(row);
    *height = own != s->rowHeights.end() ? own->second : (s->defaultRowHeight > 0 ? s->defaultRowHeight : kGridRowHeight * 15);
    return 0;
}

int32_t GridGetActiveCell(HWND grid, int32_t* row, int32_t* column) {
    GridState* s = GridOf(grid);
    if (!s || !row || !column) return 0;
    *row = s->activeRow;
    *column = s->activeCol;
    return 0;
}

int32_t GridSetActiveCell(HWND grid, int32_t row, int32_t column) {
    if (row < 1 || column < 1) return -1;
    GridState* s = GridOf(grid);
    if (!s || !ValidCell(row, column)) return 0;
    // A cell within the limits but outside the shown area goes to the nearest shown one. The owner
    // made the call itself, so it gets no message.
    MoveActive(grid, *s, row, column, false);
    return 0;
}

int32_t FormGridGetFont(HWND grid, char* name, int32_t* size, int32_t* style, COLORREF* colour) {
    GridState* s = GridOf(grid);
    if (!s || !name || !size || !style || !colour) return 1;
    // Copies the whole array, so the caller's buffer must have room for 32 bytes whatever the
    // length of the name.
    std::memcpy(name, s->fontName, sizeof s->fontName);
    *size = s->fontSize;
    *style = s->fontStyle;
    *colour = s->fontColour;
    // The font set on a range holding the active cell takes the place of the grid's own in all
    // four results.
    if (const FormGridFontRange* range = FontRangeAt(s->fontRanges, s->activeRow, s->activeCol)) {
        std::memset(name, 0, sizeof s->fontName);
        std::strncpy(name, range->name.c_str(), sizeof s->fontName - 1);
        *size = range->size;
        *style = range->style;
        *colour = range->colour;
    }
    return 0;
}

int32_t FormGridSetFont(HWND grid, const char* name, int32_t size, int32_t style, COLORREF colour) {
    GridState* s = GridOf(grid);
    if (!s || !name) return 1;
    // The font belongs to the selection; the grid's own font and colour paint everything else.
    char face[sizeof s->fontName] = {};
    // At most 31 characters are taken; the array starts zeroed, so a longer name still ends
    // properly.
    std::strncpy(face, name, sizeof face - 1);
    // The range is fixed to the selection of this moment and does not follow it later. It is added
    // at the end, which lets it win over earlier ranges that overlap it.
    s->fontRanges.push_back(FormGridFontRange{s->selRow1, s->selCol1, s->selRow2, s->selCol2, face, size, style, colour});
    Repaint(grid, *s);
    return 0;
}

// Opens the grid's state to other code of the control. The pointers lead into the live state, so
// writing through them changes the grid without a repaint, and they end with the window; the
// numbers and the column widths are copies of this moment.
bool FormGridSheetOf(HWND grid, FormGridSheet* sheet) {
    GridState* s = GridOf(grid);
    if (!s || !sheet) return false;
    sheet->cells = &s->cells;
    sheet->maxRow = s->maxRow;
    sheet->maxCol = s->maxCol;
    sheet->topRow = s->topRow;
    sheet->leftCol = s->leftCol;
    sheet->selRow1 = s->selRow1;
    sheet->selCol1 = s->selCol1;
    sheet->selRow2 = s->selRow2;
    sheet->selCol2 = s->selCol2;
    sheet->fontRanges = &s->fontRanges;
    sheet->borders = &s->borders;
    sheet->layout = &s->layout;
    sheet->lastError = &s->lastError;
    sheet->numberCells = &s->numberCells;
    sheet->formulaCells = &s->formulaCells;
    sheet->dateCells = &s->dateCells;
    sheet->figureValues = &s->figureValues;
    // The caller may hand in a sheet it has used before, whose old widths would otherwise stay in
    // front.
    sheet->columnWidths.clear();
    for (const GridColumnInfo& c : s->columns) sheet->columnWidths.push_back(c.width);
    return true;
}

namespace {
// The flag is chosen by a pointer to a member, so the setters below share one body.
int32_t SetGridFlag(HWND grid, int32_t value, bool GridState::*flag) {
    GridState* s = GridOf(grid);
    if (!s) return 1;
    s->*flag = value != 0;
    // Switching editing on or off ends the current typing, so the next character replaces the text
    // instead of continuing it.
    if (flag == &GridState::inCellEditing) s->typing = false;
    return 0;
}
int32_t SetGridMode(HWND grid, int32_t value, int32_t GridState::*mode) {
    GridState* s = GridOf(grid);
    // A mode outside 0 to 2 is refused and the old one stays.
    if (!s || value < 0 || value > 2) return 1;
    s->*mode = value;
    Repaint(grid, *s);
    return 0;
}
}  // namespace

int32_t GridSetAllowInCellEditing(HWND grid, int32_t allow) { return SetGridFlag(grid, allow, &GridState::inCellEditing); }
int32_t GridSetAllowDelete(HWND grid, int32_t allow) { return SetGridFlag(grid, allow, &GridState::allowDelete); }
int32_t GridSetAllowFillRange(HWND grid, int32_t allow) { return SetGridFlag(grid, allow, &GridState::allowFill); }
int32_t GridSetAllowMoveRange(HWND grid, int32_t allow) { return SetGridFlag(grid, allow, &GridState::allowMove); }

bool GridAllowsInCellEditing(HWND grid) {
    const GridState* s = GridOf(grid);
    return s && s->inCellEditing;
}

int32_t GridSetHScrollBar(HWND grid, int32_t mode) { return SetGridMode(grid, mode, &GridState::hScroll); }
int32_t GridSetVScrollBar(HWND grid, int32_t mode) { return SetGridMode(grid, mode, &GridState::vScroll); }
int32_t GridSetShowSelections(HWND grid, int32_t mode) { return SetGridMode(grid, mode, &GridState::showSelections); }

namespace {
// The switches with an effect here, by number; the others are kept as they were set.
bool* GridSwitch(GridState& s, int32_t number) {
    switch (number) {
    case 14: return &s.layout.showGridlines;
    case 15: return &s.layout.showRowHeadings;
    case 21: return &s.layout.allowResize;
    case 23: return &s.layout.allowFormulas;
    case 24: return &s.inCellEditing;
    case 26: return &s.allowFill;
    case 27: return &s.allowMove;
    case 59: return &s.layout.showColumnHeadings;
    case 67: return &s.allowDelete;
    case 72: return &s.redrawSuspended;
    default: return nullptr;
    }
}
// Like GridSwitch, for the properties that take a mode from 0 to 2 instead of on and off.
int32_t* GridMode(GridState& s, int32_t number) {
    switch (number) {
    case 6: return &s.hScroll;
    case 16: return &s.showSelections;
    case 25: return &s.vScroll;
    default: return nullptr;
    }
}
// Answers only for numbers that are neither a switch nor a mode and were never set.
int32_t DefaultGridProperty(int32_t number) {
    switch (number) {
    case 22: case 63: case 64: case 86: case 97: return 1;  // selections, arrows, tabs, enter down, zeros
    default: return 0;
    }
}
}  // namespace

int32_t FormGridGetProperty(HWND grid, int32_t number, int32_t* value) {
    GridState* s = GridOf(grid);
    if (!s || !value) return 1;
    // The order counts: a switch or mode is read from the field that has the effect, then comes a
    // value kept by FormGridSetProperty, and last the default.
    if (bool* flag = GridSwitch(*s, number)) *value = *flag ? 1 : 0;
    else if (int32_t* mode = GridMode(*s, number)) *value = *mode;
    else if (auto found = s->otherProperties.find(number); found != s->otherProperties.end()) *value = found->second;
    else *value = DefaultGridProperty(number);
    return 0;
}

int32_t FormGridSetProperty(HWND grid, int32_t number, int32_t value) {
    GridState* s = GridOf(grid);
    if (!s) return 1;
    if (bool* flag = GridSwitch(*s, number)) {
        *flag = value != 0;
        // The same rule as in SetGridFlag: number 24 is in-cell editing, and changing it ends the
        // typing.
        if (number == 24) s->typing = false;
    } else if (int32_t* mode = GridMode(*s, number)) {
        if (value < 0 || value > 2) return 1;
        *mode = value;
    } else {
        // A number without an effect here is kept and given back by FormGridGetProperty.
        s->otherProperties[number] = value;
    }
    // With redrawing just suspended through number 72 this asks for nothing; with it switched on
    // again it shows what was held back.
    Repaint(grid, *s);
    return 0;
}

int32_t GridSetProperty72(HWND grid, int32_t suspend) {
    GridState* s = GridOf(grid);
    if (!s) return 1;
    s->redrawSuspended = suspend != 0;
    // Works both ways because the flag is set first: suspending makes the request a no-op, and
    // ending it repaints the whole grid.
    Repaint(grid, *s);
    return 0;
}

int32_t GridGetProperty82(HWND grid, int16_t* value) {
    GridState* s = GridOf(grid);
    // The heading row's height in pixels.
    if (!s || !value) return 0;
    *value = s->headerHeight;
    return 0;
}

int32_t GridSetProperty82(HWND grid, int16_t value) {
    GridState* s = GridOf(grid);
    if (!s || value < 0) return 0;
    // Zero is allowed and leaves no heading row; a negative height is ignored.
    s->headerHeight = value;
    Repaint(grid, *s);
    return 0;
}

namespace {
bool GridNumber(const std::string& text, double* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    // The whole text has to be a number: "12" is one, "12a" is not. Empty text was turned away
    // above, since strtod would stop at its end and look successful.
    return end && *end == '\0';
}
}  // namespace

int32_t GridSort(HWND grid, int32_t row1, int32_t column1, int32_t row2, int32_t column2, int32_t byRows,
                 const int32_t* keys, int32_t keyCount) {
    // The control takes three keys: key n is the n-th entry when the count reaches n, else 0.
    int32_t three[3] = {};
    // One key given as -3 becomes -3, 0, 0, and the zeros are dropped by FormGridSortRange.
    for (int32_t k = 0; k < 3; ++k) three[k] = keys != nullptr && keyCount > k ? keys[k] : 0;
    return FormGridSortRange(grid, row1, column1, row2, column2, byRows, three[0], three[1], three[2]);
}

// Sorts the rows of the range by up to three keys. A key is a column number of the sheet, not a
// position in the range; a negative one sorts downwards. Only the cells inside the range move,
// each with its number, formula, date and figure marks. An unusable range or key gives 1 before
// anything is changed.
int32_t FormGridSortRange(HWND grid, int32_t row1, int32_t column1, int32_t row2, int32_t column2, int32_t byRows,
                          int32_t key1, int32_t key2, int32_t key3) {
    GridState* s = GridOf(grid);
    if (!s) return 0;
    std::vector<int32_t> keyList;
    // Zero stands for "no key" and is dropped; at least one must remain.
    for (int32_t key : {key1, key2, key3})
        if (key != 0) keyList.push_back(key);
    const int32_t* keys = keyList.data();
    const auto keyCount = static_cast<int32_t>(keyList.size());
    if (keyCount == 0 || !byRows || !ValidCell(row1, column1) || !ValidCell(row2, column2) || row2 < row1 ||
        column2 < column1)
        return 1;
    for (int32_t k = 0; k < keyCount; ++k) {
        const int32_t c = std::abs(keys[k]);
        if (c < column1 || c > column2) return 1;
    }
    // The whole block is grown before it is read: first the rows down to the last, then each row
    // out to the last column. The copies below take iterators up to that column, which would run
    // past the end of a shorter row.
    CellAt(*s, row2, column2, true);
    for (int32_t r = row1; r <= row2; ++r) CellAt(*s, r, column2, true);
    std::vector<std::vector<std::string>> rows;
    for (int32_t r = row1; r <= row2; ++r) {
        std::vector<std::string>& cells = s->cells[static_cast<size_t>(r - 1)];
        rows.emplace_back(cells.begin() + (column1 - 1), cells.begin() + column2);
        rows.back().push_back(std::to_string(r));  // where the row came from, past the sorted columns
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const std::vector<std::string>& a, const std::vector<std::string>& b) {
        for (int32_t k = 0; k < keyCount; ++k) {
            // With a range from column 2, key -3 is position 1 in the copied row.
            const size_t at = static_cast<size_t>(std::abs(keys[k]) - column1);
            double x = 0, y = 0;
            int order = 0;
            if (GridNumber(a[at], &x) && GridNumber(b[at], &y)) order = x < y ? -1 : x > y ? 1 : 0;
            else order = a[at].compare(b[at]) < 0 ? -1 : a[at].compare(b[at]) > 0 ? 1 : 0;
            // Turning the result around sorts this key downwards while the others keep their own
            // direction.
            if (keys[k] < 0) order = -order;
            if (order != 0) return order < 0;
        }
        // Rows equal in all keys count as neither before the other, and the stable sort leaves
        // them in their former order.
        return false;
    });
    // What each cell holds (number, formula, date, figure) moves with its row.
    std::set<std::pair<int32_t, int32_t>> numbers, formulas;
    std::map<std::pair<int32_t, int32_t>, FormGridDate> dates;
    std::map<std::pair<int32_t, int32_t>, double> figures;
    auto inRange = [&](const std::pair<int32_t, int32_t>& cell) {
        return cell.first >= row1 && cell.first <= row2 && cell.second >= column1 && cell.second <= column2;
    };
    std::map<int32_t, int32_t> target;  // the row each source row goes to
    // Read from the number kept at the end of each sorted row: if row 7 comes first in a range
    // that starts at row 5, target[7] is 5.
    for (int32_t r = row1; r <= row2; ++r) target[std::stoi(rows[static_cast<size_t>(r - row1)].back())] = r;
    auto moved = [&](const std::pair<int32_t, int32_t>& cell) { return std::make_pair(target[cell.first], cell.second); };
    // The marks are taken out into containers of their own and put back only when all four are
    // done. Inserted straight away, a moved mark could meet the loop again and be moved twice.
    for (auto it = s->numberCells.begin(); it != s->numberCells.end();)
        if (inRange(*it)) { numbers.insert(moved(*it)); it = s->numberCells.erase(it); } else ++it;
    for (auto it = s->formulaCells.begin(); it != s->formulaCells.end();)
        if (inRange(*it)) { formulas.insert(moved(*it)); it = s->formulaCells.erase(it); } else ++it;
    for (auto it = s->dateCells.begin(); it != s->dateCells.end();)
        if (inRange(it->first)) { dates[moved(it->first)] = it->second; it = s->dateCells.erase(it); } else ++it;
    for (auto it = s->figureValues.begin(); it != s->figureValues.end();)
        if (inRange(it->first)) { figures[moved(it->first)] = it->second; it = s->figureValues.erase(it); } else ++it;
    s->numberCells.insert(numbers.begin(), numbers.end());
    s->formulaCells.insert(formulas.begin(), formulas.end());
    s->dateCells.insert(dates.begin(), dates.end());
    s->figureValues.insert(figures.begin(), figures.end());
    for (int32_t r = row1; r <= row2; ++r) {
        std::vector<std::string>& cells = s->cells[static_cast<size_t>(r - 1)];
        const std::vector<std::string>& sorted = rows[static_cast<size_t>(r - row1)];
        // The last element is the former row number, which must not land in a cell; columns
        // outside the range are not written.
        std::copy(sorted.begin(), sorted.end() - 1, cells.begin() + (column1 - 1));
    }
    Repaint(grid, *s);
    return 0;
}

// Works for cells from the first visible row and column up to the last ones shown; others, and
// columns without width, give 1. The window's lower and right edges are not tested, so the
// rectangle may lie outside the visible area.
int32_t GridCellRect(HWND grid, int32_t row, int32_t column, RECT* rect) {
    GridState* s = GridOf(grid);
    if (!s || !rect || row < s->topRow || row > s->maxRow || column > s->maxCol) return 1;
    const int left = ColumnLeft(*s, column);
    const int width = ColumnPixels(*s, column);
    if (left < 0 || width <= 0) return 1;
    const int top = s->headerHeight + (row - s->topRow) * kGridRowHeight;
    *rect = RECT{left, top, left + width, top + kGridRowHeight};
    return 0;
}
