// The Diagram Property and New Component Diagram dialogs, their templates, the application's
// command that makes a component diagram, and the properties of a state or activity diagram.
#include "programs/umlmodeller/diagram_dialogs.h"

#include "programs/umlmodeller/classora_ids.h"
#include "programs/umlmodeller/diagram_docs.h"
#include "programs/umlmodeller/kor_app.h"
#include "programs/umlmodeller/main_frame.h"
#include "programs/umlmodeller/property_sheets.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/mfc/ui/wnd.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/presenter.h"

#include <iterator>
#include <string>

namespace {

namespace dd = diagram_dialog;

// Shows and edits a diagram's properties, and creates component diagrams under a name the user
// types. The application's commands build a dialog on the stack, pass data through its public
// members and run it modally; its OnOK either shows a message and keeps the window open or ends it
// with IDOK. The property dialog writes to the model itself, while the new-diagram dialog hands
// back just a name and leaves the duplicate check and the creation to its caller. Both windows are
// described by templates built in code and registered under the ids that the constructors pass.
constexpr int kLongestDiagramName = 235;

}  // namespace

// ---- Diagram Property ----------------------------------------------------------------------------------

CActDiagramDlg::CActDiagramDlg(CWnd* parent) : CDialog(dd::PropertyTemplate, parent) {}

// Reads from the pointer that matches m_componentMode, so the caller sets both before DoModal. If
// that pointer is null, the fields stay as the template made them.
BOOL CActDiagramDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const HWND self = GetSafeHwnd();
    if (!m_componentMode && m_pDiagram) {
        m_name = m_pDiagram->getName();
        ::SetDlgItemTextA(self, dd::Name, m_name);
        ::SetDlgItemTextA(self, dd::Documentation, m_pDiagram->getDocumentation());
        ::CheckDlgButton(self, dd::Visible, m_pDiagram->GetVisible() ? BST_CHECKED : BST_UNCHECKED);
        ::SetDlgItemTextA(self, dd::Type, m_pDiagram->IsStateDiagram() ? "STATE DIAGRAM" : "ACIVITY DIAGRAM");
        if (const CMStateModel* stateModel = m_pDiagram->GetStateModel()) ::SetDlgItemTextA(self, dd::Owner, stateModel->getName());
    } else if (m_componentMode && m_pComDiagram) {
        m_name = m_pComDiagram->getName();
        ::SetDlgItemTextA(self, dd::Name, m_name);
        ::SetDlgItemTextA(self, dd::Documentation, m_pComDiagram->getDocumentation());
        // The check box is removed in component mode, and OnOK accordingly reads it in the other
        // mode alone.
        if (const HWND visible = ::GetDlgItem(self, dd::Visible)) ::DestroyWindow(visible);
        ::SetDlgItemTextA(self, dd::Type, "COMPONENT DIAGRAM");
        if (const CMComCat* package = m_pComDiagram->getDiagramComCat()) ::SetDlgItemTextA(self, dd::Owner, package->getName());
    }
    return TRUE;
}

void CActDiagramDlg::OnOK() {
    const HWND self = GetSafeHwnd();
    const CString name = ControlText(self, dd::Name);
    // The checks come before any write, so a refused name leaves the model untouched and the
    // dialog open for another try. A name of 235 bytes passes, one of 236 is refused.
    if (name.GetLength() > kLongestDiagramName) {
        ::MessageBoxA(self, "Sorry,can not accept more than 235 bytes", nullptr, MB_OK);
        return;
    }
    // Both branches of the conditional need one type, so the component pointer is cast to the
    // common base and the other converts by itself. From here on one code path serves both modes.
    CMModelElement* diagram = m_componentMode ? static_cast<CMModelElement*>(m_pComDiagram) : m_pDiagram;
    if (!diagram) {
        EndDialog(IDOK);
        return;
    }
    // A copy of the old name is needed after setName, to find the document that still carries it
    // as its title.
    const CString current = diagram->getName();
    CKorApp* app = KorApp();
    // The diagram's own document may count as a match, so an unchanged name is let through. With
    // "A" open here and another document named "B", typing "A" passes and typing "B" is refused.
    if (app && app->CountDocumentsNamed(name) != 0 && current != name) {
        AfxMessageBox(classora_text::NameExists, MB_ICONERROR);
        return;
    }
    // An empty name keeps the old one, and a state or activity diagram called "Main" keeps its
    // name too. Typing "Flow" for such a "Main" gives no message: the name stays, while
    // documentation and visibility are still stored below. In component mode "Main" can be
    // renamed.
    const bool renamed = !name.IsEmpty() && name != current && (m_componentMode || current != "Main");
    if (renamed) {
        diagram->setName(name);
        if (app) app->RetitleDiagramDocument(current, name);
    }
    diagram->setDocumentation(ControlText(self, dd::Documentation));
    if (!m_componentMode) m_pDiagram->SetVisible(::IsDlgButtonChecked(self, dd::Visible) == BST_CHECKED ? 1 : 0);
    // Read back from the model, because the typed name may not have been taken over.
    m_name = diagram->getName();
    EndDialog(IDOK);
}

// ---- New Component Diagram -------------------------------------------------------------------------------

AddCompdlg::AddCompdlg(CWnd* parent) : CDialog(dd::NewComponentTemplate, parent) {}

BOOL AddCompdlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ::SetDlgItemTextA(GetSafeHwnd(), dd::NewComponentName, m_name);
    return TRUE;
}

void AddCompdlg::OnOK() {
    const HWND self = GetSafeHwnd();
    const CString name = ControlText(self, dd::NewComponentName);
    if (name.GetLength() > kLongestDiagramName) {
        // The limit is 235 bytes; the message has always said 35.
        ::MessageBoxA(self, "Sorry,can not accept more than 35 bytes", nullptr, MB_OK);
        return;
    }
    // Returning without EndDialog keeps the dialog open, so IDOK always comes with a name of 1 to
    // 235 bytes.
    if (name.IsEmpty()) {
        AfxMessageBox("You must specify name ", MB_OK);
        return;
    }
    // Set on acceptance alone; the caller reads it after DoModal has returned.
    m_name = name;
    EndDialog(IDOK);
}

// ---- The application's commands ---------------------------------------------------------------------------

CDiagramDoc* CKorApp::NewComponentDiagram(CMComCat* package) {
    if (!package) return nullptr;
    AddCompdlg dialog(m_pMainWnd);
    if (dialog.DoModal() != IDOK) return nullptr;
    // Tested before addComDiagram, so a clash leaves the package unchanged. The dialog has already
    // closed by then, and the user has to start the command again.
    if (CountDocumentsNamed(dialog.m_name) != 0) {
        AfxMessageBox(classora_text::NameExists, MB_ICONERROR);
        return nullptr;
    }
    CMComDiagram* diagram = package->addComDiagram(dialog.m_name);
    if (!diagram) return nullptr;
    // The document is opened under the diagram's name. Later lookups by title, such as the tab
    // selection below and RetitleDiagramDocument, depend on the two being equal.
    CDiagramDoc* document = OpenDiagramDocument(kComponentDocs, dialog.m_name, TRUE);
    if (!document) return nullptr;
    // For this kind the call just stores the pointer, since the view made its control when it was
    // created.
    document->AttachDiagram(diagram);
    if (CFrameWnd* frame = document->Frame()) {
        frame->ShowWindow(SW_SHOWMAXIMIZED);
        if (CMainFrame* main = MainFrame()) main->MDIActivate(frame);
    }
    RefreshModelViews();
    if (CMainFrame* main = MainFrame()) main->m_wndTabs.SelectTabByTitle(dialog.m_name);
    return document;
}

// Any class type other than StateActivityDiagram is cast to a component diagram unchecked, so
// callers must pass one of these two kinds. The result of DoModal is not needed, as OnOK does the
// writing.
void CKorApp::ShowDiagramDialog(CMModelElement* diagram) {
    if (!diagram) return;
    CActDiagramDlg dialog(m_pMainWnd);
    if (diagram->getClassType() == uml_type::StateActivityDiagram) {
        dialog.m_pDiagram = static_cast<CMStateActivityDiagram*>(diagram);
    } else {
        dialog.m_pComDiagram = static_cast<CMComDiagram*>(diagram);
        dialog.m_componentMode = 1;
    }
    dialog.DoModal();
}

// ---- Templates ----------------------------------------------------------------------------------------------

void RegisterDiagramDialogTemplates() {
    HINSTANCE instance = AfxGetResourceHandle();
    {
        // Static, so that the pointer kept in dialog.items stays valid after this block. Labels
        // have id 0 because no code addresses them. ES_WANTRETURN makes Enter start a new line in
        // the documentation instead of pressing OK.
        static const DialogItem items[] = {
            {0, "Static", "Diagram Name", SS_LEFT, 7, 9, 60, 8},
            {dd::Name, "Edit", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 70, 7, 160, 13},
            {0, "Static", "Diagram Type", SS_LEFT, 7, 27, 60, 8},
            {dd::Type, "Edit", "", ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, 70, 25, 160, 13},
            {0, "Static", "Owner", SS_LEFT, 7, 45, 60, 8},
            {dd::Owner, "Edit", "", ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, 70, 43, 160, 13},
            {0, "Static", "Documentation", SS_LEFT, 7, 63, 60, 8},
            {dd::Documentation, "Edit", "", ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 74, 223, 50},
            {dd::Visible, "Button", "Visible", BS_AUTOCHECKBOX | WS_TABSTOP, 7, 132, 60, 10},
            {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 126, 130, 50, 14},
            {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 180, 130, 50, 14},
        };
        DialogTemplate dialog;
        dialog.caption = "Diagram Property";
        // The size follows from the items plus a margin of 7: Cancel ends at 180 + 50 = 230 across
        // and 130 + 14 = 144 down, giving 237 by 151. Moving or adding items means working these
        // out again.
        dialog.cx = 237;
        dialog.cy = 151;
        dialog.items = items;
        dialog.count = std::size(items);
        RegisterDialogTemplate(instance, MAKEINTRESOURCE(dd::PropertyTemplate), dialog);
    }
    {
        static const DialogItem items[] = {
            {0, "Button", "Name", BS_GROUPBOX, 7, 7, 183, 30},
            {dd::NewComponentName, "Edit", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 14, 18, 169, 13},
            {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 86, 43, 50, 14},
            {IDCANCEL, "Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 140, 43, 50, 14},
        };
        DialogTemplate dialog;
        dialog.caption = "New Component Diagram";
        // The same margin of 7 applies: 140 + 50 + 7 = 197 across and 43 + 14 + 7 = 64 down.
        dialog.cx = 197;
        dialog.cy = 64;
        dialog.items = items;
        dialog.count = std::size(items);
        RegisterDialogTemplate(instance, MAKEINTRESOURCE(dd::NewComponentTemplate), dialog);
    }
}
