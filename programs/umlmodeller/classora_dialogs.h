// The modeller's two small questions: the name and kind of a new diagram ("New Diagram"), and the
// code page of a model file that carries none ("Locales Option").
#pragma once

#include "platform/mfc/ui/dialogs.h"

class CAddViewDlg : public CDialog {
public:
    enum Kind { None = 0, Class = 1, Collaboration = 2, Sequence = 3, UseCase = 4 };
    explicit CAddViewDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    // OK only with a name and a kind.
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CString m_name;
    int m_kind = None;
    BOOL m_enhanced = TRUE;
};

// Cannot be cancelled: only OK ends it, with 0 (Latin, 1252) or 1 (the system's code page).
class CCPOptionDlg : public CDialog {
public:
    CCPOptionDlg();
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override {}
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    int m_option = -1;
};

// The explanations the Locales Option dialog shows for its two choices.
CString LatinExplanation(bool first);
CString SystemLocaleExplanation();

// The file Open or Save dialog over the current working folder with the filter (text and pattern
// pairs, each ended by a zero) and default extension, the read-only box hidden; the path chosen,
// empty when cancelled. Saving asks before overwriting unless told not to; the dialog may also start
// where the system chooses instead of the working folder.
CString AskFilePath(HWND owner, bool save, const char* filter, const char* defaultExtension, bool askOverwrite = true,
                    bool startInWorkingFolder = true);
