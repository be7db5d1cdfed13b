// The application sheet's Parameters page: the input and output structures, the parameters (data
// field, direction, action) in the host's form control, and in the workflow modes the program's
// container access, execution user, execution mode and trust mode. It edits the sheet's parameter
// buffer, which the General page loads, and stores it when the sheet saves.
#include "libs/objectfields/application_sheet.h"

#include "libs/objectfields/code_lists_dialog.h"
#include "libs/objectfields/data_fields_dialog.h"
#include "libs/objectfields/dialog_helpers.h"
#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/list_utilities.h"
#include "libs/objectfields/property_sheet.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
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

// The grid holds at most 200 rows, so the row block is 200 * 14 = 2800 bytes. Each loop over the
// rows and the range check use this limit, and the allocation in PrepareApplicationParameterGrid
// must change with it.
constexpr int32_t kAppParamRows = 200, kAppParamColumns = 5;
// These are byte layouts, not structs. A grid row is 14 bytes, a field list entry is a 4-byte key
// plus 36 bytes of text, and a parameter record needs at least 27 bytes, more than the named
// offsets below cover.
constexpr size_t kAppParamRowBytes = 14, kAppParamItemBytes = 40, kAppParamRecordBytes = 27;
constexpr size_t kAppParamColumnItemList = 52, kAppParamColumnItemCount = 56;
constexpr int32_t kAppParamTable = 60, kAppParamFieldTable = 58, kAppParamObjectKind = 4;
// A space marks a direction or action that has not been chosen. Zero cannot serve for this,
// because 0 is a valid choice in both lists.
constexpr uint8_t kAppParamBlank = 32;
constexpr size_t kAppParamFieldCategory = 121, kAppParamFieldType = 40;

namespace app_param_row {
// The record key starts at byte 9, straight after the one-byte direction, so it is unaligned and
// has to be read and written through the bytes helpers.
constexpr size_t order = 0, field = 4, io = 8, record = 9, action = 13;
}
namespace app_param_rec {
// Structures and parameters share this one record layout. Only is_parameter tells them apart:
// nonzero goes to a grid row, zero to the input or output structure.
constexpr size_t key = 0, application = 4, field = 8, order = 12, io = 16, action = 17, is_parameter = 18;
}
namespace app_param_app {
// The five settings from input_access to trust use 10 for inherited; the other values are the
// explicit choices.
constexpr size_t same_data = 84, input_access = 200, output_access = 201, user = 202, mode = 203, trust = 204;
}
namespace apc {
constexpr int kProgramName = 1005, kInput = 737, kOutput = 738, kSameData = 1032, kLabel = 286, kGrid = 9002,
              kGridFrame = 134, kInputAccess = 1033, kInputInherited = 1034, kOutputAccess = 1035,
              kOutputInherited = 1036, kUserLabel = 387, kAgent = 1054, kStarter = 1055, kUserInherited = 1053,
              kModeLabel = 288, kNormal = 1052, kSafe = 1051, kModeInherited = 1050, kTrust = 1049,
              kTrustInherited = 1245, kInsertRow = 141, kDeleteRow = 142, kFields = 1030, kCodes = 610;
}  // namespace apc

// A movable, zero-filled global block that stays locked while it exists. The handle can be handed
// to the form control while the page works through the pointer.
struct AppParamBlock {
    HGLOBAL handle = 0;
    uint8_t* bytes = nullptr;
    // Call free first when the block may already be in use, because the old handle is overwritten
    // here. If locking fails, the handle is kept, so a later free still releases the memory.
    bool allocate(size_t size) {
        handle = GlobalAlloc(GHND, size);
        bytes = handle ? static_cast<uint8_t*>(GlobalLock(handle)) : nullptr;
        return bytes != nullptr;
    }
    // Unlocks only what was locked and then clears both members, so a second call does nothing.
    void free() {
        if (bytes) GlobalUnlock(handle);
        if (handle) GlobalFree(handle);
        handle = 0;
        bytes = nullptr;
    }
};

// One structure record reduced to what the page needs. A record value of 0 means that it has no
// stored key yet.
struct AppStructureRow {
    int32_t order = 0, field = 0, record = 0;
};

// State shared by the dialog procedure, the grid callbacks and the sheet's prepare and free calls.
// The blocks and tokens live from PrepareApplicationParameterGrid to FreeApplicationParameterGrid;
// the other values are refilled each time a program is shown.
struct ApplicationParametersData {
    AppParamBlock rows, header, columns, fieldItems, ioItems, actionItems;
    uint32_t routineToken = 0, fieldFillToken = 0, fieldChoiceToken = 0, ioFillToken = 0, ioChoiceToken = 0,
             actionFillToken = 0, actionChoiceToken = 0;
    int32_t fieldCount = 0;
    int32_t rowCount = 0;
    std::vector<AppStructureRow> structures;
    // The three loaded values are the baseline that SaveAppParameters compares with, to decide
    // whether open processes must hear of the change.
    uint8_t loadedSameData = 0;
    int32_t loadedInput = 0, loadedOutput = 0;
    int32_t editingMode = 0;
    // The host receives the address of this field, so it must stay in storage that outlives the
    // call.
    int32_t addFlag = 0;
    HWND page = 0;
};
// One static instance is enough for one page at a time. The fill and choice routines receive no
// context argument, so they can reach the state only through here.
ApplicationParametersData& AppParams() {
    static ApplicationParametersData data;
    return data;
}

// Does no range check. Callers either loop below kAppParamRows or test AppParamRowInRange first.
uint8_t* AppParamRow(int32_t r) { return AppParams().rows.bytes + static_cast<size_t>(r) * kAppParamRowBytes; }
// Without a header block this returns 0, which the callers read as row 0, column 0 or no open
// list.
int32_t AppParamHeader(size_t offset) {
    return AppParams().header.bytes ? bytes::load_i32(AppParams().header.bytes, offset) : 0;
}
void SetAppParamHeader(size_t offset, int32_t value) {
    if (AppParams().header.bytes) bytes::store_i32(AppParams().header.bytes, offset, value);
}
uint8_t* AppParamColumn(int32_t c) { return AppParams().columns.bytes + static_cast<size_t>(c) * form_column::size; }
bool AppParamRowInRange(int32_t r) { return r >= 0 && r < kAppParamRows && AppParams().rows.bytes; }

// An unused row has field 0, record 0 and blank direction and action, while its order is its
// one-based position: row 0 gets order 1. CheckAppParameters depends on these exact values to
// recognise an empty row.
void ClearAppParamRow(int32_t r) {
    if (!AppParamRowInRange(r)) return;
    uint8_t* row = AppParamRow(r);
    std::memset(row, 0, kAppParamRowBytes);
    bytes::store_i32(row, app_param_row::order, r + 1);
    row[app_param_row::io] = kAppParamBlank;
    row[app_param_row::action] = kAppParamBlank;
}

// The scroll position and current cell go back to the start as well, so the control does not point
// at a row left from the previous program.
void ClearAppParamRows() {
    for (int32_t r = 0; r < kAppParamRows; ++r) ClearAppParamRow(r);
    SetAppParamHeader(form_definition::first_visible_row, 0);
    SetAppParamHeader(form_definition::current_row, 0);
    SetAppParamHeader(form_definition::current_column, 0);
}

// Returns 255 when the lookup fails, finds nothing or yields a record too short to hold byte 40.
// AppParamCellText shows that value as an empty cell.
int32_t AppParamFieldType(int32_t key) {
    const FoundHostRecords found = FindHostRecordsByKey(kAppParamFieldTable, 0, key);
    if (found.status != 0 || found.count() == 0 || found.recordSize <= kAppParamFieldType) return 255;
    return found.record(0)[kAppParamFieldType];
}

std::string AppParamShortString(int32_t id) {
    char text[64] = {};
    LibraryHost().RequestLoadShortString(id, text);
    return text;
}

// Builds the text from the row bytes on each request, so nothing has to be kept in step when a row
// changes. A row outside the grid gives an empty text.
std::string AppParamCellText(int32_t r, int32_t column) {
    if (!AppParamRowInRange(r)) return "";
    const uint8_t* row = AppParamRow(r);
    const int32_t field = bytes::load_i32(row, app_param_row::field);
    switch (column) {
    case 0: {
        char text[16] = {};
        std::snprintf(text, sizeof text, "%2d", r + 1);
        return text;
    }
    case 1: {
        char name[240] = {};
        if (field != 0) LibraryHost().RequestGetRepoItemName(kAppParamFieldTable, field, name, 0);
        return name;
    }
    case 2: {
        if (field == 0) return "";
        const int32_t type = AppParamFieldType(field);
        // The type is an offset into a run of host strings: type 3 loads string 663.
        return type == 255 ? "" : AppParamShortString(660 + type);
    }
    // Direction 1 loads string 651. The blank value 32 is above the limit of 2, so an unset
    // direction shows nothing; the action column works the same way with its limit of 3.
    case 3: return row[app_param_row::io] <= 2 ? AppParamShortString(650 + row[app_param_row::io]) : "";
    case 4: return row[app_param_row::action] <= 3 ? AppParamShortString(690 + row[app_param_row::action]) : "";
    default: return "";
    }
}

// The form control reaches this through the token stored in the header. It can ask to clear one
// row, to supply all visible texts, or to supply the text of the current cell.
int AppParamCellCallback(HWND, int32_t kind, int32_t row, char* text) {
    switch (kind) {
    case form_request::ClearRow: ClearAppParamRow(row); return 0;
    case form_request::VisibleTexts: {
        // The header holds the handle of the text block. It is locked only for this request, and
        // FreeApplicationParameterGrid releases it with the grid.
        HGLOBAL block = static_cast<HGLOBAL>(AppParamHeader(form_definition::cell_texts));
        auto* texts = static_cast<char*>(GlobalLock(block));
        if (texts == nullptr) return 0;
        // The real size of the block limits the writes below, so a block smaller than the visible
        // area is filled only as far as whole cells fit.
        const size_t room = GlobalSize(block);
        const int32_t first = AppParamHeader(form_definition::first_visible_row);
        // The control reads one cell more than it has columns in each row.
        const size_t stride = static_cast<size_t>(kAppParamColumns + 1) * kFormCellTextBytes;
        // Rows are placed relative to the first visible one. With six cells to a row, visible row
        // 2 and column 3 land in cell 2 * 6 + 3 = 15. The second test stops the loop at the last
        // grid row when the view reaches past it.
        for (int32_t r = 0; r < AppParamHeader(form_definition::visible_rows) && first + r < kAppParamRows; ++r) {
            for (int32_t c = 0; c < kAppParamColumns; ++c) {
                const size_t at = static_cast<size_t>(r) * stride + static_cast<size_t>(c) * kFormCellTextBytes;
                if (at + kFormCellTextBytes > room) break;
                bytes::store_text(reinterpret_cast<uint8_t*>(texts), at, kFormCellTextBytes, AppParamCellText(first + r, c));
            }
        }
        GlobalUnlock(block);
        return 0;
    }
    case form_request::CellText:
        // The cell comes from the current row and column in the header, not from the row argument.
        if (text != nullptr)
            bytes::store_text(reinterpret_cast<uint8_t*>(text), 0, kFormCellTextBytes,
                              AppParamCellText(AppParamHeader(form_definition::current_row),
                                               AppParamHeader(form_definition::current_column)));
        return 0;
    default: return 0;
    }
}

HWND AppParamOpenList() { return static_cast<HWND>(AppParamHeader(form_definition::open_list)); }

// Called when the list of column 1 opens. Each name carries its field key as item data, which is
// what ChooseAppParamField reads back.
void FillAppParamFieldList() {
    auto& d = AppParams();
    HWND list = AppParamOpenList();
    if (!list || !d.fieldItems.bytes) return;
    for (int32_t i = 0; i < d.fieldCount; ++i) {
        const uint8_t* entry = d.fieldItems.bytes + static_cast<size_t>(i) * kAppParamItemBytes;
        const std::string name = bytes::load_text(entry, 4, kAppParamItemBytes - 4);
        // A sorted list may insert the name anywhere, so the key must be attached at the returned
        // position, not at i. Negative results are list box errors and get no key.
        const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        if (at >= 0) SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), bytes::load_i32(entry, 0));
    }
}

void RepaintAppParams() {
    auto& d = AppParams();
    if (d.page) LibraryHost().RequestInvalidateControlArea(d.page, apc::kGrid);
}

// A data field chosen for a row starts as an input that is created.
void ChooseAppParamField(int32_t index) {
    HWND list = AppParamOpenList();
    const int32_t r = AppParamHeader(form_definition::current_row);
    if (!list || index < 0 || !AppParamRowInRange(r)) return;
    // The list position says nothing about the field once the list is sorted, so the key is taken
    // from the item data.
    const int32_t key = static_cast<int32_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    uint8_t* row = AppParamRow(r);
    // Choosing the same field again must not reset the direction and action already set for the
    // row.
    if (bytes::load_i32(row, app_param_row::field) == key) return;
    bytes::store_i32(row, app_param_row::field, key);
    row[app_param_row::io] = 0;
    row[app_param_row::action] = 1;
    RepaintAppParams();
}

// Adds consecutive host strings in code order. ChooseAppParamByte stores the list position as the
// value, so position and code must agree: string 652 is at position 2 and stands for direction 2.
void FillAppParamStrings(int32_t first, int32_t count) {
    HWND list = AppParamOpenList();
    if (!list) return;
    for (int32_t i = 0; i < count; ++i) {
        const std::string text = AppParamShortString(first + i);
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
}
void FillAppParamIoList() { FillAppParamStrings(650, 3); }
void FillAppParamActionList() { FillAppParamStrings(690, 4); }

// Shared by direction and action, which differ only in the byte they write. A negative index,
// meaning no selection, leaves the row unchanged.
void ChooseAppParamByte(int32_t index, size_t offset) {
    const int32_t r = AppParamHeader(form_definition::current_row);
    if (index < 0 || !AppParamRowInRange(r)) return;
    AppParamRow(r)[offset] = static_cast<uint8_t>(index);
}
void ChooseAppParamIo(int32_t index) { ChooseAppParamByte(index, app_param_row::io); }
void ChooseAppParamAction(int32_t index) { ChooseAppParamByte(index, app_param_row::action); }

// The data fields offered in column 1: a blank entry, then every field of category 0 or 2 in key order.
void RebuildAppParamFieldItems() {
    auto& d = AppParams();
    if (!d.columns.bytes) return;
    int32_t count = 0;
    // The first walk counts every field whatever its category, which gives an upper bound for the
    // allocation. With 10 fields, 4 of them in other categories, 11 entries are allocated and 7
    // are used. The size passed is one past the category byte, the last byte that the second walk
    // reads.
    WalkHostTable(kAppParamFieldTable, 0, static_cast<int32_t>(kAppParamFieldCategory + 1), [&](const uint8_t*) { ++count; });
    const size_t entries = static_cast<size_t>(std::max(count + 1, 2));
    // The old block has to go before allocate overwrites its handle, and the count drops to zero
    // with it so that a failed allocation leaves an empty list.
    d.fieldItems.free();
    d.fieldCount = 0;
    if (d.fieldItems.allocate(entries * kAppParamItemBytes)) {
        // Only the text is set. The key stays 0 from the zeroed block, so choosing this entry
        // takes the field out of the row.
        bytes::store_text(d.fieldItems.bytes, 4, kAppParamItemBytes - 4, " ");
        d.fieldCount = 1;
        WalkHostTable(kAppParamFieldTable, 0, static_cast<int32_t>(kAppParamFieldCategory + 1), [&](const uint8_t* record) {
            const uint8_t category = record[kAppParamFieldCategory];
            // The entry limit is tested again because the table may have gained fields since the
            // count.
            if (static_cast<size_t>(d.fieldCount) >= entries || (category != 0 && category != 2)) return;
            uint8_t* entry = d.fieldItems.bytes + static_cast<size_t>(d.fieldCount) * kAppParamItemBytes;
            bytes::store_i32(entry, 0, bytes::load_i32(record, 0));
            bytes::store_text(entry, 4, kAppParamItemBytes - 4, TrimmedText(bytes::load_text(record, 4, 36)));
            ++d.fieldCount;
        });
    }
    // Each rebuild gives a new handle, so column 1 must be pointed at it even after a failed
    // allocation; otherwise it would keep the freed one.
    bytes::store_u32(AppParamColumn(1), kAppParamColumnItemList, d.fieldItems.handle);
    bytes::store_i32(AppParamColumn(1), kAppParamColumnItemCount, d.fieldCount);
}

// Gives the form control the page's own header, row and column blocks. They must therefore outlive
// the control's use of them.
void BindAppParamGrid(HWND page, int32_t rowBytes) {
    auto& d = AppParams();
    if (d.header.bytes)
        LibraryHost().RequestInitFormControlLayout(GetDlgItem(page, apc::kGrid), d.header.bytes, d.rows.bytes,
                                                   d.columns.bytes, rowBytes);
}

void ToggleAppParamMode(HWND page, int32_t flag) {
    auto& d = AppParams();
    d.addFlag = flag;
    LibraryHost().RequestToggleListAddModeKeepCaption(page, &d.addFlag, 0);
}

// Makes the enabled state follow the check boxes: an inherited box turns off the explicit choices
// beside it. It has to run after the boxes are set from a record and after each click.
void ApplyAppParamGroups(HWND page) {
    const struct {
        int32_t box;
        std::vector<int32_t> controls;
    } groups[] = {{apc::kUserInherited, {apc::kAgent, apc::kStarter}},
                  {apc::kModeInherited, {apc::kNormal, apc::kSafe}},
                  {apc::kInputInherited, {apc::kInputAccess}},
                  {apc::kOutputInherited, {apc::kOutputAccess}},
                  {apc::kTrustInherited, {apc::kTrust}}};
    for (const auto& g : groups) {
        std::vector<CheckPair> pairs;
        for (int32_t id : g.controls) pairs.push_back({id, 0});
        DisableGroupWhenChecked(page, g.box, static_cast<int32_t>(pairs.size()), 0, pairs.data());
    }
    // In mode 6 the check box means that the program requires structures, so the two combos are
    // usable only while it is checked.
    if (AppParams().editingMode == 6) {
        CheckPair pairs[] = {{apc::kInput, 0}, {apc::kOutput, 0}};
        EnableGroupWhenChecked(page, apc::kSameData, 2, 0, pairs);
    }
}

// Clears the selection first, so a key of 0 or -1, or a field without a name, leaves the combo
// empty instead of showing the previous program's structure.
void SelectAppParamStructure(HWND page, int combo, int32_t key) {
    SendDlgItemMessageA(page, combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    if (key <= 0) return;
    char name[240] = {};
    LibraryHost().RequestGetRepoItemName(kAppParamFieldTable, key, name, 0);
    // The search compares beginnings of strings, starting at the top. The combos are sorted, so an
    // exact name normally comes before longer names that begin with it.
    if (name[0] != 0) SendDlgItemMessageA(page, combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
}

// Returns -1 for no selection. CheckAppParameters uses the negative value to leave the structure
// record out.
int32_t AppParamComboKey(HWND page, int combo) {
    if (SendDlgItemMessageA(page, combo, CB_GETCURSEL, 0, 0) < 0) return -1;
    return LibraryHost().RequestGetComboSelKey(page, combo);
}

// Both combos are emptied first, because loading adds to what they already hold.
void FillAppParamStructureCombos(HWND page) {
    for (int combo : {apc::kInput, apc::kOutput}) {
        SendDlgItemMessageA(page, combo, CB_RESETCONTENT, 0, 0);
        LibraryHost().RequestLoadDataFieldCombo(page, 0, combo, 14);
    }
}

// Clears every choice and then checks the first one whose value matches. A value without a match
// leaves all of them clear, which is how an access or trust value of 0 appears.
void CheckAppParamGroup(HWND page, uint8_t value, std::initializer_list<std::pair<int, int>> choices) {
    for (const auto& c : choices) CheckDlgButton(page, c.second, BST_UNCHECKED);
    for (const auto& c : choices)
        if (value == c.first) {
            CheckDlgButton(page, c.second, BST_CHECKED);
            break;
        }
}

// Loads the page from the sheet's record and parameter buffer: it picks the controls for the
// editing mode, splits the buffer into grid rows and structures, fills the combos and sets the
// flags. The buffer must already be loaded when this runs.
void ShowAppParameters(HWND page) {
    auto& d = AppParams();
    const uint8_t* app = ApplicationSheetRecord();
    // The grid and the execution settings share one area of the full template, so one set has to
    // be hidden. Modes 1 and 6 show the settings, the other modes show the grid.
    if (d.editingMode == 1) {
        for (int id : {apc::kGrid, apc::kLabel, apc::kGridFrame}) ShowWindow(GetDlgItem(page, id), SW_HIDE);
    } else if (d.editingMode == 6) {
        for (int id : {apc::kGrid, apc::kLabel}) ShowWindow(GetDlgItem(page, id), SW_HIDE);
    } else {
        for (int id : {apc::kUserLabel, apc::kAgent, apc::kStarter, apc::kUserInherited, apc::kModeLabel, apc::kNormal,
                       apc::kSafe, apc::kModeInherited, apc::kInputAccess, apc::kInputInherited, apc::kOutputAccess,
                       apc::kOutputInherited, apc::kTrustInherited, apc::kTrust})
            ShowWindow(GetDlgItem(page, id), SW_HIDE);
    }
    SetDlgItemTextA(page, apc::kProgramName, ApplicationSheetName().c_str());
    CheckDlgButton(page, apc::kSameData, app[app_param_app::same_data] ? BST_CHECKED : BST_UNCHECKED);
    d.rowCount = 0;
    d.structures.clear();
    ClearAppParamRows();
    d.loadedSameData = app[app_param_app::same_data];
    auto& buffer = ApplicationSheetParameters();
    // Sorts the sheet's own buffer in place. Records with equal order numbers keep their sequence,
    // so repeated displays give the same rows.
    std::stable_sort(buffer.begin(), buffer.end(), [](const auto& a, const auto& b) {
        return bytes::load_i32(a.data(), app_param_rec::order) < bytes::load_i32(b.data(), app_param_rec::order);
    });
    for (const auto& p : buffer) {
        if (p.size() < kAppParamRecordBytes) continue;
        if (p[app_param_rec::is_parameter] != 0) {
            if (d.rowCount >= kAppParamRows) continue;
            uint8_t* row = AppParamRow(d.rowCount++);
            bytes::store_i32(row, app_param_row::field, bytes::load_i32(p.data(), app_param_rec::field));
            bytes::store_i32(row, app_param_row::order, bytes::load_i32(p.data(), app_param_rec::order));
            row[app_param_row::io] = p[app_param_rec::io];
            row[app_param_row::action] = p[app_param_rec::action];
            // The stored key travels with the row, so a parameter that is moved or edited is later
            // written back to its own record. Rows typed in by the user keep 0.
            bytes::store_i32(row, app_param_row::record, bytes::load_i32(p.data(), app_param_rec::key));
        } else {
            d.structures.push_back({bytes::load_i32(p.data(), app_param_rec::order), bytes::load_i32(p.data(), app_param_rec::field),
                                    bytes::load_i32(p.data(), app_param_rec::key)});
        }
    }
    // Position after the sort decides the role: with orders 1 and 2, the first structure is the
    // input and the second the output. A missing one counts as 0.
    d.loadedInput = d.structures.size() > 0 ? d.structures[0].field : 0;
    d.loadedOutput = d.structures.size() > 1 ? d.structures[1].field : 0;
    // The table template has no combos. GetDlgItem then returns null and IsWindowVisible is false,
    // so this part is skipped.
    if (IsWindowVisible(GetDlgItem(page, apc::kInput))) {
        FillAppParamStructureCombos(page);
        SelectAppParamStructure(page, apc::kInput, d.loadedInput);
        SelectAppParamStructure(page, apc::kOutput, d.loadedOutput);
    }
    CheckAppParamGroup(page, app[app_param_app::input_access], {{10, apc::kInputInherited}, {1, apc::kInputAccess}});
    CheckAppParamGroup(page, app[app_param_app::output_access], {{10, apc::kOutputInherited}, {1, apc::kOutputAccess}});
    const uint8_t user = app[app_param_app::user], mode = app[app_param_app::mode];
    // Any stored value other than 10 or 0 is shown as Starter, so a value of 7 is passed on as 1.
    // The execution mode below is reduced in the same way to Safe.
    CheckAppParamGroup(page, user == 10 ? 10 : user == 0 ? 0 : 1, {{10, apc::kUserInherited}, {0, apc::kAgent}, {1, apc::kStarter}});
    CheckAppParamGroup(page, mode == 10 ? 10 : mode == 0 ? 0 : 1, {{10, apc::kModeInherited}, {0, apc::kNormal}, {1, apc::kSafe}});
    CheckAppParamGroup(page, app[app_param_app::trust], {{10, apc::kTrustInherited}, {1, apc::kTrust}});
    RepaintAppParams();
    // Comes last because it reads the check boxes that were set just above.
    ApplyAppParamGroups(page);
}

bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

// Returns 1 so that a check can show its message and refuse in one statement.
int32_t RefuseAppParams(int32_t message) {
    LibraryHost().RequestShowCatalogError(ApplicationSheetWindow(), message, 0);
    return 1;
}

// Validates the page and writes it back to the sheet's record and parameter buffer; nothing is
// stored in the repository yet. It returns 0 to accept and 1 to refuse, and SaveAppParameters
// relies on the buffer and structures it leaves behind.
int32_t CheckAppParameters(HWND page) {
    auto& d = AppParams();
    if (!d.rows.bytes) return 0;
    // The control must leave the cell being edited before the rows are read. A nonzero answer
    // means it did not, and the page is refused.
    if (SendDlgItemMessageA(page, apc::kGrid, kFormLeaveCellMessage, 0, 0) != 0) return 1;
    uint8_t* app = ApplicationSheetRecord();
    // Other modes hide these controls, so their state says nothing and the record keeps its loaded
    // values.
    if (d.editingMode == 1 || d.editingMode == 6) {
        // The inherited box takes precedence: with both boxes checked the value is 10, with only
        // the access box it is 1, with neither it is 0.
        app[app_param_app::input_access] = Checked(page, apc::kInputInherited) ? 10 : Checked(page, apc::kInputAccess) ? 1 : 0;
        app[app_param_app::output_access] = Checked(page, apc::kOutputInherited) ? 10 : Checked(page, apc::kOutputAccess) ? 1 : 0;
        app[app_param_app::user] = Checked(page, apc::kUserInherited) ? 10 : Checked(page, apc::kAgent) ? 0 : Checked(page, apc::kStarter) ? 1 : 0;
        app[app_param_app::mode] = Checked(page, apc::kModeInherited) ? 10 : Checked(page, apc::kNormal) ? 0 : Checked(page, apc::kSafe) ? 1 : 0;
        app[app_param_app::trust] = Checked(page, apc::kTrustInherited) ? 10 : Checked(page, apc::kTrust) ? 1 : 0;
    }
    // Parameters must fill the grid from the top, so the first row without a field ends them. With
    // fields in rows 0 to 2, used becomes 3; with no empty row it stays 200 and the next loop has
    // nothing to check.
    int32_t used = kAppParamRows;
    for (int32_t r = 0; r < kAppParamRows; ++r)
        if (bytes::load_i32(AppParamRow(r), app_param_row::field) == 0) {
            used = r;
            break;
        }
    // A row filled in after the gap is refused: fields in rows 0, 1 and 3 give used = 2, and row 3
    // fails. The loop starts after the first free row, whose missing field is already known.
    for (int32_t r = used + 1; r < kAppParamRows; ++r) {
        const uint8_t* row = AppParamRow(r);
        if (bytes::load_i32(row, app_param_row::field) != 0 || row[app_param_row::io] != kAppParamBlank ||
            row[app_param_row::action] != kAppParamBlank)
            return RefuseAppParams(117);
    }
    for (int32_t j = 0; j < used; ++j) {
        const uint8_t* a = AppParamRow(j);
        for (int32_t i = j + 1; i < used; ++i) {
            const uint8_t* b = AppParamRow(i);
            if (b[app_param_row::io] == kAppParamBlank || b[app_param_row::action] == kAppParamBlank) return RefuseAppParams(20);
            // A field may occur only once, except that the first two rows may share one if their
            // directions differ. Field 25 as direction 0 in row 0 and direction 1 in row 1 passes;
            // the same field in rows 0 and 2 is refused.
            if (bytes::load_i32(a, app_param_row::field) == bytes::load_i32(b, app_param_row::field) &&
                (i != 1 || a[app_param_row::io] == b[app_param_row::io]))
                return RefuseAppParams(60);
        }
    }
    // The new records are collected apart because each one is built from the current buffer. The
    // buffer is replaced only at the end, so a refused page leaves its parameters as they were.
    std::vector<std::vector<uint8_t>> rebuilt;
    // Each record starts from its loaded image: the bytes the page does not edit stay.
    const auto& loaded = ApplicationSheetParameters();
    // Builds one structure record; key 0 stands for a new one. The is_parameter byte is left as it
    // is in the image, which is 0 for a structure that was loaded.
    const auto structure = [&](int32_t key, int32_t field, int32_t order, uint8_t io) {
        std::vector<uint8_t> p = LoadedRecordImage(loaded, app_param_rec::key, key, kAppParamRecordBytes);
        bytes::store_i32(p.data(), app_param_rec::key, key);
        bytes::store_i32(p.data(), app_param_rec::field, field);
        bytes::store_i32(p.data(), app_param_rec::order, order);
        p[app_param_rec::io] = io;
        rebuilt.push_back(std::move(p));
    };
    // The keys must be taken before the structures list is cleared below, or the stored records
    // could no longer be matched.
    const int32_t inputKey = d.structures.size() > 0 ? d.structures[0].record : 0;
    const int32_t outputKey = d.structures.size() > 1 ? d.structures[1].record : 0;
    // IsWindowVisible also requires the parent windows to be visible, not just the combo itself.
    if (IsWindowVisible(GetDlgItem(page, apc::kInput))) {
        app[app_param_app::same_data] = Checked(page, apc::kSameData) ? 1 : 0;
        const int32_t input = AppParamComboKey(page, apc::kInput), output = AppParamComboKey(page, apc::kOutput);
        // The input gets order 1 and direction 0, the output order 2 and direction 1. An empty
        // combo adds no record, so SaveAppParameters finds the stored one missing from the buffer
        // and treats it as dropped.
        if (input >= 0) structure(inputKey, input, 1, 0);
        if (output >= 0) structure(outputKey, output, 2, 1);
        d.structures.clear();
        // Both places are filled even without a selection, so index 0 stays the input and index 1
        // the output. The -1 of an empty combo becomes 0, the same value that the loaded baseline
        // uses for no structure.
        d.structures.push_back({1, std::max(input, 0), inputKey});
        d.structures.push_back({2, std::max(output, 0), outputKey});
    } else {
        // Without combos the loaded structures are carried over unchanged apart from their
        // numbering. Leaving them out would make the save drop them.
        for (size_t s = 0; s < d.structures.size() && s < 2; ++s)
            structure(d.structures[s].record, d.structures[s].field, static_cast<int32_t>(s) + 1, static_cast<uint8_t>(s));
    }
    for (int32_t k = 0; k < used; ++k) {
        const uint8_t* row = AppParamRow(k);
        std::vector<uint8_t> p =
            LoadedRecordImage(loaded, app_param_rec::key, bytes::load_i32(row, app_param_row::record), kAppParamRecordBytes);
        bytes::store_i32(p.data(), app_param_rec::key, bytes::load_i32(row, app_param_row::record));
        bytes::store_i32(p.data(), app_param_rec::field, bytes::load_i32(row, app_param_row::field));
        // The order follows the grid position and not the number held in the row, so after
        // inserting or deleting rows the parameters are again numbered 1, 2, 3 without gaps.
        bytes::store_i32(p.data(), app_param_rec::order, k + 1);
        p[app_param_rec::io] = row[app_param_row::io];
        p[app_param_rec::action] = row[app_param_row::action];
        p[app_param_rec::is_parameter] = 1;
        rebuilt.push_back(std::move(p));
    }
    ApplicationSheetParameters() = std::move(rebuilt);
    d.rowCount = used;
    return 0;
}

// Brings the stored records in line with the buffer. Stored records are handled first: those still
// in the buffer are rewritten with code 2, the others are passed with code 3. Buffer entries
// without a key are then added with code 1. The first nonzero status stops the work.
int32_t SaveAppParameters() {
    auto& d = AppParams();
    const int32_t application = ApplicationSheetKey();
    auto& buffer = ApplicationSheetParameters();
    const auto inBuffer = [&](int32_t key) -> std::vector<uint8_t>* {
        // Key 0 marks entries that are not stored yet, and there may be several of them, so it
        // must not match.
        if (key == 0) return nullptr;
        for (auto& p : buffer)
            if (bytes::load_i32(p.data(), app_param_rec::key) == key) return &p;
        return nullptr;
    };
    int32_t status = 0;
    FoundHostRecords stored = FindHostRecordsByKey(kAppParamTable, 1, application);
    for (size_t i = 0; status == 0 && stored.status == 0 && i < stored.count(); ++i) {
        uint8_t* s = stored.record(i);
        if (std::vector<uint8_t>* entry = inBuffer(bytes::load_i32(s, app_param_rec::key))) {
            // Copies no more than the shorter of the two records. Where the host's record is
            // longer, its remaining bytes keep their stored values. The application key is set
            // afterwards because the copy overwrites it.
            std::memcpy(s, entry->data(), std::min(stored.recordSize, entry->size()));
            bytes::store_i32(s, app_param_rec::application, application);
            status = LibraryHost().RequestWriteRepoRecord(2, kAppParamTable, s);
        } else {
            status = LibraryHost().RequestWriteRepoRecord(3, kAppParamTable, s);
        }
    }
    int32_t next = 0;
    for (auto& p : buffer) {
        if (status != 0) break;
        if (bytes::load_i32(p.data(), app_param_rec::key) != 0) continue;
        // The host is asked for a key only when the first new record turns up; later ones count on
        // from it. If it answers 501, three new records get 501, 502 and 503.
        if (next == 0) next = LibraryHost().RequestNextRepoKey(kAppParamTable);
        // The key is also kept in the buffer, so saving again updates the record instead of adding
        // it a second time.
        bytes::store_i32(p.data(), app_param_rec::key, next++);
        bytes::store_i32(p.data(), app_param_rec::application, application);
        status = LibraryHost().RequestWriteRepoRecord(1, kAppParamTable, p.data());
    }
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(ApplicationSheetWindow(), 0, status);
        return 1;
    }
    const uint8_t* app = ApplicationSheetRecord();
    const int32_t input = d.structures.size() > 0 ? d.structures[0].field : 0;
    const int32_t output = d.structures.size() > 1 ? d.structures[1].field : 0;
    // Open processes are told only when the shared-data flag or one of the structures differs from
    // what was loaded, and only while the add flag is 0. Changes to grid parameters alone do not
    // trigger it.
    if (d.addFlag == 0 &&
        (app[app_param_app::same_data] != d.loadedSameData || input != d.loadedInput || output != d.loadedOutput))
        LibraryHost().RequestPropagateObjectChangeToOpenProcesses(kAppParamObjectKind, application);
    return 0;
}

// Reloads the lists after a dialog that may have changed the data fields, while keeping the user's
// unsaved selections.
void RefreshAppParamLists(HWND page) {
    // The selections are read as keys before the combos are refilled, since refilling clears them
    // and may shift the positions. An empty combo gives -1 and stays empty afterwards.
    const int32_t input = AppParamComboKey(page, apc::kInput), output = AppParamComboKey(page, apc::kOutput);
    // The current cell is remembered as well and put back once the grid has been bound again.
    const int32_t row = AppParamHeader(form_definition::current_row), column = AppParamHeader(form_definition::current_column);
    RebuildAppParamFieldItems();
    BindAppParamGrid(page, 0);
    SetAppParamHeader(form_definition::current_row, row);
    SetAppParamHeader(form_definition::current_column, column);
    if (IsWindowVisible(GetDlgItem(page, apc::kInput))) {
        FillAppParamStructureCombos(page);
        SelectAppParamStructure(page, apc::kInput, input);
        SelectAppParamStructure(page, apc::kOutput, output);
    }
}

INT_PTR AppParamCommand(HWND page, int id, int code) {
    // A notification code of 0 is a button click, which may have changed an inherited box, so the
    // enabled states are renewed before the command itself is handled.
    if (code == 0) ApplyAppParamGroups(page);
    switch (id) {
    case sheet_ctl::kNew: case sheet_ctl::kClose: case sheet_ctl::kApply: case sheet_ctl::kDelete: case sheet_ctl::kOk:
        // The sheet's common buttons sit on this page, but the sheet window carries out their
        // commands.
        SendMessageA(ApplicationSheetWindow(), WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    case apc::kInsertRow: case apc::kDeleteRow:
        // The row commands go to the window held in host value 3; when there is none, the click is
        // consumed without effect.
        if (HWND grid = static_cast<HWND>(LibraryHost().RequestGetHostValue(3)))
            SendMessageA(grid, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    case apc::kCodes: RunCodeNewDialog(1, ApplicationSheetWindow(), 0); RefreshAppParamLists(page); return TRUE;
    case apc::kFields: RunFieldsAddDialog(ApplicationSheetWindow(), 0, -1); RefreshAppParamLists(page); return TRUE;
    default: return FALSE;
    }
}

// Prepares an empty page when the dialog is created. The program's data arrives later, when the
// sheet sends PageShown. The grid blocks must exist by then, so PrepareApplicationParameterGrid
// has to come first.
INT_PTR OpenAppParameters(HWND page) {
    auto& d = AppParams();
    // Set before anything repaints, because RepaintAppParams does nothing without a page.
    d.page = page;
    d.editingMode = ApplicationSheetEditingMode();
    d.rowCount = 0;
    d.structures.clear();
    RebuildAppParamFieldItems();
    BindAppParamGrid(page, 0);
    ToggleAppParamMode(page, 0);
    ClearAppParamRows();
    CheckDlgButton(page, apc::kSameData, BST_CHECKED);
    RepaintAppParams();
    // Mode 6 uses the same check box for another question, matching the enabling rule in
    // ApplyAppParamGroups.
    if (d.editingMode == 6) SetDlgItemTextA(page, apc::kSameData, "Program requires these data structures ");
    BindAppParamGrid(page, static_cast<int32_t>(kAppParamRowBytes));
    return TRUE;
}

}  // namespace

// Allocates and describes the grid before the page opens. It either succeeds completely or frees
// what it got and returns false, so a caller has nothing to clean up after a failure.
bool PrepareApplicationParameterGrid() {
    auto& d = AppParams();
    // Releases the blocks and tokens of an earlier page, which the allocations below would
    // otherwise overwrite and leak.
    FreeApplicationParameterGrid();
    if (!d.rows.allocate(static_cast<size_t>(kAppParamRows) * kAppParamRowBytes) || !d.header.allocate(form_definition::size) ||
        !d.columns.allocate(static_cast<size_t>(kAppParamColumns) * form_column::size) || !d.ioItems.allocate(8) ||
        !d.actionItems.allocate(8)) {
        FreeApplicationParameterGrid();
        return false;
    }
    d.editingMode = ApplicationSheetEditingMode();
    SetAppParamHeader(form_definition::column_count, kAppParamColumns);
    // The control's header and columns have room for 32-bit values, so each routine is registered
    // under a token instead of storing its address. Every token made here is released in
    // FreeApplicationParameterGrid.
    d.routineToken = MakeAddressToken(reinterpret_cast<const void*>(&AppParamCellCallback));
    d.fieldFillToken = MakeAddressToken(reinterpret_cast<const void*>(&FillAppParamFieldList));
    d.fieldChoiceToken = MakeAddressToken(reinterpret_cast<const void*>(&ChooseAppParamField));
    d.ioFillToken = MakeAddressToken(reinterpret_cast<const void*>(&FillAppParamIoList));
    d.ioChoiceToken = MakeAddressToken(reinterpret_cast<const void*>(&ChooseAppParamIo));
    d.actionFillToken = MakeAddressToken(reinterpret_cast<const void*>(&FillAppParamActionList));
    d.actionChoiceToken = MakeAddressToken(reinterpret_cast<const void*>(&ChooseAppParamAction));
    bytes::store_u32(d.header.bytes, form_definition::cell_routine, d.routineToken);
    d.header.bytes[form_definition::has_header] = 1;
    if (d.editingMode == 1 || d.editingMode == 6) SetAppParamHeader(form_definition::row_count, 2);
    // The widths are relative: the weights add up to 54, and the data field column has 25 of them.
    // The limits are the text lengths allowed in each column.
    const struct {
        const char* title;
        int32_t limit, weight;
    } columns[kAppParamColumns] = {{"#", 4, 4}, {"Data field", 36, 25}, {"type", 7, 7}, {"I/O", 8, 8}, {"Action", 10, 10}};
    for (int32_t c = 0; c < kAppParamColumns; ++c) {
        uint8_t* column = AppParamColumn(c);
        bytes::store_text(column, form_column::caption, 36, columns[c].title);
        bytes::store_i32(column, form_column::text_limit, columns[c].limit);
        bytes::store_i32(column, form_column::relative_width, columns[c].weight);
        // Every column starts with -1 as its item count; the columns that offer a list replace it
        // below.
        bytes::store_i32(column, kAppParamColumnItemCount, -1);
    }
    // The row number and the type are worked out from the row, not entered, so the cursor passes
    // over columns 0 and 2.
    AppParamColumn(0)[form_column::skipped] = 1;
    AppParamColumn(2)[form_column::skipped] = 1;
    // These cells take their values from their lists, through the choice routines, and not from
    // typed text.
    for (int32_t c : {1, 3, 4}) AppParamColumn(c)[form_column::read_only] = 1;
    // Only the field list is sorted, which works because its entries carry keys. The direction and
    // action lists must stay in code order, since their positions are stored as values.
    AppParamColumn(1)[form_column::sorted_list] = 1;
    bytes::store_u32(AppParamColumn(1), form_column::fill_routine, d.fieldFillToken);
    bytes::store_u32(AppParamColumn(1), form_column::choice_routine, d.fieldChoiceToken);
    bytes::store_u32(AppParamColumn(3), form_column::fill_routine, d.ioFillToken);
    bytes::store_u32(AppParamColumn(3), form_column::choice_routine, d.ioChoiceToken);
    bytes::store_u32(AppParamColumn(3), kAppParamColumnItemList, d.ioItems.handle);
    bytes::store_i32(AppParamColumn(3), kAppParamColumnItemCount, 3);
    bytes::store_u32(AppParamColumn(4), form_column::fill_routine, d.actionFillToken);
    bytes::store_u32(AppParamColumn(4), form_column::choice_routine, d.actionChoiceToken);
    bytes::store_u32(AppParamColumn(4), kAppParamColumnItemList, d.actionItems.handle);
    bytes::store_i32(AppParamColumn(4), kAppParamColumnItemCount, 3);
    // Needs the column block, because it stores the list handle and count in column 1.
    RebuildAppParamFieldItems();
    ClearAppParamRows();
    return true;
}

// Releases everything the grid owns. Handles and tokens are zeroed as they go, so it can run
// before the first allocation and again after the page has closed.
void FreeApplicationParameterGrid() {
    auto& d = AppParams();
    d.fieldItems.free();
    d.ioItems.free();
    d.actionItems.free();
    if (d.header.bytes) {
        // The handle of the text block is stored inside the header, so it must be read and freed
        // before the header is.
        if (HGLOBAL texts = static_cast<HGLOBAL>(AppParamHeader(form_definition::cell_texts))) GlobalFree(texts);
    }
    d.columns.free();
    d.header.free();
    d.rows.free();
    // Tokens go after the blocks that refer to them, and each is zeroed so that it is released
    // only once.
    for (uint32_t* token : {&d.routineToken, &d.fieldFillToken, &d.fieldChoiceToken, &d.ioFillToken, &d.ioChoiceToken,
                            &d.actionFillToken, &d.actionChoiceToken}) {
        if (*token) ReleaseAddressToken(*token);
        *token = 0;
    }
    d.fieldCount = 0;
    d.rowCount = 0;
    d.structures.clear();
    d.page = 0;
}

// Receives both Windows messages and those of the property sheet. The sheet's lParam is used as a
// result pointer only for validating and saving, where 0 means success and 1 stops the sheet.
INT_PTR TabResFldDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* result = reinterpret_cast<int*>(lParam);
    switch (message) {
    case WM_INITDIALOG: return OpenAppParameters(page);
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(page, message, wParam);
    case WM_COMMAND: return AppParamCommand(page, LOWORD(wParam), HIWORD(wParam));
    case spm::PageShown: ShowAppParameters(page); return TRUE;
    case spm::PageValidate: *result = CheckAppParameters(page); return TRUE;
    case spm::PageSave: *result = SaveAppParameters(); return TRUE;
    // Returns the page to its empty state, as on opening, but keeps the grid blocks and the field
    // list.
    case spm::PageRefresh:
        AppParams().rowCount = 0;
        AppParams().structures.clear();
        CheckDlgButton(page, apc::kSameData, BST_CHECKED);
        ClearAppParamRows();
        RepaintAppParams();
        ToggleAppParamMode(page, 0);
        return TRUE;
    case spm::PageSelect: ToggleAppParamMode(page, 1); return TRUE;
    case spm::PageChanged: ShowSheetPageChange(page, wParam); return TRUE;
    case spm::PageClose: FreeApplicationParameterGrid(); return TRUE;
    default: return FALSE;
    }
}

#define APP_PARAM_BUTTON(id_, text_, x_, y_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_PUSHBUTTON, .x = x_, .y = y_, .cx = 50, .cy = 14}
#define APP_PARAM_CHECK(id_, text_, x_, y_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_AUTOCHECKBOX, .x = x_, .y = y_, .cx = 80, .cy = 10}
// The group argument is WS_GROUP on the first button of a set and 0 on the others. Without it,
// Agent, Starter, Normal and Safe would form one set and clear each other.
#define APP_PARAM_RADIO(id_, text_, x_, y_, group_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_AUTORADIOBUTTON | (group_), .x = x_, .y = y_, .cx = 50, .cy = 10}
// Registers the two layouts of the page under their template names. The item arrays are static, so
// they remain valid after this function returns.
void RegisterApplicationParameterTemplates() {
    // The full layout places the grid and the access and execution settings over the same area.
    // ShowAppParameters hides whichever set the editing mode does not use, so a control added here
    // must also be added to its lists.
    static const DialogItem kFullItems[] = {
        {.id = IDC_STATIC, .kind = "Static", .caption = "Name", .x = 7, .y = 9, .cx = 40, .cy = 9},
        {.id = apc::kProgramName, .kind = "Static", .caption = "", .x = 50, .y = 7, .cx = 267, .cy = 12},
        {.id = IDC_STATIC, .kind = "Static", .caption = "Input Structure", .x = 7, .y = 24, .cx = 60, .cy = 9},
        {.id = apc::kInput, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL | CBS_SORT, .x = 70, .y = 22, .cx = 110, .cy = 100},
        {.id = IDC_STATIC, .kind = "Static", .caption = "Output Structure", .x = 7, .y = 40, .cx = 60, .cy = 9},
        {.id = apc::kOutput, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL | CBS_SORT, .x = 70, .y = 38, .cx = 110, .cy = 100},
        APP_PARAM_CHECK(apc::kSameData, "Same Data As Task", 190, 24),
        {.id = apc::kLabel, .kind = "Static", .caption = "Parameters", .x = 7, .y = 56, .cx = 60, .cy = 9},
        {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 0, .y = 0, .cx = 10, .cy = 12, .hidden = true},
        {.id = apc::kGridFrame, .kind = "Static", .x = 6, .y = 66, .cx = 252, .cy = 112},
        {.id = apc::kGrid, .kind = "FFormClass", .style = WS_TABSTOP, .x = 7, .y = 67, .cx = 250, .cy = 110},
        APP_PARAM_CHECK(apc::kInputAccess, "Input container Access", 7, 60), APP_PARAM_CHECK(apc::kInputInherited, "Inherited", 100, 60),
        APP_PARAM_CHECK(apc::kOutputAccess, "Output container Access", 7, 74), APP_PARAM_CHECK(apc::kOutputInherited, "Inherited", 100, 74),
        {.id = apc::kUserLabel, .kind = "Static", .caption = "Execution User", .x = 7, .y = 90, .cx = 60, .cy = 9},
        APP_PARAM_RADIO(apc::kAgent, "Agent", 70, 90, WS_GROUP), APP_PARAM_RADIO(apc::kStarter, "Starter", 125, 90, 0),
        APP_PARAM_CHECK(apc::kUserInherited, "Inherited", 180, 90),
        {.id = apc::kModeLabel, .kind = "Static", .caption = "Execution Mode", .x = 7, .y = 104, .cx = 60, .cy = 9},
        APP_PARAM_RADIO(apc::kNormal, "Normal", 70, 104, WS_GROUP), APP_PARAM_RADIO(apc::kSafe, "Safe", 125, 104, 0),
        APP_PARAM_CHECK(apc::kModeInherited, "Inherited", 180, 104),
        APP_PARAM_CHECK(apc::kTrust, "Trust Mode", 7, 118), APP_PARAM_CHECK(apc::kTrustInherited, "Inherited", 100, 118),
        APP_PARAM_BUTTON(apc::kInsertRow, "&Insert row", 264, 67), APP_PARAM_BUTTON(apc::kDeleteRow, "De&lete row", 264, 84),
        APP_PARAM_BUTTON(apc::kFields, "&Fields", 264, 101),
        APP_PARAM_BUTTON(sheet_ctl::kOk, "&OK", 7, 196), APP_PARAM_BUTTON(sheet_ctl::kClose, "&Cancel", 60, 196),
        APP_PARAM_BUTTON(sheet_ctl::kNew, "&New", 113, 196), APP_PARAM_BUTTON(sheet_ctl::kApply, "Ne&xt", 166, 196),
        APP_PARAM_BUTTON(sheet_ctl::kDelete, "&Delete", 219, 196),
    };
    // This layout has no structure combos and no execution settings, which leaves room for a
    // taller grid. The page code copes with the absent combos through its visibility tests.
    static const DialogItem kTableItems[] = {
        {.id = IDC_STATIC, .kind = "Static", .caption = "Name", .x = 7, .y = 9, .cx = 40, .cy = 9},
        {.id = apc::kProgramName, .kind = "Static", .caption = "", .x = 50, .y = 7, .cx = 267, .cy = 12},
        {.id = apc::kLabel, .kind = "Static", .caption = "Parameters", .x = 7, .y = 26, .cx = 60, .cy = 9},
        {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 0, .y = 0, .cx = 10, .cy = 12, .hidden = true},
        {.id = apc::kGridFrame, .kind = "Static", .x = 6, .y = 36, .cx = 252, .cy = 142},
        {.id = apc::kGrid, .kind = "FFormClass", .style = WS_TABSTOP, .x = 7, .y = 37, .cx = 250, .cy = 140},
        APP_PARAM_BUTTON(apc::kInsertRow, "&Insert row", 264, 37), APP_PARAM_BUTTON(apc::kDeleteRow, "De&lete row", 264, 54),
        APP_PARAM_BUTTON(apc::kFields, "&Fields", 264, 71),
        APP_PARAM_BUTTON(sheet_ctl::kOk, "&OK", 7, 196), APP_PARAM_BUTTON(sheet_ctl::kClose, "&Cancel", 60, 196),
        APP_PARAM_BUTTON(sheet_ctl::kNew, "&New", 113, 196), APP_PARAM_BUTTON(sheet_ctl::kApply, "Ne&xt", 166, 196),
        APP_PARAM_BUTTON(sheet_ctl::kDelete, "&Delete", 219, 196),
    };
    RegisterSheetPageTemplate("TABRESFLDGEN", kFullItems, std::size(kFullItems));
    RegisterSheetPageTemplate("TABRESFLDDOCUVANE", kTableItems, std::size(kTableItems));
}
#undef APP_PARAM_BUTTON
#undef APP_PARAM_CHECK
#undef APP_PARAM_RADIO
