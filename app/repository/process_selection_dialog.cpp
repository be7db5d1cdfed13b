// The PATSELECT template and the export's choice of processes. The list lines carry the low 16 bits
// of their process ids, which are the whole ids (ids stay below 32000).
#include "app/repository/process_selection_dialog.h"

#include "app/base/dialog_painting.h"
#include "app/base/frame_drawing.h"
#include "app/repository/list_fillers.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <iterator>

namespace {

const DialogItem kPatSelectItems[] = {
    {.id = pat_select::Heading, .kind = "Static"},
    {.id = pat_select::ImportAll, .kind = "Button", .style = BS_AUTOCHECKBOX},
    {.id = pat_select::List, .kind = "ListBox", .style = LBS_USETABSTOPS | LBS_MULTIPLESEL | WS_VSCROLL | WS_HSCROLL},
    {.id = pat_select::SelectAll, .kind = "Button", .caption = "&Select all", .style = BS_PUSHBUTTON},
    {.id = pat_select::DeselectAll, .kind = "Button", .caption = "&Deselect all", .style = BS_PUSHBUTTON},
    {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON},
};

std::vector<int32_t>* g_exportChoice = nullptr;

void OnExportSelectionInit(HWND dialog) {
    LoadProcessList(dialog, -1, 0, pat_select::List, 1);
    ShowWindow(GetDlgItem(dialog, pat_select::Heading), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, pat_select::ImportAll), SW_HIDE);
}

void OnExportSelectionPaint(HWND dialog) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    static const int32_t framed[] = {pat_select::List};
    DrawDialogControlFrames(dc, dialog, framed, 0, 0, 0);
    EndPaint(dialog, &ps);
    SetListBoxExtent(dialog, pat_select::List);
}

INT_PTR CALLBACK ExportPatSelectDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: OnExportSelectionInit(dialog); return TRUE;
    case WM_PAINT: OnExportSelectionPaint(dialog); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case pat_select::SelectAll:
        case pat_select::DeselectAll:
            SendDlgItemMessage(dialog, pat_select::List, LB_SELITEMRANGE, LOWORD(wParam) == pat_select::SelectAll,
                               MAKELPARAM(0, 0xFFFF));
            return TRUE;
        case IDOK:
            ReadProcessSelection(dialog, *g_exportChoice, nullptr);
            EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

void RegisterPatSelectTemplate() {
    static bool registered = false;
    if (registered) return;
    DialogTemplate dialog;
    dialog.caption = "Select Processes";
    dialog.items = kPatSelectItems;
    dialog.count = std::size(kPatSelectItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), kPatSelectTemplate, dialog);
    registered = true;
}

int32_t ReadProcessSelection(HWND dialog, std::vector<int32_t>& list, bool* importAll) {
    if (importAll) *importAll = IsDlgButtonChecked(dialog, pat_select::ImportAll) == BST_CHECKED;
    const auto chosen = static_cast<int32_t>(SendDlgItemMessage(dialog, pat_select::List, LB_GETSELCOUNT, 0, 0));
    if (chosen <= 0) return 30;
    std::vector<INT> items(static_cast<size_t>(chosen));
    SendDlgItemMessage(dialog, pat_select::List, LB_GETSELITEMS, static_cast<WPARAM>(chosen),
                       reinterpret_cast<LPARAM>(items.data()));
    list.clear();
    for (INT item : items)
        list.push_back(static_cast<int32_t>(SendDlgItemMessage(dialog, pat_select::List, LB_GETITEMDATA, item, 0) & 0xFFFF));
    return 0;
}

int32_t ChooseProcessesToExport(HWND owner, std::vector<int32_t>& list) {
    RegisterPatSelectTemplate();
    list.clear();
    g_exportChoice = &list;
    const INT_PTR result = DialogBoxParam(GetModuleHandle(nullptr), kPatSelectTemplate, owner, ExportPatSelectDlgProc, 0);
    g_exportChoice = nullptr;
    if (result != IDOK) list.clear();
    return result == IDOK ? 1 : 0;
}
