// The trees of the "STRUCTLIST" dialog read into and stored from its display: the data-structure tree
// as member records of table 59 (222 bytes), the procedure trees as the 38-byte link records of table
// 79.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

#include <string>

class CTreeDisplay;

// Fills the field name list and the display with every structure (type 4 with flag 0, or flag 2) and
// every member record (link value = the record's key, at its stored position); node values are the
// data-field types. "" or the text of the first refused link ("Error ! <child> cannot be a field in
// <parent>"), which ends the reading.
std::string FillDataStructureTree(CTreeDisplay& display);
// The key of the data field with flag 2 met by the last fill, 0 when none.
int32_t FlaggedStructureField();
// Fills the field name list with the procedure objects and the display with the objects of the kind's
// root type (value 8) and the kind's links of table 79 at their positions; a child of the leaf type
// gets it as its value, any other 8.
void FillProcedureTreeDisplay(CTreeDisplay& display, int32_t treeKind);
// The procedure types of the top-level objects and of the leaves of a tree kind; -1 for other kinds.
int32_t RootTypeOfKind(int32_t treeKind);
int32_t LeafTypeOfKind(int32_t treeKind);

// Member records whose link is still in the display at their position keep their records; the others
// are deleted and added again at their new places, with their old keys, texts, notes keys and
// occurrence counts when the display still links the same member under the same structure with that
// key; new links get new records. 0, or the first failing status (the rest is still written).
// Once the member table is written back and put away, the blank-named members get their default
// names through the filler the repository installs.
int32_t SaveStructureTree(CTreeDisplay& display);
void SetBlankMemberNameFiller(void (*filler)());
bool IsBlankMemberNameFillerInstalled();
// 1, with "Can't save, remove duplicate children first" shown over `owner`, when a node has the same
// child twice: nothing is deleted or stored then. Otherwise the records of the kind are replaced by
// the display's links (for kinds 2 and 4 a function's child links go into both trees): 0, or the
// first failing status.
int32_t SaveProcedureTree(HWND owner, CTreeDisplay& display, int32_t treeKind);
