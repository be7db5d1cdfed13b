// Bad input from a library: a missing argument block, size fields beyond the text fields they
// describe, text blocks shorter than their stated length, address fields that hold no registered
// address, and table numbers beyond the directory. Each gets an error status or a bounded result,
// never a write outside the block or a crash. Blocks are built at the protocol's offsets, stated
// here as numbers.
#include "app/frame/tests/host_services_fixture.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr uint8_t kCanary = 0xA5;

class HostServicesBadInputTest : public HostServicesTest {
protected:
    void SetUp() override {
        HostServicesTest::SetUp();
        createSmallOrganisation();
    }
    static bool CanariesIntact(const std::vector<uint8_t>& bytes, size_t from) {
        return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                           [](uint8_t b) { return b == kCanary; });
    }
};

TEST_F(HostServicesBadInputTest, NullBlock_AnswersTheBadArgumentsStatusAndRunsNothing) {
    for (UINT n : {1328u, 1335u, 1336u, 1337u, 1340u, 1341u, 1342u, 1343u, 1724u, 1827u, 1934u, 3026u, 4155u, 2024u,
                   2036u, 2041u, 2049u, 2059u, 2067u, 2076u, 2077u, 2092u, 2095u, 2106u, 2135u, 2180u, 2200u, 2217u,
                   9057u, 26909u, 101034u}) {
        EXPECT_EQ(send(n, 0, 0), kHostBadArguments) << n;
    }
    EXPECT_TRUE(presenter_->boxes().empty());
}

// 2049: +0 t[270] in/out text; +270 i32 width.
TEST_F(HostServicesBadInputTest, PadWidthBeyondTheField_PadsOnlyWithinIt) {
    std::vector<uint8_t> bytes = block(274, 16);
    std::memcpy(bytes.data(), "Name", 4);
    bytes::store_i32(bytes.data(), 270, 100000);
    EXPECT_EQ(send(2049, bytes), 0);
    EXPECT_EQ(bytes::load_text(bytes.data(), 0, 270), "Name" + std::string(265, ' '));
    EXPECT_EQ(bytes::load_i32(bytes.data(), 270), 100000);
    EXPECT_TRUE(CanariesIntact(bytes, 274));
}

// 2093: +0 t[270] text; +270 i32 size.
TEST_F(HostServicesBadInputTest, TailClearBeyondTheField_StaysInsideIt) {
    std::vector<uint8_t> bytes = block(274, 16);
    std::fill(bytes.begin(), bytes.begin() + 270, 'x');
    bytes[3] = 0;
    bytes::store_i32(bytes.data(), 270, 5000);
    EXPECT_EQ(send(2093, bytes), 0);
    EXPECT_TRUE(std::all_of(bytes.begin() + 3, bytes.begin() + 270, [](uint8_t c) { return c == 0; }));
    EXPECT_EQ(bytes::load_i32(bytes.data(), 270), 5000);
    EXPECT_TRUE(CanariesIntact(bytes, 274));
}

// 2159: +0 t[270] in/out time text; +270 i32 length; +282 out i32.
TEST_F(HostServicesBadInputTest, UnterminatedTextField_IsReadOnlyWithinTheField) {
    std::vector<uint8_t> bytes = block(286, 16);
    std::fill(bytes.begin(), bytes.begin() + 270, '9');
    bytes::store_i32(bytes.data(), 270, 270);
    EXPECT_EQ(send(2159, bytes), 0);
    EXPECT_EQ(bytes::load_i32(bytes.data(), 282), 1);
    EXPECT_TRUE(CanariesIntact(bytes, 286));
}

// 2095: +0 h32 text block; +4 i32 length; +8 out i32 new text key; +12 i32 texts.
TEST_F(HostServicesBadInputTest, LongTextLongerThanItsBlock_IsNotStored) {
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
    std::vector<uint8_t> bytes = block(16);
    bytes::store_u32(bytes.data(), 0, static_cast<uint32_t>(text));
    bytes::store_i32(bytes.data(), 4, 4096);
    bytes::store_i32(bytes.data(), 8, 55);
    EXPECT_EQ(send(2095, bytes), 0);
    EXPECT_EQ(bytes::load_i32(bytes.data(), 8), 0);
    EXPECT_EQ(bytes::load_u32(bytes.data(), 0), static_cast<uint32_t>(text));
    GlobalFree(text);
}

// 2092: +0 i32 table; +4 i32 key; +8 i32 option; +12 out i32; +16 p32 name buffer.
// 2026: +0 p32 text; +4 i32 length; +8 out i32.
TEST_F(HostServicesBadInputTest, UnregisteredAddressFields_AreNotFollowed) {
    std::vector<uint8_t> name = block(20);
    bytes::store_i32(name.data(), 0, 2);
    bytes::store_i32(name.data(), 4, 1);
    bytes::store_u32(name.data(), 16, 0xDEAD0001u);
    EXPECT_EQ(send(2092, name), 0);
    EXPECT_EQ(bytes::load_i32(name.data(), 12), 1);

    std::vector<uint8_t> trim = block(12);
    bytes::store_u32(trim.data(), 0, 0xDEAD0002u);
    bytes::store_i32(trim.data(), 8, 7);
    EXPECT_EQ(send(2026, trim), 0);
    EXPECT_EQ(bytes::load_i32(trim.data(), 8), 7);
}

// 2061 and 2062: +0 i32 table; +4 i32 index field; +8 i32 state code. 2075: +0 i32 table; +4 out
// i32. 2092 as above.
TEST_F(HostServicesBadInputTest, TablesBeyondTheDirectory_AnswerTheirFailureValues) {
    std::vector<uint8_t> lock = block(12);
    bytes::store_i32(lock.data(), 0, 9999);
    EXPECT_EQ(send(2061, lock), 0);
    EXPECT_EQ(bytes::load_i32(lock.data(), 8), -1);
    EXPECT_EQ(send(2062, lock), 0);

    std::vector<uint8_t> next = block(8);
    bytes::store_i32(next.data(), 0, 9999);
    bytes::store_i32(next.data(), 4, 7);
    EXPECT_EQ(send(2075, next), 0);
    EXPECT_EQ(bytes::load_i32(next.data(), 4), 0);

    EXPECT_EQ(send(1924, 9999, 0), -1);

    char name[64] = "untouched";
    DWORD token = MakeAddressToken(name);
    std::vector<uint8_t> item = block(20);
    bytes::store_i32(item.data(), 0, 9999);
    bytes::store_i32(item.data(), 4, 1);
    bytes::store_u32(item.data(), 16, token);
    EXPECT_EQ(send(2092, item), 0);
    EXPECT_STREQ(name, "untouched");
    ReleaseAddressToken(token);
}

}  // namespace
