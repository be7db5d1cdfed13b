// Internal to the text calls (code pages, double-byte characters, wsprintf): which code pages are
// double-byte, CP_ACP and CP_OEMCP resolved to the page they stand for, and UTF-8 encoding of one
// code point. Implemented in code_pages.cpp.
#pragma once

#include "platform/win32/types.h"

#include <string>

namespace win32 {

// 932, 936, 949 and 950; every other code page the layer knows has one byte per character.
bool IsDoubleByteCodePage(UINT codePage);
// The code page CP_ACP or CP_OEMCP stands for now; any other number unchanged.
UINT ResolveCodePage(UINT codePage);
// Appends the UTF-8 form of a code point. A surrogate or a value past U+10FFFF is no character
// and becomes U+FFFD, as Windows converts invalid UTF-16 to UTF-8, so the output is always valid.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace win32
