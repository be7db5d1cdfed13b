// The repository exchange of the copies that keep their own block, and the routine that makes a
// table available for one step: which requests each first answer leads to, and what leaving sends.
#include "shared/hostclient/host_table_step.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <map>
#include <vector>

namespace {

// A host window that serves 1224 from the block in its own window long 0: it notes each request and
// answers the status scripted for the operation (0 when none is).
struct BlockHost {
    std::vector<int32_t> operations;
    std::map<int32_t, int32_t> statusOf;
};

BlockHost& Served() {
    static BlockHost host;
    return host;
}

LRESULT BlockHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != 1224) return DefWindowProcA(window, message, wParam, lParam);
    const HGLOBAL block = static_cast<HGLOBAL>(GetWindowLongA(window, 0));
    auto* p = static_cast<uint8_t*>(GlobalLock(block));
    if (p == nullptr) return 0;
    const int32_t operation = bytes::load_i32(p, 0);
    Served().operations.push_back(operation);
    const auto it = Served().statusOf.find(operation);
    bytes::store_i32(p, 0, it == Served().statusOf.end() ? 0 : it->second);
    GlobalUnlock(block);
    return static_cast<LRESULT>(block);
}

class HostTableStepTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        Served() = BlockHost{};
        WNDCLASSA wc{};
        wc.lpfnWndProc = BlockHostProc;
        wc.cbWndExtra = 16;
        wc.lpszClassName = "BlockHostServices";
        ASSERT_NE(RegisterClassA(&wc), 0);
        host_ = CreateWindowExA(0, "BlockHostServices", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
        ASSERT_NE(host_, 0u);
        shared_ = GlobalAlloc(GHND, 200);
        SetWindowLongA(host_, 0, static_cast<LONG>(shared_));
        client_.setHostWindow(host_);
    }
    void TearDown() override {
        const HGLOBAL block = static_cast<HGLOBAL>(GetWindowLongA(host_, 0));
        if (block != 0 && block != shared_) GlobalFree(block);
        GlobalFree(shared_);
        Served() = BlockHost{};
        PlatformTest::TearDown();
    }

    HWND host_ = 0;
    HGLOBAL shared_ = 0;
    HostServiceClient client_;
};

TEST_F(HostTableStepTest, EachFirstAnswer_LeadsToItsRequestsAndItsUndoing) {
    struct Case {
        const char* what;
        std::map<int32_t, int32_t> statusOf;
        int32_t state;
        std::vector<int32_t> entering;
        std::vector<int32_t> leaving;
    };
    const Case cases[] = {
        {"ready: nothing to undo", {}, 2, {311}, {}},
        {"no index: built, then dropped", {{311, 17}}, 0, {311, 102}, {105}},
        {"not loaded: loaded, then dropped and closed", {{311, 1}}, 1, {311, 103}, {105, 112}},
        {"any other failure loads too", {{311, 13}}, 1, {311, 103}, {105, 112}},
        {"the index cannot be built: failed, nothing to undo", {{311, 17}, {102, 17}}, -1, {311, 102}, {}},
        {"the table cannot be loaded: failed, nothing to undo", {{311, 1}, {103, 13}}, -1, {311, 103}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Served() = BlockHost{};
        Served().statusOf = c.statusOf;
        {
            HostTableStep step(client_, 21, 3);
            EXPECT_EQ(step.state(), c.state);
            EXPECT_EQ(step.available(), c.state != -1);
            EXPECT_EQ(Served().operations, c.entering);
            Served().operations.clear();
        }
        EXPECT_EQ(Served().operations, c.leaving);
    }
}

TEST_F(HostTableStepTest, TheStepsRequests_NameTheTableAndTheField) {
    Served().statusOf = {{311, 17}};
    const int32_t state = EnterHostTable(client_, 64, 2);
    const auto* p = static_cast<const uint8_t*>(GlobalLock(shared_));
    EXPECT_EQ(bytes::load_i32(p, 4), 64);   // the table of the last request (102)
    EXPECT_EQ(bytes::load_i32(p, 12), 2);   // its index field
    GlobalUnlock(shared_);
    LeaveHostTable(client_, 64, 2, state);
    EXPECT_EQ(Served().operations, (std::vector<int32_t>{311, 102, 105}));
}

TEST_F(HostTableStepTest, WithoutAHostWindow_TheTableIsNotAvailable) {
    HostServiceClient none;
    none.setMakesMissingBlock(true);
    EXPECT_EQ(EnterHostTable(none, 21, 0), -1);
    EXPECT_TRUE(Served().operations.empty());
}

TEST_F(HostTableStepTest, ACopyThatMakesItsBlock_GivesAHostWithoutOneAZeroed20ByteBlock) {
    SetWindowLongA(host_, 0, 0);
    client_.setMakesMissingBlock(true);
    Served().statusOf = {{301, 23}};
    const HostRepoReply reply = client_.SendHostRequest({301, 15, 1, 2, 0x77});
    const HGLOBAL made = static_cast<HGLOBAL>(GetWindowLongA(host_, 0));
    ASSERT_NE(made, 0u);
    EXPECT_EQ(GlobalSize(made), 20u);
    EXPECT_EQ(GlobalFlags(made) & GMEM_LOCKCOUNT, 0u);
    // The host answered in that block: its status, the rest of the request as it stood.
    EXPECT_EQ(reply.status, 23);
    EXPECT_EQ(reply.count, 15);
    EXPECT_EQ(reply.recordNumber, 1);
    EXPECT_EQ(reply.records, 2u);
    EXPECT_EQ(reply.block, 0x77u);
    // The block is kept and used again by the next request.
    client_.SendHostRequest({311, 4, 0, 0, 0});
    EXPECT_EQ(static_cast<HGLOBAL>(GetWindowLongA(host_, 0)), made);
    EXPECT_EQ(Served().operations, (std::vector<int32_t>{301, 311}));
}

TEST_F(HostTableStepTest, ACopyThatMakesNoBlock_AnswersThatTheHostCouldNotServe) {
    SetWindowLongA(host_, 0, 0);
    EXPECT_EQ(client_.SendHostRequest({301, 15, 1, 2, 0x77}).status, 99);
    EXPECT_EQ(GetWindowLongA(host_, 0), 0);
    EXPECT_TRUE(Served().operations.empty());
}

TEST_F(HostTableStepTest, ABlockTooSmallForTheExchange_IsNeitherWrittenNorRead) {
    const HGLOBAL small = GlobalAlloc(GHND, 12);
    SetWindowLongA(host_, 0, static_cast<LONG>(small));
    client_.setMakesMissingBlock(true);
    EXPECT_EQ(client_.SendHostRequest({301, 15, 1, 2, 0x77}).status, 99);
    EXPECT_TRUE(Served().operations.empty());
    SetWindowLongA(host_, 0, 0);
    GlobalFree(small);
}

}  // namespace
