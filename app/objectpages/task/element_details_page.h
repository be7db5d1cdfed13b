// The process element's details page ("PROCESSDET"): the counts of the process the element stands
// for, the element's elapsed and working durations with the wait between them, and the element's
// links to business rules and procedures, edited on their own link grid over the routines of the
// task details page.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

struct ProcedureLinkGrid;

void RegisterElementDetailsTemplate(HINSTANCE instance);
INT_PTR ProcessDetDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// The page's preparation: its link list, loaded with the element's links, and its rows. 0, or 1
// when the list cannot be had (the set is not built).
int32_t PrepareProcessDetailsGrid(HWND host);
// The page's grid (its list is freed when the page closes).
ProcedureLinkGrid& ProcessDetailsLinks();

// Elapsed (1008, 1009) and working (1018, 1019) durations into the working element: 0, the reader's
// code (7, 5, 8, 9), 171 working longer than elapsed, 737 the element's deadline (437, 441) before
// the elapsed duration; accepted at once while 1008 is hidden. The calendar (268) is kept unless
// the page has a calendar combo.
int32_t ReadDetailDurations(HWND page);
// The elapsed minus the working duration into 1028 with its unit's name in 726, when both read and
// the difference is not negative.
void UpdateWaitDuration(HWND page);
