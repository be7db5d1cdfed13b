// Table cells from a workbook.
#include "programs/analysis/book_cells.h"

// Measures columns and describes cells for the RTF tables, so that a cell's width can be given as
// a share of its table; outside twips the sum cuts each column to whole characters, so two columns
// of 2200 units make 8 + 8 = 16.
int32_t BookColumnsWidth(const ReportBook& book, int32_t first, int32_t last) {
    const bool twips = book.WidthUnitIsTwips() != 0;
    int32_t total = 0;
    for (int32_t c = first; c <= last; ++c) total += twips ? book.ColumnWidthTwips(c) : book.ColumnWidth256(c) / 256;
    return total;
}

RtfTableCell BookCellDescriptor(ReportBook& book, int32_t row, int32_t column, int32_t totalWidth, std::string text) {
    // The look is read from the active cell, so this comes first; the book's active cell stays
    // here afterwards.
    book.SetActiveCell(row, column);
    const BookCellLook& look = book.ActiveLook();
    RtfTableCell cell;
    cell.text = std::move(text);
    cell.bold = look.font.bold;
    cell.alignment = RtfAlignFromSheetCode(look.horizontal > 4 ? 0 : look.horizontal);
    cell.border = 2;
    cell.left = look.left;
    cell.right = look.right;
    cell.top = look.top;
    cell.bottom = look.bottom;
    if (totalWidth > 0) {
        const double width = book.WidthUnitIsTwips() ? book.ColumnWidthTwips(column) : book.ColumnWidth256(column) / 256.0;
        // A column of 2560 units in a total of 40 characters gets 10 / 40 = 0.25.
        cell.width = static_cast<float>(width / totalWidth);
    }
    return cell;
}
