// The argument blocks of the host services, one namespace per layout, named by what the service
// does with the message number(s) beside it. Offsets and widths are a fixed protocol between the
// main program and the libraries; `size` is the extent of the fields the service touches.
#pragma once

#include "shared/hostclient/host_call_blocks.h"

namespace host_block {
using namespace hblock;

// ---- Blocks of the services that take their values in wParam and lParam ----

namespace work_file_paths {  // 1335
constexpr Size size{528};
constexpr H32 owner{0};
constexpr I32 case_count{4};  // in/out
constexpr Text first_path{8, 260};
constexpr Text second_path{268, 260};
}  // namespace work_file_paths

namespace date_time_value {  // 1336: 14 digits replaced by their text
constexpr Size size{15};
constexpr Text value{0, 15};
}  // namespace date_time_value

namespace condition_expression {  // 1337
constexpr Size size{28};
constexpr I32 owner_structure{4};  // a data-field id
constexpr P32 text{8};
constexpr P32 items{12};
constexpr I32 item_count{16};
constexpr I32 mode{20};
constexpr P32 second_text{24};
}  // namespace condition_expression

namespace instruction_sheet_tree {  // 1338
constexpr Size size{16};
constexpr P32 first{0};
constexpr I32 result{4};
constexpr H32 links{8};
constexpr I32 link_count{12};
}  // namespace instruction_sheet_tree

namespace qualified_identifier {  // 1340
constexpr Size size{72};
constexpr Text name{0, 36};    // in/out: the qualified name is written back within this field
constexpr Text suffix{36, 36};
}  // namespace qualified_identifier

namespace export_options {  // 1343, 4175
constexpr Size size{24};
constexpr I32 option{20};
}  // namespace export_options

namespace diagram_elements {  // 1724
constexpr Size size{12};
constexpr H32 records{0};
constexpr I32 count{4};
constexpr I32 last_connector{8};
}  // namespace diagram_elements

namespace print_pages {  // 1827, 9057
constexpr Size size{30};
constexpr B8 source{1};
constexpr I32 width{2};
constexpr I32 height{6};
constexpr I32 page_width{10};
constexpr I32 page_height{14};
constexpr I32 pages_down{18};
constexpr I32 pages_across{22};
constexpr P32 painter{26};  // the requester's PrintContentsPainter, called by the print engine
}  // namespace print_pages

namespace data_structure {  // 3026
constexpr Size size{44};
constexpr Text name{0, 36};
constexpr I32 member_count{36};
constexpr H32 members{40};
}  // namespace data_structure

namespace expression_references {  // 4155
constexpr Size size{8};
constexpr I32 count{0};
constexpr H32 list{4};
}  // namespace expression_references

namespace text_length {  // 1341, 1441, 1541, 4194, 4201: the out length
constexpr Size size{4};
constexpr I32 length{0};
}  // namespace text_length

namespace selected_element {  // 1934
constexpr Size size{4};
constexpr I32 ref{0};
}  // namespace selected_element

// ---- Argument blocks of the services 2024 to 2217 ----

namespace date_time_text {  // 2024, 101034
constexpr Size size{31};
constexpr Text digits{0, 30};
constexpr OpenText text{30, 100};
}  // namespace date_time_text

namespace parse_date_time {  // 2025
constexpr Size size{286};
constexpr Text text{0, 270};
constexpr I32 result{282};
}  // namespace parse_date_time

namespace trim_name {  // 2026
constexpr Size size{12};
constexpr P32 text{0};
constexpr I32 length{4};
constexpr I32 result{8};
}  // namespace trim_name

namespace currency_text {  // 2027
constexpr Size size{286};
constexpr Text text{0, 270};
constexpr I32 passed_on{270};
constexpr F64 value{274};
constexpr I32 result{282};
}  // namespace currency_text

namespace today_stamp {  // 2028
constexpr Size size{9};
constexpr Text text{0, 9};
}  // namespace today_stamp

namespace start_time {  // 2029
constexpr Size size{7};
constexpr Text text{0, 7};
}  // namespace start_time

namespace zero_after_two_words {  // 2030, 2050, 2051: two 16-bit values and a 32-bit one, not read
constexpr Size size{14};
constexpr I32 result{10};
}  // namespace zero_after_two_words

namespace control_range_frames {  // 2031
constexpr Size size{20};
constexpr H32 dc{0};
constexpr H32 dialog{4};
constexpr I32 first_id{8};
constexpr I32 last_id{12};
constexpr I32 inner_frame{16};
}  // namespace control_range_frames

namespace choose_colour {  // 2032
constexpr Size size{8};
constexpr H32 owner{0};
constexpr P32 colour{4};
}  // namespace choose_colour

namespace colour_sample {  // 2033
constexpr Size size{16};
constexpr H32 dc{0};
constexpr H32 dialog{4};
constexpr I32 colour{8};
constexpr I32 control_id{12};
}  // namespace colour_sample

namespace screen_rect {  // 2034
constexpr Size size{12};
constexpr H32 window{0};
constexpr P32 rect{8};
}  // namespace screen_rect

namespace dialog_control {  // 2035, 2037, 2043, 2171
constexpr Size size{8};
constexpr H32 dialog{0};
constexpr I32 control_id{4};
}  // namespace dialog_control

namespace catalogue_box {  // 2036, 2098, 2059
constexpr Size size{20};
constexpr H32 owner{0};
constexpr I32 message{4};
constexpr I32 argument{8};
constexpr I32 button{16};  // 2059 only
}  // namespace catalogue_box

namespace duration_controls {  // 2038
constexpr Size size{20};
constexpr H32 dialog{0};
constexpr I32 edit_id{4};
constexpr I32 unit_id{8};
constexpr P32 record{12};
constexpr I32 error{16};
}  // namespace duration_controls

namespace selection_key {  // 2039, 2053
constexpr Size size{12};
constexpr H32 dialog{0};
constexpr I32 control_id{4};
constexpr I32 key{8};
}  // namespace selection_key

namespace number_text {  // 2040
constexpr Size size{13};
constexpr uint32_t value = 0;  // a typed value of kind 2 (a float32 in its first bytes)
constexpr OpenText text{12, 100};
}  // namespace number_text

namespace short_string {  // 2041
constexpr Size size{35};
constexpr I32 id{0};
constexpr Text text{4, 31};
}  // namespace short_string

namespace bevel_lines {  // 2042
constexpr Size size{12};
constexpr H32 dc{4};
constexpr P32 rect{8};
}  // namespace bevel_lines

namespace four_values {  // 2044
constexpr Size size{16};
constexpr I32 operation{0};
constexpr I32 first{4};
constexpr I32 second{8};
constexpr I32 result{12};
}  // namespace four_values

namespace date_style {  // 2045
constexpr Size size{5};
constexpr I32 zero{0};
constexpr B8 flag{4};
}  // namespace date_style

namespace host_callback {  // 2046
constexpr Size size{8};
constexpr I32 routine{0};  // out: the procedure as an address token
constexpr I32 kind{4};
}  // namespace host_callback

namespace form_layout {  // 2047
constexpr Size size{20};
constexpr H32 dialog{0};
constexpr P32 columns{4};
constexpr P32 cells{8};
constexpr P32 layout{12};
constexpr I32 row_count{16};
}  // namespace form_layout

namespace host_instance {  // 2048
constexpr Size size{4};
constexpr H32 instance{0};
}  // namespace host_instance

namespace pad_blanks {  // 2049
constexpr Size size{274};
constexpr Text text{0, 270};
constexpr I32 width{270};
}  // namespace pad_blanks

namespace resource_combo {  // 2052
constexpr Size size{17};
constexpr H32 dialog{0};
constexpr I32 control_id{4};
constexpr I32 extras{8};
constexpr B8 kind_letter{12};
constexpr I32 integration_mode{13};
}  // namespace resource_combo

namespace list_add_mode {  // 2054, 2056, 2085
constexpr Size size{53};
constexpr H32 dialog{0};
constexpr P32 mode{4};
constexpr Text object_name{8, 44};
constexpr I32 enable{48};
constexpr B8 kind{52};
}  // namespace list_add_mode

namespace zero_after_three_values {  // 2055, 2083: three 32-bit values, not read
constexpr Size size{16};
constexpr I32 result{12};
}  // namespace zero_after_three_values

namespace attachment_name {  // 2057
constexpr Size size{12};
constexpr H32 dialog{0};
constexpr I32 key{4};
constexpr I32 control_id{8};
}  // namespace attachment_name

namespace dialog_frames {  // 2058
constexpr Size size{24};
constexpr H32 dc{0};
constexpr H32 dialog{4};
constexpr P32 ids{8};
constexpr I32 first{12};
constexpr I32 last{16};
constexpr I32 flag{20};
}  // namespace dialog_frames

namespace object_change {  // 2060, 2111, 2118
constexpr Size size{12};
constexpr H32 owner{0};
constexpr I32 kind{4};  // in/out: the object kind, then the result
constexpr I32 key{8};
}  // namespace object_change

namespace table_lock {  // 2061, 2062
constexpr Size size{12};
constexpr I32 table{0};
constexpr I32 field{4};
constexpr I32 code{8};
}  // namespace table_lock

namespace number_field {  // 2063, 2064
constexpr Size size{56};
constexpr Text text{0, 36};
constexpr F64 value{36};
constexpr I32 mode{44};
constexpr I32 passed_on{48};
constexpr I32 result{52};
}  // namespace number_field

namespace locale_date {  // 2065
constexpr Size size{56};
constexpr Text text{0, 36};
constexpr I32 length{44};
constexpr I32 result{52};
}  // namespace locale_date

namespace value_by_type {  // 2066
constexpr Size size{56};
constexpr Text text{0, 36};
constexpr F64 count{36};
constexpr B8 field_type{44};
constexpr P32 output{48};
constexpr I32 result{52};
}  // namespace value_by_type

namespace host_value {  // 2067, 2068
constexpr Size size{8};
constexpr I32 index{0};
constexpr I32 value{4};
}  // namespace host_value

namespace change_notice {  // 2069
constexpr Size size{5};
constexpr B8 letter{4};
}  // namespace change_notice

namespace phi_ids {  // 2070, 2082, 2205, 2206
constexpr Size size{24};
constexpr P32 ids{8};
constexpr I32 element{12};
constexpr I32 count{16};
constexpr I32 count_so_far{20};  // 2206 only
}  // namespace phi_ids

namespace key_result {  // 2071, 2075, 2120, 2178 (result at +4 or +0, see each service)
constexpr Size size{8};
constexpr I32 key{0};
constexpr I32 result{4};
}  // namespace key_result

namespace typed_value_check {  // 2072
constexpr Size size{286};
constexpr Text text{0, 270};
constexpr I32 field_type{270};
constexpr F64 argument{274};
constexpr I32 result{282};
}  // namespace typed_value_check

namespace owner_kind {  // 2073, 2209
constexpr Size size{5};
constexpr H32 owner{0};
constexpr B8 kind{4};
}  // namespace owner_kind

namespace data_field_combo {  // 2074
constexpr Size size{13};
constexpr H32 dialog{0};
constexpr I32 control_id{4};
constexpr I32 extras{8};
constexpr B8 kind_code{12};
}  // namespace data_field_combo

namespace record_write {  // 2076, 2077
constexpr Size size{16};
constexpr I32 operation{0};
constexpr I32 table{4};        // 2077
constexpr I32 status{8};       // 2077
constexpr P32 record{12};
constexpr I32 table_2076{0};
constexpr I32 status_2076{4};
}  // namespace record_write

namespace typed_value_text {  // 2078, 26909
constexpr Size size{17};
constexpr B8 kind{4};
constexpr P32 value{5};
constexpr P32 buffer{9};
constexpr I32 buffer_length{13};
}  // namespace typed_value_text

namespace keyed_combo {  // 2079, 2091, 2117
constexpr Size size{13};
constexpr H32 dialog{0};
constexpr I32 control_id{4};
constexpr I32 extras{8};
constexpr SB8 key{12};
}  // namespace keyed_combo

namespace owner_only {  // 2080, 2086, 2107
constexpr Size size{4};
constexpr H32 owner{0};
}  // namespace owner_only

namespace employee_combo {  // 2084
constexpr Size size{13};
constexpr H32 dialog{0};
constexpr I32 left_out{4};
constexpr I32 control_id{8};
constexpr B8 extras{12};
}  // namespace employee_combo

namespace object_record {  // 2087, 2088, 2090, 2172, 2173
constexpr Size size{8};
constexpr P32 record{4};
}  // namespace object_record

namespace item_name {  // 2092
constexpr Size size{20};
constexpr I32 table{0};
constexpr I32 key{4};
constexpr I32 option{8};
constexpr I32 result{12};
constexpr P32 buffer{16};
}  // namespace item_name

namespace tail_bytes {  // 2093
constexpr Size size{274};
constexpr Text text{0, 270};
constexpr I32 length{270};
}  // namespace tail_bytes

namespace browse_attachment {  // 2094
constexpr Size size{17};
constexpr H32 owner{0};
constexpr B8 type{4};
constexpr P32 path{5};
constexpr I32 result{13};
}  // namespace browse_attachment

namespace long_text {  // 2095, 2096, 2097
constexpr Size size{16};
constexpr H32 text{0};
constexpr I32 length{4};
constexpr I32 key{8};  // 2095: out new key
constexpr I32 process_texts{12};
}  // namespace long_text

namespace tree_link {  // 2100, 2101
constexpr Size size{12};
constexpr I32 item{0};
constexpr I32 parent{4};
constexpr I32 result{8};
}  // namespace tree_link

namespace sanitize_name {  // 2103
constexpr Size size{286};
constexpr Text name{0, 270};
constexpr I32 length{270};
constexpr I32 result{282};
}  // namespace sanitize_name

namespace amount_control {  // 2105, 2152
constexpr Size size{16};
constexpr H32 dialog{0};
constexpr I32 control_id{4};
constexpr P32 value{8};
constexpr I32 error{12};
}  // namespace amount_control

namespace org_settings {  // 2106
constexpr Size size{16};
constexpr P32 buffer{12};
}  // namespace org_settings

namespace out_value {  // 2108, 2178, 2202, 2217 (+12), 2204/2167 (text)
constexpr Size size{4};
constexpr I32 value{0};
}  // namespace out_value

namespace owner_record {  // 2109, 2131
constexpr Size size{8};
constexpr H32 owner{0};
constexpr P32 record{4};
}  // namespace owner_record

namespace dialog_list_kind {  // 2110, 2121
constexpr Size size{12};
constexpr H32 dialog{0};
constexpr I32 value{8};
}  // namespace dialog_list_kind

namespace note_text {  // 2112, 2113, 2162
constexpr Size size{16};
constexpr I32 section{0};
constexpr P32 text{12};
}  // namespace note_text

namespace note_block {  // 2114, 2161
constexpr Size size{12};
constexpr P32 handle{0};
constexpr I32 section{4};
constexpr I32 third{8};
}  // namespace note_block

namespace named_record {  // 2115, 2116, 2122, 2153, 2154
constexpr Size size{8};
constexpr I32 code{0};
constexpr P32 record{4};
}  // namespace named_record

namespace path_owner {  // 2119, 2165
constexpr Size size{8};
constexpr P32 path{0};
constexpr H32 owner{4};
}  // namespace path_owner

namespace bitmap_preview {  // 2123
constexpr Size size{12};
constexpr H32 dialog{0};
constexpr H32 dc{4};
constexpr P32 bitmap{8};
}  // namespace bitmap_preview

namespace library_bitmap {  // 2124
constexpr Size size{16};
constexpr H32 window{0};
constexpr H32 bitmap{8};
constexpr I32 library_id{12};
}  // namespace library_bitmap

namespace selection_frame {  // 2125
constexpr Size size{13};
constexpr H32 window{4};
constexpr P32 rect{8};
constexpr B8 invert{12};
}  // namespace selection_frame

namespace owner_flag {  // 2126, 2140, 2191, 2193, 2210
constexpr Size size{8};
constexpr H32 owner{0};
constexpr I32 value{4};
}  // namespace owner_flag

namespace key_exists {  // 2127
constexpr Size size{16};
constexpr I32 table{0};
constexpr I32 key{4};
constexpr I32 field{8};
constexpr I32 result{12};
}  // namespace key_exists

namespace attach_document {  // 2128
constexpr Size size{53};
constexpr H32 owner{0};
constexpr I32 type{48};
constexpr SB8 option{52};
}  // namespace attach_document

namespace owner_two_values {  // 2130, 2133, 2175, 2215
constexpr Size size{12};
constexpr H32 owner{0};
constexpr I32 first{4};
constexpr I32 second{8};
}  // namespace owner_two_values

namespace processes_using {  // 2132
constexpr Size size{20};
constexpr H32 list{0};
constexpr P32 count{4};
constexpr H32 owner{8};
constexpr I32 kind{12};
constexpr I32 key{16};
}  // namespace processes_using

namespace process_combo {  // 2134
constexpr Size size{24};
constexpr H32 dialog{0};
constexpr I32 kind{4};
constexpr I32 keep{8};
constexpr I32 control_id{12};
constexpr I32 include_active{16};
constexpr I32 extras{20};
}  // namespace process_combo

namespace process_name {  // 2135
constexpr Size size{20};
constexpr I32 id{0};
constexpr P32 buffer{16};
}  // namespace process_name

namespace procedure_combo {  // 2136
constexpr Size size{13};
constexpr H32 dialog{0};
constexpr I32 control_id{4};
constexpr B8 kind{12};
}  // namespace procedure_combo

namespace register_class {  // 2137
constexpr Size size{8};
constexpr H32 instance{0};
constexpr P32 class_name{4};
}  // namespace register_class

namespace field_tree {  // 2138
constexpr Size size{12};
constexpr H32 reply{0};
constexpr I32 value{4};
constexpr I32 mode{8};
}  // namespace field_tree

namespace control_extras {  // 2139, 2156
constexpr Size size{12};
constexpr H32 dialog{0};
constexpr I32 control_id{4};
constexpr I32 extras{8};
}  // namespace control_extras

namespace two_values_result {  // 2141, 2142, 2143, 2144, 2147, 2151, 2185, 2192
constexpr Size size{12};
constexpr I32 first{0};
constexpr I32 second{4};
constexpr I32 result{8};
}  // namespace two_values_result

namespace unit_record {  // 2145
constexpr Size size{93};
constexpr I32 write_back{0};
constexpr uint32_t unit = 4;  // 85-byte organisation-unit record
constexpr uint32_t unit_bytes = 85;
constexpr I32 result{89};
}  // namespace unit_record

namespace default_name {  // 2146
constexpr Size size{20};
constexpr P32 source{12};
constexpr P32 name{16};
}  // namespace default_name

namespace mode_extras {  // 2148, 2150
constexpr Size size{12};
constexpr H32 dialog{0};
constexpr I32 first{4};
constexpr I32 second{8};
}  // namespace mode_extras

namespace dialog_only {  // 2104, 2149
constexpr Size size{4};
constexpr H32 dialog{0};
}  // namespace dialog_only

namespace yes_no {  // 2155
constexpr Size size{12};
constexpr I32 yes{0};
constexpr I32 no{4};
constexpr I32 decision{8};
}  // namespace yes_no

namespace name_suffix_buffer {  // 2157 (the buffer only), 2183
constexpr Size size{16};
constexpr P32 name{4};
constexpr P32 suffix{8};
constexpr P32 buffer{12};
}  // namespace name_suffix_buffer

namespace trailing_blanks {  // 2158
constexpr Size size{260};
constexpr Text text{0, 256};
constexpr I32 length{256};
}  // namespace trailing_blanks

namespace time_of_day {  // 2159
constexpr Size size{286};
constexpr Text text{0, 270};
constexpr I32 length{270};
constexpr I32 result{282};
}  // namespace time_of_day

namespace marked_level {  // 2160
constexpr Size size{5};
constexpr I32 result{0};
constexpr SB8 key{4};
}  // namespace marked_level

namespace timestamp {  // 2163
constexpr Size size{15};
constexpr Text text{0, 15};
}  // namespace timestamp

namespace memory_block {  // 2164
constexpr Size size{4};
constexpr H32 block{0};
}  // namespace memory_block

namespace folder_path {  // 2167, 2168, 2204
constexpr Size size{260};
constexpr Text path{0, 260};
}  // namespace folder_path

namespace form_designer {  // 2169
constexpr Size size{8};
constexpr H32 owner{0};
constexpr P32 form_name{4};
}  // namespace form_designer

namespace procedure_report {  // 2170
constexpr Size size{52};
constexpr H32 owner{0};
constexpr I32 process_id{48};
}  // namespace procedure_report

namespace read_long_text {  // 2174
constexpr Size size{16};
constexpr H32 text{0};
constexpr I32 length{4};
constexpr I32 key{8};
constexpr I32 process_texts{12};
}  // namespace read_long_text

namespace general_child {  // 2176
constexpr Size size{12};
constexpr I32 kind{0};
constexpr H32 parent{4};
constexpr H32 window{8};
}  // namespace general_child

namespace process_change {  // 2177
constexpr Size size{8};
constexpr I32 kind{0};
constexpr I32 key{4};
}  // namespace process_change

namespace open_process {  // 2180
constexpr Size size{14};
constexpr I32 id{0};
constexpr I32 status{4};
constexpr B8 option{8};
constexpr B8 second_option{9};
constexpr P32 header{10};
}  // namespace open_process

namespace rename_data_name {  // 2184
constexpr Size size{17};
constexpr H32 owner{0};
constexpr P32 old_name{5};
constexpr P32 new_name{9};
constexpr I32 result{13};
}  // namespace rename_data_name

namespace grid_point {  // 2186, 2187
constexpr Size size{12};
constexpr P32 first{4};
constexpr P32 second{8};
}  // namespace grid_point

namespace header_word {  // 2189, 2190, 2197, 2198
constexpr Size size{12};
constexpr I32 result{0};
constexpr I32 process_id{4};
constexpr I32 value{8};
}  // namespace header_word

namespace code_list {  // 2194
constexpr Size size{20};
constexpr H32 owner{4};
constexpr I32 list_kind{8};
constexpr I32 first{12};
constexpr I32 second{16};
}  // namespace code_list

namespace process_header_read {  // 2195
constexpr Size size{14};
constexpr I32 id{0};
constexpr P32 header{10};
}  // namespace process_header_read

namespace process_list {  // 2196
constexpr Size size{8};
constexpr H32 list{0};
constexpr I32 count{4};
}  // namespace process_list

namespace process_record_io {  // 2199, 2200
constexpr Size size{12};
constexpr I32 id{0};
constexpr P32 record{4};
constexpr I32 result{8};
}  // namespace process_record_io

namespace expression_text {  // 2201
constexpr Size size{20};
constexpr I32 id{0};
constexpr P32 text{4};
constexpr P32 rows{8};
constexpr I32 count{12};
constexpr I32 result{16};
}  // namespace expression_text

namespace org_path {  // 2203
constexpr Size size{4};
constexpr P32 path{0};
}  // namespace org_path

namespace phi_elements {  // 2207, 2208
constexpr Size size{16};
constexpr I32 element{0};
constexpr P32 indexes{4};
constexpr P32 count{8};
constexpr I32 skip{12};
}  // namespace phi_elements

namespace remove_process {  // 2211
constexpr Size size{12};
constexpr I32 process_id{4};
constexpr I32 result{8};
}  // namespace remove_process

namespace note_store {  // 2212, 2213
constexpr Size size{12};
constexpr P32 text{0};
constexpr I32 key{4};
constexpr I32 result{8};
}  // namespace note_store

namespace process_byte {  // 2214
constexpr Size size{5};
constexpr I32 process_id{0};
constexpr B8 value{4};
}  // namespace process_byte

namespace applications_dialog {  // 2216
constexpr Size size{12};
constexpr H32 owner{4};
constexpr H32 host{8};
}  // namespace applications_dialog

namespace table_window_text {  // 2241: the texts of a table window as it shows them
constexpr Size size{16};
constexpr H32 table{0};
constexpr I32 columns{4};  // out: the columns it shows (0: no table)
constexpr I32 rows{8};     // out
constexpr H32 texts{12};   // out: a new block of the headings, then the rows, each text ended by a zero byte
}  // namespace table_window_text

namespace slot_count {  // 2217
constexpr Size size{16};
constexpr I32 result{12};
}  // namespace slot_count

namespace model_check_report {  // 2218: the drawing and model checks of the current process
constexpr Size size{8};
constexpr I32 count{0};  // out: the findings, -1 when nothing could be checked
constexpr H32 text{4};   // out: a movable block of their lines (the caller frees it), 0 when none
}  // namespace model_check_report

}  // namespace host_block
