// The 21 pictures of the results tree (16 by 12, white transparent), in the order of their image
// numbers.
#pragma once

#include "platform/win32/commctrl.h"

constexpr int kAdminImageCount = 21;
HIMAGELIST MakeAdminImageList();
