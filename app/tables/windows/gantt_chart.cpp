// Time chart state, scrolling arithmetic and drawing: the two time-scale bands with their grid, the
// Gantt bars of each row, and the requirement columns of the resource requirements chart.
#include "app/tables/windows/gantt_chart.h"

#include "app/base/org_values.h"
#include "app/diagram/model/element_display_texts.h"
#include "app/documents/process_record_reads.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/strings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

namespace schedule {
constexpr size_t kEarlyStart = 286;
constexpr size_t kEarlyFinish = 301;
constexpr size_t kLateStart = 316;
constexpr size_t kLateFinish = 331;
constexpr size_t kDateBytes = 15;
constexpr size_t kKind = 350;
constexpr size_t kCritical = 383;
constexpr size_t kKey = 4;
constexpr size_t kRecordBytes = 667;
}  // namespace schedule

constexpr int32_t kPixelLimit = 16000;
constexpr int32_t kUnitTable = 2;
constexpr const char* kMinutesNotAvailable = "Not available for minutes";

LOGFONTA BandFont(int height) {
    LOGFONTA f{};
    f.lfHeight = height;
    f.lfWeight = 400;
    lstrcpynA(f.lfFaceName, "Arial", LF_FACESIZE);
    return f;
}

std::string PackedText(const uint8_t* element, size_t at) {
    return bytes::load_text(element, at, schedule::kDateBytes);
}

double PositionOf(const TimeChartState& s, const ChartDate& d) { return DateSpanInScaleUnits(s.lowerUnit, d, s.baseYear); }

int32_t PixelOf(const TimeChartState& s, const ChartDate& d) {
    const double x = (PositionOf(s, d) - PositionOf(s, s.leftDate)) * s.unitWidth;
    return static_cast<int32_t>(std::clamp(x, -static_cast<double>(kPixelLimit), static_cast<double>(kPixelLimit)));
}

void DrawLabelText(HDC dc, const std::string& text, const RECT& cell, int y, int16_t alignment) {
    UINT align = TA_LEFT;
    int x = cell.left + 2;
    if (alignment == 2) {
        align = TA_RIGHT;
        x = cell.right - 1;
    } else if (alignment == 6) {
        align = TA_CENTER;
        x = (cell.left + cell.right) / 2;
    }
    SetTextAlign(dc, align | TA_TOP);
    ExtTextOutA(dc, x, y, ETO_CLIPPED | ETO_OPAQUE, &cell, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
}

// The next shorter label style of a unit (the same style when there is none): a month's full name
// gives its three letters, a quarter's name "Qtr n" and then "Qn", a date with its year the date alone.
int32_t ShorterLabelStyle(int32_t unit, int32_t style) {
    switch (unit) {
    case scale_unit::Minute:
    case scale_unit::Hour: return style == 2 ? 1 : style;
    case scale_unit::Day:
    case scale_unit::Week: {
        static const int32_t shorter[8] = {0, 1, 3, 1, 1, 1, 5, 6};
        return style >= 0 && style <= 7 ? shorter[style] : style;
    }
    case scale_unit::Month: return style == 1 ? 2 : style == 3 ? 4 : style == 4 ? 2 : style;
    case scale_unit::Quarter: return style == 1 || style == 4 ? 2 : style == 2 || style == 5 ? 3 : style;
    case scale_unit::Year: return style == 3 ? 1 : style == 1 ? 2 : style;
    default: return style;
    }
}

// The label of a scale cell that fits `room` pixels in the font selected: the unit's shorter styles
// are tried in turn while the text is wider; the shortest is taken as it is. False when the date
// cannot be converted.
bool FittedAxisLabel(HDC dc, const ChartDate& d, int32_t unit, int32_t style, int room, std::string* label) {
    for (int guard = 0; guard < 8; ++guard) {
        if (!FormatTimeAxisLabel(d.second, d.minute, d.hour, d.day, d.month, d.year, d.dayNumber, unit, style, label))
            return false;
        SIZE size{};
        GetTextExtentPoint32A(dc, label->c_str(), static_cast<int>(label->size()), &size);
        const int32_t shorter = ShorterLabelStyle(unit, style);
        if (size.cx <= room || shorter == style) return true;
        style = shorter;
    }
    return true;
}

void VerticalLine(HDC dc, int x, int y0, int y1) {
    MoveToEx(dc, x, y0, nullptr);
    LineTo(dc, x, y1);
}

}  // namespace

void DefaultTimeScale(TimeChartState* s, int32_t baseYear) {
    s->baseYear = baseYear;
    s->endYear = baseYear + 1;
    s->upperFont = BandFont(-12);
    s->lowerFont = BandFont(-11);
    s->leftDate = ChartDate{};
    s->leftDate.year = baseYear;
}

void DefaultBarOptions(GanttBarOptions* o) {
    *o = GanttBarOptions{};
    for (int group = 0; group < 4; ++group) {
        GanttBarStyle& critical = o->styles[group * 3];
        GanttBarStyle& normal = o->styles[group * 3 + 1];
        GanttBarStyle& slack = o->styles[group * 3 + 2];
        critical.colour = RGB(255, 0, 0);
        normal.colour = RGB(0, 0, 255);
        slack.colour = RGB(0, 128, 0);
        slack.pattern = HS_BDIAGONAL;
        slack.height = 6;
        for (GanttBarStyle* st : {&critical, &normal}) {
            st->labels[2].choice = 1;
            st->labels[2].font = BandFont(-11);
        }
    }
}

int32_t ResetTimeChart(TimeChartState* s) {
    s->leftDate = ChartDate{};
    s->leftDate.year = s->baseYear;
    s->scrollMaximum = DaysInYearSpan(s->baseYear, s->endYear + 1);
    return s->scrollMaximum;
}

void GrowScaleBands(TimeChartState* s, int32_t height) {
    const int32_t both = s->upperHeight + s->lowerHeight;
    if (both >= height) return;
    const int32_t extra = height - both;
    s->upperHeight += extra / 2;
    s->lowerHeight += extra - extra / 2;
}

std::string TrackedDateText(const TimeChartState& s, int32_t days) {
    ChartDate d;
    ChartDateFromOffset(scale_unit::Day, days, &d, s.baseYear);
    std::string text;
    if (!FormatTimeAxisLabel(d.second, d.minute, d.hour, d.day, d.month, d.year, d.dayNumber, 0, 0, &text)) return {};
    return text;
}

int32_t GanttStyleGroup(uint8_t kind) {
    switch (kind) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 3: return 3;
    default: return -1;
    }
}

GanttBarPlan PlanGanttBar(const TimeChartState& s, const GanttBarOptions& o, const uint8_t* element, int32_t right) {
    GanttBarPlan plan;
    const uint8_t kind = element[schedule::kKind];
    const int32_t group = GanttStyleGroup(kind);
    if (group < 0) return plan;
    ChartDate es, ef, ls, lf;
    DecodeChartDate(&es, PackedText(element, schedule::kEarlyStart).c_str(), s.baseYear);
    DecodeChartDate(&ef, PackedText(element, schedule::kEarlyFinish).c_str(), s.baseYear);
    DecodeChartDate(&ls, PackedText(element, schedule::kLateStart).c_str(), s.baseYear);
    DecodeChartDate(&lf, PackedText(element, schedule::kLateFinish).c_str(), s.baseYear);
    const bool late = o.mode == 1 || o.mode == 3;
    const ChartDate& from = late ? ls : es;
    const ChartDate& to = late ? lf : ef;
    // Dates before the chart's base year have no place on it.
    if (from.year < s.baseYear || to.year < s.baseYear) return plan;
    const double leftEdge = PositionOf(s, s.leftDate);
    const double start = PositionOf(s, from), finish = PositionOf(s, to);
    if (finish < leftEdge - 6 || (start - leftEdge) * s.unitWidth > right + 6.0 * s.unitWidth) return plan;
    const bool critical = element[schedule::kCritical] != 0;
    plan.drawn = true;
    plan.style = group * 3 + (critical ? 0 : 1);
    plan.left = PixelOf(s, from);
    plan.right = std::max(PixelOf(s, to), plan.left + 2);
    if ((o.mode == 0 || o.mode == 1) && !critical) {
        plan.hasFloat = true;
        plan.floatStyle = group * 3 + 2;
        if (o.mode == 0) {
            plan.floatLeft = PixelOf(s, ef) - 1;
            plan.floatRight = PixelOf(s, lf);
        } else {
            plan.floatLeft = PixelOf(s, es);
            plan.floatRight = PixelOf(s, ls) + 1;
        }
    }
    return plan;
}

namespace {

// The text a label shows of its element: description, abbreviation, duration or division. The
// duration is the elapsed one and says so ("E 2.00 Days"), as the diagram's labels do: the working
// duration, which the simulation counts in, may differ.
std::string LabelText(const uint8_t* element, int32_t choice) {
    const int32_t key = bytes::load_i32(element, schedule::kKey);
    const char* text = nullptr;
    switch (choice) {
    case 1: text = GetElementNameText(key); break;
    case 2: text = GetElementAbbreviation(key); break;
    case 3: text = GetElementDurationText(key); break;
    case 4: text = GetElementDivisionName(key); break;
    default: return {};
    }
    std::string t = text ? text : "";
    while (!t.empty() && (t.back() == ' ' || t.back() == 0)) t.pop_back();
    if (choice == 3 && !t.empty()) t = "E " + t;
    return t;
}

void DrawBar(HDC dc, const GanttBarStyle& style, const uint8_t* element, int left, int right, int rowTop, int rowHeight) {
    const int h = style.height;
    const int top = rowTop + rowHeight / 2 - h / 2;
    const RECT bar{left, top, right, top + h};
    HBRUSH brush = style.pattern == 10 ? CreateSolidBrush(style.colour) : CreateHatchBrush(style.pattern, style.colour);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 255));
    FillRect(dc, &bar, brush);
    DeleteObject(brush);
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < 5; ++i) {
        const GanttBarLabel& label = style.labels[i];
        if (label.choice == 0) continue;
        const std::string text = LabelText(element, label.choice);
        if (text.empty()) continue;
        HFONT font = CreateFontIndirectA(&label.font);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE size{};
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
        const int tw = size.cx, th = size.cy;
        const int L = bar.left, T = bar.top, R = bar.right, B = bar.bottom;
        POINT at{};
        switch (i) {
        case 0: at = {L - tw - 5, T + h / 2 - th / 2}; break;
        case 1: at = {L + (R - L) / 2 - tw / 2, T - th - 2}; break;
        case 2: at = {R + 5, T + h / 2 - th / 2}; break;
        case 3: at = {L + (R - L) / 2 - tw / 2, B + 1}; break;
        default: at = {L + (R - L) / 2 - tw / 2, T + (B - T) / 2 - th / 2}; break;
        }
        SetTextColor(dc, label.colour);
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        TextOutA(dc, at.x, at.y, text.c_str(), static_cast<int>(text.size()));
        SelectObject(dc, old);
        DeleteObject(font);
    }
}

void DrawRequirementColumns(HDC dc, int width, int bottom, int32_t firstRow, TimeChartState& s) {
    const int bands = s.upperHeight + s.lowerHeight;
    HFONT font = CreateFontIndirectA(&s.lowerFont);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, s.lowerTextColour);
    if (s.lowerUnit == scale_unit::Minute) {
        SetTextAlign(dc, TA_CENTER | TA_TOP);
        SetBkMode(dc, TRANSPARENT);
        TextOutA(dc, width / 2, bands + (bottom - bands) / 2, kMinutesNotAvailable, static_cast<int>(std::strlen(kMinutesNotAvailable)));
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        SelectObject(dc, oldFont);
        DeleteObject(font);
        return;
    }
    SIZE digit{};
    GetTextExtentPoint32A(dc, "0123456789", 10, &digit);
    const int digitHeight = digit.cy + 2;
    const int baseline = bands + (TimeChartRowCount(s) - firstRow) * s.rowHeight;
    const double hoursPerDay = s.hoursPerDay, hoursPerWeek = s.hoursPerWeek;
    const int32_t leftCell = static_cast<int32_t>(std::floor(PositionOf(s, s.leftDate)));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, 0, bands, width, baseline + digitHeight);
    for (const RequirementColumn& c : GroupRequirements(s.requirements, s.lowerUnit, s.availableCount)) {
        const int x1 = (c.cell - leftCell) * s.unitWidth + 1, x2 = x1 + s.unitWidth;
        if (x2 < 1 || x2 > 15999 || x1 < -15999 || x1 > 15999) continue;
        const double total = ConvertToDurationUnit(c.total, hoursPerDay, hoursPerWeek, OrgValues().durationUnit, nullptr);
        const double overload = ConvertToDurationUnit(c.overload, hoursPerDay, hoursPerWeek, OrgValues().durationUnit, nullptr);
        const double step = s.valueStep > 0 ? s.valueStep : 1;
        const int available = static_cast<int>((total - overload) / step * s.rowHeight);
        const RECT low{x1, baseline - available, x2, baseline};
        HBRUSH availableBrush = CreateSolidBrush(resource_colour::Available);
        FillRect(dc, &low, availableBrush);
        DeleteObject(availableBrush);
        if (overload > 0) {
            const int over = static_cast<int>(overload / step * s.rowHeight);
            const RECT high{x1, low.top - over, x2, low.top};
            HBRUSH overloadBrush = CreateSolidBrush(resource_colour::Overload);
            FillRect(dc, &high, overloadBrush);
            DeleteObject(overloadBrush);
        }
        const std::string value = FormatRequirementValue(total);
        if (value != "0") {
            const std::string text = "         " + value;
            SetBkMode(dc, TRANSPARENT);
            UINT align = s.lowerAlignment == 2 ? TA_RIGHT : s.lowerAlignment == 6 ? TA_CENTER : TA_LEFT;
            SetTextAlign(dc, align | TA_TOP);
            TextOutA(dc, (x1 + x2) / 2, baseline, text.c_str(), static_cast<int>(text.size()));
            SetTextAlign(dc, TA_LEFT | TA_TOP);
        }
    }
    RestoreDC(dc, saved);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    for (int x = -s.unitWidth; x <= width + s.unitWidth; x += std::max(1, s.unitWidth)) VerticalLine(dc, x, baseline, baseline + digitHeight);
    MoveToEx(dc, 0, baseline, nullptr);
    LineTo(dc, width, baseline);
    MoveToEx(dc, 0, baseline + digitHeight, nullptr);
    LineTo(dc, width, baseline + digitHeight);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

}  // namespace

int32_t TimeChartRowsPerPage(const TimeChartState& s, int32_t height) {
    return std::max(0, (height - s.upperHeight - s.lowerHeight) / std::max(1, s.rowHeight));
}

void DrawGanttChart(HDC dc, int left, int top, int right, int bottom, int32_t firstRow, TimeChartState& s,
                    const GanttBarOptions& options, bool printing) {
    const int saved = SaveDC(dc);
    // The area is in logical units: a printed page maps screen units onto printer pixels, where a
    // viewport offset (device pixels) would put the bands above the area and clip them away.
    OffsetWindowOrgEx(dc, -left, -top, nullptr);
    const int width = right - left, height = bottom - top;
    const int bands = s.upperHeight + s.lowerHeight;
    if (s.kind == time_chart_kind::Resources) FitResourceChartScale(dc, s, height);
    const int rowHeight = std::max(1, s.rowHeight);
    const int32_t rowCount = TimeChartRowCount(s);
    const int32_t visible = std::clamp(TimeChartRowsPerPage(s, height), 0, std::max(0, rowCount - firstRow));
    const int rowsBottom = bands + (rowCount - firstRow) * rowHeight;
    const int lastRowBottom = printing ? bands + visible * rowHeight : std::min(rowsBottom, height);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    for (int y : {0, s.upperHeight, bands}) {
        MoveToEx(dc, 0, y, nullptr);
        LineTo(dc, width, y);
    }
    if (!printing) {
        MoveToEx(dc, 0, rowsBottom, nullptr);
        LineTo(dc, width, rowsBottom);
    }
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 255));
    // Upper band.
    {
        HFONT font = CreateFontIndirectA(&s.upperFont);
        HGDIOBJ oldFont = SelectObject(dc, font);
        SetTextColor(dc, s.upperTextColour);
        HPEN pen = CreatePen(PS_SOLID, 1, s.upperLineColour);
        SelectObject(dc, pen);
        const int extent = s.upperLinesThroughRows ? lastRowBottom : s.upperHeight;
        ChartDate d = s.leftDate;
        int removed = AlignToScaleCell(&d, s.upperUnit, s.lowerUnit);
        int x = s.lowerUnit == scale_unit::Week ? -(removed * s.unitWidth / 7) - 1 : -(removed * s.unitWidth);
        for (int guard = 0; guard < 2000 && x <= width + s.unitWidth; ++guard) {
            const int cell = std::max(1, ScaleCellWidth(d, s.lowerUnit, s.upperUnit, s.unitWidth, s.baseYear));
            const int l = std::clamp(x, -30765, 32765), r = std::clamp(x + cell, -30765, 32765);
            VerticalLine(dc, l, 0, extent);
            VerticalLine(dc, r, 0, extent);
            std::string label;
            // A cell begun before the left edge (or running past the right) places its label on the
            // part that shows, not off the screen, and fits it there. A cell beginning at the right
            // edge or past it shows nothing: its label would stand at the edge, half inside.
            const RECT shown{std::max(l, 0) + 1, 1, std::min(r, width) - 1, s.upperHeight - 1};
            if (shown.right > shown.left && FittedAxisLabel(dc, d, s.upperUnit, s.upperStyle, shown.right - shown.left - 2, &label))
                DrawLabelText(dc, label, shown, 1, s.upperAlignment);
            AdvanceChartDate(s.upperUnit, 1, &d);
            x += cell;
        }
        SelectObject(dc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
    // Lower band.
    {
        HFONT font = CreateFontIndirectA(&s.lowerFont);
        HGDIOBJ oldFont = SelectObject(dc, font);
        SetTextColor(dc, s.lowerTextColour);
        HPEN pen = CreatePen(PS_SOLID, 1, s.lowerLineColour);
        SelectObject(dc, pen);
        const int extent = s.lowerLinesThroughRows ? lastRowBottom : bands;
        VerticalLine(dc, 0, s.upperHeight, extent);
        ChartDate d = s.leftDate;
        for (int edge = s.unitWidth, guard = 0; guard < 5000 && edge - s.unitWidth <= width + s.unitWidth; edge += std::max(1, s.unitWidth), ++guard) {
            VerticalLine(dc, edge, s.upperHeight, extent);
            std::string label;
            if (FittedAxisLabel(dc, d, s.lowerUnit, s.lowerStyle, s.unitWidth - 3, &label))
                DrawLabelText(dc, label, RECT{edge - s.unitWidth + 1, s.upperHeight + 1, edge, bands}, s.upperHeight + 1, s.lowerAlignment);
            AdvanceChartDate(s.lowerUnit, 1, &d);
        }
        SelectObject(dc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
    if (s.rowLines) {
        HPEN pen = CreatePen(PS_SOLID, 1, s.rowLineColour);
        SelectObject(dc, pen);
        for (int y = bands + rowHeight; y <= lastRowBottom; y += rowHeight) {
            MoveToEx(dc, 0, y, nullptr);
            LineTo(dc, width, y);
        }
        SelectObject(dc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
    if (s.kind == time_chart_kind::Gantt) {
        // The division labels name organisation units: their table is held while the bars are drawn.
        RepoTableLock units(kUnitTable, 0);
        uint8_t element[schedule::kRecordBytes];
        for (int32_t row = std::max(0, firstRow); row < rowCount; ++row) {
            const int rowTop = bands + (row - firstRow) * rowHeight;
            if (rowTop >= height) break;
            std::memset(element, 0, sizeof element);
            if (ReadElementRecordOfProcess(s.processId, s.rows[static_cast<size_t>(row)], element) != 0) continue;
            const GanttBarPlan plan = PlanGanttBar(s, options, element, width);
            if (!plan.drawn) continue;
            DrawBar(dc, options.styles[plan.style], element, plan.left, plan.right, rowTop, rowHeight);
            if (plan.hasFloat && plan.floatRight > plan.floatLeft)
                DrawBar(dc, options.styles[plan.floatStyle], element, plan.floatLeft, plan.floatRight, rowTop, rowHeight);
        }
    } else {
        DrawRequirementColumns(dc, width, height, firstRow, s);
    }
    if (printing) {
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, 0, 0, width, lastRowBottom);
        SelectObject(dc, oldBrush);
    }
    SelectObject(dc, oldPen);
    RestoreDC(dc, saved);
}

// ---- Resource requirements ----

int32_t TimeChartRowCount(const TimeChartState& s) {
    return s.kind == time_chart_kind::Resources ? s.scaleRows : static_cast<int32_t>(s.rows.size());
}

SIZE MeasureDigitCell(HDC dc, const LOGFONTA& font) {
    HFONT f = CreateFontIndirectA(&font);
    HGDIOBJ old = SelectObject(dc, f);
    SIZE digits{};
    GetTextExtentPoint32A(dc, "0123456789", 10, &digits);
    SelectObject(dc, old);
    DeleteObject(f);
    return SIZE{digits.cx * 8 / 10 + 5, digits.cy + 2};
}

double ResourcePeak(const TimeChartState& s) {
    double peak = 0;
    for (const RequirementColumn& c : GroupRequirements(s.requirements, s.lowerUnit, s.availableCount)) peak = std::max(peak, c.total);
    return ConvertToDurationUnit(peak, s.hoursPerDay, s.hoursPerWeek, OrgValues().durationUnit, nullptr);
}

void FitResourceChartScale(HDC dc, TimeChartState& s, int32_t clientHeight) {
    const SIZE digit = MeasureDigitCell(dc, s.lowerFont);
    const ResourceScale scale = FitResourceScale(ResourcePeak(s), clientHeight - s.upperHeight - s.lowerHeight - digit.cy, digit.cy);
    s.scaleRows = scale.rows;
    s.rowHeight = scale.rowHeight;
    s.valueStep = scale.step;
}

double ConvertToDurationUnit(double hours, double hoursPerDay, double hoursPerWeek, int32_t unit, std::string* word) {
    switch (unit) {
    case 0:
        if (word) *word = "Weeks";
        return hoursPerWeek > 0 ? hours / hoursPerWeek : 0;
    case 1:
        if (word) *word = "Days";
        return hoursPerDay > 0 ? hours / hoursPerDay : 0;
    case 3:
        if (word) *word = "Minutes";
        return hours * 60;
    default:
        if (word) *word = "Hours";
        return hours;
    }
}

double RoundScaleStep(double peak, double perRow) {
    if (peak > 0 && peak < 1) return perRow;
    int digits = 1;
    for (double v = std::floor(peak); v >= 10; v /= 10) ++digits;
    if (digits < 2) return std::max(1.0, std::trunc(perRow));
    const double c = std::pow(10.0, digits - 2);
    return perRow <= c ? c : c * (std::floor(perRow / c) + 1);
}

ResourceScale FitResourceScale(double peak, int32_t height, int32_t digitHeight) {
    ResourceScale scale;
    if (peak != std::floor(peak)) peak += 1;
    const double whole = std::floor(peak);
    if (whole <= 0) return scale;
    if (height <= 0) {
        scale.step = whole;
        scale.rows = 0;
        scale.rowHeight = 1;
        return scale;
    }
    double g = height / whole;
    if (g == 0) g = 0.000001;
    double perRow;
    if (g <= digitHeight) perRow = std::floor(digitHeight / g + 1);
    else perRow = (peak > 0 && peak < 1) ? std::floor(digitHeight / g) : 1;
    if (perRow < 0.01) perRow = 0.01;
    double step = RoundScaleStep(peak, perRow);
    const double originalPeak = peak;
    const double wholeStep = std::max(1.0, std::floor(step));
    if (std::fmod(whole, wholeStep) != 0) peak = (std::floor(whole / wholeStep) + 1) * wholeStep;
    const double rows = peak / step;
    double rowHeight;
    if (rows > 1) {
        rowHeight = step * (height / peak);
    } else {
        step = originalPeak;
        rowHeight = step * (height / std::floor(originalPeak));
    }
    scale.step = step;
    scale.rows = static_cast<int32_t>(rows);
    scale.rowHeight = std::max(1, static_cast<int32_t>(rowHeight));
    return scale;
}

std::string FormatRequirementValue(double value) {
    const double magnitude = std::fabs(value);
    int integerDigits = 1;
    for (double v = std::floor(magnitude); v >= 10; v /= 10) ++integerDigits;
    const int decimals = std::clamp(std::min(OrgValues().digits, 7 - integerDigits), 0, 7);
    const double power = std::pow(10.0, decimals);
    const double rounded = std::floor(magnitude * power + 0.5) / power;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, rounded);
    std::string out = text;
    if (out.find('.') != std::string::npos) {
        while (!out.empty() && out.back() == '0') out.pop_back();
        if (!out.empty() && out.back() == '.') out.pop_back();
    }
    if (value < 0 && out != "0") out = "-" + out;
    const char separator = OrgValues().decimalSeparator ? OrgValues().decimalSeparator : '.';
    for (char& c : out)
        if (c == '.') c = separator;
    return out;
}

std::vector<RequirementColumn> GroupRequirements(const std::vector<RequirementRecord>& records, int32_t lowerUnit, int32_t available) {
    std::vector<RequirementColumn> columns;
    if (lowerUnit < scale_unit::Hour || lowerUnit > scale_unit::Year) return columns;
    const size_t index = static_cast<size_t>(lowerUnit - scale_unit::Hour);
    for (const RequirementRecord& r : records) {
        const int32_t cell = r.cells[index];
        if (columns.empty() || columns.back().cell != cell) columns.push_back(RequirementColumn{cell, 0, 0});
        RequirementColumn& c = columns.back();
        c.total += r.required;
        if (r.fraction == 0) c.overload += r.required;
        else c.overload += std::max(0.0, static_cast<double>(r.required) - available * static_cast<double>(r.workingHours) * r.fraction);
    }
    return columns;
}
