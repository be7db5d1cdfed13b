// The Save As dialog of the program's RTF documents, and the file dialog in the organisation
// folder that it is one case of.
#include "app/printing/rtf_writer.h"

#include "app/documents/organisation_files.h"
#include "platform/win32/common_dialogs.h"

#include <string>

int32_t AskOrgFolderFileName(HWND owner, const char* filter, const char* extension, bool save, std::string* path) {
    if (path) path->clear();
    char file[MAX_PATH + 1] = {};
    const std::string folder = Organisation().folder;
    OPENFILENAMEA ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
    if (!(save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn)) || file[0] == 0) return -1;
    std::string chosen = file;
    const size_t slash = chosen.find_last_of("/\\");
    const size_t dot = chosen.find_last_of('.');
    if (save && (dot == std::string::npos || (slash != std::string::npos && dot < slash))) chosen += extension;
    if (path) *path = chosen;
    return 0;
}

int32_t AskRtfFileName(HWND owner, std::string* path) {
    return AskOrgFolderFileName(owner, "rtf file\0*.rtf\0\0", ".rtf", true, path);
}
