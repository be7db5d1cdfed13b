// The list view's items: insertion (LVS_SORTASCENDING / LVS_SORTDESCENDING place by text), reading
// and changing them with LVN_ITEMCHANGING (refusable) / LVN_ITEMCHANGED, deletion with
// LVN_DELETEITEM / LVN_DELETEALLITEMS, texts and images left to the parent (LVN_GETDISPINFO),
// searches and sorting by the caller's comparison. After each notification the item is found again
// by its id, so a parent that changes the list meanwhile cannot make the control touch a stale index.
#include "comctl/listview_internal.h"

#include "user/list_items.h"

#include <algorithm>
#include <numeric>

namespace win32 {

namespace {

// Counts the terminating null, so text written into this buffer can be at most 259 characters. An
// answer whose pszText the parent points at its own memory is read from there and is not bound by
// this size.
constexpr int kListTextMax = 260;

// Asks the parent for the parts named in mask and returns the LVITEMA as the parent left it. The
// pszText in the result points either into the caller's buffer or at memory the parent put there,
// so the caller copies the text at once, as ListItemText does.
LVITEMA askListDispInfo(HWND hwnd, int index, int subItem, UINT mask, char* buffer, int size) {
    ListViewState* s = ListStateOf(hwnd);
    NMLVDISPINFOA di;
    di.item.mask = mask;
    di.item.iItem = index;
    di.item.iSubItem = subItem;
    di.item.pszText = buffer;
    di.item.cchTextMax = size;
    // A parent that leaves the request unanswered then yields an empty text instead of whatever
    // the stack buffer held.
    if (buffer && size > 0) buffer[0] = '\0';
    uint64_t id = 0;
    if (ListValid(s, index)) {
        const ListViewItem& item = s->items[static_cast<size_t>(index)];
        di.item.lParam = item.param;
        di.item.state = item.state;
        di.item.iImage = item.image;
        // The id, not the index, identifies the item once the notification has run. Ids start at
        // 1, so the initial 0 matches no item when the index was not valid.
        id = item.id;
    }
    // The parent's code runs here and may insert, delete or destroy, so nothing taken from s
    // before this call is used after it.
    SendNotify(hwnd, LVN_GETDISPINFO, &di.hdr);
    // LVIF_DI_SETITEM: the control keeps the answer.
    if ((di.item.mask & LVIF_DI_SETITEM) && (s = ListStateOf(hwnd))) {
        int at = ListIndexOfId(s, id);
        if (at >= 0) {
            ListViewItem& item = s->items[static_cast<size_t>(at)];
            if ((mask & LVIF_TEXT) && di.item.pszText) {
                if (item.cells.size() <= static_cast<size_t>(subItem)) item.cells.resize(static_cast<size_t>(subItem) + 1);
                // Stored with callback false, so the next ListItemText for this cell returns the
                // kept text without asking the parent again.
                item.cells[static_cast<size_t>(subItem)] = ListCell{di.item.pszText, false};
            }
            if (mask & LVIF_IMAGE) item.image = di.item.iImage;
        }
    }
    return di.item;
}

// Grows the cells on demand, which keeps rows short until a later subitem is written. Cells
// skipped on the way get the defaults: empty text and no picture. The cell's image is left as it
// was.
void setCell(ListViewItem& item, int subItem, LPCSTR text) {
    if (item.cells.size() <= static_cast<size_t>(subItem)) item.cells.resize(static_cast<size_t>(subItem) + 1);
    ListCell& c = item.cells[static_cast<size_t>(subItem)];
    // The callback marker is a special pointer value and not a string, so it is compared before
    // anything reads text through it. A null text is stored as an empty one.
    c.callback = text == LPSTR_TEXTCALLBACKA;
    c.text = c.callback || !text ? "" : text;
}

// Scans for the first item that must come after the new text. Only a strict difference stops the
// scan, so equal texts keep their order of insertion: if the existing rows compare as -1, 0, 0, 1,
// the ascending result is 3. With both sort styles set, ascending wins.
int sortedPosition(HWND hwnd, ListViewState* s, const std::string& text) {
    bool descending = (StyleOf(hwnd) & LVS_SORTDESCENDING) && !(StyleOf(hwnd) & LVS_SORTASCENDING);
    int n = static_cast<int>(s->items.size());
    for (int i = 0; i < n; ++i) {
        int c = CompareListTexts(ListItemText(hwnd, i, 0), text);
        if (descending ? c < 0 : c > 0) return i;
        // Reading a callback text asks the parent, which may change the list. Before moving on, a
        // lost window state or a different item count ends the scan with -1, and ListInsertItem
        // then fails.
        if (!(s = ListStateOf(hwnd)) || static_cast<int>(s->items.size()) != n) return -1;
    }
    return n;
}

// True means the parent answered with a nonzero value. Callers treat that as a refusal for
// LVN_ITEMCHANGING and ignore it for LVN_ITEMCHANGED. The item is read only before the send, so a
// reference into the live list is enough for the first of the two.
bool sendChange(HWND hwnd, UINT code, int index, const ListViewItem& item, UINT oldState, UINT newState, UINT changed) {
    NMLISTVIEW nm;
    nm.iItem = index;
    nm.uOldState = oldState;
    nm.uNewState = newState;
    nm.uChanged = changed;
    nm.lParam = item.param;
    return SendNotify(hwnd, code, &nm.hdr) != 0;
}

}  // namespace

// May run the parent's code when the cell is a callback, so callers fetch the state again
// afterwards. An item or subitem that does not exist reads as empty.
std::string ListItemText(HWND hwnd, int index, int subItem) {
    ListViewState* s = ListStateOf(hwnd);
    if (!ListValid(s, index) || subItem < 0) return {};
    const ListViewItem& item = s->items[static_cast<size_t>(index)];
    if (static_cast<size_t>(subItem) >= item.cells.size()) return {};
    const ListCell& cell = item.cells[static_cast<size_t>(subItem)];
    if (!cell.callback) return cell.text;
    char buffer[kListTextMax];
    LVITEMA answer = askListDispInfo(hwnd, index, subItem, LVIF_TEXT, buffer, kListTextMax);
    return answer.pszText ? std::string(answer.pszText) : std::string();
}

// Works in three steps: take exclusive bits from other items, ask the parent, then write and
// report. Since each notification can change the list, the item is found again by id and its state
// read again after each of them.
bool ListSetItemState(HWND hwnd, int index, UINT state, UINT mask) {
    ListViewState* s = ListStateOf(hwnd);
    if (!ListValid(s, index)) return false;
    uint64_t id = s->items[static_cast<size_t>(index)].id;
    UINT old = s->items[static_cast<size_t>(index)].state;
    // Bits outside mask keep their value. With old 1 (focused), state 2 and mask 2 (selected), the
    // result is 3: focused and selected.
    UINT want = (old & ~mask) | (state & mask);
    // Only one item holds the focus, and with LVS_SINGLESEL only one the selection.
    bool single = (StyleOf(hwnd) & LVS_SINGLESEL) != 0;
    // Only bits that are being turned on count, so clearing a bit or setting one the item already
    // has leaves the other items alone.
    if (((want & ~old) & LVIS_FOCUSED) || (single && ((want & ~old) & LVIS_SELECTED))) {
        // Focus is taken in each case, selection only under LVS_SINGLESEL. The nested calls pass
        // state 0 and so turn nothing on, which keeps them from entering this branch themselves.
        UINT take = ((want & ~old) & LVIS_FOCUSED) | (single ? ((want & ~old) & LVIS_SELECTED) : 0);
        for (size_t i = 0; (s = ListStateOf(hwnd)) && i < s->items.size(); ++i)
            if (s->items[i].id != id && (s->items[i].state & take))
                ListSetItemState(hwnd, static_cast<int>(i), 0, s->items[i].state & take);
        // The nested calls sent notifications, so the index may have moved and the item's own
        // state may differ. Both old and want are worked out afresh before the comparison below.
        if (!(s = ListStateOf(hwnd)) || (index = ListRelocate(s, index, id)) < 0) return false;
        old = s->items[static_cast<size_t>(index)].state;
        want = (old & ~mask) | (state & mask);
    }
    // No change means success without any notification.
    if (want == old) return true;
    // Asked before anything is written, so a refusal needs no undoing for this item.
    if (sendChange(hwnd, LVN_ITEMCHANGING, index, s->items[static_cast<size_t>(index)], old, want, LVIF_STATE)) return false;
    if (!(s = ListStateOf(hwnd)) || (index = ListRelocate(s, index, id)) < 0) return false;
    ListViewItem& item = s->items[static_cast<size_t>(index)];
    // Reads the state once more, so that bits outside mask which the receiver changed during
    // LVN_ITEMCHANGING survive.
    old = item.state;
    item.state = (old & ~mask) | (state & mask);
    UINT now = item.state;
    // The copy carries the item's param into the second notification without depending on the live
    // vector.
    ListViewItem copy = item;
    ListChanged(hwnd);
    sendChange(hwnd, LVN_ITEMCHANGED, index, copy, old, now, LVIF_STATE);
    return true;
}

void ListSelectOnly(HWND hwnd, int index) {
    ListViewState* s = ListStateOf(hwnd);
    if (!s) return;
    uint64_t id = ListValid(s, index) ? s->items[static_cast<size_t>(index)].id : 0;
    // Without a valid index, id is 0 and matches no item. Then the loop clears the selection
    // everywhere and leaves the focus where it is.
    UINT take = LVIS_SELECTED | (id ? LVIS_FOCUSED : 0);
    for (size_t i = 0; (s = ListStateOf(hwnd)) && i < s->items.size(); ++i)
        if (s->items[i].id != id && (s->items[i].state & take))
            ListSetItemState(hwnd, static_cast<int>(i), 0, s->items[i].state & take);
    if (!id || !(s = ListStateOf(hwnd)) || (index = ListRelocate(s, index, id)) < 0) return;
    ListSetItemState(hwnd, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // A following Shift range starts from this item, so its index is looked up again after the
    // notifications.
    if ((s = ListStateOf(hwnd)) && (index = ListRelocate(s, index, id)) >= 0) s->mark = index;
}

// Builds the item completely before it enters the list. Subitems are refused here, as they are set
// later through ListSetItem.
int ListInsertItem(HWND hwnd, const LVITEMA* in) {
    ListViewState* s = ListStateOf(hwnd);
    if (!s || !in || in->iSubItem != 0 || in->iItem < 0) return -1;
    ListViewItem item;
    // Ids are handed out in rising order and not reused, which lets a lookup by id tell a deleted
    // item from a new one at the same index.
    item.id = s->nextId++;
    item.cells.resize(1);
    if (in->mask & LVIF_TEXT) setCell(item, 0, in->pszText);
    if (in->mask & LVIF_IMAGE) item.image = in->iImage;
    if (in->mask & LVIF_PARAM) item.param = in->lParam;
    if (in->mask & LVIF_INDENT) item.indent = in->iIndent;
    if (in->mask & LVIF_STATE) item.state = in->state & in->stateMask;
    // An index past the end appends: iItem 10 in a list of 3 gives 3.
    int at = std::min(in->iItem, static_cast<int>(s->items.size()));
    if (StyleOf(hwnd) & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
        // A sort style overrides the requested index. A callback text is placed as if empty,
        // because the item has no index yet under which the parent could be asked.
        at = sortedPosition(hwnd, s, item.cells[0].callback ? std::string() : item.cells[0].text);
        if (at < 0 || !(s = ListStateOf(hwnd))) return -1;
    }
    // Unlike ListSetItemState, the other items lose their bits here directly, with no change
    // notifications.
    if (item.state & LVIS_FOCUSED)
        for (ListViewItem& other : s->items) other.state &= ~LVIS_FOCUSED;
    if ((item.state & LVIS_SELECTED) && (StyleOf(hwnd) & LVS_SINGLESEL))
        for (ListViewItem& other : s->items) other.state &= ~LVIS_SELECTED;
    s->items.insert(s->items.begin() + at, item);
    // Keeps the mark on the same item: with mark 2, an insertion at 2 moves it to 3. A mark of -1
    // stays, since at is never negative.
    if (s->mark >= at) ++s->mark;
    ListChanged(hwnd);
    NMLISTVIEW nm;
    nm.iItem = at;
    nm.lParam = item.param;
    SendNotify(hwnd, LVN_INSERTITEM, &nm.hdr);
    return at;
}

// Fills only the fields named in the mask. The item pointer is fetched again after each call that
// can reach the parent, because the vector may have moved.
bool ListGetItem(HWND hwnd, LVITEMA* out) {
    ListViewState* s = ListStateOf(hwnd);
    if (!out || !ListValid(s, out->iItem) || out->iSubItem < 0) return false;
    int index = out->iItem;
    const ListViewItem* item = &s->items[static_cast<size_t>(index)];
    if (out->mask & LVIF_TEXT) {
        std::string text = ListItemText(hwnd, index, out->iSubItem);
        if (!(s = ListStateOf(hwnd)) || !ListValid(s, index)) return false;
        item = &s->items[static_cast<size_t>(index)];
        if (out->pszText && out->cchTextMax > 0)
            CopyTextToBuffer(text, static_cast<WPARAM>(out->cchTextMax), reinterpret_cast<LPARAM>(out->pszText));
    }
    if ((out->mask & LVIF_IMAGE) && out->iSubItem > 0) {
        const size_t sub = static_cast<size_t>(out->iSubItem);
        // A subitem whose cell was never created has no picture, reported as -1.
        out->iImage = sub < item->cells.size() ? item->cells[sub].image : -1;
    } else if (out->mask & LVIF_IMAGE) {
        int image = item->image;
        if (image == I_IMAGECALLBACK && out->iSubItem == 0) {
            // Only the picture is wanted, so no text buffer is passed. The request starts out with
            // the stored image, so an unanswered one comes back as I_IMAGECALLBACK.
            image = askListDispInfo(hwnd, index, 0, LVIF_IMAGE, nullptr, 0).iImage;
            if (!(s = ListStateOf(hwnd)) || !ListValid(s, index)) return false;
            item = &s->items[static_cast<size_t>(index)];
        }
        out->iImage = image;
    }
    if (out->mask & LVIF_PARAM) out->lParam = item->param;
    // Bits outside the caller's stateMask read as 0, so a stateMask of 0 gives no state at all.
    if (out->mask & LVIF_STATE) out->state = item->state & out->stateMask;
    if (out->mask & LVIF_INDENT) out->iIndent = item->indent;
    return true;
}

// Subitems are written directly. For subitem 0, text, image, param and indent share one pair of
// notifications, and state follows with its own through ListSetItemState.
bool ListSetItem(HWND hwnd, const LVITEMA* in) {
    ListViewState* s = ListStateOf(hwnd);
    if (!in || !ListValid(s, in->iItem) || in->iSubItem < 0) return false;
    if (in->iSubItem > 0) {
        // Subitems carry a text and a picture (and no notification).
        if (in->iSubItem >= std::max(1, ListColumnCount(hwnd))) return false;
        ListViewItem& item = s->items[static_cast<size_t>(in->iItem)];
        if (in->mask & LVIF_TEXT) setCell(item, in->iSubItem, in->pszText);
        if (in->mask & LVIF_IMAGE) {
            if (item.cells.size() <= static_cast<size_t>(in->iSubItem)) item.cells.resize(static_cast<size_t>(in->iSubItem) + 1);
            item.cells[static_cast<size_t>(in->iSubItem)].image = in->iImage;
        }
        ListChanged(hwnd);
        return true;
    }
    int index = in->iItem;
    uint64_t id = s->items[static_cast<size_t>(index)].id;
    UINT other = in->mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT);
    if (other) {
        const ListViewItem& item = s->items[static_cast<size_t>(index)];
        // Old and new state are equal here, as this notification concerns only the fields in
        // other.
        if (sendChange(hwnd, LVN_ITEMCHANGING, index, item, item.state, item.state, other)) return false;
        if (!(s = ListStateOf(hwnd)) || (index = ListRelocate(s, index, id)) < 0) return false;
        ListViewItem& target = s->items[static_cast<size_t>(index)];
        if (in->mask & LVIF_TEXT) setCell(target, 0, in->pszText);
        if (in->mask & LVIF_IMAGE) target.image = in->iImage;
        if (in->mask & LVIF_PARAM) target.param = in->lParam;
        if (in->mask & LVIF_INDENT) target.indent = in->iIndent;
        ListViewItem copy = target;
        ListChanged(hwnd);
        sendChange(hwnd, LVN_ITEMCHANGED, index, copy, copy.state, copy.state, other);
        // The receiver of LVN_ITEMCHANGED may have moved or deleted the item, and the state change
        // below needs its present index.
        if (!(s = ListStateOf(hwnd)) || (index = ListRelocate(s, index, id)) < 0) return false;
    }
    // The result is that of the state change alone: if the parent refuses it, false is returned
    // although the fields above stay changed.
    if (in->mask & LVIF_STATE) return ListSetItemState(hwnd, index, in->state, in->stateMask);
    return true;
}

bool ListDeleteItem(HWND hwnd, int index) {
    ListViewState* s = ListStateOf(hwnd);
    if (!ListValid(s, index)) return false;
    uint64_t id = s->items[static_cast<size_t>(index)].id;
    // The edit is cancelled while its item still exists. Ending it can change the list, hence the
    // new lookup that follows.
    if (s->editor && s->editing == id) ListEndLabelEdit(hwnd, true);
    if (!(s = ListStateOf(hwnd)) || (index = ListRelocate(s, index, id)) < 0) return false;
    NMLISTVIEW nm;
    nm.iItem = index;
    nm.lParam = s->items[static_cast<size_t>(index)].param;
    // Sent before the erase, so the parent can still read the item. The answer is not used.
    SendNotify(hwnd, LVN_DELETEITEM, &nm.hdr);
    if (!(s = ListStateOf(hwnd)) || (index = ListRelocate(s, index, id)) < 0) return false;
    s->items.erase(s->items.begin() + index);
    // The mark goes with its item and otherwise shifts with the rows: with mark 5, deleting 2
    // leaves 4.
    if (s->mark == index)
        s->mark = -1;
    else if (s->mark > index)
        --s->mark;
    if (s->editCandidate == id) s->editCandidate = 0;
    // Keeps the first shown row inside the list: top 9 with 5 items left becomes 4, and an empty
    // list gives 0.
    s->top = std::clamp(s->top, 0, std::max(0, static_cast<int>(s->items.size()) - 1));
    ListChanged(hwnd);
    return true;
}

bool ListDeleteAllItems(HWND hwnd) {
    ListViewState* s = ListStateOf(hwnd);
    if (!s) return false;
    if (s->editor) ListEndLabelEdit(hwnd, true);
    if (!(s = ListStateOf(hwnd))) return false;
    if (!s->items.empty()) {
        NMLISTVIEW nm;
        nm.iItem = -1;
        // TRUE from the parent: no LVN_DELETEITEM for each item.
        bool quiet = SendNotify(hwnd, LVN_DELETEALLITEMS, &nm.hdr) != 0;
        if (!quiet) {
            if (!(s = ListStateOf(hwnd))) return false;
            // Ids and params are copied first, since the parent may change the list while the loop
            // below notifies it.
            std::vector<std::pair<uint64_t, LPARAM>> doomed;
            for (const ListViewItem& item : s->items) doomed.emplace_back(item.id, item.param);
            for (const auto& [id, param] : doomed) {
                if (!(s = ListStateOf(hwnd))) return false;
                int at = ListIndexOfId(s, id);
                // An item the parent deleted in the meantime gets no second notification from
                // here.
                if (at < 0) continue;
                NMLISTVIEW one;
                one.iItem = at;
                one.lParam = param;
                SendNotify(hwnd, LVN_DELETEITEM, &one.hdr);
            }
        }
    }
    if (!(s = ListStateOf(hwnd))) return false;
    // Items leave the list only now, so the indexes reported above were current ones. Items the
    // parent added during the notifications go too.
    s->items.clear();
    s->mark = -1;
    s->top = 0;
    s->editCandidate = 0;
    ListChanged(hwnd);
    return true;
}

// Looks after start, which is itself excluded, so -1 searches from the first item.
int ListFindItem(HWND hwnd, int start, const LVFINDINFOA* find) {
    ListViewState* s = ListStateOf(hwnd);
    if (!s || !find || start < -1) return -1;
    int n = static_cast<int>(s->items.size());
    if (n == 0 || start >= n) return -1;
    std::string wanted = find->psz ? find->psz : "";
    // Both flags match the beginning of the text, ignoring case.
    bool partial = (find->flags & (LVFI_PARTIAL | LVFI_SUBSTRING)) != 0;
    // With 5 items and start 2, a plain search takes 2 steps (3, 4). A wrapping one takes 5 (3, 4,
    // 0, 1, 2) and so tries the start item last.
    int steps = (find->flags & LVFI_WRAP) ? n : n - (start + 1);
    for (int k = 1; k <= steps; ++k) {
        int i = (start + k) % n;
        // A callback text read in the previous step may have shortened the list, so the index is
        // checked against the present size.
        if (!(s = ListStateOf(hwnd)) || i >= static_cast<int>(s->items.size())) return -1;
        // LVFI_PARAM takes precedence: when it is set, the text flags are not looked at.
        if (find->flags & LVFI_PARAM) {
            if (s->items[static_cast<size_t>(i)].param == find->lParam) return i;
        } else if (find->flags & (LVFI_STRING | LVFI_PARTIAL | LVFI_SUBSTRING)) {
            std::string text = ListItemText(hwnd, i, 0);
            if (partial ? StartsWithNoCase(text, wanted) : (text.size() == wanted.size() && StartsWithNoCase(text, wanted)))
                return i;
        }
    }
    return -1;
}

// Finds the nearest item beyond start whose state has all the wanted bits. Without state flags
// want is 0, which any item satisfies, so the direct neighbour is returned.
int ListNextItem(HWND hwnd, int start, UINT flags) {
    ListViewState* s = ListStateOf(hwnd);
    if (!s || start < -1 || start >= static_cast<int>(s->items.size())) return -1;
    UINT want = 0;
    if (flags & LVNI_FOCUSED) want |= LVIS_FOCUSED;
    if (flags & LVNI_SELECTED) want |= LVIS_SELECTED;
    if (flags & LVNI_CUT) want |= LVIS_CUT;
    if (flags & LVNI_DROPHILITED) want |= LVIS_DROPHILITED;
    int n = static_cast<int>(s->items.size());
    // Rows form a single column, so left means up. Going up from -1 starts at -2 and finds
    // nothing.
    bool up = (flags & (LVNI_ABOVE | LVNI_TOLEFT)) != 0;
    int step = up ? -1 : 1;
    for (int i = start + step; i >= 0 && i < n; i += step)
        if ((s->items[static_cast<size_t>(i)].state & want) == want) return i;
    return -1;
}

bool ListSortItems(HWND hwnd, PFNLVCOMPARE compare, LPARAM sortParam, bool byIndex) {
    ListViewState* s = ListStateOf(hwnd);
    if (!s || !compare) return false;
    // An open editor belongs to a row that is about to move, so the edit is cancelled first.
    if (s->editor) ListEndLabelEdit(hwnd, true);
    if (!(s = ListStateOf(hwnd))) return false;
    // The comparison sees a snapshot; a merge sort never steps outside it, even for a comparison that
    // does not order consistently.
    std::vector<ListViewItem> snapshot = s->items;
    // Positions are sorted instead of items. With byIndex the comparison receives these positions,
    // which are the indexes before sorting. Equal items keep their order.
    std::vector<size_t> order(snapshot.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        LPARAM first = byIndex ? static_cast<LPARAM>(a) : snapshot[a].param;
        LPARAM second = byIndex ? static_cast<LPARAM>(b) : snapshot[b].param;
        return compare(first, second, sortParam) < 0;
    });
    // If the comparison led to items being added or removed so that the count differs, the sort
    // gives up. The live list is replaced only at the end, so it is not left half sorted.
    if (!(s = ListStateOf(hwnd)) || s->items.size() != snapshot.size()) return false;
    std::vector<ListViewItem> sorted;
    sorted.reserve(order.size());
    uint64_t markId = ListValid(s, s->mark) ? s->items[static_cast<size_t>(s->mark)].id : 0;
    // Items the comparison changed keep their new content: take them by id from the live list.
    for (size_t i : order) {
        int at = ListIndexOfId(s, snapshot[i].id);
        if (at < 0) return false;
        sorted.push_back(s->items[static_cast<size_t>(at)]);
    }
    s->items = std::move(sorted);
    // The mark follows its item to the new index. Selection and focus need no such step, as they
    // are part of each item's state.
    s->mark = markId ? ListIndexOfId(s, markId) : -1;
    ListChanged(hwnd);
    return true;
}

}  // namespace win32
