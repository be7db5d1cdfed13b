// Sensor markers beside the shapes of the current process's diagram: a time, cost, count or field
// picture per sensor placement (table 74) on the left or right side of a shape.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <vector>

struct SensorPlacement {
    uint8_t side = 1;  // 1 left, 2 right
    uint8_t type = 0;  // 0 time, 1 cost, 2 count, 3 field
};
struct SensorMarker {
    uint8_t type = 0;
    int32_t x = 0, y = 0, size = 0;
};

// Where the markers of one shape stand: one per side and type, sorted by (side, type); size s =
// (H + top - bottom) x 2/9 truncated, never below 0; left x = left - s, right x = right + 5; the
// side's last placement takes slot 0: slots 0 top - 2s, 1 top - s, 2 bottom + 5, 3 bottom + s + 5.
std::vector<SensorMarker> PlaceSensorMarkers(const RECT& shape, int32_t firstRecordH,
                                             std::vector<SensorPlacement> placements);

// The show-sensors switch (command 1405); markers are drawn only while it is on.
void SetSensorMarkersShown(bool shown);
bool SensorMarkersShown();
// Draws the markers of every diagram element from record 35 on that is not a connector.
void DrawSensorMarkers(HDC dc);
// The 53-byte diagram element records of the current process (table 14), as many as its diagram
// counts; empty without a current process.
std::vector<uint8_t> CurrentDiagramElements();
// The 4-bit, 30 by 30 picture of a sensor type (30 rows of 16 bytes, top row first).
std::vector<uint8_t> SensorPicture(uint8_t type);
