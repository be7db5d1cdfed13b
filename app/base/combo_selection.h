// The selected entry of a combo box, read as the key its item data carries.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// The whole item data of the selected entry of combo `id` in the dialog (keys above 65535 stay
// whole, a blank entry's -1 stays -1); `none` when nothing is selected.
int32_t SelectedItemData(HWND dialog, int id, int32_t none = -1);
