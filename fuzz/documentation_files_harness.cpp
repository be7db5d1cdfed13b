/*
 * An input is cut into a notes file and a report file, which are written to disk and opened as a
 * pair. An accepted pair is used twice: it is laid out as the sheet, closed, opened again, and
 * turned into an RTF document. That document is then read back as plain bytes, and its start, its
 * end and the nesting of its groups are checked. The seeds are joined in the same layout the run
 * takes apart, so a change to one side has to be made to the other.
 */
#include "fuzz/documentation_files_harness.h"

#include "fuzz/fuzz_inputs.h"

#include "app/printing/documentation_run.h"

#include "libs/documents/documents_internal.h"
#include "libs/documents/tests/report_fixture.h"
#include "shared/rtfwriter/rtf_writer.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Passed to the reader as its value formatter. Whatever the kind, the first four bytes are taken
// as a float, so the value must have that many readable bytes; they are copied because the pointer
// may be unaligned. Kind 2 with 1.5 gives "2:1.5", cut to fit the buffer.
void FormatValue(int32_t kind, const void* value, char* text, int32_t size, int32_t) {
    float number = 0;
    std::memcpy(&number, value, 4);
    std::snprintf(text, static_cast<size_t>(size), "%d:%g", kind, static_cast<double>(number));
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before anything opens it. Binary mode keeps line ends unchanged.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty string, which then fails the header check.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

int RunDocumentationFilesInput(const std::string& folder, const uint8_t* data, size_t size) {
    // Without both length bytes there is nothing to split, and size - 2 below would wrap around.
    if (size < 2) return 1;
    // The bytes 05 01 give 5 + 256 = 261. In an input of 100 bytes that is cut to 98, which leaves
    // the report empty.
    const size_t notesLength = std::min<size_t>(data[0] | (size_t{data[1]} << 8), size - 2);
    const std::string notes(reinterpret_cast<const char*>(data) + 2, notesLength);
    const std::string report(reinterpret_cast<const char*>(data) + 2 + notesLength, size - 2 - notesLength);
    const std::string reportPath = folder + "DOCfuzz.PRC", notesPath = folder + "NOTfuzz.PRC";
    const std::string rtfPath = folder + "Notes.rtf";
    WriteFile(reportPath, report);
    WriteFile(notesPath, notes);
    // A document left by an earlier input must not be the one checked below.
    std::remove(rtfPath.c_str());

    DocumentationInputs inputs;
    std::string problem;
    const int32_t code = OpenDocumentationInputs(reportPath.c_str(), notesPath.c_str(), FormatValue, ReadNextNoteEntry, 0,
                                                 &inputs, &problem);
    if (code != 0) {
        FuzzRequire(!problem.empty(), "a refused file says why");
        return 1;
    }
    BuildDocumentationSheet(0, inputs);
    FuzzRequire(inputs.report.allRead(), "the sheet reads every counted record");
    CloseDocumentationInputs(&inputs);

    // The sheet has read the report to its end, so the pair is opened afresh for the second
    // reader.
    FuzzRequire(OpenDocumentationInputs(reportPath.c_str(), notesPath.c_str(), FormatValue, ReadNextNoteEntry, 0, &inputs,
                                        &problem) == 0,
                "accepted files are accepted again");
    FuzzRequire(CreateRtfDocument(rtfPath.c_str()) != 0, "the notes document is created");
    WriteNotesReport(inputs);
    CloseRtfDocument(0);
    // Records may be left over only when the report counts at least one resource or medium.
    FuzzRequire(inputs.report.allRead() || inputs.report.count(report_count::Resources) != 0 ||
                    inputs.report.count(report_count::Media) != 0,
                "the notes document reads every record up to the resources it skips");
    CloseDocumentationInputs(&inputs);
    const std::string rtf = ReadFile(rtfPath);
    FuzzRequire(rtf.rfind("{\\rtf1\\ansi\\ansicpg", 0) == 0, "the notes document starts with its header");
    // The ending is 8 bytes long; the size is tested first so that the subtraction cannot wrap.
    FuzzRequire(rtf.size() >= 8 && rtf.compare(rtf.size() - 8, 8, "\\par }\r\n") == 0, "the notes document is closed");
    int depth = 0;
    for (size_t i = 0; i < rtf.size(); ++i) {
        // In "{a\}b}" the escaped brace is passed over and the depth goes 1, 0. Counting it would
        // reach 0 too early and then -1.
        if (rtf[i] == '\\') {
            ++i;  // an escaped brace or a control word's first letter
            continue;
        }
        if (rtf[i] == '{') ++depth;
        if (rtf[i] == '}') --depth;
        // Tested at each character, since "}{" would also end at depth 0.
        FuzzRequire(depth >= 0, "no text closes a group it did not open");
    }
    FuzzRequire(depth == 0, "every group of the notes document is closed");
    return 0;
}

std::vector<std::pair<std::string, std::string>> DocumentationFilesSeeds() {
    // Puts the low byte of the notes length first: 300 becomes 2C 01. Notes must stay below 65536
    // bytes for the length to fit.
    auto pair = [](const std::string& notes, const std::string& report) {
        std::string out;
        out += static_cast<char>(notes.size() & 0xFF);
        out += static_cast<char>((notes.size() >> 8) & 0xFF);
        return out + notes + report;
    };
    ReportFixture every("Order {handling}");
    const size_t counts[] = {264, 268, 272, 276, 280, 284, 288, 292, 296, 300, 304};
    // The records added below have to agree with these counts, as a run requires that the sheet
    // reads all counted records.
    for (size_t offset : counts) every.count(offset, 1);
    std::string task = ReportFixture::record(ReportFixture::kTask, 2, "Pick\\3");
    ReportFixture::i32(task, 1207, 2);
    ReportFixture::i32(task, 1409, 1);
    ReportFixture::i32(task, 1417, 1);
    // The link and the resource are joined to the task's bytes so that they follow it directly.
    every.add(task + ReportFixture::record(ReportFixture::kPhiLink, 9, "Order") +
              ReportFixture::record(ReportFixture::kResource, 11, "Clerk"));
    std::string decision = ReportFixture::record(ReportFixture::kDecision, 4, "Approve?");
    ReportFixture::i32(decision, 254, 2);
    ReportFixture::text(decision, 266, "Followed");
    ReportFixture::i32(decision, 560, 1);
    every.add(decision + ReportFixture::record(ReportFixture::kPhiLink, 9, "Yes"));
    every.add(ReportFixture::record(ReportFixture::kChoice, 5, "Express"));
    every.add(ReportFixture::record(ReportFixture::kObject, 5, "Sub"));
    every.add(ReportFixture::record(ReportFixture::kExternal, 6, "Bank"));
    every.add(ReportFixture::record(ReportFixture::kEntity, 7, "Customer"));
    every.add(ReportFixture::record(ReportFixture::kGoTo, 8, "Back"));
    every.add(ReportFixture::record(ReportFixture::kPhi, 7, "Invoice"));
    every.add(ReportFixture::record(ReportFixture::kResource, 11, "Clerk"));
    every.add(ReportFixture::record(ReportFixture::kMedium, 12, "Paper"));
    // The line break, braces and backslash are characters that RTF treats specially: a brace
    // written without its escape would upset the group count.
    const std::string notes = ReportFixture::notes(
        {"process", "task\r\nnote", "object", "external", "phi {cell} \\ note", std::string(600, 'n')});
    return {{"every-record", pair(notes, every.bytes())},
            {"summary-only", pair(ReportFixture::notes({"only"}), ReportFixture("Empty").bytes())}};
}
