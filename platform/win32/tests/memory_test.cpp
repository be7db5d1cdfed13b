// Movable global memory: allocation flags, lock counts, reallocation, handle checks, tokens.
#include "platform/testing/platform_test.h"
#include "platform/win32/memory.h"

#include <cstdlib>
#include <cstring>

namespace {

class GlobalMemory : public PlatformTest {};

TEST_F(GlobalMemory, ZeroInitAllocationIsZeroed) {
    HGLOBAL h = GlobalAlloc(GHND, 300);
    ASSERT_NE(h, 0u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(p[i], 0) << i;
    EXPECT_EQ(GlobalSize(h), 300u);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), 0u);
}

TEST_F(GlobalMemory, LockCountsRiseAndFall) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
    void* a = GlobalLock(h);
    void* b = GlobalLock(h);
    EXPECT_EQ(a, b);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
    EXPECT_TRUE(GlobalUnlock(h));  // still locked once
    SetLastError(99);
    EXPECT_FALSE(GlobalUnlock(h));  // now unlocked
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_FALSE(GlobalUnlock(h));  // not locked at all
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    GlobalFree(h);
}

TEST_F(GlobalMemory, ReAllocKeepsContentAndZeroesGrowth) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(h), "abcd", 4);
    GlobalUnlock(h);
    ASSERT_EQ(GlobalReAlloc(h, 100000, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    auto* p = static_cast<char*>(GlobalLock(h));
    EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
    for (int i = 4; i < 100000; ++i) ASSERT_EQ(p[i], 0) << i;
    GlobalUnlock(h);
    ASSERT_EQ(GlobalReAlloc(h, 2, 0), h);
    EXPECT_EQ(GlobalSize(h), 2u);
    EXPECT_EQ(std::memcmp(GlobalLock(h), "ab", 2), 0);
    GlobalUnlock(h);
    GlobalFree(h);
}

TEST_F(GlobalMemory, ReAlloc_GrowingStepByStep_MovesTheBlockOnlyNowAndThen_AndZeroesEachStep) {
    HGLOBAL h = GlobalAlloc(GHND, 100);
    int moves = 0;
    void* at = GlobalLock(h);
    GlobalUnlock(h);
    for (int step = 1; step <= 2000; ++step) {
        ASSERT_EQ(GlobalReAlloc(h, static_cast<SIZE_T>(step + 1) * 100, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
        auto* p = static_cast<unsigned char*>(GlobalLock(h));
        ASSERT_EQ(GlobalSize(h), static_cast<SIZE_T>(step + 1) * 100);
        for (int i = step * 100; i < (step + 1) * 100; ++i) ASSERT_EQ(p[i], 0) << step;
        p[step * 100] = static_cast<unsigned char>(step);
        moves += p != at;
        at = p;
        GlobalUnlock(h);
    }
    EXPECT_LE(moves, 40);  // a quarter more room at each growth: about log(2000) / log(1.25) moves
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    for (int step = 1; step <= 2000; ++step) ASSERT_EQ(p[step * 100], static_cast<unsigned char>(step));
    GlobalUnlock(h);
    // Shrinking and growing again within the old room zeroes what comes back into use.
    ASSERT_EQ(GlobalReAlloc(h, 50, GMEM_MOVEABLE), h);
    ASSERT_EQ(GlobalReAlloc(h, 300, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    p = static_cast<unsigned char*>(GlobalLock(h));
    for (int i = 50; i < 300; ++i) ASSERT_EQ(p[i], 0) << i;
    GlobalUnlock(h);
    GlobalFree(h);
}

TEST_F(GlobalMemory, LockedBlockDoesNotMoveUnlessAllowed) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 8);
    void* p = GlobalLock(h);
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), 0u);
    EXPECT_EQ(GlobalSize(h), 8u);
    EXPECT_EQ(GlobalReAlloc(h, 4, 0), h);
    EXPECT_EQ(GlobalLock(h), p);
    GlobalUnlock(h);
    GlobalUnlock(h);
    GlobalFree(h);
}

TEST_F(GlobalMemory, FreedAndForeignHandlesAreRefused) {
    HGLOBAL h = GlobalAlloc(GHND, 8);
    ASSERT_EQ(GlobalFree(h), 0u);
    const HGLOBAL bad[] = {h, 0, 12345, 0xFFFFFFFFu, h + 1};
    for (HGLOBAL b : bad) {
        EXPECT_EQ(GlobalLock(b), nullptr) << b;
        EXPECT_FALSE(GlobalUnlock(b)) << b;
        EXPECT_EQ(GlobalSize(b), 0u) << b;
        EXPECT_EQ(GlobalFlags(b), GMEM_INVALID_HANDLE) << b;
        EXPECT_EQ(GlobalReAlloc(b, 16, GMEM_MOVEABLE), 0u) << b;
        EXPECT_EQ(GlobalFree(b), b) << b;
    }
    // A handle reissued for a new block does not revive the old one.
    HGLOBAL again = GlobalAlloc(GHND, 8);
    EXPECT_NE(again, h);
    EXPECT_EQ(GlobalLock(h), nullptr);
    GlobalFree(again);
}

TEST_F(GlobalMemory, HandleFromAddressAndLeakReport) {
    HGLOBAL h = GlobalAlloc(GHND, 64);
    void* p = GlobalLock(h);
    EXPECT_EQ(GlobalHandle(p), h);
    EXPECT_EQ(GlobalHandle(&p), 0u);
    EXPECT_EQ(GlobalLiveCount(), 1u);
    EXPECT_NE(GlobalLeakReport().find("64 bytes, 1 locks"), std::string::npos);
    GlobalUnlock(h);
    GlobalFree(h);
    EXPECT_EQ(GlobalLiveCount(), 0u);
    EXPECT_EQ(GlobalLeakReport(), "");
}

TEST_F(GlobalMemory, EmptyBlockCanBeLocked) {
    HGLOBAL h = GlobalAlloc(GHND, 0);
    ASSERT_NE(h, 0u);
    EXPECT_NE(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    GlobalUnlock(h);
    GlobalFree(h);
}

struct FillCounter {
    int calls = 0;
    SIZE_T lastBytes = 0;
};

void CountAndStamp(void* owner, void* data, SIZE_T bytes) {
    auto* counter = static_cast<FillCounter*>(owner);
    ++counter->calls;
    counter->lastBytes = bytes;
    static_cast<unsigned char*>(data)[0] = static_cast<unsigned char>(counter->calls);
}

TEST_F(GlobalMemory, FillOnLock_RunsBeforeEveryLock_FollowsReAlloc_AndCanBeRemoved) {
    FillCounter counter;
    HGLOBAL h = GlobalAlloc(GHND, 8);
    EXPECT_FALSE(GlobalSetFillOnLock(0x7777, CountAndStamp, &counter));
    ASSERT_TRUE(GlobalSetFillOnLock(h, CountAndStamp, &counter));
    EXPECT_EQ(counter.calls, 0);
    EXPECT_EQ(GlobalSize(h), 8u);  // no fill without a lock
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(static_cast<unsigned char*>(GlobalLock(h))[0], 2);  // every lock, not only the first
    GlobalUnlock(h);
    GlobalUnlock(h);
    ASSERT_EQ(GlobalReAlloc(h, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(static_cast<unsigned char*>(GlobalLock(h))[0], 3);
    EXPECT_EQ(counter.lastBytes, 4096u);
    GlobalUnlock(h);
    ASSERT_TRUE(GlobalSetFillOnLock(h, nullptr, &counter));
    EXPECT_EQ(static_cast<unsigned char*>(GlobalLock(h))[0], 3);
    EXPECT_EQ(counter.calls, 3);
    GlobalUnlock(h);
    GlobalFree(h);
}

TEST_F(GlobalMemory, AddressTokensRoundTrip) {
    int a = 1, b = 2;
    DWORD ta = MakeAddressToken(&a);
    DWORD tb = MakeAddressToken(&b);
    EXPECT_NE(ta, 0u);
    EXPECT_NE(ta, tb);
    EXPECT_EQ(MakeAddressToken(&a), ta);  // a second user of the same address
    EXPECT_EQ(ResolveAddressToken(ta), &a);
    EXPECT_EQ(MakeAddressToken(nullptr), 0u);
    EXPECT_EQ(ResolveAddressToken(0), nullptr);
    ReleaseAddressToken(ta);
    EXPECT_EQ(ResolveAddressToken(ta), &a);  // the other user still holds it
    ReleaseAddressToken(ta);
    EXPECT_EQ(ResolveAddressToken(ta), nullptr);
    EXPECT_EQ(ResolveAddressToken(tb), &b);
    EXPECT_EQ(ResolveAddressToken(0x12345678u), nullptr);
}

// A program ended by exit() from inside the toolkit (its display went away) runs the destructors of
// its statics in the reverse order of their making: an object made before the first block, as the
// record server's indexes are, frees its blocks after the memory's own state would have gone. The
// child is a fresh run of this program, so nothing of the memory is made before the holder.
struct BlockFreedAtExit {
    HGLOBAL block = 0;
    ~BlockFreedAtExit() {
        if (GlobalFree(block) != 0) std::_Exit(3);
    }
};

TEST(GlobalMemoryAtExit, ABlockFreedByAStaticDestructorAfterTheLastOneIsStillKnown) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static BlockFreedAtExit holder;
            holder.block = GlobalAlloc(GMEM_MOVEABLE, 16);
            std::exit(holder.block != 0 ? 0 : 4);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
