#include "libs/comparo/comparo.h"
#include "libs/comparo/fixture/report_folder.h"
#include "libs/comparo/font_list.h"
#include "libs/comparo/reports_run.h"

#include "platform/formgrid/workbook.h"
#include "platform/testing/beside_program.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/workbook_check.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/window.h"
#include "zip_parts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

int32_t DollarCurrency(int32_t, char* sign) {
    std::strcpy(sign, " $ ");
    return 0x0409;
}
int32_t EuroCurrency(int32_t, char* sign) {
    std::strcpy(sign, "EUR");
    return 0x0407;
}
int32_t NoCurrency(int32_t, char*) { return 0; }

class ComparoTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        SetCurrencySignSource(DollarCurrency);
        ClearFontList();
    }
    void TearDown() override {
        SetCurrencySignSource(nullptr);
        SetSystemLocaleForTests(0);
        PlatformTest::TearDown();
    }

    // Runs an export with its progress dialog painted once, then closed by the Close button (or
    // with Esc when the run hid it); the step text at the end is kept.
    int32_t RunPainted(const std::function<int32_t()>& run) {
        presenter_->onDialog("#1003", [this](HWND dialog) {
            SendMessageA(dialog, WM_PAINT, 0, 0);
            char text[200] = {};
            GetDlgItemTextA(dialog, 1004, text, sizeof text);
            stepText_ = text;
            closeShown_ = IsWindowVisible(GetDlgItem(dialog, 1)) != FALSE;
            EndDialog(dialog, closeShown_ ? IDOK : IDCANCEL);
        });
        return run();
    }

    std::string folder(const std::string& name, const ReportFolderSpec& spec) {
        const std::string path = temp_.file(name);
        std::filesystem::create_directories(path);
        EXPECT_TRUE(WriteReportFolder(path, spec));
        return path;
    }

    TempFolder temp_;
    std::string stepText_;
    bool closeShown_ = false;
};

Workbook ReadBack(const std::string& path) {
    Workbook book;
    EXPECT_EQ(book.read(path), 0) << path;
    return book;
}

// ---- Cell operations ----

TEST_F(ComparoTest, ShiftFormulaRowsMovesReferencesOnly) {
    struct Case {
        const char* formula;
        int32_t delta;
        const char* shifted;
    };
    const Case cases[] = {
        {"=SUM(B4:B9)", 3, "=SUM(B7:B12)"},
        {"=B4*C4/$D$2", 1, "=B5*C5/$D$2"},
        {"=B$4+$B$4", 5, "=B$4+$B$4"},
        {"='Sheet 1'!A1", 1, "='Sheet 1'!A2"},
        {"=LOG10(B4)", 1, "=LOG10(B5)"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShiftFormulaRows(c.formula, c.delta), c.shifted) << c.formula;
}

TEST_F(ComparoTest, FillDownFormulaWritesShiftedCopiesThatCompute) {
    Workbook book;
    book.setEntry(2, 4, "2");
    for (int r = 4; r <= 6; ++r) {
        book.setEntry(r, 2, std::to_string(r));
        book.setEntry(r, 3, "10");
    }
    book.setEntry(4, 5, "=B4*C4/$D$2");
    FillDownFormula(book, 5, 4, 2);
    EXPECT_EQ(book.entry(5, 5), "=B5*C5/$D$2");
    EXPECT_EQ(book.entry(6, 5), "=B6*C6/$D$2");
    EXPECT_EQ(book.text(6, 5), "30");
}

TEST_F(ComparoTest, ListLengthsAndTableRows) {
    Workbook book;
    for (int r = 3; r <= 250; ++r) book.setEntry(r, 2, "x");
    EXPECT_EQ(FindLastFilledRow(book, 2, 3), 250);
    EXPECT_EQ(FindLastFilledRow(book, 5, 3), 3);  // nothing below the start

    Workbook list;
    for (int r = 11; r <= 14; ++r) list.setEntry(r, 3, std::to_string(r));
    EXPECT_EQ(CountFilledRows(list, 3, 11), 5);
    EXPECT_EQ(CountFilledRows(list, 3, 10), 0);

    ResizeTableRows(list, 12, 0);
    EXPECT_EQ(list.text(12, 3), "12");
    ResizeTableRows(list, 12, -1);
    EXPECT_EQ(list.text(12, 3), "13");
    EXPECT_EQ(list.text(13, 3), "14");
    EXPECT_EQ(list.lastRow(), 13);
    ResizeTableRows(list, 12, 2);
    EXPECT_EQ(list.text(12, 3), "");
    EXPECT_EQ(list.text(14, 3), "13");
}

TEST_F(ComparoTest, ColumnCopiesStripUnitsAndCodesAndScale) {
    ProcessingReports r;
    const char* texts[] = {"12.5h", "", "USD12.00", "12.00USD", "7", "45"};
    for (int i = 0; i < 6; ++i) r.source.setEntry(3 + i, 1, texts[i]);
    r.output.setEntry(5, 2, "old");
    CopyColumnStripUnit(r, 1, 3, 2, 2, 4);
    EXPECT_EQ(r.output.text(4, 2), "12.5");
    EXPECT_EQ(r.output.number(4, 2), 12.5);
    EXPECT_EQ(r.output.text(5, 2), "");  // an empty value clears the target
    EXPECT_EQ(r.unitLetter, 'h');
    EXPECT_EQ(r.lastCopiedText, "12.5h");

    CopyColumnStripCode(r, 1, 5, 3, 3, 4);
    EXPECT_EQ(r.output.text(4, 3), "12.00");
    EXPECT_EQ(r.output.text(5, 3), "12.00");
    EXPECT_EQ(r.output.text(6, 3), "7");

    r.output.setEntry(5, 4, "kept");
    CopyColumnScaled(r, 1, 8, 1, 4, 4, 100);
    CopyColumnScaled(r, 1, 4, 1, 4, 5, 100);  // an empty source leaves the target
    EXPECT_EQ(r.output.text(4, 4), "0.450000");
    EXPECT_EQ(r.output.text(5, 4), "kept");

    SetSystemLocaleForTests(0x0407);
    CopyColumnScaled(r, 1, 8, 1, 4, 6, 100);
    EXPECT_EQ(r.output.text(6, 4), "0,450000");
    EXPECT_DOUBLE_EQ(r.output.number(6, 4), 0.45);  // still a number to the workbook
}

// The result workbooks write their times as plain numbers: only a trailing letter is a unit to take
// off, a last digit belongs to the value (0.46 had become 0.4, 0.04 had become 0.0).
TEST_F(ComparoTest, ColumnCopyStripUnit_KeepsAPlainNumberWhole) {
    struct Case {
        const char* source;
        const char* copied;
        char unit;
    };
    const Case cases[] = {
        {"0.46", "0.46", 0},
        {"0.04", "0.04", 0},
        {"3", "3", 0},
        {"0.46d", "0.46", 'd'},
        {"2.5W", "2.5", 'W'},
    };
    for (const Case& c : cases) {
        ProcessingReports r;
        r.source.setEntry(3, 1, c.source);
        CopyColumnStripUnit(r, 1, 3, 1, 2, 4);
        EXPECT_EQ(r.output.text(4, 2), c.copied) << c.source;
        EXPECT_EQ(r.unitLetter, c.unit) << c.source;
    }
}

TEST_F(ComparoTest, AddColumnNumbersAddsToWhatTheTargetHolds) {
    ProcessingReports r;
    r.second.setEntry(4, 3, "2.5");
    r.second.setEntry(5, 3, "1");
    r.output.setEntry(4, 4, "10");
    AddColumnNumbers(r, r.second, 3, 4, 2, r.output, 4, 4);
    EXPECT_EQ(r.output.text(4, 4), "12.500000");
    EXPECT_EQ(r.output.text(5, 4), "1.000000");
}

// ---- Localised numbers and the currency format ----

TEST_F(ComparoTest, CurrencyFormatsOfLocales) {
    struct Case {
        LCID locale;
        const char* sign;
        const char* format;
    };
    const Case cases[] = {
        // 2 digits, IMONLZERO 0, ICURRENCY 0, INEGCURR 0, grouping 3;0.
        {0x0409, "$", "\"$\"#,##0.0#;(\"$\"#,##0.0#)"},
        // IMONLZERO 1, ICURRENCY 3, INEGCURR 8.
        {0x0407, "EUR", "#,##0.00 \"EUR\";-#,##0.00 \"EUR\""},
        // ICURRENCY 2, INEGCURR 2: the minus between the sign and the digits.
        {0x0807, "SFr.", "\"SFr.\" #,##0.00;\"SFr.\"-#,##0.00"},
        // ICURRENCY 3, INEGCURR 15.
        {0x0C0C, "$", "#,##0.00 \"$\";(#,##0.00 \"$\")"},
    };
    for (const Case& c : cases) {
        std::string format;
        ASSERT_TRUE(BuildCurrencyFormat(c.locale, c.sign, &format)) << c.locale;
        EXPECT_EQ(format, c.format) << std::hex << c.locale;
    }
    std::string format = "unchanged";
    EXPECT_FALSE(BuildCurrencyFormat(0x7777, "$", &format));
    EXPECT_EQ(format, "unchanged");
}

TEST_F(ComparoTest, CurrencyFormatIsBuiltOnceAndEmptyWithoutALocale) {
    ProcessingReports r;
    ApplyCurrencyFormat(r, 3, 4, 2);
    EXPECT_EQ(r.output.format(5, 3), "\"$\"#,##0.0#;(\"$\"#,##0.0#)");
    EXPECT_EQ(r.formatLocale, 0x0409);
    SetCurrencySignSource(EuroCurrency);
    ApplyCurrencyFormat(r, 4, 4, 1);  // not seen within one run
    EXPECT_EQ(r.output.format(4, 4), "\"$\"#,##0.0#;(\"$\"#,##0.0#)");

    ProcessingReports none;
    SetCurrencySignSource(NoCurrency);
    ApplyCurrencyFormat(none, 3, 4, 1);
    EXPECT_FALSE(none.currencyFormatReady);
    EXPECT_EQ(none.output.format(4, 3), "");
}

TEST_F(ComparoTest, LocalNumbersReadAndWritten) {
    EXPECT_EQ(ParseLocalNumber(""), 0);
    EXPECT_EQ(ParseLocalNumber("1,234.5"), 1234.5);
    EXPECT_EQ(ParseLocalInteger("1,500"), 1500);
    SetSystemLocaleForTests(0x0407);  // ',' decimal, '.' grouping
    EXPECT_EQ(ParseLocalNumber("1.234,5"), 1234.5);
    EXPECT_EQ(PrintNumberText(2.5), "2,500000");

    ProcessingReports r;
    SetSystemLocaleForTests(0);
    r.output.setEntry(4, 2, "12.5");
    r.output.setEntry(6, 2, "n/a");
    NormaliseNumbers(r, 2, 4, 3, 2);  // mode 2 rewrites every cell
    EXPECT_EQ(r.output.text(4, 2), "12.500000");
    EXPECT_EQ(r.output.text(5, 2), "0.000000");
    r.output.setEntry(7, 3, "3.25");
    r.output.setEntry(8, 3, "n/a");
    NormaliseNumbers(r, 3, 7, 2, 0);
    EXPECT_EQ(r.output.text(7, 3), "3.250000");
    EXPECT_EQ(r.output.text(8, 3), "n/a");  // not a number: kept
    NormaliseNumbers(r, 3, 8, 1, 1);
    EXPECT_EQ(r.output.text(8, 3), "n/a");
}

// ---- Workbook files of a run ----

TEST_F(ComparoTest, OpenCacheIsKeyedByWorkbookAndPath) {
    Workbook book;
    book.setEntry(1, 1, "250 rows shown: NOT enough Memory for more");
    const std::string path = temp_.file("noted.xlsx");
    ASSERT_EQ(book.write(path), 0);

    ProcessingReports r;
    r.caseRowsCap = 3;
    LoadWorkbook(r, r.source, path);
    EXPECT_EQ(r.caseRows, 250);
    LoadWorkbook(r, r.second, path);  // the same path into another workbook is read
    EXPECT_EQ(r.second.text(1, 1), "250 rows shown: NOT enough Memory for more");
    EXPECT_EQ(ReadRowCountNote("not enough memory"), -1);
    EXPECT_EQ(ReadRowCountNote("120 cases"), -1);
}

// A results workbook that cannot be read is refused with its path and the cause: missing, no
// workbook, damaged (three sheets naming one part) or too large (200 sheets naming one part of 4 MB
// would inflate past 512 MB).
TEST_F(ComparoTest, ForeignOrTruncatedResultWorkbookIsRefusedNamingTheCause) {
    const std::string sheet = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row></sheetData></worksheet>";
    const std::string large = "<worksheet><sheetData>" + Repeated("<row r=\"1\"/>", 320000) + "</sheetData></worksheet>";
    temp_.write("foreign.xlsx", "PK\x03\x04 not really");
    temp_.write("damaged.xlsx", WorkbookBytes(std::vector<std::string>(3, "worksheets/sheet1.xml"), {{"xl/worksheets/sheet1.xml", sheet}}));
    temp_.write("large.xlsx", WorkbookBytes(std::vector<std::string>(200, "worksheets/sheet1.xml"), {{"xl/worksheets/sheet1.xml", large}}));
    const struct {
        const char* file;
        const char* cause;
    } cases[] = {
        {"missing.xlsx", " cannot be read"},
        {"foreign.xlsx", " is not a workbook"},
        {"damaged.xlsx", " is damaged"},
        {"large.xlsx", " is too large to read"},
    };
    for (const auto& c : cases) {
        ProcessingReports r;
        const std::string path = temp_.file(c.file);
        try {
            LoadWorkbook(r, r.source, path);
            ADD_FAILURE() << c.file << " was read";
        } catch (const ReportRunFailure& failure) {
            EXPECT_EQ(failure.what(), path + c.cause);
        }
        EXPECT_FALSE(r.fileLoaded) << c.file;
    }
}

// ---- The summary run ----

TEST_F(ComparoTest, SummaryOfASmallProcess) {
    ReportFolderSpec spec;
    const std::string reports = folder("reports", spec);
    const std::string output = temp_.file("out/summary.xlsx");  // its folder is made
    ASSERT_EQ(RunPainted([&] { return RunSummary(reports.c_str(), output.c_str()); }), 0);
    EXPECT_EQ(stepText_, "Processing is Done.. ");
    EXPECT_TRUE(closeShown_);
    EXPECT_TRUE(presenter_->boxes().empty());

    Workbook book = ReadBack(output);
    ASSERT_EQ(book.sheetCount(), 15);
    book.setCurrentSheet(1);
    EXPECT_EQ(book.text(4, 9), "3");
    book.setCurrentSheet(2);  // sheet 1: rows 4 to 6 for the three cases, the average at row 7
    for (int r = 4; r <= 6; ++r) EXPECT_EQ(book.text(r, 2), std::to_string(r - 3)) << r;
    EXPECT_EQ(book.entry(6, 3), "=D6*100");
    EXPECT_EQ(book.text(7, 1), "Total");
    EXPECT_EQ(book.entry(7, 3), "=D7*100");
    EXPECT_EQ(book.text(4, 4), "0.3433");  // pcs.xlsx gives 34.33 % for case 1
    // Sheet 4 is computed from the case times' average row, wherever it moved.
    book.setCurrentSheet(6);
    const double averageCycle = book.number(7, 4);
    EXPECT_NE(averageCycle, 0);
    book.setCurrentSheet(5);
    EXPECT_EQ(book.entry(4, 3), "='Case Times'!D7");
    EXPECT_EQ(book.number(4, 3), averageCycle);
    EXPECT_EQ(book.sheets()[4].rows.at(4).at(3).number, averageCycle);  // the file holds the value
    // Sheet 10 likewise from the case indices.
    book.setCurrentSheet(12);
    const double averageIndex = book.number(7, 4);
    book.setCurrentSheet(11);
    EXPECT_NE(averageIndex, 0);
    EXPECT_EQ(book.number(3, 3), averageIndex);
    // Resources and functions with their totals; the unit of the times.
    book.setCurrentSheet(13);
    EXPECT_EQ(book.text(4, 2), "Clerk");
    EXPECT_EQ(book.text(5, 2), "Manager");
    EXPECT_EQ(book.text(6, 2), "Total");
    EXPECT_EQ(book.format(4, 4), "\"$\"#,##0.0#;(\"$\"#,##0.0#)");
    book.setCurrentSheet(15);
    EXPECT_EQ(book.text(4, 2), "Order handling");
    EXPECT_EQ(book.text(16, 2), "Hours");
    EXPECT_EQ(book.text(17, 2), "1");
}

// A decision of 70 and 30 %: the cases report ends in the cases' total, labelled "Total" with their
// shares summed to 100; the summary's table ends in that total, not in a mean of the two percentages.
TEST_F(ComparoTest, SummaryProcessCases_EndsInTheCasesTotal) {
    ReportFolderSpec spec;
    spec.processCases = 2;
    const std::string reports = folder("reports", spec);
    {
        Workbook pcs;
        const std::pair<const char*, const char*> rows[] = {{"Case 1", "70"}, {"Case 2", "30"}, {"Total", "100"}};
        for (int32_t i = 0; i < 3; ++i) {
            pcs.setEntry(3 + i, 1, rows[i].first);
            pcs.setEntry(3 + i, 2, rows[i].second);
        }
        ASSERT_EQ(pcs.write(reports + "/pcs.xlsx"), 0);
    }
    const std::string output = temp_.file("summary.xlsx");
    ASSERT_EQ(RunPainted([&] { return RunSummary(reports.c_str(), output.c_str()); }), 0);
    Workbook book = ReadBack(output);
    book.setCurrentSheet(2);
    struct Row {
        int32_t row;
        const char* label;
        const char* name;
        double percent;
        double share;
    } const expected[] = {{4, "", "Case 1", 70, 0.7}, {5, "", "Case 2", 30, 0.3}, {6, "Total", "", 100, 1}};
    for (const Row& e : expected) {
        SCOPED_TRACE(e.row);
        EXPECT_EQ(book.text(e.row, 1), e.label);
        EXPECT_EQ(book.text(e.row, 2), e.name);
        EXPECT_DOUBLE_EQ(book.number(e.row, 3), e.percent);
        EXPECT_DOUBLE_EQ(book.number(e.row, 4), e.share);
    }
}

// The resources sheet of two resources: each usage figure lands under its heading (the percent
// used as a fraction under "Utilisation", the hours a year under "Available") and the sheet's
// formulas work on them.
TEST_F(ComparoTest, SummaryResources_TwoResourcesFiguresByValue) {
    ReportFolderSpec spec;  // Clerk and Manager: time 8 and 16 h, cost 40 and 80, units 1 and 2,
                            // percent used 53 and 54, hours a year 1603 and 1604
    const std::string reports = folder("reports", spec);
    const std::string output = temp_.file("summary resources.xlsx");
    ASSERT_EQ(RunPainted([&] { return RunSummary(reports.c_str(), output.c_str()); }), 0);
    Workbook book = ReadBack(output);
    book.setCurrentSheet(13);
    struct Row {
        int32_t row;
        const char* name;
        double time, cost, number, utilisation, idleCost, available, totalTime, totalCost, spare;
    };
    const Row rows[] = {
        {4, "Clerk", 8, 40, 1, 0.53, 40 * 0.53, 1603, 8, 40 + 40 * 0.53, 1603 - 8},
        {5, "Manager", 16, 80, 2, 0.54, 80 * 0.54, 1604, 32, 80 + 80 * 0.54, 1604 - 16},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(book.text(r.row, 2), r.name);
        const double expected[] = {r.time, r.cost, r.number, r.utilisation, r.idleCost, r.available, r.totalTime, r.totalCost, r.spare};
        for (int32_t c = 3; c <= 11; ++c) EXPECT_NEAR(book.number(r.row, c), expected[c - 3], 1e-6) << "column " << c;
    }
}

// Small processes as a new user first simulates them (one case, one resource, one function, short
// cost lists): no cell of the summary holds or shows an error.
TEST_F(ComparoTest, SummaryOfSmallProcesses_HoldsNoBrokenFormula) {
    struct Case {
        const char* name;
        int32_t cases;
        int32_t costEntries;
        size_t resources;
        size_t functions;
        size_t classes;
        bool costTotals = true;
        const char* kept = nullptr;  // the name the workbook is kept under for the other readers
    };
    const Case cases[] = {
        {"one case, one of each", 1, 1, 1, 1, 1},
        {"two cases, no cost entries", 2, 0, 1, 1, 1},
        {"three cases, one cost entry", 3, 1, 2, 2, 2},
        {"one case, two of each", 1, 2, 2, 2, 2},
        {"five cases, three cost entries", 5, 3, 3, 3, 3},
        {"one case, no classification values", 1, 1, 1, 1, 0},
        {"two cases, nothing classified and no cost entries", 2, 0, 1, 0, 0},
        {"two cases, no resources", 2, 1, 0, 1, 1, true, "comparo_summary_no_resources"},
        {"two cases, no dedicated indirect cost rows", 2, 0, 1, 1, 1, false, "comparo_summary_no_cost_rows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportFolderSpec spec;
        spec.processCases = c.cases;
        spec.costEntries = c.costEntries;
        spec.costTotals = c.costTotals;
        spec.resources = {"Clerk", "Manager", "Driver"};
        spec.resources.resize(c.resources);
        spec.functions = {"Sales", "Billing", "Depot"};
        spec.functions.resize(c.functions);
        spec.classification4 = {"Value added", "Control", "Rework"};
        spec.classification4.resize(c.classes);
        spec.classification5 = {"Workflow", "Waiting", "Moving"};
        spec.classification5.resize(c.classes);
        const std::string reports = folder(std::string("reports ") + std::to_string(&c - cases), spec);
        const std::string output = temp_.file("summary " + std::to_string(&c - cases) + ".xlsx");
        ASSERT_EQ(RunPainted([&] { return RunSummary(reports.c_str(), output.c_str()); }), 0);
        Workbook book = ReadBack(output);
        book.setCurrentSheet(7);
        ASSERT_EQ(book.sheetName(7), "Process Costs");
        if (c.costEntries > 0) {
            EXPECT_GT(book.number(4, 3), 0) << "the costs of the first list";
        }
        // "Number of processes" is a number, whatever the process information's cost lists hold.
        ASSERT_EQ(book.sheetName(15), "General Info");
        EXPECT_TRUE(book.sheets()[14].rows.at(5).at(2).isNumber) << book.sheets()[14].rows.at(5).at(2).entry;
        // Another reader computes the formulas again, with the same values.
        if (c.kept) {
            EXPECT_TRUE(KeepWorkbookForCheck(output, c.kept,
                                             {{"'General Info'!A5", 's', "Number of processes"},
                                              {"'General Info'!B6", 'f', "=B5*B17"}}));
        }
        for (int s = 1; s <= book.sheetCount(); ++s) {
            book.setCurrentSheet(s);
            for (int r = 1; r <= book.lastRow(); ++r)
                for (int col = 1; col <= book.lastColumn(); ++col) {
                    const std::string entry = book.entry(r, col), text = book.text(r, col);
                    EXPECT_TRUE(entry.find("#REF!") == std::string::npos && text.find('#') == std::string::npos)
                        << book.sheetName(s) << " row " << r << " column " << col << ": " << entry << " shows " << text;
                }
        }
    }
}

// The overview sheet as the analysis program shows it: start and end stay the dates that the
// export wrote (numbers in a date format), and the process's cost figures stand beside them.
TEST_F(ComparoTest, SummaryOverview_ShowsItsDatesAsDatesAndTheCostFigures) {
    ReportFolderSpec spec;
    const std::string reports = folder("reports", spec);
    Workbook overview;
    ASSERT_EQ(overview.read(reports + "/bpbcs.xlsx"), 0);
    overview.setEntry(3, 2, "46372.83125");  // 12/16/2026 19:57, as the export writes a date
    overview.setFormat(3, 2, "mm/dd/yyyy hh:mm");
    overview.setEntry(3, 3, "46377.5");
    overview.setFormat(3, 3, "mm/dd/yyyy hh:mm");
    ASSERT_EQ(overview.write(reports + "/bpbcs.xlsx"), 0);
    const std::string output = temp_.file("summary.xlsx");
    ASSERT_EQ(RunPainted([&] { return RunSummary(reports.c_str(), output.c_str()); }), 0);

    Workbook book = ReadBack(output);
    book.setCurrentSheet(8);
    const double averageCaseCost = book.number(7, 4);  // the case costs' average row, three cases
    ASSERT_NE(averageCaseCost, 0);
    book.setCurrentSheet(7);
    const double processCosts = book.number(4, 15);
    book.setCurrentSheet(1);
    EXPECT_DOUBLE_EQ(book.number(4, 7), 46372.83125);
    EXPECT_EQ(book.format(4, 7), "mm/dd/yyyy hh:mm");
    EXPECT_DOUBLE_EQ(book.number(4, 8), 46377.5);
    EXPECT_EQ(book.format(4, 8), "mm/dd/yyyy hh:mm");
    EXPECT_EQ(book.text(3, 10), "Average Case Cost");
    EXPECT_DOUBLE_EQ(book.number(4, 10), averageCaseCost);
    EXPECT_EQ(book.text(3, 11), "Process Costs");
    EXPECT_DOUBLE_EQ(book.number(4, 11), processCosts);
    EXPECT_EQ(book.format(4, 10), "\"$\"#,##0.0#;(\"$\"#,##0.0#)");
    EXPECT_EQ(book.format(4, 11), "\"$\"#,##0.0#;(\"$\"#,##0.0#)");
    // Another reader takes them as dates and formulas as well.
    EXPECT_TRUE(KeepWorkbookForCheck(output, "comparo_summary_overview",
                                     {{"Summary!G4", 'd', "2026-12-16 19:57:00"},
                                      {"Summary!H4", 'd', "2026-12-21 12:00:00"},
                                      {"Summary!J4", 'f', "='Case Costs'!D7"},
                                      {"Summary!K4", 'f', "='Process Costs'!O4"}}));
}

TEST_F(ComparoTest, SummaryWithoutProcessCasesWritesTheOverviewOnly) {
    ReportFolderSpec spec;
    spec.processCases = 0;
    const std::string reports = folder("reports", spec);
    const std::string output = temp_.file("summary.xlsx");
    EXPECT_EQ(RunPainted([&] { return RunSummary(reports.c_str(), output.c_str()); }), 13);
    Workbook book = ReadBack(output);
    book.setCurrentSheet(1);
    EXPECT_EQ(book.text(4, 7), "01/02/2026");
    EXPECT_EQ(book.text(4, 9), "0");
    book.setCurrentSheet(2);
    EXPECT_EQ(book.text(4, 2), "");  // nothing past the overview
    EXPECT_EQ(book.text(6, 1), "Total");
}

TEST_F(ComparoTest, OutputWithoutAFolderIsRefused) {
    ReportFolderSpec spec;
    const std::string reports = folder("reports", spec);
    EXPECT_EQ(RunPainted([&] { return RunSummary(reports.c_str(), "summary.xlsx"); }), 1);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Error Invalid path");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Norvik Velmora Kestrelle");
    EXPECT_EQ(presenter_->boxes()[0].style & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_FALSE(closeShown_);
    EXPECT_FALSE(std::filesystem::exists("summary.xlsx"));
}

TEST_F(ComparoTest, DamagedResultWorkbookStopsTheRunAndKeepsTheOutput) {
    ReportFolderSpec spec;
    const std::string reports = folder("reports", spec);
    {
        std::ofstream cut(reports + "/pcas.xlsx", std::ios::binary | std::ios::trunc);
        cut << "PK\x03\x04truncated";
    }
    temp_.write("summary.xlsx", "previous output");
    const std::string output = temp_.file("summary.xlsx");
    EXPECT_EQ(RunPainted([&] { return RunSummary(reports.c_str(), output.c_str()); }), 3);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    // The file is named by its path as the file system spells it.
    EXPECT_NE(presenter_->boxes()[0].text.find(reports + "/pcas.xlsx"), std::string::npos) << presenter_->boxes()[0].text;
    EXPECT_EQ(stepText_, "Processing : Summary - Activity Statistics");
    EXPECT_FALSE(closeShown_);
    EXPECT_EQ(temp_.read("summary.xlsx"), "previous output");
}

TEST_F(ComparoTest, ReadOnlyOutputIsWrittenAllTheSame) {
    ReportFolderSpec spec;
    const std::string reports = folder("reports", spec);
    temp_.write("summary.xlsx", "old");
    const std::string output = temp_.file("summary.xlsx");
    ::chmod(output.c_str(), 0444);
    EXPECT_EQ(RunPainted([&] { return RunSummary(reports.c_str(), output.c_str()); }), 0);
    EXPECT_NE(temp_.read("summary.xlsx"), "old");
}

// The output folder may be a received one, with links planted at the output's name and at the name
// the workbook was once written under beside it ("<output>.writing~"), to read-only files of the
// user's elsewhere: the summary and the comparison put their workbook in the link's place and leave
// the files the links lead to, and their modes, as they were.
TEST_F(ComparoTest, OutputIntoAFolderWithPlantedLinks_ChangesNoFileTheyLeadTo) {
    ReportFolderSpec spec;
    const std::string reports = folder("reports", spec);
    TempFolder received, elsewhere;
    for (const char* name : {"summary.xlsx", "compare.xlsx"}) {
        SCOPED_TRACE(name);
        const std::string output = received.file(name);
        elsewhere.write("mine.txt", "the user's own");
        elsewhere.write("other.txt", "another of the user's");
        ::chmod(elsewhere.file("mine.txt").c_str(), 0444);
        ::chmod(elsewhere.file("other.txt").c_str(), 0444);
        ASSERT_EQ(::symlink(elsewhere.file("mine.txt").c_str(), (output + ".writing~").c_str()), 0);
        ASSERT_EQ(::symlink(elsewhere.file("other.txt").c_str(), output.c_str()), 0);
        const bool summary = std::string(name) == "summary.xlsx";
        ASSERT_EQ(RunPainted([&] {
                      return summary ? RunSummary(reports.c_str(), output.c_str())
                                     : RunComparison(reports.c_str(), reports.c_str(), output.c_str());
                  }),
                  0);
        EXPECT_EQ(elsewhere.read("mine.txt"), "the user's own");
        EXPECT_EQ(elsewhere.read("other.txt"), "another of the user's");
        for (const char* file : {"mine.txt", "other.txt"}) {
            struct stat info {};
            ASSERT_EQ(::stat(elsewhere.file(file).c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0444u) << file;
            ::chmod(elsewhere.file(file).c_str(), 0644);
        }
        EXPECT_FALSE(std::filesystem::is_symlink(output));
        EXPECT_EQ(ReadBack(output).sheetCount(), summary ? 15 : 13);
    }
}

// ---- The comparison run ----

TEST_F(ComparoTest, ComparisonPutsProcessTwoBesideProcessOne) {
    ReportFolderSpec one;
    ReportFolderSpec two;
    two.scale = 2;
    const std::string first = folder("one", one);
    const std::string second = folder("two", two);
    const std::string output = temp_.file("compare.xlsx");
    ASSERT_EQ(RunPainted([&] { return RunComparison(first.c_str(), second.c_str(), output.c_str()); }), 0);
    EXPECT_EQ(stepText_, "Processing is Done.. ");

    Workbook book = ReadBack(output);
    ASSERT_EQ(book.sheetCount(), 13);
    book.setCurrentSheet(5);  // resources: three tables of two rows
    EXPECT_EQ(book.text(4, 2), "Clerk");
    EXPECT_EQ(book.text(5, 2), "Manager");
    EXPECT_DOUBLE_EQ(book.number(4, 3), 8);
    EXPECT_DOUBLE_EQ(book.number(4, 4), 16);
    EXPECT_DOUBLE_EQ(book.number(5, 4), 32);
    EXPECT_DOUBLE_EQ(book.number(4, 5), 8);  // the template's difference
    EXPECT_EQ(book.text(11, 2), "Clerk");
    EXPECT_DOUBLE_EQ(book.number(11, 3), 40);
    EXPECT_DOUBLE_EQ(book.number(11, 4), 80);
    book.setCurrentSheet(13);
    EXPECT_EQ(book.text(16, 2), "Hours");
    EXPECT_EQ(book.text(16, 3), "Hours");
    EXPECT_EQ(book.text(22, 2), "temp1~~~.xlsx");
    EXPECT_EQ(book.text(22, 3), "temp2~~~.xlsx");

    // The working summaries are in the per-user work folder, and a second run replaces them.
    const std::string work = SettingsFolder() + "/temp1~~~.xlsx";
    ASSERT_TRUE(std::filesystem::exists(work));
    EXPECT_FALSE(std::filesystem::exists(ProgramFolder() + "temp1~~~.xlsx"));
    Workbook firstSummary = ReadBack(work);
    firstSummary.setCurrentSheet(15);
    EXPECT_EQ(firstSummary.text(4, 2), "Order handling");
    ReportFolderSpec renamed;
    renamed.processName = "Returns";
    const std::string third = folder("three", renamed);
    ASSERT_EQ(RunPainted([&] { return RunComparison(third.c_str(), third.c_str(), output.c_str()); }), 0);
    for (const char* name : {"/temp1~~~.xlsx", "/temp2~~~.xlsx"}) {
        Workbook again = ReadBack(SettingsFolder() + name);
        again.setCurrentSheet(15);
        EXPECT_EQ(again.text(4, 2), "Returns") << name;
    }
}

TEST_F(ComparoTest, LongerListOfProcessTwoGrowsTheTable) {
    ReportFolderSpec one;
    ReportFolderSpec two;
    two.resources = {"Manager", "Clerk", "Driver"};
    const std::string first = folder("one", one);
    const std::string second = folder("two", two);
    const std::string output = temp_.file("compare.xlsx");
    ASSERT_EQ(RunPainted([&] { return RunComparison(first.c_str(), second.c_str(), output.c_str()); }), 0);
    Workbook book = ReadBack(output);
    book.setCurrentSheet(5);
    // Process 1's rows keep their values; process 2's match them by name, the new one grows the table.
    int clerk = 0, manager = 0, driver = 0;
    for (int r = 4; r <= 6; ++r) {
        if (book.text(r, 2) == "Clerk") clerk = r;
        if (book.text(r, 2) == "Manager") manager = r;
        if (book.text(r, 2) == "Driver") driver = r;
    }
    ASSERT_TRUE(clerk && manager && driver);
    EXPECT_DOUBLE_EQ(book.number(clerk, 3), 8);
    EXPECT_DOUBLE_EQ(book.number(clerk, 4), 16);   // process 2's Clerk is its second resource
    EXPECT_DOUBLE_EQ(book.number(manager, 3), 16);
    EXPECT_DOUBLE_EQ(book.number(manager, 4), 8);
    EXPECT_DOUBLE_EQ(book.number(driver, 3), 0);
    EXPECT_DOUBLE_EQ(book.number(driver, 4), 24);
    EXPECT_EQ(book.text(7, 2), "Total");
    EXPECT_DOUBLE_EQ(book.number(7, 4), 48);  // the total takes the new row in
    EXPECT_EQ(book.text(12, 2), "Clerk");     // the second table moved down by the new row
}

// A process without classification values beside one with them: the second classification's
// list is compared whole, below an empty first list.
TEST_F(ComparoTest, EmptyFirstClassification_TheSecondIsComparedWhole) {
    ReportFolderSpec one;
    one.classification4 = {};
    ReportFolderSpec two = one;
    two.scale = 2;
    const std::string first = folder("one", one);
    const std::string second = folder("two", two);
    const std::string output = temp_.file("compare.xlsx");
    ASSERT_EQ(RunPainted([&] { return RunComparison(first.c_str(), second.c_str(), output.c_str()); }), 0);
    Workbook book = ReadBack(output);
    book.setCurrentSheet(11);
    ASSERT_EQ(book.sheetName(11), "Classification 5");
    std::vector<std::string> labels;
    for (int r = 4; r <= book.lastRow() && book.text(r, 2) != "Total"; ++r) labels.push_back(book.text(r, 2));
    EXPECT_EQ(labels, (std::vector<std::string>{"Workflow", "Waiting"}));
}

// Lists of no entries or one: the tables keep their total rows, which take in the rows the second
// process adds, and the tables below stand where their rows put them.
TEST_F(ComparoTest, ShortListsKeepTheirTotalsWhenTheSecondProcessAddsRows) {
    using Names = std::vector<std::string>;
    struct Case {
        const char* name;
        Names one, two;
        Names rows;          // labels of the first table, then "Total"
        double totalOne, totalTwo;  // per unit of the sheet's values (resources 8, functions 4)
    };
    const Case cases[] = {
        {"none against one", {}, {"Clerk"}, {"Clerk", "Total"}, 0, 1},
        {"one against another one", {"Clerk"}, {"Driver"}, {"Clerk", "Driver", "Total"}, 1, 1},
        {"one against none", {"Clerk"}, {}, {"Clerk", "Total"}, 1, 0},
        {"none against none", {}, {}, {"Total"}, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportFolderSpec one;
        ReportFolderSpec two;
        one.resources = one.functions = c.one;
        two.resources = two.functions = c.two;
        const std::string tag = std::to_string(++n);
        const std::string first = folder("one" + tag, one);
        const std::string second = folder("two" + tag, two);
        const std::string output = temp_.file("compare" + tag + ".xlsx");
        ASSERT_EQ(RunPainted([&] { return RunComparison(first.c_str(), second.c_str(), output.c_str()); }), 0);
        Workbook book = ReadBack(output);
        for (auto [sheet, unit] : {std::pair{5, 8.0}, std::pair{6, 4.0}}) {
            book.setCurrentSheet(sheet);
            const int32_t total = 4 + static_cast<int32_t>(c.rows.size()) - 1;
            for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(book.text(4 + static_cast<int32_t>(i), 2), c.rows[i]) << sheet;
            EXPECT_DOUBLE_EQ(book.number(total, 3), c.totalOne * unit) << sheet;
            EXPECT_DOUBLE_EQ(book.number(total, 4), c.totalTwo * unit) << sheet;
            EXPECT_DOUBLE_EQ(book.number(total, 5), (c.totalTwo - c.totalOne) * unit) << sheet;
            // The second table starts five rows below the first one's total row.
            EXPECT_EQ(book.text(total + 5 + static_cast<int32_t>(c.rows.size()) - 1, 2), "Total") << sheet;
        }
    }
}

// Neither process has entries in a classification: its sheet keeps its headings, its totals show 0
// and its cost table stands below with its own heading row.
TEST_F(ComparoTest, ClassificationWithoutEntriesInEitherProcess_KeepsItsHeadingsAndTotals) {
    ReportFolderSpec one;
    one.classification4 = {};
    one.classification5 = {};
    ReportFolderSpec two = one;
    two.scale = 2;
    const std::string first = folder("one", one);
    const std::string second = folder("two", two);
    const std::string output = temp_.file("compare.xlsx");
    ASSERT_EQ(RunPainted([&] { return RunComparison(first.c_str(), second.c_str(), output.c_str()); }), 0);
    Workbook book = ReadBack(output);
    for (int32_t sheet : {10, 11}) {
        book.setCurrentSheet(sheet);
        SCOPED_TRACE(book.sheetName(sheet));
        // The time table: headings on row 3, its total straight below; the cost table's title, its
        // headings and its total follow three rows on.
        const struct {
            int32_t row, column;
            const char* text;
        } cells[] = {{3, 3, "Process 1"}, {3, 4, "Process 2"}, {3, 5, "Difference"}, {3, 6, "Together"},
                     {4, 2, "Total"},     {4, 3, "0"},         {4, 4, "0"},          {4, 5, "0"},
                     {4, 6, "0"},         {7, 3, "Cost"},      {8, 3, "Process 1"},  {8, 6, "Together"},
                     {9, 2, "Total"},     {9, 3, "0"},         {9, 6, "0"}};
        for (const auto& cell : cells) {
            EXPECT_EQ(book.text(cell.row, cell.column), cell.text) << "row " << cell.row << " column " << cell.column;
            EXPECT_EQ(book.entry(cell.row, cell.column).find("#REF!"), std::string::npos) << book.entry(cell.row, cell.column);
        }
    }
    EXPECT_TRUE(KeepWorkbookForCheck(output, "comparo_compare_no_classes",
                                     {{"'Classification 4'!C3", 's', "Process 1"},
                                      {"'Classification 4'!B4", 's', "Total"},
                                      {"'Classification 5'!B9", 's', "Total"}}));
}

TEST_F(ComparoTest, DifferentTimeUnitsLeaveTheUnfilledTemplate) {
    ReportFolderSpec one;
    ReportFolderSpec two;
    two.unitLetter = 'd';
    const std::string first = folder("one", one);
    const std::string second = folder("two", two);
    const std::string output = temp_.file("compare.xlsx");
    EXPECT_EQ(RunPainted([&] { return RunComparison(first.c_str(), second.c_str(), output.c_str()); }), 14);
    Workbook book = ReadBack(output);
    Workbook blank = ReadBack(BesideTestProgram("Compare.xlsx"));
    ASSERT_EQ(book.sheetCount(), blank.sheetCount());
    for (int s = 1; s <= book.sheetCount(); ++s) {
        book.setCurrentSheet(s);
        blank.setCurrentSheet(s);
        EXPECT_EQ(book.lastRow(), blank.lastRow()) << s;
        for (int r = 1; r <= blank.lastRow(); ++r) {
            for (int c = 1; c <= blank.lastColumn(); ++c) EXPECT_EQ(book.entry(r, c), blank.entry(r, c)) << s;
        }
    }
    Workbook work = ReadBack(SettingsFolder() + "/temp2~~~.xlsx");
    work.setCurrentSheet(15);
    EXPECT_EQ(work.text(16, 2), "Days");
}

// ---- Font list ----

TEST_F(ComparoTest, FontListKeepsTenFamilies) {
    EXPECT_EQ(isFontExist("Family 1"), 0);
    for (int i = 1; i <= 12; ++i) {
        LOGFONTA font{};
        std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "Family %d", i);
        KeepFontFamily(font);
    }
    EXPECT_EQ(isFontExist("Family 1"), 1);
    EXPECT_EQ(isFontExist("Family 10"), 1);
    EXPECT_EQ(isFontExist("Family 11"), 0);
    EXPECT_EQ(isFontExist("family 1"), 0);
    EXPECT_LE(G_LoadFonts(0), 10);  // starts the list again
    EXPECT_EQ(isFontExist("Family 1"), 0);
    LoadToolTip();
}

}  // namespace
