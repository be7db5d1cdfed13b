// The grid's sheet as a file: alignment, fitted widths and display switches, the save dialog, and
// the writing of a workbook (libxlsxwriter) or of tab-separated text.
#include "platform/formgrid/formgrid.h"
#include "platform/formgrid/formgrid_text.h"
#include "formgrid_sheet.h"

#include "platform/win32/common_dialogs.h"
#include "platform/win32/files.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

#include "platform/formgrid/workbook.h"
#include "xlsx_cell_values.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>
#include <vector>

namespace {

int32_t WithSheet(HWND grid, void (*change)(FormGridSheet&, int32_t), int32_t value) {
    FormGridSheet sheet;
    if (!FormGridSheetOf(grid, &sheet)) return 1;
    change(sheet, value);
    return 0;
}

const std::string* SheetCellText(const FormGridSheet& sheet, int32_t row, int32_t column) {
    if (row < 1 || row > static_cast<int32_t>(sheet.cells->size())) return nullptr;
    const auto& r = (*sheet.cells)[static_cast<size_t>(row - 1)];
    if (column < 1 || column > static_cast<int32_t>(r.size())) return nullptr;
    return &r[static_cast<size_t>(column - 1)];
}

// The last row that holds a text (0 for an empty sheet).
int32_t LastUsedRow(const FormGridSheet& sheet) {
    for (int32_t row = static_cast<int32_t>(sheet.cells->size()); row >= 1; --row)
        for (const std::string& text : (*sheet.cells)[static_cast<size_t>(row - 1)])
            if (!text.empty()) return row;
    return 0;
}

int32_t LastUsedColumn(const FormGridSheet& sheet) {
    int32_t last = 0;
    for (const auto& row : *sheet.cells)
        for (int32_t c = static_cast<int32_t>(row.size()); c > last; --c)
            if (!row[static_cast<size_t>(c - 1)].empty()) {
                last = c;
                break;
            }
    return std::max(last, sheet.maxCol);
}

const FormGridFontRange* FontOf(const FormGridSheet& sheet, int32_t row, int32_t column) {
    return FontRangeAt(*sheet.fontRanges, row, column);
}

// A cell of tab-delimited text: in double quotes (inner ones doubled) when it holds a tab, a line
// break or a double quote, so that it reads back whole.
std::string QuotedCellText(const std::string& text) {
    if (text.find_first_of("\t\r\n\"") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// The rows of tab-delimited text, quoted cells unquoted; false for a quote left open.
bool ParseDelimitedRows(const std::string& data, std::vector<std::vector<std::string>>& rows) {
    rows.assign(1, {std::string()});
    bool quoted = false;
    for (size_t i = 0; i < data.size(); ++i) {
        const char c = data[i];
        std::string& cell = rows.back().back();
        if (quoted) {
            if (c == '"' && i + 1 < data.size() && data[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"' && cell.empty()) {
            quoted = true;
        } else if (c == '\t') {
            rows.back().emplace_back();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
            rows.push_back({std::string()});
        } else {
            cell += c;
        }
    }
    if (rows.back().size() == 1 && rows.back()[0].empty()) rows.pop_back();
    return !quoted;
}

// Through a fresh file renamed over the target, as the workbooks: a link at the name is replaced.
bool WriteText(const FormGridSheet& sheet, const std::string& path) {
    std::string out;
    const int32_t rows = LastUsedRow(sheet), columns = LastUsedColumn(sheet);
    for (int32_t row = 1; row <= rows; ++row) {
        for (int32_t column = 1; column <= columns; ++column) {
            if (column > 1) out += '\t';
            if (const std::string* text = SheetCellText(sheet, row, column)) out += QuotedCellText(*text);
        }
        out += "\r\n";
    }
    return WriteFileAtomically(path.c_str(), out.data(), out.size()) != FALSE;
}

// The number format of a number as the cell shows it: a currency sign in front quoted, digit groups
// when the text has them, its decimals kept ("0.00" for "12.50", "\"$\"#,##0.00" for "$1,234.50");
// "" (General) for a plain whole number or one in exponent notation.
std::string ShownNumberFormat(const std::string& text, double value) {
    size_t start = 0;
    while (start < text.size() && !std::isdigit(static_cast<unsigned char>(text[start])) && text[start] != '-' &&
           text[start] != '+' && text[start] != '.' && text[start] != ',')
        ++start;
    std::string sign;
    for (size_t i = 0; i < start; ++i)
        if (text[i] != '"') sign += text[i];
    const std::string body = text.substr(start);
    if (body.find_first_of("eE") != std::string::npos) return "";
    // The last separator is the decimal point unless it only groups thousands of a whole number.
    const size_t last = body.find_last_of(".,");
    size_t decimals = 0;
    bool grouped = false;
    if (last != std::string::npos) {
        while (last + 1 + decimals < body.size() && std::isdigit(static_cast<unsigned char>(body[last + 1 + decimals])))
            ++decimals;
        const bool two = body.find_first_of(".,") != last;
        if (!two && decimals == 3 && value == std::floor(value) && std::fabs(value) >= 1000) {
            decimals = 0;
            grouped = true;
        } else {
            grouped = two;
        }
    }
    if (decimals == 0 && !grouped && sign.empty()) return "";
    std::string digits = grouped ? "#,##0" : "0";
    if (decimals > 0) digits += "." + std::string(std::min<size_t>(decimals, 15), '0');
    return sign.empty() ? digits : "\"" + CodePageToUtf8(sign) + "\"" + digits;
}

// A date cell's number format: the calendar date, with the time of day when it has one.
const char* DateNumberFormat(bool timeOfDay) { return timeOfDay ? "mm/dd/yyyy hh:mm" : "mm/dd/yyyy"; }

// The calendar parts of a number written in a date format; false for any other number.
bool DateOfNumber(double value, const std::string& format, FormGridDate* date) {
    if (format.find("yy") == std::string::npos || !std::isfinite(value) || value < 1 || value > 2958465) return false;
    const auto seconds = static_cast<int64_t>(std::llround(value * 86400.0)) - int64_t{25569} * 86400;
    const std::time_t at = static_cast<std::time_t>(seconds);
    std::tm when{};
    gmtime_r(&at, &when);
    *date = FormGridDate{when.tm_year + 1900, when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec};
    return true;
}

// A number cell's value: the one it was given with its text, else the number its text spells.
bool NumberCellValue(const FormGridSheet& sheet, int32_t row, int32_t column, const std::string& text, double* value) {
    if (sheet.figureValues != nullptr) {
        const auto known = sheet.figureValues->find({row, column});
        if (known != sheet.figureValues->end()) {
            *value = known->second;
            return true;
        }
    }
    return ReadWorkbookEntryNumber(text, value);
}

// A text of a workbook as the grid holds it: the file's line break (LF) is the grid's CR LF.
std::string GridLineBreaks(const std::string& text) {
    if (text.find('\n') == std::string::npos) return text;
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

// The values of the sheet's formulas, computed over its numbers and formulas.
Workbook FormulaValues(const FormGridSheet& sheet) {
    Workbook book;
    for (const auto& cell : *sheet.formulaCells) {
        if (const std::string* text = SheetCellText(sheet, cell.first, cell.second)) book.setEntry(cell.first, cell.second, *text);
    }
    for (const auto& cell : *sheet.numberCells) {
        double value = 0;
        const std::string* text = SheetCellText(sheet, cell.first, cell.second);
        if (text && NumberCellValue(sheet, cell.first, cell.second, *text, &value)) book.setEntry(cell.first, cell.second, WorkbookNumberText(value));
    }
    book.recalculate();
    return book;
}

bool WriteWorkbook(const FormGridSheet& sheet, const std::string& path) {
    const std::string target = MapWindowsPath(path);
    // Written under a fresh name beside the target (never through a link planted at a name there)
    // and put in its place only when complete.
    std::string temporary;
    const int fresh = CreateFreshNativeFile(target, NewFileAccess::Shared, temporary);
    if (fresh < 0) return false;
    lxw_workbook* book = workbook_new(temporary.c_str());
    if (!book) {
        DiscardFreshNativeFile(fresh, temporary);
        return false;
    }
    lxw_worksheet* page = workbook_add_worksheet(book, nullptr);
    bool failed = page == nullptr;
    const FormGridLayout& layout = *sheet.layout;
    if (!failed && !layout.showGridlines) worksheet_gridlines(page, LXW_HIDE_ALL_GRIDLINES);
    // One format per distinct font and number format; cells without a font of their own take the
    // sheet's alignment.
    std::map<std::pair<const FormGridFontRange*, std::string>, lxw_format*> formats;
    auto formatFor = [&](const FormGridFontRange* font, const std::string& numberFormat) {
        auto known = formats.find({font, numberFormat});
        if (known != formats.end()) return known->second;
        lxw_format* format = workbook_add_format(book);
        const uint8_t horizontal[] = {LXW_ALIGN_NONE, LXW_ALIGN_NONE, LXW_ALIGN_LEFT, LXW_ALIGN_CENTER, LXW_ALIGN_RIGHT};
        const uint8_t vertical[] = {LXW_ALIGN_VERTICAL_BOTTOM, LXW_ALIGN_VERTICAL_TOP, LXW_ALIGN_VERTICAL_CENTER,
                                    LXW_ALIGN_VERTICAL_BOTTOM};
        format_set_align(format, horizontal[std::clamp(layout.horizontal, 0, 4)]);
        format_set_align(format, vertical[std::clamp(layout.vertical, 0, 3)]);
        if (layout.wrap) format_set_text_wrap(format);
        if (!numberFormat.empty()) format_set_num_format(format, numberFormat.c_str());
        if (font != nullptr) {
            if (!font->name.empty()) format_set_font_name(format, CodePageToUtf8(font->name).c_str());
            if (font->size > 0) format_set_font_size(format, font->size / 20.0);
            if (font->style & 1) format_set_bold(format);
            if (font->style & 2) format_set_italic(format);
            if (font->style & 4) format_set_underline(format, LXW_UNDERLINE_SINGLE);
            const COLORREF c = font->colour;
            format_set_font_color(format, ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
        }
        formats[{font, numberFormat}] = format;
        return format;
    };
    for (size_t c = 0; c < sheet.columnWidths.size() && !failed; ++c)
        worksheet_set_column(page, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                             sheet.columnWidths[c] / 256.0, nullptr);
    const bool anyFormula = sheet.formulaCells != nullptr && !sheet.formulaCells->empty();
    const Workbook values = anyFormula ? FormulaValues(sheet) : Workbook();
    const int32_t rows = LastUsedRow(sheet);
    bool anyError = false;  // a formula whose value is an error, cached as that error
    for (int32_t row = 1; row <= rows && !failed; ++row) {
        const auto& cells = (*sheet.cells)[static_cast<size_t>(row - 1)];
        for (int32_t column = 1; column <= static_cast<int32_t>(cells.size()) && !failed; ++column) {
            const std::string& text = cells[static_cast<size_t>(column - 1)];
            if (text.empty()) continue;
            const auto r = static_cast<lxw_row_t>(row - 1);
            const auto c = static_cast<lxw_col_t>(column - 1);
            const FormGridFontRange* font = FontOf(sheet, row, column);
            // A number format set on the cell's range; General leaves the cell's own.
            const FormGridFormatRange* range = FormatAt(layout, row, column);
            const std::string rangeFormat = range != nullptr && range->format != "General" ? range->format : "";
            double number = 0;
            lxw_error result = LXW_NO_ERROR;
            if (anyFormula && sheet.formulaCells->count({row, column}) != 0) {
                const double value = values.number(row, column);
                const std::string error = values.error(row, column);
                const std::string formula = CodePageToUtf8(text.substr(1));
                if (!error.empty()) {
                    result = worksheet_write_formula_str(page, r, c, formula.c_str(), formatFor(font, rangeFormat), error.c_str());
                    anyError = true;
                } else {
                    result = worksheet_write_formula_num(page, r, c, formula.c_str(), formatFor(font, rangeFormat),
                                                         std::isfinite(value) ? value : 0);
                }
            } else if (sheet.dateCells != nullptr && sheet.dateCells->count({row, column}) != 0) {
                const FormGridDate& d = sheet.dateCells->at({row, column});
                lxw_datetime when{d.year, d.month, d.day, d.hour, d.minute, static_cast<double>(d.second)};
                const bool timeOfDay = d.hour != 0 || d.minute != 0 || d.second != 0;
                result = worksheet_write_datetime(page, r, c, &when, formatFor(font, DateNumberFormat(timeOfDay)));
            } else if (sheet.numberCells != nullptr && sheet.numberCells->count({row, column}) != 0 &&
                       NumberCellValue(sheet, row, column, text, &number)) {
                result = worksheet_write_number(page, r, c, number,
                                                formatFor(font, rangeFormat.empty() ? ShownNumberFormat(text, number) : rangeFormat));
            } else {
                result = worksheet_write_string(page, r, c, CodePageToUtf8(CellTextLineBreaks(text)).c_str(),
                                                formatFor(font, rangeFormat));
            }
            failed = result != LXW_NO_ERROR;
        }
    }
    // The print area and the page breaks: a break's row (column) begins a page, the file names the
    // row (column) before it; the lists end with 0.
    if (!failed && layout.printRow1 > 0)
        failed = worksheet_print_area(page, static_cast<lxw_row_t>(layout.printRow1 - 1),
                                      static_cast<lxw_col_t>(layout.printColumn1 - 1), static_cast<lxw_row_t>(layout.printRow2 - 1),
                                      static_cast<lxw_col_t>(layout.printColumn2 - 1)) != LXW_NO_ERROR;
    std::vector<lxw_row_t> rowBreaks;
    for (int32_t row : layout.rowBreaks)
        if (row > 1) rowBreaks.push_back(static_cast<lxw_row_t>(row - 1));
    std::vector<lxw_col_t> columnBreaks;
    for (int32_t column : layout.columnBreaks)
        if (column > 1) columnBreaks.push_back(static_cast<lxw_col_t>(column - 1));
    if (!failed && !rowBreaks.empty()) {
        rowBreaks.push_back(0);
        failed = worksheet_set_h_pagebreaks(page, rowBreaks.data()) != LXW_NO_ERROR;
    }
    if (!failed && !columnBreaks.empty()) {
        columnBreaks.push_back(0);
        failed = worksheet_set_v_pagebreaks(page, columnBreaks.data()) != LXW_NO_ERROR;
    }
    const bool closed = workbook_close(book) == LXW_NO_ERROR;
    if (!failed && closed && anyError) failed = !MarkFormulaErrorResults(fresh, temporary);
    if (failed || !closed) {
        DiscardFreshNativeFile(fresh, temporary);
        return false;
    }
    return PlaceFreshNativeFile(fresh, temporary, target) != FALSE;
}

// A stored column width back in 1/256 characters: the file keeps the width of the column's pixels
// (seven to a character, five of padding), so the pixels are what comes back.
int32_t WidthFromCharacters(double characters) {
    const int pixels = static_cast<int>(characters * 7 + 0.5) - 5;
    return std::max(1, static_cast<int32_t>(static_cast<double>(std::max(pixels, 0)) * 256 / 7 + 0.5));
}

FormGridFontRange FontRangeOf(int32_t row, int32_t column, const WorkbookFont& font) {
    FormGridFontRange range{row, column, row, column, font.name, static_cast<int32_t>(font.points * 20 + 0.5), 0, 0};
    range.style = (font.bold ? 1 : 0) | (font.italic ? 2 : 0) | (font.underline ? 4 : 0);
    range.colour = ((font.rgb >> 16) & 0xFF) | (font.rgb & 0xFF00) | ((font.rgb & 0xFF) << 16);
    return range;
}

// The save dialog's filters, 0-based, and the file type of each.
constexpr int32_t kFilterTypes[] = {1, 2, form_grid_file::largeWorkbook};

}  // namespace

// A number read back as the cell showed it when written: a date in its date format, a figure with
// the sign, groups and decimals of its number format; else the shortest notation.
std::string NumberShownByFormat(double value, const std::string& format) {
    if (format.empty() || !std::isfinite(value)) return WorkbookNumberText(value);
    if (format.find("yy") != std::string::npos) {
        // Days since 1899-12-30 (the file format's day 0, past its false leap day of 1900).
        const auto seconds = static_cast<int64_t>(std::llround(value * 86400.0)) - int64_t{25569} * 86400;
        const std::time_t at = static_cast<std::time_t>(seconds);
        std::tm when{};
        gmtime_r(&at, &when);
        char text[32] = {};
        std::strftime(text, sizeof text, format.find("hh") != std::string::npos ? "%m/%d/%Y %H:%M" : "%m/%d/%Y", &when);
        return text;
    }
    std::string sign;
    size_t at = 0;
    if (format[0] == '"') {
        const size_t close = format.find('"', 1);
        if (close == std::string::npos) return WorkbookNumberText(value);
        sign = format.substr(1, close - 1);
        at = close + 1;
    }
    const std::string digits = format.substr(at);
    if (digits.find_first_not_of("#,0.") != std::string::npos) return WorkbookNumberText(value);
    const size_t point = digits.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(digits.size() - point - 1);
    char plain[64] = {};
    std::snprintf(plain, sizeof plain, "%.*f", decimals, std::fabs(value));
    std::string text = plain;
    if (digits.find(',') != std::string::npos) {
        const size_t whole = text.find('.') == std::string::npos ? text.size() : text.find('.');
        for (size_t i = whole; i > 3; i -= 3) text.insert(i - 3, ",");
    }
    return (value < 0 ? "-" : "") + sign + text;
}

int32_t GridSetAlignment(HWND grid, int32_t horizontal, int32_t wrap, int32_t vertical, int32_t) {
    FormGridSheet sheet;
    if (!FormGridSheetOf(grid, &sheet)) return 1;
    sheet.layout->horizontal = horizontal;
    sheet.layout->wrap = wrap != 0;
    sheet.layout->vertical = vertical;
    return 0;
}

int32_t GridAutoColWidth(HWND grid, int32_t row1, int32_t column1, int32_t row2, int32_t column2, int32_t) {
    FormGridSheet sheet;
    if (!FormGridSheetOf(grid, &sheet) || row1 < 1 || column1 < 1 || row2 < row1 || column2 < column1) return 1;
    for (int32_t column = column1; column <= column2; ++column) {
        size_t longest = 0;
        for (int32_t row = row1; row <= row2; ++row)
            if (const std::string* text = SheetCellText(sheet, row, column)) longest = std::max(longest, text->size());
        // A column without a text in the range has nothing to fit and keeps its width.
        if (longest == 0) continue;
        GridSetColWidth(grid, column, column, static_cast<int32_t>(std::max<size_t>(longest + 1, 2) * 256), 0);
    }
    return 0;
}

int32_t GridSetAllowResize(HWND grid, int32_t allow) {
    return WithSheet(grid, [](FormGridSheet& s, int32_t v) { s.layout->allowResize = v != 0; }, allow);
}
int32_t GridSetShowGridlines(HWND grid, int32_t show) {
    return WithSheet(grid, [](FormGridSheet& s, int32_t v) { s.layout->showGridlines = v != 0; }, show);
}
int32_t GridSetShowColHeading(HWND grid, int32_t show) {
    return WithSheet(grid, [](FormGridSheet& s, int32_t v) { s.layout->showColumnHeadings = v != 0; }, show);
}
int32_t GridSetShowRowHeading(HWND grid, int32_t show) {
    return WithSheet(grid, [](FormGridSheet& s, int32_t v) { s.layout->showRowHeadings = v != 0; }, show);
}

int32_t GridSaveFileDialog(HWND grid, const char* title, char* buffer, int32_t size, int32_t* type) {
    FormGridSheet sheet;
    if (!FormGridSheetOf(grid, &sheet) || buffer == nullptr || size < 1 || type == nullptr)
        return form_grid_error::general;
    const int32_t shown = *type == 1 || *type == form_grid_file::text ? 0
                          : *type == form_grid_file::largeWorkbook     ? 2
                                                                       : 1;
    char path[MAX_PATH] = "";
    OPENFILENAMEA request{};
    request.hwndOwner = GetParent(grid);
    request.lpstrTitle = title;
    request.lpstrFilter =
        "Tab-delimited Text (*.txt)\0*.txt\0Excel Workbook (*.xlsx)\0*.xlsx\0Excel Workbook, large (*.xlsx)\0*.xlsx\0\0";
    request.nFilterIndex = static_cast<DWORD>(shown + 1);
    request.lpstrFile = path;
    request.nMaxFile = sizeof path;
    request.lpstrDefExt = shown == 0 ? "txt" : "xlsx";
    request.Flags = OFN_OVERWRITEPROMPT;
    if (!GetSaveFileNameA(&request)) {
        *sheet.lastError = "Operation canceled.";
        return form_grid_error::cancelled;
    }
    const int32_t chosen = static_cast<int32_t>(request.nFilterIndex) - 1;
    if (chosen != shown && chosen >= 0 && chosen < 3) *type = kFilterTypes[chosen];
    std::snprintf(buffer, static_cast<size_t>(size), "%s", path);
    return 0;
}

int32_t GridPrepareWrite(HWND grid) { return IsFormGrid(grid) ? 0 : 1; }

int32_t GridWriteFile(HWND grid, const char* path, int32_t type) {
    FormGridSheet sheet;
    if (!FormGridSheetOf(grid, &sheet) || path == nullptr || *path == '\0') return form_grid_error::writeFailed;
    const bool text = type == 1 || type == form_grid_file::text;
    const bool written = text ? WriteText(sheet, path) : WriteWorkbook(sheet, path);
    if (!written) {
        *sheet.lastError = std::string("Cannot write the file ") + path;
        return form_grid_error::writeFailed;
    }
    return 0;
}

int32_t GridGetErrorText(HWND grid, int32_t code, char* buffer, int32_t size) {
    FormGridSheet sheet;
    if (buffer == nullptr || size < 1 || !FormGridSheetOf(grid, &sheet)) return 0;
    std::string text = "Error " + std::to_string(code);
    if (code == form_grid_error::general) text = "General Error";
    else if (code == form_grid_error::cancelled) text = "Operation canceled.";
    else if (code == form_grid_error::notAvailable) text = "This command is not available here.";
    else if (code == form_grid_error::writeFailed && !sheet.lastError->empty()) text = *sheet.lastError;
    std::snprintf(buffer, static_cast<size_t>(size), "%s", text.c_str());
    return 0;
}

int32_t GridSetFontColor(HWND grid, COLORREF colour) {
    char name[32] = {};
    int32_t size = 0, style = 0;
    COLORREF old = 0;
    if (FormGridGetFont(grid, name, &size, &style, &old) != 0) return 1;
    return FormGridSetFont(grid, name, size, style, colour);
}

int32_t GridSetFontSize(HWND grid, int32_t points) {
    char name[32] = {};
    int32_t size = 0, style = 0;
    COLORREF colour = 0;
    if (points <= 0 || FormGridGetFont(grid, name, &size, &style, &colour) != 0) return 1;
    return FormGridSetFont(grid, name, points * 20, style, colour);
}

int32_t GridSetBorder(HWND grid, int32_t outline, int32_t left, int32_t right, int32_t top, int32_t bottom,
                      int32_t shade, COLORREF colour) {
    FormGridSheet sheet;
    if (!FormGridSheetOf(grid, &sheet)) return 1;
    sheet.borders->push_back(FormGridBorderRange{sheet.selRow1, sheet.selCol1, sheet.selRow2, sheet.selCol2, outline,
                                                 left, right, top, bottom, shade, colour});
    InvalidateRect(grid, nullptr, TRUE);
    return 0;
}

int32_t GridGetBorderCount(HWND grid, int32_t* count) {
    FormGridSheet sheet;
    if (!FormGridSheetOf(grid, &sheet) || !count) return 1;
    *count = static_cast<int32_t>(sheet.borders->size());
    return 0;
}

int32_t GridAutoRowHeight(HWND grid, int32_t row1, int32_t column1, int32_t row2, int32_t column2) {
    FormGridSheet sheet;
    return FormGridSheetOf(grid, &sheet) && row1 >= 1 && column1 >= 1 && row2 >= row1 && column2 >= column1 ? 0 : 1;
}

int32_t GridSetAllowFormulas(HWND grid, int32_t allow) {
    return WithSheet(grid, [](FormGridSheet& s, int32_t v) { s.layout->allowFormulas = v != 0; }, allow);
}

int32_t GridSetPrintProperty(HWND grid, int32_t property, double value) {
    FormGridSheet sheet;
    if (!FormGridSheetOf(grid, &sheet)) return 1;
    sheet.layout->printProperties[property] = value;
    return 0;
}

namespace {
// Cells of one format lying one under the other become one range, so that a long column read back
// is a few ranges rather than one per cell.
std::vector<FormGridFormatRange> MergedFormatRanges(std::vector<FormGridFormatRange> cells) {
    std::sort(cells.begin(), cells.end(), [](const FormGridFormatRange& a, const FormGridFormatRange& b) {
        return std::tie(a.column1, a.row1) < std::tie(b.column1, b.row1);
    });
    std::vector<FormGridFormatRange> ranges;
    for (const FormGridFormatRange& cell : cells) {
        if (!ranges.empty() && ranges.back().column1 == cell.column1 && ranges.back().row2 + 1 == cell.row1 &&
            ranges.back().format == cell.format)
            ranges.back().row2 = cell.row2;
        else
            ranges.push_back(cell);
    }
    return ranges;
}
}  // namespace

int32_t GridReadFile(HWND grid, const char* path, int32_t type) {
    FormGridSheet sheet;
    if (!FormGridSheetOf(grid, &sheet) || path == nullptr || *path == '\0') return form_grid_error::general;
    std::vector<std::vector<std::string>> rows;
    std::map<int32_t, int32_t> widths;
    std::vector<FormGridFontRange> fonts;
    std::set<std::pair<int32_t, int32_t>> numbers, formulas;
    std::map<std::pair<int32_t, int32_t>, double> shownNumbers;  // numbers shown in a text of their format
    std::map<std::pair<int32_t, int32_t>, FormGridDate> dates;
    // The workbook's print area and page breaks (a text file has none).
    int32_t area[4] = {};
    std::set<int32_t> rowBreaks, columnBreaks;
    std::vector<FormGridFormatRange> formats;  // the cells in one of the grid's number formats
    if (type == 1 || type == form_grid_file::text) {
        std::ifstream in(MapWindowsPath(path), std::ios::binary);
        if (!in) {
            *sheet.lastError = std::string("Cannot read the file ") + path;
            return form_grid_error::writeFailed;
        }
        const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!ParseDelimitedRows(data, rows)) {
            *sheet.lastError = std::string("The file is not tab-delimited text: ") + path;
            return form_grid_error::writeFailed;  // a file error, whose text tells why
        }
    } else {
        Workbook book;
        // The workbook maps the name itself (mapped twice, a name with accents is not found).
        const int32_t code = book.read(path);
        if (code != 0) {
            *sheet.lastError = std::string(code == workbook_error::TooLarge ? "The workbook is too large to read: "
                                                                             : "Cannot read the workbook ") + path;
            return form_grid_error::writeFailed;
        }
        book.setCurrentSheet(1);
        if (book.lastRow() > kFormGridMaxRow || book.lastColumn() > kFormGridMaxColumn) {
            *sheet.lastError = std::string("The workbook has cells beyond the sheet's last row or column: ") + path;
            return form_grid_error::writeFailed;
        }
        for (int32_t r = 1; r <= book.lastRow(); ++r) {
            rows.emplace_back();
            for (int32_t c = 1; c <= book.lastColumn(); ++c) rows.back().push_back(GridLineBreaks(book.text(r, c)));
        }
        const Workbook::Sheet& first = book.sheets().front();
        if (first.printRow1 > 0 && first.printRow2 <= kFormGridMaxRow && first.printColumn2 <= kFormGridMaxColumn) {
            area[0] = first.printRow1, area[1] = first.printColumn1, area[2] = first.printRow2, area[3] = first.printColumn2;
        }
        for (int32_t row : first.rowBreaks)
            if (row <= kFormGridMaxRow) rowBreaks.insert(row);
        for (int32_t column : first.columnBreaks)
            if (column <= kFormGridMaxColumn) columnBreaks.insert(column);
        for (const auto& [column, characters] : first.columnWidths)
            if (column <= kFormGridMaxColumn) widths[column] = WidthFromCharacters(characters);
        for (const auto& [r, cells] : first.rows)
            for (const auto& [c, cell] : cells) {
                if (cell.hasFont) fonts.push_back(FontRangeOf(r, c, cell.font));
                if (cell.isNumber && !cell.entry.empty() && cell.entry[0] != '=') {
                    // One of the grid's own formats comes back as that format on the cell.
                    if (IsGridNumberFormat(cell.format) && cell.format != "General")
                        formats.push_back(FormGridFormatRange{r, c, r, c, cell.format});
                    numbers.insert({r, c});
                    // Shown as written: its decimals, sign and groups, or the date it holds.
                    if (!cell.format.empty() && r <= static_cast<int32_t>(rows.size()) &&
                        c <= static_cast<int32_t>(rows[static_cast<size_t>(r - 1)].size())) {
                        const std::string shown = NumberShownByFormat(cell.number, cell.format);
                        if (shown != rows[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)]) {
                            rows[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)] = shown;
                            FormGridDate date;
                            if (DateOfNumber(cell.number, cell.format, &date)) dates[{r, c}] = date;
                            else shownNumbers[{r, c}] = cell.number;
                        }
                    }
                }
                // A formula comes back as written, not as the value it had.
                if (cell.entry.size() > 1 && cell.entry[0] == '=' && r <= static_cast<int32_t>(rows.size()) &&
                    c <= static_cast<int32_t>(rows[static_cast<size_t>(r - 1)].size())) {
                    rows[static_cast<size_t>(r - 1)][static_cast<size_t>(c - 1)] = cell.entry;
                    formulas.insert({r, c});
                }
            }
    }
    sheet.cells->clear();
    sheet.fontRanges->clear();
    if (sheet.numberCells != nullptr) sheet.numberCells->clear();
    int32_t columns = 1;
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            if (!rows[r][c].empty())
                GridSetCellText(grid, static_cast<int32_t>(r + 1), static_cast<int32_t>(c + 1), rows[r][c].c_str());
            columns = std::max(columns, static_cast<int32_t>(c + 1));
        }
    for (const auto& [column, width] : widths) GridSetColWidth(grid, column, column, width, 0);
    FormGridLayout& layout = *sheet.layout;
    layout.printRow1 = area[0], layout.printColumn1 = area[1], layout.printRow2 = area[2], layout.printColumn2 = area[3];
    layout.rowBreaks = rowBreaks;
    layout.columnBreaks = columnBreaks;
    layout.numberFormats = MergedFormatRanges(std::move(formats));
    sheet.fontRanges->insert(sheet.fontRanges->end(), fonts.begin(), fonts.end());
    if (sheet.numberCells != nullptr) *sheet.numberCells = numbers;
    if (sheet.formulaCells != nullptr) *sheet.formulaCells = formulas;
    if (sheet.figureValues != nullptr) *sheet.figureValues = shownNumbers;
    if (sheet.dateCells != nullptr) *sheet.dateCells = dates;
    for (const auto& [cell, date] : dates)
        if (sheet.numberCells != nullptr) sheet.numberCells->erase(cell);
    GridSetMaxRow(grid, std::max<int32_t>(1, static_cast<int32_t>(rows.size())));
    GridSetMaxCol(grid, columns);
    return 0;
}

bool ParseGridText(const std::string& data, std::vector<std::vector<std::string>>& rows) {
    return ParseDelimitedRows(data, rows);
}

std::string GridTextCell(const std::string& text) { return QuotedCellText(text); }

const FormGridFontRange* FontRangeAt(const std::vector<FormGridFontRange>& ranges, int32_t row, int32_t column) {
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range)
        if (row >= range->row1 && row <= range->row2 && column >= range->column1 && column <= range->column2)
            return &*range;
    return nullptr;
}

LOGFONTA GridLogFont(const std::string& face, int32_t style, LONG height) {
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfWeight = (style & 1) ? FW_BOLD : FW_NORMAL;
    font.lfItalic = (style & 2) ? 1 : 0;
    font.lfUnderline = (style & 4) ? 1 : 0;
    std::strncpy(font.lfFaceName, face.c_str(), sizeof font.lfFaceName - 1);
    return font;
}

LONG ScreenFontHeight(int32_t size) { return -static_cast<LONG>((size * 96 + 720) / (20 * 72)); }
