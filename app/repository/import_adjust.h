// The adjustment of the processes an import copied: each is opened in turn, the definitions it
// names are brought in from the source when the whole repository was not imported, every reference
// in its tables, header and process record is translated through the import's key map, and it is
// saved and closed.
#pragma once

#include <cstdint>

// 0; 1 when a copied process cannot be opened or its record or header cannot be read or it cannot
// be saved (the import is then rolled back). The current process at the end is the one at the start.
int32_t AdjustImportedProcesses();
// The on-demand imports for the current process; nothing when the whole repository was imported.
int32_t ImportProcessDefinitions();
