// The rows of a design-flow diagram (process kind 4, diagram type 4): each Role element opens a
// horizontal row that reaches down to the next one and may assign its owner to the tasks, processes
// and external elements drawn in it.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// One row (21 bytes, packed): Role element's object id, row type, assigned key, top and bottom grid
// rows, the Role element's index in the element array.
namespace design_row {
constexpr int32_t kBytes = 21;
constexpr int32_t kObjectId = 0;
constexpr int32_t kType = 4;
constexpr int32_t kKey = 5;
constexpr int32_t kTop = 9;
constexpr int32_t kBottom = 13;
constexpr int32_t kElement = 17;
}  // namespace design_row

// The rows of the current diagram sorted top-down: their count and a new movable block of entries
// that the caller frees (0 and no block when the diagram has no Role element).
int32_t ListDesignRows(HGLOBAL* block);
// The first row holding the grid row of y (y divided by the cell height): its index with the entry
// copied into `row`, or -1 with `row` zeroed.
int32_t FindDesignRow(int32_t y, uint8_t* row);

// After a shape moved from one top y to another: 0 unless the diagram is a design flow and the
// top changed grid row. A Task, External Process, Process or External Entity takes the assignment
// of the row it now lies in (its cell repainted when that changed something) and the row's index
// (-1 none) is answered; a Role re-applies both rows and repaints their boundaries.
int32_t RecheckMovedElementRow(int32_t oldTop, int32_t newTop, int32_t index);

// In a design-flow diagram, re-applies the row at y to the elements in it (their cells repainted
// where something changed); used when a Role goes.
void RecheckDesignRow(int32_t y);

// In a design-flow diagram, gives the shape at the index (after the connectors) the assignment of
// the row holding its top; nothing otherwise. Shapes placed by Insert Objects take it so.
void ApplyDesignRowToElement(int32_t index);

// Applies what the row assigns to the shape at the index (role, organisation unit, application or
// function of a task or process, the organisation unit of an external element) when it differs
// from the element record's value: 1 when a role, organisation unit or function changed, 0 when
// nothing (or only the application) changed, -1 when the index is no shape or the write fails.
int32_t ApplyRowAssignment(int32_t index, const uint8_t* row);
constexpr int32_t kRowAssignmentNotDone = -1;
// The application used after moves and re-checks (ApplyRowAssignment unless a test replaces it).
using RowAssignmentApplier = int32_t (*)(int32_t index, const uint8_t* row);
RowAssignmentApplier SetRowAssignmentApplier(RowAssignmentApplier applier);
// The writer of element record values (a value set whose -1 fields stay unchanged; 0 when written),
// installed by the element records' owner; without it every application answers -1.
using ElementRecordUpdater = int32_t (*)(const uint8_t* valueSet);
ElementRecordUpdater SetElementRecordUpdater(ElementRecordUpdater updater);

// What the row under the shape at the index assigns (four keys, 0 when not assigned: role,
// organisation unit, application, function): 0 when the row assigns something to the shape's
// kind (a Partner Role row answers 0 and assigns nothing); -1 when no row lies there, the row is of
// type Any, Database, Machine or Employee, or assigns nothing to the kind.
int32_t GetRowAssignment(int32_t index, int32_t* assignment);
// -1 when, in a design-flow diagram, the element record (667 bytes) holds a role, organisation
// unit or function (or, for a task, an application) other than the one the row under the shape
// assigns; fields below 0 are not compared. 0 otherwise.
int32_t CheckRowConsistency(int32_t index, const uint8_t* record);
// In a design-flow diagram, a value set shaped like the element record (667 bytes, -1 for a field
// left unchanged) keeps no role, organisation unit, application or function other than the one the
// row under the shape at the index assigns: such a key becomes -1. Nothing otherwise.
void ApplyDesignRecordLimits(int32_t index, uint8_t* values);
// In a design-flow diagram, gives an element dialog's record (667 bytes) the role, organisation
// unit and function that the row under the shape assigns; an application the row assigns that
// differs from the record's own makes the record's application -1 (to be chosen again).
void FillDialogFromRow(int32_t index, uint8_t* record);
