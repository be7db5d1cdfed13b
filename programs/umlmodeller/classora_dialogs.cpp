// The New Diagram and Locales Option dialogs.
#include "programs/umlmodeller/classora_dialogs.h"

#include "programs/umlmodeller/classora_ids.h"
#include "programs/umlmodeller/code_page.h"
#include "shared/xmlencoding/code_page_locales.h"

#include "platform/win32/common_dialogs.h"
#include "platform/win32/controls.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"

namespace id = classora_id;

// ---- New Diagram ---------------------------------------------------------------------------------

CAddViewDlg::CAddViewDlg(CWnd* parent) : CDialog(id::NewDiagramDialog, parent) {}

BOOL CAddViewDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ::SendMessageA(::GetDlgItem(GetSafeHwnd(), id::NewDiagramName), EM_LIMITTEXT, 235, 0);
    ::CheckDlgButton(GetSafeHwnd(), id::NewDiagramEnhanced, BST_CHECKED);
    // CheckDlgButton sends no click, so OnCommand does not run and the member has to be set here
    // to agree with the box.
    m_enhanced = TRUE;
    return TRUE;
}

// The kind is recorded as each button is clicked, and OnOK tests m_kind without asking the
// buttons. Until the first click it stays None.
BOOL CAddViewDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case id::NewDiagramClass: m_kind = Class; return TRUE;
    case id::NewDiagramCollaboration: m_kind = Collaboration; return TRUE;
    case id::NewDiagramSequence: m_kind = Sequence; return TRUE;
    case id::NewDiagramUseCase: m_kind = UseCase; return TRUE;
    case id::NewDiagramEnhanced:
        // Reads the box's state instead of flipping the member, so the two cannot drift apart.
        m_enhanced = ::IsDlgButtonChecked(GetSafeHwnd(), id::NewDiagramEnhanced) == BST_CHECKED;
        return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

void CAddViewDlg::OnOK() {
    // The edit field is limited to 235 characters, so single-byte text and its closing zero take
    // at most 236 of these 256 bytes.
    char text[256] = {};
    ::GetDlgItemTextA(GetSafeHwnd(), id::NewDiagramName, text, sizeof text);
    m_name = text;
    // Returning without EndDialog keeps the dialog open, with what was entered, after the message.
    if (m_name.IsEmpty() || m_kind == None) {
        AfxMessageBox(classora_text::NameAndType, MB_OK);
        return;
    }
    EndDialog(IDOK);
}

// ---- Locales Option ------------------------------------------------------------------------------

const char* GetLocaleName(int codePage) {
    // Zero stands for the system's ANSI code page. A page missing from the table gives a fixed
    // text, so the result is never null.
    if (codePage == 0) codePage = static_cast<int>(GetACP());
    const char* name = CodePageLocaleName(codePage);
    return name ? name : "Unknown ";
}

// The flag changes only the capitals: the dialog opens with "Read Only", and clicking the Latin
// choice again shows "read only".
CString LatinExplanation(bool first) {
    return CString("The default locale is Latin Locale - US, Western Europe -If you choose this option, the document "
                   "will be opened as ") +
           (first ? "Read Only" : "read only") + " document and changes can not be saved";
}

CString SystemLocaleExplanation() {
    // A system code page outside the table names no locale.
    const int system = static_cast<int>(GetACP());
    const char* known = CodePageLocaleName(system);
    const CString name = known ? known : "";
    return "Your Current Locale is " + name +
           ". If you choose this option, the document will be opened normally, Latin Locale - US, Western Europe - "
           "data will not be affected.";
}

CCPOptionDlg::CCPOptionDlg() : CDialog(id::LocaleOptionDialog, nullptr) {}

// CheckRadioButton sends no click, so the explanation for the preselected Latin choice is set here
// and not through OnCommand.
BOOL CCPOptionDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ::SetDlgItemTextA(GetSafeHwnd(), id::LocaleExplanation, LatinExplanation(true));
    ::CheckRadioButton(GetSafeHwnd(), id::LocaleLatin, id::LocaleSystem, id::LocaleLatin);
    return TRUE;
}

BOOL CCPOptionDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case id::LocaleLatin: ::SetDlgItemTextA(GetSafeHwnd(), id::LocaleExplanation, LatinExplanation(false)); return TRUE;
    case id::LocaleSystem: ::SetDlgItemTextA(GetSafeHwnd(), id::LocaleExplanation, SystemLocaleExplanation()); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

void CCPOptionDlg::OnOK() {
    // Anything but the system choice counts as Latin, so after OK the option is 0 or 1 and no
    // longer its initial -1.
    m_option = ::IsDlgButtonChecked(GetSafeHwnd(), id::LocaleSystem) == BST_CHECKED ? 1 : 0;
    EndDialog(IDOK);
}

CString AskFilePath(HWND owner, bool save, const char* filter, const char* defaultExtension, bool askOverwrite,
                    bool startInWorkingFolder) {
    // The dialog reads this buffer for a proposed name and writes the chosen path back to it;
    // starting empty proposes none.
    char path[MAX_PATH] = {};
    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof folder, folder);
    OPENFILENAMEA ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrInitialDir = startInWorkingFolder ? folder : nullptr;
    ofn.lpstrDefExt = defaultExtension;
    // The overwrite question needs both flags: askOverwrite is true by default but has no effect
    // when opening.
    ofn.Flags = OFN_HIDEREADONLY | (save && askOverwrite ? OFN_OVERWRITEPROMPT : 0);
    const BOOL chosen = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    // The dialog functions also return FALSE on an error, so an empty result covers failure as
    // well as cancelling.
    return chosen ? CString(path) : CString();
}
