// Keyboard focus inside the pages of a tabbed dialog (an object dialog or a property sheet): each
// page's list of the controls Tab may reach, the step that moves the focus from the tab control into
// the current page (so Tab and Shift+Tab wrap inside the page), and the hidden mnemonic buttons of
// the dialog forwarded to the current page's buttons.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <vector>

struct PageFocusEntry {
    HWND control = 0;
    int32_t kind = 0;  // 0 other control, 1 form host (its first child takes the focus), 3 button, 5 list box
};
using PageFocusList = std::vector<PageFocusEntry>;

// At most this many controls of a page are listed (its block of 50 entries keeps the one after the
// last empty); the rest keep the page's own tab order.
constexpr size_t kPageFocusEntries = 49;

// The page's descendants in enumeration order, without statics, scroll bars and the form and notes
// controls that take no keyboard focus of their own. An empty list for a page that is no window.
PageFocusList BuildPageFocusList(HWND page);
// Empties every list (the dialog closes).
void FreePageFocusLists(std::vector<PageFocusList>& lists);

// The tab control got the focus from `lost`: the next control after `lost` in the list (the one
// before it with `backward`) takes it, with its text selected; without such a control, or when
// `byProgram` (the dialog set the focus itself), the first reachable control (the last one with
// `backward`). A control is reachable while it is visible and enabled; when none is, the focus goes
// nowhere, or to the first control with `backward`.
void FocusIntoPage(const PageFocusList& list, HWND lost, bool backward, bool byProgram);

// The page button a hidden mnemonic button stands for: 80 OK (407), 81 Close (2), 82 New (1),
// 84 Delete (404), 87 Broadcast (1111), 89 apply (402); 83 is apply only in Add mode and 86 only in
// Update mode, 0 (nothing) otherwise. Any other id stands for itself.
int32_t MapPageShortcut(int32_t id, int32_t addFlag);
// Sends the mapped command to the page when the page has that control visible and enabled; after
// 85 (the list label) the page's list 401 takes the focus.
void ForwardShortcutToPage(HWND page, int32_t id, int32_t addFlag);
