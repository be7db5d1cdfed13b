// The time zones dialog (code 32) as a user meets it: names and differences from Greenwich, the
// zones a location keeps from deletion, and the locations dialog's way to it.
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
#include "shared/records/org_structure_records.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Works the time zones dialog through its controls and compares the stored zone records and the
// message boxes with what each input should give. run() opens the dialog with callFields(32) and
// passes its window to the test's lambda, while addZone() and zone() write and read the table
// directly. The last test opens the locations dialog instead and reaches the zones from there, so
// it registers its own handlers for both.
constexpr int kZoneName = 450, kZoneDiff = 452, kZoneNext = 402, kZoneOk = 407, kZoneDelete = 404, kZoneCancel = 2;

class TimeZonesDialogTest : public FieldsFixture {
protected:
    // callFields returns once the dialog has ended, so an open one is cancelled and, if it still
    // stands, ended outright. IsWindow is asked each time because the lambda or Cancel may have
    // closed it.
    void run(const std::function<void(HWND)>& drive) {
        presenter_->onDialog("TIMEZONE", [&](HWND dialog) {
            drive(dialog);
            if (IsWindow(dialog)) ClickItem(dialog, kZoneCancel);
            if (IsWindow(dialog)) EndDialog(dialog, 1);
        });
        callFields(32);
    }
    // A time zone: key 0, name 4 (padded), difference 40.
    void addZone(int32_t key, const std::string& name, const std::string& difference) {
        std::vector<uint8_t> r(65);
        bytes::store_i32(r.data(), 0, key);
        bytes::store_padded(r.data(), 4, 36, name);
        bytes::store_text(r.data(), 40, 6, difference);
        ASSERT_EQ(addOrgRecord(29, r), 0);
    }
    // Returns a copy of the record, taken under the table's lock, or nullopt when no zone has the
    // name. Names are compared without their padding.
    std::optional<std::vector<uint8_t>> zone(const std::string& name) {
        HostServiceClient host;
        host.setHostWindow(host_);
        const int32_t code = host.RequestLockRepoTable(29, 0);
        std::vector<std::vector<uint8_t>> rows;
        CopyRecordsInIndexOrder(29, 0, rows);
        host.RequestReleaseRepoTable(code, 29, 0);
        for (auto& r : rows)
            if (bytes::load_trimmed(r.data(), 4, 36) == name) return r;
        return std::nullopt;
    }
};

TEST_F(TimeZonesDialogTest, NewZone_NameAndDifference) {
    struct Case {
        std::string name, difference;
        int32_t message;    // 0: stored
        const char* stored;  // the stored difference
    };
    // The difference may run from -12 to above 12 but not to 13: 12.5 is stored, 13 and -13 are
    // refused. Blanks around it are dropped, so " 12 " becomes "12", and an empty one is stored as
    // "0000". A name may have 35 characters, not 36.
    const Case cases[] = {
        {"Zone A", "", 0, "0000"},
        {"Zone B", "-12", 0, "-12"},
        {"Zone C", " 12 ", 0, "12"},
        {"Zone D", "12.5", 0, "12.5"},
        {"Zone E", "13", 130, ""},
        {"Zone F", "-13", 130, ""},
        {"Zone G", "abc", 130, ""},
        {"", "1", 75, ""},
        {std::string(36, 'z'), "1", 76, ""},
        {std::string(35, 'z'), "1", 0, "1"},
        {"Central", "1", 77, ""},
    };
    addZone(1, "Central", "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " / " + c.difference);
        presenter_->clear();
        run([&](HWND d) {
            TypeInto(d, kZoneName, c.name);
            TypeInto(d, kZoneDiff, c.difference);
            ClickItem(d, kZoneNext);
        });
        if (c.message != 0) {
            EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(c.message)}));
            // Two refused names are left out: the empty one names no zone to look for, and
            // "Central" was there before the dialog opened.
            if (!c.name.empty() && c.name != "Central") {
                EXPECT_FALSE(zone(c.name).has_value());
            }
            continue;
        }
        EXPECT_TRUE(boxTexts().empty());
        const auto r = zone(c.name);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(bytes::load_text(r->data(), 40, 6), c.stored);
        // The name is stored padded to 35 characters: "Zone A" is followed by 29 blanks.
        EXPECT_EQ(bytes::load_text(r->data(), 4, 36), c.name + std::string(35 - c.name.size(), ' '));
    }
}

TEST_F(TimeZonesDialogTest, Update_KeepsTheKey_DeleteKeepsAZoneInUse) {
    addZone(1, "Central", "1");
    addZone(2, "Eastern", "-5");
    records::RecordBuffer office(records::location_table::size);
    office.set(records::location_table::key, 1);
    office.set(records::location_table::name, "Lyon");
    // The office refers to zone 1, "Central", by its key; this is what keeps that zone from
    // deletion further down, while nothing refers to "Eastern".
    office.set(records::location_table::time_zone, 1);
    addRecord(30, office);

    run([&](HWND d) {
        SelectListEntry(d, "Eastern");
        TypeInto(d, kZoneDiff, "-4");
        ClickItem(d, kZoneOk);
    });
    EXPECT_TRUE(boxTexts().empty());
    ASSERT_TRUE(zone("Eastern").has_value());
    // The key must stay 2, because locations refer to a zone by key and would lose it if an update
    // stored the zone anew.
    EXPECT_EQ(bytes::load_i32(zone("Eastern")->data(), 0), 2);
    EXPECT_EQ(bytes::load_text(zone("Eastern")->data(), 40, 6), "-4");

    presenter_->clear();
    presenter_->answer(IDOK);
    run([&](HWND d) {
        SelectListEntry(d, "Central");
        ClickItem(d, kZoneDelete);
        SelectListEntry(d, "Eastern");
        ClickItem(d, kZoneDelete);
    });
    // One box for each click on Delete, in that order: the refusal for "Central", then the
    // question for "Eastern", which is answered with OK.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{catalogueText(331), catalogueText(173)}));
    EXPECT_TRUE(zone("Central").has_value());
    EXPECT_FALSE(zone("Eastern").has_value());
}

TEST_F(TimeZonesDialogTest, LocationsTimeZoneButton_OpensTheDialog_NewZoneOffered) {
    std::string zonesAfter;
    // Both handlers must be in place before callFields, since this one runs inside the other,
    // during the click on button 522.
    presenter_->onDialog("TIMEZONE", [&](HWND d) {
        TypeInto(d, kZoneName, "Pacific");
        TypeInto(d, kZoneDiff, "-8");
        ClickItem(d, kZoneOk);
        if (IsWindow(d)) EndDialog(d, 1);
    });
    presenter_->onDialog("LOCATION", [&](HWND d) {
        ClickItem(d, 522);
        // By now the inner dialog has closed, so the count shows whether the combo was filled
        // again. No zone was added beforehand, so "Pacific" must be its one entry.
        const LRESULT count = SendDlgItemMessageA(d, 470, CB_GETCOUNT, 0, 0);
        zonesAfter = std::to_string(count);
        char first[64] = {};
        if (count > 0) SendDlgItemMessageA(d, 470, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
        zonesAfter += " " + bytes::load_trimmed(first, 0, sizeof first);
        ClickItem(d, 2);
        if (IsWindow(d)) EndDialog(d, 1);
    });
    callFields(31);
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(presenter_->dialogsShown(), (std::vector<std::string>{"LOCATION", "TIMEZONE"}));
    EXPECT_EQ(zonesAfter, "1 Pacific");
}

}  // namespace
