// A kit window's repository request and a grid printed through the host: without a host window,
// with a host window that has no exchange block, and the host's print set-up painting page by page.
#include "kit_test_support.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/memory.h"
#include "platform/win32/print_manager.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_host_window.h"
#include "shared/diagramkit/kit_print.h"

#include <vector>

namespace {

struct HostLog {
    std::vector<UINT> messages;
    std::vector<int32_t> totals;  // width and height the printing asked for
    int32_t pagesPainted = 0;
};

HostLog& Log() {
    static HostLog log;
    return log;
}

// Answers 1224 from the block in its long 0 (status 0, count 1) and 1827 as the host's print set-up:
// pages of 100 x 80, pages across and down from the total size, each page painted.
LRESULT CALLBACK PrintingHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 1224) {
        Log().messages.push_back(message);
        const HGLOBAL block = static_cast<HGLOBAL>(GetWindowLongA(window, 0));
        auto* p = static_cast<uint8_t*>(GlobalLock(block));
        bytes::store_i32(p, 0, 0);
        bytes::store_i32(p, 4, 1);
        GlobalUnlock(block);
        return static_cast<LRESULT>(block);
    }
    if (message == 1827) {
        Log().messages.push_back(message);
        auto* p = reinterpret_cast<uint8_t*>(lParam);
        const int32_t width = bytes::load_i32(p, 2), height = bytes::load_i32(p, 6);
        Log().totals = {width, height};
        const int32_t across = (width + 99) / 100, down = (height + 79) / 80;
        bytes::store_u8(p, 1, 2);
        bytes::store_i32(p, 10, 100);
        bytes::store_i32(p, 14, 80);
        bytes::store_i32(p, 18, down);
        bytes::store_i32(p, 22, across);
        const auto* painter = static_cast<const PrintContentsPainter*>(ResolveAddressToken(bytes::load_u32(p, 26)));
        HDC dc = CreateCompatibleDC(0);
        for (int32_t page = 1; page <= across * down; ++page) {
            painter->paint(painter->context, dc, page, wParam != 0 ? 1 : 0);
            ++Log().pagesPainted;
        }
        DeleteDC(dc);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class KitHostTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        Log() = HostLog{};
        WNDCLASSA wc{};
        wc.lpfnWndProc = PrintingHostProc;
        wc.cbWndExtra = 16;
        wc.lpszClassName = "KitPrintingHost";
        RegisterClassA(&wc);
        host_ = CreateWindowExA(0, "KitPrintingHost", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    }
    void TearDown() override {
        if (HGLOBAL block = static_cast<HGLOBAL>(GetWindowLongA(host_, 0))) GlobalFree(block);
        DestroyWindow(host_);
        PlatformTest::TearDown();
    }
    HWND host_ = 0;
};

TEST_F(KitHostTest, WithoutAHostWindow_ARequestAnswersStatus1AndEchoesTheRest) {
    CKitHostWindow view(nullptr, 0, 0);
    const HostRepoReply reply = view.KitRepositoryRequest({301, 15, 1, 2, 0x55});
    EXPECT_EQ(reply.status, 1);
    EXPECT_EQ(reply.count, 15);
    EXPECT_EQ(reply.recordNumber, 1);
    EXPECT_EQ(reply.records, 2u);
    EXPECT_EQ(reply.block, 0x55u);
    EXPECT_TRUE(Log().messages.empty());
}

TEST_F(KitHostTest, AHostWindowWithoutItsBlock_GetsAZeroed20ByteOne) {
    CKitHostWindow view(nullptr, 0, host_);
    ASSERT_EQ(GetWindowLongA(host_, 0), 0);
    const HostRepoReply reply = view.KitRepositoryRequest({311, 4, 0, 0, 0});
    const HGLOBAL block = static_cast<HGLOBAL>(GetWindowLongA(host_, 0));
    ASSERT_NE(block, 0u);
    EXPECT_EQ(GlobalSize(block), 20u);
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(reply.count, 1);
    EXPECT_EQ(Log().messages, (std::vector<UINT>{1224}));
}

TEST_F(KitHostTest, PrintingAGrid_PaintsEveryPageTheHostAsksFor) {
    GridFixture f;
    CKitCell* near = f.node(0, 0);
    CKitCell* far = f.node(2, 4);  // 200 x 120 pixels: two pages across, two down
    f.grid->SetOrigin(-15, -25);
    HostServiceClient host;
    host.setHostWindow(host_);
    KitPrintGrid(host, f.grid.get(), 1);
    EXPECT_EQ(Log().messages, (std::vector<UINT>{1827}));
    EXPECT_EQ(Log().totals, (std::vector<int32_t>{200, 120}));
    EXPECT_EQ(Log().pagesPainted, 4);
    // The far node shows on the page of its place: row 2 (y 80..120) and column 4 (x 160..200) are
    // on the second page row and column, page 4 across first.
    const auto& drawn = static_cast<TestElement*>(far->element)->drawnAt;
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().originX, -100);
    EXPECT_EQ(drawn.back().originY, -80);
    EXPECT_EQ(static_cast<TestElement*>(near->element)->drawnAt.front().originX, 0);
    EXPECT_EQ(f.grid->originX, -15);  // the screen's origin comes back
    EXPECT_EQ(f.grid->printBlock, 0u);
    const long tokens = CountLiveHandles().addressTokens;
    KitPrintGrid(HostServiceClient{}, f.grid.get(), 1);  // no host window: nothing
    EXPECT_EQ(Log().messages.size(), 1u);
    EXPECT_EQ(CountLiveHandles().addressTokens, tokens);
}

}  // namespace
