// Whether the XML parser of version 4 is installed, as the registry of the settings records it.
#include "app/frame/frame_services.h"

#include "platform/win32/profile.h"

namespace {
constexpr char kParserClassKey[] = "Msxml2.DOMDocument.4.0\\CLSID";
constexpr char kParserClassId[] = "{88D969C0-F192-11D4-A65F-0040963251E5}";
}

int32_t IsXmlDom4Installed() {
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, kParserClassKey, 0, KEY_ALL_ACCESS, &key) != 0) return 0;
    RegCloseKey(key);
    return 1;
}

void RegisterXmlDomParser() {
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, kParserClassKey, 0, KEY_READ, &key) == 0) {
        RegCloseKey(key);
        return;
    }
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, kParserClassKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != 0)
        return;
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(kParserClassId), sizeof kParserClassId);
    RegCloseKey(key);
}
