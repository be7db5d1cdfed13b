// The grid control: cells, sizes and headings; the mouse and keys move the active cell and tell the
// parent (event 4), a dragged divider tells it too (event 9); typing edits only when allowed; the
// sort keeps rows together; operations on anything but a grid answer 1.
#include "platform/formgrid/formgrid.h"
#include "platform/formgrid/workbook.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/workbook_check.h"
#include "zip_parts.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::vector<std::pair<int, int>>& GridEvents() {
    static std::vector<std::pair<int, int>> events;
    return events;
}

LRESULT CALLBACK GridHostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) GridEvents().push_back({LOWORD(wParam), HIWORD(wParam)});
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class FormGridTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        GridEvents().clear();
        HINSTANCE self = GetModuleHandleA(nullptr);
        ASSERT_TRUE(RegisterFormGridClass(self));
        WNDCLASSA wc;
        wc.lpfnWndProc = GridHostProc;
        wc.hInstance = self;
        wc.lpszClassName = "GridHostForTests";
        RegisterClassA(&wc);
        host_ = CreateWindowExA(0, "GridHostForTests", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0, 0, self, nullptr);
        grid_ = CreateWindowExA(0, kFormGridClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 580, 360, host_,
                                static_cast<HMENU>(1000), self, nullptr);
        ASSERT_NE(grid_, 0u);
    }
    void TearDown() override {
        DestroyWindow(host_);
        PlatformTest::TearDown();
    }
    std::string cell(int32_t row, int32_t column) {
        char text[64] = {};
        EXPECT_EQ(GridGetCellText(grid_, row, column, text, sizeof text), 0);
        return text;
    }
    void click(int32_t row, int32_t column) {
        RECT r{};
        ASSERT_EQ(GridCellRect(grid_, row, column, &r), 0);
        SendMessageA(grid_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.left + 2, r.top + 2));
        SendMessageA(grid_, WM_LBUTTONUP, 0, MAKELPARAM(r.left + 2, r.top + 2));
    }
    HWND host_ = 0, grid_ = 0;
};

TEST_F(FormGridTest, CellsSizesAndHeadingsKeepWhatWasSet) {
    EXPECT_EQ(GridSetMaxCol(grid_, 4), 0);
    EXPECT_EQ(GridSetMaxRow(grid_, 0), 0);
    int32_t rows = 0;
    EXPECT_EQ(GridGetMaxRow(grid_, &rows), 0);
    EXPECT_EQ(rows, 1);  // at least one row
    EXPECT_EQ(GridSetCellText(grid_, 3, 5, "hidden key"), 0);
    EXPECT_EQ(cell(3, 5), "hidden key");
    char cut[5] = {};
    EXPECT_EQ(GridGetCellText(grid_, 3, 5, cut, sizeof cut), 0);
    EXPECT_STREQ(cut, "hidd");
    EXPECT_EQ(cell(9, 9), "");
    EXPECT_EQ(GridSetColWidth(grid_, 1, 2, 5120, 0), 0);
    int32_t width = 0;
    EXPECT_EQ(GridGetColWidth(grid_, 2, &width), 0);
    EXPECT_EQ(width, 5120);
    int16_t header = 0;
    EXPECT_EQ(GridGetProperty82(grid_, &header), 0);
    EXPECT_EQ(GridSetProperty82(grid_, static_cast<int16_t>(header * 2)), 0);
    int16_t doubled = 0;
    GridGetProperty82(grid_, &doubled);
    EXPECT_EQ(doubled, header * 2);
    char name[32] = {};
    int32_t size = 0, style = 0;
    COLORREF colour = 1;
    EXPECT_EQ(FormGridGetFont(grid_, name, &size, &style, &colour), 0);
    EXPECT_EQ(FormGridSetFont(grid_, "Serif", size / 2, 1, colour), 0);
    EXPECT_EQ(FormGridGetFont(grid_, name, &size, &style, &colour), 0);
    EXPECT_STREQ(name, "Serif");
    EXPECT_EQ(style, 1);
}

// A font set on a selection belongs to that range: cells outside it keep the grid's own font and
// colour.
TEST_F(FormGridTest, AFontSetOnASelection_LeavesTheRestOfTheGridInItsOwnFontAndColour) {
    char name[32] = {};
    int32_t size = 0, style = 0;
    COLORREF colour = 1;
    GridSetMaxRow(grid_, 4);
    GridSetMaxCol(grid_, 4);
    GridSetActiveCell(grid_, 3, 3);
    ASSERT_EQ(FormGridGetFont(grid_, name, &size, &style, &colour), 0);
    const std::string gridName = name;
    const int32_t gridSize = size, gridStyle = style;
    const COLORREF gridColour = colour;
    GridSelectRange(grid_, 1, 1, 1, 2);
    ASSERT_EQ(FormGridSetFont(grid_, "Serif", 300, 2, RGB(255, 0, 0)), 0);
    ASSERT_EQ(FormGridGetFont(grid_, name, &size, &style, &colour), 0);
    EXPECT_EQ(colour, RGB(255, 0, 0));
    GridSetActiveCell(grid_, 3, 3);
    ASSERT_EQ(FormGridGetFont(grid_, name, &size, &style, &colour), 0);
    EXPECT_EQ(colour, gridColour);
    EXPECT_EQ(name, gridName);
    EXPECT_EQ(size, gridSize);
    EXPECT_EQ(style, gridStyle);
}

TEST_F(FormGridTest, OperationsOnMissingGridsOrArgumentsAnswerOne) {
    const struct {
        const char* what;
        int32_t result;
    } cases[] = {
        {"text of no window", GridSetCellText(0, 1, 1, "x")},
        {"text of a plain window", GridSetCellText(host_, 1, 1, "x")},
        {"no text", GridSetCellText(grid_, 1, 1, nullptr)},
        {"row -1", GridSetCellText(grid_, -1, 1, "x")},
        {"no out value", GridGetMaxRow(grid_, nullptr)},
        {"widths past the last column", GridSetColWidth(grid_, 2, 300, 100, 0)},
        {"scroll mode 3", GridSetHScrollBar(grid_, 3)},
        {"sort without keys", GridSort(grid_, 1, 1, 2, 2, 1, nullptr, 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, 1) << c.what;
}

// The members the main program calls: -1 for a row or column below 1 (before anything else), 0
// and nothing done without a control.
TEST_F(FormGridTest, ProgramMembersAnswerMinusOneBelowRowOneAndZeroWithoutAControl) {
    char text[8] = "keep";
    int32_t n = 7;
    int16_t h = 7;
    const int32_t keys[] = {1};
    const struct {
        const char* what;
        int32_t result, expected;
    } cases[] = {
        {"text of row 0", GridGetCellText(grid_, 0, 1, text, 8), -1},
        {"text of column 0 without a control", GridGetCellText(0, 1, 0, text, 8), -1},
        {"active cell row 0", GridSetActiveCell(grid_, 0, 1), -1},
        {"heading of column 0", GridSetColHeading(grid_, 0, "x"), -1},
        {"entry of row 0", GridSetCellEntry(grid_, 0, 1, "x"), -1},
        {"number of column 0", GridSetCellNumber(0, 1, 0, 1.5), -1},
        {"text without a control", GridGetCellText(0, 1, 1, text, 8), 0},
        {"active cell without a control", GridGetActiveCell(host_, &n, &n), 0},
        {"active cell set without a control", GridSetActiveCell(0, 2, 2), 0},
        {"heading without a control", GridSetColHeading(0, 1, "x"), 0},
        {"entry without a control", GridSetCellEntry(0, 1, 1, "x"), 0},
        {"number without a control", GridSetCellNumber(host_, 1, 1, 2.0), 0},
        {"property 82 without a control", GridGetProperty82(0, &h), 0},
        {"property 82 set without a control", GridSetProperty82(0, 3), 0},
        {"sort without a control", GridSort(0, 1, 1, 2, 2, 1, keys, 1), 0},
        {"last row without a control", GridGetLastRow(0, &n), 0},
        {"last column without a control", GridGetLastCol(0, &n), 0},
        {"row height without a control", GridSetRowHeight(0, 2, 2, 750, 0), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
    EXPECT_STREQ(text, "keep");
    EXPECT_EQ(n, 7);
    EXPECT_EQ(h, 7);
}

TEST_F(FormGridTest, ProgramMembers_CellsLastUsedAreaActiveCellAndRowHeights) {
    GridSetMaxRow(grid_, 10);
    GridSetMaxCol(grid_, 6);
    // A 300-character cell read into a 256-byte buffer: 255 characters and a zero.
    const std::string long_(300, 'w');
    ASSERT_EQ(GridSetCellText(grid_, 2, 3, long_.c_str()), 0);
    char buffer[256];
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_EQ(GridGetCellText(grid_, 2, 3, buffer, 256), 0);
    EXPECT_EQ(std::strlen(buffer), 255u);
    EXPECT_EQ(buffer[255], '\0');

    ASSERT_EQ(GridSetCellNumber(grid_, 4, 5, 2.5), 0);
    ASSERT_EQ(GridSetCellEntry(grid_, 3, 1, "=A1"), 0);
    char cell[16] = {};
    GridGetCellText(grid_, 4, 5, cell, sizeof cell);
    EXPECT_STREQ(cell, "2.5");
    int32_t row = 0, column = 0;
    GridGetLastRow(grid_, &row);
    GridGetLastCol(grid_, &column);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(column, 5);

    ASSERT_EQ(GridSetActiveCell(grid_, 3, 2), 0);
    EXPECT_EQ(GridSetActiveCell(grid_, 0, 4), -1);
    GridGetActiveCell(grid_, &row, &column);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(column, 2);

    int32_t height = 0;
    ASSERT_EQ(GridSetRowHeight(grid_, 2, 2, 750, 0), 0);
    GridGetRowHeight(grid_, 2, &height);
    EXPECT_EQ(height, 750);
    int32_t other = 0;
    GridGetRowHeight(grid_, 3, &other);
    EXPECT_NE(other, 750);
}

// A number set as a number is saved as one and comes back as one; the same text set as a text
// stays a text, and a text written over a number makes the cell a text again.
TEST_F(FormGridTest, ProgramMembers_NumbersStayNumbersThroughAWorkbook) {
    TempFolder folder;
    GridSetMaxRow(grid_, 2);
    GridSetMaxCol(grid_, 3);
    GridSetCellNumber(grid_, 1, 1, 2.5);
    GridSetCellText(grid_, 1, 2, "2.5");
    GridSetCellNumber(grid_, 1, 3, 7);
    GridSetCellText(grid_, 1, 3, "seven");
    const std::string path = folder.file("numbers.xlsx");
    ASSERT_EQ(GridWriteFile(grid_, path.c_str(), 4), 0);
    Workbook book;
    ASSERT_EQ(book.read(path), 0);
    EXPECT_DOUBLE_EQ(book.number(1, 1), 2.5);
    EXPECT_DOUBLE_EQ(book.number(1, 2), 0.0);
    EXPECT_EQ(book.text(1, 2), "2.5");
    EXPECT_EQ(book.text(1, 3), "seven");
    GridSetCellText(grid_, 1, 1, "");
    ASSERT_EQ(GridReadFile(grid_, path.c_str(), 4), 0);
    ASSERT_EQ(GridWriteFile(grid_, path.c_str(), 4), 0);
    Workbook again;
    ASSERT_EQ(again.read(path), 0);
    EXPECT_DOUBLE_EQ(again.number(1, 1), 2.5);
    EXPECT_EQ(again.text(1, 2), "2.5");
    EXPECT_DOUBLE_EQ(again.number(1, 2), 0.0);
}

// The grid's Save As, as a workbook (4) and as text (1), into a folder where links are planted at the
// target and at the workbook's old temporary name: no file of the user's the links lead to changes,
// and the target becomes the saved file.
TEST_F(FormGridTest, SaveAsIntoAFolderWithPlantedLinks_ChangesNoFileTheyLeadTo) {
    TempFolder folder, elsewhere;
    GridSetMaxRow(grid_, 1);
    GridSetMaxCol(grid_, 1);
    GridSetCellText(grid_, 1, 1, "Cost");
    for (const int32_t type : {4, 1}) {
        SCOPED_TRACE(type);
        const std::string name = type == 4 ? "grid.xlsx" : "grid.txt";
        elsewhere.write("mine.txt", "the user's own");
        elsewhere.write("other.txt", "another of the user's");
        ASSERT_EQ(symlink(elsewhere.file("mine.txt").c_str(), folder.file(name + ".writing~").c_str()), 0);
        ASSERT_EQ(symlink(elsewhere.file("other.txt").c_str(), folder.file(name).c_str()), 0);
        ASSERT_EQ(GridWriteFile(grid_, folder.file(name).c_str(), type), 0);
        EXPECT_EQ(elsewhere.read("mine.txt"), "the user's own");
        EXPECT_EQ(elsewhere.read("other.txt"), "another of the user's");
        EXPECT_FALSE(std::filesystem::is_symlink(folder.file(name)));
        if (type == 1) { EXPECT_EQ(folder.read(name), "Cost\r\n"); }
    }
}

// A saved grid stores a formula whose value is an error with that error (not 0), and a text's line
// break as LF alone, as the heading "Dedicated\r\nIndirect Costs" of a report sheet.
TEST_F(FormGridTest, SavedWorkbook_StoresErrorsAndLineBreaksAsReadersShowThem) {
    TempFolder folder;
    GridSetMaxRow(grid_, 4);
    GridSetMaxCol(grid_, 2);
    GridSetCellText(grid_, 1, 1, "Dedicated\r\nIndirect Costs");
    GridSetCellEntry(grid_, 2, 1, "4");
    GridSetCellEntry(grid_, 3, 1, "=A2/0");
    GridSetCellEntry(grid_, 4, 1, "=AVERAGE(B1:B2)");
    GridSetCellEntry(grid_, 4, 2, "=A2*2");
    const std::string path = folder.file("errors.xlsx");
    ASSERT_EQ(GridWriteFile(grid_, path.c_str(), 4), 0);
    const std::string sheet = ZipPartText(path, "xl/worksheets/sheet1.xml");
    for (const char* stored : {"t=\"e\"><f>A2/0</f><v>#DIV/0!</v>", "t=\"e\"><f>AVERAGE(B1:B2)</f><v>#DIV/0!</v>",
                               "><f>A2*2</f><v>8</v>"})
        EXPECT_NE(sheet.find(stored), std::string::npos) << stored << " in " << sheet;
    const std::string strings = ZipPartText(path, "xl/sharedStrings.xml");
    EXPECT_NE(strings.find("Dedicated\nIndirect Costs"), std::string::npos) << strings;
    EXPECT_EQ(strings.find("_x000D_"), std::string::npos) << strings;
    EXPECT_TRUE(KeepWorkbookForCheck(path, "grid_errors",
                                     {{"A1", 's', "Dedicated\nIndirect Costs"},
                                      {"A3", 'e', "#DIV/0!"},
                                      {"A4", 'e', "#DIV/0!"},
                                      {"B4", 'f', "=A2*2"}}));
}

// What a cell holds reaches the saved workbook: an entry that spells a number is a number with the
// decimals it shows, a formula a formula with its value, a date a date, an amount a number with
// its sign in the format, and a text (also one that looks like a number) stays a text; typed
// entries likewise.
TEST_F(FormGridTest, SavedWorkbook_KeepsNumbersDatesFormulasAndTexts) {
    TempFolder folder;
    GridSetMaxRow(grid_, 4);
    GridSetMaxCol(grid_, 4);
    GridSetCellText(grid_, 1, 1, "Cost");
    GridSetCellEntry(grid_, 2, 1, "12.50");
    GridSetCellEntry(grid_, 3, 1, "-3");
    GridSetCellEntry(grid_, 4, 1, "=SUM(A2:A3)");
    GridSetCellText(grid_, 1, 2, "00123");
    GridSetCellEntry(grid_, 2, 2, "12.5 h");
    GridSetCellDate(grid_, 3, 2, "12/15/2026 09:30", 2026, 12, 15, 9, 30, 0);
    GridSetCellFigure(grid_, 4, 2, "$1,160.00", 1160);
    GridSetCellFigure(grid_, 4, 3, "2.000", 2000);
    GridSetCellDate(grid_, 1, 3, "13/45/2026", 2026, 13, 45, 0, 0, 0);
    GridSetActiveCell(grid_, 2, 3);
    for (char c : std::string("7.25")) SendMessageA(grid_, WM_CHAR, static_cast<WPARAM>(c), 0);
    EXPECT_EQ(cell(4, 1), "=SUM(A2:A3)");
    EXPECT_EQ(cell(3, 2), "12/15/2026 09:30");
    EXPECT_EQ(cell(4, 2), "$1,160.00");
    const std::string path = folder.file("kinds.xlsx");
    ASSERT_EQ(GridWriteFile(grid_, path.c_str(), 4), 0);
    Workbook book;
    ASSERT_EQ(book.read(path), 0);
    EXPECT_DOUBLE_EQ(book.number(2, 1), 12.5);
    EXPECT_EQ(book.format(2, 1), "0.00");
    EXPECT_EQ(book.entry(4, 1), "=SUM(A2:A3)");
    EXPECT_DOUBLE_EQ(book.number(4, 1), 9.5);
    EXPECT_EQ(book.text(1, 2), "00123");
    EXPECT_DOUBLE_EQ(book.number(2, 3), 7.25);
    EXPECT_TRUE(KeepWorkbookForCheck(path, "grid_save",
                                     {{"A1", 's', "Cost"},
                                      {"A2", 'n', "12.5|0.00"},
                                      {"A3", 'n', "-3"},
                                      {"A4", 'f', "=SUM(A2:A3)"},
                                      {"B1", 's', "00123"},
                                      {"B2", 's', "12.5 h"},
                                      {"B3", 'd', "2026-12-15 09:30:00"},
                                      {"B4", 'n', "1160|\"$\"#,##0.00"},
                                      {"C4", 'n', "2000|#,##0"},
                                      {"C1", 's', "13/45/2026"},
                                      {"C2", 'n', "7.25"}}));
    // Read back into the grid, the formula is the formula again and the numbers numbers.
    ASSERT_EQ(GridReadFile(grid_, path.c_str(), 4), 0);
    EXPECT_EQ(cell(4, 1), "=SUM(A2:A3)");
    EXPECT_EQ(cell(2, 1), "12.50");
    EXPECT_EQ(cell(3, 2), "12/15/2026 09:30");
    EXPECT_EQ(cell(4, 2), "$1,160.00");
    ASSERT_EQ(GridWriteFile(grid_, path.c_str(), 4), 0);
    Workbook again;
    ASSERT_EQ(again.read(path), 0);
    EXPECT_EQ(again.entry(4, 1), "=SUM(A2:A3)");
    EXPECT_DOUBLE_EQ(again.number(2, 1), 12.5);
    EXPECT_EQ(again.format(3, 2), "mm/dd/yyyy hh:mm");
    EXPECT_DOUBLE_EQ(again.number(4, 2), 1160.0);
}

// The layout set with the grid's dialogs goes into the saved workbook: a number format set on a
// range is the format of its numbers and formulas (a date keeps its date format), the print area
// is the workbook's print area and each page break begins a page there (a break set at row 6,
// column 3 begins a page at both).
TEST_F(FormGridTest, SavedWorkbook_KeepsNumberFormatsPrintAreaAndPageBreaks) {
    TempFolder folder;
    GridSetMaxRow(grid_, 8);
    GridSetMaxCol(grid_, 4);
    GridSetCellText(grid_, 1, 1, "Cost");
    GridSetCellEntry(grid_, 2, 1, "12.5");
    GridSetCellEntry(grid_, 3, 1, "0.25");
    GridSetCellEntry(grid_, 4, 1, "=A2+A3");
    GridSetCellEntry(grid_, 5, 1, "1234.5");
    GridSetCellEntry(grid_, 2, 2, "7");
    GridSetCellDate(grid_, 3, 2, "12/15/2026", 2026, 12, 15, 0, 0, 0);
    GridSetCellEntry(grid_, 7, 3, "3");
    struct Range {
        int32_t row1, column1, row2, column2;
        const char* format;
    } const formats[] = {
        {2, 1, 4, 2, "0.00"},    // numbers, a formula and a date
        {3, 1, 3, 1, "0.00%"},   // a later range over the first
        {5, 1, 5, 1, "#,##0.00"},
        {7, 3, 7, 3, "General"},  // General: as the cell shows it
    };
    for (const Range& r : formats) {
        GridSelectRange(grid_, r.row1, r.column1, r.row2, r.column2);
        ASSERT_EQ(FormGridSetNumberFormat(grid_, r.format), 0) << r.format;
    }
    GridSelectRange(grid_, 2, 1, 7, 3);
    ASSERT_EQ(FormGridSetPrintArea(grid_), 0);
    for (const auto& at : std::vector<std::pair<int32_t, int32_t>>{{4, 1}, {6, 3}}) {
        GridSelectRange(grid_, at.first, at.second, at.first, at.second);
        ASSERT_EQ(FormGridAddPageBreak(grid_), 0);
    }
    const std::string path = folder.file("layout.xlsx");
    ASSERT_EQ(GridWriteFile(grid_, path.c_str(), 4), 0);
    Workbook book;
    ASSERT_EQ(book.read(path), 0);
    EXPECT_EQ(book.format(2, 1), "0.00");
    EXPECT_EQ(book.format(3, 1), "0.00%");
    EXPECT_EQ(book.format(4, 1), "0.00");
    EXPECT_EQ(book.format(5, 1), "#,##0.00");
    EXPECT_EQ(book.format(2, 2), "0.00");
    EXPECT_TRUE(KeepWorkbookForCheck(path, "grid_layout",
                                     {{"A1", 's', "Cost"},
                                      {"A2", 'n', "12.5|0.00"},
                                      {"A3", 'n', "0.25|0.00%"},
                                      {"A5", 'n', "1234.5|#,##0.00"},
                                      {"B2", 'n', "7|0.00"},
                                      {"B3", 'd', "2026-12-15 00:00:00"},
                                      {"C7", 'n', "3"},
                                      {"A4", 'f', "=A2+A3"},
                                      {"A4", 'm', "0.00"},
                                      {"-", 'p', "A2:C7"},
                                      {"-", 'r', "4,6"},
                                      {"-", 'c', "3"}}));
    // Read back, the sheet has its print area and its page breaks again.
    GridSelectRange(grid_, 1, 1, 1, 1);
    ASSERT_EQ(FormGridClearLayout(grid_), 0);
    ASSERT_EQ(GridReadFile(grid_, path.c_str(), 4), 0);
    int32_t area[4] = {};
    ASSERT_EQ(FormGridGetPrintArea(grid_, &area[0], &area[1], &area[2], &area[3]), 0);
    EXPECT_EQ(std::vector<int32_t>(area, area + 4), (std::vector<int32_t>{2, 1, 7, 3}));
    for (int32_t row = 2; row <= 8; ++row) EXPECT_EQ(FormGridRowBreakBefore(grid_, row), row == 4 || row == 6) << row;
    for (int32_t column = 2; column <= 4; ++column) EXPECT_EQ(FormGridColumnBreakBefore(grid_, column), column == 3) << column;
    // ... and its number formats as formats again: each cell shows its number in its format, takes
    // another format, and a second save keeps the format.
    struct Shown {
        int32_t row, column;
        const char* shown;
    } const shownCells[] = {{2, 1, "12.50"}, {3, 1, "25.00%"}, {5, 1, "1,234.50"}, {2, 2, "7.00"}};
    for (const Shown& c : shownCells) {
        char text[64] = {};
        ASSERT_EQ(FormGridGetShownText(grid_, c.row, c.column, text, sizeof text), 0);
        EXPECT_STREQ(text, c.shown) << c.row << "," << c.column;
    }
    for (const Shown& c : std::vector<Shown>{{2, 2, "700%"}, {5, 1, "123450%"}}) {
        GridSelectRange(grid_, c.row, c.column, c.row, c.column);
        ASSERT_EQ(FormGridSetNumberFormat(grid_, "0%"), 0);
        char changed[64] = {};
        ASSERT_EQ(FormGridGetShownText(grid_, c.row, c.column, changed, sizeof changed), 0);
        EXPECT_STREQ(changed, c.shown);
    }
    const std::string again = folder.file("again.xlsx");
    ASSERT_EQ(GridWriteFile(grid_, again.c_str(), 4), 0);
    Workbook second;
    ASSERT_EQ(second.read(again), 0);
    EXPECT_EQ(second.format(3, 1), "0.00%");
    EXPECT_EQ(second.format(5, 1), "0%");
    EXPECT_EQ(second.number(3, 1), 0.25);
    EXPECT_EQ(second.number(5, 1), 1234.5);
}

// A sort moves what each cell holds with its row: the figures saved after it are the numbers of
// the rows they now stand in, the names stay texts.
TEST_F(FormGridTest, Sort_MovesTheCellsNumbersWithTheirRows) {
    TempFolder folder;
    GridSetMaxRow(grid_, 3);
    GridSetMaxCol(grid_, 2);
    GridSetCellText(grid_, 1, 1, "b");
    GridSetCellFigure(grid_, 1, 2, "$1,000.00", 1000);
    GridSetCellText(grid_, 2, 1, "a");
    GridSetCellText(grid_, 2, 2, "none");
    const int32_t keys[] = {1};
    ASSERT_EQ(GridSort(grid_, 1, 1, 2, 2, 1, keys, 1), 0);
    EXPECT_EQ(cell(1, 2), "none");
    EXPECT_EQ(cell(2, 2), "$1,000.00");
    const std::string path = folder.file("sorted.xlsx");
    ASSERT_EQ(GridWriteFile(grid_, path.c_str(), 4), 0);
    Workbook book;
    ASSERT_EQ(book.read(path), 0);
    EXPECT_EQ(book.text(1, 2), "none");
    EXPECT_DOUBLE_EQ(book.number(1, 2), 0.0);
    EXPECT_DOUBLE_EQ(book.number(2, 2), 1000.0);
}

// Key n of the control's sort is the n-th array entry when the count reaches n, else 0: with a
// count of 2 the third entry of the array is not used.
TEST_F(FormGridTest, ProgramSort_PassesTheCountedKeysAndZeroForTheRest) {
    GridSetMaxRow(grid_, 4);
    GridSetMaxCol(grid_, 3);
    const char* rows[4][3] = {{"b", "2", "x"}, {"a", "9", "z"}, {"b", "1", "y"}, {"a", "3", "w"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) GridSetCellText(grid_, r + 1, c + 1, rows[r][c]);
    const int32_t keys[] = {1, 2, -3};
    ASSERT_EQ(GridSort(grid_, 1, 1, 4, 3, 1, keys, 2), 0);
    const char* sorted[4] = {"3", "9", "1", "2"};
    for (int r = 0; r < 4; ++r) {
        char text[8] = {};
        GridGetCellText(grid_, r + 1, 2, text, sizeof text);
        EXPECT_STREQ(text, sorted[r]) << r;
    }
    // One key: rows equal on it keep their order, whatever the second entry says.
    ASSERT_EQ(GridSort(grid_, 1, 1, 4, 3, 1, keys + 1, 1), 0);
    const int32_t byThird[] = {-3, 1};
    ASSERT_EQ(GridSort(grid_, 1, 1, 4, 3, 1, byThird, 1), 0);
    char first[8] = {};
    GridGetCellText(grid_, 1, 3, first, sizeof first);
    EXPECT_STREQ(first, "z");
}

TEST_F(FormGridTest, ClicksAndKeysMoveTheActiveCellAndTellTheParent) {
    GridSetMaxCol(grid_, 3);
    GridSetMaxRow(grid_, 4);
    GridSelectRange(grid_, 1, 1, 1, 1);
    EXPECT_TRUE(GridEvents().empty());  // setting the selection is not the user's move
    click(3, 2);
    int32_t row = 0, column = 0;
    GridGetActiveCell(grid_, &row, &column);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(column, 2);
    ASSERT_EQ(GridEvents().size(), 1u);
    EXPECT_EQ(GridEvents()[0], std::make_pair(1000, 4));
    click(3, 2);  // the same cell: no change to report
    EXPECT_EQ(GridEvents().size(), 1u);
    SendMessageA(grid_, WM_KEYDOWN, VK_DOWN, 0);
    SendMessageA(grid_, WM_KEYDOWN, VK_DOWN, 0);  // past the last row: stays
    GridGetActiveCell(grid_, &row, &column);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(GridEvents().size(), 2u);
    EXPECT_EQ(GridSetActiveCell(grid_, 2, 3), 0);
    EXPECT_EQ(GridEvents().size(), 2u);
}

TEST_F(FormGridTest, TypingReplacesTheActiveCellOnlyWhileEditingIsAllowed) {
    GridSetMaxCol(grid_, 2);
    GridSetMaxRow(grid_, 2);
    GridSetCellText(grid_, 1, 2, "50");
    GridSetActiveCell(grid_, 1, 2);
    GridSetAllowInCellEditing(grid_, 0);
    SendMessageA(grid_, WM_CHAR, '7', 0);
    EXPECT_EQ(cell(1, 2), "50");
    GridSetAllowInCellEditing(grid_, 1);
    SendMessageA(grid_, WM_CHAR, '7', 0);
    SendMessageA(grid_, WM_CHAR, '5', 0);
    EXPECT_EQ(cell(1, 2), "75");
    SendMessageA(grid_, WM_CHAR, '\b', 0);
    EXPECT_EQ(cell(1, 2), "7");
    GridSetAllowDelete(grid_, 0);
    SendMessageA(grid_, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(cell(1, 2), "7");
}

TEST_F(FormGridTest, DraggingAHeadingDividerChangesTheWidthAndRaisesEventNine) {
    GridSetMaxCol(grid_, 2);
    GridSetColWidth(grid_, 1, 2, 256 * 10, 0);
    RECT first{};
    ASSERT_EQ(GridCellRect(grid_, 1, 1, &first), 0);
    SendMessageA(grid_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.right, 5));
    SendMessageA(grid_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(first.right + 40, 5));
    SendMessageA(grid_, WM_LBUTTONUP, 0, MAKELPARAM(first.right + 40, 5));
    int32_t width = 0;
    GridGetColWidth(grid_, 1, &width);
    EXPECT_GT(width, 256 * 10);
    ASSERT_EQ(GridEvents().size(), 1u);
    EXPECT_EQ(GridEvents()[0], std::make_pair(1000, 9));
}

TEST_F(FormGridTest, SortMovesWholeRowsByTheKeyColumnStably) {
    const char* rows[][3] = {{"Packing", "40", "7"}, {"Approve", "5", "3"}, {"Packing", "100", "9"}, {"Billing", "", "4"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) GridSetCellText(grid_, r + 1, c + 1, rows[r][c]);
    const int32_t byName[] = {1};
    ASSERT_EQ(GridSort(grid_, 1, 1, 4, 3, 1, byName, 1), 0);
    const char* expected[] = {"3", "4", "7", "9"};
    for (int r = 0; r < 4; ++r) EXPECT_EQ(cell(r + 1, 3), expected[r]) << r;
    const int32_t byNumberDown[] = {-2};
    ASSERT_EQ(GridSort(grid_, 1, 1, 4, 3, 1, byNumberDown, 1), 0);
    EXPECT_EQ(cell(1, 2), "100");  // numbers compare as numbers
    EXPECT_EQ(cell(2, 2), "40");
}

}  // namespace

namespace {

TEST_F(FormGridTest, SavedSheetsReadBackUnchanged_TextAndWorkbook) {
    TempFolder folder;
    const char* texts[][3] = {{"Invalid or Duplicated \r\n Task & Process Names", "", ""},
                              {"Name", "RN", "Type"},
                              {"Say \"hi\"\tthere", "03", "Task"}};
    GridSetMaxCol(grid_, 3);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c) GridSetCellText(grid_, r + 1, c + 1, texts[r][c]);
    GridSetMaxRow(grid_, 3);
    for (int32_t type : {5, 4}) {
        const std::string path = folder.file(type == 5 ? "report.txt" : "report.xlsx");
        ASSERT_EQ(GridWriteFile(grid_, path.c_str(), type), 0);
        HWND copy = CreateWindowExA(0, kFormGridClass, "", WS_CHILD, 0, 0, 300, 200, host_, 0, 0, nullptr);
        ASSERT_EQ(GridReadFile(copy, path.c_str(), type), 0) << type;
        int32_t rows = 0, columns = 0;
        GridGetMaxRow(copy, &rows);
        GridGetMaxCol(copy, &columns);
        EXPECT_EQ(rows, 3) << type;
        EXPECT_EQ(columns, 3) << type;
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 3; ++c) {
                char text[100] = {};
                GridGetCellText(copy, r + 1, c + 1, text, sizeof text);
                EXPECT_STREQ(text, texts[r][c]) << type << " " << r << " " << c;
            }
        DestroyWindow(copy);
    }
    // The same in a folder whose name has accents, given in the program's code page.
    std::filesystem::create_directory(folder.file("D\xC3\xA9p\xC3\xB4t Nord"));
    for (int32_t type : {5, 4}) {
        const std::string path = folder.file(type == 5 ? "D\xE9p\xF4t Nord/report.txt" : "D\xE9p\xF4t Nord/report.xlsx");
        ASSERT_EQ(GridWriteFile(grid_, path.c_str(), type), 0) << type;
        HWND copy = CreateWindowExA(0, kFormGridClass, "", WS_CHILD, 0, 0, 300, 200, host_, 0, 0, nullptr);
        ASSERT_EQ(GridReadFile(copy, path.c_str(), type), 0) << type;
        char text[100] = {};
        GridGetCellText(copy, 3, 3, text, sizeof text);
        EXPECT_STREQ(text, texts[2][2]) << type;
        DestroyWindow(copy);
    }
    // A truncated text (a quote left open) and a missing file: refused, the grid unchanged.
    const std::string broken = folder.file("broken.txt");
    {
        std::FILE* f = std::fopen(broken.c_str(), "wb");
        std::fputs("A\t\"open", f);
        std::fclose(f);
    }
    // Both are file errors (11), whose text tells the reason.
    char reason[256] = {};
    EXPECT_EQ(GridReadFile(grid_, broken.c_str(), 5), 11);
    GridGetErrorText(grid_, 11, reason, sizeof reason);
    EXPECT_EQ(std::string(reason), "The file is not tab-delimited text: " + broken);
    EXPECT_EQ(GridReadFile(grid_, folder.file("missing.xlsx").c_str(), 4), 11);
    EXPECT_EQ(cell(2, 2), "RN");
}

// The rightmost dark column of pixels inside a rectangle of the image; -1 when none.
int RightmostDark(const RenderedImage& image, const RECT& area) {
    for (int x = area.right - 1; x >= area.left; --x)
        for (int y = area.top; y < area.bottom; ++y)
            if ((image.pixel(x, y) & 0xFF) < 128) return x;
    return -1;
}

// A font chosen for a range is the font its texts are drawn in, not only kept: the same word
// drawn in a bold 14-point font reaches further right than in the grid's own font.
TEST_F(FormGridTest, AFontChosenForARange_IsTheFontItsTextsAreDrawnIn) {
    EnsureGuiForTests();
    GridSetMaxRow(grid_, 2);
    GridSetMaxCol(grid_, 1);
    GridSetColWidth(grid_, 1, 1, 256 * 30, 0);
    GridSetShowGridlines(grid_, 0);
    GridSetCellText(grid_, 1, 1, "Wide");
    GridSetCellText(grid_, 2, 1, "Wide");
    GridSelectRange(grid_, 1, 1, 1, 1);
    ASSERT_EQ(FormGridSetFont(grid_, "DejaVu Sans", 280, 1, RGB(0, 0, 0)), 0);
    GridSetShowSelections(grid_, 0);
    const RenderedImage image = RenderWindowToImage(grid_);
    ASSERT_FALSE(image.empty());
    RECT chosen{}, plain{};
    ASSERT_EQ(GridCellRect(grid_, 1, 1, &chosen), 0);
    ASSERT_EQ(GridCellRect(grid_, 2, 1, &plain), 0);
    const int chosenEnd = RightmostDark(image, RECT{chosen.left + 1, chosen.top + 1, chosen.right - 2, chosen.bottom - 2});
    const int plainEnd = RightmostDark(image, RECT{plain.left + 1, plain.top + 1, plain.right - 2, plain.bottom - 2});
    ASSERT_GT(plainEnd, 0);
    EXPECT_GT(chosenEnd - chosen.left, (plainEnd - plain.left) * 4 / 3) << "the chosen font is not drawn";
}

// The mouse selects a range as in a spreadsheet: a drag from one cell to another, or a click with
// Shift held, from the active cell to the one clicked; the active cell stays where the range began.
TEST_F(FormGridTest, ADragOrAShiftClick_SelectsTheRangeFromTheActiveCell) {
    GridSetMaxRow(grid_, 8);
    GridSetMaxCol(grid_, 4);
    struct Case {
        const char* what;
        int32_t fromRow, fromColumn, toRow, toColumn;
        bool drag;
        int32_t selection[4];
    } const cases[] = {
        {"drag down and right", 2, 1, 4, 3, true, {2, 1, 4, 3}},
        {"drag up and left", 6, 4, 3, 2, true, {3, 2, 6, 4}},
        {"shift-click below", 5, 2, 7, 3, false, {5, 2, 7, 3}},
        {"shift-click above", 5, 2, 1, 1, false, {1, 1, 5, 2}},
    };
    for (const Case& c : cases) {
        RECT from{}, to{};
        ASSERT_EQ(GridCellRect(grid_, c.fromRow, c.fromColumn, &from), 0);
        ASSERT_EQ(GridCellRect(grid_, c.toRow, c.toColumn, &to), 0);
        click(c.fromRow, c.fromColumn);
        if (c.drag) {
            SendMessageA(grid_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.left + 3, from.top + 3));
            SendMessageA(grid_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.left + 3, to.top + 3));
            SendMessageA(grid_, WM_LBUTTONUP, 0, MAKELPARAM(to.left + 3, to.top + 3));
        } else {
            SendMessageA(grid_, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(to.left + 3, to.top + 3));
            SendMessageA(grid_, WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(to.left + 3, to.top + 3));
        }
        int32_t got[4] = {};
        ASSERT_EQ(GridGetSelection(grid_, 0, &got[0], &got[1], &got[2], &got[3]), 0);
        EXPECT_EQ(std::vector<int32_t>(got, got + 4), std::vector<int32_t>(c.selection, c.selection + 4)) << c.what;
        int32_t row = 0, column = 0;
        GridGetActiveCell(grid_, &row, &column);
        EXPECT_EQ(std::make_pair(row, column), std::make_pair(c.fromRow, c.fromColumn)) << c.what;
        // A move without the button held changes nothing.
        SendMessageA(grid_, WM_MOUSEMOVE, 0, MAKELPARAM(from.left + 3, from.top + 3));
        ASSERT_EQ(GridGetSelection(grid_, 0, &got[0], &got[1], &got[2], &got[3]), 0);
        EXPECT_EQ(std::vector<int32_t>(got, got + 4), std::vector<int32_t>(c.selection, c.selection + 4)) << c.what;
    }
}

// The print area and the page breaks show on the screen as dashed lines: round the print area, and
// across the whole sheet as shown (not only as far as its last column or row).
TEST_F(FormGridTest, PrintAreaAndPageBreaks_ShowAsDashedLinesAcrossTheSheet) {
    EnsureGuiForTests();
    GridSetMaxRow(grid_, 12);
    GridSetMaxCol(grid_, 3);
    GridSetShowGridlines(grid_, 0);
    GridSetShowSelections(grid_, 0);
    for (int32_t row = 1; row <= 12; ++row) GridSetCellText(grid_, row, 2, "Text beside the break");
    GridSelectRange(grid_, 3, 2, 5, 3);
    ASSERT_EQ(FormGridSetPrintArea(grid_), 0);
    GridSelectRange(grid_, 8, 2, 8, 2);
    ASSERT_EQ(FormGridAddPageBreak(grid_), 0);
    const RenderedImage image = RenderWindowToImage(grid_);
    ASSERT_FALSE(image.empty());
    RECT first{}, last{}, breakCell{}, lastRow{};
    ASSERT_EQ(GridCellRect(grid_, 3, 2, &first), 0);
    ASSERT_EQ(GridCellRect(grid_, 5, 3, &last), 0);
    // Round the print area: its top, bottom, left and right edges are dashed.
    const int width = last.right - first.left, height = last.bottom - first.top;
    EXPECT_GT(image.countDark(RECT{first.left + 1, first.top, last.right - 1, first.top + 1}), width / 3) << "top";
    EXPECT_GT(image.countDark(RECT{first.left + 1, last.bottom - 1, last.right - 1, last.bottom}), width / 3) << "bottom";
    EXPECT_GT(image.countDark(RECT{first.left, first.top + 1, first.left + 1, last.bottom - 1}), height / 3) << "left";
    EXPECT_GT(image.countDark(RECT{last.right - 1, first.top + 1, last.right, last.bottom - 1}), height / 3) << "right";
    // The breaks above row 8 and left of column 2 run to the edges of the window.
    RECT client{};
    GetClientRect(grid_, &client);
    ASSERT_EQ(GridCellRect(grid_, 8, 2, &breakCell), 0);
    ASSERT_EQ(GridCellRect(grid_, 12, 3, &lastRow), 0);
    const int beyond = client.right - lastRow.right;
    ASSERT_GT(beyond, 60);
    EXPECT_GT(image.countDark(RECT{lastRow.right + 1, breakCell.top, client.right - 1, breakCell.top + 1}), beyond / 3)
        << "the row break ends at the last column";
    // Down the column break, beside texts as much as elsewhere: every row has its dashes.
    for (int32_t row = 1; row <= 12; ++row) {
        RECT cellRect{};
        ASSERT_EQ(GridCellRect(grid_, row, 2, &cellRect), 0);
        if (row >= 3 && row <= 5) continue;  // the print area's edge lies there too
        EXPECT_GT(image.countDark(RECT{breakCell.left, cellRect.top, breakCell.left + 1, cellRect.bottom}), 4)
            << "row " << row;
    }
    EXPECT_GT(image.countDark(RECT{breakCell.left, lastRow.bottom + 1, breakCell.left + 1, client.bottom - 1}),
              (client.bottom - lastRow.bottom) / 3)
        << "the column break ends at the last row";
}

// The print area's dashed frame shows over the solid borders of its cells, one to three pixels
// wide: along each edge its dashes and, between them, light gaps where the border alone is dark.
TEST_F(FormGridTest, PrintArea_ItsDashedFrameShowsOverSolidCellBorders) {
    EnsureGuiForTests();
    GridSetMaxRow(grid_, 12);
    GridSetMaxCol(grid_, 4);
    GridSetShowGridlines(grid_, 0);
    GridSetShowSelections(grid_, 0);
    for (int32_t outline : {1, 2, 3}) {
        SCOPED_TRACE("border of " + std::to_string(outline) + " pixels");
        GridSelectRange(grid_, 3, 2, 6, 3);
        ASSERT_EQ(GridSetBorder(grid_, outline, 1, 1, 1, 1, 0, RGB(0, 0, 0)), 0);
        ASSERT_EQ(FormGridSetPrintArea(grid_), 0);
        const RenderedImage image = RenderWindowToImage(grid_);
        ASSERT_FALSE(image.empty());
        RECT first{}, last{};
        ASSERT_EQ(GridCellRect(grid_, 3, 2, &first), 0);
        ASSERT_EQ(GridCellRect(grid_, 6, 3, &last), 0);
        const struct Edge {
            const char* name;
            RECT line;
        } edges[] = {
            {"top", RECT{first.left + 1, first.top, last.right - 1, first.top + 1}},
            {"bottom", RECT{first.left + 1, last.bottom - 1, last.right - 1, last.bottom}},
            {"left", RECT{first.left, first.top + 1, first.left + 1, last.bottom - 1}},
            {"right", RECT{last.right - 1, first.top + 1, last.right, last.bottom - 1}},
        };
        for (const Edge& e : edges) {
            const int length = (e.line.right - e.line.left) * (e.line.bottom - e.line.top);
            const int dark = image.countDark(e.line);
            EXPECT_GT(dark, length / 2) << e.name << ": the dashes";
            EXPECT_GT(length - dark, length / 8) << e.name << ": the gaps between the dashes";
        }
    }
}

TEST_F(FormGridTest, FontColourSizeAndBordersOnTheSelection) {
    GridSelectRange(grid_, 1, 1, 2, 4);
    ASSERT_EQ(GridSetFontColor(grid_, RGB(0, 0, 255)), 0);
    ASSERT_EQ(GridSetFontSize(grid_, 11), 0);
    char name[32] = {};
    int32_t size = 0, style = 0;
    COLORREF colour = 0;
    ASSERT_EQ(FormGridGetFont(grid_, name, &size, &style, &colour), 0);
    EXPECT_EQ(size, 220);
    EXPECT_EQ(colour, RGB(0, 0, 255));
    ASSERT_EQ(GridSetBorder(grid_, 6, 1, 1, 1, 1, 0, 0), 0);
    int32_t borders = 0;
    ASSERT_EQ(GridGetBorderCount(grid_, &borders), 0);
    EXPECT_EQ(borders, 1);
    EXPECT_EQ(GridSetFontSize(grid_, 0), 1);
    EXPECT_EQ(GridSetBorder(host_, 6, 1, 1, 1, 1, 0, 0), 1);
}

// A text wider than its column runs on over the empty cells to its right, as a sheet shows it,
// instead of being cut at its column; a line break in a text is a break, never a stray glyph: on
// the grid's one line per row it reads as a space.
TEST_F(FormGridTest, ScreenCells_ALongTextRunsOnOverEmptyNeighboursAndALineBreakReadsAsASpace) {
    EnsureGuiForTests();
    GridSetMaxRow(grid_, 4);
    GridSetMaxCol(grid_, 4);
    GridSetColWidth(grid_, 1, 3, 1024, 0);  // four characters each
    GridSetColWidth(grid_, 4, 4, 8192, 0);  // thirty-two
    GridSetCellText(grid_, 1, 1, "Process valid from date not correct");
    GridSetCellText(grid_, 2, 1, "Process valid");
    GridSetCellText(grid_, 2, 2, "X");  // a filled neighbour stops the run
    GridSetCellText(grid_, 3, 4, "Invalid \r\n Names");
    GridSetCellText(grid_, 4, 4, "Invalid Names");
    GridSelectRange(grid_, 1, 1, 1, 1);
    GridSetActiveCell(grid_, 1, 1);
    const RenderedImage image = RenderWindowToImage(grid_);
    ASSERT_FALSE(image.empty());
    RECT second{}, third{}, cutAt{};
    ASSERT_EQ(GridCellRect(grid_, 1, 2, &second), 0);
    ASSERT_EQ(GridCellRect(grid_, 1, 3, &third), 0);
    EXPECT_GT(image.countDark(RECT{second.left + 2, second.top + 2, second.right - 2, second.bottom - 2}), 0) << "row 1 runs on";
    EXPECT_GT(image.countDark(RECT{third.left + 2, third.top + 2, third.right - 2, third.bottom - 2}), 0) << "row 1 runs on";
    ASSERT_EQ(GridCellRect(grid_, 2, 1, &cutAt), 0);
    ASSERT_EQ(GridCellRect(grid_, 2, 3, &third), 0);
    EXPECT_EQ(image.countDark(RECT{third.left + 2, third.top + 2, third.right - 2, third.bottom - 2}), 0) << "row 2 stops at X";
    // Row 3 with its break shows as row 4 without one.
    RECT broken{}, plain{};
    ASSERT_EQ(GridCellRect(grid_, 3, 4, &broken), 0);
    ASSERT_EQ(GridCellRect(grid_, 4, 4, &plain), 0);
    const int width = static_cast<int>(broken.right - broken.left) - 2;
    int differing = 0, dark = 0;
    for (int y = 1; y < broken.bottom - broken.top - 1; ++y) {
        for (int x = 1; x < width; ++x) {
            const bool a = (image.pixel(broken.left + x, broken.top + y) & 0xFF) < 128;
            const bool b = (image.pixel(plain.left + x, plain.top + y) & 0xFF) < 128;
            differing += a != b ? 1 : 0;
            dark += a ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 0);
    EXPECT_EQ(differing, 0) << "the broken text differs from the plain one";
}

}  // namespace
