// The simulation view in an MDI child as the host makes it (a child whose window long 0 holds the
// 74-byte view window record), driven offscreen: what _Create_SIM builds and where it writes its
// kit window, the three tool bars, the layout of the pane and a lower table window, the messages
// the child passes on, the commands of the process bar, and what each window keeps of its own.
#include "sim_wave_fixture.h"

#include "libs/simulation/simulation.h"
#include "libs/simulation/sim_process.h"
#include "libs/simulation/sim_run.h"
#include "libs/simulation/sim_library_state.h"
#include "libs/simulation/sim_link.h"
#include "libs/simulation/sim_space_window.h"

#include "libs/simtables/sim_tables_state.h"
#include "libs/singletable/single_table_window.h"
#include "shared/sheetgrid/sheet_grid.h"
#include "libs/tests/recording_host.h"

#include "platform/testing/scripted_presenter.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/gdi.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/menu.h"
#include "platform/win32/messages.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/kit_layout_file.h"
#include "shared/diagramkit/kit_toolbar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr size_t kViewWindowRecordBytes = 74;

LRESULT CALLBACK TestChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        if (HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(window, 0))) GlobalFree(record);
        SetWindowLongA(window, 0, 0);
    }
    return DefMDIChildProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK TestFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

class SimViewTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ResetSimvexLibraryForTests();
        WNDCLASSA frameClass{};
        frameClass.lpfnWndProc = TestFrameProc;
        frameClass.lpszClassName = "SimViewTestFrame";
        RegisterClassA(&frameClass);
        WNDCLASSA childClass{};
        childClass.lpfnWndProc = TestChildProc;
        childClass.cbWndExtra = 8;
        childClass.lpszClassName = "SimViewTestChild";
        RegisterClassA(&childClass);
        frame_ = CreateWindowExA(0, "SimViewTestFrame", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, 0, 0, 0, nullptr);
        CLIENTCREATESTRUCT ccs{};
        client_ = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 800, 600, frame_, 0, 0, &ccs);
    }
    void TearDown() override {
        host_.reset();
        if (IsWindow(frame_)) DestroyWindow(frame_);
        ResetSimvexLibraryForTests();
        PlatformTest::TearDown();
    }

    // A kind-13 child of the instance, as the host makes it, sized width x height.
    HWND makeChild(HINSTANCE instance = 0, int width = 600, int height = 422) {
        HGLOBAL record = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kViewWindowRecordBytes);
        static_cast<uint8_t*>(GlobalLock(record))[0] = 13;
        GlobalUnlock(record);
        MDICREATESTRUCTA create{};
        create.szClass = "SimViewTestChild";
        create.szTitle = "";
        create.hOwner = instance;
        create.cx = width;
        create.cy = height;
        HWND child = static_cast<HWND>(SendMessageA(client_, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
        SetWindowLongA(child, 0, static_cast<LONG>(record));
        return child;
    }
    HGLOBAL headerBlock() { return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 339); }
    HWND contentOf(HWND child) {
        HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(child, 0));
        const auto* r = static_cast<const uint8_t*>(GlobalLock(record));
        const HWND content = bytes::load_u32(r, 5);
        GlobalUnlock(record);
        return content;
    }
    CSimulationView* open(HWND child) {
        host_ = std::make_unique<RecordingHost>();
        EXPECT_EQ(_Create_SIM(0, host_->window(), child, headerBlock()), 0);
        return SimulationViewOf(contentOf(child));
    }
    // The host names the run's work files after `base` (request 1335) and answers nothing else.
    void answerWorkBase(std::string base) {
        host_->onMessage = [base](UINT message, WPARAM, LPARAM lParam) -> LRESULT {
            if (message == 1335 && lParam) std::strcpy(reinterpret_cast<char*>(lParam) + 268, base.c_str());
            return 0;
        };
    }
    static std::string title(HWND window) {
        char text[128] = "";
        GetWindowTextA(window, text, sizeof text);
        return text;
    }
    static RECT placeOf(HWND window) {
        RECT r{};
        GetWindowRect(window, &r);
        POINT topLeft{r.left, r.top};
        ScreenToClient(GetParent(window), &topLeft);
        return RECT{topLeft.x, topLeft.y, topLeft.x + (r.right - r.left), topLeft.y + (r.bottom - r.top)};
    }

    void interruptRun(bool closeWindow) {
        TempFolder folder;
        const std::string base = folder.file("CS2ORDERS1");
        auto files = [&folder]() {
            int n = 0;
            for (const char* name : {"TMWORDERS1", "QUSORDERS1", "JOBORDERS1", "ARSORDERS1"})
                n += std::filesystem::exists(folder.file(name)) ? 1 : 0;
            return n;
        };
        HWND child = makeChild();
        CSimulationView* view = open(child);
        ASSERT_NE(view, nullptr);
        host_->onMessage = [&base](UINT message, WPARAM, LPARAM lParam) -> LRESULT {
            if (message == 1335 && lParam) std::strcpy(reinterpret_cast<char*>(lParam) + 268, base.c_str());
            return 0;
        };
        SendMessageA(view->window, 1224, 17, 0);
        ASSERT_EQ(files(), 4);
        presenter_->clear();
        if (closeWindow) {
            PostMessageA(client_, WM_MDIDESTROY, static_cast<WPARAM>(child), 0);
        } else {
            PostMessageA(view->window, 1224, 16, 0);
        }
        SendMessageA(view->window, 1224, 19, 0);
        EXPECT_EQ(files(), 0);
        EXPECT_TRUE(presenter_->boxes().empty());  // the run did not reach its end
        if (closeWindow) {
            EXPECT_FALSE(IsWindow(child));
        } else {
            EXPECT_EQ(view->runState, 0);
        }
    }

    HWND frame_ = 0;
    HWND client_ = 0;
    std::unique_ptr<RecordingHost> host_;
};

TEST_F(SimViewTest, CreateSim_BuildsTheViewInTheChildAndWritesItsWindowIntoTheRecord) {
    HWND child = makeChild();
    CSimulationView* view = open(child);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(title(child), "Expanded Process");
    EXPECT_EQ(GetParent(view->window), child);
    EXPECT_EQ(view->runState, 0);
    EXPECT_EQ(GetClassLongA(view->window, GCL_STYLE), 0u);
    char className[32] = "";
    GetClassNameA(view->window, className, sizeof className);
    EXPECT_STREQ(className, "OruSimDiag");
    // Three bars: the process bar shown with its hand pressed, the others hidden.
    const struct {
        CKitToolBar* bar;
        std::vector<int32_t> commands;
        bool visible;
    } bars[] = {
        {view->processBar, {1, 11, 10, 21, 14, 17, 31, 30, 24}, true},
        {view->caseBar, {1, 11, 10, 15, 22, 13}, false},
        {view->simulationBar, {1, 11, 10, 18, 19, 25, 26, 20, 32, 16}, false},
    };
    for (const auto& b : bars) {
        std::vector<int32_t> commands;
        for (CKitToolButton* button : b.bar->buttons)
            if (button != nullptr) commands.push_back(button->commandId);
        EXPECT_EQ(commands, b.commands);
        EXPECT_EQ((GetWindowLongA(b.bar->window, GWL_STYLE) & WS_VISIBLE) != 0, b.visible);
        EXPECT_EQ(placeOf(b.bar->window).bottom - placeOf(b.bar->window).top, 22);
    }
    EXPECT_EQ(view->processBar->currentModeButton, view->processBar->buttons[0]);
    EXPECT_EQ(view->processBar->buttons[0]->state, 1);
    EXPECT_EQ(view->processBar->buttons[4]->x, 131);
    EXPECT_EQ(view->processBar->buttons[4]->helpTextId, 1301);
    // The pane fills the client area below the bar.
    RECT client{};
    GetClientRect(child, &client);
    const RECT pane = placeOf(view->pane->window);
    EXPECT_EQ(pane.top, 22);
    EXPECT_EQ(pane.bottom, client.bottom);
    EXPECT_EQ(pane.right - pane.left, client.right);
    EXPECT_EQ(view->ShownDiagram(), view->expandedDiagram.get());
}

TEST_F(SimViewTest, CreateSim_LoadsTheCurrentProcessAndShowsItAtOnce) {
    HWND child = makeChild();
    host_ = std::make_unique<RecordingHost>();
    host_->onMessage = [](UINT m, WPARAM, LPARAM) -> LRESULT { return m == 1329 ? 31 : 0; };
    ASSERT_EQ(_Create_SIM(0, host_->window(), child, headerBlock()), 0);
    CSimulationView* view = SimulationViewOf(contentOf(child));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->processes.size(), 1u);
    EXPECT_EQ(view->processes[0]->processId, 31);
    // The repository answers no records: only the two expansion nodes.
    ASSERT_EQ(view->processes[0]->children.size(), 2u);
    EXPECT_EQ(view->processes[0]->initialTask->displayName, "Initial Task");
    EXPECT_EQ(view->ShownDiagram(), view->expandedDiagram.get());
    EXPECT_TRUE(presenter_->boxes().empty());
    // The loading progress window has gone and the view takes the mouse again.
    EXPECT_EQ(view->progressWindow, 0u);
    EXPECT_TRUE(IsWindowEnabled(view->window));
}

// A process without sub-processes is shown at once, and a press and release of the left button at
// (10, 10) wait in the pane's queue.
TEST_F(SimViewTest, CreateSim_AProcessAloneGetsAClickAtTheCornerOfItsPane) {
    HWND child = makeChild();
    host_ = std::make_unique<RecordingHost>();
    host_->onMessage = [](UINT m, WPARAM, LPARAM) -> LRESULT { return m == 1329 ? 31 : 0; };
    ASSERT_EQ(_Create_SIM(0, host_->window(), child, headerBlock()), 0);
    CSimulationView* view = SimulationViewOf(contentOf(child));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->pane, nullptr);
    std::vector<std::pair<UINT, LPARAM>> posted;
    MSG msg{};
    while (PeekMessageA(&msg, view->pane->window, WM_LBUTTONDOWN, WM_LBUTTONUP, PM_REMOVE)) posted.emplace_back(msg.message, msg.lParam);
    const std::vector<std::pair<UINT, LPARAM>> expected = {{WM_LBUTTONDOWN, MAKELPARAM(10, 10)}, {WM_LBUTTONUP, MAKELPARAM(10, 10)}};
    EXPECT_EQ(posted, expected);
}

// While the process loads, the child window and the view take no input and the progress window
// cannot be closed; afterwards both take input again.
TEST_F(SimViewTest, CreateSim_WhileTheProcessLoadsItsWindowsAreDisabledAndTheProgressCannotBeClosed) {
    HWND child = makeChild();
    host_ = std::make_unique<RecordingHost>();
    host_->onMessage = [](UINT m, WPARAM, LPARAM) -> LRESULT { return m == 1329 ? 31 : 0; };
    struct Seen {
        bool asked = false, childEnabled = true, viewEnabled = true, closeGreyed = false;
    } seen;
    host_->answer = [&](const RecordedRequest& r) -> ScriptedReply {
        if (r.operation == 311 && r.table == 15 && !seen.asked) {
            seen.asked = true;
            CSimulationView* view = SimulationViewOf(contentOf(child));
            seen.childEnabled = IsWindowEnabled(child) != FALSE;
            seen.viewEnabled = view == nullptr || IsWindowEnabled(view->window) != FALSE;
            if (view != nullptr && view->progressWindow != 0)
                seen.closeGreyed = (GetMenuState(GetSystemMenu(view->progressWindow, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) != 0;
        }
        return ScriptedReply{23};
    };
    ASSERT_EQ(_Create_SIM(0, host_->window(), child, headerBlock()), 0);
    CSimulationView* view = SimulationViewOf(contentOf(child));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(seen.asked) << "the element records were never asked for";
    EXPECT_FALSE(seen.childEnabled);
    EXPECT_FALSE(seen.viewEnabled);
    EXPECT_TRUE(seen.closeGreyed);
    EXPECT_TRUE(IsWindowEnabled(child));
    EXPECT_TRUE(IsWindowEnabled(view->window));
}

TEST_F(SimViewTest, AChildOfAnotherInstance_GetsNoViewAndItsInstanceIsReturned) {
    const HINSTANCE other = GetModuleHandleA("another module");
    HWND child = makeChild(other);
    host_ = std::make_unique<RecordingHost>();
    const size_t live = GlobalLiveCount();
    HGLOBAL header = headerBlock();
    EXPECT_EQ(_Create_SIM(0, host_->window(), child, header), static_cast<int>(other));
    EXPECT_EQ(title(child), "Expanded Process");
    EXPECT_EQ(GetWindow(child, GW_CHILD), 0u) << "nothing built";
    EXPECT_EQ(contentOf(child), 0u);
    EXPECT_EQ(GlobalLiveCount(), live) << "the header block is not kept";
}

TEST_F(SimViewTest, AChildMadeWithoutAnInstance_IsTheHosts) {
    HWND child = makeChild(0);
    host_ = std::make_unique<RecordingHost>();
    EXPECT_EQ(_Create_SIM(GetModuleHandleA(nullptr), host_->window(), child, headerBlock()), 0);
    EXPECT_NE(SimulationViewOf(contentOf(child)), nullptr);
}

TEST_F(SimViewTest, WithATableShown_AResizeKeepsTheBarAndHalvesTheRest) {
    HWND child = makeChild();
    CSimulationView* view = open(child);
    ASSERT_NE(view, nullptr);
    HWND table = CreateWindowExA(0, "SimViewTestFrame", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, view->window, 0, 0, nullptr);
    view->tableWindow = table;
    view->SetRunState(1);
    SetWindowPos(view->window, 0, 0, 0, 500, 422, SWP_NOZORDER);
    const int d = (422 - 22) / 2;
    const RECT pane = placeOf(view->pane->window);
    EXPECT_EQ(pane.top, 22);
    EXPECT_EQ(pane.bottom - pane.top, d);
    EXPECT_EQ(pane.right - pane.left, 500);
    const RECT t = placeOf(table);
    EXPECT_EQ(t.left, -5);
    EXPECT_EQ(t.right - t.left, 510) << "5 pixels wider on each side";
    EXPECT_EQ(t.top, d + 27);
    EXPECT_EQ(t.bottom - t.top, d + 3);
    EXPECT_EQ(placeOf(view->processBar->window).bottom, 22);
    // A new table height re-splits; the same height again changes nothing.
    SendMessageA(view->window, 1835, 150, 0);
    EXPECT_EQ(placeOf(view->pane->window).bottom - 22, 422 - 150 - 19);
    EXPECT_EQ(placeOf(table).top, 422 - 150 + 8);
    MoveWindow(view->pane->window, 0, 22, 500, 10, TRUE);
    SendMessageA(view->window, 1835, 150, 0);
    EXPECT_EQ(placeOf(view->pane->window).bottom - 22, 10);
    // In state 0 the pane fills the area again.
    view->SetRunState(0);
    SetWindowPos(view->window, 0, 0, 0, 500, 400, SWP_NOZORDER);
    EXPECT_EQ(placeOf(view->pane->window).bottom, 400);
}

TEST_F(SimViewTest, EachWindowKeepsItsOwnStreamsAndState) {
    CSimulationView* first = open(makeChild());
    auto firstHost = std::move(host_);
    CSimulationView* second = open(makeChild());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    const int32_t before = second->streams.State(1, 3);
    for (int i = 0; i < 10; ++i) first->streams.RandomUniform01(1, 3);
    EXPECT_EQ(second->streams.State(1, 3), before);
    EXPECT_NE(first->streams.State(1, 3), before);
    first->SetRunState(1);
    EXPECT_EQ(second->runState, 0);
    EXPECT_NE(first->Calendar(1), second->Calendar(1));
    EXPECT_NE(first->expandedDiagram.get(), second->expandedDiagram.get());
    host_.reset();
    firstHost.reset();
}

TEST_F(SimViewTest, ClosingTheChild_FreesTheHeaderBlockAndEverythingOfTheView) {
    const size_t live = GlobalLiveCount();
    HWND child = makeChild();
    host_ = std::make_unique<RecordingHost>();
    const size_t withHost = GlobalLiveCount();
    _Create_SIM(0, host_->window(), child, headerBlock());
    EXPECT_GT(GlobalLiveCount(), withHost);
    SendMessageA(client_, WM_MDIDESTROY, static_cast<WPARAM>(child), 0);
    host_.reset();
    EXPECT_EQ(GlobalLiveCount(), live);
}

TEST_F(SimViewTest, NewDisplaySettings_ReplaceTheBlockAndCopyItsPens) {
    HWND child = makeChild();
    CSimulationView* view = open(child);
    ASSERT_NE(view, nullptr);
    HPEN marked = CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
    HGLOBAL block = headerBlock();
    auto* b = static_cast<uint8_t*>(GlobalLock(block));
    bytes::store_u32(b, 11, marked);
    b[20 + 32 * 6 + 21] = 3;  // the decision's lower label choice
    GlobalUnlock(block);
    const HGLOBAL old = view->processHeader;
    SendMessageA(view->window, 1513, static_cast<WPARAM>(block), 0);
    EXPECT_EQ(view->processHeader, block);
    EXPECT_EQ(GlobalSize(old), 0u) << "the old block is freed";
    EXPECT_EQ(view->kindDisplay[6].labelChoices[0], 3);
    ASSERT_NE(view->markedPen, 0u);
    EXPECT_NE(view->markedPen, marked) << "a copy of its own";
    DeleteObject(marked);
}

TEST_F(SimViewTest, ProcessBarCommands) {
    HWND child = makeChild();
    CSimulationView* view = open(child);
    ASSERT_NE(view, nullptr);
    const int32_t cell = view->expandedDiagram->cellWidth;
    SendMessageA(view->window, 1224, 10, 0);
    EXPECT_EQ(view->expandedDiagram->cellWidth, cell + 10);
    SendMessageA(view->window, 1224, 11, 0);
    EXPECT_EQ(view->expandedDiagram->cellWidth, cell);
    presenter_->clear();
    SendMessageA(view->window, 1224, 14, 0);
    SendMessageA(view->window, 1224, 17, 0);
    ASSERT_EQ(presenter_->boxes().size(), 2u);
    // Neither the cases nor a run have a place for their files without an organisation folder.
    EXPECT_EQ(presenter_->boxes()[0].text, "Can not create file names");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Cases Error");
    // A host without an organisation folder gives no place for the work files: the view stays.
    EXPECT_EQ(presenter_->boxes()[1].text, "The simulation work files cannot be made: the organisation has no folder.");
    EXPECT_EQ(view->runState, 0);
    // Neither diagram command changes anything with one process or none.
    SendMessageA(view->window, 1224, 30, 0);
    EXPECT_EQ(view->ShownDiagram(), view->expandedDiagram.get());
    // Exit closes the child once the button's press is over.
    SendMessageA(view->window, 1224, 24, 0);
    EXPECT_TRUE(IsWindow(child));
    MSG m;
    while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(SimViewTest, ReportMessagesWithoutCases_AnswerNoBlock) {
    CSimulationView* view = open(makeChild());
    ASSERT_NE(view, nullptr);
    HGLOBAL cases = 0x1234;
    SendMessageA(view->window, 1357, 0, reinterpret_cast<LPARAM>(&cases));
    EXPECT_EQ(cases, 0u);
}

// The range dialog cancelled (-1) leaves the view as it was; a failed decision tree says so and
// enumerates nothing.
TEST_F(SimViewTest, CasesCommand_CancelledRangeOrAFailedTreeShowNoCases) {
    TempFolder folder;
    const std::string base = folder.file("CS2ORDERS");
    HWND child = makeChild();
    CSimulationView* view = open(child);
    ASSERT_NE(view, nullptr);
    host_->onMessage = [&](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message != 1335 || lParam == 0) return 0;
        auto* block = reinterpret_cast<uint8_t*>(lParam);
        std::strcpy(reinterpret_cast<char*>(block) + 268, base.c_str());
        if (wParam == 0) bytes::store_i32(block, 4, -1);
        return 0;
    };
    presenter_->clear();
    SendMessageA(view->window, 1224, 14, 0);
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(view->runState, 0);
    EXPECT_EQ(view->tableWindow, 0u);
    EXPECT_EQ(view->casesState, 3) << "the cases are counted once all the same";

    CSimulationView* other = open(makeChild());
    ASSERT_NE(other, nullptr);
    other->decisionTreeFailed = true;
    presenter_->clear();
    SendMessageA(other->window, 1224, 14, 0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Can not create decision tree");
    EXPECT_EQ(presenter_->boxes()[0].caption, "Cases Error");
    EXPECT_EQ(other->runState, 0);
    EXPECT_EQ(other->numberOfCases, 0);
}

// The auto-arrange program as the tests start it: the path is noted, and it starts or not.
std::vector<std::string> g_arrangeStarts;
// The view's one process, Orders, with its Initial Task and nothing after it.
CSimProcess* MakeOrdersProcess(CSimulationView* view) {
    ElementRecord top = WaveRecord(4, 1, "Orders");
    bytes::store_i32(top.data(), 273, 10);
    auto* process = static_cast<CSimProcess*>(view->AdoptElement(MakeSimElement(view, nullptr, top)));
    process->initialTask =
        view->AdoptElement(new CSimInitialTask(view, nullptr, WaveRecord(1, 900, "Initial Task"), process));
    view->processes.assign(1, process);
    view->currentProcess = process;
    return process;
}

bool g_arrangeStarts_ok = true;
bool RecordArrangeStart(const std::string& path, HWND) {
    g_arrangeStarts.push_back(path);
    return g_arrangeStarts_ok;
}

// A main process with one decision, 30 % "Yes" to Pack and 70 % "No" to Return, in a window whose
// host names the work files after a process file whose third character from the end is a "1".
TEST_F(SimViewTest, CasesCommand_ListsTheCasesMostProbableFirstAndARowShowsItsPath) {
    TempFolder folder;
    const std::string base = folder.file("CS2ORD1AB");
    HWND child = makeChild();
    CSimulationView* view = open(child);
    ASSERT_NE(view, nullptr);
    int32_t asked = 0;
    host_->onMessage = [&](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message != 1335 || lParam == 0) return 0;
        auto* block = reinterpret_cast<uint8_t*>(lParam);
        std::strcpy(reinterpret_cast<char*>(block) + 268, base.c_str());
        if (wParam == 0) {
            asked = bytes::load_i32(block, 4);
            bytes::store_i32(block, 4, 0);  // all cases
        }
        return 0;
    };
    ElementRecord top = WaveRecord(4, 1, "Orders");
    bytes::store_i32(top.data(), 273, 10);
    auto* process = static_cast<CSimProcess*>(view->AdoptElement(MakeSimElement(view, nullptr, top)));
    CSimElement* initial =
        view->AdoptElement(new CSimInitialTask(view, nullptr, WaveRecord(1, 900, "Initial Task"), process));
    process->initialTask = initial;
    view->processes.push_back(process);
    view->currentProcess = process;
    auto* decision = static_cast<CSimDecision*>(view->AdoptElement(MakeSimElement(view, process, WaveRecord(8, 30, "In stock?"))));
    CSimElement* pack = view->AdoptElement(MakeSimElement(view, process, WaveRecord(1, 31, "Pack")));
    CSimElement* back = view->AdoptElement(MakeSimElement(view, process, WaveRecord(1, 32, "Return")));
    auto join = [view](CSimElement* from, CSimElement* to, int32_t key) {
        std::array<uint8_t, 137> connector{};
        bytes::store_i32(connector.data(), 64, key);
        MakeSimLink(view, from, to, connector.data());
    };
    join(initial, decision, 0);
    join(decision, pack, 31);
    join(decision, back, 32);
    decision->AddBranch(31, "Yes", 0.3f);
    decision->AddBranch(32, "No", 0.7f);
    decision->SortAndNormaliseBranches();

    presenter_->clear();
    g_arrangeStarts.clear();
    g_arrangeStarts_ok = true;
    SetSimArrangeStarterForTests(RecordArrangeStart);
    SendMessageA(view->window, 1224, 14, 0);
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(asked, 2) << "the range dialog is told the number of cases";
    // The case diagram goes to the auto-arrange program; a row chosen while it works changes
    // nothing, and its answer builds the case diagram again.
    EXPECT_EQ(g_arrangeStarts.size(), 1u);
    EXPECT_EQ(view->layoutMode, 2);
    SendMessageA(view->window, 1836, 0, 2);
    EXPECT_EQ(view->caseShown, 0);
    SendMessageA(view->window, 1746, 0, 0);
    EXPECT_FALSE(view->arrangePending);
    EXPECT_EQ(view->runState, 1);
    EXPECT_EQ(title(child), "Process Cases");
    // The cases file has a name of its own beside the table's rows.
    EXPECT_TRUE(std::filesystem::exists(folder.file("CS1ORD1AB")));
    EXPECT_TRUE(std::filesystem::exists(base));
    EXPECT_GE(std::filesystem::file_size(folder.file("CS1ORD1AB")), 2u * 368u);  // grown ahead
    EXPECT_EQ(std::filesystem::file_size(base), 2u * 2u * 272u);
    ASSERT_NE(view->tableWindow, 0u);
    const UnitabTable* table = UnitabTableOf(view->tableWindow);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows, 2);
    EXPECT_EQ(table->columns, 2);
    EXPECT_EQ(view->ShownDiagram(), view->caseDiagram.get());
    // Case 0 is the 70 % one: Return is on its path, Pack is not.
    EXPECT_NEAR(view->shownCase.probability, 70.0f, 1e-3);
    EXPECT_NE(view->caseDiagram->FindCellByElement(back), nullptr);
    EXPECT_EQ(view->caseDiagram->FindCellByElement(pack), nullptr);

    SendMessageA(view->window, 1836, 0, 2);
    EXPECT_EQ(view->caseShown, 1);
    EXPECT_NEAR(view->shownCase.probability, 30.0f, 1e-3);
    EXPECT_NE(view->caseDiagram->FindCellByElement(pack), nullptr);
    EXPECT_EQ(view->caseDiagram->FindCellByElement(back), nullptr);
    SendMessageA(view->window, 1836, 0, 3);  // beyond the cases: nothing
    EXPECT_EQ(view->caseShown, 1);

    // The reports' block: 2 cases, 1 decision with its two branches, the least probable first.
    HGLOBAL cases = 0;
    SendMessageA(view->window, 1357, 0, reinterpret_cast<LPARAM>(&cases));
    ASSERT_NE(cases, 0u);
    const auto* c = static_cast<const uint8_t*>(GlobalLock(cases));
    EXPECT_EQ(bytes::load_i32(c, 0), 2);
    EXPECT_EQ(bytes::load_i32(c, 4), 1);
    const HGLOBAL decisions = bytes::load_u32(c, 8);
    const auto* d = static_cast<const uint8_t*>(GlobalLock(decisions));
    EXPECT_EQ(bytes::load_i32(d, 0), 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(d + 4), "In stock?");
    const HGLOBAL branches = bytes::load_u32(d, 40);
    const auto* b = static_cast<const uint8_t*>(GlobalLock(branches));
    EXPECT_FLOAT_EQ(bytes::load_f32(b, 0), 0.3f);
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 4), "Yes");
    EXPECT_FLOAT_EQ(bytes::load_f32(b, 40), 0.7f);
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 44), "No");
    GlobalUnlock(branches);
    GlobalFree(branches);
    GlobalUnlock(decisions);
    GlobalFree(decisions);
    GlobalUnlock(cases);
    GlobalFree(cases);

    // One case for the reports: the 30 % case, its process (the host made none: id 0) and its
    // decision with the branch taken; the case diagram goes.
    HGLOBAL one = 0;
    SendMessageA(view->window, 1358, 1, reinterpret_cast<LPARAM>(&one));
    ASSERT_NE(one, 0u);
    const auto* o = static_cast<const uint8_t*>(GlobalLock(one));
    EXPECT_EQ(bytes::load_i32(o, 0), 0);
    EXPECT_FLOAT_EQ(bytes::load_f32(o, 4), 30.0f);
    ASSERT_EQ(bytes::load_i32(o, 8), 1);
    const HGLOBAL path = bytes::load_u32(o, 12);
    const auto* p = static_cast<const uint8_t*>(GlobalLock(path));
    EXPECT_STREQ(reinterpret_cast<const char*>(p), "In stock?");
    EXPECT_STREQ(reinterpret_cast<const char*>(p + 36), "Yes");
    GlobalUnlock(path);
    GlobalFree(path);
    GlobalUnlock(one);
    GlobalFree(one);
    EXPECT_EQ(view->caseDiagram, nullptr);
    EXPECT_NE(view->ShownDiagram(), nullptr);
    HGLOBAL none = 1;
    SendMessageA(view->window, 1358, 2, reinterpret_cast<LPARAM>(&none));  // beyond the cases
    EXPECT_EQ(none, 0u);

    SendMessageA(view->window, 1224, 13, 0);
    EXPECT_EQ(view->runState, 0);
    EXPECT_EQ(view->tableWindow, 0u);
    EXPECT_EQ(title(child), "Expanded Process");
    EXPECT_EQ(view->ShownDiagram(), view->expandedDiagram.get());

    // Closing the window removes both files.
    SetSimArrangeStarterForTests(nullptr);
    SendMessageA(client_, WM_MDIDESTROY, static_cast<WPARAM>(child), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.file("CS1ORD1AB")));
    EXPECT_FALSE(std::filesystem::exists(base));
}

TEST_F(SimViewTest, GenerateCommand_WritesTheSelectedCaseAsAProcessTheHostShows) {
    TempFolder folder;
    const std::string base = folder.file("CS2GEN1AB");
    HWND child = makeChild();
    CSimulationView* view = open(child);
    ASSERT_NE(view, nullptr);
    std::vector<std::pair<WPARAM, LPARAM>> newProcess;
    std::vector<WPARAM> shown, current;
    int32_t answerId = 90;
    host_->onMessage = [&](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == 1332) {
            newProcess.push_back({wParam, lParam});
            return answerId;
        }
        if (message == 1334) shown.push_back(wParam);
        if (message == 1330) current.push_back(wParam);
        if (message != 1335 || lParam == 0) return 0;
        std::strcpy(reinterpret_cast<char*>(lParam) + 268, base.c_str());
        if (wParam == 0) bytes::store_i32(reinterpret_cast<uint8_t*>(lParam), 4, 0);  // all cases
        return 0;
    };
    // The element records added to the process current at the time, by name.
    std::vector<std::pair<int32_t, std::string>> written;
    int32_t currentId = 10;
    host_->answer = [&](const RecordedRequest& r) -> ScriptedReply {
        if (r.operation == 201 && r.table == 15) {
            if (!current.empty()) currentId = static_cast<int32_t>(current.back());
            written.push_back({currentId, bytes::load_trimmed(ResolveAddressToken(r.key), 12, 36)});
        }
        return ScriptedReply{r.operation == 201 ? 0 : 23};
    };
    ElementRecord top = WaveRecord(4, 1, "Orders");
    bytes::store_i32(top.data(), 273, 10);
    auto* process = static_cast<CSimProcess*>(view->AdoptElement(MakeSimElement(view, nullptr, top)));
    CSimElement* initial =
        view->AdoptElement(new CSimInitialTask(view, nullptr, WaveRecord(1, 900, "Initial Task"), process));
    process->initialTask = initial;
    view->processes.push_back(process);
    view->currentProcess = process;
    auto* decision = static_cast<CSimDecision*>(view->AdoptElement(MakeSimElement(view, process, WaveRecord(8, 30, "In stock?"))));
    CSimElement* pack = view->AdoptElement(MakeSimElement(view, process, WaveRecord(1, 31, "Pack")));
    CSimElement* back = view->AdoptElement(MakeSimElement(view, process, WaveRecord(1, 32, "Return")));
    for (CSimElement* e : {static_cast<CSimElement*>(decision), pack, back}) process->children.push_back(e);
    auto join = [view](CSimElement* from, CSimElement* to, int32_t key) {
        std::array<uint8_t, 137> connector{};
        bytes::store_i32(connector.data(), 64, key);
        MakeSimLink(view, from, to, connector.data());
    };
    join(initial, decision, 0);
    join(decision, pack, 31);
    join(decision, back, 32);
    decision->AddBranch(31, "Yes", 0.3f);
    decision->AddBranch(32, "No", 0.7f);
    decision->SortAndNormaliseBranches();
    g_arrangeStarts.clear();
    g_arrangeStarts_ok = true;
    SetSimArrangeStarterForTests(RecordArrangeStart);

    // Outside the case view the command does nothing.
    SendMessageA(view->window, 1224, 15, 0);
    EXPECT_TRUE(newProcess.empty());

    SendMessageA(view->window, 1224, 14, 0);
    SendMessageA(view->window, 1746, 0, 0);
    ASSERT_EQ(view->runState, 1);
    SendMessageA(view->window, 1836, 0, 2);  // the 30 % case: Pack
    ASSERT_EQ(view->caseShown, 1);
    const size_t starts = g_arrangeStarts.size();

    // The case shown is the one selected: written at once, the user naming the process (wParam
    // 0, the main process's id in lParam); the host shows the new process and no case is shown.
    SendMessageA(view->window, 1224, 15, 0);
    ASSERT_EQ(newProcess.size(), 1u);
    EXPECT_EQ(newProcess[0], (std::pair<WPARAM, LPARAM>{0, 10}));
    EXPECT_EQ(written, (std::vector<std::pair<int32_t, std::string>>{{90, "Pack"}}));
    EXPECT_EQ(shown, (std::vector<WPARAM>{90}));
    EXPECT_EQ(view->caseShown, -1);
    EXPECT_EQ(g_arrangeStarts.size(), starts);

    // Again, with no case shown: the selected case is shown and arranged first, then written.
    SendMessageA(view->window, 1746, 0, 0);
    written.clear();
    answerId = 91;
    SendMessageA(view->window, 1224, 15, 0);
    EXPECT_EQ(g_arrangeStarts.size(), starts + 1);
    EXPECT_EQ(view->layoutMode, 2);
    EXPECT_EQ(view->ShownDiagram(), view->caseDiagram.get());
    EXPECT_NE(view->caseDiagram->FindCellByElement(pack), nullptr);
    EXPECT_EQ(written, (std::vector<std::pair<int32_t, std::string>>{{91, "Pack"}}));
    EXPECT_EQ(shown, (std::vector<WPARAM>{90, 91}));
    SendMessageA(view->window, 1746, 0, 0);

    // A naming dialog the user cancels makes no process: nothing is written or shown.
    SendMessageA(view->window, 1836, 0, 1);  // the 70 % case: Return
    written.clear();
    answerId = 0;
    SendMessageA(view->window, 1224, 15, 0);
    EXPECT_EQ(newProcess.size(), 3u);
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(view->caseShown, 0);
    EXPECT_TRUE(presenter_->boxes().empty());

    SetSimArrangeStarterForTests(nullptr);
    SendMessageA(client_, WM_MDIDESTROY, static_cast<WPARAM>(child), 0);
}

TEST_F(SimViewTest, RunCommands_EnterPlayPauseStopOptionsAndLeave) {
    TempFolder folder;
    HWND child = makeChild();
    CSimulationView* view = open(child);
    ASSERT_NE(view, nullptr);
    answerWorkBase(folder.file("CS2ORDERS1"));
    auto command = [view](int32_t code) { SendMessageA(view->window, 1224, static_cast<WPARAM>(code), 0); };
    auto files = [&folder]() {
        int n = 0;
        for (const char* name : {"TMWORDERS1", "QUSORDERS1", "JOBORDERS1", "ARSORDERS1"})
            n += std::filesystem::exists(folder.file(name)) ? 1 : 0;
        return n;
    };
    command(17);
    EXPECT_EQ(view->runState, 7);
    EXPECT_EQ(title(child), "Process Simulation");
    EXPECT_EQ(files(), 4);
    EXPECT_NE(GetWindowLongA(view->simulationBar->window, GWL_STYLE) & WS_VISIBLE, 0);
    EXPECT_EQ(GetWindowLongA(view->processBar->window, GWL_STYLE) & WS_VISIBLE, 0);

    // Play runs to the end: the five arrivals of the defaults, then the completion box.
    presenter_->clear();
    command(19);
    EXPECT_EQ(view->runState, 4);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, "Simulation Completed\n5 jobs came in, 0 completed.");  // the view holds no element
    EXPECT_EQ(presenter_->boxes()[0].caption, "Status");
    EXPECT_EQ(title(child).rfind("Process Simulation at ", 0), 0u) << title(child);
    EXPECT_EQ(view->run->jobsCreated, 5);

    // Play after the end resets without running; a step then pause shows the output dialog.
    command(19);
    EXPECT_EQ(view->runState, 7);
    EXPECT_EQ(view->run->jobsCreated, 0);
    command(18);
    EXPECT_EQ(view->runState, 2);
    // Every time the output dialog shows says which time it is: elapsed, or working seconds.
    std::vector<std::string> labels;
    presenter_->onDialog("SIMOUTPUT", [&labels](HWND dialog) {
        for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            const std::string text = title(c);
            if (text.rfind("Average", 0) == 0) labels.push_back(text);
        }
        EndDialog(dialog, IDOK);
    });
    command(25);
    EXPECT_EQ(view->runState, 5);
    ASSERT_FALSE(presenter_->dialogsShown().empty());
    EXPECT_EQ(presenter_->dialogsShown().back(), "SIMOUTPUT");
    EXPECT_EQ(labels, (std::vector<std::string>{"Average elapsed time (s):", "Average working time (s):",
                                                "Average processing time (working s):", "Average wait time (working s):",
                                                "Average resource wait time (working s):", "Average total wait (working s):",
                                                "Average transfer time (working s):", "Average external time (working s):"}));

    // Stop, and stop again: a fresh run.
    command(26);
    EXPECT_EQ(view->runState, 6);
    command(26);
    EXPECT_EQ(view->runState, 7);
    EXPECT_EQ(files(), 4);

    // The options dialog, confirmed with two jobs: the next run makes two.
    presenter_->onDialog("SIMOPTIONS", [](HWND dialog) {
        SetDlgItemTextA(dialog, 101, "2");
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    command(20);
    EXPECT_EQ(view->runState, 7);
    EXPECT_EQ(bytes::load_i32(view->settings, 49), 2);
    EXPECT_EQ(bytes::load_i32(view->settings, 0), 0);
    command(19);
    EXPECT_EQ(view->run->jobsCreated, 2);

    // Leaving removes the work files; entering again and closing the window does too.
    command(16);
    EXPECT_EQ(view->runState, 0);
    EXPECT_EQ(title(child), "Expanded Process");
    EXPECT_EQ(files(), 0);
    command(17);
    EXPECT_EQ(files(), 4);
    SendMessageA(client_, WM_MDIDESTROY, static_cast<WPARAM>(child), 0);
    EXPECT_EQ(files(), 0);
}

// At the end of a run the results go to the simulation tables window of the tables library, a child
// of the view: its tasks table lists the loaded process's tasks and its jobs table the run's jobs.
TEST_F(SimViewTest, RunCommands_ACompletedRunsRowsReachTheTablesWindow) {
    TempFolder folder;
    HWND child = makeChild(0, 900, 700);
    CSimulationView* view = open(child);
    ASSERT_NE(view, nullptr);
    answerWorkBase(folder.file("CS2ORDERS1"));
    // Orders: its Initial Task, then Pack and Ship.
    CSimProcess* process = MakeOrdersProcess(view);
    CSimElement* initial = process->initialTask;
    CSimElement* pack = view->AdoptElement(MakeSimElement(view, process, WaveRecord(1, 31, "Pack")));
    CSimElement* ship = view->AdoptElement(MakeSimElement(view, process, WaveRecord(1, 32, "Ship")));
    std::array<uint8_t, 137> connector{};
    MakeSimLink(view, initial, pack, connector.data());
    MakeSimLink(view, pack, ship, connector.data());
    process->children = {pack, ship, initial};
    // The case table seen and left first takes nothing from the results' window.
    g_arrangeStarts_ok = true;
    SetSimArrangeStarterForTests(RecordArrangeStart);
    SendMessageA(view->window, 1224, 14, 0);
    SendMessageA(view->window, 1746, 0, 0);
    ASSERT_NE(view->tableWindow, 0u);
    SendMessageA(view->window, 1224, 13, 0);
    ASSERT_EQ(view->tableWindow, 0u);
    SetSimArrangeStarterForTests(nullptr);

    SendMessageA(view->window, 1224, 17, 0);
    EXPECT_EQ(view->tableWindow, 0u);
    SendMessageA(view->window, 1224, 19, 0);
    ASSERT_EQ(view->runState, 4);
    EXPECT_EQ(pack->completed, 5);
    ASSERT_NE(view->tableWindow, 0u);
    EXPECT_EQ(view->tableWindow, SimTables().window);
    EXPECT_EQ(GetParent(view->tableWindow), view->window);
    EXPECT_EQ(title(view->tableWindow), "PARENT OF SS");
    EXPECT_NE(GetWindowLongA(view->tableWindow, GWL_STYLE) & WS_VISIBLE, 0);

    const std::vector<std::string> tasks{"Pack ", "Ship "};
    CSheetGrid* taskGrid = GridOfTable(3);
    ASSERT_NE(taskGrid, nullptr);
    for (size_t i = 0; i < tasks.size(); ++i) EXPECT_EQ(taskGrid->GetCellText(static_cast<int32_t>(i) + 1, 1), tasks[i]) << i;
    EXPECT_EQ(GridOfTable(4)->GetCellText(1, 1), tasks[0]);

    // The five jobs of the defaults, each completed, then the Average and Total rows.
    CSheetGrid* jobs = GridOfTable(1);
    ASSERT_NE(jobs, nullptr);
    for (int32_t row = 1; row <= 5; ++row) EXPECT_EQ(jobs->GetCellText(row, 1), "Job No " + std::to_string(row) + " ") << row;
    EXPECT_EQ(jobs->GetCellText(6, 1), "Average ");
    EXPECT_EQ(jobs->GetCellText(7, 11), "Total ");

    // A second run replaces the window; leaving the simulation takes it away.
    SendMessageA(view->window, 1224, 19, 0);
    SendMessageA(view->window, 1224, 19, 0);
    EXPECT_EQ(view->runState, 4);
    EXPECT_EQ(view->tableWindow, SimTables().window);
    EXPECT_TRUE(presenter_->boxes().size() >= 2u);
    for (const auto& box : presenter_->boxes()) EXPECT_NE(box.text, "Cannot run more than one instance");
    SendMessageA(view->window, 1224, 16, 0);
    EXPECT_FALSE(IsWindow(SimTables().window));
}

// A run of five jobs, then the options set to no job: from the confirmed options on, the view shows
// a fresh run. The title no longer counts the jobs of the run before and its tables window is gone;
// the run of no job then lists none of the earlier jobs.
TEST_F(SimViewTest, RunCommands_NewOptionsShowAFreshRunNotTheFiguresOfTheOneBefore) {
    TempFolder folder;
    HWND child = makeChild(0, 900, 700);
    CSimulationView* view = open(child);
    ASSERT_NE(view, nullptr);
    answerWorkBase(folder.file("CS2ORDERS1"));
    // Orders: its Initial Task, Pack, its Final Task.
    CSimProcess* process = MakeOrdersProcess(view);
    CSimElement* initial = process->initialTask;
    CSimElement* final =
        view->AdoptElement(new CSimFinalTask(view, nullptr, WaveRecord(1, 901, "Final Task"), process));
    process->finalTask = final;
    CSimElement* pack = view->AdoptElement(MakeSimElement(view, process, WaveRecord(1, 31, "Pack")));
    std::array<uint8_t, 137> connector{};
    MakeSimLink(view, initial, pack, connector.data());
    MakeSimLink(view, pack, final, connector.data());
    process->children = {pack, initial, final};
    auto command = [view](int32_t code) { SendMessageA(view->window, 1224, static_cast<WPARAM>(code), 0); };
    const std::string fiveDone = " Jobs Completed: 5";
    auto endsWith = [](const std::string& text, const std::string& tail) {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    };

    command(17);
    command(19);
    ASSERT_EQ(view->runState, 4);
    ASSERT_TRUE(endsWith(title(child), fiveDone)) << title(child);
    ASSERT_NE(view->tableWindow, 0u);
    const HWND earlierTables = view->tableWindow;
    ASSERT_EQ(GridOfTable(1)->GetCellText(1, 1), "Job No 1 ");

    presenter_->onDialog("SIMOPTIONS", [](HWND dialog) {
        SetDlgItemTextA(dialog, 101, "0");
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    command(20);
    ASSERT_EQ(view->runState, 7);
    EXPECT_EQ(title(child), "Process Simulation");
    EXPECT_EQ(view->tableWindow, 0u);
    EXPECT_FALSE(IsWindow(earlierTables));

    presenter_->clear();
    command(19);
    ASSERT_EQ(view->runState, 4);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text,
              "Simulation Completed\nNo job came in: the simulation options give 0 as the number of jobs.");
    EXPECT_FALSE(endsWith(title(child), fiveDone)) << title(child);
    EXPECT_EQ(title(child), "Process Simulation");
    EXPECT_EQ(pack->completed, 0);
    ASSERT_NE(view->tableWindow, 0u);
    CSheetGrid* jobs = GridOfTable(1);
    ASSERT_NE(jobs, nullptr);
    for (int32_t row = 1; row <= 7; ++row) EXPECT_EQ(jobs->GetCellText(row, 1).rfind("Job No", 0), std::string::npos) << row;
    SendMessageA(client_, WM_MDIDESTROY, static_cast<WPARAM>(child), 0);
}

// The options command (20) shows the resource-group table made when the run was entered; the
// confirmed edits (a second scanner, 45 minutes a scan) are applied with the new run, which
// serves by them: two jobs scanned at once, 45 minutes of scanner work each.
TEST_F(SimViewTest, RunCommands_TheOptionsDialogsResourceEditsReachTheNextRun) {
    TempFolder folder;
    HWND child = makeChild(0, 900, 700);
    CSimulationView* view = open(child);
    ASSERT_NE(view, nullptr);
    answerWorkBase(folder.file("CS2ORDERS1"));
    // Orders: its Initial Task, then Scan, which needs the one Scanner for 30 minutes.
    CSimProcess* process = MakeOrdersProcess(view);
    CSimElement* initial = process->initialTask;
    ElementRecord scanRecord = WaveRecord(1, 31, "Scan");
    bytes::store_f32(scanRecord.data(), 263, 30.0f);
    scanRecord[267] = 3;
    CSimElement* scan = view->AdoptElement(MakeSimElement(view, process, scanRecord));
    std::array<uint8_t, 137> connector{};
    MakeSimLink(view, initial, scan, connector.data());
    process->children = {scan, initial};
    view->resources.push_back(std::make_unique<SimResource>());
    SimResource* scanner = view->resources.back().get();
    scanner->key = 4;
    scanner->name = "Scanner";
    scanner->calendar = view->Calendar(1);
    SimAvailability* entry = scanner->Entry(0);
    entry->capacity = 0;
    entry->used = true;
    view->requirements.push_back(std::make_unique<SimRequirement>());
    SimRequirement* q = view->requirements.back().get();
    q->element = scan;
    q->availability = entry;
    q->units = 1;
    q->duration = 30;
    q->durationUnit = 3;
    q->calendar = scanner->calendar;
    scan->requirements.push_back(q);

    auto command = [view](int32_t code) { SendMessageA(view->window, 1224, static_cast<WPARAM>(code), 0); };
    command(17);
    ASSERT_EQ(view->runState, 7);
    std::vector<std::string> listed;
    std::string capacity, duration;
    presenter_->onDialog("SIMOPTIONS", [&](HWND dialog) {
        for (int i = 0; i < static_cast<int>(SendDlgItemMessageA(dialog, 110, LB_GETCOUNT, 0, 0)); ++i) {
            char text[300] = {};
            SendDlgItemMessageA(dialog, 110, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            listed.emplace_back(text);
        }
        char text[64] = {};
        GetDlgItemTextA(dialog, 111, text, sizeof text);
        capacity = text;
        GetDlgItemTextA(dialog, 113, text, sizeof text);
        duration = text;
        SetDlgItemTextA(dialog, 111, "2");
        SetDlgItemTextA(dialog, 113, "45");
        SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    command(20);
    EXPECT_EQ(listed, (std::vector<std::string>{"Default", "    Scan", "        Scanner"}));
    EXPECT_EQ(capacity, "1") << "a capacity of 0 is shown as 1";
    EXPECT_EQ(duration, "30");
    ASSERT_EQ(view->runState, 7);
    EXPECT_FLOAT_EQ(entry->capacity, 2.0f);
    EXPECT_FLOAT_EQ(q->duration, 45.0f);

    command(19);
    ASSERT_EQ(view->runState, 4);
    EXPECT_EQ(scan->completed, 5);
    EXPECT_FLOAT_EQ(entry->peak, 2.0f);
    EXPECT_FLOAT_EQ(entry->busyUnitSeconds, 5 * 2700.0f);
    SendMessageA(client_, WM_MDIDESTROY, static_cast<WPARAM>(child), 0);
}

// A continuous run with a command waiting in the queue: leaving, or closing the window, arrives
// through the pump after the first instant and ends the run there, its work files removed.
TEST_F(SimViewTest, RunCommands_LeavingDuringAContinuousRunEndsItBetweenInstants) { interruptRun(false); }
TEST_F(SimViewTest, RunCommands_ClosingTheWindowDuringAContinuousRunEndsItBetweenInstants) { interruptRun(true); }

// ---- Arranging through the auto-arrange program ----

// Three tasks in the expanded diagram: arranging writes the layout file beside the work files and
// starts the program once; the rewritten file, after 1746, places the first task at row 6,
// column 1. A program that does not start is reported and arranging works again.
TEST_F(SimViewTest, Arranging_StartsTheProgramOnceAndReadsThePlacesBackAfter1746) {
    TempFolder folder;
    const std::string base = folder.file("CS2ORDERS1");
    HWND child = makeChild();
    CSimulationView* view = open(child);
    ASSERT_NE(view, nullptr);
    host_->onMessage = [&base](UINT message, WPARAM, LPARAM lParam) -> LRESULT {
        if (message == 1335 && lParam) std::strcpy(reinterpret_cast<char*>(lParam) + 268, base.c_str());
        return 0;
    };
    std::vector<CSimElement*> tasks;
    for (int32_t key : {10, 11, 12}) {
        tasks.push_back(view->AdoptElement(MakeSimElement(view, nullptr, WaveRecord(1, key, "Task"))));
        view->expandedDiagram->AddCell(0, 2 * (key - 10), tasks.back());
    }
    view->ShowDiagram(view->expandedDiagram.get());
    g_arrangeStarts.clear();
    g_arrangeStarts_ok = true;
    SetSimArrangeStarterForTests(RecordArrangeStart);
    SendMessageA(view->window, 1224, 23, 0);
    SendMessageA(view->window, 1224, 23, 0);  // the first file is still out: nothing
    const std::string layout = folder.file("CS2ORDE") + "lYT";
    ASSERT_EQ(g_arrangeStarts, (std::vector<std::string>{layout}));
    EXPECT_TRUE(view->arrangePending);
    std::vector<uint8_t> file;
    {
        std::ifstream in(layout, std::ios::binary);
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_EQ(file.size(), 12u + 3 * 16);
    EXPECT_EQ(bytes::load_i32(file.data(), 0), 3);
    EXPECT_EQ(bytes::load_u32(file.data(), 8), view->window);
    // The program moves the first node to column 1, row 6.
    bytes::store_i32(file.data(), 12 + 4, 1);
    bytes::store_i32(file.data(), 12 + 8, 6);
    {
        std::ofstream out(layout, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    CKitGrid* before = view->expandedDiagram.get();
    SendMessageA(view->window, 1746, 0, 0);
    EXPECT_FALSE(view->arrangePending);
    EXPECT_NE(view->expandedDiagram.get(), before);
    EXPECT_EQ(view->ShownDiagram(), view->expandedDiagram.get());
    const CKitCell* moved = view->expandedDiagram->FindCellByElement(tasks[0]);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->row, 6);
    EXPECT_EQ(moved->column, 1);
    EXPECT_NE(view->expandedDiagram->FindCellByElement(tasks[2]), nullptr);
    EXPECT_FALSE(std::filesystem::exists(layout));
    SendMessageA(view->window, 1746, 0, 0);  // a second notice reads nothing
    EXPECT_EQ(view->expandedDiagram->FindCellByElement(tasks[0])->row, 6);

    // The program does not start: said once, nothing pending, and the next request tries again.
    g_arrangeStarts_ok = false;
    presenter_->clear();
    SendMessageA(view->window, 1224, 23, 0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_NE(presenter_->boxes()[0].text.find("auto-arrange program did not start"), std::string::npos);
    EXPECT_FALSE(view->arrangePending);
    EXPECT_FALSE(std::filesystem::exists(layout));
    g_arrangeStarts_ok = true;
    SendMessageA(view->window, 1224, 23, 0);
    EXPECT_EQ(g_arrangeStarts.size(), 3u);
    EXPECT_TRUE(view->arrangePending);
    SetSimArrangeStarterForTests(nullptr);
}

// A stand-in for the auto-arrange program: `script` run by the shell, watched as the real one is.
const char* g_arrangeScript = "exit 2";
bool StartWatchedArrangeScript(const std::string& path, HWND notify) {
    HANDLE program = SpawnProcess({"/bin/sh", "-c", g_arrangeScript, "tidyform", path});
    if (program == 0) return false;
    WatchAutoArrangeProgram(program, notify);
    return true;
}

// The program refuses the file (it ends without 1746) or never answers (stopped at the time limit):
// the wait ends with a message saying which, the layout file goes, and arranging works again.
TEST_F(SimViewTest, Arranging_AProgramEndingWithoutAnAnswerOrRunningPastTheLimit_EndsTheWaitWithAMessage) {
    TempFolder folder;
    const std::string base = folder.file("CS2ORDERS1");
    HWND child = makeChild();
    CSimulationView* view = open(child);
    ASSERT_NE(view, nullptr);
    host_->onMessage = [&base](UINT message, WPARAM, LPARAM lParam) -> LRESULT {
        if (message == 1335 && lParam) std::strcpy(reinterpret_cast<char*>(lParam) + 268, base.c_str());
        return 0;
    };
    CSimElement* task = view->AdoptElement(MakeSimElement(view, nullptr, WaveRecord(1, 10, "Task")));
    view->expandedDiagram->AddCell(0, 0, task);
    view->ShowDiagram(view->expandedDiagram.get());
    const std::string layout = folder.file("CS2ORDE") + "lYT";
    const struct {
        const char* script;
        const char* said;
    } cases[] = {{"exit 2", "ended without arranging it (exit code 2)"}, {"exec /bin/sleep 30", "gave no answer within"}};
    SetKitArrangeTimeLimitForTests(400);
    SetSimArrangeStarterForTests(StartWatchedArrangeScript);
    for (const auto& c : cases) {
        g_arrangeScript = c.script;
        presenter_->clear();
        SendMessageA(view->window, 1224, 23, 0);
        ASSERT_TRUE(view->arrangePending) << c.script;
        const DWORD end = GetTickCount() + 15000;
        MSG msg;
        while (GetTickCount() < end && view->arrangePending) {
            while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            Sleep(10);
        }
        EXPECT_FALSE(view->arrangePending) << "the view still waits for the program " << c.script;
        ASSERT_EQ(presenter_->boxes().size(), 1u) << c.script;
        EXPECT_NE(presenter_->boxes()[0].text.find(c.said), std::string::npos) << presenter_->boxes()[0].text;
        EXPECT_FALSE(std::filesystem::exists(layout)) << c.script;
    }
    SetKitArrangeTimeLimitForTests(0);
    SetSimArrangeStarterForTests(nullptr);
}

// The host names the work files in the Windows form: the files are made where that path points
// (not under a name with backslashes in the current folder), the auto-arrange program is given the
// file's own path, and closing the window removes what is still out.
TEST_F(SimViewTest, WindowsFormWorkPaths_NameTheFilesTheProgramAndTheWindowUse) {
    TempFolder folder;
    std::string base = folder.file("CS2ORDERS1");
    std::replace(base.begin(), base.end(), '/', '\\');
    HWND child = makeChild();
    CSimulationView* view = open(child);
    ASSERT_NE(view, nullptr);
    host_->onMessage = [&base](UINT message, WPARAM, LPARAM lParam) -> LRESULT {
        if (message == 1335 && lParam) std::strcpy(reinterpret_cast<char*>(lParam) + 268, base.c_str());
        return 0;
    };
    CSimElement* task = view->AdoptElement(MakeSimElement(view, nullptr, WaveRecord(1, 10, "Task")));
    view->expandedDiagram->AddCell(0, 0, task);
    view->ShowDiagram(view->expandedDiagram.get());
    g_arrangeStarts.clear();
    g_arrangeStarts_ok = true;
    SetSimArrangeStarterForTests(RecordArrangeStart);
    SendMessageA(view->window, 1224, 23, 0);
    const std::string layout = folder.file("CS2ORDE") + "lYT";
    EXPECT_EQ(g_arrangeStarts, (std::vector<std::string>{layout}));
    EXPECT_TRUE(std::filesystem::exists(layout));

    SendMessageA(view->window, 1224, 17, 0);  // the run's work files
    for (const char* name : {"TMWORDERS1", "QUSORDERS1", "JOBORDERS1", "ARSORDERS1"})
        EXPECT_TRUE(std::filesystem::exists(folder.file(name))) << name;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::current_path()))
        EXPECT_EQ(entry.path().filename().string().find('\\'), std::string::npos) << entry.path();
    SendMessageA(view->window, 1224, 16, 0);

    SetSimArrangeStarterForTests(nullptr);
    SendMessageA(client_, WM_MDIDESTROY, static_cast<WPARAM>(child), 0);
    EXPECT_FALSE(std::filesystem::exists(layout));
    for (const char* name : {"TMWORDERS1", "QUSORDERS1", "JOBORDERS1", "ARSORDERS1"})
        EXPECT_FALSE(std::filesystem::exists(folder.file(name))) << name;
}

// A received organisation folder with links planted at the names of the layout file and of the run's
// work files, to files of the user elsewhere and to a name where none is yet: arranging and running
// refuse the links, say why, and change no file outside the folder.
TEST_F(SimViewTest, PlantedLinks_AtTheWorkFileNames_ChangeNoFileOutsideTheFolder) {
    TempFolder folder, elsewhere;
    const std::string base = folder.file("CS2ORDERS1");
    HWND child = makeChild();
    CSimulationView* view = open(child);
    ASSERT_NE(view, nullptr);
    host_->onMessage = [&base](UINT message, WPARAM, LPARAM lParam) -> LRESULT {
        if (message == 1335 && lParam) std::strcpy(reinterpret_cast<char*>(lParam) + 268, base.c_str());
        return 0;
    };
    CSimElement* task = view->AdoptElement(MakeSimElement(view, nullptr, WaveRecord(1, 10, "Task")));
    view->expandedDiagram->AddCell(0, 0, task);
    view->ShowDiagram(view->expandedDiagram.get());
    const std::vector<std::string> planted = {"CS2ORDElYT", "TMWORDERS1", "QUSORDERS1", "JOBORDERS1", "ARSORDERS1"};
    for (size_t i = 0; i < planted.size(); ++i) {
        const std::string target = elsewhere.file("file" + std::to_string(i));
        if (i % 2 == 0) elsewhere.write("file" + std::to_string(i), "nineteen bytes here");
        ASSERT_EQ(symlink(target.c_str(), folder.file(planted[i]).c_str()), 0);
    }
    g_arrangeStarts.clear();
    g_arrangeStarts_ok = true;
    SetSimArrangeStarterForTests(RecordArrangeStart);
    SendMessageA(view->window, 1224, 23, 0);  // arrange
    EXPECT_TRUE(g_arrangeStarts.empty()) << "nothing to arrange without the layout file";
    SendMessageA(view->window, 1224, 17, 0);  // the run's work files
    SendMessageA(view->window, 1224, 16, 0);
    SetSimArrangeStarterForTests(nullptr);
    SendMessageA(client_, WM_MDIDESTROY, static_cast<WPARAM>(child), 0);

    for (size_t i = 0; i < planted.size(); ++i) {
        SCOPED_TRACE(planted[i]);
        const std::string name = "file" + std::to_string(i);
        if (i % 2 == 0)
            EXPECT_EQ(elsewhere.read(name), "nineteen bytes here");
        else
            EXPECT_FALSE(std::filesystem::exists(elsewhere.file(name)));
    }
    ASSERT_EQ(presenter_->boxes().size(), 2u);
    for (const auto& box : presenter_->boxes())
        EXPECT_NE(box.text.find("The create operation stopped after reaching a symbolic link."), std::string::npos) << box.text;
}

// ---- The space window: laying the shown diagram out by hand ----

// Cells of 80 pixels from the pane's origin: A at row 1, column 0; B at row 0, column 0; C at row
// 2, column 3, joined from B.
TEST_F(SimViewTest, SpaceWindow_RowsBendsAndDrags) {
    HWND child = makeChild();
    CSimulationView* view = open(child);
    ASSERT_NE(view, nullptr);
    auto* space = dynamic_cast<CSimSpaceWindow*>(view->pane);
    ASSERT_NE(space, nullptr);
    char className[32] = "";
    GetClassNameA(space->window, className, sizeof className);
    EXPECT_STREQ(className, "OruSimSpace");
    CKitGrid* grid = view->expandedDiagram.get();
    view->ShowDiagram(grid);
    CSimElement* a = view->AdoptElement(MakeSimElement(view, nullptr, WaveRecord(1, 10, "A")));
    CSimElement* b = view->AdoptElement(MakeSimElement(view, nullptr, WaveRecord(1, 11, "B")));
    CSimElement* c = view->AdoptElement(MakeSimElement(view, nullptr, WaveRecord(1, 12, "C")));
    grid->AddCell(1, 0, a);
    CKitCell* bNode = grid->AddCell(0, 0, b);
    CKitCell* cNode = grid->AddCell(2, 3, c);
    std::array<uint8_t, 137> connector{};
    CSimLink* bc = MakeSimLink(view, b, c, connector.data());
    CKitLink* link = grid->AddLink(bc, bNode, cNode);
    ASSERT_NE(link, nullptr);
    ASSERT_EQ(grid->cellWidth, 80);
    const HWND w = space->window;
    auto at = [](int x, int y) { return static_cast<LPARAM>(MAKELONG(x, y)); };

    // A click on the line between rows 0 and 1 inserts a row: A moves down; a right-click on the
    // same line removes it again while it is empty.
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, at(40, 80));
    EXPECT_EQ(grid->FindCellByElement(a)->row, 2);
    SendMessageA(w, WM_RBUTTONDOWN, MK_RBUTTON, at(40, 80));
    EXPECT_EQ(grid->FindCellByElement(a)->row, 1);
    SendMessageA(w, WM_RBUTTONDOWN, MK_RBUTTON, at(40, 80));  // row 1 holds A: it stays
    EXPECT_EQ(grid->FindCellByElement(a)->row, 1);

    // A right-click on the link next to B's end bends it 0.17 column inside the ends; again
    // removes the bend.
    EXPECT_EQ(link->bendColumn, -1.0f);
    SendMessageA(w, WM_RBUTTONDOWN, MK_RBUTTON, at(12, 8));
    EXPECT_FLOAT_EQ(link->bendColumn, 0.17f);
    SendMessageA(w, WM_RBUTTONDOWN, MK_RBUTTON, at(12, 8));
    EXPECT_EQ(link->bendColumn, -1.0f);

    // A drag of A that moves under 4 pixels leaves it where it is and selects it.
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, at(40, 120));
    EXPECT_EQ(space->dragMode, 1);
    SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, at(42, 122));
    EXPECT_FALSE(space->moved);
    SendMessageA(w, WM_LBUTTONUP, 0, at(42, 122));
    EXPECT_EQ(space->dragMode, 0);
    const CKitCell* aNode = grid->FindCellByElement(a);
    EXPECT_EQ(aNode->row, 1);
    EXPECT_EQ(aNode->column, 0);
    EXPECT_EQ(grid->selectedNode(), aNode);
    // A real drag of A (no links, any column) to row 3, column 1 moves it there.
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, at(40, 120));
    SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, at(120, 280));
    EXPECT_TRUE(space->moved);
    SendMessageA(w, WM_LBUTTONUP, 0, at(120, 280));
    EXPECT_EQ(grid->FindCellByElement(a)->row, 3);
    EXPECT_EQ(grid->FindCellByElement(a)->column, 1);
}

// A link's bend dragged and dropped lands within the link's ends, whichever way the link runs:
// cells of 80 pixels, B at row 0, column 0 joined to C at row 2, column 3 (left to right), D at
// row 4, column 3 joined to E at row 6, column 0 (right to left).
TEST_F(SimViewTest, SpaceWindow_ABendDroppedLandsBetweenTheLinksEnds_EitherWay) {
    HWND child = makeChild();
    CSimulationView* view = open(child);
    ASSERT_NE(view, nullptr);
    auto* space = dynamic_cast<CSimSpaceWindow*>(view->pane);
    ASSERT_NE(space, nullptr);
    CKitGrid* grid = view->expandedDiagram.get();
    view->ShowDiagram(grid);
    std::array<uint8_t, 137> connector{};
    auto place = [&](int32_t id, const char* name, int32_t row, int32_t column) {
        CSimElement* e = view->AdoptElement(MakeSimElement(view, nullptr, WaveRecord(1, id, name)));
        return std::make_pair(e, grid->AddCell(row, column, e));
    };
    const auto b = place(11, "B", 0, 0), c = place(12, "C", 2, 3), d = place(13, "D", 4, 3), e = place(14, "E", 6, 0);
    CKitLink* rightwards = grid->AddLink(MakeSimLink(view, b.first, c.first, connector.data()), b.second, c.second);
    CKitLink* leftwards = grid->AddLink(MakeSimLink(view, d.first, e.first, connector.data()), d.second, e.second);
    ASSERT_NE(rightwards, nullptr);
    ASSERT_NE(leftwards, nullptr);
    ASSERT_EQ(grid->cellWidth, 80);
    auto at = [](int x, int y) { return static_cast<LPARAM>(MAKELONG(x, y)); };
    struct Case {
        const char* what;
        CKitLink* link;
        float pressRow;  // a row between the link's two rows
        float dropped;   // the column the bend is dropped at
        float bend;
    };
    const Case cases[] = {
        {"left to right, inside", rightwards, 1.25f, 1.5f, 1.5f},
        {"left to right, beyond the target", rightwards, 1.25f, 3.9f, 3.0f},
        {"right to left, inside", leftwards, 5.25f, 1.5f, 1.5f},
        {"right to left, nearer the target", leftwards, 5.25f, 0.75f, 0.75f},
        {"right to left, beyond the source", leftwards, 5.25f, 3.9f, 3.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.link->bendColumn = 2.0f;
        const int32_t pressY = static_cast<int32_t>(k.pressRow * 80);
        ASSERT_EQ(grid->HitLink(160, pressY), k.link);
        SendMessageA(space->window, WM_LBUTTONDOWN, MK_LBUTTON, at(160, pressY));
        EXPECT_EQ(space->dragMode, 9);
        const int32_t dropX = static_cast<int32_t>(k.dropped * 80);
        SendMessageA(space->window, WM_MOUSEMOVE, MK_LBUTTON, at(dropX, pressY));
        SendMessageA(space->window, WM_LBUTTONUP, 0, at(dropX, pressY));
        EXPECT_EQ(space->dragMode, 0);
        EXPECT_NEAR(k.link->bendColumn, k.bend, 0.02);
    }
}

}  // namespace
