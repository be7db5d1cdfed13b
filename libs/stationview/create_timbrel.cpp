// The station view entry. The stations, dockets and routes come with the station view export;
// until then the entry frees the header block it owns and tells the user in the window made for
// the view.
#include "libs/stationview/stationview.h"

#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"

extern "C" int32_t _Create_Timbrel(HINSTANCE, HWND, HWND child, HGLOBAL processHeader) {
    if (processHeader) GlobalFree(processHeader);
    char caption[64] = "";
    LoadStringA(0, 11895, caption, sizeof caption);
    MessageBoxA(child, "The station view is not available in this version.", caption, MB_OK | MB_ICONINFORMATION);
    return 1;
}
