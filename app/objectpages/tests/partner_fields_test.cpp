// The partner interaction's fields page: six columns, the condition edit shown only for a
// conditional row with a data field, and condition texts written only when the dialog saves.
#include "app/objectpages/tests/grid_window_class.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/object_dialogs.h"
#include "app/objectpages/phi/phi_fields.h"
#include "app/objectpages/phi/phi_pages.h"
#include "app/objectpages/task/page_grid.h"

#include "app/base/form_control.h"
#include "app/base/org_values.h"
#include "app/documents/long_texts.h"
#include "app/store/record_walks.h"
#include "app/store/repo_state.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> PartnerDataField(int32_t key, const char* name, uint8_t type) {
    std::vector<uint8_t> r(348, 0);
    bytes::store_i32(r.data(), 0, key);
    bytes::store_padded(r.data(), 4, 36, name);
    r[40] = type;
    return r;
}

class PartnerFieldsTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        RegisterGridWindowClasses();
        createSmallOrganisation();
        ResetObjectDialogHostForTest();
        ResetFormControlForTests();
        ASSERT_NE(newProcess("Exchange", 3), 0);
        ASSERT_EQ(addOrgRecord(58, PartnerDataField(901, "Customer", 0)), 0);
        ASSERT_EQ(addOrgRecord(58, PartnerDataField(902, "Amount", 1)), 0);
        PhiFieldCount() = 0;
    }
    void TearDown() override {
        ResetObjectDialogHostForTest();
        ResetFormControlForTests();
        OrganisationFixture::TearDown();
    }
    void runFields(const std::function<void(HWND page, const FieldsGridUser& user)>& drive) {
        presenter_->onDialog("SAMPLESRI", [&](HWND host) {
            const std::vector<std::string> names = ObjectDialogPageTemplates();
            const auto at = std::find(names.begin(), names.end(), "BUNDLEFIELD") - names.begin();
            ASSERT_LT(static_cast<size_t>(at), names.size());
            // The general page lets a new interaction's other tabs open once it has a name.
            const auto general = std::find(names.begin(), names.end(), "BUNDLEGEN") - names.begin();
            if (static_cast<size_t>(general) < names.size())
                SetDlgItemTextA(ObjectDialogPages()[static_cast<size_t>(general)], 1013, "Order exchange");
            SendMessageA(GetDlgItem(host, 109), TCM_SETCURFOCUS, static_cast<WPARAM>(at), 0);
            HWND page = ObjectDialogPages()[static_cast<size_t>(at)];
            HWND grid = GetDlgItem(page, 9004);
            ASSERT_NE(FindPageGrid(grid), nullptr);
            drive(page, FieldsGridUser{grid, FindPageGrid(grid)});
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 2, 0);
        });
        // The general page (another page) loads the list; a new interaction starts without one.
        PhiFieldCount() = 0;
        ObjectDialogWorkingData().setCode = 18;
        RunObjectDialogHost(0);
    }
    static int32_t storedTextPieces() {
        const RepoTableEntry* t = FindRepoTable(77);
        return t ? t->liveCount : 0;
    }
    static bool conditionShown(HWND page) { return IsWindowVisible(GetDlgItem(page, 702)) != 0; }
    // Customer conditional with a condition typed, Amount mandatory; whether 702 showed after each.
    static std::vector<bool> fill(HWND page, const FieldsGridUser& user) {
        std::vector<bool> shown;
        shown.push_back(conditionShown(page));  // an empty row
        user.choose(0, 1, "Customer");
        shown.push_back(conditionShown(page));  // no choice yet
        user.choose(0, 5, "Conditional");
        shown.push_back(conditionShown(page));
        SetDlgItemTextA(page, 702, "Only for export orders");
        user.choose(1, 1, "Amount");
        user.choose(1, 5, "Mandatory");
        shown.push_back(conditionShown(page));
        user.click(0, 3);
        shown.push_back(conditionShown(page));
        return shown;
    }
};

TEST_F(PartnerFieldsTest, ConditionTextsShowForConditionalRowsAndAreWrittenOnlyOnSave) {
    std::vector<bool> shown;
    std::string shownAgain;
    int refused = -1;
    const int32_t before = storedTextPieces();
    runFields([&](HWND page, const FieldsGridUser& user) {
        EXPECT_EQ(bytes::load_i32(user.g->definition, 4), 6);  // six columns
        shown = fill(page, user);
        char text[64] = {};
        GetDlgItemTextA(page, 702, text, sizeof text);
        shownAgain = text;
        SendMessageA(page, 1174, 0, reinterpret_cast<LPARAM>(&refused));
    });
    EXPECT_EQ(shown, (std::vector<bool>{false, false, true, false, true}));
    EXPECT_EQ(shownAgain, "Only for export orders");
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(storedTextPieces(), before);  // checked, then Cancel: nothing written

    int32_t textKey = 0, count = 0;
    std::vector<uint8_t> choices;
    runFields([&](HWND page, const FieldsGridUser& user) {
        fill(page, user);
        int answer = -1;
        SendMessageA(page, 1174, 0, reinterpret_cast<LPARAM>(&answer));
        ASSERT_EQ(answer, 0);
        EXPECT_EQ(storedTextPieces(), before);
        SendMessageA(page, 1175, 1, reinterpret_cast<LPARAM>(&answer));
        EXPECT_EQ(answer, 0);
        count = PhiFieldCount();
        const uint8_t* list = PhiFieldList();
        ASSERT_NE(list, nullptr);
        textKey = bytes::load_i32(list, 19);
        choices.assign(list + 16, list + 19);
        EXPECT_EQ(bytes::load_i32(list + 44, 8), 902);
        EXPECT_EQ(bytes::load_i32(list + 44, 19), 0);  // Mandatory: no text
        GlobalUnlock(ObjectDialogBlock(0));
    });
    EXPECT_EQ(count, 2);
    EXPECT_EQ(choices, (std::vector<uint8_t>{255, 255, 2}));
    ASSERT_NE(textKey, 0);
    int32_t length = 0;
    HGLOBAL block = ReadLongText(textKey, &length, 1);
    ASSERT_NE(block, 0u);
    const std::string stored = static_cast<const char*>(GlobalLock(block));
    GlobalUnlock(block);
    GlobalFree(block);
    EXPECT_NE(stored.find("Only for export orders"), std::string::npos) << stored;
}

std::vector<std::vector<uint8_t>> PartnerUseFieldRecords(int32_t use) {
    std::vector<std::vector<uint8_t>> found;
    if (!FindRecordsLocked(62, 1, use, found)) return {};
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return bytes::load_i32(a.data(), 12) < bytes::load_i32(b.data(), 12); });
    return found;
}

TEST_F(PartnerFieldsTest, ANewUseStartsWithTheDefaultFieldsAndARemovedConditionalFieldTakesItsText) {
    std::vector<uint8_t> phi(122, 0);
    bytes::store_i32(phi.data(), 0, 70);
    bytes::store_padded(phi.data(), 4, 36, "Order exchange");
    phi[106] = 18;
    ASSERT_EQ(addOrgRecord(12, phi), 0);
    for (auto [key, field, position] : {std::tuple{1, 902, 0}, std::tuple{2, 901, 1}}) {
        std::vector<uint8_t> r(24, 0);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_i32(r.data(), 4, 70);
        bytes::store_i32(r.data(), 8, field);
        bytes::store_i32(r.data(), 12, position);
        ASSERT_EQ(addOrgRecord(65, r), 0);
    }
    const auto run = [&](int32_t key, const std::function<void(HWND host, HWND general, HWND fields)>& drive) {
        presenter_->onDialog("SAMPLESRI", [&](HWND host) {
            const std::vector<std::string> names = ObjectDialogPageTemplates();
            const auto at = [&](const char* name) {
                return ObjectDialogPages()[static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin())];
            };
            drive(host, at("BUNDLEGEN"), at("BUNDLEFIELD"));
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 1, 0);
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 2, 0);
        });
        int32_t state = 1, k = key, high = 0;
        OpenObjectPropertyDialog(0, 18, &state, &k, &high, -1);
        return k;
    };
    const auto showFields = [](HWND host) { SendMessageA(GetDlgItem(host, 109), TCM_SETCURFOCUS, 2, 0); };
    std::vector<std::string> shown;
    const int32_t use = run(0, [&](HWND host, HWND general, HWND fields) {
        HWND combo = GetDlgItem(general, 1013);
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
        SendMessageA(general, WM_COMMAND, MAKEWPARAM(1013, CBN_SELCHANGE), static_cast<LPARAM>(combo));
        showFields(host);
        HWND grid = GetDlgItem(fields, 9004);
        const FieldsGridUser user{grid, FindPageGrid(grid)};
        for (int32_t row = 0; row < 2; ++row)
            for (int32_t column = 1; column < 6; ++column) shown.push_back(user.g->text(row, column));
        EXPECT_TRUE(user.choose(1, 5, "Conditional"));
        SetDlgItemTextA(fields, 702, "Only for exports");
        user.click(0, 1);
    });
    ASSERT_NE(use, 0);
    EXPECT_EQ(shown, (std::vector<std::string>{"Amount", "Int", "New", "Header", "Mandatory", "Customer", "Char", "New",
                                               "Header", "Mandatory"}));
    auto stored = PartnerUseFieldRecords(use);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(bytes::load_i32(stored[0].data(), 8), 902);
    EXPECT_EQ(bytes::load_i32(stored[1].data(), 8), 901);
    const int32_t textKey = bytes::load_i32(stored[1].data(), 19);
    ASSERT_NE(textKey, 0);
    int32_t length = 0;
    HGLOBAL text = ReadLongText(textKey, &length, 1);
    ASSERT_NE(text, 0u);
    GlobalFree(text);

    // Reopened, the conditional row is deleted: its record and its condition text go on OK.
    run(use, [&](HWND host, HWND, HWND fields) {
        showFields(host);
        HWND grid = GetDlgItem(fields, 9004);
        const FieldsGridUser user{grid, FindPageGrid(grid)};
        EXPECT_EQ(user.g->text(1, 1), "Customer");
        user.click(1, 1);
        SendMessageA(fields, WM_COMMAND, MAKEWPARAM(142, BN_CLICKED), 0);
    });
    stored = PartnerUseFieldRecords(use);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(bytes::load_i32(stored[0].data(), 8), 902);
    EXPECT_EQ(ReadLongText(textKey, &length, 1), 0u);
}

}  // namespace
