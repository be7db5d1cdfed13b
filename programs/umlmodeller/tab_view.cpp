// The tab strip along the bottom of the main frame: one tab per open diagram document, rebuilt
// from the six templates whenever the set of documents changes.
#include "programs/umlmodeller/classora_ids.h"
#include "programs/umlmodeller/diagram_docs.h"
#include "programs/umlmodeller/kor_app.h"
#include "programs/umlmodeller/main_frame.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/win32/commctrl_bars.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "platform/win32/strings.h"
#include "platform/win32/notify.h"

IMPLEMENT_DYNAMIC(CTabView, CControlBar)

namespace {

constexpr UINT kTabControlId = 314;
constexpr int kBarHeight = 30;
// Tabs along the bottom edge (the control draws them as it draws them at the top).
constexpr DWORD kTabsAtBottom = 0x0002;

// Template order of the tabs, with each kind's image.
struct TabKind {
    int kind;
    int image;
};
constexpr TabKind kTabOrder[] = {{kClassDocs, 0},         {kUseCaseDocs, 3},       {kCollaborationDocs, 1},
                                 {kSequenceDocs, 2},      {kStateActivityDocs, 4}, {kComponentDocs, 5}};
// The icons of images 0 to 5.
constexpr int kTabIcons[] = {184, 178, 177, 188, 195, 224};
constexpr int kActivationOrder[] = {kClassDocs, kUseCaseDocs, kCollaborationDocs, kSequenceDocs, kStateActivityDocs,
                                    kComponentDocs};

}  // namespace

CTabView::~CTabView() {
    delete m_pTabCtrl;
    m_pTabCtrl = nullptr;
}

BOOL CTabView::Create(CMainFrame* frame) {
    m_pParent = frame;
    if (!CreateDockedBar(this, frame, "tab Project", classora_id::TabBar, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_BOTTOM, 100,
                         kBarHeight))
        return FALSE;
    m_pTabCtrl = new CTabCtrl;
    CRect client;
    GetClientRect(&client);
    if (!m_pTabCtrl->Create(WS_CHILD | WS_VISIBLE | kTabsAtBottom, client, this, kTabControlId)) return FALSE;
    if (GetACP() == 1252) {
        m_pTabCtrl->SendMessage(WM_SETFONT, static_cast<WPARAM>(GetStockObject(ANSI_VAR_FONT)), FALSE);
    } else {
        LOGFONTA logical{};
        logical.lfCharSet = DEFAULT_CHARSET;
        if (m_font.CreateFontIndirect(&logical)) m_pTabCtrl->SetFont(&m_font, FALSE);
    }
    m_images.Create(16, 16, ILC_COLOR4 | ILC_MASK, 5, 2);
    for (int icon : kTabIcons) m_images.Add(LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(icon)));
    m_pTabCtrl->SetImageList(&m_images);
    return TRUE;
}

void CTabView::RebuildTabs() {
    CKorApp* app = KorApp();
    if (!m_pTabCtrl || !app) return;
    // The diagram chosen before the rebuild is chosen again and brought to the front.
    const int selected = m_pTabCtrl->GetCurSel();
    const CString remembered = selected >= 0 ? m_pTabCtrl->GetItemText(selected) : CString();
    m_pTabCtrl->DeleteAllItems();
    for (const TabKind& tab : kTabOrder)
        for (CDiagramDoc* document : app->DocumentsOfKind(tab.kind))
            m_pTabCtrl->InsertItem(m_pTabCtrl->GetItemCount(), document->GetTitle(), tab.image);
    if (!remembered.IsEmpty()) SelectTabByTitle(remembered);
}

int CTabView::MarkTab(const CString& title) {
    if (!m_pTabCtrl) return -1;
    for (int i = 0; i < m_pTabCtrl->GetItemCount(); ++i)
        if (m_pTabCtrl->GetItemText(i) == title) {
            m_pTabCtrl->SetCurSel(i);
            return i;
        }
    return -1;
}

int CTabView::SelectTabByTitle(CString title) {
    if (!m_pTabCtrl) return -1;
    for (int i = 0; i < m_pTabCtrl->GetItemCount(); ++i)
        if (m_pTabCtrl->GetItemText(i) == title) {
            m_pTabCtrl->SetCurSel(i);
            ActivateSelectedTab();
            return i;
        }
    return -1;
}

void CTabView::SelectTabByIndex(int index) {
    if (!m_pTabCtrl || index < 0 || index >= m_pTabCtrl->GetItemCount()) return;
    m_pTabCtrl->SetCurSel(index);
    ActivateSelectedTab();
}

void CTabView::ActivateSelectedTab() {
    CKorApp* app = KorApp();
    if (!m_pTabCtrl || !app) return;
    const int selected = m_pTabCtrl->GetCurSel();
    if (selected < 0) return;
    const CString text = m_pTabCtrl->GetItemText(selected);
    CDiagramDoc* found = nullptr;
    for (int kind : kActivationOrder)
        for (CDiagramDoc* document : app->DocumentsOfKind(kind))
            if (document->GetTitle() == text) found = document;
    if (!found) return;
    if (CFrameWnd* frame = found->Frame()) {
        frame->ShowWindow(SW_SHOWMAXIMIZED);
        if (CMainFrame* main = app->MainFrame()) main->MDIActivate(frame);
    }
    app->SetCurrentPackageFromDocument(found);
}

void CTabView::modelChanged(char kind, char operation, void*) {
    const bool watched = kind == uml_type::ScenarioObject || kind == uml_type::ClassDiagram || kind == uml_type::ScenarioDiagram;
    if (watched && operation >= uml_change::Added && operation <= uml_change::Deleted) RebuildTabs();
}

CSize CTabView::BarSize() {
    int width = 0;
    if (m_pParent && m_pParent->GetSafeHwnd()) {
        CRect frame;
        m_pParent->GetClientRect(&frame);
        width = frame.Width();
    }
    return CSize(width, kBarHeight);
}

CSize CTabView::CalcFixedLayout(BOOL, BOOL) { return BarSize(); }

CSize CTabView::CalcDynamicLayout(int, DWORD) { return BarSize(); }

BOOL CTabView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == kTabControlId && header->code == TCN_SELCHANGE) {
            ActivateSelectedTab();
            if (result) *result = 0;
            return TRUE;
        }
    }
    if (message == WM_SIZE && m_pTabCtrl && m_pTabCtrl->GetSafeHwnd()) {
        CRect client;
        GetClientRect(&client);
        m_pTabCtrl->MoveWindow(client, FALSE);
    }
    return CControlBar::OnWndMsg(message, wParam, lParam, result);
}

// ---- The application's side ------------------------------------------------------------------------

void CKorApp::SetCurrentPackageFromDocument(CDocument* document) {
    auto* diagramDocument = dynamic_cast<CDiagramDoc*>(document);
    if (!diagramDocument || !diagramDocument->GetDiagram()) return;
    CMModelElement* diagram = diagramDocument->GetDiagram();
    CMCategory* package = nullptr;
    switch (diagramDocument->Kind()) {
    case kClassDocs:
    case kUseCaseDocs: package = static_cast<CMClassDiagram*>(diagram)->getDiagramCategory(); break;
    case kCollaborationDocs:
    case kSequenceDocs: package = static_cast<CMScenarioDiagram*>(diagram)->getDiagramCategory(); break;
    default: return;
    }
    if (package) m_pCurrentPackage = package;
}
