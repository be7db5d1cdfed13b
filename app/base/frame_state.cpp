// The frame's state object and its reset with the platform (the windows and blocks it names are
// gone after a platform reset, so the handles must go too).
#include "app/base/frame_state.h"

#include "platform/win32/test_reset.h"

namespace {

FrameState& FrameStateInstance() {
    static FrameState state;
    return state;
}

const win32::ResetRegistration kResetFrameState(ResetFrameStateForTests);

// The host-services window created last, and its parent.
struct LastHostWindows {
    HWND host = 0;
    HWND frame = 0;
};

LastHostWindows& LastHost() {
    static LastHostWindows windows;
    return windows;
}

}  // namespace

FrameState& Frame() { return FrameStateInstance(); }

void ResetFrameStateForTests() { FrameStateInstance() = FrameState{}; }

HWND HostFrameWindow() { return MainFrameWindow() != 0 ? MainFrameWindow() : LastHost().frame; }

HWND CurrentHostWindow() { return HostServicesWindow() != 0 ? HostServicesWindow() : LastHost().host; }

void SetHostWindows(HWND host, HWND frame) { LastHost() = {host, frame}; }
