// The pick list of the mapping step: one row per item, each first blank; a drop-down list floats
// over the selected row and offers every item not chosen in another row, so that an item stands in
// one row at most and row i of one list pairs with row i of the other.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

struct DRAWITEMSTRUCT;

struct DecListItem {
    std::string name;
    int32_t value = -1;
};

class DecList {
public:
    DecList(HWND owner, const RECT& place, std::vector<DecListItem> items);
    ~DecList();
    DecList(const DecList&) = delete;
    DecList& operator=(const DecList&) = delete;

    // False when its window could not be made.
    bool Created() const { return parent_ != 0; }
    void SetItems(std::vector<DecListItem> items);
    void Clear();
    std::vector<int32_t> GetRowValues() const;
    HWND List() const { return list_; }
    HWND Combo() const { return combo_; }
    // The message handling of its window (the forwarding procedure calls it).
    LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The keys of the floating combo box: Enter closes its drop-down and goes to the next row,
    // Escape closes an open drop-down, Page Up, Page Down, Up and Down move between rows while the
    // drop-down is closed. True when the key was taken.
    bool ComboKey(WPARAM key);
    WNDPROC ComboProc() const { return comboProc_; }

private:
    void Rebuild();
    void SelectRow(int32_t row);
    void MoveToRow(int32_t row);
    void DrawRow(const DRAWITEMSTRUCT& item) const;
    void Choose();
    std::string RowText(int32_t row) const;

    HWND parent_ = 0;
    HWND list_ = 0;
    HWND combo_ = 0;
    std::vector<DecListItem> items_;
    std::vector<int32_t> rows_;  // the chosen item's position per row, -1 blank
    int32_t row_ = -1;
    WNDPROC comboProc_ = nullptr;
};
