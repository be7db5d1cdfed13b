// The workflow-definition entry of Verimoss: asks for a KVL file when given none and hands it to
// the import library.
#include "outside/verimoss/verimoss.h"

#include "libs/wfimport/quillon.h"
#include "platform/win32/common_dialogs.h"

namespace {

constexpr DWORD kPathSize = 260;

bool AskKvlFile(HINSTANCE instance, HWND owner, char* path) {
    OPENFILENAMEA ofn;
    ofn.hwndOwner = owner;
    ofn.hInstance = instance;
    ofn.lpstrFilter = "KVL Files (*.kvl)\0*.kvl\0\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = kPathSize;
    ofn.lpstrTitle = "Import KVL";
    ofn.lpstrDefExt = "kvl";
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    return GetOpenFileNameA(&ofn) != FALSE;
}

}  // namespace

extern "C" int32_t Get_Kvl_Ver(HINSTANCE instance, HWND owner, LPCSTR path) {
    char chosen[kPathSize] = "*.kvl";
    if (!path || !*path) {
        if (!AskKvlFile(instance, owner, chosen)) return 1;
        path = chosen;
    }
    Parse_KVL(instance, owner, path);
    return 0;
}
