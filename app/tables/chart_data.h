// Chart data: the rows of a table grouped by the text of a category column, with a value column
// summed per group (or the rows counted), in one growing block of 240-byte entries {float total,
// 236-byte label}. One aggregation at a time, on the user-interface thread.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

namespace chart_entry {
constexpr int32_t kBytes = 240;
constexpr int32_t kValue = 0;
constexpr int32_t kLabel = 4;
constexpr int32_t kLabelBytes = 236;
constexpr int32_t kUnitLabelBytes = 36;
}  // namespace chart_entry

// Starts an aggregation of values of the field kind (1 whole number, 2 and 3 numbers, 7 duration,
// 8 cost per time, 9 amount; 0 counts rows): empties the block and writes the unit label.
void BeginChartAggregation(int32_t valueKind, char* unitLabel);
// Index of the entry with the 236-byte label, or -1; a new entry with value 0 and its index.
int32_t FindChartCategory(const uint8_t* label);
int32_t AppendChartCategory(const uint8_t* label);
// Adds a row value of the kind to the entry (a whole number is turned into its float in place).
void AccumulateChartValue(int32_t valueKind, int32_t entry, uint8_t* rowValue);
// One row: the category's `categoryBytes` bytes (padded, trimmed, zero-filled) and its value of the
// kind (null when counting).
void AddChartRow(const uint8_t* category, int32_t categoryBytes, int32_t valueKind, const uint8_t* value, int32_t valueBytes);
// The block and its entry count, handed to the caller (who frees it); the aggregation is empty after.
HGLOBAL TakeChartData(int32_t* count);

// The chart window that takes a chart data block (it frees it): title, unit, axis labels, chart kind.
using ChartWindowOpener = void (*)(const uint8_t* definition, const char* unitLabel, int32_t count, HGLOBAL data);
// The work cost of an element (a table-15 key) as the process calculation computes it, into an
// 8-byte amount; false when the element has no role assignment with a resource. Installed by the
// calculation; the quick charts of the work cost ("Resource Work Std. Cost") sum it per category
// and are not offered without it.
using ElementWorkCostReader = bool (*)(int32_t elementKey, uint8_t* amount);
void SetElementWorkCostReader(ElementWorkCostReader reader);
bool IsElementWorkCostReaderInstalled();
void SetChartWindowOpener(ChartWindowOpener opener);
bool IsChartWindowOpenerInstalled();
// Hands the block to the chart window; without one the user is told and the block freed.
void OpenQuickChart(const char* unitLabel, int32_t count, HGLOBAL data, const uint8_t* definition);

// The chart window of a custom chart: made in the MDI client from the 324-byte chart definition
// over the data block (which it frees). Without one the user is told and the block freed.
using CustomChartOpener = void (*)(HWND mdiClient, const uint8_t* chartDefinition, int32_t count, HGLOBAL data);
void SetCustomChartOpener(CustomChartOpener opener);
bool IsCustomChartOpenerInstalled();
void OpenCustomChart(HWND mdiClient, const uint8_t* chartDefinition, int32_t count, HGLOBAL data);
