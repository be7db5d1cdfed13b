// The text records of table 108 (key, a zero byte, a text of at most 354 characters) in which data
// mappings and initial values keep their value texts.
#pragma once

#include <cstdint>

// Stores `text` under `id`: an existing record gets the text (an empty text deletes it and gives
// 0); without a record of that id a non-empty text is added under the table's next key. The id
// that holds the text, 0 for none or when the write failed.
int32_t StoreTextRecord(const char* text, int32_t id);
