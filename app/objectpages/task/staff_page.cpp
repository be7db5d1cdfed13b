// The staff assignment page. The page edits the kind and its details in the working element and the
// roles, employees and input container fields in two row sets; validation rewrites the staff list
// position by position (keeping each position's record key, so stored records are reused in list
// order) and the save writes it against table 66 with every new key written back into the list.
#include "app/objectpages/task/staff_page.h"
#include "app/objectpages/task/task_sheets.h"

#include "app/base/dialog_painting.h"
#include "app/base/host_value_hook.h"
#include "app/base/message_boxes.h"
#include "app/base/number_input.h"
#include "app/base/org_values.h"
#include "app/base/page_answer.h"
#include "app/base/string_resources.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/documents/record_getters.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/process/page_controls.h"
#include "app/objectpages/task/page_grid.h"
#include "app/store/padded_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"
#include "shared/records/process_records.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace staff_page_impl {
using namespace process_page_controls;

// Byte offsets into the working element record. Several four-byte fields sit at odd offsets (251,
// 419, 573, 583), so they are read and written with bytes::load_i32 and bytes::store_i32, not
// through a cast pointer.
constexpr size_t kElKey = 4;
constexpr size_t kElName = 12;
constexpr size_t kElNumber = 248;
constexpr size_t kElUnit = 251;
constexpr size_t kElAbbreviation = 277;
constexpr size_t kElStaffKind = 418;
constexpr size_t kElActivity = 419;
constexpr size_t kElLevelStart = records::element_record::staff_level_start.offset;
constexpr size_t kElLevelEnd = records::element_record::staff_level_end.offset;
constexpr size_t kElOrgOption = records::element_record::staff_org_option.offset;
// Kinds 12 and 13 keep their chosen key here, kinds 10 and 11 keep theirs at 573. Whether the key
// means a record or a data field follows from the kind, so kind and key must be changed together.
constexpr size_t kElUnitOrField = 568;
constexpr size_t kElRoleOrField = 573;
constexpr size_t kElMembersFromField = 577;
constexpr size_t kElMembersField = 578;
// The flag and key of the start level and those of the end level fill bytes 582 to 591 without a
// gap. ValidateStaffPage clears them with one ten-byte memset, so moving one of the four offsets
// means changing that call.
constexpr size_t kElStartFromField = 582;
constexpr size_t kElStartField = 583;
constexpr size_t kElEndFromField = 587;
constexpr size_t kElEndField = 588;
constexpr size_t kElActivityProcess = 620;
// Staff records.
constexpr size_t kSrOwner = 4;
// The fields from here through the field kind at 21 form the part that RewriteList clears. The
// record key at 0 and the owner at 4 lie before it and survive a rewrite.
constexpr size_t kSrRole = 8;
constexpr size_t kSrEmployee = 12;
constexpr size_t kSrMembership = 16;
constexpr size_t kSrField = 17;
constexpr size_t kSrFieldKind = 21;
// Grid rows.
constexpr size_t kRwEmployee = 4;
// A grid row holds employee before role, while a staff record holds role before employee. The two
// are therefore copied field by field, and a block copy would swap them.
constexpr size_t kRwRole = 8;
constexpr size_t kRwMembership = 12;
constexpr size_t kRwField = 13;
constexpr size_t kRwFieldKind = 17;
constexpr int32_t kStaffTable = 66;
constexpr int32_t kStaffListBlock = 1;
constexpr size_t kPrName = 141;
// This byte is tested in two ways. The process combo and the check of the current process want 1,
// while a sub-process offered as an activity needs 0 or 2.
constexpr size_t kPrListed = 628;

enum Control : int {
    kSpKind = 92, kSpStartField = 93, kSpEndField = 94, kSpLevelStart = 733, kSpLevelEnd = 222, kSpStartFromField = 1040,
    kSpEndFromField = 1041, kSpMembersFromField = 1039, kSpMembersField = 471, kSpUnitText = 411, kSpChildOrg = 2322,
    kSpMembersOnly = 2323, kSpReportingManagers = 1004, kSpProcess = 10130, kSpActivity = 1013, kSpActivityLabel = 1017,
    kSpProcessLabel = 10170, kSpObject = 111, kSpRoleButton = 825, kSpEmployeeButton = 1030, kSpFieldsButton = 824,
    kSpDeleteRow = 142, kSpNameText = 1005, kSpNumberText = 1014, kSpAbbreviationText = 1012, kSpRoleGrid = 9003,
    kSpContainerGrid = 9002, kSpInsertRow = 141,
};

// `count` is the number of list positions in use, which can be less than the list block has room
// for. The two grids hold pointers into the row arrays, so the state must stay at one address
// while they are bound. `page` is set while the grids are prepared and is 0 again after closing.
struct StaffPageState {
    int32_t count = 0;
    uint8_t roleRows[kStaffRows * kStaffRowBytes] = {};
    uint8_t containerRows[kStaffRows * kStaffRowBytes] = {};
    int32_t employeeLock = 0;
    PageGrid people, containers;
    HWND page = 0;
};
// A single state serves the page, so two staff pages open at once would share rows and count.
// Being a local static, it is built on first use and keeps its address even when a reset assigns a
// fresh value.
StaffPageState& Staff() {
    static StaffPageState state;
    return state;
}
const win32::ResetRegistration kResetStaffPage([] { Staff() = StaffPageState{}; });

uint8_t* Element() { return ObjectDialogWorkingData().element; }
// Mode 1 shortens the list of kinds and adds the Member column; mode 6 brings in the input
// container grid.
int32_t Mode() { return OrgValues().editingMode; }
// The result 0 has three causes: no such control, no selection, or the blank entry whose key is 0.
// Callers that must tell a missing selection from a blank one ask HasSelection as well.
int32_t SelectedKey(HWND page, int id) {
    if (!Item(page, id)) return 0;
    const LRESULT at = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
    return at < 0 ? 0 : static_cast<int32_t>(SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}
// The blank entry of a data field combo counts as a selection here.
bool HasSelection(HWND page, int id) { return Item(page, id) && SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0) >= 0; }
// The selection is cleared before the search, so a key that is not in the combo leaves nothing
// selected instead of the previous entry. The search goes by item data because an entry's position
// says nothing about its key.
void SelectKey(HWND page, int id, int32_t key) {
    if (!Item(page, id)) return;
    SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    const LRESULT count = SendDlgItemMessageA(page, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (static_cast<int32_t>(SendDlgItemMessageA(page, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == key) {
            SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}
// Passes the code through, so that a check can move the focus to the faulty control and return in
// one statement.
int32_t Focused(HWND page, int id, int32_t code) {
    if (HWND control = Item(page, id)) SetFocus(control);
    return code;
}

// Data fields of the type behind a blank entry.
void FillDataFields(HWND page, int id, uint8_t type) {
    if (!Item(page, id)) return;
    SendDlgItemMessageA(page, id, CB_RESETCONTENT, 0, 0);
    AddKeyed(page, id, "", 0);
    WalkTableInIndexOrder(58, 0, [&](const uint8_t* r) {
        // Byte 40 is the type of the data field. The level and member combos ask for type 0, the
        // object combo for type 1.
        if (r[40] == type) AddKeyed(page, id, StoredText(r, 4, 35), bytes::load_i32(r, 0));
    });
}

// The object combo of kinds 10-13: roles, data fields of type 1 or organisation units.
void FillObjectCombo(HWND page, int32_t kind) {
    // Kinds 11 and 13 take their key from a data field, so both get the same list. Of the
    // remaining two, kind 10 lists roles and kind 12 falls to the last branch with the
    // organisation units.
    if (kind == 11 || kind == 13) return FillDataFields(page, kSpObject, 1);
    SendDlgItemMessageA(page, kSpObject, CB_RESETCONTENT, 0, 0);
    if (kind == 10) {
        WalkTableInIndexOrder(3, 0, [&](const uint8_t* r) {
            if (r[40] == 2) AddKeyed(page, kSpObject, StoredText(r, 4, 35), bytes::load_i32(r, 0));
        });
    } else {
        WalkTableInIndexOrder(2, 0, [&](const uint8_t* r) {
            if (r[56] == 0) AddKeyed(page, kSpObject, StoredText(r, 4, 35), bytes::load_i32(r, 0));
        });
    }
}

// The current process first, then every other process listed for activities.
void FillProcessCombo(HWND page) {
    SendDlgItemMessageA(page, kSpProcess, CB_RESETCONTENT, 0, 0);
    const int32_t current = CurrentProcessId();
    uint8_t record[kProcessRecordSize] = {};
    // The current process comes from its open record, so it is offered whatever its listed byte
    // says. The key comparison in the walk below keeps it from appearing twice. ShowStaff relies
    // on it being the first entry.
    if (ReadOpenProcessRecord(current, record) == 0) AddKeyed(page, kSpProcess, StoredText(record, kPrName, 235), current);
    WalkTableInIndexOrder(45, 0, [&](const uint8_t* r) {
        const int32_t key = bytes::load_i32(r, 0);
        if (key != current && r[kPrListed] == 1) AddKeyed(page, kSpProcess, StoredText(r, kPrName, 235), key);
    });
}

// The tasks and listed sub-processes of the chosen process, without the edited object itself.
void FillActivityCombo(HWND page, int32_t activity) {
    // Reads the elements of the process chosen in the process combo, which must therefore be
    // filled and selected first. For another process the current one is switched for the duration
    // of the read and then restored.
    SendDlgItemMessageA(page, kSpActivity, CB_RESETCONTENT, 0, 0);
    const int32_t process = SelectedKey(page, kSpProcess);
    const int32_t current = CurrentProcessId();
    // Without a chosen process the combo stays empty, and this return comes before the current
    // process is touched.
    if (!HasSelection(page, kSpProcess)) return;
    bool openedHere = false;
    if (process != current) {
        const int32_t status = OpenProcess(process, nullptr, false, false);
        // Status 10 is accepted like 0, but the process is then not closed afterwards, since this
        // call did not open it. With other statuses the function leaves before the switch, so
        // nothing needs restoring.
        if (status != 0 && status != 10) return;
        openedHere = status == 0;
        SelectCurrentProcess(process);
    }
    const std::string own = StoredText(Element(), kElName, 235);
    std::vector<std::vector<uint8_t>> elements;
    // The records are copied out, so the loop may query table 45 and fill the combo without being
    // inside a walk of the element table.
    CopyRecordsInIndexOrder(15, 1, elements);
    for (const auto& r : elements) {
        // The edited object is recognised by its name. The size test covers the reads below, the
        // furthest of which is byte 350.
        if (r.size() < 352 || StoredText(r.data(), kElName, 235) == own) continue;
        bool listed = r[350] == 1;
        // Type 4 carries the key of another process at 273. Whether it is offered depends on that
        // process's record, and a key that finds no record leaves it out.
        if (r[350] == 4) {
            std::vector<std::vector<uint8_t>> target;
            listed = FindRecordsLocked(45, 0, bytes::load_i32(r.data(), 273), target) && !target.empty() &&
                     target[0].size() > kPrListed && (target[0][kPrListed] == 0 || target[0][kPrListed] == 2);
        }
        if (listed) AddKeyed(page, kSpActivity, StoredText(r.data(), kElName, 235), bytes::load_i32(r.data(), kElKey));
    }
    if (openedHere) CloseProcess(process);
    // The switch back depends on the process being a different one, not on `openedHere`, so it
    // also happens when the process was open beforehand.
    if (process != current) SelectCurrentProcess(current);
    SelectKey(page, kSpActivity, activity);
}

// Each "from field" box decides between a typed level and a data field, so one of the two controls
// is enabled at a time. It runs when the page is shown and again on commands with notification
// code 0, which includes button clicks.
void ApplyEnablingRule(HWND page) {
    EnableItem(page, kSpLevelStart, !IsChecked(page, kSpStartFromField));
    EnableItem(page, kSpStartField, IsChecked(page, kSpStartFromField));
    EnableItem(page, kSpLevelEnd, !IsChecked(page, kSpEndFromField));
    EnableItem(page, kSpEndField, IsChecked(page, kSpEndFromField));
    EnableItem(page, kSpMembersField, IsChecked(page, kSpMembersFromField));
}

// The combo index is the kind itself, because InitPage adds the kinds in ascending order to an
// unsorted combo. No selection also gives 0, which is a real kind, so ValidateStaffPage asks
// HasSelection first.
int32_t ChosenKind(HWND page) {
    const LRESULT at = SendDlgItemMessageA(page, kSpKind, CB_GETCURSEL, 0, 0);
    return at < 0 ? 0 : static_cast<int32_t>(at);
}

// Hides every control that depends on the kind and then shows the group that belongs to the chosen
// one. Several groups share the same place on the page, so a new control must be added to the
// hiding list as well as to its group. Kinds 1 to 3, 8 and 9 show none of these controls.
void ArrangeForKind(HWND page) {
    const int32_t kind = ChosenKind(page);
    for (int id : std::initializer_list<int>{kSpInsertRow, kSpDeleteRow, kSpRoleButton, kSpObject, kSpActivity, kSpActivityLabel, kSpProcessLabel, kSpProcess,
                   kSpContainerGrid, 229, 230, kSpLevelStart, kSpLevelEnd, kSpChildOrg, kSpMembersOnly, kSpReportingManagers,
                   kSpStartFromField, kSpEndFromField, kSpStartField, kSpEndField, 231, 132, 133, kSpRoleGrid, 232})
        ShowItem(page, id, false);
    const bool containers = Mode() == 6;
    if (kind == 0) {
        for (int id : std::initializer_list<int>{kSpRoleGrid, 229, 230, kSpLevelStart, kSpLevelEnd, kSpInsertRow, kSpDeleteRow, kSpRoleButton, kSpChildOrg, kSpMembersOnly,
                       kSpReportingManagers, 132, 133, kSpStartFromField, kSpEndFromField, kSpStartField, kSpEndField})
            ShowItem(page, id, true);
        if (containers) ShowItem(page, kSpContainerGrid, true);
    } else if (kind >= 4 && kind <= 6) {
        for (int id : {kSpActivity, kSpActivityLabel, kSpProcessLabel, kSpProcess}) ShowItem(page, id, true);
    } else if (kind == 7) {
        ShowItem(page, kSpRoleGrid, true);
        ShowItem(page, kSpInsertRow, true);
        ShowItem(page, kSpDeleteRow, true);
        if (containers) ShowItem(page, kSpContainerGrid, true);
    } else if (kind >= 10 && kind <= 13) {
        ShowItem(page, kSpObject, true);
        // Refilling drops the selection, so the stored key has to be selected again afterwards, as
        // ShowStaff does for kinds 10 to 13.
        FillObjectCombo(page, kind);
    }
    // Without a repository of its own there is no roles sheet; a later kind change keeps it hidden.
    if (NoRepositorySetting()) ShowItem(page, kSpRoleButton, false);
}

// The staff list into the rows: input container records to grid 9002, the others to grid 9003.
void LoadRowsFromList() {
    // Splits the one list into the two row sets by whether a record names a data field. Records
    // for role 5, field 9 and role 6 become role rows 5 and 6 and container row 9. The rows are
    // cleared first, so a missing list leaves both grids empty.
    auto& s = Staff();
    std::memset(s.roleRows, 0, sizeof s.roleRows);
    std::memset(s.containerRows, 0, sizeof s.containerRows);
    HGLOBAL list = StaffAssignmentList();
    auto* entries = list ? static_cast<uint8_t*>(GlobalLock(list)) : nullptr;
    if (!entries) return;
    int32_t roles = 0, containers = 0;
    for (int32_t i = 0; i < StaffAssignmentCount(); ++i) {
        const uint8_t* r = entries + i * kStaffRecordBytes;
        const bool container = bytes::load_i32(r, kSrField) != 0;
        // A reference to the counter of the matching grid, so the increment below advances that
        // one and leaves the other alone.
        int32_t& n = container ? containers : roles;
        // A full grid skips the record and does not end the loop, because later records may still
        // belong to the other grid.
        if (n >= kStaffRows) continue;
        uint8_t* row = (container ? s.containerRows : s.roleRows) + n++ * kStaffRowBytes;
        bytes::store_i32(row, 0, bytes::load_i32(r, 0));
        bytes::store_i32(row, kRwEmployee, bytes::load_i32(r, kSrEmployee));
        bytes::store_i32(row, kRwRole, bytes::load_i32(r, kSrRole));
        row[kRwMembership] = r[kSrMembership];
        bytes::store_i32(row, kRwField, bytes::load_i32(r, kSrField));
        row[kRwFieldKind] = r[kSrFieldKind];
    }
    GlobalUnlock(list);
}

// ---- The grids ----

std::string RecordName(int32_t table, int32_t key, size_t at) {
    std::vector<std::vector<uint8_t>> found;
    // Gives an empty text for key 0, a failed search or a record too short to hold the whole
    // 35-byte name at `at`.
    if (key == 0 || !FindRecordsLocked(table, 0, key, found) || found.empty() || found[0].size() < at + 35) return "";
    return StoredText(found[0].data(), at, 35);
}

// While the page is open the kind comes from the combo, so the cells follow a choice that is not
// yet validated. Without a page it comes from the working element.
int32_t GridKind() { return Staff().page ? ChosenKind(Staff().page) : Element()[kElStaffKind]; }
uint8_t* PeopleRow(int32_t n) { return Staff().roleRows + n * kStaffRowBytes; }
uint8_t* ContainerRow(int32_t n) { return Staff().containerRows + n * kStaffRowBytes; }

std::string PeopleCellText(int32_t row, int32_t column) {
    const uint8_t* r = PeopleRow(row);
    const int32_t role = bytes::load_i32(r, kRwRole), employee = bytes::load_i32(r, kRwEmployee);
    const int32_t kind = GridKind();
    // The Member text appears only beside a role, so an empty row does not show the text for
    // membership 0.
    if (column == 1) return role != 0 ? MainString(r[kRwMembership] == 1 ? 1051 : 1050) : "";
    // A cell shows a key only under the kind it belongs to. After a switch from kind 0 to kind 7
    // the role rows look blank although their role keys are still in the rows.
    if (kind == 7 && employee != 0) return RecordName(26, employee, 52);
    if (kind == 0 && role != 0) {
        char name[256] = {};
        int32_t attachment = 0;
        GetResourceNameAndKind(role, name, &attachment);
        return TrimmedText(name);
    }
    return "";
}

std::string ContainerCellText(int32_t row, int32_t) { return RecordName(58, bytes::load_i32(ContainerRow(row), kRwField), 4); }

// Storing a role clears the employee and the other way round, so a picked row names one or the
// other. Picking the blank entry stores 0 in both and thereby empties the row.
void PickPerson(int32_t row, int32_t column, int32_t key) {
    uint8_t* r = PeopleRow(row);
    if (column == 1) {
        r[kRwMembership] = key == 1 ? 1 : 0;
    } else if (GridKind() == 7) {
        bytes::store_i32(r, kRwEmployee, key);
        bytes::store_i32(r, kRwRole, 0);
    } else {
        bytes::store_i32(r, kRwRole, key);
        bytes::store_i32(r, kRwEmployee, 0);
    }
    RepaintPageGrid(Staff().people);
}

void PickContainer(int32_t row, int32_t, int32_t key) {
    uint8_t* r = ContainerRow(row);
    bytes::store_i32(r, kRwField, key);
    r[kRwFieldKind] = GridKind() != 0 ? 1 : 0;
    RepaintPageGrid(Staff().containers);
}

// Column 0 of grid 9003 names roles (kind 0) or employees, with the Member column for kind 0 in
// editing mode 1; grid 9002 offers the data fields.
void BuildStaffGrids(HWND page, bool keepCell) {
    // Rebuilds lists and columns from the tables and the kind in the combo. It runs at start,
    // after a change of kind and on each Refresh; PrepareStaffGrids must have set the controls,
    // rows and callbacks before.
    auto& s = Staff();
    const int32_t kind = ChosenKind(page);
    // The leading blank entry has key 0, which is how the user empties a row.
    std::vector<PageGridEntry> people{{0, ""}};
    if (kind == 0) {
        WalkTableInIndexOrder(3, 0, [&](const uint8_t* r) {
            if (r[40] == 2) people.push_back({bytes::load_i32(r, 0), StoredText(r, 4, 35)});
        });
    } else {
        WalkTableInIndexOrder(26, 0, [&](const uint8_t* r) { people.push_back({bytes::load_i32(r, 0), StoredText(r, 52, 35)}); });
    }
    SetPageGridList(s.people, 0, std::move(people));
    // These keys are the membership values stored in the row, and the texts match those
    // PeopleCellText shows for them.
    SetPageGridList(s.people, 1, {{0, MainString(1050)}, {1, MainString(1051)}});
    const PageGridColumn peopleColumns[] = {{kind == 7 ? "Employee" : "Role", 36, 36, true, true, 0}, {"Member", 18, 18, true, false, 8}};
    // Both columns are described, but the count passes the second one on only for kind 0 in mode
    // 1.
    DefinePageGridColumns(s.people, peopleColumns, kind == 0 && Mode() == 1 ? 2 : 1);
    BindPageGrid(s.people, page, keepCell);
    std::vector<PageGridEntry> fields{{0, ""}};
    WalkTableInIndexOrder(58, 0, [&](const uint8_t* r) {
        if (r[121] == 0) fields.push_back({bytes::load_i32(r, 0), StoredText(r, 4, 35)});
    });
    SetPageGridList(s.containers, 0, std::move(fields));
    const PageGridColumn containerColumns[] = {{"Input container", 36, 36, true, true, 0}};
    DefinePageGridColumns(s.containers, containerColumns, 1);
    BindPageGrid(s.containers, page, keepCell);
}

// Ties the grids to the page, the row arrays and the callbacks. The page handle is stored first
// because the cell callbacks reach GridKind, which reads the combo through it.
void PrepareStaffGrids(HWND page) {
    auto& s = Staff();
    s.page = page;
    PageGrid& p = s.people;
    p.control = kSpRoleGrid;
    p.rowCount = kStaffRows;
    p.rowBytes = kStaffRowBytes;
    p.rows = s.roleRows;
    p.text = PeopleCellText;
    p.pick = PickPerson;
    PageGrid& c = s.containers;
    c.control = kSpContainerGrid;
    c.rowCount = kStaffRows;
    c.rowBytes = kStaffRowBytes;
    c.rows = s.containerRows;
    c.text = ContainerCellText;
    c.pick = PickContainer;
    BuildStaffGrids(page, false);
}

// Fills the combos and rows and sets the kind; the other stored values are selected later by
// ShowStaff, when the page is activated. The order matters: the kind must be chosen before the
// controls are arranged and before the grid columns are built.
void InitPage(HWND page) {
    auto& s = Staff();
    // Held for as long as the page lives and released under PageClosing.
    s.employeeLock = LockRepoTable(26, 0);
    // Mode 1 offers kinds 0 to 8 with texts 1030 to 1037 and then 1044 for kind 8. Other modes
    // offer kinds 0 to 13 with texts 1030 to 1043.
    const int32_t kinds = Mode() == 1 ? 9 : 14;
    for (int32_t i = 0; i < kinds; ++i)
        AddKeyed(page, kSpKind, MainString(Mode() == 1 && i == 8 ? 1044 : 1030 + i), i);
    FillProcessCombo(page);
    for (int id : {kSpStartField, kSpEndField, kSpMembersField}) FillDataFields(page, id, 0);
    LoadRowsFromList();
    EnableItem(page, kSpDeleteRow, false);
    const uint8_t kind = Element()[kElStaffKind];
    // A stored kind the combo does not offer, such as 10 in mode 1, leaves it without a selection,
    // and validation then asks for one.
    SendDlgItemMessageA(page, kSpKind, CB_SETCURSEL, kind < kinds ? kind : static_cast<WPARAM>(-1), 0);
    ArrangeForKind(page);
    PrepareStaffGrids(page);
    SendDlgItemMessageA(page, kSpActivity, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SendDlgItemMessageA(page, kSpProcess, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// The data field combos refilled, their selections kept.
void Refresh(HWND page) {
    // The keys and the selection states are both remembered because key 0 alone could mean the
    // blank entry or no selection. A field that has gone from the table in the meantime ends up
    // unselected.
    const int32_t start = SelectedKey(page, kSpStartField), end = SelectedKey(page, kSpEndField),
                  members = SelectedKey(page, kSpMembersField);
    const bool hadStart = HasSelection(page, kSpStartField), hadEnd = HasSelection(page, kSpEndField),
               hadMembers = HasSelection(page, kSpMembersField);
    for (int id : {kSpStartField, kSpEndField, kSpMembersField}) FillDataFields(page, id, 0);
    if (hadStart) SelectKey(page, kSpStartField, start);
    if (hadEnd) SelectKey(page, kSpEndField, end);
    if (hadMembers) SelectKey(page, kSpMembersField, members);
    // Grids are rebuilt only for the page they were prepared for.
    if (Staff().page == page) BuildStaffGrids(page, true);
}

// Writes the working element into the controls at each activation. Refresh comes first, since a
// key can be selected only once its combo has entries.
void ShowStaff(HWND page) {
    const uint8_t* e = Element();
    Refresh(page);
    if (e[kElMembersFromField] == 1) {
        SetCheck(page, kSpMembersFromField, true);
        SelectKey(page, kSpMembersField, bytes::load_i32(e, kElMembersField));
    } else {
        std::vector<std::vector<uint8_t>> unit;
        const int32_t key = bytes::load_i32(e, kElUnit);
        SetItemText(page, kSpUnitText, key != 0 && FindRecordsLocked(2, 0, key, unit) && !unit.empty() ? StoredText(unit[0].data(), 4, 35) : "");
        SetCheck(page, kSpMembersFromField, false);
    }
    SetCheck(page, kSpReportingManagers, e[kElOrgOption] == 2);
    SetCheck(page, kSpChildOrg, e[kElOrgOption] == 1);
    // Any option other than 1 and 2 shows as members only, so one of the three radio buttons is
    // always set.
    SetCheck(page, kSpMembersOnly, e[kElOrgOption] != 1 && e[kElOrgOption] != 2);
    SetCheck(page, kSpStartFromField, e[kElStartFromField] == 1);
    // Only the side in use is filled: the data field when the flag is 1, otherwise the typed
    // level.
    if (e[kElStartFromField] == 1) SelectKey(page, kSpStartField, bytes::load_i32(e, kElStartField));
    else SetItemText(page, kSpLevelStart, std::to_string(bytes::load_i32(e, kElLevelStart)));
    SetCheck(page, kSpEndFromField, e[kElEndFromField] == 1);
    if (e[kElEndFromField] == 1) SelectKey(page, kSpEndField, bytes::load_i32(e, kElEndField));
    else SetItemText(page, kSpLevelEnd, std::to_string(bytes::load_i32(e, kElLevelEnd)));
    const int32_t process = bytes::load_i32(e, kElActivityProcess);
    // Process 0 stands for the current process, which FillProcessCombo puts first when its record
    // can be read. The activity combo is filled after this because its content depends on the
    // selection made here.
    if (process != 0) SelectKey(page, kSpProcess, process);
    else SendDlgItemMessageA(page, kSpProcess, CB_SETCURSEL, 0, 0);
    FillActivityCombo(page, bytes::load_i32(e, kElActivity));
    ApplyEnablingRule(page);
    const int32_t kind = ChosenKind(page);
    if (kind == 10 || kind == 11) SelectKey(page, kSpObject, bytes::load_i32(e, kElRoleOrField));
    if (kind == 12 || kind == 13) SelectKey(page, kSpObject, bytes::load_i32(e, kElUnitOrField));
}

// A level edit or its data field: 0, 20 or 152.
int32_t ReadLevel(HWND page, int fromBox, int combo, int edit, size_t flagAt, size_t fieldAt, size_t valueAt) {
    // With the box checked, only the flag and the field key are written. The level itself then
    // keeps the default set by ValidateStaffPage, 0 for the start and 9 for the end.
    uint8_t* e = Element();
    if (IsChecked(page, fromBox)) {
        if (!HasSelection(page, combo)) return Focused(page, combo, 20);
        e[flagAt] = 1;
        bytes::store_i32(e, fieldAt, SelectedKey(page, combo));
        return 0;
    }
    std::string text = TrimmedText(ItemText(page, edit, 30));
    if (text.empty()) return Focused(page, edit, 152);
    double value = 0;
    // Levels run from 0 to 9; a fraction keeps its whole part.
    if (ParseNumberField(text.data(), &value, 1) != 0 || value < 0 || std::floor(value) > 9) return Focused(page, edit, 152);
    // "3.7" is stored as 3 and "9.5" as 9. "10" and "-0.5" have already been refused, the latter
    // because the sign is tested before rounding.
    bytes::store_i32(e, valueAt, static_cast<int32_t>(std::floor(value)));
    return 0;
}

// The filled rows of a grid on the key at `at`: 117 a key after an empty row, 22 a key twice.
int32_t CheckRows(const uint8_t* rows, size_t at, int32_t* filled) {
    // `n` becomes the index of the first empty row, or kStaffRows when the grid is full. Keys 5,
    // 0, 7 give n = 1, and the 7 in row 2 returns 117. Keys 5, 7, 5 leave no gap, and the second 5
    // returns 22. `filled` is written only on success.
    int32_t n = 0;
    while (n < kStaffRows && bytes::load_i32(rows, n * kStaffRowBytes + at) != 0) ++n;
    std::set<int32_t> seen;
    for (int32_t row = 0; row < kStaffRows; ++row) {
        const int32_t key = bytes::load_i32(rows, row * kStaffRowBytes + at);
        if (key == 0) continue;
        if (row > n) return 117;
        if (!seen.insert(key).second) return 22;
    }
    *filled = n;
    return 0;
}

// The rows into the list, position by position; each position keeps its record and owner key.
int32_t RewriteList(int32_t kind, int32_t roles, int32_t containers) {
    // Role or employee rows come first, then the container rows. Because a position keeps its key,
    // a row can change records: with keys 40 and 41 stored and the first row deleted, the
    // remaining row is written under key 40, and the save deletes record 41.
    auto& s = Staff();
    HGLOBAL list = StaffAssignmentList();
    if (!list) return 1;
    const SIZE_T needed = static_cast<SIZE_T>(roles + containers) * kStaffRecordBytes;
    // The block grows before it is locked, since a pointer taken earlier could go stale. Zeroed
    // new space gives added positions key 0, which the save takes as "add this record". Ten spare
    // records avoid growing again at once.
    if (GlobalSize(list) < needed && !GlobalReAlloc(list, needed + 10 * kStaffRecordBytes, GMEM_MOVEABLE | GMEM_ZEROINIT)) return 1;
    auto* entries = static_cast<uint8_t*>(GlobalLock(list));
    if (!entries) return 1;
    int32_t at = 0;
    const auto next = [&]() {
        uint8_t* r = entries + at++ * kStaffRecordBytes;
        // Clears 14 bytes, offsets 8 to 21, so nothing of the position's former content stays
        // behind when a role position becomes a container position.
        std::memset(r + kSrRole, 0, static_cast<size_t>(kSrFieldKind + 1 - kSrRole));
        return r;
    };
    for (int32_t row = 0; row < roles; ++row) {
        const uint8_t* source = s.roleRows + row * kStaffRowBytes;
        uint8_t* r = next();
        if (kind == 0) {
            bytes::store_i32(r, kSrRole, bytes::load_i32(source, kRwRole));
            r[kSrMembership] = source[kRwMembership];
        } else {
            bytes::store_i32(r, kSrEmployee, bytes::load_i32(source, kRwEmployee));
        }
    }
    for (int32_t row = 0; row < containers; ++row) {
        uint8_t* r = next();
        bytes::store_i32(r, kSrField, bytes::load_i32(s.containerRows + row * kStaffRowBytes, kRwField));
        r[kSrFieldKind] = kind == 0 ? 0 : 1;
    }
    GlobalUnlock(list);
    // Set only once the rows are written. On an earlier failure the count stays at the 0 that
    // ValidateStaffPage gave it.
    StaffAssignmentCount() = at;
    return 0;
}

// The object's name, number and abbreviation are read from the working element at each paint, so
// they follow changes made to it elsewhere.
void PaintStaff(HWND page) {
    static const int32_t kFramed[] = {1012, 1005, 1014, 411};
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    // The range is given by its first and last index, hence size minus one.
    DrawDialogControlFrames(dc, page, kFramed, 0, static_cast<int32_t>(std::size(kFramed)) - 1, 0);
    EndPaint(page, &ps);
    const uint8_t* e = Element();
    SetItemText(page, kSpNameText, StoredText(e, kElName, 235));
    // The number field is two bytes wide and may fill them without a terminator, so its length is
    // bounded at 2.
    SetItemText(page, kSpNumberText, std::string(reinterpret_cast<const char*>(e + kElNumber), strnlen(reinterpret_cast<const char*>(e + kElNumber), 2)));
    SetItemText(page, kSpAbbreviationText, StoredText(e, kElAbbreviation, 8));
}

}  // namespace staff_page_impl

HGLOBAL StaffAssignmentList() { return ObjectDialogBlock(staff_page_impl::kStaffListBlock); }
// Returns a reference because callers also set the count through it.
int32_t& StaffAssignmentCount() { return staff_page_impl::Staff().count; }
// Any number other than 9002 gets the role rows.
uint8_t* StaffGridRows(int32_t grid) {
    return grid == staff_page_impl::kSpContainerGrid ? staff_page_impl::Staff().containerRows : staff_page_impl::Staff().roleRows;
}

int32_t InitStaffPage() {
    auto& s = staff_page_impl::Staff();
    std::memset(s.roleRows, 0, sizeof s.roleRows);
    std::memset(s.containerRows, 0, sizeof s.containerRows);
    return 0;
}

// Copies the stored records of the working element into `list` and returns how many were copied;
// the caller has to put that into the count. 0 can mean no records, but also a missing list, a
// failed search or a failed allocation.
int32_t LoadStaffAssignments(HGLOBAL list) {
    using namespace staff_page_impl;
    std::vector<std::vector<uint8_t>> found;
    if (!list || !FindRecordsLocked(kStaffTable, 1, bytes::load_i32(Element(), kElKey), found)) return 0;
    const SIZE_T needed = static_cast<SIZE_T>(found.size() + 10) * kStaffRecordBytes;
    // Below ten records the size is not looked at, so the caller's block must already have room
    // for nine. Twelve records ask for room for 22.
    if (found.size() >= 10 && GlobalSize(list) < needed && !GlobalReAlloc(list, needed, GMEM_MOVEABLE | GMEM_ZEROINIT)) return 0;
    auto* entries = static_cast<uint8_t*>(GlobalLock(list));
    if (!entries) return 0;
    int32_t count = 0;
    for (const auto& r : found) {
        // Records too short for a full copy are left out without a gap, so the count can be lower
        // than the number found.
        if (r.size() < static_cast<size_t>(kStaffRecordBytes)) continue;
        std::memcpy(entries + count * kStaffRecordBytes, r.data(), kStaffRecordBytes);
        ++count;
    }
    GlobalUnlock(list);
    return count;
}

// Moves the controls into the working element and the list without writing to the repository. It
// returns 0, a catalogue number for the message, or 1111 when a grid edit cannot be ended. The
// element is changed as the checks proceed, so a refused page can leave it partly updated.
int32_t ValidateStaffPage(HWND page) {
    using namespace staff_page_impl;
    uint8_t* e = Element();
    if (!HasSelection(page, kSpKind)) return Focused(page, kSpKind, 20);
    const int32_t kind = ChosenKind(page);
    e[kElStaffKind] = static_cast<uint8_t>(kind);
    // Details of the previous kind are reset first, so they do not linger when the new kind does
    // not use them.
    bytes::store_i32(e, kElActivity, 0);
    bytes::store_i32(e, kElLevelStart, 0);
    bytes::store_i32(e, kElLevelEnd, 9);
    e[kElOrgOption] = 0;
    std::memset(e + kElStartFromField, 0, 10);
    // Only the count drops to 0. The entries and their keys stay in the list, where RewriteList
    // finds them again.
    StaffAssignmentCount() = 0;
    auto& s = Staff();
    if (kind == 0 || kind == 7) {
        if (kind == 0) {
            e[kElOrgOption] = IsChecked(page, kSpChildOrg) ? 1 : IsChecked(page, kSpReportingManagers) ? 2 : 0;
            if (const int32_t code = ReadLevel(page, kSpStartFromField, kSpStartField, kSpLevelStart, kElStartFromField, kElStartField, kElLevelStart))
                return code;
            if (const int32_t code = ReadLevel(page, kSpEndFromField, kSpEndField, kSpLevelEnd, kElEndFromField, kElEndField, kElLevelEnd))
                return code;
            // A level taken from a field has its default here, so the test bites only when both
            // levels are typed. Start 3 with end 2 is refused; start 3 with an end field compares
            // 9 with 3 and passes.
            if (bytes::load_i32(e, kElLevelEnd) < bytes::load_i32(e, kElLevelStart)) return Focused(page, kSpLevelEnd, 152);
            e[kElMembersFromField] = 0;
            bytes::store_i32(e, kElMembersField, 0);
            if (ShownControl(page, kSpMembersFromField) && IsChecked(page, kSpMembersFromField)) {
                if (!HasSelection(page, kSpMembersField)) return Focused(page, kSpMembersField, 20);
                e[kElMembersFromField] = 1;
                bytes::store_i32(e, kElMembersField, SelectedKey(page, kSpMembersField));
            }
        }
        // Ending the edits moves an open cell into the rows, so this must come before CheckRows
        // reads them.
        if (!EndPageGridEdit(s.people) || (Mode() == 6 && !EndPageGridEdit(s.containers))) return 1111;
        int32_t roles = 0, containers = 0;
        // The key column depends on the kind, so a row holding only a role counts as empty under
        // kind 7.
        if (const int32_t code = CheckRows(s.roleRows, kind == 0 ? kRwRole : kRwEmployee, &roles)) return code;
        if (Mode() == 6) {
            if (const int32_t code = CheckRows(s.containerRows, kRwField, &containers)) return code;
        }
        return RewriteList(kind, roles, containers);
    }
    if (kind >= 4 && kind <= 6) {
        if (!HasSelection(page, kSpProcess)) return Focused(page, kSpProcess, 20);
        int32_t process = SelectedKey(page, kSpProcess);
        // The current process is stored under its own key only when its record can be read and its
        // listed byte is 1. Otherwise 0 is stored, which ShowStaff turns back into the first
        // entry.
        if (process == CurrentProcessId()) {
            uint8_t record[kProcessRecordSize] = {};
            if (ReadOpenProcessRecord(process, record) != 0 || record[kPrListed] != 1) process = 0;
        }
        bytes::store_i32(e, kElActivityProcess, process);
        if (!HasSelection(page, kSpActivity)) return Focused(page, kSpActivity, 20);
        bytes::store_i32(e, kElActivity, SelectedKey(page, kSpActivity));
    } else if (kind >= 10 && kind <= 13) {
        if (!HasSelection(page, kSpObject)) return Focused(page, kSpObject, 20);
        bytes::store_i32(e, kind <= 11 ? kElRoleOrField : kElUnitOrField, SelectedKey(page, kSpObject));
    }
    return 0;
}

// Brings table 66 in line with the list in three passes: delete stored records whose key is gone,
// update those still present, add positions without a key. The first failing write stops the later
// ones, and its status is returned.
int32_t StoreStaffAssignments() {
    using namespace staff_page_impl;
    const int32_t element = bytes::load_i32(Element(), kElKey);
    const uint8_t kind = Element()[kElStaffKind];
    const bool listed = kind == 0 || kind == 7;
    HGLOBAL list = StaffAssignmentList();
    auto* entries = list ? static_cast<uint8_t*>(GlobalLock(list)) : nullptr;
    // For kinds other than 0 and 7 the count is 0, so no key is kept and the first pass deletes
    // every complete record of the element.
    const int32_t count = entries && listed ? StaffAssignmentCount() : 0;
    std::set<int32_t> keys;
    for (int32_t i = 0; i < count; ++i) {
        if (const int32_t key = bytes::load_i32(entries, i * kStaffRecordBytes)) keys.insert(key);
    }
    int32_t status = 0;
    std::vector<std::vector<uint8_t>> stored;
    FindRecordsLocked(kStaffTable, 1, element, stored);
    for (const auto& r : stored) {
        if (status != 0 || r.size() < static_cast<size_t>(kStaffRecordBytes) || keys.count(bytes::load_i32(r.data(), 0))) continue;
        // The change entries name the role and employee of the stored record, so they are made
        // from `r` before it is deleted.
        if (const int32_t role = bytes::load_i32(r.data(), kSrRole)) AppendProcessChange(4, role);
        if (const int32_t employee = bytes::load_i32(r.data(), kSrEmployee)) AppendProcessChange(23, employee);
        status = WriteRepoRecordLocked(repo_write::Delete, kStaffTable, r.data());
    }
    if (status == 0 && listed && entries) {
        for (const auto& r : stored) {
            if (status != 0 || r.size() < static_cast<size_t>(kStaffRecordBytes)) continue;
            const int32_t key = bytes::load_i32(r.data(), 0);
            for (int32_t i = 0; i < count; ++i) {
                uint8_t* entry = entries + i * kStaffRecordBytes;
                if (bytes::load_i32(entry, 0) != key) continue;
                bytes::store_i32(entry, kSrOwner, element);
                const int32_t role = bytes::load_i32(r.data(), kSrRole), employee = bytes::load_i32(r.data(), kSrEmployee);
                // An entry is made for the old role or employee only if the update replaces it; an
                // unchanged one gets none.
                if (role != 0 && role != bytes::load_i32(entry, kSrRole)) AppendProcessChange(4, role);
                if (employee != 0 && employee != bytes::load_i32(entry, kSrEmployee)) AppendProcessChange(23, employee);
                status = WriteRepoRecordLocked(repo_write::Update, kStaffTable, entry);
                break;
            }
        }
        int32_t next = 0;
        for (int32_t i = 0; status == 0 && i < count; ++i) {
            uint8_t* entry = entries + i * kStaffRecordBytes;
            if (bytes::load_i32(entry, 0) != 0) continue;
            // The repository is asked for a key once and later additions count on from it: 71,
            // then 72, then 73.
            next = next == 0 ? NextRepoKey(kStaffTable) : next + 1;
            bytes::store_i32(entry, 0, next);
            bytes::store_i32(entry, kSrOwner, element);
            status = WriteRepoRecordLocked(repo_write::Add, kStaffTable, entry);
            // Taking the key back makes a repeated save add this position again. Positions added
            // before it keep their keys and are updated next time.
            if (status != 0) bytes::store_i32(entry, 0, 0);
        }
    }
    // Positions beyond the count hold no key of a deleted record, so that rows reusing them later
    // are added again.
    if (entries) {
        const SIZE_T capacity = GlobalSize(list) / kStaffRecordBytes;
        for (SIZE_T i = static_cast<SIZE_T>(count); i < capacity; ++i) std::memset(entries + i * kStaffRecordBytes, 0, kStaffRecordBytes);
        GlobalUnlock(list);
    }
    if (!listed) StaffAssignmentCount() = 0;
    if (status == 0) {
        // Reads the rows back from the list, so they carry the newly assigned keys. For a kind
        // without a list the count is 0 by now and both grids become empty.
        LoadRowsFromList();
        RepaintPageGrid(Staff().people);
        RepaintPageGrid(Staff().containers);
    }
    return status;
}

// After WM_INITDIALOG the host drives the page by its own messages: activation shows the element,
// validation fills it, saving writes the list, closing releases the grids and the lock. An answer
// of 1 to the host reports failure, 0 success.
INT_PTR StaffDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    using namespace staff_page_impl;
    namespace opm = object_page_message;
    switch (message) {
    case WM_PAINT: PaintStaff(page); return TRUE;
    // Returning 0 from a dialog procedure leaves the control colours to the default handling.
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: return 0;
    case WM_INITDIALOG: InitPage(page); return TRUE;
    case WM_COMMAND:
        // Notification code 0 is BN_CLICKED. The rule runs before the switch because the check
        // boxes have no case of their own and end in the default branch.
        if (HIWORD(wParam) == 0) ApplyEnablingRule(page);
        switch (LOWORD(wParam)) {
        case IDCANCEL:
        case 402:
        case 407: SendMessageA(GetParent(page), WM_COMMAND, wParam, 0); return TRUE;
        // The page's OK button has id 407, so IDOK, which Enter sends when no default button takes
        // it, is free to go to the grid.
        case IDOK:
        case kSpInsertRow:
        case kSpDeleteRow: ForwardToPageGrid(page, Staff().people, LOWORD(wParam)); return TRUE;
        case kSpKind:
            if (HIWORD(wParam) != CBN_SELCHANGE) return FALSE;
            ArrangeForKind(page);
            BuildStaffGrids(page, true);
            return TRUE;
        case kSpProcess:
            if (HIWORD(wParam) != CBN_SELCHANGE) return FALSE;
            // An activity key belongs to one process, so none is carried over when the process
            // changes.
            FillActivityCombo(page, 0);
            SendDlgItemMessageA(page, kSpActivity, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
            return TRUE;
        case kSpFieldsButton:
        case kSpRoleButton:
        case kSpEmployeeButton:
            if (HIWORD(wParam) != BN_CLICKED) return FALSE;
            OpenTaskPageSheet(GetParent(page), LOWORD(wParam) == kSpFieldsButton ? TaskSheet::DataFields : LOWORD(wParam) == kSpRoleButton ? TaskSheet::Roles : TaskSheet::Employees);
            // The sheet may have changed data fields, roles or employees, so the combos and grid
            // lists are read again.
            Refresh(page);
            return TRUE;
        default: return FALSE;
        }
    case opm::PageActivated: ShowStaff(page); return TRUE;
    case opm::PageValidate: {
        const int32_t code = ValidateStaffPage(page);
        // Code 1111 refuses the page without a catalogue message.
        if (code != 0 && code != 1111) ShowCatalogError(GetParent(page), code, 0);
        AnswerPageHost(lParam, code != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageSave: {
        const int32_t status = StoreStaffAssignments();
        if (status != 0) ShowPageWriteFailure(GetParent(page), status);
        else SetViewChangesPending(true);
        AnswerPageHost(lParam, status != 0 ? 1 : 0);
        return TRUE;
    }
    case opm::PageClosing:
        ReleaseRepoTable(Staff().employeeLock, 26, 0);
        Staff().employeeLock = 0;
        ReleasePageGrid(Staff().people);
        ReleasePageGrid(Staff().containers);
        // With the handle at 0, Refresh leaves the grids alone and GridKind goes back to the
        // working element.
        Staff().page = 0;
        AnswerPageHost(lParam, 0);
        return TRUE;
    default: return FALSE;
    }
}

namespace staff_page_impl {

// CBS_SORT must stay out: the kind combo uses the index as the kind, and the process combo needs
// the current process first.
constexpr DWORD kStaffList = CBS_DROPDOWNLIST | WS_VSCROLL;

// Controls for different kinds overlap on purpose: the object combo and the process combo both sit
// at 80, 40, inside the area of the Levels box. ArrangeForKind keeps them apart. WS_GROUP on the
// first radio button and on the check box after them bounds the three organisation options, so
// checking one clears the other two.
const DialogItem kStaffItems[] = {
    {IDC_STATIC, "Static", "Object", 0, 7, 6, 30, 10},
    {kSpNameText, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 40, 4, 170, 12},
    {IDC_STATIC, "Static", "RN", 0, 215, 6, 14, 10},
    {kSpNumberText, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 230, 4, 24, 12},
    {kSpAbbreviationText, "Edit", "", ES_AUTOHSCROLL | ES_READONLY, 260, 4, 60, 12},
    {IDC_STATIC, "Static", "Staff Assignment", 0, 7, 24, 70, 10},
    {kSpKind, "ComboBox", "", kStaffList, 80, 22, 170, 150},
    {kSpObject, "ComboBox", "", kStaffList, 80, 40, 170, 100},
    {kSpProcessLabel, "Static", "Process", 0, 7, 42, 70, 10},
    {kSpProcess, "ComboBox", "", kStaffList, 80, 40, 170, 100},
    {kSpActivityLabel, "Static", "Activity", 0, 7, 58, 70, 10},
    {kSpActivity, "ComboBox", "", kStaffList, 80, 56, 170, 100},
    {132, "Button", "Levels", BS_GROUPBOX, 7, 40, 180, 52},
    {229, "Static", "From", 0, 14, 54, 30, 10},
    {kSpLevelStart, "Edit", "", ES_AUTOHSCROLL, 46, 52, 24, 12},
    {kSpStartFromField, "Button", "Container", BS_AUTOCHECKBOX, 74, 53, 45, 10},
    {kSpStartField, "ComboBox", "", kStaffList, 120, 52, 62, 100},
    {230, "Static", "To", 0, 14, 72, 30, 10},
    {kSpLevelEnd, "Edit", "", ES_AUTOHSCROLL, 46, 70, 24, 12},
    {kSpEndFromField, "Button", "Container", BS_AUTOCHECKBOX, 74, 71, 45, 10},
    {kSpEndField, "ComboBox", "", kStaffList, 120, 70, 62, 100},
    {133, "Button", "Organization", BS_GROUPBOX, 192, 40, 180, 52},
    {kSpMembersOnly, "Button", "Members Only", BS_AUTORADIOBUTTON | WS_GROUP, 198, 52, 100, 10},
    {kSpChildOrg, "Button", "Include Child Org.", BS_AUTORADIOBUTTON, 198, 64, 100, 10},
    {kSpReportingManagers, "Button", "Reporting Managers", BS_AUTORADIOBUTTON, 198, 76, 100, 10},
    {IDC_STATIC, "Static", "Organization", 0, 7, 100, 70, 10},
    {kSpUnitText, "Static", "", 0, 80, 100, 120, 10},
    {kSpMembersFromField, "Button", "Input Container", BS_AUTOCHECKBOX | WS_GROUP, 205, 100, 70, 10},
    {kSpMembersField, "ComboBox", "", kStaffList, 280, 98, 92, 100},
    {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 330, .y = 4, .cx = 20, .cy = 12, .hidden = true},
    {kSpRoleGrid, "FormClass", "", WS_BORDER, 7, 114, 240, 62},
    {kSpContainerGrid, "FormClass", "", WS_BORDER, 252, 114, 120, 62},
    {kSpDeleteRow, "Button", "&Delete", BS_PUSHBUTTON, 7, 180, 52, 14},
    {kSpInsertRow, "Button", "&Insert", BS_PUSHBUTTON, 231, 180, 40, 14},
    {kSpRoleButton, "Button", "&Role", BS_PUSHBUTTON, 63, 180, 52, 14},
    {kSpEmployeeButton, "Button", "&Employee", BS_PUSHBUTTON, 119, 180, 52, 14},
    {kSpFieldsButton, "Button", "&Fields", BS_PUSHBUTTON, 175, 180, 52, 14},
    {407, "Button", "&OK", BS_DEFPUSHBUTTON, 205, 200, 52, 14},
    {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON, 261, 200, 52, 14},
    {402, "Button", "&Apply", BS_PUSHBUTTON, 317, 200, 52, 14},
};

}  // namespace staff_page_impl

void RegisterStaffTemplates(HINSTANCE instance) {
    using namespace staff_page_impl;
    // The four template names share one layout, so a change to the items reaches all of them.
    for (const char* name : {"STAFF", "STAFF_31", "PROCESSTAFF", "PROCESSTAFF_31"})
        RegisterObjectPageTemplate(instance, name, kStaffItems, std::size(kStaffItems));
}
