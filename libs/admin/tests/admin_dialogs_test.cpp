// The administration dialogs as the user meets them: the delete dialog (only unreferenced objects,
// Yes and No, a delete that fails), the search window (types, objects, the results tree, Open
// Process, Print to the PDF printer) and the entry's modes.
#include "admin_fixture.h"

#include "libs/admin/admin.h"
#include "libs/admin/search_window.h"

#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/store/repository.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/profile.h"
#include "platform/win32/window.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <filesystem>

namespace {

using testing::ElementsAre;

std::vector<std::string> ListTexts(HWND list) {
    std::vector<std::string> out;
    const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[256] = "";
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

void ChooseType(HWND dialog, const char* name) {
    HWND combo = GetDlgItem(dialog, 19000);
    SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(19000, CBN_SELCHANGE), static_cast<LPARAM>(combo));
}

class AdminDialogsTest : public AdminFixture {
protected:
    void TearDown() override {
        CallStewardyDialog(0, frame_, host_, 10);
        AdminFixture::TearDown();
    }
    // Runs the delete dialog with the roles listed, then `drive`.
    void runDelete(const std::function<void(HWND)>& drive) {
        presenter_->onDialog("#207", [&](HWND dialog) {
            ChooseType(dialog, "Role");
            drive(dialog);
            SendMessageA(dialog, WM_COMMAND, 19003, 0);
        });
        CallStewardyDialog(0, frame_, host_, 0);
        ASSERT_EQ(presenter_->dialogsShown().size(), 1u);
    }
    std::vector<int32_t> roleKeys() {
        std::vector<int32_t> keys;
        for (const auto& r : records(3, 218))
            if (r[40] == 2) keys.push_back(r[0]);
        return keys;
    }
};

TEST_F(AdminDialogsTest, Delete_ListsOnlyUnreferencedAndNoChangesNothing) {
    runDelete([&](HWND dialog) {
        HWND list = GetDlgItem(dialog, 19001);
        EXPECT_THAT(ListTexts(list), ElementsAre("Idle", "Spare"));
        SendMessageA(dialog, WM_COMMAND, 19005, 0);  // Select All
        EXPECT_EQ(SendMessageA(list, LB_GETSELCOUNT, 0, 0), 2);
        presenter_->answer(IDNO);
        SendMessageA(dialog, WM_COMMAND, 19002, 0);
        EXPECT_THAT(ListTexts(list), ElementsAre("Idle", "Spare"));
    });
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Are you sure to delete the selected items?\nNote: \"This operation is nonreversible\"");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Stewardy");
    EXPECT_THAT(roleKeys(), ElementsAre(kClerk, kSpare, kIdle));
}

TEST_F(AdminDialogsTest, Delete_YesDeletesTheSelectedAndWritesTheTableBack) {
    runDelete([&](HWND dialog) {
        SendMessageA(dialog, WM_COMMAND, 19005, 0);
        presenter_->answer(IDYES);
        SendMessageA(dialog, WM_COMMAND, 19002, 0);
        EXPECT_TRUE(ListTexts(GetDlgItem(dialog, 19001)).empty());
    });
    EXPECT_THAT(roleKeys(), ElementsAre(kClerk));
    // Written back: the organisation file has lost them too.
    ASSERT_EQ(RunRepoRequest(repo_op::Close, 3, 0, 0, nullptr).status, 0);
    EXPECT_THAT(roleKeys(), ElementsAre(kClerk));
}

TEST_F(AdminDialogsTest, Delete_AFailureStopsTheRunWithAMessage) {
    runDelete([&](HWND dialog) {
        SendMessageA(dialog, WM_COMMAND, 19005, 0);
        // "Spare", the last selected and the first deleted, vanishes behind the dialog's back.
        ASSERT_EQ(RunRepoRequest(repo_op::LoadTable, 3, 0, 0, nullptr).status, 0);
        std::vector<uint8_t> spare = Named(218, kSpare, 4, "Spare");
        spare[40] = 2;
        ASSERT_EQ(RunRepoRequest(repo_op::Delete, 3, 0, 0, spare.data()).status, 0);
        presenter_->answer(IDYES);
        SendMessageA(dialog, WM_COMMAND, 19002, 0);
        EXPECT_THAT(ListTexts(GetDlgItem(dialog, 19001)), ElementsAre("Idle", "Spare"));
    });
    ASSERT_EQ(presenter_->boxes().size(), 2u);
    EXPECT_NE(presenter_->boxes()[1].text.find("could not be deleted"), std::string::npos);
    EXPECT_THAT(roleKeys(), ElementsAre(kClerk, kIdle)) << "Idle, above the failure, stays";
}

TEST_F(AdminDialogsTest, Consolidate_BothListsShowEveryObjectOfTheType) {
    presenter_->onDialog("#209", [&](HWND dialog) {
        ChooseType(dialog, "Role");
        EXPECT_THAT(ListTexts(GetDlgItem(dialog, 19015)), ElementsAre("Clerk", "Idle", "Spare"));
        EXPECT_THAT(ListTexts(GetDlgItem(dialog, 19002)), ElementsAre("Clerk", "Idle", "Spare"));
        SendMessageA(dialog, WM_COMMAND, 19014, 0);  // nothing chosen: changes nothing
        SendMessageA(dialog, WM_COMMAND, 19003, 0);
    });
    CallStewardyDialog(0, frame_, host_, 2);
    EXPECT_THAT(presenter_->dialogsShown(), ElementsAre("#209"));
    EXPECT_THAT(roleKeys(), ElementsAre(kClerk, kSpare, kIdle));
}

void SelectByText(HWND list, const char* text, bool multiple) {
    const LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
    ASSERT_GE(at, 0) << text;
    if (multiple)
        SendMessageA(list, LB_SETSEL, TRUE, at);
    else
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

// Clerk and Idle consolidated to Spare: the organisation's uses of Clerk (three tasks, two code
// links) move to Spare and are written back; Idle, used by nothing, is deleted; Clerk, still used
// by an element of a saved process, keeps its record and is named. Without a choice, or answered
// No, nothing changes.
TEST_F(AdminDialogsTest, Consolidate_MovesTheUsesToTheDestinationAndDeletesTheSourcesNothingUses) {
    presenter_->onDialog("#209", [&](HWND dialog) {
        ChooseType(dialog, "Role");
        HWND sources = GetDlgItem(dialog, 19015);
        HWND destination = GetDlgItem(dialog, 19002);
        SendMessageA(dialog, WM_COMMAND, 19014, 0);  // nothing chosen
        SelectByText(sources, "Clerk", true);
        SelectByText(sources, "Idle", true);
        SelectByText(destination, "Spare", false);
        presenter_->answer(IDNO);
        SendMessageA(dialog, WM_COMMAND, 19014, 0);
        EXPECT_THAT(roleKeys(), ElementsAre(kClerk, kSpare, kIdle));
        presenter_->answer(IDYES);
        SendMessageA(dialog, WM_COMMAND, 19014, 0);
        EXPECT_THAT(ListTexts(sources), ElementsAre("Clerk", "Spare"));
        EXPECT_THAT(ListTexts(destination), ElementsAre("Clerk", "Spare"));
        SendMessageA(dialog, WM_COMMAND, 19003, 0);
    });
    CallStewardyDialog(0, frame_, host_, 2);
    const auto& boxes = presenter_->boxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].text, "Select the source objects and the destination object.");
    EXPECT_EQ(boxes[1].text, "Are you sure to consolidate the selected items to \"Spare\"?\nNote: \"This operation is nonreversible\"");
    EXPECT_EQ(boxes[2].text, boxes[1].text);
    EXPECT_EQ(boxes[3].text,
              "These objects are used in processes and were kept; their other uses now refer to \"Spare\":\nClerk");
    for (const auto& box : boxes) EXPECT_EQ(box.caption, "Stewardy");
    EXPECT_THAT(roleKeys(), ElementsAre(kClerk, kSpare));
    // Written back: read again from the organisation file.
    for (int32_t table : {3, 10, 72}) ASSERT_EQ(RunRepoRequest(repo_op::Close, table, 0, 0, nullptr).status, 0) << table;
    EXPECT_THAT(roleKeys(), ElementsAre(kClerk, kSpare));
    std::vector<int32_t> taskRoles, linkRoles;
    for (const auto& r : records(10, 384)) taskRoles.push_back(bytes::load_i32(r.data(), 245));
    for (const auto& r : records(72, 33)) linkRoles.push_back(bytes::load_i32(r.data(), 4));
    EXPECT_THAT(taskRoles, ElementsAre(kSpare, kSpare, kSpare));
    EXPECT_THAT(linkRoles, ElementsAre(kSpare, kSpare));
}

// What the main program installs at start-up: a process written to its file without dialogs; here
// each save is also counted.
std::vector<int32_t> g_savedProcesses;
int32_t SaveAndCount(int32_t id) {
    g_savedProcesses.push_back(id);
    return SaveProcess(id, true);
}

// With the process saver installed, Clerk's use by an element of the saved process "Order Handling"
// moves to Spare too: the process file is written (the other process, which does not use Clerk, is
// not) and Clerk, used by nothing any more, is deleted.
TEST_F(AdminDialogsTest, Consolidate_TheUsesInSavedProcessesMoveAndTheProcessFilesAreWritten) {
    g_savedProcesses.clear();
    SetStewardyProcessSaver(SaveAndCount);
    presenter_->onDialog("#209", [&](HWND dialog) {
        ChooseType(dialog, "Role");
        SelectByText(GetDlgItem(dialog, 19015), "Clerk", true);
        SelectByText(GetDlgItem(dialog, 19002), "Spare", false);
        presenter_->answer(IDYES);
        SendMessageA(dialog, WM_COMMAND, 19014, 0);
        SendMessageA(dialog, WM_COMMAND, 19003, 0);
    });
    CallStewardyDialog(0, frame_, host_, 2);
    SetStewardyProcessSaver(nullptr);
    EXPECT_EQ(presenter_->boxes().size(), 1u) << "the question only";
    EXPECT_THAT(g_savedProcesses, ElementsAre(orderHandling_));
    EXPECT_THAT(roleKeys(), ElementsAre(kSpare, kIdle));
    // Read back from the process file.
    ASSERT_EQ(OpenProcess(orderHandling_, nullptr, false, false), 0);
    std::vector<int32_t> elementRoles;
    for (const auto& r : records(15, 667))
        if (bytes::load_i32(r.data(), 4) == 5) elementRoles.push_back(bytes::load_i32(r.data(), 255));
    CloseProcess(orderHandling_);
    EXPECT_THAT(elementRoles, ElementsAre(kSpare));
}

// A process the user has open is left as it is (its changes are the user's to save or drop): its
// use keeps Clerk, which is kept and named; nothing is written.
TEST_F(AdminDialogsTest, Consolidate_AProcessTheUserHasOpenKeepsItsUseAndTheSource) {
    g_savedProcesses.clear();
    SetStewardyProcessSaver(SaveAndCount);
    ASSERT_EQ(OpenProcess(orderHandling_, nullptr, true, false), 0);
    presenter_->onDialog("#209", [&](HWND dialog) {
        ChooseType(dialog, "Role");
        SelectByText(GetDlgItem(dialog, 19015), "Clerk", true);
        SelectByText(GetDlgItem(dialog, 19002), "Spare", false);
        presenter_->answer(IDYES);
        SendMessageA(dialog, WM_COMMAND, 19014, 0);
        SendMessageA(dialog, WM_COMMAND, 19003, 0);
    });
    CallStewardyDialog(0, frame_, host_, 2);
    SetStewardyProcessSaver(nullptr);
    ASSERT_EQ(presenter_->boxes().size(), 2u);
    EXPECT_EQ(presenter_->boxes()[1].text,
              "These objects are used in processes and were kept; their other uses now refer to \"Spare\":\nClerk");
    EXPECT_TRUE(g_savedProcesses.empty());
    EXPECT_THAT(roleKeys(), ElementsAre(kClerk, kSpare, kIdle));
    SelectCurrentProcess(orderHandling_);
    std::vector<int32_t> elementRoles;
    for (const auto& r : records(15, 667))
        if (bytes::load_i32(r.data(), 4) == 5) elementRoles.push_back(bytes::load_i32(r.data(), 255));
    CloseProcess(orderHandling_);
    EXPECT_THAT(elementRoles, ElementsAre(kClerk));
}

// A unit used only by the organisation's process list (the unit fields of a process record) is
// consolidated whole: the record names the destination and the unit is deleted.
TEST_F(AdminDialogsTest, Consolidate_AnObjectUsedOnlyByTheOrganisationIsDeleted) {
    presenter_->onDialog("#209", [&](HWND dialog) {
        ChooseType(dialog, "Orgunits");
        SelectByText(GetDlgItem(dialog, 19015), "Sales", true);
        SelectByText(GetDlgItem(dialog, 19002), "Unused", false);
        presenter_->answer(IDYES);
        SendMessageA(dialog, WM_COMMAND, 19014, 0);
        EXPECT_THAT(ListTexts(GetDlgItem(dialog, 19015)), ElementsAre("Unused"));
        SendMessageA(dialog, WM_COMMAND, 19003, 0);
    });
    CallStewardyDialog(0, frame_, host_, 2);
    EXPECT_EQ(presenter_->boxes().size(), 1u) << "the question only";
    for (int32_t table : {2, 45}) ASSERT_EQ(RunRepoRequest(repo_op::Close, table, 0, 0, nullptr).status, 0) << table;
    std::vector<int32_t> units;
    for (const auto& r : records(2, 85)) units.push_back(bytes::load_i32(r.data(), 0));
    EXPECT_THAT(units, ElementsAre(kUnused));
    bool found = false;
    for (const auto& r : records(45, 734))
        if (bytes::load_i32(r.data(), 0) == orderHandling_) {
            found = true;
            EXPECT_EQ(bytes::load_i32(r.data(), 456), kUnused);
            EXPECT_EQ(bytes::load_i32(r.data(), 464), kUnused);
        }
    EXPECT_TRUE(found);
}

TEST_F(AdminDialogsTest, Entry_TwoSearchCallsOneWindowAndModeTenWithoutOneDoesNothing) {
    CallStewardyDialog(0, frame_, host_, 10);
    EXPECT_EQ(StewardySearchWindow(), 0u);
    CallStewardyDialog(0, frame_, host_, 1);
    const HWND first = StewardySearchWindow();
    ASSERT_NE(first, 0u);
    CallStewardyDialog(0, frame_, host_, 1);
    EXPECT_EQ(StewardySearchWindow(), first);
    SendMessageA(first, WM_COMMAND, 19003, 0);  // &Close
    EXPECT_EQ(StewardySearchWindow(), 0u);
    CallStewardyDialog(0, frame_, host_, 1);
    EXPECT_NE(StewardySearchWindow(), 0u);
    EXPECT_TRUE(ListTexts(GetDlgItem(StewardySearchWindow(), 19001)).empty()) << "a fresh window";
}

TEST_F(AdminDialogsTest, Search_GroupsTheReferencesAndEnablesOpenProcessForProcessEntries) {
    CallStewardyDialog(0, frame_, host_, 1);
    HWND window = StewardySearchWindow();
    CSearchWnd* search = StewardySearchObject();
    ASSERT_NE(search, nullptr);
    ChooseType(window, "Role");
    HWND list = GetDlgItem(window, 19001);
    ASSERT_THAT(ListTexts(list), ElementsAre("Clerk", "Idle", "Spare"));
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(19001, LBN_SELCHANGE), static_cast<LPARAM>(list));
    TreeListCtrl& tree = search->Results().Tree();
    std::vector<std::string> shape;
    for (HTLITEM item : tree.Descendants(TLI_ROOT))
        shape.push_back(std::string(static_cast<size_t>(tree.Depth(item) - 1), '.') + tree.Text(item, 0) + "|" + tree.Text(item, 1));
    EXPECT_THAT(shape, ElementsAre("Process Objects|",  // sorted by name: "Process" before "Repository"
                                   ".Order Handling|Process", "..Check order|Task", "...General|",
                                   "Repository Objects|", ".Role Repository|", "..Filing|Skill", "...General|",
                                   "..Typing|Skill", "...General|", ".Task Repository|", "..Check order|Task",
                                   "..Pack goods|Task", "..Send bill|Task"));
    HWND open = GetDlgItem(window, 19010);
    const std::vector<HTLITEM> items = tree.Descendants(TLI_ROOT);
    search->ClickItem(items[2]);  // the element entry of the process
    EXPECT_TRUE(IsWindowEnabled(open));
    search->ClickItem(items[6]);  // a repository entry
    EXPECT_FALSE(IsWindowEnabled(open));
    search->ClickItem(items[0]);  // a root
    EXPECT_FALSE(IsWindowEnabled(open));
    tree.ClearSelection();
    tree.Select(items[0], true);
    search->OpenProcess();
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "No selected processes to open");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Stewardy");
}

TEST_F(AdminDialogsTest, Search_PrintsTheTreeUnderItsTitle) {
    EnsureGuiForTests();
    TempFolder output;
    WriteProfileStringA("procyra", "PrintFolder", output.path().c_str());
    PrintDialogAnswer toPdf;
    toPdf.choice.printer = "PDF";
    presenter_->answerPrint(toPdf);
    CallStewardyDialog(0, frame_, host_, 1);
    HWND window = StewardySearchWindow();
    SendMessageA(window, WM_COMMAND, 19012, 0);  // nothing chosen: an empty tree prints nothing
    EXPECT_TRUE(presenter_->printRequests().empty());
    ChooseType(window, "Role");
    HWND list = GetDlgItem(window, 19001);
    SendMessageA(list, LB_SETCURSEL, 0, 0);
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(19001, LBN_SELCHANGE), static_cast<LPARAM>(list));
    SendMessageA(window, WM_COMMAND, 19012, 0);
    EXPECT_EQ(presenter_->printRequests().size(), 1u);
    const std::string pdf = output.file("Tree Contents.pdf");
    ASSERT_TRUE(std::filesystem::exists(pdf));
    std::string text;
    FILE* pipe = popen(("pdftotext -layout '" + pdf + "' - 2>/dev/null").c_str(), "r");
    char line[512];
    while (pipe && std::fgets(line, sizeof line, pipe)) text += line;
    if (pipe) pclose(pipe);
    for (const char* expected : {"Search Results of search for Clerk Object", "Page 1 of 1", "Found Objects", "Task Repository", "Send bill"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_EQ(SearchPrintTitle("Role"), "Search Results of search for Role Object");
}

}  // namespace
