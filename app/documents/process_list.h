// Table 45, the organisation's list of processes: one 734-byte record per process file {id, file
// name, kind, name, stamps, notes key, ...}, indexed on the id (field 0) while the organisation is
// open. Process ids run from 1 to 31999; a new id is the smallest that no record and no open
// process uses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using ProcessRecordImage = std::vector<uint8_t>;

// Loads table 45 and indexes it on the id (103). The repository status.
int32_t OpenOrgProcessTable();
// Copies of every table-45 record in id order; false when the table cannot be read.
bool ReadAllProcessRecords(std::vector<ProcessRecordImage>& out);
// The id of the last record (in id order) whose file name equals `fileName` without regard to case;
// 0 when none.
int32_t FindProcessIdByFile(const std::string& fileName);
// The file name of the first record with the id. 0 found, 1 not found.
int32_t GetProcessFileName(std::string& fileName, int32_t id);
// The record of the id into `record` (734 bytes). 0, or the search status.
int32_t ReadProcessRecord(int32_t id, uint8_t* record);
// Clears bytes 133 to 136 and 647 to 650 and adds the record (201). The status.
int32_t AddProcessRecord(uint8_t* record);
// Replaces the record with the same id (202 on field 0). The status.
int32_t UpdateProcessRecord(const uint8_t* record);
// Deletes the record of the id. The status.
int32_t RemoveProcessRecord(int32_t id);
// Deletes every record whose file name equals `fileName` exactly.
void RemoveProcessRecordsByFile(const std::string& fileName);
// Deletes every record whose file is missing from the organisation folder or whose name is empty or
// not a plain file name; 1 when it removed any. `removed` (may be null) receives a copy of each
// record deleted.
int32_t RemoveMissingProcessRecords(std::vector<ProcessRecordImage>* removed = nullptr);
// Deletes every record whose file name is not a plain file name (IsPlainStoredName): no file of the
// organisation's folder can be its file. 1 when it removed any; `removed` as above.
int32_t RemoveRefusedProcessRecords(std::vector<ProcessRecordImage>* removed = nullptr);
// Writes table 45 back (111). The status.
int32_t SaveProcessList();
// The smallest free id; 0 when the table cannot be read, -1 when every id is used.
int32_t NewProcessId();
