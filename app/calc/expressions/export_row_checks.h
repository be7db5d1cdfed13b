// What the condition export asks before it writes a condition: the data fields its rows use,
// checked against the structure the exported condition reads.
#pragma once

#include <cstdint>

// Checks the data fields that `count` expression rows (94 bytes each) use: every field must exist;
// an unscoped path starts with a member of the owner structure (fields of the system kinds pass),
// and each later component is a member of the component before it; a subscript must lie below the
// array size there. 0 when they pass; -1 a field that does not exist, 4 a first component outside
// the owner structure, 5 a later component outside its structure, 6 a subscript out of range.
int32_t ValidateConditionFields(int32_t count, const uint8_t* rows, int32_t ownerStructure);
