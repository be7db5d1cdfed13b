// What the frame's commands do where it is more than reaching an entry: the title after Save
// Process, the data exchange blocks, the window list, the simulation and export windows in the
// process window, the workflow validations by editing mode, the units' procedure records after a
// data import, the organisation chart window, and the launchers that hand over to each other.
#include "app/frame/tests/frame_command_fixture.h"
#include "app/frame/tests/recording_opener.h"

#include "app/base/frame_state.h"
#include "app/base/help_bar.h"
#include "app/frame/hover_tips.h"
#include "app/diagram/model/diagram_state.h"
#include "app/documents/process_files.h"
#include "app/documents/process_save.h"
#include "app/documents/process_slots.h"
#include "app/frame/active_views.h"
#include "app/frame/command_windows.h"
#include "app/frame/data_exchange_blocks.h"
#include "app/frame/frame_command_parts.h"
#include "app/frame/shared_brushes.h"
#include "app/frame/sheet_launchers.h"
#include "app/frame/used_in_processes_dialog.h"
#include "app/frame/window_list_menu.h"
#include "app/orgdialogs/org_services.h"
#include "app/orgdialogs/tree_display.h"
#include "app/repository/editing_mode.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "app/documents/view_tables.h"
#include "app/tables/windows/table_windows.h"
#include "platform/testing/beside_program.h"
#include "platform/win32/files.h"
#include "app/wfvalidation/wfvalidation_services.h"
#include "libs/wfexport/export_view.h"
#include "platform/formgrid/workbook.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"
#include "platform/win32/menu.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"
#include "shared/records/process_records.h"
#include "shared/diagramkit/kit_toolbar.h"
#include "outside/norrow/norrow.h"
#include "libs/simtables/job_register.h"
#include "libs/simulation/sim_settings.h"
#include "libs/simulation/sim_time.h"
#include "libs/simulation/sim_view.h"
#include "platform/win32/commctrl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>


namespace {

// The two system locales between which the title test switches: Hebrew is written from right to
// left, English from left to right.
constexpr LCID kHebrew = 0x040D;
constexpr LCID kEnglish = 0x0409;

// Gives an empty string for a window without text, as the buffer starts empty. A title of 300
// bytes or more comes back cut to 299, which is above the lengths compared here.
std::string TitleOf(HWND window) {
    char text[300] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The direct children from the top of the z-order down, without their own children. The result is
// a copy, so a caller may destroy windows while it walks through the list.
std::vector<HWND> ChildrenOf(HWND parent) {
    std::vector<HWND> out;
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) out.push_back(w);
    return out;
}

// GetWindowRect answers in screen coordinates, so the corner is converted to the client's before
// it is compared with 0,0. A client rectangle starts at 0,0, hence its right and bottom are its
// width and height.
bool FillsClientOf(HWND window, HWND client) {
    RECT area{}, place{};
    GetClientRect(client, &area);
    GetWindowRect(window, &place);
    POINT corner{place.left, place.top};
    ScreenToClient(client, &corner);
    return corner.x == 0 && corner.y == 0 && place.right - place.left == area.right &&
           place.bottom - place.top == area.bottom;
}

// Gives the tests a process that has already been saved and stands in the current window, the
// state most frame commands expect.
class FrameCommandActionTest : public FrameCommandFixture {
protected:
    // An organisation with a saved process shown in a stand-in process window; its id.
    int32_t savedProcessInWindow(const std::string& name = "Order Handling") {
        createOrganisation();
        const int32_t id = newProcess(name);
        EXPECT_GT(id, 0);
        // Saved before the window is made: a command such as the simulation refuses a process that
        // has not been saved yet and would show a message instead of doing its work.
        EXPECT_EQ(SaveProcess(id, false), 0);
        window_ = makeProcessWindow(id);
        // Drops boxes shown during the preparation, so that a test finds those of its own command
        // alone.
        presenter_->clear();
        return id;
    }
    // The window of the process made last; 0 until a test has made one.
    HWND window_ = 0;
};

// ---- Save Process and the window title ----

TEST(SavedProcessTitleTest, ByLengthAndDirection) {
    // The lengths lie on both sides of the limit for right-to-left titles: 132 bytes stay whole,
    // 133 are cut to 127 bytes plus three dots and the byte 0xFE, 131 in all. Blanks at the end do
    // not count, so 140 letters with 95 blanks give the same title as 140 letters. From left to
    // right there is no such cut, but 300 bytes are held to 236.
    const std::string n140(140, 'a');
    const std::string n133(133, 'b');
    const std::string n132(132, 'c');
    struct Case {
        std::string name;
        bool rightToLeft;
        std::string title;
    } cases[] = {
        {"Order handling   ", false, "Order handling"},
        {n140, false, n140},
        {n140, true, n140.substr(0, 127) + "...\xFE"},
        {n133, true, n133.substr(0, 127) + "...\xFE"},
        {n132, true, n132},
        {n140 + std::string(95, ' '), true, n140.substr(0, 127) + "...\xFE"},
        {std::string(300, 'd'), false, std::string(236, 'd')},
    };
    for (const Case& c : cases) {
        // Every name here has a length of its own, so the length is enough to tell which case
        // failed.
        SCOPED_TRACE(c.name.size());
        EXPECT_EQ(SavedProcessTitle(c.name, c.rightToLeft), c.title);
    }
}

TEST_F(FrameCommandActionTest, SaveProcess_LongNameOnAHebrewSystem_TitleOf131Bytes) {
    const std::string name(140, 'x');
    const int32_t id = savedProcessInWindow(name);
    // The direction of the title follows the system locale, which has to be switched before the
    // command is given.
    SetSystemLocaleForTests(kHebrew);
    command(1102);
    const std::string title = TitleOf(window_);
    EXPECT_EQ(title.size(), 131u);
    EXPECT_EQ(title, name.substr(0, 127) + "..." + "\xFE");
    // FindProcessSlot gives -1 for a process that is not open, so this proves that saving has left
    // the process open.
    EXPECT_EQ(FindProcessSlot(id) >= 0, true);

    // The second save runs under English and gives the full 140 letters again: the title is built
    // from the stored name at each save, not from the shortened title already in the window.
    SetSystemLocaleForTests(kEnglish);
    command(1102);
    EXPECT_EQ(TitleOf(window_), name);
}

TEST_F(FrameCommandActionTest, SaveProcess_RenamedProcess_TitleAndWindowListTakeTheName) {
    namespace pr = records::process_record;
    const int32_t id = savedProcessInWindow("Order Handling");
    // The entry must be in the window list before the save, as the test is about an existing entry
    // changing its text.
    ASSERT_EQ(UpdateProcessWindowMenu(window_list_menu::Add, id), 0);
    uint8_t record[pr::size.bytes] = {};
    ASSERT_EQ(ReadOpenProcessRecord(id, record), 0);
    records::RecordSpan(record, pr::size).set(pr::name, std::string("Invoice Run"));
    // Writes the new name into the open process's record and nothing else. Window title and menu
    // entry still carry the old name until command 1102 brings them into line.
    ASSERT_EQ(WriteOpenProcessRecord(id, record), 0);
    command(1102);
    EXPECT_EQ(TitleOf(window_), "Invoice Run");
    char entry[128] = "";
    // An entry's command id is the first entry's id plus the process id, which is how the text is
    // found again without knowing its position in the menu.
    GetMenuStringA(GetMenu(frame_), window_list_menu::kFirstEntry + static_cast<UINT>(id), entry, sizeof entry,
                   MF_BYCOMMAND);
    EXPECT_EQ(std::string(entry), WindowListEntryText(id));
    EXPECT_NE(std::string(entry).find("Invoice Run"), std::string::npos);
}

TEST_F(FrameCommandActionTest, SaveProcess_ActiveChildIsNoProcessWindow_SavesNothing) {
    createOrganisation();
    newProcess("Order Handling");
    // A process is open, yet the active child is a general view and not a process window. The
    // command must take its process from the active window, so it may neither retitle this view
    // nor show a box.
    HWND view = CreateGeneralPurposeChild(MdiClientWindow(), 11);
    ASSERT_TRUE(view);
    SetWindowTextA(view, "Report");
    command(1102);
    EXPECT_EQ(TitleOf(view), "Report");
    EXPECT_TRUE(presenter_->boxes().empty());
}

// ---- Edit commands reach the diagram window and its tool box ----

struct Sent {
    HWND window;
    UINT message;
    WPARAM wParam;
};
// Filled by RecordSent. It lies outside the test because a window procedure is a plain function
// and cannot capture the test's variables.
std::vector<Sent> g_sent;
LRESULT RecordSent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages below WM_USER (1024) are the system's own, such as those for creation and size, and
    // would spoil the count of one message per command. The lowest one expected below is 1034.
    if (message >= WM_USER) g_sent.push_back({hwnd, message, wParam});
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(FrameCommandActionTest, EditCommands_ReachTheDiagramWindowOrItsToolbox) {
    createOrganisation();
    const int32_t id = newProcess("Order Handling");
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordSent;
    wc.lpszClassName = "DiagramStandIn";
    RegisterClassA(&wc);
    HWND diagram = CreateWindowExA(0, "DiagramStandIn", "", WS_CHILD, 0, 0, 100, 100, frame_, 0, instance(), nullptr);
    HWND toolbox = CreateWindowExA(0, "Toolbox", "", WS_CHILD, 0, 0, 20, 20, diagram, 0, instance(), nullptr);
    ASSERT_TRUE(toolbox);
    // The tool box is created from the program's own window class, so its procedure is replaced
    // afterwards; the diagram window has a class of its own that records from the start.
    SetWindowLongPtrA(toolbox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordSent));
    ProcessSlots().currentDiagram.viewWindow = diagram;
    ProcessBlockOf(id)->diagram.viewWindow = diagram;

    // Each command must arrive as exactly one message, at the right window. The same number can
    // mean two things by its target: command 200 sends 1524 with 21 to the tool box, while 8998
    // sends 1524 with 0 to the diagram.
    struct Case {
        WORD id;
        bool toToolbox;
        UINT message;
        WPARAM wParam;
    } cases[] = {
        {200, true, 1524, 21},   {201, false, 1424, 0},   {1306, true, 1524, 25},  {8998, false, 1524, 0}, {205, false, 1525, 0},
        {1308, false, 1624, 0},  {704, false, 1034, 0},   {2101, false, 1325, 0}, {2104, false, 1328, 0},
    };
    for (const Case& c : cases) {
        g_sent.clear();
        command(c.id);
        // Stops the test when nothing was sent, because the lines below read the first entry. A
        // count of two would show a command that reaches both windows.
        ASSERT_EQ(g_sent.size(), 1u) << c.id;
        EXPECT_EQ(g_sent[0].window, c.toToolbox ? toolbox : diagram) << c.id;
        EXPECT_EQ(g_sent[0].message, c.message) << c.id;
        EXPECT_EQ(g_sent[0].wParam, c.wParam) << c.id;
    }
}

// ---- The data exchange blocks ----

TEST_F(FrameCommandActionTest, DataExportBlock_BrushesGreyTableWindowAndMarker) {
    // 4321 is no real window. The value is merely stored in the block, and an unusual number makes
    // it easy to find again at offset 16.
    HGLOBAL block = BuildDataExportBlock(static_cast<HWND>(4321));
    ASSERT_TRUE(block);
    // Five values of four bytes at offsets 0 to 16 and one marker byte at 20: 5 * 4 + 1 = 21.
    EXPECT_EQ(GlobalSize(block), 21u);
    const auto* b = static_cast<const uint8_t*>(GlobalLock(block));
    // Checked by itself first, as two zeros would also satisfy the comparison with the block on
    // the next line.
    EXPECT_NE(GetGreyPatternBrush(), 0u);
    EXPECT_EQ(bytes::load_u32(b, 0), static_cast<uint32_t>(GetGreyPatternBrush()));
    EXPECT_EQ(bytes::load_u32(b, 4), static_cast<uint32_t>(GetGreySolidBrush()));
    EXPECT_EQ(bytes::load_u32(b, 8), 0x00C0C0C0u);
    EXPECT_EQ(bytes::load_u32(b, 12), 0u);
    EXPECT_EQ(bytes::load_u32(b, 16), 4321u);
    EXPECT_EQ(bytes::load_u8(b, 20), 1);
    GlobalUnlock(block);
    GlobalFree(block);
}

TEST_F(FrameCommandActionTest, DataImportBlock_PreferencesAsLoadedAndMarker) {
    // Three different values, so that two fields written in each other's place would be noticed.
    OrgValues().currentCalendar = 7;
    OrgValues().currentCurrency = 3;
    OrgValues().durationUnit = 2;
    HGLOBAL block = BuildDataImportBlock();
    ASSERT_TRUE(block);
    // Six values of four bytes, then the duration unit and the marker with one byte each: 6 * 4 +
    // 2 = 26. Compared with the export block, calendar and currency take the place of the table
    // window.
    EXPECT_EQ(GlobalSize(block), 26u);
    const auto* b = static_cast<const uint8_t*>(GlobalLock(block));
    EXPECT_EQ(bytes::load_u32(b, 0), static_cast<uint32_t>(GetGreyPatternBrush()));
    EXPECT_EQ(bytes::load_u32(b, 4), static_cast<uint32_t>(GetGreySolidBrush()));
    EXPECT_EQ(bytes::load_u32(b, 8), 0x00C0C0C0u);
    EXPECT_EQ(bytes::load_u32(b, 12), 0u);
    EXPECT_EQ(bytes::load_i32(b, 16), 7);
    EXPECT_EQ(bytes::load_i32(b, 20), 3);
    EXPECT_EQ(bytes::load_u8(b, 24), 2);
    EXPECT_EQ(bytes::load_u8(b, 25), 1);
    GlobalUnlock(block);
    GlobalFree(block);
}

TEST_F(FrameCommandActionTest, DataImportAndExport_TheLibrariesFreeTheBlocks) {
    // Both commands allocate a settings block and hand it over. The number of live blocks must be
    // the same afterwards, even though the import is cancelled and the export finds no table.
    const size_t live = GlobalLiveCount();
    command(112);
    command(111);
    EXPECT_EQ(GlobalLiveCount(), live);
    EXPECT_THAT(presenter_->dialogsShown(), testing::Contains("#300"));  // the import wizard, cancelled
    EXPECT_TRUE(shown("There is no table to export: open a table view first."));
}

// ---- The window list ----

TEST_F(FrameCommandActionTest, WindowList_10007_RestoresProcessSevenAndFillsTheMdiClient) {
    createOrganisation();
    int32_t id = 0;
    // A new organisation numbers its processes from 1, so the seventh gets id 7, which the command
    // number 10007 relies on. The check after the loop stops the test if the numbering ever
    // differs.
    for (int i = 0; i < 7; ++i) id = newProcess("Process " + std::to_string(i));
    ASSERT_EQ(id, 7);
    HWND seven = makeProcessWindow(7);
    // Minimised first, so the command has to restore the window as well as size it to the client
    // area.
    ShowWindow(seven, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(seven));
    command(10007);
    EXPECT_FALSE(IsIconic(seven));
    EXPECT_TRUE(FillsClientOf(seven, MdiClientWindow()));

    command(10008);  // no process 8: nothing happens
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(FrameCommandActionTest, WindowList_ChoosingAProcessBehindAnother_BringsItToTheFront) {
    createOrganisation();
    const int32_t first = newProcess("Order Handling");
    const int32_t second = newProcess("Invoice Run");
    HWND firstWindow = makeProcessWindow(first);
    HWND secondWindow = makeProcessWindow(second);
    // Asks the MDI client each time it is called, so the answer is the active window at that
    // moment and not one remembered from before.
    auto active = [] { return static_cast<HWND>(SendMessage(MdiClientWindow(), WM_MDIGETACTIVE, 0, 0)); };
    // The window made last is the active one. This start is needed for the first command to have
    // something to change.
    ASSERT_EQ(active(), secondWindow);
    command(static_cast<WORD>(10000 + first));
    EXPECT_EQ(active(), firstWindow);
    // The first child of the MDI client is the topmost, so activation alone is not enough: the
    // window must also have been raised above the other one.
    EXPECT_EQ(GetWindow(MdiClientWindow(), GW_CHILD), firstWindow) << "on top of the z-order";
    command(static_cast<WORD>(10000 + second));
    EXPECT_EQ(active(), secondWindow);
}

// ---- Simulation ----

TEST_F(FrameCommandActionTest, Simulation_NewUnsavedProcess_SaysSoAndMakesNoWindow) {
    createOrganisation();
    const int32_t id = newProcess("Order Handling");
    HWND window = makeProcessWindow(id);
    presenter_->clear();
    command(1330);
    // Message 1069 has to be the single box: the command stops at the unsaved process, before it
    // makes a window or notes one for the process.
    EXPECT_THAT(texts(), testing::ElementsAre(catalogueText(1069)));
    EXPECT_EQ(GetProcessDialogRef(id), 0u);
    EXPECT_TRUE(ChildrenOf(innerClientOf(window)).empty());
}

// The simulation library of this version builds nothing: the "Expanded Process" child made for it
// goes again, each time the command is given.
TEST_F(FrameCommandActionTest, Simulation_OpensOneExpandedProcessWindowThatClosingLetsOpenAgain) {
    const int32_t id = savedProcessInWindow();
    HWND inner = innerClientOf(window_);
    // The first pass makes the window, the second must find it through the reference kept for the
    // process. The number of children therefore stays at 1 instead of growing to 2.
    for (int attempt = 0; attempt < 2; ++attempt) {
        presenter_->clear();
        command(1330);
        EXPECT_TRUE(presenter_->boxes().empty()) << testing::PrintToString(texts());
        const std::vector<HWND> children = ChildrenOf(inner);
        ASSERT_EQ(children.size(), 1u) << "the command again shows the same window";
        EXPECT_EQ(TitleOf(children[0]), "Expanded Process");
        EXPECT_EQ(ViewWindowKind(children[0]), 13);
        EXPECT_EQ(GetProcessDialogRef(id), children[0]);
        EXPECT_NE(GetWindow(children[0], GW_CHILD), 0u) << "the simulation's view inside it";
    }
    HWND child = GetProcessDialogRef(id);
    // Closed through its MDI client, as a user's close would be. The kept reference must go back
    // to 0 with it; otherwise the next command would try to show a window that no longer exists.
    SendMessage(inner, WM_MDIDESTROY, static_cast<WPARAM>(child), 0);
    EXPECT_EQ(GetProcessDialogRef(id), 0u);
    command(1330);
    EXPECT_NE(GetProcessDialogRef(id), 0u);
}

TEST_F(FrameCommandActionTest, Simulation_ProcessContainingItself_ShowsString30101AndMakesNoWindow) {
    const int32_t id = savedProcessInWindow();
    namespace er = records::element_record;
    // Requests for elements work on the current process, so it is selected before the element is
    // added.
    ASSERT_EQ(SelectCurrentProcess(id), 0);
    records::RecordBuffer sub(er::size);
    sub.set(er::key, 1);
    sub.set(er::kind, 4);
    // An element of kind 4 stands for another process, whose id lies at offset 273. Giving it the
    // id of the process that holds it makes the shortest possible loop.
    bytes::store_i32(sub.data(), 273, id);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, sub.data()).status, 0);
    command(1330);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0],
              "Can't expand the process! \nProcess has recursion or process loop(s), check Process Tree for details.");
    EXPECT_EQ(GetProcessDialogRef(id), 0u);
    EXPECT_TRUE(ChildrenOf(innerClientOf(window_)).empty());
    // The expansion may move through other processes while it looks for loops; after the refusal
    // the current process must be the one it was.
    EXPECT_EQ(CurrentProcessId(), id);
}

// Calculate's lead time and the simulation's cycle duration of one job measure the same: the time by
// the clock from the process's start until its work is done, the tasks timed in the calendar's
// working hours. A task without a role takes its elapsed duration in the simulation, one with a role
// the working duration of its role assignment; each agrees with the lead time Calculate counts from
// those durations, and each figure says which time it is. Two tasks, 2 and 4 hours elapsed, 1 and 2
// hours working, from Monday 08:00 on the office calendar with its lunch hour.
TEST_F(FrameCommandActionTest, Simulation_AJobsCycleIsTheLeadTimeCalculateCountsFromTheSameDurations) {
    namespace el = records::element_record;
    namespace ra = records::role_assignment_table;
    namespace rs = records::resource_table;
    // The hours follow from the durations below. Elapsed, 2 + 4 = 6 hours of work run across the
    // lunch hour and end 7 hours after the start. Working, 1 + 2 = 3 hours end at 11:00, before
    // lunch, so nothing is added.
    struct Case {
        const char* what;
        bool roles;
        const char* leadLine;  // the Calculate line whose hours the job's cycle is
        double hours;
    } cases[] = {
        {"tasks without a role: their elapsed durations", false,
         "Lead time (elapsed durations, as the simulation times a task without a role): ", 7.0},
        {"tasks with a role: its working durations", true,
         "Lead time (working durations, as the simulation times a task with a role): ", 3.0},
    };
    // One organisation serves both cases; each case adds a process of its own to it, so the
    // element keys 1 and 2 can be used again.
    createOrganisation();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t id = newProcess(c.roles ? "Traitement commande" : "Test decision");
        ASSERT_GT(id, 0);
        ASSERT_EQ(SaveProcess(id, false), 0);
        window_ = makeProcessWindow(id);
        ASSERT_EQ(SelectCurrentProcess(id), 0);
        if (c.roles) {
            records::RecordBuffer role(rs::size);
            // The role both tasks name by its key 50. It carries calendar 1, the same as the
            // tasks, so that both cases are timed by the same working hours.
            role.set(rs::key, 50);
            role.set(rs::name, std::string("Magasinier"));
            role.set(rs::kind, uint8_t{2});
            role.set(rs::calendar, 1);
            ASSERT_EQ(WriteRepoRecordAndTableBack(repo_write::Add, 3, role.data()), 0);
        }
        const struct {
            int32_t key;
            const char* name;
            float elapsed, working;
        } tasks[] = {{1, "Saisir commande", 2.0f, 1.0f}, {2, "Preparer envoi", 4.0f, 2.0f}};
        for (const auto& t : tasks) {
            records::RecordBuffer e(el::size);
            e.set(el::key, t.key);
            e.set(el::name, std::string(t.name));
            e.set(el::kind, uint8_t{1});
            e.set(el::calendar, 1);
            e.set(el::elapsed_duration, t.elapsed);
            e.set(el::elapsed_unit, uint8_t{2});
            e.set(el::working_duration, t.working);
            e.set(el::working_unit, uint8_t{2});
            // The element names its role by key at offset 255. It has to be the key of the role
            // assignment written further down, 50 in both places.
            if (c.roles) bytes::store_i32(e.data(), 255, 50);
            ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, e.data()).status, 0);
            if (!c.roles) continue;
            // A task with a role needs two more records, tied together by keys: for task 1 the
            // values record 101 points to element 1, and the assignment 201 points to element 1,
            // values 101 and role 50. Without a role the loop has gone on to the next task before
            // this.
            std::array<uint8_t, 58> values{};
            bytes::store_i32(values.data(), 0, 100 + t.key);
            bytes::store_i32(values.data(), 4, t.key);
            ASSERT_EQ(RunRepoRequest(repo_op::Add, 18, 0, 0, values.data()).status, 0);
            records::RecordBuffer a(ra::size);
            a.set(ra::key, 200 + t.key);
            a.set(ra::element, t.key);
            a.set(ra::task_values, 100 + t.key);
            a.set(ra::role, 50);
            a.set(ra::role_kind, uint8_t{2});
            a.set(ra::share, 1.0f);
            a.set(ra::working_duration, t.working);
            a.set(ra::working_unit, uint8_t{2});
            ASSERT_EQ(RunRepoRequest(repo_op::Add, 21, 0, 0, a.data()).status, 0);
        }
        // Links task 1 to task 2, so that the second starts when the first is done and the
        // durations add up along the path.
        records::RecordBuffer link(records::connector_link_table::size);
        link.set(records::connector_link_table::key, 101);
        link.set(records::connector_link_table::source, 1);
        link.set(records::connector_link_table::target, 2);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 17, 1, 0, link.data()).status, 0);
        std::vector<uint8_t> record(734, 0);
        ASSERT_EQ(ReadOpenProcessRecord(id, record.data()), 0);
        // The start is text of 14 digits, year to second, at offset 496. The 15 bytes copied
        // include the closing null.
        std::memcpy(record.data() + 496, "20260112080000", 15);  // a Monday, 08:00
        ASSERT_EQ(WriteOpenProcessRecord(id, record.data()), 0);

        presenter_->clear();
        command(1316);
        ASSERT_EQ(texts().size(), 1u);
        const std::string calculated = texts()[0];
        const size_t line = calculated.find(c.leadLine);
        ASSERT_NE(line, std::string::npos) << calculated;
        // The search begins behind the label, because the label itself contains " (". The hours
        // are the number right after the next one; atof reads it and stops at the first character
        // that does not belong to a number.
        const size_t open = calculated.find(" (", line + std::strlen(c.leadLine));
        ASSERT_NE(open, std::string::npos) << calculated;
        const double leadHours = std::atof(calculated.c_str() + open + 2);
        EXPECT_DOUBLE_EQ(leadHours, c.hours) << calculated;

        // One job, arriving at the process's start.
        command(1330);
        HWND child = GetProcessDialogRef(id);
        ASSERT_TRUE(child);
        // The child window keeps the handle of its view record in its window data at 0, and the
        // record holds the view's own window at offset 5. That window leads to the simulation's
        // view object.
        HGLOBAL viewRecord = static_cast<HGLOBAL>(GetWindowLongA(child, 0));
        const auto* vr = static_cast<const uint8_t*>(GlobalLock(viewRecord));
        const HWND kit = bytes::load_u32(vr, 5);
        GlobalUnlock(viewRecord);
        CSimulationView* view = SimulationViewOf(kit);
        ASSERT_NE(view, nullptr);
        // After this message the view must have its settings block, which the following lines
        // change directly; hence the check before anything is written to it.
        SendMessageA(view->window, 1224, 17, 0);
        ASSERT_NE(view->settings, nullptr);
        // With a limit of one job there is no second job to wait for, so the job's cycle is made
        // of the tasks' time alone and can be compared with the calculated lead time.
        bytes::store_i32(view->settings, sim_settings::jobLimit, 1);
        // The same start as in the process record, in other units: years count from 1900 and
        // months from 0, so 126, 0, 12 and hour 8 mean 12 January 2026, 08:00. With another start
        // the lunch hour could fall elsewhere and the two figures would differ.
        view->runStart = SimTime{};
        view->runStart.year = 126;
        view->runStart.month = 0;
        view->runStart.day = 12;
        view->runStart.hour = 8;
        NormaliseSimTime(view->runStart);
        presenter_->clear();
        SendMessageA(view->window, 1224, 19, 0);
        EXPECT_EQ(texts(), std::vector<std::string>{"Simulation Completed\n1 job came in, 1 completed."});
        ASSERT_EQ(JobRegister().size(), 1u);
        // The register counts in seconds and the calculation in hours: 25200 seconds are the 7
        // hours of the first case, 10800 the 3 hours of the second.
        EXPECT_DOUBLE_EQ(JobRegister()[0].cycle / 3600.0, leadHours) << "the job's elapsed cycle";
        SendMessageA(view->window, 1224, 16, 0);
        // Closes this case's simulation, so that the next one opens a new view with new settings
        // for its own process.
        SendMessage(innerClientOf(window_), WM_MDIDESTROY, static_cast<WPARAM>(child), 0);
    }
}

// ---- Element-identifier check ----

// Command 597 asks for an identifier in the process name dialog, retitled, and highlights the
// elements of the current diagram that carry it.
TEST_F(FrameCommandActionTest, ElementIdentifierCheck597_HighlightsTheElementsOfTheIdentifier) {
    createOrganisation();
    const int32_t id = newProcess("Order Handling");
    for (int32_t key = 1; key <= 3; ++key) ASSERT_EQ(addElement(key, "Task", 1), 0);
    // The first and the third element share an identifier, so the check must mark every element
    // that matches and not stop at the first.
    const int32_t identifiers[] = {4711, 12, 4711};
    {
        ElementArray array;
        // 35 entries stand before the elements of the test: the three added ones take the places
        // 35 to 37, which makes 38. The loops below depend on that start.
        ASSERT_EQ(array.count(), 38);
        // The identifier lies at byte 27 of an entry; the highlight read back further down is byte
        // 22.
        for (int32_t i = 0; i < 3; ++i) bytes::store_i32(array.at(35 + i), 27, identifiers[i]);
    }
    makeProcessWindow(id);
    std::string caption, label;
    // Registers the answer and then gives the command, which opens the dialog and runs the handler
    // before it returns. The caption and label are caught on the way, while the dialog still
    // exists.
    auto typeAndPress = [&](const char* typed, int button) {
        presenter_->onDialog("PATDESC", [&, typed, button](HWND dialog) {
            caption = TitleOf(dialog);
            label = TitleOf(GetDlgItem(dialog, 101));
            SetDlgItemText(dialog, 450, typed);
            SendMessage(dialog, WM_COMMAND, button, 0);
        });
        command(597);
    };
    auto highlights = [] {
        std::vector<int> marks;
        ElementArray array;
        for (int32_t i = 35; i < array.count(); ++i) marks.push_back(array.at(i)[22]);
        return marks;
    };
    typeAndPress("4711", IDOK);
    EXPECT_EQ(caption, "Validate Bad Draw Id");
    EXPECT_EQ(label, "Draw Id");
    EXPECT_EQ(highlights(), (std::vector<int>{1, 0, 1}));
    typeAndPress("12", IDCANCEL);
    EXPECT_EQ(highlights(), (std::vector<int>{1, 0, 1})) << "Cancel highlights nothing";
    // A new check replaces the marks of the one before: 1, 0, 1 becomes 0, 1, 0 instead of 1, 1,
    // 1.
    typeAndPress("12", IDOK);
    EXPECT_EQ(highlights(), (std::vector<int>{0, 1, 0}));
    // Text that is no number leaves even the old marks alone, so the input must be judged before
    // the marks are cleared.
    typeAndPress("abc", IDOK);
    EXPECT_EQ(highlights(), (std::vector<int>{0, 1, 0})) << "no number, nothing changes";
    EXPECT_TRUE(presenter_->boxes().empty());
}

// ---- Design flow ----

// The sub-process structure checks run on the current process: one without elements holds, and the
// result record says so; a process that cannot be opened is not checked and nothing is shown.
TEST_F(FrameCommandActionTest, DesignFlowChecks_1407And1408_CheckTheCurrentProcess) {
    const int32_t id = savedProcessInWindow();
    for (WORD check : {WORD{1407}, WORD{1408}}) {
        SCOPED_TRACE(check);
        presenter_->clear();
        command(check);
        EXPECT_THAT(texts(), testing::ElementsAre(catalogueText(900, 0)));
    }
    std::array<uint8_t, 16> result{};
    // Filled with a pattern first. That all 16 bytes are 0 afterwards then shows that the check
    // wrote the whole result and did not just leave it untouched.
    result.fill(0xAA);
    EXPECT_EQ(CheckDesignFlowVariant(id, 2, 0, result.data()), 0);
    EXPECT_EQ(result, (std::array<uint8_t, 16>{}));
    presenter_->clear();
    // No process has this id. The call itself reports failure with 1, and the first number of the
    // result gives the reason, -29.
    EXPECT_EQ(CheckDesignFlowVariant(id + 1000, 2, 0, result.data()), 1);
    EXPECT_EQ(bytes::load_i32(result.data(), 0), -29);
}

// ---- Export to a workflow engine ----

TEST_F(FrameCommandActionTest, ExportToWpdl_WritesTheProcessBesideItAndShowsItInTheViewer) {
    savedProcessInWindow("Order Handling");
    // Set up before the export, as it has to be there when the export asks for its file to be
    // opened.
    RecordingOpener opener;
    ExportCurrentProcessTo(4, 0);
    opener.waitForIt();
    EXPECT_TRUE(presenter_->boxes().empty()) << testing::PrintToString(texts());
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(orgFolder())) {
        // The export chooses the file's name itself, so the file is found by its pattern: "CS2" at
        // the start and ".txt" at the end. The length is tested before the last four characters
        // are cut out.
        const std::string name = entry.path().filename().string();
        if (name.rfind("CS2", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".txt") written.push_back(entry.path().string());
    }
    ASSERT_EQ(written.size(), 1u);
    std::ifstream file(written[0]);
    std::string firstLine;
    std::getline(file, firstLine);
    EXPECT_EQ(firstLine, "/" + std::string(53, '*') + "\r");  // lines end in CR LF
    ASSERT_TRUE(opener.opened());
    EXPECT_EQ(opener.openedPath(), written[0]);
}

TEST_F(FrameCommandActionTest, ExportTargets_ByTarget_TheirViewOrNothing) {
    savedProcessInWindow();
    // A target with a title must add exactly one view of that title and kind; a target without one
    // must leave the process window as it is, without a box.
    struct Case {
        int32_t target;
        const char* title;     // the view made, or null
        uint8_t kind;
        const char* fragment;  // the box shown, or null
    } cases[] = {
        {1, "Qoris Panorel View", 14, nullptr},
        {3, "Tessaway View", 16, nullptr},
        // The workflow definition export of an ordinary process shows no box: it passes the System
        // Manager's check; the auto-arrange program beside the program (built with these tests)
        // starts, so no note says it could not arrange.
        {5, "Fluxten Workflow", 15, nullptr},
        {12, "Drennor Workflow", 15, nullptr},
        {17, "Drennor Workflow", 15, nullptr},
        {0, nullptr, 0, nullptr},
        {2, nullptr, 0, nullptr},
        {6, nullptr, 0, nullptr},
        {7, nullptr, 0, nullptr},
        {8, nullptr, 0, nullptr},
        {9, nullptr, 0, nullptr},
        {10, nullptr, 0, nullptr},
        {11, nullptr, 0, nullptr},
        {18, nullptr, 0, nullptr},
    };
    HWND inner = innerClientOf(window_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        presenter_->clear();
        // Counted anew for each target, so the result does not depend on what the targets before
        // have left.
        const size_t before = ChildrenOf(inner).size();
        ExportCurrentProcessTo(c.target, 0);
        const std::vector<HWND> after = ChildrenOf(inner);
        if (c.title) {
            // The count alone does not say which window is the new one, so it is searched for by
            // title and kind. Both are needed, as targets 5 and 12 share kind 15 under different
            // titles.
            ASSERT_EQ(after.size(), before + 1);
            HWND view = 0;
            for (HWND w : after)
                if (TitleOf(w) == c.title && ViewWindowKind(w) == c.kind) view = w;
            ASSERT_TRUE(view);
            EXPECT_TRUE(FillsClientOf(view, inner));
            // Removed again before the next target: 12 and 17 make views of the same title and
            // kind, and an old one could be taken for the new one.
            DestroyWindow(view);
        } else {
            EXPECT_EQ(after.size(), before);
        }
        if (c.fragment)
            EXPECT_TRUE(shown(c.fragment)) << testing::PrintToString(texts());
        else
            EXPECT_TRUE(presenter_->boxes().empty());
        EXPECT_FALSE(shown("could not arrange")) << testing::PrintToString(texts());
    }
}

// The workflow definition export asks the frame's engine validation (4215) about each process: a
// process it passes can be written, the file opening in the viewer; one it fails (a Prexil server
// without a queue) is named in a box, the write button stays disabled and no file is written.
class KvlExportThroughFrameTest : public FrameCommandActionTest {
protected:
    // Runs the whole export, from the choice of target to the write button. With failing set it
    // first stores the server record that the check objects to, and the same press of the button
    // must then have no effect.
    void exportAndWrite(bool failing) {
        savedProcessInWindow("Order Handling");
        if (failing) {
            std::vector<uint8_t> server(280, 0);
            bytes::store_i32(server.data(), 0, 1);
            server[14] = 4;
            server[250] = 6;
            ASSERT_EQ(addOrgRecord(91, server), 0);
        }
        RecordingOpener opener;
        // The export opens its options dialog on the way, so the answer to it is registered before
        // the command and accepts the options as they stand.
        presenter_->onDialog("EXPORTOPTDLG", [](HWND dialog) { SendMessageA(dialog, WM_COMMAND, IDOK, 0); });
        ExportCurrentProcessTo(12, 0);
        // The process window may hold other children, so each is asked for an export view; those
        // without one answer null.
        CKvlExportView* view = nullptr;
        for (HWND w : ChildrenOf(innerClientOf(window_)))
            if (KvlExportViewOf(w) != nullptr) view = KvlExportViewOf(w);
        ASSERT_NE(view, nullptr);
        // The auto-arrange program runs as a process of its own; its answer comes as a message.
        for (int i = 0; i < 3000 && view->toolBar->rememberedState == 99; ++i) {
            MSG msg{};
            while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_NE(view->toolBar->rememberedState, 99) << "waited 30 s for the auto-arrange program's answer";
        const std::string workPath = view->workPath;
        // The work file's three-letter ending is replaced by "KVL", the rest of the path is kept.
        const std::string kvlPath = workPath.substr(0, workPath.size() - 3) + "KVL";
        // The expansion note comes either way; only a failed check is named.
        EXPECT_EQ(shown("Export will be disabled"), failing) << testing::PrintToString(texts());
        // State 0 leaves the write button usable, 2 is the disabled state after a failed check.
        EXPECT_EQ(view->toolBar->rememberedState, failing ? 2 : 0);
        presenter_->answerFile(kvlPath);  // where to write, asked as every export asks
        // Button 18 writes the file. It is pressed in both cases, since a disabled button has to
        // be shown to do nothing.
        PressToolButtonById(view->toolBar, 18);
        if (failing) {
            EXPECT_FALSE(std::filesystem::exists(kvlPath)) << kvlPath;
            EXPECT_FALSE(opener.opened());
            // Ends here, as no file will be opened and waiting for the opener would just use up
            // its time limit.
            return;
        }
        opener.waitForIt();
        ASSERT_TRUE(opener.opened()) << "waited 60 s for the desktop opener";
        EXPECT_EQ(opener.openedPath(), kvlPath);
        EXPECT_TRUE(shown("The KVL file was written to " + kvlPath + ".")) << testing::PrintToString(texts());
        std::ifstream file(kvlPath);
        std::string firstLine;
        std::getline(file, firstLine);
        EXPECT_EQ(firstLine, "/" + std::string(53, '*') + "\r");
    }
};

TEST_F(KvlExportThroughFrameTest, AProcessTheCheckPasses_IsWrittenAndOpened) { exportAndWrite(false); }

TEST_F(KvlExportThroughFrameTest, AProcessTheCheckFails_IsNamedAndNotWritten) { exportAndWrite(true); }

TEST_F(FrameCommandActionTest, ExportToImaging_ProcessWithSubProcesses_Refused) {
    savedProcessInWindow();
    // An element of kind 4 stands for a sub-process. One of them is enough for this target to
    // refuse the whole process before any view is made.
    ASSERT_EQ(addElement(1, "Billing", 4), 0);
    ExportCurrentProcessTo(1, 0);
    EXPECT_THAT(texts(), testing::ElementsAre(
                             "Process contains sub-processes or extenal processes, Can't export to Qoris Panorel."));
    EXPECT_TRUE(ChildrenOf(innerClientOf(window_)).empty());
}

TEST_F(FrameCommandActionTest, ExportToImaging_AProcessShapeNotYetNamed_Refused) {
    savedProcessInWindow();
    namespace dea = records::diagram_element_array;
    // The shape goes into the diagram's table alone and has no element record. The export must
    // therefore look at the shapes as well; going by the elements, it would find no sub-process
    // here.
    records::RecordBuffer shape(dea::size);
    shape.set(dea::x1, 100);
    shape.set(dea::y1, 20);
    shape.set(dea::x2, 160);
    shape.set(dea::y2, 60);
    shape.set(dea::element_kind, uint8_t{4});  // a process shape, without object and element record
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 14, 1, 0, shape.data()).status, 0);
    ExportCurrentProcessTo(1, 0);
    EXPECT_THAT(texts(), testing::ElementsAre(
                             "Process contains sub-processes or extenal processes, Can't export to Qoris Panorel."));
    EXPECT_TRUE(ChildrenOf(innerClientOf(window_)).empty());
}

TEST_F(FrameCommandActionTest, Command1340_InTessawayMode_MakesTheTessawayView) {
    savedProcessInWindow();
    SetEditingMode(4);  // choice 4: the imaging workflow, whose export dialog presets target 3
    command(1340);
    const std::vector<HWND> views = ChildrenOf(innerClientOf(window_));
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(TitleOf(views[0]), "Tessaway View");
}

// ---- Workflow validations by editing mode ----

TEST_F(FrameCommandActionTest, WorkflowModelValidation_OnlyInModesOneAndSixOverADiagramView) {
    // The conditions are met one at a time: first the wrong mode, then the right mode without a
    // diagram view, and at last both. Each step so far must stay silent, which shows that neither
    // condition is enough alone.
    const int32_t id = savedProcessInWindow();
    SetEditingMode(8);  // advanced
    command(1400);
    EXPECT_TRUE(presenter_->boxes().empty());

    SetEditingMode(3);  // integration
    command(1400);
    EXPECT_TRUE(presenter_->boxes().empty()) << "no diagram view is active";

    // A child of kind 1 serves as the diagram view the command looks for in the process window.
    HWND diagram = CreateGeneralPurposeChild(innerClientOf(window_), 1);
    ASSERT_TRUE(diagram);
    command(1401);
    EXPECT_FALSE(shown("The workflow export validation"));
    // The quick validation ran and opened its report among the frame's windows.
    bool report = false;
    // The report is a child of the frame's MDI client, not of the process window. It is destroyed
    // in the loop, which is possible because the list of children is a copy.
    for (HWND child : ChildrenOf(MdiClientWindow())) {
        if (TitleOf(child).find("Validation Report") == std::string::npos) continue;
        report = true;
        DestroyWindow(child);
    }
    EXPECT_TRUE(report);
    // The report had become the active child. The process window is activated again, as the next
    // command works on the active one.
    SendMessageA(MdiClientWindow(), WM_MDIACTIVATE, static_cast<WPARAM>(window_), 0);  // the process again

    // An integrator process goes to the integrator check, which lists what it found.
    uint8_t record[records::process_record::size.bytes] = {};
    ASSERT_EQ(ReadOpenProcessRecord(id, record), 0);
    // The diagram kind is a single byte in the process record, changed here directly; 4 sends the
    // same command 1400 to the integrator's rules instead of the general ones.
    record[records::process_record::diagram_kind.offset] = 4;
    ASSERT_EQ(WriteOpenProcessRecord(id, record), 0);
    presenter_->clear();
    command(1400);
    EXPECT_THAT(texts(), testing::ElementsAre("The process \"Order Handling\" does not meet the Krovi workflow rules:\n"
                                              "- The process has no tasks."));
}

TEST_F(FrameCommandActionTest, IntegrationValidations_OutsideModesOneAndSix_DoNothing) {
    savedProcessInWindow();
    // Both commands are tried in the advanced mode first, where they must stay silent. The same
    // command 1444 then answers in the integration mode, so the silence came from the mode.
    for (WORD id : {1444, 1445}) {
        SetEditingMode(8);
        presenter_->clear();
        command(id);
        EXPECT_TRUE(presenter_->boxes().empty()) << id;
    }
    SetEditingMode(3);
    command(1444);
    // An ordinary process without tasks has no task name the System Manager could stumble over.
    EXPECT_THAT(texts(), testing::ElementsAre("There are no errors in the SM formatting for this process."));
}

// A process of the current window with its steps and connectors, for the validations and the
// Tessaway view.
class ProcessFlowTest : public FrameCommandActionTest {
protected:
    // A choice is a step of its own that hangs between a decision and the step it leads to. The
    // application is left at 0 when the step names none.
    struct Step {
        int32_t key;
        const char* name;
        uint8_t kind;  // 1 task, 8 decision, 12 choice
        int32_t application = 0;
    };
    // Source 0 means that the connector comes from the start, target 0 that it leads to the end.
    // Item 0 means that it carries nothing.
    struct Link {
        int32_t source, target;  // 0: the start or the end
        int32_t item = 0;        // the phi use it carries
    };
    // The saved process in its window with the diagram kind (byte 628), steps and connectors; phi
    // uses 1 "Invoice" and 2 "Order form".
    int32_t processWith(uint8_t diagramKind, const std::vector<Step>& steps, const std::vector<Link>& links,
                        const std::string& name = "Order Handling") {
        namespace el = records::element_record;
        namespace cl = records::connector_link_table;
        namespace pu = records::phi_use_record;
        // A test may call this several times; the organisation is made at the first call and each
        // further call adds one more process to it.
        if (!organised_) createOrganisation();
        organised_ = true;
        const int32_t id = newProcess(name);
        EXPECT_EQ(SaveProcess(id, false), 0);
        // The window made last is the active one, so the command that follows in the test works on
        // this process. Tests with several cases destroy it before they make the next.
        window_ = makeProcessWindow(id);
        uint8_t record[records::process_record::size.bytes] = {};
        EXPECT_EQ(ReadOpenProcessRecord(id, record), 0);
        record[records::process_record::diagram_kind.offset] = diagramKind;
        EXPECT_EQ(WriteOpenProcessRecord(id, record), 0);
        for (const Step& s : steps) {
            records::RecordBuffer e(el::size);
            e.set(el::key, s.key);
            e.set(el::name, std::string(s.name));
            e.set(el::kind, s.kind);
            e.set(el::application, s.application);
            EXPECT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, e.data()).status, 0);
        }
        int32_t key = 100;
        // Connector keys run from 101 upwards and so stay clear of the step keys, which are small
        // numbers in these tests.
        for (const Link& l : links) {
            records::RecordBuffer c(cl::size);
            c.set(cl::key, ++key);
            c.set(cl::source, l.source);
            c.set(cl::target, l.target);
            bytes::store_i32(c.data(), 4, l.item);
            EXPECT_EQ(RunRepoRequest(repo_op::Add, 17, 1, 1, c.data()).status, 0);
        }
        // Both items are stored in each process, whether or not a connector carries them. Their
        // keys 1 and 2 are what a link gives as its item.
        const char* items[] = {"Invoice", "Order form"};
        for (int32_t i = 0; i < 2; ++i) {
            records::RecordBuffer u(pu::size);
            u.set(pu::key, i + 1);
            u.set(pu::name, std::string(items[i]));
            EXPECT_EQ(RunRepoRequest(repo_op::Add, 16, 1, 1, u.data()).status, 0);
        }
        // Last of all, so that the caller sees no box from the preparation.
        presenter_->clear();
        return id;
    }
    bool organised_ = false;
};

TEST_F(ProcessFlowTest, SystemManagerValidation_ListsWhatTheProcessLacks) {
    // The findings follow from the links. With 1 to 3 and 2 to 3, tasks 1 and 2 have nothing
    // before them and make two starts. With 1 to 2 and 2 to 1, no task is without a predecessor or
    // a successor, so both the start and the end are missing. The order of the findings counts, as
    // the whole text is compared.
    struct Case {
        const char* name;
        uint8_t diagramKind;
        std::vector<Step> steps;
        std::vector<Link> links;
        std::vector<std::string> findings;  // none: the frame's "no errors" box
    };
    // A System Manager process (kind 3) is checked whole; another only for its task names.
    const Case cases[] = {
        {"two tasks in a row", 3, {{1, "Receive", 1, 7}, {2, "Ship", 1}}, {{1, 2}}, {}},
        {"unnamed and twice named",
         3,
         {{1, "Receive", 1, 7}, {2, "", 1}, {3, "Receive", 1}},
         {{1, 2}, {2, 3}},
         {"The task 2 has no name.", "More than one task is named \"Receive\"."}},
        {"two starts", 3, {{1, "A", 1, 7}, {2, "B", 1, 7}, {3, "C", 1}}, {{1, 3}, {2, 3}},
         {"The process has more than one starting task: \"A\", \"B\"."}},
        {"a loop", 3, {{1, "A", 1, 7}, {2, "B", 1}}, {{1, 2}, {2, 1}},
         {"The process has no starting task: every step follows another.",
          "The process has no end: every step leads to another."}},
        {"a loop apart", 3, {{1, "A", 1, 7}, {2, "B", 1}, {3, "C", 1}, {4, "D", 1}}, {{1, 2}, {3, 4}, {4, 3}},
         {"\"C\" cannot be reached from the starting task \"A\".", "\"D\" cannot be reached from the starting task \"A\"."}},
        {"no tasks", 3, {}, {}, {"The process has no tasks."}},
        {"a System Manager process without its application", 3, {{1, "Receive", 1}, {2, "Ship", 1}}, {{1, 2}},
         {"The starting task \"Receive\" names no application of the System Manager."}},
        {"a System Manager process with another application", 3, {{1, "Receive", 1, 8}, {2, "Ship", 1}}, {{1, 2}},
         {"The starting task \"Receive\" names no application of the System Manager."}},
        {"an ordinary process: its names only", 0, {{1, "A", 1}, {2, "", 1}, {3, "A", 1}}, {},
         {"The task 2 has no name.", "More than one task is named \"A\"."}},
        {"an ordinary process without tasks", 0, {}, {}, {}},
    };
    // Applications 7 and 8; 7 has the collaboration attachment that makes it the System Manager's.
    createOrganisation();
    // The organisation already exists, made above for the applications; without this mark the
    // first call of processWith would create another one.
    organised_ = true;
    for (int32_t key : {7, 8}) {
        records::RecordBuffer application(records::resource_table::size);
        application.set(records::resource_table::key, key);
        application.set(records::resource_table::kind, uint8_t{3});
        ASSERT_EQ(addOrgRecord(3, application.bytes()), 0);
    }
    // The attachment names application 7 as its owner and application 8 has none. That is the one
    // difference between them, so the case with application 8 shows that naming just any
    // application is not enough.
    records::RecordBuffer attachment(records::attachment_table::size);
    attachment.set(records::attachment_table::key, 1);
    attachment.set(records::attachment_table::kind, uint8_t{5});
    attachment.set(records::attachment_table::owner, 7);
    ASSERT_EQ(addOrgRecord(44, attachment.bytes()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name becomes the process's name, which the expected heading then repeats.
        processWith(c.diagramKind, c.steps, c.links, c.name);
        SetEditingMode(3);
        command(1444);
        if (c.findings.empty()) {
            EXPECT_THAT(texts(), testing::ElementsAre("There are no errors in the SM formatting for this process."));
        } else {
            std::string expected = std::string("The process \"") + c.name + "\" does not meet the System Manager's rules:";
            for (const std::string& f : c.findings) expected += "\n- " + f;
            EXPECT_THAT(texts(), testing::ElementsAre(expected));
        }
        // The next case makes its own window; this one goes, so that windows of finished cases do
        // not pile up in the frame.
        DestroyWindow(window_);
    }
}


TEST_F(ProcessFlowTest, KroviValidations_TheStartingTasksProgramAndForFormattingTheTaskNames) {
    struct Case {
        int32_t application;
        const char* firstName;
        WORD command;
        std::vector<std::string> texts;
    };
    // The same process is checked by two commands. 1400 looks for the starting task's program
    // alone; 1445 also looks at the names, where the blank in "Ship order" is a finding and
    // "Ship_order" passes.
    const Case cases[] = {
        {0, "Ship order", 1400,
         {"The process \"Order Handling\" does not meet the Krovi workflow rules:\n"
          "- The starting task \"Ship order\" names no program."}},
        {0, "Ship order", 1445,
         {"The process \"Order Handling\" does not meet the Krovi formatting rules:\n"
          "- The starting task \"Ship order\" names no program.\n"
          "- The task name \"Ship order\" holds more than letters, digits and \"_\", or starts with a digit."}},
        {7, "Ship_order", 1445, {"There are no errors in the Krovi formatting for this process."}},
        {7, "Ship_order", 1400, {"There are no Drenn Workflow errors in this Krovi process."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        processWith(4, {{1, c.firstName, 1, c.application}, {2, "Bill", 1}}, {{1, 2}});
        SetEditingMode(3);
        // Command 1400 needs a diagram view in the process window and does nothing without one;
        // 1445 does not ask for it.
        if (c.command == 1400) {
            ASSERT_TRUE(CreateGeneralPurposeChild(innerClientOf(window_), 1));
        }
        command(c.command);
        EXPECT_EQ(texts(), c.texts);
        DestroyWindow(window_);
    }
}

// A process the host cannot open (here one the organisation does not hold) gives the one finding
// that says so, in each validation: nothing of its starts, its ends or its names, never read.
TEST_F(ProcessFlowTest, AProcessThatCannotBeOpened_IsItsValidationsOneFinding) {
    // A valid process is open and current at the same time, so the test would notice a check that
    // fell back to the current process instead of the id it was given.
    processWith(3, {{1, "A", 1}, {2, "B", 1}}, {{1, 2}});
    const int32_t missing = 9999;
    struct Case {
        const char* what;
        std::function<int32_t()> validate;
        const char* rules;
    };
    // The validations are called directly and not by a command, because a command takes the
    // process from the active window and could not name a missing one.
    const Case cases[] = {
        {"System Manager", [&] { return ValidateJyProcessC(missing, CommandHost(), 1); }, "System Manager's rules"},
        {"Krovi workflow", [&] { return ValidateKroviProcessC(missing, CommandHost(), 1, 0); }, "Krovi workflow rules"},
        {"Krovi formatting", [&] { return ValidateKroviProcessC(missing, CommandHost(), 1, 1); }, "Krovi formatting rules"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        EXPECT_EQ(c.validate(), 1);
        // The name between the quotes is empty, since it would have come from the record that
        // could not be read.
        EXPECT_THAT(texts(), testing::ElementsAre(std::string("The process \"\" does not meet the ") + c.rules +
                                                  ":\n- The process could not be opened."));
    }
}

// A silent check keeps what it found for the message the export shows after it.
TEST_F(ProcessFlowTest, SilentValidation_ItsFindingsInTheMessageThatFollows) {
    // The two links form a loop, which gives two findings, so the message below has to keep both
    // and their order.
    const int32_t id = processWith(3, {{1, "A", 1}, {2, "B", 1}}, {{1, 2}, {2, 1}});
    // The last argument 0 makes the check silent: it returns 1 for a process that fails and shows
    // no box. What it found waits for the next call.
    EXPECT_EQ(ValidateJyProcessC(id, CommandHost(), 0), 1);
    EXPECT_TRUE(presenter_->boxes().empty());
    // Has to follow the silent check directly: the process name is passed in, but the findings
    // listed under it are those the last check left behind.
    MsgValidationError(20, "Order Handling", CommandHost());
    EXPECT_THAT(texts(), testing::ElementsAre(
                             "The System Manager process \"Order Handling\" was not validated for the System Manager, so "
                             "it cannot be exported.\n"
                             "- The process has no starting task: every step follows another.\n"
                             "- The process has no end: every step leads to another."));
}

// The Tessaway view lists the steps as the flow reaches them, where each leads (a decision by its
// choices) and the phis its connectors carry.
TEST_F(ProcessFlowTest, TessawayView_TheStepsInFlowOrderWhereEachLeadsAndWhatItHandsOn) {
    // Review is stored first and has the highest key among the tasks, yet it must come out fourth,
    // after the decision that leads to it. That way neither the order of storing nor the order of
    // the keys can give the expected list by chance.
    processWith(0,
                {{5, "Review", 1}, {1, "Scan", 1}, {3, "Amount?", 8}, {2, "Approve", 1}, {11, "High", 12}, {12, "Low", 12}},
                {{1, 2, 1}, {2, 3, 2}, {3, 11}, {3, 12}, {11, 5, 1}, {12, 0}, {5, 0}});
    ExportCurrentProcessTo(3, 0);
    EXPECT_TRUE(presenter_->boxes().empty()) << testing::PrintToString(texts());
    HWND view = 0;
    for (HWND w : ChildrenOf(innerClientOf(window_)))
        if (TitleOf(w) == "Tessaway View") view = w;
    ASSERT_TRUE(view);
    HWND list = GetWindow(view, GW_CHILD);
    ASSERT_TRUE(list);
    EXPECT_EQ(ViewContentWindow(view), list) << "the view fills its child";
    // Reads one cell through the list control's own message, with the column given as the
    // sub-item. Texts longer than the 256-byte buffer would be cut, far above those used here.
    auto cell = [list](int row, int column) {
        char text[256] = "";
        LVITEMA item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        return std::string(text);
    };
    std::vector<std::vector<std::string>> rows;
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int r = 0; r < count; ++r) rows.push_back({cell(r, 0), cell(r, 1), cell(r, 2), cell(r, 3), cell(r, 4)});
    // The two choices have no rows of their own. They appear in the decision's target as "High:
    // Review, Low: (end)", and the Invoice in that row comes from the connector that leaves the
    // choice High.
    const std::vector<std::vector<std::string>> expected = {
        {"1", "Scan", "Task", "Approve", "Invoice"},
        {"2", "Approve", "Task", "Amount?", "Order form"},
        {"3", "Amount?", "Decision", "High: Review, Low: (end)", "Invoice"},
        {"4", "Review", "Task", "(end)", ""},
    };
    EXPECT_EQ(rows, expected);
}

// ---- Data import: the units' procedure records ----

TEST_F(FrameCommandActionTest, ImportData_AddsTheMissingUnitRecordsOnce) {
    namespace unit = records::org_unit_table;
    namespace procedure = records::procedure_table;
    createOrganisation();
    // Audit has kind 2 and is to get a procedure record; Sales keeps kind 0 from the empty record
    // and is to get none.
    records::RecordBuffer audit(unit::size), sales(unit::size);
    audit.set(unit::key, 41);
    audit.set(unit::name, "Audit");
    audit.set(unit::kind, 2);
    sales.set(unit::key, 42);
    sales.set(unit::name, "Sales");
    ASSERT_EQ(addOrgRecord(2, audit.bytes()), 0);
    ASSERT_EQ(addOrgRecord(2, sales.bytes()), 0);

    // Finds the procedure records of a unit through the index by unit, with the table locked
    // around the search. Gives their number and the name of the first; when the search fails the
    // answer is 0 and an empty name. The block of a successful search is the caller's and is freed
    // here.
    auto recordsOf = [](int32_t unitKey) {
        const int32_t lock = LockRepoTable(78, procedure::unit_index);
        const RepoReply r = RunRepoRequest(repo_op::FindAll, 78, 0, procedure::unit_index, &unitKey);
        std::string name;
        if (r.status == 0 && r.block) {
            const auto* p = static_cast<const uint8_t*>(GlobalLock(r.block));
            name = records::RecordView(p, procedure::size).get(procedure::name);
            EXPECT_EQ(records::RecordView(p, procedure::size).get(procedure::kind), 2);
            GlobalUnlock(r.block);
            GlobalFree(r.block);
        }
        ReleaseRepoTable(lock, 78, procedure::unit_index);
        return std::make_pair(r.status == 0 ? r.count : 0, name);
    };
    command(112);
    EXPECT_EQ(recordsOf(41), std::make_pair(1, std::string("Audit")));
    EXPECT_EQ(recordsOf(42).first, 0) << "a unit of kind 0 has none";
    // The unit now has its record from the first import. A second import that did not look for it
    // would bring the count to 2.
    command(112);
    EXPECT_EQ(recordsOf(41).first, 1) << "the second import adds nothing";
}

// ---- Organisation chart ----

TEST_F(FrameCommandActionTest, OrgChart_TwoCommands_OneChartWindowRebuilt) {
    createSmallOrganisation();
    presenter_->clear();
    command(1360);
    command(1360);
    int charts = 0;
    HWND chart = 0;
    // Counts the open views of kind 20 after the command was given twice; a second chart would
    // show as 2. The handle kept is used below to look inside the window.
    for (int32_t i = 0; i < OpenViewCount(); ++i)
        if (ViewWindowKind(OpenViewAt(i)) == 20) {
            ++charts;
            chart = OpenViewAt(i);
        }
    EXPECT_EQ(charts, 1) << testing::PrintToString(texts());
    ASSERT_TRUE(chart);
    HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(chart, 0));
    const auto* r = static_cast<const uint8_t*>(GlobalLock(record));
    // The display's window is kept at offset 5 of the view record, whose handle lies in the window
    // data. It must be alive and belong to this chart, since the second command rebuilt the
    // contents.
    const HWND display = static_cast<HWND>(bytes::load_u32(r, 5));
    GlobalUnlock(record);
    EXPECT_TRUE(IsWindow(display));
    EXPECT_EQ(GetParent(display), chart);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(FrameCommandActionTest, ProcessHierarchy_ShowsEveryProcessUnderItsCaller) {
    // Both processes of this organisation are closed. The tree has to open each to read what it
    // calls, and the last check proves that it closes them again.
    const SmallOrganisation org = createSmallOrganisation();
    presenter_->clear();
    command(1361);
    command(1361);
    int trees = 0;
    for (int32_t i = 0; i < OpenViewCount(); ++i)
        if (ViewWindowKind(OpenViewAt(i)) == 21) ++trees;
    EXPECT_EQ(trees, 1);
    CTreeDisplay* d = CurrentTreeDisplay("Process tree");
    ASSERT_NE(d, nullptr);
    std::vector<int32_t> rows;
    for (const CTreeDisplay::TreeRow& r : d->rows) rows.push_back(r.id);
    // Two rows for two processes: the order is the tree's, and no process may be listed twice.
    EXPECT_EQ(rows, (std::vector<int32_t>{org.processes[0].id, org.processes[1].id}));
    EXPECT_EQ(d->NodeText(org.processes[0].id), "Order Handling");
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(FindProcessSlot(org.processes[0].id), -1) << "closed processes are closed again";
}

// ---- Launchers that hand over to each other ----

TEST_F(FrameCommandActionTest, GoalAndProcedureSheets_HandTheOthersKindOver) {
    int32_t value = 0;
    // Set to a known value other than 0, so the check after the sheet can tell a restored style
    // from one that was reset.
    OrgValues().dateStyle = 2;
    ShowGoalSheet(frame_, 3, 0, &value);
    // The procedure sheet, which without an organisation cannot lock its tables.
    EXPECT_TRUE(shown("Data Server Error No: 1"));
    EXPECT_EQ(OrgValues().dateStyle, 2) << "the date style comes back after the procedure sheet";
    presenter_->clear();
    // Functions go to the policies dialog, which without an organisation cannot lock its tables.
    ShowProcedureSheet(frame_, 2, 0, &value);
    EXPECT_TRUE(shown("Data Server Error No: 1"));
    presenter_->clear();
    // An object type that is not shown here gives 3 as its answer, and no box.
    EXPECT_EQ(ShowOrgObjectByType(5, frame_), 3);
    EXPECT_TRUE(presenter_->boxes().empty());
}

// Code 20 is the procedure-object delete: without an organisation it has nothing to delete and
// shows nothing. Code 43 runs the event filters on the caller's two notes blocks.
TEST_F(FrameCommandActionTest, ObjectQueryWithoutOwner_EventNotesWithTheirBlocks) {
    EXPECT_EQ(ShowObjectQueryDialog(7), 0);
    EXPECT_TRUE(presenter_->boxes().empty());
    presenter_->clear();
    // GHND gives zeroed blocks, so both notes start empty. They stay the test's property and are
    // freed at its end.
    HGLOBAL first = GlobalAlloc(GHND, 293), second = GlobalAlloc(GHND, 293);
    HWND owner = 0;
    bool listShown = false;
    presenter_->onDialog("EVENTNOTES", [&](HWND dialog) {
        owner = GetParent(dialog);
        // Its event list cannot lock the events without an organisation: it says so and ends at open.
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(8241, 0), 0);
        EndDialog(dialog, 0);
    });
    // Registered although the list should not appear: if it did, the handler would note it and
    // close it, and the test would fail at the check below instead of waiting.
    presenter_->onDialog("EVENTLIST", [&](HWND dialog) {
        listShown = true;
        EndDialog(dialog, 0);
    });
    // The two blocks travel as handles in pointer parameters; they are not addresses and must not
    // be read through as such.
    EXPECT_EQ(ShowEventNotesDialog(frame_, reinterpret_cast<void*>(static_cast<uintptr_t>(first)),
                                   reinterpret_cast<void*>(static_cast<uintptr_t>(second)), 1),
              0);
    EXPECT_EQ(texts().size(), 1u);
    EXPECT_TRUE(shown("Data Server Error No: 1"));
    EXPECT_FALSE(listShown) << "the events list ends at open, before it is shown";
    EXPECT_EQ(owner, frame_);
    GlobalFree(first);
    GlobalFree(second);
}

// ---- Select Processes ----

TEST_F(FrameCommandActionTest, SelectProcesses_NothingChosenStaysOpen_ChosenIdsReturned) {
    const SmallOrganisation org = createSmallOrganisation();
    ASSERT_EQ(org.processes.size(), 2u);
    presenter_->clear();
    std::vector<std::string> lines;
    // Both start as true, so a false at the end proves that the handler ran and found the controls
    // hidden.
    bool labelShown = true, checkShown = true;
    presenter_->onDialog("PATSELECT", [&](HWND dialog) {
        HWND list = GetDlgItem(dialog, 401);
        const auto n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char line[300] = {};
            SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line));
            lines.push_back(line);
        }
        labelShown = IsWindowVisible(GetDlgItem(dialog, 286));
        checkShown = IsWindowVisible(GetDlgItem(dialog, 1038));
        // Pressing OK with nothing selected must leave the dialog open, which makes it possible to
        // go on in the same handler with the other buttons.
        SendMessage(dialog, WM_COMMAND, IDOK, 0);  // nothing chosen: message 30, the dialog stays
        EXPECT_TRUE(IsWindow(dialog));
        SendMessage(dialog, WM_COMMAND, 123, 0);  // select all
        EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 2);
        SendMessage(dialog, WM_COMMAND, 124, 0);  // deselect all
        EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 0);
        // Selects the second line after everything was deselected, so exactly one id may come
        // back, and it must be that of the second process.
        SendMessage(list, LB_SETSEL, TRUE, 1);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    HGLOBAL chosen = 0;
    int32_t count = -1;
    EXPECT_EQ(SelectProcessesDialog(frame_, &chosen, &count), 1);
    // A line is the letter P, a tab and the process name.
    EXPECT_EQ(lines, (std::vector<std::string>{"P\t" + org.processes[0].name, "P\t" + org.processes[1].name}));
    EXPECT_FALSE(labelShown);
    EXPECT_FALSE(checkShown);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Nothing is selected. Select at least one item in the list.");
    // The count and the handle are checked before the block is read, as its length is given by the
    // count alone.
    ASSERT_EQ(count, 1);
    ASSERT_NE(chosen, static_cast<HGLOBAL>(0));
    const auto* ids = static_cast<const uint8_t*>(GlobalLock(chosen));
    EXPECT_EQ(bytes::load_i32(ids, 0), org.processes[1].id);
    GlobalUnlock(chosen);
    GlobalFree(chosen);

    // Cancel: nothing goes back.
    presenter_->onDialog("PATSELECT", [](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    // Set back to 0 because the old handle has been freed; a value left over would look like a
    // result of the cancelled dialog. The count still holds 1 from before, so finding 0 shows that
    // Cancel writes it.
    chosen = 0;
    EXPECT_EQ(SelectProcessesDialog(frame_, &chosen, &count), 0);
    EXPECT_EQ(chosen, static_cast<HGLOBAL>(0));
    EXPECT_EQ(count, 0);
}

TEST_F(FrameCommandActionTest, SelectProcesses_IdAbove16Bits_ReturnedWhole) {
    createSmallOrganisation();
    namespace pr = records::process_record;
    records::RecordBuffer wide(pr::size);
    // 70007 needs more than 16 bits: cut to 16 it would come back as 70007 - 65536 = 4471.
    wide.set(pr::id, 70007);
    wide.set(pr::process_kind, 3);
    wide.set(pr::name, "Wide");
    ASSERT_EQ(call(repo_op::Add, 45, pr::id_index, wide.data(), 1).status, 0);
    presenter_->onDialog("PATSELECT", [](HWND dialog) {
        HWND list = GetDlgItem(dialog, 401);
        const auto n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char line[300] = {};
            SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line));
            // Chosen by its text, since the place of the new process in the list is not known
            // here.
            if (std::string(line) == "P\tWide") SendMessage(list, LB_SETSEL, TRUE, i);
        }
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    HGLOBAL chosen = 0;
    int32_t count = -1;
    ASSERT_EQ(SelectProcessesDialog(frame_, &chosen, &count), 1);
    ASSERT_EQ(count, 1);
    const auto* ids = static_cast<const uint8_t*>(GlobalLock(chosen));
    EXPECT_EQ(bytes::load_i32(ids, 0), 70007);
    GlobalUnlock(chosen);
    GlobalFree(chosen);
}

}  // namespace

namespace {

// Export Data (111) writes the active table as it shows it to the file the user names: tab-delimited
// text or a workbook, as the save dialog's type says. The table: the currencies view of a new
// organisation, with a second currency.
class ExportDataTest : public FrameCommandActionTest {
protected:
    // The order matters: the path must be set before the view tables are loaded from it, and the
    // second currency must be stored before command 21003 opens the table that is to show it.
    void SetUp() override {
        FrameCommandActionTest::SetUp();
        createOrganisation();
        const std::string copy = orgFile("viewfils.dat");
        // Works on a copy in the organisation's folder, so the file beside the test program stays
        // as it is for other tests.
        ASSERT_TRUE(CopyFileA(BesideTestProgram("viewfils.dat").c_str(), copy.c_str(), FALSE));
        SetViewFilePath(copy);
        ASSERT_EQ(LoadViewTables(), 0);
        InstallTableWindows();
        namespace cur = records::currency_record;
        records::RecordBuffer euro(cur::size);
        euro.set(cur::key, 2);
        euro.set(cur::name, std::string("Euro"));
        euro.set(cur::sign, std::string("EUR"));
        euro.set(cur::exchange_rate, 0.5f);
        ASSERT_EQ(addOrgRecord(5, euro.bytes()), 0);
        command(21003);
        ASSERT_TRUE(ActiveTableWindow());
        // What was shown while the table opened does not belong to the export and is dropped.
        presenter_->clear();
    }
    // Opened as binary, so that the line ends are compared exactly as they were written. A file
    // that does not exist gives an empty string.
    static std::string contents(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
};

TEST_F(ExportDataTest, AsText_TheHeadingsAndRowsTabDelimited_InTheFileNamed) {
    const std::string path = orgFile("currencies.txt");
    // The second value is the file type chosen in the save dialog: 0 for text here, 1 for a
    // workbook in the next test.
    presenter_->answerFile(path, 0);
    command(111);
    ASSERT_EQ(presenter_->fileRequests().size(), 1u);
    EXPECT_TRUE(presenter_->fileRequests()[0].save);
    // The text holds the figures as the table shows them: the stored rate 0.5 is written as 0.50.
    // Each row, the last included, ends in CR LF.
    EXPECT_EQ(contents(path), "Number\tCurrency\tSign\tExchange Rate\r\n"
                              "1\tUS Dollar(United States) - English\t$\t1.00\r\n"
                              "2\tEuro\tEUR\t0.50\r\n");
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0], "File Exported to  " + path);  // the file as the user knows it
}

TEST_F(ExportDataTest, AsWorkbook_TitlesAsTextsAndFiguresAsNumbers) {
    const std::string path = orgFile("currencies.xlsx");
    presenter_->answerFile(path, 1);
    command(111);
    Workbook book;
    ASSERT_EQ(book.read(path), 0);
    // The heading takes row 1, so the two currencies end in row 3; the four columns are those of
    // the text export.
    EXPECT_EQ(book.lastRow(), 3);
    EXPECT_EQ(book.lastColumn(), 4);
    EXPECT_EQ(book.text(1, 2), "Currency");
    EXPECT_EQ(book.text(3, 2), "Euro");
    // Read as a number, which the text 0.50 would not be. 0.5 has an exact binary form, so the
    // plain comparison holds.
    EXPECT_EQ(book.number(3, 4), 0.5);
}

TEST_F(ExportDataTest, Cancelled_WritesNothingAndSaysNothing) {
    // The dialog is still asked for once; it is the answer that stops the export, after the
    // settings block and the table's texts have been made.
    presenter_->cancelFile();
    const size_t live = GlobalLiveCount();
    command(111);
    EXPECT_EQ(presenter_->fileRequests().size(), 1u);
    EXPECT_TRUE(presenter_->boxes().empty()) << testing::PrintToString(texts());
    EXPECT_EQ(GlobalLiveCount(), live) << "the settings block and the table's texts are freed";
}

}  // namespace

namespace {

// Appends every window below the parent, each one ahead of its own children and siblings in
// z-order. The tests compare the tips in exactly this order. The list is added to and not cleared.
void AddDescendants(HWND parent, std::vector<HWND>& out) {
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        out.push_back(w);
        AddDescendants(w, out);
    }
}

// Every button of the workflow view's tool bar has a tip: the hover box shows the button's name from
// the catalogue (the hierarchy and the integration-server buttons showed an empty box). The write
// button says what it does (it showed the simulation view's "Case Table").
TEST_F(FrameCommandActionTest, WorkflowView_EveryToolButtonHasItsTip) {
    savedProcessInWindow();
    // The tips are read through the help bar, so it has to exist before the first one is shown.
    CreateHelpBar(MainFrameWindow());
    ASSERT_TRUE(HelpBarWindow());
    HWND inner = innerClientOf(window_);
    ExportCurrentProcessTo(12, 0);
    std::vector<HWND> windows;
    AddDescendants(inner, windows);
    std::vector<std::string> tips;
    for (HWND w : windows) {
        const int32_t id = FindHoverTip(w);
        // A window without a tip has the id 0, as the view and the tool bar themselves may, and is
        // passed over.
        if (id == 0) continue;
        // Shown and read back one after the other, because the bar holds one text at a time. A
        // button whose text is missing would leave an empty entry in the list and fail the
        // comparison.
        ShowHelpBarText(id);
        tips.push_back(HelpBarText());
    }
    EXPECT_EQ(tips, (std::vector<std::string>{"Selection", "Zoom Out", "Zoom In", "Process Hierarchy", "Print",
                                              "Write KVL File", "Export to Integration Server", "Exit"}));
}

// The routing-script view's generate button says what it does (it showed the simulation view's
// "Case Table").
TEST_F(FrameCommandActionTest, StationView_EveryToolButtonHasItsTip) {
    savedProcessInWindow();
    CreateHelpBar(MainFrameWindow());
    ASSERT_TRUE(HelpBarWindow());
    HWND inner = innerClientOf(window_);
    // Target 1 makes the view with the routing script. Its tool bar has fewer buttons, and the
    // full list is compared so that a missing tip shows as well as a wrong one.
    ExportCurrentProcessTo(1, 0);
    std::vector<HWND> windows;
    AddDescendants(inner, windows);
    std::vector<std::string> tips;
    for (HWND w : windows) {
        const int32_t id = FindHoverTip(w);
        if (id == 0) continue;
        ShowHelpBarText(id);
        tips.push_back(HelpBarText());
    }
    EXPECT_EQ(tips, (std::vector<std::string>{"Selection", "Zoom Out", "Zoom In", "Write Routing Script", "Exit"}));
}

}  // namespace
