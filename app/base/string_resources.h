// The main program's string table: the texts that the program's code loads by id with LoadString.
// RegisterMainStrings puts them under the program's instance; start-up and test fixtures call it
// (a static initialiser in a static library would be dropped by the linker).
#pragma once

#include "platform/win32/strings.h"

#include <cstddef>
#include <string>

// Registers the main program's string table for GetModuleHandle(nullptr). Calling it again changes
// nothing.
void RegisterMainStrings();

// The table itself, sorted by id (for tests and tools).
const StringTableEntry* MainStringTable(size_t* count);

// The text of that id in the main program's table (empty when it has none), whole.
std::string MainString(UINT id);
