// The list-view steps that both currency dialogs take: columns, rows with their cells, the
// selected row.
#pragma once

#include "platform/win32/commctrl.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <string>

// The subitem number equals the column index, so SetCurrencyCell reaches this column with the same
// number.
inline void InsertCurrencyColumn(HWND list, int column, const char* title, int width) {
    LVCOLUMN c;
    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    c.pszText = const_cast<char*>(title);
    c.cx = width;
    c.iSubItem = column;
    SendMessageA(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c));
}

// Appends a row with its first cell; returns its index (-1 on failure).
inline int AppendCurrencyRow(HWND list, const std::string& text) {
    LVITEM item;
    item.mask = LVIF_TEXT;
    // The present row count is the index just past the last row, which makes the insert an append.
    item.iItem = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    item.pszText = const_cast<char*>(text.c_str());
    return static_cast<int>(SendMessageA(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)));
}

// The row must exist already. AppendCurrencyRow fills column 0, so this serves the columns after
// it.
inline void SetCurrencyCell(HWND list, int row, int column, const std::string& text) {
    LVITEM item;
    item.iSubItem = column;
    item.pszText = const_cast<char*>(text.c_str());
    SendMessageA(list, LVM_SETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

inline int SelectedCurrencyRow(HWND list) {
    // Starting from -1 searches from the first row; the answer is -1 when nothing is selected.
    return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

inline void ClearCurrencySelection(HWND list) {
    LVITEM item;
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = 0;
    // Row -1 applies the change to all rows. The mask names the two bits and the zero state clears
    // them.
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
}

inline void PrepareCurrencyList(HWND list) {
    // The first value is the mask, so other extended styles stay as they are.
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
}
