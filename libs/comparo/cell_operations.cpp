// Column copies between the run's workbooks, the growing and shrinking of tables, the formulas of
// grown rows and the length of lists.
#include "libs/comparo/reports_run.h"

#include <cctype>

namespace {

// Cell texts that the numeric and unit copies read are handled up to 99 characters.
std::string CellTextUpTo99(const Workbook& book, int32_t row, int32_t column) {
    std::string text = book.text(row, column);
    if (text.size() > 99) text.resize(99);
    return text;
}

}  // namespace

std::string CopyColumnText(ProcessingReports& r, int32_t srcCol, int32_t srcRow, int32_t count, int32_t dstCol,
                           int32_t dstRow) {
    r.lastCopiedText = r.source.text(srcRow, srcCol);
    for (int32_t i = 0; i < count; ++i) {
        const std::string text = r.source.text(srcRow + i, srcCol);
        r.output.setEntry(dstRow + i, dstCol, text);
        // A number keeps the format it is shown in: a date stays a date, not its count of days.
        const std::string format = r.source.format(srcRow + i, srcCol);
        double number = 0;
        if (!format.empty() && ReadWorkbookEntryNumber(text, &number)) r.output.setFormat(dstRow + i, dstCol, format);
    }
    return r.lastCopiedText;
}

void CopyColumnScaled(ProcessingReports& r, int32_t srcCol, int32_t srcRow, int32_t count, int32_t dstCol,
                      int32_t dstRow, float divisor) {
    r.lastCopiedText = r.source.text(srcRow, srcCol);
    for (int32_t i = 0; i < count; ++i) {
        std::string text = CellTextUpTo99(r.source, srcRow + i, srcCol);
        if (text.empty()) continue;
        r.output.setEntry(dstRow + i, dstCol, PrintNumberText(ParseLocalNumber(text) / static_cast<double>(divisor)));
    }
}

void CopyColumnStripUnit(ProcessingReports& r, int32_t srcCol, int32_t srcRow, int32_t count, int32_t dstCol,
                         int32_t dstRow) {
    r.lastCopiedText = r.source.text(srcRow, srcCol);
    for (int32_t i = 0; i < count; ++i) {
        std::string text = CellTextUpTo99(r.source, srcRow + i, srcCol);
        // Only a letter is a unit: the result workbooks also hold plain numbers, whose last digit
        // belongs to the value.
        if (!text.empty() && std::isalpha(static_cast<unsigned char>(text.back()))) {
            r.unitLetter = text.back();
            text.pop_back();
        }
        r.output.setEntry(dstRow + i, dstCol, text);
    }
}

void CopyColumnStripCode(ProcessingReports& r, int32_t srcCol, int32_t srcRow, int32_t count, int32_t dstCol,
                         int32_t dstRow) {
    auto isCodeLetter = [](char c) {
        auto code = static_cast<unsigned char>(c);
        return code >= 65 && code <= 127;
    };
    r.lastCopiedText = r.source.text(srcRow, srcCol);
    for (int32_t i = 0; i < count; ++i) {
        std::string text = CellTextUpTo99(r.source, srcRow + i, srcCol);
        if (text.size() > 3 && isCodeLetter(text[0])) {
            text.erase(0, 3);
        } else if (text.size() >= 3 && isCodeLetter(text[text.size() - 3])) {
            text.resize(text.size() - 3);
        }
        r.output.setEntry(dstRow + i, dstCol, text);
    }
}

void CopyColumnAnyBook(ProcessingReports& r, const Workbook& book, int32_t srcCol, int32_t srcRow, int32_t count,
                       Workbook& target, int32_t dstCol, int32_t dstRow) {
    r.lastCopiedText = book.text(srcRow, srcCol);
    // Read first: the target may be the book itself.
    std::vector<std::string> texts;
    for (int32_t i = 0; i < count; ++i) texts.push_back(book.text(srcRow + i, srcCol));
    for (int32_t i = 0; i < count; ++i) target.setEntry(dstRow + i, dstCol, texts[static_cast<size_t>(i)]);
}

void CopyColumnNumbers(ProcessingReports& r, const Workbook& book, int32_t srcCol, int32_t srcRow, int32_t count,
                       int32_t dstCol, int32_t dstRow) {
    r.lastCopiedText = book.text(srcRow, srcCol);
    for (int32_t i = 0; i < count; ++i) {
        r.output.setEntry(dstRow + i, dstCol, PrintNumberText(book.number(srcRow + i, srcCol)));
    }
}

void AddColumnNumbers(ProcessingReports& r, const Workbook& book, int32_t srcCol, int32_t srcRow, int32_t count,
                      Workbook& target, int32_t dstCol, int32_t dstRow) {
    r.lastCopiedText = book.text(srcRow, srcCol);
    for (int32_t i = 0; i < count; ++i) {
        double sum = book.number(srcRow + i, srcCol) + target.number(dstRow + i, dstCol);
        target.setEntry(dstRow + i, dstCol, PrintNumberText(sum));
    }
}

void ResizeTableRows(Workbook& book, int32_t row, int32_t delta) {
    if (delta > 0) {
        book.insertCells(row, -1, row + delta - 1, -1, 3);
    } else if (delta < 0) {
        book.deleteCells(row, -1, row - delta - 1, -1, 3);
    }
}

std::string ShiftFormulaRows(const std::string& formula, int32_t delta) {
    return ShiftFormulaReferences(formula, delta);
}

void FillDownFormula(Workbook& book, int32_t column, int32_t row, int32_t count) {
    const std::string formula = book.entry(row, column);
    for (int32_t j = 1; j <= count; ++j) book.setEntry(row + j, column, ShiftFormulaRows(formula, j));
}

int32_t FindLastFilledRow(const Workbook& book, int32_t column, int32_t startRow) {
    int32_t probe = 100;
    while (!book.isEmpty(probe, column) && probe <= kWorkbookMaxRow / 2) probe *= 2;
    int32_t lo = startRow, hi = probe;
    while (hi - lo > 1) {
        int32_t mid = lo + (hi - lo) / 2;
        if (book.isEmpty(mid, column)) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return lo;
}

int32_t CountFilledRows(const Workbook& book, int32_t column, int32_t startRow) {
    if (book.isEmpty(startRow, column)) return 0;
    int32_t row = startRow + 1;
    while (row <= kWorkbookMaxRow && !book.isEmpty(row, column)) ++row;
    return row - startRow + 1;
}
