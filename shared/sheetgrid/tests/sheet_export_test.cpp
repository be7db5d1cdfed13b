// A result table exported to a spreadsheet file: the type offered by the number of rows, the row
// limit, the file types the dialog's choices write, cancelling, a write error, and a real workbook
// unpacked here with its title row bold, italic and blue.
#include "shared/sheetgrid/sheet_export.h"

#include "shared/sheetgrid/sheet_cell.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/workbook_check.h"
#include "platform/formgrid/workbook.h"
#include "platform/win32/locale.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The named member of a zip archive, "" when missing.
std::string ZipMember(const std::string& archive, const char* member) {
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    // An archive that cannot be opened gives the same "" as a missing member, so a caller that
    // searches for expected text fails in both cases.
    if (!zip) return "";
    std::string text;
    if (zip_file_t* file = zip_fopen(zip, member, 0)) {
        char buffer[4096];
        // Reads in pieces because a member may be longer than the buffer. zip_fread returns 0 at
        // the end and -1 on an error, and both stop the loop.
        for (zip_int64_t n; (n = zip_fread(file, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
        zip_fclose(file);
    }
    zip_close(zip);
    return text;
}

// The closing box names the file as the user knows it on this system.
bool Exported(const std::string& text, const std::string& path) { return text == "File Exported to  " + path; }

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // Moves on by one character, so overlapping matches would count too. CR LF cannot overlap
    // itself, which makes the result an exact number of line ends.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The style attribute of a cell of a worksheet's XML ("" without one).
std::string StyleOf(const std::string& sheet, const std::string& cell) {
    // The closing quote belongs to the search text, so that A1 does not match A10.
    const size_t at = sheet.find("<c r=\"" + cell + "\"");
    // A missing cell gives "?", which keeps it apart from a cell that is there but has no style.
    if (at == std::string::npos) return "?";
    const size_t end = sheet.find('>', at);
    const size_t style = sheet.find(" s=\"", at);
    // A style found behind the end of this tag belongs to a later cell.
    if (style == std::string::npos || style > end) return "";
    // 4 is the length of the searched ` s="`, so the result is what stands between the quotes.
    return sheet.substr(style + 4, sheet.find('"', style + 4) - style - 4);
}

// Gives each test a hidden frame with a child window as the export's owner, a temporary folder,
// and a cell file with matching titles. makeCells may be called several times in a test, each call
// replacing the file and the titles.
class SheetExportTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        EnsureGuiForTests();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "SheetExportTestHost";
        // The result is ignored, so a class still registered by an earlier test serves as well.
        RegisterClassA(&wc);
        frame_ = CreateWindowExA(0, "SheetExportTestHost", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, 0, 0, 0, nullptr);
        owner_ = CreateWindowExA(0, "SheetExportTestHost", "", WS_CHILD, 0, 200, 600, 200, frame_, 0, 0, nullptr);
    }
    void TearDown() override {
        if (file_ != HFILE_ERROR) _lclose(file_);
        // Destroying the frame takes its child owner_ with it.
        DestroyWindow(frame_);
        PlatformTest::TearDown();
    }
    // A cell file of `rows` x `columns` cells "r<row>c<column> ".
    void makeCells(int32_t rows, int32_t columns) {
        // The handle of an earlier table is closed first, since the same file name is created
        // anew.
        if (file_ != HFILE_ERROR) _lclose(file_);
        file_ = _lcreat(folder_.file("cells").c_str(), 0);
        // Cells lie row by row from index 0: with 2 columns, row 3 column 2 goes to (3 - 1) * 2 +
        // 1 = 5. The row is widened to 64 bits before the multiplication.
        for (int32_t r = 1; r <= rows; ++r)
            for (int32_t c = 1; c <= columns; ++c)
                WriteSheetCell(file_, (int64_t{r} - 1) * columns + (c - 1),
                               SheetCell{"r" + std::to_string(r) + "c" + std::to_string(c) + " ", 0, 0});
        titles_.clear();
        for (int32_t c = 1; c <= columns; ++c) titles_.push_back("Title " + std::to_string(c) + " ");
    }

    TempFolder folder_;
    HWND frame_ = 0, owner_ = 0;
    // HFILE_ERROR stands for no open file and lets makeCells and TearDown skip the close.
    HFILE file_ = HFILE_ERROR;
    std::vector<std::string> titles_;
};

TEST_F(SheetExportTest, TheRowCountChoosesTheOfferedTypeAndTheLimit) {
    struct Case {
        int32_t rows;
        int offeredFilter;  // 0-based: 0 text, 1 workbook (type 4), 2 large workbook (type 11)
        const char* box;
    };
    // 16300 and 16301 lie on both sides of the step from the plain to the large workbook. 40000 is
    // over the export limit, yet the dialog is still expected after the box.
    const Case cases[] = {{16300, 1, nullptr},
                          {16301, 2, nullptr},
                          {40000, 2, "Rows are 40000 only 32100 can be exported..."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        makeCells(c.rows, 1);
        presenter_->clear();
        // The dialog is answered with a cancel, as only the request and the box matter here.
        presenter_->cancelFile();
        // Counted before the call, so that the check finds exactly one new request whatever
        // earlier rounds left behind.
        const size_t asked = presenter_->fileRequests().size();
        ExportTableToSheet(owner_, titles_, file_, c.rows, 1);
        ASSERT_EQ(presenter_->fileRequests().size(), asked + 1);
        const FileDialogRequest& request = presenter_->fileRequests().back();
        EXPECT_EQ(request.title, "Export Sheet");
        EXPECT_TRUE(request.save);
        EXPECT_EQ(request.filterIndex, c.offeredFilter);
        if (c.box) {
            ASSERT_EQ(presenter_->boxes().size(), 1u);  // cancelling adds no box
            EXPECT_EQ(presenter_->boxes()[0].caption, "Export");
            EXPECT_EQ(presenter_->boxes()[0].text, c.box);
        } else {
            EXPECT_TRUE(presenter_->boxes().empty());
        }
    }
}

TEST_F(SheetExportTest, FortyThousandRowsWriteTheFirst32100BelowTheTitles) {
    makeCells(40000, 2);
    const std::string path = folder_.file("big.txt");
    presenter_->answerFile(path, 0);  // the text type
    ExportTableToSheet(owner_, titles_, file_, 40000, 2);
    const std::string text = folder_.read("big.txt");
    // 32100 rows and the title line.
    EXPECT_EQ(Count(text, "\r\n"), 32101u);
    // rfind at position 0 tests the start of the text only. The titles keep their trailing blank
    // while the data cells lose theirs.
    EXPECT_EQ(text.rfind("Title 1 \tTitle 2 \r\nr1c1\tr1c2\r\n", 0), 0u);
    EXPECT_NE(text.find("r32100c2\r\n"), std::string::npos);
    EXPECT_EQ(text.find("r32101c1"), std::string::npos);
    // The first box is the row limit's, the second the closing one.
    ASSERT_EQ(presenter_->boxes().size(), 2u);
    EXPECT_TRUE(Exported(presenter_->boxes()[1].text, path)) << presenter_->boxes()[1].text;
}

TEST_F(SheetExportTest, TheDialogsTextChoiceWritesTextAndItsWorkbookChoiceAWorkbook) {
    makeCells(2, 2);
    struct Case {
        int filter;
        bool workbook;
    };
    // Two rows are offered the plain workbook. An answer of -1 names no entry of the list and must
    // still write a workbook.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{-1, true}}) {
        SCOPED_TRACE(c.filter);
        const std::string name = "out" + std::to_string(c.filter + 1) + (c.workbook ? ".xlsx" : ".txt");
        presenter_->answerFile(folder_.file(name), c.filter);
        ExportTableToSheet(owner_, titles_, file_, 2, 2);
        const std::string bytes = folder_.read(name);
        // A workbook is a zip archive, whose first two bytes are "PK".
        if (c.workbook) EXPECT_EQ(bytes.substr(0, 2), "PK");
        else EXPECT_EQ(bytes, "Title 1 \tTitle 2 \r\nr1c1\tr1c2\r\nr2c1\tr2c2\r\n");
    }
    // Offered the large workbook (11), choosing the plain workbook (2) writes a workbook too.
    makeCells(16301, 1);
    presenter_->answerFile(folder_.file("large.xlsx"), 1);
    ExportTableToSheet(owner_, titles_, file_, 16301, 1);
    EXPECT_EQ(folder_.read("large.xlsx").substr(0, 2), "PK");
}

TEST_F(SheetExportTest, AThreeByTwoWorkbookHoldsTheTextsAndABoldItalicBlueTitleRow) {
    makeCells(3, 2);
    const std::string path = folder_.file("table.xlsx");
    presenter_->answerFile(path);
    ExportTableToSheet(owner_, titles_, file_, 3, 2);
    const std::string strings = ZipMember(path, "xl/sharedStrings.xml");
    // The angle brackets pin the data texts to a whole string element, so a leftover blank would
    // fail the search.
    for (const char* text : {"Title 1 ", "Title 2 ", ">r1c1<", ">r3c2<"}) EXPECT_NE(strings.find(text), std::string::npos) << text;
    EXPECT_EQ(strings.find("r1c1 "), std::string::npos);  // the trailing blank went
    const std::string sheet = ZipMember(path, "xl/worksheets/sheet1.xml");
    // The titles take row 1, so the three data rows end at row 4: r3c2 is in B4, and there must be
    // no A5.
    EXPECT_NE(sheet.find("r=\"B4\""), std::string::npos);
    EXPECT_EQ(sheet.find("r=\"A5\""), std::string::npos);
    // The title cells carry a style whose font is bold, italic and blue; the data cells do not.
    const std::string styles = ZipMember(path, "xl/styles.xml");
    EXPECT_NE(styles.find("<b/><i/>"), std::string::npos);
    // The colour is written as alpha, red, green, blue: FF0000FF is opaque blue.
    EXPECT_NE(styles.find("rgb=\"FF0000FF\""), std::string::npos);
    // The searches above only show that such fonts exist somewhere in the styles. These two lines
    // add that the title cells share one style and that the data below has another.
    EXPECT_EQ(StyleOf(sheet, "A1"), StyleOf(sheet, "B1"));
    EXPECT_NE(StyleOf(sheet, "A1"), StyleOf(sheet, "A2"));
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].caption, "Export");
    EXPECT_TRUE(Exported(presenter_->boxes()[0].text, path)) << presenter_->boxes()[0].text;
}

// The tables' figures ("1,234.50000 " as the locale writes them, a whole count, a cost with the
// money sign in front) reach the workbook as numbers that a spreadsheet can add, shown as the table
// showed them and holding every digit it showed; names stay texts, also one made of digits and
// letters, and so do codes that only look like numbers (a leading zero, digits grouped wrongly, more
// digits than a number keeps).
TEST_F(SheetExportTest, FiguresAreNumbersWithEveryDigit_NamesAndCodesTexts) {
    SetSystemLocaleForTests(0x0409);
    if (file_ != HFILE_ERROR) _lclose(file_);
    file_ = _lcreat(folder_.file("figures").c_str(), 0);
    // The titles fill sheet row 1, so cells[0] lands in row 2 and cells[5] in row 7.
    const char* cells[][3] = {{"Job 1 ", "1,234.50000 ", "3 "},
                              {"2nd Job ", "-0.25000 ", "12 "},
                              {"007 ", "1,234,567.89 ", "$617,288.50000 "},
                              {"12,34 ", "12,345,678.90 ", "$-5.00000 "},
                              {"1234567890123456 ", "123456789012 ", "9,876,543.210 "},
                              {"0.5 ", "1.2.3 ", "$ 1,160.00 "}};
    const int32_t rows = static_cast<int32_t>(std::size(cells));
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < 3; ++c) WriteSheetCell(file_, r * 3 + c, SheetCell{cells[r][c], 0, 0});
    titles_ = {"Job ", "Cycle Duration(C-h) ", "Cost($) "};
    const std::string path = folder_.file("figures.xlsx");
    presenter_->answerFile(path);
    ExportTableToSheet(owner_, titles_, file_, rows, 3, {}, "$");
    // Set back before the first ASSERT, which would leave the function on failure and skip it.
    SetSystemLocaleForTests(0);
    const std::string sheet = ZipMember(path, "xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<c r=\"B2\" s=\""), std::string::npos);
    // The stored value drops the closing zeros of "1,234.50000 "; the number format brings them
    // back on screen.
    EXPECT_NE(sheet.find("<v>1234.5</v>"), std::string::npos) << sheet;
    Workbook book;
    ASSERT_EQ(book.read(path), 0);
    // Rows and columns count from 1 with the title row included: {4, 2} is cells[2][1],
    // "1,234,567.89 ". The NaN rows are the leading zero, the wrong grouping, the 16 digits and
    // the two decimal points.
    const struct {
        int32_t row, column;
        double value;  // NaN: a text
    } read[] = {{4, 2, 1234567.89}, {5, 2, 12345678.9}, {6, 2, 123456789012.0}, {6, 3, 9876543.21}, {4, 3, 617288.5},
                {4, 1, NAN}, {5, 1, NAN}, {6, 1, NAN}, {7, 2, NAN}};
    // Looks up with find, so a missing row or cell gives false and does not throw. A missing cell
    // and a text therefore look alike here.
    const auto isNumber = [&book](int32_t row, int32_t column) {
        const auto& rowsRead = book.sheets().at(0).rows;
        const auto r = rowsRead.find(row);
        if (r == rowsRead.end()) return false;
        const auto c = r->second.find(column);
        return c != r->second.end() && c->second.isNumber;
    };
    for (const auto& c : read) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        if (std::isnan(c.value)) {
            EXPECT_FALSE(isNumber(c.row, c.column));
        } else {
            // ASSERT, so that the value is read only from a cell known to hold a number.
            ASSERT_TRUE(isNumber(c.row, c.column));
            // Compared exactly: a detour through a 32-bit float would turn 1234567.89 into
            // 1234567.875 and fail.
            EXPECT_EQ(book.number(c.row, c.column), c.value);
        }
    }
    // Each entry gives a cell, 's' for a text or 'n' for a number, and the value with its format
    // behind the bar. The format follows the cell's own text: a comma in it asks for grouping, its
    // decimals set the zeros, and "$ 1,160.00 " keeps the blank after the sign. A7 is a number in
    // the name column, so the text decides and not the column.
    EXPECT_TRUE(KeepWorkbookForCheck(path, "sheet_export",
                                     {{"A1", 's', "Job "},
                                      {"A2", 's', "Job 1"},
                                      {"B2", 'n', "1234.5|#,##0.00000"},
                                      {"C2", 'n', "3"},
                                      {"A3", 's', "2nd Job"},
                                      {"B3", 'n', "-0.25|0.00000"},
                                      {"C3", 'n', "12"},
                                      {"A4", 's', "007"},
                                      {"B4", 'n', "1234567.89|#,##0.00"},
                                      {"C4", 'n', "617288.5|\"$\"#,##0.00000"},
                                      {"A5", 's', "12,34"},
                                      {"B5", 'n', "12345678.9|#,##0.00"},
                                      {"C5", 'n', "-5|\"$\"0.00000"},
                                      {"A6", 's', "1234567890123456"},
                                      {"B6", 'n', "123456789012"},
                                      {"C6", 'n', "9876543.21|#,##0.000"},
                                      {"A7", 'n', "0.5|0.0"},
                                      {"B7", 's', "1.2.3"},
                                      {"C7", 'n', "1160|\"$ \"#,##0.00"}}));
}

TEST_F(SheetExportTest, EmptyTablesExportNothingAndWriteErrorsAreShown) {
    makeCells(0, 2);
    // No rows, and then no columns: both must return before any dialog or box.
    ExportTableToSheet(owner_, titles_, file_, 0, 2);
    ExportTableToSheet(owner_, titles_, file_, 3, 0);
    EXPECT_TRUE(presenter_->fileRequests().empty());
    EXPECT_TRUE(presenter_->boxes().empty());
    makeCells(1, 1);
    // The folders in this path are not created, so the dialog succeeds and the writing fails.
    const std::string path = folder_.file("missing/folder/x.xlsx");
    presenter_->answerFile(path);
    ExportTableToSheet(owner_, titles_, file_, 1, 1);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].caption, "Export");
    // Only the start of the message is fixed here; what follows it is left open.
    EXPECT_EQ(presenter_->boxes()[0].text.rfind("Cannot write the file ", 0), 0u);
    EXPECT_NE(presenter_->boxes()[0].style & MB_ICONEXCLAMATION, 0u);
    // The report window is gone again.
    EXPECT_EQ(FindWindowExA(frame_, 0, "RepWClass", nullptr), 0u);
}

}  // namespace
