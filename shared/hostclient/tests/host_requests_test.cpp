// The library-side client against a stand-in host window that records every block it is sent and
// answers as a test scripts it: each routine sends its own message, packs its block at the offsets
// of the protocol (odd ones included), bounds its texts to their fields, copies back what it should
// and nothing more, releases its address tokens, and sends nothing without a host window.
#include "shared/hostclient/host_client.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Bytes copied out of each block, so a block sent with a 2024-or-higher message must be at least
// this long. The highest field the tests read is a 32-bit result at 282, which ends at 286.
constexpr size_t kBlockBytes = 300;

// A copy made while the request is being handled. It has to be taken then, because the reply
// overwrites the block in place and the address tokens no longer resolve once the routine has
// returned. For message 1224 just the first 20 bytes are filled and the rest stays zero.
struct SentCall {
    UINT message = 0;
    WPARAM wParam = 0;
    std::array<uint8_t, kBlockBytes> block{};
    std::map<uint32_t, void*> addresses;  // offset -> the address its token stood for during the call
};

// What the window procedure and the tests share, since a plain function can capture nothing.
// `reply` runs after the call was recorded, so what it writes shows in the client's results but
// not in `calls`. `shared` is the memory block through which message 1224 travels.
struct FakeHost {
    std::vector<SentCall> calls;
    std::function<void(uint8_t* block)> reply;
    HGLOBAL shared = 0;
};

// Lives as long as the process, so calls and replies would carry over from one test to the next if
// the fixture did not assign a fresh value before and after.
FakeHost& Fake() {
    static FakeHost fake;
    return fake;
}

// Serves two kinds of request: 1224, whose data lies in the shared memory block, and messages from
// 2024 up, whose block address comes in `lParam`. Both record the request first and then let the
// scripted reply write into the same memory.
LRESULT FakeHostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 1224) {
        SentCall call;
        call.message = message;
        const void* p = GlobalLock(Fake().shared);
        // Twenty bytes are the five 32-bit words of a repository request.
        std::memcpy(call.block.data(), p, 20);
        GlobalUnlock(Fake().shared);
        Fake().calls.push_back(call);
        // Locked again for the reply, after the copy was stored, so the recorded words are still
        // the request's and not the answer's.
        auto* q = static_cast<uint8_t*>(GlobalLock(Fake().shared));
        if (Fake().reply) Fake().reply(q);
        GlobalUnlock(Fake().shared);
        return static_cast<LRESULT>(Fake().shared);
    }
    // Window creation and other system messages end here. A request sent without a block does too,
    // and is therefore not recorded, which the tests notice as a missing call.
    if (message < 2024 || lParam == 0) return DefWindowProcA(window, message, wParam, lParam);
    auto* block = reinterpret_cast<uint8_t*>(lParam);
    SentCall call;
    call.message = message;
    call.wParam = wParam;
    std::memcpy(call.block.data(), block, kBlockBytes);
    // Tries every byte offset, not just multiples of four, because tokens also lie at odd offsets
    // such as 5 and 9. The last one tried is 296, whose four bytes end at 300. Words that resolve
    // to nothing are left out of the map.
    for (uint32_t at = 0; at + 4 <= kBlockBytes; ++at)
        if (void* address = ResolveAddressToken(bytes::load_u32(block, at))) call.addresses[at] = address;
    // Stored before the reply runs, so a reply can look at `calls.back()` to learn which message
    // it is answering.
    Fake().calls.push_back(call);
    if (Fake().reply) Fake().reply(block);
    // The message itself answers 0, so any other result a routine returns must have come from the
    // block or from the client.
    return 0;
}

// Gives each test a new window, a new shared block and a client pointed at that window. Tests that
// need a client without a host make their own.
class HostRequestsTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        Fake() = FakeHost{};
        WNDCLASSA wc{};
        wc.lpfnWndProc = FakeHostProc;
        // Room for one 32-bit handle at index 0. Without these extra bytes SetWindowLongA could
        // not store the shared block there.
        wc.cbWndExtra = 4;
        wc.lpszClassName = "FakeHostServices";
        ASSERT_NE(RegisterClassA(&wc), 0);
        host_ = CreateWindowExA(0, "FakeHostServices", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
        ASSERT_NE(host_, 0u);
        // GHND gives zeroed, movable memory, which is why the window procedure locks the handle
        // before it touches the bytes.
        Fake().shared = GlobalAlloc(GHND, 200);
        // The handle must be at index 0 of the window: with 0 stored there instead, a repository
        // request answers status 99.
        SetWindowLongA(host_, 0, static_cast<LONG>(Fake().shared));
        client_.setHostWindow(host_);
    }
    void TearDown() override {
        // Drops the reply before the platform is torn down. Replies may hold references to locals
        // of the test body, which are already gone at this point.
        Fake() = FakeHost{};
        PlatformTest::TearDown();
    }

    // For tests that expect exactly one request since the last clear. The reference points into
    // `calls`, so it must not be used after the list is cleared or another request is recorded.
    const SentCall& only() {
        EXPECT_EQ(Fake().calls.size(), 1u);
        return Fake().calls.back();
    }
    // Takes a byte offset, which need not be aligned: 13 and 270 are both used.
    static int32_t i32At(const SentCall& c, uint32_t at) { return bytes::load_i32(c.block.data(), at); }

    HWND host_ = 0;
    HostServiceClient client_;
};

// ---- Every routine sends its own message ----

template <class Result, class... Arguments>
void CallWithNothing(Result (HostServiceClient::*routine)(Arguments...) const, const HostServiceClient& client) {
    (client.*routine)(Arguments{}...);
}

// `call` is a plain function pointer, so the lambda that fills it may capture nothing and gets the
// client as its argument.
struct TableRow {
    const char* name;
    UINT message;
    void (*call)(const HostServiceClient&);
};

// Turns one entry of the request list into a row; the parameters after the number are dropped. The
// argument types are deduced from the member pointer, so a listed name must not be overloaded.
// Every argument is value-initialised, so the routines are called with zeros and null pointers.
#define PROCYRA_TEST_ROW(result, name, arguments, number, ...) \
    {#name, number, [](const HostServiceClient& c) { CallWithNothing(&HostServiceClient::name, c); }},
const TableRow kTableRows[] = {PROCYRA_HOST_REQUESTS(PROCYRA_TEST_ROW)};
#undef PROCYRA_TEST_ROW

// Calls each listed routine with zeros and nulls and looks at the message alone; where values land
// in the block is left to the packing tests.
TEST_F(HostRequestsTest, EveryRoutine_SendsItsOwnMessageOnce) {
    // The services of the protocol, two routines for 2064, and 2046 for the window procedures.
    std::vector<UINT> expected = {
        2026, 2028, 2029, 2031, 2032, 2033, 2034, 2035, 2036, 2038, 2039, 2041, 2042, 2043, 2044, 2046, 2047,
        2049, 2052, 2053, 2054, 2055, 2056, 2057, 2058, 2059, 2060, 2061, 2062, 2063, 2064, 2064, 2066, 2067,
        2068, 2069, 2070, 2071, 2072, 2073, 2074, 2075, 2076, 2077, 2078, 2079, 2080, 2082, 2083, 2084, 2085,
        2086, 2087, 2088, 2089, 2090, 2091, 2092, 2093, 2094, 2095, 2096, 2097, 2098, 2099, 2100, 2101, 2102,
        2103, 2104, 2105, 2106, 2107, 2108, 2109, 2110, 2111, 2112, 2113, 2114, 2115, 2116, 2117, 2118, 2119,
        2120, 2121, 2122, 2123, 2124, 2125, 2126, 2127, 2128, 2130, 2131, 2132, 2133, 2134, 2135, 2136, 2137,
        2138, 2139, 2140, 2141, 2142, 2143, 2144, 2145, 2146, 2147, 2148, 2149, 2150, 2151, 2152, 2153, 2154,
        2155, 2156, 2157, 2158, 2159, 2160, 2161, 2162, 2163, 2164, 2165, 2166, 2167, 2168, 2169, 2170, 2171,
        2172, 2173, 2174, 2175, 2176, 2177, 2178, 2179, 2180, 2181, 2183, 2184, 2185, 2186, 2187, 2188, 2189,
        2190, 2191, 2192, 2193, 2194, 2195, 2196, 2197, 2198, 2199, 2200, 2201, 2202, 2203, 2204, 2205, 2206,
        2207, 2208, 2209, 2210, 2211, 2212, 2213, 2214, 2215, 2216, 2217, 2218, 2241, 26909};
    // Collected and sorted so that the order of the request list does not matter. Duplicates are
    // kept, since 2064 has to appear twice.
    std::vector<UINT> numbers;
    for (const TableRow& row : kTableRows) {
        SCOPED_TRACE(row.name);
        Fake().calls.clear();
        row.call(client_);
        ASSERT_EQ(Fake().calls.size(), 1u);
        // The expected number comes from the same list as the routine's name, so this compares the
        // routine with its list entry. The literal numbers above are what pin the list itself.
        EXPECT_EQ(Fake().calls[0].message, row.message);
        EXPECT_EQ(Fake().calls[0].wParam, 0u);
        numbers.push_back(row.message);
    }
    std::sort(numbers.begin(), numbers.end());
    // Fails for a number that is missing, added, changed or repeated. `expected` must therefore
    // stay in ascending order when a request is added.
    EXPECT_EQ(numbers, expected);
    // Counts routines, not distinct messages, so both routines for 2064 are included.
    EXPECT_EQ(std::size(kTableRows), 184u);
}

// ---- Packing ----

struct Int32At {
    uint32_t at;
    int32_t value;
};
struct ByteAt {
    uint32_t at;
    uint8_t value;
};

// Offsets that a case does not list are not checked. `words` compares four bytes as a signed
// number, `bytes` a single one, for example to show that a flag did not spill into its neighbour.
struct PackingCase {
    const char* what;
    std::function<void(const HostServiceClient&)> call;
    UINT message;
    std::vector<Int32At> words;
    std::vector<ByteAt> bytes;
};

// Global so that lambdas without captures can pass them. `gRecord` is filled with 0xC3 by a later
// test and stays so, hence no test may count on its being zero.
char gNameBuffer[64] = "buffer";
uint8_t gRecord[120] = {};
double gDouble = 0;

// Calls a routine with recognisable values and compares the recorded block with the offsets listed
// for it.
TEST_F(HostRequestsTest, Packing_PutsEachValueAtItsOffset) {
    // Not a real window, just a value that is easy to recognise in the block.
    const HWND window = 0x1234;
    // Some values change width on the way. 0x1FF passed as a kind keeps its low byte, so byte 4 is
    // 0xFF and byte 5 stays 0. The value 200 passed as a signed character is 200 - 256 = -56, and
    // arrives as that in the 32-bit field.
    const PackingCase cases[] = {
        {"lock a table", [](auto& c) { c.RequestLockRepoTable(30, 8); }, 2061, {{0, 30}, {4, 8}}, {}},
        {"release a table", [](auto& c) { c.RequestReleaseRepoTable(17, 30, 8); }, 2062, {{0, 30}, {4, 8}, {8, 17}}, {}},
        {"key exists", [](auto& c) { c.RequestRepoKeyExists(2, 77, 3); }, 2127, {{0, 2}, {4, 77}, {8, 3}}, {}},
        {"catalogue question", [window](auto& c) { c.RequestAskCatalogOkCancel(window, 173, 5); }, 2059,
         {{0, 0x1234}, {4, 173}, {8, 5}}, {}},
        {"marked domain record, kind as one byte", [](auto& c) { c.RequestFindMarkedTable90Record(0x1FF); }, 2160,
         {{0, 0}}, {{4, 0xFF}, {5, 0}}},
        {"role list: letter at 12, filter at the odd offset 13",
         [window](auto& c) { c.RequestLoadRoleComboOrList(window, 'R', 3, 401, 0x01020304); }, 2052,
         {{0, 0x1234}, {4, 401}, {8, 3}, {13, 0x01020304}}, {{12, 'R'}}},
        {"list buttons: enable at 48, mode byte at 52",
         [window](auto& c) { c.RequestUpdateListDialogButtons(window, 1, nullptr, 5); }, 2056, {{0, 0x1234}, {48, 1}},
         {{52, 5}}},
        {"employee combo: extras as a byte at 12",
         [window](auto& c) { c.RequestLoadEmployeeCombo(window, 3, 44, 288); }, 2084,
         {{0, 0x1234}, {4, 44}, {8, 288}}, {{12, 3}}},
        {"employee sheet: the value as a character, sign-extended",
         [window](auto& c) { c.RequestShowEmployeeSheet(window, 200); }, 2193, {{0, 0x1234}, {4, -56}}, {}},
        {"roles sheet: the letter sign-extended", [window](auto& c) { c.RequestShowRolesSheet('H', window); }, 2073,
         {{0, 0x1234}, {4, 'H'}}, {}},
        {"code list: owner at 4", [window](auto& c) { c.RequestShowCodeList(9, window, 10, 2); }, 2194,
         {{4, 0x1234}, {8, 9}, {12, 10}, {16, 2}}, {}},
        {"applications dialog: the host window at 8", [window](auto& c) { c.RequestJyApplicationsDialog(window); },
         2216, {{4, 0x1234}}, {}},
        {"procedure report: the process at 48",
         [window](auto& c) { c.RequestWriteProcedureReportFor(window, 12); }, 2170, {{0, 0x1234}, {48, 12}}, {}},
        {"document by type: type at 48, flag byte at 52",
         [window](auto& c) { c.RequestAttachDocumentByType(window, 3, 1); }, 2128, {{0, 0x1234}, {48, 3}}, {{52, 1}}},
        {"open process: option bytes at 8 and 9", [](auto& c) { c.RequestOpenProcess(7, nullptr, 1, 0); }, 2180,
         {{0, 7}, {10, 0}}, {{8, 1}, {9, 0}}},
        {"append input phis: count at 20", [](auto& c) { c.RequestAppendInputPhiIds(40, nullptr, 6); }, 2206,
         {{12, 40}, {20, 6}}, {}},
        {"yes and no choices", [](auto& c) { c.RequestAddYesNoChoices(9, 1, 0); }, 2155, {{0, 1}, {4, 0}, {8, 9}}, {}},
        {"typed value check: the length as a double at 274",
         [](auto& c) { c.RequestValidateTypedValueText("12", 2, 30); }, 2072, {{270, 2}}, {{0, '1'}, {1, '2'}, {2, 0}}},
        {"value by type: the kind sign-extended at 44",
         [](auto& c) { c.RequestParseValueByType(-3, gNameBuffer, nullptr, 9); }, 2066, {{44, -3}, {48, 0}, {52, 0}},
         {}},
    };
    for (const PackingCase& c : cases) {
        SCOPED_TRACE(c.what);
        Fake().calls.clear();
        c.call(client_);
        const SentCall& sent = only();
        EXPECT_EQ(sent.message, c.message);
        for (const Int32At& w : c.words) EXPECT_EQ(i32At(sent, w.at), w.value) << "at " << w.at;
        for (const ByteAt& b : c.bytes) EXPECT_EQ(sent.block[b.at], b.value) << "at " << b.at;
    }
    // Sent once more because the table can compare integers only, while the limit 30 is stored as
    // a double. It begins at 274, directly behind the 32-bit length at 270.
    Fake().calls.clear();
    client_.RequestValidateTypedValueText("12", 2, 30);
    EXPECT_EQ(bytes::load_f64(only().block.data(), 274), 30.0);
}

// Pointers do not go into the 32-bit fields themselves: a token does, which the host resolves. The
// test checks that it led to the caller's own address during the call and to nothing afterwards.
TEST_F(HostRequestsTest, Addresses_TravelAsTokensThatLiveForTheCallOnly) {
    struct AddressCase {
        const char* what;
        std::function<void(const HostServiceClient&)> call;
        UINT message;
        std::vector<std::pair<uint32_t, const void*>> addresses;
    };
    char buffer[32] = "";
    int32_t flag = 1;
    // The rename case lists no addresses, as the test has no pointer of its own to compare with;
    // its two names are compared by content after the loop.
    const AddressCase cases[] = {
        {"typed value: kind at 4, addresses at 5 and 9, length at 13",
         [&](auto& c) { c.RequestFormatTypedValue(6, &gDouble, buffer, 0); }, 2078, {{5, &gDouble}, {9, buffer}}},
        {"the same for output", [&](auto& c) { c.RequestFormatTypedValueForOutput(10, &gDouble, buffer, 0); }, 26909,
         {{5, &gDouble}, {9, buffer}}},
        {"record write: the record at 12", [](auto& c) { c.RequestWriteRepoRecord(2, 26, gRecord); }, 2077,
         {{12, gRecord}}},
        {"item name: buffer at 16", [&](auto& c) { c.RequestGetRepoItemName(3, 5, buffer, 1); }, 2092, {{16, buffer}}},
        {"rename: names at 5 and 9", [](auto& c) { c.RequestRenameDataNameInAllProcesses(0, "old", "new"); }, 2184,
         {}},
        {"browse: kind at 4, path at 5", [&](auto& c) { c.RequestBrowseAttachmentFile(0, buffer, 2); }, 2094,
         {{5, buffer}}},
        {"add mode: the flag's address at 4", [&](auto& c) { c.RequestToggleListAddMode(0, &flag, "Roles", 0); }, 2054,
         {{4, &flag}}},
        {"notes block at 4", [](auto& c) { c.RequestLoadObjectNotes(gRecord); }, 2087, {{4, gRecord}}},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.what);
        Fake().calls.clear();
        c.call(client_);
        const SentCall& sent = only();
        EXPECT_EQ(sent.message, c.message);
        for (const auto& [at, address] : c.addresses) {
            // Stops the test here if no token was found, because the lookup in the next step would
            // throw on a missing offset.
            ASSERT_TRUE(sent.addresses.count(at)) << "at " << at;
            EXPECT_EQ(sent.addresses.at(at), address) << "at " << at;
            // The block still holds the token's number, but resolving it now must give null. A
            // host that kept the number could not reach the caller's memory with it later.
            EXPECT_EQ(ResolveAddressToken(bytes::load_u32(sent.block.data(), at)), nullptr) << "released";
        }
    }
    Fake().calls.clear();
    client_.RequestFormatTypedValue(6, &gDouble, buffer, 0);
    // The kind takes a single byte at 4, which pushes the two tokens to 5 and 9 and the length to
    // 9 + 4 = 13.
    EXPECT_EQ(only().block[4], 6);
    EXPECT_EQ(i32At(only(), 13), 0);
    Fake().calls.clear();
    client_.RequestRenameDataNameInAllProcesses(0, "old", "new");
    // Reading through the recorded pointers after the call works because they point at string
    // literals, which live as long as the program.
    EXPECT_STREQ(static_cast<const char*>(only().addresses.at(5)), "old");
    EXPECT_STREQ(static_cast<const char*>(only().addresses.at(9)), "new");
}

// These routines take separate values but pass the address of a record holding them, so the reply
// reads the record while the call is still running.
TEST_F(HostRequestsTest, SmallRecords_ArePassedByTheirAddress) {
    std::vector<int32_t> seen;
    Fake().reply = [&](uint8_t* block) {
        const auto* p = static_cast<const int32_t*>(ResolveAddressToken(bytes::load_u32(block, 8)));
        // Copies the four numbers out during the call. If the token does not resolve, `seen` stays
        // empty and the comparison fails.
        if (p) seen.assign(p, p + 4);
    };
    client_.RequestDrawSelectionFrame(10, 20, 30, 40, 0x55, 1);
    EXPECT_EQ(seen, (std::vector<int32_t>{10, 20, 30, 40}));
    EXPECT_EQ(i32At(only(), 4), 0x55);
    EXPECT_EQ(only().block[12], 1);
    // Emptied so that the numbers of the first call cannot make the second one pass.
    seen.clear();
    Fake().calls.clear();
    client_.RequestDrawBevelLines(0x66, 1, 2, 3, 4);
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(i32At(only(), 4), 0x66);

    // The bitmap handle and the paired record's key reach the host through their addresses.
    uint32_t handle = 0;
    // Message 2123, the bitmap preview, has its token at 8 behind two plain words; the paired
    // record request has its token at 0. The current call is already the last one in the list when
    // the reply runs.
    Fake().reply = [&](uint8_t* block) {
        const uint32_t at = Fake().calls.back().message == 2123 ? 8 : 0;
        const auto* p = static_cast<const uint32_t*>(ResolveAddressToken(bytes::load_u32(block, at)));
        handle = p ? *p : 0;
    };
    client_.RequestDrawBitmapPreview(0x77, 0x88, 0x99);
    EXPECT_EQ(handle, 0x99u);
    EXPECT_EQ(i32At(Fake().calls.back(), 0), 0x88);
    EXPECT_EQ(i32At(Fake().calls.back(), 4), 0x77);
    client_.RequestFindPairedRecordId(31, 44);
    EXPECT_EQ(handle, 31u);
    EXPECT_EQ(i32At(Fake().calls.back(), 4), 44);

    // A pattern without zeros shows where the copied record ends. It starts at 4 and is 85 bytes
    // long, so its last byte is at 4 + 85 - 1 = 88 and byte 89 must still be 0, although `gRecord`
    // goes on with 0xC3.
    for (uint8_t& b : gRecord) b = 0xC3;
    Fake().calls.clear();
    // Removes the reply above, which refers to `handle` and would look for a token in this block
    // too.
    Fake().reply = nullptr;
    client_.RequestAddTable78Record(gRecord, 5);
    EXPECT_EQ(i32At(only(), 0), 5);
    EXPECT_EQ(only().block[4], 0xC3);
    EXPECT_EQ(only().block[88], 0xC3);
    EXPECT_EQ(only().block[89], 0);  // the record is 85 bytes: the result field stays clear
}

// ---- Texts in fixed fields ----

TEST_F(HostRequestsTest, LongTexts_StayInsideTheirFields) {
    // Longer than any of the text fields used here, the largest of which has 270 bytes.
    const std::string longText(300, 'x');
    double value = 2.5;
    client_.RequestParseNumberField(longText.c_str(), &value, 0);
    const SentCall& number = only();
    // The field has 36 bytes: 35 characters and a terminator at 35. The double starts at 36, so
    // one character more would have damaged the 2.5 checked below.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(number.block.data())), std::string(35, 'x'));
    EXPECT_EQ(number.block[35], 0);
    EXPECT_EQ(bytes::load_f64(number.block.data(), 36), 2.5);
    EXPECT_EQ(i32At(number, 44), 0);

    Fake().calls.clear();
    int32_t flag = 0;
    client_.RequestToggleListAddMode(0, &flag, longText.c_str(), 3);
    // The text runs from 8 to 50 with its terminator at 51, and the byte at 52 must still hold the
    // 3 that was passed.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(only().block.data() + 8)), std::string(43, 'x'));
    EXPECT_EQ(only().block[51], 0);
    EXPECT_EQ(only().block[52], 3);

    Fake().calls.clear();
    // Zeroed and larger than the text, so the 300 copied characters are terminated.
    char padded[400] = {};
    std::memcpy(padded, longText.c_str(), longText.size());
    client_.RequestPadWithBlanks(padded, 20);
    EXPECT_EQ(i32At(only(), 270), 20);
    EXPECT_EQ(only().block[269], 0);
    // No reply is set, so the block comes back as it was sent. The caller's 300 characters shrink
    // to the 269 that fit before the terminator at 269.
    EXPECT_EQ(std::strlen(padded), 269u);  // what comes back is cut to the field as well
}

// Scripts what the host leaves in the block and checks which parts reach the caller's variables
// and which stay behind.
TEST_F(HostRequestsTest, CopiesBack_ExactlyWhatTheServiceReturns) {
    // 2093: exactly `size` bytes come back, also those beyond the text's terminator.
    Fake().reply = [](uint8_t* block) {
        // Clears from the text's end up to `size`: with "abc" and 6 these are bytes 3 to 5. The
        // '#' at 6 marks the first byte that must not be copied back.
        const int32_t size = bytes::load_i32(block, 270);
        for (int32_t i = static_cast<int32_t>(std::strlen(reinterpret_cast<char*>(block))); i < size; ++i) block[i] = 0;
        block[size] = '#';
    };
    // Bytes 4 and 5, X and Y, lie behind the terminator but within the size and must become 0; Z
    // at 6 must survive. The result is compared as memory, since a string comparison would stop at
    // byte 3.
    char text[16] = "abc\0XYZWVUT";
    client_.RequestClearTextTailBytes(text, 6);
    EXPECT_EQ(std::memcmp(text, "abc\0\0\0ZWVUT", 11), 0);  // the '#' the host left at byte 6 stays there

    // 2063: the double comes back, the normalised text stays in the block.
    Fake().reply = [](uint8_t* block) {
        std::memcpy(block, "1234.5", 7);
        bytes::store_f64(block, 36, 1234.5);
    };
    char typed[16] = "1.234,5";
    double value = 0;
    EXPECT_EQ(client_.RequestParseNumberField(typed, &value, 1), 0);
    // The host wrote "1234.5" into the block, so an unchanged text shows that just the number was
    // copied back.
    EXPECT_STREQ(typed, "1.234,5");
    EXPECT_EQ(value, 1234.5);

    // 2066: the rewritten text comes back.
    Fake().reply = [](uint8_t* block) { std::memcpy(block, "20020305", 9); };
    char date[36] = "5.3.2002";
    client_.RequestParseValueByType(4, date, nullptr, 0);
    EXPECT_STREQ(date, "20020305");

    // 2174: the handle from field 0 and the length written at 4.
    Fake().reply = [](uint8_t* block) {
        bytes::store_u32(block, 0, 0x4321);
        bytes::store_i32(block, 4, 77);
    };
    int32_t length = 0;
    EXPECT_EQ(client_.RequestReadLongText(12, &length, 1), 0x4321u);
    EXPECT_EQ(length, 77);
    // The request's own words are visible here because the call was recorded before the reply
    // wrote the handle and the length.
    EXPECT_EQ(i32At(Fake().calls.back(), 8), 12);
    EXPECT_EQ(i32At(Fake().calls.back(), 12), 1);

    // 2241: the table window at 0; the column and row counts from 4 and 8, the texts' handle from 12.
    Fake().reply = [](uint8_t* block) {
        bytes::store_i32(block, 4, 3);
        bytes::store_i32(block, 8, 5);
        bytes::store_u32(block, 12, 0x5678);
    };
    int32_t columns = 0, rows = 0;
    EXPECT_EQ(client_.RequestTableWindowTexts(static_cast<HWND>(0x99), &columns, &rows), 0x5678u);
    EXPECT_EQ(i32At(Fake().calls.back(), 0), 0x99);
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(rows, 5);

    // 2214: the whole 32-bit field into which the host wrote one byte.
    Fake().reply = [](uint8_t* block) { block[4] = 9; };
    // Gives 9 because the other three bytes of the field are still 0; a block that was not cleared
    // before sending would give another number.
    EXPECT_EQ(client_.RequestGetProcessDiagramKind(3), 9);

    // 2041 and 2163: the result texts into the caller's buffer.
    Fake().reply = [](uint8_t* block) { std::memcpy(block + 4, "Resource", 9); };
    char shortText[32] = "old";
    // The routine returns the caller's own buffer, so the pointers are compared as well as the
    // text. The host's answer lies at 4, behind the first word.
    EXPECT_EQ(client_.RequestLoadShortString(863, shortText), shortText);
    EXPECT_STREQ(shortText, "Resource");
    Fake().reply = [](uint8_t* block) { std::memcpy(block, "20240309101112", 15); };
    char stamp[288] = "";
    client_.RequestMakeTimestampDigits(stamp);
    EXPECT_STREQ(stamp, "20240309101112");
}

// The result is widened to 64 bits so that signed and unsigned 32-bit answers compare alike.
struct AnswerCase {
    const char* what;
    uint32_t at;
    std::function<int64_t(const HostServiceClient&)> call;
};

// Writes 4711 at one offset and leaves the rest of the block as the client packed it, so a routine
// that read another field would return something else.
TEST_F(HostRequestsTest, Answers_ComeFromTheirResultField) {
    const AnswerCase cases[] = {
        {"lock code at 8", 8, [](auto& c) { return c.RequestLockRepoTable(2, 0); }},
        {"button at 16", 16, [](auto& c) { return c.RequestAskCatalogOkCancel(0, 44, 0); }},
        {"exists at 12", 12, [](auto& c) { return c.RequestRepoKeyExists(2, 1, 0); }},
        {"new key at 4", 4, [](auto& c) { return c.RequestNextRepoKey(26); }},
        {"record status at 8", 8, [](auto& c) { return c.RequestWriteRepoRecord(1, 26, gRecord); }},
        {"procedure record at 89", 89, [](auto& c) { return c.RequestAddTable78Record(gRecord, 1); }},
        {"rename at 13", 13, [](auto& c) { return c.RequestRenameDataNameInAllProcesses(0, "a", "b"); }},
        {"browse at 13", 13, [](auto& c) { return c.RequestBrowseAttachmentFile(0, gNameBuffer, 1); }},
        {"identifier check at 282", 282, [](auto& c) { return c.RequestSanitizeIdentifier(gNameBuffer, 20); }},
        {"number at 52", 52, [](auto& c) { return c.RequestParseNumberField("1", &gDouble, 0); }},
        {"percent at 12", 12, [](auto& c) { return c.RequestReadPercentControl(0, 1, nullptr); }},
        {"duration at 16", 16, [](auto& c) { return c.RequestReadDurationControls(0, 1, 2, nullptr); }},
        {"dialog colour at 12", 12, [](auto& c) { return c.GetHostDialogColor(1, 2, 3); }},
        {"slots at 12", 12, [](auto& c) { return c.RequestCheckProcessSlots(); }},
        {"header word at 0", 0, [](auto& c) { return c.RequestGetProcessHeaderWord(4); }},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.what);
        Fake().reply = [at = c.at](uint8_t* block) { bytes::store_i32(block, at, 4711); };
        EXPECT_EQ(c.call(client_), 4711);
    }
    // Offset 16 is where the catalogue question finds its button. This routine must ignore the 2
    // there and return the 0 of the window procedure.
    Fake().reply = [](uint8_t* block) { bytes::store_i32(block, 16, 2); };
    EXPECT_EQ(client_.RequestShowCatalogError(0, 44, 0), 0);  // the message's own answer
}

// ---- Without a host window ----

TEST_F(HostRequestsTest, WithoutHostWindow_NothingIsSentAndResultsSayUnserved) {
    HostServiceClient none;
    char text[32] = "old";
    EXPECT_EQ(none.RequestGetHostValue(4), -1);
    EXPECT_EQ(none.RequestRepoKeyExists(2, 1, 3), 1);
    EXPECT_EQ(none.RequestLockRepoTable(2, 3), -1);
    EXPECT_EQ(none.RequestWriteRepoRecord(1, 26, gRecord), 99);
    EXPECT_EQ(none.RequestWriteRepoTable(26), 99);
    EXPECT_EQ(none.RequestAskCatalogOkCancel(0, 44, 0), 0);
    // The returned text is empty and not the "old" that the buffer held before.
    EXPECT_STREQ(none.RequestLoadShortString(863, text), "");
    // The workspace: no process current, none to select, open or read.
    uint8_t header[421] = {};
    EXPECT_EQ(none.workspaceProcessId(), 0);
    EXPECT_EQ(none.selectProcess(3), 10);
    EXPECT_EQ(none.openProcess(3), 1);
    EXPECT_EQ(none.readProcessHeader(3, header), 1);
    EXPECT_EQ(none.readProcessRecord(3, header), 1);
    EXPECT_EQ(none.noteText(1341, 7), "");
    // The fixture's window exists and would have recorded a request, so an empty list shows that
    // nothing was sent.
    EXPECT_TRUE(Fake().calls.empty());
}

// Without a window the status is 1 and the other reply values repeat the request's. For table 45
// the count comes back as 45 although nothing was found, so a caller must look at the status
// before it uses the count or the handles.
TEST_F(HostRequestsTest, RepositoryRequest_WithoutHostWindow_AnswersStatus1AndTheRequestsValues) {
    const HostRepoRequest requests[] = {{301, 26, 0, 0, 0x55}, {311, 45, 7, 3, 0x1234}, {111, 2, 1, 0, 0}};
    HostServiceClient none;
    for (const HostRepoRequest& r : requests) {
        const HostRepoReply reply = none.SendHostRequest(r);
        EXPECT_EQ(reply.status, 1);
        EXPECT_EQ(reply.count, r.table);
        EXPECT_EQ(reply.recordNumber, r.argument);
        EXPECT_EQ(reply.records, static_cast<HGLOBAL>(r.field));
        EXPECT_EQ(reply.block, r.key);
    }
    EXPECT_TRUE(Fake().calls.empty());
}

// Request and reply use the same 20 bytes: five words at 0, 4, 8, 12 and 16. The reply's words are
// status, count, record number, records and block, in that order.
TEST_F(HostRequestsTest, RepositoryRequest_TravelsInTheSharedBlock) {
    Fake().reply = [](uint8_t* block) {
        const int32_t reply[5] = {0, 3, 17, 0x0A0B, 0x0C0D};
        for (int i = 0; i < 5; ++i) bytes::store_i32(block, 4 * i, reply[i]);
    };
    const HostRepoReply reply = client_.SendHostRequest({301, 26, 1, 2, 0x99});
    const SentCall& sent = only();
    EXPECT_EQ(sent.message, 1224u);
    const int32_t request[5] = {301, 26, 1, 2, 0x99};
    // Still the request's words, since they were copied before the reply overwrote them.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(i32At(sent, 4 * i), request[i]);
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(reply.count, 3);
    EXPECT_EQ(reply.recordNumber, 17);
    EXPECT_EQ(reply.records, 0x0A0Bu);
    EXPECT_EQ(reply.block, 0x0C0Du);

    SetWindowLongA(host_, 0, 0);  // a host without its block answers that it could not serve
    // Status 99 sets this case apart from a client without any window, which answers 1.
    EXPECT_EQ(client_.SendHostRequest({301, 26, 1, 2, 0x99}).status, 99);
    SetWindowLongA(host_, 0, static_cast<LONG>(Fake().shared));
}

}  // namespace
