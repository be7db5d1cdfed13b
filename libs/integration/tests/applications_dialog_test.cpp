// The collaboration applications dialog driven as a user would over the fixture organisation: the
// name rules, the records an added application gets, updates under the own name, the refused
// deletion of an application a process uses, and the note that must fit.
#include "libs/integration/applications_dialog.h"
#include "libs/integration/integration.h"
#include "libs/integration/objara_frame.h"

#include "fake_repository_host.h"
#include "standin_fixture.h"
#include "structure_fixture.h"
#include "outside/norrow/norrow.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/commctrl.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/notify.h"
#include "platform/win32/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace fixture;

// The verb records (table 117) that the verb box offers for a structure.
void PutVerb(int32_t key, int32_t structure, const std::string& name) {
    std::vector<uint8_t> verb = MakeRecord(120);
    PutInt(verb, 0, key);
    PutInt(verb, 4, structure);
    PutText(verb, 8, name);
    Repository().tables[117].push_back(verb);
}

class ApplicationsDialogTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        host_ = MakeFakeRepositoryHost();
        SetObjaraHostWindow(host_);
        PutStructureFixture();
        PutVerb(900, kOrder, "Create");
        PutVerb(901, kOrder, "Delete");
        owner_ = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
    }
    void TearDown() override {
        DestroyWindow(owner_);
        PlatformTest::TearDown();
    }
    // Runs the dialog with the steps, then closes it.
    void run(const std::function<void(HWND)>& steps) {
        presenter_->onDialog("#1002", [&](HWND dialog) {
            steps(dialog);
            SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        CallJyApplicationsDlg(0, owner_, host_);
    }
    static void Choose(HWND dialog, int control, const std::string& text) {
        const LRESULT at = SendDlgItemMessageA(dialog, control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                               reinterpret_cast<LPARAM>(text.c_str()));
        ASSERT_GE(at, 0) << text;
        SendDlgItemMessageA(dialog, control, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(control, CBN_SELCHANGE), 0);
    }
    // Fills the form: name, collaboration typed, input Order with verb Create, output Line.
    static void Fill(HWND dialog, const std::string& name, const std::string& collaboration = "C",
                     const std::string& verb = "Create") {
        SetDlgItemTextA(dialog, 1017, name.c_str());
        SetDlgItemTextA(dialog, 1034, collaboration.c_str());
        Choose(dialog, 1005, "Order");
        Choose(dialog, 1004, verb);
        Choose(dialog, 1006, "Line");
    }
    static void Press(HWND dialog, int button) { SendMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(button), 0); }
    static void ClickRow(HWND dialog, int row) {
        LVITEMA state{};
        state.stateMask = LVIS_SELECTED;
        state.state = LVIS_SELECTED;
        SendDlgItemMessageA(dialog, 1012, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
        NMITEMACTIVATE click{};
        click.hdr.hwndFrom = GetDlgItem(dialog, 1012);
        click.hdr.idFrom = 1012;
        click.hdr.code = NM_CLICK;
        click.iItem = row;
        SendMessageA(dialog, WM_COMMAND, 0, 0);
        SendMessageA(dialog, WM_NOTIFY, 1012, reinterpret_cast<LPARAM>(&click));
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : presenter_->boxes()) texts.push_back(box.text);
        return texts;
    }
    size_t applications() { return Repository().tables[3].size(); }

    HWND host_ = 0;
    HWND owner_ = 0;
};

TEST_F(ApplicationsDialogTest, Add_WritesTheApplicationItsTwoLinksTheAttachmentAndTheNote) {
    run([&](HWND dialog) {
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 1008)));  // not connected at the start
        Fill(dialog, "  Billing  ", "C", "Create");
        Press(dialog, 1022);
        EXPECT_EQ(SendDlgItemMessageA(dialog, 1012, LVM_GETITEMCOUNT, 0, 0), 1);
    });
    EXPECT_TRUE(presenter_->boxes().empty()) << boxTexts()[0];
    ASSERT_EQ(applications(), 1u);
    const std::vector<uint8_t>& app = Repository().tables[3][0];
    const int32_t key = bytes::load_i32(app.data(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(app.data()) + 4, 35), "Billing" + std::string(28, ' '));
    EXPECT_EQ(app[39], 0);
    EXPECT_EQ(app[40], 3);
    EXPECT_EQ(bytes::load_i32(app.data(), 59), 1);
    for (size_t at : {84, 125, 200, 201}) EXPECT_EQ(app[at], 1) << at;
    ASSERT_EQ(Repository().tables[60].size(), 2u);
    const auto& in = Repository().tables[60][0];
    const auto& out = Repository().tables[60][1];
    EXPECT_EQ(bytes::load_i32(in.data(), 4), key);
    EXPECT_EQ(bytes::load_i32(in.data(), 8), kOrder);
    EXPECT_EQ(bytes::load_i32(in.data(), 12), 1);
    EXPECT_EQ(in[16], 0);
    EXPECT_EQ(bytes::load_i32(out.data(), 8), kLine);
    EXPECT_EQ(bytes::load_i32(out.data(), 12), 2);
    EXPECT_EQ(out[16], 1);
    ASSERT_EQ(Repository().tables[44].size(), 1u);
    const auto& attachment = Repository().tables[44][0];
    EXPECT_STREQ(reinterpret_cast<const char*>(attachment.data()) + 4, "a.exe");
    EXPECT_EQ(attachment[260], 5);
    EXPECT_EQ(bytes::load_i32(attachment.data(), 356), key);
    EXPECT_EQ(Repository().longTexts[bytes::load_i32(attachment.data(), 344)], "verb=Create;collab=C");
    EXPECT_EQ(IsLumbraneApp(key, host_), 1);
    EXPECT_EQ(Repository().hostValues[2], 1);
    EXPECT_EQ(Repository().writtenBack, (std::vector<int32_t>{3, 44, 60}));
}

TEST_F(ApplicationsDialogTest, NameRules_LengthAndDuplicates) {
    run([&](HWND dialog) {
        Fill(dialog, std::string(36, 'n'));
        Press(dialog, 1022);
        Fill(dialog, std::string(35, 'n'));
        Press(dialog, 1022);
        Fill(dialog, "Billing");
        Press(dialog, 1022);
        Fill(dialog, "BILLING   ");  // differs only in case and trailing blanks
        Press(dialog, 1022);
        // Updating Billing under its own name is no duplicate.
        ClickRow(dialog, 0);
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(Repository().tables[3][1].data()) + 4, 7), "Billing");
        char caption[32] = "";
        GetDlgItemTextA(dialog, 1022, caption, sizeof caption);
        EXPECT_STREQ(caption, "&Update");
        Choose(dialog, 1004, "Delete");
        Press(dialog, 1022);
    });
    EXPECT_EQ(boxTexts(),
              (std::vector<std::string>{"Please make sure you entered an application name that is not more than 35 bytes",
                                        "Please make sure you entered an application name that is not used before"}));
    EXPECT_EQ(applications(), 2u);
    const auto& attachment = Repository().tables[44][1];
    EXPECT_EQ(Repository().longTexts[bytes::load_i32(attachment.data(), 344)], "verb=Delete;collab=C");
}

TEST_F(ApplicationsDialogTest, Delete_OfAnApplicationAProcessUses_ShowsCatalogue189AndDeletesNothing) {
    run([&](HWND dialog) {
        Fill(dialog, "Billing");
        Press(dialog, 1022);
    });
    const int32_t key = bytes::load_i32(Repository().tables[3][0].data(), 0);
    Repository().processUsing[key] = 77;
    run([&](HWND dialog) {
        ClickRow(dialog, 0);
        Press(dialog, 1021);
    });
    EXPECT_EQ(Repository().catalogue, std::vector<std::string>{"189 77"});
    EXPECT_EQ(applications(), 1u);
    EXPECT_EQ(Repository().tables[60].size(), 2u);
    EXPECT_EQ(Repository().tables[44].size(), 1u);

    Repository().processUsing.clear();
    run([&](HWND dialog) {
        ClickRow(dialog, 0);
        Press(dialog, 1021);
        EXPECT_EQ(SendDlgItemMessageA(dialog, 1012, LVM_GETITEMCOUNT, 0, 0), 0);
    });
    EXPECT_EQ(applications(), 0u);
    EXPECT_TRUE(Repository().tables[60].empty());
    EXPECT_TRUE(Repository().tables[44].empty());
}

TEST_F(ApplicationsDialogTest, ANoteOverItsLimitIsRefused_NeverCut) {
    std::string note;
    EXPECT_TRUE(BuildCollaborationNote(" V ", " C ", &note));
    EXPECT_EQ(note, "verb=V;collab=C");
    EXPECT_TRUE(BuildCollaborationNote("V", "", &note));
    EXPECT_EQ(note, "verb=V");
    EXPECT_TRUE(BuildCollaborationNote("V", std::string(105, 'c'), &note));  // 119 characters
    EXPECT_FALSE(BuildCollaborationNote("V", std::string(106, 'c'), &note));
    EXPECT_EQ(note, "verb=V;collab=" + std::string(105, 'c'));  // left as it was

    PutVerb(902, kOrder, std::string(30, 'v'));
    run([&](HWND dialog) {
        Fill(dialog, "Long", std::string(90, 'c'), std::string(30, 'v'));
        Press(dialog, 1022);
    });
    ASSERT_EQ(presenter_->boxes().size(), 1u);
    EXPECT_NE(boxTexts()[0].find("too long"), std::string::npos);
    EXPECT_EQ(applications(), 0u);
}

}  // namespace

namespace {

// The list shows an application on a right double click as on a click, and the arrow keys show the
// row above or below the selected one, which the list then selects.
TEST_F(ApplicationsDialogTest, ArrowKeysAndRightDoubleClicksShowTheirRow) {
    run([&](HWND dialog) {
        Fill(dialog, "Alpha");
        Press(dialog, 1022);
        Fill(dialog, "Billing");
        Press(dialog, 1022);
    });
    run([&](HWND dialog) {
        HWND list = GetDlgItem(dialog, 1012);
        auto shown = [dialog] {
            char name[64] = "";
            GetDlgItemTextA(dialog, 1017, name, sizeof name);
            std::string text = name;
            return text.substr(0, text.find_last_not_of(' ') + 1);
        };
        auto selected = [list] { return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); };
        LVITEMA first{};
        first.stateMask = first.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&first));
        SendMessageA(list, WM_KEYDOWN, VK_DOWN, 0);
        EXPECT_EQ(shown(), "Billing");
        EXPECT_EQ(selected(), 1);
        SendMessageA(list, WM_KEYDOWN, VK_DOWN, 0);  // past the last row: the last one again
        EXPECT_EQ(shown(), "Billing");
        SendMessageA(list, WM_KEYDOWN, VK_UP, 0);
        EXPECT_EQ(shown(), "Alpha");
        EXPECT_EQ(selected(), 0);
        Press(dialog, 1020);  // Clear
        LVITEMA second{};
        second.stateMask = second.state = LVIS_SELECTED;
        SendMessageA(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&second));
        NMITEMACTIVATE click{};
        click.hdr.hwndFrom = list;
        click.hdr.idFrom = 1012;
        click.hdr.code = NM_RDBLCLK;
        click.iItem = 1;
        SendMessageA(dialog, WM_NOTIFY, 1012, reinterpret_cast<LPARAM>(&click));
        EXPECT_EQ(shown(), "Billing");
    });
}

// A row shown again chooses its own verb, not the first verb that begins with it: "Create" stays
// "Create" beside "CreateAll", and an update stores it as it was.
TEST_F(ApplicationsDialogTest, AShownRow_ChoosesItsVerbByTheWholeName) {
    auto& verbs = Repository().tables[117];
    std::vector<uint8_t> longer = MakeRecord(120);
    PutInt(longer, 0, 899);
    PutInt(longer, 4, kOrder);
    PutText(longer, 8, "CreateAll");
    verbs.insert(verbs.begin(), longer);
    run([&](HWND dialog) {
        Fill(dialog, "Alpha", "C", "Create");
        Press(dialog, 1022);
        ClickRow(dialog, 0);
        char verb[64] = "";
        GetDlgItemTextA(dialog, 1004, verb, sizeof verb);
        EXPECT_STREQ(verb, "Create");
        // Choosing the input structure again keeps the verb chosen by its whole name too.
        Choose(dialog, 1005, "Order");
        GetDlgItemTextA(dialog, 1004, verb, sizeof verb);
        EXPECT_STREQ(verb, "Create");
        Press(dialog, 1022);  // Update
    });
    ASSERT_EQ(Repository().tables[44].size(), 1u);
    EXPECT_EQ(Repository().longTexts[bytes::load_i32(Repository().tables[44][0].data(), 344)], "verb=Create;collab=C");
}

// The verb box offers a verb by its whole name, however long (the record keeps up to 80 characters).
TEST_F(ApplicationsDialogTest, TheVerbBoxOffersLongVerbsWhole) {
    const std::string verb = "CreateAndNotifyTheCustomerAccountOwners";
    PutVerb(902, kOrder, verb);
    run([&](HWND dialog) {
        Choose(dialog, 1005, "Order");
        EXPECT_GE(SendDlgItemMessageA(dialog, 1004, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(verb.c_str())),
                  0);
    });
}

// Close writes the tables back; when that fails the dialog says so and stays open with its tables
// still locked, and a second Close that succeeds releases each lock once.
TEST_F(ApplicationsDialogTest, AFailedWriteBackOnClose_IsToldAndTheLocksAreReleasedOnce) {
    bool stayed = false;
    presenter_->onDialog("#1002", [&](HWND dialog) {
        Repository().failWrites = {44};
        Press(dialog, IDCANCEL);
        stayed = IsWindow(dialog) != 0;
        Repository().failWrites.clear();
        Press(dialog, IDCANCEL);
    });
    Repository().requests.clear();
    CallJyApplicationsDlg(0, owner_, host_);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Failed to save file."});
    int releases = 0;
    for (const std::string& request : Repository().requests) releases += request.rfind("2062 ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(releases, 6);
}

// Connected, the collaboration is chosen in a combo box that takes the place of the edit where it is
// typed: the row of "Collaboration Name", not the top of the dialog.
TEST_F(ApplicationsDialogTest, CollaborationComboBox_StandsWhereTheCollaborationNameIsTyped) {
    run([](HWND dialog) {
        RECT edit{}, combo{};
        GetWindowRect(GetDlgItem(dialog, 1034), &edit);
        GetWindowRect(GetDlgItem(dialog, 1008), &combo);
        EXPECT_EQ(combo.left, edit.left);
        EXPECT_EQ(combo.top, edit.top);
    });
}

}  // namespace

namespace {

// Connected: a collaboration typed for the process designer is saved to the project, the designer
// opened on it, and the server view read again, so that the collaboration is now one the box
// offers and shows chosen.
class ConnectedApplicationsTest : public StandInDialogTest {};

TEST_F(ConnectedApplicationsTest, ANewCollaborationForTheDesignerIsListedAndChosenAfterwards) {
    PutStructureFixture();
    PutVerb(900, kOrder, "Create");
    presenter_->onDialog("#1002", [&](HWND dialog) {
        auto choose = [dialog](int control, const char* text) {
            const LRESULT at = SendDlgItemMessageA(dialog, control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                   reinterpret_cast<LPARAM>(text));
            ASSERT_GE(at, 0) << text;
            SendDlgItemMessageA(dialog, control, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(control, CBN_SELCHANGE), 0);
        };
        SendMessageA(dialog, WM_COMMAND, 1019, 0);  // connect
        SendDlgItemMessageA(dialog, 1007, CB_SETCURSEL, 0, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1007, CBN_SELCHANGE), 0);
        EXPECT_EQ(SendDlgItemMessageA(dialog, 1008, CB_GETCOUNT, 0, 0), 0) << "the project has no collaboration yet";
        SetDlgItemTextA(dialog, 1008, "Billing");
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1008, CBN_EDITCHANGE), 0);
        choose(1005, "Order");
        choose(1004, "Create");
        choose(1006, "Line");
        SendMessageA(dialog, WM_COMMAND, 1023, 0);
        const LRESULT chosen = SendDlgItemMessageA(dialog, 1008, CB_GETCURSEL, 0, 0);
        ASSERT_GE(chosen, 0);
        char text[64] = "";
        SendDlgItemMessageA(dialog, 1008, CB_GETLBTEXT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, "Billing");
        EXPECT_NE(SendDlgItemMessageA(dialog, 1007, CB_GETCURSEL, 0, 0), CB_ERR) << "the project stays chosen";
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    CallJyApplicationsDlg(0, owner_, host_);
    EXPECT_TRUE(presenter_->boxes().empty());
}

// A collaboration typed before the project is chosen and found among the project's, in whatever
// case, is chosen from the list: the field then shows the project's own name.
TEST_F(ConnectedApplicationsTest, ACollaborationTypedBeforeTheProject_IsChosenFromItsList) {
    PutStructureFixture();
    putProjects("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Projects><Project Name=\"Sales\"><Components>"
                "<Component Type=\"Collaboration\" Name=\"Billing\"><Path>billing</Path></Component>"
                "</Components><Path>Sales</Path></Project></Projects>");
    std::string shown;
    LRESULT chosen = CB_ERR;
    presenter_->onDialog("#1002", [&](HWND dialog) {
        SendMessageA(dialog, WM_COMMAND, 1019, 0);  // connect
        SetDlgItemTextA(dialog, 1008, "billing");
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1008, CBN_EDITCHANGE), 0);
        SendDlgItemMessageA(dialog, 1007, CB_SETCURSEL, 0, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1007, CBN_SELCHANGE), 0);
        chosen = SendDlgItemMessageA(dialog, 1008, CB_GETCURSEL, 0, 0);
        char text[64] = "";
        GetDlgItemTextA(dialog, 1008, text, sizeof text);
        shown = text;
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    CallJyApplicationsDlg(0, owner_, host_);
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(shown, "Billing");
}

// A stored row names its collaboration in another case than the server's project does: clicking the
// row chooses the project's collaboration all the same, as a combo box's own choice by text would.
TEST_F(ConnectedApplicationsTest, AStoredRowChoosesItsCollaborationWhateverItsCase) {
    PutStructureFixture();
    PutVerb(900, kOrder, "Create");
    putProjects("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Projects><Project Name=\"Sales\"><Components>"
                "<Component Type=\"Collaboration\" Name=\"Billing\"><Path>billing</Path></Component>"
                "</Components><Path>Sales</Path></Project></Projects>");
    auto& tables = Repository().tables;
    std::vector<uint8_t> application = MakeRecord(218);
    PutInt(application, 0, 5);
    PutText(application, 4, "Invoicing");
    application[40] = 3;
    tables[3].push_back(application);
    std::vector<uint8_t> attachment = MakeRecord(369);
    PutInt(attachment, 0, 1);
    PutText(attachment, 4, "a.exe");
    attachment[260] = 5;
    PutInt(attachment, 344, 600);
    PutInt(attachment, 356, 5);
    tables[44].push_back(attachment);
    Repository().longTexts[600] = "verb=Create;collab=BILLING";
    std::string chosen;
    presenter_->onDialog("#1002", [&](HWND dialog) {
        SendMessageA(dialog, WM_COMMAND, 1019, 0);  // connect
        SendDlgItemMessageA(dialog, 1007, CB_SETCURSEL, 0, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1007, CBN_SELCHANGE), 0);
        ASSERT_EQ(SendDlgItemMessageA(dialog, 1012, LVM_GETITEMCOUNT, 0, 0), 1);
        LVITEMA state{};
        state.stateMask = LVIS_SELECTED;
        state.state = LVIS_SELECTED;
        SendDlgItemMessageA(dialog, 1012, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
        NMITEMACTIVATE click{};
        click.hdr.hwndFrom = GetDlgItem(dialog, 1012);
        click.hdr.idFrom = 1012;
        click.hdr.code = NM_CLICK;
        click.iItem = 0;
        SendMessageA(dialog, WM_NOTIFY, 1012, reinterpret_cast<LPARAM>(&click));
        const LRESULT at = SendDlgItemMessageA(dialog, 1008, CB_GETCURSEL, 0, 0);
        char text[64] = "";
        if (at >= 0) SendDlgItemMessageA(dialog, 1008, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        chosen = text;
        SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    CallJyApplicationsDlg(0, owner_, host_);
    EXPECT_EQ(chosen, "Billing");
}

}  // namespace
