// The station view: its tool bar, window, messages, tool commands and the routing table below the
// station diagram.
#include "libs/stationview/station_view.h"

#include "libs/singletable/singletable.h"
#include "libs/stationview/routing_table.h"
#include "libs/stationview/station_space_window.h"
#include "libs/stationview/timbrel_library.h"

#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/kit_layout_file.h"
#include "shared/diagramkit/kit_toolbar.h"
#include "shared/hostclient/diagram_style_block.h"

#include <array>
#include <cstring>
#include <iterator>

namespace {

// The view's own class cannot go while its window is being destroyed; a thread timer takes it away
// once the window is gone. While another view still has a window, the class stays for it, and that
// view's end tries again.
HINSTANCE& ViewClassInstance() {
    static HINSTANCE instance = 0;
    return instance;
}

void CALLBACK UnregisterViewClass(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(0, id);
    UnregisterClassA("OruTimbrelDiag", ViewClassInstance());
}


struct StationTool {
    uint8_t kind;
    const char* pictures[3];
    int32_t x;
    int32_t command;
    int32_t tip;
};
// The generate button has a tip of its own: the number it shared with the simulation view's
// case-table button showed "Case Table" over it.
constexpr StationTool kStationTools[] = {
    {KitModeButton, {"HAND1", "HAND2", "HAND2"}, 1, station_command::Hand, 520},
    {KitCommandButton, {"REDUCE1", "REDUCE2", "REDUCE1"}, 27, station_command::ZoomOut, 524},
    {KitCommandButton, {"BLOW1", "BLOW2", "BLOW1"}, 53, station_command::ZoomIn, 523},
    {KitCommandButton, {"GEN1", "GEN2", "GEN3"}, 105, station_command::Generate, 1314},
    {KitCommandButton, {"EXIT1", "EXIT2", "EXIT3"}, 157, station_command::Exit, 1310},
};

// A pen's colour; `otherwise` for no pen.
COLORREF PenColour(uint32_t pen, COLORREF otherwise) {
    LOGPEN description{};
    if (pen == 0 || GetObjectA(static_cast<HGDIOBJ>(pen), sizeof description, &description) != sizeof description)
        return otherwise;
    return description.lopnColor;
}

// The link colours and the six text styles the elements draw with, from the main program's block.
// Its nine styles are named by what they belong to in the diagram; the station view takes those
// of tasks, PIPs (kept, unused), phis, external processes (their first text, go-tos and stops),
// external entities (external processes, entities and go-tos) and decisions (with choices).
StationStyles StylesFromBlock(const DiagramStyleBlock* block) {
    StationStyles styles;
    if (block == nullptr) return styles;
    const DiagramStyleBlock& b = *block;
    using namespace diagram_style;
    constexpr StyleIndex kTaken[] = {Task, Pip, Phi, ExternalProcess, ExternalEntity, Decision};
    styles.fromHost = true;
    styles.plainLink = PenColour(b.unmarkedPen, styles.plainLink);
    styles.highlightedLink = PenColour(b.markedPen, styles.highlightedLink);
    for (size_t k = 0; k < styles.text.size(); ++k) {
        const DiagramTextStyle& from = b.styles[kTaken[k]];
        StationTextStyle& to = styles.text[k];
        to.fill = static_cast<HBRUSH>(from.fillBrush);
        to.unitColour = from.fillMode != 0;
        to.fonts = {static_cast<HFONT>(from.fonts[0]), static_cast<HFONT>(from.fonts[1])};
        to.selectors = from.selectors;
        to.colours = {from.textColours[0], from.textColours[1]};
    }
    return styles;
}

}  // namespace

std::string LayoutPathOf(const std::string& workPath) { return KitWorkFileSibling(workPath, kKitLayoutExtension); }

CStationView::CStationView(HWND host, HWND child, HGLOBAL block)
    : CKitHostWindow(nullptr, TimbrelInstance(), host), mdiChild(child), headerBlock(block),
      model(std::make_unique<CStationModel>()) {
    DiagramStyleBlock read;
    const bool hasBlock = ReadDiagramStyleBlock(block, &read);
    model->styles = StylesFromBlock(hasBlock ? &read : nullptr);
    if (hasBlock) {
        // The block starts with the grid settings as the kit takes them: cell size, zoom step, a
        // flag the kit keeps, the grid pen (the view draws its own) and the arrow flag.
        KitGridSettings grid;
        grid.cellSize = read.gridStep;
        grid.zoomStep = static_cast<int8_t>(read.gridOption);
        grid.unread = read.showGrid;
        grid.arrows = read.arrows;
        model->ApplyGridSettings(grid);
    }
    parentWindow = child;
    style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    RegisterTimbrelPictures();
    stationPicture = LoadBitmapA(TimbrelInstance(), "STATION");
    stopPicture = LoadBitmapA(TimbrelInstance(), "STOPOL");
    model->SetPictures(stationPicture, stopPicture);
    std::array<KitButtonDescriptor, std::size(kStationTools)> descriptors{};
    for (size_t i = 0; i < descriptors.size(); ++i) {
        const StationTool& t = kStationTools[i];
        descriptors[i].kind = t.kind;
        descriptors[i].x = t.x;
        for (int f = 0; f < 3; ++f) descriptors[i].bitmaps[f] = LoadBitmapA(TimbrelInstance(), t.pictures[f]);
        descriptors[i].commandId = t.command;
        descriptors[i].helpTextId = t.tip;
        descriptors[i].hostWindow = host;
    }
    toolBar = new CKitToolBar(this, descriptors.data(), static_cast<int32_t>(descriptors.size()));
}

CStationView::~CStationView() {
    // A view whose window never came: what the destroy would have released.
    if (toolBar != nullptr && toolBar->window == 0) delete toolBar;
    if (headerBlock != 0) GlobalFree(headerBlock);
    headerBlock = 0;
    model.reset();
    if (stationPicture != 0) DeleteObject(stationPicture);
    if (stopPicture != 0) DeleteObject(stopPicture);
}

int32_t CStationView::CreateKitWindow() {
    if (!CreateKitWindowInViewChild(mdiChild)) return 0;
    const int32_t half = (height - kStationToolBarHeight) / 2;
    space = new CStationSpaceWindow(this, 0, kStationToolBarHeight, width, half);
    toolBar->CreateKitWindow();
    space->CreateKitWindow();
    toolBar->Show();
    space->Show();
    space->toolBar = toolBar;
    space->SetGrid(model->modelGrid.get());
    PressToolButtonById(toolBar, station_command::Hand);
    return 0;
}

LRESULT CStationView::OnDestroy(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (table != 0 && IsWindow(table)) DestroyWindow(table);
    table = 0;
    if (space != nullptr && space->window != 0) {
        const HINSTANCE spaceInstance = space->instance;
        space->SetGrid(nullptr);
        DestroyWindow(space->window);
        // Its class goes with it; the view's own class cannot go while its window is being destroyed.
        UnregisterClassA("OruTimbrelSpace", spaceInstance);
    }
    space = nullptr;
    ViewClassInstance() = instance;
    SetTimer(0, 0, 10, UnregisterViewClass);
    if (headerBlock != 0) GlobalFree(headerBlock);
    headerBlock = 0;
    model.reset();
    return CKitHostWindow::OnDestroy(w, m, wp, lp);
}

LRESULT CStationView::OnSize(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (window == 0) return CKitHostWindow::OnSize(w, m, wp, lp);
    width = LOWORD(lp);
    height = HIWORD(lp);
    const int32_t half = (height - kStationToolBarHeight) / 2;
    if (table != 0) {
        if (space != nullptr) MoveKitWindow(space, 0, kStationToolBarHeight, width, half);
        tableRect = RECT{-5, half + 27, width + 10, half + 3};
        SetWindowPos(table, 0, tableRect.left, tableRect.top, tableRect.right, tableRect.bottom, SWP_NOZORDER);
    } else if (space != nullptr) {
        MoveKitWindow(space, 0, kStationToolBarHeight, width, height - kStationToolBarHeight);
    }
    return DefWindowProcA(w, m, wp, lp);
}

LRESULT CStationView::OnPrivateMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case station_msg::ModeTool: return 0;
    case station_msg::ToolCommand: ToolCommand(static_cast<int32_t>(wParam)); return 0;
    case station_msg::Arranged: ReloadArrangedLayout(); return 0;
    case kKitLayoutNotArranged: ArrangeNotDone(wParam, lParam); return 0;
    case station_msg::TableHeight: TableHeightChanged(static_cast<int32_t>(wParam)); return 0;
    default: return 0;
    }
}

void CStationView::ToolCommand(int32_t command) {
    switch (command) {
    case station_command::ZoomIn:
    case station_command::ZoomOut:
        if (space != nullptr) space->Command(command);
        break;
    case station_command::Generate:
        if (table != 0) {
            SendMessageA(table, station_msg::TableProcessName, 0, reinterpret_cast<LPARAM>(processName.c_str()));
            SendMessageA(table, station_msg::TableWriteScript, 0, 0);
        }
        break;
    case station_command::Exit:
        if (mdiChild != 0) SendMessageA(mdiChild, WM_CLOSE, 0, 0);
        break;
    default: break;
    }
}

void CStationView::TableHeightChanged(int32_t h) {
    if (table == 0 || h == tableHeight) return;
    tableHeight = h;
    tableRect.top = height - h + 8;
    if (space != nullptr) MoveKitWindow(space, 0, kStationToolBarHeight, width, height - h - 19);
}

void CStationView::ShowRoutingTable() {
    if (table != 0 && IsWindow(table)) DestroyWindow(table);
    table = 0;
    tableHeight = 0;
    HGLOBAL record = BuildRoutingTableRecord(model->routes, workPath);
    if (record == 0 || window == 0) {
        if (record != 0) GlobalFree(record);
        return;
    }
    const int32_t half = (height - kStationToolBarHeight) / 2;
    const std::array<int32_t, 4> rectangle{-5, half + 27, width + 10, half + 3};
    tableRect = RECT{rectangle[0], rectangle[1], rectangle[2], rectangle[3]};
    table = _CreateUNITABTable(window, rectangle.data(), record);
    if (table != 0 && space != nullptr) MoveKitWindow(space, 0, kStationToolBarHeight, width, half);
}

CStationView* StationViewOf(HWND mdiChild) {
    for (HWND w = GetWindow(mdiChild, GW_CHILD); w != 0; w = GetWindow(w, GW_HWNDNEXT)) {
        char name[64] = "";
        GetClassNameA(w, name, sizeof name);
        if (std::strcmp(name, "OruTimbrelDiag") == 0)
            if (CKitWindow* object = KitWindowObject(w)) return static_cast<CStationView*>(object);
    }
    return nullptr;
}
