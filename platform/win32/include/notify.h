// The header that every WM_NOTIFY message points to, shared by the common controls and the property
// sheets. A control fills it with its own handle, its id and the notification code; codes are the
// negative numbers of each control's range, carried as UINT.
#pragma once

#include "platform/win32/types.h"

// Passed by pointer within one thread and never stored, so it holds native pointer-width fields.
struct NMHDR {
    HWND hwndFrom = 0;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};
using LPNMHDR = NMHDR*;
