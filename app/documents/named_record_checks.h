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
}  // namespace name_check

int32_t AddNamedRecordTable2(uint8_t* record);
int32_t AddNamedRecordTable3(uint8_t* record);
// Tasks: the name (235 characters) of a task of the same kind byte.
int32_t AddNamedRecordTable10(uint8_t* record);
int32_t AddNamedRecordTable11(uint8_t* record);
int32_t AddNamedRecordTable12(uint8_t* record);
int32_t AddNamedRecordTable39(uint8_t* record);
// Choices: the name of a choice with the same decision (the 32-bit value at 40).
int32_t AddNamedRecordTable47(uint8_t* record);
