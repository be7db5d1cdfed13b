// The start-up dialog FIRSTDLG: two radio buttons (create or open an organisation), OK and Cancel.
// While it is up the help bar explains it (help text 1); it is cleared when the dialog closes.
#include "app/repository/startup_choice.h"

#include "app/frame/help_bar.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"

#include <iterator>

namespace {

constexpr int32_t kStartupHelpText = 1;

const DialogItem kItems[] = {
    {kCreateOrganisationButton, "Button", "Create A New Organization", BS_AUTORADIOBUTTON},
    {kOpenOrganisationButton, "Button", "Open An Existing Organization", BS_AUTORADIOBUTTON},
    {IDOK, "Button", "OK", BS_DEFPUSHBUTTON},
    {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON},
};
const DialogTemplate kTemplate{" Organization File", 0, 0, 0, kItems, std::size(kItems)};

INT_PTR StartupChoiceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        CheckRadioButton(dialog, kCreateOrganisationButton, kOpenOrganisationButton, kOpenOrganisationButton);
        SetFocus(GetDlgItem(dialog, kOpenOrganisationButton));
        ShowHelpBarText(kStartupHelpText);
        return FALSE;  // the focus is set
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            ShowHelpBarText(0);
            EndDialog(dialog, IsDlgButtonChecked(dialog, kCreateOrganisationButton) == BST_CHECKED
                                  ? startup_choice::New
                                  : startup_choice::Open);
            return TRUE;
        case IDCANCEL:
            ShowHelpBarText(0);
            EndDialog(dialog, startup_choice::Cancelled);
            return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

void RegisterStartupChoiceTemplate(HINSTANCE instance) {
    RegisterDialogTemplate(instance, kStartupChoiceTemplate, kTemplate);
}

int32_t NewProcessWizard(HWND owner, int32_t purpose, int32_t* outValue) {
    if (outValue) *outValue = 0;
    if (purpose != 0) return startup_choice::Cancelled;
    INT_PTR answer = DialogBoxParam(GetModuleHandle(nullptr), kStartupChoiceTemplate, owner, StartupChoiceProc, 0);
    // A dialog that could not be made counts as cancelled.
    if (answer != startup_choice::New && answer != startup_choice::Open) return startup_choice::Cancelled;
    return static_cast<int32_t>(answer);
}
