// tidyform <layout file>: the auto-arrange program (tidyform_app.h). The whole rest of the command
// line is the file's path; the window named in the file, in the program that started this one, is
// told when the file is rewritten.
#include "programs/autoarrange/tidyform_app.h"

#include "platform/win32/app.h"

#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    // Taken before the toolkit sees the arguments, so that nothing of the path is read as its option.
    const std::string path = TidyformCommandLinePath(argc, argv);
    if (!PlatformStartup(argc, argv)) {
        std::fprintf(stderr, "tidyform: no display to show the progress on\n");
        return tidyform_exit::NotWrittenOrTold;
    }
    int exitCode = tidyform_exit::NotWrittenOrTold;
    {
        CTidyformApp app;
        app.m_path = path;
        app.m_callerProcess = static_cast<DWORD>(::getppid());
        exitCode = AfxWinMain(&app);
    }
    PlatformShutdown();
    return exitCode;
}
