// Dialog objects over the win32 layer's dialogs and property sheets: CDialog (modal and modeless,
// from a registered template or one in memory), the data exchange between members and controls
// (DoDataExchange with the DDX_ and DDV_ helpers), and property sheets whose pages are CPropertyPage
// objects.
//
// A dialog's window is routed through its object from WM_INITDIALOG on, so OnInitDialog, the
// command and notification handlers and WindowProc overrides all see its messages. IDOK and IDCANCEL
// run OnOK and OnCancel.
#pragma once

#include "platform/mfc/ui/wnd.h"
#include "platform/win32/dialog.h"
#include "platform/win32/prsht.h"

#include <vector>

// The direction and state of one exchange. A helper that cannot take a control's value shows why,
// puts the focus on the control and fails the exchange; later helpers of that exchange do nothing.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    BOOL m_bFailed = FALSE;
    // The control's window (0 when the dialog has none with that id); remembered for Fail.
    HWND PrepareCtrl(int id);
    void Fail();
    HWND LastControl() const { return lastControl_; }

private:
    HWND lastControl_ = 0;
};

// Binds a control object to the dialog's control (once).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, CString& value);
// A whole number: a text that is not one fails the exchange with "Enter a whole number."
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// The index of the checked button of the radio group that starts at `id` (-1 when none is).
void DDX_Radio(CDataExchange* dx, int id, int& value);
// The selected position of a list or combo box (-1 for none).
void DDX_CBIndex(CDataExchange* dx, int id, int& value);
// Loading limits the edit control to `count` characters; saving fails a longer text.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int count);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(const char* templateName, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog; IDOK / IDCANCEL / the value given to EndDialog, -1 when it cannot be made.
    virtual INT_PTR DoModal();
    // A modeless dialog (shown when its template is visible).
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL CreateIndirect(const DialogTemplate* dialog, CWnd* parent = nullptr);
    // A template in memory for DoModal.
    BOOL InitModalIndirect(const DialogTemplate* dialog, CWnd* parent = nullptr);
    // Ends a modal dialog with that result; a modeless one is destroyed.
    void EndDialog(int result);

    virtual BOOL OnInitDialog();  // loads the members into the controls; TRUE: the default focus
    virtual void OnOK();          // saves the controls into the members; ends with IDOK when that worked
    virtual void OnCancel();      // ends with IDCANCEL
    virtual void DoDataExchange(CDataExchange* dx);
    // FALSE when a control's value was refused (saving only).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    BOOL PreTranslateMessage(MSG* msg) override;

    const char* m_lpszTemplateName = nullptr;  // a name or MAKEINTRESOURCE number
    const DialogTemplate* m_lpDialogTemplate = nullptr;
    CWnd* m_pParentWnd = nullptr;

    // The dialog procedure of every dialog and page with an object.
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    HWND OwnerWindow() const;
    bool modal_ = false;
};

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    CPropertyPage(const DialogTemplate* dialog, const char* caption);
    // A page that goes before its sheet leaves the sheet's list.
    ~CPropertyPage() override;

    virtual BOOL OnSetActive();    // loads the members again when the page is shown again; TRUE
    virtual BOOL OnKillActive();   // saves the controls into the members; FALSE keeps the page up
    virtual BOOL OnApply();        // OnOK; TRUE
    virtual void OnReset();        // OnCancel
    virtual BOOL OnQueryCancel();  // TRUE lets the sheet be cancelled
    // The page's OK and Cancel do not end anything: the sheet does.
    void OnOK() override {}
    void OnCancel() override {}
    // Marks the page changed (enables Apply) or unchanged.
    void SetModified(BOOL changed = TRUE);
    CPropertySheet* GetSheet() const { return sheet_; }

    PROPSHEETPAGEA m_psp;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // The dialog procedure of pages: the object travels in the page's PROPSHEETPAGE block.
    static INT_PTR CALLBACK PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    friend class CPropertySheet;
    CString title_;
    CPropertySheet* sheet_ = nullptr;
    bool firstSetActive_ = true;
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet();
    explicit CPropertySheet(const char* caption, CWnd* parent = nullptr, UINT selectPage = 0);
    explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;
    // While the sheet runs: the page shown; before: the page it will start on.
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page);
    void SetTitle(const char* text, UINT style = 0);

    // IDOK when OK closed the sheet, IDCANCEL when Cancel did, -1 when it could not be made.
    virtual INT_PTR DoModal();
    // A modeless sheet (visible).
    BOOL Create(CWnd* parent = nullptr);
    // The sheet's window is known: its first page has been made.
    virtual BOOL OnInitDialog() { return TRUE; }
    void EndDialog(int result);
    BOOL PreTranslateMessage(MSG* msg) override;

    PROPSHEETHEADERA m_psh;
    CWnd* m_pParentWnd = nullptr;

private:
    friend class CPropertyPage;
    BOOL PrepareHeader();
    void SheetWindowKnown(HWND sheet);
    std::vector<CPropertyPage*> pages_;
    std::vector<PROPSHEETPAGEA> pageBlocks_;
    CString caption_;
    bool closedByOk_ = false;
    bool modal_ = false;
};
