// "ORGHEAD", the organisation's header data in its settings record (table 1): name, discount rate,
// location, calendar, currency, mission statement, publisher administrator and the policy text (a
// note of table 57 whose key the record keeps). Opening only reads: a stored rate out of range is
// shown as 0 and written only when the user confirms with OK.
#include "app/orgdialogs/org_services.h"

#include "app/base/combo_selection.h"
#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/base/number_input.h"
#include "app/base/org_values.h"
#include "app/base/typed_value_text.h"
#include "app/documents/item_names.h"
#include "app/documents/long_texts.h"
#include "app/documents/organisation_files.h"
#include "app/orgdialogs/calendar_rules.h"
#include "app/orgdialogs/org_list_dialog.h"
#include "app/orgdialogs/org_sheets.h"
#include "app/orgdialogs/reference_checks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Edits one working copy of the settings record, shared through OrgHead. Opening reads the record
// into the copy, fills the combos and then selects the keys the copy holds. OK keeps a fixed
// order: the fields are checked and put into the copy, the policy note is stored so that its key
// reaches the copy, and only then is the record written. The buttons beside the combos open other
// dialogs, after which the combos are filled again and selected from the copy. Cancel leaves the
// record unwritten.
constexpr const char* kOrgHeadTemplate = "ORGHEAD";
constexpr int kOrgName = 450;
constexpr int kMission = 451;
constexpr int kDataBase = 452;
constexpr int kDiscount = 733;
constexpr int kLocationCombo = 501;
constexpr int kCalendarCombo = 1010;
constexpr int kCurrencyCombo = 631;
constexpr int kAdministratorCombo = 333;
constexpr int kLocationButton = 521;
constexpr int kCalendarButton = 826;
constexpr int kCurrencyButton = 630;
constexpr int kAdministratorButton = 444;
constexpr int kPolicyText = 260;
constexpr int kPolicyChars = 1998;
// Byte positions in the packed settings record. The 32-bit keys at 3, 7 and 11 lie on no 4-byte
// boundary, so they are read and written through the bytes helpers and not through a cast pointer.
// The name field covers bytes 15 to 49 and ends where the rate begins.
constexpr int32_t kCalendarKey = 3;
constexpr int32_t kLocationKey = 7;
constexpr int32_t kCurrencyKey = 11;
constexpr int32_t kNameOffset = 15;
constexpr int32_t kRateOffset = 50;
constexpr int32_t kDataBaseOffset = 54;
constexpr int32_t kMissionOffset = 140;
constexpr int32_t kAdministrator = 398;
constexpr int32_t kPolicyKey = 180;
constexpr int32_t kLocationTable = 30;
constexpr int32_t kEmployeesTable = 26;

// The settings are held as the complete record, so that fields the dialog does not show are
// written back as they were read.
struct OrgHeadState {
    uint8_t settings[kOrgSettingsBytes] = {};
    std::string policy;  // the general section of the policy note as it was read
};

// One instance serves the dialog procedure and its helpers, so two of these dialogs cannot be open
// at once without sharing their data.
OrgHeadState& OrgHead() {
    static OrgHeadState state;
    return state;
}

// The key is attached at the index CB_ADDSTRING returns, since a sorted combo may place the entry
// anywhere. A negative index means that nothing was added, and then no key is set.
void AddComboEntry(HWND dialog, int combo, const std::string& text, int32_t key) {
    const LRESULT at = SendDlgItemMessageA(dialog, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (at >= 0) SendDlgItemMessageA(dialog, combo, CB_SETITEMDATA, static_cast<WPARAM>(at), key);
}

// Clears the selection, then looks for the entry carrying the key. Key 0 and a key that is no
// longer listed leave the combo without a selection. The loop runs to the end, so of two entries
// with the same key the later one wins.
void SelectComboKey(HWND dialog, int combo, int32_t key) {
    SendDlgItemMessageA(dialog, combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    const LRESULT count = SendDlgItemMessageA(dialog, combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (SendDlgItemMessageA(dialog, combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == key && key != 0)
            SendDlgItemMessageA(dialog, combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

// Rebuilds the four combos and so loses their selections; SelectKeys has to follow. Currencies and
// calendars come as finished lists, while for locations and employees the keys are gathered from
// the table and each name is then looked up by its key.
void FillCombos(HWND dialog) {
    SendDlgItemMessageA(dialog, kCurrencyCombo, CB_RESETCONTENT, 0, 0);
    for (const CurrencyEntry& e : ListCurrencies()) AddComboEntry(dialog, kCurrencyCombo, e.name, e.key);
    SendDlgItemMessageA(dialog, kCalendarCombo, CB_RESETCONTENT, 0, 0);
    for (const CalendarListEntry& e : ListCalendars()) AddComboEntry(dialog, kCalendarCombo, e.name, e.id);
    for (int combo : {kLocationCombo, kAdministratorCombo}) {
        SendDlgItemMessageA(dialog, combo, CB_RESETCONTENT, 0, 0);
        // The blank entry with key 0 lets the user choose to have no administrator.
        if (combo == kAdministratorCombo) AddComboEntry(dialog, combo, "", 0);
        const int32_t table = combo == kLocationCombo ? kLocationTable : kEmployeesTable;
        const size_t width = combo == kLocationCombo ? 255 : 483;
        // Gathered first, so that the table lock, which lives only in the inner block, has ended
        // before the names are looked up.
        std::vector<int32_t> keys;
        {
            const RepoTableLock lock(table, 0);
            // A table that cannot be locked or read leaves its combo without records, and the loop
            // goes on with the next combo.
            if (lock.failed()) continue;
            RepoReply reply = RunRepoRequest(repo_op::Access, table, 0, 0, nullptr);
            if (reply.status != 0 || reply.count <= 0 || !reply.records || !reply.block) continue;
            const auto* order = static_cast<const int32_t*>(GlobalLock(reply.block));
            const auto* records = static_cast<const uint8_t*>(GlobalLock(reply.records));
            // The order block holds record positions, and a record starts with its 32-bit key:
            // position 2 in the location table is read at byte 2 * 255 = 510.
            for (int32_t i = 0; order && records && i < reply.count; ++i)
                keys.push_back(bytes::load_i32(records, static_cast<size_t>(order[i]) * width));
            if (records) GlobalUnlock(reply.records);
            if (order) GlobalUnlock(reply.block);
        }
        for (int32_t key : keys) {
            char name[300] = "";
            GetRepoItemName(table, key, name, 0);
            if (name[0]) AddComboEntry(dialog, combo, name, key);
        }
    }
}

void SelectKeys(HWND dialog) {
    const uint8_t* s = OrgHead().settings;
    SelectComboKey(dialog, kCurrencyCombo, bytes::load_i32(s, kCurrencyKey));
    SelectComboKey(dialog, kLocationCombo, bytes::load_i32(s, kLocationKey));
    SelectComboKey(dialog, kCalendarCombo, bytes::load_i32(s, kCalendarKey));
    SelectComboKey(dialog, kAdministratorCombo, bytes::load_i32(s, kAdministrator));
}

// Reads no more than the field's width, because a full field has no terminator: a 35-character
// name takes up all of bytes 15 to 49. Trailing blanks count as padding and are dropped.
std::string SettingsText(int32_t offset, size_t width) {
    const char* p = reinterpret_cast<const char*>(OrgHead().settings + offset);
    std::string text(p, strnlen(p, width));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Checks and copies the fields; false when one is refused (its message shown).
bool ReadOrgHeadFields(HWND dialog) {
    // The copy is changed only after the name, the mission statement and the rate have passed
    // their checks, so a refused field leaves it as it was.
    uint8_t* s = OrgHead().settings;
    char name[70] = {};
    // At most 69 characters are copied into the zeroed array, so its last byte stays the
    // terminator. The mission statement and the rate are read in the same way.
    std::strncpy(name, org_list::Text(dialog, kOrgName).c_str(), 69);
    if (const int32_t refused = CheckOrgName(name)) {
        if (refused != 1) {
            org_list::Refuse(dialog, refused, kOrgName);
            return false;
        }
        SetFocus(GetDlgItem(dialog, kOrgName));
        ShowErrorBox(dialog, kOrgNameTooLong, 0, MB_OK | MB_ICONSTOP);
        return false;
    }
    SetDlgItemTextA(dialog, kOrgName, name);
    char mission[70] = {};
    std::strncpy(mission, org_list::Text(dialog, kMission).c_str(), 69);
    if (CheckMissionStatement(mission) != 0) {
        org_list::Refuse(dialog, 3, kMission);
        return false;
    }
    char rateText[70] = {};
    std::strncpy(rateText, org_list::Text(dialog, kDiscount).c_str(), 69);
    float rate = 0;
    if (const int32_t refused = CheckDiscountRate(rateText, &rate)) {
        org_list::Refuse(dialog, refused, kDiscount);
        return false;
    }
    // Clearing the whole field first removes the tail of a longer old name. The name must be no
    // longer than 35 bytes here, as the rate follows directly at 50.
    std::memset(s + kNameOffset, 0, 35);
    std::memcpy(s + kNameOffset, name, std::strlen(name));
    std::memset(s + kMissionOffset, 0, 35);
    std::memcpy(s + kMissionOffset, mission, std::strlen(mission));
    bytes::store_i32(s, kCurrencyKey, SelectedItemData(dialog, kCurrencyCombo, 0));
    bytes::store_i32(s, kLocationKey, SelectedItemData(dialog, kLocationCombo, 0));
    bytes::store_i32(s, kCalendarKey, SelectedItemData(dialog, kCalendarCombo, 0));
    bytes::store_i32(s, kAdministrator, SelectedItemData(dialog, kAdministratorCombo, 0));
    bytes::store_f32(s, kRateOffset, rate);
    return true;
}

// The policy text of edit 260 into its note when it changed: a new note for a record without one,
// else the note's text replaced; the key goes into the settings copy. False when the text cannot be
// stored (message 0 with the status 13 shown).
bool StorePolicyText(HWND dialog) {
    OrgHeadState& s = OrgHead();
    // The extra character is room for the terminator GetDlgItemTextA writes; its return value does
    // not count it, so the resize leaves just the text.
    std::string text(kPolicyChars + 1, '\0');
    text.resize(static_cast<size_t>(GetDlgItemTextA(dialog, kPolicyText, text.data(), kPolicyChars + 1)));
    // Comparing with the text as it was read lets OK pass without touching the note when the
    // policy was not edited.
    if (text == s.policy) return true;
    const int32_t key = bytes::load_i32(s.settings, kPolicyKey);
    if (text.empty()) {
        // An emptied policy keeps no note.
        if (key != 0) DeleteLongText(key, 0);
        bytes::store_i32(s.settings, kPolicyKey, 0);
        s.policy.clear();
        return true;
    }
    // Both calls return the key to keep, which is why it is stored again even after an update. On
    // 0 the copy and the remembered text stay as they were.
    const int32_t stored = key != 0 ? UpdateNoteText(text.c_str(), key) : StoreNewNoteText(text.c_str());
    if (stored == 0) {
        ShowCatalogError(dialog, 0, repo_status::NoMemory);
        return false;
    }
    bytes::store_i32(s.settings, kPolicyKey, stored);
    // Remembered for a second OK after the settings record could not be written: the text then
    // counts as unchanged and no further note is made, while its key is already in the copy.
    s.policy = text;
    return true;
}

void RegisterOrgHeadTemplate() {
    static const DialogItem items[] = {
        {0, "Static", "Name"},
        {kOrgName, "Edit", nullptr, ES_AUTOHSCROLL},
        {0, "Static", "Discount Rate"},
        {kDiscount, "Edit", nullptr, ES_AUTOHSCROLL},
        {500, "Static", "Location "},
        {kLocationCombo, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL},
        {103, "Static", "Calendar"},
        {kCalendarCombo, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL},
        {0, "Static", "Currency"},
        {kCurrencyCombo, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL},
        {0, "Static", "Mission Statement"},
        {kMission, "Edit", nullptr, ES_AUTOHSCROLL},
        {0, "Static", "Publisher Administartor"},
        {kAdministratorCombo, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL},
        {0, "Static", "Policy"},
        {kPolicyText, "Edit", nullptr, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL, -1, -1, 0, 40},
        {0, "Static", "Data Base Name"},
        {kDataBase, "Edit", nullptr, ES_AUTOHSCROLL | ES_READONLY},
        {kLocationButton, "Button", "&Location", BS_PUSHBUTTON},
        {kCalendarButton, "Button", "Cale&ndar", BS_PUSHBUTTON},
        {kCurrencyButton, "Button", "Curr&ency", BS_PUSHBUTTON},
        {kAdministratorButton, "Button", "Emplo&yee", BS_PUSHBUTTON},
        {org_list::kOk, "Button", "&OK", BS_DEFPUSHBUTTON},
        {org_list::kCancel, "Button", "&Cancel", BS_PUSHBUTTON},
    };
    DialogTemplate dialog;
    dialog.caption = "Organization Info";
    dialog.cx = 250;
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterDialogTemplate(0, kOrgHeadTemplate, dialog);
}

// The reset to 0 affects only the local variable; the copy keeps the stored bytes until
// ReadOrgHeadFields puts the rate from the edit there.
void ShowRate(HWND dialog) {
    float rate = bytes::load_f32(OrgHead().settings, kRateOffset);
    if (IsOutOfFloatRange(rate)) rate = 0;
    char text[64] = "";
    FormatTypedValue(2, &rate, text, sizeof text);
    SetDlgItemTextA(dialog, kDiscount, text);
}

INT_PTR CALLBACK OrgHeadDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    OrgHeadState& s = OrgHead();
    switch (message) {
    case WM_INITDIALOG: {
        // This comes first because the fields and selections below are taken from the copy. If the
        // read fails, the dialog ends before any of them is filled.
        const int32_t status = ReadOrgSettings(s.settings);
        if (status != 0) {
            ShowCatalogError(dialog, 0, status);
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        SetWindowTextA(dialog, "Repository : Organization Info");
        FillCombos(dialog);
        SetDlgItemTextA(dialog, kOrgName, SettingsText(kNameOffset, 35).c_str());
        SetDlgItemTextA(dialog, kDataBase, SettingsText(kDataBaseOffset, 80).c_str());
        SetDlgItemTextA(dialog, kMission, SettingsText(kMissionOffset, 35).c_str());
        const int32_t policyKey = bytes::load_i32(s.settings, kPolicyKey);
        s.policy = policyKey != 0 ? NoteSectionText(policyKey, 0) : std::string();
        SendDlgItemMessageA(dialog, kPolicyText, EM_LIMITTEXT, kPolicyChars, 0);
        SetDlgItemTextA(dialog, kPolicyText, s.policy.c_str());
        // The keys are matched against the item data of the entries, so the combos must be filled
        // by now.
        SelectKeys(dialog);
        ShowRate(dialog);
        return TRUE;
    }
    case WM_PAINT: {
        static const int32_t framed[] = {kOrgName, kCurrencyCombo, kLocationCombo, kCalendarCombo,
                                         kMission, kDiscount, kPolicyText, kAdministratorCombo};
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(dialog, &paint);
        // The indexes name the first and the last control to frame, 0 to 7 for the eight listed.
        DrawDialogControlFrames(dc, dialog, framed, 0, static_cast<int32_t>(std::size(framed)) - 1, 1);
        EndPaint(dialog, &paint);
        return TRUE;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    // Returning 0 supplies no brush and leaves the colours to the default handling.
    case WM_CTLCOLORBTN: return 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case org_list::kOk:
        case IDOK:
            // A failure in any of the three steps returns without ending the dialog, so the user
            // keeps the input and can try again.
            if (!ReadOrgHeadFields(dialog)) return TRUE;
            if (!StorePolicyText(dialog)) return TRUE;
            if (const int32_t status = WriteOrgSettings(s.settings)) {
                ShowCatalogError(dialog, 0, status);
                return TRUE;
            }
            // Set only once the record is written, so the running program does not take up a
            // calendar or currency that failed to be stored.
            OrgValues().currentCalendar = bytes::load_i32(s.settings, kCalendarKey);
            OrgValues().currentCurrency = bytes::load_i32(s.settings, kCurrencyKey);
            SaveOrgTextsTable();
            EndDialog(dialog, IDOK);
            return TRUE;
        case org_list::kCancel: EndDialog(dialog, IDCANCEL); return TRUE;
        case kCalendarButton:
            // The selection goes into the copy first, because FillCombos empties the combo and
            // SelectKeys selects from the copy. A calendar deleted in the meantime matches no
            // entry and leaves the combo unselected.
            bytes::store_i32(s.settings, kCalendarKey, SelectedItemData(dialog, kCalendarCombo, 0));
            RunCalendarDialog(dialog);
            FillCombos(dialog);
            SelectKeys(dialog);
            return TRUE;
        case kCurrencyButton:
            bytes::store_i32(s.settings, kCurrencyKey, SelectedItemData(dialog, kCurrencyCombo, 0));
            ShowCurrencyAddDialog(dialog);
            FillCombos(dialog);
            SelectKeys(dialog);
            return TRUE;
        case kAdministratorButton:
            bytes::store_i32(s.settings, kAdministrator, SelectedItemData(dialog, kAdministratorCombo, 0));
            // The sheet is reached through an installed function that may be absent; the user then
            // gets a message instead, and the combos are refilled all the same.
            if (auto sheet = InstalledProcessPageSheets().showEmployeeSheet) sheet(dialog, 1);
            else ShowNotAvailable(dialog, "The employee sheet");
            FillCombos(dialog);
            SelectKeys(dialog);
            return TRUE;
        case kLocationButton:
            // The list may add, rename or delete locations: the combo is filled again afterwards
            // and keeps the chosen location; the other fields, the policy text among them, stay.
            bytes::store_i32(s.settings, kLocationKey, SelectedItemData(dialog, kLocationCombo, 0));
            if (auto list = InstalledProcessPageSheets().showLocationDialog) list(dialog, 0);
            else ShowNotAvailable(dialog, "The location list");
            FillCombos(dialog);
            SelectKeys(dialog);
            return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

// Returns IDOK after the data was stored, and IDCANCEL after Cancel or when the settings could not
// be read. The shared state is cleared before the dialog, so nothing of an earlier opening shows,
// and again afterwards, so the copy does not linger.
int32_t ShowOrgHeaderDialog(HWND owner) {
    RegisterOrgHeadTemplate();
    OrgHead() = OrgHeadState{};
    const INT_PTR result = DialogBoxParamA(0, kOrgHeadTemplate, owner, OrgHeadDlgProc, 0);
    OrgHead() = OrgHeadState{};
    return static_cast<int32_t>(result);
}
