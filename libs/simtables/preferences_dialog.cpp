// The preferences dialog PREFERBOX: per table the unit of its durations (applied to the tables at
// once) and which columns show; "OK" stores them in "pref32.val". It has no Cancel.
#include "libs/simtables/control_frames.h"
#include "libs/simtables/result_cells.h"
#include "libs/simtables/sim_table_toolbar.h"
#include "libs/simtables/sim_tables_state.h"
#include "libs/simtables/table_generation.h"
#include "libs/simtables/table_preferences.h"
#include "libs/simtables/value_units.h"

#include "shared/sheetgrid/sheet_grid.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <iterator>

namespace {

constexpr char kTemplate[] = "PREFERBOX";
constexpr int kBand = 2;
constexpr int kItems = 3;
constexpr int kUpperRule = 14;
constexpr int kLowerRule = 15;
constexpr int kShowHide = 13;
constexpr int kFirstTable = 80;  // 80 Job .. 83 Queues
constexpr int kUnits[] = {10, 20, 30, 40, 50};

// The table being edited, kept between openings.
int32_t& EditedTable() {
    static int32_t table = sim_table::jobs;
    return table;
}

int16_t& UnitOf(int32_t table) {
    SimTableSettings& p = TablePreferences();
    return table == sim_table::jobs ? p.jobsUnit : table == sim_table::resources ? p.resourcesUnit : p.tasksUnit;
}

int16_t* FlagsOf(int32_t table, size_t* count) {
    SimTableSettings& p = TablePreferences();
    switch (table) {
    case sim_table::jobs: *count = p.jobsShown.size(); return p.jobsShown.data();
    case sim_table::resources: *count = p.resourcesShown.size(); return p.resourcesShown.data();
    case sim_table::tasks: *count = p.tasksShown.size(); return p.tasksShown.data();
    default: *count = p.queuesShown.size(); return p.queuesShown.data();
    }
}

// The list of the table's columns, each flag taken from its grid.
void FillItems(HWND dialog, int selected) {
    HWND list = GetDlgItem(dialog, kItems);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    CSheetGrid* grid = GridOfTable(EditedTable());
    if (grid == nullptr) return;
    size_t count = 0;
    int16_t* flags = FlagsOf(EditedTable(), &count);
    for (int32_t c = 1; c <= grid->columns; ++c) {
        const int32_t value = grid->widths[static_cast<size_t>(c - 1)];
        if (static_cast<size_t>(c - 1) < count) flags[c - 1] = static_cast<int16_t>(value & 0xFFFF);
        const std::string item = grid->ColumnTitle(c) + "\t" + (value != 0 ? "(Shown)" : "(Hidden)");
        const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), c - 1);
    }
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void ShowEditedTable(HWND dialog) {
    CheckRadioButton(dialog, kFirstTable, kFirstTable + 3, kFirstTable + EditedTable() - 1);
    CheckRadioButton(dialog, 10, 50, UnitOf(EditedTable()));
    const int tab = 46 * (LOWORD(GetDialogBaseUnits()) / 4);
    SendMessageA(GetDlgItem(dialog, kItems), LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
    FillItems(dialog, 0);
}

void ToggleSelectedColumn(HWND dialog) {
    HWND list = GetDlgItem(dialog, kItems);
    const LRESULT selected = SendMessageA(list, LB_GETCURSEL, 0, 0);
    CSheetGrid* grid = GridOfTable(EditedTable());
    if (selected < 0 || grid == nullptr) return;
    const auto column = static_cast<size_t>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
    if (column >= grid->widths.size()) return;
    grid->widths[column] = grid->widths[column] != 0 ? 0 : 10;
    FillItems(dialog, static_cast<int>(selected));
    grid->RepaintAll(true);
}

void ChangeUnit(HWND dialog, int16_t unit) {
    const int32_t table = EditedTable();
    const int16_t old = UnitOf(table);
    if (table == sim_table::jobs) {
        CSheetGrid* jobs = GridOfTable(sim_table::jobs);
        if (jobs != nullptr && jobs->GetCellText(1, 1).compare(0, 7, "Average") == 0) {
            ConvertAverageRowUnit(old, unit);
            UnitOf(table) = unit;
        } else {
            UnitOf(table) = unit;
            RefreshJobTable(-1);
        }
    } else if (table == sim_table::resources) {
        ConvertResourceTimeUnit(old, unit);
        UnitOf(table) = unit;
    } else {
        ConvertTaskTableUnit(old, unit);
        ConvertQueueTableUnit(old, unit);
        UnitOf(table) = unit;
    }
    ShowEditedTable(dialog);
}

void PaintPreferences(HWND dialog) {
    static const int32_t kFramed[] = {10, 20, 30, 40, 50, 11, 12, 13, 14, 15, 16, 80, 81, 82, 83, 1, 0};
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(dialog, &paint);
    PaintControlFrames(dc, dialog, kFramed, 0, 17, 1, 4);
    EndPaint(dialog, &paint);
}

INT_PTR CALLBACK PreferBoxDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: ShowEditedTable(dialog); return TRUE;
    case WM_PAINT: PaintPreferences(dialog); return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (id >= kFirstTable && id <= kFirstTable + 3) {
            EditedTable() = id - kFirstTable + 1;
            ShowEditedTable(dialog);
        } else if (id == kShowHide || (id == kItems && code == LBN_DBLCLK)) {
            ToggleSelectedColumn(dialog);
        } else if (id == 10 || id == 20 || id == 30 || id == 40 || id == 50) {
            if (UnitOf(EditedTable()) != id) ChangeUnit(dialog, static_cast<int16_t>(id));
        } else if (id == IDOK) {
            SaveSimTablePreferences();
            if (SimTables().window) InvalidateRect(SimTables().window, nullptr, TRUE);
            EndDialog(dialog, 0);
        }
        return TRUE;  // Escape and the close box do nothing
    }
    case WM_CLOSE: return TRUE;
    default: return FALSE;
    }
}

void RegisterPreferBox(HINSTANCE instance) {
    static const DialogItem kControls[] = {
        {.id = 16, .kind = "Button", .caption = "Tables", .style = BS_GROUPBOX},
        {.id = 80, .kind = "Button", .caption = "Job", .style = BS_AUTORADIOBUTTON},
        {.id = 81, .kind = "Button", .caption = "Res.", .style = BS_AUTORADIOBUTTON},
        {.id = 82, .kind = "Button", .caption = "Act.", .style = BS_AUTORADIOBUTTON},
        {.id = 83, .kind = "Button", .caption = "Queues", .style = BS_AUTORADIOBUTTON},
        {.id = 12, .kind = "Button", .caption = "Time Unit", .style = BS_GROUPBOX},
        {.id = 10, .kind = "Button", .caption = "Week", .style = BS_AUTORADIOBUTTON},
        {.id = 20, .kind = "Button", .caption = "Day", .style = BS_AUTORADIOBUTTON},
        {.id = 30, .kind = "Button", .caption = "Hour", .style = BS_AUTORADIOBUTTON},
        {.id = 40, .kind = "Button", .caption = "Minute", .style = BS_AUTORADIOBUTTON},
        {.id = 50, .kind = "Button", .caption = "Second", .style = BS_AUTORADIOBUTTON},
        {.id = 0, .kind = nullptr},
        // Plain statics without text: raised rules that the painting frames (14 under the option
        // groups, 15 under the items) and a grey-filled band (2) above the buttons.
        {.id = kUpperRule, .kind = "Static", .caption = "", .cy = 2},
        {.id = 11, .kind = "Static", .caption = "Table Items"},
        {.id = kItems, .kind = "ListBox", .style = LBS_NOTIFY | LBS_USETABSTOPS | WS_VSCROLL, .cy = 90},
        {.id = kLowerRule, .kind = "Static", .caption = "", .cy = 2},
        {.id = kBand, .kind = "Static", .caption = "", .cy = 4},
        {.id = kShowHide, .kind = "Button", .caption = "Show/Hide", .style = BS_PUSHBUTTON},
        {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON},
    };
    DialogTemplate t;
    t.caption = "Simulation Table Preferences";
    t.cx = 220;
    t.items = kControls;
    t.count = std::size(kControls);
    RegisterDialogTemplate(instance, kTemplate, t);
}

}  // namespace

void ShowSimTablePreferences(HWND tablesWindow) {
    const HINSTANCE instance = static_cast<HINSTANCE>(GetWindowLongA(tablesWindow, GWL_HINSTANCE));
    RegisterPreferBox(instance);
    DialogBoxParamA(instance, kTemplate, tablesWindow, PreferBoxDlgProc, 0);
}
