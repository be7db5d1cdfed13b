// The Edit and Format menus, the diagram tool box's commands, the Window menu's arrangements and the
// Help items of the frame. Edit commands reach the current diagram window (or its tool box, whose
// message 1524 presses the button numbered by wParam); nothing is sent when that window is missing.
#include "app/frame/frame_command_parts.h"

#include "app/diagram/diagram_services.h"
#include "app/diagram/diagram_window.h"
#include "app/frame/about_box.h"
#include "app/frame/close_organisation.h"
#include "app/frame/command_windows.h"
#include "app/frame/frame_commands.h"
#include "app/orgdialogs/option_dialogs.h"
#include "app/tables/view_services.h"
#include "outside/options/options.h"
#include "platform/win32/window.h"

#include <iterator>

namespace {

// Messages of the diagram window and its tool box.
constexpr UINT kPressButton = 1524;    // to the tool box: wParam the button; to the diagram: copy
constexpr UINT kDeleteSelection = 1525;
constexpr UINT kMiniView = 1624;
constexpr UINT kGridDisplay = 1034;
constexpr UINT kFirstDiagramTool = 1325;
constexpr WPARAM kUndoButton = 21;
constexpr WPARAM kOpenProcessButton = 25;

void SendToDiagram(UINT message, WPARAM wParam = 0) {
    if (HWND view = CurrentDiagramWindow()) SendMessage(view, message, wParam, 0);
}

void PressToolboxButton(WPARAM button) {
    if (CurrentProcess() == 0) return;
    if (HWND toolbox = DiagramToolbox()) SendMessage(toolbox, kPressButton, button, 0);
}

CommandResult Undo(const FrameCommand&) {
    PressToolboxButton(kUndoButton);
    return kDefaultProcessing;
}

CommandResult Redo(const FrameCommand&) {
    if (CurrentProcess() != 0) SendToDiagram(diagram_window_msg::RedoLast);
    return kDefaultProcessing;
}

CommandResult OpenProcessButton(const FrameCommand&) {
    PressToolboxButton(kOpenProcessButton);
    return kDefaultProcessing;
}

CommandResult CopyCommand(const FrameCommand&) {
    SendToDiagram(kPressButton);
    return kDefaultProcessing;
}

CommandResult DeleteCommand(const FrameCommand&) {
    SendToDiagram(kDeleteSelection);
    return kDefaultProcessing;
}

CommandResult MiniView(const FrameCommand&) {
    SendToDiagram(kMiniView);
    return kDefaultProcessing;
}

CommandResult GridDisplay(const FrameCommand&) {
    SendToDiagram(kGridDisplay);
    return kDefaultProcessing;
}

CommandResult DiagramTool(const FrameCommand& c) {
    SendToDiagram(kFirstDiagramTool + (c.id - 2101));
    return kDefaultProcessing;
}

CommandResult Replace(const FrameCommand& c) {
    OpenFindReplaceDialog(c.frame);
    return kDefaultProcessing;
}

CommandResult SelectAll(const FrameCommand&) {
    SelectAllDiagramElements();
    return kDefaultProcessing;
}

CommandResult SelectRow(const FrameCommand&) {
    SelectDiagramRow();
    return kDefaultProcessing;
}

// ---- Format ----

CommandResult DrawingOptions(const FrameCommand& c) {
    ShowDrawOptionDialog(c.frame);
    return kDefaultProcessing;
}

CommandResult TimeScale(const FrameCommand& c) {
    ShowTimeScaleDialog(c.frame);
    return kDefaultProcessing;
}

CommandResult GanttOptions(const FrameCommand& c) {
    ShowBarOptionDialog(c.frame);
    return kDefaultProcessing;
}

CommandResult NotesHeaders(const FrameCommand&) {
    CallNotesOptions(CommandInstance(), CommandHost());
    return kDefaultProcessing;
}

CommandResult PrinterGrid(const FrameCommand& c) {
    SetPrinterGridOption(ToggleMenuCheck(c.frame, c.id, PrinterGridOption()));
    return 0;
}

CommandResult VerticalGrid(const FrameCommand& c) {
    SetVerticalGridOption(ToggleMenuCheck(c.frame, c.id, VerticalGridOption()));
    return 0;
}

// ---- Window and Help ----

CommandResult ArrangeCommand(const FrameCommand& c) {
    switch (c.id) {
    case 801: DispatchViewCommand(view_command::TileFrame); break;
    case 802: DispatchViewCommand(view_command::CascadeFrame); break;
    case 803: DispatchViewCommand(view_command::TileInner); break;
    case 804: DispatchViewCommand(view_command::CascadeInner); break;
    case 805: DispatchViewCommand(view_command::CloseInnerActive); break;
    default: break;
    }
    return kDefaultProcessing;
}

CommandResult About(const FrameCommand& c) {
    ShowAboutBox(c.frame);
    return kDefaultProcessing;
}

CommandResult Hello(const FrameCommand& c) {
    ShowHelloBox(c.frame);
    return kDefaultProcessing;
}

CommandResult CloseAllProcessWindows(const FrameCommand&) {
    CloseProcessWindows();
    return kDefaultProcessing;
}

const FrameCommandEntry kEditCommandEntries[] = {
    {200, 200, Undo},
    {201, 201, Redo},
    {8998, 8998, CopyCommand},
    {205, 205, DeleteCommand},
    {206, 206, Replace},
    {207, 207, SelectAll},
    {5858, 5858, SelectRow},
    {1306, 1306, OpenProcessButton},
    {1308, 1308, MiniView},
    {704, 704, GridDisplay},
    {2101, 2104, DiagramTool},
    {5511, 5511, DrawingOptions},
    {703, 703, TimeScale},
    {60, 60, GanttOptions},
    {8889, 8889, NotesHeaders},
    {707, 707, PrinterGrid},
    {708, 708, VerticalGrid},
    {801, 805, ArrangeCommand},
    {frame_command::About, frame_command::About, About},
    {frame_command::Hello, frame_command::Hello, Hello},
    {frame_command::CloseProcessWindows, frame_command::CloseProcessWindows, CloseAllProcessWindows},
};

}  // namespace

FrameCommandGroup EditCommands() { return {kEditCommandEntries, std::size(kEditCommandEntries)}; }
