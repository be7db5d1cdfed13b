// The workflow definition export entry. Loading, validating and writing the process for an engine
// release comes with the workflow definition export; until then the entry frees the header block
// it owns and tells the user in the window made for the view.
#include "libs/wfexport/wfexport.h"

#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"

extern "C" int32_t _Create_Norvik(HINSTANCE, HWND, HWND child, HGLOBAL processHeader, int32_t, uint8_t) {
    if (processHeader) GlobalFree(processHeader);
    char caption[64] = "";
    LoadStringA(0, 11895, caption, sizeof caption);
    MessageBoxA(child, "The workflow definition export is not available in this version.", caption,
                MB_OK | MB_ICONINFORMATION);
    return 1;
}
