// What the user does in a list view, with the notifications in the system's order: a press selects
// at once (Ctrl toggles, Shift extends from the selection mark, a press on a check box toggles it)
// and its release sends NM_CLICK; a double click sends NM_DBLCLK then LVN_ITEMACTIVATE; a right click
// selects, sends NM_RCLICK and then WM_CONTEXTMENU unless refused; keys send LVN_KEYDOWN first; drags
// send LVN_BEGINDRAG; labels are edited in place (LVN_BEGINLABELEDIT / LVN_ENDLABELEDIT).
#include "comctl/listview_internal.h"

#include "platform/win32/cursor.h"

#include <algorithm>

namespace win32 {

namespace {

// Turns presses, releases, double clicks, drags and keys into selection changes, notifications and
// label edits. A plain press on a label that was already focused and selected leaves an edit
// candidate; the release starts a timer for it, and the timer opens the editor unless another
// press, a double click or a drag clears the candidate first. The editor's end comes back through
// finishListLabelEdit, which asks the parent before it stores the text. The parent can delete or
// move items during a notification, so code that goes on with an item afterwards keeps its id and
// looks up the index again.
void sendActivate(HWND hwnd, UINT code, int index, int subItem, UINT keyFlags, LRESULT* result = nullptr) {
    ListViewState* s = ListStateOf(hwnd);
    NMITEMACTIVATE nm;
    nm.iItem = index;
    nm.iSubItem = subItem;
    nm.uKeyFlags = keyFlags;
    // For index -1 the param and state fields keep their initial values, since there is no item to
    // take them from.
    if (ListValid(s, index)) {
        nm.lParam = s->items[static_cast<size_t>(index)].param;
        nm.uNewState = nm.uOldState = s->items[static_cast<size_t>(index)].state;
    }
    // The point is where the cursor is when the notification goes out, in client coordinates, not
    // the stored press point.
    GetCursorPos(&nm.ptAction);
    ScreenToClient(hwnd, &nm.ptAction);
    LRESULT r = SendNotify(hwnd, code, &nm.hdr);
    if (result) *result = r;
}

void toggleCheck(HWND hwnd, int index) {
    ListViewState* s = ListStateOf(hwnd);
    if (!ListValid(s, index)) return;
    // The state image number sits in bits 12 to 15, where 1 is unchecked and 2 is checked: 0x2000
    // gives 2 and becomes 1. An item with no state image yet (0) becomes checked.
    UINT image = (s->items[static_cast<size_t>(index)].state & LVIS_STATEIMAGEMASK) >> 12;
    ListSetItemState(hwnd, index, INDEXTOSTATEIMAGEMASK(image == 2 ? 1 : 2), LVIS_STATEIMAGEMASK);
}

// Works in either direction: from 5 to 2 selects items 2 to 5. The rest are deselected unless
// keepOthers is set, and the focus ends on "to", the moving end. The selection mark is not written
// here, so the next Shift action can start from the same anchor.
void selectRange(HWND hwnd, int from, int to, bool keepOthers) {
    ListViewState* s = ListStateOf(hwnd);
    if (!s) return;
    int lo = std::min(from, to), hi = std::max(from, to);
    for (int i = 0; (s = ListStateOf(hwnd)) && i < static_cast<int>(s->items.size()); ++i) {
        bool inside = i >= lo && i <= hi;
        if (inside)
            ListSetItemState(hwnd, i, LVIS_SELECTED, LVIS_SELECTED);
        else if (!keepOthers)
            ListSetItemState(hwnd, i, 0, LVIS_SELECTED);
    }
    if (ListValid(ListStateOf(hwnd), to)) ListSetItemState(hwnd, to, LVIS_FOCUSED, LVIS_FOCUSED);
}

void finishListLabelEdit(HWND hwnd, bool cancelled, const std::string& text) {
    ListViewState* s = ListStateOf(hwnd);
    if (!s) return;
    uint64_t id = s->editing;
    // Cleared before the parent is told, so an edit that its handler starts is not wiped out
    // afterwards, and LVM_GETEDITCONTROL no longer answers with the finished editor.
    s->editing = 0;
    s->editor = 0;
    int index = ListIndexOfId(s, id);
    if (index < 0) return;
    std::string buffer = text;
    NMLVDISPINFOA di;
    di.item.mask = LVIF_TEXT | LVIF_PARAM;
    di.item.iItem = index;
    di.item.lParam = s->items[static_cast<size_t>(index)].param;
    // A null text tells the parent that the edit was cancelled. Otherwise it gets a writable copy;
    // the item later takes the original text, so changes to the copy have no effect.
    di.item.pszText = cancelled ? nullptr : buffer.data();
    di.item.cchTextMax = static_cast<int>(buffer.size() + 1);
    LRESULT accepted = SendNotify(hwnd, LVN_ENDLABELEDIT, &di.hdr);
    // The label changes only if the parent answered nonzero and the item still exists, wherever it
    // has moved to.
    if (cancelled || !accepted || !(s = ListStateOf(hwnd)) || (index = ListRelocate(s, index, id)) < 0) {
        ListChanged(hwnd);
        return;
    }
    ListViewItem& item = s->items[static_cast<size_t>(index)];
    if (item.cells.empty()) item.cells.resize(1);
    // A callback cell keeps no text of its own: the parent supplies it and has to store the new
    // label itself.
    if (!item.cells[0].callback) item.cells[0].text = text;
    ListChanged(hwnd);
}

}  // namespace

HWND ListBeginLabelEdit(HWND hwnd, int index) {
    ListViewState* s = ListStateOf(hwnd);
    if (!ListValid(s, index)) return 0;
    // An edit already running is ended and its text offered to the parent, which can run its code,
    // so the state and index are checked again next.
    if (s->editor) ListEndLabelEdit(hwnd, false);
    if (!(s = ListStateOf(hwnd)) || !ListValid(s, index)) return 0;
    uint64_t id = s->items[static_cast<size_t>(index)].id;
    ListEnsureVisible(hwnd, index, false);
    std::string text = ListItemText(hwnd, index, 0);
    if (!(s = ListStateOf(hwnd)) || (index = ListRelocate(s, index, id)) < 0) return 0;
    std::string buffer = text;
    // Gives the parent at least 260 bytes: a text of 5 characters gets max(5, 259) + 1 = 260, one
    // of 400 gets 401, including the terminating null.
    buffer.resize(std::max<size_t>(buffer.size(), 259) + 1, '\0');
    NMLVDISPINFOA di;
    di.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    di.item.iItem = index;
    di.item.lParam = s->items[static_cast<size_t>(index)].param;
    di.item.state = s->items[static_cast<size_t>(index)].state;
    di.item.pszText = buffer.data();
    di.item.cchTextMax = static_cast<int>(buffer.size());
    // A nonzero answer to LVN_BEGINLABELEDIT refuses the edit.
    if (SendNotify(hwnd, LVN_BEGINLABELEDIT, &di.hdr)) return 0;
    if (!(s = ListStateOf(hwnd)) || (index = ListRelocate(s, index, id)) < 0) return 0;
    // The parent's handler may have started an edit itself; that editor is kept rather than a
    // second one opened.
    if (s->editor) return s->editor;
    RECT label;
    if (!ListItemRect(hwnd, s, index, LVIR_LABEL, &label)) return 0;
    // Short labels still get an editor at least 80 pixels wide.
    label.right = std::max<LONG>(label.right, label.left + 80);
    // The callback captures only the window handle, because the state may be gone by the time the
    // edit ends; finishListLabelEdit looks it up again.
    HWND editor = BeginLabelEditor(hwnd, label, text, [hwnd](bool cancelled, const std::string& t) {
        finishListLabelEdit(hwnd, cancelled, t);
    });
    if (!editor || !(s = ListStateOf(hwnd))) return 0;
    s->editor = editor;
    s->editing = id;
    ListChanged(hwnd);
    return editor;
}

bool ListEndLabelEdit(HWND hwnd, bool cancel) {
    ListViewState* s = ListStateOf(hwnd);
    if (!s || !s->editor) return false;
    if (!EndLabelEditor(s->editor, cancel)) {
        // If the editor could not be ended, both fields are cleared here so that the old handle
        // does not block later edits.
        if ((s = ListStateOf(hwnd))) s->editor = 0, s->editing = 0;
        return false;
    }
    return true;
}

// The cases are tried in order: empty space, check box, right button, Shift, Ctrl, plain press.
// The first that fits ends the call, so a press on a check box leaves the selection as it was.
void ListViewUserPress(HWND hwnd, int index, int, UINT hitFlags, bool right, UINT keyFlags) {
    ListViewState* s = ListStateOf(hwnd);
    if (!s) return;
    // A new press drops the pending edit of the previous click.
    KillTimer(hwnd, kListEditTimer);
    s->editCandidate = 0;
    if (!ListValid(s, index)) {
        if (!(keyFlags & (LVKF_CONTROL | LVKF_SHIFT))) {
            // Empty space clears the selection; the focus stays where it was.
            for (int i = 0; (s = ListStateOf(hwnd)) && i < static_cast<int>(s->items.size()); ++i)
                ListSetItemState(hwnd, i, 0, LVIS_SELECTED);
        }
        return;
    }
    uint64_t id = s->items[static_cast<size_t>(index)].id;
    // Taken before anything changes, because after ListSelectOnly the item would always look as if
    // it had been selected already.
    UINT before = s->items[static_cast<size_t>(index)].state;
    bool single = (StyleOf(hwnd) & LVS_SINGLESEL) != 0;
    if (!right && (hitFlags & LVHT_ONITEMSTATEICON) && (s->exStyle & LVS_EX_CHECKBOXES)) {
        toggleCheck(hwnd, index);
        return;
    }
    if (right) {
        // A right press on a selected item keeps the whole selection, so a context menu can act on
        // all of it.
        if (!(before & LVIS_SELECTED)) ListSelectOnly(hwnd, index);
        return;
    }
    if (!single && (keyFlags & LVKF_SHIFT)) {
        // With the mark at 2, a Shift press on 5 selects 2 to 5; without a valid mark the pressed
        // item is its own anchor. Ctrl with Shift adds the range to the selection.
        int anchor = ListValid(s, s->mark) ? s->mark : index;
        selectRange(hwnd, anchor, index, (keyFlags & LVKF_CONTROL) != 0);
        return;
    }
    if (!single && (keyFlags & LVKF_CONTROL)) {
        // The mask covers both bits, so a selected item loses its selection and keeps the focus,
        // while an unselected one gains both.
        ListSetItemState(hwnd, index, (before & LVIS_SELECTED) ? LVIS_FOCUSED : LVIS_SELECTED | LVIS_FOCUSED,
                         LVIS_SELECTED | LVIS_FOCUSED);
        // The item just toggled becomes the anchor for the next Shift press.
        if ((s = ListStateOf(hwnd)) && (index = ListRelocate(s, index, id)) >= 0) s->mark = index;
        return;
    }
    ListSelectOnly(hwnd, index);
    // A click on the label of the item that already had the focus and the selection edits it.
    if ((before & (LVIS_SELECTED | LVIS_FOCUSED)) == (LVIS_SELECTED | LVIS_FOCUSED) && (hitFlags & LVHT_ONITEMLABEL) &&
        (StyleOf(hwnd) & LVS_EDITLABELS) && (s = ListStateOf(hwnd)) && !s->editor)
        s->editCandidate = id;
}

void ListViewUserRelease(HWND hwnd, int index, int subItem, bool right, UINT keyFlags) {
    ListViewState* s = ListStateOf(hwnd);
    if (!s) return;
    uint64_t candidate = s->editCandidate;
    LRESULT refused = 0;
    // The pressed item may have been deleted since the press; the click is then reported with
    // index -1.
    sendActivate(hwnd, right ? NM_RCLICK : NM_CLICK, ListValid(s, index) ? index : -1, subItem, keyFlags, &refused);
    if (right) {
        if (!refused && IsWindow(hwnd)) {
            POINT p;
            GetCursorPos(&p);
            // WM_CONTEXTMENU carries screen coordinates, so the point is not converted. The casts
            // keep the low 16 bits, so -5 travels as 0xFFFB and reads back as -5 when
            // sign-extended.
            SendMessageA(hwnd, WM_CONTEXTMENU, hwnd, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
        }
        return;
    }
    // The click's handler may have caused the candidate to be cleared or replaced, so it is
    // compared again. The delay leaves time for a double click to cancel the edit.
    if (candidate && (s = ListStateOf(hwnd)) && s->editCandidate == candidate)
        SetTimer(hwnd, kListEditTimer, kLabelEditDelayMs, nullptr);
}

void ListViewUserDoubleClick(HWND hwnd, int index, int subItem, bool right) {
    ListViewState* s = ListStateOf(hwnd);
    if (!s) return;
    KillTimer(hwnd, kListEditTimer);
    s->editCandidate = 0;
    if (!ListValid(s, index)) index = -1;
    UINT keys = KeyFlagsNow();
    sendActivate(hwnd, right ? NM_RDBLCLK : NM_DBLCLK, index, subItem, keys);
    // Activation follows only a left double click on an item, and only if the window outlived the
    // first notification.
    if (!right && index >= 0 && IsWindow(hwnd)) sendActivate(hwnd, LVN_ITEMACTIVATE, index, subItem, keys);
}

void ListViewUserBeginDrag(HWND hwnd, int index, bool right) {
    ListViewState* s = ListStateOf(hwnd);
    if (!ListValid(s, index)) return;
    // An item that is dragged must not go into label editing afterwards.
    s->editCandidate = 0;
    NMLISTVIEW nm;
    nm.iItem = index;
    nm.lParam = s->items[static_cast<size_t>(index)].param;
    GetCursorPos(&nm.ptAction);
    ScreenToClient(hwnd, &nm.ptAction);
    SendNotify(hwnd, right ? LVN_BEGINRDRAG : LVN_BEGINDRAG, &nm.hdr);
}

void ListViewUserEditTimer(HWND hwnd) {
    ListViewState* s = ListStateOf(hwnd);
    if (!s) return;
    // A cleared candidate is 0 and finds no item. The item must also still have the focus, so
    // moving away by keyboard before the timer fires prevents the edit.
    int index = ListIndexOfId(s, s->editCandidate);
    s->editCandidate = 0;
    if (index >= 0 && (s->items[static_cast<size_t>(index)].state & LVIS_FOCUSED)) ListBeginLabelEdit(hwnd, index);
}

LRESULT ListViewOnKeyDown(HWND hwnd, int vk) {
    NMLVKEYDOWN kd;
    kd.wVKey = static_cast<WORD>(vk);
    // The parent hears of the key before the list acts on it, and its answer is not used. It may
    // change the items or destroy the list, so count and focus are read afterwards.
    SendNotify(hwnd, LVN_KEYDOWN, &kd.hdr);
    ListViewState* s = ListStateOf(hwnd);
    if (!s || s->items.empty()) return 0;
    int count = static_cast<int>(s->items.size());
    int focus = ListNextItem(hwnd, -1, LVNI_FOCUSED);
    // A page step keeps one row in common: 10 visible rows move by 9. The minimum of 1 makes the
    // keys work in a very low window too.
    int page = std::max(1, ListRowsPerPage(hwnd, s) - 1);
    int target = -2;
    // Left and Right leave a report view's focused row alone (a tree shown in it walks its
    // branches with them); the other views show their rows as one column and step through it.
    const bool report = ListIsReport(hwnd);
    switch (vk) {
    case VK_LEFT:
        if (report) return 0;
        [[fallthrough]];
    case VK_UP: target = focus < 0 ? 0 : focus - 1; break;
    case VK_RIGHT:
        if (report) return 0;
        [[fallthrough]];
    case VK_DOWN: target = focus < 0 ? 0 : focus + 1; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = count - 1; break;
    case VK_PRIOR: target = focus < 0 ? 0 : focus - page; break;
    case VK_NEXT: target = focus < 0 ? 0 : focus + page; break;
    case VK_SPACE:
        if (focus >= 0 && (s->exStyle & LVS_EX_CHECKBOXES)) toggleCheck(hwnd, focus);
        return 0;
    case VK_RETURN: {
        NMHDR nm;
        SendNotify(hwnd, NM_RETURN, &nm);
        if (focus >= 0 && IsWindow(hwnd)) sendActivate(hwnd, LVN_ITEMACTIVATE, focus, 0, KeyFlagsNow());
        return 0;
    }
    case VK_F2:
        if (focus >= 0 && (StyleOf(hwnd) & LVS_EDITLABELS)) ListBeginLabelEdit(hwnd, focus);
        return 0;
    default: return 0;
    }
    // Stops at the ends instead of wrapping: Up on row 0 gives -1 and becomes 0; row 95 plus 9
    // among 100 items gives 104 and becomes 99. The early return for an empty list keeps the upper
    // bound from falling below 0.
    target = std::clamp(target, 0, count - 1);
    bool single = (StyleOf(hwnd) & LVS_SINGLESEL) != 0;
    if (!single && GetKeyState(VK_SHIFT) < 0) {
        // Starts at the mark, not at the focused row, so going back with Shift held shrinks the
        // range: mark 3 with target 6 selects 3 to 6, then Up selects 3 to 5.
        int anchor = ListValid(s, s->mark) ? s->mark : target;
        selectRange(hwnd, anchor, target, false);
    } else if (!single && GetKeyState(VK_CONTROL) < 0) {
        // Ctrl moves only the focus and leaves the selection as it is.
        ListSetItemState(hwnd, target, LVIS_FOCUSED, LVIS_FOCUSED);
    } else {
        ListSelectOnly(hwnd, target);
    }
    ListEnsureVisible(hwnd, target, false);
    return 0;
}

}  // namespace win32
