// "CURRADD", the organisation's currencies (table 5). A new currency is picked from the locales'
// currencies (or typed freely when the picked entry has no locale); choosing the reference
// currency in the picker replaces currency 1. The rate of currency 1 stays 1.
#include "app/orgdialogs/org_services.h"

#include "app/base/dialog_painting.h"
#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/orgdialogs/org_list_dialog.h"
#include "app/orgdialogs/reference_checks.h"
#include "app/store/padded_texts.h"
#include "app/store/repo_locks.h"
#include "app/store/repository.h"
#include "libs/currency/currency.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <cstring>
#include <iterator>
#include <string>

namespace {

// Runs a modal dialog that adds, updates and deletes currency records while holding both indexes
// of the table. One static state carries the current record, the mode and the picking flag between
// messages. The Next button works in two steps: while picking is set it opens the currency picker,
// and afterwards it checks the fields and stores the record. Each successful store or delete
// clears the fields and refills the list. Closing writes the table back before the locks are
// released, so a failed write leaves the dialog open with its locks held.
constexpr const char* kCurrencyTemplate = "CURRADD";
constexpr int32_t kCurrencyTableNumber = 5;
// The record is packed: key at 0, name at 4 (35 characters and a terminator), symbol at 40 (4 and
// a terminator), rate as a float at 45, locale id at 49.
constexpr int32_t kCurrencyRecordBytes = 69;
constexpr int kSymbol = 603;
constexpr int kRate = 604;
constexpr int kReference = 250;
constexpr char kPrecisionWarning[] = "Too long Percision, Trunction may occure..";

// Key 0 in the record means that no stored currency is loaded. While picking is true the fields
// are disabled and there is nothing to store; selecting a list entry or finishing the picker sets
// it to false.
struct CurrencyDialogState {
    uint8_t record[kCurrencyRecordBytes] = {};
    int32_t mode = 1;  // 1 add, 0 update
    bool picking = true;
    int32_t locks[2] = {repo_lock::Failed, repo_lock::Failed};
    std::string caption;
};

// There is a single state for the process, so only one such dialog can be open at a time.
CurrencyDialogState& CurrencyState() {
    static CurrencyDialogState state;
    return state;
}

void RegisterCurrencyTemplate() {
    // Static because the template keeps a pointer to the array, which is still needed after this
    // function returns.
    static const DialogItem items[] = {
        {0, "Static", "Currency lis&t"},
        {org_list::kList, "ListBox", nullptr, LBS_NOTIFY | LBS_SORT | WS_VSCROLL, -1, -1, 0, 70},
        {0, "Static", "Name"},
        {org_list::kName, "Edit", nullptr, ES_AUTOHSCROLL},
        {0, "Static", "Symbol"},
        {kSymbol, "Edit", nullptr, ES_AUTOHSCROLL},
        {0, "Static", "Exchange Rate"},
        {kRate, "Edit", nullptr, ES_AUTOHSCROLL},
        {kReference, "Button", "Reference Currency", BS_AUTOCHECKBOX},
        {org_list::kNew, "Button", "&New", BS_PUSHBUTTON},
        {org_list::kNext, "Button", "Ne&xt", BS_DEFPUSHBUTTON},
        {org_list::kDelete, "Button", "&Delete", BS_PUSHBUTTON},
        {org_list::kOk, "Button", "&OK", BS_PUSHBUTTON},
        {org_list::kCancel, "Button", "&Cancel", BS_PUSHBUTTON},
    };
    DialogTemplate dialog;
    dialog.caption = "Currencies ";
    dialog.cx = 230;
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterDialogTemplate(0, kCurrencyTemplate, dialog);
}

int32_t CurrentKey() { return bytes::load_i32(CurrencyState().record, 0); }

void EnableFields(HWND dialog, bool name, bool symbol, bool rate) {
    EnableWindow(GetDlgItem(dialog, org_list::kName), name);
    EnableWindow(GetDlgItem(dialog, kSymbol), symbol);
    EnableWindow(GetDlgItem(dialog, kRate), rate);
}

void FillCurrencyList(HWND dialog) {
    SendDlgItemMessageA(dialog, org_list::kList, LB_RESETCONTENT, 0, 0);
    for (const CurrencyEntry& e : ListCurrencies()) {
        // The list box sorts, so the position comes from the reply, not from a counter; a negative
        // reply means the string was not added and gets no key.
        const LRESULT at = SendDlgItemMessageA(dialog, org_list::kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name.c_str()));
        if (at >= 0) SendDlgItemMessageA(dialog, org_list::kList, LB_SETITEMDATA, static_cast<WPARAM>(at), e.key);
    }
}

// LB_SETCURSEL sends no LBN_SELCHANGE, so the caller has to load the record itself. A key that is
// not listed leaves the selection as it was.
void SelectKey(HWND dialog, int32_t key) {
    const LRESULT count = SendDlgItemMessageA(dialog, org_list::kList, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (SendDlgItemMessageA(dialog, org_list::kList, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == key)
            SendDlgItemMessageA(dialog, org_list::kList, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

// Searches index 0 for the key and copies the first match. When it returns false the record is
// untouched, and the reply's block is freed on either path.
bool ReadCurrency(int32_t key, uint8_t* record) {
    RepoReply reply = RunRepoRequest(repo_op::FindAll, kCurrencyTableNumber, 0, 0, &key);
    bool ok = false;
    if (reply.status == 0 && reply.count > 0 && reply.block) {
        if (const auto* p = static_cast<const uint8_t*>(GlobalLock(reply.block))) {
            std::memcpy(record, p, kCurrencyRecordBytes);
            ok = true;
            GlobalUnlock(reply.block);
        }
    }
    if (reply.block) GlobalFree(reply.block);
    return ok;
}

void ShowCurrency(HWND dialog) {
    const uint8_t* r = CurrencyState().record;
    // The copy is bounded by the field width, so a name that fills all 35 bytes is read no
    // further.
    SetDlgItemTextA(dialog, org_list::kName, std::string(reinterpret_cast<const char*>(r + 4), strnlen(reinterpret_cast<const char*>(r + 4), 35)).c_str());
    SetDlgItemTextA(dialog, kSymbol, std::string(reinterpret_cast<const char*>(r + 40), strnlen(reinterpret_cast<const char*>(r + 40), 4)).c_str());
    const float rate = bytes::load_f32(r, 45);
    // A rate of 0 is shown as an empty field.
    SetDlgItemTextA(dialog, kRate, rate != 0 ? ExchangeRateText(rate).c_str() : "");
    SendDlgItemMessageA(dialog, kRate, EM_LIMITTEXT, 12, 0);
    CheckDlgButton(dialog, kReference, CurrentKey() == 1 ? BST_CHECKED : BST_UNCHECKED);
}

// Returns the dialog to its starting point: add mode, no key, nothing selected, and the next press
// of the Next button opens the picker.
void ClearCurrency(HWND dialog) {
    CurrencyDialogState& s = CurrencyState();
    // This also clears the locale id, so a currency typed freely afterwards is stored with locale
    // 0.
    std::memset(s.record, 0, sizeof s.record);
    for (int id : {org_list::kName, kSymbol, kRate}) SetDlgItemTextA(dialog, id, "");
    CheckDlgButton(dialog, kReference, BST_UNCHECKED);
    EnableFields(dialog, false, false, false);
    // ToggleMode flips the mode, so it is called only when the dialog is not already adding.
    if (s.mode != 1) org_list::ToggleMode(dialog, &s.mode, s.caption.c_str());
    SendDlgItemMessageA(dialog, org_list::kList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetFocus(GetDlgItem(dialog, org_list::kList));
    s.picking = true;
}

// A negative answer leaves everything as it was. A chosen locale fills name and symbol and locks
// the name; an entry without a locale opens all three fields for typing. Nothing is stored until
// Next or OK is pressed.
void PickCurrency(HWND dialog) {
    CurrencyDialogState& s = CurrencyState();
    uint8_t chosen[locale_currency_record::size] = {};
    const int32_t answer = ShowCurrenciesDlg(GetDlgItem(dialog, org_list::kList), HostServicesWindow(), chosen);
    if (answer < 0) return;
    const int32_t locale = bytes::load_i32(chosen, locale_currency_record::locale_id);
    if (locale != 0) {
        if (answer == 1) {
            // The chosen currency replaces the reference currency.
            ReadCurrency(1, s.record);
            SelectKey(dialog, 1);
            if (s.mode == 1) org_list::ToggleMode(dialog, &s.mode, s.caption.c_str());
            CheckDlgButton(dialog, kReference, BST_CHECKED);
            // Key 1 together with update mode makes StoreCurrency overwrite currency 1 instead of
            // adding a record.
            bytes::store_i32(s.record, 0, 1);
        }
        auto field = [&](size_t offset, size_t width) {
            return std::string(reinterpret_cast<const char*>(chosen + offset), strnlen(reinterpret_cast<const char*>(chosen + offset), width));
        };
        std::string name = field(locale_currency_record::english_currency, 34) + " (" +
                           field(locale_currency_record::english_country, 40) + ")" + " - " +
                           field(locale_currency_record::english_language, 35);
        SetDlgItemTextA(dialog, org_list::kName, name.substr(0, 69).c_str());
        SetDlgItemTextA(dialog, kSymbol, field(locale_currency_record::symbol, 7).c_str());
        // No control shows the locale id, so it goes into the record now; ReadCurrencyFields
        // writes only bytes 4 to 48 and leaves it alone.
        bytes::store_i32(s.record, 49, locale);
        SetDlgItemTextA(dialog, org_list::kNext, "&Update");
        // The rate is locked for the reference currency, whose rate has to stay 1.
        EnableFields(dialog, false, true, answer != 1);
        if (answer == 1) SetDlgItemTextA(dialog, kRate, "1.00");
        SetFocus(GetDlgItem(dialog, kRate));
    } else {
        EnableFields(dialog, true, true, true);
        SetFocus(GetDlgItem(dialog, org_list::kName));
    }
    s.picking = false;
}

// Checks the fields into the record; 0 or the message shown.
int32_t ReadCurrencyFields(HWND dialog) {
    CurrencyDialogState& s = CurrencyState();
    // Updating needs a loaded record; without a key there is nothing to update.
    if (s.mode == 0 && CurrentKey() == 0) {
        org_list::Refuse(dialog, 20, 0);
        return 20;
    }
    char name[70] = {};
    std::strncpy(name, org_list::Text(dialog, org_list::kName).c_str(), 69);
    const int length = TrimName(name, 69);
    // After trimming, an empty name gives 2 and one of 36 or more characters gives 3.
    int32_t result = length == 0 ? 2 : length > 35 ? 3 : 0;
    if (result == 0) {
        // The name is padded to its full 35 characters before the search, and the same padded form
        // is stored below.
        PadWithBlanks(name, 35);
        RepoReply found = RunRepoRequest(repo_op::FindAll, kCurrencyTableNumber, 0, 1, name);
        if (found.status == 0 && found.block) {
            const auto* p = static_cast<const uint8_t*>(GlobalLock(found.block));
            // A record with the same name is a duplicate only if its key differs, so an update may
            // keep its own name. While adding with key 0, any match gives 4.
            for (int32_t i = 0; p && i < found.count; ++i)
                if (bytes::load_i32(p, static_cast<size_t>(i) * kCurrencyRecordBytes) != CurrentKey()) result = 4;
            GlobalUnlock(found.block);
        }
        if (found.block) GlobalFree(found.block);
    }
    if (result) {
        org_list::Refuse(dialog, result, org_list::kName);
        return result;
    }
    char symbol[70] = {};
    std::strncpy(symbol, org_list::Text(dialog, kSymbol).c_str(), 69);
    if ((result = CheckCurrencySymbol(symbol)) != 0) {
        org_list::Refuse(dialog, result, kSymbol);
        return result;
    }
    char rateText[70] = {};
    std::strncpy(rateText, org_list::Text(dialog, kRate).c_str(), 69);
    double rate = 0;
    bool longText = false;
    // The second argument tells the check that this is the reference currency.
    if ((result = CheckExchangeRate(rateText, CurrentKey() == 1, &rate, &longText)) != 0) {
        org_list::Refuse(dialog, result, kRate);
        return result;
    }
    // Only a warning: the rate is still stored after the message is closed.
    if (longText) MessageBoxA(0, kPrecisionWarning, "Warning", MB_OK);
    // The record is first changed here, after the name, symbol and rate have passed, so a refused
    // entry leaves it as it was.
    std::memcpy(s.record + 4, name, 36);
    // Five bytes are cleared and at most four copied, so the symbol stays terminated even at full
    // length.
    std::memset(s.record + 40, 0, 5);
    std::memcpy(s.record + 40, symbol, 4);
    bytes::store_f32(s.record, 45, static_cast<float>(rate));
    // Shows the rate after its conversion to float, so the user sees the value that is kept.
    SetDlgItemTextA(dialog, kRate, ExchangeRateText(static_cast<float>(rate)).c_str());
    return 0;
}

bool StoreCurrency(HWND dialog) {
    CurrencyDialogState& s = CurrencyState();
    if (ReadCurrencyFields(dialog) != 0) return false;
    int32_t status = 0;
    if (s.mode == 1) {
        // The key is taken only after the fields have passed. A key of 0 means none was available
        // and is reported as NoMemory without a write.
        const int32_t key = NextRepoKey(kCurrencyTableNumber);
        bytes::store_i32(s.record, 0, key);
        status = key ? WriteRepoRecord(repo_write::Add, kCurrencyTableNumber, s.record) : repo_status::NoMemory;
    } else {
        status = WriteRepoRecord(repo_write::Update, kCurrencyTableNumber, s.record);
    }
    if (status != 0) {
        ShowCatalogError(dialog, 0, status);
        return false;
    }
    org_list::MarkChanged();
    return true;
}

// The table indexes taken at opening, given back once (also when the dialog was ended otherwise).
void ReleaseCurrencyLocks() {
    CurrencyDialogState& s = CurrencyState();
    for (int field = 1; field >= 0; --field) {
        if (s.locks[field] != repo_lock::Failed) ReleaseRepoTable(s.locks[field], kCurrencyTableNumber, field);
        s.locks[field] = repo_lock::Failed;
    }
}

bool CloseCurrencies(HWND dialog) {
    // The write comes first: on failure the dialog stays open with its locks, and the user can try
    // again.
    const int32_t status = WriteRepoTableBack(kCurrencyTableNumber);
    if (status != 0) {
        ShowCatalogError(dialog, 0, status);
        return false;
    }
    org_list::Broadcast();
    ReleaseCurrencyLocks();
    EndDialog(dialog, 1);
    return true;
}

void DeleteCurrency(HWND dialog) {
    CurrencyDialogState& s = CurrencyState();
    // In add mode no stored currency is selected, so there is nothing to delete.
    if (CurrentKey() == 0 || s.mode == 1) {
        org_list::Refuse(dialog, 20, 0);
        return;
    }
    // Checked before the confirmation, so the user is not asked about a deletion that would be
    // refused.
    if (const int32_t refused = CheckCurrencyDeletion(CurrentKey())) {
        org_list::Refuse(dialog, refused, 0);
        return;
    }
    if (AskCatalogOkCancel(dialog, 173, 0) != IDOK) return;
    uint8_t stored[kCurrencyRecordBytes];
    // The record is read again because s.record may hold field values from an update that failed
    // to be written.
    if (!ReadCurrency(CurrentKey(), stored)) return;
    const int32_t status = WriteRepoRecord(repo_write::Delete, kCurrencyTableNumber, stored);
    if (status != 0) {
        ShowCatalogError(dialog, 0, status);
        return;
    }
    org_list::MarkChanged();
    ClearCurrency(dialog);
    FillCurrencyList(dialog);
}

INT_PTR CALLBACK CurrencyDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    CurrencyDialogState& s = CurrencyState();
    switch (message) {
    case WM_INITDIALOG: {
        int32_t status = 0;
        s.locks[0] = LockRepoTableWithStatus(kCurrencyTableNumber, 0, &status);
        // The second index is tried only when the first was locked, so status still describes the
        // failure that is shown below.
        if (s.locks[0] != repo_lock::Failed) s.locks[1] = LockRepoTableWithStatus(kCurrencyTableNumber, 1, &status);
        if (s.locks[0] == repo_lock::Failed || s.locks[1] == repo_lock::Failed) {
            ReleaseCurrencyLocks();
            ShowCatalogError(dialog, 0, status);
            EndDialog(dialog, 1);
            return TRUE;
        }
        char caption[20] = {};
        GetWindowTextA(dialog, caption, sizeof caption);
        // The plain caption is kept for ToggleMode, before the title gets its prefix.
        s.caption = caption;
        SetWindowTextA(dialog, ("Repository : " + s.caption).c_str());
        s.mode = 1;
        SetDlgItemTextA(dialog, org_list::kNext, "&Add");
        EnableWindow(GetDlgItem(dialog, kReference), FALSE);
        EnableWindow(GetDlgItem(dialog, org_list::kDelete), FALSE);
        FillCurrencyList(dialog);
        ClearCurrency(dialog);
        // FALSE keeps the focus that ClearCurrency gave the list; TRUE would let the dialog
        // manager set its own.
        return FALSE;
    }
    case WM_PAINT: {
        static const int32_t framed[] = {org_list::kList, org_list::kName, 603, 604, 250};
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(dialog, &paint);
        DrawDialogControlFrames(dc, dialog, framed, 0, static_cast<int32_t>(std::size(framed)) - 1, 1);
        EndPaint(dialog, &paint);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case org_list::kList:
            if (HIWORD(wParam) == LBN_SELCHANGE) {
                const int32_t key = org_list::SelectedData(dialog);
                // Without a key or a readable record the fields and mode stay as they were.
                if (key == 0 || !ReadCurrency(key, s.record)) return TRUE;
                if (s.mode == 1) org_list::ToggleMode(dialog, &s.mode, s.caption.c_str());
                ShowCurrency(dialog);
                // The name of a stored currency cannot be edited, and the rate is also locked for
                // currency 1.
                EnableFields(dialog, false, true, key != 1);
                s.picking = false;
            }
            return TRUE;
        case org_list::kNew: ClearCurrency(dialog); return TRUE;
        case org_list::kNext:
            if (s.picking) {
                PickCurrency(dialog);
            } else if (StoreCurrency(dialog)) {
                ClearCurrency(dialog);
                FillCurrencyList(dialog);
            }
            return TRUE;
        case org_list::kOk:
            // While picking there is no entry to store and the dialog just closes; otherwise a
            // refused or failed store keeps it open.
            if (s.picking || StoreCurrency(dialog)) CloseCurrencies(dialog);
            return TRUE;
        case org_list::kDelete: DeleteCurrency(dialog); return TRUE;
        // Cancel drops only what is in the fields. Currencies already stored or deleted are
        // written back as with OK.
        case org_list::kCancel: CloseCurrencies(dialog); return TRUE;
        case org_list::kName:
        case kSymbol:
        case kRate:
            // EN_CHANGE also arrives when the code sets a field's text, not only when the user
            // types.
            if (HIWORD(wParam) == EN_CHANGE) org_list::UpdateButtons(dialog, 1, s.mode);
            return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

int32_t ShowCurrencyAddDialog(HWND owner) {
    RegisterCurrencyTemplate();
    CurrencyState() = CurrencyDialogState{};
    DialogBoxParamA(0, kCurrencyTemplate, owner, CurrencyDlgProc, 0);
    // Covers endings that bypassed CloseCurrencies. It must come before the state is reset,
    // because the reset would lose the lock values.
    ReleaseCurrencyLocks();
    CurrencyState() = CurrencyDialogState{};
    return 1;
}
