// The search for every record with a key (request 301) in a host whose table is not ready for it:
// no index on the searched field, or the table not loaded. The search makes the table available for
// itself and puts it back as it was, as every reader of a table does.
#include "shared/hostclient/host_table_walk.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <vector>

namespace {

// A host serving 1224 from the block in its window long 0. Request 301 fails with `firstStatus`
// until 102 (build the index) or 103 (load and index) was asked; then it finds two 8-byte records.
struct SearchHost {
    int32_t firstStatus = 0;
    bool ready = false;
    std::vector<int32_t> operations;
    // Request 311 (walk) answers these when set: records of `walkSize` bytes and their order.
    HGLOBAL walkRecords = 0;
    HGLOBAL walkOrder = 0;
    int32_t walkCount = 0;
    int32_t walkSize = 0;
};

SearchHost& SearchServed() {
    static SearchHost host;
    return host;
}

LRESULT SearchHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != 1224) return DefWindowProcA(window, message, wParam, lParam);
    const HGLOBAL block = static_cast<HGLOBAL>(GetWindowLongA(window, 0));
    auto* p = static_cast<uint8_t*>(GlobalLock(block));
    if (p == nullptr) return 0;
    const int32_t operation = bytes::load_i32(p, 0);
    SearchHost& s = SearchServed();
    s.operations.push_back(operation);
    int32_t status = 0;
    if (operation == 102 || operation == 103) s.ready = true;
    if (operation == 105) s.ready = false;
    if (operation == 311 && !s.ready) status = s.firstStatus;
    if (operation == 311 && status == 0 && s.walkRecords != 0) {
        bytes::store_i32(p, 4, s.walkCount);
        bytes::store_i32(p, 8, s.walkSize);
        bytes::store_u32(p, 12, static_cast<uint32_t>(s.walkRecords));
        bytes::store_u32(p, 16, static_cast<uint32_t>(s.walkOrder));
    }
    if (operation == 301) {
        if (!s.ready && s.firstStatus != 0) {
            status = s.firstStatus;
        } else {
            HGLOBAL found = GlobalAlloc(GHND, 16);
            auto* r = static_cast<uint8_t*>(GlobalLock(found));
            bytes::store_i32(r, 0, 7);
            bytes::store_i32(r, 8, 9);
            GlobalUnlock(found);
            bytes::store_i32(p, 4, 2);
            bytes::store_u32(p, 16, static_cast<uint32_t>(found));
        }
    }
    bytes::store_i32(p, 0, status);
    GlobalUnlock(block);
    return static_cast<LRESULT>(block);
}

class HostTableSearchTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        SearchServed() = SearchHost{};
        WNDCLASSA wc{};
        wc.lpfnWndProc = SearchHostProc;
        wc.cbWndExtra = 16;
        wc.lpszClassName = "SearchHostServices";
        ASSERT_NE(RegisterClassA(&wc), 0);
        host_ = CreateWindowExA(0, "SearchHostServices", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
        ASSERT_NE(host_, 0u);
        shared_ = GlobalAlloc(GHND, 200);
        SetWindowLongA(host_, 0, static_cast<LONG>(shared_));
        client_.setHostWindow(host_);
    }
    void TearDown() override {
        GlobalFree(shared_);
        SearchServed() = SearchHost{};
        PlatformTest::TearDown();
    }

    HWND host_ = 0;
    HGLOBAL shared_ = 0;
    HostServiceClient client_;
};

TEST_F(HostTableSearchTest, ATableNotReadyIsMadeAvailableForTheSearchAndPutBack) {
    struct Case {
        const char* what;
        int32_t firstStatus;
        std::vector<int32_t> operations;
        int32_t status;
        size_t count;
    };
    const Case cases[] = {
        {"ready: one request", 0, {301}, 0, 2},
        {"no index on the field: built, searched, dropped", 17, {301, 311, 102, 301, 105}, 0, 2},
        {"not loaded: loaded, searched, dropped and closed", 1, {301, 311, 103, 301, 105, 112}, 0, 2},
        {"nothing with the key (3): an answer, not a reason to retry", 3, {301}, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SearchServed() = SearchHost{};
        SearchServed().firstStatus = c.firstStatus;
        const FoundHostRecords found = FindHostRecordsByKey(client_, 58, 3, 7);
        EXPECT_EQ(found.status, c.status);
        EXPECT_EQ(SearchServed().operations, c.operations);
        ASSERT_EQ(found.count(), c.count);
        if (c.count == 2) { EXPECT_EQ(bytes::load_i32(found.record(1), 0), 9); }
    }
}

// The walk (311) of a table that is not ready makes it available the same way, and only then.
TEST_F(HostTableSearchTest, ATableNotReadyIsMadeAvailableForTheWalkAndPutBack) {
    struct Case {
        const char* what;
        int32_t firstStatus;
        std::vector<int32_t> operations;
        int32_t status;
        std::vector<int32_t> visited;
    };
    const Case cases[] = {
        {"ready: one request", 0, {311}, 0, {22, 11}},
        {"no index on the field: built, walked, dropped", 17, {311, 311, 102, 311, 105}, 0, {22, 11}},
        {"not loaded: loaded, walked, dropped and closed", 1, {311, 311, 103, 311, 105, 112}, 0, {22, 11}},
    };
    HGLOBAL records = GlobalAlloc(GHND, 16);
    auto* r = static_cast<uint8_t*>(GlobalLock(records));
    bytes::store_i32(r, 0, 11);
    bytes::store_i32(r, 8, 22);
    GlobalUnlock(records);
    HGLOBAL order = GlobalAlloc(GHND, 8);
    auto* o = static_cast<uint8_t*>(GlobalLock(order));
    bytes::store_i32(o, 0, 1);
    bytes::store_i32(o, 4, 0);
    GlobalUnlock(order);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SearchServed() = SearchHost{};
        SearchServed().firstStatus = c.firstStatus;
        SearchServed().walkRecords = records;
        SearchServed().walkOrder = order;
        SearchServed().walkCount = 2;
        SearchServed().walkSize = 8;
        std::vector<int32_t> visited;
        const int32_t status =
            WalkHostTable(client_, 58, 0, 8, [&](const uint8_t* record) { visited.push_back(bytes::load_i32(record, 0)); });
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(SearchServed().operations, c.operations);
        EXPECT_EQ(visited, c.visited);
    }
    GlobalFree(order);
    GlobalFree(records);
}

// The records block has no room after its last record: the record in the last slot is visited, an
// order entry naming a slot past the block is not.
TEST_F(HostTableSearchTest, Walk_VisitsTheRecordInTheLastSlotOfABlockWithoutSpareRoom) {
    SearchHost& s = SearchServed();
    s.walkSize = 12;
    s.walkRecords = GlobalAlloc(GHND, 3 * 12);
    s.walkOrder = GlobalAlloc(GHND, 4 * 4);
    ASSERT_EQ(GlobalSize(s.walkRecords), 36u);
    auto* records = static_cast<uint8_t*>(GlobalLock(s.walkRecords));
    for (int32_t slot = 0; slot < 3; ++slot) bytes::store_i32(records, static_cast<size_t>(slot) * 12, 100 + slot);
    GlobalUnlock(s.walkRecords);
    auto* order = static_cast<uint8_t*>(GlobalLock(s.walkOrder));
    const int32_t slots[] = {2, 0, 3, 1};
    for (size_t i = 0; i < 4; ++i) bytes::store_i32(order, i * 4, slots[i]);
    GlobalUnlock(s.walkOrder);
    s.walkCount = 4;
    s.ready = true;

    std::vector<int32_t> keys;
    EXPECT_EQ(WalkHostTable(client_, 58, 0, 12, [&](const uint8_t* r) { keys.push_back(bytes::load_i32(r, 0)); }), 0);
    EXPECT_EQ(keys, (std::vector<int32_t>{102, 100, 101}));
    EXPECT_EQ(WalkHostTable(client_, 58, 0, 13, [&](const uint8_t*) { ADD_FAILURE() << "records too small"; }), 17);

    GlobalFree(s.walkRecords);
    GlobalFree(s.walkOrder);
}

}  // namespace
