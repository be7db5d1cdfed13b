// Saving an open process: its tables are written whole into its process file (through a temporary
// file in the same folder, so the old file stays whole until the new one is complete) and the
// process is registered or updated in table 45. Also saving under another file name, as the first
// save of a new process or as a copy with a new id.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// Lets the user name a process (the name dialog): `name` holds the 236-byte name in and out, an
// empty text when the user cancelled; `result` receives 0 on OK. The frame installs the name
// dialog (EditProcessDescription) at start-up; without one the name stays as it is.
using ProcessNameEditor = void (*)(HWND owner, char* name, int32_t* result, int32_t processId);
ProcessNameEditor SetProcessNameEditor(ProcessNameEditor editor);

// What a save asks of the subsystems above: the process's totals, computed before it is written (the
// frame installs the property pages' routine at start-up), and its windows, told after a save
// (`before` is the process that was current before it, `after` the one saved: another id when a copy
// was made; the process windows install this when they are linked in, since no process has a window
// without them). Without them a save writes the process as it stands and tells no window.
using ProcessTotalsHook = void (*)(int32_t processId);
using ProcessSavedHook = void (*)(int32_t before, int32_t after);
void SetProcessTotalsHook(ProcessTotalsHook hook);
bool IsProcessTotalsHookInstalled();
void SetProcessSavedHook(ProcessSavedHook hook);
bool IsProcessSavedHookInstalled();
// The drawing check that examines and repairs the current process's drawing before it is saved
// (owner window and save-mode flag as CheckDrawingConsistency takes them; the save passes the
// window that has the focus and 1). The diagram editor installs it when it is linked in; its answer
// does not stop the save.
using ProcessDrawingCheckHook = int32_t (*)(HWND owner, int32_t flag);
void SetProcessDrawingCheckHook(ProcessDrawingCheckHook hook);
bool IsProcessDrawingCheckHookInstalled();

// 0 saved; 100 the organisation is read-only ("Cannot save process"); 10 not open (message 490)
// or not enough disk space (string 325); 1 the process is read-only, a new process whose name
// stayed empty, or no file name could be made; 2 the file could not be written (message 491) or
// its name is not a plain file name in the organisation's folder (reported, nothing written).
// Saved with dialogs, the process's windows are told (its diagram view is then unchanged); saved
// without them (autosave, the walks over all processes), the view keeps its changed mark.
int32_t SaveProcess(int32_t id, bool withoutDialogs);
// SaveProcess for the adjustment of imported processes: an organisation open read-only does not
// stop the process file being written (the organisation-side writes still need it open for
// writing), and the process's totals are not recomputed first.
int32_t SaveOpenProcess(int32_t id, bool withoutDialogs);
// Saves the current process under `fileName` (and `processName`): a new process keeps its id, an
// opened one becomes a copy with a new id and its own copy of the notes, and its entry in the
// window list moves to the new id. The diagram view is marked unchanged. 0 (also when the
// organisation is read-only or no process is current: nothing happens), 10 or 2 (also for a name
// that is not a plain file name, reported before anything changes).
int32_t SaveProcessAsFile(const std::string& fileName, const std::string& processName);
// The same for callers that keep their window list themselves; its copy, too, gets its own notes.
int32_t SaveProcessAs(const std::string& fileName, const std::string& processName);
