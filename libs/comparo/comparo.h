// Exports of the summary and comparison workbook library (Comparo): the summary workbook of one
// reports folder, the comparison workbook of two, and the short list of installed font families.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {

// Fills the template "Analysis.xlsx" from the result workbooks in the reports folder and
// writes it to the output file, under the modal progress dialog. Returns a comparo_status code.
int32_t RunSummary(const char* reportsFolder, const char* outputFile);
// The summaries of both folders (into the per-user work folder), then "Compare.xlsx" filled
// side by side and written to the output file. Returns a comparo_status code.
int32_t RunComparison(const char* reportsFolder1, const char* reportsFolder2, const char* outputFile);

// Keeps the first ten font families of the system default locale's character set that the
// window's device context reports; returns how many were kept.
int32_t G_LoadFonts(HWND window);
// 1 when the face name (case-sensitive) is in the kept list, else 0.
int32_t isFontExist(const char* faceName);
void LoadToolTip();

}  // extern "C"

// Results of the two runs.
namespace comparo_status {
constexpr int32_t Done = 0;
constexpr int32_t InvalidPath = 1;     // the output file names no folder
constexpr int32_t NoTemplate = 2;      // the template beside the program cannot be read
constexpr int32_t CannotRead = 3;      // a result workbook or summary is missing, foreign or damaged
constexpr int32_t CannotWrite = 4;     // a workbook could not be written
constexpr int32_t NoProcessCase = 13;  // the overview gives no process case (its summary is written)
constexpr int32_t UnitsDiffer = 14;    // the two summaries use different time units
}  // namespace comparo_status
