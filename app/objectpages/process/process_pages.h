// The process pages of the object dialog host: the information and schedule pages of a process
// (one procedure for "TABPATINFO" and "TABPATSCHED") over the host's working copies of the process
// header and process record, and the routines that the process element pages share with them.
#pragma once

#include "app/orgdialogs/org_sheets.h"
#include "platform/win32/types.h"

#include <cstdint>

// Both templates, registered with the host (each only when no page of that name is registered).
void RegisterProcessInfoPages(HINSTANCE instance);
INT_PTR TabPatInfoDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

// Fills the page from the working header and process record; 0.
int32_t ShowProcessInfoPage(HWND page);
// The kind caption (1022), the names (450, 1005), the element number (1014) and the process record's
// name selected in 1013; 0.
int32_t ShowProcessKindLabels(HWND page);
// The abbreviation (451, 1012) and the staff choices by their stored flags.
void ShowProcessStaffAndCounts(HWND page);
// Reads and checks the page into the working copies: 0 or the catalogue number (25885 when a box
// already said why), with the focus on the control concerned.
int32_t ValidateProcessInfoPage(HWND page);
// The schedule option and start date into `record` (734 bytes) and the calculation's globals: 0,
// 109 (missing or longer than 30 characters) or 111 (not a date and time).
int32_t ReadScheduleControls(HWND page, uint8_t* record);
void ShowScheduleValues(HWND page, const uint8_t* record);
// The decision choices of the current process (table 50) in list 401; rows whose decision or choice
// is gone are deleted from the table.
void LoadDecisionChoiceList(HWND page);
// Writes the working header and process record into the open process, with their notes and
// workflow settings: 0, or the status of the first failing write (nothing after it is written).
int32_t StoreProcessPages();
// The Audit Trail byte of the header and byte 10 of the workflow settings record made to agree.
void SyncAuditTrailSetting();
// Refills the staff combos by the current check boxes keeping the selected keys.
void ReloadInfoCombos(HWND page);
// Selects the data field (table 58) or employee (table 26) of the key in a combo; none when missing.
void SelectDataFieldInCombo(HWND page, int32_t key, int32_t control);
void SelectEmployeeInCombo(HWND page, int32_t key, int32_t control);
// Whether the last process dialog stored its pages (the process dialog launcher returns it).
bool ProcessInfoPagesSaved();
// Forgets that flag (the launcher clears it before the dialog opens).
void ClearProcessInfoPagesSaved();
// The whole key of the selected entry of a combo the pages filled; 0 when none (or hidden).
int32_t SelectedComboKey(HWND page, int32_t control);

// Runs the sheet behind a process page's button over `owner`: 824 the organisation units, 825 the
// roles, 1332 the functions, 1030 the employees, 10301 the data fields list, 1330 the servers.
// False for any other id (nothing is run).
bool OpenProcessPageSheet(HWND owner, int32_t buttonId);
