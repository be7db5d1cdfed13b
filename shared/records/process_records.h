// Record layouts of the main process tables (one copy per process file): the header, the diagram
// element array, elements, phi uses, connector links, task values, role assignments, decision
// links and the process's long texts. Lines marked "placeholder" keep the index numbers of the
// fields after them; their bytes belong to the diagram editor and other subsystems.
#pragma once

#include "shared/records/org_model_records.h"
#include "shared/records/table_definition.h"

namespace records {

// Table 13: the header of the process; one record, the first table of a process file.
namespace process_header {
inline constexpr RecordSize size{421};
inline constexpr Int32Field id{0};
inline constexpr PaddedTextField name{4, 236};
inline constexpr ByteField process_kind{240};  // the values of the process record's byte 132
inline constexpr ByteField zoom{243};          // new_zoom in a new header
inline constexpr Int32Field kept_value{244};   // kept from the stored header when read-only
inline constexpr Int32Field carried_value{251};  // the process record carries a copy (header_carried_value)
inline constexpr Int32Field generated_from{263};  // copied to the process record's byte 492
inline constexpr Int32Field preset_value{267};  // new_preset_value in a new header
inline constexpr ByteField preset_flag{271};    // 0 in a new header
inline constexpr Int32Field process_id_field{272};  // table 58
inline constexpr Int32Field administrator{276};     // table 26, valid when administrator_selector is 0
inline constexpr ByteField audit_trail{280};
inline constexpr ByteField terminate_on_error{281};
inline constexpr ByteField prompt_at_start{282};
inline constexpr ByteField endless_duration{283};
inline constexpr ByteField input_container{284};
inline constexpr ByteField staff_inherited{285};
inline constexpr FloatField duration{287};
inline constexpr ByteField duration_unit{291};
inline constexpr DigitsField created{292, 14};  // date as 4, 2 and 2 digits, then time as three pairs
// Flags of the data-version upgrade steps, one byte per step.
inline constexpr ByteField upgrade_step_2{317};
inline constexpr ByteField upgrade_step_5{318};
inline constexpr ByteField upgrade_step_1{319};
inline constexpr ByteField upgrade_step_3{320};
inline constexpr ByteField upgrade_step_4{321};
inline constexpr ByteField upgrade_step_6{402};
inline constexpr ByteField upgrade_step_7{403};
inline constexpr Int32Field owner{322};  // table 26
inline constexpr FloatField volume{326};  // kept at least 1e-10
inline constexpr ByteField volume_unit{330};
inline constexpr Int32Field count{331};  // set to 0 when negative
constexpr FloatField kept_positive(uint32_t n) { return FloatField{335 + 4 * n}; }  // five, at least 1e-10
inline constexpr TextField identifier{356, 36};
inline constexpr ByteField administrator_selector{392};  // 0 the employee at 276, 1 the one at 393
inline constexpr Int32Field administrator_employee{393};  // table 26
inline constexpr ByteField duration_field_valid{397};
inline constexpr Int32Field duration_field{398};  // table 58
// A new process's zoom counter and preset value, whoever makes the process (the program or an
// import): without them its diagram's status box shows no scale.
inline constexpr uint8_t new_zoom = 8;
inline constexpr int32_t new_preset_value = 80;
inline constexpr FieldLine fields[] = {
    id, name, process_kind, zoom, kept_value, carried_value, generated_from, preset_value, preset_flag, process_id_field,
    administrator, audit_trail, terminate_on_error, prompt_at_start, endless_duration, input_container,
    staff_inherited, duration, duration_unit, created, upgrade_step_2, upgrade_step_5, upgrade_step_1,
    upgrade_step_3, upgrade_step_4, owner, volume, volume_unit, count, kept_positive(0), kept_positive(1),
    kept_positive(2), kept_positive(3), kept_positive(4), identifier, administrator_selector,
    administrator_employee, duration_field_valid, duration_field, upgrade_step_6, upgrade_step_7};
inline constexpr TableDef table = make_table(13, TableKind::process, size, 1, fields, "process_header");
inline constexpr int id_index = index_of(fields, id);
}  // namespace process_header

// Table 14: the diagram element array; records 0 to 34 are reserved settings records and the
// elements follow. Written with its free slots. The element fields are part of the process file.
namespace diagram_element_array {
inline constexpr RecordSize size{53};
inline constexpr uint32_t reserved_records = 35;
inline constexpr Int32Field x1{0};       // shape: left edge; connector: start x (the source end)
inline constexpr Int32Field y1{4};       // shape: top edge; connector: start y
inline constexpr Int32Field x2{8};       // shape: right edge; connector: end x (the target end)
inline constexpr Int32Field y2{12};      // shape: bottom edge; connector: end y
inline constexpr Int32Field elbow_x{16};  // connector: x of the middle segment, -1 straight; inner
                                          // shape: the element id of the outer element it stands for
inline constexpr ByteField element_kind{20};
inline constexpr ByteField state{21};      // 100 deleted; 1 a broken-down task; 2 and above undeletable
inline constexpr ByteField highlight{22};
inline constexpr Int32Field level{23};       // element id of the element whose inner level holds it
inline constexpr Int32Field element_id{27};
inline constexpr Int16Field object_id{31};
inline constexpr Int32Field object_ref{31};  // low 16 bits the object id, high 16 an outer object id
inline constexpr Int32Field aux1{35};        // an annotation's text key; else a flag
inline constexpr Int32Field aux2{39};
inline constexpr Int32Field text_key{43};    // table 47
inline constexpr ByteField aux3{47};
inline constexpr BytesField aux4{48, 5};
inline constexpr FieldLine fields[] = {x1, element_kind, object_id};
inline constexpr TableDef table = make_table(14, TableKind::diagram, size, 100, fields, "diagram_element_array");
}  // namespace diagram_element_array

// Table 15: the elements of the process. The record key (the element id) is at byte 4.
namespace element_record {
inline constexpr RecordSize size{667};
inline constexpr Int32Field container{0};  // 0 the process level
inline constexpr Int32Field key{4};
inline constexpr Int32Field definition{8};  // table 10, 39 or 47 by kind
inline constexpr PaddedTextField name{12, 236};
inline constexpr TextField number_text{248, 3};  // two digits at least
inline constexpr Int32Field unit{251};           // table 2: unit or external entity
inline constexpr Int32Field role{255};           // table 3
inline constexpr Int32Field function{259};       // table 2; for a choice its decision (table 39)
inline constexpr FloatField elapsed_duration{263};  // for decisions and choices a percentage
inline constexpr ByteField elapsed_unit{267};
inline constexpr Int32Field calendar{268};  // table 8; 1 in a new element
inline constexpr Int32Field process{273};   // table 45
inline constexpr TextField target_text{277, 4};  // a go-to's target; else the task's abbreviation
inline constexpr ByteField kind{350};
inline constexpr ByteField rework{351};
// 0 no resource requirement, 1 requirements without resources, 3 with resource entries; 1 in new
// task elements.
inline constexpr ByteField resource_requirements{352};
// A decision: 1 when it follows another occurrence of its decision (its choices show no
// percentage), 0 in new decision elements; a task: the kind of its start option.
inline constexpr ByteField follow_flag{353};
inline constexpr FloatField working_duration{360};  // for a two-way decision the second percentage
inline constexpr ByteField working_unit{364};
inline constexpr Int32Field classification{366};  // table 6, kind 5
inline constexpr Int32Field input_field{379};     // table 58
inline constexpr Int32Field related_element{384};  // the decision element of a choice
inline constexpr Int32Field variable_field{388};   // table 58
inline constexpr Int32Field condition_expression{396};  // table 69
inline constexpr Int32Field expression{400};            // table 69
inline constexpr Int32Field output_field{404};          // table 58
inline constexpr Int32Field application{412};           // table 3
inline constexpr ByteField start_execution{416};
inline constexpr ByteField end_execution{417};
inline constexpr ByteField coordinator_selector{418};  // 10/11: 573, 12/13: 568
inline constexpr Int32Field staff_level_start{423};
inline constexpr Int32Field staff_level_end{427};
// The performers: 1 the unit and its child units, 2 its reporting managers, else its members only.
inline constexpr ByteField staff_org_option{431};
inline constexpr ByteField notification_selector{432};  // 4 employee at 433, 5 data field at 592
inline constexpr Int32Field notification_employee{433};
inline constexpr ByteField priority_flag{442};
inline constexpr ByteField server_selector{443};
inline constexpr Int32Field server{444};
inline constexpr ByteField member_is_employee{448};  // 1: member is an employee, else a data field
inline constexpr Int32Field member{449};
inline constexpr Int32Field long_text{454};       // table 77
inline constexpr Int32Field activity_group{470};  // table 6
inline constexpr Int32Field second_expression{478};  // table 69
inline constexpr ByteField owner_kind{487};
inline constexpr Int32Field owner{488};
inline constexpr Int32Field start_element{501};   // a multiple-instance end: its start element
inline constexpr Int32Field instance_count{505};  // a multiple-instance element's replication count
// A decision's type: 0 exclusive, 1 inclusive, 2 complex; a process element's choose mode.
inline constexpr ByteField decision_type{510};
inline constexpr ByteField task_subkind{511};
inline constexpr ByteField left_out{514};
inline constexpr TextField identifier{515, 36};
inline constexpr Int32Field element_unit{555};    // table 2
inline constexpr Int32Field work_performer{559};  // table 88
inline constexpr Int32Field resource{563};        // table 3
inline constexpr Int32Field coordinator_unit_field{568};
inline constexpr Int32Field coordinator_field{573};
// Settings that may come from a data field of the input container: a flag byte, 1 when the field
// after it holds that data field (table 58).
inline constexpr ByteField unit_field_valid{577};
inline constexpr Int32Field unit_field{578};  // else an organisation unit (table 2)
inline constexpr ByteField level_start_field_valid{582};
inline constexpr Int32Field level_start_field{583};
inline constexpr ByteField level_end_field_valid{587};
inline constexpr Int32Field level_end_field{588};
inline constexpr Int32Field notification_field{592};
inline constexpr ByteField notify_duration_field_valid{596};
inline constexpr Int32Field notify_duration_field{597};
inline constexpr ByteField decision_duration_mode{601};  // 0 the decision duration, 1 the field, 2 none
inline constexpr Int32Field decision_duration_field{602};
inline constexpr Int32Field settings_record{611};  // table 94
inline constexpr ByteField role_field_valid{615};
inline constexpr Int32Field role_field{616};
inline constexpr Int32Field element_process{620};  // table 45
inline constexpr ByteField user_program_agent{624};  // 1: a user program execution agent
inline constexpr ByteField action_blocked{272};  // not 0: a task's actions are not logged for undo
inline constexpr Int32Field attachment{631};  // table 44
inline constexpr ByteField expiration_mode{635};  // 0 none, 1 the field, 2 the duration
inline constexpr Int32Field expiration_field{636};
inline constexpr FloatField expiration_duration{640};
inline constexpr ByteField expiration_unit{644};
inline constexpr ByteField process_field_valid{645};
inline constexpr Int32Field process_field{646};
inline constexpr ByteField integration_application{650};
inline constexpr FieldLine fields[] = {
    container, key, definition, name, number_text, unit, role, function, elapsed_duration, elapsed_unit, calendar,
    ByteField{272},  // placeholder
    process, target_text,
    Int32Field{281}, Int32Field{285}, Int32Field{289}, Int32Field{293}, Int32Field{297}, Int32Field{301},
    kind, rework, resource_requirements, follow_flag,
    ByteField{354}, ByteField{355}, Int32Field{356},
    working_duration, working_unit,
    ByteField{365},
    classification,
    Int32Field{370}, Int32Field{374}, ByteField{378},
    input_field, related_element, variable_field,
    Int32Field{392},
    condition_expression, expression, output_field,
    Int32Field{408},
    application, start_execution, end_execution, coordinator_selector,
    Int32Field{419}, staff_level_start, staff_level_end, staff_org_option,
    notification_selector, notification_employee,
    Int32Field{437}, ByteField{441},
    priority_flag, server_selector, server, member_is_employee, member, long_text,
    Int32Field{458}, Int32Field{462}, Int32Field{466},
    activity_group,
    Int32Field{474},
    second_expression,
    Int32Field{482}, ByteField{486},
    owner_kind, owner,
    Int32Field{492}, Int32Field{496}, ByteField{500},
    start_element, instance_count, ByteField{509},
    decision_type,
    task_subkind,
    ByteField{512}, ByteField{513},
    left_out, identifier, element_unit, work_performer, resource, coordinator_unit_field, coordinator_field,
    unit_field_valid, unit_field, level_start_field_valid, level_start_field, level_end_field_valid,
    level_end_field, notification_field, notify_duration_field_valid, notify_duration_field,
    decision_duration_mode, decision_duration_field, settings_record, role_field_valid, role_field,
    element_process, user_program_agent, attachment, expiration_mode, expiration_field, expiration_duration,
    expiration_unit, process_field_valid, process_field, integration_application,
    Int16Field{664}, ByteField{666}};  // placeholders
inline constexpr TableDef table = make_table(15, TableKind::process, size, process_room, fields, "element_record");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int definition_index = index_of(fields, definition);
inline constexpr int name_index = index_of(fields, name);
inline constexpr int unit_index = index_of(fields, unit);
inline constexpr int role_index = index_of(fields, role);
inline constexpr int function_index = index_of(fields, function);
inline constexpr int process_index = index_of(fields, process);
inline constexpr int kind_index = index_of(fields, kind);
inline constexpr int related_element_index = index_of(fields, related_element);
inline constexpr int condition_expression_index = index_of(fields, condition_expression);
inline constexpr int expression_index = index_of(fields, expression);
inline constexpr int activity_group_index = index_of(fields, activity_group);
inline constexpr int owner_index = index_of(fields, owner);
inline constexpr int identifier_index = index_of(fields, identifier);
inline constexpr int start_element_index = index_of(fields, start_element);

// What every new task starts with, made in its dialog or drawn with the tool: an automatic end, staff
// levels up to 9 and the performers of the unit and its child units.
inline void SetNewTaskDefaults(RecordSpan r) {
    r.set(end_execution, 1);
    r.set(staff_level_end, 9);
    r.set(staff_org_option, 1);
}
}  // namespace element_record

// Table 16: uses of phis in the process.
namespace phi_use_record {
inline constexpr RecordSize size{126};
inline constexpr Int32Field key{0};  // the object id of the phi use's diagram elements
inline constexpr Int32Field phi{4};  // table 12
inline constexpr PaddedTextField name{8, 36};
inline constexpr TextField number_text{44, 3};  // "00" in a new record
inline constexpr ByteField state{47};           // '0' none, '1' to '9'
inline constexpr ByteField multiple{48};
inline constexpr TextField access_code{49, 9};
inline constexpr Int32Field state_value{62};
inline constexpr Int32Field use_count{66};  // 1 in a new record
inline constexpr Int32Field phi_type{70};   // table 11
inline constexpr Int32Field notes{74};
inline constexpr ByteField kind{78};        // 0 or 6 phi, 17 PIP, 18 partner interaction
inline constexpr Int32Field long_text{97};  // table 77
inline constexpr FieldLine fields[] = {key,         phi,       name,     number_text, state, multiple, access_code,
                                       state_value, use_count, phi_type, notes,       kind,  long_text};
inline constexpr TableDef table = make_table(16, TableKind::process, size, process_room, fields, "phi_use_record");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int phi_index = index_of(fields, phi);
}  // namespace phi_use_record

// Table 17: connector links of the process.
namespace connector_link_table {
inline constexpr RecordSize size{137};
inline constexpr Int32Field key{0};  // the connector's object id
inline constexpr Int32Field passes_through{4};
inline constexpr Int32Field source_outer{8};
inline constexpr Int32Field source{12};
inline constexpr Int32Field target_outer{16};
inline constexpr Int32Field target{20};
inline constexpr FloatField lag_value{35};
inline constexpr ByteField lag_unit{39};
inline constexpr ByteField dependency_type{40};
inline constexpr Int32Field lag_setting{43};  // table 6, kind 3
inline constexpr Int32Field link_code{47};    // table 6, kind 3
inline constexpr FloatField second_amount{51};
inline constexpr ByteField second_amount_unit{55};
inline constexpr Int32Field calendar{56};  // table 8
inline constexpr Int32Field second_calendar{60};
inline constexpr Int32Field choice{64};  // table 47
inline constexpr Int32Field second_choice{69};  // table 47
inline constexpr Int32Field long_text{109};     // table 57, the link's notes; 0 for none
inline constexpr ByteField mark{120};
inline constexpr BytesField cleared_by_upgrade{121, 16};
// The four 32-bit values inside cleared_by_upgrade, 0 in a new link.
constexpr Int32Field cleared_value(uint32_t n) { return Int32Field{121 + 4 * n}; }
inline constexpr ByteField trailing_byte{136};
inline constexpr FieldLine fields[] = {key,
                                       passes_through,
                                       source_outer,
                                       source,
                                       target_outer,
                                       target,
                                       Int32Field{24},  // placeholders
                                       Int32Field{28},
                                       ByteField{32},
                                       lag_value,
                                       lag_unit,
                                       dependency_type,
                                       lag_setting,
                                       link_code,
                                       second_amount,
                                       second_amount_unit,
                                       calendar,
                                       second_calendar,
                                       choice,
                                       second_choice,
                                       mark,
                                       cleared_value(0),
                                       cleared_value(1),
                                       cleared_value(2),
                                       cleared_value(3),
                                       trailing_byte};
inline constexpr TableDef table = make_table(17, TableKind::process, size, process_room, fields, "connector_link_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int passes_through_index = index_of(fields, passes_through);
inline constexpr int source_index = index_of(fields, source);
inline constexpr int target_index = index_of(fields, target);
inline constexpr int lag_setting_index = index_of(fields, lag_setting);
}  // namespace connector_link_table

// Table 18: task values of elements.
namespace element_task_values_record {
inline constexpr RecordSize size{58};
inline constexpr Int32Field key{0};
inline constexpr Int32Field element{4};
inline constexpr Int32Field task{8};  // table 10
inline constexpr Int32Field phi_use{12};  // table 16, 0 for none
constexpr Int32Field classification(uint32_t n) { return Int32Field{16 + 4 * n}; }  // five, table 6 kind 2
inline constexpr Int32Field sequence{36};  // 1 for the first
inline constexpr FieldLine fields[] = {key,
                                       element,
                                       task,
                                       phi_use,
                                       classification(0),
                                       classification(1),
                                       classification(2),
                                       classification(3),
                                       classification(4),
                                       sequence};
inline constexpr TableDef table = make_table(18, TableKind::process, size, process_room, fields, "element_task_values_record");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int element_index = index_of(fields, element);
}  // namespace element_task_values_record

// Table 21: role assignments of task elements.
namespace role_assignment_table {
inline constexpr RecordSize size{47};
inline constexpr Int32Field key{0};
inline constexpr Int32Field element{4};
inline constexpr Int32Field task_values{8};  // table 18
inline constexpr Int32Field role{12};        // table 3
inline constexpr ByteField role_kind{16};
inline constexpr FloatField share{17};  // 1.0 for the element's own role
inline constexpr FloatField working_duration{21};
inline constexpr ByteField working_unit{25};
inline constexpr ByteField load_kind{26};  // 0, 1 or 2: how the resource load is counted
inline constexpr ByteField own_role{27};
inline constexpr FieldLine fields[] = {key, element, task_values, role, role_kind, share, working_duration, working_unit, load_kind, own_role};
inline constexpr TableDef table = make_table(21, TableKind::process, size, process_room, fields, "role_assignment_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int element_index = index_of(fields, element);
inline constexpr int task_values_index = index_of(fields, task_values);
inline constexpr int role_index = index_of(fields, role);
}  // namespace role_assignment_table

// Table 41: choices that the process uses (decision links). The record key is at byte 20.
namespace decision_link_record {
inline constexpr RecordSize size{28};
inline constexpr Int32Field choice{0};    // table 47
inline constexpr Int32Field decision{4};  // table 39
inline constexpr Int32Field decision_element{8};
inline constexpr Int32Field element{12};
inline constexpr FloatField percentage{16};
inline constexpr Int32Field key{20};
inline constexpr FieldLine fields[] = {choice, decision, decision_element, element, percentage, key,
                                       Int32Field{24} /* placeholder */};
inline constexpr TableDef table = make_table(41, TableKind::process, size, process_room, fields, "decision_link_record");
inline constexpr int choice_index = index_of(fields, choice);
inline constexpr int element_index = index_of(fields, element);
inline constexpr int key_index = index_of(fields, key);
}  // namespace decision_link_record

// Table 77: long texts of the process in chunks.
namespace process_text_table {
using namespace long_text_chunk;
inline constexpr TableDef table = make_table(77, TableKind::process, size, process_room, fields, "process_text_table");
}  // namespace process_text_table

}  // namespace records
