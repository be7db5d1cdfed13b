// The control's About box (dialog 117), shown modally over the host's window.
#pragma once

#include "platform/win32/types.h"

inline constexpr int kAboutBoxTemplate = 117;

void ShowAboutBox(HWND owner);
