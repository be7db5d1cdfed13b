#include "fuzz/workbook_harness.h"

#include "fuzz/fuzz_inputs.h"

#include "libs/comparo/fixture/report_folder.h"
#include "platform/formgrid/workbook.h"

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
    ReportFolderSpec spec;
    if (WriteReportFolder(folder, spec)) {
        for (const char* name : {"procinf.xlsx", "pcct.xlsx"}) seeds.emplace_back(name, FuzzFileBytes(folder + name));
    }
    return seeds;
}
