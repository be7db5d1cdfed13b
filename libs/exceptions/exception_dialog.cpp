// The process exceptions entry. The exceptions table comes with the repository administration;
// this version tells the user so and changes nothing.
#include "libs/exceptions/exceptions.h"

#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"

extern "C" void CallExceptionDlg(HWND owner, HWND) {
    char caption[64] = "";
    LoadStringA(0, 11895, caption, sizeof caption);
    MessageBoxA(owner, "The process exceptions are not available in this version.", caption,
                MB_OK | MB_ICONINFORMATION);
}
