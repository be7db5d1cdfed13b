// The workflow-definition entry of Verimoss. Checking the file's version and starting the import
// is the outside library's own; this version tells the user and starts nothing.
#include "outside/verimoss/verimoss.h"

#include "platform/win32/presenter.h"

extern "C" int32_t Get_Kvl_Ver(HINSTANCE, HWND owner, LPCSTR) {
    MessageBoxA(owner, "The import of workflow definitions is not available in this version.", "Import KVL",
                MB_OK | MB_ICONINFORMATION);
    return 1;
}
