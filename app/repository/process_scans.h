// Which processes use a repository object, and the per-process change list of objects a process
// came to refer to since it was last saved. Objects are named by kind and key (RepoObjectKind).
#pragma once

#include "app/documents/process_slots.h"  // AppendProcessChange
#include "platform/win32/types.h"

#include <cstdint>

// The object kind of a process, as the object other processes refer to (as their subprocess).
constexpr int32_t kProcessObjectKind = 11;

// 2 when the current process's change list holds {kind, key}, else 0.
int32_t IsInProcessChangeList(int32_t kind, int32_t key);
// 1 when an open process's record holds the key at offset 652, else 0.
int32_t IsKeyUsedByOpenProcess(int32_t key);
// 1 when a record with the key on the index field exists, else 0; 1 (after the catalogue error
// box of message 1) when the table cannot be read.
int32_t RepoKeyExists(int32_t table, int32_t key, int32_t field);
// Non-zero when the current process refers to the object (2 through the change list).
int32_t RefersToRepoObject(int32_t kind, int32_t key);

// Process walks over every process of the organisation (saved ones opened for the walk and closed
// again, then the new unsaved ones) under the progress window WAITdlg; the owner is disabled
// meanwhile and the caller's current process is current again afterwards. A command that reaches
// the progress window stops the walk at the next process (9999).
// The id of the first process that refers to the object; 0 none; 9999 cancelled.
int32_t ScanProcessesForObject(HWND owner, int32_t kind, int32_t key);
// A block of room for (processes + 255) ids with the ids of every process that refers to the
// object first; `count` receives their number. 0 when the process list cannot be read; the number
// 9999 in place of a block (count 0) when the walk was cancelled.
HGLOBAL ListProcessesUsingObject(HWND owner, int32_t kind, int32_t key, int32_t* count);
// Carries a changed object into every process that takes changes (not locked): a process the
// walk opened is saved and closed again, one already open is left for the user to save, its view
// repainted and marked changed. A cancelled walk stops between two processes, so each is either
// fully changed or untouched. 0; the id of the first process where the change failed; 9999
// cancelled.
int32_t PropagateObjectChangeToAllProcesses(HWND owner, int32_t kind, int32_t key);
// Rewrites the old data name as the new one in the stored conditions of every process that takes
// changes, saved, open and new ones alike, with the same saving rules and cancel as the walk
// above. 0; 9999 cancelled.
int32_t RenameDataNameInAllProcesses(HWND owner, const char* oldName, const char* newName);
