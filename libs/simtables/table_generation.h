// The result tables of a run: the five grids and their cell files, the tasks, queues and
// resources tables filled from the run's records, the job results collected in the register and
// the job tree, and the jobs table listed level by level with its Average and Total rows.
#pragma once

#include "libs/simtables/job_register.h"

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// The five grids over "1.tmp" .. "5.tmp" in the window's private folder; false when a grid or a
// file could not be made.
bool SimTableLayouts(HWND window, int32_t topOffset);
// The tasks, queues and resources tables from the run's records, the jobs and events tables blank,
// durations shown in their table's unit.
void FillTablesAtCreation();
// Widens the resources, tasks and queues tables' columns to what they were filled with.
void WidenFilledTables();
// Closes the cell files and removes them with their folder.
void RemoveTableFiles();

// Message 4024: one job (jobs 0) or the averages over `jobs` jobs.
void TakeJobResult(HWND window, int32_t jobs, const uint8_t* record);
// The name a job is stored under: "Cycle..." becomes "Repetition...".
std::string RepetitionName(const std::string& name);
// Mode 0 at the end of a run, -1 after the jobs unit changed.
void RefreshJobTable(int32_t mode);
void ListJobLevel(int32_t id);
void FillJobRows(const JobRecord& job, int32_t* row);
// The averages-only form's row shown again in `to`.
void ConvertAverageRowUnit(int16_t from, int16_t to);

// 'w' .. 's' for the unit codes; `previous` for any other code.
char UnitLetterOr(int16_t unit, char previous);
