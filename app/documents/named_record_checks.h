// The name checks that prepare a new organisation object's record for adding (units, resources,
// tasks, phi types, phis, decisions, choices). A check never writes the record to the table: on 0
// the caller adds it, on 600 it uses the existing object, whose key the check wrote into the record.
#pragma once

#include <cstdint>

namespace name_check {
constexpr int32_t Prepared = 0;
constexpr int32_t TableFailed = 1;
constexpr int32_t TooLong = 3;
constexpr int32_t OtherKind = 4;
constexpr int32_t Reserved = 339;
constexpr int32_t Exists = 600;
constexpr int32_t Empty = 601;
constexpr int32_t OppositeClass = 602;
constexpr int32_t AbbreviationTooLong = 320;
}  // namespace name_check

// Zeroes the table's record buffer (85 bytes for table 2, 218 for 3, 69 for 6, 384 for 10, 65 for
// 11, 122 for 12, 667 for 15, 126 for 16, 56 for 39, 78 for 47; nothing for other tables); 0.
int32_t ClearTableRecordBuffer(int32_t table, void* buffer);

int32_t AddNamedRecordTable2(uint8_t* record);
int32_t AddNamedRecordTable3(uint8_t* record);
// Tasks: the name (235 characters) of a task of the same kind byte.
int32_t AddNamedRecordTable10(uint8_t* record);
// The same with a name of 35 characters.
int32_t AddShortNamedRecordTable10(uint8_t* record);
// Task abbreviations (3 characters at 262) among the records of kind 10, ignoring case; 320 when
// longer.
int32_t AddAbbrevRecordTable10(uint8_t* record);
// Table-6 records: the name at 5 of a record of the same kind byte (0); the key is at byte 1.
int32_t AddNamedRecordTable6(uint8_t* record);
int32_t AddNamedRecordTable11(uint8_t* record);
int32_t AddNamedRecordTable12(uint8_t* record);
int32_t AddNamedRecordTable39(uint8_t* record);
// Choices: the name of a choice with the same decision (the 32-bit value at 40).
int32_t AddNamedRecordTable47(uint8_t* record);
