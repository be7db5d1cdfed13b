// Record layouts of the organisation's modelling tables (organisation file): tasks, phi types,
// phis, decisions, attachments, processes, choices, bitmaps, option chunks and long texts.
// Lines marked "placeholder" stand for bytes whose meaning belongs to other subsystems; they keep
// the index numbers that searches use on the fields after them.
#pragma once

#include "shared/records/table_definition.h"

namespace records {

// Table 10: tasks, and the definitions behind external-process elements.
namespace task_table {
inline constexpr RecordSize size{384};
inline constexpr Int32Field key{0};
inline constexpr ByteField kind{4};  // 3 external process, 10 go-to entry
inline constexpr TextField name{5, 236};
inline constexpr Int32Field unit{241};      // table 2
inline constexpr Int32Field role{245};      // table 3
inline constexpr Int32Field function{249};  // table 2, copied to the element's byte 259
inline constexpr Int32Field cleared_link{253};  // cleared with unit, role and function in a new task
inline constexpr FloatField elapsed_duration{257};
inline constexpr ByteField elapsed_unit{261};
inline constexpr TextField abbreviation{262, 4};  // unique among kind-10 records
inline constexpr FloatField working_duration{271};
inline constexpr ByteField working_unit{275};
inline constexpr Int32Field cleared_value{276};  // 0 in a new task
inline constexpr Int32Field attachment{280};  // table 44
inline constexpr Int32Field long_text{284};   // table 57
inline constexpr ByteField is_new{288};       // 1 in a new task
// Five kind-2 entries of table 6, copied to bytes 16 to 35 of the element's task values.
constexpr Int32Field classification(uint32_t n) { return Int32Field{289 + 4 * n}; }
inline constexpr FieldLine fields[] = {key,
                                       kind,
                                       name,
                                       unit,
                                       role,
                                       function,
                                       cleared_link,
                                       elapsed_duration,
                                       elapsed_unit,
                                       abbreviation,
                                       working_duration,
                                       working_unit,
                                       cleared_value,
                                       attachment,
                                       long_text,
                                       is_new,
                                       classification(0),
                                       classification(1),
                                       classification(2),
                                       classification(3),
                                       classification(4)};
inline constexpr TableDef table = make_table(10, TableKind::organisation, size, organisation_room, fields, "task_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int kind_index = index_of(fields, kind);
inline constexpr int name_index = index_of(fields, name);
inline constexpr int unit_index = index_of(fields, unit);
inline constexpr int role_index = index_of(fields, role);
inline constexpr int abbreviation_index = index_of(fields, abbreviation);
}  // namespace task_table

// Table 11: phi types.
namespace phi_type_table {
inline constexpr RecordSize size{65};
inline constexpr Int32Field key{0};
inline constexpr PaddedTextField name{4, 36};
inline constexpr ByteField category{40};  // the character '0' in a new record
inline constexpr Int32Field colour{41};   // RGB, white in a new record
inline constexpr Int16Field bitmap{45};   // table 51
inline constexpr FieldLine fields[] = {key, name, category, colour, bitmap};
inline constexpr TableDef table = make_table(11, TableKind::organisation, size, organisation_room, fields, "phi_type_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int name_index = index_of(fields, name);
inline constexpr int bitmap_index = index_of(fields, bitmap);
}  // namespace phi_type_table

// Table 12: phis (information objects).
namespace phi_table {
inline constexpr RecordSize size{122};
inline constexpr Int32Field key{0};
inline constexpr PaddedTextField name{4, 36};
inline constexpr TextField short_text{40, 9};  // copied to the phi use's byte 49
inline constexpr ByteField access{49};          // '0' in a new phi; copied to the phi use's multiple (48)
inline constexpr Int32Field copy_count{50};
inline constexpr BytesField state_values{54, 40};
constexpr Int32Field state_value(uint32_t state) { return Int32Field{54 + 4 * (state - 1)}; }  // states 1..10
inline constexpr Int32Field phi_type{94};    // table 11
inline constexpr Int32Field attachment{98};  // table 44
inline constexpr Int32Field long_text{102};  // table 57
inline constexpr ByteField left_out{106};    // not offered in the phi lists
inline constexpr FieldLine fields[] = {key,          name,     short_text, access,    copy_count,
                                       state_values, phi_type, attachment, long_text, left_out};
inline constexpr TableDef table = make_table(12, TableKind::organisation, size, organisation_room, fields, "phi_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int name_index = index_of(fields, name);
inline constexpr int phi_type_index = index_of(fields, phi_type);
}  // namespace phi_table

// Table 39: decisions.
namespace decision_table {
inline constexpr RecordSize size{56};
inline constexpr Int32Field key{0};
inline constexpr PaddedTextField name{4, 36};
inline constexpr Int32Field cleared_value{40};  // 0 whenever a decision is saved
inline constexpr Int32Field phi{44};  // table 12, of a phi-state decision
inline constexpr ByteField decision_class{48};  // 2 a two-way decision
inline constexpr ByteField decision_type{49};   // as the element's decision_type
inline constexpr FieldLine fields[] = {key, name, cleared_value, phi, decision_class, decision_type};
inline constexpr TableDef table = make_table(39, TableKind::organisation, size, organisation_room, fields, "decision_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int name_index = index_of(fields, name);
inline constexpr int phi_index = index_of(fields, phi);
}  // namespace decision_table

// Table 44: attachments of objects (documents, linked files, user forms).
namespace attachment_table {
inline constexpr RecordSize size{369};
inline constexpr Int32Field key{0};
inline constexpr TextField text{4, 256};  // the name; for a linked file its file name
inline constexpr ByteField kind{260};     // 12 a linked file
inline constexpr ByteField template_flag{261};
inline constexpr PaddedTextField form_name{262, 21};  // a user form's name
inline constexpr TextField shown_text{262, 78};       // the text shown by default; a linked file's path
inline constexpr Int32Field employee{340};            // table 26
inline constexpr Int32Field long_text{344};           // table 57
inline constexpr Int32Field second_long_text{348};    // table 57
inline constexpr Int32Field further_attachment{352};  // table 44
inline constexpr Int32Field owner{356};
// Platforms of an application (owner): where and how the workflow engine starts it.
inline constexpr ByteField platform_kind{260};        // 1 Windows, 2 Orvios, 3 Quenix, 4 HP-UX, 5 Windows NT, 6 Solaris
inline constexpr ByteField implementation_kind{261};  // 0 EXE, 1 DLL, 2 COM, 3 CMD, 4 BAT, 5 PIF
inline constexpr TextField entry_point{262, 36};
inline constexpr FieldLine fields[] = {key,
                                       text,
                                       kind,
                                       template_flag,
                                       form_name,
                                       Int32Field{283},  // placeholders
                                       Int32Field{287},
                                       Int32Field{291},
                                       Int32Field{295},
                                       Int32Field{299},
                                       Int32Field{303},
                                       Int32Field{307},
                                       employee,
                                       long_text,
                                       second_long_text,
                                       further_attachment,
                                       owner};
inline constexpr TableDef table = make_table(44, TableKind::organisation, size, organisation_room, fields, "attachment_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int kind_index = index_of(fields, kind);
inline constexpr int form_name_index = index_of(fields, form_name);
inline constexpr int employee_index = index_of(fields, employee);
inline constexpr int owner_index = index_of(fields, owner);
}  // namespace attachment_table

// Table 45: the processes of the organisation, one record per process file.
namespace process_record {
inline constexpr RecordSize size{734};
inline constexpr Int32Field id{0};
inline constexpr TextField file_name{4, 128};
inline constexpr ByteField process_kind{132};  // 2 generated case, 3 standard, 4 line of visibility, 5 scenario
inline constexpr Int32Field shown_note{133};   // table 57, shown read-only by the process page; 0 when added
inline constexpr Int32Field header_carried_value{137};  // copy of the header's carried_value
inline constexpr PaddedTextField name{141, 236};
inline constexpr Int32Field figure_calendar{377};  // the calendar of the calculated figures
inline constexpr FloatField elapsed_duration{381};
inline constexpr ByteField elapsed_unit{385};
inline constexpr FloatField working_duration{386};
inline constexpr ByteField working_unit{390};
inline constexpr Int32Field unit_count{416};
inline constexpr Int32Field task_count{420};
inline constexpr Int32Field first_structure{448};   // table 58
inline constexpr Int32Field second_structure{452};  // table 58
inline constexpr Int32Field unit{456};              // table 2
inline constexpr Int32Field resource{460};          // table 3
inline constexpr Int32Field function{464};          // table 2
// Two figures that a times-only calculation keeps and the other calculations clear.
inline constexpr Int32Field first_kept_figure{468};
inline constexpr Int32Field second_kept_figure{480};
inline constexpr FloatField cost{484};
inline constexpr Int32Field generated_from{492};  // the process this one was generated from
inline constexpr TextField created{496, 15};      // 14 digits
inline constexpr TextField second_stamp{511, 15};
inline constexpr ByteField editor_flag{541};
inline constexpr Int32Field notes{542};  // table 57
inline constexpr ByteField locked{564};  // takes no changes of repository objects
inline constexpr TextField element_text{565, 11};
inline constexpr Int32Field attachment{576};  // table 44
inline constexpr Int32Field application{580};  // table 3
inline constexpr DigitsField created_copy{605, 14};  // all 14 digits of the header's stamp
inline constexpr Int32Field unit_field{620};  // table 58, valid when unit_field_valid is 1
inline constexpr Int32Field role_field{624};  // table 58, valid when role_field_valid is 1
inline constexpr ByteField diagram_kind{628};
inline constexpr ByteField multi_procedure{629};  // 0: the process offers business rules only
inline constexpr Int32Field procedure{630};  // table 78
inline constexpr Int32Field list_unit{634};  // table 2
inline constexpr ByteField unit_field_valid{638};
inline constexpr ByteField role_field_valid{639};
inline constexpr ByteField dialog_process{640};
inline constexpr ByteField staff_predefined{641};
inline constexpr ByteField return_code{642};
inline constexpr Int32Field fixed_name{647};  // not 0: the name is not edited; 0 when added
inline constexpr ByteField diagram_state{651};  // 2 with elements beyond the reserved records, else 1
inline constexpr Int32Field global_container{652};  // table 58
inline constexpr TextField second_name{657, 33};    // unique among the processes
inline constexpr Int32Field host_value{690};
inline constexpr FieldLine fields[] = {
    id, file_name, process_kind, shown_note, header_carried_value, name, figure_calendar, elapsed_duration,
    elapsed_unit, working_duration, working_unit,
    // placeholders up to the generated-from reference, which searches use as field 40
    ByteField{391}, Int32Field{392}, Int32Field{396}, ByteField{400}, Int32Field{401}, Int32Field{405},
    Int32Field{409}, ByteField{413}, ByteField{414}, ByteField{415},
    unit_count, task_count,
    Int32Field{424}, Int32Field{428}, Int32Field{432}, Int32Field{436}, Int32Field{440}, Int32Field{444},
    first_structure, second_structure, unit, resource, function, first_kept_figure,
    Int32Field{472}, Int32Field{476}, second_kept_figure,
    cost,
    Int32Field{488},
    generated_from, created, second_stamp, editor_flag, notes, locked, element_text, attachment, application,
    created_copy, unit_field, role_field, diagram_kind, multi_procedure, procedure, list_unit, unit_field_valid,
    role_field_valid, dialog_process, staff_predefined, return_code, fixed_name, diagram_state, global_container,
    second_name, host_value, Int16Field{732} /* placeholder */};
inline constexpr TableDef table = make_table(45, TableKind::organisation, size, organisation_room, fields, "process_record");
inline constexpr int id_index = index_of(fields, id);
inline constexpr int kind_index = index_of(fields, process_kind);
inline constexpr int name_index = index_of(fields, name);
inline constexpr int generated_from_index = index_of(fields, generated_from);
}  // namespace process_record

// Table 47: choices of decisions (and the states of phis).
namespace choice_table {
inline constexpr RecordSize size{78};
inline constexpr Int32Field key{0};
inline constexpr PaddedTextField name{4, 36};  // choices of different decisions may share a name
inline constexpr Int32Field decision{40};      // table 39
inline constexpr FloatField percentage{45};
inline constexpr ByteField outcome{49};     // 1 true, 0 false
inline constexpr Int32Field expression{50};  // table 61
inline constexpr Int32Field long_text{55};   // table 57
inline constexpr FieldLine fields[] = {key, name, decision, percentage, outcome, expression, long_text,
                                       Int16Field{76} /* placeholder */};
inline constexpr TableDef table = make_table(47, TableKind::organisation, size, organisation_room, fields, "choice_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int name_index = index_of(fields, name);
inline constexpr int decision_index = index_of(fields, decision);
}  // namespace choice_table

// Table 51: the bitmap library; two records with equal data are the same bitmap.
namespace bitmap_table {
inline constexpr RecordSize size{635};
inline constexpr Int32Field key{0};
inline constexpr Int32Field library_id{4};
inline constexpr BytesField data{25, 600};
inline constexpr FieldLine fields[] = {key, library_id, data};
inline constexpr TableDef table = make_table(51, TableKind::organisation, size, organisation_room, fields, "bitmap_table");
inline constexpr int key_index = index_of(fields, key);
}  // namespace bitmap_table

// Table 53: option sets stored as numbered 100-byte chunks. Set and chunk numbers are the first two
// characters of their decimal text ('5', NUL; '1', '2').
namespace option_chunk {
inline constexpr RecordSize size{109};
inline constexpr Int32Field key{0};
inline constexpr ByteField kind{4};  // 2 Gantt bar, 3 time scale, 4 drawing options
inline constexpr BytesField set_number{5, 2};
inline constexpr BytesField chunk_number{7, 2};
inline constexpr BytesField data{9, 100};
inline constexpr BytesField kind_and_set{4, 3};
inline constexpr BytesField kind_set_and_chunk{4, 5};
inline constexpr FieldLine fields[] = {key, kind, set_number, chunk_number, data, kind_and_set, kind_set_and_chunk};
inline constexpr TableDef table = make_table(53, TableKind::organisation, size, 100, fields, "option_chunk");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int kind_index = index_of(fields, kind);
inline constexpr int chunk_number_index = index_of(fields, chunk_number);
inline constexpr int kind_and_set_index = index_of(fields, kind_and_set);
}  // namespace option_chunk

// Long texts are kept in chunks of 128 bytes: table 57 for the organisation, table 77 per process.
namespace long_text_chunk {
inline constexpr RecordSize size{136};
inline constexpr Int32Field text_key{0};
inline constexpr Int32Field sequence{4};  // from 0
inline constexpr BytesField text{8, 128};
inline constexpr FieldLine fields[] = {text_key, sequence, text};
inline constexpr int text_key_index = index_of(fields, text_key);
}  // namespace long_text_chunk

// Table 57: long texts (notes) of the organisation.
namespace org_text_table {
using namespace long_text_chunk;
inline constexpr TableDef table = make_table(57, TableKind::organisation, size, organisation_room, fields, "org_text_table");
}  // namespace org_text_table

}  // namespace records
