// The PATSELECT template and the export's choice of processes. The list lines carry the low 16 bits
// of their process ids, which are the whole ids (ids stay below 32000).
#include "app/repository/process_selection_dialog.h"

#include "app/base/dialog_painting.h"
#include "app/base/message_boxes.h"
#include "app/base/file_texts.h"
#include "app/base/frame_drawing.h"
#include "app/repository/list_fillers.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

#include <iterator>

namespace {

// Three dialog procedures share these items, and each hides the ones it has no use for during
// WM_INITDIALOG. An item added here therefore appears in the export, the import and the uncopied
// list until their procedures hide it. LBS_MULTIPLESEL is required by the LB_SELITEMRANGE and
// LB_GETSELITEMS messages used below.
const DialogItem kPatSelectItems[] = {
    {.id = pat_select::Heading, .kind = "Static"},
    {.id = pat_select::ImportAll, .kind = "Button", .caption = "Import All Repository ", .style = BS_AUTOCHECKBOX},
    {.id = pat_select::List, .kind = "ListBox", .style = LBS_USETABSTOPS | LBS_MULTIPLESEL | WS_VSCROLL | WS_HSCROLL},
    {.id = pat_select::SelectAll, .kind = "Button", .caption = "&Select all", .style = BS_PUSHBUTTON},
    {.id = pat_select::DeselectAll, .kind = "Button", .caption = "&Deselect all", .style = BS_PUSHBUTTON},
    {.id = IDOK, .kind = "Button", .caption = "OK", .style = BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON},
};

constexpr int32_t kNothingChosenMessage = 30;
constexpr WPARAM kSourceListExtent = 600;
constexpr char kUncopiedTitle[] = "Uncopied Processes";
constexpr char kUncopiedText[] = "Processes with same name Already exists in the organization.";

// Points at the caller's list while ChooseProcessesToExport runs its modal dialog and is null
// otherwise; ExportPatSelectDlgProc dereferences it on OK without a test.
std::vector<int32_t>* g_exportChoice = nullptr;

// The import's choice and the uncopied list: the source records shown and what was chosen.
struct SourceChoice {
    // Both pointers are borrowed from the function that opens the dialog, which resets the whole
    // struct as soon as DialogBoxParam returns.
    const std::vector<std::vector<uint8_t>>* records = nullptr;
    std::vector<int32_t>* list = nullptr;
    bool importAll = false;
};
SourceChoice g_sourceChoice;

// The list's lines for the source records of the offered kinds, "prefix<tab>name", each with the
// low 16 bits of its process id.
void FillSourceProcessList(HWND dialog) {
    namespace pr = records::process_record;
    SendDlgItemMessage(dialog, pat_select::List, LB_SETHORIZONTALEXTENT, kSourceListExtent, 0);
    // With a base unit width of 8 the tab stop is 8 / 4 * 16 = 32. The integer division comes
    // first, so widths 8 to 11 all give 32.
    INT tab = LOWORD(static_cast<uint32_t>(GetDialogBaseUnits())) / 4 * 16;
    SendDlgItemMessage(dialog, pat_select::List, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
    for (const std::vector<uint8_t>& r : *g_sourceChoice.records) {
        // The loads below use fixed offsets into the record, so a short image is skipped before
        // any of them.
        if (r.size() < pr::size.bytes) continue;
        const std::string prefix = ProcessKindPrefix(bytes::load_u8(r.data(), pr::process_kind.offset));
        // ProcessKindPrefix doubles as the filter: kind 3 gets a prefix and a line, while kind 7
        // gets an empty string and is left out.
        if (prefix.empty()) continue;
        const std::string line = prefix + "\t" + bytes::load_trimmed(r.data(), pr::name.offset, 35);
        const LRESULT at = SendDlgItemMessage(dialog, pat_select::List, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        // LB_ERR and LB_ERRSPACE are negative; a line that was not added has no index to hang an
        // id on.
        if (at >= 0)
            SendDlgItemMessage(dialog, pat_select::List, LB_SETITEMDATA, static_cast<WPARAM>(at),
                               bytes::load_i32(r.data(), pr::id.offset));
    }
}

// BeginPaint and EndPaint must stay paired around the drawing: they validate the window, and
// without them WM_PAINT would keep coming back.
void PaintProcessChoice(HWND dialog) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    static const int32_t framed[] = {pat_select::List};
    DrawDialogControlFrames(dc, dialog, framed, 0, 0, 0);
    EndPaint(dialog, &ps);
    SetListBoxExtent(dialog, pat_select::List);
}

// Needs g_sourceChoice filled in before the dialog is created, since WM_INITDIALOG already reads
// the records from it. The dialog ends with IDOK or 0, which ChooseSourceProcesses turns into 1 or
// 0.
INT_PTR CALLBACK ImportPatSelectDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        CheckDlgButton(dialog, pat_select::ImportAll, BST_UNCHECKED);
        ShowWindow(GetDlgItem(dialog, pat_select::Heading), SW_HIDE);
        FillSourceProcessList(dialog);
        return TRUE;
    case WM_PAINT: PaintProcessChoice(dialog); return TRUE;
    // A zero answer leaves the colours of these controls to the default dialog handling.
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: return 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case pat_select::SelectAll:
        case pat_select::DeselectAll:
            SendDlgItemMessage(dialog, pat_select::List, LB_SELITEMRANGE, LOWORD(wParam) == pat_select::SelectAll,
                               MAKELPARAM(0, 0xFFFF));
            return TRUE;
        case IDOK:
            // ReadProcessSelection stores the box state before it counts lines, so the right-hand
            // test sees the current box even when the call returns 30. No line and a checked box
            // closes the dialog with an empty list; no line and a clear box shows the message and
            // keeps the dialog open.
            if (ReadProcessSelection(dialog, *g_sourceChoice.list, &g_sourceChoice.importAll) == 0 || g_sourceChoice.importAll)
                EndDialog(dialog, IDOK);
            else
                ShowCatalogError(dialog, kNothingChosenMessage, 0);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

// Shows records without taking a choice: OK closes it, and IDCANCEL, which Escape also sends, is
// not handled here.
INT_PTR CALLBACK UncopiedPatSelectDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowTextA(dialog, kUncopiedTitle);
        SetDlgItemTextA(dialog, pat_select::Heading, kUncopiedText);
        for (int id : {static_cast<int>(IDCANCEL), pat_select::SelectAll, pat_select::DeselectAll, pat_select::ImportAll})
            ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
        FillSourceProcessList(dialog);
        return TRUE;
    case WM_PAINT: PaintProcessChoice(dialog); return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

void OnExportSelectionInit(HWND dialog) {
    // ReadProcessSelection later takes the item data of each line as the process id, so whatever
    // fills this list has to store the ids there.
    LoadProcessList(dialog, -1, 0, pat_select::List, 1);
    ShowWindow(GetDlgItem(dialog, pat_select::Heading), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, pat_select::ImportAll), SW_HIDE);
}

INT_PTR CALLBACK ExportPatSelectDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: OnExportSelectionInit(dialog); return TRUE;
    case WM_PAINT: PaintProcessChoice(dialog); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case pat_select::SelectAll:
        case pat_select::DeselectAll:
            SendDlgItemMessage(dialog, pat_select::List, LB_SELITEMRANGE, LOWORD(wParam) == pat_select::SelectAll,
                               MAKELPARAM(0, 0xFFFF));
            return TRUE;
        case IDOK:
            // The result is ignored because an export may choose nothing; the list then stays
            // empty, as ChooseProcessesToExport cleared it before opening the dialog.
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
    // LB_GETSELCOUNT answers a negative LB_ERR on failure; testing for zero or less also keeps a
    // negative count out of the vector size below.
    if (chosen <= 0) return 30;
    std::vector<INT> items(static_cast<size_t>(chosen));
    SendDlgItemMessage(dialog, pat_select::List, LB_GETSELITEMS, static_cast<WPARAM>(chosen),
                       reinterpret_cast<LPARAM>(items.data()));
    list.clear();
    for (INT item : items)
        list.push_back(static_cast<int32_t>(SendDlgItemMessage(dialog, pat_select::List, LB_GETITEMDATA, item, 0)));
    return 0;
}

int32_t ChooseProcessesToExport(HWND owner, std::vector<int32_t>& list) {
    RegisterPatSelectTemplate();
    list.clear();
    g_exportChoice = &list;
    const INT_PTR result = DialogBoxParam(GetModuleHandle(nullptr), kPatSelectTemplate, owner, ExportPatSelectDlgProc, 0);
    g_exportChoice = nullptr;
    // A refused or failed dialog must not hand out ids. DialogBoxParam returns -1 when the dialog
    // cannot be created, and that ends here like Cancel.
    if (result != IDOK) list.clear();
    return result == IDOK ? 1 : 0;
}

// The string ids go up by two per kind, 918 + 2 * kind: kind 3 gives 924 and kind 5 gives 928.
std::string ProcessKindPrefix(uint8_t kind) {
    UINT id = 0;
    switch (kind) {
    case 2: id = 922; break;
    case 3: id = 924; break;
    case 4: id = 926; break;
    case 5: id = 928; break;
    default: return {};
    }
    return LoadFileString(id);
}

int32_t ChooseSourceProcesses(HWND owner, const std::vector<std::vector<uint8_t>>& sourceRecords,
                              std::vector<int32_t>& list, bool& importAll) {
    RegisterPatSelectTemplate();
    list.clear();
    g_sourceChoice = SourceChoice{&sourceRecords, &list, false};
    const INT_PTR result = DialogBoxParam(GetModuleHandle(nullptr), kPatSelectTemplate, owner, ImportPatSelectDlgProc, 0);
    // Has to be read before the next line resets g_sourceChoice. A box checked before Cancel does
    // not count.
    importAll = result == IDOK && g_sourceChoice.importAll;
    g_sourceChoice = SourceChoice{};
    if (result != IDOK) list.clear();
    return result == IDOK ? 1 : 0;
}

void ShowUncopiedProcessList(HWND owner, const std::vector<std::vector<uint8_t>>& records) {
    if (records.empty()) return;
    RegisterPatSelectTemplate();
    // Fills the list pointer of the struct; UncopiedPatSelectDlgProc never reads a selection, so
    // nothing is written to it.
    std::vector<int32_t> unused;
    g_sourceChoice = SourceChoice{&records, &unused, false};
    DialogBoxParam(GetModuleHandle(nullptr), kPatSelectTemplate, owner, UncopiedPatSelectDlgProc, 0);
    g_sourceChoice = SourceChoice{};
}
