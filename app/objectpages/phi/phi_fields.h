// The data field lists of phi uses: the 44-byte field records (table 62) that a phi use carries,
// loaded into and stored from the dialog's list block, and a phi's default fields (table 65) that
// seed the list of a new use.
#pragma once

#include <cstdint>
#include <string>

struct PageGrid;

constexpr int32_t kPhiFieldRecordSize = 44;
constexpr int32_t kPhiFieldListEntries = 200;

// Copies the field records of the use (at most 200, by position) into the list; their count, 0
// for key 0 or when none is found.
int32_t LoadPhiUseFields(int32_t useKey, uint8_t* list);
// Clears the list, then one entry per default field of the phi (by position) holding its data field
// and position, every choice 0; their count, 0 for key 0.
int32_t LoadPhiDefaultFields(int32_t phiKey, uint8_t* list);
// Makes the use's stored field records equal the list: the records not in it go, those in it are
// overwritten (a changed data field enters the change list), the others are added under new keys,
// which the list takes. 0 or the failed status.
int32_t StorePhiUseFields(int32_t useKey, uint8_t* list, int32_t count);
// Adds one default field record of the phi per entry (data field and position); 0 or the status.
int32_t StorePhiDefaultFields(int32_t phiKey, const uint8_t* list, int32_t count);

// Data field readers (table 58). The number of data fields, 0 when they cannot be read.
int32_t CountDataFields();
// The data field's name without its padding; empty when not found.
std::string GetDataFieldName(int32_t key);
// The type byte of the data field; -1 when not found.
int32_t GetDataFieldTypeByKey(int32_t key);
// The column's pick list: a blank entry (key 0), then every data field of kind 0 in key order by
// name; the number of entries.
int32_t FillDataFieldPickList(PageGrid& grid, int32_t column);
// The length of a data field of type 0 (Char); 0 for other types or when not found.
int32_t GetDataFieldTextLength(int32_t key);
// A copy of the 348-byte data field record into `out`; all zero when not found.
void ReadDataFieldRecord(uint8_t* out, int32_t key);
