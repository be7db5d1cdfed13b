// The frame's window procedure: closing with and without an organisation, the end of the session,
// the autosave clock, the hover-tip table, and the commands the frame runs itself.
#include "app/frame/tests/frame_fixture.h"

#include "app/base/frame_messages.h"
#include "app/base/frame_state.h"
#include "app/base/help_bar.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_slots.h"
#include "app/documents/view_tables.h"
#include "app/frame/about_box.h"
#include "app/frame/close_organisation.h"
#include "app/frame/frame_autosave.h"
#include "app/frame/hover_tips.h"
#include "app/frame/organisation_commands.h"
#include "app/orgdialogs/chart_format_options.h"
#include "app/orgdialogs/draw_option_sets.h"
#include "app/orgdialogs/option_sets.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/repo_state.h"
#include "platform/testing/beside_program.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/mdi.h"
#include "platform/win32/menu.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

int g_autosaves = 0;
void CountAutosave() { ++g_autosaves; }

// A stand-in process window: on the close request it asks the user, as a process window with
// unsaved changes does, closes itself on Yes or No and answers non-zero on Cancel.
LRESULT StandInProcessProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == frame_msg::CloseRequest) {
        if (MessageBox(hwnd, "Save changes?", "Process", MB_YESNOCANCEL) == IDCANCEL) return 1;
        SendMessage(GetParent(hwnd), WM_MDIDESTROY, hwnd, 0);
        return 0;
    }
    return DefMDIChildProc(hwnd, message, wParam, lParam);
}

class FrameWindowTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        frame_ = makeFrame();
        ASSERT_TRUE(frame_);
        g_autosaves = 0;
        SetAutosaveRunner(CountAutosave);
    }

    // An open organisation with one process shown in a stand-in process window.
    HWND openProcessWindow() {
        createOrganisation();
        int32_t id = newProcess("Order Handling");
        EXPECT_GT(id, 0);
        WNDCLASS wc;
        wc.lpfnWndProc = StandInProcessProc;
        wc.lpszClassName = "StandInProcess";
        RegisterClass(&wc);
        MDICREATESTRUCT create;
        create.szClass = "StandInProcess";
        create.szTitle = "Order Handling";
        create.cx = 200;
        create.cy = 100;
        HWND window = static_cast<HWND>(
            SendMessage(MdiClientWindow(), WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
        EXPECT_TRUE(window);
        ProcessSlots().slots[static_cast<size_t>(FindProcessSlot(id))].window = window;
        return window;
    }

    LONG minutes() const { return GetWindowLong(frame_, 0); }
    void tick() { SendMessage(frame_, WM_TIMER, 1, 0); }

    HWND frame_ = 0;
};

TEST_F(FrameWindowTest, WmClose_NoOrganisation_DestroysTheFrameAtOnce) {
    SendMessage(frame_, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(frame_));
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(FrameWindowTest, WmClose_ProcessWindowCancels_FrameAndOrganisationStay) {
    HWND process = openProcessWindow();
    presenter_->answer(IDCANCEL);
    EXPECT_EQ(SendMessage(frame_, WM_CLOSE, 0, 0), 1);
    EXPECT_TRUE(IsWindow(frame_));
    EXPECT_TRUE(IsWindow(process));
    EXPECT_TRUE(Organisation().open);
}

TEST_F(FrameWindowTest, WmQueryEndSession_ProcessWindowCancels_ReturnsZeroAndKeepsOrganisation) {
    HWND process = openProcessWindow();
    presenter_->answer(IDCANCEL);
    EXPECT_EQ(SendMessage(frame_, WM_QUERYENDSESSION, 0, 0), 0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Save changes?");
    EXPECT_TRUE(Organisation().open);
    EXPECT_TRUE(IsWindow(process));
    EXPECT_TRUE(IsWindow(frame_)) << "the query never destroys the frame";
}

TEST_F(FrameWindowTest, WmQueryEndSession_ProcessWindowAgrees_ClosesOrganisationAndReturnsOne) {
    HWND process = openProcessWindow();
    presenter_->answer(IDNO);
    SetWindowText(frame_, "Sales - Norvik Velmora Kestrelle");
    EXPECT_EQ(SendMessage(frame_, WM_QUERYENDSESSION, 0, 0), 1);
    EXPECT_FALSE(Organisation().open);
    EXPECT_FALSE(IsWindow(process));
    char title[64] = {};
    GetWindowText(frame_, title, sizeof title);
    EXPECT_STREQ(title, "Norvik Velmora Kestrelle");
}

TEST_F(FrameWindowTest, WmQueryEndSession_NoOrganisation_ReturnsOne) {
    EXPECT_EQ(SendMessage(frame_, WM_QUERYENDSESSION, 0, 0), 1);
    EXPECT_TRUE(IsWindow(frame_));
}

TEST_F(FrameWindowTest, AutosaveTick_ByIntervalIdleAndHold_SavesAndCountsAsTheClockSays) {
    createOrganisation();
    struct Case {
        const char* name;
        int32_t interval;
        bool idle;
        bool held;
        int ticks;
        int saves;
        LONG minutes;
    } cases[] = {
        {"interval 0 never saves, counts minutes", 0, false, false, 3, 0, 3},
        {"interval 1 saves at every tick", 1, false, false, 3, 3, 0},
        {"interval 1 while a menu or dialog is idle", 1, true, false, 3, 0, 0},
        {"interval 1 while held", 1, false, true, 2, 0, 0},
        {"interval 3 over five ticks", 3, false, false, 5, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_autosaves = 0;
        SetWindowLong(frame_, 0, 0);
        OrgValues().autosaveMinutes = c.interval;
        SendMessage(frame_, WM_ENABLE, TRUE, 0);            // clears the idle flag
        SendMessage(frame_, frame_msg::ReleaseAutosave, 0, 0);
        if (c.idle) SendMessage(frame_, WM_ENTERIDLE, 0, 0);
        if (c.held) SendMessage(frame_, frame_msg::HoldAutosave, 0, 0);
        for (int i = 0; i < c.ticks; ++i) tick();
        EXPECT_EQ(g_autosaves, c.saves);
        EXPECT_EQ(minutes(), c.minutes);
    }
}

TEST_F(FrameWindowTest, AutosaveTick_HoldLiftedOrMenuItemChosen_SavesAgain) {
    createOrganisation();
    OrgValues().autosaveMinutes = 1;
    SendMessage(frame_, frame_msg::HoldAutosave, 0, 0);
    tick();
    SendMessage(frame_, frame_msg::ReleaseAutosave, 0, 0);
    tick();
    EXPECT_EQ(g_autosaves, 1);
    SendMessage(frame_, WM_ENTERIDLE, 0, 0);
    tick();
    SendMessage(frame_, WM_MENUSELECT, 0, 0);
    tick();
    EXPECT_EQ(g_autosaves, 2);
}

TEST_F(FrameWindowTest, AutosaveTick_NoOrganisation_KeepsTheCountAtZero) {
    OrgValues().autosaveMinutes = 1;
    SetWindowLong(frame_, 0, 7);
    tick();
    tick();
    EXPECT_EQ(minutes(), 0);
    EXPECT_EQ(g_autosaves, 0);
}

TEST_F(FrameWindowTest, HoverTips_ThirtyOneWindows_GrowTheTableToThirtyFive) {
    ASSERT_EQ(HoverTipCapacity(), 30);
    std::vector<HWND> windows;
    for (int i = 0; i < 31; ++i) {
        HWND w = CreateWindow("Static", "", WS_CHILD, 0, 0, 10, 10, frame_, 0, instance(), nullptr);
        windows.push_back(w);
        SendMessage(frame_, frame_msg::AddHoverTip, w, MAKELPARAM(static_cast<WORD>(600 + i), 0x7777));
    }
    EXPECT_EQ(HoverTipCount(), 31);
    EXPECT_EQ(HoverTipCapacity(), 35);
    EXPECT_EQ(FindHoverTip(windows[0]), 600) << "only the low word of the second parameter is the id";
    EXPECT_EQ(FindHoverTip(windows[30]), 630);

    HWND stranger = CreateWindow("Static", "", WS_CHILD, 0, 0, 10, 10, frame_, 0, instance(), nullptr);
    SendMessage(frame_, frame_msg::RemoveHoverTip, stranger, 0);
    EXPECT_EQ(HoverTipCount(), 31) << "removing a window never registered changes nothing";
}

TEST_F(FrameWindowTest, HoverTips_RemoveFirstOfTwo_MovesTheSecondUpAndFirstEntryWins) {
    HWND a = CreateWindow("Static", "", WS_CHILD, 0, 0, 10, 10, frame_, 0, instance(), nullptr);
    HWND b = CreateWindow("Static", "", WS_CHILD, 0, 0, 10, 10, frame_, 0, instance(), nullptr);
    SendMessage(frame_, frame_msg::AddHoverTip, a, 11);
    SendMessage(frame_, frame_msg::AddHoverTip, b, 22);
    SendMessage(frame_, frame_msg::AddHoverTip, b, 33);
    EXPECT_EQ(FindHoverTip(b), 22) << "the first entry that names the window counts";

    EXPECT_EQ(SendMessage(frame_, frame_msg::RemoveHoverTip, a, 0), 0);
    EXPECT_EQ(HoverTipCount(), 2);
    EXPECT_EQ(FindHoverTip(a), 0);
    EXPECT_EQ(FindHoverTip(b), 22);
    SendMessage(frame_, frame_msg::RemoveHoverTip, b, 0);
    EXPECT_EQ(FindHoverTip(b), 33);
}

// A window whose tip is up (or about to come up) leaves the tips when it goes, as a tool button
// does when its bar or view closes: its tip goes with it, and whatever lies under the still mouse
// shows its own tip on the next move, even one of the same text.
TEST_F(FrameWindowTest, HoverTips_AWindowLeavingTheTips_TakesItsShownOrPendingTipAlong) {
    if (!HoverTipWindow()) CreateHelpBar(frame_);
    HWND box = HoverTipWindow();
    ASSERT_TRUE(box);
    ShowWindow(frame_, SW_SHOW);
    auto button = [&] {
        return CreateWindow("Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 26, 20, frame_, 0, instance(), nullptr);
    };
    auto hover = [&](HWND w) { SendMessage(frame_, WM_SETCURSOR, w, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)); };
    auto timerFires = [&] { SendMessage(box, WM_TIMER, kHoverTipTimer, 0); };
    const struct {
        const char* what;
        bool shownBeforeItGoes;
        bool windowDestroyed;
    } cases[] = {
        {"the tip is up and the window goes", true, true},
        {"the tip is up and the window only leaves the tips", true, false},
        {"the tip is still waiting for its timer", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HWND exit = button();
        HWND under = button();
        HWND other = button();
        SendMessage(frame_, frame_msg::AddHoverTip, exit, 512);
        SendMessage(frame_, frame_msg::AddHoverTip, other, 513);
        hover(exit);
        if (c.shownBeforeItGoes) {
            timerFires();
            ASSERT_TRUE(IsWindowVisible(box));
        }
        SendMessage(frame_, frame_msg::RemoveHoverTip, other, 0);
        DestroyWindow(other);
        if (c.shownBeforeItGoes) { EXPECT_TRUE(IsWindowVisible(box)) << "another window leaving keeps the tip"; }

        SendMessage(frame_, frame_msg::RemoveHoverTip, exit, 0);
        if (c.windowDestroyed) DestroyWindow(exit);
        EXPECT_FALSE(IsWindowVisible(box)) << "the tip went with its window";
        EXPECT_FALSE(KillTimer(box, kHoverTipTimer)) << "no timer is left to show it later";

        SendMessage(frame_, frame_msg::AddHoverTip, under, 512);
        hover(under);
        EXPECT_TRUE(KillTimer(box, kHoverTipTimer)) << "the window now under the mouse starts its tip of the same text";
        timerFires();
        EXPECT_TRUE(IsWindowVisible(box));
        SendMessage(frame_, frame_msg::RemoveHoverTip, under, 0);
        DestroyWindow(under);
        if (!c.windowDestroyed) DestroyWindow(exit);
    }
}

// The pointer leaving the tip's window for a place that tells the frame nothing (another program,
// the desktop, a control of the toolkit) takes the tip away at the box's next look, shown or still
// waiting; back over the window, the tip comes again. The tip stayed painted before.
TEST_F(FrameWindowTest, HoverTips_ThePointerLeavingTheWindow_TakesTheTipAway) {
    if (!HoverTipWindow()) CreateHelpBar(frame_);
    HWND box = HoverTipWindow();
    ASSERT_TRUE(box);
    ShowWindow(frame_, SW_SHOW);
    HWND button = CreateWindow("Static", "", WS_CHILD | WS_VISIBLE, 10, 10, 26, 20, frame_, 0, instance(), nullptr);
    SendMessage(frame_, frame_msg::AddHoverTip, button, 512);
    RECT r{};
    GetWindowRect(button, &r);
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "the tip is up" : "the tip is waiting for its timer");
        SetCursorPos(r.left + 5, r.top + 5);
        SendMessage(frame_, WM_SETCURSOR, button, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        if (shown) SendMessage(box, WM_TIMER, kHoverTipTimer, 0);
        SendMessage(box, WM_TIMER, kHoverTipWatchTimer, 0);
        EXPECT_EQ(IsWindowVisible(box) != FALSE, shown) << "still over the window: the tip stays as it was";
        SetCursorPos(r.right + 300, r.bottom + 300);
        SendMessage(box, WM_TIMER, kHoverTipWatchTimer, 0);
        EXPECT_FALSE(IsWindowVisible(box));
        EXPECT_FALSE(KillTimer(box, kHoverTipTimer)) << "no timer is left to show it later";
        EXPECT_FALSE(KillTimer(box, kHoverTipWatchTimer));
        SetCursorPos(r.left + 5, r.top + 5);
        SendMessage(frame_, WM_SETCURSOR, button, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_TRUE(KillTimer(box, kHoverTipTimer)) << "back over the window, its tip comes again";
        SendMessage(frame_, WM_SETCURSOR, frame_, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    }
    SendMessage(frame_, frame_msg::RemoveHoverTip, button, 0);
    DestroyWindow(button);
}

// A menu opening over the tip or a modal dialog disabling the frame takes the tip away: the mouse
// leaves the button for the menu or the dialog, which tell the frame nothing of where it went.
TEST_F(FrameWindowTest, HoverTips_AMenuOpeningOrTheFrameDisabled_HidesTheTip) {
    if (!HoverTipWindow()) CreateHelpBar(frame_);
    HWND box = HoverTipWindow();
    ASSERT_TRUE(box);
    ShowWindow(frame_, SW_SHOW);
    HMENU popup = GetSubMenu(GetMenu(frame_), 0);
    const struct {
        const char* what;
        bool shownBefore;
        std::function<void()> leave;
    } cases[] = {
        {"a menu opens over the shown tip", true, [&] { SendMessage(frame_, WM_INITMENUPOPUP, popup, 0); }},
        {"a menu opens before the tip's timer", false, [&] { SendMessage(frame_, WM_INITMENUPOPUP, popup, 0); }},
        {"a dialog disables the frame", true, [&] { EnableWindow(frame_, FALSE); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HWND button = CreateWindow("Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 26, 20, frame_, 0, instance(), nullptr);
        SendMessage(frame_, frame_msg::AddHoverTip, button, 512);
        SendMessage(frame_, WM_SETCURSOR, button, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        if (c.shownBefore) {
            SendMessage(box, WM_TIMER, kHoverTipTimer, 0);
            ASSERT_TRUE(IsWindowVisible(box));
        }
        c.leave();
        EXPECT_FALSE(IsWindowVisible(box));
        EXPECT_FALSE(KillTimer(box, kHoverTipTimer)) << "no timer is left to show it later";
        EnableWindow(frame_, TRUE);
        SendMessage(frame_, WM_SETCURSOR, button, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_TRUE(KillTimer(box, kHoverTipTimer)) << "back on the button, its tip comes again";
        SendMessage(frame_, frame_msg::RemoveHoverTip, button, 0);
        DestroyWindow(button);
    }
}

TEST_F(FrameWindowTest, Command904_ShowsAboutBoxWithBuildNumber) {
    std::string build;
    presenter_->onDialog(kAboutBoxTemplate, [&](HWND d) {
        char text[16] = {};
        GetDlgItemText(d, kBuildNumberControl, text, sizeof text);
        build = text;
        SendMessage(d, WM_COMMAND, IDOK, 0);
    });
    SendMessage(frame_, WM_COMMAND, 904, 0);
    EXPECT_THAT(presenter_->dialogsShown(), testing::ElementsAre(kAboutBoxTemplate));
    EXPECT_EQ(build, std::to_string(kReleaseNumber));
}

TEST_F(FrameWindowTest, Command1000_ShowsHelloBox) {
    INT_PTR result = 0;
    presenter_->onDialog(kHelloTemplate, [&](HWND d) {
        char caption[16] = {};
        GetWindowText(d, caption, sizeof caption);
        EXPECT_STREQ(caption, "Hello");
        SendMessage(d, WM_COMMAND, IDCANCEL, 0);
    });
    SendMessage(frame_, WM_COMMAND, 1000, 0);
    EXPECT_THAT(presenter_->dialogsShown(), testing::ElementsAre(kHelloTemplate));
    (void)result;
}

TEST_F(FrameWindowTest, AboutBox_OkAndCancelEndWithOne) {
    for (int button : {IDOK, IDCANCEL}) {
        presenter_->onDialog(kAboutBoxTemplate, [&](HWND d) { SendMessage(d, WM_COMMAND, button, 0); });
        EXPECT_EQ(ShowAboutBox(frame_), 1);
    }
}

TEST_F(FrameWindowTest, Command110_ClosesLikeTheCloseBox) {
    EXPECT_EQ(SendMessage(frame_, WM_COMMAND, 110, 0), 1);
    EXPECT_FALSE(IsWindow(frame_));
}

// ---- New and Open Organisation ----

std::vector<int32_t> g_requests;
std::vector<std::pair<int32_t, int32_t>> g_processCommands;
int32_t g_fileAnswer = 0;
std::string g_orgFolder;

int32_t RecordFileCommand(int32_t request) {
    g_requests.push_back(request);
    if (g_fileAnswer == 1 && CreateOrganization(g_orgFolder, "NEW.ORG") != 0) return 0;
    return g_fileAnswer;
}
int32_t RecordProcessCommand(HWND, int32_t command, int32_t mode) {
    g_processCommands.emplace_back(command, mode);
    return 0;
}

class OrganisationCommandTest : public FrameWindowTest {
protected:
    void SetUp() override {
        FrameWindowTest::SetUp();
        g_requests.clear();
        g_processCommands.clear();
        g_fileAnswer = 0;
        g_orgFolder = orgFolder();
        OrganisationCommandHooks hooks;
        hooks.organizationFileCommand = RecordFileCommand;
        hooks.processFileCommand = RecordProcessCommand;
        SetOrganisationCommandHooks(hooks);
    }
};

TEST_F(OrganisationCommandTest, NewAndOpen_ByNotificationCode_PassTheirRequests) {
    struct Case {
        WORD command;
        WORD code;
        int32_t request;
    } cases[] = {{102, 1, 101}, {102, 0, 1}, {101, 1, 201}, {101, 0, 0}};
    for (const Case& c : cases) {
        g_requests.clear();
        SendMessage(frame_, WM_COMMAND, MAKEWPARAM(c.command, c.code), 0);
        EXPECT_THAT(g_requests, testing::ElementsAre(c.request)) << c.command << "/" << c.code;
    }
    EXPECT_TRUE(g_processCommands.empty()) << "nothing was opened";
    EXPECT_FALSE(Organisation().open);
}

TEST_F(OrganisationCommandTest, New_FileCommandSucceeds_OpensTablesAndStartsANewProcess) {
    g_fileAnswer = 1;
    SendMessage(frame_, WM_COMMAND, MAKEWPARAM(101, 1), 0);
    EXPECT_TRUE(Organisation().open);
    EXPECT_THAT(g_processCommands, testing::ElementsAre(std::make_pair(0, 0)));
}

TEST_F(OrganisationCommandTest, Open_WhileOrganisationOpenAndProcessRefuses_ChangesNothing) {
    openProcessWindow();
    presenter_->answer(IDCANCEL);
    SendMessage(frame_, WM_COMMAND, MAKEWPARAM(102, 0), 0);
    EXPECT_TRUE(g_requests.empty()) << "the refused close ends the command";
    EXPECT_TRUE(Organisation().open);
}

// The program loads the view tables at start-up, before any organisation is open; the option sets
// of the organisation file must still be there when its first diagram and Gantt chart open. The view
// file is a copy, as the sets' fonts are written back into it.
TEST_F(OrganisationCommandTest, New_AfterStartupViewTables_DiagramAndGanttChartFindSetOne) {
    const std::string views = orgFolder() + "viewfils.dat";
    std::filesystem::copy_file(BesideTestProgram("viewfils.dat"), views);
    SetViewFilePath(views);
    ASSERT_EQ(LoadViewTables(), 0);
    EXPECT_FALSE(FindRepoTable(53)->loaded()) << "no organisation is open yet";

    g_fileAnswer = 1;
    SendMessage(frame_, WM_COMMAND, MAKEWPARAM(101, 1), 0);
    ASSERT_TRUE(Organisation().open);
    ASSERT_GT(newProcess("Order Handling"), 0);

    auto setNamed = [](int32_t kind, const char* name) {
        for (const OptionSetEntry& e : OptionSetEntries(kind))
            if (e.name == name) return e.set;
        return 0;
    };
    // What a diagram window and a Gantt chart do as they open, before anything lists the sets.
    ApplyDrawOptionsToDiagram();
    LoadGanttBarOptions(0);
    LoadTimeScaleOptions(0);
    EXPECT_EQ(setNamed(4, "Default"), 1);
    EXPECT_EQ(setNamed(2, "default"), 1);
    EXPECT_EQ(setNamed(3, "default"), 1);

    CloseOrganisation();
    EXPECT_FALSE(FindRepoTable(53)->loaded()) << "closed with the organisation";
    CloseViewTables();
    SetViewFilePath("");
}

}  // namespace
