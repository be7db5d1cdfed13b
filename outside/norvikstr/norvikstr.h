// The outside library Norvikstr: its window setter, which the main program calls once at start-up
// with its host-services window, and the checks of texts that a user types before they are stored,
// against the rules of the workflow engines and platforms to which the suite exports.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// The kinds of text _Validate_Platform_Attributes knows.
namespace norvikstr_kind {
constexpr int32_t kDatabaseName = 0;
constexpr int32_t kObjectName = 1;
constexpr int32_t kUserId = 2;
constexpr int32_t kEnvironment = 3;
constexpr int32_t kPath = 4;
constexpr int32_t kWorkingDirectory = 5;
}  // namespace norvikstr_kind

// The answer for an empty path: the caller decides by its program type.
constexpr int32_t kNorvikstrEmptyPath = -99;

extern "C" {
// Stores the host-services window for the library's later calls.
void SetCommWndNorvikstr(HWND window);
// The window SetCommWndNorvikstr stored (0 before).
HWND NorvikstrHostWindow();

// Checks the text of control `control` of `dialog` as a text of `kind` for `platform` (0: any; the
// platform numbers of programs otherwise). 0 when acceptable; -99 for an empty path; otherwise a
// positive reason, after a box that tells the user why when `report` is not 0.
int32_t _Validate_Platform_Attributes(HWND dialog, int32_t control, int32_t platform, int32_t kind, int32_t report);
// Checks a text that must be plain English:
// non-zero, after a box that tells the user why, when it is not. `mode` 26 asks for the letters of
// the English alphabet, digits, blanks and the printable ASCII signs. `work` receives a copy of the
// text as checked (at most 255 bytes and the terminator) and may be null.
int32_t CheckEng(const char* text, int32_t mode, char* work);
// Checks a short object name (a domain name, blank-padded to 8 characters): 1 to 8 letters, digits
// or underscores starting with a letter. Non-zero, after a box, when it is not acceptable.
int32_t CheckShortObjectName(const char* text);
// Checks a name that a workflow engine keeps in a field of `room` bytes with its terminator: 1 to
// room - 1 letters, digits or underscores starting with a letter. Non-zero when it is not, with the
// reason in `error` (100 bytes, may be null); no box is shown.
int32_t Check_Norvik_String(const char* text, int32_t room, char* error);
}  // extern "C"
