// The program-wide list of the fields a field tree shows: one 48-byte entry per data field or
// procedure object read (key, flag byte, type, name), which the displays read their names from while
// they are shown, and the type labels that follow the names.
#pragma once

#include "platform/win32/types.h"
#include "shared/choicepath/choice_path_blocks.h"

#include <cstdint>
#include <string>
#include <vector>

// Field-tree modes: 1 data-field chooser, 2 expression tree, 3 data-structure editor, 4
// procedure-tree editor, 5 procedure-tree chooser.
int32_t& FieldTreeMode();

// The links a field-tree build has added (parent key, child key, position, link value), in order;
// the insertion skips a link it already holds, and the builder's last pass places each member.
struct FieldLinkRecord {
    int32_t parent = 0;
    int32_t child = 0;
    int32_t position = 0;
    int32_t link = 0;
};
std::vector<FieldLinkRecord>& FieldLinkTable();
// The next synthetic node id of the field displays (set past the data-field keys when the table is
// opened) and the link value the next inserted link carries (the member record's key).
int32_t& FieldTreeSyntheticId();
int32_t& FieldTreeLinkValue();
int32_t TakeSyntheticFieldId();

// The expression tree answers a choice with its path (registered with count -1) instead of its name.
bool& ExpressionTreePathMode();
// The path of the last field chosen until its receiver takes it; a newer choice frees one not taken.
void StoreFieldChoicePath(ChoicePathBlocks path);
ChoicePathBlocks TakeFieldChoicePath();

// The readers' tables, one open at a time: the data fields (table 58) or the procedure objects (table
// 78), locked on their name index (loaded and indexed as needed) until CloseFieldTables, as copies
// in name order (empty when the table cannot be locked). Opening the data fields sets the synthetic
// id counter to the table's next free key; opening the procedure objects appends an entry for each
// (key, flag 0, procedure type, name). Opening one closes the other.
const std::vector<std::vector<uint8_t>>& OpenDataFieldTable();
const std::vector<std::vector<uint8_t>>& OpenProcedureTable();
// Gives the table of the last open back as it was and frees its copies.
void CloseFieldTables();

// Appends an entry (key, flag byte of the data field, type, name of at most 36 characters).
void AppendFieldNameEntry(int32_t key, int32_t flag, int32_t type, const std::string& name);
void FreeFieldNameList();
int32_t FieldNameCount();
// The key of the entry at a place in the list (0 past its end).
int32_t FieldNameKeyAt(int32_t index);
// The entry's flag byte, 0 when absent.
int32_t GetFieldFlag(int32_t key);
// The entry's type, -1 when absent.
int32_t GetFieldType(int32_t key);
// The entry's name, "" when absent.
std::string GetFieldName(int32_t key);
// 1 when the key's entry has flag 0, or flag 2 while the mode is 1 (the data-field chooser).
int32_t IsFieldChoiceRefused(int32_t key);
// The name without its trailing blanks (its first character always stays) and the label of the type:
// a procedure type while a procedure tree is open (TreeKind 1 to 4), else a data-field type. The
// label is cut to 18 characters when name and label would pass 48.
std::string AppendFieldTypeLabel(int32_t type, const std::string& name);
// 1 while a procedure tree is open and the type is a policy (0) or a procedure (3).
int32_t IsPolicyOrProcedure(int32_t type);
