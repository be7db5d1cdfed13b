// The "ChartWClass" window: a Gantt chart pane of a view (or the columns of the resource
// requirements chart) that scrolls horizontally through time one lower-band unit at a time and
// vertically with its view's rows.
#include "app/tables/windows/gantt_chart.h"

#include "app/calc/calendar/working_calendar.h"
#include "app/calc/process_calculation.h"
#include "app/tables/windows/resource_chart.h"
#include "app/tables/view_services.h"

#include "app/base/frame_state.h"
#include "app/documents/process_record_reads.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/chart_format_options.h"
#include "app/orgdialogs/option_dialogs.h"
#include "platform/win32/memory.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/scroll.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstring>
#include <map>

namespace {

constexpr UINT kTimeScaleCommand = 703;
constexpr int kTrackBoxWidth = 240;

// Everything the module keeps for one chart window. An entry lives from WM_CREATE to WM_DESTROY,
// and pointers into it stay good while other charts come and go, because a std::map does not move
// its elements.
struct TimeChartEntry {
    TimeChartState state;
    GanttBarOptions options;
    // Set while Ctrl is held, so that WM_KEYDOWN can tell Ctrl+F4 and Ctrl+F6 from the bare keys.
    bool ctrl = false;
    RECT trackBox{};  // the date box shown while the thumb is dragged; empty when none
    std::vector<uint8_t> barBlockSeen;  // the window-long-4 block as last taken into `options`
};

struct TimeChartsState {
    std::map<HWND, TimeChartEntry> charts;
    // State handed from CreateTimeChartWindow to OnTimeChartCreate; WM_CREATE arrives before
    // CreateWindowExA has returned a handle to file it under.
    TimeChartEntry pending;
    // The chart last created, clicked or named by SetActiveTimeChart. Read it through
    // ActiveTimeChart, which drops a handle without an entry.
    HWND active = 0;
};

TimeChartsState& TimeCharts() {
    static TimeChartsState state;
    return state;
}

const win32::ResetRegistration kResetTimeCharts([] { TimeCharts() = TimeChartsState{}; });

// Null for a window that has not reached WM_CREATE or has passed WM_DESTROY. Windows sends
// messages in both phases, so callers must test the result.
TimeChartEntry* EntryOf(HWND w) {
    auto it = TimeCharts().charts.find(w);
    return it == TimeCharts().charts.end() ? nullptr : &it->second;
}

// The year the schedule begins: the earliest early start among the rows, else this year.
int32_t ScheduleBaseYear(const TimeChartState& s, ChartDate* start) {
    // Zero stands for no usable date yet and leads to the fallback on the current year below.
    int32_t best = 0;
    std::string earliest;
    uint8_t element[667];
    for (int32_t key : s.rows) {
        if (ReadElementRecordOfProcess(s.processId, key, element) != 0) continue;
        const std::string date = bytes::load_text(element, 286, 15);
        // Blank, short and "0000" dates count as unscheduled; without this test a zero date would
        // always win as the earliest.
        if (date.size() < 8 || date.compare(0, 4, "0000") == 0) continue;
        // Dates are compared as text, which gives time order only as long as the stored form runs
        // from the year down in fixed-width digits.
        if (earliest.empty() || date < earliest) earliest = date;
    }
    if (!earliest.empty()) {
        best = std::atoi(earliest.substr(0, 4).c_str());
        if (start) DecodeChartDate(start, earliest.c_str(), best);
    }
    // Reached when no row has a date, and also when the earliest year is 1900 or less; in that
    // case a start decoded above is replaced by 1 January of this year.
    if (best <= 1900) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        best = local.tm_year + 1900;
        if (start) *start = ChartDate{0, 0, 0, 1, 1, best, 0};
    }
    return best;
}

// The scroll bar counts days whatever the lower unit is, so its position is the day number of the
// left edge. The range is set without redrawing because the position call right after it redraws
// the bar once for both.
void UpdateThumb(HWND w, const TimeChartState& s) {
    SetScrollRange(w, SB_HORZ, 0, s.scrollMaximum, FALSE);
    SetScrollPos(w, SB_HORZ, std::clamp(s.leftDate.dayNumber, 0, s.scrollMaximum), TRUE);
}

// Brings the left edge to a valid place after the scale or position has changed: a reset starts
// the chart over, otherwise the left date moves forward to a boundary of the unit. The thumb
// follows the new date, and the parent is told the combined height of both bands before this
// returns.
void AlignOrReset(HWND w, TimeChartState& s, int32_t unit, bool reset) {
    if (reset) ResetTimeChart(&s);
    else AlignChartDateForward(&s.leftDate, unit);
    UpdateThumb(w, s);
    if (HWND parent = GetParent(w)) SendMessageA(parent, time_chart_message::BandHeight, static_cast<WPARAM>(s.upperHeight + s.lowerHeight), 0);
}

// Where the chart first scrolls to: the process's start date, else its earliest scheduled start.
ChartDate ProcessStartOnChart(const TimeChartState& s) {
    ChartDate start;
    char stamp[kStampBytes] = {};
    // A result of 0 means the stamp was read. Otherwise the rows decide, and the year that
    // ScheduleBaseYear returns is not needed because it also fills in the start.
    if (GetProcessStartStamp(stamp, nullptr) == 0) DecodeChartDate(&start, stamp, s.baseYear);
    else ScheduleBaseYear(s, &start);
    return start;
}

// The years the chart must show of its process: from its start (or earliest scheduled start) to the
// latest scheduled date of its rows.
void ProcessYears(const TimeChartState& s, int32_t* first, int32_t* last) {
    *first = *last = ProcessStartOnChart(s).year;
    uint8_t element[667];
    for (int32_t key : s.rows) {
        if (ReadElementRecordOfProcess(s.processId, key, element) != 0) continue;
        // Four date fields of 15 bytes each, stored back to back. Each may widen the range at
        // either end, so a row dated before the process start moves the first year back too.
        for (size_t at : {286, 301, 316, 331}) {
            const std::string date = bytes::load_text(element, at, 15);
            if (date.size() < 8 || date.compare(0, 4, "0000") == 0) continue;
            const int32_t year = std::atoi(date.substr(0, 4).c_str());
            // Text that is not a number gives 0 from atoi and is dropped here together with
            // placeholder years.
            if (year <= 1900) continue;
            *first = std::min(*first, year);
            *last = std::max(*last, year);
        }
    }
}

// A stored time scale set keeps its years only where they reach the process: a scale that misses
// it altogether is moved onto the process's years, one that overlaps it is widened to take it in.
void CoverProcessYears(HWND w, TimeChartState& s) {
    int32_t first = 0, last = 0;
    ProcessYears(s, &first, &last);
    if (first <= 1900) return;
    // The process already fits, so the stored years stay as they are and the chart is not reset.
    if (first >= s.baseYear && last <= s.endYear) return;
    // With a scale of 2020 to 2022, a process lying wholly in 2024 moves it to 2024 to 2025, since
    // the end is kept at least one year after the start. A process of 2021 to 2024 overlaps and
    // widens the scale to 2020 to 2024.
    if (last < s.baseYear || first > s.endYear) {
        s.baseYear = first;
        s.endYear = std::max(last, first + 1);
    } else {
        s.baseYear = std::min(s.baseYear, first);
        s.endYear = std::max(s.endYear, last);
    }
    // A left date counted from the old base year no longer fits the new one, hence a reset and not
    // a mere alignment.
    AlignOrReset(w, s, s.lowerUnit, true);
}

// Puts the left edge about one lower unit before the given start. A start on the scale's first
// day, or before it, leaves the position alone.
void ScrollToStart(HWND w, TimeChartState& s, const ChartDate& start) {
    if (start.dayNumber <= 0) return;
    // From the scale's first day, so that a second call lands on the same place.
    s.leftDate = ChartDate{};
    s.leftDate.year = s.baseYear;
    const double target = DateSpanInScaleUnits(s.lowerUnit, start, s.baseYear);
    // Walks unit by unit, so the left edge lands where single scroll steps would put it. For a
    // target 5 units in, it stops at the first date that is 4 or more units in. The guard bounds
    // the walk if the target is never reached.
    for (int guard = 0; guard < 100000; ++guard) {
        AdvanceChartDate(s.lowerUnit, 1, &s.leftDate);
        if (DateSpanInScaleUnits(s.lowerUnit, s.leftDate, s.baseYear) >= target - 1) break;
    }
    UpdateThumb(w, s);
}

// Shows, centred over the dragged thumb near the bottom, the date at the tracked day.
void ShowTrackedDate(HWND w, TimeChartEntry& e, int thumb) {
    const TimeChartState& s = e.state;
    RECT client{};
    GetClientRect(w, &client);
    HDC dc = GetDC(w);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    const int scrollBar = GetSystemMetrics(SM_CYHSCROLL);
    // Maps the thumb's share of the range to the same share of the client width: thumb 50 of 200
    // in a client 800 wide gives 200. The product is formed in 64 bits so that it cannot overflow.
    const int centre = s.scrollMaximum > 0 ? static_cast<int>(static_cast<int64_t>(thumb) * client.right / s.scrollMaximum) : 0;
    RECT box{centre - kTrackBoxWidth / 2, client.bottom - metrics.tmHeight - scrollBar - 20, 0, client.bottom - scrollBar - 10};
    // Keeps a margin of 5 pixels at both sides. In a client 800 wide, a centre of 200 gives a left
    // edge of 80, while a centre of 790 would give 670 and is held at 555. In a window too narrow
    // for the box, the left margin wins.
    box.left = std::max(5, std::min(box.left, static_cast<int>(client.right) - 5 - kTrackBoxWidth));
    box.right = box.left + kTrackBoxWidth;
    // The box is drawn outside WM_PAINT, so its old place must be repainted by hand. The rectangle
    // grows by 3 to take in the shadow, and UpdateWindow paints at once; a later paint could wipe
    // out the new box drawn below.
    if (!IsRectEmpty(&e.trackBox) && !EqualRect(&e.trackBox, &box)) {
        RECT old = e.trackBox;
        InflateRect(&old, 3, 3);
        InvalidateRect(w, &old, TRUE);
        UpdateWindow(w);
    }
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, box.left + 3, box.top + 3, box.right + 3, box.bottom + 3);  // the shadow
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
    // The text comes from the tracked day, not from the left date, which stays put until the thumb
    // is released.
    const std::string text = TrackedDateText(s, thumb);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    TextOutA(dc, (box.left + box.right) / 2, box.top + (box.bottom - box.top - metrics.tmHeight) / 2, text.c_str(),
             static_cast<int>(text.size()));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    // The objects first found in the context go back before it is released; the stock brushes and
    // pens need no deleting.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldFont);
    ReleaseDC(w, dc);
    e.trackBox = box;
}

// Only marks the area, shadow included, for the next WM_PAINT. Emptying the rectangle makes a
// second call do nothing.
void EraseTrackedDate(HWND w, TimeChartEntry& e) {
    if (IsRectEmpty(&e.trackBox)) return;
    RECT old = e.trackBox;
    InflateRect(&old, 3, 3);
    InvalidateRect(w, &old, TRUE);
    e.trackBox = RECT{};
}

void OnHorizontalScroll(HWND w, TimeChartEntry& e, int code, int thumb) {
    TimeChartState& s = e.state;
    int step = 0;
    switch (code) {
    // Dragging shows the date box and leaves the chart where it is; the move itself happens at
    // SB_THUMBPOSITION.
    case SB_THUMBTRACK: ShowTrackedDate(w, e, std::clamp(thumb, 0, s.scrollMaximum)); return;
    case SB_LINELEFT: step = -1; break;
    case SB_LINERIGHT: step = 1; break;
    case SB_PAGELEFT: step = -10; break;
    case SB_PAGERIGHT: step = 10; break;
    case SB_THUMBPOSITION: {
        EraseTrackedDate(w, e);
        // The thumb counts days from the base year, so a drop can fall inside a week or month; the
        // alignment that follows moves it on to the next boundary of the lower unit.
        ChartDateFromOffset(scale_unit::Day, std::clamp(thumb, 0, s.scrollMaximum), &s.leftDate, s.baseYear);
        AlignOrReset(w, s, s.lowerUnit, false);
        InvalidateRect(w, nullptr, TRUE);
        return;
    }
    default: return;
    }
    const int32_t position = s.leftDate.dayNumber;
    // Day number 0 covers the whole first day, so with hours or minutes as the lower unit the
    // thumb can stand at 0 while the left edge is, say, at 05:00. A page step also moves back by a
    // single unit here, and at midnight nothing happens.
    if (step < 0 && position == 0 && s.lowerUnit <= scale_unit::Hour) {
        // Within the first day the hours and minutes still move back.
        if ((s.lowerUnit == scale_unit::Hour && s.leftDate.hour > 0) || (s.lowerUnit == scale_unit::Minute && (s.leftDate.minute > 0 || s.leftDate.hour > 0))) {
            RewindChartDate(s.lowerUnit, 1, &s.leftDate);
            if (s.leftDate.dayNumber < 0) AlignOrReset(w, s, s.lowerUnit, true);
            ScrollWindow(w, s.unitWidth, 0, nullptr, nullptr);
            InvalidateRect(w, nullptr, TRUE);
            UpdateThumb(w, s);
        }
        return;
    }
    if (step > 0) AdvanceChartDate(s.lowerUnit, step, &s.leftDate);
    else RewindChartDate(s.lowerUnit, -step, &s.leftDate);
    // Stepping back past the first day puts the chart back to its beginning.
    if (s.leftDate.dayNumber < 0) AlignOrReset(w, s, s.lowerUnit, true);
    // A forward step that passes the last day is undone by the same number of units, so a page of
    // 10 near the end is not shortened to fit.
    if (s.leftDate.dayNumber > s.scrollMaximum) RewindChartDate(s.lowerUnit, step, &s.leftDate);
    InvalidateRect(w, nullptr, TRUE);
    UpdateThumb(w, s);
}

// Reads a font from a raw block, which must offer 60 bytes, the size of a LOGFONTA. The last
// character of the face name is forced to zero so that an unterminated name cannot run on.
LOGFONTA LogFontOf(const uint8_t* bytesOfFont) {
    LOGFONTA font{};
    std::memcpy(&font, bytesOfFont, std::min<size_t>(sizeof font, 60));
    font.lfFaceName[sizeof font.lfFaceName - 1] = 0;
    return font;
}

// The bar settings block of window long 4 (written by the bar options) into the chart's options
// whenever it changed since it was last taken.
void TakeBarBlock(HWND w, TimeChartEntry& e) {
    const HGLOBAL handle = static_cast<HGLOBAL>(GetWindowLongA(w, kChartBarBlockLong));
    const auto* block = handle ? static_cast<const uint8_t*>(GlobalLock(handle)) : nullptr;
    if (!block) return;
    // The size differs until a block has been taken once, so the first block always counts as
    // changed. While the bytes stay the same the options are left alone, which keeps changes made
    // through the pointer from GanttBarOptionsOf.
    if (e.barBlockSeen.size() != static_cast<size_t>(kChartBarBlockBytes) ||
        std::memcmp(e.barBlockSeen.data(), block, e.barBlockSeen.size()) != 0) {
        e.barBlockSeen.assign(block, block + kChartBarBlockBytes);
        e.options.mode = bytes::load_i32(block, 0);
        for (int bar = 0; bar < kGanttBarKinds; ++bar) {
            // Bar records start at byte 8. Each has 12 bytes of height, colour and pattern, then
            // five labels of 68 bytes: the choice at 0, the font at 4, the colour at 64. Label 2
            // thus begins at 12 + 2 * 68 = 148. StoreBarBlock writes the same layout, so the two
            // must change together.
            const uint8_t* from = block + 8 + bar * kChartBarBarBytes;
            GanttBarStyle& style = e.options.styles[bar];
            style.height = bytes::load_i32(from, 0);
            style.colour = bytes::load_u32(from, 4);
            style.pattern = bytes::load_i32(from, 8);
            for (int position = 0; position < 5; ++position) {
                const uint8_t* label = from + 12 + position * 68;
                style.labels[position].choice = bytes::load_i32(label, 0);
                style.labels[position].font = LogFontOf(label + 4);
                style.labels[position].colour = bytes::load_u32(label, 64);
            }
        }
    }
    GlobalUnlock(handle);
}

// The chart's own options into its window-long-4 block, so the block says what the chart shows.
void StoreBarBlock(HWND w, TimeChartEntry& e) {
    const HGLOBAL handle = static_cast<HGLOBAL>(GetWindowLongA(w, kChartBarBlockLong));
    auto* block = handle ? static_cast<uint8_t*>(GlobalLock(handle)) : nullptr;
    if (!block) return;
    bytes::store_i32(block, 0, e.options.mode);
    for (int bar = 0; bar < kGanttBarKinds; ++bar) {
        uint8_t* to = block + 8 + bar * kChartBarBarBytes;
        const GanttBarStyle& style = e.options.styles[bar];
        bytes::store_i32(to, 0, style.height);
        bytes::store_u32(to, 4, style.colour);
        bytes::store_i32(to, 8, style.pattern);
        for (int position = 0; position < 5; ++position) {
            uint8_t* label = to + 12 + position * 68;
            bytes::store_i32(label, 0, style.labels[position].choice);
            std::memcpy(label + 4, &style.labels[position].font, std::min<size_t>(sizeof(LOGFONTA), 60));
            bytes::store_u32(label, 64, style.labels[position].colour);
        }
    }
    // Remembers what was just written, so that TakeBarBlock does not take the chart's own values
    // for an outside change.
    e.barBlockSeen.assign(block, block + kChartBarBlockBytes);
    GlobalUnlock(handle);
}

// Takes a packed time scale record and two font records into the chart. Returns 1 when the first
// or last year changed, and 0 when they did not or the window is no chart. It neither realigns nor
// repaints; that is left to the caller.
int32_t CopyTimeScale(HWND chart, const uint8_t* o, const uint8_t* majorFont, const uint8_t* minorFont) {
    TimeChartEntry* e = EntryOf(chart);
    if (!e) return 0;
    TimeChartState& s = e->state;
    const int32_t start = bytes::load_i32(o, 0), end = bytes::load_i32(o, 4);
    const int32_t changed = start != s.baseYear || end != s.endYear ? 1 : 0;
    s.baseYear = start;
    s.endYear = end;
    // A width of at least one pixel keeps a stored zero or negative value out of the chart.
    s.unitWidth = std::max(1, bytes::load_i32(o, 8));
    s.upperHeight = bytes::load_i32(o, 12);
    s.lowerHeight = bytes::load_i32(o, 16);
    s.upperUnit = bytes::load_i32(o, 20);
    s.lowerUnit = bytes::load_i32(o, 24);
    s.upperStyle = bytes::load_i32(o, 28);
    s.lowerStyle = bytes::load_i32(o, 32);
    s.upperAlignment = static_cast<int16_t>(bytes::load_u16(o, 36));
    s.lowerAlignment = static_cast<int16_t>(bytes::load_u16(o, 38));
    s.upperLinesThroughRows = o[40] != 0;
    s.lowerLinesThroughRows = o[41] != 0;
    s.rowLines = o[42] != 0;
    // Three single-byte flags at 40 to 42 push the colours to the odd offsets 43, 47 and 51, so
    // they are read through the byte loaders and not by a cast.
    s.rowLineColour = bytes::load_u32(o, 43);
    s.upperLineColour = bytes::load_u32(o, 47);
    s.lowerLineColour = bytes::load_u32(o, 51);
    // In a font record the text colour sits at byte 4 and the font at byte 8.
    s.upperFont = LogFontOf(majorFont + 8);
    s.upperTextColour = bytes::load_u32(majorFont, 4);
    s.lowerFont = LogFontOf(minorFont + 8);
    s.lowerTextColour = bytes::load_u32(minorFont, 4);
    return changed;
}

void OnTimeChartCreate(HWND w) {
    // The pending slot is emptied right after the move, so that the next window cannot inherit
    // these rows.
    TimeCharts().charts[w] = std::move(TimeCharts().pending);
    TimeCharts().pending = TimeChartEntry{};
    TimeChartEntry& e = TimeCharts().charts[w];
    TimeChartState& s = e.state;
    // Set before the base year is sought, because ScheduleBaseYear reads the rows' records under
    // this process id.
    s.processId = CurrentProcessId();
    LoadChartLocaleFlags();
    DefaultTimeScale(&s, ScheduleBaseYear(s, nullptr));
    DefaultBarOptions(&e.options);
    TimeCharts().active = w;
    AlignOrReset(w, s, s.lowerUnit, true);
    // The block must exist before StoreBarBlock, which does nothing without a handle. Writing the
    // defaults here gives the option loading below a complete block to start from.
    SetWindowLongA(w, kChartBarBlockLong, static_cast<LONG>(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kChartBarBlockBytes)));
    StoreBarBlock(w, e);
    // Defaults come first, stored options over them, and the check of the years last, since a
    // stored scale may bring years that miss this process.
    if (s.kind == time_chart_kind::Gantt) {
        LoadTimeScaleOptions(w);
        LoadGanttBarOptions(w);
        CoverProcessYears(w, s);
    }
    // Sent as a message so that the window procedure looks the entry up anew; the call now
    // handling WM_CREATE looked before the entry existed.
    SendMessageA(w, time_chart_message::ScrollToStart, 0, 0);
}

}  // namespace

// The pointer leads into the map and is dead once the window is destroyed, so it should not be
// kept across calls that may close the chart.
TimeChartState* TimeChartStateOf(HWND chart) {
    TimeChartEntry* e = EntryOf(chart);
    return e ? &e->state : nullptr;
}

HWND ActiveTimeChart() {
    const HWND active = TimeCharts().active;
    return active && EntryOf(active) ? active : 0;
}

GanttBarOptions* GanttBarOptionsOf(HWND chart) {
    TimeChartEntry* e = EntryOf(chart);
    // Picks up an outside change to the block first, so the caller sees current values.
    if (e) TakeBarBlock(chart, *e);
    return e ? &e->options : nullptr;
}

// Does nothing when the process has no start stamp to trace from.
void ScheduleCurrentProcess() {
    char start[kStampBytes] = {};
    if (GetProcessStartStamp(start, nullptr) == 0) TraceCriticalPath(start, 1);
}

HWND CreateGanttChartWindow(HWND parent, std::vector<int32_t> rows, int x, int y, int width, int height) {
    TimeChartState initial;
    initial.kind = time_chart_kind::Gantt;
    initial.rowHeight = kStartRowHeight;
    initial.rows = std::move(rows);
    return CreateTimeChartWindow(parent, std::move(initial), x, y, width, height);
}

// The class is installed first, because window creation needs it. The state waits in the pending
// slot until WM_CREATE takes it. The window has no vertical bar of its own; rows follow the
// parent's.
HWND CreateTimeChartWindow(HWND parent, TimeChartState initial, int x, int y, int width, int height) {
    InstallTimeCharts();
    TimeCharts().pending = TimeChartEntry{};
    TimeCharts().pending.state = std::move(initial);
    return CreateWindowExA(0, kTimeChartClassName, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL, x, y, width, height,
                           parent, 0, 0, nullptr);
}

// Handles messages in two stages: the first switch copes with a missing entry, the second runs
// only once an entry is known to exist.
LRESULT TimeChartWndProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    TimeChartEntry* e = EntryOf(w);
    switch (message) {
    case WM_CREATE: OnTimeChartCreate(w); return 0;
    case WM_DESTROY:
        // Done while the entry is still there, since its kind decides whether the parent has a
        // resource chart to forget.
        if (e && e->state.kind == time_chart_kind::Resources) ForgetResourceChart(GetParent(w));
        if (const HGLOBAL block = static_cast<HGLOBAL>(GetWindowLongA(w, kChartBarBlockLong))) {
            // The handle is cleared before the block is freed, so no later read of the window long
            // finds a freed block.
            SetWindowLongA(w, kChartBarBlockLong, 0);
            GlobalFree(block);
        }
        // From here on the entry pointer is dangling, so nothing below may use it.
        TimeCharts().charts.erase(w);
        if (TimeCharts().active == w) TimeCharts().active = 0;
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        if (e) {
            TakeBarBlock(w, *e);
            if (e->state.kind == time_chart_kind::Resources) PlaceResourceChartPanes(w);
            RECT client{};
            GetClientRect(w, &client);
            const int32_t previous = CurrentProcessId();
            // Drawing works on the current process, while this chart may belong to another one.
            // The selection is switched for the paint and put back afterwards if there was a
            // different one before.
            if (e->state.processId) SelectCurrentProcess(e->state.processId);
            // Drawing may change these three values in the state, so they are noted first and
            // compared afterwards.
            const ResourceScale before{e->state.valueStep, e->state.scaleRows, e->state.rowHeight};
            DrawGanttChart(dc, 0, 0, client.right, client.bottom, e->state.verticalPosition, e->state, e->options, false);
            // A scale fitted anew is shown anew beside the chart.
            if (e->state.kind == time_chart_kind::Resources && e->state.scaleWindow &&
                (before.step != e->state.valueStep || before.rows != e->state.scaleRows || before.rowHeight != e->state.rowHeight))
                InvalidateRect(e->state.scaleWindow, nullptr, TRUE);
            if (previous && previous != e->state.processId) SelectCurrentProcess(previous);
        }
        EndPaint(w, &ps);
        return 0;
    }
    case WM_HSCROLL:
        if (e) OnHorizontalScroll(w, *e, LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
        return 0;
    case WM_VSCROLL:
        if (e) {
            // The message's own parameters are ignored: the parent owns the vertical bar, and its
            // position is the one to follow.
            const int position = GetScrollPos(GetParent(w), SB_VERT);
            if (position != e->state.verticalPosition) {
                e->state.verticalPosition = position;
                InvalidateRect(w, nullptr, TRUE);
            }
        }
        return 0;
    case WM_LBUTTONDOWN: TimeCharts().active = w; return 0;
    case WM_LBUTTONDBLCLK:
        // A double click inside the two scale bands asks the main frame for the time scale
        // command; one below them, on a Gantt chart, opens the bar options.
        if (e && static_cast<short>(HIWORD(lParam)) < e->state.upperHeight + e->state.lowerHeight) {
            if (MainFrameWindow()) SendMessageA(MainFrameWindow(), WM_COMMAND, kTimeScaleCommand, 0);
            // The command runs to its end inside SendMessageA and could have closed this chart, so
            // the entry is looked up again and the earlier pointer is not reused.
            if (TimeChartEntry* again = EntryOf(w); again && again->state.kind == time_chart_kind::Resources) {
                RefreshResourceRequirements(w);
                InvalidateRect(w, nullptr, TRUE);
            }
        } else if (e && e->state.kind == time_chart_kind::Gantt) {
            if (ShowBarOptionDialog(w) == IDOK) InvalidateRect(w, nullptr, TRUE);
        }
        return 0;
    case WM_KEYDOWN:
        if (!e) return 0;
        if (wParam == VK_CONTROL) {
            e->ctrl = true;
        } else if ((wParam == VK_F4 || wParam == VK_F6) && e->ctrl) {
            // Cleared before sending, because SC_CLOSE to the parent can destroy this window and
            // its entry.
            e->ctrl = false;
            SendMessageA(GetParent(w), WM_SYSCOMMAND, wParam == VK_F4 ? SC_CLOSE : SC_NEXTWINDOW, 0);
        } else if (wParam != VK_F4 && wParam != VK_F6) {
            e->ctrl = false;
        }
        return 0;
    case WM_KEYUP:
        if (e && (wParam == VK_CONTROL || wParam == VK_F4 || wParam == VK_F6)) e->ctrl = false;
        return 0;
    default: break;
    }
    if (!e) return DefWindowProcA(w, message, wParam, lParam);
    TimeChartState& s = e->state;
    switch (message) {
    case time_chart_message::Recompute:
        if (s.kind == time_chart_kind::Resources) RefreshResourceRequirements(w);
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    case time_chart_message::RowHeight:
        s.rowHeight = std::max(1, static_cast<int32_t>(wParam));
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    case time_chart_message::AlignOrReset:
        // Here wParam carries the unit to align to, and a nonzero lParam asks for a full reset.
        AlignOrReset(w, s, static_cast<int32_t>(wParam), lParam != 0);
        // New years from a stored scale: the chart keeps showing its process, as on opening.
        if (lParam != 0 && s.kind == time_chart_kind::Gantt && s.processId != 0) {
            // The years are settled before scrolling, because the start date is decoded and
            // measured against the base year.
            CoverProcessYears(w, s);
            ScrollToStart(w, s, ProcessStartOnChart(s));
        }
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    case time_chart_message::NewRows:
        // The vector belongs to the sender and is copied during the call, so this message must be
        // sent, never posted. A null lParam keeps the present rows and just returns to the top.
        if (lParam) s.rows = *reinterpret_cast<const std::vector<int32_t>*>(lParam);
        s.verticalPosition = 0;
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    case time_chart_message::ScrollToStart:
        ScrollToStart(w, s, ProcessStartOnChart(s));
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    case time_chart_message::BandHeight:
        GrowScaleBands(&s, static_cast<int32_t>(wParam));
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    default: break;
    }
    return DefWindowProcA(w, message, wParam, lParam);
}

void SetActiveTimeChart(HWND chart) { TimeCharts().active = chart; }

// Runs before each chart is created and can be repeated: the hooks are simply set again, and the
// class is registered only when needed.
void InstallTimeCharts() {
    InstallResourceChartClasses();
    GanttChartHooks hooks;
    // Reports a resource chart as no chart at all, so users of this hook get a Gantt window or
    // null.
    hooks.activeChart = [] {
        const HWND chart = ActiveTimeChart();
        const TimeChartState* s = chart ? TimeChartStateOf(chart) : nullptr;
        return s && s->kind == time_chart_kind::Gantt ? chart : HWND{0};
    };
    hooks.copyTimeScale = CopyTimeScale;
    SetGanttChartHooks(hooks);
    WNDCLASSA chart{};
    // Registration is skipped only if the class already leads to this window procedure; a class of
    // that name with another procedure is replaced below.
    if (GetClassInfoA(0, kTimeChartClassName, &chart) && chart.lpfnWndProc == TimeChartWndProc) return;
    chart = WNDCLASSA{};
    // Without CS_DBLCLKS Windows would send no WM_LBUTTONDBLCLK, and the double clicks that open
    // the options would be lost.
    chart.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    chart.lpfnWndProc = TimeChartWndProc;
    // Extra window bytes make room for the window long that holds the bar block's handle.
    chart.cbWndExtra = 16;
    chart.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    chart.lpszClassName = kTimeChartClassName;
    // RegisterClassA fails while the name is taken, so an older class goes first; if there is
    // none, this call just fails without effect.
    UnregisterClassA(kTimeChartClassName, 0);
    RegisterClassA(&chart);
}
