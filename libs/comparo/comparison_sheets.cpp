// The comparison workbook: two summaries side by side, process 1 in column 3 of every table and
// process 2 in column 4. The first pass shapes the list tables for process 1; the second finds each
// entry of process 2 by its label in them and grows the tables by a row for an entry that process 1
// does not have.
#include "libs/comparo/reports_run.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

void SelectSheetOf(Workbook& book, int32_t sheet) { book.setCurrentSheet(sheet + 1); }

struct ComparePass {
    ProcessingReports& r;
    Workbook& book;
    int32_t pass;  // 1 or 2
    int32_t t;     // target column
    std::string w1, w2;

    bool first() const { return pass == 1; }
    void begin(const char* step, int32_t summarySheet, int32_t outputSheet) {
        ShowStep(r, step);
        SelectSheetOf(book, summarySheet);
        SelectSheetOf(r.output, outputSheet);
    }
    void add(int32_t sc, int32_t sr, int32_t rows, int32_t dc, int32_t dr) {
        AddColumnNumbers(r, book, sc, sr, rows, r.output, dc, dr);
    }
    void money(int32_t c, int32_t row, int32_t rows) { ApplyCurrencyFormat(r, c, row, rows); }
    void numbers(int32_t c, int32_t row, int32_t rows, int32_t mode) { NormaliseNumbers(r, c, row, rows, mode); }
    void resize(int32_t row, int32_t delta) { ResizeTableRows(r.output, row, delta); }
    void fill(int32_t c, int32_t row, int32_t rows) { FillDownFormula(r.output, c, row, rows); }
};

// A list step: tables of `count` rows each, one after the other, each filled from one column of the
// summary's list that starts at `sourceRow`, labels in column 2.
struct ListTables {
    int32_t sourceRow;                           // first row of the list in the summary sheet
    std::vector<int32_t> starts;                 // first output row of each table
    std::vector<int32_t> sourceColumns;          // summary column added into each table
    std::vector<std::vector<int32_t>> formulas;  // columns of each table whose formulas fill down
};

// The row of `label` in the first table (rows starts[0] .. starts[0] + rows - 1) not taken yet; 0 when none.
int32_t RowOfLabel(const Workbook& out, const ListTables& tables, int32_t rows, const std::string& label,
                   std::vector<bool>* taken) {
    for (int32_t i = 0; i < rows; ++i) {
        if (!(*taken)[static_cast<size_t>(i)] && out.text(tables.starts[0] + i, 2) == label) {
            (*taken)[static_cast<size_t>(i)] = true;
            return tables.starts[0] + i;
        }
    }
    return 0;
}

ListTemplateRows KeepListTemplateRows(const Workbook& out, int32_t start, const std::vector<int32_t>& formulaColumns) {
    ListTemplateRows kept;
    kept.row = start;
    for (int32_t c : formulaColumns) kept.formulas.push_back({c, out.entry(start, c)});
    for (int32_t c = 1; c <= out.lastColumn(); ++c) {
        if (out.entry(start + 2, c).rfind("=SUM(", 0) == 0) kept.totals.push_back(c);
    }
    return kept;
}

// The total row below `rows` entries from `start` sums exactly those entries; without entries it
// shows 0, as the summary's empty lists do.
void SpanTotalRow(Workbook& out, const ListTemplateRows& kept, int32_t start, int32_t rows) {
    for (int32_t c : kept.totals) {
        const std::string letters = WorkbookColumnLetters(c);
        out.setEntry(start + rows, c,
                     rows > 0 ? "=SUM(" + letters + std::to_string(start) + ":" + letters +
                                    std::to_string(start + rows - 1) + ")"
                              : std::string("0"));
    }
}

// Pass 1 shapes the tables for `count` rows and writes the labels; both passes add their values.
// Pass 2 matches its entries to pass 1's rows by label and grows every table by a row, below the
// first row, for an entry without one. Returns the final number of rows.
int32_t PlaceList(ComparePass& p, ListTables& tables, int32_t count, int32_t firstPassRows) {
    Workbook& out = p.r.output;
    std::vector<ListTemplateRows>& kept = p.r.listTemplateRows[out.currentSheet()];
    if (p.first()) {
        // A list of no entries loses both template rows (the row before the first would be a
        // heading, not an entry); otherwise the second row goes or more come after the first.
        kept.clear();
        for (size_t k = 0; k < tables.starts.size(); ++k) {
            kept.push_back(KeepListTemplateRows(out, tables.starts[k], tables.formulas[k]));
            if (count > 0) {
                p.resize(tables.starts[k] + 1, count - 2);
            } else {
                p.resize(tables.starts[k], -2);
            }
        }
        for (size_t k = 0; k < tables.starts.size(); ++k) {
            for (int32_t c : tables.formulas[k]) p.fill(c, tables.starts[k], count - 1);
            SpanTotalRow(out, kept[k], tables.starts[k], count);
        }
        for (size_t k = 0; k < tables.starts.size(); ++k) CopyColumnText(p.r, 2, tables.sourceRow, count, 2, tables.starts[k]);
        for (size_t k = 0; k < tables.starts.size(); ++k) {
            p.add(tables.sourceColumns[k], tables.sourceRow, count, p.t, tables.starts[k]);
        }
        return count;
    }
    int32_t rows = firstPassRows < 0 ? 0 : firstPassRows;
    std::vector<bool> taken(static_cast<size_t>(rows), false);
    for (int32_t i = 0; i < count; ++i) {
        const std::string label = p.book.text(tables.sourceRow + i, 2);
        int32_t row = RowOfLabel(out, tables, rows, label, &taken);
        int32_t offset = 0;
        if (row == 0) {
            // A new row second in every table, bottom table first so the upper starts hold.
            for (size_t k = tables.starts.size(); k-- > 0;) {
                int32_t at = tables.starts[k] + (rows > 0 ? 1 : 0);
                out.insertCells(at, -1, at, -1, 3);
                if (k < kept.size()) {
                    for (const auto& [c, formula] : kept[k].formulas) {
                        out.setEntry(at, c, ShiftFormulaRows(formula, at - kept[k].row));
                    }
                }
                out.setEntry(at, 2, label);
            }
            for (size_t k = 1; k < tables.starts.size(); ++k) tables.starts[k] += static_cast<int32_t>(k);
            offset = rows > 0 ? 1 : 0;
            taken.insert(taken.begin() + offset, true);
            ++rows;
            for (size_t k = 0; k < tables.starts.size() && k < kept.size(); ++k) {
                SpanTotalRow(out, kept[k], tables.starts[k], rows);
            }
        } else {
            offset = row - tables.starts[0];
        }
        for (size_t k = 0; k < tables.starts.size(); ++k) {
            p.add(tables.sourceColumns[k], tables.sourceRow + i, 1, p.t, tables.starts[k] + offset);
        }
    }
    return rows;
}

// The rows of the first table as pass 1 laid it out: its labels and the label of its total row are
// the only filled cells of column 2 from row 4 down to the gap before the next table.
int32_t FirstPassRows(const ComparePass& p) {
    if (p.first()) return 0;
    return CountFilledRows(p.r.output, 2, 4) - 2;
}

void ListFormats(ComparePass& p, const ListTables& tables, int32_t rows) {
    // Money for the second table and its total, numbers for every table's two process columns.
    if (tables.starts.size() > 1) {
        for (int32_t col = 3; col <= 5; ++col) {
            p.money(col, tables.starts[1], rows);
            p.money(col, tables.starts[1] + rows, 1);
        }
    }
    for (int32_t start : tables.starts) {
        p.numbers(3, start, rows, 1);
        p.numbers(4, start, rows, 1);
    }
}

void CompareTime(ComparePass& p) {
    p.begin("Processing : Comparison - Time", 4, 2);
    const std::pair<int32_t, int32_t> cells[] = {{3, 4},   {4, 5},   {7, 10},  {8, 11},  {9, 12},  {10, 13},
                                                 {11, 14}, {14, 19}, {15, 20}, {16, 21}, {17, 22}, {18, 23},
                                                 {21, 28}, {22, 29}};
    for (auto [column, row] : cells) p.add(column, 4, 1, p.t, row);
    for (int32_t c = 3; c <= 4; ++c) {
        p.numbers(c, 4, 2, 0);
        p.numbers(c, 10, 5, 0);
        p.numbers(c, 19, 5, 0);
        p.numbers(c, 28, 2, 0);
    }
}

void CompareCost(ComparePass& p) {
    p.begin("Processing : Comparison - Cost", 6, 3);
    p.add(3, 4, 1, p.t, 4);
    CopyColumnNumbers(p.r, p.book, 3, 5, 1, p.t, 5);
    for (int32_t c = 3; c <= 5; ++c) p.money(c, 4, 3);
    p.numbers(3, 4, 1, 1);
    p.numbers(3, 5, 1, 1);
    p.numbers(4, 4, 1, 1);
    p.numbers(4, 5, 1, 1);
}

void CompareResources(ComparePass& p) {
    p.begin("Processing : Comparison - Resources", 12, 4);
    int32_t b = FindLastFilledRow(p.book, 2, 4) - 4;
    ListTables tables{4, {4, b + 9, 2 * b + 14}, {3, 4, 10}, {{5, 6}, {5, 6}, {5, 6, 3, 4}}};
    if (!p.first()) {
        // Pass 1's layout, found from its labels: each table is followed by its total row and the
        // fixed rows between the tables.
        tables.starts = {4, FirstPassRows(p) + 9, 2 * FirstPassRows(p) + 14};
    }
    int32_t rows = PlaceList(p, tables, b, FirstPassRows(p));
    ListFormats(p, tables, rows);
}

void CompareFunctions(ComparePass& p) {
    p.begin("Processing : Comparison - Functions", 13, 5);
    int32_t b = FindLastFilledRow(p.book, 2, 4) - 4;
    ListTables tables{4, {4, b + 9}, {3, 4}, {{5, 6}, {5, 6}}};
    if (!p.first()) {
        tables.starts = {4, FirstPassRows(p) + 9};
    }
    int32_t rows = PlaceList(p, tables, b, FirstPassRows(p));
    ListFormats(p, tables, rows);
}

void CompareFixedBlocks(ComparePass& p, const char* step, int32_t outputSheet, int32_t col1, int32_t col2,
                        int32_t rows, int32_t secondRow) {
    p.begin(step, 8, outputSheet);
    p.add(col1, 4, rows, p.t, 4);
    p.add(col2, 4, rows, p.t, secondRow);
    for (int32_t c = 3; c <= 5; ++c) p.money(c, secondRow, rows + 1);
    p.numbers(3, 4, rows, 1);
    p.numbers(4, 4, rows, 1);
    p.numbers(3, secondRow, rows, 1);
    p.numbers(4, secondRow, rows, 1);
}

void CompareClassification(ComparePass& p, const char* step, int32_t outputSheet, bool second) {
    p.begin(step, 8, outputSheet);
    // An empty first list keeps one empty row in the summary, so the second starts as after a list of one.
    int32_t s = second ? std::max<int32_t>(CountFilledRows(p.book, 3, 11), 2) + 14 : 11;
    // A list without entries keeps one empty row in the summary: no entries, not one fewer.
    int32_t m = std::max(CountFilledRows(p.book, 3, s) - 1, 0);
    ListTables tables{s, {4, m + 9}, {3, 4}, {{5, 6}, {5, 6}}};
    if (!p.first()) {
        tables.starts = {4, FirstPassRows(p) + 9};
    }
    int32_t rows = PlaceList(p, tables, m, FirstPassRows(p));
    ListFormats(p, tables, rows);
}

void CompareIndices(ComparePass& p) {
    p.begin("Processing : Comparison - Indices", 10, 11);
    p.add(3, 3, 6, p.t, 4);
    p.numbers(3, 4, 6, 0);
    p.numbers(4, 4, 6, 0);
}

std::string FileNamePart(const std::string& path) {
    size_t at = path.find_last_of("\\/");
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string FolderPart(const std::string& path) {
    size_t at = path.find_last_of("\\/");
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

void CompareGeneralInfo(ComparePass& p) {
    p.begin("Processing : Comparison - General Info", 14, 12);
    ProcessingReports& r = p.r;
    Workbook& out = r.output;
    if (p.first()) {
        CopyColumnText(r, 2, 4, 1, 2, 4);
    } else {
        CopyColumnAnyBook(r, p.book, 2, 4, 1, out, 3, 4);
    }
    out.setEntry(22, 2, FileNamePart(p.w1));
    out.setEntry(23, 2, FolderPart(p.w1));
    out.setEntry(22, 3, FileNamePart(p.w2));
    out.setEntry(23, 3, FolderPart(p.w2));
    const int32_t column = p.first() ? 2 : 3;
    p.add(2, 5, 2, column, 5);
    p.add(2, 8, 2, column, 8);
    p.add(2, 15, 1, column, 15);
    CopyColumnAnyBook(r, p.book, 2, 16, 2, out, column, 16);
    p.money(2, 13, 2);
    p.money(3, 13, 2);
    for (int32_t c = 2; c <= 3; ++c) {
        p.numbers(c, 5, 2, 1);
        p.numbers(c, 8, 2, 1);
        p.numbers(c, 15, 1, 1);
    }
}

void RunPass(ComparePass& p) {
    CompareTime(p);
    CompareCost(p);
    CompareResources(p);
    CompareFunctions(p);
    CompareFixedBlocks(p, "Processing : Comparison - Value-added", 6, 3, 4, 3, 12);
    CompareFixedBlocks(p, "Processing : Comparison - Quality control", 7, 7, 8, 2, 11);
    CompareFixedBlocks(p, "Processing : Comparison - Workflow", 8, 11, 12, 3, 12);
    CompareClassification(p, "Processing : Comparison - Classification 4", 9, false);
    CompareClassification(p, "Processing : Comparison - Classification 5", 10, true);
    CompareIndices(p);
    CompareGeneralInfo(p);
}

}  // namespace

bool CheckSameTimeUnit(ProcessingReports& r, const std::string& w1, const std::string& w2) {
    LoadWorkbook(r, r.source, w1);
    SelectSheetOf(r.source, 14);
    const std::string u1 = r.source.text(16, 2);
    LoadWorkbook(r, r.second, w2);
    SelectSheetOf(r.second, 14);
    const std::string u2 = r.second.text(16, 2);
    return u1 == u2;
}

void FillComparisonWorkbook(ProcessingReports& r, const std::string& w1, const std::string& w2) {
    r.firstComparisonPass = true;
    LoadWorkbook(r, r.source, w1);
    SelectSheetOf(r.output, 0);
    ApplyCurrencyFormat(r, 7, 3, 1);
    ApplyCurrencyFormat(r, 8, 3, 1);
    ApplyCurrencyFormat(r, 8, 10, 1);
    ApplyCurrencyFormat(r, 9, 10, 1);
    for (int32_t c = 3; c <= 8; ++c) ApplyCurrencyFormat(r, c, 22, 4);
    SelectSheetOf(r.output, 1);
    for (int32_t c = 3; c <= 16; ++c) ApplyCurrencyFormat(r, c, 4, 4);
    for (int32_t c = 3; c <= 8; ++c) ApplyCurrencyFormat(r, c, 11, 4);
    ComparePass first{r, r.source, 1, 3, w1, w2};
    RunPass(first);
    r.firstComparisonPass = false;
    LoadWorkbook(r, r.second, w2);
    ComparePass second{r, r.second, 2, 4, w1, w2};
    RunPass(second);
}
