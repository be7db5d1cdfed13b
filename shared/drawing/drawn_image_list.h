// The small pictures the libraries draw themselves for their trees and lists: drawn side by side
// into one strip on white, then cut into an image list with white as the transparent colour.
#pragma once

#include "platform/win32/commctrl.h"

#include <functional>

// `draw` paints picture `index`, whose left edge is at `left` in the strip (every picture is
// `width` by `height`). Null when the list cannot be made; the caller destroys it.
HIMAGELIST MakeDrawnImageList(int width, int height, int count, const std::function<void(HDC dc, int index, int left)>& draw);
