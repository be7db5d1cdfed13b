// The data mapping grid's page check and the mappings it stores in the open process: rows by
// catalogue number, the no-rows flag, the path records and the initial values. Offsets and codes
// are literals.
#include "app/objectpages/phi/data_mapping_rows.h"

#include "app/documents/process_slots.h"
#include "app/objectpages/text_records.h"
#include "app/store/record_walks.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// An index of -1 stands for an element without an array index and is stored as such: the path
// records further down end in "/-1" for it. The name stays empty because the check and the store
// are tested on field and index alone.
MappingPathElement PathField(int32_t field, int32_t index = -1) { return {field, index, ""}; }

// A row from a source path, an initial value and a target path (field keys; empty for none).
MappingGridRow Row(std::vector<int32_t> source, const char* value, std::vector<int32_t> target) {
    MappingGridRow row;
    for (int32_t f : source) row.source.push_back(PathField(f));
    for (int32_t f : target) row.target.push_back(PathField(f));
    row.initialValue = value;
    return row;
}

// The path records of one mapping, looked up in table 71 by the mapping's id. Callers should not
// count on their order; the test that compares contents sorts first.
std::vector<std::vector<uint8_t>> PathRecordsOf(int32_t mapping) {
    std::vector<std::vector<uint8_t>> found;
    FindRecordsLocked(71, 1, mapping, found);
    return found;
}

std::vector<std::vector<uint8_t>> MappingsFrom(int32_t source) {
    std::vector<std::vector<uint8_t>> found;
    FindRecordsLocked(70, 2, source, found);
    return found;
}

}  // namespace

// A result of 0 means the rows are accepted. The column count matters: the cases that fill an
// initial value run on 4 columns.
TEST(DataMappingRowsCheck, RowsGiveTheCatalogueNumberOfTheirFirstFault) {
    struct Case {
        const char* what;
        std::vector<MappingGridRow> rows;
        int32_t columns;
        int32_t expected;
    };
    // Source and target are valid here, so 1189 can only come from the flag.
    MappingGridRow marked = Row({1}, "", {2});
    marked.invalid = true;
    // Empty rows are fine by themselves, but anything filled after one gives 117, even a lone
    // initial value. Duplicates are judged on the whole target path and per kind of input: {2, 5}
    // fed by two sources gives 60, while {2, 5} beside {2} passes, and so does one target with a
    // source in one row and an initial value in another.
    const Case cases[] = {
        {"source and target", {Row({1}, "", {2})}, 4, 0},
        {"source, initial value and target on 4 columns", {Row({1}, "5", {2})}, 4, 1190},
        {"initial value and target", {Row({}, "5", {2})}, 4, 0},
        {"a row marked invalid", {marked}, 3, 1189},
        {"a filled row after an empty one", {Row({1}, "", {2}), Row({}, "", {}), Row({3}, "", {4})}, 4, 117},
        {"an initial value after an empty row", {Row({}, "", {}), Row({}, "7", {})}, 4, 117},
        {"empty rows only", {Row({}, "", {}), Row({}, "", {})}, 3, 0},
        {"a source without target", {Row({1}, "", {})}, 3, 1195},
        {"a target without source or value", {Row({}, "", {2})}, 3, 1195},
        {"one target path with two sources", {Row({1}, "", {2, 5}), Row({3}, "", {2, 5})}, 3, 60},
        {"one target path with two initial values", {Row({}, "1", {2}), Row({}, "2", {2})}, 4, 60},
        {"one target with a source and an initial value", {Row({1}, "", {2}), Row({}, "2", {2})}, 4, 0},
        {"targets of different length", {Row({1}, "", {2, 5}), Row({3}, "", {2})}, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ValidateDataMappingRows(c.rows, c.columns), c.expected);
    }
    // Array indexes tell target paths apart.
    std::vector<MappingGridRow> indexed = {Row({1}, "", {}), Row({3}, "", {})};
    // Both targets are field 2 and differ only in index, 0 against 1. If the comparison ignored
    // the index, this would return 60.
    indexed[0].target = {PathField(2, 0)};
    indexed[1].target = {PathField(2, 1)};
    EXPECT_EQ(ValidateDataMappingRows(indexed, 3), 0);
}

class DataMappingStoreTest : public OrganisationFixture {
protected:
    // The base fixture comes first, then the organisation, then a process made current, since
    // mappings are stored in the open process. Mind the opposite conventions: newProcess returns 0
    // on failure, SelectCurrentProcess returns 0 on success.
    void SetUp() override {
        OrganisationFixture::SetUp();
        createSmallOrganisation();
        const int32_t process = newProcess("Mappings");
        ASSERT_NE(process, 0);
        ASSERT_EQ(SelectCurrentProcess(process), 0);
    }
};

// One wholly empty row counts as no rows: the mapping record is still written, with byte 60 set to
// 1 and no path records. StoreDataMapping also writes the new id back into the image.
TEST_F(DataMappingStoreTest, APairWithoutRows_IsStoredWithTheNoRowsFlag) {
    DataMappingImage mapping;
    mapping.sourceObject = 11;
    mapping.targetObject = 12;
    std::vector<MappingGridRow> rows = {Row({}, "", {})};
    ASSERT_EQ(StoreDataMapping(mapping, rows), 0);
    ASSERT_NE(mapping.id, 0);
    const auto stored = MappingsFrom(11);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(bytes::load_i32(stored[0].data(), 0), mapping.id);
    EXPECT_EQ(bytes::load_i32(stored[0].data(), 12), 12);
    EXPECT_EQ(stored[0][60], 1);
    EXPECT_EQ(bytes::load_i32(stored[0].data(), 16), 0);
    EXPECT_EQ(bytes::load_i32(stored[0].data(), 20), 0);
    EXPECT_TRUE(PathRecordsOf(mapping.id).empty());
}

TEST_F(DataMappingStoreTest, RowsAndInitialValues_AreStoredAndReadBackAndReplacedOnTheNextStore) {
    DataMappingImage mapping;
    mapping.sourceObject = 21;
    mapping.targetObject = 22;
    mapping.mode = 1;
    std::vector<MappingGridRow> rows = {Row({3, 4}, "", {5}), Row({}, "42", {6})};
    // Row cannot pass an index, so it is set afterwards; it returns as the final 2 in "0/0/1/4/2".
    rows[0].source[1].index = 2;
    ASSERT_EQ(StoreDataMapping(mapping, rows), 0);
    const auto stored = MappingsFrom(21);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0][60], 0);
    EXPECT_EQ(stored[0][61], 1);
    auto paths = PathRecordsOf(mapping.id);
    // Two source elements and one target from the first row, plus one target from the second, make
    // 4.
    ASSERT_EQ(paths.size(), 4u);
    // row, side, position, field, index per record, and the text record on the value's row
    std::vector<std::string> seen;
    int32_t textId = 0;
    for (const auto& p : paths) {
        seen.push_back(std::to_string(bytes::load_i32(p.data(), 8)) + "/" + std::to_string(p[12]) + "/" +
                       std::to_string(bytes::load_i32(p.data(), 13)) + "/" + std::to_string(bytes::load_i32(p.data(), 17)) +
                       "/" + std::to_string(bytes::load_i32(p.data(), 57)));
        // Zero means no text record, so the id kept is the one on the row with the initial value.
        if (bytes::load_i32(p.data(), 61) != 0) textId = bytes::load_i32(p.data(), 61);
    }
    // Sorting removes any dependence on lookup order. Comparing as text works while each number
    // has a single digit.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"0/0/0/3/-1", "0/0/1/4/2", "0/1/0/5/-1", "1/1/0/6/-1"}));
    std::string text;
    ASSERT_EQ(ReadTextRecord(textId, text), 0);
    EXPECT_EQ(text, "42");

    // The id is left unset: the load has to find the mapping by source, target and mode.
    DataMappingImage again;
    again.sourceObject = 21;
    again.targetObject = 22;
    again.mode = 1;
    std::vector<MappingGridRow> loaded;
    ASSERT_EQ(LoadDataMapping(again, loaded), 0);
    EXPECT_EQ(again.id, mapping.id);
    ASSERT_EQ(loaded.size(), 2u);
    ASSERT_EQ(loaded[0].source.size(), 2u);
    EXPECT_EQ(loaded[0].source[1].field, 4);
    EXPECT_EQ(loaded[0].source[1].index, 2);
    EXPECT_EQ(loaded[1].initialValue, "42");
    EXPECT_EQ(loaded[1].textId, textId);

    // The other mode is another mapping: none stored yet.
    DataMappingImage loop = again;
    // The copy still carries the id of the mapping just loaded, so the 0 expected below proves
    // that a load finding nothing resets it.
    loop.mode = 0;
    std::vector<MappingGridRow> none;
    ASSERT_EQ(LoadDataMapping(loop, none), 0);
    EXPECT_EQ(loop.id, 0);
    EXPECT_EQ(loop.noRows, 1);
    EXPECT_TRUE(none.empty());

    // Storing one row replaces all former path records; the dropped value's text goes.
    loaded.erase(loaded.begin() + 1);
    // Three records remain, two source elements and one target. The mapping count stays at 1
    // because the loaded image is stored over its own record, and the read result 1 shows that the
    // text record is gone.
    ASSERT_EQ(StoreDataMapping(again, loaded), 0);
    paths = PathRecordsOf(mapping.id);
    EXPECT_EQ(paths.size(), 3u);
    EXPECT_EQ(MappingsFrom(21).size(), 1u);
    EXPECT_EQ(ReadTextRecord(textId, text), 1);
}

TEST_F(DataMappingStoreTest, APickedPathLosesItsContainerRootAndShowsItsNamesJoined) {
    // Data fields 9101 (kind 0), 9102 (kind 2), 9103 (kind 1) and a member 9104, in the table
    // held loaded for the test.
    RepoTableLock hold(58, 0);
    for (auto [key, kind] : {std::pair{9101, 0}, {9102, 2}, {9103, 1}, {9104, 0}}) {
        std::vector<uint8_t> field(348, 0);
        bytes::store_i32(field.data(), 0, key);
        std::memset(field.data() + 4, ' ', 35);
        field[121] = static_cast<uint8_t>(kind);
        ASSERT_EQ(WriteRepoRecordLocked(1, 58, field.data()), 0);
    }
    struct Case {
        const char* what;
        std::vector<int32_t> path;
        std::vector<int32_t> left;
    };
    // Kinds 0 and 2 are dropped as roots, kind 1 is kept. The last case uses 9101, which is
    // removed in the first, to show that a path is never stripped down to nothing.
    const Case cases[] = {
        {"a user structure root", {9101, 9104}, {9104}},
        {"the default structure root", {9102, 9104}, {9104}},
        {"a predefined member root stays", {9103, 9104}, {9103, 9104}},
        {"a single element stays", {9101}, {9101}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<MappingPathElement> path;
        for (int32_t f : c.path) path.push_back(PathField(f));
        StripPathRoot(path);
        std::vector<int32_t> left;
        for (const auto& e : path) left.push_back(e.field);
        EXPECT_EQ(left, c.left);
    }
    // The index appears once because it is already part of the name; the join adds only the dots.
    EXPECT_EQ(JoinPathNames({{1, -1, "Order"}, {2, 2, "Lines[2]"}, {3, -1, "Amount"}}), "Order.Lines[2].Amount");
    EXPECT_EQ(JoinPathNames({}), "");
}
