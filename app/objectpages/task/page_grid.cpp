// The form grids of the object pages: the blocks the control reads, the pick lists, and the one cell
// routine, list filler and list chooser that serve every grid in use by finding it by its window.
#include "app/objectpages/task/page_grid.h"

#include "app/base/form_control.h"
#include "app/base/message_boxes.h"
#include "app/store/padded_texts.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace page_grid_impl {

namespace pgd = form_definition;
namespace pgc = form_column;

// The list borrows its pointers and owns no grid. A PageGrid must therefore stay at its address
// from BindPageGrid until ReleasePageGrid takes it out again.
struct PageGridsInUse {
    std::vector<PageGrid*> grids;
};
PageGridsInUse& GridsInUse() {
    static PageGridsInUse state;
    return state;
}
// A test reset only empties the list. The blocks, tokens and window handles inside the grids are
// left as they are.
const win32::ResetRegistration kResetPageGrids([] { GridsInUse() = PageGridsInUse{}; });

int32_t DefinitionValue(const PageGrid& g, size_t offset) { return bytes::load_i32(g.definition, offset); }
// The column number is not checked here, so callers keep it within 0 to kPageGridColumns - 1.
uint8_t* ColumnOf(PageGrid& g, int32_t c) { return g.columns + static_cast<size_t>(c) * pgc::size; }

// Matches on the window handle kept in the grid's definition block. ReleasePageGrid stores 0
// there, and a window of 0 never matches, so a released grid cannot answer by accident.
PageGrid* GridOfWindow(HWND window) {
    for (PageGrid* g : GridsInUse().grids) {
        if (window != 0 && static_cast<HWND>(bytes::load_u32(g->definition, pgd::grid)) == window) return g;
    }
    return nullptr;
}
// The grid whose drop-down list is open: only one list is open at a time.
PageGrid* GridWithOpenList() {
    for (PageGrid* g : GridsInUse().grids) {
        if (DefinitionValue(*g, pgd::open_list) != 0) return g;
    }
    return nullptr;
}

// Rows outside 0 to rowCount - 1 give an empty text, so a page's text routine is only asked for
// rows that exist. The column is passed on unchecked.
std::string CellTextOf(const PageGrid& g, int32_t row, int32_t column) {
    if (!g.text || row < 0 || row >= g.rowCount) return "";
    return g.text(row, column);
}

// Falls back to the painted text when the page has no separate editor text. A row out of range
// takes the same way and ends as an empty text.
std::string EditorTextOf(const PageGrid& g, int32_t row, int32_t column) {
    if (!g.editText || row < 0 || row >= g.rowCount) return CellTextOf(g, row, column);
    return g.editText(row, column);
}

// Copies the texts of the visible rows into the global block whose handle stands in the
// definition. Without a block the lock fails and nothing is written.
void StoreVisibleTexts(const PageGrid& g) {
    HGLOBAL block = static_cast<HGLOBAL>(DefinitionValue(g, pgd::cell_texts));
    auto* texts = static_cast<uint8_t*>(GlobalLock(block));
    if (!texts) return;
    const size_t room = GlobalSize(block);
    const int32_t columns = DefinitionValue(g, pgd::column_count);
    const int32_t first = DefinitionValue(g, pgd::first_visible_row);
    // The control reads one cell more than it has columns in each row.
    const size_t stride = static_cast<size_t>(columns + 1) * kFormCellTextBytes;
    // With three columns the stride is four cells, so column 1 of the third visible row lies in
    // cell 2 * 4 + 1 = 9. The cell after the last column is skipped, not written.
    for (int32_t r = 0; r < DefinitionValue(g, pgd::visible_rows); ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            const size_t at = static_cast<size_t>(r) * stride + static_cast<size_t>(c) * kFormCellTextBytes;
            // A cell must fit into the block as a whole. The break leaves only the current row,
            // but offsets grow from row to row, so the later rows fail the same test.
            if (at + kFormCellTextBytes > room) break;
            bytes::store_text(texts, at, kFormCellTextBytes, CellTextOf(g, first + r, c));
        }
    }
    GlobalUnlock(block);
}

// Hands the editor's text to the page's leave routine and turns its code into the control's
// answer: 0 lets the cell go, 1 keeps it. A page without the routine accepts everything.
int LeaveGridCell(const PageGrid& g, HWND grid) {
    if (!g.leave) return 0;
    char typed[kFormCellTextBytes + 1] = {};
    GetWindowTextA(static_cast<HWND>(DefinitionValue(g, pgd::editor)), typed, kFormCellTextBytes);
    const int32_t code = g.leave(DefinitionValue(g, pgd::current_row), DefinitionValue(g, pgd::current_column), typed);
    // The message belongs to the dialog, which is the parent of the page that holds the grid. Code
    // 1111 still refuses, but shows nothing.
    if (code != 0 && code != 1111) ShowCatalogError(GetParent(GetParent(grid)), code, 0);
    return code != 0 ? 1 : 0;
}

// The single routine behind every grid's requests: the window tells which PageGrid is meant, and
// the definition block tells the current cell. A window that belongs to no grid in use gets 0.
int PageGridCellRoutine(HWND grid, int32_t request, int32_t argument, char* text) {
    PageGrid* g = GridOfWindow(grid);
    if (!g) return 0;
    switch (request) {
    case form_request::LeaveCell: return LeaveGridCell(*g, grid);
    case form_request::ClearRow:
        if (argument < 0 || argument >= g->rowCount) return 0;
        // The page's own clear routine takes precedence, since a row may need more than zero
        // bytes. Otherwise the record is zeroed in place, at argument * rowBytes.
        if (g->clear) g->clear(argument);
        else if (g->rows) std::memset(g->rows + static_cast<size_t>(argument) * g->rowBytes, 0, static_cast<size_t>(g->rowBytes));
        return 0;
    case form_request::VisibleTexts: StoreVisibleTexts(*g); return 0;
    // The hook is told of the deletion but cannot stop it, because the answer is 0 either way. It
    // runs first so that the page's own lists can move along with the rows.
    case form_request::MayDelete:
        if (g->beforeDelete) g->beforeDelete(DefinitionValue(*g, pgd::current_row));
        return 0;
    case form_request::MayInsert:
        if (g->beforeInsert) g->beforeInsert(DefinitionValue(*g, pgd::current_row));
        return 0;
    // This is the text for the cell editor, so EditorTextOf is used and not the shortened or
    // formatted text that is painted.
    case form_request::CellText:
        if (text)
            bytes::store_text(reinterpret_cast<uint8_t*>(text), 0, kFormCellTextBytes,
                              EditorTextOf(*g, DefinitionValue(*g, pgd::current_row), DefinitionValue(*g, pgd::current_column)));
        return 0;
    default: return 0;
    }
}

// Fills the drop-down list that is open at the moment. The routine gets no arguments, so the grid
// is found by its open_list handle and the column by its current cell.
void FillOpenGridList() {
    PageGrid* g = GridWithOpenList();
    if (!g) return;
    HWND list = static_cast<HWND>(DefinitionValue(*g, pgd::open_list));
    const int32_t column = DefinitionValue(*g, pgd::current_column);
    if (column < 0 || column >= kPageGridColumns) return;
    for (const PageGridEntry& entry : g->lists[column]) {
        // A sorted list box may insert the name anywhere, so the key is attached at the index that
        // LB_ADDSTRING returns. A negative result means that the entry was not added.
        const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.name.c_str()));
        if (at >= 0) SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), entry.key);
    }
}

void ChooseInOpenGridList(int32_t index) {
    PageGrid* g = GridWithOpenList();
    if (!g || index < 0 || !g->pick) return;
    HWND list = static_cast<HWND>(DefinitionValue(*g, pgd::open_list));
    // The key comes from the item data and not from the position in g->lists, because a sorted
    // list shows its entries in another order than the vector.
    const auto key = static_cast<int32_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    const int32_t row = DefinitionValue(*g, pgd::current_row);
    if (row >= 0 && row < g->rowCount) g->pick(row, DefinitionValue(*g, pgd::current_column), key);
}

// Makes the 32-bit tokens that stand for the three routines in the control's blocks: cell routine,
// list filler and list chooser. Each is made once and kept until ReleasePageGrid.
void EnsureTokens(PageGrid& g) {
    if (g.tokens[0] == 0) g.tokens[0] = MakeAddressToken(reinterpret_cast<const void*>(&PageGridCellRoutine));
    if (g.tokens[1] == 0) g.tokens[1] = MakeAddressToken(reinterpret_cast<const void*>(&FillOpenGridList));
    if (g.tokens[2] == 0) g.tokens[2] = MakeAddressToken(reinterpret_cast<const void*>(&ChooseInOpenGridList));
}

// The sizes are compared first, so std::equal cannot run past the end of b. The casts to unsigned
// char keep characters above 127 valid arguments for tolower.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace page_grid_impl

void DefinePageGridColumns(PageGrid& g, const PageGridColumn* columns, int32_t count) {
    using namespace page_grid_impl;
    EnsureTokens(g);
    // At least one column is always defined, so `columns` must hold one entry even for a count of
    // 0. A count of 8 is cut to 6, the room in the column block.
    count = std::clamp(count, 1, kPageGridColumns);
    bytes::store_i32(g.definition, pgd::column_count, count);
    bytes::store_i32(g.definition, pgd::row_count, g.rowCount);
    bytes::store_u32(g.definition, pgd::cell_routine, g.tokens[0]);
    g.definition[pgd::has_header] = g.hasHeader ? 1 : 0;
    g.definition[pgd::ask_before_move] = g.askBeforeMove ? 1 : 0;
    g.definition[pgd::ask_before_delete] = g.beforeDelete ? 1 : 0;
    g.definition[pgd::ask_before_insert] = g.beforeInsert ? 1 : 0;
    for (int32_t c = 0; c < count; ++c) {
        uint8_t* column = ColumnOf(g, c);
        // Clearing the block also wipes the list routines that SetPageGridList stored. They are
        // put back below for every column marked in `listed`, so the two calls may come in either
        // order.
        std::memset(column, 0, pgc::size);
        bytes::store_text(column, pgc::caption, static_cast<int32_t>(pgc::text_limit - pgc::caption), columns[c].caption);
        bytes::store_i32(column, pgc::text_limit, columns[c].limit);
        bytes::store_i32(column, pgc::relative_width, columns[c].weight);
        bytes::store_i32(column, pgc::list_width, columns[c].listWidth);
        column[pgc::skipped] = columns[c].skipped ? 1 : 0;
        column[pgc::read_only] = columns[c].readOnly ? 1 : 0;
        column[pgc::sorted_list] = columns[c].sortedList ? 1 : 0;
        if (g.listed[c]) {
            bytes::store_u32(column, pgc::fill_routine, g.tokens[1]);
            bytes::store_u32(column, pgc::choice_routine, g.tokens[2]);
        }
    }
}

// Replaces the column's entries and stores the list routines at once, so a grid already defined
// needs no new definition. `listed` lets a later DefinePageGridColumns restore them.
void SetPageGridList(PageGrid& g, int32_t column, std::vector<PageGridEntry> entries) {
    using namespace page_grid_impl;
    if (column < 0 || column >= kPageGridColumns) return;
    EnsureTokens(g);
    g.lists[column] = std::move(entries);
    g.listed[column] = true;
    bytes::store_u32(ColumnOf(g, column), pgc::fill_routine, g.tokens[1]);
    bytes::store_u32(ColumnOf(g, column), pgc::choice_routine, g.tokens[2]);
}

// Joins the grid to its control on the page. It can be called again for a bound grid, for instance
// after its columns changed. When the page lacks the control, nothing is touched.
void BindPageGrid(PageGrid& g, HWND page, bool keepCell) {
    using namespace page_grid_impl;
    HWND window = GetDlgItem(page, g.control);
    if (!window) return;
    auto& used = GridsInUse().grids;
    // The grid joins the list before the layout call, so that PageGridCellRoutine can find it once
    // the control asks. The search keeps a second binding from entering it twice.
    if (std::find(used.begin(), used.end(), &g) == used.end()) used.push_back(&g);
    // Taken before the layout call, so that the keepCell branch below can put the former cell
    // back.
    const int32_t row = DefinitionValue(g, pgd::current_row), column = DefinitionValue(g, pgd::current_column);
    // The cell text block is sized by the column count, which may have changed.
    if (HGLOBAL texts = static_cast<HGLOBAL>(DefinitionValue(g, pgd::cell_texts))) GlobalFree(texts);
    // The freed handle must not stay in the definition, since ReleasePageGrid and the next binding
    // free whatever stands there.
    bytes::store_i32(g.definition, pgd::cell_texts, 0);
    bytes::store_i32(g.definition, pgd::row_count, g.rowCount);
    InitFormControlLayout(window, g.definition, g.rows, g.columns, g.rowBytes);
    if (!keepCell) {
        RepaintPageGrid(g);
        return;
    }
    const int32_t columns = DefinitionValue(g, pgd::column_count);
    const int32_t visible = std::max(1, DefinitionValue(g, pgd::visible_rows));
    // Clamping needs rowCount and the column count to be at least 1. A former row 250 in a grid of
    // 200 rows becomes row 199.
    bytes::store_i32(g.definition, pgd::current_row, std::clamp(row, 0, g.rowCount - 1));
    bytes::store_i32(g.definition, pgd::current_column, std::clamp(column, 0, columns - 1));
    // Scrolls so that the kept row is the last visible one if it lies far enough down: row 25 with
    // 10 visible rows gives 25 - 10 + 1 = 16, so rows 16 to 25 show. Row 4 gives a negative number
    // and so 0.
    bytes::store_i32(g.definition, pgd::first_visible_row, std::max(0, std::clamp(row, 0, g.rowCount - 1) - visible + 1));
    RepaintPageGrid(g);
}

// The tokens are given back here while the definition and column blocks still hold their old
// values. A released grid needs DefinePageGridColumns again before it is bound anew. Releasing it
// twice does no harm, as handles and tokens are zeroed.
void ReleasePageGrid(PageGrid& g) {
    using namespace page_grid_impl;
    auto& used = GridsInUse().grids;
    used.erase(std::remove(used.begin(), used.end(), &g), used.end());
    if (HGLOBAL texts = static_cast<HGLOBAL>(DefinitionValue(g, pgd::cell_texts))) GlobalFree(texts);
    bytes::store_i32(g.definition, pgd::cell_texts, 0);
    bytes::store_i32(g.definition, pgd::grid, 0);
    for (uint32_t& token : g.tokens) {
        if (token) ReleaseAddressToken(token);
        token = 0;
    }
}

const PageGrid* FindPageGrid(HWND window) { return page_grid_impl::GridOfWindow(window); }

HWND PageGridWindow(const PageGrid& g) { return static_cast<HWND>(bytes::load_u32(g.definition, form_definition::grid)); }
int32_t PageGridCurrentRow(const PageGrid& g) { return bytes::load_i32(g.definition, form_definition::current_row); }
int32_t PageGridCurrentColumn(const PageGrid& g) { return bytes::load_i32(g.definition, form_definition::current_column); }

void RepaintPageGrid(const PageGrid& g) {
    using namespace page_grid_impl;
    HWND window = PageGridWindow(g);
    if (!window) return;
    InvalidateRect(window, nullptr, TRUE);
    // The editor shows the current cell as the rows now hold it, so that leaving the cell does not
    // read back a text of rows no longer shown.
    HWND editor = static_cast<HWND>(DefinitionValue(g, pgd::editor));
    // While a drop-down list is open the editor's text is left alone.
    if (editor && DefinitionValue(g, pgd::open_list) == 0)
        SetWindowTextA(editor, EditorTextOf(g, DefinitionValue(g, pgd::current_row), DefinitionValue(g, pgd::current_column)).c_str());
}

// A grid without a window has no edit to end and counts as accepted. Otherwise the control's
// answer of 0 means that the cell was left.
bool EndPageGridEdit(const PageGrid& g) {
    HWND window = PageGridWindow(g);
    return !window || SendMessageA(window, kFormLeaveCellMessage, 0, 0) == 0;
}

// The first match in list order wins. `key` is written only on success, so a caller's preset value
// survives a name that is not found.
bool FindPageGridEntry(const PageGrid& g, int32_t column, const std::string& typed, int32_t* key) {
    using namespace page_grid_impl;
    if (column < 0 || column >= kPageGridColumns) return false;
    const std::string wanted = TrimmedText(typed);
    for (const PageGridEntry& entry : g.lists[column]) {
        if (SameNameIgnoringCase(TrimmedText(entry.name), wanted)) {
            *key = entry.key;
            return true;
        }
    }
    return false;
}

std::string PageGridEntryName(const PageGrid& g, int32_t column, int32_t key) {
    if (column < 0 || column >= kPageGridColumns) return "";
    for (const PageGridEntry& entry : g.lists[column]) {
        if (entry.key == key) return entry.name;
    }
    return "";
}

// The parameter is the handle of a global block with the row in its first four bytes and the
// column in the next four. Both stay -1 if the block cannot be locked. The block is not freed
// here.
void PageGridMoveTarget(WPARAM cell, int32_t* row, int32_t* column) {
    *row = *column = -1;
    HGLOBAL block = static_cast<HGLOBAL>(cell);
    if (const auto* p = static_cast<const uint8_t*>(GlobalLock(block))) {
        *row = bytes::load_i32(p, 0);
        *column = bytes::load_i32(p, 4);
        GlobalUnlock(block);
    }
}

void EnsurePageGridClass() {
    HINSTANCE instance = GetModuleHandle(nullptr);
    WNDCLASS existing{};
    // A class that is already registered under this name is kept, so calling this more than once
    // changes nothing.
    if (GetClassInfo(instance, "FormClass", &existing)) return;
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = FormWndProc;
    wc.cbWndExtra = 4;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "FormClass";
    RegisterClass(&wc);
}

void ForwardToPageGrid(HWND page, const PageGrid& first, int command) {
    // The control with the last focus may sit on another page, so it is taken only if its parent
    // is this page.
    HWND grid = CurrentFormControl();
    if (!grid || GetParent(grid) != page) grid = PageGridWindow(first);
    if (grid) SendMessageA(grid, WM_COMMAND, static_cast<WPARAM>(command), 0);
}
