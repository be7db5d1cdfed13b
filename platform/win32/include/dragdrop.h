// OLE-style drag and drop onto windows, over the toolkit's drag and drop. A window registers a drop
// target; while something is dragged over it the target hears of the drag's entry, its moves, its
// leaving and its drop, each with the data (its formats by clipboard format number: CF_TEXT and the
// registered formats by name) and the point in the window's client coordinates, and answers the
// effect it allows. A target that answers DROPEFFECT_NONE makes the pointer show that nothing may be
// dropped, and gets no drop.
#pragma once

#include "platform/win32/types.h"

#include <string>
#include <utility>
#include <vector>

constexpr DWORD DROPEFFECT_NONE = 0;
constexpr DWORD DROPEFFECT_COPY = 1;
constexpr DWORD DROPEFFECT_MOVE = 2;
constexpr DWORD DROPEFFECT_LINK = 4;

// What a drag carries: blocks of bytes by format.
class DropData {
public:
    void SetData(UINT format, const void* bytes, size_t size);
    BOOL IsDataAvailable(UINT format) const;
    // A new movable block with the format's bytes, which the caller frees; 0 when it is not there.
    HGLOBAL GetGlobalData(UINT format) const;
    // The bytes of a format, empty when it is not there.
    std::string GetBytes(UINT format) const;
    std::vector<UINT> Formats() const;

private:
    std::vector<std::pair<UINT, std::string>> items_;
};

class DropTarget {
public:
    virtual ~DropTarget() = default;
    virtual DWORD OnDragEnter(HWND window, DropData* data, DWORD keyState, POINT client) = 0;
    virtual DWORD OnDragOver(HWND window, DropData* data, DWORD keyState, POINT client) = 0;
    virtual void OnDragLeave(HWND window) = 0;
    // TRUE when the drop was taken.
    virtual BOOL OnDrop(HWND window, DropData* data, DWORD effect, POINT client) = 0;
};

// The target stays the caller's; it is forgotten when the window is destroyed or revoked. FALSE for
// a window that is none, a null target, a window that has one already (register) or has none
// (revoke).
BOOL RegisterDragDrop(HWND window, DropTarget* target);
BOOL RevokeDragDrop(HWND window);
// The registered target of a window, null when none.
DropTarget* DropTargetOf(HWND window);

// The steps of a drag over a window as the presentation delivers them (tests call them too). Each
// reaches the window's target; without one the answer is DROPEFFECT_NONE. DropOnWindow answers the
// effect of a drop the target took, DROPEFFECT_NONE when it refused it.
DWORD DragEnterWindow(HWND window, DropData* data, DWORD keyState, POINT client);
DWORD DragOverWindow(HWND window, DropData* data, DWORD keyState, POINT client);
void DragLeaveWindow(HWND window);
DWORD DropOnWindow(HWND window, DropData* data, DWORD keyState, POINT client);

// A drag of the data that starts at the source window, with the effects the source allows (an OLE
// drag source's modal loop): the effect of the drop, DROPEFFECT_NONE when nothing took it. The
// presentation runs the drag; without one (no display) nothing is dragged.
DWORD DoDragDrop(HWND source, const DropData* data, DWORD allowedEffects);
using DragSourceRunner = DWORD (*)(HWND source, const DropData* data, DWORD allowedEffects);
// The presentation's drag loop; null removes it.
void SetDragSourceRunner(DragSourceRunner runner);
