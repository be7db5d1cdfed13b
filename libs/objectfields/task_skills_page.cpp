// The task sheet's Skills page: the task's required skills with their levels in the host's form
// control, edited in the sheet's skill buffer (the General page loads and stores it). Deleting a task
// deletes its skill records here.
//
// The grid shows the first 200 skills of the buffer; skills beyond those stay in the buffer as they
// are, so a save keeps them.
#include "libs/objectfields/task_sheet.h"

#include "libs/objectfields/code_lists_dialog.h"
#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/property_sheet.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/form_control_layout.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace spm = sheet_page_message;

namespace {

constexpr int32_t kTaskSkillRows = 200, kTaskSkillColumns = 2;
constexpr size_t kTaskSkillRowBytes = 12, kTaskSkillItemBytes = 40;
constexpr size_t kTaskSkillColumnItemList = 52, kTaskSkillColumnItemCount = 56;
constexpr int32_t kTaskSkillCodeTable = 6, kTaskSkillTableNumber = 72;
constexpr uint8_t kTaskSkillCodeKind = 10, kTaskSkillOwner = 2;
constexpr int32_t kTaskSkillLevelLimit = 1000, kTaskSkillBadLevel = 701, kTaskSkillFirstRowMessage = 159;

namespace task_skill_row {
constexpr size_t record = 0, skill = 4, level = 8;
}
namespace task_skill_ctl {
constexpr int kName = 1005, kListLabel = 85, kGrid = 9002, kGridFrame = 132, kInsertRow = 141, kDeleteRow = 142,
              kSkills = 610;
}

// A movable block kept locked while the sheet is open.
struct TaskSkillBlock {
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

struct TaskSkillsPageData {
    TaskSkillBlock rows, header, columns, items;
    uint32_t routineToken = 0, fillToken = 0, choiceToken = 0;
    int32_t itemCount = 0;
    int32_t rowCount = 0;
    int32_t editingMode = 0;
    int32_t addFlag = 0;
    HWND page = 0;
};
TaskSkillsPageData& TaskSkillsPage() {
    static TaskSkillsPageData data;
    return data;
}

uint8_t* TaskSkillRow(int32_t r) { return TaskSkillsPage().rows.bytes + static_cast<size_t>(r) * kTaskSkillRowBytes; }
int32_t TaskSkillHeader(size_t offset) {
    return TaskSkillsPage().header.bytes ? bytes::load_i32(TaskSkillsPage().header.bytes, offset) : 0;
}
void SetTaskSkillHeader(size_t offset, int32_t value) {
    if (TaskSkillsPage().header.bytes) bytes::store_i32(TaskSkillsPage().header.bytes, offset, value);
}
uint8_t* TaskSkillColumn(int32_t c) {
    return TaskSkillsPage().columns.bytes + static_cast<size_t>(c) * form_column::size;
}
HWND TaskSkillsMessageOwner(HWND grid) { return TaskSheetWindow() ? TaskSheetWindow() : GetParent(grid); }

std::string TaskSkillCellText(int32_t r, int32_t column) {
    if (r < 0 || r >= kTaskSkillRows || !TaskSkillsPage().rows.bytes) return "";
    const uint8_t* row = TaskSkillRow(r);
    if (column == 0) {
        char name[240] = {};
        const int32_t skill = bytes::load_i32(row, task_skill_row::skill);
        if (skill != 0) LibraryHost().RequestGetRepoItemName(kTaskSkillCodeTable, skill, name, 0);
        return name;
    }
    int32_t level = bytes::load_i32(row, task_skill_row::level);
    if (level == 0) return "";
    char text[128] = {};
    LibraryHost().RequestFormatTypedValue(1, &level, text, 0);
    return text;
}

// The typed level of the current cell: empty is 0; otherwise a whole number of at most 6 characters
// up to 1000.
int AcceptTaskSkillCell(HWND grid) {
    if (TaskSkillHeader(form_definition::current_column) != 1) return 0;
    const int32_t r = TaskSkillHeader(form_definition::current_row);
    if (r < 0 || r >= kTaskSkillRows) return 0;
    char typed[272] = {};
    GetWindowTextA(static_cast<HWND>(TaskSkillHeader(form_definition::editor)), typed, kFormCellTextBytes);
    if (typed[0] == 0) {
        bytes::store_i32(TaskSkillRow(r), task_skill_row::level, 0);
        return 0;
    }
    LibraryHost().RequestTrimName(typed, kFormCellTextBytes);
    const size_t length = std::strlen(typed);
    double value = 0;
    if (length >= 1 && length <= 6 && LibraryHost().RequestParseNumberField(typed, &value, 1) == 0 &&
        std::trunc(value) <= kTaskSkillLevelLimit) {
        bytes::store_i32(TaskSkillRow(r), task_skill_row::level, static_cast<int32_t>(std::trunc(value)));
        return 0;
    }
    LibraryHost().RequestShowCatalogError(TaskSkillsMessageOwner(grid), kTaskSkillBadLevel, 0);
    return kTaskSkillBadLevel;
}

int TaskSkillsCellCallback(HWND grid, int32_t kind, int32_t row, char* text) {
    switch (kind) {
    case form_request::LeaveCell: return AcceptTaskSkillCell(grid);
    case form_request::ClearRow:
        if (row >= 0 && row < kTaskSkillRows) std::memset(TaskSkillRow(row), 0, kTaskSkillRowBytes);
        return 0;
    case form_request::VisibleTexts: {
        HGLOBAL block = static_cast<HGLOBAL>(TaskSkillHeader(form_definition::cell_texts));
        auto* texts = static_cast<char*>(GlobalLock(block));
        if (texts == nullptr) return 0;
        const size_t room = GlobalSize(block);
        const int32_t first = TaskSkillHeader(form_definition::first_visible_row);
        // The control reads one cell more than it has columns in each row.
        const size_t stride = static_cast<size_t>(kTaskSkillColumns + 1) * kFormCellTextBytes;
        for (int32_t r = 0; r < TaskSkillHeader(form_definition::visible_rows) && first + r < kTaskSkillRows; ++r) {
            for (int32_t c = 0; c < kTaskSkillColumns; ++c) {
                const size_t at = static_cast<size_t>(r) * stride + static_cast<size_t>(c) * kFormCellTextBytes;
                if (at + kFormCellTextBytes > room) break;
                bytes::store_text(reinterpret_cast<uint8_t*>(texts), at, kFormCellTextBytes, TaskSkillCellText(first + r, c));
            }
        }
        GlobalUnlock(block);
        return 0;
    }
    case form_request::CellText:
        if (text != nullptr)
            bytes::store_text(reinterpret_cast<uint8_t*>(text), 0, kFormCellTextBytes,
                              TaskSkillCellText(TaskSkillHeader(form_definition::current_row),
                                                TaskSkillHeader(form_definition::current_column)));
        return 0;
    case form_request::MayDelete:
    case form_request::MayInsert:
        if (TaskSkillHeader(form_definition::current_row) != 0) return 0;
        LibraryHost().RequestShowCatalogError(TaskSkillsMessageOwner(grid), kTaskSkillFirstRowMessage, 0);
        return 1;
    default: return 0;
    }
}

void FillTaskSkillDropList() {
    auto& d = TaskSkillsPage();
    HWND list = static_cast<HWND>(TaskSkillHeader(form_definition::open_list));
    if (!list || !d.items.bytes) return;
    for (int32_t i = 0; i < d.itemCount; ++i) {
        const uint8_t* entry = d.items.bytes + static_cast<size_t>(i) * kTaskSkillItemBytes;
        const std::string name = bytes::load_text(entry, 4, kTaskSkillItemBytes - 4);
        const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        if (at >= 0) SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), bytes::load_i32(entry, 0));
    }
}

void ChooseTaskSkill(int32_t index) {
    HWND list = static_cast<HWND>(TaskSkillHeader(form_definition::open_list));
    const int32_t r = TaskSkillHeader(form_definition::current_row);
    if (!list || index < 0 || r < 0 || r >= kTaskSkillRows) return;
    const auto key = static_cast<int32_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    bytes::store_i32(TaskSkillRow(r), task_skill_row::skill, key & 0xFFFF);
}

// The skills offered in column 0: every skill (code kind 10) in name order.
void RebuildTaskSkillItems() {
    auto& d = TaskSkillsPage();
    if (!d.columns.bytes) return;
    int32_t count = 0;
    WalkHostTable(kTaskSkillCodeTable, 1, 41, [&](const uint8_t*) { ++count; });
    const size_t entries = static_cast<size_t>(std::max(count + 1, 2));
    d.items.free();
    d.itemCount = 0;
    if (d.items.allocate(entries * kTaskSkillItemBytes)) {
        WalkHostTable(kTaskSkillCodeTable, 1, 41, [&](const uint8_t* record) {
            if (static_cast<size_t>(d.itemCount) >= entries || record[0] != kTaskSkillCodeKind) return;
            uint8_t* entry = d.items.bytes + static_cast<size_t>(d.itemCount) * kTaskSkillItemBytes;
            bytes::store_i32(entry, 0, bytes::load_i32(record, 1));
            bytes::store_text(entry, 4, kTaskSkillItemBytes - 4, TrimmedText(bytes::load_text(record, 5, 36)));
            ++d.itemCount;
        });
    }
    bytes::store_u32(TaskSkillColumn(0), kTaskSkillColumnItemList, d.items.handle);
    bytes::store_i32(TaskSkillColumn(0), kTaskSkillColumnItemCount, d.itemCount);
}

void RefreshTaskSkillItems() {
    auto& d = TaskSkillsPage();
    if (!d.header.bytes) return;
    const int32_t row = TaskSkillHeader(form_definition::current_row);
    const int32_t column = TaskSkillHeader(form_definition::current_column);
    RebuildTaskSkillItems();
    LibraryHost().RequestInitFormControlLayout(GetDlgItem(d.page, task_skill_ctl::kGrid), d.header.bytes, d.rows.bytes,
                                               d.columns.bytes, 0);
    SetTaskSkillHeader(form_definition::current_row, row);
    SetTaskSkillHeader(form_definition::current_column, column);
}

void ClearTaskSkillRows() {
    auto& d = TaskSkillsPage();
    if (d.rows.bytes) std::memset(d.rows.bytes, 0, static_cast<size_t>(kTaskSkillRows) * kTaskSkillRowBytes);
    SetTaskSkillHeader(form_definition::first_visible_row, 0);
    SetTaskSkillHeader(form_definition::current_row, 0);
    SetTaskSkillHeader(form_definition::current_column, 0);
}

void RepaintTaskSkills() {
    auto& d = TaskSkillsPage();
    SetTaskSkillHeader(form_definition::row_count, d.rowCount);
    if (d.page) LibraryHost().RequestInvalidateControlArea(d.page, task_skill_ctl::kGrid);
}

void ShowTaskSkills(HWND page) {
    auto& d = TaskSkillsPage();
    SetDlgItemTextA(page, task_skill_ctl::kName, TaskSheetTaskName().c_str());
    ClearTaskSkillRows();
    d.rowCount = 0;
    if (!d.rows.bytes) return;
    for (const TaskSkillEntry& e : TaskSheetSkills()) {
        if (d.rowCount >= kTaskSkillRows) break;
        uint8_t* row = TaskSkillRow(d.rowCount++);
        bytes::store_i32(row, task_skill_row::record, bytes::load_i32(e.data(), task_skill_entry::key));
        bytes::store_i32(row, task_skill_row::skill, bytes::load_i32(e.data(), task_skill_entry::skill));
        bytes::store_i32(row, task_skill_row::level, bytes::load_i32(e.data(), task_skill_entry::level));
    }
    RepaintTaskSkills();
}

void ToggleTaskSkillsMode(HWND page, int32_t flag) {
    auto& d = TaskSkillsPage();
    d.addFlag = flag;
    LibraryHost().RequestToggleListAddModeKeepCaption(page, &d.addFlag, 0);
}

// The rows in use end at the first row without a skill. The buffer takes them by position, each
// entry keeping its stored record; the buffer's skills past the grid's rows stay behind them.
int32_t CheckTaskSkillRows(HWND page) {
    auto& d = TaskSkillsPage();
    if (!d.rows.bytes) return 0;
    if (SendDlgItemMessageA(page, task_skill_ctl::kGrid, kFormLeaveCellMessage, 0, 0) != 0) return 1;
    int32_t used = kTaskSkillRows;
    for (int32_t r = 0; r < kTaskSkillRows; ++r) {
        if (bytes::load_i32(TaskSkillRow(r), task_skill_row::skill) == 0) {
            used = r;
            break;
        }
    }
    int32_t message = 0;
    for (int32_t r = used + 1; r < kTaskSkillRows && message == 0; ++r) {
        if (bytes::load_i32(TaskSkillRow(r), task_skill_row::skill) != 0 || bytes::load_i32(TaskSkillRow(r), task_skill_row::level) != 0)
            message = 117;
    }
    for (int32_t r = 0; r < used && message == 0; ++r) {
        for (int32_t later = r + 1; later < used; ++later) {
            if (bytes::load_i32(TaskSkillRow(r), task_skill_row::skill) == bytes::load_i32(TaskSkillRow(later), task_skill_row::skill))
                message = 22;
        }
    }
    if (message != 0) {
        LibraryHost().RequestShowCatalogError(TaskSheetWindow(), message, 0);
        return 1;
    }
    std::vector<TaskSkillEntry>& buffer = TaskSheetSkills();
    std::vector<TaskSkillEntry> kept;
    for (int32_t r = 0; r < used; ++r) {
        TaskSkillEntry entry{};
        if (static_cast<size_t>(r) < buffer.size()) entry = buffer[static_cast<size_t>(r)];
        bytes::store_i32(entry.data(), task_skill_entry::skill, bytes::load_i32(TaskSkillRow(r), task_skill_row::skill));
        bytes::store_i32(entry.data(), task_skill_entry::level, bytes::load_i32(TaskSkillRow(r), task_skill_row::level));
        kept.push_back(entry);
    }
    if (buffer.size() > static_cast<size_t>(kTaskSkillRows))
        kept.insert(kept.end(), buffer.begin() + kTaskSkillRows, buffer.end());
    buffer = std::move(kept);
    d.rowCount = used;
    return 0;
}

}  // namespace

int32_t DeleteTaskSkillRecords() {
    FoundHostRecords stored = FindHostRecordsByKey(kTaskSkillTableNumber, 1, TaskSheetTaskKey());
    for (size_t i = 0; stored.status == 0 && i < stored.count(); ++i) {
        if (stored.record(i)[task_skill_entry::owner_kind] != kTaskSkillOwner) continue;
        if (const int32_t status = LibraryHost().RequestWriteRepoRecord(3, kTaskSkillTableNumber, stored.record(i))) {
            LibraryHost().RequestShowCatalogError(TaskSheetWindow(), 0, status);
            break;
        }
    }
    return 0;
}

namespace {

INT_PTR OpenTaskSkills(HWND page) {
    auto& d = TaskSkillsPage();
    d.page = page;
    d.editingMode = LibraryHost().RequestGetHostValue(4);
    for (int id : {task_skill_ctl::kGrid, task_skill_ctl::kListLabel, task_skill_ctl::kSkills, task_skill_ctl::kGridFrame,
                   task_skill_ctl::kInsertRow, task_skill_ctl::kDeleteRow})
        ShowWindow(GetDlgItem(page, id), SW_SHOW);
    d.rowCount = 0;
    RebuildTaskSkillItems();
    ToggleTaskSkillsMode(page, 0);
    if (d.header.bytes)
        LibraryHost().RequestInitFormControlLayout(GetDlgItem(page, task_skill_ctl::kGrid), d.header.bytes, d.rows.bytes,
                                                   d.columns.bytes, static_cast<int32_t>(kTaskSkillRowBytes));
    return TRUE;
}

void PaintTaskSkills(HWND page) {
    static const int32_t kTaskSkillFrames[] = {task_skill_ctl::kName};
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(page, &ps);
    LibraryHost().RequestDrawDialogControlFrames(dc, page, kTaskSkillFrames, 0, 0, 0);
    EndPaint(page, &ps);
}

INT_PTR TaskSkillsCommand(int id) {
    switch (id) {
    case sheet_ctl::kNew: case sheet_ctl::kClose: case sheet_ctl::kApply: case sheet_ctl::kDelete: case sheet_ctl::kOk:
        SendMessageA(TaskSheetWindow(), WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    case task_skill_ctl::kInsertRow:
    case task_skill_ctl::kDeleteRow:
        if (HWND grid = static_cast<HWND>(LibraryHost().RequestGetHostValue(3)))
            SendMessageA(grid, WM_COMMAND, static_cast<WPARAM>(id), 0);
        return TRUE;
    case task_skill_ctl::kSkills:
        RunCodeNewDialog(kTaskSkillCodeKind, TaskSheetWindow(), 0);
        RefreshTaskSkillItems();
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

bool PrepareTaskSkillsGrid() {
    auto& d = TaskSkillsPage();
    FreeTaskSkillsGrid();
    if (!d.rows.allocate(static_cast<size_t>(kTaskSkillRows) * kTaskSkillRowBytes) ||
        !d.header.allocate(form_definition::size) ||
        !d.columns.allocate(static_cast<size_t>(kTaskSkillColumns) * form_column::size)) {
        FreeTaskSkillsGrid();
        return false;
    }
    SetTaskSkillHeader(form_definition::column_count, kTaskSkillColumns);
    d.routineToken = MakeAddressToken(reinterpret_cast<const void*>(&TaskSkillsCellCallback));
    d.fillToken = MakeAddressToken(reinterpret_cast<const void*>(&FillTaskSkillDropList));
    d.choiceToken = MakeAddressToken(reinterpret_cast<const void*>(&ChooseTaskSkill));
    bytes::store_u32(d.header.bytes, form_definition::cell_routine, d.routineToken);
    d.header.bytes[form_definition::has_header] = 1;
    const struct {
        const char* title;
        int32_t limit, weight;
    } columns[kTaskSkillColumns] = {{"Skills", 36, 25}, {"Level", 10, 10}};
    for (int32_t c = 0; c < kTaskSkillColumns; ++c) {
        uint8_t* column = TaskSkillColumn(c);
        bytes::store_text(column, form_column::caption, 36, columns[c].title);
        bytes::store_i32(column, form_column::text_limit, columns[c].limit);
        bytes::store_i32(column, form_column::relative_width, columns[c].weight);
    }
    TaskSkillColumn(0)[form_column::read_only] = 1;
    TaskSkillColumn(0)[form_column::sorted_list] = 1;
    bytes::store_u32(TaskSkillColumn(0), form_column::fill_routine, d.fillToken);
    bytes::store_u32(TaskSkillColumn(0), form_column::choice_routine, d.choiceToken);
    RebuildTaskSkillItems();
    ClearTaskSkillRows();
    return true;
}

void FreeTaskSkillsGrid() {
    auto& d = TaskSkillsPage();
    d.items.free();
    if (d.header.bytes) {
        if (HGLOBAL texts = static_cast<HGLOBAL>(TaskSkillHeader(form_definition::cell_texts))) GlobalFree(texts);
    }
    d.columns.free();
    d.header.free();
    d.rows.free();
    for (uint32_t* token : {&d.routineToken, &d.fillToken, &d.choiceToken}) {
        if (*token) ReleaseAddressToken(*token);
        *token = 0;
    }
    d.itemCount = 0;
    d.rowCount = 0;
    d.page = 0;
}

INT_PTR TabTaskSkilDlgProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* result = reinterpret_cast<int*>(lParam);
    switch (message) {
    case WM_INITDIALOG: return OpenTaskSkills(page);
    case WM_PAINT: PaintTaskSkills(page); return TRUE;
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(page, message, wParam);
    case WM_COMMAND: return TaskSkillsCommand(LOWORD(wParam));
    case spm::PageShown: ShowTaskSkills(page); return TRUE;
    case spm::PageValidate: *result = CheckTaskSkillRows(page); return TRUE;
    case spm::PageSave: *result = 0; return TRUE;
    case spm::PageDelete: *result = DeleteTaskSkillRecords(); return TRUE;
    case spm::PageRefresh:
        SetDlgItemTextA(page, task_skill_ctl::kName, "");
        ClearTaskSkillRows();
        TaskSkillsPage().rowCount = 0;
        RepaintTaskSkills();
        ToggleTaskSkillsMode(page, 0);
        return TRUE;
    case spm::PageSelect: ToggleTaskSkillsMode(page, 1); return TRUE;
    case spm::PageChanged: {
        int32_t flag = static_cast<int32_t>(wParam);
        LibraryHost().RequestUpdateListDialogButtons(page, 1, &flag, 0);
        return TRUE;
    }
    case spm::PageClose: FreeTaskSkillsGrid(); return TRUE;
    default: return FALSE;
    }
}

#define TASK_SKILL_BUTTON(id_, text_, x_, y_) {.id = id_, .kind = "Button", .caption = text_, .style = BS_PUSHBUTTON, .x = x_, .y = y_, .cx = 50, .cy = 14}
void RegisterTaskSkillsTemplate() {
    static const DialogItem kTaskSkillItems[] = {
        {.id = IDC_STATIC, .kind = "Static", .caption = "Name", .x = 7, .y = 9, .cx = 40, .cy = 9},
        {.id = task_skill_ctl::kName, .kind = "Static", .caption = "", .x = 50, .y = 7, .cx = 267, .cy = 12},
        {.id = task_skill_ctl::kListLabel, .kind = "Static", .caption = "Skills Lis&t", .x = 7, .y = 26, .cx = 60, .cy = 9},
        {.id = 450, .kind = "Edit", .style = ES_AUTOHSCROLL, .x = 0, .y = 0, .cx = 10, .cy = 12, .hidden = true},
        {.id = task_skill_ctl::kGridFrame, .kind = "Static", .x = 6, .y = 36, .cx = 252, .cy = 142},
        {.id = task_skill_ctl::kGrid, .kind = "FFormClass", .style = WS_TABSTOP, .x = 7, .y = 37, .cx = 250, .cy = 140},
        TASK_SKILL_BUTTON(task_skill_ctl::kInsertRow, "&Insert row", 264, 37),
        TASK_SKILL_BUTTON(task_skill_ctl::kDeleteRow, "De&lete row", 264, 54),
        TASK_SKILL_BUTTON(task_skill_ctl::kSkills, "&Skills", 264, 71),
        TASK_SKILL_BUTTON(sheet_ctl::kOk, "&OK", 7, 196), TASK_SKILL_BUTTON(sheet_ctl::kClose, "&Cancel", 60, 196),
        TASK_SKILL_BUTTON(sheet_ctl::kNew, "&New", 113, 196), TASK_SKILL_BUTTON(sheet_ctl::kApply, "Ne&xt", 166, 196),
        TASK_SKILL_BUTTON(sheet_ctl::kDelete, "&Delete", 219, 196),
    };
    DialogTemplate page;
    page.style = WS_CHILD | DS_CONTROL;
    page.items = kTaskSkillItems;
    page.count = std::size(kTaskSkillItems);
    page.x = 3;
    page.y = 16;
    page.cx = 324;
    page.cy = 216;
    RegisterDialogTemplate(FieldsModule().instance, "TABTASKSKIL", page);
}
#undef TASK_SKILL_BUTTON
