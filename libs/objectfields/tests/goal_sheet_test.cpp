// The goal sheet (code 18 with kinds 0, 4 and 6) as a user meets it: its pages and fields by kind,
// the record checks, the importance, the description, the associations with organisation units
// and processes, their save when a write fails part way, and delete with the policy's rule links.
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/documents/long_texts.h"
#include "app/store/record_walks.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_structure_records.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Drives the sheet for policies (kind 0), goals (4) and issues (6), which share table 78, and
// checks what is stored there, in link table 84 and in rule link table 79. run() puts the window
// in sheet_ before it calls the driver; general(), links() and rulesPage() search from that
// handle, so they belong inside a driver. Tests copy control texts into locals and compare them
// after the sheet has closed. One test hooks the host's window procedure to make a write fail, and
// TearDown removes the hook.
constexpr int kGoalTab = 109, kGoalName = 450, kGoalChoice = 97, kGoalSecond = 451, kGoalNumber = 222,
              kGoalVersion = 455, kGoalDescription = 260, kGoalListLabel = 85, kGoalSecondLabel = 219,
              kGoalNew = 1, kGoalNext = 402, kGoalDelete = 404, kGoalCancel = 2, kGoalAssociate = 94,
              kGoalAvailable = 401, kGoalSelected = 410, kGoalMoveIn = 555, kGoalMoveOut = 666;

using GoalHostHook = std::function<bool(UINT message, uint8_t* block)>;
// A window procedure is a plain function without a context argument, so the hook and the procedure
// it replaces are kept in one static object. One host window can be hooked at a time.
struct GoalHookState {
    // Not null means that the host window is hooked; TearDown decides by it whether there is
    // anything to restore.
    WNDPROC previous = nullptr;
    GoalHostHook hook;
};
GoalHookState& GoalHooks() {
    static GoalHookState state;
    return state;
}
LRESULT GoalHookedHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = GoalHooks();
    // Messages from 2000 to 2999 with a block are offered to the hook. If it returns true the host
    // does not see the request, so the hook must have written the answer into the block itself.
    if (s.hook && lParam != 0 && message >= 2000 && message < 3000 && s.hook(message, reinterpret_cast<uint8_t*>(lParam)))
        return 0;
    return CallWindowProcA(s.previous, window, message, wParam, lParam);
}

class GoalSheetTest : public FieldsFixture {
protected:
    void TearDown() override {
        if (GoalHooks().previous) {
            // The original procedure goes back while the host window still exists. Resetting the
            // state then drops the hook, which may refer to locals of the finished test body.
            SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GoalHooks().previous));
            GoalHooks() = GoalHookState{};
        }
        FieldsFixture::TearDown();
    }

    // To be called once in a test: a second call would record GoalHookedHostProc as its own
    // predecessor, and forwarding a message would never end.
    void hookHost(GoalHostHook hook) {
        GoalHooks().hook = std::move(hook);
        GoalHooks().previous =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GoalHookedHostProc)));
    }

    // Runs the sheet on the kind with the driver; a sheet the driver left open is cancelled.
    void run(int32_t kind, const std::function<void(HWND)>& drive, int32_t key = 0) {
        presenter_->onDialog("GOALSAMPLE", [&](HWND sheet) {
            // Must come before drive(), since the page helpers start from this handle.
            sheet_ = sheet;
            drive(sheet);
            // general() finds no page once the sheet is gone, so the cancel is sent only if the
            // driver left the sheet open. EndDialog is the last resort when cancelling does not
            // close it.
            if (IsWindow(general())) ClickItem(sheet, kGoalCancel);
            if (IsWindow(sheet)) EndDialog(sheet, 1);
        });
        // The key goes in as the object id, ahead of the kind, which is the reverse of the
        // parameter order of run().
        callFields(18, key, kind);
    }

    // Returns the first child of the sheet that has the control and whose list 401 is enabled or
    // disabled as asked. A page without list 401 counts as disabled, because IsWindowEnabled is
    // false for a null handle. The result is 0 if no page fits.
    HWND pageWith(int control, bool listEnabled) const {
        for (HWND w = GetWindow(sheet_, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
            if (GetDlgItem(w, control) && (IsWindowEnabled(GetDlgItem(w, kGoalAvailable)) != FALSE) == listEnabled) return w;
        }
        return 0;
    }
    HWND general() const { return pageWith(kGoalName, true); }
    // The Associations page and the Business Rules page share their controls: they are told apart by
    // the order the sheet made them in.
    HWND listPage(int nth) const {
        // The count goes down just for pages that have the move button, as && skips nth-- for the
        // others. With nth = 1 the first such page is passed over and the second returned.
        for (HWND w = GetWindow(sheet_, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
            if (GetDlgItem(w, kGoalMoveIn) && nth-- == 0) return w;
        return 0;
    }
    HWND links() const { return listPage(0); }
    HWND rulesPage() const { return listPage(1); }
    HWND tab() const { return GetDlgItem(sheet_, kGoalTab); }
    // TCM_SETCURFOCUS makes the tab control notify the sheet, which then changes the page;
    // TCM_SETCURSEL would move the tab without any notification.
    void selectTab(int index) { SendMessageA(tab(), TCM_SETCURFOCUS, static_cast<WPARAM>(index), 0); }
    std::vector<std::string> tabTexts() const {
        std::vector<std::string> out;
        const int n = static_cast<int>(SendMessageA(tab(), TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[40] = {};
            TCITEMA item;
            // The mask limits the request to the text, so the members left unset play no part.
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            SendMessageA(tab(), TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            out.push_back(text);
        }
        return out;
    }
    // The entries of a list box or combo box, one a line.
    static std::string entriesOf(HWND page, int id, bool combo) {
        // Blanks that pad an entry are kept, so callers compare with padded names or trim the
        // result. An empty list gives an empty string.
        HWND control = GetDlgItem(page, id);
        const LRESULT n = SendMessageA(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
        std::string out;
        for (LRESULT i = 0; i < n; ++i) {
            char text[256] = {};
            SendMessageA(control, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out += (i ? "\n" : "") + std::string(text);
        }
        return out;
    }
    // Writes the name back unchanged for the sake of its EN_CHANGE: the sheet hears of an edit
    // although no value differs.
    void touch() { TypeInto(general(), kGoalName, ItemTextOf(general(), kGoalName)); }
    // Selects without telling the page, unlike SelectListEntry; the move buttons clicked
    // afterwards work on the selection as it stands. The text is matched as a prefix, so names
    // with padding are found too.
    void pick(HWND page, int list, const std::string& text) {
        SendDlgItemMessageA(page, list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    }

    // Policies, goals, issues and the rules (kind 1) all go into table 78, told apart by the kind
    // byte. The importance is written at offset 68, where the importance test reads it back.
    void addObject(int32_t key, const std::string& name, uint8_t kind, int32_t importance = 0) {
        namespace p = records::procedure_table;
        records::RecordBuffer r(p::size);
        r.set(p::key, key);
        r.set(p::name, name);
        r.set(p::kind, kind);
        bytes::store_i32(r.data(), 68, importance);
        addRecord(78, r);
    }
    // The selector says what `linked` refers to: 0 is an organisation unit, 1 a process. linksOf()
    // reads the same fields back at offsets 4, 8 and 16.
    void addLink(int32_t key, int32_t owner, int32_t linked, uint8_t kind) {
        records::RecordBuffer r(records::goal_link_table::size);
        r.set(records::goal_link_table::key, key);
        r.set(records::goal_link_table::procedure, owner);
        r.set(records::goal_link_table::linked, linked);
        r.set(records::goal_link_table::selector, kind);
        addRecord(84, r);
    }
    // `owner` is the policy and `rule` an object of kind 1; both are keys in table 78.
    void addRuleLink(int32_t key, int32_t owner, int32_t rule) {
        records::RecordBuffer r(records::goal_rule_link_table::size);
        r.set(records::goal_rule_link_table::key, key);
        r.set(records::goal_rule_link_table::procedure, owner);
        r.set(records::goal_rule_link_table::rule, rule);
        r.set(records::goal_rule_link_table::kind, uint8_t{1});
        addRecord(79, r);
    }
    void addUnit(int32_t key, const std::string& name) {
        namespace u = records::org_unit_table;
        records::RecordBuffer r(u::size);
        r.set(u::key, key);
        r.set(u::name, name);
        r.set(u::colour, 0xFFFFFF);
        addRecord(2, r);
    }

    // The lock covers the copying, and its code is needed for the release. The copies can be used
    // after the table has been let go.
    std::vector<std::vector<uint8_t>> records(int32_t table) {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(table, 0);
        std::vector<std::vector<uint8_t>> out;
        CopyRecordsInIndexOrder(table, 0, out);
        host.RequestReleaseRepoTable(code, table, 0);
        return out;
    }
    // The kind at offset 40 belongs to the search because objects of different kinds may have the
    // same name.
    std::vector<std::vector<uint8_t>> objectsNamed(const std::string& name, uint8_t kind) {
        std::vector<std::vector<uint8_t>> out;
        for (auto& r : records(78))
            if (bytes::load_trimmed(r.data(), 4, 36) == name && r[40] == kind) out.push_back(r);
        return out;
    }
    // The links of an object as {linked key, link kind}, sorted.
    std::vector<std::pair<int32_t, int>> linksOf(int32_t owner) {
        std::vector<std::pair<int32_t, int>> out;
        for (auto& r : records(84))
            if (bytes::load_i32(r.data(), 4) == owner) out.emplace_back(bytes::load_i32(r.data(), 8), r[16]);
        // Sorted by linked key and then by kind, so that expectations do not depend on the order
        // in which links were written.
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::string noteText(int32_t key) {
        int32_t length = 0;
        HGLOBAL text = ReadLongText(key, &length, 0);
        if (!text) return "";
        // The text is copied while the memory is locked; after that the block is unlocked and
        // freed here, as the caller of ReadLongText owns it.
        std::string out = static_cast<const char*>(GlobalLock(text));
        GlobalUnlock(text);
        GlobalFree(text);
        return out;
    }

    // Set by run() and not reset afterwards, so the handle is stale between two runs.
    HWND sheet_ = 0;
};

TEST_F(GoalSheetTest, Open_PagesAndFieldsByKind) {
    struct Case {
        int32_t kind;
        std::vector<std::string> tabs;
        std::string listLabel, secondLabel;
        bool choice, second, number, version, associate;
    };
    const Case cases[] = {
        {0, {"General", "Associations", "Business Rules"}, "Policies Lis&t", "Type", false, false, true, true, false},
        {4, {"General", "Associations"}, "Goals Lis&t", "Importance", true, false, false, false, true},
        {6, {"General", "Associations"}, "Issues Lis&t", "Abbreviation", false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::vector<std::string> tabs;
        std::string listLabel, secondLabel, choices;
        std::vector<bool> shown;
        bool associate = false;
        run(c.kind, [&](HWND) {
            tabs = tabTexts();
            listLabel = ItemTextOf(general(), kGoalListLabel);
            secondLabel = ItemTextOf(general(), kGoalSecondLabel);
            choices = entriesOf(general(), kGoalChoice, true);
            // Collected in the order choice, second, number, version, with control 704 added last,
            // to line up with the five flags expected below. Kind 6 must give false, true, false,
            // false, false.
            for (int id : {kGoalChoice, kGoalSecond, kGoalNumber, kGoalVersion}) shown.push_back(IsItemVisible(general(), id));
            shown.push_back(IsItemVisible(general(), 704));  // the measure is never shown
            // This control sits on the Associations page, which is not in front at this moment;
            // the check works because IsItemVisible looks at the control's own style.
            associate = IsItemVisible(links(), kGoalAssociate);
        });
        EXPECT_EQ(tabs, c.tabs);
        EXPECT_EQ(listLabel, c.listLabel);
        EXPECT_EQ(secondLabel, c.secondLabel);
        EXPECT_EQ(shown, (std::vector<bool>{c.choice, c.second, c.number, c.version, false}));
        EXPECT_EQ(associate, c.associate);
        if (c.kind == 4) {
            // The position in this list is the stored importance: High is 0, Medium 1 and Low 2.
            EXPECT_EQ(choices, "High\nMedium\nLow");
        }
    }
}

TEST_F(GoalSheetTest, Importance_StoredByChoice_65535WhenNoneIsChosen) {
    struct Case {
        const char* name;
        int32_t stored;  // -1: a new goal
        int choose;      // -1: left as shown
        int32_t expected;
    };
    // A stored 65535 shows no choice and must survive a save as it is, while a new goal starts
    // with 0. In the last case entry 2 replaces the 65535.
    const Case cases[] = {
        {"Saved without importance", 65535, -1, 65535},
        {"New goal", -1, -1, 0},
        {"Chosen importance", 65535, 2, 2},
    };
    int32_t key = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        // Just the two stored cases are seeded, under the keys 300 and 500; "New goal" gets its
        // key from the save.
        if (c.stored >= 0) addObject(key, c.name, 4, c.stored);
        key += 100;
        run(4, [&](HWND) {
            if (c.stored >= 0) SelectListEntry(general(), c.name);
            else TypeInto(general(), kGoalName, c.name);
            if (c.choose >= 0) ChooseComboEntry(general(), kGoalChoice, c.choose);
            // In the first case nothing else is edited, so this is the one change the sheet is
            // told of before the save.
            touch();
            ClickItem(general(), kGoalNext);
        });
        EXPECT_TRUE(boxTexts().empty());
        auto found = objectsNamed(c.name, 4);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(bytes::load_i32(found[0].data(), 68), c.expected);
    }
}

TEST_F(GoalSheetTest, Checks_NameByKind_NumberAbbreviationAndVersionWidths) {
    struct Case {
        const char* what;
        int32_t kind;
        std::string name;
        int edit;
        std::string text;
        std::vector<std::string> boxes;
        std::string stored;  // the number or version field as stored, when saved
    };
    // The width limits are tested from both sides: 14 characters pass and 15 are refused for the
    // number, 5 pass and 6 are refused for the version. A name has to be unique within its kind,
    // not across the table.
    const Case cases[] = {
        {"a goal may share a policy's name", 4, "Quality", 0, "", {}, ""},
        {"two goals may not share a name", 4, "Margin", 0, "", {catalogueText(4)}, ""},
        {"an issue may share a goal's name", 6, "Margin", kGoalSecond, "MRG", {}, "MRG           "},
        {"a number of 15 characters", 0, "Safety", kGoalNumber, std::string(15, '7'), {catalogueText(1131)}, ""},
        {"a number of 14 characters", 0, "Safety 2", kGoalNumber, std::string(14, '7'), {}, std::string(14, '7')},
        {"an abbreviation of 15 characters", 6, "Delay", kGoalSecond, std::string(15, 'A'), {catalogueText(1131)}, ""},
        {"a version of 6 characters", 0, "Safety 3", kGoalVersion, "1.2.34", {catalogueText(198)}, ""},
        {"a version of 5 characters", 0, "Safety 4", kGoalVersion, "1.2.3", {}, "1.2.3"},
        {"no name", 4, "", 0, "", {catalogueText(2)}, ""},
    };
    addObject(20, "Quality", 0);
    addObject(21, "Margin", 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        run(c.kind, [&](HWND) {
            TypeInto(general(), kGoalName, c.name);
            // An edit of 0 marks a case that fills in nothing but the name.
            if (c.edit) TypeInto(general(), c.edit, c.text);
            ClickItem(general(), kGoalNext);
        });
        EXPECT_EQ(boxTexts(), c.boxes);
        auto saved = objectsNamed(c.name, static_cast<uint8_t>(c.kind));
        // The seeded goal "Margin" exists before its case runs, so a refused save must leave one
        // such goal there and none in the other refused cases.
        const size_t before = (c.kind == 4 && c.name == "Margin") ? 1u : 0u;
        if (!c.boxes.empty()) {
            EXPECT_EQ(saved.size(), before);
            continue;
        }
        ASSERT_EQ(saved.size(), 1u);
        if (c.edit == kGoalVersion) {
            EXPECT_EQ(bytes::load_text(saved[0].data(), 80, 6), c.stored);
        } else if (c.edit) {
            // The number of a policy and the abbreviation of an issue are read from the same field
            // at offset 41.
            EXPECT_EQ(bytes::load_text(saved[0].data(), 41, 15), c.stored);
        }
    }
}

TEST_F(GoalSheetTest, PolicyType_FirstDocumentationType_OrNoneWithoutAny) {
    struct Case {
        const char* name;
        bool withType;
        int32_t expected;
    };
    // The order matters: the type added for the second case stays in the repository, so the case
    // without any type has to come first.
    const Case cases[] = {{"Without types", false, 0}, {"With a type", true, 77}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        if (c.withType) {
            namespace code = records::classification_record;
            records::RecordBuffer r(code::size);
            r.set(code::kind, uint8_t{13});
            r.set(code::key, 77);
            r.set(code::name, std::string("Manual"));
            addRecord(6, r);
        }
        run(0, [&](HWND) {
            TypeInto(general(), kGoalName, c.name);
            ClickItem(general(), kGoalNext);
        });
        EXPECT_TRUE(boxTexts().empty());
        auto saved = objectsNamed(c.name, 0);
        ASSERT_EQ(saved.size(), 1u);
        // The driver chooses no type, so the 77 at offset 56 is what the sheet fills in by itself
        // from the one type available.
        EXPECT_EQ(bytes::load_i32(saved[0].data(), 56), c.expected);
    }
}

TEST_F(GoalSheetTest, Description_SavedAsTheGeneralNote_AndShownAgain) {
    run(6, [&](HWND) {
        TypeInto(general(), kGoalName, "Backlog");
        TypeInto(general(), kGoalDescription, "  Orders wait too long.  ");
        ClickItem(general(), kGoalNext);
    });
    auto saved = objectsNamed("Backlog", 6);
    ASSERT_EQ(saved.size(), 1u);
    const int32_t note = bytes::load_i32(saved[0].data(), 60);
    EXPECT_NE(note, 0);
    // The "<" right after the full stop shows that the trailing blanks were removed before the
    // text was wrapped in markup.
    EXPECT_NE(noteText(note).find("Orders wait too long.<"), std::string::npos);
    std::string shown;
    // A second sheet is opened so that the text comes from the stored note and not from what the
    // control still held.
    run(6, [&](HWND) {
        SelectListEntry(general(), "Backlog");
        shown = ItemTextOf(general(), kGoalDescription);
    });
    EXPECT_EQ(shown, "Orders wait too long.");
}

TEST_F(GoalSheetTest, Associations_GoalsChooseUnitsOrProcesses_BothKindsKept) {
    addObject(30, "Growth", 4);
    addUnit(2, "Branch");
    // Growth starts with one unit link, so the test covers a loaded link together with one that is
    // moved in.
    addLink(1, 30, small_org::head_office, 0);
    std::string selectedUnits, selectedAfterSwitch;
    run(4, [&](HWND) {
        SelectListEntry(general(), "Growth");
        touch();
        selectTab(1);
        selectedUnits = entriesOf(links(), kGoalSelected, false);
        pick(links(), kGoalAvailable, "Branch");
        ClickItem(links(), kGoalMoveIn);
        // Going to the processes and back rebuilds the lists. "Branch" is not saved yet at this
        // point and must still be among the selected units.
        ChooseComboEntry(links(), kGoalAssociate, 1);
        ChooseComboEntry(links(), kGoalAssociate, 0);
        selectedAfterSwitch = entriesOf(links(), kGoalSelected, false);
        ClickItem(links(), kGoalNext);
    });
    EXPECT_EQ(selectedUnits, bytes::pad_text("Head Office", 35));
    // The list has "Branch" ahead of "Head Office", while the stored links below are sorted by
    // key, 1 before 2.
    EXPECT_EQ(selectedAfterSwitch, bytes::pad_text("Branch", 35) + "\n" + bytes::pad_text("Head Office", 35));
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(linksOf(30), (std::vector<std::pair<int32_t, int>>{{small_org::head_office, 0}, {2, 0}}));
}

// 4471 is 70007's low 16 bits: a goal linked to unit 70007 shows and keeps that unit, and a unit
// keyed 70007 moved in is stored whole.
TEST_F(GoalSheetTest, Associations_UnitKeysAbove16Bits_ShownAndStoredWhole) {
    addObject(30, "Growth", 4);
    addUnit(70007, "Wide");
    // With this unit present a shortened key would show "Narrow" in place of "Wide", so the
    // mistake becomes visible.
    addUnit(4471, "Narrow");
    // The low 16 bits of 70008 are 4472, a key no unit here has; a shortened link would appear as
    // 4472 in the last check.
    addUnit(70008, "Wider");
    addLink(1, 30, 70007, 0);
    std::string selected;
    run(4, [&](HWND) {
        SelectListEntry(general(), "Growth");
        touch();
        selectTab(1);
        selected = entriesOf(links(), kGoalSelected, false);
        pick(links(), kGoalAvailable, "Wider");
        ClickItem(links(), kGoalMoveIn);
        ClickItem(links(), kGoalNext);
    });
    EXPECT_EQ(selected, bytes::pad_text("Wide", 35));
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(linksOf(30), (std::vector<std::pair<int32_t, int>>{{70007, 0}, {70008, 0}}));
}

TEST_F(GoalSheetTest, Associations_MoreThan200LinksLoadAndSave) {
    addObject(30, "Growth", 4);
    // The units get the keys 100 to 349 and the links 1 to 250, enough to pass a limit of 200 both
    // when loading and when saving.
    for (int32_t u = 0; u < 250; ++u) {
        addUnit(100 + u, "Unit " + std::to_string(u));
        addLink(1 + u, 30, 100 + u, 0);
    }
    run(4, [&](HWND) {
        SelectListEntry(general(), "Growth");
        touch();
        selectTab(1);
        ClickItem(links(), kGoalNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    // Nothing is moved in the driver, so a smaller count would mean that links were lost on the
    // way through the sheet.
    EXPECT_EQ(linksOf(30).size(), 250u);
}

TEST_F(GoalSheetTest, Associations_WriteFailingPartWay_PutsTheOldLinksBackAndShowsTheStatus) {
    addObject(30, "Growth", 4);
    addUnit(2, "Branch");
    addUnit(3, "Depot");
    addLink(1, 30, small_org::head_office, 0);
    addLink(2, 30, 2, 0);
    int adds = 0;
    // Installed after the seeding, so the two addLink calls above are not counted.
    hookHost([&](UINT message, uint8_t* block) {
        // The counter stands last in the condition and so rises just for adds (operation 1) to
        // table 84. It equals 2 once, which means that the adds restoring the old links afterwards
        // reach the host.
        if (message == 2077 && bytes::load_i32(block, 0) == 1 && bytes::load_i32(block, 4) == 84 && ++adds == 2) {
            // The status goes into the answer field of the block, and returning true keeps the
            // record from being written.
            bytes::store_i32(block, 8, 13);
            return true;
        }
        return false;
    });
    run(4, [&](HWND) {
        SelectListEntry(general(), "Growth");
        touch();
        selectTab(1);
        pick(links(), kGoalAvailable, "Depot");
        ClickItem(links(), kGoalMoveIn);
        ClickItem(links(), kGoalNext);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(0, 13)}));
    // The save may have got as far as one new link when it failed. Both old links must be there
    // again, and "Depot" (3) must not be.
    EXPECT_EQ(linksOf(30), (std::vector<std::pair<int32_t, int>>{{small_org::head_office, 0}, {2, 0}}));
}

TEST_F(GoalSheetTest, Associations_PoliciesAndIssuesLinkProcessesOnly) {
    for (int32_t kind : {0, 6}) {
        SCOPED_TRACE(kind);
        const int32_t key = 40 + kind;
        addObject(key, "Object " + std::to_string(kind), static_cast<uint8_t>(kind));
        // Selector 1 makes this a process link, with the head office constant serving merely as
        // the number 1. The save must keep both key and selector.
        addLink(key, key, small_org::head_office, 1);
        std::string label;
        run(kind, [&](HWND) {
            SelectListEntry(general(), "Object " + std::to_string(kind));
            touch();
            selectTab(1);
            // Goals can switch between units and processes, but here the caption is fixed, which
            // is how the test recognises a page for processes alone.
            label = ItemTextOf(links(), 229);
            ClickItem(links(), kGoalNext);
        });
        EXPECT_EQ(label, "Processes");
        EXPECT_EQ(linksOf(key), (std::vector<std::pair<int32_t, int>>{{small_org::head_office, 1}}));
    }
}

TEST_F(GoalSheetTest, Delete_TakesTheRecordAndItsAssociations) {
    addObject(20, "Quality", 0);
    addObject(21, "Check twice", 1);
    addLink(1, 20, small_org::head_office, 1);
    // The owner 99 has no record in table 78; its link shows that the delete goes by the owner's
    // key and does not empty the table.
    addLink(2, 99, small_org::head_office, 1);  // another object's link stays
    // The answer must be scripted before the run, as the delete asks for confirmation while the
    // driver is still working.
    presenter_->answer(IDOK);
    run(0, [&](HWND) {
        SelectListEntry(general(), "Quality");
        ClickItem(general(), kGoalDelete);
    });
    EXPECT_TRUE(objectsNamed("Quality", 0).empty());
    EXPECT_TRUE(linksOf(20).empty());
    EXPECT_EQ(records(84).size(), 1u);
}

// A deleted policy takes its rule links along, as the policies dialog's delete does: left behind they
// belong to whatever record of the table takes the freed key next (the procedure report lists them).
TEST_F(GoalSheetTest, Delete_PolicyTakesItsRuleLinks_OthersStay_ANewPolicyUnderItsKeyStartsWithout) {
    addObject(19, "Check twice", 1);
    addObject(20, "Quality", 0);
    addRuleLink(5, 20, 19);
    addRuleLink(6, 7, 19);  // another policy's link stays
    presenter_->answer(IDOK);
    run(0, [&](HWND) {
        SelectListEntry(general(), "Quality");
        ClickItem(general(), kGoalDelete);
    });
    EXPECT_TRUE(objectsNamed("Quality", 0).empty());
    const auto links = records(79);
    EXPECT_EQ(links.size(), 1u);
    // The count above is not fatal, so that the second half of the test runs anyway; the guard
    // keeps links[0] from being read in an empty vector.
    if (!links.empty()) {
        EXPECT_EQ(bytes::load_i32(links[0].data(), 0), 6);
    }

    // An empty list is the expected result, so the start value must differ from "" or a driver
    // that never got this far would pass.
    std::string selected = "(not shown)";
    run(0, [&](HWND) {
        TypeInto(general(), kGoalName, "Safety");
        selectTab(2);
        selected = entriesOf(rulesPage(), kGoalSelected, false);
        ClickItem(rulesPage(), kGoalNext);
    });
    EXPECT_EQ(selected, "");
    const auto safety = objectsNamed("Safety", 0);
    ASSERT_EQ(safety.size(), 1u);
    // The new policy has to receive the freed key 20, otherwise the empty list above would prove
    // nothing about links left behind.
    EXPECT_EQ(bytes::load_i32(safety[0].data(), 0), 20);
    // Link 6 of the other policy is still the one record here, so saving from the rules page added
    // none.
    EXPECT_EQ(records(79).size(), 1u);
}

TEST_F(GoalSheetTest, OpenedWithAKey_ShowsThatRecord) {
    addObject(30, "Growth", 4, 1);
    std::string name;
    // Neither an index nor CB_ERR, which is -1, so an importance that was never read can be told
    // from a combo without a selection.
    LRESULT importance = -2;
    run(4, [&](HWND) {
        // Nothing is selected in the list first: the name must be there because of the key 30
        // given to run().
        name = ItemTextOf(general(), kGoalName);
        importance = SendDlgItemMessageA(general(), kGoalChoice, CB_GETCURSEL, 0, 0);
    }, 30);
    EXPECT_EQ(name, "Growth");
    EXPECT_EQ(importance, 1);  // "Medium"
}

TEST_F(GoalSheetTest, BusinessRulesPage_ShowsThePolicysRulesAndStoresTheirRemoval) {
    addObject(20, "Quality", 0);
    addObject(21, "Check twice", 1);
    addRuleLink(5, 20, 21);
    std::string selected, available;
    run(0, [&](HWND) {
        SelectListEntry(general(), "Quality");
        selectTab(2);
        selected = entriesOf(rulesPage(), kGoalSelected, false);
        pick(rulesPage(), kGoalSelected, "Check twice");
        ClickItem(rulesPage(), kGoalMoveOut);
        // "Check twice" is the only rule in the repository, so once moved back it is the whole
        // content of the available list.
        available = entriesOf(rulesPage(), kGoalAvailable, false);
        ClickItem(rulesPage(), kGoalNext);
    });
    // Names are listed as the repository holds them, padded to their field.
    EXPECT_EQ(selected.substr(0, selected.find_last_not_of(' ') + 1), "Check twice");
    // If the list were empty, find_last_not_of would return npos and adding 1 would wrap to 0,
    // giving an empty text that fails the comparison without an exception.
    EXPECT_EQ(available.substr(0, available.find_last_not_of(' ') + 1), "Check twice");
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_TRUE(records(79).empty());  // the only rule link of the policy was moved back
}

}  // namespace
