// The process pages of the object dialog host: the information and schedule pages of a process
// (one procedure for "TABPATINFO" and "TABPATSCHED") over the host's working copies of the process
// header and process record, and the routines that the process element pages share with them.
#pragma once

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

// The organisation's sheets and lists behind the process pages' buttons. They live in the
// object-fields library, which the frame holds, so the frame installs them; a sheet left out is
// reported as not available. Returns the sheets installed before.
struct ProcessPageSheets {
    int32_t (*showOrgObjectByType)(int32_t kind, HWND owner) = nullptr;  // 0 the units, 2 the functions
    int32_t (*showRolesSheet)(uint8_t kind, HWND owner) = nullptr;
    int32_t (*showEmployeeSheet)(HWND owner, int32_t openingMode) = nullptr;
    int32_t (*showDataFieldsDialog)(HWND owner, int32_t kind, int32_t objectId) = nullptr;
    int32_t (*showServerDialog)(HWND owner, int32_t a) = nullptr;
    // The task pages' sheets: the task sheet answers whether it changed anything.
    int32_t (*showTaskSheet)(HWND owner, int32_t a) = nullptr;
    int32_t (*showApplicationsSheet)(HWND owner, int32_t a) = nullptr;
    int32_t (*showCodeListDialog)(int32_t kind, HWND owner, int32_t second) = nullptr;
    int32_t (*showDomainSheet)(HWND owner, int32_t second, int32_t a, int32_t* value) = nullptr;
    int32_t (*showWorkPerformerSheet)(HWND owner, int32_t a) = nullptr;
    int32_t (*showGoalSheet)(HWND owner, int32_t kind, int32_t a, int32_t* value) = nullptr;
    int32_t (*showResourcePoolDialog)(uint8_t kind, HWND owner) = nullptr;
    // The integration server's applications dialog, and its process designer of an application.
    int32_t (*showIntegrationApplications)(HWND owner) = nullptr;
    void (*showIntegrationProcessDesigner)(int32_t application) = nullptr;
    // The phi pages' sheets: phi types, the phi pool and the partner interface pool.
    int32_t (*showPhiTypeDialog)(HWND owner) = nullptr;
    int32_t (*showPhiPoolDialog)(HWND owner, int32_t a) = nullptr;
    int32_t (*showInterfacePoolDialog)(HWND owner, int32_t a) = nullptr;
    // The event filter dialog over two notes blocks (handles), as the activity settings page uses it.
    int32_t (*showEventNotesDialog)(HWND owner, void* firstNotes, void* secondNotes, int32_t a) = nullptr;
    // The fields library's UML model list (a = 1) or user-form dialog (a = 0).
    int32_t (*showModelOrFormDialog)(HWND owner, int32_t a) = nullptr;
};
ProcessPageSheets SetProcessPageSheets(const ProcessPageSheets& sheets);
// The sheets installed now (a sheet left out is null).
const ProcessPageSheets& InstalledProcessPageSheets();
// Runs the sheet behind a process page's button over `owner`: 824 the organisation units, 825 the
// roles, 1332 the functions, 1030 the employees, 10301 the data fields list, 1330 the servers.
// False for any other id (nothing is run).
bool OpenProcessPageSheet(HWND owner, int32_t buttonId);
