// The byte layouts by which a dialog drives the host's scrolling form control (host service 2047):
// the definition block, the column descriptors, the requests of the dialog's cell routine and the
// control's messages. The dialog owns the blocks; the control reads and writes them in place, and
// routines in them travel as address tokens.
#pragma once

#include "platform/win32/types.h"

#include <cstddef>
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
