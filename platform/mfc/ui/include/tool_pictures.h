// The usual pictures of tool bar buttons, drawn rather than loaded: black outlines on white parts
// over the light grey button face, 16 x 15 pixels each.
#pragma once

#include "platform/win32/types.h"

enum class ToolPicture { NewPage, Open, Save, NewDiagram, Cut, Copy, Paste, Print, Help };

// The pictures side by side in the order given, one strip for CToolBar::LoadBitmap(strip, 16); the
// caller owns the bitmap. Null when none can be made.
HBITMAP MakeToolPictureStrip(const ToolPicture* pictures, int count);
