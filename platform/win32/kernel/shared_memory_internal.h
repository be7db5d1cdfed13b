// Internal: CloseHandle's way to the shared-memory blocks' handle table.
#pragma once

#include "platform/win32/types.h"

namespace win32 {
// True when the handle was a shared-memory block (now closed).
bool CloseMappingHandle(HANDLE handle);
}  // namespace win32
