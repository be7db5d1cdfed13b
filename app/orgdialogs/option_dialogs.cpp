// The option dialogs. They come with the organisation dialogs and format options; until then each
// tells the user so and ends as cancelled, so no setting changes.
#include "app/orgdialogs/option_dialogs.h"

#include "app/base/message_boxes.h"
#include "app/orgdialogs/org_services.h"
#include "platform/win32/presenter.h"

namespace {

int32_t NotAvailable(HWND owner, const char* what) {
    ShowNotAvailable(owner, what);
    return IDCANCEL;
}

}  // namespace

int32_t ShowDrawOptionDialog(HWND owner) { return NotAvailable(owner, "The dialog \"Drawing Options\""); }
