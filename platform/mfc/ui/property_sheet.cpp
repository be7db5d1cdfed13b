// Property sheets and their pages over the win32 layer's sheets. The sheet object learns its window
// when the first page is made (the page's parent) and routes it from then on; each page answers the
// sheet's notifications through its OnSetActive, OnKillActive, OnApply, OnReset and OnQueryCancel.
#include "platform/mfc/ui/dialogs.h"

#include <algorithm>

#include "platform/mfc/ui/winapp.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

// ---- Pages --------------------------------------------------------------------------------------------

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId) {
    m_psp.hInstance = AfxGetResourceHandle();
    m_psp.pszTemplate = m_lpszTemplateName;
    m_psp.pfnDlgProc = &CPropertyPage::PageProc;
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
    if (captionId) {
        m_psp.dwFlags |= PSP_USETITLE;
        m_psp.pszTitle = MAKEINTRESOURCE(static_cast<WORD>(captionId));
    }
}

CPropertyPage::CPropertyPage(const DialogTemplate* dialog, const char* caption) : CDialog() {
    m_lpDialogTemplate = dialog;
    m_psp.dwFlags = PSP_DLGINDIRECT;
    m_psp.hInstance = AfxGetResourceHandle();
    m_psp.pResource = dialog;
    m_psp.pfnDlgProc = &CPropertyPage::PageProc;
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
    if (caption) {
        title_ = caption;
        m_psp.dwFlags |= PSP_USETITLE;
        m_psp.pszTitle = title_;
    }
}

CPropertyPage::~CPropertyPage() {
    if (!sheet_) return;
    auto& pages = sheet_->pages_;
    pages.erase(std::remove(pages.begin(), pages.end(), this), pages.end());
}

INT_PTR CALLBACK CPropertyPage::PageProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG || !lParam) return FALSE;
    auto* page = reinterpret_cast<CPropertyPage*>(reinterpret_cast<const PROPSHEETPAGEA*>(lParam)->lParam);
    if (!page || !page->SubclassWindow(hwnd)) return FALSE;
    page->modal_ = true;  // ended by its sheet, never destroyed by its own OK
    if (page->sheet_) page->sheet_->SheetWindowKnown(::GetParent(hwnd));
    return page->OnInitDialog();
}

BOOL CPropertyPage::OnSetActive() {
    if (firstSetActive_)
        firstSetActive_ = false;  // OnInitDialog has just loaded the members
    else
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply() {
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }

void CPropertyPage::SetModified(BOOL changed) {
    HWND sheet = m_hWnd ? ::GetParent(m_hWnd) : 0;
    if (!sheet) return;
    ::SendMessageA(sheet, changed ? PSM_CHANGED : PSM_UNCHANGED, m_hWnd, 0);
}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // Only the sheet's own notifications: a control of the page goes the usual way.
    if (header->hwndFrom != ::GetParent(m_hWnd)) return CDialog::OnNotify(wParam, lParam, result);
    switch (header->code) {
    case PSN_SETACTIVE: *result = OnSetActive() ? 0 : -1; break;
    case PSN_KILLACTIVE: *result = OnKillActive() ? FALSE : TRUE; break;
    case PSN_APPLY: {
        const bool byOk = reinterpret_cast<PSHNOTIFY*>(lParam)->lParam != 0;
        const BOOL applied = OnApply();
        if (sheet_ && byOk && applied) sheet_->closedByOk_ = true;
        *result = applied ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
        break;
    }
    case PSN_RESET:
        if (sheet_) sheet_->closedByOk_ = false;
        OnReset();
        *result = 0;
        break;
    case PSN_QUERYCANCEL: *result = OnQueryCancel() ? FALSE : TRUE; break;
    default: return CDialog::OnNotify(wParam, lParam, result);
    }
    ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, *result);
    return TRUE;
}

// ---- Sheets -------------------------------------------------------------------------------------------

CPropertySheet::CPropertySheet() = default;

CPropertySheet::CPropertySheet(const char* caption, CWnd* parent, UINT selectPage)
    : m_pParentWnd(parent), caption_(caption) {
    m_psh.nStartPage = selectPage;
}

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage) : m_pParentWnd(parent) {
    char text[256] = {};
    ::LoadStringA(AfxGetResourceHandle(), captionId, text, sizeof text);
    caption_ = text;
    m_psh.nStartPage = selectPage;
}

CPropertySheet::~CPropertySheet() {
    for (CPropertyPage* page : pages_) page->sheet_ = nullptr;
    if (m_hWnd && !modal_) ownsWindow_ = true;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    if (!page) return;
    page->sheet_ = this;
    pages_.push_back(page);
}

void CPropertySheet::RemovePage(int index) {
    if (index < 0 || index >= GetPageCount() || m_hWnd) return;
    pages_[static_cast<size_t>(index)]->sheet_ = nullptr;
    pages_.erase(pages_.begin() + index);
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
    for (int i = 0; i < GetPageCount(); ++i)
        if (pages_[static_cast<size_t>(i)] == page) return i;
    return -1;
}

int CPropertySheet::GetActiveIndex() const {
    if (!m_hWnd) return static_cast<int>(m_psh.nStartPage);
    HWND current = static_cast<HWND>(::SendMessageA(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0));
    for (int i = 0; i < GetPageCount(); ++i)
        if (current && pages_[static_cast<size_t>(i)]->m_hWnd == current) return i;
    return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

BOOL CPropertySheet::SetActivePage(int index) {
    if (index < 0 || index >= GetPageCount()) return FALSE;
    if (!m_hWnd) {
        m_psh.nStartPage = static_cast<UINT>(index);
        return TRUE;
    }
    return static_cast<BOOL>(::SendMessageA(m_hWnd, PSM_SETCURSEL, static_cast<WPARAM>(index), 0));
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

void CPropertySheet::SetTitle(const char* text, UINT style) {
    caption_ = text ? text : "";
    m_psh.dwFlags = (m_psh.dwFlags & ~PSH_PROPTITLE) | (style & PSH_PROPTITLE);
    if (m_hWnd) ::SendMessageA(m_hWnd, PSM_SETTITLEA, style, reinterpret_cast<LPARAM>(static_cast<const char*>(caption_)));
}

BOOL CPropertySheet::PrepareHeader() {
    if (pages_.empty() || m_hWnd) return FALSE;
    pageBlocks_.clear();
    for (CPropertyPage* page : pages_) pageBlocks_.push_back(page->m_psp);
    m_psh.dwFlags |= PSH_PROPSHEETPAGE;
    m_psh.hInstance = AfxGetResourceHandle();
    if (m_pParentWnd)
        m_psh.hwndParent = m_pParentWnd->m_hWnd;
    else if (!m_psh.hwndParent && AfxGetMainWnd())
        m_psh.hwndParent = AfxGetMainWnd()->m_hWnd;
    m_psh.pszCaption = caption_;
    m_psh.nPages = static_cast<UINT>(pageBlocks_.size());
    m_psh.ppsp = pageBlocks_.data();
    closedByOk_ = false;
    return TRUE;
}

void CPropertySheet::SheetWindowKnown(HWND sheet) {
    if (m_hWnd || !sheet) return;
    if (SubclassWindow(sheet)) OnInitDialog();
}

INT_PTR CPropertySheet::DoModal() {
    if (!PrepareHeader()) return -1;
    m_psh.dwFlags &= ~PSH_MODELESS;
    modal_ = true;
    const INT_PTR result = ::PropertySheetA(&m_psh);
    modal_ = false;
    if (m_hWnd) UnsubclassWindow();
    for (CPropertyPage* page : pages_) page->firstSetActive_ = true;
    if (result < 0) return -1;
    return closedByOk_ ? IDOK : IDCANCEL;
}

BOOL CPropertySheet::Create(CWnd* parent) {
    if (parent) m_pParentWnd = parent;
    if (!PrepareHeader()) return FALSE;
    m_psh.dwFlags |= PSH_MODELESS;
    HWND sheet = static_cast<HWND>(::PropertySheetA(&m_psh));
    if (!sheet) return FALSE;
    SheetWindowKnown(sheet);
    ownsWindow_ = true;
    return TRUE;
}

void CPropertySheet::EndDialog(int result) {
    if (m_hWnd) ::EndDialog(m_hWnd, result);
}

BOOL CPropertySheet::PreTranslateMessage(MSG* msg) {
    if (modal_ || !m_hWnd) return FALSE;
    return ::PropSheet_IsDialogMessage(m_hWnd, msg);
}
