// The destination description and the conversions of single values: the twenty destinations and
// their 205 described columns, durations with their unit, decision types, ranges and the lists.
#include "libs/dataimport/field_conversions.h"

#include "platform/win32/bytes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks a table of column descriptions and the conversion of single values into the bytes a
// column holds. One test walks destinations 0 to 19 and adds up their described columns. The other
// builds source values by hand with two small helpers, looks up the target field by destination
// and name, and passes both to ConvertForField. It then compares the result code, the unit code
// and, for accepted values, the leading stored bytes.
SourceValue Text(const std::string& text) {
    SourceValue v;
    v.type = 0;
    v.bytes = std::vector<uint8_t>(text.begin(), text.end());
    // The range copied above leaves out the terminator, so it is added here as part of the value:
    // "3W" becomes three bytes.
    v.bytes->push_back(0);
    return v;
}

SourceValue Integer(int32_t n) {
    SourceValue v;
    v.type = 1;
    v.bytes = std::vector<uint8_t>(4);
    bytes::store_i32(v.bytes->data(), 0, n);
    return v;
}

// Searches only the offered fields. An unknown name records a failure without stopping the test,
// so the first offered field is returned to keep the reference valid; the destination must
// therefore offer at least one.
const DestinationField& FieldNamed(int32_t destination, const char* name) {
    for (const DestinationField* f : OfferedFields(destination))
        if (std::strcmp(f->name, name) == 0) return *f;
    ADD_FAILURE() << name;
    return *OfferedFields(destination).front();
}

TEST(DestinationsTest, TwentyDestinationsDescribeTheirColumns) {
    int32_t total = 0;
    for (int32_t d = 0; d < 20; ++d) {
        const DestinationTable& t = Destination(d);
        // Entries lie back to back in destination order: if destination 0 describes n columns,
        // destination 1 must start at entry n.
        EXPECT_EQ(t.firstEntry, total) << t.name;
        const auto described = DescribedFields(d);
        ASSERT_EQ(static_cast<int32_t>(described.size()), t.described);
        int32_t keys = 0;
        for (const DestinationField* f : described) {
            EXPECT_EQ(f->table, t.table) << t.name;
            // Column numbers count from zero, so the highest one allowed is recordColumns - 1.
            EXPECT_LT(f->column, t.recordColumns) << t.name;
            keys += f->isKey() ? 1 : 0;
        }
        EXPECT_EQ(keys, 1) << t.name;
        total += t.described;
    }
    EXPECT_EQ(total, 205);
    EXPECT_STREQ(Destination(13).name, "Variables");
    EXPECT_EQ(OfferedFields(18).size(), 23u);  // the employees
    EXPECT_STREQ(ChoiceText(38), "Char");
    EXPECT_STREQ(ChoiceText(61), "No");
    EXPECT_STREQ(ChoiceText(66), "Maximum");
    EXPECT_STREQ(ChoiceText(68), "");
}

TEST(FieldConversionsTest, ValuesByTheirFieldKind) {
    struct Case {
        int32_t destination;
        const char* field;
        SourceValue value;
        // 1 for an accepted value, negative for a refused one.
        int32_t result;
        // Left empty for refused values, whose bytes are not compared.
        std::vector<uint8_t> stored;  // the first bytes of the column value
        // -1 where no unit comes out, which is checked for refused values too.
        int32_t unit;
    };
    auto f32 = [](float f) {
        std::vector<uint8_t> b(4);
        bytes::store_f32(b.data(), 0, f);
        return b;
    };
    auto i32 = [](int32_t n) {
        std::vector<uint8_t> b(4);
        bytes::store_i32(b.data(), 0, n);
        return b;
    };
    // "2.5h" stores 2.5 with unit 2, while a bare "0" gets unit 4 and the integer 12 gets none.
    // Nine copies pass and ten are refused. Unlisted text is not treated alike everywhere:
    // "Sometimes" gives -3, but "Plenty" is accepted and stored as 0.
    const Case cases[] = {
        {5, "Elapsed Duration", Text("2.5h"), 1, f32(2.5f), 2},
        {5, "Elapsed Duration", Text("3W"), 1, f32(3), 0},
        {5, "Elapsed Duration", Text("0"), 1, f32(0), 4},
        {5, "Elapsed Duration", Text("h"), -2, {}, -1},
        {5, "Elapsed Duration", Text("-1d"), -2, {}, -1},
        {5, "Elapsed Duration", Integer(12), 1, f32(12), -1},
        {5, "Elapsed Duration", Integer(10000000), -2, {}, -1},
        {5, "Elapsed Duration", Text("soon"), -2, {}, -1},
        {9, "Decision Type", Text("Binary"), 1, {2}, -1},
        {9, "Decision Type", Text("Bin"), 1, {2}, -1},
        {9, "Decision Type", Text("Mult"), 1, {0}, -1},
        {9, "Decision Type", Text("Binaryx"), 1, {0}, -1},
        {8, "Max Number of Copies", Integer(9), 1, i32(9), -1},
        {8, "Max Number of Copies", Integer(10), -2, {}, -1},
        {8, "Max Number of Copies", Integer(-1), -2, {}, -1},
        {8, "Single Access", Text("multiple"), 1, {1}, -1},
        {8, "Single Access", Text("Sometimes"), -3, {}, -1},
        {8, "Single Access", Text("  "), -4, {}, -1},
        {17, "Type", Text("Date & time"), 1, {6}, -1},
        {5, "Value-Added", Text("No Value Added"), 1, i32(3), -1},
        {5, "Value-Added", Text("Plenty"), 1, i32(0), -1},
        {4, "Cash", Text("yes"), 1, {1}, -1},
        {4, "Cash", Text("No"), 1, {0}, -1},
        {4, "Cash", Text("Maybe"), -3, {}, -1},
        {13, "Financial", Text("No"), 1, i32(1), -1},
        {18, "Absent Flag", Text("Yes"), 1, {1}, -1},
        {2, "Transfer Duration", Integer(-3), -2, {}, -1},
        {1, "Name", Text("Depot"), 1, {'D', 'e', 'p', 'o', 't', 0}, -1},
        {1, "Name", Integer(42), 1, {'4', '2', 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Destination(c.destination).name) + "/" + c.field + "/" + ValueAsText(c.value));
        const ConvertedValue v = ConvertForField(FieldNamed(c.destination, c.field), c.value);
        EXPECT_EQ(v.result, c.result);
        EXPECT_EQ(v.unitCode, c.unit);
        if (c.result < 0) continue;
        // Must stop the test on a short value, since the next line would otherwise form an
        // iterator past its end.
        ASSERT_GE(v.bytes.size(), c.stored.size());
        // Compares a prefix only, so a longer column value passes whatever follows the listed
        // bytes.
        EXPECT_EQ(std::vector<uint8_t>(v.bytes.begin(), v.bytes.begin() + static_cast<long>(c.stored.size())), c.stored);
    }
}

}  // namespace
