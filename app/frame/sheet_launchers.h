// The launchers of the object-fields library's dialogs that complete field_launchers.h: each packs
// the eleven values of _Call_fields for its dialog code (owner, host-services window, code,
// arguments, the addresses of a value and a result).
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

int32_t ShowCodeListDialog(int32_t kind, HWND owner, int32_t second);          // code 11, third 0
int32_t ShowStructureFieldsDialog(HWND owner, int32_t a);                      // code 5
int32_t ShowServerDialog(HWND owner, int32_t a);                               // code 7
int32_t ShowTaskSheet(HWND owner, int32_t a);                                  // code 13, dialog result
int32_t ShowTaskSheetPlain(HWND owner, int32_t a);                             // code 13
int32_t ShowPhiPoolDialog(HWND owner, int32_t a);                              // code 14, dialog result
int32_t ShowPhiPoolDialogPlain(HWND owner, int32_t a);                         // code 14
int32_t ShowExternalPoolDialog(int32_t a, HWND owner);                         // code 15
int32_t ShowPhiTypeDialog(HWND owner);                                         // code 16
// Kind 3 goes to the procedure sheet; otherwise code 18. Returns 0.
int32_t ShowGoalSheet(HWND owner, int32_t kind, int32_t a, int32_t* value);
// Kind 2 goes to the goal sheet; otherwise code 19. Returns 0.
int32_t ShowProcedureSheet(HWND owner, int32_t kind, int32_t a, int32_t* value);
int32_t ShowInterfacePoolDialog(HWND owner, int32_t a);                        // code 24
int32_t ShowResourceOrgUnitDialog(HWND owner, int32_t a);                      // code 25
int32_t ShowAuthorisationDialog(HWND owner, int32_t a);                        // code 26
int32_t ShowAnswerDialog(HWND owner, int32_t a);                               // code 27
int32_t ShowQuestionDialog(HWND owner, int32_t a);                             // code 28
int32_t ShowPhiStateDialog(HWND owner, int32_t a);                             // code 29
int32_t ShowTimeZoneDialog(HWND owner);                                        // code 32, returns 0
int32_t ShowWorkPerformerSheet(HWND owner, int32_t a);                         // code 36, returns 0
int32_t ShowDomainSheet(HWND owner, int32_t second, int32_t a, int32_t* value);  // code 37, returns 0
int32_t ShowQueueDialog(HWND owner, int32_t second, int32_t a, int32_t* value);  // code 39, returns 0
int32_t ShowModelOrFormDialog(HWND owner, int32_t a);                          // code 40
int32_t ShowProcedureReportDialog(HWND owner, int32_t a);                      // code 41, dialog result
int32_t ShowObjectQueryDialog(int32_t a);                                      // code 20, no owner, returns 0
// The event filters of the two notes blocks (code 43, the blocks at positions 9 and 10); returns 0.
int32_t ShowEventNotesDialog(HWND owner, void* firstNotes, void* secondNotes, int32_t a);
// Kind 0 the organisation-unit sheet, 1 the external-entity dialog, 2 the goal sheet of kind 2;
// any other kind returns kind - 2 without a dialog.
int32_t ShowOrgObjectByType(int32_t kind, HWND owner);

// Gives the object dialogs below the frame the library's sheets they open: the Role dialog's sheets
// of row owners, the notification page's data fields list and employee sheet, and the process
// pages' organisation sheets, employee sheet, data fields list and servers.
void InstallObjectDialogSheets();
