// Smaller organisation services: date and time pictures, attachments shown by name, the notes
// dialog, sub-processes of a process, and the services this version does not offer.
#include "app/orgdialogs/org_services.h"

#include "app/documents/organisation_files.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/dialog.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/window.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace on = object_notes;

class OrgServicesTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        SetSystemDefaultLCIDForTests(0x0409);
        createOrganisation();
    }
};

TEST_F(OrgServicesTest, GetDateFormatPicture_ReplacesSeparatorsAndFallsBackToTheFirst) {
    char picture[80];
    GetDateFormatPicture(0, 1, '.', picture, 0);
    EXPECT_STREQ(picture, "M.d.yyyy");
    GetDateFormatPicture(99, 1, '-', picture, 0);
    EXPECT_STREQ(picture, "M-d-yyyy");
    GetDateFormatPicture(0, 1, static_cast<char>(0x80 | '.'), picture, 0);
    EXPECT_STREQ(picture, "M/d/yyyy");
}

TEST_F(OrgServicesTest, FormatDateAndTime_WithPictures) {
    const uint16_t date[4] = {2024, 3, 0, 9};
    char text[80];
    FormatDateByLocale(date, text, "yyyy-MM-dd", 1, 1);
    EXPECT_STREQ(text, "2024-03-09");
    const uint16_t time[4] = {14, 5, 7, 0};
    char picture[80];
    FormatTimeWithPicture(time, 99, '.', text);  // beyond the list: the first picture
    EXPECT_NE(std::string(text).find("05.07"), std::string::npos) << text;
    (void)picture;
}

TEST_F(OrgServicesTest, ShowAttachmentName_ShowsThePathOrNothing) {
    namespace at = records::attachment_table;
    records::RecordBuffer r(at::size);
    r.set(at::key, 4);
    r.set(at::text, "C:\\docs\\plan.doc");
    ASSERT_EQ(addOrgRecord(44, r.bytes()), 0);
    DialogItem items[] = {{700, "Edit", "old"}};
    DialogTemplate t;
    t.caption = "host";
    t.items = items;
    t.count = 1;
    HWND dialog = CreateDialogIndirectParamA(0, &t, 0, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(dialog, 0u);
    char text[300];
    ShowAttachmentName(dialog, 4, 700);
    GetDlgItemTextA(dialog, 700, text, sizeof text);
    EXPECT_STREQ(text, "C:\\docs\\plan.doc");
    ShowAttachmentName(dialog, 5, 700);
    GetDlgItemTextA(dialog, 700, text, sizeof text);
    EXPECT_STREQ(text, "");
    DestroyWindow(dialog);
}

TEST_F(OrgServicesTest, ShowNotesDialog_OkPutsTheEditedTextIntoTheRecord) {
    std::vector<uint8_t> record(300, 0);
    presenter_->onDialog("NOTES", [](HWND dialog) {
        SetDlgItemTextA(dialog, 101, "edited notes");
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(ShowNotesDialog(0, record.data()), IDOK);
    HGLOBAL text = bytes::load_u32(record.data(), on::kTextHandle);
    ASSERT_NE(text, 0u);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(text)), "edited notes");
    GlobalUnlock(text);
    EXPECT_EQ(bytes::load_i32(record.data(), on::kTextLength), 12);
    presenter_->onDialog("NOTES", [](HWND dialog) {
        SetDlgItemTextA(dialog, 101, "thrown away");
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(ShowNotesDialogPlain(0, record.data()), IDCANCEL);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(bytes::load_u32(record.data(), on::kTextHandle))), "edited notes");
    GlobalUnlock(bytes::load_u32(record.data(), on::kTextHandle));
    FreeObjectNotes(record.data());
}

TEST_F(OrgServicesTest, SubProcesses_FoundAndRecursionDetected) {
    const int32_t a = newProcess("A");
    const int32_t b = newProcess("B");
    auto addSub = [](int32_t key, int32_t process) {
        namespace er = records::element_record;
        records::RecordBuffer r(er::size);
        r.set(er::key, key);
        r.set(er::kind, 4);
        r.set(er::process, process);
        return RunRepoRequest(repo_op::Add, 15, 1, 1, r.data()).status;
    };
    ASSERT_EQ(SelectCurrentProcess(a), 0);
    EXPECT_FALSE(ProcessHasSubOrExternalProcesses(a));
    ASSERT_EQ(addSub(1, b), 0);
    EXPECT_TRUE(ProcessHasSubOrExternalProcesses(a));
    EXPECT_FALSE(HasProcessRecursion(a));
    ASSERT_EQ(SelectCurrentProcess(b), 0);
    ASSERT_EQ(addSub(1, a), 0);
    EXPECT_TRUE(HasProcessRecursion(a));
    EXPECT_EQ(CurrentProcessId(), b);  // the current process stays current
}

TEST_F(OrgServicesTest, UnavailableDialogs_SayNotAvailableAndReportFailure) {
    EXPECT_EQ(WriteProcedureReportFor(0, 1), -1);
    EXPECT_EQ(RunCalendarDialog(0), 0);
    ASSERT_EQ(presenter_->boxes().size(), 2u);
    EXPECT_EQ(presenter_->boxes()[0].text, "The procedure report is not available in this version.");
}

// The program of an attachment starts from an argument list: a stored path with blanks or shell
// characters names one program or one file, and the text is split as a command line is, never
// interpreted. The harmless program touches the files it is given.
TEST_F(OrgServicesTest, RunProgramWithArgs_PassesStoredPathsAndTextAsSeparateArguments) {
    namespace at = records::attachment_table;
    TempFolder scratch;
    const std::string tool = scratch.file("my touch");
    ASSERT_EQ(symlink("/usr/bin/touch", tool.c_str()), 0);
    const auto attach = [this](int32_t key, const std::string& path) {
        records::RecordBuffer r(at::size);
        r.set(at::key, key);
        r.set(at::text, path.c_str());
        ASSERT_EQ(addOrgRecord(44, r.bytes()), 0);
    };
    attach(21, tool);
    attach(22, scratch.file("a b;touch c"));
    attach(23, scratch.file("missing folder") + "/tool");
    const std::string quoted = "\"" + scratch.file("q r") + "\" " + scratch.file("s$(t)");
    struct Case {
        int32_t first;
        std::string text;
        int32_t second;
        int32_t result;
        std::vector<std::string> made;
    } cases[] = {
        {21, "", 22, 0, {"a b;touch c"}},
        {21, quoted, 0, 0, {"q r", "s$(t)"}},
        {0, "", 22, 1, {}},
        {99, "", 22, 1, {}},
        {23, "", 22, 2, {}},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(RunProgramWithArgs(c.first, c.text.c_str(), c.second), c.result);
        expected.insert(expected.end(), c.made.begin(), c.made.end());
    }
    std::sort(expected.begin(), expected.end());
    const auto madeFiles = [&] {
        std::vector<std::string> made;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path()))
            if (entry.path().filename() != "my touch") made.push_back(entry.path().filename().string());
        std::sort(made.begin(), made.end());
        return made;
    };
    // The programs run on their own; a stray extra file would come with the expected ones.
    for (int wait = 0; wait < 500 && madeFiles().size() < expected.size(); ++wait) usleep(10000);
    usleep(50000);
    const std::vector<std::string> made = madeFiles();
    EXPECT_EQ(made, expected);
}

TEST_F(OrgServicesTest, OpenUmlModelOfTask_NeedsALinkOfTheApplication) {
    namespace ml = records::model_link_table;
    records::RecordBuffer link(ml::size);
    link.set(ml::key, 5);
    link.set(ml::path, "models/claims model.kmd");
    link.set(ml::resource, 31);
    ASSERT_EQ(addOrgRecord(95, link.bytes()), 0);
    EXPECT_EQ(OpenUmlModelOfTask(0, 0), 1);
    EXPECT_EQ(OpenUmlModelOfTask(0, 32), 1);
    EXPECT_EQ(OpenUmlModelOfTask(0, 31), 0);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(OrgServicesTest, DeleteAttachment_TakesItsLinkedRecordAndNoteTextsAlong) {
    namespace at = records::attachment_table;
    const int32_t first = StoreNewNoteText("first note");
    const int32_t second = StoreNewNoteText("second note");
    const int32_t linkedText = StoreNewNoteText("linked note");
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    records::RecordBuffer linked(at::size);
    linked.set(at::key, 8);
    linked.set(at::text, "linked");
    linked.set(at::long_text, linkedText);
    ASSERT_EQ(addOrgRecord(44, linked.bytes()), 0);
    records::RecordBuffer r(at::size);
    r.set(at::key, 7);
    r.set(at::text, "C:\\docs\\plan.doc");
    r.set(at::long_text, first);
    r.set(at::second_long_text, second);
    r.set(at::further_attachment, 8);
    ASSERT_EQ(addOrgRecord(44, r.bytes()), 0);
    records::RecordBuffer other(at::size);
    other.set(at::key, 9);
    other.set(at::text, "kept");
    ASSERT_EQ(addOrgRecord(44, other.bytes()), 0);

    EXPECT_EQ(DeleteAttachment(7), 0);
    char text[64] = {};
    // ReadNoteTextInto answers 0 for a text that is gone.
    for (const int32_t key : {first, second, linkedText}) EXPECT_EQ(ReadNoteTextInto(key, text, sizeof text), 0) << key;
    std::vector<std::vector<uint8_t>> found;
    for (int32_t key : {7, 8}) {
        FindRecordsLocked(44, 0, key, found);
        EXPECT_TRUE(found.empty()) << key;
    }
    ASSERT_TRUE(FindRecordsLocked(44, 0, 9, found));
    EXPECT_EQ(found.size(), 1u);
}

// PATH holds only a folder of this test's own, with a desktop opener that records what it is given,
// a program "runme" that anyone could name, and nothing else.
class DocumentOpenerTest : public OrgServicesTest {
protected:
    void SetUp() override {
        OrgServicesTest::SetUp();
        if (const char* p = std::getenv("PATH")) savedPath_ = p;
        std::filesystem::create_directory(tools_.file("bin"));
        recorder("bin/xdg-open", "opened");
        program(tools_.file("bin/runme"), "ran");
        setenv("PATH", tools_.file("bin").c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        OrgServicesTest::TearDown();
    }
    // A script at `name` of the tools folder that writes its arguments, one a line, to `record`,
    // then makes `record`.done (shell built-ins only: PATH holds none of the usual programs).
    std::string recorder(const std::string& name, const std::string& record) {
        const std::string out = tools_.file(record);
        tools_.write(name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out + "'\n: > '" + out + ".done'\n");
        chmod(tools_.file(name).c_str(), 0755);
        return tools_.file(name);
    }
    // An executable at `path` that makes the file `marker` of the tools folder when it runs.
    void program(const std::string& path, const std::string& marker) {
        std::ofstream(path) << "#!/bin/sh\n: > '" << tools_.file(marker) << "'\n";
        chmod(path.c_str(), 0755);
    }
    // What the script recorded into `record`, once it has finished; empty when it never ran.
    std::string recorded(const std::string& record) {
        for (int round = 0; round < 500 && !std::filesystem::exists(tools_.file(record + ".done")); ++round) usleep(10000);
        std::ifstream in(tools_.file(record));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Whether a program made `marker` within half a second.
    bool ran(const std::string& marker) {
        usleep(500000);
        return std::filesystem::exists(tools_.file(marker));
    }

    TempFolder tools_;
    std::string savedPath_;
};

TEST_F(DocumentOpenerTest, OpenDocumentFile_ADocumentGoesToTheOpenerWithItsWholePath) {
    orgFolder_.write("plan.doc", "PLAN");
    EXPECT_EQ(OpenDocumentFile(0, "plan.doc   "), 0);
    EXPECT_EQ(recorded("opened"), orgFile("plan.doc") + "\n");
    EXPECT_TRUE(boxTexts().empty());
}

// A stored "document" that names a program, by its path, by a bare name found on PATH, or by a bare
// name of a file in the organisation's or the current folder: nothing runs, and the opener is not
// handed a program either.
TEST_F(DocumentOpenerTest, OpenDocumentFile_AStoredDocumentNamingAProgramDoesNotRun) {
    program(tools_.file("tool"), "tool ran");
    program(orgFile("orgprog"), "orgprog ran");
    const struct {
        std::string document;
        std::string marker;
        bool said;   // the error box names it as a program; otherwise there is no such document
    } cases[] = {
        {tools_.file("tool"), "tool ran", true},
        {"runme", "ran", false},
        {"orgprog", "orgprog ran", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        presenter_->clear();
        presenter_->cancelFile();
        const size_t asked = presenter_->fileRequests().size();
        EXPECT_EQ(OpenDocumentFile(0, c.document.c_str()), 0);
        EXPECT_FALSE(ran(c.marker));
        EXPECT_FALSE(std::filesystem::exists(tools_.file("opened.done")));
        if (c.said) {
            ASSERT_EQ(boxTexts().size(), 1u);
            EXPECT_EQ(boxTexts()[0].rfind("The attached document is a program and is not opened: \"", 0), 0u);
            EXPECT_EQ(presenter_->fileRequests().size(), asked);
        } else {
            EXPECT_TRUE(boxTexts().empty());
            EXPECT_EQ(presenter_->fileRequests().size(), asked + 1);
        }
    }

    // Without an organisation a bare name is taken in the current folder: a program there does not
    // run either.
    ASSERT_EQ(CloseOrganization(), 0);
    TempFolder here;
    program(here.file("local"), "local ran");
    const std::string previous = std::filesystem::current_path().string();
    std::filesystem::current_path(here.path());
    presenter_->clear();
    EXPECT_EQ(OpenDocumentFile(0, "local"), 0);
    std::filesystem::current_path(previous);
    EXPECT_FALSE(ran("local ran"));
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(boxTexts()[0], "The attached document is a program and is not opened: \"" + here.file("local") + "\"");
}

// When no program opens the document, the editor the user picks gets its whole path as one
// argument, which no editor can take for one of its options or commands.
TEST_F(DocumentOpenerTest, OpenDocumentFile_ThePickedEditorGetsTheWholePath) {
    const std::string editor = recorder("editor", "edited");
    const struct {
        std::string document;
        std::string argument;
    } cases[] = {
        {"-x", orgFile("-x")},
        {"+!touch x", orgFile("+!touch x")},
        {"--eval=(kill-emacs)", orgFile("--eval=(kill-emacs)")},
        {"/tmp/my plan; \"draft\" $(x).doc", "/tmp/my plan; \"draft\" $(x).doc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        std::filesystem::remove(tools_.file("edited.done"));
        presenter_->answerFile(editor);
        EXPECT_EQ(OpenDocumentFile(0, c.document.c_str()), 0);
        EXPECT_EQ(recorded("edited"), c.argument + "\n");
    }
}
