// A dialog's layout as the user sees it: a text wider (or, wrapped, taller) than its control, or two
// controls lying over each other, each described in one line. Group boxes may hold other controls.
#pragma once

#include "platform/win32/types.h"

#include <string>
#include <vector>

std::vector<std::string> DialogLayoutFaults(HWND dialog);
