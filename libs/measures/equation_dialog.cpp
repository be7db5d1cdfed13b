// The "Expressions" dialog comes with the dialogs of the business measures; until then the entry
// tells the user over its parent that it is not available.
#include "libs/measures/measures.h"

#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"

#include <string>

extern "C" int32_t RunEquationDialog(HWND parent, int32_t) {
    char caption[64] = "";
    LoadStringA(0, 11895, caption, sizeof caption);
    MessageBoxA(parent, "The expressions dialog is not available in this version.", caption, MB_OK | MB_ICONINFORMATION);
    return 0;
}
