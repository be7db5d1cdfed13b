// The frame's state object and its reset with the platform (the windows and blocks it names are
// gone after a platform reset, so the handles must go too).
#include "app/frame/frame_state.h"

#include "platform/win32/test_reset.h"

namespace {

FrameState& FrameStateInstance() {
    static FrameState state;
    return state;
}

const win32::ResetRegistration kResetFrameState(ResetFrameStateForTests);

}  // namespace

FrameState& Frame() { return FrameStateInstance(); }

void ResetFrameStateForTests() { FrameStateInstance() = FrameState{}; }
