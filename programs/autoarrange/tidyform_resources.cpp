// The program's resources: its icons (128 the program's, 132 the progress dialog's picture, both
// three boxes in a column, joined) and the progress dialog's template.
#include "programs/autoarrange/tidyform_app.h"

#include "platform/win32/icons.h"

#include <vector>

namespace {

// Draws the program's picture into a row-major pixel buffer and registers it under both icon
// identifiers, together with the progress dialog's template. RegisterTidyformResources does this
// on its first call and returns at once on later ones.
std::vector<DWORD> BoxesPicture(int size) {
    std::vector<DWORD> pixels(static_cast<size_t>(size * size), 0);
    const int boxWidth = size / 2, boxHeight = size / 5, left = size / 4;
    for (int box = 0; box < 3; ++box) {
        // At size 32 a box is 16 wide and 6 high from column 8, and the tops fall on rows 0, 12
        // and 24, so the last box ends on row 29, inside the picture.
        const int top = box * (size * 2 / 5);
        for (int y = top; y < top + boxHeight && y < size; ++y)
            for (int x = left; x < left + boxWidth; ++x) {
                const bool edge = y == top || y == top + boxHeight - 1 || x == left || x == left + boxWidth - 1;
                pixels[static_cast<size_t>(y * size + x)] = edge ? 0xFF000080u : 0xFFFFFFC0u;
            }
        // The joining line fills the gap down to the next box, and the last box has none below it.
        if (box == 2) break;
        for (int y = top + boxHeight; y < top + size * 2 / 5 && y < size; ++y)
            pixels[static_cast<size_t>(y * size + size / 2)] = 0xFF000000u;
    }
    return pixels;
}

}  // namespace

void RegisterTidyformResources() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    const std::vector<DWORD> picture = BoxesPicture(32);
    RegisterIconResource(0, MAKEINTRESOURCE(tidyform_id::ProgramIcon), 32, 32, picture.data());
    RegisterIconResource(0, MAKEINTRESOURCE(tidyform_id::ProgressIcon), 32, 32, picture.data());
    RegisterLayoutProgressTemplate();
}
