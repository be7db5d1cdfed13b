// Tables whose users lie in other subsystems (verbs, tables 109 to 116) and
// the numbers no code uses; the directory needs a line for every number up to the highest. Each
// holds just the lines that searches name; their subsystems add the rest.
#pragma once

#include "shared/records/table_definition.h"

namespace records {

// A key at byte 0 and nothing known beyond it.
namespace keyed_row {
inline constexpr Int32Field key{0};
inline constexpr FieldLine fields[] = {key};
}  // namespace keyed_row

// Numbers that no code uses: 4-byte records, one record of room.
namespace unused_table {
inline constexpr RecordSize size{4};
using keyed_row::fields;
constexpr TableDef make(int32_t number, std::string_view name) {
    return TableDef{number, TableKind::organisation, size.bytes, unused_room, fields, name};
}
}  // namespace unused_table

namespace table_20 { inline constexpr TableDef table = unused_table::make(20, "table_20"); }
namespace table_25 { inline constexpr TableDef table = unused_table::make(25, "table_25"); }
namespace table_98 { inline constexpr TableDef table = unused_table::make(98, "table_98"); }
namespace table_99 { inline constexpr TableDef table = unused_table::make(99, "table_99"); }
namespace table_107 { inline constexpr TableDef table = unused_table::make(107, "table_107"); }

// Table 22.
namespace table_22 {
inline constexpr RecordSize size{28};
using namespace keyed_row;
inline constexpr TableDef table = make_table(22, TableKind::organisation, size, organisation_room, fields, "table_22");
}  // namespace table_22

// Tables 109 and 111 to 116.
namespace table_109 {
inline constexpr RecordSize size{50};
using namespace keyed_row;
inline constexpr TableDef table = make_table(109, TableKind::organisation, size, organisation_room, fields, "table_109");
}  // namespace table_109
namespace table_111 {
inline constexpr RecordSize size{50};
using namespace keyed_row;
inline constexpr TableDef table = make_table(111, TableKind::organisation, size, organisation_room, fields, "table_111");
}  // namespace table_111
namespace table_112 {
inline constexpr RecordSize size{150};
using namespace keyed_row;
inline constexpr TableDef table = make_table(112, TableKind::organisation, size, organisation_room, fields, "table_112");
}  // namespace table_112
namespace table_113 {
inline constexpr RecordSize size{50};
using namespace keyed_row;
inline constexpr TableDef table = make_table(113, TableKind::organisation, size, organisation_room, fields, "table_113");
}  // namespace table_113
namespace table_114 {
inline constexpr RecordSize size{60};
using namespace keyed_row;
inline constexpr TableDef table = make_table(114, TableKind::organisation, size, organisation_room, fields, "table_114");
}  // namespace table_114
namespace table_115 {
inline constexpr RecordSize size{150};
using namespace keyed_row;
inline constexpr TableDef table = make_table(115, TableKind::organisation, size, organisation_room, fields, "table_115");
}  // namespace table_115
namespace table_116 {
inline constexpr RecordSize size{50};
using namespace keyed_row;
inline constexpr TableDef table = make_table(116, TableKind::organisation, size, organisation_room, fields, "table_116");
}  // namespace table_116

// Table 117: default verb records of data structures, delivered by the integration library.
namespace data_field_verb_table {
inline constexpr RecordSize size{120};
inline constexpr Int32Field key{0};
inline constexpr Int32Field data_field{4};  // table 58: the structure the verb belongs to (index 1)
inline constexpr TextField name{8, 81};
inline constexpr Int32Field app_info_text{89};  // table 57: the verb's application-specific information
inline constexpr FieldLine fields[] = {key, data_field, name, app_info_text};
inline constexpr TableDef table = make_table(117, TableKind::organisation, size, organisation_room, fields, "data_field_verb_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int data_field_index = index_of(fields, data_field);
}  // namespace data_field_verb_table

}  // namespace records
