// The "SysListView32" class without a display: report view with columns kept in its header, sorting
// by the caller's comparison, selection state and the order of LVN_ITEMCHANGING / LVN_ITEMCHANGED,
// searches, deletion, the mouse and keys as window messages, label editing, and indexes that name no
// item.
#include "notify_log.h"
#include "platform/win32/dialog.h"

#include "platform/win32/strings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using Names = std::vector<std::string>;

// Drives a list view through window messages and checks its answers, its state and the
// notifications its parent receives. SetUp makes a parent window and attaches the log to it; a
// test then builds a list with make or filled, sends messages, and compares the recorded notices
// with the expected sequence. Both builders empty the log last, so what is recorded afterwards
// comes from the test's own steps. A test can also set log_.answer to decide what the list gets
// back from a notification, and has to reset it before building another list that should behave
// normally.
class ListViews : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        parent_ = rec().create("Parent", WS_OVERLAPPEDWINDOW);
        log_.attach(rec(), parent_);
    }

    // The list is a child of parent_, which is where its WM_NOTIFY messages go and where the log
    // listens. Clearing the log after creation drops whatever the list sent while it was being
    // made.
    HWND make(DWORD style = LVS_REPORT | LVS_SHOWSELALWAYS) {
        HWND l = CreateWindowExA(0, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 260, 200, parent_,
                                 static_cast<HMENU>(55), 0, nullptr);
        log_.clear();
        return l;
    }
    // Uses the column position as its subitem number too, so column 1 shows the text stored under
    // iSubItem 1. The mask has to name each field that is filled in, since the control reads a
    // member by its mask bit.
    static int addColumn(HWND l, int index, const char* title, int width) {
        LVCOLUMNA c;
        c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        c.pszText = const_cast<LPSTR>(title);
        c.cx = width;
        c.iSubItem = index;
        return static_cast<int>(SendMessageA(l, LVM_INSERTCOLUMN, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&c)));
    }
    // The default position 1000 lies past the end of these short lists, so the item is appended.
    // The second text has to go to the index the list returned and not to "at": the position may
    // be clamped, or chosen by text in a sorted list.
    static int add(HWND l, const char* text, LPARAM data, const char* second = nullptr, int at = 1000) {
        LVITEMA it;
        it.mask = LVIF_TEXT | LVIF_PARAM;
        it.iItem = at;
        it.pszText = const_cast<LPSTR>(text);
        it.lParam = data;
        int index = static_cast<int>(SendMessageA(l, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it)));
        // LVM_INSERTITEM creates the item with its main text, so the text of subitem 1 follows in
        // a message of its own.
        if (second) {
            LVITEMA sub;
            sub.iSubItem = 1;
            sub.pszText = const_cast<LPSTR>(second);
            SendMessageA(l, LVM_SETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&sub));
        }
        return index;
    }
    // The buffer starts as an empty string, so if the list writes nothing the result is "" and not
    // leftover bytes. Texts longer than 63 characters do not fit.
    static std::string text(HWND l, int index, int sub = 0) {
        char buffer[64] = "";
        LVITEMA it;
        it.iSubItem = sub;
        it.pszText = buffer;
        it.cchTextMax = sizeof buffer;
        SendMessageA(l, LVM_GETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&it));
        return buffer;
    }
    // Collects the lParam of the items from top to bottom. The tests give their items distinct
    // values, so this vector shows the order of a list: a freshly filled one gives 30, 10, 20.
    static std::vector<LPARAM> data(HWND l) {
        std::vector<LPARAM> out;
        for (int i = 0; i < SendMessageA(l, LVM_GETITEMCOUNT, 0, 0); ++i) {
            LVITEMA it;
            it.mask = LVIF_PARAM;
            it.iItem = i;
            SendMessageA(l, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
            out.push_back(it.lParam);
        }
        return out;
    }
    // Bits outside the mask keep their value, so the mask says which states to change and the
    // state says what they become. An index of -1 addresses all items at once.
    static bool setState(HWND l, int index, UINT state, UINT mask) {
        LVITEMA it;
        it.state = state;
        it.stateMask = mask;
        return SendMessageA(l, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&it)) != 0;
    }
    // The mask 0xFFFF asks for the state image bits as well as the low state bits, so comparing
    // the result with an exact value also shows that no other state is set.
    static UINT state(HWND l, int index) {
        return static_cast<UINT>(SendMessageA(l, LVM_GETITEMSTATE, static_cast<WPARAM>(index), 0xFFFF));
    }
    // LVM_GETITEMRECT reads the wanted part from r.left and then overwrites the whole rectangle,
    // so the code must be stored there before the message goes out. The result is in the list's
    // client coordinates, as the mouse messages need.
    static POINT centre(HWND l, int index, int code = LVIR_LABEL) {
        RECT r;
        r.left = code;
        EXPECT_TRUE(SendMessageA(l, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)));
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Packs x into the low word and y into the high word, the layout of lParam in mouse messages.
    // Narrowing to WORD first keeps a negative x from spilling into the half that holds y.
    static LPARAM at(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

    // Columns "Name" and "Size"; items (data): pear 30 "3", apple 10 "1", fig 20 "2".
    HWND filled(DWORD style = LVS_REPORT) {
        HWND l = make(style);
        addColumn(l, 0, "Name", 100);
        addColumn(l, 1, "Size", 60);
        add(l, "pear", 30, "3");
        add(l, "apple", 10, "1");
        add(l, "fig", 20, "2");
        // The three insertions above send LVN_INSERTITEM, which would otherwise stand in front of
        // the notices a test expects.
        log_.clear();
        return l;
    }

    HWND parent_ = 0;
    // Records the notifications that reach parent_. Its answer callback supplies the value
    // returned to the sender, which lets a test accept or refuse a change.
    NotifyLog log_;
};

// Compares instead of subtracting, because a difference of two LPARAM values can overflow and turn
// the sign around.
int CALLBACK byData(LPARAM a, LPARAM b, LPARAM) { return a < b ? -1 : (a > b ? 1 : 0); }
int CALLBACK byDataDescending(LPARAM a, LPARAM b, LPARAM) { return byData(b, a, 0); }
// Sorts by distance from the sort parameter, so the result is right only if the list hands that
// parameter on. With 21 the data 10, 20, 25 and 30 lie 11, 1, 4 and 9 away, giving 20, 25, 30, 10.
int CALLBACK byDistanceFrom(LPARAM a, LPARAM b, LPARAM centre) {
    auto d = [centre](LPARAM v) { return v > centre ? v - centre : centre - v; };
    return byData(d(a), d(b), 0);
}
// Claims that a comes before b for both orders of the same pair, which no real ordering does. A
// sort that trusts its comparison could run out of bounds or lose items on this.
int CALLBACK alwaysLess(LPARAM, LPARAM, LPARAM) { return -1; }
// The list that byTextOfIndex reads from. The callback receives two indexes and the sort parameter
// but no window, so this must be set before the sort message is sent.
HWND g_sorted = 0;
// LVM_SORTITEMSEX passes item indexes where LVM_SORTITEMS passes the items' lParam values. The
// texts are fetched from the list in the middle of the sort, so those indexes must still lead to
// the right items while comparisons run.
int CALLBACK byTextOfIndex(LPARAM a, LPARAM b, LPARAM) {
    char x[32] = "", y[32] = "";
    LVITEMA it;
    it.cchTextMax = 32;
    it.pszText = x;
    SendMessageA(g_sorted, LVM_GETITEMTEXT, static_cast<WPARAM>(a), reinterpret_cast<LPARAM>(&it));
    it.pszText = y;
    SendMessageA(g_sorted, LVM_GETITEMTEXT, static_cast<WPARAM>(b), reinterpret_cast<LPARAM>(&it));
    return lstrcmpiA(x, y);
}

// The list and its header share one set of columns. A width set through the list must be readable
// from the header, and the header's own notices about that change must arrive at the list's
// parent.
TEST_F(ListViews, ReportViewKeepsColumnsInItsHeader) {
    HWND l = filled();
    auto header = static_cast<HWND>(SendMessageA(l, LVM_GETHEADER, 0, 0));
    ASSERT_TRUE(IsWindow(header));
    EXPECT_EQ(GetParent(header), l);
    EXPECT_TRUE(GetWindowLongA(header, GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(l, LVM_GETCOLUMNWIDTH, 1, 0), 60);
    EXPECT_TRUE(SendMessageA(l, LVM_SETCOLUMNWIDTH, 1, 75));
    HDITEMA h;
    h.mask = HDI_WIDTH;
    SendMessageA(header, HDM_GETITEM, 1, reinterpret_cast<LPARAM>(&h));
    EXPECT_EQ(h.cxy, 75);
    EXPECT_EQ(log_.names(), (Names{"HDN_ITEMCHANGING", "HDN_ITEMCHANGED"})) << "the header's notices pass on";
    char title[16] = "";
    LVCOLUMNA c;
    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    c.pszText = title;
    c.cchTextMax = sizeof title;
    ASSERT_TRUE(SendMessageA(l, LVM_GETCOLUMN, 0, reinterpret_cast<LPARAM>(&c)));
    EXPECT_STREQ(title, "Name");
    EXPECT_EQ(c.cx, 100);
    EXPECT_EQ(text(l, 0, 1), "3");
    // The fitted width depends on the text measurements, so the test asks for a positive result
    // and not for a fixed number.
    EXPECT_GT(SendMessageA(l, LVM_SETCOLUMNWIDTH, 0, static_cast<LPARAM>(LVSCW_AUTOSIZE)), 0);
    EXPECT_GT(SendMessageA(l, LVM_GETCOLUMNWIDTH, 0, 0), 0);
    EXPECT_TRUE(SendMessageA(l, LVM_DELETECOLUMN, 1, 0));
    EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 1);
    EXPECT_FALSE(SendMessageA(l, LVM_DELETECOLUMN, 5, 0));
    HWND bare = make(LVS_REPORT | LVS_NOCOLUMNHEADER);
    EXPECT_FALSE(GetWindowLongA(static_cast<HWND>(SendMessageA(bare, LVM_GETHEADER, 0, 0)), GWL_STYLE) & WS_VISIBLE);
}

struct SortCase {
    const char* name;
    PFNLVCOMPARE compare;
    LPARAM param;
    // Chooses the message: LVM_SORTITEMSEX compares by index when true, LVM_SORTITEMS by lParam
    // when false. The comparison function has to match, since both kinds have the same signature.
    bool byIndex;
    std::vector<LPARAM> expected;
    // Set when the comparison defines no order. The result is then sorted before it is compared,
    // so the test proves that the items are all present without asking where they ended up.
    bool anyOrder = false;
};

// Test lists show the case's name rather than a byte dump.
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class ListSorting : public ListViews, public ::testing::WithParamInterface<SortCase> {};

// Starts from the data 30, 10, 20, 25 with apple at index 1 selected and focused. After an
// ascending sort apple stands at index 0, after a descending one at index 3, so a selection stored
// by position would point at another item.
TEST_P(ListSorting, SortsByTheCallersComparison) {
    HWND l = filled();
    add(l, "kiwi", 25, "4");
    setState(l, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);  // apple
    g_sorted = l;
    const SortCase& c = GetParam();
    EXPECT_TRUE(SendMessageA(l, c.byIndex ? LVM_SORTITEMSEX : LVM_SORTITEMS, static_cast<WPARAM>(c.param),
                             reinterpret_cast<LPARAM>(c.compare)));
    std::vector<LPARAM> got = data(l);
    if (c.anyOrder) std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.expected);
    // A start of -1 searches from the first item on, so index 0 can be found too.
    int selected = static_cast<int>(SendMessageA(l, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    ASSERT_GE(selected, 0);
    EXPECT_EQ(text(l, selected), "apple") << "the selection moves with its item";
    EXPECT_EQ(text(l, selected, 1), "1") << "subitems move with their item";
}

// The name of a case becomes part of the test's name, so names must be unique and made of letters
// and digits. Sorting by text gives apple, fig, kiwi, pear, which is the data order 10, 20, 25,
// 30.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListSorting,
    ::testing::Values(SortCase{"Ascending", byData, 0, false, {10, 20, 25, 30}},
                      SortCase{"Descending", byDataDescending, 0, false, {30, 25, 20, 10}},
                      SortCase{"SortParamReachesTheCallback", byDistanceFrom, 21, false, {20, 25, 30, 10}},
                      SortCase{"ExComparesIndexes", byTextOfIndex, 0, true, {10, 20, 25, 30}},
                      SortCase{"InconsistentComparisonLosesNothing", alwaysLess, 0, false, {10, 20, 25, 30}, true}),
    [](const ::testing::TestParamInfo<SortCase>& i) { return std::string(i.param.name); });

// LVS_SORTASCENDING overrides the requested position 1000. Pear takes 0, Apple goes in front of it
// at 0, and fig lands between them at 1. The notice must carry this final index and not the
// requested one.
TEST_F(ListViews, SortedStyleInsertsByText) {
    HWND l = make(LVS_REPORT | LVS_SORTASCENDING);
    EXPECT_EQ(add(l, "pear", 3), 0);
    EXPECT_EQ(add(l, "Apple", 1), 0);
    EXPECT_EQ(add(l, "fig", 2), 1);
    EXPECT_EQ(data(l), (std::vector<LPARAM>{1, 2, 3}));
    EXPECT_EQ(log_.names(), (Names{"LVN_INSERTITEM", "LVN_INSERTITEM", "LVN_INSERTITEM"}));
    EXPECT_EQ(log_.notices[2].index, 1);
    EXPECT_EQ(log_.notices[2].data, 2);
}

// Covers three rules: a change is announced before and after it happens, a single-selection list
// clears the old item before it sets the new one, and a nonzero answer to LVN_ITEMCHANGING stops
// the change.
TEST_F(ListViews, SelectionChangesNotifyChangingThenChangedOldItemFirst) {
    HWND l = filled(LVS_REPORT | LVS_SINGLESEL);
    ASSERT_TRUE(setState(l, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(log_.names(), (Names{"LVN_ITEMCHANGING", "LVN_ITEMCHANGED"}));
    EXPECT_EQ(log_.notices[1].index, 0);
    EXPECT_EQ(log_.notices[1].data, 30);
    EXPECT_EQ(log_.notices[1].oldState, 0u);
    EXPECT_EQ(log_.notices[1].newState, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(log_.notices[1].changed, LVIF_STATE);
    log_.clear();
    setState(l, 2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // One message causes two pairs of notices. Notices 0 and 1 belong to item 0, which loses its
    // state, and notices 2 and 3 to item 2, which gains it.
    EXPECT_EQ(log_.names(), (Names{"LVN_ITEMCHANGING", "LVN_ITEMCHANGED", "LVN_ITEMCHANGING", "LVN_ITEMCHANGED"}));
    EXPECT_EQ(log_.notices[1].index, 0) << "the old item gives up selection and focus first";
    EXPECT_EQ(log_.notices[1].newState, 0u);
    EXPECT_EQ(log_.notices[3].index, 2);
    EXPECT_EQ(SendMessageA(l, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageA(l, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 2);
    // A refused change keeps the state and sends no LVN_ITEMCHANGED.
    log_.clear();
    log_.answer = [](NMHDR* h) -> LRESULT { return h->code == LVN_ITEMCHANGING; };
    // LVIS_CUT has nothing to do with selection or focus, so no second item is involved and a
    // single LVN_ITEMCHANGING is expected.
    setState(l, 1, LVIS_CUT, LVIS_CUT);
    EXPECT_EQ(log_.names(), (Names{"LVN_ITEMCHANGING"}));
    EXPECT_EQ(state(l, 1), 0u);
    // Without this the refusal would still be in force for the next list, and selecting its items
    // would fail.
    log_.answer = nullptr;
    // Several selected in a multiple-selection list; -1 changes every item.
    HWND multi = filled();
    EXPECT_TRUE(setState(multi, -1, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_EQ(SendMessageA(multi, LVM_GETSELECTEDCOUNT, 0, 0), 3);
    // The search begins after the given index, so starting at 0 finds 1, and starting at the last
    // item, 2, finds nothing. With LVNI_ABOVE it runs upwards from 2 and finds 1.
    EXPECT_EQ(SendMessageA(multi, LVM_GETNEXTITEM, 0, LVNI_SELECTED), 1);
    EXPECT_EQ(SendMessageA(multi, LVM_GETNEXTITEM, 2, LVNI_SELECTED | LVNI_ABOVE), 1);
    EXPECT_EQ(SendMessageA(multi, LVM_GETNEXTITEM, 2, LVNI_SELECTED), -1);
}

TEST_F(ListViews, FindItemByDataOrText) {
    HWND l = filled();
    struct Case {
        UINT flags;
        const char* text;
        LPARAM data;
        // The search starts after this index, and -1 includes item 0. Data 30 belongs to item 0,
        // so a start of 0 misses it unless LVFI_WRAP continues from the top. A start of 7 is
        // beyond the three items and finds nothing.
        int start;
        int expected;
    } cases[] = {
        {LVFI_PARAM, nullptr, 20, -1, 2},
        {LVFI_PARAM, nullptr, 99, -1, -1},
        {LVFI_STRING, "APPLE", 0, -1, 1},
        {LVFI_STRING, "app", 0, -1, -1},
        {LVFI_STRING | LVFI_PARTIAL, "app", 0, -1, 1},
        {LVFI_PARAM, nullptr, 30, 0, -1},
        {LVFI_PARAM | LVFI_WRAP, nullptr, 30, 0, 0},
        {LVFI_PARAM, nullptr, 30, 7, -1},
    };
    // Text matches without regard to case but has to be complete: "APPLE" finds apple, while "app"
    // finds it only with LVFI_PARTIAL.
    for (const Case& c : cases) {
        LVFINDINFOA find;
        find.flags = c.flags;
        find.psz = c.text;
        find.lParam = c.data;
        EXPECT_EQ(SendMessageA(l, LVM_FINDITEM, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(&find)), c.expected)
            << c.flags << " " << (c.text ? c.text : "") << " " << c.data;
    }
}

// The notice for a deleted item still carries its index and lParam, so the owner can release what
// the lParam refers to. Fig, selected at index 2, must be found selected at index 1 once pear has
// gone.
TEST_F(ListViews, DeletingAnnouncesTheItemAndShiftsTheRest) {
    HWND l = filled();
    setState(l, 2, LVIS_SELECTED, LVIS_SELECTED);
    log_.clear();
    EXPECT_TRUE(SendMessageA(l, LVM_DELETEITEM, 0, 0));
    EXPECT_EQ(log_.names(), (Names{"LVN_DELETEITEM"}));
    EXPECT_EQ(log_.notices[0].index, 0);
    EXPECT_EQ(log_.notices[0].data, 30);
    EXPECT_EQ(data(l), (std::vector<LPARAM>{10, 20}));
    EXPECT_EQ(SendMessageA(l, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    // A nonzero answer to LVN_DELETEALLITEMS spares the owner the single notices. With FALSE the
    // log holds that notice and three LVN_DELETEITEM, with TRUE that notice alone; the list ends
    // up empty either way.
    for (LRESULT quiet : {FALSE, TRUE}) {
        HWND list = filled();
        log_.answer = [quiet](NMHDR* h) -> LRESULT { return h->code == LVN_DELETEALLITEMS ? quiet : 0; };
        EXPECT_TRUE(SendMessageA(list, LVM_DELETEALLITEMS, 0, 0));
        Names expected{"LVN_DELETEALLITEMS"};
        if (!quiet) expected.insert(expected.end(), 3, "LVN_DELETEITEM");
        EXPECT_EQ(log_.names(), expected);
        EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 0);
        log_.answer = nullptr;
    }
}

// With two items left, valid indexes are 0 and 1. The value 2 was valid until the deletion and is
// now one past the end. The negative sample is -5 because -1 has a meaning of its own for
// LVM_SETITEMSTATE.
TEST_F(ListViews, IndexesOfRemovedItemsGiveFailureValuesAndSendNothing) {
    HWND l = filled();
    SendMessageA(l, LVM_DELETEITEM, 2, 0);
    log_.clear();
    char buffer[16] = "keep";
    for (int bad : {2, 3, -5, 1000000}) {
        LVITEMA it;
        it.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
        it.iItem = bad;
        it.pszText = buffer;
        it.cchTextMax = sizeof buffer;
        it.stateMask = LVIS_SELECTED;
        it.state = LVIS_SELECTED;
        EXPECT_FALSE(SendMessageA(l, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it)));
        EXPECT_FALSE(SendMessageA(l, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&it)));
        EXPECT_EQ(SendMessageA(l, LVM_GETITEMTEXT, static_cast<WPARAM>(bad), reinterpret_cast<LPARAM>(&it)), 0);
        EXPECT_FALSE(SendMessageA(l, LVM_SETITEMTEXT, static_cast<WPARAM>(bad), reinterpret_cast<LPARAM>(&it)));
        EXPECT_FALSE(SendMessageA(l, LVM_SETITEMSTATE, static_cast<WPARAM>(bad), reinterpret_cast<LPARAM>(&it)));
        EXPECT_EQ(SendMessageA(l, LVM_GETITEMSTATE, static_cast<WPARAM>(bad), 0xFFFF), 0);
        EXPECT_FALSE(SendMessageA(l, LVM_DELETEITEM, static_cast<WPARAM>(bad), 0));
        EXPECT_FALSE(SendMessageA(l, LVM_ENSUREVISIBLE, static_cast<WPARAM>(bad), 0));
        EXPECT_EQ(SendMessageA(l, LVM_EDITLABEL, static_cast<WPARAM>(bad), 0), 0);
        RECT r;
        r.left = LVIR_BOUNDS;
        EXPECT_FALSE(SendMessageA(l, LVM_GETITEMRECT, static_cast<WPARAM>(bad), reinterpret_cast<LPARAM>(&r)));
        if (bad > 2) {
            EXPECT_EQ(SendMessageA(l, LVM_GETNEXTITEM, static_cast<WPARAM>(bad), LVNI_ALL), -1);
        }
    }
    // The same buffer went into LVM_GETITEM and LVM_GETITEMTEXT for each bad index, so its old
    // text shows that the failing calls wrote nothing to it.
    EXPECT_STREQ(buffer, "keep");
    EXPECT_TRUE(log_.notices.empty());
    EXPECT_EQ(SendMessageA(l, LVM_GETITEMCOUNT, 0, 0), 2);
    // A null item pointer makes the insertion return -1, the failure value, since 0 would be a
    // valid index.
    EXPECT_EQ(SendMessageA(l, LVM_INSERTITEM, 0, 0), -1);
    EXPECT_EQ(SendMessageA(l, LVM_SORTITEMS, 0, 0), FALSE) << "no comparison";
}

// The state changes on the button press while NM_CLICK waits for the release, so an owner that
// reads the selection in its click handler sees the new one.
TEST_F(ListViews, ClickSelectsOnPressAndNotifiesOnRelease) {
    HWND l = filled();
    POINT p = centre(l, 1);
    SendMessageA(l, WM_LBUTTONDOWN, MK_LBUTTON, at(p));
    EXPECT_EQ(log_.names(), (Names{"LVN_ITEMCHANGING", "LVN_ITEMCHANGED"}));
    SendMessageA(l, WM_LBUTTONUP, 0, at(p));
    EXPECT_EQ(log_.names(), (Names{"LVN_ITEMCHANGING", "LVN_ITEMCHANGED", "NM_CLICK"}));
    EXPECT_EQ(log_.notices[2].index, 1);
    EXPECT_EQ(state(l, 1), LVIS_SELECTED | LVIS_FOCUSED);
    // Ctrl adds, Shift extends from the mark, a plain click selects only its item.
    SendMessageA(l, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, at(centre(l, 0)));
    SendMessageA(l, WM_LBUTTONUP, MK_CONTROL, at(centre(l, 0)));
    EXPECT_EQ(SendMessageA(l, LVM_GETSELECTEDCOUNT, 0, 0), 2);
    // The Ctrl click before this left items 0 and 1 selected. Extending from item 0 to item 2
    // covers three items.
    SendMessageA(l, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, at(centre(l, 2)));
    SendMessageA(l, WM_LBUTTONUP, MK_SHIFT, at(centre(l, 2)));
    EXPECT_EQ(SendMessageA(l, LVM_GETSELECTEDCOUNT, 0, 0), 3);
    log_.clear();
    // Item 2 already has selection and focus from the Shift click, so the double click produces no
    // state notices, just NM_DBLCLK followed by LVN_ITEMACTIVATE.
    SendMessageA(l, WM_LBUTTONDBLCLK, MK_LBUTTON, at(centre(l, 2)));
    EXPECT_EQ(log_.names(), (Names{"NM_DBLCLK", "LVN_ITEMACTIVATE"}));
    EXPECT_EQ(log_.notices[0].index, 2);
    // Empty space clears the selection and reports item -1.
    log_.clear();
    // The point is inside the 260 by 200 window but below the three rows. Clearing the selection
    // sends state notices of its own, which is why the checks below pick out NM_CLICK.
    SendMessageA(l, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 190));
    SendMessageA(l, WM_LBUTTONUP, 0, MAKELPARAM(20, 190));
    EXPECT_EQ(SendMessageA(l, LVM_GETSELECTEDCOUNT, 0, 0), 0);
    EXPECT_EQ(log_.only(NM_CLICK).size(), 1u);
    EXPECT_EQ(log_.only(NM_CLICK)[0].index, -1);
}

// The clicks go to the header window, with points in its own client coordinates. The list turns
// the header's HDN_ITEMCLICK into its own LVN_COLUMNCLICK, where subItem names the column and
// index is -1 because no item is meant.
TEST_F(ListViews, HeaderClickBecomesColumnClick) {
    HWND l = filled();
    auto header = static_cast<HWND>(SendMessageA(l, LVM_GETHEADER, 0, 0));
    RECT r;
    ASSERT_TRUE(SendMessageA(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)));
    LPARAM p = MAKELPARAM(static_cast<WORD>((r.left + r.right) / 2), static_cast<WORD>((r.top + r.bottom) / 2));
    SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, p);
    SendMessageA(header, WM_LBUTTONUP, 0, p);
    EXPECT_EQ(log_.names(), (Names{"HDN_ITEMCLICK", "LVN_COLUMNCLICK"}));
    EXPECT_EQ(log_.notices[0].from, header);
    EXPECT_EQ(log_.notices[1].from, l);
    EXPECT_EQ(log_.notices[1].subItem, 1);
    EXPECT_EQ(log_.notices[1].index, -1);
    // Dragging the divider tracks the width.
    log_.clear();
    // The right edge of column 1 is its divider. The button goes up 30 pixels further right, so
    // the width grows from 60 to 90; no mouse move is sent, so the release position alone must
    // settle it.
    LPARAM divider = MAKELPARAM(static_cast<WORD>(r.right), 5);
    SendMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, divider);
    SendMessageA(header, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(r.right + 30), 5));
    EXPECT_EQ(log_.names(), (Names{"HDN_BEGINTRACK", "HDN_ENDTRACK", "HDN_ITEMCHANGING", "HDN_ITEMCHANGED"}));
    EXPECT_EQ(log_.only(HDN_ENDTRACK)[0].width, 90);
    EXPECT_EQ(SendMessageA(l, LVM_GETCOLUMNWIDTH, 1, 0), 90);
}

// Checks points against rectangles taken from the list itself, which keeps the test independent of
// the row height. The check boxes are switched on first because they add the state icon area at
// the left of a row.
TEST_F(ListViews, HitTestAndItemRectsAgree) {
    HWND l = filled();
    SendMessageA(l, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    EXPECT_EQ(SendMessageA(l, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), static_cast<LRESULT>(LVS_EX_CHECKBOXES));
    RECT bounds;
    bounds.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageA(l, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&bounds)));
    int y = (bounds.top + bounds.bottom) / 2;
    // With columns of 100 and 60, x = 130 falls into column 1. The point at y = 195 is inside the
    // window but under the rows, giving LVHT_NOWHERE, while y = 250 is outside its height of 200,
    // giving LVHT_BELOW.
    struct Case {
        POINT pt;
        UINT flags;
        int item;
    } cases[] = {
        {centre(l, 1), LVHT_ONITEMLABEL, 1},
        {{6, y}, LVHT_ONITEMSTATEICON, 1},
        {{130, y}, LVHT_NOWHERE, -1},  // a subitem without full-row selection
        {{20, 195}, LVHT_NOWHERE, -1},
        {{20, 250}, LVHT_BELOW, -1},
    };
    for (const Case& c : cases) {
        LVHITTESTINFO info;
        info.pt = c.pt;
        EXPECT_EQ(SendMessageA(l, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)), c.item) << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(info.flags, c.flags) << c.pt.x << "," << c.pt.y;
    }
    // The mask limits the change to the full-row bit, so the check boxes stay on for the press
    // tested below. The point that missed before now hits item 1 and reports its column.
    SendMessageA(l, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    LVHITTESTINFO info;
    info.pt = POINT{130, y};
    EXPECT_EQ(SendMessageA(l, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)), 1);
    EXPECT_EQ(info.iSubItem, 1);
    // A press on the check box toggles it.
    log_.clear();
    SendMessageA(l, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, static_cast<WORD>(y)));
    // State image 1 is the empty box and 2 the checked one, so the press moves the item from 1 to
    // 2. The single LVN_ITEMCHANGED shows that the same press does not also select the item.
    EXPECT_EQ(state(l, 1) & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
    EXPECT_EQ(log_.only(LVN_ITEMCHANGED).size(), 1u);
}

// The owner hears of the key before the list acts on it, so LVN_KEYDOWN must come first in the
// log. Down moves focus and selection together from item 0 to 1, leaving one item selected, and
// End moves the focus to the last item, 2.
TEST_F(ListViews, KeysNotifyKeyDownThenMoveFocusAndSelection) {
    HWND l = filled();
    setState(l, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    log_.clear();
    SendMessageA(l, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(log_.names().front(), "LVN_KEYDOWN");
    EXPECT_EQ(log_.notices[0].key, VK_DOWN);
    EXPECT_EQ(SendMessageA(l, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1);
    EXPECT_EQ(SendMessageA(l, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    EXPECT_EQ(SendMessageA(l, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    SendMessageA(l, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(SendMessageA(l, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 2);
}

TEST_F(ListViews, LabelEditAndCallbackTexts) {
    HWND l = filled(LVS_REPORT | LVS_EDITLABELS);
    // A nonzero answer to LVN_ENDLABELEDIT accepts the typed text. For LVN_BEGINLABELEDIT the
    // sense is reversed: there a nonzero answer, used further down, refuses the edit.
    log_.answer = [](NMHDR* h) -> LRESULT { return h->code == LVN_ENDLABELEDIT; };
    auto edit = static_cast<HWND>(SendMessageA(l, LVM_EDITLABEL, 2, 0));
    ASSERT_NE(edit, 0u);
    EXPECT_EQ(SendMessageA(l, LVM_GETEDITCONTROL, 0, 0), static_cast<LRESULT>(edit));
    ASSERT_EQ(log_.only(LVN_BEGINLABELEDIT).size(), 1u);
    EXPECT_EQ(log_.only(LVN_BEGINLABELEDIT)[0].text, "fig");
    EXPECT_EQ(log_.only(LVN_BEGINLABELEDIT)[0].data, 20);
    SetWindowTextA(edit, "date");
    // Return is sent to the edit control, not to the list; it ends the edit and so brings on
    // LVN_ENDLABELEDIT.
    SendMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(text(l, 2), "date");
    EXPECT_EQ(log_.only(LVN_ENDLABELEDIT)[0].text, "date");
    log_.answer = [](NMHDR* h) -> LRESULT { return h->code == LVN_BEGINLABELEDIT; };
    EXPECT_EQ(SendMessageA(l, LVM_EDITLABEL, 2, 0), 0) << "refused";
    // A callback text is asked for each time.
    log_.answer = [](NMHDR* h) -> LRESULT {
        if (h->code == LVN_GETDISPINFO) {
            // NMHDR is the first member of the larger structure, so the cast is valid for this
            // code. The text goes into the buffer the list supplies, and cchTextMax bounds it.
            auto* d = reinterpret_cast<NMLVDISPINFOA*>(h);
            std::snprintf(d->item.pszText, static_cast<size_t>(d->item.cchTextMax), "row%d.%d", d->item.iItem,
                          d->item.iSubItem);
        }
        return 0;
    };
    // LPSTR_TEXTCALLBACKA is a marker value and not a readable string; it tells the list to ask
    // its parent for the text. The item becomes index 3, so the main text is "row3.0" and subitem
    // 1, marked separately below, gives "row3.1".
    add(l, LPSTR_TEXTCALLBACKA, 40);
    EXPECT_EQ(text(l, 3), "row3.0");
    LVITEMA sub;
    sub.iSubItem = 1;
    sub.pszText = LPSTR_TEXTCALLBACKA;
    SendMessageA(l, LVM_SETITEMTEXT, 3, reinterpret_cast<LPARAM>(&sub));
    EXPECT_EQ(text(l, 3, 1), "row3.1");
}

}  // namespace
