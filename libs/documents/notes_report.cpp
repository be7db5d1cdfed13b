// "Notes.rtf": the notes of a process, its tasks, process objects, external processes, phis (as a
// table) and annotations, written through the suite's RTF writer and opened with the desktop's
// program for it.
#include "libs/documents/documents_internal.h"

#include "shared/rtfwriter/rtf_writer.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"

#include <cstdio>
#include <string>

namespace {

using namespace report_layout;

// Writes the notes report by walking two sequences side by side: the records of the report data
// file and the notes of the notes file. They are matched by order alone, so a kind of record that
// has a note must take exactly one, even an empty one, and records that are not printed must still
// be stepped over. _Create_Note_Document checks the inputs, replaces the old document and calls
// WriteNotesReport, which goes through the sections in their file order.
constexpr RtfTextFormat kTitleFormat{18, 1, 0, 1, RtfAlign::Centre};
constexpr RtfTextFormat kHeadingFormat{14, 1, 0, 1};
constexpr RtfTextFormat kLabelFormat{12, 1, 0, 0};
constexpr RtfTextFormat kValueFormat{12, 0, 0, 0};
constexpr RtfTextFormat kNameLabelFormat{14, 1, 0, 0};

void WriteNoteParagraphs(DocumentationInputs& in, bool withLabel) {
    const std::string note = in.nextNote();
    // The note is already taken when this test runs, so an empty one prints nothing but still
    // keeps later notes with their records.
    if (note.empty()) return;
    if (withLabel) WriteRtfText("Notes :", &kLabelFormat);
    WriteRtfLine(note, &kValueFormat);
}

void Heading(const char* text) {
    WriteRtfLine(text, &kHeadingFormat);
    WriteRtfParagraphs(1);
}

// Records whose notes are listed: label and name, the note, the sub-records skipped.
void NamedRecords(DocumentationInputs& in, int32_t count, size_t size, const char* label, size_t inputs,
                  size_t outputs, size_t resources) {
    for (int32_t i = 0; i < count; ++i) {
        const ReportRecord record = in.report.next(size);
        WriteRtfText(label, &kLabelFormat);
        WriteRtfLine(record.text(4, 250), &kValueFormat);
        WriteNoteParagraphs(in, true);
        // The sub-records follow their record directly, in the order inputs, outputs, resources. A
        // task with 2 inputs, 1 output and no resources is followed by 3 PhiLink records, then the
        // next task. A wrong offset would shift all later reads.
        in.report.skip(PhiLink, record.i32(inputs));
        in.report.skip(PhiLink, record.i32(outputs));
        // An offset of 0 means that this kind of record has no resources list.
        if (resources != 0) in.report.skip(Resource, record.i32(resources));
        WriteRtfParagraphs(1);
    }
}

// Moves past records that the report does not print. No note is taken for them, so the notes stay
// in step with the printed records.
void SkipLinkedRecords(DocumentationInputs& in, int32_t count, size_t size, size_t inputs, size_t outputs) {
    for (int32_t i = 0; i < count; ++i) {
        const ReportRecord record = in.report.next(size);
        in.report.skip(PhiLink, record.i32(inputs));
        in.report.skip(PhiLink, record.i32(outputs));
    }
}

// A note in a table cell: its line breaks become line marks of the cell.
std::string CellNoteText(const std::string& note) {
    // "a\r\nb" becomes "a\nb". A carriage return without a line feed after it is kept.
    std::string out;
    for (size_t i = 0; i < note.size(); ++i)
        if (!(note[i] == '\r' && i + 1 < note.size() && note[i + 1] == '\n')) out += note[i];
    return out;
}

RtfTableCell PhiCell(const std::string& text, int32_t bold) {
    RtfTableCell cell;
    cell.text = text;
    cell.bold = bold;
    cell.border = 1;
    return cell;
}

}  // namespace

// Needs an open RTF document and inputs that passed the checks. The section order and link offsets
// must match those in ReportDataFile::loadBytes.
void WriteNotesReport(DocumentationInputs& in) {
    in.report.rewind();
    const ReportRecord process = in.report.process();
    WriteRtfLine("Notes Documentation Report", &kTitleFormat);
    WriteRtfParagraphs(3);
    WriteRtfText("Process Name:", &kNameLabelFormat);
    WriteRtfLine(process.text(4, 236), &kValueFormat);
    WriteRtfParagraphs(1);
    WriteNoteParagraphs(in, true);

    WriteRtfParagraphs(2);
    Heading("Tasks");
    NamedRecords(in, in.report.count(report_count::Tasks), Task, "Task Name:", 1409, 1413, 1417);
    SkipLinkedRecords(in, in.report.count(report_count::Decisions), Decision, 556, 560);
    SkipLinkedRecords(in, in.report.count(report_count::Choices), Choice, 508, 512);

    WriteRtfParagraphs(2);
    Heading("Process Objects");
    NamedRecords(in, in.report.count(report_count::ProcessObjects), ProcessObject, "Process Name:", 980, 984, 0);
    if (const int32_t externals = in.report.count(report_count::ExternalProcesses); externals > 0) {
        Heading("External Processes");
        NamedRecords(in, externals, ExternalProcess, "External Process Name:", 508, 512, 0);
    }
    // Neither kind is printed, but both lie between the external processes and the phis, so they
    // must be passed to reach the first phi.
    SkipLinkedRecords(in, in.report.count(report_count::ExternalEntities), ExternalEntity, 254, 258);
    in.report.skip(GoTo, in.report.count(report_count::GoTos));

    WriteRtfParagraphs(2);
    Heading("Phis");
    if (const int32_t phis = in.report.count(report_count::Phis); phis > 0) {
        const RtfTableCell header[] = {PhiCell("Phi Name", 1), PhiCell("Notes", 1)};
        WriteRtfTableRow(header, 2);
        for (int32_t i = 0; i < phis; ++i) {
            const ReportRecord phi = in.report.next(Phi);
            const RtfTableCell row[] = {PhiCell(phi.text(4, 250), 0), PhiCell(CellNoteText(in.nextNote()), 0)};
            WriteRtfTableRow(row, 2);
        }
        WriteRtfIndentedParagraph();
    }

    WriteRtfParagraphs(2);
    Heading("Annotations");
    // Annotations have no records in the report data file, only a count, so each pass takes just a
    // note.
    for (int32_t i = 0; i < in.report.count(report_count::Annotations); ++i) {
        WriteNoteParagraphs(in, true);
        WriteRtfParagraphs(1);
    }
}

extern "C" int32_t _Create_Note_Document(HWND mainWindow, const char* reportPath, const char* notesPath,
                                         DocumentFormatCallback, DocumentNoteCallback note, int32_t) {
    DocumentationInputs inputs;
    std::string problem;
    // This report formats no values, so it passes no format callback.
    const int32_t code = OpenDocumentationInputs(reportPath, notesPath, nullptr, note, 0, &inputs, &problem);
    if (code == 1 || code == 2) {
        ShowDocumentBox(mainWindow, "No Document File", MB_OK);
        return 0;
    }
    if (code != 0) {
        // A damaged file leaves the last notes document as it was.
        ShowDocumentBox(mainWindow, "The documentation cannot be shown: " + problem + ".", MB_OK | MB_ICONWARNING);
        return 0;
    }
    const char* kNotesDocument = "Notes.rtf";
    // std::remove is a C library call and needs the mapped path, while the RTF writer is given the
    // plain Windows name.
    std::remove(MapWindowsPath(kNotesDocument).c_str());
    if (CreateRtfDocument(kNotesDocument) != 0) {
        WriteNotesReport(inputs);
        CloseRtfDocument(1);
    }
    // Reached whether or not the RTF document could be created, so the inputs opened above are
    // closed either way.
    CloseDocumentationInputs(&inputs);
    return 0;
}
