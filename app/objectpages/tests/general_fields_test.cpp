// Reading and checking the general fields of a task-like element from a dialog of the shared
// controls: occurrence number, abbreviation, durations and the start option. Codes, control ids
// and offsets are stated as numbers.
#include "app/objectpages/task/general_fields.h"

#include "app/documents/process_slots.h"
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

const DialogItem kGeneralFieldItems[] = {
    {.id = 1002, .kind = "Edit"},      {.id = 451, .kind = "Edit"},
    {.id = 1010, .kind = "ComboBox", .style = CBS_DROPDOWNLIST},
    {.id = 1008, .kind = "Edit"},      {.id = 1009, .kind = "ComboBox", .style = CBS_DROPDOWNLIST},
    {.id = 1018, .kind = "Edit"},      {.id = 1019, .kind = "ComboBox", .style = CBS_DROPDOWNLIST},
    {.id = 1028, .kind = "Edit"},      {.id = 732, .kind = "ComboBox", .style = CBS_DROPDOWNLIST},
    {.id = 555, .kind = "Edit"},
    {.id = 1013, .kind = "ComboBox", .style = CBS_DROPDOWN},
    {.id = 470, .kind = "ComboBox", .style = CBS_DROPDOWNLIST},
    {.id = 287, .kind = "ComboBox", .style = CBS_DROPDOWNLIST},
    {.id = 471, .kind = "ComboBox", .style = CBS_DROPDOWNLIST},
    {.id = 239, .kind = "ComboBox", .style = CBS_DROPDOWNLIST},
};

INT_PTR GeneralFieldsTestProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

struct GeneralInput {
    std::string occurrence, abbreviation, elapsed;
    int elapsedUnit;
    std::string working;
    int workingUnit;
    int option;
    std::string value;
};

class GeneralFieldsTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createSmallOrganisation();
        const int32_t process = newProcess("General fields");
        ASSERT_NE(process, 0);
        ASSERT_EQ(SelectCurrentProcess(process), 0);
        DialogTemplate t;
        t.style = WS_POPUP;
        t.items = kGeneralFieldItems;
        t.count = std::size(kGeneralFieldItems);
        dialog_ = CreateDialogIndirectParamA(GetModuleHandle(nullptr), &t, 0, GeneralFieldsTestProc, 0);
        ASSERT_NE(dialog_, 0u);
        for (int combo : {1009, 1019}) {
            for (const char* unit : {"Weeks", "Days", "Hours", "Minutes", "Seconds"})
                SendDlgItemMessageA(dialog_, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(unit));
        }
        for (const char* option : {"ASAP", "Date (M/D)", "Day (1-31)", "Time (am/pm)", "Day of Week(1-7)"})
            SendDlgItemMessageA(dialog_, 732, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(option));
        ShowWindow(dialog_, SW_SHOW);
    }
    void TearDown() override {
        DestroyWindow(dialog_);
        OrganisationFixture::TearDown();
    }
    int32_t read(const GeneralInput& in, std::vector<uint8_t>& element) {
        element.assign(667, 0);
        element[350] = 2;
        SetDlgItemTextA(dialog_, 1002, in.occurrence.c_str());
        SetDlgItemTextA(dialog_, 451, in.abbreviation.c_str());
        SetDlgItemTextA(dialog_, 1008, in.elapsed.c_str());
        SendDlgItemMessageA(dialog_, 1009, CB_SETCURSEL, static_cast<WPARAM>(in.elapsedUnit), 0);
        SetDlgItemTextA(dialog_, 1018, in.working.c_str());
        SendDlgItemMessageA(dialog_, 1019, CB_SETCURSEL, static_cast<WPARAM>(in.workingUnit), 0);
        SendDlgItemMessageA(dialog_, 732, CB_SETCURSEL, static_cast<WPARAM>(in.option), 0);
        SetDlgItemTextA(dialog_, 555, in.value.c_str());
        return ReadGeneralFields(dialog_, element.data());
    }
    HWND dialog_ = 0;
};

TEST_F(GeneralFieldsTest, ChecksGiveTheirCodesWithTheFocusOnTheControl) {
    struct Case {
        GeneralInput in;
        int32_t code;
        int focus;  // 0: no check failed
    } const cases[] = {
        {{"", "ABCDEFGHI", "2", 1, "1", 1, 0, ""}, 102, 451},
        {{"100", "A", "2", 1, "1", 1, 0, ""}, 90, 1002},
        {{"x", "A", "2", 1, "1", 1, 0, ""}, 90, 1002},
        {{"", "A", "2", 1, "3", 1, 0, ""}, 171, 1018},
        {{"", "A", "2", 1, "1", 1, 2, "32"}, 115, 555},
        {{"", "A", "2", 1, "1", 1, 2, "0"}, 114, 555},
        {{"", "A", "2", 1, "1", 1, 2, "123"}, 115, 555},
        {{"", "A", "2", 1, "1", 1, 4, "8"}, 115, 555},
        {{"", "A", "2", 1, "1", 1, 4, "0"}, 114, 555},
        {{"", "A", "2", 1, "1", 1, 0, "5"}, 115, 555},
        {{"", "A", "2", 1, "1", 1, 2, ""}, 115, 555},
        {{"", "A", "2", 1, "1", 1, 3, "25:00"}, 115, 555},
        {{"", "A", "abc", 1, "1", 1, 0, ""}, 7, 1008},
        {{"", "A", "-3", 1, "-5", 1, 0, ""}, 5, 1008},
        {{"", "A", "2", 1, "-1", 1, 0, ""}, 5, 1018},
        {{"", "A", "2", 1, "1", 1, 2, "31"}, 0, 0},
        {{"", "A", "2", 1, "1", 1, 4, "7"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.in.value << " " << c.in.abbreviation);
        std::vector<uint8_t> element;
        SetFocus(dialog_);
        EXPECT_EQ(read(c.in, element), c.code);
        if (c.focus != 0) {
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog_, c.focus));
        }
    }
}

TEST_F(GeneralFieldsTest, StoresTheFieldsItRead) {
    std::vector<uint8_t> element;
    ASSERT_EQ(read({"7", "  abc ", "2", 1, "1", 2, 2, " 15 "}, element), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(element.data() + 248)), "07");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(element.data() + 277), 8), "abc     ");
    char shown[20] = {};
    GetDlgItemTextA(dialog_, 451, shown, sizeof(shown));
    EXPECT_STREQ(shown, "abc     ");
    EXPECT_FLOAT_EQ(bytes::load_f32(element.data(), 263), 2.0f);
    EXPECT_EQ(element[267], 1);
    EXPECT_FLOAT_EQ(bytes::load_f32(element.data(), 360), 1.0f);
    EXPECT_EQ(element[364], 2);
    EXPECT_EQ(element[353], 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(element.data() + 354)), "15");
    GetDlgItemTextA(dialog_, 555, shown, sizeof(shown));
    EXPECT_STREQ(shown, "15");
    EXPECT_EQ(element[370], ' ');
    // No occurrence number is "00".
    ASSERT_EQ(read({"", "", "1", 1, "1", 1, 0, ""}, element), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(element.data() + 248)), "00");
}

TEST_F(GeneralFieldsTest, KeyReadersTakeWholeKeysOfVisibleCombos) {
    using Reader = int32_t (*)(HWND, int32_t*);
    const struct {
        int combo;
        Reader read;
    } readers[] = {{1013, ReadNameComboKey}, {470, ReadOrgUnitComboKey}, {287, ReadFunctionComboKey},
                   {471, ReadUnitListComboKey}, {239, ReadRoleComboKey}};
    for (const auto& r : readers) {
        SCOPED_TRACE(r.combo);
        HWND combo = GetDlgItem(dialog_, r.combo);
        SendMessageA(combo, CB_RESETCONTENT, 0, 0);
        int32_t field = 5;
        // Nothing selected.
        EXPECT_EQ(r.read(dialog_, &field), 91);
        EXPECT_EQ(field, 0);
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("First"));
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Second"));
        SendMessageA(combo, CB_SETITEMDATA, 0, 3);
        SendMessageA(combo, CB_SETITEMDATA, 1, 70000);
        SendMessageA(combo, CB_SETCURSEL, 1, 0);
        // A key above 65535 comes back whole.
        EXPECT_EQ(r.read(dialog_, &field), 0);
        EXPECT_EQ(field, 70000);
        // A hidden combo is not read.
        ShowWindow(combo, SW_HIDE);
        field = 5;
        EXPECT_EQ(r.read(dialog_, &field), 0);
        EXPECT_EQ(field, 0);
        ShowWindow(combo, SW_SHOW);
    }
    // The calendar's number sits in its entry's text from character 84 on.
    char text[100] = {};
    std::memset(text, ' ', 84);
    std::memcpy(text, "Standard", 8);
    WriteItemNumberSuffix(text, 70001);
    SendDlgItemMessageA(dialog_, 1010, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendDlgItemMessageA(dialog_, 1010, CB_SETCURSEL, 0, 0);
    int32_t calendar = 0;
    ReadCalendarComboKey(dialog_, &calendar);
    EXPECT_EQ(calendar, 70001);
}

}  // namespace
