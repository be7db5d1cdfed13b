// The grid API's argument rules, the switches by name, the edits of the selection, and the sheet
// kept in a workbook file: what is saved reads back, a foreign or damaged workbook changes nothing.
#include "shared/grid/form_grid.h"

#include "platform/formgrid/formgrid.h"
#include "platform/formgrid/workbook.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/workbook_check.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/memory.h"
#include "platform/win32/print.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

class GridApiTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        presenter_ = std::make_unique<ScriptedPresenter>();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "GridApiTestParent";
        RegisterClassA(&wc);
        parent_ = CreateWindowExA(0, "GridApiTestParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 500, 300, 0, 0, 0, nullptr);
        ASSERT_EQ(CreateFormGridWindow(parent_, &grid_), 0);
        ASSERT_TRUE(IsFormGrid(grid_));
    }
    void TearDown() override {
        DestroyWindow(parent_);
        presenter_.reset();
        PlatformTest::TearDown();
    }
    std::string cell(HWND grid, int32_t row, int32_t column) {
        char text[300] = {};
        GridGetCellText(grid, row, column, text, sizeof text);
        return text;
    }
    HWND newGrid() {
        HWND other = 0;
        EXPECT_EQ(CreateFormGridWindow(parent_, &other), 0);
        return other;
    }
    std::unique_ptr<ScriptedPresenter> presenter_;
    TempFolder folder_;
    HWND parent_ = 0, grid_ = 0;
};

TEST_F(GridApiTest, ArgumentsOutOfRangeAreRaisedClippedOrRefused) {
    GridSetMaxRow(grid_, 10);
    GridSetMaxCol(grid_, 6);
    int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    // (0, 0, 0, 0) selects (1, 1).
    EXPECT_EQ(GridSelectRange(grid_, 0, 0, 0, 0), 0);
    GridGetSelection(grid_, 0, &r1, &c1, &r2, &c2);
    EXPECT_EQ((std::vector<int32_t>{r1, c1, r2, c2}), (std::vector<int32_t>{1, 1, 1, 1}));
    // Past the shown rows and columns: clipped; reversed: collapsed to the first row and column.
    GridSelectRange(grid_, 8, 5, 40, 40);
    GridGetSelection(grid_, 0, &r1, &c1, &r2, &c2);
    EXPECT_EQ((std::vector<int32_t>{r1, c1, r2, c2}), (std::vector<int32_t>{8, 5, 10, 6}));
    GridSelectRange(grid_, 4, 3, 2, 1);
    GridGetSelection(grid_, 0, &r1, &c1, &r2, &c2);
    EXPECT_EQ((std::vector<int32_t>{r1, c1, r2, c2}), (std::vector<int32_t>{4, 3, 4, 3}));

    // Columns 5 to 2 at width 0: columns 2 to 5 at width 1.
    EXPECT_EQ(GridSetColWidth(grid_, 5, 2, 0, 0), 0);
    for (int32_t column = 2; column <= 5; ++column) {
        int32_t width = 0;
        GridGetColWidth(grid_, column, &width);
        EXPECT_EQ(width, 1) << column;
    }
    int32_t width = 77, height = 77;
    EXPECT_EQ(GridGetColWidth(grid_, 0, &width), -1);
    EXPECT_EQ(GridGetRowHeight(grid_, 0, &height), -1);
    EXPECT_EQ(width, 77);
    EXPECT_EQ(height, 77);

    // Rows: 0 becomes 1, -3 passes on (and the grid keeps its rows); columns below 1 become 1.
    int32_t rows = 0, columns = 0;
    GridSetMaxRow(grid_, 0);
    GridGetMaxRow(grid_, &rows);
    EXPECT_EQ(rows, 1);
    GridSetMaxRow(grid_, 7);
    EXPECT_EQ(GridSetMaxRow(grid_, -3), 0);
    GridGetMaxRow(grid_, &rows);
    EXPECT_EQ(rows, 7);
    GridSetMaxCol(grid_, -3);
    GridGetMaxCol(grid_, &columns);
    EXPECT_EQ(columns, 1);

    // Row or column 0: -1 and nothing written; a negative row reaches the grid, which refuses it.
    EXPECT_EQ(GridSetCellText(grid_, 0, 2, "x"), -1);
    EXPECT_EQ(GridSetCellText(grid_, 2, 0, "x"), -1);
    EXPECT_EQ(GridSetCellText(grid_, -2, 1, "x"), 1);
}

TEST_F(GridApiTest, ErrorTextsAndTheCancelledSaveDialog) {
    char text[64] = "untouched";
    EXPECT_EQ(GridGetErrorText(grid_, 1, text, sizeof text), 0);
    EXPECT_STREQ(text, "General Error");
    std::strcpy(text, "untouched");
    EXPECT_EQ(GridGetErrorText(0, 1, text, sizeof text), 0);
    EXPECT_STREQ(text, "untouched");
    EXPECT_EQ(GridGetErrorString(grid_, 23), "Operation canceled.");

    char path[64] = "before";
    int32_t type = 4;
    presenter_->cancelFile();
    EXPECT_EQ(GridSaveFileDialog(grid_, "Save As", path, sizeof path, &type), 23);
    EXPECT_STREQ(path, "before");
    EXPECT_EQ(type, 4);
}

TEST_F(GridApiTest, NullControlsAnswerZeroAndTheFontIsClearedFirst) {
    char name[16] = "x";
    int32_t size = 9, bold = 9, italic = 9, underline = 9, strike = 9, outline = 9, shadow = 9;
    COLORREF colour = 9;
    EXPECT_EQ(GridGetFont(0, name, sizeof name, &size, &bold, &italic, &underline, &strike, &colour, &outline, &shadow), 0);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(size + bold + italic + underline + strike + outline + shadow + static_cast<int32_t>(colour), 0);
    int32_t value = 5;
    EXPECT_EQ(GridGetShowFormulas(0, &value), 0);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(GridEditCopy(0), 0);
    EXPECT_EQ(GridPrint(0, 0), 0);
}

TEST_F(GridApiTest, SwitchesReadBackWhatWasSet) {
    struct Case {
        const char* what;
        int32_t (*set)(HWND, int32_t);
        int32_t (*get)(HWND, int32_t*);
        int32_t value;
    };
    const Case cases[] = {
        {"formulas shown", GridSetShowFormulas, GridGetShowFormulas, 1},
        {"zero values", GridSetShowZeroValues, GridGetShowZeroValues, 0},
        {"arrows", GridSetAllowArrows, GridGetAllowArrows, 0},
        {"tabs", GridSetAllowTabs, GridGetAllowTabs, 0},
        {"enter moves down", GridSetEnterMovesDown, GridGetEnterMovesDown, 0},
        {"selections", GridSetAllowSelections, GridGetAllowSelections, 0},
        {"grid lines", GridSetShowGridlines, GridGetShowGridlines, 0},
        {"row heading", GridSetShowRowHeading, GridGetShowRowHeading, 0},
        {"column heading", GridSetShowColHeading, GridGetShowColHeading, 0},
        {"resize", GridSetAllowResize, GridGetAllowResize, 0},
        {"in-cell editing", GridSetAllowInCellEditing, GridGetAllowInCellEditing, 0},
        {"fill range", GridSetAllowFillRange, GridGetAllowFillRange, 0},
        {"move range", GridSetAllowMoveRange, GridGetAllowMoveRange, 0},
        {"delete", GridSetAllowDelete, GridGetAllowDelete, 0},
        {"formulas allowed", GridSetAllowFormulas, GridGetAllowFormulas, 0},
        {"vertical scroll bar", GridSetVScrollBar, GridGetVScrollBar, 0},
        {"horizontal scroll bar", GridSetHScrollBar, GridGetHScrollBar, 1},
        {"selections shown", GridSetShowSelections, GridGetShowSelections, 1},
    };
    for (const Case& c : cases) {
        int32_t value = -1;
        EXPECT_EQ(c.set(grid_, c.value), 0) << c.what;
        EXPECT_EQ(c.get(grid_, &value), 0) << c.what;
        EXPECT_EQ(value, c.value) << c.what;
    }
    // The control's text for a command it does not offer.
    EXPECT_EQ(GridGetErrorString(grid_, 12), "This command is not available here.");
}

TEST_F(GridApiTest, EditsMoveCopyAndClearTheSelection) {
    GridSetMaxRow(grid_, 5);
    GridSetMaxCol(grid_, 3);
    for (int32_t r = 1; r <= 4; ++r)
        for (int32_t c = 1; c <= 3; ++c) GridSetCellText(grid_, r, c, (std::to_string(r) + "," + std::to_string(c)).c_str());
    // Delete row 2 (whole rows): rows below move up.
    GridSelectRange(grid_, 2, 1, 2, 3);
    EXPECT_EQ(GridEditDelete(grid_, 1), 0);
    EXPECT_EQ(cell(grid_, 2, 1), "3,1");
    EXPECT_EQ(cell(grid_, 3, 3), "4,3");
    EXPECT_EQ(cell(grid_, 4, 1), "");
    // Insert at row 1, column 2 only: that column moves down, the others stay.
    GridSelectRange(grid_, 1, 2, 1, 2);
    EXPECT_EQ(GridEditInsert(grid_, 2), 0);
    EXPECT_EQ(cell(grid_, 1, 2), "");
    EXPECT_EQ(cell(grid_, 2, 2), "1,2");
    EXPECT_EQ(cell(grid_, 1, 1), "1,1");
    // Copy a tab-bearing text and paste it elsewhere; cut clears the source.
    GridSetCellText(grid_, 1, 3, "a\tb");
    GridSelectRange(grid_, 1, 3, 1, 3);
    EXPECT_EQ(GridEditCut(grid_), 0);
    EXPECT_EQ(cell(grid_, 1, 3), "");
    GridSelectRange(grid_, 5, 1, 5, 1);
    EXPECT_EQ(GridEditPaste(grid_), 0);
    EXPECT_EQ(cell(grid_, 5, 1), "a\tb");
    GridSelectRange(grid_, 1, 1, 5, 3);
    EXPECT_EQ(GridEditClear(grid_, 3), 0);
    EXPECT_EQ(cell(grid_, 5, 1), "");
    EXPECT_EQ(cell(grid_, 2, 2), "");
    // Fitting widths: a column with texts fits the longest, one without keeps its width.
    GridSetCellText(grid_, 1, 1, "twelve chars");
    GridSetColWidth(grid_, 2, 2, 12000, 0);
    EXPECT_EQ(GridAutoColWidth(grid_, 1, 1, 5, 2, 0), 0);
    int32_t first = 0, second = 0;
    GridGetColWidth(grid_, 1, &first);
    GridGetColWidth(grid_, 2, &second);
    EXPECT_EQ(first, 13 * 256);
    EXPECT_EQ(second, 12000);
}

// Copied or cut cells are pasted with what they hold: numbers stay numbers, formulas formulas (as
// written), dates dates, figures their values and texts texts, also a text of digits; a text put on
// the clipboard by another program is pasted as typed entries.
TEST_F(GridApiTest, PastedCellsHoldWhatTheCopiedCellsHeld) {
    GridSetMaxRow(grid_, 6);
    GridSetMaxCol(grid_, 6);
    GridSetCellEntry(grid_, 1, 1, "12.5");
    GridSetCellEntry(grid_, 2, 1, "=A1*2");
    GridSetCellText(grid_, 3, 1, "00123");
    GridSetCellDate(grid_, 4, 1, "12/15/2026 09:30", 2026, 12, 15, 9, 30, 0);
    GridSetCellFigure(grid_, 5, 1, "$1,160.00", 1160);
    GridSelectRange(grid_, 1, 1, 5, 1);
    ASSERT_EQ(GridEditCopy(grid_), 0);
    GridSelectRange(grid_, 1, 3, 1, 3);
    ASSERT_EQ(GridEditPaste(grid_), 0);
    GridSelectRange(grid_, 1, 1, 5, 1);
    ASSERT_EQ(GridEditCut(grid_), 0);
    GridSelectRange(grid_, 1, 4, 1, 4);
    ASSERT_EQ(GridEditPaste(grid_), 0);
    EXPECT_EQ(cell(grid_, 1, 1), "");
    EXPECT_EQ(cell(grid_, 5, 4), "$1,160.00");
    // Another program's text.
    ASSERT_TRUE(OpenClipboard(grid_));
    EmptyClipboard();
    const char outside[] = "7\tseven\r\n";
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof outside);
    std::memcpy(GlobalLock(block), outside, sizeof outside);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
    GridSelectRange(grid_, 6, 5, 6, 5);
    ASSERT_EQ(GridEditPaste(grid_), 0);
    const std::string path = folder_.file("pasted.xlsx");
    ASSERT_EQ(GridWriteFile(grid_, path.c_str(), 4), 0);
    Workbook book;
    ASSERT_EQ(book.read(path), 0);
    for (int32_t column : {3, 4}) {
        SCOPED_TRACE(column == 3 ? "copied" : "cut");
        EXPECT_DOUBLE_EQ(book.number(1, column), 12.5);
        EXPECT_EQ(book.entry(2, column), "=A1*2");
        EXPECT_EQ(book.entry(3, column), "00123");
        EXPECT_DOUBLE_EQ(book.number(3, column), 0.0);
        EXPECT_EQ(book.format(4, column), "mm/dd/yyyy hh:mm");
        EXPECT_DOUBLE_EQ(book.number(5, column), 1160.0);
    }
    EXPECT_DOUBLE_EQ(book.number(6, 5), 7.0);
    EXPECT_EQ(book.entry(6, 6), "seven");
    EXPECT_TRUE(KeepWorkbookForCheck(path, "grid_paste",
                                     {{"C1", 'n', "12.5"},
                                      {"C2", 'f', "=A1*2"},
                                      {"C3", 's', "00123"},
                                      {"C4", 'd', "2026-12-15 09:30:00"},
                                      {"C5", 'n', "1160"},
                                      {"D1", 'n', "12.5"},
                                      {"D2", 'f', "=A1*2"},
                                      {"D3", 's', "00123"},
                                      {"D4", 'd', "2026-12-15 09:30:00"},
                                      {"E6", 'n', "7"},
                                      {"F6", 's', "seven"}}));
}

TEST_F(GridApiTest, ASheetSavedAsAWorkbookReadsBackEqual) {
    GridSetMaxRow(grid_, 3);
    GridSetMaxCol(grid_, 3);
    GridSetCellText(grid_, 1, 1, "Process Documentation Report");
    GridSetCellText(grid_, 2, 1, "12.5");
    GridSetCellText(grid_, 2, 2, "-3");
    GridSetCellText(grid_, 1, 2, "(1,2)");
    GridSetCellText(grid_, 3, 3, "\xC4pfel & {braces}");
    GridSetColWidth(grid_, 1, 1, 5120, 0);
    GridSetColWidth(grid_, 2, 2, 2560, 0);
    GridSetColWidth(grid_, 3, 3, 12000, 0);
    GridSelectRange(grid_, 1, 1, 1, 2);
    GridSetFont(grid_, nullptr, 14, 1, 0, 1, 0, RGB(255, 0, 0), 0, 0);
    GridSelectRange(grid_, 3, 3, 3, 3);
    GridSetFont(grid_, nullptr, 9, 0, 1, 0, 0, RGB(0, 0, 255), 0, 0);
    const std::string path = folder_.file("sheet.xlsx");
    ASSERT_EQ(GridWriteFile(grid_, path.c_str(), 4), 0);

    HWND back = newGrid();
    ASSERT_EQ(GridReadFile(back, path.c_str(), 4), 0);
    for (int32_t r = 1; r <= 3; ++r)
        for (int32_t c = 1; c <= 3; ++c) EXPECT_EQ(cell(back, r, c), cell(grid_, r, c)) << r << "," << c;
    for (int32_t column = 1; column <= 3; ++column) {
        int32_t written = 0, read = 0;
        GridGetColWidth(grid_, column, &written);
        GridGetColWidth(back, column, &read);
        // The file keeps whole pixels of seven to a character.
        EXPECT_NEAR(read, written, 256 / 7) << column;
    }
    int32_t w1 = 0;
    GridGetColWidth(back, 1, &w1);
    EXPECT_EQ(w1, 5120);
    struct Font {
        int32_t size, bold, italic, underline;
        COLORREF colour;
    };
    auto fontAt = [&](HWND grid, int32_t row, int32_t column) {
        GridSelectRange(grid, row, column, row, column);
        char name[32] = {};
        Font f{};
        int32_t s = 0, o = 0, sh = 0;
        GridGetFont(grid, name, sizeof name, &f.size, &f.bold, &f.italic, &f.underline, &s, &f.colour, &o, &sh);
        return f;
    };
    for (auto [row, column] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{3, 3}}) {
        const Font a = fontAt(grid_, row, column), b = fontAt(back, row, column);
        EXPECT_EQ(b.size, a.size) << row << "," << column;
        EXPECT_EQ(b.bold, a.bold);
        EXPECT_EQ(b.italic, a.italic);
        EXPECT_EQ(b.underline, a.underline);
        EXPECT_EQ(b.colour, a.colour);
    }
    EXPECT_EQ(fontAt(back, 1, 1).size, 280);
    EXPECT_EQ(fontAt(back, 3, 3).colour, RGB(0, 0, 255));
}

TEST_F(GridApiTest, AForeignOrDamagedWorkbookIsRefusedAndChangesNothing) {
    GridSetMaxRow(grid_, 2);
    GridSetCellText(grid_, 1, 1, "kept");
    // A workbook with a cell in column 257, one past the grid's last.
    Workbook wide;
    wide.setEntry(1, 257, "too far");
    ASSERT_EQ(wide.write(folder_.file("too-wide.xlsx")), 0);
    // A workbook whose sheet part is renamed: the workbook names a part the archive lacks.
    Workbook plain;
    plain.setEntry(1, 1, "x");
    ASSERT_EQ(plain.write(folder_.file("good.xlsx")), 0);
    std::string bytes = folder_.read("good.xlsx");
    for (size_t at = bytes.find("worksheets/sheet1.xml"); at != std::string::npos;
         at = bytes.find("worksheets/sheet1.xml", at + 1))
        bytes[at + 16] = '9';
    folder_.write("no-sheet-part.xlsx", bytes);
    folder_.write("not-a-zip.xlsx", "this is plain text, not an archive");
    struct Case {
        const char* file;
    };
    const Case cases[] = {{"not-a-zip.xlsx"}, {"missing.xlsx"}, {"too-wide.xlsx"}, {"no-sheet-part.xlsx"}};
    for (const Case& c : cases) {
        const std::string path = folder_.file(c.file);
        EXPECT_EQ(GridReadFile(grid_, path.c_str(), 4), 11) << c.file;
        EXPECT_EQ(cell(grid_, 1, 1), "kept") << c.file;
        char text[200] = {};
        GridGetErrorText(grid_, 11, text, sizeof text);
        EXPECT_NE(std::string(text).find(c.file), std::string::npos) << text;
    }
}

// ---- Printing ----

std::string RunText(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return text;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) text += line;
    pclose(pipe);
    return text;
}

class GridPrintTest : public GridApiTest {
protected:
    void SetUp() override {
        GridApiTest::SetUp();
        EnsureGuiForTests();  // the printer's texts are drawn with the GUI's fonts
        WriteProfileStringA("procyra", "PrintFolder", output_.path().c_str());
        SetWindowTextA(parent_, "Stock Matrix");
    }
    int pages(const std::string& pdf) {
        const std::string info = RunText("pdfinfo '" + pdf + "' 2>/dev/null");
        const size_t at = info.find("Pages:");
        return at == std::string::npos ? 0 : std::stoi(info.substr(at + 6));
    }
    std::string pageText(const std::string& pdf, int page) {
        const std::string p = std::to_string(page);
        return RunText("pdftotext -layout -f " + p + " -l " + p + " '" + pdf + "' - 2>/dev/null");
    }
    // The page setup answered with the PDF printer, A4 in the given orientation and margins.
    void pageSetupToPdf(int orientation, RECT margins) {
        PageSetupAnswer answer;
        answer.choice.printer = "PDF";
        answer.choice.paperSize = 9;
        answer.choice.orientation = orientation;
        answer.margins = margins;
        presenter_->answerPageSetup(answer);
        ASSERT_EQ(GridPageSetupDialog(grid_), 0);
    }
    TempFolder output_;
};

TEST_F(GridPrintTest, APrintedSheetHoldsItsCellTextsOnThePrinterChosen) {
    GridSetMaxRow(grid_, 4);
    GridSetMaxCol(grid_, 4);
    const char* rows[][4] = {{"Objects - Phis", "Type", "Invoice", "Order"},
                             {"Customer", "External Entity", "I", "O"},
                             {"Pick", "Task", "", "I/O"}};
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 4; ++c) GridSetCellText(grid_, r + 1, c + 1, rows[r][c]);
    GridSetCellNumber(grid_, 4, 2, 12.5);
    GridSetColWidth(grid_, 1, 2, 256 * 20, 0);
    GridSetCellText(grid_, 5, 3, "Cut at the next cell");
    GridSetCellText(grid_, 5, 4, "x");
    pageSetupToPdf(1, RECT{1000, 1000, 1000, 1000});
    ASSERT_EQ(presenter_->pageSetupRequests().size(), 1u);
    // The first page setup offers the margins a sheet starts with: 0.75 and 1 inch.
    const RECT first = presenter_->pageSetupRequests()[0].margins;
    EXPECT_EQ((std::vector<LONG>{first.left, first.top, first.right, first.bottom}),
              (std::vector<LONG>{1905, 2540, 1905, 2540}));
    // The flag is not used: no print dialog, the page goes to the printer of the page setup.
    EXPECT_EQ(GridPrint(grid_, 1), 0);
    EXPECT_TRUE(presenter_->printRequests().empty());
    const std::string pdf = output_.file("Stock Matrix.pdf");
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(pages(pdf), 1);
    const std::string text = pageText(pdf, 1);
    for (const char* expected : {"Objects - Phis", "External Entity", "Invoice", "I/O", "Customer", "12.5"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    EXPECT_EQ(text.find("Cut at the next cell"), std::string::npos) << text;
    // The second page setup starts from what the first one kept.
    pageSetupToPdf(2, RECT{500, 600, 700, 800});
    const PageSetupRequest& again = presenter_->pageSetupRequests()[1];
    EXPECT_EQ(again.initial.printer, "PDF");
    EXPECT_EQ((std::vector<LONG>{again.margins.left, again.margins.top, again.margins.right, again.margins.bottom}),
              (std::vector<LONG>{1000, 1000, 1000, 1000}));
}

TEST_F(GridPrintTest, ALongAndWideSheetGoesDownThenAcrossOnSeveralPages) {
    GridSetMaxRow(grid_, 120);
    GridSetMaxCol(grid_, 12);
    for (int32_t r = 1; r <= 120; ++r) GridSetCellText(grid_, r, 1, ("Row " + std::to_string(r)).c_str());
    GridSetCellText(grid_, 1, 12, "Far right");
    pageSetupToPdf(1, RECT{1905, 2540, 1905, 2540});
    ASSERT_EQ(GridPrint(grid_, 0), 0);
    const std::string pdf = output_.file("Stock Matrix.pdf");
    const int count = pages(pdf);
    ASSERT_GE(count, 4) << "two bands of at least two pages";
    ASSERT_EQ(count % 2, 0);
    const std::string firstPage = pageText(pdf, 1), lastOfFirstBand = pageText(pdf, count / 2);
    EXPECT_NE(firstPage.find("Row 1\n"), std::string::npos) << firstPage;
    EXPECT_EQ(firstPage.find("Row 120"), std::string::npos);
    EXPECT_NE(lastOfFirstBand.find("Row 120"), std::string::npos);
    EXPECT_EQ(firstPage.find("Far right"), std::string::npos);
    EXPECT_NE(pageText(pdf, count / 2 + 1).find("Far right"), std::string::npos);
}

TEST_F(GridPrintTest, ThePrintAreaIsPrintedAloneAndEveryPageBreakBeginsAPage) {
    GridSetMaxRow(grid_, 30);
    GridSetMaxCol(grid_, 3);
    for (int32_t r = 1; r <= 30; ++r)
        for (int32_t c = 1; c <= 3; ++c)
            GridSetCellText(grid_, r, c, (std::string(1, static_cast<char>('A' + c - 1)) + std::to_string(r)).c_str());
    GridSelectRange(grid_, 5, 1, 12, 2);
    ASSERT_EQ(GridSetPrintArea(grid_), 0);
    GridSelectRange(grid_, 9, 1, 9, 1);
    ASSERT_EQ(GridAddPageBreak(grid_), 0);
    GridSelectRange(grid_, 1, 2, 1, 2);
    ASSERT_EQ(GridAddPageBreak(grid_), 0);
    pageSetupToPdf(1, RECT{1905, 2540, 1905, 2540});
    ASSERT_EQ(GridPrint(grid_, 0), 0);
    const std::string pdf = output_.file("Stock Matrix.pdf");
    // Rows 5-8 and 9-12 of column A, then the same of column B: four pages, nothing else.
    ASSERT_EQ(pages(pdf), 4);
    struct Page {
        int number;
        std::vector<std::string> holds, lacks;
    };
    const Page expected[] = {
        {1, {"A5", "A8"}, {"A4", "A9", "B5", "C5"}},
        {2, {"A9", "A12"}, {"A8", "A13", "B9"}},
        {3, {"B5", "B8"}, {"A5", "B9", "C5"}},
        {4, {"B9", "B12"}, {"B13", "C12"}},
    };
    for (const Page& page : expected) {
        std::string text = pageText(pdf, page.number) + " ";
        for (char& ch : text)
            if (ch == '\n' || ch == '\f') ch = ' ';
        for (const std::string& t : page.holds)
            EXPECT_NE(text.find(t + " "), std::string::npos) << t << " on page " << page.number << ":\n" << text;
        for (const std::string& t : page.lacks)
            EXPECT_EQ(text.find(t + " "), std::string::npos) << t << " on page " << page.number << ":\n" << text;
    }
}

TEST_F(GridPrintTest, CancelledSetupsKeepTheSettingsAndAnEmptySheetPrintsNothing) {
    // Nothing scripted: each dialog is cancelled (23) and nothing changes.
    EXPECT_EQ(GridPrinterSetupDialog(grid_), 23);
    EXPECT_EQ(GridPageSetupDialog(grid_), 23);
    ASSERT_EQ(presenter_->printRequests().size(), 1u);
    EXPECT_NE(presenter_->printRequests()[0].flags & PD_PRINTSETUP, 0u);
    PrintDialogAnswer setup;
    setup.choice.printer = "PDF";
    presenter_->answerPrint(setup);
    EXPECT_EQ(GridPrinterSetupDialog(grid_), 0);
    EXPECT_EQ(GridPrinterSetupDialog(grid_), 23);
    EXPECT_EQ(presenter_->printRequests().back().initial.printer, "PDF");
    EXPECT_EQ(GridPrint(grid_, 0), 0);
    EXPECT_TRUE(std::filesystem::is_empty(output_.path()));
}

}  // namespace
