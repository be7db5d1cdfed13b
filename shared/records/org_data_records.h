// Record layouts of the organisation's data, procedure and workflow tables (organisation file):
// data fields and structures, link tables, measures, procedures, work performers, workflow levels,
// servers, queue nodes and model links. Lines marked "placeholder" keep the index numbers of the
// fields after them; their bytes belong to other subsystems.
#pragma once

#include "shared/records/table_definition.h"

namespace records {

// Table 58: data fields and data structures.
namespace data_field_record {
inline constexpr RecordSize size{348};
inline constexpr Int32Field key{0};
inline constexpr PaddedTextField name{4, 36};
inline constexpr ByteField data_type{40};  // 0 Char .. 4 Struct .. 10 Cost
inline constexpr PaddedTextField alias{41, 36};
inline constexpr TextField initial_value{77, 36};
inline constexpr Int32Field link_value{113};  // the array count of a plain field
inline constexpr Int32Field long_text{117};   // table 57
inline constexpr ByteField system_kind{121};  // 0 user, 1 predefined member, 2 default structure, 3-5 system
inline constexpr Int32Field length{122};
inline constexpr TextField identifier{126, 36};
inline constexpr Int32Field main_field{162};  // table 58
inline constexpr TextField system_manager_name{166, 100};
inline constexpr FieldLine fields[] = {key,         name,   data_type,  alias,      initial_value,      link_value,
                                       long_text,   system_kind, length, identifier, main_field, system_manager_name};
inline constexpr TableDef table = make_table(58, TableKind::organisation, size, organisation_room, fields, "data_field_record");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int name_index = index_of(fields, name);
inline constexpr int system_kind_index = index_of(fields, system_kind);
}  // namespace data_field_record

// Table 59: members of data structures.
namespace data_structure_table {
inline constexpr RecordSize size{222};
inline constexpr Int32Field key{0};
inline constexpr Int32Field structure{4};     // a table-58 record of type 4
inline constexpr Int32Field member_field{8};  // table 58
inline constexpr Int32Field position{12};     // from 1
inline constexpr ByteField predefined{16};    // 1 for predefined members
inline constexpr TextField member_name{17, 36};
inline constexpr Int32Field long_text{53};  // table 57
inline constexpr Int32Field link_value{57};
inline constexpr FieldLine fields[] = {key, structure, member_field, position, predefined, member_name, long_text, link_value};
inline constexpr TableDef table = make_table(59, TableKind::organisation, size, organisation_room, fields, "data_structure_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int structure_index = index_of(fields, structure);
inline constexpr int member_field_index = index_of(fields, member_field);
}  // namespace data_structure_table

// Table 60: resource and data field pairs.
namespace resource_data_field_table {
inline constexpr RecordSize size{27};
inline constexpr Int32Field key{0};
inline constexpr Int32Field resource{4};    // table 3
inline constexpr Int32Field data_field{8};  // table 58
inline constexpr Int32Field role{12};       // 1 or 2
inline constexpr ByteField structure_kind{16};  // 0 the program's input structure, 1 its output
inline constexpr ByteField usage{17};
inline constexpr ByteField skipped{18};
inline constexpr FieldLine fields[] = {key, resource, data_field, role, structure_kind, usage, skipped};
inline constexpr TableDef table = make_table(60, TableKind::organisation, size, organisation_room, fields, "resource_data_field_table");
inline constexpr int resource_index = index_of(fields, resource);
}  // namespace resource_data_field_table

// Table 61: rows that hold data-field keys as decimal text.
namespace table_61 {
inline constexpr RecordSize size{94};
inline constexpr Int32Field key{0};
inline constexpr TextField first_flag{8, 2};  // "1" when first_key holds a data-field key
inline constexpr TextField first_key{10, 36};
inline constexpr TextField second_flag{46, 2};
inline constexpr TextField second_key{48, 36};
inline constexpr FieldLine fields[] = {key, first_flag, first_key, second_flag, second_key};
inline constexpr TableDef table = make_table(61, TableKind::organisation, size, organisation_room, fields, "table_61");
inline constexpr int key_index = index_of(fields, key);
}  // namespace table_61

// Table 65: phi and data field pairs.
namespace phi_data_field_table {
inline constexpr RecordSize size{24};
inline constexpr Int32Field key{0};
inline constexpr Int32Field phi{4};         // table 12
inline constexpr Int32Field data_field{8};  // table 58
inline constexpr Int32Field order{12};
inline constexpr FieldLine fields[] = {key, phi, data_field, order};
inline constexpr TableDef table = make_table(65, TableKind::organisation, size, organisation_room, fields, "phi_data_field_table");
inline constexpr int phi_index = index_of(fields, phi);
}  // namespace phi_data_field_table

// Table 67: employee pairs.
namespace employee_authorization_table {
inline constexpr RecordSize size{25};
inline constexpr Int32Field key{0};
inline constexpr Int32Field employee{4};             // table 26
inline constexpr Int32Field unit{8};                 // table 2
inline constexpr Int32Field authorized_employee{12};  // table 26
inline constexpr ByteField kind{16};           // 0 the process category at `unit`, else the work list of the employee
inline constexpr ByteField administrator{17};  // of the process category
inline constexpr FieldLine fields[] = {key, employee, unit, authorized_employee};
inline constexpr TableDef table = make_table(67, TableKind::organisation, size, organisation_room, fields, "employee_authorization_table");
inline constexpr int employee_index = index_of(fields, employee);
}  // namespace employee_authorization_table

// Table 68: named entries (servers).
namespace server_table {
inline constexpr RecordSize size{95};
inline constexpr Int32Field key{0};
inline constexpr PaddedTextField name{4, 36};
inline constexpr FieldLine fields[] = {key, name};
inline constexpr TableDef table = make_table(68, TableKind::organisation, size, organisation_room, fields, "server_table");
inline constexpr int name_index = index_of(fields, name);
}  // namespace server_table

// Table 72: typed reference pairs (skills of roles, employees and tasks).
namespace skill_assignment_table {
inline constexpr RecordSize size{33};
inline constexpr Int32Field key{0};
inline constexpr Int32Field first_reference{4};
inline constexpr ByteField reference_type{8};  // 0 resource, 1 employee, 2 task, 3 table-6 entry of kind 18
inline constexpr Int32Field second_reference{9};  // table 6, kind 10 (kind 18 for type 3)
inline constexpr Int32Field level{13};
inline constexpr FieldLine fields[] = {key, first_reference, reference_type, second_reference, level};
inline constexpr TableDef table = make_table(72, TableKind::organisation, size, organisation_room, fields, "skill_assignment_table");
inline constexpr int first_reference_index = index_of(fields, first_reference);
}  // namespace skill_assignment_table

// Table 73: resource references.
namespace application_link_table {
inline constexpr RecordSize size{26};
inline constexpr Int32Field key{0};
inline constexpr Int32Field resource{4};  // table 3
inline constexpr Int32Field target{8};    // table 88, or a kind-1 entry of table 6 when selector is 0
inline constexpr ByteField selector{12};
inline constexpr FieldLine fields[] = {key, resource, target, selector};
inline constexpr TableDef table = make_table(73, TableKind::organisation, size, organisation_room, fields, "application_link_table");
inline constexpr int resource_index = index_of(fields, resource);
}  // namespace application_link_table

// Table 74: rows that belong to one process each (sensor placements); each has table-85 rows.
namespace table_74 {
inline constexpr RecordSize size{128};
inline constexpr Int32Field key{0};
inline constexpr Int32Field process{4};  // table 45
inline constexpr Int32Field object{8};
inline constexpr ByteField element_kind{12};
inline constexpr BytesField process_object_kind{4, 9};
inline constexpr ByteField side{53};
inline constexpr ByteField sensor_type{54};
inline constexpr FieldLine fields[] = {key,
                                       process,
                                       object,
                                       element_kind,
                                       Int32Field{13},  // placeholders
                                       Int32Field{17},
                                       Int32Field{21},
                                       Int32Field{25},
                                       Int32Field{29},
                                       process_object_kind,
                                       side,
                                       sensor_type};
inline constexpr TableDef table = make_table(74, TableKind::organisation, size, organisation_room, fields, "table_74");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int process_index = index_of(fields, process);
inline constexpr int process_object_kind_index = index_of(fields, process_object_kind);
}  // namespace table_74

// Table 75: rows that belong to one process each (measures).
namespace measure_table {
inline constexpr RecordSize size{172};
inline constexpr Int32Field key{0};
inline constexpr PaddedTextField name{4, 36};
inline constexpr Int32Field process{68};  // table 45
inline constexpr FieldLine fields[] = {key,
                                       name,
                                       Int32Field{40},  // placeholders
                                       Int32Field{44},
                                       Int32Field{48},
                                       Int32Field{52},
                                       Int32Field{56},
                                       Int32Field{60},
                                       Int32Field{64},
                                       process};
inline constexpr TableDef table = make_table(75, TableKind::organisation, size, organisation_room, fields, "measure_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int process_index = index_of(fields, process);
}  // namespace measure_table

// Table 76: rows locked and written back together with table 75, in its layout.
namespace table_76 {
using namespace measure_table;
inline constexpr TableDef table = make_table(76, TableKind::organisation, size, organisation_room, fields, "table_76");
}  // namespace table_76

// Table 78: procedures, policies, business rules, functions, goals and issues.
namespace procedure_table {
inline constexpr RecordSize size{102};
inline constexpr Int32Field key{0};
inline constexpr PaddedTextField name{4, 36};
inline constexpr ByteField kind{40};  // 2 for organisation units; kind 3 has table-80 rows
inline constexpr PaddedTextField number{41, 15};
inline constexpr Int32Field procedure_type{56};  // table 6, kind 13
inline constexpr Int32Field long_text{60};       // table 57
inline constexpr Int32Field unit{72};            // table 2
inline constexpr Int32Field colour{76};
inline constexpr PaddedTextField version{80, 6};
inline constexpr FieldLine fields[] = {key,       name, kind, number, procedure_type, long_text,
                                       Int32Field{64},  // placeholders
                                       Int32Field{68},
                                       unit, colour, version, Int16Field{100} /* placeholder */};
inline constexpr TableDef table = make_table(78, TableKind::organisation, size, organisation_room, fields, "procedure_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int name_index = index_of(fields, name);
inline constexpr int kind_index = index_of(fields, kind);
inline constexpr int unit_index = index_of(fields, unit);
}  // namespace procedure_table

// Table 79: links between two procedures (business rules of policies, goals and issues).
namespace goal_rule_link_table {
inline constexpr RecordSize size{38};
inline constexpr Int32Field key{0};
inline constexpr Int32Field procedure{4};  // table 78
inline constexpr Int32Field rule{8};       // table 78
inline constexpr ByteField kind{16};
inline constexpr FieldLine fields[] = {key, procedure, rule, Int32Field{12} /* placeholder */, kind};
inline constexpr TableDef table = make_table(79, TableKind::organisation, size, organisation_room, fields, "goal_rule_link_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int procedure_index = index_of(fields, procedure);
}  // namespace goal_rule_link_table

// Table 80: rows of kind-3 procedures, keyed by the procedure.
namespace procedure_detail_table {
inline constexpr RecordSize size{86};
inline constexpr Int32Field procedure{0};  // table 78
inline constexpr TextField created{4, 15};
inline constexpr TextField modified{19, 15};
inline constexpr Int32Field employee{34};  // table 26
inline constexpr ByteField state{38};
inline constexpr Int32Field process{39};  // table 45
inline constexpr PaddedTextField version{43, 6};
inline constexpr FieldLine fields[] = {procedure, created, modified, employee, state, process, version,
                                       Int16Field{84} /* placeholder */};
inline constexpr TableDef table = make_table(80, TableKind::organisation, size, organisation_room, fields, "procedure_detail_table");
inline constexpr int procedure_index = index_of(fields, procedure);
inline constexpr int process_index = index_of(fields, process);
}  // namespace procedure_detail_table

// Table 81: procedure pairs with a long text.
namespace procedure_link_table {
inline constexpr RecordSize size{38};
inline constexpr Int32Field key{0};
inline constexpr Int32Field procedure{4};  // table 78
inline constexpr Int32Field target{8};     // table 78
inline constexpr Int32Field long_text{12};  // table 57
inline constexpr FieldLine fields[] = {key, procedure, target, long_text};
inline constexpr TableDef table = make_table(81, TableKind::organisation, size, organisation_room, fields, "procedure_link_table");
inline constexpr int procedure_index = index_of(fields, procedure);
}  // namespace procedure_link_table

// Table 82: resource and procedure pairs.
namespace application_rule_link_table {
inline constexpr RecordSize size{38};
inline constexpr Int32Field key{0};
inline constexpr Int32Field resource{4};   // table 3
inline constexpr Int32Field procedure{8};  // table 78
inline constexpr ByteField kind{16};
inline constexpr FieldLine fields[] = {key, resource, procedure, kind};
inline constexpr TableDef table = make_table(82, TableKind::organisation, size, organisation_room, fields, "application_rule_link_table");
inline constexpr int resource_index = index_of(fields, resource);
}  // namespace application_rule_link_table

// Table 84: procedure references (organisation units and processes of goals).
namespace goal_link_table {
inline constexpr RecordSize size{38};
inline constexpr Int32Field key{0};
inline constexpr Int32Field procedure{4};  // table 78
inline constexpr Int32Field linked{8};     // an organisation unit when selector is 5, else a process
inline constexpr ByteField selector{16};
inline constexpr FieldLine fields[] = {key, procedure, linked, Int32Field{12} /* placeholder */, selector};
inline constexpr TableDef table = make_table(84, TableKind::organisation, size, organisation_room, fields, "goal_link_table");
inline constexpr int procedure_index = index_of(fields, procedure);
inline constexpr int linked_index = index_of(fields, linked);
}  // namespace goal_link_table

// Table 85: rows of table-74 records.
namespace table_85 {
inline constexpr RecordSize size{90};
inline constexpr Int32Field key{0};
inline constexpr Int32Field row_74{4};  // table 74
inline constexpr FieldLine fields[] = {key, row_74};
inline constexpr TableDef table = make_table(85, TableKind::organisation, size, organisation_room, fields, "table_85");
inline constexpr int row_74_index = index_of(fields, row_74);
}  // namespace table_85

// Table 88: work performer objects.
namespace work_performer_class_table {
inline constexpr RecordSize size{112};
inline constexpr Int32Field key{0};
inline constexpr PaddedTextField name{4, 36};
inline constexpr Int32Field derived_from{40};  // table 88
inline constexpr Int32Field bitmap_file{44};   // table 44
inline constexpr Int32Field attachment{48};    // table 44
inline constexpr Int32Field script{52};        // table 44
inline constexpr ByteField adaptor{56};
inline constexpr ByteField completed{57};  // automatic recovery; 1 once completed
inline constexpr Int32Field long_text{58};  // table 57
inline constexpr ByteField default_flag{62};
inline constexpr FieldLine fields[] = {key, name, derived_from, bitmap_file, attachment, script, adaptor, completed, long_text, default_flag};
inline constexpr TableDef table = make_table(88, TableKind::organisation, size, organisation_room, fields, "work_performer_class_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int name_index = index_of(fields, name);
inline constexpr int default_flag_index = index_of(fields, default_flag);
}  // namespace work_performer_class_table

// Table 89: parameters of work performer objects.
namespace work_performer_parameter_table {
inline constexpr RecordSize size{67};
inline constexpr Int32Field key{0};
inline constexpr Int32Field owner{4};  // table 88
inline constexpr ByteField owner_kind{19};
inline constexpr FieldLine fields[] = {key, owner, owner_kind};
inline constexpr TableDef table = make_table(89, TableKind::organisation, size, organisation_room, fields, "work_performer_parameter_table");
inline constexpr int owner_index = index_of(fields, owner);
}  // namespace work_performer_parameter_table

// Table 90: workflow domains, groups and systems. The settings area is written by offset by the
// default-record writers; setting_byte and setting_int name those places.
namespace workflow_level_record {
inline constexpr RecordSize size{200};
inline constexpr Int32Field key{0};
inline constexpr TextField name{4, 10};
inline constexpr ByteField level{14};  // 0 domain, 1 group, 2 system
inline constexpr ByteField below_domain{15};  // 1 for groups and systems
inline constexpr Int32Field parent{16};         // table 90
inline constexpr Int32Field node{20};           // table 92
inline constexpr Int32Field queue_manager{24};  // table 92
inline constexpr Int32Field long_text{28};      // table 57
inline constexpr Int32Field employee{32};       // table 26
inline constexpr ByteField default_mark{140};   // 1 for the default record of its level
inline constexpr ByteField primary{15};                 // systems: the primary system of the group
inline constexpr Int32Field system_id{36};              // systems
inline constexpr ByteField version{40};                 // systems
inline constexpr Int32Field maximum_message_size{41};   // domains
inline constexpr ByteField unlimited_message_size{45};  // domains
inline constexpr Int32Field audit_queue{178};           // groups: table 92, kind 2
inline constexpr Int32Field audit_topic_text{182};      // groups: table 57
constexpr ByteField setting_byte(uint32_t offset) { return ByteField{offset}; }
constexpr Int32Field setting_int(uint32_t offset) { return Int32Field{offset}; }
inline constexpr TextField system_qualifier{64, 10};  // at most 8 characters
inline constexpr FieldLine fields[] = {
    key, name, level, below_domain, parent, node, queue_manager, long_text, employee, Int32Field{36},
    ByteField{40}, Int32Field{41}, ByteField{45}, ByteField{46}, Int32Field{47}, ByteField{51}, Int32Field{52},
    ByteField{56}, ByteField{57}, ByteField{58}, ByteField{59}, ByteField{60}, ByteField{61}, ByteField{62},
    ByteField{63}, system_qualifier, ByteField{74}, Int32Field{75}, ByteField{79}, ByteField{80}, Int32Field{81},
    ByteField{85}, ByteField{86}, Int32Field{87}, ByteField{91}, ByteField{92}, ByteField{93}, ByteField{94},
    Int32Field{95}, ByteField{99}, ByteField{100}, Int32Field{101}, ByteField{105}, Int32Field{106},
    ByteField{110}, ByteField{111}, Int32Field{112}, ByteField{116}, ByteField{117}, ByteField{118},
    ByteField{119}, ByteField{120}, ByteField{121}, Int32Field{122}, ByteField{126}, ByteField{127},
    Int32Field{128}, ByteField{132}, ByteField{133}, ByteField{134}, ByteField{135}, ByteField{136},
    ByteField{137}, ByteField{138}, ByteField{139}, default_mark, ByteField{144}, ByteField{145},
    ByteField{146}, ByteField{147}, ByteField{148}, ByteField{149}, ByteField{150}, ByteField{151},
    ByteField{152}, ByteField{153}, ByteField{154}, ByteField{155}, ByteField{156}, ByteField{157},
    ByteField{158}, ByteField{159}, Int32Field{160}, ByteField{164}, ByteField{169}, Int32Field{170},
    Int32Field{174}};
inline constexpr TableDef table = make_table(90, TableKind::organisation, size, organisation_room, fields, "workflow_level_record");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int name_index = index_of(fields, name);
inline constexpr int level_index = index_of(fields, level);
inline constexpr int queue_manager_index = index_of(fields, queue_manager);
inline constexpr int employee_index = index_of(fields, employee);
inline constexpr int default_mark_index = index_of(fields, default_mark);
}  // namespace workflow_level_record

// Table 91: servers of the workflow systems, and the server settings of each level.
namespace domain_server_table {
inline constexpr RecordSize size{280};
inline constexpr Int32Field key{0};
inline constexpr TextField code{4, 10};
inline constexpr ByteField server_kind{14};  // 0 CLEANSVR, 1 EXECSVR, 2 SCHEDSVR, 3 PESERVER
inline constexpr Int32Field owner{15};       // table 90
inline constexpr Int32Field long_text{19};   // table 57
inline constexpr ByteField default_server{149};  // 1: the owner's server settings of this kind, no server
inline constexpr TextField physical_queue{150, 50};  // user-defined program execution servers
inline constexpr TextField queue_manager_name{200, 50};
inline constexpr ByteField version{250};
inline constexpr ByteField message_format{251};
constexpr ByteField setting_byte(uint32_t offset) { return ByteField{offset}; }
constexpr Int32Field setting_int(uint32_t offset) { return Int32Field{offset}; }
inline constexpr TextField stop_time_text{87, 7};  // the server stop time as hours and minutes
inline constexpr FieldLine fields[] = {
    key, code, server_kind, owner, long_text, Int32Field{24}, Int32Field{66}, ByteField{70}, ByteField{71},
    ByteField{72}, ByteField{82}, Int32Field{83}, stop_time_text, Int32Field{94}, Int32Field{99}, Int32Field{104},
    Int32Field{109}, ByteField{113}, ByteField{119}, Int32Field{121}, ByteField{125}, Int32Field{127},
    ByteField{131}, ByteField{135}, Int32Field{142}, ByteField{146}, ByteField{147}, default_server,
    // placeholders
    Int32Field{150}, Int32Field{154}, Int32Field{158}, Int32Field{162}, Int32Field{166}, Int32Field{170},
    Int32Field{174}, Int32Field{178}, Int32Field{182}, Int32Field{186}, Int32Field{190}, Int32Field{194},
    Int32Field{198}, Int32Field{202}, Int32Field{206}, Int32Field{210}, Int32Field{214}, Int32Field{218},
    Int32Field{222}, Int32Field{226}, Int32Field{230}, Int32Field{234}};
inline constexpr TableDef table = make_table(91, TableKind::organisation, size, organisation_room, fields, "domain_server_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int code_index = index_of(fields, code);
inline constexpr int server_kind_index = index_of(fields, server_kind);
inline constexpr int owner_index = index_of(fields, owner);
}  // namespace domain_server_table

// Table 92: nodes and queue managers.
namespace queue_node_record {
inline constexpr RecordSize size{110};
inline constexpr Int32Field key{0};
inline constexpr TextField name{4, 36};
inline constexpr ByteField node_type{40};  // 0 node, 1 queue manager
inline constexpr Int32Field long_text{41};  // table 57
inline constexpr ByteField operating_system{45};
inline constexpr TextField queue_manager_name{46, 36};
inline constexpr Int32Field node{82};  // table 92
inline constexpr ByteField default_flag{86};
inline constexpr FieldLine fields[] = {key, name, node_type, long_text, operating_system, queue_manager_name, node, default_flag};
inline constexpr TableDef table = make_table(92, TableKind::organisation, size, organisation_room, fields, "queue_node_record");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int name_index = index_of(fields, name);
inline constexpr int default_flag_index = index_of(fields, default_flag);
}  // namespace queue_node_record

// Table 93: resource entries with attachments (mainframe programs of applications).
namespace mainvault_program_table {
inline constexpr RecordSize size{160};
inline constexpr Int32Field key{0};
inline constexpr Int32Field resource{4};     // table 3
inline constexpr Int32Field match_value{8};  // by which the import matches records
inline constexpr TextField service{8, 10};   // the same bytes as text, as the export reads them
inline constexpr TextField invocation_type{18, 10};
inline constexpr TextField executable{28, 10};
inline constexpr TextField service_type{38, 36};
inline constexpr TextField executable_type{74, 36};
inline constexpr ByteField local_user{110};
inline constexpr ByteField security_checking{111};
inline constexpr ByteField mapping{112};
constexpr Int32Field attachment(uint32_t n) { return Int32Field{113 + 4 * n}; }  // five, table 44
inline constexpr FieldLine fields[] = {key,           resource,      match_value,   attachment(0),
                                       attachment(1), attachment(2), attachment(3), attachment(4)};
inline constexpr TableDef table = make_table(93, TableKind::organisation, size, organisation_room, fields, "mainvault_program_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int match_value_index = index_of(fields, match_value);
}  // namespace mainvault_program_table

// Table 95: UML links.
namespace model_link_table {
inline constexpr RecordSize size{300};
inline constexpr Int32Field key{0};
inline constexpr TextField path{4, 256};
inline constexpr Int32Field resource{260};  // table 3
inline constexpr PaddedTextField name{272, 21};
inline constexpr FieldLine fields[] = {key, path, resource, Int32Field{264}, Int32Field{268} /* placeholders */, name};
inline constexpr TableDef table = make_table(95, TableKind::organisation, size, organisation_room, fields, "model_link_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int resource_index = index_of(fields, resource);
inline constexpr int name_index = index_of(fields, name);
}  // namespace model_link_table

}  // namespace records
