// GetProgramFolder: the module path without its file name and extension. Paths here have no
// drive, so the folder is the directory part with its trailing '/'.
#include "app/base/program_folder.h"

#include "platform/win32/files.h"

#include <cstring>
#include <string>

void GetProgramFolder(char* buffer) {
    if (!buffer) return;
    char path[MAX_PATH] = {};
    GetModuleFileName(0, path, sizeof path);
    std::string full = path;
    size_t cut = full.find_last_of("/\\");
    std::string folder = cut == std::string::npos ? std::string() : full.substr(0, cut + 1);
    if (folder.size() >= MAX_PATH) folder.resize(MAX_PATH - 1);
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
}
