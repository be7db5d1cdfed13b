// Record layouts of the business-measure tables: metrics (100) and their data-field paths (101),
// equations (102) and the nodes of their expressions (103), measures (104), locations (105) and
// the commands that bind a measure (106). Lines marked "placeholder" keep the index numbers of the
// fields after them. The 50-byte operand inside a node and the 45-byte metric name list entry are
// not records of their own but are laid out here beside them.
#pragma once

#include "shared/records/table_definition.h"

namespace records {

// The data types of measures, metrics and equations; 10 only in the equation type lists.
enum MeasureDataType : int32_t {
    kMeasureChar = 0,
    kMeasureInt = 1,
    kMeasureFloat = 2,
    kMeasureBool = 3,
    kMeasureDate = 4,
    kMeasureTime = 5,
    kMeasureDateTime = 6,
    kMeasureDuration = 7,
    kMeasureCost = 8,
    kMeasureLong = 9,
    kMeasureInvalid = 10,
};

// Table 100: data-field metrics (sensors).
namespace metric_record {
inline constexpr RecordSize size{128};
inline constexpr Int32Field key{0};
inline constexpr Int32Field shape{8};
inline constexpr Int32Field shape_type{12};
inline constexpr PaddedTextField name{17, 36};
inline constexpr ByteField position{53};     // 1, 2, or 255 none
inline constexpr ByteField metric_type{54};  // 0 TIME .. 6 business measure
inline constexpr ByteField data_type{55};
inline constexpr ByteField sensor_flag{56};
inline constexpr Int32Field measure{57};  // metric type 6: table 104
inline constexpr FieldLine fields[] = {key,         Int32Field{4} /* placeholder */, shape, shape_type,
                                       ByteField{16} /* placeholder */, name, position, metric_type,
                                       data_type,   sensor_flag, BytesField{61, 67} /* placeholder */, measure};
inline constexpr TableDef table = make_table(100, TableKind::organisation, size, organisation_room, fields, "metric_record");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int name_index = index_of(fields, name);
inline constexpr int measure_index = index_of(fields, measure);
}  // namespace metric_record

// Table 101: one step of a metric's data-field path.
namespace metric_field_link {
inline constexpr RecordSize size{90};
inline constexpr Int32Field key{0};
inline constexpr Int32Field metric{4};
inline constexpr Int32Field step{8};         // 0 the top-level field
inline constexpr Int32Field data_field{12};  // table 58
inline constexpr Int32Field array_size{16};  // -1 for the top-level field
inline constexpr Int32Field member{20};      // table 59, 0 for the top-level field
inline constexpr FieldLine fields[] = {key, metric, step, data_field, array_size, member};
inline constexpr TableDef table = make_table(101, TableKind::process, size, process_room, fields, "metric_field_link");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int metric_index = index_of(fields, metric);
}  // namespace metric_field_link

// Table 102: equations, each a named expression stored under the process current at the time.
namespace equation_record {
inline constexpr RecordSize size{172};
inline constexpr Int32Field key{0};
inline constexpr PaddedTextField name{4, 36};
inline constexpr Int32Field type{40};  // MeasureDataType, -1 until a parse gave one
inline constexpr Int32Field process{59};  // table 45
inline constexpr ByteField category{63};
inline constexpr Int32Field time_unit_1{64};
inline constexpr Int32Field time_unit_2{72};
inline constexpr Int32Field time_unit_3{80};
inline constexpr ByteField kind{84};  // 0 equation, 1 criterion, 2 operand-backed
inline constexpr Int32Field note{85};
inline constexpr Int32Field metric{89};
inline constexpr FieldLine fields[] = {key,
                                       name,
                                       type,
                                       Int32Field{44},  // placeholders
                                       ByteField{48},
                                       FloatField{49},
                                       Int32Field{53},
                                       ByteField{57},
                                       ByteField{58},
                                       process,
                                       category,
                                       time_unit_1,
                                       FloatField{68},  // placeholder
                                       time_unit_2,
                                       FloatField{76},  // placeholder
                                       time_unit_3,
                                       kind,
                                       note,
                                       metric};
inline constexpr TableDef table = make_table(102, TableKind::organisation, size, organisation_room, fields, "equation_record");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int metric_index = index_of(fields, metric);
}  // namespace equation_record

// The 50-byte operand of an equation node.
namespace equation_operand {
inline constexpr RecordSize size{50};
inline constexpr ByteField kind{0};  // 0 constant, 1 metric, 2 node, 3 operator, 4 call, 5 variable, 8 dummy
inline constexpr ByteField data_type{1};  // kind 3: the operator code
inline constexpr Int32Field number{2};    // kind 4: function; kind 5: element key
inline constexpr Int32Field value{6};     // number value, metric key, node number, argument 1 level, variable
inline constexpr Int16Field level_2{10};
inline constexpr Int16Field level_3{12};
inline constexpr TextField text{14, 36};
inline constexpr uint32_t text_offset = 14;
inline constexpr uint32_t text_width = 36;
}  // namespace equation_operand

// The 36-byte qualifier inside the text of a variable operand.
namespace variable_qualifier {
inline constexpr Int32Field process{0};
inline constexpr Int32Field element{4};
inline constexpr Int32Field task{8};
inline constexpr Int32Field variable{12};
inline constexpr TextField element_number{16, 3};
}  // namespace variable_qualifier

// Table 103: the nodes of an equation's expression.
namespace equation_node {
inline constexpr RecordSize size{182};
inline constexpr Int32Field equation{0};
inline constexpr Int32Field number{4};
inline constexpr ByteField op{8};  // 255 without operator
inline constexpr BytesField left{9, 50};
inline constexpr BytesField right{59, 50};
inline constexpr Int16Field level{109};
inline constexpr uint32_t left_offset = 9;
inline constexpr uint32_t right_offset = 59;
inline constexpr uint32_t stored_bytes = 109;  // key, number, operator and operands
inline constexpr FieldLine fields[] = {equation, number, op, left, right, level};
inline constexpr TableDef table = make_table(103, TableKind::organisation, size, organisation_room, fields, "equation_node");
inline constexpr int equation_index = index_of(fields, equation);
}  // namespace equation_node

// Table 104: business measures.
namespace measure_record {
inline constexpr RecordSize size{100};
inline constexpr Int32Field key{0};
inline constexpr PaddedTextField name{4, 36};
inline constexpr ByteField value_type{40};
inline constexpr FieldLine fields[] = {key, name, value_type};
inline constexpr TableDef table = make_table(104, TableKind::organisation, size, organisation_room, fields, "measure_record");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int name_index = index_of(fields, name);
}  // namespace measure_record

// Table 105: locations of measures (a header of type 255 and its details) and the process's events,
// which share the table.
namespace location_record {
inline constexpr RecordSize size{100};
inline constexpr Int32Field key{0};
inline constexpr PaddedTextField name{4, 36};
inline constexpr ByteField type{40};  // 255 header, 0 start, 1 end, 2 all activities, 3 one activity
inline constexpr ByteField state{41};
inline constexpr ByteField element_kind{42};
inline constexpr Int32Field element{43};  // table 15, -1 or 0 otherwise
inline constexpr Int32Field owner{47};    // the header's key
inline constexpr ByteField read_only{51};
inline constexpr FieldLine fields[] = {key, name, type, state, element_kind, element, owner, read_only};
inline constexpr TableDef table = make_table(105, TableKind::process, size, process_room, fields, "location_record");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int name_index = index_of(fields, name);
inline constexpr int type_index = index_of(fields, type);
inline constexpr int element_index = index_of(fields, element);
inline constexpr int owner_index = index_of(fields, owner);
inline constexpr int read_only_index = index_of(fields, read_only);
}  // namespace location_record

// Table 106: the bindings of a measure to a location, condition, expression and notification.
namespace measure_command_record {
inline constexpr RecordSize size{100};
inline constexpr Int32Field key{0};
inline constexpr Int32Field location{4};  // table 105
inline constexpr TextField name{8, 36};
inline constexpr Int32Field condition{45};  // table 102
inline constexpr Int32Field measure{53};    // table 104
inline constexpr Int32Field expression{57};  // table 102
inline constexpr Int32Field master{65};
inline constexpr ByteField notification{69};
inline constexpr Int32Field criterion{70};
inline constexpr Int32Field template_key{74};  // table 6
inline constexpr Int32Field note{78};
inline constexpr FieldLine fields[] = {key,         location, name, ByteField{44} /* placeholder */, condition,
                                       Int32Field{49} /* placeholder */, measure, expression,
                                       Int32Field{61} /* placeholder */, master, notification, criterion,
                                       template_key, note, Int32Field{82}, Int32Field{86} /* placeholders */};
inline constexpr TableDef table = make_table(106, TableKind::process, size, process_room, fields, "measure_command_record");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int location_index = index_of(fields, location);
inline constexpr int measure_index = index_of(fields, measure);
inline constexpr int master_index = index_of(fields, master);
}  // namespace measure_command_record

// An entry of the metric name list that the checker is given (not a table).
namespace metric_name_entry {
inline constexpr RecordSize size{45};
inline constexpr Int32Field key{0};
inline constexpr ByteField data_type{4};
inline constexpr TextField name{9, 36};
}  // namespace metric_name_entry

}  // namespace records
