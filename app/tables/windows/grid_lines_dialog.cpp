// "GRIDLINES": the line style and colour of the row and of the column grid lines of every table.
// A choice takes effect at once in the settings; Cancel puts back the four values found on opening,
// OK repaints the windows of the frame's MDI client with the new lines.
#include "app/tables/windows/grid_lines_dialog.h"

#include "app/base/dialog_painting.h"
#include "app/tables/view_services.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <iterator>

namespace {

constexpr char kGridLinesTemplate[] = "GRIDLINES";
constexpr int kEntryList = 101, kStyleCombo = 102, kColourCombo = 103;
constexpr UINT kItemHeight = 20;

// The copy is file-wide because the dialog procedure gets no state of its own. It is valid from
// WM_INITDIALOG until the modal dialog ends, and the next opening overwrites it.
struct GridLinesDialogState {
    TableGridLines saved;
};
GridLinesDialogState g_gridLines;

// Both combos are owner-drawn without CBS_HASSTRINGS, so their items hold plain numbers and the
// parent dialog has to draw them. Their cy covers the dropped-down list as well as the closed box.
const DialogItem kGridLinesItems[] = {
    {.id = kEntryList, .kind = "ListBox", .style = LBS_NOTIFY | WS_BORDER, .cx = 90, .cy = 30},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Line Style"},
    {.id = kStyleCombo, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL, .cx = 90, .cy = 120},
    {.id = IDC_STATIC, .kind = "Static", .caption = "Line Colour"},
    {.id = kColourCombo, .kind = "ComboBox", .style = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL, .cx = 90, .cy = 160},
    {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON},
};

// The static flag limits registration to the first opening; later openings reuse the template
// under the same name.
void RegisterGridLinesTemplate() {
    static bool registered = false;
    if (registered) return;
    DialogTemplate dialog;
    dialog.caption = "Table Grid Options";
    dialog.items = kGridLinesItems;
    dialog.count = std::size(kGridLinesItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), kGridLinesTemplate, dialog);
    registered = true;
}

// The list index is 0 for rows and 1 for columns. LB_ERR (-1), when nothing is selected, counts as
// rows.
bool RowsChosen(HWND dialog) { return SendDlgItemMessageA(dialog, kEntryList, LB_GETCURSEL, 0, 0) != 1; }

// The stored settings are themselves combo indexes, so they select items without conversion.
// CB_SETCURSEL sends no CBN_SELCHANGE, so showing an entry never runs back into StoreChoice.
void ShowChosenEntry(HWND dialog) {
    const TableGridLines& g = TableGridLineSettings();
    const bool rows = RowsChosen(dialog);
    SendDlgItemMessageA(dialog, kStyleCombo, CB_SETCURSEL, static_cast<WPARAM>(rows ? g.rowStyle : g.columnStyle), 0);
    SendDlgItemMessageA(dialog, kColourCombo, CB_SETCURSEL, static_cast<WPARAM>(rows ? g.rowColour : g.columnColour), 0);
}

// The combo and the list entry together pick one of four fields: item 3 of the colour combo with
// "Table Columns" selected sets columnColour to 3.
void StoreChoice(HWND dialog, int combo) {
    const LRESULT chosen = SendDlgItemMessageA(dialog, combo, CB_GETCURSEL, 0, 0);
    // CB_ERR is negative; storing it would leave -1 as a style or colour index.
    if (chosen < 0) return;
    TableGridLines& g = TableGridLineSettings();
    const bool rows = RowsChosen(dialog);
    int32_t& value = combo == kStyleCombo ? (rows ? g.rowStyle : g.columnStyle) : (rows ? g.rowColour : g.columnColour);
    value = static_cast<int32_t>(chosen);
}

void InitGridLinesDialog(HWND dialog) {
    g_gridLines.saved = TableGridLineSettings();
    // The order matters, as RowsChosen tells the two entries apart by index alone.
    for (const char* entry : {"Table Rows", "Table Columns"})
        SendDlgItemMessageA(dialog, kEntryList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    // Without CBS_HASSTRINGS the lParam is kept as item data and not read as a text pointer.
    for (int32_t i = 0; i < kTableLineStyleCount; ++i)
        SendDlgItemMessageA(dialog, kStyleCombo, CB_ADDSTRING, 0, static_cast<LPARAM>(i));
    for (int32_t i = 0; i < kTableColourCount; ++i)
        SendDlgItemMessageA(dialog, kColourCombo, CB_ADDSTRING, 0, static_cast<LPARAM>(i));
    // Selecting by message raises no LBN_SELCHANGE, so the combos are filled in by the direct call
    // that follows.
    SendDlgItemMessageA(dialog, kEntryList, LB_SETCURSEL, 0, 0);
    ShowChosenEntry(dialog);
}

// A style item is its line on white, a colour item is filled with the colour; the selected item is
// framed black, the focused one grey.
void DrawGridLinesItem(const DRAWITEMSTRUCT& item) {
    // An item ID of -1 means the combo has no item to draw, as when nothing is selected.
    if (item.itemID == static_cast<UINT>(-1)) return;
    RECT r = item.rcItem;
    const auto index = static_cast<int32_t>(item.itemID);
    if (item.CtlID == kStyleCombo) {
        FillRect(item.hDC, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // The sample line runs through the middle, 4 pixels in from each side: an item from 0 to
        // 20 gets it at y = 10.
        const int y = (r.top + r.bottom) / 2;
        constexpr int32_t kBlack = 1;
        DrawTableGridLine(item.hDC, r.left + 4, y, r.right - 4, y, index, kBlack);
    } else {
        HBRUSH fill = CreateSolidBrush(TableColour(index));
        FillRect(item.hDC, &r, fill);
        DeleteObject(fill);
    }
    // The frame comes last so that the fill can't cover it. An item both selected and focused gets
    // the black one.
    if (item.itemState & (ODS_SELECTED | ODS_FOCUS)) {
        HBRUSH frame = CreateSolidBrush((item.itemState & ODS_SELECTED) ? RGB(0, 0, 0) : RGB(128, 128, 128));
        FrameRect(item.hDC, &r, frame);
        DeleteObject(frame);
    }
}

// RDW_ALLCHILDREN reaches the tables nested inside the MDI children. The call only invalidates;
// painting follows with their next WM_PAINT.
void RepaintTables() {
    if (HWND client = ViewMdiClient()) RedrawWindow(client, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

INT_PTR CALLBACK GridLinesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        InitGridLinesDialog(dialog);
        return TRUE;
    // For fixed owner-drawn combos this arrives before WM_INITDIALOG, so it must not rely on
    // anything set up there.
    case WM_MEASUREITEM:
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = kItemHeight;
        return TRUE;
    case WM_DRAWITEM:
        DrawGridLinesItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(dialog, &paint);
        static const int32_t kFramed[] = {kEntryList, kStyleCombo, kColourCombo};
        DrawDialogControlFrames(dc, dialog, kFramed, 0, static_cast<int32_t>(std::size(kFramed)) - 1, 1);
        EndPaint(dialog, &paint);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kEntryList:
            if (HIWORD(wParam) == LBN_SELCHANGE) ShowChosenEntry(dialog);
            return TRUE;
        case kStyleCombo:
        case kColourCombo:
            if (HIWORD(wParam) == CBN_SELCHANGE) StoreChoice(dialog, LOWORD(wParam));
            return TRUE;
        case IDOK:
            // The pens are rebuilt before the repaint, so that the tables redraw with the new
            // choice.
            RecreateTableGridPens();
            RepaintTables();
            EndDialog(dialog, IDOK);
            return TRUE;
        // Escape and the close box arrive here too, as IDCANCEL.
        case IDCANCEL:
            TableGridLineSettings() = g_gridLines.saved;
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

// Blocks until the dialog closes and returns IDOK or IDCANCEL, or -1 if it could not be created.
int32_t ShowGridLinesDialog(HWND owner) {
    RegisterGridLinesTemplate();
    return static_cast<int32_t>(DialogBoxParamA(GetModuleHandle(nullptr), kGridLinesTemplate, owner, GridLinesDlgProc, 0));
}
