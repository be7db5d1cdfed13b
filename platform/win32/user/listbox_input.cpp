// What the user does in a "ListBox": clicks (Ctrl and Shift in extended lists), the navigation keys
// (first offered to the owner by WM_VKEYTOITEM with LBS_WANTKEYBOARDINPUT), typed letters finding the
// next item that begins with them, and the selection a native widget reports. Every change of the
// selection made this way sends LBN_SELCHANGE (with LBS_NOTIFY).
#include "user/listbox_internal.h"

#include <algorithm>

namespace win32 {

namespace {

// Each user action is reduced here to one item index plus modifiers, which selectAndNotify applies
// to the shared ListBoxState. It compares the selection before and after, and the owner hears
// LBN_SELCHANGE only when the two differ. ListBoxUserSelected skips that route because the widget
// has already chosen: it copies the result in and makes the same comparison itself. The state is
// looked up from the window handle on entry, and again after the owner has been asked about a key,
// since its answer may have come with the list's destruction.
void select(HWND hwnd, ListBoxState* s, int index, bool control, bool shift, bool toggleInMultiple) {
    switch (ListSelectionKind(hwnd)) {
    case ListSelection::None: s->caret = index; break;
    case ListSelection::Single:
        s->current = index;
        s->caret = s->anchor = index;
        break;
    case ListSelection::Multiple:
        // Clicks and the space bar pass true and flip the item; the other keys pass false, so they
        // move the caret without touching the selection.
        if (toggleInMultiple) s->items.at(index).selected = !s->items.at(index).selected;
        s->caret = index;
        break;
    case ListSelection::Extended:
        if (shift) {
            // The anchor stays put while Shift is held, so a range can grow and shrink: with
            // anchor 2, picking 5 selects 2 to 5, and picking 3 next leaves only 2 to 3.
            int from = std::min(s->anchor, index), to = std::max(s->anchor, index);
            if (!control)
                for (int i = 0; i < s->items.count(); ++i) s->items.at(i).selected = false;
            for (int i = from; i <= to; ++i) s->items.at(i).selected = true;
        } else if (control) {
            s->items.at(index).selected = !s->items.at(index).selected;
            s->anchor = index;
        } else {
            for (int i = 0; i < s->items.count(); ++i) s->items.at(i).selected = i == index;
            s->anchor = index;
        }
        s->caret = index;
        break;
    }
    ListBoxShowItem(hwnd, s, index);
}

void selectAndNotify(HWND hwnd, int index, bool control, bool shift, bool toggle) {
    ListBoxState* s = ListBoxStateOf(hwnd);
    if (!s || !s->items.valid(index)) return;
    std::vector<int> before = ListBoxSelection(s);
    select(hwnd, s, index, control, shift, toggle);
    bool changed = ListBoxSelection(s) != before;
    // Runs even when the selection is the same, because the caret may still have moved.
    NativeControlChanged(hwnd);
    // Comes last because the owner's handler can run anything, so the state pointer must not be
    // used after it.
    if (changed) ListBoxNotify(hwnd, LBN_SELCHANGE);
}

}  // namespace

void ListBoxUserPick(HWND hwnd, int index, bool control, bool shift) {
    selectAndNotify(hwnd, index, control, shift, true);
}

LRESULT ListBoxOnKeyDown(HWND hwnd, int vk) {
    ListBoxState* s = ListBoxStateOf(hwnd);
    if (!s) return 0;
    int caret = s->caret;
    if (StyleOf(hwnd) & LBS_WANTKEYBOARDINPUT) {
        HWND parent = GetParent(hwnd);
        LRESULT answer = parent ? SendMessageA(parent, WM_VKEYTOITEM, MAKEWPARAM(static_cast<WORD>(vk),
                                                                                  static_cast<WORD>(caret)),
                                               static_cast<LPARAM>(hwnd))
                                : -1;
        // An answer of -2 means the owner dealt with the key, -1 asks for the default action, and
        // a valid index replaces the caret as the starting point below.
        if (answer == -2) return 0;
        if (!(s = ListBoxStateOf(hwnd))) return 0;
        if (answer >= 0 && s->items.valid(static_cast<int>(answer))) caret = static_cast<int>(answer);
    }
    int count = s->items.count();
    // An empty list must leave here: the clamp below would otherwise get an upper bound of -1,
    // under its lower bound of 0.
    if (count == 0) return 0;
    // One item less than a full page keeps an item in common between pages: 10 visible items give
    // steps of 9. The minimum of 1 keeps the page keys moving in a very low list.
    int page = std::max(1, ListBoxVisibleCount(hwnd, s) - 1);
    int target;
    switch (vk) {
    case VK_UP:
    case VK_LEFT: target = caret - 1; break;
    case VK_DOWN:
    case VK_RIGHT: target = caret + 1; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = count - 1; break;
    case VK_PRIOR: target = caret - page; break;
    case VK_NEXT: target = caret + page; break;
    case VK_SPACE:
        if (ListSelectionKind(hwnd) == ListSelection::Multiple) selectAndNotify(hwnd, caret, false, false, true);
        return 0;
    default: return 0;
    }
    // In a single-selection list without a selection, the first arrow key selects the caret item.
    bool arrow = vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT;
    if (arrow && ListSelectionKind(hwnd) == ListSelection::Single && !s->items.valid(s->current)) target = caret;
    target = std::clamp(target, 0, count - 1);
    selectAndNotify(hwnd, target, ControlKeyDown(), ShiftKeyDown(), false);
    return 0;
}

LRESULT ListBoxOnChar(HWND hwnd, char ch) {
    ListBoxState* s = ListBoxStateOf(hwnd);
    // Without the cast, characters above 0x7F would be negative where char is signed and would be
    // dropped as control characters.
    if (!s || !ListHasStrings(hwnd) || static_cast<unsigned char>(ch) < 0x20) return 0;
    int found = s->items.find(s->caret, std::string(1, ch), false);
    if (found >= 0) selectAndNotify(hwnd, found, false, false, false);
    return 0;
}

void ListBoxUserSelected(HWND hwnd, const std::vector<int>& selected, int caret) {
    ListBoxState* s = ListBoxStateOf(hwnd);
    if (!s) return;
    std::vector<int> before = ListBoxSelection(s);
    if (ListSelectionKind(hwnd) == ListSelection::Single) {
        s->current = selected.empty() ? -1 : selected.front();
    } else if (ListSelectionKind(hwnd) != ListSelection::None) {
        for (int i = 0; i < s->items.count(); ++i) s->items.at(i).selected = false;
        for (int i : selected)
            if (s->items.valid(i)) s->items.at(i).selected = true;
    }
    // An invalid caret from the widget leaves the old one in place.
    if (s->items.valid(caret)) s->caret = caret;
    bool changed = ListBoxSelection(s) != before;
    NativeControlChanged(hwnd);
    if (changed) ListBoxNotify(hwnd, LBN_SELCHANGE);
}

void ListBoxUserDoubleClick(HWND hwnd, int index) {
    ListBoxState* s = ListBoxStateOf(hwnd);
    if (s && s->items.valid(index)) ListBoxNotify(hwnd, LBN_DBLCLK);
}

}  // namespace win32
