// The pictures of the data fields tree of the metrics dialog, 16 by 12 pixels with white as the
// transparent colour, in the order the tree names them: 0 a structure (the library's bitmap 1003),
// 1 an opened structure (1002), 2 a data field (1010).
#pragma once

#include "platform/win32/commctrl.h"

namespace measures {

constexpr int kStructureImage = 0;
constexpr int kOpenStructureImage = 1;
constexpr int kFieldImage = 2;

// A new image list of the three pictures; the caller destroys it.
HIMAGELIST MakeMetricTreeImages();

}  // namespace measures
