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

