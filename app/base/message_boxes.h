// Message boxes of the main program: numbered messages of the catalogue (table 52) completed by one
// 32-bit argument, shown as error, warning and question boxes or in the MESS1/MESS2 dialogs, and the
// plain error and information boxes with the program's captions. Message 1000 means "no message":
// every routine shows nothing for it and returns 0.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <string>

// The message number that stands for no message.
constexpr int32_t kNoMessage = 1000;

// String ids of the box captions.
namespace caption_string {
constexpr UINT Error = 11893;
constexpr UINT Warning = 11894;  // warnings, questions and the MESS1/MESS2 dialogs
constexpr UINT Info = 11895;
}  // namespace caption_string
// The longest caption the boxes and dialogs load from those strings.
constexpr int kCaptionChars = 49;

// Button ids that end the MESS1 and MESS2 dialogs (besides IDCANCEL, 2).
namespace mess_button {
constexpr int Update = 6;        // MESS1
constexpr int Add = 7;           // MESS1
constexpr int Overwrite = 6;     // MESS2
constexpr int OverwriteAll = 407;
constexpr int Skip = 7;
}  // namespace mess_button

// The message that ShowCatalogMessageDialog shows in MESS2 (with a process name); every other
// message goes to MESS1.
constexpr int32_t kOverwriteMessage = 172;

// The text of message n completed with the argument a. A number the catalogue does not hold gives
// "Message # " and the number. No length limit.
std::string FormatCatalogMessage(int32_t n, int32_t a);

// Error box (caption 11893, MB_ICONSTOP) with the text of n and a; returns the MessageBox result.
int ShowCatalogError(HWND owner, int32_t n, int32_t a);
// Error box whose text is the string resource `stringId` (at most 100 characters); 1000 does nothing.
int ShowResourceError(HWND owner, UINT stringId);
// Warning box (caption 11894, MB_ICONWARNING).
int ShowCatalogWarning(HWND owner, int32_t n, int32_t a);
// Question with OK and Cancel (caption 11894); returns IDOK or IDCANCEL.
int AskCatalogOkCancel(HWND owner, int32_t n, int32_t a);
// Question with Yes, No and Cancel (caption 11894); returns IDYES, IDNO or IDCANCEL.
int AskCatalogYesNoCancel(HWND owner, int32_t n, int32_t a);
// n = 172 runs MESS2 (Overwrite, Overwrite All, Skip, Cancel) with the process name of the low 16 bits
// of a; any other n runs MESS1 (Update, Add, Cancel) with the text of n alone. Returns the button id.
int ShowCatalogMessageDialog(HWND owner, int32_t n, int32_t a);
// The rename question of an object dialog in MESS1, naming the object chosen before (of the kind,
// "task" for example) and the name typed over it. Returns the button id.
int ShowRenameQuestion(HWND owner, const char* kind, const std::string& chosen, const std::string& typed);

// MessageBox with the text and style under caption 11893. The third value is not read.
int ShowErrorBox(HWND owner, const char* text, int32_t notRead, UINT style);
// The same, owned by the window that has the keyboard focus.
int ShowErrorBoxAtFocus(const char* text, int32_t notRead, UINT style);
// MessageBox with the text and style under caption 11895. The third value is not read.
int ShowInfoBox(HWND owner, const char* text, int32_t notRead, UINT style);
// The box of a process name longer than 235 bytes: "Name should not exceed 235 bytes." under
// "Velmora Kestrelle Error", error icon.
int ShowProcessNameTooLongBox(HWND owner);

// The one report of an unexpected repository status in the frame's commands: the warning beep, then
// "Data Server Error No: " and the status in the error box at the focus window, warning icon.
void ShowDataServerError(int32_t status);

// The information box of a service that this version does not offer yet: "<what> is not available
// in this version." over the owner (the frame when 0).
void ShowNotAvailable(HWND owner, const char* what);
