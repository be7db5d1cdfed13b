// The parser's entry in the registry's classes root: what this DOM records there, and the version a
// program reads back from it.
#include "platform/xmldom/xmldom.h"

#include "platform/win32/profile.h"

#include <cstring>

namespace {

constexpr char kCurrentVersionKey[] = "Msxml2.DOMDocument\\CurVer";
constexpr char kVersion4ClassKey[] = "Msxml2.DOMDocument.4.0\\CLSID";
constexpr char kVersion4ClassId[] = "{88D969C0-F192-11D4-A65F-0040963251E5}";

bool ClassKeyOpens(const char* path) {
    HKEY key = 0;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The version "CurVer" names: 3 or 4, 0 for any other text, 1 when the key or its value is missing.
int CurrentVersionNamed() {
    HKEY key = 0;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kCurrentVersionKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 1;
    char text[50] = {};
    DWORD size = sizeof text;
    const LONG read = RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS) return 1;
    text[sizeof text - 1] = 0;
    if (std::strcmp(text, "Msxml2.DOMDocument.3.0") == 0) return 3;
    if (std::strcmp(text, "Msxml2.DOMDocument.4.0") == 0) return 4;
    return 0;
}

}  // namespace

int DetectMsxmlVersion() {
    int version = CurrentVersionNamed();
    if (version < 3) version = ClassKeyOpens(kVersion4ClassKey) ? 4 : 1;
    return version == 3 || version == 4 ? version : 0;
}

void RegisterXmlDomParser() {
    HKEY key = 0;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kVersion4ClassKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        RegCloseKey(key);
        return;
    }
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, kVersion4ClassKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(kVersion4ClassId), sizeof kVersion4ClassId);
    RegCloseKey(key);
}
