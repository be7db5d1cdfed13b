// The table cells that the RTF documents take from a workbook: the width of a range of columns
// and the descriptor of one cell (its text, bold, alignment, borders and share of the width).
#pragma once

#include "programs/analysis/report_book.h"

#include "shared/rtfwriter/rtf_writer.h"

#include <cstdint>
#include <string>

// The sum of the widths of columns first to last of the current sheet: in twips when the book
// measures in twips, else in characters (each column's 1/256 units divided by 256).
int32_t BookColumnsWidth(const ReportBook& book, int32_t first, int32_t last);

// Makes the cell active and describes it with `text`: bold and alignment from its font and
// alignment (a code above 4 is left), border mode 2 with its four sides, and its column's share of
// `totalWidth` (0, an equal share, when the total is 0).
RtfTableCell BookCellDescriptor(ReportBook& book, int32_t row, int32_t column, int32_t totalWidth, std::string text);
