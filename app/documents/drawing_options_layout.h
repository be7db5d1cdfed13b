// Where a diagram keeps its drawing options: the offsets of the fields in its 35 header records
// (1855 bytes from the start of record 0) and inside each of the sixteen shape groups.
#pragma once

#include <cstdint>

namespace draw_options {
constexpr int32_t kBytes = 35 * 53;
constexpr int32_t kMarkedLineWidth = 0;
constexpr int32_t kUnmarkedLineWidth = 4;
constexpr int32_t kGridLineWidth = 8;
constexpr int32_t kMarkedPen = 12;
constexpr int32_t kGridStep = 16;
constexpr int32_t kGridOption = 20;  // 10 by default; the style block carries it beside the grid step
constexpr int32_t kShowGrid = 21;
constexpr int32_t kToolboxPlacement = 22;
constexpr int32_t kUnmarkedPen = 23;
constexpr int32_t kGridPen = 27;
constexpr int32_t kMarkedLineColour = 31;
constexpr int32_t kUnmarkedLineColour = 35;
constexpr int32_t kMarkedBrush = 53;
constexpr int32_t kUnmarkedBrush = 57;
constexpr int32_t kBackgroundBrush = 61;
constexpr int32_t kShowArrowheads = 73;
constexpr int32_t kPresetOption = 74;  // 1 by default; the option sets' "Allocation Mark"
constexpr int32_t kShowStatusBox = 75;
constexpr int32_t kGridLineColour = 88;
constexpr int32_t kOptionSetKey = 133;
constexpr int32_t kStatusBoxHandle = 141;
constexpr int32_t kFirstGroup = 159;
constexpr int32_t kGroupBytes = 106;
constexpr int32_t kGroupCount = 16;
// Offsets inside a shape group.
constexpr int32_t kDefaultWidth = 0;
constexpr int32_t kDefaultHeight = 4;
constexpr int32_t kFillBrush = 8;
constexpr int32_t kColourMode = 12;
constexpr int32_t kFontColour1 = 16;
constexpr int32_t kUpperField = 20;
constexpr int32_t kLowerField = 21;
constexpr int32_t kUpperFont = 23;
constexpr int32_t kLowerFont = 27;
constexpr int32_t kUpperTextColour = 31;
constexpr int32_t kFillColour = 35;
constexpr int32_t kStatusField1 = 53;
constexpr int32_t kFontColour2 = 69;
constexpr int32_t kFillPattern = 76;
constexpr int32_t kLowerTextColour = 84;

inline constexpr int32_t GroupOffset(int32_t group) { return kFirstGroup + group * kGroupBytes; }
constexpr int32_t kMarkedLineStyle = 106;
constexpr int32_t kUnmarkedLineStyle = 110;
constexpr int32_t kGridLineStyle = 114;
constexpr int32_t kBackgroundColour = 84;
}  // namespace draw_options
