// The rows of a process's input and output structures page: each row gives an initial value to one
// field, reached by a path through the input or the output structure. They are kept in the process
// table of initial values (97), one 80-byte record per path element, with the value text in a text
// record (table 108) on the last element. Records of side 2 belong to the global container's page
// and are left in place by these routines.
#pragma once

#include "app/objectpages/phi/data_mapping_rows.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

struct InitialValueRow {
    std::vector<MappingPathElement> input;
    std::vector<MappingPathElement> output;
    std::string value;   // at most 254 characters
    int32_t textId = 0;  // the value's text record when loaded
    bool marked = false; // an element is not a member of its parent structure (shown as "x")
};

constexpr int32_t kInitialValueRows = 200;

// Reads the rows of table 97 into `rows` (200 rows, by row number: row n into index n - 1; a number
// without records or with the global container's records leaves its row empty). A row is marked
// when its first element is no member of the side's structure or an element's successor is no
// member of it (system fields excepted). 0, or 1 when the table cannot be read.
int32_t LoadInitialValueRows(std::vector<InitialValueRow>& rows, int32_t inputStructure, int32_t outputStructure);

// The page check: 0, or the catalogue number of the first fault: 1196 (a row without exactly one
// path, or a row without value that has a path), 117 (a filled row after the end), 60 (two rows
// giving values to the same field), 1189 (a marked row).
int32_t ValidateInitialValueRows(const std::vector<InitialValueRow>& rows);

// Replaces the input and output rows of table 97 by the rows up to the first without value, row
// numbers from 1, reusing the keys of the records it replaces (last first) before taking new ones;
// the global container's records stay, renumbered after these rows. 0 or the first failing status.
int32_t SaveInitialValueRows(const std::vector<InitialValueRow>& rows);

// The program-wide date style, order and separator while the page is shown: switched to 0, 1 and
// '-' (the settings before are kept once per showing, so a second activation does not lose them)
// and put back when the page is validated or closed.
void SwitchStructuresPageDates();
void RestoreStructuresPageDates();
bool StructuresPageDatesSwitched();

// ---- The page ("TABPATFIELDTREE") ----

// Makes the page's grid (200 rows; columns "X", "Input St.", "Output St.", "Initial Value") with
// every row empty; 0.
int32_t PrepareProcessStructuresPage(HWND host);
INT_PTR ProcessStructuresPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterProcessStructuresTemplate(HINSTANCE instance);
// The page's rows as validation and the save take them (200, tests).
std::vector<InitialValueRow> ProcessStructuresPageRows();
// The page's row count: the rows before the first without an input path, counted when the rows are
// loaded and when a structure changes, one less for each row the grid clears.
int32_t ProcessStructuresPageRowCount();
