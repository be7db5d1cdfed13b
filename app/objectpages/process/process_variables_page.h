// The "Fields" tab of the process dialog ("TABPATFIELD"): the values the process gives to data
// fields (table 64), with the process's export type, application and input and output structures,
// which go into the dialog's process record copy.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// The grid's rows (200 of 44 bytes), state and columns, cleared, the grid at its first cell. 0, or 1
// when memory runs out (the page is then not made). `values`, when given, is the creator's block of
// 200 value records (11,200 bytes) that the page fills from table 64 and saves from; without it the
// page keeps the records in a block of its own.
int32_t AllocProcessValueBuffers(HWND host = 0, HGLOBAL values = 0);
// The dialog procedure of both templates: "TABPATFIELD", the object dialog's Fields tab, and
// "TABPATVAL", the smaller page of the process data dialog (name, grid and its buttons).
INT_PTR ProcessVariablesDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Registers both templates, and the Fields tab with the object dialog host.
void RegisterProcessVariablesPage(HINSTANCE instance);
// The number of value records in the block (loaded, or written by the last save).
int32_t ProcessValueBlockCount();
// A row of the grid (tests): its data field, value text and currency.
struct ProcessValueRow {
    int32_t dataField = 0;
    const char* value = "";
    int32_t currency = 0;
};
// Sets row `row` as the grid's pickers and typing would.
void SetProcessValueRow(int32_t row, const ProcessValueRow& values);
