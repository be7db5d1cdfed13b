// The "Locations" dialog driven through its controls and grid rows: what a save stores, the checks
// of the name and rows, derived commands of the measures that use a location, deletion rules, and
// an update whose writes fail half way.
#include "libs/measures/location_dialog.h"
#include "measure_dialog_fixture.h"

#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

namespace location_dialog_test {

using namespace measures;

constexpr int kName = 450, kStart = 1023, kEnd = 1024, kSpecify = 1026, kList = 401, kAddUpdate = 402, kDelete = 404,
              kOk = 407;

// Writes the row's memory directly and sends no message to a control, so the dialog meets the
// values when it next reads its rows, as on the Add click.
void SetRow(int32_t row, int32_t element, uint8_t kind, uint8_t state) {
    uint8_t* r = LocationGridRow(row);
    bytes::store_i32(r, location_grid_row::element, element);
    r[location_grid_row::kind] = kind;
    r[location_grid_row::state] = state;
}

// Fails the next add to one table (status 14); the host's other answers pass through.
WNDPROC gHostProc = nullptr;
// Zero means disarmed. A test sets it just before the click whose write should fail.
int32_t gFailingTable = 0;
// Message 2077 carries a request block with the operation at offset 0 (1 is an add), the table at
// 4 and the resulting status at 8.
LRESULT CALLBACK FailingHost(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == 2077 && gFailingTable != 0) {
        auto* block = reinterpret_cast<uint8_t*>(lp);
        if (bytes::load_i32(block, 0) == 1 && bytes::load_i32(block, 4) == gFailingTable) {
            bytes::store_i32(block, 8, 14);
            // Disarming after one failure lets the writes that put the old records back reach the
            // real host.
            gFailingTable = 0;
            return 0;
        }
    }
    return CallWindowProcA(gHostProc, w, m, wp, lp);
}

class LocationDialog : public MeasureDialogFixture {
protected:
    // The callback runs while _Trigger has the dialog open. A drive that ends with OK may already
    // have closed it, so Cancel is clicked only if the window still exists.
    void Run(const std::function<void(HWND)>& drive) {
        presenter().onDialog("LOCATION", [&](HWND d) {
            drive(d);
            if (IsWindow(d)) Click(d, IDCANCEL);
        });
        _Trigger(0, host_, frame_);
    }
    // A header carries its own key at offset 47, just as its details do, so the result includes
    // the header as well as the details.
    std::vector<TableRecord> Owned(int32_t header) {
        std::vector<TableRecord> out;
        for (const TableRecord& r : Records(105))
            if (bytes::load_i32(r.data(), 47) == header) out.push_back(r);
        return out;
    }
};

TEST_F(LocationDialog, OnlyEndCheckedStoresAHeaderAndOneEndDetail) {
    Run([&](HWND d) {
        SetDlgItemTextA(d, kName, "Finish");
        Check(d, kEnd);
        Click(d, kOk);
    });
    // The streamed text is evaluated only when the check fails, that is, when there is at least
    // one box, so indexing the first entry is valid there.
    EXPECT_TRUE(presenter().boxes().empty()) << Texts()[0];
    const auto stored = Records(105);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0][40], 255);
    // The 36-byte name field reads back as 35 characters: 6 for the name and 29 spaces.
    EXPECT_EQ(bytes::load_text(stored[0].data(), 4, 36), std::string("Finish") + std::string(29, ' '));
    EXPECT_EQ(bytes::load_i32(stored[0].data(), 47), bytes::load_i32(stored[0].data(), 0));
    EXPECT_EQ(stored[1][40], 1);
    EXPECT_EQ(bytes::load_i32(stored[1].data(), 47), bytes::load_i32(stored[0].data(), 0));
}

TEST_F(LocationDialog, RefusesBadNamesAndGridRowsWithTheirMessages) {
    struct Case {
        const char* name;
        std::vector<std::array<int32_t, 3>> rows;  // row, element, state
        int32_t message;
    };
    // The long name has 37 characters against the 35 a name field holds. Gaps leaves row 1 empty
    // between two filled rows, Twice repeats element 1 in state 3, and NoState has a blank (32) as
    // its state, which gets the same message as having no rows.
    const Case cases[] = {
        {"two words", {}, 1114},
        {"", {}, 2},
        {"A234567890123456789012345678901234567", {}, 3},
        {"Gaps", {{0, 1, 0}, {2, 2, 1}}, 117},
        {"Twice", {{0, 1, 3}, {1, 1, 3}}, 60},
        {"NoState", {{0, 1, 32}}, 20},
        {"NoRows", {}, 20},
    };
    for (const Case& c : cases) {
        presenter().clear();
        Run([&](HWND d) {
            SetDlgItemTextA(d, kName, c.name);
            Check(d, kSpecify);
            for (const auto& r : c.rows) SetRow(r[0], r[1], 1, static_cast<uint8_t>(r[2]));
            // The three name cases clear the box again, so that missing rows cannot be the cause
            // of the message.
            if (std::string(c.name) == "two words" || c.name[0] == 0 || c.name[0] == 'A') Check(d, kSpecify, false);
            Click(d, kAddUpdate);
        });
        ASSERT_EQ(presenter().boxes().size(), 1u) << c.name;
        EXPECT_EQ(presenter().boxes()[0].text, Catalogue(c.message)) << c.name;
        EXPECT_TRUE(Records(105).empty()) << c.name;
    }
}

TEST_F(LocationDialog, SameActivityInTwoStatesIsAccepted) {
    Run([&](HWND d) {
        SetDlgItemTextA(d, kName, "Around");
        Check(d, kSpecify);
        // Rows 0 and 1 name the same element but differ in state, 0 against 3, so they do not
        // count as the duplicate that message 60 refuses.
        SetRow(0, 1, 1, 0);
        SetRow(1, 1, 1, 3);
        SetRow(2, 3, 4, 2);
        Click(d, kAddUpdate);
        EXPECT_EQ(SendDlgItemMessageA(d, kList, LB_GETCOUNT, 0, 0), 1);
    });
    EXPECT_TRUE(presenter().boxes().empty());
    const auto stored = Records(105);
    ASSERT_EQ(stored.size(), 4u);
    // The header comes first, so index 3 is grid row 2: type 3 at offset 40, then state 2, kind 4
    // and element 3 as set above.
    EXPECT_EQ(stored[3][40], 3);
    EXPECT_EQ(stored[3][41], 2);
    EXPECT_EQ(stored[3][42], 4);
    EXPECT_EQ(bytes::load_i32(stored[3].data(), 43), 3);
}

TEST_F(LocationDialog, SavingALocationAMeasureUsesDerivesOneCommandPerNewDetail) {
    // AddLocation numbers details from key * 100 + 1, so the start detail of location 1 has key
    // 101, which command 11 below refers to.
    AddLocation(1, "Gate", {0});
    AddMeasure(5, "Lead", 7);
    AddCommand(10, 5, 1, -1);
    AddCommand(11, 5, 101, -1, 10);  // the derived command of the old start detail
    Run([&](HWND d) {
        SelectListText(d, kList, "Gate");
        EXPECT_TRUE(IsDlgButtonChecked(d, kStart));
        Check(d, kEnd);
        Click(d, kAddUpdate);
    });
    EXPECT_TRUE(presenter().boxes().empty());
    const auto details = Owned(1);
    ASSERT_EQ(details.size(), 3u);  // the header and two new details
    std::vector<int32_t> detailKeys;
    for (const auto& r : details)
        if (r[40] != 255) detailKeys.push_back(bytes::load_i32(r.data(), 0));
    // Start stays checked, yet its old detail 101 must be gone: an update replaces all details and
    // gives them new keys.
    EXPECT_EQ(std::count(detailKeys.begin(), detailKeys.end(), 101), 0);
    std::vector<int32_t> derivedLocations;
    for (const auto& c : Records(106)) {
        // Offset 65 holds the master's key, so this keeps the commands derived from 10 and skips
        // the master itself, which has 0 there.
        if (bytes::load_i32(c.data(), 65) != 10) continue;
        EXPECT_EQ(bytes::load_i32(c.data(), 53), 5);
        derivedLocations.push_back(bytes::load_i32(c.data(), 4));
    }
    // Comparing whole lists checks both the count and the pairing: each new detail has exactly one
    // derived command, in the same order.
    EXPECT_EQ(derivedLocations, detailKeys);
}

TEST_F(LocationDialog, AnUpdateThatFailsPutsTheOldDetailsBackAndShowsTheStatus) {
    AddLocation(1, "Gate", {0, 1});
    AddMeasure(5, "Lead", 7);
    AddCommand(10, 5, 1, -1);
    AddCommand(11, 5, 101, -1, 10);
    AddCommand(12, 5, 102, -1, 10);
    const auto before105 = Records(105);
    const auto before106 = Records(106);
    // The original procedure must be saved before the swap, because FailingHost forwards every
    // other message to it.
    gHostProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(host_, GWLP_WNDPROC));
    SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FailingHost));
    Run([&](HWND d) {
        SelectListText(d, kList, "Gate");
        Check(d, kSpecify);
        SetRow(0, 2, 1, 1);
        gFailingTable = 105;
        Click(d, kAddUpdate);
        // Disarms the failure even if the click made no add to table 105, so that the Cancel click
        // in Run cannot trip it.
        gFailingTable = 0;
    });
    SetWindowLongPtrA(host_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gHostProc));
    ASSERT_EQ(presenter().boxes().size(), 1u);
    // The status is put into catalogue text 0, so only its first 20 characters are compared and
    // the 14 is looked for separately.
    EXPECT_NE(presenter().boxes()[0].text.find(Catalogue(0).substr(0, 20)), std::string::npos) << presenter().boxes()[0].text;
    EXPECT_NE(presenter().boxes()[0].text.find("14"), std::string::npos) << presenter().boxes()[0].text;
    // Whole records are compared, so the old details and commands must return with their old keys
    // and not merely with equal contents.
    EXPECT_EQ(Records(105), before105);
    EXPECT_EQ(Records(106), before106);
}

TEST_F(LocationDialog, DeleteIsRefusedForUsedAndReadOnlyLocations) {
    AddLocation(1, "Used", {0});
    AddLocation(2, "Fixed", {1}, 1);
    AddLocation(3, "Spare", {1});
    AddCommand(10, 5, 1, -1);
    Run([&](HWND d) {
        SelectListText(d, kList, "Used");
        Click(d, kDelete);
        ASSERT_EQ(presenter().boxes().size(), 1u);
        EXPECT_EQ(presenter().boxes()[0].text, Catalogue(1070));
        SelectListText(d, kList, "Fixed");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kName)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kEnd)));
        // Click sends the command straight to the dialog, so it arrives whether or not the button
        // is enabled. The box count stays at 1, so this refusal shows no message.
        Click(d, kDelete);
        EXPECT_EQ(presenter().boxes().size(), 1u);
        SelectListText(d, kList, "Spare");
        // The answer has to be set before the click, because the delete asks for confirmation
        // while the click is still being handled.
        presenter().answer(IDOK);
        Click(d, kDelete);
        EXPECT_EQ(SendDlgItemMessageA(d, kList, LB_GETCOUNT, 0, 0), 2);
    });
    EXPECT_TRUE(Owned(3).empty());
    EXPECT_EQ(Owned(2).size(), 2u);
}

}  // namespace location_dialog_test
