// The resources dialog over the list dialog frame. Departures from the frame: the list shows one kind
// of resource at a time (or all of them), roles and applications never; the detail's rate and
// platform controls follow the kind; a failing save keeps the user's input in the detail.
#include "libs/objectfields/resources_dialog.h"

#include "libs/currency/currency.h"
#include "libs/objectfields/code_lists_dialog.h"
#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/job_references.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/list_utilities.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"
#include "shared/records/org_structure_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

namespace {

namespace resrec = records::resource_table;

constexpr const char* kResourceTemplate = "RESNEWPL";

namespace resctl {
// These ids repeat the literal numbers of kResourceItems, so an id changed in one place has to
// change in the other, and also in the group arrays below.
constexpr int kType = 221, kTypeLabel = 241, kAbbreviation = 451, kSample = 107, kColour = 1320;
constexpr int kCurrency = 631, kCalendar = 1010, kPerUnit = 224, kOneTime = 123, kStandard = 225, kOvertime = 226;
constexpr int kStandardUnit = 227, kOvertimeUnit = 228, kCalendars = 826, kCurrencies = 630;
constexpr int kOperSys = 610, kOperSysCombo = 611, kPlatform = 261, kInstalled = 1031, kPercentage = 457;
constexpr int kCoordinator = 811;
}  // namespace resctl

// The resource table's number goes to the host with record reads, writes, key requests and the
// write-back at close. The key index finds one record by key, and the name index finds the
// resources of the same name.
constexpr int32_t kResourceTable = 3;
constexpr int32_t kResKeyIndex = 0, kResNameIndex = 1;
constexpr int32_t kResWriteAdd = 1, kResWriteUpdate = 2, kResWriteDelete = 3;
constexpr int32_t kResNotFound = 23;
constexpr int32_t kResProcessObjectKind = 4;
constexpr int32_t kResOperSysCodeKind = 8;

// These values are the record's kind byte and at the same time the index into
// ResourceDialogState::kinds and the offset from host string 900, so the numbering must stay the
// same in all three.
constexpr uint8_t kResRoleKind = 2, kResApplicationKind = 3, kResConsumable = 1, kResMachine = 5;
// Stands for "all" in the type combo and in listedKind only. It is not a kind a resource can be
// saved with: ValidateResource refuses it.
constexpr int32_t kResAllKinds = 9;
// What the record holds while no kind is chosen. Zero cannot serve for this, because 0 is a kind
// of its own with an entry in the type combo.
constexpr uint8_t kResNoKind = 255;
// A blank is 32, well outside the unit codes 0 to 6, so "no rate" cannot be confused with code 0.
constexpr uint8_t kResBlankUnit = ' ';
constexpr int32_t kResWhite = 0xFFFFFF;
constexpr size_t kResSettingsBytes = 416;
// Byte positions in the settings block, neither of them a multiple of four, so the keys are read
// with bytes::load_i32 and not through an int pointer.
constexpr size_t kResDefaultCalendarAt = 3, kResDefaultCurrencyAt = 11;

// Message numbers from here on. They go in the second argument of RequestShowCatalogError, while a
// status reported by the host goes in the third.
constexpr int32_t kResNothingSelected = 20;
constexpr int32_t kResNameTooLong = 3;
constexpr int32_t kResNameTaken = 4;
constexpr int32_t kResBadPercentage = 52;
constexpr int32_t kResNoCalendar = 56;
constexpr int32_t kResNoType = 61;
constexpr int32_t kResNoUnit = 72;
constexpr int32_t kResConfirmDelete = 173;
constexpr int32_t kResAbbreviationTooLong = 1127;

constexpr int kResNameWidth = 35;
constexpr size_t kResAbbreviationWidth = 10;
// Three characters are enough for "100". An entry such as "99.5" has four and is refused for its
// length before it is parsed.
constexpr int kResMostPercentChars = 3;
constexpr double kResMostPercent = 100;

// Handed to the frame before AcquireListDialog runs. Table 3 is the resource table, and 26 is the
// table the coordinator's name is looked up in.
const ListTableLock kResourceLocks[] = {{3, 0}, {3, 1}, {26, 0}};
constexpr int32_t kResourceFrames[] = {401, 450, 221, 224, 225, 226, 227, 228, 1010, 993, 702,
                                       631, 241, 811, 287, 1031, 458, 611, 261, 457, 451};
// Hidden for a consumable and shown for the other kinds. The group also takes in the calendar
// combo and the calendar button, in step with ValidateResource, which asks for no calendar when
// the kind is consumable.
constexpr int kResRateGroup[] = {225, 226, 227, 228, 230, 231, 232, 995, 1010, 826};
// Shown for kind 5 only. The group covers the frame, the labels and the inputs, so a control added
// to the platform box must be added here too.
constexpr int kResPlatformGroup[] = {610, 611, 261, 1031, 457, 9940, 9941, 9942, 131};
// Several of these ids have no entry in kResourceItems; GetDlgItem then gives null and ShowWindow
// does nothing. The coordinator combo 811 is in neither group that ShowResourceKindControls
// switches, so a change of kind does not bring it back.
constexpr int kResHiddenAtOpen[] = {229, 1030, 1331, 993, 702, 994, 264, 996, 458, 1031, 1017, 811, 1332};

// Host strings of the time units with their codes, in the order the unit combos list them.
const struct {
    // The string id has to be 570 plus the code, as in 575 with code 5, because SelectResourceUnit
    // rebuilds the id that way to find the entry for a stored unit.
    int32_t string;
    // Kept as the entry's item data, and the value that ends up in the record's unit byte. The
    // position in the combo is something else: the first entry has code 5.
    int32_t code;
} kResUnits[] = {{575, 5}, {576, 6}, {570, 0}, {571, 1}, {572, 2}, {573, 3}};

constexpr DWORD kResDropList = CBS_DROPDOWNLIST | WS_VSCROLL;
// The combos carry no CBS_SORT, so entries stay in the order they were added, which the selections
// by position rely on. The list box does sort, so a row number says nothing about the record's
// place in the table. Combo 811 and the platform group box occupy the same area, which works
// because 811 is hidden at opening.
const DialogItem kResourceItems[] = {
    {.id = 286, .kind = "Static", .caption = "Resources lis&t", .x = 7, .y = 7, .cx = 120, .cy = 8},
    {.id = 401, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 17, .cx = 120, .cy = 226},
    {.id = IDC_STATIC, .kind = "Static", .caption = "T&ype", .x = 135, .y = 9, .cx = 60, .cy = 8},
    {.id = 221, .kind = "ComboBox", .style = kResDropList, .x = 198, .y = 7, .cx = 100, .cy = 120},
    {.id = 241, .kind = "Static", .caption = "", .x = 302, .y = 9, .cx = 80, .cy = 8},
    {.id = IDC_STATIC, .kind = "Static", .caption = "&Name", .x = 135, .y = 25, .cx = 60, .cy = 8},
    {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 198, .y = 23, .cx = 137, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "A&bbreviation", .x = 135, .y = 41, .cx = 60, .cy = 8},
    {.id = 451, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 198, .y = 39, .cx = 60, .cy = 12},
    {.id = 107, .kind = "Static", .caption = "", .x = 262, .y = 39, .cx = 20, .cy = 12},
    {.id = 1320, .kind = "Button", .caption = " <", .style = BS_PUSHBUTTON, .x = 286, .y = 39, .cx = 20, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Cost per &unit", .x = 135, .y = 57, .cx = 60, .cy = 8},
    {.id = 224, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 198, .y = 55, .cx = 60, .cy = 12},
    {.id = IDC_STATIC, .kind = "Static", .caption = "One-time cost", .x = 262, .y = 57, .cx = 55, .cy = 8},
    {.id = 123, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 320, .y = 55, .cx = 60, .cy = 12},
    {.id = 230, .kind = "Static", .caption = "&Standard rate", .x = 135, .y = 73, .cx = 60, .cy = 8},
    {.id = 225, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 198, .y = 71, .cx = 60, .cy = 12},
    {.id = 231, .kind = "Static", .caption = "per", .x = 262, .y = 73, .cx = 15, .cy = 8},
    {.id = 227, .kind = "ComboBox", .style = kResDropList, .x = 280, .y = 71, .cx = 60, .cy = 100},
    {.id = 232, .kind = "Static", .caption = "O&vertime rate", .x = 135, .y = 89, .cx = 60, .cy = 8},
    {.id = 226, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 198, .y = 87, .cx = 60, .cy = 12},
    {.id = 995, .kind = "Static", .caption = "per", .x = 262, .y = 89, .cx = 15, .cy = 8},
    {.id = 228, .kind = "ComboBox", .style = kResDropList, .x = 280, .y = 87, .cx = 60, .cy = 100},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Currency", .x = 135, .y = 105, .cx = 60, .cy = 8},
    {.id = 631, .kind = "ComboBox", .style = kResDropList, .x = 198, .y = 103, .cx = 137, .cy = 100},
    {.id = 287, .kind = "Static", .caption = "Calendar", .x = 135, .y = 121, .cx = 60, .cy = 8},
    {.id = 1010, .kind = "ComboBox", .style = kResDropList, .x = 198, .y = 119, .cx = 137, .cy = 100},
    {.id = 811, .kind = "ComboBox", .style = kResDropList, .x = 198, .y = 135, .cx = 137, .cy = 100},
    {.id = 131, .kind = "Button", .caption = "Platform", .style = BS_GROUPBOX, .x = 135, .y = 137, .cx = 245, .cy = 56},
    {.id = 9940, .kind = "Static", .caption = "Operating system", .x = 141, .y = 149, .cx = 60, .cy = 8},
    {.id = 611, .kind = "ComboBox", .style = kResDropList, .x = 204, .y = 147, .cx = 110, .cy = 100},
    {.id = 610, .kind = "Button", .caption = "O&per.Sys.", .style = BS_PUSHBUTTON, .x = 318, .y = 147, .cx = 56, .cy = 13},
    {.id = 9941, .kind = "Static", .caption = "Platform type", .x = 141, .y = 165, .cx = 60, .cy = 8},
    {.id = 261, .kind = "ComboBox", .style = kResDropList, .x = 204, .y = 163, .cx = 110, .cy = 60},
    {.id = 1031, .kind = "Button", .caption = "&Installed", .style = BS_AUTOCHECKBOX, .x = 141, .y = 179, .cx = 60, .cy = 10},
    {.id = 457, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 204, .y = 177, .cx = 30, .cy = 12},
    {.id = 9942, .kind = "Static", .caption = "%", .x = 238, .y = 179, .cx = 10, .cy = 8},
    {.id = 630, .kind = "Button", .caption = "Currenc&y", .style = BS_PUSHBUTTON, .x = 135, .y = 199, .cx = 70, .cy = 14},
    {.id = 826, .kind = "Button", .caption = "Calenda&r", .style = BS_PUSHBUTTON, .x = 210, .y = 199, .cx = 70, .cy = 14},
    {.id = 991, .kind = "Button", .caption = "No&tes", .style = BS_PUSHBUTTON, .x = 310, .y = 199, .cx = 70, .cy = 14},
    {.id = 402, .kind = "Button", .caption = "Ne&xt", .style = BS_PUSHBUTTON, .x = 135, .y = 219, .cx = 70, .cy = 14},
    {.id = 1, .kind = "Button", .caption = "&New", .style = BS_PUSHBUTTON, .x = 210, .y = 219, .cx = 70, .cy = 14},
    {.id = 404, .kind = "Button", .caption = "&Delete", .style = BS_PUSHBUTTON, .x = 310, .y = 219, .cx = 70, .cy = 14},
    {.id = 407, .kind = "Button", .caption = "&OK", .style = BS_PUSHBUTTON, .x = 210, .y = 237, .cx = 70, .cy = 14},
    {.id = 2, .kind = "Button", .caption = "&Cancel", .style = BS_PUSHBUTTON, .x = 310, .y = 237, .cx = 70, .cy = 14},
};

// One entry of the kind names: the kind's name and its participation text.
struct ResourceKindName {
    // Host string 900 plus the kind. It is both the text of the type combo's entry and the text
    // LoadResource searches for to select that entry.
    std::string name;
    std::string participation;
    // Drives whether the rate and calendar controls show. It is set for kind 1 alone, so the "all"
    // entry at index 9 counts as not consumable and shows them.
    bool consumable = false;
};

// Everything the dialog keeps between messages. RunResNewPlDialog replaces it as a whole before
// the dialog opens, so a new field needs only a default value here to start clean.
struct ResourceDialogState {
    ListDialogFrame frame;
    int32_t id = 0;
    // Indexed by the kind byte, with index 9 for "all"; a kind read from a record must be brought
    // into 0 to 9 before it is used as an index.
    ResourceKindName kinds[10];
    uint8_t loadedKind = 0;
    int32_t listedKind = 0;  // the type the list shows; 9 all
};

// A single static state, which the dialog procedure and the helpers reach without a window
// pointer. It follows that only one resources dialog can run at a time.
ResourceDialogState& Resources() {
    static ResourceDialogState state;
    return state;
}

// Points into the frame's own record buffer, the working copy that loading, clearing, validation
// and saving share. The pointer holds only until the buffer is assigned anew.
uint8_t* ResourceBytes() { return Resources().frame.record.data(); }

// The buffer is zeroed first, so the result is an empty string when the host puts nothing in it.
std::string ResHostString(int32_t id) {
    char text[64] = {};
    LibraryHost().RequestLoadShortString(id, text);
    return text;
}

// Must run before the type combo is filled and before the first participation label is set, since
// both read these entries. The participation text is string 898 for kinds 2 and 3, 790 for the
// "all" entry and 899 for the rest.
void BuildResourceKindNames() {
    ResourceDialogState& s = Resources();
    for (int32_t k = 0; k < 10; ++k) {
        s.kinds[k].name = ResHostString(900 + k);
        s.kinds[k].participation = ResHostString(k == 9 ? 790 : (k == 2 || k == 3) ? 898 : 899);
        s.kinds[k].consumable = k == 1;
    }
}

// The caller picks what "nothing selected" returns, because the useful value differs: kResAllKinds
// for the type, but -1 for a unit, where 0 is a valid code.
int32_t SelectedItemData(HWND dialog, int combo, int32_t none) {
    const LRESULT at = SendDlgItemMessageA(dialog, combo, CB_GETCURSEL, 0, 0);
    if (at < 0) return none;
    return static_cast<int32_t>(SendDlgItemMessageA(dialog, combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

// A type combo without a selection counts as "all", so the list is then not narrowed and a save is
// refused for want of a type.
int32_t SelectedResType(HWND dialog) { return SelectedItemData(dialog, resctl::kType, kResAllKinds); }

// The record marks a missing reference with key 0, so both an empty selection and a negative
// answer from the host become 0 here.
int32_t ResComboKeyOrZero(HWND dialog, int combo) {
    if (SendDlgItemMessageA(dialog, combo, CB_GETCURSEL, 0, 0) < 0) return 0;
    const int32_t key = LibraryHost().RequestGetComboSelKey(dialog, combo);
    return key < 0 ? 0 : key;
}

// Selects by text: the host turns the key into a name from the given table, and the combo is
// searched for it. A key of 0 or less, or a key without a name, clears the selection.
// CB_SELECTSTRING takes the first entry that begins with the text and leaves the selection alone
// when there is none.
void SelectResComboByName(HWND dialog, int combo, int32_t table, int32_t key) {
    char name[240] = {};
    if (key > 0) LibraryHost().RequestGetRepoItemName(table, key, name, 0);
    if (key <= 0 || name[0] == 0) {
        SendDlgItemMessageA(dialog, combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        return;
    }
    SendDlgItemMessageA(dialog, combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
}

void SelectResHostString(HWND dialog, int combo, int32_t string) {
    const std::string text = ResHostString(string);
    if (text.empty()) return;
    SendDlgItemMessageA(dialog, combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
}

void AddResComboEntry(HWND dialog, int combo, const std::string& text, int32_t data) {
    const LRESULT at = SendDlgItemMessageA(dialog, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (at >= 0) SendDlgItemMessageA(dialog, combo, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
}

// Roles and applications drop out before the filter is looked at, so "all" leaves them out as
// well. With listedKind 9 a record of kind 5 is listed and one of kind 2 is not; with listedKind 1
// only kind 1 remains.
bool IsListedResource(const uint8_t* record) {
    const uint8_t kind = record[resrec::kind.offset];
    if (kind == kResRoleKind || kind == kResApplicationKind) return false;
    const int32_t listed = Resources().listedKind;
    return listed == kResAllKinds || kind == listed;
}

// The filter reads listedKind, so that field must hold the wanted type before this is called.
void FillResourceList() {
    FillListDialog(Resources().frame, kResKeyIndex, resrec::size.bytes, resrec::name.offset, resrec::name.width,
                   IsListedResource);
}

// Also called after the currency and calendar dialogs, so the combos are emptied first or their
// entries would appear twice. Emptying drops the selection, and a caller that wants it kept has to
// remember the keys, as ResourcesGoTo does.
void FillCurrencyAndCalendar(HWND dialog) {
    SendDlgItemMessageA(dialog, resctl::kCurrency, CB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadCurrencyComboPlain(dialog);
    SendDlgItemMessageA(dialog, resctl::kCalendar, CB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadCalendarComboAt(dialog, resctl::kCalendar);
}

void FillOperatingSystems(HWND dialog) {
    SendDlgItemMessageA(dialog, resctl::kOperSysCombo, CB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadTable6ComboByKey(dialog, kResOperSysCodeKind, resctl::kOperSysCombo, 0);
}

// The sample is drawn in the dialog's WM_PAINT from the colour in the record, so a changed record
// shows only after the dialog itself is invalidated, not just the sample control.
void RepaintResourceColour(HWND dialog) {
    InvalidateRect(GetDlgItem(dialog, resctl::kSample), nullptr, TRUE);
    InvalidateRect(dialog, nullptr, TRUE);
}

// New and F6: an empty resource of the selected type with the organisation's defaults.
void ClearResource(HWND dialog) {
    // Record and controls are reset together, because ValidateResource overwrites only part of the
    // record from the controls. The colour, for one, goes to the table just as it stands in the
    // record.
    ResourceDialogState& s = Resources();
    uint8_t* r = ResourceBytes();
    std::fill(s.frame.record.begin(), s.frame.record.end(), uint8_t{0});
    const int32_t type = SelectedResType(dialog);
    r[resrec::kind.offset] = type == kResAllKinds ? kResNoKind : static_cast<uint8_t>(type);
    for (int id : {list_ctl::kName, resctl::kAbbreviation, resctl::kPerUnit, resctl::kOneTime, resctl::kStandard,
                   resctl::kOvertime, resctl::kPercentage})
        SetDlgItemTextA(dialog, id, "");
    ClearListNotes(s.frame);
    bytes::store_i32(r, resrec::colour.offset, kResWhite);
    s.loadedKind = 0;
    for (int id : {resctl::kCurrency, resctl::kCalendar, resctl::kOperSysCombo, resctl::kCoordinator})
        SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    uint8_t settings[kResSettingsBytes] = {};
    LibraryHost().RequestReadOrgSettings(settings);
    // The organisation's defaults are keys, looked up by name in table 8 for calendars and table 5
    // for currencies. A default of 0 leaves the combo without a selection, and validation then
    // asks for one where it is needed.
    SelectResComboByName(dialog, resctl::kCalendar, 8, bytes::load_i32(settings, kResDefaultCalendarAt));
    SelectResComboByName(dialog, resctl::kCurrency, 5, bytes::load_i32(settings, kResDefaultCurrencyAt));
    // The host value is used as a position in the unit combos, not as a unit code: position 2
    // selects the third entry, whose code is 0. Changing the order of kResUnits therefore changes
    // which unit is preset.
    const int32_t position = LibraryHost().RequestGetHostValue(5);
    for (int id : {resctl::kStandardUnit, resctl::kOvertimeUnit})
        SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
    // The units stay blank in the record although the combos show a preset; ReadResourceUnit takes
    // over the shown unit only when the rate is not zero.
    r[resrec::standard_cost_unit.offset] = kResBlankUnit;
    r[resrec::overtime_cost_unit.offset] = kResBlankUnit;
    r[resrec::has_data_fields.offset] = 1;
    SendDlgItemMessageA(dialog, resctl::kPlatform, CB_SETCURSEL, 0, 0);
    CheckDlgButton(dialog, resctl::kInstalled, BST_UNCHECKED);
    SetFocus(GetDlgItem(dialog, list_ctl::kName));
}

// Accepts a combo type as well as a record's kind byte, so 255 is turned into 9 and other values
// are clamped before they index kinds. Kind 1 hides the rates and the platform, kind 5 shows both,
// and "all" shows the rates with an empty label and no platform.
void ShowResourceKindControls(HWND dialog, int32_t kind) {
    ResourceDialogState& s = Resources();
    const int32_t k = kind == kResNoKind ? kResAllKinds : std::clamp(kind, 0, kResAllKinds);
    SetDlgItemTextA(dialog, resctl::kTypeLabel, k == kResAllKinds ? "" : s.kinds[k].participation.c_str());
    const int rates = s.kinds[k].consumable ? SW_HIDE : SW_SHOW;
    for (int id : kResRateGroup) ShowWindow(GetDlgItem(dialog, id), rates);
    const int platform = k == kResMachine ? SW_SHOW : SW_HIDE;
    for (int id : kResPlatformGroup) ShowWindow(GetDlgItem(dialog, id), platform);
}

// CBN_SELCHANGE of the type, and after each save or delete.
void ChangeResourceType(HWND dialog) {
    ResourceDialogState& s = Resources();
    const int32_t type = SelectedResType(dialog);
    ShowResourceKindControls(dialog, type);
    // A new resource takes the chosen kind; "All" leaves it without one.
    ResourceBytes()[resrec::kind.offset] = type == kResAllKinds ? kResNoKind : static_cast<uint8_t>(type);
    // Has to be set before FillResourceList, whose filter reads it.
    s.listedKind = type;
    HWND list = GetDlgItem(dialog, list_ctl::kList);
    // Refilling the list loses the scroll position, so the top row is noted first and put back
    // below.
    const LRESULT top = SendMessage(list, LB_GETTOPINDEX, 0, 0);
    FillResourceList();
    // With a stored resource open, its detail is cleared and the dialog turns to adding, so that
    // the newly chosen type cannot change that resource. While a new resource is being entered,
    // the typed input stays and only its kind changes.
    if (s.frame.addFlag == 0) {
        SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
        ClearResource(dialog);
        EnterListAddMode(s.frame);
    }
    SetFocus(GetDlgItem(dialog, list_ctl::kName));
}

// The order matters: the tables are acquired first, then the kind names are loaded, then the
// combos are filled, and only then does ClearResource select the defaults in them.
// ChangeResourceType comes last and fills the list for the type selected at opening.
BOOL OpenResources(HWND dialog) {
    ResourceDialogState& s = Resources();
    s.frame.dialog = dialog;
    SetListChanged(0);
    s.frame.locks.assign(std::begin(kResourceLocks), std::end(kResourceLocks));
    // A list whose tables cannot be held would save into tables nobody writes back: it ends here.
    if (int32_t failure = AcquireListDialog(s.frame, true)) {
        LibraryHost().RequestShowCatalogError(dialog, 0, failure);
        EndDialog(dialog, 1);
        return TRUE;
    }
    BuildResourceKindNames();
    for (int combo : {resctl::kStandardUnit, resctl::kOvertimeUnit})
        for (const auto& unit : kResUnits) AddResComboEntry(dialog, combo, ResHostString(unit.string), unit.code);
    // The kind travels as item data because kinds 2 and 3 are skipped, so position and kind part
    // company: the entry at position 2 is kind 4.
    for (int32_t k = 0; k < 10; ++k)
        if (k != kResRoleKind && k != kResApplicationKind) AddResComboEntry(dialog, resctl::kType, s.kinds[k].name, k);
    SendDlgItemMessageA(dialog, resctl::kType, CB_SETCURSEL, 0, 0);
    SetDlgItemTextA(dialog, resctl::kTypeLabel, s.kinds[0].participation.c_str());
    ReadListObjectName(s.frame, false);
    SetDlgItemTextA(dialog, list_ctl::kListLabel, (s.frame.objectName + " lis&t").c_str());
    FillCurrencyAndCalendar(dialog);
    LibraryHost().RequestLoadEmployeeCombo(dialog, 1, 0, resctl::kCoordinator);
    FillOperatingSystems(dialog);
    AddResComboEntry(dialog, resctl::kPlatform, ResHostString(1111), 1);
    AddResComboEntry(dialog, resctl::kPlatform, ResHostString(1112), 2);
    // Selects the default calendar, currency and units, which works only once those combos have
    // their entries.
    ClearResource(dialog);
    for (int id : kResHiddenAtOpen) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
    for (int id : kResPlatformGroup) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
    EnterListAddMode(s.frame);
    ChangeResourceType(dialog);
    return TRUE;
}

// The amount is formatted for the resource's currency, so the record's currency has to be settled
// before this is called.
void ShowResourceAmount(HWND dialog, int edit, size_t offset, int32_t currency) {
    char text[100] = {};
    _NumConvSet(bytes::load_f32(ResourceBytes(), offset), text, sizeof text, currency, 3);
    SetDlgItemTextA(dialog, edit, text);
}

void SelectResourceUnit(HWND dialog, int combo, uint8_t unit) {
    // A blank unit (no rate) leaves the combo as it is.
    if (unit == kResBlankUnit) return;
    // The same string the combo was filled with: unit 3 gives string 573, whose entry has code 3.
    SelectResHostString(dialog, combo, 570 + unit);
}

void LoadResource(HWND dialog) {
    ResourceDialogState& s = Resources();
    s.loadedKind = 0;
    // Without a record to load, the detail and the record buffer are not touched further here.
    if (!SelectListRecord(s.frame, kResKeyIndex)) return;
    uint8_t* r = ResourceBytes();
    s.frame.noteTextId = bytes::load_i32(r, resrec::long_text.offset);
    SetDlgItemTextA(dialog, list_ctl::kName, bytes::load_text(r, resrec::name.offset, resrec::name.width).c_str());
    SetDlgItemTextA(dialog, resctl::kAbbreviation,
                    bytes::load_text(r, resrec::abbreviation.offset, resrec::abbreviation.width).c_str());
    const uint8_t kind = r[resrec::kind.offset];
    // A selection made by message sends no CBN_SELCHANGE, so ChangeResourceType does not run: the
    // list keeps its filter and the record just loaded is not cleared. The type combo can
    // therefore show kind 5 while the list still shows all kinds.
    SelectResHostString(dialog, resctl::kType, 900 + kind);
    ShowResourceKindControls(dialog, kind);
    SelectResComboByName(dialog, resctl::kCurrency, 5, bytes::load_i32(r, resrec::currency.offset));
    SelectResComboByName(dialog, resctl::kCalendar, 8, bytes::load_i32(r, resrec::calendar.offset));
    SelectResComboByName(dialog, resctl::kCoordinator, 26, bytes::load_i32(r, resrec::employee.offset));
    // The amounts below need a currency to be formatted with, so a record without one gets
    // currency 1 in the buffer. This comes after the currency combo was set, which stays without a
    // selection in that case, and ValidateResource then insists on a choice.
    if (bytes::load_i32(r, resrec::currency.offset) == 0) bytes::store_i32(r, resrec::currency.offset, 1);
    const int32_t currency = bytes::load_i32(r, resrec::currency.offset);
    ShowResourceAmount(dialog, resctl::kPerUnit, resrec::unit_cost.offset, currency);
    ShowResourceAmount(dialog, resctl::kOneTime, resrec::one_time_cost.offset, currency);
    ShowResourceAmount(dialog, resctl::kStandard, resrec::standard_cost.offset, currency);
    ShowResourceAmount(dialog, resctl::kOvertime, resrec::overtime_cost.offset, currency);
    SelectResourceUnit(dialog, resctl::kStandardUnit, r[resrec::standard_cost_unit.offset]);
    SelectResourceUnit(dialog, resctl::kOvertimeUnit, r[resrec::overtime_cost_unit.offset]);
    s.loadedKind = kind;
    CheckDlgButton(dialog, resctl::kInstalled, r[resrec::installed.offset] != 0 ? BST_CHECKED : BST_UNCHECKED);
    char percentage[64] = {};
    const int32_t value = bytes::load_i32(r, resrec::installed_percentage.offset);
    LibraryHost().RequestFormatTypedValue(1, &value, percentage, 0);
    SetDlgItemTextA(dialog, resctl::kPercentage, percentage);
    SelectResComboByName(dialog, resctl::kOperSysCombo, 6, bytes::load_i32(r, resrec::operating_system.offset));
    // The platform strings are 1110 plus the stored type, so type 1 finds string 1111 and type 2
    // string 1112, the two entries added at opening.
    SelectResHostString(dialog, resctl::kPlatform, 1110 + r[resrec::platform_type.offset]);
    RepaintResourceColour(dialog);
}

// Shown as the kind leaves it, also before the dialog itself is on screen.
bool IsResEditShown(HWND dialog, int id) {
    // Reads the control's own style bit. IsWindowVisible would also ask whether the parent is
    // visible.
    return (static_cast<DWORD>(GetWindowLongA(GetDlgItem(dialog, id), GWL_STYLE)) & WS_VISIBLE) != 0;
}

// A cost or rate (only while its edit shows) into the record; 0 or a message, `focus` set.
int32_t ReadResourceAmount(HWND dialog, int edit, size_t offset, int* focus) {
    // A hidden amount is passed over and the record keeps the value it had, so the rates of a
    // consumable are neither read nor checked.
    if (!IsResEditShown(dialog, edit)) return 0;
    float value = 0;
    if (const int32_t n = LibraryHost().RequestReadAmountField(dialog, edit, &value); n != 0) {
        *focus = edit;
        return n;
    }
    bytes::store_f32(ResourceBytes(), offset, value);
    return 0;
}

// A rate's unit: the unit combo's item data when the rate is not 0, a blank otherwise.
int32_t ReadResourceUnit(HWND dialog, size_t rateOffset, int combo, size_t unitOffset, int* focus) {
    // Works on the rate already stored in the record, not on the edit's text, so
    // ReadResourceAmount must have run for the same rate first.
    uint8_t* r = ResourceBytes();
    // Blank is the starting value, so both the exit for a zero rate and the one for a missing unit
    // leave the record without a unit.
    r[unitOffset] = kResBlankUnit;
    if (bytes::load_f32(r, rateOffset) == 0) return 0;
    const int32_t unit = SelectedItemData(dialog, combo, -1);
    if (unit < 0) {
        *focus = combo;
        return kResNoUnit;
    }
    r[unitOffset] = static_cast<uint8_t>(unit);
    return 0;
}

// Runs for every kind, the platform controls being shown or not. Without the check mark only the
// installed flag is written, and the percentage in the record stays as it was.
int32_t ReadInstalledPercentage(HWND dialog, int* focus) {
    uint8_t* r = ResourceBytes();
    const bool installed = IsDlgButtonChecked(dialog, resctl::kInstalled) == BST_CHECKED;
    r[resrec::installed.offset] = installed ? 1 : 0;
    if (!installed) return 0;
    char text[72] = {};
    GetDlgItemTextA(dialog, resctl::kPercentage, text, sizeof text);
    const std::string trimmed = TrimmedText(text);
    double value = 0;
    // The length test comes first, then the parse, then the limit on the whole part. "100" passes
    // and "101" is refused; a parsed value of 9.5 is stored as 9, since the cast below drops the
    // fraction.
    if (trimmed.size() > static_cast<size_t>(kResMostPercentChars) ||
        LibraryHost().RequestParseCurrencyAmount(trimmed.c_str(), &value, 0, 0) != 0 || std::trunc(value) > kResMostPercent) {
        *focus = resctl::kPercentage;
        return kResBadPercentage;
    }
    bytes::store_i32(r, resrec::installed_percentage.offset, static_cast<int32_t>(value));
    return 0;
}

// Returns 0 or the number of the first message that applies, with the control to go to in focus.
// Values are written into the record as they pass, so after a refusal the record is partly
// updated; the controls still hold the input, and the next attempt reads them again from the
// start.
int32_t ValidateResource(HWND dialog, int* focus) {
    ResourceDialogState& s = Resources();
    uint8_t* r = ResourceBytes();
    *focus = list_ctl::kName;
    // An update needs a loaded record. In add mode a key of 0 is normal, because SaveResource
    // draws the key only just before writing.
    if (s.frame.addFlag == 0 && s.frame.recordKey() == 0) return kResNothingSelected;
    char padded[kListNameBytes] = {};
    if (int32_t error = ReadListName(dialog, kResNameTooLong, padded)) return error;
    bytes::store_padded(r, resrec::name.offset, resrec::name.width, std::string(padded, kResNameWidth));
    // The kind comes from the record, where ChangeResourceType or LoadResource put it; the type
    // combo is only consulted below to see that a type is chosen at all.
    const uint8_t kind = r[resrec::kind.offset];
    // A name has to be unique within its kind only: a machine and a consumable may share one. The
    // resource being edited finds itself here and is passed over by its key.
    const FoundHostRecords same = FindHostRecords(kResourceTable, kResNameIndex, padded, kListNameBytes);
    for (size_t i = 0; same.status == 0 && i < same.count(); ++i) {
        const uint8_t other = same.record(i)[resrec::kind.offset];
        if (bytes::load_i32(same.record(i), resrec::key.offset) != s.frame.recordKey() && other != kResRoleKind &&
            other != kResApplicationKind && other == kind)
            return kResNameTaken;
    }
    if (SelectedResType(dialog) == kResAllKinds || kind == kResNoKind) return kResNoType;

    char abbreviation[72] = {};
    GetDlgItemTextA(dialog, resctl::kAbbreviation, abbreviation, sizeof abbreviation);
    const std::string shortName = TrimmedText(abbreviation);
    if (shortName.size() > kResAbbreviationWidth) {
        *focus = resctl::kAbbreviation;
        return kResAbbreviationTooLong;
    }
    // An abbreviation is stored padded with blanks to ten characters, so "SRV" gets seven of them,
    // while an empty one stays all zero bytes. The field is wiped first so that nothing of a
    // former abbreviation is left behind.
    std::memset(r + resrec::abbreviation.offset, 0, resrec::abbreviation.width);
    if (!shortName.empty()) {
        const std::string paddedShort = shortName + std::string(kResAbbreviationWidth - shortName.size(), ' ');
        bytes::store_text(r, resrec::abbreviation.offset, resrec::abbreviation.width, paddedShort);
        SetDlgItemTextA(dialog, resctl::kAbbreviation, paddedShort.c_str());
    }
    bytes::store_i32(r, resrec::employee.offset, ResComboKeyOrZero(dialog, resctl::kCoordinator));

    // All four amounts are read before the units, since a unit is required or blanked according to
    // the rate now in the record.
    if (int32_t n = ReadResourceAmount(dialog, resctl::kPerUnit, resrec::unit_cost.offset, focus)) return n;
    if (int32_t n = ReadResourceAmount(dialog, resctl::kOneTime, resrec::one_time_cost.offset, focus)) return n;
    if (int32_t n = ReadResourceAmount(dialog, resctl::kStandard, resrec::standard_cost.offset, focus)) return n;
    if (int32_t n = ReadResourceAmount(dialog, resctl::kOvertime, resrec::overtime_cost.offset, focus)) return n;
    if (int32_t n = ReadResourceUnit(dialog, resrec::standard_cost.offset, resctl::kStandardUnit,
                                     resrec::standard_cost_unit.offset, focus))
        return n;
    if (int32_t n = ReadResourceUnit(dialog, resrec::overtime_cost.offset, resctl::kOvertimeUnit,
                                     resrec::overtime_cost_unit.offset, focus))
        return n;

    if (SendDlgItemMessageA(dialog, resctl::kCurrency, CB_GETCURSEL, 0, 0) < 0) {
        *focus = resctl::kCurrency;
        return kResNothingSelected;
    }
    bytes::store_i32(r, resrec::currency.offset, ResComboKeyOrZero(dialog, resctl::kCurrency));
    // Reset before the kind is looked at, so a consumable is saved without a calendar even if the
    // combo, hidden for that kind, still has a default selected.
    bytes::store_i32(r, resrec::calendar.offset, 0);
    if (kind != kResConsumable) {
        if (SendDlgItemMessageA(dialog, resctl::kCalendar, CB_GETCURSEL, 0, 0) < 0) {
            *focus = resctl::kCalendar;
            return kResNoCalendar;
        }
        bytes::store_i32(r, resrec::calendar.offset, ResComboKeyOrZero(dialog, resctl::kCalendar));
    }

    std::memset(r + resrec::cleared_text.offset, 0, resrec::cleared_text.width);
    if (int32_t n = ReadInstalledPercentage(dialog, focus)) return n;
    // Without a selection the record keeps its platform type; the same holds for the operating
    // system below.
    if (const int32_t platform = SelectedItemData(dialog, resctl::kPlatform, -1); platform >= 0)
        r[resrec::platform_type.offset] = static_cast<uint8_t>(platform);
    if (SendDlgItemMessageA(dialog, resctl::kOperSysCombo, CB_GETCURSEL, 0, 0) >= 0)
        bytes::store_i32(r, resrec::operating_system.offset, SelectedItemData(dialog, resctl::kOperSysCombo, 0));
    return 0;
}

// The notes are saved before the record because the record carries the id of their text. If saving
// them fails, the resource itself is not written.
int32_t SaveResource() {
    ResourceDialogState& s = Resources();
    uint8_t* r = ResourceBytes();
    // Kept so that the notes can be taken back to this text if the record cannot be written
    // afterwards.
    const int32_t textIdBefore = bytes::load_i32(r, resrec::long_text.offset);
    int32_t textId = textIdBefore;
    if (const int32_t status = SaveListNotes(s.frame, &textId); status != 0) return status;
    bytes::store_i32(r, resrec::long_text.offset, textId);
    s.frame.noteTextId = textId;
    int32_t status = 0;
    if (s.frame.addFlag == 0) {
        status = LibraryHost().RequestWriteRepoRecord(kResWriteUpdate, kResourceTable, r);
    } else {
        // The key is drawn at the last moment, after validation and notes have succeeded, so a
        // refused input uses up no key.
        bytes::store_i32(r, resrec::key.offset, LibraryHost().RequestNextRepoKey(kResourceTable));
        status = LibraryHost().RequestWriteRepoRecord(kResWriteAdd, kResourceTable, r);
        // A resource that was not added has no key: a second try adds it again.
        if (status != 0) bytes::store_i32(r, resrec::key.offset, 0);
    }
    // The notes were already saved at this point. They are taken back, and the record gets the
    // text id that results, so that a second try starts from matching record and notes.
    if (status != 0) bytes::store_i32(r, resrec::long_text.offset, TakeBackListNotes(s.frame, textIdBefore));
    return status;
}

// Check and save; false (the detail kept as the user left it) when either failed, with its message shown.
bool ValidateAndSaveResource(HWND dialog) {
    int focus = list_ctl::kName;
    // Validation yields a message number and the place to correct, while a failed save yields a
    // host status and leaves the focus where it was. The two go in different arguments of the
    // message call.
    if (const int32_t error = ValidateResource(dialog, &focus); error != 0) {
        LibraryHost().RequestShowCatalogError(dialog, error, 0);
        SetFocus(GetDlgItem(dialog, focus));
        return false;
    }
    if (const int32_t status = SaveResource(); status != 0) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return false;
    }
    SetListChanged(1);
    return true;
}

// ChangeResourceType refills the list, but in add mode it leaves the detail alone, so New is sent
// as well to empty it. SendMessage returns only when that is done.
void AfterResourceChange(HWND dialog) {
    ChangeResourceType(dialog);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kNew, 0), 0);
}

// Clearing the list selection by message sends no LBN_SELCHANGE, so LoadResource does not run and
// fill the detail again.
void NewResource(HWND dialog) {
    ResourceDialogState& s = Resources();
    ClearResource(dialog);
    SendDlgItemMessageA(dialog, list_ctl::kList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    EnterListAddMode(s.frame);
    RepaintResourceColour(dialog);
}

// Checks run from the outside in: a resource must be loaded, no job may refer to it, no process
// may use it, and the user must confirm. Nothing is deleted until all four have passed.
void DeleteResource(HWND dialog) {
    ResourceDialogState& s = Resources();
    const int32_t key = s.frame.recordKey();
    if (key == 0) {
        LibraryHost().RequestShowCatalogError(dialog, kResNothingSelected, 0);
        return;
    }
    // The result is already the number of the message to show, with 0 meaning that no reference
    // was found.
    if (const int32_t use = FindJobReference(key); use != 0) {
        LibraryHost().RequestShowCatalogError(dialog, use, 0);
        return;
    }
    if (!ListObjectFreeOfProcesses(dialog, kResProcessObjectKind, key)) return;
    if (LibraryHost().RequestAskCatalogOkCancel(dialog, kResConfirmDelete, 0) != IDOK) return;
    int32_t textId = 0;
    int32_t status = SaveListNotes(s.frame, &textId);
    // The stored record is what goes: a resource that cannot be read again is not deleted.
    FoundHostRecords stored = FindHostRecordsByKey(kResourceTable, kResKeyIndex, key);
    // From here each step runs only while status is 0, so the first failure is the one shown. The
    // count is tested before record(0) is touched, and an empty result becomes kResNotFound. The
    // notes go before the record, because their id is read from it.
    if (status == 0) status = stored.status;
    if (status == 0 && stored.count() == 0) status = kResNotFound;
    if (status == 0) status = DeleteListNotes(s.frame, bytes::load_i32(stored.record(0), resrec::long_text.offset));
    if (status == 0) status = LibraryHost().RequestWriteRepoRecord(kResWriteDelete, kResourceTable, stored.record(0));
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
        return;
    }
    SetListChanged(1);
    AfterResourceChange(dialog);
}

void ShowResourceNotes(HWND dialog) {
    ResourceDialogState& s = Resources();
    const std::string label = ResHostString(900 + ResourceBytes()[resrec::kind.offset]);
    (void)dialog;
    ShowListNotes(s.frame, label.c_str(), 0, false);
}

// The colour goes into the record buffer only, and reaches the table with the next successful
// save. Choosing another resource before that drops it.
void ChooseResourceColour(HWND dialog) {
    COLORREF colour = static_cast<COLORREF>(bytes::load_i32(ResourceBytes(), resrec::colour.offset));
    LibraryHost().RequestChooseColorDialog(dialog, &colour);
    bytes::store_i32(ResourceBytes(), resrec::colour.offset, static_cast<int32_t>(colour));
    RepaintResourceColour(dialog);
    SetFocus(GetDlgItem(dialog, list_ctl::kName));
}

void ResourcesGoTo(HWND dialog, int id) {
    if (id == resctl::kOperSys) {
        // The selection is remembered as a key, not as text or position, because the code dialog
        // can change the entries and the refill empties the combo. The key is looked up again
        // afterwards, and 0 means there was nothing to restore.
        const int32_t system = ResComboKeyOrZero(dialog, resctl::kOperSysCombo);
        RunCodeNewDialog(kResOperSysCodeKind, dialog, 0);
        FillOperatingSystems(dialog);
        if (system > 0) SelectResComboByName(dialog, resctl::kOperSysCombo, 6, system);
        return;
    }
    // Both keys are kept whichever of the two dialogs is opened, since FillCurrencyAndCalendar
    // reloads both combos.
    const int32_t currency = ResComboKeyOrZero(dialog, resctl::kCurrency);
    const int32_t calendar = ResComboKeyOrZero(dialog, resctl::kCalendar);
    if (id == resctl::kCurrencies)
        LibraryHost().RequestShowCurrencyAddDialog(dialog);
    else
        LibraryHost().RequestRunCalendarDialog(dialog);
    FillCurrencyAndCalendar(dialog);
    if (currency > 0) SelectResComboByName(dialog, resctl::kCurrency, 5, currency);
    if (calendar > 0) SelectResComboByName(dialog, resctl::kCalendar, 8, calendar);
}

// Both OK and Cancel end here. Cancel gives up only the detail on screen: resources already saved
// with Next or removed with Delete are written back as well. The write-back comes before
// ReleaseListDialog, while the tables are still held.
void CloseResources(HWND dialog) {
    ResourceDialogState& s = Resources();
    // The dialog closes also when the table could not be written back: the failure is shown.
    if (const int32_t status = WriteBackListTables(&kResourceTable, 1); status != 0)
        LibraryHost().RequestShowCatalogError(dialog, 0, status);
    LibraryHost().RequestBroadcastChangeNotice('O');
    ReleaseListDialog(s.frame);
    EndDialog(dialog, 1);
}

void PaintResources(HWND dialog) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(dialog, &ps);
    // The two numbers around the array size are the first and last index, not a count: with 21 ids
    // they are 0 and 20.
    LibraryHost().RequestDrawDialogControlFrames(dc, dialog, kResourceFrames, 0,
                                                 static_cast<int32_t>(std::size(kResourceFrames)) - 1, 1);
    // Taken from the record each time, so the sample follows loading, clearing and the colour
    // choice without a copy of its own.
    LibraryHost().RequestPaintColorSample(dc, dialog, static_cast<COLORREF>(bytes::load_i32(ResourceBytes(), resrec::colour.offset)),
                                          resctl::kSample);
    EndPaint(dialog, &ps);
    SetComboDroppedWidth(dialog, resctl::kOperSysCombo);
}

BOOL ResourcesCommand(HWND dialog, int id, int code) {
    ResourceDialogState& s = Resources();
    // While frame.notes is 0, each command is taken and dropped, Cancel included.
    if (s.frame.notes == 0) return TRUE;
    // Tested before the id, so typing in whichever edit it is only refreshes the buttons. The code
    // is distinct from the selection codes of the list and the combos handled below.
    if (code == EN_CHANGE) {
        UpdateListButtons(s.frame);
        return TRUE;
    }
    // The button cases do not look at the notification code, so a command sent by the program with
    // code 0 works like a click. AfterResourceChange and the OK case rely on this.
    switch (id) {
    case list_ctl::kList:
        if (code == LBN_SELCHANGE) LoadResource(dialog);
        return TRUE;
    case resctl::kType:
        if (code == CBN_SELCHANGE) ChangeResourceType(dialog);
        return TRUE;
    case list_ctl::kNew: NewResource(dialog); return TRUE;
    case list_ctl::kNext:
        if (ValidateAndSaveResource(dialog)) AfterResourceChange(dialog);
        return TRUE;
    case list_ctl::kOk:
        // OK is a save followed by Cancel's close. When the save is refused nothing is sent, and
        // the dialog stays open with the input in place.
        if (ValidateAndSaveResource(dialog)) SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list_ctl::kCancel, 0), 0);
        return TRUE;
    case list_ctl::kDelete: DeleteResource(dialog); return TRUE;
    case list_ctl::kNotes: ShowResourceNotes(dialog); return TRUE;
    case resctl::kColour: ChooseResourceColour(dialog); return TRUE;
    case resctl::kCurrencies: case resctl::kCalendars: case resctl::kOperSys: ResourcesGoTo(dialog, id); return TRUE;
    case list_ctl::kCancel: CloseResources(dialog); return TRUE;
    default: return FALSE;
    }
}

INT_PTR ResourcesProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return OpenResources(dialog);
    case WM_PAINT: PaintResources(dialog); return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        // The result is returned as it is, because for these messages Windows expects a brush and
        // not a plain TRUE.
        return ListDialogColor(dialog, message, wParam);
    case WM_COMMAND: return ResourcesCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_MENUCHAR: return HandleListMnemonic(dialog, wParam) ? TRUE : FALSE;
    default: return FALSE;
    }
}

}  // namespace

int32_t RunResNewPlDialog(HWND owner, int32_t id) {
    // The state outlives the dialog, so it is replaced here; otherwise the record, filter and
    // frame of the previous run would still be in it.
    Resources() = ResourceDialogState{};
    ResourceDialogState& s = Resources();
    s.id = id;
    s.frame.table = kResourceTable;
    // The buffer gets its full length before the dialog opens, since the helpers write at fixed
    // offsets into it without checking the size.
    s.frame.record.assign(resrec::size.bytes, 0);
    DialogTemplate tpl{};
    tpl.caption = "Resources";
    tpl.cx = 388;
    tpl.cy = 258;
    tpl.items = kResourceItems;
    tpl.count = std::size(kResourceItems);
    RegisterDialogTemplate(FieldsModule().instance, kResourceTemplate, tpl);
    // MAKELONG puts the id in the high word, so id 7 arrives as 0x00070000. The cast to WORD keeps
    // only the low 16 bits of the id.
    DialogBoxParamA(FieldsModule().instance, kResourceTemplate, owner, ResourcesProc,
                    static_cast<LPARAM>(MAKELONG(0, static_cast<WORD>(id))));
    // Covers the exit where OpenResources could not acquire the tables and ended the dialog
    // without CloseResources. After a normal close this is the second release, so
    // ReleaseListDialog has to tolerate being called twice.
    ReleaseListDialog(s.frame);
    return 1;
}
