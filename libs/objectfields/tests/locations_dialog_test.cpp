// The locations dialog (code 31) as a user meets it: the checks of a new location, the head location
// kept on an update, the locations that cannot be deleted, and the tree button.
#include "libs/objectfields/tests/fields_dialog_driver.h"
#include "libs/objectfields/tests/fields_fixture.h"

#include "app/documents/organisation_files.h"
#include "app/store/record_walks.h"
#include "platform/testing/scripted_presenter.h"
#include "platform/win32/bytes.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"
#include "shared/hostclient/host_client.h"
#include "shared/records/org_structure_records.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace loc = records::location_table;

constexpr int kLocName = 450, kLocAddress = 455, kLocCity = 456, kLocState = 457, kLocZip = 458, kLocCountry = 459, kLocTimeZone = 470,
              kLocHead = 98, kLocTree = 523, kLocNext = 402, kLocDelete = 404, kLocCancel = 2;

class LocationsDialogTest : public FieldsFixture {
protected:
    void SetUp() override {
        FieldsFixture::SetUp();
        addCentralEuropeanTimeZone();
    }

    void run(const std::function<void(HWND)>& drive, int32_t id = 0) {
        presenter_->onDialog("LOCATION", [&](HWND dialog) {
            drive(dialog);
            if (IsWindow(dialog)) ClickItem(dialog, kLocCancel);
            if (IsWindow(dialog)) EndDialog(dialog, 1);
        });
        callFields(31, id);
    }

    void addLocation(int32_t key, const std::string& name, int32_t head = 0) {
        records::RecordBuffer r(loc::size);
        r.set(loc::key, key);
        r.set(loc::name, name);
        r.set(loc::city, "Lyon");
        r.set(loc::time_zone, 1);
        r.set(loc::head_location, head);
        addRecord(30, r);
    }

    std::vector<std::vector<uint8_t>> locations() {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(30, 0);
        std::vector<std::vector<uint8_t>> out;
        CopyRecordsInIndexOrder(30, 0, out);
        host.RequestReleaseRepoTable(code, 30, 0);
        return out;
    }
    std::optional<std::vector<uint8_t>> stored(const std::string& name) {
        for (auto& r : locations())
            if (bytes::load_trimmed(r.data(), 4, 36) == name) return r;
        return std::nullopt;
    }
};

TEST_F(LocationsDialogTest, NewLocation_ChecksInOrder) {
    struct Case {
        const char* label;
        std::string name, address, city, zip, country;
        bool timeZone;
        std::string box;  // empty: stored
    };
    const std::string address70(70, 'a');
    const Case cases[] = {
        {"no time zone", "Depot", "", "", "", "", false, catalogueText(1124)},
        {"11-character ZIP", "Depot", "", "", "12345678901", "", true, catalogueText(1128)},
        {"71-character address", "Depot", std::string(71, 'a'), "", "", "", true, "Address has a limit of 70 bytes."},
        {"36-character city", "Depot", "", std::string(36, 'c'), "", "", true, "City has a limit of 35 bytes."},
        {"36-character country", "Depot", "", "", "", std::string(36, 'x'), true, "Country  has a limit of 35 bytes."},
        {"no name", "", "", "", "", "", true, catalogueText(75)},
        {"36-character name", std::string(36, 'n'), "", "", "", "", true, catalogueText(76)},
        {"name of another location", "Lyon Office", "", "", "", "", true, catalogueText(77)},
        {"all fields at their limits", "Depot", address70, std::string(35, 'c'), "1234567890", "France", true, ""},
    };
    addLocation(1, "Lyon Office");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        presenter_->clear();
        run([&](HWND d) {
            TypeInto(d, kLocName, c.name);
            TypeInto(d, kLocAddress, c.address);
            TypeInto(d, kLocCity, c.city);
            TypeInto(d, kLocZip, c.zip);
            TypeInto(d, kLocCountry, c.country);
            if (c.timeZone) ChooseComboEntry(d, kLocTimeZone, 0);
            ClickItem(d, kLocNext);
        });
        if (c.box.empty()) {
            EXPECT_TRUE(boxTexts().empty());
            const auto r = stored(c.name);
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(bytes::load_text(r->data(), 40, 71), address70);
            EXPECT_EQ(bytes::load_text(r->data(), 147, 11), "1234567890");
            EXPECT_EQ(bytes::load_text(r->data(), 194, 36), "France" + std::string(29, ' '));
            EXPECT_EQ(bytes::load_i32(r->data(), 241), 1);
            EXPECT_EQ(bytes::load_i32(r->data(), 245), 0);
        } else {
            EXPECT_EQ(boxTexts(), (std::vector<std::string>{c.box}));
            if (c.name == "Depot") { EXPECT_FALSE(stored("Depot").has_value()); }
        }
    }
}

TEST_F(LocationsDialogTest, Update_KeepsTheHiddenHeadLocation) {
    addLocation(1, "Paris");
    addLocation(2, "Lyon", 1);
    bool headShown = true;
    run([&](HWND d) {
        headShown = IsItemVisible(d, kLocHead);
        SelectListEntry(d, "Lyon");
        TypeInto(d, kLocState, "Rhone");
        ClickItem(d, kLocNext);
    });
    EXPECT_FALSE(headShown);
    EXPECT_TRUE(boxTexts().empty());
    const auto r = stored("Lyon");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(bytes::load_trimmed(r->data(), 158, 36), "Rhone");
    EXPECT_EQ(bytes::load_i32(r->data(), 245), 1);
    EXPECT_EQ(bytes::load_i32(r->data(), 241), 1);
}

TEST_F(LocationsDialogTest, Delete_LocationsInUseAreKept) {
    addLocation(1, "Paris");
    addLocation(2, "Lyon", 1);
    addLocation(3, "Nice");
    addLocation(4, "Brest");
    records::RecordBuffer unit(records::org_unit_table::size);
    unit.set(records::org_unit_table::key, 7);
    unit.set(records::org_unit_table::name, "Sales");
    unit.set(records::org_unit_table::location, 3);
    addRecord(2, unit);
    std::vector<uint8_t> settings(416);
    ASSERT_EQ(ReadOrgSettings(settings.data()), 0);
    bytes::store_i32(settings.data(), 7, 4);
    ASSERT_EQ(WriteOrgSettings(settings.data()), 0);

    struct Case {
        const char* name;
        int32_t message;
    } const cases[] = {{"Paris", 1070}, {"Nice", 330}, {"Brest", 330}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter_->clear();
        run([&](HWND d) {
            SelectListEntry(d, c.name);
            ClickItem(d, kLocDelete);
        });
        EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
        EXPECT_TRUE(stored(c.name).has_value());
    }

    presenter_->clear();
    presenter_->answer(IDOK);
    run([&](HWND d) {
        SelectListEntry(d, "Lyon");
        ClickItem(d, kLocDelete);
    });
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(173)}));
    EXPECT_FALSE(stored("Lyon").has_value());
}

TEST_F(LocationsDialogTest, TreeButton_DisabledForId1) {
    for (int32_t id : {0, 1}) {
        bool enabled = false;
        std::string label;
        run([&](HWND d) {
            enabled = IsItemEnabled(d, kLocTree);
            label = ItemTextOf(d, 286);
        }, id);
        EXPECT_EQ(enabled, id != 1) << id;
        EXPECT_EQ(label, "Locations lis&t");
    }
}

}  // namespace
