// The documentation of a process laid out on the spreadsheet grid: the summary, then one section
// per kind of element in the order of the report data file, each record a block of label and value
// rows with its note and its tables of linked phis and resources.
#include "libs/documents/documents_internal.h"

#include "shared/grid/form_grid.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace report_layout;

// Writes the report onto the grid from top to bottom in one pass. Each section method takes the
// row where it may start and returns the row for the next section, or the same row when its count
// is zero. Records and notes are requested without an index, so the order of the calls alone
// decides which record or note lands in which cell. Grid formatting works on the current
// selection, which the helpers set before they format. The highest row given a text is tracked on
// the way and sets the visible size of the sheet at the end.
constexpr COLORREF kBlack = 0;
// A COLORREF keeps red in its lowest byte and blue in its third, the reverse of the usual RRGGBB
// notation.
constexpr COLORREF kBlue = 0x00FF0000;  // RGB(0, 0, 255)
constexpr COLORREF kRed = 0x000000FF;   // RGB(255, 0, 0)
// Fixed width of column 2, which the record blocks set outright instead of fitting the column to
// its texts.
constexpr int32_t kWideColumn = 12000;
// Longest piece of a note that goes into one cell, in bytes. With the 7 characters of "Notes :" in
// front, the first cell holds at most 248 + 7 = 255.
constexpr size_t kNotePiece = 248;

// Holds the inputs by reference, so they must outlive the writer, and building the sheet moves the
// caller's report on.
class SheetWriter {
public:
    SheetWriter(HWND grid, DocumentationInputs& inputs) : grid_(grid), in_(inputs) {}

    int32_t build();

private:
    // Cell texts are written through here alone, which keeps lastUsed_ right. An empty text still
    // counts as a used row; a border or font set on a row without a text does not.
    void put(int32_t row, int32_t column, const std::string& text) {
        GridSetCellText(grid_, row, column, text.c_str());
        lastUsed_ = std::max(lastUsed_, row);
    }
    void put(int32_t row, int32_t column, int32_t number) { put(row, column, std::to_string(number)); }
    void labelValue(int32_t row, const std::string& label, const std::string& value) {
        put(row, 1, label);
        put(row, 2, value);
    }
    void formatRange(int32_t row1, int32_t column1, int32_t row2, int32_t column2, COLORREF colour, int32_t step);
    void box(int32_t row1, int32_t column1, int32_t row2, int32_t column2) {
        GridSelectRange(grid_, row1, column1, row2, column2);
        GridSetBorder(grid_, 1, 1, 1, 1, 1, 0, kBlack);
    }
    void align(int32_t row1, int32_t column1, int32_t row2, int32_t column2, int32_t horizontal, int32_t wrap) {
        GridSelectRange(grid_, row1, column1, row2, column2);
        GridSetAlignment(grid_, horizontal, wrap, 2, 0);
    }
    void heading(int32_t row, const char* text, int32_t lastFormatColumn, int32_t wrap) {
        formatRange(row, 1, row, lastFormatColumn, kBlue, 2);
        put(row, 1, text);
        align(row, 1, row, 5, 7, wrap);
    }
    // Fits columns column1..column2 to their texts in rows row1..row2, never narrower than an
    // earlier block fitted them: a block of short labels must not cut the long ones above it.
    void fit(int32_t row1, int32_t column1, int32_t row2, int32_t column2) {
        // The widths are read before the automatic fit, because the fit overwrites them and may
        // make a column narrower.
        std::vector<int32_t> before;
        for (int32_t c = column1; c <= column2; ++c) {
            int32_t width = 0;
            GridGetColWidth(grid_, c, &width);
            before.push_back(width);
        }
        GridAutoColWidth(grid_, row1, column1, row2, column2, 0);
        for (int32_t c = column1; c <= column2; ++c) {
            int32_t width = 0;
            GridGetColWidth(grid_, c, &width);
            // Entry 0 belongs to column1. A column that was 4000 wide and is fitted to 2500 goes
            // back to 4000; one fitted to 5000 keeps the new width.
            const int32_t earlier = before[static_cast<size_t>(c - column1)];
            if (width < earlier) GridSetColWidth(grid_, c, c, earlier, 0);
        }
    }
    // Formats, aligns and fits a record block of rows r to m.
    void finishBlock(int32_t r, int32_t m) {
        // The fonts are set before the fit, since the width a text needs depends on its font size.
        // Column 2 is left out of both fits and gets its fixed width last, so a long value cannot
        // stretch the sheet.
        formatRange(r, 1, m, 1, kBlack, 0);
        formatRange(r, 2, m, 2, kBlack, 0);
        align(r, 1, m, 5, 2, 1);
        fit(r, 1, m, 1);
        fit(r, 3, m, 5);
        GridSetColWidth(grid_, 2, 2, kWideColumn, 0);
    }
    // The record gives the address of the raw value and the format callback reads it by kind, so
    // the offset must be the start of a value of that kind. The layouts used here leave 4 bytes
    // for an amount (258 to 262) and 9 for a duration (1211 to 1220).
    std::string amount(const ReportRecord& record, size_t offset) { return in_.formatted(2, record.at(offset)); }
    std::string duration(const ReportRecord& record, size_t offset) { return in_.formatted(7, record.at(offset)); }

    int32_t writeNotes(int32_t row, int32_t column, bool withLabel);
    // The record's note with its label from `row`; the row after it (`row` when the note is empty).
    int32_t noteThenNextRow(int32_t row) {
        // writeNotes returns the same row for an empty note and for a note of one piece, so
        // noteWritten_ has to tell them apart. From row 40, a one-piece note gives 41 and an empty
        // one gives 40.
        const int32_t last = writeNotes(row, 1, true);
        return noteWritten_ ? last + 1 : row;
    }
    int32_t writePhiTable(int32_t count, int32_t row, bool outputs);
    int32_t writeResourceTable(int32_t count, int32_t row);
    // The input and output phis of a record (and two empty rows after them when there were any).
    int32_t linkedPhis(const ReportRecord& record, size_t inputs, size_t outputs, int32_t row);

    int32_t summary();
    int32_t tasks(int32_t row);
    int32_t decisions(int32_t row);
    int32_t choices(int32_t row);
    int32_t processObjects(int32_t row);
    int32_t externalProcesses(int32_t row);
    int32_t externalEntities(int32_t row);
    int32_t goTos(int32_t row);
    int32_t phis(int32_t row);
    int32_t resources(int32_t row);
    int32_t media(int32_t row);
    int32_t annotations(int32_t row);

    HWND grid_;
    DocumentationInputs& in_;
    // Refers to the latest writeNotes call only, so it must be read before the next note is
    // written.
    bool noteWritten_ = false;
    int32_t lastUsed_ = 0;
};

// Sets colour and size on the range and leaves it selected. The range may be given with its rows
// in reverse order, but its columns are taken as they come.
void SheetWriter::formatRange(int32_t row1, int32_t column1, int32_t row2, int32_t column2, COLORREF colour,
                              int32_t step) {
    if (row2 < row1) std::swap(row1, row2);
    GridSelectRange(grid_, row1, column1, row2, column2);
    char name[32] = {};
    int32_t size = 0, bold = 0, italic = 0, underline = 0, strike = 0, outline = 0, shadow = 0;
    COLORREF current = 0;
    GridGetFont(grid_, name, sizeof name, &size, &bold, &italic, &underline, &strike, &current, &outline, &shadow);
    GridSetFontColor(grid_, colour);
    // The new size is built from the size the grid reports, with step 0 standing for 3. A reported
    // 208 gives 208 / 26 = 8, so steps 0 and 3 set 11 and step 2 sets 10.
    GridSetFontSize(grid_, (step == 0 ? 3 : step) + size / 26);
    GridSelectRange(grid_, row1, column1, row2, column2);
}

// Takes exactly one note from the inputs per call, even when that note turns out empty. A section
// must therefore call it once for each record that owns a note and not at all for the others, or
// the later notes shift to the wrong records. The result is the last row written, not the next
// free one.
int32_t SheetWriter::writeNotes(int32_t row, int32_t column, bool withLabel) {
    const std::string note = in_.nextNote();
    noteWritten_ = !note.empty();
    if (note.empty()) return row;
    if (withLabel) {
        put(row, column, "Notes :");
        formatRange(row, column, row, column, kBlack, 0);
        align(row, column, row, column, 2, 0);
    }
    int32_t last = row;
    size_t at = 0;
    bool first = true;
    while (at < note.size()) {
        const size_t left = note.size() - at;
        // A note of 248 bytes stays whole, and one of 500 is cut into 248, 248 and 4, each on a
        // row of its own. The cut goes by byte count and takes no notice of word ends.
        const size_t length = left < kNotePiece + 1 ? left : kNotePiece;
        if (!first && !withLabel) {
            // Only the phi list passes no label. Its table spans columns 1 to 5, so a continuation
            // row needs its border settings across the whole width, not just under the note.
            GridSelectRange(grid_, row, 1, row, 5);
            GridSetBorder(grid_, 0, 1, 1, 0, 0, 0, kBlack);
        }
        const std::string piece = (first && withLabel ? "Notes :" : "") + note.substr(at, length);
        put(row, column, piece);
        formatRange(row, column, row, column, kBlack, 0);
        align(row, column, row, column + 2, 2, 1);
        GridAutoRowHeight(grid_, row, 1, row, 5);
        last = row;
        ++row;
        at += length;
        first = false;
    }
    return last;
}

// Reads `count` links from the report and returns the row right after the table. With a = 50 and
// three phis, the title is on 50, the header on 51, the phis on 52 to 54, and the result is 55.
int32_t SheetWriter::writePhiTable(int32_t count, int32_t a, bool outputs) {
    put(a, 1, outputs ? "Output Phis:" : "Input Phis:");
    formatRange(a, 1, a, 1, kBlue, 3);
    const int32_t header = a + 1;
    put(header, 1, "Phi Name");
    put(header, 2, outputs ? "To" : "From");
    put(header, 3, "Type");
    put(header, 4, "Medium");
    align(header, 1, header, 4, 3, 1);
    int32_t row = header + 1;
    for (int32_t i = 0; i < count; ++i, ++row) {
        const ReportRecord phi = in_.report.next(PhiLink);
        std::string name = phi.text(4, 250);
        const std::string qualifier = phi.text(504, 236);
        // A qualified phi shows both parts, as in "Invoice\Draft"; without a qualifier the name
        // stands alone, with no backslash.
        if (!qualifier.empty()) name += "\\" + qualifier;
        put(row, 1, name);
        put(row, 2, phi.text(254, 250));
        put(row, 3, phi.text(740, 236));
        put(row, 4, phi.text(976, 236));
    }
    const int32_t last = row - 1;
    box(header, 1, last, 4);
    formatRange(header, 1, last, 4, kBlack, 0);
    align(header + 1, 1, last, 5, 2, 1);
    fit(header, 1, last, 1);
    fit(header, 3, last, 5);
    GridSetColWidth(grid_, 2, 2, kWideColumn, 0);
    return row;
}

// Uses the same record kind as the resources section but shows only its name and number. The rows
// are laid out as in writePhiTable: title, header, then one row for each record.
int32_t SheetWriter::writeResourceTable(int32_t count, int32_t b) {
    put(b, 1, "Resources:");
    formatRange(b, 1, b, 1, kBlue, 3);
    align(b, 1, b, 2, 1, 1);
    const int32_t header = b + 1;
    put(header, 1, "Resource Name");
    put(header, 2, "Number");
    align(header, 1, header, 2, 1, 1);
    int32_t row = header + 1;
    for (int32_t i = 0; i < count; ++i, ++row) {
        const ReportRecord resource = in_.report.next(Resource);
        put(row, 1, resource.text(4, 250));
        put(row, 2, resource.i32(254));
    }
    box(header, 1, row - 1, 2);
    // With no resources, row - 1 is the header itself and there is no body to align.
    if (row - 1 > header) align(header + 1, 2, row - 1, 2, 2, 1);
    return row;
}

// `inputs` and `outputs` are the offsets of the two counts inside the record, not the counts. The
// input links must be read before the output links, as both come from the same run of records.
// Three inputs and no outputs from row 50 end the table at 54 and return 55 + 2 = 57.
int32_t SheetWriter::linkedPhis(const ReportRecord& record, size_t inputs, size_t outputs, int32_t row) {
    const int32_t in = record.i32(inputs), out = record.i32(outputs);
    if (in > 0) row = writePhiTable(in, row, false);
    if (out > 0) row = writePhiTable(out, row, true);
    if (in > 0 || out > 0) row += 2;
    return row;
}

int32_t SheetWriter::summary() {
    const ReportRecord process = in_.report.process();
    formatRange(1, 1, 1, 2, kRed, 3);
    put(1, 2, "Process Documentation Report");
    align(1, 1, 1, 5, 7, 1);
    formatRange(7, 1, 10, 2, kBlack, 0);
    labelValue(7, "Process Name:", process.text(4, 236));
    GridSelectRange(grid_, 7, 2, 7, 2);
    GridSetColWidth(grid_, 2, 2, kWideColumn, 0);
    GridSetAlignment(grid_, 2, 1, 2, 0);
    labelValue(8, "Process Type:", process.text(240, 20));
    put(9, 1, "General Info:");
    box(10, 1, 24, 2);
    formatRange(10, 1, 24, 2, kBlack, 0);
    // Listed in the order shown on the sheet. Each line carries its own offset, so lines can be
    // reordered without touching the record layout.
    const struct {
        const char* label;
        size_t offset;
    } counts[] = {{"Number Of Tasks", 264},      {"Number Of Process Objects", 276},
                  {"Number Of Phis", 292},       {"Number Of Decisions", 268},
                  {"Number Of Choices", 272},    {"Number Of External Processes", 280},
                  {"Number Of External Entities", 284}, {"Number Of Org Units", 260},
                  {"Number Of Resources", 296},  {"Number Of Go Tos", 288},
                  {"Number Of Annotations", 304}};
    // The eleven counts fill rows 10 to 20 and the four amounts rows 21 to 24. The box, the fonts,
    // the alignment and the fits around them name row 24, and the note starts at 25, so a line
    // added here means changing those numbers too.
    int32_t row = 10;
    for (const auto& c : counts) labelValue(row++, c.label, std::to_string(process.i32(c.offset)));
    const struct {
        const char* label;
        size_t offset;
    } amounts[] = {{"Average Task Cost", 308}, {"Average Task Cost Expanded", 312}, {"Cost", 316}, {"Total Cost", 320}};
    for (const auto& a : amounts) labelValue(row++, a.label, amount(process, a.offset));
    align(7, 1, 24, 2, 2, 1);
    fit(7, 3, 24, 5);
    fit(7, 1, 24, 1);
    GridSetColWidth(grid_, 2, 2, kWideColumn, 0);
    // A note that ends on row 26 puts the next section on 29; an empty note puts it on 28.
    return writeNotes(25, 1, true) + 3;
}

int32_t SheetWriter::tasks(int32_t h) {
    const int32_t count = in_.report.count(report_count::Tasks);
    // Handing back the row unchanged lets an empty section vanish without a heading or a gap; the
    // other sections do the same.
    if (count <= 0) return h;
    heading(h, "Tasks", 2, 1);
    int32_t row = h + 2;
    for (int32_t i = 0; i < count; ++i) {
        const ReportRecord task = in_.report.next(Task);
        const int32_t r = row;
        labelValue(row++, "Task Name:", task.text(4, 250));
        labelValue(row++, "Org Unit:", task.text(263, 236));
        labelValue(row++, "Function:", task.text(735, 236));
        labelValue(row++, "Resource:", task.text(499, 236));
        put(row++, 1, "General Info:");
        // The box starts here, below "General Info:", while the fonts and alignment start at the
        // task name in row r.
        const int32_t details = row;
        labelValue(row++, "Abbreviation", task.text(254, 9));
        labelValue(row++, "Variable", task.text(971, 236));
        // Zero leaves the row out; 5 is shown as "5 Times".
        if (const int32_t repetition = task.i32(1207); repetition != 0) {
            char text[32];
            std::snprintf(text, sizeof text, "%d%s", repetition, " Times");
            labelValue(row++, " Repitition ", text);
        }
        labelValue(row++, "Elapsed Duration", duration(task, 1211));
        labelValue(row++, "Working Duration", duration(task, 1220));
        const struct {
            const char* label;
            size_t offset;
        } optional[] = {{"Value Added", 1229}, {"Quality Control", 1265}, {"Workflow", 1301},
                        {"Classification 4", 1337}, {"Classification 5", 1373}};
        // Five fields of 36 bytes that follow each other from 1229 on. An empty one takes no row,
        // so the height of a task block varies.
        for (const auto& o : optional)
            if (const std::string text = task.text(o.offset, 36); !text.empty()) labelValue(row++, o.label, text);
        // Must be worked out after the optional rows, so that the box and the formatting reach the
        // last one written.
        const int32_t m = row - 1;
        box(details, 1, m, 2);
        finishBlock(r, m);
        row = noteThenNextRow(m + 1);
        // The links of a task are read as input phis, output phis and then resources. Swapping
        // these calls would fill the tables from the wrong records.
        row = linkedPhis(task, 1409, 1413, row);
        if (const int32_t resources = task.i32(1417); resources > 0) row = writeResourceTable(resources, row);
        ++row;
    }
    return row + 1;
}

int32_t SheetWriter::decisions(int32_t h) {
    const int32_t count = in_.report.count(report_count::Decisions);
    if (count <= 0) return h;
    heading(h, "Decisions", 2, 1);
    int32_t row = h + 2;
    for (int32_t i = 0; i < count; ++i) {
        const ReportRecord decision = in_.report.next(Decision);
        const int32_t r = row;
        GridAutoRowHeight(grid_, r, 1, r, 5);
        labelValue(row++, "Decision Name:", decision.text(4, 250));
        const int32_t details = row;
        const int32_t type = decision.i32(254);
        // A type other than 0 or 2 writes no type row, and the block then begins its details with
        // "Set Follow".
        if (type == 0) {
            labelValue(row++, "Type", "Multiple");
        } else if (type == 2) {
            labelValue(row++, "Type", "Binary");
            labelValue(row++, "Yes Percent", amount(decision, 258));
            labelValue(row++, "No Percent", amount(decision, 262));
        }
        const std::string follow = decision.text(266, 40);
        labelValue(row++, "Set Follow", follow);
        // The row for the followed decision appears only when the text starts with "fo" in either
        // case, such as "Follow". The length is tested first so that both characters exist, and
        // the cast is needed because toupper is undefined for negative char values.
        if (follow.size() >= 2 && std::toupper(static_cast<unsigned char>(follow[0])) == 'F' &&
            std::toupper(static_cast<unsigned char>(follow[1])) == 'O')
            labelValue(row++, "Followed Decision", decision.text(306, 250));
        const int32_t m = row - 1;
        box(details, 1, m, 2);
        finishBlock(r, m);
        // Decisions take no note, and neither do choices, external entities or go tos; calling
        // writeNotes for them would use up the note of a later record.
        row = linkedPhis(decision, 556, 560, row) + 1;
    }
    return row + 1;
}

int32_t SheetWriter::choices(int32_t h) {
    const int32_t count = in_.report.count(report_count::Choices);
    if (count <= 0) return h;
    heading(h, "Choices", 2, 1);
    int32_t row = h + 2;
    for (int32_t i = 0; i < count; ++i) {
        const ReportRecord choice = in_.report.next(Choice);
        const int32_t r = row;
        GridAutoRowHeight(grid_, r, 1, r, 5);
        labelValue(row++, "Choice Name:", choice.text(4, 250));
        labelValue(row++, "Percent", amount(choice, 254));
        labelValue(row++, "Related Decision", choice.text(258, 250));
        // The name row stays outside the box: with the name on row 60, the box covers the percent
        // on 61 and the related decision on 62.
        box(r + 1, 1, row - 1, 2);
        finishBlock(r, row - 1);
        row = linkedPhis(choice, 508, 512, row) + 1;
    }
    return row + 1;
}

int32_t SheetWriter::processObjects(int32_t h) {
    const int32_t count = in_.report.count(report_count::ProcessObjects);
    if (count <= 0) return h;
    heading(h, "Process Objects", 2, 1);
    int32_t row = h + 2;
    for (int32_t i = 0; i < count; ++i) {
        const ReportRecord object = in_.report.next(ProcessObject);
        const int32_t r = row;
        GridAutoRowHeight(grid_, r, 1, r, 5);
        labelValue(row++, "Process Name:", object.text(4, 250));
        labelValue(row++, "Org Unit:", object.text(254, 236));
        labelValue(row++, "Function:", object.text(726, 236));
        labelValue(row++, "Resource:", object.text(490, 236));
        labelValue(row++, "Elapsed Duration", duration(object, 962));
        labelValue(row++, "Working Duration", duration(object, 971));
        // Only the two duration rows are boxed; the name, org unit, function and resource stand
        // above it.
        box(row - 2, 1, row - 1, 2);
        finishBlock(r, row - 1);
        // `row` is already the first free row here, so an empty note leaves no gap before the phi
        // tables.
        row = noteThenNextRow(row);
        row = linkedPhis(object, 980, 984, row) + 1;
    }
    return row + 1;
}

int32_t SheetWriter::externalProcesses(int32_t h) {
    const int32_t count = in_.report.count(report_count::ExternalProcesses);
    if (count <= 0) return h;
    heading(h, "External Processes", 2, 1);
    int32_t row = h + 2;
    for (int32_t i = 0; i < count; ++i) {
        const ReportRecord external = in_.report.next(ExternalProcess);
        const int32_t r = row;
        GridAutoRowHeight(grid_, r, 1, r, 5);
        labelValue(row++, "External Process Name:", external.text(4, 250));
        labelValue(row++, "Abbreviation:", external.text(254, 9));
        labelValue(row++, "Elapsed Duration:", duration(external, 263));
        labelValue(row++, "External entity", external.text(272, 236));
        box(r + 1, 1, row - 1, 2);
        finishBlock(r, row - 1);
        // The note comes before the link tables, as for tasks and process objects.
        row = noteThenNextRow(row);
        row = linkedPhis(external, 508, 512, row) + 1;
    }
    return row + 1;
}

int32_t SheetWriter::externalEntities(int32_t h) {
    const int32_t count = in_.report.count(report_count::ExternalEntities);
    if (count <= 0) return h;
    heading(h, "External Entity", 2, 1);
    int32_t row = h + 2;
    for (int32_t i = 0; i < count; ++i) {
        const ReportRecord entity = in_.report.next(ExternalEntity);
        const int32_t r = row;
        GridAutoRowHeight(grid_, r, 1, r, 5);
        labelValue(row++, "External Entity Name:", entity.text(4, 250));
        // The block is the name row alone, so it has no box and its first and last rows are the
        // same.
        finishBlock(r, r);
        row = linkedPhis(entity, 254, 258, row) + 1;
    }
    return row + 1;
}

int32_t SheetWriter::goTos(int32_t h) {
    const int32_t count = in_.report.count(report_count::GoTos);
    if (count <= 0) return h;
    heading(h, "Go Tos", 4, 0);
    int32_t row = h + 2;
    for (int32_t i = 0; i < count; ++i) {
        const ReportRecord goTo = in_.report.next(GoTo);
        labelValue(row, "Go To Name:", goTo.text(4, 250));
        labelValue(row + 1, "Label", goTo.text(254, 17));
        box(row + 1, 1, row + 1, 2);
        finishBlock(row, row + 1);
        // Each go to takes two rows and leaves two empty: one on rows 80 and 81 is followed by the
        // next on 84.
        row += 4;
    }
    return row + 1;
}

int32_t SheetWriter::phis(int32_t h) {
    const int32_t count = in_.report.count(report_count::Phis);
    if (count <= 0) return h;
    heading(h, "Phis", 4, 1);
    const int32_t header = h + 2;
    const char* titles[] = {"Phi Name", "Notes", "Access Code", "Category", "Phi Type"};
    for (int32_t c = 0; c < 5; ++c) put(header, c + 1, titles[c]);
    box(header, 1, header, 5);
    align(header, 1, header, 5, 3, 1);
    // Column 2 keeps the wide width every block gives it: the notes stand there.
    fit(header, 1, header, 1);
    fit(header, 3, header, 5);
    int32_t row = header + 1;
    for (int32_t i = 0; i < count; ++i) {
        const ReportRecord phi = in_.report.next(Phi);
        put(row, 1, phi.text(4, 250));
        put(row, 3, phi.text(263, 14));
        put(row, 4, phi.text(277, 236));
        put(row, 5, phi.text(513, 36));
        // A phi takes at least one row for its other columns, so an empty note and a one-piece
        // note both advance by one row, and noteWritten_ is not needed here.
        const int32_t last = writeNotes(row, 2, false);
        // A phi on a single row gets the same border settings as box(). When its note runs over
        // several rows, two of them are switched off for the range.
        const int32_t oneRow = last == row ? 1 : 0;
        GridSelectRange(grid_, row, 1, last, 5);
        GridSetBorder(grid_, 1, 1, 1, oneRow, oneRow, 0, kBlack);
        row = last + 1;
    }
    // The rows are formatted together once the list is complete, because the notes decide how many
    // rows it has. `count` is above zero here, so the range holds at least one row.
    formatRange(header + 1, 1, row - 1, 5, kBlack, 0);
    fit(header + 1, 1, row - 1, 1);
    fit(header + 1, 3, row - 1, 5);
    align(header + 1, 1, row - 1, 5, 2, 1);
    return row + 1;
}

int32_t SheetWriter::resources(int32_t h) {
    const int32_t count = in_.report.count(report_count::Resources);
    if (count <= 0) return h;
    heading(h, "Resources", 4, 1);
    const int32_t header = h + 2;
    put(header, 1, "Resource Name");
    put(header, 2, "Related Task");
    put(header, 3, "Duration");
    put(header, 4, "Number Required");
    align(header, 1, header, 4, 3, 1);
    int32_t row = header + 1;
    for (int32_t i = 0; i < count; ++i, ++row) {
        // The same record kind as in a task's resource table, but here the related task and the
        // duration are shown as well. The cells are not filled in the order of the record, where
        // the number at 254 comes before the duration at 258.
        const ReportRecord resource = in_.report.next(Resource);
        put(row, 1, resource.text(4, 250));
        put(row, 2, resource.text(267, 250));
        put(row, 3, duration(resource, 258));
        put(row, 4, resource.i32(254));
    }
    box(header, 1, row - 1, 4);
    align(header + 1, 4, row - 1, 4, 3, 1);
    align(header + 1, 3, row - 1, 3, 4, 1);
    align(header + 1, 2, row - 1, 2, 2, 1);
    return row + 1;
}

int32_t SheetWriter::media(int32_t h) {
    const int32_t count = in_.report.count(report_count::Media);
    if (count <= 0) return h;
    heading(h, "Repository Media", 4, 1);
    const int32_t header = h + 2;
    put(header, 1, "Name");
    put(header, 2, "Duration");
    align(header, 1, header, 2, 3, 0);
    int32_t row = header + 1;
    for (int32_t i = 0; i < count; ++i, ++row) {
        const ReportRecord medium = in_.report.next(Medium);
        put(row, 1, medium.text(4, 236));
        put(row, 2, duration(medium, 240));
    }
    // Neither this table nor the resources list fits its columns; both use the widths that earlier
    // sections left.
    box(header, 1, row - 1, 2);
    return row + 1;
}

int32_t SheetWriter::annotations(int32_t h) {
    const int32_t count = in_.report.count(report_count::Annotations);
    if (count <= 0) return h;
    heading(h, "Annotations", 2, 1);
    int32_t row = h + 2;
    // An annotation is nothing but its note, so no report record is read. Each starts on the row
    // after the previous one ends, and an empty note still uses up a row.
    for (int32_t i = 0; i < count; ++i) row = writeNotes(row, 1, true) + 1;
    return row;
}

int32_t SheetWriter::build() {
    // Rewinding lets the report be read from its first record whatever was read before. Nothing
    // here moves the notes handle back, so the notes are expected to stand at their start.
    in_.report.rewind();
    // Every row and column is open while the sheet is laid out; the shown ones are set at the end.
    GridSetMaxRow(grid_, kFormGridMaxRow);
    GridSetMaxCol(grid_, kFormGridMaxColumn);
    // The summary has fixed rows and must come first; from there each section starts at the row
    // the previous one returned. The order must stay that of the records and notes in the files.
    int32_t row = summary();
    row = tasks(row);
    row = decisions(row);
    row = choices(row);
    row = processObjects(row);
    row = externalProcesses(row);
    row = externalEntities(row);
    row = goTos(row);
    row = phis(row);
    row = resources(row);
    row = media(row);
    annotations(row);
    // The returned rows include the gaps left for a following section, so the end of the sheet is
    // taken from the last row that got a text.
    const int32_t last = lastUsed_;
    GridSelectRange(grid_, 1, 1, last, 2);
    // Row heights are set once the texts, fonts and column widths are final, since the height of a
    // wrapped text depends on them.
    GridAutoRowHeight(grid_, 1, 1, last, 5);
    GridSelectRange(grid_, 1, 1, 1, 1);
    // Two empty rows stay visible under the text: with the last text on row 120, the grid ends at
    // 122.
    GridSetMaxRow(grid_, last + 2);
    GridSetMaxCol(grid_, 5);
    return last;
}

}  // namespace

int32_t BuildDocumentationSheet(HWND grid, DocumentationInputs& inputs) {
    // Without a grid every grid call does nothing; the files are still read through.
    SheetWriter writer(grid, inputs);
    // The result is the number of the last row that holds a text, not a status code.
    return writer.build();
}
