// Row pages with sub and grand totals, column pages and page order of a printed table.
#include "app/printing/table_pages.h"

#include "app/base/typed_value_operations.h"
#include "app/base/typed_value_text.h"
#include "app/printing/page_settings.h"
#include "platform/win32/bytes.h"
#include "platform/win32/test_reset.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// Offsets of the totals block.
constexpr size_t kBreaksAt = 0, kDataAt = 12, kBreakCountAt = 52, kDataCountAt = 56;
// The three flags take one byte each, so the two page texts start unaligned at 63 and 67 and the
// last field ends before offset 71. These positions are the stored form: moving one changes how
// blocks already written are read.
constexpr size_t kGrandTotalAt = 60, kRepeatFieldsAt = 61, kTitleForTotalsAt = 62;
constexpr size_t kFirstPageAt = 63, kFirstPageBytes = 4, kLastPageAt = 67, kLastPageBytes = 4;
// The most of a value that a sum holds; longer values are cut to it.
constexpr size_t kAccumulatorBytes = 32;
// The width up to which the table pane leaves a column out (a column dragged shut).
constexpr int32_t kHiddenColumnWidth = 2;

// Holding the pointer in a function static means it is null from the first use on, whatever order
// the program's static objects are set up in.
TableLayoutReader& LayoutReader() {
    static TableLayoutReader reader = nullptr;
    return reader;
}

// The copy supplies its own terminator, so a field filled to its last byte reads correctly;
// anything after the first null is dropped.
std::string BlockText(const uint8_t* block, size_t at, size_t size) {
    std::string text(reinterpret_cast<const char*>(block + at), size);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Blanks go from both ends but nulls only from the back, where fixed-length fields are padded. An
// all-blank value becomes empty.
std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

// A typed sum: empty until the first value, which it takes as it is.
struct Accumulator {
    bool set = false;
    std::array<uint8_t, kAccumulatorBytes> value{};
    void add(int32_t kind, const uint8_t* v, int32_t size) {
        const size_t n = static_cast<size_t>(std::clamp<int32_t>(size, 0, kAccumulatorBytes));
        if (!set) {
            value.fill(0);
            std::memcpy(value.data(), v, n);
            set = true;
            return;
        }
        // The new value is copied into a zeroed buffer of full size, so the operation gets
        // operands of 32 bytes and does not read on into the neighbouring fields of the row. The
        // sum is both left operand and destination.
        if (TypedOperation op = TypedValueOperationMatrix(kind, kind)) {
            std::array<uint8_t, kAccumulatorBytes> right{};
            std::memcpy(right.data(), v, n);
            op(typed_operator::Add, value.data(), right.data(), value.data());
        }
    }
};

// Printing drops a column no wider than one character, a different limit from the fixed one that
// ReadTableWindowText applies.
bool Hidden(const TableLayoutColumn& c, int32_t charWidth) { return c.width <= charWidth; }

}  // namespace

// A null block gives the default specification. The counts are clamped to the array sizes because
// later loops run up to them; the column numbers are taken as stored, and PlanTableRowPages
// filters out those the table does not have.
TotalsSpec DecodeTotalsSpec(const uint8_t* block) {
    TotalsSpec s;
    if (!block) return s;
    for (size_t i = 0; i < 3; ++i) s.breaks[i] = bytes::load_i32(block, kBreaksAt + 4 * i);
    for (size_t i = 0; i < 10; ++i) s.data[i] = bytes::load_i32(block, kDataAt + 4 * i);
    s.breakCount = std::clamp(bytes::load_i32(block, kBreakCountAt), 0, 3);
    s.dataCount = std::clamp(bytes::load_i32(block, kDataCountAt), 0, 10);
    s.grandTotal = block[kGrandTotalAt] != 0;
    s.repeatFields = block[kRepeatFieldsAt] != 0;
    s.titleForTotals = block[kTitleForTotalsAt] != 0;
    s.firstPage = BlockText(block, kFirstPageAt, kFirstPageBytes);
    s.lastPage = BlockText(block, kLastPageAt, kLastPageBytes);
    return s;
}

// The caller provides kTotalsSpecBytes bytes. Clearing them first gives a defined value to
// whatever no field covers.
void EncodeTotalsSpec(const TotalsSpec& s, uint8_t* block) {
    std::memset(block, 0, kTotalsSpecBytes);
    for (size_t i = 0; i < 3; ++i) bytes::store_i32(block, kBreaksAt + 4 * i, s.breaks[i]);
    for (size_t i = 0; i < 10; ++i) bytes::store_i32(block, kDataAt + 4 * i, s.data[i]);
    bytes::store_i32(block, kBreakCountAt, s.breakCount);
    bytes::store_i32(block, kDataCountAt, s.dataCount);
    block[kGrandTotalAt] = s.grandTotal;
    block[kRepeatFieldsAt] = s.repeatFields;
    block[kTitleForTotalsAt] = s.titleForTotals;
    bytes::store_text(block, kFirstPageAt, kFirstPageBytes, s.firstPage);
    bytes::store_text(block, kLastPageAt, kLastPageBytes, s.lastPage);
}

// With a row length of 20, row 2 of a field at offset 8 with size 4 starts at 48 and needs 52
// bytes; if the rows end earlier the result is null. The pointer refers into `rows` and lasts only
// while that is unchanged. The column number must be valid, as it is not checked here.
const uint8_t* TableLayout::value(int32_t row, int32_t column) const {
    const TableLayoutColumn& c = columns[static_cast<size_t>(column)];
    const size_t at = static_cast<size_t>(row) * static_cast<size_t>(rowLength) + static_cast<size_t>(c.offset);
    return at + static_cast<size_t>(c.size) <= rows.size() ? rows.data() + at : nullptr;
}

void SetTableLayoutReader(TableLayoutReader reader) { LayoutReader() = reader; }
bool IsTableLayoutReaderInstalled() { return LayoutReader() != nullptr; }

bool ReadActiveTableLayout(TableLayout* layout) { return ReadTableWindowLayout(ReadActivePrintWindow().window, layout); }

// A refused window kind or an absent reader leaves *layout untouched, but once the reader is
// called the old contents are gone even if it fails. The kind letter is set last because the reset
// would clear it; SplitTableColumnPages depends on it.
bool ReadTableWindowLayout(HWND view, TableLayout* layout) {
    const ActivePrintWindow active = ReadPrintWindow(view);
    if (!active.window || (active.kind != 'T' && active.kind != 'B') || !LayoutReader()) return false;
    *layout = TableLayout{};
    if (!LayoutReader()(active.inner, layout)) return false;
    layout->kindLetter = active.kind;
    return true;
}

// Kinds 0 and 99 are taken as characters, the others go through the formatter. A null value, which
// TableLayout::value gives for a field beyond the data, becomes an empty cell.
std::string TableCellText(int32_t kind, const uint8_t* value, int32_t size) {
    if (!value) return {};
    if (kind == 0 || kind == 99) return Trimmed(std::string(reinterpret_cast<const char*>(value), static_cast<size_t>(std::max(size, 0))));
    char text[512] = {};
    FormatTypedValueForOutput(kind, value, text, size);
    return text;
}

bool ReadTableWindowText(HWND view, TableWindowText* text) {
    TableLayout layout;
    if (!text || !ReadTableWindowLayout(view, &layout)) return false;
    *text = TableWindowText{};
    // The visible columns are chosen once, so the headings and every row have the same cells in
    // the same order.
    std::vector<size_t> shown;
    for (size_t c = 0; c < layout.columns.size(); ++c)
        if (layout.columns[c].width > kHiddenColumnWidth) shown.push_back(c);
    for (size_t c : shown) text->headings.push_back(Trimmed(layout.columns[c].heading));
    for (int32_t r = 0; r < layout.rowCount; ++r) {
        std::vector<std::string>& row = text->rows.emplace_back();
        for (size_t c : shown) {
            const TableLayoutColumn& column = layout.columns[c];
            row.push_back(TableCellText(column.kind, layout.value(r, static_cast<int32_t>(c)), column.size));
        }
    }
    return true;
}

// With a character width of 8, "Sub Total" is whole from width 65 (more than 7 * 8 + 8); at 64 it
// keeps 64 / 8 - 2 = 6 characters, "Sub To". "Grand Total" needs more than 96. Very narrow columns
// get an empty title.
std::string TotalTitleFor(const char* title, int32_t width, int32_t charWidth) {
    const std::string t = title;
    const int32_t u = std::max(charWidth, 1);
    // "Sub Total" is measured against seven characters, "Grand Total" against eleven.
    const int32_t against = t == "Sub Total" ? 7 : static_cast<int32_t>(t.size());
    if (width > against * u + u) return t;
    const int32_t keep = std::max(width / u - 2, 0);
    return t.substr(0, static_cast<size_t>(std::min<int32_t>(keep, static_cast<int32_t>(t.size()))));
}

// One pass over the rows: each row is placed, added to the sums, then compared with the next row
// to see which groups end. The cells of every line are indexed by table column, hidden ones
// included, so column pages can be cut from them afterwards.
std::vector<std::vector<TableGridLine>> PlanTableRowPages(const TableLayout& layout, const TotalsSpec& spec,
                                                          int32_t rowsPerPage, int32_t charWidth) {
    std::vector<std::vector<TableGridLine>> pages;
    if (rowsPerPage <= 0 || layout.rowCount <= 0) return pages;
    const auto columnCount = static_cast<int32_t>(layout.columns.size());
    auto valid = [&](int32_t c) { return c >= 0 && c < columnCount; };
    std::vector<int32_t> breaks, data;
    for (int32_t i = 0; i < spec.breakCount; ++i)
        if (valid(spec.breaks[i])) breaks.push_back(spec.breaks[i]);
    for (int32_t i = 0; i < spec.dataCount; ++i)
        if (valid(spec.data[i])) data.push_back(spec.data[i]);
    // Without a valid data column there are neither subtotals nor a grand total, even if the grand
    // total is asked for.
    const bool totals = !data.empty();
    const auto levels = breaks.size();

    auto text = [&](int32_t row, int32_t column) {
        const TableLayoutColumn& c = layout.columns[static_cast<size_t>(column)];
        return TableCellText(c.kind, layout.value(row, column), c.size);
    };
    std::vector<Accumulator> grand(data.size());
    // Indexed by break level, outermost first, then by data column. Each level sums the rows
    // itself, so closing an inner group does not affect the outer one.
    std::vector<std::vector<Accumulator>> sub(levels, std::vector<Accumulator>(data.size()));

    // A range that ends on row page `rangeEnd` (from 1) before the table does has its grand total
    // there, of the rows up to its end, on the page's last line, which is kept for it.
    const int32_t rangeEnd = totals && spec.grandTotal && rowsPerPage >= 2 ? std::atoi(spec.lastPage.c_str()) : 0;
    // Set by newPage when it writes the range's grand total; after that room() holds no line back
    // and newPage does not write it again.
    bool grandPlaced = false;
    // The current page is the last in `pages`, so the vector's size is its number from 1. With 10
    // lines per page and a range ending on page 3, page 3 offers 9.
    auto room = [&] {
        const bool reserved = rangeEnd > 0 && static_cast<int32_t>(pages.size()) == rangeEnd && !grandPlaced;
        return rowsPerPage - (reserved ? 1 : 0) - static_cast<int32_t>(pages.back().size());
    };
    // Declared before it is defined because newPage calls it; it must be assigned before the first
    // row is placed.
    std::function<TableGridLine(TableGridLine::Kind, int32_t, const std::vector<Accumulator>&)> totalLine;
    auto newPage = [&] {
        if (rangeEnd > 0 && !grandPlaced && static_cast<int32_t>(pages.size()) == rangeEnd) {
            // Added directly, since place() could find no room beside the reserved line and call
            // newPage again without end.
            pages.back().push_back(totalLine(TableGridLine::GrandTotal, -1, grand));
            grandPlaced = true;
        }
        pages.emplace_back();
    };
    pages.emplace_back();
    auto place = [&](TableGridLine line) {
        if (room() <= 0) newPage();
        pages.back().push_back(std::move(line));
    };
    // The title is written after the sums, so it wins where a break column is also a data column.
    // Without break columns a grand total has no title.
    totalLine = [&](TableGridLine::Kind kind, int32_t level, const std::vector<Accumulator>& sums) {
        TableGridLine line;
        line.kind = kind;
        line.level = level;
        line.cells.assign(static_cast<size_t>(columnCount), std::string());
        for (size_t d = 0; d < data.size(); ++d) {
            const TableLayoutColumn& c = layout.columns[static_cast<size_t>(data[d])];
            if (sums[d].set) line.cells[static_cast<size_t>(data[d])] = TableCellText(c.kind, sums[d].value.data(), c.size);
        }
        if (levels > 0) {
            // A grand total comes with level -1, so the kind has to be tested before the level is
            // used as an index; its title goes into the innermost break column.
            const int32_t at = kind == TableGridLine::GrandTotal ? breaks.back() : breaks[static_cast<size_t>(level)];
            const int32_t width = layout.columns[static_cast<size_t>(at)].width;
            if (kind == TableGridLine::GrandTotal) line.cells[static_cast<size_t>(at)] = TotalTitleFor("Grand Total", width, charWidth);
            else if (spec.titleForTotals) line.cells[static_cast<size_t>(at)] = TotalTitleFor("Sub Total", width, charWidth);
        }
        return line;
    };

    std::vector<std::string> previous(levels);
    for (int32_t r = 0; r < layout.rowCount; ++r) {
        TableGridLine line;
        line.row = r;
        line.cells.resize(static_cast<size_t>(columnCount));
        for (int32_t c = 0; c < columnCount; ++c) line.cells[static_cast<size_t>(c)] = text(r, c);
        // The table's last row takes its totals' lines with it: with a grand total it needs three.
        const bool lastRow = r + 1 == layout.rowCount;
        // Pages shorter than three lines ask for one only, as even an empty one could not hold
        // three.
        const int32_t needed = lastRow && totals && spec.grandTotal && !grandPlaced && rowsPerPage >= 3 ? 3 : 1;
        if (room() < needed) newPage();
        // Looks for a row rather than for an empty page: a page may begin with totals carried
        // over, and its first row must still show its break values.
        const bool firstOnPage = std::none_of(pages.back().begin(), pages.back().end(),
                                              [](const TableGridLine& l) { return l.kind == TableGridLine::Row; });
        for (size_t l = 0; l < levels; ++l) {
            std::string& cell = line.cells[static_cast<size_t>(breaks[l])];
            // The full text is kept before the cell is blanked, because the next row is compared
            // with it: North, North, South prints North, blank, South.
            const std::string value = cell;
            if (!spec.repeatFields && r > 0 && !firstOnPage && value == previous[l]) cell.clear();
            previous[l] = value;
        }
        place(std::move(line));
        if (!totals) continue;
        for (size_t d = 0; d < data.size(); ++d) {
            const TableLayoutColumn& c = layout.columns[static_cast<size_t>(data[d])];
            const uint8_t* v = layout.value(r, data[d]);
            if (!v) continue;
            grand[d].add(c.kind, v, c.size);
            for (size_t l = 0; l < levels; ++l) sub[l][d].add(c.kind, v, c.size);
        }
        // The outermost level whose value changes to the next row; it and all inner ones close.
        const bool last = r + 1 == layout.rowCount;
        // The value `levels` means no group ends. With breaks on region and city, a new city in
        // the same region gives 1 and closes the city alone; a new region gives 0 and closes both.
        size_t closeFrom = levels;
        for (size_t l = 0; l < levels && closeFrom == levels; ++l)
            if (last || text(r, breaks[l]) != text(r + 1, breaks[l])) closeFrom = l;
        const bool grandLine = last && spec.grandTotal && !grandPlaced;
        if (closeFrom == levels && !grandLine) continue;
        // Totals stay with their group's last row when two lines are left on its page.
        if (room() < 2) newPage();
        // Runs from the innermost level outwards, so a city's subtotal stands above its region's.
        // A closed level starts again with empty sums, while levels still open keep theirs.
        for (size_t l = levels; l-- > closeFrom;) {
            place(totalLine(TableGridLine::SubTotal, static_cast<int32_t>(l), sub[l]));
            sub[l].assign(data.size(), Accumulator{});
        }
        if (grandLine) place(totalLine(TableGridLine::GrandTotal, -1, grand));
    }
    return pages;
}

std::vector<std::vector<int32_t>> SplitTableColumnPages(const TableLayout& layout, const TotalsSpec& spec,
                                                        int32_t printableWidth, int32_t charWidth) {
    std::vector<int32_t> printed;
    // A table of kind B without data columns prints only its first columnsBesideChart visible
    // columns; hidden ones do not count towards that number.
    const bool besideChartOnly = layout.kindLetter == 'B' && spec.dataCount == 0 && layout.columnsBesideChart > 0;
    for (int32_t c = 0; c < static_cast<int32_t>(layout.columns.size()); ++c) {
        if (Hidden(layout.columns[static_cast<size_t>(c)], charWidth)) continue;
        if (besideChartOnly && static_cast<int32_t>(printed.size()) >= layout.columnsBesideChart) break;
        printed.push_back(c);
    }
    std::vector<std::vector<int32_t>> pages;
    int32_t used = 0;
    for (int32_t c : printed) {
        const int32_t w = layout.columns[static_cast<size_t>(c)].width;
        // Columns are never split. With a printable width of 100, widths 40, 50, 30 and 120 give
        // the pages 40 + 50, 30, and 120 alone, although the last is too wide.
        if (pages.empty() || (used + w > printableWidth && !pages.back().empty())) {
            pages.emplace_back();
            used = 0;
        }
        pages.back().push_back(c);
        used += w;
    }
    return pages;
}

// The heading is measured in the area's units and the row height in scaled ones, and one row's
// height is left free. An area 1000 high with heading 100, scale 2 and row height 20 gives (900 /
// 2 - 20) / 20 = 21. A result of 0 makes PlanTableRowPages return no pages.
int32_t RowsPerPage(const RECT& area, int32_t headingHeight, int32_t rowHeight, int32_t scale) {
    const int32_t s = scale > 0 ? scale : 1;
    if (rowHeight <= 0) return 0;
    const int32_t rows = ((area.bottom - area.top - headingHeight) / s - rowHeight) / rowHeight;
    return std::max(rows, 0);
}

// Order 1 goes through the column pages of a row page first, any other order through the row pages
// first. Page 5 of 3 row pages and 2 column pages is row page 3, column page 1 in order 1,
// otherwise row page 2, column page 2. Numbers below 1 count as 1; there is no upper limit, so the
// caller must keep n within the total.
void SplitTablePageNumber(int32_t n, int32_t rowPages, int32_t columnPages, int32_t order, int32_t* rowPage,
                          int32_t* columnPage) {
    const int32_t rp = std::max(rowPages, 1), cp = std::max(columnPages, 1);
    const int32_t k = std::max(n, 1) - 1;
    if (order == 1) {
        *rowPage = k / cp + 1;
        *columnPage = k % cp + 1;
    } else {
        *rowPage = k % rp + 1;
        *columnPage = k / rp + 1;
    }
}

// The inverse of SplitTablePageNumber for the same counts and order: row page 3, column page 1
// gives (3 - 1) * 2 + 1 = 5 in order 1.
int32_t TablePageSequence(int32_t rowPage, int32_t columnPage, int32_t rowPages, int32_t columnPages, int32_t order) {
    const int32_t rp = std::max(rowPages, 1), cp = std::max(columnPages, 1);
    return order == 1 ? (rowPage - 1) * cp + columnPage : (columnPage - 1) * rp + rowPage;
}
