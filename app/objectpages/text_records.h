// The text records of table 108 (key, a zero byte, a text of at most 354 characters) in which data
// mappings and initial values keep their value texts. Each routine holds the table for its call.
#pragma once

#include <cstdint>
#include <string>

// The text of the record `id` into `text`; 0, or 1 when no record has that id.
int32_t ReadTextRecord(int32_t id, std::string& text);
// Stores `text` under `id`: an existing record gets the text (an empty text deletes it and gives
// 0); without a record of that id a non-empty text is added under the table's next key. The id
// that holds the text, 0 for none or when the write failed.
int32_t StoreTextRecord(const char* text, int32_t id);
// Deletes the record `id` when there is one; 0 or the status of the failed deletion.
int32_t DeleteTextRecord(int32_t id);
