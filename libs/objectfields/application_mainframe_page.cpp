// The application sheet's mainframe program page: how the application runs on the mainframe (its
// service, invocation type and executable, their types, local user and security checking) and,
// when a mapping routine is called, its five mapping texts. One program record (table 93) per
// application; the mapping texts are attachment records (table 44, kind 9).
#include "libs/objectfields/application_sheet.h"

#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/property_sheet.h"
#include "outside/norvikstr/norvikstr.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace spm = sheet_page_message;

namespace {

constexpr int32_t kMvsTable = 93, kMvsTextTable = 44, kMvsRecordSize = 160, kMvsTextRecordSize = 369;
constexpr int32_t kMvsWriteAdd = 1, kMvsWriteUpdate = 2, kMvsWriteDelete = 3;
constexpr uint8_t kMvsTextKind = 9;
constexpr size_t kMvsTexts = 5, kMvsTextChars = 254;
constexpr int32_t kMvsEnglishMode = 26, kMvsEngRefused = 25885;

namespace mvs_rec {
constexpr size_t key = 0, application = 4, service = 8, invocation = 18, executable = 28, id_width = 10,
                 service_type = 38, executable_type = 74, type_width = 36, local_user = 110, security = 111,
                 mapping = 112, text_keys = 113;
}
namespace mvsc {
constexpr int kName = 1005, kService = 450, kInvocation = 451, kExecutable = 456, kServiceType = 733,
              kExecutableType = 734, kLocalYes = 1060, kLocalNo = 1061, kSecurityYes = 1062, kSecurityNo = 1063,
              kMappingYes = 1058, kMappingNo = 1059, kMappingFirst = 735, kMappingLast = 739;
}

constexpr const char* kMvsCharBox = "You must enter english alphanumeric characters and @#$ only";
constexpr const char* kMvsDbcsBox = "You must enter english alphanumeric characters and @#$ only, No DBCS Characters Accepted";

struct MainvaultData {
    std::vector<uint8_t> record = std::vector<uint8_t>(kMvsRecordSize, 0);
    bool present = false;
    std::array<std::string, kMvsTexts> texts;
    int32_t addFlag = 0;
    std::vector<std::pair<HWND, WNDPROC>> edits;  // subclassed edits and their own procedures
    int32_t imeCount = 0;
};
MainvaultData& Mvs() {
    static MainvaultData data;
    return data;
}

WNDPROC MvsPreviousProc(HWND edit) {
    for (const auto& [window, proc] : Mvs().edits)
        if (window == edit) return proc;
    return nullptr;
}

bool IsIdentifierKey(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '\b' || c == '#' || c == '$' || c == '@';
}

LRESULT CALLBACK UppercaseIdentifierEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    const WNDPROC previous = MvsPreviousProc(edit);
    if (!previous) return DefWindowProcA(edit, message, wParam, lParam);
    switch (message) {
    case WM_CHAR: {
        char c = static_cast<char>(wParam & 0xFF);
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!IsIdentifierKey(c)) {
            MessageBoxA(GetParent(edit), kMvsCharBox, "Error", MB_OK);
            return 0;
        }
        return CallWindowProcA(previous, edit, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), lParam);
    }
    case WM_IME_STARTCOMPOSITION: Mvs().imeCount = 0; break;
    case WM_IME_CHAR:
        if ((wParam & 0xFF00) != 0) {
            ++Mvs().imeCount;
            return 0;
        }
        // A single byte goes through the same filter as a typed character.
        return UppercaseIdentifierEditProc(edit, WM_CHAR, wParam & 0xFF, lParam);
    case WM_IME_ENDCOMPOSITION:
        if (Mvs().imeCount > 0) {
            Mvs().imeCount = 0;
            MessageBoxA(GetParent(edit), kMvsDbcsBox, "Error", MB_OK);
            return 0;
        }
        break;
    case WM_NCDESTROY: {
        auto& edits = Mvs().edits;
        edits.erase(std::remove_if(edits.begin(), edits.end(), [&](const auto& e) { return e.first == edit; }), edits.end());
        SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        return CallWindowProcA(previous, edit, message, wParam, lParam);
    }
    default: break;
    }
    return CallWindowProcA(previous, edit, message, wParam, lParam);
}

std::string MvsText(HWND page, int id, size_t chars) {
    std::vector<char> text(chars + 1, '\0');
    GetDlgItemTextA(page, id, text.data(), static_cast<int>(chars + 1));
    return text.data();
}

// `flag` is the mode left (1 Add, 0 Update): the host's toggle inverts it and labels 402.
void ToggleMvsMode(HWND page, int32_t flag) {
    Mvs().addFlag = flag;
    LibraryHost().RequestToggleListAddModeKeepCaption(page, &Mvs().addFlag, 0);
}

void ClearMvsPage(HWND page) {
    auto& d = Mvs();
    std::fill(d.record.begin(), d.record.end(), 0);
    d.present = false;
    for (int id : {mvsc::kService, mvsc::kInvocation, mvsc::kExecutable, mvsc::kServiceType, mvsc::kExecutableType})
        SetDlgItemTextA(page, id, "");
    for (int id = mvsc::kMappingFirst; id <= mvsc::kMappingLast; ++id) SetDlgItemTextA(page, id, "");
    for (auto& text : d.texts) text.clear();
}

void ApplyMvsEnabling(HWND page) {
    const bool service = !MvsText(page, mvsc::kService, 2).empty();
    for (int id : {mvsc::kInvocation, mvsc::kExecutable, mvsc::kServiceType, mvsc::kExecutableType})
        EnableWindow(GetDlgItem(page, id), service ? TRUE : FALSE);
    const bool mapping = service && IsDlgButtonChecked(page, mvsc::kMappingYes) == BST_CHECKED;
    for (int id = mvsc::kMappingFirst; id <= mvsc::kMappingLast; ++id) EnableWindow(GetDlgItem(page, id), mapping ? TRUE : FALSE);
}

int32_t MvsTextKey(size_t i) { return bytes::load_i32(Mvs().record.data(), mvs_rec::text_keys + 4 * i); }

void SelectMvsProgram(HWND page) {
    auto& d = Mvs();
    ClearMvsPage(page);
    const FoundHostRecords found = FindHostRecordsByKey(kMvsTable, 1, ApplicationSheetKey());
    if (ApplicationSheetKey() != 0 && found.status == 0 && found.count() > 0 &&
        found.recordSize >= static_cast<size_t>(kMvsRecordSize)) {
        std::memcpy(d.record.data(), found.record(0), kMvsRecordSize);
        d.present = true;
        for (size_t i = 0; i < kMvsTexts; ++i) GetAttachmentPath(MvsTextKey(i), d.texts[i]);
    }
    ApplyMvsEnabling(page);
}

void CheckMvsPair(HWND page, int yes, int no, bool value) { CheckRadioButton(page, yes, no, value ? yes : no); }

void ShowMvsProgram(HWND page) {
    auto& d = Mvs();
    for (int id : {mvsc::kLocalYes, mvsc::kLocalNo, mvsc::kSecurityYes, mvsc::kSecurityNo, mvsc::kMappingYes, mvsc::kMappingNo})
        CheckDlgButton(page, id, BST_UNCHECKED);
    SetDlgItemTextA(page, mvsc::kName, ApplicationSheetName().c_str());
    const uint8_t* r = d.record.data();
    if (d.present) {
        SetDlgItemTextA(page, mvsc::kService, bytes::load_text(r, mvs_rec::service, mvs_rec::id_width).c_str());
        SetDlgItemTextA(page, mvsc::kInvocation, bytes::load_text(r, mvs_rec::invocation, mvs_rec::id_width).c_str());
        SetDlgItemTextA(page, mvsc::kExecutable, bytes::load_text(r, mvs_rec::executable, mvs_rec::id_width).c_str());
        SetDlgItemTextA(page, mvsc::kServiceType, bytes::load_text(r, mvs_rec::service_type, mvs_rec::type_width).c_str());
        SetDlgItemTextA(page, mvsc::kExecutableType, bytes::load_text(r, mvs_rec::executable_type, mvs_rec::type_width).c_str());
        for (size_t i = 0; i < kMvsTexts; ++i) SetDlgItemTextA(page, mvsc::kMappingFirst + static_cast<int>(i), d.texts[i].c_str());
        CheckMvsPair(page, mvsc::kLocalYes, mvsc::kLocalNo, r[mvs_rec::local_user] != 0);
        CheckMvsPair(page, mvsc::kSecurityYes, mvsc::kSecurityNo, r[mvs_rec::security] != 0);
        CheckMvsPair(page, mvsc::kMappingYes, mvsc::kMappingNo, r[mvs_rec::mapping] != 0);
    } else {
        CheckMvsPair(page, mvsc::kLocalYes, mvsc::kLocalNo, true);
        CheckMvsPair(page, mvsc::kSecurityYes, mvsc::kSecurityNo, true);
        CheckMvsPair(page, mvsc::kMappingYes, mvsc::kMappingNo, true);
    }
    ApplyMvsEnabling(page);
}

int32_t MvsFail(HWND page, int32_t message, int focus) {
    if (focus) SetFocus(GetDlgItem(page, focus));
    return message;
}

int32_t ReadMvsIdentifier(HWND page, int id, size_t offset, bool emptyAllowed, bool* empty) {
    const std::string text = TrimmedText(MvsText(page, id, 9));
    if (empty) *empty = text.empty();
    if (text.empty() && emptyAllowed) return 0;
    if (text.size() > 8 || !IsValidShortIdentifier(text)) return MvsFail(page, 2, id);
    bytes::store_text(Mvs().record.data(), offset, mvs_rec::id_width, text);
    return 0;
}

int32_t ReadMvsType(HWND page, int id, size_t offset, bool required) {
    const std::string text = TrimmedText(MvsText(page, id, 34));
    if (required && text.empty()) return MvsFail(page, 2, id);
    if (CheckEng(text.c_str(), kMvsEnglishMode, nullptr) != 0) return MvsFail(page, kMvsEngRefused, id);
    if (text.size() >= 33) return MvsFail(page, 2, id);
    bytes::store_text(Mvs().record.data(), offset, mvs_rec::type_width, text);
    return 0;
}

int32_t ValidateMainvaultProgram(HWND page) {
    auto& d = Mvs();
    uint8_t* r = d.record.data();
    d.present = false;
    bool noService = false;
    if (const int32_t n = ReadMvsIdentifier(page, mvsc::kService, mvs_rec::service, true, &noService)) return n;
    if (noService) return 0;
    d.present = true;
    if (const int32_t n = ReadMvsIdentifier(page, mvsc::kInvocation, mvs_rec::invocation, false, nullptr)) return n;
    if (const int32_t n = ReadMvsIdentifier(page, mvsc::kExecutable, mvs_rec::executable, false, nullptr)) return n;
    if (const int32_t n = ReadMvsType(page, mvsc::kServiceType, mvs_rec::service_type, false)) return n;
    if (const int32_t n = ReadMvsType(page, mvsc::kExecutableType, mvs_rec::executable_type, true)) return n;
    r[mvs_rec::local_user] = IsDlgButtonChecked(page, mvsc::kLocalYes) == BST_CHECKED ? 1 : 0;
    r[mvs_rec::security] = IsDlgButtonChecked(page, mvsc::kSecurityYes) == BST_CHECKED ? 1 : 0;
    r[mvs_rec::mapping] = IsDlgButtonChecked(page, mvsc::kMappingYes) == BST_CHECKED ? 1 : 0;
    for (auto& text : d.texts) text.clear();
    if (r[mvs_rec::mapping] == 0) return 0;
    for (size_t i = 0; i < kMvsTexts; ++i) {
        const int id = mvsc::kMappingFirst + static_cast<int>(i);
        const std::string text = TrimmedText(MvsText(page, id, kMvsTextChars));
        const size_t limit = i < 3 ? 32 : kMvsTextChars;
        if (text.size() > limit) return MvsFail(page, 2, id);
        if (CheckEng(text.c_str(), kMvsEnglishMode, nullptr) != 0) return MvsFail(page, kMvsEngRefused, id);
        d.texts[i] = text;
    }
    return 0;
}

int32_t CheckMvsPage(HWND page) {
    const int32_t n = ValidateMainvaultProgram(page);
    if (n != 0 && n <= 998) LibraryHost().RequestShowCatalogError(ApplicationSheetWindow(), n, 0);
    return n != 0 ? 1 : 0;
}

int32_t SaveMainvaultProgram() {
    auto& d = Mvs();
    uint8_t* r = d.record.data();
    int32_t next = LibraryHost().RequestNextRepoKey(kMvsTextTable);
    const int32_t application = ApplicationSheetKey();
    if (application == 0) return 0;
    std::vector<int32_t> kept;
    for (size_t i = 0; i < kMvsTexts; ++i) {
        if (const int32_t key = MvsTextKey(i)) {
            kept.push_back(key);
            DeleteAttachmentRecord(key);
        }
        bytes::store_i32(r, mvs_rec::text_keys + 4 * i, 0);
    }
    int32_t status = 0;
    if (d.present) {
        for (size_t i = 0; i < kMvsTexts && status == 0; ++i) {
            if (d.texts[i].empty()) continue;
            int32_t key = next;
            if (!kept.empty()) {
                key = kept.back();
                kept.pop_back();
            } else {
                ++next;
            }
            uint8_t text[kMvsTextRecordSize] = {};
            bytes::store_i32(text, 0, key);
            bytes::store_text(text, 4, kMvsTextChars, d.texts[i]);
            text[260] = kMvsTextKind;
            status = LibraryHost().RequestWriteRepoRecord(kMvsWriteAdd, kMvsTextTable, text);
            if (status == 0) bytes::store_i32(r, mvs_rec::text_keys + 4 * i, key);
        }
    }
    if (status == 0) {
        bytes::store_i32(r, mvs_rec::application, application);
        if (bytes::load_i32(r, mvs_rec::key) == 0) {
            if (d.present) {
                bytes::store_i32(r, mvs_rec::key, LibraryHost().RequestNextRepoKey(kMvsTable));
                status = LibraryHost().RequestWriteRepoRecord(kMvsWriteAdd, kMvsTable, r);
            }
        } else if (d.present) {
            status = LibraryHost().RequestWriteRepoRecord(kMvsWriteUpdate, kMvsTable, r);
        } else {
            status = DeleteApplicationProgram(application);
            if (status == 0) std::fill(d.record.begin(), d.record.end(), 0);
        }
    }
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(ApplicationSheetWindow(), 0, status);
        return 1;
    }
    return 0;
}

INT_PTR OpenMvsPage(HWND page) {
    auto& d = Mvs();
    d = MainvaultData{};
    ToggleMvsMode(page, 0);
    ClearMvsPage(page);
    for (int id : {mvsc::kService, mvsc::kInvocation, mvsc::kExecutable}) {
        HWND edit = GetDlgItem(page, id);
        if (!edit) continue;
        const auto previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(UppercaseIdentifierEditProc)));
        d.edits.emplace_back(edit, previous);
    }
    return TRUE;
}

INT_PTR MvsCommand(HWND page, int id, int code) {
    switch (id) {
    case sheet_ctl::kNew: case sheet_ctl::kClose: case sheet_ctl::kApply: case sheet_ctl::kDelete: case sheet_ctl::kOk:
        SendMessageA(ApplicationSheetWindow(), WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    case mvsc::kService:
        if (code == EN_CHANGE) ApplyMvsEnabling(page);
        return TRUE;
    case mvsc::kMappingYes: case mvsc::kMappingNo:
        if (code == BN_CLICKED) ApplyMvsEnabling(page);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

bool IsValidShortIdentifier(const std::string& text) {
    if (text.empty() || text.size() > 8) return false;
    if (text[0] >= '0' && text[0] <= '9') return false;
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#' || c == '$' || c == '@')) return false;
    return true;
}

int32_t DeleteApplicationProgram(int32_t applicationKey) {
    const int32_t byKey = LibraryHost().RequestLockRepoTable(kMvsTable, 0);
    const int32_t byApplication = LibraryHost().RequestLockRepoTable(kMvsTable, 1);
    int32_t status = 0;
    const FoundHostRecords found = FindHostRecordsByKey(kMvsTable, 1, applicationKey);
    if (found.status == 0 && found.count() > 0 && found.recordSize >= static_cast<size_t>(kMvsRecordSize)) {
        std::vector<uint8_t> record(found.record(0), found.record(0) + kMvsRecordSize);
        for (size_t i = 0; i < kMvsTexts; ++i) DeleteAttachmentRecord(bytes::load_i32(record.data(), mvs_rec::text_keys + 4 * i));
        status = LibraryHost().RequestWriteRepoRecord(kMvsWriteDelete, kMvsTable, record.data());
    }
    if (byKey != 0 && byKey != -1) LibraryHost().RequestWriteRepoTable(kMvsTable);
    if (byApplication != -1) LibraryHost().RequestReleaseRepoTable(byApplication, kMvsTable, 1);
    if (byKey != -1) LibraryHost().RequestReleaseRepoTable(byKey, kMvsTable, 0);
    return status;
}

INT_PTR MainvaultProgramDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* result = reinterpret_cast<int*>(lParam);
    switch (message) {
    case WM_INITDIALOG: return OpenMvsPage(page);
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(page, message, wParam);
    case WM_COMMAND: return MvsCommand(page, LOWORD(wParam), HIWORD(wParam));
    case spm::PageSelect: SelectMvsProgram(page); return TRUE;
    case spm::PageShown: ShowMvsProgram(page); return TRUE;
    case spm::PageRefresh: ClearMvsPage(page); ToggleMvsMode(page, 0); return TRUE;
    case spm::PageValidate: *result = CheckMvsPage(page); return TRUE;
    case spm::PageSave: *result = SaveMainvaultProgram(); return TRUE;
    case spm::PageClose: *result = 0; return TRUE;
    case spm::PageChanged: ShowSheetPageChange(page, wParam); return TRUE;
    default: return FALSE;
    }
}

#define MVS_BUTTON(id_, text_, x_, y_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_PUSHBUTTON, .x = x_, .y = y_, .cx = 50, .cy = 14}
#define MVS_LABEL(id_, text_, x_, y_) {.id = id_, .kind = "Static", .caption = text_, .x = x_, .y = y_, .cx = 80, .cy = 9}
#define MVS_EDIT(id_, x_, y_, cx_) {.id = id_, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = x_, .y = y_, .cx = cx_, .cy = 12}
#define MVS_RADIO(id_, text_, x_, y_, group_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_AUTORADIOBUTTON | (group_), .x = x_, .y = y_, .cx = 28, .cy = 10}
void RegisterMainvaultProgramTemplate() {
    static const DialogItem kItems[] = {
        MVS_LABEL(IDC_STATIC, "Name", 7, 9),
        {.id = mvsc::kName, .kind = "Static", .caption = "", .x = 90, .y = 7, .cx = 227, .cy = 12},
        MVS_LABEL(IDC_STATIC, "Service", 7, 24), MVS_EDIT(mvsc::kService, 90, 22, 60),
        MVS_LABEL(IDC_STATIC, "Invocation Type", 160, 24), MVS_EDIT(mvsc::kInvocation, 250, 22, 60),
        MVS_LABEL(IDC_STATIC, "Executable ", 7, 38), MVS_EDIT(mvsc::kExecutable, 90, 36, 60),
        MVS_LABEL(IDC_STATIC, "Service Type", 7, 52), MVS_EDIT(mvsc::kServiceType, 90, 50, 220),
        MVS_LABEL(IDC_STATIC, "Executable Type", 7, 66), MVS_EDIT(mvsc::kExecutableType, 90, 64, 220),
        MVS_LABEL(IDC_STATIC, "Local User", 7, 81), MVS_RADIO(mvsc::kLocalYes, "Yes", 90, 80, WS_GROUP),
        MVS_RADIO(mvsc::kLocalNo, "No", 120, 80, 0),
        MVS_LABEL(IDC_STATIC, "Security Checking", 160, 81), MVS_RADIO(mvsc::kSecurityYes, "Yes", 250, 80, WS_GROUP),
        MVS_RADIO(mvsc::kSecurityNo, "No", 280, 80, 0),
        MVS_LABEL(IDC_STATIC, "Mapping Routine Call", 7, 94), MVS_RADIO(mvsc::kMappingYes, "Yes", 90, 93, WS_GROUP),
        MVS_RADIO(mvsc::kMappingNo, "No", 120, 93, 0),
        {.id = 286, .kind = "Static", .caption = "Mapping Type", .x = 7, .y = 108, .cx = 116, .cy = 9}, MVS_EDIT(mvsc::kMappingFirst, 126, 106, 184),
        {.id = 287, .kind = "Static", .caption = "Forward Mapping Format", .x = 7, .y = 122, .cx = 116, .cy = 9}, MVS_EDIT(736, 126, 120, 184),
        {.id = 288, .kind = "Static", .caption = "Backward Mapping Format", .x = 7, .y = 136, .cx = 116, .cy = 9}, MVS_EDIT(737, 126, 134, 184),
        {.id = 290, .kind = "Static", .caption = "Forward Mapping Parameters", .x = 7, .y = 150, .cx = 116, .cy = 9}, MVS_EDIT(738, 126, 148, 184),
        {.id = 289, .kind = "Static", .caption = "Backward Mapping Parameters", .x = 7, .y = 164, .cx = 116, .cy = 9}, MVS_EDIT(mvsc::kMappingLast, 126, 162, 184),
        MVS_BUTTON(sheet_ctl::kOk, "&OK", 7, 196), MVS_BUTTON(sheet_ctl::kClose, "&Cancel", 60, 196),
        MVS_BUTTON(sheet_ctl::kNew, "&New", 113, 196), MVS_BUTTON(sheet_ctl::kApply, "Ne&xt", 166, 196),
        MVS_BUTTON(sheet_ctl::kDelete, "&Delete", 219, 196),
    };
    RegisterSheetPageTemplate("PROGMainvault", kItems, std::size(kItems));
}
#undef MVS_BUTTON
#undef MVS_LABEL
#undef MVS_EDIT
#undef MVS_RADIO
