// The general fields shown: the combos filled, repository objects selected by key, an element
// loaded from table 15 or reset to its defaults, and its durations shown. Control ids, offsets and
// texts are stated as numbers and literals.
#include "app/objectpages/task/general_fields.h"

#include "app/base/org_values.h"
#include "app/documents/process_slots.h"
#include "app/repository/list_fillers.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

const DialogItem kDisplayedFieldItems[] = {
    {.id = 1002, .kind = "Edit"},  {.id = 1014, .kind = "Edit"},  {.id = 451, .kind = "Edit"},
    {.id = 411, .kind = "Static"}, {.id = 1008, .kind = "Edit"},  {.id = 1018, .kind = "Edit"},
    {.id = 1028, .kind = "Edit"},  {.id = 726, .kind = "Static"}, {.id = 728, .kind = "Edit"},
    {.id = 729, .kind = "Static"}, {.id = 555, .kind = "Edit"},
    {.id = 1013, .kind = "ComboBox", .style = CBS_DROPDOWN},
    {.id = 1009, .kind = "ComboBox", .style = CBS_DROPDOWNLIST},
    {.id = 1019, .kind = "ComboBox", .style = CBS_DROPDOWNLIST},
    {.id = 1010, .kind = "ComboBox", .style = CBS_DROPDOWNLIST},
    {.id = 732, .kind = "ComboBox", .style = CBS_DROPDOWNLIST},
    {.id = 470, .kind = "ComboBox", .style = CBS_DROPDOWNLIST},
    {.id = 471, .kind = "ComboBox", .style = CBS_DROPDOWNLIST},
    {.id = 287, .kind = "ComboBox", .style = CBS_DROPDOWNLIST},
    {.id = 239, .kind = "ComboBox", .style = CBS_DROPDOWNLIST},
    {.id = 301, .kind = "ComboBox", .style = CBS_DROPDOWNLIST},
    {.id = 738, .kind = "ComboBox", .style = CBS_DROPDOWNLIST},
    {.id = 96, .kind = "ComboBox", .style = CBS_DROPDOWNLIST},
    {.id = 611, .kind = "ComboBox", .style = CBS_DROPDOWNLIST},
    {.id = 612, .kind = "ComboBox", .style = CBS_DROPDOWNLIST},
    {.id = 1011, .kind = "ComboBox", .style = CBS_DROPDOWNLIST},
};

INT_PTR DisplayedFieldsTestProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

std::string Padded(const std::string& name) { return bytes::pad_text(name, 35); }

std::vector<uint8_t> NamedRecord(size_t size, int32_t key, const std::string& name) {
    std::vector<uint8_t> r(size, 0);
    bytes::store_i32(r.data(), 0, key);
    std::memcpy(r.data() + 4, Padded(name).data(), 35);
    return r;
}

class GeneralFieldDisplayTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createSmallOrganisation();
        // A unit and a role whose keys do not fit 16 bits, a calendar, a task definition with its
        // two note keys, and code-list entries of kinds 4 and 5 that share key 7.
        ASSERT_EQ(addOrgRecord(2, NamedRecord(85, 70000, "Remote Office")), 0);
        ASSERT_EQ(addOrgRecord(3, NamedRecord(218, 70002, "Courier")), 0);
        std::vector<uint8_t> calendar = NamedRecord(312, 5, "Office hours");
        std::memcpy(calendar.data() + 40, "WWWWWNN", 7);
        ASSERT_EQ(addOrgRecord(8, calendar), 0);
        std::vector<uint8_t> task(384, 0);
        bytes::store_i32(task.data(), 0, 40);
        std::memcpy(task.data() + 5, "Check order", 11);
        bytes::store_i32(task.data(), 280, 11);
        bytes::store_i32(task.data(), 284, 22);
        ASSERT_EQ(addOrgRecord(10, task), 0);
        for (uint8_t kind : {5, 4}) {
            std::vector<uint8_t> entry(69, 0);
            entry[0] = kind;
            bytes::store_i32(entry.data(), 1, 7);
            std::memcpy(entry.data() + 5, kind == 4 ? "Weekly" : "Urgent", 6);
            ASSERT_EQ(addOrgRecord(6, entry), 0);
        }
        const int32_t process = newProcess("General fields shown");
        ASSERT_NE(process, 0);
        ASSERT_EQ(SelectCurrentProcess(process), 0);
        DialogTemplate t;
        t.style = WS_POPUP;
        t.items = kDisplayedFieldItems;
        t.count = std::size(kDisplayedFieldItems);
        dialog_ = CreateDialogIndirectParamA(GetModuleHandle(nullptr), &t, 0, DisplayedFieldsTestProc, 0);
        ASSERT_NE(dialog_, 0u);
        // The organisation combos as the pages fill them: names padded to 35 characters.
        for (int combo : {470, 471, 287, 738}) {
            for (const char* unit : {"Sales", "Finance", "Remote Office"}) add(combo, Padded(unit));
        }
        for (int combo : {239, 301}) {
            for (const char* role : {"Clerk", "Courier"}) add(combo, Padded(role));
        }
        add(1013, "Check order");
        SendDlgItemMessageA(dialog_, 1013, CB_SETITEMDATA, 0, 40);
        add(1011, Padded("Weekly"));
        SendDlgItemMessageA(dialog_, 1011, CB_SETITEMDATA, 0, 7);
        InstallObjectDialogFillers();
        FillGeneralCombos(dialog_);
        ShowWindow(dialog_, SW_SHOW);
    }
    void TearDown() override {
        SetGeneralComboFillers({});
        DestroyWindow(dialog_);
        OrganisationFixture::TearDown();
    }
    void add(int combo, const std::string& text) {
        SendDlgItemMessageA(dialog_, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    std::string text(int id) const {
        char buffer[300] = {};
        GetDlgItemTextA(dialog_, id, buffer, sizeof(buffer));
        return buffer;
    }
    // The selected entry's text without its padding; "-" when nothing is selected.
    std::string selected(int combo) const {
        const LRESULT index = SendDlgItemMessageA(dialog_, combo, CB_GETCURSEL, 0, 0);
        if (index < 0) return "-";
        char buffer[300] = {};
        SendDlgItemMessageA(dialog_, combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
        std::string s = buffer;
        if (s.size() > 84) s.resize(84);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    std::vector<std::string> entries(int combo) const {
        std::vector<std::string> out;
        const LRESULT count = SendDlgItemMessageA(dialog_, combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char buffer[300] = {};
            SendDlgItemMessageA(dialog_, combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
            out.push_back(buffer);
        }
        return out;
    }
    bool visible(int id) const { return IsWindowVisible(GetDlgItem(dialog_, id)) != 0; }
    HWND dialog_ = 0;
};

TEST_F(GeneralFieldDisplayTest, FillsTheGeneralCombos) {
    EXPECT_EQ(entries(1009), (std::vector<std::string>{"Weeks", "Days", "Hours", "Minutes", "Seconds"}));
    EXPECT_EQ(entries(1019), entries(1009));
    // The default unit is days.
    EXPECT_EQ(selected(1009), "Days");
    EXPECT_EQ(selected(1019), "Days");
    EXPECT_EQ(entries(732),
              (std::vector<std::string>{"ASAP", "Date (M/D)", "Day (1-31)", "Time (24 hr)", "Day of Week(1-7)"}));
    EXPECT_EQ(selected(732), "ASAP");
    EXPECT_EQ(entries(96), (std::vector<std::string>{"", "High", "Medium", "Low"}));
    EXPECT_EQ(selected(96), "-");
    // The calendars with their whole keys; 611 an empty entry numbered 0 before the kind-5 entries.
    const std::vector<std::string> calendars = entries(1010);
    ASSERT_EQ(calendars.size(), 3u);  // the two of a new organisation and ours
    EXPECT_EQ(calendars[2].substr(0, 12), "Office hours");
    EXPECT_EQ(SendDlgItemMessageA(dialog_, 1010, CB_GETITEMDATA, 2, 0), 5);
    const std::vector<std::string> pairs = entries(611);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(ReadItemNumberSuffix(pairs[0].c_str()), 0);
    EXPECT_EQ(pairs[0].find_first_not_of(' '), 84u);
    EXPECT_EQ(pairs[1].substr(0, 6), "Urgent");
    EXPECT_EQ(ReadItemNumberSuffix(pairs[1].c_str()), 7);
    EXPECT_EQ(entries(612).size(), 1u);

    // Day before month and the 12-hour clock change the two option texts.
    OrgValues().dateOrder = 2;
    OrgValues().timeFormat = 0;
    FillGeneralCombos(dialog_);
    EXPECT_EQ(entries(732),
              (std::vector<std::string>{"ASAP", "Date (D/M)", "Day (1-31)", "Time (am/pm)", "Day of Week(1-7)"}));
    // Refilling does not pile up entries.
    EXPECT_EQ(entries(611).size(), 2u);
    EXPECT_EQ(entries(1009).size(), 5u);
}

TEST_F(GeneralFieldDisplayTest, SelectsOrganisationObjectsByKey) {
    struct Case {
        int32_t unit, kind;
        const char* shown;  // text 411
        const char* list;   // 471
        const char* combo;  // 470 ("-" none)
    } const cases[] = {
        {0, 5, "", "-", "Sales"},        // an external entity without a unit: the first unit
        {0, 1, "", "-", "-"},            // a task without one: nothing
        {2, 1, "Finance", "Finance", "-"},
        {2, 19, "Finance", "Finance", "Finance"},
        {70000, 3, "Remote Office", "Remote Office", "Remote Office"},
        {99, 3, "", "-", "-"},           // a unit that cannot be read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " kind " << c.kind);
        SendDlgItemMessageA(dialog_, 470, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetDlgItemTextA(dialog_, 411, "stale");
        SelectOrgUnitCombo(dialog_, c.unit, c.kind);
        EXPECT_EQ(text(411), c.shown);
        EXPECT_EQ(selected(471), c.list);
        EXPECT_EQ(selected(470), c.combo);
    }

    SelectFunctionCombo(dialog_, 70000);
    EXPECT_EQ(selected(287), "Remote Office");
    SelectFunctionCombo(dialog_, 0);
    EXPECT_EQ(selected(287), "-");
    SelectRoleCombo(dialog_, 70002);
    EXPECT_EQ(selected(239), "Courier");
    SelectRoleCombo(dialog_, 12345);
    EXPECT_EQ(selected(239), "-");
    SelectSecondRoleCombo(dialog_, 1);
    EXPECT_EQ(selected(301), "Clerk");

    SelectOrgUnitInCombo(dialog_, 2, 738);
    EXPECT_EQ(selected(738), "Finance");
    SelectOrgUnitInCombo(dialog_, -1, 738);
    EXPECT_EQ(selected(738), "Finance");
    SelectOrgUnitInCombo(dialog_, 0, 738);
    EXPECT_EQ(selected(738), "Sales");

    SelectKindFiveListEntry(dialog_, 7);
    EXPECT_EQ(selected(611), "Urgent");
    SelectKindFiveListEntry(dialog_, 0);
    EXPECT_EQ(selected(611), "");
    // Key 7 is also a kind-5 entry; the kind-4 one is selected.
    SelectKindFourListEntry(dialog_, 7);
    EXPECT_EQ(selected(1011), "Weekly");
    SelectKindFourListEntry(dialog_, 8);
    EXPECT_EQ(selected(1011), "-");

    EXPECT_EQ(SelectCalendarCombo(dialog_, 5), 0);
    EXPECT_EQ(selected(1010), "Office hours");
    EXPECT_NE(SelectCalendarCombo(dialog_, 6), 0);
    EXPECT_EQ(selected(1010), "-");
}

TEST_F(GeneralFieldDisplayTest, TaskDefinitionNotesKeys) {
    EXPECT_EQ(TaskDefinitionNotesKey(0, 40, 1), 11);
    EXPECT_EQ(TaskDefinitionNotesKey(0, 40, 0), 22);
    EXPECT_EQ(TaskDefinitionNotesKey(0, 41, 0), 0);
    // From the name combo's selection, or 0 when none is selected.
    EXPECT_EQ(TaskDefinitionNotesKey(dialog_, 0, 0), 0);
    SendDlgItemMessageA(dialog_, 1013, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(TaskDefinitionNotesKey(dialog_, 0, 0), 22);
}

TEST_F(GeneralFieldDisplayTest, LoadsAnElementIntoItsControls) {
    std::vector<uint8_t> stored(667, 0);
    bytes::store_i32(stored.data(), 4, 30);
    bytes::store_i32(stored.data(), 8, 40);
    std::memcpy(stored.data() + 12, "Check order", 11);
    std::memcpy(stored.data() + 248, "00", 3);
    bytes::store_i32(stored.data(), 251, 70000);
    bytes::store_i32(stored.data(), 255, 70002);
    bytes::store_i32(stored.data(), 259, 2);
    bytes::store_f32(stored.data(), 263, 3.0f);
    stored[267] = 1;
    bytes::store_i32(stored.data(), 268, 5);
    std::memcpy(stored.data() + 277, "CHK     ", 8);
    stored[350] = 1;
    stored[353] = 2;
    std::memcpy(stored.data() + 354, "15", 2);
    bytes::store_f32(stored.data(), 360, 2.0f);
    stored[364] = 1;
    bytes::store_i32(stored.data(), 366, 7);
    bytes::store_i32(stored.data(), 388, 7);
    ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, stored.data()).status, 0);

    std::vector<uint8_t> element(667, 0);
    bytes::store_i32(element.data(), 4, 30);
    SetDlgItemTextA(dialog_, 1002, "stale");
    ASSERT_EQ(LoadGeneralFields(dialog_, element.data()), 0);
    EXPECT_EQ(element, stored);
    EXPECT_EQ(selected(1013), "Check order");
    EXPECT_EQ(text(1002), "");  // "00" is not shown
    EXPECT_EQ(text(451), "CHK     ");
    EXPECT_EQ(text(411), "Remote Office");
    EXPECT_EQ(selected(471), "Remote Office");
    EXPECT_EQ(selected(287), "Finance");
    EXPECT_EQ(selected(239), "Courier");
    EXPECT_EQ(selected(1010), "Office hours");
    EXPECT_EQ(selected(611), "Urgent");
    EXPECT_EQ(selected(1011), "Weekly");
    EXPECT_EQ(text(1008), "3.00");
    EXPECT_EQ(selected(1009), "Days");
    EXPECT_EQ(text(1018), "2.00");
    EXPECT_EQ(selected(732), "Day (1-31)");
    EXPECT_EQ(text(555), "15");

    // Read back, the code-list entries and the calendar keep their keys.
    std::vector<uint8_t> readBack = element;
    bytes::store_i32(readBack.data(), 366, 0);
    bytes::store_i32(readBack.data(), 388, 0);
    bytes::store_i32(readBack.data(), 268, 0);
    ASSERT_EQ(ReadGeneralFields(dialog_, readBack.data()), 0);
    EXPECT_EQ(bytes::load_i32(readBack.data(), 366), 7);
    EXPECT_EQ(bytes::load_i32(readBack.data(), 388), 7);
    EXPECT_EQ(bytes::load_i32(readBack.data(), 268), 5);

    // A shown occurrence number and a stored date (month 3, day 9) and time (14:05).
    std::memcpy(stored.data() + 248, "04", 3);
    stored[353] = 1;
    std::memcpy(stored.data() + 354, " 309", 5);
    ASSERT_EQ(RunRepoRequest(repo_op::Update, 15, 1, 1, stored.data()).status, 0);
    ASSERT_EQ(LoadGeneralFields(dialog_, element.data()), 0);
    EXPECT_EQ(text(1002), "04");
    EXPECT_EQ(text(1014), "04");
    EXPECT_EQ(text(555), " 3/09");
    stored[353] = 3;
    std::memcpy(stored.data() + 354, "1405", 5);
    ASSERT_EQ(RunRepoRequest(repo_op::Update, 15, 1, 1, stored.data()).status, 0);
    ASSERT_EQ(LoadGeneralFields(dialog_, element.data()), 0);
    EXPECT_EQ(text(555), "14:05");

    // A key with no stored element: a status, and the record as it was.
    std::vector<uint8_t> missing(667, 0x5A);
    bytes::store_i32(missing.data(), 4, 31);
    const std::vector<uint8_t> before = missing;
    EXPECT_NE(LoadGeneralFields(dialog_, missing.data()), 0);
    EXPECT_EQ(missing, before);
}

TEST_F(GeneralFieldDisplayTest, ResetGivesTheDefaultsOfANewElement) {
    std::vector<uint8_t> element(667, 0x5A);
    for (int id : {411, 451, 1002}) SetDlgItemTextA(dialog_, id, "old");
    SendDlgItemMessageA(dialog_, 1010, CB_SETCURSEL, 1, 0);
    ResetGeneralFields(dialog_, element.data());
    for (int id : {411, 451, 1002}) EXPECT_EQ(text(id), "") << id;
    EXPECT_EQ(selected(1010), "-");
    EXPECT_EQ(bytes::load_i32(element.data(), 268), 0);
    EXPECT_EQ(element[12], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(element.data() + 248)), "00");
    for (size_t offset : {251u, 255u, 259u, 273u, 346u, 366u, 375u}) EXPECT_EQ(bytes::load_i32(element.data(), offset), 0) << offset;
    EXPECT_EQ(element[277], 0);
    EXPECT_FLOAT_EQ(bytes::load_f32(element.data(), 263), 1.0f);
    EXPECT_EQ(element[267], 1);
    EXPECT_FLOAT_EQ(bytes::load_f32(element.data(), 360), 1.0f);
    EXPECT_EQ(element[364], 1);
    EXPECT_EQ(element[354], 0);
    for (size_t offset : {286u, 301u, 316u, 331u}) EXPECT_EQ(element[offset], 0) << offset;
    EXPECT_EQ(element[370], ' ');
    EXPECT_EQ(bytes::load_i32(element.data(), 371), 1);
    // Untouched: the key and the kind.
    EXPECT_EQ(bytes::load_i32(element.data(), 4), 0x5A5A5A5A);
    EXPECT_EQ(element[350], 0x5A);
    EXPECT_EQ(text(1008), "1.00");
    EXPECT_EQ(text(1028), "0.00");
}

TEST_F(GeneralFieldDisplayTest, ShowsElapsedWorkingAndWaitDurations) {
    struct Case {
        float elapsed;
        uint8_t elapsedUnit;
        float working;
        uint8_t workingUnit;
        const char* wait;
        const char* waitUnit;
    } const cases[] = {
        {3, 1, 2, 1, "1.00", "Days"},
        {2, 2, 2, 2, "0.00", "Hours"},
        // Units that differ: the wait is in the elapsed unit, on the calendar's 8-hour day.
        {10, 2, 1, 1, "2.00", "Hours"},
        {1, 1, 4, 2, "0.50", "Days"},
        {2, 1, 3, 1, "", ""},  // working longer than elapsed: no wait shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        std::vector<uint8_t> element(667, 0);
        bytes::store_f32(element.data(), 263, c.elapsed);
        element[267] = c.elapsedUnit;
        bytes::store_f32(element.data(), 360, c.working);
        element[364] = c.workingUnit;
        SetDlgItemTextA(dialog_, 1028, "stale");
        ShowElementDurations(dialog_, element.data());
        EXPECT_EQ(text(1028), c.wait);
        EXPECT_EQ(text(726), c.waitUnit);
        EXPECT_EQ(text(728), text(1018));
    }
    EXPECT_EQ(text(729), "Days");
    EXPECT_FALSE(visible(728));
    EXPECT_FALSE(visible(729));
    EXPECT_TRUE(visible(1018));
    EXPECT_TRUE(visible(1019));

    // From a task definition: a wait of 0 is not shown.
    std::vector<uint8_t> definition(384, 0);
    bytes::store_f32(definition.data(), 257, 4.0f);
    definition[261] = 2;
    bytes::store_f32(definition.data(), 271, 4.0f);
    definition[275] = 2;
    ShowDefinitionDurations(dialog_, definition.data());
    EXPECT_EQ(text(1008), "4.00");
    EXPECT_EQ(selected(1019), "Hours");
    EXPECT_EQ(text(1028), "");
    bytes::store_f32(definition.data(), 271, 1.5f);
    ShowDefinitionDurations(dialog_, definition.data());
    EXPECT_EQ(text(1028), "2.50");
    EXPECT_EQ(text(726), "Hours");
}

}  // namespace
