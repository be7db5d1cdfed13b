// What every fuzz harness shares, whatever reader it feeds: a work folder that is removed when the
// harness ends (a finding ends it at once, with no exit handler run), the settings folder, a
// presenter that answers every box, and the check that reports a broken property. Needs only the
// platform layer, so a harness of a platform reader links nothing of the program above it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct LiveHandleCounts;

// Prepares the work folder, the settings folder and the quiet presenter, once. False (with the
// reason on stderr) when it cannot.
bool FuzzSetUpBase();

// The platform's state reset, with the settings folder and the quiet presenter set again.
void FuzzResetPlatform();

// The start of an input of a harness whose own fuzz program links its reader's libraries alone: the
// set-up made (once), the platform reset (which resets only the modules linked), and the folder of
// that name in the work folder, with a trailing separator.
std::string FuzzCleanPlatformFolder(const std::string& name);

// No kind of handle of the platform layer is in use more than in `kept`, which takes the counts of now
// (an input may free what the program kept); a kind that grew is a broken property.
void FuzzRequireNoMoreHandlesThan(LiveHandleCounts& kept);

// The whole content of a file; empty when it cannot be read.
std::string FuzzFileBytes(const std::string& path);
// The same into `bytes`, whose room is kept: a harness that reads back a file of more than 128 KB on
// every input keeps one block for it instead of having the sanitizer map one afresh each time.
void FuzzReadFileInto(const std::string& path, std::string& bytes);

// Writes `size` bytes to `path`, replacing it; a failure is a broken property.
void FuzzWriteFile(const std::string& path, const uint8_t* data, size_t size);

// A property of the program that an input broke aborts with `what`, so the fuzzer keeps the input.
void FuzzRequire(bool holds, const char* what);

// A folder of that name in the work folder (made when missing), with a trailing separator.
std::string FuzzWorkFolder(const std::string& name);
// The work folder itself, with a trailing separator (empty before the set-up).
std::string FuzzWorkRoot();
// The settings folder the program uses, with a trailing separator.
std::string FuzzSettingsFolder();

// Has `folder` removed once this process has ended, however it ends: a small watcher, in a session
// of its own, waits for the end of a pipe that only this process holds. False when none can start.
bool FuzzRemoveWhenEnded(const std::string& folder);
