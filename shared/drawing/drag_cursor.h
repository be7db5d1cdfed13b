// The cursor of a drag in the tree dialogs and tree displays: an arrow carrying a small box.
#pragma once

#include "platform/win32/cursor.h"

// Its picture, hot spot at the arrow's tip.
CursorTemplate DragCursorPicture();
