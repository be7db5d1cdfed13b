// The path records of a data mapping's lines: texts, names with indexes, pairs, validity, line
// order. Offsets are literals.
#include "app/objectpages/mapping_paths.h"

#include "app/documents/process_slots.h"
#include "app/store/repository.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "shared/notesxml/notes_xml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks BuildMappingPaths and SortMappingRows against raw records. The fixture stores four fields
// and two memberships, addRows then stores path rows under a mapping key, and build runs the call,
// copies each 72-byte line record into a pair of SideView values and frees the block. The
// memberships have to be stored before a build, since a side's validity is judged on them. The
// sort test needs no store and works on bare 79-byte rows.
struct PathRow {
    int32_t line;
    uint8_t side;
    int32_t position, field, index;
};

// A side copied out of its memory blocks, so it can still be compared once they are freed. valid
// starts at -1, which equals neither a valid nor an invalid side.
struct SideView {
    std::string text;
    int32_t length = 0;
    std::vector<std::string> names;
    std::vector<int32_t> pairs;
    int32_t valid = -1;
    bool operator==(const SideView&) const = default;
};

// Reads the 36 bytes of one side; a zero handle leaves its member empty instead of being locked.
// The part count at 12 sizes both the pairs and the names.
SideView ReadSide(const uint8_t* side) {
    SideView v;
    v.length = bytes::load_i32(side, 0);
    const int32_t count = bytes::load_i32(side, 12);
    v.valid = bytes::load_i32(side, 32);
    if (HGLOBAL text = bytes::load_u32(side, 4)) v.text = BlockText(text);
    if (HGLOBAL pairs = bytes::load_u32(side, 16)) {
        const auto* p = static_cast<const uint8_t*>(GlobalLock(pairs));
        // Each part has a field key and an index of four bytes each, so three parts give six
        // values, the last at byte 20.
        for (int32_t i = 0; i < count * 2; ++i) v.pairs.push_back(bytes::load_i32(p, static_cast<size_t>(i) * 4));
        GlobalUnlock(pairs);
    }
    if (HGLOBAL names = bytes::load_u32(side, 24)) {
        const auto* p = static_cast<const char*>(GlobalLock(names));
        // A name fills a fixed slot of 245 bytes and ends at its zero byte; three parts need
        // exactly 735 bytes.
        EXPECT_EQ(GlobalSize(names), static_cast<SIZE_T>(count) * 245);
        for (int32_t i = 0; i < count; ++i) v.names.emplace_back(p + i * 245);
        GlobalUnlock(names);
    }
    return v;
}

class MappingPathsTest : public OrganisationFixture {
protected:
    void SetUp() override {
        OrganisationFixture::SetUp();
        createOrganisation();
        const int32_t process = newProcess("Paths");
        ASSERT_NE(process, 0);
        ASSERT_EQ(SelectCurrentProcess(process), 0);
        // Structure S (100) with member M (101); M a structure with member F (102); G (103) no member.
        const std::pair<int32_t, const char*> fields[] = {{100, "S"}, {101, "M"}, {102, "F"}, {103, "G"}};
        for (const auto& [key, name] : fields) {
            std::vector<uint8_t> r(348, 0);
            bytes::store_i32(r.data(), 0, key);
            std::memset(r.data() + 4, ' ', 35);
            std::memcpy(r.data() + 4, name, std::strlen(name));
            ASSERT_EQ(addOrgRecord(58, r), 0);
        }
        // Own key, parent, child: {2, 101, 102} makes field 102 a member of 101.
        const int32_t members[][3] = {{1, 100, 101}, {2, 101, 102}};
        for (const auto& m : members) {
            std::vector<uint8_t> r(222, 0);
            bytes::store_i32(r.data(), 0, m[0]);
            bytes::store_i32(r.data(), 4, m[1]);
            bytes::store_i32(r.data(), 8, m[2]);
            ASSERT_EQ(addOrgRecord(59, r), 0);
        }
    }
    // Stores the rows in the order given, under keys that run on across calls, so a test can make
    // storage order differ from line and position order.
    void addRows(int32_t mapping, const std::vector<PathRow>& rows) {
        RepoTableLock hold(71, 0);
        ASSERT_FALSE(hold.failed());
        for (const PathRow& p : rows) {
            std::vector<uint8_t> r(79, 0);
            bytes::store_i32(r.data(), 0, ++nextKey_);
            bytes::store_i32(r.data(), 4, mapping);
            bytes::store_i32(r.data(), 8, p.line);
            r[12] = p.side;
            bytes::store_i32(r.data(), 13, p.position);
            bytes::store_i32(r.data(), 17, p.field);
            bytes::store_i32(r.data(), 57, p.index);
            ASSERT_EQ(WriteRepoRecord(repo_write::Add, 71, r.data()), 0);
        }
    }
    static std::vector<std::pair<SideView, SideView>> build(int32_t mapping) {
        // The -1 lets the check for 0 without a block prove that the call wrote the count.
        HGLOBAL block = 0;
        int32_t count = -1;
        BuildMappingPaths(mapping, &block, &count);
        std::vector<std::pair<SideView, SideView>> lines;
        if (block) {
            EXPECT_EQ(GlobalSize(block), static_cast<SIZE_T>(count) * 72);
            const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
            for (int32_t i = 0; i < count; ++i) lines.emplace_back(ReadSide(p + i * 72), ReadSide(p + i * 72 + 36));
            GlobalUnlock(block);
            // The line records hold handles of their own, so the block goes back through its own
            // function, with the count, after everything was copied.
            FreeMappingPaths(block, count);
        } else {
            EXPECT_EQ(count, 0);
        }
        return lines;
    }
    int32_t nextKey_ = 0;
};

TEST_F(MappingPathsTest, ALineOfAStructureMemberPath_InAnyStorageOrder) {
    const std::vector<PathRow> inOrder = {{1, 0, 1, 100, -1}, {1, 0, 2, 101, 2}, {1, 0, 3, 102, -1}};
    addRows(7, inOrder);
    // The same rows stored last to first: positions 3, 2, 1 must be put in order before the path
    // is joined.
    addRows(8, {inOrder[2], inOrder[1], inOrder[0]});
    const auto lines = build(7);
    ASSERT_EQ(lines.size(), 1u);
    const SideView& side = lines[0].first;
    EXPECT_EQ(side.text, "S.M.F");
    EXPECT_EQ(side.length, 5);
    // An index shows in the names but not in the joined text, and -1 means none: 101 with 2 gives
    // M[2], 100 with -1 stays S.
    EXPECT_EQ(side.names, (std::vector<std::string>{"S", "M[2]", "F"}));
    EXPECT_EQ(side.pairs, (std::vector<int32_t>{100, -1, 101, 2, 102, -1}));
    EXPECT_EQ(side.valid, 1);
    // The other side has no rows: empty and valid.
    EXPECT_EQ(lines[0].second, (SideView{"", 0, {}, {}, 1}));
    EXPECT_EQ(build(8), lines);
}

TEST_F(MappingPathsTest, AFieldThatIsNoMember_MakesItsSideInvalid) {
    // Nothing makes 103 a member of 101, so side 0 is invalid yet keeps its full text. Side 1 ends
    // at 101 and stays valid, as each side is judged alone.
    addRows(7, {{1, 0, 1, 100, -1}, {1, 0, 2, 101, -1}, {1, 0, 3, 103, -1}, {1, 1, 1, 100, -1}, {1, 1, 2, 101, -1}});
    const auto lines = build(7);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first.text, "S.M.G");
    EXPECT_EQ(lines[0].first.valid, 0);
    EXPECT_EQ(lines[0].second.text, "S.M");
    EXPECT_EQ(lines[0].second.valid, 1);
}

TEST_F(MappingPathsTest, InterleavedLines_GiveOneRecordPerLineInLineOrder) {
    addRows(9, {{2, 1, 1, 102, -1}, {1, 0, 1, 100, -1}, {2, 0, 1, 101, 0}, {1, 1, 1, 103, -1}, {1, 0, 2, 101, -1}});
    const auto lines = build(9);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].first.text, "S.M");
    EXPECT_EQ(lines[0].second.text, "G");
    EXPECT_EQ(lines[1].first.names, (std::vector<std::string>{"M[0]"}));
    EXPECT_EQ(lines[1].second.text, "F");
    EXPECT_TRUE(build(99).empty());  // a mapping without rows
}

TEST(MappingRowsSort, ByLineThenPositionKeepingEqualRowsInOrder) {
    // The tag sits in the key field and tells after the sort which row ended where.
    auto row = [](int32_t line, int32_t position, int32_t tag) {
        std::vector<uint8_t> r(79, 0);
        bytes::store_i32(r.data(), 0, tag);
        bytes::store_i32(r.data(), 8, line);
        bytes::store_i32(r.data(), 13, position);
        return r;
    };
    std::vector<std::vector<uint8_t>> rows = {row(2, 1, 1), row(1, 2, 2), row(1, 1, 3), row(1, 1, 4), row(0, 5, 5)};
    SortMappingRows(rows);
    std::vector<int32_t> tags;
    for (const auto& r : rows) tags.push_back(bytes::load_i32(r.data(), 0));
    EXPECT_EQ(tags, (std::vector<int32_t>{5, 3, 4, 2, 1}));
}

}  // namespace
