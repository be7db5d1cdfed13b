// Attachments and the programs they start: the picker's extension checks, deleting an attachment
// with what hangs on it, and programs started with each path as one argument and no command line
// longer than 259 characters.
#include "app/orgdialogs/org_services.h"

#include "app/documents/long_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

class AttachmentTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
    }
    static int32_t AddAttachment(int32_t key, const std::string& path, int32_t note1 = 0, int32_t note2 = 0, int32_t linked = 0) {
        std::vector<uint8_t> r(369, 0);
        bytes::store_i32(r.data(), 0, key);
        std::memcpy(r.data() + 4, path.data(), std::min<size_t>(path.size(), 255));
        bytes::store_i32(r.data(), 344, note1);
        bytes::store_i32(r.data(), 348, note2);
        bytes::store_i32(r.data(), 352, linked);
        return addOrgRecord(44, r);
    }
    static bool AttachmentExists(int32_t key) {
        std::vector<std::vector<uint8_t>> found;
        FindRecordsLocked(44, 0, key, found);
        return !found.empty();
    }
    static int32_t NewNote(const char* text) {
        EXPECT_EQ(LoadOrgTextsTable(), 0);
        HGLOBAL block = NewTextBlock(text);
        const int32_t key = StoreNewLongText(&block, static_cast<int32_t>(std::strlen(text) + 1), 0);
        GlobalFree(block);
        return key;
    }
    static bool NoteExists(int32_t key) {
        int32_t length = 0;
        HGLOBAL text = ReadLongText(key, &length, 0);
        if (text) GlobalFree(text);
        return text != 0;
    }
    // A program that writes each of its arguments on a line of "args" and then makes "done".
    std::string Recorder(const std::string& name) {
        const std::string program = orgFolder() + name;
        FILE* f = std::fopen(program.c_str(), "w");
        std::fprintf(f, "#!/bin/sh\nprintf '%%s\\n' \"$@\" > '%sargs'\n: > '%sdone'\n", orgFolder().c_str(), orgFolder().c_str());
        std::fclose(f);
        chmod(program.c_str(), 0755);
        return program;
    }
    std::vector<std::string> RecordedArgs() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!std::filesystem::exists(orgFolder() + "done") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> lines;
        FILE* f = std::fopen((orgFolder() + "args").c_str(), "r");
        if (!f) return lines;
        char line[1024];
        while (std::fgets(line, sizeof line, f)) {
            std::string l = line;
            if (!l.empty() && l.back() == '\n') l.pop_back();
            lines.push_back(l);
        }
        std::fclose(f);
        return lines;
    }
};

// Type 12 with a text file: the warning, then the dialog again; type 3: again without a box.
TEST_F(AttachmentTest, BrowseFileOfType_WrongExtensionReopens) {
    const struct {
        int32_t check;
        const char* accepted;
        size_t boxes;
        const char* shown;
    } cases[] = {{12, "/tmp/RUN.Cmd", 1, "\\tmp\\RUN.Cmd"}, {3, "/tmp/sheet.XLS", 0, "\\tmp\\sheet.XLS"}, {0, "/tmp/any.txt", 0, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.check);
        presenter_->clear();
        presenter_->answerFile("/tmp/notes.txt");
        presenter_->answerFile(c.accepted);
        std::string path = "start.exe";
        const size_t asked = presenter_->fileRequests().size();
        EXPECT_EQ(BrowseFileOfType(0, "All\0*.*\0\0", "exe", nullptr, 1, c.check, path), 1);
        const size_t shown = presenter_->fileRequests().size() - asked;
        // The dialog answers in the Windows form of the path.
        if (c.check == 0) {
            EXPECT_EQ(path, "\\tmp\\notes.txt");
            EXPECT_EQ(shown, 1u);
            presenter_->cancelFile();  // the unused answer
            std::string unused;
            BrowseFileOfType(0, "All\0*.*\0\0", "exe", nullptr, 1, 0, unused);
            continue;
        }
        EXPECT_EQ(path, c.shown);
        EXPECT_EQ(shown, 2u);
        EXPECT_EQ(presenter_->fileRequests()[asked].title, "Select Path");
        EXPECT_EQ(presenter_->fileRequests()[asked].fileName, "start.exe");
        ASSERT_EQ(presenter_->boxes().size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(presenter_->boxes()[0].text, "Invalid File Name returned Error #");
            EXPECT_EQ(presenter_->boxes()[0].caption, "WARNING");
        }
    }
    presenter_->cancelFile();
    std::string kept = "kept.exe";
    EXPECT_EQ(BrowseFileOfType(0, "All\0*.*\0\0", "exe", nullptr, 1, 12, kept), 0);
    EXPECT_EQ(kept, "kept.exe");
}

TEST_F(AttachmentTest, DeleteAttachment_LinkedOneAndTwoNoteTexts_AllFourGone) {
    const int32_t first = NewNote("first note");
    const int32_t second = NewNote("second note");
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    ASSERT_TRUE(NoteExists(first));
    ASSERT_EQ(AddAttachment(7, "linked.doc"), 0);
    ASSERT_EQ(AddAttachment(6, "main.doc", first, second, 7), 0);
    ASSERT_EQ(AddAttachment(8, "other.doc"), 0);
    EXPECT_EQ(DeleteAttachment(6), 0);
    EXPECT_FALSE(AttachmentExists(6));
    EXPECT_FALSE(AttachmentExists(7));
    EXPECT_FALSE(NoteExists(first));
    EXPECT_FALSE(NoteExists(second));
    EXPECT_TRUE(AttachmentExists(8));
    EXPECT_EQ(DeleteAttachment(6), 1) << "a key without a record is no success";
}

// A second attachment's path with a blank and quotes reaches the program as one argument; the
// text's arguments follow, each its own.
TEST_F(AttachmentTest, RunProgramWithArgs_PathWithBlankAndQuoteIsOneArgument) {
    const std::string program = Recorder("record args");
    const std::string tricky = orgFolder() + "my \"odd\" file; x.doc";
    ASSERT_EQ(AddAttachment(1, program), 0);
    ASSERT_EQ(AddAttachment(2, tricky), 0);
    EXPECT_EQ(RunProgramWithArgs(1, "-v \"two words\"", 2), 0);
    EXPECT_EQ(RecordedArgs(), (std::vector<std::string>{tricky, "-v", "two words"}));
}

TEST_F(AttachmentTest, OverLongCommandLines_RefusedNeverCut) {
    const std::string program = Recorder("rec");
    ASSERT_EQ(AddAttachment(1, program), 0);
    const std::string text(259 - program.size(), 'a');  // one more than fits beside the program and a blank
    EXPECT_EQ(RunProgramWithArgs(1, text.c_str(), 0), 3);
    EXPECT_EQ(RunProgramWithArgs(1, text.substr(1).c_str(), 0), 0);
    EXPECT_EQ(RecordedArgs(), (std::vector<std::string>{text.substr(1)}));
}

// ".exe" in any case runs the file itself; ".wpf" in small letters is no form (compared exactly);
// ".XLS" with no spreadsheet program beside this one asks for one, and cancelling ends it.
TEST_F(AttachmentTest, RunAttachedFile_ByExtension) {
    const std::string program = Recorder("tool with blank.ExE");
    EXPECT_EQ(RunAttachedFile(0, program.c_str()), 0);
    EXPECT_EQ(RecordedArgs(), std::vector<std::string>{""}) << "run without arguments";
    EXPECT_EQ(RunAttachedFile(0, (orgFolder() + "form.wpf").c_str()), 1);
    presenter_->cancelFile();
    const size_t asked = presenter_->fileRequests().size();
    EXPECT_EQ(RunAttachedFile(0, (orgFolder() + "book.xls").c_str()), 1);
    ASSERT_EQ(presenter_->fileRequests().size(), asked + 1);
    EXPECT_EQ(presenter_->fileRequests()[asked].filters.at(0).description, "Excel (*.exe)");
}

// A document the shell cannot open: the editor picker starts at the word processor's path under the
// program's folder, and the editor picked gets the document's path.
// The model and form pickers start in the organisation's folder, where their files belong.
TEST_F(AttachmentTest, BrowseAttachmentFile_ModelAndFormPickersStartInTheOrganisationFolder) {
    for (const auto& [kind, description] : std::vector<std::pair<int32_t, std::string>>{{30, "Classora(*.kmd)"},
                                                                                        {40, "Panelcraft Designer(*.rur)"}}) {
        SCOPED_TRACE(kind);
        presenter_->cancelFile();
        const size_t asked = presenter_->fileRequests().size();
        char path[MAX_PATH] = "";
        EXPECT_EQ(BrowseAttachmentFile(0, path, kind), 0);
        ASSERT_EQ(presenter_->fileRequests().size(), asked + 1);
        const FileDialogRequest& request = presenter_->fileRequests()[asked];
        EXPECT_EQ(request.filters.at(0).description, description);
        EXPECT_EQ(std::filesystem::weakly_canonical(request.folder), std::filesystem::weakly_canonical(orgFolder()));
    }
}

TEST_F(AttachmentTest, OpenDocumentFile_TheEditorPickerStartsAtTheWordProcessor) {
    const std::string editor = Recorder("editor");
    presenter_->answerFile(editor);
    const size_t asked = presenter_->fileRequests().size();
    const std::string document = orgFolder() + "missing letter.doc";
    EXPECT_EQ(OpenDocumentFile(0, document.c_str()), 0);
    ASSERT_EQ(presenter_->fileRequests().size(), asked + 1);
    const FileDialogRequest& request = presenter_->fileRequests()[asked];
    EXPECT_EQ(request.filters.at(0).description, "Text editor (*.exe)");
    // The dialog proposes the word processor's file name; its folder (which this machine lacks) is
    // where the dialog would open.
    EXPECT_EQ(request.fileName, "WINWORD.exe") << request.folder;
    EXPECT_EQ(RecordedArgs(), (std::vector<std::string>{document}));
}

// The spreadsheet program picked gets the sheet's path, blanks and all, as its one argument.
TEST_F(AttachmentTest, OpenWithExcel_PickedProgramGetsThePath) {
    const std::string program = Recorder("sheets");
    presenter_->answerFile(program);
    const std::string sheet = orgFolder() + "Q1 \"final\".xls";
    EXPECT_EQ(OpenWithExcel(0, sheet.c_str()), 0);
    EXPECT_EQ(RecordedArgs(), (std::vector<std::string>{sheet}));
}

// A stored path that begins like an option reaches the program as a path ("./" before it), never as
// one of its options; any other path is passed as it is.
TEST_F(AttachmentTest, StoredPathsBeginningLikeAnOption_AreNeverTakenForOne) {
    const std::string program = Recorder("sheets");
    const struct {
        const char* stored;
        const char* argument;
    } cases[] = {
        {"-x.xls", "./-x.xls"},
        {"--help", "./--help"},
        {"+cmd.xls", "./+cmd.xls"},
        {"book.xls", "book.xls"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        std::filesystem::remove(orgFolder() + "done");
        presenter_->answerFile(program);
        EXPECT_EQ(OpenWithExcel(0, c.stored), 0);
        EXPECT_EQ(RecordedArgs(), (std::vector<std::string>{c.argument}));
    }
    // The second attachment of a program run with arguments is a stored path too.
    AddAttachment(1, program);
    AddAttachment(2, "-rf");
    std::filesystem::remove(orgFolder() + "done");
    EXPECT_EQ(RunProgramWithArgs(1, "", 2), 0);
    EXPECT_EQ(RecordedArgs(), (std::vector<std::string>{"./-rf"}));
}

}  // namespace
