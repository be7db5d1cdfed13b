// The progress dialog of long tasks on the GUI thread (the validation's groups, multiple print):
// a caption text, the current step, a bar from its lower to its upper bound and the percentage
// done. One exists at a time; the three functions open, advance and close it.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

// Template "Progress" (number 5000) and its controls.
namespace validation_progress {
constexpr int kTemplate = 5000;
constexpr int kBar = 5000;
constexpr int kCaptionText = 100;
constexpr int kStepText = 200;
constexpr int kLowerBound = 300;
constexpr int kPercentage = 400;
constexpr int kUpperBound = 500;
// Messages the dialog handles: 1074 caption text (lParam), 1124 range (wParam step, lParam low
// word lower and high word upper bound), 1224 one step with its text (lParam).
constexpr UINT kSetCaption = 1074;
constexpr UINT kSetRange = 1124;
constexpr UINT kStep = 1224;
}  // namespace validation_progress

// Opens the dialog over the frame with the text and a range of 0 to `steps`.
void OpenValidationProgressDialog(const char* text, int32_t steps);
// Steps the bar once and shows the text as the current step; nothing when no dialog is open.
void SetValidationProgressText(const char* text);
// Ends and forgets the open dialog; nothing when none is open.
void CloseValidationProgressDialog();
// The open dialog, 0 when none.
HWND ValidationProgressDialog();
