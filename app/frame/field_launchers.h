// Launchers of the object-fields library's dialogs that the host services offer: each packs the
// eleven values of _Call_fields (owner, host-services window, code, arguments, two result words).
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

int32_t ShowDataFieldsDialog(HWND owner, int32_t kind, int32_t objectId);  // code 1
int32_t ShowEmployeeSheet(HWND owner, int32_t a);                          // code 6
int32_t ShowResourcePoolDialog(uint8_t kind, HWND owner);                  // code 10
int32_t ShowCodeListDialogFor(int32_t kind, HWND owner, int32_t second, int32_t third);  // code 11
int32_t ShowRolesSheet(uint8_t kind, HWND owner);                          // code 12
int32_t ShowApplicationsSheet(HWND owner, int32_t a);                      // code 17
int32_t ShowOrgUnitSheet(HWND owner, int32_t a);                           // code 21, returns 0
int32_t ShowLocationDialog(HWND owner, int32_t a);                         // code 31

// Makes the path the start-up path and sends the frame command 102 (notification code 1 for a
// path, 0 for an empty one, which asks for the file).
void OpenOrganizationByPath(const char* path);
