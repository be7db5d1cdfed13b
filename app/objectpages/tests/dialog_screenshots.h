// With PROCYRA_SCREENSHOTS naming a folder, a dialog is saved there as the toolkit draws it (the
// whole screen under an X server, else the window rendered); without the variable nothing is saved.
#pragma once

#include "platform/testing/render_window.h"
#include "platform/win32/messages.h"
#include "platform/win32/window.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

inline void SaveDialogScreenshot(HWND window, const std::string& name) {
    const char* folder = std::getenv("PROCYRA_SCREENSHOTS");
    if (!folder || !*folder) return;
    // Let the toolkit map and paint the windows, then take the whole screen.
    for (int round = 0; round < 30; ++round) {
        MSG message;
        while (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        usleep(10000);
    }
    const std::string command = "import -window root " + std::string(folder) + "/" + name + ".png";
    if (std::system(command.c_str()) != 0) RenderWindowToImage(window).savePng(std::string(folder) + "/" + name + ".png");
}
