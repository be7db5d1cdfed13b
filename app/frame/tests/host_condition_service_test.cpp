// Host service 1337 as a workflow exporter calls it: the owner structure, the two 1,500-byte text
// buffers and the rows travel in the block; the host completes the second text from the first and
// puts the number format back. Offsets are the protocol's numbers.
#include "app/frame/tests/host_services_fixture.h"

#include "app/calc/expression_services.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

class HostConditionServiceTest : public HostServicesTest {
protected:
    void SetUp() override {
        HostServicesTest::SetUp();
        createSmallOrganisation();
        field(301, "Shipment", 4);
        field(302, "Order", 4);
        field(303, "Items", 1);
        field(304, "Price", 2);
        member(31, 301, 302, "OrderIn", 0);
        member(32, 302, 303, "", 5);
        member(33, 302, 304, "", 0);
    }
    static void field(int32_t key, const char* name, uint8_t type) {
        std::vector<uint8_t> f(348, 0);
        bytes::store_i32(f.data(), 0, key);
        std::memset(f.data() + 4, ' ', 35);
        std::memcpy(f.data() + 4, name, std::strlen(name));
        f[40] = type;
        ASSERT_EQ(addOrgRecord(58, f), 0);
    }
    static void member(int32_t key, int32_t structure, int32_t memberField, const char* name, int32_t arraySize) {
        std::vector<uint8_t> m(222, 0);
        bytes::store_i32(m.data(), 0, key);
        bytes::store_i32(m.data(), 4, structure);
        bytes::store_i32(m.data(), 8, memberField);
        std::memcpy(m.data() + 17, name, std::strlen(name));
        bytes::store_i32(m.data(), 57, arraySize);
        ASSERT_EQ(addOrgRecord(59, m), 0);
    }
    // Row "00" or "01": a field path (id, index pairs) compared with operator 6 or 8 to a constant.
    static std::vector<uint8_t> row(const char* number, uint8_t op, std::vector<std::pair<int32_t, int32_t>> path,
                                    uint8_t constantType, const void* constant) {
        std::vector<uint8_t> r(94, 0);
        std::memcpy(r.data() + 4, number, 2);
        r[7] = op;
        r[8] = '1';
        r[9] = constantType;
        for (size_t i = 0; i < path.size(); ++i) {
            bytes::store_i32(r.data(), 14 + i * 8, path[i].first);
            bytes::store_i32(r.data(), 18 + i * 8, path[i].second);
        }
        r[46] = '0';
        r[47] = constantType;
        std::memcpy(r.data() + 48, constant, 4);
        return r;
    }

    struct Sent {
        std::string first, second;
        bool inside = true;
    };
    Sent convert(std::vector<uint8_t> rows, int32_t count, int32_t owner, int32_t numberFlag, WPARAM wParam,
                 bool withSecond = true) {
        std::vector<char> first(1500 + 8, '#'), second(1500 + 8, '#');
        const DWORD firstToken = MakeAddressToken(first.data());
        const DWORD secondToken = withSecond ? MakeAddressToken(second.data()) : 0;
        const DWORD rowsToken = MakeAddressToken(rows.data());
        std::vector<uint8_t> b = block(28);
        bytes::store_i32(b.data(), 4, owner);
        bytes::store_u32(b.data(), 8, firstToken);
        bytes::store_u32(b.data(), 12, rowsToken);
        bytes::store_i32(b.data(), 16, count);
        bytes::store_i32(b.data(), 20, numberFlag);
        bytes::store_u32(b.data(), 24, secondToken);
        EXPECT_EQ(send(1337, b, wParam), 0);
        ReleaseAddressToken(firstToken);
        if (secondToken != 0) ReleaseAddressToken(secondToken);
        ReleaseAddressToken(rowsToken);
        Sent out;
        out.first = first.data();
        out.second = withSecond ? std::string(second.data()) : std::string("-");
        out.inside = std::all_of(first.begin() + 1500, first.end(), [](char c) { return c == '#'; }) &&
                     std::all_of(second.begin() + 1500, second.end(), [](char c) { return c == '#'; });
        return out;
    }
};

TEST_F(HostConditionServiceTest, ExporterGetsBothNotationsAndTheFormatFlagIsReset) {
    const int32_t two = 2;
    const float price = 2.5f;
    std::vector<uint8_t> rows = row("00", 6, {{302, -1}, {303, 2}}, 1, &two);
    const std::vector<uint8_t> inner = row("01", 8, {{302, -1}, {304, -1}}, 2, &price);
    struct Case {
        const char* what;
        int32_t count;
        int32_t owner;
        int32_t flag;
        WPARAM wParam;
        bool withSecond;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"checked, member named in the owner", 1, 301, 1, 0, true, "OrderIn.Items[2]> 2 ", "OrderIn.Items(2)> 2 "},
        {"no second buffer", 1, 301, 1, 0, false, "OrderIn.Items[2]> 2 ", "-"},
        {"fields outside the owner refused", 1, 302, 1, 0, true, "", ""},
        {"fields outside the owner, check skipped", 1, 302, 1, 2, true, "Order.Items[2]> 2 ", "Order.Items(2)> 2 "},
        {"no rows", 0, 301, 1, 0, true, "", ""},
    };
    for (const Case& c : cases) {
        const Sent s = convert(rows, c.count, c.owner, c.flag, c.wParam, c.withSecond);
        EXPECT_EQ(s.first, c.first) << c.what;
        EXPECT_EQ(s.second, c.second) << c.what;
        EXPECT_TRUE(s.inside) << c.what;
        EXPECT_EQ(ConditionBuilderMode(), 1) << c.what;
    }
    // Two rows joined by AND (row 02): the inner rows' right constants as "%d" and "%f" with flag 0.
    rows.insert(rows.end(), inner.begin(), inner.end());
    std::vector<uint8_t> root(94, 0);
    std::memcpy(root.data() + 4, "02", 2);
    root[7] = 12;
    root[8] = '2';
    std::memcpy(root.data() + 10, "000", 3);
    root[46] = '2';
    std::memcpy(root.data() + 48, "001", 3);
    rows.insert(rows.end(), root.begin(), root.end());
    const Sent plain = convert(rows, 3, 301, 0, 0);
    EXPECT_EQ(plain.first, "OrderIn.Items[2]> 2  AND OrderIn.Price= 2.500000 ");
    EXPECT_EQ(plain.second, "OrderIn.Items(2)> 2  AND OrderIn.Price= 2.500000 ");
    EXPECT_EQ(ConditionBuilderMode(), 1);
    EXPECT_EQ(convert(rows, 3, 301, 1, 0).first, "OrderIn.Items[2]> 2  AND OrderIn.Price= 2.50 ");
}

}  // namespace
