// Start and end of the main program: the program's entry (platform, strings and resources), the
// application's initialisation with its single-instance rule, and the start-up routine that runs
// the whole program: repository start, window classes, frame, message loop with the accelerators,
// release of the views, repository stop.
#pragma once

#include "platform/win32/types.h"

#include <string>

// The program's entry, called by main(). Returns the process exit code: 0 in ordinary use and
// whenever the start-up ends early; 1 only when no display can be opened.
int ProcyraMain(int argc, char** argv);

// The command line as the program was given it (arguments joined by blanks, an argument holding
// a blank in double quotes), which InitInstance stores for the start-up choice.
void SetStartupCommandLine(const std::string& commandLine);

// Stores the command line and ends at once (0) when a frame of the program exists already;
// otherwise the result of RunApplication.
int InitInstance();
// The program's message loop: every message, keys to any window of the frame included, meets the
// frame's accelerators before it is translated and dispatched. Returns the quit message's code.
int RunFrameMessageLoop(HACCEL accelerators);
// The start-up routine; the quit message's code, or 0 when the start-up fails.
int RunApplication(HINSTANCE instance, HINSTANCE previousInstance, const char* commandLine, int showCommand);
