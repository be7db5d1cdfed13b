// Text routines: the system's string order (lstrcmp / lstrcmpi), wsprintf formatting, string tables
// looked up by id, character classes of the ANSI code page, and code-page conversion.
// Texts are single-byte in the active ANSI code page (1252 unless set otherwise).
#pragma once

#include "platform/win32/types.h"

#include <cstdarg>
#include <string>
#include <string_view>

// Word-order comparison of the system locale: <0, 0 or >0. See kernel/strings.cpp for the rules.
int lstrcmpA(LPCSTR a, LPCSTR b);
int lstrcmpiA(LPCSTR a, LPCSTR b);
inline int lstrcmp(LPCSTR a, LPCSTR b) { return lstrcmpA(a, b); }
inline int lstrcmpi(LPCSTR a, LPCSTR b) { return lstrcmpiA(a, b); }
int lstrlenA(LPCSTR s);
inline int lstrlen(LPCSTR s) { return lstrlenA(s); }
LPSTR lstrcpyA(LPSTR dst, LPCSTR src);
inline LPSTR lstrcpy(LPSTR dst, LPCSTR src) { return lstrcpyA(dst, src); }
// Copies at most max - 1 characters and always terminates (max >= 1).
LPSTR lstrcpynA(LPSTR dst, LPCSTR src, int max);
inline LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int max) { return lstrcpynA(dst, src, max); }
LPSTR lstrcatA(LPSTR dst, LPCSTR src);
inline LPSTR lstrcat(LPSTR dst, LPCSTR src) { return lstrcatA(dst, src); }

// CompareString flags and results.
constexpr DWORD NORM_IGNORECASE = 0x00000001;
constexpr DWORD NORM_IGNORENONSPACE = 0x00000002;
constexpr DWORD NORM_IGNORESYMBOLS = 0x00000004;
constexpr DWORD SORT_STRINGSORT = 0x00001000;
constexpr int CSTR_LESS_THAN = 1;
constexpr int CSTR_EQUAL = 2;
constexpr int CSTR_GREATER_THAN = 3;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
// Lengths of -1 mean NUL-terminated. Returns CSTR_* or 0 on bad arguments.
int CompareStringA(LCID locale, DWORD flags, LPCSTR a, int lenA, LPCSTR b, int lenB);

// wsprintf: %[-][0][#][width][.precision][h|l]{d,i,u,x,X,c,s,%} as Windows formats them; no floats.
// Writes at most 1023 characters plus the terminator (a 1024-byte buffer); returns the characters written.
int wvsprintfA(LPSTR out, LPCSTR format, va_list args);
int wsprintfA(LPSTR out, LPCSTR format, ...) __attribute__((format(printf, 2, 3)));
#define wsprintf wsprintfA
#define wvsprintf wvsprintfA

// Character classes and case of the active code page.
BOOL IsCharAlphaA(char c);
BOOL IsCharAlphaNumericA(char c);
BOOL IsCharUpperA(char c);
BOOL IsCharLowerA(char c);
LPSTR CharUpperA(LPSTR s);  // in place
LPSTR CharLowerA(LPSTR s);
DWORD CharUpperBuffA(LPSTR s, DWORD length);
DWORD CharLowerBuffA(LPSTR s, DWORD length);
LPSTR CharNextA(LPCSTR s);
LPSTR CharPrevA(LPCSTR start, LPCSTR s);
inline BOOL IsCharAlpha(char c) { return IsCharAlphaA(c); }
inline BOOL IsCharAlphaNumeric(char c) { return IsCharAlphaNumericA(c); }
inline LPSTR CharUpper(LPSTR s) { return CharUpperA(s); }
inline LPSTR CharLower(LPSTR s) { return CharLowerA(s); }
inline LPSTR CharNext(LPCSTR s) { return CharNextA(s); }
inline LPSTR CharPrev(LPCSTR start, LPCSTR s) { return CharPrevA(start, s); }

// String tables: a module registers its strings by id; LoadString finds them by instance and id
// (an instance of 0 searches every table). Returns the characters copied, 0 when the id is unknown.
struct StringTableEntry {
    UINT id;
    const char* text;
};
void RegisterStringTable(HINSTANCE instance, const StringTableEntry* entries, size_t count);
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);
inline int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax) {
    return LoadStringA(instance, id, buffer, bufferMax);
}
// The registered text, or an empty view when the id is unknown.
std::string_view FindStringResource(HINSTANCE instance, UINT id);

// Code pages. GetACP is 1252 unless SetActiveCodePage changed it (tests, or a code-page setting).
constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_UTF8 = 65001;
UINT GetACP();
UINT GetOEMCP();
void SetActiveCodePage(UINT codePage);
BOOL IsValidCodePage(UINT codePage);
// Conversions through iconv; CP_ACP means the active code page. Unconvertible characters become '?'.
std::string CodePageToUtf8(std::string_view text, UINT codePage = CP_ACP);
std::string Utf8ToCodePage(std::string_view text, UINT codePage = CP_ACP);
// Windows-style calls over UTF-16. Return the count of units written (or needed when the out size is 0).
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR in, int inLength, char16_t* out, int outUnits);
int WideCharToMultiByte(UINT codePage, DWORD flags, const char16_t* in, int inUnits, LPSTR out, int outBytes,
                        LPCSTR defaultChar, BOOL* usedDefault);
