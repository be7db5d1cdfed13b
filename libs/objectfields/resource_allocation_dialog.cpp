// The resource allocation dialog over the list dialog frame. Departures from the frame: the list shows
// the allocations of the organisation unit chosen at the top, each named by its resource; the record's
// own key is at byte 4 (byte 0 holds the unit); no notes and no process scan.
#include "libs/objectfields/resource_allocation_dialog.h"

#include "libs/objectfields/application_sheet.h"
#include "libs/objectfields/dialog_dispatch.h"
#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/org_unit_sheet.h"
#include "libs/objectfields/resources_dialog.h"
#include "libs/objectfields/roles_sheet.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace {

// Runs one modal dialog that edits which resources an organisation unit holds and in what
// quantity. A single record buffer carries the allocation between the controls and the host:
// choosing a list entry loads it, ValidateAllocation copies the controls into it, and
// SaveAllocation writes it as an add or an update, depending on the frame's add flag. Saves,
// deletions and a change of unit come back through the New command, which empties the form and
// refills the list. The tables must be acquired before anything is filled, and the allocation
// table is written back before its locks are released.
constexpr const char* kAllocationTemplate = "RESORGU";

namespace alloc_rec {
// Byte offsets into the 41-byte record. The kind is a single byte, so the quantity's float starts
// at the odd offset 17 and must go through the bytes helpers instead of a cast pointer. Bytes 21
// to 40 are not touched by name here; they travel with the loaded record when it is written back.
constexpr size_t kBytes = 41, unit = 0, key = 4, resource = 8, cleared = 12, kind = 16, quantity = 17;
}

namespace allocctl {
constexpr int kUnit = 470, kUnitLabel = 400, kResource = 301, kResourceLabel = 300, kType = 241, kAvailable = 222;
constexpr int kUnits = 824, kRoles = 825, kResources = 8251, kApplications = 8252;
}  // namespace allocctl

constexpr int32_t kAllocTable = 4;
constexpr int32_t kAllocResourceTable = 3;
constexpr int32_t kAllocUnitTable = 2;
// The same table is reached by three keys: by unit for the list, by its own key for loading and
// deleting, and by resource for the duplicate test.
constexpr int32_t kAllocUnitIndex = 0, kAllocKeyIndex = 1, kAllocResourceIndex = 2;
constexpr int32_t kAllocWriteAdd = 1, kAllocWriteUpdate = 2, kAllocWriteDelete = 3;
// Stands in as the status when a lookup succeeds but returns no record, so that DeleteAllocation
// has a failure to show.
constexpr int32_t kAllocNotFound = 23;

// These numbers go to the catalog as messages, in the second argument of RequestShowCatalogError.
// Host statuses go in the third argument, so the two ranges must not be mixed.
constexpr int32_t kAllocNothingSelected = 20;
constexpr int32_t kAllocTaken = 4;
constexpr int32_t kAllocTooLong = 62;
constexpr int32_t kAllocTooLarge = 63;
constexpr int32_t kAllocNotWhole = 64;
constexpr int32_t kAllocNoUnit = 70;
constexpr int32_t kAllocConfirmDelete = 173;

constexpr int32_t kAllocUnknownKind = 9;
// Lies outside the range 0 to 9 that ShowAllocatedResource stores, so a record for which no
// resource has been shown yet can be told apart from one of unknown kind.
constexpr uint8_t kAllocNoKind = 255;
constexpr size_t kAllocMostChars = 7;
// A float holds every whole number up to 16777216 exactly, so a quantity within this limit is
// stored without rounding.
constexpr double kAllocMostQuantity = 10000000;
constexpr size_t kAllocObjectNameChars = 20;

// Pairs of table and index: the three indexes of the allocation table used below, and the resource
// table from which the list takes its names.
const ListTableLock kAllocationLocks[] = {{4, 0}, {4, 1}, {4, 2}, {3, 0}};
constexpr int32_t kAllocationFrames[] = {401, 450, 470, 301, 222, 241, 0};

constexpr DWORD kAllocDropList = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL;
// No button is a default button, so Enter in a field arrives as id 1, which is New here, while OK
// has id 407. Esc arrives as id 2, Cancel.
const DialogItem kAllocationItems[] = {
    {.id = 286, .kind = "Static", .caption = "Resource Allocation lis&t", .x = 7, .y = 7, .cx = 120, .cy = 8},
    {.id = 401, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 17, .cx = 120, .cy = 140},
    {.id = 400, .kind = "Static", .caption = "Organization Unit", .x = 135, .y = 9, .cx = 60, .cy = 8},
    {.id = 470, .kind = "ComboBox", .style = kAllocDropList, .x = 198, .y = 7, .cx = 137, .cy = 120},
    {.id = 300, .kind = "Static", .caption = "Resource", .x = 135, .y = 25, .cx = 60, .cy = 8},
    {.id = 301, .kind = "ComboBox", .style = kAllocDropList, .x = 198, .y = 23, .cx = 137, .cy = 120},
    {.id = 241, .kind = "Static", .caption = "", .x = 198, .y = 39, .cx = 137, .cy = 8},
    {.id = 201, .kind = "Static", .caption = "Available", .x = 135, .y = 55, .cx = 60, .cy = 8},
    {.id = 222, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 198, .y = 53, .cx = 60, .cy = 12},
    {.id = 824, .kind = "Button", .caption = "Or&g.Units", .style = BS_PUSHBUTTON, .x = 135, .y = 75, .cx = 96, .cy = 14},
    {.id = 825, .kind = "Button", .caption = "&Roles", .style = BS_PUSHBUTTON, .x = 239, .y = 75, .cx = 96, .cy = 14},
    {.id = 8251, .kind = "Button", .caption = "Re&sources", .style = BS_PUSHBUTTON, .x = 135, .y = 93, .cx = 96, .cy = 14},
    {.id = 8252, .kind = "Button", .caption = "A&pplications", .style = BS_PUSHBUTTON, .x = 239, .y = 93, .cx = 96, .cy = 14},
    {.id = 402, .kind = "Button", .caption = "Ne&xt", .style = BS_PUSHBUTTON, .x = 135, .y = 125, .cx = 62, .cy = 14},
    {.id = 1, .kind = "Button", .caption = "&New", .style = BS_PUSHBUTTON, .x = 204, .y = 125, .cx = 62, .cy = 14},
    {.id = 404, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON, .x = 273, .y = 125, .cx = 62, .cy = 14},
    {.id = 407, .kind = "Button", .caption = "&OK", .style = BS_PUSHBUTTON, .x = 204, .y = 143, .cx = 62, .cy = 14},
    {.id = 2, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 273, .y = 143, .cx = 62, .cy = 14},
};

// Lives for one run of the dialog: RunResOrguDialog replaces it before opening, so nothing of an
// earlier run shows through.
struct AllocationDialogState {
    ListDialogFrame frame;
    int32_t id = 0;
};

// There is one state for the whole process, because the dialog procedure and its helpers reach it
// without a parameter. This relies on one allocation dialog being open at a time.
AllocationDialogState& Allocations() {
    static AllocationDialogState state;
    return state;
}

// Points into the frame's record, so it is valid only once RunResOrguDialog has sized the record,
// and only until the record is assigned again.
uint8_t* AllocationBytes() { return Allocations().frame.record.data(); }
// Zero means that no stored allocation is loaded; ClearAllocation and a failed add both put it
// back to zero.
int32_t AllocationKey() { return bytes::load_i32(AllocationBytes(), alloc_rec::key); }

std::string AllocHostString(int32_t id) {
    char text[64] = {};
    LibraryHost().RequestLoadShortString(id, text);
    return text;
}

// A key of zero or less gives an empty name without asking the host, which SelectAllocComboByName
// then turns into no selection.
std::string AllocItemName(int32_t table, int32_t key) {
    char name[240] = {};
    if (key > 0) LibraryHost().RequestGetRepoItemName(table, key, name, 0);
    return name;
}

bool HasAllocSelection(HWND dialog, int combo) { return SendDlgItemMessageA(dialog, combo, CB_GETCURSEL, 0, 0) >= 0; }

// Zero covers both no selection and a negative key from the host. Callers that must tell a missing
// selection from an entry whose key is zero ask HasAllocSelection first.
int32_t AllocComboKey(HWND dialog, int combo) {
    if (!HasAllocSelection(dialog, combo)) return 0;
    const int32_t key = LibraryHost().RequestGetComboSelKey(dialog, combo);
    return key < 0 ? 0 : key;
}

// The search matches the beginning of an entry, ignoring case; the combos are sorted, so an exact
// name comes before longer names that start with it. Selecting from code raises no CBN_SELCHANGE,
// so the caller has to bring the record in line itself.
void SelectAllocComboByName(HWND dialog, int combo, const std::string& name) {
    if (name.empty()) {
        SendDlgItemMessageA(dialog, combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        return;
    }
    SendDlgItemMessageA(dialog, combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
}

// The allocations of the unit (every allocation when 0), each by its resource's name.
void FillAllocationList(HWND dialog, int32_t unit) {
    HWND list = GetDlgItem(dialog, list_ctl::kList);
    // Hidden while it is filled, so the list does not redraw for each added entry.
    ShowWindow(list, SW_HIDE);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    // The lock is taken on the index that the reading below uses, and the release must name the
    // same one.
    const int32_t field = unit != 0 ? kAllocUnitIndex : kAllocKeyIndex;
    const int32_t code = LibraryHost().RequestLockRepoTable(kAllocTable, field);
    const auto add = [&](const uint8_t* record) {
        const std::string name = AllocItemName(kAllocResourceTable, bytes::load_i32(record, alloc_rec::resource));
        // The list is sorted, so the entry may land anywhere; the key has to be attached at the
        // index returned here, not at a running count. A negative index means the entry was not
        // added.
        const LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        // The whole key: a list of more than 65535 allocations still finds each one.
        if (at >= 0)
            SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at),
                        static_cast<LPARAM>(static_cast<uint32_t>(bytes::load_i32(record, alloc_rec::key))));
    };
    if (unit != 0) {
        const FoundHostRecords found = FindHostRecordsByKey(kAllocTable, kAllocUnitIndex, unit);
        // The size test keeps the field reads inside the record; records shorter than 41 bytes are
        // not listed.
        for (size_t i = 0; found.status == 0 && i < found.count() && found.recordSize >= alloc_rec::kBytes; ++i)
            add(found.record(i));
    } else {
        WalkHostTable(kAllocTable, kAllocKeyIndex, static_cast<int32_t>(alloc_rec::kBytes), add);
    }
    // Released only if the lock was obtained, -1 being the value for no lock.
    if (code != -1) LibraryHost().RequestReleaseRepoTable(code, kAllocTable, field);
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ShowWindow(list, SW_SHOW);
}

// Puts the form and record back to an empty allocation with quantity 1. The unit and the kind byte
// keep their values: the unit chosen at the top goes on applying to the next allocation.
void ClearAllocation(HWND dialog) {
    uint8_t* r = AllocationBytes();
    char text[64] = {};
    const int32_t one = 1;
    LibraryHost().RequestFormatTypedValue(1, &one, text, 0);
    SetDlgItemTextA(dialog, allocctl::kAvailable, text);
    SendDlgItemMessageA(dialog, allocctl::kResource, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetDlgItemTextA(dialog, allocctl::kType, "");
    bytes::store_i32(r, alloc_rec::key, 0);
    bytes::store_i32(r, alloc_rec::resource, 0);
    bytes::store_i32(r, alloc_rec::cleared, 0);
    bytes::store_f32(r, alloc_rec::quantity, 1.0f);
    SetFocus(GetDlgItem(dialog, allocctl::kUnit));
}

// The resource is shown by name with its kind's name and participation.
void ShowAllocatedResource(HWND dialog, int32_t resource) {
    uint8_t* r = AllocationBytes();
    bytes::store_i32(r, alloc_rec::resource, resource);
    SelectAllocComboByName(dialog, allocctl::kResource, AllocItemName(kAllocResourceTable, resource));
    int32_t kind = resource > 0 ? LibraryHost().RequestGetRoleKind(resource) : kAllocUnknownKind;
    // Anything outside 0 to 9 becomes 9, which keeps the string number below within 900 to 909 and
    // the value within the record's one byte.
    if (kind < 0 || kind > kAllocUnknownKind) kind = kAllocUnknownKind;
    r[alloc_rec::kind] = static_cast<uint8_t>(kind);
    // Kind 2 shows strings 902 and 898, kind 5 shows 905 and 899, and no resource shows 909 and
    // 899.
    const std::string text =
        AllocHostString(900 + kind) + " / " + AllocHostString(kind == 2 || kind == 3 ? 898 : 899);
    SetDlgItemTextA(dialog, allocctl::kType, text.c_str());
}

// The record's unit must be set before the list is filled, because the list is filtered by it. The
// refill is also what makes a just saved allocation appear and a deleted one disappear. Unit 0
// lists every allocation.
void NewAllocation(HWND dialog) {
    AllocationDialogState& s = Allocations();
    ClearAllocation(dialog);
    EnterListAddMode(s.frame);
    if (HasAllocSelection(dialog, allocctl::kUnit))
        bytes::store_i32(AllocationBytes(), alloc_rec::unit, AllocComboKey(dialog, allocctl::kUnit));
    FillAllocationList(dialog, bytes::load_i32(AllocationBytes(), alloc_rec::unit));
}

// Emptying the combos drops their selections, so each caller has to select again afterwards:
// OpenAllocations takes the first unit, AllocationsGoTo restores what was chosen.
void FillAllocationCombos(HWND dialog) {
    SendDlgItemMessageA(dialog, allocctl::kUnit, CB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadOrgUnitCombo(dialog, 0, 0, allocctl::kUnit);
    SendDlgItemMessageA(dialog, allocctl::kResource, CB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadRoleComboOrList(dialog, 'A', 0, allocctl::kResource, 0);
}

BOOL OpenAllocations(HWND dialog) {
    AllocationDialogState& s = Allocations();
    s.frame.dialog = dialog;
    SetListChanged(0);
    s.frame.locks.assign(std::begin(kAllocationLocks), std::end(kAllocationLocks));
    // A list whose tables cannot be held would save into tables nobody writes back: it ends here.
    if (int32_t failure = AcquireListDialog(s.frame, true)) {
        LibraryHost().RequestShowCatalogError(dialog, 0, failure);
        EndDialog(dialog, 1);
        return TRUE;
    }
    const std::string resource = AllocHostString(863);
    SetDlgItemTextA(dialog, allocctl::kResourceLabel, resource.c_str());
    // With a host string of "Resource", the object name becomes "Resource Allocation" and the list
    // label "Resource Allocation lis&t". The host's word is cut to 20 characters first.
    s.frame.objectName = TrimmedText(resource.substr(0, kAllocObjectNameChars)) + " Allocation";
    SetDlgItemTextA(dialog, list_ctl::kListLabel, (s.frame.objectName + " lis&t").c_str());
    bytes::store_i32(AllocationBytes(), alloc_rec::unit, 0);
    ClearAllocation(dialog);
    AllocationBytes()[alloc_rec::kind] = kAllocNoKind;
    EnterListAddMode(s.frame);
    FillAllocationCombos(dialog);
    // Selecting from code sends no notification, so the unit is stored and the list filled by hand
    // in the lines that follow.
    SendDlgItemMessageA(dialog, allocctl::kUnit, CB_SETCURSEL, 0, 0);
    const int32_t unit = AllocComboKey(dialog, allocctl::kUnit);
    bytes::store_i32(AllocationBytes(), alloc_rec::unit, unit);
    FillAllocationList(dialog, unit);
    return TRUE;
}

void LoadAllocation(HWND dialog) {
    AllocationDialogState& s = Allocations();
    // On failure the form stays as it was. On success the chosen allocation is in the frame's
    // record, which is why the pointer is taken only afterwards.
    if (!SelectListRecord(s.frame, kAllocKeyIndex)) return;
    const uint8_t* r = AllocationBytes();
    // Emptied first because a quantity of zero writes nothing below; otherwise the previous
    // allocation's number would remain.
    SetDlgItemTextA(dialog, allocctl::kAvailable, "");
    ShowAllocatedResource(dialog, bytes::load_i32(r, alloc_rec::resource));
    // Since this raises no CBN_SELCHANGE, the New command tied to a change of unit does not run
    // and wipe the allocation just loaded.
    SelectAllocComboByName(dialog, allocctl::kUnit, AllocItemName(kAllocUnitTable, bytes::load_i32(r, alloc_rec::unit)));
    const float quantity = bytes::load_f32(r, alloc_rec::quantity);
    if (quantity != 0) {
        char text[64] = {};
        // The cast drops a fraction: a stored 2.5 is shown as 2.
        const int32_t whole = static_cast<int32_t>(quantity);
        LibraryHost().RequestFormatTypedValue(1, &whole, text, 0);
        SetDlgItemTextA(dialog, allocctl::kAvailable, text);
    }
}

// Returns 0 or the number of the message to show, with the control to focus, if one applies. It
// writes unit, resource and quantity into the record as it goes, so after a failure the record may
// already hold part of the new values.
int32_t ValidateAllocation(HWND dialog, int* focus) {
    AllocationDialogState& s = Allocations();
    uint8_t* r = AllocationBytes();
    *focus = 0;
    if (bytes::load_i32(r, alloc_rec::resource) == 0) return kAllocNothingSelected;
    if (!HasAllocSelection(dialog, allocctl::kUnit)) return kAllocNothingSelected;
    const int32_t unit = AllocComboKey(dialog, allocctl::kUnit);
    bytes::store_i32(r, alloc_rec::unit, unit);
    if (unit == 0) return kAllocNoUnit;
    // An update needs a loaded allocation, as its key says which one to overwrite.
    if (s.frame.addFlag == 0 && AllocationKey() == 0) return kAllocNothingSelected;
    if (!HasAllocSelection(dialog, allocctl::kResource)) return kAllocNothingSelected;
    const int32_t resource = AllocComboKey(dialog, allocctl::kResource);
    bytes::store_i32(r, alloc_rec::resource, resource);
    const FoundHostRecords same = FindHostRecordsByKey(kAllocTable, kAllocResourceIndex, resource);
    // A resource may be allocated to a unit only once. If allocation 30 joins unit 5 and resource
    // 12, a new one for the same pair is refused, since its key is still 0, while editing
    // allocation 30 itself passes because the keys are equal.
    for (size_t i = 0; same.status == 0 && i < same.count() && same.recordSize >= alloc_rec::kBytes; ++i) {
        const uint8_t* other = same.record(i);
        if (bytes::load_i32(other, alloc_rec::unit) == unit && bytes::load_i32(other, alloc_rec::resource) == resource &&
            bytes::load_i32(other, alloc_rec::key) != AllocationKey())
            return kAllocTaken;
    }
    *focus = allocctl::kAvailable;
    char typed[72] = {};
    GetDlgItemTextA(dialog, allocctl::kAvailable, typed, sizeof typed);
    const std::string text = TrimmedText(typed);
    // Counted after trimming: "9999999" passes and "10000000" is refused as too long.
    if (text.size() > kAllocMostChars) return kAllocTooLong;
    SetDlgItemTextA(dialog, allocctl::kAvailable, text.c_str());
    double value = 0;
    // A parse failure and a fraction give the same message: 2.5 differs from its truncated 2 and
    // is refused.
    if (LibraryHost().RequestParseCurrencyAmount(text.c_str(), &value, 0, 3) != 0 || value != std::trunc(value))
        return kAllocNotWhole;
    if (value > kAllocMostQuantity) return kAllocTooLarge;
    bytes::store_f32(r, alloc_rec::quantity, static_cast<float>(value));
    *focus = 0;
    return 0;
}

// In add mode the key is drawn just before writing. If the write fails it returns to 0, so the
// record does not pass for a stored one and a second try draws a new key.
int32_t SaveAllocation() {
    uint8_t* r = AllocationBytes();
    if (Allocations().frame.addFlag == 0) return LibraryHost().RequestWriteRepoRecord(kAllocWriteUpdate, kAllocTable, r);
    bytes::store_i32(r, alloc_rec::key, LibraryHost().RequestNextRepoKey(kAllocTable));
    const int32_t status = LibraryHost().RequestWriteRepoRecord(kAllocWriteAdd, kAllocTable, r);
    if (status != 0) bytes::store_i32(r, alloc_rec::key, 0);
    return status;
}

// `labelArgument`: the argument of message 70 (the unit combo's label from Next, 0 from OK).
bool ValidateAndSaveAllocation(HWND dialog, int32_t labelArgument) {
    // The two kinds of failure are shown differently: validation by message number, a failed write
    // by host status. Either one returns false, so Next and OK leave the dialog open with the
    // entries in place. The changed flag is set only after a successful write.
    int focus = 0;
    if (const int32_t error = ValidateAllocation(dialog, &focus); error != 0) {
        LibraryHost().RequestShowCatalogError(dialog, error, error == kAllocNoUnit ? labelArgument : 0);
        if (focus != 0) SetFocus(GetDlgItem(dialog, focus));
        return false;
    }
    if (const int32_t status = SaveAllocation(); status != 0) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return false;
    }
    SetListChanged(1);
    return true;
}

void DeleteAllocation(HWND dialog) {
    const int32_t key = AllocationKey();
    if (key == 0) {
        LibraryHost().RequestShowCatalogError(dialog, kAllocNothingSelected, 0);
        return;
    }
    if (LibraryHost().RequestAskCatalogOkCancel(dialog, kAllocConfirmDelete, 0) != IDOK) return;
    // What goes is the stored allocation: one that cannot be read again stays, and the user is told.
    FoundHostRecords stored = FindHostRecordsByKey(kAllocTable, kAllocKeyIndex, key);
    int32_t status = stored.status;
    if (status == 0 && stored.count() == 0) status = kAllocNotFound;
    // The record just read is passed, not the form's, which may hold unsaved edits. Reaching this
    // line means at least one record was found, so record 0 exists.
    if (status == 0) status = LibraryHost().RequestWriteRepoRecord(kAllocWriteDelete, kAllocTable, stored.record(0));
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return;
    }
    SetListChanged(1);
    // New clears the deleted key from the record and rebuilds the list without the entry.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kNew, 0), 0);
}

// The called sheets may change the very entries the combos offer, so both combos are reloaded
// afterwards. The unit is remembered by its name from before the call, the resource by its key,
// whose name and kind are looked up afresh.
void AllocationsGoTo(HWND dialog, int id) {
    const bool hadUnit = HasAllocSelection(dialog, allocctl::kUnit);
    const std::string unit = hadUnit ? AllocItemName(kAllocUnitTable, AllocComboKey(dialog, allocctl::kUnit)) : "";
    const bool hadResource = HasAllocSelection(dialog, allocctl::kResource);
    const int32_t resource = AllocComboKey(dialog, allocctl::kResource);
    switch (id) {
    case allocctl::kUnits: RunOrgUnitSheet(dialog, 0); break;
    case allocctl::kRoles: RunRolesSheet(dialog, 0); break;
    case allocctl::kResources: RunResNewPlDialog(dialog, 0); break;
    default: RunApplicationSheet(dialog, 0); break;
    }
    FillAllocationCombos(dialog);
    if (hadUnit) SelectAllocComboByName(dialog, allocctl::kUnit, unit);
    if (hadResource) ShowAllocatedResource(dialog, resource);
}

// Both OK and Cancel end here. Cancel discards only what is still in the form: allocations already
// saved with Next, and deletions, are not taken back.
void CloseAllocations(HWND dialog) {
    // The dialog closes also when the table could not be written back: the failure is shown.
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        if (const int32_t status = LibraryHost().RequestWriteRepoTable(kAllocTable); status != 0)
            LibraryHost().RequestShowCatalogError(dialog, 0, status);
    }
    LibraryHost().RequestBroadcastChangeNotice('O');
    // Must follow the write-back above, which needs the table while it is still held.
    ReleaseListDialog(Allocations().frame);
    EndDialog(dialog, 1);
}

BOOL AllocationsCommand(HWND dialog, int id, int code) {
    AllocationDialogState& s = Allocations();
    // While this field is 0 every command is swallowed, so notifications touch neither the buttons
    // nor the record.
    if (s.frame.notes == 0) return TRUE;
    // Code 1 is the selection change of both the list box and the combos. The buttons are updated
    // before the change is handled below.
    if (code == EN_CHANGE || code == 1) UpdateListButtons(s.frame);
    if (code == EN_CHANGE) return TRUE;
    switch (id) {
    case list_ctl::kList:
        if (code == LBN_SELCHANGE) LoadAllocation(dialog);
        return TRUE;
    case allocctl::kResource:
        if (code == CBN_SELCHANGE) ShowAllocatedResource(dialog, AllocComboKey(dialog, allocctl::kResource));
        return TRUE;
    case allocctl::kUnit:
        // Another unit starts a new allocation: unsaved entries are dropped and the list shows
        // that unit's allocations.
        if (code == CBN_SELCHANGE) SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kNew, 0), 0);
        return TRUE;
    case list_ctl::kNew: NewAllocation(dialog); return TRUE;
    case list_ctl::kNext:
        if (ValidateAndSaveAllocation(dialog, allocctl::kUnitLabel))
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kNew, 0), 0);
        return TRUE;
    case list_ctl::kOk:
        // Closing goes through the Cancel command, so the write-back and release are found in one
        // place. A failed save leaves the dialog open.
        if (ValidateAndSaveAllocation(dialog, 0)) SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kCancel, 0), 0);
        return TRUE;
    case list_ctl::kDelete: DeleteAllocation(dialog); return TRUE;
    case allocctl::kUnits: case allocctl::kRoles: case allocctl::kResources: case allocctl::kApplications:
        AllocationsGoTo(dialog, id);
        return TRUE;
    case list_ctl::kCancel: CloseAllocations(dialog); return TRUE;
    default: return FALSE;
    }
}

INT_PTR AllocationsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OpenAllocations(dialog);
    case WM_PAINT:
        PaintListDialog(dialog, kAllocationFrames, static_cast<int32_t>(std::size(kAllocationFrames)));
        return TRUE;
    // For the colour messages a dialog procedure returns the brush itself, so the helper's result
    // is passed on unchanged and not reduced to TRUE or FALSE.
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(dialog, message, wParam);
    case WM_COMMAND: return AllocationsCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_MENUCHAR: return HandleListMnemonic(dialog, wParam) ? TRUE : FALSE;
    default: return FALSE;
    }
}

}  // namespace

int32_t RunResOrguDialog(HWND owner, int32_t id) {
    Allocations() = AllocationDialogState{};
    AllocationDialogState& s = Allocations();
    s.id = id;
    s.frame.table = kAllocTable;
    // Must be sized before the dialog opens, since OpenAllocations writes into the record through
    // raw offsets while it initialises.
    s.frame.record.assign(alloc_rec::kBytes, 0);
    DialogTemplate tpl{};
    tpl.caption = "Resources";
    tpl.cx = 342;
    tpl.cy = 164;
    tpl.items = kAllocationItems;
    tpl.count = std::size(kAllocationItems);
    // The template is built in memory and has to be registered under its name before
    // DialogBoxParamA asks for it.
    RegisterDialogTemplate(FieldsModule().instance, kAllocationTemplate, tpl);
    DialogBoxParamA(FieldsModule().instance, kAllocationTemplate, owner, AllocationsProc,
                    static_cast<LPARAM>(MAKELONG(0, static_cast<WORD>(id))));
    // Covers the early end in OpenAllocations, which does not release the frame itself. After a
    // normal close this is a second release, following the one in CloseAllocations.
    ReleaseListDialog(s.frame);
    return 1;
}
