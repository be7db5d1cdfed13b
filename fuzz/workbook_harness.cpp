#include "fuzz/workbook_harness.h"

#include "fuzz/fuzz_inputs.h"

#include "libs/comparo/fixture/report_folder.h"
#include "platform/formgrid/workbook.h"

#include "zip_parts.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Every cell's text and number, so that each formula is computed.
void TouchEveryCell(Workbook& book) {
    for (int32_t s = 1; s <= book.sheetCount(); ++s) {
        book.setCurrentSheet(s);
        const int32_t rows = book.lastRow(), columns = book.lastColumn();
        for (const auto& row : book.sheets()[static_cast<size_t>(s - 1)].rows) {
            for (const auto& cell : row.second) {
                (void)book.text(row.first, cell.first);
                (void)book.number(row.first, cell.first);
            }
        }
        FuzzRequire(rows >= 0 && rows <= kWorkbookMaxRow && columns >= 0 && columns <= kWorkbookMaxColumn,
                    "the last row and column lie on the sheet");
    }
}

// Two sheets with print areas (one a single cell, one name that is no print area beside them),
// page breaks across and down, column widths, a grid number format, a percentage and a formula.
std::string LayoutWorkbook() {
    return ZipBytes({
        {"xl/workbook.xml",
         "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<bookViews><workbookView activeTab=\"1\"/></bookViews><sheets>"
         "<sheet name=\"Layout\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Other sheet\" sheetId=\"2\" r:id=\"rId2\"/>"
         "</sheets><definedNames>"
         "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">Layout!$B$2:$D$9</definedName>"
         "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\">'Other sheet'!$C$3</definedName>"
         "<definedName name=\"Total\">Layout!$C$9</definedName></definedNames></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Type=\"worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/></Relationships>"},
        {"xl/styles.xml",
         "<styleSheet><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"#,##0.00\"/></numFmts>"
         "<fonts count=\"1\"><font><b/><sz val=\"11\"/><name val=\"Arial\"/></font></fonts>"
         "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\"/><xf numFmtId=\"164\" fontId=\"0\"/>"
         "<xf numFmtId=\"10\" fontId=\"0\"/></cellXfs></styleSheet>"},
        {"xl/worksheets/sheet1.xml",
         "<worksheet><cols><col min=\"1\" max=\"2\" width=\"12.5\"/></cols><sheetData>"
         "<row r=\"2\"><c r=\"B2\" s=\"1\"><v>1234.5</v></c><c r=\"C2\" t=\"inlineStr\"><is><t>Cost</t></is></c></row>"
         "<row r=\"9\"><c r=\"C9\" s=\"2\"><f>B2/10000</f><v>0.12345</v></c></row></sheetData>"
         "<rowBreaks count=\"2\" manualBreakCount=\"2\"><brk id=\"4\" max=\"16383\" man=\"1\"/>"
         "<brk id=\"6\" man=\"1\"/></rowBreaks><colBreaks count=\"1\"><brk id=\"2\" man=\"1\"/></colBreaks></worksheet>"},
        {"xl/worksheets/sheet2.xml",
         "<worksheet><sheetData><row r=\"3\"><c r=\"C3\"><v>7</v></c></row></sheetData>"
         "<rowBreaks><brk id=\"1\"/></rowBreaks></worksheet>"},
    }, true);
}

}  // namespace

int RunWorkbookInput(const std::string& folder, const uint8_t* data, size_t size) {
    Workbook book;
    book.setEntry(2, 3, "before");
    const int32_t code = book.readBytes(std::string(reinterpret_cast<const char*>(data), size));
    if (code != 0) {
        FuzzRequire(book.sheetCount() == 1 && book.text(2, 3) == "before", "a refused file changes nothing");
        return 1;
    }
    FuzzRequire(book.sheetCount() >= 1 && book.currentSheet() >= 1 && book.currentSheet() <= book.sheetCount(),
                "a read workbook has a current sheet");
    for (const Workbook::Sheet& sheet : book.sheets()) {
        if (sheet.printRow1 > 0)
            FuzzRequire(sheet.printRow1 <= sheet.printRow2 && sheet.printRow2 <= kWorkbookMaxRow && sheet.printColumn1 >= 1 &&
                            sheet.printColumn1 <= sheet.printColumn2 && sheet.printColumn2 <= kWorkbookMaxColumn,
                        "a print area lies on its sheet");
        for (int32_t row : sheet.rowBreaks) FuzzRequire(row >= 2 && row <= kWorkbookMaxRow, "a row break lies on its sheet");
        for (int32_t column : sheet.columnBreaks)
            FuzzRequire(column >= 2 && column <= kWorkbookMaxColumn, "a column break lies on its sheet");
    }
    TouchEveryCell(book);
    const std::string path = folder + "back.xlsx";
    FuzzRequire(book.write(path) == 0, "a read workbook is written again");
    Workbook back;
    FuzzRequire(back.read(path) == 0, "the written workbook is read back");
    FuzzRequire(back.sheetCount() == book.sheetCount(), "the sheets come back");
    for (int32_t s = 1; s <= book.sheetCount(); ++s) {
        book.setCurrentSheet(s);
        back.setCurrentSheet(s);
        FuzzRequire(back.lastRow() == book.lastRow(), "the rows come back");
    }
    book.setCurrentSheet(1);
    book.insertCells(2, -1, 4, -1, 3);
    book.deleteCells(1, 2, 3, 5, 2);
    book.deleteCells(3, -1, 5, -1, 3);
    TouchEveryCell(book);
    return 0;
}

std::vector<std::pair<std::string, std::string>> WorkbookSeeds(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> seeds;
    Workbook book;
    book.setSheetCount(2);
    book.setSheetName(1, "Case Times");
    book.setEntry(1, 1, "Case by case Times");
    book.setEntry(4, 2, "2.5");
    book.setEntry(5, 2, "4");
    book.setEntry(6, 2, "=AVERAGE(B4:B5)");
    book.setFormat(6, 2, "\"$\"#,##0.0#;(\"$\"#,##0.0#)");
    book.setCurrentSheet(2);
    book.setEntry(4, 3, "='Case Times'!B6*2+LOG10(100)");
    book.setEntry(5, 3, "text & <markup>");
    if (book.write(folder + "formulas.xlsx") == 0) seeds.emplace_back("formulas", FuzzFileBytes(folder + "formulas.xlsx"));
    const std::string layout = LayoutWorkbook();
    if (!layout.empty()) seeds.emplace_back("layout", layout);
    ReportFolderSpec spec;
    if (WriteReportFolder(folder, spec)) {
        for (const char* name : {"procinf.xlsx", "pcct.xlsx"}) seeds.emplace_back(name, FuzzFileBytes(folder + name));
    }
    return seeds;
}

std::string WorkbookOfOneSheet(const std::string& sheet) {
    return WorkbookBytes({"worksheets/sheet1.xml"}, {{"xl/worksheets/sheet1.xml", sheet}});
}
