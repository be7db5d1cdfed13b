// The state the window objects share: which object belongs to which window, the object whose window
// is being created, the temporary objects of FromHandle, the application and the resource instance.
#pragma once

#include "platform/mfc/ui/wnd.h"

#include <memory>
#include <unordered_map>
#include <vector>

class CWinApp;

struct MfcUiState {
    std::unordered_map<HWND, CWnd*> permanent;
    std::unordered_map<HWND, std::unique_ptr<CWnd>> temporary;
    CWnd* creating = nullptr;  // attached by the first message its window receives
    HINSTANCE resources = 0;   // 0: the program's own instance
    CWinApp* app = nullptr;    // the program's application object
    std::vector<CWinApp*> apps;  // every live application object, first constructed first
};

MfcUiState& UiState();
// Registers the framework's own window class (again after a reset).
void EnsureAfxWindowClass();
