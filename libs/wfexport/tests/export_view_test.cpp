// The export view through its entry, over an organisation of the main program: the target byte and
// what it selects, the validation boxes and the write button, the layouts from the last process to
// the first, the connector table, the tool commands, and the tables the export leaves as it found
// them.
#include "export_test_support.h"
#include "libs/integration/jy_tools_exchange.h"

#include "libs/singletable/single_table_window.h"
#include "libs/wfexport/export_view.h"
#include "libs/wfexport/kvl_process.h"
#include "libs/wfexport/space_window.h"
#include "libs/wfexport/wfexport.h"

#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/store/repository.h"
#include "outside/norrow/norrow.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_layout_file.h"
#include "shared/diagramkit/kit_toolbar.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class KvlExportViewTest : public KvlExportFixture {
protected:
    static uint8_t ButtonState(CKvlExportView* view, int32_t index) { return view->toolBar->buttons[index]->state; }
    // Shown in its parent (the test's frame itself is never shown).
    static bool Shown(HWND window) { return (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0; }
};

TEST_F(KvlExportViewTest, TargetByte_SelectsReleaseValidationLevelAndTexts) {
    struct Case {
        int32_t target;
        uint8_t storedTarget;
        int32_t release;
        int32_t level;
        const char* tool;
    } cases[] = {{18, 0, 20300, 1000, "Fluxten Validation."}, {5, 0, 20300, 1000, "Fluxten Validation."},
                 {12, 12, 30102, 3, "Drenn Workflow Validation."}, {14, 14, 30102, 7, "Drenn Workflow Validation."},
                 {16, 16, 30102, 8, "Drenn Workflow Validation."}, {17, 17, 30102, 1000, "Drenn Workflow Validation."}};
    const int32_t process = currentProcess("Order Handling");
    validation[process] = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        presenter_->clear();
        validationLevels.clear();
        CKvlExportView* view = openExport(c.target);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->targetByte, c.storedTarget);
        EXPECT_EQ(view->releaseCode, c.release);
        EXPECT_EQ(validationLevels, std::vector<int32_t>{c.level});
        EXPECT_EQ(boxesStartingWith("Errors found"),
                  std::vector<std::string>{std::string("Errors found !!\nFor details, run \"") + c.tool +
                                           "\"  Export will be disabled"});
        // Writing stays off after the layouts: its state is 2, not the waiting mark.
        EXPECT_EQ(view->toolBar->rememberedState, KitButtonDisabled);
        EXPECT_EQ(ButtonState(view, 5), KitButtonDisabled);
        EXPECT_EQ(ButtonState(view, 4), KitButtonNormal);
        EXPECT_EQ(ButtonState(view, 7), KitButtonNormal);
    }
}

TEST_F(KvlExportViewTest, ValidationAnswers_GiveTheirBoxes) {
    struct Case {
        int32_t answer;
        const char* text;
    } cases[] = {
        {-2, "Version conflict !!\nPrexil server or System version is more recent than KVL file version, Export will be "
             "disabled"},
        {-3, "Errors found !!Prexil server or System version is more recent than KVL file version,\nand other errors, run "
             "\"Drenn Workflow Validation.\"  Export will be disabled"},
        {5, "Process \"Order Handling\" has errors \nFor details, run \"Drenn Workflow Validation.\"  Export will be "
            "disabled"},
    };
    const int32_t process = currentProcess("Order Handling");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        presenter_->clear();
        validation[process] = c.answer;
        CKvlExportView* view = openExport(13);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(presenter_->boxes().size(), 2u);  // the validation, then the layouts' end
        EXPECT_EQ(presenter_->boxes()[0].text, c.text);
        EXPECT_EQ(presenter_->boxes()[0].caption, "Norvik Velmora Kestrelle Error");
        EXPECT_EQ(ButtonState(view, 5), KitButtonDisabled);
    }
}

TEST_F(KvlExportViewTest, CleanProcess_LayoutDone_EnablesWritingAndSaysSoOnce) {
    currentProcess("Order Handling");
    CKvlExportView* view = openExport(15);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Drenn Expansion is finished successfully");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Note");
    EXPECT_EQ(view->toolBar->rememberedState, KitButtonNormal);
    for (int32_t button : {4, 5, 7}) EXPECT_EQ(ButtonState(view, button), KitButtonNormal) << button;
    EXPECT_EQ(ButtonState(view, 3), KitButtonDisabled);  // one process: no hierarchy
    EXPECT_EQ(layoutsStarted().size(), 1u);
}

// The view's font is Times New Roman 14 by 5 on a US English system; on any other system it takes
// the system font's settings at the same height and width.
TEST_F(KvlExportViewTest, ViewFont_FourteenByFive_InTheSystemsFaceOffUsEnglish) {
    LOGFONTA system{};
    GetObjectA(GetStockObject(SYSTEM_FONT), sizeof system, &system);
    const struct {
        LCID locale;
        std::string face;
    } cases[] = {{1033, "Times New Roman"}, {0x0407, system.lfFaceName}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        SetSystemLocaleForTests(c.locale);
        currentProcess("Order Handling");
        CKvlExportView* view = openExport(15);
        ASSERT_NE(view, nullptr);
        LOGFONTA font{};
        ASSERT_NE(GetObjectA(view->viewFont, sizeof font, &font), 0);
        EXPECT_EQ(font.lfHeight, 14);
        EXPECT_EQ(font.lfWidth, 5);
        EXPECT_EQ(std::string(font.lfFaceName), c.face);
        DestroyWindow(GetParent(view->window));
    }
    SetSystemLocaleForTests(1033);
}

TEST_F(KvlExportViewTest, ThreeProcesses_LayoutsRunFromTheLastAndTheCurrentIsShownLast) {
    const int32_t c = savedProcess("Check stock");
    const int32_t b = savedProcess("Pick goods", c);
    const int32_t a = currentProcess("Ship order", b);
    CKvlExportView* view = openExport(14);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->processes.size(), 3u);
    EXPECT_EQ(view->processes[0]->processId, a);
    EXPECT_EQ(view->processes[1]->processId, b);
    EXPECT_EQ(view->processes[2]->processId, c);
    EXPECT_EQ(layoutsStarted(), (std::vector<int32_t>{c, b, a}));
    ASSERT_NE(view->shownWindow, nullptr);
    EXPECT_EQ(view->shownWindow, view->processes[0]->window);
    EXPECT_EQ(view->shownCount, 1);
    EXPECT_TRUE(Shown(view->shownWindow->window));
    EXPECT_FALSE(Shown(view->processes[2]->window->window));
    EXPECT_EQ(ButtonState(view, 3), KitButtonNormal);
    EXPECT_EQ(view->treeLinkCount, 3);
    // The processes the export opened are closed again; the current one is current.
    EXPECT_EQ(CurrentProcessId(), a);
    EXPECT_FALSE((FindProcessSlot(b) >= 0));
    EXPECT_FALSE((FindProcessSlot(c) >= 0));
    EXPECT_EQ(boxesStartingWith("Drenn Expansion").size(), 1u);
}

TEST_F(KvlExportViewTest, ProcessCallingItsCaller_EntersTheListOnce) {
    const int32_t b = newProcess("Loop back");
    ASSERT_GT(b, 0);
    const int32_t a = b + 1;  // the next process's id
    addElement(1, "Back", 4, a);
    ASSERT_EQ(SaveProcess(b, true), 0);
    ASSERT_EQ(CloseProcess(b), 0);
    ASSERT_EQ(currentProcess("Start here", b), a);
    CKvlExportView* view = openExport(13);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->processes.size(), 2u);
    EXPECT_EQ(view->processes[1]->processId, b);
}

TEST_F(KvlExportViewTest, LayoutProgramMissing_TellsOnceAndTheExportGoesOn) {
    const int32_t b = savedProcess("Pick goods");
    currentProcess("Ship order", b);
    layoutProgramMissing();
    CKvlExportView* view = openExport(13);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(boxesStartingWith("The workflow definition export could not arrange the processes").size(), 1u);
    EXPECT_TRUE(boxesStartingWith("Drenn Expansion").empty());
    EXPECT_EQ(view->shownWindow, view->processes[0]->window);
    EXPECT_EQ(ButtonState(view, 5), KitButtonNormal);
}

// A program standing in for the auto-arrange program: `script` run by the shell, watched as the
// real one is.
const char* g_layoutScript = "exit 2";
bool StartWatchedScript(const char* path, HWND notify) {
    HANDLE program = SpawnProcess({"/bin/sh", "-c", g_layoutScript, "tidyform", path});
    if (program == 0) return false;
    WatchAutoArrangeProgram(program, notify);
    return true;
}

// The auto-arrange program refusing the file (it ends, no 1746) or never answering (stopped at the
// time limit): the wait ends with a message naming why, and the export goes on as after a failed
// layout.
TEST_F(KvlExportViewTest, ALayoutProgramEndingWithoutAnAnswerOrRunningPastTheLimit_EndsTheWaitWithAMessage) {
    const struct {
        const char* script;
        const char* said;
    } cases[] = {{"exit 2", "ended without arranging them (exit code 2)"}, {"exec /bin/sleep 30", "gave no answer within"}};
    SetKitArrangeTimeLimitForTests(400);
    for (const auto& c : cases) {
        const int32_t b = savedProcess(std::string("Pick goods ") + c.script);
        currentProcess(std::string("Ship order ") + c.script, b);
        g_layoutScript = c.script;
        SetKvlLayoutStarterForTests(StartWatchedScript);
        presenter_->clear();
        CKvlExportView* view = openExport(13);
        ASSERT_NE(view, nullptr) << c.script;
        const DWORD end = GetTickCount() + 15000;
        while (GetTickCount() < end && view->layoutCountdown >= 0) {
            pump();
            Sleep(10);
        }
        EXPECT_LT(view->layoutCountdown, 0) << "the export still waits for the layout of " << c.script;
        const auto said = boxesStartingWith("The workflow definition export could not arrange the processes");
        ASSERT_EQ(said.size(), 1u) << c.script;
        EXPECT_NE(said[0].find(c.said), std::string::npos) << said[0];
        EXPECT_TRUE(boxesStartingWith("Drenn Expansion").empty());
        EXPECT_EQ(ButtonState(view, 5), KitButtonNormal);
    }
    SetKitArrangeTimeLimitForTests(0);
}

TEST_F(KvlExportViewTest, ConnectorTable_ThreeColumnsOverItsOwnRowFile) {
    currentProcess("Order Handling");
    CKvlExportView* view = openExport(13);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->connectorTable, 0u);
    const UnitabTable* table = UnitabTableOf(view->connectorTable);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->titles, (std::vector<std::string>{"From ", "To ", "Control Exp "}));
    // One connector, from SOURCE to the task (the walk ends at Sink without one): its cells are the
    // two names and NULL for a connector without conditions, blue on light grey.
    EXPECT_EQ(table->rows, 1);
    const std::string cells = ReadWholeFile(view->connectorPath);
    ASSERT_EQ(cells.size(), 3u * 272u);
    const auto cellText = [&cells](size_t i) { return std::string(cells.c_str() + i * 272); };
    EXPECT_EQ(cellText(0), "SOURCE ");
    EXPECT_EQ(cellText(1), "Take order ");
    EXPECT_EQ(cellText(2), "NULL ");
    EXPECT_EQ(bytes::load_u32(cells.data(), 264), 0xFF0000u);
    EXPECT_EQ(bytes::load_u32(cells.data(), 268), 0xC0C0C0u);
    // The rows' file lies beside the work files under a name of its own.
    EXPECT_EQ(view->connectorPath, workFile("KCT"));
    EXPECT_NE(view->connectorPath, view->workPath);
    EXPECT_TRUE(fs::exists(view->connectorPath));
    const std::string rows = view->connectorPath;
    DestroyWindow(child_);
    child_ = 0;
    EXPECT_FALSE(fs::exists(rows)) << "the view deletes its rows' file when it closes";
}

// Links planted in a received organisation folder at the names of the layout file and the
// connector rows' file, to a file of the user elsewhere and to a name where none is yet: the export
// refuses them, says why, and changes no file outside the folder.
TEST_F(KvlExportViewTest, PlantedLinks_AtTheLayoutAndRowFileNames_ChangeNoFileOutsideTheFolder) {
    currentProcess("Order Handling");
    TempFolder elsewhere;
    elsewhere.write("mine.txt", "nineteen bytes here");
    ASSERT_EQ(symlink(elsewhere.file("mine.txt").c_str(), workFile("lYT").c_str()), 0);
    ASSERT_EQ(symlink(elsewhere.file("new.txt").c_str(), workFile("KCT").c_str()), 0);
    CKvlExportView* view = openExport(13);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(elsewhere.read("mine.txt"), "nineteen bytes here");
    EXPECT_FALSE(fs::exists(elsewhere.file("new.txt")));
    EXPECT_TRUE(layoutsStarted().empty());
    for (const char* extension : {"lYT", "KCT"}) {
        SCOPED_TRACE(extension);
        const std::vector<std::string> told = boxesStartingWith("The file " + workFile(extension) + " could not be made");
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("symbolic link"), std::string::npos);
    }
}

TEST_F(KvlExportViewTest, ToolCommands_CloseHierarchyAndTheIntegrationServer) {
    const int32_t b = savedProcess("Pick goods");
    currentProcess("Ship order", b);
    CKvlExportView* view = openExport(13);
    ASSERT_NE(view, nullptr);
    presenter_->clear();
    // Not the tools' stand-in beside the programs either.
    SetStandInToolsFolderForTests("/nonexistent/procyra-no-tools/");
    SendMessageA(view->window, 1224, 21, 0);
    SetStandInToolsFolderForTests(std::string());
    // The process export dialog comes up and, without the server's tools, cannot connect.
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Failed to connect to System Manager");

    override_->answers[1338] = [](WPARAM, LPARAM block) -> LRESULT {
        const auto* b = reinterpret_cast<const uint8_t*>(block);
        EXPECT_EQ(bytes::load_i32(b, 12), 2);  // the two links
        return 0;
    };
    SendMessageA(view->window, 1224, 12, 0);
    ASSERT_FALSE(override_->served.empty());
    EXPECT_EQ(override_->served.back().first, 1338u);
    // No hierarchy window came: the buttons are back.
    for (int32_t i = 0; i <= 6; ++i) EXPECT_NE(ButtonState(view, i), KitButtonDisabled) << i;

    const HWND child = child_;
    SendMessageA(view->window, 1224, 19, 0);
    pump();
    EXPECT_FALSE(IsWindow(child));
    child_ = 0;
}

TEST_F(KvlExportViewTest, ChildOfAnotherInstance_BuildsNothing) {
    currentProcess("Order Handling");
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "KvlOtherChild";
    RegisterClassA(&wc);
    const HINSTANCE other = GetModuleHandleA("SomeOtherModule");
    HWND child = CreateWindowExA(0, "KvlOtherChild", "", WS_CHILD, 0, 0, 10, 10, frame_, 0, other, nullptr);
    const HGLOBAL settings = GlobalAlloc(GMEM_MOVEABLE, 300);
    EXPECT_EQ(_Create_Norvik(0, override_->window(), child, settings, 13, 0), static_cast<int32_t>(other));
    EXPECT_EQ(GetWindow(child, GW_CHILD), 0u);
    EXPECT_EQ(GlobalSize(settings), 0u) << "the block is not left behind";
    DestroyWindow(child);
}

TEST_F(KvlExportViewTest, IntegrationServerCheck_FailingTellsAndTurnsItsButtonOff) {
    currentProcess("Order Handling");
    SetNorrowValidationForTests(1, 1);
    int32_t result = 0;
    CKvlExportView* view = openExport(13, 0, &result);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(boxesStartingWith("The process \"Order Handling\" was not validated for the System Manager").size(), 1u);
    EXPECT_EQ(ButtonState(view, 6), KitButtonDisabled);
    EXPECT_EQ(ButtonState(view, 5), KitButtonNormal);
}

// The integration server's button: an ordinary process holding a task marked as an integration-
// server task (element byte 650 = 1) keeps it enabled (answer 1); a process of kind 3 (byte 628)
// answers 2 where it comes first in the list, whatever a later process holds; without either the
// button goes off (answer 0).
TEST_F(KvlExportViewTest, IntegrationServerCheck_TasksMarkedForTheServerAndProcessesOfItsKind) {
    const int32_t called = savedProcess("Pick goods");
    const int32_t current = currentProcess("Order Handling", called);
    addGraphElement(5, "Send to server", 1, "SEND", 0, [](uint8_t* r) { r[650] = 1; });
    int32_t kindThree = 0;  // the process the host gives kind 3, 0 none
    override_->answers[2214] = [&](WPARAM, LPARAM block) -> LRESULT {
        auto* b = reinterpret_cast<uint8_t*>(block);
        b[4] = bytes::load_i32(b, 0) == kindThree && kindThree != 0 ? 3 : 0;
        return 0;
    };
    CKvlExportView* view = openExport(13);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->processes.size(), 2u);
    EXPECT_EQ(view->checkIntegrationServerUse(), 1);
    EXPECT_NE(ButtonState(view, 6), KitButtonDisabled);
    const struct {
        const char* name;
        int32_t kindThree;
        uint8_t first, second;  // byte 650 of a task of the current process, of the called one
        int32_t answer;
    } cases[] = {{"the first process of kind 3, the second marked", current, 0, 1, 2},
                 {"the first process marked, the second of kind 3", called, 1, 0, 1},
                 {"the second process of kind 3, none marked", called, 0, 0, 2},
                 {"only the second marked", 0, 0, 1, 1},
                 {"a mark other than 1", 0, 2, 0, 0},
                 {"neither", 0, 0, 0, 0}};
    CKvlActivityNode* first = view->processes[0]->FindNodeByElementId(5);
    CKvlActivityNode* second = view->processes[1]->FindNodeByElementId(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kindThree = c.kindThree;
        first->element.data()[650] = c.first;
        second->element.data()[650] = c.second;
        EXPECT_EQ(view->checkIntegrationServerUse(), c.answer);
    }
}

// Without scripted answers: an ordinary process and the ordinary process it calls give the System
// Manager's rules nothing to find, so the export shows no box about them.
TEST_F(KvlExportViewTest, OrdinaryProcesses_PassTheSystemManagerCheckWithoutABox) {
    const int32_t called = newProcess("Pick goods");
    ASSERT_GT(called, 0);
    ASSERT_EQ(SaveProcess(called, true), 0);
    currentProcess("Order Handling", called);
    ResetNorrowForTests();
    int32_t result = -1;
    CKvlExportView* view = openExport(13, 0, &result);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(view->processes.size(), 2u);
    for (const auto& box : presenter_->boxes()) EXPECT_EQ(box.text.find("was not validated"), std::string::npos) << box.text;
}

// Tables that the organisation had loaded (one with an unsaved edit) stay as they were; the ones
// the export loaded are closed again.
TEST_F(KvlExportViewTest, LoadedTablesAndTheirEditsSurvive_OthersAreClosedAgain) {
    currentProcess("Order Handling");
    auto role = Blank(218);
    bytes::store_i32(role.data(), 0, 901);
    bytes::store_padded(role.data(), 4, 36, "Clerk");
    role[40] = 2;
    addRecord(3, role);
    bytes::store_padded(role.data(), 4, 36, "Senior clerk");
    ASSERT_EQ(RunRepoRequest(repo_op::IndexField, 3, 0, 0, nullptr).status, 0);
    ASSERT_EQ(RunRepoRequest(repo_op::Update, 3, 1, 0, role.data()).status, 0);
    for (int32_t table : {44, 26, 95}) RunRepoRequest(repo_op::Close, table, 0, 0, nullptr);

    CKvlExportView* view = openExport(13);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->objects.roles.size(), 1u);
    EXPECT_EQ(view->objects.roles[0]->name, "'Senior clerk'");

    int32_t key = 901;
    RepoReply found = RunRepoRequest(repo_op::FindAll, 3, 0, 0, &key);
    ASSERT_EQ(found.status, 0) << "the resources stay loaded";
    const auto* copy = static_cast<const uint8_t*>(GlobalLock(found.block));
    EXPECT_EQ(bytes::load_trimmed(copy, 4, 36), "Senior clerk") << "the unsaved edit survives";
    GlobalUnlock(found.block);
    GlobalFree(found.block);
    for (int32_t table : {44, 26, 95})
        EXPECT_EQ(RunRepoRequest(repo_op::Access, table, 0, 0, nullptr).status, 1) << table << " is closed again";
}

}  // namespace
