// Locale names, the mismatch warning and the locale choice for forms without a code page.
#include "programs/formdesigner/form_locale.h"

#include "programs/formdesigner/panelcraft_ids.h"

#include "shared/xmlencoding/code_page_locales.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"

#include <cstring>

namespace id = panelcraft_id;

namespace {

// Puts code pages into words for the user and asks how to open a form that records none. The
// warning names the form's locale and the system's, with a fallback text for a page that the
// shared table lacks. The dialog starts on the Latin choice, changes its description with the
// radio buttons and leaves its answer in m_choice for the caller to read after DoModal.
const char* NameOrUnknown(int codePage) {
    const char* name = CodePageLocaleName(codePage);
    return name ? name : "unknown ";
}

const char* kLatinDescription =
    "The default locale is Latin Locale - US, Western Europe -If you choose this option, the document will be "
    "opened as read only document and changes can not be saved";

}  // namespace

const char* LocaleNameForCodePage(int codePage) {
    static char buffer[64] = "";
    // Code page 0 stands for the system's.
    if (codePage == 0) codePage = static_cast<int>(GetACP());
    if (const char* name = CodePageLocaleName(codePage)) {
        std::strncpy(buffer, name, sizeof buffer - 1);
        // strncpy writes no terminator when the name has 63 characters or more.
        buffer[sizeof buffer - 1] = 0;
    }
    // The buffer is shared by all calls, so a caller must use or copy the name before another call
    // overwrites it.
    return buffer;
}

void ShowLocaleMismatchWarning(int codePage) {
    CString text;
    // Both names come from NameOrUnknown, because two calls of LocaleNameForCodePage in one
    // argument list would return the same buffer and print one locale twice.
    text.Format("The saved locale in this document is %s but your system locale is %s. The document will open as read "
                "only, changes can not be saved and data may not be displayed correctly.",
                NameOrUnknown(codePage), NameOrUnknown(static_cast<int>(GetACP())));
    MessageBoxA(0, text, "Warning", MB_OK);
}

CLocaleOptionDlg::CLocaleOptionDlg() : CDialog(id::LocaleDialog, nullptr) {}

BOOL CLocaleOptionDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ::CheckRadioButton(GetSafeHwnd(), id::LocaleLatin, id::LocaleSystem, id::LocaleLatin);
    ::SetDlgItemTextA(GetSafeHwnd(), id::LocaleDescription, kLatinDescription);
    return TRUE;
}

BOOL CLocaleOptionDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case id::LocaleLatin: ::SetDlgItemTextA(GetSafeHwnd(), id::LocaleDescription, kLatinDescription); return TRUE;
    case id::LocaleSystem: {
        CString text = CString("Your Current Locale is ") + LocaleNameForCodePage(static_cast<int>(GetACP())) +
                       ". If you choose this option, the document will be opened normally, Latin Locale - US, "
                       "Western Europe - data will not be affected.";
        ::SetDlgItemTextA(GetSafeHwnd(), id::LocaleDescription, text);
        return TRUE;
    }
    case IDCANCEL: return TRUE;  // Escape does nothing
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

void CLocaleOptionDlg::OnOK() {
    // The button is read while the dialog's window still exists, before EndDialog.
    m_choice = ::IsDlgButtonChecked(GetSafeHwnd(), id::LocaleSystem) == BST_CHECKED ? 1 : 0;
    EndDialog(IDOK);
}
