// The export view: construction with its tool bar, its window, the messages it answers, the tool
// commands, the splitter between the graph and the connector table, and its destroy.
#include "libs/wfexport/export_view.h"

#include "libs/integration/integration.h"
#include "libs/wfexport/kvl_graph.h"
#include "libs/wfexport/kvl_process.h"
#include "libs/wfexport/repository_loading.h"
#include "libs/wfexport/space_window.h"
#include "libs/wfexport/wrenfold_library.h"
#include "libs/wfmodel/wfmodel.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_layout_file.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/kit_print.h"
#include "shared/diagramkit/kit_text.h"
#include "shared/diagramkit/kit_toolbar.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Two 4-byte ids and one flag byte, packed without padding, which is why AddTreeLink writes them
// at byte offsets instead of through a struct. The third record starts at byte 18.
constexpr size_t kTreeLinkBytes = 9;

// A row's place in the table is its button index, the one kvl_button names and SetButton takes, so
// rows cannot be reordered on their own. Buttons stand 26 apart (1, 27, 53); the steps of 52 from
// 105 to 157 and from 183 to 235 leave a gap between groups.
struct ToolButton {
    uint8_t kind;
    const char* pictures[3];
    int32_t x;
    int32_t command;
    int32_t tip;
};
// The write button has a tip of its own: the number it shared with the simulation view's case-table
// button showed "Case Table" over it.
constexpr ToolButton kToolButtons[] = {
    {KitModeButton, {"HAND1", "HAND2", "HAND2"}, 1, 1, 520},
    {KitCommandButton, {"REDUCE1", "REDUCE2", "REDUCE1"}, 27, kvl_command::ZoomOut, 524},
    {KitCommandButton, {"BLOW1", "BLOW2", "BLOW1"}, 53, kvl_command::ZoomIn, 523},
    {KitCommandButton, {"TREE1", "TREE2", "TREE3"}, 79, kvl_command::Hierarchy, 1316},
    {KitCommandButton, {"PRINT1", "PRINT2", "PRINT1"}, 105, kvl_command::Print, 531},
    {KitCommandButton, {"GEN1", "GEN2", "GEN3"}, 157, kvl_command::WriteFile, 1313},
    {KitCommandButton, {"IDB_ExportJy1", "IDB_ExportJy2", "IDB_ExportJy3"}, 183, kvl_command::IntegrationServer, 1320},
    {KitCommandButton, {"EXIT1", "EXIT2", "EXIT3"}, 235, kvl_command::Close, 1310},
};

// The pictures of the nodes (drawn with the graph), by engine: the earlier one for target 0.
constexpr const char* kEarlierEngineBitmaps[] = {"NORVIKPP23", "NORVIKPR23", "NORVIKBL23"};
// Must match the earlier engine's list in length and order: whichever is loaded fills picture
// indexes 0 to 2 of kvl_picture.
constexpr const char* kMessagingBitmaps[] = {"NORVIKPPROC", "NORVIKPROC", "NORVIKBLOCK"};
// Loaded after the three engine pictures, so the first name here becomes index 3 (Source) and the
// last index 9 (WarningMask).
constexpr const char* kCommonBitmaps[] = {"NORVIKSOURCE", "NORVIKSINK",  "STOPOL",     "NORVIKDescribe1",
                                          "NORVIKDescribe2", "NORVIKError", "NORVIKError2"};

struct TargetEngine {
    uint8_t target;
    int32_t validationLevel;
    uint8_t releasePreset;
};
// The first row doubles as the fallback of EngineOf and has to stay first; the others are found by
// their target value. Target 13, for example, gives validation level 6 and release preset 2.
constexpr TargetEngine kTargets[] = {{0, 1000, 0}, {12, 3, 1}, {13, 6, 2}, {14, 7, 3},
                                     {15, 7, 4},   {16, 8, 5},  {17, 1000, 6}};
// Indexed by the release choice, so the order matters: choice 2 gives 30300, while choices 3 and 4
// both give 30302.
constexpr int32_t kReleaseOfChoice[] = {20300, 30200, 30300, 30302, 30302, 30400, 30500};
constexpr int32_t kEarlierRelease = 20300;
// The two starting codes lie on either side of kvl_view::FirstMessagingRelease (30000), the border
// by which release codes tell the engines apart.
constexpr int32_t kMessagingRelease = 30102;

const TargetEngine& EngineOf(uint8_t target) {
    for (const TargetEngine& t : kTargets)
        if (t.target == target) return t;
    return kTargets[0];
}

}  // namespace

// Prepares what needs no window yet: the tool bar object, pictures, link block, pen, styles and
// graph state. CreateKitWindow makes the windows afterwards. The view takes over the drawing
// settings handle and frees it in OnDestroy, or in the destructor if no destroy came.
CKvlExportView::CKvlExportView(HWND child, HWND host, HGLOBAL drawing, uint8_t target, uint8_t option)
    : CKitHostWindow(nullptr, WrenfoldInstance(), host),
      mdiChild(child),
      model(std::make_unique<CWorkFlowModel>()),
      drawingSettings(drawing),
      releaseCode(ReleaseCodeOfTarget(target)),
      targetByte(target),
      optionByte(option) {
    parentWindow = child;
    style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    RegisterWrenfoldPictures();
    std::array<KitButtonDescriptor, std::size(kToolButtons)> descriptors{};
    for (size_t i = 0; i < descriptors.size(); ++i) {
        const ToolButton& b = kToolButtons[i];
        descriptors[i].kind = b.kind;
        descriptors[i].x = b.x;
        for (int f = 0; f < 3; ++f) descriptors[i].bitmaps[f] = LoadBitmapA(WrenfoldInstance(), b.pictures[f]);
        descriptors[i].commandId = b.command;
        descriptors[i].helpTextId = b.tip;
        descriptors[i].hostWindow = host;
    }
    toolBar = new CKitToolBar(this, descriptors.data(), static_cast<int32_t>(descriptors.size()));
    // Engine pictures go in before the common ones, to match the indexes of kvl_picture. A picture
    // that fails to load is still appended as 0, so those behind it keep their index.
    for (const char* name : target == 0 ? kEarlierEngineBitmaps : kMessagingBitmaps)
        bitmaps.push_back(LoadBitmapA(WrenfoldInstance(), name));
    for (const char* name : kCommonBitmaps) bitmaps.push_back(LoadBitmapA(WrenfoldInstance(), name));
    // Room for one link to start with; AddTreeLink grows the block, and also copes with a failed
    // allocation here by trying again.
    treeLinks = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kTreeLinkBytes);
    gridPen = CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
    hasDrawingStyles = ReadDiagramStyleBlock(drawing, &drawingStyles);
    if (hasDrawingStyles) linkPens = {static_cast<HPEN>(drawingStyles.unmarkedPen), static_cast<HPEN>(drawingStyles.markedPen)};
    viewFont = CreateKitViewFont(true);
    graph = std::make_unique<KvlGraphState>();
}

// Starts from the kit's defaults and overrides them only from a style block that has a positive
// cell size.
KitGridSettings CKvlExportView::GridSettings() const {
    KitGridSettings settings;
    // A block without a cell size carries no line record: the kit's own settings stand.
    if (hasDrawingStyles && drawingStyles.gridStep > 0) {
        settings.cellSize = drawingStyles.gridStep;
        settings.zoomStep = static_cast<int8_t>(drawingStyles.gridOption);
        settings.unread = drawingStyles.showGrid;
        settings.arrows = drawingStyles.arrows;
    }
    // Set with or without a style block. The pen stays the view's own, so OnDestroy destroys the
    // process windows before it deletes it.
    settings.gridPen = gridPen;
    return settings;
}

// After OnDestroy the handles it freed are 0 and its lists empty, so nothing is released twice.
// The view font is not among them and is released only here.
CKvlExportView::~CKvlExportView() {
    // The export activities' lists live in the view's pool, which goes before the process list.
    for (const auto& p : processes) p->ReleaseExportGraph();
    // Cleared by hand because members are destroyed in reverse order of declaration: pool_,
    // declared last, would otherwise be gone before the processes.
    processes.clear();
    // A view whose window never came: what the destroy would have released.
    if (toolBar != nullptr && toolBar->window == 0) delete toolBar;
    if (treeLinks != 0) GlobalFree(treeLinks);
    if (drawingSettings != 0) GlobalFree(drawingSettings);
    for (HBITMAP b : bitmaps)
        if (b != 0) DeleteObject(b);
    if (gridPen != 0) DeleteObject(gridPen);
    // The font may be the stock system font, which belongs to Windows and is not the view's to
    // delete.
    if (viewFont != 0 && viewFont != GetStockObject(SYSTEM_FONT)) DeleteObject(viewFont);
}

// Gives only the starting code: every target but 0 gets 30102, and ReleaseCodeOfChoice maps a
// chosen release to its finer code.
int32_t CKvlExportView::ReleaseCodeOfTarget(uint8_t target) { return target == 0 ? kEarlierRelease : kMessagingRelease; }
int32_t CKvlExportView::ValidationLevelOfTarget(uint8_t target) { return EngineOf(target).validationLevel; }
uint8_t CKvlExportView::ReleasePresetOfTarget(uint8_t target) { return EngineOf(target).releasePreset; }
// Choices 0 to 6 are in the table. With choice 7 and a current code of 30102, the result stays
// 30102.
int32_t CKvlExportView::ReleaseCodeOfChoice(uint8_t choice, int32_t current) {
    return choice < std::size(kReleaseOfChoice) ? kReleaseOfChoice[choice] : current;
}

// Returns 0 whether or not the window came, so the result tells a caller nothing. On failure the
// tool bar's window is not created either, and its zero handle is what lets the destructor delete
// the object.
int32_t CKvlExportView::CreateKitWindow() {
    if (!CreateKitWindowInViewChild(mdiChild)) return 0;
    toolBar->CreateKitWindow();
    toolBar->Show();
    return 0;
}

// Takes the view down in dependency order: connector table, its file, export graphs, process
// windows, processes, then the pictures and pen. Handles are zeroed as they go, because the
// destructor tests the same members.
LRESULT CKvlExportView::OnDestroy(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    model.reset();
    if (drawingSettings != 0) GlobalFree(drawingSettings);
    drawingSettings = 0;
    if (connectorTable != 0 && IsWindow(connectorTable)) DestroyWindow(connectorTable);
    connectorTable = 0;
    // The table is destroyed first because this file holds its rows, and the file is closed before
    // the delete because Windows would refuse to delete it while this handle is open.
    if (connectorFile != HFILE_ERROR) {
        _lclose(connectorFile);
        DeleteFileA(connectorPath.c_str());
        connectorFile = HFILE_ERROR;
    }
    // The export graphs go before the windows that show them, the windows before the view: their
    // grids' lists live in the view's pool.
    for (const auto& p : processes) p->ReleaseExportGraph();
    for (ProcessWindow& p : processWindows)
        if (p.window != nullptr && p.window->window != 0) DestroyWindow(p.window->window);
    processWindows.clear();
    // Points at a window just destroyed; with null here, sizing, zooming and printing skip it.
    shownWindow = nullptr;
    while (!processes.empty()) processes.pop_back();
    // A plain pointer to one of the processes just released.
    root = nullptr;
    lockedTables.reset();
    for (HBITMAP b : bitmaps)
        if (b != 0) DeleteObject(b);
    bitmaps.clear();
    if (gridPen != 0) DeleteObject(gridPen);
    gridPen = 0;
    if (treeLinks != 0) GlobalFree(treeLinks);
    treeLinks = 0;
    return CKitHostWindow::OnDestroy(w, m, wp, lp);
}

LRESULT CKvlExportView::OnSize(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // Until the window handle is stored there is nothing to arrange, so the base class handles the
    // message.
    if (window == 0) return CKitHostWindow::OnSize(w, m, wp, lp);
    width = LOWORD(lp);
    height = HIWORD(lp);
    if (connectorTable == 0) {
        // Without a table the graph fills everything below the tool bar: a view 522 high gives it
        // 500.
        if (shownWindow != nullptr) MoveKitWindow(shownWindow, 0, kvl_view::ToolBarHeight, width, height - kvl_view::ToolBarHeight);
    } else {
        // The right and bottom members hold a width and a height here, as SetWindowPos takes them.
        // For a view 422 high the table starts at 227 and is 203 high, ending 8 pixels below the
        // view's edge; it also reaches 5 pixels past each side.
        tableRect = RECT{-5, (height - kvl_view::ToolBarHeight) / 2 + 27, width + 10, (height - kvl_view::ToolBarHeight) / 2 + 3};
        SetWindowPos(connectorTable, 0, tableRect.left, tableRect.top, tableRect.right, tableRect.bottom, SWP_NOZORDER);
    }
    return DefWindowProcA(w, m, wp, lp);
}

// Both layout results end in LayoutDone, told apart by its flag, while a layout program that never
// arranged goes to LayoutNotDone with its reason and exit code. Unknown messages are answered with
// 0 and not passed on.
LRESULT CKvlExportView::OnPrivateMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kvl_msg::ModeCommand: return 0;
    case kvl_msg::Print: Print(1); return 0;
    case kvl_msg::PrintPreview: Print(0); return 0;
    case kvl_msg::ToolCommand: ToolCommand(static_cast<int32_t>(wParam)); return 0;
    case kvl_msg::LayoutDone: LayoutDone(true); return 0;
    case kvl_msg::LayoutFailed: LayoutDone(false); return 0;
    case kKitLayoutNotArranged: LayoutNotDone(wParam, lParam); return 0;
    case kvl_msg::SplitterMoved: SplitterMoved(static_cast<int32_t>(wParam)); return 0;
    default: return 0;
    }
}

void CKvlExportView::SetButton(int32_t index, uint8_t state) {
    if (toolBar != nullptr) toolBar->SetButtonState(index, state);
}

void CKvlExportView::ToolCommand(int32_t command) {
    switch (command) {
    case kvl_command::ZoomIn:
    case kvl_command::ZoomOut:
        // The command number itself is handed on, since it is what tells zooming in from zooming
        // out.
        if (shownWindow != nullptr) shownWindow->ZoomCommand(command);
        break;
    case kvl_command::Hierarchy: {
        // The message block shared with the host: the shown window's handle at 0, the hierarchy
        // window's handle as the host's answer at 4, the link block's handle at 8 and the link
        // count at 12. It may live on the stack because SendMessage returns only after the host
        // has handled it.
        std::array<uint8_t, 16> block{};
        bytes::store_u32(block.data(), 0, shownWindow != nullptr ? static_cast<uint32_t>(shownWindow->window) : 0);
        bytes::store_u32(block.data(), 8, static_cast<uint32_t>(treeLinks));
        bytes::store_i32(block.data(), 12, treeLinkCount);
        // Covers indexes 0 to 6, so the exit button at index 7 stays usable while the hierarchy
        // window is up.
        for (int32_t i = 0; i < kvl_view::HierarchyButtons; ++i) SetButton(i, KitButtonDisabled);
        if (hostWindow() != 0)
            SendMessageA(hostWindow(), kvl_msg::ProcessHierarchy, 0, reinterpret_cast<LPARAM>(block.data()));
        // Without a hierarchy window nothing would enable the buttons again.
        const HWND shown = static_cast<HWND>(bytes::load_u32(block.data(), 4));
        // The block starts zeroed, so a missing host or one that gives no answer reads as 0 here
        // and the buttons come back at once.
        if (shown == 0 || !IsWindow(shown))
            for (int32_t i = 0; i < kvl_view::HierarchyButtons; ++i) SetButton(i, KitButtonNormal);
        break;
    }
    case kvl_command::WriteFile:
        // Only an enabled write button writes: a failed validation or unfinished layouts keep it off,
        // whichever way the command arrives.
        if (toolBar == nullptr || toolBar->rememberedState == KitButtonNormal) WriteKvlFile();
        break;
    // Posted, not sent: closing destroys this view, and the command has to return from it first.
    case kvl_command::Close: PostMessageA(mdiChild, WM_CLOSE, 0, 0); break;
    // Mode 0 is also what the PrintPreview message uses; the Print message passes 1.
    case kvl_command::Print: Print(0); break;
    case kvl_command::IntegrationServer: CallExportProcessDlg(WrenfoldInstance(), mdiChild, hostWindow()); break;
    default: break;
    }
}

// The position is measured up from the bottom edge. With height 500 and position 200 the table's
// top goes to 308 and the graph runs from 22 to 303, which leaves 5 pixels between them for the
// splitter.
void CKvlExportView::SplitterMoved(int32_t position) {
    if (position == splitPosition) return;
    splitPosition = position;
    if (connectorTable != 0) {
        tableRect.top = height - position + 8;
        // Only the place changes: SWP_NOSIZE makes the two zeros ignored, so the table keeps the
        // size OnSize gave it.
        SetWindowPos(connectorTable, 0, tableRect.left, tableRect.top, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    }
    if (shownWindow != nullptr) MoveKitWindow(shownWindow, 0, kvl_view::ToolBarHeight, width, height - position - 19);
}

void CKvlExportView::Print(int32_t mode) {
    if (shownWindow == nullptr) return;
    // The mode is switched on only around the print call and must be switched off again, or later
    // drawing would still run in it.
    SetBitmapPrintingMode(true);
    KitPrintGrid(hostClient(), shownWindow->grid(), mode);
    SetBitmapPrintingMode(false);
}

// The list holds pointers, so growing it does not move the objects and the result stays valid
// while more processes are added. The view keeps ownership.
CKvlProcess* CKvlExportView::AddProcess(const uint8_t* element, CKvlProcess* enclosing) {
    processes.push_back(std::make_unique<CKvlProcess>(this, element, enclosing));
    return processes.back().get();
}

CKvlProcess* CKvlExportView::FindProcess(int32_t processId) const {
    for (const auto& p : processes)
        if (p->processId == processId) return p.get();
    return nullptr;
}

// Appends one link, growing the block by just what is missing. If memory or the lock fails, the
// link is dropped without notice and the earlier links and their count stay as they were.
void CKvlExportView::AddTreeLink(int32_t parent, int32_t process) {
    // The size including the new link: with 2 links stored, 3 times 9 gives 27 bytes.
    const size_t needed = static_cast<size_t>(treeLinkCount + 1) * kTreeLinkBytes;
    if (treeLinks == 0 || GlobalSize(treeLinks) < needed) {
        HGLOBAL grown = treeLinks != 0 ? GlobalReAlloc(treeLinks, needed, GMEM_MOVEABLE | GMEM_ZEROINIT)
                                       : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, needed);
        // A failed GlobalReAlloc leaves the old block valid, so the handle is replaced only once
        // the new one is known to be good.
        if (grown == 0) return;
        treeLinks = grown;
    }
    auto* p = static_cast<uint8_t*>(GlobalLock(treeLinks));
    if (p == nullptr) return;
    uint8_t* link = p + static_cast<size_t>(treeLinkCount) * kTreeLinkBytes;
    bytes::store_i32(link, 0, parent);
    bytes::store_i32(link, 4, process);
    link[8] = 0;
    GlobalUnlock(treeLinks);
    // Counted last, so the count handed to the host covers only links that were fully written.
    ++treeLinkCount;
}

// Looks through the direct children, topmost first, and takes the first one of the kit's window
// class that has an object. The cast does not check the type, so the window passed must be an MDI
// child whose kit window is an export view.
CKvlExportView* KvlExportViewOf(HWND mdiChild) {
    for (HWND w = GetWindow(mdiChild, GW_CHILD); w != 0; w = GetWindow(w, GW_HWNDNEXT)) {
        // Starts empty, so if the class name cannot be read the comparison simply fails and the
        // search moves on.
        char name[64] = "";
        GetClassNameA(w, name, sizeof name);
        if (std::strcmp(name, KitDefaultClassName()) == 0)
            if (CKitWindow* object = KitWindowObject(w)) return static_cast<CKvlExportView*>(object);
    }
    return nullptr;
}
