// The "Show" and "Allow" dialogs of a form document: what the sheet shows (grid lines, headings,
// scroll bars, the number of rows and columns shown) and what the user may do with it.
#include "libs/documents/form_document.h"

#include "shared/grid/form_grid.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <cstdlib>
#include <string>

namespace {

// One row ties a dialog control to the getter and setter of a grid property. The tables below work
// in both directions, filling the controls when a dialog opens and writing the grid on OK, so a
// new option needs a row here and an item with the same id in the dialog's template.
struct SheetSwitch {
    int id;
    int32_t (*get)(HWND, int32_t*);
    int32_t (*set)(HWND, int32_t);
};

constexpr SheetSwitch kShowChecks[] = {
    {1009, GridGetShowFormulas, GridSetShowFormulas},
    {1001, GridGetShowGridlines, GridSetShowGridlines},
    {1002, GridGetShowRowHeading, GridSetShowRowHeading},
    {1003, GridGetShowColHeading, GridSetShowColHeading},
    {1004, GridGetShowZeroValues, GridSetShowZeroValues},
};
// The chosen list index is itself the grid's value: 0 Off, 1 On, 2 Automatic. These rows cannot
// move to a check table, because ApplyChecks writes nothing but 0 or 1.
constexpr SheetSwitch kShowLists[] = {
    {1007, GridGetVScrollBar, GridSetVScrollBar},
    {1008, GridGetHScrollBar, GridSetHScrollBar},
    {1000, GridGetShowSelections, GridSetShowSelections},
};
constexpr SheetSwitch kAllowChecks[] = {
    {1010, GridGetAllowResize, GridSetAllowResize},
    {1011, GridGetAllowFillRange, GridSetAllowFillRange},
    {1012, GridGetAllowMoveRange, GridSetAllowMoveRange},
    {1015, GridGetAllowFormulas, GridSetAllowFormulas},
    {1016, GridGetAllowInCellEditing, GridSetAllowInCellEditing},
    {1013, GridGetAllowSelections, GridSetAllowSelections},
    {1017, GridGetAllowArrows, GridSetAllowArrows},
    {1018, GridGetAllowTabs, GridSetAllowTabs},
    {1019, GridGetAllowDelete, GridSetAllowDelete},
    {1020, GridGetEnterMovesDown, GridSetEnterMovesDown},
};

// An auto check box flips its own tick when clicked, so the dialog procedures handle no clicks and
// read the state on OK.
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

// Registers both templates at the first call; later calls return at once. The item arrays are
// static, so the pointers put into the templates stay valid after the return.
void RegisterSheetDialogs() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    // The ids must match the switch tables and the numbers used in ShowDialogProc; items with id
    // -1 are labels and a frame that are not read back. The letters after & differ from item to
    // item: the lower Column label takes o because Column Heading already has C.
    static const DialogItem show[] = {
        {1009, "Button", "&Formulas", kCheck},
        {1001, "Button", "&Gridlines", kCheck},
        {1002, "Button", "&Row Heading", kCheck},
        {1003, "Button", "&Column Heading", kCheck},
        {1004, "Button", "&Zero Values", kCheck},
        {-1, "Static", "&Vertical Scroll Bar:"},
        {1007, "ComboBox", nullptr, kList},
        {-1, "Static", "&Horizontal Scroll Bar:"},
        {1008, "ComboBox", nullptr, kList},
        {-1, "Static", "&Selections:"},
        {1000, "ComboBox", nullptr, kList},
        {-1, "Button", "Maximum Displayed", BS_GROUPBOX},
        {-1, "Static", "C&olumn:"},
        {1005, "Edit", nullptr, ES_AUTOHSCROLL | WS_TABSTOP},
        {-1, "Static", "Ro&w:"},
        {1006, "Edit", nullptr, ES_AUTOHSCROLL | WS_TABSTOP},
        {0, nullptr},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP},
    };
    DialogTemplate showDialog;
    showDialog.caption = "Show";
    showDialog.cx = 190;
    showDialog.items = show;
    showDialog.count = std::size(show);
    RegisterDialogTemplate(0, "SHOW", showDialog);

    // The same id rule holds with kAllowChecks. Formulas takes o as its access key because Fill
    // Range has F.
    static const DialogItem allow[] = {
        {-1, "Button", "Mouse Actions", BS_GROUPBOX},
        {1010, "Button", "&Resize Rows/Cols", kCheck},
        {1011, "Button", "&Fill Range", kCheck},
        {1012, "Button", "&Move Range", kCheck},
        {-1, "Button", "Editing", BS_GROUPBOX},
        {1015, "Button", "F&ormulas", kCheck},
        {1016, "Button", "&In Cell Editing", kCheck},
        {1013, "Button", "&Selections", kCheck},
        {-1, "Button", "Keyboard Actions", BS_GROUPBOX},
        {1017, "Button", "Use &Arrows", kCheck},
        {1018, "Button", "Use &Tabs", kCheck},
        {1019, "Button", "Use &Delete", kCheck},
        {1020, "Button", "&Enter Moves Down", kCheck},
        {0, nullptr},
        {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP},
        {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP},
    };
    DialogTemplate allowDialog;
    allowDialog.caption = "Allow";
    allowDialog.cx = 189;
    allowDialog.items = allow;
    allowDialog.count = std::size(allow);
    RegisterDialogTemplate(0, "ALLOW", allowDialog);
}

void LoadChecks(HWND dialog, HWND grid, const SheetSwitch* switches, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Starting at 0 leaves the box clear if the getter writes nothing; any non-zero value
        // ticks it.
        int32_t value = 0;
        switches[i].get(grid, &value);
        CheckDlgButton(dialog, switches[i].id, value ? BST_CHECKED : BST_UNCHECKED);
    }
}

// Writes all switches of the table, changed or not, as exactly 1 or 0.
void ApplyChecks(HWND dialog, HWND grid, const SheetSwitch* switches, size_t count) {
    for (size_t i = 0; i < count; ++i)
        switches[i].set(grid, IsDlgButtonChecked(dialog, switches[i].id) == BST_CHECKED ? 1 : 0);
}

// The edit's text (at most 5 characters) as a decimal number.
int32_t EditNumber(HWND dialog, int id) {
    char text[6] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    // An empty or non-numeric text gives 0 and "12ab" gives 12, so the caller gets a number
    // whatever was typed.
    return static_cast<int32_t>(std::strtol(text, nullptr, 10));
}

INT_PTR CALLBACK ShowDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Still 0 when WM_INITDIALOG arrives, because that message is what stores the handle; the
    // initialising branch therefore works with lParam.
    const HWND grid = static_cast<HWND>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        const HWND target = static_cast<HWND>(lParam);
        SetWindowLongPtrA(dialog, DWLP_USER, static_cast<LONG_PTR>(lParam));
        LoadChecks(dialog, target, kShowChecks, std::size(kShowChecks));
        for (const SheetSwitch& list : kShowLists) {
            // The entries have to be added in this order and before the selection is set: a grid
            // value of 2 selects the third one, Automatic.
            for (const char* item : {"Off", "On", "Automatic"}) SendDlgItemMessageA(dialog, list.id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
            int32_t mode = 0;
            list.get(target, &mode);
            SendDlgItemMessageA(dialog, list.id, CB_SETCURSEL, static_cast<WPARAM>(mode), 0);
        }
        int32_t rows = 0, columns = 0;
        GridGetMaxCol(target, &columns);
        GridGetMaxRow(target, &rows);
        SetDlgItemInt(dialog, 1005, static_cast<UINT>(columns), TRUE);
        SetDlgItemInt(dialog, 1006, static_cast<UINT>(rows), TRUE);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            // Nothing is written to the grid before OK, so Cancel needs no undo.
            ApplyChecks(dialog, grid, kShowChecks, std::size(kShowChecks));
            for (const SheetSwitch& list : kShowLists) {
                const LRESULT chosen = SendDlgItemMessageA(dialog, list.id, CB_GETCURSEL, 0, 0);
                // CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected; the grid then
                // keeps its present mode.
                if (chosen >= 0) list.set(grid, static_cast<int32_t>(chosen));
            }
            GridSetMaxCol(grid, EditNumber(dialog, 1005));
            GridSetMaxRow(grid, EditNumber(dialog, 1006));
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

// Works like ShowDialogProc but has check boxes alone, so one table covers both loading and
// applying.
INT_PTR CALLBACK AllowDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND grid = static_cast<HWND>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, static_cast<LONG_PTR>(lParam));
        LoadChecks(dialog, static_cast<HWND>(lParam), kAllowChecks, std::size(kAllowChecks));
        return TRUE;
    case WM_COMMAND:
        // OK passes through both tests: it applies the boxes here, then closes below together with
        // Cancel.
        if (LOWORD(wParam) == IDOK) ApplyChecks(dialog, grid, kAllowChecks, std::size(kAllowChecks));
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

// Does nothing without a grid. The dialog is modal and its result is not needed, since the
// procedure has already changed the grid when OK was pressed; 0 is returned either way.
int32_t ShowSheetShowDialog(HWND document, HWND grid) {
    if (grid == 0) return 0;
    // Has to come before DialogBoxParamA, which finds the template by the name SHOW.
    RegisterSheetDialogs();
    DialogBoxParamA(0, "SHOW", document, ShowDialogProc, static_cast<LPARAM>(grid));
    return 0;
}

int32_t ShowSheetAllowDialog(HWND document, HWND grid) {
    if (grid == 0) return 0;
    RegisterSheetDialogs();
    // The grid handle travels as the init parameter and reaches AllowDialogProc as the lParam of
    // WM_INITDIALOG.
    DialogBoxParamA(0, "ALLOW", document, AllowDialogProc, static_cast<LPARAM>(grid));
    return 0;
}
