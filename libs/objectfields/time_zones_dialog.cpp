// The time zones dialog over the list dialog frame. Departures from the frame: no notes and no
// broadcast, no process scan; the difference from Greenwich kept as the text the user typed ("0000"
// when none), and the locations that keep a zone from being deleted.
#include "libs/objectfields/time_zones_dialog.h"

#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_dialog_frame.h"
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

// The dialog adds, changes and deletes the zones of table 29. RunTimeZoneDialog resets one static
// state and opens the dialog, whose procedure passes commands on to the handlers below. They share
// the frame's record buffer: LoadZone fills it from the list, ValidateZone copies the edit fields
// into it and SaveZone writes it, as an addition or an update depending on addFlag. A key of 0 in
// the buffer means that no zone is selected. Closing writes the table out and gives the locks
// back.
constexpr const char* kTimeZoneTemplate = "TIMEZONE";
constexpr int kZoneDifference = 452;

namespace zone_rec {
// The name has the 36 bytes from 4 to 39. The difference has six from 40, which is five characters
// and a terminator, matching the limit set on its edit field.
constexpr size_t kBytes = 65, key = 0, name = 4, difference = 40, differenceBytes = 6;
}

constexpr int32_t kZoneTable = 29;
constexpr int32_t kZoneLocationTable = 30;
constexpr int32_t kZoneKeyIndex = 0, kZoneNameIndex = 1, kLocationZoneIndex = 8;
constexpr int32_t kZoneWriteAdd = 1, kZoneWriteUpdate = 2, kZoneWriteDelete = 3;
constexpr int32_t kZoneNotFound = 23;

constexpr int32_t kZoneNothingSelected = 20;
constexpr int32_t kZoneNameMissing = 75;
constexpr int32_t kZoneNameTooLong = 76;
constexpr int32_t kZoneNameTaken = 77;
constexpr int32_t kZoneBadDifference = 130;
constexpr int32_t kZoneConfirmDelete = 173;
constexpr int32_t kZoneUsedByLocation = 331;

constexpr const char* kNoDifference = "0000";
constexpr int kDifferenceChars = 5;
constexpr double kMostHours = 12;
constexpr int kZoneNameWidth = 35;

// The key index serves the list and the lookup by key, the name index the check for names already
// taken.
const ListTableLock kZoneLocks[] = {{29, 0}, {29, 1}};
constexpr int32_t kZoneFrames[] = {401, 450, 452};

// A dialog template's order is also its tab order, and a label's mnemonic goes to the control
// after it, so each label has to stay directly before its edit field. Cancel has id 2, which is
// IDCANCEL, so Esc arrives as a click on it.
const DialogItem kZoneItems[] = {
    {.id = 286, .kind = "Static", .caption = "Time Zone lis&t", .x = 7, .y = 7, .cx = 120, .cy = 8},
    {.id = 401, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 17, .cx = 120, .cy = 110},
    {.id = IDC_STATIC, .kind = "Static", .caption = "&Name", .x = 135, .y = 9, .cx = 60, .cy = 8},
    {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 198, .y = 7, .cx = 137, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "&GMT Difference", .x = 135, .y = 25, .cx = 60, .cy = 8},
    {.id = 452, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 198, .y = 23, .cx = 40, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "hours", .x = 242, .y = 25, .cx = 40, .cy = 8},
    {.id = 402, .kind = "Button", .caption = "Ne&xt", .style = BS_PUSHBUTTON, .x = 135, .y = 95, .cx = 62, .cy = 14},
    {.id = 1, .kind = "Button", .caption = "&New", .style = BS_PUSHBUTTON, .x = 204, .y = 95, .cx = 62, .cy = 14},
    {.id = 404, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON, .x = 273, .y = 95, .cx = 62, .cy = 14},
    {.id = 407, .kind = "Button", .caption = "&OK", .style = BS_PUSHBUTTON, .x = 204, .y = 113, .cx = 62, .cy = 14},
    {.id = 2, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 273, .y = 113, .cx = 62, .cy = 14},
};

struct TimeZoneDialogState {
    ListDialogFrame frame;
};

// There is one state for the whole process, so the dialog cannot be open twice at the same time.
TimeZoneDialogState& TimeZones() {
    static TimeZoneDialogState state;
    return state;
}

uint8_t* ZoneBytes() { return TimeZones().frame.record.data(); }

void FillZoneList() {
    TimeZoneDialogState& s = TimeZones();
    // The fill takes its own lock on the key index around the walk.
    const int32_t code = LibraryHost().RequestLockRepoTable(kZoneTable, kZoneKeyIndex);
    FillListDialog(s.frame, kZoneKeyIndex, zone_rec::kBytes, zone_rec::name, kListNameBytes, nullptr);
    // A code of -1 means the lock was not obtained, and there is nothing to release.
    if (code != -1) LibraryHost().RequestReleaseRepoTable(code, kZoneTable, kZoneKeyIndex);
}

// F6.
void ClearZone(HWND dialog) {
    SetDlgItemTextA(dialog, list_ctl::kName, "");
    SetDlgItemTextA(dialog, kZoneDifference, "");
    // This also sets the key to 0, so a delete after New reports that nothing is selected.
    std::fill(TimeZones().frame.record.begin(), TimeZones().frame.record.end(), uint8_t{0});
    SetFocus(GetDlgItem(dialog, list_ctl::kName));
}

BOOL OpenTimeZones(HWND dialog) {
    TimeZoneDialogState& s = TimeZones();
    // The frame's helpers get the frame and no window, so the handle must be in place before the
    // first of them is called.
    s.frame.dialog = dialog;
    SetListChanged(0);
    s.frame.locks.assign(std::begin(kZoneLocks), std::end(kZoneLocks));
    // A list whose table cannot be held would save into a table nobody writes back: it ends here.
    if (int32_t failure = AcquireListDialog(s.frame, true)) {
        LibraryHost().RequestShowCatalogError(dialog, 0, failure);
        EndDialog(dialog, 1);
        return TRUE;
    }
    SendDlgItemMessageA(dialog, kZoneDifference, EM_LIMITTEXT, kDifferenceChars, 0);
    ClearZone(dialog);
    FillZoneList();
    ReadListObjectName(s.frame, false);
    // No zone is selected at the start, so the dialog opens ready to add one.
    EnterListAddMode(s.frame);
    return TRUE;
}

void LoadZone(HWND dialog) {
    // Without a selected record the edit fields keep their text. Otherwise the buffer holds the
    // chosen zone, and its key marks later saves as updates of it.
    if (!SelectListRecord(TimeZones().frame, kZoneKeyIndex)) return;
    const uint8_t* r = ZoneBytes();
    SetDlgItemTextA(dialog, list_ctl::kName, bytes::load_text(r, zone_rec::name, kListNameBytes).c_str());
    SetDlgItemTextA(dialog, kZoneDifference, bytes::load_text(r, zone_rec::difference, zone_rec::differenceBytes).c_str());
}

// Answers 0 or the catalogue number of the message, with *focus set to the field to go back to.
// The fields are copied into the record as they pass, so a refused difference still leaves the new
// name in the buffer.
int32_t ValidateZone(HWND dialog, int* focus) {
    TimeZoneDialogState& s = TimeZones();
    uint8_t* r = ZoneBytes();
    *focus = list_ctl::kName;
    if (s.frame.addFlag == 0 && s.frame.recordKey() == 0) return kZoneNothingSelected;
    char padded[kListNameBytes] = {};
    // Any failure other than a name that is too long is reported as a missing name.
    if (int32_t error = ReadListName(dialog, kZoneNameTooLong, padded))
        return error == kZoneNameTooLong ? error : kZoneNameMissing;
    bytes::store_padded(r, zone_rec::name, kListNameBytes, std::string(padded, kZoneNameWidth));
    // The record's own key goes along, so that a zone keeping its name can be told from another
    // zone with the same name.
    if (IsListNameTaken(kZoneTable, kZoneNameIndex, padded, s.frame.recordKey())) return kZoneNameTaken;

    // The default goes in first, so an empty field can return at once with "0000" stored.
    bytes::store_text(r, zone_rec::difference, zone_rec::differenceBytes, kNoDifference);
    char typed[kDifferenceChars + 1] = {};
    GetDlgItemTextA(dialog, kZoneDifference, typed, sizeof typed);
    if (typed[0] == 0) return 0;
    const std::string text = TrimmedText(typed);
    // The trimmed text goes back into the field, so the user sees what will be stored.
    SetDlgItemTextA(dialog, kZoneDifference, text.c_str());
    *focus = kZoneDifference;
    double hours = 0;
    if (LibraryHost().RequestParseCurrencyAmount(text.c_str(), &hours, 1, 1) != 0) return kZoneBadDifference;
    // Only whole hours are compared, in either direction: 12.75 is cut to 12 and passes, while 13
    // and -13 are refused.
    if (std::fabs(std::trunc(hours)) > kMostHours) return kZoneBadDifference;
    // The text is stored, not the parsed number, so "5.50" keeps its last zero.
    bytes::store_text(r, zone_rec::difference, zone_rec::differenceBytes, text);
    return 0;
}

// An update keeps the key already in the buffer. An addition takes the next free key just before
// it is written, so a refused entry uses up none.
int32_t SaveZone() {
    TimeZoneDialogState& s = TimeZones();
    uint8_t* r = ZoneBytes();
    if (s.frame.addFlag == 0) return LibraryHost().RequestWriteRepoRecord(kZoneWriteUpdate, kZoneTable, r);
    bytes::store_i32(r, zone_rec::key, LibraryHost().RequestNextRepoKey(kZoneTable));
    return LibraryHost().RequestWriteRepoRecord(kZoneWriteAdd, kZoneTable, r);
}

bool ValidateAndSaveZone(HWND dialog) {
    // The lambda is there because SaveZone takes no window. The list is marked as changed only
    // when both the check and the write succeeded.
    if (!CheckAndSaveListRecord(dialog, ValidateZone, [](HWND) { return SaveZone(); })) return false;
    SetListChanged(1);
    return true;
}

void NextZone(HWND dialog) {
    // Taken before the save, so AfterListSave is told the mode in which the save was made.
    const bool update = TimeZones().frame.addFlag == 0;
    if (!ValidateAndSaveZone(dialog)) return;
    AfterListSave(TimeZones().frame, update, FillZoneList);
}

void DeleteZone(HWND dialog) {
    const int32_t key = TimeZones().frame.recordKey();
    if (key == 0) {
        LibraryHost().RequestShowCatalogError(dialog, kZoneNothingSelected, 0);
        return;
    }
    // Answers 1 also when the locations cannot be read: the zone is then kept.
    if (LibraryHost().RequestRepoKeyExists(kZoneLocationTable, key, kLocationZoneIndex) == 1) {
        LibraryHost().RequestShowCatalogError(dialog, kZoneUsedByLocation, 0);
        return;
    }
    if (LibraryHost().RequestAskCatalogOkCancel(dialog, kZoneConfirmDelete, 0) != IDOK) return;
    // The zone is read again by its key, because the buffer may hold typed text that was never
    // saved.
    FoundHostRecords stored = FindHostRecordsByKey(kZoneTable, kZoneKeyIndex, key);
    int32_t status = stored.status;
    // A lookup that succeeds but finds nothing becomes status 23, so record(0) is not touched when
    // there is no record.
    if (status == 0 && stored.count() == 0) status = kZoneNotFound;
    if (status == 0) status = LibraryHost().RequestWriteRepoRecord(kZoneWriteDelete, kZoneTable, stored.record(0));
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return;
    }
    SetListChanged(1);
    AfterListSave(TimeZones().frame, true, FillZoneList);
}

// Cancel and a successful OK both end here. Cancel does not take back zones already saved with
// Next; they are written out with the table.
void CloseTimeZones(HWND dialog) {
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        if (const int32_t status = LibraryHost().RequestWriteRepoTable(kZoneTable); status != 0) {
            LibraryHost().RequestShowCatalogError(dialog, 0, status);
            // When the table cannot be written, the dialog stays open and keeps its locks, so
            // closing can be tried again.
            return;
        }
    }
    // The notice goes out even when no zone was changed.
    LibraryHost().RequestBroadcastChangeNotice('O');
    ReleaseListDialog(TimeZones().frame);
    EndDialog(dialog, 1);
}

BOOL TimeZonesCommand(HWND dialog, int id, int code) {
    TimeZoneDialogState& s = TimeZones();
    // While the frame has no notes, commands are answered as handled and do nothing.
    if (s.frame.notes == 0) return TRUE;
    // Tested before the id, so typing in either edit field refreshes the buttons.
    if (code == EN_CHANGE) {
        UpdateListButtons(s.frame);
        return TRUE;
    }
    switch (id) {
    case list_ctl::kList:
        if (code == LBN_SELCHANGE) LoadZone(dialog);
        return TRUE;
    case list_ctl::kNew:
        ClearZone(dialog);
        EnterListAddMode(s.frame);
        return TRUE;
    case list_ctl::kNext: NextZone(dialog); return TRUE;
    case list_ctl::kOk:
        // OK saves first and then closes by sending the dialog its own Cancel command. A refused
        // entry leaves it open.
        if (ValidateAndSaveZone(dialog)) SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kCancel, 0), 0);
        return TRUE;
    case list_ctl::kDelete: DeleteZone(dialog); return TRUE;
    case list_ctl::kCancel: CloseTimeZones(dialog); return TRUE;
    default: return FALSE;
    }
}

INT_PTR TimeZonesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OpenTimeZones(dialog);
    case WM_PAINT:
        PaintListDialog(dialog, kZoneFrames, static_cast<int32_t>(std::size(kZoneFrames)));
        return TRUE;
    // For the colour messages a dialog procedure returns the brush itself rather than TRUE, so the
    // helper's result is passed on unchanged.
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(dialog, message, wParam);
    case WM_COMMAND: return TimeZonesCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_MENUCHAR: return HandleListMnemonic(dialog, wParam) ? TRUE : FALSE;
    default: return FALSE;
    }
}

}  // namespace

int32_t RunTimeZoneDialog(HWND owner) {
    // Drops the record, locks and mode of an earlier run before anything is set up.
    TimeZones() = TimeZoneDialogState{};
    TimeZoneDialogState& s = TimeZones();
    s.frame.table = kZoneTable;
    // The buffer must have its full 65 bytes before the dialog opens, because ClearZone only
    // overwrites what is there and never resizes it.
    s.frame.record.assign(zone_rec::kBytes, 0);
    DialogTemplate tpl{};
    tpl.caption = "Time Zones";
    tpl.cx = 342;
    tpl.cy = 134;
    tpl.items = kZoneItems;
    tpl.count = std::size(kZoneItems);
    RegisterDialogTemplate(FieldsModule().instance, kTimeZoneTemplate, tpl);
    DialogBoxParamA(FieldsModule().instance, kTimeZoneTemplate, owner, TimeZonesProc, 0);
    // Releases again after the dialog, which covers endings that did not go through
    // CloseTimeZones, such as a failed opening.
    ReleaseListDialog(s.frame);
    return 1;
}
