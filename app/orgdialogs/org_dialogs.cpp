// The organisation commands that the frame's menus and the host services open and that this
// version does not offer yet: each tells the user that it is not available and changes nothing.
#include "app/orgdialogs/org_services.h"

#include "app/base/message_boxes.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <string>

int32_t OpenProcessDataDialog(HWND owner) {
    ShowNotAvailable(owner, "The process data dialog");
    return 0;
}

int32_t TraceElementsCommand(HWND owner, int32_t kind) {
    switch (kind) {
    case 0: ShowNotAvailable(owner, "Tracing phis"); break;
    case 1: ShowNotAvailable(owner, "Tracing classifications"); break;
    case 9: ShowNotAvailable(owner, "Clearing the trace"); break;
    default: ShowNotAvailable(owner, "Tracing elements"); break;
    }
    return 0;
}

