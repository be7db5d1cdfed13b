// The outside library Monteve: the workflow monitor's data file (".wfd"), which records how long
// each activity of the monitored processes really took, and the window setter that the main program
// calls once at start-up with its host-services window.
//
// The monitor data file is text, one entry a line (lines end with LF or CR LF; blank lines and lines
// starting with '#' are ignored):
//   WFMONITOR 1                          the first line, always
//   PROCESS <name>                       starts the entries of one process (its name as saved)
//   ACTIVITY <name>\t<elapsed>\t<working>  an activity of that process, by its engine activity name,
//                                        with the measured durations in whole seconds (0 or more)
// Names are at most 255 bytes and hold no tab; a file with any other line, an ACTIVITY before the
// first PROCESS, a duration that is not a whole number from 0 to 2^31-1, or more than 100,000 lines
// is not a monitor data file.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

extern "C" {
// Stores the host-services window for the library's later calls.
void SetCommWndMonteve(HWND window);
// The window SetCommWndMonteve stored (0 before).
HWND MonteveHostWindow();

// Loads the monitor data file (a path of the file system or in Windows form): 0 loaded, 1 not
// found, 2 not a monitor data file (nothing stays loaded then).
int32_t Initialize(const char* path);
// Makes the process of that name (trailing blanks ignored) the current one: 0, or 2 when the loaded
// file does not hold it.
int32_t LoadProcess(const char* processName);
// The measured durations of the activity of the current process, in seconds; 0 when the activity
// (or a current process) is unknown.
int32_t GetTaskElapsedDuration(const char* activityName);
int32_t GetTaskWorkingDuration(const char* activityName);
// Ends the use of the file.
void Finalize();
}  // extern "C"
