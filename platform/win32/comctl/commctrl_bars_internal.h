// Internal to the bar-like common controls and the property sheets: class names and procedures, the
// registration that keeps them built in, what a native widget reports when the user acts on one
// (each call sends the notifications the control would send for the same action), the hook by
// which a control watches another window, and the toolkit's tooltip (qt/qt_tooltips.cpp).
#pragma once

#include "platform/win32/commctrl.h"
#include "user/control_internal.h"

#include <string>

namespace win32 {

inline constexpr const char* kTabControlClass = "SysTabControl32";
inline constexpr const char* kProgressClass = "msctls_progress32";
inline constexpr const char* kToolbarClass = "ToolbarWindow32";
inline constexpr const char* kStatusBarClass = "msctls_statusbar32";
inline constexpr const char* kUpDownClass = "msctls_updown32";
inline constexpr const char* kTrackBarClass = "msctls_trackbar32";
inline constexpr const char* kToolTipsClass = "tooltips_class32";

// Registers the classes when missing: at load, after each test reset, and from InitCommonControls.
void RegisterBarControlClasses();
WNDPROC TabControlProcedure();
WNDPROC ProgressProcedure();
WNDPROC ToolbarProcedure();
WNDPROC StatusBarProcedure();
WNDPROC UpDownProcedure();
WNDPROC TrackBarProcedure();
WNDPROC ToolTipsProcedure();

// User actions from the native widgets.
void TabUserClicked(HWND tab, int index);           // focus (unless TCS_FOCUSNEVER), then select with notifications
void TabUserKey(HWND tab, int virtualKey);          // VK_LEFT / VK_RIGHT
void ToolbarUserClicked(HWND toolbar, int index);   // the button at that index
void ToolbarUserHover(HWND toolbar, int index);     // the mouse rests on it: its tooltip shows
void ToolbarUserLeave(HWND toolbar);                // the mouse left a button: its tooltip goes
void UpDownUserStep(HWND updown, bool up);
void UpDownUserReleased(HWND updown);
void TrackBarUserAction(HWND trackbar, int code, int position);  // a TB_ code; position for the thumb codes

// What the native widgets read that no message tells: the track bar's tick spacing (0 without
// automatic ticks), and where image `index` of a tool bar lies (the bitmap and the image's
// rectangle in it; 0 when there is no such image).
int TrackBarTicFrequency(HWND trackbar);
HBITMAP ToolbarImage(HWND toolbar, int index, RECT* source);

// The text of the status bar part as shown (leading tabs taken off) and its alignment: 0 left,
// 1 centred, 2 right.
std::string StatusPartDisplayText(const std::string& text, int* alignment);

// Lets `listener` see the messages of `target` before its own procedure: the window procedure of
// `target` is replaced until the target goes (RemoveMessageTap ends the listener's part earlier).
// Taps run in the order added; one that answers true has handled the message (its result stands;
// it may have called `original`, the target's own procedure, itself). One tap per pair.
using MessageTap = bool (*)(HWND listener, WNDPROC original, HWND target, UINT message, WPARAM wParam,
                            LPARAM lParam, LRESULT* result);
bool AddMessageTap(HWND target, HWND listener, MessageTap tap);
void RemoveMessageTap(HWND target, HWND listener);

// The tooltip control's text as the toolkit's tooltip at a screen point, while the GUI runs (no-ops
// otherwise). `maxWidth` < 0 shows one line; else the text wraps to that width.
void ShowToolkitToolTip(HWND tooltip, const std::string& text, POINT screen, int maxWidth);
void HideToolkitToolTip(HWND tooltip);

}  // namespace win32
