// The skills grid shared by the roles sheet, the task sheet's Skills page and the employee sheet's
// Details page: its blocks, the cell routine's answers, the drop list of items and the checks of its
// rows. It relies on the host's form control layout and on the host's tables for the items' names.
#include "libs/objectfields/skills_grid.h"

#include "libs/objectfields/list_dialog_frame.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/form_control_layout.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Three descriptors are allocated and a three-entry table is filled even when `columnCount` is 1
// or 2, so indexing the table by the item, level or extra column stays inside it.
constexpr int32_t kSkillsGridColumns = 3;
// One drop list entry: a 4-byte key followed by 36 bytes of name, so entry 3 starts at byte 120.
constexpr size_t kSkillsGridItemBytes = 40;
constexpr size_t kSkillsGridColumnItemList = 52, kSkillsGridColumnItemCount = 56;
constexpr int32_t kSkillsGridLevelLimit = 1000, kSkillsGridBadLevel = 701;

HWND SkillsGridMessageOwner(const SkillsGrid& g, HWND grid) {
    HWND sheet = g.sheet ? g.sheet() : 0;
    return sheet ? sheet : GetParent(grid);
}

// Works a cell's text out from the row's keys on each request; no text is kept in the row. The
// item column is tested first because it may be 0 or 1, then the extra column 2, and what remains
// is the level column. A row outside the grid gives an empty text.
std::string SkillsGridCellText(const SkillsGrid& g, int32_t r, int32_t column) {
    if (r < 0 || r >= g.capacity || !g.rows.bytes) return "";
    const uint8_t* row = g.row(r);
    const int32_t item = bytes::load_i32(row, skills_grid_row::skill);
    if (column == g.itemColumn) return SkillsGridItemName(g, item);
    if (column == 2) return item != 0 && g.extraText ? g.extraText(item) : "";
    // A drop-list level passes through `levelText` even when it is 0, whereas a typed level of 0
    // is shown as an empty cell.
    if (g.levelText) return item != 0 || g.levelWithoutItem ? g.levelText(bytes::load_i32(row, skills_grid_row::level)) : "";
    int32_t level = bytes::load_i32(row, skills_grid_row::level);
    if (level == 0) return "";
    char text[128] = {};
    LibraryHost().RequestFormatTypedValue(1, &level, text, 0);
    return text;
}

// The typed level of the current cell: a whole number of at most 6 characters up to 1000.
int AcceptSkillsGridLevel(const SkillsGrid& g, HWND grid) {
    // `1 - itemColumn` is the level column: 1 when the items stand in column 0, and 0 when they
    // stand in column 1. Leaving another cell, or a level chosen from a drop list, leaves nothing
    // to parse, so 0 lets the control go on.
    if (g.get(form_definition::current_column) != 1 - g.itemColumn || g.levelText) return 0;
    const int32_t r = g.get(form_definition::current_row);
    if (r < 0 || r >= g.capacity) return 0;
    char typed[272] = {};
    GetWindowTextA(static_cast<HWND>(g.get(form_definition::editor)), typed, kFormCellTextBytes);
    if (typed[0] == 0) {
        if (!g.emptyLevelKept) bytes::store_i32(g.row(r), skills_grid_row::level, 0);
        return 0;
    }
    LibraryHost().RequestTrimName(typed, kFormCellTextBytes);
    // The length is taken after trimming, so a text that trimming empties fails the `length >= 1`
    // test and is refused, unlike the empty editor handled above.
    const size_t length = std::strlen(typed);
    double value = 0;
    // The length is tested first, so a longer text is refused without being parsed. A fraction is
    // cut off before the limit is applied: 12.9 is stored as 12, 1000.5 passes as 1000 and 1001 is
    // refused. A refused text leaves the row's level as it was.
    if (length >= 1 && length <= 6 && LibraryHost().RequestParseNumberField(typed, &value, 1) == 0 &&
        std::trunc(value) <= kSkillsGridLevelLimit) {
        bytes::store_i32(g.row(r), skills_grid_row::level, static_cast<int32_t>(std::trunc(value)));
        return 0;
    }
    LibraryHost().RequestShowCatalogError(SkillsGridMessageOwner(g, grid), kSkillsGridBadLevel, 0);
    // The message number also serves as the refusal; accepted input answers 0.
    return kSkillsGridBadLevel;
}

void StoreSkillsGridVisibleTexts(const SkillsGrid& g) {
    HGLOBAL block = static_cast<HGLOBAL>(g.get(form_definition::cell_texts));
    auto* texts = static_cast<uint8_t*>(GlobalLock(block));
    if (texts == nullptr) return;
    const size_t room = GlobalSize(block);
    const int32_t first = g.get(form_definition::first_visible_row);
    // The control reads one cell more than it has columns in each row.
    const size_t stride = static_cast<size_t>(g.columnCount + 1) * kFormCellTextBytes;
    // `r` counts slots in the text block, while `first + r` is the grid row shown there. With the
    // first visible row at 10, slot 2 takes row 12.
    for (int32_t r = 0; r < g.get(form_definition::visible_rows) && first + r < g.capacity; ++r) {
        for (int32_t c = 0; c < g.columnCount; ++c) {
            // With two columns the stride is three cells, so the text of slot 1, column 1 starts
            // at cell 4.
            const size_t at = static_cast<size_t>(r) * stride + static_cast<size_t>(c) * kFormCellTextBytes;
            // A text block smaller than the visible area is filled as far as whole cells fit. The
            // break ends the column loop, and later rows fail the same test because their offsets
            // are larger.
            if (at + kFormCellTextBytes > room) break;
            bytes::store_text(texts, at, kFormCellTextBytes, SkillsGridCellText(g, first + r, c));
        }
    }
    GlobalUnlock(block);
}

// Answers 0 to permit the change and 1 to refuse it. In the `NotOnFirstRow` mode the current row
// decides, and this is the one refusal that shows a message.
int AnswerSkillsGridRowChange(const SkillsGrid& g, HWND grid) {
    if (g.rowChanges == SkillsGridRowChanges::Allowed) return 0;
    if (g.rowChanges == SkillsGridRowChanges::Refused) return 1;
    if (g.get(form_definition::current_row) != 0) return 0;
    LibraryHost().RequestShowCatalogError(SkillsGridMessageOwner(g, grid), g.firstRowMessage, 0);
    return 1;
}

}  // namespace

// GHND gives movable memory filled with zeros, and the grid counts on that: fresh rows have no
// skill and fresh descriptors have no flags set. When the lock fails the handle is still held, so
// a caller that gets false must call `free`.
bool SkillsGridBlock::allocate(size_t size) {
    handle = GlobalAlloc(GHND, size);
    bytes = handle ? static_cast<uint8_t*>(GlobalLock(handle)) : nullptr;
    return bytes != nullptr;
}

// Unlocks before freeing and resets both members, so a second call, or a call on a block that was
// refused, does nothing.
void SkillsGridBlock::free() {
    if (bytes) GlobalUnlock(handle);
    if (handle) GlobalFree(handle);
    handle = 0;
    bytes = nullptr;
}

// Does no range check: `r` must lie in 0 to `capacity - 1` and the rows must be allocated. The
// callers that take a row from the control test it first.
uint8_t* SkillsGrid::row(int32_t r) const { return rows.bytes + static_cast<size_t>(r) * rowBytes; }
int32_t SkillsGrid::get(size_t offset) const { return header.bytes ? bytes::load_i32(header.bytes, offset) : 0; }
// Const because the struct itself does not change, but the definition block it points to does.
// This is how functions taking a const grid can still move the control's current cell.
void SkillsGrid::set(size_t offset, int32_t value) const {
    if (header.bytes) bytes::store_i32(header.bytes, offset, value);
}
uint8_t* SkillsGrid::column(int32_t c) const { return columns.bytes + static_cast<size_t>(c) * form_column::size; }

std::string SkillsGridItemName(const SkillsGrid& g, int32_t key) {
    char name[240] = {};
    // Key 0 marks an empty row, so the host is not asked and the zeroed buffer gives an empty
    // name.
    if (key != 0) LibraryHost().RequestGetRepoItemName(g.itemTable, key, name, 0);
    return g.trimNames ? TrimmedText(name) : std::string(name);
}

// The holder's cell routine passes the control's requests here. The `row` argument counts just for
// ClearRow; the other requests take their position from the definition block. Unknown kinds answer
// 0.
int SkillsGridRequest(SkillsGrid& g, HWND grid, int32_t kind, int32_t row, char* text) {
    switch (kind) {
    case form_request::LeaveCell: return AcceptSkillsGridLevel(g, grid);
    case form_request::ClearRow:
        if (row >= 0 && row < g.capacity) {
            // Clears the whole row, including what a larger `rowBytes` adds after the level. The
            // empty level must be stored after this, since it need not be 0.
            std::memset(g.row(row), 0, g.rowBytes);
            bytes::store_i32(g.row(row), skills_grid_row::level, g.emptyLevel);
        }
        return 0;
    case form_request::VisibleTexts: StoreSkillsGridVisibleTexts(g); return 0;
    case form_request::CellText:
        if (text != nullptr)
            bytes::store_text(reinterpret_cast<uint8_t*>(text), 0, kFormCellTextBytes,
                              SkillsGridCellText(g, g.get(form_definition::current_row), g.get(form_definition::current_column)));
        return 0;
    case form_request::MayDelete:
    case form_request::MayInsert: return AnswerSkillsGridRowChange(g, grid);
    default: return 0;
    }
}

void FillSkillsGridDropList(const SkillsGrid& g) {
    HWND list = static_cast<HWND>(g.get(form_definition::open_list));
    if (!list || !g.items.bytes) return;
    for (int32_t i = 0; i < g.itemCount; ++i) {
        const uint8_t* entry = g.items.bytes + static_cast<size_t>(i) * kSkillsGridItemBytes;
        const std::string name = bytes::load_text(entry, 4, kSkillsGridItemBytes - 4);
        // The column is set up as a sorted list, so an entry may land at another position than
        // `i`. The key is therefore attached at the position the list returns, and a negative
        // answer means the entry was not added.
        const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        if (at >= 0) SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), bytes::load_i32(entry, 0));
    }
}

// Takes the key from the entry's item data, so the list's order does not matter. The row's record
// and level stay as they are, which lets a stored row change its skill and still be known by its
// record. A negative index, meaning no selection, changes nothing.
void ChooseSkillsGridItem(const SkillsGrid& g, int32_t index) {
    HWND list = static_cast<HWND>(g.get(form_definition::open_list));
    const int32_t r = g.get(form_definition::current_row);
    if (!list || index < 0 || r < 0 || r >= g.capacity) return;
    const auto key = static_cast<int32_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    bytes::store_i32(g.row(r), skills_grid_row::skill, key);
}

// Walks the table twice, first to size the block and then to fill it. The optional lock spans both
// walks and is released once the entries are copied. A lock answer of -1 means none is held, and
// the walks run all the same.
void RebuildSkillsGridItems(SkillsGrid& g) {
    if (!g.columns.bytes) return;
    const int32_t lock = g.lockItemTable ? LibraryHost().RequestLockRepoTable(g.itemTable, g.itemIndex) : -1;
    int32_t count = 0;
    WalkHostTable(g.itemTable, g.itemIndex, 41, [&](const uint8_t*) { ++count; });
    const int32_t spare = g.spareItem ? 1 : 0;
    // The count takes in records of other kinds too, so the block may have unused entries at its
    // end; `itemCount` gives the filled part. At least one entry is requested even for an empty
    // table, which avoids an allocation of size 0.
    const size_t entries = static_cast<size_t>(std::max(count + spare, 1 + spare));
    g.items.free();
    g.itemCount = 0;
    if (g.items.allocate(entries * kSkillsGridItemBytes)) {
        WalkHostTable(g.itemTable, g.itemIndex, 41, [&](const uint8_t* record) {
            // The room test guards the block should the second walk bring more matching records
            // than the first walk counted.
            if (static_cast<size_t>(g.itemCount) >= entries || (!g.allItems && record[g.itemKindOffset] != g.itemKind)) return;
            uint8_t* entry = g.items.bytes + static_cast<size_t>(g.itemCount) * kSkillsGridItemBytes;
            bytes::store_i32(entry, 0, bytes::load_i32(record, g.itemKeyOffset));
            bytes::store_text(entry, 4, kSkillsGridItemBytes - 4, TrimmedText(bytes::load_text(record, g.itemNameOffset, 36)));
            ++g.itemCount;
        });
    }
    if (lock != -1) LibraryHost().RequestReleaseRepoTable(lock, g.itemTable, g.itemIndex);
    // The old item block is already freed, so the descriptor must get the new handle and count on
    // each rebuild. If the allocation was refused, the count stored is 0.
    bytes::store_u32(g.column(g.itemColumn), kSkillsGridColumnItemList, g.items.handle);
    bytes::store_i32(g.column(g.itemColumn), kSkillsGridColumnItemCount, g.itemCount);
}

void RefreshSkillsGridItems(SkillsGrid& g, HWND page) {
    if (!g.header.bytes) return;
    // The current cell is read before the blocks are handed over and put back afterwards, because
    // the layout call may move it. HandSkillsGridRows does the same.
    const int32_t row = g.get(form_definition::current_row);
    const int32_t column = g.get(form_definition::current_column);
    RebuildSkillsGridItems(g);
    LibraryHost().RequestInitFormControlLayout(GetDlgItem(page, g.control), g.header.bytes, g.rows.bytes, g.columns.bytes, 0);
    g.set(form_definition::current_row, row);
    g.set(form_definition::current_column, column);
}

// Must succeed before the grid is handed to the control. It allocates the blocks, sets up the
// definition block and the descriptors, and reads the items last, because RebuildSkillsGridItems
// writes into the item column's descriptor. `itemColumn` must be 0 or 1 and `columnCount` 1 to 3.
bool PrepareSkillsGrid(SkillsGrid& g, SkillsGridCellRoutine routine, void (*fill)(), void (*choose)(int32_t index)) {
    if (!g.rows.allocate(static_cast<size_t>(g.capacity) * g.rowBytes) || !g.header.allocate(form_definition::size) ||
        !g.columns.allocate(static_cast<size_t>(kSkillsGridColumns) * form_column::size)) {
        g.rows.free();
        g.header.free();
        g.columns.free();
        return false;
    }
    g.set(form_definition::column_count, g.columnCount);
    // The blocks have 32-bit fields for routines, so a token is stored in place of the pointer.
    // The grid keeps the tokens because FreeSkillsGrid has to release them.
    g.routineToken = MakeAddressToken(reinterpret_cast<const void*>(routine));
    g.fillToken = MakeAddressToken(reinterpret_cast<const void*>(fill));
    g.choiceToken = MakeAddressToken(reinterpret_cast<const void*>(choose));
    bytes::store_u32(g.header.bytes, form_definition::cell_routine, g.routineToken);
    g.header.bytes[form_definition::has_header] = 1;
    if (g.askBeforeRowChanges) {
        g.header.bytes[form_definition::ask_before_delete] = 1;
        g.header.bytes[form_definition::ask_before_insert] = 1;
    }
    const int32_t levelColumn = 1 - g.itemColumn;
    struct {
        const char* title;
        int32_t limit, weight;
    } columns[kSkillsGridColumns] = {};
    // The table is filled by role, then copied by position. With `itemColumn` 1 the skill's title
    // goes to column 1 and the level's to column 0.
    columns[g.itemColumn] = {g.skillTitle, g.itemTextLimit, g.itemWeight};
    columns[levelColumn] = {g.levelTitle, g.levelTextLimit, g.levelWeight};
    columns[2] = {g.extraTitle, g.extraTextLimit, g.extraWeight};
    for (int32_t c = 0; c < g.columnCount; ++c) {
        uint8_t* column = g.column(c);
        bytes::store_text(column, form_column::caption, 36, columns[c].title);
        bytes::store_i32(column, form_column::text_limit, columns[c].limit);
        bytes::store_i32(column, form_column::relative_width, columns[c].weight);
    }
    uint8_t* items = g.column(g.itemColumn);
    items[form_column::read_only] = 1;
    items[form_column::sorted_list] = 1;
    bytes::store_u32(items, form_column::fill_routine, g.fillToken);
    bytes::store_u32(items, form_column::choice_routine, g.choiceToken);
    // A level chosen from a list cannot be typed, so its column becomes read-only and gets its own
    // fill and choice routines. With a single column there is no level column to set up.
    if (g.levelText && g.columnCount > 1) {
        g.levelFillToken = MakeAddressToken(reinterpret_cast<const void*>(g.levelFill));
        g.levelChoiceToken = MakeAddressToken(reinterpret_cast<const void*>(g.levelChoose));
        g.column(levelColumn)[form_column::read_only] = 1;
        bytes::store_u32(g.column(levelColumn), form_column::fill_routine, g.levelFillToken);
        bytes::store_u32(g.column(levelColumn), form_column::choice_routine, g.levelChoiceToken);
    }
    if (g.columnCount > 2) g.column(2)[form_column::read_only] = 1;
    RebuildSkillsGridItems(g);
    return true;
}

void FreeSkillsGrid(SkillsGrid& g) {
    g.items.free();
    if (g.header.bytes) {
        // The handle of the cell texts is stored in the definition block, so it must be read and
        // freed before the header goes.
        if (HGLOBAL texts = static_cast<HGLOBAL>(g.get(form_definition::cell_texts))) GlobalFree(texts);
    }
    g.columns.free();
    g.header.free();
    g.rows.free();
    // Zeroing the tokens makes a second call harmless. `capacity` is not reset, so a grid that has
    // grown is prepared next time with the larger number of rows.
    for (uint32_t* token : {&g.routineToken, &g.fillToken, &g.choiceToken, &g.levelFillToken, &g.levelChoiceToken}) {
        if (*token) ReleaseAddressToken(*token);
        *token = 0;
    }
    g.itemCount = 0;
}

void HandSkillsGridRows(const SkillsGrid& g, HWND page) {
    if (!g.header.bytes || !page) return;
    const int32_t row = g.get(form_definition::current_row), column = g.get(form_definition::current_column);
    LibraryHost().RequestInitFormControlLayout(GetDlgItem(page, g.control), g.header.bytes, g.rows.bytes, g.columns.bytes,
                                               static_cast<int32_t>(g.rowBytes));
    g.set(form_definition::current_row, row);
    g.set(form_definition::current_column, column);
}

void EnsureSkillsGridRows(SkillsGrid& g, HWND page, int32_t rows) {
    if (rows <= g.capacity || !g.header.bytes) return;
    SkillsGridBlock grown;
    // The larger block is obtained before the old one is given up, so a refusal leaves the grid
    // and its capacity as they were.
    if (!grown.allocate(static_cast<size_t>(rows) * g.rowBytes)) return;
    if (g.rows.bytes) std::memcpy(grown.bytes, g.rows.bytes, static_cast<size_t>(g.capacity) * g.rowBytes);
    // The copied rows keep their levels; the added ones are zeroed by the allocation and still
    // need the empty level. Growing from 200 to 250 sets rows 200 to 249.
    for (int32_t r = g.capacity; r < rows; ++r)
        bytes::store_i32(grown.bytes + static_cast<size_t>(r) * g.rowBytes, skills_grid_row::level, g.emptyLevel);
    g.rows.free();
    // The assignment passes ownership on: the block has no destructor, so `grown` going out of
    // scope frees nothing. The control must then be given the new address, since the old rows are
    // gone.
    g.rows = grown;
    g.capacity = rows;
    g.set(form_definition::row_count, rows);
    HandSkillsGridRows(g, page);
}

void ClearSkillsGridRows(const SkillsGrid& g) {
    if (g.rows.bytes) std::memset(g.rows.bytes, 0, static_cast<size_t>(g.capacity) * g.rowBytes);
    // When the empty level is 0 the cleared bytes are already right and the loop ends at once.
    for (int32_t r = 0; g.emptyLevel != 0 && g.rows.bytes && r < g.capacity; ++r)
        bytes::store_i32(g.row(r), skills_grid_row::level, g.emptyLevel);
    g.set(form_definition::first_visible_row, 0);
    g.set(form_definition::current_row, 0);
    g.set(form_definition::current_column, 0);
}

// Writes without a range check, so the caller must keep `r` below `capacity`, calling
// EnsureSkillsGridRows first when more rows are needed.
void StoreSkillsGridRow(const SkillsGrid& g, int32_t r, int32_t record, int32_t skill, int32_t level) {
    uint8_t* row = g.row(r);
    bytes::store_i32(row, skills_grid_row::record, record);
    bytes::store_i32(row, skills_grid_row::skill, skill);
    bytes::store_i32(row, skills_grid_row::level, level);
}

// Sets `*used` in both outcomes; a grid without an empty row gives `capacity`. With skills in rows
// 0, 1 and 3, `*used` is 2 and the answer is 117 because row 3 lies behind the gap.
int32_t UsedSkillsGridRows(const SkillsGrid& g, int32_t* used) {
    *used = g.capacity;
    for (int32_t r = 0; r < g.capacity; ++r) {
        if (bytes::load_i32(g.row(r), skills_grid_row::skill) == 0) {
            *used = r;
            break;
        }
    }
    for (int32_t r = *used + 1; r < g.capacity; ++r) {
        if (bytes::load_i32(g.row(r), skills_grid_row::skill) != 0 ||
            bytes::load_i32(g.row(r), skills_grid_row::level) != g.emptyLevel)
            return 117;
    }
    return 0;
}

// Compares each pair of rows once, at most 19,900 pairs for 200 rows. `used` should come from
// UsedSkillsGridRows: two empty rows would count as a repeat, since both hold key 0.
bool SkillsGridRepeats(const SkillsGrid& g, int32_t used) {
    for (int32_t r = 0; r < used; ++r)
        for (int32_t later = r + 1; later < used; ++later)
            if (bytes::load_i32(g.row(r), skills_grid_row::skill) == bytes::load_i32(g.row(later), skills_grid_row::skill))
                return true;
    return false;
}
