// classora [file]: the UML modeller, started with one model file (".kmd") or model XML file
// (".xml") as its whole command line, or with none for a new model.
#include "programs/umlmodeller/kor_app.h"

#include "platform/win32/app.h"
#include "platform/win32/command_line.h"
#include "platform/win32/profile.h"
#include "platform/win32/strings.h"
#include "platform/xmldom/xmldom.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (!PlatformStartup(argc, argv)) {
        std::fprintf(stderr, "classora: no display to show the modeller on\n");
        return 1;
    }
    // The system's ANSI code page is a setting of the user's ([Classora] CodePage in WIN.INI).
    SetActiveCodePage(GetProfileIntA("Classora", "CodePage", 1252));
    RegisterXmlDomParser();
    int exitCode = 0;
    {
        CKorApp app;
        // Read once the code page is set: the names in it are the code page's.
        app.m_commandLine = JoinCommandLine(argc, argv).c_str();
        exitCode = AfxWinMain(&app);
    }
    PlatformShutdown();
    return exitCode;
}
