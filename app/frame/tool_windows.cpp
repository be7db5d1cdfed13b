// The frame's small tool windows. The applications dialog belongs to the integration library and
// is reached through its entry; the Find and Go To Cell windows and the identifier check come with
// the diagram's find and navigation tools and until then tell the user so.
#include "app/frame/tool_windows.h"

#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "libs/integration/integration.h"

void OpenFindWindow() { ShowNotAvailable(0, "The Find window"); }

void OpenGoToCellWindow() { ShowNotAvailable(0, "The Go To Cell window"); }

int32_t ShowApplicationsDialog(HWND owner) {
    return CallJyApplicationsDlg(ProgramInstance(), owner, HostServicesWindow());
}

void CheckElementIdentifier(HWND owner) { ShowNotAvailable(owner, "The element identifier check"); }
