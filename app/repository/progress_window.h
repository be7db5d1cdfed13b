// The small modeless progress window of the long walks over the organisation's processes (template
// WAITdlg) and of the autosave (Autosavedlg), the cancel flag that any command reaching it sets, and
// the message pump those walks run after every process so that the window can receive commands.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

constexpr const char* kWaitTemplate = "WAITdlg";
constexpr const char* kAutosaveTemplate = "Autosavedlg";

// lParam: a text that replaces the process name shown in text 103.
constexpr UINT kProgressShowText = 1124;

namespace progress_control {
constexpr int Heading = 286;
constexpr int Hint = 101;        // WAITdlg only, hidden
constexpr int ProcessName = 103;
constexpr int Cancel = 106;      // WAITdlg only, hidden
}  // namespace progress_control

// The cancel flag: 0 when a progress window opens, 1 as soon as any command reaches one. The walks
// and the autosave share it; one progress window is up at a time.
uint8_t& CancelFlag();

// The dialog procedure of both templates.
INT_PTR CALLBACK ProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Creates the progress window over the template, owned by `owner`, shows and paints it and shows
// the wait cursor; 0 when it cannot be made (the work then runs without it).
HWND OpenProgressWindow(HWND owner, const char* templateName);
// Sends the window message 1124 with the text; nothing for a null window.
void ShowProgressText(HWND progress, const char* text);
// Destroys the window (nothing for a null or destroyed one).
void CloseProgressWindow(HWND progress);

// Removes and dispatches every message waiting in the thread's queue, then returns; no accelerator
// or dialog-message translation.
void PumpPendingMessages();
