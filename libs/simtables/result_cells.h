// Value cells of the result tables: a duration's unit letter moved into its column title, the
// currency in the cost titles, the jobs table's duration cells, and the duration columns of the
// resources, tasks and queues tables shown again in another unit.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

class CSheetGrid;

// Which time a duration column of a result table counts, for its title with the unit's letter: the
// jobs' cycle duration is elapsed time, from a job's arrival to its completion by the clock (days
// of 24 hours); every other duration is working time by the run's calendar (its working days and
// weeks); the tasks' throughput is a number per unit of working time. "(elapsed h)", "(working d)",
// "(per working h)".
std::string DurationTitleSuffix(int32_t table, int32_t column, char letter);
// A duration column's seconds in the unit, by the time the column counts.
double SecondsInColumnUnit(int32_t table, int32_t column, int16_t unit, float seconds);

// The text's last character is the unit letter: the rest goes into the cell, the letter with the
// time the column counts into its title.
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
