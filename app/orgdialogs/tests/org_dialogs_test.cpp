// The organisation's reference data dialogs driven as a user would: currencies.
#include "app/orgdialogs/org_list_dialog.h"
#include "app/orgdialogs/org_services.h"
#include "app/orgdialogs/org_sheets.h"

#include "app/base/message_boxes.h"
#include "app/orgdialogs/calendar_rules.h"
#include "app/orgdialogs/option_dialogs.h"
#include "app/store/padded_texts.h"
#include "app/store/repository.h"
#include "platform/win32/memory.h"
#include "app/orgdialogs/reference_checks.h"
#include "app/orgdialogs/tests/preference_grid_driver.h"
#include "app/base/org_values.h"
#include "app/documents/organisation_files.h"
#include "app/documents/view_tables.h"
#include "app/testing/organisation_fixture.h"
#include "platform/testing/beside_program.h"
#include "platform/testing/render_window.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/locale.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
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


void ClickView(HWND dialog, int row, int column) {
    HWND view = GetDlgItem(dialog, 1234);
    RECT client;
    GetClientRect(view, &client);
    const int width = client.right / 7, height = (client.bottom - 20) / 7;
    SendMessageA(view, WM_LBUTTONUP, 0, MAKELPARAM(column * width + width / 2, 20 + row * height + height / 2));
}

// The list holds every calendar, "24 Hours calendar" too (shown from midnight); OK right after Add
// closes the dialog as Cancel does (it refused the emptied detail with "name missing").
TEST_F(OrgDialogsTest, Calendar_TheListHoldsEveryCalendar_OkAfterAddCloses) {
    std::vector<std::string> listed;
    std::string from, to;
    bool closed = false;
    presenter_->onDialog("CALEND", [&](HWND d) {
        const LRESULT count = SendDlgItemMessageA(d, 401, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char text[64] = "";
            SendDlgItemMessageA(d, 401, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            listed.push_back(text);
        }
        // Shown from midnight, and stored again as it was.
        Choose(d, 401, "24 Hours calendar");
        char text[32] = "";
        GetDlgItemTextA(d, 601, text, sizeof text);
        from = text;
        GetDlgItemTextA(d, 602, text, sizeof text);
        to = text;
        Click(d, 402);  // Update
        Click(d, 1);  // New
        SetDlgItemTextA(d, 450, "Shifts");
        Click(d, 402);  // Add
        const bool shown = IsWindowVisible(d) != FALSE;
        Click(d, 407);  // OK
        closed = shown && !IsWindowVisible(d);  // ended: a modal dialog that ends hides
        if (!closed) Click(d, 2);
    });
    RunCalendarDialog(0);
    EXPECT_NE(std::find(listed.begin(), listed.end(), "24 Hours calendar"), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Standard calendar"), listed.end());
    EXPECT_FALSE(from.empty());
    EXPECT_EQ(to, from) << "midnight to midnight";
    EXPECT_TRUE(closed);
    EXPECT_TRUE(presenter_->boxes().empty()) << presenter_->boxes()[0].text;
    ASSERT_EQ(OpenCalendarTables(), 0);
    int shifts = 0, whole = 0;
    for (const CalendarListEntry& e : ListCalendars()) {
        shifts += e.name == "Shifts";
        if (e.name != "24 Hours calendar") continue;
        uint8_t record[312];
        ASSERT_EQ(ReadCalendar(e.id, record), 0);
        whole = bytes::load_i32(record, 160);  // Sunday's first period ends at 24:00
    }
    EXPECT_EQ(shifts, 1);
    EXPECT_EQ(whole, 24 * 65536);
    EXPECT_EQ(CloseCalendarTables(), 0);
}

TEST_F(OrgDialogsTest, Calendar_ExceptionDayStoredWithTheCalendar) {
    std::string selected;
    presenter_->onDialog("CALEND", [&](HWND d) {
        SetDlgItemTextA(d, 450, "Shifts");
        SetDlgItemTextA(d, 743, "168");
        SetDlgItemTextA(d, 744, "01");
        Click(d, 402);  // refused: 225
        SetDlgItemTextA(d, 743, "40");
        SetDlgItemTextA(d, 744, "00");
        ClickView(d, 3, 3);  // a day of the third week
        char text[100] = "";
        GetDlgItemTextA(d, 609, text, sizeof text);
        selected = text;
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(11, BN_CLICKED), 0);  // Non-Working
        Click(d, 402);  // stored
        Click(d, 2);
    });
    RunCalendarDialog(0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, FormatCatalogMessage(225, 0));
    EXPECT_FALSE(selected.empty());
    ASSERT_EQ(OpenCalendarTables(), 0);
    int32_t id = 0;
    for (const CalendarListEntry& e : ListCalendars())
        if (e.name == "Shifts") id = e.id;
    ASSERT_NE(id, 0);
    std::vector<CalendarDayItem> days;
    ASSERT_EQ(LoadCalendarDays(id, days), 0);
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].record[13], 'N');
    EXPECT_NE(days[0].year, 0);
    uint8_t record[312];
    ASSERT_EQ(ReadCalendar(id, record), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 40), 7), "NWWWWWN");
    EXPECT_EQ(bytes::load_i32(record, 308), 40 * 65536);
    EXPECT_EQ(CloseCalendarTables(), 0);
}



TEST_F(OrgDialogsTest, Preferences_DefaultsPutBackANewSetsValuesAndKeepTheSet) {
    const std::string views = orgFolder() + "viewfils.dat";
    std::filesystem::copy_file(BesideTestProgram("viewfils.dat"), views);
    SetViewFilePath(views);
    ASSERT_EQ(LoadViewTables(), 0);
    std::string edited, restored, name;
    presenter_->onDialog("PREFERENCE", [&](HWND d) {
        SetDlgItemTextA(d, 450, "Large");
        presenter_->onDialog("EDITDLG", [](HWND e) {
            SetDlgItemTextA(e, 450, "12");
            Click(e, IDOK);
        });
        PrefOpenRow(d, 18);  // default scale
        edited = PrefRowValue(d, 18);
        Click(d, 410);  // De&faults
        restored = PrefRowValue(d, 18);
        char text[40] = {};
        GetDlgItemTextA(d, 450, text, sizeof text);
        name = text;
        Click(d, 2);
    });
    ShowPreferenceDialog(0);
    EXPECT_NE(edited.find("12"), std::string::npos) << edited;
    EXPECT_NE(restored.find("8"), std::string::npos) << restored;
    EXPECT_EQ(restored.find("12"), std::string::npos) << restored;
    EXPECT_EQ(name, "Large");
}

TEST_F(OrgDialogsTest, Preferences_ApplyPutsTheEditedSetIntoEffectWithoutStoringIt) {
    const std::string views = orgFolder() + "viewfils.dat";
    std::filesystem::copy_file(BesideTestProgram("viewfils.dat"), views);
    SetViewFilePath(views);
    ASSERT_EQ(LoadViewTables(), 0);
    std::string shownPicture;
    presenter_->onDialog("PREFERENCE", [&](HWND d) {
        SetDlgItemTextA(d, 450, "Standard");
        Click(d, 402);  // stored as a new set
        Choose(d, 401, "Standard");
        presenter_->onDialog("COMBODLG", [](HWND c) {
            SendDlgItemMessageA(c, 95, CB_SETCURSEL, 2, 0);
            Click(c, IDOK);
        });
        PrefOpenRow(d, 1);  // display date format
        shownPicture = PrefRowValue(d, 1);
        presenter_->onDialog("EDITDLG", [](HWND e) {
            SetDlgItemTextA(e, 450, "13");
            Click(e, IDOK);  // refused: 1139
            Click(e, IDCANCEL);
        });
        PrefOpenRow(d, 18);  // default scale
        Click(d, 406);          // Apply
        Click(d, 2);
    });
    ShowPreferenceDialog(0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, FormatCatalogMessage(1139, 0));
    EXPECT_NE(shownPicture.find("dddd, dd MMMM, yyyy"), std::string::npos) << shownPicture;
    EXPECT_EQ(OrgValues().dateStyle, 2);
    uint8_t settings[kOrgSettingsBytes];
    ASSERT_EQ(ReadOrgSettings(settings), 0);
    const int32_t current = bytes::load_i32(settings, 394);
    // Table 53 keeps the stored values: the set's display date index is still the default 0.
    const uint8_t kind = 1;
    RepoTableLock lock(53, 1);
    RepoReply reply = RunRepoRequest(repo_op::FindAll, 53, 0, 1, &kind);
    ASSERT_EQ(reply.status, 0);
    bool found = false;
    const auto* p = static_cast<const uint8_t*>(GlobalLock(reply.block));
    for (int32_t i = 0; i < reply.count; ++i) {
        const uint8_t* r = p + static_cast<size_t>(i) * 109;
        if (std::string(reinterpret_cast<const char*>(r + 9), 8) != "Standard") continue;
        found = true;
        EXPECT_EQ(r[47], 0);
        EXPECT_EQ(bytes::load_u16(r, 5), current);
    }
    GlobalUnlock(reply.block);
    GlobalFree(reply.block);
    EXPECT_TRUE(found);
    CloseViewTables();
    SetViewFilePath("");
}


int LocationListRuns = 0;

// The three reference-data dialogs paint their inner frame 3 pixels inside the client area (black
// one pixel outside it) and a grey bevel left of the list and of the name field.
TEST_F(OrgDialogsTest, ReferenceDataDialogs_PaintTheirInnerFrameAndTheFramesOfListAndName) {
    EnsureGuiForTests();
    const struct {
        const char* name;
        int32_t (*show)(HWND);
    } dialogs[] = {{"CHARTADD", ShowChartOfAccountsDialog}, {"CURRADD", ShowCurrencyAddDialog},
                   {"EXTENTITY", ShowExternalEntityDialog}};
    for (const auto& c : dialogs) {
        SCOPED_TRACE(c.name);
        COLORREF frame = 1;
        std::vector<COLORREF> bevels;
        presenter_->onDialog(c.name, [&](HWND d) {
            const RenderedImage painted = RenderWindowToImage(d);
            frame = painted.pixel(2, painted.height() / 2);
            for (int id : {401, 450}) {
                RECT r{};
                GetWindowRect(GetDlgItem(d, id), &r);
                POINT corner{r.left, (r.top + r.bottom) / 2};
                ScreenToClient(d, &corner);
                bevels.push_back(painted.pixel(corner.x - 1, corner.y));
            }
            Click(d, 2);
        });
        c.show(0);
        EXPECT_EQ(frame, RGB(0, 0, 0));
        EXPECT_EQ(bevels, (std::vector<COLORREF>{RGB(128, 128, 128), RGB(128, 128, 128)}));
    }
}

// The organisation info dialog paints its inner frame 3 pixels inside the client area (black one
// pixel outside it) and a grey bevel left of its name field.
TEST_F(OrgDialogsTest, OrgHeader_PaintsItsInnerFrameAndTheFramesOfItsFields) {
    EnsureGuiForTests();
    COLORREF frame = 1, bevel = 1;
    presenter_->onDialog("ORGHEAD", [&](HWND d) {
        const RenderedImage painted = RenderWindowToImage(d);
        frame = painted.pixel(2, painted.height() / 2);
        RECT r{};
        GetWindowRect(GetDlgItem(d, 450), &r);
        POINT corner{r.left, (r.top + r.bottom) / 2};
        ScreenToClient(d, &corner);
        bevel = painted.pixel(corner.x - 1, corner.y);
        Click(d, 2);
    });
    ShowOrgHeaderDialog(0);
    EXPECT_EQ(frame, RGB(0, 0, 0));
    EXPECT_EQ(bevel, RGB(128, 128, 128));
}

TEST_F(OrgDialogsTest, OrgHeader_ThePolicyTextIsStoredAndKeptAcrossTheLocationList) {
    LocationListRuns = 0;
    ProcessPageSheets sheets = InstalledProcessPageSheets();
    sheets.showLocationDialog = [](HWND, int32_t) {
        ++LocationListRuns;
        return 0;
    };
    const ProcessPageSheets before = SetProcessPageSheets(sheets);
    presenter_->onDialog("ORGHEAD", [&](HWND d) {
        SetDlgItemTextA(d, 260, "Serve every customer\r\nwithin a day");
        Click(d, 521);  // &Location
        Click(d, 407);
    });
    EXPECT_EQ(ShowOrgHeaderDialog(0), IDOK);
    EXPECT_EQ(LocationListRuns, 1);
    uint8_t settings[kOrgSettingsBytes];
    ASSERT_EQ(ReadOrgSettings(settings), 0);
    const int32_t key = bytes::load_i32(settings, 180);
    ASSERT_NE(key, 0);
    EXPECT_EQ(NoteSectionText(key, 0), "Serve every customer\r\nwithin a day");
    // Shown again on the next opening; emptied, the note goes.
    std::string shown;
    presenter_->onDialog("ORGHEAD", [&](HWND d) {
        char text[100] = "";
        GetDlgItemTextA(d, 260, text, sizeof text);
        shown = text;
        SetDlgItemTextA(d, 260, "");
        Click(d, 407);
    });
    EXPECT_EQ(ShowOrgHeaderDialog(0), IDOK);
    EXPECT_EQ(shown, "Serve every customer\r\nwithin a day");
    ASSERT_EQ(ReadOrgSettings(settings), 0);
    EXPECT_EQ(bytes::load_i32(settings, 180), 0);
    EXPECT_EQ(NoteSectionText(key, 0), "");
    for (const auto& box : presenter_->boxes()) EXPECT_EQ(box.text.find("not available"), std::string::npos) << box.text;
    SetProcessPageSheets(before);
}

TEST_F(OrgDialogsTest, OrgHeader_ChecksAndOpeningWritesNothing) {
    uint8_t settings[kOrgSettingsBytes];
    ASSERT_EQ(ReadOrgSettings(settings), 0);
    bytes::store_f32(settings, 50, -5.0f);  // out of range: shown as 0
    ASSERT_EQ(WriteOrgSettings(settings), 0);
    std::string rateShown;
    presenter_->onDialog("ORGHEAD", [&](HWND d) {
        char text[64] = "";
        GetDlgItemTextA(d, 733, text, sizeof text);
        rateShown = text;
        Click(d, 2);
    });
    ShowOrgHeaderDialog(0);
    uint8_t after[kOrgSettingsBytes];
    ASSERT_EQ(ReadOrgSettings(after), 0);
    EXPECT_FLOAT_EQ(bytes::load_f32(after, 50), -5.0f);
    EXPECT_EQ(rateShown.rfind("0", 0), 0u) << rateShown;

    presenter_->onDialog("ORGHEAD", [&](HWND d) {
        SetDlgItemTextA(d, 450, "12345678901234567890123456789012345");
        Click(d, 407);  // the length box
        SetDlgItemTextA(d, 450, "Acme");
        SetDlgItemTextA(d, 451, "");
        SetDlgItemTextA(d, 733, "abcdefg");
        Click(d, 407);  // 140
        SetDlgItemTextA(d, 733, "12345678");
        Click(d, 407);  // 62
        SetDlgItemTextA(d, 733, "5.5");
        Click(d, 407);  // stored
    });
    EXPECT_EQ(ShowOrgHeaderDialog(0), IDOK);
    ASSERT_EQ(presenter_->boxes().size(), 3u);
    EXPECT_EQ(presenter_->boxes()[0].text, "The length of the Organization Name should not exceed 34 bytes");
    EXPECT_EQ(presenter_->boxes()[1].text, FormatCatalogMessage(140, 0));
    EXPECT_EQ(presenter_->boxes()[2].text, FormatCatalogMessage(62, 0));
    ASSERT_EQ(ReadOrgSettings(after), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(after + 15), 34), "Acme" + std::string(30, ' '));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(after + 140), 34), std::string(34, ' '));
    EXPECT_FLOAT_EQ(bytes::load_f32(after, 50), 5.5f);
}

// A name emptied is refused with the focus on it: an organisation without a name exported its
// documents with an empty name.
TEST_F(OrgDialogsTest, OrgHeader_TheNameIsRequired) {
    bool nameFocused = false;
    presenter_->onDialog("ORGHEAD", [&](HWND d) {
        SetDlgItemTextA(d, 450, "   ");
        Click(d, 407);
        nameFocused = GetFocus() == GetDlgItem(d, 450);
        SetDlgItemTextA(d, 450, "Acme");
        Click(d, 407);
    });
    EXPECT_EQ(ShowOrgHeaderDialog(0), IDOK);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, FormatCatalogMessage(91, 0));
    EXPECT_TRUE(nameFocused);
    uint8_t settings[kOrgSettingsBytes];
    ASSERT_EQ(ReadOrgSettings(settings), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(settings + 15), 34), "Acme" + std::string(30, ' '));
}

TEST_F(OrgDialogsTest, Accounts_CodeFromTheDigitsOfThePreferences) {
    OrgValues().mainAccountDigits = 4;
    OrgValues().subAccountDigits = 3;
    presenter_->onDialog("CHARTADD", [&](HWND d) {
        SetDlgItemTextA(d, 641, "0");
        SetDlgItemTextA(d, 645, "5");
        SetDlgItemTextA(d, 450, "Cash at bank");
        Click(d, 402);  // 12
        SetDlgItemTextA(d, 641, "12");
        Click(d, 402);  // stored
        Click(d, 2);
    });
    ShowChartOfAccountsDialog(0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, FormatCatalogMessage(12, 0));
    RepoTableLock lock(7, 0);
    RepoReply reply = RunRepoRequest(repo_op::Access, 7, 0, 0, nullptr);
    ASSERT_EQ(reply.status, 0);
    ASSERT_EQ(reply.count, 1);
    const auto* order = static_cast<const int32_t*>(GlobalLock(reply.block));
    const auto* r = static_cast<const uint8_t*>(GlobalLock(reply.records)) + static_cast<size_t>(order[0]) * 79;
    EXPECT_STREQ(reinterpret_cast<const char*>(r + 4), "000000001200005");
    EXPECT_EQ(r[59], 1);  // asset
    EXPECT_EQ(r[56], 1);
    EXPECT_EQ(r[58], 1);  // cash
    GlobalUnlock(reply.records);
    GlobalUnlock(reply.block);
}

// (object kind, key) of each change carried into the open processes.
std::vector<std::pair<int32_t, int32_t>>& Propagated() {
    static std::vector<std::pair<int32_t, int32_t>> calls;
    return calls;
}

TEST_F(OrgDialogsTest, ExternalEntities_AnUpdateReachesTheOpenProcessesAnAddDoesNot) {
    Propagated().clear();
    OrgListDialogServices services = InstalledOrgListDialogServices();
    services.propagateToOpenProcesses = [](int32_t kind, int32_t key) {
        Propagated().emplace_back(kind, key);
        return 0;
    };
    const OrgListDialogServices before = SetOrgListDialogServices(services);
    int32_t key = 0;
    presenter_->onDialog("EXTENTITY", [&](HWND d) {
        SetDlgItemTextA(d, 450, "Supplier");
        Click(d, 402);  // added
        Choose(d, 401, "Supplier");
        key = static_cast<int32_t>(SendDlgItemMessageA(d, 401, LB_GETITEMDATA,
                                                       static_cast<WPARAM>(SendDlgItemMessageA(d, 401, LB_GETCURSEL, 0, 0)), 0));
        SetDlgItemTextA(d, 450, "Main Supplier");
        Click(d, 402);  // updated
        Click(d, 2);
    });
    ShowExternalEntityDialog(0);
    SetOrgListDialogServices(before);
    ASSERT_NE(key, 0);
    EXPECT_EQ(Propagated(), (std::vector<std::pair<int32_t, int32_t>>{{10, key}}));
}

TEST_F(OrgDialogsTest, ExternalEntities_ReservedNameRefused) {
    presenter_->onDialog("EXTENTITY", [&](HWND d) {
        SetDlgItemTextA(d, 450, "all");
        Click(d, 402);  // 161
        SetDlgItemTextA(d, 450, "Customer");
        Click(d, 402);  // stored
        Click(d, 2);
    });
    ShowExternalEntityDialog(0);
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_EQ(presenter_->boxes()[0].text, FormatCatalogMessage(161, 0));
    RepoTableLock lock(2, 1);
    char name[36] = "Customer";
    PadWithBlanks(name, 35);
    RepoReply reply = RunRepoRequest(repo_op::FindAll, 2, 0, 1, name);
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(reply.count, 1);
    if (reply.block) {
        const auto* p = static_cast<const uint8_t*>(GlobalLock(reply.block));
        EXPECT_EQ(p[56], 1);
        EXPECT_EQ(bytes::load_u32(p, 57), 0x00FFFFFFu);
        GlobalUnlock(reply.block);
        GlobalFree(reply.block);
    }
}

}  // namespace
