// The frame's autosave clock: every tick of its one-minute timer counts a minute in window long 0
// while an organisation is open, and when the organisation's autosave interval is reached the
// count starts again and the open processes are autosaved, unless a menu or modal dialog of the
// frame is idle or the autosave is held (messages 1154/1155). The autosave itself is reached
// through a runner: the autosave of the open processes unless another one is installed (tests).
#pragma once

#include "platform/win32/types.h"

// The frame's window long that counts the minutes.
constexpr int kAutosaveMinutesLong = 0;

using AutosaveRunner = void (*)();

// Installs the routine that autosaves the open processes (null: none); returns the previous one.
// The platform's reset puts the program's own routine back.
AutosaveRunner SetAutosaveRunner(AutosaveRunner runner);
// Runs the installed routine, if any.
void RunAutosave();

// One timer tick of the frame.
void AutosaveTick(HWND frame);
