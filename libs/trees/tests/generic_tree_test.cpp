// The generic tree dialog over a small fixture of folders and leaves (no repository): the level
// list, the loop guard of drops, removing from parents, the case-blind search, copies that give
// every copied item its own record, and the host link and error box of the library.
#include "libs/trees/generic_tree_dialog.h"
#include "libs/trees/tree_images.h"

#include "platform/testing/platform_test.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/render_window.h"
#include "platform/win32/profile.h"
#include "shared/listprint/list_print_job.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/cursor.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "libs/trees/trees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// One fixture item: its key, kind, text and the index of its parent among the earlier items (-1: top).
struct FixtureItem {
    int32_t key;
    int32_t kind;
    const char* text;
    int parent;
};

// A tree dialog whose tree is the fixture and which writes nothing (main table 0).
class FixtureTreeDialog : public CTreeDialog {
public:
    explicit FixtureTreeDialog(std::vector<FixtureItem> items) : CTreeDialog(0, 0), items_(std::move(items)) {}
    void UpdateControls() override { UpdateTreeButtons(); }
    void SetUpControls() override {
        tree_.InsertColumn(0, "Name", 200);
        SendDlgItemMessageA(window_, tree_ids::kFindKind, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Any"));
        SendDlgItemMessageA(window_, tree_ids::kFindKind, CB_SETCURSEL, 0, 0);
    }
    // Ignores the arguments and the combo box: kind -1 puts no limit on the kind, and column 0 is
    // the "Name" column that SetUpControls inserts.
    void GetFindKind(int, int32_t& kind, int& column) override {
        kind = -1;
        column = 0;
    }
    // Left empty so that children keep the order in which they were inserted or shifted, which the
    // tests compare exactly.
    void SortItemChildren(HTLITEM) override {}
    void LoadTree() override {
        handles.clear();
        for (const FixtureItem& f : items_) {
            auto data = std::make_unique<TreeItemData>();
            data->key = f.key;
            data->kind = f.kind;
            data->text = f.text;
            data->copyable = 1;
            // The parent's handle is looked up in the list being filled, so an item must come
            // after its parent in the fixture. With kFolders, C names index 1 and gets B's handle,
            // and its parentKey becomes 2. A top-level item gets TLI_ROOT and parentKey 0.
            const HTLITEM parent = f.parent < 0 ? TLI_ROOT : handles[static_cast<size_t>(f.parent)];
            data->parentKey = f.parent < 0 ? 0 : items_[static_cast<size_t>(f.parent)].key;
            // Exactly one handle is added per item, which keeps handles[i] paired with items_[i].
            // The record is moved into the tree, so `data` must not be used after this call. Kind
            // 1 takes image 0, every other kind image 2.
            handles.push_back(InsertItem(parent, TLI_LAST, std::move(data), f.kind == 1 ? 0 : 2));
        }
    }
    // Saving and loading report success without doing anything, because the whole tree is already
    // in memory after LoadTree.
    bool SaveBranch(HTLITEM) override { return true; }
    bool LoadChildren(int32_t, HTLITEM) override { return true; }
    void CollectTreeKeys(HTLITEM) override {}

    // The tree as "text<parent text" lines in tree order.
    std::vector<std::string> Shape() {
        std::vector<std::string> out;
        // Texts in the fixture are unique, so a line identifies an item and its place: A gives
        // "A<" and B gives "B<A". Two equal shapes mean the same items in the same order under the
        // same parents.
        for (HTLITEM item : tree_.Descendants(TLI_ROOT)) {
            const HTLITEM parent = tree_.Parent(item);
            out.push_back(tree_.Text(item) + "<" + (parent == TLI_ROOT ? std::string() : tree_.Text(parent)));
        }
        return out;
    }
    // Replaces the tree's selection, then has the dialog collect it. CollectSelection comes last
    // because it must see the finished selection, not the cleared or half-built one.
    void SelectOnly(std::vector<HTLITEM> items) {
        tree_.ClearSelection();
        for (HTLITEM item : items) tree_.Select(item, true);
        CollectSelection();
    }
    // Handles by fixture index, rebuilt on each LoadTree. A handle stays valid when its item is
    // moved to another parent, but not when the item is removed. Copies made by a drop are not
    // added here.
    std::vector<HTLITEM> handles;

private:
    std::vector<FixtureItem> items_;
};

class GenericTreeTest : public PlatformTest {
protected:
    // Runs the dialog over the fixture, hands it to `drive` and cancels it afterwards.
    void Run(const std::vector<FixtureItem>& items, const std::function<void(FixtureTreeDialog&)>& drive) {
        // The callback must be registered before DoModal, which returns only once the dialog has
        // closed. It borrows `dialog` and `drive` by reference, and both outlive that call. A
        // failed ASSERT inside `drive` returns from `drive` alone, so the cancel is still sent and
        // the dialog closes.
        FixtureTreeDialog dialog(items);
        presenter_->onDialog("#1008", [&](HWND window) {
            ASSERT_EQ(TreeDialogOf(window), &dialog);
            drive(dialog);
            SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    static std::vector<std::string> LevelEntries(HWND dialog) {
        std::vector<std::string> out;
        // If the combo box is missing the count is not positive, so the loop does not run and the
        // result is empty.
        const int count = static_cast<int>(SendDlgItemMessageA(dialog, tree_ids::kShowLevel, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            // CB_GETLBTEXT is given no buffer size, so an entry must fit in 15 characters and its
            // terminator. The entries expected here have at most three.
            char text[16] = "";
            SendDlgItemMessageA(dialog, tree_ids::kShowLevel, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.push_back(text);
        }
        return out;
    }
};

// A > B > C, D, and a leaf L under A; E repeats A's record (key 1, kind 1) at the top level.
const std::vector<FixtureItem> kFolders = {
    {1, 1, "A", -1}, {2, 1, "B", 0}, {3, 1, "C", 1}, {4, 1, "D", -1}, {10, 5, "L", 0}, {1, 1, "E", -1},
};

TEST_F(GenericTreeTest, LevelList_DeepestItemAtTheTopLevel) {
    // Both items lie at level 0, yet the list goes on to "1": it runs one past the deepest level.
    // In kFolders the deepest item is C at level 2, so that list ends at "3".
    Run({{1, 1, "A", -1}, {2, 5, "leaf", -1}}, [](FixtureTreeDialog& d) {
        d.UpdateControls();
        EXPECT_EQ(LevelEntries(d.Window()), (std::vector<std::string>{"All", "0", "1"}));
    });
    Run(kFolders, [](FixtureTreeDialog& d) {
        d.UpdateControls();
        EXPECT_EQ(LevelEntries(d.Window()), (std::vector<std::string>{"All", "0", "1", "2", "3"}));
        d.ShowLevel(0);  // "All"
        EXPECT_TRUE(d.IsExpanded(d.handles[0]) && d.IsExpanded(d.handles[1]));
        // The argument is an index in the level list, not a level. Index 0 is "All", so level n
        // sits at index n + 1.
        d.ShowLevel(1);  // "0"
        EXPECT_FALSE(d.IsExpanded(d.handles[0]));
        EXPECT_EQ(d.Tree().Image(d.handles[0]), 0) << "a collapsed folder shows the closed folder";
    });
}

TEST_F(GenericTreeTest, Drops_ThatWouldRepeatARecordInItsOwnBranch_ChangeNothing) {
    Run(kFolders, [](FixtureTreeDialog& d) {
        const std::vector<std::string> before = d.Shape();
        // The numbers are fixture indexes. In order: A onto C, which lies below it; B onto itself;
        // A onto E, which has the same key 1 and kind 1; and D onto the leaf L.
        struct Case {
            const char* name;
            int moved, target;
        } cases[] = {{"under its own descendant", 0, 2}, {"under itself", 1, 1}, {"under an item of the same key and kind", 0, 5},
                     {"on a leaf", 3, 4}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            d.SelectOnly({d.handles[static_cast<size_t>(c.moved)]});
            // A move takes two steps: OnMove makes it pending for the collected selection, and a
            // drop or a click on the target completes it. A refused drop must end the pending mode
            // too, or it would leak into the next case.
            d.OnMove();
            d.DropSelection(d.handles[static_cast<size_t>(c.target)]);
            EXPECT_EQ(d.Shape(), before);
            EXPECT_EQ(d.DragMode(), kDragNone);
        }
        EXPECT_TRUE(d.Modified()) << "a drop marks the tree changed even when nothing moved";

        d.SelectOnly({d.handles[1]});
        d.OnMove();
        d.ClickItem(d.handles[3], 0);
        // The record has to follow the tree: B's parentKey changes from 1 (A) to 4 (D) along with
        // its parent item.
        EXPECT_EQ(d.ItemData(d.handles[1])->parentKey, 4);
        EXPECT_EQ(d.Tree().Parent(d.handles[1]), d.handles[3]);
        d.SelectOnly({d.handles[1]});
        d.OnMove();
        d.ClickItem(0, -1);  // empty space: the top level
        EXPECT_EQ(d.Tree().Parent(d.handles[1]), TLI_ROOT);
        EXPECT_EQ(d.ItemData(d.handles[1])->parentKey, 0);
    });
}

TEST_F(GenericTreeTest, MouseDrag_DropsWhereTheButtonIsReleased) {
    Run(kFolders, [](FixtureTreeDialog& d) {
        // B lies under A and has a row only while A is open. The lambda below finds an item by its
        // position among the visible rows, so the item must be visible.
        d.ExpandToLevel(-1);
        HWND tree = d.Tree().Window();
        // The point of the dialog over the row of an item.
        auto over = [&](HTLITEM item) {
            const std::vector<HTLITEM> rows = d.Tree().VisibleItems();
            // LVM_GETITEMRECT reads the wanted part from `left` on entry and overwrites the whole
            // rectangle with the result.
            RECT row{LVIR_BOUNDS, 0, 0, 0};
            const auto index = std::find(rows.begin(), rows.end(), item) - rows.begin();
            SendMessageA(tree, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row));
            POINT at{row.left + 20, (row.top + row.bottom) / 2};
            // The row is in the tree's client coordinates, but the dialog holds the capture and
            // reads mouse positions relative to itself.
            MapWindowPoints(tree, d.Window(), &at, 1);
            return MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y));
        };
        // Has to be read before OnBeginDrag replaces the cursor, since the end of the test
        // compares against it.
        const HCURSOR before = GetCursor();
        d.SelectOnly({d.handles[3]});  // D
        d.OnBeginDrag();
        EXPECT_EQ(d.DragMode(), kDragMouse);
        EXPECT_EQ(GetCapture(), d.Window());
        // Checked first because the next comparison would also hold if both cursors were null.
        ASSERT_NE(d.DragCursor(), static_cast<HCURSOR>(0));
        EXPECT_EQ(GetCursor(), d.DragCursor()) << "the library's drag cursor 1005 while dragging";
        SendMessageA(d.Window(), WM_MOUSEMOVE, MK_LBUTTON, over(d.handles[1]));
        EXPECT_EQ(d.Tree().DropTarget(), d.handles[1]);
        // The wParam is 0 because the left button is no longer down when this message arrives.
        SendMessageA(d.Window(), WM_LBUTTONUP, 0, over(d.handles[1]));
        EXPECT_EQ(d.Tree().Parent(d.handles[3]), d.handles[1]) << "moved under B";
        EXPECT_EQ(d.Tree().DropTarget(), 0u);
        EXPECT_EQ(GetCapture(), static_cast<HWND>(0));
        EXPECT_EQ(GetCursor(), before) << "the cursor of before the drag";

        // Released beside the tree: nothing moves and the selection goes.
        d.SelectOnly({d.handles[3]});
        d.OnBeginDrag();
        RECT client;
        GetClientRect(d.Window(), &client);
        // Three pixels in from the bottom right corner is inside the dialog but off the tree.
        // Unlike a click on the tree's empty space, which moves the selection to the top level, a
        // release here drops nothing.
        SendMessageA(d.Window(), WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(client.right - 3), static_cast<WORD>(client.bottom - 3)));
        // D is still under B, where the first drag put it.
        EXPECT_EQ(d.Tree().Parent(d.handles[3]), d.handles[1]);
        EXPECT_TRUE(d.Tree().Selection().empty());
        EXPECT_EQ(d.DragMode(), kDragNone);
    });
}

TEST_F(GenericTreeTest, Copy_GivesEveryCopiedItemItsOwnRecord) {
    Run(kFolders, [](FixtureTreeDialog& d) {
        d.SelectOnly({d.handles[1]});  // B with C below it
        d.OnCopy();
        d.DropSelection(d.handles[3]);
        // D had no children, so its first child can only be the copy of B.
        const HTLITEM copy = d.Tree().FirstChild(d.handles[3]);
        ASSERT_NE(copy, 0u);
        const HTLITEM below = d.Tree().FirstChild(copy);
        ASSERT_NE(below, 0u);
        ASSERT_NE(d.ItemData(copy), nullptr);
        ASSERT_NE(d.ItemData(below), nullptr);
        // The records are compared by address. Copies keep their keys, so equal keys are expected
        // while a shared record would show up as the same pointer.
        EXPECT_NE(d.ItemData(copy), d.ItemData(d.handles[1]));
        EXPECT_NE(d.ItemData(below), d.ItemData(d.handles[2]));
        EXPECT_EQ(d.ItemData(copy)->key, 2);
        EXPECT_EQ(d.ItemData(copy)->parentKey, 4);
        EXPECT_EQ(d.ItemData(below)->key, 3);
        // Only the top of the copied branch gets a new parent key. The copy of C still has 2,
        // because the copy of B above it kept key 2.
        EXPECT_EQ(d.ItemData(below)->parentKey, 2);
        EXPECT_EQ(d.Tree().Parent(d.handles[1]), d.handles[0]) << "the source stays";
    });
}

TEST_F(GenericTreeTest, RemoveFromParent_StopsAtATopLevelItem) {
    Run(kFolders, [](FixtureTreeDialog& d) {
        const std::vector<std::string> before = d.Shape();
        // The command stops at A, so B stays under A as well even though it could have been taken
        // out.
        d.SelectOnly({d.handles[0], d.handles[1]});  // A (top level) comes first
        d.OnRemoveFromParent();
        EXPECT_EQ(d.Shape(), before);

        // The two kinds end differently: the folder B moves to the top level with parentKey 0,
        // while the leaf L leaves the tree.
        d.SelectOnly({d.handles[1], d.handles[4]});  // folder B and leaf L
        d.OnRemoveFromParent();
        EXPECT_EQ(d.Tree().Parent(d.handles[1]), TLI_ROOT);
        EXPECT_EQ(d.ItemData(d.handles[1])->parentKey, 0);
        EXPECT_FALSE(d.Tree().IsItem(d.handles[4])) << "a leaf goes with its record";
    });
}

// The buttons follow a selection the keys make: Right onto A's first child B enables the
// commands on an item below the top.
TEST_F(GenericTreeTest, ASelectionMadeWithTheKeys_SetsTheButtons) {
    Run(kFolders, [](FixtureTreeDialog& d) {
        // A has to start closed, so that the first Right key opens it and only the second one
        // moves on to B.
        d.ExpandToLevel(0);
        d.Tree().Refresh();
        HWND list = d.Tree().Window();
        LVITEMA state;
        // LVM_SETITEMSTATE uses only the state and its mask, so no other field is filled in.
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));  // A, the first row
        // The keys act from the caret, so the rest of the test means nothing unless it is on A.
        ASSERT_EQ(d.Tree().Caret(), d.handles[0]);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d.Window(), tree_ids::kRemoveFromParent))) << "A is at the top";
        SendMessageA(list, WM_KEYDOWN, VK_RIGHT, 0);  // opens A
        SendMessageA(list, WM_KEYDOWN, VK_RIGHT, 0);  // onto B
        ASSERT_EQ(d.Tree().Caret(), d.handles[1]);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d.Window(), tree_ids::kRemoveFromParent)));
        // B has a sibling after it, L, to be shifted past.
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d.Window(), tree_ids::kShiftDown)));
    });
}

TEST_F(GenericTreeTest, Find_IgnoresCaseAndShowsTheItem) {
    Run(kFolders, [](FixtureTreeDialog& d) {
        // Closes the folders, so finding them open afterwards shows that the search opened the
        // path to C.
        d.ExpandToLevel(0);
        d.FindText("c", 0, 0, -1);
        EXPECT_EQ(d.SelectionArray(), (std::vector<HTLITEM>{d.handles[2]}));
        EXPECT_TRUE(d.IsExpanded(d.handles[0]) && d.IsExpanded(d.handles[1]));
        // An empty search text selects nothing and drops the earlier hit.
        d.FindText("", 0, 0, -1);
        EXPECT_TRUE(d.SelectionArray().empty());
        // C has kind 1, so asking for kind 5 rules it out although the text matches.
        d.FindText("C", 0, 0, 5);
        EXPECT_TRUE(d.SelectionArray().empty()) << "a kind that does not match";
    });
}

TEST_F(GenericTreeTest, ShiftAndTheImageList) {
    Run(kFolders, [](FixtureTreeDialog& d) {
        d.SelectOnly({d.handles[4]});  // L, the last child of A
        // L is already last, so shifting down leaves the order B, L. The shift up below then swaps
        // it with B.
        d.OnShiftDown();
        EXPECT_EQ(d.Tree().Children(d.handles[0]), (std::vector<HTLITEM>{d.handles[1], d.handles[4]}));
        EXPECT_EQ(d.SelectionArray(), (std::vector<HTLITEM>{d.handles[4]})) << "reselected";
        d.OnShiftUp();
        EXPECT_EQ(d.Tree().Children(d.handles[0]), (std::vector<HTLITEM>{d.handles[4], d.handles[1]}));
        EXPECT_EQ(ImageList_GetImageCount(d.Images()), 16);
    });
}

TEST_F(GenericTreeTest, Print_WritesEveryRowUnderTheTitleWithThePageNumber) {
    EnsureGuiForTests();  // text needs fonts
    TempFolder output;
    // The print folder and the printer choice are both set before Run, because PrintTree is called
    // while the dialog is running inside it.
    WriteProfileStringA("procyra", "PrintFolder", output.path().c_str());
    PrintDialogAnswer toPdf;
    toPdf.choice.printer = "PDF";
    presenter_->answerPrint(toPdf);
    Run(kFolders, [](FixtureTreeDialog& d) {
        CListPrintJob job;
        job.SetList(&d.Tree());
        job.SetPageFormat("Page %d of %d");
        std::vector<std::string> rows;
        job.CollectRows();
        // The level goes in front of the text, so "2C" is C two levels below the top. L follows C
        // because B's whole branch is listed before A's next child.
        for (const ListPrintRow& row : job.Rows()) rows.push_back(std::to_string(row.level) + row.text);
        EXPECT_EQ(rows, (std::vector<std::string>{"0A", "1B", "2C", "1L", "0D", "0E"})) << "collapsed items print too";
        EXPECT_EQ(job.PageText(2, 3), "Page 2 of 3");
        d.PrintTree("Folders", "All of them");
    });
    const std::string pdf = output.file("Tree Contents.pdf");
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // The quotes keep the space in the file name from splitting the argument, and "-" sends the
    // text to the pipe. popen succeeds even where pdftotext is not installed; the text is then
    // empty and the searches below fail.
    FILE* pipe = popen(("pdftotext -layout '" + pdf + "' - 2>/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    // A longer line arrives in pieces, which the appending loop joins again.
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) text += line;
    pclose(pipe);
    for (const char* expected : {"Folders", "All of them", "Page 1 of 1", "Name", "A", "L"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
}

// ---- The host link and the error box ------------------------------------------------------------

int32_t& FakeSetting(int index) {
    // Static, so the test and the window procedure share the values. Index 6 uses the first slot
    // and any other index the second; the host procedure asks only for 6 and 13. The reference
    // lets the test assign to it.
    static int32_t settings[2] = {0, 0};
    return settings[index == 6 ? 0 : 1];
}
int& FakeRepoCalls() {
    static int calls = 0;
    return calls;
}

// Stands in for the host window. Message 1224 is only counted and then goes to the default
// handling; message 2067 is answered in place, through the block that lParam points to.
LRESULT CALLBACK FakeTreeHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 1224) ++FakeRepoCalls();
    if (message == 2067) {
        auto* block = reinterpret_cast<uint8_t*>(lParam);
        const int32_t index = bytes::load_i32(block, 0);
        // The index is read from byte 0 and the answer written at byte 4. With FakeSetting(13) at
        // 4408, a block asking for 13 receives 4408, and one asking for an index other than 6 or
        // 13 receives -1.
        bytes::store_i32(block, 4, index == 6 || index == 13 ? FakeSetting(index) : -1);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(GenericTreeTest, HostLinkWithoutHostWindow_AnswersTheRequestBack) {
    CHostLink link(0);
    // Without a host the arguments after the first come back in the reply with status 1, whereas
    // LockTable answers -1.
    const HostRepoReply reply = link.SendRequest(301, 26, 7, 2, 1234);
    EXPECT_EQ(reply.status, 1);
    EXPECT_EQ(reply.count, 26);
    EXPECT_EQ(reply.recordNumber, 7);
    EXPECT_EQ(reply.records, 2u);
    EXPECT_EQ(reply.block, 1234u);
    EXPECT_EQ(link.LockTable(2, 0), -1);
}

TEST_F(GenericTreeTest, ErrorBoxCaption_FollowsTheHostSettings) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = FakeTreeHostProc;
    // SetWindowLongA below writes at offset 0 of these extra bytes and would fail if the class
    // reserved none.
    wc.cbWndExtra = 16;
    wc.lpszClassName = "FakeTreeHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(0, "FakeTreeHost", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    HGLOBAL shared = GlobalAlloc(GHND, 200);
    // Done before the export call, so the window already carries the handle when the library first
    // gets to know it.
    SetWindowLongA(host, 0, static_cast<LONG>(shared));
    // An export call is what gives the library its host window.
    CallCausesTree(0, 0, host, 0);
    struct Case {
        // The rows 1/4307 and 0/4306 sit on either side of a switch: from 4307 on the longer
        // caption is expected whatever setting 6 holds. Below that, setting 6 at 1 gives the
        // shorter caption and at 0 an empty one.
        int32_t setting6, build;
        const char* caption;
    } cases[] = {{1, 4300, "Zelt Kestrelle Error"}, {0, 4408, "Norvik Velmora Kestrelle Error"},
                 {1, 4307, "Norvik Velmora Kestrelle Error"}, {0, 4306, ""}, {0, 0, ""}};
    for (const Case& c : cases) {
        // Drops the box of the previous round, so that exactly one box is expected each time.
        presenter_->clear();
        FakeSetting(6) = c.setting6;
        FakeSetting(13) = c.build;
        // The caption passed in is empty, so what the box shows comes from the host's current
        // settings. They change between rounds without another export call.
        ShowTreeErrorBox(0, TreeString(5), "", MB_OK);
        ASSERT_EQ(presenter_->boxes().size(), 1u);
        EXPECT_EQ(presenter_->boxes()[0].caption, c.caption) << c.setting6 << " " << c.build;
        EXPECT_EQ(presenter_->boxes()[0].text, "Failed to save file.");
    }
    // The library may already have sent requests to this host, so counting starts afresh just
    // before the one request being checked.
    FakeRepoCalls() = 0;
    CHostLink link(host);
    link.SendRequest(111, 2, 0, 0, 0);
    EXPECT_EQ(FakeRepoCalls(), 1);
    // The window goes first because it still carries the handle of the block freed next.
    DestroyWindow(host);
    GlobalFree(shared);
}

}  // namespace
