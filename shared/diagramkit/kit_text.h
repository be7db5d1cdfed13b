// Texts of kit elements: word-wrapped and centred in a box of the cell, scaled with the box so
// that they grow and shrink with the zoom.
#pragma once

#include "platform/win32/gdi_types.h"
#include "platform/win32/types.h"

// The text word-wrapped and centred in the box (two points in logical units), its font scaled to
// the box's width: 1440 logical units across ten times the box's width in pixels. A font of 0
// keeps the one selected.
void DrawTextInBox(HDC dc, HFONT font, COLORREF colour, const char* text, const RECT& box);

// Whether texts are drawn in the views' own fonts: only on a system whose default locale is US
// English (1033); elsewhere every text of a view takes the stock system font.
bool KitViewFontsApply();
// The views' text font: "Times New Roman", normal weight, proof quality, roman with variable pitch,
// 14 by 5 logical units where the own fonts apply; elsewhere the stock system font (not deleted), or
// with `systemFaceAtViewSize` a new font of the system font's settings at 14 by 5.
HFONT CreateKitViewFont(bool systemFaceAtViewSize = false);
