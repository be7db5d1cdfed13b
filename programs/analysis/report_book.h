// The analysis program's workbook control: a workbook of named sheets (the platform's workbook
// model) with what the reports read of its cells besides their entries (font, alignment and borders
// of a cell, column widths), an active cell per sheet and the file types of the program. Rows,
// columns and sheets count from 1. A call that fails throws BookFailure, which ends the command or
// the report step that made it.
#pragma once

#include "platform/formgrid/workbook.h"

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>

struct BookFailure : std::runtime_error {
    explicit BookFailure(const std::string& what) : std::runtime_error(what) {}
};

// File types: 4 is what the program writes; 1 and 2 are the old types Save As refuses.
namespace book_file {
constexpr int32_t OldExcel = 1;
constexpr int32_t OldBook = 2;
constexpr int32_t Workbook = 4;
}  // namespace book_file

struct BookCellFont {
    std::string name = "Arial";
    int32_t size = 200;  // twentieths of a point
    int32_t bold = 0, italic = 0, underline = 0;
};

// Horizontal alignment codes as the control reports them: 1 general, 2 left, 3 centred, 4 right.
struct BookCellLook {
    BookCellFont font;
    int32_t horizontal = 1;
    int32_t left = 0, right = 0, top = 0, bottom = 0;  // border line styles, 0 none
};

class ReportBook {
public:
    ReportBook();

    Workbook& workbook() { return book_; }
    const Workbook& workbook() const { return book_; }

    // Reads a workbook file, replacing everything; the type read (4). Throws when it cannot.
    int32_t ReadFile(const std::string& path);
    // Writes the workbook with the type (4 or the old types alike: one format here). Throws.
    void WriteFile(const std::string& path, int32_t type) const;
    // Empties the workbook before another file is read into it.
    void Reset();

    int32_t SheetCount() const { return book_.sheetCount(); }
    void SetSheetCount(int32_t count);
    int32_t CurrentSheet() const { return book_.currentSheet(); }
    void SetCurrentSheet(int32_t sheet);
    std::string SheetName(int32_t sheet) const;
    void SetSheetName(int32_t sheet, const std::string& name);

    int32_t LastRow() const { return book_.lastRow(); }
    int32_t LastColumn() const { return book_.lastColumn(); }
    // The cell's entry as typed, its shown text, its number.
    std::string Entry(int32_t row, int32_t column) const;
    std::string Text(int32_t row, int32_t column) const;
    // The text as the cell shows it: a number under its number format (a date as a date).
    std::string ShownText(int32_t row, int32_t column) const;
    double Number(int32_t row, int32_t column) const;
    void SetEntry(int32_t row, int32_t column, const std::string& entry);

    void SetActiveCell(int32_t row, int32_t column);
    void ActiveCell(int32_t* row, int32_t* column) const;
    std::string ActiveText() const;
    // Font, alignment and borders of the active cell.
    const BookCellLook& ActiveLook() const;
    void SetLook(int32_t row, int32_t column, const BookCellLook& look);

    // Widths: the unit flag (nonzero twips), a column's width in twips and in 1/256 of a character.
    int32_t WidthUnitIsTwips() const { return widthsInTwips_ ? 1 : 0; }
    void SetWidthUnitTwips(bool twips) { widthsInTwips_ = twips; }
    int32_t ColumnWidthTwips(int32_t column) const;
    int32_t ColumnWidth256(int32_t column) const;
    void SetColumnWidthTwips(int32_t column, int32_t twips);

    // Copies rows and columns of the other book's current sheet into the same cells of this one's.
    void CopyRange(int32_t row1, int32_t column1, int32_t row2, int32_t column2, const ReportBook& from);
    // Shift mode 3 moves whole rows.
    void InsertCells(int32_t row1, int32_t column1, int32_t row2, int32_t column2, int32_t shift);
    void DeleteCells(int32_t row1, int32_t column1, int32_t row2, int32_t column2, int32_t shift);

    // Bumped by every change, for the view that shows the book.
    uint64_t generation() const { return generation_; }

private:
    using CellKey = std::tuple<int32_t, int32_t, int32_t>;  // sheet, row, column
    void checkCell(int32_t row, int32_t column) const;
    void moveRows(int32_t from, int32_t delta);
    Workbook book_;
    std::map<CellKey, BookCellLook> looks_;
    std::map<std::pair<int32_t, int32_t>, int32_t> widths_;  // (sheet, column) -> twips
    std::map<int32_t, std::pair<int32_t, int32_t>> active_;  // sheet -> active cell
    bool widthsInTwips_ = true;
    uint64_t generation_ = 0;
};

// The width of a column that was never set, in twips.
constexpr int32_t kBookDefaultColumnTwips = 1200;
