#include "platform/formgrid/workbook.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/workbook_check.h"
#include "zip_parts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>
#include <zip.h>

namespace {

class WorkbookTest : public PlatformTest {};

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The archive with a byte of its first part's name in the local header flipped: the archive no
// longer agrees with its directory.
std::string DamagedCopy(std::string bytes) {
    bytes[40] = static_cast<char>(bytes[40] ^ 0x5A);
    return bytes;
}

TEST_F(WorkbookTest, EntriesBecomeTextsNumbersAndComputedFormulas) {
    Workbook book;
    book.setEntry(1, 1, "label");
    book.setEntry(4, 2, "2");
    book.setEntry(5, 2, "4.5");
    book.setEntry(6, 2, "-1.5");
    book.setEntry(2, 4, "10");
    book.setEntry(4, 3, "=B4*C5/$D$2+1");
    book.setEntry(5, 3, "3");
    book.setEntry(7, 2, "=SUM(B4:B6)");
    book.setEntry(8, 2, "=AVERAGE(B4:B6)");
    book.setEntry(9, 2, "=(B4+B5)*2-B6/3");
    book.setEntry(10, 2, "=LOG10(D2)");
    book.setEntry(11, 2, "=B4/0");
    book.setEntry(12, 2, "=B12+1");
    EXPECT_EQ(book.text(1, 1), "label");
    EXPECT_EQ(book.number(1, 1), 0);
    EXPECT_EQ(book.text(5, 2), "4.5");
    EXPECT_DOUBLE_EQ(book.number(4, 3), 1.6);
    EXPECT_EQ(book.text(7, 2), "5");
    EXPECT_DOUBLE_EQ(book.number(8, 2), 5.0 / 3);
    EXPECT_DOUBLE_EQ(book.number(9, 2), 13.5);
    EXPECT_EQ(book.text(10, 2), "1");
    EXPECT_EQ(book.text(11, 2), "#DIV/0!");
    EXPECT_EQ(book.text(12, 2), "#VALUE!");  // a circle, not a hang
    EXPECT_EQ(book.entry(7, 2), "=SUM(B4:B6)");
    book.setEntry(4, 2, "12");
    EXPECT_EQ(book.text(7, 2), "15");  // recomputed after a change
    EXPECT_EQ(book.lastRow(), 12);
    EXPECT_EQ(book.lastColumn(), 4);
}

TEST_F(WorkbookTest, FormulasReachOtherSheetsByName) {
    Workbook book;
    book.setSheetCount(2);
    book.setSheetName(1, "Sheet 1");
    book.setEntry(2, 1, "7");
    book.setCurrentSheet(2);
    book.setEntry(1, 1, "='Sheet 1'!A2*2");
    EXPECT_EQ(book.text(1, 1), "14");
}

TEST_F(WorkbookTest, WholeRowInsertAndDeleteMoveCellsAndFormulas) {
    Workbook book;
    book.setSheetCount(2);
    book.setSheetName(1, "Cases");
    for (int r = 4; r <= 5; ++r) book.setEntry(r, 2, std::to_string(r));
    book.setEntry(6, 2, "=AVERAGE(B4:B5)");
    book.setCurrentSheet(2);
    book.setEntry(1, 1, "=Cases!B6");
    book.setCurrentSheet(1);

    // Rows inserted inside the table: the average row moves down and its range grows.
    ASSERT_TRUE(book.insertCells(5, -1, 7, -1, 3));
    EXPECT_EQ(book.entry(9, 2), "=AVERAGE(B4:B8)");
    EXPECT_EQ(book.text(8, 2), "5");
    book.setCurrentSheet(2);
    EXPECT_EQ(book.entry(1, 1), "=Cases!B9");
    book.setCurrentSheet(1);

    // Deleted again: the range shrinks back.
    ASSERT_TRUE(book.deleteCells(5, -1, 7, -1, 3));
    EXPECT_EQ(book.entry(6, 2), "=AVERAGE(B4:B5)");
    ASSERT_TRUE(book.deleteCells(5, -1, 5, -1, 3));
    EXPECT_EQ(book.entry(5, 2), "=AVERAGE(B4:B4)");
    EXPECT_EQ(book.text(5, 2), "4");
    // A single reference to a deleted cell.
    book.setEntry(10, 1, "=B4+1");
    ASSERT_TRUE(book.deleteCells(4, -1, 4, -1, 3));
    EXPECT_EQ(book.entry(9, 1), "=#REF!+1");
    EXPECT_EQ(book.text(9, 1), "#REF!");
    // Row -1 to -3: every row.
    ASSERT_TRUE(book.deleteCells(-1, -1, -3, -1, 3));
    EXPECT_EQ(book.lastRow(), 0);
}

TEST_F(WorkbookTest, ColumnShiftMovesOnlyTheGivenColumns) {
    Workbook book;
    for (int r = 4; r <= 6; ++r) {
        for (int c = 7; c <= 10; ++c) book.setEntry(r, c, std::to_string(r * 100 + c));
    }
    ASSERT_TRUE(book.deleteCells(5, 8, 5, 9, 2));
    EXPECT_EQ(book.text(5, 8), "608");
    EXPECT_EQ(book.text(6, 8), "");
    EXPECT_EQ(book.text(5, 7), "507");   // other columns stay
    EXPECT_EQ(book.text(5, 10), "510");
    ASSERT_TRUE(book.insertCells(5, 8, 6, 9, 2));
    EXPECT_EQ(book.text(5, 8), "");
    EXPECT_EQ(book.text(7, 9), "609");
    EXPECT_EQ(book.text(6, 7), "607");
    EXPECT_FALSE(book.insertCells(5, 8, 4, 9, 2));
    EXPECT_FALSE(book.insertCells(5, 8, 6, 9, 1));
}

TEST_F(WorkbookTest, CopyRangeTakesEntriesAndFormatsOfAnotherWorkbook) {
    Workbook source, target;
    source.setEntry(1, 1, "a");
    source.setEntry(2, 1, "=1+1");
    source.setFormat(2, 1, "0.00");
    target.setEntry(6, 3, "old");
    ASSERT_TRUE(target.copyRange(source, 1, 1, 3, 1, 5, 3));
    EXPECT_EQ(target.text(5, 3), "a");
    EXPECT_EQ(target.text(6, 3), "2");
    EXPECT_EQ(target.format(6, 3), "0.00");
    EXPECT_TRUE(target.isEmpty(7, 3));
}

TEST_F(WorkbookTest, WrittenWorkbookReadsBackWithValuesFormatsAndSheets) {
    TempFolder folder;
    Workbook book;
    book.setSheetCount(3);
    book.setSheetName(1, "Summary");
    book.setSheetName(2, "Sheet 2");
    book.setSheetName(3, "");
    book.setCurrentSheet(2);
    book.setEntry(1, 1, "Process cases");
    book.setEntry(4, 2, "2.5");
    book.setEntry(5, 2, "3.5");
    book.setEntry(6, 2, "=SUM(B4:B5)");
    book.setFormat(6, 2, "\"$\"#,##0.0#;(\"$\"#,##0.0#)");
    book.setEntry(7, 2, "12.5h");
    const std::string path = folder.file("out.xlsx");
    ASSERT_EQ(book.write(path), 0);

    Workbook back;
    ASSERT_EQ(back.read(path), 0);
    ASSERT_EQ(back.sheetCount(), 3);
    EXPECT_EQ(back.sheetName(1), "Summary");
    EXPECT_EQ(back.sheetName(2), "Sheet 2");
    EXPECT_EQ(back.sheetName(3), "Sheet3");
    EXPECT_EQ(back.currentSheet(), 2);
    EXPECT_EQ(back.text(1, 1), "Process cases");
    EXPECT_EQ(back.number(4, 2), 2.5);
    EXPECT_EQ(back.entry(6, 2), "=SUM(B4:B5)");
    EXPECT_EQ(back.number(6, 2), 6);
    EXPECT_EQ(back.format(6, 2), "\"$\"#,##0.0#;(\"$\"#,##0.0#)");
    EXPECT_EQ(back.text(7, 2), "12.5h");
    // The stored value of the formula is there for readers that do not compute.
    EXPECT_EQ(back.sheets()[1].rows.at(6).at(2).number, 6);
    EXPECT_TRUE(KeepWorkbookForCheck(path, "workbook_model",
                                     {{"'Sheet 2'!A1", 's', "Process cases"},
                                      {"'Sheet 2'!B4", 'n', "2.5"},
                                      {"'Sheet 2'!B6", 'f', "=SUM(B4:B5)"},
                                      {"'Sheet 2'!B7", 's', "12.5h"}}));
}

// A formula whose value is an error is stored with that error, not with 0, so that a reader which
// shows the values written shows the error; a line break of a text is stored as LF alone (a CR
// would come back as "_x000D_" or be dropped).
TEST_F(WorkbookTest, ErrorsAndLineBreaksAreStoredAsReadersShowThem) {
    TempFolder folder;
    Workbook book;
    book.setEntry(1, 1, "2");
    const struct {
        int32_t row;
        const char* entry;
        const char* shown;
        const char* stored;  // the cell as the sheet's part holds it
    } cells[] = {
        {2, "=A1/0", "#DIV/0!", "<c r=\"A2\" t=\"e\"><f>A1/0</f><v>#DIV/0!</v></c>"},
        {3, "=AVERAGE(C1:C2)", "#DIV/0!", "<c r=\"A3\" t=\"e\"><f>AVERAGE(C1:C2)</f><v>#DIV/0!</v></c>"},
        {4, "=#REF!+1", "#REF!", "<c r=\"A4\" t=\"e\"><f>#REF!+1</f><v>#REF!</v></c>"},
        {5, "=A1*3", "6", "<c r=\"A5\"><f>A1*3</f><v>6</v></c>"},
    };
    for (const auto& c : cells) book.setEntry(c.row, 1, c.entry);
    book.setEntry(6, 1, "Dedicated\r\nIndirect Costs");
    book.setEntry(7, 1, "One\rTwo\nThree");
    for (const auto& c : cells) EXPECT_EQ(book.text(c.row, 1), c.shown) << c.entry;
    const std::string path = folder.file("errors.xlsx");
    ASSERT_EQ(book.write(path), 0);

    const std::string sheet = ZipPartText(path, "xl/worksheets/sheet1.xml");
    for (const auto& c : cells) EXPECT_NE(sheet.find(c.stored), std::string::npos) << c.entry << " in " << sheet;
    const std::string strings = ZipPartText(path, "xl/sharedStrings.xml");
    EXPECT_NE(strings.find("Dedicated\nIndirect Costs"), std::string::npos) << strings;
    EXPECT_NE(strings.find("One\nTwo\nThree"), std::string::npos) << strings;
    EXPECT_EQ(strings.find("_x000D_"), std::string::npos) << strings;

    Workbook back;
    ASSERT_EQ(back.read(path), 0);
    for (const auto& c : cells) {
        EXPECT_EQ(back.entry(c.row, 1), c.entry);
        EXPECT_EQ(back.text(c.row, 1), c.shown);
    }
    EXPECT_EQ(back.text(6, 1), "Dedicated\nIndirect Costs");
    EXPECT_TRUE(KeepWorkbookForCheck(path, "workbook_errors",
                                     {{"A2", 'e', "#DIV/0!"},
                                      {"A3", 'e', "#DIV/0!"},
                                      {"A4", 'e', "#REF!"},
                                      {"A5", 'f', "=A1*3"},
                                      {"A6", 's', "Dedicated\nIndirect Costs"},
                                      {"A7", 's', "One\nTwo\nThree"}}));
}

TEST_F(WorkbookTest, TruncatedOrForeignFilesAreRefusedAndChangeNothing) {
    TempFolder folder;
    Workbook book;
    book.setEntry(1, 1, "kept");
    const std::string path = folder.file("good.xlsx");
    ASSERT_EQ(book.write(path), 0);
    std::string bytes = ReadFileBytes(path);

    Workbook target;
    target.setEntry(3, 3, "mine");
    struct Case {
        const char* what;
        std::string bytes;
        int32_t code;
    };
    const Case cases[] = {
        {"truncated", bytes.substr(0, bytes.size() / 2), 2},
        {"damaged part", DamagedCopy(bytes), 3},
        {"text file", "just some text, not a workbook", 2},
        {"empty", "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(target.readBytes(c.bytes), c.code);
        EXPECT_EQ(target.text(3, 3), "mine");
    }
    EXPECT_EQ(target.read(folder.file("missing.xlsx")), 1);
    EXPECT_EQ(target.text(3, 3), "mine");
}

// The workbook file at `path` with one part's text changed by `edit`; its bytes.
template <class Edit>
std::string WithPartEdited(const std::string& path, const char* part, Edit edit) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), 0, &error);
    if (!archive) return {};
    std::string text;
    zip_stat_t stat;
    if (zip_stat(archive, part, 0, &stat) == 0) {
        text.resize(stat.size);
        zip_file_t* file = zip_fopen(archive, part, 0);
        if (file) {
            zip_fread(file, text.data(), stat.size);
            zip_fclose(file);
        }
    }
    edit(text);
    zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0);
    zip_file_add(archive, part, source, ZIP_FL_OVERWRITE);
    zip_close(archive);
    return ReadFileBytes(path);
}

// The book's active tab when it names one of its sheets, else the first sheet.
TEST_F(WorkbookTest, ActiveTabOutOfRangeKeepsTheFirstSheet) {
    TempFolder folder;
    const struct {
        const char* tab;
        int32_t current;
    } cases[] = {{"0", 1}, {"2", 3}, {"3", 1}, {"-1", 1}, {"x", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        Workbook book;
        book.setSheetCount(3);
        book.setCurrentSheet(2);
        const std::string path = folder.file("tabs.xlsx");
        ASSERT_EQ(book.write(path), 0);
        const std::string bytes = WithPartEdited(path, "xl/workbook.xml", [&](std::string& text) {
            const size_t at = text.find("activeTab=\"1\"");
            ASSERT_NE(at, std::string::npos) << text;
            text.replace(at, 13, std::string("activeTab=\"") + c.tab + "\"");
        });
        Workbook back;
        ASSERT_EQ(back.readBytes(bytes), 0);
        EXPECT_EQ(back.sheetCount(), 3);
        EXPECT_EQ(back.currentSheet(), c.current);
    }
}

// Cells of each kind the file format has, with the format's escapes of characters in their texts;
// a shared string past the end of the list makes the sheet damaged.
TEST_F(WorkbookTest, CellKindsAndEscapedCharactersAsTheFileFormatDefinesThem) {
    TempFolder folder;
    const struct {
        const char* shared;  // the index of the shared string in C1
        int32_t code;
    } cases[] = {{"0", 0}, {"1", 3}, {"-1", 3}, {"", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shared);
        Workbook book;
        book.setEntry(1, 1, "shared");
        const std::string path = folder.file("kinds.xlsx");
        ASSERT_EQ(book.write(path), 0);
        const std::string bytes = WithPartEdited(path, "xl/worksheets/sheet1.xml", [&](std::string& text) {
            const size_t from = text.find("<sheetData");
            const size_t to = text.find("</sheetData>");
            ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << text;
            text.replace(from, to + 12 - from,
                         std::string("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>in_x0020_line</t></is></c>"
                                     "<c r=\"B1\" t=\"str\"><v>cached</v></c><c r=\"C1\" t=\"s\"><v>") +
                             c.shared +
                             "</v></c><c r=\"D1\"><v>2.5</v></c></row><row><c t=\"inlineStr\"><is><t>_x005F_x0041_</t></is></c>"
                             "<c t=\"inlineStr\"><is><t>_x41_</t></is></c></row></sheetData>");
        });
        Workbook back;
        back.setEntry(9, 9, "mine");
        ASSERT_EQ(back.readBytes(bytes), c.code);
        if (c.code != 0) {
            EXPECT_EQ(back.text(9, 9), "mine");
            continue;
        }
        EXPECT_EQ(back.text(1, 1), "in line");
        EXPECT_EQ(back.text(1, 2), "cached");
        EXPECT_EQ(back.text(1, 3), "shared");
        EXPECT_EQ(back.number(1, 4), 2.5);
        EXPECT_EQ(back.text(2, 1), "_x0041_");  // the escaped underscore
        EXPECT_EQ(back.text(2, 2), "_x41_");    // four hexadecimal digits or no escape
    }
}

// A document type declaration in any part refuses the file, which then changes nothing.
TEST_F(WorkbookTest, APartWithADoctypeIsRefused) {
    TempFolder folder;
    const struct {
        const char* part;
        int32_t code;  // the book's own part unread is no workbook; a sheet's is damage
    } cases[] = {{"xl/workbook.xml", 2}, {"xl/worksheets/sheet1.xml", 3}};
    for (const auto& [part, code] : cases) {
        SCOPED_TRACE(part);
        Workbook book;
        book.setEntry(1, 1, "kept");
        const std::string path = folder.file("typed.xlsx");
        ASSERT_EQ(book.write(path), 0);
        const std::string bytes = WithPartEdited(path, part, [](std::string& text) {
            const size_t at = text.find("?>");
            ASSERT_NE(at, std::string::npos) << text;
            text.insert(at + 2, "<!DOCTYPE x [<!ENTITY e \"entity\">]>");
        });
        Workbook target;
        target.setEntry(3, 3, "mine");
        EXPECT_EQ(target.readBytes(bytes), code);
        EXPECT_EQ(target.text(3, 3), "mine");
    }
}

TEST_F(WorkbookTest, FailedWriteLeavesTheTargetAsItWas) {
    TempFolder folder;
    Workbook book;
    book.setEntry(1, 1, "x");
    EXPECT_EQ(book.write(folder.file("no such folder/out.xlsx")), 4);
    folder.write("out.xlsx", "previous");
    book.setSheetCount(2);
    ASSERT_EQ(book.write(folder.file("out.xlsx")), 0);
    EXPECT_NE(folder.read("out.xlsx"), "previous");
}

// A received folder may hold links planted at the names a write uses, to files of the user's
// elsewhere: at the old temporary name beside the target ("<target>.writing~") and at the target
// itself. The workbook is written under a fresh name and renamed over the target: no file of the
// user's changes, and the link at the target is replaced by the workbook.
TEST_F(WorkbookTest, WriteIntoAFolderWithPlantedLinks_ChangesNoFileTheyLeadTo) {
    TempFolder folder, elsewhere;
    elsewhere.write("mine.txt", "the user's own");
    elsewhere.write("other.txt", "another of the user's");
    ASSERT_EQ(symlink(elsewhere.file("mine.txt").c_str(), folder.file("pcs.xlsx.writing~").c_str()), 0);
    ASSERT_EQ(symlink(elsewhere.file("other.txt").c_str(), folder.file("linked.xlsx").c_str()), 0);
    Workbook book;
    book.setEntry(1, 1, "Cost");
    ASSERT_EQ(book.write(folder.file("pcs.xlsx")), 0);
    ASSERT_EQ(book.write(folder.file("linked.xlsx")), 0);
    EXPECT_EQ(elsewhere.read("mine.txt"), "the user's own");
    EXPECT_EQ(elsewhere.read("other.txt"), "another of the user's");
    EXPECT_TRUE(std::filesystem::is_symlink(folder.file("pcs.xlsx.writing~")));
    EXPECT_FALSE(std::filesystem::is_symlink(folder.file("linked.xlsx")));
    for (const char* name : {"pcs.xlsx", "linked.xlsx"}) {
        Workbook again;
        ASSERT_EQ(again.read(folder.file(name)), 0) << name;
        EXPECT_EQ(again.text(1, 1), "Cost");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()), 3)
        << "no temporary file stays";
}

// A number's text as a cell shows it: whole numbers as their digits up to 15 of them, past that and
// for fractions as %.15g gives it, without an exponent between 1e-9 and 1e15.
TEST(WorkbookNumberTextTest, WholeNumbersFractionsAndTheEdges) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.0, "0"},
                 {-0.0, "0"},
                 {1.0, "1"},
                 {-42.0, "-42"},
                 {999999999999999.0, "999999999999999"},
                 {-999999999999999.0, "-999999999999999"},
                 {1e15, "1e+15"},
                 {2.5, "2.5"},
                 {-0.125, "-0.125"},
                 {0.1 + 0.2, "0.3"},
                 {1.5e-7, "0.00000015"},
                 {1e-10, "1e-10"}};
    for (const auto& c : cases) EXPECT_EQ(WorkbookNumberText(c.value), c.text) << c.value;
}

TEST_F(WorkbookTest, ShiftFormulaReferencesMovesRelativeRowsOnly) {
    struct Case {
        const char* formula;
        int32_t delta;
        const char* shifted;
    };
    const Case cases[] = {
        {"=SUM(B4:B9)", 3, "=SUM(B7:B12)"},
        {"=B4*C4/$D$2", 1, "=B5*C5/$D$2"},
        {"=B4*C4/$D$2", 2, "=B6*C6/$D$2"},
        {"=B$4+$B$4+$B4", 1, "=B$4+$B$4+$B5"},
        {"='Sheet 1'!A1", 1, "='Sheet 1'!A2"},
        {"='It''s'!A1", 1, "='It''s'!A2"},
        {"=LOG10(B4)", 1, "=LOG10(B5)"},
        {"=Summary!C3+\"B4\"", 2, "=Summary!C5+\"B4\""},
        {"=B2", -2, "=#REF!"},
        {"text B4", 1, "text B4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShiftFormulaReferences(c.formula, c.delta), c.shifted) << c.formula;
    }
    std::string longFormula = "=B4";
    for (int i = 0; i < 300; ++i) longFormula += "+B4";
    std::string expected = "=B5";
    for (int i = 0; i < 300; ++i) expected += "+B5";
    EXPECT_EQ(ShiftFormulaReferences(longFormula, 1), expected);  // no length limit
}

}  // namespace
