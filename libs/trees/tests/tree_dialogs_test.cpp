// The tree dialogs: the ordering of records into a hierarchy, the trees the exports show from the
// organisation's records through the host-services window, and their failures.
#include "libs/tests/host_window_fixture.h"

#include "app/documents/organisation_files.h"
#include "libs/trees/generic_tree_dialog.h"
#include "libs/trees/tree_dialog.h"
#include "libs/trees/trees.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/records/org_structure_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tree dialog's resource number written as a string, the form in which onDialog is told which
// dialog a handler is for.
const std::string kTreeTemplate = "#1008";

// The tree's items as "text" lines, indented by two blanks per level, in display order.
void Collect(HWND tree, HTREEITEM item, int depth, std::vector<std::string>& out) {
    for (; item; item = static_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, item))) {
        char text[128] = "";
        TVITEMA info;
        info.mask = TVIF_TEXT;
        info.hItem = item;
        info.pszText = text;
        info.cchTextMax = sizeof text;
        SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&info));
        out.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + text);
        Collect(tree, static_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, item)), depth + 1, out);
    }
}

class TreeDialogsTest : public HostWindowFixture {
protected:
    // Drives the next tree dialog: records its caption and items, then ends it with OK.
    void readNextTree() {
        // Emptied when the handler is set up, so a dialog that fails to open leaves nothing behind
        // that could match an expectation.
        caption_.clear();
        items_.clear();
        // The handler has to be in place before the export is called, because the export does not
        // return until its modal dialog ends.
        presenter_->onDialog(kTreeTemplate, [this](HWND d) {
            char text[64] = "";
            GetWindowTextA(d, text, sizeof text);
            caption_ = text;
            TreeListCtrl& tree = TreeDialogOf(d)->Tree();
            // Top-level items have depth 1, so one is taken off before indenting: depth 1 gives no
            // blanks and depth 3 gives four.
            for (HTLITEM item : tree.Descendants(TLI_ROOT))
                items_.push_back(std::string(static_cast<size_t>(tree.Depth(item) - 1) * 2, ' ') + tree.Text(item));
            // Ends the modal loop from inside; the export then returns IDOK to the test.
            SendMessageA(d, WM_COMMAND, IDOK, 0);
        });
    }
    // Filled by the dialog's handler while the export runs, and read by the test after the export
    // returns.
    std::string caption_;
    std::vector<std::string> items_;
};

// Needs no fixture, since BuildTreeNodes works on plain records without a window. In the first
// case only A is a root, so it becomes node 0, and B and C follow with parent 0. In the cycle case
// neither record is a root; the walk starts at A, which goes to the top, and B is placed under it.
TEST(TreeNodesTest, ParentsBeforeChildren_UnknownAndCycleAtTheTop) {
    struct Case {
        const char* name;
        std::vector<TreeRecord> records;
        // The parent is a position in the expected list, not a record key: the 1 beside "C" in the
        // second case means node 1, which is B.
        std::vector<std::pair<std::string, int32_t>> nodes;  // text, parent node
    } cases[] = {
        {"child listed before its parent", {{2, 1, "B"}, {1, 0, "A"}, {3, 1, "C"}}, {{"A", -1}, {"B", 0}, {"C", 0}}},
        {"grandchildren follow their parent", {{1, 0, "A"}, {2, 1, "B"}, {3, 2, "C"}, {4, 0, "D"}},
         {{"A", -1}, {"B", 0}, {"C", 1}, {"D", -1}}},
        {"unknown parent and own key", {{5, 9, "E"}, {6, 6, "F"}}, {{"E", -1}, {"F", -1}}},
        {"a cycle keeps every record", {{1, 2, "A"}, {2, 1, "B"}}, {{"A", -1}, {"B", 0}}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure, as the cases share one EXPECT_EQ.
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, int32_t>> got;
        for (const TreeNode& n : BuildTreeNodes(c.records)) got.emplace_back(n.text, n.parent);
        EXPECT_EQ(got, c.nodes);
    }
}

// Three levels come from two record tables: the floor points to the head office by head_location,
// and the unit points to the floor by its location.
TEST_F(TreeDialogsTest, LocationTree_LocationsNestedWithTheirUnits) {
    namespace loc = records::location_table;
    namespace unit = records::org_unit_table;
    records::RecordBuffer hq(loc::size), floor(loc::size), sales(unit::size), finance(unit::size);
    hq.set(loc::key, 1);
    hq.set(loc::name, "Head Office");
    floor.set(loc::key, 2);
    floor.set(loc::name, "Second Floor");
    // Holds the key of the head office, which puts the floor one level below it.
    floor.set(loc::head_location, 1);
    sales.set(unit::key, 1);
    sales.set(unit::name, "Sales");
    // Location 2 is the floor, so Sales is expected on the third level, indented by four blanks.
    // Its own key 1 equals the head office's key, so the tree must tell units from locations.
    sales.set(unit::location, 2);
    finance.set(unit::key, 2);
    finance.set(unit::name, "Finance");  // at no location: not in this tree
    // The floor is added before the location it belongs to, so the expected order cannot come from
    // the order of adding alone.
    ASSERT_EQ(addOrgRecord(30, floor.bytes()), 0);
    ASSERT_EQ(addOrgRecord(30, hq.bytes()), 0);
    ASSERT_EQ(addOrgRecord(2, sales.bytes()), 0);
    ASSERT_EQ(addOrgRecord(2, finance.bytes()), 0);
    readNextTree();
    EXPECT_EQ(CallLocationTree(0, frame_, host_, 0), IDOK);
    EXPECT_EQ(caption_, "Locations Tree");
    EXPECT_THAT(items_, testing::ElementsAre("Head Office", "  Second Floor", "    Sales"));
    EXPECT_EQ(ArborellHostWindow(), host_);
}

TEST_F(TreeDialogsTest, OrganisationAndProcessTrees_ShowTheSmallOrganisation) {
    CloseOrganization();
    createSmallOrganisation();
    // This handler does not use readNextTree because the tree also holds items of other kinds. It
    // keeps those whose column 2 reads "OrgUnit"; the processes tree below has the kind in column
    // 1.
    presenter_->onDialog(kTreeTemplate, [this](HWND d) {
        char text[64] = "";
        GetWindowTextA(d, text, sizeof text);
        caption_ = text;
        TreeListCtrl& tree = TreeDialogOf(d)->Tree();
        for (HTLITEM item : tree.Descendants(TLI_ROOT))
            if (tree.Text(item, 2) == "OrgUnit")
                items_.push_back(std::string(static_cast<size_t>(tree.Depth(item) - 1) * 2, ' ') + tree.Text(item));
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    CallOrgUnitResTree(0, frame_, host_, 0);
    EXPECT_EQ(caption_, "Organization Tree");
    EXPECT_THAT(items_, testing::ElementsAre("Sales", "  Finance"));

    // Both handlers append to items_, so the units of the first tree must go before the processes
    // are collected.
    caption_.clear();
    items_.clear();
    presenter_->onDialog(kTreeTemplate, [this](HWND d) {
        char text[64] = "";
        GetWindowTextA(d, text, sizeof text);
        caption_ = text;
        TreeListCtrl& tree = TreeDialogOf(d)->Tree();
        for (HTLITEM item : tree.Descendants(TLI_ROOT))
            if (tree.Text(item, 1) == "Process") items_.push_back(tree.Text(item));
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    CallProcessesTree(0, frame_, host_, 0);
    EXPECT_EQ(caption_, "Processes Tree");
    // Compared without regard to order, so the test fixes which processes are shown but not their
    // sequence.
    EXPECT_THAT(items_, testing::UnorderedElementsAre("Order Handling", "Invoice Run"));
}

TEST_F(TreeDialogsTest, LocationsTreeWithoutHostWindow_StaysEmptyAndSaysNothing) {
    // The locations tree, like the organisation trees, opens empty and says nothing.
    presenter_->clear();
    // Starts at a value the test does not expect, so a handler that never ran fails the check for
    // 0 instead of passing it.
    size_t items = 99;
    presenter_->onDialog(kTreeTemplate, [&](HWND d) {
        items = TreeDialogOf(d)->Tree().Descendants(TLI_ROOT).size();
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    // The third argument is the host window; 0 stands for none, and the dialog still opens and
    // returns the button's id.
    EXPECT_EQ(CallLocationTree(0, frame_, 0, 0), IDCANCEL);
    EXPECT_EQ(items, 0u);
    EXPECT_TRUE(presenter_->boxes().empty());
}

// Unlike the locations and organisation trees, this one reports the missing host window in a
// message box, yet its dialog still opens.
TEST_F(TreeDialogsTest, ProcessesTreeWithoutHostWindow_SaysTheFilesCannotBeOpened_AndStaysEmpty) {
    size_t items = 99;
    presenter_->onDialog(kTreeTemplate, [&](HWND d) {
        items = TreeDialogOf(d)->Tree().Descendants(TLI_ROOT).size();
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(CallProcessesTree(0, frame_, 0, 0), IDCANCEL);
    EXPECT_EQ(items, 0u);
    // An ASSERT, because the next line reads the first box and must not run on an empty list.
    ASSERT_FALSE(presenter_->boxes().empty());
    EXPECT_EQ(presenter_->boxes()[0].text, "Can't Open Files");
}

TEST_F(TreeDialogsTest, OrganisationTreeWithoutHostWindow_StaysEmptyAndSaysNothing) {
    size_t items = 99;
    presenter_->onDialog(kTreeTemplate, [&](HWND d) {
        items = TreeDialogOf(d)->Tree().Descendants(TLI_ROOT).size();
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(CallOrgUnitResTree(0, frame_, 0, 0), IDCANCEL);
    EXPECT_EQ(items, 0u);
    EXPECT_TRUE(presenter_->boxes().empty());
}

// Uses another template than the read-only trees, so the handler waits for "#1001" and reads just
// the caption.
TEST_F(TreeDialogsTest, DataStructuresEditor_OpensItsTreeAndCancelClosesIt) {
    std::string caption;
    presenter_->onDialog("#1001", [&](HWND window) {
        char text[64] = "";
        GetWindowTextA(window, text, sizeof text);
        caption = text;
        SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(CallDialog(0, frame_, host_, 0), IDCANCEL);
    EXPECT_EQ(caption, "Data Structures Tree");
    EXPECT_TRUE(presenter_->boxes().empty());
}

// The library's message filter: a key for a window of an open tree dialog is the dialog's (Tab moves
// the focus on); other windows' messages pass.
TEST_F(TreeDialogsTest, PreTranslateMessage_TakesTheKeysOfAnOpenTreeDialog) {
    // Each flag starts as the opposite of its expected result, so a handler that did not run
    // cannot pass the test.
    BOOL forTree = FALSE, forFrame = TRUE, forNothing = TRUE, forPaint = TRUE;
    presenter_->onDialog(kTreeTemplate, [&](HWND d) {
        HWND tree = GetDlgItem(d, kTreeControlId);
        // The messages are built by hand and given straight to the filter, so the result does not
        // depend on the message queue or the focus.
        MSG tab{tree, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
        forTree = CallPreTranslateMessage(&tab);
        // The same window as before but not a key message, which shows that the window alone does
        // not decide.
        MSG paint{tree, WM_PAINT, 0, 0, 0, {0, 0}};
        forPaint = CallPreTranslateMessage(&paint);
        // The same key as before but for the frame, which lies outside the dialog.
        MSG other{frame_, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
        forFrame = CallPreTranslateMessage(&other);
        // A null message must be turned down with FALSE and not read.
        forNothing = CallPreTranslateMessage(nullptr);
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    // Blocks until the handler has made its four filter calls and cancelled, so the flags are
    // final when they are checked.
    CallLocationTree(0, frame_, host_, 0);
    EXPECT_TRUE(forTree);
    EXPECT_FALSE(forPaint);
    EXPECT_FALSE(forFrame);
    EXPECT_FALSE(forNothing);
}

}  // namespace
