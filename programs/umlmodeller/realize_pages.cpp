// The Implements page of a component element and the Classes dialog behind its Add.
#include "programs/umlmodeller/kor_app.h"
#include "programs/umlmodeller/property_sheets.h"
#include "programs/umlmodeller/sheet_ids.h"

#include "libs/umlmodel/umlmodel.h"

#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

namespace {

namespace rid = sheet_id;

// Two columns, "Class" and "Parent", each half the list's width.
void ClassColumns(HWND list) {
    // The client area must already have its final size here, because the widths are computed once
    // and not adjusted later. A list 301 pixels wide gives two columns of 150, as the integer
    // division drops the odd pixel.
    RECT client{0, 0, 0, 0};
    ::GetClientRect(list, &client);
    const int half = (client.right - client.left) / 2;
    const char* titles[] = {"Class", "Parent"};
    for (int c = 0; c < 2; ++c) {
        LVCOLUMNA column;
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = half;
        column.pszText = const_cast<char*>(titles[c]);
        ::SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
    }
}

// Inserts the row with its Class text first and then sets the Parent text, since a list view
// accepts subitem text only for an item that exists. A class without a category gets an empty
// Parent column.
void InsertClassRow(HWND list, int row, const CMClass* cls, int image) {
    const CString name = cls->getName();
    const CString parent = cls->getCategory() ? cls->getCategory()->getName() : CString();
    LVITEMA item;
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = row;
    item.pszText = const_cast<char*>(static_cast<const char*>(name));
    item.iImage = image;
    // The image index is stored a second time as the item's data. CClassList::Toggle reads it back
    // as the mark, so icon and data must stay equal.
    item.lParam = image;
    ::SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    LVITEMA sub;
    sub.iSubItem = 1;
    sub.pszText = const_cast<char*>(static_cast<const char*>(parent));
    ::SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sub));
}

// Compares pointers, so another class that merely has the same name does not count as realised.
bool Realises(const CMComElement* element, const CMClass* cls) {
    for (int i = 0; i < element->getClassesCount(); ++i)
        if (element->getClassAt(i) == cls) return true;
    return false;
}

}  // namespace

// ---- Implements ----------------------------------------------------------------------------------------------

CComRealize::~CComRealize() {
    // Still zero when the page was never opened, because OnInitDialog makes the image list.
    if (m_images) ImageList_Destroy(m_images);
}

// The cast is unchecked: this page may only be hosted by a CCatSheet.
CCatSheet* CComRealize::Sheet() const { return static_cast<CCatSheet*>(GetSheet()); }

BOOL CComRealize::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    HWND list = ::GetDlgItem(m_hWnd, static_cast<int>(rid::DiagramList));
    // One colour is enough here, since Fill inserts each row with image 0.
    if (!m_images) m_images = SolidImageList({RGB(255, 255, 160)});
    ::SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, static_cast<LPARAM>(m_images));
    ClassColumns(list);
    Fill();
    return TRUE;
}

// Handles the page's controls on the sheet's current component element. Each handled command ends
// in Fill, so combo, parent and rows are rebuilt from the model instead of being patched one by
// one.
BOOL CComRealize::OnCommand(WPARAM wParam, LPARAM lParam) {
    CCatSheet* sheet = Sheet();
    CMComElement* element = sheet->m_pComElement;
    HWND list = ::GetDlgItem(m_hWnd, static_cast<int>(rid::DiagramList));
    // The selection is read before the switch because Fill deletes the rows and the selection with
    // them. It is -1 when nothing is selected, which Delete and View test for.
    const LRESULT row = ::SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    CMCategory* root = KorApp()->RootPackage();
    switch (LOWORD(wParam)) {
    case rid::NameList:
        // The name is searched from the root component package down. When nothing is found, the
        // sheet keeps its current element and Fill selects that one again.
        if (HIWORD(wParam) == CBN_SELCHANGE && KorApp()->m_pModel)
            if (CMComElement* found = KorApp()->m_pModel->getRootComCat()->findComElementAll(SelectedEntry(rid::NameList)))
                sheet->m_pComElement = found;
        Fill();
        return TRUE;
    case rid::Add:
        if (element) {
            CClassList dialog(element);
            dialog.DoModal();
        }
        Fill();
        return TRUE;
    case rid::Delete:
        // The row only carries text, so the class is found again by its name in the first column.
        if (element && row >= 0 && root)
            if (CMClass* cls = root->findClassAll(ListRowText(list, static_cast<int>(row)))) element->removeClass(cls);
        Fill();
        return TRUE;
    case rid::View:
        if (row >= 0 && root)
            if (CMClass* cls = root->findClassAll(ListRowText(list, static_cast<int>(row)))) KorApp()->ShowClassProperties(&cls);
        Fill();
        return TRUE;
    default: return CModelPage::OnCommand(wParam, lParam);
    }
}

// Empties the controls before testing for an element, so that a sheet without one shows a blank
// page and not the rows of the previous element.
void CComRealize::Fill() {
    HWND list = ::GetDlgItem(m_hWnd, static_cast<int>(rid::DiagramList));
    FillList(rid::NameList, {});
    SetText(rid::Parent, "");
    ::SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    m_modified = false;
    CMComElement* element = Sheet()->m_pComElement;
    if (!element) return;
    if (CMComCat* package = element->getComCat()) {
        // The combo offers the elements of the same package only. It has to be filled before
        // SelectEntry below can find the current name in it.
        std::vector<CString> names;
        for (int i = 0; i < package->getComElementsCount(); ++i) names.push_back(package->getComElementAt(i)->getName());
        FillList(rid::NameList, names);
        SetText(rid::Parent, package->getName());
    }
    SelectEntry(rid::NameList, element->getName());
    for (int i = 0; i < element->getClassesCount(); ++i) InsertClassRow(list, i, element->getClassAt(i), 0);
}

// ---- Classes -----------------------------------------------------------------------------------------------------

CClassList::CClassList(CMComElement* element) : CDialog(rid::ClassesDialog, nullptr), m_pElement(element) {}

CClassList::~CClassList() {
    if (m_images) ImageList_Destroy(m_images);
}

BOOL CClassList::OnInitDialog() {
    CDialog::OnInitDialog();
    HWND list = ::GetDlgItem(GetSafeHwnd(), static_cast<int>(rid::DiagramList));
    // The order of the colours is the meaning of the image index: 0, white, is a class not
    // realised; 1, green, is a realised one.
    if (!m_images) m_images = SolidImageList({RGB(255, 255, 255), RGB(120, 200, 120)});
    ::SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, static_cast<LPARAM>(m_images));
    ClassColumns(list);
    CMCategory* root = KorApp()->RootPackage();
    if (!root || !m_pElement) return TRUE;
    // Package by package from the root, each package's own classes first.
    CTypedPtrArray<CPtrArray, CMCategory*> packages;
    root->getAllCategoriesList(&packages);
    // Counts on across the packages, so the rows stay contiguous: packages with 2 and 3 classes
    // fill rows 0 to 1 and 2 to 4.
    int row = 0;
    for (INT_PTR p = 0; p < packages.GetSize(); ++p)
        for (int c = 0; c < packages[p]->getClassesCount(); ++c, ++row) {
            const CMClass* cls = packages[p]->getClassAt(c);
            InsertClassRow(list, row, cls, Realises(m_pElement, cls) ? 1 : 0);
        }
    return TRUE;
}

BOOL CClassList::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == rid::DiagramList && header->code == NM_CLICK) {
        int row = reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem;
        // Without a row in the notification, the cursor position is converted to the list's client
        // coordinates and hit-tested. A miss gives -1 again and nothing is toggled.
        if (row < 0) {
            LVHITTESTINFO hit;
            ::GetCursorPos(&hit.pt);
            ::ScreenToClient(header->hwndFrom, &hit.pt);
            row = static_cast<int>(::SendMessageA(header->hwndFrom, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        }
        if (row >= 0) Toggle(row);
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

// Flips the mark by deleting the row and inserting it again at the same index with the other
// image, which renews icon and item data together and keeps the order of the list.
void CClassList::Toggle(int row) {
    HWND list = ::GetDlgItem(GetSafeHwnd(), static_cast<int>(rid::DiagramList));
    CMCategory* root = KorApp()->RootPackage();
    if (!m_pElement || !root) return;
    LVITEMA item;
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!::SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return;
    // Has to be read before the row is deleted, like the class name below: both come from the row
    // itself.
    const bool realised = item.lParam == 1;
    CMClass* cls = root->findClassAll(ListRowText(list, row));
    ::SendMessageA(list, LVM_DELETEITEM, static_cast<WPARAM>(row), 0);
    if (!cls) return;
    // Every click changes the model at once.
    if (realised) m_pElement->removeClass(cls);
    else m_pElement->AddClass(cls);
    InsertClassRow(list, row, cls, realised ? 0 : 1);
}
