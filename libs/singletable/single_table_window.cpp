// The single-table window: titles over the rows of the caller's cell file, each cell in its own
// text and background colour, scrolled by rows. It reads the file through the caller's open
// handle with plain seeks and whole-cell reads, and tells its parent its height whenever it is
// sized (1835) and the row a click chose (1836).
#include "libs/singletable/singletable.h"
#include "libs/singletable/single_table_window.h"

#include "shared/sheetgrid/routing_sql.h"

#include "platform/win32/bytes.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>

namespace {

constexpr char kClassName[] = "TARVIK_SHEET";
constexpr char kTitle[] = "PARENT OF SS";
constexpr UINT kNewSplit = 1835;
constexpr UINT kRowChosen = 1836;
constexpr UINT kPromptRoutingSql = 1147;
constexpr UINT kWriteRoutingSql = 1148;
constexpr UINT kSetProcessName = 1149;
constexpr int kRowHeight = 18;
constexpr int kMinimumColumnWidth = 90;
constexpr COLORREF kTitleBackground = RGB(192, 192, 192);
constexpr COLORREF kLines = RGB(128, 128, 128);

std::map<HWND, std::unique_ptr<UnitabTable>>& Tables() {
    static std::map<HWND, std::unique_ptr<UnitabTable>> tables;
    return tables;
}

// The record handed to the window being created.
HGLOBAL& PendingRecord() {
    static HGLOBAL record = 0;
    return record;
}

HINSTANCE UnitabInstance() { return GetModuleHandleA("Unitab"); }

// Takes what the record says; frees the record and its name block.
std::unique_ptr<UnitabTable> BuildTable(HGLOBAL record) {
    auto table = std::make_unique<UnitabTable>();
    const auto* r = record != 0 && GlobalSize(record) >= unitab_record::size
                        ? static_cast<const uint8_t*>(GlobalLock(record))
                        : nullptr;
    if (r == nullptr) return table;
    table->columns = std::max(bytes::load_i32(r, unitab_record::columns), 0);
    const int32_t cells = std::max(bytes::load_i32(r, unitab_record::cells), 0);
    table->rows = table->columns > 0 ? cells / table->columns : 0;
    table->cellFile = static_cast<HFILE>(bytes::load_i32(r, unitab_record::file));
    table->cellPath = bytes::load_text(r, unitab_record::path, unitab_record::path_bytes);
    const HGLOBAL names = bytes::load_u32(r, unitab_record::names);
    const auto* n = names != 0 ? static_cast<const uint8_t*>(GlobalLock(names)) : nullptr;
    const size_t room = n != nullptr ? GlobalSize(names) / unitab_record::name_bytes : 0;
    for (int32_t c = 0; c < table->columns; ++c) {
        const std::string name = static_cast<size_t>(c) < room
                                     ? bytes::load_text(n, c * unitab_record::name_bytes, unitab_record::name_bytes)
                                     : std::string();
        table->titles.push_back(name + " ");
    }
    if (n != nullptr) GlobalUnlock(names);
    if (names != 0) GlobalFree(names);
    GlobalUnlock(record);
    GlobalFree(record);
    return table;
}

// The cell of row r and column c (both from 0); an empty text when the file does not hold it.
struct Cell {
    std::string text;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF background = RGB(255, 255, 255);
};
Cell ReadCell(const UnitabTable& table, int32_t row, int32_t column) {
    Cell cell;
    std::array<uint8_t, sheet_cell::size> bytes{};
    const LONG at = static_cast<LONG>((row * table.columns + column) * static_cast<int32_t>(sheet_cell::size));
    if (table.cellFile == HFILE_ERROR || _llseek(table.cellFile, at, 0) != at ||
        _lread(table.cellFile, bytes.data(), sheet_cell::size) != sheet_cell::size)
        return cell;
    cell.text = bytes::load_text(bytes.data(), sheet_cell::text, sheet_cell::text_bytes);
    cell.textColour = bytes::load_u32(bytes.data(), sheet_cell::text_colour);
    cell.background = bytes::load_u32(bytes.data(), sheet_cell::background);
    return cell;
}

void WriteRoutingSql(const UnitabTable& table, const char* path) {
    RoutingTable routing;
    routing.rows = table.rows;
    routing.columns = table.columns;
    routing.processName = table.processName;
    routing.cellText = [&table](int64_t index, std::string* text) {
        if (table.columns <= 0 || index < 0 || index >= static_cast<int64_t>(table.rows) * table.columns) return false;
        *text = ReadCell(table, static_cast<int32_t>(index / table.columns), static_cast<int32_t>(index % table.columns)).text;
        return true;
    };
    ExportRoutingSql(routing, path);
}

// The Save As dialog for the routing script; a confirmed name goes to the window as 1148.
void PromptRoutingSqlFile(HWND window) {
    char path[MAX_PATH] = "*.txt";
    OPENFILENAMEA request{};
    request.hwndOwner = window;
    request.lpstrFilter = "Text Files *.txt\0*.txt\0\0";
    request.nFilterIndex = 1;
    request.lpstrFile = path;
    request.nMaxFile = sizeof path;
    request.lpstrDefExt = "txt";
    request.Flags = OFN_OVERWRITEPROMPT;
    if (GetSaveFileNameA(&request)) SendMessageA(window, kWriteRoutingSql, 0, reinterpret_cast<LPARAM>(path));
}

int ColumnWidth(HWND window, const UnitabTable& table) {
    RECT client{};
    GetClientRect(window, &client);
    return table.columns > 0 ? std::max(kMinimumColumnWidth, static_cast<int>(client.right) / table.columns)
                             : kMinimumColumnWidth;
}

void DrawCellBox(HDC dc, const RECT& box, const std::string& text, COLORREF textColour, COLORREF background) {
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc, &box, brush);
    DeleteObject(brush);
    HPEN pen = CreatePen(PS_SOLID, 1, kLines);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, box.left, box.bottom - 1, nullptr);
    LineTo(dc, box.right - 1, box.bottom - 1);
    LineTo(dc, box.right - 1, box.top - 1);
    SelectObject(dc, old);
    DeleteObject(pen);
    RECT inner{box.left + 3, box.top, box.right - 3, box.bottom};
    SetTextColor(dc, textColour);
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text.c_str(), -1, &inner, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void Paint(HWND window, const UnitabTable& table) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    RECT client{};
    GetClientRect(window, &client);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &client, white);
    DeleteObject(white);
    const int width = ColumnWidth(window, table);
    for (int32_t c = 0; c < table.columns; ++c)
        DrawCellBox(dc, RECT{c * width, 0, (c + 1) * width, kRowHeight}, table.titles[c], RGB(0, 0, 0),
                    kTitleBackground);
    for (int32_t r = table.topRow; r < table.rows; ++r) {
        const int top = (r - table.topRow + 1) * kRowHeight;
        if (top > client.bottom) break;
        for (int32_t c = 0; c < table.columns; ++c) {
            const Cell cell = ReadCell(table, r, c);
            DrawCellBox(dc, RECT{c * width, top, (c + 1) * width, top + kRowHeight}, cell.text, cell.textColour,
                        cell.background);
        }
    }
    EndPaint(window, &paint);
}

void SetRowRange(HWND window, const UnitabTable& table) {
    RECT client{};
    GetClientRect(window, &client);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = std::max(table.rows - 1, 0);
    info.nPage = static_cast<UINT>(std::max(static_cast<int>(client.bottom) / kRowHeight - 1, 1));
    info.nPos = table.topRow;
    SetScrollInfo(window, SB_VERT, &info, TRUE);
}

void ScrollRows(HWND window, UnitabTable& table, int code) {
    RECT client{};
    GetClientRect(window, &client);
    const int32_t page = std::max(static_cast<int32_t>(client.bottom) / kRowHeight - 1, 1);
    int32_t top = table.topRow;
    switch (code) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= page; break;
    case SB_PAGEDOWN: top += page; break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = table.rows; break;
    default: return;
    }
    table.topRow = std::clamp(top, 0, std::max(table.rows - 1, 0));
    SetScrollPos(window, SB_VERT, table.topRow, TRUE);
    InvalidateRect(window, nullptr, TRUE);
}

UnitabTable* TableOf(HWND window) {
    auto it = Tables().find(window);
    return it != Tables().end() ? it->second.get() : nullptr;
}

LRESULT CALLBACK UnitabWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        Tables()[window] = BuildTable(PendingRecord());
        PendingRecord() = 0;
        break;
    case WM_SIZE:
        if (UnitabTable* table = TableOf(window)) {
            SetRowRange(window, *table);
            RECT client{};
            GetClientRect(window, &client);
            SendMessageA(GetParent(window), kNewSplit, static_cast<WPARAM>(client.bottom), 0);
        }
        break;
    case WM_PAINT:
        if (UnitabTable* table = TableOf(window)) {
            Paint(window, *table);
            return 0;
        }
        break;
    case WM_VSCROLL:
        if (UnitabTable* table = TableOf(window)) ScrollRows(window, *table, LOWORD(wParam));
        break;
    case WM_LBUTTONDOWN:
        if (UnitabTable* table = TableOf(window)) {
            const int32_t row = static_cast<short>(HIWORD(lParam)) / kRowHeight + table->topRow;
            if (row >= 1 && row <= table->rows) SendMessageA(GetParent(window), kRowChosen, 0, row);
        }
        break;
    case kPromptRoutingSql:
        PromptRoutingSqlFile(window);
        break;
    case kWriteRoutingSql:
        if (UnitabTable* table = TableOf(window); table != nullptr && lParam != 0)
            WriteRoutingSql(*table, reinterpret_cast<const char*>(lParam));
        break;
    case kSetProcessName:
        if (UnitabTable* table = TableOf(window); table != nullptr && lParam != 0)
            table->processName = reinterpret_cast<const char*>(lParam);
        break;
    case WM_DESTROY:
        Tables().erase(window);
        DefWindowProcA(window, message, wParam, lParam);
        return 1;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterUnitabClass() {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = UnitabWndProc;
    wc.cbWndExtra = 12;
    wc.hInstance = UnitabInstance();
    wc.lpszClassName = kClassName;
    RegisterClassA(&wc);  // already registered: the class stays as it is
}

}  // namespace

const UnitabTable* UnitabTableOf(HWND window) { return TableOf(window); }

extern "C" HWND _CreateUNITABTable(HWND parent, const int32_t* rectangle, HGLOBAL record) {
    if (parent == 0 || rectangle == nullptr) {
        if (record != 0) BuildTable(record);
        return 0;
    }
    RegisterUnitabClass();
    PendingRecord() = record;
    HWND window = CreateWindowExA(0, kClassName, kTitle, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_THICKFRAME | WS_VSCROLL,
                                  rectangle[0], rectangle[1], rectangle[2], rectangle[3], parent, 0, UnitabInstance(),
                                  nullptr);
    // A window that could not be made took nothing: the record and its names go all the same.
    if (window == 0 && PendingRecord() != 0) BuildTable(PendingRecord());
    PendingRecord() = 0;
    return window;
}
