// Reads of one record of a process table from an open process that need not be the current one:
// the process is made current for the read and the former current process afterwards. Process id
// 0 reads from the current process. Each copies the first record whose searched field equals the
// key into the caller's buffer (the table's record size) and returns 0, or returns 1 with the
// buffer untouched when the record is missing or the process is not open.
#pragma once

#include <cstdint>

int32_t ReadElementRecordOfProcess(int32_t processId, int32_t key, uint8_t* record);   // 15, 667 bytes
int32_t ReadPhiUseOfProcess(int32_t processId, int32_t key, uint8_t* record);          // 16, 126
int32_t ReadConnectorLinkOfProcess(int32_t processId, int32_t key, uint8_t* record);   // 17, 137
int32_t ReadTable18RecordOfProcess(int32_t processId, int32_t key, uint8_t* record);   // 58
int32_t ReadTable83RecordOfProcess(int32_t processId, int32_t key, uint8_t* record);   // 26
// ReadTable94Record in the process; 0 also when the record is missing (buffer untouched), 1 only
// when the process is not open.
int32_t ReadTable94RecordOfProcess(int32_t processId, int32_t key, uint8_t* record);   // 70
int32_t ReadTable23RecordOfProcess(int32_t processId, int32_t key, uint8_t* record);   // 81
int32_t ReadTable41RecordOfProcess(int32_t processId, int32_t key, uint8_t* record);   // 28, field 5
int32_t ReadStaffAssignmentOfProcess(int32_t processId, int32_t key, uint8_t* record);  // 66, 28
int32_t ReadPhiFieldRecordOfProcess(int32_t processId, int32_t key, uint8_t* record);  // 62, 44
int32_t ReadFieldMappingOfProcess(int32_t processId, int32_t key, uint8_t* record);    // 63, 28
int32_t ReadTable64RecordOfProcess(int32_t processId, int32_t key, uint8_t* record);   // 56
int32_t ReadDataMappingOfProcess(int32_t processId, int32_t key, uint8_t* record);     // 70, 75
int32_t ReadPartnerRoleOfProcess(int32_t processId, int32_t key, uint8_t* record);     // 87, 96
