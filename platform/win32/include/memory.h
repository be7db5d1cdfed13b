// Movable global memory and address tokens.
// Blocks cross module boundaries as 32-bit HGLOBAL handles; GlobalLock pins a block and counts locks.
// Address tokens let a 32-bit field of a fixed-layout block stand for a native address.
#pragma once

#include "platform/win32/types.h"

#include <string>

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_NOCOMPACT = 0x0010;
constexpr UINT GMEM_NODISCARD = 0x0020;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_MODIFY = 0x0080;
constexpr UINT GMEM_DISCARDABLE = 0x0100;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GMEM_DDESHARE = GMEM_SHARE;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
constexpr UINT GMEM_DISCARDED = 0x4000;
constexpr UINT GMEM_LOCKCOUNT = 0x00FF;
constexpr UINT GMEM_INVALID_HANDLE = 0x8000;

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// Grows or shrinks a block (GMEM_ZEROINIT zeroes the new tail). A locked block is moved only when
// GMEM_MOVEABLE is given; GMEM_MODIFY changes only the flags. Returns the handle or 0.
HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);
// Returns 0 on success, the handle itself when it is not a live block.
HGLOBAL GlobalFree(HGLOBAL mem);
LPVOID GlobalLock(HGLOBAL mem);
// Returns TRUE while the block stays locked, FALSE when the count reaches 0 (last error 0) or on error.
BOOL GlobalUnlock(HGLOBAL mem);
SIZE_T GlobalSize(HGLOBAL mem);
// Lock count in the low byte, GMEM_DISCARDABLE / GMEM_DISCARDED; GMEM_INVALID_HANDLE for a bad handle.
UINT GlobalFlags(HGLOBAL mem);
// The handle of a block from an address returned by GlobalLock; 0 when none.
HGLOBAL GlobalHandle(LPCVOID address);

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
HLOCAL LocalFree(HLOCAL mem);
LPVOID LocalLock(HLOCAL mem);
BOOL LocalUnlock(HLOCAL mem);
SIZE_T LocalSize(HLOCAL mem);
constexpr UINT LMEM_FIXED = GMEM_FIXED;
constexpr UINT LMEM_MOVEABLE = GMEM_MOVEABLE;
constexpr UINT LMEM_ZEROINIT = GMEM_ZEROINIT;
constexpr UINT LHND = GHND;
constexpr UINT LPTR = GPTR;

// Tests: the next `count` calls of GlobalAlloc or GlobalReAlloc that would allocate or resize fail as
// when memory runs out (ERROR_NOT_ENOUGH_MEMORY, the block left as it was). A platform reset ends it.
void FailNextGlobalAllocationsForTests(int count);
// A block whose owner writes its content only when someone looks at it: `fill` runs inside every
// GlobalLock of the block, before the address is returned, with the block's address and size, so an
// owner that changes a large block often and has it read rarely can bring it up to date on demand.
// `fill` must not lock the block itself. One per block; a null `fill` removes it; the block keeps
// it across GlobalReAlloc and drops it when freed. FALSE for a handle that is not a live block.
using GlobalFillFn = void (*)(void* owner, void* data, SIZE_T bytes);
BOOL GlobalSetFillOnLock(HGLOBAL mem, GlobalFillFn fill, void* owner);

// Debug aid: one line per block still allocated (handle, size, lock count, allocation number).
std::string GlobalLeakReport();
size_t GlobalLiveCount();

// A 32-bit stand-in for a native address, for fixed-layout blocks with 32-bit address fields.
// The same address always gives the same token while it is registered; every MakeAddressToken
// counts one use and every ReleaseAddressToken ends one. 0 stands for null.
DWORD MakeAddressToken(const void* address);
void* ResolveAddressToken(DWORD token);
void ReleaseAddressToken(DWORD token);
