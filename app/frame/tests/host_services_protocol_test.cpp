// The host-services window and its protocol: the shared block in window long 0, the repository
// exchange of message 1224 through the library-side client, the numbers it does not serve, and
// the client without a host window.
#include "app/frame/tests/host_services_fixture.h"

#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/process.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <vector>

namespace {

// Not zero, so bytes that a service cleared or overwrote stand out from bytes it left alone.
constexpr uint8_t kPattern = 0x5C;

// A copy of the hook's CWPSTRUCT, which is valid only while the hook runs.
struct SeenMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// Global because a hook procedure has no parameter for the test's own data. A test clears it
// before installing the hook.
std::vector<SeenMessage> g_seen;

LRESULT RecordSent(int code, WPARAM wParam, LPARAM lParam) {
    // Windows requires a hook to pass on negative codes without handling them. CallNextHookEx runs
    // in both cases.
    if (code >= 0) {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        g_seen.push_back({sent->hwnd, sent->message, sent->wParam, sent->lParam});
    }
    return CallNextHookEx(0, code, wParam, lParam);
}

TEST_F(HostServicesTest, Create_LeavesZeroed200ByteMovableBlockInWindowLong0) {
    // Window long 0 holds a movable memory handle, not a pointer, so the block must be locked
    // before it is read.
    HGLOBAL block = static_cast<HGLOBAL>(GetWindowLong(host_, 0));
    ASSERT_NE(block, 0u);
    EXPECT_EQ(GlobalSize(block), 200u);
    const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(std::all_of(p, p + 200, [](uint8_t b) { return b == 0; }));
    GlobalUnlock(block);
    EXPECT_FALSE(IsWindowVisible(host_));
    char className[32] = {};
    GetClassName(host_, className, sizeof className);
    EXPECT_STREQ(className, "DLLCommClass");
    EXPECT_EQ(GetParent(host_), frame_);
}

TEST_F(HostServicesTest, Destroy_FreesTheBlock) {
    // The handle is read first, since the window long is gone once the window is destroyed.
    // GlobalFlags then reports the freed handle as invalid.
    HGLOBAL block = static_cast<HGLOBAL>(GetWindowLong(host_, 0));
    DestroyWindow(host_);
    EXPECT_EQ(GlobalFlags(block), GMEM_INVALID_HANDLE);
}

TEST_F(HostServicesTest, RepoRequest_ReturnsSameHandleWithReplyInFirst20BytesAndRestUntouched) {
    createSmallOrganisation();
    ASSERT_EQ(client_.SendHostRequest({repo_op::LoadAndIndex, 2, 0, 0, 0}).status, repo_status::Ok);
    HGLOBAL shared = static_cast<HGLOBAL>(GetWindowLong(host_, 0));
    auto* p = static_cast<uint8_t*>(GlobalLock(shared));
    // The exchange uses five 4-byte fields, bytes 0 to 19. The other 180 are marked so that a
    // write past the reply shows.
    std::fill(p + 20, p + 200, kPattern);
    int32_t key = 2;
    RepoKeyRef token(&key);
    bytes::store_i32(p, 0, repo_op::FindAll);
    bytes::store_i32(p, 4, 2);
    bytes::store_i32(p, 8, 0);
    bytes::store_i32(p, 12, 0);
    // The key travels as a token for its address, so both key and token must live until the send
    // has returned.
    bytes::store_u32(p, 16, token.token());
    GlobalUnlock(shared);

    LRESULT answer = send(host_msg::RepoRequest, 0, 0);

    EXPECT_EQ(static_cast<HGLOBAL>(answer), shared);
    // Locked again instead of reusing the old pointer, because a movable block may change its
    // address while unlocked.
    p = static_cast<uint8_t*>(GlobalLock(shared));
    EXPECT_EQ(bytes::load_i32(p, 0), repo_status::Ok);
    EXPECT_EQ(bytes::load_i32(p, 4), 1);
    // The reply puts the found block's handle at +16, where the request had the key token. The
    // caller owns that block and frees it below.
    HGLOBAL found = bytes::load_u32(p, 16);
    EXPECT_TRUE(std::all_of(p + 20, p + 200, [](uint8_t b) { return b == kPattern; }));
    GlobalUnlock(shared);
    ASSERT_NE(found, 0u);
    const auto* unit = static_cast<const uint8_t*>(GlobalLock(found));
    EXPECT_EQ(bytes::load_i32(unit, 0), 2);
    EXPECT_EQ(bytes::load_trimmed(unit, 4, 36), "Finance");
    GlobalUnlock(found);
    GlobalFree(found);
}

TEST_F(HostServicesTest, ClientRequest_AnswersWhatTheServerAnswers) {
    createSmallOrganisation();
    ASSERT_EQ(client_.SendHostRequest({repo_op::LoadAndIndex, 3, 0, 0, 0}).status, repo_status::Ok);
    int32_t key = 1;
    RepoKeyRef token(&key);
    HostRepoReply reply = client_.SendHostRequest({repo_op::FindAll, 3, 0, 0, token.token()});
    EXPECT_EQ(reply.status, repo_status::Ok);
    EXPECT_EQ(reply.count, 1);
    ASSERT_NE(reply.block, 0u);
    EXPECT_EQ(bytes::load_trimmed(GlobalLock(reply.block), 4, 36), "Clerk");
    GlobalUnlock(reply.block);
    GlobalFree(reply.block);
    // The token stands for the variable's address, not its value, so changing key alters what the
    // next request looks for, with no new token.
    key = 77;
    EXPECT_EQ(client_.SendHostRequest({repo_op::FindAll, 3, 0, 0, token.token()}).status, repo_status::NoRecord);
}

// Messages 1924 and 1925 bracket a keyed read: what the enter set up stays until the leave with its
// code; a code of -1 arriving as 65535 in the high word releases nothing.
TEST_F(HostServicesTest, EnterAndLeaveMessages_SetUpAndReleaseByTheCode) {
    createSmallOrganisation();
    // The low word is 1 and the high word is free for the code that the leave message brings back.
    // Either 0 or 1 is a valid first answer.
    const LRESULT code = send(1924, 3, MAKELPARAM(1, 0));
    ASSERT_TRUE(code == 0 || code == 1) << code;
    EXPECT_EQ(RunRepoRequest(repo_op::Access, 3, 0, 1, nullptr).status, repo_status::Ok);
    EXPECT_EQ(send(1924, 3, MAKELPARAM(1, 0)), 2);  // nested: already held
    // 65535 is -1 in 16 bits. Neither this code nor the nested code 2 releases anything, so the
    // access below still succeeds.
    EXPECT_EQ(send(1925, 3, MAKELPARAM(1, 65535)), 0);
    EXPECT_EQ(send(1925, 3, MAKELPARAM(1, 2)), 0);
    EXPECT_EQ(RunRepoRequest(repo_op::Access, 3, 0, 1, nullptr).status, repo_status::Ok);
    // Only the code from the first enter ends the access; the next request is then refused.
    EXPECT_EQ(send(1925, 3, MAKELPARAM(1, static_cast<WORD>(code))), 0);
    EXPECT_NE(RunRepoRequest(repo_op::Access, 3, 0, 1, nullptr).status, repo_status::Ok);
}

TEST_F(HostServicesTest, RepoRequest_TableBeyondTheDirectory_AnswersAStatus) {
    createSmallOrganisation();
    for (int32_t table : {9999, -1, 255}) {
        SCOPED_TRACE(table);
        HostRepoReply reply = client_.SendHostRequest({repo_op::FindAll, table, 0, 0, 0});
        EXPECT_NE(reply.status, repo_status::Ok);
        // A status other than kHostNoReply shows that the server itself turned the table down, and
        // that the exchange did take place.
        EXPECT_NE(reply.status, kHostNoReply);
    }
}

TEST_F(HostServicesTest, RepoRequest_WithoutBlockInWindowLong0_Returns0AndRunsNothing) {
    HGLOBAL shared = static_cast<HGLOBAL>(GetWindowLong(host_, 0));
    // Without the block there is nowhere to read a request from, so the message returns 0 and the
    // client reports kHostNoReply.
    SetWindowLong(host_, 0, 0);
    EXPECT_EQ(send(host_msg::RepoRequest, 0, 0), 0);
    EXPECT_EQ(client_.SendHostRequest({repo_op::Stop, 0, 0, 0, 0}).status, kHostNoReply);
    // Puts the handle back so that destroying the window can free the block.
    SetWindowLong(host_, 0, static_cast<LONG>(shared));
}

TEST(HostServiceClientTest, WithoutHostWindow_AnswersStatus1AndTheRequestsOtherValues) {
    HostServiceClient client;
    // The request's values come back in the same positions with only the first replaced by the
    // status: 45 as count, 7 as recordNumber, 3 as records. The block is then just the 0x1234
    // passed in, not a handle to lock or free.
    HostRepoReply reply = client.SendHostRequest({301, 45, 7, 3, 0x1234});
    EXPECT_EQ(reply.status, 1);
    EXPECT_EQ(reply.count, 45);
    EXPECT_EQ(reply.recordNumber, 7);
    EXPECT_EQ(reply.records, 3u);
    EXPECT_EQ(reply.block, 0x1234u);
    EXPECT_EQ(ShortString(client, 863), "");
    EXPECT_EQ(client.RequestGetHostValue(6), -1);
}

class UnservedNumberTest : public HostServicesTest, public ::testing::WithParamInterface<UINT> {};

TEST_P(UnservedNumberTest, GoesToTheDefaultProcedureWithTheSameValuesAndLeavesTheBlockAlone) {
    UINT number = GetParam();
    EXPECT_FALSE(IsServedHostMessage(number));
    std::vector<uint8_t> bytes(64, kPattern);
    g_seen.clear();
    // The hook covers this thread only and sees sent messages before the window procedure does.
    HHOOK hook = SetWindowsHookEx(WH_CALLWNDPROC, RecordSent, 0, GetCurrentThreadId());
    LRESULT result = send(number, bytes, 77);
    UnhookWindowsHookEx(hook);
    // Called directly and after unhooking, so the comparison adds nothing to g_seen.
    EXPECT_EQ(result, DefWindowProc(host_, number, 77, reinterpret_cast<LPARAM>(bytes.data())));
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == kPattern; }));
    // Exactly one sent message means that the host window did not forward the number to another
    // window with SendMessage.
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].hwnd, host_);
    EXPECT_EQ(g_seen[0].message, number);
    EXPECT_EQ(g_seen[0].wParam, 77u);
    EXPECT_EQ(g_seen[0].lParam, reinterpret_cast<LPARAM>(bytes.data()));
}

// 2081, 2129 and 2182 are gaps inside the served range 2024 to 2218; 2023 and 2219 lie just
// outside its two ends.
INSTANTIATE_TEST_SUITE_P(NumbersBetweenServices, UnservedNumberTest,
                         ::testing::Values(1200u, 2081u, 2129u, 2182u, 2023u, 2219u, 1344u));

TEST_F(HostServicesTest, ServedNumbers_AreTheProtocolsAndNoOthers) {
    for (UINT n : {1u, 2u, 1125u, 1224u, 1327u, 1343u, 1874u, 1936u, 2024u, 2080u, 2082u, 2128u, 2130u, 2181u,
                   2183u, 2217u, 2218u, 3026u, 4155u, 4215u, 9057u, 26909u, 101034u}) {
        EXPECT_TRUE(IsServedHostMessage(n)) << n;
    }
    int served = 0;
    for (UINT n = 2024; n <= 2218; ++n) served += IsServedHostMessage(n) ? 1 : 0;
    // The range has 195 numbers, so 192 must be served. The count also catches a number in the
    // range that is missing from the list above.
    EXPECT_EQ(served, 2218 - 2024 + 1 - 3);  // all but 2081, 2129 and 2182
}

}  // namespace
