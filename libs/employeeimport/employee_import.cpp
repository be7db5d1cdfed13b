// The employee import entry. Reading employees from text comes with the data import; this version
// tells the user so.
#include "libs/employeeimport/employeeimport.h"

#include "platform/win32/presenter.h"
#include "platform/win32/strings.h"

extern "C" void Import_employee(HINSTANCE, HWND owner, HWND) {
    char caption[64] = "";
    LoadStringA(0, 11895, caption, sizeof caption);
    MessageBoxA(owner, "The employee import is not available in this version.", caption, MB_OK | MB_ICONINFORMATION);
}
