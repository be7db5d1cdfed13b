// Showing that a call started no program, or that every program it started has done its work,
// without waiting a fixed time: the programs started during the call inherit this program's
// standard error, put on a pipe meanwhile; the pipe ends when its last writer has ended.
#pragma once

#include <functional>

// Calls `call` with standard error on the pipe, then waits (at most `milliseconds`) for the end
// of the pipe: at once when the call started nothing, else when every program it started (and
// theirs) has ended. False when the bound passed first.
bool ProgramsStartedByEnded(const std::function<void()>& call, int milliseconds);
