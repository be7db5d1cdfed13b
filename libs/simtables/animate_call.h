// The animation block's move call, shared by the export and the tables window's resource message.
#pragma once

#include "platform/win32/types.h"

#include <cstdint>
#include <functional>

// Moves the items of the 26-byte block on its device context; a block outside the limits (no
// item or more than 10, an item of no point or more than 7) draws nothing.
void MoveAnimationBlock(HGLOBAL block);
// The pace the set-up call recorded.
int32_t AnimationPace();
// Tests: the animation's pauses go here instead of the clock (none: the clock).
void SetAnimationWaitForTests(std::function<void(int32_t)> wait);
