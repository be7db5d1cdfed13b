// The procedure sheet: its constants and hooks on the property sheet template and its General page
// (the procedure record and its detail record, the references grid, the checks, save and delete).
// The Details page is the sectioned notes page; the Business Rules page works on the procedure
// rule-link list, which this page loads with the procedure.
//
// References are kept by position: the n-th filled row is stored in the n-th reference record that
// was loaded, further rows in new records. The grid has rows for every stored reference and more.
#include "libs/objectfields/procedure_sheet.h"

#include "libs/objectfields/business_rules_pages.h"
#include "libs/objectfields/employee_sheet.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/list_utilities.h"
#include "libs/objectfields/notes_pages.h"
#include "libs/objectfields/procedure_delete.h"
#include "libs/objectfields/procedure_report_dialog.h"
#include "libs/objectfields/property_sheet.h"
#include "libs/objectfields/skills_grid.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/calendar/notes_block.h"
#include "shared/hostclient/form_control_layout.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace spm = sheet_page_message;

namespace {

// Serves twice: as the kind of this property sheet and as the owner kind written into the notes
// block, so a change here also changes which notes the sheet loads.
constexpr int32_t kProcSheetKind = 19;
// Procedures are in 78, their detail records in 80 under the same key, and their references in 81.
// The last table, 79, is named here just so that it can be locked while the sheet is up.
constexpr int32_t kProcSheetTable = 78, kProcSheetDetailTable = 80, kProcSheetLinkTable = 81, kProcGoalRuleTable = 79;
constexpr int32_t kProcEmployeeTable = 26;
// The number of bytes of a host record that the sheet copies or reads by offset. A host table with
// shorter records is treated like a failed lookup.
constexpr size_t kProcRecordSize = 102, kProcDetailSize = 86, kProcLinkSize = 38;
constexpr int32_t kProcWriteAdd = 1, kProcWriteUpdate = 2, kProcWriteDelete = 3;
// The first value goes into the kind byte of a procedure record, the second into that of a link
// record. Both are also filters on reading, since a lookup by name or by owner can return records
// of other kinds.
constexpr uint8_t kProcKind = 3, kProcReferenceKind = 3;
constexpr int32_t kProcTypeListKind = 13;
constexpr uint32_t kProcNoColour = 0xFFFFFF;
// Kept in one byte of the link record: -1 is stored as 255 and becomes -1 again because the load
// reads the byte as signed.
constexpr int32_t kProcNoLocation = -1;
// The grid gets at least 200 rows and at least 50 more than there are references: 180 references
// give max(200, 230) = 230 rows, 20 references give 200.
constexpr int32_t kProcGridRows = 200, kProcGridSpareRows = 50;
constexpr int32_t kProcObjectKind = 31;
constexpr int32_t kProcLocationString = 1450, kProcObjectNameString = 1403;

namespace proc_rec {
// Name fills bytes 4 to 39 and number bytes 41 to 55, right up to type at 56. A wider text would
// run into the next field.
constexpr size_t key = 0, name = 4, kind = 40, number = 41, type = 56, note = 60, colour = 76, version = 80;
}
namespace proc_detail {
// Despite its place among the offsets, stamp is used as a width: created starts at byte 4 and has
// 15 bytes, one more than the 14 digits written there. Key equals the key of the procedure record.
constexpr size_t key = 0, created = 4, stamp = 15, employee = 34, state = 38, process = 39, version = 43;
}
namespace proc_link {
// Owner is the procedure that makes the reference, target the one referred to. Kind and location
// are single bytes.
constexpr size_t key = 0, owner = 4, target = 8, kind = 16, location = 17;
}

namespace procc {
constexpr int kName = 733, kNumber = 451, kSample = 107, kColour = 1320, kGrid = 9003, kInsertRow = 141,
              kDeleteRow = 142, kList = 401, kListLabel = 85, kResponsible = 811, kPrimary = 737, kEmployee = 1088,
              kReport = 9891, kTypeLabel = 989, kType = 704, kTypeButton = 1030, kRowHeight = 450;
}  // namespace procc

// Declared ahead because the grid description stores these functions as callbacks and is itself an
// initial value inside ProcedureSheetData, on which the functions depend.
HWND ProcedureSheetWindow();

// A reference as the sheet keeps it between load and save.
struct ProcedureReference {
    int32_t link = 0;    // the stored record's key, 0 for one not stored yet
    int32_t target = 0;  // the referenced procedure
    // 0 to 2 choose one of the three location texts, and anything outside that range shows as
    // blank.
    int32_t location = kProcNoLocation;
};

std::string ProcedureLocationText(int32_t location);
void FillProcedureLocations();
void ChooseProcedureLocation(int32_t index);
std::string ProcedureNumberOf(int32_t key);

// Sets up the shared skills grid to show references. The skill slot of a row holds the key of the
// referenced procedure and the level slot holds its location, which is why the load and validation
// code below uses skills_grid_row::skill and skills_grid_row::level for them.
SkillsGrid ProcedureReferencesGrid() {
    SkillsGrid g;
    g.control = procc::kGrid;
    g.capacity = kProcGridRows;
    g.columnCount = 3;
    g.itemColumn = 1;
    g.skillTitle = "Procedure";
    g.itemTextLimit = 35;
    g.itemWeight = 25;
    g.levelTitle = "Loc.";
    g.levelTextLimit = 15;
    g.levelWeight = 10;
    g.extraTitle = "#.";
    // The number column is looked up from the row's procedure key and has no slot in the row, so
    // it follows the chosen procedure without being stored.
    g.extraText = ProcedureNumberOf;
    g.itemTable = kProcSheetTable;
    g.itemIndex = 1;
    g.itemKindOffset = proc_rec::kind;
    g.itemKeyOffset = proc_rec::key;
    g.itemNameOffset = proc_rec::name;
    g.itemKind = kProcKind;
    g.spareItem = false;
    g.trimNames = true;
    // Must lie outside 0 to 2. Zero would not do for an empty cell, as it is the first real
    // location.
    g.emptyLevel = kProcNoLocation;
    g.levelWithoutItem = true;
    g.levelText = ProcedureLocationText;
    g.levelFill = FillProcedureLocations;
    g.levelChoose = ChooseProcedureLocation;
    // A function and not a handle, because this description is built before the sheet window
    // exists.
    g.sheet = ProcedureSheetWindow;
    return g;
}

// The whole state of one run of the sheet. RunProcedureSheet assigns a fresh object at the start,
// so the initial values given here are the state each run begins with.
struct ProcedureSheetData {
    PropertySheetState sheet;
    // The working copies of the two host records. They keep their full size throughout, so the
    // offsets above can be used on them even when no procedure is loaded.
    std::vector<uint8_t> record = std::vector<uint8_t>(kProcRecordSize, 0);
    std::vector<uint8_t> detail = std::vector<uint8_t>(kProcDetailSize, 0);
    std::vector<ProcedureReference> references;
    SkillsGrid grid = ProcedureReferencesGrid();
    // The colour being shown. The Colour button changes this value alone, and SaveProcedure copies
    // it into the record.
    uint32_t colour = kProcNoColour;
    // The key the caller asked to open on, 0 for none.
    int32_t givenKey = 0;
    bool openedOnKey = false;  // the given procedure was loaded: the other pages are told once they exist
    // The key handed back to the caller. It starts as the given key and is set by OK and Close.
    int32_t result = 0;
    char caption[48] = {};
    // One slot for each entry of kProcLocks, in the same order, with -1 for a lock not held. An
    // entry added to that table needs a slot and a -1 here.
    int32_t locks[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    // The General page while it is open, otherwise 0. The grid helpers test it before they ask for
    // a repaint.
    HWND general = 0;
};
// The dialog procedures and grid callbacks get no context argument, so they all reach their data
// through this one object. That allows one procedure sheet at a time: a second run would replace
// the state of the first.
ProcedureSheetData& Procedures() {
    static ProcedureSheetData data;
    return data;
}

HWND ProcedureSheetWindow() { return Procedures().sheet.sheet; }
// 0 stands for a procedure not stored yet, and the checks below depend on that.
int32_t ProcedureKey() { return bytes::load_i32(Procedures().record.data(), proc_rec::key); }
// Taken from the record and not from the edit control, so it is the name as last loaded or
// validated, not what is being typed.
std::string ProcedureName() { return bytes::load_text(Procedures().record.data(), proc_rec::name, 36); }

const struct {
    int32_t table;
    int32_t field;
} kProcLocks[] = {{kProcSheetTable, 0},     {kProcSheetTable, 1},     {kProcSheetTable, 2},          {kProcSheetDetailTable, 0},
                  {kProcSheetDetailTable, 1}, {kProcSheetLinkTable, 0}, {kProcSheetLinkTable, 1}, {kProcGoalRuleTable, 1}};

// Slots at -1 are skipped and released ones are set back to -1, so this works on a partly filled
// set and can be called twice.
void ReleaseProcedureLocks() {
    auto& d = Procedures();
    for (size_t i = 0; i < std::size(kProcLocks); ++i) {
        if (d.locks[i] != -1) LibraryHost().RequestReleaseRepoTable(d.locks[i], kProcLocks[i].table, kProcLocks[i].field);
        d.locks[i] = -1;
    }
}

// H1. A lock refused half way gives back what was taken.
int32_t ProcedureStartCheck() {
    auto& d = Procedures();
    for (size_t i = 0; i < std::size(kProcLocks); ++i) {
        // The refused slot itself holds -1, so the release leaves it out. If the third lock is
        // refused, the first two are given back and the rest were still at -1 from the start of
        // the run.
        d.locks[i] = LibraryHost().RequestLockRepoTable(kProcLocks[i].table, kProcLocks[i].field);
        if (d.locks[i] == -1) {
            ReleaseProcedureLocks();
            return 1;
        }
    }
    return 0;
}

// H4.
int32_t ProcedureFinish() {
    ReleaseProcedureLocks();
    return 0;
}

// ---- The references grid ----

std::string ProcedureLocationText(int32_t location) {
    // The three texts have consecutive string numbers, so location 2 loads string 1452. The range
    // test keeps "no location" from loading string 1449.
    if (location < 0 || location > 2) return "";
    char text[64] = {};
    LibraryHost().RequestLoadShortString(kProcLocationString + location, text);
    return text;
}

// The grid calls this with the key of a row. A failed lookup, an unknown key or a record too short
// to hold the number gives an empty cell, not an error.
std::string ProcedureNumberOf(int32_t key) {
    const FoundHostRecords found = FindHostRecordsByKey(kProcSheetTable, 0, key);
    if (found.status != 0 || found.count() == 0 || found.recordSize < kProcRecordSize) return "";
    return TrimmedText(bytes::load_text(found.record(0), proc_rec::number, 15));
}

void FillProcedureLocations() {
    const SkillsGrid& g = Procedures().grid;
    HWND list = static_cast<HWND>(g.get(form_definition::open_list));
    if (!list) return;
    for (int32_t location = 0; location < 3; ++location) {
        const std::string text = ProcedureLocationText(location);
        const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // The location travels as item data, so ChooseProcedureLocation need not assume that list
        // positions and locations agree. A negative result from LB_ADDSTRING means no line was
        // added and there is nothing to attach it to.
        if (at >= 0) SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), location);
    }
}

// Takes a position in the open drop list, reads back the location FillProcedureLocations attached
// to that line, and puts it into the level slot of the current row. Without an open list, a chosen
// line or a valid row, nothing changes.
void ChooseProcedureLocation(int32_t index) {
    const SkillsGrid& g = Procedures().grid;
    HWND list = static_cast<HWND>(g.get(form_definition::open_list));
    const int32_t r = g.get(form_definition::current_row);
    if (!list || index < 0 || r < 0 || r >= g.capacity) return;
    bytes::store_i32(g.row(r), skills_grid_row::level,
                     static_cast<int32_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0)));
}

// This and the next two functions tie the shared grid code to this sheet's grid. PrepareSkillsGrid
// takes them as plain function pointers.
int ProcedureCellRoutine(HWND grid, int32_t kind, int32_t row, char* text) {
    return SkillsGridRequest(Procedures().grid, grid, kind, row, text);
}
void FillProcedureChoices() { FillSkillsGridDropList(Procedures().grid); }
void ChooseProcedureReference(int32_t index) { ChooseSkillsGridItem(Procedures().grid, index); }

void ClearProcedureGrid() {
    auto& d = Procedures();
    ClearSkillsGridRows(d.grid);
    if (d.general) LibraryHost().RequestInvalidateControlArea(d.general, procc::kGrid);
}

// The grid's rows from the reference list.
void ShowProcedureReferences() {
    auto& d = Procedures();
    // Without row memory the references stay in the list unshown. ValidateProcedureReferences
    // makes the same test and leaves the list alone, so a save does not take the missing grid for
    // an empty one.
    if (!d.grid.rows.bytes) return;
    // The rows are made sufficient before they are cleared and filled, as the store loop below
    // does no range check of its own.
    EnsureSkillsGridRows(d.grid, d.general,
                         std::max(kProcGridRows, static_cast<int32_t>(d.references.size()) + kProcGridSpareRows));
    ClearProcedureGrid();
    for (size_t i = 0; i < d.references.size(); ++i) {
        const ProcedureReference& ref = d.references[i];
        // Row i shows reference i. Validation counts on this order when it gives the stored link
        // keys back to the rows.
        StoreSkillsGridRow(d.grid, static_cast<int32_t>(i), ref.link, ref.target, ref.location);
    }
}

// ---- The notes block ----

void PrepareProcedureNotes() {
    auto& d = Procedures();
    auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes));
    if (!block) return;
    HostBlock b(block, notes_block::size);
    // Lets go of the notes of the procedure shown before, while the block still has the ids they
    // were loaded under.
    LibraryHost().RequestFreeObjectNotes(block);
    b.set(notes_block::name, ProcedureName());
    b.set(notes_block::text_id, bytes::load_i32(d.record.data(), proc_rec::note));
    b.set(notes_block::owner_key, ProcedureKey());
    b.set(notes_block::owner_kind, kProcSheetKind);
    LibraryHost().RequestLoadObjectNotes(block);
    GlobalUnlock(d.sheet.notes);
}

// Frees what the block refers to. The block's own memory stays allocated.
void FreeProcedureNotes() {
    auto& d = Procedures();
    if (auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
        LibraryHost().RequestFreeObjectNotes(block);
        GlobalUnlock(d.sheet.notes);
    }
}

// ---- The General page ----

void SelectProcedureComboByName(HWND page, int combo, const std::string& name) {
    // Clearing has a branch of its own because an empty name means nothing is chosen, and no
    // search should be made for it.
    if (name.empty()) {
        SendDlgItemMessageA(page, combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        return;
    }
    const LRESULT at = SendDlgItemMessageA(page, combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
    // A name that is not in the list needs no extra test: the search returns CB_ERR, which is -1,
    // and selecting -1 clears the choice.
    SendDlgItemMessageA(page, combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

std::string ProcedureRepoName(int32_t table, int32_t key) {
    char name[240] = {};
    // Key 0 means no entry. It yields an empty name, which SelectProcedureComboByName turns into
    // no selection.
    if (key != 0) LibraryHost().RequestGetRepoItemName(table, key, name, 0);
    return name;
}

std::string ProcedureProcessName(int32_t key) {
    char name[300] = {};
    if (key != 0) LibraryHost().RequestReadProcessName(key, name);
    return name;
}

// Returns the key attached to the chosen line, or 0 when nothing is chosen, the same value the
// records use for none.
int32_t ProcedureComboKey(HWND page, int combo) {
    const LRESULT at = SendDlgItemMessageA(page, combo, CB_GETCURSEL, 0, 0);
    if (at < 0) return 0;
    return static_cast<int32_t>(SendDlgItemMessageA(page, combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

// Also runs on a refresh, when the combos are already filled, so each is emptied first. That drops
// the selections too, and the callers have to set them again.
void FillProcedureCombos(HWND page) {
    SendDlgItemMessageA(page, procc::kType, CB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadTable6ComboByKey(page, kProcTypeListKind, procc::kType, 0);
    SendDlgItemMessageA(page, procc::kResponsible, CB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadEmployeeCombo(page, 0, 0, procc::kResponsible);
    SendDlgItemMessageA(page, procc::kPrimary, CB_RESETCONTENT, 0, 0);
    // Both calls load the same combo, so it is emptied once, before the first of them.
    LibraryHost().RequestLoadProcessCombo(page, 3, 0, procc::kPrimary, 1, 1);
    LibraryHost().RequestLoadProcessCombo(page, 4, 1, procc::kPrimary, 1, 0);
}

void FillProcedureList(HWND page) {
    SendDlgItemMessageA(page, procc::kList, LB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadProcedureCombo(page, procc::kList, kProcKind);
}

// The flag passed is the mode being left, not the one wanted: callers pass 1 after loading a
// procedure and 0 for an empty page, and the host call gets the address of addFlag to change it.
// Everywhere else 0 means a stored procedure is being edited and any other value a new one.
void ToggleProcedureMode(HWND page, int32_t flag) {
    auto& d = Procedures();
    d.sheet.addFlag = flag;
    LibraryHost().RequestToggleListAddModeKeepCaption(page, &d.sheet.addFlag, 0);
}

void RepaintProcedureColour(HWND page) { InvalidateRect(GetDlgItem(page, procc::kSample), nullptr, TRUE); }

// Clear: an empty procedure with no references, rules or notes.
void ClearProcedure(HWND page) {
    auto& d = Procedures();
    d.colour = kProcNoColour;
    std::fill(d.record.begin(), d.record.end(), uint8_t{0});
    std::fill(d.detail.begin(), d.detail.end(), uint8_t{0});
    // The zero fill above would leave colour 0, which is black, so the no-colour value is put in
    // afterwards.
    bytes::store_u32(d.record.data(), proc_rec::colour, kProcNoColour);
    SetDlgItemTextA(page, procc::kName, "");
    SetDlgItemTextA(page, procc::kNumber, "");
    // The Type combo is left out on purpose of the clearing here: validation refuses a page with
    // no type chosen.
    SendDlgItemMessageA(page, procc::kResponsible, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SendDlgItemMessageA(page, procc::kPrimary, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    d.references.clear();
    ResetRuleLinks(ProcedureRuleLinks());
    // Comes after the records are zeroed, so that the block is set up for key 0 and text id 0 and
    // not for the procedure just cleared.
    PrepareProcedureNotes();
    ClearProcedureGrid();
    RepaintProcedureColour(page);
}

// Load. A procedure whose detail record or own record cannot be read leaves the page as it was.
bool LoadProcedure(HWND page, int32_t key) {
    auto& d = Procedures();
    // Both lookups are made and checked before anything is copied, which is how a failed load
    // leaves the records and the page untouched.
    const FoundHostRecords detail = FindHostRecordsByKey(kProcSheetDetailTable, 0, key);
    if (detail.status != 0 || detail.count() == 0 || detail.recordSize < kProcDetailSize) return false;
    const FoundHostRecords found = FindHostRecordsByKey(kProcSheetTable, 0, key);
    if (found.status != 0 || found.count() == 0 || found.recordSize < kProcRecordSize) return false;
    std::memcpy(d.detail.data(), detail.record(0), kProcDetailSize);
    std::memcpy(d.record.data(), found.record(0), kProcRecordSize);
    const uint8_t* r = d.record.data();
    uint8_t* x = d.detail.data();
    d.colour = bytes::load_u32(r, proc_rec::colour);
    SetDlgItemTextA(page, procc::kName, ProcedureName().c_str());
    SetDlgItemTextA(page, procc::kNumber, bytes::load_text(r, proc_rec::number, 15).c_str());
    // A detail record without a creation time gets a fresh timestamp, cut to its first 14 digits.
    // This changes the copy in memory only and reaches the table with the next save.
    if (x[proc_detail::created] == 0) {
        char digits[300] = {};
        LibraryHost().RequestMakeTimestampDigits(digits);
        bytes::store_text(x, proc_detail::created, proc_detail::stamp, std::string(digits, std::min<size_t>(14, std::strlen(digits))));
    }
    SelectProcedureComboByName(page, procc::kResponsible, ProcedureRepoName(kProcEmployeeTable, bytes::load_i32(x, proc_detail::employee)));
    SelectProcedureComboByName(page, procc::kPrimary, ProcedureProcessName(bytes::load_i32(x, proc_detail::process)));
    // Type 0 leaves the combo as it is, where an empty responsible or primary process clears its
    // combo.
    if (const int32_t type = bytes::load_i32(r, proc_rec::type); type != 0)
        SelectProcedureComboByName(page, procc::kType, ProcedureRepoName(6, type));
    d.references.clear();
    const FoundHostRecords links = FindHostRecordsByKey(kProcSheetLinkTable, 1, key);
    // Lookup 1 of the link table goes by owner. A failed lookup or short records end the loop at
    // once, and the procedure still loads, with no references.
    for (size_t i = 0; links.status == 0 && i < links.count() && links.recordSize >= kProcLinkSize; ++i) {
        const uint8_t* l = links.record(i);
        if (l[proc_link::kind] != kProcReferenceKind) continue;
        // The cast to a signed byte matters: a stored 255 becomes -1, no location, where an
        // unsigned read would give 255.
        d.references.push_back({bytes::load_i32(l, proc_link::key), bytes::load_i32(l, proc_link::target),
                                static_cast<int8_t>(l[proc_link::location])});
    }
    // The record is in place by now, so ProcedureName gives the new name. The grid is filled after
    // the reference list is complete.
    LoadRuleLinks(ProcedureRuleLinks(), key, ProcedureName());
    ShowProcedureReferences();
    PrepareProcedureNotes();
    RepaintProcedureColour(page);
    if (d.general) LibraryHost().RequestInvalidateControlArea(d.general, procc::kGrid);
    return true;
}

// Returns 1 so that a check can report, move the focus and refuse in one return statement. Focus 0
// leaves the focus where it is.
int32_t RefuseProcedure(int32_t message, HWND page, int focus) {
    LibraryHost().RequestShowCatalogError(ProcedureSheetWindow(), message, 0);
    if (focus) SetFocus(GetDlgItem(page, focus));
    return 1;
}

// The first part of PageValidate: the fields of the page into the two records.
int32_t ValidateProcedureFields(HWND page) {
    auto& d = Procedures();
    uint8_t* r = d.record.data();
    uint8_t* x = d.detail.data();
    // The page is in the mode for stored procedures but none has been picked, so there is nothing
    // to save.
    if (d.sheet.addFlag == 0 && ProcedureKey() == 0) return RefuseProcedure(20, page, 0);
    char padded[kListNameBytes] = {};
    if (ReadListName(page, 2, padded, procc::kName) != 0) return RefuseProcedure(2, page, procc::kName);
    // The lookup takes the name padded to its full length, as ReadListName delivers it.
    const FoundHostRecords same = FindHostRecords(kProcSheetTable, 1, padded, kListNameBytes);
    for (size_t i = 0; same.status == 0 && i < same.count(); ++i) {
        // A match is a duplicate only if it is a procedure and not this one. Saving procedure 12
        // under its own name finds record 12 and passes. A new procedure has key 0, so any stored
        // procedure of that name refuses it with message 4.
        if (same.record(i)[proc_rec::kind] == kProcKind && bytes::load_i32(same.record(i), proc_rec::key) != ProcedureKey())
            return RefuseProcedure(4, page, procc::kName);
    }
    bytes::store_text(r, proc_rec::name, 36, padded);
    // The user cannot see this combo, so its selection comes from the code: opening and refreshing
    // the page choose the first entry when there is no better one.
    if (SendDlgItemMessageA(page, procc::kType, CB_GETCURSEL, 0, 0) < 0) return RefuseProcedure(20, page, 0);
    bytes::store_i32(r, proc_rec::type, ProcedureComboKey(page, procc::kType));
    char number[72] = {};
    GetDlgItemTextA(page, procc::kNumber, number, sizeof number);
    const std::string trimmed = TrimmedText(number);
    // At most 14 characters are accepted, one fewer than the 15 bytes of the field. The limit is
    // applied after trimming, so surrounding blanks do not count.
    if (trimmed.size() > 14) return RefuseProcedure(198, page, procc::kNumber);
    bytes::store_padded(r, proc_rec::number, 15, trimmed);
    // The page has no version or state control: a stored procedure keeps its own, a new one has none.
    if (x[proc_detail::version] == 0) bytes::store_padded(x, proc_detail::version, 6, "");
    // The procedure record carries a copy of the version in the detail record, and this keeps the
    // two alike.
    std::memcpy(r + proc_rec::version, x + proc_detail::version, 6);
    bytes::store_i32(x, proc_detail::employee, ProcedureComboKey(page, procc::kResponsible));
    int32_t process = 0;
    if (SendDlgItemMessageA(page, procc::kPrimary, CB_GETCURSEL, 0, 0) >= 0) process = ProcedureComboKey(page, procc::kPrimary);
    if (process != 0) {
        // A result of 0 or this procedure's own key lets the process through. Any other key means
        // it is paired with another procedure, and that key is passed on to the error message.
        if (const int32_t other = LibraryHost().RequestFindPairedRecordId(process, ProcedureKey()); other != 0 && other != ProcedureKey()) {
            LibraryHost().RequestShowCatalogError(ProcedureSheetWindow(), 739, other);
            SetFocus(GetDlgItem(page, procc::kPrimary));
            return 1;
        }
        if (LibraryHost().RequestGetProcessMultiProcedure(process) != 0) return RefuseProcedure(740, page, procc::kPrimary);
    }
    // Reached with 0 as well, so choosing no process clears the field in the detail record.
    bytes::store_i32(x, proc_detail::process, process);
    return 0;
}

// The second part of PageValidate: the grid's rows into the reference list.
int32_t ValidateProcedureReferences(HWND page) {
    auto& d = Procedures();
    const SkillsGrid& g = d.grid;
    if (!g.rows.bytes) return 0;
    // Has the grid finish with the cell being edited before its rows are read. A result other than
    // 0 stops the validation and is passed on as it is.
    if (const LRESULT n = SendDlgItemMessageA(page, procc::kGrid, kFormLeaveCellMessage, 0, 0); n != 0)
        return static_cast<int32_t>(n);
    int32_t filled = 0;
    // The result is itself the number of the message to show, and filled receives how many rows
    // from the top are in use.
    if (const int32_t n = UsedSkillsGridRows(g, &filled); n != 0) return RefuseProcedure(n, page, 0);
    for (int32_t i = 0; i < filled; ++i) {
        // A procedure may not refer to itself. Key 0 is left out because a new procedure would
        // otherwise match rows that have a location but no procedure.
        if (bytes::load_i32(g.row(i), skills_grid_row::skill) == ProcedureKey() && ProcedureKey() != 0)
            return RefuseProcedure(738, page, 0);
    }
    if (SkillsGridRepeats(g, filled)) return RefuseProcedure(60, page, 0);
    std::vector<ProcedureReference> rows;
    for (int32_t i = 0; i < filled; ++i) {
        // Links go by position. With stored links 5, 6 and 7 and the middle row deleted, the two
        // remaining rows take 5 and 6, and 7 drops out of the list, so the save deletes it. With
        // four rows the fourth gets 0 and is added as a new record.
        const int32_t link = static_cast<size_t>(i) < d.references.size() ? d.references[i].link : 0;
        rows.push_back({link, bytes::load_i32(g.row(i), skills_grid_row::skill), bytes::load_i32(g.row(i), skills_grid_row::level)});
    }
    // Replaced only after all checks have passed, so a refused page keeps the list it had.
    d.references = std::move(rows);
    return 0;
}

int32_t ValidateProcedure(HWND page) {
    if (const int32_t n = ValidateProcedureFields(page); n != 0) return n;
    return ValidateProcedureReferences(page);
}

std::array<uint8_t, kProcLinkSize> ProcedureLinkRecord(const ProcedureReference& ref, int32_t owner) {
    // Starts out all zero, so the bytes no field below covers have a defined value when the record
    // is written.
    std::array<uint8_t, kProcLinkSize> l{};
    bytes::store_i32(l.data(), proc_link::key, ref.link);
    bytes::store_i32(l.data(), proc_link::owner, owner);
    bytes::store_i32(l.data(), proc_link::target, ref.target);
    l[proc_link::kind] = kProcReferenceKind;
    l[proc_link::location] = static_cast<uint8_t>(ref.location);
    return l;
}

// Step 4. A write failing part way puts the stored references back as they were.
int32_t SaveProcedureReferences() {
    auto& d = Procedures();
    const int32_t owner = ProcedureKey();
    // Read again from the table, because the deletions are found by comparing what is stored now
    // with the list.
    FoundHostRecords stored = FindHostRecordsByKey(kProcSheetLinkTable, 1, owner);
    std::vector<std::vector<uint8_t>> deleted, rewritten;
    std::vector<std::array<uint8_t, kProcLinkSize>> added;
    int32_t status = 0;
    for (size_t i = 0; stored.status == 0 && i < stored.count() && stored.recordSize >= kProcLinkSize && status == 0; ++i) {
        uint8_t* s = stored.record(i);
        if (s[proc_link::kind] != kProcReferenceKind) continue;
        const int32_t key = bytes::load_i32(s, proc_link::key);
        // A stored reference with no entry of the same link key was dropped from the grid and is
        // deleted. The others are rewritten with the target and location of their entry.
        const auto entry = std::find_if(d.references.begin(), d.references.end(),
                                        [&](const ProcedureReference& ref) { return ref.link == key; });
        // The copy has to be made before the fields are changed in place, and it takes the whole
        // host record, which may be longer than the part known here.
        std::vector<uint8_t> before(s, s + stored.recordSize);
        if (entry == d.references.end()) {
            status = LibraryHost().RequestWriteRepoRecord(kProcWriteDelete, kProcSheetLinkTable, s);
            if (status == 0) deleted.push_back(std::move(before));
        } else {
            // Changing the stored record in place keeps the bytes this sheet does not know about.
            bytes::store_i32(s, proc_link::owner, owner);
            bytes::store_i32(s, proc_link::target, entry->target);
            s[proc_link::location] = static_cast<uint8_t>(entry->location);
            status = LibraryHost().RequestWriteRepoRecord(kProcWriteUpdate, kProcSheetLinkTable, s);
            if (status == 0) rewritten.push_back(std::move(before));
        }
    }
    int32_t next = 0;
    for (size_t i = 0; status == 0 && i < d.references.size(); ++i) {
        // Entries with a link were dealt with above. A row with a location but no procedure has no
        // target and is not written.
        if (d.references[i].link != 0 || d.references[i].target == 0) continue;
        if (next == 0) next = LibraryHost().RequestNextRepoKey(kProcSheetLinkTable);
        ProcedureReference ref = d.references[i];
        ref.link = next;
        auto record = ProcedureLinkRecord(ref, owner);
        status = LibraryHost().RequestWriteRepoRecord(kProcWriteAdd, kProcSheetLinkTable, record.data());
        if (status == 0) added.push_back(record);
    }
    if (status != 0) {
        // The lists hold only writes that succeeded, so the one that failed is not undone. The
        // caller gets the status of that failed write.
        for (auto& l : added) LibraryHost().RequestWriteRepoRecord(kProcWriteDelete, kProcSheetLinkTable, l.data());
        for (auto& l : rewritten) LibraryHost().RequestWriteRepoRecord(kProcWriteUpdate, kProcSheetLinkTable, l.data());
        for (auto& l : deleted) LibraryHost().RequestWriteRepoRecord(kProcWriteAdd, kProcSheetLinkTable, l.data());
        return status;
    }
    // The new records' keys, so that the next save rewrites them instead of adding them again.
    size_t at = 0;
    for (auto& ref : d.references) {
        // The test is the same as in the adding loop, so both walk the new entries in the same
        // order.
        if (ref.link == 0 && ref.target != 0 && at < added.size()) ref.link = bytes::load_i32(added[at++].data(), proc_link::key);
    }
    return 0;
}

// Steps 1 to 3: the note and the two records. A new procedure whose detail record cannot be written
// is taken out again, so that no procedure lacks its detail record.
int32_t SaveProcedureRecords() {
    auto& d = Procedures();
    uint8_t* r = d.record.data();
    if (auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
        HostBlock b(block, notes_block::size);
        // A block with nothing loaded has no note to save. The text id is copied into the record
        // either way.
        if (b.get(notes_block::state) != notes_state::nothing_loaded) LibraryHost().RequestSaveObjectNotes(block);
        // This is why the note comes first: saving it may settle its id, and the procedure record
        // written below has to carry that id.
        bytes::store_i32(r, proc_rec::note, b.get(notes_block::text_id));
        GlobalUnlock(d.sheet.notes);
    }
    r[proc_rec::kind] = kProcKind;
    if (d.sheet.addFlag == 0) {
        // The detail record is written only if the procedure record was, and the caller gets the
        // first failure.
        if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kProcWriteUpdate, kProcSheetTable, r)) return status;
        return LibraryHost().RequestWriteRepoRecord(kProcWriteUpdate, kProcSheetDetailTable, d.detail.data());
    }
    const int32_t key = LibraryHost().RequestNextRepoKey(kProcSheetTable);
    // Both records must have the same key, because LoadProcedure looks both up by it and fails if
    // either is missing.
    bytes::store_i32(r, proc_rec::key, key);
    bytes::store_i32(d.detail.data(), proc_detail::key, key);
    int32_t status = LibraryHost().RequestWriteRepoRecord(kProcWriteAdd, kProcSheetTable, r);
    if (status == 0) {
        status = LibraryHost().RequestWriteRepoRecord(kProcWriteAdd, kProcSheetDetailTable, d.detail.data());
        if (status != 0) LibraryHost().RequestWriteRepoRecord(kProcWriteDelete, kProcSheetTable, r);
    }
    if (status != 0) {
        // With the keys back at 0 the page still counts as new, and the next attempt asks for a
        // key again.
        bytes::store_i32(r, proc_rec::key, 0);
        bytes::store_i32(d.detail.data(), proc_detail::key, 0);
        return status;
    }
    // From here on the procedure counts as stored. If saving its references fails next, another
    // save updates these two records and does not add a second procedure.
    d.sheet.addFlag = 0;
    return 0;
}

// PageSave.
int32_t SaveProcedure(HWND page) {
    auto& d = Procedures();
    bytes::store_u32(d.record.data(), proc_rec::colour, d.colour);
    int32_t status = SaveProcedureRecords();
    if (status == 0) {
        RuleLinkList& rules = ProcedureRuleLinks();
        // A new procedure gets its key in SaveProcedureRecords, so the rule list can be told its
        // owner no earlier than this.
        rules.ownerKey = ProcedureKey();
        rules.ownerName = ProcedureName();
        status = SaveProcedureReferences();
    }
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(ProcedureSheetWindow(), 0, status);
        return 1;
    }
    if (const int32_t process = bytes::load_i32(d.detail.data(), proc_detail::process); process != 0)
        LibraryHost().RequestSetProcessProcedure(process, ProcedureKey());
    // The saved procedure can itself be chosen as a reference, so a new or changed name has to
    // reach the grid's choices.
    RefreshSkillsGridItems(d.grid, page);
    return 0;
}

// PageDelete.
int32_t DeleteProcedure(HWND page) {
    const HWND sheet = ProcedureSheetWindow();
    const int32_t key = ProcedureKey();
    if (key == 0) return RefuseProcedure(20, page, 0);
    if (!ListObjectFreeOfProcesses(page, kProcObjectKind, key)) return 1;
    if (LibraryHost().RequestAskCatalogOkCancel(sheet, 173, 0) == IDCANCEL) return 1;
    if (const int32_t status = DeleteProcedureObject(key); status != 0) {
        LibraryHost().RequestShowCatalogError(sheet, 0, status);
        return 1;
    }
    return 0;
}

// PageClose.
void CloseProcedureGeneral() {
    auto& d = Procedures();
    LibraryHost().RequestSaveOrgTextsTable();
    FreeProcedureNotes();
    // Host value 1 decides whether the tables are written out now. A failure is reported for its
    // table and the remaining ones are still tried.
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        for (int32_t table : {kProcSheetTable, kProcSheetDetailTable, kProcSheetLinkTable}) {
            if (const int32_t status = LibraryHost().RequestWriteRepoTable(table))
                LibraryHost().RequestShowCatalogError(ProcedureSheetWindow(), 0, status);
        }
    }
    // Keeps the grid helpers from asking for a repaint of a page that has closed.
    d.general = 0;
}

// PageListsChanged, and after the employee sheet: the choices again, the chosen entries kept.
void RefreshProcedureLists(HWND page) {
    auto& d = Procedures();
    // Remembers the entry by its text, because refilling the combo may move it to another
    // position. No selection gives an empty text.
    const auto chosen = [&](int combo) {
        char text[300] = {};
        const LRESULT at = SendDlgItemMessageA(page, combo, CB_GETCURSEL, 0, 0);
        if (at >= 0) SendDlgItemMessageA(page, combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        return std::string(at >= 0 ? text : "");
    };
    const std::string type = chosen(procc::kType), responsible = chosen(procc::kResponsible), primary = chosen(procc::kPrimary);
    FillProcedureCombos(page);
    // Type falls back to the first entry, since validation needs one. The other two combos may
    // stay without a choice.
    if (type.empty()) SendDlgItemMessageA(page, procc::kType, CB_SETCURSEL, 0, 0);
    else SelectProcedureComboByName(page, procc::kType, type);
    SelectProcedureComboByName(page, procc::kResponsible, responsible);
    SelectProcedureComboByName(page, procc::kPrimary, primary);
    RefreshSkillsGridItems(d.grid, page);
}

// Open.
INT_PTR OpenProcedureGeneral(HWND page) {
    auto& d = Procedures();
    d.general = page;
    // The type controls are hidden but still in use: the first type is selected below, and its key
    // is saved with the procedure.
    for (int id : {procc::kTypeLabel, procc::kType, procc::kTypeButton}) ShowWindow(GetDlgItem(page, id), SW_HIDE);
    char objectName[64] = {};
    LibraryHost().RequestLoadShortString(kProcObjectNameString, objectName);
    GetWindowTextA(d.sheet.sheet, d.caption, sizeof d.caption);
    ToggleProcedureMode(page, 0);
    int32_t sheetFlag = 0;
    LibraryHost().RequestToggleListAddMode(d.sheet.sheet, &sheetFlag, objectName, 0);
    FillProcedureCombos(page);
    SendDlgItemMessageA(page, procc::kType, CB_SETCURSEL, 0, 0);
    SendDlgItemMessageA(page, procc::kResponsible, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SendDlgItemMessageA(page, procc::kPrimary, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    FillProcedureList(page);
    // The grid is given its rows before ClearProcedure and LoadProcedure start to fill and repaint
    // them.
    HandSkillsGridRows(d.grid, page);
    // The page is emptied first, so if the given key cannot be loaded it simply stays ready for a
    // new procedure.
    ClearProcedure(page);
    if (d.givenKey != 0 && LoadProcedure(page, d.givenKey)) {
        const std::string name = TrimmedText(ProcedureName());
        // Just marks the procedure in the list. LB_SELECTSTRING sends no LBN_SELCHANGE, so this
        // does not start a second load.
        SendDlgItemMessageA(page, procc::kList, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
        ToggleProcedureMode(page, 1);
        SetFocus(GetDlgItem(page, procc::kName));
        d.openedOnKey = true;
    }
    return TRUE;
}

void PaintProcedureGeneral(HWND page) {
    static const int32_t kProcFrames[] = {procc::kType, procc::kResponsible, procc::kName, procc::kNumber, procc::kList, procc::kPrimary};
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    // The host call takes the first and last index, not a count: six controls give 0 and 5.
    LibraryHost().RequestDrawDialogControlFrames(dc, page, kProcFrames, 0, static_cast<int32_t>(std::size(kProcFrames)) - 1, 0);
    // The sample is painted from the working colour, so a newly picked colour shows before it is
    // saved.
    LibraryHost().RequestPaintColorSample(dc, page, Procedures().colour, procc::kSample);
    EndPaint(page, &ps);
    SetComboDroppedWidth(page, procc::kPrimary);
}

INT_PTR ProcedureGeneralCommand(HWND page, int id, int code) {
    auto& d = Procedures();
    // Tested before the control ids, so it covers all edits of the page. Text set by
    // ClearProcedure and LoadProcedure also arrives here, not just typing.
    if (code == EN_CHANGE) {
        SendMessageA(d.sheet.sheet, spm::PageChanged, static_cast<WPARAM>(d.sheet.addFlag), 0);
        return TRUE;
    }
    if (id == procc::kList && code == LBN_SELCHANGE) {
        // The page does not load the procedure here. The choice goes to the sheet, and this page
        // loads it when it receives PageSelect.
        SendMessageA(d.sheet.sheet, spm::PageSelect, static_cast<WPARAM>(LibraryHost().RequestGetListSelKey(page, procc::kList)), 0);
        return TRUE;
    }
    switch (id) {
    case sheet_ctl::kOk:
        SendMessageA(d.sheet.sheet, WM_COMMAND, static_cast<WPARAM>(id), 0);
        // Read after SendMessageA has returned, because a new procedure gets its key during the
        // save that OK starts.
        d.result = ProcedureKey();
        return TRUE;
    case sheet_ctl::kClose:
        SendMessageA(d.sheet.sheet, WM_COMMAND, static_cast<WPARAM>(id), 0);
        // Close reports that nothing was chosen, even if the sheet was opened on a procedure.
        d.result = 0;
        return TRUE;
    case sheet_ctl::kNew: case sheet_ctl::kApply: case sheet_ctl::kDelete:
        SendMessageA(d.sheet.sheet, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    case procc::kInsertRow:
    case procc::kDeleteRow:
        // The row buttons keep their ids and are passed on to the grid window the host knows of.
        // Without one they do nothing.
        if (HWND grid = static_cast<HWND>(LibraryHost().RequestGetHostValue(3)))
            SendMessageA(grid, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    case procc::kColour: {
        // The dialog works on a local copy, and its value is taken over afterwards whatever the
        // user did in it.
        COLORREF colour = d.colour;
        LibraryHost().RequestChooseColorDialog(page, &colour);
        d.colour = colour;
        RepaintProcedureColour(page);
        return TRUE;
    }
    case procc::kEmployee:
        // Employees may have changed in that sheet, so the choices are read again as soon as it
        // returns.
        RunEmployeeSheet(d.sheet.sheet, 1);
        RefreshProcedureLists(page);
        return TRUE;
    case procc::kReport:
        // While a new procedure is being entered there is no stored one to report on, so the
        // dialog starts with none selected.
        RunProcedureReportDialog(d.sheet.sheet, d.sheet.addFlag != 0 ? 0 : ProcedureKey());
        return TRUE;
    default: return FALSE;
    }
}

INT_PTR TabProcedDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    // Holds a result address only for the messages that write through it below. For the others
    // lParam is something else and must not be used as a pointer.
    auto* result = reinterpret_cast<int*>(lParam);
    switch (message) {
    case WM_INITDIALOG: return OpenProcedureGeneral(page);
    case WM_PAINT: PaintProcedureGeneral(page); return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(page, message, wParam);
    case WM_COMMAND: return ProcedureGeneralCommand(page, LOWORD(wParam), HIWORD(wParam));
    // A result other than 0 means refused, here and for save and delete.
    case spm::PageValidate: *result = ValidateProcedure(page); return TRUE;
    case spm::PageSave: *result = SaveProcedure(page); return TRUE;
    case spm::PageDelete: *result = DeleteProcedure(page); return TRUE;
    case spm::PageClose: CloseProcedureGeneral(); *result = 0; return TRUE;
    case spm::PageSelect:
        LoadProcedure(page, static_cast<int32_t>(wParam));
        ToggleProcedureMode(page, 1);
        return TRUE;
    case spm::PageRefresh:
        // Emptying the page first resets the key to 0 before the mode changes, and the list is
        // then read again from the host.
        RefreshSheetListPage(page, procc::kList, Procedures().sheet.addFlag, [](HWND p) {
            ClearProcedure(p);
            ToggleProcedureMode(p, 0);
            FillProcedureList(p);
        });
        return TRUE;
    case spm::PageChanged: ShowSheetPageChange(page, wParam); return TRUE;
    case spm::PageListsChanged: RefreshProcedureLists(page); *result = 0; return TRUE;
    default: return FALSE;
    }
}

// ---- The sheet ----

// H2.
void MakeProcedurePages(HWND sheet, LPARAM init) {
    auto& d = Procedures();
    d.sheet.sheet = sheet;
    ProcedureRuleLinks().sheet = sheet;
    PrepareSkillsGrid(d.grid, ProcedureCellRoutine, FillProcedureChoices, ChooseProcedureReference);
    // The header is absent if the grid memory could not be had, and the sheet then goes on without
    // its rows.
    if (d.grid.header.bytes) {
        d.grid.set(form_definition::row_count, d.grid.capacity);
        ClearSkillsGridRows(d.grid);
    }
    // Movable memory has to be locked for each use. It is zeroed because the free request on the
    // next lines reads the block before anything has been stored in it.
    d.sheet.notes = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, notes_block::size.bytes);
    if (auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
        LibraryHost().RequestFreeObjectNotes(block);
        HostBlock(block, notes_block::size).set(notes_block::owner_kind, kProcSheetKind);
        GlobalUnlock(d.sheet.notes);
    }
    CreatePropertySheetPage(d.sheet, 0, "TABPROCED", TabProcedDlgProc, init);
    CreatePropertySheetPage(d.sheet, 1, "TABPROCEDNOTES", SectionNotesPageProc,
                            static_cast<LPARAM>(MakeNotesPageContext(sheet, d.sheet.notes)));
    CreatePropertySheetPage(d.sheet, 2, "TABGOALORGU", ProcedureRulesPageProc, 0);
}

// H3.
void LabelProcedureTabs(HWND sheet) {
    SetPropertySheetTabText(sheet, 1, "Details");
    SetPropertySheetTabText(sheet, 2, "Business Rules");
    // The General page loaded the given procedure while it was being opened, before the other two
    // pages existed. Sending the selection once more lets them follow.
    if (Procedures().openedOnKey) SendMessageA(sheet, spm::PageSelect, static_cast<WPARAM>(Procedures().givenKey), 0);
}

// Binds the shared sheet procedure to this sheet's state, as a dialog procedure has no argument
// for it.
INT_PTR ProcedureSheetDlgProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    return PropertySheetProc(Procedures().sheet, sheet, message, wParam, lParam);
}

const DialogItem kProcedureSheetButtons[] = {
    {.id = 824, .caption = "Or&g.Unit"}, {.id = 825, .caption = "&Role"},     {.id = 826, .caption = "Cale&ndar"},
    {.id = 610, .caption = "&Skills"},   {.id = 8241, .caption = "&Function"}, {.id = 556, .caption = "&B"},
    {.id = 143, .caption = "De&l"},
};

// The hooks belong together: the locks taken by startCheck are given back by finish, and labelTabs
// relies on the pages made by makePages.
const PropertySheetDefinition kProcedureSheet = {
    .templateName = "PROCEDSAMPLE",
    .caption = "Procedure",
    .kind = kProcSheetKind,
    .pageCount = 3,
    .extraButtons = kProcedureSheetButtons,
    .extraButtonCount = std::size(kProcedureSheetButtons),
    .startCheck = ProcedureStartCheck,
    .makePages = MakeProcedurePages,
    .labelTabs = LabelProcedureTabs,
    .finish = ProcedureFinish,
    .recordName = [] { return TrimmedText(ProcedureName()); },
};

// With this style the user can pick but not type, so a selection is always a line of the list with
// its key attached.
constexpr DWORD kProcDropList = CBS_DROPDOWNLIST | WS_VSCROLL;
#define PROC_BUTTON(id_, text_, x_, y_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_PUSHBUTTON, .x = x_, .y = y_, .cx = 54, .cy = 14}
#define PROC_LABEL(text_, x_, y_) {.id = IDC_STATIC, .kind = "Static", .caption = text_, .x = x_, .y = y_, .cx = 60, .cy = 9}
// The page code finds its controls by id, so the ids here have to be those of procc. The height of
// 100 given to the combos includes their dropped list.
const DialogItem kProcedureGeneralItems[] = {
    {.id = procc::kListLabel, .kind = "Static", .caption = "Procedures Lis&t", .x = 7, .y = 7, .cx = 100, .cy = 9},
    {.id = procc::kList, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 18, .cx = 100, .cy = 80},
    PROC_LABEL("Name", 115, 9),
    {.id = procc::kName, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 180, .y = 7, .cx = 137, .cy = 12},
    PROC_LABEL("Number", 115, 25),
    {.id = procc::kNumber, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 180, .y = 23, .cx = 80, .cy = 12},
    PROC_LABEL("Colour", 115, 41),
    {.id = procc::kSample, .kind = "Static", .caption = "", .x = 180, .y = 39, .cx = 40, .cy = 12},
    {.id = procc::kColour, .kind = "Button", .caption = " <", .style = BS_PUSHBUTTON, .x = 224, .y = 39, .cx = 20, .cy = 12},
    PROC_LABEL("Responsible", 115, 57),
    {.id = procc::kResponsible, .kind = "ComboBox", .style = kProcDropList, .x = 180, .y = 55, .cx = 137, .cy = 100},
    PROC_LABEL("Primary Process", 115, 73),
    {.id = procc::kPrimary, .kind = "ComboBox", .style = kProcDropList, .x = 180, .y = 71, .cx = 137, .cy = 100},
    {.id = procc::kTypeLabel, .kind = "Static", .caption = "Type", .x = 115, .y = 89, .cx = 60, .cy = 9},
    {.id = procc::kType, .kind = "ComboBox", .style = kProcDropList, .x = 180, .y = 87, .cx = 80, .cy = 100},
    {.id = procc::kTypeButton, .kind = "Button", .caption = "T&ype", .style = BS_PUSHBUTTON, .x = 267, .y = 87, .cx = 50, .cy = 14},
    {.id = IDC_STATIC, .kind = "Static", .caption = "References", .x = 7, .y = 104, .cx = 60, .cy = 9},
    // The grid takes its row height from edit 450.
    {.id = procc::kRowHeight, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 0, .y = 0, .cx = 1, .cy = 12, .hidden = true},
    {.id = procc::kGrid, .kind = "FFormClass", .style = WS_TABSTOP, .x = 7, .y = 114, .cx = 250, .cy = 76},
    PROC_BUTTON(procc::kInsertRow, "&Insert row", 263, 114), PROC_BUTTON(procc::kDeleteRow, "De&lete row", 263, 131),
    PROC_BUTTON(procc::kEmployee, "Em&ployee", 263, 148), PROC_BUTTON(procc::kReport, "C&reate Report", 263, 165),
    PROC_BUTTON(sheet_ctl::kOk, "&OK", 7, 196), PROC_BUTTON(sheet_ctl::kClose, "&Close", 65, 196),
    PROC_BUTTON(sheet_ctl::kNew, "&New", 123, 196), PROC_BUTTON(sheet_ctl::kApply, "Ne&xt", 181, 196),
    PROC_BUTTON(sheet_ctl::kDelete, "&Delete", 239, 196),
};
#undef PROC_BUTTON
#undef PROC_LABEL

}  // namespace

// The key is read on entry and written on return. Opened on procedure 12, OK gives back the key on
// the page, Close gives 0, and ending in another way leaves 12. A null pointer opens the sheet on
// no procedure and returns nothing.
void RunProcedureSheet(HWND owner, int32_t /*kind*/, int32_t /*id*/, int32_t* key) {
    auto& d = Procedures();
    // Drops whatever an earlier run left behind, including its keys, list and lock slots. The grid
    // memory of that run was already freed at its end.
    d = ProcedureSheetData{};
    ResetRuleLinks(ProcedureRuleLinks());
    d.givenKey = key ? *key : 0;
    d.result = d.givenKey;
    // The pages are created by template name while the sheet runs, so all templates are registered
    // before that.
    RegisterSheetPageTemplate("TABPROCED", kProcedureGeneralItems, std::size(kProcedureGeneralItems));
    RegisterNotesPageTemplates();
    RegisterBusinessRulesPageTemplate();
    RunPropertySheet(d.sheet, kProcedureSheet, owner, ProcedureSheetDlgProc, 0);
    // Waits until the sheet has ended, because the grid on its page uses this memory up to then.
    FreeSkillsGrid(d.grid);
    // The rule list outlives the sheet, so it must not keep the handle of a closed window.
    ProcedureRuleLinks().sheet = 0;
    if (key) *key = d.result;
}
