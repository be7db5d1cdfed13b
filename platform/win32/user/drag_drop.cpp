// Drop targets by window, and the data a drag carries. The presentation turns the toolkit's drag
// events into the four steps; the target answers with the effects it allows.
#include "platform/win32/dragdrop.h"

#include "platform/win32/memory.h"
#include "platform/win32/test_reset.h"
#include "platform/win32/window.h"

#include <algorithm>
#include <cstring>

namespace {

std::vector<std::pair<HWND, DropTarget*>>& targets() {
    static std::vector<std::pair<HWND, DropTarget*>> list;
    return list;
}

void resetTargets() { targets().clear(); }
const win32::ResetRegistration kResetTargets(resetTargets, win32::ResetOrder::Resources);

// A target of a window that is gone is forgotten.
DropTarget* liveTarget(HWND window) {
    auto& list = targets();
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& entry) { return !IsWindow(entry.first); }), list.end());
    for (const auto& [hwnd, target] : list)
        if (hwnd == window) return target;
    return nullptr;
}

}  // namespace

void DropData::SetData(UINT format, const void* bytes, size_t size) {
    std::string block(static_cast<const char*>(bytes), size);
    for (auto& [known, data] : items_)
        if (known == format) {
            data = std::move(block);
            return;
        }
    items_.emplace_back(format, std::move(block));
}

BOOL DropData::IsDataAvailable(UINT format) const {
    return std::any_of(items_.begin(), items_.end(), [format](const auto& item) { return item.first == format; });
}

std::string DropData::GetBytes(UINT format) const {
    for (const auto& [known, data] : items_)
        if (known == format) return data;
    return {};
}

HGLOBAL DropData::GetGlobalData(UINT format) const {
    if (!IsDataAvailable(format)) return 0;
    const std::string bytes = GetBytes(format);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block) return 0;
    if (void* p = GlobalLock(block)) {
        if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
        GlobalUnlock(block);
    }
    return block;
}

std::vector<UINT> DropData::Formats() const {
    std::vector<UINT> formats;
    for (const auto& item : items_) formats.push_back(item.first);
    return formats;
}

BOOL RegisterDragDrop(HWND window, DropTarget* target) {
    if (!IsWindow(window) || !target || liveTarget(window)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    targets().emplace_back(window, target);
    return TRUE;
}

BOOL RevokeDragDrop(HWND window) {
    auto& list = targets();
    auto it = std::find_if(list.begin(), list.end(), [window](const auto& entry) { return entry.first == window; });
    if (it == list.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    list.erase(it);
    return TRUE;
}

DropTarget* DropTargetOf(HWND window) { return liveTarget(window); }

DWORD DragEnterWindow(HWND window, DropData* data, DWORD keyState, POINT client) {
    DropTarget* target = liveTarget(window);
    return target ? target->OnDragEnter(window, data, keyState, client) : DROPEFFECT_NONE;
}

DWORD DragOverWindow(HWND window, DropData* data, DWORD keyState, POINT client) {
    DropTarget* target = liveTarget(window);
    return target ? target->OnDragOver(window, data, keyState, client) : DROPEFFECT_NONE;
}

void DragLeaveWindow(HWND window) {
    if (DropTarget* target = liveTarget(window)) target->OnDragLeave(window);
}

DWORD DropOnWindow(HWND window, DropData* data, DWORD keyState, POINT client) {
    DropTarget* target = liveTarget(window);
    if (!target) return DROPEFFECT_NONE;
    // The effect the target allows at the drop point is the one the drop has.
    const DWORD effect = target->OnDragOver(window, data, keyState, client);
    if (effect == DROPEFFECT_NONE) {
        target->OnDragLeave(window);
        return DROPEFFECT_NONE;
    }
    return target->OnDrop(window, data, effect, client) ? effect : DROPEFFECT_NONE;
}

namespace {
DragSourceRunner g_dragSourceRunner = nullptr;
}  // namespace

void SetDragSourceRunner(DragSourceRunner runner) { g_dragSourceRunner = runner; }

DWORD DoDragDrop(HWND source, const DropData* data, DWORD allowedEffects) {
    if (!data || allowedEffects == DROPEFFECT_NONE || !g_dragSourceRunner) return DROPEFFECT_NONE;
    return g_dragSourceRunner(source, data, allowedEffects);
}
