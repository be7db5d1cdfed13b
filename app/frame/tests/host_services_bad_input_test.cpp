// Bad input from a library: a missing argument block, size fields beyond the text fields they
// describe, text blocks shorter than their stated length, address fields that hold no registered
// address, and table numbers beyond the directory. Each gets an error status or a bounded result,
// never a write outside the block or a crash.
#include "app/frame/tests/host_services_fixture.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using namespace host_block;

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

TEST_F(HostServicesBadInputTest, PadWidthBeyondTheField_PadsOnlyWithinIt) {
    std::vector<uint8_t> bytes = block(pad_blanks::size, 16);
    HostBlock b = view(bytes, pad_blanks::size);
    b.set(pad_blanks::text, "Name");
    b.set(pad_blanks::width, 100000);
    EXPECT_EQ(send(2049, bytes), 0);
    std::string text = b.get(pad_blanks::text);
    EXPECT_EQ(text, "Name" + std::string(265, ' '));
    EXPECT_EQ(b.get(pad_blanks::width), 100000);
    EXPECT_TRUE(CanariesIntact(bytes, pad_blanks::size.bytes));
}

TEST_F(HostServicesBadInputTest, TailClearBeyondTheField_StaysInsideIt) {
    std::vector<uint8_t> bytes = block(tail_bytes::size, 16);
    HostBlock b = view(bytes, tail_bytes::size);
    std::fill(bytes.begin(), bytes.begin() + 270, 'x');
    bytes[3] = 0;
    b.set(tail_bytes::length, 5000);
    EXPECT_EQ(send(2093, bytes), 0);
    EXPECT_TRUE(std::all_of(bytes.begin() + 3, bytes.begin() + 270, [](uint8_t c) { return c == 0; }));
    EXPECT_EQ(b.get(tail_bytes::length), 5000);
    EXPECT_TRUE(CanariesIntact(bytes, tail_bytes::size.bytes));
}

TEST_F(HostServicesBadInputTest, UnterminatedTextField_IsReadOnlyWithinTheField) {
    std::vector<uint8_t> bytes = block(time_of_day::size, 16);
    std::fill(bytes.begin(), bytes.begin() + 270, '9');
    view(bytes, time_of_day::size).set(time_of_day::length, 270);
    EXPECT_EQ(send(2159, bytes), 0);
    EXPECT_EQ(view(bytes, time_of_day::size).get(time_of_day::result), 1);
    EXPECT_TRUE(CanariesIntact(bytes, time_of_day::size.bytes));
}

TEST_F(HostServicesBadInputTest, LongTextLongerThanItsBlock_IsNotStored) {
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
    std::vector<uint8_t> bytes = block(long_text::size);
    HostBlock b = view(bytes, long_text::size);
    b.set(long_text::text, text);
    b.set(long_text::length, 4096);
    b.set(long_text::key, 55);
    EXPECT_EQ(send(2095, bytes), 0);
    EXPECT_EQ(b.get(long_text::key), 0);
    EXPECT_EQ(b.get(long_text::text), text);
    GlobalFree(text);
}

TEST_F(HostServicesBadInputTest, UnregisteredAddressFields_AreNotFollowed) {
    std::vector<uint8_t> name = block(item_name::size);
    HostBlock b = view(name, item_name::size);
    b.set(item_name::table, 2);
    b.set(item_name::key, 1);
    b.set(item_name::buffer, 0xDEAD0001u);
    EXPECT_EQ(send(2092, name), 0);
    EXPECT_EQ(b.get(item_name::result), 1);

    std::vector<uint8_t> trim = block(trim_name::size);
    view(trim, trim_name::size).set(trim_name::text, 0xDEAD0002u);
    view(trim, trim_name::size).set(trim_name::result, 7);
    EXPECT_EQ(send(2026, trim), 0);
    EXPECT_EQ(view(trim, trim_name::size).get(trim_name::result), 7);
}

TEST_F(HostServicesBadInputTest, TablesBeyondTheDirectory_AnswerTheirFailureValues) {
    std::vector<uint8_t> lock = block(table_lock::size);
    view(lock, table_lock::size).set(table_lock::table, 9999);
    EXPECT_EQ(send(2061, lock), 0);
    EXPECT_EQ(view(lock, table_lock::size).get(table_lock::code), -1);
    EXPECT_EQ(send(2062, lock), 0);

    std::vector<uint8_t> next = block(key_result::size);
    view(next, key_result::size).set(key_result::key, 9999);
    view(next, key_result::size).set(key_result::result, 7);
    EXPECT_EQ(send(2075, next), 0);
    EXPECT_EQ(view(next, key_result::size).get(key_result::result), 0);

    EXPECT_EQ(send(1924, 9999, 0), -1);

    char name[64] = "untouched";
    DWORD token = MakeAddressToken(name);
    std::vector<uint8_t> item = block(item_name::size);
    view(item, item_name::size).set(item_name::table, 9999);
    view(item, item_name::size).set(item_name::key, 1);
    view(item, item_name::size).set(item_name::buffer, token);
    EXPECT_EQ(send(2092, item), 0);
    EXPECT_STREQ(name, "untouched");
    ReleaseAddressToken(token);
}

}  // namespace
