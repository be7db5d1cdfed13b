// The organisation's preferences: the current set of table 53 put into the working values, the
// fall-back to set 1, the defaults without an organisation, and the settings buffers.
#include "app/orgdialogs/org_services.h"

#include "app/documents/organisation_files.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/locale.h"
#include "platform/win32/memory.h"

#include <vector>

namespace {

// Checks how a stored preference set reaches the shared working values that OrgValues() returns. A
// test writes records of table 53, stores the number of the current set in the organisation's
// settings, calls LoadOrganizationPreferences and compares the working values. The order matters,
// because the load works from the records and settings as they stand at the call. The last two
// tests need no preference set: one changes the system locale, the other counts global memory
// blocks.
class PreferencesTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
    }
    // A preference set with its number, autosave minutes, duration unit and editing mode.
    static void addSet(int32_t id, uint16_t number, int32_t autosave, uint8_t unit, int32_t mode) {
        // Bytes not stored below stay zero.
        std::vector<uint8_t> r(kPreferenceRecordBytes, 0);
        bytes::store_i32(r.data(), 0, id);
        r[4] = 1;
        bytes::store_u16(r.data(), 5, number);
        r[45] = 1;
        r[46] = '.';
        r[72] = unit;
        bytes::store_i32(r.data(), 85, autosave);
        bytes::store_i32(r.data(), 89, mode);
        // A failed ASSERT leaves only this helper, so the calling test would still run on without
        // the record.
        ASSERT_EQ(addOrgRecord(53, r), 0);
    }
    // Reads the whole settings block first, so that writing it back changes the set number alone.
    static void setCurrentSet(int32_t number) {
        uint8_t settings[kOrgSettingsBytes];
        ASSERT_EQ(ReadOrgSettings(settings), 0);
        bytes::store_i32(settings, org_settings_prefs::kPreferenceSet, number);
        ASSERT_EQ(WriteOrgSettings(settings), 0);
    }
};

TEST_F(PreferencesTest, LoadOrganizationPreferences_TakesTheCurrentSet) {
    // The sets differ in minutes, unit and mode, so 15, 2 and 6 can come only from set 2.
    addSet(1, 1, 0, 1, 5);
    addSet(2, 2, 15, 2, 6);
    setCurrentSet(2);
    LoadOrganizationPreferences();
    EXPECT_EQ(OrgValues().autosaveMinutes, 15);
    EXPECT_EQ(OrgValues().durationUnit, 2);
    EXPECT_EQ(OrgValues().editingMode, 6);
    EXPECT_EQ(OrgValues().dateSeparator, '.');
}

TEST_F(PreferencesTest, LoadOrganizationPreferences_MissingSet_FallsBackToSetOne) {
    addSet(1, 1, 7, 3, 5);
    // No record has number 9, so set 1 supplies the 7 minutes and the stored number is changed
    // from 9 to 1.
    setCurrentSet(9);
    LoadOrganizationPreferences();
    EXPECT_EQ(OrgValues().autosaveMinutes, 7);
    uint8_t settings[kOrgSettingsBytes];
    ASSERT_EQ(ReadOrgSettings(settings), 0);
    EXPECT_EQ(bytes::load_i32(settings, org_settings_prefs::kPreferenceSet), 1);
}

TEST_F(PreferencesTest, LoadOrganizationPreferences_ClosedOrganisation_TurnsAutosaveOff) {
    addSet(1, 1, 30, 1, 5);
    setCurrentSet(1);
    LoadOrganizationPreferences();
    // Makes sure 30 was really loaded, so that the later 0 comes from the second load.
    EXPECT_EQ(OrgValues().autosaveMinutes, 30);
    ASSERT_EQ(CloseOrganization(), 0);
    LoadOrganizationPreferences();
    EXPECT_EQ(OrgValues().autosaveMinutes, 0);
}

TEST_F(PreferencesTest, ApplyPreferences_TakesSeparatorsFromTheSystemLocale) {
    SetSystemDefaultLCIDForTests(0x0407);
    ApplyPreferences();
    EXPECT_EQ(OrgValues().decimalSeparator, ',');
    EXPECT_EQ(OrgValues().thousandsSeparator, '.');
    // The second locale shows that the separators are read again at each call.
    SetSystemDefaultLCIDForTests(0x0409);
    ApplyPreferences();
    EXPECT_EQ(OrgValues().decimalSeparator, '.');
    EXPECT_EQ(OrgValues().digits, 2);
}

TEST_F(PreferencesTest, OptionBuffers_HaveTheirSizesAndAreFreed) {
    EXPECT_EQ(AllocBarOptionBuffers(), 0);
    EXPECT_EQ(AllocDrawOptionBuffers(), 0);
    EXPECT_EQ(GlobalSize(BarOptionBuffer(0)), static_cast<SIZE_T>(672));
    EXPECT_EQ(GlobalSize(BarOptionBuffer(1)), static_cast<SIZE_T>(4080));
    EXPECT_EQ(GlobalSize(DrawOptionBuffer(0)), static_cast<SIZE_T>(1858));
    EXPECT_EQ(GlobalSize(DrawOptionBuffer(1)), static_cast<SIZE_T>(1768));
    GlobalLock(DrawOptionBuffer(0));  // a caller that keeps it locked
    // Counted while all four buffers exist; the drop of 4 shows that the locked one is freed too.
    const size_t live = GlobalLiveCount();
    FreeBarOptionBuffers();
    FreeDrawOptionBuffers();
    EXPECT_EQ(GlobalLiveCount(), live - 4);
    EXPECT_EQ(DrawOptionBuffer(0), 0u);
}

}  // namespace
