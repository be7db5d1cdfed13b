// The outside layout library Plotwise: its diagram adjustment, which the process XML import calls on
// the diagram of every process it builds before the process file is written.
#pragma once

#include <cstdint>

extern "C" {
// Adjusts the diagram records (53-byte table-14 records, `count` of them, the last reserved or
// connector record at `lastIndex`) of the process `processName` in `folder` in place. The records
// stay a valid diagram of the same count; this version leaves them as they are.
void Adjust_draw(uint8_t* records, int32_t lastIndex, int32_t count, const char* processName, const char* folder);
}

extern "C" {
// Plotwise's arrangement of a generated diagram, which the KVL import calls on the diagram of every
// process file it writes (`recordBlock` the movable block of table-14 records, `lastIndex` the index
// the diagram generation leaves in the table's descriptor, `count` the records). This version does
// nothing: the import's own layout has already placed every shape, so the records stay as they are.
void CallArrange(void* recordBlock, int32_t lastIndex, int32_t count, const char* processName, const char* organisationPath);
}
