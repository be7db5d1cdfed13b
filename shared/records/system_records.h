// Layouts of the system data file "sysfiles.dat": its 140-byte header of seven directory entries,
// the 52-byte dictionary lines, and table 52, the message catalogue with the menu help texts and
// the data-version record that tells the file belongs to this program.
#pragma once

#include "shared/records/table_definition.h"

namespace records {

inline constexpr const char* sysfiles_name = "sysfiles.dat";
// 48: the metric (100) and equation-node (103) tables have their measure layouts; files of 47 and
// before hold them with 4-byte records.
inline constexpr int32_t data_version = 48;

// One 20-byte entry of the header (also the shape of the containers' directory entries).
namespace sysfiles_header_entry {
inline constexpr RecordSize size{20};
inline constexpr uint32_t entries = 7;
inline constexpr uint32_t header_bytes = size.bytes * entries;
inline constexpr Int32Field table_number{0};  // not used on entry 0 (the dictionary)
inline constexpr Int32Field record_size{4};
inline constexpr Int32Field record_count{8};  // records in use
inline constexpr Int32Field capacity{12};     // records of room stored at the offset
inline constexpr Int32Field offset{16};
// The header entry numbers that a new organisation takes its tables' room and default records from.
inline constexpr int32_t org_table_0_entry = 25;  // serves table 0
inline constexpr int32_t calendars_entry = 8;
inline constexpr int32_t currencies_entry = 5;
inline constexpr int32_t option_chunks_entry = 53;
}  // namespace sysfiles_header_entry

// One 52-byte dictionary line. A table line is named "HHH"; every other name is a field line.
namespace sysfiles_dict_entry {
inline constexpr RecordSize size{52};
inline constexpr const char* table_line_name = "HHH";
inline constexpr TextField table_number{0, 4};  // decimal text
inline constexpr TextField name{4, 4};
inline constexpr Int32Field record_size{8};        // table line
inline constexpr Int32Field field_offset{8};       // field line
inline constexpr Int32Field initial_capacity{12};  // table line
inline constexpr Int32Field field_length{12};      // field line
inline constexpr ByteField kind{16};               // table line: 's', 'c', 'v', 'p' or 'd'
inline constexpr ByteField field_type{16};         // field line: FieldType
inline constexpr BytesField tail{17, 35};          // not read by the repository
}  // namespace sysfiles_dict_entry

// Table 52: the message catalogue and the menu help texts. Several records may share a number; a
// message is the first record of its number whose kind is not 0.
namespace message_table {
inline constexpr RecordSize size{120};
inline constexpr Int32Field number{0};
inline constexpr ByteField kind{4};  // 0 a menu help text, any other value a message
inline constexpr TextField text{5, 115};
inline constexpr TextField menu_help_text{26, 94};
inline constexpr uint8_t message_kind = 1;
inline constexpr uint8_t menu_help_kind = 0;
inline constexpr uint32_t max_text_chars = text.width - 1;
// The record that tells the file belongs to this program: number 9999, kind 1, the data version
// as a 32-bit value at byte 115 (inside the unused end of its text).
inline constexpr int32_t version_record_number = 9999;
inline constexpr Int32Field version{115};
inline constexpr FieldLine fields[] = {number, kind, text};
inline constexpr TableDef table = make_table(52, TableKind::system, size, 1, fields, "message_table");
inline constexpr int number_index = index_of(fields, number);
}  // namespace message_table

}  // namespace records
