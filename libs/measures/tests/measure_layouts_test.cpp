// The byte layouts of the measure tables and of the blocks the measure dialogs exchange.
#include "shared/calendar/notes_block.h"
#include "shared/records/measure_records.h"
#include "shared/records/table_catalogue.h"

#include <gtest/gtest.h>

namespace {

using namespace records;

// Other tests build these records as raw byte vectors, for example 128 bytes for a metric and 90
// for a link, so a changed size here makes their buffers wrong as well.
TEST(MeasureLayouts, RecordAndBlockSizes) {
    EXPECT_EQ(measure_record::size.bytes, 100u);
    EXPECT_EQ(location_record::size.bytes, 100u);
    EXPECT_EQ(measure_command_record::size.bytes, 100u);
    EXPECT_EQ(equation_record::size.bytes, 172u);
    EXPECT_EQ(equation_node::size.bytes, 182u);
    EXPECT_EQ(equation_operand::size.bytes, 50u);
    EXPECT_EQ(metric_record::size.bytes, 128u);
    EXPECT_EQ(metric_field_link::size.bytes, 90u);
    EXPECT_EQ(notes_block::size.bytes, 293u);
    EXPECT_EQ(metric_name_entry::size.bytes, 45u);
}

// Tests and dialogs address the same bytes by plain numbers: metric byte 55 is data_type, and a
// link's step and data field are read at 8 and 12. A moved field breaks those reads without a
// compile error.
TEST(MeasureLayouts, FieldOffsets) {
    EXPECT_EQ(measure_record::value_type.offset, 40u);
    EXPECT_EQ(location_record::owner.offset, 47u);
    EXPECT_EQ(location_record::read_only.offset, 51u);
    EXPECT_EQ(measure_command_record::condition.offset, 45u);
    EXPECT_EQ(measure_command_record::measure.offset, 53u);
    EXPECT_EQ(measure_command_record::master.offset, 65u);
    EXPECT_EQ(measure_command_record::note.offset, 78u);
    EXPECT_EQ(equation_record::type.offset, 40u);
    EXPECT_EQ(equation_record::process.offset, 59u);
    EXPECT_EQ(equation_record::category.offset, 63u);
    EXPECT_EQ(equation_record::kind.offset, 84u);
    EXPECT_EQ(equation_record::note.offset, 85u);
    EXPECT_EQ(equation_record::metric.offset, 89u);
    // The node's parts follow each other without padding: op takes byte 8, the left operand of 50
    // bytes starts at 9, the right one at 9 + 50 = 59, and level at 59 + 50 = 109.
    EXPECT_EQ(equation_node::op.offset, 8u);
    EXPECT_EQ(equation_node::left.offset, 9u);
    EXPECT_EQ(equation_node::right.offset, 59u);
    EXPECT_EQ(equation_node::level.offset, 109u);
    EXPECT_EQ(equation_operand::value.offset, 6u);
    EXPECT_EQ(equation_operand::text.offset, 14u);
    EXPECT_EQ(metric_record::name.offset, 17u);
    EXPECT_EQ(metric_record::data_type.offset, 55u);
    EXPECT_EQ(metric_record::measure.offset, 57u);
    EXPECT_EQ(metric_field_link::step.offset, 8u);
    EXPECT_EQ(metric_field_link::data_field.offset, 12u);
}

// The key fields the dialogs search by number.
TEST(MeasureLayouts, DictionaryKeyFields) {
    // Each row gives a table number, an index into its field list and the byte where that field
    // must start. {100, 5, 17} asks that fields[5] of table 100 begin at 17, the offset of
    // metric_record::name.
    const struct {
        int32_t table;
        int index;
        uint32_t offset;
    } keys[] = {{100, 0, 0},  {100, 5, 17}, {100, 11, 57}, {101, 1, 4},  {102, 0, 0}, {102, 18, 89},
                {103, 0, 0},  {104, 0, 0},  {104, 1, 4},   {105, 0, 0},  {105, 1, 4}, {105, 2, 40},
                {105, 6, 47}, {106, 0, 0},  {106, 1, 4},   {106, 6, 53}, {106, 9, 65}};
    for (const auto& k : keys) {
        const TableDef* t = find_table(k.table);
        // Both assertions must come before the indexing: the first stops at an unknown table, the
        // second at a field list that is too short, and a negative index would turn into a huge
        // size_t and fail there too.
        ASSERT_NE(t, nullptr);
        ASSERT_LT(static_cast<size_t>(k.index), t->fields.size()) << k.table;
        EXPECT_EQ(t->fields[static_cast<size_t>(k.index)].offset, k.offset) << k.table << " field " << k.index;
    }
    // Tables 100 and 103 are among the rows above, so the loop has already shown that these
    // lookups do not give null.
    EXPECT_EQ(find_table(100)->record_size, 128u);
    EXPECT_EQ(find_table(103)->record_size, 182u);
}

}  // namespace
