// The work performer sheet's Fields page: the class's parameters (a data field and a value each) in
// the host's form control. It edits the sheet's parameter buffer, which the General page loads, and
// stores it when the sheet saves.
#include "libs/objectfields/work_performer_sheet.h"

#include "libs/objectfields/data_fields_dialog.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/list_utilities.h"
#include "libs/objectfields/property_sheet.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/form_control_layout.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace spm = sheet_page_message;

namespace {

// Holds the grid as fixed-size rows in one shared WorkPerformerParametersData, and the form
// control calls back into it for texts, edits and list choices. PrepareParameterGrid has to
// succeed before the page opens, because it allocates the rows, header and columns that
// OpenWpParameters binds. ShowWpParameters then copies the sheet's buffer into the rows,
// CheckWpParameters turns the rows back into buffer records, and SaveWorkPerformerParameters
// compares that buffer with the stored table. Saving reads the buffer and not the rows, so an edit
// reaches the table only after a validation that passed.
constexpr int32_t kWpParamRows = 200, kWpParamColumns = 4;
// A row ends exactly with its value: 14 + 36 = 50 bytes. A field list item is a 4-byte key
// followed by 36 bytes of name, which makes 40.
constexpr size_t kWpParamRowBytes = 50, kWpParamItemBytes = 40, kWpParamRecordBytes = 67;
constexpr size_t kWpParamColumnItemList = 52, kWpParamColumnItemCount = 56;
constexpr int32_t kWpParamTable = 89, kWpParamFieldTable = 58;
constexpr uint8_t kWpParamBlank = 32, kWpParamOwnerKind = 1;
constexpr size_t kWpParamFieldCategory = 121, kWpParamFieldType = 40, kWpParamFieldLength = 122;
constexpr int32_t kWpParamBadValue = 59;

namespace wp_param_row {
// The one-byte flag at 8 puts the record key at the odd offset 9, so the integers in a row go
// through the bytes:: helpers and not through a struct.
constexpr size_t order = 0, field = 4, first_flag = 8, record = 9, second_flag = 13, value = 14, valueBytes = 36;
}
namespace wp_param_rec {
// The value takes bytes 20 to 55 of the 67-byte record. Rows and records order their members
// differently, so they are copied member by member and never as a whole.
constexpr size_t key = 0, owner = 4, field = 8, order = 12, first_flag = 16, second_flag = 17, owner_kind = 19, value = 20;
}
namespace wppc {
constexpr int kClassName = 1005, kGrid = 9002, kInsertRow = 141, kDeleteRow = 142, kFields = 1030;
}

// Owns one movable global block that stays locked, so handle and bytes are valid together. There
// is no destructor: the owner has to call free itself.
struct WpParamBlock {
    HGLOBAL handle = 0;
    uint8_t* bytes = nullptr;
    bool allocate(size_t size) {
        // GHND zero-fills the block, and other code relies on that, for example for the key 0 of
        // the blank list entry. An earlier handle is overwritten here, so a block in use must be
        // freed first.
        handle = GlobalAlloc(GHND, size);
        bytes = handle ? static_cast<uint8_t*>(GlobalLock(handle)) : nullptr;
        return bytes != nullptr;
    }
    // Copes with a block whose lock failed, where handle is set but bytes is null, and with one
    // that is already empty. Resetting both members lets it be called again.
    void free() {
        if (bytes) GlobalUnlock(handle);
        if (handle) GlobalFree(handle);
        handle = 0;
        bytes = nullptr;
    }
};

// State shared by the page procedure and the control's callbacks, which receive no context pointer
// of their own. It therefore serves one open parameter grid at a time.
struct WorkPerformerParametersData {
    WpParamBlock rows, header, columns, fieldItems;
    uint32_t routineToken = 0, fillToken = 0, choiceToken = 0;
    int32_t fieldCount = 0;
    int32_t rowCount = 0;
    int32_t editingMode = 0;
    int32_t addFlag = 0;
    HWND page = 0;
};
WorkPerformerParametersData& WpParams() {
    static WorkPerformerParametersData data;
    return data;
}

// Plain address arithmetic without a check: row 3 starts at byte 150. Call WpParamRowInRange first
// when the index comes from the control.
uint8_t* WpParamRow(int32_t r) { return WpParams().rows.bytes + static_cast<size_t>(r) * kWpParamRowBytes; }
bool WpParamRowInRange(int32_t r) { return r >= 0 && r < kWpParamRows && WpParams().rows.bytes; }
// Reads 0 when there is no header block, so a callback without a prepared grid sees row 0, column
// 0 and no windows.
int32_t WpParamHeader(size_t offset) { return WpParams().header.bytes ? bytes::load_i32(WpParams().header.bytes, offset) : 0; }
void SetWpParamHeader(size_t offset, int32_t value) {
    if (WpParams().header.bytes) bytes::store_i32(WpParams().header.bytes, offset, value);
}
// Needs the column block to exist; callers outside PrepareParameterGrid test columns.bytes first.
uint8_t* WpParamColumn(int32_t c) { return WpParams().columns.bytes + static_cast<size_t>(c) * form_column::size; }

// Leaves the row with record key 0, so a row refilled after clearing counts as new when it is
// saved. The flags become 32, not 0, because CheckWpParameters takes 32 in the first flag as the
// mark of an untouched row.
void ClearWpParamRow(int32_t r) {
    if (!WpParamRowInRange(r)) return;
    uint8_t* row = WpParamRow(r);
    std::memset(row, 0, kWpParamRowBytes);
    bytes::store_i32(row, wp_param_row::order, r + 1);
    row[wp_param_row::first_flag] = kWpParamBlank;
    row[wp_param_row::second_flag] = kWpParamBlank;
}

// Scroll position and current cell return to the top together with the rows, so the header does
// not go on pointing at a cell from the earlier contents.
void ClearWpParamRows() {
    for (int32_t r = 0; r < kWpParamRows; ++r) ClearWpParamRow(r);
    SetWpParamHeader(form_definition::first_visible_row, 0);
    SetWpParamHeader(form_definition::current_row, 0);
    SetWpParamHeader(form_definition::current_column, 0);
}

// The type of a data field: 255 when the field cannot be read. The length limit of a "Char" field too.
int32_t WpParamFieldType(int32_t key, int32_t* length = nullptr) {
    const FoundHostRecords found = FindHostRecordsByKey(kWpParamFieldTable, 0, key);
    // The record must reach past the 4-byte length at offset 122, so anything shorter than 126
    // bytes counts as unreadable. On this path length is left as the caller set it.
    if (found.status != 0 || found.count() == 0 || found.recordSize < kWpParamFieldLength + 4) return 255;
    const int32_t type = found.record(0)[kWpParamFieldType];
    // Only type 0 carries a length limit; the other types report 0.
    if (length) *length = type == 0 ? bytes::load_i32(found.record(0), kWpParamFieldLength) : 0;
    return type;
}

// Produces the display text of one cell. Only the value is text held in the row; the number comes
// from the row's position, and the name and type are looked up through the field key on each call,
// so they follow changes to the data field.
std::string WpParamCellText(int32_t r, int32_t column) {
    if (!WpParamRowInRange(r)) return "";
    const uint8_t* row = WpParamRow(r);
    const int32_t field = bytes::load_i32(row, wp_param_row::field);
    switch (column) {
    case 0: {
        char text[16] = {};
        std::snprintf(text, sizeof text, "%2d", r + 1);
        return text;
    }
    case 1: {
        char name[240] = {};
        if (field != 0) LibraryHost().RequestGetRepoItemName(kWpParamFieldTable, field, name, 0);
        return name;
    }
    case 2: {
        if (field == 0) return "";
        const int32_t type = WpParamFieldType(field);
        if (type == 255) return "";
        // The type names are consecutive host strings starting at 660, so type 2 loads string 662.
        char text[64] = {};
        LibraryHost().RequestLoadShortString(660 + type, text);
        return text;
    }
    case 3: return bytes::load_text(row, wp_param_row::value, wp_param_row::valueBytes);
    default: return "";
    }
}

// Step 1 of the cell routine: a typed value is kept at once and must fit its data field's type.
int AcceptWpParamValue(HWND grid) {
    // Only the value column takes typed text. The data field column is set by ChooseWpParamField,
    // and the other two are derived.
    if (WpParamHeader(form_definition::current_column) != 3) return 0;
    const int32_t r = WpParamHeader(form_definition::current_row);
    if (!WpParamRowInRange(r)) return 0;
    char typed[272] = {};
    GetWindowTextA(static_cast<HWND>(WpParamHeader(form_definition::editor)), typed, kFormCellTextBytes);
    uint8_t* row = WpParamRow(r);
    // The text is stored before it is checked, so a refused value stays in the row for the user to
    // correct.
    bytes::store_text(row, wp_param_row::value, wp_param_row::valueBytes, typed);
    int32_t length = 0;
    const int32_t type = WpParamFieldType(bytes::load_i32(row, wp_param_row::field), &length);
    // Without a readable data field there is no type to check against, so the value is accepted as
    // it is.
    if (type == 255) return 0;
    // Reads the value back from the row so that the check sees what was kept in the 36 bytes,
    // which may differ from the text in the editor.
    const std::string value = bytes::load_text(row, wp_param_row::value, wp_param_row::valueBytes);
    if (LibraryHost().RequestValidateTypedValueText(value.c_str(), type, length) != 0) {
        LibraryHost().RequestShowCatalogError(grid, kWpParamBadValue, 0);
        return kWpParamBadValue;
    }
    return 0;
}

// The control's single entry point for this grid; `kind` selects the request. Only LeaveCell can
// return something other than 0, and that value is the message number of the refused value.
int ParameterCellCallback(HWND grid, int32_t kind, int32_t row, char* text) {
    switch (kind) {
    case form_request::LeaveCell: return AcceptWpParamValue(grid);
    case form_request::ClearRow: ClearWpParamRow(row); return 0;
    case form_request::VisibleTexts: {
        HGLOBAL block = static_cast<HGLOBAL>(WpParamHeader(form_definition::cell_texts));
        auto* texts = static_cast<char*>(GlobalLock(block));
        if (texts == nullptr) return 0;
        // The block's real size limits the writes below, since the number of visible rows comes
        // from the header and not from this code.
        const size_t room = GlobalSize(block);
        const int32_t first = WpParamHeader(form_definition::first_visible_row);
        // The control reads one cell more than it has columns in each row.
        const size_t stride = static_cast<size_t>(kWpParamColumns + 1) * kFormCellTextBytes;
        // `r` counts from the top of the visible area and `first + r` is the row in the buffer.
        // With row 10 at the top, the second visible line shows row 11, and its column 2 goes to
        // cell slot 1 * 5 + 2 = 7. The loop also stops at the last of the 200 rows.
        for (int32_t r = 0; r < WpParamHeader(form_definition::visible_rows) && first + r < kWpParamRows; ++r) {
            for (int32_t c = 0; c < kWpParamColumns; ++c) {
                const size_t at = static_cast<size_t>(r) * stride + static_cast<size_t>(c) * kFormCellTextBytes;
                // Skips a cell that would not fit completely. The break leaves only the column
                // loop, but later rows start at higher offsets and stop here as well.
                if (at + kFormCellTextBytes > room) break;
                bytes::store_text(reinterpret_cast<uint8_t*>(texts), at, kFormCellTextBytes, WpParamCellText(first + r, c));
            }
        }
        GlobalUnlock(block);
        return 0;
    }
    case form_request::CellText:
        if (text != nullptr)
            bytes::store_text(reinterpret_cast<uint8_t*>(text), 0, kFormCellTextBytes,
                              WpParamCellText(WpParamHeader(form_definition::current_row),
                                              WpParamHeader(form_definition::current_column)));
        return 0;
    default: return 0;
    }
}

// The list window that the control has open at the moment, or 0 when there is none.
HWND WpParamOpenList() { return static_cast<HWND>(WpParamHeader(form_definition::open_list)); }

// Fill routine of the data field column: copies the prepared items into the list that the control
// has just opened.
void FillWpParamFieldList() {
    auto& d = WpParams();
    HWND list = WpParamOpenList();
    if (!list || !d.fieldItems.bytes) return;
    for (int32_t i = 0; i < d.fieldCount; ++i) {
        const uint8_t* entry = d.fieldItems.bytes + static_cast<size_t>(i) * kWpParamItemBytes;
        const std::string name = bytes::load_text(entry, 4, kWpParamItemBytes - 4);
        const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        // Each entry carries its field key as item data. The column asks for a sorted list, so a
        // position in the list need not match the position in fieldItems. A negative result means
        // the entry was not added and has no data to set.
        if (at >= 0) SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), bytes::load_i32(entry, 0));
    }
}

// Does nothing until OpenWpParameters has set the page, and again after FreeParameterGrid has
// reset it.
void RepaintWpParams() {
    auto& d = WpParams();
    if (d.page) LibraryHost().RequestInvalidateControlArea(d.page, wppc::kGrid);
}

// A data field chosen for a row marks the row as given.
void ChooseWpParamField(int32_t index) {
    HWND list = WpParamOpenList();
    const int32_t r = WpParamHeader(form_definition::current_row);
    if (!list || index < 0 || !WpParamRowInRange(r)) return;
    const int32_t key = static_cast<int32_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    uint8_t* row = WpParamRow(r);
    // Choosing the field that the row already has changes nothing, so its flag and the display
    // stay as they are.
    if (bytes::load_i32(row, wp_param_row::field) == key) return;
    bytes::store_i32(row, wp_param_row::field, key);
    // The first flag goes from 32 to 0, which CheckWpParameters reads as a row that has been
    // filled in.
    row[wp_param_row::first_flag] = 0;
    RepaintWpParams();
}

// The data fields offered: a blank entry, then every field of category 0 or 2 in key order.
void RebuildWpParamFieldItems() {
    auto& d = WpParams();
    if (!d.columns.bytes) return;
    int32_t count = 0;
    // Counts all fields, whatever their category, so the result is an upper limit for the filtered
    // walk below. With 10 fields there is room for 11 entries, including the blank one; with none
    // there is still room for 2.
    WalkHostTable(kWpParamFieldTable, 0, static_cast<int32_t>(kWpParamFieldCategory + 1), [&](const uint8_t*) { ++count; });
    const size_t entries = static_cast<size_t>(std::max(count + 1, 2));
    d.fieldItems.free();
    d.fieldCount = 0;
    if (d.fieldItems.allocate(entries * kWpParamItemBytes)) {
        // Only the text is written for the blank entry; its key is 0 because the block starts
        // zeroed, and key 0 stands for no data field in a row.
        bytes::store_text(d.fieldItems.bytes, 4, kWpParamItemBytes - 4, " ");
        d.fieldCount = 1;
        WalkHostTable(kWpParamFieldTable, 0, static_cast<int32_t>(kWpParamFieldCategory + 1), [&](const uint8_t* record) {
            const uint8_t category = record[kWpParamFieldCategory];
            // The room is checked again because this is a second walk of the table, which may
            // return more records than the first one counted.
            if (static_cast<size_t>(d.fieldCount) >= entries || (category != 0 && category != 2)) return;
            uint8_t* entry = d.fieldItems.bytes + static_cast<size_t>(d.fieldCount) * kWpParamItemBytes;
            bytes::store_i32(entry, 0, bytes::load_i32(record, 0));
            bytes::store_text(entry, 4, kWpParamItemBytes - 4, TrimmedText(bytes::load_text(record, 4, 36)));
            ++d.fieldCount;
        });
    }
    // The old block was freed above, so the column must be given the new handle and count;
    // otherwise it would go on referring to freed memory.
    bytes::store_u32(WpParamColumn(1), kWpParamColumnItemList, d.fieldItems.handle);
    bytes::store_i32(WpParamColumn(1), kWpParamColumnItemCount, d.fieldCount);
}

// Hands the control the addresses of the header, row and column blocks, so these must stay
// allocated for as long as the grid uses them.
void BindWpParamGrid(HWND page, int32_t rowBytes) {
    auto& d = WpParams();
    if (d.header.bytes)
        LibraryHost().RequestInitFormControlLayout(GetDlgItem(page, wppc::kGrid), d.header.bytes, d.rows.bytes,
                                                   d.columns.bytes, rowBytes);
}

// The flag is kept in the shared state because the host receives its address and not its value.
// Opening and refreshing pass 0, and PageSelect passes 1.
void ToggleWpParamMode(HWND page, int32_t flag) {
    auto& d = WpParams();
    d.addFlag = flag;
    LibraryHost().RequestToggleListAddModeKeepCaption(page, &d.addFlag, 0);
}

// Used after the data fields may have changed. The current cell is read before the control is
// bound again and written back afterwards, so the user's place in the grid is kept.
void RefreshWpParamItems(HWND page) {
    const int32_t row = WpParamHeader(form_definition::current_row), column = WpParamHeader(form_definition::current_column);
    RebuildWpParamFieldItems();
    BindWpParamGrid(page, 0);
    SetWpParamHeader(form_definition::current_row, row);
    SetWpParamHeader(form_definition::current_column, column);
}

// PageShown: the buffer in order into the rows.
void ShowWpParameters(HWND page) {
    auto& d = WpParams();
    SetDlgItemTextA(page, wppc::kClassName, WorkPerformerClassName().c_str());
    d.rowCount = 0;
    ClearWpParamRows();
    auto& buffer = WorkPerformerParameters();
    // Sorts the sheet's own buffer in place. The sort is stable, so records with equal order
    // numbers keep their sequence.
    std::stable_sort(buffer.begin(), buffer.end(), [](const auto& a, const auto& b) {
        return bytes::load_i32(a.data(), wp_param_rec::order) < bytes::load_i32(b.data(), wp_param_rec::order);
    });
    for (const auto& p : buffer) {
        // Skips records too short to hold all members and stops filling at 200 rows; skipped
        // records do not leave a gap in the grid.
        if (p.size() < kWpParamRecordBytes || d.rowCount >= kWpParamRows) continue;
        uint8_t* row = WpParamRow(d.rowCount++);
        bytes::store_i32(row, wp_param_row::field, bytes::load_i32(p.data(), wp_param_rec::field));
        bytes::store_text(row, wp_param_row::value, wp_param_row::valueBytes,
                          bytes::load_text(p.data(), wp_param_rec::value, wp_param_row::valueBytes));
        bytes::store_i32(row, wp_param_row::order, bytes::load_i32(p.data(), wp_param_rec::order));
        row[wp_param_row::first_flag] = p[wp_param_rec::first_flag];
        row[wp_param_row::second_flag] = p[wp_param_rec::second_flag];
        // The record key travels with the row, so after validation the save can tell an existing
        // record from a new one, whose key is 0.
        bytes::store_i32(row, wp_param_row::record, bytes::load_i32(p.data(), wp_param_rec::key));
    }
    RepaintWpParams();
}

// Shows the message over the sheet and returns 1, the result by which PageValidate reports a
// refusal, so a check can return this call directly.
int32_t RefuseWpParams(int32_t message) {
    LibraryHost().RequestShowCatalogError(WorkPerformerSheetWindow(), message, 0);
    return 1;
}

// PageValidate.
int32_t CheckWpParameters(HWND page) {
    auto& d = WpParams();
    if (!d.rows.bytes) return 0;
    // Makes the control leave the current cell first, so that text still in the editor gets into
    // its row before the rows are read. A refused value ends the validation here.
    if (SendDlgItemMessageA(page, wppc::kGrid, kFormLeaveCellMessage, 0, 0) != 0) return 1;
    // `used` becomes the index of the first row without a data field, which is also the number of
    // filled rows before it; it stays 200 when every row has one.
    int32_t used = kWpParamRows;
    for (int32_t r = 0; r < kWpParamRows; ++r)
        if (bytes::load_i32(WpParamRow(r), wp_param_row::field) == 0) {
            used = r;
            break;
        }
    // The filled rows must form one block from the top. With fields in rows 0, 1 and 3, `used` is
    // 2 and row 3 causes message 117. A first flag other than 32 also counts as content, even when
    // the row has no field.
    for (int32_t r = used + 1; r < kWpParamRows; ++r) {
        const uint8_t* row = WpParamRow(r);
        if (bytes::load_i32(row, wp_param_row::field) != 0 || row[wp_param_row::first_flag] != kWpParamBlank)
            return RefuseWpParams(117);
    }
    for (int32_t j = 0; j < used; ++j) {
        const uint8_t* a = WpParamRow(j);
        // Starting at j + 1 looks at each pair once: three filled rows give 0-1, 0-2 and 1-2. With
        // one row or none there is nothing to compare.
        for (int32_t i = j + 1; i < used; ++i) {
            const uint8_t* b = WpParamRow(i);
            if (bytes::load_i32(a, wp_param_row::field) == bytes::load_i32(b, wp_param_row::field) &&
                (i != 1 || a[wp_param_row::first_flag] == b[wp_param_row::first_flag]))
                return RefuseWpParams(60);
            if (b[wp_param_row::first_flag] == kWpParamBlank) return RefuseWpParams(20);
        }
    }
    // The new records are collected apart, because the old buffer is still needed as the source
    // for LoadedRecordImage and must stay unchanged when a check above refuses.
    std::vector<std::vector<uint8_t>> rebuilt;
    for (int32_t k = 0; k < used; ++k) {
        const uint8_t* row = WpParamRow(k);
        // Looks up the starting image by the record key kept in the row, and the members that the
        // grid holds are then written over it. The owner is left for the save to fill in.
        std::vector<uint8_t> p = LoadedRecordImage(WorkPerformerParameters(), wp_param_rec::key,
                                                   bytes::load_i32(row, wp_param_row::record), kWpParamRecordBytes);
        bytes::store_i32(p.data(), wp_param_rec::field, bytes::load_i32(row, wp_param_row::field));
        // The order is renumbered from the position in the grid, so the first row gets 1 and the
        // third gets 3, whatever order number the row was loaded with.
        bytes::store_i32(p.data(), wp_param_rec::order, k + 1);
        p[wp_param_rec::first_flag] = row[wp_param_row::first_flag];
        bytes::store_i32(p.data(), wp_param_rec::key, bytes::load_i32(row, wp_param_row::record));
        p[wp_param_rec::second_flag] = row[wp_param_row::second_flag];
        bytes::store_text(p.data(), wp_param_rec::value, wp_param_row::valueBytes,
                          bytes::load_text(row, wp_param_row::value, wp_param_row::valueBytes));
        rebuilt.push_back(std::move(p));
    }
    WorkPerformerParameters() = std::move(rebuilt);
    d.rowCount = used;
    return 0;
}

// PageSave: SaveWorkPerformerParameters.
int32_t SaveWorkPerformerParameters() {
    // The class key is read at this point, so a new class must already have its key when this page
    // saves; every record written from the buffer gets it as owner.
    const int32_t owner = WorkPerformerClassKey();
    auto& buffer = WorkPerformerParameters();
    // Finds the buffer record for a stored key. Key 0 is turned away because all new records share
    // it. The returned pointer stays valid because the save never adds or removes buffer entries.
    const auto inBuffer = [&](int32_t key) -> std::vector<uint8_t>* {
        if (key == 0) return nullptr;
        for (auto& p : buffer)
            if (bytes::load_i32(p.data(), wp_param_rec::key) == key) return &p;
        return nullptr;
    };
    int32_t status = 0;
    FoundHostRecords stored = FindHostRecordsByKey(kWpParamTable, 1, owner);
    // First pass, over what the table already holds: a record still in the buffer is written with
    // operation 2, and one no longer there with operation 3. The first write that fails ends the
    // loop.
    for (size_t i = 0; status == 0 && stored.status == 0 && i < stored.count(); ++i) {
        uint8_t* s = stored.record(i);
        // Records of another owner kind can be found under the same owner number; they do not
        // belong to this class and are left alone.
        if (stored.recordSize < kWpParamRecordBytes || s[wp_param_rec::owner_kind] != kWpParamOwnerKind) continue;
        if (std::vector<uint8_t>* entry = inBuffer(bytes::load_i32(s, wp_param_rec::key))) {
            bytes::store_i32(entry->data(), wp_param_rec::owner, owner);
            (*entry)[wp_param_rec::owner_kind] = kWpParamOwnerKind;
            status = LibraryHost().RequestWriteRepoRecord(2, kWpParamTable, entry->data());
        } else {
            status = LibraryHost().RequestWriteRepoRecord(3, kWpParamTable, s);
        }
    }
    int32_t next = 0;
    // Second pass, over the records with key 0, which are written with operation 1. It runs after
    // the stored records were matched, so the keys given out here cannot be mistaken for existing
    // ones.
    for (auto& p : buffer) {
        if (status != 0) break;
        if (bytes::load_i32(p.data(), wp_param_rec::key) != 0) continue;
        // The host is asked for a key once, and only if there is a new record; further ones count
        // up from it. If it answers 41, two new parameters get 41 and 42.
        if (next == 0) next = LibraryHost().RequestNextRepoKey(kWpParamTable);
        bytes::store_i32(p.data(), wp_param_rec::key, next++);
        bytes::store_i32(p.data(), wp_param_rec::owner, owner);
        p[wp_param_rec::owner_kind] = kWpParamOwnerKind;
        status = LibraryHost().RequestWriteRepoRecord(1, kWpParamTable, p.data());
    }
    // Reports the status of the failed write and returns 1, so the sheet learns that the page was
    // not saved.
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(WorkPerformerSheetWindow(), 0, status);
        return 1;
    }
    return 0;
}

// Handles only what belongs to the page. The sheet's buttons are passed on to the sheet window,
// which therefore sees the same command ids from this page as from its own controls.
INT_PTR WpParamCommand(HWND page, int id) {
    switch (id) {
    case sheet_ctl::kNew: case sheet_ctl::kClose: case sheet_ctl::kApply: case sheet_ctl::kDelete: case sheet_ctl::kOk:
        SendMessageA(WorkPerformerSheetWindow(), WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    case wppc::kInsertRow: case wppc::kDeleteRow:
        // Inserting and deleting rows is left to the window that the host returns for value 3.
        // When there is none, the command still counts as handled.
        if (HWND grid = static_cast<HWND>(LibraryHost().RequestGetHostValue(3)))
            SendMessageA(grid, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    // The field items are rebuilt when the dialog returns, so that data fields added there can be
    // chosen at once.
    case wppc::kFields: RunFieldsAddDialog(WorkPerformerSheetWindow(), 0, -1); RefreshWpParamItems(page); return TRUE;
    default: return FALSE;
    }
}

// Sets the page first, because RepaintWpParams needs it. The field items are rebuilt before the
// first bind, so the control starts with the current list, and the last bind passes the 50-byte
// row size after the rows have been cleared.
INT_PTR OpenWpParameters(HWND page) {
    auto& d = WpParams();
    d.page = page;
    d.rowCount = 0;
    RebuildWpParamFieldItems();
    BindWpParamGrid(page, 0);
    ToggleWpParamMode(page, 0);
    ClearWpParamRows();
    RepaintWpParams();
    BindWpParamGrid(page, static_cast<int32_t>(kWpParamRowBytes));
    return TRUE;
}

}  // namespace

// Allocates and describes the grid; returns false with everything released when a block cannot be
// had. The rows, header and columns must exist before the page procedure handles its first
// message.
bool PrepareParameterGrid() {
    auto& d = WpParams();
    // Releases what an earlier grid left behind, since allocate and the token assignments below
    // would overwrite the old handles.
    FreeParameterGrid();
    if (!d.rows.allocate(static_cast<size_t>(kWpParamRows) * kWpParamRowBytes) || !d.header.allocate(form_definition::size) ||
        !d.columns.allocate(static_cast<size_t>(kWpParamColumns) * form_column::size)) {
        FreeParameterGrid();
        return false;
    }
    d.editingMode = LibraryHost().RequestGetHostValue(4);
    SetWpParamHeader(form_definition::column_count, kWpParamColumns);
    // The header and column slots for routines are 32 bits wide, so they take tokens instead of
    // addresses. The cast hides the signatures from the compiler: a callback whose parameters
    // change must still match the way the control calls it.
    d.routineToken = MakeAddressToken(reinterpret_cast<const void*>(&ParameterCellCallback));
    d.fillToken = MakeAddressToken(reinterpret_cast<const void*>(&FillWpParamFieldList));
    d.choiceToken = MakeAddressToken(reinterpret_cast<const void*>(&ChooseWpParamField));
    bytes::store_u32(d.header.bytes, form_definition::cell_routine, d.routineToken);
    d.header.bytes[form_definition::has_header] = 1;
    const struct {
        const char* title;
        int32_t limit, weight;
    } columns[kWpParamColumns] = {{"#", 4, 4}, {"Data field", 36, 25}, {"type", 7, 7}, {"value", 36, 20}};
    // Every column starts with item count -1. RebuildWpParamFieldItems later puts the real count
    // into column 1, so it has to run after this loop.
    for (int32_t c = 0; c < kWpParamColumns; ++c) {
        uint8_t* column = WpParamColumn(c);
        bytes::store_text(column, form_column::caption, 36, columns[c].title);
        bytes::store_i32(column, form_column::text_limit, columns[c].limit);
        bytes::store_i32(column, form_column::relative_width, columns[c].weight);
        bytes::store_i32(column, kWpParamColumnItemCount, -1);
    }
    // The row number and the type are derived from other data, so the cursor passes over them;
    // AcceptWpParamValue likewise ignores every column but the value.
    WpParamColumn(0)[form_column::skipped] = 1;
    WpParamColumn(2)[form_column::skipped] = 1;
    // The data field is picked from the list and not typed, so the row always receives a key from
    // the prepared items.
    WpParamColumn(1)[form_column::read_only] = 1;
    WpParamColumn(1)[form_column::sorted_list] = 1;
    bytes::store_u32(WpParamColumn(1), form_column::fill_routine, d.fillToken);
    bytes::store_u32(WpParamColumn(1), form_column::choice_routine, d.choiceToken);
    RebuildWpParamFieldItems();
    ClearWpParamRows();
    return true;
}

// Used before preparing, after a failed allocation and on PageClose. It accepts a grid that is
// only partly built, and a second call finds nothing left to release.
void FreeParameterGrid() {
    auto& d = WpParams();
    d.fieldItems.free();
    if (d.header.bytes) {
        // The handle of the cell texts is stored inside the header, so it must be read and freed
        // before the header block itself goes.
        if (HGLOBAL texts = static_cast<HGLOBAL>(WpParamHeader(form_definition::cell_texts))) GlobalFree(texts);
    }
    d.columns.free();
    d.header.free();
    d.rows.free();
    // The tokens are released only after the header and columns that contained them are gone, and
    // are set to 0 so that none is released twice.
    for (uint32_t* token : {&d.routineToken, &d.fillToken, &d.choiceToken}) {
        if (*token) ReleaseAddressToken(*token);
        *token = 0;
    }
    d.fieldCount = 0;
    d.rowCount = 0;
    d.page = 0;
}

INT_PTR TabWorkPerfFldDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only PageValidate, PageSave and PageClose use lParam as the address of a result; with other
    // messages it can be something else, so it must not be dereferenced outside those cases.
    auto* result = reinterpret_cast<int*>(lParam);
    switch (message) {
    case WM_INITDIALOG: return OpenWpParameters(page);
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(page, message, wParam);
    case WM_COMMAND: return WpParamCommand(page, LOWORD(wParam));
    case spm::PageShown: ShowWpParameters(page); return TRUE;
    case spm::PageValidate: *result = CheckWpParameters(page); return TRUE;
    case spm::PageSave: *result = SaveWorkPerformerParameters(); return TRUE;
    // Empties the grid only. The sheet's parameter buffer is not touched here, and the next
    // PageShown fills the rows from it again.
    case spm::PageRefresh:
        WpParams().rowCount = 0;
        ClearWpParamRows();
        RepaintWpParams();
        ToggleWpParamMode(page, 0);
        return TRUE;
    case spm::PageSelect: ToggleWpParamMode(page, 1); return TRUE;
    case spm::PageChanged: ShowSheetPageChange(page, wParam); return TRUE;
    // Frees the blocks to which the grid was bound, so the page needs PrepareParameterGrid again
    // before it is opened another time.
    case spm::PageClose: FreeParameterGrid(); *result = 0; return TRUE;
    default: return FALSE;
    }
}

// The buttons share one size, 50 by 14, and differ only in id, caption and position.
#define WP_PARAM_BUTTON(id_, text_, x_, y_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_PUSHBUTTON, .x = x_, .y = y_, .cx = 50, .cy = 14}
void RegisterWorkPerformerParameterTemplate() {
    // The ids are the ones that WpParamCommand and the grid calls use, so a changed id must be
    // changed in both places. Captions are free: the button "Ne&xt" acts as kApply because of its
    // id. The array is static and so remains valid after the registration returns.
    static const DialogItem kItems[] = {
        {.id = IDC_STATIC, .kind = "Static", .caption = "Name", .x = 7, .y = 9, .cx = 40, .cy = 9},
        {.id = wppc::kClassName, .kind = "Static", .caption = "prog name", .x = 50, .y = 7, .cx = 267, .cy = 12},
        {.id = IDC_STATIC, .kind = "Static", .caption = "Parameters", .x = 7, .y = 26, .cx = 60, .cy = 9},
        {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 0, .y = 0, .cx = 10, .cy = 12, .hidden = true},
        {.id = wppc::kGrid, .kind = "FFormClass", .style = WS_TABSTOP, .x = 7, .y = 37, .cx = 250, .cy = 140},
        WP_PARAM_BUTTON(wppc::kInsertRow, "&Insert row", 264, 37), WP_PARAM_BUTTON(wppc::kDeleteRow, "De&lete row", 264, 54),
        WP_PARAM_BUTTON(wppc::kFields, "&Fields", 264, 71),
        WP_PARAM_BUTTON(sheet_ctl::kOk, "&OK", 7, 196), WP_PARAM_BUTTON(sheet_ctl::kClose, "&Cancel", 60, 196),
        WP_PARAM_BUTTON(sheet_ctl::kNew, "&New", 113, 196), WP_PARAM_BUTTON(sheet_ctl::kApply, "Ne&xt", 166, 196),
        WP_PARAM_BUTTON(sheet_ctl::kDelete, "&Delete", 219, 196),
    };
    RegisterSheetPageTemplate("TABWORKPERFFLD", kItems, std::size(kItems));
}
#undef WP_PARAM_BUTTON
