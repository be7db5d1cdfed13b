// The Instances and Sub Diagrams pages of the class, package and use-case sheets, and the Diagram
// Property dialog.
#include "programs/umlmodeller/classora_ids.h"
#include "programs/umlmodeller/kor_app.h"
#include "programs/umlmodeller/main_frame.h"
#include "programs/umlmodeller/property_sheets.h"
#include "programs/umlmodeller/sheet_ids.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

namespace {

namespace did = sheet_id;

// The item count is the index just past the last row, so each call appends and the rows keep the
// order of the calls. The image is an index into the image list that the page's OnInitDialog gave
// to the list control, so the two have to agree.
void AddRow(HWND list, const CString& name, int image) {
    LVITEMA item;
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    item.pszText = const_cast<char*>(static_cast<const char*>(name));
    item.iImage = image;
    ::SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

// The text of a diagram row doubles as the title of its tab, which is what lets the View button
// find the window. An empty name, as when there is no row to read, leaves the tabs as they are.
void ActivateTab(const CString& name) {
    if (name.IsEmpty()) return;
    if (CMainFrame* main = KorApp()->MainFrame()) main->m_wndTabs.SelectTabByTitle(name);
}

// Whether a class or use-case diagram shows the element of the owner kind.
bool Shows(CMClassDiagram* diagram, int ownerKind, const CMModelElement* element) {
    // The kinds are 1 for a class and 4 for a package, and whatever else comes in is looked up as
    // a use case. The lookup goes by object id and not by name, so elements of the same name are
    // told apart.
    switch (ownerKind) {
    case 1: return diagram->getClass(element->getOID()) != nullptr;
    case 4: return diagram->getCategory(element->getOID()) != nullptr;
    default: return diagram->getUseCase(element->getOID()) != nullptr;
    }
}

// The element's state model: a class's or use case's, or a package's.
CMStateModel* StateModelOf(CMModelElement* element) {
    if (!element) return nullptr;
    // The class type decides the downcast. Use cases share the cast to CMClass with classes, so
    // this holds only while a use case is also a CMClass. Other kinds of element give null, which
    // callers have to check.
    switch (element->getClassType()) {
    case uml_type::Class:
    case uml_type::UseCase: return static_cast<CMClass*>(element)->GetStateModel();
    case uml_type::Category: return static_cast<CMCategory*>(element)->GetStateModel();
    default: return nullptr;
    }
}

// Answers for the same kinds as StateModelOf without fetching the model. Fill and OnNotify of the
// Sub Diagrams page ask this first and fetch the model only on a yes. A new kind of owner has to
// be added to both switches.
bool HasStateModel(const CMModelElement* element) {
    if (!element) return false;
    switch (element->getClassType()) {
    case uml_type::Class:
    case uml_type::UseCase: return static_cast<const CMClass*>(element)->HasStateModel();
    case uml_type::Category: return static_cast<const CMCategory*>(element)->HasStateModel();
    default: return false;
    }
}

}  // namespace

// ---- Instances -------------------------------------------------------------------------------------------------

CInstancesDlg::~CInstancesDlg() {
    // The list is null until OnInitDialog has run, so a page whose dialog was never created has
    // nothing to free.
    if (m_images) ImageList_Destroy(m_images);
}

BOOL CInstancesDlg::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // The order of the colours matters: Fill stores what DiagramIcon returns as the row's image,
    // and that number picks the colour here by position. The list is made once and kept if the
    // dialog is initialised again.
    if (!m_images) m_images = SolidImageList({RGB(255, 255, 160), RGB(160, 220, 255), RGB(200, 160, 255), RGB(160, 255, 160)});
    ::SendDlgItemMessageA(m_hWnd, static_cast<int>(did::DiagramList), LVM_SETIMAGELIST, LVSIL_SMALL, static_cast<LPARAM>(m_images));
    return TRUE;
}

BOOL CInstancesDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Only the View button is handled here; returning TRUE ends its routing, and every other
    // command goes on to the base page.
    if (LOWORD(wParam) == did::View) {
        ActivateTab(ListRowText(::GetDlgItem(m_hWnd, static_cast<int>(did::DiagramList))));
        return TRUE;
    }
    return CModelPage::OnCommand(wParam, lParam);
}

// Rebuilds the page from scratch. Fields and rows are emptied before the element is looked up, so
// a page without an element or a root package ends up blank instead of showing the previous one.
// The element is asked for through m_element on each call, so the page follows whatever its sheet
// currently holds.
void CInstancesDlg::Fill() {
    HWND list = ::GetDlgItem(m_hWnd, static_cast<int>(did::DiagramList));
    for (UINT field : {did::Name, did::Type, did::OwnerPackage}) SetText(field, "");
    ::SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    CMModelElement* element = m_element ? m_element() : nullptr;
    CMCategory* root = KorApp()->RootPackage();
    m_modified = false;
    if (!element || !root) return;
    SetText(did::Name, element->getName());
    // The owner kind alone picks the cast, with no look at the element itself, so it must match
    // what m_element returns: 1 for a class, 4 for a package, and a use case for the rest.
    switch (m_ownerKind) {
    case 1:
        SetText(did::Type, "Class");
        if (CMCategory* package = static_cast<CMClass*>(element)->getCategory()) SetText(did::OwnerPackage, package->getName());
        break;
    case 4: {
        SetText(did::Type, "Package");
        const CMCategory* parent = static_cast<CMCategory*>(element)->getParent();
        // A package without a parent is the top of the tree and shows "None" here; the Sub
        // Diagrams page shows "Main" in the same case.
        SetText(did::OwnerPackage, parent ? parent->getName() : CString("None"));
        break;
    }
    default:
        SetText(did::Type, "UseCase");
        if (CMCategory* package = static_cast<CMUseCase*>(element)->getCategory()) SetText(did::OwnerPackage, package->getName());
        break;
    }
    CTypedPtrArray<CPtrArray, CMCategory*> packages;
    root->getAllCategoriesList(&packages);
    // The diagrams of all the listed packages are searched, not just those of the owner's package,
    // because an element can be drawn on a diagram kept elsewhere.
    for (INT_PTR p = 0; p < packages.GetSize(); ++p) {
        CTypedPtrArray<CPtrArray, CMDiagram*> diagrams;
        packages[p]->getDiagramsList(&diagrams);
        for (INT_PTR d = 0; d < diagrams.GetSize(); ++d) {
            CMDiagram* diagram = diagrams[d];
            // The type read here guards the downcasts below. Use-case diagrams are handled through
            // CMClassDiagram as well, so Shows can serve both.
            const int type = diagram->getClassType();
            bool listed = false;
            // Class diagrams are passed over for a use case (kind 11), use-case diagrams are
            // searched for every kind, and scenario diagrams only for a class, which counts as
            // shown when one of the scenario's objects belongs to it. A package is therefore never
            // looked for in a scenario.
            if (type == uml_type::ClassDiagram && m_ownerKind != 11)
                listed = Shows(static_cast<CMClassDiagram*>(static_cast<CMModelElement*>(diagram)), m_ownerKind, element);
            else if (type == uml_type::UseCaseDiagram)
                listed = Shows(static_cast<CMClassDiagram*>(static_cast<CMModelElement*>(diagram)), m_ownerKind, element);
            else if (type == uml_type::ScenarioDiagram && m_ownerKind == 1)
                listed = static_cast<CMScenarioDiagram*>(static_cast<CMModelElement*>(diagram))
                             ->findScenarioObject(static_cast<const CMClass*>(element)) != nullptr;
            if (listed) AddRow(list, diagram->getName(), DiagramIcon(diagram));
        }
    }
}

// ---- Sub Diagrams -------------------------------------------------------------------------------------------------

CSubDiagDlg::~CSubDiagDlg() {
    if (m_images) ImageList_Destroy(m_images);
}

BOOL CSubDiagDlg::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // Two images, matching the indexes Fill hands to AddRow: 0 for a state diagram, 1 for an
    // activity diagram.
    if (!m_images) m_images = SolidImageList({RGB(255, 220, 220), RGB(220, 255, 220)});
    ::SendDlgItemMessageA(m_hWnd, static_cast<int>(did::DiagramList), LVM_SETIMAGELIST, LVSIL_SMALL, static_cast<LPARAM>(m_images));
    return TRUE;
}

BOOL CSubDiagDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // The width is set again at each paint, and the message still goes on to the base page. It
    // must not be swallowed here, since Windows keeps sending WM_PAINT until the window's dirty
    // area has been validated.
    if (message == WM_PAINT) SetComboDropWidth(m_hWnd, did::ElementList);
    return CModelPage::OnWndMsg(message, wParam, lParam, result);
}

BOOL CSubDiagDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    CMModelElement* element = m_element ? m_element() : nullptr;
    HWND list = ::GetDlgItem(m_hWnd, static_cast<int>(did::DiagramList));
    switch (LOWORD(wParam)) {
    case did::ElementList:
        // The combo box reports more than changes of selection, such as its list opening or
        // closing. Those are taken as handled but do nothing; only a new choice switches the
        // element.
        if (HIWORD(wParam) == CBN_SELCHANGE) PickName();
        return TRUE;
    case did::AddStateDiagram:
    case did::AddActivityDiagram:
        // The null name leaves the naming to NewStateActivityDiagram, which looks for one that no
        // open document has. The last argument is the kind, 0 for state and 1 for activity. Fill
        // then runs whether or not a diagram came of it, so the list matches the model again.
        if (element) KorApp()->NewStateActivityDiagram(element, nullptr, LOWORD(wParam) == did::AddStateDiagram ? 0 : 1);
        Fill();
        return TRUE;
    case did::Delete: Delete(); return TRUE;
    case did::View: ActivateTab(ListRowText(list)); return TRUE;
    default: return CModelPage::OnCommand(wParam, lParam);
    }
}

BOOL CSubDiagDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // The id and the code are checked before anything else, because lParam may be read as
    // NMITEMACTIVATE below only for a click in the diagram list.
    if (!header || header->idFrom != did::DiagramList || header->code != NM_CLICK)
        return CModelPage::OnNotify(wParam, lParam, result);
    HWND list = ::GetDlgItem(m_hWnd, static_cast<int>(did::DiagramList));
    const CString text = ListRowText(list, reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem);
    if (text.IsEmpty()) return TRUE;
    // HasStateModel is false for null, so the second call of m_element is reached only when the
    // callback is set and has just returned an element.
    CMStateModel* stateModel = HasStateModel(m_element ? m_element() : nullptr) ? StateModelOf(m_element()) : nullptr;
    if (const CMStateActivityDiagram* diagram = stateModel ? stateModel->FindStateActivityDiagram(text) : nullptr)
        SetText(did::Documentation, diagram->getDocumentation());
    return TRUE;
}

// Empties the page, then fills the combo box with the names of all elements of the same kind as
// the current one, selects the current one, and lists the diagrams of its state model. PickName,
// Delete and the two Add buttons end here, so that the page is always read back from the model and
// not patched.
void CSubDiagDlg::Fill() {
    HWND list = ::GetDlgItem(m_hWnd, static_cast<int>(did::DiagramList));
    SetText(did::Documentation, "");
    SetText(did::Parent, "");
    FillList(did::ElementList, {});
    ::SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    m_modified = false;
    CMModelElement* element = m_element ? m_element() : nullptr;
    CMCategory* root = KorApp()->RootPackage();
    if (!element || !root) return;
    std::vector<CString> names;
    switch (element->getClassType()) {
    case uml_type::Class: {
        // On this page the Name control holds a caption that changes with the kind of element; the
        // element's own name appears as the selection in the combo box.
        SetText(did::Name, "Class Name");
        CTypedPtrArray<CPtrArray, CMClass*> classes;
        root->getAllClassesList(&classes);
        for (INT_PTR i = 0; i < classes.GetSize(); ++i) names.push_back(classes[i]->getName());
        if (CMCategory* package = static_cast<CMClass*>(element)->getCategory()) SetText(did::Parent, package->getName());
        break;
    }
    case uml_type::Category: {
        SetText(did::Name, "Package Name");
        CTypedPtrArray<CPtrArray, CMCategory*> packages;
        root->getAllCategoriesList(&packages);
        for (INT_PTR i = 0; i < packages.GetSize(); ++i) names.push_back(packages[i]->getName());
        const CMCategory* parent = static_cast<CMCategory*>(element)->getParent();
        SetText(did::Parent, parent ? parent->getName() : CString("Main"));
        break;
    }
    case uml_type::UseCase: {
        SetText(did::Name, "UseCase Name");
        CTypedPtrArray<CPtrArray, CMUseCase*> useCases;
        root->getAllUseCasesList(&useCases);
        for (INT_PTR i = 0; i < useCases.GetSize(); ++i) names.push_back(useCases[i]->getName());
        if (CMCategory* package = static_cast<CMUseCase*>(element)->getCategory()) SetText(did::Parent, package->getName());
        break;
    }
    // Other kinds of element have no state model to list, so the page stays as emptied above.
    default: return;
    }
    FillList(did::ElementList, names);
    SelectEntry(did::ElementList, element->getName());
    if (!HasStateModel(element)) return;
    CMStateModel* stateModel = StateModelOf(element);
    // Rows follow the order of the state model. The image index must fit the two colours set in
    // OnInitDialog.
    for (int d = 0; stateModel && d < stateModel->GetStateActivityDiagramsCount(); ++d) {
        CMStateActivityDiagram* diagram = stateModel->GetStateActivityDiagramAt(d);
        AddRow(list, diagram->getName(), diagram->IsStateDiagram() ? 0 : 1);
    }
}

// Switches the sheet to the element chosen in the combo box. m_setElement stores the choice, and
// Fill then reads it back through m_element. If no element has that name, Fill puts the current
// one back as the selection.
void CSubDiagDlg::PickName() {
    CMModelElement* element = m_element ? m_element() : nullptr;
    CMCategory* root = KorApp()->RootPackage();
    if (!element || !root || !m_setElement) return;
    const CString name = SelectedEntry(did::ElementList);
    CMModelElement* found = nullptr;
    // The search covers only the kind of the current element, as the combo box does, so a choice
    // never turns a class sheet into one for a package.
    switch (element->getClassType()) {
    case uml_type::Class: found = root->findClassAll(name); break;
    case uml_type::Category: found = root->findCategory(name); break;
    case uml_type::UseCase: found = root->findUseCaseAll(name); break;
    default: break;
    }
    if (found) m_setElement(found);
    Fill();
}

void CSubDiagDlg::Delete() {
    CMModelElement* element = m_element ? m_element() : nullptr;
    const CString name = ListRowText(::GetDlgItem(m_hWnd, static_cast<int>(did::DiagramList)));
    // Checked before the question, so that pressing Delete with no row chosen does not ask
    // anything.
    if (!element || name.IsEmpty()) return;
    if (AfxMessageBox(sheet_text::DeleteDiagram, MB_OKCANCEL) == IDCANCEL) return;
    CMStateModel* stateModel = StateModelOf(element);
    if (!stateModel) return;
    // The row carries only a name, so the diagram is looked up again in this element's state
    // model; if it is no longer there, nothing is closed or deleted and the list is just
    // refreshed.
    if (CMStateActivityDiagram* diagram = stateModel->FindStateActivityDiagram(name)) {
        // Its document goes first: it must not outlive the diagram it shows.
        KorApp()->CloseDiagramDocument(name);
        stateModel->DeleteStateActivityDiagram(diagram);
    }
    Fill();
}

// ---- Diagram Property -------------------------------------------------------------------------------------------

CDiagramProp::CDiagramProp(CMModelElement* diagram) : CDialog(did::DiagramDialog, nullptr), m_pDiagram(diagram) {}

BOOL CDiagramProp::OnInitDialog() {
    CDialog::OnInitDialog();
    // The member is typed as a plain model element, but the dialog must be given a diagram or
    // null. With null the fields stay empty, and OnOK closes without storing.
    auto* diagram = static_cast<CMDiagram*>(m_pDiagram);
    if (!diagram) return TRUE;
    HWND self = GetSafeHwnd();
    ::SetDlgItemTextA(self, static_cast<int>(did::Name), diagram->getName());
    ::SetDlgItemTextA(self, static_cast<int>(did::Documentation), diagram->getDocumentation());
    ::CheckDlgButton(self, static_cast<int>(did::Visible), diagram->getVisible() ? BST_CHECKED : BST_UNCHECKED);
    // The first entry is a filler so that the object type can be the index: 2 gives "USECASE
    // DIAGRAM", while 0 or 4 fall outside the range test below and give an empty text.
    const char* types[] = {"", "CLASS DIAGRAM", "USECASE DIAGRAM", "SCENARIO DIAGRAM"};
    const int kind = diagram->getObjectType();
    ::SetDlgItemTextA(self, static_cast<int>(did::Type), kind >= 1 && kind <= 3 ? types[kind] : "");
    CMCategory* package = nullptr;
    // Only these three class types are asked for their package; for others the field is left as
    // the dialog resource has it.
    if (diagram->getClassType() == uml_type::ClassDiagram || diagram->getClassType() == uml_type::UseCaseDiagram)
        package = static_cast<CMClassDiagram*>(static_cast<CMModelElement*>(diagram))->getDiagramCategory();
    else if (diagram->getClassType() == uml_type::ScenarioDiagram)
        package = static_cast<CMScenarioDiagram*>(static_cast<CMModelElement*>(diagram))->getDiagramCategory();
    if (package) ::SetDlgItemTextA(self, static_cast<int>(did::OwnerPackage), package->getName());
    // The use-case owner and its label make sense only for a diagram with a view type, so
    // otherwise both controls are removed. OnOK does not read them.
    if (diagram->getViewType()) {
        ::SetDlgItemTextA(self, static_cast<int>(did::UseCaseOwner), diagram->getUseCaseName());
    } else {
        ::DestroyWindow(::GetDlgItem(self, static_cast<int>(did::UseCaseOwner)));
        ::DestroyWindow(::GetDlgItem(self, static_cast<int>(did::UseCaseOwnerLabel)));
    }
    // A diagram called "Main" keeps its name: the field is disabled here, and OnOK also refuses to
    // rename it.
    if (diagram->getName() == "Main") ::EnableWindow(::GetDlgItem(self, static_cast<int>(did::Name)), FALSE);
    return TRUE;
}

// All checks on the name come before the first write, so a refused name changes nothing. Both
// refusals return without EndDialog, which keeps the dialog open with the user's text.
void CDiagramProp::OnOK() {
    auto* diagram = static_cast<CMDiagram*>(m_pDiagram);
    if (!diagram) {
        EndDialog(IDOK);
        return;
    }
    HWND self = GetSafeHwnd();
    const CString name = ControlText(self, did::Name);
    CKorApp* app = KorApp();
    // The diagram's own document carries the current name, so an unchanged name would count as
    // taken without the second test.
    if (app->CountDocumentsNamed(name) != 0 && name != diagram->getName()) {
        AfxMessageBox(classora_text::NameExists, MB_ICONERROR);
        return;
    }
    // An emptied name field is no error: the old name stays, and the documentation and visibility
    // are still stored.
    if (diagram->getName() != "Main" && !name.IsEmpty() && name != diagram->getName()) {
        // A name of 235 characters passes and one of 236 is refused.
        if (name.GetLength() > 235) {
            AfxMessageBox(sheet_text::TooLong, MB_OK);
            return;
        }
        // The old name is copied before setName, because the document still bears it as its title
        // and can be found only by it. The new title is read back from the diagram so that the two
        // agree.
        const CString oldName = diagram->getName();
        diagram->setName(name);
        app->RetitleDiagramDocument(oldName, diagram->getName());
    }
    diagram->setDocumentation(ControlText(self, did::Documentation));
    diagram->setVisible(::IsDlgButtonChecked(self, static_cast<int>(did::Visible)) == BST_CHECKED);
    EndDialog(IDOK);
}

// Modal, so it returns once the dialog is closed. OnOK writes straight into the diagram, which is
// why the result of DoModal is not needed.
void CKorApp::ShowDiagramProperties(CMModelElement* diagram) {
    CDiagramProp dialog(diagram);
    dialog.DoModal();
}
