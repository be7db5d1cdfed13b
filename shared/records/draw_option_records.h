// The two buffers of the drawing options dialog that the appearance preview reads and writes: the
// settings record of one option set and its font table. Rows of three 32-bit words follow the
// dialog's own first 46 bytes; shape item i holds eleven rows from row 8 + 11 i.
#pragma once

#include "shared/records/record_fields.h"

#include <cstdint>

namespace records::draw_option_record {
inline constexpr RecordSize size{1858};
inline constexpr uint32_t kFirstRow = 46;
inline constexpr uint32_t kRowBytes = 12;
inline constexpr int32_t kShapeItems = 13;

// Word w (0 value, 1 width, 2 colour) of row r.
constexpr Int32Field RowWord(uint32_t row, uint32_t word) { return Int32Field{kFirstRow + kRowBytes * row + 4 * word}; }

// Line rows 0 to 2: marked line, unmarked line, grid line.
inline constexpr uint32_t kMarkedLineRow = 0;
inline constexpr uint32_t kUnmarkedLineRow = 1;
inline constexpr uint32_t kGridLineRow = 2;
constexpr Int32Field LineStyle(uint32_t row) { return RowWord(row, 0); }
constexpr Int32Field LineWidth(uint32_t row) { return RowWord(row, 1); }
constexpr Int32Field LineColour(uint32_t row) { return RowWord(row, 2); }
inline constexpr Int32Field tool_bar_position = RowWord(3, 0);
inline constexpr Int32Field background_colour = RowWord(3, 2);
inline constexpr Int32Field status_bar_shown = RowWord(4, 0);
inline constexpr Int32Field arrowheads = RowWord(5, 0);
inline constexpr Int32Field allocation_mark = RowWord(6, 0);
inline constexpr Int32Field descendant_phi_colour = RowWord(7, 2);

// Option j of shape item i.
constexpr Int32Field ItemWord(int32_t item, uint32_t option, uint32_t word) {
    return RowWord(8 + 11 * static_cast<uint32_t>(item) + option, word);
}
constexpr Int32Field FillColour(int32_t item) { return ItemWord(item, 0, 2); }
constexpr Int32Field Pattern(int32_t item) { return ItemWord(item, 1, 0); }
constexpr Int32Field PatternColour(int32_t item) { return ItemWord(item, 1, 2); }
constexpr Int32Field ColourMode(int32_t item) { return ItemWord(item, 2, 0); }
constexpr Int32Field UpperField(int32_t item) { return ItemWord(item, 3, 0); }
constexpr Int32Field UpperFontIndex(int32_t item) { return ItemWord(item, 4, 0); }
constexpr Int32Field UpperFontColour(int32_t item) { return ItemWord(item, 4, 2); }
constexpr Int32Field LowerField(int32_t item) { return ItemWord(item, 5, 0); }
constexpr Int32Field LowerFontIndex(int32_t item) { return ItemWord(item, 6, 0); }
constexpr Int32Field LowerFontColour(int32_t item) { return ItemWord(item, 6, 2); }
// Status bar field n (0-3).
constexpr Int32Field StatusField(int32_t item, uint32_t n) { return ItemWord(item, 7 + n, 0); }
}  // namespace records::draw_option_record

// 26 entries of 68 bytes: repository record number of the font, colour, and a 60-byte logical font
// (five 32-bit words, eight bytes, a 32-byte face name). Entry 2 i is the upper and 2 i + 1 the lower
// caption font of shape item i.
namespace records::draw_option_font_table {
inline constexpr uint32_t kEntryBytes = 68;
inline constexpr int32_t kEntries = 26;
inline constexpr RecordSize size{kEntryBytes * kEntries};
inline constexpr uint32_t kLogFontBytes = 60;
constexpr Int32Field RecordNumber(int32_t entry) { return Int32Field{kEntryBytes * static_cast<uint32_t>(entry)}; }
constexpr Int32Field Colour(int32_t entry) { return Int32Field{kEntryBytes * static_cast<uint32_t>(entry) + 4}; }
constexpr uint32_t LogFontOffset(int32_t entry) { return kEntryBytes * static_cast<uint32_t>(entry) + 8; }
}  // namespace records::draw_option_font_table
