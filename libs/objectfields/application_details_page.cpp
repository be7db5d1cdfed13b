// The application sheet's details page: where the application runs, its version, the date and time
// from which it is available, shared data and programming interfaces, the databases it uses (in the
// host's form control) and the UML model linked to it. It edits the sheet's application record and
// database-link buffer, which the General page loads.
#include "libs/objectfields/application_sheet.h"

#include "libs/objectfields/code_lists_dialog.h"
#include "libs/objectfields/dialog_helpers.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/model_links_dialog.h"
#include "libs/objectfields/property_sheet.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/calendar/locale_date_formats.h"
#include "shared/calendar/settings_host.h"
#include "shared/hostclient/form_control_layout.h"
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

constexpr int32_t kDbRows = 200, kDbColumns = 1;
constexpr size_t kDbRowBytes = 8, kDbItemBytes = 40, kDbColumnItemList = 52, kDbColumnItemCount = 56;
constexpr int32_t kDbCodeTable = 6, kDbLinkTable = 73, kDbModelTable = 95, kDbLinkSize = 26, kDbModelSize = 300;
constexpr int32_t kDbWriteAdd = 1, kDbWriteUpdate = 2, kDbWriteDelete = 3;
constexpr uint8_t kDbDatabaseKind = 1;
constexpr size_t kDbVersionChars = 16, kDbDateChars = 40;

namespace db_row {
constexpr size_t database = 0, link = 4;
}
namespace db_link {
constexpr size_t key = 0, application = 4, target = 8, kind = 12;
}
namespace db_app {
constexpr size_t location = 155, version = 156, availability = 173, apis = 188, shared_data = 189;
}
namespace db_model {
constexpr size_t key = 0, owner = 260, name = 272;
}
namespace appdetc {
constexpr int kName = 1005, kLocation = 287, kVersion = 457, kAvailability = 453, kSharedData = 1031, kApis = 1033,
              kGrid = 9003, kInsertRow = 141, kDeleteRow = 142, kDatabases = 610, kModel = 288, kModels = 9876;
}

struct DbBlock {
    HGLOBAL handle = 0;
    uint8_t* bytes = nullptr;
    bool allocate(size_t size) {
        handle = GlobalAlloc(GHND, size);
        bytes = handle ? static_cast<uint8_t*>(GlobalLock(handle)) : nullptr;
        return bytes != nullptr;
    }
    void free() {
        if (bytes) GlobalUnlock(handle);
        if (handle) GlobalFree(handle);
        handle = 0;
        bytes = nullptr;
    }
};

struct ApplicationDetailsData {
    DbBlock rows, header, column, items;
    uint32_t routineToken = 0, fillToken = 0, choiceToken = 0;
    int32_t itemCount = 0;
    std::vector<uint8_t> model = std::vector<uint8_t>(kDbModelSize, 0);
    int32_t loadedModel = 0;
    int32_t filled = 0;
    int32_t addFlag = 0;
    HWND page = 0;
};
ApplicationDetailsData& AppDetails() {
    static ApplicationDetailsData data;
    return data;
}

uint8_t* DbRow(int32_t r) { return AppDetails().rows.bytes + static_cast<size_t>(r) * kDbRowBytes; }
bool DbRowInRange(int32_t r) { return r >= 0 && r < kDbRows && AppDetails().rows.bytes; }
int32_t DbHeader(size_t offset) { return AppDetails().header.bytes ? bytes::load_i32(AppDetails().header.bytes, offset) : 0; }
void SetDbHeader(size_t offset, int32_t value) {
    if (AppDetails().header.bytes) bytes::store_i32(AppDetails().header.bytes, offset, value);
}
int32_t DbRowDatabase(int32_t r) { return DbRowInRange(r) ? bytes::load_i32(DbRow(r), db_row::database) : 0; }

void ClearDbRow(int32_t r) {
    if (DbRowInRange(r)) std::memset(DbRow(r), 0, kDbRowBytes);
}
void ClearDbRows() {
    for (int32_t r = 0; r < kDbRows; ++r) ClearDbRow(r);
    SetDbHeader(form_definition::first_visible_row, 0);
    SetDbHeader(form_definition::current_row, 0);
    SetDbHeader(form_definition::current_column, 0);
}
void RepaintAppDetails() {
    if (AppDetails().page) LibraryHost().RequestInvalidateControlArea(AppDetails().page, appdetc::kGrid);
}

std::string DbCellText(int32_t r) {
    const int32_t key = DbRowDatabase(r);
    char name[240] = {};
    if (key != 0) LibraryHost().RequestGetRepoItemName(kDbCodeTable, key, name, 0);
    return TrimmedText(name);
}

int DbCellCallback(HWND, int32_t kind, int32_t row, char* text) {
    switch (kind) {
    case form_request::ClearRow: ClearDbRow(row); return 0;
    case form_request::VisibleTexts: {
        HGLOBAL block = static_cast<HGLOBAL>(DbHeader(form_definition::cell_texts));
        auto* texts = static_cast<char*>(GlobalLock(block));
        if (texts == nullptr) return 0;
        const size_t room = GlobalSize(block);
        const int32_t first = DbHeader(form_definition::first_visible_row);
        // The control reads one cell more than it has columns in each row.
        const size_t stride = static_cast<size_t>(kDbColumns + 1) * kFormCellTextBytes;
        for (int32_t r = 0; r < DbHeader(form_definition::visible_rows) && first + r < kDbRows; ++r) {
            const size_t at = static_cast<size_t>(r) * stride;
            if (at + kFormCellTextBytes > room) break;
            bytes::store_text(reinterpret_cast<uint8_t*>(texts), at, kFormCellTextBytes, DbCellText(first + r));
        }
        GlobalUnlock(block);
        return 0;
    }
    case form_request::CellText:
        if (text != nullptr)
            bytes::store_text(reinterpret_cast<uint8_t*>(text), 0, kFormCellTextBytes, DbCellText(DbHeader(form_definition::current_row)));
        return 0;
    default: return 0;
    }
}

HWND DbOpenList() { return static_cast<HWND>(DbHeader(form_definition::open_list)); }

void FillDbList() {
    auto& d = AppDetails();
    HWND list = DbOpenList();
    if (!list || !d.items.bytes) return;
    for (int32_t i = 0; i < d.itemCount; ++i) {
        const uint8_t* entry = d.items.bytes + static_cast<size_t>(i) * kDbItemBytes;
        const std::string name = bytes::load_text(entry, 4, kDbItemBytes - 4);
        const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        if (at >= 0) SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), bytes::load_i32(entry, 0));
    }
}

void ChooseDb(int32_t index) {
    HWND list = DbOpenList();
    const int32_t r = DbHeader(form_definition::current_row);
    if (!list || index < 0 || !DbRowInRange(r)) return;
    bytes::store_i32(DbRow(r), db_row::database,
                     static_cast<int32_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0)));
    RepaintAppDetails();
}

void BindDbGrid() {
    auto& d = AppDetails();
    if (d.page && d.header.bytes)
        LibraryHost().RequestInitFormControlLayout(GetDlgItem(d.page, appdetc::kGrid), d.header.bytes, d.rows.bytes, d.column.bytes,
                                                   static_cast<int32_t>(kDbRowBytes));
}

// The databases offered: the code records of list kind 1 in key order.
void RefreshDatabaseChoices() {
    auto& d = AppDetails();
    if (!d.column.bytes) return;
    int32_t count = 0;
    WalkHostTable(kDbCodeTable, 1, 41, [&](const uint8_t*) { ++count; });
    const size_t entries = static_cast<size_t>(std::max(count + 1, 2));
    d.items.free();
    d.itemCount = 0;
    if (d.items.allocate(entries * kDbItemBytes)) {
        WalkHostTable(kDbCodeTable, 1, 41, [&](const uint8_t* record) {
            if (static_cast<size_t>(d.itemCount) >= entries || record[0] != kDbDatabaseKind) return;
            uint8_t* entry = d.items.bytes + static_cast<size_t>(d.itemCount) * kDbItemBytes;
            bytes::store_i32(entry, 0, bytes::load_i32(record, 1));
            bytes::store_text(entry, 4, kDbItemBytes - 4, TrimmedText(bytes::load_text(record, 5, 36)));
            ++d.itemCount;
        });
    }
    bytes::store_u32(d.column.bytes, kDbColumnItemList, d.items.handle);
    bytes::store_i32(d.column.bytes, kDbColumnItemCount, d.itemCount);
    const int32_t row = DbHeader(form_definition::current_row), column = DbHeader(form_definition::current_column);
    BindDbGrid();
    SetDbHeader(form_definition::current_row, row);
    SetDbHeader(form_definition::current_column, column);
}

// `flag` is the mode left (1 Add, 0 Update): the host's toggle inverts it and labels 402.
void ToggleDetailsMode(HWND page, int32_t flag) {
    AppDetails().addFlag = flag;
    LibraryHost().RequestToggleListAddModeKeepCaption(page, &AppDetails().addFlag, 0);
}

void FillModelCombo(HWND page) {
    SendDlgItemMessageA(page, appdetc::kModel, CB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadTable95Combo(page, appdetc::kModel);
}

// Runs the model links dialog over the sheet; the combo is filled again and the model chosen before
// is chosen again by its name (none when the dialog removed or renamed it).
void RunModelsFromDetails(HWND page, HWND sheet) {
    std::string chosen;
    const LRESULT at = SendDlgItemMessageA(page, appdetc::kModel, CB_GETCURSEL, 0, 0);
    if (at >= 0) {
        char text[64] = {};
        if (SendDlgItemMessageA(page, appdetc::kModel, CB_GETLBTEXTLEN, static_cast<WPARAM>(at), 0) < static_cast<LRESULT>(sizeof text))
            SendDlgItemMessageA(page, appdetc::kModel, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        chosen = text;
    }
    RunModelDialog(sheet, 1);
    FillModelCombo(page);
    const LRESULT again = at < 0 ? CB_ERR
                                 : SendDlgItemMessageA(page, appdetc::kModel, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                       reinterpret_cast<LPARAM>(chosen.c_str()));
    SendDlgItemMessageA(page, appdetc::kModel, CB_SETCURSEL, static_cast<WPARAM>(again), 0);
}

void ClearDetailsPage(HWND page) {
    auto& d = AppDetails();
    d.filled = 0;
    SendDlgItemMessageA(page, appdetc::kLocation, CB_SETCURSEL, 0, 0);
    CheckDlgButton(page, appdetc::kSharedData, BST_UNCHECKED);
    CheckDlgButton(page, appdetc::kApis, BST_UNCHECKED);
    SendDlgItemMessageA(page, appdetc::kModel, CB_SETCURSEL, 0, 0);
    SetDlgItemTextA(page, appdetc::kVersion, "");
    SetDlgItemTextA(page, appdetc::kAvailability, "");
    ClearDbRows();
    RepaintAppDetails();
    std::fill(d.model.begin(), d.model.end(), 0);
}

std::vector<std::vector<uint8_t>> DbRecordsOf(int32_t table, int32_t field, int32_t key, size_t size) {
    std::vector<std::vector<uint8_t>> out;
    const FoundHostRecords found = FindHostRecordsByKey(table, field, key);
    for (size_t i = 0; found.status == 0 && i < found.count() && found.recordSize >= size; ++i)
        out.emplace_back(found.record(i), found.record(i) + size);
    return out;
}

void ShowDetailsPage(HWND page) {
    auto& d = AppDetails();
    const uint8_t* r = ApplicationSheetRecord();
    SetDlgItemTextA(page, appdetc::kName, ApplicationSheetName().c_str());
    SendDlgItemMessageA(page, appdetc::kLocation, CB_SETCURSEL, std::min<WPARAM>(r[db_app::location], 2), 0);
    CheckDlgButton(page, appdetc::kSharedData, r[db_app::shared_data] ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(page, appdetc::kApis, r[db_app::apis] ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemTextA(page, appdetc::kVersion, TrimmedText(bytes::load_text(r, db_app::version, 17)).c_str());
    const std::string stamp = bytes::load_text(r, db_app::availability, 15);
    char shown[64] = {};
    if (!stamp.empty()) FormatValueViaHost(10, stamp.c_str(), shown, sizeof shown);
    SetDlgItemTextA(page, appdetc::kAvailability, shown);
    ClearDbRows();
    const auto& links = ApplicationSheetDatabaseLinks();
    for (size_t i = 0; i < links.size() && i < static_cast<size_t>(kDbRows); ++i) {
        bytes::store_i32(DbRow(static_cast<int32_t>(i)), db_row::database, bytes::load_i32(links[i].data(), db_link::target));
        bytes::store_i32(DbRow(static_cast<int32_t>(i)), db_row::link, bytes::load_i32(links[i].data(), db_link::key));
    }
    RepaintAppDetails();
    d.loadedModel = 0;
    if (ApplicationSheetKey() != 0) {
        const auto models = DbRecordsOf(kDbModelTable, 2, ApplicationSheetKey(), kDbModelSize);
        if (!models.empty()) {
            const std::string name = bytes::load_text(models[0].data(), db_model::name, 21);
            SendDlgItemMessageA(page, appdetc::kModel, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
            d.loadedModel = bytes::load_i32(models[0].data(), db_model::key);
        }
    }
    // Until the page is checked the linked model stays as it is.
    std::fill(d.model.begin(), d.model.end(), 0);
    if (d.loadedModel != 0) {
        const auto models = DbRecordsOf(kDbModelTable, 0, d.loadedModel, kDbModelSize);
        if (!models.empty()) d.model = models[0];
    }
}

int32_t RefuseAppDetails(HWND page, int32_t message, int focus) {
    LibraryHost().RequestShowCatalogError(ApplicationSheetWindow(), message, 0);
    if (focus) SetFocus(GetDlgItem(page, focus));
    return 1;
}

std::string AppDetailsText(HWND page, int id, size_t chars) {
    std::vector<char> text(chars + 1, '\0');
    GetDlgItemTextA(page, id, text.data(), static_cast<int>(chars + 1));
    return text.data();
}

int32_t ValidateApplicationDetails(HWND page) {
    auto& d = AppDetails();
    uint8_t* r = ApplicationSheetRecord();
    const LRESULT chosen = SendDlgItemMessageA(page, appdetc::kModel, CB_GETCURSEL, 0, 0);
    if (chosen >= 0) {
        std::fill(d.model.begin(), d.model.end(), 0);
        const int32_t key = static_cast<int32_t>(SendDlgItemMessageA(page, appdetc::kModel, CB_GETITEMDATA, static_cast<WPARAM>(chosen), 0));
        const auto models = key != 0 ? DbRecordsOf(kDbModelTable, 0, key, kDbModelSize) : std::vector<std::vector<uint8_t>>{};
        if (!models.empty()) d.model = models[0];
    }
    r[db_app::shared_data] = IsDlgButtonChecked(page, appdetc::kSharedData) == BST_CHECKED ? 1 : 0;
    r[db_app::apis] = IsDlgButtonChecked(page, appdetc::kApis) == BST_CHECKED ? 1 : 0;
    r[db_app::location] = static_cast<uint8_t>(std::max<LRESULT>(0, SendDlgItemMessageA(page, appdetc::kLocation, CB_GETCURSEL, 0, 0)));
    const std::string version = TrimmedText(AppDetailsText(page, appdetc::kVersion, 70));
    if (!version.empty()) {
        if (version.size() > kDbVersionChars) return RefuseAppDetails(page, 1137, appdetc::kVersion);
        std::string padded = version;
        padded.resize(kDbVersionChars, ' ');
        bytes::store_text(r, db_app::version, 17, padded);
    }
    const std::string date = TrimmedText(AppDetailsText(page, appdetc::kAvailability, 70));
    if (!date.empty()) {
        std::string stamp;
        if (date.size() > kDbDateChars || !ReadTypedDateTimeStamp(date, &stamp)) return RefuseAppDetails(page, 702, appdetc::kAvailability);
        bytes::store_text(r, db_app::availability, 15, stamp);
    }
    int32_t filled = 0;
    while (filled < kDbRows && DbRowDatabase(filled) != 0) ++filled;
    for (int32_t i = 0; i < filled; ++i)
        for (int32_t j = i + 1; j < filled; ++j)
            if (DbRowDatabase(i) == DbRowDatabase(j)) return RefuseAppDetails(page, 60, 0);
    d.filled = filled;
    auto& links = ApplicationSheetDatabaseLinks();
    links.clear();
    for (int32_t i = 0; i < filled; ++i) {
        std::vector<uint8_t> link(kDbLinkSize, 0);
        bytes::store_i32(link.data(), db_link::key, bytes::load_i32(DbRow(i), db_row::link));
        bytes::store_i32(link.data(), db_link::target, DbRowDatabase(i));
        links.push_back(std::move(link));
    }
    return 0;
}

int32_t CheckDetailsPage(HWND page) {
    if (SendDlgItemMessageA(page, appdetc::kGrid, kFormLeaveCellMessage, 0, 0) != 0) return 1;
    return ValidateApplicationDetails(page);
}

int32_t LinkBufferPosition(int32_t key) {
    const auto& links = ApplicationSheetDatabaseLinks();
    for (size_t i = 0; key != 0 && i < links.size(); ++i)
        if (bytes::load_i32(links[i].data(), db_link::key) == key) return static_cast<int32_t>(i);
    return -1;
}

// Puts the application's database links back as they were before a failed save.
void RestoreApplicationLinks(int32_t application, const std::vector<std::vector<uint8_t>>& before) {
    for (const auto& link : DbRecordsOf(kDbLinkTable, 1, application, kDbLinkSize))
        if (link[db_link::kind] == 0) LibraryHost().RequestWriteRepoRecord(kDbWriteDelete, kDbLinkTable, link.data());
    for (const auto& link : before)
        if (link[db_link::kind] == 0) LibraryHost().RequestWriteRepoRecord(kDbWriteAdd, kDbLinkTable, link.data());
}

int32_t SaveDatabaseLinks(int32_t application) {
    auto& links = ApplicationSheetDatabaseLinks();
    const auto before = DbRecordsOf(kDbLinkTable, 1, application, kDbLinkSize);
    int32_t status = DeleteApplicationLinks(application, false);
    for (auto stored : DbRecordsOf(kDbLinkTable, 1, application, kDbLinkSize)) {
        if (status != 0) break;
        const int32_t at = stored[db_link::kind] == 0 ? LinkBufferPosition(bytes::load_i32(stored.data(), db_link::key)) : -1;
        if (at < 0) continue;
        std::vector<uint8_t>& entry = links[static_cast<size_t>(at)];
        bytes::store_i32(entry.data(), db_link::application, application);
        std::copy(stored.begin() + 13, stored.end(), entry.begin() + 13);
        status = LibraryHost().RequestWriteRepoRecord(kDbWriteUpdate, kDbLinkTable, entry.data());
    }
    int32_t next = 0;
    for (auto& entry : links) {
        if (status != 0) break;
        if (bytes::load_i32(entry.data(), db_link::key) != 0) continue;
        if (next == 0) next = LibraryHost().RequestNextRepoKey(kDbLinkTable);
        bytes::store_i32(entry.data(), db_link::key, next++);
        bytes::store_i32(entry.data(), db_link::application, application);
        entry[db_link::kind] = 0;
        status = LibraryHost().RequestWriteRepoRecord(kDbWriteAdd, kDbLinkTable, entry.data());
        if (status != 0) bytes::store_i32(entry.data(), db_link::key, 0);
    }
    if (status != 0) RestoreApplicationLinks(application, before);
    return status;
}

// The chosen model takes the application as its owner and the model chosen before gives it up: 0
// or the status of the update that failed (the model chosen before then stays the loaded one).
int32_t SaveModelLink(int32_t application) {
    auto& d = AppDetails();
    const int32_t chosen = bytes::load_i32(d.model.data(), db_model::key);
    if (chosen == d.loadedModel) return 0;
    if (chosen != 0) {
        bytes::store_i32(d.model.data(), db_model::owner, application);
        if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kDbWriteUpdate, kDbModelTable, d.model.data()))
            return status;
    }
    if (d.loadedModel != 0) {
        auto models = DbRecordsOf(kDbModelTable, 0, d.loadedModel, kDbModelSize);
        if (!models.empty()) {
            bytes::store_i32(models[0].data(), db_model::owner, 0);
            if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kDbWriteUpdate, kDbModelTable, models[0].data()))
                return status;
        }
    }
    d.loadedModel = chosen;
    return 0;
}

int32_t SaveApplicationDetails() {
    const int32_t application = ApplicationSheetKey();
    if (application == 0) return 0;
    int32_t status = SaveDatabaseLinks(application);
    if (status == 0) status = SaveModelLink(application);
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(ApplicationSheetWindow(), 0, status);
        return 1;
    }
    return 0;
}

INT_PTR OpenDetailsPage(HWND page) {
    auto& d = AppDetails();
    d.page = page;
    RefreshDatabaseChoices();
    ToggleDetailsMode(page, 0);
    ClearDbRows();
    for (int32_t id = 1101; id <= 1103; ++id) {
        char text[64] = {};
        LibraryHost().RequestLoadShortString(id, text);
        SendDlgItemMessageA(page, appdetc::kLocation, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    FillModelCombo(page);
    ClearDetailsPage(page);
    SendDlgItemMessageA(page, appdetc::kModel, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetFocus(GetDlgItem(page, appdetc::kAvailability));
    BindDbGrid();
    return TRUE;
}

INT_PTR AppDetailsCommand(HWND page, int id) {
    const HWND sheet = ApplicationSheetWindow();
    switch (id) {
    case sheet_ctl::kNew: case sheet_ctl::kClose: case sheet_ctl::kApply: case sheet_ctl::kDelete: case sheet_ctl::kOk:
        SendMessageA(sheet, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    case appdetc::kInsertRow: case appdetc::kDeleteRow:
        if (HWND grid = static_cast<HWND>(LibraryHost().RequestGetHostValue(3)))
            SendMessageA(grid, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    case appdetc::kDatabases:
        RunCodeNewDialog(kDbDatabaseKind, sheet, 0);
        RefreshDatabaseChoices();
        return TRUE;
    case appdetc::kModels:
        RunModelsFromDetails(page, sheet);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

int32_t DeleteApplicationLinks(int32_t application, bool all) {
    for (const auto& stored : DbRecordsOf(kDbLinkTable, 1, application, kDbLinkSize)) {
        const int32_t key = bytes::load_i32(stored.data(), db_link::key);
        // Links of other kinds belong to no page of this sheet: only the deletion of the
        // application takes them.
        if (!all && (stored[db_link::kind] != 0 || LinkBufferPosition(key) >= 0)) continue;
        if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kDbWriteDelete, kDbLinkTable, stored.data())) return status;
    }
    return 0;
}

bool PrepareApplicationDetailsGrid() {
    auto& d = AppDetails();
    FreeApplicationDetailsGrid();
    if (!d.rows.allocate(static_cast<size_t>(kDbRows) * kDbRowBytes) || !d.header.allocate(form_definition::size) ||
        !d.column.allocate(form_column::size)) {
        FreeApplicationDetailsGrid();
        return false;
    }
    SetDbHeader(form_definition::column_count, kDbColumns);
    d.routineToken = MakeAddressToken(reinterpret_cast<const void*>(&DbCellCallback));
    d.fillToken = MakeAddressToken(reinterpret_cast<const void*>(&FillDbList));
    d.choiceToken = MakeAddressToken(reinterpret_cast<const void*>(&ChooseDb));
    bytes::store_u32(d.header.bytes, form_definition::cell_routine, d.routineToken);
    uint8_t* column = d.column.bytes;
    bytes::store_text(column, form_column::caption, 36, "Data base");
    bytes::store_i32(column, form_column::text_limit, 36);
    bytes::store_i32(column, form_column::relative_width, 25);
    column[form_column::read_only] = 1;
    column[form_column::sorted_list] = 1;
    bytes::store_u32(column, form_column::fill_routine, d.fillToken);
    bytes::store_u32(column, form_column::choice_routine, d.choiceToken);
    bytes::store_i32(column, kDbColumnItemCount, -1);
    ClearDbRows();
    return true;
}

void FreeApplicationDetailsGrid() {
    auto& d = AppDetails();
    if (d.header.bytes) {
        if (HGLOBAL texts = static_cast<HGLOBAL>(DbHeader(form_definition::cell_texts))) GlobalFree(texts);
    }
    d.items.free();
    d.column.free();
    d.header.free();
    d.rows.free();
    for (uint32_t* token : {&d.routineToken, &d.fillToken, &d.choiceToken}) {
        if (*token) ReleaseAddressToken(*token);
        *token = 0;
    }
    d.itemCount = 0;
    d.page = 0;
}

INT_PTR TabResDetDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* result = reinterpret_cast<int*>(lParam);
    switch (message) {
    case WM_INITDIALOG: return OpenDetailsPage(page);
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(page, message, wParam);
    case WM_COMMAND: return AppDetailsCommand(page, LOWORD(wParam));
    case spm::PageShown: ShowDetailsPage(page); return TRUE;
    case spm::PageSelect: ToggleDetailsMode(page, 1); return TRUE;
    case spm::PageRefresh: ClearDetailsPage(page); ToggleDetailsMode(page, 0); return TRUE;
    case spm::PageChanged: ShowSheetPageChange(page, wParam); return TRUE;
    case spm::PageValidate: *result = CheckDetailsPage(page); return TRUE;
    case spm::PageSave: *result = SaveApplicationDetails(); return TRUE;
    case spm::PageClose: FreeApplicationDetailsGrid(); *result = 0; return TRUE;
    default: return FALSE;
    }
}

#define DET_BUTTON(id_, text_, x_, y_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_PUSHBUTTON, .x = x_, .y = y_, .cx = 50, .cy = 14}
#define DET_LABEL(id_, text_, x_, y_) {.id = id_, .kind = "Static", .caption = text_, .x = x_, .y = y_, .cx = 60, .cy = 9}
void RegisterApplicationDetailsTemplate() {
    static const DialogItem kItems[] = {
        DET_LABEL(IDC_STATIC, "Name", 7, 9),
        {.id = appdetc::kName, .kind = "Static", .caption = "", .x = 70, .y = 7, .cx = 247, .cy = 12},
        DET_LABEL(IDC_STATIC, "Location", 7, 24),
        {.id = appdetc::kLocation, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 70, .y = 22, .cx = 80, .cy = 60},
        DET_LABEL(IDC_STATIC, "Version", 160, 24),
        {.id = appdetc::kVersion, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 210, .y = 22, .cx = 107, .cy = 12},
        DET_LABEL(IDC_STATIC, "Availability date", 7, 40),
        {.id = appdetc::kAvailability, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 70, .y = 38, .cx = 120, .cy = 12},
        {.id = appdetc::kSharedData, .kind = "Button", .caption = "Shared Data", .style = BS_AUTOCHECKBOX, .x = 200, .y = 39, .cx = 60, .cy = 10},
        {.id = appdetc::kApis, .kind = "Button", .caption = "API's Available", .style = BS_AUTOCHECKBOX, .x = 260, .y = 39, .cx = 60, .cy = 10},
        DET_LABEL(IDC_STATIC, "Databases", 7, 56),
        {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 0, .y = 0, .cx = 10, .cy = 12, .hidden = true},
        {.id = appdetc::kGrid, .kind = "FFormClass", .style = WS_TABSTOP, .x = 7, .y = 66, .cx = 250, .cy = 84},
        DET_BUTTON(appdetc::kInsertRow, "&Insert row", 264, 66), DET_BUTTON(appdetc::kDeleteRow, "De&lete row", 264, 83),
        DET_BUTTON(appdetc::kDatabases, "Data&bases", 264, 100),
        {.id = 134, .kind = "Static", .x = 6, .y = 154, .cx = 312, .cy = 30},
        DET_LABEL(111, "Model", 12, 163),
        {.id = appdetc::kModel, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | WS_VSCROLL, .x = 70, .y = 161, .cx = 150, .cy = 80},
        DET_BUTTON(appdetc::kModels, "UML Mode&ls", 230, 160),
        DET_BUTTON(sheet_ctl::kOk, "&OK", 7, 196), DET_BUTTON(sheet_ctl::kClose, "&Cancel", 60, 196),
        DET_BUTTON(sheet_ctl::kNew, "&New", 113, 196), DET_BUTTON(sheet_ctl::kApply, "Ne&xt", 166, 196),
        DET_BUTTON(sheet_ctl::kDelete, "&Delete", 219, 196),
    };
    RegisterSheetPageTemplate("TABRESDET35", kItems, std::size(kItems));
}
#undef DET_BUTTON
#undef DET_LABEL
