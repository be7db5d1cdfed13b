// The WPDL export as the main program still reaches it here: the export itself lives in its own
// library (libs/wpdl, Coalwrite), which the main program does not link yet; until it does, this
// entry tells the user so, over the frame that owns the host-services window.
#include "libs/wfmodel/wfmodel.h"

#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"
#include "platform/win32/window.h"

extern "C" void _CreateWFMC(HWND host) {
    char caption[64] = "";
    LoadStringA(0, 11895, caption, sizeof caption);
    MessageBoxA(host ? GetParent(host) : 0, "The WPDL export is not available in this version.", caption,
                MB_OK | MB_ICONINFORMATION);
}
