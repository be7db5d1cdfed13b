#include "tools/analysis_templates/analysis_templates.h"

#include <cstdint>
#include <vector>

namespace analysis_templates {
namespace {

// Where a placeholder's value comes from: the source workbook, the form ("<Text>" or "<Table>"),
// its sheet, first cell, last cell, whether the range (or the single cell) is exact, the block.
struct PlaceholderSource {
    const char* placeholder;
    const char* source;
    const char* form;
    int32_t sheet, row, column, lastRow, lastColumn, exact, block;
};

// Sheets of the summary workbook: 1 Summary (row 4: start, end, process cases in columns 7 to 9),
// 2 Process Cases (from row 3: case and percent in columns 2 and 3). Of the comparison workbook:
// 3 Time and 4 Cost (row 3 headings, the measures from row 4 with process 1, process 2 and the
// difference in columns 3 to 5). The extra-information workbook: issues in B2, goals in C2.
const PlaceholderSource kPlaceholders[] = {
    {"<Title>", "<Current>", "<Text>", 0, 2, 1, 0, 0, 0, 0},
    {"<Start>", "<Summary>", "<Text>", 1, 4, 7, 0, 0, 0, 0},
    {"<End>", "<Summary>", "<Text>", 1, 4, 8, 0, 0, 0, 0},
    {"<Cases>", "<Summary>", "<Text>", 1, 4, 9, 0, 0, 0, 0},
    {"<Issues>", "<Extra>", "<Text>", 0, 2, 2, 0, 0, 1, 0},
    {"<Goals>", "<Extra>", "<Text>", 0, 2, 3, 0, 0, 1, 0},
    {"<TimeTable>", "<Comparison>", "<Table>", 3, 3, 2, 5, 5, 1, 0},
    {"<CostTable>", "<Comparison>", "<Table>", 4, 3, 2, 5, 5, 1, 0},
    {"<CaseTable>", "<Summary>", "<Table>", 2, 3, 2, 0, 3, 0, 0},
};

}  // namespace

std::string RedesignTemplate() {
    // The header is the English one that the report replaces by the machine's own.
    return "{\\rtf1\\adeflang1025\\ansi\\ansicpg1252\\uc1\\adeff0\\deff0\\stshfdbch13\\stshfloch0\\stshfhich0\\stshfbi0"
           "\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}"
           "Times New Roman;}}\r\n"
           "{\\colortbl;\\red0\\green0\\blue0;}\r\n"
           "\\paperw12242\\paperh15842\\margl1797\\margr1797\\widowctrl\\sectd\r\n"
           "\\pard\\qc{\\fs36\\b <Title>}\\par\r\n"
           "\\pard\\par\r\n"
           "{\\b Simulated from }<Start>{\\b  to }<End>{\\b , process cases: }<Cases>\\par\r\n"
           "\\par\r\n{\\fs28\\b Issues}\\par\r\n<Issues>\\par\r\n"
           "\\par\r\n{\\fs28\\b Goals}\\par\r\n<Goals>\\par\r\n"
           "\\par\r\n{\\fs28\\b Times of the two processes}\\par\r\n<TimeTable>\r\n"
           "\\par\r\n{\\fs28\\b Costs of the two processes}\\par\r\n<CostTable>\r\n"
           "\\par\r\n{\\fs28\\b Process cases}\\par\r\n<CaseTable>\r\n"
           "\\par\r\n}\r\n";
}

void BuildPlaceholderTable(Workbook& book) {
    book.clear();
    book.setSheetName(1, "Placeholders");
    book.setEntry(1, 1, "Placeholders of the redesign report");
    book.setEntry(2, 1, "Redesign Report");
    const char* headings[] = {"Placeholder", "Source", "Form", "", "Sheet", "Row", "Column",
                              "Last row", "Last column", "Exact", "Block"};
    for (int32_t c = 0; c < 11; ++c) book.setEntry(3, c + 1, headings[c]);
    int32_t row = 4;
    for (const PlaceholderSource& p : kPlaceholders) {
        book.setEntry(row, 1, p.placeholder);
        book.setEntry(row, 2, p.source);
        book.setEntry(row, 3, p.form);
        const int32_t numbers[] = {p.sheet, p.row, p.column, p.lastRow, p.lastColumn, p.exact, p.block};
        for (int32_t c = 0; c < 7; ++c) book.setEntry(row, 5 + c, std::to_string(numbers[c]));
        ++row;
    }
    book.setEntry(row, 2, "<None>");
}

}  // namespace analysis_templates
