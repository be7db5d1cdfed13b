// The locations dialog over the list dialog frame. Departures from the frame: no notes and no
// broadcast, no process scan; the address fields with their own limit boxes, the time zone that
// every location needs, the head location kept without being shown, and the delete checks of the
// units, locations and organisation settings that name a location.
#include "libs/objectfields/locations_dialog.h"

#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/time_zones_dialog.h"
#include "libs/trees/trees.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/records/org_structure_records.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace {

namespace loc = records::location_table;

// Edits location records one at a time in a single byte buffer, `frame.record`, that the whole
// dialog shares. Selecting a list entry loads the buffer and the controls; validation copies the
// controls back into it field by field, and saving hands it to the host as an add or an update.
// The run function must reset the state, size the buffer and register the template before the
// dialog starts, and opening must take the table locks before any list is filled. Saved records go
// into the host's table, which is written back as a whole on closing or before the tree opens.
constexpr const char* kLocationTemplate = "LOCATION";
constexpr const char* kLocLimitCaption = "Zelt Kestrelle Error";

namespace locctl {
// These ids must match the literal ids in kLocationItems, where the controls are created; a
// mismatch would make the text and combo calls miss their control without an error.
constexpr int kAddress = 455;
constexpr int kCity = 456;
constexpr int kState = 457;
constexpr int kZip = 458;
constexpr int kCountry = 459;
constexpr int kTimeZone = 470;
constexpr int kHead = 98;
constexpr int kHeadLabel = 1000;
constexpr int kTimeZoneButton = 522;
constexpr int kTreeButton = 523;
}  // namespace locctl

// Tables and indexes are the host's numbers. The last index constants name the columns searched by
// FindLocationUse: the head location inside table 30 and the location of a unit inside table 2.
constexpr int32_t kLocationTable = 30;
constexpr int32_t kLocTimeZoneTable = 29;
constexpr int32_t kLocOrgUnitTable = 2;
constexpr int32_t kLocKeyIndex = 0;
constexpr int32_t kLocNameIndex = 1;
constexpr int32_t kLocHeadIndex = 9;
constexpr int32_t kLocUnitLocationIndex = 4;
// Byte offset inside the organisation settings block. It is not a multiple of four, so the key
// there is read with bytes::load_i32 and not through an int32_t pointer.
constexpr size_t kLocOrgLocationOffset = 7;
constexpr size_t kLocOrgSettingsBytes = 416;
constexpr int32_t kLocTreeDisabledId = 1;
// First argument of RequestWriteRepoRecord, choosing what the host does with the record passed.
constexpr int32_t kLocWriteAdd = 1;
constexpr int32_t kLocWriteUpdate = 2;
constexpr int32_t kLocWriteDelete = 3;
constexpr int32_t kLocRequestWriteTable = 111;

// Catalogue message numbers. They go into the second argument of RequestShowCatalogError, whereas
// a status returned by a host call goes into the third; the other one is 0.
constexpr int32_t kLocNoRecordShown = 20;
constexpr int32_t kLocNameMissing = 75;
constexpr int32_t kLocNameTooLong = 76;
constexpr int32_t kLocNameTaken = 77;
constexpr int32_t kLocConfirmDelete = 173;
constexpr int32_t kLocationInUse = 330;
constexpr int32_t kLocConfirmWriteBeforeTree = 1191;
constexpr int32_t kLocIsHeadLocation = 1070;
constexpr int32_t kLocNoTimeZone = 1124;
constexpr int32_t kLocZipTooLong = 1128;

// Read length for the text fields. It lies above the limits of 70 and 35 bytes, so text that is
// too long is still seen as too long and not silently cut to fit.
constexpr int kLocAddressReadChars = 100;
constexpr int kLocNameWidth = 35;

// Table and index pairs that AcquireListDialog takes for the life of the dialog: key, name and
// head location of the locations, and the key of the time zones that fill the combo box.
const ListTableLock kLocationLocks[] = {{30, 0}, {30, 1}, {30, 9}, {29, 0}};
constexpr int32_t kLocationFrames[] = {401, 450, 470, 455, 456, 457, 458, 459, 98};

constexpr DWORD kLocEditStyle = ES_AUTOHSCROLL;
// Positions are dialog units within the 342 by 224 template. Each label stands directly before its
// control, because the mnemonic of a static text moves the focus to the control that follows it.
// Ids 1 and 2 equal IDOK and IDCANCEL, so Escape arrives as the Cancel button, while IDOK means
// New here and the OK button has 407.
const DialogItem kLocationItems[] = {
    {.id = 286, .kind = "Static", .caption = "Locations lis&t", .x = 7, .y = 7, .cx = 120, .cy = 8},
    {.id = 401, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 17, .cx = 120, .cy = 200},
    {.id = IDC_STATIC, .kind = "Static", .caption = "&Name", .x = 135, .y = 9, .cx = 60, .cy = 8},
    {.id = 450, .kind = "Edit", .style = kLocEditStyle, .x = 198, .y = 7, .cx = 137, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "&Address", .x = 135, .y = 25, .cx = 60, .cy = 8},
    {.id = 455, .kind = "Edit", .style = ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, .x = 198, .y = 23, .cx = 137, .cy = 30},
    {.id = IDC_STATIC, .kind = "Static", .caption = "&City", .x = 135, .y = 59, .cx = 60, .cy = 8},
    {.id = 456, .kind = "Edit", .style = kLocEditStyle, .x = 198, .y = 57, .cx = 137, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "&State", .x = 135, .y = 75, .cx = 60, .cy = 8},
    {.id = 457, .kind = "Edit", .style = kLocEditStyle, .x = 198, .y = 73, .cx = 137, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "&ZIP Code", .x = 135, .y = 91, .cx = 60, .cy = 8},
    {.id = 458, .kind = "Edit", .style = kLocEditStyle, .x = 198, .y = 89, .cx = 60, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "C&ountry", .x = 135, .y = 107, .cx = 60, .cy = 8},
    {.id = 459, .kind = "Edit", .style = kLocEditStyle, .x = 198, .y = 105, .cx = 137, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "T&ime Zone", .x = 135, .y = 123, .cx = 60, .cy = 8},
    {.id = 470, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 198, .y = 121, .cx = 137, .cy = 120},
    {.id = 1000, .kind = "Static", .caption = "Head Location", .x = 135, .y = 139, .cx = 60, .cy = 8},
    {.id = 98, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 198, .y = 137, .cx = 137, .cy = 120},
    {.id = 522, .kind = "Button", .caption = "Time &Zone", .style = BS_PUSHBUTTON, .x = 135, .y = 160, .cx = 96, .cy = 14},
    {.id = 523, .kind = "Button", .caption = "Locations Tree", .style = BS_PUSHBUTTON, .x = 239, .y = 160, .cx = 96, .cy = 14},
    {.id = 402, .kind = "Button", .caption = "Ne&xt", .style = BS_PUSHBUTTON, .x = 135, .y = 185, .cx = 62, .cy = 14},
    {.id = 1, .kind = "Button", .caption = "&New", .style = BS_PUSHBUTTON, .x = 204, .y = 185, .cx = 62, .cy = 14},
    {.id = 404, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON, .x = 273, .y = 185, .cx = 62, .cy = 14},
    {.id = 407, .kind = "Button", .caption = "&OK", .style = BS_PUSHBUTTON, .x = 204, .y = 203, .cx = 62, .cy = 14},
    {.id = 2, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 273, .y = 203, .cx = 62, .cy = 14},
};

struct LocationDialogState {
    ListDialogFrame frame;
    // The caller's id; 1 disables the tree button.
    int32_t id = 0;
    // Set by a save with Next or a delete, and cleared once the table has been written for the
    // tree. While it is set, RunLocationsTree asks before it goes on.
    bool savedSinceTree = false;
};

// One state for the whole program, since the dialog procedure is a plain function and gets no
// pointer to its data. RunLocationDialog overwrites it at the start, so two locations dialogs
// cannot be open at the same time.
LocationDialogState& Locations() {
    static LocationDialogState state;
    return state;
}

// Points into the vector sized by RunLocationDialog; assigning or resizing `frame.record` makes an
// earlier pointer invalid.
uint8_t* LocationBytes() { return Locations().frame.record.data(); }

std::string LocationItemText(HWND dialog, int id, int chars) {
    std::string text(static_cast<size_t>(chars) + 1, '\0');
    // The buffer has one byte more than `chars` for the terminator. The returned count leaves the
    // terminator out, so the resize drops it together with the unused rest; an empty or failing
    // control gives 0 and thus an empty string.
    const UINT n = GetDlgItemTextA(dialog, id, text.data(), chars + 1);
    text.resize(n);
    return text;
}

void FillLocationList() {
    LocationDialogState& s = Locations();
    // The fill takes its own lock on the key index around the walk.
    const int32_t code = LibraryHost().RequestLockRepoTable(kLocationTable, kLocKeyIndex);
    FillListDialog(s.frame, kLocKeyIndex, loc::size.bytes, loc::name.offset, loc::name.width, nullptr);
    // -1 means that no lock was obtained, so there is none to give back; the list is filled in
    // either case.
    if (code != -1) LibraryHost().RequestReleaseRepoTable(code, kLocationTable, kLocKeyIndex);
}

// Fills a combo box with the names of a table's records in key order, the key as item data.
void FillLocationNamedCombo(HWND dialog, int combo, int32_t table, int32_t minimumSize) {
    HWND box = GetDlgItem(dialog, combo);
    SendMessage(box, CB_RESETCONTENT, 0, 0);
    // The minimum size guards the reads below: the name occupies bytes 4 to 39, so a record needs
    // at least 40 bytes, which is what the time zone call passes. Both tables share this start of
    // a key followed by a name.
    WalkHostTable(table, kLocKeyIndex, minimumSize, [&](const uint8_t* record) {
        const std::string name = bytes::load_text(record, 4, 36);
        const LRESULT at = SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        // CB_ADDSTRING returns the position given to the entry, and a negative value when it could
        // not be added; only an added entry can carry a key.
        if (at >= 0)
            SendMessage(box, CB_SETITEMDATA, static_cast<WPARAM>(at),
                        static_cast<LPARAM>(static_cast<uint32_t>(bytes::load_i32(record, 0))));
    });
    SendMessage(box, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// Filled although the combo box is hidden, because ValidateLocation reads the head location back
// from its selection.
void FillHeadLocationCombo(HWND dialog) {
    const int32_t code = LibraryHost().RequestLockRepoTable(kLocationTable, kLocKeyIndex);
    FillLocationNamedCombo(dialog, locctl::kHead, kLocationTable, static_cast<int32_t>(loc::size.bytes));
    if (code != -1) LibraryHost().RequestReleaseRepoTable(code, kLocationTable, kLocKeyIndex);
}

void FillTimeZoneCombo(HWND dialog) { FillLocationNamedCombo(dialog, locctl::kTimeZone, kLocTimeZoneTable, 40); }

void SelectLocationComboByKey(HWND dialog, int combo, int32_t table, int32_t key) {
    char name[240] = {};
    // The buffer starts zeroed, so a look-up that writes no name leaves it empty and the selection
    // is cleared below, just as for a key of 0.
    if (key > 0) LibraryHost().RequestGetRepoItemName(table, key, name, 0);
    if (key <= 0 || name[0] == 0) {
        SendDlgItemMessageA(dialog, combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        return;
    }
    // The entry is searched by its text from the top of the list, so the combo box must have been
    // filled before a record is shown.
    SendDlgItemMessageA(dialog, combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
}

// F6: with `reset` (open and New) also the time zone and the address fields.
void ClearLocationDetail(HWND dialog, bool reset) {
    SetDlgItemTextA(dialog, list_ctl::kName, "");
    // Zeroing the record also zeroes its key, which is how the delete and the check recognise that
    // no record is shown. It also keeps bytes of the previous location out of the next one added.
    std::fill(Locations().frame.record.begin(), Locations().frame.record.end(), uint8_t{0});
    SendDlgItemMessageA(dialog, locctl::kHead, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    if (reset) {
        SendDlgItemMessageA(dialog, locctl::kTimeZone, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        for (int id : {locctl::kAddress, locctl::kCity, locctl::kState, locctl::kZip, locctl::kCountry})
            SetDlgItemTextA(dialog, id, "");
    }
    SetFocus(GetDlgItem(dialog, list_ctl::kName));
}

BOOL OpenLocations(HWND dialog) {
    LocationDialogState& s = Locations();
    s.frame.dialog = dialog;
    SetListChanged(0);
    // The frame needs the dialog handle and the lock list before AcquireListDialog runs, and the
    // fills below come after it so that they read tables that are held.
    s.frame.locks.assign(std::begin(kLocationLocks), std::end(kLocationLocks));
    // A nonzero result is a host status. The dialog ends while it is still being initialised, and
    // the locks are left to the release in RunLocationDialog.
    if (int32_t failure = AcquireListDialog(s.frame, false)) {
        LibraryHost().RequestShowCatalogError(dialog, 0, failure);
        EndDialog(dialog, 1);
        return TRUE;
    }
    if (s.id == kLocTreeDisabledId) EnableWindow(GetDlgItem(dialog, locctl::kTreeButton), FALSE);
    ClearLocationDetail(dialog, true);
    FillLocationList();
    // The head location is hidden but stays in use: LoadLocation selects it and ValidateLocation
    // stores the selection, so an update keeps the head a record already has.
    ShowWindow(GetDlgItem(dialog, locctl::kHead), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, locctl::kHeadLabel), SW_HIDE);
    FillHeadLocationCombo(dialog);
    FillTimeZoneCombo(dialog);
    ReadListObjectName(s.frame, false);
    EnterListAddMode(s.frame);
    // Comes after ReadListObjectName, which supplies the name; the label of the template is
    // replaced, with "t" kept as the mnemonic.
    SetDlgItemTextA(dialog, list_ctl::kListLabel, (s.frame.objectName + " lis&t").c_str());
    s.savedSinceTree = false;
    return TRUE;
}

void LoadLocation(HWND dialog) {
    LocationDialogState& s = Locations();
    // Without a record to show, the controls and the mode stay as they are.
    if (!SelectListRecord(s.frame, kLocKeyIndex)) return;
    const uint8_t* r = LocationBytes();
    SetDlgItemTextA(dialog, list_ctl::kName, bytes::load_text(r, loc::name.offset, loc::name.width).c_str());
    // Pairs each edit control with its field of the record; the name, time zone and head location
    // need their own handling and stand outside the table.
    const struct {
        int id;
        records::PaddedTextField field;
    } kLocShown[] = {{locctl::kAddress, loc::address}, {locctl::kCity, loc::city}, {locctl::kZip, loc::zip_code},
                  {locctl::kState, loc::state},     {locctl::kCountry, loc::country}};
    for (const auto& shown : kLocShown)
        SetDlgItemTextA(dialog, shown.id, bytes::load_text(r, shown.field.offset, shown.field.width).c_str());
    SelectLocationComboByKey(dialog, locctl::kTimeZone, kLocTimeZoneTable, bytes::load_i32(r, loc::time_zone.offset));
    // A head key of 0 clears the hidden combo box, which the next check turns back into 0.
    SelectLocationComboByKey(dialog, locctl::kHead, kLocationTable, bytes::load_i32(r, loc::head_location.offset));
}

void ShowLocationLimitBox(HWND dialog, const char* text) { MessageBoxA(dialog, text, kLocLimitCaption, MB_OK | MB_ICONERROR); }

// Steps 4 to 8 of the check: one text field, trimmed and padded into the record. 0, or the field's
// own message (ZIP), or 25885 after the field's box.
struct LocationTextField {
    int id;
    records::PaddedTextField field;
    const char* limitBox;  // null: catalogue message `message`
    int32_t message;
};

int32_t ReadLocationText(HWND dialog, const LocationTextField& f, int* focus) {
    const std::string text = TrimmedText(LocationItemText(dialog, f.id, kLocAddressReadChars));
    // One byte of the field is kept free: a width of 36 accepts 35 bytes. The text is measured
    // after trimming, so blanks around it do not count.
    const size_t limit = f.field.width - 1;
    if (text.size() > limit) {
        *focus = f.id;
        if (f.limitBox == nullptr) return f.message;
        ShowLocationLimitBox(dialog, f.limitBox);
        // The box has already told the user, so this code stands for a failure that needs no
        // catalogue message.
        return kAlreadyReported;
    }
    // Reached only by text that fits. Fields checked before a failing one are already in the
    // buffer then; nothing has been written to the table, and the next attempt stores them again.
    bytes::store_padded(LocationBytes(), f.field.offset, f.field.width, text);
    return 0;
}

// Returns 0 or a message number and leaves in `focus` the control at fault. The name is checked
// first, then the text fields in the order of the table below, then the time zone, and the first
// failure ends the check.
int32_t ValidateLocation(HWND dialog, int* focus) {
    LocationDialogState& s = Locations();
    uint8_t* r = LocationBytes();
    *focus = list_ctl::kName;
    // Outside add mode a key of 0 means that no location is selected, so there is nothing to
    // update.
    if (s.frame.addFlag == 0 && s.frame.recordKey() == 0) return kLocNoRecordShown;
    char padded[kListNameBytes] = {};
    // Whatever else ReadListName reports besides an overlong name is treated as a missing name.
    if (int32_t error = ReadListName(dialog, kLocNameTooLong, padded)) return error == kLocNameTooLong ? error : kLocNameMissing;
    // The length is given explicitly so that the blanks padding the name to 35 characters are
    // stored with it.
    bytes::store_padded(r, loc::name.offset, loc::name.width, std::string(padded, kLocNameWidth));
    // The record's own key goes along, so that saving a location under its unchanged name is not
    // taken for a duplicate.
    if (IsListNameTaken(kLocationTable, kLocNameIndex, padded, s.frame.recordKey())) return kLocNameTaken;

    const LocationTextField kLocFields[] = {
        {locctl::kAddress, loc::address, "Address has a limit of 70 bytes.", 0},
        {locctl::kCity, loc::city, "City has a limit of 35 bytes.", 0},
        {locctl::kState, loc::state, "State has a limit of 35 bytes.", 0},
        {locctl::kZip, loc::zip_code, nullptr, kLocZipTooLong},
        {locctl::kCountry, loc::country, "Country  has a limit of 35 bytes.", 0},
    };
    for (const LocationTextField& f : kLocFields)
        if (int32_t error = ReadLocationText(dialog, f, focus)) return error;

    const int32_t zone = LibraryHost().RequestGetComboSelKey(dialog, locctl::kTimeZone);
    // Covers both no selection and an entry without a usable key.
    if (zone <= 0) {
        *focus = locctl::kTimeZone;
        return kLocNoTimeZone;
    }
    bytes::store_i32(r, loc::time_zone.offset, zone);
    const LRESULT head = SendDlgItemMessageA(dialog, locctl::kHead, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives a negative value without a selection; 0 is then stored, meaning no head
    // location.
    const int32_t headKey = head < 0 ? 0
                                     : static_cast<int32_t>(SendDlgItemMessageA(dialog, locctl::kHead, CB_GETITEMDATA,
                                                                                static_cast<WPARAM>(head), 0));
    bytes::store_i32(r, loc::head_location.offset, headKey);
    return 0;
}

int32_t SaveLocation() {
    LocationDialogState& s = Locations();
    uint8_t* r = LocationBytes();
    if (s.frame.addFlag == 0) return LibraryHost().RequestWriteRepoRecord(kLocWriteUpdate, kLocationTable, r);
    // A new key is fetched only after the check has passed, and must be in the record before the
    // record is written.
    bytes::store_i32(r, loc::key.offset, LibraryHost().RequestNextRepoKey(kLocationTable));
    return LibraryHost().RequestWriteRepoRecord(kLocWriteAdd, kLocationTable, r);
}

bool ValidateAndSaveLocation(HWND dialog) {
    // The lambda drops the window argument that SaveLocation does not need. True means that the
    // record was checked and saved; Next and OK both stop on false.
    return CheckAndSaveListRecord(dialog, ValidateLocation, [](HWND) { return SaveLocation(); });
}

void NextLocation(HWND dialog) {
    LocationDialogState& s = Locations();
    // The mode is noted before the save, so that AfterListSave is told what kind of save it was
    // whatever the frame holds by then.
    const bool update = s.frame.addFlag == 0;
    if (!ValidateAndSaveLocation(dialog)) return;
    AfterListSave(s.frame, update, FillLocationList);
    // The saved location may be new or renamed, and it can itself serve as a head location.
    FillHeadLocationCombo(dialog);
    s.savedSinceTree = true;
}

// The first reason the location cannot go, as its message; 0 when it may.
int32_t FindLocationUse(int32_t key) {
    if (LibraryHost().RequestRepoKeyExists(kLocOrgUnitTable, key, kLocUnitLocationIndex) == 1) return kLocationInUse;
    if (LibraryHost().RequestRepoKeyExists(kLocationTable, key, kLocHeadIndex) == 1) return kLocIsHeadLocation;
    uint8_t settings[kLocOrgSettingsBytes] = {};
    // The block starts zeroed and DeleteLocation has already turned away key 0, so settings that
    // were not filled in match no location.
    LibraryHost().RequestReadOrgSettings(settings);
    if (bytes::load_i32(settings, kLocOrgLocationOffset) == key) return kLocationInUse;
    return 0;
}

void DeleteLocation(HWND dialog) {
    LocationDialogState& s = Locations();
    const int32_t key = s.frame.recordKey();
    if (key == 0) {
        LibraryHost().RequestShowCatalogError(dialog, kLocNoRecordShown, 0);
        return;
    }
    // The uses are checked before the question, so the user is not asked to confirm a deletion
    // that would then be refused.
    if (int32_t use = FindLocationUse(key)) {
        LibraryHost().RequestShowCatalogError(dialog, use, 0);
        return;
    }
    if (LibraryHost().RequestAskCatalogOkCancel(dialog, kLocConfirmDelete, 0) != IDOK) return;
    // The stored record is what goes: a location that cannot be read is not deleted.
    FoundHostRecords stored = FindHostRecordsByKey(kLocationTable, kLocKeyIndex, key);
    int32_t status = stored.status;
    // A search that succeeds but finds no record is given a status of its own, so it ends in the
    // error branch and record(0) is not touched.
    if (status == 0 && stored.count() == 0) status = 23;
    if (status == 0) status = LibraryHost().RequestWriteRepoRecord(kLocWriteDelete, kLocationTable, stored.record(0));
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return;
    }
    SetListChanged(1);
    AfterListSave(s.frame, true, FillLocationList);
    s.savedSinceTree = true;
}

void RunTimeZones(HWND dialog) {
    // Refilling the combo box clears its selection, so the chosen key is kept over the call.
    // Selecting by key finds a zone again even if the time zones dialog has renamed it.
    const int32_t before = LibraryHost().RequestGetComboSelKey(dialog, locctl::kTimeZone);
    RunTimeZoneDialog(dialog);
    FillTimeZoneCombo(dialog);
    if (before > 0) SelectLocationComboByKey(dialog, locctl::kTimeZone, kLocTimeZoneTable, before);
}

void RunLocationsTree(HWND dialog) {
    LocationDialogState& s = Locations();
    if (s.savedSinceTree) {
        // Refusing the write also gives up opening the tree.
        if (LibraryHost().RequestAskCatalogOkCancel(dialog, kLocConfirmWriteBeforeTree, 0) != IDOK) return;
        if (int32_t status = LibraryHost().RequestWriteRepoTable(kLocationTable)) {
            LibraryHost().RequestShowCatalogError(dialog, 0, status);
            return;
        }
        // Reached only after a successful write; after a failed one the flag stays set and the
        // next attempt asks again.
        s.savedSinceTree = false;
    }
    CallLocationTree(FieldsModule().instance, dialog, LibraryHost().hostWindow(), 1);
}

// Serves Cancel and, through it, OK. Locations already saved with Next are therefore written back
// on Cancel too, provided the host value is not 0.
void CloseLocations(HWND dialog) {
    LocationDialogState& s = Locations();
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        if (int32_t status = LibraryHost().RequestWriteRepoTable(kLocationTable)) {
            LibraryHost().RequestShowCatalogError(dialog, 0, status);
            // The dialog stays open with its locks held, so closing can be tried again.
            return;
        }
    }
    LibraryHost().RequestBroadcastChangeNotice('O');
    ReleaseListDialog(s.frame);
    EndDialog(dialog, 1);
}

BOOL LocationsCommand(HWND dialog, int id, int code) {
    LocationDialogState& s = Locations();
    // While `notes` is 0 every command is swallowed, Cancel included.
    if (s.frame.notes == 0) return TRUE;
    // Tested before the id, so one branch serves all edit fields. Single-line fields also send
    // EN_CHANGE when the program sets their text, so loading and clearing a record pass through
    // here as well.
    if (code == EN_CHANGE) {
        UpdateListButtons(s.frame);
        return TRUE;
    }
    switch (id) {
    case list_ctl::kList:
        // The list box sends other notifications too, such as focus changes, and these must not
        // reload the record over what has been typed.
        if (code == LBN_SELCHANGE) LoadLocation(dialog);
        return TRUE;
    case list_ctl::kNew:
        ClearLocationDetail(dialog, true);
        EnterListAddMode(s.frame);
        return TRUE;
    case list_ctl::kNext: NextLocation(dialog); return TRUE;
    case list_ctl::kOk:
        if (!ValidateAndSaveLocation(dialog)) return TRUE;
        SetListChanged(1);
        // Closing goes through the Cancel command, so there is one way out with its write-back and
        // release. SendMessage returns after CloseLocations has run.
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kCancel, 0), 0);
        return TRUE;
    case list_ctl::kDelete: DeleteLocation(dialog); return TRUE;
    case locctl::kTimeZoneButton: RunTimeZones(dialog); return TRUE;
    case locctl::kTreeButton: RunLocationsTree(dialog); return TRUE;
    case list_ctl::kCancel: CloseLocations(dialog); return TRUE;
    default: return FALSE;
    }
}

INT_PTR LocationsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OpenLocations(dialog);
    case WM_PAINT:
        PaintListDialog(dialog, kLocationFrames, static_cast<int32_t>(std::size(kLocationFrames)));
        return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        // For the colour messages the return value of a dialog procedure is itself the brush, so
        // the result is passed on unchanged and not turned into TRUE.
        return ListDialogColor(dialog, message, wParam);
    case WM_COMMAND: return LocationsCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    default: return FALSE;
    }
}

}  // namespace

int32_t RunLocationDialog(HWND owner, int32_t id) {
    // Clears what an earlier run left behind, such as its record, mode and savedSinceTree.
    Locations() = LocationDialogState{};
    LocationDialogState& s = Locations();
    s.id = id;
    s.frame.table = kLocationTable;
    // Must precede the dialog: opening clears the record and every field access relies on its full
    // length.
    s.frame.record.assign(loc::size.bytes, 0);
    DialogTemplate tpl{};
    tpl.caption = "Locations";
    tpl.cx = 342;
    tpl.cy = 224;
    tpl.items = kLocationItems;
    tpl.count = std::size(kLocationItems);
    // The template is found by instance and name, so it has to be registered before
    // DialogBoxParamA asks for it.
    RegisterDialogTemplate(FieldsModule().instance, kLocationTemplate, tpl);
    DialogBoxParamA(FieldsModule().instance, kLocationTemplate, owner, LocationsProc, 0);
    // Also covers a dialog that ended during opening, which does not pass through CloseLocations.
    ReleaseListDialog(s.frame);
    return 1;
}
