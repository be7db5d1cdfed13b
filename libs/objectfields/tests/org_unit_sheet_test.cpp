// The organisation unit sheet (code 21) as a user meets it, and through it the property sheet
// template: tabs by editing mode, the tab lock, validation on leaving a page, shortcuts, Escape,
// Tab cycling inside a page; the unit checks, deletes, colours, goal links and notes.
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/base/org_values.h"
#include "app/documents/long_texts.h"
#include "app/store/record_walks.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl_bars.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"
#include "shared/records/org_data_records.h"
#include "shared/records/org_model_records.h"
#include "shared/records/org_structure_records.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kTab = 109, kList = 401, kName = 450, kColourButton = 1320, kLineStaff = 97, kHead = 470,
              kCalendar = 1010, kNext = 402, kDelete = 404, kCancel = 2, kNoteEdit = 450, kAvailable = 401,
              kSelected = 410, kAddGoal = 555;
constexpr COLORREF kWhite = 0xFFFFFF;

// A hook on the host window: sees every host message first; answering true keeps it from the host.
using HostHook = std::function<bool(UINT message, uint8_t* block)>;
struct HostHookState {
    WNDPROC previous = nullptr;
    HostHook hook;
};
HostHookState& HookState() {
    static HostHookState state;
    return state;
}
LRESULT HookedHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& s = HookState();
    if (s.hook && lParam != 0 && message >= 2000 && message < 3000 && s.hook(message, reinterpret_cast<uint8_t*>(lParam)))
        return 0;
    return CallWindowProcA(s.previous, window, message, wParam, lParam);
}

class OrgUnitSheetTest : public FieldsFixture {
protected:
    void TearDown() override {
        OrgValues().editingMode = 0;
        if (HookState().previous) {
            SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HookState().previous));
            HookState() = HostHookState{};
        }
        FieldsFixture::TearDown();
    }

    void hookHost(HostHook hook) {
        HookState().hook = std::move(hook);
        HookState().previous =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HookedHostProc)));
    }

    // Runs the sheet with the driver; a sheet the driver left open is cancelled.
    void run(const std::function<void(HWND)>& drive, int32_t openingMode = 0) {
        presenter_->onDialog("ORGUSAMPLE", [&](HWND sheet) {
            sheet_ = sheet;
            drive(sheet);
            if (IsWindow(general()) || IsWindow(notesPage())) ClickItem(sheet, kCancel);
            if (IsWindow(sheet)) EndDialog(sheet, 1);
        });
        callFields(21, openingMode);
    }

    // The page of the open sheet that holds the control.
    HWND pageWith(int control) const {
        for (HWND w = GetWindow(sheet_, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
            if (GetDlgItem(w, control)) return w;
        }
        return 0;
    }
    HWND general() const { return pageWith(kColourButton); }
    HWND goalsPage() const { return pageWith(kAddGoal); }
    HWND notesPage() const { return pageWith(9002); }
    HWND tab() const { return GetDlgItem(sheet_, kTab); }
    int currentTab() const { return static_cast<int>(SendMessageA(tab(), TCM_GETCURSEL, 0, 0)); }
    // A click on a tab: the control notifies the sheet before and after the selection moves.
    void selectTab(int index) { SendMessageA(tab(), TCM_SETCURFOCUS, static_cast<WPARAM>(index), 0); }
    std::vector<std::string> tabTexts() const {
        std::vector<std::string> out;
        const int n = static_cast<int>(SendMessageA(tab(), TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[40] = {};
            TCITEMA item;
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            SendMessageA(tab(), TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            out.push_back(text);
        }
        return out;
    }
    // A keystroke in the name edit opens the tabs (the page reports a change).
    void touch() { TypeInto(general(), kName, ItemTextOf(general(), kName)); }

    void addUnit(int32_t key, const std::string& name, int32_t head = 0, COLORREF colour = kWhite, int32_t note = 0) {
        namespace u = records::org_unit_table;
        records::RecordBuffer r(u::size);
        r.set(u::key, key);
        r.set(u::name, name);
        r.set(u::parent_unit, head);
        r.set(u::colour, static_cast<int32_t>(colour));
        r.set(u::long_text, note);
        addRecord(2, r);
    }
    void addGoal(int32_t key, const std::string& name) {
        namespace p = records::procedure_table;
        records::RecordBuffer r(p::size);
        r.set(p::key, key);
        r.set(p::name, name);
        r.set(p::kind, uint8_t{4});
        addRecord(78, r);
    }
    void addLink(int32_t key, int32_t goal, int32_t linked, uint8_t kind = 0) {
        records::RecordBuffer r(records::goal_link_table::size);
        r.set(records::goal_link_table::key, key);
        r.set(records::goal_link_table::procedure, goal);
        r.set(records::goal_link_table::linked, linked);
        r.set(records::goal_link_table::selector, kind);
        addRecord(84, r);
    }

    std::vector<std::vector<uint8_t>> records(int32_t table) {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(table, 0);
        std::vector<std::vector<uint8_t>> out;
        CopyRecordsInIndexOrder(table, 0, out);
        host.RequestReleaseRepoTable(code, table, 0);
        return out;
    }
    std::optional<std::vector<uint8_t>> unitNamed(const std::string& name) {
        for (auto& r : records(2))
            if (bytes::load_trimmed(r.data(), 4, 36) == name) return r;
        return std::nullopt;
    }
    // The goals linked to a unit (link kind 0), in key order.
    std::vector<int32_t> goalsOf(int32_t unit) {
        std::vector<int32_t> out;
        for (auto& r : records(84))
            if (bytes::load_i32(r.data(), 8) == unit && r[16] == 0) out.push_back(bytes::load_i32(r.data(), 4));
        return out;
    }
    static std::string noteText(int32_t key) {
        int32_t length = 0;
        HGLOBAL text = ReadLongText(key, &length, 0);
        if (!text) return "";
        std::string out = static_cast<const char*>(GlobalLock(text));
        GlobalUnlock(text);
        GlobalFree(text);
        return out;
    }
    static int32_t storeNote(const std::string& text) {
        HGLOBAL block = NewTextBlock(text);
        const int32_t key = StoreNewLongText(&block, static_cast<int32_t>(text.size()), 0);
        GlobalFree(block);
        return key;
    }

    HWND sheet_ = 0;
};

TEST_F(OrgUnitSheetTest, Open_TabsAndControlsByEditingMode) {
    struct Case {
        int32_t mode;
        std::vector<std::string> tabs;
        bool calendarShown;
    };
    const Case cases[] = {
        {0, {"General", "Goals", "Notes"}, true},
        {1, {"General", "Notes"}, false},
        {6, {"General", "Notes"}, false},
        {3, {"General", "Goals", "Notes"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        OrgValues().editingMode = c.mode;
        std::vector<std::string> tabs;
        std::string caption;
        bool calendar = false, lineStaff = false;
        run([&](HWND sheet) {
            tabs = tabTexts();
            char text[80] = {};
            GetWindowTextA(sheet, text, sizeof text);
            caption = text;
            calendar = IsItemVisible(general(), kCalendar);
            lineStaff = IsItemVisible(general(), kLineStaff);
        });
        EXPECT_EQ(tabs, c.tabs);
        EXPECT_EQ(caption, "Repository : Organization Units");
        EXPECT_EQ(calendar, c.calendarShown);
        EXPECT_EQ(lineStaff, c.calendarShown);
    }
}

TEST_F(OrgUnitSheetTest, OpeningMode_HidesTheGoToButtons) {
    struct Case {
        int32_t mode;
        bool employees, locations, tree;
    };
    const Case cases[] = {{0, true, true, true}, {1, false, false, false}, {2, true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::vector<bool> shown;
        run([&](HWND) {
            for (int id : {821, 521, 827}) shown.push_back(IsItemVisible(general(), id));
        }, c.mode);
        EXPECT_EQ(shown, (std::vector<bool>{c.employees, c.locations, c.tree}));
    }
}

TEST_F(OrgUnitSheetTest, TabLock_SnapsBackUntilTheGeneralPageChanges) {
    int afterOpen = -1, afterChange = -1;
    size_t boxesAfterOpen = 99;
    run([&](HWND) {
        selectTab(2);
        afterOpen = currentTab();
        boxesAfterOpen = presenter_->boxes().size();
        TypeInto(general(), kName, "Sales");
        selectTab(2);
        afterChange = currentTab();
    });
    EXPECT_EQ(afterOpen, 0);
    EXPECT_EQ(boxesAfterOpen, 0u);
    EXPECT_EQ(afterChange, 2);
}

TEST_F(OrgUnitSheetTest, LeavingTheGeneralPage_IsRefusedWhileItsCheckFails) {
    struct Case {
        std::string name;
        int expectedTab;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"", 0, {catalogueText(2)}},
        {std::string(36, 'x'), 0, {catalogueText(3)}},
        {"Head Office", 0, {catalogueText(4)}},
        {"Sales", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        int tabAfter = -1;
        bool generalShown = false;
        run([&](HWND) {
            TypeInto(general(), kName, c.name);
            selectTab(1);
            tabAfter = currentTab();
            generalShown = IsWindowVisible(general()) != FALSE;
        });
        EXPECT_EQ(tabAfter, c.expectedTab);
        EXPECT_EQ(generalShown, c.expectedTab == 0);
        EXPECT_EQ(boxTexts(), c.boxes);
    }
}

TEST_F(OrgUnitSheetTest, Shortcuts_ApplyOnlyInTheirMode_FocusGoesToThePage) {
    struct Case {
        int shortcut;
        bool added;
    };
    const Case cases[] = {{83, true}, {86, false}};
    int32_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortcut);
        const std::string name = "Unit " + std::to_string(++n);
        HWND focus = 0, firstControl = 0;
        run([&](HWND sheet) {
            TypeInto(general(), kName, name);
            firstControl = GetDlgItem(general(), kList);
            ClickItem(sheet, c.shortcut);
            focus = GetFocus();
        });
        EXPECT_EQ(unitNamed(name).has_value(), c.added);
        EXPECT_EQ(focus, firstControl);
    }
    // In Update mode the add shortcut does nothing but the focus move.
    addUnit(7, "Stores");
    HWND focus = 0, firstControl = 0;
    run([&](HWND sheet) {
        SelectListEntry(general(), "Stores");
        TypeInto(general(), kName, "Renamed");
        firstControl = GetDlgItem(general(), kList);
        ClickItem(sheet, 83);
        focus = GetFocus();
    });
    EXPECT_FALSE(unitNamed("Renamed").has_value());
    EXPECT_EQ(focus, firstControl);
}

TEST_F(OrgUnitSheetTest, Escape_ClosesWithoutSaving) {
    bool closed = false;
    run([&](HWND sheet) {
        TypeInto(general(), kName, "Unsaved");
        HWND edit = GetDlgItem(general(), kName);
        SetFocus(edit);
        PostMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0);
        MSG m;
        while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessageA(sheet, &m)) {
                TranslateMessage(&m);
                DispatchMessageA(&m);
            }
        }
        closed = !IsWindow(general());
    });
    EXPECT_TRUE(closed);
    EXPECT_FALSE(unitNamed("Unsaved").has_value());
}

// Tab from a page's last control reaches the tab control next, which hands the focus back into the
// page: to the first control, or with Shift to the last one.
TEST_F(OrgUnitSheetTest, TabAndShiftTab_WrapInsideThePage) {
    HWND first = 0, last = 0, afterTab = 0, afterShiftTab = 0;
    run([&](HWND sheet) {
        HWND page = general();
        first = GetDlgItem(page, kList);
        last = GetDlgItem(page, 827);  // Org. Tree: the last control enabled in Add mode
        for (int id : {407, 2, 1, 402, 404}) {
            if (IsWindowEnabled(GetDlgItem(page, id)) && IsWindowVisible(GetDlgItem(page, id))) last = GetDlgItem(page, id);
        }
        SetFocus(last);
        SetFocus(tab());
        afterTab = GetFocus();
        MSG m;
        PostMessageA(first, WM_KEYDOWN, VK_SHIFT, 0);
        while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
        SetFocus(first);
        SetFocus(tab());
        afterShiftTab = GetFocus();
        PostMessageA(first, WM_KEYUP, VK_SHIFT, 0);
        while (PeekMessageA(&m, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
        (void)sheet;
    });
    EXPECT_EQ(afterTab, first);
    EXPECT_EQ(afterShiftTab, last);
}

TEST_F(OrgUnitSheetTest, StartCheck_ThirdLockRefused_GivesBackTheFirstTwo) {
    std::vector<std::pair<int32_t, int32_t>> locked, released;
    int lockCalls = 0;
    hookHost([&](UINT message, uint8_t* block) {
        if (message == 2061) {
            if (++lockCalls == 3) {
                bytes::store_i32(block, 8, -1);
                return true;
            }
            locked.emplace_back(bytes::load_i32(block, 0), bytes::load_i32(block, 4));
        } else if (message == 2062) {
            released.emplace_back(bytes::load_i32(block, 0), bytes::load_i32(block, 4));
        }
        return false;
    });
    callFields(21, 0);
    EXPECT_EQ(locked, (std::vector<std::pair<int32_t, int32_t>>{{2, 0}, {2, 1}}));
    EXPECT_EQ(released, (std::vector<std::pair<int32_t, int32_t>>{{2, 1}, {2, 0}}));
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(0, 1)}));
}

TEST_F(OrgUnitSheetTest, UnitChecks_HeadAndReferences) {
    namespace emp = records::employee_table;
    namespace task = records::task_table;
    addUnit(2, "Branch", small_org::head_office);
    addUnit(3, "Sales");
    addUnit(4, "Ops");
    records::RecordBuffer clerk(emp::size), job(task::size);
    clerk.set(emp::key, 5);
    clerk.set(emp::name, "clerk");
    clerk.set(emp::unit, 3);
    addRecord(26, clerk);
    job.set(task::key, 6);
    job.set(task::name, "Pack");
    job.set(task::unit, 4);
    addRecord(10, job);
    struct Case {
        std::string unit;
        int command;
        int32_t message;
    };
    const Case cases[] = {
        {"Head Office", kNext, 306},  // its head would be Branch, which lies below it
        {"Head Office", kDelete, 191},
        {"Sales", kDelete, 170},
        {"Ops", kDelete, 192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit + " " + std::to_string(c.command));
        presenter_->clear();
        run([&](HWND) {
            SelectListEntry(general(), c.unit);
            if (c.command == kNext) {
                SendDlgItemMessageA(general(), kHead, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>("Branch"));
                touch();
            }
            ClickItem(general(), c.command);
        });
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
        EXPECT_TRUE(unitNamed(c.unit).has_value());
    }
    EXPECT_EQ(bytes::load_i32(unitNamed("Head Office")->data(), 40), 0);
}

TEST_F(OrgUnitSheetTest, Colour_DuplicateAsks169_CancelKeepsThePreviousColour) {
    constexpr COLORREF red = 0x0000FF, blue = 0xFF0000;
    struct Case {
        COLORREF otherColour, previous, chosen;
        int answer;
        COLORREF stored;
        bool asked;
    };
    const Case cases[] = {
        {red, blue, red, IDOK, red, true},
        {red, blue, red, IDCANCEL, blue, true},
        {kWhite, blue, kWhite, IDOK, kWhite, false},
        {red, kWhite, 0x00FF00, IDOK, 0x00FF00, false},
    };
    int32_t key = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(key);
        const std::string name = "Unit " + std::to_string(key);
        addUnit(key, "Other " + std::to_string(key), 0, c.otherColour);
        addUnit(key + 1, name, 0, c.previous);
        presenter_->clear();
        presenter_->answerColor(c.chosen);
        presenter_->answer(c.answer);
        run([&](HWND) {
            SelectListEntry(general(), name);
            ClickItem(general(), kColourButton);
            touch();
            ClickItem(general(), kNext);
        });
        const std::vector<std::string> expected =
            c.asked ? std::vector<std::string>{catalogueText(169)} : std::vector<std::string>{};
        EXPECT_EQ(boxTexts(), expected);
        ASSERT_TRUE(unitNamed(name).has_value());
        EXPECT_EQ(bytes::load_u32(unitNamed(name)->data(), 57), c.stored);
        key += 2;
    }
}

// The colour sample shows the colour of the unit on the page: after a unit is added or the page
// cleared it is empty again, and so is its sample. What the page shows is what it last painted
// there (host request 2033, the colour at byte 8); a page that paints nothing anew keeps it.
TEST_F(OrgUnitSheetTest, ColourSample_ShowsThePagesUnit_WhiteAgainAfterAddAndClear) {
    constexpr COLORREF green = 0x80FF80, blue = 0xFF0000;
    addUnit(10, "Accounts", 0, blue);
    COLORREF shown = 0x123456;
    hookHost([&](UINT message, uint8_t* block) {
        if (message == 2033) shown = bytes::load_u32(block, 8);
        return false;
    });
    auto sample = [&] {
        UpdateWindow(general());
        return shown;
    };
    std::vector<std::pair<std::string, COLORREF>> seen;
    presenter_->answerColor(green);
    run([&](HWND) {
        seen.emplace_back("new page", sample());
        TypeInto(general(), kName, "Mail room");
        ClickItem(general(), kColourButton);
        seen.emplace_back("colour chosen", sample());
        ClickItem(general(), kNext);
        seen.emplace_back("after Add", sample());
        SelectListEntry(general(), "Accounts");
        seen.emplace_back("a unit chosen", sample());
        ClickItem(sheet_, 1);  // Clear
        seen.emplace_back("after Clear", sample());
    });
    const std::vector<std::pair<std::string, COLORREF>> expected = {
        {"new page", kWhite}, {"colour chosen", green}, {"after Add", kWhite}, {"a unit chosen", blue}, {"after Clear", kWhite}};
    EXPECT_EQ(seen, expected);
    ASSERT_TRUE(unitNamed("Mail room").has_value());
    EXPECT_EQ(bytes::load_u32(unitNamed("Mail room")->data(), 57), green);
}

TEST_F(OrgUnitSheetTest, NewUnit_GetsTheDefaultCalendarAndNoHead) {
    run([&](HWND) {
        TypeInto(general(), kName, "Sales");
        ClickItem(general(), kNext);
    });
    ASSERT_TRUE(unitNamed("Sales").has_value());
    const std::vector<uint8_t> r = *unitNamed("Sales");
    EXPECT_EQ(bytes::load_i32(r.data(), 52), 1);  // a new organisation's default calendar
    EXPECT_EQ(bytes::load_i32(r.data(), 40), 0);
    EXPECT_EQ(bytes::load_u32(r.data(), 57), kWhite);
    EXPECT_EQ(r[56], 0);
}

TEST_F(OrgUnitSheetTest, Delete_RereadFailing_ShowsTheStatusAndDeletesNothing) {
    addUnit(2, "Branch");
    addLink(1, 30, 2);
    hookHost([&](UINT message, uint8_t*) {
        if (message == 2059) {
            // The unit goes while the user is asked, so the delete finds it no more.
            HostServiceClient host;
            host.setHostWindow(host_);
            std::vector<uint8_t> stored = *unitNamed("Branch");
            EXPECT_EQ(host.RequestWriteRepoRecord(3, 2, stored.data()), 0);
        }
        return false;
    });
    presenter_->answer(IDOK);
    run([&](HWND) {
        SelectListEntry(general(), "Branch");
        ClickItem(general(), kDelete);
    });
    ASSERT_EQ(boxTexts().size(), 2u);
    EXPECT_EQ(boxTexts()[1], catalogueText(0, 23));
    EXPECT_EQ(goalsOf(2), (std::vector<int32_t>{30}));
}

TEST_F(OrgUnitSheetTest, Delete_TakesTheUnitsGoalLinksAndNote) {
    const int32_t note = storeNote("<Notes><Note-1>old</Note-1></Notes>");
    addUnit(2, "Branch", 0, kWhite, note);
    addGoal(30, "Growth");
    addLink(1, 30, 2);
    addLink(2, 30, 2, 5);  // a process's link with the same key value stays
    presenter_->answer(IDOK);
    run([&](HWND) {
        SelectListEntry(general(), "Branch");
        ClickItem(general(), kDelete);
    });
    EXPECT_FALSE(unitNamed("Branch").has_value());
    EXPECT_TRUE(goalsOf(2).empty());
    EXPECT_EQ(records(84).size(), 1u);
    EXPECT_EQ(noteText(note), "");
}

TEST_F(OrgUnitSheetTest, Goals_KeptWithoutAVisit_NotCarriedToTheNextUnit) {
    addUnit(2, "Branch");
    addGoal(30, "Growth");
    addGoal(31, "Margin");
    addLink(1, 30, small_org::head_office);
    addLink(2, 31, small_org::head_office);
    addLink(3, 31, small_org::head_office, 5);  // a process link with the unit's key value
    run([&](HWND) {
        SelectListEntry(general(), "Head Office");
        touch();
        ClickItem(general(), kNext);
        SelectListEntry(general(), "Branch");
        touch();
        ClickItem(general(), kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    std::vector<int32_t> kept = goalsOf(small_org::head_office);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<int32_t>{30, 31}));
    EXPECT_TRUE(goalsOf(2).empty());
    EXPECT_EQ(records(84).size(), 3u);
}

TEST_F(OrgUnitSheetTest, Goals_ChosenOnTheGoalsPageAreSaved) {
    addGoal(30, "Growth");
    addGoal(31, "Margin");
    run([&](HWND) {
        SelectListEntry(general(), "Head Office");
        touch();
        selectTab(1);
        SendDlgItemMessageA(goalsPage(), kAvailable, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>("Margin"));
        ClickItem(goalsPage(), kAddGoal);
        ClickItem(goalsPage(), kNext);
    });
    EXPECT_EQ(goalsOf(small_org::head_office), (std::vector<int32_t>{31}));
}

TEST_F(OrgUnitSheetTest, Goals_ManyLinksLoadAndSave) {
    for (int32_t g = 0; g < 250; ++g) {
        addGoal(100 + g, "Goal " + std::to_string(g));
        addLink(1 + g, 100 + g, small_org::head_office);
    }
    run([&](HWND) {
        SelectListEntry(general(), "Head Office");
        touch();
        ClickItem(general(), kNext);
    });
    EXPECT_EQ(goalsOf(small_org::head_office).size(), 250u);
}

TEST_F(OrgUnitSheetTest, Goals_WriteFailingPartWay_PutsTheOldLinksBack) {
    addGoal(30, "Growth");
    addGoal(31, "Margin");
    addGoal(32, "Reach");
    addLink(1, 30, small_org::head_office);
    addLink(2, 31, small_org::head_office);
    int adds = 0;
    hookHost([&](UINT message, uint8_t* block) {
        if (message == 2077 && bytes::load_i32(block, 0) == 1 && bytes::load_i32(block, 4) == 84 && ++adds == 2) {
            bytes::store_i32(block, 8, 13);
            return true;
        }
        return false;
    });
    run([&](HWND) {
        SelectListEntry(general(), "Head Office");
        touch();
        selectTab(1);
        SendDlgItemMessageA(goalsPage(), kAvailable, LB_SELECTSTRING, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>("Reach"));
        ClickItem(goalsPage(), kAddGoal);
        ClickItem(goalsPage(), kNext);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(0, 13)}));
    std::vector<int32_t> goals = goalsOf(small_org::head_office);
    std::sort(goals.begin(), goals.end());
    EXPECT_EQ(goals, (std::vector<int32_t>{30, 31}));
}

TEST_F(OrgUnitSheetTest, Notes_PlainPageKeepsOnlyTheGeneralSection) {
    const int32_t note = storeNote("<Notes><Note-1>general</Note-1><Note0>first</Note0></Notes>");
    addUnit(2, "Branch", 0, kWhite, note);
    std::string shown, name;
    run([&](HWND) {
        SelectListEntry(general(), "Branch");
        touch();
        selectTab(2);
        shown = ItemTextOf(notesPage(), kNoteEdit);
        name = ItemTextOf(notesPage(), 1005);
        ClickItem(notesPage(), kNext);
    });
    EXPECT_EQ(shown, "general");
    EXPECT_EQ(name, "Branch");
    const int32_t stored = bytes::load_i32(unitNamed("Branch")->data(), 66);
    EXPECT_EQ(noteText(stored), "<Notes><Note-1>general</Note-1></Notes>");
}

TEST_F(OrgUnitSheetTest, Notes_TypedAndSaved_OrDroppedOnClose) {
    struct Case {
        int closing;
        std::string stored;
    };
    const Case cases[] = {{kNext, "<Notes><Note-1>New note</Note-1></Notes>"}, {kCancel, ""}};
    int32_t key = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closing);
        const std::string name = "Unit " + std::to_string(key);
        addUnit(key++, name);
        std::string before;
        run([&](HWND) {
            SelectListEntry(general(), name);
            touch();
            selectTab(2);
            TypeInto(notesPage(), kNoteEdit, "  New note  ");
            ClickItem(notesPage(), c.closing);
        });
        EXPECT_EQ(noteText(bytes::load_i32(unitNamed(name)->data(), 66)), c.stored);
    }
}

TEST_F(OrgUnitSheetTest, Notes_AUnitWithoutANote_ShowsNoOtherUnitsNote) {
    addUnit(2, "Branch", 0, kWhite, storeNote("<Notes><Note-1>branch note</Note-1></Notes>"));
    addUnit(3, "Sales");
    std::string first, second;
    run([&](HWND) {
        SelectListEntry(general(), "Branch");
        touch();
        selectTab(2);
        first = ItemTextOf(notesPage(), kNoteEdit);
        selectTab(0);
        SelectListEntry(general(), "Sales");
        touch();
        selectTab(2);
        second = ItemTextOf(notesPage(), kNoteEdit);
    });
    EXPECT_EQ(first, "branch note");
    EXPECT_EQ(second, "");
}

TEST_F(OrgUnitSheetTest, EmployeesButton_OpensTheEmployeeSheet) {
    presenter_->clear();
    presenter_->onDialog("EMPLSAMPLE", [](HWND sheet) { EndDialog(sheet, 1); });
    run([&](HWND) { ClickItem(general(), 821); });
    EXPECT_TRUE(boxTexts().empty());
    const auto& shown = presenter_->dialogsShown();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "EMPLSAMPLE"), shown.end());
}

// Locations opened from the sheet hide their way to the tree.
TEST_F(OrgUnitSheetTest, LocationsButton_OpensTheLocationsWithoutTheirTree) {
    bool treeEnabled = true;
    presenter_->onDialog("LOCATION", [&](HWND dialog) {
        treeEnabled = IsItemEnabled(dialog, 523);
        ClickItem(dialog, 2);
    });
    run([&](HWND) { ClickItem(general(), 521); });
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_FALSE(treeEnabled);
    const auto& shown = presenter_->dialogsShown();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "LOCATION"), shown.end());
}

}  // namespace
