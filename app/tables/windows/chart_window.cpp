// The chart window "pieWClass": made in a "Chart Diagram" child from chart data and a definition,
// it owns the definition, items and segment table, paints the chart of its kind under its button
// strip, selects items with the mouse, edits colours and options, and starts printing and preview.
#include "app/tables/windows/chart_canvas.h"

#include "app/base/frame_messages.h"
#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/documents/predefined_views.h"
#include "app/printing/diagram_print.h"
#include "app/printing/page_texts.h"
#include "app/tables/chart_data.h"
#include "app/tables/chart_definition.h"
#include "app/tables/view_catalogue.h"
#include "app/tables/view_services.h"
#include "app/tables/windows/table_pane.h"
#include "app/tables/windows/table_windows.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace cd = chart_definition;

namespace {

// Handed to CreateGeneralPurposeChild as the kind of MDI child that will hold a chart.
constexpr uint8_t kChartViewKind = 2;
constexpr const char* kButtonClass = "BitMapPuttonClass";
constexpr int kButtonSize = 30;
constexpr int kStripHeight = 31;

// One button of the strip. The id serves both as the child window id, so GetDlgItem can find the
// button again, and as the WM_COMMAND code; helpText is the number sent to the main frame when the
// hover tip is registered.
struct ChartButton {
    const char* caption;
    int id;
    int32_t helpText;
};
// The order here is the order on screen: entry i is placed at x = 30 * i, so Print, Preview and
// Options stand at 0, 30 and 60.
constexpr ChartButton kButtons[3] = {{"Print", chart_command::Print, 63}, {"Preview", chart_command::Preview, 54}, {"Options", chart_command::Options, 60}};

// The blocks a chart window takes at WM_CREATE, handed over by CreateChartWindow.
struct PendingChart {
    HGLOBAL items = 0, segments = 0, definition = 0;
};
// Filled immediately before CreateWindowExA and emptied in OnCreate, which runs inside that call.
// The handover relies on no other chart window being created in between.
PendingChart g_pending;

HGLOBAL LongBlock(HWND w, int index) { return static_cast<HGLOBAL>(GetWindowLongA(w, index)); }

// Resolves the owner to the MDI client that gets the new child. The value -1 asks for the default
// client, a window of class MDIClient is used as it is, and for anything else its parent is taken.
HWND TargetMdiClient(HWND owner) {
    if (owner == static_cast<HWND>(-1)) return ViewMdiClient();
    char name[32] = {};
    GetClassNameA(owner, name, sizeof name);
    if (lstrcmpiA(name, "MDIClient") == 0) return owner;
    return GetParent(owner);
}

}  // namespace

// Names the chart after the layout of the active table view. Only frames of kind 'T' or 'B' can
// supply a name; a missing pane, an empty layout or an empty name falls back to "Chart".
std::string ActiveTableChartTitle() {
    HWND frame = ActiveViewFrame();
    const uint8_t kind = ViewFrameKind(frame);
    if (kind != 'T' && kind != 'B') return "Chart";
    HWND pane = ViewFramePane(frame);
    const std::string layout = pane ? TablePaneLayout(pane) : std::string();
    if (layout.empty()) return "Chart";
    const std::string name = LayoutRecordName(layout);
    if (name.empty()) return "Chart";
    return name;
}

namespace {

// The radii live in the module state and not in the window, so OnPaint sets them again from the
// definition before it draws. Three-dimensional charts use a flattened vertical radius of 40
// against 130 across.
void RecomputeRadii(const ChartBlocks& b) {
    ChartModule().radiusX = 130;
    ChartModule().radiusY = b.threeD() ? 40 : 130;
}

// Puts the legend window in the lower right corner of the chart. With a 600 by 470 client and a
// 240 by 150 legend it lands at 360, 320. A legend too wide starts at x = 0, one too tall starts
// right under the strip, and one too large both ways stays where it is.
void KeepLegendInside(HWND chart) {
    HWND legend = ChartLegendOf(chart);
    if (!legend || !IsWindowVisible(legend)) return;
    RECT client{}, rect{};
    GetClientRect(chart, &client);
    GetWindowRect(legend, &rect);
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    const bool wider = w > client.right, taller = h > client.bottom;
    if (wider && taller) return;
    int x = wider ? 0 : client.right - w;
    int y = taller ? 30 : client.bottom - h;
    // Keeps the legend off the button strip: a client 100 high with a legend 90 high would give y
    // = 10, which becomes 30.
    y = std::max(y, 30);
    SetWindowPos(legend, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The legend has its own window only when it is switched on and not embedded in the drawing.
bool LegendWindowShown(const ChartBlocks& b) { return b.flag(cd::kShowLegend) && !b.flag(cd::kEmbedLegend); }

void ShowOrHideLegend(HWND chart, const ChartBlocks& b) {
    HWND legend = ChartLegendOf(chart);
    if (!legend) return;
    // Showing comes before placing, because KeepLegendInside returns at once for an invisible
    // legend.
    ShowWindow(legend, LegendWindowShown(b) ? SW_SHOW : SW_HIDE);
    if (LegendWindowShown(b)) KeepLegendInside(chart);
}

// Reads one of four rectangles stored in the definition as four 32-bit values of 16 bytes
// together, so index 2 starts 32 bytes after kRectangles. Slot 0 is the embedded legend's area,
// slot 1 the selected legend row, and slots 2 and 3 belong to the selection's label.
RECT RectAt(const ChartBlocks& b, int index) {
    const int32_t at = cd::kRectangles + index * 16;
    return RECT{b.get(at), b.get(at + 4), b.get(at + 8), b.get(at + 12)};
}
void SetRectAt(ChartBlocks& b, int index, const RECT& r) {
    const int32_t at = cd::kRectangles + index * 16;
    b.set(at, r.left);
    b.set(at + 4, r.top);
    b.set(at + 8, r.right);
    b.set(at + 12, r.bottom);
}
// A rectangle counts as unset only when all four sides are -1; a single -1 coordinate is still a
// valid position.
bool RectSet(const RECT& r) { return !(r.left == -1 && r.top == -1 && r.right == -1 && r.bottom == -1); }

// Records where the selection's callouts stand and, on a selection change, invalidates them.
void InvalidateSelectionCallout(HWND chart, bool erase) {
    ChartBlocks b(chart);
    if (!b.ok()) return;
    const int32_t selected = b.selected();
    const RECT unset{-1, -1, -1, -1};
    if (selected < 0) {
        // Without a selection only slots 1 to 3 are cleared. Slot 0 describes the whole embedded
        // legend and does not depend on what is selected.
        for (int i = 1; i < 4; ++i) SetRectAt(b, i, unset);
        if (erase) InvalidateRect(chart, nullptr, TRUE);
        return;
    }
    RECT client{};
    GetClientRect(chart, &client);
    if (b.get(cd::kLabelOption) == 4) {
        // Only the selection carries a label: repaint where it stood and where it goes.
        if (erase) InvalidateRect(chart, nullptr, TRUE);
        // The whole client area is recorded for the label, in slot 2 for a pie and in slot 3 for
        // the other kinds.
        SetRectAt(b, b.kind() == 0 ? 2 : 3, client);
    }
    if (b.flag(cd::kShowLegend) && b.flag(cd::kEmbedLegend)) {
        const RECT area = RectAt(b, 0);
        if (RectSet(area)) {
            // The embedded legend is split evenly into one row per item plus one more, or three
            // more when the total is shown. For an area from 40 to 160 with five items and no
            // total, six rows of 20 result. The inner max prevents a division by zero, the outer
            // one a row height of zero.
            const int rows = b.count() + (b.flag(cd::kTotalValue) ? 3 : 1);
            const int rowHeight = std::max(1, static_cast<int>((area.bottom - area.top) / std::max(1, rows)));
            const RECT previous = RectAt(b, 1);
            // The old row has to be invalidated before its slot is overwritten below, or the
            // former highlight would stay on screen.
            if (erase && RectSet(previous)) InvalidateRect(chart, &previous, TRUE);
            // The rectangle covers two row heights. With an area top of 40 and rows of 20,
            // selected item 2 gives 80 to 120.
            const RECT row{area.left, area.top + selected * rowHeight, area.right, area.top + selected * rowHeight + 2 * rowHeight};
            SetRectAt(b, 1, row);
            if (erase) InvalidateRect(chart, &row, TRUE);
        }
    }
}

// Returns the index of the item under the point, or -1 if the blocks are unavailable or the kind
// is unknown. The pie's vertical radius is taken from the definition and not from the module
// state, so the test suits this chart even if another one was painted last.
int32_t HitTestByKind(HWND chart, int x, int y) {
    ChartBlocks b(chart);
    if (!b.ok()) return -1;
    switch (b.kind()) {
    case 0: return HitTestPieAt(b, x, y, b.threeD() ? 40 : 130);
    case 1: return HitTestColumnAt(b, x, y);
    case 2: case 3: return HitTestPointsAt(b, x, y);
    default: return -1;
    }
}

void OnCreate(HWND w) {
    // The block handles must be in the window longs before ChartBlocks is built on this window
    // further down.
    SetWindowLongA(w, chart_long::kItems, static_cast<LONG>(g_pending.items));
    SetWindowLongA(w, chart_long::kSegments, static_cast<LONG>(g_pending.segments));
    SetWindowLongA(w, chart_long::kDefinition, static_cast<LONG>(g_pending.definition));
    SetWindowLongA(w, chart_long::kCtrlKey, 0);
    // From here on the window owns the three blocks, and OnDestroy frees them.
    g_pending = PendingChart{};
    SetWindowTextA(w, ActiveTableChartTitle().c_str());
    RECT client{};
    GetClientRect(w, &client);
    {
        ChartBlocks b(w);
        // These values replace whatever the caller's definition held: each new chart starts on
        // light grey with no legend size set.
        b.set(cd::kBackground, static_cast<int32_t>(RGB(192, 192, 192)));
        b.set(cd::kLegendWidth, 0);
        b.set(cd::kLegendHeight, 0);
        RecomputeRadii(b);
        for (int i = 0; i < 3; ++i) {
            // The buttons are created at the right edge, and OnPaint moves them to the left end of
            // the strip.
            HWND button = CreateWindowExA(0, kButtonClass, kButtons[i].caption, WS_CHILD | WS_VISIBLE | WS_BORDER,
                                          client.right - 90 + 30 * i, 0, kButtonSize, kButtonSize, w,
                                          static_cast<HMENU>(kButtons[i].id), 0, nullptr);
            b.set(cd::kButtons + 4 * i, static_cast<int32_t>(button));
            if (button && MainFrameWindow()) SendMessageA(MainFrameWindow(), frame_msg::AddHoverTip, button, kButtons[i].helpText);
        }
    }
    // The legend gets the right 40 percent and the lower three quarters of the client. For 600 by
    // 400 the call passes 360, 100, 240 and 300; subtracting the rounded offset keeps both parts
    // adding up to the full size.
    HWND legend = CreateLegendWindow(w, client.right * 6 / 10, client.bottom / 4, client.right - client.right * 6 / 10,
                                     client.bottom - client.bottom / 4);
    SetWindowLongA(w, chart_long::kLegend, static_cast<LONG>(legend));
    {
        ChartBlocks b(w);
        ShowOrHideLegend(w, b);
    }
    HWND child = GetParent(w);
    // The MDI child keeps a record handle in its window long 0. The chart's handle is entered
    // there as the child's first inner window.
    if (HGLOBAL record = child ? static_cast<HGLOBAL>(GetWindowLongA(child, 0)) : 0) {
        if (auto* r = static_cast<uint8_t*>(GlobalLock(record))) {
            bytes::store_i32(r, view_window_record::kFirstChild, static_cast<int32_t>(w));
            GlobalUnlock(record);
        }
    }
    // WM_KEYDOWN and WM_KEYUP go to the focused window, so the shortcuts in OnKey need the focus
    // here.
    SetFocus(w);
}

void OnPaint(HWND w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    RECT client{};
    GetClientRect(w, &client);
    for (int i = 0; i < 3; ++i)
        if (HWND button = GetDlgItem(w, kButtons[i].id)) MoveWindow(button, 30 * i, 0, kButtonSize, kButtonSize, TRUE);
    {
        ChartBlocks b(w);
        if (b.ok()) {
            b.createBrushes(dc);
            // The chart colour fills the whole client first; the strip is then painted over its
            // top in light grey.
            HBRUSH background = CreateSolidBrush(b.background());
            HGDIOBJ oldBrush = SelectObject(dc, background);
            Rectangle(dc, client.left, client.top, client.right, client.bottom);
            SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
            Rectangle(dc, 0, 0, client.right, 30);
            // A brush still selected into a device context cannot be deleted, so the old one goes
            // back first.
            SelectObject(dc, oldBrush);
            DeleteObject(background);
            // The clip below keeps the drawing off the button strip. SaveDC and RestoreDC limit
            // that clip, and any other state the drawing routines change, to the chart itself.
            const int saved = SaveDC(dc);
            IntersectClipRect(dc, 0, kStripHeight, client.right, client.bottom);
            // WM_LBUTTONDOWN selects items only while the module is in Screen mode.
            ChartModule().drawMode = chart_draw_mode::Screen;
            RecomputeRadii(b);
            ChartCanvas c;
            if (MakeChartCanvas(dc, client.left, client.top, client.right, client.bottom, &c)) {
                if (b.kind() == 0) DrawPieOn(b, c, ChartModule().radiusY);
                else if (b.kind() >= 1 && b.kind() <= 3) DrawValueChartOn(b, c);
            }
            RestoreDC(dc, saved);
            b.deleteBrushes();
        }
    }
    // Only records the rectangles. Passing true would invalidate the window from within its own
    // painting and cause paint after paint.
    InvalidateSelectionCallout(w, false);
    EndPaint(w, &ps);
}

// Selects the item under the mouse; a click that hits nothing gives -1 and so removes the
// selection. The legend window, when shown, is told both the new and the previous index.
void Select(HWND w, int x, int y) {
    int32_t previous = -1, hit = -1;
    {
        ChartBlocks b(w);
        if (!b.ok()) return;
        previous = b.selected();
        // The selection is cleared before the hit test, so the test sees a chart with no item
        // selected.
        b.set(cd::kSelectedItem, -1);
    }
    hit = HitTestByKind(w, x, y);
    {
        ChartBlocks b(w);
        b.set(cd::kSelectedItem, hit);
    }
    InvalidateSelectionCallout(w, true);
    ChartBlocks b(w);
    if (LegendWindowShown(b))
        if (HWND legend = ChartLegendOf(w)) SendMessageA(legend, chart_message::SelectionChanged, hit, previous);
}

// Changes the colour of the item under the mouse, or the chart background when no item is hit.
// Cancelling the colour dialog changes nothing.
void EditColour(HWND w, int x, int y) {
    const int32_t hit = HitTestByKind(w, x, y);
    COLORREF colour = 0;
    {
        ChartBlocks b(w);
        if (!b.ok()) return;
        colour = hit >= 0 ? b.colour(hit) : b.background();
    }
    if (!ChooseColorDialog(w, &colour)) return;
    {
        ChartBlocks b(w);
        if (hit >= 0) b.setColour(hit, colour);
        else b.set(cd::kBackground, static_cast<int32_t>(colour));
    }
    InvalidateRect(w, nullptr, TRUE);
    if (HWND legend = ChartLegendOf(w)) InvalidateRect(legend, nullptr, TRUE);
}

// Lets the user edit a copy of the definition and merges it back only if the dialog is confirmed.
// The selection, rectangles, background colour and button handles are saved around the copy, since
// they belong to the live window and may have changed while the dialog was open.
void RunOptions(HWND w) {
    HGLOBAL block = LongBlock(w, chart_long::kDefinition);
    int32_t ok = 0;
    if (auto* def = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr) {
        // The dialog edits a copy; the window's layout values and selection survive it.
        uint8_t copy[cd::kBytes];
        std::memcpy(copy, def, cd::kBytes);
        // The movable block is not kept locked during the dialog. It is locked again afterwards,
        // and the new pointer is used because the old one may no longer hold.
        GlobalUnlock(block);
        ok = EditChartOptions(w, copy);
        if (auto* again = static_cast<uint8_t*>(GlobalLock(block))) {
            if (ok) {
                const int32_t selected = bytes::load_i32(again, cd::kSelectedItem);
                // Four rectangles of 16 bytes each; the 12 bytes for the buttons below are three
                // handles of 4 bytes.
                uint8_t rectangles[64];
                std::memcpy(rectangles, again + cd::kRectangles, sizeof rectangles);
                const uint32_t background = bytes::load_u32(again, cd::kBackground);
                uint8_t buttons[12];
                std::memcpy(buttons, again + cd::kButtons, sizeof buttons);
                std::memcpy(again, copy, cd::kBytes);
                bytes::store_i32(again, cd::kSelectedItem, selected);
                std::memcpy(again + cd::kRectangles, rectangles, sizeof rectangles);
                bytes::store_u32(again, cd::kBackground, background);
                std::memcpy(again + cd::kButtons, buttons, sizeof buttons);
            }
            // The legend size is reset even after a cancel, ahead of the LegendRelayout message
            // sent below.
            bytes::store_i32(again, cd::kLegendWidth, 0);
            bytes::store_i32(again, cd::kLegendHeight, 0);
            GlobalUnlock(block);
        }
    }
    ChartBlocks b(w);
    RecomputeRadii(b);
    InvalidateSelectionCallout(w, true);
    if (HWND legend = ChartLegendOf(w)) SendMessageA(legend, chart_message::LegendRelayout, 0, 0);
    ShowOrHideLegend(w, b);
    if (ok) InvalidateRect(w, nullptr, TRUE);
}

// WM_DESTROY reaches the parent before its children are destroyed, so the buttons can still be
// found and their hover tips removed. The legend goes next, while the blocks still exist, and the
// blocks are freed last.
void OnDestroy(HWND w) {
    for (int i = 0; i < 3; ++i)
        if (HWND button = GetDlgItem(w, kButtons[i].id))
            if (MainFrameWindow()) SendMessageA(MainFrameWindow(), frame_msg::RemoveHoverTip, button, 0);
    if (HWND legend = ChartLegendOf(w)) DestroyWindow(legend);
    for (int index : {chart_long::kDefinition, chart_long::kSegments, chart_long::kItems}) {
        if (HGLOBAL block = LongBlock(w, index)) GlobalFree(block);
        // Zeroing the slot keeps a later message from picking up a freed handle.
        SetWindowLongA(w, index, 0);
    }
}

// Remembers Ctrl in a window long between messages. Ctrl down sets it, and the next other key
// message reads and clears it: Ctrl down then F4 down closes the child, Ctrl down then F6 down
// moves to the next one. Releasing Ctrl also clears it.
void OnKey(HWND w, UINT message, WPARAM key) {
    if (message == WM_KEYDOWN && key == VK_CONTROL) {
        SetWindowLongA(w, chart_long::kCtrlKey, 1);
        return;
    }
    const bool ctrl = GetWindowLongA(w, chart_long::kCtrlKey) != 0;
    SetWindowLongA(w, chart_long::kCtrlKey, 0);
    if (message != WM_KEYDOWN || !ctrl) return;
    // The commands go to the parent, the MDI child, because that is the window to close or to
    // leave.
    if (key == VK_F4) SendMessageA(GetParent(w), WM_SYSCOMMAND, SC_CLOSE, 0);
    else if (key == VK_F6) SendMessageA(GetParent(w), WM_SYSCOMMAND, SC_NEXTWINDOW, 0);
}

// The quick charts of the table menu: the predefined chart's texts over the quick defaults.
void OpenQuickChartWindow(const uint8_t* quick, const char* unitLabel, int32_t count, HGLOBAL data) {
    namespace pv = predefined_view;
    uint8_t def[cd::kBytes] = {};
    ResetQuickChartDefinition(def);
    // Without a predefined chart, the texts and the kind from ResetQuickChartDefinition remain.
    if (quick) {
        bytes::store_text(def, cd::kTitle, cd::kTextBytes, bytes::load_text(quick, pv::kTitle, pv::kNameBytes));
        bytes::store_text(def, cd::kHorizontalLabel, cd::kTextBytes, bytes::load_text(quick, pv::kFirstName, pv::kNameBytes));
        bytes::store_text(def, cd::kVerticalLabel, cd::kTextBytes, bytes::load_text(quick, pv::kSecondName, pv::kNameBytes));
        bytes::store_i32(def, cd::kChartKind, quick[pv::kFlag]);
    }
    bytes::store_text(def, cd::kUnitLabel, cd::kTextBytes, unitLabel ? unitLabel : "");
    // CreateChartWindow takes the number of items from the definition, so the count has to be
    // stored there before the call.
    bytes::store_i32(def, cd::kItemCount, count);
    // The definition may live on the stack because CreateChartWindow copies it. The data block
    // passes to that function, which frees it.
    CreateChartWindow(static_cast<HWND>(-1), 15, 40, 600, 500, data, def);
}

// Entry for callers outside the window; it applies the same busy check as the window's own
// commands.
void PrintOrPreviewChart(HWND chart, int32_t preview) {
    if (!chart || ChartModule().busy) return;
    if (preview) PreviewChartGuarded(chart);
    else PrintChartGuarded(chart);
}

// The unnamed count is ignored, since the item count comes from the definition. A null client is
// turned into -1 to get the default one.
void OpenCustomChartWindow(HWND mdiClient, const uint8_t* definition, int32_t, HGLOBAL data) {
    CreateChartWindow(mdiClient ? mdiClient : static_cast<HWND>(-1), 15, 40, 400, 300, data, definition);
}

}  // namespace

// Registers the window class and hooks the chart functions into the table code. It must run before
// the first CreateChartWindow, which needs the class.
void InstallChartWindows() {
    WNDCLASSA chart{};
    // CS_DBLCLKS is required for the double-click messages that open the colour and options
    // dialogs. The redraw styles repaint the whole chart when its size changes, as its layout
    // depends on the client size.
    chart.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    chart.lpfnWndProc = ChartWndProc;
    // Room for the window longs that hold the block handles, the legend and the Ctrl state.
    chart.cbWndExtra = chart_long::kBytes;
    chart.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    chart.lpszClassName = kChartWindowClassName;
    RegisterClassA(&chart);
    SetChartWindowOpener(OpenQuickChartWindow);
    SetCustomChartOpener(OpenCustomChartWindow);
    SetChartPrintService(PrintOrPreviewChart);
}

// Builds the chart's own blocks from the definition and data, then the MDI child and the chart
// inside it. It owns data from the moment of the call and frees it on success and failure alike,
// so the caller must not use the block afterwards. Returns the chart window, or 0 on failure.
HWND CreateChartWindow(HWND owner, int x, int y, int width, int height, HGLOBAL data, const uint8_t* definition) {
    if (!owner || !definition) {
        if (data) GlobalFree(data);
        return 0;
    }
    HWND client = TargetMdiClient(owner);
    const int32_t count = std::max(0, bytes::load_i32(definition, cd::kItemCount));
    HGLOBAL defBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, cd::kBytes);
    // At least one item is allocated, so a count of zero does not request an empty block.
    HGLOBAL items = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(std::max(1, count)) * chart_item::kBytes);
    // One segment more than there are items, because running totals are stored one place after
    // their item.
    HGLOBAL segments = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(count + 1) * chart_segment::kBytes);
    // Captures by reference, so it sees data set to 0 after the block has been released below and
    // does not free it twice.
    auto freeAll = [&] {
        for (HGLOBAL h : {defBlock, items, segments, data})
            if (h) GlobalFree(h);
    };
    if (!defBlock || !items || !segments) {
        freeAll();
        return 0;
    }
    double total = 0;
    {
        auto* def = static_cast<uint8_t*>(GlobalLock(defBlock));
        std::memcpy(def, definition, cd::kBytes);
        // The four texts are cut to kTextChars, and trailing spaces are removed.
        for (int32_t field : {cd::kTitle, cd::kVerticalLabel, cd::kHorizontalLabel, cd::kUnitLabel}) {
            std::string text = bytes::load_text(def, static_cast<size_t>(field), cd::kTextBytes).substr(0, cd::kTextChars);
            while (!text.empty() && text.back() == ' ') text.pop_back();
            bytes::store_text(def, static_cast<size_t>(field), cd::kTextBytes, text);
        }
        ResetChartSelection(def);
        bytes::store_i32(def, cd::kLegendWidth, 0);
        bytes::store_i32(def, cd::kLegendHeight, 0);
        GlobalUnlock(defBlock);
        auto* item = static_cast<uint8_t*>(GlobalLock(items));
        auto* seg = static_cast<uint8_t*>(GlobalLock(segments));
        const auto* in = data ? static_cast<const uint8_t*>(GlobalLock(data)) : nullptr;
        float cumulative = 0;
        for (int32_t i = 0; i < count; ++i) {
            const size_t at = static_cast<size_t>(i) * chart_item::kBytes;
            // Without a data block each value is 0 and each label empty, which ends in the
            // zero-total error below.
            const float value = in ? bytes::load_f32(in, static_cast<size_t>(i) * chart_entry::kBytes + chart_entry::kValue) : 0.0f;
            const std::string label =
                in ? bytes::load_text(in, static_cast<size_t>(i) * chart_entry::kBytes + chart_entry::kLabel, chart_entry::kLabelBytes)
                         .substr(0, chart_item::kLabelChars)
                   : std::string();
            bytes::store_f32(item, at + chart_item::kValue, value);
            bytes::store_text(item, at + chart_item::kLabel, chart_item::kLabelBytes, label);
            // The colour goes to segment i, but the running total and label go to segment i + 1.
            // Segment 0 keeps the 0 from GMEM_ZEROINIT, so item i spans the totals of segments i
            // and i + 1.
            bytes::store_u32(seg, static_cast<size_t>(i) * chart_segment::kBytes + chart_segment::kFillColour, ChartItemColour(i));
            // Absolute values are summed, so a negative item still takes up a share. Values 2, -3
            // and 5 give the totals 2, 5 and 10.
            cumulative += std::fabs(value);
            const size_t next = static_cast<size_t>(i + 1) * chart_segment::kBytes;
            bytes::store_f32(seg, next + chart_segment::kCumulative, cumulative);
            bytes::store_text(seg, next + chart_segment::kLabel, 236, label);
        }
        total = cumulative;
        if (in) GlobalUnlock(data);
        GlobalUnlock(items);
        GlobalUnlock(segments);
    }
    if (data) GlobalFree(data);
    data = 0;
    // A chart with no items or only zeros has nothing to divide up, so an error is shown and no
    // window is made.
    if (total == 0) {
        ShowCatalogError(owner == static_cast<HWND>(-1) ? client : owner, 400, 0);
        freeAll();
        return 0;
    }
    HWND child = client ? CreateGeneralPurposeChild(client, kChartViewKind) : 0;
    if (!child) {
        freeAll();
        return 0;
    }
    MoveWindow(child, x, y, width, height, TRUE);
    SetWindowTextA(child, kChartChildCaption);
    RECT inside{};
    // Measured after MoveWindow, so the chart fills the child at its final size.
    GetClientRect(child, &inside);
    g_pending = PendingChart{items, segments, defBlock};
    HWND chart = CreateWindowExA(0, kChartWindowClassName, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, inside.right,
                                 inside.bottom, child, 0, 0, nullptr);
    if (!chart) {
        g_pending = PendingChart{};
        freeAll();
        DestroyWindow(child);
        return 0;
    }
    return chart;
}

// The busy flag blocks mouse actions and commands while it is set, but painting, sizing and keys
// are still handled.
LRESULT ChartWndProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    ChartModuleState& m = ChartModule();
    switch (message) {
    case WM_CREATE: OnCreate(w); return 0;
    case WM_PAINT: OnPaint(w); return 0;
    case WM_SIZE: KeepLegendInside(w); return 0;
    case WM_LBUTTONDOWN:
        // The casts to short keep the sign of the coordinates, which LOWORD and HIWORD alone would
        // lose.
        if (!m.busy && m.drawMode == chart_draw_mode::Screen) Select(w, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONDBLCLK:
        // Double clicks on the button strip are ignored. Elsewhere Windows sends WM_LBUTTONDOWN
        // first, so the item is selected before its colour is edited.
        if (!m.busy && static_cast<short>(HIWORD(lParam)) >= kStripHeight)
            EditColour(w, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_RBUTTONDBLCLK:
        if (!m.busy) RunOptions(w);
        return 0;
    case chart_message::SelectionChanged: InvalidateSelectionCallout(w, true); return 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case chart_command::Print:
        case chart_command::PrintAlt:
            if (!m.busy) PrintChartGuarded(w);
            return 0;
        case chart_command::Preview:
        case chart_command::PreviewAlt:
            if (!m.busy) PreviewChartGuarded(w);
            return 0;
        case chart_command::Options:
        case chart_command::OptionsAlt:
            if (!m.busy) RunOptions(w);
            return 0;
        default: break;
        }
        break;
    case WM_KEYDOWN:
    case WM_KEYUP: OnKey(w, message, wParam); return 0;
    case WM_DESTROY: OnDestroy(w); return 0;
    default: break;
    }
    return DefWindowProcA(w, message, wParam, lParam);
}

// Returns the previously selected index and delivers the item found through hit, if given. With
// select set, the found item becomes the selection, but nothing is repainted, so that is left to
// the caller. If the blocks are unavailable, it returns -1 and hit is not written.
int32_t HitTestChart(HWND chart, int x, int y, bool select, int32_t* hit) {
    int32_t previous = -1;
    {
        ChartBlocks b(chart);
        if (!b.ok()) return -1;
        previous = b.selected();
        if (select) b.set(cd::kSelectedItem, -1);
    }
    const int32_t found = HitTestByKind(chart, x, y);
    if (select) {
        ChartBlocks b(chart);
        b.set(cd::kSelectedItem, found);
    }
    if (hit) *hit = found;
    return previous;
}

// Draws the chart into any device context and rectangle, without the background, strip and
// clipping that OnPaint adds. It passes the pie radius directly and leaves the module's radii and
// draw mode untouched. Kinds outside 0 to 3 draw nothing.
void DrawChartByKind(HWND chart, HDC dc, int left, int top, int right, int bottom) {
    ChartBlocks b(chart);
    if (!b.ok()) return;
    b.createBrushes(dc);
    ChartCanvas c;
    if (MakeChartCanvas(dc, left, top, right, bottom, &c)) {
        if (b.kind() == 0) DrawPieOn(b, c, b.threeD() ? 40 : 130);
        else if (b.kind() >= 1 && b.kind() <= 3) DrawValueChartOn(b, c);
    }
    b.deleteBrushes();
}
