// Named shared memory as the file-mapping calls give it, over POSIX shared memory. A name is made
// only once: creating a name that exists (made by this or another process) is refused with
// ERROR_ALREADY_EXISTS, so a block is never shared with a stranger; blocks are readable and
// writable by their owner only, and opening one of another user is refused. The creator's
// CloseHandle removes the name; views stay valid until UnmapViewOfFile.
#pragma once

#include "platform/win32/types.h"

constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

// Only blocks backed by the paging file (file INVALID_HANDLE_VALUE) with a name and a size above 0;
// the block is zero-filled. 0 on failure (ERROR_ALREADY_EXISTS, ERROR_INVALID_PARAMETER, ...).
HANDLE CreateFileMappingA(HANDLE file, void* attributes, DWORD protect, DWORD sizeHigh, DWORD sizeLow, LPCSTR name);
// 0 when no block has that name (ERROR_FILE_NOT_FOUND) or it belongs to another user.
HANDLE OpenFileMappingA(DWORD access, BOOL inheritHandle, LPCSTR name);
// bytes 0 maps the whole block; an offset or size beyond it is refused (null).
void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
BOOL UnmapViewOfFile(const void* view);
// The size in bytes of a block (0 for no block).
SIZE_T FileMappingSize(HANDLE mapping);

inline HANDLE CreateFileMapping(HANDLE f, void* a, DWORD p, DWORD h, DWORD l, LPCSTR n) {
    return CreateFileMappingA(f, a, p, h, l, n);
}
inline HANDLE OpenFileMapping(DWORD a, BOOL i, LPCSTR n) { return OpenFileMappingA(a, i, n); }
