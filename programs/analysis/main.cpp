// gaugeon <parameter file>: the analysis report program. The main program's analysis dialogs start
// it with the path of the parameter file that orders the report; the program reports back to the
// dialog named in the file. The redesign report runs without showing the program.
#include "programs/analysis/gaugeon_app.h"

#include "platform/win32/app.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    // Taken before the toolkit sees the arguments, so that nothing of the path is read as its option.
    const std::string paramFile = argc > 1 ? argv[1] : "";
    if (!PlatformStartup(argc, argv)) {
        std::fprintf(stderr, "gaugeon: no display to show the report on\n");
        return 1;
    }
    SetParamFilePath(paramFile);
    int exitCode = 0;
    {
        CGaugeonApp app;
        AnalysisParams params;
        if (ParseAnalysisParams(paramFile, &params) && params.kind == '4') app.m_nCmdShow = SW_HIDE;
        exitCode = AfxWinMain(&app);
    }
    PlatformShutdown();
    return exitCode;
}
