// The Notes tab of every page set of the object dialog: the sectioned page of the task, partner
// interaction, process element and process sets ("NOTESNEW", "BUNDLENOTES", "TABPATNOTE"), which
// edits one section at a time of the notes block that the set's general page loaded, and the plain
// page of the phi set ("NOTESPHI"), which edits the general section only.
#pragma once

#include "app/orgdialogs/note_slots.h"
#include "platform/win32/types.h"

#include <array>
#include <cstdint>
#include <string>

INT_PTR NotesPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR PhiNotesPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// The template of a notes page: "NOTESPHI" the plain page, any other name the sectioned page.
void RegisterObjectNotesTemplate(HINSTANCE instance, const char* name);

// The process set's document: a new attachment (table 44) with the path is added and its key put
// into the working process record (byte 576); only then is the former attachment deleted, so that
// a failed add keeps it. 0 or the status of the failed write.
int32_t StoreProcessDocument(const std::string& path);
// Clears the notes page's remembered section and slots (tests).
void ResetObjectNotesPagesForTest();
