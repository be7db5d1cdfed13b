// The three blocks a chart window owns (definition, items, segment table), locked for the length of
// one operation through the window's longs, with named access to their fields.
#pragma once

#include "app/tables/chart_definition.h"
#include "app/tables/windows/chart_window.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <string>

class ChartBlocks {
public:
    explicit ChartBlocks(HWND chart);
    ~ChartBlocks();
    ChartBlocks(const ChartBlocks&) = delete;
    ChartBlocks& operator=(const ChartBlocks&) = delete;

    bool ok() const { return def_ && items_ && segments_; }
    HWND window() const { return window_; }
    int32_t count() const { return count_; }

    int32_t get(int32_t field) const;
    void set(int32_t field, int32_t value);
    float getFloat(int32_t field) const;
    void setFloat(int32_t field, float value);
    std::string text(int32_t field) const;  // a 36-byte text of the definition, trailing blanks trimmed
    bool flag(int32_t field) const { return get(field) != 0; }
    int32_t kind() const { return get(chart_definition::kChartKind); }
    bool threeD() const { return get(chart_definition::kDimension) == 3; }
    int32_t selected() const { return get(chart_definition::kSelectedItem); }

    float value(int32_t item) const;
    std::string label(int32_t item) const;
    float cumulative(int32_t entry) const;  // entry 0..count
    float total() const { return cumulative(count_); }
    COLORREF colour(int32_t item) const;
    void setColour(int32_t item, COLORREF colour);
    HBRUSH brush(int32_t item) const;
    void setAngles(int32_t item, float start, float end);
    float startAngle(int32_t item) const;
    float endAngle(int32_t item) const;
    COLORREF background() const;

    // Solid brushes of the fill colours for one paint, print or preview pass.
    void createBrushes(HDC dc);
    void deleteBrushes();

private:
    HWND window_;
    HGLOBAL defBlock_ = 0, itemBlock_ = 0, segmentBlock_ = 0;
    uint8_t* def_ = nullptr;
    uint8_t* items_ = nullptr;
    uint8_t* segments_ = nullptr;
    int32_t count_ = 0;
};

// The chart font of the definition at the scale (1 on the screen, 5 for a printed frame and plot),
// turned by `escapement` tenths of a degree.
HFONT CreateChartFont(const ChartBlocks& blocks, double scale, int32_t escapement = 0, int32_t weight = 400);
// Text width and height in the DC's logical units.
SIZE ChartTextSize(HDC dc, const std::string& text);
// The display text of a value: FormatChartValue padded with zeros to the organisation's decimals.
std::string PaddedChartValue(double value);
// The unit line under a legend's total: "In " and the unit label, or "In Unit" without one.
std::string ChartUnitText(const ChartBlocks& blocks);
// A one-pixel frame: the top and left edges in the first colour, the bottom and right in the second.
void DrawFrame3D(HDC dc, int left, int top, int right, int bottom, COLORREF topLeft, COLORREF bottomRight);
// The chart window's legend window (0 none) and whether it is shown as a window of its own.
HWND ChartLegendOf(HWND chart);
