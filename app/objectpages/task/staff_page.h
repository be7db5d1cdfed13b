// The staff assignment page of the task and process element dialogs ("STAFF", "STAFF_31",
// "PROCESSTAFF", "PROCESSTAFF_31"): who performs the element, and the staff list (table 66) the
// dialog loads once when it opens and the page writes back when the dialog saves.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

constexpr int32_t kStaffRecordBytes = 28;
constexpr int32_t kStaffRowBytes = 18;
constexpr int32_t kStaffRows = 200;

void RegisterStaffTemplates(HINSTANCE instance);
INT_PTR StaffDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Clears both grids' rows before the page is made; 0.
int32_t InitStaffPage();

// The element's staff records (table 66 on field 1) copied into the list block, grown to
// (count + 10) records when 10 or more are found; their count (0 when none or the search fails).
int32_t LoadStaffAssignments(HGLOBAL list);
// The dialog's staff list (working block 1 of the task and process element sets) and its count.
HGLOBAL StaffAssignmentList();
int32_t& StaffAssignmentCount();
// The rows of grid 9003 (roles or employees) and 9002 (input container fields): 200 of
// {record key, employee, role, membership byte, data field, input-container kind byte}.
uint8_t* StaffGridRows(int32_t grid);
// Reads the page into the working element and the staff list: 0, or the catalogue number with the
// focus on its control (20, 22, 117, 152; 1 when the list cannot grow).
int32_t ValidateStaffPage(HWND page);
// Writes the staff list against table 66: records no longer listed (all of them for a kind other
// than 0 and 7) deleted, listed ones updated, new ones added with their keys written back into the
// list. 0 or the first failing status.
int32_t StoreStaffAssignments();
