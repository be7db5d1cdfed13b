// Record layouts of the smaller process tables (one copy per process file): rows that link
// elements to transactions, data fields, procedures, costs, partners, settings, metrics and events.
// Lines marked "placeholder" keep the index numbers of the fields after them; their bytes belong to
// the subsystems that own the rows.
#pragma once

#include "shared/records/measure_records.h"
#include "shared/records/table_definition.h"

namespace records {

// Table 19.
namespace table_19 {
inline constexpr RecordSize size{38};
inline constexpr Int32Field key{0};
inline constexpr FieldLine fields[] = {key, Int32Field{4}, Int32Field{8}, Int32Field{12} /* placeholders */};
inline constexpr TableDef table = make_table(19, TableKind::process, size, process_room, fields, "table_19");
}  // namespace table_19

// Table 23: element dependents (financial transactions of tasks); each has table-24 rows.
namespace financial_transaction_table {
inline constexpr RecordSize size{81};
inline constexpr Int32Field key{0};
inline constexpr Int32Field element{4};
inline constexpr TextField label{8, 36};
inline constexpr Int32Field variable{44};  // table 58
inline constexpr FloatField percent{48};
// The carried values: the transaction page takes them into its rows and writes them back unchanged.
inline constexpr ByteField carried_byte{52};
inline constexpr ByteField reporting{53};
inline constexpr Int32Field carried_value{54};
inline constexpr ByteField second_carried_byte{58};
inline constexpr Int32Field second_carried_value{59};
inline constexpr FieldLine fields[] = {key,          element,   label,         variable,            percent,
                                       carried_byte, reporting, carried_value, second_carried_byte, second_carried_value};
inline constexpr TableDef table = make_table(23, TableKind::process, size, process_room, fields, "financial_transaction_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int element_index = index_of(fields, element);
}  // namespace financial_transaction_table

// Table 24: dependents of table-23 rows (accounting entries).
namespace accounting_entry_table {
inline constexpr RecordSize size{37};
inline constexpr Int32Field key{0};
inline constexpr Int32Field transaction{4};  // table 23
inline constexpr ByteField debit{8};         // 1 debit, 0 credit
inline constexpr Int32Field account{9};      // table 7
inline constexpr FloatField percentage{13};
inline constexpr FieldLine fields[] = {key, transaction, debit, account, percentage};
inline constexpr TableDef table = make_table(24, TableKind::process, size, process_room, fields, "accounting_entry_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int transaction_index = index_of(fields, transaction);
}  // namespace accounting_entry_table

// Tables 40, 46, 48, 49, 54 and 55: keys of the objects a process uses, indexed on field 0 when the
// process is prepared (decisions, tasks, processes and further rows).
namespace used_key_row {
inline constexpr RecordSize size{4};
inline constexpr Int32Field key{0};
inline constexpr FieldLine fields[] = {key};
inline constexpr int key_index = index_of(fields, key);
}  // namespace used_key_row
namespace table_40 {
using namespace used_key_row;
inline constexpr TableDef table = make_table(40, TableKind::process, size, process_room, fields, "table_40");
}  // namespace table_40
namespace table_46 {
using namespace used_key_row;
inline constexpr TableDef table = make_table(46, TableKind::process, size, process_room, fields, "table_46");
}  // namespace table_46
namespace table_48 {
using namespace used_key_row;
inline constexpr TableDef table = make_table(48, TableKind::process, size, process_room, fields, "table_48");
}  // namespace table_48
namespace table_49 {
using namespace used_key_row;
inline constexpr TableDef table = make_table(49, TableKind::process, size, process_room, fields, "table_49");
}  // namespace table_49
namespace table_54 {
using namespace used_key_row;
inline constexpr TableDef table = make_table(54, TableKind::process, size, process_room, fields, "table_54");
}  // namespace table_54
namespace table_55 {
using namespace used_key_row;
inline constexpr TableDef table = make_table(55, TableKind::process, size, process_room, fields, "table_55");
}  // namespace table_55

// Table 50: rows that name decisions and the choices taken.
namespace decision_choice_record {
inline constexpr RecordSize size{22};
inline constexpr Int32Field key{0};
inline constexpr Int32Field decision{4};  // table 39
inline constexpr Int32Field choice{8};    // table 47; -1 none
inline constexpr FieldLine fields[] = {key, decision, choice};
inline constexpr TableDef table = make_table(50, TableKind::process, size, process_room, fields, "decision_choice_record");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int decision_index = index_of(fields, decision);
inline constexpr int choice_index = index_of(fields, choice);
}  // namespace decision_choice_record

// Table 56: bitmaps of the process, copies of bitmap library records.
namespace table_56 {
inline constexpr RecordSize size{635};
inline constexpr Int32Field key{0};
inline constexpr Int32Field library_id{4};
inline constexpr BytesField data{25, 600};
inline constexpr FieldLine fields[] = {key, library_id, data};
inline constexpr TableDef table = make_table(56, TableKind::process, size, process_room, fields, "table_56");
inline constexpr int key_index = index_of(fields, key);
}  // namespace table_56

// Table 62: data fields of the phi uses of the process.
namespace phi_field_table {
inline constexpr RecordSize size{44};
inline constexpr Int32Field key{0};
inline constexpr Int32Field phi_use{4};     // table 16
inline constexpr Int32Field data_field{8};  // table 58
inline constexpr FieldLine fields[] = {key, phi_use, data_field};
inline constexpr TableDef table = make_table(62, TableKind::process, size, process_room, fields, "phi_field_table");
inline constexpr int key_index = index_of(fields, key);
}  // namespace phi_field_table

// Table 63: field mappings of tasks.
namespace field_mapping_table {
inline constexpr RecordSize size{28};
inline constexpr Int32Field key{0};
inline constexpr Int32Field element{4};
inline constexpr Int32Field first_field{8};    // table 58
inline constexpr Int32Field second_field{12};  // table 58
inline constexpr FieldLine fields[] = {key, element, first_field, second_field};
inline constexpr TableDef table = make_table(63, TableKind::process, size, process_room, fields, "field_mapping_table");
inline constexpr int key_index = index_of(fields, key);
}  // namespace field_mapping_table

// Table 64: per-process rows that name data fields (variables).
namespace variable_table {
inline constexpr RecordSize size{56};
inline constexpr Int32Field key{0};
inline constexpr Int32Field data_field{4};  // table 58
inline constexpr TextField repetition{8, 8};
inline constexpr FieldLine fields[] = {key, data_field, repetition};
inline constexpr TableDef table = make_table(64, TableKind::process, size, process_room, fields, "variable_table");
inline constexpr int key_index = index_of(fields, key);
}  // namespace variable_table

// Table 66: staff assignments.
namespace staff_assignment_table {
inline constexpr RecordSize size{28};
inline constexpr Int32Field key{0};
inline constexpr Int32Field element{4};
inline constexpr Int32Field resource{8};   // table 3
inline constexpr Int32Field employee{12};  // table 26
inline constexpr Int32Field data_field{17};  // table 58
inline constexpr ByteField employee_flag{21};
inline constexpr FieldLine fields[] = {key, element, resource, employee, ByteField{16} /* placeholder */, data_field, employee_flag};
inline constexpr TableDef table = make_table(66, TableKind::process, size, process_room, fields, "staff_assignment_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int data_field_index = index_of(fields, data_field);
}  // namespace staff_assignment_table

// Table 69: stored condition expressions of the process, as rows.
namespace table_69 {
inline constexpr RecordSize size{94};
inline constexpr Int32Field key{0};
inline constexpr Int32Field row_number{4};  // the row number as two digits and a terminator
inline constexpr ByteField first_flag{8};  // '1': the first part holds data-field keys
inline constexpr BytesField first_part{10, 36};
inline constexpr ByteField second_flag{46};
inline constexpr BytesField second_part{48, 36};
inline constexpr FieldLine fields[] = {key, row_number, first_flag, first_part, second_flag, second_part};
inline constexpr TableDef table = make_table(69, TableKind::process, size, process_room, fields, "table_69");
inline constexpr int key_index = index_of(fields, key);
}  // namespace table_69

// Table 70: data mappings between elements.
namespace data_mapping_table {
inline constexpr RecordSize size{75};
inline constexpr Int32Field key{0};
inline constexpr Int32Field source_element{8};
inline constexpr Int32Field target_element{12};
inline constexpr Int32Field source_field{16};  // table 58
inline constexpr Int32Field target_field{20};  // table 58
inline constexpr ByteField control{60};
inline constexpr Int8Field direction{61};
inline constexpr ByteField global{62};
// Field 1 is a placeholder that keeps the index fields of the elements (2, 3) and the data
// fields (4, 5) where the readers look for them.
inline constexpr FieldLine fields[] = {key,          Int32Field{4}, source_element, target_element,
                                       source_field, target_field,  control,        direction, global};
inline constexpr TableDef table = make_table(70, TableKind::process, size, process_room, fields, "data_mapping_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int source_element_index = index_of(fields, source_element);
inline constexpr int target_element_index = index_of(fields, target_element);
}  // namespace data_mapping_table

// Table 71: data mappings with mapping texts (the field rows of table 70).
namespace data_mapping_row_table {
inline constexpr RecordSize size{79};
inline constexpr Int32Field key{0};
inline constexpr Int32Field mapping{4};  // table 70
inline constexpr Int32Field pair_row{8};
inline constexpr ByteField side{12};  // 0 source, 1 target
inline constexpr Int32Field level{13};
inline constexpr Int32Field data_field{17};  // table 58
inline constexpr TextField mapping_text{21, 36};
inline constexpr Int32Field array_index{57};  // -1 after a data-version upgrade step
inline constexpr Int32Field text_row{61};     // table 108
inline constexpr FieldLine fields[] = {key, mapping, pair_row, side, level, data_field, mapping_text, array_index, text_row};
inline constexpr TableDef table = make_table(71, TableKind::process, size, process_room, fields, "data_mapping_row_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int mapping_index = index_of(fields, mapping);
inline constexpr int data_field_index = index_of(fields, data_field);
}  // namespace data_mapping_row_table

// Table 83: procedures used by elements.
namespace table_83 {
inline constexpr RecordSize size{26};
inline constexpr Int32Field key{0};
inline constexpr Int32Field element{4};
inline constexpr Int32Field procedure{8};  // table 78
inline constexpr Int32Field linked_kind{12};  // its byte: 1 a business rule, 3 a procedure
inline constexpr FieldLine fields[] = {key, element, procedure, linked_kind};
inline constexpr TableDef table = make_table(83, TableKind::process, size, process_room, fields, "table_83");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int element_index = index_of(fields, element);
inline constexpr int procedure_index = index_of(fields, procedure);
}  // namespace table_83

// Table 86: cost records of the cost analysis.
namespace cost_table {
inline constexpr RecordSize size{54};
inline constexpr Int32Field key{0};
inline constexpr Int32Field resource{4};  // table 3
inline constexpr ByteField role_kind{8};
inline constexpr FloatField number_required{9};
inline constexpr FloatField burden{13};
inline constexpr ByteField item_kind{17};  // 0 indirect, 1 one-time cost
inline constexpr FloatField percent_used{18};
inline constexpr FloatField hours_per_year{22};
inline constexpr ByteField record_kind{26};  // 0 cost item, 1 role usage
inline constexpr FloatField units{27};
inline constexpr FieldLine fields[] = {key,          resource,       role_kind,   number_required, burden,
                                       item_kind,    percent_used,   hours_per_year, record_kind, units};
inline constexpr TableDef table = make_table(86, TableKind::process, size, process_room, fields, "cost_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int resource_index = index_of(fields, resource);
}  // namespace cost_table

// Table 87: e-commerce partner roles.
namespace partner_role_table {
inline constexpr RecordSize size{96};
inline constexpr Int32Field key{0};
inline constexpr Int32Field source_element{4};
inline constexpr Int32Field target_element{13};
inline constexpr Int32Field interaction{42};  // table 16
inline constexpr Int32Field source_partner_role{50};  // the source element's partner role
inline constexpr Int32Field source_partner_type{54};  // the source element's partner type
inline constexpr FieldLine fields[] = {key,          source_element, Int32Field{8}, ByteField{12} /* placeholders */,
                                       target_element, interaction,  source_partner_role, source_partner_type};
inline constexpr TableDef table = make_table(87, TableKind::process, size, process_room, fields, "partner_role_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int source_element_index = index_of(fields, source_element);
inline constexpr int target_element_index = index_of(fields, target_element);
}  // namespace partner_role_table

// Table 94: per-process rows keyed on field 0 (workflow settings of elements).
namespace workflow_settings_record {
inline constexpr RecordSize size{70};
inline constexpr Int32Field key{0};
inline constexpr Int32Field element{4};
inline constexpr FieldLine fields[] = {key, element, Int32Field{8} /* placeholder */};
inline constexpr TableDef table = make_table(94, TableKind::process, size, process_room, fields, "workflow_settings_record");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int element_index = index_of(fields, element);
}  // namespace workflow_settings_record

// Table 96: per-process rows that name elements and UML links.
namespace table_96 {
inline constexpr RecordSize size{80};
inline constexpr Int32Field key{0};
inline constexpr Int32Field element{4};
inline constexpr Int32Field model_link{8};  // table 95
inline constexpr FieldLine fields[] = {key, element, model_link};
inline constexpr TableDef table = make_table(96, TableKind::process, size, process_room, fields, "table_96");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int element_index = index_of(fields, element);
}  // namespace table_96

// Table 97: data mappings of the second kind.
namespace table_97 {
inline constexpr RecordSize size{80};
inline constexpr Int32Field key{0};
inline constexpr Int32Field mapping{4};
inline constexpr Int32Field data_field{12};  // table 58
inline constexpr TextField mapping_text{17, 41};
inline constexpr Int32Field text_row{58};  // table 108
inline constexpr FieldLine fields[] = {key,          mapping,  Int32Field{8} /* placeholder */, data_field,
                                       mapping_text, text_row, Int32Field{62}, Int32Field{66} /* placeholders */};
inline constexpr TableDef table = make_table(97, TableKind::process, size, process_room, fields, "table_97");
inline constexpr int key_index = index_of(fields, key);
}  // namespace table_97

// Table 105: the process's events share the locations' table (measure_records.h): an event's
// definition record has role 255 and is its own owner.
namespace event_record {
using namespace location_record;
inline constexpr ByteField role = type;
inline constexpr Int32Field definition = owner;
inline constexpr ByteField system_flag = read_only;
inline constexpr int role_index = type_index;
inline constexpr int definition_index = owner_index;
inline constexpr int system_flag_index = read_only_index;
}  // namespace event_record

// Table 106: the event links share the measure commands' table; the link chain uses the location
// and master fields.
namespace table_106 {
using namespace measure_command_record;
inline constexpr Int32Field event = location;
inline constexpr Int32Field successor = master;
inline constexpr int event_index = location_index;
}  // namespace table_106

// Table 108: text records that mapping texts are moved to.
namespace text_record {
inline constexpr RecordSize size{360};
inline constexpr Int32Field key{0};
inline constexpr ByteField kind{4};  // 0
inline constexpr TextField text{5, 355};
inline constexpr FieldLine fields[] = {key, kind, text};
inline constexpr TableDef table = make_table(108, TableKind::process, size, process_room, fields, "text_record");
inline constexpr int key_index = index_of(fields, key);
}  // namespace text_record

// Table 110: per-process rows that name data fields.
namespace table_110 {
inline constexpr RecordSize size{50};
inline constexpr Int32Field key{0};
inline constexpr FieldLine fields[] = {key, Int32Field{4}, Int32Field{8}, Int32Field{12} /* placeholders */};
inline constexpr TableDef table = make_table(110, TableKind::process, size, process_room, fields, "table_110");
}  // namespace table_110

}  // namespace records
