// A form grid ("FormClass") on an object page: the definition and column blocks the control reads
// in place, the pick lists of its columns, and the page's answers to the control's requests. The
// control calls back without context, so the grids in use are kept in a list and found by their
// window; a page gives its answers as plain routines.
#pragma once

#include "platform/win32/types.h"
#include "shared/hostclient/form_control_layout.h"

#include <cstdint>
#include <string>
#include <vector>

struct PageGridEntry {
    int32_t key = 0;
    std::string name;
};

struct PageGridColumn {
    const char* caption = "";
    int32_t limit = 36, weight = 10;
    bool readOnly = false;
    bool sortedList = false;
    int32_t listWidth = 0;  // average characters; 0 the column's width
    bool skipped = false;   // moves pass over it
};

constexpr int32_t kPageGridColumns = 6;

struct PageGrid {
    int control = 0;
    int32_t rowCount = 200;
    int32_t rowBytes = 0;
    uint8_t* rows = nullptr;
    bool askBeforeMove = false;
    bool hasHeader = true;
    uint8_t definition[form_definition::size] = {};
    uint8_t columns[kPageGridColumns * form_column::size] = {};
    std::vector<PageGridEntry> lists[kPageGridColumns] = {};
    bool listed[kPageGridColumns] = {};
    // The page's answers: a cell's text; the typed text of the cell being left (0 accepts, else the
    // catalogue number shown, or 1111 refusing without one); a row the control empties; an entry
    // picked from a column's list.
    std::string (*text)(int32_t row, int32_t column) = nullptr;
    int32_t (*leave)(int32_t row, int32_t column, const std::string& typed) = nullptr;
    void (*clear)(int32_t row) = nullptr;
    void (*pick)(int32_t row, int32_t column, int32_t key) = nullptr;
    // Set when the page's own lists follow the control's rows: called with the current row before
    // the control deletes it or inserts a row there.
    void (*beforeDelete)(int32_t row) = nullptr;
    void (*beforeInsert)(int32_t row) = nullptr;
    // Set when the cell editor takes another text than the painted cell (a cell shows a shortened
    // or formatted value): the text the editor starts with.
    std::string (*editText)(int32_t row, int32_t column) = nullptr;
    uint32_t tokens[3] = {};
};

// Captions, widths and kinds of the first `count` columns; lists already set stay.
void DefinePageGridColumns(PageGrid& g, const PageGridColumn* columns, int32_t count);
// The entries a column offers (its drop-down button shows from now on).
void SetPageGridList(PageGrid& g, int32_t column, std::vector<PageGridEntry> entries);
// Lays the grid out on the page and answers its requests from now on; `keepCell` keeps the
// current cell (after a list or the columns changed).
void BindPageGrid(PageGrid& g, HWND page, bool keepCell);
// Frees what the control allocated and forgets the grid.
void ReleasePageGrid(PageGrid& g);
HWND PageGridWindow(const PageGrid& g);
// The grid in use on the window; nullptr when none.
const PageGrid* FindPageGrid(HWND window);
int32_t PageGridCurrentRow(const PageGrid& g);
int32_t PageGridCurrentColumn(const PageGrid& g);
void RepaintPageGrid(const PageGrid& g);
// Asks the control to end its cell edit: false when the cell refused.
bool EndPageGridEdit(const PageGrid& g);
// The key of the column's entry named by the typed text (trimmed, case ignored); false when none.
bool FindPageGridEntry(const PageGrid& g, int32_t column, const std::string& typed, int32_t* key);
// The name of the column's entry with the key ("" when none).
std::string PageGridEntryName(const PageGrid& g, int32_t column, int32_t key);
// The cell the control asks to move to with message 1579 (wParam).
void PageGridMoveTarget(WPARAM cell, int32_t* row, int32_t* column);
// Registers the grid's window class when the program's frame has not (pages made without it).
void EnsurePageGridClass();
// Passes Enter, Insert row and Delete row to the page's grid that last had the focus (else `first`).
void ForwardToPageGrid(HWND page, const PageGrid& first, int command);
