// The profile files under the fuzzer: the input is both a private profile and WIN.INI, whose
// devices are the printers. Needs only the platform layer.
#include "fuzz/profiles_harness.h"

#include "fuzz/fuzz_base.h"
#include "platform/win32/print.h"
#include "platform/win32/profile.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A profile call into a buffer of exactly `size` bytes (so that the sanitizer sees a byte written
// past it); the text the call gave, with the terminators of a list.
std::string ProfileCall(const char* section, const char* key, DWORD size, const char* file) {
    std::vector<char> buffer(size, 'X');
    const DWORD n = GetPrivateProfileStringA(section, key, "default", buffer.data(), size, file);
    const bool list = !section || !key;
    FuzzRequire(n < size, "a profile call leaves room for its terminator");
    FuzzRequire(buffer[n] == '\0', "a profile text is terminated");
    if (list && size >= 2) {
        // Whole: each name with its zero, then one more; cut: two zeros end the buffer (size - 2).
        FuzzRequire((n > 0 && buffer[n - 1] == '\0') || (n + 1 < size && buffer[n + 1] == '\0'),
                    "a list ends in two terminators");
    }
    return std::string(buffer.data(), n);
}

// Names of a list (sections or keys), read into a buffer large enough for all of them.
std::vector<std::string> ProfileNames(const char* section, const char* file) {
    DWORD size = 4096;
    std::string list;
    for (;;) {
        list = ProfileCall(section, nullptr, size, file);
        if (list.size() + 2 < size || size >= (1u << 20)) break;
        size *= 2;
    }
    std::vector<std::string> names;
    for (size_t at = 0; at < list.size();) {
        size_t end = list.find('\0', at);
        if (end == std::string::npos) end = list.size();
        names.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

void EnumeratePrinters(DWORD level) {
    DWORD needed = 0, count = 0;
    EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, level, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    FuzzRequire(EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, level, buffer.data(), needed, &needed, &count) == TRUE,
                "the printers fit the buffer asked for");
}

}  // namespace

int RunProfilesInput(const uint8_t* data, size_t size) {
    FuzzRequire(FuzzSetUpBase(), "the fuzz environment is set up");
    const std::string settings = FuzzSettingsFolder();
    FuzzWriteFile(settings + "app.ini", data, size);
    FuzzWriteFile(settings + "WIN.INI", data, size);
    // Lists into buffers of 1 and 2 bytes, a few small ones and one large, and one the input
    // chooses; values into the smallest two and the input's. Every call reads the file again, so
    // the walk keeps to the first three sections and keys.
    const DWORD chosen = 1u + (size ? data[0] : 0u) * 17u;
    const DWORD listSizes[] = {1, 2, 7, 4096, chosen};
    const DWORD valueSizes[] = {1, 2, chosen};

    for (DWORD n : listSizes) ProfileCall(nullptr, nullptr, n, "app.ini");
    std::vector<std::string> sections = ProfileNames(nullptr, "app.ini");
    sections.resize(std::min<size_t>(sections.size(), 3));
    for (const std::string& section : sections) {
        for (DWORD n : listSizes) ProfileCall(section.c_str(), nullptr, n, "app.ini");
        std::vector<std::string> keys = ProfileNames(section.c_str(), "app.ini");
        keys.resize(std::min<size_t>(keys.size(), 3));
        for (const std::string& key : keys) {
            for (DWORD n : valueSizes) ProfileCall(section.c_str(), key.c_str(), n, "app.ini");
            GetPrivateProfileIntA(section.c_str(), key.c_str(), -7, "app.ini");
        }
    }

    if (WritePrivateProfileStringA("Fuzz Section", "Fuzz Key", "fuzz value", "app.ini"))
        FuzzRequire(ProfileCall("Fuzz Section", "Fuzz Key", 64, "app.ini") == "fuzz value", "a written value reads back");
    if (WritePrivateProfileStringA("Fuzz Section", "Fuzz Key", nullptr, "app.ini"))
        FuzzRequire(ProfileCall("Fuzz Section", "Fuzz Key", 64, "app.ini") == "default", "a deleted key gives the default");

    // The same text as WIN.INI: its devices are the printers. Each printer's information reads the
    // profile files again, so the full level (with device modes) is left to the smaller inputs.
    EnumeratePrinters(4);
    if (size <= 1024) EnumeratePrinters(2);
    char name[300];
    DWORD nameSize = sizeof name;
    GetDefaultPrinterA(name, &nameSize);
    return 0;
}

