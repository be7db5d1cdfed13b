// The bar-like common controls' classes, registered as built-in global classes when the layer loads
// and again after each test reset (like the standard controls), and CreateStatusWindow.
#include "platform/win32/commctrl_bars_internal.h"

#include "platform/win32/internal.h"

namespace win32 {

namespace {

void registerOne(const char* name, WNDPROC proc, UINT style) {
    WNDCLASSA existing;
    DWORD saved = GetLastError();
    if (GetClassInfoA(0, name, &existing)) return;
    WNDCLASSA wc;
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = kControlExtraBytes;
    wc.lpszClassName = name;
    RegisterClassA(&wc);
    SetLastError(saved);
}

// Runs just after the window manager's reset has cleared the classes.
const ResetRegistration kReset(RegisterBarControlClasses, static_cast<ResetOrder>(1));

struct LoadTimeRegistration {
    LoadTimeRegistration() { RegisterBarControlClasses(); }
} g_atLoad;

}  // namespace

void RegisterBarControlClasses() {
    registerOne(kTabControlClass, TabControlProcedure(), CS_DBLCLKS | CS_PARENTDC);
    registerOne(kProgressClass, ProgressProcedure(), CS_PARENTDC);
    registerOne(kToolbarClass, ToolbarProcedure(), CS_DBLCLKS);
    registerOne(kStatusBarClass, StatusBarProcedure(), CS_DBLCLKS);
    registerOne(kUpDownClass, UpDownProcedure(), 0);
    registerOne(kTrackBarClass, TrackBarProcedure(), 0);
    registerOne(kToolTipsClass, ToolTipsProcedure(), CS_SAVEBITS);
}

}  // namespace win32

HWND CreateStatusWindowA(LONG style, LPCSTR text, HWND parent, UINT id) {
    return CreateWindowExA(0, win32::kStatusBarClass, text ? text : "", static_cast<DWORD>(style), 0, 0, 0, 0, parent,
                           static_cast<HMENU>(id), 0, nullptr);
}
