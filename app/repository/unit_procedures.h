// The procedure records (table 78) that stand for organisation units: every unit of kind 2 in
// table 2 has one, with the unit's name and key.
#pragma once

#include <cstdint>

// Adds the missing records (new key, the unit's name, kind 2, the unit's key) and writes table 78
// back once when any was added. Returns the number of records added; -1 when a table cannot be
// read or an add fails (the records added before it stay).
int32_t MigrateUnitsToTable78();
