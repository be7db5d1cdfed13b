// The chart definition: the 324-byte block a chart is drawn from (what to draw, which texts where,
// the font, and the layout values the drawing computes), its defaults for quick and custom charts,
// the checks of the chart options dialog and the labels of a custom chart.
#pragma once

#include <cstdint>
#include <string>

namespace chart_definition {
constexpr int32_t kBytes = 324;
constexpr int32_t kTextBytes = 36;
constexpr int32_t kTextChars = 35;
constexpr int32_t kTitle = 0;
constexpr int32_t kItemCount = 36;
constexpr int32_t kDimension = 40;
constexpr int32_t kLabelOption = 44;
constexpr int32_t kEmbedLegend = 48;
constexpr int32_t kShowLegend = 52;
constexpr int32_t kShowTitle = 56;
constexpr int32_t kShowVerticalLabel = 60;
constexpr int32_t kShowHorizontalLabel = 64;
constexpr int32_t kShowUnitLabel = 68;
constexpr int32_t kHorizontalLines = 72;
constexpr int32_t kTotalValue = 76;
constexpr int32_t kChartKind = 80;
constexpr int32_t kFontHeight = 84;
constexpr int32_t kFontWidth = 88;
constexpr int32_t kItalic = 92;
constexpr int32_t kLegendWidth = 96;
constexpr int32_t kLegendHeight = 100;
constexpr int32_t kVerticalLabel = 104;
constexpr int32_t kHorizontalLabel = 140;
constexpr int32_t kUnitLabel = 176;
constexpr int32_t kButtons = 212;  // print, preview, options: three 32-bit window handles
constexpr int32_t kBackground = 224;
constexpr int32_t kValueAxisMargin = 228;
constexpr int32_t kBaseline = 232;
constexpr int32_t kCategoryStep = 236;
constexpr int32_t kValueScale = 240;
constexpr int32_t kValueStep = 244;
constexpr int32_t kSelectedItem = 248;
constexpr int32_t kTitleHeight = 252;
constexpr int32_t kRectangles = 256;  // legend area, legend row, pie label, value label: 4 x 16 bytes
// Bytes 320 to 323 are not used.
}  // namespace chart_definition

// Defaults: 10 items, 3-D, no labels, legend shown, title and axis labels shown, no grid lines,
// total shown, column chart; font 16 by 4 (quick) or 18 by 6 (custom).
void ResetQuickChartDefinition(uint8_t* definition);
void ResetCustomChartDefinition(uint8_t* definition);
// What a new chart window starts with: no selected item, no title height, the rectangles unset.
void ResetChartSelection(uint8_t* definition);

// The font size boxes of the options dialog (two characters each): 0, 401 for a height of 19 or
// more, 402 for a width of 7 or more.
int32_t ValidateChartFontSize(const std::string& height, const std::string& width, int32_t& heightOut, int32_t& widthOut);
// The texts of the options dialog: 0 with the title padded with blanks to 35 and the labels trimmed;
// 2 no title; 3 a text too long. `field` names the failing one (0 title, 1 horizontal, 2 vertical).
int32_t ValidateChartOptionTexts(std::string& title, std::string& horizontal, std::string& vertical, int32_t& field);

// The labels and title a custom chart takes from its choices, where not set before: the horizontal
// label the category text, the vertical label the data text, the title "<data> Vs <category>" cut to
// 35 characters.
void ApplyCustomChartChoice(uint8_t* definition, const std::string& dataText, const std::string& categoryText);
