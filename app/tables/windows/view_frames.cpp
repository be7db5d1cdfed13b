// View frames: an MDI child per open view holding its query, with a table pane, a chart pane or
// both side by side with a splitter between them. The 74-byte view record in window long 0 keeps
// the kind letter, the view number and the pane windows (table at byte 5, chart at byte 9), as
// every listed view window does; the query and the header heights are the frame's own state here.
//
// Kinds: 'D' (created, no pane) -> 'T' (table), 'C' (chart) or 'B' (both); a layout that yields
// no table pane turns 'B' into 'C' and 'T' into 'D'.
#include "app/tables/windows/table_windows.h"
#include "app/tables/windows/chart_window.h"
#include "app/tables/windows/gantt_chart.h"
#include "app/tables/windows/table_pane.h"

#include "app/base/frame_state.h"
#include "app/base/org_values.h"
#include "app/base/menu_state_hook.h"
#include "app/documents/process_slots.h"
#include "app/printing/table_pages.h"
#include "app/tables/table_query.h"
#include "app/tables/view_catalogue.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/mdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/scroll.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "shared/records/view_records.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

namespace vd = records::view_definition;
namespace vr = view_window_record;
constexpr int32_t kViewNumberAt = vr::kViewNumber;
constexpr int32_t kChartWindowAt = 9;
constexpr intptr_t kLayoutArgumentPacking = 65536;
constexpr int32_t kProgramHeaderHeight = 30;
constexpr int32_t kTableViewActive = 103;

// What a frame knows beyond its 74-byte record. Its query owns global memory handles, so it has to
// go through FreeTableQuery before the entry is dropped.
struct ViewFrameData {
    TableQuery query;
    int32_t rowHeight = kStartRowHeight;
    int32_t tableHeader = 0;
    int32_t chartHeader = 0;
    // The larger of the two heights above, sent to both panes so that their first rows start at
    // the same y.
    int32_t sharedHeader = 0;
    HWND chart = 0;  // the chart pane (Gantt chart), 0 none
    int32_t splitLine = -1;  // x of the inverted guide line while the splitter is dragged
    int32_t processId = 0;  // a view inside a process window: that process, whatever is current
};

// Entries are keyed by window: OpenViewFrame adds one once the frame exists and WM_DESTROY erases
// it. The active handle may outlive its window, so readers go through ActiveViewFrame, which tests
// it.
struct ViewFramesState {
    std::map<HWND, ViewFrameData> frames;
    HWND active = 0;
    HWND creating = 0;
};

// A local static is built on first use, so it is ready whatever the order in which global objects
// are initialised.
ViewFramesState& Frames() {
    static ViewFramesState state;
    return state;
}

// The active frame's turn ends and the menus leave the table commands; given a frame, only when it
// is the active one.
void EndActiveFrame(HWND frame = 0) {
    // A reference, so that clearing it below changes the shared state and not a copy.
    HWND& active = Frames().active;
    if (!active || (frame && active != frame)) return;
    active = 0;
    RequestMenuState(menu_state::NoTableViewActive);
}

// Frees the memory of each query first, because replacing the state discards the handles needed to
// do so.
const win32::ResetRegistration kResetViewFrames([] {
    for (auto& f : Frames().frames) FreeTableQuery(f.second.query);
    Frames() = ViewFramesState{};
});

// The pointer stays valid while other frames come and go, as map entries do not move, but not past
// this frame's WM_DESTROY. It is null for a window that is not a registered frame, also while
// OpenViewFrame is still creating it.
ViewFrameData* StateOf(HWND frame) {
    auto it = Frames().frames.find(frame);
    return it == Frames().frames.end() ? nullptr : &it->second;
}

// A non-null result leaves the record locked, and the caller must pair it with UnlockRecord. On
// null nothing is locked and no unlock is due.
uint8_t* LockRecord(HWND window) {
    HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(window, 0));
    return record ? static_cast<uint8_t*>(GlobalLock(record)) : nullptr;
}

void UnlockRecord(HWND window) {
    if (HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(window, 0))) GlobalUnlock(record);
}

// Gives 0 when the window has no record, which matches none of the kind letters.
uint8_t KindOf(HWND frame) {
    uint8_t kind = 0;
    if (const uint8_t* r = LockRecord(frame)) {
        kind = r[vr::kKind];
        UnlockRecord(frame);
    }
    return kind;
}

void SetKind(HWND frame, uint8_t kind) {
    if (uint8_t* r = LockRecord(frame)) {
        r[vr::kKind] = kind;
        UnlockRecord(frame);
    }
}

// The stored handle is tested before it is given out, so a pane that was destroyed meanwhile
// counts as no pane.
HWND PaneOf(HWND frame) {
    HWND pane = 0;
    if (const uint8_t* r = LockRecord(frame)) {
        pane = static_cast<HWND>(bytes::load_u32(r, vr::kFirstChild));
        UnlockRecord(frame);
    }
    return pane && IsWindow(pane) ? pane : 0;
}

void SetPane(HWND frame, HWND pane) {
    if (uint8_t* r = LockRecord(frame)) {
        bytes::store_u32(r, vr::kFirstChild, static_cast<uint32_t>(pane));
        UnlockRecord(frame);
    }
}

std::string ViewNumberOf(HWND frame) {
    std::string number;
    if (const uint8_t* r = LockRecord(frame)) {
        number = bytes::load_text(r, kViewNumberAt, 4);
        UnlockRecord(frame);
    }
    return number;
}

// SendMessage returns only after the frame has handled the message, so passing the address of the
// frame's own query is enough.
void SendQueryToFrame(HWND frame) {
    if (ViewFrameData* s = StateOf(frame)) SendMessageA(frame, view_message::NewQuery, 0, reinterpret_cast<LPARAM>(&s->query));
}

// Positions are row indexes: 25 rows give 0 to 24, and an empty table 0 to 0. The range is set
// without redrawing since the position call after it repaints the bar.
void SetRowScrollRange(HWND frame, int32_t rows) {
    SetScrollRange(frame, SB_VERT, 0, std::max(rows - 1, 0), FALSE);
    SetScrollPos(frame, SB_VERT, 0, TRUE);
}

// A view inside a process window reads that process's tables, whichever process is current when
// it runs (a change notice walks every open process); the current one is put back afterwards.
int32_t RunFrameQuery(HWND frame, uint8_t flags) {
    // An unknown frame gives 1, which the callers treat like any other failed query.
    ViewFrameData* s = StateOf(frame);
    if (!s) return 1;
    s->query.flags = flags;
    const int32_t current = CurrentProcessId();
    // True only if the switch was needed and succeeded, so a failed selection does not lead to a
    // second one after the query.
    const bool switched = s->processId != 0 && s->processId != current && SelectCurrentProcess(s->processId) == 0;
    const int32_t result = RunTableQuery(s->query);
    if (switched && current != 0) SelectCurrentProcess(current);
    return result;
}

// Like PaneOf, answers 0 for a chart that has since been closed, even if the state still holds its
// handle.
HWND ChartPaneOf(HWND frame) {
    ViewFrameData* s = StateOf(frame);
    return s && s->chart && IsWindow(s->chart) ? s->chart : 0;
}

// The chart pane in the frame's state, its record (bytes 9..12) and the table pane's record.
void SetChartPane(HWND frame, HWND chart) {
    if (ViewFrameData* s = StateOf(frame)) s->chart = chart;
    if (uint8_t* r = LockRecord(frame)) {
        bytes::store_u32(r, kChartWindowAt, static_cast<uint32_t>(chart));
        UnlockRecord(frame);
    }
    if (HWND pane = PaneOf(frame)) SetTablePaneChart(pane, chart);
}

// Places the panes: table left and chart right halves ('B'), or the one there is filling the
// frame ('T' table, 'C' chart, 'D' none).
void PlacePanes(HWND frame) {
    RECT client{};
    GetClientRect(frame, &client);
    // The kind letter is derived from the panes found here and not passed in, so callers create or
    // destroy panes first and call this last.
    HWND pane = PaneOf(frame), chart = ChartPaneOf(frame);
    if (pane && chart) {
        // The chart takes the remainder, so no pixel is lost on odd widths: 801 gives 400 for the
        // table and 401 for the chart.
        const int left = client.right / 2;
        MoveWindow(pane, 0, 0, left, client.bottom, TRUE);
        MoveWindow(chart, left, 0, client.right - left, client.bottom, TRUE);
        SetTablePaneChart(pane, chart);
        SetKind(frame, 'B');
    } else if (pane) {
        MoveWindow(pane, 0, 0, client.right, client.bottom, TRUE);
        SetTablePaneChart(pane, 0);
        SetKind(frame, 'T');
    } else if (chart) {
        MoveWindow(chart, 0, 0, client.right, client.bottom, TRUE);
        SetKind(frame, 'C');
    } else {
        SetKind(frame, 'D');
    }
}

// Copies the 4-byte row keys out of the global block, so the result stays usable when a later run
// of the query replaces that block. A query without keys gives an empty list.
std::vector<int32_t> RowKeysOf(const TableQuery& query) {
    std::vector<int32_t> keys;
    if (const auto* p = query.rowKeys ? static_cast<const uint8_t*>(GlobalLock(query.rowKeys)) : nullptr) {
        for (int32_t i = 0; i < query.rowCount; ++i) keys.push_back(bytes::load_i32(p, static_cast<size_t>(i) * 4));
        GlobalUnlock(query.rowKeys);
    }
    return keys;
}

// Builds the table pane of the layout beside the chart pane there is; the kind follows.
void BuildTablePane(HWND frame, const std::string& layout) {
    // The old pane goes and its handle is cleared before the new one is built, so nothing that
    // asks for the pane meanwhile gets a dead window. If the setup fails the handle stays 0 and
    // PlacePanes falls back to 'C' or 'D'.
    if (HWND old = PaneOf(frame)) DestroyWindow(old);
    SetPane(frame, 0);
    ViewFrameData* s = StateOf(frame);
    HWND pane = s ? SetUpTableWindow(frame, layout, s->query, s->rowHeight) : 0;
    SetPane(frame, pane);
    PlacePanes(frame);
}

// The chart pane of the view's chart kind (0 to 2 all show the Gantt chart): right of the table
// pane ('B'), or filling the frame without one ('C').
void CreateViewChart(HWND frame, int32_t kind) {
    ViewFrameData* s = StateOf(frame);
    // An unknown chart kind leaves the frame as it is, including a chart already shown.
    if (!s || kind < 0 || kind > 2) return;
    if (HWND old = ChartPaneOf(frame)) DestroyWindow(old);
    SetChartPane(frame, 0);
    // A process never calculated has no element dates yet: its bars come from the schedule.
    ScheduleCurrentProcess();
    // The row keys come from the frame's query, so it must have been run before; the chart's rows
    // then follow the order of the table's.
    HWND chart = CreateGanttChartWindow(frame, RowKeysOf(s->query), 0, 0, 0, 0);
    // Without a chart the frame is laid out again, which lets the table pane take the full width.
    if (!chart) {
        PlacePanes(frame);
        return;
    }
    SetChartPane(frame, chart);
    PlacePanes(frame);
    // The table pane may have reported its header height before this chart existed, so the new
    // chart is told the agreed height now. Negative values are sent as 0.
    SendMessageA(chart, view_message::ChartHeader, static_cast<WPARAM>(std::max(s->sharedHeader, 0)), 0);
}

// The splitter between the panes (1164 from the table pane's right edge): the frame holds the
// mouse inside itself and shows an inverted guide line until the button comes up.
void InvertSplitLine(HWND frame, int32_t x) {
    // Inverting the same strip a second time restores the pixels, so this one function both draws
    // and removes the two-pixel line.
    RECT client{};
    GetClientRect(frame, &client);
    HDC dc = GetDC(frame);
    PatBlt(dc, x, 0, 2, client.bottom, DSTINVERT);
    ReleaseDC(frame, dc);
}

void StartSplitterDrag(HWND frame) {
    ViewFrameData* s = StateOf(frame);
    if (!s) return;
    // -1 means no line is on screen, so the first move has nothing to remove.
    s->splitLine = -1;
    SetTableDragState('W');
    // With the capture, mouse messages reach the frame even while the pointer is over a pane. Both
    // the capture and the cursor clipping must be undone when the drag ends, in EndSplitterDrag or
    // in WM_DESTROY.
    SetCapture(frame);
    SetCursor(TableSizingCursor('C'));
    RECT bounds{};
    GetWindowRect(frame, &bounds);
    ClipCursor(&bounds);
}

void MoveSplitter(HWND frame, int32_t x) {
    ViewFrameData* s = StateOf(frame);
    if (!s || TableDragState() != 'W') return;
    SetCursor(TableSizingCursor('C'));
    // The old line is removed before the new one is drawn; otherwise each position passed would
    // leave its own inverted strip.
    if (s->splitLine >= 0) InvertSplitLine(frame, s->splitLine);
    s->splitLine = x;
    InvertSplitLine(frame, x);
}

void EndSplitterDrag(HWND frame, int32_t x) {
    ViewFrameData* s = StateOf(frame);
    if (!s || TableDragState() != 'W') return;
    // The line has to go while the panes still stand where it was drawn, since a second inversion
    // restores only unchanged pixels.
    if (s->splitLine >= 0) InvertSplitLine(frame, s->splitLine);
    s->splitLine = -1;
    ReleaseCapture();
    ClipCursor(nullptr);
    SetTableDragState(' ');
    HWND pane = PaneOf(frame), chart = ChartPaneOf(frame);
    if (!pane || !chart) return;
    RECT client{};
    GetClientRect(frame, &client);
    // The window rectangle that confines the pointer includes the borders, so x can fall outside
    // the client area. At a width of 800, -5 becomes 0 and 805 becomes 800, and neither pane gets
    // a negative width.
    const int split = std::clamp(static_cast<int>(x), 0, static_cast<int>(client.right));
    MoveWindow(pane, 0, 0, split, client.bottom, TRUE);
    MoveWindow(chart, split, 0, client.right - split, client.bottom, TRUE);
}

// First filling of a new frame. The query runs before the panes are built because both take their
// rows from it; a failed step returns early and leaves the frame with what it had.
void LoadViewFrame(HWND frame) {
    if (RunFrameQuery(frame, 0x0F) != 0) return;
    uint8_t definition[view_catalogue::kViewBytes] = {};
    if (ReadViewDefinition(ViewNumberOf(frame).c_str(), definition) != 0) return;
    const std::string layout = bytes::load_text(definition, vd::layout.offset, 4);
    if (layout.empty()) return;
    BuildTablePane(frame, layout);
    // The top bit of the byte is not part of the chart kind and is masked off: 0x81 gives kind 1.
    CreateViewChart(frame, definition[vd::chart_kind.offset] & 0x7F);
    if (ViewFrameData* s = StateOf(frame)) SetRowScrollRange(frame, s->query.rowCount);
}

// The layout columns (table 36, in position order) as the query's column codes.
void LoadLayoutColumns(TableQuery& query, const std::string& layout) {
    namespace lc = records::layout_column_record;
    std::vector<std::vector<uint8_t>> columns;
    const std::vector<char> key = ViewTextKey({layout});
    // A failed lookup is treated as a layout without columns.
    if (FindViewTableRecords(lc::table.number, lc::layout_number_index, key.data(), 4, columns) != 0) columns.clear();
    // Positions are compared as three-character text, which follows numeric order when they are
    // padded alike: "010" sorts before "020". Equal positions keep the order of the lookup.
    std::stable_sort(columns.begin(), columns.end(), [](const auto& a, const auto& b) {
        return bytes::load_text(a.data(), lc::position.offset, 3) < bytes::load_text(b.data(), lc::position.offset, 3);
    });
    // The query owns this block, so the former one is released before the handle is overwritten.
    if (query.columnCodes) GlobalFree(query.columnCodes);
    // One zeroed entry more than needed: five columns take six entries, and an empty layout still
    // gets a block of nonzero size.
    query.columnCodes = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (columns.size() + 1) * kQueryColumnCodeBytes);
    if (auto* p = query.columnCodes ? static_cast<uint8_t*>(GlobalLock(query.columnCodes)) : nullptr) {
        for (size_t i = 0; i < columns.size(); ++i)
            bytes::store_text(p, i * kQueryColumnCodeBytes, 4, bytes::load_text(columns[i].data(), lc::view_field_code.offset, 4));
        GlobalUnlock(query.columnCodes);
    }
    query.columnCount = static_cast<int32_t>(columns.size());
}

// The columns go into the query before it runs, and the table pane is built from the result. If
// the query fails, the old pane stays on screen. The final message hands the new rows to the chart
// and resets the scroll bar.
void ApplyLayoutToView(HWND frame, int32_t layoutNumber) {
    ViewFrameData* s = StateOf(frame);
    if (!s) return;
    const std::string layout = ThreeDigitText(layoutNumber);
    LoadLayoutColumns(s->query, layout);
    if (RunFrameQuery(frame, 0xA2) != 0) return;
    BuildTablePane(frame, layout);
    SendQueryToFrame(frame);
}

// Returns 0, or the nonzero result of the failed query; in that case the panes and the title are
// left alone.
int32_t ApplyFilterToView(HWND frame, int32_t setNumber) {
    ViewFrameData* s = StateOf(frame);
    if (!s) return 1;
    // The columns are loaded again from the layout on screen. Without a pane there is no layout to
    // ask for, and the query keeps the columns it has.
    const std::string layout = TablePaneLayout(PaneOf(frame));
    if (!layout.empty()) LoadLayoutColumns(s->query, layout);
    // The length of 4 counts the terminator, so three characters are copied.
    lstrcpynA(s->query.secondSet, ThreeDigitText(setNumber).c_str(), 4);
    // With the preference for multiple filters a filter narrows the rows shown, unless it is the
    // view's own criteria set.
    uint8_t flags = 0x7F;
    // Adding the bit turns 0x7F into 0xFF. If the view's definition cannot be read, the filter
    // runs without it.
    if (OrgValues().filterMode == 1) {
        uint8_t definition[view_catalogue::kViewBytes] = {};
        if (ReadViewDefinition(ViewNumberOf(frame).c_str(), definition) == 0 &&
            bytes::load_text(definition, vd::criteria_set.offset, 4) != ThreeDigitText(setNumber))
            flags |= 0x80;
    }
    if (const int32_t failed = RunFrameQuery(frame, flags); failed != 0) return failed;
    SendQueryToFrame(frame);
    // Title: the layout's name and the filter's.
    namespace cs = records::criteria_set_record;
    std::vector<std::vector<uint8_t>> set;
    const std::vector<char> key = ViewTextKey({ViewNumberOf(frame), ThreeDigitText(setNumber)});
    std::string setName;
    // The key is two 4-byte fields, view number and set number, hence the length 8. Of the records
    // found, the one whose item number is "HHH" carries the set's name; without it the title ends
    // after the slash.
    if (FindViewTableRecords(cs::table.number, cs::view_and_set_index, key.data(), 8, set) == 0)
        for (const auto& r : set)
            if (bytes::load_text(r.data(), cs::item_number.offset, 4) == "HHH") setName = bytes::load_trimmed(r.data(), 12, 36);
    const std::string title = TablePaneLayoutName(PaneOf(frame)) + " / " + setName;
    SetWindowTextA(frame, title.c_str());
    return 0;
}

// The keys are copied, and the handle passed in is neither kept nor freed, so it stays the
// caller's.
void ApplySortKeys(HWND frame, HGLOBAL keys) {
    ViewFrameData* s = StateOf(frame);
    if (!s || !keys) return;
    int32_t count = 0;
    if (const auto* p = static_cast<const uint8_t*>(GlobalLock(keys))) {
        // A slot counts as used when its first byte is not zero. Readers take the first
        // sortKeyCount records, so used slots must come first without gaps.
        for (int32_t i = 0; i < 3; ++i)
            if (p[i * kQuerySortKeyBytes] != 0) ++count;
        if (count > 0) {
            HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 3 * kQuerySortKeyBytes);
            if (void* c = copy ? GlobalLock(copy) : nullptr) {
                std::memcpy(c, p, 3 * kQuerySortKeyBytes);
                GlobalUnlock(copy);
            }
            // The former keys are freed only here, after at least one new key was found.
            if (s->query.sortKeys) GlobalFree(s->query.sortKeys);
            s->query.sortKeys = copy;
            s->query.sortKeyCount = count;
        }
        GlobalUnlock(keys);
    }
    // With all three slots empty, the existing sort order stays and the query is not run again.
    if (count == 0) return;
    if (RunFrameQuery(frame, 0xB3) == 0) SendQueryToFrame(frame);
}

// A frame with no panes yet has no rows to renew, so it just gets the redraw message. For the
// others the query runs again, and the panes are told only if it succeeds.
void RefreshViewFrame(HWND frame) {
    const uint8_t kind = KindOf(frame);
    if (!StateOf(frame) || (kind != 'T' && kind != 'B' && kind != 'C')) {
        SendMessageA(frame, view_message::Redraw, 0, 0);
        return;
    }
    if (RunFrameQuery(frame, 0x23) == 0) SendQueryToFrame(frame);
}

// Releases the query's memory but leaves the map entry, which WM_DESTROY erases right after
// calling this.
void FreeViewFrame(HWND frame) {
    if (ViewFrameData* s = StateOf(frame)) FreeTableQuery(s->query);
}

void OnNewQuery(HWND frame, const TableQuery* query) {
    ViewFrameData* s = StateOf(frame);
    if (!s || !query) return;
    SetRowScrollRange(frame, query->rowCount);
    if (HWND chart = ChartPaneOf(frame)) {
        // The chart receives the address of this local list. That works because SendMessage
        // returns only when the chart has handled it, and a posted message would arrive too late.
        std::vector<int32_t> keys = RowKeysOf(s->query);
        SendMessageA(chart, view_message::NewQuery, 0, reinterpret_cast<LPARAM>(&keys));
    }
    if (HWND pane = PaneOf(frame)) SendMessageA(pane, view_message::NewQuery, 0, reinterpret_cast<LPARAM>(&s->query));
}

void OnVerticalScroll(HWND frame, WPARAM wParam, LPARAM lParam) {
    ViewFrameData* s = StateOf(frame);
    if (!s) return;
    RECT client{};
    GetClientRect(frame, &client);
    // The rows that fit on one page, without the header: a client height of 430 and rows of 20
    // give (430 - 30) / 20 = 20. The inner limit prevents a division by zero and the outer one
    // makes a page at least one row.
    const int32_t page = std::max<int32_t>((client.bottom - kProgramHeaderHeight) / std::max(s->rowHeight, 1), 1);
    const int32_t last = std::max(s->query.rowCount - 1, 0);
    int32_t pos = GetScrollPos(frame, SB_VERT);
    switch (LOWORD(wParam)) {
    case SB_LINEUP: --pos; break;
    case SB_LINEDOWN: ++pos; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = last; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = static_cast<int16_t>(HIWORD(wParam)); break;
    default: break;
    }
    // The limits are applied once, after every kind of step: a line up from row 0 gives -1, which
    // becomes 0. The panes then get the original message and work out their own scrolling.
    SetScrollPos(frame, SB_VERT, std::clamp(pos, 0, last), TRUE);
    if (HWND pane = PaneOf(frame)) SendMessageA(pane, WM_VSCROLL, wParam, lParam);
    if (HWND chart = ChartPaneOf(frame)) SendMessageA(chart, WM_VSCROLL, wParam, lParam);
}

HWND OpenFrameHook(int32_t viewNumber) { return OpenViewFrame(viewNumber); }
int32_t OperationHook(int32_t operation, HWND frame, intptr_t argument) { return ViewFrameOperation(operation, frame, argument); }
// The digits are checked first because atoi turns other text into 0, which could pass for a layout
// number; -1 stands for no usable layout.
int32_t ShownLayoutHook(HWND frame) {
    const std::string layout = TablePaneLayout(PaneOf(frame));
    if (layout.empty() || !std::all_of(layout.begin(), layout.end(), [](unsigned char c) { return c >= '0' && c <= '9'; })) return -1;
    return std::atoi(layout.c_str());
}

}  // namespace

// Makes the views available to the rest of the program, which reaches them through the hooks set
// here, so it has to run before a view is opened that way.
void InstallTableWindows() {
    InstallChartWindows();
    InstallTimeCharts();
    ViewFrameHooks hooks;
    hooks.open = OpenFrameHook;
    hooks.operation = OperationHook;
    hooks.active = ActiveViewFrame;
    hooks.shownLayout = ShownLayoutHook;
    // Called without a frame, so it ends the turn of whichever frame is active.
    hooks.endActive = [] { EndActiveFrame(); };
    SetViewFrameHooks(hooks);
    SetTableLayoutReader(ReadTablePaneForPrint);
    InstallGanttPrinting();
    InstallSimulationReports();
}

HWND ActiveViewFrame() {
    HWND active = Frames().active;
    return active && IsWindow(active) ? active : 0;
}

// The result points into the frame's own state: it shows later runs of the query and must not be
// kept after the frame is closed.
const TableQuery* ViewFrameQuery(HWND frame) {
    ViewFrameData* s = StateOf(frame);
    return s ? &s->query : nullptr;
}

// Creates an empty frame of kind 'D', with neither rows nor panes. Operation 1 of
// ViewFrameOperation fills it afterwards. Returns 0 if the definition, the MDI client, the record
// or the window cannot be had.
HWND OpenViewFrame(int32_t viewNumber) {
    const std::string number = ThreeDigitText(viewNumber);
    uint8_t definition[view_catalogue::kViewBytes] = {};
    if (ReadViewDefinition(number.c_str(), definition) != 0) return 0;
    // Views of group 2 and above open inside a process window. For those the current process is
    // remembered below, so that later queries read that process's tables.
    const bool inProcess = definition[vd::view_group.offset] >= 2;
    HWND client = inProcess ? ViewInnerMdiClient() : ViewMdiClient();
    if (!client) return 0;
    HGLOBAL record = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, vr::kBytes);
    if (auto* r = record ? static_cast<uint8_t*>(GlobalLock(record)) : nullptr) {
        r[vr::kKind] = 'D';
        bytes::store_text(r, kViewNumberAt, 4, number);
        GlobalUnlock(record);
    }
    if (!record) return 0;
    const std::string title = bytes::load_trimmed(definition, vd::name.offset, vd::name.width);
    MDICREATESTRUCTA create{};
    create.szClass = kViewFrameClassName;
    create.szTitle = title.c_str();
    create.x = CW_USEDEFAULT;
    create.y = CW_USEDEFAULT;
    create.cx = CW_USEDEFAULT;
    create.cy = CW_USEDEFAULT;
    create.hOwner = ProgramInstance();
    // The scroll bar belongs to the frame and not to the panes, so a single bar moves the table
    // and the chart together.
    create.style = WS_VSCROLL;
    create.lParam = static_cast<LPARAM>(record);
    ViewFrameData state;
    // Three digits and the terminator.
    std::memcpy(state.query.viewNumber, number.c_str(), 4);
    if (inProcess) state.processId = CurrentProcessId();
    Frames().creating = 0;
    HWND frame = static_cast<HWND>(SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
    if (!frame) {
        GlobalFree(record);
        return 0;
    }
    // WM_CREATE normally stores the record already; this covers a frame that came up without it.
    if (!GetWindowLongA(frame, 0)) SetWindowLongA(frame, 0, static_cast<LONG>(record));
    // The state is registered only now because the window is its key. Messages handled during
    // creation find no state and are passed over by the handlers.
    Frames().frames[frame] = std::move(state);
    AddOpenView(frame);
    return frame;
}

int32_t ViewFrameOperation(int32_t operation, HWND frame, intptr_t argument) {
    // A window that has gone is not an error: the operation is skipped and the answer is 0.
    if (!frame || !IsWindow(frame)) return 0;
    switch (operation) {
    case 1: LoadViewFrame(frame); break;
    // The remainder drops the view number: for view 12 and layout 7 the argument is 786439, and
    // 786439 % 65536 is 7.
    case 2: ApplyLayoutToView(frame, static_cast<int32_t>(argument % kLayoutArgumentPacking)); break;  // view x 65536 + layout
    // The one operation whose result reaches the caller; the others end in 0 even when their query
    // fails.
    case 3: return ApplyFilterToView(frame, static_cast<int32_t>(argument));
    case 4: ApplySortKeys(frame, static_cast<HGLOBAL>(argument)); break;
    case 5: FreeViewFrame(frame); break;
    case 6: RefreshViewFrame(frame); break;
    default: break;
    }
    return 0;
}

LRESULT ViewFrameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // For an MDI child the creation parameter points to the MDICREATESTRUCT, whose lParam is
        // the record OpenViewFrame allocated. From here on the frame owns it.
        const auto* mdi = create ? static_cast<const MDICREATESTRUCTA*>(create->lpCreateParams) : nullptr;
        if (mdi && mdi->lParam) SetWindowLongA(window, 0, static_cast<LONG>(mdi->lParam));
        break;
    }
    case WM_DESTROY: {
        // A frame closed in the middle of a drag must give back the mouse and the cursor clipping,
        // or the pointer would stay confined to where the window was.
        if (TableDragState() == 'W' && GetCapture() == window) {
            ReleaseCapture();
            ClipCursor(nullptr);
            SetTableDragState(' ');
        }
        EndActiveFrame(window);
        // The query is freed before the erase because it is found through the map entry. The
        // record goes last, and the window long is zeroed so that later reads find no record.
        FreeViewFrame(window);
        Frames().frames.erase(window);
        RemoveOpenView(window);
        if (HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(window, 0))) GlobalFree(record);
        SetWindowLongA(window, 0, 0);
        break;
    }
    case WM_SIZE: {
        HWND pane = PaneOf(window), chart = ChartPaneOf(window);
        const int width = LOWORD(lParam), height = HIWORD(lParam);
        if (pane && chart) {
            // The panes share what the frame gained or lost, half each.
            RECT table{}, other{};
            GetClientRect(pane, &table);
            GetClientRect(chart, &other);
            // Keeps the split the user dragged. With panes of 300 and 500 in a frame that grows
            // from 800 to 900, the table gets 300 + (900 - 800) / 2 = 350 and the chart 550. When
            // the frame shrinks a lot the sum can go negative, so it is limited to the frame.
            const int split = std::clamp(static_cast<int>(table.right + (width - table.right - other.right) / 2), 0, width);
            MoveWindow(pane, 0, 0, split, height, TRUE);
            MoveWindow(chart, split, 0, width - split, height, TRUE);
        } else if (chart) {
            MoveWindow(chart, 0, 0, width, height, TRUE);
        } else if (pane) {
            MoveWindow(pane, 0, 0, width, height, TRUE);
        }
        break;
    }
    case WM_QUERYENDSESSION: return 1;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command internally, so they are masked before
        // comparing. Returning here keeps the default MDI maximising from happening; the frame
        // just fills its parent's client area.
        if ((wParam & 0xFFF0) == SC_MAXIMIZE) {
            FillParentClientArea(window);
            return 0;
        }
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
        // Both panes see the keys; Ctrl+F4 in the first may already have closed the frame.
        if (HWND pane = PaneOf(window)) SendMessageA(pane, message, wParam, lParam);
        if (IsWindow(window))
            if (HWND chart = ChartPaneOf(window)) SendMessageA(chart, message, wParam, lParam);
        return 0;
    case WM_MOUSEMOVE:
        // The drag state is shared by all tables, so the capture test makes sure that this frame
        // is the one being dragged.
        if (TableDragState() == 'W' && GetCapture() == window) {
            // Client coordinates can be negative while the mouse is captured, hence the signed
            // cast.
            MoveSplitter(window, static_cast<int16_t>(LOWORD(lParam)));
            return 0;
        }
        break;
    case WM_LBUTTONUP:
        if (TableDragState() == 'W' && GetCapture() == window) {
            EndSplitterDrag(window, static_cast<int16_t>(LOWORD(lParam)));
            return 0;
        }
        break;
    case WM_VSCROLL: OnVerticalScroll(window, wParam, lParam); return 0;
    case WM_MDIACTIVATE:
        // The menus offer the table commands (sort, layouts, filters) while a view frame is active.
        if (static_cast<HWND>(lParam) == window) {
            SetFocus(window);
            // Asked before the new handle is stored, since ActiveViewFrame would otherwise already
            // find this window and the menus would not be switched.
            if (!ActiveViewFrame()) RequestMenuState(kTableViewActive);
            Frames().active = window;
            if (HWND chart = ChartPaneOf(window)) SetActiveTimeChart(chart);
        } else {
            EndActiveFrame(window);
        }
        break;
    default:
        if (message == view_message::NewQuery) {
            OnNewQuery(window, reinterpret_cast<const TableQuery*>(lParam));
            return 0;
        }
        if (message == view_message::Repaint) {
            if (HWND pane = PaneOf(window)) SendMessageA(pane, message, wParam, lParam);
            if (HWND chart = ChartPaneOf(window)) InvalidateRect(chart, nullptr, FALSE);
            return 0;
        }
        if (message == view_message::Splitter) {
            StartSplitterDrag(window);
            return 0;
        }
        if (message == view_message::RowHeight) {
            // Kept in the state as well, so that a table pane built later for another layout
            // starts with the height the user set.
            if (ViewFrameData* s = StateOf(window)) s->rowHeight = static_cast<int32_t>(wParam);
            if (HWND chart = ChartPaneOf(window)) SendMessageA(chart, view_message::RowHeight, wParam, 0);
            return 0;
        }
        if (message == view_message::TableHeader || message == view_message::ChartHeader) {
            if (ViewFrameData* s = StateOf(window)) {
                (message == view_message::TableHeader ? s->tableHeader : s->chartHeader) = static_cast<int32_t>(wParam);
                const int32_t shared = std::max(s->tableHeader, s->chartHeader);
                // With a table header of 30 and a chart header of 44, both panes are told 44.
                // Sending only on a change also ends the exchange when a pane reports its height
                // again in answer.
                if (shared != s->sharedHeader) {
                    s->sharedHeader = shared;
                    if (HWND pane = PaneOf(window)) SendMessageA(pane, view_message::TableHeader, static_cast<WPARAM>(shared), 0);
                    if (HWND chart = ChartPaneOf(window)) SendMessageA(chart, view_message::ChartHeader, static_cast<WPARAM>(shared), 0);
                }
            }
            return 0;
        }
        break;
    }
    return DefMDIChildProcA(window, message, wParam, lParam);
}

HWND ViewFrameChartPane(HWND frame) { return ChartPaneOf(frame); }

// Searches by window class instead of reading the record. The test for 0 matters because
// FindWindowEx without a parent would search the top-level windows.
HWND ViewFramePane(HWND frame) { return frame ? FindWindowExA(frame, 0, kTableWindowClassName, nullptr) : 0; }

// The state is checked first, so a window that is not a registered view frame gives 0 and its
// window long is not read as a record.
uint8_t ViewFrameKind(HWND frame) { return frame && ViewFrameQuery(frame) ? KindOf(frame) : 0; }
