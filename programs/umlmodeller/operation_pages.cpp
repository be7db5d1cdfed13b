// The Operations and Operation Arguments pages of the class sheet.
#include "programs/umlmodeller/kor_app.h"
#include "programs/umlmodeller/property_sheets.h"
#include "programs/umlmodeller/sheet_ids.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/win32/controls.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

namespace {

namespace oid = sheet_id;

bool Changes(const CString& shown, const CString& stored) { return !shown.IsEmpty() && shown != stored; }

// The class's package changes: the views write the class again.
void Tell(CMClass* cls) {
    if (cls && cls->getCategory()) cls->getCategory()->notify(uml_type::Class, uml_change::Changed, cls);
}

}  // namespace

// ---- Operations --------------------------------------------------------------------------------------------

CPropSheet* COperationDlg::Sheet() const { return static_cast<CPropSheet*>(GetSheet()); }

BOOL COperationDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT code = HIWORD(wParam);
    switch (LOWORD(wParam)) {
    case oid::NewOperation: NewOperation(); return TRUE;
    case oid::Update: Update(); return TRUE;
    case oid::Delete: DeleteOperation(); return TRUE;
    case oid::ClassList:
        if (code == CBN_SELCHANGE) {
            Sheet()->PickClass(SelectedEntry(oid::ClassList));
            m_selected = -1;
            Fill();
        }
        return TRUE;
    case oid::OperationList:
        if (code == CBN_SELCHANGE) {
            m_selected = static_cast<int>(::SendDlgItemMessageA(m_hWnd, static_cast<int>(oid::OperationList), CB_GETCURSEL, 0, 0));
            Fill();
        }
        return TRUE;
    case oid::Name:
    case oid::ReturnType:
    case oid::PreCondition:
    case oid::PostCondition:
    case oid::Documentation:
        if (code == EN_CHANGE) Changed();
        return TRUE;
    case oid::Stereotype:
        if (code == CBN_EDITCHANGE || code == CBN_SELCHANGE) Changed();
        return TRUE;
    case oid::Virtual:
    case oid::ScopePublic:
    case oid::ScopeProtected:
    case oid::ScopePrivate: Changed(); return TRUE;
    default: return CModelPage::OnCommand(wParam, lParam);
    }
}

CMOperation* COperationDlg::Selected() const {
    const CMClass* cls = Sheet()->m_pClass;
    if (!cls || m_selected < 0 || m_selected >= cls->getOperationsCount()) return nullptr;
    return cls->getOperationAt(m_selected);
}

int COperationDlg::Scope() const {
    if (Checked(oid::ScopePublic)) return 1;
    if (Checked(oid::ScopeProtected)) return 2;
    if (Checked(oid::ScopePrivate)) return 3;
    return 0;
}

void COperationDlg::Fill() {
    m_filling = true;
    for (UINT box : {oid::Virtual, oid::ScopePublic, oid::ScopeProtected, oid::ScopePrivate}) Check(box, false);
    for (UINT field : {oid::Name, oid::ReturnType, oid::PreCondition, oid::PostCondition, oid::Documentation, oid::Parent,
                       oid::Stereotype})
        SetText(field, "");
    FillList(oid::OperationList, {});
    FillList(oid::Stereotype, {});
    FillList(oid::ClassList, AllClassNames());
    if (CMClass* cls = Sheet()->m_pClass) {
        SelectEntry(oid::ClassList, cls->getName());
        if (cls->getCategory()) SetText(oid::Parent, cls->getCategory()->getName());
        std::vector<CString> names;
        for (int i = 0; i < cls->getOperationsCount(); ++i) names.push_back(cls->getOperationAt(i)->getName());
        FillList(oid::OperationList, names);
        if (names.empty()) m_selected = -1;
        if (CMOperation* operation = Selected()) {
            ::SendDlgItemMessageA(m_hWnd, static_cast<int>(oid::OperationList), CB_SETCURSEL, static_cast<WPARAM>(m_selected), 0);
            SetText(oid::Name, operation->getName());
            SetText(oid::ReturnType, operation->getReturnType());
            SetText(oid::PostCondition, operation->getPostcondition());
            SetText(oid::PreCondition, operation->getPrecondition());
            SetText(oid::Documentation, operation->getDocumentation());
            const UINT scopes[] = {oid::ScopePublic, oid::ScopeProtected, oid::ScopePrivate};
            if (operation->getScope() >= 1 && operation->getScope() <= 3) Check(scopes[operation->getScope() - 1], true);
            Check(oid::Virtual, operation->getVirtual());
            std::vector<CString> stereotypes;
            KorApp()->CollectOperationStereotypes(stereotypes);
            FillList(oid::Stereotype, stereotypes);
            SetText(oid::Stereotype, operation->getStereoType());
        }
    }
    m_filling = false;
    m_modified = false;
}

bool COperationDlg::IsModified() const {
    const CMOperation* operation = Selected();
    if (!operation) return false;
    return Changes(Text(oid::Name), operation->getName()) || Changes(Text(oid::Documentation), operation->getDocumentation()) ||
           Changes(Text(oid::PostCondition), operation->getPostcondition()) ||
           Changes(Text(oid::PreCondition), operation->getPrecondition()) ||
           Changes(Text(oid::ReturnType), operation->getReturnType()) ||
           Changes(Text(oid::Stereotype), operation->getStereoType()) || Checked(oid::Virtual) != operation->getVirtual() ||
           (Scope() != 0 && Scope() != operation->getScope());
}

bool COperationDlg::Update() {
    CMOperation* operation = Selected();
    if (!operation) return false;
    operation->setDocumentation(Text(oid::Documentation));
    const CString name = Text(oid::Name);
    if (name.IsEmpty()) {
        AfxMessageBox(sheet_text::NameNotValid, MB_OK);
        return false;
    }
    operation->setName(name);
    operation->setPostcondition(Text(oid::PostCondition));
    operation->setPrecondition(Text(oid::PreCondition));
    operation->setReturnType(Text(oid::ReturnType));
    operation->setVirtual(Checked(oid::Virtual));
    if (Scope() != 0) operation->setScope(Scope());
    operation->setStereoType(Text(oid::Stereotype));
    Tell(Sheet()->m_pClass);
    Fill();
    return true;
}

void COperationDlg::NewOperation() {
    CMClass* cls = Sheet()->m_pClass;
    if (!cls) return;
    const int count = cls->getOperationsCount();
    CString name;
    name.Format("Oper_%d", count + 1);
    if (CMOperation* operation = cls->addOperation(name)) {
        operation->setScope(1);
        m_selected = count;
    }
    Fill();
}

void COperationDlg::DeleteOperation() {
    CMClass* cls = Sheet()->m_pClass;
    CMOperation* operation = Selected();
    if (!cls || !operation) return;
    cls->deleteOperation(operation);
    m_selected = -1;
    Fill();
}

// ---- Operation arguments -----------------------------------------------------------------------------------

CPropSheet* CParamDlg::Sheet() const { return static_cast<CPropSheet*>(GetSheet()); }

BOOL CParamDlg::OnSetActive() {
    m_pOperation = nullptr;
    m_pParameter = nullptr;
    return CModelPage::OnSetActive();
}

BOOL CParamDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT code = HIWORD(wParam);
    CMClass* cls = Sheet()->m_pClass;
    switch (LOWORD(wParam)) {
    case oid::NewArgument: NewArgument(); return TRUE;
    case oid::Update: Update(); return TRUE;
    case oid::Delete: DeleteArgument(); return TRUE;
    case oid::ClassList:
        if (code == CBN_SELCHANGE) {
            Sheet()->PickClass(SelectedEntry(oid::ClassList));
            m_pOperation = nullptr;
            m_pParameter = nullptr;
            Fill();
        }
        return TRUE;
    case oid::OperationList:
        if (code == CBN_SELCHANGE && cls) {
            // The list is sorted: the entry is matched by name, the last of that name winning.
            const CString name = SelectedEntry(oid::OperationList);
            for (int i = 0; i < cls->getOperationsCount(); ++i)
                if (cls->getOperationAt(i)->getName() == name) m_pOperation = cls->getOperationAt(i);
            m_pParameter = nullptr;
            Fill();
        }
        return TRUE;
    case oid::ArgumentList:
        if (code == CBN_SELCHANGE && m_pOperation) {
            const CString name = SelectedEntry(oid::ArgumentList);
            for (int i = 0; i < m_pOperation->getParametersCount(); ++i)
                if (m_pOperation->getParameterAt(i)->getName() == name) m_pParameter = m_pOperation->getParameterAt(i);
            Fill();
        }
        return TRUE;
    case oid::Name:
    case oid::Type:
    case oid::InitialValue:
    case oid::Documentation:
        if (code == EN_CHANGE) Changed();
        return TRUE;
    case oid::Constant: Changed(); return TRUE;
    default: return CModelPage::OnCommand(wParam, lParam);
    }
}

void CParamDlg::Fill() {
    m_filling = true;
    Check(oid::Constant, false);
    for (UINT field : {oid::Name, oid::Type, oid::InitialValue, oid::Documentation}) SetText(field, "");
    FillList(oid::OperationList, {});
    FillList(oid::ArgumentList, {});
    FillList(oid::ClassList, AllClassNames());
    if (CMClass* cls = Sheet()->m_pClass) {
        SelectEntry(oid::ClassList, cls->getName());
        std::vector<CString> operations;
        for (int i = 0; i < cls->getOperationsCount(); ++i) operations.push_back(cls->getOperationAt(i)->getName());
        FillList(oid::OperationList, operations);
        if (CMOperation* operation = m_pOperation) {
            SelectEntry(oid::OperationList, operation->getName());
            std::vector<CString> arguments;
            for (int i = 0; i < operation->getParametersCount(); ++i) arguments.push_back(operation->getParameterAt(i)->getName());
            FillList(oid::ArgumentList, arguments);
            if (CMParameter* parameter = m_pParameter) {
                SelectEntry(oid::ArgumentList, parameter->getName());
                SetText(oid::Name, parameter->getName());
                SetText(oid::Type, parameter->getType());
                SetText(oid::InitialValue, parameter->getInitial());
                SetText(oid::Documentation, parameter->getDocumentation());
                Check(oid::Constant, parameter->getConst());
            }
        }
    }
    m_filling = false;
    m_modified = false;
}

bool CParamDlg::IsModified() const {
    const CMParameter* parameter = m_pParameter;
    if (!m_pOperation || !parameter) return false;
    return Changes(Text(oid::Name), parameter->getName()) || Changes(Text(oid::Type), parameter->getType()) ||
           Changes(Text(oid::InitialValue), parameter->getInitial()) ||
           Changes(Text(oid::Documentation), parameter->getDocumentation()) || Checked(oid::Constant) != parameter->getConst();
}

bool CParamDlg::Update() {
    CMParameter* parameter = m_pParameter;
    if (!parameter) return false;
    parameter->setName(Text(oid::Name));
    parameter->setType(Text(oid::Type));
    parameter->setInitial(Text(oid::InitialValue));
    parameter->setConst(Checked(oid::Constant));
    parameter->setDocumentation(Text(oid::Documentation));
    Tell(Sheet()->m_pClass);
    m_modified = false;
    return true;
}

void CParamDlg::NewArgument() {
    CMOperation* operation = m_pOperation;
    if (!operation) return;
    CString name;
    name.Format("Arg_%d", operation->getParametersCount() + 1);
    if (CMParameter* parameter = operation->addNewParameter(name)) m_pParameter = parameter;
    Tell(Sheet()->m_pClass);
    Fill();
}

void CParamDlg::DeleteArgument() {
    if (!m_pOperation || !m_pParameter) return;
    m_pOperation->deleteParameter(m_pParameter);
    m_pParameter = nullptr;
    Tell(Sheet()->m_pClass);
    Fill();
}
