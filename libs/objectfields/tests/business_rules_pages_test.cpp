// The business-rules pages of the procedure and goal sheets on a small sheet of their own: the two
// lists, and the links stored with their keys, restored when a write fails.
#include "libs/objectfields/business_rules_pages.h"
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/store/record_walks.h"
#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/property_sheet.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"
#include "shared/hostclient/library_host.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace business_rules_pages_test {

// Runs the procedure and the goal rules page in turn inside a two-page property sheet made for
// these tests. run() picks the page, opens the sheet, loads the links of owner 9 and hands the
// page window to the test. The test then moves rules with the buttons and stores them through
// save(). links() reads the link table back for comparison, and hookHost() lets a test fail chosen
// host requests. The sheet, hook and link lists are static state, which TearDown resets for the
// next test.
constexpr int kAvailable = 401, kSelected = 410, kAdd = 555, kRemove = 666, kName = 1005;
constexpr UINT kPageValidate = 1174, kPageSave = 1175, kPageShown = 1177;

// The page under test: the procedure page over table 81 or the goal page over table 79.
struct RulesPageUnderTest {
    const char* name;
    int32_t table;
    DLGPROC procedure;
    // Returns a reference, so loading, resetting and setting the sheet all act on the one list
    // belonging to that page.
    RuleLinkList& (*list)();
};
const RulesPageUnderTest kRulesPages[] = {
    {"procedure", 81, ProcedureRulesPageProc, ProcedureRuleLinks},
    {"goal", 79, GoalRulesPageProc, GoalRuleLinks},
};

// `page` must be set before the sheet runs, as the start, page and finish callbacks all read it.
// `locks` holds codes only between start and finish.
struct RulesSheetState {
    PropertySheetState sheet;
    const RulesPageUnderTest* page = nullptr;
    std::vector<int32_t> locks;
};
RulesSheetState& RulesSheet() {
    static RulesSheetState state;
    return state;
}

// Locks the rules table 78 and the page's link table under fields 0 and 1. For the procedure page
// the codes are kept in the order 78/0, 78/1, 81/0, 81/1.
int32_t StartRulesSheet() {
    auto& s = RulesSheet();
    for (int32_t table : {78, s.page->table})
        for (int32_t field : {0, 1}) s.locks.push_back(LibraryHost().RequestLockRepoTable(table, field));
    return 0;
}
// Walks the tables and fields in the same order as StartRulesSheet, because each code is matched
// to its lock by position alone. Clearing the list lets the next run start at index 0 again.
int32_t FinishRulesSheet() {
    auto& s = RulesSheet();
    size_t i = 0;
    for (int32_t table : {78, s.page->table})
        for (int32_t field : {0, 1}) LibraryHost().RequestReleaseRepoTable(s.locks[i++], table, field);
    s.locks.clear();
    return 0;
}
INT_PTR RulesTestGeneralProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }
// Both the sheet state and the link list get the sheet's window before the pages are created. The
// page under test goes in at index 1, where run() looks for it.
void MakeRulesTestPages(HWND sheet, LPARAM) {
    auto& s = RulesSheet();
    s.sheet.sheet = sheet;
    s.page->list().sheet = sheet;
    CreatePropertySheetPage(s.sheet, 0, "TESTRULESGENERAL", RulesTestGeneralProc, 0);
    CreatePropertySheetPage(s.sheet, 1, "TABGOALORGU", s.page->procedure, 0);
}
// A dialog procedure has no parameter for the sheet's state, so this one supplies the static state
// to the general procedure.
INT_PTR RulesTestSheetProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
    return PropertySheetProc(RulesSheet().sheet, sheet, message, wParam, lParam);
}
const PropertySheetDefinition kRulesTestSheet = {.templateName = "TESTRULESSHEET",
                                                 .caption = "Rules",
                                                 .kind = 12,
                                                 .pageCount = 2,
                                                 .startCheck = StartRulesSheet,
                                                 .makePages = MakeRulesTestPages,
                                                 .finish = FinishRulesSheet};

using RulesHostHook = std::function<bool(UINT message, uint8_t* block)>;
// `previous` also tells whether the host window is hooked: TearDown restores the procedure only
// when it is set.
struct RulesHookState {
    WNDPROC previous = nullptr;
    RulesHostHook hook;
};
RulesHookState& RulesHook() {
    static RulesHookState state;
    return state;
}
// Offers the hook only messages 2000 to 2999 that carry a block. When the hook returns true the
// host never sees the request, and the caller finds whatever the hook wrote into the block.
// Everything else goes to the former procedure.
LRESULT RulesHookedHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = RulesHook();
    if (s.hook && lParam != 0 && message >= 2000 && message < 3000 && s.hook(message, reinterpret_cast<uint8_t*>(lParam)))
        return 0;
    return CallWindowProcA(s.previous, window, message, wParam, lParam);
}

// {key, owner, rule, kind} of a stored link.
using StoredLink = std::tuple<int32_t, int32_t, int32_t, int>;

class BusinessRulesPagesTest : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        callFields(0);  // binds the library to the host window
        LibraryHost().setHostWindow(host_);  // this program's own client: the test sheet's locks
        static const DialogItem general[] = {{.id = 450, .kind = "Edit", .x = 7, .y = 7, .cx = 100, .cy = 12}};
        DialogTemplate page;
        page.style = WS_CHILD | DS_CONTROL;
        page.items = general;
        page.count = std::size(general);
        page.x = 3;
        page.y = 16;
        page.cx = 324;
        page.cy = 216;
        RegisterDialogTemplate(FieldsModule().instance, "TESTRULESGENERAL", page);
        RegisterBusinessRulesPageTemplate();
    }
    // The window procedure is put back first, while the fixture's host window still exists. Both
    // link lists are reset, whichever page the test used, so that no links or stale sheet handle
    // reach the next test.
    void TearDown() override {
        if (RulesHook().previous) {
            SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RulesHook().previous));
            RulesHook() = RulesHookState{};
        }
        for (const auto& p : kRulesPages) {
            ResetRuleLinks(p.list());
            p.list().sheet = 0;
        }
        RulesSheet() = RulesSheetState{};
        FieldsFixture::TearDown();
    }
    // Must not be called again before the former procedure is restored: `previous` would then be
    // the hooked procedure itself, and forwarding a message would never end.
    void hookHost(RulesHostHook hook) {
        RulesHook().hook = std::move(hook);
        RulesHook().previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RulesHookedHostProc)));
    }
    // Runs the sheet with the page; `drive` gets the page after the sheet loaded the links of owner 9.
    void run(const RulesPageUnderTest& p, const std::function<void(HWND page)>& drive) {
        RulesSheet().page = &p;
        presenter_->onDialog("TESTRULESSHEET", [&](HWND sheet) {
            // The links are loaded before the page is told it is shown, so that its lists can be
            // filled from them.
            EXPECT_EQ(LoadRuleLinks(p.list(), 9, "Order policy"), 0);
            HWND page = RulesSheet().sheet.pages[1];
            SendMessageA(page, kPageShown, 0, 0);
            drive(page);
            EndDialog(sheet, 0);
        });
        RunPropertySheet(RulesSheet().sheet, kRulesTestSheet, frame_, RulesTestSheetProc, 0);
    }
    // Validates, then saves, as two messages that answer through the int lParam points to.
    // Starting at -1 makes a validation that writes no answer fail the check. The value returned
    // is the save's: 0 when stored, 1 when refused.
    static int save(HWND page) {
        int result = -1;
        SendMessageA(page, kPageValidate, 0, reinterpret_cast<LPARAM>(&result));
        EXPECT_EQ(result, 0);
        SendMessageA(page, kPageSave, 1, reinterpret_cast<LPARAM>(&result));
        return result;
    }
    // Returns the entries in list order without trailing blanks, so they compare equal to plain
    // names.
    static std::vector<std::string> entries(HWND page, int list) {
        std::vector<std::string> out;
        const LRESULT n = SendDlgItemMessageA(page, list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char text[240] = {};
            SendDlgItemMessageA(page, list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            std::string t = text;
            while (!t.empty() && t.back() == ' ') t.pop_back();
            out.push_back(t);
        }
        return out;
    }
    // Builds the raw record: key at 0, name padded to 36 bytes from 4 to 39, kind in byte 40.
    void addRule(int32_t key, const std::string& name, uint8_t kind = 1) {
        std::vector<uint8_t> r(102, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        r[40] = kind;
        ASSERT_EQ(addOrgRecord(78, r), 0);
    }
    // The raw link: key at 0, owner at 4, rule at 8, kind in byte 16. These are the offsets
    // links() reads back.
    void addLink(int32_t table, int32_t key, int32_t owner, int32_t rule, uint8_t kind = 1) {
        std::vector<uint8_t> r(38, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, owner);
        bytes::store_i32(r.data(), 8, rule);
        r[16] = kind;
        ASSERT_EQ(addOrgRecord(table, r), 0);
    }
    std::vector<StoredLink> links(int32_t table) {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(table, 0);
        std::vector<std::vector<uint8_t>> stored;
        CopyRecordsInIndexOrder(table, 0, stored);
        host.RequestReleaseRepoTable(code, table, 0);
        std::vector<StoredLink> out;
        for (auto& r : stored)
            out.emplace_back(bytes::load_i32(r.data(), 0), bytes::load_i32(r.data(), 4), bytes::load_i32(r.data(), 8), r[16]);
        // Tuples sort by key first, so tests can compare whole vectors and address links by
        // position.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Three rules and a procedure.
    void addRules() {
        addRule(61, "Approval rule");
        addRule(62, "Credit rule");
        addRule(63, "Retention rule");
        // Kind 3 instead of 1: the list tests expect this entry in neither list.
        addRule(64, "Order Intake", 3);
    }
    // Owner 9 holding the first two rules (keys 5 and 6), a reference of kind 3 (key 7) and another
    // owner's link (key 8).
    void addLinks(int32_t table) {
        addLink(table, 5, 9, 61);
        addLink(table, 6, 9, 62);
        addLink(table, 7, 9, 64, 3);
        addLink(table, 8, 10, 61);
    }
};

TEST_F(BusinessRulesPagesTest, Lists_AssociatedRulesOnlySelected_MovedBothWays) {
    addRules();
    for (const auto& p : kRulesPages) {
        SCOPED_TRACE(p.name);
        addLinks(p.table);
        std::vector<std::string> available, selected, afterAdd, afterRemove;
        std::string name;
        bool comboHidden = false;
        run(p, [&](HWND page) {
            available = entries(page, kAvailable);
            selected = entries(page, kSelected);
            name = ItemTextOf(page, kName);
            comboHidden = !IsWindowVisible(GetDlgItem(page, 94)) && !IsWindowVisible(GetDlgItem(page, 286));
            // The button moves the selected entry, so one is selected first.
            SendDlgItemMessageA(page, kAvailable, LB_SETCURSEL, 0, 0);
            ClickItem(page, kAdd);
            afterAdd = entries(page, kSelected);
            SendDlgItemMessageA(page, kSelected, LB_SETCURSEL, 0, 0);
            ClickItem(page, kRemove);
            afterRemove = entries(page, kAvailable);
        });
        EXPECT_EQ(available, (std::vector<std::string>{"Retention rule"}));
        EXPECT_EQ(selected, (std::vector<std::string>{"Approval rule", "Credit rule"}));
        EXPECT_EQ(name, "Order policy");
        EXPECT_TRUE(comboHidden);
        // Retention rule, the only available entry, moves over. Removing the first selected entry
        // then sends Approval rule back, which leaves it alone in the available list.
        EXPECT_EQ(afterAdd, (std::vector<std::string>{"Approval rule", "Credit rule", "Retention rule"}));
        // All four links of addLinks() are still there, including the kind 3 reference and the
        // other owner's link.
        EXPECT_EQ(afterRemove, (std::vector<std::string>{"Approval rule"}));
        // Moving rules only changes the lists: nothing is stored before a save.
        EXPECT_EQ(links(p.table).size(), 4u);
    }
}

TEST_F(BusinessRulesPagesTest, GoalPage_LabelsNameTheBusinessRules) {
    addRules();
    addLinks(79);
    std::string left, right;
    // The label texts are copied inside the driver, because the page is gone once run() returns.
    run(kRulesPages[1], [&](HWND page) {
        left = ItemTextOf(page, 229);
        right = ItemTextOf(page, 230);
    });
    EXPECT_EQ(left, "Business Rules");
    EXPECT_EQ(right, "Business Rules");
}

TEST_F(BusinessRulesPagesTest, SaveTwiceUnchanged_SameKeys_AllMovedBack_DeletesOnlyTheOwnersRuleLinks) {
    addRules();
    for (const auto& p : kRulesPages) {
        SCOPED_TRACE(p.name);
        addLinks(p.table);
        std::vector<std::vector<StoredLink>> afterSaves;
        // The second round loads what the first one stored, so a save that handed out new keys
        // would show up here.
        for (int i = 0; i < 2; ++i) {
            run(p, [&](HWND page) { EXPECT_EQ(save(page), 0); });
            afterSaves.push_back(links(p.table));
        }
        for (const auto& stored : afterSaves) {
            ASSERT_EQ(stored.size(), 4u);
            EXPECT_EQ(std::get<0>(stored[0]), 5);
            EXPECT_EQ(std::get<0>(stored[1]), 6);
            // Keys 5 and 6 must survive, but either may hold either rule, so the rules are
            // compared sorted.
            std::vector<int32_t> rules = {std::get<2>(stored[0]), std::get<2>(stored[1])};
            std::sort(rules.begin(), rules.end());
            EXPECT_EQ(rules, (std::vector<int32_t>{61, 62}));
            EXPECT_EQ(stored[2], StoredLink(7, 9, 64, 3));
            EXPECT_EQ(stored[3], StoredLink(8, 10, 61, 1));
        }

        run(p, [&](HWND page) {
            // Entry 0 is taken each time, as the list moves up after every removal.
            while (SendDlgItemMessageA(page, kSelected, LB_GETCOUNT, 0, 0) > 0) {
                SendDlgItemMessageA(page, kSelected, LB_SETCURSEL, 0, 0);
                ClickItem(page, kRemove);
            }
            EXPECT_EQ(save(page), 0);
        });
        // Keys 5 and 6 are gone. Key 7 stays because its kind is 3, key 8 because its owner is 10.
        EXPECT_EQ(links(p.table), (std::vector<StoredLink>{{7, 9, 64, 3}, {8, 10, 61, 1}}));
        EXPECT_TRUE(boxTexts().empty());
    }
}

// 4471 is 70007's low 16 bits: another rule, never a stand-in for the one linked.
TEST_F(BusinessRulesPagesTest, RuleKeyAbove16Bits_ShownAndStoredWhole) {
    // 70007 - 65536 = 4471. Were the key cut to 16 bits anywhere, the selected list would show
    // "Narrow rule" or the save would store 4471.
    addRule(70007, "Wide rule");
    addRule(4471, "Narrow rule");
    for (const auto& p : kRulesPages) {
        SCOPED_TRACE(p.name);
        addLink(p.table, 5, 9, 70007);
        std::vector<std::string> available, selected;
        run(p, [&](HWND page) {
            available = entries(page, kAvailable);
            selected = entries(page, kSelected);
            EXPECT_EQ(save(page), 0);
        });
        EXPECT_EQ(selected, (std::vector<std::string>{"Wide rule"}));
        EXPECT_EQ(available, (std::vector<std::string>{"Narrow rule"}));
        EXPECT_EQ(links(p.table), (std::vector<StoredLink>{{5, 9, 70007, 1}}));
    }
    EXPECT_TRUE(boxTexts().empty());
}

// More than the sheets' former 200 entries are shown and stored, a new link taking the next key.
TEST_F(BusinessRulesPagesTest, MoreThan200Rules_AllKept) {
    const auto& p = kRulesPages[0];
    // Rules get keys 100 to 329 and links keys 1 to 229. The last rule, 329, stays unlinked and is
    // therefore the only available entry to add.
    for (int32_t i = 0; i < 230; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Rule %03d", i);
        addRule(100 + i, name);
        if (i < 229) addLink(p.table, 1 + i, 9, 100 + i);
    }
    size_t shown = 0;
    run(p, [&](HWND page) {
        SendDlgItemMessageA(page, kAvailable, LB_SETCURSEL, 0, 0);
        ClickItem(page, kAdd);
        shown = entries(page, kSelected).size();
        EXPECT_EQ(save(page), 0);
    });
    EXPECT_EQ(shown, 230u);
    const auto stored = links(p.table);
    ASSERT_EQ(stored.size(), 230u);
    // links() sorts by key, so the last link is the new one: the highest key was 229, the next is
    // 230.
    EXPECT_EQ(std::get<0>(stored.back()), 230);
    for (const auto& link : stored) EXPECT_EQ(std::get<1>(link), 9);
}

// A write failing part way: the links deleted and added so far are put back, the status shown and
// the save refused.
TEST_F(BusinessRulesPagesTest, FailingWrite_PutsBackTheLinks_ShowsTheStatus) {
    // Mode 1 adds and mode 3 deletes. With three rules selected and two links stored before, a
    // second write of either mode does occur.
    const struct {
        int32_t mode, failingWrite;
    } cases[] = {{1, 2}, {3, 2}};  // the second add; the second delete
    for (const auto& p : kRulesPages)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(p.name) + " mode " + std::to_string(c.mode));
            addRules();
            addLinks(p.table);
            const auto before = links(p.table);
            int writes = 0;
            bool armed = true;
            // The block holds the mode at 0, the table at 4 and the status at 8. `writes` is
            // raised only when all earlier conditions match, so other requests are not counted.
            // The comparison is true just once: the third matching write counts 3, not 2, which
            // lets the writes that put the links back go through.
            hookHost([&](UINT message, uint8_t* block) {
                if (armed && message == 2077 && bytes::load_i32(block, 0) == c.mode && bytes::load_i32(block, 4) == p.table &&
                    ++writes == c.failingWrite) {
                    // Status 7 is made up here and must return in the message text checked below.
                    bytes::store_i32(block, 8, 7);
                    return true;
                }
                return false;
            });
            presenter_->clear();
            int result = 0;
            run(p, [&](HWND page) {
                SendDlgItemMessageA(page, kAvailable, LB_SETCURSEL, 0, 0);
                ClickItem(page, kAdd);
                result = save(page);
            });
            armed = false;
            EXPECT_EQ(result, 1);
            EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(0, 7)}));
            // Whole tuples are compared, so the links must come back with their old keys, owners,
            // rules and kinds.
            EXPECT_EQ(links(p.table), before);
            // Unhooked within the loop, because the hook refers to this round's local variables
            // and the next hookHost() must find the host's own procedure.
            SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RulesHook().previous));
            RulesHook() = RulesHookState{};
            // Start the next case from an empty table.
            for (const auto& link : before) {
                // Deleting goes by key, so the rest of the record stays zero.
                std::vector<uint8_t> r(38, 0);
                bytes::store_i32(r.data(), 0, std::get<0>(link));
                LibraryHost().RequestWriteRepoRecord(3, p.table, r.data());
            }
            std::vector<uint8_t> rule(102, 0);
            // The rules go too, since addRules() adds the same four keys in the next round.
            for (int32_t key : {61, 62, 63, 64}) {
                bytes::store_i32(rule.data(), 0, key);
                LibraryHost().RequestWriteRepoRecord(3, 78, rule.data());
            }
        }
}

}  // namespace business_rules_pages_test
