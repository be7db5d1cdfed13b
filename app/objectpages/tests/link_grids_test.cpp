// The grids of the task details, process element details and procedure pages, driven as a user
// drives them: a click on a row, Enter to open the cell's list, a choice in it, typing into a cell,
// the Delete row and Insert row buttons. What the rows hold is then checked, stored and shown again.
// Numbers are stated as literals.
#include "app/objectpages/tests/dialog_screenshots.h"
#include "app/objectpages/tests/grid_window_class.h"
#include "app/objectpages/tests/dialog_test_steps.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/object_dialogs.h"
#include "app/objectpages/phi/phi_pages.h"
#include "app/objectpages/process/process_element_pages.h"
#include "app/objectpages/task/element_details_page.h"
#include "app/objectpages/task/task_details.h"
#include "app/objectpages/task/task_procedure_page.h"

#include "app/base/form_control.h"
#include "app/diagram/model/diagram_model.h"
#include "app/base/org_values.h"
#include "app/documents/named_record_checks.h"
#include "app/documents/process_slots.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

const char* const kGapText = "The list has an empty row between its entries, or an entry that can no longer be chosen. Please correct it.";
const char* const kTwiceText = "This entry is listed twice. Please remove one of them.";

HWND GridTestPage(const char* name) {
    const std::vector<HWND> pages = ObjectDialogPages();
    const std::vector<std::string> names = ObjectDialogPageTemplates();
    for (size_t i = 0; i < pages.size(); ++i)
        if (names[i] == name) return pages[i];
    return 0;
}

// A user on a grid whose definition block is `definition`.
struct GridUser {
    HWND grid = 0;
    const uint8_t* definition = nullptr;

    int32_t value(size_t offset) const { return bytes::load_i32(definition, offset); }
    HWND editor() const { return static_cast<HWND>(value(56)); }
    // A click on the row (press and release) at `x`, as on the screen.
    void click(int32_t row, int x = 4) const {
        const int32_t visible = row - value(32);
        ASSERT_GE(visible, 0);
        ASSERT_LT(visible, value(0)) << "row " << row << " is not shown";
        const int y = value(8) + visible * value(12) + value(12) / 2;
        SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(grid, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // Enter in the cell opens its list; the names it offers, in the list's order.
    std::vector<std::string> openList() const {
        SendMessageA(editor(), WM_KEYUP, VK_RETURN, 0);
        std::vector<std::string> names;
        HWND list = static_cast<HWND>(value(60));
        if (!list) return names;
        const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char text[256] = {};
            SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            names.push_back(text);
        }
        return names;
    }
    // Opens the list and chooses the entry by its text.
    void choose(const std::string& name) const {
        openList();
        HWND list = static_cast<HWND>(value(60));
        ASSERT_NE(list, 0u) << name;
        const LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
        ASSERT_GE(at, 0) << name << " is not offered";
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessageA(grid, WM_COMMAND, MAKEWPARAM(111, LBN_SELCHANGE), static_cast<LPARAM>(list));
    }
    // Each named row clicked and its entry chosen; "" leaves a row alone.
    void fill(const std::vector<std::string>& names) const {
        for (size_t r = 0; r < names.size(); ++r) {
            if (names[r].empty()) continue;
            click(static_cast<int32_t>(r));
            choose(names[r]);
        }
    }
    // The texts the grid paints in column `column` of the rows shown (a grid of `columns` columns).
    std::vector<std::string> shownTexts(int32_t columns, int32_t column, int32_t rows) const {
        UpdateWindow(grid);
        InvalidateRect(grid, nullptr, TRUE);
        UpdateWindow(grid);
        std::vector<std::string> out;
        HGLOBAL block = static_cast<HGLOBAL>(value(64));
        const auto* texts = static_cast<const char*>(GlobalLock(block));
        if (!texts) return out;
        for (int32_t r = 0; r < rows; ++r) out.push_back(texts + (static_cast<size_t>(r) * (columns + 1) + column) * 250);
        GlobalUnlock(block);
        return out;
    }
};

class LinkGridsTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        RegisterGridWindowClasses();
        createSmallOrganisation();
        ResetObjectDialogHostForTest();
        ResetFormControlForTests();
        process_ = newProcess("Link Grids", 3);
        ASSERT_NE(process_, 0);
        ASSERT_EQ(SelectCurrentProcess(process_), 0);
        std::vector<uint8_t> d(384, 0);
        bytes::store_padded(d.data(), 5, 236, "Check Order");
        d[4] = 1;
        ASSERT_EQ(AddNamedRecordTable10(d.data()), 0);
        ASSERT_EQ(addOrgRecord(10, d), 0);
        checkOrder_ = bytes::load_i32(d.data(), 0);
        // Business rules (kind 1) and a procedure (kind 3); one key beyond 16 bits.
        addProcedureRecord(701, "Credit Limit", 1);
        addProcedureRecord(70002, "Two Signatures", 1);
        addProcedureRecord(703, "Refund Procedure", 3);
        addProcedureRecord(704, "Return Procedure", 3);
    }
    void TearDown() override {
        ResetObjectDialogHostForTest();
        ResetFormControlForTests();
        OrgValues().editingMode = 0;
        OrganisationFixture::TearDown();
    }
    static void addProcedureRecord(int32_t key, const char* name, uint8_t kind) {
        std::vector<uint8_t> r(102, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        r[40] = kind;
        ASSERT_EQ(addOrgRecord(78, r), 0) << name;
    }
    static void showTab(HWND host, const char* name) {
        const std::vector<std::string> names = ObjectDialogPageTemplates();
        const auto at = std::find(names.begin(), names.end(), name) - names.begin();
        SendMessageA(GetDlgItem(host, 109), TCM_SETCURFOCUS, static_cast<WPARAM>(at), 0);
    }
    // The task dialog on the element key with its details tab shown; `drive` gets the host and the
    // page, then `command` (OK 1) ends it. The element key afterwards.
    int32_t runTask(int32_t key, const std::function<void(HWND host, HWND page)>& drive, int command = 1) {
        presenter_->onDialog("SAMPLES", [&](HWND host) {
            HWND general = GridTestPage("TASK");
            ASSERT_NE(general, 0u);
            if (key == 0) pickCheckOrder(general);
            showTab(host, "TASKDET3_0");
            HWND page = GridTestPage("TASKDET3_0");
            ASSERT_NE(page, 0u);
            drive(host, page);
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, static_cast<WPARAM>(command), 0);
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 2, 0);
        });
        int32_t state = 1, k = key, high = 0;
        OpenObjectPropertyDialog(0, 1, &state, &k, &high, -1);
        return k;
    }
    void pickCheckOrder(HWND general) {
        if (!PickComboEntryByData(general, 1013, checkOrder_)) ADD_FAILURE() << "Check Order is not listed";
    }
    static GridUser taskGrid(HWND page) { return {GetDlgItem(page, 9002), TaskDetailsLinks().definition}; }
    static void switchKind(HWND page, int index) {
        SendDlgItemMessageA(page, 94, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(94, CBN_SELCHANGE), 0);
    }
    static int validate(HWND page) {
        int refused = -1;
        SendMessageA(page, 1174, 0, reinterpret_cast<LPARAM>(&refused));
        return refused;
    }
    // The stored links of the element: {link key, kind, linked record}, by linked record.
    static std::vector<std::vector<int32_t>> links(int32_t element) {
        std::vector<std::vector<uint8_t>> found;
        FindRecordsLocked(83, 1, element, found);
        std::vector<std::vector<int32_t>> out;
        for (const auto& f : found) out.push_back({bytes::load_i32(f.data(), 0), f[12], bytes::load_i32(f.data(), 8)});
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a[2] < b[2]; });
        return out;
    }

    int32_t process_ = 0;
    int32_t checkOrder_ = 0;
};

TEST_F(LinkGridsTest, TaskLinksPickedInTheGridAreCheckedStoredAndShownAgain) {
    struct Case {
        std::vector<std::string> rows;
        int refused;
        const char* text;
    } cases[] = {
        {{"Credit Limit", "", "Two Signatures"}, 1, kGapText},
        {{"Credit Limit", "Two Signatures", "Credit Limit"}, 1, kTwiceText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        presenter_->clear();
        int refused = -1;
        runTask(0, [&](HWND, HWND page) {
            const GridUser user = taskGrid(page);
            ASSERT_NE(user.grid, 0u);
            EXPECT_EQ(user.openList(), (std::vector<std::string>{"Credit Limit", "Two Signatures"}));
            SendMessageA(user.grid, WM_COMMAND, MAKEWPARAM(111, LBN_KILLFOCUS), 0);
            user.fill(c.rows);
            refused = validate(page);
        }, 2);
        EXPECT_EQ(refused, c.refused);
        ASSERT_FALSE(presenter_->boxes().empty());
        EXPECT_EQ(presenter_->boxes().back().text, c.text);
    }
    presenter_->clear();
    if (std::getenv("PROCYRA_SCREENSHOTS")) EnsureGuiForTests();
    const int32_t key = runTask(0, [&](HWND host, HWND page) {
        const GridUser user = taskGrid(page);
        user.fill({"Two Signatures"});
        user.click(1);
        user.openList();
        SaveDialogScreenshot(host, "c5d_01_details_rule_list");
        user.choose("Credit Limit");
        SaveDialogScreenshot(host, "c5d_02_details_rules_picked");
    });
    ASSERT_NE(key, 0);
    const auto stored = links(key);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0][1], 1);
    EXPECT_EQ(stored[0][2], 701);
    EXPECT_EQ(stored[1][2], 70002);  // the whole key
    // Reopened: the grid shows the names in list order; Delete row on the first row drops it.
    std::vector<std::string> shown;
    bool enabledBefore = true, enabledInGrid = false;
    runTask(key, [&](HWND, HWND page) {
        const GridUser user = taskGrid(page);
        shown = user.shownTexts(1, 0, 3);
        enabledBefore = IsWindowEnabled(GetDlgItem(page, 142)) != 0;
        user.click(0);
        enabledInGrid = IsWindowEnabled(GetDlgItem(page, 142)) != 0;
        SendMessageA(page, WM_COMMAND, 142, 0);
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"Two Signatures", "Credit Limit", ""}));
    EXPECT_FALSE(enabledBefore);
    EXPECT_TRUE(enabledInGrid);
    const auto remaining = links(key);
    ASSERT_EQ(remaining.size(), 1u);
    EXPECT_EQ(remaining[0], stored[0]);  // the same record, kept under its key
}

TEST_F(LinkGridsTest, TheKindSwitchOffersTheOtherRecordsAndDropsRowsThatFailTheChecks) {
    bool kindEnabled = true, procedureShown = true;
    std::vector<std::string> offered;
    const int32_t key = runTask(0, [&](HWND, HWND page) {
        kindEnabled = IsWindowEnabled(GetDlgItem(page, 94)) != 0;
        procedureShown = IsWindowVisible(GetDlgItem(page, 10303)) != 0;
        const GridUser user = taskGrid(page);
        user.fill({"Credit Limit"});
        switchKind(page, 1);
        user.click(0);
        offered = user.openList();
        SendMessageA(user.grid, WM_COMMAND, MAKEWPARAM(111, LBN_KILLFOCUS), 0);
        user.fill({"Refund Procedure", "Refund Procedure"});  // twice: dropped by the next switch
        switchKind(page, 0);
        user.fill({"", "Two Signatures"});
    });
    // The new process does not link procedures: its byte 629 is 0.
    EXPECT_FALSE(kindEnabled);
    EXPECT_FALSE(procedureShown);
    EXPECT_EQ(offered, (std::vector<std::string>{"Refund Procedure", "Return Procedure"}));
    const auto stored = links(key);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0][2], 701);
    EXPECT_EQ(stored[1][2], 70002);
}

TEST_F(LinkGridsTest, ADeleteRowAfterTheFocusLeftTheGridDeletesNothing) {
    const int32_t key = runTask(0, [&](HWND, HWND page) { taskGrid(page).fill({"Credit Limit", "Two Signatures"}); });
    bool enabledAfterLeaving = true;
    runTask(key, [&](HWND, HWND page) {
        taskGrid(page).click(0);
        SetFocus(GetDlgItem(page, 222));
        enabledAfterLeaving = IsWindowEnabled(GetDlgItem(page, 142)) != 0;
        SendMessageA(page, WM_COMMAND, 142, 0);
    });
    EXPECT_FALSE(enabledAfterLeaving);
    EXPECT_EQ(links(key).size(), 2u);
}

class ElementLinkGridTest : public LinkGridsTest {
protected:
    int32_t runElement(int32_t key, const std::function<void(HWND host, HWND page)>& drive, int command = 1) {
        presenter_->onDialog("SAMPLESpat", [&](HWND host) {
            HWND general = GridTestPage("PROCESS");
            ASSERT_NE(general, 0u);
            if (key == 0) SetDlgItemTextA(general, 1013, "Order Handling");
            showTab(host, "PROCESSDET");
            HWND page = GridTestPage("PROCESSDET");
            ASSERT_NE(page, 0u);
            drive(host, page);
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, static_cast<WPARAM>(command), 0);
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 2, 0);
        });
        int32_t k = key;
        OpenProcessElementDialog(0, &k);
        return k;
    }
};

TEST_F(ElementLinkGridTest, InsertAndDeleteRowMoveTheElementsLinksWithTheirRows) {
    struct Case {
        bool procedures;  // the Procedures kind chosen first
        std::vector<std::string> rows;
        bool insertFirst;  // Insert row on the first row before validating
        int refused;
        const char* text;
    } cases[] = {
        {false, {"Credit Limit", "Two Signatures"}, true, 1, kGapText},
        {false, {"Two Signatures", "Two Signatures"}, false, 1, kTwiceText},
        {true, {"Refund Procedure", "Return Procedure", "Refund Procedure"}, false, 1, kTwiceText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        presenter_->clear();
        int refused = -1;
        runElement(0, [&](HWND, HWND page) {
            const GridUser user{GetDlgItem(page, 9002), ProcessDetailsLinks().definition};
            ASSERT_NE(user.grid, 0u);
            if (c.procedures) switchKind(page, 1);
            user.fill(c.rows);
            if (c.insertFirst) {
                user.click(0);
                SendMessageA(page, WM_COMMAND, 141, 0);
            }
            refused = validate(page);
        }, 2);
        EXPECT_EQ(refused, c.refused);
        ASSERT_FALSE(presenter_->boxes().empty());
        EXPECT_EQ(presenter_->boxes().back().text, c.text);
    }
    presenter_->clear();
    if (std::getenv("PROCYRA_SCREENSHOTS")) EnsureGuiForTests();
    const int32_t key = runElement(0, [&](HWND, HWND page) {
        const GridUser user{GetDlgItem(page, 9002), ProcessDetailsLinks().definition};
        user.fill({"Credit Limit", "Two Signatures"});
        user.click(0);
        SendMessageA(page, WM_COMMAND, 141, 0);  // an empty first row
        SendMessageA(page, WM_COMMAND, 142, 0);  // and gone again
        SaveDialogScreenshot(GetParent(page), "c5d_03_element_details_links");
        user.click(1);
        SendMessageA(page, WM_COMMAND, 142, 0);  // Two Signatures
    });
    ASSERT_NE(key, 0);
    EXPECT_TRUE(presenter_->boxes().empty());
    const auto stored = links(key);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0][2], 701);
}

class WorkstepGridTest : public LinkGridsTest {
protected:
    // The procedure page of a stored task bound to "Check Order", reached as the user does, through
    // its tab (the last one); `drive` gets the page and its grid.
    int32_t runWorksteps(int32_t key, const std::function<void(HWND host, HWND page, const GridUser& user)>& drive) {
        return runTask(key, [&](HWND host, HWND) {
            HWND page = GridTestPage("PROCED");
            ASSERT_NE(page, 0u);
            HWND tab = GetDlgItem(host, 109);
            const LRESULT last = SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0) - 1;
            ASSERT_EQ(last, static_cast<LRESULT>(ObjectDialogPageTemplates().size()) - 1) << "the page has the last tab";
            SendMessageA(tab, TCM_SETCURFOCUS, static_cast<WPARAM>(last), 0);
            ASSERT_NE(GetWindowLongA(page, GWL_STYLE) & WS_VISIBLE, 0) << "the tab shows the page";
            uint8_t* state = ProcedPageGridState();
            ASSERT_NE(state, nullptr);
            drive(host, page, GridUser{GetDlgItem(page, 9002), state});
        });
    }
    // A click on the row's Workstep cell (the "#" column takes no clicks).
    static void clickWorkstep(const GridUser& user, int32_t row) { user.click(row, bytes::load_i32(ProcedPageGridColumns(), 81 + 4) + 4); }
    static void type(const GridUser& user, int32_t row, const std::string& text) {
        clickWorkstep(user, row);
        SetWindowTextA(user.editor(), text.c_str());
    }
    static std::vector<std::vector<int32_t>> stored(int32_t element) {
        std::vector<std::vector<uint8_t>> found;
        FindRecordsLocked(18, 1, element, found);
        std::vector<std::vector<int32_t>> out;
        for (const auto& f : found) out.push_back({bytes::load_i32(f.data(), 36), bytes::load_i32(f.data(), 8)});
        std::sort(out.begin(), out.end());
        return out;
    }
    static int32_t definitionNamed(const std::string& name, uint8_t* kind) {
        int32_t key = 0;
        WalkTableInIndexOrder(10, 0, [&](const uint8_t* r) {
            std::string n(reinterpret_cast<const char*>(r + 5), 235);
            n.erase(n.find_last_not_of(' ') + 1);
            if (n == name) {
                key = bytes::load_i32(r, 0);
                *kind = r[4];
            }
        });
        return key;
    }
};

TEST_F(WorkstepGridTest, TypedAndPickedWorkstepsAreCheckedNumberedAndStored) {
    const int32_t key = runTask(0, [](HWND, HWND) {});
    ASSERT_NE(key, 0);
    const std::string tooLong(240, 'w');
    struct Case {
        std::vector<std::pair<int32_t, std::string>> typed;  // {row, text}
        int refused;
        const char* text;
    } cases[] = {
        {{{2, "Check Order"}}, 1, "This data field cannot be deleted because a data structure has it as a member."},  // 21
        {{{1, "Check Order"}}, 1, kTwiceText},                                                                          // 22
        {{{1, tooLong}}, 1, "This name cannot be given to a workstep. Please choose a task from the list."},              // 138
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        presenter_->clear();
        int refused = -1;
        runWorksteps(key, [&](HWND, HWND page, const GridUser& user) {
            for (const auto& [row, text] : c.typed) type(user, row, text);
            refused = validate(page);
            SendMessageA(GetParent(page), WM_COMMAND, 2, 0);
        });
        EXPECT_EQ(refused, c.refused);
        ASSERT_FALSE(presenter_->boxes().empty());
        EXPECT_EQ(presenter_->boxes().back().text, c.text);
    }
    presenter_->clear();
    if (std::getenv("PROCYRA_SCREENSHOTS")) EnsureGuiForTests();
    std::vector<std::string> shown;
    int32_t count = -1, resourceBlock = 0;
    runWorksteps(key, [&](HWND, HWND page, const GridUser& user) {
        shown = user.shownTexts(3, 1, 2);
        type(user, 1, "Pack Goods");  // a new definition of kind 1
        EXPECT_EQ(validate(page), 0);
        SaveDialogScreenshot(GetParent(page), "c5d_04_procedure_worksteps");
        count = TaskWorkstepCount();
        auto* entries = static_cast<uint8_t*>(GlobalLock(TaskWorkstepEntries()));
        resourceBlock = entries ? static_cast<int32_t>(GlobalSize(bytes::load_u32(entries, 16 + 12))) : 0;
        GlobalUnlock(TaskWorkstepEntries());
    });
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(shown, (std::vector<std::string>{"Check Order", ""}));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(resourceBlock, 200 * 47);
    uint8_t kind = 0;
    const int32_t packGoods = definitionNamed("Pack Goods", &kind);
    ASSERT_NE(packGoods, 0);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(stored(key), (std::vector<std::vector<int32_t>>{{1, checkOrder_}, {2, packGoods}}));
    // Deleting the first row takes its workstep along; the rest moves up and is numbered again.
    runWorksteps(key, [&](HWND, HWND page, const GridUser& user) {
        clickWorkstep(user, 0);
        SendMessageA(page, WM_COMMAND, 142, 0);
        EXPECT_EQ(TaskWorkstepCount(), 1);
        EXPECT_EQ(validate(page), 0);
    });
    EXPECT_EQ(stored(key), (std::vector<std::vector<int32_t>>{{1, packGoods}}));
    const auto requirementByte = [&] {
        std::vector<std::vector<uint8_t>> element;
        return FindRecordsLocked(15, 1, key, element) && element.size() == 1 ? int{element[0][352]} : -1;
    };
    EXPECT_EQ(requirementByte(), 1);
    // Without any workstep left the task has no requirement either: byte 352 is 0.
    runWorksteps(key, [&](HWND, HWND page, const GridUser& user) {
        clickWorkstep(user, 0);
        SendMessageA(page, WM_COMMAND, 142, 0);
        EXPECT_EQ(TaskWorkstepCount(), 0);
    });
    EXPECT_TRUE(stored(key).empty());
    EXPECT_EQ(requirementByte(), 0);
}

// The last tab, "Worksteps", shows the task's worksteps in the grid; a workstep typed there is
// checked and stored by the page's OK.
TEST_F(WorkstepGridTest, TheWorkstepsTabShowsTheListAndOkStoresAWorkstepTypedThere) {
    const int32_t key = runTask(0, [](HWND, HWND) {});
    ASSERT_NE(key, 0);
    std::string caption;
    std::vector<std::string> shown;
    runWorksteps(key, [&](HWND host, HWND page, const GridUser& user) {
        HWND tab = GetDlgItem(host, 109);
        char text[40] = {};
        TCITEMA item;
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(tab, TCM_GETITEMA, static_cast<WPARAM>(SendMessageA(tab, TCM_GETCURSEL, 0, 0)), reinterpret_cast<LPARAM>(&item));
        caption = text;
        shown = user.shownTexts(3, 1, 2);
        type(user, 1, "Pack Goods");
        SendMessageA(page, WM_COMMAND, 407, 0);  // the page's own OK
        EXPECT_FALSE(IsWindow(page)) << "the dialog ended and closed its pages";
    });
    EXPECT_EQ(caption, "Worksteps");
    EXPECT_EQ(shown, (std::vector<std::string>{"Check Order", ""}));
    EXPECT_TRUE(presenter_->boxes().empty());
    uint8_t kind = 0;
    const int32_t packGoods = definitionNamed("Pack Goods", &kind);
    ASSERT_NE(packGoods, 0);
    EXPECT_EQ(stored(key), (std::vector<std::vector<int32_t>>{{1, checkOrder_}, {2, packGoods}}));
}

// A new task's own workstep, whose definition the general page stores only at the save, shows the
// task's name on the Worksteps tab and is kept by OK with that definition.
TEST_F(WorkstepGridTest, ANewTasksOwnWorkstepShowsItsNameAndIsKeptByOk) {
    std::vector<std::string> shown;
    presenter_->onDialog("SAMPLES", [&](HWND host) {
        HWND general = GridTestPage("TASK");
        ASSERT_NE(general, 0u);
        SetDlgItemTextA(general, 1013, "Review Order");
        HWND tab = GetDlgItem(host, 109);
        SendMessageA(tab, TCM_SETCURFOCUS, static_cast<WPARAM>(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0) - 1), 0);
        HWND page = GridTestPage("PROCED");
        ASSERT_NE(page, 0u);
        ASSERT_NE(ProcedPageGridState(), nullptr);
        shown = GridUser{GetDlgItem(page, 9002), ProcedPageGridState()}.shownTexts(3, 1, 2);
        SendMessageA(host, WM_COMMAND, 1, 0);
        if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 2, 0);
    });
    int32_t state = 1, key = 0, high = 0;
    OpenObjectPropertyDialog(0, 1, &state, &key, &high, -1);
    ASSERT_NE(key, 0);
    EXPECT_EQ(shown, (std::vector<std::string>{"Review Order", ""}));
    uint8_t kind = 0;
    const int32_t review = definitionNamed("Review Order", &kind);
    ASSERT_NE(review, 0);
    EXPECT_EQ(stored(key), (std::vector<std::vector<int32_t>>{{1, review}}));
}

// A workstep typed under a new name while no page of the set holds the task definitions loaded (as
// after the organisation is opened; in editing mode 2 no page of the task dialog loads them): the
// new definition reaches the file and the row takes it, without a message.
TEST_F(WorkstepGridTest, ATypedNewWorkstepIsStoredWhileNoPageHoldsTheDefinitions) {
    // The definitions as they are after the organisation is opened: in the file only.
    ASSERT_EQ(RunRepoRequest(113, 10, 0, 0, nullptr).status, 0);
    for (int32_t mode : {0, 2}) {
        SCOPED_TRACE(mode);
        OrgValues().editingMode = mode;
        const int32_t key = runTask(0, [](HWND, HWND) {});
        ASSERT_NE(key, 0);
        presenter_->clear();
        const std::string name = "Pack Goods " + std::to_string(mode);
        int refused = -1;
        runWorksteps(key, [&](HWND, HWND page, const GridUser& user) {
            type(user, 1, name);
            refused = validate(page);
        });
        EXPECT_EQ(refused, 0);
        std::vector<std::string> boxes;
        for (const auto& box : presenter_->boxes()) boxes.push_back(box.text);
        EXPECT_EQ(boxes, std::vector<std::string>{});
        uint8_t kind = 0;
        const int32_t pack = definitionNamed(name, &kind);
        ASSERT_NE(pack, 0);
        EXPECT_EQ(kind, 1);
        EXPECT_EQ(stored(key), (std::vector<std::vector<int32_t>>{{1, checkOrder_}, {2, pack}}));
    }
}

TEST_F(WorkstepGridTest, InsertRowMakesRoomForAWorkstepBeforeTheCurrentOne) {
    const int32_t key = runTask(0, [](HWND, HWND) {});
    ASSERT_NE(key, 0);
    std::vector<std::string> shown;
    int32_t countAfterInsert = -1;
    runWorksteps(key, [&](HWND, HWND page, const GridUser& user) {
        type(user, 1, "Pack Goods");
        clickWorkstep(user, 0);
        SendMessageA(page, WM_COMMAND, 141, 0);
        countAfterInsert = TaskWorkstepCount();
        shown = user.shownTexts(3, 1, 3);
        type(user, 0, "Ship Goods");
        EXPECT_EQ(validate(page), 0);
    });
    EXPECT_TRUE(presenter_->boxes().empty());
    EXPECT_EQ(countAfterInsert, 2);  // the list had Check Order only; Pack Goods was still being typed
    EXPECT_EQ(shown, (std::vector<std::string>{"", "Check Order", "Pack Goods"}));
    uint8_t kind = 0;
    const int32_t ship = definitionNamed("Ship Goods", &kind), pack = definitionNamed("Pack Goods", &kind);
    ASSERT_NE(ship, 0);
    ASSERT_NE(pack, 0);
    EXPECT_EQ(stored(key), (std::vector<std::vector<int32_t>>{{1, ship}, {2, checkOrder_}, {3, pack}}));
}

// The Phi column offers the phi uses connected to the task in the diagram, downstream first, by their
// display names behind a blank entry; a phi not connected, or one whose use record is gone, is not
// offered. The phi chosen is stored with the workstep and shown by name on reopening.
TEST_F(WorkstepGridTest, ThePhiColumnOffersThePhisConnectedToTheTask) {
    const int32_t key = runTask(0, [](HWND, HWND) {});
    ASSERT_NE(key, 0);
    for (const auto& [use, name, number, copy] : std::vector<std::tuple<int32_t, const char*, const char*, char>>{
             {31, "Invoice", "00", '0'}, {32, "Order Form", "02", '1'}, {33, "Loose Note", "00", '0'}}) {
        std::vector<uint8_t> r(126, 0);
        bytes::store_i32(r.data(), 0, use);
        bytes::store_i32(r.data(), 4, 900 + use);
        bytes::store_padded(r.data(), 8, 36, name);
        std::memcpy(r.data() + 44, number, 2);
        r[47] = static_cast<uint8_t>(copy);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 16, 1, 1, r.data()).status, 0);
    }
    // Connectors first: the task (300-368) feeds phi 31 (500-568); phi 32 (100-168) feeds the task,
    // and so does phi 34 (a use no longer stored) from below; phi 33 (700-768) stands alone.
    const auto add = AddDiagramShape;
    const auto count = [] { return FindRepoTable(kDiagramTable)->liveCount; };
    add(7, 368, 120, 500, 120, 51);
    add(7, 168, 120, 300, 120, 52);
    add(7, 334, 300, 334, 140, 53);
    ProcessSlots().currentDiagram.lastConnector = count() - 1;
    add(6, 100, 100, 168, 140, 32);
    const int32_t taskIndex = count();
    add(1, 300, 100, 368, 140, key);
    add(6, 500, 100, 568, 140, 31);
    add(6, 700, 100, 768, 140, 33);
    add(6, 300, 300, 368, 340, 34);
    ProcessSlots().currentDiagram.elementCount = count();

    const auto open = [&](const std::function<void(HWND page, const GridUser& user)>& drive) {
        presenter_->onDialog("SAMPLES", [&](HWND host) {
            HWND page = GridTestPage("PROCED");
            ASSERT_NE(page, 0u);
            ShowWindow(page, SW_SHOW);
            SendMessageA(page, 1177, 0, 0);
            drive(page, GridUser{GetDlgItem(page, 9002), ProcedPageGridState()});
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 1, 0);
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 2, 0);
        });
        int32_t state = 1, k = key, high = 0;
        OpenObjectPropertyDialog(0, 1, &state, &k, &high, taskIndex);
    };
    const auto phiCell = [](const GridUser& user, int32_t row) { user.click(row, bytes::load_i32(ProcedPageGridColumns(), 2 * 81 + 4) + 4); };
    std::vector<std::string> offered, shownAfter;
    open([&](HWND page, const GridUser& user) {
        phiCell(user, 0);
        offered = user.openList();
        user.choose("Order Form 02 C1");
        EXPECT_EQ(validate(page), 0);
    });
    EXPECT_EQ(offered, (std::vector<std::string>{"", "Invoice", "Order Form 02 C1"}));
    std::vector<std::vector<uint8_t>> found;
    FindRecordsLocked(18, 1, key, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(bytes::load_i32(found[0].data(), 12), 32);
    open([&](HWND, const GridUser& user) { shownAfter = user.shownTexts(3, 2, 2); });
    EXPECT_EQ(shownAfter, (std::vector<std::string>{"Order Form 02 C1", ""}));
    EXPECT_TRUE(presenter_->boxes().empty());
}

// The texts of a combo box, in its order.
std::vector<std::string> RepetitionChoices(HWND page) {
    std::vector<std::string> texts;
    const LRESULT count = SendDlgItemMessageA(page, 1011, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[256] = {};
        SendDlgItemMessageA(page, 1011, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        std::string s = text;
        s.erase(s.find_last_not_of(' ') + 1);
        texts.push_back(s);
    }
    return texts;
}

TEST_F(ElementLinkGridTest, TheRepetitionListsTheProcessVariablesOfTypeIntBehindABlank) {
    // Int fields that are variables of the process, an Int field that is none, and a Char variable.
    const auto addField = [](int32_t key, const char* name, uint8_t type, bool variable) {
        std::vector<uint8_t> r(348, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        r[40] = type;
        ASSERT_EQ(addOrgRecord(58, r), 0);
        if (!variable) return;
        std::vector<uint8_t> v(56, 0);
        bytes::store_i32(v.data(), 0, key);
        bytes::store_i32(v.data(), 4, key);
        ASSERT_EQ(WriteRepoRecordLocked(repo_write::Add, 64, v.data()), 0);
    };
    addField(901, "Rounds", 1, true);
    addField(902, "Unused Count", 1, false);
    addField(903, "Label", 0, true);
    addField(904, "Attempts", 1, true);
    const std::vector<std::string> expected = {"", "Rounds", "Attempts"};
    std::vector<std::string> onTask, onElement;
    int32_t repetition = -1;
    const int32_t task = runTask(0, [&](HWND, HWND page) {
        onTask = RepetitionChoices(page);
        PickComboEntryByData(page, 1011, 904);
    });
    ASSERT_NE(task, 0);
    std::vector<std::vector<uint8_t>> stored;
    ASSERT_TRUE(FindRecordsLocked(15, 1, task, stored));
    ASSERT_EQ(stored.size(), 1u);
    repetition = bytes::load_i32(stored[0].data(), 388);
    EXPECT_EQ(onTask, expected);
    EXPECT_EQ(repetition, 904);
    runElement(0, [&](HWND, HWND) { onElement = RepetitionChoices(GridTestPage("PROCESS")); }, 2);
    EXPECT_EQ(onElement, expected);
}

}  // namespace
