// The Find window ("FindClass", template "FIND"): the user picks an object type and an object of the
// current process by name, then steps through the diagram elements that show that object, one
// "Find &Next" at a time. One window at most; a second Find command acts as Find Next.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <vector>

constexpr const char* kFindClassName = "FindClass";
constexpr const char* kFindTemplate = "FIND";
namespace find_control {
constexpr int FindNext = 1;
constexpr int Cancel = 2;
constexpr int TypeCombo = 221;
constexpr int ObjectList = 401;
}  // namespace find_control
// Sent to the diagram view of the current process: wParam an element identifier; the view selects
// that element and brings it into sight.
constexpr UINT kShowFoundElementMessage = 1224;

// The frame's Find command: opens the window, or acts as Find Next when it is open.
void OpenFindWindow();
// The open Find window, 0 when none.
HWND FindWindowHandle();
// Reselects the current type and refills the object list (a process window was created or activated).
void ResetFindFieldSelection();
LRESULT FindDlgProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT FindKeyboardHook(int code, WPARAM wParam, LPARAM lParam);

// The element identifiers found for the selected object, in their order, and the current index
// (-1 before the first Find Next).
std::vector<int32_t> FoundElements();
int32_t FoundElementIndex();
