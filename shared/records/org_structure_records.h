// Record layouts of the organisation's structure tables (organisation file): settings, units,
// resources, currencies, coded lists, accounts, calendars, employees, time zones and locations.
// Each namespace is the one place of its table: record size, named fields, dictionary lines in
// index order and the index numbers that searches use.
#pragma once

#include "shared/records/table_definition.h"

namespace records {

// Table 0: the table a new organisation fills from the system data file's entry 25.
namespace table_0 {
inline constexpr RecordSize size{48};
inline constexpr Int32Field key{0};
inline constexpr PaddedTextField name{4, 36};
inline constexpr FieldLine fields[] = {key, name, Int32Field{40}, Int32Field{44}};
inline constexpr TableDef table = make_table(0, TableKind::organisation, size, organisation_room, fields, "table_0");
}  // namespace table_0

// Table 1: the organisation settings, always exactly one record. Only the first 415 bytes are
// moved by the settings reader and writer.
namespace org_settings_record {
inline constexpr RecordSize size{416};
inline constexpr uint32_t moved_bytes = 415;
inline constexpr Int32Field default_calendar{3};  // table 8; 1 in a new organisation
inline constexpr Int32Field own_location{7};      // table 30; 1 in a new organisation
inline constexpr Int32Field currency{11};         // table 5; 1 in a new organisation
inline constexpr TextField organisation_name{15, 35};
inline constexpr FloatField discount_rate{50};  // percent
inline constexpr Int32Field code_page{184};
inline constexpr Int32Field preference_set{394};  // the current preference set; 1 in a new organisation
inline constexpr FieldLine fields[] = {default_calendar, own_location, currency,       organisation_name,
                                       discount_rate,    code_page,    preference_set, ByteField{410} /* placeholder */};
inline constexpr TableDef table = make_table(1, TableKind::organisation, size, 1, fields, "org_settings_record");
}  // namespace org_settings_record

// Table 2: organisation units and external entities.
namespace org_unit_table {
inline constexpr RecordSize size{85};
inline constexpr Int32Field key{0};
inline constexpr PaddedTextField name{4, 36};
inline constexpr Int32Field parent_unit{40};  // table 2
inline constexpr Int32Field resource{44};     // table 3
inline constexpr Int32Field location{48};  // table 30
inline constexpr Int32Field calendar{52};  // table 8
inline constexpr ByteField kind{56};       // 0 unit, 1 external entity, 2 function
inline constexpr Int32Field colour{57};    // RGB
inline constexpr ByteField line_or_staff{61};  // 0 line, 1 staff
inline constexpr Int32Field employee{62};   // table 26
inline constexpr Int32Field long_text{66};  // table 57
inline constexpr FieldLine fields[] = {key,  name,   parent_unit,   resource, location, calendar,
                                       kind, colour, line_or_staff, employee, long_text};
inline constexpr TableDef table = make_table(2, TableKind::organisation, size, organisation_room, fields, "org_unit_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int name_index = index_of(fields, name);
inline constexpr int resource_index = index_of(fields, resource);
inline constexpr int kind_index = index_of(fields, kind);
}  // namespace org_unit_table

// Table 3: resources: roles (human resources), applications and other kinds.
namespace resource_table {
inline constexpr RecordSize size{218};
inline constexpr Int32Field key{0};
inline constexpr PaddedTextField name{4, 36};
inline constexpr ByteField kind{40};  // 2 role, 3 application; 3 and 9 count as one for names
inline constexpr FloatField standard_cost{41};
inline constexpr ByteField standard_cost_unit{45};
inline constexpr FloatField overtime_cost{46};
inline constexpr ByteField overtime_cost_unit{50};
inline constexpr FloatField unit_cost{51};
inline constexpr Int32Field currency{55};  // table 5
inline constexpr Int32Field calendar{59};  // table 8
inline constexpr TextField cleared_text{63, 9};  // emptied by every save
inline constexpr Int32Field attachment{72};       // table 44
inline constexpr Int32Field attachment_kind{76};  // compared with byte 260 of its attachments
inline constexpr Int32Field employee{80};         // table 26, the coordinator of a role
inline constexpr ByteField has_data_fields{84};   // the resource has table-60 rows
inline constexpr Int32Field long_text{85};        // table 57
inline constexpr ByteField runs_unattended{125};
inline constexpr TextField abbreviation{130, 11};
inline constexpr Int32Field colour{141};
inline constexpr ByteField platform_type{145};
inline constexpr Int32Field operating_system{146};  // table 6, kind 8
inline constexpr ByteField installed{150};
inline constexpr Int32Field installed_percentage{151};
inline constexpr ByteField application_location{155};
inline constexpr FloatField one_time_cost{196};
// Applications run by the workflow engine (each byte 10 when not given).
inline constexpr TextField tcpip_address{89, 18};
inline constexpr TextField appc_address{107, 18};
inline constexpr ByteField input_container_access{200};
inline constexpr ByteField output_container_access{201};
inline constexpr ByteField execution_user{202};  // 0 the agent, 1 the starter
inline constexpr ByteField execution_mode{203};  // 0 normal, 1 safe
inline constexpr ByteField trusted{204};
inline constexpr FieldLine fields[] = {key,
                                       name,
                                       kind,
                                       standard_cost,
                                       standard_cost_unit,
                                       overtime_cost,
                                       overtime_cost_unit,
                                       unit_cost,
                                       currency,
                                       calendar,
                                       cleared_text,
                                       attachment,
                                       attachment_kind,
                                       employee,
                                       has_data_fields,
                                       long_text,
                                       runs_unattended,
                                       abbreviation,
                                       colour,
                                       platform_type,
                                       operating_system,
                                       installed,
                                       installed_percentage,
                                       application_location,
                                       one_time_cost};
inline constexpr TableDef table = make_table(3, TableKind::organisation, size, organisation_room, fields, "resource_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int name_index = index_of(fields, name);
inline constexpr int currency_index = index_of(fields, currency);
inline constexpr int calendar_index = index_of(fields, calendar);
}  // namespace resource_table

// Table 4: resources of organisation units. The record key is at byte 4.
namespace resource_allocation_table {
inline constexpr RecordSize size{41};
inline constexpr Int32Field unit{0};  // table 2
inline constexpr Int32Field key{4};
inline constexpr Int32Field resource{8};  // table 3
inline constexpr FieldLine fields[] = {unit, key, resource};
inline constexpr TableDef table = make_table(4, TableKind::organisation, size, organisation_room, fields, "resource_allocation_table");
inline constexpr int unit_index = index_of(fields, unit);
inline constexpr int key_index = index_of(fields, key);
inline constexpr int resource_index = index_of(fields, resource);
}  // namespace resource_allocation_table

// Table 5: currencies.
namespace currency_record {
inline constexpr RecordSize size{69};
inline constexpr Int32Field key{0};
inline constexpr PaddedTextField name{4, 36};
inline constexpr TextField sign{40, 5};
inline constexpr FloatField exchange_rate{45};  // amount in A to B: times rate(A) / rate(B)
inline constexpr Int32Field locale_id{49};
inline constexpr FieldLine fields[] = {key, name, sign, exchange_rate, locale_id};
inline constexpr TableDef table = make_table(5, TableKind::organisation, size, organisation_room, fields, "currency_record");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int name_index = index_of(fields, name);
inline constexpr int sign_index = index_of(fields, sign);
}  // namespace currency_record

// Table 6: coded entries of several kinds. The record key is at byte 1.
namespace classification_record {
inline constexpr RecordSize size{69};
inline constexpr ByteField kind{0};  // 2 classification value, 7 level, 13 redesign, 16 workflow event
inline constexpr Int32Field key{1};
inline constexpr TextField name{5, 36};  // classification values are stored unpadded
inline constexpr Int32Field group{41};   // group (kind 2), level number (7), event number (16)
inline constexpr FloatField lag_value{45};
inline constexpr ByteField lag_unit{49};
inline constexpr Int32Field long_text{50};  // table 57
inline constexpr ByteField location{54};
inline constexpr Int32Field skill_type{55};
inline constexpr FieldLine fields[] = {kind, key, name, group, lag_value, lag_unit, long_text, location, skill_type};
inline constexpr TableDef table = make_table(6, TableKind::organisation, size, organisation_room, fields, "classification_record");
inline constexpr int kind_index = index_of(fields, kind);
inline constexpr int key_index = index_of(fields, key);
inline constexpr int name_index = index_of(fields, name);
inline constexpr int group_index = index_of(fields, group);
}  // namespace classification_record

// Table 7: the chart of accounts.
namespace chart_of_accounts_table {
inline constexpr RecordSize size{79};
inline constexpr Int32Field key{0};
inline constexpr TextField number{4, 16};  // orders the account pick list
inline constexpr PaddedTextField name{20, 36};
inline constexpr FieldLine fields[] = {key, number, name};
inline constexpr TableDef table = make_table(7, TableKind::organisation, size, organisation_room, fields, "chart_of_accounts_table");
inline constexpr int key_index = index_of(fields, key);
}  // namespace chart_of_accounts_table

// Table 8: calendars. Times hold hours in the high 16 bits and minutes in the low 16 bits.
// Weekdays run Sunday (0) to Saturday (6); each day has four shifts.
namespace calendar_table {
inline constexpr RecordSize size{312};
inline constexpr Int32Field key{0};  // calendar 1 is the fallback
inline constexpr PaddedTextField name{4, 36};
inline constexpr TextField weekday_letters{40, 8};  // seven letters, "N" a non-working day
inline constexpr BytesField shift_starts{48, 112};
inline constexpr BytesField shift_ends{160, 112};
inline constexpr Int32Field start_time{272};  // 0: the 24-hour calendar
inline constexpr Int32Field end_time{288};
inline constexpr Int32Field day_working_time{304};
inline constexpr Int32Field week_working_time{308};
constexpr Int32Field shift_start(uint32_t weekday, uint32_t shift) { return Int32Field{48 + 16 * weekday + 4 * shift}; }
constexpr Int32Field shift_end(uint32_t weekday, uint32_t shift) { return Int32Field{160 + 16 * weekday + 4 * shift}; }
constexpr int32_t packed_time(int hours, int minutes) { return (hours << 16) | minutes; }
inline constexpr FieldLine fields[] = {key,        name,     weekday_letters,  shift_starts,     shift_ends,
                                       start_time, end_time, day_working_time, week_working_time};
inline constexpr TableDef table = make_table(8, TableKind::organisation, size, organisation_room, fields, "calendar_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int name_index = index_of(fields, name);
}  // namespace calendar_table

// Table 9: dated exceptions of a calendar, several rows per calendar.
namespace calendar_day_table {
inline constexpr RecordSize size{46};
inline constexpr Int32Field calendar{0};  // table 8
inline constexpr TextField date{4, 9};    // eight digits, year month day
inline constexpr ByteField working{13};   // 'W' a working day
inline constexpr BytesField shift_starts{14, 16};
inline constexpr BytesField shift_ends{30, 16};
inline constexpr FieldLine fields[] = {calendar, date, working, shift_starts, shift_ends};
inline constexpr TableDef table = make_table(9, TableKind::organisation, size, organisation_room, fields, "calendar_day_table");
inline constexpr int calendar_index = index_of(fields, calendar);
inline constexpr int date_index = index_of(fields, date);
}  // namespace calendar_day_table

// Table 26: employees.
namespace employee_table {
inline constexpr RecordSize size{483};
inline constexpr Int32Field key{0};
inline constexpr PaddedTextField person_id{4, 36};
inline constexpr Int32Field unit{40};       // table 2
inline constexpr Int32Field main_role{44};  // table 3
inline constexpr Int32Field level{48};
inline constexpr TextField name{52, 36};  // the user id, shown as the employee's name
inline constexpr TextField password{88, 36};
inline constexpr PaddedTextField first_name{124, 36};
inline constexpr PaddedTextField middle_name{160, 36};
inline constexpr PaddedTextField last_name{196, 36};
inline constexpr PaddedTextField phone{232, 36};
inline constexpr PaddedTextField email{268, 100};
inline constexpr PaddedTextField second_phone{368, 36};
inline constexpr TextField verified_password{404, 36};
inline constexpr ByteField absent{440};
inline constexpr Int32Field substitute{441};  // table 26
inline constexpr ByteField employee_definition{445};
inline constexpr ByteField process_definition{446};
inline constexpr ByteField all_process_functions{447};
inline constexpr ByteField all_work_items{448};
inline constexpr Int32Field long_text{449};  // table 57
inline constexpr Int32Field calendar{453};   // table 8
inline constexpr Int32Field system{457};     // table 90, a system
inline constexpr ByteField authorization_definition{461};
inline constexpr ByteField operation_authorization{462};
inline constexpr ByteField topology_authorization{463};
inline constexpr ByteField all_administration_functions{464};
inline constexpr ByteField reset_absent{465};
inline constexpr ByteField password_kept{466};
inline constexpr FieldLine fields[] = {key,
                                       person_id,
                                       unit,
                                       main_role,
                                       level,
                                       name,
                                       password,
                                       first_name,
                                       middle_name,
                                       last_name,
                                       phone,
                                       email,
                                       second_phone,
                                       verified_password,
                                       absent,
                                       substitute,
                                       employee_definition,
                                       process_definition,
                                       all_process_functions,
                                       all_work_items,
                                       long_text,
                                       calendar,
                                       system,
                                       authorization_definition,
                                       operation_authorization,
                                       topology_authorization,
                                       all_administration_functions,
                                       reset_absent,
                                       password_kept};
inline constexpr TableDef table = make_table(26, TableKind::organisation, size, organisation_room, fields, "employee_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int name_index = index_of(fields, name);
inline constexpr int calendar_index = index_of(fields, calendar);
}  // namespace employee_table

// Table 27: the roles of employees.
namespace employee_role_table {
inline constexpr RecordSize size{32};
inline constexpr Int32Field key{0};
inline constexpr Int32Field employee{4};  // table 26
inline constexpr Int32Field role{8};      // table 3
inline constexpr Int32Field level{12};
inline constexpr FieldLine fields[] = {key, employee, role, level};
inline constexpr TableDef table = make_table(27, TableKind::organisation, size, organisation_room, fields, "employee_role_table");
inline constexpr int employee_index = index_of(fields, employee);
}  // namespace employee_role_table

// Table 28: who may act on a phi in an activity, and within which value range.
namespace authorization_table {
inline constexpr RecordSize size{48};
inline constexpr Int32Field key{0};
inline constexpr Int32Field phi{4};       // table 12
inline constexpr Int32Field activity{8};  // table 10
inline constexpr Int32Field unit{12};     // table 2
inline constexpr Int32Field role{16};     // table 3
inline constexpr FloatField from_value{20};
inline constexpr FloatField to_value{24};
inline constexpr Int32Field currency{28};  // table 5
inline constexpr FieldLine fields[] = {key, phi, activity, unit, role, from_value, to_value, currency};
inline constexpr TableDef table = make_table(28, TableKind::organisation, size, organisation_room, fields, "authorization_table");
inline constexpr int currency_index = index_of(fields, currency);
}  // namespace authorization_table

// Table 29: named entries that locations refer to (time zones).
namespace time_zone_table {
inline constexpr RecordSize size{65};
inline constexpr Int32Field key{0};
inline constexpr PaddedTextField name{4, 36};
inline constexpr TextField gmt_difference{40, 6};
inline constexpr FieldLine fields[] = {key, name, gmt_difference};
inline constexpr TableDef table = make_table(29, TableKind::organisation, size, organisation_room, fields, "time_zone_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int name_index = index_of(fields, name);
}  // namespace time_zone_table

// Table 30: locations.
namespace location_table {
inline constexpr RecordSize size{255};
inline constexpr Int32Field key{0};
inline constexpr PaddedTextField name{4, 36};
inline constexpr PaddedTextField address{40, 71};
inline constexpr PaddedTextField city{111, 36};
inline constexpr PaddedTextField zip_code{147, 11};
inline constexpr PaddedTextField state{158, 36};
inline constexpr PaddedTextField country{194, 36};
inline constexpr Int32Field time_zone{241};      // table 29
inline constexpr Int32Field head_location{245};  // table 30
inline constexpr FieldLine fields[] = {key,     name, address, city, zip_code, state,
                                       country, BytesField{230, 11} /* placeholder */, time_zone, head_location};
inline constexpr TableDef table = make_table(30, TableKind::organisation, size, organisation_room, fields, "location_table");
inline constexpr int key_index = index_of(fields, key);
inline constexpr int name_index = index_of(fields, name);
}  // namespace location_table

}  // namespace records
