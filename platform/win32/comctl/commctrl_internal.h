// Internal to the item controls (tree view, list view, header): class names and procedures, WM_NOTIFY
// to the parent, the in-place label editor shared by the tree and list views, and the text width the
// layouts use. The image lists they show are GDI's (gdi/image_lists.h).
#pragma once

#include "gdi/image_lists.h"
#include "platform/win32/commctrl.h"
#include "user/control_internal.h"

#include <functional>
#include <string>

namespace win32 {

inline constexpr const char* kTreeViewClass = "SysTreeView32";
inline constexpr const char* kListViewClass = "SysListView32";
inline constexpr const char* kHeaderClass = "SysHeader32";

// Registers the item controls' classes when missing (at load, after each test reset, and from
// InitCommonControls).
void RegisterItemControlClasses();
WNDPROC TreeViewProcedure();
WNDPROC ListViewProcedure();
WNDPROC HeaderProcedure();

// Fills the header (sender, id, code) and sends WM_NOTIFY to the control's parent; 0 when the
// control has no parent.
LRESULT SendNotify(HWND control, UINT code, NMHDR* header);
// The width of a text in the control's font (headless: an estimate of the same font).
int ControlTextWidth(HWND hwnd, const std::string& text);
// The current modifier keys as LVKF_* flags.
UINT KeyFlagsNow();

// The in-place editor of a label: an "Edit" child of `owner` over `rect`, holding `text` all
// selected and focused. Enter or losing the focus ends it with the text, Escape cancels; `done`
// runs once (with `cancelled` and the text), then the editor is destroyed.
using LabelEditDone = std::function<void(bool cancelled, const std::string& text)>;
HWND BeginLabelEditor(HWND owner, const RECT& rect, const std::string& text, LabelEditDone done);
// Ends the editor as Enter (cancel false) or Escape would; destroys it. False when it was not one.
bool EndLabelEditor(HWND editor, bool cancel);
// How long a click on the selected item waits before it starts the editor: the double-click time,
// so that a second click cancels the edit.
inline constexpr UINT kLabelEditDelayMs = 500;

}  // namespace win32
