// The workbook reader on archives made to cost it: parts named by several sheets, parts that
// inflate far past their archive, sheets of millions of cells and columns set over and over. Each
// is refused at once with one code, or read in time proportional to its size, and a refused file
// changes nothing.
#include "platform/formgrid/workbook.h"

#include "platform/testing/platform_test.h"
#include "zip_parts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

class WorkbookBoundsTest : public PlatformTest {};

using Part = ZipPart;

std::string SheetXml(const std::string& inside) { return "<worksheet><sheetData>" + inside + "</sheetData></worksheet>"; }

// Reads the bytes into a workbook that holds a cell of its own; a refusal must leave it as it was.
int32_t ReadInto(const std::string& bytes) {
    Workbook target;
    target.setEntry(3, 3, "mine");
    const int32_t code = target.readBytes(bytes);
    if (code != workbook_error::None) {
        EXPECT_EQ(target.sheetCount(), 1);
        EXPECT_EQ(target.text(3, 3), "mine");
    }
    return code;
}

TEST_F(WorkbookBoundsTest, SheetsNamingOnePartAreRefused) {
    const std::string sheet = SheetXml("<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>");
    struct Case {
        const char* what;
        std::vector<std::string> targets;
        int32_t code;
    };
    const Case cases[] = {
        {"parts of their own", {"worksheets/sheet1.xml", "worksheets/sheet2.xml"}, 0},
        {"three sheets, one part", {"worksheets/sheet1.xml", "worksheets/sheet1.xml", "worksheets/sheet1.xml"}, 3},
        {"the same part spelt otherwise", {"worksheets/sheet1.xml", "/xl/worksheets/SHEET1.xml"}, 3},
        {"a sheet naming the shared strings", {"worksheets/sheet1.xml", "sharedStrings.xml"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadInto(WorkbookBytes(c.targets, {{"xl/worksheets/sheet1.xml", sheet},
                                                     {"xl/worksheets/sheet2.xml", sheet},
                                                     {"xl/sharedStrings.xml", "<sst><si><t>x</t></si></sst>"}})),
                  c.code);
    }
}

// 200 sheets naming one sound part of 12 MB: the parts would inflate to 2.5 GB. The archive is some
// tens of kilobytes.
TEST_F(WorkbookBoundsTest, AWorkbookThatWouldInflatePastTheBoundIsRefusedBeforeReadingIt) {
    std::vector<Part> parts;
    parts.emplace_back("xl/worksheets/sheet1.xml", SheetXml(Repeated("<row r=\"1\"/>", size_t{16} << 20 >> 4) + "<row r=\"2\"><c><v>1</v></c></row>"));
    const std::vector<std::string> targets(200, "worksheets/sheet1.xml");
    const std::string bytes = WorkbookBytes(targets, std::move(parts));
    EXPECT_LT(bytes.size(), 256u << 10);
    EXPECT_EQ(ReadInto(bytes), workbook_error::TooLarge);
}

// Cells past the bound are refused, also where each is empty or repeats the one before (the same
// cell with a value repeated costs the same per cell: see workbook_reader_bench).
TEST_F(WorkbookBoundsTest, SheetsOfMoreCellsThanTheBoundAreRefused) {
    struct Case {
        const char* what;
        const char* row;  // a row element's start, its cell, its end
        const char* cell;
        size_t cellsPerRow;
        size_t rows;
    };
    const Case cases[] = {
        {"2,010,000 empty cells", "<row>", "<c/>", 10000, 201},
        {"one cell 2,000,001 times", "<row r=\"1\">", "<c r=\"A1\"/>", 2000001, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string row = c.row + Repeated(c.cell, c.cellsPerRow) + "</row>";
        std::vector<Part> parts;
        parts.emplace_back("xl/worksheets/sheet1.xml", SheetXml(Repeated(row, c.rows)));
        EXPECT_EQ(ReadInto(WorkbookBytes({"worksheets/sheet1.xml"}, std::move(parts))), workbook_error::TooLarge);
    }
}

// Every node of the parts counts against the bound of 26,000,000 (13 for each of the 2,000,000
// cells), cells or not: an element with each of its attributes, a text, and a comment or
// processing instruction as 16 (the parser makes them far ahead of the node it gives and keeps them
// to the part's end; each costs it as much as ten elements). A workbook at the bound reads; one node
// more of any kind is refused as too large. (Its parts before the sheet's hold 12 nodes, the
// sheet's root and data 2, its 1,624,998 comments 25,999,968.)
struct NodeBoundCase {
    const char* what;
    const char* last;  // behind the comments and the element of 17 attributes
    int32_t code;
};

void PrintTo(const NodeBoundCase& c, std::ostream* os) { *os << c.what; }

class WorkbookNodeBoundTest : public WorkbookBoundsTest, public testing::WithParamInterface<NodeBoundCase> {};

TEST_P(WorkbookNodeBoundTest, EveryNodeCountsAgainstTheBound) {
    const std::string comments = Repeated("<!---->", 1624998);
    std::string seventeen;
    for (char a = 'a'; a < 'a' + 17; ++a) seventeen += std::string(" ") + a + "=\"\"";
    std::string sheet;
    sheet.reserve(comments.size() + 200);
    sheet.append("<worksheet>").append(comments).append("<y" + seventeen).append(GetParam().last).append("<sheetData/></worksheet>");
    const std::string bytes = WorkbookBytes({"worksheets/sheet1.xml"}, {{"xl/worksheets/sheet1.xml", std::move(sheet)}});
    EXPECT_LT(bytes.size(), 64u << 10);
    EXPECT_EQ(ReadInto(bytes), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Nodes, WorkbookNodeBoundTest,
                         testing::Values(NodeBoundCase{"AtTheBound", "/>", workbook_error::None},
                                         NodeBoundCase{"AnAttributeMore", " z=\"\"/>", workbook_error::TooLarge},
                                         NodeBoundCase{"ATextMore", "/>t", workbook_error::TooLarge},
                                         NodeBoundCase{"ACommentMore", "/><!---->", workbook_error::TooLarge},
                                         NodeBoundCase{"AProcessingInstructionMore", "/><?p?>", workbook_error::TooLarge}),
                         [](const testing::TestParamInfo<NodeBoundCase>& info) { return std::string(info.param.what); });

// Below the bound a sheet of many cells still reads: 200,000 cells with their values.
TEST_F(WorkbookBoundsTest, ASheetOfManyCellsUnderTheBoundReads) {
    Workbook book;
    EXPECT_EQ(book.readBytes(WorkbookBytes({"worksheets/sheet1.xml"},
                                           {{"xl/worksheets/sheet1.xml", SheetXml("<row r=\"1\">" + Repeated("<c r=\"A1\"><v>1</v></c>", 200000) + "</row>")}})),
              workbook_error::None);
    EXPECT_EQ(book.text(1, 1), "1");
}

// A sound workbook under the cell bound reads past the node bound it had: 180,000 rows of four
// cells with a style and a value each (720,000 cells, 4,140,000 nodes), as the suite's writer
// writes them, was refused by a node bound of 4,000,000 (so was one of 320,000 rows). The workbook
// benchmark reads one of the most cells, 2,000,000.
TEST_F(WorkbookBoundsTest, ASoundWorkbookUnderTheCellBoundReads) {
    std::string rows;
    rows.reserve(size_t{180000} * 120);
    for (int32_t r = 1; r <= 180000; ++r) {
        const std::string n = std::to_string(r);
        rows += "<row r=\"" + n + "\" spans=\"1:4\">";
        for (const char* column : {"A", "B", "C", "D"}) rows += std::string("<c r=\"") + column + n + "\" s=\"1\"><v>" + n + "</v></c>";
        rows += "</row>";
    }
    Workbook book;
    ASSERT_EQ(book.readBytes(WorkbookBytes({"worksheets/sheet1.xml"}, {{"xl/worksheets/sheet1.xml", SheetXml(rows)}})),
              workbook_error::None);
    EXPECT_EQ(book.text(180000, 4), "180000");
    EXPECT_EQ(book.text(1, 1), "1");
}

// A start tag past the bounds of received XML (1000 attributes, 1 MiB) is refused as too large
// before the parser reads it, in any part: a row of 64,000 attributes (a workbook of 121 KB held
// the reader for 4.5 to 7 s), shared strings, the workbook part; also in a part in UTF-16.
TEST_F(WorkbookBoundsTest, StartTagsPastTheirBoundsAreRefused) {
    auto attributes = [](int count) {
        std::string out;
        for (int i = 0; i < count; ++i) out += " a" + std::to_string(i) + "=\"\"";
        return out;
    };
    auto utf16 = [](const std::string& text) {
        std::string out = "\xFF\xFE";
        for (char c : text) out += std::string{c, '\0'};
        return out;
    };
    const std::string cell = "<c r=\"A1\"><v>1</v></c>";
    struct Case {
        const char* what;
        std::vector<Part> parts;
        int32_t code;
    };
    const Case cases[] = {
        {"a row of 1000 attributes", {{"xl/worksheets/sheet1.xml", SheetXml("<row" + attributes(1000) + ">" + cell + "</row>")}}, workbook_error::None},
        {"a row of 1001", {{"xl/worksheets/sheet1.xml", SheetXml("<row" + attributes(1001) + ">" + cell + "</row>")}}, workbook_error::TooLarge},
        {"a row of 64,000", {{"xl/worksheets/sheet1.xml", SheetXml("<row" + attributes(64000) + ">" + cell + "</row>")}}, workbook_error::TooLarge},
        {"a cell of 1 MiB", {{"xl/worksheets/sheet1.xml", SheetXml("<row><c t=\"" + std::string(size_t{1} << 20, 's') + "\"/></row>")}},
         workbook_error::TooLarge},
        {"a shared string", {{"xl/worksheets/sheet1.xml", SheetXml("")}, {"xl/sharedStrings.xml", "<sst><si" + attributes(1001) + "/></sst>"}},
         workbook_error::TooLarge},
        {"in UTF-16", {{"xl/worksheets/sheet1.xml", utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + SheetXml("<row" + attributes(1001) + "/>"))}},
         workbook_error::TooLarge},
        {"UTF-16 within", {{"xl/worksheets/sheet1.xml", utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + SheetXml("<row>" + cell + "</row>"))}},
         workbook_error::None},
        // A part that declares an encoding which reads its bytes otherwise is no workbook's part.
        {"in UTF-7", {{"xl/worksheets/sheet1.xml", "<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + SheetXml("")}}, workbook_error::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadInto(WorkbookBytes({"worksheets/sheet1.xml"}, c.parts)), c.code);
    }
    std::vector<Part> parts = {{"xl/worksheets/sheet1.xml", SheetXml("")}};
    parts.emplace_back("xl/workbook.xml", "<workbook" + attributes(1001) + "><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>");
    EXPECT_EQ(ReadInto(ZipBytes(parts)), workbook_error::TooLarge);
}

// Columns set by overlapping ranges take the width of the last range that covers them; a range
// with no width or one out of range sets nothing.
TEST_F(WorkbookBoundsTest, OverlappingColumnRangesTakeTheLastWidth) {
    const std::string sheet =
        "<worksheet><cols>"
        "<col min=\"1\" max=\"5\" width=\"10\"/><col min=\"3\" max=\"4\" width=\"20\"/><col min=\"2\" max=\"2\" width=\"30\"/>"
        "<col min=\"4\" max=\"16384\" width=\"300\"/><col min=\"5\" max=\"7\" width=\"40\"/><col min=\"9\" max=\"9\"/>"
        "<col min=\"16384\" max=\"16384\" width=\"1.5\"/>"
        "</cols><sheetData><row><c><v>1</v></c></row></sheetData></worksheet>";
    Workbook book;
    ASSERT_EQ(book.readBytes(WorkbookBytes({"worksheets/sheet1.xml"}, {{"xl/worksheets/sheet1.xml", sheet}})), 0);
    const std::map<int32_t, double> expected = {{1, 10}, {2, 30}, {3, 20}, {4, 20}, {5, 40}, {6, 40}, {7, 40}, {16384, 1.5}};
    EXPECT_EQ(book.sheets()[0].columnWidths, expected);
}

}  // namespace
