// Internal to the list box files: the state of a "ListBox" control and the selection steps shared by
// the message handlers (listbox.cpp) and the user actions (listbox_input.cpp).
#pragma once

#include "user/control_internal.h"
#include "user/list_items.h"

namespace win32 {

struct ListBoxState : ControlState {
    ListItems items;
    int current = -1;  // the selected item of a single-selection list
    int caret = 0;     // the item with the focus rectangle
    int anchor = 0;    // where an extended selection started
    int top = 0;
    int itemHeight = 16;
    int horizontalExtent = 0;
    int columnWidth = 0;
    std::vector<int> tabStops;
};

inline ListBoxState* ListBoxStateOf(HWND hwnd) { return StateAs<ListBoxState>(hwnd); }

enum class ListSelection { Single, Multiple, Extended, None };
ListSelection ListSelectionKind(HWND hwnd);
bool ListHasStrings(HWND hwnd);
bool ListOwnerDrawn(HWND hwnd);

// The selected items, in order, whatever the selection kind.
std::vector<int> ListBoxSelection(const ListBoxState* s);
// Scrolls so that the item is shown.
void ListBoxShowItem(HWND hwnd, ListBoxState* s, int index);
int ListBoxVisibleCount(HWND hwnd, const ListBoxState* s);
int ListBoxItemAt(HWND hwnd, const ListBoxState* s, int y);
// Sends LBN_SELCHANGE when the list notifies.
void ListBoxNotify(HWND hwnd, WORD code);

// What the user does: select an item the way a click or a key does (with the modifiers given),
// and the keyboard.
void ListBoxUserPick(HWND hwnd, int index, bool control, bool shift);
LRESULT ListBoxOnKeyDown(HWND hwnd, int virtualKey);
LRESULT ListBoxOnChar(HWND hwnd, char ch);

}  // namespace win32
