// Conditions written for the workflow engines from their rows: member names of the owner
// structure, quoted scopes, the two subscript notations, the plain number format, the export
// check, and texts that stay within the caller's 1,500-byte buffers. Offsets and codes are literals.
#include "app/calc/tests/expression_fixture.h"

#include "app/calc/expression_services.h"
#include "app/store/repository.h"
#include "platform/win32/bytes.h"
#include "shared/records/process_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kShipment = 230;   // a structure whose member Order is named OrderIn
constexpr int32_t kItems = 231;      // an int member of Order, an array of 5 there
constexpr int32_t kApprove01 = 12, kApprove00 = 13, kCheckIn03 = 14;

struct ExportTexts {
    int32_t result = 0;
    std::string first, second;
    bool inside = true;  // nothing written past either 1,500-byte buffer
};

// Adds a structure that renames one of its members and three elements that serve as scopes, and
// supplies build, which runs the builder on rows written by hand or taken from the parser.
class ConditionExportTest : public ExpressionFixture {
protected:
    void SetUp() override {
        ExpressionFixture::SetUp();
        addField(kShipment, "Shipment", 4);
        addField(kItems, "Items", 1);
        // Order appears in Shipment as OrderIn, so a text that says Order instead took the field's
        // name and not the member's.
        addNamedMember(10, kShipment, kFieldOrder, "OrderIn");
        // The blank member name makes the builder fall back to the field's own name, Items. The
        // array size of 5 allows subscripts 0 to 4.
        addNamedMember(11, kFieldOrder, kItems, "", 5);
        addScopeElement(kApprove01, "Approve", "01");
        addScopeElement(kApprove00, "Approve", "00");
        addScopeElement(kCheckIn03, "Check.In", "03");
        // The mode outlives a single build, so it is set to 1 before each test and again in
        // TearDown; a test that switches it to 0 cannot affect the next one.
        SetConditionBuilderMode(1);
    }
    void TearDown() override {
        SetConditionBuilderMode(1);
        ExpressionFixture::TearDown();
    }

    // The name is padded with blanks to 35 bytes and has no closing zero, so it must not be longer
    // than that. An array size of 0 marks a member that takes no subscript.
    static void addNamedMember(int32_t key, int32_t structure, int32_t field, const std::string& name,
                               int32_t arraySize = 0) {
        RowBytes m(222, 0);
        bytes::store_i32(m.data(), 0, key);
        bytes::store_i32(m.data(), 4, structure);
        bytes::store_i32(m.data(), 8, field);
        std::memset(m.data() + 17, ' ', 35);
        std::memcpy(m.data() + 17, name.data(), name.size());
        bytes::store_i32(m.data(), 57, arraySize);
        ASSERT_EQ(addOrgRecord(59, m), 0);
    }
    // The two digits at byte 248 become the suffix of the quoted scope: Approve with 01 is written
    // Approve_01, while 00 adds nothing.
    static void addScopeElement(int32_t key, const std::string& name, const char* number) {
        RowBytes e(records::element_record::size.bytes, 0);
        bytes::store_i32(e.data(), 4, key);
        std::memset(e.data() + 12, ' ', 235);
        std::memcpy(e.data() + 12, name.data(), name.size());
        std::memcpy(e.data() + 248, number, 2);
        e[350] = 1;
        RepoTableLock lock(15, 1);
        ASSERT_EQ(RunRepoRequest(repo_op::Add, 15, 1, 1, e.data()).status, 0);
    }
    // Constants travel as the four raw bytes of the value. Those of 5 include zero bytes, so the
    // string is built by length and not from a C string.
    static std::string int32Data(int32_t v) {
        std::string d(4, '\0');
        bytes::store_i32(d.data(), 0, v);
        return d;
    }
    // Runs the builder over a copy of the rows into two canaried 1,500-byte buffers.
    static ExportTexts build(std::vector<RowBytes> rows, int32_t owner, WPARAM wParam = 0, int32_t count = -1) {
        std::vector<uint8_t> block;
        for (const RowBytes& r : rows) block.insert(block.end(), r.begin(), r.end());
        // Keeps room for one 94-byte row, so the block has storage even when no rows are passed.
        block.resize(std::max<size_t>(block.size(), 94));
        // The 16 extra characters behind each buffer must still be # after the call; one changed
        // character there means that a text ran past byte 1,500.
        std::vector<char> first(1500 + 16, '#'), second(1500 + 16, '#');
        ExportTexts out;
        out.result = BuildConditionExpression(count < 0 ? static_cast<int32_t>(rows.size()) : count, block.data(), owner,
                                              first.data(), second.data(), wParam);
        out.first = first.data();
        out.second = second.data();
        out.inside = std::all_of(first.begin() + 1500, first.end(), [](char c) { return c == '#'; }) &&
                     std::all_of(second.begin() + 1500, second.end(), [](char c) { return c == '#'; });
        return out;
    }
};

// A path lists field ids with their subscripts, -1 for none, and wParam 2 turns the export check
// off. The second text repeats the path with round brackets and stays empty when no component has
// a subscript. A scope that names no element is left out, and an unknown field leaves its part
// blank, hence ".Total".
TEST_F(ConditionExportTest, FieldsScopesAndSubscripts) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> path;
        int32_t scope;
        int32_t owner;
        WPARAM wParam;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {"member named in the owner", {{210, -1}, {231, 2}}, 0, 230, 0, "OrderIn.Items[2]> 5 ", "OrderIn.Items(2)"},
        {"subscript without an owner", {{209, 1}}, 0, 0, 2, "List[1]> 5 ", "List(1)"},
        {"two subscripts", {{210, 1}, {231, 2}}, 0, 230, 2, "OrderIn[1].Items[2]> 5 ", "OrderIn(1).Items(2)"},
        {"member without a name", {{210, -1}, {211, -1}}, 0, 230, 0, "OrderIn.Total> 5 ", ""},
        {"block scope", {{201, -1}}, -1, 0, 2, "_BLOCK:A> 5 ", ""},
        {"scope with number 01", {{201, -1}}, 12, 0, 2, "\"Approve_01\":A> 5 ", ""},
        {"scope with number 00", {{201, -1}}, 13, 0, 2, "\"Approve\":A> 5 ", ""},
        {"scope name sanitised", {{201, -1}}, 14, 0, 2, "\"Check_In_03\":A> 5 ", ""},
        {"scope of no element", {{201, -1}}, 77, 0, 2, "A> 5 ", ""},
        {"field not listed", {{999, -1}, {211, -1}}, 0, 0, 2, ".Total> 5 ", ""},
        {"outside the owner, unchecked", {{201, -1}}, 0, 230, 2, "A> 5 ", ""},
    };
    for (const Case& c : cases) {
        // Operator 6 is the greater-than sign. The left operand, kind 1, is a field reference and
        // the right one, kind 0, a constant, which is written with a blank on both sides.
        const ExportTexts t = build({row(0, "00", 6, '1', 1, reference(c.scope, c.path), '0', 1, int32Data(5))}, c.owner, c.wParam);
        EXPECT_EQ(t.result, 0) << c.what;
        EXPECT_EQ(t.first, c.first) << c.what;
        EXPECT_EQ(t.second, c.second) << c.what;
        EXPECT_TRUE(t.inside) << c.what;
    }
}

// Here wParam stays 0, so the check is on and the path is followed from Shipment downwards. A
// single bad component refuses the whole condition with -1 and clears both texts, including the
// parts before it that were valid.
TEST_F(ConditionExportTest, ExportCheckRefusesWithEmptyTexts) {
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> path;
        int32_t scope;
    };
    const Case cases[] = {
        {"first component outside the owner", {{201, -1}}, 0},
        {"later component outside its structure", {{210, -1}, {201, -1}}, 0},
        {"subscript at the array size", {{210, -1}, {231, 5}}, 0},
        {"subscript on no array", {{210, -1}, {211, 0}}, 0},
        {"field that does not exist", {{210, -1}, {999, -1}}, 0},
        {"scoped path with a missing field", {{998, -1}}, 12},
    };
    for (const Case& c : cases) {
        const ExportTexts t = build({row(0, "00", 6, '1', 1, reference(c.scope, c.path), '0', 1, int32Data(5))}, 230);
        EXPECT_EQ(t.result, -1) << c.what;
        EXPECT_EQ(t.first, "") << c.what;
        EXPECT_EQ(t.second, "") << c.what;
    }
    // The highest subscript passes; a scoped path is not held to the owner structure.
    EXPECT_EQ(build({row(0, "00", 6, '1', 1, reference(0, {{210, -1}, {231, 4}}), '0', 1, int32Data(5))}, 230).first,
              "OrderIn.Items[4]> 5 ");
    // A is no member of Shipment and was refused without a scope above; with scope 12 the same
    // path passes. The scoped case in the table fails only because field 998 does not exist.
    EXPECT_EQ(build({row(0, "00", 6, '1', 1, reference(12, {{201, -1}}), '0', 1, int32Data(5))}, 230).first,
              "\"Approve_01\":A> 5 ");
}

TEST_F(ConditionExportTest, PlainNumbersOnlyInInnerRowsRightConstants) {
    std::vector<RowBytes> rows;
    // The parser gives three rows: the two comparisons and the OR that joins them as the root.
    // Both constants therefore sit in inner rows, where the mode decides between 2.500000 and
    // 2.50.
    ASSERT_EQ(parse("A = 5 OR Total = 2.5", rows), 0);
    ASSERT_EQ(rows.size(), 3u);
    std::vector<RowBytes> root;
    ASSERT_EQ(parse("Total = 2.5", root), 0);
    struct Case {
        int32_t flag;
        const std::vector<RowBytes>* rows;
        const char* first;
    };
    const Case cases[] = {
        {0, &rows, "A= 5  OR Total= 2.500000 "},
        {1, &rows, "A= 5  OR Total= 2.50 "},
        {0, &root, "Total= 2.50 "},  // the root row's constant keeps the number format
    };
    for (const Case& c : cases) {
        SetConditionBuilderMode(c.flag);
        const ExportTexts t = build(*c.rows, 0, 2);
        EXPECT_EQ(t.result, 0) << c.first;
        EXPECT_EQ(t.first, c.first);
    }
    // A large integer in "%d", a negative float in "%f".
    SetConditionBuilderMode(0);
    float negative = -1234.5f;
    std::string floatData(4, '\0');
    std::memcpy(floatData.data(), &negative, 4);
    // The third row joins the results of rows 000 and 001, which makes the first two inner rows.
    // Each comparison ends in a blank and AND brings its own, hence the two blanks in the expected
    // text.
    const std::vector<RowBytes> big = {row(0, "00", 8, '1', 1, reference(0, {{201, -1}}), '0', 1, int32Data(2000000000)),
                                       row(0, "01", 8, '1', 2, reference(0, {{211, -1}}), '0', 2, floatData),
                                       row(0, "02", 12, '2', 3, "000", '2', 3, "001")};
    EXPECT_EQ(build(big, 0, 2).first, "A= 2000000000  AND Total= -1234.500000 ");
}

TEST_F(ConditionExportTest, RowsAreSortedInPlaceAndBadCountsRefused) {
    // The root comes first in the block although it refers to row 000, so the text can only be
    // right if the rows are put in number order before it is built.
    std::vector<RowBytes> rows = {row(0, "01", 6, '2', 1, "000", '0', 1, int32Data(5)),
                                  row(0, "00", 0, '1', 1, reference(0, {{201, -1}}), '1', 1, reference(0, {{202, -1}}))};
    std::vector<uint8_t> block;
    for (const RowBytes& r : rows) block.insert(block.end(), r.begin(), r.end());
    char first[1500], second[1500];
    EXPECT_EQ(BuildConditionExpression(2, block.data(), 0, first, second, 2), 0);
    EXPECT_EQ(std::string(first), "A+B> 5 ");
    // The number of a row starts at its byte 4 and the second row at byte 94, so these two lines
    // see the order the builder left in the caller's own block.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data() + 4)), "00");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data() + 94 + 4)), "01");

    // The block holds only two rows, so a count of 101 has to be refused before the rows are read.
    // The old texts show that a refusal empties both buffers instead of leaving them as they were.
    for (int32_t count : {0, -3, 101}) {
        std::memcpy(first, "old", 4);
        std::memcpy(second, "old", 4);
        EXPECT_EQ(BuildConditionExpression(count, block.data(), 0, first, second, 2), -1) << count;
        EXPECT_EQ(std::string(first), "") << count;
        EXPECT_EQ(std::string(second), "") << count;
    }
    EXPECT_EQ(BuildConditionExpression(1, nullptr, 0, first, second, 2), -1);
}

TEST_F(ConditionExportTest, TextsThatWouldOverrunTheirBuffersAreNotWritten) {
    // Chunks of 35 characters joined by operator 10, with a subscripted field in front, give a text
    // of 1,479 characters for 42 chunks and 1,514 for 43.
    auto chain = [&](int chunks) {
        std::vector<RowBytes> rows;
        // Each row puts its chunk in front of the result of the row before. The first chunk has no
        // such row, so its right operand is missing and the "-01" formatted for it goes unused.
        for (int i = 0; i < chunks; ++i) {
            char number[12], previous[12];
            std::snprintf(number, sizeof number, "%02d", i);
            std::snprintf(previous, sizeof previous, "%03d", i - 1);
            rows.push_back(i == 0 ? row(0, number, 10, '4', 0, std::string(35, 'z'))
                                  : row(0, number, 10, '4', 0, std::string(35, 'z'), '2', 0, previous));
        }
        char number[12], previous[12];
        std::snprintf(number, sizeof number, "%02d", chunks);
        std::snprintf(previous, sizeof previous, "%03d", chunks - 1);
        // The root compares List[2] with the last chunk's result. "List[2]= " takes 9 characters,
        // so 42 chunks give 9 + 1470 and 43 give 9 + 1505.
        rows.push_back(row(0, number, 8, '1', 1, reference(0, {{209, 2}}), '2', 0, previous));
        return rows;
    };
    const ExportTexts fits = build(chain(42), 0, 2);
    EXPECT_EQ(fits.result, 0);
    EXPECT_EQ(fits.first, "List[2]= " + std::string(35 * 42, 'z'));
    EXPECT_EQ(fits.first.size(), 1479u);
    EXPECT_EQ(fits.second, "List(2)");
    EXPECT_TRUE(fits.inside);
    // This chain has 44 rows, well under the row limit, so the refusal comes from the length
    // alone. The second text is emptied too, although "List(2)" would have fitted.
    const ExportTexts over = build(chain(43), 0, 2);
    EXPECT_EQ(over.result, -1);
    EXPECT_EQ(over.first, "");
    EXPECT_EQ(over.second, "");
    EXPECT_TRUE(over.inside);
}

}  // namespace
