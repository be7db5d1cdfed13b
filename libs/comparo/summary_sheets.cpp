// The summary workbook filled sheet by sheet from the result workbooks of one simulation.
#include "libs/comparo/reports_run.h"

#include <algorithm>

namespace {

// Sheets are counted from 0 here, from 1 by the workbook.
void SelectSheet(Workbook& book, int32_t sheet) { book.setCurrentSheet(sheet + 1); }

struct SummaryStep {
    ProcessingReports& r;
    std::string folder;

    // Named as the file system spells it: a message about a file shows this path.
    std::string path(const char* name) const {
        return folder + (folder.empty() || folder.back() == '/' || folder.back() == '\\' ? "" : "/") + name;
    }
    void load(const char* name) { LoadWorkbook(r, r.source, path(name)); }
    int32_t n() const { return r.caseRows; }
    int32_t N() const { return r.processCases; }
    int32_t last(int32_t column) const { return FindLastFilledRow(r.source, column, 3); }

    void text(int32_t sc, int32_t sr, int32_t rows, int32_t dc, int32_t dr) { CopyColumnText(r, sc, sr, rows, dc, dr); }
    void scaled(int32_t sc, int32_t sr, int32_t rows, int32_t dc, int32_t dr) {
        CopyColumnScaled(r, sc, sr, rows, dc, dr, 100.0f);
    }
    void unit(int32_t sc, int32_t sr, int32_t rows, int32_t dc, int32_t dr) { CopyColumnStripUnit(r, sc, sr, rows, dc, dr); }
    void code(int32_t sc, int32_t sr, int32_t rows, int32_t dc, int32_t dr) { CopyColumnStripCode(r, sc, sr, rows, dc, dr); }
    void numbers(int32_t c, int32_t row, int32_t rows, int32_t mode) { NormaliseNumbers(r, c, row, rows, mode); }
    void money(int32_t c, int32_t row, int32_t rows) { ApplyCurrencyFormat(r, c, row, rows); }
    void resize(int32_t row, int32_t delta) { ResizeTableRows(r.output, row, delta); }
    void fill(int32_t c, int32_t row, int32_t rows) { FillDownFormula(r.output, c, row, rows); }

    // The case table of the sheet grown or shrunk to n rows, its first row's formulas filled down.
    void shapeCaseTable(std::initializer_list<int32_t> formulaColumns) {
        resize(5, n() - 2);
        for (int32_t c : formulaColumns) fill(c, 4, n() - 1);
    }
};

int32_t SummaryOverview(SummaryStep& s) {
    ProcessingReports& r = s.r;
    SelectSheet(r.output, 0);
    s.load("bpbcs.xlsx");
    s.text(2, 3, 1, 7, 4);
    s.text(3, 3, 1, 8, 4);
    std::string cases = CopyColumnText(r, 4, 3, 1, 9, 4);
    // The template's cost figures beside them, which refer to the cost sheets filled later.
    s.money(10, 4, 1);
    s.money(11, 4, 1);
    int32_t N = ParseLocalInteger(cases);
    if (N <= 0) return 13;
    r.processCases = N;
    r.caseRowsCap = std::min(N, 500);
    r.caseRows = r.caseRowsCap;
    return 0;
}

void SummaryProcessCases(SummaryStep& s) {
    SelectSheet(s.r.output, 1);
    s.load("pcs.xlsx");
    s.shapeCaseTable({3});
    s.text(1, 3, s.n(), 2, 4);
    s.scaled(2, 3, s.n(), 4, 4);
    s.numbers(4, 4, s.n(), 2);
    s.scaled(2, s.N() + 3, 1, 4, s.n() + 4);
    s.numbers(4, s.n() + 4, 1, 2);
}

void SummaryConditionProbabilities(SummaryStep& s) {
    SelectSheet(s.r.output, 2);
    s.load("bpbcp.xlsx");
    int32_t k = s.last(1) - 2;
    s.text(1, 3, k, 2, 4);
    s.text(2, 3, k, 3, 4);
    s.text(3, 3, k, 4, 4);
    s.numbers(4, 4, k, 0);
}

void SummaryActivityStatistics(SummaryStep& s) {
    SelectSheet(s.r.output, 3);
    s.shapeCaseTable({2, 3});
    s.load("pcas.xlsx");
    s.text(3, 3, s.n(), 4, 4);
    s.text(4, 3, s.n(), 5, 4);
    s.text(3, s.N() + 3, 1, 4, s.n() + 4);
    s.text(4, s.N() + 3, 1, 5, s.n() + 4);
}

// Unit copies of columns of a case-by-case sheet, each followed by its normalisation.
void CaseTimeColumns(SummaryStep& s, std::initializer_list<std::pair<int32_t, int32_t>> columns) {
    for (auto [from, to] : columns) {
        s.unit(from, 3, s.n(), to, 4);
        s.numbers(to, 4, s.n(), 0);
    }
    for (auto [from, to] : columns) {
        s.unit(from, s.N() + 3, 1, to, s.n() + 4);
        s.numbers(to, s.n() + 4, 1, 0);
    }
}

void SummaryCaseTimes(SummaryStep& s) {
    SelectSheet(s.r.output, 5);
    s.shapeCaseTable({2, 3, 9, 10, 17, 18, 25, 26});
    s.load("pcct.xlsx");
    for (auto [from, to] : {std::pair{3, 4}, std::pair{4, 5}}) {
        s.unit(from, 3, s.n(), to, 4);
        s.numbers(to, 4, s.n(), 0);
    }
    s.text(5, 3, s.n(), 6, 4);
    s.text(6, 3, s.n(), 7, 4);
    // Its average row: the two unit columns only, not normalised.
    s.unit(3, s.N() + 3, 1, 4, s.n() + 4);
    s.unit(4, s.N() + 3, 1, 5, s.n() + 4);
    s.load("pcpt.xlsx");
    CaseTimeColumns(s, {{3, 11}, {4, 12}, {5, 13}, {6, 14}, {7, 15}});
    s.load("pctt.xlsx");
    CaseTimeColumns(s, {{3, 19}, {4, 20}, {5, 21}, {6, 22}, {7, 23}});
    s.load("pclt.xlsx");
    CaseTimeColumns(s, {{3, 27}, {4, 28}});
}

// A cost table two columns wide whose rows are shaped in those columns only.
void ShapeCostTable(SummaryStep& s, int32_t length, int32_t c1, int32_t c2, bool tableA) {
    Workbook& out = s.r.output;
    if (tableA && length == 0) {
        // An empty list keeps one empty row: without both rows the sums over the list had nothing
        // left to refer to and showed SUM(#REF!), and every total built on them #VALUE!.
        out.deleteCells(5, c1, 5, c2, 2);
        out.setEntry(4, c1, "");
        out.setEntry(4, c2, "");
    } else if ((tableA && (length == 1 || length < 0)) || (!tableA && length < 2)) {
        out.deleteCells(5, c1, 5, c2, 2);
    } else if (length > 2) {
        out.insertCells(5, c1, length + 2, c2, 2);
        s.fill(c1, 4, length - 1);
        s.fill(c2, 4, length - 1);
    }
}

void SummaryProcessCosts(SummaryStep& s) {
    SelectSheet(s.r.output, 6);
    s.load("procinf.xlsx");
    s.money(3, 4, 3);
    s.money(6, 4, 3);

    int32_t la = s.last(5) - 5;
    ShapeCostTable(s, la, 8, 9, true);
    // The lines below an empty list start under its empty row.
    const int32_t a = la == 0 ? 5 : 4;
    s.text(4, 3, la, 8, 4);
    s.text(5, 3, la + 3, 9, a);
    s.money(9, 4, la);
    s.money(9, la + a, 1);
    s.money(9, la + a + 2, 1);
    s.numbers(9, a, la + 3, 1);

    int32_t lb = s.last(8) - 3;
    ShapeCostTable(s, lb, 11, 12, false);
    s.text(7, 3, lb, 11, 4);
    s.text(8, 3, lb + 1, 12, 4);
    s.money(12, 4, lb + 1);
    s.money(12, lb + 5, 1);
    s.money(15, 4, 3);
    s.numbers(12, 4, lb + 1, 1);

    int32_t lc = s.last(14) - 3;
    ShapeCostTable(s, lc, 17, 18, false);
    s.text(13, 3, lc, 17, 4);
    s.code(14, 3, lc + 1, 18, 4);
    s.money(18, 4, lc + 1);
    s.money(18, lc + 5, 1);
    s.numbers(18, 4, lc + 1, 1);

    int32_t ld = s.last(17) - 3;
    ShapeCostTable(s, ld, 20, 21, false);
    s.text(16, 3, ld, 20, 4);
    s.code(17, 3, ld + 1, 21, 4);
    s.money(21, 4, ld + 1);
    s.money(21, ld + 5, 1);
    s.numbers(21, 4, ld + 1, 1);
}

void SummaryCaseCosts(SummaryStep& s) {
    SelectSheet(s.r.output, 7);
    s.shapeCaseTable({2, 3, 5, 6});
    s.load("pctc.xlsx");
    s.text(3, 3, s.n(), 4, 4);
    s.money(4, 4, s.n() + 1);
    s.numbers(4, 4, s.n(), 1);
    s.text(3, s.N() + 3, 1, 4, s.n() + 4);
    s.money(4, s.n() + 4, 1);
    s.money(5, 4, s.n() + 1);
    s.money(6, 4, s.n() + 1);
    s.numbers(4, s.n() + 4, 1, 1);
}

void SummaryClassifications(SummaryStep& s) {
    SelectSheet(s.r.output, 8);
    // An empty list keeps one empty row, as the first cost list does: with both of its rows gone
    // the total row went too, and the sums and counts above showed #REF!.
    s.load("bpc4.xlsx");
    int32_t k1 = s.last(1) - 3;
    const int32_t rows1 = std::max(k1, 1);
    s.resize(12, rows1 - 2);
    s.money(4, 4, 4);
    s.text(1, 3, k1, 2, 11);
    s.unit(2, 3, k1, 3, 11);
    s.text(3, 3, k1, 4, 11);
    s.money(4, 11, rows1 + 1);
    s.numbers(4, 11, k1, 1);

    s.load("bpc5.xlsx");
    int32_t k2 = s.last(1) - 3;
    const int32_t rows2 = std::max(k2, 1);
    s.resize(rows1 + 16, rows2 - 2);
    int32_t start = rows1 + 15;
    s.text(1, 3, k2, 2, start);
    s.unit(2, 3, k2, 3, start);
    s.text(3, 3, k2, 4, start);
    s.money(4, start, rows2 + 1);
    s.money(8, 4, 3);
    s.money(12, 4, 4);
    s.numbers(4, start, k2, 1);
}

void SummaryCaseClassifications(SummaryStep& s) {
    SelectSheet(s.r.output, 9);
    s.shapeCaseTable({2, 3, 8, 9, 13, 14, 19, 20, 25, 26, 30, 31});
    struct TimeSheet {
        const char* name;
        std::initializer_list<std::pair<int32_t, int32_t>> columns;
    };
    const TimeSheet timeSheets[] = {
        {"pcvact.xlsx", {{3, 4}, {4, 5}, {5, 6}}},
        {"pcqcct.xlsx", {{3, 10}, {4, 11}}},
        {"pcact.xlsx", {{3, 15}, {4, 16}, {5, 17}}},
    };
    for (const TimeSheet& sheet : timeSheets) {
        s.load(sheet.name);
        CaseTimeColumns(s, sheet.columns);
    }
    struct CostSheet {
        const char* name;
        std::initializer_list<std::pair<int32_t, int32_t>> columns;
        int32_t caseNumbersExtra;  // "pcvacc" normalises n rows, the other two n + 1
    };
    const CostSheet costSheets[] = {
        {"pcvacc.xlsx", {{3, 21}, {4, 22}, {5, 23}}, 0},
        {"pcqccc.xlsx", {{3, 27}, {4, 28}}, 1},
        {"pcacc.xlsx", {{3, 32}, {4, 33}, {5, 34}}, 1},
    };
    for (const CostSheet& sheet : costSheets) {
        s.load(sheet.name);
        for (auto [from, to] : sheet.columns) s.text(from, 3, s.n(), to, 4);
        for (auto column : sheet.columns) s.money(column.second, 4, s.n() + 1);
        for (auto column : sheet.columns) s.numbers(column.second, 4, s.n() + sheet.caseNumbersExtra, 1);
        for (auto [from, to] : sheet.columns) s.text(from, s.N() + 3, 1, to, s.n() + 4);
        for (auto column : sheet.columns) s.numbers(column.second, s.n() + 4, 1, 1);
    }
}

void SummaryCaseIndices(SummaryStep& s) {
    SelectSheet(s.r.output, 11);
    s.shapeCaseTable({2, 3, 6, 7, 10, 11, 14, 15, 18, 19, 22, 23});
    const std::pair<const char*, int32_t> sheets[] = {{"pciti.xlsx", 4}, {"pcci.xlsx", 8},  {"pcli.xlsx", 12},
                                                      {"pcedi.xlsx", 16}, {"pcrvi.xlsx", 20}, {"pcai.xlsx", 24}};
    for (auto [name, column] : sheets) {
        s.load(name);
        s.scaled(3, 3, s.n(), column, 4);
        s.scaled(3, s.N() + 3, 1, column, s.n() + 4);
        s.numbers(column, 4, s.n(), 2);
        s.numbers(column, s.n() + 4, 1, 2);
    }
}

void SummaryResources(SummaryStep& s) {
    SelectSheet(s.r.output, 12);
    s.load("procinf.xlsx");
    int32_t k = s.last(25) - 3;
    if (k <= 0) {
        s.resize(4, -2);
        // The total row took the template rows' place: its sums over them would show #REF!.
        Workbook& out = s.r.output;
        for (int32_t c = 3; c <= std::max(10, out.lastColumn()); ++c) {
            if (c <= 10 || out.entry(4, c).rfind('=', 0) == 0) out.setEntry(4, c, "0");
        }
        return;
    }
    s.resize(5, k - 2);
    for (int32_t c = 6; c <= 11; ++c) s.fill(c, 4, k - 1);
    s.text(25, 3, k, 2, 4);
    s.unit(26, 3, k, 3, 4);
    s.numbers(3, 4, k, 0);
    s.text(27, 3, k, 4, 4);
    s.money(4, 4, k + 1);
    s.numbers(4, 4, k, 1);
    s.text(30, 3, k, 5, 4);
    s.numbers(5, 4, k, 0);
    s.scaled(31, 3, k, 6, 4);
    s.numbers(6, 4, k, 1);
    s.text(32, 3, k, 8, 4);
    s.numbers(8, 4, k, 0);
}

void SummaryFunctions(SummaryStep& s) {
    SelectSheet(s.r.output, 13);
    s.load("bpfa.xlsx");
    int32_t k = s.last(1) - 3;
    if (k <= 0) {
        s.resize(4, -2);
        s.r.output.setEntry(4, 3, "0");
        s.r.output.setEntry(4, 4, "0");
        return;
    }
    s.resize(5, k - 2);
    s.text(1, 3, k, 2, 4);
    s.unit(2, 3, k, 3, 4);
    s.numbers(3, 4, k, 0);
    s.text(3, 3, k, 4, 4);
    s.money(4, 4, k + 1);
    s.numbers(4, 4, k, 1);
}

void SummaryGeneralInfo(SummaryStep& s) {
    ProcessingReports& r = s.r;
    SelectSheet(r.output, 14);
    char letter = r.unitLetter;
    if (letter != 0 && !(letter >= 'a' && letter <= 'z')) letter = static_cast<char>(letter + 32);
    const char* unitName = "Days";
    const char* factor = "8";
    if (letter == 'h') {
        unitName = "Hours";
        factor = "1";
    } else if (letter == 'm') {
        unitName = "Minutes";
        factor = "0.0166";
    } else if (letter == 'w') {
        unitName = "Weeks";
        factor = "40";
    }
    s.load("procinf.xlsx");
    // The number of processes stands second of the three rows below the dedicated indirect costs;
    // without them the row above the last filled one is the list's heading, and there is no count.
    const int32_t processesRow = s.last(5) - 1;
    r.output.setEntry(5, 2, processesRow >= 3 ? r.source.text(processesRow, 5) : "0");
    s.load("bpbcs.xlsx");
    s.text(1, 3, 1, 2, 4);
    s.numbers(2, 5, 1, 0);
    s.money(2, 13, 3);
    r.output.setEntry(16, 2, unitName);
    r.output.setEntry(17, 2, factor);
}

}  // namespace

int32_t FillSummaryWorkbook(ProcessingReports& r, const std::string& folder) {
    SummaryStep s{r, folder};
    ShowProgress(r, 0);
    ShowStep(r, "Processing : Summary");
    if (SummaryOverview(s) == 13) return 13;
    ShowProgress(r, 5);
    struct Step {
        const char* text;
        void (*run)(SummaryStep&);
        int32_t progress;
    };
    static const Step steps[] = {
        {"Processing : Summary - Process Cases", SummaryProcessCases, 12},
        {"Processing : Summary - Condition Probabilities", SummaryConditionProbabilities, 18},
        {"Processing : Summary - Activity Statistics", SummaryActivityStatistics, 24},
        {"Processing : Summary - Case by case Times", SummaryCaseTimes, 28},
        {"Processing : Summary - Process Costs", SummaryProcessCosts, 34},
        {"Processing : Summary - Case by case Costs", SummaryCaseCosts, 40},
        {"Processing : Summary - Classifiations", SummaryClassifications, 50},
        {"Processing : Summary - Case by case Classifiations", SummaryCaseClassifications, 60},
        {"Processing : Summary - Case by case Indices", SummaryCaseIndices, 70},
        {"Processing : Summary - Resources", SummaryResources, 75},
        {"Processing : Summary - Functions", SummaryFunctions, 80},
        {"Processing : Summary - General Info", SummaryGeneralInfo, 85},
    };
    for (const Step& step : steps) {
        ShowStep(r, step.text);
        step.run(s);
        ShowProgress(r, step.progress);
    }
    SelectSheet(r.output, 1);
    CopyColumnAnyBook(r, r.output, 1, 1, 1, r.output, 1, 1);
    ShowProgress(r, 90);
    ShowProgress(r, 100);
    return 0;
}
