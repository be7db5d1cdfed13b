// Profile (INI) files and a small registry store.
// WIN.INI lives in the per-user settings folder; a private profile named without a folder also lives
// there, as the Windows directory held it. The registry is a file "registry.ini" in that folder.
#pragma once

#include "platform/win32/types.h"

// A missing file, section or key gives the default (copied, cut to size - 1). With a null section
// the buffer gets every section name, with a null key every key of the section, each NUL-terminated
// and the list ending in a second NUL. Returns the characters copied, not counting the terminator.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer, DWORD size,
                               LPCSTR fileName);
// A null key removes the section, a null text removes the key. The file is rewritten atomically.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR text, LPCSTR fileName);
// The leading decimal digits (with an optional sign) of the value, or the default.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName);
DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer, DWORD size);
BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR text);
UINT GetProfileIntA(LPCSTR section, LPCSTR key, int defaultValue);
inline DWORD GetPrivateProfileString(LPCSTR s, LPCSTR k, LPCSTR d, LPSTR b, DWORD n, LPCSTR f) {
    return GetPrivateProfileStringA(s, k, d, b, n, f);
}
inline BOOL WritePrivateProfileString(LPCSTR s, LPCSTR k, LPCSTR t, LPCSTR f) {
    return WritePrivateProfileStringA(s, k, t, f);
}
inline UINT GetPrivateProfileInt(LPCSTR s, LPCSTR k, int d, LPCSTR f) { return GetPrivateProfileIntA(s, k, d, f); }
inline DWORD GetProfileString(LPCSTR s, LPCSTR k, LPCSTR d, LPSTR b, DWORD n) { return GetProfileStringA(s, k, d, b, n); }
inline BOOL WriteProfileString(LPCSTR s, LPCSTR k, LPCSTR t) { return WriteProfileStringA(s, k, t); }
inline UINT GetProfileInt(LPCSTR s, LPCSTR k, int d) { return GetProfileIntA(s, k, d); }

// The Windows directory of the settings: the per-user settings folder.
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
inline UINT GetWindowsDirectory(LPSTR b, UINT n) { return GetWindowsDirectoryA(b, n); }

// Registry.
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;
constexpr DWORD KEY_QUERY_VALUE = 0x0001;
constexpr DWORD KEY_SET_VALUE = 0x0002;
constexpr DWORD KEY_READ = 0x20019;
constexpr DWORD KEY_WRITE = 0x20006;
constexpr DWORD KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;

// Registry calls return ERROR_SUCCESS (0) or an error code (ERROR_FILE_NOT_FOUND, ERROR_MORE_DATA,
// ERROR_INVALID_HANDLE ...).
LONG RegOpenKeyExA(HKEY parent, LPCSTR subKey, DWORD options, DWORD access, HKEY* result);
LONG RegCreateKeyExA(HKEY parent, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, DWORD access,
                     void* security, HKEY* result, DWORD* disposition);
// size: in, the buffer's bytes; out, the value's bytes (REG_SZ counts its terminator). A null data
// pointer only asks for type and size.
LONG RegQueryValueExA(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValueA(HKEY key, LPCSTR name);
LONG RegDeleteKeyA(HKEY parent, LPCSTR subKey);
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, DWORD* nameSize, DWORD* reserved, LPSTR keyClass,
                   DWORD* classSize, FILETIME* lastWrite);
LONG RegCloseKey(HKEY key);
inline LONG RegOpenKeyEx(HKEY p, LPCSTR s, DWORD o, DWORD a, HKEY* r) { return RegOpenKeyExA(p, s, o, a, r); }
inline LONG RegQueryValueEx(HKEY k, LPCSTR n, DWORD* r, DWORD* t, BYTE* d, DWORD* s) {
    return RegQueryValueExA(k, n, r, t, d, s);
}
inline LONG RegSetValueEx(HKEY k, LPCSTR n, DWORD r, DWORD t, const BYTE* d, DWORD s) {
    return RegSetValueExA(k, n, r, t, d, s);
}
