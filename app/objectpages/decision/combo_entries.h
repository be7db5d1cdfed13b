// Combo and record helpers the single-shape dialogs share: entries carry their record's whole key.
#pragma once

#include "platform/win32/types.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The selected entry's text and item data; false when nothing is selected.
bool SelectedComboEntry(HWND dialog, int id, std::string* text, int32_t* data);
// The combo's text equals its selected entry's (trailing blanks aside): the entry was picked and left
// unchanged. `key` gets the entry's data.
bool ComboPickedUnchanged(HWND dialog, int id, int32_t* key);
// Selects the entry whose data is `key`; the selection stays when none has it.
void SelectComboEntryByData(HWND dialog, int id, int32_t key);
// The first `size` bytes of the first record whose index field holds `key`; false for key 0, when
// none is found or the record is shorter.
bool ReadFirstStoredRecord(int32_t table, int32_t field, int32_t key, uint8_t* out, size_t size);
