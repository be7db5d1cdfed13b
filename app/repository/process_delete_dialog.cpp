// PATDEL: the processes of one kind, one of which may be deleted with everything the organisation
// keeps for it, or the processes that have report or documentation files, whose files may be
// deleted. The dialog stays open after each deletion until the user closes it.
#include "app/base/dialog_buttons.h"
#include "app/base/message_boxes.h"
#include "app/documents/process_files.h"
#include "app/documents/process_list.h"
#include "app/documents/process_slots.h"
#include "app/printing/printing_services.h"
#include "app/repository/process_list_dialogs.h"
#include "app/repository/process_removal.h"
#include "app/repository/process_scans.h"
#include "app/store/record_walks.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/records/org_model_records.h"

#include <array>
#include <iterator>
#include <string>

namespace plc = process_list_control;
namespace pr = records::process_record;

namespace {

// Runs the PATDEL dialog from template registration to closing. The list box keeps each process id
// as item data, and OnDelete works from that id: the radio buttons then decide whether the process
// itself is deleted or just its derived files. Process kinds are listed by the steps shared with
// the open dialog, the two file kinds by a walk of the process table here. RunDeleteFilesDialog
// holds the id index until the dialog has closed.
constexpr int32_t kUsedAsSubProcess = 189;
constexpr int32_t kConfirmDeletion = 185;
constexpr int32_t kRemovalFailed = 493;
// Compared before the scan result is treated as a process: this value ends the deletion without a
// message.
constexpr int32_t kWalkCancelled = 9999;

// The kind buttons and the list label have no caption here; SetListTexts supplies them at
// WM_INITDIALOG. All five radio ids lie within FirstRadio to LastRadio (1031 to 1038), so checking
// one through SelectRadio clears the other four.
const DialogItem kPatDelItems[] = {
    {.id = plc::ListLabel, .kind = "Static"},
    {.id = plc::List, .kind = "ListBox", .style = WS_VSCROLL | WS_HSCROLL, .cx = 240, .cy = 110},
    {.id = plc::Process, .kind = "Button", .style = BS_AUTORADIOBUTTON},
    {.id = plc::GeneratedCase, .kind = "Button", .style = BS_AUTORADIOBUTTON},
    {.id = plc::LineOfVisibility, .kind = "Button", .style = BS_AUTORADIOBUTTON},
    {.id = plc::Reports, .kind = "Button", .caption = "Reports", .style = BS_AUTORADIOBUTTON},
    {.id = plc::Documentation, .kind = "Button", .caption = "Documentation", .style = BS_AUTORADIOBUTTON},
    {.id = IDOK, .kind = "Button", .caption = "Delete", .style = BS_DEFPUSHBUTTON},
    {.id = IDCANCEL, .kind = "Button", .caption = "Cancel", .style = BS_PUSHBUTTON},
};

void RegisterPatDelTemplate() {
    DialogTemplate dialog;
    dialog.caption = "Delete Files";
    dialog.items = kPatDelItems;
    dialog.count = std::size(kPatDelItems);
    RegisterDialogTemplate(GetModuleHandle(nullptr), kDeleteFilesTemplate, dialog);
}

// The kind of derived files chosen with the radio buttons; 0 when a process kind is chosen.
int32_t ChosenFileKind(HWND dialog) {
    if (IsButtonChecked(dialog, plc::Reports)) return derived_files::Reports;
    if (IsButtonChecked(dialog, plc::Documentation)) return derived_files::Documentation;
    return 0;
}

// The id of the selected line; 0 when none.
int32_t SelectedProcess(HWND dialog) {
    const LRESULT line = SendDlgItemMessage(dialog, plc::List, LB_GETCURSEL, 0, 0);
    if (line == LB_ERR) return 0;
    const LRESULT data = SendDlgItemMessage(dialog, plc::List, LB_GETITEMDATA, static_cast<WPARAM>(line), 0);
    // A failed read becomes 0 as well, so the caller has a single value to test for "nothing
    // selected".
    return data == LB_ERR ? 0 : static_cast<int32_t>(data);
}

// The name a process is listed by: its open copy's when it is open.
std::string ListedNameOf(const uint8_t* stored) {
    std::array<uint8_t, kProcessRecordSize> open{};
    const int32_t id = bytes::load_i32(stored, 0);
    // A nonzero result means there is no open copy to read, and the name stored in the table is
    // used.
    const uint8_t* r = ReadOpenProcessRecord(id, open.data()) == 0 ? open.data() : stored;
    return bytes::load_text(r, pr::name.offset, pr::name.width);
}

// The standard and line-of-visibility processes that have derived files of the kind.
void ListProcessesWithDerivedFiles(HWND dialog, int32_t fileKind) {
    HWND list = GetDlgItem(dialog, plc::List);
    // Hidden while it is emptied and filled, so that it does not redraw for every added line.
    ShowWindow(list, SW_HIDE);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    const int32_t code = LockRepoTable(kProcessListTable, pr::id_index);
    // A return inside the lambda skips one record and does not leave the function, so the release
    // after the walk is still reached.
    WalkIndex(kProcessListTable, pr::id_index, [&](const uint8_t* r) {
        const uint8_t kind = r[pr::process_kind.offset];
        if (kind != listed_kind::Standard && kind != listed_kind::LineOfVisibility) return;
        const std::string file = records::RecordView(r, pr::size).get(pr::file_name);
        if (ProcessSideFileExists(file.c_str(), fileKind) == 0) return;
        const LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ListedNameOf(r).c_str()));
        // The id belongs at the index LB_ADDSTRING returned. A negative result (LB_ERR or
        // LB_ERRSPACE) means no line was added, so there is nothing to attach it to.
        if (at >= 0) SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), bytes::load_i32(r, 0));
    });
    ReleaseRepoTable(code, kProcessListTable, pr::id_index);
    ShowWindow(list, SW_SHOW);
    // With no line selected, Delete pressed straight after a refill finds id 0 and shows a message
    // instead of acting on a process the user did not pick.
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void DeleteDerivedFiles(int32_t id, int32_t fileKind) {
    std::string file;
    if (GetProcessFileName(file, id) == 0) RemoveProcessSideFiles(file.c_str(), fileKind);
}

// Deletes in a fixed order: the scan for a process that still uses this one, the user's
// confirmation, then the removal. The list is refilled just after a successful removal; every
// earlier exit leaves it and its selection alone.
void DeleteProcess(HWND dialog, int32_t id) {
    const int32_t user = ScanProcessesForObject(dialog, kProcessObjectKind, id);
    if (user == kWalkCancelled) return;
    if (user != 0) {
        ShowCatalogError(dialog, kUsedAsSubProcess, user);
        return;
    }
    if (AskCatalogOkCancel(dialog, kConfirmDeletion, id) == IDCANCEL) return;
    if (const int32_t removed = RemoveProcessFromOrganization(id); removed != 0) {
        // A refused file name ends the deletion without this general message; other failures show
        // it.
        if (removed != kRefusedFileName) ShowCatalogError(dialog, kRemovalFailed, 0);
        return;
    }
    RefillProcessList(dialog);
}

void OnDelete(HWND dialog) {
    const int32_t id = SelectedProcess(dialog);
    if (id == 0) {
        ShowCatalogError(dialog, kNothingSelectedMessage, 0);
        return;
    }
    if (const int32_t fileKind = ChosenFileKind(dialog); fileKind != 0) {
        DeleteDerivedFiles(id, fileKind);
        // Built again from the files that exist now: a process whose files are gone drops out, and
        // one whose files remain is listed again.
        ListProcessesWithDerivedFiles(dialog, fileKind);
        return;
    }
    DeleteProcess(dialog, id);
}

INT_PTR CALLBACK PatDelDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: InitProcessListDialog(dialog); return TRUE;
    case WM_PAINT: PaintProcessListDialog(dialog); return TRUE;
    case WM_COMMAND:
        // Decides by control id alone. IDCANCEL is the one command that ends the dialog, which is
        // why it can stay open through several deletions.
        switch (LOWORD(wParam)) {
        case IDOK: OnDelete(dialog); return TRUE;
        case IDCANCEL:
            ClearProcessListHelp();
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case plc::LineOfVisibility:
        case plc::GeneratedCase:
        case plc::Process: SelectKindFilter(dialog, LOWORD(wParam)); return TRUE;
        case plc::Reports: ListProcessesWithDerivedFiles(dialog, derived_files::Reports); return TRUE;
        case plc::Documentation: ListProcessesWithDerivedFiles(dialog, derived_files::Documentation); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

// The template has to be registered before DialogBoxParam looks it up by name. The lock is a local
// object, so it is released when the function returns, after the dialog has closed.
INT_PTR RunDeleteFilesDialog(HWND owner) {
    RegisterPatDelTemplate();
    ProcessIdIndexLock index;
    DialogBoxParam(GetModuleHandle(nullptr), kDeleteFilesTemplate, owner, PatDelDlgProc, 0);
    return IDCANCEL;
}
