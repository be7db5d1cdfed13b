// The built-in window classes: the standard controls and the dialog class "#32770". They are global
// classes of the layer, registered when the library loads and again after each test reset (the
// window manager's reset drops every class; this reset runs right after it).
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/test_reset.h"
#include "user/control_internal.h"

namespace win32 {

void RegisterGlobalControlClass(const char* name, WNDPROC proc, int extra, UINT style, LPCSTR cursor) {
    WNDCLASSA existing;
    DWORD saved = GetLastError();
    if (GetClassInfoA(0, name, &existing)) return;
    WNDCLASSA wc;
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extra;
    wc.hCursor = LoadCursorA(0, cursor);
    wc.lpszClassName = name;
    RegisterClassA(&wc);
    SetLastError(saved);
}

namespace {

LRESULT CALLBACK dialogClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefDlgProcA(hwnd, message, wParam, lParam);
}

// Runs just after the window manager's reset (order Windows) has cleared the classes.
const ResetRegistration kResetControlClasses(RegisterBuiltinControlClasses, static_cast<ResetOrder>(1));

struct LoadTimeRegistration {
    LoadTimeRegistration() { RegisterBuiltinControlClasses(); }
} g_atLoad;

}  // namespace

void RegisterBuiltinControlClasses() {
    RegisterGlobalControlClass(kButtonClass, ButtonProcedure(), kControlExtraBytes, CS_DBLCLKS | CS_PARENTDC);
    RegisterGlobalControlClass(kEditClass, EditProcedure(), kControlExtraBytes, CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM);
    RegisterGlobalControlClass(kStaticClass, StaticProcedure(), kControlExtraBytes, CS_PARENTDC);
    RegisterGlobalControlClass(kListBoxClass, ListBoxProcedure(), kControlExtraBytes, CS_DBLCLKS | CS_PARENTDC);
    RegisterGlobalControlClass(kComboBoxClass, ComboBoxProcedure(), kControlExtraBytes, CS_DBLCLKS | CS_PARENTDC);
    RegisterGlobalControlClass(kScrollBarClass, ScrollBarProcedure(), kControlExtraBytes, CS_DBLCLKS | CS_PARENTDC);
    RegisterGlobalControlClass(kDialogClass, dialogClassProc, DLGWINDOWEXTRA, CS_DBLCLKS | CS_SAVEBITS);
}

}  // namespace win32
