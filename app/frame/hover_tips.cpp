// The hover-tip table in the frame state.
#include "app/frame/hover_tips.h"

#include "app/base/frame_state.h"
#include "platform/win32/bytes.h"
#include "platform/win32/memory.h"

#include <cstring>

namespace {

constexpr size_t kIdOffset = 0;
constexpr size_t kWindowOffset = 4;

size_t At(int32_t index) { return static_cast<size_t>(index) * kHoverTipEntryBytes; }

}  // namespace

bool AllocHoverTipTable() {
    FrameState& f = Frame();
    FreeHoverTipTable();
    f.hoverTable = GlobalAlloc(GHND, At(kHoverTipInitialCapacity));
    if (!f.hoverTable) return false;
    f.hoverCapacity = kHoverTipInitialCapacity;
    return true;
}

void FreeHoverTipTable() {
    FrameState& f = Frame();
    if (f.hoverTable) GlobalFree(f.hoverTable);
    f.hoverTable = 0;
    f.hoverCount = 0;
    f.hoverCapacity = 0;
}

bool AddHoverTip(HWND window, int32_t textId) {
    FrameState& f = Frame();
    if (!f.hoverTable) return false;
    if (f.hoverCount >= f.hoverCapacity) {
        HGLOBAL grown = GlobalReAlloc(f.hoverTable, At(f.hoverCapacity + kHoverTipGrowth), GMEM_MOVEABLE | GMEM_ZEROINIT);
        if (!grown) return false;
        f.hoverTable = grown;
        f.hoverCapacity += kHoverTipGrowth;
    }
    auto* p = static_cast<uint8_t*>(GlobalLock(f.hoverTable));
    if (!p) return false;
    bytes::store_i32(p, At(f.hoverCount) + kIdOffset, textId);
    bytes::store_u32(p, At(f.hoverCount) + kWindowOffset, window);
    GlobalUnlock(f.hoverTable);
    ++f.hoverCount;
    return true;
}

bool RemoveHoverTip(HWND window) {
    FrameState& f = Frame();
    auto* p = f.hoverTable ? static_cast<uint8_t*>(GlobalLock(f.hoverTable)) : nullptr;
    if (!p) return false;
    bool removed = false;
    for (int32_t i = 0; i < f.hoverCount; ++i) {
        if (bytes::load_u32(p, At(i) + kWindowOffset) != window) continue;
        std::memmove(p + At(i), p + At(i + 1), At(f.hoverCount - i - 1));
        std::memset(p + At(f.hoverCount - 1), 0, kHoverTipEntryBytes);
        --f.hoverCount;
        removed = true;
        break;
    }
    GlobalUnlock(f.hoverTable);
    return removed;
}

int32_t FindHoverTip(HWND window) {
    FrameState& f = Frame();
    auto* p = f.hoverTable ? static_cast<const uint8_t*>(GlobalLock(f.hoverTable)) : nullptr;
    if (!p) return 0;
    int32_t id = 0;
    for (int32_t i = 0; i < f.hoverCount; ++i)
        if (bytes::load_u32(p, At(i) + kWindowOffset) == window) {
            id = bytes::load_i32(p, At(i) + kIdOffset);
            break;
        }
    GlobalUnlock(f.hoverTable);
    return id;
}

int32_t HoverTipCount() { return Frame().hoverCount; }
int32_t HoverTipCapacity() { return Frame().hoverCapacity; }
