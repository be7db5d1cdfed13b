// The program's shared brushes: two solid light-grey brushes and the pattern brushes made from the
// bitmaps "GREY" and "GREY2". The frame creates them on creation and deletes them, together with
// the help bar, on destruction; other code borrows them and never deletes them.
#pragma once

#include "platform/win32/types.h"

// The light grey of the solid brushes, which the data exchange blocks also carry.
constexpr COLORREF kLightGreyColour = RGB(192, 192, 192);

void CreateSharedBrushes();
// Deletes the brushes and their bitmaps and destroys the help bar when there is one.
void DeleteSharedBrushes();

// The pattern brush of "GREY" (0 before the frame made it); the caller does not own it.
HBRUSH GetGreyPatternBrush();
HBRUSH GetGreyPattern2Brush();
// The first solid light-grey brush.
HBRUSH GetGreySolidBrush();
