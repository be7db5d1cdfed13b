// The modeller's main window: an MDI frame with the tool bar, the model tree bar docked left and
// the tab strip docked at the bottom, and the splash window shown over it as the program starts.
#pragma once

#include "libs/umlmodel/model_element.h"

#include "platform/mfc/ui/commctrls.h"
#include "platform/mfc/ui/frames.h"

class CMainFrame;
class DropData;

// Makes the bar's window as a child of the frame and docks it on the side.
BOOL CreateDockedBar(CControlBar* bar, CMainFrame* frame, const char* caption, UINT id, DWORD sides, DWORD side,
                     int width, int height);

// The model tree bar: the whole model as a tree over the documentation of the element under the
// pointer. Items carry their element's OID (the top item, the model, none) and an image per kind;
// commands find elements by that OID, never by their text.
class Cws : public CControlBar, public CModelObserver {
    DECLARE_DYNAMIC(Cws)
public:
    Cws() = default;
    ~Cws() override;
    BOOL Create(CMainFrame* frame);
    // The tree made again from the model, every item expanded.
    void RebuildModelTree();
    // Class changes and deletions rebuild the tree; deleted diagrams and packages close their windows.
    void modelChanged(char kind, char operation, void* element) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // The item under the pointer selected and its element's documentation shown (seven tabs for an
    // element not found; nothing changes over no item or the top item). Runs as the tree paints,
    // through FollowPointer, and for a right click.
    void ShowItemDocumentation();
    // As the tree paints: the item under the pointer is taken (ShowItemDocumentation) only when the
    // pointer has moved onto another item since it last did, so that a paint with the pointer at
    // rest never takes the selection back from a move made with the keys.
    void FollowPointer();
    // What the tree's notifications and commands run, on the selected item.
    void OnItemDoubleClick();
    // The shortcut menu of the selected item, which the caller destroys; none for no item, the top
    // item or a state model.
    HMENU BuildContextMenu() const;
    void ShowContextMenu(POINT screen);
    void OnProperties();
    void OnDelete();
    void OnNewElement(UINT command);
    // The drag data of the selected item: its OID in its kind's format; false for an item that
    // cannot be dragged.
    bool BuildDragData(DropData* data) const;
    void OnBeginDrag();
    CTreeCtrl* Tree() const { return m_pTree; }

    // Where the bar lies: floating in a window of its own, docked on the left or at the bottom.
    enum class Dock { Floating, Left, Bottom };
    Dock DockPosition() const { return m_dock; }
    // CalcDynamicLayout with length -1, docked at the bottom when horizontal, else on the left.
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    // Floating: the bar's client size, where a width (LM_HORZ without LM_LENGTHY) or a height
    // (LM_LENGTHY) above 1 asked takes its place; the bar is moved to it. Docked at the bottom: the
    // remembered height (150 until the sash sets one) across the frame; docked on the left: the
    // remembered width (150) down the frame. Otherwise 100 x 100.
    CSize CalcDynamicLayout(int length, DWORD mode) override;

private:
    void ArrangeChildren();
    // The grey bands around the tree and the documentation, and the gripper and sash lines of the
    // side the bar is docked to (none when floating).
    void PaintBar(HDC dc) const;
    // The sash: the bar's inner edge (right when docked left, top when docked bottom) dragged to
    // make the bar wider or taller. True when the point (client coordinates) is within `reach` of it.
    bool NearSash(int x, int y, int reach) const;
    // The inverted line across the docking frame at the point (client coordinates), drawn again
    // at the same place to take it away.
    void InvertSashLine(POINT at) const;
    void EndSashDrag(int x, int y);
    bool m_sashDrag = false;
    bool m_sashLineShown = false;
    POINT m_sashStart{};
    POINT m_sashLast{};
    Dock m_dock = Dock::Left;
    // The width docked left, the height docked at the bottom; 0 until the sash sets it.
    int m_size = 0;
    int m_marginLeft = 4, m_marginRight = 5, m_marginTop = 20;
    CTreeCtrl* m_pTree = nullptr;
    CWnd m_hideButton;
    CEdit m_documentation;
    CImageList m_images;
    CFont m_font;
    CMainFrame* m_pParent = nullptr;
    bool m_created = false;
    // Where the pointer was when a paint last looked (screen), and the item it was over then.
    bool m_pointerSeen = false;
    POINT m_pointer{};
    HTREEITEM m_pointerItem = 0;
};

// The tab strip: one tab per open diagram document, in template order, with the document's title
// and an icon of its kind. Clicking a tab brings that diagram's window to the front.
class CTabView : public CControlBar, public CModelObserver {
    DECLARE_DYNAMIC(CTabView)
public:
    CTabView() = default;
    ~CTabView() override;
    BOOL Create(CMainFrame* frame);
    // The tabs made again from the open documents; the tab selected before is selected again and
    // its document brought to the front.
    void RebuildTabs();
    // Marks the first tab whose text equals the title as the selected one, leaving the windows as
    // they are (its document is in front already): its index, or -1 when no tab carries the title.
    int MarkTab(const CString& title);
    // Selects the first tab whose text equals the title and activates its document: its index, or
    // -1 when no tab carries the title.
    int SelectTabByTitle(CString title);
    // Selects the tab and activates its document when the index is below the number of tabs.
    void SelectTabByIndex(int index);
    // Brings the selected tab's document to the front (the last of its title in template order).
    void ActivateSelectedTab();
    // Scenario objects, class diagrams and scenario diagrams added, changed or deleted rebuild the
    // tabs; every other notice waits for the next refresh.
    void modelChanged(char kind, char operation, void* element) override;
    // Always 30 pixels high and as wide as the main window.
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    CSize CalcDynamicLayout(int length, DWORD mode) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    CTabCtrl* TabControl() const { return m_pTabCtrl; }

private:
    CSize BarSize();
    CTabCtrl* m_pTabCtrl = nullptr;
    CImageList m_images;
    CFont m_font;
    CMainFrame* m_pParent = nullptr;
};

class CMainFrame : public CMDIFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame() = default;
    ~CMainFrame() override;
    int OnCreate(CREATESTRUCT* cs) override;
    // Closing asks to save the model; Cancel keeps the program running.
    void OnClose() override;
    void OnSize(UINT type, int cx, int cy) override;

    BYTE m_ask = 1;
    Cws m_wndWorkspace;
    CTabView m_wndTabs;
    CToolBar m_wndToolBar;
    HBITMAP m_toolBarImages = 0;
};
