// The association sheet (the association and its two ends) and the generalization dialog.
#include "programs/umlmodeller/kor_app.h"
#include "programs/umlmodeller/property_sheets.h"
#include "programs/umlmodeller/sheet_ids.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/win32/controls.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/prsht.h"
#include "platform/win32/window.h"

namespace {

namespace aid = sheet_id;

bool Differs(const CString& shown, const CString& stored) { return !shown.IsEmpty() && shown != stored; }

CString ClassName(const CMRole* role) { return role && role->getClass() ? role->getClass()->getName() : CString(); }

}  // namespace

// ---- The association page ----------------------------------------------------------------------------------

CAssoSheet* CAssociatDlg::Sheet() const { return static_cast<CAssoSheet*>(GetSheet()); }

BOOL CAssociatDlg::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    return TRUE;
}

BOOL CAssociatDlg::OnApply() {
    if (m_hWnd) Update();
    return TRUE;
}

BOOL CAssociatDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT code = HIWORD(wParam);
    switch (LOWORD(wParam)) {
    case aid::Update: Update(); return TRUE;
    case aid::Name:
    case aid::RoleAName:
    case aid::RoleBName:
    case aid::Documentation:
        if (code == EN_CHANGE) Changed();
        return TRUE;
    case aid::Stereotype:
        if (code == CBN_EDITCHANGE || code == CBN_SELCHANGE) Changed();
        return TRUE;
    default: return CModelPage::OnCommand(wParam, lParam);
    }
}

void CAssociatDlg::Fill() {
    const CMAssociation* association = Sheet()->m_pAssociation;
    if (!association) return;
    m_filling = true;
    SetText(aid::Name, association->getName());
    SetText(aid::FromClass, ClassName(association->getRoleA()));
    SetText(aid::ToClass, ClassName(association->getRoleB()));
    SetText(aid::RoleAName, association->getRoleA() ? association->getRoleA()->getName() : CString());
    SetText(aid::RoleBName, association->getRoleB() ? association->getRoleB()->getName() : CString());
    SetText(aid::Documentation, association->getDocumentation());
    std::vector<CString> stereotypes;
    KorApp()->CollectAssociationStereotypes(stereotypes);
    FillList(aid::Stereotype, stereotypes);
    SetText(aid::Stereotype, association->getStereoType());
    m_filling = false;
    m_modified = false;
}

bool CAssociatDlg::IsModified() const {
    const CMAssociation* association = Sheet()->m_pAssociation;
    if (!association) return false;
    return Differs(Text(aid::Name), association->getName()) || Differs(Text(aid::Stereotype), association->getStereoType()) ||
           Differs(Text(aid::Documentation), association->getDocumentation()) ||
           (association->getRoleA() && Differs(Text(aid::RoleAName), association->getRoleA()->getName())) ||
           (association->getRoleB() && Differs(Text(aid::RoleBName), association->getRoleB()->getName()));
}

bool CAssociatDlg::Update() {
    CMAssociation* association = Sheet()->m_pAssociation;
    if (!association) return false;
    association->setName(Text(aid::Name));
    if (CMRole* role = association->getRoleA()) role->setName(Text(aid::RoleAName));
    if (CMRole* role = association->getRoleB()) role->setName(Text(aid::RoleBName));
    association->setDocumentation(Text(aid::Documentation));
    association->setStereoType(Text(aid::Stereotype));
    m_modified = false;
    return true;
}

// ---- The role pages ------------------------------------------------------------------------------------------

CRoleDlg::CRoleDlg(const char* label) : CModelPage(aid::RolePage), m_label(label) {
    m_psp.dwFlags |= PSP_USETITLE;
    m_psp.pszTitle = m_label;
}

BOOL CRoleDlg::OnApply() {
    if (m_hWnd) Update();
    return TRUE;
}

BOOL CRoleDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT code = HIWORD(wParam);
    switch (LOWORD(wParam)) {
    case aid::Update: Update(); return TRUE;
    case aid::Name:
    case aid::Documentation:
        if (code == EN_CHANGE) Changed();
        return TRUE;
    case aid::Cardinality:
        if (code == CBN_EDITCHANGE || code == CBN_SELCHANGE) Changed();
        return TRUE;
    case aid::Navigable:
    case aid::Aggregate:
    case aid::ByValue:
    case aid::ByReference:
    case aid::Unspecified: Changed(); return TRUE;
    default: return CModelPage::OnCommand(wParam, lParam);
    }
}

int CRoleDlg::Containment() const {
    if (Checked(aid::ByValue)) return 0;
    if (Checked(aid::ByReference)) return 1;
    if (Checked(aid::Unspecified)) return 2;
    return -1;
}

void CRoleDlg::Fill() {
    const CMRole* role = m_pRole;
    if (!role) return;
    m_filling = true;
    SetText(aid::Name, role->getName());
    SetText(aid::RoleClass, ClassName(role));
    SetText(aid::Documentation, role->getDocumentation());
    Check(aid::Navigable, role->getNavigable());
    const CMAssociation* association = role->getAssociation();
    const CMRole* other = association ? association->getOtherRole(role) : nullptr;
    // At most one end is made an aggregate here.
    if (other && other->getAggregate()) {
        Enable(aid::Aggregate, false);
    } else {
        Enable(aid::Aggregate, true);
        Check(aid::Aggregate, role->getAggregate());
    }
    for (UINT button : {aid::ByValue, aid::ByReference, aid::Unspecified}) Check(button, false);
    const UINT buttons[] = {aid::ByValue, aid::ByReference, aid::Unspecified};
    if (role->getContainment() >= 0 && role->getContainment() <= 2) Check(buttons[static_cast<int>(role->getContainment())], true);
    FillList(aid::Cardinality, {"0..0", "0..1", "0..n", "1..1", "1..n"});
    SetText(aid::Cardinality, role->getCardinality());
    m_filling = false;
    m_modified = false;
}

bool CRoleDlg::IsModified() const {
    const CMRole* role = m_pRole;
    if (!role) return false;
    return Differs(Text(aid::Name), role->getName()) || Differs(Text(aid::Documentation), role->getDocumentation()) ||
           Differs(Text(aid::Cardinality), role->getCardinality()) || Checked(aid::Navigable) != role->getNavigable() ||
           Checked(aid::Aggregate) != role->getAggregate() || (Containment() >= 0 && Containment() != role->getContainment());
}

bool CRoleDlg::Update() {
    CMRole* role = m_pRole;
    if (!role) return false;
    role->setName(Text(aid::Name));
    role->setDocumentation(Text(aid::Documentation));
    role->setNavigable(Checked(aid::Navigable));
    role->setAggregate(Checked(aid::Aggregate));
    if (Containment() >= 0) role->setContainment(static_cast<char>(Containment()));
    role->setCardinality(Text(aid::Cardinality));
    m_modified = false;
    return true;
}

// ---- The sheet -------------------------------------------------------------------------------------------------

CAssoSheet::CAssoSheet(CMAssociation* association) : CPropertySheet("Association Properties"), m_pAssociation(association) {
    m_roleA.m_pRole = association ? association->getRoleA() : nullptr;
    m_roleB.m_pRole = association ? association->getRoleB() : nullptr;
    AddPage(&m_association);
    AddPage(&m_roleA);
    AddPage(&m_roleB);
}

CAssoSheet::~CAssoSheet() {
    while (GetPageCount() > 0) RemovePage(0);
}

BOOL CAssoSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT command = LOWORD(wParam);
    if (command == IDOK || command == aid::ApplyNow)
        if (auto* page = dynamic_cast<CModelPage*>(GetActivePage())) page->Update();
    return CPropertySheet::OnCommand(wParam, lParam);
}

void CKorApp::ShowAssociationProperties(CMAssociation* association) {
    if (!association) return;
    CAssoSheet sheet(association);
    sheet.DoModal();
}

// ---- The generalization dialog -------------------------------------------------------------------------------

GenDlg::GenDlg(CMGeneralization* generalization) : CDialog(aid::GeneralizationDialog, nullptr), m_pGeneralization(generalization) {}

BOOL GenDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const CMGeneralization* g = m_pGeneralization;
    if (!g) return TRUE;
    HWND self = GetSafeHwnd();
    ::SetDlgItemTextA(self, static_cast<int>(aid::Name), g->getName());
    ::SetDlgItemTextA(self, static_cast<int>(aid::SuperClass), g->getSuperClass() ? g->getSuperClass()->getName() : CString());
    ::SetDlgItemTextA(self, static_cast<int>(aid::DerivedClass), g->getDrivedClass() ? g->getDrivedClass()->getName() : CString());
    ::SetDlgItemTextA(self, static_cast<int>(aid::Documentation), g->getDocumentation());
    ::CheckDlgButton(self, static_cast<int>(aid::Visible), g->getVisibilty() ? BST_CHECKED : BST_UNCHECKED);
    std::vector<CString> stereotypes;
    KorApp()->CollectGeneralizationStereotypes(stereotypes);
    HWND list = ::GetDlgItem(self, static_cast<int>(aid::Stereotype));
    for (const CString& entry : stereotypes)
        ::SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(entry)));
    ::SetDlgItemTextA(self, static_cast<int>(aid::Stereotype), g->getStereoType());
    return TRUE;
}

void GenDlg::OnOK() {
    if (CMGeneralization* g = m_pGeneralization) {
        HWND self = GetSafeHwnd();
        auto text = [self](UINT control) { return ControlText(self, control); };
        g->setName(text(aid::Name));
        g->setDocumentation(text(aid::Documentation));
        g->setVisibilty(::IsDlgButtonChecked(self, static_cast<int>(aid::Visible)) == BST_CHECKED ? 1 : 0);
        g->setStereoType(text(aid::Stereotype));
    }
    EndDialog(IDOK);
}

BOOL CKorApp::ShowGeneralizationProperties(CMGeneralization* generalization) {
    if (!generalization) return FALSE;
    GenDlg dialog(generalization);
    return dialog.DoModal() == IDOK;
}
