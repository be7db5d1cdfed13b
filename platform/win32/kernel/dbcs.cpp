// Lead bytes of the double-byte code pages and character stepping over them. The ranges here are
// the only copy in the layer: the character tables of strings.cpp take theirs from this file.
#include "platform/win32/dbcs.h"

#include "kernel/code_pages_internal.h"
#include "platform/win32/strings.h"

namespace {

// 932: 0x81-0x9F and 0xE0-0xFC; 936, 949 and 950: 0x81-0xFE; no lead bytes in any other page.
bool isLeadOf(UINT codePage, BYTE b) {
    switch (codePage) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    default: return false;
    }
}

}  // namespace

BOOL IsDBCSLeadByte(BYTE testChar) { return isLeadOf(GetACP(), testChar) ? TRUE : FALSE; }

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar) {
    UINT cp = win32::ResolveCodePage(codePage);
    if (win32::IsDoubleByteCodePage(cp)) return isLeadOf(cp, testChar) ? TRUE : FALSE;
    if (!IsValidCodePage(cp)) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

LPSTR CharNextExA(WORD codePage, LPCSTR current, DWORD) {
    if (!current) return nullptr;
    LPSTR p = const_cast<LPSTR>(current);
    if (*p == 0) return p;
    if (isLeadOf(win32::ResolveCodePage(codePage), static_cast<BYTE>(*p)) && p[1] != 0) return p + 2;
    return p + 1;
}

size_t WholeCharacterBytes(const char* text, size_t length, size_t room) {
    const UINT codePage = GetACP();
    size_t i = 0;
    while (i < length && i < room) {
        const size_t step = (isLeadOf(codePage, static_cast<BYTE>(text[i])) && i + 1 < length) ? 2 : 1;
        if (i + step > room) break;
        i += step;
    }
    return i;
}

LPSTR CharPrevExA(WORD codePage, LPCSTR start, LPCSTR current, DWORD flags) {
    if (!start || !current) return const_cast<LPSTR>(start ? start : current);
    if (current <= start) return const_cast<LPSTR>(start);
    if (!win32::IsDoubleByteCodePage(win32::ResolveCodePage(codePage))) return const_cast<LPSTR>(current - 1);
    LPCSTR p = start;
    for (;;) {
        LPCSTR next = CharNextExA(codePage, p, flags);
        if (next >= current || next == p) return const_cast<LPSTR>(p);
        p = next;
    }
}
