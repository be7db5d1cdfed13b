// The tables' preferences file: created with the defaults when missing, read field by field, a
// short or foreign file keeping what it lacks.
#include "libs/simtables/simtables.h"
#include "libs/simtables/table_preferences.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/bytes.h"
#include "platform/win32/files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TablePreferencesTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        TablePreferences() = SimTableSettings{};
    }
    void TearDown() override {
        TablePreferences() = SimTableSettings{};
        PlatformTest::TearDown();
    }
    std::string file() const { return settings_.read("pref32.val"); }
};

int16_t At(const std::string& bytes, size_t offset) { return bytes::load_i16(bytes.data(), offset); }

TEST_F(TablePreferencesTest, MissingFileIsCreatedWithTheDefaults) {
    EXPECT_EQ(GetJobTime(), 20);
    const std::string bytes = file();
    ASSERT_EQ(bytes.size(), 78u);
    EXPECT_EQ(At(bytes, 0), 20);
    for (int column = 1; column <= 13; ++column)
        EXPECT_EQ(At(bytes, 2 * column), column == 7 || column == 8 ? 0 : 1) << column;
    EXPECT_EQ(At(bytes, 28), 20);
    EXPECT_EQ(At(bytes, 30), 1);
    EXPECT_EQ(At(bytes, 50), 20);
    EXPECT_EQ(At(bytes, 68), 20);
    EXPECT_EQ(At(bytes, 76), 1);
}

TEST_F(TablePreferencesTest, SavingWritesTheTasksUnitTwiceAndKeepsALongerFilesTail) {
    settings_.write("pref32.val", std::string(78, '\0') + "tail");
    TablePreferences().tasksUnit = 40;
    TablePreferences().queuesShown[3] = 0;
    SaveSimTablePreferences();
    const std::string bytes = file();
    ASSERT_EQ(bytes.size(), 82u);
    EXPECT_EQ(At(bytes, 50), 40);
    EXPECT_EQ(At(bytes, 68), 40);
    EXPECT_EQ(At(bytes, 76), 0);
    EXPECT_EQ(bytes.substr(78), "tail");
}

TEST_F(TablePreferencesTest, AFileWithJobsInMinutesIsRead) {
    SimTableSettings written;
    written.jobsUnit = 40;
    written.resourcesUnit = 10;
    written.tasksUnit = 30;
    written.jobsShown[6] = 10;
    written.resourcesShown[9] = 0;
    written.tasksShown[0] = 0;
    std::string bytes(78, '\0');
    CollectSimTablePreferences(written, reinterpret_cast<uint8_t*>(bytes.data()));
    bytes::store_i16(bytes.data(), 68, 50);  // the second copy is never read back
    settings_.write("pref32.val", bytes);
    EXPECT_EQ(GetJobTime(), 40);
    const SimTableSettings& read = TablePreferences();
    EXPECT_EQ(read.resourcesUnit, 10);
    EXPECT_EQ(read.tasksUnit, 30);
    EXPECT_EQ(read.jobsShown[6], 10);
    EXPECT_EQ(read.resourcesShown[9], 0);
    EXPECT_EQ(read.tasksShown[0], 0);
}

TEST_F(TablePreferencesTest, ShortOrForeignFilesKeepTheDefaultsForWhatTheyLack) {
    struct Case {
        std::string bytes;
        int16_t jobsUnit;
        int16_t jobs7;
        int16_t resourcesUnit;
        int16_t tasksUnit;
    };
    std::string upToResources(30, '\0');
    bytes::store_i16(upToResources.data(), 0, 30);
    bytes::store_i16(upToResources.data(), 28, 50);
    std::string foreignUnits(78, '\x7F');
    const Case cases[] = {
        {"", 20, 0, 20, 20},
        {std::string("\x28", 1), 20, 0, 20, 20},  // half a unit
        {upToResources, 30, 0, 50, 20},
        {foreignUnits, 20, 0x7F7F, 20, 20},      // no time units: kept; flags are taken
    };
    for (const Case& c : cases) {
        TablePreferences() = SimTableSettings{};
        settings_.write("pref32.val", c.bytes);
        LoadSimTablePreferences();
        const SimTableSettings& read = TablePreferences();
        EXPECT_EQ(read.jobsUnit, c.jobsUnit) << c.bytes.size();
        EXPECT_EQ(read.jobsShown[6], c.jobs7) << c.bytes.size();
        EXPECT_EQ(read.resourcesUnit, c.resourcesUnit) << c.bytes.size();
        EXPECT_EQ(read.tasksUnit, c.tasksUnit) << c.bytes.size();
        EXPECT_EQ(read.queuesShown[3], c.bytes.size() >= 78 ? 0x7F7F : 1) << c.bytes.size();
        EXPECT_EQ(file(), c.bytes);  // reading never writes
    }
}

}  // namespace
