// The workbook to RTF export: the RTF name of a workbook, three sheets as three centred headings
// with two page breaks, right edges from the column widths in landscape, cell texts escaped, and
// the document opened for the user.
#include "analysis_fixture.h"

#include "programs/analysis/book_rtf_export.h"

#include <filesystem>

namespace {

size_t CountInDocument(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

TEST(BookExportNames, RtfNameOfAWorkbookOrAName) {
    struct Case {
        const char* name;
        const char* folder;
        const char* rtf;
    };
    const Case cases[] = {
        {"/out/book.xlsx", "", "/out/book.rtf"},
        {"/out/BOOK.XLS", "", "/out/BOOK.rtf"},
        {"/out/report.RTF", "", "/out/report.RTF"},
        {"/out/notes", "", "/out/notes.rtf"},
        {"PSReport.rtf", "/out/", "/out/PSReport.rtf"},
        {"C:\\out\\book.xlsx", "", "C:\\out\\book.rtf"},
    };
    for (const Case& c : cases) EXPECT_EQ(RtfNameFor(c.name, c.folder), c.rtf) << c.name;
}

class BookExportTest : public AnalysisTest {};

TEST_F(BookExportTest, ThreeSheets_ThreeHeadingsTwoBreaks_EdgesFromTheColumnWidths) {
    ReportBook book;
    book.SetSheetCount(3);
    const char* names[] = {"First", "Second", "Third"};
    for (int32_t s = 1; s <= 3; ++s) {
        book.SetCurrentSheet(s);
        book.SetSheetName(s, names[s - 1]);
        book.SetEntry(1, 1, "a\nb");
        book.SetEntry(1, 2, "{x}\xe9");
        book.SetColumnWidthTwips(1, 1000);
        book.SetColumnWidthTwips(2, 3000);
    }
    book.SetCurrentSheet(1);
    BookCellLook bold;
    bold.font.bold = 1;
    bold.horizontal = 4;
    bold.bottom = 1;
    book.SetLook(1, 1, bold);
    CBookRtfExporter exporter;
    exporter.Save(&book, folder_.file("book.xlsx"));
    const std::string rtf = folder_.read("book.rtf");
    EXPECT_EQ(opened(), (std::vector<std::string>{folder_.file("book.rtf")}));
    EXPECT_NE(rtf.find("\\lndscpsxn\r\n"), std::string::npos);
    EXPECT_EQ(CountInDocument(rtf, "{\\i \\page}\r\n"), 2u);
    EXPECT_EQ(CountInDocument(rtf, "\\par }\r\n"), 1u);
    EXPECT_NE(rtf.find("\\par\r\n\\qc{\\fs40\\b\\i\\ul \\'46\\'69\\'72\\'73\\'74}\r\n\\par\r\n\\trowd"), std::string::npos);
    EXPECT_EQ(CountInDocument(rtf, "\\cellx3240\r\n"), 3u);
    EXPECT_EQ(CountInDocument(rtf, "\\cellx12962\r\n"), 3u);
    EXPECT_NE(rtf.find("\\clbrdrb\\brdrs\\brdrw15\\brdrcf1\r\n\\cellx3240"), std::string::npos);
    EXPECT_NE(rtf.find("\\qr\\intbl {\\b a\\line b}\\cell"), std::string::npos);
    EXPECT_NE(rtf.find("\\intbl \\'7bx\\'7d\\'e9\\cell"), std::string::npos);
    EXPECT_EQ(CountInDocument(rtf, "\\pard \\fi180\\li-0\r\n"), 3u);
    EXPECT_EQ(book.CurrentSheet(), 1);
}

// A document that cannot be made: the writer's warning, nothing opened.
TEST_F(BookExportTest, CannotCreate_WarnsAndOpensNothing) {
    ReportBook book;
    CBookRtfExporter exporter;
    exporter.Save(&book, folder_.file("no/such/book.xlsx"));
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Cannot create file..!");
    EXPECT_TRUE(opened().empty());
}

// Open reads the workbook and names its document beside it; a missing file throws.
TEST_F(BookExportTest, Open_ReadsTheWorkbook_AMissingOneFails) {
    Workbook source;
    source.setEntry(2, 2, "shown");
    ASSERT_EQ(source.write(folder_.file("book.xlsx")), 0);
    ReportBook book;
    CBookRtfExporter exporter;
    EXPECT_EQ(exporter.Open(nullptr, folder_.file("book.xlsx")), -1);
    EXPECT_EQ(exporter.Open(&book, folder_.file("book.xlsx")), 0);
    EXPECT_EQ(book.Entry(2, 2), "shown");
    EXPECT_EQ(exporter.rtfName(), folder_.file("book.rtf"));
    EXPECT_THROW(exporter.Open(&book, folder_.file("gone.xlsx")), BookFailure);
}

// The program names its files in the code page ("Dépôt Nord" in code page 1252 bytes); the
// workbook is written there and read back from the same name.
TEST_F(BookExportTest, FolderWithAccents_WorkbookWrittenAndReadBack) {
    std::filesystem::create_directory(folder_.file("D\xC3\xA9p\xC3\xB4t Nord"));
    const std::string path = folder_.file("D\xE9p\xF4t Nord/book.xlsx");
    ReportBook written;
    written.SetEntry(1, 3, "Cost");
    ASSERT_NO_THROW(written.WriteFile(path, 0));
    EXPECT_TRUE(std::filesystem::exists(folder_.file("D\xC3\xA9p\xC3\xB4t Nord/book.xlsx")));
    ReportBook book;
    CBookRtfExporter exporter;
    ASSERT_NO_THROW(exporter.Open(&book, path));
    EXPECT_EQ(book.Entry(1, 3), "Cost");
}

}  // namespace
