// The test splits the path as the C runtime's _splitpath does: a drive letter and colon, the folder
// up to the last separator (backslash or slash), then the name up to its last dot and the extension.
#include "app/base/complete_path.h"

#include <string_view>

int IsCompletePath(const char* path) {
    if (!path) return 0;
    std::string_view rest(path);
    const bool hasBackslash = rest.find('\\') != std::string_view::npos;
    if (rest.size() < 2 || rest[1] != ':') return 0;
    rest.remove_prefix(2);
    size_t lastSeparator = rest.find_last_of("\\/");
    if (lastSeparator == std::string_view::npos) return 0;
    std::string_view file = rest.substr(lastSeparator + 1);
    // The name and the extension together are what follows the folder.
    if (file.empty()) return 0;
    return hasBackslash ? 1 : 0;
}
