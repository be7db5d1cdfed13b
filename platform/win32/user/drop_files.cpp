// Files dropped on windows that accept them: the drop handle's block and the WM_DROPFILES post.
#include "platform/win32/bytes.h"
#include "platform/win32/dragdrop.h"
#include "platform/win32/memory.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kDropHeader = 20;  // names offset, x, y, outside the client area, wide names

// The names of a drop handle, in order; empty when the block is none or not one.
std::vector<std::string> droppedNames(HDROP drop) {
    std::vector<std::string> names;
    const size_t size = GlobalSize(drop);
    const auto* block = size >= kDropHeader + 1 ? static_cast<const char*>(GlobalLock(drop)) : nullptr;
    if (!block) return names;
    size_t at = bytes::load_u32(block, 0);
    while (at < size && block[at] != '\0') {
        const size_t length = strnlen(block + at, size - at);
        names.emplace_back(block + at, length);
        at += length + 1;
    }
    GlobalUnlock(drop);
    return names;
}

}  // namespace

void DragAcceptFiles(HWND window, BOOL accept) {
    if (!IsWindow(window)) return;
    const DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE));
    const DWORD wanted = accept ? style | WS_EX_ACCEPTFILES : style & ~WS_EX_ACCEPTFILES;
    if (wanted != style) SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG>(wanted));
}

UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size) {
    const std::vector<std::string> names = droppedNames(drop);
    if (index == 0xFFFFFFFFu) return static_cast<UINT>(names.size());
    if (index >= names.size()) return 0;
    const std::string& name = names[index];
    if (!buffer || size == 0) return static_cast<UINT>(name.size());
    const size_t copied = std::min<size_t>(name.size(), size - 1);
    std::memcpy(buffer, name.data(), copied);
    buffer[copied] = '\0';
    return static_cast<UINT>(copied);
}

BOOL DragQueryPoint(HDROP drop, POINT* point) {
    const auto* block = GlobalSize(drop) >= kDropHeader ? static_cast<const uint8_t*>(GlobalLock(drop)) : nullptr;
    if (!block) return FALSE;
    if (point) *point = POINT{bytes::load_i32(block, 4), bytes::load_i32(block, 8)};
    const BOOL inClient = bytes::load_i32(block, 12) == 0;
    GlobalUnlock(drop);
    return inClient;
}

void DragFinish(HDROP drop) {
    if (drop) GlobalFree(drop);
}

HWND FileDropReceiver(HWND window) {
    if (!IsWindow(window) || DropTargetOf(window)) return 0;
    for (HWND at = window; IsWindow(at);) {
        if (static_cast<DWORD>(GetWindowLongA(at, GWL_EXSTYLE)) & WS_EX_ACCEPTFILES) return at;
        if (!(static_cast<DWORD>(GetWindowLongA(at, GWL_STYLE)) & WS_CHILD)) break;
        at = GetParent(at);
    }
    return 0;
}

HWND DropFilesOnWindow(HWND window, const std::vector<std::string>& paths, POINT client) {
    const HWND receiver = FileDropReceiver(window);
    if (!receiver || paths.empty()) return 0;
    MapWindowPoints(window, receiver, &client, 1);
    size_t size = kDropHeader + 1;
    for (const std::string& path : paths) size += path.size() + 1;
    const HDROP drop = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* block = drop ? static_cast<uint8_t*>(GlobalLock(drop)) : nullptr;
    if (!block) {
        if (drop) GlobalFree(drop);
        return 0;
    }
    bytes::store_u32(block, 0, static_cast<uint32_t>(kDropHeader));
    bytes::store_i32(block, 4, client.x);
    bytes::store_i32(block, 8, client.y);
    RECT area{};
    GetClientRect(receiver, &area);
    const bool inClient = client.x >= area.left && client.x < area.right && client.y >= area.top && client.y < area.bottom;
    bytes::store_i32(block, 12, inClient ? 0 : 1);
    size_t at = kDropHeader;
    for (const std::string& path : paths) {
        std::memcpy(block + at, path.c_str(), path.size() + 1);
        at += path.size() + 1;
    }
    GlobalUnlock(drop);
    if (!PostMessageA(receiver, WM_DROPFILES, static_cast<WPARAM>(drop), 0)) {
        GlobalFree(drop);
        return 0;
    }
    return receiver;
}
