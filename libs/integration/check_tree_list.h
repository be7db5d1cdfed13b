// The tree lists of the business-object dialogs: a multi-column tree list whose rows carry a check
// state (shown as the row's image) and an Overwrite state (shown as the image of that state in its
// column, with no text), with rows that can be disabled. `CBoTreeList` is the import's tree of server business objects ordered by their
// dependencies; the structures tree of the exports is in structures_tree.h.
#pragma once

#include "libs/integration/bo_structure.h"
#include "libs/integration/jy_components.h"

#include "platform/treelist/tree_list.h"
#include "platform/win32/notify.h"

#include <cstdint>
#include <set>
#include <vector>

class CCheckTreeList {
public:
    CCheckTreeList() = default;
    virtual ~CCheckTreeList();
    CCheckTreeList(const CCheckTreeList&) = delete;
    CCheckTreeList& operator=(const CCheckTreeList&) = delete;

    virtual void FillRows() = 0;
    // Sets the image list of the check states and the control's look.
    virtual void InitControl();
    virtual void DeleteRowData(HTLITEM row);
    // A click on a row in a column: the subclass's click handling.
    virtual void OnClick(HTLITEM row, int32_t column) = 0;

    // A notification of the dialog: -1 when it is not from the control with that id, 1 when it was a
    // click on a row (handled), else 0.
    int32_t HandleNotify(const NMHDR* header, int controlId);
    // Before the list view goes: every row and its data, and the control detached.
    void Detach();

    // Shows the tree in the dialog's report list view.
    void Attach(HWND listView) { tree_.Attach(listView); }
    // Every row below the parent, children before their parent, loses its data; then the rows go.
    void DeleteAllRows(HTLITEM parent);
    // 0 -> 2, 1 -> 3, 2 -> 4, 3 -> 5, anything else 0.
    static int32_t StateImage(int32_t state);
    void SetRowImage(HTLITEM row, int32_t image);
    bool IsRowEnabled(HTLITEM row) const { return disabled_.count(row) == 0; }
    void SetRowEnabled(HTLITEM row, bool enabled);
    // The kit's sort: ascending on the first column, without regard to case, every level below.
    void SortAscending(HTLITEM parent);
    TreeListCtrl& Tree() { return tree_; }
    const TreeListCtrl& Tree() const { return tree_; }

    uint8_t checkImagesOn = 1;
    // Positions of the column kinds; the subclasses set them.
    int32_t columns[6] = {0, 1, 2, 3, 4, 1};

protected:
    // The four table locks of the structure tables (59 on 1, 58 on 0, 58 on 2, 59 on 2), taken once
    // and released by the destructor in that order.
    void TakeTableLocks();
    // The Overwrite column of a row: the state's image, no text.
    void ShowOverwriteImage(HTLITEM row, int column, int32_t state);
    TreeListCtrl tree_;
    std::set<HTLITEM> disabled_;
    HIMAGELIST images_ = 0;

private:
    int32_t locks_[4] = {-1, -1, -1, -1};
    bool locked_ = false;
};

class CBoTreeList : public CCheckTreeList {
public:
    ~CBoTreeList() override;
    void FillRows() override {}
    // Columns "SM Name" and "Overwrite", and the four table locks.
    void InitControl() override;
    void DeleteRowData(HTLITEM row) override;

    // False, rows unchanged, when the business objects give no tree.
    bool FillFromBusinessObjects(CJyComponentList* objects);
    // The Overwrite state of every row below the parent from the repository's structures: 0 when a
    // structure has the row's name as its system manager name (any case), else 2.
    void MatchRepository(HTLITEM parent);
    void OnRowClick(HTLITEM row, int32_t column);
    void OnClick(HTLITEM row, int32_t column) override { OnRowClick(row, column); }
    // The items of the enabled chosen rows below the parent whose state is 1 or 2, children first.
    void CollectChosen(HTLITEM parent, std::vector<CBoTreeItem*>& out) const;
    CBoTreeItem* Item(HTLITEM row) const { return static_cast<CBoTreeItem*>(tree_.Data(row)); }

private:
    void AddNode(CJyComponent* node, HTLITEM parent);
    void ShowOverwrite(HTLITEM row, int32_t state);
    void SetCheck(HTLITEM row, int32_t state);
};
