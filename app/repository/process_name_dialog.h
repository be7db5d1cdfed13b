// The process name question PATDESC that the first save of a process, Save Process As and the
// libraries' new-process service ask: one edit field for the name, checked for being given, for
// its length and for not being the name of another process.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

constexpr const char* kProcessNameTemplate = "PATDESC";
constexpr int kProcessNameLabel = 101;
constexpr int kProcessNameEdit = 450;
constexpr int kProcessNameTypedChars = 300;   // what the edit accepts
constexpr int kProcessNameMaxBytes = 235;     // what a name keeps

// Shows PATDESC starting from `name` (a buffer of at least 236 bytes). OK: `name` holds the new
// name blank-padded to 235 characters and `*result` is 0. Cancel: `name` is empty and `*result` 1.
// `processId` is the process being named, left out when the open processes are compared. When the
// organisation's process names cannot be indexed the error is shown and `name` stays as it came
// (`*result` 0). The name index of table 45 stays built after OK and is dropped on Cancel.
void EditProcessDescription(HWND owner, char* name, int32_t* result, int32_t processId);
// Registers the PATDESC template (label 101, edit 450, OK and Cancel) for its other users.
void RegisterProcessNameTemplate();
