// Wrappers of the common controls the programs build in code: an image list of icons, the tab
// control and the tree view. Each call is the control's message; texts are read back whole,
// whatever their length.
#pragma once

#include "platform/mfc/cstring.h"
#include "platform/mfc/ui/wnd.h"
#include "platform/win32/commctrl.h"

class CImageList : public CObject {
    DECLARE_DYNAMIC(CImageList)
public:
    CImageList() = default;
    ~CImageList() override;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // ILC_ flags; the images' size, how many to start with and by how many the list grows.
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // The new image's index, -1 for a bad icon or no list.
    int Add(HICON icon);
    int GetImageCount() const;
    BOOL DeleteImageList();
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }

    HIMAGELIST m_hImageList = 0;
};

class CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The list shown before the texts; the control does not own it. The previous one's handle.
    HIMAGELIST SetImageList(CImageList* images);
    int GetItemCount() const;
    // The new tab's index, -1 when refused.
    int InsertItem(int index, const char* text, int image);
    BOOL DeleteAllItems();
    int GetCurSel() const;
    int SetCurSel(int index);
    // The tab's text, empty for no such tab.
    CString GetItemText(int index) const;
    int GetItemImage(int index) const;
};

class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    HIMAGELIST SetImageList(CImageList* images, int kind = 0);
    HTREEITEM InsertItem(const char* text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST);
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    // The item's text, empty for no such item.
    CString GetItemText(HTREEITEM item) const;
    int GetItemImage(HTREEITEM item) const;
    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    HTREEITEM GetSelectedItem() const;
    BOOL SelectItem(HTREEITEM item);
    BOOL Expand(HTREEITEM item, UINT code);
    UINT GetCount() const;
    // The item under a point of the client area, 0 for none; `flags` gets the TVHT_ answer.
    HTREEITEM HitTest(POINT point, UINT* flags = nullptr) const;
};
