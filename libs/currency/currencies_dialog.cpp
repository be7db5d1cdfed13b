// The "Available Currencies" dialog (template 101): the user picks the currency of an installed
// locale to add to the organisation, optionally as its reference currency. Locale currencies the
// organisation already has are left out: a currency of the same locale whose name says "Euro"
// stands for the locale's euro entry, any other for the locale's own currency.
#include "libs/currency/currency.h"

#include "libs/currency/currency_file.h"
#include "libs/currency/currency_list_view.h"
#include "libs/currency/currency_lookup.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/notify.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/records/org_structure_records.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace lcr = locale_currency_record;
namespace org_currency = records::currency_record;

// Lists the locale currencies the organisation lacks and hands the picked one back as the raw
// bytes of its entry. ShowCurrenciesDlg opens the modal dialog, AvailableProc loads the sorted
// locale list once, and FillAvailableList turns it into rows, storing in each shown entry the row
// it got. TakeSelectedEntry uses that number to find the entry and ends the dialog;
// ShowCurrenciesDlg then copies the entry and empties the list. They all share the single static
// state behind Available, so the dialog cannot run twice at once.
constexpr int kAvailableTemplate = 101;
constexpr int kAvailableList = 1003;
constexpr int kReferenceBox = 1004;
constexpr int kNativeBox = 1009;
constexpr int kAddButton = 1014;
constexpr int kHiddenDefault = 1013;
// Marks an entry the organisation already has. Being negative, it cannot match a selected row,
// because TakeSelectedEntry gives up on rows below 0.
constexpr int32_t kExcludedState = -2;
constexpr const char* kAvailableCaption = "Available Currencies";

// Lives as long as the process. nativeNames carries over to the next dialog, chosen and reference
// are reset for each one, and the list is filled only while a dialog is in use.
struct AvailableDialogState {
    std::vector<uint8_t> list;
    int32_t count = 0;
    int32_t chosen = -1;
    bool reference = false;
    bool nativeNames = false;
};

AvailableDialogState& Available() {
    static AvailableDialogState state;
    return state;
}

uint8_t* AvailableEntry(int32_t i) { return Available().list.data() + static_cast<size_t>(i) * lcr::size; }

void RegisterAvailableTemplate() {
    static bool registered = false;
    if (registered) return;
    // The last button is the default one, so Enter reports its id, which AvailableProc handles in
    // the same way as Add.
    static const DialogItem items[] = {
        {-1, "Static", "Select currency to add. \nCheck the reference currency to over-write the reference", 0, -1, -1,
         330, 24},
        {-1, "Button", "Select Currency", BS_GROUPBOX},
        {kAvailableList, WC_LISTVIEW, nullptr, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP,
         -1, -1, 336, 160},
        {0, nullptr},
        {kReferenceBox, "Button", "&Reference Currency", BS_AUTOCHECKBOX | WS_TABSTOP},
        {kNativeBox, "Button", "&Native Language", BS_AUTOCHECKBOX | WS_TABSTOP},
        {0, nullptr},
        {kAddButton, "Button", "Add", BS_PUSHBUTTON | WS_TABSTOP},
        {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON | WS_TABSTOP},
        {kHiddenDefault, "Button", "", BS_DEFPUSHBUTTON, -1, -1, 0, 0, 0, true},
    };
    DialogTemplate dialog;
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterDialogTemplate(0, MAKEINTRESOURCE(kAvailableTemplate), dialog);
    registered = true;
}

// With a currency named "Euro(Germany) - German", the euro entry of its locale is left out while
// the locale's own currency is still offered. The search is case sensitive and looks anywhere in
// the name: "EURO" counts as the own currency, "Eurodollar" as the euro.
bool OrganisationHasIt(const std::vector<std::array<uint8_t, 69>>& currencies, const uint8_t* entry) {
    const int32_t locale = bytes::load_i32(entry, lcr::locale_id);
    const bool euroEntry = bytes::load_i32(entry, lcr::euro_entry) != 0;
    for (const auto& r : currencies) {
        if (bytes::load_i32(r.data(), 0) == 0 || bytes::load_i32(r.data(), org_currency::locale_id.offset) != locale)
            continue;
        const std::string name = bytes::load_text(r.data(), org_currency::name.offset, org_currency::name.width);
        if ((name.find("Euro") != std::string::npos) == euroEntry) return true;
    }
    return false;
}

// Runs when the dialog opens and after each click on the native language box, and asks for the
// organisation's currencies anew each time. Rebuilding the rows also drops the user's selection.
void FillAvailableList(HWND dialog) {
    AvailableDialogState& s = Available();
    std::vector<std::array<uint8_t, 69>> currencies;
    // A failed request leaves the list as it was.
    if (!ReadAllCurrencyRecords(currencies)) return;
    HWND list = GetDlgItem(dialog, kAvailableList);
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    const bool native = s.nativeNames;
    // Rows and entries drift apart once an entry is left out. If the second of three listed
    // entries is excluded, their states become 0, -2 and 1, so row 1 stands for entry 2.
    for (int32_t i = 0; i < s.count; ++i) {
        uint8_t* entry = AvailableEntry(i);
        if (bytes::load_i32(entry, lcr::listed) == 0) continue;
        if (OrganisationHasIt(currencies, entry)) {
            bytes::store_i32(entry, lcr::list_state, kExcludedState);
            continue;
        }
        const std::string country = native ? LocaleCurrencyText(entry, lcr::native_country, 40, true)
                                            : LocaleCurrencyText(entry, lcr::english_country, 40, false);
        const std::string language = native ? LocaleCurrencyText(entry, lcr::native_language, 35, true)
                                            : LocaleCurrencyText(entry, lcr::english_language, 35, false);
        const std::string currency = native ? LocaleCurrencyText(entry, lcr::native_currency, 35, true)
                                            : LocaleCurrencyText(entry, lcr::english_currency, 35, false);
        const int row = AppendCurrencyRow(list, country + " - " + language);
        if (row < 0) continue;
        SetCurrencyCell(list, row, 1, currency);
        // The sign is read from the same field in both name modes.
        SetCurrencyCell(list, row, 2, LocaleCurrencyText(entry, lcr::symbol, 7, false));
        bytes::store_i32(entry, lcr::list_state, row);
    }
}

// A null window or one without a title gives just the fixed caption. GetWindowTextA cuts a longer
// title to 255 characters to leave room for the terminator.
std::string AvailableCaption(HWND titleWindow) {
    char title[256] = {};
    if (titleWindow) GetWindowTextA(titleWindow, title, sizeof title);
    std::string text = title;
    const size_t colon = text.find(':');
    if (colon != std::string::npos) text.resize(colon);
    return text + kAvailableCaption;
}

// Ends the dialog with the entry of the selected row; with no row selected the dialog stays.
void TakeSelectedEntry(HWND dialog) {
    AvailableDialogState& s = Available();
    const int row = SelectedCurrencyRow(GetDlgItem(dialog, kAvailableList));
    if (row < 0) return;
    for (int32_t i = 0; i < s.count; ++i) {
        if (bytes::load_i32(AvailableEntry(i), lcr::list_state) != row) continue;
        // Only the index is kept here. ShowCurrenciesDlg copies the bytes after the dialog has
        // ended, so the list must stay unchanged until then.
        s.chosen = i;
        EndDialog(dialog, IDOK);
        return;
    }
}

INT_PTR AvailableProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    AvailableDialogState& s = Available();
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowTextA(dialog, AvailableCaption(static_cast<HWND>(lParam)).c_str());
        // The box starts unchecked and each click merely flips the flag, so the two agree only if
        // the flag starts as false.
        s.reference = false;
        // The native-names choice outlives a dialog left with Add; its box shows it.
        CheckDlgButton(dialog, kNativeBox, s.nativeNames ? BST_CHECKED : BST_UNCHECKED);
        HWND list = GetDlgItem(dialog, kAvailableList);
        PrepareCurrencyList(list);
        InsertCurrencyColumn(list, 0, "Country", 150);
        InsertCurrencyColumn(list, 1, "Currency", 130);
        InsertCurrencyColumn(list, 2, "Sign", 50);
        // Sets the list and its count together; FillAvailableList walks the list by that count and
        // so has to come after this.
        s.list = SortedLocaleCurrencyList(s.count);
        FillAvailableList(dialog);
        return TRUE;
    }
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == kAvailableList && header->code == NM_DBLCLK) TakeSelectedEntry(dialog);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kAddButton:
        case kHiddenDefault:
        case IDOK:
            TakeSelectedEntry(dialog);
            return TRUE;
        case kReferenceBox:
            s.reference = !s.reference;
            return TRUE;
        case kNativeBox:
            // Flipped before the refill, because FillAvailableList reads the flag to choose
            // between native and English names.
            s.nativeNames = !s.nativeNames;
            FillAvailableList(dialog);
            return TRUE;
        case IDCANCEL:
            // Cancel drops the choice, so the next dialog opens with English names.
            s.nativeNames = false;
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

}  // namespace

// Returns -1 if nothing was taken, 0 for a taken currency and 1 if it is also to become the
// reference currency. chosen may be null; otherwise it needs room for lcr::size bytes and is
// written only when a currency was taken.
extern "C" int32_t ShowCurrenciesDlg(HWND owner, HWND host, uint8_t* chosen) {
    SetHWnd(host);
    AvailableDialogState& s = Available();
    s.chosen = -1;
    RegisterAvailableTemplate();
    // The dialog belongs to the parent of owner, or to owner itself when it has none. The same
    // window is passed as the init parameter, from which AvailableProc takes the title for the
    // caption.
    HWND parent = owner ? GetParent(owner) : 0;
    if (!parent) parent = owner;
    const INT_PTR result = DialogBoxParamA(0, MAKEINTRESOURCE(kAvailableTemplate), parent, AvailableProc,
                                           static_cast<LPARAM>(parent));
    const int32_t reference = s.reference ? 1 : 0;
    const bool taken = result == IDOK && s.chosen >= 0 && s.chosen < s.count;
    // Must come before the list is cleared below, since AvailableEntry points into it.
    if (taken && chosen) std::memcpy(chosen, AvailableEntry(s.chosen), lcr::size);
    s.list.clear();
    s.count = 0;
    return taken ? reference : -1;
}

// The static state outlives each dialog, so without this a test could inherit the native language
// choice of an earlier one. The template registration is not undone.
void ResetCurrencyDialogsForTests() { Available() = AvailableDialogState{}; }
