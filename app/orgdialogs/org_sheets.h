// The organisation's sheets and lists behind the buttons of the object pages and the process data
// dialog. They live in the object-fields library, which the frame binds, so the frame installs them
// at start-up; a sheet left out is reported as not available by its caller.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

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
    // The structure fields of a data field (-1 none), as the tree dialog's "Details" opens them.
    int32_t (*showStructureFieldsDialog)(HWND owner, int32_t field) = nullptr;
    // The location list, as the organisation information's "&Location" opens it.
    int32_t (*showLocationDialog)(HWND owner, int32_t a) = nullptr;
};
// Installs the sheets; returns those installed before.
ProcessPageSheets SetProcessPageSheets(const ProcessPageSheets& sheets);
// The sheets installed now (a sheet left out is null).
const ProcessPageSheets& InstalledProcessPageSheets();
