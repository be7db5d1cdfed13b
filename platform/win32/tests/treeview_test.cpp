// The "SysTreeView32" class without a display: a three-level tree built and walked by messages,
// expansion, selection and label editing with their notifications and item data, refusals by the
// parent, the mouse and keys as window messages, hit testing, deletion, and stale item handles.
#include "notify_log.h"
#include "platform/win32/dialog.h"
#include "platform/win32/test_reset.h"

#include <cstring>

namespace {

// Drives a tree-view control through window messages and checks the return values, the resulting
// tree state and the notifications its parent receives. The fixture creates a parent window and
// attaches a log to it. A test then calls make() for a child tree and usually fill() for five
// known items, acts on them, and compares the logged notices in order. Tests that need the parent
// to reply install a callback in log_.answer. Since log_ also gathers the notices of setup steps,
// tests clear it before the action they measure. The parameterised part repeats one scenario with
// a different notification refused.
class TreeViews : public RecorderTest {
protected:
    // The parent and its log must exist before make() runs, because the tree is created as a child
    // of parent_ and reports to it.
    void SetUp() override {
        RecorderTest::SetUp();
        parent_ = rec().create("Parent", WS_OVERLAPPEDWINDOW);
        log_.attach(rec(), parent_);
    }

    // Creates a 200 by 160 tree, a size the hit-test points rely on. The log is cleared last, so
    // notices caused by creation don't show up in a test's expectations. A second call in one test
    // adds another tree under the same parent and the same log.
    HWND make(DWORD style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS) {
        HWND t = CreateWindowExA(0, WC_TREEVIEW, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 200, 160, parent_,
                                 static_cast<HMENU>(77), 0, nullptr);
        log_.clear();
        return t;
    }

    // Returns the new item's handle, or 0 when the tree refuses the parent or the insert-after
    // handle. The data value travels with the item and comes back in notices, which lets tests
    // tell items apart. The text pointer is handed over unchanged, so the LPSTR_TEXTCALLBACKA
    // marker can be passed as well.
    static HTREEITEM insert(HWND tree, HTREEITEM parent, const char* text, LPARAM data, HTREEITEM after = TVI_LAST) {
        TVINSERTSTRUCTA is;
        is.hParent = parent;
        is.hInsertAfter = after;
        is.item.mask = TVIF_TEXT | TVIF_PARAM;
        is.item.pszText = const_cast<LPSTR>(text);
        is.item.lParam = data;
        return static_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is)));
    }
    // The item may be left out for codes that need no starting point, such as TVGN_ROOT and
    // TVGN_CARET. A result of 0 means there is no such item.
    static HTREEITEM next(HWND tree, UINT code, HTREEITEM item = 0) {
        return static_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, code, static_cast<LPARAM>(item)));
    }
    // Ignores the message's result. The buffer starts out empty, so a read that writes nothing
    // yields an empty string rather than stray bytes.
    static std::string text(HWND tree, HTREEITEM item) {
        char buffer[64] = "";
        TVITEMA it;
        it.mask = TVIF_TEXT;
        it.hItem = item;
        it.pszText = buffer;
        it.cchTextMax = sizeof buffer;
        SendMessageA(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
        return buffer;
    }
    // The item handle goes in wParam here, unlike most item messages, and lParam is the mask of
    // state bits wanted.
    static UINT state(HWND tree, HTREEITEM item) {
        return static_cast<UINT>(SendMessageA(tree, TVM_GETITEMSTATE, item, 0xFFFF));
    }
    // The rectangle is input as well as output: its left field carries the item handle in, and the
    // tree overwrites it with coordinates. The TRUE asks for the label alone instead of the whole
    // row. The item has to be visible, because a row hidden under a collapsed parent has no
    // rectangle.
    static POINT labelCentre(HWND tree, HTREEITEM item) {
        RECT r;
        r.left = static_cast<LONG>(item);
        EXPECT_TRUE(SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Sends the press and the release at the same point, so no drag can start between them.
    // Passing the right-button messages turns it into a right click.
    static void click(HWND tree, POINT p, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP) {
        SendMessageA(tree, down, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
        SendMessageA(tree, up, 0, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    }

    // A: 1 { A1: 11 { A1a: 111 }, A2: 12 }, B: 2
    void fill(HWND tree) {
        // Parents are inserted before their children because a child needs the parent's handle.
        // The data values mirror the path, so 111 in a notice identifies A1a at once.
        a_ = insert(tree, TVI_ROOT, "A", 1);
        a1_ = insert(tree, a_, "A1", 11);
        a1a_ = insert(tree, a1_, "A1a", 111);
        a2_ = insert(tree, a_, "A2", 12);
        b_ = insert(tree, TVI_ROOT, "B", 2);
        log_.clear();
    }

    HWND parent_ = 0;
    NotifyLog log_;
    // These handles belong to the tree last passed to fill() and go stale once their items are
    // deleted.
    HTREEITEM a_ = 0, a1_ = 0, a1a_ = 0, a2_ = 0, b_ = 0;
};

using Names = std::vector<std::string>;

TEST_F(TreeViews, ThreeLevelTreeIsWalkedByGetNextItem) {
    HWND t = make();
    fill(t);
    EXPECT_EQ(SendMessageA(t, TVM_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(next(t, TVGN_ROOT), a_);
    EXPECT_EQ(next(t, TVGN_NEXT, a_), b_);
    EXPECT_EQ(next(t, TVGN_PREVIOUS, b_), a_);
    EXPECT_EQ(next(t, TVGN_NEXT, b_), 0u);
    EXPECT_EQ(next(t, TVGN_CHILD, a_), a1_);
    EXPECT_EQ(next(t, TVGN_CHILD, a1_), a1a_);
    EXPECT_EQ(next(t, TVGN_PARENT, a1a_), a1_);
    EXPECT_EQ(next(t, TVGN_PARENT, a_), 0u) << "top-level items have no parent";
    EXPECT_EQ(next(t, TVGN_NEXTVISIBLE, a_), b_) << "children of a collapsed item are hidden";
    // The result is read back from the same structure, and the mask selects which fields the tree
    // fills in. In Win32 cChildren is a has-children flag, not a count; A1 has exactly one child,
    // so 1 fits both readings.
    TVITEMA it;
    it.mask = TVIF_PARAM | TVIF_CHILDREN;
    it.hItem = a1_;
    ASSERT_TRUE(SendMessageA(t, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it)));
    EXPECT_EQ(it.lParam, 11);
    EXPECT_EQ(it.cChildren, 1);
    EXPECT_EQ(text(t, a1a_), "A1a");
    // TVI_FIRST and TVI_SORT place new items.
    HTREEITEM first = insert(t, TVI_ROOT, "Zed", 3, TVI_FIRST);
    EXPECT_EQ(next(t, TVGN_ROOT), first);
    // Sorted insertion puts "A15" after "A1", which is its prefix, and before "A2", because '1' is
    // less than '2' in the second position.
    HTREEITEM sorted = insert(t, a_, "A15", 13, TVI_SORT);
    EXPECT_EQ(next(t, TVGN_NEXT, a1_), sorted);
    EXPECT_EQ(next(t, TVGN_NEXT, sorted), a2_);
    EXPECT_EQ(log_.notices.size(), 0u) << "insertion sends nothing";
}

TEST_F(TreeViews, ExpandByMessageNotifiesTheFirstTimeOnly) {
    HWND t = make();
    fill(t);
    // This is the first expansion of A, the one that sends the pair of notices and sets
    // TVIS_EXPANDEDONCE. That bit outlives a plain collapse and is what later keeps expansion by
    // message silent.
    EXPECT_TRUE(SendMessageA(t, TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(a_)));
    EXPECT_EQ(log_.names(), (Names{"TVN_ITEMEXPANDING", "TVN_ITEMEXPANDED"}));
    EXPECT_EQ(log_.notices[0].item, a_);
    EXPECT_EQ(log_.notices[0].data, 1);
    EXPECT_EQ(log_.notices[0].action, TVE_EXPAND);
    EXPECT_TRUE(state(t, a_) & TVIS_EXPANDED);
    EXPECT_TRUE(state(t, a_) & TVIS_EXPANDEDONCE);
    EXPECT_EQ(next(t, TVGN_NEXTVISIBLE, a_), a1_);
    EXPECT_TRUE(SendMessageA(t, TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(a_))) << "already expanded succeeds";
    log_.clear();
    EXPECT_TRUE(SendMessageA(t, TVM_EXPAND, TVE_COLLAPSE, static_cast<LPARAM>(a_)));
    EXPECT_FALSE(SendMessageA(t, TVM_EXPAND, TVE_COLLAPSE, static_cast<LPARAM>(a_))) << "already collapsed fails";
    // The toggle opens A again, so the collapse-reset below starts from an expanded item.
    EXPECT_TRUE(SendMessageA(t, TVM_EXPAND, TVE_TOGGLE, static_cast<LPARAM>(a_)));
    EXPECT_TRUE(log_.notices.empty()) << "later expansions by message are silent";
    EXPECT_FALSE(SendMessageA(t, TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(b_))) << "no children";
    // A collapse-reset removes the children and forgets the first expansion.
    EXPECT_TRUE(SendMessageA(t, TVM_EXPAND, TVE_COLLAPSE | TVE_COLLAPSERESET, static_cast<LPARAM>(a_)));
    EXPECT_EQ(next(t, TVGN_CHILD, a_), 0u);
    EXPECT_FALSE(state(t, a_) & TVIS_EXPANDEDONCE);
    // Of the five items, A1, A1a and A2 are gone, which leaves A and B.
    EXPECT_EQ(SendMessageA(t, TVM_GETCOUNT, 0, 0), 2);
}

TEST_F(TreeViews, SelectionNotifiesChangingThenChangedWithBothItems) {
    HWND t = make();
    fill(t);
    // B is selected beforehand so that the measured change has a real old item to report, with
    // data 2.
    ASSERT_TRUE(SendMessageA(t, TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(b_)));
    log_.clear();
    ASSERT_TRUE(SendMessageA(t, TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(a1a_)));
    std::vector<Notice> sel = log_.only(TVN_SELCHANGED);
    ASSERT_EQ(sel.size(), 1u);
    EXPECT_EQ(sel[0].oldItem, b_);
    EXPECT_EQ(sel[0].oldData, 2);
    EXPECT_EQ(sel[0].item, a1a_);
    EXPECT_EQ(sel[0].data, 111);
    EXPECT_EQ(sel[0].action, TVC_UNKNOWN);
    EXPECT_TRUE(sel[0].newState & TVIS_SELECTED);
    // Selecting a hidden item expands its ancestors, announcing each.
    EXPECT_EQ(log_.names(), (Names{"TVN_SELCHANGING", "TVN_SELCHANGED", "TVN_ITEMEXPANDING", "TVN_ITEMEXPANDED",
                                   "TVN_ITEMEXPANDING", "TVN_ITEMEXPANDED"}));
    EXPECT_EQ(next(t, TVGN_CARET), a1a_);
    EXPECT_TRUE(state(t, a1a_) & TVIS_SELECTED);
    EXPECT_FALSE(state(t, b_) & TVIS_SELECTED);
    log_.clear();
    EXPECT_TRUE(SendMessageA(t, TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(a1a_)));
    EXPECT_TRUE(log_.notices.empty()) << "selecting the selected item sends nothing";
    // Collapsing an ancestor of the selection moves the selection to it.
    SendMessageA(t, TVM_EXPAND, TVE_COLLAPSE, static_cast<LPARAM>(a_));
    // Without this move the caret would stay on A1a, a row that is no longer shown.
    EXPECT_EQ(next(t, TVGN_CARET), a_);
}

// One parameterised case: the label used in the test's name, and the notification code the parent
// answers with TRUE to forbid the action.
struct Refusal {
    const char* name;
    UINT refused;
};

// Test lists show the case's name rather than a byte dump.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class TreeRefusals : public TreeViews, public ::testing::WithParamInterface<Refusal> {};

// The refusal is installed only after B has been selected, otherwise the SelChanging case would
// block its own setup. Each branch tries the forbidden action, then checks that the state is
// unchanged, that the "done" notice never came, and that the asking notice arrived once per
// attempt.
TEST_P(TreeRefusals, ParentRefusesAndNothingChanges) {
    HWND t = make();
    fill(t);
    SendMessageA(t, TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(b_));
    log_.clear();
    UINT refused = GetParam().refused;
    log_.answer = [refused](NMHDR* h) -> LRESULT { return h->code == refused ? TRUE : FALSE; };
    switch (refused) {
    case TVN_SELCHANGING:
        EXPECT_FALSE(SendMessageA(t, TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(a_)));
        // A click and the Up key follow the message as further routes to A, which is the visible
        // row just above B. Three attempts give three TVN_SELCHANGING notices.
        click(t, labelCentre(t, a_));
        SendMessageA(t, WM_KEYDOWN, VK_UP, 0);
        EXPECT_EQ(next(t, TVGN_CARET), b_);
        EXPECT_TRUE(log_.only(TVN_SELCHANGED).empty());
        EXPECT_EQ(log_.only(TVN_SELCHANGING).size(), 3u);
        break;
    case TVN_ITEMEXPANDING:
        EXPECT_FALSE(SendMessageA(t, TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(a_)));
        // The Right key acts on the selected item, so A is selected first; this case refuses only
        // expansion, so the selection goes through. The message, the key and the double click make
        // the three expected TVN_ITEMEXPANDING notices.
        SendMessageA(t, TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(a_));
        SendMessageA(t, WM_KEYDOWN, VK_RIGHT, 0);
        SendMessageA(t, WM_LBUTTONDBLCLK, 0, MAKELPARAM(static_cast<WORD>(labelCentre(t, a_).x),
                                                         static_cast<WORD>(labelCentre(t, a_).y)));
        EXPECT_FALSE(state(t, a_) & TVIS_EXPANDED);
        EXPECT_FALSE(state(t, a_) & TVIS_EXPANDEDONCE);
        EXPECT_TRUE(log_.only(TVN_ITEMEXPANDED).empty());
        EXPECT_EQ(log_.only(TVN_ITEMEXPANDING).size(), 3u);
        break;
    case TVN_BEGINLABELEDIT:
        EXPECT_EQ(SendMessageA(t, TVM_EDITLABEL, 0, static_cast<LPARAM>(a_)), 0);
        EXPECT_EQ(SendMessageA(t, TVM_GETEDITCONTROL, 0, 0), 0);
        EXPECT_EQ(log_.only(TVN_BEGINLABELEDIT).size(), 1u);
        // The notice carries the label as it stands before editing.
        EXPECT_EQ(log_.only(TVN_BEGINLABELEDIT)[0].text, "A");
        EXPECT_TRUE(log_.only(TVN_ENDLABELEDIT).empty());
        break;
    // A new entry in the value list without a branch of its own fails here instead of passing with
    // nothing checked.
    default: FAIL();
    }
}

// The last argument builds the test-name suffix from the case's name. GoogleTest needs these to be
// unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(All, TreeRefusals,
                         ::testing::Values(Refusal{"SelChanging", TVN_SELCHANGING},
                                           Refusal{"ItemExpanding", TVN_ITEMEXPANDING},
                                           Refusal{"BeginLabelEdit", TVN_BEGINLABELEDIT}),
                         [](const ::testing::TestParamInfo<Refusal>& i) { return std::string(i.param.name); });

// The cases run in order on the same item, so each starts from the label the previous one left.
// "Renamed" is accepted; "Refused" is turned down by a FALSE verdict; "Dropped" is cancelled, and
// stays out even though the parent would have answered TRUE.
TEST_F(TreeViews, LabelEditEndsWithTheParentsVerdict) {
    HWND t = make();
    fill(t);
    struct Case {
        const char* typed;
        bool cancel;
        LRESULT verdict;
        const char* expected;
    } cases[] = {
        {"Renamed", false, TRUE, "Renamed"},
        {"Refused", false, FALSE, "Renamed"},
        {"Dropped", true, TRUE, "Renamed"},
    };
    for (const Case& c : cases) {
        log_.clear();
        LRESULT verdict = c.verdict;
        log_.answer = [verdict](NMHDR* h) -> LRESULT { return h->code == TVN_ENDLABELEDIT ? verdict : 0; };
        auto edit = static_cast<HWND>(SendMessageA(t, TVM_EDITLABEL, 0, static_cast<LPARAM>(a2_)));
        // Stops the test here when no editor opened, since the following steps all work on that
        // window.
        ASSERT_NE(edit, 0u);
        EXPECT_EQ(SendMessageA(t, TVM_GETEDITCONTROL, 0, 0), static_cast<LRESULT>(edit));
        EXPECT_EQ(GetParent(edit), t);
        EXPECT_EQ(GetFocus(), edit);
        SetWindowTextA(edit, c.typed);
        // A nonzero wParam cancels the edit, and zero asks for the text to be kept, subject to the
        // parent's answer.
        EXPECT_TRUE(SendMessageA(t, TVM_ENDEDITLABELNOW, c.cancel, 0));
        EXPECT_FALSE(IsWindow(edit));
        EXPECT_EQ(SendMessageA(t, TVM_GETEDITCONTROL, 0, 0), 0);
        std::vector<Notice> end = log_.only(TVN_ENDLABELEDIT);
        ASSERT_EQ(end.size(), 1u) << c.typed;
        EXPECT_EQ(end[0].item, a2_);
        EXPECT_EQ(end[0].data, 12);
        // A cancelled edit still sends the end notice but without text, so the typed text is
        // compared only for the other cases.
        EXPECT_EQ(end[0].hasText, !c.cancel);
        if (!c.cancel) {
            EXPECT_EQ(end[0].text, c.typed);
        }
        EXPECT_EQ(text(t, a2_), c.expected) << c.typed;
    }
    // Enter and Escape in the editor end it the same way.
    log_.answer = [](NMHDR* h) -> LRESULT { return h->code == TVN_ENDLABELEDIT; };
    auto edit = static_cast<HWND>(SendMessageA(t, TVM_EDITLABEL, 0, static_cast<LPARAM>(b_)));
    SetWindowTextA(edit, "Bee");
    SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(text(t, b_), "Bee");
    EXPECT_EQ(GetFocus(), t) << "the focus goes back to the tree";
    edit = static_cast<HWND>(SendMessageA(t, TVM_EDITLABEL, 0, static_cast<LPARAM>(b_)));
    SetWindowTextA(edit, "Wasp");
    SendMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(text(t, b_), "Bee");
}

TEST_F(TreeViews, MouseClickSendsClickBeforeTheSelectionMoves) {
    HWND t = make();
    fill(t);
    // Nothing is selected yet, so clicking B is a real change of selection and must send the full
    // sequence.
    click(t, labelCentre(t, b_));
    EXPECT_EQ(log_.names(), (Names{"NM_CLICK", "TVN_SELCHANGING", "TVN_SELCHANGED"}));
    EXPECT_EQ(log_.only(TVN_SELCHANGED)[0].action, TVC_BYMOUSE);
    EXPECT_EQ(log_.only(TVN_SELCHANGED)[0].data, 2);
    EXPECT_EQ(GetFocus(), t);
    // NM_CLICK answered nonzero keeps the selection.
    log_.clear();
    log_.answer = [](NMHDR* h) -> LRESULT { return h->code == NM_CLICK; };
    click(t, labelCentre(t, a_));
    EXPECT_EQ(log_.names(), (Names{"NM_CLICK"}));
    EXPECT_EQ(next(t, TVGN_CARET), b_);
    // Removes the refusal, so the following mouse actions get the default handling.
    log_.answer = nullptr;
    // A press on the button expands at once; a double click on the label toggles after NM_DBLCLK.
    log_.clear();
    RECT row;
    row.left = static_cast<LONG>(a_);
    SendMessageA(t, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&row));
    // The button sits to the left of the label, so the point is taken nine pixels before the
    // label's left edge, at mid-height of the row.
    POINT button{row.left - 9, (row.top + row.bottom) / 2};
    // Only the press is sent, which shows that the expansion doesn't wait for the release.
    SendMessageA(t, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(button.x), static_cast<WORD>(button.y)));
    EXPECT_EQ(log_.names(), (Names{"TVN_ITEMEXPANDING", "TVN_ITEMEXPANDED"}));
    EXPECT_EQ(log_.notices[0].action, TVE_EXPAND);
    log_.clear();
    POINT a = labelCentre(t, a_);
    SendMessageA(t, WM_LBUTTONDBLCLK, 0, MAKELPARAM(static_cast<WORD>(a.x), static_cast<WORD>(a.y)));
    EXPECT_EQ(log_.names(), (Names{"NM_DBLCLK", "TVN_ITEMEXPANDING", "TVN_ITEMEXPANDED"}));
    // Index 1 skips NM_DBLCLK. The action is a collapse because the button press above left A
    // expanded.
    EXPECT_EQ(log_.notices[1].action, TVE_COLLAPSE);
    // A right click notifies without selecting.
    log_.clear();
    click(t, labelCentre(t, a_), WM_RBUTTONDOWN, WM_RBUTTONUP);
    // An exact match on one name also proves that no selection notice was sent.
    EXPECT_EQ(log_.names(), (Names{"NM_RCLICK"}));
    EXPECT_EQ(rec().seen({WM_CONTEXTMENU}).size(), 1u) << "the default of NM_RCLICK is WM_CONTEXTMENU to the parent";
}

// The pointer moves 20 pixels both ways with the button held, enough to count as a drag. The log
// must then hold TVN_BEGINDRAG alone: the release adds no NM_CLICK and the selection doesn't
// change.
TEST_F(TreeViews, DraggingAnItemBeginsADragInsteadOfAClick) {
    HWND t = make();
    fill(t);
    POINT p = labelCentre(t, b_);
    SendMessageA(t, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    SendMessageA(t, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(p.x + 20), static_cast<WORD>(p.y + 20)));
    SendMessageA(t, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(p.x + 20), static_cast<WORD>(p.y + 20)));
    EXPECT_EQ(log_.names(), (Names{"TVN_BEGINDRAG"}));
    ASSERT_EQ(log_.only(TVN_BEGINDRAG).size(), 1u);
    EXPECT_EQ(log_.only(TVN_BEGINDRAG)[0].item, b_);
    EXPECT_EQ(log_.only(TVN_BEGINDRAG)[0].data, 2);
}

TEST_F(TreeViews, KeysNotifyKeyDownThenMoveTheSelection) {
    HWND t = make();
    fill(t);
    SendMessageA(t, TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(a_));
    log_.clear();
    // Right on a collapsed item with children opens it and leaves the selection where it is, hence
    // no selection notices.
    SendMessageA(t, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(log_.names(), (Names{"TVN_KEYDOWN", "TVN_ITEMEXPANDING", "TVN_ITEMEXPANDED"}));
    EXPECT_EQ(log_.notices[0].key, VK_RIGHT);
    log_.clear();
    // With A open, the next visible row is A1 and not B.
    SendMessageA(t, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(log_.names(), (Names{"TVN_KEYDOWN", "TVN_SELCHANGING", "TVN_SELCHANGED"}));
    EXPECT_EQ(log_.only(TVN_SELCHANGED)[0].action, TVC_BYKEYBOARD);
    EXPECT_EQ(next(t, TVGN_CARET), a1_);
    SendMessageA(t, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(next(t, TVGN_CARET), a_) << "Left on a collapsed item goes to its parent";
    // End goes to the last visible row, which puts the caret on B for the letter search.
    SendMessageA(t, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(next(t, TVGN_CARET), b_);
    // The search ignores case and wraps: nothing follows B, so it restarts at the top and finds A
    // before A1.
    SendMessageA(t, WM_CHAR, 'a', 0);
    EXPECT_EQ(next(t, TVGN_CARET), a_) << "a typed letter finds the next item starting with it";
    log_.clear();
    SendMessageA(t, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(log_.names(), (Names{"TVN_KEYDOWN", "NM_RETURN"}));
}

TEST_F(TreeViews, HitTestNamesThePartUnderThePoint) {
    HWND t = make();
    fill(t);
    // A has to be open, otherwise A1 and A2 have no rows to hit.
    SendMessageA(t, TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(a_));
    RECT label;
    label.left = static_cast<LONG>(a1_);
    ASSERT_TRUE(SendMessageA(t, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
    int y = (label.top + label.bottom) / 2;
    int indent = static_cast<int>(SendMessageA(t, TVM_GETINDENT, 0, 0));
    // Points are derived from A1's label rectangle and the indent. Half an indent left of the
    // label is A1's button; the same column one row lower is A2, which has no children, so it
    // counts as indent. Height 150 is inside the 160-pixel client area but under the last row, so
    // it is nowhere, while 500 is below the window and 900 is right of its 200-pixel width.
    struct Case {
        POINT pt;
        UINT flags;
        HTREEITEM item;
    } cases[] = {
        {{label.left + 2, y}, TVHT_ONITEMLABEL, a1_},
        {{label.left - indent / 2, y}, TVHT_ONITEMBUTTON, a1_},
        {{2, y}, TVHT_ONITEMINDENT, a1_},
        {{label.right + 5, y}, TVHT_ONITEMRIGHT, a1_},
        {{label.left - indent / 2, y + label.bottom - label.top}, TVHT_ONITEMINDENT, a2_},
        {{10, 150}, TVHT_NOWHERE, 0},
        {{10, -3}, TVHT_ABOVE, 0},
        {{10, 500}, TVHT_BELOW, 0},
        {{-4, 10}, TVHT_TOLEFT, 0},
        {{900, 10}, TVHT_TORIGHT, 0},
    };
    for (const Case& c : cases) {
        TVHITTESTINFO info;
        info.pt = c.pt;
        LRESULT got = SendMessageA(t, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
        // The comparison is for equality, so a result with additional flags set would fail too.
        EXPECT_EQ(info.flags, c.flags) << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(info.hItem, c.item) << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(got, static_cast<LRESULT>(c.item));
    }
}

// Deleting A first moves the selection to B, then reports the subtree with children ahead of their
// parent: A1a, A1, A2, A. A parent that frees per-item data on TVN_DELETEITEM can depend on that
// order.
TEST_F(TreeViews, DeletingAnnouncesEachItemDeepestFirstAndMovesTheSelection) {
    HWND t = make();
    fill(t);
    SendMessageA(t, TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(a_));
    log_.clear();
    EXPECT_TRUE(SendMessageA(t, TVM_DELETEITEM, 0, static_cast<LPARAM>(a_)));
    EXPECT_EQ(log_.names(), (Names{"TVN_SELCHANGING", "TVN_SELCHANGED", "TVN_DELETEITEM", "TVN_DELETEITEM",
                                   "TVN_DELETEITEM", "TVN_DELETEITEM"}));
    std::vector<LPARAM> data;
    // A deletion notice describes the item in its old-item half, so the data is read from oldData.
    for (const Notice& n : log_.only(TVN_DELETEITEM)) data.push_back(n.oldData);
    EXPECT_EQ(data, (std::vector<LPARAM>{111, 11, 12, 1}));
    EXPECT_EQ(next(t, TVGN_CARET), b_) << "the selection went to the next sibling";
    EXPECT_EQ(SendMessageA(t, TVM_GETCOUNT, 0, 0), 1);
    log_.clear();
    DestroyWindow(t);
    // B is selected at this point, yet destroying the window reports only its deletion and no
    // change of selection.
    EXPECT_EQ(log_.names(), (Names{"TVN_DELETEITEM"})) << "a tree going away deletes its items";
}

// Covers four kinds of bad handle: a deleted item, a descendant deleted along with it, a live item
// of another tree, and an arbitrary number. The handle is tried as the target of reads, writes and
// actions, as the start of a walk, as a parent, and as an insert-after position.
TEST_F(TreeViews, StaleOrForeignItemHandlesGiveFailureValuesAndSendNothing) {
    HWND t = make();
    fill(t);
    HWND other = make();
    HTREEITEM foreign = insert(other, TVI_ROOT, "X", 9);
    SendMessageA(t, TVM_DELETEITEM, 0, static_cast<LPARAM>(a1_));
    log_.clear();
    // The known content shows that a failed TVM_GETITEM leaves the caller's buffer alone.
    char buffer[16] = "keep";
    for (HTREEITEM bad : {a1_, a1a_, foreign, static_cast<HTREEITEM>(0x12345678u)}) {
        TVITEMA it;
        it.mask = TVIF_TEXT | TVIF_PARAM;
        it.hItem = bad;
        it.pszText = buffer;
        it.cchTextMax = sizeof buffer;
        EXPECT_FALSE(SendMessageA(t, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it)));
        EXPECT_FALSE(SendMessageA(t, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&it)));
        EXPECT_FALSE(SendMessageA(t, TVM_DELETEITEM, 0, static_cast<LPARAM>(bad)));
        EXPECT_FALSE(SendMessageA(t, TVM_EXPAND, TVE_EXPAND, static_cast<LPARAM>(bad)));
        EXPECT_FALSE(SendMessageA(t, TVM_SELECTITEM, TVGN_CARET, static_cast<LPARAM>(bad)));
        EXPECT_FALSE(SendMessageA(t, TVM_ENSUREVISIBLE, 0, static_cast<LPARAM>(bad)));
        EXPECT_EQ(SendMessageA(t, TVM_EDITLABEL, 0, static_cast<LPARAM>(bad)), 0);
        EXPECT_EQ(SendMessageA(t, TVM_GETITEMSTATE, bad, 0xFFFF), 0);
        for (UINT code : {TVGN_NEXT, TVGN_PREVIOUS, TVGN_PARENT, TVGN_CHILD, TVGN_NEXTVISIBLE})
            EXPECT_EQ(next(t, code, bad), 0u) << code;
        RECT r;
        r.left = static_cast<LONG>(bad);
        EXPECT_FALSE(SendMessageA(t, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
        EXPECT_EQ(insert(t, bad, "child", 5), 0u);
        EXPECT_EQ(insert(t, TVI_ROOT, "after", 5, bad), 0u);
    }
    EXPECT_STREQ(buffer, "keep");
    EXPECT_TRUE(log_.notices.empty());
    // Only the deletion of A1 with its child A1a counts, 5 - 2 = 3, so none of the refused inserts
    // or deletes had an effect.
    EXPECT_EQ(SendMessageA(t, TVM_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(text(other, foreign), "X") << "the other tree's item is untouched";
    EXPECT_EQ(SendMessageA(t, TVM_INSERTITEM, 0, 0), 0) << "no structure";
}

TEST_F(TreeViews, CallbackTextsAndSortingAskTheParent) {
    HWND t = make();
    HTREEITEM c = insert(t, TVI_ROOT, "c", 3);
    // This item stores no text of its own. The tree asks the parent through TVN_GETDISPINFO
    // whenever it needs the label, and the callback below recognises the item by its data, 42.
    HTREEITEM cb = insert(t, TVI_ROOT, LPSTR_TEXTCALLBACKA, 42);
    HTREEITEM a = insert(t, TVI_ROOT, "a", 1);
    log_.answer = [](NMHDR* h) -> LRESULT {
        if (h->code == TVN_GETDISPINFO) {
            auto* d = reinterpret_cast<NMTVDISPINFOA*>(h);
            if (d->item.lParam == 42) std::strncpy(d->item.pszText, "b-from-parent", static_cast<size_t>(d->item.cchTextMax));
        }
        return 0;
    };
    EXPECT_EQ(text(t, cb), "b-from-parent");
    ASSERT_FALSE(log_.only(TVN_GETDISPINFO).empty());
    EXPECT_EQ(log_.only(TVN_GETDISPINFO)[0].item, cb);
    // Sorting by text has to fetch the callback label too: "a", "b-from-parent", "c" is the right
    // order only with the parent's answer in place.
    EXPECT_TRUE(SendMessageA(t, TVM_SORTCHILDREN, 0, static_cast<LPARAM>(TVI_ROOT)));
    EXPECT_EQ(next(t, TVGN_ROOT), a);
    EXPECT_EQ(next(t, TVGN_NEXT, a), cb);
    EXPECT_EQ(next(t, TVGN_NEXT, cb), c);
    TVSORTCB sort;
    sort.hParent = TVI_ROOT;
    // The comparison receives the items' data values, not their handles or texts. Returning -1 for
    // the larger value reverses the order, giving 42, 3, 1.
    sort.lpfnCompare = [](LPARAM x, LPARAM y, LPARAM) { return x > y ? -1 : (x < y ? 1 : 0); };
    EXPECT_TRUE(SendMessageA(t, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)));
    EXPECT_EQ(next(t, TVGN_ROOT), cb) << "largest data first";
    EXPECT_EQ(next(t, TVGN_NEXT, cb), c);
}

TEST_F(TreeViews, ImageListsAreKeptAndInvalidOnesRefused) {
    HWND t = make();
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    // The message returns the previously set list, which is 0 for a new tree.
    EXPECT_EQ(SendMessageA(t, TVM_SETIMAGELIST, TVSIL_NORMAL, static_cast<LPARAM>(list)), 0);
    EXPECT_EQ(SendMessageA(t, TVM_GETIMAGELIST, TVSIL_NORMAL, 0), static_cast<LRESULT>(list));
    // A value that is no image list also returns 0, so the result can't tell refusal from a first
    // assignment; the read that follows shows the earlier list is still set.
    EXPECT_EQ(SendMessageA(t, TVM_SETIMAGELIST, TVSIL_NORMAL, 0x1234), 0);
    EXPECT_EQ(SendMessageA(t, TVM_GETIMAGELIST, TVSIL_NORMAL, 0), static_cast<LRESULT>(list));
    SendMessageA(t, TVM_SETINDENT, 25, 0);
    EXPECT_EQ(SendMessageA(t, TVM_GETINDENT, 0, 0), 25);
    ImageList_Destroy(list);
}

TEST_F(TreeViews, ClassesSurviveAResetAndInitCommonControlsExChecksItsSize) {
    // The reset comes first, so the lookups show that the common-control classes are registered
    // again, or still, without a call to InitCommonControlsEx.
    PlatformResetForTests();
    WNDCLASSA wc;
    EXPECT_TRUE(GetClassInfoA(0, WC_TREEVIEW, &wc));
    EXPECT_TRUE(GetClassInfoA(0, WC_LISTVIEW, &wc));
    EXPECT_TRUE(GetClassInfoA(0, WC_HEADER, &wc));
    INITCOMMONCONTROLSEX init;
    init.dwICC = ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES;
    EXPECT_TRUE(InitCommonControlsEx(&init));
    // A size of 3 can't hold the structure's two 32-bit fields, so the call must fail.
    init.dwSize = 3;
    EXPECT_FALSE(InitCommonControlsEx(&init));
    EXPECT_FALSE(InitCommonControlsEx(nullptr));
}

}  // namespace
