// Internal to the platform layer: the bookkeeping of MDI clients shared by the client's procedure,
// the default frame and child procedures, the window list and the arrangement of children.
#pragma once

#include "platform/win32/mdi.h"
#include "platform/win32/menu.h"
#include "platform/win32/window.h"

#include <string>
#include <vector>

namespace win32 {

// Every list entry beyond this many goes behind "More Windows...".
constexpr size_t kMdiListedChildren = 9;

struct MdiClientState {
    HWND client = 0;
    HMENU windowMenu = 0;
    UINT firstId = 0;
    std::vector<HWND> children;  // creation order: children[i] has id firstId + i
    HWND active = 0;
    bool creating = false;       // the client itself is creating a child
    HWND going = 0;              // the child being destroyed, while the next one takes over
    bool listSeparator = false;  // the window list added the separator that precedes it
    std::vector<UINT> listedIds;  // the ids of the entries the window list holds
    HMENU sysMenuIn = 0;         // the frame menu showing the maximized child's window menu
    HWND sysMenuOf = 0;          // that child
    HMENU sysMenu = 0;           // and its window menu
    std::string frameTitle;      // the frame's own title, before " - [child]"
    std::string frameShown;      // the frame text as last set from here
    bool frameTitleKnown = false;
};

// Null when hwnd is no MDI client.
MdiClientState* MdiStateOf(HWND client);
// The client state whose list holds child (null when child is no MDI child).
MdiClientState* MdiStateOfChild(HWND child);

// Makes child the active child (0: none), with WM_NCACTIVATE / WM_MDIACTIVATE to the child losing
// and the child gaining activation. A maximized active child hands its maximized state on.
void MdiActivate(MdiClientState& s, HWND child);
// The child that follows (or precedes) `from` in the z-order of the client's children.
HWND MdiNextChild(const MdiClientState& s, HWND from, bool previous);

// The window list in the Window menu, and the frame's menu and title while a child is maximized.
void MdiRefreshWindowMenu(MdiClientState& s);
void MdiRemoveWindowList(MdiClientState& s);
void MdiSyncMaximized(MdiClientState& s);
// Takes the maximized child's window menu out of the frame's menu bar.
void MdiDropChildSysMenu(MdiClientState& s);
// The frame's text as it must read: its own title, with " - [child title]" while one is maximized.
std::string MdiComposedFrameTitle(MdiClientState& s);
// The child of the frame whose window menu sits at the front of the frame's menu bar, else 0.
HWND MaximizedMdiChildOfFrame(HWND frame);

// Arrangements (WM_MDITILE, WM_MDICASCADE, WM_MDIICONARRANGE); true when some child moved.
bool MdiTile(MdiClientState& s, UINT how);
bool MdiCascade(MdiClientState& s, UINT how);
void MdiArrangeIcons(MdiClientState& s);
// The rectangle (client coordinates of the MDI client) that a maximized child takes: its frame
// and caption just outside the client's area.
RECT MdiMaximizedRect(HWND client, HWND child);
// The size of a minimized child.
SIZE MdiIconSize();

// The built-in class; registered at load and again after every test reset.
LRESULT CALLBACK MdiClientProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void ForgetMdiWindow(HWND hwnd);

}  // namespace win32
