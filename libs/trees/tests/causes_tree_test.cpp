// The exception causes trees over a real organisation: loops in the stored links, causes that only
// hang under each other, one cause under several parents in the editing tree, refused drops, and
// saves that keep the stored links when a write fails.
#include "libs/tests/host_window_fixture.h"

#include "libs/trees/causes_tree.h"
#include "libs/trees/trees.h"
#include "platform/testing/dialog_layout.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"
#include "shared/hostclient/host_table_walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <strings.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing::UnorderedElementsAre;

// Refuses every record add on the cause link table while set.
struct LinkAddRefusal {
    WNDPROC previous = nullptr;
};
LinkAddRefusal& Refusal() {
    static LinkAddRefusal state;
    return state;
}
LRESULT RefusingHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 2077 && lParam != 0) {
        const auto* block = reinterpret_cast<const uint8_t*>(lParam);
        if (bytes::load_i32(block, 0) == 1 && bytes::load_i32(block, 4) == 72) return 0;  // answer stays 99
    }
    return CallWindowProcA(Refusal().previous, window, message, wParam, lParam);
}

class CausesTreeTest : public HostWindowFixture {
protected:
    void SetUp() override {
        HostWindowFixture::SetUp();
        client_.setHostWindow(host_);
        for (int32_t table : {6, 72}) held_.push_back({table, client_.RequestLockRepoTable(table, 0)});
    }
    void TearDown() override {
        if (Refusal().previous) {
            SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Refusal().previous));
            Refusal().previous = nullptr;
        }
        for (const auto& [table, code] : held_)
            if (code >= 0) client_.RequestReleaseRepoTable(code, table, 0);
        HostWindowFixture::TearDown();
    }
    void addCause(int32_t key, const char* name) {
        std::vector<uint8_t> r(69, 0);
        r[0] = 18;
        bytes::store_i32(r.data(), 1, key);
        std::memset(r.data() + 5, ' ', 36);
        std::memcpy(r.data() + 5, name, std::strlen(name));
        ASSERT_EQ(addOrgRecord(6, r), 0);
    }
    void addLink(int32_t key, int32_t parent, int32_t child) {
        std::vector<uint8_t> r(33, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, parent);
        r[8] = 3;
        bytes::store_i32(r.data(), 9, child);
        ASSERT_EQ(addOrgRecord(72, r), 0);
    }
    // The stored cause links as {parent, child}.
    std::set<std::pair<int32_t, int32_t>> links() {
        std::set<std::pair<int32_t, int32_t>> out;
        WalkHostTable(client_, 72, 0, 33, [&](const uint8_t* r) {
            if (r[8] == 3) out.insert({bytes::load_i32(r, 4), bytes::load_i32(r, 9)});
        });
        return out;
    }
    std::vector<std::vector<uint8_t>> linkRecords() {
        std::vector<std::vector<uint8_t>> out;
        WalkHostTable(client_, 72, 0, 33, [&](const uint8_t* r) { out.emplace_back(r, r + 33); });
        return out;
    }
    void run(const std::function<void(CCausesTreeDialog&)>& drive, int end = IDOK, bool editing = false) {
        presenter_->onDialog("#1008", [&](HWND window) {
            auto* dialog = dynamic_cast<CCausesTreeDialog*>(TreeDialogOf(window));
            ASSERT_NE(dialog, nullptr);
            drive(*dialog);
            SendMessageA(window, WM_COMMAND, end, 0);
            if (IsWindow(window)) SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
        });
        if (editing)
            CallCausesTreeDlg(0, frame_, host_, 0);
        else
            CallCausesTree(0, frame_, host_, 0);
    }
    static std::vector<std::string> shape(CCausesTreeDialog& d) {
        std::vector<std::string> out;
        for (HTLITEM item : d.Tree().Descendants(TLI_ROOT)) {
            const HTLITEM parent = d.Tree().Parent(item);
            out.push_back(d.Tree().Text(item) + "<" + (parent == TLI_ROOT ? std::string() : d.Tree().Text(parent)));
        }
        return out;
    }
    static std::vector<HTLITEM> itemsNamed(CCausesTreeDialog& d, const std::string& text) {
        std::vector<HTLITEM> out;
        for (HTLITEM item : d.Tree().Descendants(TLI_ROOT))
            if (d.Tree().Text(item) == text) out.push_back(item);
        return out;
    }
    static void select(CCausesTreeDialog& d, HTLITEM item) {
        d.Tree().ClearSelection();
        d.Tree().Select(item, true);
        d.CollectSelection();
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> out;
        for (const auto& box : presenter_->boxes()) out.push_back(box.text);
        return out;
    }

    using Links = std::set<std::pair<int32_t, int32_t>>;
    void expectDrop(const char* cause, int mode, const char* target, const Links& stored, size_t shownTimes);

    HostServiceClient client_;
    std::vector<std::pair<int32_t, int32_t>> held_;
};

TEST_F(CausesTreeTest, Loop_SkipsOnlyTheLoopingLink_AndTheSaveDropsIt) {
    addCause(1, "A");
    addCause(2, "B");
    addCause(3, "C");
    addCause(4, "D");
    addLink(10, 1, 2);  // B under A
    addLink(11, 2, 3);  // C under B
    addLink(12, 3, 2);  // B under C: the loop
    addLink(13, 1, 4);  // D under A, after the loop
    run([&](CCausesTreeDialog& d) {
        EXPECT_THAT(shape(d), UnorderedElementsAre("A<", "B<A", "C<B", "D<A"));
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"Recursive loop has been detected and adjusted"});
        EXPECT_TRUE(d.Modified());
        EXPECT_EQ(d.Tree().Text(itemsNamed(d, "B")[0], 1), "Cause");
    });
    EXPECT_EQ(links(), (std::set<std::pair<int32_t, int32_t>>{{1, 2}, {2, 3}, {1, 4}}));
}

TEST_F(CausesTreeTest, CausesOnlyUnderEachOther_AreHidden_ThenASaveBringsThemToTheTop) {
    addCause(1, "A");
    addCause(2, "B");
    addLink(10, 1, 2);
    addLink(11, 2, 1);
    run([&](CCausesTreeDialog& d) { EXPECT_TRUE(shape(d).empty()); });
    EXPECT_TRUE(links().empty());
    run([&](CCausesTreeDialog& d) { EXPECT_THAT(shape(d), UnorderedElementsAre("A<", "B<")); }, IDCANCEL);
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(CausesTreeTest, Editing_ACauseAddedUnderOneOccurrence_AppearsUnderAll_AndLeavesAllTogether) {
    addCause(1, "A");
    addCause(4, "D");
    addCause(2, "B");
    addCause(9, "X");
    addLink(10, 1, 2);
    addLink(11, 4, 2);
    run(
        [&](CCausesTreeDialog& tree) {
            auto& d = dynamic_cast<CCausesTreeEditDialog&>(tree);
            ASSERT_EQ(itemsNamed(d, "B").size(), 2u);
            d.AddCauseUnder(9, itemsNamed(d, "B")[0]);
            // X hangs under B now, so it leaves the top level, as the save keeps it.
            EXPECT_THAT(shape(d), UnorderedElementsAre("A<", "B<A", "X<B", "D<", "B<D", "X<B"));
            // Taking X from one B takes it from every B, and X comes back to the top level.
            const auto xs = itemsNamed(d, "X");
            for (HTLITEM x : xs)
                if (d.Tree().Parent(x) != TLI_ROOT) {
                    select(d, x);
                    break;
                }
            d.OnRemoveFromParent();
            EXPECT_THAT(shape(d), UnorderedElementsAre("A<", "B<A", "D<", "B<D", "X<"));
        },
        IDCANCEL, true);
}

TEST_F(CausesTreeTest, Editing_AddedUnderBWithoutOtherPlace_IsSavedUnderEveryB) {
    addCause(1, "A");
    addCause(4, "D");
    addCause(2, "B");
    addLink(10, 1, 2);
    addLink(11, 4, 2);
    addCause(9, "X");
    addLink(12, 1, 9);  // X under A too
    run(
        [&](CCausesTreeDialog& tree) {
            auto& d = dynamic_cast<CCausesTreeEditDialog&>(tree);
            d.AddCauseUnder(9, itemsNamed(d, "B")[1]);
            EXPECT_EQ(itemsNamed(d, "X").size(), 3u);
        },
        IDOK, true);
    EXPECT_EQ(links(), (std::set<std::pair<int32_t, int32_t>>{{1, 2}, {4, 2}, {1, 9}, {2, 9}}));
}

TEST_F(CausesTreeTest, DropOntoAParentThatHoldsTheCause_IsRefused) {
    addCause(1, "A");
    addCause(4, "D");
    addCause(2, "B");
    addLink(10, 1, 2);
    addLink(11, 4, 2);
    for (bool editing : {false, true}) {
        run(
            [&](CCausesTreeDialog& d) {
                const HTLITEM a = itemsNamed(d, "A")[0];
                HTLITEM bUnderD = 0;
                for (HTLITEM b : itemsNamed(d, "B"))
                    if (d.Tree().Parent(b) != a) bUnderD = b;
                ASSERT_NE(bUnderD, HTLITEM{});
                select(d, bUnderD);
                d.SetDragMode(editing ? kDragCopy : kDragMove);
                d.DropSelection(a);
                EXPECT_EQ(d.Tree().Children(a).size(), 1u) << editing;
                EXPECT_EQ(itemsNamed(d, "B").size(), 2u) << editing;
            },
            IDCANCEL, editing);
    }
}

// Drops in the editing tree keep every occurrence of a cause alike: a move takes the old link away
// under every copy of the old parent, a top-level cause is moved even when copied, and a drop on
// empty space goes to the top level. A and D at the top, B under both, X under B (so twice), C alone.
void CausesTreeTest::expectDrop(const char* cause, int mode, const char* target, const Links& stored, size_t shownTimes) {
    addCause(1, "A");
    addCause(4, "D");
    addCause(2, "B");
    addCause(9, "X");
    addCause(3, "C");
    addLink(10, 1, 2);
    addLink(11, 4, 2);
    addLink(12, 2, 9);
    run(
        [&](CCausesTreeDialog& d) {
            select(d, itemsNamed(d, cause)[0]);
            d.SetDragMode(mode);
            d.DropSelection(target ? itemsNamed(d, target)[0] : TLI_ROOT);
            EXPECT_EQ(itemsNamed(d, cause).size(), shownTimes);
        },
        IDOK, true);
    EXPECT_EQ(links(), stored);
}

TEST_F(CausesTreeTest, Editing_AMoveTakesTheOldLinkAwayUnderEveryCopyOfTheOldParent) {
    expectDrop("X", kDragMove, "C", {{1, 2}, {4, 2}, {3, 9}}, 1);
}

TEST_F(CausesTreeTest, Editing_ACopiedTopLevelCauseIsMoved) {
    expectDrop("C", kDragCopy, "A", {{1, 2}, {4, 2}, {2, 9}, {1, 3}}, 1);
}

TEST_F(CausesTreeTest, Editing_AMoveOntoEmptySpaceGoesToTheTopLevel) { expectDrop("X", kDragMove, nullptr, {{1, 2}, {4, 2}}, 1); }

// A cause at the top level is one no link names as its child: a copy of X (under B) dropped on
// the top level takes X from B everywhere, as the save keeps it, instead of showing it three times.
TEST_F(CausesTreeTest, Editing_ACopyOntoEmptySpace_TakesTheCauseFromItsParentAsTheSaveKeepsIt) {
    expectDrop("X", kDragCopy, nullptr, {{1, 2}, {4, 2}}, 1);
}

// What the dialogs show is what they save: after each edit the tree is saved, and the dialog opened
// again shows the same tree. A and D at the top with B under both, X under B (so twice), C and E
// alone. "Copy" or "Move" completed by a click on empty space (no target, nothing selected) is
// "Remove from Parent"; a drag released over empty space puts the cause at the top level by the
// same rule.
TEST_F(CausesTreeTest, EveryEdit_ShowsWhatTheSaveKeeps) {
    struct Edit {
        const char* what;
        bool editing;
        std::function<void(CCausesTreeDialog&)> run;
    };
    const auto first = [](CCausesTreeDialog& d, const char* name) { return itemsNamed(d, name)[0]; };
    const auto pick = [&](CCausesTreeDialog& d, const char* name) { select(d, first(d, name)); };
    const std::vector<Edit> edits = {
        {"Copy, then a click on empty space", true, [&](CCausesTreeDialog& d) { pick(d, "X"); d.OnCopy(); d.ClickItem(0, -1); }},
        {"Move, then a click on empty space", true, [&](CCausesTreeDialog& d) { pick(d, "X"); d.OnMove(); d.ClickItem(0, -1); }},
        {"Move in the viewing tree, then a click on empty space", false,
         [&](CCausesTreeDialog& d) { pick(d, "X"); d.OnMove(); d.ClickItem(0, -1); }},
        {"Copy, then a click on C", true, [&](CCausesTreeDialog& d) { pick(d, "X"); d.OnCopy(); d.ClickItem(first(d, "C"), 0); }},
        {"Move, then a click on C", true, [&](CCausesTreeDialog& d) { pick(d, "X"); d.OnMove(); d.ClickItem(first(d, "C"), 0); }},
        {"Move in the viewing tree, then a click on C", false,
         [&](CCausesTreeDialog& d) { pick(d, "X"); d.OnMove(); d.ClickItem(first(d, "C"), 0); }},
        {"a copying drag released over empty space", true,
         [&](CCausesTreeDialog& d) { pick(d, "X"); d.OnBeginDrag(); d.EndMouseDrag(true, POINT{5, 5000}, true); }},
        {"a moving drag released over empty space", true,
         [&](CCausesTreeDialog& d) { pick(d, "X"); d.OnBeginDrag(); d.EndMouseDrag(true, POINT{5, 5000}, false); }},
        {"a drag in the viewing tree released over empty space", false,
         [&](CCausesTreeDialog& d) { pick(d, "X"); d.OnBeginDrag(); d.EndMouseDrag(true, POINT{5, 5000}, false); }},
        {"C moved under one B", true, [&](CCausesTreeDialog& d) { pick(d, "C"); d.OnMove(); d.ClickItem(first(d, "B"), 0); }},
        {"C moved under one B in the viewing tree", false, [&](CCausesTreeDialog& d) { pick(d, "C"); d.OnMove(); d.ClickItem(first(d, "B"), 0); }},
        {"B copied under C", true, [&](CCausesTreeDialog& d) { pick(d, "B"); d.OnCopy(); d.ClickItem(first(d, "C"), 0); }},
        {"B moved from A to E", true, [&](CCausesTreeDialog& d) { pick(d, "B"); d.OnMove(); d.ClickItem(first(d, "E"), 0); }},
        {"B moved from A to E in the viewing tree", false, [&](CCausesTreeDialog& d) { pick(d, "B"); d.OnMove(); d.ClickItem(first(d, "E"), 0); }},
        {"X removed from its parent", true, [&](CCausesTreeDialog& d) { pick(d, "X"); d.OnRemoveFromParent(); }},
        {"X removed from its parent in the viewing tree", false, [&](CCausesTreeDialog& d) { pick(d, "X"); d.OnRemoveFromParent(); }},
        {"the children of one B removed", false, [&](CCausesTreeDialog& d) { pick(d, "B"); d.OnRemoveAllChildren(); }},
        {"C added under one B", true,
         [&](CCausesTreeDialog& d) { dynamic_cast<CCausesTreeEditDialog&>(d).AddCauseUnder(3, first(d, "B")); }},
    };
    addCause(1, "A");
    addCause(4, "D");
    addCause(2, "B");
    addCause(9, "X");
    addCause(3, "C");
    addCause(5, "E");
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        for (const auto& record : linkRecords()) client_.RequestWriteRepoRecord(3, 72, record.data());
        addLink(10, 1, 2);
        addLink(11, 4, 2);
        addLink(12, 2, 9);
        std::vector<std::string> shown, reopened;
        run(
            [&](CCausesTreeDialog& d) {
                edit.run(d);
                shown = shape(d);
            },
            IDOK, edit.editing);
        run([&](CCausesTreeDialog& d) { reopened = shape(d); }, IDCANCEL, edit.editing);
        std::sort(shown.begin(), shown.end());
        std::sort(reopened.begin(), reopened.end());
        EXPECT_EQ(shown, reopened);
        if (std::string(edit.what) == "Copy, then a click on empty space") {
            EXPECT_EQ(shown, (std::vector<std::string>{"A<", "B<A", "B<D", "C<", "D<", "E<", "X<"}));
        }
    }
}

TEST_F(CausesTreeTest, RefusedLinkWrite_KeepsTheStoredLinks_AndSaysSo) {
    addCause(1, "A");
    addCause(2, "B");
    addCause(3, "C");
    addLink(10, 1, 2);
    addLink(11, 2, 3);
    const auto before = linkRecords();
    Refusal().previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RefusingHostProc)));
    run([&](CCausesTreeDialog& d) {
        select(d, itemsNamed(d, "C")[0]);
        d.OnRemoveFromParent();
        EXPECT_THAT(shape(d), UnorderedElementsAre("A<", "B<A", "C<"));
    });
    EXPECT_EQ(linkRecords(), before);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Failed to save file."});
}

// Every caption of the causes tree dialog fits its button, in the tree and in its editing form,
// the buttons the dialog keeps hidden included ("Remove from Parent" was cut at both ends).
TEST_F(CausesTreeTest, EveryButtonOfTheDialog_ShowsItsCaptionWhole) {
    EnsureGuiForTests();  // the captions are measured in the fonts they are drawn in
    addCause(1, "A");
    for (const bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "editing" : "viewing");
        std::vector<std::string> faults;
        run(
            [&](CCausesTreeDialog& d) {
                for (HWND c = GetWindow(d.Window(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                    char kind[32] = {};
                    GetClassNameA(c, kind, sizeof kind);
                    if (strcasecmp(kind, "Button") == 0) ShowWindow(c, SW_SHOW);
                }
                faults = DialogLayoutFaults(d.Window());
            },
            IDCANCEL, editing);
        EXPECT_THAT(faults, testing::IsEmpty());
    }
}

}  // namespace
