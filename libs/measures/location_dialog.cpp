// The "Locations" dialog (template "LOCATION"): where in a process a measure is taken. A location
// is a header record and its details (start, end, all activities in a state, chosen activities in
// their states); the activities are picked in the host's form control, whose rows this dialog
// keeps. Saving a location gives every measure command that names it one derived command per
// detail. An update that fails half way puts the old details and commands back.
#include "libs/measures/location_dialog.h"

#include "libs/measures/expression_checker.h"
#include "libs/measures/measure_dialogs.h"
#include "libs/measures/measure_tables.h"
#include "libs/measures/measures.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/form_control_layout.h"
#include "shared/hostclient/library_host.h"
#include "shared/records/measure_records.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace measures {
namespace location_ui {
namespace {


// Runs a modal editor for location records whose grid is drawn by a form control in the host.
// RunLocationDialog makes sure the grid's memory exists, runs the window and frees the memory
// afterwards. The control reads shared memory blocks directly and calls back through address
// tokens for cell texts, list contents and picks. Choosing a list entry copies its records into
// the check boxes and rows, and adding, updating or OK turns them back into records after a
// validation pass. Grid() and DialogState() are process-wide statics, so a second dialog open at
// the same time would overwrite the first one's rows and keys.
constexpr char kLocationTemplate[] = "LOCATION";
// kClear is 1, the same value as IDOK, so the command switch cannot also have a case for IDOK. The
// OK button has its own number, 407.
constexpr int kName = 450, kStart = 1023, kEnd = 1024, kAll = 1025, kSpecify = 1026, kAllState = 8989, kGrid = 9002,
              kAllStateLabel = 8990, kInsertRow = 141, kDeleteRow = 142, kList = 401, kAddUpdate = 402, kDelete = 404, kOk = 407, kClear = 1;
constexpr int32_t kRows = 200;
// Two 4-byte keys (record at 0, element at 4) and two single bytes (kind at 8, state at 9) fill
// exactly 10 bytes. ValidateLocation compares raw bytes from offset 4, so it depends on this
// layout.
constexpr size_t kRowBytes = 10;
constexpr int32_t kColumns = 3;
// A blank state has to lie outside 0 to 3, because 0 is a real state. With 32, StateText gives an
// empty text and the "> 3" test in ValidateLocation catches the row.
constexpr uint8_t kHeader = 255, kBlankState = 32;
// Bases of string resource numbers: state 2 is string 3072, kind 5 is string 825.
constexpr int32_t kStateStrings = 3070, kKindStrings = 820;

// Memory shared with the form control. The three blocks stay locked from PrepareLocationGrid to
// FreeGrid, so the raw pointers hold for that whole time and must not be kept beyond it.
struct LocationGridData {
    HGLOBAL rowsHandle = 0, controlHandle = 0, columnsHandle = 0;
    uint8_t* rows = nullptr;
    uint8_t* control = nullptr;
    uint8_t* columns = nullptr;
    // Tokens stand in for the routine addresses because the control's fields are 32 bits wide.
    // Zero means no token, and FreeGrid skips it.
    uint32_t cellToken = 0, fillNamesToken = 0, pickNameToken = 0, fillStatesToken = 0, pickStateToken = 0;
    std::vector<Record> elementStore;
    std::vector<ProcessActivity> activities;
    // PickName receives just an index from the control, so it finds the window to redraw here.
    HWND dialog = 0;
};

LocationGridData& Grid() {
    static LocationGridData data;
    return data;
}

struct LocationDialogState {
    bool laidOut = false;  // the platform has placed the controls: the grid may be hidden
    // Key of the header being edited, 0 while the form describes a new location. The name check
    // compares against it so that a location does not clash with itself.
    int32_t currentKey = 0;
    // SaveLocation adds when this is 1 and replaces otherwise. The host is given its address and
    // may change it.
    int32_t addFlag = 0;
    // Set when one or more of the loaded records carry the read-only mark. It disables the fields
    // and stops DeleteCurrent.
    bool readOnly = false;
};

LocationDialogState& DialogState() {
    static LocationDialogState state;
    return state;
}

// Without a control block each field reads as 0. OpenList is then null, which makes FillNames,
// PickName and FillStates return early.
int32_t GridValue(size_t offset) { return Grid().control ? bytes::load_i32(Grid().control, offset) : 0; }

// The range test comes before the resource number is formed, so the blank state 32 yields an empty
// text instead of asking for string 3102.
std::string StateText(int32_t state) {
    char text[64] = {};
    if (state < 0 || state > 3) return "";
    LibraryHost().RequestLoadShortString(kStateStrings + state, text);
    return text;
}

// Builds a cell's text from the keys in the row, since no text is stored there. The name is asked
// from the host by element key, and kind and state come from string resources. A row outside 0 to
// 199, an element of 0 or a kind of 0 gives an empty text.
std::string CellText(int32_t row, int32_t column) {
    if (row < 0 || row >= kRows || Grid().rows == nullptr) return "";
    const uint8_t* r = LocationGridRow(row);
    const int32_t element = bytes::load_i32(r, location_grid_row::element);
    const uint8_t kind = r[location_grid_row::kind];
    if (column == 0) {
        char name[240] = {};
        if (element != 0) LibraryHost().RequestGetRepoItemName(15, element, name, 0);
        return BlankTrimmed(name);
    }
    if (column == 1) {
        char text[64] = {};
        if (kind > 0) LibraryHost().RequestLoadShortString(kKindStrings + kind, text);
        return text;
    }
    return StateText(r[location_grid_row::state]);
}

// Zeroing alone would leave the row in state 0, which is a valid choice, so the blank state is
// written afterwards.
void ClearRow(int32_t row) {
    if (row < 0 || row >= kRows || Grid().rows == nullptr) return;
    uint8_t* r = LocationGridRow(row);
    std::memset(r, 0, kRowBytes);
    r[location_grid_row::state] = kBlankState;
}

// Entry point for the form control, reached through cellToken. It clears a row, fills the text
// block for the visible rows or gives the text of the current cell. Each request, known or not, is
// answered with 0.
int LocationCellRoutine(HWND, int32_t request, int32_t argument, char* text) {
    switch (request) {
    case form_request::ClearRow: ClearRow(argument); return 0;
    case form_request::VisibleTexts: {
        HGLOBAL block = static_cast<HGLOBAL>(GridValue(form_definition::cell_texts));
        auto* texts = static_cast<uint8_t*>(GlobalLock(block));
        if (texts == nullptr) return 0;
        // The block's real size limits the writes below, so a cell that would not fit entirely is
        // left out.
        const size_t room = GlobalSize(block);
        const int32_t first = GridValue(form_definition::first_visible_row);
        // Each row takes one text slot more than there are columns, that is four. Row 2, column 1
        // therefore starts at slot 2 * 4 + 1 = 9.
        const size_t stride = static_cast<size_t>(kColumns + 1) * kFormCellTextBytes;
        // Near the end of the grid fewer rows are filled than are visible: with first row 195 and
        // 10 visible rows, just 195 to 199 are written.
        for (int32_t r = 0; r < GridValue(form_definition::visible_rows) && first + r < kRows; ++r)
            for (int32_t c = 0; c < kColumns; ++c) {
                const size_t at = static_cast<size_t>(r) * stride + static_cast<size_t>(c) * kFormCellTextBytes;
                if (at + kFormCellTextBytes <= room) bytes::store_text(texts, at, kFormCellTextBytes, CellText(first + r, c));
            }
        GlobalUnlock(block);
        return 0;
    }
    // Row and column come from the control block here, not from the argument.
    case form_request::CellText:
        if (text != nullptr)
            bytes::store_text(text, 0, kFormCellTextBytes,
                              CellText(GridValue(form_definition::current_row), GridValue(form_definition::current_column)));
        return 0;
    default: return 0;
    }
}

HWND OpenList() { return static_cast<HWND>(GridValue(form_definition::open_list)); }

// Offers the process activities in the open list of the Name column. Nothing is added when no list
// is open or the current row is negative.
void FillNames() {
    HWND list = OpenList();
    if (!list || GridValue(form_definition::current_row) < 0) return;
    for (const ProcessActivity& a : Grid().activities) {
        const std::string text = a.name + "--" + a.number;
        const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // Kind and key are packed into one number so that PickName can set both: kind 2 and key
        // 300 give 2 * 65536 + 300 = 131372. The key has to fit 16 bits. The position returned by
        // the insertion is used because a sorted list may place the text elsewhere than at the
        // end.
        SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), (static_cast<int32_t>(a.kind) << 16) | (a.key & 0xFFFF));
    }
}

// Takes the chosen entry's packed data apart again: 131372 becomes key 300 and kind 2. The row's
// state is left as it was, so a new row still needs one before it can be saved.
void PickName(int32_t index) {
    HWND list = OpenList();
    const int32_t row = GridValue(form_definition::current_row);
    if (!list || index < 0 || row < 0 || row >= kRows) return;
    const auto data = static_cast<int32_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    uint8_t* r = LocationGridRow(row);
    const int32_t key = data & 0xFFFF;
    const bool changed = bytes::load_i32(r, location_grid_row::element) != key;
    bytes::store_i32(r, location_grid_row::element, key);
    r[location_grid_row::kind] = static_cast<uint8_t>(data >> 16);
    // The pick also changes the Type column of the row, so the whole grid is redrawn, but just
    // when the key differs.
    if (changed && Grid().dialog) LibraryHost().RequestInvalidateControlArea(Grid().dialog, kGrid);
}

// PickState stores the list position itself as the state, so the entries have to stay in the order
// 0 to 3.
void FillStates() {
    HWND list = OpenList();
    if (!list || GridValue(form_definition::current_row) < 0) return;
    for (int32_t s = 0; s < 4; ++s) {
        const std::string text = StateText(s);
        const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), s);
    }
}

void PickState(int32_t index) {
    const int32_t row = GridValue(form_definition::current_row);
    if (index < 0 || index > 3 || row < 0 || row >= kRows) return;
    LocationGridRow(row)[location_grid_row::state] = static_cast<uint8_t>(index);
}

// Can run on a half-built or already freed grid, because each handle and token is tested first and
// zeroed afterwards. PrepareLocationGrid relies on this both at its start and when an allocation
// fails.
void FreeGrid() {
    LocationGridData& g = Grid();
    // The handle of the cell texts is stored inside the control block, so it has to be read and
    // freed before that block goes.
    if (g.control) {
        if (HGLOBAL texts = static_cast<HGLOBAL>(GridValue(form_definition::cell_texts))) GlobalFree(texts);
    }
    for (HGLOBAL* h : {&g.rowsHandle, &g.controlHandle, &g.columnsHandle}) {
        if (*h) {
            GlobalUnlock(*h);
            GlobalFree(*h);
        }
        *h = 0;
    }
    for (uint32_t* t : {&g.cellToken, &g.fillNamesToken, &g.pickNameToken, &g.fillStatesToken, &g.pickStateToken}) {
        if (*t) ReleaseAddressToken(*t);
        *t = 0;
    }
    // Null pointers make ClearRow and CellText return early, and a null rows pointer tells
    // RunLocationDialog to prepare the grid again.
    g.rows = g.control = g.columns = nullptr;
    g.dialog = 0;
}

// Describes one column to the form control. A fill or pick token of 0 gives the column no routine,
// as for Type, whose value follows from the chosen name. The columns are marked read-only, so
// values reach the rows through the pick routines.
void SetColumn(int32_t c, const char* title, int32_t length, int32_t weight, uint32_t fill, uint32_t pick) {
    uint8_t* column = Grid().columns + static_cast<size_t>(c) * form_column::size;
    bytes::store_text(column, form_column::caption, 36, title);
    bytes::store_i32(column, form_column::text_limit, length);
    bytes::store_i32(column, form_column::relative_width, weight);
    bytes::store_u32(column, form_column::fill_routine, fill);
    bytes::store_u32(column, form_column::choice_routine, pick);
    column[form_column::read_only] = 1;
}

// Also moves the control's view and current cell back to row 0, column 0, so that it does not
// point into rows that were just emptied.
void ClearRows() {
    for (int32_t r = 0; r < kRows; ++r) ClearRow(r);
    if (Grid().control) {
        for (size_t f : {form_definition::first_visible_row, form_definition::current_row, form_definition::current_column})
            bytes::store_i32(Grid().control, f, 0);
    }
}

// ---- The dialog ----

void ShowGridAndState(HWND d) {
    // Calls made while the dialog is being set up have no effect. The posted kShowOptionalControls
    // message sets laidOut and then calls this again.
    if (!DialogState().laidOut) return;
    ShowControl(d, kGrid, Checked(d, kSpecify));
    ShowControl(d, kAllState, Checked(d, kAll));
    ShowControl(d, kAllStateLabel, Checked(d, kAll));
    LibraryHost().RequestInvalidateControlArea(d, kGrid);
}

// Lists headers, not details. Of several headers with the same name the first one read is shown,
// and its key becomes the entry's data. The list box search ignores case, so names that differ
// just in case count as the same.
void FillLocationList(HWND d) {
    SendDlgItemMessageA(d, kList, LB_RESETCONTENT, 0, 0);
    for (const Record& r : ReadAllRecords(lr::table.number, lr::key_index, lr::size.bytes)) {
        if (r[lr::type.offset] != kHeader) continue;
        const std::string name = NameAt(r.data(), lr::name.offset);
        if (SendDlgItemMessageA(d, kList, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str())) >= 0)
            continue;
        AddListEntry(d, kList, name.c_str(), bytes::load_i32(r.data(), lr::key.offset));
    }
    ShowGridAndState(d);
}

void EnableFields(HWND d, bool enabled) {
    for (int id : {kName, kStart, kEnd, kAll, kSpecify, kAllState, kGrid}) EnableControl(d, id, enabled);
}

// Returns the form to a new, writable location. The fields are enabled again because a read-only
// location may have disabled them, and the grid is hidden as a result of clearing the Specify box.
void ClearForm(HWND d) {
    DialogState().currentKey = 0;
    DialogState().readOnly = false;
    SetDlgItemTextA(d, kName, "");
    for (int id : {kStart, kEnd, kAll, kSpecify}) CheckDlgButton(d, id, BST_UNCHECKED);
    SendDlgItemMessageA(d, kAllState, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ClearRows();
    EnableFields(d, true);
    ShowGridAndState(d);
    SetFocus(GetDlgItem(d, kName));
}

// The host works on the flag through its address, so the value has to be read again after this
// call. LoadLocation passes 1 and goes on when it then finds 0, while Clear passes 0 to get back
// to adding.
void ToggleMode(HWND d, int32_t flag) {
    DialogState().addFlag = flag;
    LibraryHost().RequestToggleListAddModeKeepCaption(d, &DialogState().addFlag, 1);
}

// Fills the form from the list's selection. The key is read first, before the mode change and
// ClearForm touch the dialog, and currentKey is set after ClearForm because that resets it to 0.
void LoadLocation(HWND d) {
    const int32_t key = ListData(d, kList);
    ToggleMode(d, 1);
    if (DialogState().addFlag != 0 || key <= 0) return;
    SelectListData(d, kList, key);
    ClearForm(d);
    DialogState().currentKey = key;
    int32_t row = 0;
    bool readOnly = false;
    // A header names itself as owner, so this one read brings the header together with its
    // details.
    for (const Record& r : ReadRecordsWithKey(lr::table.number, lr::owner_index, key)) {
        switch (r[lr::type.offset]) {
        case kHeader: SetDlgItemTextA(d, kName, NameAt(r.data(), lr::name.offset).c_str()); break;
        case 0: CheckDlgButton(d, kStart, BST_CHECKED); break;
        case 1: CheckDlgButton(d, kEnd, BST_CHECKED); break;
        case 2:
            CheckDlgButton(d, kAll, BST_CHECKED);
            // The state serves directly as the combo box position, which works because
            // InitLocationDialog adds the states in the order 0 to 3.
            SendDlgItemMessageA(d, kAllState, CB_SETCURSEL, r[lr::state.offset], 0);
            break;
        case 3:
            // Keeps the writes inside the block of 200 rows.
            if (row < kRows) {
                uint8_t* g = LocationGridRow(row++);
                bytes::store_i32(g, location_grid_row::record, bytes::load_i32(r.data(), lr::key.offset));
                bytes::store_i32(g, location_grid_row::element, bytes::load_i32(r.data(), lr::element.offset));
                g[location_grid_row::kind] = r[lr::element_kind.offset];
                g[location_grid_row::state] = r[lr::state.offset];
            }
            CheckDlgButton(d, kSpecify, BST_CHECKED);
            break;
        default: break;
        }
        // One marked record is enough to make the whole location read-only.
        readOnly = readOnly || r[lr::read_only.offset] != 0;
    }
    DialogState().readOnly = readOnly;
    EnableFields(d, !readOnly);
    ShowGridAndState(d);
}

// The rows in use: those before the first row without an activity.
int32_t FilledRows() {
    // Counting stops at the first gap: with rows 0, 1 and 3 filled the result is 2.
    // ValidateLocation rejects such a form, so a save does not lose row 3 unnoticed.
    int32_t n = 0;
    while (n < kRows && bytes::load_i32(LocationGridRow(n), location_grid_row::element) != 0) ++n;
    return n;
}

// Returns 0 or the number of a catalog message for AddOrUpdate to show. *validName is set once the
// name has passed, even if a later check on the rows fails. A form without a ticked box is
// accepted and saved as a header alone.
int32_t ValidateLocation(HWND d, std::string* validName) {
    char name[72] = {};
    GetDlgItemTextA(d, kName, name, 71);
    if (name[0] == 0) return 2;
    LibraryHost().RequestTrimName(name, 70);
    const std::string trimmed = BlankTrimmed(name);
    if (trimmed.empty()) return 2;
    // The name field has 36 bytes, so 35 characters is the longest name accepted.
    if (trimmed.size() >= 36) return 3;
    if (MeasureNameCharacterCode(trimmed.c_str()) != 0) return 1114;
    SetDlgItemTextA(d, kName, trimmed.c_str());
    const int32_t other = FindLocationByName(trimmed.c_str());
    // Finding the edited location itself is no clash. For a new location currentKey is 0, so a
    // match of another key is refused.
    if (other != 0 && other != DialogState().currentKey) return 4;
    *validName = trimmed;
    if (Checked(d, kSpecify)) {
        const int32_t filled = FilledRows();
        // Behind the filled rows there must be nothing at all. Rows 0 and 2 filled give filled = 1
        // and row 2 fails, and so does a later row with a state but no activity.
        for (int32_t r = filled; r < kRows; ++r) {
            const uint8_t* row = LocationGridRow(r);
            if (bytes::load_i32(row, location_grid_row::element) != 0 || row[location_grid_row::state] != kBlankState) return 117;
        }
        for (int32_t r = 0; r < filled; ++r)
            for (int32_t later = r + 1; later < filled; ++later)
                if (std::memcmp(LocationGridRow(r) + location_grid_row::element, LocationGridRow(later) + location_grid_row::element, 6) == 0)
                    return 60;
        // A row whose state was not picked still holds 32 and is refused here.
        for (int32_t r = 0; r < filled; ++r)
            if (LocationGridRow(r)[location_grid_row::state] > 3) return 20;
        if (filled == 0) return 20;
    }
    if (Checked(d, kAll) && SendDlgItemMessageA(d, kAllState, CB_GETCURSEL, 0, 0) < 0) {
        SetFocus(GetDlgItem(d, kAllState));
        return 20;
    }
    return 0;
}

// What a detail record adds to its header. Types 0, 1 and 2 are start, end and all activities and
// carry element -1; type 3 is one row of the grid.
struct DetailSpec {
    uint8_t type;
    uint8_t state;
    uint8_t kind;
    int32_t element;
};

// Turns the ticked boxes into details in a fixed order. Start together with two grid rows gives
// three entries of types 0, 3 and 3. It expects a form that ValidateLocation has passed, so "All"
// has a state selected and the rows have no gap.
std::vector<DetailSpec> DetailsOfForm(HWND d) {
    std::vector<DetailSpec> out;
    if (Checked(d, kStart)) out.push_back({0, 0, 0, -1});
    if (Checked(d, kEnd)) out.push_back({1, 0, 0, -1});
    if (Checked(d, kAll)) out.push_back({2, static_cast<uint8_t>(SendDlgItemMessageA(d, kAllState, CB_GETCURSEL, 0, 0)), 0, -1});
    if (Checked(d, kSpecify))
        for (int32_t r = 0, n = FilledRows(); r < n; ++r) {
            const uint8_t* row = LocationGridRow(r);
            out.push_back({3, row[location_grid_row::state], row[location_grid_row::kind], bytes::load_i32(row, location_grid_row::element)});
        }
    return out;
}

// Writes the details after the header, each followed by the derived commands of the measures
// that name the location. The keys written go into the lists for an undo.
int32_t WriteDetails(const Record& header, const std::vector<DetailSpec>& details, std::vector<int32_t>* detailKeys,
                     std::vector<int32_t>* commandKeys) {
    const int32_t headerKey = bytes::load_i32(header.data(), lr::key.offset);
    for (const DetailSpec& s : details) {
        // Starting from a copy of the header gives each detail the location's name and its other
        // fields; what differs is overwritten below.
        Record detail = header;
        const int32_t key = NextKey(lr::table.number);
        bytes::store_i32(detail.data(), lr::key.offset, key);
        bytes::store_i32(detail.data(), lr::owner.offset, headerKey);
        detail[lr::type.offset] = s.type;
        detail[lr::state.offset] = s.state;
        detail[lr::element_kind.offset] = s.kind;
        bytes::store_i32(detail.data(), lr::element.offset, s.element);
        if (const int32_t status = WriteRecord(kWriteAdd, lr::table.number, detail.data()); status != 0) return status;
        // The key is noted after the write has succeeded and before the commands are added, so an
        // undo also covers a detail whose commands failed.
        detailKeys->push_back(key);
        if (const int32_t status = AddDerivedCommands(headerKey, key, commandKeys); status != 0) return status;
    }
    return 0;
}

// Removes derived commands before the details they name. Each record is read again by key because
// the delete takes the record's bytes. Results are not checked, so the caller can report the error
// that started the undo.
void UndoWrites(const std::vector<int32_t>& detailKeys, const std::vector<int32_t>& commandKeys) {
    for (int32_t key : commandKeys)
        for (const Record& r : ReadRecordsWithKey(cr::table.number, cr::key_index, key)) WriteRecord(kWriteDelete, cr::table.number, r.data());
    for (int32_t key : detailKeys)
        for (const Record& r : ReadRecordsWithKey(lr::table.number, lr::key_index, key)) WriteRecord(kWriteDelete, lr::table.number, r.data());
}

// Writes the validated form, as a new header with details or as a replacement of an existing
// location. An update deletes the old details and writes new ones, so detail keys change even if
// the form was not altered. The returned status is that of the first write that failed.
int32_t SaveLocation(HWND d, const std::string& name) {
    const std::vector<DetailSpec> details = DetailsOfForm(d);
    std::vector<int32_t> detailKeys, commandKeys;
    if (DialogState().addFlag == 1) {
        Record header(lr::size.bytes, 0);
        const int32_t key = NextKey(lr::table.number);
        bytes::store_i32(header.data(), lr::key.offset, key);
        bytes::store_padded(header.data(), lr::name.offset, 36, name);
        header[lr::type.offset] = kHeader;
        // Owner equal to its own key marks the header as part of its own group, which LoadLocation
        // needs to find it.
        bytes::store_i32(header.data(), lr::owner.offset, key);
        bytes::store_i32(header.data(), lr::element.offset, -1);
        if (const int32_t status = WriteRecord(kWriteAdd, lr::table.number, header.data()); status != 0) return status;
        DialogState().currentKey = key;
        if (const int32_t status = WriteDetails(header, details, &detailKeys, &commandKeys); status != 0) {
            UndoWrites(detailKeys, commandKeys);
            // The header goes last, after the details that point to it have been removed.
            WriteRecord(kWriteDelete, lr::table.number, header.data());
            DialogState().currentKey = 0;
            return status;
        }
    } else {
        const int32_t key = DialogState().currentKey;
        const auto stored = ReadRecordsWithKey(lr::table.number, lr::key_index, key);
        if (stored.empty()) return kNotFound;
        const Record oldHeader = stored[0];
        RemovedLocationRecords removed;
        // What is deleted is collected in removed, which is the source for putting it back further
        // down.
        int32_t status = DeleteLocationDetails(key, &removed);
        // The stored header is the base, so its key, owner and marks survive and just the name
        // changes.
        Record header = oldHeader;
        bytes::store_padded(header.data(), lr::name.offset, 36, name);
        // Each step runs only if the ones before it succeeded. The header is prepared with the new
        // name first, because WriteDetails copies it into the details.
        if (status == 0) status = WriteRecord(kWriteReplace, lr::table.number, header.data());
        if (status == 0) status = WriteDetails(header, details, &detailKeys, &commandKeys);
        if (status != 0) {
            // The new records have to go before the old header and the old details and commands
            // return.
            UndoWrites(detailKeys, commandKeys);
            WriteRecord(kWriteReplace, lr::table.number, oldHeader.data());
            RestoreLocationRecords(removed);
            return status;
        }
    }
    LibraryHost().RequestSetDialogChanged();
    return 0;
}

// Cancel ends here as well as OK. Earlier additions or deletions in the same session are already
// stored, so the change notice is sent in both cases.
void CloseLocationDialog(HWND d) {
    LibraryHost().RequestSetHostValue(2, 1);
    LibraryHost().RequestBroadcastChangeNotice('P');
    EndDialog(d, IDOK);
}

bool AddOrUpdate(HWND d) {
    // Makes the control leave its current cell before the rows are read.
    SendDlgItemMessageA(d, kGrid, kFormLeaveCellMessage, 0, 0);
    std::string name;
    if (const int32_t message = ValidateLocation(d, &name); message != 0) {
        LibraryHost().RequestShowCatalogError(d, message, 0);
        return false;
    }
    if (const int32_t status = SaveLocation(d, name); status != 0) {
        // A catalog message number goes in the second argument, as above, and a status from
        // writing records in the third.
        LibraryHost().RequestShowCatalogError(d, 0, status);
        return false;
    }
    return true;
}

// Deletes the loaded location after a confirmation. Refused are a form with no location loaded
// (message 20) and a location that measure commands still name (1070). A read-only location ends
// without a question, since the test stands before the prompt.
void DeleteCurrent(HWND d) {
    const int32_t key = DialogState().currentKey;
    if (key == 0) {
        LibraryHost().RequestShowCatalogError(d, 20, 0);
        return;
    }
    if (!ReadRecordsWithKey(cr::table.number, cr::location_index, key).empty()) {
        LibraryHost().RequestShowCatalogError(d, 1070, 0);
        return;
    }
    if (DialogState().readOnly || LibraryHost().RequestAskCatalogOkCancel(d, 173, 0) != IDOK) return;
    if (const int32_t status = DeleteLocation(key); status != 0) LibraryHost().RequestShowCatalogError(d, 0, status);
    LibraryHost().RequestSetDialogChanged();
    // Clear also puts the dialog back into adding mode; the list is read anew afterwards so the
    // deleted name disappears.
    Click(d, kClear);
    FillLocationList(d);
}

// Expects the blocks made by PrepareLocationGrid, because their addresses are handed to the form
// control here. They have to stay in place until the dialog has ended.
INT_PTR InitLocationDialog(HWND d) {
    LocationGridData& g = Grid();
    g.dialog = d;
    DialogState() = LocationDialogState{};
    ClearRows();
    EnableControl(d, kInsertRow, false);
    EnableControl(d, kDeleteRow, false);
    g.activities = ProcessActivities(g.elementStore);
    // Added in the order 0 to 3, so position and state number agree for LoadLocation and
    // DetailsOfForm.
    for (int32_t s = 0; s < 4; ++s) AddComboEntry(d, kAllState, StateText(s).c_str(), s);
    ToggleMode(d, 0);
    ClearForm(d);
    FillLocationList(d);
    LibraryHost().RequestInitFormControlLayout(GetDlgItem(d, kGrid), g.control, g.rows, g.columns, static_cast<int32_t>(kRowBytes));
    // Posted rather than sent, so it is handled after initialization has returned.
    PostMessageA(d, kShowOptionalControls, 0, 0);
    return TRUE;
}

INT_PTR CALLBACK LocationDlgProc(HWND d, UINT message, WPARAM wParam, LPARAM) {
    if (INT_PTR answer = 0; AnswerPaintOrColor(d, message, wParam, &answer)) return answer;
    switch (message) {
    case WM_INITDIALOG: return InitLocationDialog(d);
    case kShowOptionalControls:
        DialogState().laidOut = true;
        ShowGridAndState(d);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        switch (id) {
        case kClear:
            ClearForm(d);
            ToggleMode(d, 0);
            return TRUE;
        case IDCANCEL: CloseLocationDialog(d); return TRUE;
        case kInsertRow: case kDeleteRow:
            // The buttons belong to this dialog but act on the grid, so the same command number is
            // passed on to the window the host keeps under value 3.
            if (HWND grid = static_cast<HWND>(LibraryHost().RequestGetHostValue(3))) SendMessageA(grid, WM_COMMAND, static_cast<WPARAM>(id), 0);
            return TRUE;
        case kList:
            if (code == LBN_SELCHANGE) LoadLocation(d);
            return TRUE;
        case kAddUpdate:
            // When validation or saving fails, the form keeps its contents so the user can correct
            // them.
            if (AddOrUpdate(d)) {
                Click(d, kClear);
                FillLocationList(d);
            }
            return TRUE;
        case kDelete: DeleteCurrent(d); return TRUE;
        case kOk:
            if (AddOrUpdate(d)) CloseLocationDialog(d);
            return TRUE;
        case kAll: case kSpecify: ShowGridAndState(d); return TRUE;
        case kName:
            if (code == EN_CHANGE) LibraryHost().RequestUpdateListDialogButtons(d, 1, &DialogState().addFlag, 1);
            return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

void RegisterLocationTemplate() {
    static const DialogItem kItems[] = {
        {.id = IDC_STATIC, .kind = "Static", .caption = "Name"},
        {.id = kName, .kind = "Edit", .style = ES_AUTOHSCROLL},
        {.id = kStart, .kind = "Button", .caption = "Start", .style = BS_AUTOCHECKBOX},
        {.id = kEnd, .kind = "Button", .caption = "End ", .style = BS_AUTOCHECKBOX},
        {.id = kAll, .kind = "Button", .caption = "All", .style = BS_AUTOCHECKBOX},
        {.id = kAllStateLabel, .kind = "Static", .caption = "State"},
        {.id = kAllState, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .cy = 80},
        {.id = kSpecify, .kind = "Button", .caption = "Specify", .style = BS_AUTOCHECKBOX},
        {.id = kGrid, .kind = "PFormClass", .style = WS_TABSTOP, .cx = 260, .cy = 90},
        {.id = IDC_STATIC, .kind = "Static", .caption = "Locations List"},
        {.id = kList, .kind = "ListBox", .style = LBS_NOTIFY | WS_VSCROLL, .cy = 60},
        {.id = kInsertRow, .kind = "Button", .caption = "&Insert row", .style = BS_PUSHBUTTON},
        {.id = kDeleteRow, .kind = "Button", .caption = "De&lete row", .style = BS_PUSHBUTTON},
        {.id = kOk, .kind = "Button", .caption = "&OK", .style = BS_PUSHBUTTON},
        {.id = IDCANCEL, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON},
        {.id = kClear, .kind = "Button", .caption = "C&lear", .style = BS_PUSHBUTTON},
        {.id = kAddUpdate, .kind = "Button", .caption = "&Add", .style = BS_PUSHBUTTON},
        {.id = kDelete, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON},
    };
    DialogTemplate t;
    t.caption = "Locations";
    t.cx = 280;
    t.items = kItems;
    t.count = std::size(kItems);
    RegisterDialogTemplate(MetriskInstance(), kLocationTemplate, t);
}

}  // namespace

// Makes no check of its own: row has to be 0 to 199 and the grid prepared. Row 3 starts at byte
// 30.
uint8_t* LocationGridRow(int32_t row) { return Grid().rows + static_cast<size_t>(row) * kRowBytes; }

// Builds the grid's memory from nothing, freeing what an earlier call left. It returns false with
// everything released if one of the blocks cannot be had.
bool PrepareLocationGrid() {
    FreeGrid();
    LocationGridData& g = Grid();
    auto allocate = [](HGLOBAL& h, uint8_t*& p, size_t size) {
        // GHND gives zeroed memory, so fields of the control block that are not set below start at
        // 0.
        h = GlobalAlloc(GHND, size);
        p = h ? static_cast<uint8_t*>(GlobalLock(h)) : nullptr;
        return p != nullptr;
    };
    if (!allocate(g.rowsHandle, g.rows, kRows * kRowBytes) || !allocate(g.controlHandle, g.control, form_definition::size) ||
        !allocate(g.columnsHandle, g.columns, kColumns * form_column::size)) {
        FreeGrid();
        return false;
    }
    g.cellToken = MakeAddressToken(reinterpret_cast<const void*>(&LocationCellRoutine));
    g.fillNamesToken = MakeAddressToken(reinterpret_cast<const void*>(&FillNames));
    g.pickNameToken = MakeAddressToken(reinterpret_cast<const void*>(&PickName));
    g.fillStatesToken = MakeAddressToken(reinterpret_cast<const void*>(&FillStates));
    g.pickStateToken = MakeAddressToken(reinterpret_cast<const void*>(&PickState));
    bytes::store_i32(g.control, form_definition::column_count, kColumns);
    g.control[form_definition::has_header] = 1;
    bytes::store_u32(g.control, form_definition::cell_routine, g.cellToken);
    bytes::store_i32(g.control, form_definition::row_count, kRows);
    SetColumn(0, "Name", 36, 20, g.fillNamesToken, g.pickNameToken);
    SetColumn(1, "Type", 7, 7, 0, 0);
    SetColumn(2, "State", 20, 20, g.fillStatesToken, g.pickStateToken);
    // Needed even though the memory is zeroed, since an empty row has state 32 and not 0.
    ClearRows();
    return true;
}

void RunLocationDialog(HWND parent) {
    RegisterLocationTemplate();
    // The measure dialog prepares the grid before calling this, so it is prepared here just when
    // rows is still null.
    if (Grid().rows == nullptr && !PrepareLocationGrid()) return;
    DialogBoxParamA(MetriskInstance(), kLocationTemplate, parent, LocationDlgProc, 0);
    FreeGrid();
}

}  // namespace location_ui

uint8_t* LocationGridRow(int32_t row) { return location_ui::LocationGridRow(row); }
bool PrepareLocationGrid() { return location_ui::PrepareLocationGrid(); }
void RunLocationDialog(HWND parent) { return location_ui::RunLocationDialog(parent); }

}  // namespace measures
