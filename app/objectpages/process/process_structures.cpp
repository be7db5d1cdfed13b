#include "app/objectpages/process/process_structures.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/base/page_answer.h"
#include "app/base/typed_value_check.h"
#include "app/base/typed_value_text.h"
#include "app/diagram/model/diagram_model.h"
#include "app/documents/record_getters.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/phi/data_mapping_page.h"
#include "app/objectpages/process/page_controls.h"
#include "app/objectpages/process/process_application.h"
#include "app/objectpages/process/process_pages.h"
#include "app/objectpages/task/page_grid.h"
#include "app/objectpages/text_records.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>

namespace process_structures_impl {

constexpr int32_t kInitialValueTable = 97;
constexpr int32_t kValueByRow = 1;
constexpr size_t kIvBytes = 80;
constexpr size_t kIvRow = 4, kIvPosition = 8, kIvField = 12, kIvCarriesValue = 16, kIvIndex = 53, kIvSide = 57,
                 kIvText = 58;
constexpr uint8_t kGlobalContainerSide = 2;
constexpr int32_t kStructureFieldTable = 58;
constexpr int32_t kStructureMemberTable = 59;
constexpr size_t kStructureFieldKind = 121, kStructureMemberField = 8;
constexpr size_t kShownNameLength = 35;

struct SwitchedDates {
    bool switched = false;
    uint8_t style = 0;
    int8_t order = 1;
    char separator = '/';
};
SwitchedDates& StructuresDates() {
    static SwitchedDates state;
    return state;
}
const win32::ResetRegistration kResetStructuresDates([] { StructuresDates() = SwitchedDates{}; });

std::vector<uint8_t> StructureFieldRecord(int32_t field) {
    std::vector<std::vector<uint8_t>> found;
    if (field == 0 || !FindRecordsLocked(kStructureFieldTable, 0, field, found) || found.empty() ||
        found.front().size() <= kStructureFieldKind)
        return {};
    return found.front();
}

bool IsStructureMember(int32_t structure, int32_t field) {
    std::vector<std::vector<uint8_t>> found;
    if (structure == 0 || !FindRecordsLocked(kStructureMemberTable, 1, structure, found)) return false;
    return std::any_of(found.begin(), found.end(), [&](const std::vector<uint8_t>& m) {
        return m.size() >= kStructureMemberField + 4 && bytes::load_i32(m.data(), kStructureMemberField) == field;
    });
}

// An element outside its parent counts unless the element is a system field (kind byte not 0).
bool OutsideParent(int32_t parent, int32_t field) {
    const std::vector<uint8_t> record = StructureFieldRecord(field);
    if (!record.empty() && record[kStructureFieldKind] != 0) return false;
    return !IsStructureMember(parent, field);
}

std::string ElementName(int32_t field, int32_t index) {
    const std::vector<uint8_t> record = StructureFieldRecord(field);
    std::string name;
    if (!record.empty()) {
        const char* text = reinterpret_cast<const char*>(record.data() + 4);
        name.assign(text, strnlen(text, kShownNameLength));
        while (!name.empty() && name.back() == ' ') name.pop_back();
    }
    if (index >= 0) name += "[" + std::to_string(index) + "]";
    return name;
}

bool SamePath(const std::vector<MappingPathElement>& a, const std::vector<MappingPathElement>& b) {
    if (a.empty() || a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].field != b[i].field || a[i].index != b[i].index) return false;
    }
    return true;
}

bool RowsConflict(const InitialValueRow& a, const InitialValueRow& b) {
    if (SamePath(a.output, b.output) &&
        ((!a.input.empty() && !b.input.empty()) || (!a.value.empty() && !b.value.empty())))
        return true;
    const auto full = [](const InitialValueRow& r) { return !r.output.empty() && !r.value.empty(); };
    return SamePath(a.input, b.input) && (full(a) || full(b));
}

bool EmptyRow(const InitialValueRow& row) { return row.input.empty() && row.output.empty() && row.value.empty(); }

// The row count the page holds: the rows before the first without a value.
size_t PageRowCount(const std::vector<InitialValueRow>& rows) {
    size_t end = 0;
    while (end < rows.size() && !rows[end].value.empty()) ++end;
    return end;
}

}  // namespace process_structures_impl

int32_t LoadInitialValueRows(std::vector<InitialValueRow>& rows, int32_t inputStructure, int32_t outputStructure) {
    using namespace process_structures_impl;
    rows.assign(kInitialValueRows, InitialValueRow{});
    std::map<int32_t, std::vector<std::vector<uint8_t>>> byRow;
    const int32_t status = WalkTableInIndexOrder(kInitialValueTable, kValueByRow, [&](const uint8_t* r) {
        byRow[bytes::load_i32(r, kIvRow)].emplace_back(r, r + kIvBytes);
    });
    if (status != 0) return 1;
    for (auto& [number, records] : byRow) {
        if (number < 1 || number > kInitialValueRows || records.empty()) continue;
        std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
            return bytes::load_i32(a.data(), kIvPosition) < bytes::load_i32(b.data(), kIvPosition);
        });
        const uint8_t side = records.front()[kIvSide];
        if (side != 0 && side != 1) continue;
        InitialValueRow& row = rows[static_cast<size_t>(number - 1)];
        std::vector<MappingPathElement>& path = side == 0 ? row.input : row.output;
        int32_t parent = side == 0 ? inputStructure : outputStructure;
        for (const auto& r : records) {
            MappingPathElement element;
            element.field = bytes::load_i32(r.data(), kIvField);
            element.index = bytes::load_i32(r.data(), kIvIndex);
            element.name = ElementName(element.field, element.index);
            if (OutsideParent(parent, element.field)) row.marked = true;
            if (const int32_t text = bytes::load_i32(r.data(), kIvText); text != 0 && r[kIvCarriesValue] == 1) {
                if (ReadTextRecord(text, row.value) == 0) row.textId = text;
            }
            path.push_back(std::move(element));
            parent = path.back().field;
        }
    }
    return 0;
}

int32_t ValidateInitialValueRows(const std::vector<InitialValueRow>& rows) {
    using namespace process_structures_impl;
    const size_t end = PageRowCount(rows);
    if (end < rows.size()) {
        if (!rows[end].input.empty() || !rows[end].output.empty()) return 1196;
        for (size_t i = end + 1; i < rows.size(); ++i) {
            if (!EmptyRow(rows[i])) return 117;
        }
    }
    for (size_t i = 0; i < end; ++i) {
        if (rows[i].input.empty() == rows[i].output.empty()) return 1196;
        for (size_t j = i + 1; j < end; ++j) {
            if (RowsConflict(rows[i], rows[j])) return 60;
        }
        if (rows[i].marked) return 1189;
    }
    return 0;
}

int32_t SaveInitialValueRows(const std::vector<InitialValueRow>& rows) {
    using namespace process_structures_impl;
    std::vector<std::vector<uint8_t>> own, global;
    if (WalkTableInIndexOrder(kInitialValueTable, 0, [&](const uint8_t* r) {
            (r[kIvSide] == kGlobalContainerSide ? global : own).emplace_back(r, r + kIvBytes);
        }) != 0)
        return repo_status::NotLoaded;
    std::vector<int32_t> keys;
    for (const auto& r : own) {
        if (const int32_t text = bytes::load_i32(r.data(), kIvText); text != 0) {
            if (const int32_t status = DeleteTextRecord(text)) return status;
        }
        if (const int32_t status = WriteRepoRecordLocked(repo_write::Delete, kInitialValueTable, r.data())) return status;
        keys.push_back(bytes::load_i32(r.data(), 0));
    }
    const size_t end = PageRowCount(rows);
    for (size_t i = 0; i < end; ++i) {
        const InitialValueRow& row = rows[i];
        for (uint8_t side : {uint8_t{0}, uint8_t{1}}) {
            const std::vector<MappingPathElement>& path = side == 0 ? row.input : row.output;
            for (size_t at = 0; at < path.size(); ++at) {
                uint8_t record[kIvBytes] = {};
                int32_t key = 0;
                if (!keys.empty()) {
                    key = keys.back();
                    keys.pop_back();
                } else {
                    key = NextRepoKey(kInitialValueTable);
                    if (key == 0) return repo_status::NotLoaded;
                }
                bytes::store_i32(record, 0, key);
                bytes::store_i32(record, kIvRow, static_cast<int32_t>(i + 1));
                bytes::store_i32(record, kIvPosition, static_cast<int32_t>(at));
                bytes::store_i32(record, kIvField, path[at].field);
                bytes::store_i32(record, kIvIndex, path[at].index);
                record[kIvSide] = side;
                if (at + 1 == path.size()) {
                    record[kIvCarriesValue] = 1;
                    const int32_t text = StoreTextRecord(row.value.c_str(), 0);
                    if (text == 0) return 1;  // every page row has a value: none stored is a failed write
                    bytes::store_i32(record, kIvText, text);
                }
                if (const int32_t status = WriteRepoRecordLocked(repo_write::Add, kInitialValueTable, record)) return status;
            }
        }
    }
    // The global container's rows keep their order and follow this page's rows, so that no row
    // number holds records of both.
    std::map<int32_t, int32_t> renumbered;
    for (const auto& r : global) renumbered.emplace(bytes::load_i32(r.data(), kIvRow), 0);
    int32_t next = static_cast<int32_t>(end);
    for (auto& [old, now] : renumbered) now = ++next;
    for (auto& r : global) {
        const int32_t now = renumbered[bytes::load_i32(r.data(), kIvRow)];
        if (now == bytes::load_i32(r.data(), kIvRow)) continue;
        bytes::store_i32(r.data(), kIvRow, now);
        if (const int32_t status = WriteRepoRecordLocked(repo_write::Update, kInitialValueTable, r.data())) return status;
    }
    return 0;
}

void SwitchStructuresPageDates() {
    using namespace process_structures_impl;
    SwitchedDates& d = StructuresDates();
    OrgWorkingValues& values = OrgValues();
    if (!d.switched) {
        d.style = values.dateStyle;
        d.order = values.dateOrder;
        d.separator = values.dateSeparator;
        d.switched = true;
    }
    values.dateStyle = 0;
    values.dateOrder = 1;
    values.dateSeparator = '-';
}

void RestoreStructuresPageDates() {
    using namespace process_structures_impl;
    SwitchedDates& d = StructuresDates();
    if (!d.switched) return;
    OrgWorkingValues& values = OrgValues();
    values.dateStyle = d.style;
    values.dateOrder = d.order;
    values.dateSeparator = d.separator;
    d.switched = false;
}

bool StructuresPageDatesSwitched() { return process_structures_impl::StructuresDates().switched; }

// ---- The page ----

namespace process_structures_page_impl {
using namespace process_page_controls;
using process_structures_impl::StructureFieldRecord;

enum : int {
    kSpGrid = 9002, kSpTree = 8003, kSpCellText = 111, kSpName = 240, kSpApplication = 239, kSpInputCombo = 737,
    kSpOutputCombo = 738, kSpFirstExportType = 1031, kSpInsertRow = 141, kSpDeleteRow = 142, kSpFields = 10301,
    kSpFieldsOther = 1030, kSpApplicationButton = 8252,
};
constexpr int32_t kSpInputColumn = 1, kSpOutputColumn = 2, kSpValueColumn = 3;
constexpr int32_t kSpSlotBytes = 4;
constexpr size_t kSpRecordInput = 448, kSpRecordOutput = 452, kSpRecordApplication = 580, kSpRecordExportType = 628,
                 kSpRecordName = 141;
constexpr UINT kSpRefillTree = 1147;
constexpr size_t kSpPathTextLimit = 300, kSpValueLimit = 254;
constexpr UINT kSpFieldChosen = 2258, kSpFieldChosenOther = 2259;

struct StructuresPageState {
    std::vector<uint8_t> gridRows = std::vector<uint8_t>(static_cast<size_t>(kInitialValueRows) * kSpSlotBytes);
    std::vector<InitialValueRow> slots = std::vector<InitialValueRow>(1);
    PageGrid grid;
    HWND page = 0;
    bool shown = false;
    int32_t treeColumn = -1;
    int32_t rowCount = 0;  // the rows before the first without an input path
    uint8_t exportType = 0;
    std::vector<std::pair<int32_t, int32_t>> locks;  // {code, table * 100 + field}
};
StructuresPageState& StructuresPage() {
    static StructuresPageState state;
    return state;
}
const win32::ResetRegistration kResetStructuresPage([] { StructuresPage() = StructuresPageState{}; });

uint8_t* WorkingProcess() { return ObjectDialogWorkingData().processRecord; }
int32_t InputStructure() { return bytes::load_i32(WorkingProcess(), kSpRecordInput); }
int32_t OutputStructure() { return bytes::load_i32(WorkingProcess(), kSpRecordOutput); }

int32_t& SlotAt(int32_t row) {
    return *reinterpret_cast<int32_t*>(StructuresPage().gridRows.data() + static_cast<size_t>(row) * kSpSlotBytes);
}
const InitialValueRow* PageRow(int32_t row) {
    auto& s = StructuresPage();
    if (row < 0 || row >= kInitialValueRows) return nullptr;
    const int32_t slot = SlotAt(row);
    return slot > 0 && slot < static_cast<int32_t>(s.slots.size()) ? &s.slots[static_cast<size_t>(slot)] : nullptr;
}
InitialValueRow& WritablePageRow(int32_t row) {
    auto& s = StructuresPage();
    if (!PageRow(row)) {
        s.slots.emplace_back();
        SlotAt(row) = static_cast<int32_t>(s.slots.size() - 1);
    }
    return s.slots[static_cast<size_t>(SlotAt(row))];
}
void PutPageRows(const std::vector<InitialValueRow>& rows) {
    auto& s = StructuresPage();
    std::fill(s.gridRows.begin(), s.gridRows.end(), 0);
    s.slots.assign(1, InitialValueRow{});
    for (size_t r = 0; r < rows.size() && r < static_cast<size_t>(kInitialValueRows); ++r) {
        s.slots.push_back(rows[r]);
        SlotAt(static_cast<int32_t>(r)) = static_cast<int32_t>(s.slots.size() - 1);
    }
}

bool NamesStructure(int32_t key) {
    const std::vector<uint8_t> field = StructureFieldRecord(key);
    return !field.empty() && field[40] == 4 && field[121] != 1;
}

std::string PathText(const std::vector<MappingPathElement>& path) {
    std::string text = JoinPathNames(path);
    if (text.size() > kSpPathTextLimit - 1) text.resize(kSpPathTextLimit - 1);
    return text;
}

// The type and length of the field a row's value goes to: the last output element, else the last
// input element; type -1 for a row without path.
std::pair<int32_t, int32_t> ValueFieldType(const InitialValueRow* row) {
    if (!row) return {-1, 0};
    const auto& path = !row->output.empty() ? row->output : row->input;
    if (path.empty()) return {-1, 0};
    const std::vector<uint8_t> field = StructureFieldRecord(path.back().field);
    if (field.empty()) return {-1, 0};
    return {field[40], field.size() >= 126 ? bytes::load_i32(field.data(), 122) : 0};
}

std::string ShownValue(const InitialValueRow& row) {
    int32_t kind = 0;
    switch (ValueFieldType(&row).first) {
    case 5: kind = 5; break;
    case 6: kind = 6; break;
    case 9: kind = 4; break;
    default: return row.value;
    }
    char value[64] = {};
    char text[128] = {};
    std::strncpy(value, row.value.c_str(), sizeof value - 1);
    FormatTypedValue(kind, value, text, static_cast<int32_t>(sizeof text));
    return text[0] ? std::string(text) : row.value;
}

std::string StructuresCellText(int32_t row, int32_t column) {
    const InitialValueRow* r = PageRow(row);
    if (!r) return {};
    switch (column) {
    case 0: return r->marked ? "x" : "";
    case kSpInputColumn: return PathText(r->input);
    case kSpOutputColumn: return PathText(r->output);
    case kSpValueColumn: return ShownValue(*r);
    default: return {};
    }
}

int32_t LeaveStructuresCell(int32_t row, int32_t column, const std::string& typed) {
    if (column != kSpValueColumn || row < 0 || row >= kInitialValueRows) return 0;
    const InitialValueRow* current = PageRow(row);
    if (!current && typed.empty()) return 0;
    if (current && (current->value == typed || ShownValue(*current) == typed)) return 0;
    std::string text = typed.substr(0, kSpValueLimit);
    const auto [type, length] = ValueFieldType(current);
    if (!text.empty() && type >= 0) {
        std::vector<char> buffer(std::max<size_t>(text.size() + 1, 32), 0);
        std::memcpy(buffer.data(), text.data(), text.size());
        if (ValidateTypedValueText(buffer.data(), type == 0 ? 99 : type, type == 0 ? length : 0) != 0) return 59;
        text = buffer.data();
    }
    WritablePageRow(row).value = text;
    return 0;
}

void ClearStructuresRow(int32_t row) {
    if (row < 0 || row >= kInitialValueRows) return;
    SlotAt(row) = 0;
    auto& s = StructuresPage();
    if (s.rowCount > 0) --s.rowCount;
}

void RecountStructuresRows() {
    auto& s = StructuresPage();
    s.rowCount = 0;
    while (s.rowCount < kInitialValueRows && PageRow(s.rowCount) && !PageRow(s.rowCount)->input.empty()) ++s.rowCount;
}

void ShowStructureTree(int32_t column) {
    auto& s = StructuresPage();
    if (!s.page) return;
    s.treeColumn = column;
    if (column == kSpInputColumn) {
        if (NamesStructure(InputStructure())) ShowFieldTreeInHost(s.page, static_cast<WPARAM>(InputStructure()), 0);
    } else if (column == kSpOutputColumn || column == 0) {
        if (NamesStructure(OutputStructure())) ShowFieldTreeInHost(s.page, static_cast<WPARAM>(OutputStructure()), 1);
    }
}

void ShowStructuresCell(int32_t row, int32_t column) {
    auto& s = StructuresPage();
    SetItemText(s.page, kSpCellText, StructuresCellText(row, column));
    if (column != s.treeColumn) ShowStructureTree(column);
}

void TakePickedField(WPARAM count, LPARAM block) {
    auto& s = StructuresPage();
    std::vector<MappingPathElement> path = TakeFieldTreePath(static_cast<int32_t>(count), static_cast<HGLOBAL>(block));
    HWND grid = PageGridWindow(s.grid);
    if (path.empty() || !grid || !IsWindowVisible(grid)) return;
    const int32_t row = PageGridCurrentRow(s.grid), column = PageGridCurrentColumn(s.grid);
    if (column != kSpInputColumn && column != kSpOutputColumn) return;
    StripPathRoot(path);
    InitialValueRow& r = WritablePageRow(row);
    (column == kSpInputColumn ? r.input : r.output) = std::move(path);
    SetItemText(s.page, kSpCellText, StructuresCellText(row, column));
    RepaintPageGrid(s.grid);
}

int32_t SelectedStructure(HWND page, int id) {
    const LRESULT at = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
    return at < 0 ? 0 : static_cast<int32_t>(SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

void TakeStructureChoice(HWND page) {
    auto& s = StructuresPage();
    bytes::store_i32(WorkingProcess(), kSpRecordInput, SelectedStructure(page, kSpInputCombo));
    bytes::store_i32(WorkingProcess(), kSpRecordOutput, SelectedStructure(page, kSpOutputCombo));
    const int32_t column = PageGridCurrentColumn(s.grid);
    if (column == kSpInputColumn || column == kSpOutputColumn) {
        s.treeColumn = -1;
        ShowStructureTree(column);
    }
    RecountStructuresRows();
}

// The chosen application's structures become the process's; 1188 is shown when it lacks one (nothing
// changes then).
void TakeApplicationChoice(HWND page) {
    if (const int32_t failed = ApplyProcessApplicationStructures(page)) {
        ShowCatalogError(GetParent(page), failed, 0);
        return;
    }
    TakeStructureChoice(page);
}

// The structure combos and the application list filled again after a sheet or on showing, keeping
// what they show.
void RefillStructuresChoices(HWND page) {
    LoadStructureCombos(page, InputStructure(), OutputStructure());
    const int32_t application = SelectedProcessApplication(page);
    FillProcessApplicationCombo(page);
    SelectProcessApplication(page, application);
}

void LockStructuresTables() {
    auto& s = StructuresPage();
    if (!s.locks.empty()) return;
    for (const auto& [table, field] : {std::pair{97, 0}, std::pair{97, 1}, std::pair{108, 0}})
        s.locks.push_back({LockRepoTable(table, field), table * 100 + field});
}
void ReleaseStructuresTables() {
    auto& s = StructuresPage();
    for (auto it = s.locks.rbegin(); it != s.locks.rend(); ++it) ReleaseRepoTable(it->first, it->second / 100, it->second % 100);
    s.locks.clear();
}

uint8_t CheckedExportType(HWND page) {
    for (int i = 0; i < 5; ++i) {
        if (IsChecked(page, kSpFirstExportType + i)) return static_cast<uint8_t>(i);
    }
    return WorkingProcess()[kSpRecordExportType];
}

void FillStructuresPage(HWND page) {
    auto& s = StructuresPage();
    s.page = page;
    LockStructuresTables();
    uint8_t* r = WorkingProcess();
    for (size_t at : {kSpRecordInput, kSpRecordOutput}) {
        if (!NamesStructure(bytes::load_i32(r, at))) bytes::store_i32(r, at, FindDefaultStructureKey());
    }
    SetItemText(page, kSpName, StoredText(r, kSpRecordName, 235));
    FillProcessApplicationCombo(page);
    SelectProcessApplication(page, bytes::load_i32(r, kSpRecordApplication));
    // The application's structures are the process's from the start (a missing one is told when
    // the user picks the application, not here); the rows are marked against them.
    int32_t input = 0, output = 0;
    if (ApplyProcessApplicationStructures(page, &input, &output) == 0 && input != 0) {
        bytes::store_i32(r, kSpRecordInput, input);
        bytes::store_i32(r, kSpRecordOutput, output);
    }
    const uint8_t exportType = r[kSpRecordExportType];
    for (int i = 0; i < 5; ++i) SetCheck(page, kSpFirstExportType + i, i == exportType);
    UpdateProcessApplicationEnabling(page);
    ShowItem(page, 610, false);
    ShowItem(page, 450, false);
    BindPageGrid(s.grid, page, false);
    s.treeColumn = -1;
    ShowStructureTree(kSpOutputColumn);
    LoadStructureCombos(page, InputStructure(), OutputStructure());
    std::vector<InitialValueRow> rows;
    LoadInitialValueRows(rows, InputStructure(), OutputStructure());
    PutPageRows(rows);
    RecountStructuresRows();
    RepaintPageGrid(s.grid);
    s.exportType = exportType;
    s.shown = false;
}

const DialogItem kStructuresItems[] = {
    {IDC_STATIC, "Static", "Name", 0, 7, 6, 24, 10},
    {kSpName, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 32, 4, 150, 12},
    {1031, "Button", "Process", BS_AUTORADIOBUTTON | WS_GROUP, 186, 4, 38, 10},
    {1032, "Button", "Block", BS_AUTORADIOBUTTON, 226, 4, 31, 10},
    {1033, "Button", "Activity", BS_AUTORADIOBUTTON, 258, 4, 38, 10},
    {1034, "Button", "SM Process", BS_AUTORADIOBUTTON, 186, 18, 52, 10},
    {1035, "Button", "Krovi Process", BS_AUTORADIOBUTTON, 240, 18, 58, 10},
    {IDC_STATIC, "Static", "Application", 0, 7, 20, 40, 10},
    {kSpApplication, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP, 50, 18, 130, 120},
    {kSpApplicationButton, "Button", "A&pplication", BS_PUSHBUTTON, 310, 16, 56, 14},
    {IDC_STATIC, "Static", "Input Structure", 0, 7, 36, 56, 10},
    {kSpInputCombo, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 64, 34, 110, 120},
    {IDC_STATIC, "Static", "Output Structure", 0, 182, 36, 60, 10},
    {kSpOutputCombo, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 244, 34, 125, 120},
    // The hidden edit whose height the grid takes for its rows.
    {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 330, .y = 4, .cx = 20, .cy = 12, .hidden = true},
    {kSpGrid, "FormClass", "", WS_BORDER, 7, 50, 240, 108},
    {kSpTree, "FieldTree", "", WS_BORDER, 251, 50, 118, 108},
    {kSpCellText, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 7, 162, 362, 12},
    {kSpFields, "Button", "Fiel&ds", BS_PUSHBUTTON, 7, 180, 52, 14},
    {kSpDeleteRow, "Button", "De&lete row", BS_PUSHBUTTON, 63, 180, 52, 14},
    {407, "Button", "&OK", BS_DEFPUSHBUTTON, 261, 200, 52, 14},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 317, 200, 52, 14},
};

}  // namespace process_structures_page_impl

int32_t ProcessStructuresPageRowCount() { return process_structures_page_impl::StructuresPage().rowCount; }

std::vector<InitialValueRow> ProcessStructuresPageRows() {
    using namespace process_structures_page_impl;
    std::vector<InitialValueRow> rows(kInitialValueRows);
    for (int32_t r = 0; r < kInitialValueRows; ++r)
        if (const InitialValueRow* row = PageRow(r)) rows[static_cast<size_t>(r)] = *row;
    return rows;
}

int32_t PrepareProcessStructuresPage(HWND) {
    using namespace process_structures_page_impl;
    auto& s = StructuresPage();
    s = StructuresPageState{};
    PageGrid& g = s.grid;
    g.control = kSpGrid;
    g.rowCount = kInitialValueRows;
    g.rowBytes = kSpSlotBytes;
    g.rows = s.gridRows.data();
    g.askBeforeMove = true;
    g.text = StructuresCellText;
    g.leave = LeaveStructuresCell;
    g.clear = ClearStructuresRow;
    const PageGridColumn columns[] = {{"X", 2, 3, true, false, 0, true},
                                      {"Input St.", 100, 38, true, false, 0},
                                      {"Output St.", 100, 38, true, false, 0},
                                      {"Initial Value", 254, 28, false, false, 0}};
    DefinePageGridColumns(g, columns, 4);
    return 0;
}

INT_PTR ProcessStructuresPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace process_structures_page_impl;
    namespace opm = object_page_message;
    auto& s = StructuresPage();
    switch (message) {
    case WM_INITDIALOG: FillStructuresPage(page); return TRUE;
    case WM_PAINT: {
        static const int32_t kFramed[] = {1005, 1004, 1022, kSpInputCombo, kSpOutputCombo, kSpApplication, kSpName};
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(page, &ps);
        DrawDialogControlFrames(dc, page, kFramed, 0, static_cast<int32_t>(std::size(kFramed)) - 1, 0);
        EndPaint(page, &ps);
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (code == BN_CLICKED) UpdateProcessApplicationEnabling(page);
        switch (id) {
        case IDOK: ForwardToPageGrid(page, s.grid, id); return TRUE;
        case IDCANCEL:
        case 402:
        case 407: SendMessageA(GetParent(page), WM_COMMAND, static_cast<WPARAM>(id), 0); return TRUE;
        case kSpInsertRow:
        case kSpDeleteRow: ForwardToPageGrid(page, s.grid, id); return TRUE;
        case kSpInputCombo:
        case kSpOutputCombo:
            if (code == CBN_SELCHANGE) TakeStructureChoice(page);
            return TRUE;
        case kSpApplication:
            if (code == CBN_SELCHANGE) TakeApplicationChoice(page);
            return TRUE;
        case kSpFields:
        case kSpFieldsOther:
            ClearFieldTreeHost();
            OpenProcessPageSheet(GetParent(page), kSpFields);
            // The list may have changed the fields: the tree is built again from them.
            SendDlgItemMessageA(page, kSpTree, kSpRefillTree, 0, 0);
            RefillStructuresChoices(page);
            s.treeColumn = -1;
            ShowStructureTree(PageGridCurrentColumn(s.grid));
            return TRUE;
        case kSpApplicationButton:
            OpenProcessApplicationSheet(page);
            LoadStructureCombos(page, InputStructure(), OutputStructure());
            return TRUE;
        default: return FALSE;
        }
    }
    case kFormAskMoveMessage: {
        int32_t row = 0, column = 0;
        PageGridMoveTarget(wParam, &row, &column);
        ShowStructuresCell(row, column);
        AnswerPageHost(lParam, 0);
        return TRUE;
    }
    case kSpFieldChosen:
    case kSpFieldChosenOther: TakePickedField(wParam, lParam); return TRUE;
    case opm::PageActivated:
        SwitchStructuresPageDates();
        RefillStructuresChoices(page);
        s.treeColumn = -1;
        ShowStructureTree(PageGridCurrentColumn(s.grid));
        RepaintPageGrid(s.grid);
        s.shown = true;
        AnswerPageHost(lParam, 0);
        return TRUE;
    case opm::PageValidate: {
        if (!EndPageGridEdit(s.grid)) {
            AnswerPageHost(lParam, 1);
            return TRUE;
        }
        WorkingProcess()[kSpRecordExportType] = CheckedExportType(page);
        ReadProcessApplicationChoice(page, WorkingProcess());
        if (IsWindowEnabled(GetDlgItem(page, kSpInputCombo))) {
            bytes::store_i32(WorkingProcess(), kSpRecordInput, SelectedStructure(page, kSpInputCombo));
            bytes::store_i32(WorkingProcess(), kSpRecordOutput, SelectedStructure(page, kSpOutputCombo));
        }
        const int32_t code = ValidateInitialValueRows(ProcessStructuresPageRows());
        if (code != 0) ShowCatalogError(GetParent(page), code, 0);
        else RestoreStructuresPageDates();
        AnswerPageHost(lParam, code != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageSave: {
        if (!s.shown) {
            AnswerPageHost(lParam, 0);
            return TRUE;
        }
        s.exportType = WorkingProcess()[kSpRecordExportType];
        const int32_t status = SaveInitialValueRows(ProcessStructuresPageRows());
        if (status != 0) {
            ShowCatalogError(GetParent(page), 0, status);
            AnswerPageHost(lParam, 1);
            return TRUE;
        }
        SetViewChangesPending(true);
        AnswerPageHost(lParam, 0);
        return TRUE;
    }
    case opm::PageClosing:
        RestoreStructuresPageDates();
        ShowToolboxButtonsThroughHook(s.exportType);
        ClearFieldTreeHost();
        ReleasePageGrid(s.grid);
        ReleaseStructuresTables();
        PutPageRows({});
        s.page = 0;
        AnswerPageHost(lParam, 0);
        return TRUE;
    default: return FALSE;
    }
}

void RegisterProcessStructuresTemplate(HINSTANCE instance) {
    using namespace process_structures_page_impl;
    RegisterObjectPageTemplate(instance, "TABPATFIELDTREE", kStructuresItems, std::size(kStructuresItems));
}
