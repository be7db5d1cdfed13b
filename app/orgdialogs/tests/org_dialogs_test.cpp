// The organisation's reference data dialogs driven as a user would: currencies.
#include "app/orgdialogs/org_services.h"

#include "app/base/message_boxes.h"
#include "app/orgdialogs/reference_checks.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/locale.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

void Click(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

void Choose(HWND dialog, int list, const std::string& prefix) {
    const LRESULT count = SendDlgItemMessageA(dialog, list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[256] = "";
        SendDlgItemMessageA(dialog, list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        if (std::string(text).rfind(prefix, 0) == 0) {
            SendDlgItemMessageA(dialog, list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), static_cast<LPARAM>(GetDlgItem(dialog, list)));
            return;
        }
    }
    ADD_FAILURE() << "no entry " << prefix;
}

class OrgDialogsTest : public OrganisationFixture {
protected:
    void SetUp() override {
        EnsureGuiForTests();
        OrganisationFixture::SetUp();
        SetSystemLocaleForTests(0x0409);
        createOrganisation();
        std::vector<uint8_t> r(69, 0);
        for (auto [key, name, rate] : {std::tuple{1, "Dollar", 1.0f}, std::tuple{2, "Yen", 0.0075f}}) {
            bytes::store_i32(r.data(), 0, key);
            std::memset(r.data() + 4, ' ', 35);
            std::memcpy(r.data() + 4, name, std::strlen(name));
            r[39] = 0;
            std::memcpy(r.data() + 40, "XX  ", 5);
            bytes::store_f32(r.data(), 45, rate);
            ASSERT_EQ(addOrgRecord(5, r), 0);
        }
    }
};

TEST_F(OrgDialogsTest, Currencies_UpdateRateAndRefusals) {
    std::vector<std::string> texts;
    presenter_->onDialog("CURRADD", [&](HWND d) {
        char caption[100];
        GetWindowTextA(d, caption, sizeof caption);
        texts.push_back(caption);
        Choose(d, 401, "Yen");
        SetDlgItemTextA(d, 604, "0");
        Click(d, 402);  // refused: 34
        SetDlgItemTextA(d, 604, "10001");
        Click(d, 402);  // refused: 36
        SetDlgItemTextA(d, 603, "Y1");
        SetDlgItemTextA(d, 604, "0.008");
        Click(d, 402);  // refused: 32
        SetDlgItemTextA(d, 603, "JPY");
        Click(d, 402);  // stored
        Choose(d, 401, "Dollar");
        Click(d, 404);  // the reference currency: 150
        Click(d, 2);
    });
    EXPECT_EQ(ShowCurrencyAddDialog(0), 1);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Repository : Currencies ");
    ASSERT_EQ(presenter_->boxes().size(), 4u);
    EXPECT_EQ(presenter_->boxes()[0].text, FormatCatalogMessage(34, 0));
    EXPECT_EQ(presenter_->boxes()[1].text, FormatCatalogMessage(36, 0));
    EXPECT_EQ(presenter_->boxes()[2].text, FormatCatalogMessage(32, 0));
    EXPECT_EQ(presenter_->boxes()[3].text, FormatCatalogMessage(150, 0));
    bool found = false;
    for (const CurrencyEntry& e : ListCurrencies()) {
        if (e.key != 2) continue;
        found = true;
        EXPECT_EQ(e.symbol, "JPY");
        EXPECT_FLOAT_EQ(e.rate, 0.008f);
    }
    EXPECT_TRUE(found);
}

}  // namespace
