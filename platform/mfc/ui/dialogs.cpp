// CDialog and the data exchange. The dialog procedure routes the window through its object when
// WM_INITDIALOG arrives (the object travels in the init parameter, or in a page's PROPSHEETPAGE);
// from then on every message reaches the object first and the dialog manager gets what it leaves.
#include "platform/mfc/ui/dialogs.h"

#include "platform/mfc/ui/winapp.h"
#include "platform/win32/presenter.h"
#include "ui_state.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

// Runs dialogs and moves values between their controls and an object's members. DoModal and the
// Create calls pass the object to DialogProc, which attaches it to the window and calls
// OnInitDialog, and that fills the controls through UpdateData(FALSE). OnOK calls UpdateData(TRUE)
// and closes the dialog if no exchange failed. DoDataExchange serves both directions, with
// m_bSaveAndValidate telling which. modal_ decides how EndDialog closes the window.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

// ---- Data exchange ------------------------------------------------------------------------------------

HWND CDataExchange::PrepareCtrl(int id) {
    // Remembered for Fail and for a DDV check that follows. A control that isn't found is
    // remembered as 0, so Fail then moves no focus.
    lastControl_ = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : 0;
    return lastControl_;
}

void CDataExchange::Fail() {
    // From here on the exchange functions return at once, so the user hears of the first error and
    // the members after it keep their values.
    m_bFailed = TRUE;
    if (lastControl_) {
        ::SetFocus(lastControl_);
        ::SendMessageA(lastControl_, EM_SETSEL, 0, -1);
    }
}

namespace {

CString ControlText(HWND control) {
    const int length = ::GetWindowTextLengthA(control);
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    // The length asked for may exceed what is copied, so the count returned here sets the string's
    // length.
    const int got = ::GetWindowTextA(control, buffer.data(), length + 1);
    return CString(buffer.data(), got);
}

void RefuseExchange(CDataExchange* dx, const char* text) {
    // The message comes before Fail, so that the focus Fail sets isn't taken by the message box.
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    dx->Fail();
}

}  // namespace

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // Binds a control once: later exchanges find m_hWnd set and leave it alone.
    if (dx->m_bFailed || control.m_hWnd) return;
    HWND hwnd = dx->PrepareCtrl(id);
    if (hwnd) control.SubclassWindow(hwnd);
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    if (dx->m_bFailed) return;
    HWND control = dx->PrepareCtrl(id);
    if (!control) return;
    if (dx->m_bSaveAndValidate)
        value = ControlText(control);
    else
        ::SetWindowTextA(control, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
    if (dx->m_bFailed) return;
    HWND control = dx->PrepareCtrl(id);
    if (!control) return;
    if (!dx->m_bSaveAndValidate) {
        ::SetWindowTextA(control, std::to_string(value).c_str());
        return;
    }
    CString text = ControlText(control);
    // Trailing blanks would stop the parser before the end and get a number like "42 " refused.
    text.Trim();
    const char* begin = text;
    char* end = nullptr;
    // strtoll sets errno on overflow but doesn't clear it, so an old ERANGE would pass for a new
    // one.
    errno = 0;
    const long long parsed = std::strtoll(begin, &end, 10);
    // Refuses empty text, "12a" where parsing stops at the a, and 3000000000, which fits long long
    // but not int. The member keeps its old value.
    if (text.IsEmpty() || *end != '\0' || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) {
        RefuseExchange(dx, "Enter a whole number.");
        return;
    }
    value = static_cast<int>(parsed);
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    if (dx->m_bFailed) return;
    HWND control = dx->PrepareCtrl(id);
    if (!control) return;
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageA(control, BM_GETCHECK, 0, 0));
    else
        ::SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
    if (dx->m_bFailed) return;
    HWND first = dx->PrepareCtrl(id);
    if (!first) return;
    // Stays -1 when no button of the group is checked.
    if (dx->m_bSaveAndValidate) value = -1;
    // The group runs from its first button to the next control that starts a group.
    int index = 0;
    // Walks the sibling windows in order and counts each, so the third button gives 2 and another
    // control in between would take a number too. When filling the controls, a value of -1 matches
    // no index and clears the group.
    for (HWND button = first; button; button = ::GetWindow(button, GW_HWNDNEXT), ++index) {
        if (button != first && (::GetWindowLongA(button, GWL_STYLE) & WS_GROUP)) break;
        if (dx->m_bSaveAndValidate) {
            if (static_cast<WPARAM>(::SendMessageA(button, BM_GETCHECK, 0, 0)) == BST_CHECKED) value = index;
        } else {
            ::SendMessageA(button, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
}

// A box without a selection reads as -1, and writing -1 clears the selection.
void DDX_CBIndex(CDataExchange* dx, int id, int& value) {
    if (dx->m_bFailed) return;
    HWND control = dx->PrepareCtrl(id);
    if (!control) return;
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageA(control, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
}

// Must directly follow the DDX_Text of the same control, whose window it takes from LastControl.
// Filling the controls limits typing; saving checks the length, so with a count of 8 a text of 8
// passes and 9 is refused.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int count) {
    if (dx->m_bFailed) return;
    if (!dx->m_bSaveAndValidate) {
        // The edit control of the DDX_Text just before.
        if (HWND control = dx->LastControl()) ::SendMessageA(control, EM_LIMITTEXT, static_cast<WPARAM>(count), 0);
        return;
    }
    if (value.GetLength() > count) {
        RefuseExchange(dx, ("Enter no more than " + std::to_string(count) + " characters.").c_str());
    }
}

// ---- Dialogs ------------------------------------------------------------------------------------------

CDialog::CDialog() {
    // The lambdas call virtual methods, so an override of OnOK or OnCancel is reached without
    // mapping the command again.
    MapCommand(IDOK, [this] { OnOK(); });
    MapCommand(IDCANCEL, [this] { OnCancel(); });
}
CDialog::CDialog(UINT templateId, CWnd* parent) : CDialog() {
    m_lpszTemplateName = MAKEINTRESOURCE(static_cast<WORD>(templateId));
    m_pParentWnd = parent;
}
CDialog::CDialog(const char* templateName, CWnd* parent) : CDialog() {
    m_lpszTemplateName = templateName;
    m_pParentWnd = parent;
}
CDialog::~CDialog() {
    if (m_hWnd && !modal_) ownsWindow_ = true;  // a modeless dialog goes with its object
}

HWND CDialog::OwnerWindow() const {
    // The parent given wins, then the application's main window; with neither, the dialog has no
    // owner.
    if (m_pParentWnd) return m_pParentWnd->m_hWnd;
    CWnd* main = AfxGetMainWnd();
    return main ? main->m_hWnd : 0;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    // Just the first message with an object attached matters here. FALSE leaves the others to the
    // dialog manager.
    if (message != WM_INITDIALOG || !lParam) return FALSE;
    auto* dialog = reinterpret_cast<CDialog*>(lParam);
    if (!dialog->SubclassWindow(hwnd)) return FALSE;
    // The result goes to the dialog manager: TRUE lets it set the initial focus, FALSE means the
    // dialog has set it.
    return dialog->OnInitDialog();
}

INT_PTR CDialog::DoModal() {
    // An object that already has a window can't run a second one.
    if (m_hWnd) return -1;
    // Set before the window exists, because OnInitDialog may already call EndDialog, which reads
    // it.
    modal_ = true;
    INT_PTR result;
    // A template in memory takes precedence over a resource name.
    if (m_lpDialogTemplate)
        result = DialogBoxIndirectParamA(AfxGetResourceHandle(), m_lpDialogTemplate, OwnerWindow(), &DialogProc,
                                         reinterpret_cast<LPARAM>(this));
    else
        result = DialogBoxParamA(AfxGetResourceHandle(), m_lpszTemplateName, OwnerWindow(), &DialogProc,
                                 reinterpret_cast<LPARAM>(this));
    modal_ = false;
    return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    if (m_hWnd) return FALSE;
    m_lpszTemplateName = MAKEINTRESOURCE(static_cast<WORD>(templateId));
    // A null parent keeps the one from the constructor.
    if (parent) m_pParentWnd = parent;
    HWND hwnd = CreateDialogParamA(AfxGetResourceHandle(), m_lpszTemplateName, OwnerWindow(), &DialogProc,
                                   reinterpret_cast<LPARAM>(this));
    if (hwnd) ownsWindow_ = true;
    return hwnd != 0;
}

BOOL CDialog::CreateIndirect(const DialogTemplate* dialog, CWnd* parent) {
    if (m_hWnd || !dialog) return FALSE;
    m_lpDialogTemplate = dialog;
    if (parent) m_pParentWnd = parent;
    HWND hwnd = CreateDialogIndirectParamA(AfxGetResourceHandle(), dialog, OwnerWindow(), &DialogProc,
                                           reinterpret_cast<LPARAM>(this));
    if (hwnd) ownsWindow_ = true;
    return hwnd != 0;
}

// Shows nothing yet: the pointer is kept for DoModal, so the template must stay alive until then.
BOOL CDialog::InitModalIndirect(const DialogTemplate* dialog, CWnd* parent) {
    if (!dialog) return FALSE;
    m_lpDialogTemplate = dialog;
    if (parent) m_pParentWnd = parent;
    return TRUE;
}

void CDialog::EndDialog(int result) {
    if (!m_hWnd) return;
    // Ending a modal dialog makes its loop stop and DoModal return the result. A modeless one is
    // simply destroyed and the result is dropped.
    if (modal_)
        ::EndDialog(m_hWnd, result);
    else
        DestroyWindow();
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // A refused value keeps the dialog open, with the focus on the control that failed.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

// Closes without an exchange, so the members keep the values they had.
void CDialog::OnCancel() { EndDialog(IDCANCEL); }
void CDialog::DoDataExchange(CDataExchange*) {}

// FALSE means a refused value or a dialog without a window.
BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    if (!m_hWnd) return FALSE;
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return !dx.m_bFailed;
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    // A modal dialog's loop does the dialog keys itself.
    if (modal_ || !m_hWnd) return FALSE;
    // Gives a modeless dialog its Tab, Enter and Escape keys from the application's loop; TRUE
    // means the message is used up.
    return ::IsDialogMessageA(m_hWnd, msg);
}
