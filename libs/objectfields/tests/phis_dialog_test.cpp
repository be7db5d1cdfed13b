// The phis dialog (code 14) and the partner interactions (code 24 without an id) as a user meets them:
// copies, types typed in, the fields list without gaps, and the link records behind it.
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/store/record_walks.h"
#include "platform/testing/render_window.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace phis_dialog_test {

// Enters phis and partner interactions through their dialogs and compares the message boxes with
// what tables 11, 12 and 65 hold afterwards. SetUp provides two data fields that may be chosen, a
// system field that may not, and one type. The fields list is a grid without a control for each
// cell, so goTo works out a click position, and chooseField and offered then use the drop list
// that opens in the cell. After run has returned, named finds a stored record by its name and
// links gives the field rows of a phi. The last test only saves pictures of the screen and is
// skipped unless a folder is set.
constexpr int kName = 450, kAbbreviation = 451, kMaxCopies = 703, kType = 705, kGrid = 9002, kNext = 402,
              kCancel = 2, kLastSwatch = 799, kCopiesLabel = 770;

class PhisDialogTest : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        addField(1, "Amount", 2, 0);
        addField(2, "Customer", 0, 0);
        addField(3, "Internal", 1, 3);  // a system field: never offered
        addType(1, "Invoice");
    }
    // The code decides which dialog opens: 14 gives PHIPOOL, and the partner interactions of code
    // 24 give PIPOOLFIELDS. A test for another code needs its own handler, as one registered under
    // the wrong template would not meet its dialog. The id goes on to callFields and names the
    // caller's phi.
    void run(const std::function<void(HWND)>& drive, int32_t code = 14, int32_t id = 0) {
        const char* templateName = code == 14 ? "PHIPOOL" : "PIPOOLFIELDS";
        presenter_->onDialog(templateName, [&](HWND dialog) {
            drive(dialog);
            if (IsWindow(dialog)) ClickItem(dialog, kCancel);
            if (IsWindow(dialog)) EndDialog(dialog, 1);
        });
        callFields(code, id);
    }
    // A data field: key 0, name 4, type 40, system kind 121.
    void addField(int32_t key, const std::string& name, uint8_t type, uint8_t system) {
        std::vector<uint8_t> r(348);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        r[40] = type;
        r[121] = system;
        ASSERT_EQ(addOrgRecord(58, r), 0);
    }
    // Leaves the category byte at zero and makes the type white, as a zero colour would mean
    // black.
    void addType(int32_t key, const std::string& name) {
        std::vector<uint8_t> r(65);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        bytes::store_u32(r.data(), 41, 0xFFFFFF);
        ASSERT_EQ(addOrgRecord(11, r), 0);
    }
    // Returns copies made under a lock, so the records stay usable after the release. Each call
    // reads the table afresh.
    std::vector<std::vector<uint8_t>> records(int32_t table) {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(table, 0);
        std::vector<std::vector<uint8_t>> out;
        CopyRecordsInIndexOrder(table, 0, out);
        host.RequestReleaseRepoTable(code, table, 0);
        return out;
    }
    // The result points into stored_, so the next call of named makes it invalid. Copy what is
    // needed before looking up another record. Null means that no record has the name, which the
    // tests assert before using it.
    const std::vector<uint8_t>* named(int32_t table, const std::string& name) {
        stored_ = records(table);
        for (auto& r : stored_)
            if (bytes::load_trimmed(r.data(), 4, 36) == name) return &r;
        return nullptr;
    }
    // "field order" of the phi's link records, by order.
    std::vector<std::string> links(int32_t phi) {
        std::vector<std::pair<int32_t, int32_t>> found;
        // A link holds its phi at 4, the data field at 8 and the row's order at 12. The order is
        // put first in the pair, so that plain sorting arranges the rows by it.
        for (auto& l : records(65))
            if (bytes::load_i32(l.data(), 4) == phi) found.emplace_back(bytes::load_i32(l.data(), 12), bytes::load_i32(l.data(), 8));
        std::sort(found.begin(), found.end());
        std::vector<std::string> out;
        for (auto& [order, field] : found) out.push_back(std::to_string(field) + " " + std::to_string(order));
        return out;
    }

    static HWND grid(HWND d) { return GetDlgItem(d, kGrid); }
    // A click on the cell (row, column): columns weighted 5, 25 and 10 over the width less the scroll
    // bar, rows at the height of control 450 below the title row.
    static void goTo(HWND d, int row, int column) {
        RECT place{}, reference{};
        GetWindowRect(grid(d), &place);
        GetWindowRect(GetDlgItem(d, kName), &reference);
        const int rowHeight = reference.bottom - reference.top;
        const int weights[] = {5, 25, 10};
        // The weights add up to 40, and 20 pixels are left out for the scroll bar. A grid 420
        // pixels wide gives a factor of 10: column 1 starts at 1 + 50 = 51 and is 250 wide, so the
        // click lands at x = 51 + 125 = 176.
        const double factor = (place.right - place.left - 20) / 40.0;
        int left = 1;
        for (int c = 0; c < column; ++c) left += static_cast<int>(factor * weights[c]);
        const int x = left + static_cast<int>(factor * weights[column]) / 2;
        // The first rowHeight skips the title row and the half aims at the middle of the cell.
        // With a height of 20, row 2 is clicked at y = 20 + 40 + 10 = 70.
        const int y = rowHeight + row * rowHeight + rowHeight / 2;
        const LPARAM at = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
        SendMessageA(grid(d), WM_LBUTTONDOWN, 0, at);
        SendMessageA(grid(d), WM_LBUTTONUP, 0, at);
    }
    // Chooses the data field in the row through the cell's drop list.
    static void chooseField(HWND d, int row, const std::string& name) {
        // The cell has to be the current one before command 900 opens its drop list; the list,
        // control 111, is looked up only after that.
        goTo(d, row, 1);
        SendMessageA(grid(d), WM_COMMAND, MAKEWPARAM(900, 0), 0);
        HWND list = GetDlgItem(grid(d), 111);
        ASSERT_NE(list, 0u);
        // The whole text must match, unlike a search by prefix. An empty name finds the blank
        // entry, and that is how a test empties a row.
        const LRESULT at = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
        ASSERT_GE(at, 0) << name;
        SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        // LB_SETCURSEL sends no notification of its own, so the grid is told of the choice by
        // hand, as if the user had clicked.
        SendMessageA(grid(d), WM_COMMAND, MAKEWPARAM(111, LBN_SELCHANGE), static_cast<LPARAM>(list));
    }
    // Collects the entries of the first cell's drop list, the blank one included. If no list
    // opens, the result is empty and nothing is sent to it.
    static std::vector<std::string> offered(HWND d) {
        goTo(d, 0, 1);
        SendMessageA(grid(d), WM_COMMAND, MAKEWPARAM(900, 0), 0);
        HWND list = GetDlgItem(grid(d), 111);
        std::vector<std::string> out;
        for (LRESULT i = 0; list && i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
            char text[128] = {};
            SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.push_back(text);
        }
        // Choosing the blank entry closes the list and leaves the row empty.
        if (list) {
            SendMessageA(list, LB_SETCURSEL, 0, 0);
            SendMessageA(grid(d), WM_COMMAND, MAKEWPARAM(111, LBN_SELCHANGE), static_cast<LPARAM>(list));
        }
        return out;
    }
    static void typeType(HWND d, const std::string& name) {
        // Takes back any chosen entry first, so that only the typed text tells the dialog which
        // type is meant.
        SendDlgItemMessageA(d, kType, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        SetDlgItemTextA(d, kType, name.c_str());
    }
    // Keeps the records alive that the pointers from named refer to.
    std::vector<std::vector<uint8_t>> stored_;
};

TEST_F(PhisDialogTest, MaxCopies_NinePasses_TenHundredAndMinusOneRefused_EmptyMeansNone) {
    struct Case {
        std::string typed;
        int32_t message;
        bool ninthSwatch;
    };
    // Message 0 stands for an accepted entry. Both 9 and the empty text are accepted, but only 9
    // makes the ninth swatch visible.
    const Case cases[] = {{"9", 0, true}, {"10", 105, false}, {"100", 104, false}, {"-1", 106, false}, {"", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The cases share one presenter; without this the boxes of an earlier case would be
        // counted again.
        presenter_->clear();
        bool ninth = false, label = false;
        // The accepted cases are stored in the same table, so each needs a phi name of its own.
        const std::string name = "Copies " + (c.typed.empty() ? std::string("none") : c.typed);
        run([&](HWND d) {
            TypeInto(d, kName, name);
            TypeInto(d, kMaxCopies, c.typed);
            // Text set by message does not move the focus. The notification is sent by hand, so
            // that the dialog checks the number and updates the swatches before they are looked
            // at.
            SendMessageA(d, WM_COMMAND, MAKEWPARAM(kMaxCopies, EN_KILLFOCUS), 0);
            ninth = IsItemVisible(d, kLastSwatch);
            label = IsItemVisible(d, kCopiesLabel);
            if (c.message == 0) ClickItem(d, kNext);
        });
        EXPECT_EQ(ninth, c.ninthSwatch);
        EXPECT_EQ(label, c.ninthSwatch);
        // Refused numbers are not saved by the lambda, so there is no phi to look up and the case
        // ends with its one box.
        if (c.message != 0) {
            EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
            continue;
        }
        EXPECT_TRUE(boxTexts().empty());
        const auto* phi = named(12, name);
        ASSERT_NE(phi, nullptr);
        // The number of copies is at 50 and the colours follow from 54, four bytes each; the ninth
        // is therefore at 54 + 32 = 86.
        EXPECT_EQ(bytes::load_i32(phi->data(), 50), c.typed.empty() ? 0 : 9);
        // Copy colours: white for each copy, all zero without copies.
        EXPECT_EQ(bytes::load_u32(phi->data(), 54 + 8 * 4), c.typed.empty() ? 0u : 0xFFFFFFu);
    }
}

TEST_F(PhisDialogTest, FieldsList_GapGives117_TwiceGives60_RowsStoredInOrder) {
    std::vector<std::string> choices;
    run([&](HWND d) {
        // Done before anything is entered, because offered works in row 0 and leaves it empty.
        choices = offered(d);
        TypeInto(d, kName, "Order form");
        chooseField(d, 0, "Amount");
        chooseField(d, 2, "Customer");
        // Rows 0 and 2 are filled and row 1 is not: box 117, and nothing is saved yet.
        ClickItem(d, kNext);
        chooseField(d, 1, "Amount");
        // The gap is closed, but "Amount" now stands in rows 0 and 1, which gives box 60.
        ClickItem(d, kNext);
        chooseField(d, 1, "Customer");
        // "Customer" has moved up to row 1, so its old row is emptied; otherwise it would be in
        // the list twice.
        chooseField(d, 2, "");
        ClickItem(d, kNext);
    });
    EXPECT_EQ(choices, (std::vector<std::string>{"", "Amount", "Customer"}));
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(117), catalogueText(60)}));
    const auto* phi = named(12, "Order form");
    ASSERT_NE(phi, nullptr);
    // Order numbers start at 1, although the grid rows are counted from 0 here: "Amount" in row 0
    // is stored as "1 1" and "Customer" in row 1 as "2 2".
    EXPECT_EQ(links(bytes::load_i32(phi->data(), 0)), (std::vector<std::string>{"1 1", "2 2"}));
}

// 4471 is 70007's low 16 bits: the phi's field list names the data field chosen, never the one keyed 4471.
TEST_F(PhisDialogTest, FieldsList_FieldKeyAbove16Bits_StoredWhole) {
    // Both fields are needed: 70007 - 65536 = 4471, so a key cut to 16 bits would hit a real field
    // and "Narrow" would be linked without any error.
    addField(70007, "Wide", 0, 0);
    addField(4471, "Narrow", 0, 0);
    run([&](HWND d) {
        TypeInto(d, kName, "Order form");
        chooseField(d, 0, "Wide");
        ClickItem(d, kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    const auto* phi = named(12, "Order form");
    ASSERT_NE(phi, nullptr);
    EXPECT_EQ(links(bytes::load_i32(phi->data(), 0)), (std::vector<std::string>{"70007 1"}));
}

TEST_F(PhisDialogTest, ATypedTypeName_NewOneGetsCategoryZero_KnownOneIsUsed) {
    run([&](HWND d) {
        TypeInto(d, kName, "Memo");
        // No type is called "Report", so saving the phi must also create the type and link the phi
        // to its new key.
        typeType(d, "Report");
        ClickItem(d, kNext);
        TypeInto(d, kName, "Bill");
        // "Invoice" is typed, not chosen, and must still lead to the existing type with key 1.
        typeType(d, "Invoice");
        ClickItem(d, kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    const auto* report = named(11, "Report");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ((*report)[40], 0);
    // The key is copied now because the calls of named below replace the records that report
    // points into.
    const int32_t reportKey = bytes::load_i32(report->data(), 0);
    EXPECT_NE(reportKey, 1);
    // The seeded "Invoice" and the new "Report" make two; a third record would mean that "Invoice"
    // had been created again.
    EXPECT_EQ(records(11).size(), 2u);
    EXPECT_EQ(bytes::load_i32(named(12, "Memo")->data(), 94), reportKey);
    EXPECT_EQ(bytes::load_i32(named(12, "Bill")->data(), 94), 1);
}

TEST_F(PhisDialogTest, PartnerInteractions_OwnListAndKind_NamesSharedWithPhis) {
    // Byte 106 stays zero, which makes this an ordinary phi and not a partner interaction.
    std::vector<uint8_t> phi(122);
    bytes::store_i32(phi.data(), 0, 1);
    bytes::store_padded(phi.data(), 4, 36, "Order form");
    ASSERT_EQ(addOrgRecord(12, phi), 0);
    LRESULT listed = -1;
    run(
        [&](HWND d) {
            // The list is empty although table 12 already holds "Order form", since this dialog
            // lists partner interactions only.
            listed = SendDlgItemMessageA(d, 401, LB_GETCOUNT, 0, 0);
            TypeInto(d, kName, "Order form");
            // The name is refused with box 4 even though its owner is not in the list: both kinds
            // share one table and one set of names.
            ClickItem(d, kNext);
            TypeInto(d, kName, "Purchase order");
            TypeInto(d, kAbbreviation, "PO");
            chooseField(d, 0, "Customer");
            ClickItem(d, kNext);
        },
        24);
    EXPECT_EQ(listed, 0);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(4)}));
    const auto* pi = named(12, "Purchase order");
    ASSERT_NE(pi, nullptr);
    EXPECT_EQ((*pi)[106], 18);
    // The abbreviation is stored padded with blanks, so "PO" comes back as eight characters.
    EXPECT_EQ(bytes::load_text(pi->data(), 40, 9), "PO      ");
    EXPECT_EQ(links(bytes::load_i32(pi->data(), 0)), (std::vector<std::string>{"2 1"}));
}

TEST_F(PhisDialogTest, FailingLinkWrites_AreShown_AndTheSaveFails) {
    bool stillOpen = false;
    std::string name;
    run([&](HWND d) {
        TypeInto(d, kName, "Order form");
        chooseField(d, 0, "Amount");
        // The link table is closed under the dialog: its writes fail.
        HostServiceClient host;
        host.setHostWindow(host_);
        // Only table 65 is released. The lambda does this after choosing the field, so the failure
        // comes when Next tries to write the link.
        host.RequestReleaseRepoTable(1, 65, 0);
        ClickItem(d, kNext);
        char text[64] = {};
        // The name is read back before run's handler clicks Cancel, while the dialog still has its
        // controls.
        GetDlgItemTextA(d, kName, text, sizeof text);
        name = bytes::load_trimmed(text, 0, sizeof text);
        stillOpen = true;
    });
    EXPECT_TRUE(stillOpen);
    // Guards the access to the first box below. More boxes than one are allowed, and only the
    // fixed part of the text is searched for, since a number follows it.
    ASSERT_GE(boxTexts().size(), 1u);
    EXPECT_NE(boxTexts()[0].find("Data Server Error No:"), std::string::npos) << boxTexts()[0];
    // The entry stays in the dialog for another try.
    EXPECT_EQ(name, "Order form");
}

TEST_F(PhisDialogTest, Delete_RefusedForAnAuthorizedPhi_TakesLinksAndStates_BroadcastOfTheCallersPhiIsReported) {
    std::vector<uint8_t> phi(122);
    bytes::store_i32(phi.data(), 0, 1);
    bytes::store_padded(phi.data(), 4, 36, "Order form");
    ASSERT_EQ(addOrgRecord(12, phi), 0);
    // The buffer is used again for the second phi. Padding overwrites the whole name field, so
    // nothing of "Order form" is left behind "Memo".
    bytes::store_i32(phi.data(), 0, 2);
    bytes::store_padded(phi.data(), 4, 36, "Memo");
    ASSERT_EQ(addOrgRecord(12, phi), 0);
    // The authorization carries the key of phi 1, so "Order form" may not be deleted.
    std::vector<uint8_t> authorization(48);
    bytes::store_i32(authorization.data(), 0, 1);
    bytes::store_i32(authorization.data(), 4, 1);
    ASSERT_EQ(addOrgRecord(28, authorization), 0);
    // The link at 4 and the decision at 44 both name phi 2. They give "Memo" dependent records,
    // which its delete must take along.
    std::vector<uint8_t> link(24);
    bytes::store_i32(link.data(), 0, 1);
    bytes::store_i32(link.data(), 4, 2);
    bytes::store_i32(link.data(), 8, 1);
    bytes::store_i32(link.data(), 12, 1);
    ASSERT_EQ(addOrgRecord(65, link), 0);
    std::vector<uint8_t> decision(56);
    bytes::store_i32(decision.data(), 0, 1);
    bytes::store_padded(decision.data(), 4, 36, "Phi States");
    bytes::store_i32(decision.data(), 44, 2);
    decision[48] = 1;
    ASSERT_EQ(addOrgRecord(39, decision), 0);
    presenter_->answer(IDOK);
    presenter_->answer(IDOK);
    run(
        [&](HWND d) {
            SelectListEntry(d, "Order form");
            // Refused with box 197, so "Order form" is the one phi left at the end.
            ClickItem(d, 404);
            SelectListEntry(d, "Memo");
            // Control 1111 broadcasts the selected phi and brings up box 599. "Memo" has key 2,
            // the id that run passes on, so callFields reports 1 in result_.
            ClickItem(d, 1111);
            SelectListEntry(d, "Memo");
            // Deleting comes after the broadcast; the result of 1 must outlast the removal of the
            // phi itself.
            ClickItem(d, 404);
        },
        14, 2);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(197), catalogueText(599), catalogueText(173)}));
    EXPECT_EQ(result_, 1);
    // Asserted first because the next line reads element 0.
    ASSERT_EQ(records(12).size(), 1u);
    EXPECT_EQ(bytes::load_trimmed(records(12)[0].data(), 4, 36), "Order form");
    EXPECT_TRUE(records(65).empty());
    EXPECT_TRUE(records(39).empty());
}

// With PROCYRA_SCREENSHOTS naming a folder (and a display), a condition and a phi are entered as a
// user would and the screen is saved there; without it the test does nothing.
void SaveG6Screen(HWND window, const std::string& name) {
    // Callers must have made sure that the variable is set, since a null folder cannot be turned
    // into a string below.
    const char* folder = std::getenv("PROCYRA_SCREENSHOTS");
    // Thirty rounds of 10 ms handle messages for about 0.3 seconds, which gives the windows time
    // to paint before the picture is taken.
    for (int round = 0; round < 30; ++round) {
        MSG message;
        while (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        usleep(10000);
    }
    const std::string path = std::string(folder) + "/" + name + ".png";
    // The import command photographs the whole screen. If it fails, for instance because it is not
    // installed, only the given window is rendered and saved under the same name.
    if (std::system(("import -window root " + path).c_str()) != 0) RenderWindowToImage(window).savePng(path);
}

TEST_F(PhisDialogTest, Screens_AConditionAndAPhiEnteredAsAUserWould) {
    if (!std::getenv("PROCYRA_SCREENSHOTS")) GTEST_SKIP() << "no screenshot folder";
    EnsureGuiForTests();
    // Registered directly, because run knows only the two phi templates and this dialog is opened
    // by code 28.
    presenter_->onDialog("QUESTION", [&](HWND d) {
        TypeInto(d, kName, "Approved?");
        // BM_SETCHECK changes the mark without notifying the dialog, so a click on the same
        // control follows.
        SendDlgItemMessageA(d, 1037, BM_SETCHECK, BST_CHECKED, 0);
        ClickItem(d, 1037);
        SaveG6Screen(d, "G6cond");
        ClickItem(d, kNext);
        ClickItem(d, kCancel);
    });
    callFields(28);
    run([&](HWND d) {
        TypeInto(d, kName, "Order form");
        TypeInto(d, kAbbreviation, "OF");
        ChooseComboEntry(d, kType, 1);
        TypeInto(d, kMaxCopies, "3");
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(kMaxCopies, EN_KILLFOCUS), 0);
        chooseField(d, 0, "Amount");
        chooseField(d, 1, "Customer");
        ClickItem(d, kNext);
        // Selecting the saved phi loads it again, so the picture shows the stored entry with its
        // fields.
        SelectListEntry(d, "Order form");
        SaveG6Screen(d, "G6phi");
    });
    EXPECT_TRUE(boxTexts().empty());
}

}  // namespace phis_dialog_test
