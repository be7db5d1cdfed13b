// Whether the XML parser of version 4 is installed, as the registry of the settings records it.
#include "app/frame/frame_services.h"

#include "platform/win32/profile.h"

namespace {
constexpr char kParserClassKey[] = "Msxml2.DOMDocument.4.0\\CLSID";
}

int32_t IsXmlDom4Installed() {
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, kParserClassKey, 0, KEY_ALL_ACCESS, &key) != 0) return 0;
    RegCloseKey(key);
    return 1;
}
