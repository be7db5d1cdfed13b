// The notification page: what it shows of an element, what it packs back into the element record
// on validation, and which controls it enables for each kind.
#include "app/base/org_values.h"
#include "app/orgdialogs/org_services.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The element record that the page reads and packs, at file scope so that the elementRecord
// service can hand out its address without capturing anything. Its fields lie unaligned: the kind
// byte at 432 is followed by the employee key at 433 to 436, the duration at 437 to 440 and its
// unit at 441, hence the load and store helpers that take byte offsets.
uint8_t g_notifiedElement[667];

// A blank entry, then the entries with their keys as item data.
void AddKeyedEntries(HWND page, int32_t id, const std::vector<std::pair<int32_t, const char*>>& entries) {
    // The blank entry takes index 0 and the first keyed entry index 1, so selecting index 2 gives
    // Bo or Deadline. Nothing here empties the combo box; a caller that fills it twice must do so
    // first.
    SendDlgItemMessageA(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(""));
    for (const auto& [key, name] : entries) {
        const LRESULT at = SendDlgItemMessageA(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        // The key goes to the index that CB_ADDSTRING returned, which stays right even where a
        // sorted combo box puts the text elsewhere than at the end.
        SendDlgItemMessageA(page, id, CB_SETITEMDATA, static_cast<WPARAM>(at), key);
    }
}
// Key 70000 does not fit in 16 bits: a page that cut the key to a word would store 4464 and fail
// the packing test.
void FakeEmployees(HWND page, int32_t id) { AddKeyedEntries(page, id, {{7, "Ada"}, {70000, "Bo"}}); }
void FakeDataFields(HWND page, int32_t id) { AddKeyedEntries(page, id, {{101, "Amount"}, {102, "Deadline"}}); }

// Builds a 348-byte record for table 58, with the key at 0 and the padded name from 4. The copy
// reads exactly 35 bytes, so the padded text must be at least that long.
std::vector<uint8_t> DataFieldRecord(int32_t key, const std::string& name) {
    std::vector<uint8_t> r(348, 0);
    bytes::store_i32(r.data(), 0, key);
    const std::string padded = bytes::pad_text(name, 35);
    std::memcpy(r.data() + 4, padded.data(), 35);
    return r;
}

std::string SelectedComboText(HWND page, int id) {
    const LRESULT index = SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives -1 when nothing is selected, which is told apart here from the blank
    // entry, whose text is empty.
    if (index < 0) return "<none>";
    char text[100] = {};
    SendDlgItemMessageA(page, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

class NotificationPageTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        // Keys 101 and 102 are the ones FakeDataFields puts in the combo boxes, so a chosen key
        // also names a stored record.
        for (const auto& f : {DataFieldRecord(101, "Amount"), DataFieldRecord(102, "Deadline")})
            ASSERT_EQ(addOrgRecord(58, f), 0);
        // The record outlives a single test, so it is cleared before the page can see what an
        // earlier test packed.
        std::memset(g_notifiedElement, 0, sizeof g_notifiedElement);
        NotificationPageServices services;
        services.elementRecord = [] { return g_notifiedElement; };
        services.loadEmployeeCombo = FakeEmployees;
        services.loadDataFieldCombo = FakeDataFields;
        SetNotificationPageServices(services);
        // CreateDialogParamA finds the templates by name, so they must be registered before open
        // is called.
        RegisterNotificationPageTemplates(GetModuleHandle(nullptr));
        host_ = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
    }
    void TearDown() override {
        // The page goes first because destroying the host also destroys its child windows, which
        // would leave page_ naming a dead window.
        if (page_) DestroyWindow(page_);
        DestroyWindow(host_);
        OrganisationFixture::TearDown();
    }
    HWND open(const char* templateName) {
        page_ = CreateDialogParamA(GetModuleHandle(nullptr), templateName, host_, NotificationPageProc, 0);
        return page_;
    }
    // Sends one of the page's own messages and returns the code that the page writes through
    // lParam. Starting from -1 tells an unanswered message apart from 0, which means accepted; a
    // refusal gives the number of its message, such as 7 or 20.
    int32_t send(UINT message) {
        int32_t refused = -1;
        SendMessageA(page_, message, 0, reinterpret_cast<LPARAM>(&refused));
        return refused;
    }
    void pick(int id, int index) {
        // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE that a user's choice would
        // send is sent by hand. Where a test sets a combo box directly, the page first meets the
        // choice when it validates.
        SendDlgItemMessageA(page_, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageA(page_, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), static_cast<LPARAM>(GetDlgItem(page_, id)));
    }
    void check(int id, bool on) {
        // CheckDlgButton sends no BN_CLICKED either; without the command that follows, the page
        // would not learn of the change and could not enable or disable the controls that depend
        // on it.
        CheckDlgButton(page_, id, on ? BST_CHECKED : BST_UNCHECKED);
        SendMessageA(page_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), static_cast<LPARAM>(GetDlgItem(page_, id)));
    }
    bool enabled(int id) { return IsWindowEnabled(GetDlgItem(page_, id)) != 0; }
    // Reads the control's own style bit. IsWindowVisible also asks the parents and would give
    // false for each control while the host stays hidden.
    bool shown(int id) { return (GetWindowLongA(GetDlgItem(page_, id), GWL_STYLE) & WS_VISIBLE) != 0; }

    HWND host_ = 0;
    HWND page_ = 0;
};

// Each template carries OK, Cancel and Apply as the other pages do, and a label to the left of each
// of its combo boxes and edits.
TEST_F(NotificationPageTest, TemplatesHaveTheButtonsOfThePagesAndLabelledControls) {
    for (const char* name : {"NOTIFY", "NOTIFY_31", "PROCNOTIFY", "PROCNOTIFY_31"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(open(name), 0u);
        for (int id : {407, IDCANCEL, 402}) EXPECT_NE(GetDlgItem(page_, id), 0u) << id;
        std::vector<RECT> labels;
        for (HWND c = GetWindow(page_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            RECT r{};
            GetWindowRect(c, &r);
            char cls[32] = {};
            GetClassNameA(c, cls, sizeof cls);
            char text[64] = {};
            GetWindowTextA(c, text, sizeof text);
            // Static controls without text cannot serve as labels and are left out.
            if (std::string(cls) == "Static" && text[0]) labels.push_back(r);
        }
        for (int id : {93, 813, 1008, 812, 1018}) {
            RECT r{};
            GetWindowRect(GetDlgItem(page_, id), &r);
            const bool labelled = std::any_of(labels.begin(), labels.end(), [&](const RECT& l) {
                // A label must end at or before the control's left edge and overlap it in height,
                // with 4 pixels of slack above. For a control from 50 to 70, a label from 36 to 47
                // counts because 47 > 46, while one that ends at 46 does not.
                return l.right <= r.left && l.bottom > r.top - 4 && l.top < r.bottom;
            });
            // The field combos stand beside their check box instead of a label.
            const bool besideCheck = id == 813 || id == 812;
            EXPECT_TRUE(labelled || besideCheck) << id;
        }
        // open overwrites page_, so each pass destroys its page first; the zero then keeps
        // TearDown from destroying it again.
        DestroyWindow(page_);
        page_ = 0;
    }
}

// The page paints grey 3-D frames around its kind, employee and duration controls.
TEST_F(NotificationPageTest, PaintsTheFramesOfItsControls) {
    EnsureGuiForTests();
    ASSERT_NE(open("NOTIFY"), 0u);
    // A child window is not visible until its parent is, so the host is shown along with the page
    // before rendering.
    ShowWindow(host_, SW_SHOW);
    ShowWindow(page_, SW_SHOW);
    const RenderedImage painted = RenderWindowToImage(page_);
    ASSERT_FALSE(painted.empty());
    for (const int id : {93, 811, 1008, 1009}) {
        RECT r{};
        GetWindowRect(GetDlgItem(page_, id), &r);
        // Probes halfway down the control's left edge, away from the frame's corners; the pixel
        // compared is the one just outside that edge.
        POINT corner{r.left, (r.top + r.bottom) / 2};
        // GetWindowRect answers in screen coordinates, while the probe needs a position within the
        // page.
        ScreenToClient(page_, &corner);
        EXPECT_EQ(painted.pixel(corner.x - 1, corner.y), RGB(128, 128, 128)) << id;
    }
}

TEST_F(NotificationPageTest, KindsAndUnitsAreOfferedByEditingMode) {
    struct Case {
        int32_t mode;
        const char* page;
        LRESULT kinds;
    } cases[] = {{0, "NOTIFY", 7}, {1, "NOTIFY_31", 6}, {3, "PROCNOTIFY", 7}, {1, "PROCNOTIFY_31", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // Set before the page is opened, because the number of kinds is checked straight after
        // creation, with no message in between.
        OrgValues().editingMode = c.mode;
        ASSERT_NE(open(c.page), 0u);
        EXPECT_EQ(SendDlgItemMessageA(page_, 93, CB_GETCOUNT, 0, 0), c.kinds);
        EXPECT_EQ(SelectedComboText(page_, 93), "None");
        char text[64] = {};
        // Employee stands at index 4 whether 6 or 7 kinds are offered, so the index can serve as
        // the kind number in either mode.
        SendDlgItemMessageA(page_, 93, CB_GETLBTEXT, 4, reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, "Employee");
        EXPECT_EQ(SendDlgItemMessageA(page_, 1019, CB_GETCOUNT, 0, 0), 5);
        EXPECT_EQ(SendDlgItemMessageA(page_, 1009, CB_GETITEMDATA, 3, 0), 3);
        // The check box for the second notification exists just on the templates without _31 in
        // their name.
        EXPECT_EQ(GetDlgItem(page_, 1037) != 0, std::string(c.page).find("_31") == std::string::npos);
        DestroyWindow(page_);
        page_ = 0;
    }
    // The editing mode is a global value, so it is put back for the tests that follow.
    OrgValues().editingMode = 0;
}

TEST_F(NotificationPageTest, EnablesTheControlsOfTheChosenKind) {
    open("NOTIFY");
    // No kind has been picked yet, so the controls are still as creation left them. The steps
    // below build on each other: a box checked in one step stays checked in the next.
    for (int id : {1035, 1008, 1037, 811}) EXPECT_FALSE(enabled(id)) << id;
    pick(93, 4);
    for (int id : {1035, 1008, 1009, 1037, 811}) EXPECT_TRUE(enabled(id)) << id;
    // "2nd Notification" unchecked: nothing of the second notification can be edited.
    for (int id : {1036, 1018, 1019}) EXPECT_FALSE(enabled(id)) << id;
    check(1037, true);
    for (int id : {1036, 1018, 1019}) EXPECT_TRUE(enabled(id)) << id;
    EXPECT_TRUE(shown(219));
    EXPECT_FALSE(enabled(813));
    EXPECT_FALSE(enabled(814));
    check(1035, true);
    // With the duration taken from a field, the field combo 813 opens and the typed duration 1008
    // closes.
    EXPECT_TRUE(enabled(813));
    EXPECT_FALSE(enabled(1008));
    check(1037, false);
    for (int id : {1036, 1018, 812}) EXPECT_FALSE(enabled(id)) << id;
    pick(93, 5);
    EXPECT_TRUE(enabled(814));
    EXPECT_FALSE(enabled(811));
    EXPECT_FALSE(shown(219));
    // Box 1035 is still checked from the earlier step, yet 813 is disabled: the kind takes
    // precedence over the check boxes.
    pick(93, 6);
    for (int id : {1035, 1037, 813, 814}) EXPECT_FALSE(enabled(id)) << id;
}

TEST_F(NotificationPageTest, ValidationPacksTheSettingsIntoTheElement) {
    open("NOTIFY");
    // Employee "Bo" after 2.5 hours; second notification from field "Deadline".
    pick(93, 4);
    SetDlgItemTextA(page_, 1008, "2.5");
    SendDlgItemMessageA(page_, 1009, CB_SETCURSEL, 2, 0);
    check(1037, true);
    check(1036, true);
    SendDlgItemMessageA(page_, 812, CB_SETCURSEL, 2, 0);
    // Index 2 is Bo, after the blank entry and Ada, so the key expected at 433 is 70000.
    // Validation stores the item data, not the index.
    SendDlgItemMessageA(page_, 811, CB_SETCURSEL, 2, 0);
    EXPECT_EQ(send(1174), 0);
    EXPECT_EQ(g_notifiedElement[432], 4);
    EXPECT_EQ(bytes::load_i32(g_notifiedElement, 433), 70000);
    EXPECT_FLOAT_EQ(bytes::load_f32(g_notifiedElement, 437), 2.5f);
    EXPECT_EQ(g_notifiedElement[441], 2);
    // The byte at 596 stays 0 because 1035 was never checked, while the byte at 601 becomes 1
    // because 1036 was, with its field key at 602.
    EXPECT_EQ(g_notifiedElement[596], 0);
    EXPECT_EQ(g_notifiedElement[601], 1);
    EXPECT_EQ(bytes::load_i32(g_notifiedElement, 602), 102);

    // Second notification unchecked: the decision duration is not read, even when it is bad.
    check(1037, false);
    SetDlgItemTextA(page_, 1018, "abc");
    EXPECT_EQ(send(1174), 0);
    // The byte at 601 has three states: 0 for a typed duration, 1 for a duration from a field and
    // 2 for no second notification. In the last state the key at 602 is cleared too, although 1036
    // is still checked and Deadline still selected.
    EXPECT_EQ(g_notifiedElement[601], 2);
    EXPECT_EQ(bytes::load_i32(g_notifiedElement, 602), 0);
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(NotificationPageTest, RefusesWhatIsMissingWithItsMessage) {
    struct Case {
        const char* name;
        int kind;
        bool durationFromField;
        const char* duration;
        int32_t code;
    } cases[] = {
        {"employee kind without an employee", 4, false, "1", 20},
        {"container kind without a field", 5, false, "1", 20},
        {"duration field not chosen", 1, true, "", 20},
        {"duration not a number", 2, false, "x", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the boxes of the case before, so that the count of one below belongs to this
        // refusal alone.
        presenter_->clear();
        open("NOTIFY");
        pick(93, c.kind);
        check(1035, c.durationFromField);
        SetDlgItemTextA(page_, 1008, c.duration);
        SendDlgItemMessageA(page_, 1009, CB_SETCURSEL, 1, 0);
        // Without a second notification its duration is not validated, so the refusal can come
        // just from the kind or the first duration.
        check(1037, false);
        EXPECT_EQ(send(1174), c.code);
        ASSERT_EQ(boxTexts().size(), 1u);
        // The code returned is also the catalogue number of the text shown.
        EXPECT_EQ(boxTexts()[0], catalogueText(c.code));
        DestroyWindow(page_);
        page_ = 0;
    }
}

TEST_F(NotificationPageTest, WithoutTheSecondBoxTheDecisionDurationIsAlwaysRead) {
    open("NOTIFY_31");
    pick(93, 1);
    SetDlgItemTextA(page_, 1008, "1");
    SendDlgItemMessageA(page_, 1009, CB_SETCURSEL, 1, 0);
    SetDlgItemTextA(page_, 1018, "3");
    SendDlgItemMessageA(page_, 1019, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(send(1174), 0);
    // This template has no box 1037 to switch the second notification off, so state 2 does not
    // arise here and the typed duration gives 0.
    EXPECT_EQ(g_notifiedElement[601], 0);
    EXPECT_FLOAT_EQ(bytes::load_f32(g_notifiedElement, 482), 3.0f);
    EXPECT_EQ(g_notifiedElement[486], 0);
    // The same text passes in the packing test, where 1037 is unchecked; here it is read and
    // refused.
    SetDlgItemTextA(page_, 1018, "abc");
    EXPECT_EQ(send(1174), 7);
}

TEST_F(NotificationPageTest, ShowsAStoredElement) {
    const std::string name = bytes::pad_text("Approve", 235);
    std::memcpy(g_notifiedElement + 12, name.data(), 235);
    g_notifiedElement[432] = 5;
    bytes::store_i32(g_notifiedElement, 592, 102);
    g_notifiedElement[596] = 1;
    bytes::store_i32(g_notifiedElement, 597, 101);
    // State 0 must come back as 1037 checked and 1036 unchecked: there is a second notification,
    // and its duration is typed.
    g_notifiedElement[601] = 0;
    bytes::store_f32(g_notifiedElement, 482, 4.0f);
    g_notifiedElement[486] = 3;
    open("PROCNOTIFY");
    // Message 1177 carries the record into the controls, so the record must be filled before it is
    // sent.
    EXPECT_EQ(send(1177), 0);
    EXPECT_EQ(SelectedComboText(page_, 93), "Data from Input Container");
    EXPECT_EQ(IsDlgButtonChecked(page_, 1035), BST_CHECKED);
    EXPECT_EQ(SelectedComboText(page_, 813), "Amount");
    EXPECT_EQ(SelectedComboText(page_, 814), "Deadline");
    EXPECT_EQ(IsDlgButtonChecked(page_, 1037), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(page_, 1036), BST_UNCHECKED);
    EXPECT_EQ(SelectedComboText(page_, 1019), "Minutes");
    char text[32] = {};
    GetDlgItemTextA(page_, 1018, text, sizeof text);
    // Compared as a number, so the test does not depend on how many decimals the page writes.
    EXPECT_EQ(std::stod(text), 4.0);
    GetDlgItemTextA(page_, 1005, text, sizeof text);
    EXPECT_STREQ(text, "Approve");
    // No click was simulated, so the enabled state must follow from the stored settings
    // themselves.
    EXPECT_TRUE(enabled(813));
    EXPECT_TRUE(enabled(814));
    // Shown then validated unchanged: the same settings come back.
    EXPECT_EQ(send(1174), 0);
    // These are the values stored above, so showing and packing must be exact inverses for them.
    EXPECT_EQ(bytes::load_i32(g_notifiedElement, 597), 101);
    EXPECT_EQ(bytes::load_i32(g_notifiedElement, 592), 102);
    EXPECT_FLOAT_EQ(bytes::load_f32(g_notifiedElement, 482), 4.0f);
    EXPECT_EQ(g_notifiedElement[486], 3);
}

// Collects the owner and code of each opener call, at file scope because the lambda that fills it
// captures nothing.
std::vector<std::pair<HWND, int32_t>> g_pickSheets;

TEST_F(NotificationPageTest, FieldsAndEmployeeButtonsRunTheirListThenRefillTheCombos) {
    open("NOTIFY");
    pick(93, 4);
    SendDlgItemMessageA(page_, 811, CB_SETCURSEL, 2, 0);
    // Without an opener each button names the list that is missing.
    SendMessageA(page_, WM_COMMAND, MAKEWPARAM(824, BN_CLICKED), 0);
    SendMessageA(page_, WM_COMMAND, MAKEWPARAM(1030, BN_CLICKED), 0);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"The data fields list is not available in this version.",
                                                    "The employee sheet is not available in this version."}));

    // Starts from the services in force, so the combo loaders stay and just the opener is added.
    // SetUp installs a fresh set for the next test.
    NotificationPageServices services = CurrentNotificationPageServices();
    services.openPickSheet = [](HWND owner, int32_t code) { g_pickSheets.push_back({owner, code}); };
    SetNotificationPageServices(services);
    g_pickSheets.clear();
    presenter_->clear();
    SendMessageA(page_, WM_COMMAND, MAKEWPARAM(824, BN_CLICKED), 0);
    SendMessageA(page_, WM_COMMAND, MAKEWPARAM(1030, BN_CLICKED), 0);
    // The sheets are owned by the host, not by the page itself; code 1 asks for the data fields
    // and 6 for the employees.
    EXPECT_EQ(g_pickSheets, (std::vector<std::pair<HWND, int32_t>>{{host_, 1}, {host_, 6}}));
    EXPECT_TRUE(boxTexts().empty());
    // Refilled, not doubled, and the employee chosen before is still chosen.
    EXPECT_EQ(SendDlgItemMessageA(page_, 811, CB_GETCOUNT, 0, 0), 3);
    // The loader appends three entries on each call, so the page must empty the combo box before
    // refilling it. Emptying drops the selection, which the page then has to set again.
    EXPECT_EQ(SelectedComboText(page_, 811), "Bo");
}

}  // namespace
