// The recovery question TEMPORGDLG and the open that follows it.
//
// Files of the organisation folder: the organisation file, "TEMP.OR~" (a copy made by an interrupted
// process save) and "SAVE.OR~" (the file a recovery replaced). Choosing the temporary copy moves
// through: copy the organisation file over "SAVE.OR~" -> rename "TEMP.OR~" over the organisation
// file. Invariant: the organisation file exists, whole, at every step, so an interruption anywhere
// leaves either the old organisation (with "TEMP.OR~" still there, so the question comes again) or
// the recovered one. "SAVE.OR~" is replaced each time, so every later recovery can keep its file.
// Choosing the organisation file as it is keeps the copy not chosen as "SAVE.OR~" likewise.
#include "app/documents/temp_org_recovery.h"

#include "app/base/message_boxes.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_backups.h"
#include "platform/win32/dialog.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"

#include <iterator>

namespace {

constexpr const char* kSwapFailed = "The temporary organization could not replace the organization file:\n";

constexpr INT_PTR kChoseNormal = 10;   // apart from IDOK and IDCANCEL
constexpr INT_PTR kChoseTemporary = 11;

const DialogItem kTempOrgDlgItems[] = {
    {IDC_STATIC, "Static", "Your organization was not properly closed, it may be damaged.", SS_LEFT},
    {IDC_STATIC, "Static", "A copy of your last saved data is taken in a temporary organization.", SS_LEFT},
    {IDC_STATIC, "Static", "Please Select The Organization you'd like to open.", SS_LEFT},
    {kOpenNormalOrgButton, "Button", "Open Normal Organization", BS_AUTORADIOBUTTON},
    {kOpenTemporaryOrgButton, "Button", "Open Temporary Saved Organization", BS_AUTORADIOBUTTON},
    {IDOK, "Button", "OK", BS_DEFPUSHBUTTON},
    {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON},
};
const DialogTemplate kTempOrgDlgTemplate{"Temp file found", 0, 0, 0, kTempOrgDlgItems, std::size(kTempOrgDlgItems)};

INT_PTR CALLBACK TempOrgDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        CheckRadioButton(dialog, kOpenNormalOrgButton, kOpenTemporaryOrgButton, kOpenNormalOrgButton);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            EndDialog(dialog, IsDlgButtonChecked(dialog, kOpenTemporaryOrgButton) == BST_CHECKED ? kChoseTemporary
                                                                                                 : kChoseNormal);
            return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

INT_PTR AskWhichOrganisation(HWND owner) {
    HINSTANCE instance = GetModuleHandle(nullptr);
    RegisterDialogTemplate(instance, kTempOrgTemplate, kTempOrgDlgTemplate);
    return DialogBoxParam(instance, kTempOrgTemplate, owner, TempOrgDlgProc, 0);
}

}  // namespace

bool PutTemporaryOrganisationInPlace(const std::string& folder, const std::string& fileName) {
    const std::string temp = JoinFolder(folder, kOrgTempCopyName);
    if (!FileExists(temp)) return true;
    const std::string org = JoinFolder(folder, fileName);
    const std::string saved = JoinFolder(folder, kReplacedOrgName);
    if (FileExists(org) && !CopyFileA(org.c_str(), saved.c_str(), FALSE)) return false;
    return MoveFileExA(temp.c_str(), org.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

bool SetTemporaryOrganisationAside(const std::string& folder) {
    const std::string temp = JoinFolder(folder, kOrgTempCopyName);
    if (!FileExists(temp)) return true;
    return MoveFileExA(temp.c_str(), JoinFolder(folder, kReplacedOrgName).c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

int32_t OpenOrganizationWithRecovery(HWND owner, const std::string& folder, const std::string& fileName,
                                     int32_t writeChoice) {
    const bool forWriting = writeChoice == 1;
    if (!FileExists(JoinFolder(folder, kOrgTempCopyName))) return OpenOrganization(folder, fileName, forWriting);
    for (;;) {
        const INT_PTR choice = AskWhichOrganisation(owner);
        if (choice != kChoseNormal && choice != kChoseTemporary) return 30;
        if (choice == kChoseTemporary && !PutTemporaryOrganisationInPlace(folder, fileName)) {
            const std::string text = kSwapFailed + NativePathText(JoinFolder(folder, fileName));
            ShowErrorBox(owner, text.c_str(), 0, MB_OK | MB_ICONSTOP);
            continue;
        }
        const int32_t status = OpenOrganization(folder, fileName, forWriting);
        // Open, even when it reported a failed copy on the way: nothing is left to ask.
        if (status == 0 || Organisation().open) {
            // The copy not chosen is kept as "SAVE.OR~", as the replaced file is after the other
            // answer, so that the question does not come back at every later open.
            if (choice == kChoseNormal) SetTemporaryOrganisationAside(folder);
            return status;
        }
    }
}
