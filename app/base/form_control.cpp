// The scrolling form control. Every entry point first loads the block and definition of the window
// it serves into the working state, so one grid is worked on at a time; the dialog's definition
// and rows are read and written in place through their byte offsets.
#include "app/base/form_control.h"

#include "app/base/frame_drawing.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace d = form_definition;
namespace col = form_column;

// The 28-byte block in window long 0: column array, definition and row buffer as address tokens,
// editor, drop-down button, scroll bar, row size.
namespace form_block {
constexpr size_t columns = 0;
constexpr size_t definition = 4;
constexpr size_t rows = 8;
constexpr size_t editor = 12;
constexpr size_t button = 16;
constexpr size_t scroll_bar = 20;
constexpr size_t row_size = 24;
constexpr size_t size = 28;
}  // namespace form_block

// The 20-byte block of a read-only grid ("SFormClass"): the same first three fields; its scroll bar
// is made on the first painting.
namespace read_only_block {
// The scroll bar lies at another offset than in the 28-byte block, so code must know which kind of
// block it holds before it reads or writes past the first three fields.
constexpr size_t scroll_bar = 16;
constexpr size_t size = 20;
}  // namespace read_only_block

constexpr int kScrollBarWidth = 20;
constexpr int kDefaultRowHeight = 20;
constexpr int kDefaultRowCount = 200;
// The dialog's control with this id sets the row height: InitFormControlLayout measures it.
constexpr int kReferenceEditId = 450;

// One instance serves the grids in turn. The fields from `grid` to `readOnly` are replaced
// whenever another grid is loaded, while the later ones stay across loads. The three pointers lead
// into memory that the dialog supplies and that must live as long as the grid uses it; nothing
// here frees it.
struct FormControlState {
    HWND grid = 0;
    uint8_t* columns = nullptr;
    uint8_t* definition = nullptr;
    uint8_t* rows = nullptr;
    HWND editor = 0;
    HWND button = 0;
    HWND scrollBar = 0;
    // Bytes per record in the row buffer; 0 makes CopyRow do nothing.
    int32_t rowSize = 0;
    bool readOnly = false;  // an "SFormClass" grid: no editor, button or list
    // The grid whose list was just opened (a press of its button then closes it) and the grid whose
    // list entry was just chosen by a press in the list: the release of that press lands on the grid
    // and is no click of its own. Kept per grid so that no other grid loses a click.
    HWND listOpenedIn = 0;
    HWND choiceReleaseIn = 0;
    // Set when the focus leaves the editor for something other than its list or the two row
    // buttons. While it is set, the insert, delete and clear commands and the editor's
    // Shift+Insert and Shift+Delete are ignored.
    bool focusOutside = false;
    HWND current = 0;  // the grid whose editor last had the focus
    // The procedure the editors had before they were subclassed. One field is enough for several
    // grids because their editors are of the same window class.
    WNDPROC editorProc = nullptr;
    // Input-method composition in the editor: the text and selection when it started and the
    // characters composed since.
    bool composing = false;
    std::string composeText;
    DWORD composeStart = 0;
    DWORD composeEnd = 0;
    std::string composed;
};

FormControlState& FormWorking() {
    static FormControlState state;
    return state;
}

int32_t Def(size_t offset) { return bytes::load_i32(FormWorking().definition, offset); }
void SetDef(size_t offset, int32_t value) { bytes::store_i32(FormWorking().definition, offset, value); }
uint8_t DefByte(size_t offset) { return bytes::load_u8(FormWorking().definition, offset); }
// The index is not checked: it must lie between 0 and LastColumn().
uint8_t* Column(int32_t index) { return FormWorking().columns + static_cast<size_t>(index) * col::size; }
int32_t ColumnValue(int32_t index, size_t offset) { return bytes::load_i32(Column(index), offset); }
uint8_t ColumnByte(int32_t index, size_t offset) { return bytes::load_u8(Column(index), offset); }
int32_t LastRow() { return Def(d::row_count) - 1; }
int32_t LastColumn() { return Def(d::column_count) - 1; }
HWND Dialog() { return GetParent(FormWorking().grid); }

// Routines are kept in the definition and the columns as 32-bit address tokens, not as pointers.
// Callers test the result for null before they call it.
template <typename Routine>
Routine RoutineAt(const uint8_t* base, size_t offset) {
    return reinterpret_cast<Routine>(ResolveAddressToken(bytes::load_u32(base, offset)));
}

// Makes `hwnd` the grid that the helpers below work on. It returns false until
// InitFormControlLayout has stored the addresses, because a new block is all zeros. In that case
// the state has already been switched to this grid, so after a false result a caller must not
// touch the definition or the columns.
bool LoadFormControlState(HWND hwnd) {
    FormControlState& s = FormWorking();
    HGLOBAL handle = static_cast<HGLOBAL>(static_cast<uintptr_t>(static_cast<uint32_t>(GetWindowLong(hwnd, 0))));
    if (!handle) return false;
    const auto* block = static_cast<const uint8_t*>(GlobalLock(handle));
    if (!block) return false;
    s.grid = hwnd;
    // The size of the block is what tells the two kinds of grid apart; no flag is stored.
    s.readOnly = GlobalSize(handle) < form_block::size;
    s.columns = static_cast<uint8_t*>(ResolveAddressToken(bytes::load_u32(block, form_block::columns)));
    s.definition = static_cast<uint8_t*>(ResolveAddressToken(bytes::load_u32(block, form_block::definition)));
    s.rows = static_cast<uint8_t*>(ResolveAddressToken(bytes::load_u32(block, form_block::rows)));
    if (s.readOnly) {
        s.editor = 0;
        s.button = 0;
        s.scrollBar = static_cast<HWND>(bytes::load_u32(block, read_only_block::scroll_bar));
        s.rowSize = 0;
    } else {
        s.editor = static_cast<HWND>(bytes::load_u32(block, form_block::editor));
        s.button = static_cast<HWND>(bytes::load_u32(block, form_block::button));
        s.scrollBar = static_cast<HWND>(bytes::load_u32(block, form_block::scroll_bar));
        s.rowSize = bytes::load_i32(block, form_block::row_size);
    }
    GlobalUnlock(handle);
    return s.definition != nullptr && s.columns != nullptr;
}

// Writes the working state back to the window's block. The tokens from an earlier call are
// released before new ones are made, so laying a grid out repeatedly does not pile up tokens. A
// later message finds just what was stored here, so a changed handle such as a new scroll bar has
// to be stored before another grid is loaded.
void StoreFormBlock(HWND hwnd) {
    const FormControlState& s = FormWorking();
    HGLOBAL handle = static_cast<HGLOBAL>(static_cast<uintptr_t>(static_cast<uint32_t>(GetWindowLong(hwnd, 0))));
    auto* block = static_cast<uint8_t*>(GlobalLock(handle));
    if (!block) return;
    auto token = [](const void* p) { return p ? MakeAddressToken(p) : 0u; };
    auto release = [&](size_t offset) {
        if (DWORD old = bytes::load_u32(block, offset)) ReleaseAddressToken(old);
    };
    release(form_block::columns);
    release(form_block::definition);
    release(form_block::rows);
    bytes::store_u32(block, form_block::columns, token(s.columns));
    bytes::store_u32(block, form_block::definition, token(s.definition));
    bytes::store_u32(block, form_block::rows, token(s.rows));
    if (GlobalSize(handle) < form_block::size) {
        bytes::store_u32(block, read_only_block::scroll_bar, static_cast<uint32_t>(s.scrollBar));
    } else {
        bytes::store_u32(block, form_block::editor, static_cast<uint32_t>(s.editor));
        bytes::store_u32(block, form_block::button, static_cast<uint32_t>(s.button));
        bytes::store_u32(block, form_block::scroll_bar, static_cast<uint32_t>(s.scrollBar));
        bytes::store_i32(block, form_block::row_size, s.rowSize);
    }
    GlobalUnlock(handle);
}

// A dialog's routine may work another grid of its own (or make one notify its parent), which loads
// that grid's state: the asking grid's is loaded again afterwards.
void KeepWorkingOn(HWND self) {
    if (FormWorking().grid != self) LoadFormControlState(self);
}

// Puts one request to the dialog's cell routine, with the grid, a request number, a row or 0 as
// argument and, for some requests, a text buffer. Without a routine the answer is 0, which the
// callers that ask permission read as consent.
int Ask(int32_t request, int32_t argument, char* text) {
    auto routine = RoutineAt<FormCellCallback>(FormWorking().definition, d::cell_routine);
    if (!routine) return 0;
    HWND self = FormWorking().grid;
    const int answer = routine(self, request, argument, text);
    KeepWorkingOn(self);
    return answer;
}

// With definition byte 84 the dialog may forbid a move to the cell.
bool DialogForbidsMove(int32_t row, int32_t column) {
    if (DefByte(d::ask_before_move) != 1) return false;
    // The cell travels as the handle of an 8-byte block, the row at 0 and the column at 4. The
    // block is freed as soon as the message returns, so the dialog must neither keep nor free it.
    HGLOBAL cell = GlobalAlloc(GHND, 8);
    if (auto* p = static_cast<uint8_t*>(GlobalLock(cell))) {
        bytes::store_i32(p, 0, row);
        bytes::store_i32(p, 4, column);
        GlobalUnlock(cell);
    }
    // The dialog answers by writing through the pointer in lParam. A dialog that ignores the
    // message leaves the 0, and the move is allowed.
    int32_t forbid = 0;
    HWND self = FormWorking().grid;
    SendMessage(Dialog(), kFormAskMoveMessage, static_cast<WPARAM>(cell), reinterpret_cast<LPARAM>(&forbid));
    GlobalFree(cell);
    KeepWorkingOn(self);
    return forbid != 0;
}

HFONT DialogFont() { return static_cast<HFONT>(SendMessage(Dialog(), WM_GETFONT, 0, 0)); }

bool ColumnHasList(int32_t column) { return bytes::load_u32(Column(column), col::fill_routine) != 0; }

// Puts the grid's single editor over the current cell and fills it with that cell's text. While a
// list is open nothing happens, so a caller that has chosen from the list must close it first.
void PlaceFormEditor() {
    FormControlState& s = FormWorking();
    if (Def(d::open_list) != 0 || !s.editor) return;
    const int32_t column = Def(d::current_column);
    SendMessage(s.editor, EM_SETREADONLY, ColumnByte(column, col::read_only) == 1, 0);
    SendMessage(s.editor, WM_SETFONT, static_cast<WPARAM>(DialogFont()), 0);
    const bool list = ColumnHasList(column);
    const int x = ColumnValue(column, col::left) + 1;
    // With a header of 20, rows of 20, current row 5 and first visible row 3, the editor stands at
    // 20 + 2 * 20 + 2 = 62.
    const int y = Def(d::header_height) + (Def(d::current_row) - Def(d::first_visible_row)) * Def(d::row_height) + 2;
    // A column with a list gives 20 pixels to the button: a column 100 wide leaves 78 for the
    // editor, and the button follows directly at its right edge.
    const int width = ColumnValue(column, col::width) - 2 - (list ? kScrollBarWidth : 0);
    MoveWindow(s.editor, x, y, width, Def(d::row_height), TRUE);
    if (s.button) {
        if (list) MoveWindow(s.button, x + width, y, kScrollBarWidth, Def(d::row_height), TRUE);
        ShowWindow(s.button, list ? SW_SHOW : SW_HIDE);
    }
    std::string text;
    if (DefByte(d::text_from_routine) == 1) {
        // The text routine hands over a global block, which is freed here once its text is copied.
        // The copy stops at the block's size even when the text has no terminator.
        HGLOBAL handle = 0;
        if (auto routine = RoutineAt<FormTextRoutine>(s.definition, d::text_routine)) routine(&handle);
        if (handle) {
            if (const char* p = static_cast<const char*>(GlobalLock(handle))) text.assign(p, strnlen(p, GlobalSize(handle)));
            GlobalUnlock(handle);
            GlobalFree(handle);
        }
    } else {
        // The buffer is zeroed and one byte longer than a cell text, so a text that fills all of
        // its bytes still ends.
        char buffer[kFormCellTextBytes + 1] = {};
        Ask(form_request::CellText, 0, buffer);
        text = buffer;
    }
    SetWindowText(s.editor, text.c_str());
}

// Keeps the current row visible; redraws the cells when the first visible row changed.
void FollowCurrentRow() {
    const int32_t row = Def(d::current_row);
    int32_t first = Def(d::first_visible_row);
    const int32_t visible = std::max(1, Def(d::visible_rows));
    // Scrolls no further than needed. With five visible rows from row 0, moving to row 7 makes row
    // 3 the first one, so row 7 becomes the last shown; moving above the first row makes the
    // target the first.
    if (row < first) first = row;
    if (row > first + visible - 1) first = row - visible + 1;
    if (first != Def(d::first_visible_row)) {
        SetDef(d::first_visible_row, first);
        InvalidateRect(FormWorking().grid, nullptr, TRUE);
    }
    // The scroll bar shows the current row, not the first visible one; its range is the row
    // numbers.
    if (FormWorking().scrollBar) SetScrollPos(FormWorking().scrollBar, SB_CTL, row, TRUE);
    PlaceFormEditor();
}

// Moves the cursor without asking anyone and without checking the range. The move routines, the
// scroll bar and the click therefore call LeaveCell first and pass a cell inside the grid, or the
// text still in the editor would be replaced by the new cell's.
void GoToCell(int32_t column, int32_t row) {
    // The cell the editor leaves was skipped when the grid was last painted: it is drawn again.
    if (column != Def(d::current_column) || row != Def(d::current_row)) InvalidateRect(FormWorking().grid, nullptr, TRUE);
    SetDef(d::current_column, column);
    SetDef(d::current_row, row);
    FollowCurrentRow();
}

// Asks the owner to take over the editor's text. Any answer but 0 refuses, and the caller must
// then leave the cursor and the rows as they are.
bool LeaveCell() { return Ask(form_request::LeaveCell, 0, nullptr) == 0; }

void FocusPreviousControl() {
    if (HWND previous = static_cast<HWND>(bytes::load_u32(FormWorking().definition, d::previous_control))) {
        SetFocus(previous);
    }
}

// Goes on from the last column to the first column of the next row; in the last cell of the grid
// it does nothing and does not ask the owner.
void MoveRight() {
    const int32_t column = Def(d::current_column);
    const int32_t row = Def(d::current_row);
    if (column >= LastColumn() && row >= LastRow()) return;
    if (!LeaveCell()) return;
    if (column < LastColumn()) GoToCell(column + 1, row);
    else GoToCell(0, row + 1);
}

// Wraps to the last column of the row above. In the very first cell the focus goes to the previous
// control instead, but only after the owner has accepted the text.
void MoveLeft() {
    const int32_t column = Def(d::current_column);
    const int32_t row = Def(d::current_row);
    if (!LeaveCell()) return;
    if (column == 0 && row == 0) FocusPreviousControl();
    else if (column > 0) GoToCell(column - 1, row);
    else GoToCell(LastColumn(), row - 1);
}

void MoveDown() {
    if (Def(d::current_row) >= LastRow() || !LeaveCell()) return;
    GoToCell(Def(d::current_column), Def(d::current_row) + 1);
}

void MoveUp() {
    if (Def(d::current_row) == 0) {
        FocusPreviousControl();
        return;
    }
    if (!LeaveCell()) return;
    GoToCell(Def(d::current_column), Def(d::current_row) - 1);
}

// Moves once more when the move landed on a skipped column.
void MoveSideways(void (*move)()) {
    move();
    if (ColumnByte(Def(d::current_column), col::skipped) == 1) move();
}

void CloseFormCellList() {
    FormControlState& s = FormWorking();
    if (HWND list = static_cast<HWND>(bytes::load_u32(s.definition, d::open_list))) {
        // The handle is cleared before the window is destroyed. Destroying a list that has the
        // focus can send LBN_KILLFOCUS, which leads back into this function; the second call then
        // finds no list and does not destroy it twice.
        SetDef(d::open_list, 0);
        DestroyWindow(list);
    }
    if (s.editor) ShowWindow(s.editor, SW_SHOW);
}

// Opens the list of the current column inside the grid, below the header. A column without a fill
// routine has no list, and an open list is not opened again.
void OpenFormCellList() {
    FormControlState& s = FormWorking();
    const int32_t column = Def(d::current_column);
    auto fill = RoutineAt<FormListFillRoutine>(Column(column), col::fill_routine);
    if (!fill || Def(d::open_list) != 0) return;
    HDC dc = GetDC(s.grid);
    HGDIOBJ old = SelectObject(dc, DialogFont());
    TEXTMETRICA metrics{};
    GetTextMetrics(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(s.grid, dc);
    const int columnWidth = ColumnValue(column, col::width);
    const int gridWidth = Def(d::width);
    const int listChars = ColumnValue(column, col::list_width);
    int width = listChars != 0 ? metrics.tmAveCharWidth * listChars : columnWidth - 5;
    // The list keeps within the grid. With characters 7 wide and 30 asked for, in a grid 400 wide
    // and a column 100 wide at 150, the candidates are 210, 375 and 225; 210 wins, is above the
    // minimum of 95, and less 20 leaves 190.
    width = std::min({width, gridWidth - 25, gridWidth - ColumnValue(column, col::left) - 25});
    width = std::max(width, columnWidth - 5) - kScrollBarWidth;
    const int most = Def(d::height_less_one) - Def(d::header_height) - 5;
    const int asked = ColumnValue(column, col::list_height);
    // A list height of 0 or less means as tall as the grid allows, and a greater one is cut to
    // that: a stored height of 200 and a header of 20 leave at most 175.
    const int height = asked > 0 ? std::min(asked, most) : most;
    DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_WANTKEYBOARDINPUT;
    if (ColumnByte(column, col::sorted_list) == 1) style |= LBS_SORT;
    HWND list = CreateWindow("LISTBOX", "", style, ColumnValue(column, col::left) + 5, Def(d::header_height) + 5, width,
                             height, s.grid, static_cast<HMENU>(static_cast<uintptr_t>(kFormListId)), 0, nullptr);
    if (!list) return;
    // Stored before the fill routine runs. That routine gets no arguments, and the definition now
    // names the list it can fill.
    SetDef(d::open_list, static_cast<int32_t>(list));
    SendMessage(list, WM_SETFONT, static_cast<WPARAM>(DialogFont()), 0);
    if (s.editor) ShowWindow(s.editor, SW_HIDE);
    fill();
    s.listOpenedIn = s.grid;
    s.choiceReleaseIn = 0;
    SetFocus(list);
}

// byPress: the choice came from the list's notification, which a mouse press may have caused.
void ChooseFormListEntry(bool byPress) {
    FormControlState& s = FormWorking();
    HWND list = static_cast<HWND>(bytes::load_u32(s.definition, d::open_list));
    if (!list) return;
    const int32_t column = Def(d::current_column);
    // Read while the list still exists. With nothing selected the list box answers -1, and that
    // value is passed on to the choice routine.
    const auto index = static_cast<int32_t>(SendMessage(list, LB_GETCURSEL, 0, 0));
    if (auto choose = RoutineAt<FormListChoiceRoutine>(Column(column), col::choice_routine)) {
        HWND self = s.grid;
        choose(index);
        KeepWorkingOn(self);
    }
    InvalidateRect(s.grid, nullptr, TRUE);
    // The list must be closed before PlaceFormEditor, which returns at once while the definition
    // holds a list.
    CloseFormCellList();
    if (s.listOpenedIn == s.grid) s.listOpenedIn = 0;
    // A choice made with Enter has no mouse release to ignore, so the mark is set for a press
    // only.
    s.choiceReleaseIn = byPress ? s.grid : 0;
    PlaceFormEditor();
    if (s.editor) SetFocus(s.editor);
    switch (ColumnByte(column, col::after_choice)) {
    case 1: MoveDown(); break;
    case 2: MoveRight(); break;
    default: break;
    }
}

// Rows are fixed-size records lying one after another: with 40 bytes per row, row 3 starts at byte
// 120. A grid without a row buffer or row size moves nothing, so inserting there just clears the
// current row.
void CopyRow(int32_t to, int32_t from) {
    const FormControlState& s = FormWorking();
    if (!s.rows || s.rowSize <= 0) return;
    std::memmove(s.rows + static_cast<size_t>(to) * s.rowSize, s.rows + static_cast<size_t>(from) * s.rowSize,
                 static_cast<size_t>(s.rowSize));
}

// The text still in the cell editor goes to the current row before the rows move, as it does
// before the editor moves to another cell; a text the owner refuses keeps the user in the cell and
// nothing is inserted. Deleting asks nothing of the editor: a row whose text cannot be stored can
// still be deleted.
void InsertFormRow() {
    if (!LeaveCell()) return;
    if (DefByte(d::ask_before_insert) == 1 && Ask(form_request::MayInsert, LastRow(), nullptr) != 0) return;
    // Runs from the bottom up so that no row is overwritten before it is copied. Inserting at row
    // 1 of A, B, C, D gives A, empty, B, C: the last row drops out and the row count stays the
    // same. Going downwards would repeat B to the end.
    for (int32_t row = LastRow(); row > Def(d::current_row); --row) CopyRow(row, row - 1);
    Ask(form_request::ClearRow, Def(d::current_row), nullptr);
    InvalidateRect(FormWorking().grid, nullptr, TRUE);
    PlaceFormEditor();
}

void DeleteFormRow() {
    if (DefByte(d::ask_before_delete) == 1 && Ask(form_request::MayDelete, LastRow(), nullptr) != 0) return;
    // Runs from the top down, the reverse of inserting. Deleting row 1 of A, B, C, D gives A, C, D
    // and a last row that the owner is asked to clear.
    for (int32_t row = Def(d::current_row); row < LastRow(); ++row) CopyRow(row, row + 1);
    Ask(form_request::ClearRow, LastRow(), nullptr);
    InvalidateRect(FormWorking().grid, nullptr, TRUE);
    PlaceFormEditor();
}

// Clearing needs the same permission as deleting a row. The number of rows does not change; the
// owner is asked to clear them one at a time.
void ClearFormRows() {
    if (DefByte(d::ask_before_delete) == 1 && Ask(form_request::MayDelete, LastRow(), nullptr) != 0) return;
    for (int32_t row = 0; row <= LastRow(); ++row) Ask(form_request::ClearRow, row, nullptr);
    InvalidateRect(FormWorking().grid, nullptr, TRUE);
    PlaceFormEditor();
}

// The two buttons belong to the dialog, not to the grid, and a dialog may lack either of them.
void EnableRowButtons(BOOL enable) {
    if (HWND b = GetDlgItem(Dialog(), kFormInsertRowCommand)) EnableWindow(b, enable);
    if (HWND b = GetDlgItem(Dialog(), kFormDeleteRowCommand)) EnableWindow(b, enable);
}

void CreateFormScrollBar(HWND grid) {
    FormControlState& s = FormWorking();
    const int width = Def(d::width);
    const int height = Def(d::height_less_one) + 1;
    HMENU scrollId = static_cast<HMENU>(static_cast<uintptr_t>(kFormScrollBarId));
    s.scrollBar = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, width - kScrollBarWidth, 0,
                               kScrollBarWidth, height, grid, scrollId, 0, nullptr);
    // Positions are row numbers, so 200 rows give the range 0 to 199. The maximum is kept from
    // falling below 0 for a grid without rows.
    if (s.scrollBar) SetScrollRange(s.scrollBar, SB_CTL, 0, std::max(0, LastRow()), FALSE);
}

// Paints the frame, the header, the column lines and the cell texts, then puts the editor over the
// current cell. The owner is asked for the visible texts during the painting, so changed data
// needs nothing more than an invalidated grid to appear.
void PaintFormControl(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!LoadFormControlState(hwnd)) {
        // A grid that has not been laid out still completes the painting. Without BeginPaint and
        // EndPaint its area would stay invalid and WM_PAINT would keep coming.
        EndPaint(hwnd, &ps);
        return;
    }
    FormControlState& s = FormWorking();
    if (s.readOnly && !s.scrollBar) {
        CreateFormScrollBar(hwnd);
        // The new scroll bar is written to the window's block, so the next painting finds it and
        // does not make a second one.
        StoreFormBlock(hwnd);
    }
    RECT client;
    GetClientRect(hwnd, &client);
    // The class has no background of its own, so the cells are cleared here.
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    DrawBevelLines(dc, client.left + 1, client.top + 1, client.right - 1, client.bottom - 1);
    HGDIOBJ oldFont = SelectObject(dc, DialogFont());
    const bool disabled = DefByte(d::disabled) == 1;
    SetTextColor(dc, disabled ? RGB(192, 192, 192) : RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRICA metrics{};
    GetTextMetrics(dc, &metrics);
    const int header = Def(d::header_height);
    const int gridRight = Def(d::width) - kScrollBarWidth;
    const int columns = Def(d::column_count);
    if (header > 0) {
        for (int c = 0; c < columns; ++c) {
            const int left = ColumnValue(c, col::left);
            const int width = ColumnValue(c, col::width);
            RECT cell{left + 1, 1, left + width, header};
            const char* caption = reinterpret_cast<const char*>(Column(c) + col::caption);
            const int length = static_cast<int>(strnlen(caption, col::text_limit - col::caption));
            SIZE extent{};
            GetTextExtentPoint32(dc, caption, length, &extent);
            const bool leftAligned = !s.readOnly && ColumnByte(c, col::left_aligned) == 1;
            // Centres the caption in its column: a text 40 wide in a column 80 wide at 100 starts
            // at 120.
            const int x = leftAligned ? left + 2 : left + (width - extent.cx) / 2;
            ExtTextOut(dc, x, metrics.tmHeight / 2 - 3, ETO_CLIPPED | ETO_OPAQUE, &cell, caption, length, nullptr);
        }
        MoveToEx(dc, 1, header, nullptr);
        LineTo(dc, gridRight, header);
    }
    const int bottom = Def(d::height_less_one);
    for (int c = 0; c < columns; ++c) {
        const int left = ColumnValue(c, col::left);
        // The line to the left of a left-aligned column starts below the header, so that column's
        // caption is not divided from the one before it.
        MoveToEx(dc, left, !s.readOnly && ColumnByte(c, col::left_aligned) == 1 ? header : 0, nullptr);
        LineTo(dc, left, bottom);
    }
    // The editor never stands in a column the cursor skips: it moves on before the cells are drawn,
    // so that the cell it would have covered is painted (the first column of row numbers, say).
    if (!s.readOnly && ColumnByte(Def(d::current_column), col::skipped) == 1 && Def(d::current_column) < LastColumn())
        SetDef(d::current_column, Def(d::current_column) + 1);
    // The owner writes the texts into the block whose handle is in the definition, so this request
    // has to come before the block is locked and read.
    Ask(form_request::VisibleTexts, 0, nullptr);
    HGLOBAL textsHandle = static_cast<HGLOBAL>(bytes::load_u32(s.definition, d::cell_texts));
    if (const auto* texts = static_cast<const char*>(GlobalLock(textsHandle))) {
        const int visible = Def(d::visible_rows);
        const int first = Def(d::first_visible_row);
        for (int r = 0; r < visible && first + r <= LastRow(); ++r) {
            for (int c = 0; c < columns; ++c) {
                // The editor covers this cell and shows its text, so it is not drawn here.
                if (!s.readOnly && first + r == Def(d::current_row) && c == Def(d::current_column)) continue;
                // Each row takes one slot more than there are columns. With 3 columns, row 2,
                // column 1 is slot 2 * 4 + 1 = 9. The block allocated in InitFormControlLayout and
                // the owner's routine must use the same spacing.
                const char* text = texts + (static_cast<size_t>(r) * (columns + 1) + c) * kFormCellTextBytes;
                const int left = ColumnValue(c, col::left);
                const int top = header + r * Def(d::row_height);
                RECT clip{left + 1, top + 1, left + ColumnValue(c, col::width), top + Def(d::row_height)};
                ExtTextOut(dc, left + 4, top + 5, ETO_CLIPPED, &clip, text,
                           static_cast<UINT>(strnlen(text, kFormCellTextBytes)), nullptr);
            }
        }
        GlobalUnlock(textsHandle);
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
    if (s.readOnly) {
        if (s.scrollBar) {
            SetScrollPos(s.scrollBar, SB_CTL, Def(d::current_row), TRUE);
            EnableWindow(s.scrollBar, !disabled);
        }
        return;
    }
    // This sets the editor's text again from the owner's answer. A text typed but not yet handed
    // over through LeaveCell is replaced when the grid repaints.
    PlaceFormEditor();
    if (s.scrollBar) SetScrollPos(s.scrollBar, SB_CTL, Def(d::current_row), TRUE);
    if (s.scrollBar) EnableWindow(s.scrollBar, !disabled);
    if (s.editor) EnableWindow(s.editor, !disabled);
}

// The scroll bar moves the current cell, and the view follows it through GoToCell. Codes not
// listed, such as dragging the thumb, change nothing.
void OnFormScroll(int code) {
    if (Def(d::open_list) != 0) {
        // Taking the focus from the list makes it send LBN_KILLFOCUS, which closes it; the grid
        // then passes the focus on to its editor.
        SetFocus(FormWorking().grid);
        return;
    }
    int32_t row = Def(d::current_row);
    const int32_t page = std::max(1, Def(d::visible_rows));
    switch (code) {
    case SB_LINEUP: row -= 1; break;
    case SB_LINEDOWN:
    case SB_BOTTOM: row += 1; break;
    case SB_PAGEUP: row -= page; break;
    case SB_PAGEDOWN: row += page; break;
    case SB_TOP: row = 0; break;
    default: return;
    }
    // Paging stops at the ends: page down by 8 from row 3 of 10 gives 11 and is cut to 9. The
    // inner maximum keeps the upper bound from dropping below 0 when there are no rows.
    row = std::clamp(row, 0, std::max(0, LastRow()));
    if (ColumnByte(Def(d::current_column), col::skipped) == 1) return;
    // The dialog is asked first, so the owner does not receive the cell's text for a move that is
    // then forbidden.
    if (DialogForbidsMove(row, Def(d::current_column))) return;
    if (row != Def(d::current_row) && LeaveCell()) GoToCell(Def(d::current_column), row);
    if (FormWorking().button) InvalidateRect(FormWorking().button, nullptr, TRUE);
}

// A read-only grid has no current cell to leave: the new row becomes the first one shown.
void OnReadOnlyFormScroll(int code) {
    int32_t row = Def(d::current_row);
    const int32_t page = std::max(1, Def(d::visible_rows));
    switch (code) {
    case SB_LINEUP: row -= 1; break;
    case SB_LINEDOWN: row += 1; break;
    case SB_PAGEUP: row -= page; break;
    case SB_PAGEDOWN: row += page; break;
    case SB_TOP: row = 0; break;
    default: return;
    }
    row = std::clamp(row, 0, std::max(0, LastRow()));
    if (row == Def(d::current_row)) return;
    SetDef(d::current_row, row);
    SetDef(d::first_visible_row, row);
    if (FormWorking().scrollBar) SetScrollPos(FormWorking().scrollBar, SB_CTL, row, TRUE);
    InvalidateRect(FormWorking().grid, nullptr, TRUE);
}

// Frees what belongs to the window: the address tokens and the block. The definition, the columns
// and the rows are left to the dialog that supplied them. Window long 0 is cleared so that a later
// message finds no block.
void ReleaseFormBlock(HWND hwnd) {
    FormControlState& s = FormWorking();
    HGLOBAL block = static_cast<HGLOBAL>(static_cast<uintptr_t>(static_cast<uint32_t>(GetWindowLong(hwnd, 0))));
    if (auto* p = static_cast<uint8_t*>(GlobalLock(block))) {
        for (size_t offset : {form_block::columns, form_block::definition, form_block::rows}) {
            if (DWORD token = bytes::load_u32(p, offset)) ReleaseAddressToken(token);
        }
        GlobalUnlock(block);
    }
    GlobalFree(block);
    SetWindowLong(hwnd, 0, 0);
    // The handle is removed wherever the shared state remembers it, because Windows may give the
    // same value to a later window.
    if (s.current == hwnd) s.current = 0;
    if (s.grid == hwnd) s.grid = 0;
    if (s.listOpenedIn == hwnd) s.listOpenedIn = 0;
    if (s.choiceReleaseIn == hwnd) s.choiceReleaseIn = 0;
}

// Handles the release of the mouse button. A release first closes an open list, or is used up as
// the end of a choice; otherwise it selects a cell, if the dialog and the owner of the text agree.
void OnFormClick(int x, int y) {
    FormControlState& s = FormWorking();
    if (Def(d::open_list) != 0) {
        CloseFormCellList();
        if (s.listOpenedIn == s.grid) s.listOpenedIn = 0;
        return;
    }
    if (s.choiceReleaseIn == s.grid) {
        s.choiceReleaseIn = 0;
        return;
    }
    const int header = Def(d::header_height);
    if (y < header || Def(d::row_height) <= 0) return;
    int32_t column = -1;
    for (int32_t c = 0; c <= LastColumn(); ++c) {
        const int left = ColumnValue(c, col::left);
        // The right edge counts as part of the column. With columns at 1 and 51, the first one 50
        // wide, x = 51 falls in both, and the search stops at the first.
        if (x >= left && x <= left + ColumnValue(c, col::width)) {
            column = c;
            break;
        }
    }
    // With a header of 20 and rows of 20, y = 65 is visible row 45 / 20 = 2; if row 4 is the first
    // shown, that is row 6. The check above has already excluded a row height of 0 and points in
    // the header.
    const int32_t visibleRow = (y - header) / Def(d::row_height);
    const int32_t row = visibleRow + Def(d::first_visible_row);
    if (column < 0 || visibleRow >= Def(d::visible_rows) || row > LastRow()) return;
    if (ColumnByte(column, col::skipped) == 1) return;
    if (DialogForbidsMove(row, column)) return;
    // A click in the cell being edited does not ask the owner to take the text.
    if ((row != Def(d::current_row) || column != Def(d::current_column)) && !LeaveCell()) return;
    GoToCell(column, row);
    // The grid does not keep the focus: its WM_SETFOCUS hands it to the editor.
    SetFocus(s.grid);
}

// Window procedure of the cell editor: it adds the keys that move between cells, open the list and
// insert or delete rows. Messages it does not answer itself go on to the edit control's own
// procedure. Since the working state may belong to another grid, the editor's parent is loaded
// before a case touches the definition.
LRESULT FormEditSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    FormControlState& s = FormWorking();
    WNDPROC base = s.editorProc;
    HWND grid = GetParent(hwnd);
    switch (message) {
    case WM_KEYUP: {
        if (!LoadFormControlState(grid)) break;
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        switch (wParam) {
        case VK_RETURN: OpenFormCellList(); return 0;
        case VK_UP: MoveUp(); return 0;
        case VK_DOWN:
            if (shift) MoveDown();
            else OpenFormCellList();
            return 0;
        case VK_LEFT:
            if (shift) MoveSideways(MoveLeft);
            break;
        case VK_RIGHT:
            if (shift) MoveSideways(MoveRight);
            break;
        case VK_INSERT:
            if (shift && !s.focusOutside) InsertFormRow();
            break;
        case VK_DELETE:
            if (shift && !s.focusOutside) DeleteFormRow();
            break;
        default: break;
        }
        break;
    }
    case WM_IME_STARTCOMPOSITION: {
        s.composing = true;
        s.composed.clear();
        const int length = GetWindowTextLength(hwnd);
        // One byte more than the text, because GetWindowText also writes a terminating zero.
        s.composeText.assign(static_cast<size_t>(length) + 1, '\0');
        GetWindowText(hwnd, s.composeText.data(), length + 1);
        s.composeText.resize(strnlen(s.composeText.c_str(), static_cast<size_t>(length)));
        SendMessage(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&s.composeStart), reinterpret_cast<LPARAM>(&s.composeEnd));
        break;
    }
    case WM_IME_CHAR:
        if (s.composing) {
            // A double-byte character arrives as one value with its lead byte on top: 0x8140 is
            // added as 0x81, then 0x40. Returning without the base procedure keeps the edit
            // control from inserting the character as well.
            if (wParam > 0xFF) s.composed += static_cast<char>((wParam >> 8) & 0xFF);
            s.composed += static_cast<char>(wParam & 0xFF);
            return 0;
        }
        break;
    case WM_IME_ENDCOMPOSITION: {
        const bool wasComposing = s.composing;
        // Ended before the text is set, so that characters which follow are treated as ordinary
        // input again.
        s.composing = false;
        // The composed characters go in at the caret as one change of the cell; over a selection
        // they replace it, so that nothing composed is lost.
        if (wasComposing && !s.composed.empty()) {
            // The positions are limited to the text's length, since replacing beyond the end of a
            // string throws. With "abcdef", a selection from 2 to 4 and "XY" composed, the cell
            // becomes "abXYef" and the caret stands at 4.
            const size_t from = std::min<size_t>(std::min(s.composeStart, s.composeEnd), s.composeText.size());
            const size_t to = std::min<size_t>(std::max(s.composeStart, s.composeEnd), s.composeText.size());
            const size_t caret = from;
            std::string text = s.composeText;
            text.replace(from, to - from, s.composed);
            SetWindowText(hwnd, text.c_str());
            const auto end = static_cast<WPARAM>(caret + s.composed.size());
            SendMessage(hwnd, EM_SETSEL, end, static_cast<LPARAM>(end));
            // Hands the changed text to the owner at once. The answer is not used: even after a
            // refusal the caret stays in this cell.
            SendMessage(grid, kFormLeaveCellMessage, 0, 0);
        }
        s.composed.clear();
        break;
    }
    case WM_CHAR:
        if (s.composing) {
            // Plain characters that arrive during a composition are collected with it, in the
            // order in which they come.
            s.composed += static_cast<char>(wParam & 0xFF);
            return 0;
        }
        if (wParam == '\r') return 0;  // Enter opens the list on release
        break;
    case WM_LBUTTONDBLCLK:
        if (LoadFormControlState(grid)) OpenFormCellList();
        return 0;
    case WM_SETFOCUS:
        if (LoadFormControlState(grid)) {
            // Remembered after the focus has left, for CurrentFormControl; it is reset when that
            // grid is destroyed.
            s.current = grid;
            if (DefByte(d::keep_buttons) == 0) {
                s.focusOutside = false;
                EnableRowButtons(TRUE);
            }
        }
        break;
    case WM_KILLFOCUS:
        if (LoadFormControlState(grid)) {
            HWND to = static_cast<HWND>(wParam);
            // The insert and delete buttons count as inside. Otherwise pressing one would disable
            // it and set focusOutside, and its command would be ignored. Losing the focus to no
            // window of this thread counts as outside.
            const bool inside = to != 0 && (to == GetDlgItem(Dialog(), kFormInsertRowCommand) ||
                                            to == GetDlgItem(Dialog(), kFormDeleteRowCommand) || to == s.editor ||
                                            to == static_cast<HWND>(bytes::load_u32(s.definition, d::open_list)));
            if (!inside) {
                s.focusOutside = true;
                EnableRowButtons(FALSE);
            }
        }
        break;
    default: break;
    }
    return base ? CallWindowProc(base, hwnd, message, wParam, lParam) : DefWindowProc(hwnd, message, wParam, lParam);
}

// Needs the grid's size and row height in the definition, so the layout must be worked out first.
// The editor starts at a token size; PlaceFormEditor gives it its real place.
void CreateFormChildren(HWND grid) {
    FormControlState& s = FormWorking();
    CreateFormScrollBar(grid);
    s.editor = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 0, 0, 10,
                            Def(d::row_height), grid, static_cast<HMENU>(static_cast<uintptr_t>(kFormEditorId)), 0,
                            nullptr);
    if (s.editor) {
        // SetWindowLongPtr returns the procedure it replaces, and the subclass procedure needs it
        // for the messages it passes on.
        s.editorProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(s.editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FormEditSubclassProc)));
    }
    // The button class belongs to the program's frame; without it a list opens by keys only.
    s.button = CreateWindow("BitMapPuttonClass", "&V", WS_CHILD, 0, 0, kScrollBarWidth, Def(d::row_height), grid,
                            static_cast<HMENU>(static_cast<uintptr_t>(kFormButtonId)), 0, nullptr);
    SetDef(d::editor, static_cast<int32_t>(s.editor));
}

// A heading is shown whole: a column narrower than its caption (with the caption's 2-pixel inset on
// either side and the column's line) is widened, and the columns with room to spare give the pixels,
// the one with the most room first. Without room enough the captions stay as wide as they can.
void FitColumnsToCaptions(HWND grid, std::vector<int>& widths) {
    const int columnCount = static_cast<int>(widths.size());
    std::vector<int> needed(widths.size(), 0);
    HDC dc = GetDC(grid);
    HGDIOBJ old = SelectObject(dc, DialogFont());
    for (int c = 0; c < columnCount; ++c) {
        const char* caption = reinterpret_cast<const char*>(Column(c) + col::caption);
        const int length = static_cast<int>(strnlen(caption, col::text_limit - col::caption));
        if (length == 0) continue;
        SIZE extent{};
        GetTextExtentPoint32(dc, caption, length, &extent);
        needed[static_cast<size_t>(c)] = extent.cx + 5;
    }
    SelectObject(dc, old);
    ReleaseDC(grid, dc);
    for (int c = 0; c < columnCount; ++c) {
        int& w = widths[static_cast<size_t>(c)];
        while (w < needed[static_cast<size_t>(c)]) {
            int giver = -1, room = 0;
            for (int o = 0; o < columnCount; ++o) {
                // A column gives only what it has beyond its own caption, and keeps at least 1
                // pixel. Widths 30, 100 and 60 with needs of 50, 40 and 45 become 50, 80 and 60:
                // the second column has the most room, 60, and gives 20. The sum does not change.
                const int spare = widths[static_cast<size_t>(o)] - std::max(needed[static_cast<size_t>(o)], 1);
                if (o != c && spare > room) {
                    giver = o;
                    room = spare;
                }
            }
            // When no other column has pixels to spare the search stops; this also ends the loop
            // for captions that cannot fit.
            if (giver < 0) break;
            const int take = std::min(room, needed[static_cast<size_t>(c)] - w);
            widths[static_cast<size_t>(giver)] -= take;
            w += take;
        }
    }
}

}  // namespace

// Gives a created grid its definition, rows and columns, and works out its geometry. Until this
// has run, the grid paints and answers nothing. The three addresses are kept, not copied, so the
// memory must outlive the grid. It may be called again for the same grid: existing child windows
// are reused, and the cursor returns to the first cell.
void InitFormControlLayout(HWND grid, uint8_t* definition, uint8_t* rows, uint8_t* columns, int32_t rowSize) {
    if (!grid || !definition || !columns) return;
    FormControlState& s = FormWorking();
    s.readOnly = false;
    // The result is ignored on purpose: on the first call the block holds no addresses yet and the
    // load returns false, though it still finds out whether the grid is read-only. The addresses
    // are set just below.
    LoadFormControlState(grid);
    s.grid = grid;
    s.definition = definition;
    s.columns = columns;
    s.rows = rows;
    // A row size of 0 keeps the size stored by an earlier layout.
    if (rowSize != 0) s.rowSize = rowSize;
    SetDef(d::grid, static_cast<int32_t>(grid));
    HWND dialog = GetParent(grid);
    RECT reference{};
    if (HWND edit = GetDlgItem(dialog, kReferenceEditId)) {
        GetWindowRect(edit, &reference);
        MapScreenRectToClient(dialog, &reference);
    }
    int rowHeight = reference.bottom - reference.top;
    RECT place{};
    GetWindowRect(grid, &place);
    MapScreenRectToClient(dialog, &place);
    int height = place.bottom - place.top;
    const int width = place.right - place.left;
    // A grid with few rows is made shorter: 5 rows of 20 need 7 * 20 = 140, so a grid 200 high
    // shrinks to 140. With a header of 20, the visible rows below come to (140 - 1 - 20) / 20 = 5.
    if (Def(d::row_count) != 0 && (Def(d::row_count) + 2) * rowHeight < height) {
        height = (Def(d::row_count) + 2) * rowHeight;
        MoveWindow(grid, place.left, place.top, width, height, TRUE);
    }
    if (Def(d::row_count) == 0) SetDef(d::row_count, kDefaultRowCount);
    if (Def(d::column_count) == 0) SetDef(d::column_count, 1);
    SetDef(d::left, place.left);
    SetDef(d::top, place.top);
    SetDef(d::width, width);
    SetDef(d::height_less_one, height - 1);
    if (rowHeight <= 0) rowHeight = kDefaultRowHeight;
    SetDef(d::header_height, DefByte(d::has_header) ? rowHeight : 0);
    SetDef(d::row_height, rowHeight);
    SetDef(d::visible_rows, (height - 1 - Def(d::header_height)) / rowHeight);

    const int columnCount = Def(d::column_count);
    int32_t sum = 0;
    int widest = 0;
    for (int c = 0; c < columnCount; ++c) {
        sum += ColumnValue(c, col::relative_width);
        if (ColumnValue(c, col::relative_width) > ColumnValue(widest, col::relative_width)) widest = c;
    }
    // Relative widths share the grid's width less the scroll bar: 1, 2 and 3 in a grid 320 wide
    // give a factor of 50 and columns of 50, 100 and 150. If the relative widths add up to 0, the
    // factor is 0 and the remainder gives the whole width to the first column.
    const float factor = sum > 0 ? static_cast<float>(width - kScrollBarWidth) / static_cast<float>(sum) : 0.0f;
    const int remainder = width - kScrollBarWidth - static_cast<int>(static_cast<float>(sum) * factor);
    std::vector<int> widths(static_cast<size_t>(std::max(0, columnCount)));
    for (int c = 0; c < columnCount; ++c) {
        widths[static_cast<size_t>(c)] = static_cast<int>(factor * static_cast<float>(ColumnValue(c, col::relative_width)));
        if (c == widest) widths[static_cast<size_t>(c)] += remainder;
    }
    if (Def(d::header_height) > 0) FitColumnsToCaptions(grid, widths);
    // Columns lie side by side from pixel 1, inside the frame: widths of 50, 100 and 150 start at
    // 1, 51 and 151.
    int left = 1;
    for (int c = 0; c < columnCount; ++c) {
        bytes::store_i32(Column(c), col::width, widths[static_cast<size_t>(c)]);
        bytes::store_i32(Column(c), col::left, left);
        left += widths[static_cast<size_t>(c)];
    }

    // A block already in the definition is kept. A new one has room for the visible rows, with one
    // slot per row beyond the columns, as the painting expects.
    if (Def(d::cell_texts) == 0) {
        const size_t bytesNeeded = static_cast<size_t>(std::max(1, Def(d::visible_rows))) *
                                   static_cast<size_t>(columnCount + 1) * kFormCellTextBytes;
        SetDef(d::cell_texts, static_cast<int32_t>(GlobalAlloc(GHND, bytesNeeded)));
    }
    // The previous control is cleared as well, so a dialog that wants Up or Shift+Left to leave
    // the grid has to set it after this call.
    SetDef(d::previous_control, 0);
    SetDef(d::first_visible_row, 0);
    SetDef(d::current_row, 0);
    SetDef(d::current_column, 0);
    // A grid disabled beforehand stays disabled; any other value becomes a plain 0.
    if (DefByte(d::disabled) != 1) bytes::store_u8(definition, d::disabled, 0);
    // Children are made on the first layout only. Later calls load the editor from the block, and
    // a read-only grid gets its scroll bar when it is painted.
    if (!s.editor && !s.readOnly) CreateFormChildren(grid);
    SetDef(d::editor, static_cast<int32_t>(s.editor));
    StoreFormBlock(grid);
}

// Window procedure of the editable grid. Its own block is made in WM_CREATE and freed in
// WM_DESTROY. Between the two, messages that work on cells load the grid's state first and do
// nothing while it has no layout.
LRESULT FormWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    FormControlState& s = FormWorking();
    switch (message) {
    case WM_CREATE: {
        // GHND fills the block with zeros, which LoadFormControlState reads as a grid without a
        // layout.
        HGLOBAL block = GlobalAlloc(GHND, form_block::size);
        SetWindowLong(hwnd, 0, static_cast<LONG>(block));
        return 0;
    }
    case WM_DESTROY: ReleaseFormBlock(hwnd); return 0;
    case WM_SETFOCUS:
        if (LoadFormControlState(hwnd) && s.editor) SetFocus(s.editor);
        return 0;
    case WM_PAINT: PaintFormControl(hwnd); return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORBTN: return 0;  // the system's colours
    case WM_VKEYTOITEM:
        if (LOWORD(wParam) == VK_RETURN && LoadFormControlState(hwnd)) {
            ChooseFormListEntry(false);
            // -2 tells the list box that the key has been dealt with and that it should do nothing
            // more; -1, below, asks for its default action. The list has already been closed by
            // the choice here.
            return -2;
        }
        return -1;
    case WM_COMMAND: {
        if (!LoadFormControlState(hwnd)) return 0;
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (id == kFormListId) {
            if (code == LBN_SELCHANGE || code == LBN_DBLCLK) ChooseFormListEntry(true);
            else if (code == LBN_KILLFOCUS) CloseFormCellList();
        } else if (id == kFormButtonId) {
            // When the press took the focus from the list, the list has closed already. The mark
            // shows that this press was meant to close it; without the mark it would open the list
            // again.
            if (s.listOpenedIn == hwnd) s.listOpenedIn = 0;
            else OpenFormCellList();
        } else if (!s.focusOutside) {
            if (id == kFormInsertRowCommand) InsertFormRow();
            else if (id == kFormDeleteRowCommand) DeleteFormRow();
            else if (id == kFormClearRowsCommand) ClearFormRows();
        }
        return 0;
    }
    case WM_VSCROLL:
        if (LoadFormControlState(hwnd)) OnFormScroll(LOWORD(wParam));
        return 0;
    case WM_LBUTTONDOWN:
        // A press that starts on the grid begins a click of its own: the release of the choosing
        // press is not coming here any more.
        if (s.choiceReleaseIn == hwnd) s.choiceReleaseIn = 0;
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_LBUTTONUP:
        if (LoadFormControlState(hwnd)) {
            // The signed casts keep coordinates left of or above the grid negative instead of
            // turning them into large positive ones.
            OnFormClick(static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
        }
        return 0;
    case kFormLeaveCellMessage:
        if (!LoadFormControlState(hwnd)) return 0;
        // 0 means that the text was accepted, 1 that the owner refused it and the cell should keep
        // the focus. A grid without a layout also answers 0.
        return LeaveCell() ? 0 : 1;
    case kFormFirstCellMessage:
        if (LoadFormControlState(hwnd)) GoToCell(0, 0);
        return 0;
    case kFormRepaintMessage:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// Window procedure of the read-only grid. It shares painting, loading and release with the
// editable one, and its smaller block is what makes the shared code treat it as read-only. It
// answers no mouse or key messages of its own; the view moves by the scroll bar.
LRESULT SFormWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        HGLOBAL block = GlobalAlloc(GHND, read_only_block::size);
        SetWindowLong(hwnd, 0, static_cast<LONG>(block));
        return 0;
    }
    case WM_DESTROY: ReleaseFormBlock(hwnd); return 0;
    case WM_PAINT: PaintFormControl(hwnd); return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORBTN: return 0;
    case WM_VSCROLL:
        if (LoadFormControlState(hwnd)) OnReadOnlyFormScroll(LOWORD(wParam));
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

HWND CurrentFormControl() { return FormWorking().current; }

// Forgets the remembered handles and any composition in progress; windows and their blocks are not
// destroyed.
void ResetFormControlForTests() { FormWorking() = FormControlState{}; }
