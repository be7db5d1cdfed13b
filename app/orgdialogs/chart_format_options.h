// The Gantt bar options (kind-2 option sets: a 672-byte block and 60 fonts) and the time scale
// options (kind-3: a 107-byte block and two fonts) of the Gantt chart windows: their defaults and
// checks, the loading of set 1 when a chart window is created, and the copying into a chart.
// The chart window keeps its bar settings block in window long 4 and installs the hooks through
// which the time scale reaches its record and the format dialogs find the window to apply to.
#pragma once

#include "app/orgdialogs/option_sets.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <vector>

constexpr int32_t kGanttBarOptionBytes = 672;
constexpr int32_t kGanttBarFontCount = 60;
constexpr int32_t kGanttBarKinds = 12;
constexpr int32_t kTimeScaleOptionBytes = 107;
constexpr int32_t kTimeScaleFontCount = 2;
// The chart's bar settings block: "Bars for", a word not written, then 12 bars of 352 bytes
// (height, colour, pattern, and five {field code, LOGFONT, text colour}).
constexpr int32_t kChartBarBarBytes = 12 + 5 * 68;
constexpr int32_t kChartBarBlockBytes = 8 + kGanttBarKinds * kChartBarBarBytes;
constexpr int kChartBarBlockLong = 4;

struct GanttChartHooks {
    // The Gantt chart window the format dialogs apply to (0 none).
    HWND (*activeChart)() = nullptr;
    // Copies the time scale block and its two font records (major, minor) into the chart's record;
    // 1 when the start or end year changed, else 0.
    int32_t (*copyTimeScale)(HWND chart, const uint8_t* options, const uint8_t* majorFont, const uint8_t* minorFont) = nullptr;
};
void SetGanttChartHooks(const GanttChartHooks& hooks);
const GanttChartHooks& InstalledGanttChartHooks();

// ---- Gantt bar options ----

// The option-set view of a bar block (672 bytes) with its 60 fonts, and of a time scale block.
OptionSetBuffers GanttBarSetBuffers(uint8_t* block, uint8_t* fonts);
OptionSetBuffers TimeScaleSetBuffers(uint8_t* block, uint8_t* fonts);

// The block entry of a bar-kind list entry (0-8 the offered kinds; 9-11 the sub-task kinds).
int32_t BarBlockIndexOfListEntry(int32_t listEntry);
// Solid 12-pixel bars without texts, red for critical, blue for normal and green for float bars; every font black 12-pixel Arial (the stock system
// font's face on a system whose default locale is not 1033).
void SetDefaultGanttBarOptions(uint8_t* block, uint8_t* fonts);
// Copies the block and fonts into the chart's window-long-4 block; 0, or 1 without such a block.
int32_t ApplyGanttBarOptions(HWND chart, const uint8_t* block, const uint8_t* fonts);
// Set 1 (stored as "default" when the organisation has none) into a new chart window. Without the
// option tables (no organisation open) the chart keeps what it has and 1 is answered.
int32_t LoadGanttBarOptions(HWND chart);
// The "Height" of "SCALESTEPS": a whole number 2-100 into `height` and 0, else 1138.
int32_t ReadBarHeightText(const char* text, int32_t* height);

// ---- Time scale options ----

void SetDefaultTimeScaleOptions(uint8_t* options, uint8_t* fonts);
// The catalogue messages a check shows: 341 a major unit below the minor unit, 342 a start year
// not above 1984 or an end year before it.
std::vector<int32_t> TimeScaleOptionErrors(const uint8_t* options);
// The year a spin step gives; never below 1985.
int32_t SpinTimeScaleYear(int32_t year, int32_t step);
// Fonts made neutral off locale 1033, text heights measured, the chart's record written, then
// message 1224 (minor unit, 1 when a year changed). 0, or 1 without a chart or hook.
int32_t ApplyTimeScaleOptions(HWND chart, uint8_t* options, uint8_t* fonts);
int32_t LoadTimeScaleOptions(HWND chart);
// Stores the defaults as set 1 "default" of the time scale sets when the organisation has no set 1
// yet (nothing without the option tables).
void EnsureDefaultTimeScaleSet();
