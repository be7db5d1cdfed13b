// The single-instance rule: a second start of the program ends silently while a frame of the
// program exists. Within one process the frame is found by its window class; across processes of
// the same user a lock file in the per-user settings folder stands for it: the frame holds an
// exclusive lock (flock) on "procyra.lock" from its creation to its destruction, and the system
// drops the lock when the process ends, however it ends, so no stale lock survives a crash.
#pragma once

#include <string>

constexpr const char* kFrameLockFileName = "procyra.lock";

// The lock file's path.
std::string FrameLockPath();
// True when a top-level window of the frame's class exists in this process or another process of
// this user holds the frame lock.
bool AnotherFrameExists();
// Takes the frame lock for this process; false when another process holds it or it cannot be made.
bool AcquireFrameLock();
void ReleaseFrameLock();
