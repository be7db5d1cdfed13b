// Access to a chart window's blocks, the item colours, axis limits and value texts every chart
// drawing shares.
#include "app/tables/windows/chart_blocks.h"

#include "app/base/org_values.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace cd = chart_definition;

// Gives chart drawing code typed access to the memory blocks attached to a chart window, plus the
// colours, rounding, number texts and fonts used around them. A ChartBlocks object finds the block
// handles in the window's longs, locks them until it is destroyed, and reads or writes fields at
// byte offsets. Brush handles are kept in the segment table itself, so createBrushes and
// deleteBrushes must bracket a drawing pass. The number texts follow the organisation's digits and
// decimal separator. ChartModule holds one state object, built on first use and shared by all
// callers.
ChartModuleState& ChartModule() {
    static ChartModuleState state;
    return state;
}

// Assigns a fresh value to the same static object, so references already taken from ChartModule
// stay valid and see the reset state.
void ResetChartModuleForTests() { ChartModule() = ChartModuleState{}; }

// With a null or dead window the pointers stay null and the count 0, so the getters return neutral
// defaults and the setters do nothing. Check ok() before relying on real data.
ChartBlocks::ChartBlocks(HWND chart) : window_(chart) {
    if (!chart || !IsWindow(chart)) return;
    itemBlock_ = static_cast<HGLOBAL>(GetWindowLongA(chart, chart_long::kItems));
    segmentBlock_ = static_cast<HGLOBAL>(GetWindowLongA(chart, chart_long::kSegments));
    defBlock_ = static_cast<HGLOBAL>(GetWindowLongA(chart, chart_long::kDefinition));
    def_ = defBlock_ ? static_cast<uint8_t*>(GlobalLock(defBlock_)) : nullptr;
    items_ = itemBlock_ ? static_cast<uint8_t*>(GlobalLock(itemBlock_)) : nullptr;
    segments_ = segmentBlock_ ? static_cast<uint8_t*>(GlobalLock(segmentBlock_)) : nullptr;
    // The count is read once here. Writing kItemCount through set() later does not change the
    // bounds this object checks against.
    if (def_) count_ = bytes::load_i32(def_, cd::kItemCount);
}

// Unlocks only what was locked and frees nothing: the blocks stay attached to the window.
ChartBlocks::~ChartBlocks() {
    if (def_) GlobalUnlock(defBlock_);
    if (items_) GlobalUnlock(itemBlock_);
    if (segments_) GlobalUnlock(segmentBlock_);
}

// The field is a byte offset into the definition block and is not range-checked, so pass only
// chart_definition constants.
int32_t ChartBlocks::get(int32_t field) const { return def_ ? bytes::load_i32(def_, static_cast<size_t>(field)) : 0; }
void ChartBlocks::set(int32_t field, int32_t value) {
    if (def_) bytes::store_i32(def_, static_cast<size_t>(field), value);
}
float ChartBlocks::getFloat(int32_t field) const { return def_ ? bytes::load_f32(def_, static_cast<size_t>(field)) : 0.0f; }
void ChartBlocks::setFloat(int32_t field, float value) {
    if (def_) bytes::store_f32(def_, static_cast<size_t>(field), value);
}
std::string ChartBlocks::text(int32_t field) const {
    if (!def_) return {};
    std::string t = bytes::load_text(def_, static_cast<size_t>(field), cd::kTextBytes);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

namespace {
size_t ItemAt(int32_t i) { return static_cast<size_t>(i) * chart_item::kBytes; }
size_t SegmentAt(int32_t i) { return static_cast<size_t>(i) * chart_segment::kBytes; }
}  // namespace

float ChartBlocks::value(int32_t i) const {
    return items_ && i >= 0 && i < count_ ? bytes::load_f32(items_, ItemAt(i) + chart_item::kValue) : 0.0f;
}
std::string ChartBlocks::label(int32_t i) const {
    return items_ && i >= 0 && i < count_ ? bytes::load_text(items_, ItemAt(i) + chart_item::kLabel, chart_item::kLabelBytes) : "";
}
// Accepts e == count_, unlike the per-item getters, because the segment table has one more entry
// than there are items. total() reads that last entry.
float ChartBlocks::cumulative(int32_t e) const {
    return segments_ && e >= 0 && e <= count_ ? bytes::load_f32(segments_, SegmentAt(e) + chart_segment::kCumulative) : 0.0f;
}
COLORREF ChartBlocks::colour(int32_t i) const {
    return segments_ && i >= 0 && i < count_ ? bytes::load_u32(segments_, SegmentAt(i) + chart_segment::kFillColour) : 0;
}
void ChartBlocks::setColour(int32_t i, COLORREF c) {
    if (segments_ && i >= 0 && i < count_) bytes::store_u32(segments_, SegmentAt(i) + chart_segment::kFillColour, c);
}
HBRUSH ChartBlocks::brush(int32_t i) const {
    return segments_ && i >= 0 && i < count_
               ? static_cast<HBRUSH>(bytes::load_u32(segments_, SegmentAt(i) + chart_segment::kBrush))
               : 0;
}
void ChartBlocks::setAngles(int32_t i, float start, float end) {
    if (!segments_ || i < 0 || i >= count_) return;
    bytes::store_f32(segments_, SegmentAt(i) + chart_segment::kStartAngle, start);
    bytes::store_f32(segments_, SegmentAt(i) + chart_segment::kEndAngle, end);
}
float ChartBlocks::startAngle(int32_t i) const {
    return segments_ && i >= 0 && i < count_ ? bytes::load_f32(segments_, SegmentAt(i) + chart_segment::kStartAngle) : 0.0f;
}
float ChartBlocks::endAngle(int32_t i) const {
    return segments_ && i >= 0 && i < count_ ? bytes::load_f32(segments_, SegmentAt(i) + chart_segment::kEndAngle) : 0.0f;
}
// Light grey stands in when there is no definition block.
COLORREF ChartBlocks::background() const { return def_ ? bytes::load_u32(def_, cd::kBackground) : RGB(192, 192, 192); }

// Overwrites the stored handles without deleting them, so calling this twice without deleteBrushes
// in between leaks the first set of GDI brushes.
void ChartBlocks::createBrushes(HDC dc) {
    if (!segments_) return;
    for (int32_t i = 0; i < count_; ++i) {
        const COLORREF c = colour(i);
        bytes::store_u32(segments_, SegmentAt(i) + chart_segment::kBrush, CreateSolidBrush(c));
        // The fill colour is also the background of hatched fills, which stay transparent.
        if (dc) {
            SetBkColor(dc, c);
            SetBkMode(dc, TRANSPARENT);
        }
    }
}

void ChartBlocks::deleteBrushes() {
    if (!segments_) return;
    for (int32_t i = 0; i < count_; ++i) {
        if (HBRUSH b = brush(i)) DeleteObject(b);
        // Clearing the handle makes a second call harmless and keeps brush() from returning a
        // deleted object.
        bytes::store_u32(segments_, SegmentAt(i) + chart_segment::kBrush, 0);
    }
}

// Seven hues repeat per group of seven items, each group at another intensity. Items 0 to 6 use
// 255, 7 to 13 use 128, 14 to 20 use 64.
COLORREF ChartItemColour(int32_t item) {
    int32_t group = item / 7;
    int32_t f = 255, base = 255;
    for (int32_t g = 0; g < group; ++g) {
        f = (f + 1) / 2;
        // Halving 64 gives 32, too dark, so the intensity restarts from a base lowered by 16:
        // group 3 uses 239, group 4 uses 120, group 5 restarts at 223. Once the base falls below 8
        // it returns to 255.
        if (f < 64) {
            base -= 16;
            f = base;
            if (base < 8) f = base = 255;
        }
    }
    const BYTE v = static_cast<BYTE>(f);
    switch (item % 7) {
    case 0: return RGB(0, 0, v);
    case 1: return RGB(0, v, 0);
    case 2: return RGB(v, 0, 0);
    case 3: return RGB(0, v, v);
    case 4: return RGB(v, 0, v);
    case 5: return RGB(v, v, 0);
    default: return RGB(v, v, v);
    }
}

// Darkens each channel to five sevenths with integer division, so 192 becomes 137.
COLORREF ShadeColour(COLORREF c) {
    return RGB(GetRValue(c) * 5 / 7, GetGValue(c) * 5 / 7, GetBValue(c) * 5 / 7);
}

// Rounds up to the next multiple of the value's leading power of ten: 234 gives 300, 7.5 gives 8
// and 99.5 gives 100. Values below 1, including negative ones, come back unchanged.
double RoundAxisLimit(double value) {
    if (value <= 0) return value;
    if (value < 1) return value;
    if (value < 10 && value == std::floor(value)) return value;
    const double whole = std::floor(value);
    int digits = 1;
    for (double v = whole; v >= 10; v /= 10) ++digits;
    const double c = std::pow(10.0, digits - 1);
    // Tests the unrounded value, so 200 stays 200 while 200.5 goes on to 300.
    if (std::fmod(value, c) == 0) return value;
    return (std::floor(whole / c) + 1) * c;
}

namespace {

std::string Localised(std::string text) {
    const char separator = OrgValues().decimalSeparator;
    for (char& ch : text)
        if (ch == '.') ch = separator ? separator : '.';
    return text;
}

}  // namespace

// Rounds half away from zero by working on the magnitude and adding the sign last. With two
// digits, 3.456 splits into whole 3 and g 46, giving "3.46". Digits are clamped to 0 to 7.
std::string FormatChartValue(double value) {
    const int32_t d = std::max(0, std::min(OrgValues().digits, 7));
    const double magnitude = std::fabs(value);
    const double power = std::pow(10.0, d);
    double whole = d == 0 ? std::floor(magnitude + 0.5) : std::floor(magnitude);
    double g = d == 0 ? 0 : std::floor((magnitude - whole) * power + 0.5);
    // Rounding can fill the fraction completely: 2.999 at two digits gives g = 100, which must
    // carry to 3 instead of printing "2.100".
    if (g >= power) {
        whole += 1;
        g = 0;
    }
    std::string fraction;
    if (g != 0 && d != 0) {
        char digits[16];
        // The zero padding keeps the decimal place: 0.05 at two digits has g = 5 and must print as
        // "05", not "5".
        std::snprintf(digits, sizeof digits, "%0*lld", d, static_cast<long long>(g));
        fraction = digits;
        if (g >= power / 10)
            while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
        fraction = "." + fraction;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%s%lld%s", value < 0 ? "-" : "", static_cast<long long>(whole), fraction.c_str());
    return Localised(text);
}

// Finds the separator that FormatChartValue wrote, so both must fall back to '.' in the same way.
// With two digits, "2.5" becomes "2.50" and "3" becomes "3.00".
std::string PaddedChartValue(double value) {
    const int32_t d = std::max(0, std::min(OrgValues().digits, 7));
    std::string text = FormatChartValue(value);
    const char separator = OrgValues().decimalSeparator ? OrgValues().decimalSeparator : '.';
    if (d == 0) return text;
    const size_t point = text.find(separator);
    if (point == std::string::npos) return text + separator + std::string(static_cast<size_t>(d), '0');
    const size_t places = text.size() - point - 1;
    if (places < static_cast<size_t>(d)) text += std::string(static_cast<size_t>(d) - places, '0');
    return text;
}

// The caller owns the returned font and must delete it after selecting it out of the DC. Scaled
// sizes are truncated to whole units.
HFONT CreateChartFont(const ChartBlocks& b, double scale, int32_t escapement, int32_t weight) {
    LOGFONTA lf{};
    lf.lfHeight = static_cast<LONG>(b.get(cd::kFontHeight) * scale);
    lf.lfWidth = static_cast<LONG>(b.get(cd::kFontWidth) * scale);
    lf.lfItalic = static_cast<BYTE>(b.get(cd::kItalic) & 0xFF);
    lf.lfEscapement = escapement;
    // Orientation matches escapement so that the characters turn together with their baseline.
    lf.lfOrientation = escapement;
    lf.lfWeight = weight;
    lf.lfQuality = 2;
    lf.lfPitchAndFamily = 18;
    // On other system locales the face name stays empty, leaving GDI to choose a font from the
    // remaining attributes.
    if (GetSystemDefaultLCID() == 1033) lstrcpynA(lf.lfFaceName, "Times New Roman", LF_FACESIZE);
    else lf.lfCharSet = DEFAULT_CHARSET;
    return CreateFontIndirectA(&lf);
}

// Measures with the font currently selected into the DC, so select the chart font first. The size
// stays 0 by 0 if the call fails.
SIZE ChartTextSize(HDC dc, const std::string& text) {
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

std::string ChartUnitText(const ChartBlocks& b) {
    const std::string unit = b.text(cd::kUnitLabel);
    return "In " + (unit.empty() ? std::string("Unit") : unit);
}

HWND ChartLegendOf(HWND chart) {
    HWND legend = chart ? static_cast<HWND>(GetWindowLongA(chart, chart_long::kLegend)) : 0;
    // The stored handle may outlive its window, so it is checked before being handed out.
    return legend && IsWindow(legend) ? legend : 0;
}
