// The locations tree ("Locations Tree"): the locations under their enclosing locations with the
// organisation units placed at each. Locations and units are re-parented by moving or dragging,
// units are added from the pick list or detached; OK writes every location's parent and every
// unit's location, detached units getting location 0.
#pragma once

#include "libs/trees/generic_tree_dialog.h"

#include <cstdint>
#include <vector>

class CLocationsTreeDlg : public CTreeDialog {
public:
    CLocationsTreeDlg(HWND host, HWND owner);
    ~CLocationsTreeDlg() override;

    void SetUpControls() override;
    void UpdateControls() override;
    void GetFindKind(int index, int32_t& kind, int& column) override {
        kind = index == 1 ? 0 : 1;
        column = 0;
    }
    void SortItemChildren(HTLITEM item) override;
    void LoadTree() override;
    bool LoadChildren(int32_t parentKey, HTLITEM parentItem) override;
    bool SaveBranch(HTLITEM item) override;
    void CollectTreeKeys(HTLITEM item) override;
    bool CallParentDialog1() override;
    bool CallParentDialog2() override;
    void OnAddLeafs1() override { OnAddOrgUnits(); }
    void OnPrint() override { PrintTree("Locations Tree", ""); }
    void OnOK() override;

    void OnAddOrgUnits();
    void AddOrgUnit(int32_t key, HTLITEM locationItem);

private:
    HTLITEM AddLocationItem(HTLITEM parent, const uint8_t* record, int32_t parentKey);
    void LoadOrgUnitsOfLocation(int32_t locationKey, HTLITEM locationItem);
    bool SaveItems(HTLITEM item);
    // Puts back the records a failed save had already changed.
    void Restore(const std::vector<std::vector<uint8_t>>& locations, const std::vector<std::vector<uint8_t>>& units);

    struct HeldLock {
        int32_t table;
        int32_t field;
        int32_t code;
    };
    std::vector<HeldLock> locks_;
    std::vector<int32_t> locationKeys_;
    std::vector<int32_t> unitKeys_;
    std::vector<int32_t> chosenKeys_;
    bool loopShown_ = false;
};
