// The four data matrices (menu 6001 Program Activities, 6002 Data Flow, 6003 Data Element, 6004
// Program Field): read-only spreadsheets in a general-purpose child of kind 11 that cross-tabulate
// how the current process and the organisation use data.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// Opens the matrix of the menu id in the frame's MDI client; 1.
int32_t OpenDataMatrix(int32_t menuId);
// "Read", "Create", "Update", "Delete" for 0 to 3, else "".
const char* AccessKindText(int32_t kind);
// The Data Flow Matrix's kind text of an element kind ("" for other kinds).
const char* ElementKindText(int32_t kind);

// Tests: the grid the matrix windows make (null: the real grid).
using MatrixGridMaker = int32_t (*)(HWND parent, HWND* control);
void SetMatrixGridMakerForTests(MatrixGridMaker maker);
// The grid control of a matrix window (0 without one).
HWND MatrixGridOf(HWND matrixWindow);
