// The structures tree of the export dialogs: the organisation's data structures with their nested
// structures below them. Mode 0 (integration) shows the system manager name first and an Overwrite
// column; mode 1 (message) shows the message name first and the main field. A structure without
// members is a disabled row in state 2 that is never collected.
#pragma once

#include "libs/integration/check_tree_list.h"

#include <string>
#include <vector>

class CStructuresTree : public CCheckTreeList {
public:
    ~CStructuresTree() override;
    void FillRows() override { RefillStructures(); }
    void DeleteRowData(HTLITEM row) override;

    // The mode's five columns (shares of the list's width) and the four table locks.
    void SetupColumns(int32_t mode);
    void RefillStructures();
    void AddStructureRows(const std::vector<int32_t>& keys);
    void AddStructureRow(int32_t key, HTLITEM parent);
    // The entries of the chosen rows below `start`, nested structures first.
    void CollectChosenEntries(HTLITEM start, std::vector<CStructureEntry*>& out) const;
    // Overwrite 0 for rows whose business object is in the list (by name, any case), else 2.
    void MarkExistingOnServer(HTLITEM start, CJyComponentList* serverObjects);
    void OnStructureRowClick(HTLITEM row, int32_t column);
    void OnClick(HTLITEM row, int32_t column) override { OnStructureRowClick(row, column); }
    CStructureEntry* Entry(HTLITEM row) const { return static_cast<CStructureEntry*>(tree_.Data(row)); }
    int32_t Mode() const { return mode_; }

    // Repository look-ups.
    static std::vector<int32_t> ListTopLevelStructures();
    static std::vector<int32_t> ListMemberStructures(int32_t key);
    static bool HasMembers(int32_t key);
    static bool IsStructureDataField(int32_t key);
    static bool IsMemberOfNoStructure(int32_t key);
    static std::string SmNameOf(int32_t key);
    static std::string DataFieldNameOf(int32_t key);

private:
    void ShowOverwrite(HTLITEM row, int32_t state);
    void SetCheck(HTLITEM row, int32_t state);
    int32_t mode_ = 0;
};
