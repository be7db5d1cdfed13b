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
#include "libs/objectfields/skills_grid.h"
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

constexpr int32_t kTaskSkillTableNumber = 72;
constexpr uint8_t kTaskSkillCodeKind = 10, kTaskSkillOwner = 2;
constexpr int32_t kTaskSkillFirstRowMessage = 159;

namespace task_skill_ctl {
constexpr int kName = 1005, kListLabel = 85, kGrid = 9002, kGridFrame = 132, kInsertRow = 141, kDeleteRow = 142,
              kSkills = 610;
}

SkillsGrid TaskSkillsGrid() {
    SkillsGrid g;
    g.control = task_skill_ctl::kGrid;
    g.skillTitle = "Skills";
    g.rowChanges = SkillsGridRowChanges::NotOnFirstRow;
    g.firstRowMessage = kTaskSkillFirstRowMessage;
    g.sheet = TaskSheetWindow;
    return g;
}

struct TaskSkillsPageData {
    SkillsGrid grid = TaskSkillsGrid();
    int32_t rowCount = 0;
    int32_t editingMode = 0;
    int32_t addFlag = 0;
    HWND page = 0;
};
TaskSkillsPageData& TaskSkillsPage() {
    static TaskSkillsPageData data;
    return data;
}

uint8_t* TaskSkillRow(int32_t r) { return TaskSkillsPage().grid.row(r); }

int TaskSkillsCellCallback(HWND grid, int32_t kind, int32_t row, char* text) {
    return SkillsGridRequest(TaskSkillsPage().grid, grid, kind, row, text);
}
void FillTaskSkillDropList() { FillSkillsGridDropList(TaskSkillsPage().grid); }
void ChooseTaskSkill(int32_t index) { ChooseSkillsGridItem(TaskSkillsPage().grid, index); }
void RefreshTaskSkillItems() { RefreshSkillsGridItems(TaskSkillsPage().grid, TaskSkillsPage().page); }
void ClearTaskSkillRows() { ClearSkillsGridRows(TaskSkillsPage().grid); }

void RepaintTaskSkills() {
    auto& d = TaskSkillsPage();
    d.grid.set(form_definition::row_count, d.rowCount);
    if (d.page) LibraryHost().RequestInvalidateControlArea(d.page, task_skill_ctl::kGrid);
}

void ShowTaskSkills(HWND page) {
    auto& d = TaskSkillsPage();
    SetDlgItemTextA(page, task_skill_ctl::kName, TaskSheetTaskName().c_str());
    ClearTaskSkillRows();
    d.rowCount = 0;
    if (!d.grid.rows.bytes) return;
    for (const TaskSkillEntry& e : TaskSheetSkills()) {
        if (d.rowCount >= d.grid.capacity) break;
        StoreSkillsGridRow(d.grid, d.rowCount++, bytes::load_i32(e.data(), task_skill_entry::key),
                           bytes::load_i32(e.data(), task_skill_entry::skill), bytes::load_i32(e.data(), task_skill_entry::level));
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
    if (!d.grid.rows.bytes) return 0;
    if (SendDlgItemMessageA(page, task_skill_ctl::kGrid, kFormLeaveCellMessage, 0, 0) != 0) return 1;
    int32_t used = 0;
    int32_t message = UsedSkillsGridRows(d.grid, &used);
    if (message == 0 && SkillsGridRepeats(d.grid, used)) message = 22;
    if (message != 0) {
        LibraryHost().RequestShowCatalogError(TaskSheetWindow(), message, 0);
        return 1;
    }
    std::vector<TaskSkillEntry>& buffer = TaskSheetSkills();
    std::vector<TaskSkillEntry> kept;
    for (int32_t r = 0; r < used; ++r) {
        TaskSkillEntry entry{};
        if (static_cast<size_t>(r) < buffer.size()) entry = buffer[static_cast<size_t>(r)];
        bytes::store_i32(entry.data(), task_skill_entry::skill, bytes::load_i32(TaskSkillRow(r), skills_grid_row::skill));
        bytes::store_i32(entry.data(), task_skill_entry::level, bytes::load_i32(TaskSkillRow(r), skills_grid_row::level));
        kept.push_back(entry);
    }
    if (buffer.size() > static_cast<size_t>(d.grid.capacity))
        kept.insert(kept.end(), buffer.begin() + d.grid.capacity, buffer.end());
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
    RebuildSkillsGridItems(d.grid);
    ToggleTaskSkillsMode(page, 0);
    if (d.grid.header.bytes)
        LibraryHost().RequestInitFormControlLayout(GetDlgItem(page, task_skill_ctl::kGrid), d.grid.header.bytes,
                                                   d.grid.rows.bytes, d.grid.columns.bytes, static_cast<int32_t>(d.grid.rowBytes));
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
    if (!PrepareSkillsGrid(d.grid, TaskSkillsCellCallback, FillTaskSkillDropList, ChooseTaskSkill)) return false;
    ClearTaskSkillRows();
    return true;
}

void FreeTaskSkillsGrid() {
    auto& d = TaskSkillsPage();
    FreeSkillsGrid(d.grid);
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
    case spm::PageChanged: ShowSheetPageChange(page, wParam); return TRUE;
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
    RegisterSheetPageTemplate("TABTASKSKIL", kTaskSkillItems, std::size(kTaskSkillItems));
}
#undef TASK_SKILL_BUTTON
