// The cells of a result table's cell file: 272-byte records row by row, the record of row r and
// column c (both from 1) at ((r - 1) x columns + (c - 1)) x 272, offsets in 64 bits so that a
// table of many rows reads past 2 GB.
#pragma once

#include "shared/records/simulation_records.h"

#include "platform/win32/types.h"

#include <cstdint>
#include <functional>
#include <string>


// Which cell texts of a table are dates, and the date and time each stands for: a table whose
// cells show dates in the host's form tells the export, which cannot read that form itself. The
// text comes without its trailing blank; false: not a date.
using SheetCellDateReader = std::function<bool(int32_t column, const std::string& text, SYSTEMTIME* when)>;

struct SheetCell {
    std::string text;
    COLORREF textColour = 0;
    COLORREF background = 0;
};

// The blank cell the grid appends: two blanks, blue on silver.
SheetCell BlankSheetCell();

// Byte offset of a cell index (from 0).
inline int64_t SheetCellOffset(int64_t index) { return index * static_cast<int64_t>(sheet_cell::size); }

// One whole record at `index` (its text up to 263 characters); false when the file does not hold it.
bool ReadSheetCell(HFILE file, int64_t index, SheetCell* cell);
// The text is cut to 263 characters. False when the record could not be written whole.
bool WriteSheetCell(HFILE file, int64_t index, const SheetCell& cell);
// Appends `count` records at the end of the file; false when not all were written.
bool AppendSheetCells(HFILE file, int64_t count, const SheetCell& cell);
