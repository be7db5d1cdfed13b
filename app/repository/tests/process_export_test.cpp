// The export of processes: sub-processes followed through their elements, placeholders for
// processes that cannot be opened, repeated ids copied once, the new organisation's process list,
// an empty export, and a target folder that already exists.
#include "app/documents/organisation_files.h"
#include "app/documents/other_org_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/documents/tests/file_bytes.h"
#include "app/repository/process_commands.h"
#include "app/repository/process_export.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace {

namespace el = records::element_record;
namespace pr = records::process_record;

// The fixture gives each test a freshly created organisation and helpers to fill it with saved,
// closed processes. The tests hand lists of process ids to the export steps, or run the whole
// command with scripted dialogs, and then compare the folder that was made, its process list and
// the boxes shown with the source.
class ProcessExportTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
    }
    // A saved and closed process whose elements (kind, named process) are given.
    static int32_t savedProcess(const std::string& name, std::vector<std::pair<uint8_t, int32_t>> refs) {
        const int32_t id = newProcess(name);
        // Keys count from 1 in the order of refs, and each element's name carries its key, so the
        // third pair given for "Top" becomes key 3, "Top step 3". The placeholder test relies on
        // both.
        int32_t key = 1;
        for (const auto& [kind, process] : refs) {
            records::RecordBuffer e(el::size);
            e.set(el::key, key);
            e.set(el::name, name + " step " + std::to_string(key));
            e.set(el::kind, kind);
            e.set(el::process, process);
            // The helper returns a value, so it checks with EXPECT: an ASSERT returns without a
            // value and is limited to void functions.
            EXPECT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, e.data()).status, 0);
            EXPECT_EQ(drawElementShape(key, kind), 0);
            ++key;
        }
        // Saving precedes closing so that the elements reach the process file, which later opens
        // read from.
        EXPECT_EQ(SaveProcess(id, true), 0);
        EXPECT_EQ(CloseProcess(id), 0);
        return id;
    }
    // The ids of the process list of an organisation file, in file order.
    static std::vector<int32_t> listedIds(const std::string& path) {
        std::vector<std::vector<uint8_t>> records;
        ReadContainerRecords(path, 45, records);
        std::vector<int32_t> ids;
        // The process id is the first four bytes of a list record.
        for (const auto& r : records) ids.push_back(bytes::load_i32(r.data(), 0));
        return ids;
    }
    // Gives the bare file name without a folder, so a test can join it to the source folder or to
    // the exported one.
    static std::string fileOf(int32_t id) {
        std::string name;
        EXPECT_EQ(GetProcessFileName(name, id), 0);
        return name;
    }
};

TEST_F(ProcessExportTest, SubProcessesFollowAndMissingOnesBecomePlaceholders) {
    // The chain is built from the leaf upwards, because each parent needs the id of the process it
    // names.
    const int32_t c = savedProcess("Leaf", {});
    const int32_t b = savedProcess("Middle", {{1, c}});
    // The three elements name an existing process, no process at all (0) and an id that does not
    // exist (777). The second must add nothing to the export list; the third must become a
    // placeholder.
    const int32_t a = savedProcess("Top", {{4, b}, {19, 0}, {4, 777}});
    // No element names this process, so it must stay out of the export.
    const int32_t d = savedProcess("Unrelated", {});

    // The same process is chosen twice. Preparing keeps both entries; the repeat is dropped only
    // when the organisation is written.
    std::vector<int32_t> list{a, a};
    ASSERT_EQ(PrepareExportList(0, list), 0);
    // Five entries: the two chosen ones, then b and the placeholder found in the elements of a,
    // then c found in b. What a process names is appended at the end, so c comes after the
    // placeholder, and the second a adds nothing more.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ((std::vector<int32_t>{list[0], list[1], list[2], list[4]}), (std::vector<int32_t>{a, a, b, c}));
    const int32_t placeholder = list[3];
    char name[300] = {};
    ReadProcessName(placeholder, name);
    // The placeholder is named after the element, not after the missing id. The name is read back
    // blank-padded, so 15 characters cover the 12 of "~~Top step 3" and three blanks.
    EXPECT_EQ(std::string(name).substr(0, 15), "~~Top step 3   ");
    // The element that named the missing process now names the placeholder, under its new name.
    ASSERT_EQ(OpenProcess(a, nullptr, true, false), 0);
    {
        // The inner block ends the table lock before the process is closed.
        RepoTableLock byKey(15, 1);
        std::vector<uint8_t> element;
        // Key 3 is the element that was saved naming 777.
        const int32_t key = 3;
        ASSERT_EQ(FindFirstRecord(15, 1, &key, element), 0);
        EXPECT_EQ(records::RecordView(element.data(), el::size).get(el::process), placeholder);
        EXPECT_EQ(records::RecordView(element.data(), el::size).get(el::name), "~~Top step 3");
    }
    ASSERT_EQ(CloseProcess(a), 0);

    TempFolder out;
    ASSERT_EQ(WriteExportedOrganization(list, out.path() + "/", "EXPORT.ORG"), 0);
    // Writing sets the repeated entry to 0 in the caller's own list, which is how a is copied
    // once.
    EXPECT_EQ(list[1], 0);
    // The new folder takes the organisation file's name without its extension.
    const std::string target = out.path() + "/EXPORT/";
    std::vector<std::string> expected{"EXPORT.ORG", fileOf(a), fileOf(b), fileOf(c), fileOf(placeholder)};
    // The process file names are not fixed by the test, so the expected names are sorted to match
    // the order of the folder listing.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderNames(target), expected);
    EXPECT_FALSE(Exists(target + fileOf(d)));
    // The written list keeps the order of the prepared one, without the repeat.
    EXPECT_EQ(listedIds(target + "EXPORT.ORG"), (std::vector<int32_t>{a, b, placeholder, c}));
    EXPECT_EQ(FileBytes(target + fileOf(b)), FileBytes(orgFile(fileOf(b))));

    // The new organisation opens with its processes.
    ASSERT_EQ(CloseOrganization(), 0);
    ASSERT_EQ(OpenOrganization(target, "EXPORT.ORG", true), 0);
    // Processes keep their ids in the new organisation, so c opens under the id it had at home,
    // while d is unknown there.
    EXPECT_EQ(OpenProcess(c, nullptr, false, false), 0);
    EXPECT_NE(OpenProcess(d, nullptr, false, false), 0);
}

TEST_F(ProcessExportTest, AnUnopenableChosenProcessIsExportedAsAPlaceholder) {
    const int32_t a = savedProcess("Broken", {});
    // Only the file goes; the process stays in the organisation's list, so its name is still there
    // for the placeholder.
    std::filesystem::remove(orgFile(fileOf(a)));
    std::vector<int32_t> list{a};
    ASSERT_EQ(PrepareExportList(0, list), 0);
    // A chosen process that cannot be opened is replaced in its own place, so the list does not
    // grow.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NE(list[0], a);
    char name[300] = {};
    ReadProcessName(list[0], name);
    EXPECT_EQ(std::string(name).substr(0, 9), "~~Broken ");
    // A second placeholder of the same name is the same process.
    std::string again = "Broken";
    // The name is passed in plain and comes back with its "~~" prefix. Placeholders are found by
    // that name, so asking again creates no second one.
    EXPECT_EQ(FindOrCreatePlaceholderProcess(again), list[0]);
    EXPECT_EQ(again, "~~Broken");
}

TEST_F(ProcessExportTest, EmptyListWritesAnOrganisationWithoutProcesses) {
    // The source has a process, so an empty result shows that the list decides what is exported.
    savedProcess("Kept home", {});
    std::vector<int32_t> list;
    TempFolder out;
    ASSERT_EQ(WriteExportedOrganization(list, out.path() + "/", "EMPTY.ORG"), 0);
    EXPECT_EQ(FolderNames(out.path() + "/EMPTY"), (std::vector<std::string>{"EMPTY.ORG"}));
    EXPECT_TRUE(listedIds(out.path() + "/EMPTY/EMPTY.ORG").empty());
}

TEST_F(ProcessExportTest, ExistingTargetFolderIsRefusedUntouched) {
    const int32_t a = savedProcess("P", {});
    TempFolder out;
    std::filesystem::create_directory(out.path() + "/TAKEN");
    out.write("TAKEN/keep.txt", "mine");
    std::vector<int32_t> list{a};
    // TAKEN.ORG would need the folder TAKEN, which exists. The refusal must not clear away a
    // folder the export did not make.
    EXPECT_EQ(WriteExportedOrganization(list, out.path() + "/", "TAKEN.ORG"), 1);
    EXPECT_EQ(FolderNames(out.path() + "/TAKEN"), (std::vector<std::string>{"keep.txt"}));
    // A name with a path in it is refused too, since its folder would land outside the chosen one.
    EXPECT_EQ(WriteExportedOrganization(list, out.path() + "/", "../X.ORG"), 1);
}

// A listed process whose record names a file outside the folder: one message names it, no folder
// is made, and no file outside is read or written.
TEST_F(ProcessExportTest, ACraftedProcessFileNameIsRefusedWithOneMessageAndNoFolder) {
    TempFolder outside;
    outside.write("elsewhere.prc", "the user's own file");
    std::vector<CraftedName> names = CraftedNamesTo(outside.path(), "elsewhere.prc");
    names.push_back({"filling the field", std::string(128, 'a')});
    // The sound process stands first in the list, so an empty target shows that the names are
    // checked before anything is copied.
    const int32_t sound = savedProcess("Sound", {});
    const int32_t crafted = savedProcess("Crafted", {});
    const auto before = FolderContents(outside.path());
    for (const CraftedName& c : names) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(StoreRawProcessFileName(crafted, c.name));
        TempFolder out;
        std::vector<int32_t> list{sound, crafted};
        // Boxes of the previous round are dropped, so the comparison below sees exactly one
        // message per name.
        presenter_->clear();
        EXPECT_EQ(WriteExportedOrganization(list, out.path() + "/", "EXP.ORG"), 1);
        EXPECT_TRUE(FolderNames(out.path()).empty());
        // The message cuts names longer than 80 bytes: the one of 128 letters appears as its first
        // 80 followed by three dots.
        const std::string shown = c.name.size() > 80 ? c.name.substr(0, 80) + "..." : c.name;
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{
                                  "The processes were not exported; this file name of the organization is not a plain "
                                  "file name in its folder:\nthe process \"Crafted\": \"" +
                                  shown + "\""}));
        EXPECT_EQ(FolderContents(outside.path()), before);
    }
}

// A process file that cannot be copied: the export says so, and the new folder goes with the files
// copied before it.
TEST_F(ProcessExportTest, AFailedCopyTakesTheNewFolderBackAndSaysSo) {
    const int32_t sound = savedProcess("Sound", {});
    const int32_t missing = savedProcess("Missing", {});
    // The record still holds a plain file name, so the name check passes and the export fails
    // later, at the copy.
    std::filesystem::remove(orgFile(fileOf(missing)));
    TempFolder out;
    // With the sound process first, there is a copied file to take back when the second copy
    // fails.
    std::vector<int32_t> list{sound, missing};
    EXPECT_EQ(WriteExportedOrganization(list, out.path() + "/", "EXP.ORG"), 1);
    EXPECT_TRUE(FolderNames(out.path()).empty());
    ASSERT_FALSE(boxTexts().empty());
    // Only the last box is compared, which leaves room for messages about the failed copy before
    // it.
    EXPECT_EQ(boxTexts().back(),
              "The processes could not be exported; nothing of the export was left in the folder " + out.path() + "/EXP.");
}

// The new organisation's files are made for their owner alone, whatever the creation mask.
TEST_F(ProcessExportTest, TheNewOrganisationsFilesAreTheOwnersAlone) {
    const int32_t a = savedProcess("Private", {});
    TempFolder out;
    std::vector<int32_t> list{a};
    // Under this mask a file created with the usual 0666 would end up as 0644, readable by
    // everyone, so owner-only permissions must come from the export itself. The mask belongs to
    // the whole program run and is put back before any check can leave the test.
    const mode_t mask = umask(022);
    const int32_t written = WriteExportedOrganization(list, out.path() + "/", "EXP.ORG");
    umask(mask);
    ASSERT_EQ(written, 0);
    // One organisation file and one process file; the count also keeps the loop below from passing
    // on an empty folder.
    ASSERT_EQ(FolderNames(out.path() + "/EXP").size(), 2u);
    for (const std::string& name : FolderNames(out.path() + "/EXP"))
        EXPECT_EQ(std::filesystem::status(out.path() + "/EXP/" + name).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << name;
}

TEST_F(ProcessExportTest, Command_ChosenProcessesGoIntoTheNewFolder) {
    const int32_t a = savedProcess("First", {});
    const int32_t b = savedProcess("Second", {});
    TempFolder out;
    std::filesystem::create_directory(out.path() + "/TAKEN");
    // Stays at -1 if the dialog is never shown.
    int32_t lines = -1;
    // The handler is set before the command starts, because the dialog runs inside the command.
    presenter_->onDialog("PATSELECT", [&](HWND dialog) {
        lines = static_cast<int32_t>(SendDlgItemMessage(dialog, 401, LB_GETCOUNT, 0, 0));
        SendMessage(dialog, WM_COMMAND, 123, 0);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    // The answers are used in order: the first leads to an existing folder, which brings the box
    // and a second request, and the second is accepted.
    presenter_->answerFile(out.path() + "/TAKEN.org");
    presenter_->answerFile(out.path() + "/NEW.org");
    EXPECT_EQ(ExportProcessesCommand(0), 1);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Directory already Exist"}));
    EXPECT_EQ(presenter_->fileRequests().size(), 2u);
    EXPECT_EQ(presenter_->fileRequests()[0].title, "New Target Organization");
    std::vector<std::string> expected{"NEW.org", fileOf(a), fileOf(b)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderNames(out.path() + "/NEW"), expected);
    EXPECT_EQ(listedIds(out.path() + "/NEW/NEW.org"), (std::vector<int32_t>{a, b}));
}

TEST_F(ProcessExportTest, Command_RefusedOrCancelledWritesNothing) {
    const int32_t a = savedProcess("Open one", {});
    // A process left open makes the command stop before it shows a dialog.
    ASSERT_EQ(OpenProcess(a, nullptr, true, false), 0);
    EXPECT_EQ(ExportProcessesCommand(0), 0);
    // The refusal names the process to close.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(65) + "\r\nStill open: Open one."}));
    ASSERT_EQ(CloseProcess(a), 0);

    // Cancel in the choice, then Cancel in the target dialog.
    presenter_->clear();
    // Leaving the choice returns 1, the same value as a completed export, so the missing file
    // request is what shows that it stopped there.
    EXPECT_EQ(ExportProcessesCommand(0), 1);
    EXPECT_TRUE(presenter_->fileRequests().empty());
    presenter_->onDialog("PATSELECT", [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDOK, 0); });
    presenter_->cancelFile();
    // Cancelling the target returns 0, unlike cancelling the choice.
    EXPECT_EQ(ExportProcessesCommand(0), 0);
    EXPECT_TRUE(boxTexts().empty());
}

}  // namespace
