// The grid lines dialog. It comes with the table views; until then it tells the user so and ends
// as cancelled, so the grid settings stay as they are.
#include "app/tables/grid_lines_dialog.h"

#include "app/base/message_boxes.h"
#include "platform/win32/presenter.h"

int32_t ShowGridLinesDialog(HWND owner) {
    ShowNotAvailable(owner, "The dialog \"Table Grid Options\"");
    return IDCANCEL;
}
