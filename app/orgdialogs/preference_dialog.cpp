// "PREFERENCE", the organisation's named preference sets (kind-1 records of table 53): the nineteen
// items of the chosen set in a grid the dialog draws, each edited in its own small dialog (a choice
// of buttons, a combo box of pictures or separators, or a number) opened by a double click on the
// selected row's value. "A&pply" puts the edited values into effect as the current set without
// storing them; "Ne&xt" and "&OK" store the set.
#include "app/orgdialogs/org_services.h"

#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/base/string_resources.h"
#include "app/documents/organisation_files.h"
#include "app/orgdialogs/item_grid.h"
#include "app/orgdialogs/org_list_dialog.h"
#include "app/orgdialogs/reference_checks.h"
#include "app/store/padded_texts.h"
#include "app/store/repo_locks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/scroll.h"
#include "platform/win32/window.h"
#include "shared/calendar/locale_date_formats.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kPreferenceTemplate = "PREFERENCE";
constexpr const char* kRadioTemplate = "RADIODLG35";
constexpr const char* kComboTemplate = "COMBODLG";
constexpr const char* kEditTemplate = "EDITDLG";
constexpr int32_t kOptionTableNumber = 53;
constexpr int32_t kKindIndexField = 1;
constexpr int kCurrentSet = 1005;
constexpr int kItemGrid = 140;
constexpr int kItemHeader = 141;
constexpr int kItemScroll = 150;
constexpr int kEditorCombo = 95;
constexpr int kEditorEdit = 450;
constexpr int kEditorHint = 286;
constexpr int kFirstRadio = 101;
constexpr int kDefaults = 410;
constexpr UINT kSelectedRowMessage = 1124;
constexpr int kItems = 19;
// The items' labels are strings 30202 to 30220; the second is the widest, on which the grid's rows
// are measured. The grid's header texts are 528 and 529.
constexpr UINT kFirstItemLabel = 30202;
constexpr UINT kItemHeaderText = 528;
constexpr UINT kValueHeaderText = 529;

std::string ItemLabel(int item) { return MainString(kFirstItemLabel + static_cast<UINT>(item)); }
// Record offsets of the items, and whether each is a 32-bit number (else one byte).
constexpr int kItemOffsets[kItems] = {45, 47, 48, 46, 50, 49, 62, 72, 80, 60, 61, 76, 64, 68, 51, 63, 85, 89, 93};
// Items 11, 12, 13, 16 and 17 are the wide ones. Both tables are indexed by item number, and the
// offsets do not rise with it: item 3 sits at 46 but item 1 at 47, and item 4 at 50 but item 5 at
// 49. An item added or moved needs its place changed in both tables, in the defaults and in the
// switches below.
constexpr bool kItemWide[kItems] = {false, false, false, false, false, false, false, false, false, false,
                                    false, true,  true,  true,  false, false, true,  true,  false};
// Indexed by the stored value of item 7. The editor offers just the first four, so "Seconds" can
// be shown for a stored 4 but not chosen; the same holds for "None" in the next table.
const char* const kDurationUnits[] = {"Weeks", "Days", "Hours", "Minutes", "Seconds"};
const char* const kOutputUnits[] = {"Unify", "As Inputs", "None"};
const char* const kModeNames[] = {"Advanced Mode",  "Norvik Fluxten Mode", "Docuvane Tessaway Mode",
                                  "Line of Visibility Mode", "E-Commerce Mode", "Basic Mode",
                                  "Integration Mode", "Component Assembly Mode"};
// The radio buttons of the editing modes, in their order on the dialog.
constexpr int kOfferedModes[] = {5, 7, 6, 4, 3, 0};

// The one state of the dialog, kept in two forms: items is what the grid shows and the editors
// change, record is the byte image that goes to the store. ItemsFromRecord fills the items when a
// set is loaded, and ItemsToRecord brings them back once the name has passed its check; between
// the two, edits are in items alone.
struct PreferenceDialogState {
    uint8_t record[kPreferenceRecordBytes] = {};
    int32_t items[kItems] = {};
    // 1 while a new set is being entered, 0 while a stored one is being edited. It decides between
    // adding and updating in SavePreferenceSet, and Apply and Delete are refused while it is 1.
    int32_t mode = 1;
    ItemGrid grid{kItemGrid, kItemHeader, kItemScroll, kItems};
    int32_t lock = repo_lock::Failed;    // table 53 on the kind
    int32_t idLock = repo_lock::Failed;  // and on the record id
    // The organisation's settings as read when the dialog opens. They supply the currency and the
    // number of the current set, and ApplySet changes that number here before writing the whole
    // block back.
    uint8_t settings[kOrgSettingsBytes] = {};
};

PreferenceDialogState& Prefs() {
    static PreferenceDialogState state;
    return state;
}

// Asks for the system's locale without the user's own overrides. Just the first character of the
// text is used, and the fallback stands in when the call fails or the text is empty.
char LocaleCharacter(LCTYPE type, char fallback) {
    char text[8] = "";
    return GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, type | LOCALE_NOUSEROVERRIDE, text, sizeof text) && text[0] ? text[0] : fallback;
}

// Gives item 6: 0 shows as "Before", 1 as "After". It looks up the locale of the settings'
// currency, so the settings must have been read first; an unknown currency or a failed locale call
// gives 1.
int32_t CurrencySignPosition() {
    const int32_t currency = bytes::load_i32(Prefs().settings, org_settings_prefs::kCurrency);
    for (const CurrencyEntry& e : ListCurrencies()) {
        if (e.key != currency) continue;
        char text[8] = "";
        if (GetLocaleInfoA(static_cast<LCID>(e.locale), LOCALE_ICURRENCY, text, sizeof text) == 0) return 1;
        const int value = std::atoi(text);
        // LOCALE_ICURRENCY is 0 or 2 for a sign before the amount, without or with a space, and 1
        // or 3 for one after it. The space is not kept, so 2 becomes 0 and 3 becomes 1.
        return value == 0 || value == 2 ? 0 : 1;
    }
    return 1;
}

// Overwrites items 5, 6, 9, 10 and 11 with what the system says. It runs for new sets and loaded
// ones alike, so the stored values of these five never reach the grid; they are also the items for
// which EditItem opens no editor. The date separator, item 3, is not among them and keeps its
// stored value.
void TakeLocaleItems() {
    int32_t* items = Prefs().items;
    items[5] = LocaleCharacter(LOCALE_STIME, ':');
    items[9] = LocaleCharacter(LOCALE_STHOUSAND, ',');
    items[10] = LocaleCharacter(LOCALE_SDECIMAL, '.');
    // LOCALE_IDIGITS is a decimal text, so "2" gives '2' - '0' = 2. Any character that is not a
    // digit leaves item 11 as it was.
    const int digits = LocaleCharacter(LOCALE_IDIGITS, '2') - '0';
    if (digits >= 0 && digits <= 9) items[11] = digits;
    items[6] = CurrencySignPosition();
}

// The nineteen items as a new set has them.
void DefaultPreferenceItems() {
    // In item order. The entries for items 5, 6, 9, 10 and 11 are starting values that
    // TakeLocaleItems replaces straight after; of these, item 11 keeps its 2 if the locale gives
    // no digit.
    const int32_t defaults[kItems] = {1, 0, 1, LocaleCharacter(LOCALE_SDATE, '/'), 1, ':', 0, 1, 0, ',', '.', 2, 6, 4,
                                      1, 0, 0, 5, 8};
    std::memcpy(Prefs().items, defaults, sizeof defaults);
    TakeLocaleItems();
}

// Starts an empty record: id, number and name stay zero until a save fills them in. Id 0 is what
// CheckPreferenceName, ApplySet and DeleteSet take as "no stored set".
void ResetPreferenceItems(HWND dialog) {
    PreferenceDialogState& s = Prefs();
    std::memset(s.record, 0, sizeof s.record);
    // Bytes 4, 73 and 74 and the numbers at 52 and 56 lie outside the item offsets, so
    // ItemsToRecord does not touch them and a new set is stored with the values given here.
    s.record[4] = 1;
    bytes::store_i32(s.record, 52, 1);
    bytes::store_i32(s.record, 56, 1);
    s.record[73] = 1;
    s.record[74] = 1;
    DefaultPreferenceItems();
    // Changing the text sends EN_CHANGE to the dialog procedure before this call returns, which
    // updates the buttons and selects the first grid row if none is selected.
    SetDlgItemTextA(dialog, org_list::kName, "");
    SetFocus(GetDlgItem(dialog, org_list::kName));
}

// Narrow items are read as unsigned bytes, 0 to 255. A separator above 127 can therefore differ in
// sign from what LocaleCharacter delivers: 0xA0 is 160 here but -96 from a signed char. The casts
// to char where the separators are used make both the same character again.
void ItemsFromRecord() {
    PreferenceDialogState& s = Prefs();
    for (int i = 0; i < kItems; ++i)
        s.items[i] = kItemWide[i] ? bytes::load_i32(s.record, static_cast<size_t>(kItemOffsets[i])) : s.record[kItemOffsets[i]];
}

// A narrow item keeps its low eight bits only, so its value has to fit a byte. The id, the number,
// the name and the other non-item bytes of the record are left alone.
void ItemsToRecord() {
    PreferenceDialogState& s = Prefs();
    for (int i = 0; i < kItems; ++i) {
        if (kItemWide[i]) bytes::store_i32(s.record, static_cast<size_t>(kItemOffsets[i]), s.items[i]);
        else s.record[kItemOffsets[i]] = static_cast<uint8_t>(s.items[i]);
    }
}

// The text for the value column. Some rows depend on others: the date pictures of items 1 and 2
// are built from the calendar in item 0 and the separator in item 3, and the time picture of item
// 4 from the separator in item 5. A value outside a name table gives an empty text instead of
// reading past the table.
std::string ItemValueText(int item) {
    const int32_t v = Prefs().items[item];
    char text[200] = "";
    switch (item) {
    case 0:
        EnumerateCalendars();
        for (int32_t i = 0; i < EnumeratedCalendarCount(); ++i)
            if (EnumeratedCalendarId(i) == v) return EnumeratedCalendarName(i);
        // A calendar the system does not list is shown by its number.
        return std::to_string(v);
    case 1:
    // Items 1 and 2 hold indexes into two different lists of pictures; the last argument, 1 for
    // item 1 and 0 for item 2, picks the list. EditItem has to pass the same flag, or an index
    // would name another picture.
    case 2: GetDateFormatPicture(v, Prefs().items[0], static_cast<char>(Prefs().items[3]), text, item == 1 ? 1 : 0); return text;
    case 4: GetTimeFormatPicture(v, static_cast<char>(Prefs().items[5]), text); return text;
    case 3:
    case 5:
    case 9:
    case 10: return std::string(1, static_cast<char>(v));
    case 6: return v == 0 ? "Before" : "After";
    case 7: return v >= 0 && v < 5 ? kDurationUnits[v] : "";
    case 8: return v >= 0 && v < 3 ? kOutputUnits[v] : "";
    case 14: return v ? "Helpbar" : "No Helpbar";
    case 15: return v ? "Multiple" : "Single";
    case 17: return v >= 0 && v < 8 ? kModeNames[v] : "";
    default: return std::to_string(v);
    }
}

void ShowItems(HWND dialog) { RedrawItemGrid(dialog, Prefs().grid); }

void PaintPreferenceGrid(HDC dc) {
    const ItemGridTexts texts{MainString(kItemHeaderText), MainString(kValueHeaderText), ItemLabel, ItemValueText};
    PaintItemGrid(dc, Prefs().grid, texts);
}

void PaintPreferenceDialog(HWND dialog) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(dialog, &paint);
    PaintPreferenceGrid(dc);
    EndPaint(dialog, &paint);
}

// ---- The item editors ----

// The editor of one item: the row the preference dialog answered (-1 until it has), the choices
// offered with their values, and the one chosen.
struct EditorChoice {
    int item = -1;
    std::vector<std::string> texts;
    std::vector<int32_t> values;
    int chosen = -1;
};

EditorChoice& Editor() {
    static EditorChoice editor;
    return editor;
}

// An editor asks the preference dialog for its selected row (1124 with the editor in lParam); the
// dialog answers with 1124 and the row in wParam, which the editor keeps as its item.
void AskSelectedRow(HWND editor) {
    // SendMessage returns only when the parent has handled the message, and the parent sends its
    // answer from within that handling. So the item is already set when this returns, and the
    // editors can use it on the next line for their captions.
    if (HWND parent = GetParent(editor)) SendMessageA(parent, kSelectedRowMessage, 0, static_cast<LPARAM>(editor));
}

bool TakeSelectedRow(UINT message, WPARAM wParam) {
    if (message != kSelectedRowMessage) return false;
    // A row out of range leaves the item at -1, but the message still counts as handled.
    if (wParam < static_cast<WPARAM>(kItems)) Editor().item = static_cast<int>(wParam);
    return true;
}

// An editor's caption: its row's label from the fourth character on, "Calendar Type" for the first.
std::string EditorCaption(int item) {
    if (item < 0 || item >= kItems) return "";
    // The label must have at least three characters, because substr throws when it starts past the
    // end of the string.
    return item == 0 ? "Calendar Type" : ItemLabel(item).substr(3);
}

INT_PTR CALLBACK RadioDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    EditorChoice& e = Editor();
    if (TakeSelectedRow(message, wParam)) return TRUE;
    if (message == WM_INITDIALOG) {
        AskSelectedRow(dialog);
        SetWindowTextA(dialog, EditorCaption(e.item).c_str());
        // The template has eight buttons, 101 to 108; those beyond the offered texts are hidden
        // and unchecked. If the current value is not among the choices, no button is checked.
        for (int i = 0; i < 8; ++i) {
            HWND button = GetDlgItem(dialog, kFirstRadio + i);
            const bool used = static_cast<size_t>(i) < e.texts.size();
            ShowWindow(button, used ? SW_SHOW : SW_HIDE);
            if (used) SetWindowTextA(button, e.texts[static_cast<size_t>(i)].c_str());
            CheckDlgButton(dialog, kFirstRadio + i, used && i == e.chosen ? BST_CHECKED : BST_UNCHECKED);
        }
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    if (LOWORD(wParam) == IDOK) {
        // With no button checked, chosen keeps what EditItem put there, and EditItem then ignores
        // it if it is outside the values.
        for (int i = 0; i < 8; ++i)
            if (IsDlgButtonChecked(dialog, kFirstRadio + i) == BST_CHECKED) e.chosen = i;
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
    return LOWORD(wParam) == IDCANCEL;
}

INT_PTR CALLBACK ComboDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    EditorChoice& e = Editor();
    if (TakeSelectedRow(message, wParam)) return TRUE;
    if (message == WM_INITDIALOG) {
        AskSelectedRow(dialog);
        SetWindowTextA(dialog, EditorCaption(e.item).c_str());
        for (const std::string& t : e.texts) SendDlgItemMessageA(dialog, kEditorCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
        // An index of -1 leaves the combo box without a selection. CB_GETCURSEL then gives CB_ERR,
        // also -1, on OK, and EditItem keeps the old value.
        SendDlgItemMessageA(dialog, kEditorCombo, CB_SETCURSEL, static_cast<WPARAM>(e.chosen), 0);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    if (LOWORD(wParam) == IDOK) {
        e.chosen = static_cast<int>(SendDlgItemMessageA(dialog, kEditorCombo, CB_GETCURSEL, 0, 0));
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
    return LOWORD(wParam) == IDCANCEL;
}

INT_PTR CALLBACK EditDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    EditorChoice& e = Editor();
    PreferenceDialogState& s = Prefs();
    if (TakeSelectedRow(message, wParam)) return TRUE;
    if (message == WM_INITDIALOG) {
        AskSelectedRow(dialog);
        SetWindowTextA(dialog, EditorCaption(e.item).c_str());
        SetDlgItemTextA(dialog, kEditorEdit, e.item >= 0 ? std::to_string(s.items[e.item]).c_str() : "");
        SetDlgItemTextA(dialog, kEditorHint, e.item == 16 ? "(0=no)" : "");
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    if (LOWORD(wParam) == IDOK && e.item < 0) {
        EndDialog(dialog, IDCANCEL);  // no row to store into
        return TRUE;
    }
    if (LOWORD(wParam) == IDOK) {
        char text[70] = "";
        GetDlgItemTextA(dialog, kEditorEdit, text, sizeof text);
        double value = 0;
        // An empty field counts as unreadable even if the parser accepts it, and gets message 1139
        // like any other text that is no number.
        const bool read = ParseNumberText(text, &value, 0) == 0 && text[0] != 0;
        // Items 12 and 13 are handed over as they now stand, so the verdict on one number can
        // depend on the other. 0 accepts the number; anything else is the message to show.
        const int32_t result = read ? CheckPreferenceNumber(e.item, value, s.items[12], s.items[13]) : 1139;
        if (result != 0) {
            MessageBeep(MB_ICONEXCLAMATION);
            ShowCatalogError(dialog, result, 0);
            // The dialog stays open with the refused text selected, so that typing replaces it.
            SendDlgItemMessageA(dialog, kEditorEdit, EM_SETSEL, 0, -1);
            return TRUE;
        }
        // The number itself, not an index; EditItem tells the two apart by the dialog procedure.
        // The cast drops a fraction.
        e.chosen = static_cast<int>(value);
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
    return LOWORD(wParam) == IDCANCEL;
}

void RegisterEditorTemplates() {
    // The item arrays are static, so the pointers handed to RegisterDialogTemplate remain valid
    // after this function returns.
    static const DialogItem radio[] = {
        {130, "Static", ""},
        {kFirstRadio, "Button", "", BS_AUTORADIOBUTTON},     {kFirstRadio + 1, "Button", "", BS_AUTORADIOBUTTON},
        {kFirstRadio + 2, "Button", "", BS_AUTORADIOBUTTON}, {kFirstRadio + 3, "Button", "", BS_AUTORADIOBUTTON},
        {kFirstRadio + 4, "Button", "", BS_AUTORADIOBUTTON}, {kFirstRadio + 5, "Button", "", BS_AUTORADIOBUTTON},
        {kFirstRadio + 6, "Button", "", BS_AUTORADIOBUTTON}, {kFirstRadio + 7, "Button", "", BS_AUTORADIOBUTTON},
        {IDOK, "Button", "&OK", BS_DEFPUSHBUTTON},           {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON},
    };
    static const DialogItem combo[] = {
        {kEditorCombo, "ComboBox", nullptr, CBS_DROPDOWNLIST | WS_VSCROLL, -1, -1, 150, 100},
        {IDOK, "Button", "&OK", BS_DEFPUSHBUTTON},
        {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON},
    };
    static const DialogItem edit[] = {
        {kEditorEdit, "Edit", nullptr, ES_AUTOHSCROLL},
        {kEditorHint, "Static", ""},
        {IDOK, "Button", "&OK", BS_DEFPUSHBUTTON},
        {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON},
    };
    const struct {
        const char* name;
        const DialogItem* items;
        size_t count;
    } templates[] = {{kRadioTemplate, radio, sizeof radio / sizeof radio[0]},
                     {kComboTemplate, combo, sizeof combo / sizeof combo[0]},
                     {kEditTemplate, edit, sizeof edit / sizeof edit[0]}};
    for (const auto& t : templates) {
        DialogTemplate dialog;
        dialog.caption = "";
        dialog.cx = 170;
        dialog.items = t.items;
        dialog.count = t.count;
        RegisterDialogTemplate(0, t.name, dialog);
    }
}

// Prepares the choices, runs the editor as a modal dialog and takes over the result. The items
// change only when the editor ends with IDOK. Rows 5, 6, 9, 10 and 11 have no editor and return at
// once.
void EditItem(HWND dialog, int item) {
    PreferenceDialogState& s = Prefs();
    EditorChoice& e = Editor();
    // The editor learns its row from the dialog when it opens (message 1124).
    e = EditorChoice{};
    const char* templateName = kRadioTemplate;
    DLGPROC proc = RadioDlgProc;
    switch (item) {
    case 0:
        EnumerateCalendars();
        // No more than the eight radio buttons can be offered, so calendars beyond the eighth are
        // left out.
        for (int32_t i = 0; i < EnumeratedCalendarCount() && i < 8; ++i) {
            e.texts.push_back(EnumeratedCalendarName(i));
            e.values.push_back(EnumeratedCalendarId(i));
            if (EnumeratedCalendarId(i) == s.items[0]) e.chosen = static_cast<int>(i);
        }
        break;
    case 7:
    case 8:
    case 14:
    case 15: {
        const std::vector<std::string> texts =
            item == 7 ? std::vector<std::string>{"Weeks", "Days", "Hours", "Minutes"}
            : item == 8 ? std::vector<std::string>{"Unify", "As Inputs"}
            : item == 14 ? std::vector<std::string>{"No Helpbar", "Helpbar"}
                         : std::vector<std::string>{"Single", "Multiple"};
        e.texts = texts;
        for (size_t i = 0; i < texts.size(); ++i) e.values.push_back(static_cast<int32_t>(i));
        // The values are 0, 1, 2 and so on, so the stored value is its own index. Item 7 at 4
        // ("Seconds") has no button: chosen is 4 with four values, so OK without a new choice
        // fails the range test below and the 4 stays.
        e.chosen = s.items[item];
        break;
    }
    case 17:
        // Here index and value differ: the first button stands for mode 5, "Basic Mode", and the
        // last for mode 0. Modes 1 and 2 are not offered; a set holding one keeps it unless
        // another button is chosen.
        for (size_t i = 0; i < sizeof kOfferedModes / sizeof kOfferedModes[0]; ++i) {
            e.texts.push_back(kModeNames[kOfferedModes[i]]);
            e.values.push_back(kOfferedModes[i]);
            if (kOfferedModes[i] == s.items[17]) e.chosen = static_cast<int>(i);
        }
        break;
    case 1:
    case 2:
    case 4: {
        templateName = kComboTemplate;
        proc = ComboDlgProc;
        const int32_t count = item == 4 ? EnumerateTimeFormats() : CountDateFormats(item == 1 ? 1 : 0, s.items[0]);
        for (int32_t i = 0; i < count; ++i) {
            char picture[kDatePictureBytes] = "";
            if (item == 4) GetTimeFormatPicture(i, static_cast<char>(s.items[5]), picture);
            else GetDateFormatPicture(i, s.items[0], static_cast<char>(s.items[3]), picture, item == 1 ? 1 : 0);
            e.texts.push_back(picture);
            e.values.push_back(i);
        }
        // Another calendar can have fewer date pictures than the stored index needs. With index 6
        // and four pictures the first is preselected, and OK then stores 0.
        e.chosen = s.items[item] < count ? s.items[item] : 0;
        break;
    }
    case 3:
        templateName = kComboTemplate;
        proc = ComboDlgProc;
        e.texts = {"-", "/", "."};
        e.values = {'-', '/', '.'};
        for (size_t i = 0; i < e.values.size(); ++i)
            if (e.values[i] == s.items[3]) e.chosen = static_cast<int>(i);
        break;
    case 12:
    case 13:
    case 16:
    case 18:
        templateName = kEditTemplate;
        proc = EditDlgProc;
        break;
    default: return;
    }
    if (DialogBoxParamA(0, templateName, dialog, proc, 0) != IDOK) return;
    // The range test guards the index forms, where -1 or an index past the values leaves the item
    // as it was.
    if (proc == EditDlgProc) s.items[item] = e.chosen;
    else if (e.chosen >= 0 && static_cast<size_t>(e.chosen) < e.values.size()) s.items[item] = e.values[static_cast<size_t>(e.chosen)];
    // The whole value column: a calendar or a separator changes the date pictures' rows too.
    RedrawItemGridValues(dialog, s.grid);
}

// A click selects the row under the cursor; a double click on the selected row's value edits it.
void ClickPreferenceGrid(HWND dialog, LPARAM point, bool doubleClick) {
    ItemGrid& grid = Prefs().grid;
    const int x = GET_X_LPARAM(point), y = GET_Y_LPARAM(point);
    const int row = ItemGridRowAt(grid, x, y);
    if (row < 0) return;
    // Windows sends an ordinary button-down before the double-click message, so a double click on
    // an unselected row first selects it and can then open its editor.
    if (!doubleClick) SelectItemGridRow(dialog, grid, row);
    else if (row == grid.selected && InItemGridValueColumn(grid, x, y)) EditItem(dialog, row);
}

// ---- The sets ----

struct PreferenceSet {
    int32_t id = 0;
    int32_t number = 0;
    std::string name;
    std::vector<uint8_t> record;
};

// Reads the sets afresh from the store on each call, so callers see what has been saved and not
// the edits in the dialog. A failed request gives an empty list.
std::vector<PreferenceSet> PreferenceSets() {
    std::vector<PreferenceSet> sets;
    const uint8_t kind = 1;
    RepoReply reply = RunRepoRequest(repo_op::FindAll, kOptionTableNumber, 0, kKindIndexField, &kind);
    if (reply.status == 0 && reply.block) {
        if (const auto* p = static_cast<const uint8_t*>(GlobalLock(reply.block))) {
            for (int32_t i = 0; i < reply.count; ++i) {
                const uint8_t* r = p + static_cast<size_t>(i) * kPreferenceRecordBytes;
                PreferenceSet set;
                set.id = bytes::load_i32(r, 0);
                set.number = bytes::load_u16(r, 5);
                // The stored name is 35 bytes at offset 9; the zeroed 37-byte buffer makes sure
                // that the copy ends with a zero.
                char name[37] = {};
                std::memcpy(name, r + 9, 35);
                TrimName(name, 35);
                set.name = name;
                set.record.assign(r, r + kPreferenceRecordBytes);
                sets.push_back(set);
            }
            GlobalUnlock(reply.block);
        }
    }
    // The block belongs to this function and is freed whatever the status was. The records have
    // been copied by then, so nothing returned points into it.
    if (reply.block) GlobalFree(reply.block);
    return sets;
}

int32_t CurrentSetNumber() { return bytes::load_i32(Prefs().settings, org_settings_prefs::kPreferenceSet); }

void FillPreferenceList(HWND dialog) {
    SendDlgItemMessageA(dialog, org_list::kList, LB_RESETCONTENT, 0, 0);
    std::string current;
    for (const PreferenceSet& set : PreferenceSets()) {
        // The list box sorts, so the id has to be attached at the position LB_ADDSTRING returns,
        // not at the loop's count. LoadPreferenceItems later finds the set by this id. A negative
        // result means that the name was not added.
        const LRESULT at = SendDlgItemMessageA(dialog, org_list::kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(set.name.c_str()));
        if (at >= 0) SendDlgItemMessageA(dialog, org_list::kList, LB_SETITEMDATA, static_cast<WPARAM>(at), set.id);
        if (set.number == CurrentSetNumber()) current = set.name;
    }
    // Empty if no stored set has the number from the settings.
    SetDlgItemTextA(dialog, kCurrentSet, current.c_str());
}

// Used on opening, by New, and after a successful Next or Delete. It discards the edits without
// asking and switches to mode 1 if a stored set was being edited. Apply is turned off because a
// set without an id cannot be made current.
void StartNewSet(HWND dialog) {
    PreferenceDialogState& s = Prefs();
    ResetPreferenceItems(dialog);
    if (s.mode != 1) org_list::ToggleMode(dialog, &s.mode, "Preferences");
    EnableWindow(GetDlgItem(dialog, org_list::kApply), FALSE);
    ShowItems(dialog);
}

// Loads the set chosen in the list, replacing any edits not yet saved, and switches to mode 0 so
// that the next save updates that set.
void LoadPreferenceItems(HWND dialog) {
    PreferenceDialogState& s = Prefs();
    const int32_t id = org_list::SelectedData(dialog);
    for (const PreferenceSet& set : PreferenceSets()) {
        if (set.id != id) continue;
        std::memcpy(s.record, set.record.data(), kPreferenceRecordBytes);
        ItemsFromRecord();
        // The calendar is changed in the record as well, where byte 45 is item 0, so the items and
        // the record agree.
        if (!IsCalendarSupported(s.items[0])) s.items[0] = s.record[45] = 1;
        // Must come after ItemsFromRecord, which would otherwise put the stored separators and
        // digits back over the system's.
        TakeLocaleItems();
        SetDlgItemTextA(dialog, org_list::kName, set.name.c_str());
    }
    if (s.mode == 1) org_list::ToggleMode(dialog, &s.mode, "Preferences");
    EnableWindow(GetDlgItem(dialog, org_list::kApply), TRUE);
    SelectItemGridRow(dialog, s.grid, 0);
    ShowItems(dialog);
}

// The name check, then the items into the working record; 0 or the message shown.
int32_t CheckPreferenceName(HWND dialog) {
    PreferenceDialogState& s = Prefs();
    const int32_t ownId = bytes::load_i32(s.record, 0);
    // Mode 0 without an id means that no stored set has been loaded, so there is nothing to
    // update.
    if (s.mode == 0 && ownId == 0) {
        org_list::Refuse(dialog, 20, 0);
        return 20;
    }
    char name[70] = {};
    std::strncpy(name, org_list::Text(dialog, org_list::kName).c_str(), 69);
    const int length = TrimName(name, 69);
    // A name of 35 characters is accepted and one of 36 refused, because the record has 35 bytes
    // for it.
    int32_t result = length == 0 ? 2 : length >= 36 ? 3 : 0;
    if (result == 0) {
        PadWithBlanks(name, 35);
        for (const PreferenceSet& set : PreferenceSets())
            if (set.id != ownId && std::memcmp(set.record.data() + 9, name, 36) == 0) result = 4;
    }
    if (result) {
        org_list::Refuse(dialog, result, org_list::kName);
        return result;
    }
    std::memcpy(s.record + 9, name, 36);
    ItemsToRecord();
    return 0;
}

// Stores the working record, as an update in mode 0 and as a new record in mode 1. It returns
// false once a message has been shown, and the callers then leave the dialog and its values as
// they are.
bool SavePreferenceSet(HWND dialog) {
    PreferenceDialogState& s = Prefs();
    if (CheckPreferenceName(dialog) != 0) return false;
    int32_t status = 0;
    if (s.mode == 0) {
        status = WriteRepoRecord(repo_write::Update, kOptionTableNumber, s.record);
    } else {
        std::vector<int32_t> used;
        for (const PreferenceSet& set : PreferenceSets()) used.push_back(set.number);
        int32_t highest = 0;
        RepoReply access = RunRepoRequest(repo_op::Access, kOptionTableNumber, 0, 0, nullptr);
        if (access.status == 0 && access.count > 0 && access.records && access.block) {
            const auto* order = static_cast<const int32_t*>(GlobalLock(access.block));
            const auto* records = static_cast<const uint8_t*>(GlobalLock(access.records));
            // The block lists record positions in the order of index 0, the id, so its last entry
            // leads to the highest id. A highest id of 7 gives the new set 8; with no records at
            // all highest stays 0 and the first set gets 1.
            highest = bytes::load_i32(records, static_cast<size_t>(order[access.count - 1]) * kPreferenceRecordBytes);
            GlobalUnlock(access.records);
            GlobalUnlock(access.block);
        }
        bytes::store_i32(s.record, 0, highest + 1);
        // The number is separate from the id: it is chosen from those the stored sets use, takes
        // 16 bits in the record, and is what the settings refer to as the current set.
        bytes::store_u16(s.record, 5, static_cast<uint16_t>(NextPreferenceSetNumber(used)));
        status = WriteRepoRecord(repo_write::Add, kOptionTableNumber, s.record);
    }
    if (status != 0) {
        ShowCatalogError(dialog, 0, status);
        return false;
    }
    org_list::MarkChanged();
    return true;
}

// Works only on a set that has been stored and loaded, since the settings name the current set by
// its number.
void ApplySet(HWND dialog) {
    PreferenceDialogState& s = Prefs();
    if (bytes::load_i32(s.record, 0) == 0 || s.mode == 1) {
        org_list::Refuse(dialog, 20, 0);
        return;
    }
    // Changing the copy in the state means that CurrentSetNumber gives the new number at once, and
    // DeleteSet then refuses to delete this set.
    bytes::store_i32(s.settings, org_settings_prefs::kPreferenceSet, bytes::load_u16(s.record, 5));
    WriteOrgSettings(s.settings);
    SetDlgItemTextA(dialog, kCurrentSet, org_list::Text(dialog, org_list::kName).c_str());
    // Needed for more than the name: when it succeeds it has also moved the edited items into the
    // record that the next line applies.
    if (CheckPreferenceName(dialog) != 0) return;
    ApplyPreferenceRecord(s.record);
    org_list::MarkChanged();
    ShowItems(dialog);
}

void DeleteSet(HWND dialog) {
    PreferenceDialogState& s = Prefs();
    const int32_t number = bytes::load_u16(s.record, 5);
    if (s.mode == 1 || bytes::load_i32(s.record, 0) == 0) {
        org_list::Refuse(dialog, 20, 0);
        return;
    }
    // Set number 1 and the current set cannot be deleted.
    if (number == 1 || number == CurrentSetNumber()) {
        org_list::Refuse(dialog, 156, 0);
        return;
    }
    if (AskCatalogOkCancel(dialog, 173, 0) != IDOK) return;
    for (const PreferenceSet& set : PreferenceSets()) {
        if (set.id != bytes::load_i32(s.record, 0)) continue;
        // Passes the record as just read from the store, not the working copy, which can differ
        // from it, for instance after the calendar was replaced on loading.
        const int32_t status = DeleteRepoRecord(kOptionTableNumber, set.record.data(), 0);
        if (status != 0) {
            ShowCatalogError(dialog, 0, status);
            return;
        }
    }
    org_list::MarkChanged();
    StartNewSet(dialog);
    FillPreferenceList(dialog);
}

void RegisterPreferenceTemplate() {
    static const DialogItem items[] = {
        {0, "Static", "Name"},
        {org_list::kName, "Edit", nullptr, ES_AUTOHSCROLL},
        {0, "Static", "Preference lis&t"},
        {org_list::kList, "ListBox", nullptr, LBS_NOTIFY | LBS_SORT | WS_VSCROLL, -1, -1, 0, 40},
        {0, "Static", "Current Selection"},
        {kCurrentSet, "Static", ""},
        {kItemHeader, "Static", ""},
        {kItemGrid, "Static", "", SS_LEFT, -1, -1, 0, 120},
        // Placed beside the grid and shown when the dialog lays the grid out.
        {kItemScroll, "ScrollBar", nullptr, SBS_VERT, 0, 0, 10, 10, 0, true},
        {org_list::kNew, "Button", "&New", BS_PUSHBUTTON},
        {org_list::kNext, "Button", "Ne&xt", BS_DEFPUSHBUTTON},
        {org_list::kDelete, "Button", "&Delete", BS_PUSHBUTTON},
        {org_list::kApply, "Button", "A&pply", BS_PUSHBUTTON},
        {kDefaults, "Button", "De&faults", BS_PUSHBUTTON},
        {org_list::kOk, "Button", "&OK", BS_PUSHBUTTON},
        {org_list::kCancel, "Button", "&Cancel", BS_PUSHBUTTON},
    };
    DialogTemplate dialog;
    dialog.caption = "Preferences";
    dialog.cx = 260;
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterDialogTemplate(0, kPreferenceTemplate, dialog);
    RegisterEditorTemplates();
}

// Releases what is held, in the reverse order of locking, and marks both as not held. Calling it
// again therefore does nothing, which the closing path and ShowPreferenceDialog rely on.
void ReleasePreferenceLocks() {
    PreferenceDialogState& s = Prefs();
    if (s.idLock != repo_lock::Failed) ReleaseRepoTable(s.idLock, kOptionTableNumber, 0);
    if (s.lock != repo_lock::Failed) ReleaseRepoTable(s.lock, kOptionTableNumber, kKindIndexField);
    s.idLock = s.lock = repo_lock::Failed;
}

// Both OK and Cancel end here, so Cancel drops the values being edited but not the sets already
// saved with Next. If writing the table back fails, the dialog stays open and keeps its locks;
// NoRecord is not treated as a failure.
bool ClosePreferences(HWND dialog) {
    const int32_t status = WriteRepoTableBack(kOptionTableNumber);
    if (status != 0 && status != repo_status::NoRecord) {
        ShowCatalogError(dialog, 0, status);
        return false;
    }
    org_list::Broadcast();
    ReleasePreferenceLocks();
    // The result is IDCANCEL after OK as well, so the caller cannot tell from it how the dialog
    // was closed.
    EndDialog(dialog, IDCANCEL);
    return true;
}

INT_PTR CALLBACK PreferenceDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    PreferenceDialogState& s = Prefs();
    switch (message) {
    case WM_INITDIALOG: {
        int32_t status = 0;
        // Both locks are needed and are held until the dialog closes. If the second cannot be had,
        // the first is given back before the message is shown.
        s.lock = LockRepoTableWithStatus(kOptionTableNumber, kKindIndexField, &status);
        if (s.lock != repo_lock::Failed) s.idLock = LockRepoTableWithStatus(kOptionTableNumber, 0, &status);
        if (s.lock == repo_lock::Failed || s.idLock == repo_lock::Failed) {
            ReleasePreferenceLocks();
            ShowCatalogError(dialog, 0, status);
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        // Has to come before the list is filled and the new set started: the list needs the
        // current set's number, and the default items need the currency.
        ReadOrgSettings(s.settings);
        LayOutItemGrid(dialog, s.grid, ItemLabel(1));
        s.mode = 1;
        // The template calls this button "Ne&xt". StartNewSet does not call ToggleMode when the
        // mode is already 1, so the text and the Delete button are set for a new set here.
        SetDlgItemTextA(dialog, org_list::kNext, "&Add");
        EnableWindow(GetDlgItem(dialog, org_list::kDelete), FALSE);
        FillPreferenceList(dialog);
        StartNewSet(dialog);
        SelectItemGridRow(dialog, s.grid, -1);  // clearing the name above selected the first row
        // FALSE keeps the focus on the name field, where ResetPreferenceItems put it; TRUE would
        // let the dialog manager choose the first control.
        return FALSE;
    }
    case kSelectedRowMessage:
        // With no row selected no answer is sent, and the asking editor keeps its item at -1.
        if (lParam && s.grid.selected >= 0)
            SendMessageA(static_cast<HWND>(lParam), kSelectedRowMessage, static_cast<WPARAM>(s.grid.selected), 0);
        return TRUE;
    case WM_PAINT: PaintPreferenceDialog(dialog); return TRUE;
    case WM_PRINTCLIENT: PaintPreferenceGrid(static_cast<HDC>(wParam)); return TRUE;
    // For this message a dialog procedure returns the brush itself as its result, not TRUE.
    case WM_CTLCOLORSTATIC: return static_cast<INT_PTR>(ItemGridStaticBrush(s.grid, static_cast<HWND>(lParam)));
    case WM_LBUTTONDOWN: ClickPreferenceGrid(dialog, lParam, false); return TRUE;
    case WM_LBUTTONDBLCLK: ClickPreferenceGrid(dialog, lParam, true); return TRUE;
    case WM_VSCROLL:
        if (static_cast<HWND>(lParam) != GetDlgItem(dialog, kItemScroll)) return FALSE;
        // The position in the high word is taken as a signed 16-bit number.
        ScrollItemGrid(dialog, s.grid, LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)));
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        switch (id) {
        case org_list::kList:
            if (HIWORD(wParam) == LBN_SELCHANGE) LoadPreferenceItems(dialog);
            return TRUE;
        case org_list::kName:
            if (HIWORD(wParam) == EN_CHANGE) {
                org_list::UpdateButtons(dialog, 1, s.mode);
                if (s.grid.selected < 0) SelectItemGridRow(dialog, s.grid, 0);
            }
            return TRUE;
        case org_list::kNew: StartNewSet(dialog); return TRUE;
        case org_list::kNext:
            if (SavePreferenceSet(dialog)) {
                // Noted before StartNewSet, which clears the record and with it the set's number.
                // If the saved set is the current one, the preferences in effect are loaded again
                // so that they follow the change.
                const bool current = bytes::load_u16(s.record, 5) == CurrentSetNumber();
                StartNewSet(dialog);
                FillPreferenceList(dialog);
                if (current) LoadOrganizationPreferences();
            }
            return TRUE;
        case org_list::kOk:
            if (SavePreferenceSet(dialog)) ClosePreferences(dialog);
            return TRUE;
        case org_list::kApply: ApplySet(dialog); return TRUE;
        case kDefaults:
            // The shown items take a new set's values; the set, its name and the mode stay, so that
            // Update stores the defaults under the set being edited.
            DefaultPreferenceItems();
            ShowItems(dialog);
            org_list::UpdateButtons(dialog, 1, s.mode);
            return TRUE;
        case org_list::kDelete: DeleteSet(dialog); return TRUE;
        case org_list::kCancel: ClosePreferences(dialog); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

}  // namespace

// The state is static and is reset before and after each run, so only one such dialog may be open
// at a time; a second call would overwrite the first one's locks and edits.
int32_t ShowPreferenceDialog(HWND owner) {
    RegisterPreferenceTemplate();
    Prefs() = PreferenceDialogState{};
    const INT_PTR result = DialogBoxParamA(0, kPreferenceTemplate, owner, PreferenceDlgProc, 0);
    // After a normal close the locks are already released and this does nothing. It covers a
    // dialog that ended any other way, and must precede the reset, which would forget the locks
    // still held.
    ReleasePreferenceLocks();
    Prefs() = PreferenceDialogState{};
    return static_cast<int32_t>(result);
}
