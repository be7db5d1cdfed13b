// "Notes.rtf": its header and title, notes as escaped paragraphs and as table cells, the headings
// it always or only sometimes writes, refused inputs, and opening it with the desktop's program.
#include "libs/documents/tests/documents_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {

// Every byte as the writer escapes a paragraph's text.
std::string Escaped(const std::string& text) {
    // Writes four characters for each byte: a backslash, a quote and two hex digits, so "n" (0x6E)
    // becomes \'6e. The buffer holds exactly those four and the terminator.
    std::string out;
    char hex[5];
    // Taken as unsigned: where char is signed, a byte above 0x7F would be widened with ones and
    // print as eight digits, of which the buffer keeps only ff.
    for (unsigned char c : text) {
        std::snprintf(hex, sizeof hex, "\\'%02x", c);
        out += hex;
    }
    return out;
}

class NotesDocumentTest : public DocumentsTest {
protected:
    void SetUp() override {
        DocumentsTest::SetUp();
        char here[4096] = {};
        previousFolder_ = getcwd(here, sizeof here) ? here : "/tmp";
        // document() reads from this folder while writeNotes hands over input paths only, so a
        // document written to the current folder must land here.
        ASSERT_EQ(chdir(folder_.path().c_str()), 0);
        // A desktop opener that only notes what it was asked to open.
        const std::string opener = folder_.file("bin/xdg-open");
        mkdir(folder_.file("bin").c_str(), 0755);
        std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> \"" << folder_.file("opened.txt") << "\"\n";
        chmod(opener.c_str(), 0755);
        previousPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        // In front of the old search path, so that this opener is found before an installed one.
        setenv("PATH", (folder_.file("bin") + ":" + previousPath_).c_str(), 1);
    }
    void TearDown() override {
        // Search path and current folder belong to the whole process, so both go back before later
        // tests run.
        setenv("PATH", previousPath_.c_str(), 1);
        chdir(previousFolder_.c_str());
        DocumentsTest::TearDown();
    }
    int32_t writeNotes() {
        // Gives 0 for refused inputs as well, so the tests judge the outcome by the message boxes
        // and the document's bytes.
        return _Create_Note_Document(pane_, reportPath().c_str(), notesPath().c_str(), TestFormatter, TestNoteReader, 0);
    }
    std::string document() {
        std::ifstream in(folder_.file("Notes.rtf"), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string opened() {
        // Polls because the opener script runs as its own process: 100 tries of 20 ms give it 2 s.
        // Gives the first recorded line, or an empty string when nothing was recorded in time.
        for (int i = 0; i < 100; ++i) {
            std::ifstream in(folder_.file("opened.txt"));
            std::string line;
            if (std::getline(in, line)) return line;
            usleep(20000);
        }
        return {};
    }

    std::string previousFolder_, previousPath_;
};

TEST_F(NotesDocumentTest, NotesBecomeEscapedParagraphsAndTableCells) {
    ReportFixture report("Order {A}");
    report.count(264, 1);
    report.count(276, 1);
    report.count(292, 2);
    report.count(304, 1);
    std::string task = ReportFixture::record(ReportFixture::kTask, 2, "Pick");
    // The two values of 1 near the end of the 1421-byte task record go with the one link and the
    // one resource record that follow it directly.
    ReportFixture::i32(task, 1409, 1);
    ReportFixture::i32(task, 1417, 1);
    report.add(task + ReportFixture::record(ReportFixture::kPhiLink, 9, "In") +
               ReportFixture::record(ReportFixture::kResource, 11, "Clerk"));
    report.add(ReportFixture::record(ReportFixture::kObject, 5, "Sub process"));
    report.add(ReportFixture::record(ReportFixture::kPhi, 7, "Form {1}\\x"));
    report.add(ReportFixture::record(ReportFixture::kPhi, 7, "Receipt"));
    // One entry a note, in file order: process, task, process object, the two phis, annotation.
    // The annotation counted at 304 adds no record above, only this last note.
    writeInputs(report, ReportFixture::notes({"process note", "line one\r\nline two", "", "cell {one}\r\ncell \\two",
                                              "", "remember"}));
    EXPECT_EQ(writeNotes(), 0);
    const std::string rtf = document();
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg", 0), 0u);
    EXPECT_NE(rtf.find("\\qc{\\fs36\\b\\ul " + Escaped("Notes Documentation Report") + "}\\par"), std::string::npos);
    EXPECT_NE(rtf.find(Escaped("Order {A}")), std::string::npos);
    // A paragraph's CR LF is escaped like every other byte.
    EXPECT_NE(rtf.find(Escaped("line one") + "\\'0d\\'0a" + Escaped("line two")), std::string::npos);
    // In a cell the line break is a line mark, and braces and backslashes stay text.
    EXPECT_NE(rtf.find("cell \\'7bone\\'7d\\line cell \\'5ctwo\\cell"), std::string::npos);
    EXPECT_NE(rtf.find("Form \\'7b1\\'7d\\'5cx\\cell"), std::string::npos);
    EXPECT_EQ(rtf.find("\\trowd"), rtf.find("\\trowd \\trgaph108\\trleft-0"));
    EXPECT_NE(rtf.find("{\\b Phi Name}\\cell"), std::string::npos);
    for (const char* heading : {"Tasks", "Process Objects", "Phis", "Annotations"})
        EXPECT_NE(rtf.find(Escaped(heading) + "}\\par"), std::string::npos) << heading;
    // No external process is counted here, and this heading is written only when one is.
    EXPECT_EQ(rtf.find(Escaped("External Processes")), std::string::npos);
    EXPECT_NE(rtf.find(Escaped("remember")), std::string::npos);
    EXPECT_EQ(rtf.substr(rtf.size() - 8), "\\par }\r\n");
    EXPECT_EQ(opened(), folder_.file("Notes.rtf")) << "waited 2 s for the desktop opener's record";
}

TEST_F(NotesDocumentTest, WithoutPhisThereIsNoTableAndExternalProcessesGetTheirHeading) {
    ReportFixture report("Order");
    report.count(280, 1);
    report.add(ReportFixture::record(ReportFixture::kExternal, 6, "Bank"));
    writeInputs(report, ReportFixture::notes({"", "pays"}));
    writeNotes();
    const std::string rtf = document();
    EXPECT_NE(rtf.find(Escaped("External Processes")), std::string::npos);
    EXPECT_NE(rtf.find(Escaped("pays")), std::string::npos);
    EXPECT_EQ(rtf.find("\\trowd"), std::string::npos);
    // The phi heading stands even with no phis; only the table, checked by the missing row
    // definition, is left out.
    EXPECT_NE(rtf.find(Escaped("Phis")), std::string::npos);
}

TEST_F(NotesDocumentTest, RefusedInputsLeaveTheLastNotesDocumentAsItWas) {
    folder_.write("Notes.rtf", "earlier document");
    ReportFixture cut("Order");
    // Two process objects are promised but one record follows, so reading meets the end of the
    // file at the second.
    cut.count(276, 2);
    cut.add(ReportFixture::record(ReportFixture::kObject, 5, "Only one"));
    const struct {
        std::string report, notes, box;
    } cases[] = {
        {std::string(400, 'x'), "", "No Document File"},
        {cut.bytes(), "", "The documentation cannot be shown: the file ends inside the process objects."},
        {ReportFixture("Order").bytes(), "no end mark",
         "The documentation cannot be shown: the notes file's last note has no end mark."},
    };
    // Notes.rtf is written once before the loop, so a case that touched it would fail its own last
    // check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        folder_.write("DOCprocess.PRC", c.report);
        folder_.write("NOTprocess.PRC", c.notes);
        presenter_->clear();
        EXPECT_EQ(writeNotes(), 0);
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].text, c.box);
        EXPECT_EQ(document(), "earlier document");
    }
}

}  // namespace
