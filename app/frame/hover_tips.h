// The frame's hover-tip table: the windows that show a help text when the cursor rests on them, as
// 8-byte entries {help text id, window} in a movable block that starts with room for 30 and grows
// by 5. Entries keep their order of registration; duplicates are allowed and the first one counts.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>

constexpr int32_t kHoverTipInitialCapacity = 30;
constexpr int32_t kHoverTipGrowth = 5;
constexpr int32_t kHoverTipEntryBytes = 8;

// Allocates the empty table; false when the block cannot be had.
bool AllocHoverTipTable();
void FreeHoverTipTable();
// Appends {id, window}, growing the table when it is full; false when it cannot grow.
bool AddHoverTip(HWND window, int32_t textId);
// Removes the first entry of the window (later entries move up); false when none matches.
bool RemoveHoverTip(HWND window);
// The text id of the first entry of the window, 0 when it has none.
int32_t FindHoverTip(HWND window);

int32_t HoverTipCount();
int32_t HoverTipCapacity();
