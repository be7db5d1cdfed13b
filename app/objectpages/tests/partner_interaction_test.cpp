// The partner interaction pages: the general page's checks by catalogue number, a new partner
// interaction stored as a phi of class 18 with a new phi use, and the attributes page's flags and
// security texts kept by section. Offsets and codes are literals.
#include "app/objectpages/task/partner_interaction_pages.h"

#include "app/base/message_boxes.h"
#include "app/base/org_values.h"
#include "app/documents/process_slots.h"
#include "app/objectpages/host/object_dialog_host.h"
#include "app/objectpages/object_dialogs.h"
#include "app/objectpages/process/process_pages.h"
#include "app/objectpages/tests/dialog_test_steps.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "platform/testing/render_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Whether the control has the visible style (its page need not be shown).
bool PartnerItemShown(HWND page, int id) { return (GetWindowLongA(GetDlgItem(page, id), GWL_STYLE) & WS_VISIBLE) != 0; }

}  // namespace

TEST(PartnerRetries, TheCountIsAWholeAmountUpToAMillion) {
    struct Case {
        const char* text;
        int32_t code;
        int32_t stored;
    };
    const Case cases[] = {
        {"1,000,001", 5, 0}, {"1000001", 5, 0}, {"abc", 7, 0}, {"1000000", 0, 1000000}, {"  3 ", 0, 3}, {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint8_t use[126] = {};
        bytes::store_i32(use, 89, 77);
        EXPECT_EQ(ReadRetryCount(c.text, use), c.code);
        EXPECT_EQ(bytes::load_i32(use, 89), c.stored);
    }
}

class PartnerInteractionTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createSmallOrganisation();
        const int32_t process = newProcess("Partners");
        ASSERT_NE(process, 0);
        ASSERT_EQ(SelectCurrentProcess(process), 0);
        ResetObjectDialogHostForTest();
        ResetPartnerInteractionPagesForTest();
        RegisterPartnerInteractionTemplates(GetModuleHandle(nullptr));
        host_ = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 500, 0, 0, 0, nullptr);
        ObjectDialogData& d = ObjectDialogWorkingData();
        d.setCode = 18;
        d.phiUse[78] = 18;
        bytes::store_i32(d.phiUse, 66, 1);
    }
    void TearDown() override {
        for (HWND page : pages_) {
            SendMessageA(page, 1176, 0, 0);
            DestroyWindow(page);
        }
        DestroyWindow(host_);
        ResetPartnerInteractionPagesForTest();
        ResetObjectDialogHostForTest();
        OrganisationFixture::TearDown();
    }
    HWND open(const char* name, DLGPROC procedure) {
        HWND page = CreateDialogParamA(GetModuleHandle(nullptr), name, host_, procedure, 0);
        EXPECT_NE(page, 0u);
        pages_.push_back(page);
        return page;
    }
    static int32_t addPartnerPhi(const std::string& name) {
        std::vector<uint8_t> r(122, 0);
        bytes::store_padded(r.data(), 4, 36, name);
        r[106] = 18;
        int32_t key = 0;
        WalkTableInIndexOrder(12, 0, [&](const uint8_t* p) { key = std::max(key, bytes::load_i32(p, 0)); });
        bytes::store_i32(r.data(), 0, key + 1);
        EXPECT_EQ(addOrgRecord(12, r), 0);
        return key + 1;
    }
    static int send(HWND page, UINT message) {
        int refused = -1;
        SendMessageA(page, message, 0, reinterpret_cast<LPARAM>(&refused));
        return refused;
    }
    HWND host_ = 0;
    std::vector<HWND> pages_;
};

TEST_F(PartnerInteractionTest, TheGeneralPageRefusesEachFaultWithItsNumber) {
    struct Case {
        const char* what;
        const char* name;
        const char* number;
        const char* abbreviation;
        const char* retries;
        int32_t code;
    };
    const Case cases[] = {
        {"all good", "Order", "3", "ORD", "2", 0},
        {"no name", "  ", "", "", "", 91},
        {"a 9-character abbreviation", "Order", "", "ABCDEFGHI", "", 102},
        {"retries above a million", "Order", "", "", "1000001", 5},
        {"retries not a number", "Order", "", "", "abc", 7},
        {"reference number not a number", "Order", "x", "", "", 90},
    };
    HWND page = open("BUNDLEGEN", PartnerInteractionGeneralDlgProc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetDlgItemTextA(page, 1013, c.name);
        SetDlgItemTextA(page, 1002, c.number);
        SetDlgItemTextA(page, 451, c.abbreviation);
        SetDlgItemTextA(page, 454, c.retries);
        EXPECT_EQ(ValidatePartnerInteraction(page), c.code);
    }
    // The type and category controls are hidden; volume and time-out offer the periods.
    EXPECT_FALSE(PartnerItemShown(page, 705));
    EXPECT_EQ(SendDlgItemMessageA(page, 702, CB_GETCOUNT, 0, 0), 6);
    char first[32] = {};
    SendDlgItemMessageA(page, 703, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
    EXPECT_STREQ(first, "Year");
}

TEST_F(PartnerInteractionTest, ANewNameIsStoredAsAPhiOfClass18WithANewUseAndItsAttributes) {
    HWND general = open("BUNDLEGEN", PartnerInteractionGeneralDlgProc);
    HWND attributes = open("BUNDLEATTR", PartnerInteractionAttributesDlgProc);
    SetDlgItemTextA(general, 1013, "Purchase order");
    SetDlgItemTextA(general, 451, "PO");
    SetDlgItemTextA(general, 452, "12");
    SetDlgItemTextA(general, 454, "4");
    SendMessageA(attributes, 1177, 0, 0);
    CheckDlgButton(attributes, 1004, BST_CHECKED);
    SetDlgItemTextA(attributes, 702, "signed");
    // Switching sections keeps each text.
    SendDlgItemMessageA(attributes, 92, CB_SETCURSEL, 2, 0);
    SendMessageA(attributes, WM_COMMAND, MAKEWPARAM(92, CBN_SELCHANGE), 0);
    EXPECT_EQ(GetWindowTextLengthA(GetDlgItem(attributes, 702)), 0);
    SetDlgItemTextA(attributes, 702, "retry later");
    SendDlgItemMessageA(attributes, 92, CB_SETCURSEL, 0, 0);
    SendMessageA(attributes, WM_COMMAND, MAKEWPARAM(92, CBN_SELCHANGE), 0);
    char shown[64] = {};
    GetDlgItemTextA(attributes, 702, shown, sizeof shown);
    EXPECT_STREQ(shown, "signed");
    EXPECT_EQ(send(attributes, 1174), 0);
    EXPECT_EQ(send(general, 1174), 0);
    ASSERT_EQ(send(general, 1175), 0);

    const uint8_t* use = ObjectDialogWorkingData().phiUse;
    const int32_t useKey = bytes::load_i32(use, 0);
    ASSERT_NE(useKey, 0);
    EXPECT_TRUE(ObjectDialogWorkingData().newObject);
    std::vector<std::vector<uint8_t>> found;
    ASSERT_TRUE(FindRecordsLocked(16, 0, useKey, found));
    ASSERT_EQ(found.size(), 1u);
    const auto& stored = found[0];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored.data() + 8), 14), "Purchase order");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored.data() + 44), 2), "00");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored.data() + 49), 8), "PO      ");
    EXPECT_EQ(bytes::load_i32(stored.data(), 79), 12);
    EXPECT_EQ(stored[83], 5);  // Year
    EXPECT_EQ(bytes::load_i32(stored.data(), 89), 4);
    EXPECT_EQ(stored[93], 0);
    EXPECT_EQ(stored[94], 1);
    EXPECT_NE(bytes::load_i32(stored.data(), 97), 0);
    const int32_t phi = bytes::load_i32(stored.data(), 4);
    ASSERT_TRUE(FindRecordsLocked(12, 0, phi, found));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0][106], 18);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(found[0].data() + 4), 14), "Purchase order");
}

namespace {

// With PROCYRA_SCREENSHOTS naming a folder, the screen (or, without one, the window) is saved there.
void SavePartnerDialogShot(HWND window, const std::string& name) {
    const char* folder = std::getenv("PROCYRA_SCREENSHOTS");
    if (!folder || !*folder) return;
    for (int round = 0; round < 30; ++round) {
        MSG message;
        while (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        usleep(10000);
    }
    const std::string command = "import -window root " + std::string(folder) + "/" + name + ".png";
    if (std::system(command.c_str()) != 0) RenderWindowToImage(window).savePng(std::string(folder) + "/" + name + ".png");
}

}  // namespace

TEST_F(PartnerInteractionTest, ANewPartnerInteractionFilledOnEveryTabIsShownAgainOnReopening) {
    if (std::getenv("PROCYRA_SCREENSHOTS")) EnsureGuiForTests();
    const auto pageNamed = [](const char* name) -> HWND {
        const std::vector<HWND> pages = ObjectDialogPages();
        const std::vector<std::string> names = ObjectDialogPageTemplates();
        for (size_t i = 0; i < pages.size(); ++i) {
            if (names[i] == name) return pages[i];
        }
        return 0;
    };
    const auto showTab = [](HWND host, int position) {
        SendMessageA(GetDlgItem(host, 109), TCM_SETCURFOCUS, static_cast<WPARAM>(position), 0);
    };
    const auto run = [&](int32_t key, const std::function<void(HWND host)>& drive) {
        presenter_->onDialog("SAMPLESRI", [&](HWND host) {
            drive(host);
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 1, 0);
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 2, 0);
        });
        int32_t state = 1, k = key, high = 0;
        OpenObjectPropertyDialog(0, 18, &state, &k, &high, -1);
        return k;
    };
    const int32_t key = run(0, [&](HWND host) {
        EXPECT_EQ(ObjectDialogPageTemplates(), (std::vector<std::string>{"BUNDLEGEN", "BUNDLEATTR", "BUNDLEFIELD", "BUNDLENOTES"}));
        HWND general = pageNamed("BUNDLEGEN");
        SetDlgItemTextA(general, 1013, "Invoice to customer");
        SetDlgItemTextA(general, 451, "INV");
        SetDlgItemTextA(general, 452, "200");
        SendDlgItemMessageA(general, 702, CB_SETCURSEL, 1, 0);  // Month
        SetDlgItemTextA(general, 453, "2");
        SendDlgItemMessageA(general, 703, CB_SETCURSEL, 4, 0);  // Day
        SetDlgItemTextA(general, 454, "3");
        SavePartnerDialogShot(host, "c7_01_partner_general");
        showTab(host, 1);
        HWND attributes = pageNamed("BUNDLEATTR");
        CheckDlgButton(attributes, 1003, BST_CHECKED);
        SetDlgItemTextA(attributes, 702, "Signed with the partner's certificate.");
        SavePartnerDialogShot(host, "c7_02_partner_attributes");
        showTab(host, 3);
        HWND notes = pageNamed("BUNDLENOTES");
        SetDlgItemTextA(notes, 702, "Sent once a month to every customer.");
        SavePartnerDialogShot(host, "c7_03_partner_notes");
    });
    ASSERT_NE(key, 0);
    std::string name, retries, security, notes;
    bool encrypted = false;
    run(key, [&](HWND host) {
        char text[300] = {};
        GetDlgItemTextA(pageNamed("BUNDLEGEN"), 1013, text, sizeof text);
        name = text;
        GetDlgItemTextA(pageNamed("BUNDLEGEN"), 454, text, sizeof text);
        retries = text;
        showTab(host, 1);
        encrypted = IsDlgButtonChecked(pageNamed("BUNDLEATTR"), 1003) == BST_CHECKED;
        GetDlgItemTextA(pageNamed("BUNDLEATTR"), 702, text, sizeof text);
        security = text;
        showTab(host, 3);
        GetDlgItemTextA(pageNamed("BUNDLENOTES"), 702, text, sizeof text);
        notes = text;
        SavePartnerDialogShot(host, "c7_04_partner_reopened_notes");
    });
    EXPECT_EQ(name, "Invoice to customer");
    EXPECT_EQ(retries, "3");
    EXPECT_TRUE(encrypted);
    EXPECT_EQ(security, "Signed with the partner's certificate.");
    EXPECT_EQ(notes, "Sent once a month to every customer.");
    std::vector<std::vector<uint8_t>> found;
    ASSERT_TRUE(FindRecordsLocked(16, 0, key, found));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0][83], 6);  // Month
    EXPECT_EQ(bytes::load_i32(found[0].data(), 84), 2);
    EXPECT_EQ(found[0][88], 1);  // Day
}

namespace {

std::vector<std::string> PartnerPhiNames() {
    std::vector<std::string> names;
    WalkTableInIndexOrder(12, 0, [&](const uint8_t* p) {
        if (p[106] == 18) names.push_back(bytes::load_trimmed(p, 4, 36));
    });
    return names;
}

void PickPartner(HWND general, int32_t phi) {
    if (!PickComboEntryByData(general, 1013, phi)) ADD_FAILURE() << "partner interaction " << phi << " not listed";
}

}  // namespace

TEST_F(PartnerInteractionTest, ANameTypedOverAPickAsksWhetherToRenameOrAdd) {
    struct Case {
        const char* what;
        int answer;
        int32_t code;
        const char* pickedAfter;  // the picked partner interaction's name afterwards
        int typedCount;           // partner interactions of the typed name afterwards
    };
    const Case cases[] = {
        {"Cancel keeps everything", IDCANCEL, 400, "Order 0", 0},
        {"Update renames the picked one", mess_button::Update, 0, "Invoice 1", 1},
        {"Add makes another", mess_button::Add, 0, "Order 2", 1},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string suffix = " " + std::to_string(round++);
        const int32_t order = addPartnerPhi("Order" + suffix);
        ResetPartnerInteractionPagesForTest();
        std::memset(ObjectDialogWorkingData().phiUse, 0, 126);
        ObjectDialogWorkingData().phiUse[78] = 18;
        HWND general = open("BUNDLEGEN", PartnerInteractionGeneralDlgProc);
        PickPartner(general, order);
        SetDlgItemTextA(general, 1013, ("Invoice" + suffix).c_str());
        int asked = 0;
        presenter_->onDialog("MESS1", [&](HWND dialog) {
            ++asked;
            char text[400] = "";
            GetDlgItemTextA(dialog, 286, text, sizeof text);
            EXPECT_EQ(std::string(text), "The name \"Invoice" + suffix + "\" differs from the partner interaction \"Order" + suffix +
                                             "\" chosen before. Update renames \"Order" + suffix +
                                             "\"; Add makes or takes a partner interaction named \"Invoice" + suffix + "\".");
            EndDialog(dialog, c.answer);
        });
        EXPECT_EQ(ValidatePartnerInteraction(general), c.code);
        if (c.code == 0) {
            // Asked once: a second check keeps the answer.
            EXPECT_EQ(ValidatePartnerInteraction(general), 0);
            ASSERT_EQ(send(general, 1175), 0);
        }
        EXPECT_EQ(asked, 1);
        std::vector<std::vector<uint8_t>> found;
        ASSERT_TRUE(FindRecordsLocked(12, 0, order, found));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(bytes::load_trimmed(found[0].data(), 4, 36), c.pickedAfter);
        const std::vector<std::string> names = PartnerPhiNames();
        EXPECT_EQ(std::count(names.begin(), names.end(), "Invoice" + suffix), c.typedCount);
        presenter_->onDialog("MESS1", [](HWND dialog) { EndDialog(dialog, IDCANCEL); });
    }
}

TEST_F(PartnerInteractionTest, ThePhiTypeAndInterfacePoolButtonsOpenTheInstalledSheets) {
    static int typeSheets = 0, pools = 0;
    typeSheets = pools = 0;
    HWND general = open("BUNDLEGEN", PartnerInteractionGeneralDlgProc);
    SetDlgItemTextA(general, 1013, "Typed name");
    const ProcessPageSheets before = InstalledProcessPageSheets();
    ProcessPageSheets sheets;
    sheets.showPhiTypeDialog = [](HWND) { return ++typeSheets; };
    sheets.showInterfacePoolDialog = [](HWND, int32_t) { return ++pools; };
    SetProcessPageSheets(sheets);
    SendMessageA(general, WM_COMMAND, MAKEWPARAM(710, BN_CLICKED), 0);
    SendMessageA(general, WM_COMMAND, MAKEWPARAM(10301, BN_CLICKED), 0);
    EXPECT_EQ(typeSheets, 1);
    EXPECT_EQ(pools, 1);
    EXPECT_TRUE(presenter_->boxes().empty());
    SetProcessPageSheets({});
    SendMessageA(general, WM_COMMAND, MAKEWPARAM(710, BN_CLICKED), 0);
    SendMessageA(general, WM_COMMAND, MAKEWPARAM(10301, BN_CLICKED), 0);
    ASSERT_EQ(presenter_->boxes().size(), 2u);
    EXPECT_EQ(presenter_->boxes()[0].text, "The phi type sheet is not available in this version.");
    EXPECT_EQ(presenter_->boxes()[1].text, "The partner interface pool is not available in this version.");
    SetProcessPageSheets(before);
    // The typed name survives the lists being filled again.
    char text[64] = {};
    GetDlgItemTextA(general, 1013, text, sizeof text);
    EXPECT_STREQ(text, "Typed name");
}

TEST_F(PartnerInteractionTest, ANewShapeDoesNotInheritThePickOfTheDialogBefore) {
    const int32_t order = addPartnerPhi("Order");
    const auto run = [&](int32_t key, const std::function<void(HWND general)>& drive) {
        presenter_->onDialog("SAMPLESRI", [&](HWND host) {
            drive(ObjectDialogPages().front());
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 1, 0);
            if (IsWindow(host)) SendMessageA(host, WM_COMMAND, 2, 0);
        });
        int32_t state = 1, k = key, high = 0;
        OpenObjectPropertyDialog(0, 18, &state, &k, &high, -1);
        return k;
    };
    const int32_t first = run(0, [&](HWND general) { PickPartner(general, order); });
    ASSERT_NE(first, 0);
    int asked = 0;
    presenter_->onDialog("MESS1", [&](HWND dialog) {
        ++asked;
        EndDialog(dialog, mess_button::Update);
    });
    const int32_t second = run(0, [&](HWND general) { SetDlgItemTextA(general, 1013, "Invoice"); });
    EXPECT_NE(second, 0);
    EXPECT_NE(second, first);
    // A typed name on a new shape is a new partner interaction: nothing to rename, nothing asked.
    EXPECT_EQ(asked, 0);
    const std::vector<std::string> names = PartnerPhiNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Order"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Invoice"), 1);
}
