// The simulation library's host access against a scripted host-services window: repository
// requests in the host's block (and without a host window or block), each one-message service with
// its wParam and lParam, the clock formatted by the other host window, printing with the pictures
// table made available for it, and the library's message box.
#include "libs/simulation/sim_host.h"
#include "libs/simulation/simulation.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"
#include "shared/diagramkit/kit_grid.h"
#include "shared/diagramkit/slot_pool.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct Sent {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

struct ScriptedHost {
    std::vector<Sent> sent;
    std::vector<int32_t> operations;
    std::map<int32_t, int32_t> statusOf;
    std::map<UINT, LRESULT> answerOf;
    int32_t rangeAnswer = 0;
    std::vector<uint8_t> formatBlock;
};

ScriptedHost& Host() {
    static ScriptedHost host;
    return host;
}

LRESULT CALLBACK ScriptedHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message < 1024) return DefWindowProcA(window, message, wParam, lParam);
    Host().sent.push_back({message, wParam, lParam});
    if (message == 1224) {
        const HGLOBAL block = static_cast<HGLOBAL>(GetWindowLongA(window, 0));
        auto* p = static_cast<uint8_t*>(GlobalLock(block));
        const int32_t operation = bytes::load_i32(p, 0);
        Host().operations.push_back(operation);
        const auto it = Host().statusOf.find(operation);
        bytes::store_i32(p, 0, it == Host().statusOf.end() ? 0 : it->second);
        GlobalUnlock(block);
        return static_cast<LRESULT>(block);
    }
    if (message == 1335) {
        auto* p = reinterpret_cast<uint8_t*>(lParam);
        if (wParam == 0) bytes::store_i32(p, 4, Host().rangeAnswer);
        std::strcpy(reinterpret_cast<char*>(p + 8), wParam == 0 ? "C:\\ORG\\CS1ocess.bpd" : "Order handling");
        std::strcpy(reinterpret_cast<char*>(p + 268), "C:\\ORG\\CS2ocess.bpd");
        return 0;
    }
    if (message == 26909) {
        auto* p = reinterpret_cast<uint8_t*>(lParam);
        Host().formatBlock.assign(p, p + 17);
        auto* out = static_cast<char*>(ResolveAddressToken(bytes::load_u32(p, 9)));
        const auto* in = static_cast<const char*>(ResolveAddressToken(bytes::load_u32(p, 5)));
        if (out != nullptr && in != nullptr) std::snprintf(out, 100, "%.2s.%.2s.%.4s %.2s:%.2s", in + 6, in + 4, in, in + 8, in + 10);
        return 0;
    }
    if (message == 1827) return 0;
    const auto it = Host().answerOf.find(message);
    return it == Host().answerOf.end() ? 0 : it->second;
}

class SimHostTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        Host() = ScriptedHost{};
        WNDCLASSA wc{};
        wc.lpfnWndProc = ScriptedHostProc;
        wc.cbWndExtra = 16;
        wc.lpszClassName = "SimScriptedHost";
        RegisterClassA(&wc);
        host_ = CreateWindowExA(0, "SimScriptedHost", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
        shared_ = GlobalAlloc(GHND, 200);
        SetWindowLongA(host_, 0, static_cast<LONG>(shared_));
        SetSimHostWindow(host_);
    }
    void TearDown() override {
        SetSimHostWindow(0);
        SetCommWndSimvex(0);
        const HGLOBAL block = static_cast<HGLOBAL>(GetWindowLongA(host_, 0));
        if (block != 0 && block != shared_) GlobalFree(block);
        GlobalFree(shared_);
        DestroyWindow(host_);
        Host() = ScriptedHost{};
        PlatformTest::TearDown();
    }
    HWND host_ = 0;
    HGLOBAL shared_ = 0;
};

TEST_F(SimHostTest, WithoutAHostWindow_RequestsAnswerStatus1AndServicesSendNothing) {
    SetSimHostWindow(0);
    const HostRepoReply reply = SimRepoRequest(301, 5, 1, 0, 0x1234);
    EXPECT_EQ(reply.status, 1);
    EXPECT_EQ(reply.count, 5);
    EXPECT_EQ(reply.recordNumber, 1);
    EXPECT_EQ(reply.records, 0u);
    EXPECT_EQ(reply.block, 0x1234u);
    EXPECT_EQ(SimCurrentProcessId(), 0);
    EXPECT_EQ(SimCreateGeneratedProcess(false, 3), 0);
    SimShowGeneratedProcess(3);
    SimOpenProcessWindow(3);
    SimForwardHoverTip(7, 520);
    int32_t cases = 12;
    EXPECT_EQ(SimWorkFilePaths(0, 0, &cases, nullptr, nullptr), 1);
    EXPECT_EQ(cases, 12);
    EXPECT_TRUE(Host().sent.empty());
}

TEST_F(SimHostTest, AHostWindowWithoutItsBlock_GetsAZeroed20ByteBlock) {
    SetWindowLongA(host_, 0, 0);
    Host().statusOf = {{301, 23}};
    const HostRepoReply reply = SimRepoRequest(301, 5, 1, 0, 9);
    const HGLOBAL made = static_cast<HGLOBAL>(GetWindowLongA(host_, 0));
    ASSERT_NE(made, 0u);
    EXPECT_EQ(GlobalSize(made), 20u);
    EXPECT_EQ(reply.status, 23);
    EXPECT_EQ(Host().operations, (std::vector<int32_t>{301}));
}

TEST_F(SimHostTest, RepositoryRequests_TravelInTheHostsBlock) {
    Host().statusOf = {{311, 17}};
    EXPECT_EQ(SimRepoRequest(311, 3, 0, 0, 0).status, 17);
    const auto* p = static_cast<const uint8_t*>(GlobalLock(shared_));
    EXPECT_EQ(bytes::load_i32(p, 4), 3);
    GlobalUnlock(shared_);
    EXPECT_EQ(Host().sent.size(), 1u);
    EXPECT_EQ(Host().sent[0].message, 1224u);
    EXPECT_EQ(Host().sent[0].wParam, 0u);
    EXPECT_EQ(Host().sent[0].lParam, 0);
}

TEST_F(SimHostTest, OneMessageServices_SendTheirNumbersAndValues) {
    Host().answerOf = {{1329, 42}, {1330, 10}, {1332, 77}};
    struct Case {
        const char* what;
        std::function<LRESULT()> call;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT answer;
    };
    const Case cases[] = {
        {"current process", [] { return SimCurrentProcessId(); }, 1329, 0, 0, 42},
        {"select a process", [] { return SimSelectProcess(17); }, 1330, 17, 0, 10},
        {"a generated process, the name asked", [] { return SimCreateGeneratedProcess(true, 0x12345); }, 1332, 0,
         0x2345, 77},
        {"a generated process, not asked", [] { return SimCreateGeneratedProcess(false, 9); }, 1332, 1, 9, 77},
        {"show a generated process", [] { SimShowGeneratedProcess(31); return LRESULT{0}; }, 1334, 31, 0, 0},
        {"open a process's window", [] { SimOpenProcessWindow(8); return LRESULT{0}; }, 1725, 8, 0, 0},
        {"a tool button's tip", [] { SimForwardHoverTip(0x55, 1302); return LRESULT{0}; }, 1125, 0x55, 1302, 0},
        {"a tool button leaves the tips", [] { SimForwardHoverTip(0x55, 0); return LRESULT{0}; }, 1125, 0x55, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host().sent.clear();
        EXPECT_EQ(c.call(), c.answer);
        ASSERT_EQ(Host().sent.size(), 1u);
        EXPECT_EQ(Host().sent[0].message, c.message);
        EXPECT_EQ(Host().sent[0].wParam, c.wParam);
        EXPECT_EQ(Host().sent[0].lParam, c.lParam);
    }
}

TEST_F(SimHostTest, WorkFilePaths_AndTheCaseRange) {
    std::string name, base;
    EXPECT_EQ(SimWorkFilePaths(0, 1, nullptr, &name, &base), 0);
    EXPECT_EQ(name, "Order handling");
    EXPECT_EQ(base, "C:\\ORG\\CS2ocess.bpd");
    Host().rangeAnswer = -1;  // the user cancelled the range dialog
    int32_t cases = 6;
    SimWorkFilePaths(0x77, 0, &cases, &name, &base);
    EXPECT_EQ(cases, -1);
    EXPECT_EQ(name, "C:\\ORG\\CS1ocess.bpd");
    EXPECT_EQ(Host().sent.back().message, 1335u);
    EXPECT_EQ(Host().sent.back().wParam, 0u);
}

TEST_F(SimHostTest, TheClock_IsFormattedByTheOtherHostWindow) {
    char out[64] = "old";
    EXPECT_FALSE(SimFormatClock("20241214173000", out, sizeof out));  // no formatting host yet
    EXPECT_STREQ(out, "");
    SetSimHostWindow(0);
    SetCommWndSimvex(host_);
    EXPECT_TRUE(SimFormatClock("20241214173000", out, sizeof out));
    EXPECT_STREQ(out, "14.12.2024 17:30");
    ASSERT_EQ(Host().formatBlock.size(), 17u);
    EXPECT_EQ(Host().formatBlock[4], 6);                                  // date and time
    EXPECT_EQ(bytes::load_i32(Host().formatBlock.data(), 13), 0);          // no extra value
    EXPECT_EQ(Host().sent.back().message, 26909u);
    char small[6];
    SimFormatClock("20241214173000", small, sizeof small);
    EXPECT_STREQ(small, "14.12");
}

class PrintOwner : public CKitOwner {
public:
    CSlotPool* KitSlotPool() override { return &pool; }
    CSlotPool pool;
};

TEST_F(SimHostTest, Printing_MakesThePicturesTableAvailableAndPutsItBack) {
    PrintOwner owner;
    CKitGrid grid(&owner, KitGridSettings{});
    struct Case {
        const char* what;
        std::map<int32_t, int32_t> statusOf;
        std::vector<int32_t> operations;
    };
    const Case cases[] = {
        {"the host has it loaded: left loaded", {}, {311}},
        {"not loaded: loaded for the print, then closed", {{311, 1}}, {311, 103, 105, 112}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host().sent.clear();
        Host().operations.clear();
        Host().statusOf = c.statusOf;
        SimPrintDiagram(&grid, 1);
        EXPECT_EQ(Host().operations, c.operations);
        std::vector<UINT> messages;
        for (const Sent& s : Host().sent) messages.push_back(s.message);
        EXPECT_EQ(std::count(messages.begin(), messages.end(), 1827u), 1);
        const auto print = std::find(messages.begin(), messages.end(), 1827u);
        EXPECT_EQ(std::count(messages.begin(), print, 1224u), c.operations.size() > 1 ? 2 : 1);
    }
    Host().sent.clear();
    SimPrintDiagram(nullptr, 1);
    EXPECT_TRUE(Host().sent.empty());
}

TEST_F(SimHostTest, TheMessageBox_AlwaysCarriesTheProductsName) {
    presenter_->answer(IDCANCEL);
    EXPECT_EQ(ShowSimMessage(host_, "Variable rates are used.", "Simulation", MB_OKCANCEL | MB_ICONWARNING), IDCANCEL);
    ShowSimMessage(host_, "Done", nullptr, MB_OK);
    ASSERT_EQ(presenter_->boxes().size(), 2u);
    EXPECT_EQ(presenter_->boxes()[0].caption, "Norvik Velmora Kestrelle");
    EXPECT_EQ(presenter_->boxes()[0].text, "Variable rates are used.");
    EXPECT_EQ(presenter_->boxes()[0].style, static_cast<UINT>(MB_OKCANCEL | MB_ICONWARNING));
    EXPECT_EQ(presenter_->boxes()[1].caption, "Norvik Velmora Kestrelle");
}

}  // namespace
