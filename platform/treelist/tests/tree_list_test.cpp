// The tree-list control: its fixed handles, the rows a list view shows (hidden and collapsed items
// left out, indentation by depth), moves and copies that would put a branch inside itself, cells
// that refuse editing, the selection that the user's clicks in the list view give, and the
// anchored layout.
#include "platform/treelist/tree_list.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/render_window.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/messages.h"
#include "platform/win32/notify.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class TreeListTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        parent_ = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
        list_ = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 300, 200, parent_,
                                static_cast<HMENU>(1003), 0, nullptr);
        tree_.InsertColumn(0, "Name", 100);
        tree_.InsertColumn(1, "Kind", 60);
        tree_.Attach(list_);
        a_ = tree_.InsertItem(TLI_ROOT, TLI_LAST, "A", 0);
        b_ = tree_.InsertItem(a_, TLI_LAST, "B", 2);
        c_ = tree_.InsertItem(b_, TLI_LAST, "C", 2);
        d_ = tree_.InsertItem(TLI_ROOT, TLI_FIRST, "D", 0);
    }
    void TearDown() override {
        DestroyWindow(parent_);
        PlatformTest::TearDown();
    }
    std::vector<std::string> rows() {
        tree_.Refresh();
        std::vector<std::string> out;
        const int count = static_cast<int>(SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[64] = "";
            LVITEMA item;
            item.mask = LVIF_TEXT | LVIF_INDENT;
            item.iItem = i;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            SendMessageA(list_, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
            out.push_back(std::to_string(item.iIndent) + ":" + text);
        }
        return out;
    }
    HWND parent_ = 0, list_ = 0;
    TreeListCtrl tree_;
    HTLITEM a_ = 0, b_ = 0, c_ = 0, d_ = 0;
};

TEST_F(TreeListTest, RowsFollowExpansionAndHiding) {
    EXPECT_EQ(TLI_ROOT, 0xFFFF0000u);
    EXPECT_EQ(tree_.Parent(a_), TLI_ROOT);
    EXPECT_EQ(tree_.Depth(c_), 3);
    EXPECT_EQ(rows(), (std::vector<std::string>{"0:   D", "0:[+] A"}));
    tree_.Expand(a_, true);
    tree_.Expand(b_, true);
    EXPECT_EQ(rows(), (std::vector<std::string>{"0:   D", "0:[-] A", "1:[-] B", "2:   C"}));
    tree_.SetHidden(b_, true);
    EXPECT_EQ(rows(), (std::vector<std::string>{"0:   D", "0:[-] A"}));
    EXPECT_EQ(tree_.Descendants(TLI_ROOT), (std::vector<HTLITEM>{d_, a_, b_, c_}));
}

TEST_F(TreeListTest, MoveAndCopy_RefuseATargetInsideTheirOwnBranch) {
    EXPECT_FALSE(tree_.MoveItem(a_, c_, TLI_LAST));
    EXPECT_FALSE(tree_.MoveItem(a_, a_, TLI_LAST));
    EXPECT_EQ(tree_.CopyItem(a_, b_, TLI_LAST), 0u);
    EXPECT_EQ(tree_.Parent(a_), TLI_ROOT);

    tree_.SetText(b_, 1, "leaf");
    const HTLITEM copy = tree_.CopyItem(b_, d_, TLI_LAST);
    ASSERT_NE(copy, 0u);
    EXPECT_EQ(tree_.Parent(copy), d_);
    EXPECT_EQ(tree_.Text(copy, 1), "leaf");
    ASSERT_EQ(tree_.Children(copy).size(), 1u);
    EXPECT_EQ(tree_.Text(tree_.FirstChild(copy)), "C");
    EXPECT_EQ(tree_.Data(copy), nullptr) << "the owner gives the copy its own data";

    ASSERT_TRUE(tree_.MoveItem(c_, TLI_ROOT, TLI_LAST));
    EXPECT_EQ(tree_.Children(TLI_ROOT), (std::vector<HTLITEM>{d_, a_, c_}));
    EXPECT_TRUE(tree_.DeleteItem(a_));
    EXPECT_FALSE(tree_.IsItem(b_)) << "the subtree goes with its item";
}

TEST_F(TreeListTest, Copy_KeepsTheOrderOfChildrenAtEveryDepth) {
    const HTLITEM e = tree_.InsertItem(b_, TLI_LAST, "E", 2);
    tree_.InsertItem(c_, TLI_LAST, "C1", 2);
    tree_.InsertItem(c_, TLI_LAST, "C2", 2);
    tree_.InsertItem(b_, TLI_LAST, "F", 2);
    const HTLITEM copy = tree_.CopyItem(b_, d_, TLI_LAST);
    ASSERT_NE(copy, 0u);
    std::vector<std::string> sources, copies;
    for (HTLITEM item : tree_.Descendants(b_)) sources.push_back(tree_.Text(item));
    for (HTLITEM item : tree_.Descendants(copy)) copies.push_back(tree_.Text(item));
    EXPECT_EQ(sources, (std::vector<std::string>{"C", "C1", "C2", "E", "F"}));
    EXPECT_EQ(copies, sources);
    EXPECT_TRUE(tree_.IsItem(e));
}

TEST_F(TreeListTest, ColumnsAndEditing) {
    EXPECT_EQ(tree_.ColumnAt(0), 0);
    EXPECT_EQ(tree_.ColumnAt(99), 0);
    EXPECT_EQ(tree_.ColumnAt(100), 1);
    EXPECT_EQ(tree_.ColumnAt(160), -1);
    EXPECT_FALSE(tree_.BeginEdit(d_, 1)) << "a new cell is read-only (mode 3)";
    tree_.SetEditMode(d_, 1, kTreeListEditPlain);
    tree_.Refresh();
    std::vector<std::pair<HTLITEM, int>> ended;
    tree_.SetEndEditHook([&](HTLITEM item, int column) { ended.push_back({item, column}); });
    ASSERT_TRUE(tree_.BeginEdit(d_, 1));
    ASSERT_NE(GetDlgItem(parent_, TreeListCtrl::kEditBoxId), static_cast<HWND>(0));
    SetWindowTextA(tree_.EditBox(), "42");
    tree_.EndEdit(true);
    EXPECT_EQ(tree_.Text(d_, 1), "42");
    EXPECT_EQ(ended, (std::vector<std::pair<HTLITEM, int>>{{d_, 1}}));
    EXPECT_EQ(GetDlgItem(parent_, TreeListCtrl::kEditBoxId), static_cast<HWND>(0));
    tree_.DeleteColumn(0);
    EXPECT_EQ(tree_.Text(d_, 0), "42");
}

// A click on the list that starts an in-place edit loses its button release to the edit box: the
// release is posted back to the list at the pressed point, once.
// A picture in another column than the first reaches the list view's subitem (which shows it with
// LVS_EX_SUBITEMIMAGES), goes along with a copy, and moves with its column when one is inserted
// before it.
TEST_F(TreeListTest, ColumnPictures_ShowInTheirSubitemAndFollowCopiesAndColumns) {
    const auto subitemImage = [&](int row, int column) {
        tree_.Refresh();
        LVITEMA item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        item.iSubItem = column;
        SendMessageA(list_, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
        return item.iImage;
    };
    EXPECT_NE(SendMessageA(list_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_SUBITEMIMAGES, 0);
    tree_.SetColumnImage(d_, 1, 4);
    EXPECT_EQ(tree_.ColumnImage(d_, 1), 4);
    EXPECT_EQ(tree_.ColumnImage(a_, 1), -1);
    EXPECT_EQ(subitemImage(0, 1), 4);  // D is the first row
    EXPECT_EQ(subitemImage(1, 1), -1);
    const HTLITEM copy = tree_.CopyItem(d_, TLI_ROOT, TLI_LAST);
    EXPECT_EQ(tree_.ColumnImage(copy, 1), 4);
    tree_.InsertColumn(1, "Before", 40);
    EXPECT_EQ(tree_.ColumnImage(d_, 2), 4);
    EXPECT_EQ(tree_.ColumnImage(d_, 1), -1);
    EXPECT_EQ(subitemImage(0, 2), 4);
}

TEST_F(TreeListTest, AfterAnEditStartedByAClickTheReleaseIsPostedToTheList) {
    tree_.Refresh();
    tree_.PostLButtonUp();
    MSG msg{};
    EXPECT_FALSE(PeekMessageA(&msg, list_, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) << "no press: nothing posted";
    NMITEMACTIVATE click{};
    click.hdr.hwndFrom = list_;
    click.hdr.code = NM_CLICK;
    click.iItem = 0;  // D, a row without a mark to click on
    click.ptAction = POINT{12, 9};
    click.uKeyFlags = LVKF_SHIFT;
    EXPECT_EQ(tree_.HandleNotify(&click.hdr).kind, TreeListEvent::Click);
    tree_.PostLButtonUp();
    ASSERT_TRUE(PeekMessageA(&msg, list_, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE));
    EXPECT_EQ(msg.lParam, MAKELPARAM(12, 9));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(MK_SHIFT));
    tree_.PostLButtonUp();
    EXPECT_FALSE(PeekMessageA(&msg, list_, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) << "posted once";
}

TEST_F(TreeListTest, SelectionFromTheListViewAndDropHighlight) {
    tree_.Refresh();
    LVITEMA state;
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    SendMessageA(list_, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    NMLISTVIEW nm;
    nm.hdr.hwndFrom = list_;
    nm.hdr.code = LVN_ITEMCHANGED;
    nm.iItem = 1;
    nm.uChanged = LVIF_STATE;
    nm.uNewState = LVIS_SELECTED;
    EXPECT_EQ(tree_.HandleNotify(&nm.hdr).kind, TreeListEvent::SelectionChanged);
    EXPECT_EQ(tree_.Selection(), (std::vector<HTLITEM>{a_}));
    tree_.Select(c_, true);
    EXPECT_EQ(tree_.Selection(), (std::vector<HTLITEM>{a_, c_})) << "multiple selection, also of collapsed items";
    tree_.SetDropTarget(d_);
    EXPECT_EQ(SendMessageA(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_DROPHILITED), 0);
    tree_.ClearSelection();
    EXPECT_TRUE(tree_.Selection().empty());
}

TEST_F(TreeListTest, AnchorLayout_KeepsTheRightDistance) {
    HWND button = CreateWindowExA(0, "Button", "OK", WS_CHILD | WS_VISIBLE, 300, 10, 60, 20, parent_,
                                  static_cast<HMENU>(1), 0, nullptr);
    ASSERT_NE(button, static_cast<HWND>(0));
    const int distance = AnchorLayout::DistanceFromRight(parent_, 1);
    AnchorLayout layout;
    layout.AnchorRight(parent_, 1, distance);
    layout.StretchBetween(parent_, 1003, 4, 6, 6, 1, 8);
    MoveWindow(parent_, 0, 0, 600, 400, TRUE);
    layout.Apply(parent_);
    EXPECT_EQ(AnchorLayout::DistanceFromRight(parent_, 1), distance);
    RECT list, ok;
    GetWindowRect(list_, &list);
    GetWindowRect(button, &ok);
    EXPECT_EQ(ok.left - list.right, 8);
}

}  // namespace

namespace {

TEST_F(TreeListTest, AnchorLayout_TiesSidesToTheDialogAndToOtherControls) {
    HWND button = CreateWindowExA(0, "Button", "Close", WS_CHILD | WS_VISIBLE, 320, 10, 60, 20, parent_,
                                  static_cast<HMENU>(1), 0, nullptr);
    ASSERT_NE(button, static_cast<HWND>(0));
    AnchorLayout layout;
    layout.Tie(1003, AnchorLayout::Top, 1, AnchorLayout::Bottom, 7);      // 7 below the button
    layout.Tie(1003, AnchorLayout::Bottom, 0, AnchorLayout::Bottom, -14);  // 14 above the bottom
    layout.Tie(1003, AnchorLayout::Right, 0, AnchorLayout::Right, -14);
    layout.AnchorRight(parent_, 1, 20);  // the button moves whole
    MoveWindow(parent_, 0, 0, 700, 500, TRUE);
    layout.Apply(parent_);
    RECT client, list, close;
    GetClientRect(parent_, &client);
    GetWindowRect(list_, &list);
    GetWindowRect(button, &close);
    POINT corners[4] = {{list.left, list.top}, {list.right, list.bottom}, {close.left, close.top}, {close.right, close.bottom}};
    for (POINT& p : corners) ScreenToClient(parent_, &p);
    EXPECT_EQ(corners[0].x, 0) << "the untied left side stays";
    EXPECT_EQ(corners[0].y, corners[3].y + 7);
    EXPECT_EQ(corners[1].y, client.bottom - 14);
    EXPECT_EQ(corners[1].x, client.right - 14);
    EXPECT_EQ(corners[3].x, client.right - 20);
    EXPECT_EQ(corners[3].x - corners[2].x, 60) << "the button keeps its width";
}

TEST_F(TreeListTest, DropListEdit_WritesTheChosenTextAndTellsItsIndex) {
    tree_.SetColumnChoices(1, {"Task", "Sub-Process"});
    tree_.SetEditMode(a_, 1, kTreeListEditDropList);
    tree_.Refresh();
    ASSERT_TRUE(tree_.BeginEdit(a_, 1));
    SendMessageA(tree_.EditBox(), CB_SETCURSEL, 1, 0);
    tree_.EndEdit(true);
    EXPECT_EQ(tree_.Text(a_, 1), "Sub-Process");
    EXPECT_EQ(tree_.LastChoice(), 1);
    ASSERT_TRUE(tree_.BeginEdit(a_, 1));
    SendMessageA(tree_.EditBox(), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    tree_.EndEdit(true);
    EXPECT_EQ(tree_.Text(a_, 1), "Sub-Process") << "nothing chosen: the text stays";
    EXPECT_EQ(tree_.LastChoice(), -1);
}

// ---- What the user does on the list: keys, clicks on the expansion mark, indented pictures ----

// Hands the list's notifications to the tree, as every owner of a tree list does; the parent's own
// procedure gets everything else.
TreeListCtrl*& RoutedTree() {
    static TreeListCtrl* tree = nullptr;
    return tree;
}
WNDPROC& ParentProc() {
    static WNDPROC previous = nullptr;
    return previous;
}
LRESULT CALLBACK RoutingParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY && RoutedTree()) {
        RoutedTree()->HandleNotify(reinterpret_cast<const NMHDR*>(lParam));
        return 0;
    }
    return CallWindowProcA(ParentProc(), window, message, wParam, lParam);
}

class TreeListInputTest : public TreeListTest {
protected:
    void SetUp() override {
        TreeListTest::SetUp();
        RoutedTree() = &tree_;
        ParentProc() = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(parent_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RoutingParentProc)));
        tree_.Refresh();
    }
    void TearDown() override {
        RoutedTree() = nullptr;
        TreeListTest::TearDown();
    }
    int rowOf(HTLITEM item) {
        const std::vector<HTLITEM> shown = tree_.VisibleItems();
        return static_cast<int>(std::find(shown.begin(), shown.end(), item) - shown.begin());
    }
    // A left click on the list at x inside the item's row, as the list view reports it.
    void clickAt(HTLITEM item, int x) {
        RECT row{};
        row.left = LVIR_BOUNDS;
        SendMessageA(list_, LVM_GETITEMRECT, static_cast<WPARAM>(rowOf(item)), reinterpret_cast<LPARAM>(&row));
        NMITEMACTIVATE click{};
        click.hdr.hwndFrom = list_;
        click.hdr.idFrom = 1003;
        click.hdr.code = NM_CLICK;
        click.iItem = rowOf(item);
        click.ptAction = POINT{x, (row.top + row.bottom) / 2};
        lastClick_ = tree_.HandleNotify(&click.hdr).kind;
    }
    TreeListEvent::Kind lastClick_ = TreeListEvent::None;
    int labelLeft(HTLITEM item) {
        RECT label{};
        label.left = LVIR_LABEL;
        SendMessageA(list_, LVM_GETITEMRECT, static_cast<WPARAM>(rowOf(item)), reinterpret_cast<LPARAM>(&label));
        return label.left;
    }
};

// Right opens a closed branch and then steps onto its first child; Left closes an open branch and
// otherwise steps up to the parent; the list never moves down or up for them.
TEST_F(TreeListInputTest, RightAndLeftArrows_OpenEnterCloseAndLeaveBranches) {
    LVITEMA state;
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(rowOf(a_)), reinterpret_cast<LPARAM>(&state));
    ASSERT_EQ(tree_.Selection(), (std::vector<HTLITEM>{a_}));
    struct Step {
        const char* what;
        int key;
        HTLITEM selected;
        bool aOpen, bOpen;
    };
    const Step steps[] = {
        {"Right on closed A opens it", VK_RIGHT, a_, true, false},
        {"Right on open A steps onto B", VK_RIGHT, b_, true, false},
        {"Right on closed B opens it", VK_RIGHT, b_, true, true},
        {"Right on open B steps onto C", VK_RIGHT, c_, true, true},
        {"Right on C, without children, stays", VK_RIGHT, c_, true, true},
        {"Left on C steps up to B", VK_LEFT, b_, true, true},
        {"Left on open B closes it", VK_LEFT, b_, true, false},
        {"Left on closed B steps up to A", VK_LEFT, a_, true, false},
        {"Left on open A closes it", VK_LEFT, a_, false, false},
        {"Left on closed top-level A stays", VK_LEFT, a_, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        SendMessageA(list_, WM_KEYDOWN, static_cast<WPARAM>(step.key), 0);
        EXPECT_EQ(tree_.Selection(), (std::vector<HTLITEM>{step.selected}));
        EXPECT_EQ(tree_.Caret(), step.selected);
        EXPECT_EQ(tree_.IsExpanded(a_), step.aOpen);
        EXPECT_EQ(tree_.IsExpanded(b_), step.bOpen);
        EXPECT_EQ(SendMessageA(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), rowOf(step.selected))
            << "the list shows the selection";
    }
}

// One click on "[+]" opens the branch and one on "[-]" closes it; a click on the name does neither.
TEST_F(TreeListInputTest, OneClickOnTheMark_OpensOrClosesTheBranch) {
    clickAt(a_, labelLeft(a_) + 4);
    EXPECT_TRUE(tree_.IsExpanded(a_)) << "a click on [+]";
    EXPECT_EQ(lastClick_, TreeListEvent::None) << "the owner hears of no click on the row";
    clickAt(a_, labelLeft(a_) + 60);
    EXPECT_TRUE(tree_.IsExpanded(a_)) << "a click on the name";
    EXPECT_EQ(lastClick_, TreeListEvent::Click);
    clickAt(b_, labelLeft(b_) + 4);
    EXPECT_TRUE(tree_.IsExpanded(b_)) << "a click on the child's [+], further in";
    clickAt(a_, labelLeft(a_) + 4);
    EXPECT_FALSE(tree_.IsExpanded(a_)) << "a click on [-]";
    clickAt(d_, labelLeft(d_) + 4);
    EXPECT_FALSE(tree_.IsExpanded(d_)) << "an item without children has no mark";
}

// A child's picture stands one picture's width further in than its parent's, as drawn.
TEST_F(TreeListInputTest, APicture_IsDrawnIndentedByItsDepth) {
    EnsureGuiForTests();
    constexpr int kSide = 16;
    std::vector<uint32_t> red(kSide * kSide, 0x00FF0000u);
    HBITMAP picture = CreateBitmap(kSide, kSide, 1, 32, red.data());
    HIMAGELIST images = ImageList_Create(kSide, kSide, ILC_COLOR32, 1, 1);
    ImageList_Add(images, picture, 0);
    DeleteObject(picture);
    tree_.SetImageList(images);
    for (HTLITEM item : {a_, b_, c_, d_}) tree_.SetImage(item, 0);
    tree_.Expand(a_, true);
    tree_.Expand(b_, true);
    tree_.Refresh();
    const RenderedImage shot = GrabWindowToImage(list_);
    ASSERT_FALSE(shot.empty());
    // The left edge of each band of red rows, from the top: D, A, B, C.
    std::vector<int> edges;
    bool inBand = false;
    for (int y = 0; y < shot.height(); ++y) {
        int left = -1;
        for (int x = 0; x < shot.width() && left < 0; ++x) {
            const COLORREF p = shot.pixel(x, y);
            if (p == RGB(255, 0, 0) || p == RGB(0, 0, 255)) left = x;
        }
        if (left >= 0 && !inBand) edges.push_back(left);
        inBand = left >= 0;
    }
    ImageList_Destroy(images);
    ASSERT_EQ(edges.size(), 4u) << testing::PrintToString(edges);
    EXPECT_EQ(edges[1], edges[0]) << "D and A at the top level";
    EXPECT_EQ(edges[2], edges[1] + kSide) << "B under A";
    EXPECT_EQ(edges[3], edges[2] + kSide) << "C under B";
}

}  // namespace
