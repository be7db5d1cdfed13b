/*
 * Packs a cell's text and two colours into a fixed-size record, and reads, overwrites or appends
 * such records in the cell file. Each operation seeks for itself, so none depends on where the
 * previous one left the file position.
 */
#include "shared/sheetgrid/sheet_cell.h"

#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

// The record starts zeroed and the text stops one byte short of its field, so a zero always ends
// it.
std::array<uint8_t, sheet_cell::size> EncodeCell(const SheetCell& cell) {
    std::array<uint8_t, sheet_cell::size> record{};
    const size_t length = std::min<size_t>(cell.text.size(), sheet_cell::text_bytes - 1);
    std::memcpy(record.data() + sheet_cell::text, cell.text.data(), length);
    bytes::store_u32(record.data(), sheet_cell::text_colour, cell.textColour);
    bytes::store_u32(record.data(), sheet_cell::background, cell.background);
    return record;
}

}  // namespace

SheetCell BlankSheetCell() { return SheetCell{"  ", RGB(0, 0, 255), RGB(192, 192, 192)}; }

// On failure the cell keeps what it held; CSheetGrid::SetCellText relies on this to keep its blank
// defaults for a record that cannot be read.
bool ReadSheetCell(HFILE file, int64_t index, SheetCell* cell) {
    std::array<uint8_t, sheet_cell::size> record{};
    const int64_t at = SheetCellOffset(index);
    if (file == HFILE_ERROR || index < 0 || FileSeek64(file, at, FILE_BEGIN) != at ||
        _lread(file, record.data(), sheet_cell::size) != sheet_cell::size)
        return false;
    // The field's last byte is its terminator: a damaged record without one gives 263 characters.
    cell->text = bytes::load_text(record.data(), sheet_cell::text, sheet_cell::text_bytes - 1);
    cell->textColour = bytes::load_u32(record.data(), sheet_cell::text_colour);
    cell->background = bytes::load_u32(record.data(), sheet_cell::background);
    return true;
}

bool WriteSheetCell(HFILE file, int64_t index, const SheetCell& cell) {
    const auto record = EncodeCell(cell);
    const int64_t at = SheetCellOffset(index);
    return file != HFILE_ERROR && index >= 0 && FileSeek64(file, at, FILE_BEGIN) == at &&
           _lwrite(file, record.data(), sheet_cell::size) == sheet_cell::size;
}

// Identical records go out in batches of up to 256: a count of 600 takes writes of 256, 256 and
// 88. A count of 0 writes nothing and succeeds. After a failed write the earlier batches remain in
// the file.
bool AppendSheetCells(HFILE file, int64_t count, const SheetCell& cell) {
    if (file == HFILE_ERROR || FileSeek64(file, 0, FILE_END) < 0) return false;
    const auto record = EncodeCell(cell);
    constexpr int64_t kBatch = 256;
    std::vector<uint8_t> batch;
    for (int64_t i = 0; i < std::min(count, kBatch); ++i) batch.insert(batch.end(), record.begin(), record.end());
    for (int64_t left = count; left > 0;) {
        const int64_t n = std::min(left, kBatch);
        const UINT bytes = static_cast<UINT>(n * sheet_cell::size);
        if (_lwrite(file, batch.data(), bytes) != bytes) return false;
        left -= n;
    }
    return true;
}
