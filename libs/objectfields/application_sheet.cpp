// The application sheet: its constants and hooks on the property sheet template, the page sets of
// the editing modes, and the General page (the application record, its costs, node addresses,
// active platform and bitmap file; loading the buffers the other pages edit; save and delete).
//
// The buffers are vectors of whole record images, so no count of stored records can run past them.
#include "libs/objectfields/application_sheet.h"

#include "libs/currency/currency.h"
#include "libs/objectfields/data_fields_dialog.h"
#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/job_references.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/notes_pages.h"
#include "libs/objectfields/property_sheet.h"
#include "libs/objectfields/servers_dialog.h"
#include "outside/norrow/norrow.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"
#include "shared/calendar/notes_block.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace spm = sheet_page_message;

namespace {

constexpr int32_t kAppSheetKind = 10;
constexpr int32_t kAppTable = 3, kAppParameterTable = 60, kAppLinkTable = 73, kAppRuleLinkTable = 82,
                  kAppAttachmentTable = 44, kAppModelLinkTable = 95, kAppProgramTable = 93;
constexpr int32_t kAppRecordSize = 218, kAppAttachmentSize = 369, kAppParameterSize = 27;
constexpr int32_t kAppWriteAdd = 1, kAppWriteUpdate = 2, kAppWriteDelete = 3;
constexpr int32_t kAppObjectKind = 4;  // the process element kind of applications
constexpr uint8_t kAppKind = 3, kAppOperationKind = 9, kAppBlankUnit = 32, kAppDocumentKind = 8;
constexpr size_t kAppNodeChars = 70, kAppBitmapChars = 255;

namespace app_rec {
constexpr size_t key = 0, name = 4, kind = 40, standard = 41, standard_unit = 45, overtime = 46, overtime_unit = 50,
                 per_unit = 51, currency = 55, calendar = 59, cleared_text = 63, cleared_text_width = 9, bitmap = 72,
                 platform = 76,
                 same_data = 84, note = 85, tcpip = 89, appc = 107, node_width = 18, unattended = 125,
                 ignore_binding = 194, show_names = 195, one_time = 196;
}
namespace app_parameter_rec {
constexpr size_t key = 0, application = 4, field = 8, order = 12, io = 16, action = 17, is_parameter = 18;
}
constexpr size_t kAppLinkKindByte = 12, kAppAttachmentKindByte = 260;

namespace appc {
constexpr int kName = 450, kList = 401, kListLabel = 85, kStandard = 225, kStandardUnit = 227, kOvertime = 226,
              kOvertimeUnit = 228, kPerUnit = 224, kOneTime = 3123, kCurrency = 631, kCalendar = 1010, kTcpIp = 222,
              kAppc = 223, kPlatform = 287, kUnattended = 1031, kBitmap = 221, kShowNames = 1034,
              kIgnoreBinding = 1033, kCurrencies = 630, kCalendars = 826, kFields = 1030, kBrowse = 1990,
              kProgramName = 1005, kInsertRow = 141, kDeleteRow = 142;
}  // namespace appc

struct ApplicationSheetData {
    PropertySheetState sheet;
    int32_t editingMode = 0;
    int32_t openedKey = 0;
    std::vector<uint8_t> record = std::vector<uint8_t>(kAppRecordSize, 0);
    std::string bitmapPath;
    // Record images of the application, loaded when it is selected.
    std::vector<std::vector<uint8_t>> parameters, databaseLinks, otherLinks, modelLinks, documents, ruleLinks;
    std::vector<int32_t> locks;
    HWND general = 0;
    char caption[21] = {};
};
ApplicationSheetData& Apps() {
    static ApplicationSheetData data;
    return data;
}

int32_t AppKey() { return bytes::load_i32(Apps().record.data(), app_rec::key); }
std::string AppName() { return bytes::load_text(Apps().record.data(), app_rec::name, 36); }
uint8_t AppKindOfMode() { return Apps().editingMode == 2 ? kAppOperationKind : kAppKind; }

// Program-details page count and the tab of the first one, by editing mode.
void ProgramPagesLayout(int32_t mode, int32_t* count, int32_t* split) {
    switch (mode) {
    case 1: *count = 5; *split = 2; return;
    case 2: *count = 6; *split = 2; return;
    case 5: *count = 1; *split = 3; return;
    case 6: *count = 6; *split = 3; return;
    default: *count = 6; *split = 5; return;
    }
}

struct AppLock {
    int32_t table, field;
    bool checked;
};
const AppLock kAppLocks[] = {
    {58, 0, true},  {kAppTable, 0, false}, {kAppTable, 1, false}, {kAppParameterTable, 0, true},
    {kAppParameterTable, 1, true}, {kAppLinkTable, 0, true}, {kAppLinkTable, 1, true}, {kAppRuleLinkTable, 0, true},
    {kAppRuleLinkTable, 1, true}, {6, 1, false},
    // The program details' tables; their preparation is not checked.
    {kAppTable, 0, false}, {kAppAttachmentTable, 0, false}, {kAppAttachmentTable, 16, false},
    {kAppAttachmentTable, 0, false}, {kAppModelLinkTable, 0, false}, {kAppModelLinkTable, 2, false},
    {kAppProgramTable, 0, false}, {kAppProgramTable, 1, false},
};

void ReleaseAppLocks() {
    auto& d = Apps();
    for (size_t i = d.locks.size(); i-- > 0;) {
        if (d.locks[i] != -1) LibraryHost().RequestReleaseRepoTable(d.locks[i], kAppLocks[i].table, kAppLocks[i].field);
    }
    d.locks.clear();
}

// H1. A refused checked lock gives back what was taken before it.
int32_t AppStartCheck() {
    auto& d = Apps();
    d.locks.clear();
    for (const AppLock& lock : kAppLocks) {
        d.locks.push_back(LibraryHost().RequestLockRepoTable(lock.table, lock.field));
        if (d.locks.back() == -1 && lock.checked) {
            ReleaseAppLocks();
            return 1;
        }
    }
    return 0;
}

// H4.
int32_t AppFinish() {
    ReleaseAppLocks();
    return 0;
}

// ---- The General page ----

int32_t RefuseApp(int32_t message, HWND focus) {
    LibraryHost().RequestShowCatalogError(ApplicationSheetWindow(), message, 0);
    if (focus) SetFocus(focus);
    return 1;
}

void ToggleAppMode(HWND page, int32_t flag) {
    auto& d = Apps();
    d.sheet.addFlag = flag;
    LibraryHost().RequestToggleListAddModeKeepCaption(page, &d.sheet.addFlag, 0);
}

void BuildAppNotesBlock() {
    auto& d = Apps();
    auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes));
    if (!block) return;
    HostBlock b(block, notes_block::size);
    LibraryHost().RequestFreeObjectNotes(block);
    b.set(notes_block::name, AppName());
    b.set(notes_block::kind_label, "APPLICATION");
    b.set(notes_block::text_id, bytes::load_i32(d.record.data(), app_rec::note));
    b.set(notes_block::owner_key, AppKey());
    b.set(notes_block::owner_kind, kAppSheetKind);
    LibraryHost().RequestLoadObjectNotes(block);
    GlobalUnlock(d.sheet.notes);
}

void ClearAppBuffers() {
    auto& d = Apps();
    for (auto* buffer : {&d.parameters, &d.databaseLinks, &d.otherLinks, &d.modelLinks, &d.documents, &d.ruleLinks})
        buffer->clear();
}

bool IsListedApplication(const uint8_t* record) {
    if (Apps().editingMode == 2) return record[app_rec::kind] == kAppOperationKind;
    return record[app_rec::kind] == kAppKind && IsLumbraneAppRec(record, LibraryHost().hostWindow()) == 0;
}

void FillAppList(HWND page) {
    ListDialogFrame apps;
    apps.dialog = page;
    apps.table = kAppTable;
    FillListDialog(apps, 0, kAppRecordSize, app_rec::name, kListNameBytes, IsListedApplication);
}

void SelectAppComboByName(HWND page, int combo, int32_t table, int32_t key) {
    char name[240] = {};
    if (key != 0) LibraryHost().RequestGetRepoItemName(table, key, name, 0);
    if (key == 0 || name[0] == 0) {
        SendDlgItemMessageA(page, combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        return;
    }
    SendDlgItemMessageA(page, combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
}

void SelectAppCombos(HWND page) {
    const uint8_t* r = Apps().record.data();
    SelectAppComboByName(page, appc::kCurrency, 5, bytes::load_i32(r, app_rec::currency));
    SelectAppComboByName(page, appc::kCalendar, 8, bytes::load_i32(r, app_rec::calendar));
}

int32_t AppComboKeyOrZero(HWND page, int combo) {
    if (SendDlgItemMessageA(page, combo, CB_GETCURSEL, 0, 0) < 0) return 0;
    const int32_t key = LibraryHost().RequestGetComboSelKey(page, combo);
    return key < 0 ? 0 : key;
}

void FillAppCalendarsAndCurrencies(HWND page) {
    SendDlgItemMessageA(page, appc::kCalendar, CB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadCalendarComboAt(page, appc::kCalendar);
    SendDlgItemMessageA(page, appc::kCurrency, CB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadCurrencyComboPlain(page);
}

void ClearApplicationPage(HWND page, bool reuse) {
    auto& d = Apps();
    for (int id : {appc::kName, appc::kBitmap, appc::kPerUnit, appc::kOneTime, appc::kStandard, appc::kOvertime,
                   appc::kTcpIp, appc::kAppc})
        SetDlgItemTextA(page, id, "");
    for (int id : {appc::kCurrency, appc::kCalendar}) SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    const int32_t position = LibraryHost().RequestGetHostValue(5);
    for (int id : {appc::kStandardUnit, appc::kOvertimeUnit})
        SendDlgItemMessageA(page, id, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
    CheckDlgButton(page, appc::kIgnoreBinding, BST_CHECKED);
    CheckDlgButton(page, appc::kShowNames, BST_CHECKED);
    std::fill(d.record.begin(), d.record.end(), 0);
    uint8_t* r = d.record.data();
    r[app_rec::kind] = AppKindOfMode();
    uint8_t settings[416] = {};
    LibraryHost().RequestReadOrgSettings(settings);
    bytes::store_i32(r, app_rec::calendar, bytes::load_i32(settings, 3));
    bytes::store_i32(r, app_rec::currency, bytes::load_i32(settings, 11));
    r[app_rec::same_data] = 1;
    d.bitmapPath.clear();
    SelectAppCombos(page);
    if (!reuse) {
        if (auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
            LibraryHost().RequestFreeObjectNotes(block);
            GlobalUnlock(d.sheet.notes);
        }
    }
    ClearAppBuffers();
    BuildAppNotesBlock();
}

void ShowAppCost(HWND page, int edit, size_t offset, int32_t currency) {
    char text[100] = {};
    _NumConvSet(bytes::load_f32(Apps().record.data(), offset), text, sizeof text, currency, 3);
    SetDlgItemTextA(page, edit, text);
}

void SelectAppUnit(HWND page, int combo, uint8_t unit) {
    if (unit == kAppBlankUnit) return;
    char name[64] = {};
    LibraryHost().RequestLoadShortString(570 + unit, name);
    if (name[0] != 0) SendDlgItemMessageA(page, combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
}

std::vector<std::vector<uint8_t>> AppRecordsOf(int32_t table, int32_t field, int32_t key,
                                               bool (*keep)(const uint8_t*, size_t) = nullptr) {
    std::vector<std::vector<uint8_t>> out;
    const FoundHostRecords found = FindHostRecordsByKey(table, field, key);
    for (size_t i = 0; found.status == 0 && i < found.count(); ++i) {
        const uint8_t* record = found.record(i);
        if (keep && !keep(record, found.recordSize)) continue;
        out.emplace_back(record, record + found.recordSize);
    }
    return out;
}

void LoadApplicationLists() {
    auto& d = Apps();
    const int32_t key = AppKey();
    d.parameters = AppRecordsOf(kAppParameterTable, 1, key);
    d.databaseLinks.clear();
    d.otherLinks.clear();
    for (auto& link : AppRecordsOf(kAppLinkTable, 1, key)) {
        const bool database = link.size() > kAppLinkKindByte && link[kAppLinkKindByte] == 0;
        (database ? d.databaseLinks : d.otherLinks).push_back(std::move(link));
    }
    d.ruleLinks = AppRecordsOf(kAppRuleLinkTable, 1, key);
    d.documents = AppRecordsOf(kAppAttachmentTable, 16, key, [](const uint8_t* r, size_t size) {
        return size > kAppAttachmentKindByte && r[kAppAttachmentKindByte] == kAppDocumentKind;
    });
    d.modelLinks = AppRecordsOf(kAppModelLinkTable, 2, key);
}

// The shown application changes only when its record was read.
void SelectApplication(HWND page, int32_t key) {
    auto& d = Apps();
    const FoundHostRecords found = FindHostRecordsByKey(kAppTable, 0, key);
    if (found.status == 0 && found.count() > 0 && found.recordSize >= static_cast<size_t>(kAppRecordSize)) {
        std::memcpy(d.record.data(), found.record(0), kAppRecordSize);
        uint8_t* r = d.record.data();
        SetDlgItemTextA(page, appc::kName, AppName().c_str());
        SetDlgItemTextA(page, appc::kProgramName, AppName().c_str());
        if (bytes::load_i32(r, app_rec::currency) == 0) bytes::store_i32(r, app_rec::currency, 1);
        const int32_t currency = bytes::load_i32(r, app_rec::currency);
        ShowAppCost(page, appc::kPerUnit, app_rec::per_unit, currency);
        ShowAppCost(page, appc::kOneTime, app_rec::one_time, currency);
        ShowAppCost(page, appc::kStandard, app_rec::standard, currency);
        ShowAppCost(page, appc::kOvertime, app_rec::overtime, currency);
        SelectAppUnit(page, appc::kStandardUnit, r[app_rec::standard_unit]);
        SelectAppUnit(page, appc::kOvertimeUnit, r[app_rec::overtime_unit]);
        CheckDlgButton(page, appc::kIgnoreBinding, r[app_rec::ignore_binding] ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(page, appc::kShowNames, r[app_rec::show_names] ? BST_CHECKED : BST_UNCHECKED);
        SelectAppCombos(page);
        SetDlgItemTextA(page, appc::kTcpIp, bytes::load_text(r, app_rec::tcpip, app_rec::node_width).c_str());
        SetDlgItemTextA(page, appc::kAppc, bytes::load_text(r, app_rec::appc, app_rec::node_width).c_str());
        CheckDlgButton(page, appc::kUnattended, r[app_rec::unattended] ? BST_CHECKED : BST_UNCHECKED);
        SendDlgItemMessageA(page, appc::kPlatform, CB_SETCURSEL,
                            static_cast<WPARAM>(bytes::load_i32(r, app_rec::platform) - 1), 0);
        d.bitmapPath.clear();
        GetAttachmentPath(bytes::load_i32(r, app_rec::bitmap), d.bitmapPath);
        SetDlgItemTextA(page, appc::kBitmap, d.bitmapPath.c_str());
        BuildAppNotesBlock();
        LoadApplicationLists();
    }
    ToggleAppMode(page, 1);
}

std::string AppControlText(HWND page, int id, size_t chars) {
    std::vector<char> text(chars + 1, '\0');
    GetDlgItemTextA(page, id, text.data(), static_cast<int>(chars + 1));
    return text.data();
}

// An amount into the record; its unit blank while the amount is 0.
int32_t ReadAppAmount(HWND page, int edit, size_t offset, int combo = 0, size_t unitOffset = 0) {
    uint8_t* r = Apps().record.data();
    float amount = 0;
    bytes::store_f32(r, offset, 0);
    if (combo) r[unitOffset] = kAppBlankUnit;
    if (const int32_t n = LibraryHost().RequestReadAmountField(page, edit, &amount); n != 0)
        return RefuseApp(n, GetDlgItem(page, edit));
    bytes::store_f32(r, offset, amount);
    if (combo && amount != 0) {
        const LRESULT at = SendDlgItemMessageA(page, combo, CB_GETCURSEL, 0, 0);
        if (at >= 0) r[unitOffset] = static_cast<uint8_t>(SendDlgItemMessageA(page, combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    }
    return 0;
}

int32_t ReadAppNode(HWND page, int edit, int32_t protocol, size_t offset) {
    char text[kAppNodeChars + 2] = {};
    GetDlgItemTextA(page, edit, text, static_cast<int>(kAppNodeChars + 1));
    if (ValidateServerNodeName(protocol, text) != 0) return RefuseApp(118, GetDlgItem(page, edit));
    bytes::store_text(Apps().record.data(), offset, app_rec::node_width, text);
    return 0;
}

// Step 8: a new application's input and output structures.
void AddDefaultAppStructures() {
    auto& d = Apps();
    if (!d.parameters.empty()) return;
    for (uint8_t io : {uint8_t{0}, uint8_t{1}}) {
        std::vector<uint8_t> p(kAppParameterSize, 0);
        bytes::store_i32(p.data(), app_parameter_rec::application, AppKey());
        bytes::store_i32(p.data(), app_parameter_rec::field, LibraryHost().RequestFindDefaultStructureKey());
        bytes::store_i32(p.data(), app_parameter_rec::order, io + 1);
        p[app_parameter_rec::io] = io;
        d.parameters.push_back(std::move(p));
    }
}

int32_t CheckApplicationGeneralPage(HWND page) {
    auto& d = Apps();
    uint8_t* r = d.record.data();
    if (d.sheet.addFlag == 0 && AppKey() == 0) return RefuseApp(20, 0);
    char padded[kListNameBytes] = {};
    if (const int32_t n = ReadListName(page, 3, padded); n != 0) return RefuseApp(n, GetDlgItem(page, appc::kName));
    bytes::store_text(r, app_rec::name, 36, padded);
    const FoundHostRecords same = FindHostRecords(kAppTable, 1, padded, kListNameBytes);
    for (size_t i = 0; same.status == 0 && i < same.count(); ++i) {
        if (bytes::load_i32(same.record(i), app_rec::key) != AppKey() && same.record(i)[app_rec::kind] == r[app_rec::kind])
            return RefuseApp(4, GetDlgItem(page, appc::kName));
    }
    if (ReadAppAmount(page, appc::kPerUnit, app_rec::per_unit) || ReadAppAmount(page, appc::kOneTime, app_rec::one_time) ||
        ReadAppAmount(page, appc::kStandard, app_rec::standard, appc::kStandardUnit, app_rec::standard_unit) ||
        ReadAppAmount(page, appc::kOvertime, app_rec::overtime, appc::kOvertimeUnit, app_rec::overtime_unit))
        return 1;
    if (SendDlgItemMessageA(page, appc::kCurrency, CB_GETCURSEL, 0, 0) < 0) return RefuseApp(71, GetDlgItem(page, appc::kCurrency));
    bytes::store_i32(r, app_rec::currency, AppComboKeyOrZero(page, appc::kCurrency));
    if (SendDlgItemMessageA(page, appc::kCalendar, CB_GETCURSEL, 0, 0) < 0) return RefuseApp(56, GetDlgItem(page, appc::kCalendar));
    bytes::store_i32(r, app_rec::calendar, AppComboKeyOrZero(page, appc::kCalendar));
    std::memset(r + app_rec::cleared_text, 0, app_rec::cleared_text_width);
    if (ReadAppNode(page, appc::kTcpIp, 1, app_rec::tcpip) || ReadAppNode(page, appc::kAppc, 0, app_rec::appc)) return 1;
    bytes::store_i32(r, app_rec::platform,
                     static_cast<int32_t>(SendDlgItemMessageA(page, appc::kPlatform, CB_GETCURSEL, 0, 0)) + 1);
    r[app_rec::unattended] = IsDlgButtonChecked(page, appc::kUnattended) == BST_CHECKED ? 1 : 0;
    AddDefaultAppStructures();
    std::string bitmap = TrimmedText(AppControlText(page, appc::kBitmap, 254));
    d.bitmapPath.clear();
    if (!bitmap.empty()) {
        bitmap.resize(kAppBitmapChars, ' ');
        SetDlgItemTextA(page, appc::kBitmap, bitmap.c_str());
        d.bitmapPath = bitmap;
    }
    r[app_rec::ignore_binding] = IsDlgButtonChecked(page, appc::kIgnoreBinding) == BST_CHECKED ? 1 : 0;
    r[app_rec::show_names] = IsDlgButtonChecked(page, appc::kShowNames) == BST_CHECKED ? 1 : 0;
    return 0;
}

int32_t AddAppBitmap(int32_t key) {
    uint8_t attachment[kAppAttachmentSize] = {};
    bytes::store_i32(attachment, 0, key);
    bytes::store_text(attachment, 4, kAppBitmapChars + 1, Apps().bitmapPath);
    return LibraryHost().RequestWriteRepoRecord(kAppWriteAdd, kAppAttachmentTable, attachment);
}

int32_t SaveApplicationRecord() {
    auto& d = Apps();
    uint8_t* r = d.record.data();
    const int32_t next = LibraryHost().RequestNextRepoKey(kAppAttachmentTable);
    if (auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
        HostBlock b(block, notes_block::size);
        if (b.get(notes_block::state) != notes_state::nothing_loaded) LibraryHost().RequestSaveObjectNotes(block);
        bytes::store_i32(r, app_rec::note, b.get(notes_block::text_id));
        GlobalUnlock(d.sheet.notes);
    }
    int32_t status = 0;
    if (d.sheet.addFlag == 0) {
        const int32_t bitmap = bytes::load_i32(r, app_rec::bitmap);
        if (bitmap != 0) DeleteAttachmentRecord(bitmap);
        if (!d.bitmapPath.empty()) {
            AddAppBitmap(bitmap != 0 ? bitmap : next);
            if (bitmap == 0) bytes::store_i32(r, app_rec::bitmap, next);
        } else {
            bytes::store_i32(r, app_rec::bitmap, 0);
        }
        status = LibraryHost().RequestWriteRepoRecord(kAppWriteUpdate, kAppTable, r);
    } else {
        if (!d.bitmapPath.empty()) {
            AddAppBitmap(next);
            bytes::store_i32(r, app_rec::bitmap, next);
        }
        bytes::store_i32(r, app_rec::key, LibraryHost().RequestNextRepoKey(kAppTable));
        status = LibraryHost().RequestWriteRepoRecord(kAppWriteAdd, kAppTable, r);
    }
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(ApplicationSheetWindow(), 0, status);
        return 1;
    }
    return 0;
}

// Deletes every record of `table` found on `field` with the application's key; 0 or the status.
int32_t DeleteAppRecordsOf(int32_t table, int32_t field, int32_t key) {
    FoundHostRecords found = FindHostRecordsByKey(table, field, key);
    for (size_t i = 0; found.status == 0 && i < found.count(); ++i) {
        if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kAppWriteDelete, table, found.record(i))) return status;
    }
    return 0;
}

int32_t DeleteApplication(int32_t key) {
    FoundHostRecords stored = FindHostRecordsByKey(kAppTable, 0, key);
    if (stored.status != 0) return stored.status;
    if (stored.count() == 0) return 23;
    int32_t status = DeleteApplicationAttachments(key, 255);
    if (status == 0) status = DeleteApplicationProgram(key);
    if (status == 0) status = DeleteAppRecordsOf(kAppParameterTable, 1, key);
    if (status == 0) status = DeleteApplicationLinks(key, true);
    if (status == 0) status = DeleteAttachmentRecord(bytes::load_i32(stored.record(0), app_rec::bitmap));
    if (status == 0) status = LibraryHost().RequestWriteRepoRecord(kAppWriteDelete, kAppTable, stored.record(0));
    if (status != 0) return status;
    auto& d = Apps();
    if (auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
        HostBlock(block, notes_block::size).set(notes_block::state, notes_state::delete_text);
        LibraryHost().RequestSaveObjectNotes(block);
        GlobalUnlock(d.sheet.notes);
    }
    return 0;
}

int32_t DeleteApplicationPage(HWND page) {
    const int32_t key = AppKey();
    if (key == 0) return RefuseApp(20, 0);
    if (const int32_t n = FindJobReference(key); n != 0) return RefuseApp(n, 0);
    if (!ListObjectFreeOfProcesses(page, kAppObjectKind, key)) return 1;
    if (LibraryHost().RequestAskCatalogOkCancel(ApplicationSheetWindow(), 173, 0) == IDCANCEL) return 1;
    if (const int32_t status = DeleteApplication(key)) {
        LibraryHost().RequestShowCatalogError(ApplicationSheetWindow(), 0, status);
        return 1;
    }
    return 0;
}

int32_t WriteBackApplicationTables() {
    for (int32_t table : {kAppTable, kAppParameterTable, kAppLinkTable, kAppRuleLinkTable, kAppAttachmentTable,
                          kAppModelLinkTable, kAppProgramTable})
        if (const int32_t status = LibraryHost().RequestWriteRepoTable(table)) return status;
    return 0;
}

void CloseApplicationGeneral() {
    auto& d = Apps();
    LibraryHost().RequestSaveOrgTextsTable();
    if (auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes))) {
        LibraryHost().RequestFreeObjectNotes(block);
        GlobalUnlock(d.sheet.notes);
    }
    if (LibraryHost().RequestGetHostValue(1) != 0) {
        if (const int32_t status = WriteBackApplicationTables())
            LibraryHost().RequestShowCatalogError(ApplicationSheetWindow(), 0, status);
    }
    ClearAppBuffers();
}

void RefreshApplicationGeneral(HWND page) {
    const bool wasUpdate = Apps().sheet.addFlag == 0;
    const LRESULT top = SendDlgItemMessageA(page, appc::kList, LB_GETTOPINDEX, 0, 0);
    ClearApplicationPage(page, true);
    ToggleAppMode(page, 0);
    FillAppList(page);
    if (wasUpdate) SendDlgItemMessageA(page, appc::kList, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
}

void RefreshAppCombos(HWND page) {
    const int32_t currency = AppComboKeyOrZero(page, appc::kCurrency), calendar = AppComboKeyOrZero(page, appc::kCalendar);
    FillAppCalendarsAndCurrencies(page);
    SelectAppComboByName(page, appc::kCurrency, 5, currency);
    SelectAppComboByName(page, appc::kCalendar, 8, calendar);
}

void HideAppControls(HWND page, std::initializer_list<int> ids) {
    for (int id : ids) ShowWindow(GetDlgItem(page, id), SW_HIDE);
}

INT_PTR OpenApplicationGeneral(HWND page, LPARAM init) {
    auto& d = Apps();
    d.general = page;
    d.openedKey = HIWORD(static_cast<DWORD>(init));
    if (d.openedKey == 1) HideAppControls(page, {286, 132});
    FillAppCalendarsAndCurrencies(page);
    if (d.editingMode == 2 || d.editingMode == 5)
        HideAppControls(page, {123, 124, 125, appc::kTcpIp, appc::kAppc, appc::kUnattended, appc::kPlatform});
    if (d.editingMode != 2) HideAppControls(page, {126, appc::kBitmap, appc::kShowNames, appc::kIgnoreBinding, appc::kBrowse});
    static const struct {
        int32_t string, code;
    } kAppUnits[] = {{575, 5}, {576, 6}, {570, 0}, {571, 1}, {572, 2}, {573, 3}};
    for (int combo : {appc::kStandardUnit, appc::kOvertimeUnit}) {
        for (const auto& unit : kAppUnits) {
            char name[64] = {};
            LibraryHost().RequestLoadShortString(unit.string, name);
            const LRESULT at = SendDlgItemMessageA(page, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
            if (at >= 0) SendDlgItemMessageA(page, combo, CB_SETITEMDATA, static_cast<WPARAM>(at), unit.code);
        }
    }
    for (int32_t i = 0; i < 5; ++i) {
        char name[64] = {};
        LibraryHost().RequestLoadShortString(1000 + i, name);
        SendDlgItemMessageA(page, appc::kPlatform, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    SendDlgItemMessageA(page, appc::kPlatform, CB_SETCURSEL, 0, 0);
    FillAppList(page);
    ClearApplicationPage(page, true);
    GetWindowTextA(d.sheet.sheet, d.caption, sizeof d.caption);
    char label[64] = {};
    if (d.editingMode == 2) {
        // Short strings run to 31 characters; the caption keeps 20.
        char operations[64] = {};
        LibraryHost().RequestLoadShortString(1926, operations);
        lstrcpynA(d.caption, operations, sizeof d.caption);
        LibraryHost().RequestLoadShortString(1925, label);
    } else {
        LibraryHost().RequestLoadShortString(1924, label);
    }
    SetDlgItemTextA(page, appc::kListLabel, label);
    ToggleAppMode(page, 0);
    int32_t sheetFlag = 0;
    LibraryHost().RequestToggleListAddMode(d.sheet.sheet, &sheetFlag, d.caption, 0);
    if (d.editingMode == 1 || d.editingMode == 6) {
        for (int id = 224; id <= 232; ++id) ShowWindow(GetDlgItem(page, id), SW_HIDE);
        HideAppControls(page, {105, 113, 567, appc::kOneTime, appc::kCurrency, appc::kCalendar, 568, appc::kCurrencies,
                               appc::kCalendars, 132});
    }
    return TRUE;
}

void PaintApplicationGeneral(HWND page) {
    static const int32_t kAppFrames[] = {appc::kList,     appc::kName,      appc::kStandard, appc::kOvertime,
                                         appc::kPerUnit,  appc::kOneTime,   appc::kCurrency, appc::kCalendar,
                                         appc::kTcpIp,    appc::kAppc,      appc::kPlatform, appc::kBitmap};
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    LibraryHost().RequestDrawDialogControlFrames(dc, page, kAppFrames, 0, static_cast<int32_t>(std::size(kAppFrames)) - 1, 0);
    EndPaint(page, &ps);
}

INT_PTR ApplicationGeneralCommand(HWND page, int id, int code) {
    auto& d = Apps();
    const HWND sheet = ApplicationSheetWindow();
    if (code == EN_CHANGE) {
        SendMessageA(sheet, spm::PageChanged, static_cast<WPARAM>(d.sheet.addFlag), 0);
        return TRUE;
    }
    if (id == appc::kList) {
        if (code == LBN_SELCHANGE) {
            SendMessageA(sheet, spm::PageSelect, static_cast<WPARAM>(LibraryHost().RequestGetListSelKey(page, appc::kList)), 0);
            SetFocus(GetDlgItem(page, appc::kList));
        }
        return TRUE;
    }
    switch (id) {
    case sheet_ctl::kNew: case sheet_ctl::kClose: case sheet_ctl::kApply: case sheet_ctl::kDelete: case sheet_ctl::kOk:
        SendMessageA(sheet, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    case appc::kInsertRow: case appc::kDeleteRow:
        if (HWND grid = static_cast<HWND>(LibraryHost().RequestGetHostValue(3)))
            SendMessageA(grid, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    case appc::kCurrencies: LibraryHost().RequestShowCurrencyAddDialog(sheet); RefreshAppCombos(page); return TRUE;
    case appc::kCalendars: LibraryHost().RequestRunCalendarDialog(sheet); RefreshAppCombos(page); return TRUE;
    case appc::kFields: RunFieldsAddDialog(sheet, 0, -1); RefreshAppCombos(page); return TRUE;
    case appc::kBrowse: {
        char path[kAppBitmapChars + 2] = {};
        if (LibraryHost().RequestBrowseAttachmentFile(sheet, path, 20) != 0 && path[0] != 0)
            SetDlgItemTextA(page, appc::kBitmap, path);
        return TRUE;
    }
    default: return FALSE;
    }
}

INT_PTR TabResGenDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* result = reinterpret_cast<int*>(lParam);
    switch (message) {
    case WM_INITDIALOG: return OpenApplicationGeneral(page, lParam);
    case WM_PAINT: PaintApplicationGeneral(page); return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(page, message, wParam);
    case WM_COMMAND: return ApplicationGeneralCommand(page, LOWORD(wParam), HIWORD(wParam));
    case spm::PageValidate: *result = CheckApplicationGeneralPage(page); return TRUE;
    case spm::PageSave: *result = SaveApplicationRecord(); return TRUE;
    case spm::PageDelete: *result = DeleteApplicationPage(page); return TRUE;
    case spm::PageClose: CloseApplicationGeneral(); return TRUE;
    case spm::PageSelect: SelectApplication(page, static_cast<int32_t>(wParam)); return TRUE;
    case spm::PageShown: SetDlgItemTextA(page, appc::kProgramName, AppName().c_str()); return TRUE;
    case spm::PageRefresh: RefreshApplicationGeneral(page); return TRUE;
    case spm::PageChanged: ShowSheetPageChange(page, wParam); return TRUE;
    default: return FALSE;
    }
}

// ---- The sheet ----

struct AppPageSet {
    int32_t count;
    const char* const* templates;  // by tab; "PROGDET" for a program-details page
};
const char* const kAppFullPages[] = {"TABRESGEN", "TABRESDET35", "TABRESFLDGEN", "TABRESDOC", "PROGMainvault",
                                     "PROGDET",   "PROGDET",     "PROGDET",      "PROGDET",   "PROGDET",
                                     "PROGDET",   "TABRESNOTES"};
const char* const kAppWorkflowPages[] = {"TABRESGEN", "TABRESFLDGEN", "PROGDET", "PROGDET",
                                         "PROGDET",   "PROGDET",      "PROGDET", "TABRESNOTES"};
const char* const kAppOperationPages[] = {"TABRESGENDV", "TABRESFLDDOCUVANE", "TABRESNOTES"};
const char* const kAppDocumentPages[] = {"TABRESGEN", "TABRESFLDDOCUVANE", "TABRESDOC", "PROGDET", "TABRESNOTES"};
const char* const kAppIntegrationPages[] = {"TABRESGEN", "TABRESFLDGEN", "PROGMainvault", "PROGDET", "PROGDET",
                                            "PROGDET",   "PROGDET",      "PROGDET",       "PROGDET", "TABRESMULTNOTES"};

AppPageSet AppPagesOfMode(int32_t mode) {
    switch (mode) {
    case 1: return {8, kAppWorkflowPages};
    case 2: return {3, kAppOperationPages};
    case 5: return {5, kAppDocumentPages};
    case 6: return {10, kAppIntegrationPages};
    default: return {12, kAppFullPages};
    }
}

// H2. The tabs of pages this version has not got stay empty.
void MakeApplicationPages(HWND sheet, LPARAM init) {
    auto& d = Apps();
    d.sheet.sheet = sheet;
    const AppPageSet set = AppPagesOfMode(d.editingMode);
    d.sheet.pageCount = set.count;
    // The loader's state starts afresh, so the split is set here.
    int32_t programPages = 0;
    ProgramPagesLayout(d.editingMode, &programPages, &d.sheet.splitIndex);
    const bool grid = PrepareApplicationParameterGrid();
    d.sheet.notes = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, notes_block::size.bytes);
    auto* block = static_cast<uint8_t*>(GlobalLock(d.sheet.notes));
    if (!block) {
        if (d.sheet.notes) GlobalFree(d.sheet.notes);
        d.sheet.notes = 0;
        return;
    }
    LibraryHost().RequestFreeObjectNotes(block);
    HostBlock(block, notes_block::size).set(notes_block::owner_kind, kAppSheetKind);
    GlobalUnlock(d.sheet.notes);
    CreatePropertySheetPage(d.sheet, 0, set.templates[0], TabResGenDlgProc, init);
    for (int32_t i = 1; grid && i < set.count; ++i) {
        const std::string name = set.templates[i];
        if (name == "TABRESFLDGEN" || name == "TABRESFLDDOCUVANE")
            CreatePropertySheetPage(d.sheet, i, set.templates[i], TabResFldDlgProc, init);
        else if (name == "PROGDET")
            CreatePropertySheetPage(d.sheet, i, set.templates[i], TabProgDetDlgProc, i - d.sheet.splitIndex + 1);
        else if (name == "TABRESDET35" && PrepareApplicationDetailsGrid())
            CreatePropertySheetPage(d.sheet, i, set.templates[i], TabResDetDlgProc, init);
        else if (name == "TABRESDOC" && PrepareApplicationDocumentsGrid())
            CreatePropertySheetPage(d.sheet, i, set.templates[i], TabResDocDlgProc, 0);
        else if (name == "PROGMainvault")
            CreatePropertySheetPage(d.sheet, i, set.templates[i], MainvaultProgramDlgProc, init);
    }
    CreatePropertySheetPage(d.sheet, set.count - 1, set.templates[set.count - 1], PlainNotesPageProc,
                            static_cast<LPARAM>(MakeNotesPageContext(sheet, d.sheet.notes)));
}

// H3.
void LabelApplicationTabs(HWND sheet) {
    if (SendDlgItemMessageA(sheet, sheet_ctl::kTab, TCM_GETCURSEL, 0, 0) < 0) return;
    std::vector<int32_t> strings;
    switch (Apps().editingMode) {
    case 1: strings = {1821, 1000, 1001, 1002, 1003, 1004, 1810}; break;
    case 2: strings = {1821, 1810}; break;
    case 5: strings = {1821, 1822, 1000, 1810}; break;
    case 6: strings = {1821, 10011, 1000, 1001, 1002, 1003, 1004, 1005, 1810}; break;
    default: strings = {1801, 1821, 1822, 10011, 1000, 1001, 1002, 1003, 1004, 1005, 1810}; break;
    }
    for (size_t i = 0; i < strings.size(); ++i) {
        char text[64] = {};
        LibraryHost().RequestLoadShortString(strings[i], text);
        SetPropertySheetTabText(sheet, static_cast<int32_t>(i + 1), text);
    }
}

INT_PTR ResSheetDlgProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    return PropertySheetProc(Apps().sheet, sheet, message, wParam, lParam);
}

const DialogItem kAppSheetButtons[] = {
    {.id = appc::kCalendars, .caption = "Cale&ndar"}, {.id = appc::kCurrencies, .caption = "Currenc&y"},
    {.id = appc::kFields, .caption = "&Fields"},      {.id = 610, .caption = "Data &Bases"},
    {.id = appc::kBrowse, .caption = "Bro&wse"},      {.id = 6301, .caption = "Emplo&yee"},
};

const PropertySheetDefinition kAppSheetDefinition = {
    .templateName = "RESSAMPLE",
    .caption = "Applications",
    .kind = kAppSheetKind,
    .pageCount = 9,
    .extraButtons = kAppSheetButtons,
    .extraButtonCount = std::size(kAppSheetButtons),
    .startCheck = AppStartCheck,
    .makePages = MakeApplicationPages,
    .labelTabs = LabelApplicationTabs,
    .finish = AppFinish,
    .recordName = [] { return TrimmedText(AppName()); },
};

constexpr DWORD kAppDropList = CBS_DROPDOWNLIST | WS_VSCROLL;
#define APP_BUTTON(id_, text_, x_, y_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_PUSHBUTTON, .x = x_, .y = y_, .cx = 50, .cy = 14}
#define APP_LABEL(id_, text_, x_, y_) {.id = id_, .kind = "Static", .caption = text_, .x = x_, .y = y_, .cx = 60, .cy = 9}
#define APP_CHECK(id_, text_, x_, y_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_AUTOCHECKBOX, .x = x_, .y = y_, .cx = 75, .cy = 10}
const DialogItem kAppGeneralItems[] = {
    {.id = appc::kListLabel, .kind = "Static", .caption = "Applications lis&t", .x = 7, .y = 7, .cx = 100, .cy = 9},
    {.id = appc::kList, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 18, .cx = 100, .cy = 110},
    APP_LABEL(IDC_STATIC, "Name", 115, 9),
    {.id = appc::kName, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 180, .y = 7, .cx = 137, .cy = 12},
    APP_LABEL(105, "Standard Cost", 115, 25),
    {.id = appc::kStandard, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 180, .y = 23, .cx = 60, .cy = 12},
    {.id = appc::kStandardUnit, .kind = "ComboBox", .style = kAppDropList, .x = 245, .y = 23, .cx = 72, .cy = 100},
    APP_LABEL(113, "Overtime Cost", 115, 41),
    {.id = appc::kOvertime, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 180, .y = 39, .cx = 60, .cy = 12},
    {.id = appc::kOvertimeUnit, .kind = "ComboBox", .style = kAppDropList, .x = 245, .y = 39, .cx = 72, .cy = 100},
    APP_LABEL(567, "Per Unit Cost", 115, 57),
    {.id = appc::kPerUnit, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 180, .y = 55, .cx = 60, .cy = 12},
    APP_LABEL(568, "One Time Cost", 115, 73),
    {.id = appc::kOneTime, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 180, .y = 71, .cx = 60, .cy = 12},
    APP_LABEL(229, "Currency", 115, 89),
    {.id = appc::kCurrency, .kind = "ComboBox", .style = kAppDropList, .x = 180, .y = 87, .cx = 137, .cy = 100},
    APP_LABEL(230, "Calendar", 115, 105),
    {.id = appc::kCalendar, .kind = "ComboBox", .style = kAppDropList, .x = 180, .y = 103, .cx = 137, .cy = 100},
    APP_LABEL(123, "TCP/IP", 115, 121),
    {.id = appc::kTcpIp, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 180, .y = 119, .cx = 137, .cy = 12},
    APP_LABEL(124, "APPC", 115, 137),
    {.id = appc::kAppc, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 180, .y = 135, .cx = 137, .cy = 12},
    APP_LABEL(125, "Active platform", 115, 153),
    {.id = appc::kPlatform, .kind = "ComboBox", .style = kAppDropList, .x = 180, .y = 151, .cx = 137, .cy = 100},
    APP_CHECK(appc::kUnattended, "Run Unattended", 7, 133),
    APP_LABEL(126, "Bitmap File", 7, 147),
    {.id = appc::kBitmap, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 7, .y = 157, .cx = 100, .cy = 12},
    APP_CHECK(appc::kShowNames, "Show Names", 7, 171),
    APP_CHECK(appc::kIgnoreBinding, "Ignore Binding", 115, 171),
    APP_BUTTON(sheet_ctl::kOk, "&OK", 7, 196), APP_BUTTON(sheet_ctl::kClose, "&Cancel", 60, 196),
    APP_BUTTON(sheet_ctl::kNew, "&New", 113, 196), APP_BUTTON(sheet_ctl::kApply, "Ne&xt", 166, 196),
    APP_BUTTON(sheet_ctl::kDelete, "&Delete", 219, 196),
    APP_BUTTON(appc::kCurrencies, "Currenc&y", 267, 167), APP_BUTTON(appc::kCalendars, "Cale&ndar", 213, 167),
    APP_BUTTON(appc::kBrowse, "Bro&wse", 213, 180),
};
#undef APP_BUTTON
#undef APP_LABEL
#undef APP_CHECK

}  // namespace

HWND ApplicationSheetWindow() { return Apps().sheet.sheet; }
int32_t ApplicationSheetKey() { return AppKey(); }
std::string ApplicationSheetName() { return TrimmedText(AppName()); }
uint8_t* ApplicationSheetRecord() { return Apps().record.data(); }
int32_t ApplicationSheetEditingMode() { return Apps().editingMode; }
std::vector<std::vector<uint8_t>>& ApplicationSheetParameters() { return Apps().parameters; }
std::vector<std::vector<uint8_t>>& ApplicationSheetDocuments() { return Apps().documents; }
std::vector<std::vector<uint8_t>>& ApplicationSheetRuleLinks() { return Apps().ruleLinks; }
std::vector<std::vector<uint8_t>>& ApplicationSheetDatabaseLinks() { return Apps().databaseLinks; }

void GetAttachmentPath(int32_t key, std::string& path) {
    if (key == 0) return;
    const FoundHostRecords found = FindHostRecordsByKey(kAppAttachmentTable, 0, key);
    if (found.status != 0 || found.count() == 0 || found.recordSize <= 4) return;
    path = bytes::load_text(found.record(0), 4, std::min(found.recordSize - 4, kAppBitmapChars));
}

int32_t DeleteAttachmentRecord(int32_t key) {
    if (key == 0) return 0;
    FoundHostRecords found = FindHostRecordsByKey(kAppAttachmentTable, 0, key);
    if (found.status != 0) return found.status;
    if (found.count() == 0) return 0;
    return LibraryHost().RequestWriteRepoRecord(kAppWriteDelete, kAppAttachmentTable, found.record(0));
}

void RunApplicationSheet(HWND owner, int32_t applicationKey) {
    auto& d = Apps();
    d = ApplicationSheetData{};
    d.editingMode = LibraryHost().RequestGetHostValue(4);
    RegisterSheetPageTemplate("TABRESGEN", kAppGeneralItems, std::size(kAppGeneralItems));
    RegisterSheetPageTemplate("TABRESGENDV", kAppGeneralItems, std::size(kAppGeneralItems));
    RegisterApplicationParameterTemplates();
    RegisterProgramDetailTemplates();
    RegisterMainvaultProgramTemplate();
    RegisterApplicationDocumentsTemplate();
    RegisterApplicationDetailsTemplate();
    RegisterNotesPageTemplates();
    const LPARAM init = static_cast<LPARAM>(MAKELONG(0, static_cast<WORD>(applicationKey)));
    RunPropertySheet(d.sheet, kAppSheetDefinition, owner, ResSheetDlgProc, init);
    FreeApplicationParameterGrid();
    FreeProgramDetails();
    FreeApplicationDocumentsGrid();
    FreeApplicationDetailsGrid();
    ClearAppBuffers();
}
