// Painting of one diagram level into any device context (the diagram window, the mini view, the
// picture copy, a printed page), the element under a point, and the measurement-point pictures
// that the business measures draw through a hook they install.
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

// ---- The business measures' service, installed by them ----
// The measurement-point pictures drawn first in every pass.
using SensorMarksPainter = void (*)(HDC dc);
SensorMarksPainter SetSensorMarksHook(SensorMarksPainter painter);
// What painting calls: the installed painter, else nothing drawn.
void CallSensorMarksHook(HDC dc);
// Whether a painter is installed (start-up installs the sensor markers'): without one the Show
// Sensors command says so instead of switching on markers that nothing draws.
bool IsSensorMarksPainterInstalled();

// ---- Printing ----
// Gives the printing the current level's extent and its painting for printed pages.
void InstallDiagramPrintServices();
