// Value cells of the result tables: a duration's unit letter moved into its column title, the
// currency in the cost titles, the jobs table's duration cells, and the duration columns of the
// resources, tasks and queues tables shown again in another unit.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

class CSheetGrid;

// The text's last character is the unit letter: the rest goes into the cell, the letter into the
// column title ("(C-" for column 4, "(W-" for column 5).
void SetValueCellWithUnit(CSheetGrid& grid, int32_t row, int32_t column, const std::string& text, bool immediate);
// The title gets "(<currency>) " after its last "(" (that is not its first character); the
// grid's shown columns are fitted to their titles.
void SetCurrencyTitle(CSheetGrid& grid, int32_t column);
// A value of the jobs table: column 12 a cost, the others seconds shown in `unit`.
void SetJobTimeCell(int16_t unit, int32_t row, int32_t column, float value, COLORREF colour, bool immediate);
// The duration columns shown in the new unit, computed again from the run's seconds. False for a
// code that is no time unit.
bool ConvertResourceTimeUnit(int16_t oldUnit, int16_t newUnit);
bool ConvertTaskTableUnit(int16_t oldUnit, int16_t newUnit);
bool ConvertQueueTableUnit(int16_t oldUnit, int16_t newUnit);
