// The main program's window classes: the 26 classes registered at start-up in their fixed order
// (a failed registration of a class marked as required ends the start-up), the classes the frame
// unregisters when it is destroyed, and the plain container class "ComponentForm".
#pragma once

#include "platform/win32/types.h"

#include <cstddef>

// The old control-colour message, answered with 0 by the container and the about box.
constexpr UINT kOldCtlColorMessage = 25;

// The frame's class, and the class of the MDI clients inside the frame and the process windows.
constexpr const char* kMainFrameClass = "OruWClass";
constexpr const char* kMdiClientClass = "MDICLIENT";

// Whether the window exists and is of the class; class names compare without regard to case, as
// the system's class lookup does.
bool HasWindowClass(HWND window, const char* name);

enum class ClassBackground { None, Window, LightGrey, White };

// One row of the registration table.
struct MainWindowClass {
    const char* name;
    UINT style;
    int windowExtra;
    bool required;     // a failed registration ends the start-up
    WNDPROC procedure;
    ClassBackground background;
    bool arrowCursor;  // false: the window sets its cursor itself
};

// The table in registration order.
const MainWindowClass* MainWindowClassTable(size_t* count);

// Registers the table in order: 1 on success, 0 as soon as a required class fails (the classes
// registered so far stay registered); failures of the other classes are ignored.
int RegisterWindowClasses(HINSTANCE instance);
// Unregisters the frame's child classes in their order, then the export-validation report class
// when it is registered at that moment.
void UnregisterWindowClasses();

// Window procedure of "ComponentForm": 0 for message 25, the default procedure for the rest.
LRESULT ComponentFormWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
