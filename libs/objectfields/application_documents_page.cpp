// The application sheet's documents and business rules page: the application's documents (file
// paths in order, each openable with the program the desktop associates with it) in the host's form
// control, and the business rules associated with the application in two lists. It edits the
// sheet's documents and rule-link buffers, which the General page loads.
#include "libs/objectfields/application_sheet.h"

#include "libs/objectfields/business_rules_pages.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/list_utilities.h"
#include "libs/objectfields/property_sheet.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"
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

constexpr int32_t kDocRows = 200, kDocColumns = 2;
constexpr size_t kDocRowBytes = 264, kDocPathBytes = 256, kDocPathChars = 255;
constexpr int32_t kDocTable = 44, kDocRuleTable = 82, kDocRuleNameTable = 78, kDocRecordSize = 369, kDocRuleSize = 38;
constexpr int32_t kDocWriteAdd = 1, kDocWriteUpdate = 2, kDocWriteDelete = 3;
constexpr uint8_t kDocKind = 8;
constexpr int32_t kDocMissing = 1198;  // "&Run" on a path that leads to no file

namespace doc_row {
constexpr size_t key = 0, path = 4, order = 260;
}
namespace doc_rec {
constexpr size_t key = 0, path = 4, kind = 260, order = 298, owner = 356;
}
namespace rule_rec {
constexpr size_t rule = 8;
}
namespace docc {
constexpr int kName = 1005, kGrid = 9002, kInsertRow = 141, kDeleteRow = 142, kBrowse = 1990, kRun = 1330,
              kAvailable = 401, kSelected = 410, kAdd = 555, kRemove = 666;
}

struct DocBlock {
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

struct ApplicationDocumentsData {
    DocBlock rows, header, columns;
    uint32_t routineToken = 0;
    int32_t filled = 0;
    int32_t addFlag = 0;
    HWND page = 0;
};
ApplicationDocumentsData& Docs() {
    static ApplicationDocumentsData data;
    return data;
}

uint8_t* DocRow(int32_t r) { return Docs().rows.bytes + static_cast<size_t>(r) * kDocRowBytes; }
bool DocRowInRange(int32_t r) { return r >= 0 && r < kDocRows && Docs().rows.bytes; }
int32_t DocHeader(size_t offset) { return Docs().header.bytes ? bytes::load_i32(Docs().header.bytes, offset) : 0; }
void SetDocHeader(size_t offset, int32_t value) {
    if (Docs().header.bytes) bytes::store_i32(Docs().header.bytes, offset, value);
}
uint8_t* DocColumn(int32_t c) { return Docs().columns.bytes + static_cast<size_t>(c) * form_column::size; }
std::string DocRowPath(int32_t r) { return DocRowInRange(r) ? bytes::load_text(DocRow(r), doc_row::path, kDocPathBytes) : ""; }

void ClearDocRow(int32_t r) {
    if (!DocRowInRange(r)) return;
    uint8_t* row = DocRow(r);
    std::memset(row, 0, kDocRowBytes);
    bytes::store_i32(row, doc_row::order, r + 1);
}

void ClearDocRows() {
    for (int32_t r = 0; r < kDocRows; ++r) ClearDocRow(r);
    SetDocHeader(form_definition::first_visible_row, 0);
    SetDocHeader(form_definition::current_row, 0);
    SetDocHeader(form_definition::current_column, 0);
}

void RepaintDocs() {
    if (Docs().page) LibraryHost().RequestInvalidateControlArea(Docs().page, docc::kGrid);
}

std::string DocCellText(int32_t r, int32_t column) {
    if (!DocRowInRange(r)) return "";
    if (column == 0) {
        char text[16] = {};
        std::snprintf(text, sizeof text, "%2d", r + 1);
        return text;
    }
    std::string path = DocRowPath(r);
    if (path.size() >= static_cast<size_t>(kFormCellTextBytes)) path.resize(kFormCellTextBytes - 1);
    return path;
}

// A typed path is kept trimmed and blank-padded to 255 characters; an empty one empties the row. A
// text that is the row's path as it stands (a browsed path the editor shows) leaves the row as it is.
int AcceptDocCell() {
    const int32_t r = DocHeader(form_definition::current_row);
    if (!DocRowInRange(r) || DocHeader(form_definition::current_column) != 1) return 0;
    char typed[kDocPathBytes + 16] = {};
    GetWindowTextA(static_cast<HWND>(DocHeader(form_definition::editor)), typed, static_cast<int>(kDocPathBytes));
    std::string path = TrimmedText(typed);
    if (path == TrimmedText(DocRowPath(r))) return 0;
    if (!path.empty()) path.resize(kDocPathChars, ' ');
    bytes::store_text(DocRow(r), doc_row::path, kDocPathBytes, path);
    return 0;
}

// The path typed in the cell editor belongs to its row before Run or Browse acts on the row, as it
// does before the editor moves to another cell (the grid itself ends the edit before Insert row).
void EndDocCellEdit(HWND page) { SendDlgItemMessageA(page, docc::kGrid, kFormLeaveCellMessage, 0, 0); }

// A path put into the current row from outside the editor shows in the editor too, so that leaving
// the cell keeps it instead of the text typed before.
void ShowCurrentDocPathInEditor() {
    if (DocHeader(form_definition::current_column) != 1) return;
    if (HWND editor = static_cast<HWND>(DocHeader(form_definition::editor)))
        SetWindowTextA(editor, TrimmedText(DocRowPath(DocHeader(form_definition::current_row))).c_str());
}

int DocCellCallback(HWND, int32_t kind, int32_t row, char* text) {
    switch (kind) {
    case form_request::LeaveCell: return AcceptDocCell();
    case form_request::ClearRow: ClearDocRow(row); return 0;
    case form_request::VisibleTexts: {
        HGLOBAL block = static_cast<HGLOBAL>(DocHeader(form_definition::cell_texts));
        auto* texts = static_cast<char*>(GlobalLock(block));
        if (texts == nullptr) return 0;
        const size_t room = GlobalSize(block);
        const int32_t first = DocHeader(form_definition::first_visible_row);
        // The control reads one cell more than it has columns in each row.
        const size_t stride = static_cast<size_t>(kDocColumns + 1) * kFormCellTextBytes;
        for (int32_t r = 0; r < DocHeader(form_definition::visible_rows) && first + r < kDocRows; ++r) {
            for (int32_t c = 0; c < kDocColumns; ++c) {
                const size_t at = static_cast<size_t>(r) * stride + static_cast<size_t>(c) * kFormCellTextBytes;
                if (at + kFormCellTextBytes > room) break;
                bytes::store_text(reinterpret_cast<uint8_t*>(texts), at, kFormCellTextBytes, DocCellText(first + r, c));
            }
        }
        GlobalUnlock(block);
        return 0;
    }
    case form_request::CellText:
        if (text != nullptr)
            bytes::store_text(reinterpret_cast<uint8_t*>(text), 0, kFormCellTextBytes,
                              DocCellText(DocHeader(form_definition::current_row), DocHeader(form_definition::current_column)));
        return 0;
    default: return 0;
    }
}

// `flag` is the mode left (1 Add, 0 Update): the host's toggle inverts it and labels 402.
void ToggleDocMode(HWND page, int32_t flag) {
    Docs().addFlag = flag;
    LibraryHost().RequestToggleListAddModeKeepCaption(page, &Docs().addFlag, 0);
}

void FillAvailableRules(HWND page) {
    SendDlgItemMessageA(page, docc::kAvailable, LB_RESETCONTENT, 0, 0);
    LibraryHost().RequestLoadProcedureCombo(page, docc::kAvailable, 1);
}

void ClearDocPage(HWND page) {
    Docs().filled = 0;
    SendDlgItemMessageA(page, docc::kSelected, LB_RESETCONTENT, 0, 0);
    ClearDocRows();
    RepaintDocs();
    FillAvailableRules(page);
}

void ShowDocPage(HWND page) {
    auto& documents = ApplicationSheetDocuments();
    Docs().filled = 0;
    SetDlgItemTextA(page, docc::kName, ApplicationSheetName().c_str());
    ClearDocRows();
    std::stable_sort(documents.begin(), documents.end(), [](const auto& a, const auto& b) {
        return bytes::load_i32(a.data(), doc_rec::order) < bytes::load_i32(b.data(), doc_rec::order);
    });
    for (size_t i = 0; i < documents.size() && i < static_cast<size_t>(kDocRows); ++i) {
        uint8_t* row = DocRow(static_cast<int32_t>(i));
        bytes::store_i32(row, doc_row::key, bytes::load_i32(documents[i].data(), doc_rec::key));
        bytes::store_text(row, doc_row::path, kDocPathBytes, bytes::load_text(documents[i].data(), doc_rec::path, kDocPathBytes));
        bytes::store_i32(row, doc_row::order, bytes::load_i32(documents[i].data(), doc_rec::order));
    }
    SendDlgItemMessageA(page, docc::kSelected, LB_RESETCONTENT, 0, 0);
    for (const auto& link : ApplicationSheetRuleLinks()) {
        const int32_t rule = bytes::load_i32(link.data(), rule_rec::rule);
        char name[240] = {};
        LibraryHost().RequestGetRepoItemName(kDocRuleNameTable, rule, name, 0);
        const LRESULT at = SendDlgItemMessageA(page, docc::kSelected, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        if (at >= 0) SendDlgItemMessageA(page, docc::kSelected, LB_SETITEMDATA, static_cast<WPARAM>(at), rule);
        const LRESULT same = SendDlgItemMessageA(page, docc::kAvailable, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                 reinterpret_cast<LPARAM>(name));
        if (same >= 0) SendDlgItemMessageA(page, docc::kAvailable, LB_DELETESTRING, static_cast<WPARAM>(same), 0);
    }
    RepaintDocs();
}

int32_t RefuseDoc(int32_t message) {
    LibraryHost().RequestShowCatalogError(ApplicationSheetWindow(), message, 0);
    return 1;
}

int32_t CheckDocPage(HWND page) {
    if (SendDlgItemMessageA(page, docc::kGrid, kFormLeaveCellMessage, 0, 0) != 0) return 1;
    int32_t filled = 0;
    while (filled < kDocRows && !DocRowPath(filled).empty()) ++filled;
    for (int32_t r = filled + 1; r < kDocRows; ++r)
        if (!DocRowPath(r).empty()) return RefuseDoc(117);
    for (int32_t r = 0; r < filled; ++r)
        for (int32_t later = r + 1; later < filled; ++later)
            if (DocRowPath(r) == DocRowPath(later)) return RefuseDoc(60);
    Docs().filled = filled;
    auto& documents = ApplicationSheetDocuments();
    documents.clear();
    for (int32_t r = 0; r < filled; ++r) {
        std::vector<uint8_t> record(kDocRecordSize, 0);
        bytes::store_i32(record.data(), doc_rec::key, bytes::load_i32(DocRow(r), doc_row::key));
        bytes::store_text(record.data(), doc_rec::path, kDocPathBytes, DocRowPath(r));
        bytes::store_i32(record.data(), doc_rec::order, r + 1);
        record[doc_rec::kind] = kDocKind;
        documents.push_back(std::move(record));
    }
    auto& rules = ApplicationSheetRuleLinks();
    rules.clear();
    const LRESULT count = SendDlgItemMessageA(page, docc::kSelected, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        std::vector<uint8_t> link(kDocRuleSize, 0);
        bytes::store_i32(link.data(), rule_rec::rule,
                         static_cast<int32_t>(SendDlgItemMessageA(page, docc::kSelected, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
        rules.push_back(std::move(link));
    }
    return 0;
}

std::vector<std::vector<uint8_t>> DocRecordsOf(int32_t table, int32_t field, int32_t key, size_t size) {
    std::vector<std::vector<uint8_t>> out;
    const FoundHostRecords found = FindHostRecordsByKey(table, field, key);
    for (size_t i = 0; found.status == 0 && i < found.count() && found.recordSize >= size; ++i)
        out.emplace_back(found.record(i), found.record(i) + size);
    return out;
}

// The buffer position of the document with `key`, or -1.
int32_t DocumentPosition(int32_t key) {
    const auto& documents = ApplicationSheetDocuments();
    for (size_t i = 0; key != 0 && i < documents.size(); ++i)
        if (bytes::load_i32(documents[i].data(), doc_rec::key) == key) return static_cast<int32_t>(i);
    return -1;
}

// The rule links go through the sheets' one rule-link list routine, and back into the sheet's buffer
// with the keys they were stored under.
int32_t SaveApplicationRuleLinks(int32_t application) {
    RuleLinkList list;
    list.table = kDocRuleTable;
    list.ownerKey = application;
    list.links = ApplicationSheetRuleLinks();
    const int32_t status = SaveRuleLinks(list);
    if (status == 0) ApplicationSheetRuleLinks() = std::move(list.links);
    return status;
}

int32_t SaveDocumentsOf(int32_t application) {
    auto& documents = ApplicationSheetDocuments();
    for (const auto& stored : DocRecordsOf(kDocTable, 16, application, kDocRecordSize)) {
        if (stored[doc_rec::kind] != kDocKind || DocumentPosition(bytes::load_i32(stored.data(), doc_rec::key)) >= 0) continue;
        if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kDocWriteDelete, kDocTable, stored.data())) return status;
    }
    for (auto stored : DocRecordsOf(kDocTable, 16, application, kDocRecordSize)) {
        if (stored[doc_rec::kind] != kDocKind) continue;
        const int32_t at = DocumentPosition(bytes::load_i32(stored.data(), doc_rec::key));
        if (at < 0) continue;
        std::vector<uint8_t>& entry = documents[static_cast<size_t>(at)];
        bytes::store_text(stored.data(), doc_rec::path, kDocPathBytes, bytes::load_text(entry.data(), doc_rec::path, kDocPathBytes));
        bytes::store_i32(stored.data(), doc_rec::owner, application);
        bytes::store_i32(stored.data(), doc_rec::order, at + 1);
        stored[doc_rec::kind] = kDocKind;
        if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kDocWriteUpdate, kDocTable, stored.data())) return status;
        entry = stored;
    }
    int32_t next = 0;
    for (size_t i = 0; i < documents.size(); ++i) {
        uint8_t* entry = documents[i].data();
        if (bytes::load_i32(entry, doc_rec::key) != 0) continue;
        if (next == 0) next = LibraryHost().RequestNextRepoKey(kDocTable);
        bytes::store_i32(entry, doc_rec::key, next++);
        bytes::store_i32(entry, doc_rec::owner, application);
        bytes::store_i32(entry, doc_rec::order, static_cast<int32_t>(i + 1));
        entry[doc_rec::kind] = kDocKind;
        if (const int32_t status = LibraryHost().RequestWriteRepoRecord(kDocWriteAdd, kDocTable, entry)) return status;
    }
    return 0;
}

int32_t SaveApplicationDocuments() {
    const int32_t application = ApplicationSheetKey();
    if (application == 0) return 0;
    int32_t status = SaveDocumentsOf(application);
    if (status == 0) status = SaveApplicationRuleLinks(application);
    if (status != 0) {
        LibraryHost().RequestShowCatalogError(ApplicationSheetWindow(), 0, status);
        return 1;
    }
    return 0;
}

// Opens the current row's document through the host's opener of attached documents, which opens it
// with the desktop's program for it and never runs a program it names (it says so instead); a row
// without a path opens nothing. A path that leads to no file is said: a relative one is looked for
// where the opener takes it from, in the organisation's folder.
void RunCurrentDocument() {
    const std::string path = TrimmedText(DocRowPath(DocHeader(form_definition::current_row)));
    if (path.empty()) return;
    char folder[kDocPathBytes + 64] = {};
    LibraryHost().RequestGetOrgFolder(folder);
    if (GetFileAttributesA(PathInFolder(folder, path).c_str()) == INVALID_FILE_ATTRIBUTES) {
        RefuseDoc(kDocMissing);
        return;
    }
    LibraryHost().RequestOpenDocumentFile(ApplicationSheetWindow(), path.c_str());
}

void BindDocGrid(HWND page) {
    auto& d = Docs();
    if (d.header.bytes)
        LibraryHost().RequestInitFormControlLayout(GetDlgItem(page, docc::kGrid), d.header.bytes, d.rows.bytes, d.columns.bytes,
                                                   static_cast<int32_t>(kDocRowBytes));
}

INT_PTR OpenDocPage(HWND page) {
    auto& d = Docs();
    d.page = page;
    d.filled = 0;
    ToggleDocMode(page, 0);
    ClearDocRows();
    ClearDocPage(page);
    BindDocGrid(page);
    return TRUE;
}

void PaintDocPage(HWND page) {
    static const int32_t kDocFrames[] = {docc::kName, docc::kAvailable, docc::kSelected};
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    LibraryHost().RequestDrawDialogControlFrames(dc, page, kDocFrames, 0, static_cast<int32_t>(std::size(kDocFrames)) - 1, 0);
    EndPaint(page, &ps);
}

INT_PTR DocCommand(HWND page, int id) {
    const HWND sheet = ApplicationSheetWindow();
    switch (id) {
    case sheet_ctl::kNew: case sheet_ctl::kClose: case sheet_ctl::kApply: case sheet_ctl::kDelete: case sheet_ctl::kOk:
        SendMessageA(sheet, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    case docc::kInsertRow: case docc::kDeleteRow:
        if (HWND grid = static_cast<HWND>(LibraryHost().RequestGetHostValue(3)))
            SendMessageA(grid, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    case docc::kRun:
        EndDocCellEdit(page);
        RunCurrentDocument();
        return TRUE;
    case docc::kBrowse: {
        EndDocCellEdit(page);
        char path[kDocPathBytes + 2] = {};
        std::strcpy(path, "*.doc");
        if (LibraryHost().RequestBrowseAttachmentFile(sheet, path, 0) != 0 && path[0] != 0 && std::strcmp(path, "*.doc") != 0) {
            const int32_t r = DocHeader(form_definition::current_row);
            if (DocRowInRange(r)) bytes::store_text(DocRow(r), doc_row::path, kDocPathBytes, path);
            ShowCurrentDocPathInEditor();
            RepaintDocs();
        }
        return TRUE;
    }
    case docc::kAdd: MoveListSelection(page, docc::kAvailable, docc::kSelected, kDocRuleNameTable); return TRUE;
    case docc::kRemove: MoveListSelection(page, docc::kSelected, docc::kAvailable, kDocRuleNameTable); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

bool PrepareApplicationDocumentsGrid() {
    auto& d = Docs();
    FreeApplicationDocumentsGrid();
    if (!d.rows.allocate(static_cast<size_t>(kDocRows) * kDocRowBytes) || !d.header.allocate(form_definition::size) ||
        !d.columns.allocate(static_cast<size_t>(kDocColumns) * form_column::size)) {
        FreeApplicationDocumentsGrid();
        return false;
    }
    SetDocHeader(form_definition::column_count, kDocColumns);
    d.routineToken = MakeAddressToken(reinterpret_cast<const void*>(&DocCellCallback));
    bytes::store_u32(d.header.bytes, form_definition::cell_routine, d.routineToken);
    d.header.bytes[form_definition::has_header] = 1;
    const struct {
        const char* title;
        int32_t limit, weight;
    } columns[kDocColumns] = {{"#", 4, 4}, {"Document", 255, 256}};
    for (int32_t c = 0; c < kDocColumns; ++c) {
        uint8_t* column = DocColumn(c);
        bytes::store_text(column, form_column::caption, 36, columns[c].title);
        bytes::store_i32(column, form_column::text_limit, columns[c].limit);
        bytes::store_i32(column, form_column::relative_width, columns[c].weight);
    }
    DocColumn(0)[form_column::skipped] = 1;
    DocColumn(0)[form_column::read_only] = 1;
    DocColumn(1)[form_column::left_aligned] = 1;
    ClearDocRows();
    return true;
}

void FreeApplicationDocumentsGrid() {
    auto& d = Docs();
    if (d.header.bytes) {
        if (HGLOBAL texts = static_cast<HGLOBAL>(DocHeader(form_definition::cell_texts))) GlobalFree(texts);
    }
    d.columns.free();
    d.header.free();
    d.rows.free();
    if (d.routineToken) ReleaseAddressToken(d.routineToken);
    d.routineToken = 0;
    d.page = 0;
    d.filled = 0;
}

INT_PTR TabResDocDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* result = reinterpret_cast<int*>(lParam);
    switch (message) {
    case WM_INITDIALOG: return OpenDocPage(page);
    case WM_PAINT: PaintDocPage(page); return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(page, message, wParam);
    case WM_MENUCHAR:
        if (HandleListMnemonic(page, wParam)) return TRUE;
        return FALSE;
    case WM_COMMAND: return DocCommand(page, LOWORD(wParam));
    case spm::PageShown: ShowDocPage(page); return TRUE;
    case spm::PageSelect: ToggleDocMode(page, 1); return TRUE;
    case spm::PageRefresh: ClearDocPage(page); ToggleDocMode(page, 0); return TRUE;
    case spm::PageChanged: ShowSheetPageChange(page, wParam); return TRUE;
    case spm::PageValidate: *result = CheckDocPage(page); return TRUE;
    case spm::PageSave: *result = SaveApplicationDocuments(); return TRUE;
    case spm::PageClose: FreeApplicationDocumentsGrid(); *result = 0; return TRUE;
    default: return FALSE;
    }
}

#define DOC_BUTTON(id_, text_, x_, y_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_PUSHBUTTON, .x = x_, .y = y_, .cx = 50, .cy = 14}
void RegisterApplicationDocumentsTemplate() {
    static const DialogItem kItems[] = {
        {.id = IDC_STATIC, .kind = "Static", .caption = "Name", .x = 7, .y = 9, .cx = 40, .cy = 9},
        {.id = docc::kName, .kind = "Static", .caption = "", .x = 50, .y = 7, .cx = 267, .cy = 12},
        {.id = IDC_STATIC, .kind = "Static", .caption = "Documents", .x = 7, .y = 24, .cx = 60, .cy = 9},
        {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 0, .y = 0, .cx = 10, .cy = 12, .hidden = true},
        {.id = docc::kGrid, .kind = "FFormClass", .style = WS_TABSTOP, .x = 7, .y = 34, .cx = 250, .cy = 80},
        DOC_BUTTON(docc::kInsertRow, "&Insert row", 264, 34), DOC_BUTTON(docc::kDeleteRow, "De&lete row", 264, 51),
        DOC_BUTTON(docc::kBrowse, "Bro&wse", 264, 68), DOC_BUTTON(docc::kRun, "&Run", 264, 85),
        {.id = IDC_STATIC, .kind = "Static", .caption = "Available Business Rules", .x = 7, .y = 118, .cx = 120, .cy = 9},
        {.id = docc::kAvailable, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 7, .y = 128, .cx = 125, .cy = 62},
        DOC_BUTTON(docc::kAdd, " >>", 137, 140), DOC_BUTTON(docc::kRemove, " <<", 137, 160),
        {.id = IDC_STATIC, .kind = "Static", .caption = "Selected Business Rules", .x = 192, .y = 118, .cx = 120, .cy = 9},
        {.id = docc::kSelected, .kind = "ListBox", .style = LBS_SORT | LBS_NOTIFY | WS_VSCROLL, .x = 192, .y = 128, .cx = 125, .cy = 62},
        DOC_BUTTON(sheet_ctl::kOk, "&OK", 7, 196), DOC_BUTTON(sheet_ctl::kClose, "&Cancel", 60, 196),
        DOC_BUTTON(sheet_ctl::kNew, "&New", 113, 196), DOC_BUTTON(sheet_ctl::kApply, "Ne&xt", 166, 196),
        DOC_BUTTON(sheet_ctl::kDelete, "&Delete", 219, 196),
    };
    RegisterSheetPageTemplate("TABRESDOC", kItems, std::size(kItems));
}
#undef DOC_BUTTON
