// The external processes dialog over the list dialog frame. Departures from the frame: the external
// entity combo takes a typed name (a new entity is added with the process); clearing resets only the
// fields the dialog owns, so a new process takes the other bytes of the one shown last.
#include "libs/objectfields/external_processes_dialog.h"

#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Runs a modal list-and-edit dialog over table 10. RunExtPoolDialog resets the static state, sizes
// the record buffer and starts the dialog; OpenExts then takes the locks, fills the controls and
// begins in add mode. The frame's record buffer is where everything meets: LoadExt and ClearExt
// set it together with the controls, ValidateExt takes the controls back into it, and SaveExt
// writes it, so the check has to run before the save. OK ends by sending the dialog its own Cancel
// command, so both buttons close through CloseExts, which writes the tables out.
constexpr const char* kExtTemplate = "EXTPOOLNEW";

namespace ext_rec {
// Byte offsets into the 384-byte record. The fields are packed without alignment, so they are read
// and written through the bytes helpers and not through a struct. The name fills bytes 5 to 240,
// just before the entity at 241. The elapsed float at 257 ends right before its unit byte at 261,
// and ValidateExt relies on that when it copies the two together.
constexpr size_t kBytes = 384, key = 0, kind = 4, name = 5, name_width = 236, entity = 241, role = 245, function = 249,
                 cleared_link = 253, elapsed = 257, elapsed_unit = 261, abbreviation = 262, abbreviation_width = 9,
                 working = 271, working_unit = 275, attachment = 280, note = 284, is_new = 288, value_added = 289,
                 quality = 293, workflow = 297, class4 = 301, class5 = 305;
}  // namespace ext_rec

namespace extctl {
constexpr int kAbbreviation = 451, kEntity = 470, kEntityLabel = 400, kElapsed = 1008, kUnit = 1009, kGoTo = 824;
}

constexpr int32_t kExtTable = 10;
constexpr int32_t kExtUnitTable = 2;
constexpr int32_t kExtKeyIndex = 0, kExtNameIndex = 2;
constexpr int32_t kExtWriteAdd = 1, kExtWriteUpdate = 2, kExtWriteDelete = 3;
constexpr uint8_t kExtListedKind = 3;
constexpr size_t kExtUnitBytes = 85, kExtUnitKind = 56;
constexpr int32_t kExtProcessObjectKind = 2, kExtBroadcastObjectKind = 13;
constexpr int32_t kExtECommerceMode = 4;
// The two answers of RequestAddNamedRecordTable2 that ReadExtEntity accepts as success; another
// value is passed on as the error to show.
constexpr int32_t kExtNewEntity = 0, kExtEntityExists = 600;

// Catalog message numbers. ValidateExt returns the first four as its refusal, while the two
// confirmations are asked before the work starts.
constexpr int32_t kExtNothingSelected = 20;
constexpr int32_t kExtNameTooLong = 3;
constexpr int32_t kExtNameTaken = 4;
constexpr int32_t kExtAbbreviationTooLong = 102;
constexpr int32_t kExtConfirmBroadcast = 599;
constexpr int32_t kExtConfirmDelete = 173;
constexpr int kExtNameWidth = 35;
constexpr size_t kExtAbbreviationChars = 8;

// Table 10 is held twice, with the same second numbers as the two indexes the dialog searches by:
// 0 for the key and 2 for the name.
const ListTableLock kExtLocks[] = {{10, 0}, {10, 2}};
constexpr int32_t kExtFrames[] = {401, 470, 301, 1008, 1009, 450, 1005, 451, 1018, 1019, 250, 287, 92, 93};

// The unit combo (1009) has no sort style because its item index is stored as the unit byte. The
// entity combo (470) is sorted, so its index means nothing beyond the moment and the code goes by
// item data and names. Its CBS_DROPDOWN style is what lets a new name be typed.
const DialogItem kExtItems[] = {
    {.id = 286, .kind = "Static", .caption = "External Process lis&t", .x = 7, .y = 7, .cx = 120, .cy = 8},
    {.id = 401, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 17, .cx = 120, .cy = 140},
    {.id = 105, .kind = "Static", .caption = "&Name", .x = 135, .y = 9, .cx = 60, .cy = 8},
    {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 198, .y = 7, .cx = 137, .cy = 12},
    {.id = 608, .kind = "Static", .caption = "Abbreviation", .x = 135, .y = 25, .cx = 60, .cy = 8},
    {.id = 451, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 198, .y = 23, .cx = 60, .cy = 12},
    {.id = 400, .kind = "Static", .caption = "External Entity", .x = 135, .y = 41, .cx = 60, .cy = 8},
    {.id = 470, .kind = "ComboBox", .style = CBS_DROPDOWN | CBS_SORT | WS_VSCROLL, .x = 198, .y = 39, .cx = 137, .cy = 120},
    {.id = 102, .kind = "Static", .caption = "Elapsed Duration", .x = 135, .y = 57, .cx = 60, .cy = 8},
    {.id = 1008, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 198, .y = 55, .cx = 60, .cy = 12},
    {.id = 1009, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 262, .y = 55, .cx = 73, .cy = 80},
    {.id = 108, .kind = "Static", .caption = "Go To  ", .x = 135, .y = 77, .cx = 60, .cy = 8},
    {.id = 824, .kind = "Button", .caption = "Ext.Entit&y", .style = BS_PUSHBUTTON, .x = 198, .y = 75, .cx = 62, .cy = 14},
    {.id = 991, .kind = "Button", .caption = "&Notes", .style = BS_PUSHBUTTON, .x = 273, .y = 75, .cx = 62, .cy = 14},
    {.id = 1111, .kind = "Button", .caption = "&Broadcast", .style = BS_PUSHBUTTON, .x = 135, .y = 125, .cx = 62, .cy = 14},
    {.id = 402, .kind = "Button", .caption = "Ne&xt", .style = BS_PUSHBUTTON, .x = 135, .y = 107, .cx = 62, .cy = 14},
    {.id = 1, .kind = "Button", .caption = "&New", .style = BS_PUSHBUTTON, .x = 204, .y = 107, .cx = 62, .cy = 14},
    {.id = 404, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON, .x = 273, .y = 107, .cx = 62, .cy = 14},
    {.id = 407, .kind = "Button", .caption = "&OK", .style = BS_PUSHBUTTON, .x = 204, .y = 143, .cx = 62, .cy = 14},
    {.id = 2, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 273, .y = 143, .cx = 62, .cy = 14},
};

// There is one static object of this type, so two of these dialogs cannot be open at the same
// time; a second run would replace the state of the first.
struct ExtDialogState {
    ListDialogFrame frame;
    uint8_t kind = kExtListedKind;
    bool typedEntity = false;           // `entity` is a new organisation unit, added with the process
    std::vector<uint8_t> entity;        // its record
};

ExtDialogState& Exts() {
    static ExtDialogState state;
    return state;
}

// The pointer goes into the frame's record vector and holds until that vector is assigned again.
// RunExtPoolDialog gives it kBytes before the dialog starts, so the offsets above are in range.
uint8_t* ExtBytes() { return Exts().frame.record.data(); }

std::string ExtHostString(int32_t id) {
    char text[64] = {};
    LibraryHost().RequestLoadShortString(id, text);
    return text;
}

// The host's default unit, accepted from 0 to 4 because the combo has five entries. Anything else
// becomes 1: a host value of 7 or -1 gives 1, while 4 stays 4.
int32_t DefaultExtUnit() {
    const int32_t unit = LibraryHost().RequestGetHostValue(5);
    return unit < 0 || unit > 4 ? 1 : unit;
}

// Used as the filter when the list is filled: table 10 holds records of other kinds too, told
// apart by this byte.
bool IsListedExt(const uint8_t* record) { return record[ext_rec::kind] == kExtListedKind; }

void FillExtList() {
    FillListDialog(Exts().frame, kExtKeyIndex, ext_rec::kBytes, ext_rec::name, kListNameBytes, IsListedExt);
}

void FillExtEntities(HWND dialog) {
    SendDlgItemMessageA(dialog, extctl::kEntity, CB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadOrgUnitCombo(dialog, 1, 1, extctl::kEntity);
}

// Entries are compared without their trailing blanks: the combo shows the names as stored.
void SelectExtEntity(HWND dialog, const std::string& name) {
    LRESULT found = -1;
    // An empty name skips the search, so the call below clears the selection.
    const LRESULT count = name.empty() ? 0 : SendDlgItemMessageA(dialog, extctl::kEntity, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count && found < 0; ++i) {
        char text[256] = {};
        SendDlgItemMessageA(dialog, extctl::kEntity, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        if (bytes::load_trimmed(text, 0, sizeof text) == name) found = i;
    }
    // When nothing matched, found is still -1, which CB_SETCURSEL takes as the request to clear
    // the selection and the edit part.
    SendDlgItemMessageA(dialog, extctl::kEntity, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
}

// A key of 0 or below means no entity and gives an empty name without asking the host. The buffer
// is zeroed first, so a host that writes nothing also leads to an empty name.
std::string ExtEntityName(int32_t key) {
    char name[240] = {};
    if (key > 0) LibraryHost().RequestGetRepoItemName(kExtUnitTable, key, name, 0);
    return bytes::load_trimmed(name, 0, sizeof name);
}

// The text comes from the record and not from the caller, so the elapsed value has to be in the
// record before this is called.
void ShowExtElapsed(HWND dialog) {
    char text[64] = {};
    const float value = bytes::load_f32(ExtBytes(), ext_rec::elapsed);
    LibraryHost().RequestFormatTypedValue(2, &value, text, 0);
    SetDlgItemTextA(dialog, extctl::kElapsed, text);
}

// Only the dialog's own fields: the other bytes keep what the record shown last held.
void ClearExt(HWND dialog) {
    ExtDialogState& s = Exts();
    uint8_t* r = ExtBytes();
    SetDlgItemTextA(dialog, list_ctl::kName, "");
    ClearListNotes(s.frame);
    SendDlgItemMessageA(dialog, extctl::kEntity, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetDlgItemTextA(dialog, extctl::kEntity, "");
    const int32_t unit = DefaultExtUnit();
    SendDlgItemMessageA(dialog, extctl::kUnit, CB_SETCURSEL, static_cast<WPARAM>(unit), 0);
    SetDlgItemTextA(dialog, extctl::kAbbreviation, "");
    // Key 0 marks a record that is not stored yet. ValidateExt compares it with the keys of
    // records of the same name, so a new process is refused for a match of its kind under whatever
    // key that has.
    bytes::store_i32(r, ext_rec::key, 0);
    // The kind comes from the run's argument, so new records belong to the kind the dialog was
    // opened for.
    r[ext_rec::kind] = s.kind;
    std::memset(r + ext_rec::name, 0, ext_rec::name_width);
    for (size_t at : {ext_rec::entity, ext_rec::role, ext_rec::function, ext_rec::cleared_link, ext_rec::attachment,
                      ext_rec::note, ext_rec::class4, ext_rec::class5})
        bytes::store_i32(r, at, 0);
    bytes::store_f32(r, ext_rec::elapsed, 1.0f);
    r[ext_rec::elapsed_unit] = static_cast<uint8_t>(unit);
    std::memset(r + ext_rec::abbreviation, 0, ext_rec::abbreviation_width);
    bytes::store_f32(r, ext_rec::working, 1.0f);
    r[ext_rec::working_unit] = static_cast<uint8_t>(unit);
    r[ext_rec::is_new] = 1;
    bytes::store_i32(r, ext_rec::value_added, 1);
    bytes::store_i32(r, ext_rec::quality, 4);
    bytes::store_i32(r, ext_rec::workflow, 6);
    // Must follow the store of the elapsed value above, since the text is made from the record: a
    // new process shows 1 in the host's format.
    ShowExtElapsed(dialog);
    s.typedEntity = false;
    SetFocus(GetDlgItem(dialog, list_ctl::kName));
}

BOOL OpenExts(HWND dialog) {
    ExtDialogState& s = Exts();
    s.frame.dialog = dialog;
    SetListChanged(0);
    s.frame.locks.assign(std::begin(kExtLocks), std::end(kExtLocks));
    // Without the locks the dialog ends before a control is filled. What the frame did take is
    // given back by the ReleaseListDialog at the end of RunExtPoolDialog. In the error call the
    // third argument carries a host status, while the second carries a catalog message number.
    if (int32_t failure = AcquireListDialog(s.frame, true)) {
        LibraryHost().RequestShowCatalogError(dialog, 0, failure);
        EndDialog(dialog, 1);
        return TRUE;
    }
    // The order matters: strings 539 to 543 become items 0 to 4, and those positions are the unit
    // values in the record. Unit 1 therefore shows string 540.
    for (int32_t id = 539; id <= 543; ++id) {
        const std::string unit = ExtHostString(id);
        SendDlgItemMessageA(dialog, extctl::kUnit, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(unit.c_str()));
    }
    // This mode changes the wording of the entity label and of the button that opens the entities;
    // the data and the steps stay the same.
    const bool eCommerce = LibraryHost().RequestGetHostValue(4) == kExtECommerceMode;
    SetDlgItemTextA(dialog, extctl::kEntityLabel, ExtHostString(eCommerce ? 2994 : 825).c_str());
    SetDlgItemTextA(dialog, extctl::kGoTo, ExtHostString(eCommerce ? 880 : 861).c_str());
    // An id that the template does not have gives a null window and is passed over.
    for (int hidden : {990, 993, 994, 825, 301, 300, 232, 1019, 1018})
        if (HWND item = GetDlgItem(dialog, hidden)) ShowWindow(item, SW_HIDE);
    SetDlgItemTextA(dialog, list_ctl::kListLabel, (ExtHostString(823) + " lis&t").c_str());
    // The entities are loaded before ClearExt, which then leaves the combo without a selection.
    // Add mode follows the clear, so the dialog opens ready for a new process even when the list
    // has entries.
    FillExtEntities(dialog);
    ClearExt(dialog);
    s.frame.objectName = "External Processes";
    EnterListAddMode(s.frame);
    FillExtList();
    return TRUE;
}

void LoadExt(HWND dialog) {
    ExtDialogState& s = Exts();
    // Without a selected and readable record the function leaves before touching a control, so
    // what was shown stays.
    if (!SelectListRecord(s.frame, kExtKeyIndex)) return;
    const uint8_t* r = ExtBytes();
    // The frame has to know the note's text id of the process now shown, because the notes button
    // and the save work through the frame and not through this record.
    s.frame.noteTextId = bytes::load_i32(r, ext_rec::note);
    // A unit typed for the process shown before must not be added with this one.
    s.typedEntity = false;
    SetDlgItemTextA(dialog, list_ctl::kName, bytes::load_text(r, ext_rec::name, kListNameBytes).c_str());
    SetDlgItemTextA(dialog, extctl::kAbbreviation,
                    bytes::load_text(r, ext_rec::abbreviation, ext_rec::abbreviation_width).c_str());
    // The record holds the entity's key but the combo is searched by name, so the key is turned
    // into a name first. A key of 0 gives an empty name and so no selection.
    SelectExtEntity(dialog, ExtEntityName(bytes::load_i32(r, ext_rec::entity)));
    ShowExtElapsed(dialog);
    SendDlgItemMessageA(dialog, extctl::kUnit, CB_SETCURSEL, r[ext_rec::elapsed_unit], 0);
}

// Step 5: the chosen entity's key, or the typed name resolved through the host (a new name is kept
// to be added with the process).
int32_t ReadExtEntity(HWND dialog, int32_t* key) {
    ExtDialogState& s = Exts();
    *key = 0;
    const LRESULT at = SendDlgItemMessageA(dialog, extctl::kEntity, CB_GETCURSEL, 0, 0);
    if (at >= 0) {
        // The item data is the unit's key. CB_ERR is negative and is turned into 0, the value for
        // no entity.
        const LRESULT data = SendDlgItemMessageA(dialog, extctl::kEntity, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
        *key = data < 0 ? 0 : static_cast<int32_t>(data);
        return 0;
    }
    // Holds 35 characters and the terminator, the same width as a process name; GetDlgItemTextA
    // cuts what is longer.
    char typed[36] = {};
    GetDlgItemTextA(dialog, extctl::kEntity, typed, sizeof typed);
    const std::string name = TrimmedText(typed);
    // An entity is optional: empty text is success with key 0, not an error.
    if (name.empty()) return 0;
    // The buffer is made new for each check, so no bytes of a name typed earlier remain. The name
    // goes to offset 4, after the four-byte key that is still 0.
    s.entity.assign(kExtUnitBytes, 0);
    bytes::store_text(s.entity.data(), 4, kListNameBytes, name);
    s.entity[kExtUnitKind] = 1;
    const int32_t answer = LibraryHost().RequestAddNamedRecordTable2(s.entity.data());
    if (answer == kExtNewEntity) {
        // The unit has no key yet, so the caller gets 0 here; AddTypedExtEntity puts the real key
        // into the process record during the save.
        s.typedEntity = true;
        return 0;
    }
    // The name is already known, and its key is then read from the start of the same buffer that
    // was handed to the host.
    if (answer == kExtEntityExists) {
        *key = bytes::load_i32(s.entity.data(), 0);
        return 0;
    }
    return answer;
}

// Returns 0 or the catalog message to show, with focus set to the control to go back to. Fields
// are taken into the record as they pass, so a refusal further down leaves the earlier ones
// already changed in memory; nothing reaches the table before SaveExt.
int32_t ValidateExt(HWND dialog, int* focus) {
    ExtDialogState& s = Exts();
    uint8_t* r = ExtBytes();
    *focus = list_ctl::kName;
    // Outside add mode there has to be a stored record to update; key 0 means that none is
    // selected.
    if (s.frame.addFlag == 0 && s.frame.recordKey() == 0) return kExtNothingSelected;
    s.typedEntity = false;
    char padded[kListNameBytes] = {};
    if (int32_t error = ReadListName(dialog, kExtNameTooLong, padded)) return error;
    // The whole field is cleared first because the search below hands over all 236 bytes as its
    // key. Leftovers of a longer old name would otherwise become part of that key.
    std::memset(r + ext_rec::name, 0, ext_rec::name_width);
    bytes::store_text(r, ext_rec::name, kListNameBytes, std::string(padded, kExtNameWidth));
    const FoundHostRecords same = FindHostRecords(kExtTable, kExtNameIndex, r + ext_rec::name, ext_rec::name_width);
    for (size_t i = 0; same.status == 0 && same.recordSize >= ext_rec::kBytes && i < same.count(); ++i) {
        const uint8_t* other = same.record(i);
        // The process itself is passed over by its key, so saving without a change of name is
        // accepted, and so is a name used by a record of another kind.
        if (bytes::load_i32(other, ext_rec::key) != s.frame.recordKey() && other[ext_rec::kind] == r[ext_rec::kind])
            return kExtNameTaken;
    }
    char abbreviation[72] = {};
    GetDlgItemTextA(dialog, extctl::kAbbreviation, abbreviation, sizeof abbreviation);
    if (abbreviation[0] != 0) {
        const std::string text = TrimmedText(abbreviation);
        if (text.size() > kExtAbbreviationChars) {
            *focus = extctl::kAbbreviation;
            return kExtAbbreviationTooLong;
        }
        // The abbreviation is stored at a fixed eight characters in its nine-byte field: "AB"
        // becomes "AB" followed by six blanks.
        std::string paddedAbbreviation = text;
        paddedAbbreviation.resize(kExtAbbreviationChars, ' ');
        bytes::store_text(r, ext_rec::abbreviation, ext_rec::abbreviation_width, paddedAbbreviation);
    }
    int32_t entity = 0;
    if (const int32_t error = ReadExtEntity(dialog, &entity); error != 0) {
        *focus = extctl::kEntity;
        return error;
    }
    bytes::store_i32(r, ext_rec::entity, entity);
    uint8_t duration[8] = {};
    *focus = extctl::kElapsed;
    if (const int32_t error = LibraryHost().RequestReadDurationControls(dialog, extctl::kElapsed, extctl::kUnit, duration))
        return error;
    // Five bytes are the float and the unit byte behind it: offsets 257 to 260 and 261. Moving
    // either field in ext_rec breaks this copy.
    std::memcpy(r + ext_rec::elapsed, duration, 5);
    bytes::store_f32(r, ext_rec::working, 0.0f);
    r[ext_rec::working_unit] = 0;
    return 0;
}

// The new entity typed in goes first, under a key of its own; the store wants its table held.
int32_t AddTypedExtEntity() {
    ExtDialogState& s = Exts();
    // Nothing to do when an existing entity was chosen or none was given.
    if (!s.typedEntity) return 0;
    const int32_t code = LibraryHost().RequestLockRepoTable(kExtUnitTable, 0);
    // A refused lock is reported as status 1, and SaveExt then stops before the process is
    // written.
    if (code == -1) return 1;
    const int32_t key = LibraryHost().RequestNextRepoKey(kExtUnitTable);
    bytes::store_i32(s.entity.data(), 0, key);
    const int32_t status = LibraryHost().RequestWriteRepoRecord(kExtWriteAdd, kExtUnitTable, s.entity.data());
    // The lock is given back before the status is looked at, so a failed write does not keep the
    // table held.
    LibraryHost().RequestReleaseRepoTable(code, kExtUnitTable, 0);
    if (status != 0) return status;
    // Cleared once the unit is stored, so that calling this again does not add it twice.
    s.typedEntity = false;
    bytes::store_i32(ExtBytes(), ext_rec::entity, key);
    return 0;
}

// The order follows the links: the note gets its text id and the typed unit its key first, because
// the process record carries both. An error in either step ends the save with the process
// unwritten. The key for a new process is asked for last, just before its write.
int32_t SaveExt(HWND) {
    ExtDialogState& s = Exts();
    uint8_t* r = ExtBytes();
    int32_t textId = bytes::load_i32(r, ext_rec::note);
    if (const int32_t status = SaveListNotes(s.frame, &textId)) return status;
    bytes::store_i32(r, ext_rec::note, textId);
    if (const int32_t status = AddTypedExtEntity()) return status;
    if (s.frame.addFlag == 0) return LibraryHost().RequestWriteRepoRecord(kExtWriteUpdate, kExtTable, r);
    bytes::store_i32(r, ext_rec::key, LibraryHost().RequestNextRepoKey(kExtTable));
    const int32_t status = LibraryHost().RequestWriteRepoRecord(kExtWriteAdd, kExtTable, r);
    // A retry adds again.
    if (status != 0) bytes::store_i32(r, ext_rec::key, 0);
    return status;
}

// Shows the wait cursor while the host carries the change to the open processes, then puts back
// the cursor that was there.
void PropagateExtToOpenProcesses(int32_t key) {
    HCURSOR previous = SetCursor(LoadCursorA(0, IDC_WAIT));
    LibraryHost().RequestPropagateObjectChangeToOpenProcesses(kExtProcessObjectKind, key);
    SetCursor(previous);
}

void RefillExtList() { FillExtList(); }

// Serves both Next and Broadcast. The question comes before the check and save, so declining it
// leaves the stored process as it was. A new process is not propagated, with either button.
void NextExt(HWND dialog, bool broadcast) {
    ExtDialogState& s = Exts();
    if (broadcast && LibraryHost().RequestAskCatalogOkCancel(dialog, kExtConfirmBroadcast, 0) != IDOK) return;
    // Taken before the save because AfterListSave needs the mode the save was made in, whatever
    // happens to the frame's flag in between.
    const bool update = s.frame.addFlag == 0;
    if (!CheckAndSaveListRecord(dialog, ValidateExt, SaveExt)) return;
    const int32_t key = s.frame.recordKey();
    if (update) {
        if (broadcast)
            LibraryHost().RequestPropagateObjectChangeToAllProcesses(dialog, kExtBroadcastObjectKind, key);
        else
            PropagateExtToOpenProcesses(key);
    }
    SetListChanged(1);
    AfterListSave(s.frame, update, RefillExtList);
}

void OkExt(HWND dialog) {
    ExtDialogState& s = Exts();
    const bool update = s.frame.addFlag == 0;
    if (!CheckAndSaveListRecord(dialog, ValidateExt, SaveExt)) return;
    if (update) PropagateExtToOpenProcesses(s.frame.recordKey());
    SetListChanged(1);
    // Closing goes through the Cancel branch, so CloseExts does the table writing and release for
    // OK as well. If it fails there the dialog stays open with the process already saved.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kCancel, 0), 0);
}

void DeleteExt(HWND dialog) {
    ExtDialogState& s = Exts();
    const int32_t key = s.frame.recordKey();
    if (key == 0) {
        LibraryHost().RequestShowCatalogError(dialog, kExtNothingSelected, 0);
        return;
    }
    // Comes before the confirmation, so the user is not asked about a process that cannot be
    // deleted.
    if (!ListObjectFreeOfProcesses(dialog, kExtProcessObjectKind, key)) return;
    if (LibraryHost().RequestAskCatalogOkCancel(dialog, kExtConfirmDelete, 0) != IDOK) return;
    // What goes is the stored record: one that cannot be read again stays, and the user is told.
    FoundHostRecords stored = FindHostRecordsByKey(kExtTable, kExtKeyIndex, key);
    int32_t status = stored.status;
    // An empty answer or records too short for the layout count as a failure too, so that
    // record(0) and the note offset below are read from a full record.
    if (status == 0 && (stored.count() == 0 || stored.recordSize < ext_rec::kBytes)) status = 23;
    if (status == 0) status = LibraryHost().RequestWriteRepoRecord(kExtWriteDelete, kExtTable, stored.record(0));
    // The note goes after its process. A failed delete therefore leaves the process with its note,
    // and a text id of 0 means there is none to remove.
    if (status == 0) {
        if (const int32_t textId = bytes::load_i32(stored.record(0), ext_rec::note)) status = DeleteListNotes(s.frame, textId);
    }
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return;
    }
    SetListChanged(1);
    AfterListSave(s.frame, true, RefillExtList);
}

void GoToExtEntities(HWND dialog) {
    const LRESULT at = SendDlgItemMessageA(dialog, extctl::kEntity, CB_GETCURSEL, 0, 0);
    // The name is remembered and not the position, since the list is loaded again and entities
    // added or removed in the other dialog shift the positions.
    std::string chosen;
    if (at >= 0) {
        char text[256] = {};
        SendDlgItemMessageA(dialog, extctl::kEntity, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        chosen = bytes::load_trimmed(text, 0, sizeof text);
    }
    LibraryHost().RequestShowExternalEntityDialog(1, dialog, 0);
    FillExtEntities(dialog);
    SelectExtEntity(dialog, chosen);
}

void CloseExts(HWND dialog) {
    // The tables are written out here when host value 1 is not 0. The steps stop at the first
    // failure, which is shown, and the dialog then stays open with its locks so that closing can
    // be tried again.
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        int32_t status = LibraryHost().RequestWriteRepoTable(kExtTable);
        if (status == 0) status = LibraryHost().RequestSaveOrgTextsTable();
        if (status == 0) {
            const int32_t code = LibraryHost().RequestLockRepoTable(kExtUnitTable, 0);
            status = LibraryHost().RequestWriteRepoTable(kExtUnitTable);
            if (code != -1) LibraryHost().RequestReleaseRepoTable(code, kExtUnitTable, 0);
        }
        if (status != 0) {
            LibraryHost().RequestShowCatalogError(dialog, 0, status);
            return;
        }
    }
    LibraryHost().RequestBroadcastChangeNotice('O');
    ReleaseListDialog(Exts().frame);
    EndDialog(dialog, 1);
}

BOOL ExtsCommand(HWND dialog, int id, int code) {
    ExtDialogState& s = Exts();
    // Setting up the controls can already raise commands; without the frame's notes block they are
    // taken as handled and do nothing.
    if (s.frame.notes == 0) return TRUE;
    // Tested before the control id, so a change in whichever edit field updates the buttons.
    if (code == EN_CHANGE) {
        UpdateListButtons(s.frame);
        return TRUE;
    }
    switch (id) {
    case list_ctl::kList:
        if (code == LBN_SELCHANGE) LoadExt(dialog);
        return TRUE;
    case list_ctl::kNew:
        ClearExt(dialog);
        EnterListAddMode(s.frame);
        // The clear has reset the entity: the combo is filled again without a selection.
        FillExtEntities(dialog);
        return TRUE;
    case list_ctl::kNext: NextExt(dialog, false); return TRUE;
    case list_ctl::kBroadcast: NextExt(dialog, true); return TRUE;
    case list_ctl::kOk: OkExt(dialog); return TRUE;
    case list_ctl::kDelete: DeleteExt(dialog); return TRUE;
    case extctl::kGoTo: GoToExtEntities(dialog); return TRUE;
    case list_ctl::kNotes: {
        // Kind 3 gives string 823, the same text that heads the list.
        const std::string label = ExtHostString(820 + s.kind);
        ShowListNotes(s.frame, label.c_str(), 0, false);
        return TRUE;
    }
    case list_ctl::kCancel: CloseExts(dialog); return TRUE;
    default: return FALSE;
    }
}

INT_PTR ExtsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OpenExts(dialog);
    case WM_PAINT:
        PaintListDialog(dialog, kExtFrames, static_cast<int32_t>(std::size(kExtFrames)));
        return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(dialog, message, wParam);
    case WM_COMMAND: return ExtsCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    default: return FALSE;
    }
}

}  // namespace

int32_t RunExtPoolDialog(int32_t kind, HWND owner) {
    // A full reset, so neither a record nor a typed entity of an earlier run is carried over. The
    // buffer and the table number have to be set before DialogBoxParamA, because OpenExts works
    // with them at once.
    Exts() = ExtDialogState{};
    ExtDialogState& s = Exts();
    s.kind = static_cast<uint8_t>(kind);
    s.frame.table = kExtTable;
    s.frame.record.assign(ext_rec::kBytes, 0);
    DialogTemplate tpl{};
    tpl.caption = "External Processes";
    tpl.cx = 342;
    tpl.cy = 164;
    tpl.items = kExtItems;
    tpl.count = std::size(kExtItems);
    RegisterDialogTemplate(FieldsModule().instance, kExtTemplate, tpl);
    DialogBoxParamA(FieldsModule().instance, kExtTemplate, owner, ExtsProc, 0);
    // Covers the ways out that do not pass CloseExts, such as an opening that failed at the locks.
    ReleaseListDialog(s.frame);
    return 1;
}
