// Property sheets without a display: the rounds of notifications for tab changes, OK, Apply and
// Cancel and what a refusing page changes, lazily created pages, the Apply button, the sheet
// messages, page handles, modeless sheets and bad input.
#include "bars_test_support.h"
#include "platform/testing/platform_test.h"
#include "platform/win32/prsht.h"

#include <map>
#include <string>
#include <vector>

namespace {

// Opens a three-page property sheet under test control and compares the notifications its pages
// receive, its windows and its return value with expected ones. A modal sheet blocks its caller,
// so a test hands the presenter a callback keyed by the caption "Task", and the callback acts on
// the sheet while PropertySheetA is still running. The page procedure is a plain function without
// access to the fixture, so it records events and looks up its replies through a static pointer
// that the fixture sets before a test and clears after it. Header and pages are fixture members,
// so a change made to them within a test carries over to the next sheet it opens.
const DialogItem kGeneralItems[] = {{101, "Static", "&Name:"}, {102, "Edit", ""}};
const DialogItem kNotesItems[] = {{201, "Edit", "", ES_MULTILINE, -1, -1, 200, 80}};

// Every page logs what it gets as "<page> <event>" and answers from the test's table.
struct PageLog {
    std::vector<std::string> events;
    // A pair without an entry makes the page return FALSE, which leaves the notification
    // unhandled.
    std::map<std::pair<int, UINT>, LONG_PTR> answers;  // (page, code) -> DWLP_MSGRESULT
    // Filled on WM_INITDIALOG, so its size tells how many pages have been made. Reading a missing
    // index with [] would add a null entry and spoil that count.
    std::map<int, HWND> windows;
    std::vector<LPARAM> initData;
    static inline PageLog* current = nullptr;
};

// An unlisted code becomes "other" rather than being dropped, so an unexpected notification still
// breaks the exact event comparisons.
const char* eventName(UINT code) {
    switch (code) {
    case PSN_SETACTIVE: return "setactive";
    case PSN_KILLACTIVE: return "killactive";
    case PSN_APPLY: return "apply";
    case PSN_RESET: return "reset";
    case PSN_QUERYCANCEL: return "querycancel";
    case PSN_HELP: return "help";
    default: return "other";
    }
}

// Logs page creation, notifications and sibling queries in arrival order. Replies travel in
// DWLP_MSGRESULT, because the return value of a dialog procedure only says whether the message was
// handled.
INT_PTR CALLBACK pageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    PageLog* log = PageLog::current;
    if (!log) return FALSE;
    if (message == WM_INITDIALOG) {
        auto* psp = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
        // The pages carry 500, 501 and 502, so the remainder is the page index: 502 % 100 = 2.
        int index = static_cast<int>(psp->lParam % 100);
        // Only WM_INITDIALOG brings the page structure, so the index is stored in the window for
        // the later messages.
        SetWindowLongPtrA(page, DWLP_USER, index);
        log->windows[index] = page;
        log->initData.push_back(psp->lParam);
        log->events.push_back(std::to_string(index) + " init");
        return TRUE;
    }
    int index = static_cast<int>(GetWindowLongPtrA(page, DWLP_USER));
    if (message == WM_NOTIFY) {
        auto* n = reinterpret_cast<const PSHNOTIFY*>(lParam);
        std::string event = std::to_string(index) + " " + eventName(n->hdr.code);
        // PSN_APPLY carries a non-zero lParam when OK caused it and zero when Apply did, which the
        // log keeps apart as "0 apply ok" and "0 apply now".
        if (n->hdr.code == PSN_APPLY) event += n->lParam ? " ok" : " now";
        log->events.push_back(event);
        EXPECT_EQ(n->hdr.hwndFrom, GetParent(page)) << "the sheet sends its notifications";
        auto it = log->answers.find({index, n->hdr.code});
        if (it == log->answers.end()) return FALSE;
        // The reply must be stored before returning TRUE; with FALSE the stored value would not
        // count as the page's answer.
        SetWindowLongPtrA(page, DWLP_MSGRESULT, it->second);
        return TRUE;
    }
    if (message == PSM_QUERYSIBLINGS) {
        log->events.push_back(std::to_string(index) + " siblings");
        // Page 1 alone gives a non-zero answer, so a query has to go past page 0 to reach the 42.
        SetWindowLongPtrA(page, DWLP_MSGRESULT, index == 1 ? 42 : 0);
        return TRUE;
    }
    return FALSE;
}

// Builds the same three pages for each test: two from registered templates and one from a template
// in memory. Tests adjust the header or pages before opening a sheet.
class PropertySheets : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        PageLog::current = &log_;
        DialogTemplate general;
        general.caption = "General";
        general.items = kGeneralItems;
        general.count = 2;
        RegisterDialogTemplate(0, "SHEETGENERAL", general);
        DialogTemplate notes;
        notes.caption = "Notes";
        notes.items = kNotesItems;
        notes.count = 1;
        RegisterDialogTemplate(0, "SHEETNOTES", notes);
        for (int i = 0; i < 3; ++i) {
            pages_[i].pszTemplate = i == 1 ? "SHEETNOTES" : "SHEETGENERAL";
            pages_[i].pfnDlgProc = pageProc;
            pages_[i].lParam = 500 + i;
        }
        // PSP_USETITLE makes pszTitle replace the template's caption, so "Ignored" must not appear
        // on the tab; the page creation test expects "Third" there.
        third_.caption = "Ignored";
        third_.items = kGeneralItems;
        third_.count = 2;
        pages_[2].dwFlags = PSP_USETITLE | PSP_DLGINDIRECT;
        // With PSP_DLGINDIRECT the page is built from this structure instead of a template name,
        // so third_ has to outlive the sheet.
        pages_[2].pResource = &third_;
        pages_[2].pszTitle = "Third";
        // This flag makes the sheet read the page array in ppsp; without it the header supplies
        // page handles through phpage.
        header_.dwFlags = PSH_PROPSHEETPAGE;
        header_.pszCaption = "Task";
        header_.nPages = 3;
        header_.ppsp = pages_;
    }
    // The pointer is cleared before the base class tears down, so a page message arriving after
    // this point finds no log and is left unhandled.
    void TearDown() override {
        PageLog::current = nullptr;
        PlatformTest::TearDown();
    }

    // Runs the sheet modally; `drive` acts on it once it is up.
    INT_PTR run(std::function<void(HWND)> drive) {
        // Returns what PropertySheetA returns once the sheet has ended. If `drive` leaves the
        // sheet open, Cancel is pressed for it, since the modal call would otherwise not come
        // back. A sheet that has ended but still has a window reports no current page, so it is
        // not cancelled a second time.
        presenter_->onDialog("Task", [&](HWND sheet) {
            sheet_ = sheet;
            drive(sheet);
            if (IsWindow(sheet) && PropSheet_GetCurrentPageHwnd(sheet)) PropSheet_PressButton(sheet, PSBTN_CANCEL);
        });
        return PropertySheetA(&header_);
    }
    static HWND tabOf(HWND sheet) { return PropSheet_GetTabControl(sheet); }
    // Clicks the middle of the tab with mouse messages, because TCM_SETCURSEL would change the
    // selection without the notification that a user's click causes. A tab from x = 10 to x = 50
    // is hit at 30.
    static void clickTab(HWND sheet, int index) {
        HWND tab = tabOf(sheet);
        RECT r;
        SendMessageA(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        LPARAM at = MAKELPARAM(static_cast<WORD>((r.left + r.right) / 2), static_cast<WORD>((r.top + r.bottom) / 2));
        SendMessageA(tab, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(tab, WM_LBUTTONUP, 0, at);
    }
    // Hands over the log and empties it, so the next call returns only what happened in between.
    // Tests also call it just to discard earlier events.
    std::vector<std::string> events() {
        std::vector<std::string> out = log_.events;
        log_.events.clear();
        return out;
    }

    PageLog log_;
    DialogTemplate third_;  // the third page comes from a template in memory
    PROPSHEETPAGEA pages_[3];
    PROPSHEETHEADERA header_;
    // Set by run and kept after the sheet has ended, so that a test can check that the window is
    // gone.
    HWND sheet_ = 0;
};

using Events = std::vector<std::string>;

// Each case opens a new sheet, plays its steps and compares the events up to the "--" marker, the
// return value and the page left showing.
TEST_F(PropertySheets, NotificationRoundsInWindowsOrder) {
    enum Step { Tab0, Tab1, Ok, Apply, Cancel };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::map<std::pair<int, UINT>, LONG_PTR> answers;
        Events expected;
        // Becomes 1 once a round of applying succeeds, so "apply then cancel" still gives 1. A
        // refused round does not count: when page 1 answers PSNRET_INVALID the result is 0,
        // although page 0 had accepted.
        INT_PTR result;
        int pageAfter;  // the current page once the steps ran, -1 when the sheet ended
    } cases[] = {
        {"ok", {Ok}, {}, {"0 init", "0 setactive", "0 killactive", "0 apply ok"}, 1, -1},
        {"cancel", {Cancel}, {}, {"0 init", "0 setactive", "0 querycancel", "0 reset"}, 0, -1},
        {"tab then ok",
         {Tab1, Ok},
         {},
         {"0 init", "0 setactive", "0 killactive", "1 init", "1 setactive", "1 killactive", "0 apply ok",
          "1 apply ok"},
         1,
         -1},
        {"apply then ok",
         {Apply, Ok},
         {},
         {"0 init", "0 setactive", "0 killactive", "0 apply now", "0 setactive", "0 killactive", "0 apply ok"},
         1,
         -1},
        {"apply then cancel",
         {Apply, Cancel},
         {},
         {"0 init", "0 setactive", "0 killactive", "0 apply now", "0 setactive", "0 querycancel", "0 reset"},
         1,
         -1},
        {"page refuses to be left",
         {Tab1},
         {{{0, PSN_KILLACTIVE}, TRUE}},
         {"0 init", "0 setactive", "0 killactive"},
         0,
         0},
        {"invalid shows the refusing page",
         {Tab1, Tab0, Ok},
         {{{1, PSN_APPLY}, PSNRET_INVALID}},
         {"0 init", "0 setactive", "0 killactive", "1 init", "1 setactive", "1 killactive", "0 setactive",
          "0 killactive", "0 apply ok", "1 apply ok", "1 setactive"},
         0,
         1},
        {"invalid without changing page",
         {Tab1, Tab0, Ok},
         {{{1, PSN_APPLY}, PSNRET_INVALID_NOCHANGEPAGE}},
         {"0 init", "0 setactive", "0 killactive", "1 init", "1 setactive", "1 killactive", "0 setactive",
          "0 killactive", "0 apply ok", "1 apply ok", "0 setactive"},
         0,
         0},
        {"cancel refused", {Cancel}, {{{0, PSN_QUERYCANCEL}, TRUE}}, {"0 init", "0 setactive", "0 querycancel"}, 0, 0},
        {"kill refused stops ok", {Ok}, {{{0, PSN_KILLACTIVE}, TRUE}}, {"0 init", "0 setactive", "0 killactive"}, 0, 0},
    };
    for (const Case& c : cases) {
        // Replaces the contents of log_ but not the object, so PageLog::current still points at
        // it.
        log_ = PageLog();
        log_.answers = c.answers;
        // Neither a page index nor the -1 of an ended sheet, so a case whose callback did not run
        // fails the comparison.
        int pageAfter = -2;
        INT_PTR result = run([&](HWND sheet) {
            for (Step step : c.steps) {
                switch (step) {
                case Tab0: clickTab(sheet, 0); break;
                case Tab1: clickTab(sheet, 1); break;
                case Ok: PropSheet_PressButton(sheet, PSBTN_OK); break;
                case Apply:
                    // Apply is disabled until a page reports a change, so page 0 is marked as
                    // changed before the button is pressed.
                    PropSheet_Changed(sheet, log_.windows[0]);
                    PropSheet_PressButton(sheet, PSBTN_APPLYNOW);
                    break;
                case Cancel: PropSheet_PressButton(sheet, PSBTN_CANCEL); break;
                }
            }
            // Null once the sheet has ended; no logged window matches it then, and pageAfter stays
            // -1.
            HWND current = PropSheet_GetCurrentPageHwnd(sheet);
            pageAfter = -1;
            for (auto& [index, window] : log_.windows)
                if (window == current) pageAfter = index;
            if (current) {
                // The selected tab must agree with the visible page even after a refusal: when
                // page 0 will not be left, a click on tab 1 has to end with tab 0 selected.
                EXPECT_EQ(SendMessageA(tabOf(sheet), TCM_GETCURSEL, 0, 0), pageAfter) << c.name;
                EXPECT_TRUE(IsWindowVisible(current)) << c.name;
            }
            // Without this the page that refuses PSN_QUERYCANCEL would also refuse the Cancel that
            // run presses at the end, and the modal sheet would stay open.
            log_.answers.clear();
            // Separates the events of the steps from those of run's closing Cancel, which the
            // expected lists leave out.
            log_.events.push_back("--");
        });
        Events seen = events();
        Events before(seen.begin(), std::find(seen.begin(), seen.end(), std::string("--")));
        EXPECT_EQ(before, c.expected) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(pageAfter, c.pageAfter) << c.name;
        EXPECT_FALSE(IsWindow(sheet_)) << c.name;
    }
    EXPECT_EQ(presenter_->dialogsShown().front(), "Task") << "the sheet is announced by its caption";
}

// Starting at page 2 shows that pages are made on demand and not in index order. Page 1 is not
// visited, so it has a tab title but no window.
TEST_F(PropertySheets, PagesAreMadeWhenFirstShownAndGetTheirStructure) {
    header_.nStartPage = 2;
    run([&](HWND sheet) {
        EXPECT_EQ(log_.windows.size(), 1u) << "only the start page exists";
        HWND third = PropSheet_GetCurrentPageHwnd(sheet);
        EXPECT_EQ(third, log_.windows[2]);
        EXPECT_EQ(GetParent(third), sheet);
        EXPECT_EQ(log_.initData, (std::vector<LPARAM>{502})) << "WM_INITDIALOG points at the page structure";
        HWND tab = tabOf(sheet);
        char text[32];
        TCITEMA item;
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        std::vector<std::string> titles;
        for (int i = 0; i < 3; ++i) {
            SendMessageA(tab, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            titles.push_back(text);
        }
        EXPECT_EQ(titles, (std::vector<std::string>{"General", "Notes", "Third"}));
        // The page covers the tab control's display area.
        RECT area, page;
        // Turns the tab's client area into its display area and then into screen coordinates, the
        // system GetWindowRect uses. The count of 2 maps both corners of the rectangle.
        GetClientRect(tab, &area);
        SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
        MapWindowPoints(tab, 0, reinterpret_cast<POINT*>(&area), 2);
        GetWindowRect(third, &page);
        EXPECT_TRUE(EqualRect(&area, &page));
        EXPECT_TRUE(PropSheet_SetCurSel(sheet, 0, 0));
        EXPECT_FALSE(IsWindowVisible(third)) << "one page visible at a time";
        EXPECT_TRUE(IsWindowVisible(log_.windows[0]));
        PropSheet_PressButton(sheet, PSBTN_OK);
    });
    Events all = events();
    EXPECT_EQ(std::count(all.begin(), all.end(), std::string("1 apply ok")), 0) << "a page never made gets no apply";
    // Page 2 was made and then left for page 0, yet it still takes part when OK applies the pages.
    EXPECT_EQ(std::count(all.begin(), all.end(), std::string("2 apply ok")), 1);
}

// Follows the Apply button through marking, unmarking and applying, then opens a second sheet
// whose flags remove Apply and add Help.
TEST_F(PropertySheets, ChangedPagesEnableApplyUntilApplied) {
    run([&](HWND sheet) {
        HWND apply = GetDlgItem(sheet, ID_APPLY_NOW);
        ASSERT_TRUE(apply);
        EXPECT_FALSE(IsWindowEnabled(apply));
        PropSheet_Changed(sheet, log_.windows[0]);
        EXPECT_TRUE(IsWindowEnabled(apply));
        PropSheet_UnChanged(sheet, log_.windows[0]);
        EXPECT_FALSE(IsWindowEnabled(apply));
        PropSheet_Changed(sheet, log_.windows[0]);
        EXPECT_TRUE(PropSheet_Apply(sheet));
        EXPECT_FALSE(IsWindowEnabled(apply)) << "applied changes are no longer pending";
        // No change is pending now and the button is disabled, but PropSheet_Apply still asks the
        // pages, so a refusal makes it return FALSE.
        log_.answers[{0, PSN_APPLY}] = PSNRET_INVALID;
        EXPECT_FALSE(PropSheet_Apply(sheet));
        log_.answers.clear();
        PropSheet_PressButton(sheet, PSBTN_CANCEL);
    });
    header_.dwFlags |= PSH_NOAPPLYNOW | PSH_HASHELP;
    run([&](HWND sheet) {
        EXPECT_FALSE(GetDlgItem(sheet, ID_APPLY_NOW));
        ASSERT_TRUE(GetDlgItem(sheet, IDHELP));
        // Drops the events of the first sheet and of this one's opening, leaving only what the
        // Help button causes.
        events();
        PropSheet_PressButton(sheet, PSBTN_HELP);
        EXPECT_EQ(events(), (Events{"0 help"}));
    });
}

// A pressed button reaches the sheet as the button's own command, so a window procedure put in
// front of the sheet's sees it and may keep it.
std::vector<WORD> g_sheetCommands;
WNDPROC g_sheetProcedure = nullptr;
bool g_keepNextOk = false;

// Records the command ids, swallows one OK when asked to and forwards the rest to the sheet's own
// procedure.
LRESULT CALLBACK SheetInFront(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        g_sheetCommands.push_back(LOWORD(wParam));
        if (LOWORD(wParam) == IDOK && g_keepNextOk) {
            // Works for a single press, so the second OK in the test reaches the sheet and ends
            // it.
            g_keepNextOk = false;
            return 0;
        }
    }
    return CallWindowProcA(g_sheetProcedure, hwnd, message, wParam, lParam);
}

TEST_F(PropertySheets, PressedButtons_ComeAsTheirCommands_WhichAProcedureInFrontMayKeep) {
    g_sheetCommands.clear();
    header_.dwFlags |= PSH_HASHELP;
    run([&](HWND sheet) {
        // The original procedure has to be saved before it is replaced, since SheetInFront
        // forwards to it from the next message on.
        g_sheetProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(sheet, GWLP_WNDPROC));
        SetWindowLongPtrA(sheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SheetInFront));
        PropSheet_Changed(sheet, log_.windows[0]);
        PropSheet_PressButton(sheet, PSBTN_APPLYNOW);
        PropSheet_PressButton(sheet, PSBTN_HELP);
        g_keepNextOk = true;
        PropSheet_PressButton(sheet, PSBTN_OK);
        EXPECT_TRUE(PropSheet_GetCurrentPageHwnd(sheet)) << "the procedure in front kept OK";
        PropSheet_PressButton(sheet, PSBTN_OK);
    });
    // IDOK appears twice because the kept press was recorded before it was swallowed.
    EXPECT_EQ(g_sheetCommands, (std::vector<WORD>{ID_APPLY_NOW, IDHELP, IDOK, IDOK}));
    EXPECT_FALSE(IsWindow(sheet_));
}

TEST_F(PropertySheets, SheetMessages) {
    run([&](HWND sheet) {
        // PSH_PROPTITLE adds "Properties" to the given text.
        PropSheet_SetTitle(sheet, PSH_PROPTITLE, "Invoice");
        char title[64];
        GetWindowTextA(sheet, title, sizeof title);
        EXPECT_STREQ(title, "Invoice Properties");
        // Visiting page 1 and going back leaves pages 0 and 1 made and page 2 unmade, which the
        // sibling query below depends on.
        PropSheet_SetCurSel(sheet, 0, 1);
        PropSheet_SetCurSel(sheet, 0, 0);
        events();
        EXPECT_EQ(PropSheet_QuerySiblings(sheet, 1, 2), 42) << "the first non-zero answer";
        EXPECT_EQ(events(), (Events{"0 siblings", "1 siblings"})) << "created pages only, in order";
        // Renames OK to "Close" and disables Cancel, for changes that can no longer be undone.
        PropSheet_CancelToClose(sheet);
        char ok[16];
        GetDlgItemTextA(sheet, IDOK, ok, sizeof ok);
        EXPECT_STREQ(ok, "Close");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, IDCANCEL)));
        PropSheet_PressButton(sheet, PSBTN_CANCEL);
        EXPECT_TRUE(PropSheet_GetCurrentPageHwnd(sheet)) << "a disabled Cancel does nothing";
        // Closing the window counts as Cancel, so it is ignored too while Cancel is disabled.
        SendMessageA(sheet, WM_CLOSE, 0, 0);
        EXPECT_TRUE(PropSheet_GetCurrentPageHwnd(sheet));
        EXPECT_FALSE(PropSheet_SetCurSel(sheet, 0, 7)) << "no such page";
        PropSheet_PressButton(sheet, PSBTN_OK);
    });
    Events all = events();
    // Pages are applied in index order, so page 1, the highest one made, comes last although page
    // 0 was showing.
    EXPECT_EQ(all.back(), "1 apply ok");
}

// A handle passes to the sheet that is opened with it and is destroyed with that sheet; one that
// no sheet took must be destroyed by its creator.
TEST_F(PropertySheets, PageHandlesBelongToTheSheetThatTookThem) {
    HPROPSHEETPAGE handles[2] = {CreatePropertySheetPageA(&pages_[0]), CreatePropertySheetPageA(&pages_[1])};
    ASSERT_NE(handles[0], 0u);
    // Clears PSH_PROPSHEETPAGE so that the sheet reads phpage instead of the page array.
    header_.dwFlags = 0;
    header_.nPages = 2;
    header_.phpage = handles;
    INT_PTR result = run([&](HWND sheet) {
        // The handle decides over the index: the index here is 0, yet page 1 is shown.
        EXPECT_TRUE(PropSheet_SetCurSel(sheet, handles[1], 0)) << "a page chosen by its handle";
        EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet), log_.windows[1]);
        PropSheet_PressButton(sheet, PSBTN_OK);
    });
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(DestroyPropertySheetPage(handles[0])) << "the sheet destroyed it";
    HPROPSHEETPAGE spare = CreatePropertySheetPageA(&pages_[0]);
    EXPECT_TRUE(DestroyPropertySheetPage(spare));
    EXPECT_FALSE(DestroyPropertySheetPage(spare));
    EXPECT_EQ(CreatePropertySheetPageA(nullptr), 0u);
}

// Ctrl+Tab goes to the next page and Ctrl+Shift+Tab to the previous, both round the ends, in a
// modal sheet's own loop and through PropSheet_IsDialogMessage of a modeless one.
TEST_F(PropertySheets, CtrlTabAndCtrlShiftTab_ChangePages_RoundTheEnds) {
    struct Key {
        UINT message;
        int vk;
    };
    // With Ctrl held, three Tabs go from page 0 to 1, 2 and round to 0, and Shift with Tab goes
    // back to 2. The last Tab comes after both keys are released and must not change the page.
    const Key keys[] = {{WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, VK_TAB}, {WM_KEYDOWN, VK_TAB},
                        {WM_KEYDOWN, VK_TAB},     {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, VK_TAB},
                        {WM_KEYUP, VK_SHIFT},     {WM_KEYUP, VK_CONTROL}, {WM_KEYDOWN, VK_TAB}};
    // The first entry is the activation on opening; the other four come from the Tabs pressed with
    // Ctrl.
    const Events pagesShown{"0 setactive", "1 setactive", "2 setactive", "0 setactive", "2 setactive"};
    // Keeps only the activations. It reads through events(), so the modal half leaves nothing
    // behind for the modeless half.
    auto shown = [this] {
        Events out;
        for (const std::string& e : events())
            if (e.find("setactive") != std::string::npos) out.push_back(e);
        return out;
    };
    // Registered directly and not through run, whose closing Cancel would end the sheet before its
    // loop had read the posted keys.
    presenter_->onDialog("Task", [&](HWND sheet) {
        HWND page = PropSheet_GetCurrentPageHwnd(sheet);
        for (const Key& k : keys) PostMessageA(page, k.message, static_cast<WPARAM>(k.vk), 0);
        // Posted after the keys, so the loop handles it last and the modal call returns.
        PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    EXPECT_EQ(PropertySheetA(&header_), 0);
    EXPECT_EQ(shown(), pagesShown) << "modal; a plain Tab moves within the page";

    header_.dwFlags |= PSH_MODELESS;
    auto sheet = static_cast<HWND>(PropertySheetA(&header_));
    ASSERT_TRUE(IsWindow(sheet));
    for (const Key& k : keys) {
        // The current page is looked up anew for each key because the previous one may have
        // changed it. The queue is then emptied, standing in for the caller's own message loop.
        PostMessageA(PropSheet_GetCurrentPageHwnd(sheet), k.message, static_cast<WPARAM>(k.vk), 0);
        MSG msg;
        while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE))
            if (!PropSheet_IsDialogMessage(sheet, &msg)) DispatchMessageA(&msg);
    }
    EXPECT_EQ(shown(), pagesShown) << "modeless";
    DestroyWindow(sheet);
}

// The sheet's end and its window's destruction are separate steps here: Cancel only makes the
// current page null, which tells the caller to call DestroyWindow.
TEST_F(PropertySheets, ModelessSheetStaysUntilDestroyedAndForgetsItsPage) {
    header_.dwFlags |= PSH_MODELESS;
    auto sheet = static_cast<HWND>(PropertySheetA(&header_));
    ASSERT_TRUE(IsWindow(sheet));
    EXPECT_TRUE(IsWindowVisible(sheet));
    EXPECT_TRUE(presenter_->dialogsShown().empty()) << "a modeless sheet is not a modal dialog";
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    EXPECT_EQ(page, log_.windows[0]);
    MSG msg;
    // The key message is filled in by hand and passed straight to the sheet. The Cancel it causes
    // waits in the queue, so the loop below has to run before the sheet has ended.
    msg.hwnd = page;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_ESCAPE;
    EXPECT_TRUE(PropSheet_IsDialogMessage(sheet, &msg)) << "its messages go through the dialog manager";
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);  // Escape became Cancel
    EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet), 0u) << "ended";
    EXPECT_TRUE(IsWindow(sheet)) << "the caller destroys it";
    Events all = events();
    EXPECT_EQ(all, (Events{"0 init", "0 setactive", "0 querycancel", "0 reset"}));
    PropSheet_PressButton(sheet, PSBTN_OK);
    EXPECT_TRUE(events().empty()) << "an ended sheet sends nothing more";
    DestroyWindow(sheet);
    // The page is a child of the sheet and goes with it.
    EXPECT_FALSE(IsWindow(page));
}

// Failure is reported as -1 for a modal sheet and 0 for a modeless one, where the result is
// otherwise a window handle. The failing calls share one log, so the check for no events covers
// all of them.
TEST_F(PropertySheets, BadInputFailsAndLeavesNothingBehind) {
    EXPECT_EQ(PropertySheetA(nullptr), -1);
    PROPSHEETHEADERA empty = header_;
    empty.nPages = 0;
    EXPECT_EQ(PropertySheetA(&empty), -1);
    PROPSHEETHEADERA noArray = header_;
    noArray.ppsp = nullptr;
    EXPECT_EQ(PropertySheetA(&noArray), -1);
    // Page 1 is not the start page, so its missing template has to be noticed before any page is
    // made.
    pages_[1].pszTemplate = "NOSUCHPAGE";
    EXPECT_EQ(PropertySheetA(&header_), -1) << "every page's template must exist";
    header_.dwFlags |= PSH_MODELESS;
    EXPECT_EQ(PropertySheetA(&header_), 0);
    pages_[1].pszTemplate = "SHEETNOTES";
    HPROPSHEETPAGE stale = CreatePropertySheetPageA(&pages_[0]);
    DestroyPropertySheetPage(stale);
    PROPSHEETHEADERA handles = header_;
    // Removes PSH_MODELESS as well as PSH_PROPSHEETPAGE, so the destroyed handle is read from
    // phpage and the failure comes back as -1.
    handles.dwFlags = 0;
    handles.nPages = 1;
    handles.phpage = &stale;
    EXPECT_EQ(PropertySheetA(&handles), -1);
    // This template exists, but its control class does not, so the failure only shows while the
    // start page is being built.
    const DialogItem broken[] = {{1, "NoSuchClass", ""}};
    DialogTemplate unmakeable;
    unmakeable.items = broken;
    unmakeable.count = 1;
    PROPSHEETPAGEA first = pages_[0];
    first.dwFlags = PSP_DLGINDIRECT;
    first.pResource = &unmakeable;
    PROPSHEETHEADERA badStart = header_;
    badStart.dwFlags = PSH_PROPSHEETPAGE;
    badStart.nPages = 1;
    badStart.ppsp = &first;
    EXPECT_EQ(PropertySheetA(&badStart), -1) << "the start page cannot be made";
    EXPECT_TRUE(log_.events.empty()) << "no page was made";
    // "#32770" is the window class of dialogs; finding none with this caption shows that the
    // failed attempts left no sheet window.
    EXPECT_EQ(FindWindowA("#32770", "Task"), 0u);
    // A sheet ended from outside returns what was applied and tells its pages nothing.
    header_.dwFlags = PSH_PROPSHEETPAGE;
    // The IDOK given to EndDialog does not become the result: nothing was applied, so the sheet
    // returns 0, and page 0 gets neither a kill nor a reset.
    presenter_->onDialog("Task", [](HWND sheet) { EndDialog(sheet, IDOK); });
    EXPECT_EQ(PropertySheetA(&header_), 0);
    EXPECT_EQ(events(), (Events{"0 init", "0 setactive"}));
    HWND gone = sheet_;
    EXPECT_EQ(SendMessageA(gone, PSM_GETCURRENTPAGEHWND, 0, 0), 0);
}

}  // namespace
