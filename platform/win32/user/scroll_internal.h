// Internal to the platform layer: the state of one scroll bar with the clamping rules that
// SetScrollInfo applies, shared by the scroll bars of windows and the scroll-bar control, and the
// per-window bars as the presentation reads and drives them.
#pragma once

#include "platform/win32/scroll.h"

namespace win32 {

struct ScrollBarState {
    int min = 0;
    int max = 100;  // a window's bars start at 0..100
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    bool tracking = false;     // the thumb is being dragged: trackPos follows it
    UINT disabledArrows = ESB_ENABLE_BOTH;
};

// Applies the fields that info.fMask names: the page is kept within the range, the position within
// min .. max - page + 1. Returns the position.
int ApplyScrollInfo(ScrollBarState& bar, const SCROLLINFO& info);
// Fills the fields that info->fMask names (the track position is the position unless tracking).
void ReadScrollInfo(const ScrollBarState& bar, SCROLLINFO* info);
// Whether the range leaves something to scroll (else the bar is hidden or, on request, disabled).
bool ScrollRangeUseful(const ScrollBarState& bar);
// The largest position the thumb can take.
int MaxScrollPos(const ScrollBarState& bar);

// A window's bar (SB_HORZ or SB_VERT); a copy of its state, or false when the window is gone.
bool GetWindowScrollBar(HWND hwnd, int bar, ScrollBarState* out);
// The presentation follows a thumb drag (tracking with the position under the mouse) and its end.
void SetScrollTracking(HWND hwnd, int bar, bool tracking, int trackPos);
void ForgetWindowScrollBars(HWND hwnd);

}  // namespace win32
