// The file dialog of the suite's documents.
#include "shared/rtfwriter/document_file_dialog.h"

#include "platform/win32/common_dialogs.h"

int32_t AskDocumentFileName(HWND owner, const std::string& folder, const char* filter, const char* extension, bool save,
                            std::string* path) {
    if (path) path->clear();
    char file[MAX_PATH + 1] = {};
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

int32_t AskRtfDocumentName(HWND owner, const std::string& folder, std::string* path) {
    return AskDocumentFileName(owner, folder, "rtf file\0*.rtf\0\0", ".rtf", true, path);
}
