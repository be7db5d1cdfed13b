// The table pane: header of column titles, a row-number strip, cells drawn with the layout's styles
// and wrapped every 60 characters, grid lines, column scrolling, mouse sizing of rows and columns,
// and Ctrl+F4 / Ctrl+F6 passed to the frame. The rows and row styles belong to the frame's query.
#include "app/tables/windows/table_pane.h"
#include "app/tables/windows/table_windows.h"

#include "app/base/drawing_text.h"
#include "app/base/typed_value_text.h"
#include "app/tables/table_query.h"
#include "app/tables/view_catalogue.h"
#include "app/tables/view_services.h"
#include "app/printing/table_pages.h"
#include "platform/win32/bytes.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/scroll.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "shared/records/view_records.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace {

namespace vd = records::view_definition;
namespace vf = records::view_field_table;
namespace lc = records::layout_column_record;

// Layout record (table 35) and layout column (table 36) fields the pane reads.
constexpr int32_t kLayoutNameAt = 8;
constexpr int32_t kHeaderStyleAt = 49;
constexpr int32_t kStripColourAt = 53;
constexpr int32_t kCellColourAt = 57;
constexpr int32_t kColumnTitleAt = 7;
constexpr int32_t kColumnTitleBytes = 38;
constexpr int32_t kColumnWidthAt = 61;
constexpr int32_t kColumnFormatAt = 65;
constexpr int32_t kWrapCharacters = 60;
constexpr int32_t kMinimumRowHeight = 8;
constexpr int32_t kHiddenWidth = 2;
constexpr int32_t kBorderGrip = 3;

struct PaneColumn {
    uint8_t kind = 0;
    int32_t offset = 0;
    int32_t length = 0;
    int32_t width = 0;
    int32_t format = 0;
    std::string title;
    std::string code;  // view field code
};

struct Pane {
    HWND frame = 0;
    std::string view, layout, layoutName;
    int32_t headerStyle = 0;
    COLORREF stripColour = RGB(192, 192, 192);
    COLORREF cellColour = RGB(255, 255, 255);
    int32_t headerHeight = 0;
    int32_t primaryTable = 0;
    int32_t rowHeight = 20;
    int32_t rowCount = 0;
    int32_t firstColumn = 0;
    int32_t firstRow = 0;
    int32_t rowLength = 0;
    std::vector<PaneColumn> columns;
    HGLOBAL rows = 0;
    HGLOBAL rowStyles = 0;
    bool ctrl = false;
    HWND chart = 0;  // the frame's chart pane beside this one, 0 none
    int32_t dragIndex = -1;
    int32_t dragStart = 0;
    bool measured = false;
};

struct PanesState {
    std::map<HWND, Pane> panes;
    Pane pending;  // handed to WM_CREATE
};

PanesState& Panes() {
    static PanesState state;
    return state;
}

// The mouse-drag state the panes share with their frames: ' ' idle, 'C' column width, 'R' row
// height, 'W' the splitter between table and chart (the frame drives that one).
char& DragState() {
    static char state = ' ';
    return state;
}

const win32::ResetRegistration kResetPanes([] {
    Panes() = PanesState{};
    DragState() = ' ';
});

Pane* PaneState(HWND pane) {
    auto it = Panes().panes.find(pane);
    return it == Panes().panes.end() ? nullptr : &it->second;
}

HFONT StyleFont(int32_t style, COLORREF* colour) {
    if (style == 0) return 0;
    namespace ft = records::font_table;
    std::vector<std::vector<uint8_t>> found;
    if (FindViewTableRecords(ft::table.number, ft::key_index, &style, 4, found) != 0) return 0;
    if (colour) *colour = static_cast<COLORREF>(bytes::load_u32(found[0].data(), ft::text_colour.offset));
    const LOGFONTA font = LogFontFromBytes(found[0].data() + ft::logfont.offset);
    return CreateFontIndirectA(&font);
}

int32_t StripWidth(HDC dc) {
    SIZE size{};
    GetTextExtentPoint32A(dc, "9999", 4, &size);
    return size.cx + 10;
}

std::string CellText(const Pane& p, const PaneColumn& c, const uint8_t* row) {
    char text[512] = {};
    const uint8_t* value = row + c.offset;
    if (c.kind == 0 || c.kind == 99) {
        lstrcpynA(text, reinterpret_cast<const char*>(value), std::min<int>(c.length, static_cast<int>(sizeof text)));
        std::string s(text);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    // Views 046 show their third column as a plain number.
    const bool plain = p.view == "046" && &c == &p.columns[std::min<size_t>(2, p.columns.size() - 1)] && p.columns.size() > 2;
    FormatTypedValueForOutput(plain ? 100 : c.kind, value, text, c.length);
    return text;
}

void Measure(HWND window, Pane& p) {
    HDC dc = GetDC(window);
    HGDIOBJ oldFont = SelectObject(dc, TableCellFont());
    const auto* rows = p.rows ? static_cast<const uint8_t*>(GlobalLock(p.rows)) : nullptr;
    for (PaneColumn& c : p.columns) {
        for (int32_t r = 0; rows && r < p.rowCount; ++r) {
            const std::string text = CellText(p, c, rows + static_cast<size_t>(r) * static_cast<size_t>(p.rowLength));
            SIZE size{};
            GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(std::min<size_t>(text.size(), kWrapCharacters)), &size);
            c.width = std::max(c.width, static_cast<int32_t>(size.cx) + 4);
        }
    }
    if (rows) GlobalUnlock(p.rows);
    COLORREF colour = 0;
    HFONT header = StyleFont(p.headerStyle, &colour);
    if (header) SelectObject(dc, header);
    int32_t tallest = 0;
    for (PaneColumn& c : p.columns) {
        SIZE size{};
        GetTextExtentPoint32A(dc, c.title.c_str(), static_cast<int>(c.title.size()), &size);
        c.width = std::max(c.width, static_cast<int32_t>(size.cx) + 4);
        tallest = std::max(tallest, static_cast<int32_t>(size.cy));
    }
    p.headerHeight = tallest + 6;
    SelectObject(dc, oldFont);
    if (header) DeleteObject(header);
    ReleaseDC(window, dc);
    p.measured = true;
}

// Left edge of each visible column (from the first visible one, hidden ones left out); -1 otherwise.
std::vector<int32_t> ColumnLefts(const Pane& p, int32_t strip) {
    std::vector<int32_t> lefts(p.columns.size(), -1);
    int32_t x = strip;
    for (size_t i = static_cast<size_t>(std::max(p.firstColumn, 0)); i < p.columns.size(); ++i) {
        if (p.columns[i].width <= kHiddenWidth) continue;
        lefts[i] = x;
        x += p.columns[i].width;
    }
    return lefts;
}

// The black lines of the header and the row-number strip.
void DrawBlackLine(HDC dc, int x1, int y1, int x2, int y2) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
}

// A cell: wrapped every 60 characters; a text taller than the row makes the row (and column) grow.
bool DrawTableCell(HDC dc, Pane& p, PaneColumn& c, const uint8_t* row, RECT cell) {
    std::string text = CellText(p, c, row);
    std::vector<char> buffer(text.size() * 2 + 64, 0);
    std::memcpy(buffer.data(), text.data(), text.size());
    const RECT needed = WrapTextForDrawing(dc, buffer.data(), static_cast<int>(buffer.size()), kWrapCharacters);
    const int32_t height = needed.bottom - needed.top;
    const int32_t width = needed.right - needed.left;
    if (height > p.rowHeight) {
        p.rowHeight = height + 5;
        c.width = std::max(c.width, width + 5);
        return false;
    }
    static const UINT kFormats[] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    DrawTextA(dc, buffer.data(), -1, &cell, kFormats[std::clamp(c.format, 0, 2)] | DT_NOPREFIX);
    return true;
}

void Paint(HWND window, Pane& p, HDC dc) {
    RECT client{};
    GetClientRect(window, &client);
    HGDIOBJ oldFont = SelectObject(dc, TableCellFont());
    const int32_t strip = StripWidth(dc);
    SetBkMode(dc, TRANSPARENT);
    HBRUSH stripBrush = CreateSolidBrush(p.stripColour), cellBrush = CreateSolidBrush(p.cellColour);
    RECT header{0, 0, client.right, p.headerHeight};
    FillRect(dc, &header, stripBrush);
    RECT stripArea{0, p.headerHeight, strip, client.bottom};
    FillRect(dc, &stripArea, stripBrush);
    RECT cells{strip, p.headerHeight, client.right, client.bottom};
    FillRect(dc, &cells, cellBrush);
    DeleteObject(stripBrush);
    DeleteObject(cellBrush);
    const std::vector<int32_t> lefts = ColumnLefts(p, strip);
    const auto* rows = p.rows ? static_cast<const uint8_t*>(GlobalLock(p.rows)) : nullptr;
    const auto* styles = p.rowStyles ? static_cast<const uint8_t*>(GlobalLock(p.rowStyles)) : nullptr;
    bool grew = false;
    int32_t lastBottom = p.headerHeight;
    for (int32_t r = std::max(p.firstRow, 0); rows && r < p.rowCount && !grew; ++r) {
        const int32_t top = p.headerHeight + (r - p.firstRow) * p.rowHeight;
        if (top >= client.bottom) break;
        const int32_t bottom = top + p.rowHeight;
        char number[16];
        std::snprintf(number, sizeof number, "%d", r + 1);
        RECT numberCell{0, top, strip, bottom};
        SetTextColor(dc, RGB(0, 0, 0));
        DrawTextA(dc, number, -1, &numberCell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        COLORREF colour = RGB(0, 0, 0);
        HFONT styleFont = styles ? StyleFont(bytes::load_i32(styles, static_cast<size_t>(r) * 4), &colour) : 0;
        HGDIOBJ previous = styleFont ? SelectObject(dc, styleFont) : 0;
        SetTextColor(dc, colour);
        const uint8_t* row = rows + static_cast<size_t>(r) * static_cast<size_t>(p.rowLength);
        for (size_t i = 0; i < p.columns.size() && !grew; ++i) {
            if (lefts[i] < 0) continue;
            RECT cell{lefts[i] + 2, top + 2, lefts[i] + p.columns[i].width - 2, bottom - 2};
            grew = !DrawTableCell(dc, p, p.columns[i], row, cell);
        }
        if (previous) SelectObject(dc, previous);
        if (styleFont) DeleteObject(styleFont);
        const bool last = r == p.rowCount - 1;
        const TableGridLines& grid = TableGridLineSettings();
        if (!last) DrawTableGridLine(dc, strip, bottom, client.right, bottom, grid.rowStyle, grid.rowColour);
        DrawBlackLine(dc, 0, bottom, last ? client.right : strip, bottom);
        lastBottom = bottom;
    }
    if (styles) GlobalUnlock(p.rowStyles);
    if (rows) GlobalUnlock(p.rows);
    if (grew) {
        SelectObject(dc, oldFont);
        InvalidateRect(window, nullptr, TRUE);
        return;
    }
    COLORREF headerColour = RGB(0, 0, 0);
    HFONT headerFont = StyleFont(p.headerStyle, &headerColour);
    if (headerFont) SelectObject(dc, headerFont);
    SetTextColor(dc, headerColour);
    static const UINT kTitleFormats[] = {DT_LEFT, DT_CENTER, DT_RIGHT};
    for (size_t i = 0; i < p.columns.size(); ++i) {
        if (lefts[i] < 0) continue;
        const int32_t right = lefts[i] + p.columns[i].width;
        RECT title{lefts[i] + 2, 0, right - 2, p.headerHeight};
        DrawTextA(dc, p.columns[i].title.c_str(), -1, &title,
                  kTitleFormats[std::clamp(p.columns[i].format, 0, 2)] | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        const bool lastColumn = i + 1 == p.columns.size();
        DrawBlackLine(dc, right, 0, right, lastColumn ? lastBottom : p.headerHeight);
        DrawTableGridLine(dc, right, p.headerHeight, right, lastBottom, TableGridLineSettings().columnStyle,
                          TableGridLineSettings().columnColour);
    }
    DrawBlackLine(dc, strip, 0, strip, lastBottom);
    DrawBlackLine(dc, 0, p.headerHeight, client.right, p.headerHeight);
    SelectObject(dc, oldFont);
    if (headerFont) DeleteObject(headerFont);
}

// The column whose right border lies within the grip of x in the header; -1 none.
int32_t ColumnBorderAt(const Pane& p, int32_t x, int32_t strip) {
    const std::vector<int32_t> lefts = ColumnLefts(p, strip);
    for (size_t i = 0; i < p.columns.size(); ++i)
        if (lefts[i] >= 0 && std::abs(lefts[i] + p.columns[i].width - x) < kBorderGrip) return static_cast<int32_t>(i);
    return -1;
}

// True when y lies within the grip below a row boundary (in the strip).
bool RowBoundaryAt(const Pane& p, int32_t y) {
    if (y <= p.headerHeight || p.rowHeight <= 0) return false;
    const int32_t below = (y - p.headerHeight) % p.rowHeight;
    return (y - p.headerHeight) >= p.rowHeight && below < kBorderGrip;
}

int32_t StripWidthOf(HWND window) {
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, TableCellFont());
    const int32_t strip = StripWidth(dc);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return strip;
}

// True within the grip of the right edge while a chart pane lies beside the table.
bool AtSplitter(HWND window, const Pane& p, int32_t x) {
    if (!p.chart || !IsWindow(p.chart)) return false;
    RECT client{};
    GetClientRect(window, &client);
    return x > client.right - kBorderGrip;
}

void OnButtonDown(HWND window, Pane& p, int32_t x, int32_t y) {
    const int32_t strip = StripWidthOf(window);
    if (AtSplitter(window, p, x)) {
        DragState() = 'W';
        SendMessageA(p.frame, view_message::Splitter, 0, 0);
    } else if (y < p.headerHeight) {
        const int32_t column = ColumnBorderAt(p, x, strip);
        if (column < 0) return;
        DragState() = 'C';
        p.dragIndex = column;
        p.dragStart = x;
        SetCapture(window);
    } else if (x < strip && RowBoundaryAt(p, y)) {
        DragState() = 'R';
        p.dragStart = y;
        SetCapture(window);
    }
}

// A click on a row below the header: the row's object is selected in the process diagram.
void ClickRow(const Pane& p, int32_t y) {
    if (y < p.headerHeight || p.rowHeight <= 0) return;
    const int32_t row = p.firstRow + (y - p.headerHeight) / p.rowHeight;
    const TableQuery* query = ViewFrameQuery(p.frame);
    if (!query || row < 0 || row >= p.rowCount || row >= query->rowCount || !query->rowKeys) return;
    const auto* keys = static_cast<const uint8_t*>(GlobalLock(query->rowKeys));
    if (!keys) return;
    const int32_t key = bytes::load_i32(keys, static_cast<size_t>(row) * kQueryRowKeyBytes);
    GlobalUnlock(query->rowKeys);
    SelectTableRowObject(p.primaryTable, key);
}

void OnButtonUp(HWND window, Pane& p, int32_t x, int32_t y) {
    if (DragState() == ' ') {
        ClickRow(p, y);
        return;
    }
    if (DragState() == 'W') return;  // the frame ends the splitter drag
    if (DragState() == 'C' && p.dragIndex >= 0 && static_cast<size_t>(p.dragIndex) < p.columns.size()) {
        PaneColumn& c = p.columns[static_cast<size_t>(p.dragIndex)];
        c.width = std::max(c.width + (x - p.dragStart), 1);
        InvalidateRect(window, nullptr, TRUE);
    } else if (DragState() == 'R') {
        const int32_t move = y - p.dragStart;
        if (std::abs(move) >= 4) {
            p.rowHeight = std::max(p.rowHeight + move, kMinimumRowHeight);
            InvalidateRect(window, nullptr, TRUE);
        }
    }
    if (DragState() != ' ') {
        ReleaseCapture();
        SendMessageA(p.frame, view_message::RowHeight, static_cast<WPARAM>(p.rowHeight), 0);
    }
    DragState() = ' ';
    p.dragIndex = -1;
}

void OnMouseMove(HWND window, Pane& p, int32_t x, int32_t y) {
    if (DragState() != ' ') return;
    const int32_t strip = StripWidthOf(window);
    if (AtSplitter(window, p, x)) SetCursor(TableSizingCursor('C'));
    else if (y < p.headerHeight && ColumnBorderAt(p, x, strip) >= 0) SetCursor(TableSizingCursor('C'));
    else if (x < strip && RowBoundaryAt(p, y)) SetCursor(TableSizingCursor('R'));
    else SetCursor(LoadCursorA(0, IDC_ARROW));
}

void OnKey(HWND window, Pane& p, WPARAM key, bool down) {
    if (!down) {
        if (key == VK_CONTROL || key == VK_F4 || key == VK_F6) p.ctrl = false;
        return;
    }
    switch (key) {
    case VK_CONTROL: p.ctrl = true; return;
    case VK_F4:
    case VK_F6:
        if (p.ctrl) {
            p.ctrl = false;
            PostMessageA(p.frame, WM_SYSCOMMAND, key == VK_F4 ? SC_CLOSE : SC_NEXTWINDOW, 0);
        }
        return;
    case VK_PRIOR: SendMessageA(p.frame, WM_VSCROLL, SB_PAGEUP, 0); break;
    case VK_NEXT: SendMessageA(p.frame, WM_VSCROLL, SB_PAGEDOWN, 0); break;
    case VK_UP: SendMessageA(p.frame, WM_VSCROLL, SB_LINEUP, 0); break;
    case VK_DOWN: SendMessageA(p.frame, WM_VSCROLL, SB_LINEDOWN, 0); break;
    case VK_HOME: p.firstColumn = std::max(p.firstColumn - 2, 0); InvalidateRect(window, nullptr, TRUE); break;
    case VK_END:
        p.firstColumn = std::min(p.firstColumn + 2, std::max(static_cast<int32_t>(p.columns.size()) - 1, 0));
        InvalidateRect(window, nullptr, TRUE);
        break;
    case VK_LEFT: p.firstColumn = std::max(p.firstColumn - 1, 0); InvalidateRect(window, nullptr, TRUE); break;
    case VK_RIGHT:
        p.firstColumn = std::min(p.firstColumn + 1, std::max(static_cast<int32_t>(p.columns.size()) - 1, 0));
        InvalidateRect(window, nullptr, TRUE);
        break;
    default: break;
    }
    p.ctrl = false;
}

void OnHorizontalScroll(HWND window, Pane& p, WPARAM wParam) {
    const int32_t last = std::max(static_cast<int32_t>(p.columns.size()) - 1, 0);
    int32_t column = p.firstColumn;
    switch (LOWORD(wParam)) {
    case SB_LINELEFT: --column; break;
    case SB_LINERIGHT: ++column; break;
    case SB_PAGELEFT: column -= 2; break;
    case SB_PAGERIGHT: column += 2; break;
    case SB_THUMBPOSITION: column = static_cast<int16_t>(HIWORD(wParam)); break;
    case SB_LEFT: column = 0; break;
    case SB_RIGHT: column = last; break;
    default: return;
    }
    p.firstColumn = std::clamp(column, 0, last);
    SetScrollPos(window, SB_HORZ, p.firstColumn, TRUE);
    InvalidateRect(window, nullptr, TRUE);
}

}  // namespace

HWND SetUpTableWindow(HWND frame, const std::string& layout, const TableQuery& query, int32_t rowHeight) {
    Pane p;
    p.frame = frame;
    p.layout = layout;
    p.rowHeight = rowHeight;
    namespace lr = records::layout_record;
    std::vector<std::vector<uint8_t>> layouts;
    const std::vector<char> key = ViewTextKey({layout});
    if (FindViewTableRecords(lr::table.number, lr::layout_number_index, key.data(), 4, layouts) != 0) {
        // Layouts are indexed by view; the layout number is then looked for among all of them.
        if (FindViewTableRecords(lr::table.number, lr::view_number_index, query.viewNumber, 4, layouts) != 0) return 0;
        layouts.erase(std::remove_if(layouts.begin(), layouts.end(),
                                     [&](const auto& r) { return bytes::load_text(r.data(), 0, 4) != layout; }),
                      layouts.end());
        if (layouts.empty()) return 0;
    }
    const std::vector<uint8_t>& l = layouts.front();
    p.view = bytes::load_text(l.data(), 4, 4);
    p.layoutName = bytes::load_trimmed(l.data(), kLayoutNameAt, 36);
    p.headerStyle = bytes::load_i32(l.data(), kHeaderStyleAt);
    if (const COLORREF strip = bytes::load_u32(l.data(), kStripColourAt)) p.stripColour = strip;
    if (const COLORREF cell = bytes::load_u32(l.data(), kCellColourAt)) p.cellColour = cell;
    uint8_t definition[view_catalogue::kViewBytes] = {};
    if (ReadViewDefinition(p.view.c_str(), definition) != 0) return 0;
    const std::string primary = bytes::load_text(definition, vd::primary_table.offset, 4);
    if (primary.empty()) return 0;
    p.primaryTable = std::atoi(primary.c_str());
    std::vector<std::vector<uint8_t>> columns;
    if (FindViewTableRecords(lc::table.number, lc::layout_number_index, key.data(), 4, columns) != 0) columns.clear();
    std::stable_sort(columns.begin(), columns.end(), [](const auto& a, const auto& b) {
        return bytes::load_text(a.data(), lc::position.offset, 3) < bytes::load_text(b.data(), lc::position.offset, 3);
    });
    int32_t offset = 0;
    for (const auto& c : columns) {
        uint8_t field[view_catalogue::kViewFieldBytes] = {};
        const std::string code = bytes::load_text(c.data(), lc::view_field_code.offset, 4);
        if (ReadViewField(p.view.c_str(), code.c_str(), field) != 0) return 0;
        PaneColumn column;
        column.kind = field[vf::field_kind.offset];
        column.length = QueryColumnBytes(column.kind, bytes::load_i32(field, vf::length.offset));
        column.offset = offset;
        offset += column.length;
        column.width = std::max(bytes::load_i32(c.data(), kColumnWidthAt), 0) + 5;
        column.format = bytes::load_i32(c.data(), kColumnFormatAt);
        column.title = bytes::load_text(c.data(), kColumnTitleAt, kColumnTitleBytes);
        column.code = code;
        p.columns.push_back(column);
        if (p.columns.size() >= static_cast<size_t>(kMaxQueryColumns)) break;
    }
    if (!query.rows) return 0;
    // The rows hold the columns as the query laid them out.
    if (query.columns.size() == p.columns.size())
        for (size_t i = 0; i < p.columns.size(); ++i) {
            p.columns[i].offset = query.columns[i].offset;
            p.columns[i].length = query.columns[i].bytes;
        }
    p.rowCount = query.rowCount;
    p.rows = query.rows;
    p.rowStyles = query.rowStyles;
    p.rowLength = query.rowLength;
    RECT client{};
    GetClientRect(frame, &client);
    Panes().pending = p;
    HWND pane = CreateWindowExA(0, kTableWindowClassName, "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL, 0, 0,
                                client.right, client.bottom, frame, 0, 0, nullptr);
    if (!pane) return 0;
    SetWindowTextA(frame, p.layoutName.c_str());
    if (Pane* created = PaneState(pane)) SendMessageA(frame, view_message::TableHeader, static_cast<WPARAM>(created->headerHeight), 0);
    return pane;
}

bool ReadTablePaneForPrint(HWND pane, TableLayout* layout) {
    Pane* p = PaneState(pane);
    if (!p || !layout) return false;
    if (!p->measured) Measure(pane, *p);
    layout->titleFont = p->headerStyle;
    layout->layoutNumber = p->layout;
    layout->headingHeight = p->headerHeight;
    layout->rowHeight = p->rowHeight;
    layout->rowCount = p->rowCount;
    layout->rowLength = p->rowLength;
    layout->columns.clear();
    for (const PaneColumn& c : p->columns) layout->columns.push_back({c.kind, c.offset, c.length, c.width, c.title});
    const size_t bytes = static_cast<size_t>(std::max(p->rowCount, 0)) * static_cast<size_t>(std::max(p->rowLength, 0));
    layout->rows.assign(bytes, 0);
    if (const auto* rows = bytes > 0 && p->rows ? static_cast<const uint8_t*>(GlobalLock(p->rows)) : nullptr) {
        std::memcpy(layout->rows.data(), rows, std::min<size_t>(bytes, GlobalSize(p->rows)));
        GlobalUnlock(p->rows);
    }
    layout->rowFonts.assign(static_cast<size_t>(std::max(p->rowCount, 0)), 0);
    if (const auto* styles = p->rowStyles ? static_cast<const uint8_t*>(GlobalLock(p->rowStyles)) : nullptr) {
        const size_t count = std::min<size_t>(layout->rowFonts.size(), GlobalSize(p->rowStyles) / 4);
        for (size_t r = 0; r < count; ++r) layout->rowFonts[r] = bytes::load_i32(styles, r * 4);
        GlobalUnlock(p->rowStyles);
    }
    return true;
}

void SetTablePaneChart(HWND pane, HWND chart) {
    if (Pane* p = PaneState(pane)) p->chart = chart;
}

HWND TablePaneChart(HWND pane) {
    const Pane* p = PaneState(pane);
    return p && p->chart && IsWindow(p->chart) ? p->chart : 0;
}

char TableDragState() { return DragState(); }
void SetTableDragState(char state) { DragState() = state; }

std::string TablePaneLayout(HWND pane) {
    const Pane* p = PaneState(pane);
    return p ? p->layout : std::string();
}

std::string TablePaneLayoutName(HWND pane) {
    const Pane* p = PaneState(pane);
    return p ? p->layoutName : std::string();
}

int32_t TablePaneRowHeight(HWND pane) {
    const Pane* p = PaneState(pane);
    return p ? p->rowHeight : 0;
}

bool TablePaneColumnInfo(HWND pane, int32_t column, std::string* code, uint8_t* kind, std::string* title) {
    const Pane* p = PaneState(pane);
    if (!p || column < 0 || column >= static_cast<int32_t>(p->columns.size())) return false;
    const PaneColumn& c = p->columns[static_cast<size_t>(column)];
    if (code) *code = c.code;
    if (kind) *kind = c.kind;
    if (title) *title = c.title;
    return true;
}

int32_t TablePaneColumnCount(HWND pane) {
    const Pane* p = PaneState(pane);
    return p ? static_cast<int32_t>(p->columns.size()) : 0;
}

int32_t TablePaneColumnWidth(HWND pane, int32_t column) {
    const Pane* p = PaneState(pane);
    return p && column >= 0 && static_cast<size_t>(column) < p->columns.size() ? p->columns[static_cast<size_t>(column)].width : 0;
}

int32_t TablePaneDrawnColumnLeft(HWND pane, int32_t column) {
    const Pane* p = PaneState(pane);
    if (!p || column < 0 || static_cast<size_t>(column) >= p->columns.size()) return -1;
    return ColumnLefts(*p, StripWidthOf(pane))[static_cast<size_t>(column)];
}

LRESULT TableWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        Pane& p = Panes().panes[window] = Panes().pending;
        Panes().pending = Pane{};
        Measure(window, p);
        SetScrollRange(window, SB_HORZ, 0, std::max(static_cast<int32_t>(p.columns.size()) - 1, 0), FALSE);
        return 0;
    }
    Pane* p = PaneState(window);
    if (!p) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_DESTROY: Panes().panes.erase(window); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        Paint(window, *p, dc);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_VSCROLL: {
        const int32_t old = p->firstRow;
        p->firstRow = GetScrollPos(p->frame, SB_VERT);
        if (old != p->firstRow) InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    case WM_HSCROLL: OnHorizontalScroll(window, *p, wParam); return 0;
    case WM_KEYDOWN: OnKey(window, *p, wParam, true); return 0;
    case WM_KEYUP: OnKey(window, *p, wParam, false); return 0;
    case WM_LBUTTONDOWN: OnButtonDown(window, *p, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))); return 0;
    case WM_LBUTTONUP: OnButtonUp(window, *p, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))); return 0;
    case WM_MOUSEMOVE: OnMouseMove(window, *p, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))); return 0;
    default: break;
    }
    if (message == view_message::NewQuery) {
        if (const auto* q = reinterpret_cast<const TableQuery*>(lParam)) {
            p->rowCount = q->rowCount;
            p->rows = q->rows;
            p->rowStyles = q->rowStyles;
            p->rowLength = q->rowLength;
            p->firstRow = 0;
            InvalidateRect(window, nullptr, TRUE);
        }
        return 0;
    }
    if (message == view_message::Repaint) {
        RedrawWindow(window, nullptr, 0, RDW_INVALIDATE | RDW_UPDATENOW);
        return 0;
    }
    if (message == view_message::TableHeader) {
        const int32_t height = static_cast<int32_t>(wParam);
        if (height != p->headerHeight && height > 0) {
            p->headerHeight = height;
            InvalidateRect(window, nullptr, TRUE);
        }
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
