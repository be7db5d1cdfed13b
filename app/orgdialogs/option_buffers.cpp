// The settings buffers of the format options: the Gantt bar options (a 672-byte block and a font
// table of 60 entries of 68 bytes) and the drawing options (a 1858-byte block and a font table of
// 26 entries), allocated at start-up and freed at exit.
#include "app/orgdialogs/org_services.h"

#include "platform/win32/memory.h"
#include "platform/win32/test_reset.h"

#include <cstring>

namespace {

struct OptionBuffers {
    HGLOBAL bar[2] = {0, 0};
    HGLOBAL draw[2] = {0, 0};
};

OptionBuffers& Buffers() {
    static OptionBuffers buffers;
    return buffers;
}

const win32::ResetRegistration kResetOptionBuffers([] { Buffers() = OptionBuffers{}; });

void FreePair(HGLOBAL (&pair)[2]) {
    for (HGLOBAL& h : pair) {
        if (!h) continue;
        while (GlobalFlags(h) & GMEM_LOCKCOUNT) GlobalUnlock(h);
        GlobalFree(h);
        h = 0;
    }
}

bool AllocPair(HGLOBAL (&pair)[2], SIZE_T first, SIZE_T second) {
    FreePair(pair);
    pair[0] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, first);
    pair[1] = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, second);
    if (pair[0] && pair[1]) return true;
    FreePair(pair);
    return false;
}

}  // namespace

int32_t AllocBarOptionBuffers() {
    AllocPair(Buffers().bar, kBarOptionBytes, kBarOptionBytes2);
    return 0;
}

int32_t AllocDrawOptionBuffers() { return AllocPair(Buffers().draw, kDrawOptionBytes, kDrawOptionBytes2) ? 0 : 1; }

void FreeBarOptionBuffers() { FreePair(Buffers().bar); }

void FreeDrawOptionBuffers() { FreePair(Buffers().draw); }

HGLOBAL BarOptionBuffer(int32_t index) { return index == 0 || index == 1 ? Buffers().bar[index] : 0; }

HGLOBAL DrawOptionBuffer(int32_t index) { return index == 0 || index == 1 ? Buffers().draw[index] : 0; }
