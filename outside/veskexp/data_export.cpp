// The data export entry of Veskexp. The export of a table view's rows to files is the outside
// library's own; this version frees the settings block it owns and tells the user.
#include "outside/veskexp/veskexp.h"

#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"

extern "C" void EXPORTFILES(HWND frame, HWND, HGLOBAL settings) {
    if (settings) GlobalFree(settings);
    MessageBoxA(frame, "The data export is not available in this version.", "Export Data", MB_OK | MB_ICONINFORMATION);
}
