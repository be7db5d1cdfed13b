// The parser version read from the registry's classes root, for each state of its two keys, and what
// the DOM records there for itself.
#include "platform/xmldom/xmldom.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/profile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class DomRegistrationTest : public PlatformTest {
protected:
    // Creates the key; with a text, gives it that default value.
    static void CreateKey(const char* path, const char* text) {
        HKEY key = 0;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0)
            << path;
        if (text) {
            ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                     static_cast<DWORD>(std::strlen(text) + 1)),
                      0);
        }
        RegCloseKey(key);
    }
};

struct RegistryState {
    const char* name;
    bool curVerKey;
    const char* curVer;  // null: the key without a default value
    bool version4Class;
    int version;
};

TEST_F(DomRegistrationTest, TheVersionFollowsCurVerAndTheVersion4ClassKey) {
    const RegistryState states[] = {
        {"nothing registered", false, nullptr, false, 0},
        {"only the version 4 class", false, nullptr, true, 4},
        {"CurVer names 3.0", true, "Msxml2.DOMDocument.3.0", false, 3},
        {"CurVer names 3.0, version 4 class there", true, "Msxml2.DOMDocument.3.0", true, 3},
        {"CurVer names 4.0 without its class", true, "Msxml2.DOMDocument.4.0", false, 4},
        {"CurVer names 4.0", true, "Msxml2.DOMDocument.4.0", true, 4},
        {"CurVer names 6.0", true, "Msxml2.DOMDocument.6.0", false, 0},
        {"CurVer names 6.0, version 4 class there", true, "Msxml2.DOMDocument.6.0", true, 4},
        {"CurVer in other letters", true, "msxml2.domdocument.3.0", false, 0},
        {"CurVer without a value", true, nullptr, false, 0},
        {"CurVer without a value, version 4 class there", true, nullptr, true, 4},
    };
    for (const RegistryState& state : states) {
        SCOPED_TRACE(state.name);
        RegDeleteKeyA(HKEY_CLASSES_ROOT, "Msxml2.DOMDocument\\CurVer");
        RegDeleteKeyA(HKEY_CLASSES_ROOT, "Msxml2.DOMDocument.4.0\\CLSID");
        if (state.curVerKey) CreateKey("Msxml2.DOMDocument\\CurVer", state.curVer);
        if (state.version4Class) CreateKey("Msxml2.DOMDocument.4.0\\CLSID", "{88D969C0-F192-11D4-A65F-0040963251E5}");
        EXPECT_EQ(DetectMsxmlVersion(), state.version);
    }
}

// Each program records the DOM at start-up; afterwards the version read is 4.
TEST_F(DomRegistrationTest, TheRegisteredDomIsFoundAsVersion4) {
    ASSERT_EQ(DetectMsxmlVersion(), 0);
    RegisterXmlDomParser();
    EXPECT_EQ(DetectMsxmlVersion(), 4);
}

}  // namespace
