// The redesign report from the RTF template.
#include "programs/analysis/redesign_report.h"

#include "programs/analysis/analysis_host.h"
#include "programs/analysis/book_cells.h"

#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/test_reset.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Builds an RTF report by passing a template through placeholder replacement. The constructor
// loads the placeholder table and the comparison workbook, opens the output and hands the template
// to processTemplate, which reads it in pieces; fillChunk looks for the table's placeholders in
// each piece, gets their values from PlaceholderValue and passes the result to the writer. One
// workbook lent by the caller serves the three source files in turn, with loaded_ telling which it
// holds, so text must be taken from it before another source is selected.
constexpr size_t kTemplatePiece = 1000;
constexpr int32_t kFirstPlaceholderRow = 4;
constexpr const char* kTemplateHeader =
    "{\\rtf1\\adeflang1025\\ansi\\ansicpg1252\\uc1\\adeff0\\deff0\\stshfdbch13\\stshfloch0\\stshfhich0\\stshfbi0"
    "\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman";

std::string& DataFolderSlot() {
    static std::string folder;
    return folder;
}

const win32::ResetRegistration kResetRedesignFolder([] { DataFolderSlot().clear(); });

int32_t CharacterSet() {
    // Zeroed first, so that a failing GetObjectA yields character set 0.
    LOGFONTA system{};
    GetObjectA(GetStockObject(SYSTEM_FONT), static_cast<int>(sizeof system), &system);
    return system.lfCharSet;
}

// Every occurrence replaced, the search going on behind the text put in.
void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    // An empty search text is found at every position, so the loop below would never end.
    if (what.empty()) return;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

void SetRedesignDataFolder(const std::string& folder) { DataFolderSlot() = folder; }

std::string RedesignDataFolder() { return DataFolderSlot().empty() ? ProgramFolder() : DataFolderSlot(); }

// Scans from the end, so the last bracket decides: "ab<Na" gives 2, "ab<N>cd" gives -1.
int32_t FindOpenPlaceholder(const std::string& piece) {
    for (size_t i = piece.size(); i-- > 0;) {
        if (piece[i] == '>') return -1;
        if (piece[i] == '<') return i == 0 ? -1 : static_cast<int32_t>(i);
    }
    return -1;
}

std::string LocalizeTemplateHeader(std::string piece) {
    const std::string charset = std::to_string(CharacterSet());
    const std::string local = "{\\rtf1\\adeflang" + std::to_string(GetSystemDefaultLCID()) + "\\ansi\\ansicpg" +
                              std::to_string(GetACP()) +
                              "\\uc1\\adeff0\\deff0\\stshfdbch13\\stshfloch0\\stshfhich0\\stshfbi0\\deflang1033"
                              "\\deflangfe2052{\\fonttbl{\\f0\\froman\\fcharset" + charset +
                              "\\fprq2{\\*\\panose 02020603050405020304}DEFAULT_GUI_FONT";
    // The whole header goes first because it contains "fcharset0" itself; with the two steps
    // swapped it would no longer match on a machine whose character set is not 0.
    ReplaceAll(piece, kTemplateHeader, local);
    ReplaceAll(piece, "fcharset0", "fcharset" + charset);
    return piece;
}

CRedesignReport::CRedesignReport(HWND host, HWND frame, const std::string& comparison, const std::string& summary,
                                 const std::string& extra, const std::string& reportPath, ReportBook* source)
    : host_(host), frame_(frame), comparison_(comparison), summary_(summary), extra_(extra), reportPath_(reportPath), source_(source) {
    const std::string folder = RedesignDataFolder();
    placeholders_.ReadFile(folder + "PlacHold.xlsx");
    source_->Reset();
    source_->ReadFile(comparison_);
    // The comparison workbook just read is source 0 for selectSource, which then need not read it
    // again.
    loaded_ = 0;
    std::ifstream in(MapWindowsPath(folder + "Prr2.rtf"), std::ios::binary);
    if (!in) {
        PostToHost(host_, host_msg::Failed, frame_);
        return;
    }
    // Opened only once the placeholder table, the comparison workbook and the template are there,
    // so a failure up to here has no output to discard.
    if (!writer_.OpenOutput(reportPath_.c_str())) {
        PostToHost(host_, host_msg::Failed, frame_);
        return;
    }
    bool whole = false;
    try {
        whole = processTemplate(in);
    } catch (...) {
        writer_.Discard();  // a failing source workbook: the report run posts 1205
        throw;
    }
    // A report cut short is neither shown nor left behind as if it were whole.
    if (!whole) {
        writer_.Discard();
        PostToHost(host_, host_msg::Failed, frame_);
        return;
    }
    writer_.CloseAndView(1);
}

bool CRedesignReport::processTemplate(std::ifstream& in) {
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0) return false;
    // A template of 2500 bytes announces 3 steps. Pieces cut short pass their tail on to the next
    // one, so the number of steps done can differ.
    SendToHost(host_, host_msg::StepCount, static_cast<WPARAM>(size / static_cast<std::streamoff>(kTemplatePiece) + 1));
    std::streamoff at = 0;
    WPARAM step = 0;
    while (at < size) {
        std::string piece(kTemplatePiece, '\0');
        // A short read at the end of the file sets the fail bit, and seekg would then not move.
        // Clearing it lets a tail cut off the last piece be read again.
        in.clear();
        in.seekg(at);
        in.read(piece.data(), static_cast<std::streamsize>(kTemplatePiece));
        piece.resize(static_cast<size_t>(in.gcount()));
        if (piece.empty()) return false;
        const int32_t cut = FindOpenPlaceholder(piece);
        if (cut > 0) piece.resize(static_cast<size_t>(cut));
        // Only the bytes kept are counted: with an open "<" at 990 the next piece starts there and
        // can hold the placeholder whole. This must come before the move below, which gives the
        // piece away.
        at += static_cast<std::streamoff>(piece.size());
        fillChunk(std::move(piece));
        SendToHost(host_, host_msg::StepDone, ++step);
    }
    return true;
}

void CRedesignReport::fillChunk(std::string piece) {
    piece = LocalizeTemplateHeader(std::move(piece));
    const int32_t last = placeholders_.LastRow();
    for (int32_t r = kFirstPlaceholderRow; r <= last; ++r) {
        const std::string source = placeholders_.Entry(r, 2);
        if (source.empty()) continue;
        // Ends the table, so rows below it are not looked at; a row with an empty source is merely
        // skipped.
        if (source == "<None>") break;
        const std::string placeholder = placeholders_.Entry(r, 1);
        if (placeholder.empty() || piece.find(placeholder) == std::string::npos) continue;
        const std::string value = PlaceholderValue(r);
        // Without a value the placeholder stays in the report as it stands.
        if (value.empty()) continue;
        // Later rows search the changed piece, so a placeholder inside a value is replaced too if
        // its row comes further down.
        ReplaceAll(piece, placeholder, value);
    }
    writer_.Raw(piece);
}

int32_t CRedesignReport::number(int32_t r, int32_t column) {
    const double value = placeholders_.Number(r, column);
    // Written as a negation so that NaN gives 0 as well. The conversion below drops the fraction:
    // 2.9 becomes 2.
    if (!(std::fabs(value) < 2147483647.0)) return 0;
    return static_cast<int32_t>(value);
}

std::string CRedesignReport::PlaceholderValue(int32_t r) {
    placeholders_.SetActiveCell(r, 2);
    const std::string source = placeholders_.ActiveText();
    placeholders_.SetActiveCell(r, 3);
    const std::string form = placeholders_.ActiveText();
    if (form.empty() || form == "<None>") return {};
    const bool table = form == "<Table>";
    if (source == "<Comparison>" || source == "<Summary>") {
        ReportBook* book = selectSource(source == "<Comparison>" ? 0 : 1);
        book->SetCurrentSheet(number(r, 5));
        if (table) return buildTable(book, r);
        return RtfCellText(book->Entry(number(r, 6), number(r, 7)));
    }
    // The value comes from the placeholder workbook itself, on its current sheet.
    if (source == "<Current>") return RtfCellText(placeholders_.Entry(number(r, 6), number(r, 7)));
    if (source == "<Extra>") {
        ReportBook* book = selectSource(4);
        if (table) return buildTable(book, r);
        int32_t rows = 0;
        return RtfCellText(continuedText(book, number(r, 6), number(r, 7), number(r, 10) != 0, &rows));
    }
    return {};  // "<Summary1>" and anything else give no value
}

ReportBook* CRedesignReport::selectSource(int32_t n) {
    if (loaded_ == n) return source_;
    source_->Reset();
    // Marked as holding nothing while the file is read: if ReadFile throws, a later call does not
    // take the emptied workbook for a loaded source.
    loaded_ = -1;
    source_->ReadFile(n == 0 ? comparison_ : n == 1 ? summary_ : extra_);
    loaded_ = n;
    return source_;
}

// For columns from 2 on, the text goes on in the rows below while the cell to the left reads
// "<Continued>". Starting at row 5 in column 3, with that mark in column 2 of rows 6 and 7, the
// three texts are joined and rows becomes 3. A single cell or an empty start leaves rows at 0.
std::string CRedesignReport::continuedText(ReportBook* book, int32_t start, int32_t column, bool single, int32_t* rows) {
    *rows = 0;
    if (book->Entry(start, column).empty()) return {};
    if (single) return book->Text(start, column);
    std::string text;
    const int32_t last = book->LastRow();
    for (int32_t row = start; row <= last; ++row) {
        if (book->Entry(row, column).empty()) break;
        if (column >= 2) {
            if (row == start) text = book->Text(row, column);
            else if (book->Entry(row, column - 1) == "<Continued>") text += book->Text(row, column);
            else break;
        } else {
            text = book->Text(row, column);
        }
        ++*rows;
    }
    return text;
}

std::string CRedesignReport::buildTable(ReportBook* book, int32_t r) {
    int32_t r1 = number(r, 6), c1 = number(r, 7), r2 = number(r, 8), c2 = number(r, 9);
    if (c1 < 1 || c2 < c1 || r1 < 1) return {};
    const int32_t total = BookColumnsWidth(*book, c1, c2);
    const int32_t last = book->LastRow();
    // Gives the empty row itself, or the last row if none is empty.
    const auto firstEmptyFrom = [&](int32_t from) {
        for (int32_t row = from; row <= last; ++row)
            if (book->Entry(row, c1).empty()) return row;
        return last;
    };
    if (number(r, 10) == 0) {
        const int32_t block = number(r, 11);
        r2 = last;
        if (block == 0) {
            r2 = firstEmptyFrom(r1);
        } else if (block > 0) {
            // Block n starts at the first filled row behind the nth run of empty rows,
            // neighbouring empty rows counting as one run. With rows 2 to 4 filled, 5 empty, 6 to
            // 8 filled and 9 empty, block 1 sets r1 to 6 and r2 to 9. If the block is not found,
            // r1 stays and the table runs to the last row.
            int32_t runs = 0;
            bool inRun = false;
            for (int32_t row = 2; row <= last; ++row) {
                const bool empty = book->Entry(row, c1).empty();
                if (empty && !inRun) ++runs;
                inRun = empty;
                if (!empty && runs == block) {
                    r1 = row;
                    r2 = firstEmptyFrom(row);
                    break;
                }
            }
        }
    }
    std::vector<RtfTableCell> cells(static_cast<size_t>(c2 - c1 + 1));
    std::string table;
    for (int32_t row = r1; row <= r2;) {
        int32_t extraRows = 0;
        for (int32_t c = c1; c <= c2; ++c) {
            int32_t taken = 0;
            std::string text = continuedText(book, row, c, false, &taken);
            // An empty cell takes 0 rows and gives -1, which the maximum ignores. The longest
            // continuation in the row decides how many rows are skipped below, since their text is
            // already joined.
            extraRows = std::max(extraRows, taken - 1);
            cells[static_cast<size_t>(c - c1)] = BookCellDescriptor(*book, row, c, total, std::move(text));
        }
        table = writer_.AppendTableRow(std::move(table), cells.data(), static_cast<int32_t>(cells.size()));
        row += 1 + extraRows;
    }
    return table + writer_.TableEndText();
}
