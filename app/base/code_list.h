// A code list: the table 37 records of one list key (key text, code byte, 27-byte code text),
// which coded fields store as the code byte and show as the text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using CodeListEntry = std::array<uint8_t, 32>;

// The entries of the list with the three-character key, in the order the search returns them;
// empty for an empty key, an unknown list or a table that cannot be loaded.
std::vector<CodeListEntry> ReadCodeList(const std::string& listKey);
