// The report sheet of Reportane: a window of titled rows that the user can sort by the columns the
// caller offers. The caller builds one report at a time: create, titles, subtitles, sorting keys,
// rows, show, destroy. Arrays are the class library's, passed by address; rows stay the caller's
// until the report is destroyed.
#pragma once

#include "platform/mfc/collections.h"
#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
void CreateReportane(HINSTANCE instance, HWND parent, const char* title);
void SetReportaneTitles(CStringArray* titles, CUIntArray* spans);
// The number of columns: one per subtitle.
int32_t SetReportaneSubTitles(CStringArray* subtitles);
void SetReportaneSortingKeys(CUIntArray* columns, CStringArray* names);
void AddReportaneRow(CStringArray* cells);
// Shows the report modally over its parent and returns when the user closes it.
void ShowReportane();
void DestroyReportane();
// What the report holds now, for its window and for checks: the title, the number of rows and a
// cell's text in the order the rows are shown ("" outside the report).
const char* ReportaneTitle();
int32_t ReportaneRowCount();
const char* ReportaneCell(int32_t row, int32_t column);
// How many times each entry was called since the library was loaded (by the entry's name).
int32_t ReportaneCalls(const char* entry);
}  // extern "C"
