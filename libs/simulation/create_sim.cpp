// The simulation entry. The library owns the process header block from the call on; the engine
// that expands and runs the process comes with the simulation itself, so this version tells the
// user so in the window made for it.
#include "libs/simulation/simulation.h"

#include "libs/simulation/sim_host.h"

#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"

extern "C" void _Create_SIM(HINSTANCE, HWND host, HWND child, HGLOBAL processHeader) {
    SetSimHostWindow(host);
    if (processHeader) GlobalFree(processHeader);
    char caption[64] = "";
    LoadStringA(0, 11895, caption, sizeof caption);
    MessageBoxA(child, "The simulation of a process is not available in this version.", caption,
                MB_OK | MB_ICONINFORMATION);
}
