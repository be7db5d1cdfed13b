// The authorizations dialog over the list dialog frame. Departures from the frame: the list shows the
// authorizations of the phi and activity chosen at the top (every one for "ALL"), each named by its
// unit and role; combo boxes take the place of the name; no notes, no broadcast, no process scan.
#include "libs/objectfields/authorizations_dialog.h"

#include "libs/objectfields/dialog_dispatch.h"
#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/org_unit_sheet.h"
#include "libs/objectfields/phis_dialog.h"
#include "libs/objectfields/roles_sheet.h"
#include "libs/objectfields/task_sheet.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// Lists the authorization records of table 28 and edits one of them at a time in the frame's
// 48-byte record buffer. The phi and activity combos act both as the filter of the list and as
// fields of the record being edited. Choosing a line loads its record into the controls; Next and
// OK check the controls into the buffer and write it with an add or an update, depending on the
// frame's add flag. The handlers share one static state, which must be reset and given its buffer
// before the dialog opens. Closing writes the table back before the frame is released.
constexpr const char* kAuthTemplate = "AUTHDLG";

namespace auth_rec {
// Byte offsets in the record: keys are 32-bit integers, `from` and `to` 32-bit floats. The bytes
// from 32 on have no name here and go back to the host as they stand in the buffer.
constexpr size_t kBytes = 48, key = 0, phi = 4, activity = 8, unit = 12, role = 16, from = 20, to = 24, currency = 28;
}

namespace authctl {
constexpr int kPhi = 285, kActivity = 1013, kUnit = 470, kRole = 301, kFrom = 733, kTo = 222, kCurrency = 631;
constexpr int kGoPhi = 1030, kGoActivity = 610, kGoUnit = 824, kGoRoles = 825, kGoCurrency = 630;
}  // namespace authctl

constexpr int32_t kAuthTable = 28;
// Index 0 finds one record by its own key; index 1 finds the records of a phi, or walks the table
// when given to WalkHostTable.
constexpr int32_t kAuthKeyIndex = 0, kAuthPhiIndex = 1;
constexpr int32_t kAuthPhiTable = 12, kAuthTaskTable = 10, kAuthUnitTable = 2, kAuthRoleTable = 3, kAuthCurrencyTable = 5;
constexpr int32_t kAuthWriteAdd = 1, kAuthWriteUpdate = 2, kAuthWriteDelete = 3;
// The status DeleteAuth reports when the read succeeds but returns no record.
constexpr int32_t kAuthNotFound = 23;

// Catalog message numbers. ValidateAuth returns them, and they go in the second argument of
// RequestShowCatalogError; host statuses go in the third.
constexpr int32_t kAuthNothingSelected = 20;
constexpr int32_t kAuthNotChosen = 30;
constexpr int32_t kAuthTaken = 124;
constexpr int32_t kAuthBadValue = 134;
constexpr int32_t kAuthFromAboveTo = 157;
constexpr int32_t kAuthConfirmDelete = 173;
// The length is counted after trimming; the highest value itself is allowed.
constexpr size_t kAuthMostValueChars = 11;
constexpr double kAuthMostValue = 10000;

const ListTableLock kAuthLocks[] = {{28, 0}, {28, 1}, {6, 1}};
constexpr int32_t kAuthFrames[] = {401, 733, 470, 301, 285, 1013, 631, 222};

// A drop-down list takes no typed text, so the selection alone tells what was chosen and no entry
// text has to be validated.
constexpr DWORD kAuthDropList = CBS_DROPDOWNLIST | WS_VSCROLL;
// The button with id 1 is New and the one with id 407 is OK, so the standard IDOK command means
// New in this dialog.
const DialogItem kAuthItems[] = {
    {.id = 1001, .kind = "Static", .caption = "&Phi", .x = 7, .y = 9, .cx = 50, .cy = 8},
    {.id = 285, .kind = "ComboBox", .style = kAuthDropList | CBS_SORT, .x = 60, .y = 7, .cx = 120, .cy = 120},
    {.id = 1002, .kind = "Static", .caption = "Activity", .x = 190, .y = 9, .cx = 50, .cy = 8},
    {.id = 1013, .kind = "ComboBox", .style = kAuthDropList | CBS_SORT, .x = 243, .y = 7, .cx = 120, .cy = 120},
    {.id = 286, .kind = "Static", .caption = "Authorized Work Participan&ts", .x = 7, .y = 27, .cx = 160, .cy = 8},
    {.id = 401, .kind = "ListBox", .style = LBS_NOTIFY | LBS_USETABSTOPS | WS_VSCROLL | WS_HSCROLL, .x = 7, .y = 37, .cx = 160, .cy = 130},
    {.id = 400, .kind = "Static", .caption = "Org. Unit", .x = 175, .y = 39, .cx = 60, .cy = 8},
    {.id = 470, .kind = "ComboBox", .style = kAuthDropList | CBS_SORT, .x = 243, .y = 37, .cx = 120, .cy = 120},
    {.id = 300, .kind = "Static", .caption = "Role", .x = 175, .y = 55, .cx = 60, .cy = 8},
    {.id = 301, .kind = "ComboBox", .style = kAuthDropList | CBS_SORT, .x = 243, .y = 53, .cx = 120, .cy = 120},
    {.id = 732, .kind = "Static", .caption = "From", .x = 175, .y = 71, .cx = 60, .cy = 8},
    {.id = 733, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 243, .y = 69, .cx = 60, .cy = 12},
    {.id = 221, .kind = "Static", .caption = "To", .x = 175, .y = 87, .cx = 60, .cy = 8},
    {.id = 222, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 243, .y = 85, .cx = 60, .cy = 12},
    {.id = 632, .kind = "Static", .caption = "Currency", .x = 175, .y = 103, .cx = 60, .cy = 8},
    {.id = 631, .kind = "ComboBox", .style = kAuthDropList | CBS_SORT, .x = 243, .y = 101, .cx = 120, .cy = 120},
    {.id = 108, .kind = "Static", .caption = "Go To ", .x = 175, .y = 122, .cx = 40, .cy = 8},
    {.id = 1030, .kind = "Button", .caption = "&Phi", .style = BS_PUSHBUTTON, .x = 175, .y = 132, .cx = 60, .cy = 14},
    {.id = 610, .kind = "Button", .caption = "Activit&y", .style = BS_PUSHBUTTON, .x = 239, .y = 132, .cx = 60, .cy = 14},
    {.id = 824, .kind = "Button", .caption = "Or&g.Unit", .style = BS_PUSHBUTTON, .x = 303, .y = 132, .cx = 60, .cy = 14},
    {.id = 825, .kind = "Button", .caption = "Ro&les", .style = BS_PUSHBUTTON, .x = 175, .y = 150, .cx = 60, .cy = 14},
    {.id = 630, .kind = "Button", .caption = "Cu&rrency", .style = BS_PUSHBUTTON, .x = 239, .y = 150, .cx = 60, .cy = 14},
    {.id = 402, .kind = "Button", .caption = "Ne&xt", .style = BS_PUSHBUTTON, .x = 175, .y = 175, .cx = 60, .cy = 14},
    {.id = 1, .kind = "Button", .caption = "&New", .style = BS_PUSHBUTTON, .x = 239, .y = 175, .cx = 60, .cy = 14},
    {.id = 404, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON, .x = 303, .y = 175, .cx = 60, .cy = 14},
    {.id = 407, .kind = "Button", .caption = "&OK", .style = BS_PUSHBUTTON, .x = 239, .y = 193, .cx = 60, .cy = 14},
    {.id = 2, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 303, .y = 193, .cx = 60, .cy = 14},
};

struct AuthDialogState {
    ListDialogFrame frame;
    int32_t id = 0;
};

// There is one state for the whole module, so a second run of the dialog while one is open would
// wipe the first one's record and frame.
AuthDialogState& Auths() {
    static AuthDialogState state;
    return state;
}

// Points into the frame's vector: do not keep it across a new assignment of the record.
uint8_t* AuthBytes() { return Auths().frame.record.data(); }

// The buffer starts zeroed, so a key of 0 or less gives an empty name without asking the host.
std::string AuthItemName(int32_t table, int32_t key) {
    char name[240] = {};
    if (key > 0) LibraryHost().RequestGetRepoItemName(table, key, name, 0);
    return bytes::load_trimmed(name, 0, sizeof name);
}

// Needed beside AuthComboKey, whose 0 stands both for no choice and for "ALL"; only the list
// position tells them apart.
bool HasAuthSelection(HWND dialog, int combo) { return SendDlgItemMessageA(dialog, combo, CB_GETCURSEL, 0, 0) >= 0; }

// The key of the chosen entry; 0 for none and for the "ALL" entry.
int32_t AuthComboKey(HWND dialog, int combo) {
    const LRESULT at = SendDlgItemMessageA(dialog, combo, CB_GETCURSEL, 0, 0);
    if (at < 0) return 0;
    const LRESULT key = SendDlgItemMessageA(dialog, combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
    // CB_GETITEMDATA answers -1 on an error, which becomes 0 like any other negative value.
    return key < 0 ? 0 : static_cast<int32_t>(key);
}

// Entries are compared without their trailing blanks: the combos show the names as stored.
void SelectAuthComboByName(HWND dialog, int combo, const std::string& name) {
    LRESULT found = -1;
    // An empty name, as for key 0, makes the count 0: the loop is skipped and the combo ends with
    // no selection.
    const LRESULT count = name.empty() ? 0 : SendDlgItemMessageA(dialog, combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count && found < 0; ++i) {
        char text[256] = {};
        SendDlgItemMessageA(dialog, combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        if (bytes::load_trimmed(text, 0, sizeof text) == name) found = i;
    }
    // With no match `found` is still -1, which clears the combo instead of leaving an older choice
    // showing.
    SendDlgItemMessageA(dialog, combo, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
}

// Resetting the combos also drops their selections, those of phi and activity included. Callers
// must set them again: OpenAuths picks the first phi, AuthsGoTo restores the earlier choices.
void FillAuthCombos(HWND dialog) {
    for (int combo : {authctl::kUnit, authctl::kRole, authctl::kActivity, authctl::kPhi, authctl::kCurrency})
        SendDlgItemMessageA(dialog, combo, CB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadOrgUnitCombo(dialog, 0, 0, authctl::kUnit);
    LibraryHost().RequestLoadRoleComboOrList(dialog, 2, 0, authctl::kRole, 0);
    // This loader and the two after it receive no control id from here, unlike the two above.
    LibraryHost().RequestLoadGoToTargetCombo(dialog, 1, 0);
    LibraryHost().RequestLoadTable12Combo(dialog);
    LibraryHost().RequestLoadCurrencyComboPlain(dialog);
}

// Leaves the phi and activity combos alone because they are the filter of the list. The record is
// zeroed whole, key included, so values loaded earlier must be read before this call.
void ClearAuth(HWND dialog) {
    for (int combo : {authctl::kUnit, authctl::kRole, authctl::kCurrency})
        SendDlgItemMessageA(dialog, combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetDlgItemTextA(dialog, authctl::kTo, "");
    SetDlgItemTextA(dialog, authctl::kFrom, "");
    std::fill(Auths().frame.record.begin(), Auths().frame.record.end(), uint8_t{0});
}

// The authorizations of the chosen phi and activity; with "ALL" every one (and no activity chosen).
void FillAuthList(HWND dialog) {
    HWND list = GetDlgItem(dialog, list_ctl::kList);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    // Adds one line, the unit and role names with a tab between them, and keeps the record's key
    // as item data so that the line can be traced back to its record.
    const auto add = [&](const uint8_t* record) {
        const std::string text = AuthItemName(kAuthUnitTable, bytes::load_i32(record, auth_rec::unit)) + "\t" +
                                 AuthItemName(kAuthRoleTable, bytes::load_i32(record, auth_rec::role));
        const LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // LB_ADDSTRING answers a negative value when it fails; there is then no line to hang the
        // key on.
        if (at >= 0)
            SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at),
                        static_cast<LPARAM>(static_cast<uint32_t>(bytes::load_i32(record, auth_rec::key))));
    };
    if (!HasAuthSelection(dialog, authctl::kPhi)) return;
    const int32_t phi = AuthComboKey(dialog, authctl::kPhi);
    // A selection was checked just above, so key 0 can only mean "ALL" here.
    if (phi != 0) {
        // A phi without an activity leaves the list empty rather than showing all activities of
        // the phi.
        if (!HasAuthSelection(dialog, authctl::kActivity)) return;
        const int32_t activity = AuthComboKey(dialog, authctl::kActivity);
        // The index covers the phi only, so the activity is compared record by record. If phi 5
        // has records for activities 7, 7 and 9 and activity 7 is chosen, two lines are added.
        const FoundHostRecords found = FindHostRecordsByKey(kAuthTable, kAuthPhiIndex, phi);
        for (size_t i = 0; found.status == 0 && found.recordSize >= auth_rec::kBytes && i < found.count(); ++i)
            if (bytes::load_i32(found.record(i), auth_rec::activity) == activity) add(found.record(i));
        return;
    }
    // CB_SETCURSEL sends no CBN_SELCHANGE, so clearing the activity does not start another refill.
    SendDlgItemMessageA(dialog, authctl::kActivity, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    WalkHostTable(kAuthTable, kAuthPhiIndex, static_cast<int32_t>(auth_rec::kBytes), add);
}

// Takes no arguments so that it can be handed to AfterListSave as the refill routine.
void RefillAuthList() { FillAuthList(Auths().frame.dialog); }

// The order matters: the tables are held first, the combos are filled before a phi is selected,
// and the list is filled last because it reads that selection.
BOOL OpenAuths(HWND dialog) {
    AuthDialogState& s = Auths();
    s.frame.dialog = dialog;
    SetListChanged(0);
    s.frame.locks.assign(std::begin(kAuthLocks), std::end(kAuthLocks));
    // A list whose tables cannot be held would save into tables nobody writes back: it ends here.
    if (int32_t failure = AcquireListDialog(s.frame, true)) {
        LibraryHost().RequestShowCatalogError(dialog, 0, failure);
        EndDialog(dialog, 1);
        return TRUE;
    }
    // Tab stops are in dialog units: the role name starts at 64, after the unit name.
    const int tabs[] = {64, 128};
    SendDlgItemMessageA(dialog, list_ctl::kList, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(tabs));
    // A list box does not work out its own horizontal extent; without this the scroll bar would
    // not reach long names.
    SendDlgItemMessageA(dialog, list_ctl::kList, LB_SETHORIZONTALEXTENT, 600, 0);
    ClearAuth(dialog);
    FillAuthCombos(dialog);
    SendDlgItemMessageA(dialog, authctl::kPhi, CB_SETCURSEL, 0, 0);
    // With no activity chosen, the list starts empty unless the first phi entry is "ALL", which
    // shows the whole table.
    SendDlgItemMessageA(dialog, authctl::kActivity, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    FillAuthList(dialog);
    ReadListObjectName(s.frame, false);
    // The dialog opens ready for a new record, since no line is selected yet.
    EnterListAddMode(s.frame);
    return TRUE;
}

// Clearing comes first because it zeroes the buffer that SelectListRecord then fills. When no
// record can be selected, the controls stay empty.
void LoadAuth(HWND dialog) {
    AuthDialogState& s = Auths();
    ClearAuth(dialog);
    if (!SelectListRecord(s.frame, kAuthKeyIndex)) return;
    const uint8_t* r = AuthBytes();
    for (const auto& [control, offset] : {std::pair{authctl::kFrom, auth_rec::from}, std::pair{authctl::kTo, auth_rec::to}}) {
        char text[64] = {};
        const float value = bytes::load_f32(r, offset);
        LibraryHost().RequestFormatTypedValue(2, &value, text, 0);
        SetDlgItemTextA(dialog, control, text);
    }
    // Phi and activity are set too, which matters when the list shows "ALL": the combos move to
    // the line's own pair, so an update is checked against that pair. The list itself is not
    // refilled at this point, but the refill after a save uses the new pair and shows only its
    // authorizations.
    const struct {
        int combo;
        int32_t table;
        size_t offset;
    } shown[] = {{authctl::kPhi, kAuthPhiTable, auth_rec::phi},      {authctl::kActivity, kAuthTaskTable, auth_rec::activity},
                 {authctl::kUnit, kAuthUnitTable, auth_rec::unit},   {authctl::kRole, kAuthRoleTable, auth_rec::role},
                 {authctl::kCurrency, kAuthCurrencyTable, auth_rec::currency}};
    for (const auto& one : shown)
        SelectAuthComboByName(dialog, one.combo, AuthItemName(one.table, bytes::load_i32(r, one.offset)));
}

// A From or To value: at most 11 characters, a number, not above 10000.
bool ReadAuthValue(HWND dialog, int control, float* value) {
    // Much larger than the limit, so an overlong entry is seen as too long instead of being cut
    // down to a valid one.
    char typed[72] = {};
    GetDlgItemTextA(dialog, control, typed, sizeof typed);
    const std::string text = TrimmedText(typed);
    if (text.size() > kAuthMostValueChars) return false;
    double parsed = 0;
    if (LibraryHost().RequestParseCurrencyAmount(text.c_str(), &parsed, 0, 2) != 0) return false;
    // For example, 10000 passes and 10000.5 is refused.
    if (parsed > kAuthMostValue) return false;
    *value = static_cast<float>(parsed);
    return true;
}

// Returns 0 or the catalog message of the first failing check, with `focus` naming the control to
// return to (0 leaves the focus alone). Fields are stored in the buffer as they pass, so a refused
// attempt leaves part of them changed there; the next attempt stores them again.
int32_t ValidateAuth(HWND dialog, int* focus) {
    AuthDialogState& s = Auths();
    uint8_t* r = AuthBytes();
    *focus = 0;
    // Neither adding nor holding a stored record: there is nothing to save.
    if (s.frame.addFlag == 0 && s.frame.recordKey() == 0) return kAuthNothingSelected;
    const int32_t phi = AuthComboKey(dialog, authctl::kPhi);
    // "ALL" gives key 0 and is refused, because a record belongs to one phi.
    if (phi == 0 || !HasAuthSelection(dialog, authctl::kActivity)) return kAuthNotChosen;
    bytes::store_i32(r, auth_rec::phi, phi);
    bytes::store_i32(r, auth_rec::activity, AuthComboKey(dialog, authctl::kActivity));
    // The unit is optional: with none chosen its key is stored as 0. The role below must be
    // chosen.
    bytes::store_i32(r, auth_rec::unit, AuthComboKey(dialog, authctl::kUnit));
    if (!HasAuthSelection(dialog, authctl::kRole)) return kAuthNotChosen;
    bytes::store_i32(r, auth_rec::role, AuthComboKey(dialog, authctl::kRole));
    // Looks for another record with the same phi, activity, unit and role. The index already fixes
    // the phi, so only the other three are compared.
    const FoundHostRecords same = FindHostRecordsByKey(kAuthTable, kAuthPhiIndex, phi);
    for (size_t i = 0; same.status == 0 && same.recordSize >= auth_rec::kBytes && i < same.count(); ++i) {
        const uint8_t* other = same.record(i);
        // The record being edited must not count as its own duplicate, or changing only its values
        // would be refused.
        if (bytes::load_i32(other, auth_rec::key) == s.frame.recordKey()) continue;
        const bool match = bytes::load_i32(other, auth_rec::activity) == bytes::load_i32(r, auth_rec::activity) &&
                           bytes::load_i32(other, auth_rec::unit) == bytes::load_i32(r, auth_rec::unit) &&
                           bytes::load_i32(other, auth_rec::role) == bytes::load_i32(r, auth_rec::role);
        // The range is not part of the comparison: a unit and role holding 0 to 500 cannot get a
        // second record for 500 to 1000 in the same activity.
        if (match) return kAuthTaken;
    }
    float from = 0, to = 0;
    *focus = authctl::kFrom;
    // The focus is set before each read, so a failing read returns with it pointing at the bad
    // field.
    if (!ReadAuthValue(dialog, authctl::kFrom, &from)) return kAuthBadValue;
    *focus = authctl::kTo;
    if (!ReadAuthValue(dialog, authctl::kTo, &to)) return kAuthBadValue;
    bytes::store_f32(r, auth_rec::from, from);
    bytes::store_f32(r, auth_rec::to, to);
    *focus = 0;
    // Zero in both fields means no value range, so the currency is neither required nor stored.
    if (from == 0 && to == 0) return 0;
    // Equal limits pass; 500 to 100 is refused, with the focus on To.
    if (from > to) {
        *focus = authctl::kTo;
        return kAuthFromAboveTo;
    }
    // A range has no meaning without its currency, so one must be chosen as soon as either limit
    // is not 0.
    if (!HasAuthSelection(dialog, authctl::kCurrency)) return kAuthNotChosen;
    bytes::store_i32(r, auth_rec::currency, AuthComboKey(dialog, authctl::kCurrency));
    return 0;
}

// Expects a buffer that ValidateAuth has filled. An update keeps the key it was loaded with; an
// add takes the next free key just before the write.
int32_t SaveAuth() {
    uint8_t* r = AuthBytes();
    if (Auths().frame.addFlag == 0) return LibraryHost().RequestWriteRepoRecord(kAuthWriteUpdate, kAuthTable, r);
    bytes::store_i32(r, auth_rec::key, LibraryHost().RequestNextRepoKey(kAuthTable));
    const int32_t status = LibraryHost().RequestWriteRepoRecord(kAuthWriteAdd, kAuthTable, r);
    // A retry adds again.
    if (status != 0) bytes::store_i32(r, auth_rec::key, 0);
    return status;
}

// True only when the record was written, so callers may refill or close on it. Both kinds of
// failure are shown here and need no second message.
bool ValidateAndSaveAuth(HWND dialog) {
    int focus = 0;
    if (const int32_t error = ValidateAuth(dialog, &focus); error != 0) {
        LibraryHost().RequestShowCatalogError(dialog, error, 0);
        if (focus != 0) SetFocus(GetDlgItem(dialog, focus));
        return false;
    }
    if (const int32_t status = SaveAuth(); status != 0) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return false;
    }
    SetListChanged(1);
    return true;
}

// Phi and activity stay chosen, so several participants can be entered for the same pair one after
// another.
void NewAuth(HWND dialog) {
    AuthDialogState& s = Auths();
    ClearAuth(dialog);
    SendDlgItemMessageA(dialog, authctl::kUnit, CB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadOrgUnitCombo(dialog, 0, 0, authctl::kUnit);
    EnterListAddMode(s.frame);
}

// Acts on the record held in the buffer, not on the list's selection, and asks for confirmation
// before touching the table.
void DeleteAuth(HWND dialog) {
    const int32_t key = Auths().frame.recordKey();
    if (key == 0) {
        LibraryHost().RequestShowCatalogError(dialog, kAuthNothingSelected, 0);
        return;
    }
    if (LibraryHost().RequestAskCatalogOkCancel(dialog, kAuthConfirmDelete, 0) != IDOK) return;
    // What goes is the stored record: one that cannot be read again stays, and the user is told.
    FoundHostRecords stored = FindHostRecordsByKey(kAuthTable, kAuthKeyIndex, key);
    int32_t status = stored.status;
    // An empty result with status 0 is turned into a failure, so `record(0)` below is reached only
    // when there is a record.
    if (status == 0 && stored.count() == 0) status = kAuthNotFound;
    if (status == 0) status = LibraryHost().RequestWriteRepoRecord(kAuthWriteDelete, kAuthTable, stored.record(0));
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return;
    }
    SetListChanged(1);
    // Refills the list with the phi and activity still chosen, so the deleted line disappears.
    AfterListSave(Auths().frame, false, RefillAuthList);
}

// After an editor of a referenced object: the combos are filled again and keep what was chosen.
void AuthsGoTo(HWND dialog, int id) {
    // Choices are remembered by name because refilling can shift list positions. An object renamed
    // or deleted in the editor no longer matches, and its combo ends with no selection.
    const struct {
        int combo;
        int32_t table;
    } kept[] = {{authctl::kPhi, kAuthPhiTable},   {authctl::kUnit, kAuthUnitTable},        {authctl::kRole, kAuthRoleTable},
                {authctl::kActivity, kAuthTaskTable}, {authctl::kCurrency, kAuthCurrencyTable}};
    std::string names[std::size(kept)];
    bool chosen[std::size(kept)] = {};
    for (size_t i = 0; i < std::size(kept); ++i) {
        chosen[i] = HasAuthSelection(dialog, kept[i].combo);
        if (!chosen[i]) continue;
        const int32_t key = AuthComboKey(dialog, kept[i].combo);
        // Key 0 has no repository name, as with "ALL", so the text shown in the combo is kept
        // instead.
        if (key != 0) {
            names[i] = AuthItemName(kept[i].table, key);
        } else {
            char text[240] = {};
            const LRESULT at = SendDlgItemMessageA(dialog, kept[i].combo, CB_GETCURSEL, 0, 0);
            SendDlgItemMessageA(dialog, kept[i].combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
            names[i] = bytes::load_trimmed(text, 0, sizeof text);
        }
    }
    switch (id) {
    case authctl::kGoPhi: {
        int32_t result = 0;
        RunPhiPoolDialog(dialog, 0, &result, 0);
        break;
    }
    case authctl::kGoActivity: {
        int32_t result = 0;
        RunTaskSheet(dialog, 0, &result);
        break;
    }
    case authctl::kGoUnit: RunOrgUnitSheet(dialog, 1); break;
    case authctl::kGoRoles: RunRolesSheet(dialog, 1); break;
    // Of the ids AuthsCommand passes on, only the currency button reaches this branch.
    default: LibraryHost().RequestShowCurrencyAddDialog(dialog); break;
    }
    FillAuthCombos(dialog);
    // Combos without an earlier choice are skipped and stay cleared by the refill.
    for (size_t i = 0; i < std::size(kept); ++i)
        if (chosen[i]) SelectAuthComboByName(dialog, kept[i].combo, names[i]);
}

void CloseAuths(HWND dialog) {
    // The dialog closes also when the table could not be written back: the failure is shown.
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        if (const int32_t status = LibraryHost().RequestWriteRepoTable(kAuthTable); status != 0)
            LibraryHost().RequestShowCatalogError(dialog, 0, status);
    }
    // Sent on every close, whether or not anything changed or the write back succeeded.
    LibraryHost().RequestBroadcastChangeNotice('O');
    // Comes after the write back, so that the tables are still held while table 28 is written.
    ReleaseListDialog(Auths().frame);
    EndDialog(dialog, 1);
}

BOOL AuthsCommand(HWND dialog, int id, int code) {
    AuthDialogState& s = Auths();
    // Until the frame has its notes value, commands are swallowed, including those set off by
    // filling the controls.
    if (s.frame.notes == 0) return TRUE;
    // Tested before the id because From and To need the same treatment: an edit may change which
    // buttons are enabled.
    if (code == EN_CHANGE) {
        UpdateListButtons(s.frame);
        return TRUE;
    }
    switch (id) {
    case list_ctl::kList:
        if (code == LBN_SELCHANGE) LoadAuth(dialog);
        return TRUE;
    // A new filter makes the loaded record meaningless, so it is cleared and the dialog returns to
    // adding.
    case authctl::kPhi: case authctl::kActivity:
        if (code != CBN_SELCHANGE) return TRUE;
        ClearAuth(dialog);
        FillAuthList(dialog);
        EnterListAddMode(s.frame);
        UpdateListButtons(s.frame);
        return TRUE;
    case list_ctl::kNew: NewAuth(dialog); return TRUE;
    case list_ctl::kNext:
        // Next saves and stays open; after a failure the controls keep what was typed.
        if (ValidateAndSaveAuth(dialog)) AfterListSave(s.frame, false, RefillAuthList);
        return TRUE;
    case list_ctl::kOk:
        // OK closes through the Cancel command, so that CloseAuths is the only way out once the
        // dialog is open.
        if (ValidateAndSaveAuth(dialog)) SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kCancel, 0), 0);
        return TRUE;
    case list_ctl::kDelete: DeleteAuth(dialog); return TRUE;
    case authctl::kGoPhi: case authctl::kGoActivity: case authctl::kGoUnit: case authctl::kGoRoles:
    case authctl::kGoCurrency:
        AuthsGoTo(dialog, id);
        return TRUE;
    // Cancel drops only what is in the controls. Records already saved with Next remain, and the
    // table is still written back.
    case list_ctl::kCancel: CloseAuths(dialog); return TRUE;
    default: return FALSE;
    }
}

INT_PTR AuthsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OpenAuths(dialog);
    case WM_PAINT:
        PaintListDialog(dialog, kAuthFrames, static_cast<int32_t>(std::size(kAuthFrames)));
        return TRUE;
    // The colour messages expect a brush as the answer, so the frame's result is returned instead
    // of TRUE.
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(dialog, message, wParam);
    case WM_COMMAND: return AuthsCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_MENUCHAR: return HandleListMnemonic(dialog, wParam) ? TRUE : FALSE;
    default: return FALSE;
    }
}

}  // namespace

// The fresh state and the 48-byte buffer must be in place before DialogBoxParamA, because
// WM_INITDIALOG already clears and reads them.
int32_t RunAuthDialog(HWND owner, int32_t id) {
    Auths() = AuthDialogState{};
    AuthDialogState& s = Auths();
    s.id = id;
    s.frame.table = kAuthTable;
    s.frame.record.assign(auth_rec::kBytes, 0);
    DialogTemplate tpl{};
    tpl.caption = "Authorizations";
    tpl.cx = 370;
    tpl.cy = 214;
    tpl.items = kAuthItems;
    tpl.count = std::size(kAuthItems);
    RegisterDialogTemplate(FieldsModule().instance, kAuthTemplate, tpl);
    DialogBoxParamA(FieldsModule().instance, kAuthTemplate, owner, AuthsProc,
                    static_cast<LPARAM>(MAKELONG(0, static_cast<WORD>(id))));
    // Covers the case where opening failed and CloseAuths did not run. After a normal close this
    // is the second release, so ReleaseListDialog has to accept being called twice.
    ReleaseListDialog(s.frame);
    return 1;
}
