// "CHARTADD", the chart of accounts (table 7). An account's code is built from its main and sub
// parts with the digit counts of the preferences; its type decides the flags that the cost
// calculation reads, and only asset and liability accounts can be cash accounts.
#include "app/orgdialogs/option_dialogs.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/orgdialogs/org_list_dialog.h"
#include "app/orgdialogs/reference_checks.h"
#include "app/store/padded_texts.h"
#include "app/store/repo_locks.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr const char* kAccountTemplate = "CHARTADD";
constexpr int32_t kAccountTable = 7;
constexpr int32_t kAccountBytes = 79;
constexpr int kMain = 641;
constexpr int kSub = 645;
constexpr int kAsset = 642;
constexpr int kLiability = 6421;
constexpr int kRevenue = 643;
constexpr int kExpense = 6431;
constexpr int kCash = 644;
constexpr int kNonCash = 6441;
constexpr int kCashFrame = 142;
constexpr int kTypeButtons[4] = {kAsset, kLiability, kRevenue, kExpense};

struct AccountDialogState {
    uint8_t record[kAccountBytes] = {};
    int32_t mode = 1;
    int32_t locks[3] = {repo_lock::Failed, repo_lock::Failed, repo_lock::Failed};
};

AccountDialogState& Accounts() {
    static AccountDialogState state;
    return state;
}

std::vector<std::vector<uint8_t>> FindAccounts(int32_t field, const void* key) {
    std::vector<std::vector<uint8_t>> out;
    RepoReply reply = RunRepoRequest(repo_op::FindAll, kAccountTable, 0, field, key);
    if (reply.status == 0 && reply.block) {
        if (const auto* p = static_cast<const uint8_t*>(GlobalLock(reply.block))) {
            for (int32_t i = 0; i < reply.count; ++i)
                out.emplace_back(p + static_cast<size_t>(i) * kAccountBytes, p + static_cast<size_t>(i + 1) * kAccountBytes);
            GlobalUnlock(reply.block);
        }
    }
    if (reply.block) GlobalFree(reply.block);
    return out;
}

void ShowCashButtons(HWND dialog, bool shown) {
    for (int id : {kCash, kNonCash, kCashFrame}) ShowWindow(GetDlgItem(dialog, id), shown ? SW_SHOW : SW_HIDE);
}

void CheckType(HWND dialog, int type) {
    for (int i = 0; i < 4; ++i) CheckDlgButton(dialog, kTypeButtons[i], i + 1 == type ? BST_CHECKED : BST_UNCHECKED);
    ShowCashButtons(dialog, type <= 2);
}

int CheckedType(HWND dialog) {
    for (int i = 0; i < 4; ++i)
        if (IsDlgButtonChecked(dialog, kTypeButtons[i]) == BST_CHECKED) return i + 1;
    return 1;
}

void FillAccountList(HWND dialog) {
    SendDlgItemMessageA(dialog, org_list::kList, LB_RESETCONTENT, 0, 0);
    RepoReply reply = RunRepoRequest(repo_op::Access, kAccountTable, 0, 2, nullptr);
    if (reply.status != 0 || reply.count <= 0 || !reply.records || !reply.block) return;
    const auto* order = static_cast<const int32_t*>(GlobalLock(reply.block));
    const auto* records = static_cast<const uint8_t*>(GlobalLock(reply.records));
    for (int32_t i = 0; order && records && i < reply.count; ++i) {
        const uint8_t* r = records + static_cast<size_t>(order[i]) * kAccountBytes;
        char name[37] = {};
        std::memcpy(name, r + 20, 35);
        TrimName(name, 35);
        const LRESULT at = SendDlgItemMessageA(dialog, org_list::kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        if (at >= 0) SendDlgItemMessageA(dialog, org_list::kList, LB_SETITEMDATA, static_cast<WPARAM>(at), bytes::load_i32(r, 0));
    }
    if (records) GlobalUnlock(reply.records);
    if (order) GlobalUnlock(reply.block);
}

void ClearAccount(HWND dialog) {
    AccountDialogState& s = Accounts();
    std::memset(s.record, 0, sizeof s.record);
    for (int id : {kMain, kSub, org_list::kName}) SetDlgItemTextA(dialog, id, "");
    CheckType(dialog, 1);
    CheckDlgButton(dialog, kCash, BST_CHECKED);
    CheckDlgButton(dialog, kNonCash, BST_UNCHECKED);
    if (s.mode != 1) org_list::ToggleMode(dialog, &s.mode, " Accounts");
}

void ShowAccount(HWND dialog) {
    const uint8_t* r = Accounts().record;
    const int32_t m = OrgValues().mainAccountDigits, sd = OrgValues().subAccountDigits;
    const std::string code(reinterpret_cast<const char*>(r + 4), strnlen(reinterpret_cast<const char*>(r + 4), 15));
    const size_t lead = static_cast<size_t>(std::max(0, 15 - m - sd));
    SetDlgItemTextA(dialog, kMain, code.size() >= lead ? code.substr(lead, static_cast<size_t>(m)).c_str() : "");
    SetDlgItemTextA(dialog, kSub, code.size() >= lead + static_cast<size_t>(m) ? code.substr(lead + static_cast<size_t>(m), static_cast<size_t>(sd)).c_str() : "");
    char name[37] = {};
    std::memcpy(name, r + 20, 35);
    TrimName(name, 35);
    SetDlgItemTextA(dialog, org_list::kName, name);
    CheckType(dialog, r[59] >= 1 && r[59] <= 4 ? r[59] : 1);
    CheckDlgButton(dialog, kCash, r[58] == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kNonCash, r[58] == 1 ? BST_UNCHECKED : BST_CHECKED);
}

bool ReadAccountFields(HWND dialog) {
    AccountDialogState& s = Accounts();
    char main[70] = {}, sub[70] = {}, code[16] = {};
    std::strncpy(main, org_list::Text(dialog, kMain).c_str(), 69);
    std::strncpy(sub, org_list::Text(dialog, kSub).c_str(), 69);
    int32_t result = BuildAccountCode(main, sub, OrgValues().mainAccountDigits, OrgValues().subAccountDigits, code);
    if (result) {
        org_list::Refuse(dialog, result, result == 12 ? kMain : 0);
        return false;
    }
    SetDlgItemTextA(dialog, kMain, main);
    SetDlgItemTextA(dialog, kSub, sub);
    const int32_t key = bytes::load_i32(s.record, 0);
    char codeKey[16] = {};
    std::memcpy(codeKey, code, strnlen(code, 15));
    for (const auto& other : FindAccounts(1, codeKey))
        if (bytes::load_i32(other.data(), 0) != key) {
            org_list::Refuse(dialog, 14, kMain);
            return false;
        }
    char name[70] = {};
    std::strncpy(name, org_list::Text(dialog, org_list::kName).c_str(), 69);
    const int length = TrimName(name, 69);
    result = length == 0 ? 2 : length > 35 ? 3 : 0;
    if (result == 0) {
        PadWithBlanks(name, 35);
        SetDlgItemTextA(dialog, org_list::kName, name);
        for (const auto& other : FindAccounts(2, name))
            if (bytes::load_i32(other.data(), 0) != key) result = 4;
    }
    if (result) {
        org_list::Refuse(dialog, result, org_list::kName);
        return false;
    }
    std::memset(s.record + 4, 0, 16);
    std::memcpy(s.record + 4, code, 15);
    std::memcpy(s.record + 20, name, 36);
    const int type = CheckedType(dialog);
    static const uint8_t flags[4][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
    s.record[56] = flags[type - 1][0];
    s.record[57] = flags[type - 1][1];
    s.record[59] = static_cast<uint8_t>(type);
    s.record[58] = type <= 2 && IsDlgButtonChecked(dialog, kCash) == BST_CHECKED ? 1 : 0;
    return true;
}

bool StoreAccount(HWND dialog) {
    AccountDialogState& s = Accounts();
    if (!ReadAccountFields(dialog)) return false;
    int32_t status = 0;
    if (s.mode == 1) {
        const int32_t key = NextRepoKey(kAccountTable);
        bytes::store_i32(s.record, 0, key);
        status = key ? WriteRepoRecord(repo_write::Add, kAccountTable, s.record) : repo_status::NoMemory;
    } else {
        status = WriteRepoRecord(repo_write::Update, kAccountTable, s.record);
    }
    if (status != 0) {
        ShowCatalogError(dialog, 0, status);
        return false;
    }
    org_list::MarkChanged();
    return true;
}

void DeleteAccount(HWND dialog) {
    AccountDialogState& s = Accounts();
    const int32_t key = bytes::load_i32(s.record, 0);
    if (key == 0 || s.mode == 1) {
        org_list::Refuse(dialog, 20, 0);
        return;
    }
    if (auto scan = InstalledOrgListDialogServices().scanProcessesForObject) {
        const int32_t process = scan(dialog, 6, key);
        if (process == 9999) return;
        if (process != 0) {
            ShowCatalogError(dialog, 189, process);
            return;
        }
    }
    if (AskCatalogOkCancel(dialog, 173, 0) != IDOK) return;
    const auto stored = FindAccounts(0, &key);
    if (stored.empty()) return;
    const int32_t status = WriteRepoRecord(repo_write::Delete, kAccountTable, stored[0].data());
    if (status != 0) {
        ShowCatalogError(dialog, 0, status);
        return;
    }
    org_list::MarkChanged();
    ClearAccount(dialog);
    FillAccountList(dialog);
}

void ReleaseAccountLocks() {
    AccountDialogState& s = Accounts();
    for (int field = 2; field >= 0; --field) {
        if (s.locks[field] != repo_lock::Failed) ReleaseRepoTable(s.locks[field], kAccountTable, field);
        s.locks[field] = repo_lock::Failed;
    }
}

bool CloseAccounts(HWND dialog) {
    const int32_t status = WriteRepoTableBack(kAccountTable);
    if (status != 0) {
        ShowCatalogError(dialog, 0, status);
        return false;
    }
    org_list::Broadcast();
    ReleaseAccountLocks();
    EndDialog(dialog, IDCANCEL);
    return true;
}

void RegisterAccountTemplate() {
    static const DialogItem items[] = {
        {0, "Static", "Chart of Accoun&ts"},
        {org_list::kList, "ListBox", nullptr, LBS_NOTIFY | WS_VSCROLL, -1, -1, 0, 60},
        {0, "Static", "Main"},
        {kMain, "Edit", nullptr, ES_AUTOHSCROLL},
        {0, "Static", "Sub"},
        {kSub, "Edit", nullptr, ES_AUTOHSCROLL},
        {0, "Static", "Name"},
        {org_list::kName, "Edit", nullptr, ES_AUTOHSCROLL},
        {kAsset, "Button", "Asset", BS_AUTORADIOBUTTON},
        {kLiability, "Button", "Liability", BS_AUTORADIOBUTTON},
        {kRevenue, "Button", "Revenue", BS_AUTORADIOBUTTON},
        {kExpense, "Button", "Expense", BS_AUTORADIOBUTTON},
        {kCashFrame, "Button", "", BS_GROUPBOX},
        {kCash, "Button", "Cash", BS_AUTORADIOBUTTON},
        {kNonCash, "Button", "Non-Cash", BS_AUTORADIOBUTTON},
        {0, nullptr, nullptr},
        {org_list::kNew, "Button", "&New", BS_PUSHBUTTON},
        {org_list::kNext, "Button", "Ne&xt", BS_DEFPUSHBUTTON},
        {org_list::kDelete, "Button", "&Delete", BS_PUSHBUTTON},
        {org_list::kOk, "Button", "&OK", BS_PUSHBUTTON},
        {org_list::kCancel, "Button", "&Cancel", BS_PUSHBUTTON},
    };
    DialogTemplate dialog;
    dialog.caption = " Accounts";
    dialog.cx = 230;
    dialog.items = items;
    dialog.count = sizeof items / sizeof items[0];
    RegisterDialogTemplate(0, kAccountTemplate, dialog);
}

INT_PTR CALLBACK ChartAddDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    AccountDialogState& s = Accounts();
    switch (message) {
    case WM_INITDIALOG: {
        for (int field = 0; field < 3; ++field) {
            int32_t status = 0;
            s.locks[field] = LockRepoTableWithStatus(kAccountTable, field, &status);
            if (s.locks[field] == repo_lock::Failed) {
                ReleaseAccountLocks();
                ShowCatalogError(dialog, 0, status);
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
        }
        SetWindowTextA(dialog, "Repository :  Accounts");
        s.mode = 1;
        SetDlgItemTextA(dialog, org_list::kNext, "&Add");
        EnableWindow(GetDlgItem(dialog, org_list::kDelete), FALSE);
        FillAccountList(dialog);
        ClearAccount(dialog);
        return TRUE;
    }
    case WM_PAINT: {
        static const int32_t framed[] = {org_list::kList, org_list::kName, 641, 140, 141, 142, 645};
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(dialog, &paint);
        DrawDialogControlFrames(dc, dialog, framed, 0, static_cast<int32_t>(std::size(framed)) - 1, 1);
        EndPaint(dialog, &paint);
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        switch (id) {
        case org_list::kList:
            if (HIWORD(wParam) == LBN_SELCHANGE) {
                const int32_t key = org_list::SelectedData(dialog);
                const auto found = FindAccounts(0, &key);
                if (found.empty()) return TRUE;
                std::memcpy(s.record, found[0].data(), kAccountBytes);
                if (s.mode == 1) org_list::ToggleMode(dialog, &s.mode, " Accounts");
                ShowAccount(dialog);
            }
            return TRUE;
        case kAsset:
        case kLiability:
        case kRevenue:
        case kExpense: ShowCashButtons(dialog, id == kAsset || id == kLiability); return TRUE;
        case org_list::kNew: ClearAccount(dialog); return TRUE;
        case org_list::kNext:
            if (StoreAccount(dialog)) {
                ClearAccount(dialog);
                FillAccountList(dialog);
            }
            return TRUE;
        case org_list::kOk:
            if (StoreAccount(dialog)) CloseAccounts(dialog);
            return TRUE;
        case org_list::kDelete: DeleteAccount(dialog); return TRUE;
        case org_list::kCancel: CloseAccounts(dialog); return TRUE;
        case kMain:
        case kSub:
        case org_list::kName:
            if (HIWORD(wParam) == EN_CHANGE) org_list::UpdateButtons(dialog, 1, s.mode);
            return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

}  // namespace

int32_t ShowChartOfAccountsDialog(HWND owner) {
    RegisterAccountTemplate();
    Accounts() = AccountDialogState{};
    const INT_PTR result = DialogBoxParamA(0, kAccountTemplate, owner, ChartAddDlgProc, 0);
    ReleaseAccountLocks();
    Accounts() = AccountDialogState{};
    return static_cast<int32_t>(result);
}
