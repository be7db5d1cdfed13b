// The conditions of the export: the view's condition store (each condition converted once by the
// host into its standard and mainframe forms and kept in a numbered slot), the KVL text of a
// condition met on a path, the joined text that the connector table shows, and the CONTROL
// statement of a connector with its WHEN, AND and OTHERWISE lines and bend points.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

class CKvlExportView;
class CKitGrid;
class KvlControlConnector;
struct KvlConditionRef;
struct KvlStructure;

constexpr size_t kKvlConditionSlotBytes = 1500;

// Appends the records of table 69 with that key to the view's condition records; the number added
// (0 when the host has none), and the index of the first in `first`.
int32_t LoadConditionRecords(CKvlExportView* view, int32_t key, int32_t* first);
// Stores the text (cut to 1499 bytes at a character) and the mainframe text (the text itself when
// null) in a new slot; the slot's number.
int32_t StoreConditionText(CKvlExportView* view, const std::string& text, const std::string* mainframe = nullptr);
// The slot's text in the form the view's mainframe option selects; empty for a slot below 0.
std::string CopyConditionSlot(const CKvlExportView* view, int32_t slot);
// Host 1337 on a condition id with its rows: both forms, each within 1499 bytes. `numberFlag` is 1
// for a condition kept in the store (the host writes inner numbers in their typed form), 0 for a
// connector's condition met on a path (plain numbers).
void ConvertCondition(CKvlExportView* view, int32_t conditionId, int32_t structureId, int32_t firstRow, int32_t rowCount,
                      int32_t numberFlag, std::string* text, std::string* mainframe);

// The KVL text of a condition met on a path (converted by the host when its slot is -2).
std::string ConditionText(CKvlExportView* view, KvlConditionRef& ref, std::string* second, const KvlStructure* structure);
// The connector's conditions joined by " AND " within `limit` bytes; "NULL" without conditions.
std::string ControlConditionText(KvlControlConnector* connector, size_t limit = kKvlConditionSlotBytes);
// The CONTROL statement of the connector (nothing at SOURCE or SINK, or without the control flag).
void WriteControlStatement(KvlControlConnector* connector, CKitGrid* grid, HFILE file);
