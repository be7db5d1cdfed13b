// The frame's small tool windows. The applications dialog belongs to the integration library and
// is reached through its entry; the Find and Go To Cell windows come with the diagram's find and
// navigation tools and until then tell the user so. The element-identifier check reuses the
// process name dialog.
#include "app/frame/tool_windows.h"

#include "app/base/frame_state.h"
#include "app/base/message_boxes.h"
#include "app/diagram/diagram_services.h"
#include "app/repository/process_name_dialog.h"
#include "libs/integration/integration.h"
#include "platform/win32/dialog.h"
#include "platform/win32/window.h"

#include <cstdlib>

void OpenFindWindow() { ShowNotAvailable(0, "The Find window"); }

void OpenGoToCellWindow() { ShowNotAvailable(0, "The Go To Cell window"); }

int32_t ShowApplicationsDialog(HWND owner) {
    return CallJyApplicationsDlg(ProgramInstance(), owner, HostServicesWindow());
}

namespace {

constexpr int kDrawIdChars = 10;

// PATDESC reused: the identifier typed highlights the diagram elements that carry it.
INT_PTR CALLBACK DrawIdDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        SetWindowTextA(dialog, "Validate Bad Draw Id");
        SetDlgItemTextA(dialog, kProcessNameLabel, "Draw Id");
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            char text[kDrawIdChars + 1] = {};
            GetDlgItemTextA(dialog, kProcessNameEdit, text, sizeof text);
            if (const int identifier = std::atoi(text); identifier != 0) HighlightElementsById(identifier);
            EndDialog(dialog, 0);
            return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

void CheckElementIdentifier(HWND owner) {
    RegisterProcessNameTemplate();
    DialogBoxParam(GetModuleHandle(nullptr), kProcessNameTemplate, owner ? owner : MainFrameWindow(), DrawIdDlgProc, 0);
}
