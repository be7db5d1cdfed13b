// The grid's table: titles, widths and the cells of its file, read and written one record at a
// time at 64-bit offsets, and the file's growth after a free-space check.
#include "shared/sheetgrid/sheet_grid.h"

#include "shared/sheetgrid/locale_number.h"

#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>

namespace {

constexpr size_t kTitleCharacters = 263;

// The folder keeps its final slash, so "C:\x" asks about "C:\" and not about the current folder of
// drive C. A bare file name asks about the current folder.
bool VolumeFreeSpace(const std::string& path, uint64_t* freeBytes) {
    std::string folder = path;
    const size_t slash = folder.find_last_of("\\/");
    folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash + 1);
    uint64_t total = 0, totalFree = 0;
    return GetDiskFreeSpaceExA(folder.c_str(), freeBytes, &total, &totalFree) != FALSE;
}

SheetGridFreeSpace& FreeSpaceQuery() {
    static SheetGridFreeSpace query = nullptr;
    return query;
}

}  // namespace

void SetSheetGridFreeSpaceForTests(SheetGridFreeSpace query) { FreeSpaceQuery() = query; }

// Earlier titles and widths are discarded. A cell's place in the file depends on the column count,
// so records written under another count would no longer be found where they belong.
void CSheetGrid::AllocateColumns(int32_t count) {
    columns = std::max(count, 0);
    titles.assign(static_cast<size_t>(columns), std::string());
    widths.assign(static_cast<size_t>(columns), 15);
}

void CSheetGrid::SetColumnTitle(const std::string& text, int32_t column) {
    if (column < 1 || column > static_cast<int32_t>(titles.size())) return;
    titles[column - 1] = text.substr(0, kTitleCharacters);
    if (titleBar) InvalidateRect(titleBar, nullptr, TRUE);
}

std::string CSheetGrid::ColumnTitle(int32_t column) const {
    return column >= 1 && column <= static_cast<int32_t>(titles.size()) ? titles[column - 1] : std::string();
}

void CSheetGrid::FitColumnsToTitles() {
    // A width of 0 marks a hidden column and must stay 0, or the column would reappear.
    for (size_t c = 0; c < widths.size() && c < titles.size(); ++c)
        if (widths[c] != 0) widths[c] = static_cast<int32_t>(titles[c].size()) + 2;
}

// InTable sets no upper limit on the row; a row past the end is refused when the read comes up
// short.
bool CSheetGrid::GetCell(int32_t row, int32_t column, SheetCell* cell) const {
    return InTable(row, column) && ReadSheetCell(cellFile, CellIndex(row, column), cell);
}

std::string CSheetGrid::GetCellText(int32_t row, int32_t column) const {
    SheetCell cell;
    return GetCell(row, column, &cell) ? cell.text : std::string();
}

bool CSheetGrid::SetCellText(int32_t row, int32_t column, const std::string& text, bool immediate) {
    if (!InTable(row, column) || !EnsureRow(row)) return false;
    // Two bytes of the field are kept back, one for the blank and one for the terminator: 262
    // characters and a blank make 263.
    std::string written = text.substr(0, sheet_cell::text_bytes - 2);
    if (written.empty() || written.back() != ' ') written += ' ';
    if (!immediate) ScrollCellIntoView(row, column);
    SheetCell cell = BlankSheetCell();
    // The result is ignored on purpose: a record that is there supplies its colours, otherwise the
    // blank cell's colours remain.
    ReadSheetCell(cellFile, CellIndex(row, column), &cell);
    cell.text = written;
    if (!immediate) SlideCellIn(row, column, cell);
    if (!WriteSheetCell(cellFile, CellIndex(row, column), cell)) return false;
    if (body) InvalidateRect(body, nullptr, FALSE);
    return true;
}

bool CSheetGrid::SetCellTextColor(int32_t row, int32_t column, COLORREF colour) {
    // The record is written whole, so it is read first to keep the text and the other colour.
    // Unlike SetCellText, this neither grows the file nor repaints.
    SheetCell cell;
    if (!GetCell(row, column, &cell)) return false;
    cell.textColour = colour;
    return WriteSheetCell(cellFile, CellIndex(row, column), cell);
}

bool CSheetGrid::SetCellBackColor(int32_t row, int32_t column, COLORREF colour) {
    SheetCell cell;
    if (!GetCell(row, column, &cell)) return false;
    cell.background = colour;
    return WriteSheetCell(cellFile, CellIndex(row, column), cell);
}

float CSheetGrid::GetCellNumber(int32_t row, int32_t column) const {
    float value = 0.0f;
    const std::string text = GetCellText(row, column);
    if (ParseLocaleNumber(text.c_str(), &value, 10) != 0) return 0.0f;
    return value;
}

bool CSheetGrid::EnsureRow(int32_t row) {
    if (row <= rows) return true;
    if (diskFull) return false;
    uint64_t freeBytes = 0;
    const SheetGridFreeSpace query = FreeSpaceQuery() ? FreeSpaceQuery() : VolumeFreeSpace;
    if (!query(cellFileName, &freeBytes)) {
        // Set before the message, so later calls fail at once without another box until ResetView
        // clears it.
        diskFull = true;
        MessageBoxA(GetFocus(), "Error in _dos_getdiskfree() call", "Message", MB_OK);
        return false;
    }
    // One growth step: as many rows as there are columns.
    const uint64_t growth = static_cast<uint64_t>(columns) * static_cast<uint64_t>(columns) * sheet_cell::size;
    if (freeBytes <= growth || columns <= 0) {
        diskFull = true;
        MessageBoxA(GetFocus(), "Disk Full.. Cannot proceed task", "Severe!", MB_OK);
        return false;
    }
    // The file may hold fewer records than the row count says (a host that wrote less): pad first.
    const int64_t held = FileSize64(cellFile) / sheet_cell::size;
    // With 20 rows, 10 columns and 150 records in the file, 300 are wanted and 150 are appended.
    // The row count rises only after the append has succeeded.
    const int64_t wanted = (static_cast<int64_t>(rows) + columns) * columns;
    if (held < 0 || !AppendSheetCells(cellFile, std::max<int64_t>(wanted - held, 0), BlankSheetCell())) return false;
    rows += columns;
    if (body) SendMessageA(body, WM_SIZE, 0, MAKELPARAM(bodyWidth, bodyHeight));
    // A call makes one step at most. With 20 rows and 10 columns, asking for row 35 grows the
    // table to 30 and still returns false.
    return row <= rows;
}

// Titles, widths, the column count and the file handle are kept.
void CSheetGrid::ResetView() {
    rows = 0;
    selectedRow = 0;
    selectedColumn = 0;
    firstRow = 0;
    firstCell = 0;
    firstColumn = 0;
    diskFull = false;
}
