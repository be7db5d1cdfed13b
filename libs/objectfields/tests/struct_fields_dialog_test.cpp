// The structure fields dialog (code 5): members shown in their order and renumbered on save, the
// array count and alias checks, and opening without a structure.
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
#include "shared/records/org_data_records.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace field = records::data_field_record;
namespace member = records::data_structure_table;

constexpr int kGridId = 9002, kEditorId = 100, kCombo = 301, kOkId = 407, kCancelId = 2, kInsertId = 141;
constexpr UINT kLeaveCell = 1124;

class StructFieldsDialogTest : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        addField(10, "Order", 4);
        addField(11, "Qty", 1);
        addField(12, "Price", 2);
        addField(13, "Note", 0);
        addMember(1, 11, 3, "qty");
        addMember(2, 12, 1, "price");
        addMember(3, 13, 2, "note");
    }

    void addField(int32_t key, const std::string& name, uint8_t type) {
        records::RecordBuffer r(field::size);
        r.set(field::key, key);
        r.set(field::name, name);
        r.set(field::data_type, type);
        addRecord(58, r);
    }
    void addMember(int32_t key, int32_t dataField, int32_t position, const std::string& alias) {
        records::RecordBuffer m(member::size);
        m.set(member::key, key);
        m.set(member::structure, 10);
        m.set(member::member_field, dataField);
        m.set(member::position, position);
        m.set(member::member_name, alias);
        addRecord(59, m);
    }
    // Stored members of structure 10 by key: {position, array count, alias}.
    struct Stored {
        int32_t position;
        int32_t count;
        std::string alias;
        bool operator==(const Stored&) const = default;
    };
    std::map<int32_t, Stored> stored() {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(59, 0);
        std::vector<std::vector<uint8_t>> records;
        CopyRecordsInIndexOrder(59, 0, records);
        host.RequestReleaseRepoTable(code, 59, 0);
        std::map<int32_t, Stored> out;
        for (const auto& r : records)
            out[bytes::load_i32(r.data(), 0)] = {bytes::load_i32(r.data(), 12), bytes::load_i32(r.data(), 57),
                                                 bytes::load_text(r.data(), 17, 36)};
        return out;
    }

    void run(int32_t id, const std::function<void(HWND)>& drive) {
        presenter_->onDialog("STRUCTFIELDS", [&](HWND dialog) {
            drive(dialog);
            if (IsWindow(dialog)) ClickItem(dialog, kCancelId);
            if (IsWindow(dialog)) EndDialog(dialog, 0);
        });
        callFields(5, id);
    }

    static HWND grid(HWND d) { return GetDlgItem(d, kGridId); }
    static HWND editor(HWND d) { return GetDlgItem(grid(d), kEditorId); }
    static std::string editorText(HWND d) {
        char text[256] = {};
        GetWindowTextA(editor(d), text, sizeof text);
        return text;
    }
    // A click on the cell (row, column), where the grid lays its columns out by their weights (5, 25,
    // 7, 5, 36 over the width less the scroll bar) and its rows at the height of control 450, below
    // the title row.
    static void goTo(HWND d, int row, int column) {
        ClickGridCell(grid(d), GetDlgItem(d, 450), {5, 25, 7, 5, 36}, row, column);
    }
    // Types into the current cell and ends the edit; the grid's answer (non-zero: refused).
    static LRESULT typeCell(HWND d, const std::string& text) {
        SetWindowTextA(editor(d), text.c_str());
        return SendMessageA(grid(d), kLeaveCell, 0, 0);
    }
};

TEST_F(StructFieldsDialogTest, Members_ShownInTheirOrder_SavedAsOneTwoThree) {
    std::vector<std::string> names;
    std::string structure;
    run(10, [&](HWND d) {
        structure = ItemTextOf(d, kCombo);
        for (int r = 0; r < 3; ++r) {
            goTo(d, r, 1);
            const std::string text = editorText(d);
            names.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
        }
        ClickItem(d, kOkId);
    });
    EXPECT_EQ(structure.substr(0, 5), "Order");
    EXPECT_EQ(names, (std::vector<std::string>{"Price", "Note", "Qty"}));
    EXPECT_TRUE(presenter_->boxes().empty());
    const std::map<int32_t, Stored> expected = {{1, {3, 0, "qty"}}, {2, {1, 0, "price"}}, {3, {2, 0, "note"}}};
    EXPECT_EQ(stored(), expected);
}

TEST_F(StructFieldsDialogTest, ArrayCount_OneIsRefused_OthersStored) {
    struct Case {
        const char* typed;
        bool refused;
        int32_t stored;
    };
    const Case cases[] = {{"1", true, 0}, {"x", true, 0}, {"", false, 0}, {"0", false, 0}, {"4", false, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        presenter_->clear();
        LRESULT answer = -1;
        run(10, [&](HWND d) {
            goTo(d, 0, 3);
            answer = typeCell(d, c.typed);
            if (c.refused) typeCell(d, "");
            ClickItem(d, kOkId);
        });
        EXPECT_EQ(answer != 0, c.refused);
        if (c.refused)
            EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(736)}));
        else
            EXPECT_TRUE(boxTexts().empty());
        EXPECT_EQ(stored()[2].count, c.stored);
    }
}

TEST_F(StructFieldsDialogTest, Aliases_TwiceOrNotAnIdentifier_StopTheSave) {
    struct Case {
        int row;
        const char* alias;
        int32_t message;
    };
    const Case cases[] = {{1, "price", 39}, {0, "a b", 2}, {0, "", 2}, {2, "total_qty", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alias);
        presenter_->clear();
        run(10, [&](HWND d) {
            goTo(d, c.row, 4);
            typeCell(d, c.alias);
            ClickItem(d, kOkId);
        });
        if (c.message != 0) {
            EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
            EXPECT_EQ(stored()[1].alias, "qty");
            EXPECT_EQ(stored()[3].alias, "note");
        } else {
            EXPECT_TRUE(boxTexts().empty());
            EXPECT_EQ(stored()[1].alias, c.alias);
        }
    }
}

// The form shows 200 members; a structure with more (an imported one) keeps the others when the
// shown ones are saved.
TEST_F(StructFieldsDialogTest, MembersPastTheTwoHundredRows_KeptBySave) {
    for (int32_t i = 1; i <= 205; ++i) addMember(100 + i, 11, 3 + i, "m" + std::to_string(i));
    run(10, [&](HWND d) { ClickItem(d, kOkId); });
    EXPECT_TRUE(presenter_->boxes().empty());
    const std::map<int32_t, Stored> members = stored();
    EXPECT_EQ(members.size(), 208u);
    for (int32_t key : {298, 299, 300, 301, 305}) {
        ASSERT_EQ(members.count(key), 1u) << key;
        EXPECT_EQ(members.at(key).alias.substr(0, 5), "m" + std::to_string(key - 100)) << key;
    }
    EXPECT_EQ(members.at(2).position, 1);  // the shown ones are still renumbered
}

TEST_F(StructFieldsDialogTest, OpenWithoutAStructure_NoSelectionNoRows) {
    LRESULT selection = 0;
    bool insertShown = true;
    run(-1, [&](HWND d) {
        selection = SendDlgItemMessageA(d, kCombo, CB_GETCURSEL, 0, 0);
        insertShown = (static_cast<DWORD>(GetWindowLongA(GetDlgItem(d, kInsertId), GWL_STYLE)) & WS_VISIBLE) != 0;
        goTo(d, 0, 1);
    });
    EXPECT_EQ(selection, -1);
    EXPECT_FALSE(insertShown);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(StructFieldsDialogTest, OpenWithIdZero_TheFirstStructureWithItsRowButtons) {
    std::string structure;
    bool insertShown = false;
    run(0, [&](HWND d) {
        structure = ItemTextOf(d, kCombo);
        insertShown = (static_cast<DWORD>(GetWindowLongA(GetDlgItem(d, kInsertId), GWL_STYLE)) & WS_VISIBLE) != 0;
    });
    EXPECT_EQ(structure.substr(0, 5), "Order");
    EXPECT_TRUE(insertShown);
}

}  // namespace
