// The Business Rules page of the goal sheet (policies only). This build shows the policy it belongs
// to and relays the sheet's buttons; choosing rules is not offered yet, so its lists and buttons are
// disabled and it writes nothing: the policy's stored rule links stay as they are.
#include "libs/objectfields/goal_sheet.h"

#include "libs/objectfields/list_dialog_frame.h"
#include "libs/objectfields/property_sheet.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/library_host.h"

namespace {

namespace rulec {
constexpr int kShownName = 1005, kAssociateLabel = 286, kAssociate = 94, kAvailableLabel = 229, kSelectedLabel = 230,
              kAvailable = 401, kSelected = 410, kAdd = 555, kRemove = 666, kRule = 8998;
}

INT_PTR OpenGoalRulesPage(HWND page) {
    for (int id : {rulec::kAssociateLabel, rulec::kAssociate}) ShowWindow(GetDlgItem(page, id), SW_HIDE);
    for (int id : {rulec::kAvailable, rulec::kSelected, rulec::kAdd, rulec::kRemove, rulec::kRule})
        EnableWindow(GetDlgItem(page, id), FALSE);
    char label[64] = {};
    LibraryHost().RequestLoadShortString(1401, label);
    SetDlgItemTextA(page, rulec::kAvailableLabel, label);
    SetDlgItemTextA(page, rulec::kSelectedLabel, label);
    return TRUE;
}

}  // namespace

INT_PTR GoalRulesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    namespace spm = sheet_page_message;
    auto* result = reinterpret_cast<int*>(lParam);
    switch (message) {
    case WM_INITDIALOG: return OpenGoalRulesPage(page);
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
        return ListDialogColor(page, message, wParam);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case sheet_ctl::kNew: case sheet_ctl::kClose: case sheet_ctl::kApply: case sheet_ctl::kDelete: case sheet_ctl::kOk:
            SendMessageA(GoalSheetWindow(), WM_COMMAND, static_cast<WPARAM>(LOWORD(wParam)), 0);
            return TRUE;
        default: return FALSE;
        }
    case spm::PageShown:
        SetDlgItemTextA(page, rulec::kShownName, TrimmedText(GoalSheetRecordName()).c_str());
        return TRUE;
    case spm::PageValidate: case spm::PageSave: case spm::PageClose:
        *result = 0;
        return TRUE;
    case spm::PageChanged: ShowSheetPageChange(page, wParam); return TRUE;
    default: return FALSE;
    }
}
