// Workbook: the spreadsheet model behind the grid control and the hidden workbooks of the report
// libraries. Several named sheets of cells; a cell holds a text, a number or a formula (an entry
// that starts with '='), and a number format. Formulas compute references, ranges, + - * /,
// parentheses and the functions SUM, AVERAGE, MIN, MAX, COUNT and LOG10; a workbook that is read
// back holds the values its formulas had when it was written. Rows, columns and sheets count from 1.
//
// Files are ".xlsx" workbooks: written whole to a new file that replaces the target only when
// complete, and read by our own reader, which takes the workbooks this layer writes and refuses
// anything else with a code (a damaged or foreign file changes nothing in the workbook).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace workbook_error {
constexpr int32_t None = 0;
constexpr int32_t CannotOpen = 1;     // missing or unreadable file, or a target that cannot be made
constexpr int32_t NotAWorkbook = 2;   // not a zip archive, or an archive without a workbook part
constexpr int32_t Damaged = 3;        // a workbook part that cannot be read or is out of range
constexpr int32_t CannotWrite = 4;
constexpr int32_t BadArgument = 5;
constexpr int32_t TooLarge = 6;       // more than the reader takes in (512 MB inflated, 2,000,000 cells,
                                      // 26,000,000 nodes, a start tag of 1000 attributes or 1 MiB)
}  // namespace workbook_error

// Shift modes of inserting and deleting cells.
namespace workbook_shift {
constexpr int32_t Columns = 2;    // only the cells of the given columns move up or down
constexpr int32_t WholeRows = 3;  // whole rows (columns -1) are inserted or deleted
}  // namespace workbook_shift

// The largest sheet the file format holds.
constexpr int32_t kWorkbookMaxRow = 1048576;
constexpr int32_t kWorkbookMaxColumn = 16384;

// A cell's font as a workbook stores it (only cells whose style names a font other than the
// workbook's default have one).
struct WorkbookFont {
    std::string name;
    double points = 0;
    bool bold = false, italic = false, underline = false;
    uint32_t rgb = 0;  // 0xRRGGBB
};

struct WorkbookCell {
    std::string entry;   // as written: a text, a number's text, or a formula with its '='
    std::string format;  // number format ("" General)
    bool isNumber = false;
    double number = 0;   // the number of a number cell; the value last computed of a formula
    bool hasFont = false;
    WorkbookFont font;   // read from a file; not written by Workbook::write
};

class Workbook {
public:
    Workbook();
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    Workbook(Workbook&& other) noexcept;

    // One empty sheet named "Sheet1", current.
    void clear();

    int32_t sheetCount() const;
    // Grows with empty sheets ("SheetN") or drops the last ones; at least 1.
    void setSheetCount(int32_t count);
    int32_t currentSheet() const { return current_; }
    bool setCurrentSheet(int32_t sheet);
    std::string sheetName(int32_t sheet) const;
    bool setSheetName(int32_t sheet, const std::string& name);

    // The current sheet's cells. An entry that spells a number (plain notation or the user's
    // decimal separator, optional sign) becomes a number, one starting with '=' a formula, any
    // other a text; an empty entry clears the cell but keeps its format.
    bool setEntry(int32_t row, int32_t column, const std::string& entry);
    // The cell's text: a text as written, a number as written, a formula's computed value
    // (shortest plain notation) or its error ("#DIV/0!"); "" for an empty cell.
    std::string text(int32_t row, int32_t column) const;
    // The error a formula computes, as a cell shows it: "#VALUE!", "#DIV/0!", "#REF!", "#NAME?" or
    // "#NUM!"; "" for a formula with a value and for any other cell.
    std::string error(int32_t row, int32_t column) const;
    // The formula or the written entry.
    std::string entry(int32_t row, int32_t column) const;
    // A number or a formula's value; 0 for an empty or text cell.
    double number(int32_t row, int32_t column) const;
    bool isEmpty(int32_t row, int32_t column) const;
    bool setFormat(int32_t row, int32_t column, const std::string& format);
    std::string format(int32_t row, int32_t column) const;

    // Last used row and column of the current sheet (0 for an empty sheet).
    int32_t lastRow() const;
    int32_t lastColumn() const;

    // Inserts or deletes cells of the current sheet: mode 3 with columns -1 whole rows, mode 2 the
    // cells of columns column1..column2 only. Formulas of every sheet that refer to moved cells
    // follow them; a deletion keeps ranges to their remaining rows, and a single reference to a
    // deleted cell becomes #REF!. Row -1 with last row -3 in mode 3 deletes every row.
    bool insertCells(int32_t row1, int32_t column1, int32_t row2, int32_t column2, int32_t mode);
    bool deleteCells(int32_t row1, int32_t column1, int32_t row2, int32_t column2, int32_t mode);

    // Copies the entries and formats of a range of another workbook's current sheet (or this one's)
    // into the current sheet at (row, column). Formulas are copied as written.
    bool copyRange(const Workbook& from, int32_t row1, int32_t column1, int32_t row2, int32_t column2,
                   int32_t row, int32_t column);

    // Files. Codes from workbook_error.
    int32_t write(const std::string& path) const;
    int32_t read(const std::string& path);
    // The same from and to memory (the fuzz harness and tests).
    int32_t readBytes(const std::string& bytes);

    // Model access for the reader and writer.
    struct Sheet {
        std::string name;
        std::map<int32_t, std::map<int32_t, WorkbookCell>> rows;
        std::map<int32_t, double> columnWidths;  // read from a file: column -> width in characters
        // Read from a file: the print area (printRow1 0: none) and the rows and columns at which a
        // page break begins a page.
        int32_t printRow1 = 0, printColumn1 = 0, printRow2 = 0, printColumn2 = 0;
        std::set<int32_t> rowBreaks, columnBreaks;
    };
    const std::vector<Sheet>& sheets() const { return sheets_; }
    std::vector<Sheet>& sheetsForReading() { return sheets_; }
    // Computes every formula's value into its cell (done before a write).
    void recalculate() const;

private:
    friend class WorkbookEvaluator;
    Sheet& sheet() { return sheets_[static_cast<size_t>(current_ - 1)]; }
    const Sheet& sheet() const { return sheets_[static_cast<size_t>(current_ - 1)]; }
    const WorkbookCell* find(int32_t row, int32_t column) const;
    void changed() { ++generation_; }
    double value(const WorkbookCell& cell, int32_t sheetIndex, int32_t row, int32_t column) const;
    std::string errorAt(int32_t sheetIndex, int32_t row, int32_t column) const;
    void adjustReferences(int32_t sheetIndex, int32_t firstRow, int32_t lastRow, int32_t column1,
                          int32_t column2, int32_t delta);

    std::vector<Sheet> sheets_;
    int32_t current_ = 1;
    uint64_t generation_ = 0;
    mutable std::unique_ptr<class WorkbookEvaluator> evaluator_;
};

// Spells a value the way a cell shows a computed number: shortest plain notation, no exponent
// for ordinary magnitudes ("3", "2.5", "-0.125").
std::string WorkbookNumberText(double value);

// A number as a cell shows it under its number format: a date and time in a date format
// ("12/16/2026 19:57"), a figure with the sign, groups and decimals of a plain figure format; else
// the shortest notation.
std::string NumberShownByFormat(double value, const std::string& format);

// A number typed into a cell: sign, digits with at most one decimal point ('.' or the user's
// separator), an optional exponent. Nothing else.
bool ReadWorkbookEntryNumber(const std::string& entry, double* value);

// The letters of a column: "A" for 1, "AA" for 27; "" outside the sheet.
std::string WorkbookColumnLetters(int32_t column);

// Moves the row numbers of the formula's relative cell references by `delta` ("=SUM(B4:B9)", 3 ->
// "=SUM(B7:B12)"); rows fixed by '$', function names and quoted sheet names stay as written. A row
// moved off the sheet becomes #REF!. A text that is not a formula comes back unchanged.
std::string ShiftFormulaReferences(const std::string& formula, int32_t delta);
