// The image list, tab control and tree view wrappers. Texts are read with a buffer that grows
// until the whole text fits, so no length is cut off.
#include "platform/mfc/ui/commctrls.h"

#include "platform/win32/commctrl_bars.h"

#include <string>

// Wraps three common controls so that calls become control messages and results are cast back to
// plain types. CImageList owns its handle and destroys it; the tab and tree wrappers keep no state
// here and ask the window each time. Item structures carry a mask naming the members that count,
// so a call touches just those. Text reads from both controls share one growing-buffer helper, and
// tree navigation shares one message helper.
IMPLEMENT_DYNAMIC(CImageList, CObject)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

namespace {

// Reads a text through `read`, which fills at most size - 1 characters; doubles the buffer while
// the text fills it.
template <typename Read>
CString ReadWholeText(Read read) {
    // A text of 255 characters fills the 256 byte buffer and can't be told from a cut one, so it
    // is read again with 512. At 254 the first read is enough.
    for (int size = 256;; size *= 2) {
        std::string buffer(static_cast<size_t>(size), '\0');
        // A failed read gives an empty string, the same as an item without text.
        if (!read(buffer.data(), size)) return CString();
        const size_t length = buffer.find('\0');
        // The cap of 1 << 24 bytes ends the loop even for a control that fills whatever buffer it
        // gets.
        if (length < static_cast<size_t>(size - 1) || size >= (1 << 24)) return CString(buffer.c_str());
    }
}

}  // namespace

// ---- CImageList --------------------------------------------------------------------------------------

CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
    // A list from an earlier Create is destroyed first; its handle would otherwise be lost when
    // overwritten.
    DeleteImageList();
    m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
    return m_hImageList != 0;
}

int CImageList::Add(HICON icon) { return m_hImageList ? ImageList_AddIcon(m_hImageList, icon) : -1; }

int CImageList::GetImageCount() const { return m_hImageList ? ImageList_GetImageCount(m_hImageList) : 0; }

// Zeroing the handle makes a second call, such as the one from the destructor, do nothing and
// return FALSE.
BOOL CImageList::DeleteImageList() {
    if (!m_hImageList) return FALSE;
    ImageList_Destroy(m_hImageList);
    m_hImageList = 0;
    return TRUE;
}

// ---- CTabCtrl ----------------------------------------------------------------------------------------

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_TABCONTROL, nullptr, style, rect, parent, id);
}

// Just the handle goes to the control. The CImageList still destroys the list in its destructor,
// so it must live as long as the control draws from it. Null takes the images away.
HIMAGELIST CTabCtrl::SetImageList(CImageList* images) {
    return static_cast<HIMAGELIST>(SendMessage(TCM_SETIMAGELIST, 0, images ? static_cast<LPARAM>(images->GetSafeHandle()) : 0));
}

int CTabCtrl::GetItemCount() const { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT)); }

int CTabCtrl::InsertItem(int index, const char* text, int image) {
    TCITEM item;
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    // The structure's text member also serves for reading and so isn't const; inserting doesn't
    // write through it. Null text becomes an empty label.
    item.pszText = const_cast<LPSTR>(text ? text : "");
    item.iImage = image;
    return static_cast<int>(SendMessage(TCM_INSERTITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

BOOL CTabCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS)); }

int CTabCtrl::GetCurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }

int CTabCtrl::SetCurSel(int index) { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index))); }

CString CTabCtrl::GetItemText(int index) const {
    // Runs once per buffer size, so the structure is filled anew with the current buffer and its
    // size.
    return ReadWholeText([&](char* buffer, int size) {
        TCITEM item;
        item.mask = TCIF_TEXT;
        item.pszText = buffer;
        item.cchTextMax = size;
        return SendMessage(TCM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) != 0;
    });
}

int CTabCtrl::GetItemImage(int index) const {
    TCITEM item;
    item.mask = TCIF_IMAGE;
    // A failed read gives -1 instead of whatever the structure holds.
    if (!SendMessage(TCM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item))) return -1;
    return item.iImage;
}

// ---- CTreeCtrl ---------------------------------------------------------------------------------------

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_TREEVIEW, nullptr, style, rect, parent, id);
}

// The kind travels in wParam and picks which of the tree's lists is replaced, such as the normal
// or the state images. Ownership stays with the CImageList, as for the tab control.
HIMAGELIST CTreeCtrl::SetImageList(CImageList* images, int kind) {
    return static_cast<HIMAGELIST>(
        SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(kind), images ? static_cast<LPARAM>(images->GetSafeHandle()) : 0));
}

HTREEITEM CTreeCtrl::InsertItem(const char* text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after) {
    TVINSERTSTRUCT insert;
    insert.hParent = parent;
    insert.hInsertAfter = after;
    // The selected image has its own mask bit; without it the control would not take
    // iSelectedImage.
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<LPSTR>(text ? text : "");
    insert.item.iImage = image;
    insert.item.iSelectedImage = selectedImage;
    return static_cast<HTREEITEM>(SendMessage(TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, static_cast<LPARAM>(item))); }

// TVI_ROOT in place of an item stands for the whole tree.
BOOL CTreeCtrl::DeleteAllItems() { return DeleteItem(TVI_ROOT); }

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
    TVITEM entry;
    // TVIF_HANDLE names the item and TVIF_PARAM limits the change to its data, so text and images
    // stay as they are.
    entry.mask = TVIF_HANDLE | TVIF_PARAM;
    entry.hItem = item;
    entry.lParam = static_cast<LPARAM>(data);
    return static_cast<BOOL>(SendMessage(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&entry)));
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
    TVITEM entry;
    entry.mask = TVIF_HANDLE | TVIF_PARAM;
    entry.hItem = item;
    // A failed read returns 0, which callers can't tell from stored data of 0.
    if (!SendMessage(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&entry))) return 0;
    return static_cast<DWORD_PTR>(entry.lParam);
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const {
    return ReadWholeText([&](char* buffer, int size) {
        TVITEM entry;
        entry.mask = TVIF_HANDLE | TVIF_TEXT;
        entry.hItem = item;
        entry.pszText = buffer;
        entry.cchTextMax = size;
        return SendMessage(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&entry)) != 0;
    });
}

int CTreeCtrl::GetItemImage(HTREEITEM item) const {
    TVITEM entry;
    entry.mask = TVIF_HANDLE | TVIF_IMAGE;
    entry.hItem = item;
    if (!SendMessage(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&entry))) return -1;
    return entry.iImage;
}

namespace {
// The code in wParam picks the relation, and the item in lParam is where it starts from. Root and
// caret need no start, so their callers pass 0. A result of 0 means there is no such item, which
// is how a walk over siblings ends.
HTREEITEM NextItem(const CTreeCtrl* tree, HTREEITEM item, UINT code) {
    return static_cast<HTREEITEM>(tree->SendMessage(TVM_GETNEXTITEM, code, static_cast<LPARAM>(item)));
}
}  // namespace

HTREEITEM CTreeCtrl::GetRootItem() const { return NextItem(this, 0, TVGN_ROOT); }
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const { return NextItem(this, item, TVGN_CHILD); }
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const { return NextItem(this, item, TVGN_NEXT); }
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const { return NextItem(this, item, TVGN_PARENT); }
HTREEITEM CTreeCtrl::GetSelectedItem() const { return NextItem(this, 0, TVGN_CARET); }

BOOL CTreeCtrl::SelectItem(HTREEITEM item) {
    // TVGN_CARET makes this a change of selection; the same message with other codes scrolls or
    // marks a drop target.
    return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(item)));
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
    return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, static_cast<LPARAM>(item)));
}

UINT CTreeCtrl::GetCount() const { return static_cast<UINT>(SendMessage(TVM_GETCOUNT)); }

HTREEITEM CTreeCtrl::HitTest(POINT point, UINT* flags) const {
    TVHITTESTINFO info;
    // The point is in the tree's client coordinates, so a screen position has to be converted
    // first.
    info.pt = point;
    const auto item = static_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    // Written even when no item was hit, since the flags then tell where the point lies.
    if (flags) *flags = info.flags;
    return item;
}
