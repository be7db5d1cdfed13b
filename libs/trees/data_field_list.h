// The data field pick list of the data-structures editor (template 1007 "Field List"): the
// organisation's data fields that are not aliases, in name order, with their type names; OK hands
// the chosen ones to the editor with the member names derived from their own.
#pragma once

#include "libs/trees/data_structures_dlg.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace field_list_ids {
constexpr int kTemplate = 1007;
constexpr int kList = 1013;
constexpr int kSelectAll = 1016;
constexpr int kDeselect = 1017;
}  // namespace field_list_ids

class CDataFieldListDialog {
public:
    CDataFieldListDialog(HWND host, CDataStructuresDlg& editor, std::vector<const ItemDataField*>& result);
    ~CDataFieldListDialog();
    CDataFieldListDialog(const CDataFieldListDialog&) = delete;
    CDataFieldListDialog& operator=(const CDataFieldListDialog&) = delete;

    // IDOK, IDCANCEL, or 3 when table 58 could not be locked.
    int32_t DoModal();
    intptr_t HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void LoadList();
    void SelectAll(bool select);

    std::unique_ptr<CHostLink> link_;
    CDataStructuresDlg& editor_;
    std::vector<const ItemDataField*>& result_;
    std::vector<std::unique_ptr<ItemDataField>> fields_;
    std::vector<const ItemDataField*> rows_;  // the offered fields in row order
    int32_t lock_ = -1;
    bool allSelected_ = false;
    HWND window_ = 0;
};
