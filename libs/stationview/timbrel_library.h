// The station view library's module and the pictures it draws for itself: its tool buttons and
// the "STATION" and "STOPOL" pictures.
#pragma once

#include "platform/win32/types.h"

#include <string>
#include <vector>

HINSTANCE TimbrelInstance();
// Registers the pictures under the library's module (once).
void RegisterTimbrelPictures();
std::vector<std::string> TimbrelPictureNames();
