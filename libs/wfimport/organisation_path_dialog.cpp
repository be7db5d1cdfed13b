#include "libs/wfimport/organisation_path_dialog.h"

#include "platform/win32/common_dialogs.h"
#include "platform/win32/files.h"
#include "platform/win32/presenter.h"
#include "platform/win32/window.h"

#include <cstring>
#include <strings.h>

namespace {

constexpr char kOrgFilter[] = "OrgFiles (*.org)\0*.org\0\0";
constexpr char kDefaultExtension[] = "org";

bool FileExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

bool HasDefaultExtension(const OPENFILENAMEA& ofn) {
    if (ofn.nFileExtension == 0) return false;
    const char* extension = ofn.lpstrFile + ofn.nFileExtension;
    return strcasecmp(extension, kDefaultExtension) == 0;
}

}  // namespace

int32_t AskOrganisationPath(HINSTANCE instance, HWND owner, char* out) {
    char folder[kOrganisationPathSize] = {};
    GetCurrentDirectoryA(sizeof folder, folder);
    char name[kOrganisationPathSize] = "*.org";

    OPENFILENAMEA ofn;
    ofn.hwndOwner = owner;
    ofn.hInstance = instance;
    ofn.lpstrFilter = kOrgFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = name;
    ofn.nMaxFile = sizeof name;
    ofn.lpstrInitialDir = folder;
    ofn.lpstrTitle = "Save Organization";
    ofn.lpstrDefExt = kDefaultExtension;
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_EXPLORER;

    while (GetSaveFileNameA(&ofn)) {
        // The builder refuses an existing target itself; the box only warns, nothing is deleted.
        if (FileExists(name))
            MessageBoxA(GetFocus(), "Directory Already Exits - Press Ok to delete", "Error", MB_OK);
        if (HasDefaultExtension(ofn)) {
            std::strncpy(out, name, kOrganisationPathSize - 1);
            out[kOrganisationPathSize - 1] = '\0';
            return 1;
        }
    }
    if (CommDlgExtendedError() != 0) MessageBoxA(owner, "Error", "WARNING", MB_OK | MB_ICONERROR);
    return 0;
}
