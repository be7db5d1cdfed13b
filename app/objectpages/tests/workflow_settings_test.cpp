// The process and activity workflow settings pages over the host's working settings record: what a
// new process shows, what the Inherited boxes enable and default, what validation stores or refuses
// for the keep times, and the event filter texts stored with the dialog's save.
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/task/workflow_settings.h"

#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/documents/long_texts.h"
#include "app/documents/process_slots.h"
#include "app/orgdialogs/org_services.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class WorkflowSettingsPagesTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        ResetObjectDialogHostForTest();
        RegisterWorkflowSettingsTemplates(GetModuleHandle(nullptr));
        process_ = newProcess("Settled", 3);
        ASSERT_NE(process_, 0);
        ASSERT_EQ(SelectCurrentProcess(process_), 0);
        ASSERT_EQ(ReadOrNewWorkflowSettings(0, 0, settings()), 0);
        host_ = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 500, 0, 0, 0, nullptr);
    }
    void TearDown() override {
        for (HWND page : pages_) {
            SendMessageA(page, 1176, 0, 0);
            DestroyWindow(page);
        }
        DestroyWindow(host_);
        ResetObjectDialogHostForTest();
        OrganisationFixture::TearDown();
    }
    static uint8_t* settings() { return ObjectDialogWorkingData().settings; }
    HWND open(const char* name) {
        DLGPROC procedure = std::strcmp(name, "TABPATACT") == 0 ? ActivitySettingsPageDlgProc : ProcessSettingsPageDlgProc;
        HWND page = CreateDialogParamA(GetModuleHandle(nullptr), name, host_, procedure, 0);
        EXPECT_NE(page, 0u);
        pages_.push_back(page);
        return page;
    }
    static int32_t send(HWND page, UINT message) {
        int refused = -1;
        SendMessageA(page, message, 0, reinterpret_cast<LPARAM>(&refused));
        return refused;
    }
    // A click as the button sends it: the state changes, then the page hears of it.
    static void click(HWND page, int id, bool on = true) {
        CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED);
        SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, 0), static_cast<LPARAM>(GetDlgItem(page, id)));
    }
    static bool checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
    static bool enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != 0; }
    static std::string blockText(int32_t index) {
        HGLOBAL block = EventFilterBlock(index);
        auto* b = static_cast<uint8_t*>(GlobalLock(block));
        std::string text = ObjectNotesText(b);
        GlobalUnlock(block);
        return text;
    }
    // What the event filter dialog leaves in a block: a new text, or the inherited mark.
    static void editBlock(int32_t index, const std::string& text, int32_t inherited) {
        HGLOBAL block = EventFilterBlock(index);
        auto* b = static_cast<uint8_t*>(GlobalLock(block));
        if (HGLOBAL old = bytes::load_u32(b, 261)) GlobalFree(old);
        bytes::store_u32(b, 261, NewTextBlock(text));
        bytes::store_i32(b, 265, static_cast<int32_t>(text.size()));
        bytes::store_i32(b, 289, inherited);
        GlobalUnlock(block);
    }

    int32_t process_ = 0;
    HWND host_ = 0;
    std::vector<HWND> pages_;
};

TEST_F(WorkflowSettingsPagesTest, NewProcessShowsEveryOptionInheritedAndDisabled) {
    const uint8_t* r = settings();
    EXPECT_EQ(r[8], 0);
    for (int at : {9, 10, 11, 12, 13, 19, 25, 26, 27, 28, 29, 30, 31, 37}) EXPECT_EQ(r[at], 10) << "byte " << at;
    for (int at : {14, 18, 20, 24, 32, 33, 34, 35, 36, 38, 42}) EXPECT_EQ(r[at], 0) << "byte " << at;

    HWND process = open("TABPATPROCTIME");
    for (int box : {1236, 1239, 1244, 1242, 1241, 1240, 1243}) EXPECT_TRUE(checked(process, box)) << box;
    for (int option : {1030, 1032, 1031, 1237, 1033, 1034, 1035, 1045, 1046, 1049, 1036, 1037, 1038, 1039, 1009,
                       1011, 1010, 1040, 1041, 1012, 1015, 1013, 1016, 1027})
        EXPECT_FALSE(enabled(process, option)) << option;
    // An inherited keep time shows "Specific", the first unit and the amount 0.
    EXPECT_TRUE(checked(process, 1010));
    EXPECT_EQ(SendDlgItemMessageA(process, 1041, CB_GETCURSEL, 0, 0), 0);
    char amount[20] = {};
    GetDlgItemTextA(process, 1040, amount, sizeof amount);
    EXPECT_STREQ(amount, "0");

    HWND activity = open("TABPATACT");
    for (int box : {1236, 1243, 1239, 1248, 1240, 1242, 1241}) EXPECT_TRUE(checked(activity, box)) << box;
    for (int option : {1019, 1021, 1237, 1238, 1020, 1022, 1023}) EXPECT_FALSE(enabled(activity, option)) << option;
}

TEST_F(WorkflowSettingsPagesTest, UncheckingInheritedDefaultsRadioGroupsButNotAutonomy) {
    settings()[33] = 1;  // Staff, kept under the inherited mark
    HWND page = open("TABPATPROCTIME");
    struct Case {
        int inherited;
        int defaulted;  // 0: nothing is checked by default
        std::vector<int> enabledNow;
    } cases[] = {
        {1239, 1033, {1033, 1034, 1035, 1045}},
        {1244, 1046, {1046, 1049}},
        {1242, 1036, {1036, 1037}},
        {1241, 1038, {1038, 1039}},
        {1236, 0, {1030, 1032, 1031, 1237}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inherited);
        click(page, c.inherited, false);
        if (c.defaulted != 0) { EXPECT_TRUE(checked(page, c.defaulted)); }
        for (int id : c.enabledNow) EXPECT_TRUE(enabled(page, id)) << id;
    }
    for (int box : {1030, 1032, 1031, 1237}) EXPECT_FALSE(checked(page, box)) << box;
    ASSERT_EQ(send(page, 1174), 0);
    const uint8_t* r = settings();
    EXPECT_EQ(r[9], 0);
    EXPECT_EQ(r[10], 0);
    EXPECT_EQ(r[37], 0);
    EXPECT_EQ(r[11], 0);
    EXPECT_EQ(r[12], 0);
    EXPECT_EQ(r[33], 0);
    EXPECT_EQ(r[19], 10);
    EXPECT_EQ(r[13], 10);

    // Choosing "Never" disables the amount and unit; "Specific" enables them again.
    click(page, 1240, false);
    EXPECT_TRUE(enabled(page, 1040));
    click(page, 1010, false);
    click(page, 1009);
    EXPECT_FALSE(enabled(page, 1040));
    EXPECT_FALSE(enabled(page, 1041));
    CheckDlgButton(page, 1009, BST_UNCHECKED);
    click(page, 1010);
    EXPECT_TRUE(enabled(page, 1040));
    EXPECT_TRUE(enabled(page, 1041));
}

TEST_F(WorkflowSettingsPagesTest, KeepTimesStoreWholeAmountsOrRefuse) {
    struct Case {
        const char* amount;
        int unit;        // -1: none selected
        int32_t code;
        int32_t stored;  // int32 at 20
        uint8_t choice;  // byte 24
        int focus;
    } cases[] = {
        {"1.5", 1, 0, 1, 1, 0},        // "Days": the fraction is dropped
        {"3", 4, 0, 3, 4, 0},
        {"1.5", 4, 9, 0, 0, 1040},     // a fraction of seconds
        {"0", 1, 7, 0, 0, 1040},
        {"", 1, 7, 0, 0, 1040},
        {"0", -1, 7, 0, 0, 1040},      // also without a unit
        {"", -1, 7, 0, 0, 1040},
        {"abc", 1, 7, 0, 0, 1040},
        {"2000000", 1, 7, 0, 0, 1040},
        {"-2", 1, 7, 0, 0, 1040},
        {"2", -1, 8, 0, 0, 1041},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " / " + std::to_string(c.unit));
        presenter_->clear();
        ASSERT_EQ(ReadOrNewWorkflowSettings(0, 0, settings()), 0);
        settings()[18] = 12;  // work items kept never: must survive a refusal of the processes' time
        settings()[13] = 0;
        HWND page = open("TABPATPROCTIME");
        click(page, 1240, false);
        SetDlgItemTextA(page, 1040, c.amount);
        SendDlgItemMessageA(page, 1041, CB_SETCURSEL, static_cast<WPARAM>(c.unit), 0);
        settings()[18] = 99;
        EXPECT_EQ(ValidateProcessSettings(page, settings()), c.code);
        EXPECT_EQ(bytes::load_i32(settings(), 20), c.stored);
        EXPECT_EQ(settings()[24], c.choice);
        EXPECT_EQ(settings()[19], 0);
        EXPECT_EQ(settings()[18], c.code == 0 ? 12 : 99);
        if (c.focus != 0) { EXPECT_EQ(GetFocus(), GetDlgItem(page, c.focus)); }
        // Through the page protocol the code is shown on the host and the switch refused.
        EXPECT_EQ(send(page, 1174), c.code != 0 ? 1 : 0);
        ASSERT_EQ(presenter_->boxes().size(), c.code != 0 ? 1u : 0u);
    }
}

TEST_F(WorkflowSettingsPagesTest, StoredChoicesShowAndReadBack) {
    uint8_t* r = settings();
    r[9] = 0;
    r[33] = 1, r[36] = 1;
    r[10] = 3, r[37] = 2, r[11] = 1, r[12] = 1;
    r[19] = 0, r[24] = 11;
    r[13] = 0, r[18] = 2;
    bytes::store_i32(r, 14, 40);
    r[25] = 1, r[26] = 0, r[27] = 10, r[31] = 1;
    std::vector<uint8_t> before(r, r + 70);
    HWND process = open("TABPATPROCTIME");
    EXPECT_TRUE(checked(process, 1030));
    EXPECT_TRUE(checked(process, 1031));
    EXPECT_TRUE(checked(process, 1045));
    EXPECT_TRUE(checked(process, 1048));
    EXPECT_TRUE(checked(process, 1037));
    EXPECT_TRUE(checked(process, 1039));
    EXPECT_TRUE(checked(process, 1011));
    EXPECT_TRUE(checked(process, 1013));
    EXPECT_EQ(SendDlgItemMessageA(process, 1027, CB_GETCURSEL, 0, 0), 2);
    HWND activity = open("TABPATACT");
    EXPECT_TRUE(checked(activity, 1019));
    EXPECT_FALSE(checked(activity, 1021));
    EXPECT_TRUE(checked(activity, 1239));
    EXPECT_TRUE(enabled(activity, 1021));
    EXPECT_FALSE(enabled(activity, 1237));
    std::memset(r + 9, 0x55, 30);
    ASSERT_EQ(send(process, 1174), 0);
    ASSERT_EQ(send(activity, 1174), 0);
    r[32] = before[32];
    for (int at = 9; at < 38; ++at) EXPECT_EQ(r[at], before[static_cast<size_t>(at)]) << "byte " << at;
}

TEST_F(WorkflowSettingsPagesTest, EventFiltersAreStoredWithTheSaveOnly) {
    HWND page = open("TABPATACT");
    ObjectDialogWorkingData().processRecord[628] = 0;
    ASSERT_EQ(send(page, 1177), 0);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 4055)) || (GetWindowLongA(GetDlgItem(page, 4055), GWL_STYLE) & WS_VISIBLE));
    editBlock(0, "1 2 3", 0);
    editBlock(1, "7", 0);
    // Leaving the tab keeps the texts in the blocks, not in the table.
    ASSERT_EQ(send(page, 1174), 0);
    EXPECT_EQ(bytes::load_i32(settings(), 42), 0);
    ASSERT_EQ(send(page, 1177), 0);
    EXPECT_EQ(blockText(0), "1 2 3");
    ASSERT_EQ(send(page, 1175), 0);
    const int32_t dbKey = bytes::load_i32(settings(), 42);
    const int32_t drennKey = bytes::load_i32(settings(), 38);
    ASSERT_GT(dbKey, 0);
    ASSERT_GT(drennKey, 0);
    // The next showing reads them back from table 77.
    ASSERT_EQ(send(page, 1177), 0);
    // (the stored form wraps the text)
    EXPECT_NE(blockText(0).find("1 2 3"), std::string::npos) << blockText(0);
    EXPECT_NE(blockText(1).find(">7<"), std::string::npos) << blockText(1);
    // A filter marked inherited deletes its stored text and stores -1.
    editBlock(0, "", 1);
    {
        HGLOBAL block = EventFilterBlock(0);
        auto* b = static_cast<uint8_t*>(GlobalLock(block));
        bytes::store_i32(b, 273, 2);
        GlobalUnlock(block);
    }
    ASSERT_EQ(send(page, 1175), 0);
    EXPECT_EQ(bytes::load_i32(settings(), 42), -1);
    EXPECT_EQ(bytes::load_i32(settings(), 38), drennKey);
    int32_t length = 0;
    EXPECT_EQ(ReadLongText(dbKey, &length, 1), 0u);
    // Hidden for a process that is not exported as a process.
    ObjectDialogWorkingData().processRecord[628] = 2;
    ASSERT_EQ(send(page, 1177), 0);
    EXPECT_FALSE(GetWindowLongA(GetDlgItem(page, 4055), GWL_STYLE) & WS_VISIBLE);
    SendMessageA(page, 1176, 0, 0);
    EXPECT_EQ(EventFilterBlock(0), 0u);
    EXPECT_EQ(EventFilterBlock(1), 0u);
}

// The Settings tab of a task or process element: the element's own settings record through the
// same activity routines, its priority, and its event filters stored when the tab is left.
class ElementSettingsPageTest : public WorkflowSettingsPagesTest {
protected:
    void SetUp() override {
        WorkflowSettingsPagesTest::SetUp();
        OrgValues().editingMode = 0;
        std::memset(settings(), 0, 70);
        bytes::store_i32(settings(), 0, 500);
        settings()[8] = 1;
        uint8_t* e = ObjectDialogWorkingData().element;
        std::memset(e, 0, 667);
        bytes::store_padded(e, 12, 235, "Check order");
        e[350] = 2;
        ObjectDialogWorkingData().exportType = 0;
        InstallActivitySettingsPageServices();
        RegisterActivitySettingsPageTemplates(GetModuleHandle(nullptr));
    }
    HWND openElementPage(const char* name) {
        HWND page = CreateDialogParamA(GetModuleHandle(nullptr), name, host_, ActivitySettingsPageProc, 0);
        EXPECT_NE(page, 0u);
        pages_.push_back(page);
        return page;
    }
    static bool shown(HWND page, int id) { return (GetWindowLongA(GetDlgItem(page, id), GWL_STYLE) & WS_VISIBLE) != 0; }
};

TEST_F(ElementSettingsPageTest, TheSevenOptionsAreShownEnabledAndReadBack) {
    // {option box, Inherited box, record byte}
    const struct {
        int option, inherited, at;
        uint8_t stored;   // before
        bool click;       // the user clicks the Inherited box
        uint8_t read;     // after validation
    } options[] = {
        {1019, 1236, 25, 10, true, 0}, {1021, 1243, 26, 1, false, 1}, {1237, 1239, 27, 0, false, 0},
        {1238, 1248, 28, 10, false, 10}, {1020, 1240, 29, 1, true, 10}, {1022, 1242, 30, 0, false, 0},
        {1023, 1241, 31, 10, false, 10},
    };
    for (const auto& o : options) settings()[o.at] = o.stored;
    settings()[32] = 77;
    for (const char* name : {"ACTSET", "PROCACTSET"}) {
        SCOPED_TRACE(name);
        HWND page = openElementPage(name);
        ASSERT_EQ(send(page, 1177), 0);
        for (const auto& o : options) {
            EXPECT_EQ(checked(page, o.inherited), o.stored == 10) << o.inherited;
            EXPECT_EQ(enabled(page, o.option), o.stored != 10) << o.option;
            if (o.stored != 10) { EXPECT_EQ(checked(page, o.option), o.stored == 1) << o.option; }
        }
        for (const auto& o : options) {
            if (o.click) click(page, o.inherited, o.stored != 10);
        }
        EXPECT_TRUE(enabled(page, 1019));
        EXPECT_FALSE(enabled(page, 1020));
        ASSERT_EQ(send(page, 1174), 0);
        for (const auto& o : options) EXPECT_EQ(settings()[o.at], o.read) << "byte " << o.at;
        EXPECT_EQ(settings()[32], 77);
        for (const auto& o : options) settings()[o.at] = o.stored;
        char text[64] = {};
        GetDlgItemTextA(page, 1005, text, sizeof text);
        EXPECT_STREQ(text, "Check order");
    }
}

// The Settings page of a task or a process element carries OK, Cancel and Apply as the other pages
// of its dialog do: without Apply its settings could only be stored by closing the dialog.
TEST_F(ElementSettingsPageTest, TheSettingsPagesHaveOkCancelAndApply) {
    for (const char* name : {"ACTSET", "PROCACTSET"}) {
        SCOPED_TRACE(name);
        HWND page = openElementPage(name);
        const struct {
            int id;
            const char* caption;
        } buttons[] = {{407, "&OK"}, {IDCANCEL, "&Cancel"}, {402, "&Apply"}};
        for (const auto& b : buttons) {
            HWND button = GetDlgItem(page, b.id);
            ASSERT_NE(button, 0u) << b.caption;
            char text[32] = {};
            GetWindowTextA(button, text, sizeof text);
            EXPECT_STREQ(text, b.caption);
        }
    }
}

TEST_F(ElementSettingsPageTest, ThePriorityIsAWholeNumber) {
    uint8_t* e = ObjectDialogWorkingData().element;
    bytes::store_i32(e, 408, 7);
    HWND page = openElementPage("ACTSET");
    ASSERT_EQ(send(page, 1177), 0);
    char shownNumber[20] = {};
    GetDlgItemTextA(page, 733, shownNumber, sizeof shownNumber);
    EXPECT_STREQ(shownNumber, "7");
    EXPECT_TRUE(shown(page, 733));
    const struct {
        const char* typed;
        int32_t refused;
        int32_t stored;
    } cases[] = {{"12", 0, 12}, {"-1", 1, 0}, {"abc", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const size_t boxes = presenter_->boxes().size();
        SetDlgItemTextA(page, 733, c.typed);
        EXPECT_EQ(send(page, 1174), c.refused);
        EXPECT_EQ(bytes::load_i32(e, 408), c.stored);
        if (c.refused) {
            ASSERT_EQ(presenter_->boxes().size(), boxes + 1);
            EXPECT_EQ(presenter_->boxes().back().text, FormatCatalogMessage(181, 0));
        }
    }
    // From the predefined members: source 2, the number disabled.
    click(page, 1036);
    EXPECT_FALSE(enabled(page, 733));
    ASSERT_EQ(send(page, 1174), 0);
    EXPECT_EQ(e[442], 2);
}

TEST_F(ElementSettingsPageTest, EventsAreOfferedForAProcessTypeProcessAndStoredWhenTheTabIsLeft) {
    const struct {
        uint8_t exportType, kind;
        bool events;
    } cases[] = {{0, 2, true}, {1, 2, false}, {0, 4, false}};
    HWND page = openElementPage("ACTSET");
    for (const auto& c : cases) {
        ObjectDialogWorkingData().exportType = c.exportType;
        ObjectDialogWorkingData().element[350] = c.kind;
        ASSERT_EQ(send(page, 1177), 0);
        EXPECT_EQ(shown(page, 4055), c.events) << int(c.exportType) << "/" << int(c.kind);
    }
    editBlock(0, "4 5", 0);
    ASSERT_EQ(send(page, 1174), 0);
    const int32_t key = bytes::load_i32(settings(), 42);
    ASSERT_GT(key, 0);
    ASSERT_EQ(send(page, 1175), 0);
    EXPECT_EQ(bytes::load_i32(settings(), 42), key);
    SendMessageA(page, 1176, 0, 0);
    EXPECT_EQ(EventFilterBlock(0), 0u);
}

}  // namespace
