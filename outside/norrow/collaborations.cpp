// GetCollabAndVerbFromApp: the integration server's collaboration and verb of an application. The
// server is not reachable here; its answers are kept in the private profile "norrow.ini" of the
// per-user settings folder, section [Collaborations], one line per application key:
// "<key>=<collaboration>,<verb>".
#include "norrow.h"

#include "platform/win32/profile.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {
constexpr DWORD kCollabOutputBytes = 100;
}

extern "C" int32_t GetCollabAndVerbFromApp(int32_t applicationKey, char* collaboration, char* verb, HWND) {
    if (collaboration) collaboration[0] = 0;
    if (verb) verb[0] = 0;
    char key[16] = {};
    std::snprintf(key, sizeof key, "%d", applicationKey);
    char line[2 * kCollabOutputBytes + 2] = {};
    GetPrivateProfileStringA("Collaborations", key, "", line, sizeof line, "norrow.ini");
    const std::string text = line;
    const size_t comma = text.find(',');
    const std::string first = text.substr(0, comma);
    const std::string second = comma == std::string::npos ? std::string() : text.substr(comma + 1);
    if (collaboration) std::strncpy(collaboration, first.c_str(), kCollabOutputBytes - 1);
    if (verb) std::strncpy(verb, second.c_str(), kCollabOutputBytes - 1);
    return first.empty() ? 1 : 0;
}
