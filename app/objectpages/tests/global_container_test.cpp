// The index rules of the global container tab: field count and size limits, automatic and typed
// names, repeated names and fields.
#include "app/objectpages/process/global_container_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ContainerIndexField FieldOfType(int32_t key, uint8_t type) {
    ContainerIndexField f;
    f.dataField = key;
    f.name = "F" + std::to_string(100 + key);
    f.type = type;
    return f;
}

const char* const kSixteen = "Can't add more fields\n An index can't contain more than 16 fields";
const char* const kBytes = "Can't add more fields\n An index can't contain fields size more than 1022 byte";

}  // namespace

TEST(GlobalContainerIndexTest, FieldCountAndSizeLimits) {
    struct Case {
        const char* what;
        std::vector<uint8_t> accepted;  // field types added in order, each accepted
        uint8_t next;                   // then this one
        const char* refusal;            // "" when accepted too
    } const cases[] = {
        {"16 Int then a 17th", std::vector<uint8_t>(16, 1), 1, kSixteen},
        {"16 Cost then a Struct", std::vector<uint8_t>(16, 10), 4, kSixteen},
        {"3 Char (774) then a 4th (1032)", {0, 0, 0}, 0, kBytes},
        {"3 Char and 12 Int then a 13th Int (826, 16 fields)", {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 1, ""},
        {"3 Char and 3 Int (786) then a Date (1044)", {0, 0, 0, 1, 1, 2}, 9, kBytes},
        {"3 Char then Float, Long, Cost, Struct, unknown", {0, 0, 0, 2, 7, 10, 4}, 11, ""},
        {"3 Char and 60 bytes more reach 1020", {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 8, kBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ContainerIndex index;
        int32_t key = 1;
        for (uint8_t type : c.accepted) ASSERT_EQ(AddContainerIndexField(index, FieldOfType(key++, type)), "");
        EXPECT_EQ(AddContainerIndexField(index, FieldOfType(key, c.next)), c.refusal);
        EXPECT_EQ(index.fields.size(), c.accepted.size() + (c.refusal[0] == '\0' ? 1u : 0u));
    }
}

TEST(GlobalContainerIndexTest, FieldSizesByType) {
    const int32_t sizes[] = {258, 4, 4, 258, 0, 258, 258, 4, 258, 258, 4, 0, 0};
    for (int type = 0; type < 13; ++type) EXPECT_EQ(ContainerFieldSize(static_cast<uint8_t>(type)), sizes[type]) << type;
}

TEST(GlobalContainerIndexTest, FieldsAreSortedByNameAndNotRepeated) {
    ContainerIndex index;
    ContainerIndexField b = FieldOfType(2, 1), a = FieldOfType(1, 1), none = FieldOfType(0, 1);
    b.name = "BETA";
    a.name = "ALPHA";
    ASSERT_EQ(AddContainerIndexField(index, b), "");
    ASSERT_EQ(AddContainerIndexField(index, a), "");
    EXPECT_EQ(index.fields[0].name, "ALPHA");
    EXPECT_EQ(index.fields[1].name, "BETA");
    EXPECT_EQ(AddContainerIndexField(index, b), "Name repeated:\n add is canceled");
    EXPECT_EQ(AddContainerIndexField(index, none), "You must select field to add to index");
    EXPECT_EQ(index.fields.size(), 2u);
}

TEST(GlobalContainerIndexTest, IndexNamesAutomaticTypedAndRepeated) {
    ContainerIndexList list;
    struct Step {
        const char* typed;
        const char* stored;  // "" when refused
        const char* shown;   // what the name edit shows afterwards
    } const steps[] = {
        {"", "0                 ", ""},
        {"   ", "1                 ", ""},
        {" orders ", "GC_ORDERS         ", ""},
        {"Orders", "", "ORDERS"},
        {"", "2                 ", ""},
        {"abcdefghijklmnopqr", "GC_ABCDEFGHIJKLMNO", ""},
    };
    size_t added = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed);
        std::string shown = "unchanged";
        const std::string answer = AddContainerIndex(list, s.typed, &shown);
        if (s.stored[0] == '\0') {
            EXPECT_EQ(answer, "Name repeated:\n add is canceled");
        } else {
            EXPECT_EQ(answer, "");
            ++added;
            ASSERT_EQ(list.indexes.size(), added);
            EXPECT_EQ(list.indexes.back().name, s.stored);
        }
        EXPECT_EQ(shown, s.shown);
    }
    // Ids are page-local and distinct.
    EXPECT_NE(list.indexes[0].id, list.indexes[1].id);
}

TEST(GlobalContainerIndexTest, StoredNumbersRaiseTheAutomaticNumber) {
    ContainerIndexList list;
    for (const char* stored : {"3                 ", "GC_12             ", "1                 ", "X7"})
        NoteStoredContainerIndexName(list, stored);
    std::string shown;
    ASSERT_EQ(AddContainerIndex(list, "", &shown), "");
    EXPECT_EQ(list.indexes.back().name, "4                 ");
    // A stored automatic name is taken: the repeated number is refused.
    ContainerIndexList other;
    ASSERT_EQ(AddContainerIndex(other, "", &shown), "");
    other.nextNumber = 0;
    EXPECT_EQ(AddContainerIndex(other, "", &shown), "Name repeated:\n add is canceled");
}
