/*
 * Copies a table into a spreadsheet control inside a temporary window, then lets the user save
 * that sheet as a file. The overload for a grid passes its fields to the one for a cell file,
 * which wraps the file in a reader and calls the one that does the work. That one creates the
 * report window, whose creation message makes the control and stores its handle in the window's
 * extra bytes. The fill step takes the handle from there, copies titles and cells, formats them,
 * asks for a name and writes the file. The window is destroyed before the call returns.
 */
#include "shared/sheetgrid/sheet_export.h"

#include "shared/grid/form_grid.h"
#include "shared/sheetgrid/sheet_cell.h"
#include "shared/sheetgrid/sheet_grid.h"

#include "platform/formgrid/formgrid.h"
#include "platform/win32/cursor.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "platform/win32/locale.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <system_error>

namespace {

constexpr char kReportClass[] = "RepWClass";
// Also serves as a marker: SaveReportSheet treats this name like an empty one and asks for a real
// one.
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
        // WM_CREATE arrives while CreateWindowExA is still running, so the handle is already
        // stored when that call returns. A 0 here makes ExportTableToSheet skip the fill.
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
    // Room for the control's handle, which the window procedure keeps at offset 0; without extra
    // bytes SetWindowLongA would have nowhere to store it.
    wc.cbWndExtra = 12;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(0, IDI_APPLICATION);
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszMenuName = "REPORT_MENU";
    wc.lpszClassName = kReportClass;
    // The result is not examined. If the class is still registered from an earlier export, this
    // call fails and the existing class serves; if there is no class at all, CreateWindowExA
    // returns 0 and the export ends there.
    RegisterClassA(&wc);
}

// Bold, italic and colour on a range, in the face and size the range has.
void FormatSheetRange(HWND control, int32_t row1, int32_t column1, int32_t row2, int32_t column2, int32_t bold,
                      int32_t italic, COLORREF colour) {
    // The font calls below take no range of their own and work on the selection, so the range has
    // to be selected first.
    GridSelectRange(control, row1, column1, row2, column2);
    char name[32] = {};
    int32_t size = 0, oldBold = 0, oldItalic = 0, underline = 0, strikeout = 0, outline = 0, shadow = 0;
    COLORREF oldColour = 0;
    GridGetFont(control, name, sizeof name, &size, &oldBold, &oldItalic, &underline, &strikeout, &oldColour, &outline,
                &shadow);
    // The size read is in twentieths of the unit that GridSetFont takes, so 200 goes back as 10.
    // Underline is carried over, while strikeout, outline and shadow are turned off.
    GridSetFont(control, name, size / 20, bold, italic, underline, 0, colour, 0, 0);
    GridSelectRange(control, row1, column1, row1, column1);
}

// The separators of the figures the tables write: the locale's decimal separator, and the characters
// that group the digits of a whole part (the locale's own and those of other locales: ',', '.', a
// blank, a no-break blank, an apostrophe), never the decimal one.
struct FigureSeparators {
    char decimal = '.';
    std::string groups;
};

// Both separators come from the system default locale. When the decimal one cannot be read, the
// '.' of the struct stays; a missing thousands separator just adds nothing to the fixed list.
FigureSeparators UserFigureSeparators() {
    FigureSeparators s;
    char decimal[8] = {}, thousands[8] = {};
    if (GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL, decimal, sizeof decimal) > 0 && decimal[0] != 0) s.decimal = decimal[0];
    if (GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_STHOUSAND, thousands, sizeof thousands) > 0 && thousands[0] != 0)
        s.groups += thousands[0];
    s.groups += ",. \xA0'";
    // A character cannot both group and end the whole part. In a locale with a decimal comma the
    // ',' leaves the list and the '.' stays, so "1.234,5" reads as 1234.5. Duplicates left in the
    // list do no harm, since it is only searched.
    s.groups.erase(std::remove(s.groups.begin(), s.groups.end(), s.decimal), s.groups.end());
    return s;
}

// Reads a figure as the tables write one: a money sign in front when the table shows one (a blank
// may follow it), a '-', the whole part ("0", or digits that do not begin with 0, together or in
// groups of three after the first one to three, each after one grouping separator), then the
// decimal separator and one digit or more. A double holds every digit of it: at most 15
// significant digits. Any other text ("007" or "12,34", codes that only look like numbers) is none.
bool ReadFigure(const std::string& text, const std::vector<std::string>& moneySigns, const FigureSeparators& separators,
                double* value) {
    std::string_view t(text);
    for (const std::string& sign : moneySigns) {
        // An empty sign would match every text, so it is passed over. The first sign that matches
        // is the one removed, and the search ends there.
        if (sign.empty() || t.substr(0, sign.size()) != sign) continue;
        t.remove_prefix(sign.size());
        if (!t.empty() && t.front() == ' ') t.remove_prefix(1);
        break;
    }
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0;
    // The minus is looked for after the money sign, so "$-5" reads as -5 while "-$5" fails for
    // want of a whole part.
    const bool negative = i < t.size() && t[i] == '-';
    if (negative) ++i;
    std::string whole, fraction;
    size_t groupDigits = 0;
    bool grouped = false;
    for (; i < t.size(); ++i) {
        if (digit(t[i])) {
            whole += t[i];
            ++groupDigits;
        } else if (separators.groups.find(t[i]) != std::string::npos) {
            // One to three digits must stand before the first separator and exactly three between
            // later ones. "1234,567" fails here, whereas "12,34" passes here and fails after the
            // loop, where the last group is checked.
            if (groupDigits == 0 || groupDigits > 3 || (grouped && groupDigits != 3)) return false;
            grouped = true;
            groupDigits = 0;
        } else {
            break;
        }
    }
    // A text without a whole part, such as ".5", is refused here, as is a last group that is not
    // three digits long. A single 0 may stand alone or before a fraction.
    if (whole.empty() || (grouped && groupDigits != 3) || (whole.size() > 1 && whole[0] == '0')) return false;
    if (i < t.size() && t[i] == separators.decimal) {
        for (++i; i < t.size() && digit(t[i]); ++i) fraction += t[i];
        if (fraction.empty()) return false;
    }
    if (i != t.size()) return false;
    const std::string digits = whole + fraction;
    // Zeros at either end do not count as significant: "0.00120" gives the digits 000120, of which
    // only 12 counts, so two. A number of 16 significant digits stays text rather than being
    // rounded. A text of zeros alone finds no first digit and passes.
    const size_t first = digits.find_first_not_of('0'), last = digits.find_last_not_of('0');
    if (first != std::string::npos && last - first + 1 > 15) return false;
    // Rebuilt without grouping and with a '.', the one decimal separator std::from_chars accepts
    // whatever the locale.
    const std::string plain = (negative ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
    double read = 0.0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), read);
    if (error != std::errc() || end != plain.data() + plain.size()) return false;
    *value = read;
    return true;
}

// The money signs a figure may show in front: the table's own, and the user's locale's.
std::vector<std::string> MoneySigns(const std::string& tables) {
    std::vector<std::string> signs;
    // The table's own sign goes first, so ReadFigure tries it before the locale's.
    if (!tables.empty()) signs.push_back(tables);
    char locale[16] = {};
    if (GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SCURRENCY, locale, sizeof locale) > 0 && locale[0] != 0 && locale != tables)
        signs.emplace_back(locale);
    return signs;
}

void ShowExportError(HWND report, HWND control, int32_t code) {
    char text[257] = {};
    GridGetErrorText(control, code, text, sizeof text);
    MessageBoxA(report, text, "Export", MB_OK | MB_ICONEXCLAMATION);
}

int32_t SaveReportSheet(HWND report, HWND control, int32_t type, std::string name) {
    // FillReportSheet has already asked for a name, so this second dialog opens only when that
    // name is empty or the untitled marker. A nonzero dialog result goes back to the caller and
    // nothing is written.
    if (name.empty() || name == kUntitled) {
        char buffer[256] = {};
        if (const int32_t result = GridSaveFileDialog(control, "Export Sheet", buffer, 255, &type)) return result;
        name = buffer;
    }
    SetReportTitle(report, name);
    // The values 1 and 2 are translated to the file constants; another value, such as the large
    // workbook's, goes through unchanged.
    if (type == 1) type = form_grid_file::text;
    else if (type == 2) type = form_grid_file::workbook;
    GridPrepareWrite(control);
    return GridWriteFile(control, name.c_str(), type);
}

void FillReportSheet(HWND report, const std::vector<std::string>& titles, const SheetTextReader& cells, int32_t rows,
                     int32_t columns, const SheetCellDateReader& dates, const std::string& moneySign) {
    HWND control = static_cast<HWND>(GetWindowLongA(report, 0));
    int32_t type = form_grid_file::workbook;
    for (int32_t c = 1; c <= columns; ++c)
        GridSetCellText(control, 1, c, static_cast<size_t>(c) <= titles.size() ? titles[c - 1].c_str() : "");
    // From this many rows on the large workbook type is preset. A table of 40000 rows first brings
    // up the message and is cut to 32100, and it still gets that type.
    if (rows >= kLargeSheetRows) {
        if (rows > kExportRowLimit) {
            const std::string text = "Rows are " + std::to_string(rows) + " only " + std::to_string(kExportRowLimit) +
                                     " can be exported...";
            MessageBoxA(report, text.c_str(), "Export", MB_OK);
            rows = kExportRowLimit;
        }
        type = form_grid_file::largeWorkbook;
    }
    // Sheet row 1 holds the titles, so table row r goes to sheet row r + 1 and 32100 rows need
    // 32101.
    GridSetMaxRow(control, rows + 1);
    GridSetMaxCol(control, columns);
    const FigureSeparators separators = UserFigureSeparators();
    const std::vector<std::string> moneySigns = MoneySigns(moneySign);
    for (int32_t row = 1; row <= rows; ++row) {
        for (int32_t column = 1; column <= columns; ++column) {
            SheetCell cell;
            // A cell the reader refuses is left unset in the sheet, and the copy goes on with the
            // next one.
            if (!cells(row, column, &cell.text)) continue;
            // A figure goes over as its number and a date as its date, each shown as the table shows
            // it; any other text as text.
            double value = 0;
            SYSTEMTIME when{};
            // Dates are tried before figures, because a date written in digits alone could also
            // pass as a number. The reader itself is tested first, since calling an empty
            // std::function throws.
            if (dates && dates(column, cell.text, &when))
                GridSetCellDate(control, row + 1, column, cell.text.c_str(), when.wYear, when.wMonth, when.wDay, when.wHour,
                                when.wMinute, when.wSecond);
            else if (ReadFigure(cell.text, moneySigns, separators, &value))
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
    // The dialog receives the preset type and may change it. Its result and that of the save share
    // one variable: 0 leads to the success message, a cancel ends quietly, and other codes are
    // shown as an error.
    int32_t result = GridSaveFileDialog(control, "Export Sheet", name, sizeof name, &type);
    if (result == 0) {
        SetReportTitle(report, name);
        result = SaveReportSheet(report, control, type, name);
    }
    // The file as the user knows it on this system.
    if (result == 0) MessageBoxA(report, ("File Exported to  " + NativePathText(name)).c_str(), "Export", MB_OK);
    else if (result != form_grid_error::cancelled) ShowExportError(report, control, result);
}

}  // namespace

void ExportTableToSheet(HWND owner, const std::vector<std::string>& titles, HFILE cellFile, int32_t rows,
                        int32_t columns, const SheetCellDateReader& dates, const std::string& moneySign) {
    // A cell file's texts end in the blank the grid draws them with.
    const auto read = [cellFile, columns](int32_t row, int32_t column, std::string* text) {
        SheetCell cell;
        if (!ReadSheetCell(cellFile, (static_cast<int64_t>(row) - 1) * columns + (column - 1), &cell)) return false;
        // Just one blank goes. Left in place it would make ReadFigure refuse the text, since a
        // blank counts as a grouping separator and three digits would have to follow it.
        if (!cell.text.empty() && cell.text.back() == ' ') cell.text.pop_back();
        *text = std::move(cell.text);
        return true;
    };
    ExportTableToSheet(owner, titles, read, rows, columns, dates, moneySign);
}

void ExportTableToSheet(HWND owner, const std::vector<std::string>& titles, const SheetTextReader& cells, int32_t rows,
                        int32_t columns, const SheetCellDateReader& dates, const std::string& moneySign) {
    if (rows <= 0 || columns <= 0) return;
    const HINSTANCE instance = static_cast<HINSTANCE>(GetWindowLongA(owner, GWL_HINSTANCE));
    RegisterReportClasses(instance);
    HWND parent = GetParent(owner);
    RECT client{};
    GetClientRect(parent != 0 ? parent : owner, &client);
    // Created without WS_VISIBLE, so the window stays hidden while it is filled.
    HWND report = CreateWindowExA(0, kReportClass, "", WS_CHILD, 0, 0, client.right, client.bottom,
                                  parent != 0 ? parent : owner, 0, instance, nullptr);
    if (report == 0) return;
    if (GetWindowLongA(report, 0) != 0) FillReportSheet(report, titles, cells, rows, columns, dates, moneySign);
    // Reached whether or not the sheet was filled; destroying the window takes its child windows
    // with it.
    DestroyWindow(report);
}

void ExportTableToSheet(HWND owner, const CSheetGrid& grid) {
    ExportTableToSheet(owner, grid.titles, grid.cellFile, grid.rows, grid.columns, grid.cellDates, grid.moneySign);
}
