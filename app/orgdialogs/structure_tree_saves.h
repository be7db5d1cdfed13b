// Storing the trees of the "STRUCTLIST" dialog: the data-structure tree as member records of table
// 59 (222 bytes), the procedure trees as the 38-byte link records of table 79.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

class CTreeDisplay;

// Member records whose link is still in the display at their position keep their records; the others
// are deleted and added again at their new places, with their old keys, texts, notes keys and
// occurrence counts when the display still links the same member under the same structure with that
// key; new links get new records. 0, or the first failing status (the rest is still written).
int32_t SaveStructureTree(CTreeDisplay& display);
// 1, with "Can't save, remove duplicate children first" shown over `owner`, when a node has the same
// child twice: nothing is deleted or stored then. Otherwise the records of the kind are replaced by
// the display's links (for kinds 2 and 4 a function's child links go into both trees): 0, or the
// first failing status.
int32_t SaveProcedureTree(HWND owner, CTreeDisplay& display, int32_t treeKind);
