// The documentation sheet of a form document: refused inputs, the summary, notes cut into rows,
// the task and decision blocks.
#include "libs/documents/tests/documents_test_support.h"

#include "platform/formgrid/formgrid.h"
#include "platform/testing/render_window.h"
#include "platform/win32/gdi.h"

#include <gtest/gtest.h>

namespace {

// Adds helpers that read a sheet back as text, so a test can look for a label in column 1 and then
// check cells relative to its row.
class DocumentationSheetTest : public DocumentsTest {
protected:
    // The document window keeps its grid's handle in its extra bytes at offset 4.
    HWND grid(HWND document) { return static_cast<HWND>(GetWindowLongA(document, 4)); }
    std::string cell(HWND document, int32_t row, int32_t column) {
        // Larger than the longest text checked, the 7 characters of "Notes :" and 248 of the note;
        // the zeros make an unread cell come back empty.
        char text[600] = {};
        GridGetCellText(grid(document), row, column, text, sizeof text);
        return text;
    }
    // The first row whose column 1 holds `label` (0 when none).
    int32_t rowOf(HWND document, const std::string& label, int32_t from = 1) {
        // The search includes the row it starts from, so finding the next equal label needs the
        // last hit plus 1. Rows start at 1, which leaves 0 free to mean not found.
        for (int32_t row = from; row < 400; ++row)
            if (cell(document, row, 1) == label) return row;
        return 0;
    }
    int childCount() {
        int children = 0;
        for (HWND child = GetWindow(pane_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) ++children;
        return children;
    }
};

TEST_F(DocumentationSheetTest, RefusedInputsShowAMessageAndMakeNoWindow) {
    ReportFixture valid("Order");
    struct Case {
        const char* what;
        std::string report;
        std::string notes;
        const char* box;
    };
    std::string badSignature = valid.bytes();
    // Byte 351 is the last one checked: 352 bytes counted from 0.
    badSignature[351] = '\0';
    ReportFixture cut("Order");
    cut.count(264, 1);
    cut.add(std::string(700, '\0'));  // half a task record
    ReportFixture shortLinks("Order");
    shortLinks.count(264, 1);
    std::string task = ReportFixture::record(ReportFixture::kTask, 2, "Pick");
    ReportFixture::i32(task, 1409, 2);  // two input phis announced, one present
    // Two links need 2 * 1212 = 2424 bytes after the task and 1212 are there, so the file is short
    // although the task record itself is whole.
    shortLinks.add(task + ReportFixture::record(ReportFixture::kPhiLink, 9, "Order form"));
    ReportFixture negative("Order");
    negative.count(292, -4);
    ReportFixture annotations("Order");
    annotations.count(304, 2000000000);  // each annotation reads one note: the sheet would never end
    const Case cases[] = {
        {"byte 351 of the signature", badSignature, "", "No Document File"},
        {"shorter than the signature", std::string(300, '\xF5'), "", "No Document File"},
        {"cut inside the tasks", cut.bytes(), "",
         "The documentation cannot be shown: the file ends inside the tasks."},
        {"fewer linked phis than counted", shortLinks.bytes(), "",
         "The documentation cannot be shown: the file ends inside the tasks."},
        {"a negative count", negative.bytes(), "", "The documentation cannot be shown: a negative count of phis."},
        {"notes without an end mark", valid.bytes(), "a note\r\nwithout its mark",
         "The documentation cannot be shown: the notes file's last note has no end mark."},
        {"more annotations than notes", annotations.bytes(), "process\xF5task\xF5",
         "The documentation cannot be shown: the notes file holds fewer notes than the annotations need."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder_.write("DOCprocess.PRC", c.report);
        folder_.write("NOTprocess.PRC", c.notes);
        // Drops the boxes of the case before, so the size check below counts this case's box
        // alone.
        presenter_->clear();
        EXPECT_EQ(openForm(), 0u);
        // An ASSERT, because the next line indexes the box and must not run without one.
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].text, c.box);
        // A refused file must not leave a half-made document in the pane.
        EXPECT_EQ(childCount(), 0);
    }
    // Without a host that tells its build number, the product flag names the caption.
    folder_.write("DOCprocess.PRC", badSignature);
    presenter_->clear();
    EXPECT_EQ(_Create_Form_Document(pane_, reportPath().c_str(), notesPath().c_str(), TestFormatter, TestNoteReader, 0, 1),
              0u);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].caption, "Zelt Kestrelle Error");
    // Only the first 352 bytes are the signature.
    std::string late = valid.bytes();
    // Byte 360 is in the 372-byte block but past the 352 checked, so the file still loads.
    late[360] = '\0';
    folder_.write("DOCprocess.PRC", late);
    // An empty notes file holds no notes and so has no last note missing its mark.
    folder_.write("NOTprocess.PRC", "");
    EXPECT_NE(openForm(), 0u);
}

TEST_F(DocumentationSheetTest, AProcessWithoutElementsGivesTheSummaryAndItsNoteInPiecesOf248) {
    ReportFixture report("Order handling", "SPC Process");
    report.count(260, 3);
    ReportFixture::f32(report.process(), 320, 1234.5f);
    std::string note;
    // Running through the alphabet makes a wrong cut visible: the later pieces start at 248 and
    // 496, and since 248 % 26 = 14 and 496 % 26 = 2 they begin with o and c.
    for (int i = 0; i < 600; ++i) note += static_cast<char>('a' + i % 26);
    writeInputs(report, ReportFixture::notes({note}));
    const HWND document = openForm();
    ASSERT_NE(document, 0u);
    char title[100] = {};
    GetWindowTextA(document, title, sizeof title);
    EXPECT_STREQ(title, "Document - (Untitled)");
    EXPECT_EQ(cell(document, 1, 2), "Process Documentation Report");
    EXPECT_EQ(cell(document, 7, 1), "Process Name:");
    EXPECT_EQ(cell(document, 7, 2), "Order handling");
    EXPECT_EQ(cell(document, 8, 2), "SPC Process");
    EXPECT_EQ(cell(document, 9, 1), "General Info:");
    EXPECT_EQ(cell(document, 10, 1), "Number Of Tasks");
    // The test sets no task count; the summary keeps the row and shows 0.
    EXPECT_EQ(cell(document, 10, 2), "0");
    EXPECT_EQ(cell(document, 17, 1), "Number Of Org Units");
    EXPECT_EQ(cell(document, 17, 2), "3");
    EXPECT_EQ(cell(document, 24, 1), "Total Cost");
    // The float stored at offset 320, put through TestFormatter's two-decimal format.
    EXPECT_EQ(cell(document, 24, 2), "1234.50");
    // Three rows: "Notes :" and 248 characters, 248, then the last 104.
    EXPECT_EQ(cell(document, 25, 1), "Notes :" + note.substr(0, 248));
    EXPECT_EQ(cell(document, 26, 1), note.substr(248, 248));
    EXPECT_EQ(cell(document, 27, 1), note.substr(496));
    // 600 - 2 * 248 = 104: the label in the first row takes nothing from that row's 248
    // characters.
    EXPECT_EQ(cell(document, 27, 1).size(), 104u);
    EXPECT_EQ(cell(document, 28, 1), "");
    int32_t rows = 0, columns = 0;
    GridGetMaxRow(grid(document), &rows);
    GridGetMaxCol(grid(document), &columns);
    EXPECT_EQ(rows, 29);
    EXPECT_EQ(columns, 5);
    // The title in red, a section's values in black.
    GridSelectRange(grid(document), 1, 2, 1, 2);
    char face[32] = {};
    int32_t size = 0, style = 0;
    COLORREF colour = 0;
    // The call names no cell and answers for the selection, here row 1, column 2.
    FormGridGetFont(grid(document), face, &size, &style, &colour);
    EXPECT_EQ(colour, RGB(255, 0, 0));
}

TEST_F(DocumentationSheetTest, TasksShowTheirRepetitionsAndDecisionsTheirType) {
    ReportFixture report("Order");
    report.count(264, 2);
    report.count(268, 2);
    std::string repeated = ReportFixture::record(ReportFixture::kTask, 2, "Check\\7");
    // A repetition count of 3 gives the row with "3 Times"; the second task leaves the field unset
    // and must show no such row.
    ReportFixture::i32(repeated, 1207, 3);
    ReportFixture::text(repeated, 1229, "Yes");
    ReportFixture::i32(repeated, 1413, 1);  // one output phi
    std::string link = ReportFixture::record(ReportFixture::kPhiLink, 9, "Invoice");
    // The linked element's name is at 254, the phi's state at 504 and the element's kind at 740.
    // The sheet joins phi name and state with a backslash in column 1 and puts the element in
    // column 2.
    ReportFixture::text(link, 254, "Pay");
    ReportFixture::text(link, 504, "approved");
    ReportFixture::text(link, 740, "TASK");
    report.add(repeated + link);
    report.add(ReportFixture::record(ReportFixture::kTask, 2, "Once"));
    std::string binary = ReportFixture::record(ReportFixture::kDecision, 4, "Approve?");
    // The 2 makes the decision Binary, which brings the two percent rows; the second decision
    // leaves it unset and comes out as Multiple.
    ReportFixture::i32(binary, 254, 2);
    ReportFixture::f32(binary, 258, 70.0f);
    ReportFixture::f32(binary, 262, 30.0f);
    ReportFixture::text(binary, 266, "Followed");
    ReportFixture::text(binary, 306, "Approve again?");
    std::string multiple = ReportFixture::record(ReportFixture::kDecision, 4, "Route");
    ReportFixture::text(multiple, 266, "Fixed");
    report.add(binary + multiple);
    // Process note empty; the first task's note; the second task's empty.
    writeInputs(report, ReportFixture::notes({"", "check twice", ""}));
    const HWND document = openForm();
    ASSERT_NE(document, 0u);
    EXPECT_EQ(cell(document, 25, 1), "");  // no process note
    // Whole cells are compared, so the summary's "Number Of Tasks" does not match here.
    const int32_t tasks = rowOf(document, "Tasks");
    ASSERT_GT(tasks, 0);
    const int32_t first = rowOf(document, "Task Name:", tasks);
    EXPECT_EQ(cell(document, first, 2), "Check\\7");
    const int32_t repetition = rowOf(document, " Repitition ", first);
    ASSERT_GT(repetition, 0);
    EXPECT_EQ(cell(document, repetition, 2), "3 Times");
    EXPECT_EQ(cell(document, repetition + 1, 1), "Elapsed Duration");
    EXPECT_EQ(cell(document, rowOf(document, "Value Added", first), 2), "Yes");
    // The search runs from the first task on past the second, so neither may have this row.
    EXPECT_EQ(rowOf(document, "Quality Control", first), 0);  // empty texts give no row
    const int32_t note = rowOf(document, "Notes :check twice", first);
    EXPECT_GT(note, 0);
    const int32_t outputs = rowOf(document, "Output Phis:", first);
    ASSERT_GT(outputs, 0);
    EXPECT_EQ(cell(document, outputs + 1, 2), "To");
    EXPECT_EQ(cell(document, outputs + 2, 1), "Invoice\\approved");
    EXPECT_EQ(cell(document, outputs + 2, 2), "Pay");
    // Starting at first + 1 steps past the first task's own label, which would otherwise be found
    // again.
    const int32_t second = rowOf(document, "Task Name:", first + 1);
    EXPECT_EQ(cell(document, second, 2), "Once");
    const int32_t secondEnd = rowOf(document, "Decisions", second);
    EXPECT_EQ(rowOf(document, " Repitition ", second), 0);
    // rfind from position 0 gives 0 just when the text starts with "Notes :". The second task's
    // entry is empty, so none of its rows may start that way.
    for (int32_t row = second; row < secondEnd; ++row) EXPECT_NE(cell(document, row, 1).rfind("Notes :", 0), 0u) << row;

    const int32_t approve = rowOf(document, "Decision Name:", secondEnd);
    EXPECT_EQ(cell(document, approve + 1, 2), "Binary");
    EXPECT_EQ(cell(document, approve + 2, 1), "Yes Percent");
    EXPECT_EQ(cell(document, approve + 2, 2), "70.00");
    EXPECT_EQ(cell(document, approve + 3, 1), "No Percent");
    EXPECT_EQ(cell(document, approve + 3, 2), "30.00");
    EXPECT_EQ(cell(document, approve + 5, 1), "Followed Decision");
    const int32_t route = rowOf(document, "Decision Name:", approve + 1);
    EXPECT_EQ(cell(document, route + 1, 2), "Multiple");
    // Without the percent rows that a Binary decision has at +2 and +3, the follow type moves up
    // to +2.
    EXPECT_EQ(cell(document, route + 2, 1), "Set Follow");
    // This decision is Fixed and names no followed decision, so that row is left out.
    EXPECT_NE(cell(document, route + 3, 1), "Followed Decision");
}

// Every label of the first column shows whole: the summary's long labels ("Number Of External
// Processes") are not cut by the narrower column a later block's short labels ("Task Name:") fit.
TEST_F(DocumentationSheetTest, TheFirstColumnShowsEveryLabelWhole) {
    EnsureGuiForTests();
    ReportFixture report("Order");
    report.count(264, 1);
    report.add(ReportFixture::record(ReportFixture::kTask, 2, "Ship"));
    writeInputs(report, ReportFixture::notes({"", ""}));
    const HWND document = openForm();
    ASSERT_NE(document, 0u);
    const HWND g = grid(document);
    const int32_t tasks = rowOf(document, "Tasks");
    ASSERT_GT(tasks, 0);
    // Row 7 to six rows below the task's name takes in the summary's long labels and the task's
    // short ones, which share one column width.
    const int32_t last = rowOf(document, "Task Name:", tasks) + 6;
    HDC dc = GetDC(g);
    for (int32_t row = 7; row <= last; ++row) {
        const std::string label = cell(document, row, 1);
        if (label.empty() || cell(document, row, 2).empty()) continue;  // only labels beside a value
        // The label measured in the font it is drawn in.
        GridSelectRange(g, row, 1, row, 1);
        char face[32] = {};
        int32_t size = 0, style = 0;
        COLORREF colour = 0;
        ASSERT_EQ(FormGridGetFont(g, face, &size, &style, &colour), 0);
        // The size is in twips, 1440 to the inch, and becomes pixels at 96 dpi, rounded: 200 twips
        // give (19200 + 720) / 1440 = 13. A negative height asks for character height rather than
        // cell height. In the style, 1 is bold and 2 is italic.
        HFONT font = CreateFontA(-static_cast<int>((size * 96 + 720) / (20 * 72)), 0, 0, 0, (style & 1) ? FW_BOLD : FW_NORMAL,
                                 (style & 2) ? 1 : 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE extent{};
        GetTextExtentPoint32A(dc, label.c_str(), static_cast<int>(label.size()), &extent);
        // The font has to be out of the device context before it is deleted.
        SelectObject(dc, old);
        DeleteObject(font);
        RECT rect{};
        GridSetActiveCell(g, 1, 1);
        ASSERT_EQ(GridCellRect(g, row, 1, &rect), 0);
        // The text has to fit in the cell's width less 4 pixels: a label of 100 pixels needs a
        // cell at least 104 wide.
        EXPECT_GE(rect.right - rect.left - 4, extent.cx) << "row " << row << ": \"" << label << "\" is cut";
    }
    ReleaseDC(g, dc);
}

}  // namespace
