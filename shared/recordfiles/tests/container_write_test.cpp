// A table written back into its container: the header of a tagged file (bytes 8-11) then counts the
// entries its directory holds, whatever it held before; in an untagged file the same bytes are the
// first entry's record count and keep it. A directory read checks that its entries lie in the file
// before it makes room for them.
#include "shared/recordfiles/container_io.h"

#include "platform/testing/largest_allocation.h"
#include "platform/testing/platform_test.h"
#include "platform/testing/temp_folder.h"
#include "platform/win32/bytes.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class ContainerWriteTest : public PlatformTest {
protected:
    TempFolder folder_;
};

// Three tables of 8-byte records: 3 with room for 2, 4 with room for 1, 5 with room for 2.
std::vector<ContainerTableRoom> ThreeTables() {
    return {{3, 8, 1, 2, nullptr, 0}, {4, 8, 1, 1, nullptr, 0}, {5, 8, 2, 2, nullptr, 0}};
}

TEST_F(ContainerWriteTest, TableWrittenBack_HeaderCountsTheDirectorysEntries) {
    struct Case {
        const char* name;
        int32_t headerCount;  // bytes 8-11 before the write
        int32_t live;         // records written; more than 2 grows the room
    };
    const Case cases[] = {
        {"a count of 7,536,709, room enough", 7536709, 2},
        {"a count of 7,536,709, the room grows", 7536709, 3},
        {"a count one short", 2, 1},
        {"a count of 0", 0, 1},
        {"a negative count", -1, 2},
        {"the true count", 3, 2},
    };
    const std::vector<uint8_t> records(8 * 3, 0x5A);
    const std::vector<int32_t> slots = {0, 1, 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContainerPlace place;
        std::vector<uint8_t> file = BuildContainerFile(ThreeTables(), 47, &place.directory);
        ASSERT_FALSE(file.empty());
        bytes::store_i32(file.data(), 8, c.headerCount);
        folder_.write("ORG.ORG", std::string(file.begin(), file.end()));
        place.path = folder_.file("ORG.ORG");
        place.directoryOffset = 36;

        const std::vector<int32_t> live(slots.begin(), slots.begin() + c.live);
        TableWriteBack write;
        write.entryIndex = 0;
        write.recordSize = 8;
        write.records = records.data();
        write.liveSlots = &live;
        WriteBackOutcome outcome;
        ASSERT_EQ(WriteTableIntoContainer(place, write, outcome), 0);

        const std::string after = folder_.read("ORG.ORG");
        EXPECT_EQ(bytes::load_i32(after.data(), 8), 3);
        EXPECT_EQ(after.substr(0, 8), std::string(reinterpret_cast<const char*>(file.data()), 8)) << "tag and version";
        EXPECT_EQ(bytes::load_i32(after.data(), 36 + 8), c.live) << "the table's count";
        EXPECT_EQ(outcome.grew, c.live > 2);
    }
}

// A system data file has no header: bytes 8-11 are its first entry's record count.
TEST_F(ContainerWriteTest, UntaggedFile_BytesEightToElevenStayTheFirstEntrysCount) {
    std::vector<uint8_t> tagged = BuildContainerFile(ThreeTables(), 47);
    ASSERT_FALSE(tagged.empty());
    // The same directory and rooms without the header, each offset 36 lower.
    std::vector<uint8_t> file(tagged.begin() + 36, tagged.end());
    ContainerPlace place;
    for (int i = 0; i < 3; ++i) {
        ContainerDirEntry e = LoadDirEntry(file.data() + 20 * i);
        e.offset -= 36;
        StoreDirEntry(file.data() + 20 * i, e);
        place.directory.push_back(e);
    }
    folder_.write("sysfiles.dat", std::string(file.begin(), file.end()));
    place.path = folder_.file("sysfiles.dat");
    place.directoryOffset = 0;

    const std::vector<uint8_t> records(8 * 2, 0x33);
    const std::vector<int32_t> live = {0, 1};
    TableWriteBack write;
    write.entryIndex = 2;
    write.recordSize = 8;
    write.records = records.data();
    write.liveSlots = &live;
    WriteBackOutcome outcome;
    ASSERT_EQ(WriteTableIntoContainer(place, write, outcome), 0);
    const std::string after = folder_.read("sysfiles.dat");
    EXPECT_EQ(bytes::load_i32(after.data(), 8), 1) << "table 3's count";
    EXPECT_EQ(bytes::load_i32(after.data(), 40 + 8), 2) << "table 5's count";
}

// A count of entries that the file cannot hold is refused before room is made for them: a file of
// a few bytes reserved 20 bytes an entry, up to 2 GB, before the read failed.
TEST_F(ContainerWriteTest, DirectoryCountBeyondTheFile_RefusedWithoutRoomForIt) {
    std::vector<uint8_t> file = BuildContainerFile(ThreeTables(), 47);
    ASSERT_FALSE(file.empty());
    folder_.write("ORG.ORG", std::string(file.begin(), file.end()));
    // One entry more than the bytes from 36 to the end hold is the first count refused.
    const int32_t past = static_cast<int32_t>((file.size() - 36) / 20) + 1;
    const struct {
        int32_t entries;
        int expected;
    } cases[] = {{3, 0}, {past - 1, 0}, {past, 14}, {16777285, 14}, {0x7FFFFFFF / 20, 14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        ContainerReader reader;
        ASSERT_TRUE(reader.open(folder_.file("ORG.ORG")));
        std::vector<ContainerDirEntry> directory;
        LargestAllocation watch;
        if (!watch.active()) GTEST_SKIP() << "allocations are watched only in sanitized builds";
        EXPECT_EQ(ReadContainerDirectory(reader, 36, c.entries, directory), c.expected);
        EXPECT_LT(watch.bytes(), 1u << 20);
        if (c.expected == 0) { EXPECT_EQ(directory.size(), static_cast<size_t>(c.entries)); }
    }
}

// A table whose room is empty may name an offset inside the header; growing it there inserted the
// new room before the header, and its records then overwrote the tag and the directory.
TEST_F(ContainerWriteTest, EmptyRoomInsideTheHeader_NotGrownThere) {
    ContainerPlace place;
    std::vector<uint8_t> file = BuildContainerFile({{3, 8, 1, 2, nullptr, 0}, {4, 8, 0, 0, nullptr, 0}}, 47, &place.directory);
    ASSERT_FALSE(file.empty());
    place.directory[1].offset = 0;
    StoreDirEntry(file.data() + 36 + 20, place.directory[1]);
    const std::string before(file.begin(), file.end());
    folder_.write("ORG.ORG", before);
    place.path = folder_.file("ORG.ORG");
    place.directoryOffset = 36;

    const std::vector<uint8_t> records(8, 0x5A);
    const std::vector<int32_t> live = {0};
    TableWriteBack write;
    write.entryIndex = 1;
    write.recordSize = 8;
    write.records = records.data();
    write.liveSlots = &live;
    WriteBackOutcome outcome;
    EXPECT_EQ(WriteTableIntoContainer(place, write, outcome), 13);
    EXPECT_EQ(folder_.read("ORG.ORG"), before);
    EXPECT_EQ(place.directory[1].offset, 0);
}

// Write-backs into a held container reach the file once, when the hold ends, and give the bytes that
// the same write-backs give one by one; reads while held see them, and a refused write-back changes
// nothing.
TEST_F(ContainerWriteTest, HeldContainer_WritesReachTheFileOnceAndAsOneByOne) {
    const std::vector<uint8_t> records(8 * 3, 0x5A);
    const std::vector<int32_t> three = {0, 1, 2}, one = {1};
    auto writeBack = [&](ContainerPlace& place, int32_t entry, const std::vector<int32_t>& live) {
        TableWriteBack write;
        write.entryIndex = entry;
        write.recordSize = 8;
        write.records = records.data();
        write.liveSlots = &live;
        WriteBackOutcome outcome;
        return WriteTableIntoContainer(place, write, outcome);
    };
    auto placeFor = [&](const char* name, const std::vector<uint8_t>& file) {
        ContainerPlace place;
        EXPECT_EQ(BuildContainerFile(ThreeTables(), 47, &place.directory), file);
        folder_.write(name, std::string(file.begin(), file.end()));
        place.path = folder_.file(name);
        place.directoryOffset = 36;
        return place;
    };
    const std::vector<uint8_t> file = BuildContainerFile(ThreeTables(), 47);
    ASSERT_FALSE(file.empty());

    ContainerPlace direct = placeFor("DIRECT.ORG", file);
    ASSERT_EQ(writeBack(direct, 0, three), 0);  // grows table 3's room
    ASSERT_EQ(writeBack(direct, 2, one), 0);

    ContainerPlace held = placeFor("HELD.ORG", file);
    ASSERT_EQ(HoldContainerFile(held), 0);
    ASSERT_EQ(writeBack(held, 0, three), 0);
    held.directory[2].offset = 1 << 20;  // a room past the end: refused
    EXPECT_EQ(writeBack(held, 2, one), 13);
    held.directory[2].offset = direct.directory[2].offset;
    ASSERT_EQ(writeBack(held, 2, one), 0);
    EXPECT_EQ(folder_.read("HELD.ORG"), std::string(file.begin(), file.end())) << "nothing written while held";
    ContainerReader reader;
    ASSERT_TRUE(OpenContainerOf(held, reader));
    std::vector<uint8_t> seen(static_cast<size_t>(reader.size()));
    ASSERT_TRUE(reader.read(0, seen.data(), reader.size()));

    ASSERT_EQ(WriteHeldContainerFile(held), 0);
    EXPECT_FALSE(held.held);
    const std::string expected = folder_.read("DIRECT.ORG");
    EXPECT_EQ(folder_.read("HELD.ORG"), expected);
    EXPECT_EQ(std::string(seen.begin(), seen.end()), expected);
    EXPECT_EQ(held.directory.size(), direct.directory.size());
    for (size_t i = 0; i < held.directory.size(); ++i) EXPECT_EQ(held.directory[i].offset, direct.directory[i].offset);
}

// Bytes held for a file not yet written reach it when the hold ends, with or without a write-back;
// until then there is no file.
TEST_F(ContainerWriteTest, UnwrittenContainer_WrittenWhenTheHoldEnds) {
    const std::vector<uint8_t> file = BuildContainerFile(ThreeTables(), 47);
    ASSERT_FALSE(file.empty());
    const std::vector<uint8_t> records(8, 0x5A);
    const std::vector<int32_t> one = {0};
    for (const bool writtenBack : {false, true}) {
        SCOPED_TRACE(writtenBack ? "a write-back" : "no write-back");
        ContainerPlace place;
        ASSERT_FALSE(BuildContainerFile(ThreeTables(), 47, &place.directory).empty());
        place.path = folder_.file(writtenBack ? "CHANGED.ORG" : "AS-BUILT.ORG");
        place.directoryOffset = 36;
        HoldUnwrittenContainer(place, file);
        std::vector<uint8_t> expected = file;
        if (writtenBack) {
            TableWriteBack write;
            write.entryIndex = 1;
            write.recordSize = 8;
            write.records = records.data();
            write.liveSlots = &one;
            WriteBackOutcome outcome;
            ASSERT_EQ(WriteTableIntoContainer(place, write, outcome), 0);
            std::copy(records.begin(), records.end(), expected.begin() + place.directory[1].offset);
        }
        EXPECT_FALSE(std::filesystem::exists(place.path));
        ASSERT_EQ(WriteHeldContainerFile(place), 0);
        EXPECT_EQ(folder_.read(writtenBack ? "CHANGED.ORG" : "AS-BUILT.ORG"), std::string(expected.begin(), expected.end()));
    }
}

}  // namespace
