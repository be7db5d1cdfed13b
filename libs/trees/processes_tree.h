// The processes tree ("Processes Tree"): every process of the organisation with the processes its
// sub-process elements call below it, its tasks, and its decisions with their choices. Call loops
// and calls of missing processes mark the caller red; top-level processes whose name occurs again
// are marked and can be removed from the organisation ("Fix"); processes can be locked, unlocked
// and opened in the main program.
#pragma once

#include "libs/trees/generic_tree_dialog.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Item kinds and images of the processes tree.
namespace process_tree {
constexpr int32_t kProcessItem = 4;
constexpr int32_t kTaskItem = 1;
constexpr int32_t kDecisionItem = 8;
constexpr int32_t kChoiceItem = 12;
constexpr int kImageProcess = 3;
constexpr int kImageLocked = 4;
constexpr int kImageTask = 5;
constexpr int kImageDecision = 7;
constexpr int kImageChoice = 8;
constexpr int kImageLoop = 9;
constexpr int kImageLockedLoop = 10;
constexpr int kImageDuplicate = 15;
}  // namespace process_tree

struct ElementEntry {
    int32_t key = 0;
    std::string name;
};

struct DecisionEntry {
    int32_t key = 0;
    int32_t decisionType = 0;
    std::string name;
    std::vector<ElementEntry> choices;
};

struct ProcessNode {
    int32_t elementKey = 0;
    int32_t processKey = 0;
    int32_t callerKey = 0;
    int32_t lockState = 0;
    // The process could not be opened: nothing below it was read.
    bool unreadable = false;
    std::string name;
    std::vector<std::unique_ptr<ProcessNode>> calls;
    std::vector<ElementEntry> tasks;
    std::vector<DecisionEntry> decisions;
};

class CProcessesTreeDlg : public CTreeDialog {
public:
    CProcessesTreeDlg(HWND host, HWND owner);

    void SetUpControls() override;
    void UpdateControls() override { RefillShowLevelCombo(); }
    void GetFindKind(int index, int32_t& kind, int& column) override;
    bool IsFindKindEnabled(int32_t kind) override;
    void SortItemChildren(HTLITEM item) override;
    void LoadTree() override;
    bool LoadChildren(int32_t, HTLITEM) override { return true; }
    bool SaveBranch(HTLITEM) override { return true; }
    void CollectTreeKeys(HTLITEM) override {}
    void OnAddLeafs1() override { OnOpenProcesses(); }
    void OnMove() override { SetLocks(1); }
    void OnCopy() override { SetLocks(0); }
    void OnShiftUp() override { RemoveDuplicateRoots(); }
    void OnCheck1() override;
    void OnCheck2() override;
    void OnPrint() override { PrintTree("Processes Tree", ""); }
    void OnBeginDrag() override {}
    void OnOK() override;

    void OnOpenProcesses();
    void RemoveDuplicateRoots();
    bool LoopFound() const { return loopFound_; }
    const std::vector<std::unique_ptr<ProcessNode>>& Nodes() const { return nodes_; }

private:
    void BuildProcessGraph();
    void BuildProcessNode(int32_t processKey);
    bool InsertProcess(HTLITEM parentItem, int32_t key);
    void MarkLoop(HTLITEM item);
    bool MarkDuplicateRoots();
    void SetLocks(int32_t state);
    int32_t GetProcessLock(int32_t key);
    void SetProcessLock(int32_t key, int32_t value);
    ProcessNode* NodeOf(int32_t key) const;
    bool IsChecked(int id) const;

    std::vector<std::unique_ptr<ProcessNode>> nodes_;
    std::vector<int32_t> rootKeys_;
    bool loopFound_ = false;
};
