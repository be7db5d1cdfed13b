// The diagram window of an open process: its creation and initialisation, painting over the grid,
// scrolling by grid cells, the keyboard, showing an element on request (also on an inner level), the
// mini view, the rebuild after new drawing options, and the messages that carry undo logging.
// Mouse gestures and the editing commands come with the diagram's mouse editing.
//
// Every handler first ends an open annotation edit and makes the window's own process current, so
// the current-diagram values it reads and writes are this window's; painting puts the previously
// current process back afterwards, because other windows may be working on another process.
#include "app/diagram/diagram_window.h"

#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/diagram/annotations.h"
#include "app/diagram/diagram_painting.h"
#include "app/diagram/diagram_pictures.h"
#include "app/diagram/diagram_services.h"
#include "app/diagram/editor_state.h"
#include "app/diagram/model/diagram_state.h"
#include "app/diagram/drag_feedback.h"
#include "app/diagram/model/draw_options.h"
#include "app/diagram/mini_view.h"
#include "app/diagram/mouse_editing.h"
#include "app/diagram/toolbox.h"
#include "app/documents/process_slots.h"
#include "app/documents/process_undo.h"
#include "app/orgdialogs/org_services.h"
#include "app/printing/window_printing.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/scroll.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace de = diagram_element;
namespace dopt = draw_options;
namespace dwm = diagram_window_msg;

namespace {

// Routes the window's messages through one sequence. DiagramWndProc answers creation, painting and
// the logging switch at once, passes unlisted messages to the default procedure, closes any open
// annotation edit, selects the window's process and only then dispatches. Handlers keep no process
// data of their own: they go through CurrentDiagram, DiagramGesture, DiagramEditor and the drawing
// options in record 0 of the element array, so they rely on that selection having succeeded.
// Selection handles are drawn by inversion, so scrolling and painting must agree on who inverts
// them, or they cancel out.
constexpr int32_t kStatusBoxFailedMessage = 301;
constexpr int32_t kMiniViewFailedMessage = 303;
constexpr UINT kToolboxToPointerTool = 1124;
constexpr UINT kToolboxPressButton = 1524;
constexpr UINT kStatusBoxShowElement = 1124;
constexpr UINT kProcessDialogOptionsChanged = 1513;
constexpr int32_t kOpenProcessButton = 25;
constexpr int32_t kMoveActionType = 1;
constexpr uint8_t kWindowActivityGroupKind = 15;
constexpr const char* kStatusBoxClass = "Statusbox";
constexpr const char* kStatusBoxTitle = "STATUS";
constexpr const char* kMiniViewClass = "Zoomclass";
constexpr const char* kMiniViewCaption = "Zoom";
constexpr int kMiniViewPlace = 10;
constexpr int kMiniViewSize = 200;
constexpr RECT kNoBand{-1, -1, 0, 0};

// Returned by reference so that the setter and the test reset can replace the painter through the
// same function that InvertHandles calls it by.
SelectionHandlesPainter& HandlesPainter() {
    static SelectionHandlesPainter painter = InvertSelectionHandles;
    return painter;
}

// Inverting twice restores the pixels, so one call shows the handles and the next removes them. A
// dc of 0 makes InvertSelectionHandles fetch the window's own context. A negative index means no
// selection and draws nothing.
void InvertHandles(HDC dc, int32_t index) {
    if (index >= 0) HandlesPainter()(dc, index);
}

int32_t WindowProcessId(HWND window) { return GetWindowLongA(window, diagram_window_long::ProcessId); }

// The select prologue; false when the window's process is not open.
bool SelectOwnProcess(HWND window) {
    const int32_t id = WindowProcessId(window);
    return id != 0 && SelectCurrentProcess(id) == 0;
}

// The close-edit prologue: the open annotation edit's text goes into its annotation.
void CloseAnnotationEdit() {
    // The handle is cleared before the text is stored and the edit destroyed, because
    // DestroyWindow can move the focus and send messages back into DiagramWndProc. A nested call
    // then stops at the first test. The annotation index stays set until the end, as storing the
    // text and repainting the cell both need it.
    DiagramGestureState& g = DiagramGesture();
    if (!g.annotationEdit) return;
    HWND edit = g.annotationEdit;
    g.annotationEdit = 0;
    g.annotationEditOpening = false;
    if (IsWindow(edit)) {
        StoreAnnotationText(edit, g.annotationIndex);
        DestroyWindow(edit);
        // The cell shows the stored text (or the icon) now, not at the next full repaint.
        InvalidateGridCell(g.annotationIndex);
    }
    g.annotationIndex = -1;
}

// A left release that ends the double click which opened the edit, or that lies over the open edit,
// belongs to the edit (the edit appears under the mouse while the button is still down) and must
// not close it.
bool IsReleaseOfAnnotationEdit(HWND window, UINT message, LPARAM lParam) {
    DiagramGestureState& g = DiagramGesture();
    HWND edit = g.annotationEdit;
    if (message != WM_LBUTTONUP || !edit || !IsWindow(edit)) return false;
    // The opening flag is used up by the first release, wherever that falls. Later releases are
    // swallowed only when they lie inside the edit's rectangle.
    if (std::exchange(g.annotationEditOpening, false)) return true;
    RECT r{};
    GetWindowRect(edit, &r);
    MapWindowPoints(0, window, reinterpret_cast<POINT*>(&r), 2);
    // Mouse coordinates are signed 16-bit values: a captured pointer left of or above the client
    // area gives negative ones, which LOWORD alone would turn into large positive numbers.
    const POINT at{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
    return PtInRect(&r, at) != 0;
}

// Lists messages that may arrive while the user is still typing, such as mouse moves, and the
// private ones that another operation sends in passing. Everything else that DiagramWndProc
// handles, including scrolling, sizing and a focus change back to the diagram, closes the edit
// first.
bool SkipsCloseEdit(UINT message) {
    return message == WM_CREATE || message == WM_PAINT || message == WM_MOUSEMOVE ||
           (message >= 1924 && message <= 1931) || message == dwm::ScrollToCell || message == 3024;
}

// Gives 0 when the process has no element records, so a caller that divides by the step must test
// it first, as ScrollChange and ShowElement do.
int32_t GridStepOfDiagram() {
    ElementArray array;
    return array.valid(0) ? ElementInt(array.at(0), de::kGridStep) : 0;
}

// The drawing options share record 0 with the grid step, so the offset counts from the start of
// the element array. With no records the answer is 0, which callers read as the option being off.
uint8_t HeaderByte(int32_t offset) {
    ElementArray array;
    return array.valid(0) ? array.at(0)[offset] : 0;
}

void SetHeaderByte(int32_t offset, uint8_t value) {
    ElementArray array;
    if (array.valid(0)) array.at(0)[offset] = value;
}

// The handle lives in the diagram state only; its slot in the drawing options is saved with the
// process, so it is kept at 0 there.
void SetStatusBoxValue(HWND box) {
    CurrentDiagram().statusBoxWindow = box;
    ElementArray array;
    if (array.valid(2)) bytes::store_u32(array.at(0), dopt::kStatusBoxHandle, 0);
}

// Two capital W in the fixed-pitch font, and room around them.
int StatusBoxHeight(HWND window) {
    // The extent is measured with the stock font selected into a borrowed context, and the old
    // font goes back before the release. A text height of 13, for instance, gives a box 27 pixels
    // high.
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
    SIZE size{};
    GetTextExtentPoint32A(dc, "WW", 2, &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size.cy + 14;
}

// The status box along the bottom of the client area; false (after message 301) when it cannot be made.
bool CreateStatusBox(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    const int height = StatusBoxHeight(window);
    // The box starts one pixel lower than its height calls for, so its bottom border falls outside
    // the client area. With a client height of 400 and a box height of 27 it covers rows 374 to
    // 400, and row 400 is clipped. OnSize uses the same formula and must change with it.
    HWND box = CreateWindowExA(0, kStatusBoxClass, kStatusBoxTitle, WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER, 0,
                               client.bottom - height + 1, client.right, height, window, 0, GetModuleHandleA(nullptr),
                               nullptr);
    if (!box) {
        ShowCatalogError(GetFocus(), kStatusBoxFailedMessage, 0);
        return false;
    }
    SetWindowLongA(box, 0, WindowProcessId(window));
    SetWindowPos(box, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(box, SW_SHOW);
    UpdateWindow(box);
    SetStatusBoxValue(box);
    return true;
}

// Runs once the process is open and selected. The options are applied before the drawing objects
// are created from them, and the scroll ranges are set before the state is reset to the outermost
// level with no selection, tool or band. Showing the grid is forced on whatever the record held.
// If the status box is wanted but cannot be made, the function ends there, before the toolbox is
// created and StoreProcessWindows is called.
void OnInitialise(HWND window) {
    SetPageSetupViewFlag(1);
    if (GetProcessSlotState(WindowProcessId(window)) == slot_state::Opened)
        ApplyDrawOptionFonts();
    else
        ApplyDrawOptionsToDiagram();
    CreateDrawOptionObjects();
    DrawPageFrame(window);
    SetDiagramScrollRanges(window);
    DiagramState& d = CurrentDiagram();
    DiagramGestureState& g = DiagramGesture();
    DiagramEditorState& e = DiagramEditor();
    d.selectedIndex = -1;
    g.draggedIndex = -1;
    SetHeaderByte(dopt::kShowGrid, 1);
    g.moved = false;
    d.tool = 0;
    d.level.levelDepth = 1;
    d.level.currentLevel = 0;
    d.level.hitElementId = 0;
    d.level.containerObjectRef = 0;
    g.bandAnchor = kNoBand;
    e.band = kNoBand;
    g.bandDrawing = false;
    e.bandShown = false;
    SetStatusBoxValue(0);
    if (HeaderByte(dopt::kShowStatusBox) != 0 && !CreateStatusBox(window)) return;
    CreateToolboxWindow(window);
    StoreProcessWindows();
}

// The old drawing objects are freed before new ones are made, and both child windows are destroyed
// and their handles cleared before they are rebuilt. Clearing matters because a status box that is
// now switched off would otherwise leave a stale handle for OnSize to find. Unlike in
// OnInitialise, a status box that fails here does not keep the toolbox from being created.
void OnOptionsChanged(HWND window) {
    FreeDrawOptionObjects();
    CreateDrawOptionObjects();
    DiagramState& d = CurrentDiagram();
    if (d.statusBoxWindow && IsWindow(d.statusBoxWindow)) DestroyWindow(d.statusBoxWindow);
    SetStatusBoxValue(0);
    if (d.toolboxWindow && IsWindow(d.toolboxWindow)) DestroyWindow(d.toolboxWindow);
    d.toolboxWindow = 0;
    if (HeaderByte(dopt::kShowStatusBox) != 0) CreateStatusBox(window);
    CreateToolboxWindow(window);
    InvalidateRect(window, nullptr, TRUE);
    if (HWND dialog = GetProcessDialogRef(WindowProcessId(window)))
        SendMessageA(dialog, kProcessDialogOptionsChanged, 0, 0);
}

void OnSize(HWND window) {
    if (HWND box = CurrentDiagram().statusBoxWindow; box && IsWindow(box)) {
        RECT client{}, frame{};
        GetClientRect(window, &client);
        GetWindowRect(box, &frame);
        // The box keeps the height it was created with and only its width and position follow the
        // window, so no font has to be measured again while sizing.
        const int height = frame.bottom - frame.top;
        MoveWindow(box, 0, client.bottom - height + 1, client.right, height, TRUE);
    }
    SetDiagramScrollRanges(window);
}

void PaintDiagramWindow(HWND window) {
    // Remembered before SelectOwnProcess changes it, since a paint can arrive while another
    // window's operation is under way on a different process.
    const int32_t previous = CurrentProcessId();
    const int32_t own = WindowProcessId(window);
    const bool selected = SelectOwnProcess(window);
    const int sx = GetScrollPos(window, SB_HORZ), sy = GetScrollPos(window, SB_VERT);
    DiagramState& d = CurrentDiagram();
    DiagramEditorState& e = DiagramEditor();
    // A selected element and a band are not shown together. The band's area is invalidated before
    // BeginPaint, so this same paint wipes it. The band is kept in diagram coordinates and has to
    // be shifted by the scroll position first: a left edge of 150 at scroll 100 is client column
    // 50.
    if (selected && d.selectedIndex >= 0 && e.bandShown) {
        RECT band = e.band;
        OffsetRect(&band, -sx, -sy);
        InvalidateRect(window, &band, TRUE);
        e.bandShown = false;
        e.band = kNoBand;
        DiagramGesture().bandAnchor = kNoBand;
    }
    PAINTSTRUCT ps{};
    // BeginPaint and EndPaint run even when the process is not open. Without them the update
    // region would stay invalid and Windows would keep sending WM_PAINT.
    HDC dc = BeginPaint(window, &ps);
    if (selected) {
        // From here on the drawing uses diagram coordinates, with the scroll position as the
        // window origin, so client rectangles must have sx and sy added before they are used.
        SetWindowOrgEx(dc, sx, sy, nullptr);
        SetMapMode(dc, MM_ANISOTROPIC);
        RECT client{};
        GetClientRect(window, &client);
        ElementArray array;
        if (array.valid(0)) {
            const uint8_t* header = array.at(0);
            HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
            HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
            if (const uint32_t background = bytes::load_u32(header, dopt::kBackgroundBrush))
                SelectObject(dc, static_cast<HBRUSH>(background));
            // With the null pen, Rectangle fills one pixel less at the right and bottom than
            // usual. The extra 2 makes up for that and keeps the last column and row of the client
            // area covered.
            Rectangle(dc, client.left + sx, client.top + sy, client.right + sx + 2, client.bottom + sy + 2);
            if (header[dopt::kShowGrid] != 0) {
                if (const uint32_t gridPen = bytes::load_u32(header, dopt::kGridPen))
                    SelectObject(dc, static_cast<HPEN>(gridPen));
                else
                    SelectObject(dc, GetStockObject(BLACK_PEN));
                DrawDiagramGrid(dc, client.left, client.top, client.right, client.bottom, sx, sy, 1);
                DrawPrinterGrid(window, dc);
            }
            SelectObject(dc, oldPen);
            SelectObject(dc, oldBrush);
            const int32_t step = ElementInt(header, de::kGridStep);
            RECT area = ps.rcPaint;
            OffsetRect(&area, sx, sy);
            // Widened by a grid cell on each side, so that elements lying just outside the invalid
            // area are considered too. With a paint area starting at 50, a scroll position of 40
            // and a step of 20, elements are painted from 70 on.
            InflateRect(&area, step, step);
            PaintDiagramElements(dc, &area, array.at(0), d.level.currentLevel, 0);
        }
        if (e.bandShown) {
            HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
            HGDIOBJ oldPen = SelectObject(dc, e.dottedPen ? static_cast<HGDIOBJ>(e.dottedPen) : GetStockObject(BLACK_PEN));
            const int oldRop = SetROP2(dc, R2_XORPEN);
            // The gaps of the dotted line are inverted too (white under XOR), as the band's drag
            // outline draws them: a black pen alone would change no pixel.
            const int oldMode = SetBkMode(dc, OPAQUE);
            const COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
            Rectangle(dc, e.band.left, e.band.top, e.band.right, e.band.bottom);
            SetBkColor(dc, oldBack);
            SetBkMode(dc, oldMode);
            SetROP2(dc, oldRop);
            SelectObject(dc, oldPen);
            SelectObject(dc, oldBrush);
        }
        // Inverted last, on top of the freshly painted elements. The paint context is clipped to
        // the update region, so handles outside it keep the state they had on screen.
        InvertHandles(dc, d.selectedIndex);
    }
    EndPaint(window, &ps);
    if (previous != 0 && previous != own) SelectCurrentProcess(previous);
}

// A scroll message's change of position, in whole grid cells for lines and pages.
int ScrollChange(HWND window, int bar, WPARAM wParam, int position) {
    // Returns a difference and not a position. The client size is rounded down to whole cells for
    // a page: 310 pixels with a step of 20 give 300, and a window smaller than one cell gives 0.
    // Thumb messages carry an absolute position, from which the current one is subtracted so that
    // the caller can add it back. The line and page codes have the same values for both bars, and
    // other codes, such as the end of scrolling, change nothing.
    const int step = GridStepOfDiagram();
    RECT client{};
    GetClientRect(window, &client);
    const int size = bar == SB_HORZ ? client.right : client.bottom;
    const int page = step > 0 ? (size / step) * step : 0;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: return -step;
    case SB_LINEDOWN: return step;
    case SB_PAGEUP: return -page;
    case SB_PAGEDOWN: return page;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return static_cast<int16_t>(HIWORD(wParam)) - position;
    default: return 0;
    }
}

void OnScroll(HWND window, int bar, WPARAM wParam) {
    const int position = GetScrollPos(window, bar);
    int low = 0, high = 0;
    GetScrollRange(window, bar, &low, &high);
    // The upper bound is raised to at least the lower one, because std::clamp requires an ordered
    // range.
    const int next = std::clamp(position + ScrollChange(window, bar, wParam, position), low, std::max(low, high));
    if (next == position) return;
    DiagramState& d = CurrentDiagram();
    const int32_t selected = d.selectedIndex;
    // The handles are taken off before the pixels move, or they would be shifted with the picture
    // and inverted again in the wrong place. The selection is also hidden until UpdateWindow has
    // painted the uncovered strip. Otherwise that paint would invert the handles there and the
    // last call would invert them back to nothing.
    InvertHandles(0, selected);
    d.selectedIndex = -1;
    SetScrollPos(window, bar, next, TRUE);
    // Scrolled within the client rectangle, so that the toolbox and the status box stay in place.
    RECT client{};
    GetClientRect(window, &client);
    if (bar == SB_HORZ)
        ScrollWindow(window, position - next, 0, &client, &client);
    else
        ScrollWindow(window, 0, position - next, &client, &client);
    UpdateWindow(window);
    d.selectedIndex = selected;
    InvertHandles(0, selected);
}

// A grid cell a notch, up for a push away; a touchpad's smaller steps still move a cell.
void OnDiagramWheel(HWND window, WPARAM wParam) {
    const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    // A delta of 240 gives two cells and one of 30 gives one, as the quotient 0 is raised to 1.
    // Each cell is a full OnScroll, so the range limit and the handles are dealt with at every
    // step.
    const int notches = std::max(1, std::abs(delta) / WHEEL_DELTA);
    for (int i = 0; delta != 0 && i < notches; ++i) OnScroll(window, SB_VERT, delta > 0 ? SB_LINEUP : SB_LINEDOWN);
}

HWND ToolboxOf() {
    HWND toolbox = CurrentDiagram().toolboxWindow;
    return toolbox && IsWindow(toolbox) ? toolbox : 0;
}

void ToolboxBackToPointer() {
    if (HWND toolbox = ToolboxOf()) SendMessageA(toolbox, kToolboxToPointerTool, 0, 0);
}

void SetDrawCursor() {
    if (HCURSOR cursor = LoadedDiagramCursor("DrawCursor")) SetCursor(cursor);
}

// Answers 0 when the key is used up and 1 when DiagramWndProc should pass it on to the default
// procedure. The window value CtrlDown is set by the Ctrl key and cleared by its release or by a
// key not listed here.
LRESULT OnKeyDown(HWND window, WPARAM key) {
    DiagramState& d = CurrentDiagram();
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (static_cast<int>(key)) {
    case VK_CONTROL: SetWindowLongA(window, diagram_window_long::CtrlDown, 1); return 0;
    case VK_ESCAPE:
        if (d.tool != 0) {
            ToolboxBackToPointer();
            SetDrawCursor();
        }
        return 0;
    case VK_UP:
        // Shift with Up leaves an inner level and Shift with Down enters the selected element.
        // Both press the same toolbox button, so the level and selection tests here decide which
        // direction applies.
        if (shift && d.tool == 0 && d.level.levelDepth == 2)
            if (HWND toolbox = ToolboxOf()) SendMessageA(toolbox, kToolboxPressButton, kOpenProcessButton, 0);
        return 0;
    case VK_DOWN: {
        int32_t objectId = 0, kind = 0;
        GetSelectedElementRef(&objectId, &kind);
        if (shift && d.selectedIndex >= de::kFirstElement && kind == 1)
            if (HWND toolbox = ToolboxOf()) SendMessageA(toolbox, kToolboxPressButton, kOpenProcessButton, 0);
        return 0;
    }
    case VK_DELETE: SendMessageA(window, dwm::DeleteSelection, 0, 0); return 0;
    case VK_NEXT: OnScroll(window, SB_VERT, SB_PAGEDOWN); return 0;
    case VK_PRIOR: OnScroll(window, SB_VERT, SB_PAGEUP); return 0;
    case VK_F4:
    case VK_F6:
        if (GetWindowLongA(window, diagram_window_long::CtrlDown) == 1) {
            // Cleared before the command is sent, because SC_CLOSE may destroy this window and
            // SC_NEXTWINDOW moves the focus away, so that the key release may never arrive here.
            SetWindowLongA(window, diagram_window_long::CtrlDown, 0);
            // Four parents up is the process window, an MDI child of the frame.
            HWND target = window;
            for (int i = 0; i < 4 && target; ++i) target = GetParent(target);
            if (target) SendMessageA(target, WM_SYSCOMMAND, key == VK_F4 ? SC_CLOSE : SC_NEXTWINDOW, 0);
        }
        return 0;
    default: SetWindowLongA(window, diagram_window_long::CtrlDown, 0); return 1;
    }
}

// Presses the toolbox's Open Process button; the process it opens may become current, so the
// window's own process is made current again before anything more is written.
void PressOpenProcess(HWND window) {
    if (HWND toolbox = ToolboxOf())
        SendMessageA(toolbox, WM_COMMAND, kOpenProcessButton,
                     static_cast<LPARAM>(ToolboxButtonWindow(toolbox, kOpenProcessButton)));
    SelectOwnProcess(window);
}

// Locks the array for a single read. ShowElement reads through it so that no lock is held while
// the toolbox messages it sends run other code.
int32_t ElementField(int32_t index, int32_t offset) {
    ElementArray array;
    return array.valid(index) ? ElementInt(array.at(index), offset) : 0;
}

// Brings the view to the element's level, selects the element and scrolls it to the middle. Depth
// 1 is the outermost level and depth 2 the inside of a container element. An id that is not found,
// or that belongs to a record before the first real element, changes nothing.
void ShowElement(HWND window, int32_t elementId) {
    int32_t index = FindElementById(elementId);
    if (index < de::kFirstElement) return;
    const int32_t level = ElementField(index, de::kLevelId);
    if (level == 0) {
        if (CurrentDiagram().level.levelDepth != 1) PressOpenProcess(window);
        LevelState& l = CurrentDiagram().level;
        l.levelDepth = 1;
        l.editObjectRef = static_cast<uint32_t>(ElementField(index, de::kObjectId));
        l.currentLevel = 0;
        l.hitElementId = ElementField(index, de::kElementId);
    } else {
        if (CurrentDiagram().level.currentLevel != level) {
            // One inner level is not reached directly from another. The first press goes back to
            // the outermost level, then the container is selected, since the button opens the
            // selected element, and the second press enters it.
            if (CurrentDiagram().level.levelDepth != 1) PressOpenProcess(window);
            CurrentDiagram().selectedIndex = FindElementById(level);
            PressOpenProcess(window);
        }
        const int32_t container = FindElementById(level);
        LevelState& l = CurrentDiagram().level;
        l.levelDepth = 2;
        l.editObjectRef = static_cast<uint32_t>(ElementField(index, de::kObjectId));
        l.currentLevel = level;
        l.containerObjectRef = container >= 0 ? ElementField(container, de::kObjectId) : 0;
    }
    // Looked up again, since the presses above ran code that may have altered the array or the
    // current process since the first search.
    index = FindElementById(elementId);
    CurrentDiagram().selectedIndex = index;
    const int32_t step = GridStepOfDiagram();
    if (step <= 0) return;
    RECT client{};
    GetClientRect(window, &client);
    // Counted in whole cells so that the position stays on the grid. An element at 500 with a step
    // of 20 in a client width of 310 is in column 25, half the window is 7 columns, and the scroll
    // position becomes 360. Near the left or top edge the result can be negative and is raised to
    // 0.
    const int32_t x = (ElementField(index, de::kLeft) / step - (client.right / step) / 2) * step;
    const int32_t y = (ElementField(index, de::kTop) / step - (client.bottom / step) / 2) * step;
    SetScrollPos(window, SB_HORZ, std::max(0, x), TRUE);
    SetScrollPos(window, SB_VERT, std::max(0, y), TRUE);
    InvalidateRect(window, nullptr, TRUE);
}

void OpenMiniView() {
    if (HWND mini = MiniViewWindow(); mini && IsWindow(mini)) {
        InvalidateRect(mini, nullptr, TRUE);
        return;
    }
    // The process is set before the window exists, because CreateWindowExA sends messages to the
    // new window before it returns. When creation fails the setting is taken back.
    SetMiniViewProcess(0, CurrentProcessId());
    HWND mini = CreateWindowExA(0, kMiniViewClass, kMiniViewCaption,
                                WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_HSCROLL | WS_VSCROLL,
                                kMiniViewPlace, kMiniViewPlace, kMiniViewSize, kMiniViewSize, MainFrameWindow(), 0,
                                GetModuleHandleA(nullptr), nullptr);
    if (!mini) {
        SetMiniViewProcess(0, 0);
        ShowCatalogError(GetFocus(), kMiniViewFailedMessage, 0);
        return;
    }
    ShowWindow(mini, SW_SHOW);
}

void ScrollToCell(HWND window, LPARAM cell) {
    const int32_t step = GridStepOfDiagram();
    // Column 3 and row 5 with a step of 20 scroll to (60, 100).
    SetScrollPos(window, SB_HORZ, std::max(0, step * LOWORD(cell)), TRUE);
    SetScrollPos(window, SB_VERT, std::max(0, step * HIWORD(cell)), TRUE);
    InvalidateRect(window, nullptr, TRUE);
}

// A move reported by MoveShape becomes an undo entry that drags it back, when the drag has a start.
// A refused move changed nothing, so it leaves nothing to undo.
void LogReportedMove(HWND window, LPARAM lParam) {
    DiagramGestureState& g = DiagramGesture();
    if (DiagramEditor().suppressLogging != 0 || (g.dragStart.x == -1 && g.dragStart.y == -1)) return;
    if (static_cast<int32_t>(lParam) == -1) return;
    // Each half is sign-extended, so a position slightly left of or above the origin stays a small
    // negative number.
    int32_t x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
    {
        // For this kind the point of release is logged in place of the reported position. The
        // block ends the array's lock before the action is recorded.
        ElementArray array;
        if (array.isElement(g.draggedIndex) && array.at(g.draggedIndex)[de::kKind] == kWindowActivityGroupKind) {
            x = g.releasePoint.x;
            y = g.releasePoint.y;
        }
    }
    // The entry starts zeroed, and fields not written here stay 0. The action type comes first,
    // then the drag's start at 4 and 8 and the new position at 20 and 24. These offsets are a
    // layout shared with the code that plays the action back.
    uint8_t entry[kActionBytes] = {};
    bytes::store_i32(entry, 0, kMoveActionType);
    bytes::store_i32(entry, 4, g.dragStart.x);
    bytes::store_i32(entry, 8, g.dragStart.y);
    bytes::store_i32(entry, 20, x);
    bytes::store_i32(entry, 24, y);
    RecordProcessAction(WindowProcessId(window), entry);
    SetDialogChanged(window);
}

void UndoLastOfWindow(HWND window) {
    // An undone move may be reported through MoveReported like any other. While the switch is set,
    // LogReportedMove ignores it, so undoing does not add an entry of its own. The switch is
    // program-wide and ends at 0, whatever it was before.
    int32_t& suppress = DiagramEditor().suppressLogging;
    suppress = 1;
    UndoProcessAction(WindowProcessId(window), 0);
    suppress = 0;
}

// Puts back what the last undo took away; the diagram and the table views show it.
LRESULT RedoLastOfWindow(HWND window) {
    int32_t& suppress = DiagramEditor().suppressLogging;
    suppress = 1;
    const bool redone = RedoProcessAction(WindowProcessId(window));
    suppress = 0;
    if (!redone) return 0;
    SetDialogChanged(window);
    InvalidateRect(window, nullptr, TRUE);
    BroadcastChangeNotice('P');
    return 1;
}

// Gives each test a fresh gesture and the normal handle painter, so that nothing installed or left
// half done by one test reaches the next.
const win32::ResetRegistration kResetDiagramGesture([] {
    DiagramGesture() = DiagramGestureState{};
    HandlesPainter() = InvertSelectionHandles;
});

}  // namespace

DiagramGestureState& DiagramGesture() {
    static DiagramGestureState state;
    return state;
}

SelectionHandlesPainter SetSelectionHandlesPainter(SelectionHandlesPainter painter) {
    // The painter in force is returned so that the caller can install it again afterwards.
    SelectionHandlesPainter previous = HandlesPainter();
    HandlesPainter() = painter ? painter : InvertSelectionHandles;
    return previous;
}

LRESULT DiagramWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        ClearDialogChanged(window);
        DiagramGesture().dragStart = {-1, -1};
        DiagramGesture().annotationEdit = 0;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (message == WM_PAINT) {
        PaintDiagramWindow(window);
        return 0;
    }
    // Handled before the annotation edit and the current process are touched, so the switch can be
    // flipped in the middle of another operation without side effects.
    if (message == dwm::SuppressLogging) {
        DiagramEditor().suppressLogging = static_cast<int32_t>(wParam);
        return 0;
    }
    // A filter ahead of the real dispatch below. Messages not named here and not claimed by the
    // editing code leave at once, without closing an edit or changing the current process. A new
    // handler therefore needs its case in both switches.
    switch (message) {
    case WM_SIZE:
    case WM_SETFOCUS:
    case WM_ENDSESSION:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
    case dwm::ToggleGrid:
    case dwm::OptionsChanged:
    case dwm::ShowElement:
    case dwm::UndoLast:
    case dwm::RedoLast:
    case dwm::MiniView:
    case dwm::Activated:
    case dwm::Initialise:
    case dwm::ScrollToCell:
    case dwm::MoveReported: break;
    default:
        if (!IsDiagramEditingMessage(message)) return DefWindowProcA(window, message, wParam, lParam);
        break;
    }
    // Enter in an open edit closes it and does nothing more.
    if (message == kAnnotationEditDoneMessage) DiagramGesture().annotationEditClosed = DiagramGesture().annotationEdit != 0;
    // Must come before the close below, or the release that belongs to the edit would destroy it.
    if (IsReleaseOfAnnotationEdit(window, message, lParam)) return 0;
    if (!SkipsCloseEdit(message)) CloseAnnotationEdit();
    // A window whose process is not open (yet) has nothing to show or change.
    if (!SelectOwnProcess(window)) return DefWindowProcA(window, message, wParam, lParam);
    // Cases that break still reach the default procedure at the end, while those that return have
    // answered the message completely.
    switch (message) {
    case WM_SIZE: OnSize(window); break;
    case WM_SETFOCUS:
        if (HWND mini = MiniViewWindow()) InvalidateRect(mini, nullptr, TRUE);
        SetPageSetupViewFlag(1);
        break;
    case WM_ENDSESSION:
        FreeDrawOptionObjects();
        FreeDrawOptionObjects2();
        SetStatusBoxValue(0);
        break;
    case WM_KEYDOWN:
        if (OnKeyDown(window, wParam) == 0) return 0;
        break;
    case WM_KEYUP:
        if (wParam == VK_CONTROL || wParam == VK_F4 || wParam == VK_F6) {
            SetWindowLongA(window, diagram_window_long::CtrlDown, 0);
            return 0;
        }
        break;
    case WM_HSCROLL: OnScroll(window, SB_HORZ, wParam); break;
    case WM_VSCROLL: OnScroll(window, SB_VERT, wParam); break;
    case WM_MOUSEWHEEL: OnDiagramWheel(window, wParam); return 0;
    case dwm::ToggleGrid:
        SetHeaderByte(dopt::kShowGrid, HeaderByte(dopt::kShowGrid) == 1 ? 0 : 1);
        InvalidateRect(window, nullptr, TRUE);
        break;
    case dwm::OptionsChanged: OnOptionsChanged(window); break;
    case dwm::ShowElement: ShowElement(window, static_cast<int32_t>(wParam)); break;
    case dwm::UndoLast: UndoLastOfWindow(window); return 0;
    case dwm::RedoLast: return RedoLastOfWindow(window);
    case dwm::MiniView: OpenMiniView(); break;
    case dwm::Activated:
        ToolboxBackToPointer();
        SetDrawCursor();
        break;
    case dwm::Initialise: OnInitialise(window); break;
    case dwm::ScrollToCell: ScrollToCell(window, lParam); break;
    case dwm::MoveReported: LogReportedMove(window, lParam); return 0;
    default:
        if (IsDiagramEditingMessage(message)) return HandleDiagramEditingMessage(window, message, wParam, lParam);
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
