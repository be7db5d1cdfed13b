// The property sheets of packages, use cases, component packages and elements, and of classes;
// the class chooser; and the application's openers.
#include "programs/umlmodeller/property_sheets.h"

#include "programs/umlmodeller/classora_ids.h"
#include "programs/umlmodeller/diagram_docs.h"
#include "programs/umlmodeller/kor_app.h"
#include "programs/umlmodeller/main_frame.h"
#include "programs/umlmodeller/sheet_ids.h"

#include "controls/flowdiagram/flowdiagram.h"
#include "libs/umlmodel/umlmodel.h"

#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace sid = sheet_id;

namespace {

// Names longer than this many bytes are refused (the message says 35).
constexpr int kNameLimit = 235;

CKorApp* App() { return KorApp(); }

template <class T>
std::vector<CString> Names(const CTypedPtrArray<CPtrArray, T*>& elements) {
    std::vector<CString> names;
    for (INT_PTR i = 0; i < elements.GetSize(); ++i) names.push_back(elements[i]->getName());
    return names;
}

std::vector<CString> AllPackageNames() {
    CTypedPtrArray<CPtrArray, CMCategory*> packages;
    if (CMCategory* root = KorApp()->RootPackage()) root->getAllCategoriesList(&packages);
    return Names(packages);
}

std::vector<CString> AllUseCaseNames() {
    CTypedPtrArray<CPtrArray, CMUseCase*> useCases;
    if (CMCategory* root = KorApp()->RootPackage()) root->getAllUseCasesList(&useCases);
    return Names(useCases);
}


// The component package and every package below it, depth first.
void ComPackagesBelow(CMComCat* package, std::vector<CMComCat*>* list) {
    if (!package) return;
    list->push_back(package);
    for (int c = 0; c < package->getComCatsCount(); ++c) ComPackagesBelow(package->getComCatAt(c), list);
}

}  // namespace

std::vector<CString> AllClassNames() {
    CTypedPtrArray<CPtrArray, CMClass*> classes;
    if (CMCategory* root = KorApp()->RootPackage()) root->getAllClassesList(&classes);
    return Names(classes);
}

void SetComboDropWidth(HWND dialog, UINT comboId) {
    HWND combo = ::GetDlgItem(dialog, static_cast<int>(comboId));
    if (!combo) return;
    HDC dc = ::GetDC(dialog);
    if (!dc) return;
    int widest = 0;
    const LRESULT count = ::SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        // An entry longer than the buffer is measured by its first 399 characters.
        const LRESULT length = ::SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length < 0) continue;
        std::string text(static_cast<size_t>(length) + 1, '\0');
        ::SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        const int measured = static_cast<int>(std::min<size_t>(std::strlen(text.c_str()), 399));
        SIZE extent{0, 0};
        if (::GetTextExtentPoint32A(dc, text.c_str(), measured, &extent)) widest = std::max<int>(widest, extent.cx);
    }
    ::SendMessageA(combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest), 0);
    ::ReleaseDC(dialog, dc);
}

unsigned int SolidImageList(const std::vector<unsigned long>& colours) {
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR24, static_cast<int>(colours.size()), 0);
    HDC screen = GetDC(0);
    for (unsigned long colour : colours) {
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all{0, 0, 16, 16};
        HBRUSH fill = CreateSolidBrush(static_cast<COLORREF>(colour));
        FillRect(dc, &all, fill);
        DeleteObject(fill);
        FrameRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        SelectObject(dc, old);
        DeleteDC(dc);
        ImageList_Add(images, bitmap, 0);
        DeleteObject(bitmap);
    }
    ReleaseDC(0, screen);
    return images;
}

namespace {

// Diagram icons: class, collaboration, sequence, use case, component, and one more.
unsigned int DiagramImages() {
    return SolidImageList({RGB(255, 255, 160), RGB(160, 220, 255), RGB(200, 160, 255), RGB(160, 255, 160),
                           RGB(255, 190, 140), RGB(220, 220, 220)});
}

}  // namespace

// A diagram's icon in the Diagrams page: class 0, collaboration 1, sequence 2, use case 3.
int DiagramIcon(const CMModelElement* diagram) {
    switch (diagram->getClassType()) {
    case uml_type::ClassDiagram: return 0;
    case uml_type::UseCaseDiagram: return 3;
    case uml_type::ScenarioDiagram: {
        const char type = static_cast<const CMScenarioDiagram*>(diagram)->getType();
        return type >= 2 ? 2 : 1;
    }
    case uml_type::ComDiagram: return 4;
    default: return 5;
    }
}

// ---- What the pages share ------------------------------------------------------------------------------

BOOL CModelPage::OnSetActive() {
    Fill();
    return TRUE;
}

BOOL CModelPage::OnKillActive() {
    if (m_modified && AfxMessageBox(sheet_text::SaveChanges, MB_OKCANCEL) == IDOK) Update();
    return TRUE;
}

CString ControlText(HWND dialog, UINT control) {
    HWND item = ::GetDlgItem(dialog, static_cast<int>(control));
    if (!item) return CString();
    const int length = ::GetWindowTextLengthA(item);
    CString text;
    ::GetWindowTextA(item, text.GetBuffer(length + 1), length + 1);
    text.ReleaseBuffer();
    return text;
}

CString ListRowText(HWND list, int row) {
    if (row < 0) row = static_cast<int>(::SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (row < 0) return CString();
    char text[260] = {};
    LVITEMA item{};
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ::SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

CString CModelPage::Text(UINT control) const { return ControlText(m_hWnd, control); }

void CModelPage::SetText(UINT control, const CString& text) { ::SetDlgItemTextA(m_hWnd, static_cast<int>(control), text); }

void CModelPage::FillList(UINT control, const std::vector<CString>& entries) {
    HWND item = ::GetDlgItem(m_hWnd, static_cast<int>(control));
    ::SendMessageA(item, CB_RESETCONTENT, 0, 0);
    for (const CString& entry : entries)
        ::SendMessageA(item, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(entry)));
}

void CModelPage::SelectEntry(UINT control, const CString& text) {
    HWND item = ::GetDlgItem(m_hWnd, static_cast<int>(control));
    const LRESULT index =
        ::SendMessageA(item, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(static_cast<const char*>(text)));
    ::SendMessageA(item, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

CString CModelPage::SelectedEntry(UINT control) const {
    HWND item = ::GetDlgItem(m_hWnd, static_cast<int>(control));
    const LRESULT index = ::SendMessageA(item, CB_GETCURSEL, 0, 0);
    if (index < 0) return CString();
    const LRESULT length = ::SendMessageA(item, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    CString text;
    ::SendMessageA(item, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.GetBuffer(static_cast<int>(length) + 1)));
    text.ReleaseBuffer();
    return text;
}

bool CModelPage::Checked(UINT control) const { return ::IsDlgButtonChecked(m_hWnd, static_cast<int>(control)) == BST_CHECKED; }
void CModelPage::Check(UINT control, bool on) { ::CheckDlgButton(m_hWnd, static_cast<int>(control), on ? BST_CHECKED : BST_UNCHECKED); }
void CModelPage::Enable(UINT control, bool on) { ::EnableWindow(::GetDlgItem(m_hWnd, static_cast<int>(control)), on ? TRUE : FALSE); }

void CModelPage::Changed() {
    if (m_filling) return;
    m_modified = IsModified();
    SetModified(m_modified ? TRUE : FALSE);
}

// ---- The package, use case and component sheet ----------------------------------------------------------

CCatSheet::CCatSheet(const char* caption, int mode) : CPropertySheet(caption), m_mode(mode) {
    AddPage(&m_general);
    if (mode != ComElementMode) AddPage(&m_diagrams);
    if (mode == ComElementMode) AddPage(&m_realize);
    if (mode == PackageMode || mode == UseCaseMode) {
        m_instances.m_ownerKind = mode == PackageMode ? 4 : 11;
        m_instances.m_element = [this] { return Current(); };
        m_subDiagrams.m_element = [this] { return Current(); };
        m_subDiagrams.m_setElement = [this](CMModelElement* element) {
            if (m_mode == PackageMode) m_pPackage = static_cast<CMCategory*>(element);
            else m_pUseCase = static_cast<CMUseCase*>(element);
        };
        AddPage(&m_instances);
        AddPage(&m_subDiagrams);
    }
}

CCatSheet::~CCatSheet() {
    while (GetPageCount() > 0) RemovePage(0);
}

CMModelElement* CCatSheet::Current() const {
    switch (m_mode) {
    case PackageMode: return m_pPackage;
    case UseCaseMode: return m_pUseCase;
    case ComPackageMode: return m_pComCat;
    default: return m_pComElement;
    }
}

BOOL CCatSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT command = LOWORD(wParam);
    if ((command == IDOK || command == sid::ApplyNow) && GetActivePage() == &m_general) m_general.Update();
    return CPropertySheet::OnCommand(wParam, lParam);
}

CCatSheet* CCatGeneral::Sheet() const { return static_cast<CCatSheet*>(GetSheet()); }

BOOL CCatGeneral::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    return TRUE;
}

BOOL CCatGeneral::OnApply() {
    if (!m_nameAccepted) return FALSE;
    // Texts shown for an element the sheet has left are not stored into the one it shows now.
    if (m_hWnd && m_shown && m_shown == Sheet()->Current() && !Update()) return FALSE;
    return TRUE;
}

BOOL CCatGeneral::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT control = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    switch (control) {
    case sid::Update: Update(); return TRUE;
    case sid::Delete: Delete(); return TRUE;
    case sid::NameList:
        if (code == CBN_SELCHANGE) PickName();
        return TRUE;
    case sid::Name:
        if (code == EN_CHANGE) {
            if (!m_filling) m_nameAccepted = true;
            Changed();
        }
        return TRUE;
    case sid::Documentation:
        if (code == EN_CHANGE) Changed();
        return TRUE;
    case sid::Stereotype:
        if (code == CBN_EDITCHANGE || code == CBN_SELCHANGE) Changed();
        return TRUE;
    default: return CModelPage::OnCommand(wParam, lParam);
    }
}

void CCatGeneral::Fill() {
    CCatSheet* sheet = Sheet();
    m_filling = true;
    FillList(sid::NameList, {});
    FillList(sid::Stereotype, {});
    SetText(sid::Name, "");
    SetText(sid::Documentation, "");
    SetText(sid::Parent, "");
    SetText(sid::Stereotype, "");
    Enable(sid::Name, true);
    m_shown = sheet->Current();
    std::vector<CString> stereotypes;
    switch (sheet->m_mode) {
    case CCatSheet::PackageMode:
        FillList(sid::NameList, AllPackageNames());
        if (CMCategory* package = sheet->m_pPackage) {
            if (package->getParent()) SetText(sid::Parent, package->getParent()->getName());
            App()->CollectPackageStereotypes(stereotypes);
            Enable(sid::Name, !package->IsTopLevel());
        }
        break;
    case CCatSheet::UseCaseMode:
        FillList(sid::NameList, AllUseCaseNames());
        if (CMUseCase* useCase = sheet->m_pUseCase) {
            if (useCase->getCategory()) SetText(sid::Parent, useCase->getCategory()->getName());
            App()->CollectUseCaseStereotypes(stereotypes);
        }
        break;
    case CCatSheet::ComPackageMode:
        if (CMComCat* package = sheet->m_pComCat) {
            std::vector<CMComCat*> packages;
            ComPackagesBelow(KorApp()->RootComPackage(), &packages);
            std::vector<CString> names;
            for (CMComCat* p : packages) {
                names.push_back(p->getName());
                const CString stereotype = p->getStereoType();
                bool known = stereotype.IsEmpty();
                for (const CString& s : stereotypes) known = known || s == stereotype;
                if (!known) stereotypes.push_back(stereotype);
            }
            FillList(sid::NameList, names);
            if (package->getParent()) SetText(sid::Parent, package->getParent()->getName());
            Enable(sid::Name, !package->IsTopLevel());
        }
        break;
    default:
        if (CMComElement* element = sheet->m_pComElement) {
            std::vector<CString> names;
            if (CMComCat* own = element->getComCat()) {
                for (int i = 0; i < own->getComElementsCount(); ++i) names.push_back(own->getComElementAt(i)->getName());
                SetText(sid::Parent, own->getName());
            }
            FillList(sid::NameList, names);
            stereotypes = {"Component", "Subprogram", "Package", "Task", "Data base"};
            std::vector<CMComCat*> packages;
            ComPackagesBelow(KorApp()->RootComPackage(), &packages);
            for (CMComCat* p : packages)
                for (int i = 0; i < p->getComElementsCount(); ++i) {
                    const CString stereotype = p->getComElementAt(i)->getStereoType();
                    bool known = stereotype.IsEmpty();
                    for (const CString& s : stereotypes) known = known || s.CompareNoCase(stereotype) == 0;
                    if (!known) stereotypes.push_back(stereotype);
                }
        }
        break;
    }
    if (CMModelElement* current = sheet->Current()) {
        SelectEntry(sid::NameList, current->getName());
        SetText(sid::Name, current->getName());
        FillList(sid::Stereotype, stereotypes);
        SetText(sid::Stereotype, current->getStereoType());
        SetText(sid::Documentation, current->getDocumentation());
    }
    m_filling = false;
    m_modified = false;
    SetModified(FALSE);
}

bool CCatGeneral::IsModified() const {
    const CMModelElement* current = Sheet()->Current();
    if (!m_nameAccepted || !current) return false;
    auto differs = [](const CString& shown, const CString& stored) { return !shown.IsEmpty() && shown != stored; };
    return differs(Text(sid::Name), current->getName()) || differs(Text(sid::Documentation), current->getDocumentation()) ||
           differs(Text(sid::Stereotype), current->getStereoType());
}

bool CCatGeneral::Update() {
    CCatSheet* sheet = Sheet();
    CKorApp* app = App();
    const CString name = Text(sid::Name);
    if (name.GetLength() > kNameLimit) {
        AfxMessageBox(sheet_text::TooLong, MB_OK);
        m_nameAccepted = false;
        return false;
    }
    const CString stereotype = Text(sid::Stereotype);
    const CString documentation = Text(sid::Documentation);
    switch (sheet->m_mode) {
    case CCatSheet::UseCaseMode:
        if (CMUseCase* useCase = sheet->m_pUseCase) {
            if (name.IsEmpty()) {
                AfxMessageBox(sheet_text::NameNotValid, MB_OK);
                return false;
            }
            if (name != useCase->getName()) {
                CMCategory* package = useCase->getCategory();
                if (!package || !package->ChangeUseCaseName(useCase, name)) {
                    AfxMessageBox(sheet_text::NameTaken, MB_OK);
                    return false;
                }
            }
            useCase->setStereoType(stereotype);
            useCase->setDocumentation(documentation);
            if (CMCategory* package = useCase->getCategory()) package->notify(uml_type::UseCase, uml_change::Changed, useCase);
            app->RefreshModelViews();
        }
        break;
    case CCatSheet::PackageMode:
        if (CMCategory* package = sheet->m_pPackage) {
            if (name.IsEmpty()) {
                AfxMessageBox(sheet_text::NameNotValid, MB_OK);
                return false;
            }
            if (name != package->getName()) {
                if (package->IsTopLevel()) {
                    AfxMessageBox(sheet_text::RootRename, MB_OK);
                } else {
                    const CString oldName = package->getName();
                    if (!package->getParent()->ChangeCatName(package, name)) {
                        AfxMessageBox(sheet_text::NameTaken, MB_OK);
                        return false;
                    }
                    if (CMClassDiagram* own = KorApp()->RootPackage()->findClassDiagramAll(oldName)) {
                        own->setName(package->getName());
                        app->RetitleDiagramDocument(oldName, package->getName());
                    }
                }
            }
            package->setStereoType(stereotype);
            package->setDocumentation(documentation);
            app->RefreshModelViews();
        }
        break;
    case CCatSheet::ComPackageMode:
        if (CMComCat* package = sheet->m_pComCat) {
            if (name != package->getName()) {
                if (package->IsTopLevel()) AfxMessageBox(sheet_text::RootRename, MB_OK);
                else package->setName(name);
            }
            package->setStereoType(stereotype);
            package->setDocumentation(documentation);
            app->RefreshModelViews();
        }
        break;
    default:
        if (CMComElement* element = sheet->m_pComElement) {
            element->setName(name);
            element->setStereoType(stereotype);
            element->setDocumentation(documentation);
            app->RefreshModelViews();
        }
        break;
    }
    Fill();
    return true;
}

void CCatGeneral::Delete() {
    CCatSheet* sheet = Sheet();
    CKorApp* app = App();
    switch (sheet->m_mode) {
    case CCatSheet::UseCaseMode: {
        CMUseCase* useCase = sheet->m_pUseCase;
        if (!useCase) return;
        CMCategory* package = useCase->getCategory();
        if (!package) {
            AfxMessageBox(sheet_text::RootDelete, MB_OK);
            return;
        }
        if (AfxMessageBox(sheet_text::RemoveUseCase, MB_OKCANCEL) != IDOK) return;
        if (useCase->HasStateModel()) app->CloseStateModelDiagrams(useCase->GetStateModel());
        package->deleteUseCase(useCase);
        sheet->m_pUseCase = nullptr;
        app->RefreshModelViews();
        break;
    }
    case CCatSheet::PackageMode: {
        CMCategory* package = sheet->m_pPackage;
        if (!package) return;
        if (!package->getParent()) {
            AfxMessageBox(sheet_text::RootDelete, MB_OK);
            return;
        }
        if (AfxMessageBox(classora_text::RemovePackage, MB_OKCANCEL) != IDOK) return;
        // Every document of a diagram that leaves the model with the package closes first.
        app->ClosePackageDiagrams(package);
        package->getParent()->deleteCategory(package);
        sheet->m_pPackage = nullptr;
        app->RefreshModelViews();
        break;
    }
    case CCatSheet::ComPackageMode: {
        CMComCat* package = sheet->m_pComCat;
        if (!package) return;
        if (!package->getParent()) {
            AfxMessageBox(sheet_text::RootDelete, MB_OK);
            return;
        }
        if (AfxMessageBox(sheet_text::RemoveCategory, MB_OKCANCEL) != IDOK) return;
        app->CloseComponentDiagrams(package);
        for (CDiagramDoc* document : app->DocumentsOfKind(kComponentDocs)) {
            CDiagramView* view = document->FirstView();
            if (CNode* node = view ? view->FindNodeByOid(package->getOID()) : nullptr) view->DeleteNode(node->m_id, TRUE, TRUE);
            if (auto* diagram = static_cast<CMComDiagram*>(document->GetDiagram())) diagram->removeComCat(package);
        }
        package->getParent()->deleteComCat(package);
        sheet->m_pComCat = nullptr;
        app->RefreshModelViews();
        break;
    }
    default: {
        CMComElement* element = sheet->m_pComElement;
        if (!element) return;
        for (CDiagramDoc* document : app->DocumentsOfKind(kComponentDocs)) {
            CDiagramView* view = document->FirstView();
            if (CNode* node = view ? view->FindNodeByOid(element->getOID()) : nullptr) view->DeleteNode(node->m_id, TRUE, TRUE);
            if (auto* diagram = static_cast<CMComDiagram*>(document->GetDiagram())) diagram->removeComElement(element);
        }
        if (CMComCat* package = element->getComCat()) package->deleteComElement(element);
        sheet->m_pComElement = nullptr;
        app->RefreshModelViews();
        break;
    }
    }
    Fill();
}

void CCatGeneral::PickName() {
    CCatSheet* sheet = Sheet();
    const CString name = SelectedEntry(sid::NameList);
    switch (sheet->m_mode) {
    case CCatSheet::PackageMode:
        if (CMCategory* package = KorApp()->RootPackage()->findCategory(name)) sheet->m_pPackage = package;
        break;
    case CCatSheet::UseCaseMode:
        if (CMUseCase* useCase = KorApp()->RootPackage()->findUseCaseAll(name)) sheet->m_pUseCase = useCase;
        break;
    case CCatSheet::ComPackageMode:
        if (CMComCat* package = KorApp()->RootComPackage()->findComCat(name)) sheet->m_pComCat = package;
        break;
    default:
        if (CMComElement* element = KorApp()->RootComPackage()->findComElementAll(name)) sheet->m_pComElement = element;
        break;
    }
    Fill();
}

// ---- The Diagrams page ---------------------------------------------------------------------------------

CCatDiagram::~CCatDiagram() {
    if (m_images) ImageList_Destroy(m_images);
}

CCatSheet* CCatDiagram::Sheet() const { return static_cast<CCatSheet*>(GetSheet()); }

BOOL CCatDiagram::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    if (!m_images) m_images = DiagramImages();
    ::SendDlgItemMessageA(m_hWnd, static_cast<int>(sid::DiagramList), LVM_SETIMAGELIST, LVSIL_SMALL,
                          static_cast<LPARAM>(m_images));
    return TRUE;
}

BOOL CCatDiagram::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_PAINT) SetComboDropWidth(m_hWnd, sid::NameList);
    return CModelPage::OnWndMsg(message, wParam, lParam, result);
}

BOOL CCatDiagram::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case sid::Add: Add(); return TRUE;
    case sid::Delete: Delete(); return TRUE;
    case sid::View: View(); return TRUE;
    case sid::NameList:
        if (HIWORD(wParam) == CBN_SELCHANGE) PickName();
        return TRUE;
    default: return CModelPage::OnCommand(wParam, lParam);
    }
}

void CCatDiagram::Fill() {
    CCatSheet* sheet = Sheet();
    HWND list = ::GetDlgItem(m_hWnd, static_cast<int>(sid::DiagramList));
    FillList(sid::NameList, {});
    SetText(sid::Parent, "");
    ::SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    std::vector<CMModelElement*> rows;
    switch (sheet->m_mode) {
    case CCatSheet::PackageMode:
        if (CMCategory* package = sheet->m_pPackage) {
            FillList(sid::NameList, AllPackageNames());
            if (package->getParent()) SetText(sid::Parent, package->getParent()->getName());
            CTypedPtrArray<CPtrArray, CMDiagram*> diagrams;
            package->getDiagramsList(&diagrams);
            for (INT_PTR d = 0; d < diagrams.GetSize(); ++d)
                if (!diagrams[d]->getViewType()) rows.push_back(diagrams[d]);
        }
        break;
    case CCatSheet::UseCaseMode:
        if (CMUseCase* useCase = sheet->m_pUseCase) {
            FillList(sid::NameList, AllUseCaseNames());
            if (useCase->getCategory()) SetText(sid::Parent, useCase->getCategory()->getName());
            CTypedPtrArray<CPtrArray, CMDiagram*> diagrams;
            useCase->getDiagramsList(&diagrams);
            for (INT_PTR d = 0; d < diagrams.GetSize(); ++d) rows.push_back(diagrams[d]);
        }
        break;
    case CCatSheet::ComPackageMode:
        if (CMComCat* package = sheet->m_pComCat) {
            std::vector<CMComCat*> packages;
            ComPackagesBelow(package, &packages);
            std::vector<CString> names;
            for (CMComCat* p : packages) names.push_back(p->getName());
            FillList(sid::NameList, names);
            if (package->getParent()) SetText(sid::Parent, package->getParent()->getName());
            for (int d = 0; d < package->getComDiagramsCount(); ++d) rows.push_back(package->getComDiagramAt(d));
        }
        break;
    default: break;
    }
    if (CMModelElement* current = sheet->Current()) SelectEntry(sid::NameList, current->getName());
    for (CMModelElement* diagram : rows) {
        const CString name = diagram->getName();
        LVITEMA item;
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        item.pszText = const_cast<char*>(static_cast<const char*>(name));
        item.iImage = DiagramIcon(diagram);
        ::SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    m_modified = false;
}

CString CCatDiagram::SelectedRow() const { return ListRowText(::GetDlgItem(m_hWnd, static_cast<int>(sid::DiagramList))); }

void CCatDiagram::PickName() {
    CCatSheet* sheet = Sheet();
    const CString name = SelectedEntry(sid::NameList);
    switch (sheet->m_mode) {
    case CCatSheet::PackageMode:
        if (CMCategory* package = KorApp()->RootPackage()->findCategory(name)) sheet->m_pPackage = package;
        break;
    case CCatSheet::UseCaseMode:
        if (CMUseCase* useCase = KorApp()->RootPackage()->findUseCaseAll(name)) sheet->m_pUseCase = useCase;
        break;
    case CCatSheet::ComPackageMode:
        if (CMComCat* package = KorApp()->RootComPackage()->findComCat(name)) sheet->m_pComCat = package;
        break;
    default: break;
    }
    Fill();
}

void CCatDiagram::Add() {
    CCatSheet* sheet = Sheet();
    if (sheet->m_mode == CCatSheet::PackageMode && sheet->m_pPackage) App()->NewDiagram(sheet->m_pPackage, FALSE);
    else if (sheet->m_mode == CCatSheet::UseCaseMode && sheet->m_pUseCase) App()->NewDiagram(sheet->m_pUseCase, TRUE);
    else if (sheet->m_mode == CCatSheet::ComPackageMode && sheet->m_pComCat) App()->NewComponentDiagram(sheet->m_pComCat);
    Fill();
}

void CCatDiagram::View() {
    const CString name = SelectedRow();
    if (name.IsEmpty()) return;
    if (CMainFrame* main = App()->MainFrame()) main->m_wndTabs.SelectTabByTitle(name);
}

void CCatDiagram::Delete() {
    CCatSheet* sheet = Sheet();
    CKorApp* app = App();
    const CString name = SelectedRow();
    if (name.IsEmpty()) return;
    if (sheet->m_mode == CCatSheet::ComPackageMode) {
        CMComDiagram* diagram = KorApp()->RootComPackage()->findComDiagramAll(name);
        if (diagram && diagram->getDiagramComCat()) {
            // The document goes first (its count with it, once), then the diagram it showed.
            app->CloseDiagramDocument(name);
            diagram->getDiagramComCat()->deleteComDiagram(diagram);
            app->RefreshModelViews();
        }
        Fill();
        return;
    }
    CMCategory* package = sheet->m_mode == CCatSheet::PackageMode ? sheet->m_pPackage
                          : sheet->m_pUseCase                    ? sheet->m_pUseCase->getCategory()
                                                                 : nullptr;
    if (!package) return;
    if (name == "Main" && !package->getParent()) {
        AfxMessageBox(sheet_text::KeepDiagram, MB_OK);
        return;
    }
    if (AfxMessageBox(sheet_text::DeleteDiagram, MB_OKCANCEL) == IDCANCEL) return;
    bool found = false;
    if (CMClassDiagram* diagram = package->findClassDiagram(name)) {
        app->CloseDiagramDocument(name);
        package->deleteClassDiagram(diagram);
        found = true;
    } else if (CMScenarioDiagram* scenario = package->findScenarioDiagram(name)) {
        app->CloseDiagramDocument(name);
        package->deleteScenarioDiagram(scenario);
        found = true;
    } else if (CMUseCaseDiagram* useCaseDiagram = package->findUseCaseDiagram(name)) {
        app->CloseDiagramDocument(name);
        package->deleteUseCaseDiagram(useCaseDiagram);
        found = true;
    }
    if (found) Fill();
}

// ---- The class sheet --------------------------------------------------------------------------------------

CPropSheet::CPropSheet() : CPropertySheet("Class Properties") {
    AddPage(&m_classes);
    AddPage(&m_attributes);
    AddPage(&m_operations);
    AddPage(&m_parameters);
    m_instances.m_ownerKind = 1;
    m_instances.m_element = [this] { return static_cast<CMModelElement*>(m_pClass); };
    m_subDiagrams.m_element = [this] { return static_cast<CMModelElement*>(m_pClass); };
    m_subDiagrams.m_setElement = [this](CMModelElement* element) { m_pClass = static_cast<CMClass*>(element); };
    AddPage(&m_instances);
    AddPage(&m_subDiagrams);
}

CPropSheet::~CPropSheet() {
    while (GetPageCount() > 0) RemovePage(0);
}

BOOL CPropSheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT command = LOWORD(wParam);
    if (command == IDOK || command == sid::ApplyNow) {
        if (auto* page = dynamic_cast<CModelPage*>(GetActivePage())) {
            page->Update();
            page->m_modified = false;
        }
    }
    return CPropertySheet::OnCommand(wParam, lParam);
}

void CPropSheet::PickClass(const CString& name) {
    if (CMClass* cls = KorApp()->RootPackage() ? KorApp()->RootPackage()->findClassAll(name) : nullptr) m_pClass = cls;
}

CPropSheet* CClassDlg::Sheet() const { return static_cast<CPropSheet*>(GetSheet()); }

BOOL CClassDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT code = HIWORD(wParam);
    switch (LOWORD(wParam)) {
    case sid::NewClass: NewClass(); return TRUE;
    case sid::Update: Update(); return TRUE;
    case sid::Delete: DeleteClass(); return TRUE;
    case sid::ClassList:
        if (code == CBN_SELCHANGE) {
            Sheet()->PickClass(SelectedEntry(sid::ClassList));
            Fill();
        }
        return TRUE;
    case sid::Persistent:
    case sid::Transient:
        Check(LOWORD(wParam) == sid::Persistent ? sid::Transient : sid::Persistent, false);
        Changed();
        return TRUE;
    case sid::Name:
    case sid::Documentation:
        if (code == EN_CHANGE) Changed();
        return TRUE;
    case sid::Stereotype:
        if (code == CBN_EDITCHANGE || code == CBN_SELCHANGE) Changed();
        return TRUE;
    case sid::Abstract:
    case sid::Singleton:
    case sid::Visible: Changed(); return TRUE;
    default: return CModelPage::OnCommand(wParam, lParam);
    }
}

void CClassDlg::Fill() {
    m_filling = true;
    for (UINT box : {sid::Abstract, sid::Singleton, sid::Visible, sid::Persistent, sid::Transient}) Check(box, false);
    SetText(sid::Name, "");
    SetText(sid::Parent, "");
    SetText(sid::Documentation, "");
    FillList(sid::Stereotype, {});
    SetText(sid::Stereotype, "");
    FillList(sid::ClassList, AllClassNames());
    if (CMClass* cls = Sheet()->m_pClass) {
        SelectEntry(sid::ClassList, cls->getName());
        SetText(sid::Name, cls->getName());
        if (cls->getCategory()) SetText(sid::Parent, cls->getCategory()->getName());
        Check(sid::Abstract, cls->getAbstract());
        Check(sid::Singleton, cls->getSinglton());
        Check(sid::Visible, cls->getVisibility() != 0);
        Check(cls->getPersistance() ? sid::Persistent : sid::Transient, true);
        SetText(sid::Documentation, cls->getDocumentation());
        std::vector<CString> stereotypes{"Actor"};
        App()->CollectClassStereotypes(stereotypes);
        FillList(sid::Stereotype, stereotypes);
        SetText(sid::Stereotype, cls->getStereoType());
    }
    m_filling = false;
    m_modified = false;
}

bool CClassDlg::IsModified() const {
    const CMClass* cls = Sheet()->m_pClass;
    if (!cls) return false;
    auto differs = [](const CString& shown, const CString& stored) { return !shown.IsEmpty() && shown != stored; };
    return differs(Text(sid::Name), cls->getName()) || differs(Text(sid::Documentation), cls->getDocumentation()) ||
           differs(Text(sid::Stereotype), cls->getStereoType()) || Checked(sid::Abstract) != cls->getAbstract() ||
           Checked(sid::Singleton) != cls->getSinglton() || Checked(sid::Visible) != (cls->getVisibility() != 0) ||
           Checked(sid::Persistent) != cls->getPersistance();
}

bool CClassDlg::Update() {
    CMClass* cls = Sheet()->m_pClass;
    if (!cls) return false;
    const CString name = Text(sid::Name);
    if (name.IsEmpty()) {
        AfxMessageBox(sheet_text::NameNotValid, MB_OK);
        return false;
    }
    CMCategory* package = cls->getCategory();
    if (name != cls->getName() && (!package || !package->ChangeClassName(cls, name))) {
        AfxMessageBox(sheet_text::NameTaken, MB_OK);
        return false;
    }
    cls->setAbstract(Checked(sid::Abstract));
    cls->setSinglton(Checked(sid::Singleton));
    cls->setVisibility(Checked(sid::Visible) ? 1 : 0);
    cls->setPersistance(Checked(sid::Persistent));
    cls->setDocumentation(Text(sid::Documentation));
    cls->setStereoType(Text(sid::Stereotype));
    // The views write the class again: an actor stereotype turns its boxes into figures.
    if (package) package->notify(uml_type::Class, uml_change::Changed, cls);
    Fill();
    return true;
}

void CClassDlg::NewClass() {
    CPropSheet* sheet = Sheet();
    CMCategory* package = sheet->m_pClass && sheet->m_pClass->getCategory() ? sheet->m_pClass->getCategory() : KorApp()->RootPackage();
    if (!package) return;
    if (CMClass* cls = package->addNewClass(nullptr, 0)) sheet->m_pClass = cls;
    App()->RefreshModelViews();
    Fill();
}

void CClassDlg::DeleteClass() {
    CPropSheet* sheet = Sheet();
    CMClass* cls = sheet->m_pClass;
    if (!cls) return;
    if (AfxMessageBox(sheet_text::DeleteClass, MB_OKCANCEL) != IDOK) return;
    if (cls->HasStateModel()) App()->CloseStateModelDiagrams(cls->GetStateModel());
    if (CMCategory* package = cls->getCategory()) package->deleteClass(cls);
    sheet->m_pClass = nullptr;
    App()->RefreshModelViews();
    Fill();
}

CPropSheet* CAttribDlg::Sheet() const { return static_cast<CPropSheet*>(GetSheet()); }

BOOL CAttribDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT code = HIWORD(wParam);
    switch (LOWORD(wParam)) {
    case sid::NewAttribute: NewAttribute(); return TRUE;
    case sid::Update: Update(); return TRUE;
    case sid::Delete: DeleteAttribute(); return TRUE;
    case sid::ClassList:
        if (code == CBN_SELCHANGE) {
            Sheet()->PickClass(SelectedEntry(sid::ClassList));
            m_selected = -1;
            Fill();
        }
        return TRUE;
    case sid::AttributeList:
        if (code == CBN_SELCHANGE) {
            m_selected = static_cast<int>(::SendDlgItemMessageA(m_hWnd, static_cast<int>(sid::AttributeList), CB_GETCURSEL, 0, 0));
            Fill();
        }
        return TRUE;
    case sid::Name:
    case sid::Type:
    case sid::InitialValue:
    case sid::Documentation:
        if (code == EN_CHANGE) Changed();
        return TRUE;
    case sid::Stereotype:
        if (code == CBN_EDITCHANGE || code == CBN_SELCHANGE) Changed();
        return TRUE;
    case sid::Static:
    case sid::ScopePublic:
    case sid::ScopeProtected:
    case sid::ScopePrivate: Changed(); return TRUE;
    default: return CModelPage::OnCommand(wParam, lParam);
    }
}

CMAttribute* CAttribDlg::Selected() const {
    const CMClass* cls = Sheet()->m_pClass;
    if (!cls || m_selected < 0 || m_selected >= cls->getAttributesCount()) return nullptr;
    return cls->getAttributeAt(m_selected);
}

int CAttribDlg::Scope() const {
    if (Checked(sid::ScopePublic)) return 1;
    if (Checked(sid::ScopeProtected)) return 2;
    if (Checked(sid::ScopePrivate)) return 3;
    return 0;
}

void CAttribDlg::Fill() {
    m_filling = true;
    for (UINT box : {sid::Static, sid::ScopePublic, sid::ScopeProtected, sid::ScopePrivate}) Check(box, false);
    for (UINT field : {sid::Name, sid::InitialValue, sid::Documentation, sid::Parent, sid::Stereotype}) SetText(field, "");
    SetText(sid::Type, "int");
    FillList(sid::ClassList, {});
    FillList(sid::AttributeList, {});
    FillList(sid::Stereotype, {});
    if (CMClass* cls = Sheet()->m_pClass) {
        FillList(sid::ClassList, AllClassNames());
        SelectEntry(sid::ClassList, cls->getName());
        if (cls->getCategory()) SetText(sid::Parent, cls->getCategory()->getName());
        std::vector<CString> names;
        for (int i = 0; i < cls->getAttributesCount(); ++i) names.push_back(cls->getAttributeAt(i)->getName());
        FillList(sid::AttributeList, names);
        if (names.empty()) m_selected = -1;
        if (CMAttribute* attribute = Selected()) {
            ::SendDlgItemMessageA(m_hWnd, static_cast<int>(sid::AttributeList), CB_SETCURSEL, static_cast<WPARAM>(m_selected), 0);
            SetText(sid::Name, attribute->getName());
            SetText(sid::Type, attribute->getType());
            SetText(sid::InitialValue, attribute->getInitValue());
            SetText(sid::Documentation, attribute->getDocumentation());
            Check(sid::Static, attribute->getStatic());
            const UINT scopes[] = {sid::ScopePublic, sid::ScopeProtected, sid::ScopePrivate};
            if (attribute->getScope() >= 1 && attribute->getScope() <= 3) Check(scopes[attribute->getScope() - 1], true);
            std::vector<CString> stereotypes;
            App()->CollectAttributeStereotypes(stereotypes);
            FillList(sid::Stereotype, stereotypes);
            SetText(sid::Stereotype, attribute->getStereoType());
        }
    }
    m_filling = false;
    m_modified = false;
}

bool CAttribDlg::IsModified() const {
    const CMAttribute* attribute = Selected();
    if (!attribute) return false;
    auto differs = [](const CString& shown, const CString& stored) { return !shown.IsEmpty() && shown != stored; };
    return differs(Text(sid::Name), attribute->getName()) || differs(Text(sid::Type), attribute->getType()) ||
           differs(Text(sid::InitialValue), attribute->getInitValue()) ||
           differs(Text(sid::Documentation), attribute->getDocumentation()) ||
           differs(Text(sid::Stereotype), attribute->getStereoType()) || Checked(sid::Static) != attribute->getStatic() ||
           (Scope() != 0 && Scope() != attribute->getScope());
}

bool CAttribDlg::Update() {
    CMAttribute* attribute = Selected();
    if (!attribute) return false;
    const CString name = Text(sid::Name);
    if (name.IsEmpty()) {
        AfxMessageBox(sheet_text::NameNotValid, MB_OK);
        return false;
    }
    attribute->setName(name);
    attribute->setType(Text(sid::Type));
    attribute->setInitValue(Text(sid::InitialValue));
    attribute->setDocumentation(Text(sid::Documentation));
    attribute->setStatic(Checked(sid::Static));
    if (Scope() != 0) attribute->setScope(Scope());
    attribute->setStereoType(Text(sid::Stereotype));
    CMClass* cls = Sheet()->m_pClass;
    if (cls && cls->getCategory()) cls->getCategory()->notify(uml_type::Class, uml_change::Changed, cls);
    Fill();
    return true;
}

void CAttribDlg::NewAttribute() {
    CMClass* cls = Sheet()->m_pClass;
    if (!cls) return;
    const int count = cls->getAttributesCount();
    CString name;
    name.Format("Attrib_%d", count + 1);
    if (CMAttribute* attribute = cls->addAttribute(name)) {
        attribute->setScope(1);
        attribute->setType("int");
        m_selected = count;
        if (cls->getCategory()) cls->getCategory()->notify(uml_type::Class, uml_change::Changed, cls);
    }
    Fill();
}

void CAttribDlg::DeleteAttribute() {
    CMClass* cls = Sheet()->m_pClass;
    CMAttribute* attribute = Selected();
    if (!cls || !attribute) return;
    cls->deleteAttribute(attribute);
    m_selected = -1;
    Fill();
}

// ---- The class chooser -----------------------------------------------------------------------------------

CClassListDlg::CClassListDlg() : CDialog(sid::ClassChooser, nullptr) {
    RECT desktop{0, 0, 0, 0};
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    m_centre = POINT{(desktop.left + desktop.right) / 2, (desktop.top + desktop.bottom) / 2};
}

BOOL CClassListDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    HWND list = ::GetDlgItem(m_hWnd, static_cast<int>(sid::ChooserList));
    ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sheet_text::NewClassEntry));
    CTypedPtrArray<CPtrArray, CMClass*> classes;
    if (CMCategory* root = KorApp()->RootPackage()) root->getAllClassesList(&classes);
    for (INT_PTR i = 0; i < classes.GetSize(); ++i) {
        const CString entry = (classes[i]->getCategory() ? classes[i]->getCategory()->getName() : CString()) + "::" +
                              classes[i]->getName();
        ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(entry)));
    }
    RECT frame{0, 0, 0, 0};
    ::GetWindowRect(m_hWnd, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    ::MoveWindow(m_hWnd, m_centre.x - width / 2, m_centre.y - height / 2, width, height, TRUE);
    return TRUE;
}

BOOL CClassListDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == sid::ChooserList && (HIWORD(wParam) == LBN_SELCHANGE || HIWORD(wParam) == LBN_DBLCLK)) {
        Choose();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CClassListDlg::Choose() {
    HWND list = ::GetDlgItem(m_hWnd, static_cast<int>(sid::ChooserList));
    const LRESULT index = ::SendMessageA(list, LB_GETCURSEL, 0, 0);
    m_pClass = nullptr;
    if (index > 0) {
        const LRESULT length = ::SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
        CString entry;
        ::SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(entry.GetBuffer(static_cast<int>(length) + 1)));
        entry.ReleaseBuffer();
        const int separator = entry.Find("::");
        if (separator >= 0 && KorApp()->RootPackage()) m_pClass = KorApp()->RootPackage()->findClassAll(entry.Mid(separator + 2));
    }
    EndDialog(m_pClass ? 1 : 0);
}

// ---- The openers ------------------------------------------------------------------------------------------

namespace {

// Runs a package-kind sheet on the element; the caller's pointer is cleared when the sheet ended
// on another element.
template <class T>
void RunCatSheet(const char* caption, int mode, T** element, T* CCatSheet::*member) {
    if (!element || !*element) return;
    CCatSheet sheet(caption, mode);
    sheet.*member = *element;
    sheet.m_psh.dwFlags &= ~PSH_NOAPPLYNOW;
    sheet.DoModal();
    if (sheet.*member != *element) *element = nullptr;
}

}  // namespace

void CKorApp::ShowClassProperties(CMClass** cls) {
    if (!cls || !*cls) return;
    CPropSheet sheet;
    sheet.m_pClass = *cls;
    sheet.DoModal();
    if (sheet.m_pClass != *cls) *cls = nullptr;
}

void CKorApp::ShowPackageProperties(CMCategory** package) {
    RunCatSheet("Package Properties", CCatSheet::PackageMode, package, &CCatSheet::m_pPackage);
}

void CKorApp::ShowUseCaseProperties(CMUseCase** useCase) {
    RunCatSheet("Use Case Properties", CCatSheet::UseCaseMode, useCase, &CCatSheet::m_pUseCase);
}

void CKorApp::ShowComPackageProperties(CMComCat** package) {
    RunCatSheet("Component Package Properties", CCatSheet::ComPackageMode, package, &CCatSheet::m_pComCat);
    RefreshModelViews();
}

void CKorApp::ShowComElementProperties(CMComElement** element) {
    if (!element || !*element) return;
    const CMComCat* package = (*element)->getComCat();
    const CString caption = (package ? package->GetComElementStereoTypeString((*element)->getType()) : CString()) + " Properties";
    RunCatSheet(static_cast<const char*>(caption), CCatSheet::ComElementMode, element, &CCatSheet::m_pComElement);
    RefreshModelViews();
}

CMClass* CKorApp::ChooseClass(int* answer) {
    CClassListDlg chooser;
    POINT cursor{0, 0};
    if (::GetCursorPos(&cursor)) chooser.m_centre = cursor;
    const INT_PTR result = chooser.DoModal();
    if (answer) *answer = result == IDCANCEL || result == -1 ? IDCANCEL : IDOK;
    return result == 1 ? chooser.m_pClass : nullptr;
}
