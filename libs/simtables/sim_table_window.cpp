// The least simulation tables window: its blocks are taken and freed, nothing is drawn.
#include "libs/simtables/simtables.h"

#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

extern "C" HWND _CreateSIMTable(HWND, const int32_t*, HGLOBAL data, int32_t) {
    if (!data) return 0;
    if (const auto* d = static_cast<const uint8_t*>(GlobalLock(data))) {
        if (GlobalSize(data) >= 16) {
            for (uint32_t at : {4u, 12u})
                if (const auto rows = static_cast<HGLOBAL>(bytes::load_u32(d, at))) GlobalFree(rows);
        }
        GlobalUnlock(data);
    }
    GlobalFree(data);
    return 0;
}
