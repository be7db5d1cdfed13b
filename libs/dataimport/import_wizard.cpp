// The data import wizard entry. The library owns the settings block from the call on and frees
// it; the wizard itself comes with the data import, so this version tells the user so.
#include "libs/dataimport/dataimport.h"

#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"

extern "C" void IVeskD(HWND frame, HWND, HGLOBAL settings) {
    if (settings) GlobalFree(settings);
    char caption[64] = "";
    LoadStringA(0, 11895, caption, sizeof caption);
    MessageBoxA(frame, "The data import is not available in this version.", caption, MB_OK | MB_ICONINFORMATION);
}
