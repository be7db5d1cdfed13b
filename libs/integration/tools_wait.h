// The wait for the tools program: the program runs while messages are pumped and a small window
// offers Cancel; at the wait limit ("objara.ini" [Tools] WaitSeconds, 120 by default) or on Cancel
// the program is ended and the wait fails.
#pragma once

#include <string>
#include <vector>

// True when the program (argv[0], then its arguments) was started and ended by itself.
bool RunAndWaitForTools(const std::vector<std::string>& argv);
