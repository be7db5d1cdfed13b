// The "Currency Mapping" dialog (template 104): while an organisation of an older format is
// converted, every existing currency is mapped to the currency of an installed locale. A mapping
// writes the locale into the caller's record (signed 32-bit at byte 49) and names the record after
// the locale's currency; unmapping restores the record's name, sign and locale exactly. "&OK" is
// enabled only when every currency is mapped. Records stay changed when the user cancels after
// mapping some.
#include "libs/currency/currency.h"

#include "libs/currency/currency_file.h"
#include "libs/currency/currency_list_view.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/notify.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/library_host.h"
#include "shared/records/org_structure_records.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace cur = records::currency_record;
namespace lcr = locale_currency_record;

// Runs a modal dialog that edits the caller's currency records in place. CallConversionDlg takes a
// copy of the names and signs and passes a MappingDialog on its own stack to MappingProc, where
// State fetches it back for later messages. Selecting a row just stores its number and lets
// UpdateInstructions refresh the prompt and the buttons. Map and Unmap turn the stored rows back
// into a currency and a locale entry, change both and finish in AfterMapping. That rebuilds the
// two lists, so row numbers hold only until the next FillLists.
constexpr int kTemplateId = 104;
constexpr int kExistingList = 1005;
constexpr int kInstalledList = 1006;
constexpr int kMapButton = 1007;
constexpr int kUnmapButton = 1008;
constexpr int kInstructions = 1010;
constexpr int kClosedWithoutChoice = 0;
constexpr int32_t kEntryFree = 0;
// The list_state of a locale entry holds this mark while a currency uses it; for an entry shown in
// the installed list it holds the row number FillLists gave it. FillLists skips marked entries, so
// a locale that is in use is not offered to a second currency.
constexpr int32_t kEntryMapped = -1;
// Map cuts the composed name to this length before padding it. The currency comes first in that
// text, so the end of the language is lost first: "Pound Sterling(United Kingdom) - English" has
// 40 characters and becomes "Pound Sterling(United Kingdom) - E".
constexpr size_t kMappedNameChars = 34;
constexpr size_t kMappedSignChars = 4;

// Currix's strings 1 to 5 and 7.
const char* const kInstruction[] = {
    "Mapping existing to locale defined currencies",
    "- Select an existing currency from (Existing Currencies List)",
    "- Select an installed curreny from (Installed Locale Currenies)",
    "- Press Map (<) button to associate locale to the selected currency",
    "- Press Unmap (>) button to cancel association of the mapped currency",
    "- Press Cancel to abort",
};

// One currency of the caller; record points into the caller's array and is not owned. FillLists
// shows savedName, not the record's name, in the first column, so a currency can still be
// recognised after Map has renamed its record.
struct CurrencyMappingEntry {
    uint8_t* record = nullptr;
    int32_t row = 0;
    int32_t mapped = -1;  // index of the mapped locale entry
    // Unmap copies back exactly these 36 and 5 bytes, so the two buffers must cover the record's
    // whole name and sign fields for the restore to be complete.
    char savedName[36] = {};
    char savedSign[5] = {};
};

struct MappingDialog {
    std::vector<CurrencyMappingEntry> currencies;
    std::vector<uint8_t> locales;
    int32_t localeCount = 0;
    // The rows selected in the two lists, -1 for none. They are row numbers, not indexes into the
    // vectors above; SelectedCurrency and SelectedLocale translate them.
    int existingRow = -1;
    int installedRow = -1;
    int32_t mappedCount = 0;
    bool refilling = false;  // list changes of a refill are not the user's
};

// Null until WM_INITDIALOG has stored the pointer, because the user data of a new dialog starts as
// zero. Other messages can arrive before that, so MappingProc checks the result before using it.
MappingDialog* State(HWND dialog) { return reinterpret_cast<MappingDialog*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// The locale list is one flat byte buffer, so entry 2 starts at byte 2 * lcr::size. The index kept
// in a currency's mapped field stays valid because the buffer is filled once, when the dialog
// opens, and is not sorted or resized afterwards.
uint8_t* LocaleEntry(MappingDialog& d, int32_t i) { return d.locales.data() + static_cast<size_t>(i) * lcr::size; }

std::string EnglishField(const uint8_t* entry, size_t offset, size_t width) {
    return LocaleCurrencyText(entry, offset, width, false);
}

// Map, Unmap and OK start disabled, since nothing is selected or mapped yet. UpdateInstructions
// switches the first two and AfterMapping switches OK. The static flag limits registration to once
// per process, however often the dialog is opened.
void RegisterTemplate() {
    static bool registered = false;
    if (registered) return;
    static const DialogItem items[] = {
        {kInstructions, "Static", "", SS_CENTER, -1, -1, 300, 48},
        {-1, "Button", "Existing Currencies", BS_GROUPBOX},
        {kExistingList, WC_LISTVIEW, nullptr, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, -1,
         -1, 300, 80},
        {0, nullptr},
        {kMapButton, "Button", "&<", BS_PUSHBUTTON | WS_DISABLED | WS_TABSTOP},
        {kUnmapButton, "Button", "&>", BS_PUSHBUTTON | WS_DISABLED | WS_TABSTOP},
        {0, nullptr},
        {-1, "Button", "Installed Locale Currencies", BS_GROUPBOX},
        {kInstalledList, WC_LISTVIEW, nullptr,
         LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER | WS_BORDER | WS_TABSTOP, -1, -1, 300, 80},
        {0, nullptr},
        {IDOK, "Button", "&OK", BS_DEFPUSHBUTTON | WS_DISABLED | WS_TABSTOP},
        {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON | WS_TABSTOP},
    };
    DialogTemplate dialog;
    dialog.caption = "Currency Mapping";
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterDialogTemplate(0, MAKEINTRESOURCE(kTemplateId), dialog);
    registered = true;
}

// The mapping dialog's locale list: the list of the locale currencies, sorted, every entry free and
// none marked as a euro entry.
void BuildMappingLocales(MappingDialog& d) {
    d.locales = SortedLocaleCurrencyList(d.localeCount);
    for (int32_t i = 0; i < d.localeCount; ++i) {
        bytes::store_i32(LocaleEntry(d, i), lcr::list_state, kEntryFree);
        bytes::store_i32(LocaleEntry(d, i), lcr::euro_entry, 0);
    }
}

void FillLists(HWND dialog, MappingDialog& d) {
    // Deleting and adding rows can make the list views send change notices while the loops below
    // are still running. MappingProc ignores them as long as this flag is set, so no selection is
    // looked up against half renumbered rows.
    d.refilling = true;
    HWND existing = GetDlgItem(dialog, kExistingList);
    HWND installed = GetDlgItem(dialog, kInstalledList);
    SendMessageA(existing, LVM_DELETEALLITEMS, 0, 0);
    SendMessageA(installed, LVM_DELETEALLITEMS, 0, 0);
    for (CurrencyMappingEntry& c : d.currencies) {
        c.row = AppendCurrencyRow(existing, bytes::load_trimmed(c.savedName, 0, sizeof c.savedName));
        // A locale id of 0 counts as unmapped and leaves the second column empty. After Map the
        // record carries the new name, so the row shows the old name beside the new one.
        if (bytes::load_i32(c.record, cur::locale_id.offset) != 0)
            SetCurrencyCell(existing, c.row, 1, bytes::load_trimmed(c.record, cur::name.offset, cur::name.width));
    }
    for (int32_t i = 0; i < d.localeCount; ++i) {
        uint8_t* entry = LocaleEntry(d, i);
        if (bytes::load_i32(entry, lcr::listed) == 0 || bytes::load_i32(entry, lcr::list_state) == kEntryMapped) continue;
        // Fields holding Germany, German and Euro give "Germany(German) - Euro". Map joins the
        // same three fields in a different order, with the currency first.
        const std::string text = EnglishField(entry, lcr::english_country, 40) + "(" +
                                 EnglishField(entry, lcr::english_language, 35) + ")" + " - " +
                                 EnglishField(entry, lcr::english_currency, 35);
        bytes::store_i32(entry, lcr::list_state, AppendCurrencyRow(installed, text));
    }
    d.refilling = false;
}

CurrencyMappingEntry* SelectedCurrency(MappingDialog& d) {
    // A currency's row can be negative when adding it to the list failed. Without the check on
    // existingRow, having no selection (-1) could match such a currency.
    for (CurrencyMappingEntry& c : d.currencies)
        if (d.existingRow >= 0 && c.row == d.existingRow) return &c;
    return nullptr;
}

int32_t SelectedLocale(MappingDialog& d) {
    if (d.installedRow < 0) return -1;
    for (int32_t i = 0; i < d.localeCount; ++i)
        if (bytes::load_i32(LocaleEntry(d, i), lcr::list_state) == d.installedRow) return i;
    return -1;
}

// The prompt asks for the list the user did not touch last: after a choice among the installed
// currencies it asks for an existing one, and the other way round. A mapped currency offers Unmap
// even if a locale is selected too. Map needs an unmapped currency and a locale; in the remaining
// cases both buttons are off.
void UpdateInstructions(HWND dialog, MappingDialog& d, bool fromInstalled) {
    std::string text = std::string(kInstruction[0]) + "\n" + (fromInstalled ? kInstruction[1] : kInstruction[2]);
    const CurrencyMappingEntry* currency = SelectedCurrency(d);
    const bool mapped = currency && currency->mapped >= 0;
    HWND map = GetDlgItem(dialog, kMapButton);
    HWND unmap = GetDlgItem(dialog, kUnmapButton);
    if (currency && !mapped && SelectedLocale(d) >= 0) {
        text += std::string("\n") + kInstruction[3];
        EnableWindow(map, TRUE);
        EnableWindow(unmap, FALSE);
        // Makes Enter press the button that has just been enabled.
        SendMessageA(dialog, DM_SETDEFID, kMapButton, 0);
    } else if (mapped) {
        EnableWindow(map, FALSE);
        text += std::string("\n") + kInstruction[4];
        EnableWindow(unmap, TRUE);
        SendMessageA(dialog, DM_SETDEFID, kUnmapButton, 0);
    } else {
        EnableWindow(map, FALSE);
        EnableWindow(unmap, FALSE);
    }
    text += std::string("\n") + kInstruction[5];
    SetDlgItemTextA(dialog, kInstructions, text.c_str());
}

// A text blank-padded to `width` characters through the host; padded here when the host cannot.
void PadThroughHost(char* text, size_t width) {
    LibraryHost().RequestPadWithBlanks(text, static_cast<int32_t>(width));
    // If the host has already padded the text, length equals width and the memset writes nothing.
    // Otherwise the rest is filled here: "$" with width 4 becomes "$" and three blanks. The
    // terminator goes to text[width], so the buffer needs width + 1 bytes.
    size_t length = strnlen(text, width);
    std::memset(text + length, ' ', width - length);
    text[width] = '\0';
}

void AfterMapping(HWND dialog, MappingDialog& d) {
    FillLists(dialog, d);
    // This works in both directions: with three currencies the third Map enables OK, and an Unmap
    // after that disables it again.
    EnableWindow(GetDlgItem(dialog, IDOK), d.mappedCount == static_cast<int32_t>(d.currencies.size()));
    // FillLists has just cleared the flag, but removing the selection raises change notices as
    // well. Because those are ignored, the two stored rows have to be reset by hand below.
    d.refilling = true;
    ClearCurrencySelection(GetDlgItem(dialog, kExistingList));
    ClearCurrencySelection(GetDlgItem(dialog, kInstalledList));
    d.refilling = false;
    d.existingRow = -1;
    d.installedRow = -1;
    UpdateInstructions(dialog, d, false);
}

void Map(HWND dialog, MappingDialog& d) {
    CurrencyMappingEntry* currency = SelectedCurrency(d);
    const int32_t locale = SelectedLocale(d);
    // Repeats the conditions under which Map is enabled, so a command arriving in another state
    // changes nothing. Mapping a mapped currency again would also save the first locale's name
    // over the original one.
    if (!currency || currency->mapped >= 0 || locale < 0) return;
    uint8_t* entry = LocaleEntry(d, locale);
    uint8_t* record = currency->record;
    bytes::store_i32(record, cur::locale_id.offset, bytes::load_i32(entry, lcr::locale_id));
    bytes::store_i32(entry, lcr::list_state, kEntryMapped);
    // Must come before the record's name and sign are overwritten below; otherwise Unmap would
    // bring back the mapped texts.
    std::memcpy(currency->savedName, record + cur::name.offset, sizeof currency->savedName);
    std::memcpy(currency->savedSign, record + cur::sign.offset, sizeof currency->savedSign);
    std::string name = EnglishField(entry, lcr::english_currency, 35) + "(" + EnglishField(entry, lcr::english_country, 40) +
                       ")" + " - " + EnglishField(entry, lcr::english_language, 35);
    std::string sign = EnglishField(entry, lcr::symbol, 7);
    name.resize(std::min(name.size(), kMappedNameChars));
    sign.resize(std::min(sign.size(), kMappedSignChars));
    char nameField[272] = {};
    char signField[272] = {};
    std::memcpy(nameField, name.data(), name.size());
    std::memcpy(signField, sign.data(), sign.size());
    // The last byte of each field is kept for the terminator, so padding stops at width - 1 while
    // the copies below take the full width and leave nothing of the old text.
    PadThroughHost(nameField, cur::name.width - 1);
    PadThroughHost(signField, cur::sign.width - 1);
    std::memcpy(record + cur::name.offset, nameField, cur::name.width);
    std::memcpy(record + cur::sign.offset, signField, cur::sign.width);
    currency->mapped = locale;
    ++d.mappedCount;
    AfterMapping(dialog, d);
}

void Unmap(HWND dialog, MappingDialog& d) {
    CurrencyMappingEntry* currency = SelectedCurrency(d);
    if (!currency || currency->mapped < 0) return;
    // Has to happen before mapped is reset, as that index is the link back to the entry. With the
    // mark gone, FillLists lists the locale again and replaces this value with its new row.
    bytes::store_i32(LocaleEntry(d, currency->mapped), lcr::list_state, kEntryFree);
    uint8_t* record = currency->record;
    // This is the value CallConversionDlg gave the record before the dialog opened, so FillLists
    // treats it as unmapped again.
    bytes::store_i32(record, cur::locale_id.offset, 0);
    std::memcpy(record + cur::name.offset, currency->savedName, sizeof currency->savedName);
    std::memcpy(record + cur::sign.offset, currency->savedSign, sizeof currency->savedSign);
    currency->mapped = -1;
    --d.mappedCount;
    AfterMapping(dialog, d);
}

void InitMappingDialog(HWND dialog, MappingDialog& d) {
    HWND existing = GetDlgItem(dialog, kExistingList);
    HWND installed = GetDlgItem(dialog, kInstalledList);
    PrepareCurrencyList(existing);
    PrepareCurrencyList(installed);
    InsertCurrencyColumn(existing, 0, "Currency", 120);
    InsertCurrencyColumn(existing, 1, "Mapped With", 135);
    InsertCurrencyColumn(installed, 0, "Currency", 240);
    // Nothing is selected yet, so the first text asks for both choices at once. UpdateInstructions
    // replaces it on the first selection.
    const std::string text = std::string(kInstruction[0]) + "\n" + kInstruction[1] + "\n" + kInstruction[2] + "\n" +
                             kInstruction[5];
    SetDlgItemTextA(dialog, kInstructions, text.c_str());
    BuildMappingLocales(d);
    FillLists(dialog, d);
}

INT_PTR MappingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // Stored first, so that State already works for messages the controls send while
        // InitMappingDialog sets them up.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        InitMappingDialog(dialog, *reinterpret_cast<MappingDialog*>(lParam));
        return TRUE;
    case WM_NOTIFY: {
        MappingDialog* d = State(dialog);
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        if (!d || d->refilling || !change || change->hdr.code != LVN_ITEMCHANGED || !(change->uChanged & LVIF_STATE))
            return TRUE;
        const bool fromInstalled = change->hdr.idFrom == kInstalledList;
        if (!fromInstalled && change->hdr.idFrom != kExistingList) return TRUE;
        // Moving a selection raises notices for the row that loses it and for the row that gains
        // it, so the current row is read from the list and not from the notice.
        const int row = SelectedCurrencyRow(change->hdr.hwndFrom);
        (fromInstalled ? d->installedRow : d->existingRow) = row;
        UpdateInstructions(dialog, *d, fromInstalled);
        return TRUE;
    }
    case WM_CLOSE:
        EndDialog(dialog, kClosedWithoutChoice);
        return TRUE;
    case WM_COMMAND: {
        MappingDialog* d = State(dialog);
        if (!d) return FALSE;
        switch (LOWORD(wParam)) {
        case kMapButton:
            Map(dialog, *d);
            return TRUE;
        case kUnmapButton:
            Unmap(dialog, *d);
            return TRUE;
        case IDOK:
            // An IDOK command that arrives while the button is disabled is swallowed, so the
            // dialog cannot report success with currencies still unmapped.
            if (IsWindowEnabled(GetDlgItem(dialog, IDOK))) EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}

}  // namespace

// Returns 1 after OK and 0 in every other case, including null records, a negative count and a
// dialog that could not be created. The records must lie back to back, cur::size.bytes each, and
// stay valid until the call returns.
extern "C" int32_t CallConversionDlg(HWND owner, uint8_t* records, int32_t count) {
    if (!records || count < 0) return 0;
    MappingDialog d;
    d.currencies.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        CurrencyMappingEntry& c = d.currencies[static_cast<size_t>(i)];
        c.record = records + static_cast<size_t>(i) * cur::size.bytes;
        std::memcpy(c.savedName, c.record + cur::name.offset, sizeof c.savedName);
        std::memcpy(c.savedSign, c.record + cur::sign.offset, sizeof c.savedSign);
        // Each record starts unmapped, whatever locale it came with. This is done before the
        // dialog opens, so the ids are 0 even after an immediate Cancel.
        bytes::store_i32(c.record, cur::locale_id.offset, 0);
    }
    RegisterTemplate();
    // The call returns only when the dialog has ended, so the local d outlives every message that
    // uses its address.
    const INT_PTR result = DialogBoxParamA(0, MAKEINTRESOURCE(kTemplateId), owner, MappingProc, reinterpret_cast<LPARAM>(&d));
    return result == IDOK ? 1 : 0;
}
