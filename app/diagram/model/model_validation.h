// The formal checks of a process model behind the "Process Model Validation" window: elements
// without a definition, standing alone or in flows that are not joined, decision percentages,
// repository definitions that are missing or no longer match, go-tos without a partner and
// duplicate choices; and the one repair the window offers (Adjust).
#pragma once

#include "platform/win32/types.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A finding: 7 packed bytes, the 32-bit finding kind at 0, the element's kind byte at 4 and the
// low 16 bits of its element id at 5.
namespace model_check {
constexpr int32_t kEntryBytes = 7;
constexpr int32_t kKindAt = 0;
constexpr int32_t kElementKindAt = 4;
constexpr int32_t kElementIdAt = 5;
constexpr int32_t kOptionBytes = 10;
// The count of a run whose preparation failed: nothing was checked.
constexpr int32_t kNotChecked = -1;
// Finding kinds the checks produce.
constexpr int32_t kUndefinedItem = 0;
constexpr int32_t kStandAlone = 1;
constexpr int32_t kDisconnected = 6;
constexpr int32_t kPercentage = 12;
constexpr int32_t kRepository = 13;
constexpr int32_t kGoTo = 14;
constexpr int32_t kTaskDefinition = 15;  // Adjust repairs it
constexpr int32_t kDuplicateChoices = 16;
}  // namespace model_check

// The window and the run in progress. The window exists at most once; its findings block lives
// from one run to the next and goes with the window.
struct ModelValidationState {
    HWND window = 0;
    HGLOBAL findings = 0;         // the last run's findings, owned by the window
    int32_t count = 0;            // their number; model_check::kNotChecked after a failed run
    std::array<char, model_check::kOptionBytes> options{};
    HBRUSH background = 0;
    std::vector<uint8_t> building;  // the findings of the run in progress
};
ModelValidationState& ModelValidation();

// Runs the checks on the current process. The options enable the undefined-item (byte 1),
// stand-alone (byte 2) and disconnected-paths (byte 4) checks with "Y"; the others always run.
// Returns a new movable block of the findings (the caller frees it) and their number in `count`;
// no block when nothing was found, and then `count` is 0, or model_check::kNotChecked when the
// process's records could not be prepared (a missing phi use, source or target of a link is told
// with catalogue message 610, 611 or 612 first).
HGLOBAL RunModelChecks(const char* options, int32_t* count);
// Appends a finding for the diagram record (its kind byte and the low 16 bits of its element id) to
// the run in progress; nothing for an element id of 0.
void AddModelCheckFinding(int32_t findingKind, const uint8_t* element);
// Links the task or external process that the diagram element with the element id stands for to a
// task definition of its own name (created when none exists).
void AdjustTaskDefinition(int32_t elementId);
// The key of the task definition (table 10, type 1) with the name as stored (236 bytes), created
// with the default values of a new task when there is none; 0 when it cannot be created. `kind` is
// the kind of the element that asks: an external process, too, gets a type-1 definition, so that is
// the type looked for.
int32_t FindOrCreateTaskDefinition(const char* name, int32_t kind);

// The text of a finding kind as the window lists it ("Error: Stand alone item.").
std::string ModelFindingText(int32_t findingKind);
// Runs every check of the window over the current process and gives one line a finding: its text
// and the name of the element it concerns ("Error: Stand alone item. Approve Order"). The number of
// findings, or model_check::kNotChecked (no lines) when nothing could be checked.
int32_t ModelCheckReport(std::vector<std::string>* lines);

// The window procedure of "PValClass".
LRESULT ModelValidationWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The window while it is open, else 0.
HWND ModelValidationWindow();
// Tests: destroys the window and forgets the state.
void ResetModelValidationForTests();
