// Double-byte character sets: the lead bytes of the code pages 932 (Japanese Shift-JIS), 936
// (Simplified Chinese GBK), 949 (Korean) and 950 (Traditional Chinese Big5) as Windows defines
// them, and stepping through text of a given code page character by character.
#pragma once

#include "platform/win32/types.h"

// Whether the byte starts a two-byte character in the active code page (FALSE in every
// single-byte code page).
BOOL IsDBCSLeadByte(BYTE testChar);
// The same for a code page (CP_ACP and CP_OEMCP allowed). FALSE with ERROR_INVALID_PARAMETER for
// a code page the layer does not know.
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar);

// The next character after `current` in text of the code page (CP_ACP for the active one): a lead
// byte followed by its trail byte is one character; a lead byte before the terminator stands
// alone. At the terminator, `current` itself. Null for a null pointer.
LPSTR CharNextExA(WORD codePage, LPCSTR current, DWORD flags);
// The character before `current`, reading from `start` (double-byte text cannot be read
// backwards); `start` when current is at or before it.
LPSTR CharPrevExA(WORD codePage, LPCSTR start, LPCSTR current, DWORD flags);

// How many bytes of the text (`length` bytes) fit into `room` bytes without cutting a character of
// the active code page in two: a lead byte whose trail byte would fall outside goes. A lead byte that
// is the text's last byte counts as a character of its own.
size_t WholeCharacterBytes(const char* text, size_t length, size_t room);
