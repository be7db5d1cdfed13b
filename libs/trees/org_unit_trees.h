// The organisation-unit trees: units under their parent units with the employees of each unit
// (`COrgUnitEmployeeTreeDialog`, "Organization Units Tree") and, in the tree the main program
// opens, also the resources assigned to each unit with their available numbers
// (`COrgUnitResourceTreeDialog`, "Organization Tree"). On OK the tree is written back: every unit's
// parent, every employee's unit and, in the resources tree, the whole table of assignments.
#pragma once

#include "libs/trees/generic_tree_dialog.h"

class CLeafListDialog;

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The repository tables of the organisation trees and their record sizes.
namespace org_tree_tables {
constexpr int32_t kUnits = 2;
constexpr int32_t kResources = 3;
constexpr int32_t kAssignments = 4;
constexpr int32_t kEmployees = 26;
constexpr int32_t kLocations = 30;
constexpr int32_t kUnitSize = 85;
constexpr int32_t kResourceSize = 218;
constexpr int32_t kAssignmentSize = 41;
constexpr int32_t kEmployeeSize = 483;
}  // namespace org_tree_tables

// Item kinds of the organisation trees.
constexpr int32_t kEmployeeItem = 0;
constexpr int32_t kUnitItem = 1;
constexpr int32_t kResourceItem = 2;

class COrgUnitTreeDialog : public CTreeDialog {
public:
    COrgUnitTreeDialog(HWND host, HWND owner);
    ~COrgUnitTreeDialog() override;

    void OnOK() override;
    int32_t SaveTree(bool fromOkButton) override;
    void LoadTree() override;
    bool LoadChildren(int32_t parentKey, HTLITEM parentItem) override;
    bool SaveBranch(HTLITEM item) override;
    void CollectTreeKeys(HTLITEM item) override;
    void SetUpControls() override {}
    void UpdateControls() override {}
    void GetFindKind(int, int32_t& kind, int& column) override {
        kind = -1;
        column = 0;
    }
    void SortItemChildren(HTLITEM item) override;

    virtual bool ClearAssignments() { return true; }
    virtual bool ClearUnplacedEmployees() { return true; }
    virtual void LoadUnitLeaves(int32_t, HTLITEM) {}
    virtual bool SaveLeaf(HTLITEM) { return false; }
    virtual bool WriteBackLeafTables() { return true; }

    // Two equal leaves under one unit: selects them, shows string 19 and answers true.
    bool FindRepeatedLeaf();
    std::string LocationName(int32_t locationKey) const;
    bool WriteOrgUnitParent(HTLITEM item);
    const std::vector<int32_t>& UnitKeys() const { return unitKeys_; }
    const std::vector<int32_t>& EmployeeKeys() const { return employeeKeys_; }
    const std::vector<int32_t>& ResourceKeys() const { return resourceKeys_; }

protected:
    void LockTable(int32_t table, int32_t field);
    HTLITEM AddEmployeeItem(HTLITEM unitItem, const uint8_t* employee, int32_t parentKey, int image);
    bool SaveOrgUnitBranch(HTLITEM item);
    // Keeps the records of the tables a save changes, and puts them back when the save fails.
    void TakeSnapshot();
    void RestoreSnapshot();
    // Runs the pick list and adds each chosen record under the unit the add commands take.
    void AddLeaves(CLeafListDialog& list, const std::function<void(int32_t, HTLITEM)>& addUnder);
    // Runs the employee list and adds the chosen employees under the target unit.
    void AddEmployees();
    // Sets a 32-bit field of the record with the key (index field 0) and updates it by key; true
    // when the record holds the value afterwards.
    bool UpdateKeyedField(int32_t table, int32_t recordSize, int32_t key, size_t offset, int32_t value);
    virtual void AddEmployeeUnder(int32_t key, HTLITEM target);
    virtual int EmployeeImage() const { return 2; }
    // The unit an add command puts its leaves under: the selected unit or the selected leaf's unit.
    HTLITEM AddTarget() const;

    std::vector<int32_t> resourceKeys_;
    std::vector<int32_t> employeeKeys_;
    std::vector<int32_t> unitKeys_;
    std::vector<int32_t> chosenKeys_;
    std::vector<int32_t> snapshotTables_ = {2};
    bool loopShown_ = false;

private:
    struct HeldLock {
        int32_t table, field, code;
    };
    std::vector<HeldLock> locks_;
    struct TableSnapshot {
        int32_t table = 0;
        int32_t recordSize = 0;
        std::vector<std::vector<uint8_t>> records;
    };
    std::vector<TableSnapshot> snapshots_;
};

class COrgUnitEmployeeTreeDialog : public COrgUnitTreeDialog {
public:
    COrgUnitEmployeeTreeDialog(HWND host, HWND owner);

    void SetUpControls() override;
    void UpdateControls() override;
    void GetFindKind(int index, int32_t& kind, int& column) override;
    bool CallParentDialog1() override;
    bool CallParentDialog2() override;
    void OnAddLeafs1() override { AddEmployees(); }
    void OnPrint() override;
    bool ClearUnplacedEmployees() override;
    void LoadUnitLeaves(int32_t unitKey, HTLITEM unitItem) override;
    bool SaveLeaf(HTLITEM item) override;
    bool WriteBackLeafTables() override;

protected:
    bool SaveEmployee(HTLITEM item);
};

class COrgUnitResourceTreeDialog : public COrgUnitEmployeeTreeDialog {
public:
    COrgUnitResourceTreeDialog(HWND host, HWND owner);

    void SetUpControls() override;
    void UpdateControls() override;
    void GetFindKind(int index, int32_t& kind, int& column) override;
    bool IsFindKindEnabled(int32_t kind) override;
    void LockItemColumns(HTLITEM item, int flag) override;
    void OnClickItem(HTLITEM item, int column) override;
    void OnEndLabelEdit(HTLITEM item) override { ValidateAvailableNumber(item); }
    void OnExpandItem(HTLITEM item) override;
    bool CanDropOn(HTLITEM target, int32_t key, int32_t kind) override { return CanDropOnUnit(target, key, kind); }
    bool CallParentDialog3() override;
    void OnAddLeafs2() override { AddResources(); }
    void OnCheck1() override;
    void OnCheck2() override;
    void OnRole() override;
    void OnApplication() override;
    void OnSMApplication() override;
    void OnResource() override;
    bool ClearAssignments() override;
    void LoadUnitLeaves(int32_t unitKey, HTLITEM unitItem) override;
    bool SaveLeaf(HTLITEM item) override;
    bool WriteBackLeafTables() override;

    bool CanDropOnUnit(HTLITEM target, int32_t key, int32_t kind);
    void ValidateAvailableNumber(HTLITEM item);
    void AddResources();
    void AddResourceUnder(int32_t key, HTLITEM target);
    static int ResourceImage(int resourceKind);

protected:
    void AddEmployeeUnder(int32_t key, HTLITEM target) override;
    int EmployeeImage() const override { return 11; }

private:
    HTLITEM AddResourceItem(HTLITEM unitItem, int32_t resourceKey, int32_t parentKey, float number);
    std::string KindName(int resourceKind) const;
    void ApplyShowFilters(HTLITEM item, bool recursive);
};

// The text of an available number as the tree shows it (whole numbers without a fraction).
std::string AvailableNumberText(float number);
