// The tab control without a display: items and their fields, the selection as items come and go,
// the user's selection with its refusable notifications, geometry, and bad indexes.
#include "bars_test_support.h"
#include "platform/win32/cursor.h"

#include <cstring>
#include <string>

namespace {

// Drives a tab control through window messages and checks its replies, its selection and the
// notifications its parent receives. tabs() builds a control with known texts and then empties the
// notification record, so a case sees just what its own messages cause. click() turns a tab index
// into mouse messages by way of centreOf(), which asks the control itself where the tab lies. The
// cases share state from BarsTest: notes_ and codes() hold what was notified, answer gives the
// parent's reply, and look samples the control while a notification is being handled.
class TabControl : public BarsTest {
protected:
    HWND tabs(std::initializer_list<const char*> texts, DWORD style = 0) {
        HWND t = make(WC_TABCONTROLA, "", style, 109, 5, 5, 300, 150);
        int i = 0;
        for (const char* text : texts) {
            TCITEMA item;
            // Index and lParam come from the same i, which moves on in the send below: the third
            // text goes in at index 2 with lParam 102.
            item.mask = TCIF_TEXT | TCIF_PARAM;
            item.pszText = const_cast<char*>(text);
            item.lParam = 100 + i;
            SendMessageA(t, TCM_INSERTITEMA, static_cast<WPARAM>(i++), reinterpret_cast<LPARAM>(&item));
        }
        clear();
        return t;
    }
    static std::string textOf(HWND t, int index, int room = 64) {
        char buffer[64] = {};
        TCITEMA item;
        item.mask = TCIF_TEXT;
        item.pszText = buffer;
        item.cchTextMax = room;
        if (!SendMessageA(t, TCM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)))
            return "<none>";
        return buffer;
    }
    static int cursel(HWND t) { return static_cast<int>(SendMessageA(t, TCM_GETCURSEL, 0, 0)); }
    // The point is in the control's client coordinates, as mouse messages expect. The index must
    // name an existing tab, since the centre is computed from the rectangle the control fills in.
    static POINT centreOf(HWND t, int index) {
        RECT r;
        SendMessageA(t, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The button-down carries MK_LBUTTON and the button-up 0, because wParam tells which buttons
    // are held after the event. Both are sent rather than posted, so the notifications are
    // recorded by the time this returns.
    void click(HWND t, int index) {
        POINT p = centreOf(t, index);
        SendMessageA(t, WM_LBUTTONDOWN, MK_LBUTTON, At(p.x, p.y));
        SendMessageA(t, WM_LBUTTONUP, 0, At(p.x, p.y));
    }
};

TEST_F(TabControl, FirstInsertedTabBecomesTheSelectionAndInsertsKeepIt) {
    HWND t = tabs({});
    EXPECT_EQ(cursel(t), -1);
    TCITEMA item;
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>("General");
    EXPECT_EQ(SendMessageA(t, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), 0);
    EXPECT_EQ(cursel(t), 0);
    item.pszText = const_cast<char*>("Notes");
    // The reply is the index the tab really got: 1 with one tab present, not the 99 asked for.
    EXPECT_EQ(SendMessageA(t, TCM_INSERTITEMA, 99, reinterpret_cast<LPARAM>(&item)), 1) << "beyond the end appends";
    item.pszText = const_cast<char*>("Before");
    // The insert pushes "General" from index 0 to 1, so the selected index has to rise with it.
    EXPECT_EQ(SendMessageA(t, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), 0);
    EXPECT_EQ(cursel(t), 1) << "the selected tab keeps being selected";
    EXPECT_EQ(textOf(t, 0), "Before");
    EXPECT_EQ(textOf(t, 1), "General");
    EXPECT_EQ(textOf(t, 2), "Notes");
    EXPECT_TRUE(notes_.empty()) << "inserting notifies nobody";
}

TEST_F(TabControl, ItemFieldsRoundTripAndTextIsTruncatedToTheBuffer) {
    HWND t = tabs({"General", "Details"});
    TCITEMA set;
    set.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
    set.pszText = const_cast<char*>("Resource Requirements");
    set.iImage = 3;
    set.lParam = 77;
    EXPECT_TRUE(SendMessageA(t, TCM_SETITEMA, 1, reinterpret_cast<LPARAM>(&set)));
    char buffer[30];
    TCITEMA get;
    get.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
    get.pszText = buffer;
    // The count includes the terminating null: 9 leaves room for the 8 letters of "Resource". The
    // array holds 30, so it is the count that cuts the text.
    get.cchTextMax = 9;
    EXPECT_TRUE(SendMessageA(t, TCM_GETITEMA, 1, reinterpret_cast<LPARAM>(&get)));
    EXPECT_STREQ(buffer, "Resource");
    EXPECT_EQ(get.iImage, 3);
    EXPECT_EQ(get.lParam, 77);
    // A mask without the text leaves the other fields alone.
    set.mask = TCIF_PARAM;
    set.lParam = 5;
    SendMessageA(t, TCM_SETITEMA, 1, reinterpret_cast<LPARAM>(&set));
    EXPECT_EQ(textOf(t, 1), "Resource Requirements");
    EXPECT_TRUE(SendMessageA(t, TCM_HIGHLIGHTITEM, 1, MAKELPARAM(TRUE, 0)));
    get.mask = TCIF_STATE;
    // The mask narrows the reply to the highlight bit, so dwState can be compared as a whole.
    get.dwStateMask = TCIS_HIGHLIGHTED;
    SendMessageA(t, TCM_GETITEMA, 1, reinterpret_cast<LPARAM>(&get));
    EXPECT_EQ(get.dwState, TCIS_HIGHLIGHTED);
}

TEST_F(TabControl, DeletingMovesTheSelectionWithItsTabOrClearsIt) {
    struct Case {
        int selected;
        int deleted;
        int after;
    } cases[] = {{2, 0, 1}, {0, 2, 0}, {1, 1, -1}};
    for (const Case& c : cases) {
        HWND t = tabs({"A", "B", "C"});
        SendMessageA(t, TCM_SETCURSEL, static_cast<WPARAM>(c.selected), 0);
        EXPECT_TRUE(SendMessageA(t, TCM_DELETEITEM, static_cast<WPARAM>(c.deleted), 0));
        EXPECT_EQ(cursel(t), c.after) << "selected " << c.selected << ", deleted " << c.deleted;
        EXPECT_EQ(SendMessageA(t, TCM_GETITEMCOUNT, 0, 0), 2);
        DestroyWindow(t);
    }
    HWND t = tabs({"A", "B"});
    EXPECT_TRUE(SendMessageA(t, TCM_DELETEALLITEMS, 0, 0));
    EXPECT_EQ(cursel(t), -1);
    EXPECT_EQ(SendMessageA(t, TCM_GETITEMCOUNT, 0, 0), 0);
}

TEST_F(TabControl, UserSelectionAsksTheParentThenMovesThenReports) {
    struct Case {
        LRESULT parentAnswer;
        std::vector<UINT> codes;
        int selection;
    } cases[] = {
        {FALSE, {TCN_SELCHANGING, TCN_SELCHANGE}, 2},
        {TRUE, {TCN_SELCHANGING}, 0},
    };
    for (const Case& c : cases) {
        HWND t = tabs({"General", "Details", "Notes"});
        answer = [&](NMHDR* n) { return n->code == TCN_SELCHANGING ? c.parentAnswer : 0; };
        // The selection read here, in the middle of a notification, ends up in seen. That proves
        // the order: 0 during TCN_SELCHANGING, 2 during TCN_SELCHANGE.
        look = [t](NMHDR*) { return SendMessageA(t, TCM_GETCURSEL, 0, 0); };
        click(t, 2);
        EXPECT_EQ(codes(), c.codes) << "answer " << c.parentAnswer;
        EXPECT_EQ(cursel(t), c.selection);
        ASSERT_FALSE(notes_.empty());
        EXPECT_EQ(notes_[0].seen, 0) << "TCN_SELCHANGING comes before the selection moves";
        EXPECT_EQ(notes_[0].id, 109u);
        EXPECT_EQ(notes_[0].from, t);
        if (notes_.size() > 1) {
            EXPECT_EQ(notes_[1].seen, 2) << "TCN_SELCHANGE comes after it moved";
        }
        EXPECT_EQ(GetFocus(), t) << "a click takes the focus";
        // look holds this round's window and answer this round's case, so both go before the
        // window is destroyed and the next control is built.
        answer = nullptr;
        look = nullptr;
        DestroyWindow(t);
    }
}

TEST_F(TabControl, ProgramSelectionIsSilentAndFocusSelectionNotifies) {
    HWND t = tabs({"General", "Details", "Notes"});
    EXPECT_EQ(SendMessageA(t, TCM_SETCURSEL, 2, 0), 0) << "returns the previous selection";
    EXPECT_EQ(SendMessageA(t, TCM_SETCURSEL, 1, 0), 2);
    EXPECT_TRUE(notes_.empty());
    // Selecting by program moves the focused tab along with the selection, so the next message
    // finds tab 1 already focused.
    EXPECT_EQ(SendMessageA(t, TCM_GETCURFOCUS, 0, 0), 1);
    SendMessageA(t, TCM_SETCURFOCUS, 1, 0);
    EXPECT_TRUE(notes_.empty()) << "focusing the selected tab changes nothing";
    // Focusing another tab selects it and sends the same pair of notifications as a click, unlike
    // TCM_SETCURSEL.
    SendMessageA(t, TCM_SETCURFOCUS, 0, 0);
    EXPECT_EQ(codes(), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
    EXPECT_EQ(cursel(t), 0);
}

TEST_F(TabControl, ArrowKeysMoveTheSelectionWithinTheTabs) {
    HWND t = tabs({"A", "B"});
    SendMessageA(t, WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_TRUE(notes_.empty()) << "nothing left of the first tab";
    SendMessageA(t, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(cursel(t), 1);
    SendMessageA(t, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(cursel(t), 1);
    // Three keys give one pair: the keys pressed at either end neither wrap round nor notify.
    EXPECT_EQ(codes(), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
    // Without this bit a dialog would take the arrow keys to move between its controls.
    EXPECT_EQ(SendMessageA(t, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
}

TEST_F(TabControl, GeometryTabsSideBySideAboveTheDisplayArea) {
    HWND t = tabs({"General", "A much longer caption"});
    RECT first, second;
    ASSERT_TRUE(SendMessageA(t, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)));
    ASSERT_TRUE(SendMessageA(t, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)));
    EXPECT_EQ(first.right, second.left);
    EXPECT_GT(second.right - second.left, first.right - first.left) << "tabs are as wide as their texts";
    RECT display;
    GetClientRect(t, &display);
    // FALSE turns the window's rectangle into the display area below the tabs; TRUE goes the other
    // way.
    SendMessageA(t, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    EXPECT_GE(display.top, first.bottom);
    RECT back = display;
    SendMessageA(t, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&back));
    RECT client;
    GetClientRect(t, &client);
    EXPECT_TRUE(EqualRect(&back, &client)) << "the two directions are inverse";
    TCHITTESTINFO hit;
    hit.pt = centreOf(t, 1);
    EXPECT_EQ(SendMessageA(t, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    // TCHT_ONITEM combines the icon and label bits, so the masked result tells which part was hit.
    EXPECT_EQ(hit.flags & TCHT_ONITEM, TCHT_ONITEMLABEL);
    hit.pt = POINT{display.left + 5, display.top + 5};
    EXPECT_EQ(SendMessageA(t, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
    EXPECT_EQ(hit.flags, TCHT_NOWHERE);
    // Over the display area the mouse goes to the windows placed there.
    POINT screen{display.left + 5, display.top + 5};
    // WM_NCHITTEST takes screen coordinates, whereas TCM_HITTEST above takes client ones.
    ClientToScreen(t, &screen);
    EXPECT_EQ(SendMessageA(t, WM_NCHITTEST, 0, At(screen.x, screen.y)), HTTRANSPARENT);
}

TEST_F(TabControl, BadIndexesFailWithTheDocumentedValues) {
    HWND t = tabs({"A", "B"});
    TCITEMA item;
    item.mask = TCIF_PARAM;
    RECT r;
    // With two tabs, 2 is the first index out of range, and -1 arrives as a huge unsigned one. The
    // rows with a valid index but a zero lParam lack the structure. Messages that answer with an
    // index fail with -1, the others with FALSE.
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT expected;
    } cases[] = {
        {TCM_GETITEMA, 2, reinterpret_cast<LPARAM>(&item), FALSE},
        {TCM_SETITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item), FALSE},
        {TCM_GETITEMA, 0, 0, FALSE},
        {TCM_DELETEITEM, 5, 0, FALSE},
        {TCM_SETCURSEL, 2, 0, -1},
        {TCM_SETCURSEL, static_cast<WPARAM>(-1), 0, -1},
        {TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r), FALSE},
        {TCM_HIGHLIGHTITEM, 9, TRUE, FALSE},
        {TCM_INSERTITEMA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item), -1},
        {TCM_INSERTITEMA, 0, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SendMessageA(t, c.message, c.wParam, c.lParam), c.expected) << "message " << c.message;
    EXPECT_EQ(SendMessageA(t, TCM_GETITEMCOUNT, 0, 0), 2) << "nothing was lost";
    // One control served every row, so this also shows that selecting -1 is refused rather than
    // clearing the selection.
    EXPECT_EQ(cursel(t), 0);
    EXPECT_TRUE(notes_.empty());
    DestroyWindow(t);
    // A message to a dead handle yields 0, not the -1 of an empty control or a failed insert.
    EXPECT_EQ(SendMessageA(t, TCM_GETCURSEL, 0, 0), 0) << "a destroyed control answers nothing";
    EXPECT_EQ(SendMessageA(t, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), 0);
}

}  // namespace
