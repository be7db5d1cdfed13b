// The locations tree over a real organisation: a location whose parent is missing comes to the top
// and is stored with parent 0, a detached unit is stored with location 0, and mode 1 disables the
// host's location dialog.
#include "libs/tests/host_window_fixture.h"

#include "libs/trees/locations_tree.h"
#include "libs/trees/trees.h"
#include "platform/win32/bytes.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"
#include "shared/hostclient/host_table_walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

class LocationsTreeTest : public HostWindowFixture {
protected:
    void SetUp() override {
        HostWindowFixture::SetUp();
        client_.setHostWindow(host_);
        for (int32_t table : {2, 30}) held_.push_back({table, client_.RequestLockRepoTable(table, 0)});
    }
    void TearDown() override {
        for (const auto& [table, code] : held_)
            if (code >= 0) client_.RequestReleaseRepoTable(code, table, 0);
        HostWindowFixture::TearDown();
    }
    static void putName(std::vector<uint8_t>& r, const char* name) {
        std::memset(r.data() + 4, ' ', 36);
        std::memcpy(r.data() + 4, name, std::strlen(name));
    }
    void addLocation(int32_t key, int32_t parent, const char* name) {
        std::vector<uint8_t> r(255, 0);
        bytes::store_i32(r.data(), 0, key);
        putName(r, name);
        bytes::store_i32(r.data(), 245, parent);
        ASSERT_EQ(addOrgRecord(30, r), 0);
    }
    void addUnit(int32_t key, int32_t location, const char* name) {
        std::vector<uint8_t> r(85, 0);
        bytes::store_i32(r.data(), 0, key);
        putName(r, name);
        bytes::store_i32(r.data(), 48, location);
        ASSERT_EQ(addOrgRecord(2, r), 0);
    }
    int32_t fieldOf(int32_t table, int32_t key, size_t offset) {
        const FoundHostRecords found = FindHostRecordsByKey(client_, table, 0, key);
        return found.count() == 1 ? bytes::load_i32(found.record(0), offset) : -99;
    }
    void run(int32_t mode, const std::function<void(CLocationsTreeDlg&)>& drive, int end) {
        presenter_->onDialog("#1008", [&](HWND window) {
            auto* dialog = dynamic_cast<CLocationsTreeDlg*>(TreeDialogOf(window));
            ASSERT_NE(dialog, nullptr);
            drive(*dialog);
            if (IsWindow(window)) SendMessageA(window, WM_COMMAND, end, 0);
            if (IsWindow(window)) SendMessageA(window, WM_COMMAND, IDCANCEL, 0);
        });
        CallLocationTree(0, frame_, host_, mode);
    }
    static std::vector<std::string> shape(CLocationsTreeDlg& d) {
        std::vector<std::string> out;
        for (HTLITEM item : d.Tree().Descendants(TLI_ROOT)) {
            const HTLITEM parent = d.Tree().Parent(item);
            out.push_back(d.Tree().Text(item) + "<" + (parent == TLI_ROOT ? std::string() : d.Tree().Text(parent)));
        }
        return out;
    }

    HostServiceClient client_;
    std::vector<std::pair<int32_t, int32_t>> held_;
};

TEST_F(LocationsTreeTest, MissingParentAtTheTop_DetachedUnitStoredWithLocationZero) {
    addLocation(1, 0, "Head Office");
    addLocation(2, 1, "Second Floor");
    addLocation(3, 77, "Depot");
    addUnit(10, 2, "Sales");
    addUnit(11, 3, "Stores");
    run(0, [&](CLocationsTreeDlg& d) {
        EXPECT_THAT(shape(d), testing::UnorderedElementsAre("Head Office<", "Second Floor<Head Office", "Sales<Second Floor",
                                                            "Depot<", "Stores<Depot"));
        for (HTLITEM item : d.Tree().Descendants(TLI_ROOT))
            if (d.Tree().Text(item) == "Stores") d.Tree().Select(item, true);
        d.OnRemoveFromParent();
    }, IDOK);
    EXPECT_EQ(fieldOf(30, 3, 245), 0);
    EXPECT_EQ(fieldOf(30, 2, 245), 1);
    EXPECT_EQ(fieldOf(2, 11, 48), 0);
    EXPECT_EQ(fieldOf(2, 10, 48), 2);
    EXPECT_TRUE(presenter_->boxes().empty());
}

TEST_F(LocationsTreeTest, ButtonsByMode) {
    for (int32_t mode : {0, 1}) {
        run(mode, [&](CLocationsTreeDlg& d) {
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(d.Window(), 9005)) != 0, mode == 0) << mode;
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d.Window(), 9007))) << mode;
        }, IDCANCEL);
    }
}

}  // namespace
