// The process variables tab: one grid row per data field the process gives a value, checked and
// written into table 64 when the dialog saves; the export type, application and structures are
// read into the process record copy that the information page writes.
#include "app/objectpages/process/process_variables_page.h"
#include "app/objectpages/process/page_controls.h"
#include "app/objectpages/process/process_application.h"
#include "app/objectpages/process/process_pages.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/base/page_answer.h"
#include "app/base/typed_value_check.h"
#include "app/diagram/model/diagram_model.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/phi/data_mapping_page.h"
#include "app/objectpages/phi/phi_fields.h"
#include "app/objectpages/task/page_grid.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

namespace pvc = process_page_controls;

// The five export type buttons take consecutive numbers from 1031 in the order of the export type
// byte: 0 is Process (1031), 2 is Activity (1033), 4 is Krovi Process (1035).
enum : int {
    kPvProcess = 1031, kPvBlock = 1032, kPvActivity = 1033, kPvSmProcess = 1034, kPvKroviProcess = 1035,
    kPvApplication = 239, kPvInput = 737, kPvOutput = 738, kPvInputLabel = 229, kPvOutputLabel = 230, kPvFrame = 132,
    kPvGrid = 9002, kPvRowHeight = 450, kPvDeleteRow = 142, kPvFields = 10301, kPvCurrency = 630,
    kPvApplicationButton = 8252, kPvName = 240,
};
// A 44-byte grid row holds the data field's key at 0, the value text at 4 to 39 and the currency
// key at 40 to 43. A data field key of 0 means an empty row, so a zeroed row is a valid empty one.
constexpr int32_t kPvRows = 200, kPvRowBytes = 44, kPvValueAt = 4, kPvValueBytes = 36, kPvCurrencyAt = 40;
// The 56-byte record of table 64 is laid out differently from a row: its own key at 0, the data
// field at 4, the value at 8 to 43 and the currency at 44. Load and save copy field by field for
// that reason.
constexpr int32_t kPvValueTable = 64, kPvRecordBytes = 56, kPvRemovedChange = 21;
constexpr size_t kPvBlockBytes = static_cast<size_t>(kPvRows) * kPvRecordBytes;  // 11,200
constexpr int32_t kPvFramed[] = {1005, 1004, 1022, kPvInput, kPvOutput, kPvApplication, kPvName};
// Byte offsets into the process record copy that PvRecord returns.
constexpr int32_t kPvInputAt = 448, kPvOutputAt = 452, kPvApplicationAt = 580, kPvExportAt = 628;

// Everything one open page works with. A non-zero `page` marks the state as in use, which is what
// AllocProcessValueBuffers tests before it either reuses the state or stacks a new one.
struct ProcessVariablesState {
    std::vector<uint8_t> rows = std::vector<uint8_t>(static_cast<size_t>(kPvRows) * kPvRowBytes);
    PageGrid grid;
    HWND page = 0;
    uint8_t exportType = 0;  // decides the toolbox layout when the page closes
    // Set when the buffers were made ahead of the dialog, so that the page's init does not make
    // them a second time.
    bool prepared = false;
    // The value records (200 of 56 bytes) in the creator's block when it handed one in, else in
    // the page's own; their count; the data fields of the records beyond them, which the page
    // neither shows nor deletes.
    HGLOBAL valueBlock = 0;
    std::vector<uint8_t> ownBlock = std::vector<uint8_t>(kPvBlockBytes);
    int32_t valueCount = 0;
    std::vector<int32_t> unshownFields;
};
// A page opened while another is live (the process data dialog over the process dialog's Fields
// tab) works on a state of its own, so that closing it leaves the other page's rows and grid as
// they were. Each state keeps its address: the grid control points into it.
std::vector<std::unique_ptr<ProcessVariablesState>>& PvStates() {
    static std::vector<std::unique_ptr<ProcessVariablesState>> states;
    // There is a state even before a page opens and after the test reset, so PvState can take the
    // last element without a check.
    if (states.empty()) states.push_back(std::make_unique<ProcessVariablesState>());
    return states;
}
// The functions of this page work on the state on top, that of the page opened last. A reference
// taken from here dies when that state is closed.
ProcessVariablesState& PvState() { return *PvStates().back(); }
// A stacked state is destroyed and the one below becomes current again. The bottom one is blanked
// instead, which also zeroes its `page`, so the next opening reuses it rather than stacking on it.
void CloseTopPvState() {
    auto& states = PvStates();
    if (states.size() > 1) states.pop_back();
    else *states.back() = ProcessVariablesState{};
}
const win32::ResetRegistration kResetProcessVariables([] { PvStates().clear(); });

// No range check here: the row must be 0 to 199. Row 3, for example, starts at byte 132.
uint8_t* PvRow(int32_t row) { return PvState().rows.data() + static_cast<size_t>(row) * kPvRowBytes; }
int32_t PvField(int32_t row) { return bytes::load_i32(PvRow(row), 0); }
uint8_t* PvRecord() { return ObjectDialogWorkingData().processRecord; }

// Type names are string resources from 660 on, so type 2 reads string 662. The buffer starts
// zeroed, so a string that cannot be loaded gives an empty name.
std::string PvTypeName(int32_t type) {
    char text[64] = {};
    LoadStringA(GetModuleHandle(nullptr), static_cast<UINT>(660 + type), text, static_cast<int>(sizeof text));
    return text;
}

// The grid's text callback. The type in column 1 is not stored in the row but looked up from the
// data field each time, so it follows a newly picked field by itself. The currency name comes from
// the list of column 3, which must be filled before the cell can show it.
std::string PvCellText(int32_t row, int32_t column) {
    if (row < 0 || row >= kPvRows) return {};
    const int32_t field = PvField(row);
    switch (column) {
    case 0: return field != 0 ? GetDataFieldName(field) : std::string();
    case 1: {
        const int32_t type = field != 0 ? GetDataFieldTypeByKey(field) : -1;
        return type >= 0 ? PvTypeName(type) : std::string();
    }
    case 2: return bytes::load_text(PvRow(row), kPvValueAt, kPvValueBytes);
    case 3: return PageGridEntryName(PvState().grid, 3, bytes::load_i32(PvRow(row), kPvCurrencyAt));
    default: return {};
    }
}

void ClearPvRow(int32_t row) {
    if (row >= 0 && row < kPvRows) std::memset(PvRow(row), 0, kPvRowBytes);
}

// The grid's callback for a choice from a list. The row stores the picked entry's key, not its
// text; columns 0 and 3 are the ones with a list.
void PickPv(int32_t row, int32_t column, int32_t key) {
    if (column == 0) bytes::store_i32(PvRow(row), 0, key);
    if (column == 3) bytes::store_i32(PvRow(row), kPvCurrencyAt, key);
}

// The typed value must suit its data field's type (a data field that does not exist takes any text).
int32_t LeavePv(int32_t row, int32_t column, const std::string& typed) {
    // Only the value column is checked; leaving any other cell is accepted as it is.
    if (column != 2 || row < 0 || row >= kPvRows) return 0;
    const int32_t field = PvField(row);
    const int32_t type = field != 0 ? GetDataFieldTypeByKey(field) : -1;
    char text[300] = {};
    // At most 299 characters are copied into the zeroed buffer, so the text stays terminated
    // whatever was typed.
    std::strncpy(text, typed.c_str(), sizeof text - 1);
    // The field's text length is passed for type 0 only, other types get 0. A refused text returns
    // 59 before the store, so the row keeps its former value.
    if (type >= 0 && ValidateTypedValueText(text, type, type == 0 ? GetDataFieldTextLength(field) : 0) != 0) return 59;
    bytes::store_text(PvRow(row), kPvValueAt, kPvValueBytes, text);
    return 0;
}

// The currency list: a blank entry, then the currencies (table 5) in key order by name.
void FillPvCurrencyList() {
    // The blank entry has key 0, the same value an empty row holds, so picking it takes a currency
    // off the row again.
    std::vector<PageGridEntry> entries = {{0, ""}};
    WalkTableInIndexOrder(5, 0, [&](const uint8_t* r) { entries.push_back({bytes::load_i32(r, 0), bytes::load_trimmed(r, 4, 36)}); });
    SetPageGridList(PvState().grid, 3, std::move(entries));
}

// Connects the current state's grid to its row buffer and to the callbacks above. The state must
// already be on top, because the currency list is filled through PvState.
void DefinePvColumns() {
    auto& s = PvState();
    PageGrid& g = s.grid;
    g.control = kPvGrid;
    g.rowCount = kPvRows;
    g.rowBytes = kPvRowBytes;
    // The grid keeps a bare pointer into the vector's storage. The vector must not be resized, and
    // a state that is blanked gets new storage, so this function has to run again after that.
    g.rows = s.rows.data();
    g.text = PvCellText;
    g.clear = ClearPvRow;
    g.pick = PickPv;
    g.leave = LeavePv;
    FillDataFieldPickList(g, 0);
    FillPvCurrencyList();
    // The order fixes the column numbers 0 to 3 which the text, pick and leave callbacks test for.
    const PageGridColumn columns[] = {{"Data field", 36, 30, true, true, 0},
                                      {"type", 10, 10, true, false, 0, true},
                                      {"value", 36, 20, false, false, 0},
                                      {"Currency", 36, 30, true, true, 0}};
    DefinePageGridColumns(g, columns, 4);
}

// The key behind a combo's selection, or 0 when the combo is not shown or nothing is selected. The
// structure combos are sorted by the control, so the position says nothing about the key; it is
// read from the item data.
int32_t PvSelectedKey(HWND page, int id) {
    if (!pvc::ShownControl(page, id)) return 0;
    const LRESULT at = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
    return at < 0 ? 0 : static_cast<int32_t>(SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

// Refreshes the lists after another dialog may have added fields, currencies, structures or
// applications. The grid's rows themselves are not reloaded, so unsaved entries stay.
void ReloadPvLists(HWND page) {
    auto& s = PvState();
    // The selections are read before the combos are refilled, since refilling would lose them, and
    // are handed back afterwards by key.
    const int32_t input = PvSelectedKey(page, kPvInput), output = PvSelectedKey(page, kPvOutput);
    const int32_t application = SelectedProcessApplication(page);
    FillPvCurrencyList();
    FillDataFieldPickList(s.grid, 0);
    BindPageGrid(s.grid, page, true);
    if (pvc::ShownControl(page, kPvInput)) LoadStructureCombos(page, input, output);
    FillProcessApplicationCombo(page);
    SelectProcessApplication(page, application);
    RepaintPageGrid(s.grid);
}

// The value records' block locked while it is in use.
class PvValueBlock {
public:
    // Without a handed-in block, or when it cannot be locked, the page's own block is used, so
    // `entry` and `clear` have memory to work on in either case.
    PvValueBlock() {
        auto& s = PvState();
        if (s.valueBlock) data_ = static_cast<uint8_t*>(GlobalLock(s.valueBlock));
        if (data_) locked_ = true;
        else data_ = s.ownBlock.data();
    }
    ~PvValueBlock() {
        // The handle is taken from the current state again, so no page may be opened or closed
        // while such an object lives. Only a lock that succeeded is undone.
        if (locked_) GlobalUnlock(PvState().valueBlock);
    }
    // A copy would unlock the block a second time, so copying is ruled out.
    PvValueBlock(const PvValueBlock&) = delete;
    PvValueBlock& operator=(const PvValueBlock&) = delete;
    uint8_t* entry(int32_t i) const { return data_ + static_cast<size_t>(i) * kPvRecordBytes; }
    // Clears the 200 records, 11,200 bytes, even when the handed-in block is larger.
    void clear() const { std::memset(data_, 0, kPvBlockBytes); }

private:
    uint8_t* data_ = nullptr;
    bool locked_ = false;
};

// The block filled with the records of table 64 in key order (the first 200), then the rows from it.
void LoadPvRows() {
    auto& s = PvState();
    // Rows beyond the last record must end up empty, because the row count is found by looking for
    // the first row without a data field.
    for (int32_t row = 0; row < kPvRows; ++row) ClearPvRow(row);
    std::vector<std::vector<uint8_t>> records;
    CopyRecordsInIndexOrder(kPvValueTable, 0, records);
    const PvValueBlock block;
    block.clear();
    s.valueCount = 0;
    s.unshownFields.clear();
    for (const std::vector<uint8_t>& r : records) {
        // The copy below takes a full 56 bytes, so a shorter record is passed over.
        if (r.size() < static_cast<size_t>(kPvRecordBytes)) continue;
        // With 203 records, 200 fill the rows and the data fields of the last three are noted
        // here. The save needs them to tell a record that was never shown from one whose row the
        // user removed.
        if (s.valueCount >= kPvRows) {
            s.unshownFields.push_back(bytes::load_i32(r.data(), 4));
            continue;
        }
        std::memcpy(block.entry(s.valueCount++), r.data(), kPvRecordBytes);
    }
    for (int32_t row = 0; row < s.valueCount; ++row) {
        const uint8_t* entry = block.entry(row);
        bytes::store_i32(PvRow(row), 0, bytes::load_i32(entry, 4));
        std::memcpy(PvRow(row) + kPvValueAt, entry + 8, kPvValueBytes);
        // The text in a record may fill all 36 bytes; the last byte is zeroed so that the cell
        // text ends inside the row.
        PvRow(row)[kPvValueAt + kPvValueBytes - 1] = 0;
        bytes::store_i32(PvRow(row), kPvCurrencyAt, bytes::load_i32(entry, 44));
    }
    RepaintPageGrid(s.grid);
}

// Sets the page up from the process record copy and table 64. The order matters: the grid is bound
// before the rows are loaded, and the structures the application brings are applied last, when the
// application and both structure combos have their selections.
void OnPvInit(HWND page) {
    auto& s = PvState();
    if (!s.prepared) AllocProcessValueBuffers(GetParent(page));
    // The preparation counts for one init only.
    s.prepared = false;
    s.page = page;
    BindPageGrid(s.grid, page, false);
    const int32_t mode = OrgValues().editingMode;
    if (mode == 1 || mode == 6) pvc::ShowItem(page, kPvGrid, false);
    ShowProcessKindLabels(page);
    const uint8_t* r = PvRecord();
    pvc::SetItemText(page, kPvName, bytes::load_trimmed(r, 141, 236));
    // With the input combo hidden, the later steps that ask whether it is shown leave the
    // structures alone, so the record keeps the structure keys it has.
    if (mode == 2) {
        for (int id : {kPvInput, kPvOutput, kPvInputLabel, kPvOutputLabel, kPvFrame}) pvc::ShowItem(page, id, false);
    }
    FillProcessApplicationCombo(page);
    SelectProcessApplication(page, bytes::load_i32(r, kPvApplicationAt));
    s.exportType = r[kPvExportAt];
    const int buttons[] = {kPvProcess, kPvBlock, kPvActivity, kPvSmProcess, kPvKroviProcess};
    // A stored export type above 4 has no button and leaves all five unchecked.
    if (s.exportType < std::size(buttons)) pvc::SetCheck(page, buttons[s.exportType], true);
    UpdateProcessApplicationEnabling(page);
    pvc::ShowItem(page, 610, false);
    pvc::ShowItem(page, kPvRowHeight, false);
    LoadPvRows();
    if (pvc::ShownControl(page, kPvInput)) LoadStructureCombos(page, bytes::load_i32(r, kPvInputAt), bytes::load_i32(r, kPvOutputAt));
    ApplyProcessApplicationStructures(page);
}

// The page's choices into the process record copy and its rows checked: 0, 117, 60 or 603.
int32_t ValidatePv(HWND page) {
    uint8_t* r = PvRecord();
    // Only 0, 1 and 2 are written. With SM Process or Krovi Process checked the byte keeps the
    // value it was loaded with.
    if (pvc::ShownControl(page, kPvProcess)) {
        if (pvc::IsChecked(page, kPvProcess)) r[kPvExportAt] = 0;
        else if (pvc::IsChecked(page, kPvBlock)) r[kPvExportAt] = 1;
        else if (pvc::IsChecked(page, kPvActivity)) r[kPvExportAt] = 2;
    }
    ReadProcessApplicationChoice(page, r);
    if (pvc::ShownControl(page, kPvInput)) {
        // A combo without a selection leaves the stored key as it is instead of overwriting it
        // with 0.
        if (SendDlgItemMessageA(page, kPvInput, CB_GETCURSEL, 0, 0) >= 0) bytes::store_i32(r, kPvInputAt, PvSelectedKey(page, kPvInput));
        if (SendDlgItemMessageA(page, kPvOutput, CB_GETCURSEL, 0, 0) >= 0) bytes::store_i32(r, kPvOutputAt, PvSelectedKey(page, kPvOutput));
    }
    // Counts the filled rows up to the first empty one. With rows 0, 1 and 3 filled the count is
    // 2, and the next loop finds row 3 and returns 117.
    int32_t count = 0;
    while (count < kPvRows && PvField(count) != 0) ++count;
    for (int32_t row = count; row < kPvRows; ++row)
        if (PvField(row) != 0) return 117;
    // Each field may appear once, since the save finds the row for a record by its data field and
    // would only ever use the first of two.
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t j = i + 1; j < count; ++j)
            if (PvField(i) == PvField(j)) return 60;
        // A currency is allowed only on a data field of type 2.
        if (bytes::load_i32(PvRow(i), kPvCurrencyAt) != 0 && GetDataFieldTypeByKey(PvField(i)) != 2) return 603;
    }
    return 0;
}

// Table 64 made to hold one record per row: new data fields added, gone ones deleted (each with a
// change entry), the rest given the row's value and currency. The first failed write's status.
int32_t SavePvRows() {
    auto& s = PvState();
    int32_t count = 0;
    while (count < kPvRows && PvField(count) != 0) ++count;
    {
        // The block is brought in line with the rows first, in row order and with the record keys
        // left at 0. The inner scope unlocks it again before the table is written.
        const PvValueBlock block;
        block.clear();
        for (int32_t i = 0; i < count; ++i) {
            bytes::store_i32(block.entry(i), 4, PvField(i));
            std::memcpy(block.entry(i) + 8, PvRow(i) + kPvValueAt, kPvValueBytes);
            bytes::store_i32(block.entry(i), 44, bytes::load_i32(PvRow(i), kPvCurrencyAt));
        }
        s.valueCount = count;
    }
    // The row that gives this field its value, or -1 when none does.
    const auto rowOf = [&](int32_t field) {
        for (int32_t i = 0; i < count; ++i)
            if (PvField(i) == field) return i;
        return -1;
    };
    std::vector<std::vector<uint8_t>> records;
    CopyRecordsInIndexOrder(kPvValueTable, 0, records);
    std::vector<int32_t> stored;
    // The fields that have a record before anything is added. A field typed into a row that exists
    // only among the unshown records is found here too, so it gets no second record.
    for (const auto& r : records) stored.push_back(bytes::load_i32(r.data(), 4));
    for (int32_t i = 0; i < count; ++i) {
        if (std::find(stored.begin(), stored.end(), PvField(i)) != stored.end()) continue;
        // The new record carries only its key and data field; the value and currency follow in the
        // second pass, which treats it like any other record.
        std::vector<uint8_t> record(kPvRecordBytes, 0);
        bytes::store_i32(record.data(), 0, NextRepoKey(kPvValueTable));
        bytes::store_i32(record.data(), 4, PvField(i));
        const int32_t status = WriteRepoRecordLocked(repo_write::Add, kPvValueTable, record.data());
        if (status != 0) return status;
    }
    records.clear();
    // Read again so that the records just added are part of the second pass.
    CopyRecordsInIndexOrder(kPvValueTable, 0, records);
    for (std::vector<uint8_t>& r : records) {
        const int32_t field = bytes::load_i32(r.data(), 4);
        const int32_t row = rowOf(field);
        int32_t status = 0;
        // This test must come before the deletion: a record that did not fit into the 200 rows has
        // no row either, but the user did not remove it.
        if (row < 0 && std::find(s.unshownFields.begin(), s.unshownFields.end(), field) != s.unshownFields.end()) continue;
        if (row < 0) {
            status = WriteRepoRecordLocked(repo_write::Delete, kPvValueTable, r.data());
            // The change entry is written only once the record is really gone.
            if (status == 0) AppendProcessChange(kPvRemovedChange, field);
        } else {
            std::memset(r.data() + 8, 0, kPvValueBytes);
            std::memcpy(r.data() + 8, PvRow(row) + kPvValueAt, kPvValueBytes);
            // The stored text is kept terminated within its 36 bytes, as the load does for the
            // rows.
            r[8 + kPvValueBytes - 1] = 0;
            bytes::store_i32(r.data(), 44, bytes::load_i32(PvRow(row), kPvCurrencyAt));
            status = WriteRepoRecordLocked(repo_write::Update, kPvValueTable, r.data());
        }
        if (status != 0) return status;
    }
    return 0;
}

// Returns true for the commands handled here. The grid's own commands go to the grid, the closing
// ones to the parent dialog, and the buttons that open another dialog reload the lists once it
// returns.
bool OnPvCommand(HWND page, int id, int code) {
    auto& s = PvState();
    // Done for every click, before the switch, so that a changed export type button takes effect
    // at once although it has no case of its own.
    if (code == BN_CLICKED) UpdateProcessApplicationEnabling(page);
    switch (id) {
    case 1:
    case 141:
    case kPvDeleteRow: ForwardToPageGrid(page, s.grid, id); return true;
    case 2:
    case 402:
    case 407: SendMessageA(GetParent(page), WM_COMMAND, static_cast<WPARAM>(id), 0); return true;
    case kPvApplication:
        // Other notifications of the combo, such as dropping down, are swallowed without applying
        // anything.
        if (code == CBN_SELCHANGE) {
            const int32_t failed = ApplyProcessApplicationStructures(page);
            if (failed != 0) ShowCatalogError(GetParent(page), failed, 0);
        }
        return true;
    case kPvCurrency:
    case 1030:
    case kPvFields:
    case kPvApplicationButton:
        if (id == kPvCurrency) ShowCurrencyAddDialog(GetParent(page));
        else if (id == kPvApplicationButton) OpenProcessApplicationSheet(page);
        else OpenProcessPageSheet(GetParent(page), kPvFields);
        ReloadPvLists(page);
        return true;
    default: return false;
    }
}

// The macro has no place for `hidden`, so the hidden controls are written out in full.
#define PV_ITEM(id_, kind_, caption_, style_, x_, y_, cx_, cy_) \
    {.id = id_, .kind = kind_, .caption = caption_, .style = style_, .x = x_, .y = y_, .cx = cx_, .cy = cy_}

// WS_GROUP on the Process button starts the group in which the five automatic radio buttons switch
// each other off.
const DialogItem kPvItems[] = {
    PV_ITEM(1022, "Static", "", 0, 6, 4, 120, 10),
    PV_ITEM(1005, "Static", "", 0, 130, 4, 240, 10),
    {.id = kPvName, .kind = "Static", .caption = "", .x = 6, .y = 4, .cx = 1, .cy = 1, .hidden = true},
    PV_ITEM(133, "Button", "Export Type", BS_GROUPBOX, 6, 16, 364, 24),
    PV_ITEM(kPvProcess, "Button", "Process", BS_AUTORADIOBUTTON | WS_GROUP, 10, 26, 50, 10),
    PV_ITEM(kPvBlock, "Button", "Block", BS_AUTORADIOBUTTON, 64, 26, 40, 10),
    PV_ITEM(kPvActivity, "Button", "Activity", BS_AUTORADIOBUTTON, 108, 26, 44, 10),
    PV_ITEM(kPvSmProcess, "Button", "SM Process", BS_AUTORADIOBUTTON, 156, 26, 56, 10),
    PV_ITEM(kPvKroviProcess, "Button", "Krovi Process", BS_AUTORADIOBUTTON, 216, 26, 64, 10),
    PV_ITEM(IDC_STATIC, "Static", "Application", 0, 6, 46, 50, 10),
    PV_ITEM(kPvApplication, "ComboBox", "", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 60, 44, 140, 100),
    PV_ITEM(kPvApplicationButton, "Button", "A&pplication", BS_PUSHBUTTON, 206, 44, 56, 14),
    PV_ITEM(kPvFrame, "Button", "Structures", BS_GROUPBOX, 6, 60, 364, 30),
    PV_ITEM(kPvInputLabel, "Static", "Input", 0, 10, 72, 24, 10),
    PV_ITEM(kPvInput, "ComboBox", "", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 36, 70, 140, 100),
    PV_ITEM(kPvOutputLabel, "Static", "Output", 0, 184, 72, 28, 10),
    PV_ITEM(kPvOutput, "ComboBox", "", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 214, 70, 150, 100),
    {.id = kPvRowHeight, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 330, .y = 4, .cx = 20, .cy = 12, .hidden = true},
    PV_ITEM(kPvGrid, "FormClass", "", WS_BORDER, 6, 94, 364, 90),
    PV_ITEM(kPvDeleteRow, "Button", "De&lete row", BS_PUSHBUTTON, 6, 188, 52, 14),
    PV_ITEM(kPvFields, "Button", "Fiel&ds", BS_PUSHBUTTON, 62, 188, 52, 14),
    PV_ITEM(kPvCurrency, "Button", "Currenc&y", BS_PUSHBUTTON, 118, 188, 52, 14),
    PV_ITEM(407, "Button", "&OK", BS_PUSHBUTTON, 262, 188, 52, 14),
    PV_ITEM(IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 318, 188, 52, 14),
};

// The smaller page of the organisation dialogs' process data dialog.
const DialogItem kPvValueItems[] = {
    PV_ITEM(IDC_STATIC, "Static", "Process", 0, 6, 6, 40, 10),
    PV_ITEM(kPvName, "Static", "", 0, 50, 5, 320, 12),
    {.id = kPvRowHeight, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 330, .y = 4, .cx = 20, .cy = 12, .hidden = true},
    PV_ITEM(kPvGrid, "FormClass", "", WS_BORDER, 6, 22, 364, 160),
    PV_ITEM(kPvDeleteRow, "Button", "De&lete row", BS_PUSHBUTTON, 6, 188, 52, 14),
    PV_ITEM(kPvFields, "Button", "Fiel&ds", BS_PUSHBUTTON, 62, 188, 52, 14),
    PV_ITEM(kPvCurrency, "Button", "Currenc&y", BS_PUSHBUTTON, 118, 188, 52, 14),
    PV_ITEM(407, "Button", "&OK", BS_DEFPUSHBUTTON, 262, 188, 52, 14),
    PV_ITEM(IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 318, 188, 52, 14),
};

// BeginPaint and EndPaint also mark the area as painted; without them Windows would keep sending
// WM_PAINT.
void PaintPvPage(HWND page) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    DrawDialogControlFrames(dc, page, kPvFramed, 0, static_cast<int32_t>(std::size(kPvFramed)) - 1, 0);
    EndPaint(page, &ps);
}

// In the object dialog the page's value records go into the process set's second block.
int32_t PrepareProcessVariablesInHost(HWND host) { return AllocProcessValueBuffers(host, ObjectDialogBlock(1)); }

#undef PV_ITEM

}  // namespace

// Gives the page about to open a fresh state: a new one on top while the current state belongs to
// a live page, otherwise the current one blanked. Returns 0, or 1 when there is no memory for it.
int32_t AllocProcessValueBuffers(HWND, HGLOBAL values) {
    try {
        if (PvState().page) PvStates().push_back(std::make_unique<ProcessVariablesState>());
        else PvState() = ProcessVariablesState{};
    } catch (const std::bad_alloc&) {
        return 1;
    }
    auto& s = PvState();
    // A block too small for 200 records is not used and the page falls back on its own. The page
    // only keeps the handle and locks it while working; it does not free it.
    if (values && GlobalSize(values) >= kPvBlockBytes) s.valueBlock = values;
    // Must follow the change of state, since the new state has an empty grid and a row buffer of
    // its own.
    DefinePvColumns();
    s.prepared = true;
    return 0;
}

// Puts values straight into a row of the current page, without the type check and without a
// repaint. The page's init reloads all rows from table 64, so rows set before it are lost. A row
// outside 0 to 199 is ignored.
void SetProcessValueRow(int32_t row, const ProcessValueRow& values) {
    if (row < 0 || row >= kPvRows) return;
    ClearPvRow(row);
    bytes::store_i32(PvRow(row), 0, values.dataField);
    bytes::store_text(PvRow(row), kPvValueAt, kPvValueBytes, values.value);
    bytes::store_i32(PvRow(row), kPvCurrencyAt, values.currency);
}

// Answers the host's page messages through AnswerPageHost, 0 for success and 1 to stop the host.
// Validation comes before the save, which takes the rows and the record copy as validation left
// them.
INT_PTR ProcessVariablesDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    namespace opm = object_page_message;
    auto& s = PvState();
    switch (message) {
    case WM_INITDIALOG: OnPvInit(page); return TRUE;
    case WM_PAINT: PaintPvPage(page); return TRUE;
    case WM_COMMAND: return OnPvCommand(page, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case opm::PageValidate: {
        // A cell still being edited is ended first, so that its text reaches the row before the
        // rows are checked. If the grid refuses to end the edit, the page answers 1 without a
        // further message from here.
        if (!EndPageGridEdit(s.grid)) {
            AnswerPageHost(lParam, 1);
            return TRUE;
        }
        const int32_t failed = ValidatePv(page);
        if (failed != 0) ShowCatalogError(GetParent(page), failed, 0);
        AnswerPageHost(lParam, failed != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageSave: {
        // Taken over only on saving, so a page that is cancelled closes with the export type it
        // was loaded with.
        s.exportType = PvRecord()[kPvExportAt];
        const int32_t status = SavePvRows();
        // Here the number is a repository status and goes into the last argument; the faults of
        // the page check are catalogue numbers and go into the one before it.
        if (status != 0) ShowCatalogError(GetParent(page), 0, status);
        else SetViewChangesPending(true);
        AnswerPageHost(lParam, status != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageClosing:
        ShowToolboxButtonsThroughHook(s.exportType);
        if (HWND diagram = CurrentDiagramWindow()) InvalidateRect(diagram, nullptr, TRUE);
        // The grid is released while its state still exists. Closing the state ends the life of
        // `s`, so nothing may use it after that.
        ReleasePageGrid(s.grid);
        CloseTopPvState();
        AnswerPageHost(lParam, 0);
        return TRUE;
    case opm::PageActivated:
        ReloadPvLists(page);
        AnswerPageHost(lParam, 0);
        return TRUE;
    default: return FALSE;
    }
}

void RegisterProcessVariablesPage(HINSTANCE instance) {
    // Both templates share this file's controls, but only TABPATFIELD is registered as an object
    // dialog page, with the function that hands it the process set's block.
    RegisterObjectPageTemplate(instance, "TABPATFIELD", kPvItems, std::size(kPvItems), 0);
    RegisterObjectPageTemplate(instance, "TABPATVAL", kPvValueItems, std::size(kPvValueItems), 0);
    RegisterObjectPage("TABPATFIELD", ProcessVariablesDlgProc, PrepareProcessVariablesInHost);
}

// The number of records in the value block as of the last load or save; rows edited since then are
// not counted.
int32_t ProcessValueBlockCount() { return PvState().valueCount; }
