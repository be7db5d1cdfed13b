// The workbook control of the analysis program over the platform's workbook model.
#include "programs/analysis/report_book.h"

#include <cmath>
#include <vector>

namespace {

// Keeps cell contents in the platform's workbook model and, beside it, looks, column widths and
// active cells in maps keyed by sheet. ReadFile replaces the contents and these maps together, and
// Reset empties them together, so they cannot describe different files. Cell calls work on the
// current sheet, which SetCurrentSheet chooses beforehand. Rows, columns and sheets count from 1;
// a bad reference is thrown as BookFailure. Changes to contents, looks, widths or the current
// sheet raise generation_, while moving the active cell does not.
constexpr double kTwipsPerCharacter = 120.0;  // a character of the default font, 8 points wide

// One object that lives as long as the program, so that ActiveLook can return a reference even for
// a cell without a look.
const BookCellLook& DefaultLook() {
    static const BookCellLook look;
    return look;
}

}  // namespace

ReportBook::ReportBook() = default;

void ReportBook::checkCell(int32_t row, int32_t column) const {
    if (row < 1 || column < 1 || row > kWorkbookMaxRow || column > kWorkbookMaxColumn)
        throw BookFailure("Invalid cell reference");
}

int32_t ReportBook::ReadFile(const std::string& path) {
    // A file that cannot be read leaves the workbook as it was. The workbook maps the name itself:
    // mapped twice, a name with accents would no longer be found.
    if (book_.read(path) != workbook_error::None) throw BookFailure("Cannot read " + path);
    looks_.clear();
    widths_.clear();
    active_.clear();
    // Widths and fonts come with the file.
    const auto& sheets = book_.sheets();
    for (size_t s = 0; s < sheets.size(); ++s) {
        const int32_t sheet = static_cast<int32_t>(s + 1);
        // Map keys use sheet numbers from 1, the vector counts from 0. A width of 10 characters is
        // kept as 1200 twips.
        for (const auto& [column, characters] : sheets[s].columnWidths)
            widths_[{sheet, column}] = static_cast<int32_t>(std::lround(characters * kTwipsPerCharacter));
        for (const auto& [row, cells] : sheets[s].rows)
            for (const auto& [column, cell] : cells) {
                // A cell without a font gets no entry, and ActiveLook then falls back to the
                // default look.
                if (!cell.hasFont) continue;
                BookCellLook& look = looks_[{sheet, row, column}];
                look.font.name = cell.font.name;
                // Sizes are kept in twentieths of a point: 10.5 points become 210.
                look.font.size = static_cast<int32_t>(std::lround(cell.font.points * 20));
                look.font.bold = cell.font.bold;
                look.font.italic = cell.font.italic;
                look.font.underline = cell.font.underline;
            }
    }
    ++generation_;
    return book_file::Workbook;
}

// The type has no effect; the model alone determines what is written.
void ReportBook::WriteFile(const std::string& path, int32_t /*type*/) const {
    if (book_.write(path) != workbook_error::None) throw BookFailure("Cannot write " + path);
}

void ReportBook::Reset() {
    book_.clear();
    looks_.clear();
    widths_.clear();
    active_.clear();
    ++generation_;
}

void ReportBook::SetSheetCount(int32_t count) {
    if (count < 1) throw BookFailure("Invalid sheet count");
    book_.setSheetCount(count);
    ++generation_;
}

void ReportBook::SetCurrentSheet(int32_t sheet) {
    if (!book_.setCurrentSheet(sheet)) throw BookFailure("Invalid sheet");
    ++generation_;
}

std::string ReportBook::SheetName(int32_t sheet) const {
    if (sheet < 1 || sheet > book_.sheetCount()) throw BookFailure("Invalid sheet");
    return book_.sheetName(sheet);
}

void ReportBook::SetSheetName(int32_t sheet, const std::string& name) {
    if (!book_.setSheetName(sheet, name)) throw BookFailure("Invalid sheet name");
    ++generation_;
}

std::string ReportBook::Entry(int32_t row, int32_t column) const {
    checkCell(row, column);
    return book_.entry(row, column);
}

std::string ReportBook::Text(int32_t row, int32_t column) const {
    checkCell(row, column);
    return book_.text(row, column);
}

// The number format is applied only to an entry that reads as a number. Formulas, empty cells,
// words and cells without a format show the model's text instead.
std::string ReportBook::ShownText(int32_t row, int32_t column) const {
    checkCell(row, column);
    const std::string entry = book_.entry(row, column), format = book_.format(row, column);
    double value = 0;
    if (format.empty() || entry.empty() || entry[0] == '=' || !ReadWorkbookEntryNumber(entry, &value))
        return book_.text(row, column);
    return NumberShownByFormat(value, format);
}

double ReportBook::Number(int32_t row, int32_t column) const {
    checkCell(row, column);
    return book_.number(row, column);
}

void ReportBook::SetEntry(int32_t row, int32_t column, const std::string& entry) {
    checkCell(row, column);
    book_.setEntry(row, column, entry);
    ++generation_;
}

void ReportBook::SetActiveCell(int32_t row, int32_t column) {
    checkCell(row, column);
    // Kept for each sheet, so a change of sheet and back finds the same active cell.
    active_[book_.currentSheet()] = {row, column};
}

// A sheet whose active cell was never set answers row 1, column 1.
void ReportBook::ActiveCell(int32_t* row, int32_t* column) const {
    const auto found = active_.find(book_.currentSheet());
    *row = found == active_.end() ? 1 : found->second.first;
    *column = found == active_.end() ? 1 : found->second.second;
}

std::string ReportBook::ActiveText() const {
    int32_t row = 1, column = 1;
    ActiveCell(&row, &column);
    return book_.text(row, column);
}

// The reference may point into looks_, so it must not be used after that look is erased, for
// instance by Reset or ReadFile.
const BookCellLook& ReportBook::ActiveLook() const {
    int32_t row = 1, column = 1;
    ActiveCell(&row, &column);
    const auto found = looks_.find({book_.currentSheet(), row, column});
    return found == looks_.end() ? DefaultLook() : found->second;
}

void ReportBook::SetLook(int32_t row, int32_t column, const BookCellLook& look) {
    checkCell(row, column);
    looks_[{book_.currentSheet(), row, column}] = look;
    ++generation_;
}

int32_t ReportBook::ColumnWidthTwips(int32_t column) const {
    if (column < 1 || column > kWorkbookMaxColumn) throw BookFailure("Invalid column");
    const auto found = widths_.find({book_.currentSheet(), column});
    return found == widths_.end() ? kBookDefaultColumnTwips : found->second;
}

// Converts to 256ths of a character: 1200 twips are 10 characters and give 2560.
int32_t ReportBook::ColumnWidth256(int32_t column) const {
    return static_cast<int32_t>(std::lround(ColumnWidthTwips(column) * 256.0 / kTwipsPerCharacter));
}

void ReportBook::SetColumnWidthTwips(int32_t column, int32_t twips) {
    // A width of 0 is accepted, a negative one is not.
    if (column < 1 || column > kWorkbookMaxColumn || twips < 0) throw BookFailure("Invalid column");
    widths_[{book_.currentSheet(), column}] = twips;
    ++generation_;
}

// Copies from the source's current sheet to the current sheet here, at the same position. The
// model copies the cells; their looks and widths live in this class and are carried over
// separately below.
void ReportBook::CopyRange(int32_t row1, int32_t column1, int32_t row2, int32_t column2, const ReportBook& from) {
    if (row2 < row1 || column2 < column1) return;  // an empty source sheet copies nothing
    checkCell(row1, column1);
    checkCell(row2, column2);
    if (!book_.copyRange(from.book_, row1, column1, row2, column2, row1, column1)) throw BookFailure("Cannot copy");
    const int32_t fromSheet = from.book_.currentSheet(), toSheet = book_.currentSheet();
    // Only looks the source has are copied, so a target cell keeps its own look where the source
    // cell has none.
    for (const auto& [key, look] : from.looks_) {
        const auto& [sheet, row, column] = key;
        if (sheet == fromSheet && row >= row1 && row <= row2 && column >= column1 && column <= column2)
            looks_[{toSheet, row, column}] = look;
    }
    // A width belongs to the whole column and is taken over even when only some of its rows are
    // copied. Columns without a stored width in the source leave the target's as it is.
    for (int32_t column = column1; column <= column2; ++column) {
        const auto found = from.widths_.find({fromSheet, column});
        if (found != from.widths_.end()) widths_[{toSheet, column}] = found->second;
    }
    ++generation_;
}

void ReportBook::moveRows(int32_t from, int32_t delta) {
    const int32_t sheet = book_.currentSheet();
    // Shifted looks are gathered apart and put back after the loop. Put straight into looks_, a
    // look moved from row 3 to row 5 could be met again and moved twice.
    std::map<CellKey, BookCellLook> moved;
    for (auto it = looks_.begin(); it != looks_.end();) {
        const auto& [s, row, column] = it->first;
        if (s == sheet && row >= from) {
            // The names s, row and column refer into the element, so the look must be stored
            // before the erase below.
            if (row + delta >= from || delta > 0) moved[{s, row + delta, column}] = it->second;
            it = looks_.erase(it);
        } else {
            ++it;
        }
    }
    looks_.insert(moved.begin(), moved.end());
}

// With whole rows the columns are passed on as -1, yet the columns given must still be valid
// because checkCell runs first. Inserting rows 3 to 4 moves a look from row 3 to row 5.
void ReportBook::InsertCells(int32_t row1, int32_t column1, int32_t row2, int32_t column2, int32_t shift) {
    checkCell(row1, column1);
    checkCell(row2, column2);
    const bool rows = shift == workbook_shift::WholeRows;
    if (!book_.insertCells(row1, rows ? -1 : column1, row2, rows ? -1 : column2, shift)) throw BookFailure("Cannot insert");
    if (rows) moveRows(row1, row2 - row1 + 1);
    ++generation_;
}

void ReportBook::DeleteCells(int32_t row1, int32_t column1, int32_t row2, int32_t column2, int32_t shift) {
    checkCell(row1, column1);
    checkCell(row2, column2);
    const bool rows = shift == workbook_shift::WholeRows;
    if (!book_.deleteCells(row1, rows ? -1 : column1, row2, rows ? -1 : column2, shift)) throw BookFailure("Cannot delete");
    if (rows) {
        const int32_t count = row2 - row1 + 1, sheet = book_.currentSheet();
        // Looks of the deleted rows are dropped before moveRows deals with the rows behind them.
        for (auto it = looks_.begin(); it != looks_.end();) {
            const auto& [s, row, column] = it->first;
            // Erasing returns the following element, so the loop does not step on from one that is
            // gone.
            it = s == sheet && row >= row1 && row <= row2 ? looks_.erase(it) : std::next(it);
        }
        moveRows(row2 + 1, -count);
    }
    ++generation_;
}
