// The pick lists over a real organisation: excluded keys and external entities never offered, the
// resource kinds behind the three radio buttons, and what OK without a choice and Cancel leave in
// the caller's list.
#include "libs/tests/host_window_fixture.h"

#include "libs/trees/leaf_lists.h"
#include "libs/trees/trees.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/records/org_structure_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

class LeafListsTest : public HostWindowFixture {
protected:
    void SetUp() override {
        HostWindowFixture::SetUp();
        namespace resource = records::resource_table;
        struct R {
            int32_t key;
            uint8_t kind;
            const char* name;
        };
        for (const R& r : {R{1, 2, "Clerk"}, R{2, 2, "Manager"}, R{3, 3, "Ledger"}, R{4, 5, "Truck"}, R{5, 9, "Printer"}}) {
            records::RecordBuffer b(resource::size);
            b.set(resource::key, r.key);
            b.set(resource::kind, r.kind);
            b.set(resource::name, r.name);
            ASSERT_EQ(addOrgRecord(3, b.bytes()), 0);
        }
        namespace unit = records::org_unit_table;
        for (int32_t key : {1, 2, 3}) {
            records::RecordBuffer b(unit::size);
            b.set(unit::key, key);
            b.set(unit::name, "  Unit " + std::to_string(key) + "  ");
            b.set(unit::kind, static_cast<uint8_t>(key == 3 ? 1 : 0));
            ASSERT_EQ(addOrgRecord(2, b.bytes()), 0);
        }
        // The library reads through the host window of its latest export call.
        CallCausesTree(0, frame_, host_, 0);
        presenter_->clear();
    }
    static std::vector<std::string> entries(HWND dialog) {
        std::vector<std::string> out;
        const int count = static_cast<int>(SendDlgItemMessageA(dialog, leaf_ids::kList, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char text[64] = "";
            SendDlgItemMessageA(dialog, leaf_ids::kList, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.push_back(text);
        }
        return out;
    }
    // Runs the list, hands it to `drive`, which ends it.
    template <typename List>
    int32_t run(const std::vector<int32_t>& excluded, std::vector<int32_t>& result, int32_t table,
                const std::function<void(HWND)>& drive) {
        presenter_->onDialog("#1009", drive);
        List list(table, &excluded, &result, frame_);
        return list.DoModal();
    }
};

TEST_F(LeafListsTest, ResourceKindsBehindTheRadioButtons_ExcludedNeverOffered) {
    std::vector<int32_t> result;
    std::vector<std::vector<std::string>> seen;
    std::string caption;
    run<CResourceListDialog>({2, 5}, result, 3, [&](HWND d) {
        char text[64] = "";
        GetWindowTextA(d, text, sizeof text);
        caption = text;
        seen.push_back(entries(d));
        SendMessageA(d, WM_COMMAND, leaf_ids::kRadio2, 0);
        seen.push_back(entries(d));
        SendMessageA(d, WM_COMMAND, leaf_ids::kRadio3, 0);
        seen.push_back(entries(d));
        SendMessageA(d, WM_COMMAND, leaf_ids::kRadio1, 0);
        seen.push_back(entries(d));
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(caption, "Resources List");
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"Clerk"}, {"Ledger"}, {"Truck"}, {"Clerk"}}));
}

TEST_F(LeafListsTest, OkWithoutChoiceKeepsTheList_CancelEmptiesIt_OkAppendsTheChosen) {
    std::vector<int32_t> result{7};
    EXPECT_EQ(run<COrgUnitListDialog>({}, result, 2, [&](HWND d) {
        EXPECT_EQ(entries(d), (std::vector<std::string>{"Unit 1", "Unit 2"})) << "the external entity is not offered";
        SendMessageA(d, WM_COMMAND, IDOK, 0);
    }), IDOK);
    EXPECT_EQ(result, std::vector<int32_t>{7});

    EXPECT_EQ(run<COrgUnitListDialog>({1}, result, 2, [&](HWND d) {
        EXPECT_EQ(entries(d), std::vector<std::string>{"Unit 2"});
        SendMessageA(d, WM_COMMAND, leaf_ids::kSelectAll, 0);
        SendMessageA(d, WM_COMMAND, IDOK, 0);
    }), IDOK);
    EXPECT_EQ(result, (std::vector<int32_t>{7, 2}));

    EXPECT_EQ(run<COrgUnitListDialog>({}, result, 2, [&](HWND d) {
        SendMessageA(d, WM_COMMAND, leaf_ids::kSelectAll, 0);
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    }), IDCANCEL);
    EXPECT_TRUE(result.empty());
}

// A cause's name is read within its 36 bytes: a blank-padded name that fills them is followed by the
// record's group value (byte 41), which is not part of the name.
TEST_F(LeafListsTest, CauseNamesAreReadWithinTheirField) {
    std::vector<uint8_t> cause(69, 0);
    cause[0] = 18;
    cause[1] = 7;  // key 7
    std::memset(cause.data() + 5, ' ', 36);
    std::memcpy(cause.data() + 5, "Late delivery", 13);
    std::memset(cause.data() + 41, 'G', 4);
    ASSERT_EQ(addOrgRecord(6, cause), 0);
    std::vector<int32_t> result;
    std::vector<std::string> shown;
    run<CCauseListDialog>({}, result, 6, [&](HWND d) {
        shown = entries(d);
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(shown, std::vector<std::string>{"Late delivery"});
}

}  // namespace
