// The owner of a chosen field's path blocks: it frees what it holds, locked or not, when it goes or
// takes another path; packing hands the blocks to a receiver, which takes them with the count.
#include "shared/choicepath/choice_path_blocks.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Checks who owns two global memory blocks as they are moved, replaced, packed and received. Each
// test takes GlobalLiveCount first and compares against it at the end, so a leaked block or a
// double release shows up as a changed count. TwoLevels supplies the sample path, with 20 stored
// at byte 12 of the records so that a later read can prove the contents travelled too.
ChoicePathBlocks TwoLevels() {
    ChoicePathBlocks path(GlobalAlloc(GHND, 24), GlobalAlloc(GHND, 90), 2);
    bytes::store_i32(static_cast<uint8_t*>(GlobalLock(path.records())), 12, 20);
    GlobalUnlock(path.records());
    return path;
}

bool Live(HGLOBAL block) { return (GlobalFlags(block) & GMEM_INVALID_HANDLE) == 0; }

TEST(ChoicePathBlocks, AnOwnerFreesItsBlocksLockedOrNot_AndAnotherPathFreesTheOneBefore) {
    const size_t live = GlobalLiveCount();
    HGLOBAL records = 0, names = 0;
    {
        ChoicePathBlocks path = TwoLevels();
        records = path.records();
        names = path.names();
        // The locks are left unbalanced, one on the records and two on the names, so freeing has
        // to cope with a lock count above one.
        GlobalLock(records);
        GlobalLock(names);
        GlobalLock(names);
        ChoicePathBlocks moved = std::move(path);
        EXPECT_TRUE(path.empty());
        EXPECT_EQ(path.count(), 0);
        EXPECT_EQ(moved.records(), records);
        EXPECT_EQ(moved.count(), 2);
        // Assigning over a held path must free the first pair: two blocks remain above the
        // starting count, not four.
        moved = TwoLevels();
        EXPECT_FALSE(Live(records));
        EXPECT_FALSE(Live(names));
        EXPECT_EQ(GlobalLiveCount(), live + 2);
    }
    EXPECT_EQ(GlobalLiveCount(), live);
}

TEST(ChoicePathBlocks, APackedPathIsTheReceiversWithItsCount_AndThePackedBlockGoes) {
    const size_t live = GlobalLiveCount();
    ChoicePathBlocks sent = TwoLevels();
    const HGLOBAL records = sent.records(), names = sent.names();
    const HGLOBAL pair = sent.Pack();
    ASSERT_NE(pair, 0u);
    EXPECT_TRUE(sent.empty());
    // The packed block carries only the handles, records at 0 and names at 4, so the count has to
    // be passed to Received separately.
    const auto* p = static_cast<const uint8_t*>(GlobalLock(pair));
    EXPECT_EQ(bytes::load_u32(p, 0), records);
    EXPECT_EQ(bytes::load_u32(p, 4), names);
    GlobalUnlock(pair);
    {
        const ChoicePathBlocks received = ChoicePathBlocks::Received(pair, 2);
        EXPECT_FALSE(Live(pair));
        EXPECT_EQ(received.records(), records);
        EXPECT_EQ(received.names(), names);
        EXPECT_EQ(received.count(), 2);
        // This lock is never released, so the receiver also ends its life holding a locked block.
        EXPECT_EQ(bytes::load_i32(static_cast<const uint8_t*>(GlobalLock(records)), 12), 20);
    }
    EXPECT_EQ(GlobalLiveCount(), live);
    EXPECT_TRUE(ChoicePathBlocks::Received(0, 3).empty());
}

TEST(ChoicePathBlocks, WithoutMemoryForThePackedBlock_TheBlocksStayWithTheSender) {
    const size_t live = GlobalLiveCount();
    {
        ChoicePathBlocks sent = TwoLevels();
        // Set only after TwoLevels has made its own allocations, so the one failure falls on Pack.
        FailNextGlobalAllocationsForTests(1);
        EXPECT_EQ(sent.Pack(), 0u);
        FailNextGlobalAllocationsForTests(0);
        EXPECT_FALSE(sent.empty());
        EXPECT_EQ(sent.count(), 2);
        EXPECT_EQ(GlobalLiveCount(), live + 2);
    }
    EXPECT_EQ(GlobalLiveCount(), live);
}

}  // namespace
