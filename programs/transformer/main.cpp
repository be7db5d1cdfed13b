// transformer: kind direction "input" "output" for one transformation, or no arguments for the
// dialog. The exit code tells the caller what happened (transformer.h).
#include "programs/transformer/transformer.h"

#include "platform/win32/app.h"
#include "platform/xmldom/xmldom.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (!PlatformStartup(argc, argv)) {
        std::fprintf(stderr, "transformer: no display to show the transformer on\n");
        return transformer_exit::Failed;
    }
    RegisterTransformerResources();
    RegisterXmlDomParser();
    int exitCode = transformer_exit::Failed;
    {
        CTransformerApp app;
        app.TakeCommandLine(argc, argv);
        exitCode = AfxWinMain(&app);
    }
    PlatformShutdown();
    return exitCode;
}
