// The image list of the tree dialogs: sixteen pictures of 16 by 12 pixels, white transparent, in
// the order the dialogs name them (0 closed folder, 1 open folder, 2 fruits, 3 cyan square, 4 cyan
// square with a padlock, 5 task, 6 disc on a bar, 7 decision, 8 red disc, 9 and 10 the squares in a
// red frame, 11 people, 12 computer, 13 scroll, 14 network, 15 square with a red cross).
#pragma once

#include "platform/win32/commctrl.h"

constexpr int kTreeImageCount = 16;

// A new image list holding all sixteen pictures; the caller destroys it.
HIMAGELIST MakeTreeImageList();
