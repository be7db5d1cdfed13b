#include "shared/sheetgrid/sheet_export.h"

#include "shared/grid/form_grid.h"
#include "shared/sheetgrid/sheet_cell.h"
#include "shared/sheetgrid/sheet_grid.h"
#include "shared/sheetgrid/locale_number.h"

#include "platform/formgrid/formgrid.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr char kReportClass[] = "RepWClass";
constexpr char kUntitled[] = "(Untitled)";

HWND& ReportControl() {
    static HWND control = 0;
    return control;
}

void SetReportTitle(HWND report, const std::string& name) {
    SetWindowTextA(report, ("Report - " + name).c_str());
}

LRESULT CALLBACK ReportWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        HWND control = 0;
        CreateFormGridWindow(window, &control);
        SetWindowLongA(window, 0, static_cast<LONG>(control));
        ReportControl() = control;
        SetReportTitle(window, kUntitled);
        return 0;
    }
    case WM_SIZE:
        MoveFormGrid(static_cast<HWND>(GetWindowLongA(window, 0)), 0, 0, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_DESTROY:
        ReportControl() = 0;
        UnregisterClassA(kReportClass, static_cast<HINSTANCE>(GetWindowLongA(window, GWL_HINSTANCE)));
        return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

void RegisterReportClasses(HINSTANCE instance) {
    RegisterFormGridHostClass(instance);
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = ReportWndProc;
    wc.cbWndExtra = 12;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(0, IDI_APPLICATION);
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszMenuName = "REPORT_MENU";
    wc.lpszClassName = kReportClass;
    RegisterClassA(&wc);
}

// Bold, italic and colour on a range, in the face and size the range has.
void FormatSheetRange(HWND control, int32_t row1, int32_t column1, int32_t row2, int32_t column2, int32_t bold,
                      int32_t italic, COLORREF colour) {
    GridSelectRange(control, row1, column1, row2, column2);
    char name[32] = {};
    int32_t size = 0, oldBold = 0, oldItalic = 0, underline = 0, strikeout = 0, outline = 0, shadow = 0;
    COLORREF oldColour = 0;
    GridGetFont(control, name, sizeof name, &size, &oldBold, &oldItalic, &underline, &strikeout, &oldColour, &outline,
                &shadow);
    GridSetFont(control, name, size / 20, bold, italic, underline, 0, colour, 0, 0);
    GridSelectRange(control, row1, column1, row1, column1);
}

// A value cell's text: a sign, digits and the locale's separators only (as the tables write their
// figures), with at least one digit.
bool IsFigureText(const std::string& text) {
    bool digit = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c)) digit = true;
        else if (c == '-' && i == 0) continue;
        else if (c != '.' && c != ',' && c != ' ' && c != 0xA0 && c != '\'') return false;
    }
    return digit;
}

void ShowExportError(HWND report, HWND control, int32_t code) {
    char text[257] = {};
    GridGetErrorText(control, code, text, sizeof text);
    MessageBoxA(report, text, "Export", MB_OK | MB_ICONEXCLAMATION);
}

int32_t SaveReportSheet(HWND report, HWND control, int32_t type, std::string name) {
    if (name.empty() || name == kUntitled) {
        char buffer[256] = {};
        if (const int32_t result = GridSaveFileDialog(control, "Export Sheet", buffer, 255, &type)) return result;
        name = buffer;
    }
    SetReportTitle(report, name);
    if (type == 1) type = form_grid_file::text;
    else if (type == 2) type = form_grid_file::workbook;
    GridPrepareWrite(control);
    return GridWriteFile(control, name.c_str(), type);
}

void FillReportSheet(HWND report, const std::vector<std::string>& titles, const SheetTextReader& cells, int32_t rows,
                     int32_t columns, const SheetCellDateReader& dates) {
    HWND control = static_cast<HWND>(GetWindowLongA(report, 0));
    int32_t type = form_grid_file::workbook;
    for (int32_t c = 1; c <= columns; ++c)
        GridSetCellText(control, 1, c, static_cast<size_t>(c) <= titles.size() ? titles[c - 1].c_str() : "");
    if (rows >= kLargeSheetRows) {
        if (rows > kExportRowLimit) {
            const std::string text = "Rows are " + std::to_string(rows) + " only " + std::to_string(kExportRowLimit) +
                                     " can be exported...";
            MessageBoxA(report, text.c_str(), "Export", MB_OK);
            rows = kExportRowLimit;
        }
        type = form_grid_file::largeWorkbook;
    }
    GridSetMaxRow(control, rows + 1);
    GridSetMaxCol(control, columns);
    for (int32_t row = 1; row <= rows; ++row) {
        for (int32_t column = 1; column <= columns; ++column) {
            SheetCell cell;
            if (!cells(row, column, &cell.text)) continue;
            // A figure goes over as its number and a date as its date, each shown as the table shows
            // it; any other text as text.
            float value = 0;
            SYSTEMTIME when{};
            if (dates && dates(column, cell.text, &when))
                GridSetCellDate(control, row + 1, column, cell.text.c_str(), when.wYear, when.wMonth, when.wDay, when.wHour,
                                when.wMinute, when.wSecond);
            else if (IsFigureText(cell.text) && ParseLocaleNumber(cell.text.c_str(), &value, 15) == 0)
                GridSetCellFigure(control, row + 1, column, cell.text.c_str(), value);
            else
                GridSetCellText(control, row + 1, column, cell.text.c_str());
        }
    }
    GridSelectRange(control, 1, 1, rows + 1, columns);
    GridSetAllowResize(control, 1);
    GridSetShowGridlines(control, 1);
    GridSetShowColHeading(control, 1);
    GridSetShowRowHeading(control, 1);
    GridSetAlignment(control, 2, 1, 2, 0);
    GridSetHScrollBar(control, 1);
    GridSetVScrollBar(control, 1);
    GridSetShowSelections(control, 1);
    GridAutoColWidth(control, 1, 1, rows, columns, 1);
    FormatSheetRange(control, 1, 1, 1, columns, 1, 1, RGB(0, 0, 255));
    GridSelectRange(control, 1, 1, 1, 1);
    char name[256] = {};
    int32_t result = GridSaveFileDialog(control, "Export Sheet", name, sizeof name, &type);
    if (result == 0) {
        SetReportTitle(report, name);
        result = SaveReportSheet(report, control, type, name);
    }
    if (result == 0) MessageBoxA(report, (std::string("File Exported to  ") + name).c_str(), "Export", MB_OK);
    else if (result != form_grid_error::cancelled) ShowExportError(report, control, result);
}

}  // namespace

void ExportTableToSheet(HWND owner, const std::vector<std::string>& titles, HFILE cellFile, int32_t rows,
                        int32_t columns, const SheetCellDateReader& dates) {
    // A cell file's texts end in the blank the grid draws them with.
    const auto read = [cellFile, columns](int32_t row, int32_t column, std::string* text) {
        SheetCell cell;
        if (!ReadSheetCell(cellFile, (static_cast<int64_t>(row) - 1) * columns + (column - 1), &cell)) return false;
        if (!cell.text.empty() && cell.text.back() == ' ') cell.text.pop_back();
        *text = std::move(cell.text);
        return true;
    };
    ExportTableToSheet(owner, titles, read, rows, columns, dates);
}

void ExportTableToSheet(HWND owner, const std::vector<std::string>& titles, const SheetTextReader& cells, int32_t rows,
                        int32_t columns, const SheetCellDateReader& dates) {
    if (rows <= 0 || columns <= 0) return;
    const HINSTANCE instance = static_cast<HINSTANCE>(GetWindowLongA(owner, GWL_HINSTANCE));
    RegisterReportClasses(instance);
    HWND parent = GetParent(owner);
    RECT client{};
    GetClientRect(parent != 0 ? parent : owner, &client);
    HWND report = CreateWindowExA(0, kReportClass, "", WS_CHILD, 0, 0, client.right, client.bottom,
                                  parent != 0 ? parent : owner, 0, instance, nullptr);
    if (report == 0) return;
    if (GetWindowLongA(report, 0) != 0) FillReportSheet(report, titles, cells, rows, columns, dates);
    DestroyWindow(report);
}

void ExportTableToSheet(HWND owner, const CSheetGrid& grid) {
    ExportTableToSheet(owner, grid.titles, grid.cellFile, grid.rows, grid.columns, grid.cellDates);
}
