// The pictures of the simulation window's tool buttons ("HAND1", "REDUCE2", "SIMPLAY3", ...), drawn
// by the library itself and registered as bitmap resources of its module: 26 x 20 pixels in the
// sixteen standard colours, suffix 1 the normal face, 2 the pressed face, 3 the disabled face.
#pragma once

#include "platform/win32/types.h"

#include <string>
#include <vector>

// Registers (again) every picture under the instance.
void RegisterSimToolPictures(HINSTANCE instance);
// The names registered, in the order of the tool bars.
std::vector<std::string> SimToolPictureNames();
