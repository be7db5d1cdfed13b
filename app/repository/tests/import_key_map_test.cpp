// The import's key map (pairings, duplicates, look-ups of unknown keys) and numbered names.
#include "app/repository/import_key_map.h"
#include "app/repository/import_merge.h"

#include <gtest/gtest.h>

namespace {

TEST(ImportKeyMapTest, PairingsAreFoundByCodeAndOldKeyAndNotDuplicated) {
    ImportKeyMap map;
    EXPECT_TRUE(map.add(3, 7, 12, 1));
    EXPECT_FALSE(map.add(3, 7, 12, 1));
    EXPECT_TRUE(map.add(3, 7, 13, 0));   // another pairing of the same key joins, the first wins
    EXPECT_TRUE(map.add(4, 7, 2, 0));
    EXPECT_EQ(map.size(), 3u);
    int32_t key = -1;
    EXPECT_EQ(map.lookUp(3, 7, &key), 1);
    EXPECT_EQ(key, 12);
    EXPECT_EQ(map.addedFlag(3, 7), 1);
    EXPECT_EQ(map.lookUp(4, 7, &key), 1);
    EXPECT_EQ(key, 2);
    EXPECT_EQ(map.addedFlag(4, 7), 0);
    // A reference the import neither matched nor added becomes 0.
    EXPECT_EQ(map.lookUp(5, 7, &key), 0);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(map.addedFlag(5, 7), 0);
}

TEST(ImportKeyMapTest, CodesOfTheTables) {
    EXPECT_EQ(key_map_code::Processes, 10);
    EXPECT_EQ(key_map_code::DataFields, 12);
    EXPECT_EQ(key_map_code::Attachments, 16);
    EXPECT_EQ(key_map_code::Locations, 27);
    EXPECT_EQ(key_map_code::ClassificationsOfKind(15), 65);
}

TEST(ImportKeyMapTest, NumberedNamesStayWithinTheField) {
    const std::string n35(35, 'N');
    const std::string n34(34, 'M');
    struct Case {
        std::string name;
        int32_t number;
        std::string expected;
    } cases[] = {
        {"Clerk", 1, "Clerk~1"},
        {"Clerk                              ", 2, "Clerk~2"},
        {n35, 1, std::string(33, 'N') + "~1"},
        {n34, 12, std::string(32, 'M') + "~12"},
        {"Short", 123, "Short~123"},
    };
    for (const Case& c : cases) {
        const std::string got = AppendNumberSuffix(c.name, c.number);
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_LE(got.size(), 35u);
    }
}

TEST(ImportKeyMapTest, SessionResetForgetsEverything) {
    Import().keyMap.add(10, 1, 2, 1);
    Import().rememberedAnswer = overwrite_answer::OverwriteAll;
    Import().importAll = true;
    ResetImportSession();
    EXPECT_EQ(Import().keyMap.size(), 0u);
    EXPECT_EQ(Import().rememberedAnswer, 0);
    EXPECT_FALSE(Import().importAll);
}

// A table the source did not give reads as empty and stays a table the source did not give.
TEST(ImportKeyMapTest, ATableTheSourceLacksIsNotCountedAsReadOnceAskedFor) {
    ResetImportSession();
    Import().sourceRead = true;
    Import().sourceTables[45] = {{1, 2, 3}};
    EXPECT_TRUE(SourceTable(9999).empty());
    EXPECT_FALSE(SourceTableRead(9999));
    EXPECT_TRUE(SourceTableRead(45));
    EXPECT_EQ(SourceTable(45).size(), 1u);
    ResetImportSession();
}

}  // namespace
