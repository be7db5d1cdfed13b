// The steps the process list dialogs share.
#include "app/repository/process_list_dialogs.h"

#include "app/base/dialog_painting.h"
#include "app/base/file_texts.h"
#include "app/base/help_bar.h"
#include "app/diagram/diagram_services.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_slots.h"
#include "app/repository/editing_mode.h"
#include "app/repository/list_fillers.h"
#include "app/repository/process_commands.h"
#include "app/store/repository.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <string>

namespace plc = process_list_control;

namespace {

// Prepares, fills and repaints the process list dialogs around one static state object. Its
// request chooses the title and the button text, and its filter chooses the kind that is listed.
// InitProcessListDialog first settles the filter from the editing mode and then fills the texts
// and the list; a click on a kind button changes the filter and refills. The state outlives a
// dialog, so a filter left by one run is still there at the next unless it is reset.
constexpr UINT kGeneratedCaseAbbreviation = 922;
constexpr UINT kProcessAbbreviation = 924;
constexpr UINT kLineOfVisibilityAbbreviation = 10926;
constexpr char kListLabel[] = "Processes list";
constexpr char kOpenProcessTitle[] = "Open Process";
constexpr char kNewProcessTitle[] = "New Process";
constexpr char kDeleteTitle[] = "Delete Files";
constexpr char kDeleteButton[] = "Delete";
constexpr int32_t kStandardHelp = 6;
constexpr int32_t kOtherKindHelp = 5;
constexpr int32_t kModeHelp = 0;

// Built on first use, so it is ready whenever another static object's construction asks for it.
ProcessListDialogState& ProcessListDialogInstance() {
    static ProcessListDialogState state;
    return state;
}

// Assigns fresh values to the same object, so references from ProcessListDialog() stay valid; the
// filter is Standard again and the selection empty.
const win32::ResetRegistration kResetProcessListDialog([] { ProcessListDialogInstance() = ProcessListDialogState{}; });

std::string StringResourceText(UINT id) { return std::string(FindStringResource(0, id)); }
std::string KindCaption(UINT name, UINT abbreviation) {
    return StringResourceText(name) + " (" + StringResourceText(abbreviation) + ")";
}

// A control the dialog does not have is passed over. PATDEL has neither DialogProcesses nor
// LineOfVisibilityProcess, and the shared steps name both.
void Show(HWND dialog, int control, bool shown) {
    if (HWND c = GetDlgItem(dialog, control)) ShowWindow(c, shown ? SW_SHOW : SW_HIDE);
}

// Reads the control's own style bit. IsWindowVisible would also ask whether the dialog is visible,
// which need not be so yet while WM_INITDIALOG fills the list.
bool IsShown(HWND dialog, int control) {
    HWND c = GetDlgItem(dialog, control);
    return c && (GetWindowLongA(c, GWL_STYLE) & WS_VISIBLE) != 0;
}

// The range 1031 to 1038 also takes in PATDEL's Reports and Documentation buttons, so choosing a
// process kind clears them.
void SelectRadio(HWND dialog, int control) { CheckRadioButton(dialog, plc::FirstRadio, plc::LastRadio, control); }

void SetListTexts(HWND dialog) {
    ProcessListDialogState& s = ProcessListDialogInstance();
    SetDlgItemText(dialog, plc::Process, KindCaption(file_string::kProcess, kProcessAbbreviation).c_str());
    SetDlgItemText(dialog, plc::GeneratedCase,
                   KindCaption(file_string::kGeneratedCase, kGeneratedCaseAbbreviation).c_str());
    SetDlgItemText(dialog, plc::LineOfVisibility,
                   KindCaption(file_string::kLineOfVisibility, kLineOfVisibilityAbbreviation).c_str());
    SetDlgItemText(dialog, plc::ListLabel, kListLabel);
    // Lists by the current filter, so the filter has to be settled before SetListTexts is called.
    RefillProcessList(dialog);
    if (CurrentEditingMode() == editing_modes::ECommerce) {
        Show(dialog, plc::DialogProcesses, true);
        CheckDlgButton(dialog, plc::DialogProcesses, BST_UNCHECKED);
    }
    switch (s.request) {
    case process_request::Open: SetWindowTextA(dialog, kOpenProcessTitle); break;
    case process_request::New: SetWindowTextA(dialog, kNewProcessTitle); break;
    case process_request::Delete:
        SetWindowTextA(dialog, kDeleteTitle);
        SetDlgItemText(dialog, IDOK, kDeleteButton);
        // In a read-only organisation the processes can still be listed, but the Delete button is
        // hidden.
        Show(dialog, IDOK, !Organisation().readOnly);
        break;
    default: break;
    }
}

}  // namespace

ProcessListDialogState& ProcessListDialog() { return ProcessListDialogInstance(); }

void InitProcessListDialog(HWND dialog) {
    ProcessListDialogState& s = ProcessListDialogInstance();
    Show(dialog, plc::DialogProcesses, false);
    // A remembered line-of-visibility filter checks no button here; the editing mode branches
    // below check one where the mode calls for it.
    if (s.filter == listed_kind::GeneratedCase) SelectRadio(dialog, plc::GeneratedCase);
    if (s.filter == listed_kind::Standard) SelectRadio(dialog, plc::Process);
    const int32_t mode = CurrentEditingMode();
    if (mode == editing_modes::LineOfVisibility) {
        Show(dialog, plc::LineOfVisibility, true);
        SelectRadio(dialog, plc::LineOfVisibility);
        // The mode overrides whatever filter was set before, so that the list agrees with the
        // button just checked.
        s.filter = listed_kind::LineOfVisibility;
    } else {
        // Line-of-visibility processes come also from imports: they are listed in every mode but the
        // one whose own button lists them.
        Show(dialog, plc::LineOfVisibility, mode != editing_modes::ECommerce);
    }
    if (mode == editing_modes::ECommerce) {
        Show(dialog, plc::LineOfVisibilityProcess, true);
        SelectRadio(dialog, plc::LineOfVisibilityProcess);
        Show(dialog, plc::DialogProcesses, true);
        CheckDlgButton(dialog, plc::DialogProcesses, BST_UNCHECKED);
        s.filter = listed_kind::LineOfVisibility;
    } else {
        Show(dialog, plc::LineOfVisibilityProcess, false);
    }
    // Comes after both mode branches, because it fills the list by the filter they may have
    // changed.
    SetListTexts(dialog);
    ShowHelpBarText(s.filter == listed_kind::Standard ? kStandardHelp : kOtherKindHelp);
}

void RefillProcessList(HWND dialog) {
    // A tick counts only while the box is shown. With filter 4, a ticked box lists kind 10 and an
    // unticked one kind 4; the filter itself is not changed, so removing the tick brings the
    // earlier kind back at the next refill.
    const bool dialogProcesses =
        IsShown(dialog, plc::DialogProcesses) && IsDlgButtonChecked(dialog, plc::DialogProcesses) == BST_CHECKED;
    const int32_t kind = dialogProcesses ? listed_kind::Dialog : ProcessListDialogInstance().filter;
    LoadProcessList(dialog, kind, 0, plc::List, 1);
}

void SelectKindFilter(HWND dialog, int control) {
    ProcessListDialogState& s = ProcessListDialogInstance();
    switch (control) {
    case plc::GeneratedCase: s.filter = listed_kind::GeneratedCase; break;
    case plc::Process: s.filter = listed_kind::Standard; break;
    // Any other control id, LineOfVisibilityProcess included, selects kind 4. A new kind button
    // therefore needs a case of its own.
    default: s.filter = listed_kind::LineOfVisibility; break;
    }
    RefillProcessList(dialog);
    ShowHelpBarText(kOtherKindHelp);
}

void PaintProcessListDialog(HWND dialog) {
    PAINTSTRUCT ps;
    // BeginPaint also validates the update region; without it Windows would keep sending WM_PAINT.
    HDC dc = BeginPaint(dialog, &ps);
    static const int32_t ids[] = {plc::List};
    DrawDialogControlFrames(dc, dialog, ids, 0, 0, 0);
    EndPaint(dialog, &ps);
    SetListBoxExtent(dialog, plc::List);
}

void ClearProcessListHelp() { ShowHelpBarText(kModeHelp); }

// The code from locking is kept for the destructor, which hands it back to ReleaseRepoTable even
// when locking failed. Copying is disabled, so each lock is released once.
ProcessIdIndexLock::ProcessIdIndexLock() : code_(LockRepoTable(kProcessListTable, 0)) {}

ProcessIdIndexLock::~ProcessIdIndexLock() { ReleaseRepoTable(code_, kProcessListTable, 0); }
