#include "libs/mirrowgate/tool_version.h"

#include <cctype>
#include <cstdlib>
#include <string>

int MajorVersion(const CString& version) {
    std::string text = version.str();
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    text.erase(0, start);
    const size_t point = text.find('.');
    if (point == std::string::npos) return 0;
    return std::atoi(text.substr(0, point).c_str());
}
