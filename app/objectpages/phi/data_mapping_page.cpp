// The data mapping page. Grid row i holds the number of a slot of the page's row store (0 none):
// the grid control moves rows itself on Insert and Delete, and a slot moves with its row, so that
// clearing a row lets go of its slot and never of paths that moved with another row.
#include "app/objectpages/phi/data_mapping_page.h"

#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/base/page_answer.h"
#include "app/base/typed_value_check.h"
#include "app/base/typed_value_text.h"
#include "app/diagram/model/diagram_model.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/phi/data_mapping_rows.h"
#include "app/objectpages/process/page_controls.h"
#include "app/objectpages/task/page_grid.h"
#include "app/objectpages/task/task_sheets.h"
#include "app/orgdialogs/org_services.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "shared/choicepath/choice_path_blocks.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_model_records.h"
#include "shared/records/process_records.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

// Reads a field tree choice from two parallel blocks: 8-byte pairs and 245-byte names. Element 1,
// for example, has its field at byte 8, its index at byte 12 and its name at byte 245.
std::vector<MappingPathElement> TakeFieldTreePath(int32_t count, HGLOBAL block) {
    std::vector<MappingPathElement> path;
    const ChoicePathBlocks chosen = ChoicePathBlocks::Received(block, count);
    HGLOBAL pairs = chosen.records(), names = chosen.names();
    const auto* p = pairs ? static_cast<const uint8_t*>(GlobalLock(pairs)) : nullptr;
    const auto* n = names ? static_cast<const uint8_t*>(GlobalLock(names)) : nullptr;
    // The reported count is not relied on alone: the loop also stops at the number of entries that
    // both blocks have room for, and a missing block makes that 0.
    const size_t room = std::min(pairs ? GlobalSize(pairs) / 8 : 0, names ? GlobalSize(names) / 245 : 0);
    for (size_t i = 0; p && n && i < static_cast<size_t>(std::max(count, 0)) && i < room; ++i) {
        MappingPathElement element;
        element.field = bytes::load_i32(p, i * 8);
        element.index = bytes::load_i32(p, i * 8 + 4);
        const char* name = reinterpret_cast<const char*>(n + i * 245);
        element.name = TrimmedText(std::string(name, strnlen(name, 245)));
        // An index is appended only when the name does not show one yet, so "Line" with index 2
        // becomes "Line[2]" and "Line[2]" stays as it is.
        if (element.index >= 0 && element.name.find('[') == std::string::npos)
            element.name += "[" + std::to_string(element.index) + "]";
        path.push_back(std::move(element));
    }
    return path;
}

namespace data_mapping_page_impl {
using namespace process_page_controls;

enum : int {
    kDmGrid = 9002, kDmTree = 8003, kDmCellText = 111, kDmSourceName = 101, kDmTargetName = 102,
    kDmSourceCombo = 92, kDmTargetCombo = 287, kDmSourceNumber = 1015, kDmTargetNumber = 1014,
    kDmObjectName = 1005, kDmAbbreviation = 1012, kDmInputCombo = 737, kDmOutputCombo = 738,
    kDmDefault = 11, kDmLoop = 12, kDmControlBox = 123, kDmDataBox = 124, kDmInsertRow = 141,
    kDmDeleteRow = 142, kDmFields = 824, kDmFieldsOther = 10301, kDmFieldsThird = 1030,
};
constexpr int32_t kTaskPage = 1, kElementPage = 4, kPhiPage = 6;
constexpr int32_t kDmRowBytes = 4;
constexpr int32_t kSourceColumn = 1, kTargetColumn = 2, kValueColumn = 3;
// Item data of the target entry for the process's global container. It is a marker and not an
// element key; WorkOutPairStructures turns it into globalTarget with targetObject 0.
constexpr int32_t kGlobalContainerItem = 0x10000;
// Third state of the connector choice besides 0 and 1: StorePairMapping then leaves the connection
// mark as it is.
constexpr uint8_t kLeaveConnector = 255;
// Byte offsets in an element record; they serve both the dialog's working element and the records
// read from table 15.
constexpr size_t kElKey = 4, kElName = 12, kElNumber = 248, kElAbbreviation = 277, kElInput = 379, kElOutput = 404,
                 kElApplication = 412;
constexpr size_t kPrInput = 448, kPrOutput = 452, kPrGlobal = 652;
// Paths are cut to 99 characters for display only; the stored path keeps its elements. The 254
// limit applies to typed values whose field type is unknown or 0.
constexpr size_t kPathTextLimit = 99, kValueLimit = 254, kShownValueLength = 35;
constexpr UINT kFieldChosen = 2258, kFieldChosenOther = 2259;

// One pair the page has shown: its mapping, used rows and connector box states.
struct MappingPairEntry {
    // On the phi page these are the positions chosen in the source and target combos; on the other
    // pages both hold the mode. A negative key means no pair, and saving passes over it.
    int32_t keys[2] = {-1, -1};
    DataMappingImage image;
    std::vector<MappingGridRow> rows;
    uint8_t control = kLeaveConnector;
    uint8_t data = 1;
};

// All state of the page. The grid control works on gridRows, the contents are in slots, and the
// pair on screen is in mapping, keys, control and data until KeepCurrentPair copies it to the
// cache.
struct DataMappingPageState {
    int32_t kind = 0;
    int32_t columns = 4;
    // One 32-bit slot number per grid row. PrepareDataMappingGrid gives the grid a pointer to this
    // storage, so it must never be resized or reassigned while the grid is in use.
    std::vector<uint8_t> gridRows = std::vector<uint8_t>(static_cast<size_t>(kMappingGridRows) * kDmRowBytes);
    // Slot 0 is a placeholder that stands for "no row"; real rows start at slot 1.
    std::vector<MappingGridRow> slots = std::vector<MappingGridRow>(1);
    PageGrid grid;
    DataMappingImage mapping;
    std::vector<MappingPairEntry> cache;
    // Tells a filled page from one whose cache was dropped after a save. When false, the next
    // activation reads everything again from the repository.
    bool cacheExists = false;
    int32_t keys[2] = {0, 0};
    // Set by the first activation. A page that was filled but never activated saves nothing.
    bool shown = false;
    int32_t sourceStructure = 0, targetStructure = 0;
    uint8_t control = kLeaveConnector, data = 1;
    // Whether tasks come before or after the phi. SetConnectorBoxes needs both to decide if a
    // process end offers the control connector.
    bool hasPreceding = false, hasFollowing = false;
    // The structures the element had when the page was filled. Saving a task compares them with
    // the element's present ones to find what changed.
    int32_t filledInput = 0, filledOutput = 0;
    // The column the field tree was last shown for. Setting it to -1 forces the next cell move to
    // show the tree again.
    int32_t treeColumn = -1;
    bool processHasGlobal = false;
    bool skipNextModeCheck = false;
    // Each entry is what LockRepoTable returned, with table and index field packed as table * 100
    // + field.
    std::vector<std::pair<int32_t, int32_t>> locks;
    HWND page = 0;
};
// One state serves the whole program, so only one data mapping page can be in use at a time.
DataMappingPageState& DataMapping() {
    static DataMappingPageState state;
    return state;
}
const win32::ResetRegistration kResetDataMappingPage([] { DataMapping() = DataMappingPageState{}; });

const std::pair<int32_t, int32_t> kDmLockedIndexes[] = {{70, 2}, {70, 0}, {70, 3}, {71, 0}, {71, 1}, {108, 0}};

uint8_t* Element() { return ObjectDialogWorkingData().element; }

// The row must be within the grid; there is no range check here, and RowAt and ClearDataMappingRow
// test it before they call.
int32_t& SlotOf(int32_t row) {
    return *reinterpret_cast<int32_t*>(DataMapping().gridRows.data() + static_cast<size_t>(row) * kDmRowBytes);
}
// Null for a row outside the grid, an empty row, or a slot number beyond the store. Callers treat
// all three as an empty row.
const MappingGridRow* RowAt(int32_t row) {
    auto& s = DataMapping();
    if (row < 0 || row >= kMappingGridRows) return nullptr;
    const int32_t slot = SlotOf(row);
    return slot > 0 && slot < static_cast<int32_t>(s.slots.size()) ? &s.slots[static_cast<size_t>(slot)] : nullptr;
}
// Gives an empty row a slot on first use. The reference holds only until the next MutableRow or
// PutRows call, since both can move the slots.
MappingGridRow& MutableRow(int32_t row) {
    auto& s = DataMapping();
    if (!RowAt(row)) {
        s.slots.emplace_back();
        SlotOf(row) = static_cast<int32_t>(s.slots.size() - 1);
    }
    return s.slots[static_cast<size_t>(SlotOf(row))];
}

// The grid's rows as the checks and the store take them.
std::vector<MappingGridRow> GatherRows() {
    std::vector<MappingGridRow> rows(kMappingGridRows);
    // Empty grid rows become default entries, so a row's place in the result stays its grid row
    // number.
    for (int32_t r = 0; r < kMappingGridRows; ++r)
        if (const MappingGridRow* row = RowAt(r)) rows[static_cast<size_t>(r)] = *row;
    return rows;
}
// Replaces all contents: the slot store is rebuilt, and list entry 0 gets slot 1, entry 1 slot 2
// and so on. An empty list clears the grid.
void PutRows(const std::vector<MappingGridRow>& rows) {
    auto& s = DataMapping();
    // Filled in place, because the grid keeps a pointer to these bytes.
    std::fill(s.gridRows.begin(), s.gridRows.end(), 0);
    s.slots.assign(1, MappingGridRow{});
    for (size_t r = 0; r < rows.size() && r < static_cast<size_t>(kMappingGridRows); ++r) {
        s.slots.push_back(rows[r]);
        SlotOf(static_cast<int32_t>(r)) = static_cast<int32_t>(s.slots.size() - 1);
    }
}

// Empty for key 0, a failed read or an unknown key, so callers test for an empty result before
// they load a field.
std::vector<uint8_t> ElementByKey(int32_t key) {
    std::vector<std::vector<uint8_t>> found;
    if (key == 0 || !FindRecordsLocked(15, records::element_record::key_index, key, found) || found.empty()) return {};
    return found.front();
}
// The open process's own record, else the one of the process list.
bool ReadCurrentProcessRecord(uint8_t* record) {
    return ReadOpenProcessRecord(CurrentProcessId(), record) == 0 || ReadProcessRecord(CurrentProcessId(), record) == 0;
}

std::vector<uint8_t> DataFieldOf(int32_t key) {
    std::vector<std::vector<uint8_t>> found;
    // A record under 122 bytes counts as not found, which lets callers read bytes 40 and 121
    // without a length check of their own.
    if (key == 0 || !FindRecordsLocked(58, 0, key, found) || found.empty() || found.front().size() < 122) return {};
    return found.front();
}
bool IsContainerStructure(int32_t key) {
    const std::vector<uint8_t> field = DataFieldOf(key);
    return !field.empty() && field[40] == 4 && field[121] != 1;
}
// The first data field of kind 2 (the default data structure); 0 when none.
int32_t DefaultDataStructure() {
    std::vector<std::vector<uint8_t>> found;
    if (!FindRecordsLocked(58, records::data_field_record::system_kind_index, 2, found) || found.empty()) return 0;
    return bytes::load_i32(found.front().data(), 0);
}
std::string DataFieldNameOf(int32_t key) {
    const std::vector<uint8_t> field = DataFieldOf(key);
    return field.empty() ? std::string() : StoredText(field.data(), 4, 36);
}

// A copy of what row validation depends on. The structures and the mapping image must be worked
// out before this is called, or rows are checked against the previous pair.
MappingRowContext RowContext() {
    const auto& s = DataMapping();
    MappingRowContext c;
    c.sourceStructure = s.sourceStructure;
    c.targetStructure = s.targetStructure;
    c.columns = s.columns;
    c.globalTarget = s.mapping.globalTarget != 0;
    c.processHasGlobalContainer = s.processHasGlobal;
    return c;
}
void CheckEveryUsedRow() {
    const int32_t used = UsedMappingRows(GatherRows());
    const MappingRowContext context = RowContext();
    // MutableRow gives a slot to an empty row lying between used ones, so that its validation
    // result has a place to be stored.
    for (int32_t r = 0; r < used; ++r) ValidateMappingRow(MutableRow(r), context);
}

std::string CutPathText(const std::vector<MappingPathElement>& path) {
    std::string text = JoinPathNames(path);
    if (text.size() > kPathTextLimit) text.resize(kPathTextLimit);
    return text;
}

int32_t InitialValueType(const MappingGridRow* row);

// An initial value as it is shown: times, dates and dates with times in the program's pictures,
// other values as stored.
std::string FormattedInitialValue(const MappingGridRow& row) {
    if (row.initialValue.empty()) return {};
    int32_t kind = 0;
    // The field's type numbers and the formatter's kinds differ: type 6 is formatted as kind 10
    // and type 9 as kind 6, while type 5 keeps its number.
    switch (InitialValueType(&row)) {
    case 5: kind = 5; break;
    case 6: kind = 10; break;
    case 9: kind = 6; break;
    default: return row.initialValue;
    }
    char text[128] = {};
    char value[64] = {};
    std::strncpy(value, row.initialValue.c_str(), sizeof value - 1);
    FormatTypedValue(kind, value, text, static_cast<int32_t>(sizeof text));
    // A value the formatter leaves empty is shown as stored instead of as a blank cell.
    return text[0] ? std::string(text) : row.initialValue;
}

// The full text of a cell: the painted cell shortens other initial values to 35 characters.
std::string DataMappingEditText(int32_t row, int32_t column) {
    const MappingGridRow* r = RowAt(row);
    if (!r) return {};
    switch (column) {
    case 0: return r->invalid ? "x" : "";
    case kSourceColumn: return CutPathText(r->source);
    case kTargetColumn: return CutPathText(r->target);
    case kValueColumn: return FormattedInitialValue(*r);
    default: return {};
    }
}

std::string DataMappingCellText(int32_t row, int32_t column) {
    std::string text = DataMappingEditText(row, column);
    if (column == kValueColumn && text.size() > kShownValueLength) text.resize(kShownValueLength);
    return text;
}

// The type of the field an initial value goes to: the last target element's, or the last source
// element's when the row has no target; -1 when the row has neither.
int32_t InitialValueType(const MappingGridRow* row) {
    if (!row) return -1;
    // The target decides the type when both paths are set. With a text field as source and a date
    // field as target, the value is checked as a date.
    const auto& path = !row->target.empty() ? row->target : row->source;
    if (path.empty()) return -1;
    const std::vector<uint8_t> field = DataFieldOf(path.back().field);
    return field.empty() ? -1 : field[40];
}

// Called when an edited cell is left: 0 accepts the text, 59 refuses it. Only the Initial Value
// column can be typed in, so other columns are accepted at once.
int32_t LeaveDataMappingCell(int32_t row, int32_t column, const std::string& typed) {
    if (column != kValueColumn || row < 0 || row >= kMappingGridRows) return 0;
    const MappingGridRow* current = RowAt(row);
    if (!current && typed.empty()) return 0;
    // Text equal to the stored value or to its formatted form means nothing was changed. Without
    // the second comparison, leaving an untouched date cell would check and store its display
    // form.
    if (current && (current->initialValue == typed || FormattedInitialValue(*current) == typed)) return 0;
    std::string text = typed;
    if (!text.empty()) {
        const int32_t type = InitialValueType(current);
        // With no path, an unknown field or type 0 there is nothing to check the value against, so
        // only its length is limited.
        if (type <= 0) {
            if (text.size() > kValueLimit) return 59;
        } else {
            // The check works on a writable buffer of at least 32 bytes, and its contents
            // afterwards are what gets stored.
            std::vector<char> buffer(std::max<size_t>(text.size() + 1, 32), 0);
            std::memcpy(buffer.data(), text.data(), text.size());
            if (ValidateTypedValueText(buffer.data(), type, 0) != 0) return 59;
            text = buffer.data();
        }
    }
    // Reached only with accepted text, so a refused entry neither changes the row nor gives an
    // empty row a slot.
    MutableRow(row).initialValue = text;
    return 0;
}

// Lets go of the slot without erasing its contents; the slot store shrinks only when PutRows
// rebuilds it.
void ClearDataMappingRow(int32_t row) {
    if (row >= 0 && row < kMappingGridRows) SlotOf(row) = 0;
}

// ---- Field tree ----

void ShowTreeForColumn(int32_t column) {
    auto& s = DataMapping();
    if (!s.page) return;
    // Noted even for the value column, which leaves the tree as it was, so that going back to a
    // path column shows its tree again.
    s.treeColumn = column;
    // The marks column is passed over: a grid just filled stands in it and shows the source side.
    if (column == 0 || column == kSourceColumn) {
        ShowFieldTreeInHost(s.page, static_cast<WPARAM>(s.sourceStructure), s.mapping.sourceObject == 0 ? 21 : 1);
    } else if (column == kTargetColumn) {
        // A global container without a structure has no fields to offer, so the tree is emptied.
        if (s.mapping.globalTarget && s.targetStructure == 0) {
            ClearFieldTreeHost();
            return;
        }
        // The entry number depends on the target's kind: 23 for the global container, 22 for the
        // process itself (object 0) and 2 for an element. The source side uses 21 and 1 in the
        // same way.
        const int32_t entry = s.mapping.globalTarget ? 23 : s.mapping.targetObject == 0 ? 22 : 2;
        ShowFieldTreeInHost(s.page, static_cast<WPARAM>(s.targetStructure), entry);
    }
}

// Runs before the grid moves, with the cell it is moving to. The tree is rebuilt only when the
// column changes, so moving up and down a column leaves it alone.
void ShowCurrentCell(int32_t row, int32_t column) {
    auto& s = DataMapping();
    SetItemText(s.page, kDmCellText, DataMappingEditText(row, column));
    if (column != s.treeColumn) ShowTreeForColumn(column);
}

// Puts a choice from the field tree into the grid's current cell. It is dropped when the path is
// empty, the grid is hidden, or the cell is not in the Source or Target column.
void PickField(WPARAM count, LPARAM block) {
    auto& s = DataMapping();
    std::vector<MappingPathElement> path = TakeFieldTreePath(static_cast<int32_t>(count), static_cast<HGLOBAL>(block));
    HWND grid = PageGridWindow(s.grid);
    if (path.empty() || !grid || !IsWindowVisible(grid)) return;
    const int32_t row = PageGridCurrentRow(s.grid), column = PageGridCurrentColumn(s.grid);
    if (column != kSourceColumn && column != kTargetColumn) return;
    StripPathRoot(path);
    MappingGridRow& r = MutableRow(row);
    (column == kSourceColumn ? r.source : r.target) = std::move(path);
    // The new path may change whether the row is valid, so the row is checked at once and the
    // repaint below shows its mark.
    ValidateMappingRow(r, RowContext());
    SetItemText(s.page, kDmCellText, DataMappingEditText(row, column));
    RepaintPageGrid(s.grid);
}

// ---- Structures and pairs ----

int32_t ComboData(HWND page, int id) {
    const LRESULT at = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
    // No selection gives 0, the same value as the blank or process entry.
    return at < 0 ? 0 : static_cast<int32_t>(SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}
int32_t ComboIndex(HWND page, int id) {
    return static_cast<int32_t>(SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0));
}
int32_t ComboCount(HWND page, int id) {
    return std::max<int32_t>(0, static_cast<int32_t>(SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0)));
}

bool IsLoopMode() { return DataMapping().mapping.mode == 0; }

// Task and process element pages: the structures follow the mode (Loop maps output to input).
void WorkOutOwnStructures(HWND page, bool fromCombos) {
    // With input structure 12 and output structure 30, Loop maps 30 to 12 and the other mode maps
    // 12 to 30. The mode must already be set in s.mapping when this runs.
    auto& s = DataMapping();
    const int32_t input = fromCombos ? ComboData(page, kDmInputCombo) : bytes::load_i32(Element(), kElInput);
    const int32_t output = fromCombos ? ComboData(page, kDmOutputCombo) : bytes::load_i32(Element(), kElOutput);
    s.sourceStructure = IsLoopMode() ? output : input;
    s.targetStructure = IsLoopMode() ? input : output;
    // Besides locking the choice, the enabled state tells ValidateDataMappingPage whether the
    // combos may be written to the element.
    EnableItem(page, kDmInputCombo, IsLoopMode());
    EnableItem(page, kDmOutputCombo, IsLoopMode());
}

// Phi page: the objects and structures of the chosen source and target entries.
void WorkOutPairStructures(HWND page) {
    auto& s = DataMapping();
    const int32_t source = ComboData(page, kDmSourceCombo), target = ComboData(page, kDmTargetCombo);
    uint8_t process[records::process_record::size.bytes] = {};
    const bool haveProcess = ReadCurrentProcessRecord(process);
    s.processHasGlobal = haveProcess && bytes::load_i32(process, kPrGlobal) != 0;
    // Fills the mapping image from the two combos. Object 0 stands for the process itself, and the
    // global container is marked by globalTarget with targetObject 0, so the two must be told
    // apart by that flag.
    s.mapping.sourceObject = source;
    s.mapping.globalTarget = target == kGlobalContainerItem ? 1 : 0;
    s.mapping.targetObject = s.mapping.globalTarget ? 0 : target;
    s.mapping.mode = 0;
    if (source != 0) {
        // A mapping runs from what the source task puts out to what the target task takes in. At a
        // process end the roles turn round: the process's input is the source and its output the
        // target.
        const std::vector<uint8_t> e = ElementByKey(source);
        s.sourceStructure = e.empty() ? 0 : bytes::load_i32(e.data(), kElOutput);
    } else {
        s.sourceStructure = haveProcess ? bytes::load_i32(process, kPrInput) : 0;
    }
    if (s.mapping.globalTarget) {
        s.targetStructure = haveProcess ? bytes::load_i32(process, kPrGlobal) : 0;
    } else if (target != 0) {
        const std::vector<uint8_t> e = ElementByKey(target);
        s.targetStructure = e.empty() ? 0 : bytes::load_i32(e.data(), kElInput);
    } else {
        s.targetStructure = haveProcess ? bytes::load_i32(process, kPrOutput) : 0;
    }
    // A missing or unsuitable structure falls back to the default one. The global container has no
    // such fallback: its structure becomes 0 and the field tree is hidden.
    if (!IsContainerStructure(s.sourceStructure)) s.sourceStructure = DefaultDataStructure();
    if (!IsContainerStructure(s.targetStructure)) s.targetStructure = s.mapping.globalTarget ? 0 : DefaultDataStructure();
    ShowItem(page, kDmTree, !(s.mapping.globalTarget && s.targetStructure == 0));
    const auto number = [](int32_t object) {
        const std::vector<uint8_t> e = ElementByKey(object);
        return e.empty() ? std::string() : StoredText(e.data(), kElNumber, 2);
    };
    SetItemText(page, kDmSourceNumber, number(source));
    SetItemText(page, kDmTargetNumber, number(s.mapping.targetObject));
}

void ShowStructureNames(HWND page) {
    const auto& s = DataMapping();
    SetItemText(page, kDmSourceName, DataFieldNameOf(s.sourceStructure));
    SetItemText(page, kDmTargetName, DataFieldNameOf(s.targetStructure));
}

// The Control Connector box of the phi page for the current pair (the Data Connector box stays
// hidden).
void SetConnectorBoxes(HWND page) {
    auto& s = DataMapping();
    ShowItem(page, kDmDataBox, false);
    if (s.kind != kPhiPage) {
        ShowItem(page, kDmControlBox, false);
        return;
    }
    const int32_t phi = ObjectDialogWorkingData().elementIndex;
    // An end of the process has no box while real tasks exist on that side. With two following
    // tasks and "Sink" chosen, the box is hidden and the mark is left alone; with no following
    // task it is shown.
    const bool processEnd = (s.mapping.targetObject == 0 && s.hasFollowing) || (s.mapping.sourceObject == 0 && s.hasPreceding);
    if (processEnd) {
        s.control = kLeaveConnector;
        ShowItem(page, kDmControlBox, false);
        return;
    }
    ShowItem(page, kDmControlBox, true);
    // In these cases the connector is mandatory: the box is checked and disabled, whatever was
    // cached or stored.
    const bool forced = IsFedByDecisionOrChoice(phi) != 0 || IsTaskNotYetConnected(phi, s.mapping.targetObject) != 0;
    // The stored mark is the reverse of the box: mark 0 means checked. It is read only while no
    // choice exists yet, so a choice restored from the cache is kept.
    if (forced) s.control = 1;
    else if (s.control == kLeaveConnector) s.control = GetConnectionMark(phi, s.mapping.targetObject) == 0 ? 1 : 0;
    SetCheck(page, kDmControlBox, s.control == 1);
    EnableItem(page, kDmControlBox, !forced);
}

// Reads the rows for the objects and mode now in s.mapping, so those must be set first. The rows
// are checked after PutRows because the check works on the slots.
void LoadCurrentPair() {
    auto& s = DataMapping();
    std::vector<MappingGridRow> rows;
    LoadDataMapping(s.mapping, rows);
    s.data = s.mapping.noRows ? 0 : 1;
    PutRows(rows);
    CheckEveryUsedRow();
}

// The pointer is good only until the cache grows or is cleared.
MappingPairEntry* CachedPair(const int32_t keys[2]) {
    for (auto& entry : DataMapping().cache)
        if (entry.keys[0] == keys[0] && entry.keys[1] == keys[1]) return &entry;
    return nullptr;
}

// Copies the pair on screen into the cache, replacing an earlier copy under the same keys. It must
// run before keys, mapping or rows are changed for another pair.
void KeepCurrentPair() {
    auto& s = DataMapping();
    MappingPairEntry* entry = CachedPair(s.keys);
    if (!entry) {
        s.cache.emplace_back();
        entry = &s.cache.back();
    }
    entry->keys[0] = s.keys[0];
    entry->keys[1] = s.keys[1];
    entry->image = s.mapping;
    std::vector<MappingGridRow> rows = GatherRows();
    // Trailing empty rows are not kept; empty rows between used ones are.
    rows.resize(static_cast<size_t>(UsedMappingRows(rows)));
    entry->rows = std::move(rows);
    entry->control = s.control;
    entry->data = s.data;
}

// The reverse of KeepCurrentPair. It leaves the structures, the field tree and the controls alone,
// which EnterPair brings up to date.
void RestorePair(const MappingPairEntry& entry) {
    auto& s = DataMapping();
    s.keys[0] = entry.keys[0];
    s.keys[1] = entry.keys[1];
    s.mapping = entry.image;
    s.control = entry.control;
    s.data = entry.data;
    PutRows(entry.rows);
}

// The pair of the current keys from the cache or the repository.
void EnterPair(HWND page) {
    auto& s = DataMapping();
    // Reset before the cache lookup, so that a pair seen for the first time does not inherit the
    // connector choice of the one before.
    s.control = kLeaveConnector;
    s.data = 1;
    if (s.kind == kPhiPage) WorkOutPairStructures(page);
    else WorkOutOwnStructures(page, true);
    if (const MappingPairEntry* cached = CachedPair(s.keys)) {
        // RestorePair overwrites the mapping image, so the objects just worked out from the
        // controls are saved first and put back after it. Mode and the rest come from the cached
        // image.
        const DataMappingImage worked = s.mapping;
        RestorePair(*cached);
        s.mapping.sourceObject = worked.sourceObject;
        s.mapping.targetObject = worked.targetObject;
        s.mapping.globalTarget = worked.globalTarget;
        // The structures may have changed since the rows were cached, so their marks are worked
        // out afresh.
        CheckEveryUsedRow();
    } else {
        LoadCurrentPair();
    }
    ShowStructureNames(page);
    SetConnectorBoxes(page);
    s.treeColumn = -1;
    ShowTreeForColumn(PageGridCurrentColumn(s.grid));
    RepaintPageGrid(s.grid);
}

void DefineDataMappingColumns() {
    auto& s = DataMapping();
    const int32_t pathWeight = s.kind == kPhiPage ? 28 : 38;
    const PageGridColumn columns[] = {{"X", 2, 3, true, false, 0, true},
                                      {"Source", 100, pathWeight, true, false, 0},
                                      {"Target", 100, pathWeight, true, false, 0},
                                      {"Initial Value", 254, 28, false, false, 0}};
    // Only the first s.columns entries are used, so with 3 columns Initial Value drops out.
    DefinePageGridColumns(s.grid, columns, s.columns);
}

// ---- Filling ----

void LockMappingTables() {
    auto& s = DataMapping();
    // The page can be filled several times before it closes; this keeps the locks from being taken
    // twice.
    if (!s.locks.empty()) return;
    for (const auto& [table, field] : kDmLockedIndexes) s.locks.push_back({LockRepoTable(table, field), table * 100 + field});
}
// Releases in reverse order of locking and unpacks each entry: 7103 would be table 71, field 3.
// Clearing the list lets a later fill lock again.
void ReleaseMappingTables() {
    auto& s = DataMapping();
    for (auto it = s.locks.rbegin(); it != s.locks.rend(); ++it) ReleaseRepoTable(it->first, it->second / 100, it->second % 100);
    s.locks.clear();
}

void FillPhiCombos(HWND page) {
    auto& s = DataMapping();
    const int32_t phi = ObjectDialogWorkingData().elementIndex;
    SendDlgItemMessageA(page, kDmSourceCombo, CB_RESETCONTENT, 0, 0);
    SendDlgItemMessageA(page, kDmTargetCombo, CB_RESETCONTENT, 0, 0);
    const auto addTasks = [&](int id, const std::vector<int32_t>& tasks) {
        for (const int32_t task : tasks) {
            const std::vector<uint8_t> e = ElementByKey(task);
            // A task whose record cannot be found is still listed, under its number, so its
            // mapping stays reachable.
            AddKeyed(page, id, e.empty() ? std::to_string(task) : StoredText(e.data(), kElName, 235), task);
        }
    };
    const std::vector<int32_t> before = ListPrecedingTaskIds(phi, 0);
    s.hasPreceding = !before.empty();
    addTasks(kDmSourceCombo, before);
    uint8_t process[records::process_record::size.bytes] = {};
    // Key 0 stands for the process. This entry is left out when the process record cannot be read,
    // as its input structure comes from there.
    if (ReadCurrentProcessRecord(process)) AddKeyed(page, kDmSourceCombo, "Source", 0);
    const std::vector<int32_t> after = ListFollowingTaskIds(phi, 0);
    s.hasFollowing = !after.empty();
    addTasks(kDmTargetCombo, after);
    AddKeyed(page, kDmTargetCombo, "Sink", 0);
    AddKeyed(page, kDmTargetCombo, "Global Container", kGlobalContainerItem);
    SendDlgItemMessageA(page, kDmSourceCombo, CB_SETCURSEL, 0, 0);
    SendDlgItemMessageA(page, kDmTargetCombo, CB_SETCURSEL, 0, 0);
}

// Starts the page over from the repository and the working element. Cached pairs that were not
// saved are lost, so it runs on creation, on a refresh and after a save has dropped the cache.
void FillDataMappingPage(HWND page) {
    auto& s = DataMapping();
    LockMappingTables();
    s.cache.clear();
    s.cacheExists = true;
    s.mapping = DataMappingImage{};
    s.treeColumn = -1;
    if (s.kind == kPhiPage) {
        FillPhiCombos(page);
        // The keys are combo positions, so they identify a pair only as long as the combos keep
        // their contents; the cache was cleared above for that reason.
        s.keys[0] = ComboIndex(page, kDmSourceCombo);
        s.keys[1] = ComboIndex(page, kDmTargetCombo);
    } else {
        const uint8_t* e = Element();
        SetItemText(page, kDmObjectName, StoredText(e, kElName, 235));
        SetItemText(page, kDmSourceNumber, StoredText(e, kElNumber, 2));
        SetItemText(page, kDmAbbreviation, StoredText(e, kElAbbreviation, 4));
        s.filledInput = bytes::load_i32(e, kElInput);
        s.filledOutput = bytes::load_i32(e, kElOutput);
        // Has to come before EnterPair, which takes the structures from these combos and not from
        // the element.
        LoadStructureCombos(page, s.filledInput, s.filledOutput);
        const bool integration = OrgValues().editingMode == 6;
        ShowItem(page, kDmDefault, integration);
        ShowItem(page, kDmLoop, integration);
        SetCheck(page, kDmLoop, true);
        SetCheck(page, kDmDefault, false);
        const int32_t object = bytes::load_i32(e, kElKey);
        // An element's own mapping has the same object on both sides. Keys 0 and 0 stand for Loop
        // mode, which is checked above.
        s.mapping.sourceObject = s.mapping.targetObject = object;
        s.keys[0] = s.keys[1] = 0;
        uint8_t process[records::process_record::size.bytes] = {};
        s.processHasGlobal = ReadCurrentProcessRecord(process) && bytes::load_i32(process, kPrGlobal) != 0;
    }
    s.columns = s.kind == kPhiPage ? 3 : 4;
    DefineDataMappingColumns();
    BindPageGrid(s.grid, page, false);
    EnterPair(page);
}

// ---- Checking and saving ----

// The application's declared input and output structures (its parameters of type 4, direction 1
// and 2); 0 where none.
void ApplicationStructures(int32_t* input, int32_t* output) {
    *input = *output = 0;
    // When an application declares several structures for one direction, the first one found
    // counts.
    const int32_t application = bytes::load_i32(Element(), kElApplication);
    std::vector<std::vector<uint8_t>> found;
    if (application == 0 || !FindRecordsLocked(60, 1, application, found)) return;
    for (const auto& p : found) {
        if (p.size() < 16) continue;
        const int32_t field = bytes::load_i32(p.data(), 8), direction = bytes::load_i32(p.data(), 12);
        const std::vector<uint8_t> record = DataFieldOf(field);
        // Parameters that are not structures are passed over here, so a declared text or number
        // never replaces a structure.
        if (record.empty() || record[40] != 4) continue;
        if (direction == 1 && *input == 0) *input = field;
        if (direction == 2 && *output == 0) *output = field;
    }
}

// Takes the controls into the page state, checks the rows and, for a task or process element,
// writes the chosen structures to the working element. Returns 0 or a catalogue number, and writes
// no structures when a row fails.
int32_t ValidateDataMappingPage(HWND page) {
    auto& s = DataMapping();
    // A hidden box is not read, so the choice made by SetConnectorBoxes stands.
    if (ShownControl(page, kDmControlBox)) s.control = IsChecked(page, kDmControlBox) ? 1 : 0;
    if (ShownControl(page, kDmDataBox)) s.data = IsChecked(page, kDmDataBox) ? 1 : 0;
    const int32_t code = ValidateDataMappingRows(GatherRows(), s.columns);
    if (code != 0) return code;
    // The phi page has no structure combos, and outside Loop mode they are disabled; the element
    // then keeps its structures.
    if (s.kind == kPhiPage || !IsWindowEnabled(GetDlgItem(page, kDmInputCombo))) return 0;
    int32_t input = ComboData(page, kDmInputCombo), output = ComboData(page, kDmOutputCombo);
    int32_t declaredInput = 0, declaredOutput = 0;
    ApplicationStructures(&declaredInput, &declaredOutput);
    // Applies only when the application declares both sides. If it declares 12 and 30 and the
    // combos hold 12 and 31, both are set to the declared pair and a warning is shown, but the
    // check still passes.
    if (declaredInput != 0 && declaredOutput != 0 && (declaredInput != input || declaredOutput != output)) {
        input = declaredInput;
        output = declaredOutput;
        LoadStructureCombos(page, input, output);
        WorkOutOwnStructures(page, true);
        ShowStructureNames(page);
        ShowCatalogWarning(GetParent(page), 1197, 0);
    }
    bytes::store_i32(Element(), kElInput, input);
    bytes::store_i32(Element(), kElOutput, output);
    return 0;
}

// 0, -1 when the grid's edit refused, or the catalogue number shown.
int32_t CheckDataMappingPage(HWND page) {
    // Ends the cell edit first, so that text still being typed is part of the rows checked next.
    if (!EndPageGridEdit(DataMapping().grid)) return -1;
    const int32_t code = ValidateDataMappingPage(page);
    if (code > 0) ShowCatalogError(GetParent(page), code, 0);
    DataMapping().skipNextModeCheck = code != 0;
    return code;
}

// Stores the pair now in the page state, the connection mark first. If the mark cannot be stored,
// the rows are not written and its status is returned.
int32_t StorePairMapping() {
    auto& s = DataMapping();
    if (s.kind == kPhiPage && s.control != kLeaveConnector) {
        const int32_t status = SetConnectionMark(ObjectDialogWorkingData().elementIndex, s.mapping.targetObject,
                                                 s.control == 1 ? 0 : 1);
        if (status != 0) return status;
    }
    std::vector<MappingGridRow> rows = GatherRows();
    const int32_t status = StoreDataMapping(s.mapping, rows);
    // The grid takes the rows back after the store has worked on them, so that the following
    // KeepCurrentPair caches that state.
    if (status == 0) PutRows(rows);
    return status;
}

// Stores each pair visited since the page was filled, not just the one on screen, by loading them
// one after another into the page state. It stops at the first failing status; pairs stored before
// that stay stored.
int32_t SaveDataMappings(HWND page) {
    auto& s = DataMapping();
    KeepCurrentPair();
    const int32_t current[2] = {s.keys[0], s.keys[1]};
    int32_t status = 0;
    const MappingPairEntry* last = nullptr;
    for (auto& entry : s.cache) {
        if (entry.keys[0] < 0 || entry.keys[1] < 0) continue;
        RestorePair(entry);
        last = &entry;
        status = StorePairMapping();
        if (status != 0) break;
        // The key is already in the cache, so this updates the entry in place; adding one here
        // would invalidate the loop.
        KeepCurrentPair();
    }
    // The loop leaves the last pair it handled in the page state, so the pair the user was looking
    // at is brought back.
    if (last && (last->keys[0] != current[0] || last->keys[1] != current[1])) {
        if (const MappingPairEntry* entry = CachedPair(current)) RestorePair(*entry);
        SetConnectorBoxes(page);
    }
    if (status != 0 || s.kind != kTaskPage) return status;
    // What enters the change list is the structure the task used before, not the new one. Only the
    // task page does this.
    if (bytes::load_i32(Element(), kElInput) != s.filledInput) AppendProcessChange(21, s.filledInput);
    if (bytes::load_i32(Element(), kElOutput) != s.filledOutput) AppendProcessChange(21, s.filledOutput);
    return 0;
}

void DropCache() {
    auto& s = DataMapping();
    s.cache.clear();
    s.cacheExists = false;
}

// ---- Switches ----

void SwitchPair(HWND page) {
    auto& s = DataMapping();
    // The combos already show the new choice when this runs, while s.keys still holds the pair
    // whose rows are in the grid.
    const int32_t wanted[2] = {ComboIndex(page, kDmSourceCombo), ComboIndex(page, kDmTargetCombo)};
    if (CheckDataMappingPage(page) != 0) {
        // The rows have to be corrected first, so both combos go back to the pair they belong to.
        SendDlgItemMessageA(page, kDmSourceCombo, CB_SETCURSEL, static_cast<WPARAM>(s.keys[0]), 0);
        SendDlgItemMessageA(page, kDmTargetCombo, CB_SETCURSEL, static_cast<WPARAM>(s.keys[1]), 0);
        return;
    }
    if (wanted[0] == s.keys[0] && wanted[1] == s.keys[1]) return;
    // The order matters: keep the old pair under its old keys, then change the keys, then clear
    // the image and rows before EnterPair fills them.
    KeepCurrentPair();
    s.keys[0] = wanted[0];
    s.keys[1] = wanted[1];
    s.mapping = DataMappingImage{};
    PutRows({});
    EnterPair(page);
}

// Mode 0 is Loop and 1 is Default. Each mode is a pair of its own in the cache, with keys 0, 0 or
// 1, 1, so switching back and forth keeps unsaved rows.
void SwitchMode(HWND page, uint8_t mode) {
    auto& s = DataMapping();
    const bool unchecked = s.skipNextModeCheck;
    // Cleared before the check, because CheckDataMappingPage sets it again from its own result.
    s.skipNextModeCheck = false;
    if (!unchecked && CheckDataMappingPage(page) != 0) {
        // The clicked button is already checked, so after a refusal both buttons are put back to
        // the mode still in force.
        SetCheck(page, kDmLoop, s.mapping.mode == 0);
        SetCheck(page, kDmDefault, s.mapping.mode == 1);
        return;
    }
    if (mode != s.mapping.mode) {
        KeepCurrentPair();
        s.keys[0] = s.keys[1] = mode;
        const int32_t object = s.mapping.sourceObject;
        s.mapping = DataMappingImage{};
        s.mapping.sourceObject = s.mapping.targetObject = object;
        // Set before EnterPair, which uses the mode to decide which structure is the source and
        // which mapping to load.
        s.mapping.mode = mode;
        PutRows({});
        // Initial values exist in Loop mode only, so the grid is defined and bound again with or
        // without that column.
        s.columns = mode == 0 ? 4 : 3;
        DefineDataMappingColumns();
        BindPageGrid(s.grid, page, false);
        EnterPair(page);
    }
    s.columns = s.mapping.mode == 0 ? 4 : 3;
    CheckEveryUsedRow();
    RepaintPageGrid(s.grid);
}

// A changed structure leaves the paths in place and only checks them again, so rows that no longer
// fit are marked rather than removed.
void ChangeStructure(HWND page) {
    auto& s = DataMapping();
    const int32_t before[2] = {s.sourceStructure, s.targetStructure};
    WorkOutOwnStructures(page, true);
    ShowStructureNames(page);
    const int32_t column = PageGridCurrentColumn(s.grid);
    // The tree is rebuilt only if the side it is showing got another structure.
    if ((column == kSourceColumn && before[0] != s.sourceStructure) || (column == kTargetColumn && before[1] != s.targetStructure)) {
        s.treeColumn = -1;
        ShowTreeForColumn(column);
    }
    CheckEveryUsedRow();
    RepaintPageGrid(s.grid);
}

// ---- Templates ----

const DialogItem kTaskMappingItems[] = {
    {IDC_STATIC, "Static", "Name", 0, 7, 6, 24, 10},
    {kDmObjectName, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 32, 4, 150, 12},
    {IDC_STATIC, "Static", "RN", 0, 186, 6, 12, 10},
    {kDmSourceNumber, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 200, 4, 20, 12},
    {kDmAbbreviation, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 224, 4, 40, 12},
    {kDmDefault, "Button", "Default ", BS_AUTORADIOBUTTON, 272, 4, 44, 10},
    {kDmLoop, "Button", "Loop", BS_AUTORADIOBUTTON, 320, 4, 40, 10},
    {IDC_STATIC, "Static", "Input Structure", 0, 7, 22, 56, 10},
    {kDmInputCombo, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 64, 20, 110, 120},
    {IDC_STATIC, "Static", "Output Structure", 0, 182, 22, 60, 10},
    {kDmOutputCombo, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 244, 20, 125, 120},
    {kDmSourceName, "Static", "", 0, 7, 36, 170, 10},
    {kDmTargetName, "Static", "", 0, 182, 36, 170, 10},
    {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 330, .y = 36, .cx = 20, .cy = 12, .hidden = true},
    {kDmGrid, "FormClass", "", WS_BORDER, 7, 48, 240, 110},
    {kDmTree, "FieldTree", "", WS_BORDER, 251, 48, 118, 110},
    {kDmCellText, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 7, 162, 362, 12},
    {kDmFields, "Button", "&Fields", BS_PUSHBUTTON, 7, 180, 52, 14},
    {kDmInsertRow, "Button", "Insert &row", BS_PUSHBUTTON, 63, 180, 52, 14},
    {kDmDeleteRow, "Button", "De&lete row", BS_PUSHBUTTON, 119, 180, 52, 14},
    {407, "Button", "&OK", BS_DEFPUSHBUTTON, 205, 200, 52, 14},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 261, 200, 52, 14},
    {402, "Button", "&Apply", BS_PUSHBUTTON, 317, 200, 52, 14},
};

// Shares its control ids with the task layout, as one dialog procedure serves both. It has another
// id for the fields button, which that procedure also handles, and no Apply button.
const DialogItem kElementMappingItems[] = {
    {IDC_STATIC, "Static", "Name", 0, 7, 6, 24, 10},
    {kDmObjectName, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 32, 4, 150, 12},
    {IDC_STATIC, "Static", "RN", 0, 186, 6, 12, 10},
    {kDmSourceNumber, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 200, 4, 20, 12},
    {kDmAbbreviation, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 224, 4, 40, 12},
    {kDmDefault, "Button", "Default ", BS_AUTORADIOBUTTON, 272, 4, 44, 10},
    {kDmLoop, "Button", "Loop", BS_AUTORADIOBUTTON, 320, 4, 40, 10},
    {IDC_STATIC, "Static", "Input Structure", 0, 7, 22, 56, 10},
    {kDmInputCombo, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 64, 20, 110, 120},
    {IDC_STATIC, "Static", "Output Structure", 0, 182, 22, 60, 10},
    {kDmOutputCombo, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 244, 20, 125, 120},
    {kDmSourceName, "Static", "", 0, 7, 36, 170, 10},
    {kDmTargetName, "Static", "", 0, 182, 36, 170, 10},
    {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 330, .y = 36, .cx = 20, .cy = 12, .hidden = true},
    {kDmGrid, "FormClass", "", WS_BORDER, 7, 48, 240, 110},
    {kDmTree, "FieldTree", "", WS_BORDER, 251, 48, 118, 110},
    {kDmCellText, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 7, 162, 362, 12},
    {kDmFieldsOther, "Button", "Fiel&ds", BS_PUSHBUTTON, 7, 180, 52, 14},
    {kDmInsertRow, "Button", "Insert &row", BS_PUSHBUTTON, 63, 180, 52, 14},
    {kDmDeleteRow, "Button", "De&lete row", BS_PUSHBUTTON, 119, 180, 52, 14},
    {407, "Button", "&OK", BS_DEFPUSHBUTTON, 261, 200, 52, 14},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 317, 200, 52, 14},
};

// Chooses a source and target task instead of structures. The input and output combos are missing
// here, which LoadStructureCombos allows for.
const DialogItem kPhiMappingItems[] = {
    {IDC_STATIC, "Static", "Source Task", 0, 7, 6, 44, 10},
    {kDmSourceCombo, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 52, 4, 110, 120},
    {kDmSourceNumber, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 166, 4, 18, 12},
    {IDC_STATIC, "Static", "Target Task", 0, 190, 6, 44, 10},
    {kDmTargetCombo, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 234, 4, 113, 120},
    {kDmTargetNumber, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 351, 4, 18, 12},
    {kDmSourceName, "Static", "", 0, 7, 22, 170, 10},
    {kDmTargetName, "Static", "", 0, 190, 22, 170, 10},
    {kDmControlBox, "Button", "Control Connector", BS_AUTOCHECKBOX, 7, 34, 80, 10},
    {kDmDataBox, "Button", "Data Connector", BS_AUTOCHECKBOX, 92, 34, 80, 10},
    {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 330, .y = 34, .cx = 20, .cy = 12, .hidden = true},
    {kDmGrid, "FormClass", "", WS_BORDER, 7, 48, 240, 110},
    {kDmTree, "FieldTree", "", WS_BORDER, 251, 48, 118, 110},
    {kDmCellText, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 7, 162, 362, 12},
    {kDmFields, "Button", "&Fields", BS_PUSHBUTTON, 7, 180, 52, 14},
    {kDmInsertRow, "Button", "Insert &row", BS_PUSHBUTTON, 63, 180, 52, 14},
    {kDmDeleteRow, "Button", "De&lete row", BS_PUSHBUTTON, 119, 180, 52, 14},
    {407, "Button", "&OK", BS_DEFPUSHBUTTON, 205, 200, 52, 14},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 261, 200, 52, 14},
    {402, "Button", "&Apply", BS_PUSHBUTTON, 317, 200, 52, 14},
};

}  // namespace data_mapping_page_impl

// Fills whichever of the two structure combos the dialog has and selects the given keys. The item
// data is the field key, and the blank first entry has key 0.
void LoadStructureCombos(HWND dialog, int32_t inputKey, int32_t outputKey) {
    using namespace data_mapping_page_impl;
    std::vector<std::vector<uint8_t>> fields;
    {
        // The lock is held just for the copy; both combos are then filled from the same list, read
        // in name order.
        RepoTableLock byName(58, records::data_field_record::name_index);
        if (!byName.failed()) CopyRecordsInIndexOrder(58, records::data_field_record::name_index, fields);
    }
    const std::pair<int, int32_t> combos[] = {{kDmInputCombo, inputKey}, {kDmOutputCombo, outputKey}};
    for (const auto& [id, key] : combos) {
        if (!GetDlgItem(dialog, id)) continue;
        SendDlgItemMessageA(dialog, id, CB_RESETCONTENT, 0, 0);
        AddKeyed(dialog, id, " ", 0);
        std::string selected;
        for (const auto& f : fields) {
            // The length test comes first because byte 121 is read. Only fields of type 4 whose
            // byte 121 is 0 or 2 are offered.
            if (f.size() < 122 || f[40] != 4 || (f[121] != 0 && f[121] != 2)) continue;
            const std::string name = StoredText(f.data(), 4, 36);
            AddKeyed(dialog, id, name, bytes::load_i32(f.data(), 0));
            if (key > 0 && bytes::load_i32(f.data(), 0) == key) selected = name;
        }
        LRESULT at = 0;
        if (!selected.empty())
            at = SendDlgItemMessageA(dialog, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(selected.c_str()));
        // A key of 0, one that is not in the list or a failed search selects the blank entry.
        SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(std::max<LRESULT>(at, 0)), 0);
    }
}

int32_t PrepareDataMappingGrid(HWND) {
    using namespace data_mapping_page_impl;
    auto& s = DataMapping();
    // Resets the state before the grid is set up, because the row pointer given to the grid below
    // must refer to the new storage.
    s = DataMappingPageState{};
    PageGrid& g = s.grid;
    g.control = kDmGrid;
    g.rowCount = kMappingGridRows;
    g.rowBytes = kDmRowBytes;
    g.rows = s.gridRows.data();
    g.askBeforeMove = true;
    g.text = DataMappingCellText;
    // Separate from the painted text: the painted value is cut to 35 characters, and editing that
    // form would lose the rest.
    g.editText = DataMappingEditText;
    g.leave = LeaveDataMappingCell;
    g.clear = ClearDataMappingRow;
    DefineDataMappingColumns();
    return 0;
}

INT_PTR DataMappingPageDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace data_mapping_page_impl;
    namespace opm = object_page_message;
    auto& s = DataMapping();
    switch (message) {
    case WM_INITDIALOG:
        // Set before filling, since ShowTreeForColumn does nothing without a page window.
        s.page = page;
        // The page set code is in the high word of lParam: 0x00060000 gives 6, the phi page.
        s.kind = static_cast<int32_t>((static_cast<uint32_t>(lParam) >> 16) & 0xFFFF);
        FillDataMappingPage(page);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        switch (id) {
        case IDCANCEL:
        case 402:
        case 407:
            SendMessageA(GetParent(page), WM_COMMAND, static_cast<WPARAM>(id), 0);
            // The parent's handling of Apply may have closed the page, so the window is tested
            // before the grid is repainted.
            if (id == 402 && IsWindow(page)) RepaintPageGrid(s.grid);
            return TRUE;
        case kDmInsertRow:
        case kDmDeleteRow: ForwardToPageGrid(page, s.grid, id); return TRUE;
        case kDmSourceCombo:
        case kDmTargetCombo:
            if (code == CBN_SELCHANGE) SwitchPair(page);
            return TRUE;
        case kDmInputCombo:
        case kDmOutputCombo:
            if (code == CBN_SELCHANGE) ChangeStructure(page);
            return TRUE;
        case kDmDefault:
        case kDmLoop:
            if (code == BN_CLICKED) SwitchMode(page, id == kDmDefault ? 1 : 0);
            return TRUE;
        case kDmFields:
        case kDmFieldsOther:
        case kDmFieldsThird:
            ClearFieldTreeHost();
            OpenTaskPageSheet(GetParent(page), TaskSheet::DataFields);
            // The sheet may have added or changed data fields, so the lists are rebuilt around the
            // current choices and the tree is shown again.
            if (s.kind != kPhiPage) LoadStructureCombos(page, ComboData(page, kDmInputCombo), ComboData(page, kDmOutputCombo));
            s.treeColumn = -1;
            ShowTreeForColumn(PageGridCurrentColumn(s.grid));
            return TRUE;
        default: return FALSE;
        }
    }
    case kFormAskMoveMessage: {
        int32_t row = 0, column = 0;
        PageGridMoveTarget(wParam, &row, &column);
        ShowCurrentCell(row, column);
        AnswerPageHost(lParam, 0);
        return TRUE;
    }
    case kFieldChosen:
    case kFieldChosenOther: PickField(wParam, lParam); return TRUE;
    case opm::PageActivated:
        s.shown = true;
        if (s.cacheExists) {
            // A filled page keeps its rows and unsaved pairs when it is activated again; only the
            // tree is shown anew.
            s.treeColumn = -1;
            ShowTreeForColumn(PageGridCurrentColumn(s.grid));
        } else {
            FillDataMappingPage(page);
        }
        return TRUE;
    case opm::PageRefresh:
        FillDataMappingPage(page);
        AnswerPageHost(lParam, 0);
        return TRUE;
    case opm::PageEnterCheck:
        if (s.kind == kElementPage) {
            WorkOutOwnStructures(page, true);
            ShowStructureNames(page);
        }
        return TRUE;
    // Both a refused cell edit (-1) and a failed check are answered with 1, which holds the host
    // back.
    case opm::PageValidate: AnswerPageHost(lParam, CheckDataMappingPage(page) != 0 ? 1 : 0); return TRUE;
    case opm::PageSave: {
        if (!s.shown) {
            DropCache();
            AnswerPageHost(lParam, 0);
            return TRUE;
        }
        int32_t status = 0;
        // Without a cache nothing has been filled since the last save, so there is nothing to
        // store and the save counts as successful.
        if (s.cacheExists) status = SaveDataMappings(page);
        if (status != 0) {
            ShowCatalogError(GetParent(page), 0, status);
            // The cache is kept after a failure, so the user's pairs are still there for another
            // attempt.
            AnswerPageHost(lParam, 1);
            return TRUE;
        }
        SetDialogChanged(CurrentDiagramWindow());
        // With the cache gone, the next activation fills the page from what was just stored.
        DropCache();
        PutRows({});
        AnswerPageHost(lParam, 0);
        return TRUE;
    }
    case opm::PageClosing:
        ClearFieldTreeHost();
        ReleasePageGrid(s.grid);
        // The table locks last from the first fill until here, across saves and refreshes.
        ReleaseMappingTables();
        DropCache();
        PutRows({});
        s.page = 0;
        AnswerPageHost(lParam, 0);
        return TRUE;
    default: return FALSE;
    }
}

void RegisterDataMappingTemplates(HINSTANCE instance) {
    using namespace data_mapping_page_impl;
    RegisterObjectPageTemplate(instance, "MAPTSKNorvik", kTaskMappingItems, std::size(kTaskMappingItems));
    RegisterObjectPageTemplate(instance, "MAPPRCNorvik", kElementMappingItems, std::size(kElementMappingItems));
    RegisterObjectPageTemplate(instance, "MAPPHNorvik", kPhiMappingItems, std::size(kPhiMappingItems));
}
