// The spreadsheet grid as the result tables use it: a "Form1Class" window hosting the grid control
// (platform/formgrid), its font in the system font's face by point size and flags, and a plain
// wait. Every routine does nothing and answers 0 for a null control.
#pragma once

#include "platform/formgrid/formgrid.h"
#include "platform/win32/types.h"

#include <cstdint>
#include <string>

inline constexpr const char* kFormGridHostClass = "Form1Class";
constexpr int kFormGridControlId = 9001;

// Registers "Form1Class" under `instance` (a second registration fails and is ignored).
void RegisterFormGridHostClass(HINSTANCE instance);
LRESULT CALLBACK FormGridWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A "Form1Class" child (id 9001, visible, bordered) over the parent's client area; *control is its
// grid control. 0, or 1 when the window could not be made (*control 0).
int32_t CreateFormGridWindow(HWND parent, HWND* control);
// Moves the control's host window and sizes the control to it.
void MoveFormGrid(HWND control, int x, int y, int width, int height);

// Nothing to do when a document window goes: its grid goes with the host window.
int32_t GridDestroyStub();
void GridDestroyHook();

// The selection's font: face name (cut to `nameSize`), size in twentieths of a point, the flags and
// the colour; strikeout, outline and shadow come back 0. Every output is cleared first, also for a
// null control.
int32_t GridGetFont(HWND control, char* name, int32_t nameSize, int32_t* size, int32_t* bold, int32_t* italic,
                    int32_t* underline, int32_t* strikeout, COLORREF* colour, int32_t* outline, int32_t* shadow);
// Sets the selection's font in the system font's face (`name` is not used), `points` in points.
int32_t GridSetFont(HWND control, const char* name, int32_t points, int32_t bold, int32_t italic, int32_t underline,
                    int32_t strikeout, COLORREF colour, int32_t outline, int32_t shadow);

// Switches and display modes the grid API reads and sets by name (the rest of the setters are the
// control's own, in platform/formgrid). Each getter writes 0 or 1 (modes 0 to 2).
int32_t GridGetAllowResize(HWND control, int32_t* value);
int32_t GridGetAllowSelections(HWND control, int32_t* value);
int32_t GridSetAllowSelections(HWND control, int32_t value);
int32_t GridGetAllowFormulas(HWND control, int32_t* value);
int32_t GridGetAllowInCellEditing(HWND control, int32_t* value);
int32_t GridGetAllowFillRange(HWND control, int32_t* value);
int32_t GridGetAllowMoveRange(HWND control, int32_t* value);
int32_t GridGetAllowArrows(HWND control, int32_t* value);
int32_t GridSetAllowArrows(HWND control, int32_t value);
int32_t GridGetAllowTabs(HWND control, int32_t* value);
int32_t GridSetAllowTabs(HWND control, int32_t value);
int32_t GridGetAllowDelete(HWND control, int32_t* value);
int32_t GridGetEnterMovesDown(HWND control, int32_t* value);
int32_t GridSetEnterMovesDown(HWND control, int32_t value);
int32_t GridGetShowGridlines(HWND control, int32_t* value);
int32_t GridGetShowRowHeading(HWND control, int32_t* value);
int32_t GridGetShowColHeading(HWND control, int32_t* value);
int32_t GridGetShowFormulas(HWND control, int32_t* value);
int32_t GridSetShowFormulas(HWND control, int32_t value);
int32_t GridGetShowZeroValues(HWND control, int32_t* value);
int32_t GridSetShowZeroValues(HWND control, int32_t value);
int32_t GridGetShowSelections(HWND control, int32_t* value);
int32_t GridGetVScrollBar(HWND control, int32_t* value);
int32_t GridGetHScrollBar(HWND control, int32_t* value);
int32_t GridSetProperty68(HWND control, int32_t value);

// Edits of the selection. Copy puts its texts on the clipboard as tab-delimited lines; cut copies
// and clears; paste writes the clipboard's text from the active cell on. Delete and insert shift
// the cells below (kind 1: whole rows; 2: only the selected columns). Clear: kinds 1 and 3 clear
// the texts, 2 the fonts and borders of the selection.
int32_t GridEditCopy(HWND control);
int32_t GridEditCut(HWND control);
int32_t GridEditPaste(HWND control);
int32_t GridEditDelete(HWND control, int32_t kind);
int32_t GridEditInsert(HWND control, int32_t kind);
int32_t GridEditClear(HWND control, int32_t kind);
// Empties the sheet: texts, fonts and borders; one row and one column shown.
int32_t GridNewDocument(HWND control);

// Printing settings are kept with the sheet. Printing, the print area, page breaks and the page and
// printer setup, font, border, number format, sort, size, alignment, pattern and colour palette
// dialogs are the control's (FormGridPrint, FormGridSetPrintArea, ...; 23 when a dialog is cancelled).
int32_t GridAddPageBreak(HWND control);
int32_t GridSetPrintArea(HWND control);
int32_t GridPageSetupDialog(HWND control);
int32_t GridPrint(HWND control, int32_t flag);
int32_t GridPrinterSetupDialog(HWND control);
int32_t GridAlignmentDialog(HWND control);
int32_t GridBorderDialog(HWND control);
int32_t GridFontDialog(HWND control);
int32_t GridNumberFormatDialog(HWND control);
int32_t GridPatternDialog(HWND control);
int32_t GridColWidthDialog(HWND control);
int32_t GridRowHeightDialog(HWND control);
int32_t GridColorPaletteDialog(HWND control);
int32_t GridSortDialog(HWND control);
int32_t GridSetPrintProperty35(HWND control, int32_t value);
int32_t GridSetPrintProperty36(HWND control, int32_t value);
int32_t GridSetPrintProperty37(HWND control, int32_t value);
int32_t GridSetPrintProperty38(HWND control, int32_t value);
int32_t GridSetPrintProperty39(HWND control, int32_t value);
int32_t GridSetPrintProperty60(HWND control, int32_t value);
int32_t GridSetPrintMargin42(HWND control, double value);
int32_t GridSetPrintMargin44(HWND control, double value);
int32_t GridSetPrintScale(HWND control, int32_t scale, int32_t fit, int32_t pagesWide, int32_t pagesTall);
// Document commands without a visible effect here: each does nothing and answers 0.
int32_t GridDocCommand3(HWND control);
int32_t GridDocCommand6(HWND control);
int32_t GridDocCommand7(HWND control);
int32_t GridDocCommand8(HWND control);
int32_t GridDocCommand9(HWND control);
int32_t GridDocCommand10(HWND control);
int32_t GridDocCommand11(HWND control);
int32_t GridDocCommand15(HWND control);
int32_t GridDocCommand16(HWND control);
int32_t GridDocCommand17(HWND control);
int32_t GridDocCommand18(HWND control);
int32_t GridDocCommand19(HWND control);
int32_t GridDocCommand20(HWND control);
int32_t GridDocCommand21(HWND control);
int32_t GridDocCommand22(HWND control);
int32_t GridDocCommand23(HWND control);
int32_t GridDocCommand108(HWND control);

// The open dialog (through the presenter) for the sheet's files; the chosen path cut to size - 1
// characters, or the buffer left as it was when cancelled. Always 0.
int32_t GridOpenFileDialog(HWND control, const char* title, HWND owner, char* buffer, int32_t size);
// The grid's text for an error number.
std::string GridGetErrorString(HWND control, int32_t number);

// Waits at least `milliseconds` of wall-clock time without handling messages; at once for 0 or
// less. Tests replace the clock's wait.
void WaitMilliseconds(int32_t milliseconds);
using WaitHook = void (*)(int32_t milliseconds);
void SetWaitMillisecondsForTests(WaitHook hook);  // null: the real wait
