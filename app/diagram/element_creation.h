// Creating elements with the diagram tools, the grid-row and grid-column gestures, and the rules
// that keep inner-level counterparts and twin connectors in step. Points are diagram coordinates.
#pragma once

#include "app/documents/process_slots.h"
#include "platform/win32/types.h"

#include <cstdint>

// Creates what the tool draws (the tool byte is the element kind; 20 and 21 a start or end task)
// at the release point (a connector from the press point; an activity group over both): 0 created,
// 1 refused or nothing created, -1 when the array cannot grow (after catalogue message 360).
int32_t CreateElementWithTool(uint8_t tool, POINT release, POINT press, LevelState level);
// A task shape drawn by the user gets its element record at once (unnamed, durations of one
// default unit, the default structure in and out), so that the tables over the process's elements list it before its dialog names
// it; the shape's object becomes the record's key. Returns the key, 0 when the shape is no task,
// already has an object or the record cannot be written.
int32_t AddNewTaskElementRecord(int32_t index);
// 1 when the point lies on a grid line (within a pixel), else 0.
int32_t IsOnGridLine(int32_t x, int32_t y);
// On a horizontal (vertical) grid line: direction +1 opens a row (column) there, -1 closes the row
// below (column right of) it; the shapes beyond move by one grid step.
void ShiftGridRowOrColumn(int32_t x, int32_t y, int32_t direction, LevelState level);
// The inner shapes standing for the outer element take its object reference; a shape that had no
// object gets its connectors linked, a phi's links carry the new object.
void PropagateObjectToInnerElements(int32_t elementId, int32_t objectRef);
// Every connector of the shown level lying exactly on the connector takes its elbow.
void CopyElbowToTwinConnectors(int32_t connector, LevelState level);
// 1 when the element record of the object cannot be read or carries the flags of byte 351 or 352.
int32_t HasElementRecordFlags(int32_t objectId);
