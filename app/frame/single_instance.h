// The single-instance rule: one frame of the program per user. Within one process the frame is
// found by its window class; across processes of the same user a lock file in the per-user settings
// folder stands for it: the frame holds an exclusive lock (flock) on "procyra.lock" from its creation
// to its destruction, and the system drops the lock when the process ends, however it ends, so no
// stale lock survives a crash. A second start in another process hands the organisation of its
// command line to the running program, which opens it and comes to the front; the lock file names
// the running program's process and frame for that, and the post crosses on the programs' bridge.
#pragma once

#include "platform/win32/types.h"

#include <string>

constexpr const char* kFrameLockFileName = "procyra.lock";
// The frame takes it from any program of the user: its text is the whole path of the organisation
// to open, empty to come to the front only. The text block in lParam is the handler's to free.
constexpr UINT kHandOverMessage = 0x8000 + 1;  // WM_APP + 1

// The lock file's path.
std::string FrameLockPath();
// True when a top-level window of the frame's class exists in this process or another process of
// this user holds the frame lock.
bool AnotherFrameExists();
// Takes the frame lock for this process; false when another process holds it or it cannot be made.
bool AcquireFrameLock();
void ReleaseFrameLock();

// The running program: from now on its frame takes hand-overs, and the lock file (held) names this
// process and the frame. False when the frame lock is not held or no post can reach this program.
bool AcceptHandOvers(HWND frame);
// A second start: hands the organisation named by its command line (quoted or not, relative to the
// current folder or whole) to the program that holds the frame lock. Empty when it was handed, else
// the text that tells the user why not.
std::string HandOverToRunningProgram(const std::string& commandLine);
// The frame's answer to kHandOverMessage (the block holds the path): the frame comes to the front and
// opens the organisation as File > Open Organization would; with a dialog of the program open it
// opens nothing and says so. Frees the block.
void TakeHandOver(HWND frame, HGLOBAL text);
