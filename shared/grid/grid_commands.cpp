// The grid API's switches by name, the edits of the selection, the print settings and the file
// dialogs, over the grid control's own calls. A null control does nothing and answers 0.
#include "shared/grid/form_grid.h"

#include "platform/formgrid/formgrid.h"
#include "platform/formgrid/formgrid_text.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A null control is tested first and answers 0 with `value` left unwritten, so a caller that reads
// it afterwards must have set it beforehand. A null `value` with a real control answers 1.
int32_t ReadSwitch(HWND control, int32_t number, int32_t* value) {
    if (control == 0) return 0;
    if (value == nullptr) return 1;
    return FormGridGetProperty(control, number, value);
}

// Stores the value as given; the setters below turn it into 0 or 1 before they call.
int32_t WriteSwitch(HWND control, int32_t number, int32_t value) {
    if (control == 0) return 0;
    return FormGridSetProperty(control, number, value);
}

// Rows and columns count from 1 and both ends belong to the range: rows 2 to 4 are three rows. The
// defaults name the single cell at row 1, column 1.
struct GridRange {
    int32_t row1 = 1, column1 = 1, row2 = 1, column2 = 1;
};

// On false the range must not be used; the callers return 1 before they change a cell.
bool SelectionOf(HWND control, GridRange* range) {
    return GridGetSelection(control, 0, &range->row1, &range->column1, &range->row2, &range->column2) == 0;
}

std::string CellText(HWND control, int32_t row, int32_t column) {
    // Zeroed, so if the call writes nothing the cell reads as empty, which LastTextRow takes as no
    // text. The buffer holds at most 4095 characters and the terminator.
    char text[4096] = {};
    GridGetCellText(control, row, column, text, static_cast<int32_t>(sizeof text));
    return text;
}

// The texts of columns column1..column2 from `row` down to the last row holding a text.
int32_t LastTextRow(HWND control, int32_t fromRow) {
    // Looks through all columns up to the sheet's maximum, not only those being shifted, so the
    // result may lie below the last text of the shifted columns. With texts in rows 2 and 7 and a
    // start at row 5 the result is 7; 0 means no text from the start row down. Cells holding only
    // formats do not count.
    int32_t rows = 0, columns = 0;
    GridGetMaxRow(control, &rows);
    GridGetMaxCol(control, &columns);
    int32_t last = 0;
    for (int32_t r = fromRow; r <= rows; ++r)
        for (int32_t c = 1; c <= columns; ++c)
            if (!CellText(control, r, c).empty()) last = r;
    return last;
}

// Moves the texts of columns column1..column2 from `from` on by `delta` rows (negative: up).
void ShiftRows(HWND control, int32_t from, int32_t column1, int32_t column2, int32_t delta) {
    const int32_t last = LastTextRow(control, from);
    if (last == 0) return;
    // Each cell moves with what it holds (a number stays a number in a saved workbook).
    if (delta > 0) {
        // Downward moves start at the bottom, so that no cell is overwritten before it has moved.
        // For rows 3 to 5 and a delta of 2, row 5 goes to 7, then 4 to 6, then 3 to 5; from the
        // top, row 3 would land on row 5 too early.
        for (int32_t r = last; r >= from; --r)
            for (int32_t c = column1; c <= column2; ++c) GridMoveCell(control, r, c, r + delta, c);
    } else {
        // Upward moves start at the top for the same reason: with a delta of -2, row 4 goes to 2
        // before row 6 goes to 4.
        for (int32_t r = from; r <= last; ++r)
            for (int32_t c = column1; c <= column2; ++c) {
                // A row that would end above row 1 has no target and is emptied instead.
                // GridEditDelete does not come here, since its first row moves exactly to the top
                // of the deleted range.
                if (r + delta >= 1) GridMoveCell(control, r, c, r + delta, c);
                else GridSetCellText(control, r, c, "");
            }
    }
}

// Works through texts only; fonts and borders are cleared by separate calls in GridEditClear and
// GridNewDocument. Both ends are included, and a range whose end lies before its start clears
// nothing.
void ClearTexts(HWND control, const GridRange& range) {
    for (int32_t r = range.row1; r <= range.row2; ++r)
        for (int32_t c = range.column1; c <= range.column2; ++c) GridSetCellText(control, r, c, "");
}

}  // namespace

// The number is the control's property number. A getter and its setter must pass the same one, as
// both do with 22 for selections.
int32_t GridGetAllowResize(HWND control, int32_t* value) { return ReadSwitch(control, 21, value); }
int32_t GridGetAllowSelections(HWND control, int32_t* value) { return ReadSwitch(control, 22, value); }
// Any non-zero value is stored as 1, so a caller's -1 or 5 reads back as plain on.
int32_t GridSetAllowSelections(HWND control, int32_t value) { return WriteSwitch(control, 22, value != 0); }
int32_t GridGetAllowFormulas(HWND control, int32_t* value) { return ReadSwitch(control, 23, value); }
int32_t GridGetAllowInCellEditing(HWND control, int32_t* value) { return ReadSwitch(control, 24, value); }
int32_t GridGetAllowFillRange(HWND control, int32_t* value) { return ReadSwitch(control, 26, value); }
int32_t GridGetAllowMoveRange(HWND control, int32_t* value) { return ReadSwitch(control, 27, value); }
int32_t GridGetAllowArrows(HWND control, int32_t* value) { return ReadSwitch(control, 63, value); }
int32_t GridSetAllowArrows(HWND control, int32_t value) { return WriteSwitch(control, 63, value != 0); }
int32_t GridGetAllowTabs(HWND control, int32_t* value) { return ReadSwitch(control, 64, value); }
int32_t GridSetAllowTabs(HWND control, int32_t value) { return WriteSwitch(control, 64, value != 0); }
int32_t GridGetAllowDelete(HWND control, int32_t* value) { return ReadSwitch(control, 67, value); }
int32_t GridGetEnterMovesDown(HWND control, int32_t* value) { return ReadSwitch(control, 86, value); }
int32_t GridSetEnterMovesDown(HWND control, int32_t value) { return WriteSwitch(control, 86, value != 0); }
int32_t GridGetShowGridlines(HWND control, int32_t* value) { return ReadSwitch(control, 14, value); }
int32_t GridGetShowRowHeading(HWND control, int32_t* value) { return ReadSwitch(control, 15, value); }
int32_t GridGetShowColHeading(HWND control, int32_t* value) { return ReadSwitch(control, 59, value); }
int32_t GridGetShowFormulas(HWND control, int32_t* value) { return ReadSwitch(control, 96, value); }
int32_t GridSetShowFormulas(HWND control, int32_t value) { return WriteSwitch(control, 96, value != 0); }
int32_t GridGetShowZeroValues(HWND control, int32_t* value) { return ReadSwitch(control, 97, value); }
int32_t GridSetShowZeroValues(HWND control, int32_t value) { return WriteSwitch(control, 97, value != 0); }
int32_t GridGetShowSelections(HWND control, int32_t* value) { return ReadSwitch(control, 16, value); }
int32_t GridGetVScrollBar(HWND control, int32_t* value) { return ReadSwitch(control, 25, value); }
int32_t GridGetHScrollBar(HWND control, int32_t* value) { return ReadSwitch(control, 6, value); }
int32_t GridSetProperty68(HWND control, int32_t value) { return WriteSwitch(control, 68, value != 0); }

int32_t GridEditCopy(HWND control) {
    if (control == 0) return 0;
    GridRange range;
    if (!SelectionOf(control, &range)) return 1;
    std::string text;
    for (int32_t r = range.row1; r <= range.row2; ++r) {
        for (int32_t c = range.column1; c <= range.column2; ++c) {
            // The tab stands between cells and the line end after each row, the last included: two
            // rows of two cells give a, tab, b, line end, c, tab, d, line end.
            if (c > range.column1) text += '\t';
            text += GridTextCell(CellText(control, r, c));
        }
        text += "\r\n";
    }
    // Done before any clipboard step, so the control has been given the range and its text even
    // when the clipboard then fails and the answer is 1.
    GridKeepCopy(control, range.row1, range.column1, range.row2, range.column2, text.c_str());
    // SetClipboardData needs a movable block, and CF_TEXT ends at a null byte, hence the one byte
    // more.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (block == 0) return 1;
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    if (!OpenClipboard(control)) {
        // The clipboard has not taken the block, so it still has to be freed here.
        GlobalFree(block);
        return 1;
    }
    // Emptying makes the window that opened the clipboard its owner and must come before the new
    // data is set.
    EmptyClipboard();
    const bool put = SetClipboardData(CF_TEXT, block) != 0;
    CloseClipboard();
    // After a successful SetClipboardData the system owns the block and it must not be freed; only
    // a refused one is still ours.
    if (!put) GlobalFree(block);
    return put ? 0 : 1;
}

int32_t GridEditCut(HWND control) {
    if (control == 0) return 0;
    GridRange range;
    // The texts are cleared only after the copy succeeded, so a busy clipboard makes the cut fail
    // without losing anything.
    if (!SelectionOf(control, &range) || GridEditCopy(control) != 0) return 1;
    ClearTexts(control, range);
    return 0;
}

int32_t GridEditPaste(HWND control) {
    if (control == 0) return 0;
    int32_t row = 1, column = 1;
    // The clipboard is opened last, so a failure to find the active cell leaves nothing to close.
    if (GridGetActiveCell(control, &row, &column) != 0 || !OpenClipboard(control)) return 1;
    std::string text;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        // The block belongs to the clipboard: its text is copied out while locked and the block is
        // not freed.
        if (const char* bytes = static_cast<const char*>(GlobalLock(block))) text = bytes;
        GlobalUnlock(block);
    }
    // Closed before the cells are written, so other programs are not kept from the clipboard
    // meanwhile. Without text on the clipboard an empty string is passed on.
    CloseClipboard();
    return GridPasteText(control, row, column, text.c_str());
}

int32_t GridEditDelete(HWND control, int32_t kind) {
    if (control == 0) return 0;
    GridRange range;
    int32_t columns = 0;
    if (!SelectionOf(control, &range) || GridGetMaxCol(control, &columns) != 0) return 1;
    // Whole rows means widening the range to every column up to the maximum; any other kind keeps
    // the selected columns.
    if (kind == 1) range.column1 = 1, range.column2 = columns;
    const int32_t count = range.row2 - range.row1 + 1;
    // The shift alone would not empty the range, as it moves nothing when no text lies below. With
    // rows 2 to 4 deleted and text only in row 5, that row goes to 2, and rows 3 and 4 are empty
    // because of this call.
    ClearTexts(control, range);
    ShiftRows(control, range.row2 + 1, range.column1, range.column2, -count);
    return 0;
}

int32_t GridEditInsert(HWND control, int32_t kind) {
    if (control == 0) return 0;
    GridRange range;
    int32_t columns = 0;
    if (!SelectionOf(control, &range) || GridGetMaxCol(control, &columns) != 0) return 1;
    if (kind == 1) range.column1 = 1, range.column2 = columns;
    // The selected rows move too, by the height of the selection: with rows 3 and 4 selected, row
    // 3 goes to 5 and row 4 to 6.
    ShiftRows(control, range.row1, range.column1, range.column2, range.row2 - range.row1 + 1);
    return 0;
}

int32_t GridEditClear(HWND control, int32_t kind) {
    if (control == 0) return 0;
    GridRange range;
    // Unlike delete and insert, this refuses an unknown kind, before anything is changed.
    if (!SelectionOf(control, &range) || kind < 1 || kind > 3) return 1;
    if (kind == 2) {
        // Formats only: the selection back to the plain font, without its borders and number formats.
        GridSetFont(control, nullptr, 10, 0, 0, 0, 0, 0, 0, 0);
        // Only this call's result is answered; that of the font reset is not looked at.
        return FormGridClearFormats(control);
    }
    ClearTexts(control, range);
    return 0;
}

int32_t GridNewDocument(HWND control) {
    if (control == 0) return 0;
    int32_t rows = 0, columns = 0;
    if (GridGetMaxRow(control, &rows) != 0 || GridGetMaxCol(control, &columns) != 0) return 1;
    const int32_t last = LastTextRow(control, 1);
    GridSetMaxCol(control, 256);
    // Without any text the range still covers row 1, so it stays valid. The sheet was widened to
    // 256 columns just before, to match the range being cleared.
    ClearTexts(control, GridRange{1, 1, last > 0 ? last : 1, 256});
    GridSetMaxRow(control, 1);
    GridSetMaxCol(control, 1);
    // Follows the shrinking to one cell, so the selection does not stay on rows or columns no
    // longer shown.
    GridSelectRange(control, 1, 1, 1, 1);
    return FormGridClearLayout(control);
}

namespace {
// Switches, margins and the scale all pass through here as a double, so an on switch is kept as
// 1.0.
int32_t KeepPrintSetting(HWND control, int32_t number, double value) {
    if (control == 0) return 0;
    return GridSetPrintProperty(control, number, value);
}
int32_t NoVisibleEffect(HWND) { return 0; }
}  // namespace

// Here and in the dialog calls below, 0 for a null control looks the same as success; otherwise
// the control's own code is passed back unchanged.
int32_t GridAddPageBreak(HWND control) { return control == 0 ? 0 : FormGridAddPageBreak(control); }
int32_t GridSetPrintArea(HWND control) { return control == 0 ? 0 : FormGridSetPrintArea(control); }
int32_t GridPageSetupDialog(HWND control) { return control == 0 ? 0 : FormGridPageSetup(control); }
// The flag is accepted and not used: the sheet prints on the printer chosen in its setup.
int32_t GridPrint(HWND control, int32_t) { return control == 0 ? 0 : FormGridPrint(control); }
int32_t GridPrinterSetupDialog(HWND control) { return control == 0 ? 0 : FormGridPrinterSetup(control); }
int32_t GridAlignmentDialog(HWND control) { return control == 0 ? 0 : FormGridAlignmentDialog(control); }
int32_t GridBorderDialog(HWND control) { return control == 0 ? 0 : FormGridBorderDialog(control); }
int32_t GridFontDialog(HWND control) { return control == 0 ? 0 : FormGridFontDialog(control); }
int32_t GridNumberFormatDialog(HWND control) { return control == 0 ? 0 : FormGridNumberFormatDialog(control); }
int32_t GridPatternDialog(HWND control) { return control == 0 ? 0 : FormGridPatternDialog(control); }
int32_t GridColWidthDialog(HWND control) { return control == 0 ? 0 : FormGridColWidthDialog(control); }
int32_t GridRowHeightDialog(HWND control) { return control == 0 ? 0 : FormGridRowHeightDialog(control); }
int32_t GridColorPaletteDialog(HWND control) { return control == 0 ? 0 : FormGridColorPaletteDialog(control); }
int32_t GridSortDialog(HWND control) { return control == 0 ? 0 : FormGridSortDialog(control); }

int32_t GridSetPrintProperty35(HWND control, int32_t value) { return KeepPrintSetting(control, 35, value != 0); }
int32_t GridSetPrintProperty36(HWND control, int32_t value) { return KeepPrintSetting(control, 36, value != 0); }
int32_t GridSetPrintProperty37(HWND control, int32_t value) { return KeepPrintSetting(control, 37, value != 0); }
int32_t GridSetPrintProperty38(HWND control, int32_t value) { return KeepPrintSetting(control, 38, value != 0); }
int32_t GridSetPrintProperty39(HWND control, int32_t value) { return KeepPrintSetting(control, 39, value != 0); }
int32_t GridSetPrintProperty60(HWND control, int32_t value) { return KeepPrintSetting(control, 60, value != 0); }
// Margins are passed on as given, without conversion or a range check.
int32_t GridSetPrintMargin42(HWND control, double value) { return KeepPrintSetting(control, 42, value); }
int32_t GridSetPrintMargin44(HWND control, double value) { return KeepPrintSetting(control, 44, value); }
// Only the scale is kept, under number 223; the fit flag and the page counts have no effect.
int32_t GridSetPrintScale(HWND control, int32_t scale, int32_t, int32_t, int32_t) {
    return KeepPrintSetting(control, 223, scale);
}

int32_t GridDocCommand3(HWND control) { return NoVisibleEffect(control); }
int32_t GridDocCommand6(HWND control) { return NoVisibleEffect(control); }
int32_t GridDocCommand7(HWND control) { return NoVisibleEffect(control); }
int32_t GridDocCommand8(HWND control) { return NoVisibleEffect(control); }
int32_t GridDocCommand9(HWND control) { return NoVisibleEffect(control); }
int32_t GridDocCommand10(HWND control) { return NoVisibleEffect(control); }
int32_t GridDocCommand11(HWND control) { return NoVisibleEffect(control); }
int32_t GridDocCommand15(HWND control) { return NoVisibleEffect(control); }
int32_t GridDocCommand16(HWND control) { return NoVisibleEffect(control); }
int32_t GridDocCommand17(HWND control) { return NoVisibleEffect(control); }
int32_t GridDocCommand18(HWND control) { return NoVisibleEffect(control); }
int32_t GridDocCommand19(HWND control) { return NoVisibleEffect(control); }
int32_t GridDocCommand20(HWND control) { return NoVisibleEffect(control); }
int32_t GridDocCommand21(HWND control) { return NoVisibleEffect(control); }
int32_t GridDocCommand22(HWND control) { return NoVisibleEffect(control); }
int32_t GridDocCommand23(HWND control) { return NoVisibleEffect(control); }
int32_t GridDocCommand108(HWND control) { return NoVisibleEffect(control); }

int32_t GridOpenFileDialog(HWND control, const char* title, HWND owner, char* buffer, int32_t size) {
    // A size of at least 1 leaves room for the terminator when the path is copied.
    if (control == 0 || buffer == nullptr || size < 1) return 0;
    // The dialog takes the initial contents as the proposed file name, so the buffer must start as
    // a terminated string.
    char path[MAX_PATH] = "";
    OPENFILENAMEA request{};
    request.hwndOwner = owner;
    request.lpstrTitle = title;
    // Pairs of shown text and pattern, each ended by a null character, with a further null closing
    // the list. The filter index counts from 1, so the workbook pair is chosen first.
    request.lpstrFilter = "Excel Workbook (*.xlsx)\0*.xlsx\0Tab-delimited Text (*.txt)\0*.txt\0\0";
    request.nFilterIndex = 1;
    request.lpstrFile = path;
    request.nMaxFile = sizeof path;
    request.Flags = OFN_FILEMUSTEXIST;
    // The answer does not tell a choice from a cancel; a caller can empty the buffer beforehand
    // and test whether it was filled.
    if (GetOpenFileNameA(&request)) std::snprintf(buffer, static_cast<size_t>(size), "%s", path);
    return 0;
}

std::string GridGetErrorString(HWND control, int32_t number) {
    // Zeroed, so the result is an empty string if the control writes nothing.
    char text[512] = {};
    GridGetErrorText(control, number, text, static_cast<int32_t>(sizeof text));
    return text;
}
