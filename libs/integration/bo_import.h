// The import of a server project's business objects into the organisation: the dialog (1001) and
// the writing of a structure read from a schema file into the repository as a data structure with
// its members, verbs and notes.
#pragma once

#include "libs/integration/bo_structure.h"

#include "platform/win32/types.h"

#include <cstdint>
#include <string>
#include <vector>

// A schema type code as a data-field type byte: 0 -> 3 Bool, 1 -> 1 Int, 2 and 3 -> 2 Float, 5, 8
// and 9 -> 9 Date, 7 -> 4 Struct, anything else 0 Char.
uint8_t MapSchemaTypeToDataFieldType(int32_t code);
// The five flag notes of a member ("<Note0>true</Note0>..." for required, foreign key, key, array
// and the application-specific information).
std::string FlagsNote(const CBoField& field);
// A name that no member of the structure uses (mode 0 message names, mode 1 member names): a
// number is added, the name cut and marked with a tilde when it would be too long.
std::string UniqueMemberName(const std::string& name, int32_t structureKey, int32_t mode);
// A data-field name that no data field uses.
std::string UniqueDataFieldName(const std::string& name);
// The data structures linked to the key (their own link names it), and those of its link.
std::vector<int32_t> CollectLinkedStructures(int32_t key);

// Writes a structure read for import: a new data structure (state 2, whose key the structure then
// holds) or the replacement of the members and verbs of the existing one (state 1); state 0 leaves
// the repository untouched. A member holding a structure is linked to that structure: the one of
// the same import (written before, see ImportOrder), else the organisation's structure of that
// business-object name. False when nothing was written.
bool WriteStructure(CBoStructure& structure);
// Links each member holding a structure to the structure of the list with that business-object
// name, and gives the order to write them in: every structure after those it holds.
std::vector<CBoStructure*> ImportOrder(const CBoStructureList& structures);

int32_t RunImportBosDialog(HWND owner);
