// Painting of one diagram level into any device context (the diagram window, the mini view, the
// picture copy, a printed page), the element under a point, and the services of other subsystems
// that painting calls through hooks they install.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

struct LevelState;

// Paints the elements of `level` whose bounds meet `clip` (logical units of the context, which the
// caller has set up); `elements` is the locked base of the current element array; `printing` 1 for
// a printer page.
void PaintDiagramElements(HDC dc, const RECT* clip, uint8_t* elements, int32_t level, int32_t printing);
// The topmost element of the level under the point, else an activity group whose border lies
// within 5 pixels; -1 when none.
int32_t FindElementAtPoint(int32_t x, int32_t y, const LevelState* level);
int32_t FindActivityGroupBorderAt(int32_t x, int32_t y, const LevelState* level);
// 1 on the 9x systems with their old corner drawing; never here.
int32_t IsWindows98OrMe();

// ---- Services of other subsystems, installed by them ----
// The measurement-point pictures drawn first in every pass (tables and charts).
using SensorMarksPainter = void (*)(HDC dc);
// The start task a Stop's record names (0 none), and a join or split value as mark text (workflow
// export validation).
using StopStartTaskReader = int32_t (*)(int32_t objectId);
using MarkValueFormatter = int32_t (*)(int32_t value, char* text, int32_t limit);
SensorMarksPainter SetSensorMarksHook(SensorMarksPainter painter);
StopStartTaskReader SetStopStartTaskHook(StopStartTaskReader reader);
MarkValueFormatter SetMarkValueFormatter(MarkValueFormatter formatter);
// What painting calls: the installed service, else nothing drawn, no start task, no mark text (-1).
void CallSensorMarksHook(HDC dc);
int32_t CallStopStartTaskHook(int32_t objectId);
int32_t CallMarkValueFormatter(int32_t value, char* text, int32_t limit);
