// The workbook to RTF export.
#include "programs/analysis/book_rtf_export.h"

#include "programs/analysis/book_cells.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// Turns the open workbook into an RTF document, sheet by sheet and row by row. Open remembers the
// path it read, and Save uses that path's folder for a name that has none. The export then moves
// the book itself from sheet to sheet, because the row, column and cell calls answer for the
// current sheet.
constexpr size_t kCellTextSlot = 255;  // a cell's text, cut to fit its slot

bool EndsWithNoCase(const std::string& text, const std::string& end) {
    if (text.size() < end.size()) return false;
    // The size check above keeps this start from falling before the beginning of the text.
    return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

std::string RtfNameFor(const std::string& name, const std::string& folder) {
    std::string rtf = name;
    // "Cases.XLSX" loses 5 characters and becomes "Cases.rtf"; "Cases.old" matches none of the
    // three and becomes "Cases.old.rtf".
    if (EndsWithNoCase(rtf, ".xlsx")) rtf = rtf.substr(0, rtf.size() - 5) + ".rtf";
    else if (EndsWithNoCase(rtf, ".xls")) rtf = rtf.substr(0, rtf.size() - 4) + ".rtf";
    else if (!EndsWithNoCase(rtf, ".rtf")) rtf += ".rtf";
    if (FolderOfPath(rtf).empty()) rtf = folder + rtf;
    return rtf;
}

void CBookRtfExporter::reset() { control_ = nullptr; }

int32_t CBookRtfExporter::Open(ReportBook* control, const std::string& path) {
    reset();
    if (control == nullptr) return -1;
    control_ = control;
    sourceName_ = path;
    rtfName_ = RtfNameFor(path, FolderOfPath(path));
    control_->ReadFile(path);
    return 0;
}

void CBookRtfExporter::Save(ReportBook* control, const std::string& name) {
    control_ = control;
    rtfName_ = RtfNameFor(name, FolderOfPath(sourceName_));
    if (control_ != nullptr) exportBook();
}

void CBookRtfExporter::exportBook() {
    // When the document cannot be created, the book's current sheet has not been touched yet.
    if (!writer_.Create(rtfName_.c_str(), RtfPage::Landscape)) return;
    const int32_t sheets = control_->SheetCount();
    // Remembered so that the user's sheet is current again after the loop.
    const int32_t shown = control_->CurrentSheet();
    for (int32_t s = 1; s <= sheets; ++s) {
        if (s > 1) writer_.PageBreak();
        control_->SetCurrentSheet(s);
        writeSheet();
    }
    control_->SetCurrentSheet(shown);
    writer_.Close(1);
}

void CBookRtfExporter::writeSheet() {
    const int32_t rows = control_->LastRow(), columns = control_->LastColumn();
    const std::string name = control_->SheetName(control_->CurrentSheet());
    const int32_t total = BookColumnsWidth(*control_, 1, columns);
    const RtfTextFormat heading{20, 1, 1, 1, RtfAlign::Centre};
    writer_.Paragraphs(1);
    writer_.Text(name, &heading);
    writer_.Paragraphs(1);
    // One row of cells, filled anew for each row; a negative column count gives an empty vector
    // instead of a huge size.
    std::vector<RtfTableCell> cells(static_cast<size_t>(std::max(columns, 0)));
    for (int32_t row = 1; row <= rows; ++row) {
        for (int32_t c = 1; c <= columns; ++c) cells[static_cast<size_t>(c - 1)] = cellOf(row, c, total);
        writer_.TableRow(cells.data(), columns);
    }
    writer_.EndTable();
}

RtfTableCell CBookRtfExporter::cellOf(int32_t row, int32_t column, int32_t totalWidth) {
    // Longer text is cut to its first 255 bytes; shorter text passes whole.
    return BookCellDescriptor(*control_, row, column, totalWidth, control_->Entry(row, column).substr(0, kCellTextSlot));
}
