// The resource requirements chart window: the "Resource Selection" dialog, the general-purpose child
// with its tool bar ("TimeToolBarWClass"), value scale ("ScaleWClass") and chart of kind 2, and the
// command that opens it over the current process.
#include "app/tables/windows/resource_chart.h"

#include "app/base/dialog_painting.h"
#include "app/base/frame_messages.h"
#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/calc/calendar/working_calendar.h"
#include "app/calc/process_calculation.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/mdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// Lets the user choose a resource and an organisation unit and charts the hours required, beside a
// painted value scale and under a tool bar. Opening a chart and pressing the tool bar's button
// both end in ApplyResourceChoice, which writes the choice into the chart's state and has the
// chart recompute. ResourceCharts maps a child window to its chart and tool bar, while the figures
// live in the chart's own TimeChartState, from which the scale and the tool bar text are painted.
// The two window classes must be registered before a child is built.
constexpr char kResourcesTemplate[] = "RESOURCES";
constexpr int kResourceCombo = 132;
constexpr int kUnitCombo = 133;
constexpr uint8_t kResourceChartKind = 8;
constexpr int kResourceStripHeight = 35;
constexpr const char* kResourceButtonClass = "BitMapPuttonClass";
constexpr int kResourcesButton = 1300;
constexpr int32_t kResourcesHelpText = 62;
constexpr int32_t kNoRequirementMessage = 435;
constexpr const char* kAvailableText = "     Number of available resources : ";

const DialogItem kResourcesItems[] = {
    {.id = 130, .kind = "Static", .caption = "Resource"},
    {.id = kResourceCombo, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL},
    {.id = 131, .kind = "Static", .caption = "Org. Unit"},
    {.id = kUnitCombo, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL},
    {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON},
};

// Runs before DialogBoxParam in ChooseResource, which asks for the template by the same module and
// name.
void RegisterResourcesTemplate() {
    DialogTemplate dialog;
    dialog.caption = "Resource Selection";
    dialog.items = kResourcesItems;
    dialog.count = std::size(kResourcesItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), kResourcesTemplate, dialog);
}

// A resource chart child: its chart, tool bar and selection.
struct ResourceChild {
    HWND chart = 0;
    HWND toolBar = 0;
    // The front part of the tool bar's text; the resource count is added when the text is built.
    std::string selection;
};

struct ResourceChartsState {
    // Map nodes stay where they are when other children are added, so a ResourceChild pointer or
    // reference holds until its own entry is erased or the state is reset.
    std::map<HWND, ResourceChild> children;
    // The caller's choice, set just while the dialog runs and not owned here.
    ResourceChoice* choosing = nullptr;
};

ResourceChartsState& ResourceCharts() {
    static ResourceChartsState state;
    return state;
}

// Replaces the bookkeeping with an empty state; the windows themselves are not destroyed by this.
const win32::ResetRegistration kResetResourceCharts([] { ResourceCharts() = ResourceChartsState{}; });

ResourceChild* ChildOf(HWND child) {
    auto it = ResourceCharts().children.find(child);
    return it == ResourceCharts().children.end() ? nullptr : &it->second;
}

// Fills a combo with the names of the table's records that pass the test, their keys as item data.
void FillNameCombo(HWND combo, int32_t table, size_t kindAt, uint8_t kind) {
    std::vector<std::vector<uint8_t>> records;
    {
        // The lock covers the copying alone. The combo is filled from the copies after the table
        // has been released, and a failed lock leaves the combo without these names.
        RepoTableLock lock(table, 0);
        if (lock.failed()) return;
        CopyRecordsInIndexOrder(table, 0, records);
    }
    for (const auto& r : records) {
        // The size test guards the kind byte and also the fields before it. The callers pass
        // offsets 40 and 56, so a record that gets through has the key at 0 to 3 and the name at 4
        // to 39.
        if (r.size() <= kindAt || r[kindAt] != kind) continue;
        const std::string name = bytes::load_trimmed(r.data(), 4, 36);
        const LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        if (at >= 0) SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), bytes::load_i32(r.data(), 0));
    }
}

// CB_GETLBTEXT takes no buffer size, so the buffer must hold the longest item. Names come from
// 36-byte fields, which with the closing zero fit in 64.
std::string ComboText(HWND combo, LRESULT at) {
    char text[64] = {};
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    return text;
}

// The choices of the dialog; false when no resource is chosen.
bool ReadResourceChoice(HWND dialog, ResourceChoice* choice) {
    HWND resources = GetDlgItem(dialog, kResourceCombo), units = GetDlgItem(dialog, kUnitCombo);
    const LRESULT resource = SendMessageA(resources, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives -1 while nothing is selected; the choice is then left untouched.
    if (resource < 0) return false;
    choice->resource = static_cast<int32_t>(SendMessageA(resources, CB_GETITEMDATA, static_cast<WPARAM>(resource), 0));
    const LRESULT unit = SendMessageA(units, CB_GETCURSEL, 0, 0);
    // Position 0 is the "All" item, so a unit counts as chosen from position 1 on. Both "All" and
    // no selection give -1, the value for all units.
    choice->unit = unit > 0 ? static_cast<int32_t>(SendMessageA(units, CB_GETITEMDATA, static_cast<WPARAM>(unit), 0)) : -1;
    std::string text = "Resource : " + ComboText(resources, resource) + "     Org. Unit(s) : " +
                       (unit > 0 ? ComboText(units, unit) : std::string(" All "));
    // Two names of 36 characters would make 11 + 36 + 20 + 36 = 103 characters, of which 99 are
    // kept.
    if (text.size() > 99) text.resize(99);
    choice->selection = text;
    return true;
}

INT_PTR CALLBACK ResourcesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        // No resource is preselected, so OK without a pick makes ReadResourceChoice return false.
        FillNameCombo(GetDlgItem(dialog, kResourceCombo), 3, 40, 2);
        HWND units = GetDlgItem(dialog, kUnitCombo);
        // Must go in before the units: ReadResourceChoice takes position 0 for "All", and the
        // combo has no sorting style that would move it.
        SendMessageA(units, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("All"));
        SendMessageA(units, CB_SETITEMDATA, 0, static_cast<LPARAM>(-1));
        FillNameCombo(units, 2, 56, 0);
        SendMessageA(units, CB_SETCURSEL, 0, 0);
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dialog, &ps);
        static const int32_t ids[] = {kResourceCombo, kUnitCombo};
        DrawDialogControlFrames(dc, dialog, ids, 0, static_cast<int32_t>(std::size(ids)) - 1, 0);  // the last position, not the count
        EndPaint(dialog, &ps);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            ResourceChoice* choice = ResourceCharts().choosing;
            // OK without a resource closes the dialog with 0, the same result as Cancel.
            EndDialog(dialog, choice && ReadResourceChoice(dialog, choice) ? 1 : 0);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

// Stores the chart's selection and available count and recomputes; message 435 when the resource
// has no requirement at all.
void ApplyResourceChoice(HWND child, const ResourceChoice& choice) {
    ResourceChild* c = ChildOf(child);
    TimeChartState* s = c ? TimeChartStateOf(c->chart) : nullptr;
    // A window that is not a known child, or one whose chart has no state, is left alone.
    if (!s) return;
    c->selection = choice.selection;
    // The ids have to be stored before the message below, because the requirements are computed
    // from the state and not from message parameters.
    s->resourceId = choice.resource;
    s->unitId = choice.unit;
    s->availableCount = CountAvailableResources(choice.resource, choice.unit);
    // SendMessageA returns after the chart has handled the message, so the emptiness test that
    // follows sees the result for the new choice.
    SendMessageA(c->chart, time_chart_message::Recompute, 0, 0);
    if (s->requirements.empty()) ShowCatalogError(child, kNoRequirementMessage, 0);
    // The selection and count are painted, not held as window text, so the bar needs a repaint to
    // show them.
    if (c->toolBar) InvalidateRect(c->toolBar, nullptr, TRUE);
}

HWND CreateResourceToolBar(HWND parent) {
    RECT client{};
    GetClientRect(parent, &client);
    HWND bar = CreateWindowExA(0, kResourceToolBarClassName, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER, 0, 0,
                               client.right, kResourceStripHeight, parent, 0, 0, nullptr);
    if (!bar) return 0;
    HWND button = CreateWindowExA(0, kResourceButtonClass, "Resources", WS_CHILD | WS_VISIBLE, 0, 0, kResourceStripHeight, kResourceStripHeight, bar,
                                  static_cast<HMENU>(kResourcesButton), 0, nullptr);
    // The main frame keeps the tip by button handle; the tool bar takes it back when it is
    // destroyed.
    if (button && MainFrameWindow()) SendMessageA(MainFrameWindow(), frame_msg::AddHoverTip, button, kResourcesHelpText);
    return bar;
}

// The scale window on the left and the chart right of it, both below the tool bar.
void CreateResourceChartPanes(HWND parent, std::vector<int32_t> elementKeys, ResourceChild* c) {
    RECT client{};
    GetClientRect(parent, &client);
    // Clamped so that a client area lower than the tool bar gives height 0 and not a negative one.
    const int height = std::max(0, static_cast<int>(client.bottom) - kResourceStripHeight);
    TimeChartState initial;
    initial.kind = time_chart_kind::Resources;
    initial.rows = std::move(elementKeys);
    // The width of 35 for the scale is provisional. PlaceResourceChartPanes sets the real one once
    // it can measure the chart's font.
    c->chart = CreateTimeChartWindow(parent, std::move(initial), 35, kResourceStripHeight, std::max(0, static_cast<int>(client.right) - 35), height);
    HWND scale = CreateWindowExA(0, kResourceScaleClassName, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, 0, kResourceStripHeight, 35, height,
                                 parent, 0, 0, nullptr);
    // This link is how PaintResourceScale finds its chart and how placement and refresh reach the
    // scale. The state comes with the chart, so the chart is created first.
    if (TimeChartState* s = TimeChartStateOf(c->chart)) s->scaleWindow = scale;
}

// Draws the two-colour key centred near the given height, with sizes taken from the text height.
// With middle 100 and a text height of 16 the white panel runs from 76 to 140, the overload swatch
// from 84 to 100 and the available one from 116 to 132. Each black or grey shadow is drawn before
// the box it belongs to, which then covers all but its offset edge.
void DrawScaleLegend(HDC dc, int middle, const SIZE& digit) {
    SIZE word{};
    // Measures the longer label with a trailing space; the panel's right edge, w + 35, is the
    // label's start at 35 plus this width.
    GetTextExtentPoint32A(dc, "Not Available ", 14, &word);
    const int w = word.cx, h = digit.cy;
    auto box = [&](int l, int t, int r, int b, COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        const RECT rc{l, t, r, b};
        FillRect(dc, &rc, brush);
        DeleteObject(brush);
    };
    box(8, middle + 3 - 3 * h / 2, w + 38, middle + 3 + 5 * h / 2, RGB(0, 0, 0));
    box(5, middle - 3 * h / 2, w + 35, middle + 5 * h / 2, RGB(255, 255, 255));
    box(12, middle - h + 2, 32, middle + 2, RGB(192, 192, 192));
    box(10, middle - h, 30, middle, resource_colour::Overload);
    box(12, middle + h + 2, 32, middle + 2 * h + 2, RGB(192, 192, 192));
    box(10, middle + h, 30, middle + 2 * h, resource_colour::Available);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    TextOutA(dc, 35, middle - h, "Not Available", 13);
    TextOutA(dc, 35, middle + h, "Available", 9);
}

void PaintResourceScale(HWND window, HDC dc) {
    HWND chart = 0;
    // The scale window holds no reference to its chart, so the children are searched for the state
    // that names this window.
    for (const auto& [child, c] : ResourceCharts().children)
        if (TimeChartState* s = TimeChartStateOf(c.chart); s && s->scaleWindow == window) chart = c.chart;
    TimeChartState* s = TimeChartStateOf(chart);
    if (!s) return;
    RECT client{};
    GetClientRect(window, &client);
    HFONT font = CreateFontIndirectA(&s->lowerFont);
    HGDIOBJ oldFont = SelectObject(dc, font);
    const SIZE digit = MeasureDigitCell(dc, s->lowerFont);
    // The same digit measure and legend formula as in PlaceResourceChartPanes, so the value column
    // fits the width given to the window. Change both together.
    const int legendWidth = ResourceLegendWidth(digit.cx);
    DrawScaleLegend(dc, client.bottom / 2, digit);
    std::string word;
    // The converted value of 0 is ignored; the call is made for the name of the duration unit,
    // written to the heading.
    ConvertToDurationUnit(0, s->hoursPerDay, s->hoursPerWeek, OrgValues().durationUnit, &word);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, legendWidth + 5, s->lowerHeight / 2, word.c_str(), static_cast<int>(word.size()));
    // The chart's scale: rows counted up from its baseline, each boundary labelled with its value.
    const int bands = s->upperHeight + s->lowerHeight;
    // With bands of 40 in all and 5 rows of 30 the baseline is 190. Row 0 is then labelled at 190
    // and row 5 at 40, just under the bands.
    const int baseline = bands + s->scaleRows * s->rowHeight;
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    // The end is inclusive, as n rows have n + 1 boundaries.
    for (int32_t row = 0; row <= s->scaleRows; ++row) {
        const int y = baseline - row * s->rowHeight;
        const std::string value = FormatRequirementValue(row * s->valueStep);
        const RECT cell{legendWidth, y - digit.cy / 2, legendWidth + digit.cx - 4, y + digit.cy / 2};
        SetTextAlign(dc, TA_RIGHT | TA_TOP);
        // With right alignment the x passed is the text's right edge; a value too wide for the
        // cell is clipped on the left and stays off the legend.
        ExtTextOutA(dc, cell.right - 1, cell.top, ETO_CLIPPED, &cell, value.c_str(), static_cast<UINT>(value.size()), nullptr);
        MoveToEx(dc, client.right - 4, y, nullptr);
        LineTo(dc, client.right, y);
    }
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SelectObject(dc, oldPen);
    // The font must be out of the device context before it is deleted.
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

}  // namespace

// The integer division comes first, so the width grows in steps of 14 for every 8 pixels of digit
// width. A width of 45 gives 40 / 8 * 14 + 38 = 108, and 50 gives 108 as well.
int32_t ResourceLegendWidth(int32_t digitWidth) { return (digitWidth - 5) / 8 * 14 + 38; }

bool ChooseResource(HWND owner, ResourceChoice* choice) {
    RegisterResourcesTemplate();
    // The dialog procedure finds the target here, since no pointer is passed as the dialog
    // parameter. The dialog is modal, so the pointer can be cleared as soon as the call returns.
    ResourceCharts().choosing = choice;
    const INT_PTR result = DialogBoxParam(GetModuleHandle(nullptr), kResourcesTemplate, owner, ResourcesDlgProc, 0);
    ResourceCharts().choosing = nullptr;
    // Cancel, no resource and a dialog that could not be created (-1) all come out as false.
    return result == 1;
}

HWND ResourceChartOf(HWND child) {
    ResourceChild* c = ChildOf(child);
    return c ? c->chart : 0;
}

std::string ResourceToolBarText(HWND child) {
    ResourceChild* c = ChildOf(child);
    TimeChartState* s = c ? TimeChartStateOf(c->chart) : nullptr;
    // Empty while the child is not registered or its chart has no state, for instance when the bar
    // is asked for its text during construction.
    if (!s) return {};
    return c->selection + kAvailableText + std::to_string(s->availableCount);
}

void PlaceResourceChartPanes(HWND chart) {
    TimeChartState* s = TimeChartStateOf(chart);
    HWND parent = GetParent(chart);
    if (!s || !parent) return;
    RECT client{};
    GetClientRect(parent, &client);
    HDC dc = GetDC(chart);
    const SIZE digit = MeasureDigitCell(dc, s->lowerFont);
    ReleaseDC(chart, dc);
    // A digit cell of 45 gives 45 + 108 = 153, so a client area 800 wide leaves 647 for the chart.
    const int scaleWidth = digit.cx + ResourceLegendWidth(digit.cx);
    const int height = std::max(0, static_cast<int>(client.bottom) - kResourceStripHeight);
    const int width = std::max(0, static_cast<int>(client.right) - scaleWidth);
    auto place = [](HWND w, int x, int y, int cx, int cy) {
        if (!w) return;
        RECT now{};
        GetWindowRect(w, &now);
        POINT at{now.left, now.top};
        // GetWindowRect reports screen coordinates while MoveWindow expects the parent's, so the
        // corner is converted before comparing.
        ScreenToClient(GetParent(w), &at);
        // A window already in place is not moved, which spares it a needless size message and
        // repaint.
        if (at.x != x || at.y != y || now.right - now.left != cx || now.bottom - now.top != cy) MoveWindow(w, x, y, cx, cy, TRUE);
    };
    // Found by class name, so the placement needs nothing but the chart handle.
    place(FindWindowExA(parent, 0, kResourceToolBarClassName, nullptr), 0, 0, client.right, kResourceStripHeight);
    place(s->scaleWindow, 0, kResourceStripHeight, scaleWidth, height);
    place(chart, scaleWidth, kResourceStripHeight, width, height);
}

void RefreshResourceRequirements(HWND chart) {
    TimeChartState* s = TimeChartStateOf(chart);
    if (!s) return;
    // Defaults set anew on each refresh: the computation leaves them alone when the resource has
    // no calendar, and the hours of the resource shown before would otherwise remain.
    s->hoursPerDay = 8;
    s->hoursPerWeek = 40;
    s->requirements = ComputeResourceRequirements(s->baseYear, s->endYear, s->resourceId, s->unitId, &s->hoursPerDay, &s->hoursPerWeek);
    // Just marks the scale for painting; it is drawn from the state as it stands when WM_PAINT
    // arrives.
    if (s->scaleWindow) InvalidateRect(s->scaleWindow, nullptr, TRUE);
}

LRESULT ResourceScaleWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        // BeginPaint and EndPaint run even if nothing gets drawn; without them the area stays
        // invalid and WM_PAINT keeps coming.
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        PaintResourceScale(window, dc);
        EndPaint(window, &ps);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT ResourceToolBarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The parent is the chart child, the key under which ResourceCharts files this tool bar.
    HWND child = GetParent(window);
    switch (message) {
    case WM_DESTROY:
        // A parent receives WM_DESTROY before its child windows are destroyed, so the button can
        // still be looked up here.
        if (HWND button = GetDlgItem(window, kResourcesButton))
            if (MainFrameWindow()) SendMessageA(MainFrameWindow(), frame_msg::RemoveHoverTip, button, 0);
        return 0;
    case WM_SIZE: {
        RECT client{};
        GetClientRect(child, &client);
        RECT now{};
        GetWindowRect(window, &now);
        // MoveWindow sends WM_SIZE to this same window again. The size test ends that, as the
        // second pass finds the wanted size.
        if (now.right - now.left != client.right || now.bottom - now.top != kResourceStripHeight) MoveWindow(window, 0, 0, client.right, kResourceStripHeight, TRUE);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT client{};
        GetClientRect(window, &client);
        const std::string text = ResourceToolBarText(child);
        HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        SIZE size{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
        SetBkMode(dc, TRANSPARENT);
        // Starting at 60 clears the button, which takes the first 35 pixels; the text is centred
        // vertically.
        TextOutA(dc, 60, (client.bottom - size.cy) / 2, text.c_str(), static_cast<int>(text.size()));
        SelectObject(dc, oldFont);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == kResourcesButton) {
            ResourceChoice choice;
            // On Cancel the chart keeps its present selection and is not recomputed.
            if (ChooseResource(child, &choice)) ApplyResourceChoice(child, choice);
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        }
        break;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void InstallResourceChartClasses() {
    const std::pair<const char*, WNDPROC> classes[] = {{kResourceScaleClassName, ResourceScaleWndProc},
                                                       {kResourceToolBarClassName, ResourceToolBarWndProc}};
    for (const auto& [name, proc] : classes) {
        WNDCLASSA wc{};
        // A class that already has the right procedure is kept, so repeated calls are harmless to
        // it. One registered under the name with another procedure is unregistered and replaced.
        if (GetClassInfoA(0, name, &wc) && wc.lpfnWndProc == proc) continue;
        // GetClassInfoA may have filled the structure with the other class's values, so it is
        // cleared before use.
        wc = WNDCLASSA{};
        wc.lpfnWndProc = proc;
        wc.cbWndExtra = 4;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = name;
        UnregisterClassA(name, 0);
        RegisterClassA(&wc);
    }
}

HWND OpenResourceRequirementsChart(const ResourceChoice& choice) {
    InstallTimeCharts();
    std::vector<int32_t> keys;
    // Read before any window exists, so a failure leaves nothing to undo.
    if (!ListProcessElementKeys(&keys)) return 0;
    HWND client = ViewInnerMdiClient() ? ViewInnerMdiClient() : ViewMdiClient();
    HWND child = client ? CreateGeneralPurposeChild(client, kResourceChartKind) : 0;
    if (!child) return 0;
    SetWindowTextA(child, "Resource Requirements Chart");
    // The schedule the columns stand on is the current one.
    ScheduleCurrentProcess();
    // Creates the entry. It must be there before ApplyResourceChoice, which looks the child up,
    // and the reference stays valid through the calls below.
    ResourceChild& c = ResourceCharts().children[child];
    c.toolBar = CreateResourceToolBar(child);
    CreateResourceChartPanes(child, std::move(keys), &c);
    if (HGLOBAL record = static_cast<HGLOBAL>(GetWindowLongA(child, 0))) {
        if (auto* r = static_cast<uint8_t*>(GlobalLock(record))) {
            // The child's window record also gets the chart handle, as its first child.
            bytes::store_i32(r, view_window_record::kFirstChild, static_cast<int32_t>(c.chart));
            GlobalUnlock(record);
        }
    }
    // Replaces the provisional widths before the choice is applied and the chart recomputes.
    PlaceResourceChartPanes(c.chart);
    // May show the message that there is no requirement; the chart stays open and the child is
    // returned all the same.
    ApplyResourceChoice(child, choice);
    return child;
}

// Drops the bookkeeping without destroying a window; an unknown handle has no effect. Windows can
// reuse handles, so a leftover entry could be taken for a later window's.
void ForgetResourceChart(HWND child) { ResourceCharts().children.erase(child); }

void ShowResourceRequirementsChart() {
    // Tested before the dialog, so without a current process the user is not asked for a resource.
    if (!CurrentProcessId()) return;
    HWND owner = MainFrameWindow();
    ResourceChoice choice;
    if (!ChooseResource(owner, &choice)) return;
    OpenResourceRequirementsChart(choice);
}
