// The generic tree dialog (template 1008 "Tree Dialog") of the tree library: a multi-column
// tree-list control over repository records with levels, search, hiding by kind, move, copy and
// drag under new parents, shifting, removing from parents, printing, and saving on OK. A derived
// dialog fills the virtual operations that load and save the tree, name its columns and answer
// which kinds may be found, dropped and shown.
#pragma once

#include "libs/trees/tree_host.h"
#include "libs/trees/tree_items.h"
#include "platform/treelist/tree_list.h"
#include "platform/win32/types.h"

struct DialogTemplate;

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Controls of template 1008.
namespace tree_ids {
constexpr int kTemplate = 1008;
constexpr int kTree = 1003;
constexpr int kShowLevel = 1015;
constexpr int kShowLevelLabel = 1020;
constexpr int kFindText = 1016;
constexpr int kFindKind = 1017;
constexpr int kAddLeafs1 = 1022;
constexpr int kAddLeafs2 = 1023;
constexpr int kRadio1 = 1024;
constexpr int kRadio2 = 1025;
constexpr int kFind = 1026;
constexpr int kRadio3 = 1027;
constexpr int kCheck1 = 1032;
constexpr int kCheck2 = 1033;
constexpr int kRemoveAllChildren = 9004;
constexpr int kParentDialog1 = 9005;
constexpr int kRemoveFromParent = 9006;
constexpr int kParentDialog2 = 9007;
constexpr int kShiftUp = 9008;
constexpr int kShiftDown = 9009;
constexpr int kPrint = 9010;
constexpr int kParentDialog3 = 9011;
constexpr int kMove = 9014;
constexpr int kCopy = 9021;
// Commands of the "Resources" menu (1032).
constexpr int kMenuRole = 32773;
constexpr int kMenuApplication = 32774;
constexpr int kMenuResource = 32775;
constexpr int kMenuSMApplication = 32776;
}  // namespace tree_ids

// Drag modes.
constexpr int kDragNone = 0;
constexpr int kDragCopy = 1;
constexpr int kDragMove = 2;
constexpr int kDragMouse = 3;

class CTreeDialog {
public:
    CTreeDialog(HWND host, HWND owner);
    virtual ~CTreeDialog();
    CTreeDialog(const CTreeDialog&) = delete;
    CTreeDialog& operator=(const CTreeDialog&) = delete;

    // Runs the dialog modally over the owner; IDOK or IDCANCEL (-1 when it could not be made).
    int32_t DoModal();
    void SetMode(int32_t mode) { mode_ = mode; }
    int32_t Mode() const { return mode_; }
    HWND Window() const { return window_; }
    void AttachWindow(HWND window) { window_ = window; }
    TreeListCtrl& Tree() { return tree_; }
    const CHostLink& Link() const { return *link_; }
    bool Modified() const { return modified_ != 0; }
    void SetModified() { modified_ = 1; }
    int DragMode() const { return dragMode_; }
    HIMAGELIST Images() const { return images_; }

    // ---- Virtual operations -----------------------------------------------------------------------
    virtual void OnExpandItem(HTLITEM) {}
    virtual void OnEndLabelEdit(HTLITEM) {}
    virtual bool IsFindKindEnabled(int32_t) { return true; }
    virtual void LockItemColumns(HTLITEM item, int flag);
    virtual void OnClickItem(HTLITEM, int) {}
    // 0 when saved; non-zero when nothing could be saved or written back.
    virtual int32_t SaveTree(bool fromOkButton);
    virtual void DropSelection(HTLITEM target);
    virtual bool IsKeyInBranch(HTLITEM item, int32_t key, int32_t kind);
    virtual bool CanDropOn(HTLITEM, int32_t, int32_t) { return true; }
    virtual void OnItemDropped(HTLITEM item, HTLITEM newParent, int mode);
    virtual void UpdateControls() = 0;
    virtual void SetUpControls() = 0;
    virtual void GetFindKind(int index, int32_t& kind, int& column) = 0;
    virtual void SortItemChildren(HTLITEM item) = 0;
    virtual void LoadTree() = 0;
    virtual bool SaveBranch(HTLITEM item) = 0;
    virtual bool LoadChildren(int32_t parentKey, HTLITEM parentItem) = 0;
    virtual bool CallParentDialog1();
    virtual bool CallParentDialog2();
    virtual bool CallParentDialog3();
    virtual void CollectTreeKeys(HTLITEM item) = 0;
    virtual void OnShiftDown();
    virtual void OnShiftUp();
    virtual void OnRemoveAllChildren();
    virtual void OnRemoveFromParent();
    virtual void OnMove();
    virtual void OnCopy();
    virtual void OnBeginDrag();
    virtual void OnPrint();
    virtual void OnAddLeafs1();
    virtual void OnAddLeafs2();
    virtual void OnCheck1();
    virtual void OnCheck2();
    virtual void OnApplication() {}
    virtual void OnResource() {}
    virtual void OnRole() {}
    virtual void OnSMApplication() {}
    // OK: saves and closes; a failed save keeps the dialog open with the edits.
    virtual void OnOK();

    // ---- Operations the derived dialogs call ------------------------------------------------------
    void UpdateTreeButtons();
    void FillShowLevelCombo();
    // Rebuilds the level list for the tree's depth with the same entry chosen again.
    void RefillShowLevelCombo();
    void FillFindCombo(HTLITEM item);
    void OnFindKindChanged(bool refill);
    void HideItemsOfKind(int32_t kind, bool hide, HTLITEM parentItem, bool recursive);
    void SetHideFilter(int32_t kind, bool recursive, HTLITEM rootItem);
    void ReloadTree();
    void RefreshBranch(HTLITEM item);
    void ClearParentKey(HTLITEM item);
    int ShowTreeMessage(int stringId, UINT style);
    void CallParentDialog(int n);
    void ShowLevel(int comboIndex);
    void RunFind();
    // Also shows the drag cursor while a move, copy or mouse drag is pending, the cursor of before
    // after it.
    void SetDragMode(int mode);
    HCURSOR DragCursor() const { return dragCursor_; }
    void DropAt(bool useSelection, HTLITEM item);
    // The end of a mouse drag at a point of the tree's client area (released outside the tree when
    // `overTree` is false).
    void EndMouseDrag(bool overTree, POINT treePoint, bool shiftHeld);
    void ClickItem(HTLITEM item, int column);
    void ArrangeLayout();

    // ---- The tree-list operations of the item records -------------------------------------------
    TreeItemData* ItemData(HTLITEM item) const;
    // Inserts an item with its record (which the item then owns).
    HTLITEM InsertItem(HTLITEM parent, HTLITEM after, std::unique_ptr<TreeItemData> data, int image);
    void CollectSelection();
    const std::vector<HTLITEM>& SelectionArray() const { return selection_; }
    int MaxDepth(HTLITEM item) const;
    void ExpandToLevel(int level);
    HTLITEM RootItem() const { return TLI_ROOT; }
    void DeleteItemData(HTLITEM item);
    void DeleteAllItemData(HTLITEM item);
    void PrintTree(const std::string& title, const std::string& subtitle);
    HTLITEM FindItemByKey(int32_t key, HTLITEM parentItem, HTLITEM exceptItem, int32_t kind) const;
    void FindText(const std::string& text, int column, HTLITEM startItem, int32_t kind);
    bool IsOutsideBranch(HTLITEM item, HTLITEM branchItem) const;
    bool IsExpanded(HTLITEM item) const { return tree_.IsExpanded(item); }
    void ExpandAncestors(HTLITEM item);
    int SiblingIndex(HTLITEM item) const;
    void AddToSelection(HTLITEM item);
    // The item the tree treats as selected: the caret when it is selected, else the first selected.
    HTLITEM SelectedItem() const;

    // Message handling of the dialog window.
    virtual intptr_t HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    virtual bool OnInitDialog();
    void EndDialogWith(int result);
    void ShowControl(int id, bool show);
    void EnableControl(int id, bool enable);
    void SetControlText(int id, const std::string& text);
    int ComboSelection(int id) const;
    // What follows a removal: no selection, the tree changed, the controls and search list refreshed.
    void AfterRemoval();

    HWND host_ = 0;
    HWND owner_ = 0;
    HWND window_ = 0;
    int modified_ = 0;
    int dragMode_ = kDragNone;
    int32_t mode_ = 0;
    int radio_ = -1;
    int32_t mainTable_ = 0;
    int32_t hideKind_ = 0;
    bool hideRecursive_ = true;
    HTLITEM hideRoot_ = TLI_ROOT;
    std::unique_ptr<CHostLink> link_;
    HIMAGELIST images_ = 0;
    AnchorLayout layout_;
    TreeListCtrl tree_;
    std::vector<HTLITEM> selection_;
    std::unique_ptr<TreeItemData> rootData_;
    bool capturing_ = false;
    HCURSOR dragCursor_ = 0;    // the library's cursor 1005, shown while a move, copy or drag is pending
    HCURSOR normalCursor_ = 0;  // the cursor that was current when the tree was built
    std::string caption_ = "Tree Dialog";
    // The template the dialog runs on: 1008 unless a dialog of its own layout sets another.
    int templateId_ = tree_ids::kTemplate;
    const DialogTemplate* template_ = nullptr;
};

// The dialog object of a tree dialog window (while it runs), else null.
CTreeDialog* TreeDialogOf(HWND window);

// Compares two texts the way the locale orders them (used by the dialogs' sorting).
bool CollateLess(const std::string& first, const std::string& second);
