// The code page a form was saved with against the system's: the locale names, the warning for a
// foreign form and the "Locales Option" dialog for forms saved before the code page was recorded.
#pragma once

#include "platform/mfc/cstring.h"
#include "platform/mfc/ui/dialogs.h"

// The locale name of the code page (0: the system's ANSI code page) in one static buffer; a code
// page outside the table leaves the buffer as it was (empty at first).
const char* LocaleNameForCodePage(int codePage);
// "The saved locale in this document is ... but your system locale is ...", caption "Warning".
void ShowLocaleMismatchWarning(int codePage);

// Dialog 138: radio 1002 (the Latin locale, read-only) or 1003 (the system's locale). Escape does
// nothing; only OK closes it.
class CLocaleOptionDlg : public CDialog {
public:
    CLocaleOptionDlg();
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override {}
    // 0 for 1002, 1 for 1003; -1 before the exchange.
    int m_choice = -1;
};
