// The pictures of the simulation view that the library draws itself and registers as resources of
// its module: the bitmaps "AGENTE", "AGENTM", "AGENTH" (the resource marks of a Task), "TRAY" (the
// queue tray), "ErrorMARK" (a faulty decision) and "STOPOL" (a stop), and the cursors "INSVH",
// "INSHORZ", "INSVERT" (inserting a row or column in the space window) and "DrawCursor" (drawing a
// link).
#pragma once

#include "platform/win32/types.h"

#include <string>
#include <vector>

void RegisterSimViewPictures(HINSTANCE instance);
std::vector<std::string> SimViewBitmapNames();
std::vector<std::string> SimViewCursorNames();
