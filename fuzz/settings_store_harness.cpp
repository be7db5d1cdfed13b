// The settings store under the fuzzer. The store file is read again by every call, so the walk is
// bounded (8 keys, 4 deep, each default value read whole once) to keep an input fast; the reads into
// a buffer a byte short are made on the values the harness sets.
#include "fuzz/settings_store_harness.h"

#include "fuzz/fuzz_base.h"
#include "platform/win32/profile.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

constexpr size_t kMaxWalkedKeys = 8;
constexpr int kMaxWalkDepth = 4;
constexpr const char* kRootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS"};
constexpr HKEY kRoots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS};

void WriteStoreFile(const std::string& settings, const uint8_t* data, size_t size) {
    std::ofstream out(settings + "registry.ini", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    FuzzRequire(static_cast<bool>(out), "the store file can be written");
}

// A value's type and bytes, or "-" when the key has none of that name. Asked for its size first,
// then read into a buffer of exactly that size (so that the sanitizer sees a byte written past it)
// and, when `shortToo`, into one a byte short, which must be refused with the size it needs.
std::string QueryValue(HKEY key, const char* name, bool shortToo = true) {
    DWORD type = REG_NONE, size = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return "-";
    std::vector<BYTE> exact(size);
    DWORD got = size;
    FuzzRequire(RegQueryValueExA(key, name, nullptr, &type, exact.data(), &got) == ERROR_SUCCESS && got == size,
                "a value fits the size the store gave for it");
    if (shortToo && size > 0) {
        std::vector<BYTE> shortBuffer(size - 1);
        DWORD shortSize = size - 1;
        FuzzRequire(RegQueryValueExA(key, name, nullptr, &type, shortBuffer.data(), &shortSize) ==
                            static_cast<LONG>(ERROR_MORE_DATA) &&
                        shortSize == size,
                    "a buffer one byte short is refused with the size needed");
    }
    return std::to_string(type) + ":" + std::string(exact.begin(), exact.end());
}

// Every key under `key` (path and default value), depth first in the store's order.
void WalkKeys(HKEY key, const std::string& path, int depth, std::vector<std::string>& out) {
    out.push_back(path + " = " + QueryValue(key, nullptr, false));
    if (depth >= kMaxWalkDepth) return;
    for (DWORD index = 0; out.size() < kMaxWalkedKeys; ++index) {
        char name[260];
        DWORD nameSize = sizeof name;
        const LONG r = RegEnumKeyExA(key, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
        if (r == static_cast<LONG>(ERROR_NO_MORE_ITEMS)) break;
        if (r == static_cast<LONG>(ERROR_MORE_DATA)) continue;  // a name longer than any the program uses
        FuzzRequire(r == ERROR_SUCCESS, "a subkey is enumerated");
        FuzzRequire(std::strlen(name) == nameSize && nameSize > 0, "an enumerated name has the length given");
        HKEY child = 0;
        FuzzRequire(RegOpenKeyExA(key, name, 0, KEY_READ, &child) == ERROR_SUCCESS, "an enumerated subkey opens");
        WalkKeys(child, path + "\\" + name, depth + 1, out);
        RegCloseKey(child);
    }
}

std::vector<std::string> WalkStore() {
    std::vector<std::string> keys;
    for (size_t r = 0; r < std::size(kRoots); ++r) WalkKeys(kRoots[r], kRootNames[r], 0, keys);
    return keys;
}

// Sets a text value on `key` and reads it back; then deletes it and finds it gone, or, when the key
// had a value of that name (an input may hold the harness's own key and its default value), sets
// that one back and finds it as it was.
void SetReadDelete(HKEY key, const char* name) {
    static const char kText[] = "fuzz \"value\"\n";
    DWORD oldType = REG_NONE, oldSize = 0;
    const bool had = RegQueryValueExA(key, name, nullptr, &oldType, nullptr, &oldSize) == ERROR_SUCCESS;
    std::vector<BYTE> old(oldSize);
    if (had) {
        DWORD got = oldSize;
        FuzzRequire(RegQueryValueExA(key, name, nullptr, &oldType, old.data(), &got) == ERROR_SUCCESS && got == oldSize,
                    "a value fits the size the store gave for it");
    }
    const std::string before = had ? QueryValue(key, name, false) : "-";
    const LONG set = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(kText), sizeof kText);
    if (set != ERROR_SUCCESS) return;  // a store the program cannot rewrite keeps what it has
    FuzzRequire(QueryValue(key, name) == "1:" + std::string(kText, sizeof kText), "a value set reads back");
    if (had) {
        FuzzRequire(RegSetValueExA(key, name, 0, oldType, old.data(), oldSize) == ERROR_SUCCESS, "a value is set back");
        FuzzRequire(QueryValue(key, name, false) == before, "a value set back reads as it was");
        return;
    }
    FuzzRequire(RegDeleteValueA(key, name) == ERROR_SUCCESS, "a value set can be deleted");
    FuzzRequire(QueryValue(key, name) == "-", "a deleted value is gone");
}

}  // namespace

int RunSettingsStoreInput(const std::string& settings, const uint8_t* data, size_t size) {
    WriteStoreFile(settings, data, size);
    const std::vector<std::string> before = WalkStore();

    // On the first key of the current user's tree, on a key of its own, and on a root.
    char name[260];
    DWORD nameSize = sizeof name;
    if (RegEnumKeyExA(HKEY_CURRENT_USER, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
        HKEY key = 0;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, name, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
            SetReadDelete(key, "Fuzz Value");
            RegCloseKey(key);
        }
    }
    HKEY own = 0;
    DWORD disposition = 0;
    HKEY parent = 0;
    const bool hadParent = RegOpenKeyExA(HKEY_CURRENT_USER, "Fuzz Harness", 0, KEY_READ, &parent) == ERROR_SUCCESS;
    if (hadParent) RegCloseKey(parent);
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Fuzz Harness\\Own Key", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &own, &disposition) == ERROR_SUCCESS) {
        SetReadDelete(own, "Fuzz Value");
        SetReadDelete(own, nullptr);
        RegCloseKey(own);
        // Made here: removed again, with its parent when that was made here too.
        if (disposition == 1)
            FuzzRequire(RegDeleteKeyA(HKEY_CURRENT_USER, "Fuzz Harness\\Own Key") == ERROR_SUCCESS, "a new key is deleted");
        if (!hadParent)
            FuzzRequire(RegDeleteKeyA(HKEY_CURRENT_USER, "Fuzz Harness") == ERROR_SUCCESS, "a new key's parent is deleted");
    }
    SetReadDelete(HKEY_CURRENT_USER, "Fuzz Root Value");

    FuzzRequire(WalkStore() == before, "a change leaves every other key and default value of the store as it was");
    std::error_code ignored;
    std::filesystem::remove(settings + "registry.ini", ignored);
    return 0;
}

int RunSettingsStoreFuzzInput(const uint8_t* data, size_t size) {
    FuzzRequire(FuzzSetUpBase(), "the fuzz environment is set up");
    return RunSettingsStoreInput(FuzzSettingsFolder(), data, size);
}

std::vector<std::pair<std::string, std::string>> SettingsStoreSeeds(const std::string& settings) {
    std::vector<std::pair<std::string, std::string>> seeds;
    auto stored = [&]() {
        std::ifstream in(settings + "registry.ini", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    WriteStoreFile(settings, nullptr, 0);
    HKEY key = 0;
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Maker\\Program\\Settings", 0, nullptr, REG_OPTION_NON_VOLATILE,
                    KEY_ALL_ACCESS, nullptr, &key, nullptr);
    const char text[] = "Process \"Cases\" \\ Report\twith\x01 control";
    RegSetValueExA(key, "Title", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("default"), 8);
    const DWORD count = 42;
    RegSetValueExA(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4);
    const BYTE blob[] = {0x00, 0xFF, 0x0A, 0x5D};
    RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, sizeof blob);
    RegSetValueExA(key, "Multi", 0, 7, reinterpret_cast<const BYTE*>("a\0b\0"), 5);
    RegCloseKey(key);
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Classes\\Procyra.Org\\Shell\\Open", 0, nullptr, REG_OPTION_NON_VOLATILE,
                    KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("open"), 5);
    RegCloseKey(key);
    seeds.emplace_back("program-keys", stored());
    // The same store with lines the store keeps without understanding them, and a section of no root.
    seeds.emplace_back("hand-edited", "; written by hand\n[Elsewhere\\Key]\n\"x\"=dword:1\n" + stored() +
                                          "[HKEY_CURRENT_USER\\Software\\Maker]\nnot a value line\n\"Bad\"=hex:0\n");
    std::error_code ignored;
    std::filesystem::remove(settings + "registry.ini", ignored);
    return seeds;
}
