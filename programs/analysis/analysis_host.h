// The messages of the analysis program to the dialog of the main program that ordered the report
// (the window of the parameter file's line 2). They go through the post between programs to the
// program that started this one; tests put a recorder in its place.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

namespace host_msg {
constexpr UINT Finished = 1194;   // wParam: the main frame window
constexpr UINT StepDone = 1203;   // wParam: the step number, from 1
constexpr UINT StepCount = 1204;  // wParam: the number of steps
constexpr UINT Failed = 1205;     // wParam: the main frame window
}  // namespace host_msg

// Delivers one message to the host window; `waits` for the messages the host must have taken
// before the report goes on (1203 of the redesign report). `title`, when not null, is the step's
// title carried with the message (the host's clipboard may not be this program's).
using HostPoster = void (*)(HWND host, UINT message, WPARAM wParam, const char* title, bool waits);
// Null puts the post between programs back.
void SetHostPoster(HostPoster poster);

// Nothing when the host window is 0 (no parameter file was read).
void PostToHost(HWND host, UINT message, WPARAM wParam);
void SendToHost(HWND host, UINT message, WPARAM wParam);

// Puts a step's title on the clipboard as text (cut to 39 bytes) for the host to show: false when the
// clipboard could not be opened.
bool PutStepTitle(HWND owner, const std::string& title);
// 1203 for a step done: its title on the clipboard and, cut the same way, with the message.
void PostStepToHost(HWND owner, HWND host, int32_t step, const std::string& title);
