// Number texts of new elements and phi uses within their group: one more than the highest number
// that another element of the same kind (or phi use of the same phi) carries, at least two digits.
#pragma once

#include <cstdint>

// The number as decimal text, 0 to 9 with a leading zero ("00" to "09"). `text` holds 12 bytes.
void FormatTwoDigits(int32_t number, char* text);
// Kind 6: the phi uses of the phi `group` (table 16, field 1); any other kind: the elements of that
// kind whose field 2 (field 12, the process, for kinds 4 and 19) equals `group`. The record with
// key `leaveOut` does not count. 1 and the next number in `text` (4 bytes or more); 0 and an empty text when no other
// record of the group qualifies or the table cannot be opened.
int32_t NextElementNumber(int32_t kind, int32_t group, int32_t leaveOut, char* text);
// The same over the elements only, on field 2, or field 3 for kind 16.
int32_t NextElementNumberOfKind(int32_t kind, int32_t leaveOut, char* text, int32_t group);
// The same over the multiple-instance elements (kind 16) whose name (field 3) is `name`, given
// as stored (blank-padded to 35 characters).
int32_t NextMultiInstanceNumber(const char* name, int32_t leaveOut, char* text);
