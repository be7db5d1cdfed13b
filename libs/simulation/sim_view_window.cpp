// The window side of the simulation view: its three tool bars and the diagram pane in the MDI
// child, the layout of the client area, the messages the host and the bars send it, the display
// settings of the process header block, and the tool commands of the expanded-process state.
#include "libs/simulation/sim_view.h"

#include "libs/simulation/sim_element.h"
#include "libs/simulation/sim_host.h"
#include "libs/simulation/sim_space_window.h"
#include "libs/simulation/sim_process.h"
#include "libs/simulation/sim_tool_pictures.h"

#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_layout_file.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/kit_toolbar.h"
#include "shared/hostclient/diagram_style_block.h"

#include <string>
#include <vector>

namespace {

// The child-window field of the view window record in the MDI child's window long 0.
constexpr size_t kRecordContentWindow = 5;
constexpr int32_t kTableInset = 5;


// Text format records the view builds its formats from (record 3 is not used).
constexpr int kUsedFormats[] = {0, 1, 2, 4, 5, 6, 7, 8};

struct ToolButtonRow {
    uint8_t kind;
    int32_t x;
    int32_t command;
    int32_t tip;
    const char* pictures[3];
};

constexpr ToolButtonRow kProcessBar[] = {
    {KitModeButton, 1, 1, 520, {"HAND1", "HAND2", nullptr}},
    {KitCommandButton, 27, 11, 524, {"REDUCE1", "REDUCE2", nullptr}},
    {KitCommandButton, 53, 10, 523, {"BLOW1", "BLOW2", nullptr}},
    {KitCommandButton, 79, 21, 554, {"PRINT1", "PRINT2", "PRINT1"}},
    {KitCommandButton, 131, 14, 1301, {"CASE1", "CASE2", "CASE3"}},
    {KitCommandButton, 157, 17, 1302, {"SIM1", "SIM2", "SIM3"}},
    {KitCommandButton, 235, 31, 1312, {"EXPDOWN1", "EXPDOWN2", "EXPDOWN1"}},
    {KitCommandButton, 261, 30, 1311, {"EXPUP1", "EXPUP2", "EXPUP1"}},
    {KitCommandButton, 287, 24, 1310, {"EXIT1", "EXIT2", "EXIT3"}},
};

constexpr ToolButtonRow kCaseBar[] = {
    {KitModeButton, 1, 1, 520, {"HAND1", "HAND2", nullptr}},
    {KitCommandButton, 27, 11, 524, {"REDUCE1", "REDUCE2", nullptr}},
    {KitCommandButton, 53, 10, 523, {"BLOW1", "BLOW2", nullptr}},
    {KitCommandButton, 79, 15, 1303, {"GEN1", "GEN2", "GEN3"}},
    {KitCommandButton, 105, 22, 1304, {"EXPCASE1", "EXPCASE2", "EXPCASE3"}},
    {KitCommandButton, 313, 13, 1310, {"EXIT1", "EXIT2", "EXIT3"}},
};

constexpr ToolButtonRow kSimulationBar[] = {
    {KitModeButton, 1, 1, 520, {"HAND1", "HAND2", nullptr}},
    {KitCommandButton, 27, 11, 524, {"REDUCE1", "REDUCE2", nullptr}},
    {KitCommandButton, 53, 10, 523, {"BLOW1", "BLOW2", nullptr}},
    {KitCommandButton, 105, 18, 1306, {"STEP1", "STEP2", "STEP3"}},
    {KitCommandButton, 131, 19, 1305, {"SIMPLAY1", "SIMPLAY2", "SIMPLAY3"}},
    {KitCommandButton, 157, 25, 1307, {"SIMPAUSE1", "SIMPAUSE2", "SIMPAUSE3"}},
    {KitCommandButton, 183, 26, 1308, {"SIMSTOP1", "SIMSTOP2", "SIMSTOP3"}},
    {KitCommandButton, 209, 20, 1309, {"SIMOPT1", "SIMOPT2", "SIMOPT3"}},
    {KitCommandButton, 235, 32, 1318, {"SIMOPTNEW1", "SIMOPTNEW2", "SIMOPTNEW3"}},
    {KitCommandButton, 287, 16, 1310, {"EXIT1", "EXIT2", "EXIT3"}},
};

namespace tool_command {
constexpr int32_t BlowUp = 10;
constexpr int32_t Reduce = 11;
constexpr int32_t Generate = 15;
constexpr int32_t LeaveSimulation = 16;
constexpr int32_t Simulate = 17;
constexpr int32_t Print = 21;
constexpr int32_t Exit = 24;
constexpr int32_t OpenProcess = 29;
constexpr int32_t MainProcessDiagram = 30;
constexpr int32_t ExpandedDiagram = 31;
constexpr int32_t Arrange = 23;
constexpr int32_t ArrangeMainDiagram = 3259;
}  // namespace tool_command

template <size_t N>
CKitToolBar* MakeBar(CSimulationView* view, const ToolButtonRow (&rows)[N]) {
    const HINSTANCE module = SimvexModuleInstance();
    std::vector<KitButtonDescriptor> descriptors;
    for (const ToolButtonRow& row : rows) {
        KitButtonDescriptor d;
        d.kind = row.kind;
        d.x = row.x;
        d.commandId = row.command;
        d.helpTextId = row.tip;
        d.hostWindow = view->hostWindow;
        for (int face = 0; face < 3; ++face)
            d.bitmaps[face] = row.pictures[face] != nullptr ? LoadBitmapA(module, row.pictures[face]) : 0;
        descriptors.push_back(d);
    }
    return new CKitToolBar(view, descriptors.data(), static_cast<int32_t>(descriptors.size()));
}

// The view's own copy of a pen the host hands over, so that both may delete theirs.
HPEN CopyOfPen(uint32_t handle) {
    LOGPEN description{};
    if (handle == 0 || GetObjectA(static_cast<HGDIOBJ>(handle), sizeof description, &description) != sizeof description)
        return 0;
    return CreatePenIndirect(&description);
}

}  // namespace

CSimulationView* SimulationViewOf(HWND kitWindow) { return dynamic_cast<CSimulationView*>(KitWindowObject(kitWindow)); }

void CSimulationView::makeToolBars() {
    const HINSTANCE module = SimvexModuleInstance();
    if (HBITMAP probe = LoadBitmapA(module, "HAND1")) DeleteObject(probe);
    else RegisterSimToolPictures(module);
    processBar = MakeBar(this, kProcessBar);
    caseBar = MakeBar(this, kCaseBar);
    simulationBar = MakeBar(this, kSimulationBar);
}

int32_t CSimulationView::CreateKitWindow() {
    if (!CreateKitWindowInViewChild(mdiChild)) return 0;
    pane = new CSimSpaceWindow(this, this, 0, kBarHeight, width, (height - kBarHeight) / 2);
    pane->CreateKitWindow();
    for (CKitToolBar* bar : {processBar, caseBar, simulationBar}) bar->CreateKitWindow();
    processBar->Show();
    shownBar = processBar;
    pane->SetContent(expandedDiagram.get());
    pane->Show();
    PressToolButtonById(processBar, 1);
    LayOut();
    return 0;
}

LRESULT CSimulationView::OnDestroy(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (runState > sim_run_state::Cases) ToolCommand(tool_command::LeaveSimulation);
    std::string namePath, basePath;
    SimWorkFilePaths(window, 1, nullptr, &namePath, &basePath);
    if (HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(mdiChild, 0))) {
        if (auto* r = static_cast<uint8_t*>(GlobalLock(record))) {
            if (GlobalSize(record) >= kRecordContentWindow + 4 && bytes::load_u32(r, kRecordContentWindow) == window)
                bytes::store_u32(r, kRecordContentWindow, 0);
            GlobalUnlock(record);
        }
    }
    destroyView();
    return CKitWindow::OnDestroy(w, m, wp, lp);
}

LRESULT CSimulationView::OnSize(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    width = LOWORD(lp);
    height = HIWORD(lp);
    LayOut();
    return CKitWindow::OnSize(w, m, wp, lp);
}

void CSimulationView::LayOut() {
    if (pane == nullptr) return;
    if (runState == sim_run_state::ExpandedProcess || tableWindow == 0) {
        MoveKitWindow(pane, 0, kBarHeight, width, height - kBarHeight);
        return;
    }
    const int32_t half = (height - kBarHeight) / 2;
    MoveKitWindow(pane, 0, kBarHeight, width, half);
    MoveWindow(tableWindow, -kTableInset, half + 27, width + 2 * kTableInset, half + 3, TRUE);
}

LRESULT CSimulationView::onTableHeight(int32_t newHeight) {
    if (newHeight == tableHeight) return 0;
    tableHeight = newHeight;
    if (tableWindow != 0)
        MoveWindow(tableWindow, -kTableInset, height - newHeight + 8, width + 2 * kTableInset, newHeight, TRUE);
    MoveKitWindow(pane, 0, kBarHeight, width, height - newHeight - 19);
    return 0;
}

LRESULT CSimulationView::OnPrivateMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case sim_view_msg::HoverTip:
        SimForwardHoverTip(static_cast<HWND>(wParam), static_cast<int32_t>(lParam));
        return 0;
    case sim_view_msg::PrintShown: SimPrintDiagram(shownDiagram, 1); return 0;
    case sim_view_msg::PrintShownPlain: SimPrintDiagram(shownDiagram, 0); return 0;
    case sim_view_msg::ToolCommand: ToolCommand(static_cast<int32_t>(wParam)); return 0;
    case sim_view_msg::ReportCases: ReportCases(reinterpret_cast<HGLOBAL*>(lParam)); return 0;
    case sim_view_msg::CaseRowChosen: CaseRowChosen(static_cast<int32_t>(LOWORD(lParam))); return 0;
    case sim_view_msg::ReportCase: ReportCase(static_cast<int32_t>(wParam), reinterpret_cast<HGLOBAL*>(lParam)); return 0;
    case sim_view_msg::ArrangeFinished: ArrangeFinished(); return 0;
    case kKitLayoutNotArranged: ArrangeNotDone(wParam, lParam); return 0;
    case sim_view_msg::DisplaySettings: onDisplaySettings(static_cast<HGLOBAL>(wParam)); return 0;
    case sim_view_msg::TableHeight: return onTableHeight(static_cast<int32_t>(wParam));
    default: return 0;
    }
}

void CSimulationView::SetRunState(uint8_t state) { runState = state; }

void CSimulationView::ShowDiagram(CKitGrid* grid) {
    shownDiagram = grid;
    if (pane != nullptr) pane->SetContent(grid);
    RedrawPane();
}

void CSimulationView::RedrawPane() {
    if (pane != nullptr && pane->window != 0) InvalidateRect(pane->window, nullptr, TRUE);
}

void CSimulationView::ToolCommand(int32_t code) {
    switch (code) {
    case tool_command::BlowUp:
    case tool_command::Reduce:
        if (shownDiagram != nullptr) shownDiagram->Zoom(code == tool_command::BlowUp ? 1 : -1);
        RedrawPane();
        return;
    case tool_command::Print: SimPrintDiagram(shownDiagram, 0); return;
    case tool_command::Exit:
        // Posted: the child, and this view with it, must not go while the button is still pressed.
        PostMessageA(mdiChild, WM_CLOSE, 0, 0);
        return;
    case tool_command::OpenProcess: {
        auto* selected = shownDiagram != nullptr ? dynamic_cast<CSimElement*>(shownDiagram->GetSelectedElement()) : nullptr;
        if (selected != nullptr && selected->owningProcess() != nullptr)
            SimOpenProcessWindow(selected->owningProcess()->processId);
        return;
    }
    case tool_command::MainProcessDiagram:
    case tool_command::ExpandedDiagram: {
        if (processes.size() < 2) return;
        CKitGrid* wanted =
            code == tool_command::ExpandedDiagram ? expandedDiagram.get() : processes.front()->ownGrid.get();
        if (wanted != nullptr && wanted != shownDiagram) ShowDiagram(wanted);
        return;
    }
    case tool_command::Generate: GenerateFromCase(); return;
    case tool_command::Arrange:
    case tool_command::ArrangeMainDiagram: Arrange(code); return;
    default:
        if (!CaseCommand(code)) RunCommand(code);
        return;
    }
}

void CSimulationView::SetProcessHeader(HGLOBAL block) {
    if (processHeader != 0 && processHeader != block) GlobalFree(processHeader);
    processHeader = block;
    LoadDisplaySettings();
}

void CSimulationView::LoadDisplaySettings() {
    freeDisplaySettings();
    gridPen = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
    for (CKitGrid* grid : {expandedDiagram.get(), caseDiagram.get()})
        if (grid != nullptr) grid->gridPen = gridPen;
    DiagramStyleBlock b;
    if (!ReadDiagramStyleBlock(processHeader, &b)) return;
    gridPenRecord.gridStep = b.gridStep;
    gridPenRecord.option = b.gridOption;
    gridPenRecord.showGrid = b.showGrid;
    gridPenRecord.pen = static_cast<int32_t>(b.gridPen);
    gridPenRecord.arrows = b.arrows;
    markedPen = CopyOfPen(b.markedPen);
    unmarkedPen = CopyOfPen(b.unmarkedPen);
    for (int k : kUsedFormats) {
        const DiagramTextStyle& f = b.styles[static_cast<size_t>(k)];
        SimKindDisplay& d = kindDisplay[static_cast<size_t>(k)];
        d.fillBrush = f.fillBrush;
        d.fillMode = f.fillMode;
        d.fonts[0] = f.fonts[0];
        d.fonts[1] = f.fonts[1];
        d.labelChoices[0] = f.selectors[0];
        d.labelChoices[1] = f.selectors[1];
        d.textColours[0] = f.textColours[0];
        d.textColours[1] = f.textColours[1];
    }
}

void CSimulationView::freeDisplaySettings() {
    for (HPEN* pen : {&gridPen, &markedPen, &unmarkedPen}) {
        if (*pen != 0) DeleteObject(*pen);
        *pen = 0;
    }
    for (CKitGrid* grid : {expandedDiagram.get(), caseDiagram.get()})
        if (grid != nullptr) grid->gridPen = 0;
    kindDisplay = {};
    gridPenRecord = {};
}

void CSimulationView::onDisplaySettings(HGLOBAL block) {
    if (block == 0) return;
    SetProcessHeader(block);
    DiagramStyleBlock b;
    const bool read = ReadDiagramStyleBlock(block, &b);
    const uint32_t marked = read ? b.markedPen : 0, unmarked = read ? b.unmarkedPen : 0;
    const int32_t pens = static_cast<int32_t>(((marked & 0xFFFF) << 16) | (unmarked & 0xFFFF));
    for (CSimProcess* process : processes) {
        JobStateRecord context(sim_kind::DisplaySettings);
        SimMessage message{nullptr, &context, sim_kind::DisplaySettings, 0, SimMessageData{nullptr, nullptr, pens}};
        process->HandleMessage(message);
    }
    RedrawPane();
}
