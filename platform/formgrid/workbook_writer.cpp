// Writes a workbook as ".xlsx" with libxlsxwriter: texts as strings, numbers as numbers, formulas
// with their computed values or errors, a number format per cell. The file is made under a temporary name
// beside the target and put in its place only when complete.
#include "platform/formgrid/workbook.h"
#include "xlsx_cell_values.h"

#include "platform/win32/files.h"
#include "platform/win32/strings.h"

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace {

// A sheet name the format takes: 1 to 31 characters without []:*?/\ and unique (case-blind).
std::string WritableSheetName(const std::string& wanted, int32_t index, std::set<std::string>* used) {
    std::string name;
    for (char c : wanted) {
        if (c == '[' || c == ']' || c == ':' || c == '*' || c == '?' || c == '/' || c == '\\') continue;
        name += c;
    }
    if (name.size() > 31) name.resize(31);
    if (!name.empty() && (name.front() == '\'' || name.back() == '\'')) name.clear();
    auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    if (name.empty() || used->count(lower(name))) name = "Sheet" + std::to_string(index);
    int32_t extra = 2;
    while (used->count(lower(name))) name = "Sheet" + std::to_string(index) + "_" + std::to_string(extra++);
    used->insert(lower(name));
    return name;
}

}  // namespace

int32_t Workbook::write(const std::string& path) const {
    if (path.empty()) return workbook_error::BadArgument;
    recalculate();
    const std::string target = MapWindowsPath(path);
    // Written under a fresh name beside the target (never through a link planted at a name there)
    // and put in its place only when complete.
    std::string temporary;
    const int fresh = CreateFreshNativeFile(target, NewFileAccess::Shared, temporary);
    if (fresh < 0) return workbook_error::CannotWrite;
    lxw_workbook* book = workbook_new(temporary.c_str());
    if (!book) {
        DiscardFreshNativeFile(fresh, temporary);
        return workbook_error::CannotWrite;
    }
    std::map<std::string, lxw_format*> formats;
    auto formatFor = [&](const std::string& text) -> lxw_format* {
        if (text.empty()) return nullptr;
        auto known = formats.find(text);
        if (known != formats.end()) return known->second;
        lxw_format* format = workbook_add_format(book);
        format_set_num_format(format, CodePageToUtf8(text).c_str());
        formats[text] = format;
        return format;
    };
    std::set<std::string> usedNames;
    bool failed = false;
    bool anyError = false;  // a formula whose value is an error, cached as that error
    for (size_t s = 0; s < sheets_.size() && !failed; ++s) {
        std::string name = CodePageToUtf8(WritableSheetName(sheets_[s].name, static_cast<int32_t>(s + 1), &usedNames));
        lxw_worksheet* sheet = workbook_add_worksheet(book, name.c_str());
        if (!sheet) {
            failed = true;
            break;
        }
        if (static_cast<int32_t>(s + 1) == current_) worksheet_activate(sheet);
        for (const auto& row : sheets_[s].rows) {
            auto r = static_cast<lxw_row_t>(row.first - 1);
            for (const auto& cellPair : row.second) {
                auto c = static_cast<lxw_col_t>(cellPair.first - 1);
                const WorkbookCell& cell = cellPair.second;
                lxw_format* format = formatFor(cell.format);
                lxw_error result = LXW_NO_ERROR;
                if (cell.entry.empty()) {
                    result = worksheet_write_blank(sheet, r, c, format);
                } else if (cell.entry[0] == '=') {
                    const std::string formula = CodePageToUtf8(cell.entry.substr(1));
                    const std::string error = std::isnan(cell.number) ? errorAt(static_cast<int32_t>(s), row.first, cellPair.first) : "";
                    if (!error.empty()) {
                        result = worksheet_write_formula_str(sheet, r, c, formula.c_str(), format, error.c_str());
                        anyError = true;
                    } else {
                        double v = std::isfinite(cell.number) ? cell.number : 0;
                        result = worksheet_write_formula_num(sheet, r, c, formula.c_str(), format, v);
                    }
                } else if (cell.isNumber) {
                    result = worksheet_write_number(sheet, r, c, cell.number, format);
                } else {
                    result = worksheet_write_string(sheet, r, c, CodePageToUtf8(CellTextLineBreaks(cell.entry)).c_str(), format);
                }
                if (result != LXW_NO_ERROR) failed = true;
            }
        }
    }
    lxw_error closed = workbook_close(book);
    if (!failed && closed == LXW_NO_ERROR && anyError) failed = !MarkFormulaErrorResults(fresh, temporary);
    if (failed || closed != LXW_NO_ERROR) {
        DiscardFreshNativeFile(fresh, temporary);
        return workbook_error::CannotWrite;
    }
    return PlaceFreshNativeFile(fresh, temporary, target) ? workbook_error::None : workbook_error::CannotWrite;
}
