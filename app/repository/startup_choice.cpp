// The dialogs FIRSTDLG and SECONDDLG with their one dialog procedure, and the start-up choice from
// the command line. While a dialog is up the help bar explains it (help text 1 or 2); it is cleared
// when the dialog closes.
#include "app/repository/startup_choice.h"

#include "app/base/dialog_buttons.h"
#include "app/base/file_texts.h"
#include "app/base/frame_state.h"
#include "app/base/help_bar.h"
#include "app/base/message_boxes.h"
#include "app/repository/editing_mode.h"
#include "outside/verimoss/verimoss.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>

namespace {

constexpr int32_t kStartupHelpText = 1;
constexpr int32_t kNewProcessHelpText = 2;

const DialogItem kStartupItems[] = {
    {kCreateOrganisationButton, "Button", "Create A New Organization", BS_AUTORADIOBUTTON},
    {kOpenOrganisationButton, "Button", "Open An Existing Organization", BS_AUTORADIOBUTTON},
    {IDOK, "Button", "OK", BS_DEFPUSHBUTTON},
    {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON},
};
const DialogTemplate kStartupTemplate{" Organization File", 0, 0, 0, kStartupItems, std::size(kStartupItems)};

const DialogItem kNewProcessItems[] = {
    {kNewStandardProcessButton, "Button", "New Standard Process", BS_AUTORADIOBUTTON},
    {kNewDesignFlowButton, "Button", "New Design Flow Process", BS_AUTORADIOBUTTON},
    {kNewLineOfVisibilityButton, "Button", "New Line of Visibility Process", BS_AUTORADIOBUTTON},
    {IDOK, "Button", "OK", BS_DEFPUSHBUTTON},
    {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON},
};
const DialogTemplate kNewProcessTemplate{" Create New Process", 0, 0, 0, kNewProcessItems,
                                         std::size(kNewProcessItems)};

// The dialog's purpose (0 or 1) is kept in its user long.
int32_t PurposeOf(HWND dialog) { return static_cast<int32_t>(GetWindowLongPtrA(dialog, DWLP_USER)); }

// Checks one of the three buttons of SECONDDLG and clears the other two.
void CheckKind(HWND dialog, int id) { CheckRadioButton(dialog, kNewDesignFlowButton, kNewLineOfVisibilityButton, id); }

void InitStartupChoice(HWND dialog) {
    CheckRadioButton(dialog, kCreateOrganisationButton, kOpenOrganisationButton, kOpenOrganisationButton);
    SetFocus(GetDlgItem(dialog, kOpenOrganisationButton));
    ShowHelpBarText(kStartupHelpText);
}

void InitNewProcessKind(HWND dialog) {
    CheckKind(dialog, kNewStandardProcessButton);
    ShowHelpBarText(kNewProcessHelpText);
    switch (CurrentEditingMode()) {
    case editing_modes::LineOfVisibility: {
        ShowWindow(GetDlgItem(dialog, kNewLineOfVisibilityButton), SW_HIDE);
        const std::string text =
            "New " + LoadFileString(file_string::kLineOfVisibility) + " " + LoadFileString(file_string::kProcess);
        SetDlgItemTextA(dialog, kNewDesignFlowButton, text.c_str());
        CheckKind(dialog, kNewDesignFlowButton);
        SetFocus(GetDlgItem(dialog, kNewDesignFlowButton));
        break;
    }
    case editing_modes::ECommerce:
        // Hidden but checked: OK without a change answers 0.
        ShowWindow(GetDlgItem(dialog, kNewDesignFlowButton), SW_HIDE);
        CheckKind(dialog, kNewDesignFlowButton);
        SetFocus(GetDlgItem(dialog, kNewStandardProcessButton));
        break;
    default: SetFocus(GetDlgItem(dialog, kNewStandardProcessButton)); break;
    }
}

INT_PTR OkAnswer(HWND dialog) {
    if (PurposeOf(dialog) == 0)
        return IsButtonChecked(dialog, kCreateOrganisationButton) ? startup_choice::New : startup_choice::Open;
    if (IsButtonChecked(dialog, kNewLineOfVisibilityButton)) return 2;
    if (IsButtonChecked(dialog, kNewStandardProcessButton)) return 1;
    return 0;
}

INT_PTR CALLBACK NewProcessWizardProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        if (lParam == 0)
            InitStartupChoice(dialog);
        else
            InitNewProcessKind(dialog);
        return FALSE;  // the focus is set
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            ShowHelpBarText(0);
            EndDialog(dialog, OkAnswer(dialog));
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


// An organisation named on the command line that is not there was moved, renamed or deleted: a new
// empty one of that name would pass for it, so nothing is made and the user is told which file is
// missing.
bool OrganisationFileMissing(HWND owner, const std::string& path) {
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const std::string text = file_text::kOrganisationNotFound + NativePathText(path) + file_text::kOrganisationNotFoundWhy;
    ShowErrorBox(owner, text.c_str(), 0, MB_OK | MB_ICONSTOP);
    return true;
}

// 1 when the file can be read and holds something, else 0 (an organisation is created there).
int32_t ChoiceForOrganisationFile(const std::string& path) {
    HFILE file = _lopen(path.c_str(), OF_READ);
    if (file == HFILE_ERROR) return startup_choice::New;
    const LONG size = _llseek(file, 0, FILE_END);
    _lclose(file);
    return size > 0 ? startup_choice::Open : startup_choice::New;
}

INT_PTR RunDialog(HWND owner, const char* templateName, int32_t purpose) {
    HINSTANCE instance = GetModuleHandle(nullptr);
    RegisterStartupChoiceTemplate(instance);
    return DialogBoxParam(instance, templateName, owner, NewProcessWizardProc, purpose);
}

int32_t StartupChoice(HWND owner) {
    std::string& path = Frame().commandLine;
    if (!path.empty()) {
        if (path.front() == '"') path = path.size() >= 2 ? path.substr(1, path.size() - 2) : std::string();
        const std::string extension = LowerExtension(path);
        if (extension == ".org" && !OrganisationFileMissing(owner, path)) return ChoiceForOrganisationFile(path);
        if (extension == ".kvl") {
            Get_Kvl_Ver(GetModuleHandle(nullptr), owner, path.c_str());
            return startup_choice::ImportStarted;
        }
        // It names no organisation, or a missing one: the organisation commands that follow use their
        // dialogs.
        path.clear();
    }
    const INT_PTR answer = RunDialog(owner, kStartupChoiceTemplate, 0);
    // A dialog that could not be made counts as cancelled.
    if (answer != startup_choice::New && answer != startup_choice::Open) return startup_choice::Cancelled;
    return static_cast<int32_t>(answer);
}

int32_t NewProcessKind(HWND owner) {
    const INT_PTR answer = RunDialog(owner, kNewProcessKindTemplate, 1);
    return answer >= 0 && answer <= 2 ? static_cast<int32_t>(answer) : startup_choice::Cancelled;
}

}  // namespace

std::string LowerExtension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t separator = path.find_last_of("\\/");
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return {};
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

void RegisterStartupChoiceTemplate(HINSTANCE instance) {
    RegisterDialogTemplate(instance, kStartupChoiceTemplate, kStartupTemplate);
    RegisterDialogTemplate(instance, kNewProcessKindTemplate, kNewProcessTemplate);
}

int32_t NewProcessWizard(HWND owner, int32_t purpose, int32_t* outValue) {
    if (outValue) *outValue = 0;
    if (purpose == 0) return StartupChoice(owner);
    if (purpose == 1) return NewProcessKind(owner);
    return startup_choice::Cancelled;
}
