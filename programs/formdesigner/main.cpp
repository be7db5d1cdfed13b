// panelcraft [form.pnq]: the form designer, started with the path of one user form (as the main
// program starts it, quoted) or with none for a new, untitled form.
#include "programs/formdesigner/panelcraft_app.h"

#include "platform/win32/app.h"
#include "platform/win32/command_line.h"
#include "platform/win32/profile.h"
#include "platform/win32/strings.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (!PlatformStartup(argc, argv)) {
        std::fprintf(stderr, "panelcraft: no display to show the designer on\n");
        return 1;
    }
    // The system's ANSI code page is a setting of the user's ([Panelcraft] CodePage in WIN.INI).
    SetActiveCodePage(GetProfileIntA("Panelcraft", "CodePage", 1252));
    int exitCode = 0;
    {
        CPanelcraftApp app;
        // Read once the code page is set: the names in it are the code page's.
        app.m_commandLine = JoinCommandLine(argc, argv).c_str();
        exitCode = AfxWinMain(&app);
    }
    PlatformShutdown();
    return exitCode;
}
