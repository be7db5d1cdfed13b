// The pick lists of the tree dialogs (template 1009 "Leafs List"): a sorted list of records of one
// repository table with multiple selection, "Select All" and "Deselect". OK appends the keys of
// the chosen records to the caller's list (which stays as it was when nothing is chosen); Cancel
// empties it. Keys in the caller's exclusion list are never offered.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace leaf_ids {
constexpr int kTemplate = 1009;
constexpr int kList = 1023;
constexpr int kSelectAll = 1016;
constexpr int kDeselect = 1017;
constexpr int kRadio1 = 1024;
constexpr int kRadio2 = 1025;
constexpr int kRadio3 = 1027;
}  // namespace leaf_ids

class CLeafListDialog {
public:
    CLeafListDialog(int32_t table, const std::vector<int32_t>* excluded, std::vector<int32_t>* result, HWND parent);
    virtual ~CLeafListDialog() = default;
    CLeafListDialog(const CLeafListDialog&) = delete;
    CLeafListDialog& operator=(const CLeafListDialog&) = delete;

    // IDOK or IDCANCEL.
    int32_t DoModal();
    intptr_t HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    virtual void SetCaption() {}
    virtual void FillList() {}
    virtual void OnRadio1() {}
    virtual void OnRadio2() {}
    virtual void OnRadio3() {}

    bool IsExcluded(int32_t key) const;
    void AddEntry(const std::string& name, int32_t key);
    // Walks the table in key order (request 311) under a lock on index field 0 and lists each
    // record the test passes, by its name at `nameOffset` (trimmed).
    void FillFromTable(int32_t recordSize, size_t nameOffset, size_t nameWidth, bool (*offered)(const uint8_t*, int32_t),
                       int32_t filter);

    int32_t table_;
    const std::vector<int32_t>* excluded_;
    std::vector<int32_t>* result_;
    HWND parent_;
    HWND window_ = 0;
    int radio_ = -1;
};

class CCauseListDialog : public CLeafListDialog {
public:
    using CLeafListDialog::CLeafListDialog;

protected:
    void SetCaption() override;
    void FillList() override;
};

// Resources by kind: "Role" (kind 2), "Application" (kind 3), "Resource" (every other kind).
class CResourceListDialog : public CLeafListDialog {
public:
    using CLeafListDialog::CLeafListDialog;

protected:
    void SetCaption() override;
    void FillList() override;
    void OnRadio1() override;
    void OnRadio2() override;
    void OnRadio3() override;

private:
    int filter_ = 2;
};

class CEmployeeListDialog : public CLeafListDialog {
public:
    using CLeafListDialog::CLeafListDialog;

protected:
    void SetCaption() override;
    void FillList() override;
};

class COrgUnitListDialog : public CLeafListDialog {
public:
    using CLeafListDialog::CLeafListDialog;

protected:
    void SetCaption() override;
    void FillList() override;
};
