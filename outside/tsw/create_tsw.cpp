// The view entry of Tsw. The view is the outside library's own; this version frees the header
// block it owns and tells the user in the window made for the view.
#include "outside/tsw/tsw.h"

#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"

extern "C" int32_t _Create_Tsw(HINSTANCE, HWND, HWND child, HGLOBAL processHeader) {
    if (processHeader) GlobalFree(processHeader);
    MessageBoxA(child, "The Tessaway view is not available in this version.", "Tessaway View",
                MB_OK | MB_ICONINFORMATION);
    return 1;
}
