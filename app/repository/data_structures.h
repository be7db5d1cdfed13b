// Data structures sent by libraries (host service 3026): data-field records (table 58) and
// structure members (table 59) made from a structure description, reusing fields that exist and
// never making a structure contain itself; and the procedure record of a unit (table 78).
#pragma once

#include <cstdint>

// The 44-byte description: name (36), member count (int32 at 36), handle of the 80-byte member
// entries (int32 at 40; freed here). The status of the last member added; 0 at once for no members.
int32_t CreateDataStructure(const uint8_t* description);
// The key of the data field of the record's name and data type, added when there is none.
int32_t FindOrAddDataField(uint8_t* record);
// 1 when the data field is a member of the structure, directly or through member structures.
int32_t IsStructureContainedIn(int32_t dataField, int32_t structure);
// Adds a table-78 record for the 85-byte unit record (new key, its name, byte 40 = 2, the unit's
// key at 72); writes table 78 back when `writeBack` is set. The status of the add.
int32_t AddTable78Record(const uint8_t* unit, int32_t writeBack);
// Adds the integration library's default verbs of a new data structure to table 117, keyed on from
// the table's next key, and writes the table back.
void AddDefaultVerbs(int32_t dataField);
