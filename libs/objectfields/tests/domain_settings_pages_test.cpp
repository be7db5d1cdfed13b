// The domain sheet's settings pages, each hosted alone in a page window of the test that hands every
// message to the pages' procedure over a record of its own: the checks of each tab, the inherited
// boxes of the three levels, and the server-settings buttons.
#include "libs/objectfields/domain_settings_pages.h"
#include "libs/objectfields/fields_module.h"
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/records/org_data_records.h"

#include <cstring>
#include <string>
#include <vector>

namespace domain_settings_pages_test {

constexpr int32_t kDomainKey = 1, kGroupKey = 2;
// Asks a page to check its input and store it. The lParam points to an int that receives 0 for
// accepted or 1 for refused.
constexpr UINT kPageValidate = 1174;
constexpr int kCancel = 2;
// Indexed by tab number; the empty first entry lets tabs count from 1.
const char* const kTemplates[] = {"", "TABDOMAINPEA", "TABDOMAINPROG", "TABDOMAINPROCES", "TABDOMAINACT", "TABDOMAINMESS"};
const char* const kDllBox = "DLL Max Load Must be Integer value and can not Exceed 9999";
const char* const kQueryBox =
    "The Query Message size  should be minimum 256 KB (262144 Bytes) and maximum 96 MB (100663296 Bytes)";
const char* const kRetryBox = "The Message Retry Limit should not exceed 999,999";

// A dialog procedure has no parameter for the view or the tab, so the hosted page finds them here.
// Both must be set before the page is created, because messages arrive during creation.
DomainSettingsView* hostedView = nullptr;
int32_t hostedTab = 0;

INT_PTR HostedSettingsPage(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    return DomainSettingsPageProc(page, hostedTab, message, wParam, lParam, *hostedView);
}

// A new system's settings as the general page makes them.
std::vector<uint8_t> NewSystemRecord(int32_t key, uint8_t kind) {
    // The values are ones the pages show and store back unchanged, which the first test depends
    // on. A 10 marks a setting as inherited, as in bytes 158 and 159, and 12 in a period's unit
    // byte, as in 126 and 132, means "Never". The zero fill ends the texts, which are copied
    // without terminators.
    std::vector<uint8_t> r(200, 0);
    bytes::store_i32(r.data(), 0, key);
    std::memcpy(r.data() + 4, "GROUP1", 6);
    r[14] = kind;
    std::memcpy(r.data() + 64, "TWC", 3);
    bytes::store_i32(r.data(), 75, 7);
    r[79] = 1;
    r[46] = 2;
    r[51] = 2;
    bytes::store_i32(r.data(), 81, 1);
    r[85] = 2;
    bytes::store_i32(r.data(), 87, 20);
    r[91] = 2;
    bytes::store_i32(r.data(), 95, 1);
    r[99] = 2;
    bytes::store_i32(r.data(), 101, 1000000);
    bytes::store_i32(r.data(), 106, 7);
    r[110] = 1;
    bytes::store_i32(r.data(), 112, 15);
    r[116] = 3;
    for (size_t at : {56, 57, 58, 59, 133, 134, 135, 136, 138}) r[at] = 1;
    r[126] = 12;
    r[132] = 12;
    r[158] = 10;
    r[159] = 10;
    return r;
}

// Each test prepares record_, opens one tab over it, works the controls, sends the validate
// message and then looks at the result, the boxes and the record bytes. The page writes straight
// into record_ through the view, so no step copies the data back.
class DomainSettingsPagesTest : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        addLevel(kDomainKey, "DOMAIN", 0, 0);
        addLevel(kGroupKey, "GROUP1", 1, kDomainKey);
        callFields(0);  // binds the library to the host window
        // Drops whatever the setup call may have shown, so that the tests count just the boxes of
        // the pages. The templates are registered next, before a page can be created from them.
        presenter_->clear();
        RegisterDomainSettingsPageTemplates();
        record_ = NewSystemRecord(kGroupKey, 1);
    }
    // The page is destroyed before the base fixture takes down its parent window.
    void TearDown() override {
        close();
        FieldsFixture::TearDown();
    }
    void addLevel(int32_t key, const std::string& name, uint8_t level, int32_t parent) {
        namespace w = records::workflow_level_record;
        records::RecordBuffer r(w::size);
        r.set(w::key, key);
        r.set(w::name, name);
        r.set(w::level, level);
        r.set(w::parent, parent);
        addRecord(90, r);
    }
    // Opens tab `tab` for a level of `kind` over record_.
    HWND open(int32_t tab, int32_t kind) {
        // The old page goes before the view is reset, since both pages share view_. The addresses
        // of the record and the settings are taken here, so a buffer replaced later needs another
        // open to be seen.
        close();
        view_ = DomainSettingsView{};
        view_.sheet = frame_;
        view_.record = record_.data();
        view_.kind = kind;
        for (int i = 0; i < 4; ++i) view_.serverSettings[i] = settings_[i].data();
        hostedView = &view_;
        hostedTab = tab;
        page_ = CreateDialogParamA(FieldsModule().instance, kTemplates[tab], frame_, HostedSettingsPage, tab);
        return page_;
    }
    // Clears the handle, so that it can be called again by open or TearDown without destroying the
    // window twice.
    void close() {
        if (page_) DestroyWindow(page_);
        page_ = 0;
    }
    int validate() {
        // Stays -1 if the page does not answer, which matches neither accepted nor refused.
        // SendMessageA returns after the page has handled the message, so the local may be passed
        // by address.
        int result = -1;
        SendMessageA(page_, kPageValidate, 0, reinterpret_cast<LPARAM>(&result));
        return result;
    }
    void press(int id) { SendDlgItemMessageA(page_, id, BM_CLICK, 0, 0); }
    bool checked(int id) const { return IsDlgButtonChecked(page_, id) == BST_CHECKED; }
    int32_t at32(size_t offset) const { return bytes::load_i32(record_.data(), offset); }

    std::vector<uint8_t> record_;
    // One buffer for each of the four server-settings buttons of tab 4, in button order.
    std::vector<uint8_t> settings_[4] = {std::vector<uint8_t>(280, 0), std::vector<uint8_t>(280, 0),
                                         std::vector<uint8_t>(280, 0), std::vector<uint8_t>(280, 0)};
    DomainSettingsView view_;
    HWND page_ = 0;
};

TEST_F(DomainSettingsPagesTest, UnchangedPages_StoreTheRecordAsShown) {
    for (int32_t kind : {0, 1, 2}) {
        for (int32_t tab = 1; tab <= 5; ++tab) {
            SCOPED_TRACE("kind " + std::to_string(kind) + " tab " + std::to_string(tab));
            record_ = NewSystemRecord(kGroupKey, static_cast<uint8_t>(kind));
            // A domain has no level above it to inherit from, so its page would not keep these two
            // marks of 10 and the comparison with the starting record would fail.
            if (kind == 0) record_[158] = record_[159] = 0;
            const std::vector<uint8_t> before = record_;
            ASSERT_TRUE(open(tab, kind));
            EXPECT_EQ(validate(), 0);
            EXPECT_EQ(record_, before);
            EXPECT_EQ(boxTexts(), std::vector<std::string>{});
            char name[16] = {};
            GetDlgItemTextA(page_, 450, name, sizeof name);
            EXPECT_STREQ(name, "GROUP1");
        }
    }
}

TEST_F(DomainSettingsPagesTest, DllMaximum_IntegerUpTo9999WithinFourCharacters) {
    const struct {
        const char* typed;
        bool refused;
        int32_t stored;
    } cases[] = {{"1.5", true, 0}, {"10000", true, 0}, {"abc", true, 0}, {"9999", false, 9999}, {"", false, 0}, {" 12 ", false, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        presenter_->clear();
        record_ = NewSystemRecord(kGroupKey, 2);
        // A marker value that shows whether a refused entry leaves the stored maximum alone.
        bytes::store_i32(record_.data(), 47, 77);
        open(1, 2);
        press(2010);  // Limited
        EXPECT_TRUE(IsItemEnabled(page_, 2012));
        TypeInto(page_, 2012, c.typed);
        EXPECT_EQ(validate(), c.refused ? 1 : 0);
        // The chosen mode is stored even when the number is refused. An empty box is accepted and
        // stores 0, and " 12 " stores 12, its blanks not counting against it.
        EXPECT_EQ(record_[46], 1);
        EXPECT_EQ(boxTexts(), c.refused ? std::vector<std::string>{kDllBox} : std::vector<std::string>{});
        EXPECT_EQ(at32(47), c.refused ? 77 : c.stored);
    }
}

TEST_F(DomainSettingsPagesTest, PeaPage_QualifierAndTaskingChecks) {
    const struct {
        int edit;
        const char* typed;
        std::string box;
    } cases[] = {{1030, "ABCDEFGHI", catalogueText(1141)}, {1030, "ABCDEFGH", ""}, {2017, "many", catalogueText(134)},
                 {2017, "12", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        presenter_->clear();
        record_ = NewSystemRecord(kGroupKey, 2);
        open(1, 2);
        // The tasking number applies to the Limited choice, so that button is pressed before
        // typing. Byte 51 then becomes 1, while in the qualifier cases it keeps its 2.
        if (c.edit == 2017) press(2015);  // tasking Limited
        TypeInto(page_, c.edit, c.typed);
        EXPECT_EQ(validate(), c.box.empty() ? 0 : 1);
        EXPECT_EQ(boxTexts(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
        EXPECT_EQ(record_[51], c.edit == 2017 ? 1 : 2);
        if (c.box.empty() && c.edit == 1030) {
            // Compares ten bytes with an explicit length, so the two zeros after the eight
            // characters count too and nothing may follow the new text.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(record_.data() + 64), 10), std::string("ABCDEFGH\0\0", 10));
        }
        if (c.box.empty() && c.edit == 2017) {
            EXPECT_EQ(at32(52), 12);
        }
    }
}

TEST_F(DomainSettingsPagesTest, QuerySize_From262144To100663296OrUnlimited) {
    // The limits are 256 * 1024 = 262144 and 96 * 1024 * 1024 = 100663296, both included; one
    // below or above is refused. With unlimited chosen the typed 5 is not checked, the mode
    // becomes 2 and the size stays 1000000.
    const struct {
        const char* typed;
        bool unlimited;
        std::string box;
        uint8_t mode;
        int32_t size;
    } cases[] = {{"262143", false, kQueryBox, 0, 1000000},      {"262144", false, "", 0, 262144},
                 {"100663296", false, "", 0, 100663296},       {"100663297", false, kQueryBox, 0, 1000000},
                 {"big", false, catalogueText(134), 0, 1000000}, {"5", true, "", 2, 1000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        presenter_->clear();
        record_ = NewSystemRecord(kGroupKey, 2);
        bytes::store_i32(record_.data(), 101, 0);
        open(5, 2);
        EXPECT_EQ(at32(101), 1000000);  // an unset size is shown and kept as 1000000
        TypeInto(page_, 1014, c.typed);
        if (c.unlimited) press(1241);
        EXPECT_EQ(validate(), c.box.empty() ? 0 : 1);
        EXPECT_EQ(boxTexts(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
        EXPECT_EQ(record_[100], c.mode);
        EXPECT_EQ(at32(101), c.size);
    }
}

TEST_F(DomainSettingsPagesTest, RetryLimit_WholeNumberUpTo999999) {
    const struct {
        const char* typed;
        bool refused;
        int32_t stored;
    } cases[] = {{"1000000", true, 3}, {"999999", false, 999999}, {"0", false, 0}, {"2.5", true, 3}, {"", true, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        presenter_->clear();
        record_ = NewSystemRecord(kGroupKey, 1);
        // Replaces the inherited mark, so that the group uses its own limit and the edit is
        // checked. The 3 stored next is what a refused entry must leave in place; an empty box is
        // refused here, unlike the DLL maximum.
        record_[159] = 0;
        bytes::store_i32(record_.data(), 160, 3);
        open(5, 1);
        TypeInto(page_, 1015, c.typed);
        EXPECT_EQ(validate(), c.refused ? 1 : 0);
        EXPECT_EQ(boxTexts(), c.refused ? std::vector<std::string>{kRetryBox} : std::vector<std::string>{});
        EXPECT_EQ(record_[159], 0);
        EXPECT_EQ(at32(160), c.stored);
    }
}

TEST_F(DomainSettingsPagesTest, ProcessAndWorkItemTimes_SpecificZeroRefused) {
    // Each row names the button for a specific time, its edit and unit boxes, and the offsets
    // where the number and the unit are stored. Entering 5 in days puts 5 at 128 and 1 at 132.
    // Zero and letters are both refused with message 7.
    const struct {
        int specific, edit, unit;
        const char* typed;
        int box;  // 0: stored
        size_t value, unitAt;
    } cases[] = {{1010, 1040, 1041, "0", 7, 128, 132}, {1013, 1016, 1027, "0", 7, 122, 126},
                 {1010, 1040, 1041, "x", 7, 128, 132}, {1010, 1040, 1041, "5", 0, 128, 132},
                 {1013, 1016, 1027, "3", 0, 122, 126}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        presenter_->clear();
        record_ = NewSystemRecord(kGroupKey, 2);
        open(3, 2);
        press(c.specific);
        EXPECT_TRUE(IsItemEnabled(page_, c.edit));
        TypeInto(page_, c.edit, c.typed);
        ChooseComboEntry(page_, c.unit, 1);  // Days
        EXPECT_EQ(validate(), c.box ? 1 : 0);
        EXPECT_EQ(boxTexts(), c.box ? std::vector<std::string>{catalogueText(c.box)} : std::vector<std::string>{});
        if (!c.box) {
            // The typed text is converted just for accepted cases, because std::stoi would throw
            // on "x".
            EXPECT_EQ(at32(c.value), std::stoi(c.typed));
            EXPECT_EQ(record_[c.unitAt], 1);
        }
    }
}

TEST_F(DomainSettingsPagesTest, ArmContext_OneTo32Characters) {
    const struct {
        std::string context;
        bool refused;
    } cases[] = {{std::string(33, 'C'), true}, {std::string(32, 'C'), false}, {"", true}, {"CTX1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.context);
        presenter_->clear();
        record_ = NewSystemRecord(kGroupKey, 2);
        open(5, 2);
        EXPECT_TRUE(checked(2024));
        EXPECT_FALSE(IsItemEnabled(page_, 452));
        press(1044);  // ARM
        EXPECT_TRUE(IsItemEnabled(page_, 452));
        TypeInto(page_, 452, c.context);
        EXPECT_EQ(validate(), c.refused ? 1 : 0);
        EXPECT_EQ(boxTexts(), c.refused ? std::vector<std::string>{catalogueText(2)} : std::vector<std::string>{});
        // A refused context leaves the choice byte at 0, whereas the DLL page stores its mode even
        // when the number is refused.
        EXPECT_EQ(record_[164], c.refused ? 0 : 1);
    }
}

// The inherited boxes of each tab and the bytes they mark.
struct InheritedBoxes {
    // boxes and bytes run in parallel: on tab 1, box 2008 belongs to byte 46 and box 2013 to byte
    // 51. A new inherited setting needs an entry in both lists.
    int32_t tab;
    std::vector<int> boxes;
    std::vector<size_t> bytes;
};
const InheritedBoxes kInheritedByTab[] = {
    {1, {2018, 2020, 2008, 2013, 1235, 2025, 2027, 2030}, {63, 74, 46, 51, 105, 80, 86, 92}},
    {2, {1236, 1237, 1239, 1240, 1238, 1242, 1241, 1244, 1245}, {59, 58, 60, 56, 57, 61, 62, 93, 158}},
    {3, {1236, 1239, 1244, 1242, 1241, 1240, 1243}, {117, 118, 169, 119, 120, 127, 121}},
    {4, {1236, 1243, 1239, 1248, 1240, 1242, 1241, 1244, 1245, 1246, 1247}, {133, 134, 135, 136, 137, 138, 139, 145, 146, 147, 148}},
    {5, {1236, 1237, 1238, 1234, 1111}, {94, 100, 159, 111, 164}},
};

TEST_F(DomainSettingsPagesTest, InheritedBoxes_NeverShownOrStoredForTheDomain) {
    for (const auto& t : kInheritedByTab) {
        SCOPED_TRACE(t.tab);
        presenter_->clear();
        for (int32_t kind : {1, 0}) {
            record_ = NewSystemRecord(kind == 0 ? kDomainKey : kGroupKey, static_cast<uint8_t>(kind));
            // Marks the tab's settings as inherited for both kinds. A group must show the boxes
            // checked and keep each 10; a domain must hide them, report them unchecked and store
            // something other than 10.
            for (size_t at : t.bytes) record_[at] = 10;
            open(t.tab, kind);
            for (int id : t.boxes) {
                SCOPED_TRACE(id);
                EXPECT_EQ(IsItemVisible(page_, id), kind != 0);
                EXPECT_EQ(checked(id), kind != 0);
            }
            if (t.tab == 5 && kind == 0) TypeInto(page_, 452, "CTX1");  // a domain's restart falls back to ARM
            EXPECT_EQ(validate(), 0);
            for (size_t at : t.bytes) EXPECT_EQ(record_[at] == 10, kind != 0) << "byte " << at;
        }
    }
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
}

TEST_F(DomainSettingsPagesTest, ClearingAnInheritedBox_ChecksTheGroupsFirstButton) {
    // at is the byte with the inherited mark and storedAt the byte that shows the new choice. For
    // a plain group they are the same: box 2008 turns byte 46 from 10 to 0. For a period they
    // differ: box 1240 removes the 10 from byte 127, and byte 132 holds 12.
    const struct {
        int32_t tab;
        int inherited;
        std::vector<int> group;  // first one is the default
        size_t at;
        size_t storedAt;  // the group's own byte: the radio index, or a period's unit ("Never" 12)
        uint8_t stored;
    } cases[] = {
        {1, 2008, {2009, 2010, 2011}, 46, 46, 0},        {1, 2013, {2014, 2015, 2016}, 51, 51, 0},
        {1, 2020, {2021, 2022, 2023}, 74, 79, 12},       {1, 1235, {1006, 1007, 1008}, 105, 110, 12},
        {2, 1242, {1046, 1047}, 61, 61, 0},              {2, 1241, {1048, 1005}, 62, 62, 0},
        {3, 1239, {1033, 1034, 1035, 1045}, 118, 118, 0}, {3, 1244, {1046, 1047, 1048, 1049}, 169, 169, 0},
        {3, 1242, {1036, 1037}, 119, 119, 0},             {3, 1241, {1038, 1039}, 120, 120, 0},
        {3, 1240, {1009, 1011, 1010}, 127, 132, 12},      {3, 1243, {1012, 1015, 1013}, 121, 126, 12},
        {5, 1234, {1002, 1003, 1004}, 111, 116, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inherited);
        record_ = NewSystemRecord(kGroupKey, 1);
        record_[c.at] = 10;
        open(c.tab, 1);
        ASSERT_TRUE(checked(c.inherited));
        for (int id : c.group) {
            SendDlgItemMessageA(page_, id, BM_SETCHECK, BST_UNCHECKED, 0);  // a period shows one of its buttons
            EXPECT_FALSE(IsItemEnabled(page_, id));
        }
        press(c.inherited);
        EXPECT_FALSE(checked(c.inherited));
        // Clearing the box must enable the whole group and check its first button alone, so that
        // validation finds exactly one choice.
        for (size_t i = 0; i < c.group.size(); ++i) {
            EXPECT_TRUE(IsItemEnabled(page_, c.group[i]));
            EXPECT_EQ(checked(c.group[i]), i == 0);
        }
        EXPECT_EQ(validate(), 0);
        EXPECT_NE(record_[c.at], 10);
        EXPECT_EQ(record_[c.storedAt], c.stored);
    }
    EXPECT_EQ(boxTexts(), std::vector<std::string>{});
}

TEST_F(DomainSettingsPagesTest, ServerSettingsButtons_MarkTheKindInheritedWhenAllItsGroupsAre) {
    // Buttons 1024 to 1027 go with boxes 1244 to 1247 and marks 145 to 148. The mark is set when
    // the listed group bytes are all 10; a single other value, such as the 0 at 108 or 23,
    // prevents it. A domain is not marked even with all of them at 10.
    const struct {
        int32_t kind;
        int button, box;
        size_t mark;
        std::vector<size_t> groups;
        size_t notInherited;  // 0: every group inherited
        bool marked;
    } cases[] = {
        {1, 1024, 1244, 145, {23, 28, 65, 92, 93}, 0, true},
        {1, 1025, 1245, 146, {65, 71, 72, 82, 98, 103, 108}, 0, true},
        {1, 1026, 1246, 147, {65, 71, 72, 82, 120, 126}, 0, true},
        {1, 1027, 1247, 148, {23, 28, 132, 146, 147, 148}, 0, true},
        {2, 1025, 1245, 146, {65, 71, 72, 82, 98, 103, 108}, 108, false},
        {2, 1027, 1247, 148, {23, 28, 132, 146, 147, 148}, 23, false},
        {0, 1024, 1244, 145, {23, 28, 65, 92, 93}, 0, false},
    };
    const uint8_t serverKinds[] = {1, 2, 0, 3};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        presenter_->clear();
        record_ = NewSystemRecord(c.kind == 0 ? kDomainKey : kGroupKey, static_cast<uint8_t>(c.kind));
        // Starts the mark at the opposite of the expected value, so the button press has to change
        // it.
        record_[c.mark] = c.marked ? 0 : 10;
        const int index = c.button - 1024;
        settings_[index].assign(280, 0);
        settings_[index][14] = serverKinds[index];
        for (size_t at : c.groups) settings_[index][at] = 10;
        if (c.notInherited) settings_[index][c.notInherited] = 0;
        const std::vector<uint8_t> settingsBefore = settings_[index];
        open(4, c.kind);
        HWND opened = 0;
        // Registered before the click that opens the sheet. The control with id 450 identifies the
        // settings page among the sheet's children, and Cancel is pressed inside that page;
        // EndDialog closes the sheet if it is still open.
        presenter_->onDialog("NorvikSERVERSAMPLE", [&](HWND sheet) {
            opened = sheet;
            for (HWND w = GetWindow(sheet, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
                if (GetDlgItem(w, 450)) {
                    ClickItem(w, kCancel);
                    // Leaves the loop at once, because the click may have destroyed the window
                    // that GetWindow would continue from.
                    break;
                }
            if (IsWindow(sheet)) EndDialog(sheet, 0);
        });
        ClickItem(page_, c.button);
        EXPECT_NE(opened, HWND{0});
        // Cancelling keeps the settings as they were, yet the mark is still worked out from them
        // when the sheet closes.
        EXPECT_EQ(settings_[index], settingsBefore);
        EXPECT_EQ(record_[c.mark], c.marked ? 10 : 0);
        EXPECT_EQ(checked(c.box), c.marked);
        if (c.kind != 0) {
            // An inherited kind cannot be edited from here, so its button is disabled while the
            // mark is set.
            EXPECT_EQ(IsItemEnabled(page_, c.button), !c.marked);
        }
        // Validation stores the page once more and must arrive at the same mark that the button
        // left.
        EXPECT_EQ(validate(), 0);
        EXPECT_EQ(record_[c.mark], c.marked ? 10 : 0);
    }
}

}  // namespace domain_settings_pages_test
