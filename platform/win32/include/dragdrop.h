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

// Files dropped from the desktop's file manager. A window that accepts files (DragAcceptFiles, its
// WS_EX_ACCEPTFILES style) and has no drop target of its own gets a posted WM_DROPFILES whose wParam
// is a drop handle: a movable block {offset of the names, x, y, point outside the client area,
// wide names} of five 32-bit fields, then the paths in the code page, each zero-ended, and one more
// zero. A drop on a child window that does not accept files goes to the nearest parent that does.
// The receiver reads the handle with DragQueryFileA and DragQueryPoint and frees it with DragFinish.
using HDROP = HGLOBAL;
void DragAcceptFiles(HWND window, BOOL accept);
// index 0xFFFFFFFF: the number of files. Otherwise the index-th path: without a buffer its length,
// else as much of it as fits with its zero, answering the characters copied; 0 for no such file.
UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size);
// The drop point in the receiving window's client coordinates; TRUE when it lies in the client area.
BOOL DragQueryPoint(HDROP drop, POINT* point);
void DragFinish(HDROP drop);
// The window (the given one or a parent) that a drop of files on `window` reaches, 0 when none
// accepts files or a drop target of its own takes the window's drags.
HWND FileDropReceiver(HWND window);
// A drop of files (paths in the code page) at a client point of `window`, as the presentation
// delivers it (tests call it too): posts WM_DROPFILES to the receiver. The receiver, 0 when none
// takes files or no path is given.
HWND DropFilesOnWindow(HWND window, const std::vector<std::string>& paths, POINT client);
