// The name checks that prepare a new organisation object's record for adding (units, resources,
// phi types, phis, decisions) and the deletion of a decision with its choices. The checks never
// write the record to the table: on 0 the caller adds it, on 600 it uses the existing object.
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
int32_t AddNamedRecordTable11(uint8_t* record);
int32_t AddNamedRecordTable12(uint8_t* record);
int32_t AddNamedRecordTable39(uint8_t* record);

// Deletes the decision, then its choices with their expression rows and notes texts, and writes
// tables 47, 61 and 57 back. The status; 1 (reported) when a table cannot be opened.
int32_t DeleteTable39Record(int32_t decisionKey);
// The catalogue error box of message 0 with the status, at the focus window.
void ShowErrorCode(int32_t status);
