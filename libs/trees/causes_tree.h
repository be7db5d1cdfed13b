// The exception causes trees: the causes of the code table (list kind 18) arranged under other
// causes by the links of the cause link table. `CCausesTreeDialog` arranges them by moving;
// `CCausesTreeEditDialog` also hangs one cause under several parents, and then shows it with its
// whole branch under each of them. OK writes the links the tree shows.
//
// What a dialog shows is what its save keeps: a cause stands at the top level exactly when no link
// names it as a child, and every occurrence of a cause shows the same children. Every edit keeps
// that: a cause leaving its parent leaves it under every occurrence of the parent and comes to the
// top level only when it has no other parent (the link rule); a cause dropped under a parent comes
// under every occurrence of that parent. Links stored by the editing dialog may show a cause twice
// in the viewing dialog too, so both dialogs drop and detach by these rules.
#pragma once

#include "libs/trees/generic_tree_dialog.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cause_tables {
constexpr int32_t kCodes = 6;
constexpr int32_t kLinks = 72;
constexpr int32_t kLinkSize = 33;
constexpr uint8_t kCauseKind = 18;
constexpr uint8_t kCauseLink = 3;
}  // namespace cause_tables

class CCausesTreeDialog : public CTreeDialog {
public:
    CCausesTreeDialog(HWND host, HWND owner);
    ~CCausesTreeDialog() override;

    void SetUpControls() override;
    void UpdateControls() override;
    void GetFindKind(int, int32_t& kind, int& column) override {
        kind = 1;
        column = 0;
    }
    void SortItemChildren(HTLITEM item) override;
    void LoadTree() override;
    bool LoadChildren(int32_t parentKey, HTLITEM parentItem) override;
    bool SaveBranch(HTLITEM item) override;
    void CollectTreeKeys(HTLITEM item) override;
    bool CallParentDialog1() override;
    bool CanDropOn(HTLITEM target, int32_t key, int32_t kind) override;
    void OnRemoveAllChildren() override;
    void OnRemoveFromParent() override;
    void OnPrint() override { PrintTree("Causes Tree", ""); }
    // OK closes the dialog whatever the save answered; a failed save has shown its message.
    void OnOK() override;

    std::string CauseName(int32_t key) const;
    const std::vector<int32_t>& PlacedKeys() const { return placedKeys_; }

    // A completed move or copy (copies only where causes are copyable): every occurrence of the
    // target's cause gets the dropped cause; a move takes the old link away under every occurrence
    // of the old parent; a top-level cause is moved even in copy mode (from it on). The top level
    // as the target (a click on empty space with nothing selected, a drag released over empty
    // space) takes each dropped cause from its parent by the link rule, as "Remove from Parent".
    void DropSelection(HTLITEM target) override;
    void OnItemDropped(HTLITEM item, HTLITEM newParent, int mode) override;

protected:
    HTLITEM AddCauseItem(HTLITEM parent, int32_t key, int32_t parentKey, const std::string& name);
    bool HasChildWithKey(HTLITEM parent, int32_t key) const;
    // Detaches one item from its parent by the link rule: the link of its parent to its cause goes
    // under every occurrence of the parent; the cause comes to the top level when no other parent
    // holds it. Nothing happens to a top-level item.
    void DetachCause(HTLITEM item);
    // Copies the item with its branch under every other item carrying `parentKey`, where that
    // occurrence does not hold the cause yet and the branch would not enter its own ancestry.
    void RepeatUnderOccurrences(HTLITEM item, int32_t parentKey, HTLITEM except);
    HTLITEM CopyBranch(HTLITEM item, HTLITEM target);
    bool BranchMeetsAncestry(HTLITEM item, HTLITEM target);

    std::vector<int32_t> placedKeys_;
    std::vector<int32_t> chosenKeys_;
    bool loopShown_ = false;
    bool copyable_ = false;

private:
    struct HeldLock {
        int32_t table;
        int32_t field;
        int32_t code;
    };
    std::vector<HeldLock> locks_;
    bool repeating_ = false;
};

class CCausesTreeEditDialog : public CCausesTreeDialog {
public:
    CCausesTreeEditDialog(HWND host, HWND owner);
    void SetUpControls() override;
    void LoadTree() override;
    void OnAddLeafs1() override { AddCauses(); }
    void OnRemoveAllChildren() override;
    void OnRemoveFromParent() override;

    void AddCauses();
    // Adds the cause under the target and under every other occurrence of the target's cause.
    void AddCauseUnder(int32_t key, HTLITEM target);
};
