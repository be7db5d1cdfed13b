// The organisation trees over a real organisation through the host-services window: units under
// their parents with loops and missing parents repaired, external entities left out, employees
// taken out of the tree, the resources with their available numbers and images, repeated leaves,
// the rebuilt table of assignments, and a Cancel that writes nothing.
#include "libs/tests/host_window_fixture.h"

#include "libs/trees/org_unit_trees.h"
#include "libs/trees/trees.h"
#include "platform/win32/bytes.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"
#include "shared/hostclient/host_table_walk.h"
#include "shared/records/org_structure_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

namespace unit = records::org_unit_table;
namespace employee = records::employee_table;
namespace resource = records::resource_table;

class OrgTreesTest : public HostWindowFixture {
protected:
    void SetUp() override {
        HostWindowFixture::SetUp();
        client_.setHostWindow(host_);
        // The tables stay loaded between the dialogs, as while the main program has them open.
        for (int32_t table : {2, 3, 4, 26}) held_.push_back({table, client_.RequestLockRepoTable(table, 0)});
    }
    void TearDown() override {
        for (const auto& [table, code] : held_)
            if (code >= 0) client_.RequestReleaseRepoTable(code, table, 0);
        HostWindowFixture::TearDown();
    }
    void addUnit(int32_t key, int32_t parent, const char* name, uint8_t kind = 0) {
        records::RecordBuffer r(unit::size);
        r.set(unit::key, key);
        r.set(unit::parent_unit, parent);
        r.set(unit::name, name);
        r.set(unit::kind, kind);
        ASSERT_EQ(addOrgRecord(2, r.bytes()), 0);
    }
    void addEmployee(int32_t key, int32_t unitKey, const char* name) {
        records::RecordBuffer r(employee::size);
        r.set(employee::key, key);
        r.set(employee::unit, unitKey);
        r.set(employee::name, name);
        ASSERT_EQ(addOrgRecord(26, r.bytes()), 0);
    }
    void addResource(int32_t key, uint8_t kind, const char* name) {
        records::RecordBuffer r(resource::size);
        r.set(resource::key, key);
        r.set(resource::kind, kind);
        r.set(resource::name, name);
        ASSERT_EQ(addOrgRecord(3, r.bytes()), 0);
    }
    void addAssignment(int32_t own, int32_t unitKey, int32_t resourceKey, uint8_t kind, float number) {
        std::vector<uint8_t> r(41, 0);
        bytes::store_i32(r.data(), 0, unitKey);
        bytes::store_i32(r.data(), 4, own);
        bytes::store_i32(r.data(), 8, resourceKey);
        r[16] = kind;
        bytes::store_f32(r.data(), 17, number);
        ASSERT_EQ(addOrgRecord(4, r), 0);
    }
    std::vector<std::vector<uint8_t>> tableRecords(int32_t table, int32_t size) {
        std::vector<std::vector<uint8_t>> out;
        WalkHostTable(client_, table, 0, size, [&](const uint8_t* r) { out.emplace_back(r, r + size); });
        return out;
    }
    int32_t fieldOf(int32_t table, int32_t key, size_t offset) {
        const FoundHostRecords found = FindHostRecordsByKey(client_, table, 0, key);
        return found.count() == 1 ? bytes::load_i32(found.record(0), offset) : -99;
    }
    // Runs the tree (with resources unless `employeesOnly`), drives it and ends it with `end`.
    void runTree(const std::function<void(COrgUnitTreeDialog&)>& drive, int end = IDOK, bool employeesOnly = false) {
        presenter_->onDialog("#1008", [&](HWND window) {
            auto* dialog = dynamic_cast<COrgUnitTreeDialog*>(TreeDialogOf(window));
            ASSERT_NE(dialog, nullptr);
            drive(*dialog);
            SendMessageA(window, WM_COMMAND, end, 0);
            if (end == IDOK && IsWindow(window)) SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
        });
        if (employeesOnly)
            CallOrgUnitTree(0, frame_, host_, 0);
        else
            CallOrgUnitResTree(0, frame_, host_, 0);
    }
    // The tree as "text<parent text" lines in tree order.
    static std::vector<std::string> shape(COrgUnitTreeDialog& d) {
        std::vector<std::string> out;
        for (HTLITEM item : d.Tree().Descendants(TLI_ROOT)) {
            const HTLITEM parent = d.Tree().Parent(item);
            out.push_back(d.Tree().Text(item) + "<" + (parent == TLI_ROOT ? std::string() : d.Tree().Text(parent)));
        }
        return out;
    }
    static HTLITEM itemNamed(COrgUnitTreeDialog& d, const std::string& text) {
        for (HTLITEM item : d.Tree().Descendants(TLI_ROOT))
            if (d.Tree().Text(item) == text) return item;
        return 0;
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> out;
        for (const auto& box : presenter_->boxes()) out.push_back(box.text);
        return out;
    }

    HostServiceClient client_;
    std::vector<std::pair<int32_t, int32_t>> held_;
};

TEST_F(OrgTreesTest, Units_LoopsAndMissingParentsAreRepaired_EntitiesLeftOut) {
    addUnit(1, 0, "One");
    addUnit(2, 1, "Two");
    addUnit(3, 99, "Three");
    addUnit(5, 6, "Five");
    addUnit(6, 5, "Six");
    addUnit(7, 0, "Outside", 1);
    addEmployee(100, 1, "Zed");
    addEmployee(101, 2, "Yan");
    runTree([&](COrgUnitTreeDialog& d) {
        EXPECT_THAT(shape(d), testing::ElementsAre("Five<", "Six<Five", "One<", "Two<One", "Yan<Two", "Zed<One", "Three<"));
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"Recursive loop has been detected and adjusted"});
        EXPECT_TRUE(d.Modified());
        EXPECT_EQ(d.Tree().Image(itemNamed(d, "Yan")), 11);
        // Taking Yan out of the tree leaves him without a unit.
        d.Tree().ClearSelection();
        d.Tree().Select(itemNamed(d, "Yan"), true);
        d.OnRemoveFromParent();
    });
    EXPECT_EQ(fieldOf(2, 3, 40), 0) << "the missing parent is stored as the top level";
    EXPECT_EQ(fieldOf(2, 5, 40), 0);
    EXPECT_EQ(fieldOf(2, 6, 40), 5);
    EXPECT_EQ(fieldOf(2, 2, 40), 1);
    EXPECT_EQ(fieldOf(26, 101, 40), 0);
    EXPECT_EQ(fieldOf(26, 100, 40), 1);
    EXPECT_EQ(fieldOf(2, 7, 40), 0);

    // The tree of units and employees reads what was saved: no loop is left.
    presenter_->clear();
    runTree(
        [&](COrgUnitTreeDialog& d) {
            EXPECT_THAT(shape(d), testing::ElementsAre("Five<", "Six<Five", "One<", "Two<One", "Zed<One", "Three<"));
            EXPECT_EQ(d.Tree().Image(itemNamed(d, "Zed")), 2);
            EXPECT_FALSE(d.Modified());
        },
        IDCANCEL, true);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(OrgTreesTest, Cancel_AfterChanges_WritesNothing) {
    addUnit(1, 0, "One");
    addUnit(2, 1, "Two");
    addEmployee(100, 2, "ann");
    addResource(10, 2, "Clerk");
    addAssignment(1, 2, 10, 2, 2.0f);
    const auto units = tableRecords(2, 85), employees = tableRecords(26, 483), assignments = tableRecords(4, 41);
    runTree(
        [&](COrgUnitTreeDialog& d) {
            d.Tree().Select(itemNamed(d, "Two"), true);
            d.Tree().Select(itemNamed(d, "ann"), true);
            d.OnRemoveFromParent();
            EXPECT_TRUE(d.Modified());
        },
        IDCANCEL);
    EXPECT_EQ(tableRecords(2, 85), units);
    EXPECT_EQ(tableRecords(26, 483), employees);
    EXPECT_EQ(tableRecords(4, 41), assignments);
    EXPECT_TRUE(presenter_->boxes().empty()) << "Cancel asks nothing";
}

TEST_F(OrgTreesTest, Resources_ImagesNumbersAndTheRebuiltAssignments) {
    addUnit(1, 0, "One");
    addUnit(2, 0, "Two");
    addResource(10, 2, "Clerk");
    addResource(11, 3, "Ledger");
    addResource(12, 5, "Truck");
    addAssignment(1, 1, 10, 2, 2.9f);
    addAssignment(2, 1, 11, 3, 3.0f);
    addAssignment(3, 2, 12, 5, 1.0f);
    runTree([&](COrgUnitTreeDialog& tree) {
        auto& d = dynamic_cast<COrgUnitResourceTreeDialog&>(tree);
        const HTLITEM clerk = itemNamed(d, "Clerk"), ledger = itemNamed(d, "Ledger"), truck = itemNamed(d, "Truck");
        EXPECT_EQ(d.Tree().Image(clerk), 13);
        EXPECT_EQ(d.Tree().Image(ledger), 12);
        EXPECT_EQ(d.Tree().Image(truck), 14);
        EXPECT_EQ(d.Tree().Text(clerk, 3), "2.9");
        EXPECT_EQ(d.Tree().EditMode(clerk, 3), 0);
        EXPECT_EQ(d.Tree().EditMode(itemNamed(d, "One"), 3), 3);
        struct Case {
            const char* typed;
            const char* shown;
            bool refused;
        } cases[] = {{"0", "3", true}, {"100000", "3", true}, {"abc", "3", true}, {"12x", "12", false}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            presenter_->clear();
            d.Tree().SetText(ledger, 3, c.typed);
            d.ValidateAvailableNumber(ledger);
            EXPECT_EQ(d.Tree().Text(ledger, 3), c.shown);
            EXPECT_EQ(presenter_->boxes().size(), c.refused ? 1u : 0u);
            if (c.refused) {
                EXPECT_EQ(presenter_->boxes()[0].text,
                          "Available Number is not a valid number.\n Max Available Number = 99,999.\n Old value will be restored");
            }
        }
        // Clerk copied to unit Two: two assignments with their own numbers.
        d.Tree().ClearSelection();
        d.Tree().Select(clerk, true);
        d.OnCopy();
        d.ClickItem(itemNamed(d, "Two"), 0);
        EXPECT_FALSE(d.CanDropOnUnit(TLI_ROOT, 10, 2)) << "a resource never stands at the top level";
    });
    const auto assignments = tableRecords(4, 41);
    ASSERT_EQ(assignments.size(), 4u) << "one record per resource item";
    std::map<std::pair<int32_t, int32_t>, float> numbers;
    std::vector<int32_t> ownKeys;
    for (const auto& r : assignments) {
        numbers[{bytes::load_i32(r.data(), 0), bytes::load_i32(r.data(), 8)}] = bytes::load_f32(r.data(), 17);
        ownKeys.push_back(bytes::load_i32(r.data(), 4));
        EXPECT_EQ(bytes::load_i32(r.data(), 12), 0);
        EXPECT_EQ(r[16], bytes::load_i32(r.data(), 8) == 10 ? 2 : bytes::load_i32(r.data(), 8) == 11 ? 3 : 5);
        EXPECT_EQ(std::vector<uint8_t>(r.begin() + 21, r.end()), std::vector<uint8_t>(20, 0));
    }
    EXPECT_FLOAT_EQ((numbers[{1, 10}]), 2.9f) << "an unedited number keeps its fraction";
    EXPECT_FLOAT_EQ((numbers[{2, 10}]), 2.9f);
    EXPECT_FLOAT_EQ((numbers[{1, 11}]), 12.0f);
    EXPECT_FLOAT_EQ((numbers[{2, 12}]), 1.0f);
    std::sort(ownKeys.begin(), ownKeys.end());
    EXPECT_EQ(std::adjacent_find(ownKeys.begin(), ownKeys.end()), ownKeys.end()) << "every assignment has a key of its own";
}

TEST_F(OrgTreesTest, RepeatedResource_KeepsTheDialogOpen) {
    addUnit(1, 0, "One");
    addResource(12, 5, "Truck");
    addAssignment(1, 1, 12, 5, 1.0f);
    addAssignment(2, 1, 12, 5, 4.0f);
    const auto before = tableRecords(4, 41);
    bool stillOpen = false;
    presenter_->onDialog("#1008", [&](HWND window) {
        SendMessageA(window, WM_COMMAND, IDOK, 0);
        stillOpen = IsWindow(window) && TreeDialogOf(window) != nullptr;
        CTreeDialog* d = TreeDialogOf(window);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->SelectionArray().size(), 2u) << "both repeated leaves are selected";
        SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(CallOrgUnitResTree(0, frame_, host_, 0), IDCANCEL);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Repeated Resource Name"});
    EXPECT_EQ(tableRecords(4, 41), before);
}

TEST_F(OrgTreesTest, FailedSave_KeepsTheDialogOpenAndRestoresTheAssignments) {
    addUnit(1, 0, "One");
    addResource(12, 5, "Truck");
    addAssignment(1, 1, 12, 5, 1.0f);
    const auto before = tableRecords(4, 41);
    bool stillOpen = false;
    presenter_->onDialog("#1008", [&](HWND window) {
        CTreeDialog* d = TreeDialogOf(window);
        ASSERT_NE(d, nullptr);
        // An item of a kind no table takes cannot be written: the save fails part-way, after the
        // assignments were cleared.
        d->ItemData(d->Tree().FirstChild(d->Tree().FirstChild(TLI_ROOT)))->kind = 9;
        SendMessageA(window, WM_COMMAND, IDOK, 0);
        stillOpen = IsWindow(window) != 0;
        SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
    });
    CallOrgUnitResTree(0, frame_, host_, 0);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Failed to save file."});
    EXPECT_EQ(tableRecords(4, 41), before) << "the old assignments are back";
}

TEST_F(OrgTreesTest, ModeDecidesTheHostDialogButtons) {
    addUnit(1, 0, "One");
    for (int32_t mode : {0, 1, 2}) {
        presenter_->onDialog("#1008", [&](HWND window) {
            for (int id : {9005, 9007, 9011}) EXPECT_EQ(IsWindowEnabled(GetDlgItem(window, id)) != 0, mode == 0) << mode << " " << id;
            char caption[64] = "";
            GetWindowTextA(window, caption, sizeof caption);
            EXPECT_STREQ(caption, "Organization Tree");
            SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
        });
        CallOrgUnitResTree(0, frame_, host_, mode);
    }
}

}  // namespace
