// What libxlsxwriter leaves to its callers in the values of cells: a line break within a text, and a
// formula whose value is an error.
#pragma once

#include <string>

// A cell's text as the file stores it: a line break is LF alone (a CR LF pair or a lone CR of the
// text becomes one LF); a CR would be stored as "_x000D_", which other readers show or drop.
std::string CellTextLineBreaks(const std::string& text);

// libxlsxwriter caches a formula's value as a number or as a text only, so a formula whose value is
// an error is written with the error as a text result; this turns those results of the finished
// workbook at `path`, which `descriptor` holds open for writing, into errors, in the same file.
// False when the file cannot be read or written again.
bool MarkFormulaErrorResults(int descriptor, const std::string& path);
