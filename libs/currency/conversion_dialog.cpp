// The "Currency Mapping" dialog (template 104): while an organisation of an older format is
// converted, every existing currency is mapped to the currency of an installed locale. A mapping
// writes the locale into the caller's record (signed 32-bit at byte 49); "&OK" is enabled only when
// every currency is mapped. Records stay changed when the user cancels after mapping some.
#include "libs/currency/currency.h"

#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/locale.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/records/org_structure_records.h"

#include <cstring>
#include <string>
#include <vector>

namespace cur = records::currency_record;

namespace {

constexpr int kTemplateId = 104;
constexpr int kExistingList = 1005;
constexpr int kInstalledList = 1006;
constexpr int kMapButton = 1007;
constexpr int kUnmapButton = 1008;
constexpr int kInstructions = 1010;

const char* const kInstruction[] = {
    "Mapping existing to locale defined currencies",
    "- Select an existing currency from (Existing Currencies List)",
    "- Select an installed curreny from (Installed Locale Currenies)",
    "- Press Map (<) button to associate locale to the selected currency",
    "- Press Unmap (>) button to cancel association of the mapped currency",
    "- Press Cancel to abort",
};

struct LocaleEntry {
    LCID locale = 0;
    std::string text;
    bool mapped = false;
};

struct MappingDialog {
    uint8_t* records = nullptr;
    int32_t count = 0;
    std::vector<int> mappedEntry;   // per record: index into locales, -1 when unmapped
    std::vector<LocaleEntry> locales;
};

uint8_t* Record(MappingDialog& d, int i) { return d.records + static_cast<size_t>(i) * cur::size.bytes; }

std::string RecordName(const uint8_t* record) {
    char name[cur::name.width + 1] = {};
    std::memcpy(name, record + cur::name.offset, cur::name.width);
    std::string text = name;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string LocaleText(LCID locale) {
    char country[80] = "", language[80] = "", sign[16] = "";
    GetLocaleInfoA(locale, LOCALE_SENGCOUNTRY, country, sizeof country);
    GetLocaleInfoA(locale, LOCALE_SENGLANGUAGE, language, sizeof language);
    GetLocaleInfoA(locale, LOCALE_SCURRENCY, sign, sizeof sign);
    return std::string(country) + "(" + language + ")" + " - " + sign;
}

void RegisterTemplate() {
    static bool registered = false;
    if (registered) return;
    static const DialogItem items[] = {
        {kInstructions, "Static", "", SS_CENTER, -1, -1, 260, 40},
        {-1, "Button", "Existing Currencies", BS_GROUPBOX},
        {kExistingList, "ListBox", nullptr, WS_VSCROLL, -1, -1, 260, 60},
        {-1, "Button", "Installed Locale Currencies", BS_GROUPBOX},
        {kInstalledList, "ListBox", nullptr, WS_VSCROLL, -1, -1, 260, 60},
        {0, nullptr},
        {kMapButton, "Button", "&<", BS_PUSHBUTTON | WS_DISABLED},
        {kUnmapButton, "Button", "&>", BS_PUSHBUTTON | WS_DISABLED},
        {IDOK, "Button", "&OK", BS_DEFPUSHBUTTON | WS_DISABLED},
        {IDCANCEL, "Button", "&Cancel", BS_PUSHBUTTON},
    };
    DialogTemplate dialog;
    dialog.caption = "Currency Mapping";
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterDialogTemplate(0, MAKEINTRESOURCE(kTemplateId), dialog);
    registered = true;
}

MappingDialog* State(HWND dialog) { return reinterpret_cast<MappingDialog*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

void FillLists(HWND dialog, MappingDialog& d) {
    HWND existing = GetDlgItem(dialog, kExistingList);
    HWND installed = GetDlgItem(dialog, kInstalledList);
    SendMessageA(existing, LB_RESETCONTENT, 0, 0);
    SendMessageA(installed, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < d.count; ++i) {
        std::string row = RecordName(Record(d, i));
        if (d.mappedEntry[static_cast<size_t>(i)] >= 0)
            row += "  ->  " + d.locales[static_cast<size_t>(d.mappedEntry[static_cast<size_t>(i)])].text;
        LRESULT item = SendMessageA(existing, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
        SendMessageA(existing, LB_SETITEMDATA, static_cast<WPARAM>(item), i);
    }
    for (size_t k = 0; k < d.locales.size(); ++k) {
        if (d.locales[k].mapped) continue;
        LRESULT item = SendMessageA(installed, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d.locales[k].text.c_str()));
        SendMessageA(installed, LB_SETITEMDATA, static_cast<WPARAM>(item), static_cast<LPARAM>(k));
    }
}

int Selected(HWND dialog, int list) {
    LRESULT row = SendDlgItemMessageA(dialog, list, LB_GETCURSEL, 0, 0);
    if (row < 0) return -1;
    return static_cast<int>(SendDlgItemMessageA(dialog, list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
}

void UpdateButtons(HWND dialog, MappingDialog& d, bool fromInstalled) {
    std::string text = std::string(kInstruction[0]) + "\n" + (fromInstalled ? kInstruction[1] : kInstruction[2]);
    const int record = Selected(dialog, kExistingList);
    const int entry = Selected(dialog, kInstalledList);
    const bool mapped = record >= 0 && d.mappedEntry[static_cast<size_t>(record)] >= 0;
    EnableWindow(GetDlgItem(dialog, kMapButton), record >= 0 && entry >= 0 && !mapped);
    EnableWindow(GetDlgItem(dialog, kUnmapButton), mapped);
    if (record >= 0 && entry >= 0 && !mapped) text += std::string("\n") + kInstruction[3];
    if (mapped) text += std::string("\n") + kInstruction[4];
    text += std::string("\n") + kInstruction[5];
    SetDlgItemTextA(dialog, kInstructions, text.c_str());
    int mappedCount = 0;
    for (int m : d.mappedEntry) mappedCount += m >= 0 ? 1 : 0;
    EnableWindow(GetDlgItem(dialog, IDOK), mappedCount == d.count);
}

void Map(HWND dialog, MappingDialog& d) {
    const int record = Selected(dialog, kExistingList);
    const int entry = Selected(dialog, kInstalledList);
    if (record < 0 || entry < 0 || d.mappedEntry[static_cast<size_t>(record)] >= 0) return;
    const auto locale = static_cast<int32_t>(d.locales[static_cast<size_t>(entry)].locale);
    bytes::store_i32(Record(d, record), cur::locale_id.offset, locale);
    d.locales[static_cast<size_t>(entry)].mapped = true;
    d.mappedEntry[static_cast<size_t>(record)] = entry;
    FillLists(dialog, d);
}

void Unmap(HWND dialog, MappingDialog& d) {
    const int record = Selected(dialog, kExistingList);
    if (record < 0 || d.mappedEntry[static_cast<size_t>(record)] < 0) return;
    d.locales[static_cast<size_t>(d.mappedEntry[static_cast<size_t>(record)])].mapped = false;
    d.mappedEntry[static_cast<size_t>(record)] = -1;
    bytes::store_i32(Record(d, record), cur::locale_id.offset, 0);
    FillLists(dialog, d);
}

INT_PTR MappingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        MappingDialog& d = *reinterpret_cast<MappingDialog*>(lParam);
        FillLists(dialog, d);
        UpdateButtons(dialog, d, false);
        return TRUE;
    }
    case WM_COMMAND: {
        MappingDialog* d = State(dialog);
        if (!d) return FALSE;
        switch (LOWORD(wParam)) {
        case kExistingList:
        case kInstalledList:
            if (HIWORD(wParam) == LBN_SELCHANGE) UpdateButtons(dialog, *d, LOWORD(wParam) == kInstalledList);
            return TRUE;
        case kMapButton:
            Map(dialog, *d);
            UpdateButtons(dialog, *d, false);
            return TRUE;
        case kUnmapButton:
            Unmap(dialog, *d);
            UpdateButtons(dialog, *d, false);
            return TRUE;
        case IDOK:
            if (IsWindowEnabled(GetDlgItem(dialog, IDOK))) EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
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

extern "C" int32_t CallConversionDlg(HWND owner, uint8_t* records, int32_t count) {
    if (!records || count <= 0) return 0;
    MappingDialog d;
    d.records = records;
    d.count = count;
    d.mappedEntry.assign(static_cast<size_t>(count), -1);
    for (int i = 0; i < count; ++i) bytes::store_i32(Record(d, i), cur::locale_id.offset, 0);
    LCID locales[64];
    const int n = ListInstalledLocales(locales, 64);
    for (int k = 0; k < n; ++k) d.locales.push_back({locales[k], LocaleText(locales[k]), false});
    RegisterTemplate();
    const INT_PTR result = DialogBoxParamA(0, MAKEINTRESOURCE(kTemplateId), owner, MappingProc, reinterpret_cast<LPARAM>(&d));
    return result == 1 ? 1 : 0;
}
