// The conditions dialog (code 28) as a user meets it: binary conditions with their "Yes" and "No",
// typed conditions, and the phi-state decisions it leaves alone.
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/store/record_walks.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"

#include <functional>
#include <string>
#include <vector>

namespace conditions_dialog_test {

// Adds and edits conditions through the dialog and checks the decision records in table 39
// together with the choices in table 47. A condition is a decision whose kind byte is 0 or 2,
// where 2 is binary; kind 1 belongs to a phi and stays out of the list. The tests open the dialog
// through run() and look at the store after it returns.
constexpr int kName = 450, kBinary = 1037, kType = 94, kChoice = 1032, kNext = 402, kCancel = 2;

class ConditionsDialogTest : public FieldsFixture {
protected:
    // The id is passed on to the dialog: 0 is the plain call and 1 opens it as the choices dialog
    // does. Cancel and EndDialog close whatever the steps leave open.
    void run(const std::function<void(HWND)>& drive, int32_t id = 0) {
        presenter_->onDialog("QUESTION", [&](HWND dialog) {
            drive(dialog);
            if (IsWindow(dialog)) ClickItem(dialog, kCancel);
            if (IsWindow(dialog)) EndDialog(dialog, 1);
        });
        callFields(28, id);
    }
    std::vector<std::vector<uint8_t>> records(int32_t table) {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(table, 0);
        std::vector<std::vector<uint8_t>> out;
        CopyRecordsInIndexOrder(table, 0, out);
        host.RequestReleaseRepoTable(code, table, 0);
        return out;
    }
    // Returns a pointer into stored_, which the next call refills, so a result has to be read
    // before another name is looked up. With equal names the one with the lowest key is found.
    const std::vector<uint8_t>* decisionNamed(const std::string& name) {
        stored_ = records(39);
        for (auto& r : stored_)
            if (bytes::load_trimmed(r.data(), 4, 36) == name) return &r;
        return nullptr;
    }
    // A decision: key 0, name 4, phi 44, kind 48, type 49.
    void addDecision(int32_t key, const std::string& name, uint8_t kind, uint8_t type = 0) {
        std::vector<uint8_t> r(56);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        r[48] = kind;
        r[49] = type;
        ASSERT_EQ(addOrgRecord(39, r), 0);
    }
    static std::string listEntries(HWND d) {
        std::string out;
        // If the list box is missing the count is not positive, and the result is empty.
        const LRESULT n = SendDlgItemMessageA(d, 401, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char text[128] = {};
            SendDlgItemMessageA(d, 401, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out += bytes::load_trimmed(text, 0, sizeof text) + ";";
        }
        return out;
    }
    std::vector<std::vector<uint8_t>> stored_;
};

TEST_F(ConditionsDialogTest, NewBinaryCondition_GetsYesAndNoAtFifty_TypedOneKeepsItsType) {
    bool typeShownWhenBinary = true;
    run([&](HWND d) {
        TypeInto(d, kName, "Approved?");
        // BM_SETCHECK changes the mark but sends no notification. The click that follows lets the
        // dialog react and hide the type.
        SendDlgItemMessageA(d, kBinary, BM_SETCHECK, BST_CHECKED, 0);
        ClickItem(d, kBinary);
        typeShownWhenBinary = IsItemVisible(d, kType);
        ClickItem(d, kNext);
        TypeInto(d, kName, "Route");
        ChooseComboEntry(d, kType, 2);
        ClickItem(d, kNext);
    });
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_FALSE(typeShownWhenBinary);
    const auto* approved = decisionNamed("Approved?");
    ASSERT_NE(approved, nullptr);
    EXPECT_EQ((*approved)[48], 2);
    EXPECT_EQ((*approved)[49], 0);
    // The key is copied because the later lookup of Route makes the approved pointer stale.
    const int32_t key = bytes::load_i32(approved->data(), 0);
    std::vector<std::string> choices;
    for (auto& c : records(47)) {
        // Choices of all decisions share the table, so they are filtered by the new decision's
        // key.
        if (bytes::load_i32(c.data(), 40) != key) continue;
        choices.push_back(bytes::load_trimmed(c.data(), 4, 36) + " " + std::to_string(c[49]) + " " +
                          std::to_string(bytes::load_f32(c.data(), 45)));
    }
    // Yes was stored first, with outcome 1, and No second, with outcome 0. to_string prints six
    // decimals, so the halves have to be exactly 50.
    EXPECT_EQ(choices, (std::vector<std::string>{"Yes 1 50.000000", "No 0 50.000000"}));
    const auto* route = decisionNamed("Route");
    ASSERT_NE(route, nullptr);
    EXPECT_EQ((*route)[48], 0);
    EXPECT_EQ((*route)[49], 2);  // Complex
}

TEST_F(ConditionsDialogTest, StoredCondition_BinaryStateFixed_NamesAmongConditionsOnly) {
    addDecision(1, "Approved?", 2);
    addDecision(2, "Route", 0, 1);
    addDecision(3, "Paper states", 1);
    struct Case {
        const char* what;
        std::string select, name;
        int binaryState;  // -1: leave it
        int32_t message;
    };
    // The rows work on one store. Route is selected by three rows and loses its name in the third
    // of these, so that row has to come after the others. An empty select means a new condition.
    // Changing the binary state is refused with 344 in both directions.
    const Case cases[] = {
        {"binary made non-binary", "Approved?", "Approved?", BST_UNCHECKED, 344},
        {"typed made binary", "Route", "Route", BST_CHECKED, 344},
        {"renamed to another condition", "Route", "Approved?", -1, 4},
        {"renamed like a phi's decision", "Route", "Paper states", -1, 0},
        {"new with a condition's name", "", "Approved?", -1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        presenter_->clear();
        std::string listed;
        run([&](HWND d) {
            listed = listEntries(d);
            if (!c.select.empty()) SelectListEntry(d, c.select);
            TypeInto(d, kName, c.name);
            // BST_UNCHECKED is 0, so -1 is free to mean that the mark is left alone. No click
            // follows, so the new state is first seen when Next is handled.
            if (c.binaryState >= 0) SendDlgItemMessageA(d, kBinary, BM_SETCHECK, static_cast<WPARAM>(c.binaryState), 0);
            ClickItem(d, kNext);
        });
        // Until a condition takes the phi decision's name, that name is not listed.
        if (&c == &cases[0]) {
            EXPECT_EQ(listed, "Approved?;Route;");
        }
        if (c.message == 0) {
            EXPECT_TRUE(boxTexts().empty());
        } else {
            EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
        }
    }
    ASSERT_NE(decisionNamed("Approved?"), nullptr);
    // The refused attempt to make it non-binary must not have changed the stored kind.
    EXPECT_EQ((*decisionNamed("Approved?"))[48], 2);
}

TEST_F(ConditionsDialogTest, OpenedFromTheChoices_HasNoChoiceButton) {
    // The starting values are the reverse of the expected ones, so neither check passes unless its
    // dialog has opened.
    bool shown = false, shownWithId1 = true;
    run([&](HWND d) { shown = IsItemVisible(d, kChoice); });
    run([&](HWND d) { shownWithId1 = IsItemVisible(d, kChoice); }, 1);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(shownWithId1);
}

}  // namespace conditions_dialog_test
