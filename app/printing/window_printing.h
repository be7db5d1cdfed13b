// Printing of the current tree or diagram window through the page settings, as the host services
// 1827 and 9057 ask for it.
#pragma once

#include "platform/win32/types.h"

#include <array>
#include <cstdint>

// Mode 4: the page values {.., .., page width, page height} of the printer's page in the window's
// units; modes 0 and 1 print with the page block. A zero record when nothing can be printed.
std::array<int32_t, 4> PrintWindowContents(int32_t mode, HWND frame, uint8_t* pageBlock);

// Which kind of window the page settings are for: a diagram window sets 1 when it is set up and
// when it takes the focus.
void SetPageSetupViewFlag(int32_t value);
int32_t PageSetupViewFlag();
