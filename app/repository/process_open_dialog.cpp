// PATOPEN: the processes of one kind, several of which may be chosen to open at once.
#include "app/base/message_boxes.h"
#include "app/repository/process_list_dialogs.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <iterator>

namespace plc = process_list_control;

namespace {

// Runs a modal list of processes and hands the chosen ids back to the caller. RunOpenProcessDialog
// registers the template, empties the shared selection in ProcessListDialog() and blocks in
// DialogBoxParam. Meanwhile PatOpenDlgProc passes filling, painting and kind changes on to the
// shared process list functions. OK or a double click stores the ids in that shared selection,
// from which they are copied out once the dialog has ended.
const DialogItem kPatOpenItems[] = {
    {.id = plc::ListLabel, .kind = "Static"},
    {.id = plc::List, .kind = "ListBox", .style = LBS_EXTENDEDSEL | WS_VSCROLL | WS_HSCROLL, .cx = 240, .cy = 110},
    {.id = plc::Process, .kind = "Button", .style = BS_AUTORADIOBUTTON},
    {.id = plc::GeneratedCase, .kind = "Button", .style = BS_AUTORADIOBUTTON},
    {.id = plc::LineOfVisibility, .kind = "Button", .style = BS_AUTORADIOBUTTON},
    {.id = plc::LineOfVisibilityProcess, .kind = "Button", .caption = "Line of Visibility Process (LP)",
     .style = BS_AUTORADIOBUTTON},
    {.id = plc::DialogProcesses, .kind = "Button", .caption = "Dialog Process", .style = BS_AUTOCHECKBOX},
    {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON},
};

void RegisterPatOpenTemplate() {
    DialogTemplate dialog;
    dialog.caption = "Open Process";
    dialog.items = kPatOpenItems;
    dialog.count = std::size(kPatOpenItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), kOpenProcessTemplate, dialog);
}

// The ids of the selected lines (the item data holds each whole id).
std::vector<int32_t> SelectedIds(HWND dialog) {
    std::vector<int32_t> ids;
    // The count is LB_ERR (-1) on a single-selection list box, so this relies on LBS_EXTENDEDSEL;
    // the test below covers that and an empty selection.
    const LRESULT count = SendDlgItemMessage(dialog, plc::List, LB_GETSELCOUNT, 0, 0);
    if (count <= 0) return ids;
    std::vector<INT> lines(static_cast<size_t>(count));
    const LRESULT got = SendDlgItemMessage(dialog, plc::List, LB_GETSELITEMS, static_cast<WPARAM>(count),
                                           reinterpret_cast<LPARAM>(lines.data()));
    for (LRESULT i = 0; i < got; ++i) {
        const LRESULT data = SendDlgItemMessage(dialog, plc::List, LB_GETITEMDATA, static_cast<WPARAM>(lines[i]), 0);
        // LB_ERR is -1, so a line whose item data is -1 would be left out as well.
        if (data != LB_ERR) ids.push_back(static_cast<int32_t>(data));
    }
    return ids;
}

void OnPatOpenOk(HWND dialog) {
    std::vector<int32_t> ids = SelectedIds(dialog);
    // With nothing selected the dialog stays open and the shared selection is left as it was.
    if (ids.empty()) {
        ShowCatalogError(dialog, kNothingSelectedMessage, 0);
        return;
    }
    ProcessListDialog().selection = std::move(ids);
    ClearProcessListHelp();
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK PatOpenDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: InitProcessListDialog(dialog); return TRUE;
    // TRUE suppresses the default painting, so validating the update region is up to the called
    // function.
    case WM_PAINT: PaintProcessListDialog(dialog); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: OnPatOpenOk(dialog); return TRUE;
        case plc::List:
            // A double click passes the same empty-selection check as OK.
            if (HIWORD(wParam) == LBN_DBLCLK) OnPatOpenOk(dialog);
            return TRUE;
        case IDCANCEL:
            ClearProcessListHelp();
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case plc::LineOfVisibilityProcess:
        case plc::LineOfVisibility:
        case plc::GeneratedCase:
        case plc::Process: SelectKindFilter(dialog, LOWORD(wParam)); return TRUE;
        // An auto check box has already toggled when this arrives, so the refill can read its new
        // state.
        case plc::DialogProcesses: RefillProcessList(dialog); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

INT_PTR RunOpenProcessDialog(HWND owner, std::vector<int32_t>& ids) {
    RegisterPatOpenTemplate();
    // Lives until the function returns, and so spans the whole modal dialog.
    ProcessIdIndexLock index;
    ProcessListDialog().selection.clear();
    const INT_PTR answer = DialogBoxParam(GetModuleHandle(nullptr), kOpenProcessTemplate, owner, PatOpenDlgProc, 0);
    // Any other answer, a dialog that could not be created included, empties the caller's `ids`.
    ids = answer == IDOK ? ProcessListDialog().selection : std::vector<int32_t>{};
    ProcessListDialog().selection.clear();
    // IDOK therefore promises at least one id.
    return answer == IDOK && !ids.empty() ? IDOK : IDCANCEL;
}
