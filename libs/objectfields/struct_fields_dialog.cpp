// The structure fields dialog: the members of one structure as rows of the host's form control. The
// dialog owns the control's definition block, its five column descriptors and the 200 row records;
// the control reads and writes them in place and asks the cell routine for texts and checks. Every
// structure change and OK checks and saves the structure shown (deleted members first, then the kept
// ones renumbered, then the new ones); Cancel leaves without saving what changed since.
//
// States: open (the three locks held, the blocks allocated and locked) and closed (nothing held). A
// failure to take a lock ends the dialog at once and gives back what it took.
#include "libs/objectfields/struct_fields_dialog.h"

#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/calendar/notes_block.h"
#include "shared/hostclient/form_control_layout.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/records/org_data_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace field = records::data_field_record;
namespace member = records::data_structure_table;

constexpr const char* kStructTemplate = "STRUCTFIELDS";

// One row of the form control, packed.
namespace struct_row {
// The offsets follow one another without padding: the type takes one byte at 8, so the count
// starts at the odd offset 9, the alias fills 13 to 48, and the row ends at 57. The 4-byte values
// are therefore unaligned and are read and written through the `bytes` helpers.
constexpr size_t order = 0;
constexpr size_t data_field = 4;
constexpr size_t type = 8;
constexpr size_t array_count = 9;
constexpr size_t alias = 13;  // 36 bytes
constexpr size_t record_key = 49;
constexpr size_t notes = 53;
constexpr size_t size = 57;
}  // namespace struct_row

// The column descriptor's item list (40-byte entries {key, name}) and its count.
constexpr size_t kColumnItemList = 52;
// Holds -1 until RebuildItemList stores a real count; column 1 is the one column that gets a list.
constexpr size_t kColumnItemCount = 56;
constexpr size_t kItemBytes = 40;

// Limits what the form shows, not what a structure may have: members beyond 200 are remembered in
// `unshownKeys`.
constexpr int32_t kRowCount = 200;
constexpr int32_t kColumnCount = 5;
constexpr size_t kAliasBytes = 36;
// One less than `kAliasBytes`, so a stored alias of full width is still followed by a zero byte.
constexpr int kMemberAliasWidth = 35;

constexpr int kStructureCombo = 301;
constexpr int kGrid = 9002;
constexpr int kOkButton = 407;
constexpr int kCancelButton = 2;
constexpr int kNotesButton = 991;
constexpr int kAliasButton = 1234;
constexpr int kInsertRow = 141;
constexpr int kDeleteRow = 142;
// Marks a row without a data field type. StructCellText shows an empty Type cell for it instead of
// looking up a string.
constexpr uint8_t kBlankType = 32;
// The type number is added to this base to get the string's number, so type 4 is shown with string
// 664.
constexpr int32_t kMemberTypeStrings = 660;
constexpr int32_t kCountNumberKind = 1;
constexpr char kStructureComboKind = 14;

constexpr int32_t kNoStructure = 20;
constexpr int32_t kAliasNotValid = 2;
constexpr int32_t kAliasTwice = 39;
constexpr int32_t kStructureInItself = 99;
constexpr int32_t kGapOrNotEligible = 117;
constexpr int32_t kBadArrayCount = 736;
constexpr int32_t kMemberWriteAdd = 1;
constexpr int32_t kMemberWriteUpdate = 2;
constexpr int32_t kMemberWriteDelete = 3;

struct ColumnSetUp {
    const char* title;
    int32_t textLimit;
    int32_t weight;
    bool skipped;
    bool readOnly;
};
// The entries stand in column order, and the case numbers in StructCellText and AcceptStructCell
// depend on it. The skipped columns, order and type, are worked out by the dialog and have no
// branch that accepts typing.
constexpr ColumnSetUp kStructColumns[kColumnCount] = {
    {"Order", 5, 5, true, false},
    {"Data field", 36, 25, false, true},
    {"Type", 7, 7, true, false},
    {"Arr", 5, 5, false, false},
    {"Alias", 36, 36, false, false},
};

constexpr int32_t kStructFrames[] = {301, 240};

const DialogItem kStructItems[] = {
    {.id = IDC_STATIC, .kind = "Static", .caption = "&Structure", .x = 7, .y = 9, .cx = 50, .cy = 8},
    {.id = 301, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 60, .y = 7, .cx = 150, .cy = 120},
    {.id = 286, .kind = "Static", .caption = "Go to ", .x = 215, .y = 9, .cx = 30, .cy = 8, .hidden = true},
    {.id = 1030, .kind = "Button", .caption = "Da&ta field", .style = BS_PUSHBUTTON, .x = 250, .y = 7, .cx = 50, .cy = 12,
     .hidden = true},
    {.id = 132, .kind = "Static", .x = 7, .y = 22, .cx = 10, .cy = 8, .hidden = true},
    {.id = 450, .kind = "Edit", .x = 7, .y = 22, .cx = 40, .cy = 12, .hidden = true},
    {.id = 240, .kind = "Static", .x = 6, .y = 23, .cx = 332, .cy = 152},
    {.id = 9002, .kind = "FFormClass", .style = WS_TABSTOP, .x = 7, .y = 24, .cx = 330, .cy = 150},
    {.id = 141, .kind = "Button", .caption = "&Insert row", .style = BS_PUSHBUTTON, .x = 7, .y = 182, .cx = 50, .cy = 14},
    {.id = 142, .kind = "Button", .caption = "De&lete row", .style = BS_PUSHBUTTON, .x = 60, .y = 182, .cx = 50, .cy = 14},
    {.id = 1234, .kind = "Button", .caption = ">>", .style = BS_PUSHBUTTON, .x = 113, .y = 182, .cx = 20, .cy = 14},
    {.id = 991, .kind = "Button", .caption = "&Notes", .style = BS_PUSHBUTTON, .x = 170, .y = 182, .cx = 50, .cy = 14},
    {.id = 407, .kind = "Button", .caption = "&OK", .style = BS_PUSHBUTTON, .x = 228, .y = 182, .cx = 50, .cy = 14},
    {.id = 2, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 286, .y = 182, .cx = 50, .cy = 14},
};

// A movable block kept locked for the dialog's lifetime.
struct LockedBlock {
    // The block has no destructor: FreeStructBlocks must be called, and copying the struct copies
    // the handle without a second allocation.
    HGLOBAL handle = 0;
    uint8_t* bytes = nullptr;
    // The memory comes zeroed, which the rows rely on for empty notes handles and the item list
    // for the blank entry's key 0. A false answer can leave a handle behind, so `free` is still
    // due.
    bool allocate(size_t size) {
        handle = GlobalAlloc(GHND, size);
        bytes = handle ? static_cast<uint8_t*>(GlobalLock(handle)) : nullptr;
        return bytes != nullptr;
    }
    void free() {
        if (bytes) GlobalUnlock(handle);
        if (handle) GlobalFree(handle);
        handle = 0;
        bytes = nullptr;
    }
};

struct StructFieldsState {
    // One static state serves the dialog, because the control's callback brings no context of its
    // own. RunStructFieldsDialog resets it before each use, so two of these dialogs cannot be open
    // together.
    HWND dialog = 0;
    // The structure whose members are in the rows. While the combo box is changing it still names
    // the previous structure, until LoadStructMembers reads the new selection.
    int32_t structureKey = 0;
    // Set by the load and set again by CheckStructMembers. The save trusts the value from the
    // check, so it must not run without it.
    int32_t usedRows = 0;
    // Stored members past the rows the form holds: not shown, so the save leaves them as they are.
    std::vector<int32_t> unshownKeys;
    // Counts the blank entry at position 0 as well, so three selectable fields give 4.
    int32_t eligibleCount = 0;
    LockedBlock rows;
    LockedBlock header;
    LockedBlock columns;
    LockedBlock items;
    uint32_t routineToken = 0;
    // -1 stands for a lock not held, which lets ReleaseStructLocks run after a partial opening and
    // again after the dialog has closed.
    int32_t lockCodes[3] = {-1, -1, -1};
    bool treeBuilt = false;
    // Set before the dialog ends, so that commands still arriving afterwards are ignored by
    // StructFieldsProc.
    bool ending = false;
};

// Pairs of table and index, in the order in which they are locked. Table 59 is locked on two
// indexes, and a lock must be released with the same pair it was taken with.
constexpr struct {
    int32_t table;
    int32_t field;
} kStructLocks[3] = {{58, 0}, {59, 0}, {59, 1}};

StructFieldsState& StructFields() {
    static StructFieldsState state;
    return state;
}

// Does no range check; `r` must be in 0 to 199 and the rows must be allocated. Row 2 starts at
// byte 114.
uint8_t* Row(int32_t r) { return StructFields().rows.bytes + static_cast<size_t>(r) * struct_row::size; }
// Needs the definition block: unlike the rows' users, it has no fallback, so it may be called only
// after PrepareStructBlocks has allocated the header.
int32_t HeaderValue(size_t offset) { return bytes::load_i32(StructFields().header.bytes, offset); }
void SetHeaderValue(size_t offset, int32_t value) { bytes::store_i32(StructFields().header.bytes, offset, value); }
uint8_t* ColumnOf(int32_t c) { return StructFields().columns.bytes + static_cast<size_t>(c) * form_column::size; }
// Locks the row's notes for use, and each call must be paired with UnlockNotesOfRow. The returned
// block has no data when the row has no notes block or the lock fails, so callers test `data()`
// before using it.
HostBlock NotesOfRow(uint8_t* row) {
    HGLOBAL handle = bytes::load_u32(row, struct_row::notes);
    return HostBlock(handle ? GlobalLock(handle) : nullptr, notes_block::size);
}
void UnlockNotesOfRow(uint8_t* row) {
    if (HGLOBAL handle = bytes::load_u32(row, struct_row::notes)) GlobalUnlock(handle);
}

std::string DataFieldName(int32_t key) {
    char name[64] = {};
    LibraryHost().RequestGetRepoItemName(field::table.number, key, name, 0);
    return name;
}

// The type of the data field with the key; 0 when it cannot be read.
uint8_t GetDataFieldType(int32_t key) {
    const FoundHostRecords found = FindHostRecordsByKey(field::table.number, field::key_index, key);
    return found.status == 0 && found.count() > 0 ? bytes::load_u8(found.record(0), field::data_type.offset) : 0;
}

// The number of data fields (0 when the table cannot be read).
int32_t GetDataFieldsTableCount() {
    int32_t count = 0;
    WalkHostTable(field::table.number, field::key_index, field::size.bytes, [&](const uint8_t*) { ++count; });
    return count;
}

bool HasNotesBlock(uint8_t* row) { return bytes::load_u32(row, struct_row::notes) != 0; }

// Creates the block on first need and leaves it with the row from then on; ClearStructRow reuses
// it and FreeStructBlocks frees it. The handle is stored even when it is 0, so a refused
// allocation looks like a row without notes and may be tried again.
bool EnsureNotesBlock(uint8_t* row) {
    if (HasNotesBlock(row)) return true;
    HGLOBAL block = GlobalAlloc(GHND, notes_block::size.bytes);
    bytes::store_u32(row, struct_row::notes, block);
    return block != 0;
}

// Resets a row to its numbered empty state. The notes are released through the host, but the block
// and its handle stay in the row for reuse. Clearing the record key is what later makes
// SaveStructMembers delete the stored member, since no used row names it then.
void ClearStructRow(int32_t r) {
    uint8_t* row = Row(r);
    // Order numbers start at 1, so row 0 shows 1.
    bytes::store_i32(row, struct_row::order, r + 1);
    bytes::store_i32(row, struct_row::data_field, 0);
    row[struct_row::type] = kBlankType;
    bytes::store_i32(row, struct_row::array_count, 0);
    if (HasNotesBlock(row)) {
        HostBlock notes = NotesOfRow(row);
        if (notes.data()) LibraryHost().RequestFreeObjectNotes(notes.data());
        UnlockNotesOfRow(row);
    }
    std::memset(row + struct_row::alias, 0, kAliasBytes);
    bytes::store_i32(row, struct_row::record_key, 0);
}

void ClearAllStructRows() {
    // Covers the whole block, not just the used rows, because CheckStructMembers looks for data
    // fields in rows beyond them.
    for (int32_t r = 0; r < kRowCount; ++r) ClearStructRow(r);
    SetHeaderValue(form_definition::first_visible_row, 0);
    SetHeaderValue(form_definition::current_row, 0);
    SetHeaderValue(form_definition::current_column, 0);
}

// The item list of column 1: a blank entry, then every ordinary data field in key order.
void RebuildItemList() {
    StructFieldsState& s = StructFields();
    const int32_t fields = GetDataFieldsTableCount();
    // Leaves room for the blank entry besides the fields, and for at least two entries: 10 fields
    // ask for 11 entries, an empty table for 2.
    const size_t entries = static_cast<size_t>(std::max(fields + 1, 2));
    s.items.free();
    if (!s.items.allocate(entries * kItemBytes)) return;
    // Counting starts at 1 because entry 0 is the blank one. Just its name is written; its key is
    // 0 from the zeroed allocation, and choosing it gives a row no data field.
    int32_t count = 1;
    bytes::store_text(s.items.bytes, 4, kItemBytes - 4, " ");
    WalkHostTable(field::table.number, field::key_index, field::size.bytes, [&](const uint8_t* record) {
        // Fields with a nonzero system kind were counted for the size but are left out here, so
        // the block can be larger than the list. The first test keeps the fill inside the block if
        // the table has grown since the count.
        if (static_cast<size_t>(count) >= entries || bytes::load_u8(record, field::system_kind.offset) != 0) return;
        uint8_t* entry = s.items.bytes + static_cast<size_t>(count) * kItemBytes;
        bytes::store_i32(entry, 0, bytes::load_i32(record, 0));
        bytes::store_text(entry, 4, kItemBytes - 4, bytes::load_text(record, field::name.offset, field::name.width));
        ++count;
    });
    s.eligibleCount = count;
    // The list was freed and allocated anew, so the column needs the new handle and the new count
    // together.
    bytes::store_u32(ColumnOf(1), kColumnItemList, s.items.handle);
    bytes::store_i32(ColumnOf(1), kColumnItemCount, count);
}

bool IsEligible(int32_t key) {
    const StructFieldsState& s = StructFields();
    // Starts at 1 to pass over the blank entry, whose key 0 would otherwise make an empty data
    // field count as eligible.
    for (int32_t i = 1; i < s.eligibleCount; ++i)
        if (bytes::load_i32(s.items.bytes, static_cast<size_t>(i) * kItemBytes) == key) return true;
    return false;
}

void RefreshStructItems() {
    StructFieldsState& s = StructFields();
    // The current cell is saved around the layout call, which may move it. The call passes 0 where
    // the one in OpenStructFields passes the row size.
    const int32_t row = HeaderValue(form_definition::current_row);
    const int32_t column = HeaderValue(form_definition::current_column);
    RebuildItemList();
    LibraryHost().RequestInitFormControlLayout(GetDlgItem(s.dialog, kGrid), s.header.bytes, s.rows.bytes,
                                               s.columns.bytes, 0);
    SetHeaderValue(form_definition::current_row, row);
    SetHeaderValue(form_definition::current_column, column);
}

// Fills the rows from the structure selected in the combo box. It writes just the rows it needs,
// so ClearAllStructRows must run first or rows of a longer structure would remain behind the new
// ones.
void LoadStructMembers() {
    StructFieldsState& s = StructFields();
    s.structureKey = LibraryHost().RequestGetComboSelKey(s.dialog, kStructureCombo);
    s.usedRows = 0;
    s.unshownKeys.clear();
    FoundHostRecords found = FindHostRecordsByKey(member::table.number, member::structure_index, s.structureKey);
    if (found.status == 0) {
        // The pointers refer to records inside `found`, which must live until the last of them has
        // been read. Sorting the pointers leaves the records where they are.
        std::vector<const uint8_t*> members;
        for (size_t i = 0; i < found.count(); ++i) members.push_back(found.record(i));
        // The index gives the members of the structure, and their position gives the order shown.
        // The sort is stable, so members with equal positions keep the order in which they were
        // found.
        std::stable_sort(members.begin(), members.end(), [](const uint8_t* a, const uint8_t* b) {
            return bytes::load_i32(a, member::position.offset) < bytes::load_i32(b, member::position.offset);
        });
        for (size_t i = 0; i < members.size() && i < static_cast<size_t>(kRowCount); ++i) {
            const uint8_t* m = members[i];
            uint8_t* row = Row(static_cast<int32_t>(i));
            const int32_t dataField = bytes::load_i32(m, member::member_field.offset);
            bytes::store_i32(row, struct_row::data_field, dataField);
            bytes::store_i32(row, struct_row::order, bytes::load_i32(m, member::position.offset));
            // The type is not part of the member record and is looked up from its data field.
            row[struct_row::type] = GetDataFieldType(dataField);
            bytes::store_i32(row, struct_row::array_count, bytes::load_i32(m, member::link_value.offset));
            const std::string alias = bytes::load_text(m, member::member_name.offset, member::member_name.width);
            bytes::store_text(row, struct_row::alias, kAliasBytes, alias);
            // Ties the row to its stored member; SaveStructMembers uses it to tell kept members
            // from deleted and new ones.
            bytes::store_i32(row, struct_row::record_key, bytes::load_i32(m, member::key.offset));
            // Without a notes block the member is still loaded; its row then has no note to show.
            if (EnsureNotesBlock(row)) {
                HostBlock notes = NotesOfRow(row);
                if (notes.data() != nullptr) {
                    notes.set(notes_block::kind_label, "Data");
                    notes.set(notes_block::name, alias);
                    // The text id must be in the block before the host is asked to load the note.
                    // A block that already has a text is not loaded again.
                    notes.set(notes_block::text_id, bytes::load_i32(m, member::long_text.offset));
                    if (notes.get(notes_block::text) == 0) LibraryHost().RequestLoadObjectNotes(notes.data());
                }
                UnlockNotesOfRow(row);
            }
            ++s.usedRows;
        }
        // With 203 members, the first 200 fill the rows and the keys of the last 3 are kept here,
        // so that the save does not take them for deleted ones.
        for (size_t i = static_cast<size_t>(kRowCount); i < members.size(); ++i)
            s.unshownKeys.push_back(bytes::load_i32(members[i], member::key.offset));
    }
    SetHeaderValue(form_definition::row_count, s.usedRows);
    LibraryHost().RequestInvalidateControlArea(s.dialog, kGrid);
}

void SelectStructureByName(int32_t key) {
    const std::string name = DataFieldName(key);
    // The search starts before the first entry. An empty name would match the first entry it
    // meets, so in that case, as when nothing matches, the selection is removed. Selecting through
    // messages sends no CBN_SELCHANGE, so this does not run ChangeStructure again.
    if (SendDlgItemMessageA(StructFields().dialog, kStructureCombo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(name.c_str())) < 0 ||
        name.empty())
        SendDlgItemMessageA(StructFields().dialog, kStructureCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// The check before a save: 0 or a message number.
int32_t CheckStructMembers() {
    StructFieldsState& s = StructFields();
    if (s.structureKey == 0) return kNoStructure;
    // Assumes a full form, then shortens it to the first row without a data field. With fields in
    // rows 0, 1 and 4 this gives 2, and row 4 is then reported as lying behind a gap.
    s.usedRows = kRowCount;
    for (int32_t r = 0; r < kRowCount; ++r) {
        if (bytes::load_i32(Row(r), struct_row::data_field) == 0) {
            s.usedRows = r;
            break;
        }
    }
    // The row at `usedRows` is known to be empty, so the search starts one row later.
    for (int32_t r = s.usedRows + 1; r < kRowCount; ++r)
        if (bytes::load_i32(Row(r), struct_row::data_field) != 0) return kGapOrNotEligible;
    for (int32_t r = 0; r < s.usedRows; ++r) {
        uint8_t* row = Row(r);
        char alias[272] = {};
        // Copies 35 bytes into a zeroed buffer, so the text is terminated even when the alias
        // fills its whole width.
        std::memcpy(alias, row + struct_row::alias, kMemberAliasWidth);
        LibraryHost().RequestTrimName(alias, kMemberAliasWidth);
        LibraryHost().RequestClearTextTailBytes(alias, kMemberAliasWidth);
        // The field is cleared first so that no bytes of a longer alias remain behind the trimmed
        // one.
        std::memset(row + struct_row::alias, 0, kAliasBytes);
        std::memcpy(row + struct_row::alias, alias, std::min<size_t>(std::strlen(alias), kMemberAliasWidth));
        if (alias[0] == 0 || alias[0] == ' ') return kAliasNotValid;
        // A blank inside, or any change the sanitizer makes (characters replaced, the text cut), means
        // it is no identifier.
        char copy[272] = {};
        std::strcpy(copy, alias);
        const int32_t changes = LibraryHost().RequestSanitizeIdentifier(copy, 32);
        if (std::strchr(alias, ' ') != nullptr || changes > 1 || std::strcmp(copy, alias) != 0) return kAliasNotValid;
        // Earlier rows were trimmed and cleared by this same loop, so equal aliases are equal byte
        // for byte. The comparison is case-sensitive: `Total` and `total` count as different.
        for (int32_t earlier = 0; earlier < r; ++earlier)
            if (std::strncmp(reinterpret_cast<const char*>(Row(earlier) + struct_row::alias), alias, kAliasBytes) == 0)
                return kAliasTwice;
        const int32_t dataField = bytes::load_i32(row, struct_row::data_field);
        // A structure may not be its own member; the test covers direct membership in the
        // structure shown.
        if (dataField == s.structureKey) return kStructureInItself;
        if (!IsEligible(dataField)) {
            bytes::store_i32(row, struct_row::data_field, 0);
            if (r != s.usedRows - 1) return kGapOrNotEligible;
        }
    }
    return 0;
}

// The note text id a row's record carries: a changed note is saved first.
int32_t RowNoteTextId(uint8_t* row, int32_t loadedId) {
    if (!HasNotesBlock(row)) return 0;
    HostBlock notes = NotesOfRow(row);
    int32_t id = loadedId;
    if (notes.data() && notes.get(notes_block::state) != notes_state::nothing_loaded) {
        id = LibraryHost().RequestSaveObjectNotes(notes.data()) == 0 ? notes.get(notes_block::text_id) : 0;
    } else if (notes.data()) {
        id = notes.get(notes_block::text_id);
    }
    UnlockNotesOfRow(row);
    return id;
}

// Writes the form's values into a record and leaves its key and structure alone, so the same
// function serves stored and new members. It can save the row's note through RowNoteTextId, so it
// is more than a copy.
void PutRowIntoMember(uint8_t* record, int32_t r) {
    uint8_t* row = Row(r);
    bytes::store_i32(record, member::member_field.offset, bytes::load_i32(row, struct_row::data_field));
    // The position comes from the row's place, not from its order field, which closes the gaps
    // left by deleted members: rows 0, 1 and 2 are stored as 1, 2 and 3.
    bytes::store_i32(record, member::position.offset, r + 1);
    bytes::store_i32(record, member::link_value.offset, bytes::load_i32(row, struct_row::array_count));
    bytes::store_text(record, member::member_name.offset, member::member_name.width,
                      bytes::load_text(row, struct_row::alias, kAliasBytes));
    bytes::store_i32(record, member::long_text.offset,
                     RowNoteTextId(row, bytes::load_i32(record, member::long_text.offset)));
}

// Looks for the used row that came from a stored member, or gives -1. Key 0 is not searched for,
// because new rows hold it and would match.
int32_t UsedRowOfRecord(int32_t recordKey) {
    for (int32_t r = 0; recordKey != 0 && r < StructFields().usedRows; ++r)
        if (bytes::load_i32(Row(r), struct_row::record_key) == recordKey) return r;
    return -1;
}

// The save after a passing check: 0 or the first failing status.
int32_t SaveStructMembers() {
    StructFieldsState& s = StructFields();
    FoundHostRecords stored = FindHostRecordsByKey(member::table.number, member::structure_index, s.structureKey);
    for (size_t i = 0; stored.status == 0 && i < stored.count(); ++i) {
        uint8_t* record = stored.record(i);
        const int32_t key = bytes::load_i32(record, member::key.offset);
        // A stored member survives if a used row still names it or if it was beyond the rows the
        // form could show.
        if (UsedRowOfRecord(key) >= 0 ||
            std::find(s.unshownKeys.begin(), s.unshownKeys.end(), key) != s.unshownKeys.end())
            continue;
        if (int32_t status = LibraryHost().RequestWriteRepoRecord(kMemberWriteDelete, member::table.number, record)) return status;
        // The note text is deleted after its member, so a refused delete leaves the member with
        // its text.
        if (int32_t text = bytes::load_i32(record, member::long_text.offset)) LibraryHost().RequestDeleteLongText(text, 0);
    }
    // Reads the members again, because the first result still includes those just deleted.
    stored = FindHostRecordsByKey(member::table.number, member::structure_index, s.structureKey);
    for (size_t i = 0; stored.status == 0 && i < stored.count(); ++i) {
        uint8_t* record = stored.record(i);
        const int32_t r = UsedRowOfRecord(bytes::load_i32(record, member::key.offset));
        // Members without a row at this point are the unshown ones, and they are not rewritten.
        if (r < 0) continue;
        PutRowIntoMember(record, r);
        if (int32_t status = LibraryHost().RequestWriteRepoRecord(kMemberWriteUpdate, member::table.number, record)) return status;
    }
    int32_t nextKey = 0;
    for (int32_t r = 0; r < s.usedRows; ++r) {
        if (bytes::load_i32(Row(r), struct_row::record_key) != 0) continue;
        // The host is asked for a key once, at the first new row, and further rows count on from
        // it. With 41 as the first key, three new rows get 41, 42 and 43.
        if (nextKey == 0) nextKey = LibraryHost().RequestNextRepoKey(member::table.number);
        // A new record starts as zeros, so fields that are not set here or in PutRowIntoMember are
        // stored as 0.
        std::vector<uint8_t> record(member::size.bytes, 0);
        bytes::store_i32(record.data(), member::key.offset, nextKey);
        bytes::store_i32(record.data(), member::structure.offset, s.structureKey);
        PutRowIntoMember(record.data(), r);
        if (int32_t status = LibraryHost().RequestWriteRepoRecord(kMemberWriteAdd, member::table.number, record.data()))
            return status;
        // Noting the key at once makes the row a stored one. If a later row fails and the user
        // saves again, this member is updated rather than added a second time.
        bytes::store_i32(Row(r), struct_row::record_key, nextKey);
        ++nextKey;
    }
    return 0;
}

// Check and save; errors shown, the previous structure selected again. True on success.
bool CheckAndSaveStructure(int32_t previousKey) {
    StructFieldsState& s = StructFields();
    if (int32_t message = CheckStructMembers()) {
        LibraryHost().RequestShowCatalogError(s.dialog, message, 0);
        SelectStructureByName(previousKey);
        return false;
    }
    if (int32_t status = SaveStructMembers()) {
        LibraryHost().RequestShowCatalogError(s.dialog, 0, status);
        SelectStructureByName(previousKey);
        return false;
    }
    return true;
}

// A text still in the cell editor has not reached the row yet. The message makes the control leave
// its cell, and a nonzero answer means the text was refused, so the callers must stop before they
// check and save.
bool GridRefusesToLeave() {
    return SendDlgItemMessageA(StructFields().dialog, kGrid, kFormLeaveCellMessage, 0, 0) != 0;
}

void ReleaseStructLocks() {
    StructFieldsState& s = StructFields();
    for (int i = 0; i < 3; ++i) {
        if (s.lockCodes[i] != -1)
            LibraryHost().RequestReleaseRepoTable(s.lockCodes[i], kStructLocks[i].table, kStructLocks[i].field);
        // Marked as not held after the release, so a later call passes over it.
        s.lockCodes[i] = -1;
    }
}

// The common way out for OK, Cancel and a failed opening. The blocks are not freed here, since the
// control may still use them; RunStructFieldsDialog frees them after DialogBoxParamA has returned.
void CloseStructFields(int result) {
    StructFieldsState& s = StructFields();
    s.ending = true;
    ReleaseStructLocks();
    EndDialog(s.dialog, result);
}

void ChangeStructure() {
    StructFieldsState& s = StructFields();
    if (GridRefusesToLeave()) return;
    // The combo box already shows the new choice, but `structureKey` still names the structure in
    // the rows. The save relies on this to write the members under the old structure, so the rows
    // must not be reloaded before it succeeds.
    const int32_t previous = s.structureKey;
    if (!CheckAndSaveStructure(previous)) return;
    ClearAllStructRows();
    LoadStructMembers();
}

// Saves, tells the host about the change, then closes. A refused cell, a failed check or a failed
// write leaves the dialog open with its rows kept.
void OkStructFields() {
    StructFieldsState& s = StructFields();
    if (GridRefusesToLeave()) return;
    if (!CheckAndSaveStructure(s.structureKey)) return;
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        LibraryHost().RequestWriteRepoTable(member::table.number);
        LibraryHost().RequestSaveOrgTextsTable();
    }
    LibraryHost().RequestSetHostValue(2, 1);
    LibraryHost().RequestBroadcastChangeNotice('O');
    CloseStructFields(0);
}

void AliasFromDataField() {
    StructFieldsState& s = StructFields();
    uint8_t* row = Row(HeaderValue(form_definition::current_row));
    char text[272] = {};
    // Copies at most 35 characters into a zeroed buffer, so the text stays terminated even when
    // the field's name is longer.
    std::strncpy(text, TrimmedText(DataFieldName(bytes::load_i32(row, struct_row::data_field))).c_str(), kMemberAliasWidth);
    LibraryHost().RequestSanitizeIdentifier(text, 32);
    LibraryHost().RequestClearTextTailBytes(text, kMemberAliasWidth);
    // The alias is replaced whole; a shorter name leaves nothing of the previous alias behind. The
    // grid is then redrawn because the row was changed without the control taking part.
    std::memset(row + struct_row::alias, 0, kAliasBytes);
    std::memcpy(row + struct_row::alias, text, std::min<size_t>(std::strlen(text), kMemberAliasWidth));
    LibraryHost().RequestInvalidateControlArea(s.dialog, kGrid);
}

void ShowRowNotes() {
    StructFieldsState& s = StructFields();
    uint8_t* row = Row(HeaderValue(form_definition::current_row));
    const int32_t dataField = bytes::load_i32(row, struct_row::data_field);
    // A row without a data field has no notes to open, and if no block can be had nothing is shown
    // either.
    if (dataField == 0 || !EnsureNotesBlock(row)) return;
    HostBlock notes = NotesOfRow(row);
    if (notes.data()) {
        notes.set(notes_block::name, DataFieldName(dataField));
        LibraryHost().RequestShowNotesDialog(s.dialog, notes.data());
    }
    // The edited note stays in the row's block. It reaches the store when the structure is saved,
    // through RowNoteTextId.
    UnlockNotesOfRow(row);
}

// Works out the text from the row's values, with the case numbers following `kStructColumns`. A
// count of 0 and a missing data field show as empty cells.
std::string StructCellText(int32_t r, int32_t column) {
    uint8_t* row = Row(r);
    const int32_t dataField = bytes::load_i32(row, struct_row::data_field);
    switch (column) {
    case 0: {
        char text[16];
        // The number is padded to two places, so 3 gives a blank and a 3, and 12 fills both.
        std::snprintf(text, sizeof text, "%2d", bytes::load_i32(row, struct_row::order));
        return text;
    }
    case 1: return dataField != 0 ? DataFieldName(dataField) : "";
    case 2: {
        if (dataField == 0 || row[struct_row::type] == kBlankType) return "";
        char text[40] = {};
        LibraryHost().RequestLoadShortString(kMemberTypeStrings + row[struct_row::type], text);
        return text;
    }
    case 3: {
        int32_t count = bytes::load_i32(row, struct_row::array_count);
        if (count == 0) return "";
        char text[128] = {};
        LibraryHost().RequestFormatTypedValue(kCountNumberKind, &count, text, 0);
        return text;
    }
    case 4: return bytes::load_text(row, struct_row::alias, kAliasBytes);
    default: return "";
    }
}

// Moves the editor's text into the current row when the control leaves a cell. 0 accepts the text;
// another value refuses it. Just the count and the alias can be typed, so the other columns are
// accepted unchanged.
int AcceptStructCell(HWND grid) {
    StructFieldsState& s = StructFields();
    uint8_t* row = Row(HeaderValue(form_definition::current_row));
    char typed[272] = {};
    GetWindowTextA(static_cast<HWND>(HeaderValue(form_definition::editor)), typed, kFormCellTextBytes);
    switch (HeaderValue(form_definition::current_column)) {
    case 3: {
        // The count is reset before parsing, so an emptied cell means 0, and a refused text leaves
        // 0 in the row as well.
        bytes::store_i32(row, struct_row::array_count, 0);
        if (typed[0] == 0) return 0;
        LibraryHost().RequestTrimName(typed, kFormCellTextBytes);
        double value = 0;
        const int32_t failed = LibraryHost().RequestParseCurrencyAmount(typed, &value, 0, 0);
        // The fraction is cut off before the comparison: 3.7 is stored as 3, while 1 and 1.9 are
        // both refused.
        if (failed != 0 || std::trunc(value) == 1) {
            LibraryHost().RequestShowCatalogError(GetParent(grid), kBadArrayCount, 0);
            return kBadArrayCount;
        }
        bytes::store_i32(row, struct_row::array_count, static_cast<int32_t>(std::trunc(value)));
        return 0;
    }
    case 4: {
        LibraryHost().RequestTrimName(typed, kFormCellTextBytes);
        // Cuts the alias to 35 characters, the width the row can hold with its closing zero.
        // Whether it is a valid identifier is not tested here but in CheckStructMembers.
        typed[kMemberAliasWidth] = 0;
        if (typed[0] == 0)
            LibraryHost().RequestClearTextTailBytes(typed, kMemberAliasWidth);
        else
            LibraryHost().RequestPadWithBlanks(typed, kMemberAliasWidth);
        std::memset(row + struct_row::alias, 0, kAliasBytes);
        std::memcpy(row + struct_row::alias, typed, std::min<size_t>(std::strlen(typed), kMemberAliasWidth));
        return 0;
    }
    default: (void)s; return 0;
    }
}

// The control's way back into the dialog, called through the token stored in the definition block.
// The texts and checks take their position from that block; just ClearRow uses the `row` argument.
int StructCellRoutine(HWND grid, int32_t kind, int32_t row, char* text) {
    StructFieldsState& s = StructFields();
    switch (kind) {
    case form_request::LeaveCell: return AcceptStructCell(grid);
    case form_request::ClearRow:
        if (row >= 0 && row < kRowCount) ClearStructRow(row);
        return 0;
    case form_request::VisibleTexts: {
        HGLOBAL block = static_cast<HGLOBAL>(HeaderValue(form_definition::cell_texts));
        auto* texts = static_cast<char*>(GlobalLock(block));
        if (texts == nullptr) return 0;
        const size_t room = GlobalSize(block);
        const int32_t first = HeaderValue(form_definition::first_visible_row);
        // The control reads one cell more than it has columns in each row.
        const size_t stride = static_cast<size_t>(kColumnCount + 1) * kFormCellTextBytes;
        // `r` is the slot in the text block and `first + r` the row shown there, limited so that
        // scrolling near the end does not read past row 199.
        for (int32_t r = 0; r < HeaderValue(form_definition::visible_rows) && first + r < kRowCount; ++r) {
            for (int32_t c = 0; c < kColumnCount; ++c) {
                // Five columns give a stride of six cells, so slot 1, column 2 starts at cell 8.
                const size_t at = static_cast<size_t>(r) * stride + static_cast<size_t>(c) * kFormCellTextBytes;
                // Stops before a cell that would not fit whole in the control's block.
                if (at + kFormCellTextBytes > room) break;
                bytes::store_text(reinterpret_cast<uint8_t*>(texts), at, kFormCellTextBytes, StructCellText(first + r, c));
            }
        }
        GlobalUnlock(block);
        return 0;
    }
    case form_request::CellText: {
        const int32_t r = HeaderValue(form_definition::current_row);
        const int32_t column = HeaderValue(form_definition::current_column);
        if (text != nullptr) bytes::store_text(reinterpret_cast<uint8_t*>(text), 0, kFormCellTextBytes, StructCellText(r, column));
        // Asking for the text of the data field cell also gives the row its notes block.
        if (column == 1) EnsureNotesBlock(Row(r));
        (void)s;
        return 0;
    }
    default: return 0;
    }
}

// The order matters: locks first, then the blocks go to the control, the combo box is filled and a
// structure selected, and the members are loaded last because LoadStructMembers reads the combo
// box.
BOOL OpenStructFields(HWND dialog, LPARAM init) {
    StructFieldsState& s = StructFields();
    s.dialog = dialog;
    for (int i = 0; i < 3; ++i) {
        s.lockCodes[i] = LibraryHost().RequestLockRepoTable(kStructLocks[i].table, kStructLocks[i].field);
        if (s.lockCodes[i] == -1) {
            // Nothing stays locked: the dialog cannot work without its tables.
            LibraryHost().RequestShowCatalogError(dialog, 0, 1);
            // Releases the locks taken before the failing one; their codes are known and the rest
            // are still -1.
            CloseStructFields(0);
            return TRUE;
        }
    }
    LibraryHost().RequestInitFormControlLayout(GetDlgItem(dialog, kGrid), s.header.bytes, s.rows.bytes, s.columns.bytes,
                                               struct_row::size);
    // The key travels in the high word of the init value, where RunStructFieldsDialog puts it: 5
    // arrives as 0x00050000.
    s.structureKey = HIWORD(static_cast<uintptr_t>(init));
    for (int id : {1030, 132, 286, 450}) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
    LibraryHost().RequestLoadDataFieldCombo(dialog, 0, kStructureCombo, kStructureComboKind);
    RefreshStructItems();
    SelectStructureByName(s.structureKey);
    // Opened without a structure, the dialog starts with the first one in the list. Opened for a
    // given one, it hides the buttons for inserting and deleting rows.
    if (s.structureKey == 0) {
        SendDlgItemMessageA(dialog, kStructureCombo, CB_SETCURSEL, 0, 0);
    } else {
        ShowWindow(GetDlgItem(dialog, kInsertRow), SW_HIDE);
        ShowWindow(GetDlgItem(dialog, kDeleteRow), SW_HIDE);
    }
    ClearAllStructRows();
    LoadStructMembers();
    LibraryHost().RequestBuildFieldTree();
    // Remembered so that RunStructFieldsDialog destroys the field tree just when it was built; a
    // failed lock ends the opening before this point.
    s.treeBuilt = true;
    return TRUE;
}

INT_PTR StructFieldsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return OpenStructFields(dialog, lParam);
    case WM_PAINT:
        PaintListDialog(dialog, kStructFrames, static_cast<int32_t>(std::size(kStructFrames)));
        return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(dialog, message, wParam);
    case WM_COMMAND:
        // After CloseStructFields the locks are gone, so a late command must not start another
        // check or save.
        if (StructFields().ending) return TRUE;
        switch (LOWORD(wParam)) {
        case kStructureCombo:
            // Other notifications of the combo box, such as opening its list, also arrive here and
            // must not save or reload anything.
            if (HIWORD(wParam) == CBN_SELCHANGE) ChangeStructure();
            return TRUE;
        case kOkButton: OkStructFields(); return TRUE;
        case kCancelButton: CloseStructFields(0); return TRUE;
        case kAliasButton: AliasFromDataField(); return TRUE;
        case kNotesButton: ShowRowNotes(); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

// Sets up the blocks the control works in, before the dialog exists. On false, the blocks already
// allocated stay in the state, and FreeStructBlocks must still be called.
bool PrepareStructBlocks() {
    StructFieldsState& s = StructFields();
    if (!s.rows.allocate(static_cast<size_t>(kRowCount) * struct_row::size) || !s.header.allocate(form_definition::size) ||
        !s.columns.allocate(static_cast<size_t>(kColumnCount) * form_column::size))
        return false;
    SetHeaderValue(form_definition::column_count, kColumnCount);
    s.routineToken = MakeAddressToken(reinterpret_cast<const void*>(&StructCellRoutine));
    bytes::store_u32(s.header.bytes, form_definition::cell_routine, s.routineToken);
    s.header.bytes[form_definition::has_header] = 1;
    for (int32_t c = 0; c < kColumnCount; ++c) {
        uint8_t* column = ColumnOf(c);
        bytes::store_text(column, form_column::caption, 36, kStructColumns[c].title);
        bytes::store_i32(column, form_column::text_limit, kStructColumns[c].textLimit);
        bytes::store_i32(column, form_column::relative_width, kStructColumns[c].weight);
        // Marks the column as having no list. This loop must come before RebuildItemList, or it
        // would overwrite the count stored for column 1.
        bytes::store_i32(column, kColumnItemCount, -1);
        column[form_column::skipped] = kStructColumns[c].skipped ? 1 : 0;
        column[form_column::read_only] = kStructColumns[c].readOnly ? 1 : 0;
    }
    ColumnOf(1)[form_column::sorted_list] = 1;
    RebuildItemList();
    ClearAllStructRows();
    return true;
}

void FreeStructBlocks() {
    StructFieldsState& s = StructFields();
    if (s.rows.bytes) {
        // A row's note text goes with its block: nothing is left behind unreachable.
        for (int32_t r = 0; r < kRowCount; ++r) {
            // The notes handles are stored in the rows, so they must be followed before the row
            // block is freed.
            uint8_t* row = Row(r);
            if (!HasNotesBlock(row)) continue;
            HostBlock notes = NotesOfRow(row);
            if (notes.data()) LibraryHost().RequestFreeObjectNotes(notes.data());
            UnlockNotesOfRow(row);
            GlobalFree(bytes::load_u32(row, struct_row::notes));
        }
    }
    s.items.free();
    if (s.header.bytes) {
        // The cell text handle is read from the definition block, so this must come before the
        // header is freed.
        if (HGLOBAL texts = static_cast<HGLOBAL>(HeaderValue(form_definition::cell_texts))) GlobalFree(texts);
    }
    s.columns.free();
    s.header.free();
    s.rows.free();
    if (s.routineToken) ReleaseAddressToken(s.routineToken);
    s.routineToken = 0;
}

}  // namespace

int32_t RunStructFieldsDialog(HWND owner, int32_t id) {
    // Starts from an empty state, which also discards the handles held in it; the previous run
    // must have freed its blocks, as the end of this function does.
    StructFields() = StructFieldsState{};
    const bool prepared = PrepareStructBlocks();
    DialogTemplate tpl{};
    tpl.caption = "Data Structure Details";
    tpl.cx = 345;
    tpl.cy = 203;
    tpl.items = kStructItems;
    tpl.count = std::size(kStructItems);
    RegisterDialogTemplate(FieldsModule().instance, kStructTemplate, tpl);
    if (prepared) {
        // Packs the structure's key into the high word, with the low word 0; OpenStructFields
        // takes it out again. 0 means that no structure was chosen beforehand.
        const LPARAM init = static_cast<LPARAM>(MAKELONG(0, static_cast<WORD>(id)));
        DialogBoxParamA(FieldsModule().instance, kStructTemplate, owner, StructFieldsProc, init);
        if (StructFields().treeBuilt) LibraryHost().RequestDestroyFieldTree();
    }
    // Runs on each path, also when the blocks were refused. Locks already released by
    // CloseStructFields are marked -1 and are passed over.
    ReleaseStructLocks();
    // Follows DialogBoxParamA because the grid control reads and writes these blocks in place for
    // as long as the dialog exists.
    FreeStructBlocks();
    return 0;
}
