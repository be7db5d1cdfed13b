// The bar-like common controls' classes, registered as built-in global classes when the layer loads
// and again after each test reset (like the standard controls), and CreateStatusWindow.
#include "comctl/commctrl_bars_internal.h"

#include "platform/win32/test_reset.h"

namespace win32 {

namespace {

// Runs just after the window manager's reset has cleared the classes.
const ResetRegistration kResetBarClasses(RegisterBarControlClasses, static_cast<ResetOrder>(1));

[[maybe_unused]] const bool kBarClassesAtLoad = (RegisterBarControlClasses(), true);

}  // namespace

void RegisterBarControlClasses() {
    RegisterGlobalControlClass(kTabControlClass, TabControlProcedure(), kControlExtraBytes, CS_DBLCLKS | CS_PARENTDC);
    RegisterGlobalControlClass(kProgressClass, ProgressProcedure(), kControlExtraBytes, CS_PARENTDC);
    RegisterGlobalControlClass(kToolbarClass, ToolbarProcedure(), kControlExtraBytes, CS_DBLCLKS);
    RegisterGlobalControlClass(kStatusBarClass, StatusBarProcedure(), kControlExtraBytes, CS_DBLCLKS);
    RegisterGlobalControlClass(kUpDownClass, UpDownProcedure(), kControlExtraBytes, 0);
    RegisterGlobalControlClass(kTrackBarClass, TrackBarProcedure(), kControlExtraBytes, 0);
    RegisterGlobalControlClass(kToolTipsClass, ToolTipsProcedure(), kControlExtraBytes, CS_SAVEBITS);
}

}  // namespace win32

HWND CreateStatusWindowA(LONG style, LPCSTR text, HWND parent, UINT id) {
    return CreateWindowExA(0, win32::kStatusBarClass, text ? text : "", static_cast<DWORD>(style), 0, 0, 0, 0, parent,
                           static_cast<HMENU>(id), 0, nullptr);
}
