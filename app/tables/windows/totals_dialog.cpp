// "TOTALDLG" ("Print Special"): the columns of the active table to group by (sorted ones only) and
// to total, with the print options, for one print or preview; nothing of it is stored.
#include "app/tables/windows/table_windows.h"

#include "app/base/dialog_painting.h"
#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/objectpages/task/page_grid.h"
#include "app/printing/page_settings.h"
#include "app/printing/table_printing.h"
#include "app/tables/table_query.h"
#include "app/tables/totals_print.h"
#include "app/tables/view_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <iterator>
#include <string>
#include <vector>

namespace {

// These ids are used twice: they name the controls in the template and, for kPrint and kPreview,
// become the result of the modal dialog that ShowTotalsDialog compares afterwards.
constexpr int kAggregateGrid = 9001;
constexpr int kDataGrid = 9003;
constexpr int kGrandTotal = 90;
constexpr int kRepeatFields = 91;
constexpr int kTitleForTotals = 92;
constexpr int kPrint = 93;
constexpr int kPreview = 94;
constexpr int kFromPage = 95;
constexpr int kToPage = 96;

// Everything one run of the dialog works on. It lives on the stack of ShowTotalsDialog, so the
// choices and the finished block are still there after the window has closed.
struct TotalsDialogState {
    std::vector<TotalsChoice> aggregates, data;
    // Each slot, here and in dataRows, holds the column key of the chosen entry, or -1 while the
    // row is empty.
    int32_t aggregateRows[totals_block::kRows];
    int32_t dataRows[totals_block::kRows];
    PageGrid aggregateGrid, dataGrid;
    uint8_t block[totals_block::kBytes] = {};
};
// The grid callbacks receive only a row, a column and a value, so they reach the dialog's data
// through this pointer. It is set just for the duration of the modal call, which also means one
// such dialog at a time.
TotalsDialogState* g_totals = nullptr;

const DialogItem kTotalsItems[] = {
    {.id = 450, .kind = "Edit", .x = 7, .y = 200, .cx = 40, .cy = 12, .hidden = true},
    {.id = 1401, .kind = "Static", .caption = "Aggregated on", .x = 7, .y = 7, .cx = 120, .cy = 8},
    {.id = kAggregateGrid, .kind = "FormClass", .style = WS_TABSTOP, .x = 7, .y = 18, .cx = 130, .cy = 100},
    {.id = 1402, .kind = "Static", .caption = "Data", .x = 145, .y = 7, .cx = 120, .cy = 8},
    {.id = kDataGrid, .kind = "FormClass", .style = WS_TABSTOP, .x = 145, .y = 18, .cx = 130, .cy = 100},
    {.id = kGrandTotal, .kind = "Button", .caption = "Grand total", .style = BS_AUTOCHECKBOX, .x = 7, .y = 124, .cx = 80, .cy = 10},
    {.id = kRepeatFields, .kind = "Button", .caption = "Repeat fields", .style = BS_AUTOCHECKBOX, .x = 7, .y = 136, .cx = 80, .cy = 10},
    {.id = kTitleForTotals, .kind = "Button", .caption = "Title for totals", .style = BS_AUTOCHECKBOX, .x = 7, .y = 148, .cx = 80, .cy = 10},
    {.id = 1403, .kind = "Static", .caption = "From", .x = 145, .y = 126, .cx = 24, .cy = 8},
    {.id = kFromPage, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = 172, .y = 124, .cx = 24, .cy = 12},
    {.id = 1404, .kind = "Static", .caption = "To", .x = 205, .y = 126, .cx = 16, .cy = 8},
    {.id = kToPage, .kind = "Edit", .style = ES_AUTOHSCROLL | WS_TABSTOP, .x = 224, .y = 124, .cx = 24, .cy = 12},
    {.id = 141, .kind = "Button", .caption = "&Insert Row", .x = 7, .y = 166, .cx = 60, .cy = 14},
    {.id = 142, .kind = "Button", .caption = "&Delete Row", .x = 71, .y = 166, .cx = 60, .cy = 14},
    {.id = kPrint, .kind = "Button", .caption = "&Print", .style = BS_DEFPUSHBUTTON, .x = 145, .y = 166, .cx = 40, .cy = 14},
    {.id = kPreview, .kind = "Button", .caption = "&Preview", .x = 189, .y = 166, .cx = 40, .cy = 14},
    {.id = IDCANCEL, .kind = "Button", .caption = "&Cancel", .x = 233, .y = 166, .cx = 42, .cy = 14},
};

// The static flag makes the registration happen once; later openings reuse the template registered
// by the first.
void RegisterTotalsTemplate() {
    static bool registered = false;
    if (registered) return;
    DialogTemplate dialog;
    dialog.caption = "Print Special";
    dialog.items = kTotalsItems;
    dialog.count = std::size(kTotalsItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), "TOTALDLG", dialog);
    registered = true;
}

// Looks the column key up in order and gives the first match. A key that matches no choice gives
// an empty string, which is how a row holding -1 shows as blank.
std::string TitleOf(const std::vector<TotalsChoice>& choices, int32_t column) {
    for (const TotalsChoice& c : choices)
        if (c.column == column) return c.title;
    return {};
}

// The second argument is the grid column, ignored because these grids have just one. The range
// check keeps a row outside the fixed array from being read.
std::string AggregateText(int32_t row, int32_t) {
    return row >= 0 && row < totals_block::kRows ? TitleOf(g_totals->aggregates, g_totals->aggregateRows[row]) : std::string();
}
std::string DataText(int32_t row, int32_t) {
    return row >= 0 && row < totals_block::kRows ? TitleOf(g_totals->data, g_totals->dataRows[row]) : std::string();
}
// Runs when the user leaves a cell: the typed text is checked against this grid's own choices for
// the slot of that row. A row out of range answers 0 without committing anything.
int32_t LeaveAggregate(int32_t row, int32_t, const std::string& typed) {
    if (row < 0 || row >= totals_block::kRows) return 0;
    return CommitTotalsCell(g_totals->aggregates, typed, 153, g_totals->aggregateRows[row]);
}
int32_t LeaveData(int32_t row, int32_t, const std::string& typed) {
    if (row < 0 || row >= totals_block::kRows) return 0;
    return CommitTotalsCell(g_totals->data, typed, 154, g_totals->dataRows[row]);
}
void ClearAggregate(int32_t row) {
    if (row >= 0 && row < totals_block::kRows) g_totals->aggregateRows[row] = -1;
}
void ClearData(int32_t row) {
    if (row >= 0 && row < totals_block::kRows) g_totals->dataRows[row] = -1;
}
// The key is the one SetUpTotalsGrid gave with the list entry, so a picked entry goes into the
// slot without comparing titles.
void PickAggregate(int32_t row, int32_t, int32_t key) {
    if (row >= 0 && row < totals_block::kRows) g_totals->aggregateRows[row] = key;
}
void PickData(int32_t row, int32_t, int32_t key) {
    if (row >= 0 && row < totals_block::kRows) g_totals->dataRows[row] = key;
}

// Prepares one of the two grids, which differ only in their callbacks, control id and list. The
// callbacks index the global state arrays, so the flag must agree with the choices passed in.
void SetUpTotalsGrid(HWND dialog, PageGrid& g, int control, const std::vector<TotalsChoice>& choices, bool aggregate) {
    g.control = control;
    g.rowCount = totals_block::kRows;
    g.text = aggregate ? AggregateText : DataText;
    g.leave = aggregate ? LeaveAggregate : LeaveData;
    g.clear = aggregate ? ClearAggregate : ClearData;
    g.pick = aggregate ? PickAggregate : PickData;
    g.hasHeader = false;
    std::vector<PageGridEntry> entries;
    // The column number travels as the entry's key and comes back through the pick callback.
    for (const TotalsChoice& c : choices) entries.push_back({c.column, c.title});
    SetPageGridList(g, 0, entries);
    const PageGridColumn column{.caption = "", .limit = 31, .weight = 10};
    DefinePageGridColumns(g, &column, 1);
    // Binding comes last, when the callbacks, the list and the column definition are all in place
    // for the grid to use.
    BindPageGrid(g, dialog, false);
}

// Gathers the dialog into the print block and tells whether the dialog may close. Both grids must
// finish their edit first, because a cell still being typed has not yet reached the row arrays
// that BuildTotalsBlock reads.
bool ValidateTotals(HWND dialog) {
    if (!EndPageGridEdit(g_totals->aggregateGrid) || !EndPageGridEdit(g_totals->dataGrid)) return false;
    TotalsOptions options;
    options.titleForTotals = IsDlgButtonChecked(dialog, kTitleForTotals) == BST_CHECKED;
    options.grandTotal = IsDlgButtonChecked(dialog, kGrandTotal) == BST_CHECKED;
    options.repeatFields = IsDlgButtonChecked(dialog, kRepeatFields) == BST_CHECKED;
    char page[16] = {};
    GetDlgItemTextA(dialog, kFromPage, page, sizeof page);
    options.firstPage = page;
    GetDlgItemTextA(dialog, kToPage, page, sizeof page);
    options.lastPage = page;
    // A nonzero result is the number of a catalogue message. It is shown over the dialog, which
    // then stays open with the entries kept for correction.
    const int32_t r = BuildTotalsBlock(g_totals->aggregateRows, g_totals->dataRows, options, g_totals->aggregates, g_totals->block);
    if (r != 0) {
        ShowCatalogError(dialog, r, 0);
        return false;
    }
    return true;
}

INT_PTR CALLBACK TotalsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        SetUpTotalsGrid(dialog, g_totals->aggregateGrid, kAggregateGrid, g_totals->aggregates, true);
        SetUpTotalsGrid(dialog, g_totals->dataGrid, kDataGrid, g_totals->data, false);
        // With no column that can be totalled, a grand total or a title for totals has nothing to
        // apply to, so both boxes are greyed. Repeat fields stays available.
        const BOOL haveData = g_totals->data.empty() ? FALSE : TRUE;
        EnableWindow(GetDlgItem(dialog, kGrandTotal), haveData);
        EnableWindow(GetDlgItem(dialog, kTitleForTotals), haveData);
        EnableWindow(GetDlgItem(dialog, 141), FALSE);
        EnableWindow(GetDlgItem(dialog, 142), FALSE);
        // Four characters match the width of the page fields in the block, such as the "1000"
        // stored there for a preview.
        SendDlgItemMessageA(dialog, kFromPage, EM_LIMITTEXT, 4, 0);
        SendDlgItemMessageA(dialog, kToPage, EM_LIMITTEXT, 4, 0);
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dialog, &ps);
        static const int32_t ids[] = {kFromPage, kToPage};
        DrawDialogControlFrames(dc, dialog, ids, 0, 1, 1);
        EndPaint(dialog, &ps);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: case kPrint: case kPreview:
            // The id of the pressed button becomes the dialog's result, which is how the caller
            // tells printing from previewing.
            if (ValidateTotals(dialog)) EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case 141: case 142: ForwardToPageGrid(dialog, g_totals->dataGrid, LOWORD(wParam)); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

void ShowTotalsDialog() {
    HWND frame = ActiveViewFrame();
    // Only a frame showing a table alone qualifies; one that also has a chart is of kind 'B' and
    // the command does nothing there.
    if (!frame || ViewFrameKind(frame) != 'T') return;
    const TableQuery* query = ViewFrameQuery(frame);
    if (!query || query->rowCount == 0) {
        ShowCatalogError(frame, 121, 0);
        return;
    }
    HWND pane = ViewFramePane(frame);
    std::vector<TotalsColumn> columns;
    // The columns are read from the pane rather than the query, so the dialog offers what is on
    // screen, in that order.
    for (int32_t i = 0; i < TablePaneColumnCount(pane); ++i) {
        TotalsColumn c;
        TablePaneColumnInfo(pane, i, &c.code, &c.kind, &c.title);
        columns.push_back(c);
    }
    std::vector<std::string> sortKeys;
    if (const auto* keys = query->sortKeys ? static_cast<const uint8_t*>(GlobalLock(query->sortKeys)) : nullptr) {
        // The block is an array of fixed-size records: key k starts at k times kQuerySortKeyBytes,
        // and its first four bytes are the column code as text.
        for (int32_t k = 0; k < query->sortKeyCount; ++k) sortKeys.push_back(bytes::load_text(keys, static_cast<size_t>(k) * kQuerySortKeyBytes, 4));
        GlobalUnlock(query->sortKeys);
    }
    TotalsDialogState state;
    state.aggregates = TotalsAggregateChoices(columns, sortKeys);
    state.data = TotalsDataChoices(columns);
    // The rows must be marked empty before the dialog opens, since the grids ask for their text
    // from these arrays.
    for (int32_t i = 0; i < totals_block::kRows; ++i) state.aggregateRows[i] = state.dataRows[i] = -1;
    RegisterTotalsTemplate();
    EnsurePageGridClass();
    // Must be set before the dialog is created, because WM_INITDIALOG already reads the choices
    // through it.
    g_totals = &state;
    const INT_PTR result = DialogBoxParam(GetModuleHandle(nullptr), "TOTALDLG", frame, TotalsDlgProc, 0);
    ReleasePageGrid(state.aggregateGrid);
    ReleasePageGrid(state.dataGrid);
    g_totals = nullptr;
    if (result == kPrint) {
        // The print mode is shared with other printing, so the former value is kept and put back
        // once the table is printed. The page setup and metrics are worked out after the switch.
        const int32_t previous = SetPrintMode(3);
        ApplyWindowPageSetup();
        SetupPrintMetrics(0);
        PrintTableWindow(MainFrameWindow(), state.block);
        SetPrintMode(previous);
    } else if (result == kPreview) {
        // A preview replaces the page range typed in the dialog: the first page is blank and the
        // last is 1000. The other options in the block stay as chosen.
        bytes::store_text(state.block, totals_block::kFirstPage, 4, "");
        bytes::store_text(state.block, totals_block::kLastPage, 4, "1000");
        OpenPrintPreview(state.block);
    }
}
