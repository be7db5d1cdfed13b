// Internal to the standard controls and dialogs: the class names, the per-window state kept behind
// extra bytes 0 of each control, notifications to the parent, the bridge to native widgets (calls a
// widget makes when the user acts, and the call by which a control asks its widget to show its state
// again).
#pragma once

#include "platform/win32/controls.h"
#include "platform/win32/cursor.h"
#include "platform/win32/window.h"

#include <string>
#include <vector>

namespace win32 {

inline constexpr const char* kButtonClass = "Button";
inline constexpr const char* kEditClass = "Edit";
inline constexpr const char* kStaticClass = "Static";
inline constexpr const char* kListBoxClass = "ListBox";
inline constexpr const char* kComboBoxClass = "ComboBox";
inline constexpr const char* kScrollBarClass = "ScrollBar";
inline constexpr const char* kDialogClass = "#32770";

// Registers the built-in classes (controls and "#32770") when they are missing. Runs when the layer
// loads and again after every test reset.
void RegisterBuiltinControlClasses();
// Registers a layer-wide class once; an existing class of that name is kept and the last error is
// left as it was. The class cursor is a standard one (the arrow unless given): over a control or a
// dialog the pointer takes it as it moves, so a busy pointer an earlier command left goes.
void RegisterGlobalControlClass(const char* name, WNDPROC proc, int extra, UINT style, LPCSTR cursor = IDC_ARROW);
WNDPROC ButtonProcedure();
WNDPROC EditProcedure();
WNDPROC StaticProcedure();
WNDPROC ListBoxProcedure();
WNDPROC ComboBoxProcedure();
WNDPROC ScrollBarProcedure();

// Every control keeps one state object, created on WM_NCCREATE and deleted on WM_NCDESTROY.
struct ControlState {
    virtual ~ControlState() = default;
    HFONT font = 0;
};
constexpr int kControlExtraBytes = static_cast<int>(sizeof(void*));
ControlState* ControlStateOf(HWND hwnd);
void AttachControlState(HWND hwnd, ControlState* state);
void DeleteControlState(HWND hwnd);
template <class T>
T* StateAs(HWND hwnd) {
    return dynamic_cast<T*>(ControlStateOf(hwnd));
}

DWORD StyleOf(HWND hwnd);
// The control's id as the notifications to its parent carry it.
UINT ControlId(HWND control);
// BS_PUSHBUTTON, BS_CHECKBOX, ...: the kind of a "Button" control, from its style.
DWORD ButtonKind(HWND hwnd);
// The modifier keys as the keyboard state has them now.
bool ShiftKeyDown();
bool ControlKeyDown();
// WM_COMMAND with the control's id and the code to its parent.
void NotifyParent(HWND control, WORD code);
// Answers shared by every control: WM_SETFONT / WM_GETFONT. Returns true when handled.
bool HandleCommonControlMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Copies a text out as WM_GETTEXT does (truncated to size - 1, terminated); returns the length copied.
LRESULT CopyTextToBuffer(const std::string& text, WPARAM size, LPARAM buffer);
// Case-insensitive prefix test in the system's order of characters.
bool StartsWithNoCase(const std::string& text, const std::string& prefix);

// Asks the native widget of a control, when it has one, to show the control's state again.
void NativeControlChanged(HWND hwnd);

// What a native widget reports when the user acts on it; each updates the state and sends the
// notifications the control would send for the same action.
void ButtonUserClick(HWND hwnd);
void ButtonUserDoubleClick(HWND hwnd);
void EditUserChanged(HWND hwnd, const std::string& text, size_t caret);
void EditUserSelected(HWND hwnd, size_t anchor, size_t caret);
void ListBoxUserSelected(HWND hwnd, const std::vector<int>& selected, int caret);
void ListBoxUserDoubleClick(HWND hwnd, int index);
void ComboBoxUserDropDown(HWND hwnd, bool open);
void ComboBoxUserChose(HWND hwnd, int index);
void ComboBoxUserEdited(HWND hwnd, const std::string& text);
void ScrollBarUserScrolled(HWND hwnd, int code, int position);
void StaticUserClicked(HWND hwnd, bool doubleClick);
// Focus changes that start in a native widget.
void ControlUserFocused(HWND hwnd);

// Owner-draw notifications that the native widgets and the list controls send to the parent.
LRESULT SendDrawItem(HWND control, UINT ctlType, int itemId, UINT action, UINT state, HDC dc, const RECT& rect,
                     ULONG_PTR data);
// WM_DELETEITEM to the parent for an item that left an owner-drawn list (ODT_LISTBOX, ODT_COMBOBOX).
void SendDeleteItem(HWND control, UINT ctlType, int itemId, ULONG_PTR data);

}  // namespace win32
