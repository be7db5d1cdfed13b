// The simulation tables window: one per process, in the lower half of the simulation window, with
// a 30-pixel tool bar over five result grids of which one is shown. The simulation view feeds it
// the run's figures when it is made and the job results by messages.
#include "libs/simtables/simtables.h"

#include "libs/simtables/animate_call.h"
#include "libs/simtables/job_register.h"
#include "libs/simtables/job_tree.h"
#include "libs/simtables/result_cells.h"
#include "libs/simtables/sim_table_toolbar.h"
#include "libs/simtables/sim_tables_state.h"
#include "libs/simtables/table_generation.h"
#include "libs/simtables/table_messages.h"
#include "libs/simtables/table_preferences.h"
#include "libs/simtables/value_units.h"

#include "shared/records/simulation_records.h"
#include "shared/sheetgrid/sheet_export.h"
#include "shared/sheetgrid/sheet_grid.h"

#include "platform/win32/bytes.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kTablesClass[] = "TARVIK_SHEET";
constexpr int kToolBarHeight = 30;

namespace msg {
constexpr UINT currency = 1174;
constexpr UINT calendar = 1728;
constexpr UINT jobResult = 4024;
constexpr UINT jobComplete = 1424;
constexpr UINT runEnded = 1726;
constexpr UINT exportTable = 1121;
constexpr UINT animate = 1426;
constexpr UINT insertJob = 1124;
constexpr UINT nameJob = 1125;
constexpr UINT preferences = 1122;
constexpr UINT gridResized = 1025;
constexpr UINT newSplit = 1835;
constexpr UINT animationPace = 1430;
}  // namespace msg

HINSTANCE TabulonInstance() { return GetModuleHandleA("Tabulon"); }

void SendToGridWindows(const CSheetGrid* grid, UINT message) {
    if (grid == nullptr) return;
    for (HWND w : {grid->body, grid->titleBar, grid->margin}) SendMessageA(w, message, 0, 0);
}

void ShowGridWindows(const CSheetGrid* grid, int command) {
    if (grid == nullptr) return;
    for (HWND w : {grid->body, grid->titleBar, grid->margin}) ShowWindow(w, command);
}

void ShowCurrentTable() {
    for (int32_t table = 1; table <= 5; ++table) {
        const CSheetGrid* grid = GridOfTable(table);
        SendToGridWindows(grid, msg::gridResized);
        ShowGridWindows(grid, table == SimTables().currentTable ? SW_SHOW : SW_HIDE);
    }
}

void TakeCurrency(const char* text) {
    if (text != nullptr) {
        std::string currency = std::string(text).substr(0, 63);
        const size_t last = currency.find_last_not_of(' ');
        SimTables().currency = last == std::string::npos ? std::string() : currency.substr(0, last + 1);
    }
    if (CSheetGrid* jobs = GridOfTable(sim_table::jobs)) SetCurrencyTitle(*jobs, 12);
    if (CSheetGrid* resources = GridOfTable(sim_table::resources)) {
        SetCurrencyTitle(*resources, 9);
        SetCurrencyTitle(*resources, 10);
    }
    if (CSheetGrid* tasks = GridOfTable(sim_table::tasks)) SetCurrencyTitle(*tasks, 6);
    // The new titles fitted every column to its title again.
    WidenFilledTables();
}

void Relayout(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    HWND toolBar = SimTables().toolBar;
    if (toolBar) {
        MoveWindow(toolBar, 0, 0, client.right, kToolBarHeight, TRUE);
        ShowWindow(toolBar, SW_SHOW);
        InvalidateRect(toolBar, nullptr, FALSE);
    }
    ShowCurrentTable();
    SendMessageA(GetParent(window), msg::newSplit, static_cast<WPARAM>(client.bottom), 0);
}

// Frees the run's records and the data block.
void ReleaseRunData() {
    SimTablesState& s = SimTables();
    for (HGLOBAL* block : {&s.tasks, &s.resources}) {
        if (*block == 0) continue;
        GlobalUnlock(*block);
        GlobalFree(*block);
        *block = 0;
    }
    s.taskRecords = nullptr;
    s.resourceRecords = nullptr;
    if (s.data != 0) GlobalFree(s.data);
    s.data = 0;
}

// Keeps the data block's counts and locks its record blocks (each at least as long as its count
// says, else that table stays empty).
void TakeRunData(HGLOBAL data) {
    SimTablesState& s = SimTables();
    s.data = data;
    const auto* d = data != 0 && GlobalSize(data) >= sim_data_block::size ? static_cast<const uint8_t*>(GlobalLock(data))
                                                                          : nullptr;
    if (d == nullptr) return;
    s.taskCount = std::max(bytes::load_i32(d, sim_data_block::task_count), 0);
    s.tasks = bytes::load_u32(d, sim_data_block::tasks);
    s.resourceCount = std::max(bytes::load_i32(d, sim_data_block::resource_count), 0);
    s.resources = bytes::load_u32(d, sim_data_block::resources);
    GlobalUnlock(data);
    if (s.tasks != 0 && GlobalSize(s.tasks) >= static_cast<size_t>(s.taskCount) * sim_task_result::size)
        s.taskRecords = static_cast<const uint8_t*>(GlobalLock(s.tasks));
    if (s.resources != 0 && GlobalSize(s.resources) >= static_cast<size_t>(s.resourceCount) * sim_resource_result::size)
        s.resourceRecords = static_cast<const uint8_t*>(GlobalLock(s.resources));
    if (s.taskRecords == nullptr) s.taskCount = 0;
    if (s.resourceRecords == nullptr) s.resourceCount = 0;
}

void OnCreate(HWND window) {
    SimTablesState& s = SimTables();
    s.window = window;
    SimTableSettings& preferences = TablePreferences();
    preferences.jobsUnit = preferences.resourcesUnit = preferences.tasksUnit = display_unit::days;
    LoadSimTablePreferences();
    RECT client{};
    GetClientRect(window, &client);
    s.toolBar = CreateSimToolBar(window, client);
    if (!SimTableLayouts(window, kToolBarHeight)) {
        for (CSheetGrid*& grid : s.grids) grid = nullptr;  // their margins delete them with the window
    }
    s.jobTree = CreateJobTree();
    SendMessageA(GetParent(window), msg::animationPace, 0, AnimationPace());
    SendMessageA(window, msg::currency, 0, 0);
}

void OnDestroy() {
    SimTablesState& s = SimTables();
    JobRegister().clear();
    ReleaseRunData();
    RemoveTableFiles();
    DestroyJobTree(s.jobTree);
    s = SimTablesState{};
}

void OnAnimate(HGLOBAL block) {
    if (block != 0) MoveAnimationBlock(block);
}

LRESULT CALLBACK SimTablesWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    SimTablesState& s = SimTables();
    switch (message) {
    case WM_CREATE: OnCreate(window); break;
    case WM_SIZE:
    case msg::gridResized: Relayout(window); break;
    case WM_PAINT:
        if (s.toolBar) ShowWindow(s.toolBar, SW_SHOW);
        ShowCurrentTable();
        break;
    case WM_DESTROY:
        OnDestroy();
        DefWindowProcA(window, message, wParam, lParam);
        return 1;
    case msg::currency: TakeCurrency(reinterpret_cast<const char*>(lParam)); return 0;
    case msg::calendar: SetWorkingCalendarWord(static_cast<uint32_t>(lParam)); return 0;
    case msg::jobResult:
        TakeJobResult(window, static_cast<int32_t>(wParam), reinterpret_cast<const uint8_t*>(lParam));
        return 0;
    case msg::jobComplete: CompleteJob(static_cast<int32_t>(wParam), LOWORD(lParam)); return 0;
    case msg::runEnded:
        RefreshJobTable(0);
        if (s.toolBar) InvalidateRect(s.toolBar, nullptr, TRUE);
        return 0;
    case msg::exportTable:
        if (CSheetGrid* grid = GridOfTable(s.currentTable)) {
            // The money figures show the run's currency sign in front.
            grid->moneySign = s.currency;
            ExportTableToSheet(window, *grid);
        }
        return 0;
    case msg::animate: OnAnimate(static_cast<HGLOBAL>(wParam)); return 0;
    case msg::insertJob:
        if (InsertJob(static_cast<int32_t>(wParam), s.currentParent) && s.jobTree)
            s.jobTree->AddJobTreeLink(s.currentParent, static_cast<int32_t>(wParam));
        return 0;
    case msg::nameJob:
        if (lParam != 0)
            SetJobText(1, static_cast<int32_t>(wParam), RepetitionName(reinterpret_cast<const char*>(lParam)));
        return 0;
    case sim_toolbar_message::jobs:
    case sim_toolbar_message::resources:
    case sim_toolbar_message::tasks:
    case sim_toolbar_message::queues:
        s.currentTable = message == sim_toolbar_message::jobs        ? sim_table::jobs
                         : message == sim_toolbar_message::resources ? sim_table::resources
                         : message == sim_toolbar_message::tasks     ? sim_table::tasks
                                                                     : sim_table::queues;
        ShowCurrentTable();
        return 0;
    case sim_toolbar_message::enlarge:
    case sim_toolbar_message::shrink:
        if (CSheetGrid* grid = GridOfTable(s.currentTable)) {
            if (message == sim_toolbar_message::enlarge) grid->EnlargeFont();
            else grid->ShrinkFont();
            grid->RepaintAll(true);
        }
        return 0;
    case msg::preferences: ShowSimTablePreferences(window); return 0;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterSimTablesClass() {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = SimTablesWndProc;
    wc.hInstance = TabulonInstance();
    wc.hCursor = LoadCursorA(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kTablesClass;
    RegisterClassA(&wc);
}

}  // namespace

SimTablesState& SimTables() {
    static SimTablesState state;
    return state;
}

CSheetGrid* GridOfTable(int32_t table) {
    return table >= 1 && table <= 5 ? SimTables().grids[static_cast<size_t>(table - 1)] : nullptr;
}

HWND SimTablesWindow() { return SimTables().window; }

extern "C" HWND _CreateSIMTable(HWND parent, const int32_t* rectangle, HGLOBAL data, int32_t) {
    SimTablesState& s = SimTables();
    if (s.instance) {
        MessageBoxA(GetFocus(), "Cannot run more than one instance", "Error", MB_OK);
        return 0;
    }
    if (parent == 0 || rectangle == nullptr) {
        // Nothing to show it in: the block is taken all the same.
        TakeRunData(data);
        ReleaseRunData();
        s = SimTablesState{};
        return 0;
    }
    s.instance = true;
    TakeRunData(data);
    RegisterSimTablesClass();
    RegisterSimToolBarClass(TabulonInstance());
    HWND window = CreateWindowExA(0, kTablesClass, "PARENT OF SS", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_THICKFRAME,
                                  rectangle[0], rectangle[1], rectangle[2], rectangle[3], parent, 0, TabulonInstance(),
                                  nullptr);
    if (window == 0) {
        ReleaseRunData();
        RemoveTableFiles();
        DestroyJobTree(s.jobTree);
        s = SimTablesState{};
        return 0;
    }
    if (GridOfTable(sim_table::tasks) == nullptr) {
        DestroyWindow(window);
        return 0;
    }
    FillTablesAtCreation();
    JobRegister().clear();
    Relayout(window);
    return window;
}
