// Library-wide state of Wrenfold: its module, the kit's class name that it sets when it is loaded,
// and the pictures of its tool buttons, registered under its module once.
#pragma once

#include "platform/win32/types.h"

#include <string>
#include <vector>

HINSTANCE WrenfoldInstance();
// Draws and registers the pictures unless the module holds them already.
void RegisterWrenfoldPictures();
// The names of the pictures, in the order of the tool bar.
std::vector<std::string> WrenfoldPictureNames();
