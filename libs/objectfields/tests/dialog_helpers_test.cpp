// The shared dialog helpers: controls enabled by check boxes, the domain fillers and readers.
#include "libs/objectfields/tests/fields_fixture.h"

#include "libs/objectfields/dialog_helpers.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"
#include "shared/records/org_data_records.h"

#include <iterator>
#include <string>
#include <vector>

namespace {

namespace domain = records::workflow_level_record;

constexpr int kSwitch = 10, kFirst = 11, kSecond = 12, kTarget = 20, kDomainCombo = 30;

// Returns FALSE for everything, leaving the messages to the default handling. Clicks and changes
// therefore have no effect beyond the control, and what the tests see comes from the helpers they
// call.
INT_PTR HelperTestDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Hosts a small modeless dialog with three check boxes, an edit and a combo. The tests set the
// boxes, call a helper directly on the dialog and read the control states back; the domain tests
// fill table 90 first.
class DialogHelpersTest : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        // Static because the template just points to this array, which so stays valid after SetUp
        // has returned.
        static const DialogItem items[] = {
            {.id = kSwitch, .kind = "Button", .caption = "Switch", .style = BS_AUTOCHECKBOX},
            {.id = kFirst, .kind = "Button", .caption = "First", .style = BS_AUTOCHECKBOX},
            {.id = kSecond, .kind = "Button", .caption = "Second", .style = BS_AUTOCHECKBOX},
            {.id = kTarget, .kind = "Edit"},
            {.id = kDomainCombo, .kind = "ComboBox", .style = CBS_DROPDOWNLIST},
        };
        DialogTemplate tpl{};
        tpl.caption = "Helpers";
        tpl.items = items;
        tpl.count = std::size(items);
        dialog_ = CreateDialogIndirectParamA(0, &tpl, frame_, HelperTestDialogProc, 0);
        ASSERT_NE(dialog_, 0u);
        callFields(0);  // binds the library to the host window, as every call does
    }
    // The dialog goes first, since its parent frame_ belongs to the base fixture. The check covers
    // a SetUp that ended before the dialog existed.
    void TearDown() override {
        if (dialog_) DestroyWindow(dialog_);
        FieldsFixture::TearDown();
    }
    void check(int id, bool on) { CheckDlgButton(dialog_, id, on ? BST_CHECKED : BST_UNCHECKED); }
    bool enabled(int id) const { return IsWindowEnabled(GetDlgItem(dialog_, id)) != FALSE; }
    bool checked(int id) const { return IsDlgButtonChecked(dialog_, id) == BST_CHECKED; }
    // Level 0 is a domain, 1 a group and 2 a system; parent is the key of the level above, 0 for a
    // domain.
    void addDomain(int32_t key, const char* name, uint8_t level, int32_t parent) {
        records::RecordBuffer r(domain::size);
        r.set(domain::key, key);
        r.set(domain::name, name);
        r.set(domain::level, level);
        r.set(domain::parent, parent);
        addRecord(90, r);
    }
    HWND dialog_ = 0;
};

// A pair holds when its value is 2 and the box is checked, or 0 and the box is unchecked. Value 1
// does not hold even for a checked box. One failing pair disables the target, and an empty list
// enables it.
TEST_F(DialogHelpersTest, EnableByCheckStates_EveryPairMustHold) {
    struct Case {
        const char* what;
        bool firstChecked;
        std::vector<CheckPair> pairs;
        bool enabled;
    };
    const Case cases[] = {
        {"no pairs", true, {}, true},
        {"state 2 wants it checked", true, {{kFirst, 2}}, true},
        {"state 2, unchecked", false, {{kFirst, 2}}, false},
        {"state 0 wants it unchecked", false, {{kFirst, 0}}, true},
        {"state 1, checked", true, {{kFirst, 1}}, false},
        {"the second pair fails", true, {{kFirst, 2}, {kSecond, 2}}, false},
    };
    // Copied per case because the helper writes into the pairs, which a const table would not
    // allow.
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        // Starts the target in the opposite state, so a helper that did nothing would fail.
        EnableWindow(GetDlgItem(dialog_, kTarget), c.enabled ? FALSE : TRUE);
        check(kFirst, c.firstChecked);
        check(kSecond, false);
        EnableByCheckStates(dialog_, kTarget, static_cast<int32_t>(c.pairs.size()), c.pairs.data());
        EXPECT_EQ(enabled(kTarget), c.enabled);
        // The helper sets the values to 0, so a caller has to fill the array again before the next
        // call.
        for (const CheckPair& p : c.pairs) EXPECT_EQ(p.value, 0);
    }
}

TEST_F(DialogHelpersTest, GroupHelpers_EnableAndCheckTheDefault) {
    struct Case {
        const char* what;
        bool disableWhenChecked;
        bool switchChecked;
        // Index into the pairs of the box to check, or -1 for none. It takes effect just when the
        // group ends up enabled.
        int32_t defaultIndex;
        bool groupEnabled;
        bool firstChecked;
    };
    const Case cases[] = {
        {"unchecked, default -1: nothing checked", true, false, -1, true, false},
        {"unchecked, default 0: first checked", true, false, 0, true, true},
        {"checked: disabled, nothing checked", true, true, 0, false, false},
        {"reversed, checked: enabled, first checked", false, true, 0, true, true},
        {"reversed, unchecked: disabled", false, false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        check(kSwitch, c.switchChecked);
        check(kFirst, false);
        check(kSecond, false);
        // Built anew for each case, as both helpers set the control ids to 0.
        CheckPair pairs[] = {{kFirst, 1}, {kSecond, 1}};
        if (c.disableWhenChecked)
            DisableGroupWhenChecked(dialog_, kSwitch, 2, c.defaultIndex, pairs);
        else
            EnableGroupWhenChecked(dialog_, kSwitch, 2, c.defaultIndex, pairs);
        EXPECT_EQ(enabled(kFirst), c.groupEnabled);
        EXPECT_EQ(enabled(kSecond), c.groupEnabled);
        EXPECT_EQ(checked(kFirst), c.firstChecked);
        EXPECT_FALSE(checked(kSecond));
        EXPECT_EQ(pairs[0].control, 0);
        EXPECT_EQ(pairs[1].control, 0);
    }
}

TEST_F(DialogHelpersTest, DomainReaders_MissingKeyAnswers255AndZero) {
    addDomain(5, "SYS1", 2, 3);
    addDomain(3, "GRP", 1, 1);
    addDomain(1, "DOM", 0, 0);
    struct Case {
        int32_t key;
        int32_t flag;
        int32_t parent;
    };
    // Level 0 is valid, as key 1 shows, so a key that is not found answers 255 instead. Its parent
    // answers 0, the same as a domain's, so only the level tells the two apart.
    const Case cases[] = {{5, 2, 3}, {3, 1, 1}, {1, 0, 0}, {6, 255, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetTable90RecordFlag(c.key), c.flag) << c.key;
        EXPECT_EQ(GetTable90RecordParent(c.key), c.parent) << c.key;
    }
}

TEST_F(DialogHelpersTest, ComboByParent_OnlyThatParentsSystemsWithTheirWholeKeys) {
    // SYSB is left out by its parent 4 and GRP by its level. The keys lie above 65535, so an entry
    // whose data were cut to 16 bits would give 4464 instead of 70000.
    addDomain(70000, "SYSA", 2, 3);
    addDomain(70001, "SYSB", 2, 4);
    addDomain(70002, "SYSC", 2, 3);
    addDomain(3, "GRP", 1, 1);
    FillComboFromTable90ByParent(dialog_, kDomainCombo, 2, 3);
    std::vector<std::pair<std::string, LRESULT>> entries;
    for (int i = 0; i < SendDlgItemMessageA(dialog_, kDomainCombo, CB_GETCOUNT, 0, 0); ++i) {
        char text[32] = {};
        SendDlgItemMessageA(dialog_, kDomainCombo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        entries.emplace_back(text, SendDlgItemMessageA(dialog_, kDomainCombo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    }
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, LRESULT>>{{"SYSA", 70000}, {"SYSC", 70002}}));
    // The count of 1 also shows that the combo is emptied before it is filled; otherwise the two
    // systems from the first call would make it 3.
    FillComboFromTable90(dialog_, kDomainCombo, 1);
    EXPECT_EQ(SendDlgItemMessageA(dialog_, kDomainCombo, CB_GETCOUNT, 0, 0), 1);
}

}  // namespace
