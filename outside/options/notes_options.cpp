// The notes headers entry of Options. The dialog is the outside library's own; this version tells
// the user over the frame that owns the host-services window and answers 1, nothing changed.
#include "outside/options/options.h"

#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

extern "C" int32_t CallNotesOptions(HINSTANCE, HWND host) {
    MessageBoxA(host ? GetParent(host) : 0, "The notes headers are not available in this version.", "Notes Headers",
                MB_OK | MB_ICONINFORMATION);
    return 1;
}
