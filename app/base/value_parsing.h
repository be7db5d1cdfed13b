// Value texts parsed into their stored forms by field kind.
#pragma once

#include <cstdint>

// Parses a value text by field kind (1 whole number, 2 and 3 number, 4 date, 5 time, 6 date-time,
// 7 duration with the unit letters W, D, H, M, 8 cost per time "amount/unit", 9 amount, 99 coded
// value). The text is normalised in place; the stored form goes to `output`, or over the text when
// `output` is null. For kind 99 `output` is the code list (`count` 32-byte records of table 37) and
// the text becomes the code byte. 0 ok, else non-zero; other kinds give 0 and change nothing.
int32_t ParseValueByType(int32_t fieldType, char* text, void* output, int32_t count);
// Bytes of the stored form of a kind (1, 2: 4; 3, 9: 8; 4, 5: 6; 6: 15; 7: 9; 8: 13; 99: 1; else 0).
int32_t StoredValueSize(int32_t fieldType);
