// The scrolling form control ("FormClass"): a grid of rows and fixed-width columns inside a dialog,
// with an optional header, a vertical scroll bar, one edit control that moves to the current cell
// and an optional drop-down list per column. The grid owns no data: the dialog keeps the rows and
// answers the grid's requests through its cell routine. The definition, the column array and the
// row buffer are the dialog's byte layouts below; routines in them are address tokens.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

namespace form_definition {
constexpr size_t visible_rows = 0;
constexpr size_t column_count = 4;
constexpr size_t header_height = 8;
constexpr size_t row_height = 12;
constexpr size_t left = 16;
constexpr size_t top = 20;
constexpr size_t height_less_one = 24;
constexpr size_t width = 28;
constexpr size_t first_visible_row = 32;
constexpr size_t current_row = 44;
constexpr size_t current_column = 48;
constexpr size_t grid = 52;
constexpr size_t editor = 56;
constexpr size_t open_list = 60;
constexpr size_t cell_texts = 64;
constexpr size_t previous_control = 68;
constexpr size_t cell_routine = 72;
constexpr size_t row_count = 76;
constexpr size_t keep_buttons = 80;
constexpr size_t has_header = 81;
constexpr size_t ask_before_move = 84;
constexpr size_t ask_before_delete = 85;
constexpr size_t ask_before_insert = 86;
constexpr size_t text_from_routine = 87;
constexpr size_t text_routine = 88;
constexpr size_t disabled = 92;
constexpr size_t size = 96;
}  // namespace form_definition

namespace form_column {
constexpr size_t width = 0;
constexpr size_t left = 4;
constexpr size_t caption = 8;
constexpr size_t text_limit = 44;
constexpr size_t relative_width = 48;
constexpr size_t list_width = 60;
constexpr size_t list_height = 64;
constexpr size_t fill_routine = 68;
constexpr size_t choice_routine = 72;
constexpr size_t after_choice = 76;
constexpr size_t skipped = 77;
constexpr size_t read_only = 78;
constexpr size_t left_aligned = 79;
constexpr size_t sorted_list = 80;
constexpr size_t size = 81;
}  // namespace form_column

// Requests of the cell routine.
namespace form_request {
constexpr int32_t LeaveCell = 1;
constexpr int32_t ClearRow = 2;
constexpr int32_t VisibleTexts = 3;
constexpr int32_t CellText = 4;
constexpr int32_t MayDelete = 5;
constexpr int32_t MayInsert = 6;
}  // namespace form_request

constexpr int32_t kFormCellTextBytes = 250;
constexpr UINT kFormLeaveCellMessage = 1124;
constexpr UINT kFormFirstCellMessage = 1125;
constexpr UINT kFormRepaintMessage = 1224;
constexpr UINT kFormAskMoveMessage = 1579;  // to the dialog
constexpr int kFormEditorId = 100;
constexpr int kFormListId = 111;
constexpr int kFormScrollBarId = 500;
constexpr int kFormButtonId = 900;
constexpr int kFormInsertRowCommand = 141;
constexpr int kFormDeleteRowCommand = 142;
constexpr int kFormClearRowsCommand = 8243;

using FormCellCallback = int (*)(HWND grid, int32_t request, int32_t argument, char* text);
using FormTextRoutine = void (*)(HGLOBAL* text);
using FormListFillRoutine = void (*)();
using FormListChoiceRoutine = void (*)(int32_t index);

// Lays the grid out in its dialog (rows from the height of the dialog's control 450, columns by
// their relative widths) and creates its scroll bar, editor and drop-down button.
void InitFormControlLayout(HWND grid, uint8_t* definition, uint8_t* rows, uint8_t* columns, int32_t rowSize);
LRESULT FormWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The read-only grid ("SFormClass"): the same definition and columns, laid out by
// InitFormControlLayout, without editor, button or list; scrolling moves the first row shown.
LRESULT SFormWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The grid whose editor last took the focus (host setting 3), 0 when none.
HWND CurrentFormControl();
void ResetFormControlForTests();
