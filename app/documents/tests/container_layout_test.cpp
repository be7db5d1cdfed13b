// Container layouts byte for byte: the process file (header, one spare zeroed entry, records
// without gaps for kind 'p', as they lie for kind 'd'), a new organisation file's directory and
// room, old untagged files, and the view file.
#include "app/documents/container_files.h"
#include "app/documents/organisation_files.h"
#include "app/documents/process_files.h"
#include "app/documents/process_slots.h"
#include "app/documents/tests/file_bytes.h"
#include "app/store/record_store.h"
#include "app/store/repo_state.h"
#include "app/testing/organisation_fixture.h"
#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

// The organisation and process files are tested without any window: this line covers every test of
// the program.
[[maybe_unused]] const bool kNoWindows = PlatformTest::ForbidWindows();

namespace {

// Each record holds its key at byte 0 and ten times the key at byte 4, the rest zero, so a record
// found in the wrong place shows by both values: key 3 gives 3 and 30. The size must be at least 8
// for the two stores to fit.
std::vector<uint8_t> Records(std::initializer_list<int32_t> keys, int32_t size = 8) {
    std::vector<uint8_t> out;
    for (int32_t k : keys) {
        std::vector<uint8_t> r(static_cast<size_t>(size), 0);
        bytes::store_i32(r.data(), 0, k);
        bytes::store_i32(r.data(), 4, k * 10);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

// The image only points into `records`, so the vector must outlive the call that builds the
// container. `live` is given apart from the free flags and is not checked against them here.
ProcessTableImage Image(int32_t table, char kind, const std::vector<uint8_t>& records, std::vector<bool> isFree,
                        int32_t live) {
    ProcessTableImage t;
    t.table = table;
    t.kind = kind;
    t.recordSize = 8;
    t.records = records.data();
    // Whole 8-byte records, free ones included: 24 bytes are three slots.
    t.slotCount = static_cast<int32_t>(records.size() / 8);
    t.liveCount = live;
    t.isFree = std::move(isFree);
    return t;
}

std::string Str(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
// The expected bytes of the picked slots, joined in the order given; slot 2 is taken from byte 16.
// It does not check the slot against the size of the vector.
std::string Slots(const std::vector<uint8_t>& records, std::initializer_list<int> slots) {
    std::string out;
    for (int s : slots) out += std::string(reinterpret_cast<const char*>(records.data()) + s * 8, 8);
    return out;
}

TEST(ProcessContainerLayout, ThreeTablesOf2_0_5Records_HeaderFourSlotsThenTheSevenRecords) {
    std::vector<uint8_t> a = Records({1, 2}), b, c = Records({3, 4, 5, 6, 7});
    std::string file = Str(BuildProcessContainer(
        {Image(13, 'p', a, {false, false}, 2), Image(15, 'p', b, {}, 0), Image(16, 'p', c, std::vector<bool>(5), 5)}, 47));

    ASSERT_EQ(file.size(), 36u + 3 * 20 + 7 * 8);
    // The explicit length of 4 matters: without it the string would end before the NUL, and the
    // tag's fourth byte would go unchecked.
    EXPECT_EQ(file.substr(0, 4), std::string("V32\0", 4));
    EXPECT_EQ(bytes::load_i32(file.data(), 4), 47);
    EXPECT_EQ(bytes::load_i32(file.data(), 8), 3);
    EXPECT_EQ(file[12], 1);
    // Bytes 13 to 35, the rest of the 36-byte header, are zero.
    EXPECT_EQ(file.substr(13, 23), std::string(23, '\0'));
    std::vector<ContainerDirEntry> d = EntriesAt(file, 36, 3);
    EXPECT_EQ(d[0].table, 13);
    EXPECT_EQ(d[0].offset, 96);
    EXPECT_EQ(d[0].count, 2);
    EXPECT_EQ(d[0].capacity, 2);
    EXPECT_EQ(d[1].count, 0);
    EXPECT_EQ(d[1].offset, d[2].offset);  // an empty table takes no room
    EXPECT_EQ(d[2].offset, 96 + 16);
    EXPECT_EQ(d[2].capacity, 5);
    EXPECT_EQ(file.substr(96), Str(a) + Str(c));
}

TEST(ProcessContainerLayout, NoRecordsAtAll_KeepsTheSpareZeroedEntry) {
    std::vector<uint8_t> none;
    std::string file = Str(BuildProcessContainer({Image(13, 'p', none, {}, 0), Image(15, 'p', none, {}, 0)}, 47));
    EXPECT_EQ(file.size(), 36u + 3 * 20);
    // The entries of the two tables end at 36 + 2 * 20 = 76, so what follows up to the end of the
    // file is the third, zeroed entry.
    EXPECT_EQ(file.substr(76), std::string(20, '\0'));
}

TEST(ProcessContainerLayout, FreeSlotBetweenLiveOnes_PWritesWithoutTheGap_DKeepsIt) {
    std::vector<uint8_t> recs = Records({1, 99, 3});
    std::string file = Str(BuildProcessContainer(
        {Image(13, 'p', recs, {false, true, false}, 2), Image(14, 'd', recs, {false, true, false}, 3)}, 47));
    std::vector<ContainerDirEntry> d = EntriesAt(file, 36, 2);
    EXPECT_EQ(d[0].count, 2);
    // 16 bytes are two records: slot 2 follows slot 0 directly, and the record with key 99 is
    // gone.
    EXPECT_EQ(file.substr(static_cast<size_t>(d[0].offset), 16), Slots(recs, {0, 2}));
    EXPECT_EQ(d[1].count, 3);
    // 24 bytes are three slots, the free one still in the middle, so the position of each record
    // in its table is kept.
    EXPECT_EQ(file.substr(static_cast<size_t>(d[1].offset), 24), Slots(recs, {0, 1, 2}));
}

TEST(ProcessContainerLayout, DiagramTableWithALiveRecordBehindAFreeSlot_KeepsThatRecord) {
    // Two live records, the second behind a free slot: the first two slots alone would lose it.
    std::vector<uint8_t> recs = Records({1, 99, 3, 98});
    std::string file = Str(BuildProcessContainer({Image(14, 'd', recs, {false, true, false, true}, 2)}, 47));
    ContainerDirEntry d = EntriesAt(file, 36, 1)[0];
    // The count reaches up to the last live slot, number 2, and not just to the live count of 2.
    // The free slot 3 behind it is not written.
    EXPECT_EQ(d.count, 3);
    // Reading to the end of the file also proves that nothing follows slot 2.
    EXPECT_EQ(file.substr(static_cast<size_t>(d.offset)), Slots(recs, {0, 1, 2}));
}

// Each triple is table number, record size and capacity, and a table's room is size times
// capacity. Here the directory ends at 116, the rooms start at 116, 146, 562 and 562, and the file
// ends at 562 + 436 = 998.
TEST(OrgContainerLayout, RoomOfEveryTableFollowsTheDirectory_EmptyRoomsShareOffsets) {
    std::vector<ContainerDirEntry> d;
    std::string file = Str(BuildOrgFile({{0, 10, 3}, {1, 416, 1}, {2, 85, 0}, {3, 218, 2}}, 47, d));
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(bytes::load_i32(file.data(), 8), 4);
    EXPECT_EQ(d[0].offset, 36 + 4 * 20);
    EXPECT_EQ(d[1].offset, d[0].offset + 30);
    EXPECT_EQ(d[2].offset, d[1].offset + 416);
    EXPECT_EQ(d[3].offset, d[2].offset);
    EXPECT_EQ(file.size(), static_cast<size_t>(d[3].offset + 2 * 218));
    // Read back from the file's bytes, whereas the checks above use the entries handed out through
    // `d`.
    EXPECT_EQ(EntriesAt(file, 36, 4)[3].capacity, 2);
    // The room is only reserved: capacity is set, but no record counts as present yet.
    for (const ContainerDirEntry& e : d) EXPECT_EQ(e.count, 0);
}

class ContainerFilesTest : public OrganisationFixture {};

TEST_F(ContainerFilesTest, NewOrganisationFile_HasEveryOrgTableInOrderWithTheDefaults) {
    createOrganisation();
    std::string file = FileBytes(orgFile("TEST.ORG"));
    const int32_t tables = RepoServer().orgTableCount;
    ASSERT_EQ(bytes::load_i32(file.data(), 8), tables);
    std::vector<ContainerDirEntry> d = EntriesAt(file, 36, static_cast<size_t>(tables));
    // The expected offset runs along with the directory: it starts right behind the last entry and
    // grows by capacity times record size, so a gap or an overlap between two rooms fails at the
    // table concerned.
    int64_t offset = 36 + 20 * tables;
    for (size_t i = 0; i < d.size(); ++i) {
        SCOPED_TRACE(d[i].table);
        if (i > 0) {
            EXPECT_GT(d[i].table, d[i - 1].table);
        }
        EXPECT_EQ(FindRepoTable(d[i].table)->kind, 'c');
        EXPECT_EQ(d[i].offset, offset);
        offset += static_cast<int64_t>(d[i].capacity) * d[i].recordSize;
    }
    // The file ends with the last room, even where that room is not filled.
    EXPECT_EQ(static_cast<int64_t>(file.size()), offset);
    EXPECT_EQ(d[1].table, 1);
    EXPECT_EQ(d[1].count, 1);
    EXPECT_EQ(d[1].capacity, 1);
    // The default currency and calendars came from the system data file; the 24-hour one was added.
    auto count = [&](int32_t table) {
        for (const ContainerDirEntry& e : d)
            if (e.table == table) return e.count;
        // A table missing from the directory gives -1, so the minimum checks below fail for it as
        // well.
        return -1;
    };
    EXPECT_GE(count(5), 1);
    EXPECT_GE(count(8), 2);
}

TEST_F(ContainerFilesTest, OldUntaggedProcessFile_IsReadWithItsDirectoryAtZero) {
    createOrganisation();
    const int32_t id = newProcess("Old");
    ASSERT_NE(id, 0);
    ASSERT_EQ(addElement(1, "First", 1), 0);
    // Taken while the process is still open, since the bytes are built from its loaded tables.
    std::vector<uint8_t> tagged = ProcessContainerBytes();
    // The same tables without the 36-byte header: every offset 36 lower.
    std::string old(tagged.begin() + 36, tagged.end());
    const size_t tables = ProcessTableNumbers().size();
    // The offset is the field at byte 16 of each 20-byte entry and counts from the start of the
    // file. The loop stops at the number of tables, so the spare entry stays zero and does not
    // become -36.
    for (size_t i = 0; i < tables; ++i) {
        int32_t offset = bytes::load_i32(old.data(), i * 20 + 16);
        bytes::store_i32(old.data(), i * 20 + 16, offset - 36);
    }
    // If the remaining bytes began with the tag by chance, the file would not stand for an
    // untagged one.
    ASSERT_NE(old.substr(0, 3), "V32");
    WriteBytes(orgFile("OLD.BPD"), old);
    ASSERT_EQ(CheckContainerTag(orgFile("OLD.BPD")), 0);

    // The records to compare with must be taken before the process is closed; afterwards they come
    // from the old file alone.
    const std::vector<std::string> elements = LiveRecords(15);
    ASSERT_EQ(CloseProcess(id), 0);
    ASSERT_EQ(ReadProcessFileDirectory(orgFile("OLD.BPD")), 0);
    EXPECT_EQ(LiveRecords(15), elements);
    std::vector<uint8_t> header(kProcessHeaderSize);
    ASSERT_TRUE(ReadProcessFileHeader(orgFile("OLD.BPD"), header.data()));
    EXPECT_EQ(bytes::load_i32(header.data(), 0), id);
}

// Both failures run in one test without clearing the boxes, so the final list also proves the
// order and that each failure showed just one message.
TEST_F(ContainerFilesTest, ViewFile_MissingOrInvalid_ShowsItsMessage) {
    EXPECT_EQ(OpenViewFile(data_.file("viewfils.dat")), 30);
    WriteBytes(data_.file("viewfils.dat"), std::string(10, 'x'));
    EXPECT_EQ(OpenViewFile(data_.file("viewfils.dat")), 14);
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Can't Open Views File", "Invalid Views File"}));
    EXPECT_FALSE(RepoServer().view.attached());
}

TEST_F(ContainerFilesTest, ViewFile_OneEntryPerViewTable_IsRead) {
    std::vector<OrgTableRoom> rooms;
    // The index in the repository's table list is the table number, so the rooms come out in
    // ascending order.
    for (size_t n = 0; n < RepoServer().tables.size(); ++n)
        if (RepoServer().tables[n].kind == 'v')
            rooms.push_back({static_cast<int32_t>(n), RepoServer().tables[n].recordSize, 2});
    std::vector<ContainerDirEntry> d;
    std::vector<uint8_t> tagged = BuildOrgFile(rooms, 47, d);
    // The view file has no header: the directory at 0.
    std::string file(tagged.begin() + 36, tagged.end());
    // `d` still holds the offsets of the file with its header, so each is lowered by the 36 bytes
    // cut off.
    for (size_t i = 0; i < rooms.size(); ++i) bytes::store_i32(file.data(), i * 20 + 16, d[i].offset - 36);
    WriteBytes(data_.file("viewfils.dat"), file);
    ASSERT_EQ(OpenViewFile(data_.file("viewfils.dat")), 0);
    EXPECT_TRUE(presenter_->boxes().empty());
    // Loading a table shows that the directory is usable afterwards, and not merely that the open
    // returned 0.
    EXPECT_EQ(call(repo_op::LoadTable, rooms[0].table).status, 0);
}

}  // namespace
