// The process data edit dialog comes with its own pages; until then it tells the user so.
#include "app/calc/process_calculation.h"

#include "app/base/message_boxes.h"
#include "platform/win32/presenter.h"

int32_t ShowProcessEditDialog(HWND owner) {
    ShowNotAvailable(owner, "The process data edit dialog");
    return IDCANCEL;
}
